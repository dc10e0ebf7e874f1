// A Direct3D 9 back end that draws nothing: it logs every call with its
// arguments and answers with scripted HRESULTs, so the device above it can
// be checked call by call without a graphics driver.
//
// Contract: main thread only. A call answers the next result scripted for
// its name, else S_OK.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "shim/d3d9/d3d9.h"

class D3D9RecordingDevice : public IDirect3DDevice9
{
public:
    struct Call
    {
        std::string name;
        std::vector<std::uint32_t> args;
    };

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;

    /// The next call named name answers hr (results queue up per name).
    void scriptResult(const std::string& name, HRESULT hr);
    const std::vector<Call>& calls() const { return mCalls; }
    /// How many logged calls have the name.
    std::size_t countCalls(const std::string& name) const;
    void clearCalls() { mCalls.clear(); }

    /// The last value set per render state, as the device would hold it.
    const std::map<std::uint32_t, std::uint32_t>& renderStates() const { return mRenderStates; }

private:
    HRESULT record(const char* name, std::vector<std::uint32_t> args);

    std::vector<Call> mCalls;
    std::map<std::string, std::deque<HRESULT>> mScripted;
    std::map<std::uint32_t, std::uint32_t> mRenderStates;
};
