#include "shim/d3d9/d3d9RecordingDevice.h"

#include <algorithm>
#include <utility>

HRESULT D3D9RecordingDevice::record(const char* name, std::vector<std::uint32_t> args)
{
    mCalls.push_back(Call{name, std::move(args)});
    auto scripted = mScripted.find(name);
    if (scripted == mScripted.end() || scripted->second.empty())
        return S_OK;
    const HRESULT hr = scripted->second.front();
    scripted->second.pop_front();
    return hr;
}

HRESULT D3D9RecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    const HRESULT hr = record("SetRenderState", {state, value});
    if (SUCCEEDED(hr))
        mRenderStates[state] = value;
    return hr;
}

HRESULT D3D9RecordingDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    return record("SetTextureStageState", {stage, type, value});
}

HRESULT D3D9RecordingDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    return record("SetSamplerState", {sampler, type, value});
}

void D3D9RecordingDevice::scriptResult(const std::string& name, HRESULT hr)
{
    mScripted[name].push_back(hr);
}

std::size_t D3D9RecordingDevice::countCalls(const std::string& name) const
{
    return static_cast<std::size_t>(
        std::count_if(mCalls.begin(), mCalls.end(), [&](const Call& call) { return call.name == name; }));
}
