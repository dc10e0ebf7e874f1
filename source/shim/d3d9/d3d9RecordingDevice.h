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
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, void* shared) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, void* shared) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT SetStreamSourceFreq(UINT stream, UINT setting) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT numVertices,
                                 UINT startIndex, UINT primitiveCount) override;
    HRESULT Clear(DWORD rectCount, const void* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;

    /// A declaration the recording device made: the elements it was given,
    /// up to the end marker.
    class Declaration : public IDirect3DVertexDeclaration9
    {
    public:
        std::vector<D3DVERTEXELEMENT9> elements;
    };
    /// Buffer storage in memory.
    class Buffer : public IDirect3DVertexBuffer9
    {
    public:
        explicit Buffer(UINT length) : bytes(length) {}
        HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
        HRESULT Unlock() override { return S_OK; }
        std::vector<std::uint8_t> bytes;
    };
    class IndexBuffer : public IDirect3DIndexBuffer9
    {
    public:
        explicit IndexBuffer(UINT length) : storage(length) {}
        HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override
        {
            return storage.Lock(offset, size, data, flags);
        }
        HRESULT Unlock() override { return S_OK; }
        Buffer storage;
    };

    /// Pointers and floats are logged as their low 32 bits.
    static std::uint32_t bits(float value);
    static std::uint32_t id(const void* object);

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
