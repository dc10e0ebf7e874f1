// A Direct3D 9 back end that draws nothing: it logs every call with its
// arguments and answers with scripted HRESULTs, so the device above it can
// be checked call by call without a graphics driver. Resources live in
// memory (d3d9RecordingResources.h): locks, copies and read-backs work.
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
#include "shim/d3d9/d3d9RecordingResources.h"

/// The call log and the scripted results shared by the recording objects.
class D3D9CallLog
{
public:
    struct Call
    {
        std::string name;
        std::vector<std::uint32_t> args;
    };

    /// Logs the call and answers the next result scripted for its name.
    HRESULT record(const char* name, std::vector<std::uint32_t> args);

    /// The next call named name answers hr (results queue up per name).
    void scriptResult(const std::string& name, HRESULT hr);
    const std::vector<Call>& calls() const { return mCalls; }
    /// How many logged calls have the name.
    std::size_t countCalls(const std::string& name) const;
    /// The arguments of the logged calls with the name, in order.
    std::vector<std::vector<std::uint32_t>> argsOf(const std::string& name) const;
    void clearCalls() { mCalls.clear(); }

    /// Pointers and floats are logged as their low 32 bits.
    static std::uint32_t bits(float value);
    static std::uint32_t id(const void* object);

private:
    std::vector<Call> mCalls;
    std::map<std::string, std::deque<HRESULT>> mScripted;
};

class D3D9RecordingDevice : public IDirect3DDevice9, public D3D9CallLog
{
public:
    /// A device as the recording Direct3D object makes it: caps and present
    /// parameters of the creation.
    D3D9RecordingDevice();
    D3D9RecordingDevice(const D3DCAPS9& caps, const D3DPRESENT_PARAMETERS& params);
    ~D3D9RecordingDevice() override;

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

    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow,
                    const void* dirtyRegion) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    UINT GetAvailableTextureMem() override { return availableTextureMem; }

    HRESULT GetSwapChain(UINT index, IDirect3DSwapChain9** swapChain) override;
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params,
                                      IDirect3DSwapChain9** swapChain) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               DWORD quality, BOOL lockable, IDirect3DSurface9** surface,
                               void* shared) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                      IDirect3DSurface9** surface, void* shared) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, void* shared) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                          const void* destPoint) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void* shared) override;
    HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture, void* shared) override;
    HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** texture,
                                void* shared) override;

    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override;
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
    HRESULT SetVertexShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount) override;
    HRESULT SetVertexShaderConstantI(UINT startRegister, const INT* data, UINT vector4iCount) override;
    HRESULT SetVertexShaderConstantB(UINT startRegister, const BOOL* data, UINT boolCount) override;
    HRESULT SetPixelShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount) override;
    HRESULT SetPixelShaderConstantI(UINT startRegister, const INT* data, UINT vector4iCount) override;
    HRESULT SetPixelShaderConstantB(UINT startRegister, const BOOL* data, UINT boolCount) override;

    HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override;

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

    /// The last value set per render state, as the device would hold it.
    const std::map<std::uint32_t, std::uint32_t>& renderStates() const { return mRenderStates; }
    /// The float constant registers as set, four floats a register.
    const std::vector<float>& vertexConstants() const { return mVertexConstantsF; }
    const std::vector<float>& pixelConstants() const { return mPixelConstantsF; }
    /// Swap chain 0 with its back buffer.
    D3D9Recording::SwapChain* implicitSwapChain() { return mSwapChain; }

    /// What the device answers: its caps, the display mode, the texture
    /// memory, the query types it has, the value a successful query GetData
    /// writes and the padding every surface row gets beyond its bytes.
    D3DCAPS9 caps{};
    D3DDISPLAYMODE displayMode{800, 600, 60, D3DFMT_X8R8G8B8};
    UINT availableTextureMem = 256u * 1024u * 1024u;
    bool occlusionQueries = true;
    bool eventQueries = true;
    DWORD queryData = 0;
    UINT pitchPadding = 0;

private:
    HRESULT setConstants(const char* name, std::vector<float>* registers, UINT start, const void* data,
                         UINT count, UINT wordsPerRegister);
    /// The depth buffer Direct3D makes with a device and every reset.
    D3D9Recording::Surface* makeAutoDepthStencil(const D3DPRESENT_PARAMETERS& params);

    std::map<std::uint32_t, std::uint32_t> mRenderStates;
    std::vector<float> mVertexConstantsF;
    std::vector<float> mPixelConstantsF;
    D3D9Recording::SwapChain* mSwapChain = nullptr;
    D3D9Recording::Surface* mDepthStencil = nullptr;
};

/// The recording Direct3D object: adapters with the caps, modes and
/// multisample answers a test sets, and devices created as recording
/// devices (CreateDevice is logged and can be scripted to fail).
class D3D9RecordingDirect3D : public IDirect3D9, public D3D9CallLog
{
public:
    struct Adapter
    {
        D3DADAPTER_IDENTIFIER9 identifier{};
        D3DCAPS9 caps{};
        D3DDISPLAYMODE displayMode{1024, 768, 60, D3DFMT_X8R8G8B8};
        /// Display modes per format.
        std::map<D3DFORMAT, std::vector<D3DDISPLAYMODE>> modes;
        /// The quality-level count CheckDeviceMultiSampleType reports.
        DWORD multisampleQualities = 1;
        /// Formats CheckDeviceFormat refuses, with the usages that make it
        /// refuse (0: any usage).
        std::map<D3DFORMAT, DWORD> refusedFormats;
    };

    /// One adapter, named "Recording Adapter", shader model 3.0.
    D3D9RecordingDirect3D();

    UINT GetAdapterCount() override { return static_cast<UINT>(adapters.size()); }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT surfaceFormat,
                                       BOOL windowed, D3DMULTISAMPLE_TYPE type,
                                       DWORD* qualityLevels) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;

    /// Caps of a shader model 3.0 card with 4096 × 4096 textures.
    static D3DCAPS9 defaultCaps();

    std::vector<Adapter> adapters;
    /// The last device made, or null; it belongs to whoever holds its
    /// references.
    D3D9RecordingDevice* lastDevice = nullptr;
};
