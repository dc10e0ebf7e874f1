/*
 * Implements a Direct3D 9 device and its parent object that log the calls made to them instead of
 * drawing, for code that wants to inspect those calls afterwards. Device and parent methods first
 * pass their name and arguments to record, which returns the next scripted result for that name or
 * S_OK. Only after a success do they act on objects or state held in memory: surfaces are copied,
 * resources created, shader constants stored. Checks on the caller's arguments come after the
 * logging, so rejected calls still appear in the log. The parent's CreateDevice hands the chosen
 * adapter's capabilities to the new device, whose texture limits come from them.
 */
#include "shim/d3d9/d3d9RecordingDevice.h"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace D3D9Recording;

// The call is logged before its result is looked up, so a call scripted to fail is still counted.
// Scripted results are used up in the order they were added, one per call. With two results
// scripted for "Present", the first two Present calls return them and the third returns S_OK.
HRESULT D3D9CallLog::record(const char* name, std::vector<std::uint32_t> args)
{
    mCalls.push_back(Call{name, std::move(args)});
    auto scripted = mScripted.find(name);
    // A name whose results have been used up stays in the map with an empty queue, so finding the
    // name is not enough; calling front on the empty queue would be undefined behaviour.
    if (scripted == mScripted.end() || scripted->second.empty())
        return S_OK;
    const HRESULT hr = scripted->second.front();
    scripted->second.pop_front();
    return hr;
}

// Adds to the end of the queue for this name, creating the queue on first use. The name must match
// the string passed to record exactly, since a misspelt one just waits here and the real call goes
// on returning S_OK.
void D3D9CallLog::scriptResult(const std::string& name, HRESULT hr)
{
    mScripted[name].push_back(hr);
}

// Includes calls that returned a failure, because record logs before it decides the result.
std::size_t D3D9CallLog::countCalls(const std::string& name) const
{
    return static_cast<std::size_t>(
        std::count_if(mCalls.begin(), mCalls.end(), [&](const Call& call) { return call.name == name; }));
}

// Returns copies in call order, one entry per matching call. A call logged without arguments gives
// an empty inner vector, so the outer size equals countCalls for the same name.
std::vector<std::vector<std::uint32_t>> D3D9CallLog::argsOf(const std::string& name) const
{
    std::vector<std::vector<std::uint32_t>> found;
    for (const Call& call : mCalls)
        if (call.name == name)
            found.push_back(call.args);
    return found;
}

std::uint32_t D3D9CallLog::bits(float value)
{
    std::uint32_t result;
    // memcpy reads the float's bytes without breaking the aliasing rules, which a pointer cast
    // would do.
    std::memcpy(&result, &value, sizeof(result));
    return result;
}

// Reduces a pointer to its low 32 bits so it can sit among the arguments. Null gives 0. In a
// 64-bit build the upper half is lost, so the result can be compared with the id of a known object
// but not turned back into a pointer.
std::uint32_t D3D9CallLog::id(const void* object)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(object));
}

namespace
{
// Parameters for a device built directly, without CreateDevice. The braces zero the whole
// structure, so fields not set here, such as the multisample type and presentation interval, are
// 0.
D3DPRESENT_PARAMETERS defaultPresentParams()
{
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 800;
    params.BackBufferHeight = 600;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = 1;
    params.EnableAutoDepthStencil = 1;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    return params;
}

/// Hands out a new recording object through a Direct3D out pointer.
template <typename Interface, typename Made>
HRESULT handOut(HRESULT hr, Interface** out, Made* made)
{
    if (FAILED(hr) || !out)
    {
        if (made)
            made->Release();
        return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
    }
    *out = made;
    return hr;
}
} // namespace

// Uses the same capabilities that the parent object gives its built-in adapter, so a device made
// directly has the same limits as one made through CreateDevice with the default setup.
D3D9RecordingDevice::D3D9RecordingDevice()
    : D3D9RecordingDevice(D3D9RecordingDirect3D::defaultCaps(), defaultPresentParams())
{
}

D3D9RecordingDevice::D3D9RecordingDevice(const D3DCAPS9& deviceCaps, const D3DPRESENT_PARAMETERS& params)
    : caps(deviceCaps)
{
    // The device owns the initial reference to both objects and gives it up in Reset or in the
    // destructor. Code that obtains either one through a getter receives an added reference of its
    // own.
    mSwapChain = new SwapChain(this, params, pitchPadding);
    mDepthStencil = makeAutoDepthStencil(params);
}

// Only the back buffer size is read from params; the format is fixed at D24S8 with no
// multisampling. Both the constructor and Reset come through here, so the depth buffer follows the
// size of the current swap chain.
D3D9Recording::Surface* D3D9RecordingDevice::makeAutoDepthStencil(const D3DPRESENT_PARAMETERS& params)
{
    // A back buffer size of 0 is legal in Direct3D for windowed devices, where the window decides
    // it. No window is consulted here, so the size is raised to at least 1: 0 by 600 gives a 1 by
    // 600 surface.
    const D3DSURFACE_DESC depth{D3DFMT_D24S8,
                                D3DRTYPE_SURFACE,
                                D3DUSAGE_DEPTHSTENCIL,
                                D3DPOOL_DEFAULT,
                                D3DMULTISAMPLE_NONE,
                                0,
                                std::max(1u, params.BackBufferWidth),
                                std::max(1u, params.BackBufferHeight)};
    return new Surface(this, depth, 0);
}

D3D9RecordingDevice::~D3D9RecordingDevice()
{
    mSwapChain->Release();
    mDepthStencil->Release();
}

// The value is remembered only when the call succeeds, so after a scripted failure the earlier
// value for that state remains, while the log still shows the attempt.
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

// Checks the range and returns a pointer straight into the buffer's own bytes, so writes take
// effect at once. Nothing is logged here. The size is only checked, not reported back, and a size
// of 0 passes for an offset up to and including the end.
HRESULT D3D9RecordingDevice::Buffer::Lock(UINT offset, UINT size, void** data, DWORD)
{
    // The offset is tested first so that the subtraction cannot wrap below zero, and subtracting
    // avoids the overflow that offset + size could have. For a 16-byte buffer with offset 12, a
    // size of 4 is accepted and 5 is refused.
    if (!data || offset > bytes.size() || size > bytes.size() - offset)
        return D3DERR_INVALIDCALL;
    *data = bytes.data() + offset;
    return S_OK;
}

// The elements are not part of the logged arguments; they are copied into the declaration object,
// where they can be read after the caller's array is gone.
HRESULT D3D9RecordingDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                     IDirect3DVertexDeclaration9** declaration)
{
    const HRESULT hr = record("CreateVertexDeclaration", {});
    if (FAILED(hr) || !declaration)
        return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
    auto* made = new Declaration();
    // Stream 0xFF is Direct3D's end marker for an element array. It stops the loop and is not
    // stored, so the stored count covers real elements only. A null array gives an empty
    // declaration, but a non-null array without the marker would be read past its end.
    for (const D3DVERTEXELEMENT9* element = elements; element && element->Stream != 0xFF; ++element)
        made->elements.push_back(*element);
    *declaration = made;
    return hr;
}

HRESULT D3D9RecordingDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    return record("SetVertexDeclaration", {id(declaration)});
}

// Usage, fvf and pool are logged but do not affect the buffer, which is plain memory of the given
// length. As in the other create methods, a scripted failure is returned as it is, and a null out
// pointer becomes D3DERR_INVALIDCALL only when the script did not fail.
HRESULT D3D9RecordingDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                                IDirect3DVertexBuffer9** buffer, void*)
{
    const HRESULT hr = record("CreateVertexBuffer", {length, usage, fvf, pool});
    if (FAILED(hr) || !buffer)
        return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
    *buffer = new Buffer(length);
    return hr;
}

HRESULT D3D9RecordingDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                               IDirect3DIndexBuffer9** buffer, void*)
{
    const HRESULT hr = record("CreateIndexBuffer", {length, usage, format, pool});
    if (FAILED(hr) || !buffer)
        return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
    *buffer = new IndexBuffer(length);
    return hr;
}

HRESULT D3D9RecordingDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                             UINT stride)
{
    return record("SetStreamSource", {stream, id(buffer), offset, stride});
}

HRESULT D3D9RecordingDevice::SetStreamSourceFreq(UINT stream, UINT setting)
{
    return record("SetStreamSourceFreq", {stream, setting});
}

HRESULT D3D9RecordingDevice::SetIndices(IDirect3DIndexBuffer9* buffer)
{
    return record("SetIndices", {id(buffer)});
}

HRESULT D3D9RecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    return record("DrawPrimitive", {type, startVertex, primitiveCount});
}

HRESULT D3D9RecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
                                                  UINT numVertices, UINT startIndex, UINT primitiveCount)
{
    // The base vertex is signed, so a negative one is logged in two's complement: -1 appears as
    // 0xFFFFFFFF.
    return record("DrawIndexedPrimitive", {type, static_cast<std::uint32_t>(baseVertex), minIndex,
                                           numVertices, startIndex, primitiveCount});
}

// The rectangles themselves are not logged, only their count. Depth is stored as float bits, so a
// z of 1.0f shows up as 0x3F800000.
HRESULT D3D9RecordingDevice::Clear(DWORD rectCount, const void*, DWORD flags, D3DCOLOR color, float z,
                                   DWORD stencil)
{
    return record("Clear", {rectCount, flags, color, bits(z), stencil});
}

HRESULT D3D9RecordingDevice::SetViewport(const D3DVIEWPORT9* viewport)
{
    // A null pointer is logged with an empty argument list, which tells it apart from a viewport
    // whose fields are zero.
    if (!viewport)
        return record("SetViewport", {});
    return record("SetViewport", {viewport->X, viewport->Y, viewport->Width, viewport->Height,
                                  bits(viewport->MinZ), bits(viewport->MaxZ)});
}

HRESULT D3D9RecordingDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    return record("SetTexture", {stage, id(texture)});
}

HRESULT D3D9RecordingDevice::SetLight(DWORD index, const D3DLIGHT9* light)
{
    if (!light)
        return record("SetLight", {index});
    // Range, falloff, attenuation and cone angles are logged as float bits after the index and
    // type, nine values in total. Colours, position and direction are left out, so two lights that
    // differ only in those give the same log entry.
    return record("SetLight", {index, light->Type, bits(light->Range), bits(light->Falloff),
                               bits(light->Attenuation0), bits(light->Attenuation1),
                               bits(light->Attenuation2), bits(light->Theta), bits(light->Phi)});
}

HRESULT D3D9RecordingDevice::LightEnable(DWORD index, BOOL enable)
{
    return record("LightEnable", {index, static_cast<std::uint32_t>(enable)});
}

HRESULT D3D9RecordingDevice::SetMaterial(const D3DMATERIAL9* material)
{
    if (!material)
        return record("SetMaterial", {});
    // One channel, red, represents each of the four colours, followed by the power. A change in
    // green, blue or alpha alone does not show in the log.
    return record("SetMaterial",
                  {bits(material->Diffuse.r), bits(material->Ambient.r), bits(material->Specular.r),
                   bits(material->Emissive.r), bits(material->Power)});
}

HRESULT D3D9RecordingDevice::BeginScene()
{
    return record("BeginScene", {});
}

HRESULT D3D9RecordingDevice::EndScene()
{
    return record("EndScene", {});
}

HRESULT D3D9RecordingDevice::SetVertexShader(IDirect3DVertexShader9* shader)
{
    return record("SetVertexShader", {id(shader)});
}

HRESULT D3D9RecordingDevice::SetPixelShader(IDirect3DPixelShader9* shader)
{
    return record("SetPixelShader", {id(shader)});
}

HRESULT D3D9RecordingDevice::GetDeviceCaps(D3DCAPS9* out)
{
    const HRESULT hr = record("GetDeviceCaps", {});
    if (FAILED(hr) || !out)
        return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
    *out = caps;
    return hr;
}

HRESULT D3D9RecordingDevice::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode)
{
    const HRESULT hr = record("GetDisplayMode", {swapChain});
    if (FAILED(hr) || !mode)
        return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
    *mode = displayMode;
    return hr;
}

HRESULT D3D9RecordingDevice::TestCooperativeLevel()
{
    return record("TestCooperativeLevel", {});
}

// A scripted failure leaves the current swap chain and depth buffer in place, so the device goes
// on answering with its old size. On success both are replaced with ones built from params. A null
// params is only logged and its scripted result returned, with nothing rebuilt.
HRESULT D3D9RecordingDevice::Reset(D3DPRESENT_PARAMETERS* params)
{
    if (!params)
        return record("Reset", {});
    const HRESULT hr =
        record("Reset", {params->BackBufferWidth, params->BackBufferHeight, params->BackBufferFormat,
                         params->MultiSampleType, params->MultiSampleQuality});
    if (SUCCEEDED(hr))
    {
        // Only the device's own reference is dropped here. The member is assigned again straight
        // away, because GetBackBuffer, GetRenderTarget and the destructor use it without a null
        // check.
        mSwapChain->Release();
        mSwapChain = new SwapChain(this, *params, pitchPadding);
        // As Direct3D's own: a reset makes a new automatic depth buffer.
        if (mDepthStencil)
            mDepthStencil->Release();
        mDepthStencil = makeAutoDepthStencil(*params);
    }
    return hr;
}

HRESULT D3D9RecordingDevice::Present(const RECT*, const RECT*, HWND, const void*)
{
    return record("Present", {});
}

HRESULT D3D9RecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    // The braces build a vector holding one element, the state. Parentheses would instead build a
    // vector of that many zeros. The matrix follows row by row, so m[1][0] lands at index 1 + 4 +
    // 0 = 5, and a full entry has 17 values. A null matrix leaves just the state.
    std::vector<std::uint32_t> args{state};
    if (matrix)
        for (const auto& row : matrix->m)
            for (float value : row)
                args.push_back(bits(value));
    return record("SetTransform", std::move(args));
}

HRESULT D3D9RecordingDevice::SetScissorRect(const RECT* rect)
{
    if (!rect)
        return record("SetScissorRect", {});
    // The edges are signed, so negative coordinates are logged as their 32-bit two's complement
    // values.
    return record("SetScissorRect",
                  {static_cast<std::uint32_t>(rect->left), static_cast<std::uint32_t>(rect->top),
                   static_cast<std::uint32_t>(rect->right), static_cast<std::uint32_t>(rect->bottom)});
}

// Index 0, the device's own chain, is the only one that can be fetched. Chains from
// CreateAdditionalSwapChain are not tracked by the device.
HRESULT D3D9RecordingDevice::GetSwapChain(UINT index, IDirect3DSwapChain9** swapChain)
{
    const HRESULT hr = record("GetSwapChain", {index});
    if (FAILED(hr) || !swapChain || index != 0)
        return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
    // The caller gets its own reference and must release it; without this, that release would take
    // away the one the device relies on.
    mSwapChain->AddRef();
    *swapChain = mSwapChain;
    return hr;
}

// The new chain belongs to the caller alone; the device keeps no pointer to it, so neither Reset
// nor the destructor touches it.
HRESULT D3D9RecordingDevice::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params,
                                                       IDirect3DSwapChain9** swapChain)
{
    if (!params)
        return record("CreateAdditionalSwapChain", {});
    const HRESULT hr = record("CreateAdditionalSwapChain",
                              {params->BackBufferWidth, params->BackBufferHeight, params->BackBufferFormat});
    return handOut(hr, swapChain, FAILED(hr) ? nullptr : new SwapChain(this, *params, pitchPadding));
}

HRESULT D3D9RecordingDevice::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                           IDirect3DSurface9** surface)
{
    const HRESULT hr = record("GetBackBuffer", {swapChain, index, type});
    // A scripted failure ends the call before the swap chain is asked. On success the swap chain's
    // own result is returned, and it also receives the index and out pointer unchecked.
    if (FAILED(hr))
        return hr;
    if (swapChain != 0)
        return D3DERR_INVALIDCALL;
    return mSwapChain->GetBackBuffer(index, type, surface);
}

// SetRenderTarget only logs, so slot 0 answers with the first back buffer of the current swap
// chain whatever target was set before. Other slots report D3DERR_NOTFOUND, Direct3D's answer for
// a slot with no target.
HRESULT D3D9RecordingDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    const HRESULT hr = record("GetRenderTarget", {index});
    if (FAILED(hr))
        return hr;
    if (index != 0)
        return D3DERR_NOTFOUND;
    return mSwapChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, surface);
}

HRESULT D3D9RecordingDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    return record("SetRenderTarget", {index, id(surface)});
}

// Returns the automatic depth buffer with a reference added for the caller. SetDepthStencilSurface
// only logs, so it does not change what is returned here.
HRESULT D3D9RecordingDevice::GetDepthStencilSurface(IDirect3DSurface9** surface)
{
    const HRESULT hr = record("GetDepthStencilSurface", {});
    if (FAILED(hr) || !surface)
        return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
    mDepthStencil->AddRef();
    *surface = mDepthStencil;
    return hr;
}

HRESULT D3D9RecordingDevice::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    return record("SetDepthStencilSurface", {id(surface)});
}

// Size and format are not checked against the capabilities, unlike in the texture methods. The
// surface is built only if the scripted result is a success, so a failing call allocates nothing.
HRESULT D3D9RecordingDevice::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                                D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL lockable,
                                                IDirect3DSurface9** surface, void*)
{
    const HRESULT hr = record("CreateRenderTarget", {width, height, format, multiSample, quality,
                                                     static_cast<std::uint32_t>(lockable)});
    const D3DSURFACE_DESC desc{
        format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, multiSample, quality, width,
        height};
    return handOut(hr, surface, FAILED(hr) ? nullptr : new Surface(this, desc, pitchPadding));
}

HRESULT D3D9RecordingDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                       D3DMULTISAMPLE_TYPE multiSample, DWORD quality,
                                                       BOOL discard, IDirect3DSurface9** surface, void*)
{
    const HRESULT hr = record("CreateDepthStencilSurface", {width, height, format, multiSample, quality,
                                                            static_cast<std::uint32_t>(discard)});
    const D3DSURFACE_DESC desc{
        format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, multiSample, quality, width,
        height};
    return handOut(hr, surface, FAILED(hr) ? nullptr : new Surface(this, desc, pitchPadding));
}

HRESULT D3D9RecordingDevice::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format,
                                                         D3DPOOL pool, IDirect3DSurface9** surface, void*)
{
    const HRESULT hr = record("CreateOffscreenPlainSurface", {width, height, format, pool});
    const D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, 0, pool, D3DMULTISAMPLE_NONE, 0, width, height};
    return handOut(hr, surface, FAILED(hr) ? nullptr : new Surface(this, desc, pitchPadding));
}

HRESULT D3D9RecordingDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget,
                                                 IDirect3DSurface9* destination)
{
    const HRESULT hr = record("GetRenderTargetData", {id(renderTarget), id(destination)});
    if (FAILED(hr))
        return hr;
    // The copy needs this program's own Surface class to reach the pixels. A null pointer or a
    // surface of another class casts to null and is refused below.
    auto* from = dynamic_cast<Surface*>(renderTarget);
    auto* to = dynamic_cast<Surface*>(destination);
    // These are Direct3D's rules for reading back a render target: equal size, equal format and a
    // destination in system memory. The null tests come first so that desc is not called on a null
    // pointer.
    if (!from || !to || from->desc().Width != to->desc().Width || from->desc().Height != to->desc().Height ||
        from->desc().Format != to->desc().Format || to->desc().Pool != D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    return copyScaled(*from, nullptr, *to, nullptr) ? hr : D3DERR_INVALIDCALL;
}

HRESULT D3D9RecordingDevice::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect,
                                         IDirect3DSurface9* destination, const RECT* destRect,
                                         D3DTEXTUREFILTERTYPE filter)
{
    // The rectangles are used for the copy but do not appear in the log, so a test that cares
    // about them has to look at the resulting pixels.
    const HRESULT hr = record("StretchRect", {id(source), id(destination), filter});
    if (FAILED(hr))
        return hr;
    auto* from = dynamic_cast<Surface*>(source);
    auto* to = dynamic_cast<Surface*>(destination);
    if (!from || !to)
        return D3DERR_INVALIDCALL;
    return copyScaled(*from, sourceRect, *to, destRect) ? hr : D3DERR_INVALIDCALL;
}

HRESULT D3D9RecordingDevice::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect,
                                           IDirect3DSurface9* destination, const void*)
{
    const HRESULT hr = record("UpdateSurface", {id(source), id(destination)});
    // A scripted failure returns before the copy, so the destination's pixels stay untouched.
    if (FAILED(hr))
        return hr;
    auto* from = dynamic_cast<Surface*>(source);
    auto* to = dynamic_cast<Surface*>(destination);
    if (!from || !to)
        return D3DERR_INVALIDCALL;
    return copyScaled(*from, sourceRect, *to, nullptr) ? hr : D3DERR_INVALIDCALL;
}

HRESULT D3D9RecordingDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                           D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture, void*)
{
    HRESULT hr = record("CreateTexture", {width, height, levels, usage, format, pool});
    // Limits are checked after logging, and only when the script did not already fail, so a
    // scripted error is not replaced by this one. With the default limit of 4096 a width of 4096
    // passes and 4097 is refused. A format for which formatSize gives 0 bytes is refused too, as
    // there would be no size to allocate.
    if (SUCCEEDED(hr) && (width == 0 || height == 0 || width > caps.MaxTextureWidth ||
                          height > caps.MaxTextureHeight || formatSize(format).bytes == 0))
        hr = D3DERR_INVALIDCALL;
    return handOut(hr, texture,
                   FAILED(hr) ? nullptr
                              : new Texture(this, width, height, levels, usage, format, pool, pitchPadding));
}

// A cube's faces are square, so one edge is checked, against the width limit. The level count is
// passed on without a check, as in the other texture methods.
HRESULT D3D9RecordingDevice::CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format,
                                               D3DPOOL pool, IDirect3DCubeTexture9** texture, void*)
{
    HRESULT hr = record("CreateCubeTexture", {edgeLength, levels, usage, format, pool});
    if (SUCCEEDED(hr) &&
        (edgeLength == 0 || edgeLength > caps.MaxTextureWidth || formatSize(format).bytes == 0))
        hr = D3DERR_INVALIDCALL;
    return handOut(hr, texture,
                   FAILED(hr) ? nullptr
                              : new CubeTexture(this, edgeLength, levels, usage, format, pool, pitchPadding));
}

HRESULT D3D9RecordingDevice::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels,
                                                 DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                 IDirect3DVolumeTexture9** texture, void*)
{
    HRESULT hr = record("CreateVolumeTexture", {width, height, depth, levels, usage, format, pool});
    // Volumes have their own limit, MaxVolumeExtent, applied to each of the three dimensions. With
    // the default of 256, a 256 by 256 by 257 volume is refused although it is far below the 2D
    // limit.
    if (SUCCEEDED(hr) &&
        (width == 0 || height == 0 || depth == 0 || width > caps.MaxVolumeExtent ||
         height > caps.MaxVolumeExtent || depth > caps.MaxVolumeExtent || formatSize(format).bytes == 0))
        hr = D3DERR_INVALIDCALL;
    return handOut(hr, texture,
                   FAILED(hr) ? nullptr
                              : new VolumeTexture(width, height, depth, levels, usage, format, pool));
}

HRESULT D3D9RecordingDevice::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader)
{
    // The shader code is not read; the log holds only the id of its pointer, so a test can match a
    // shader by the address of its code.
    const HRESULT hr = record("CreateVertexShader", {id(function)});
    return handOut(hr, shader, FAILED(hr) || !function ? nullptr : new VertexShader());
}

HRESULT D3D9RecordingDevice::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader)
{
    const HRESULT hr = record("CreatePixelShader", {id(function)});
    return handOut(hr, shader, FAILED(hr) || !function ? nullptr : new PixelShader());
}

// Shared by the six constant setters. The log gets start, count and then the raw words, so three
// float registers from register 2 give 2 + 3 * 4 = 14 arguments. Only the float setters pass a
// register store; for integer and boolean constants registers is null and the log is their sole
// record.
HRESULT D3D9RecordingDevice::setConstants(const char* name, std::vector<float>* registers, UINT start,
                                          const void* data, UINT count, UINT wordsPerRegister)
{
    std::vector<std::uint32_t> args{start, count};
    const auto* words = static_cast<const std::uint32_t*>(data);
    // Widening count to size_t before multiplying keeps the product from wrapping at 32 bits in a
    // 64-bit build. The data must hold that many words. With null data just start and count are
    // logged.
    if (words)
        args.insert(args.end(), words, words + static_cast<std::size_t>(count) * wordsPerRegister);
    const HRESULT hr = record(name, std::move(args));
    if (SUCCEEDED(hr) && registers && words)
    {
        // Float registers have four components, so the store is indexed by register times 4. Start
        // 2 and count 3 need (2 + 3) * 4 = 20 floats, and 12 floats are copied from index 8. The
        // fixed 4 is right only while callers that pass a store also pass 4 words per register.
        const std::size_t end = (static_cast<std::size_t>(start) + count) * 4;
        // The store only grows, so a later write to low registers keeps the higher ones. Registers
        // skipped over read as 0. This must come before the copy, since resizing can move the
        // memory.
        if (registers->size() < end)
            registers->resize(end, 0.0f);
        std::memcpy(registers->data() + static_cast<std::size_t>(start) * 4, data,
                    static_cast<std::size_t>(count) * 4 * sizeof(float));
    }
    return hr;
}

HRESULT D3D9RecordingDevice::SetVertexShaderConstantF(UINT startRegister, const float* data,
                                                      UINT vector4fCount)
{
    return setConstants("SetVertexShaderConstantF", &mVertexConstantsF, startRegister, data, vector4fCount,
                        4);
}

HRESULT D3D9RecordingDevice::SetVertexShaderConstantI(UINT startRegister, const INT* data, UINT vector4iCount)
{
    return setConstants("SetVertexShaderConstantI", nullptr, startRegister, data, vector4iCount, 4);
}

// A boolean constant takes one 32-bit word instead of four, so the count equals the number of
// words logged after start and count.
HRESULT D3D9RecordingDevice::SetVertexShaderConstantB(UINT startRegister, const BOOL* data, UINT boolCount)
{
    return setConstants("SetVertexShaderConstantB", nullptr, startRegister, data, boolCount, 1);
}

HRESULT D3D9RecordingDevice::SetPixelShaderConstantF(UINT startRegister, const float* data,
                                                     UINT vector4fCount)
{
    return setConstants("SetPixelShaderConstantF", &mPixelConstantsF, startRegister, data, vector4fCount, 4);
}

HRESULT D3D9RecordingDevice::SetPixelShaderConstantI(UINT startRegister, const INT* data, UINT vector4iCount)
{
    return setConstants("SetPixelShaderConstantI", nullptr, startRegister, data, vector4iCount, 4);
}

HRESULT D3D9RecordingDevice::SetPixelShaderConstantB(UINT startRegister, const BOOL* data, UINT boolCount)
{
    return setConstants("SetPixelShaderConstantB", nullptr, startRegister, data, boolCount, 1);
}

HRESULT D3D9RecordingDevice::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query)
{
    // The second argument shows whether the call asked for a query object or, with a null pointer,
    // only whether the type is supported.
    HRESULT hr = record("CreateQuery", {type, query ? 1u : 0u});
    const bool supported =
        (type == D3DQUERYTYPE_OCCLUSION && occlusionQueries) || (type == D3DQUERYTYPE_EVENT && eventQueries);
    // Support is decided before the null pointer is looked at, so a mere support check also gets
    // D3DERR_NOTAVAILABLE. Types other than occlusion and event are refused whatever the two
    // switches say.
    if (SUCCEEDED(hr) && !supported)
        hr = D3DERR_NOTAVAILABLE;
    // Unlike the other create methods, a null out pointer is not an error here: Direct3D uses it
    // to ask for support, so hr is returned as it stands.
    if (FAILED(hr) || !query)
        return hr;
    *query = new Query(this, type, queryData);
    return hr;
}

// Zeroes the structure first, so a capability not listed here reads as absent or 0. The texture
// and volume limits are more than reported values: the device's texture methods enforce them, so
// changing one changes which sizes are accepted.
D3DCAPS9 D3D9RecordingDirect3D::defaultCaps()
{
    D3DCAPS9 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.Caps2 = D3DCAPS2_CANAUTOGENMIPMAP;
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_TSSARGTEMP;
    caps.MaxTextureWidth = 4096;
    caps.MaxTextureHeight = 4096;
    caps.MaxVolumeExtent = 256;
    caps.MaxAnisotropy = 16;
    caps.TextureOpCaps = D3DTEXOPCAPS_SUBTRACT | D3DTEXOPCAPS_LERP;
    caps.MaxTextureBlendStages = 8;
    caps.MaxSimultaneousTextures = 8;
    caps.MaxActiveLights = 8;
    caps.MaxStreams = 16;
    caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps.MaxVertexShaderConst = 256;
    caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps.NumSimultaneousRTs = 4;
    caps.PS20Caps.NumTemps = 32;
    caps.VS20Caps.NumTemps = 32;
    return caps;
}

// Sets up a single adapter, index 0, with two display modes under one format. Other formats have
// no modes until entries are added to the adapter's map.
D3D9RecordingDirect3D::D3D9RecordingDirect3D()
{
    Adapter adapter;
    // The limit leaves room for the terminator, and strncpy fills the space after a shorter text
    // with zeros.
    std::strncpy(adapter.identifier.Description, "Recording Adapter",
                 sizeof(adapter.identifier.Description) - 1);
    std::strncpy(adapter.identifier.DeviceName, "recording0", sizeof(adapter.identifier.DeviceName) - 1);
    adapter.caps = defaultCaps();
    adapter.modes[D3DFMT_X8R8G8B8] = {{800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
    adapters.push_back(adapter);
}

HRESULT D3D9RecordingDirect3D::GetAdapterIdentifier(UINT adapter, DWORD flags,
                                                    D3DADAPTER_IDENTIFIER9* identifier)
{
    const HRESULT hr = record("GetAdapterIdentifier", {adapter, flags});
    if (FAILED(hr) || !identifier || adapter >= adapters.size())
        return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
    *identifier = adapters[adapter].identifier;
    return hr;
}

// Returns a count and so has no way to report a failure. The result of record is dropped, but a
// result scripted for this name is still taken from its queue. An unknown adapter or format gives
// 0.
UINT D3D9RecordingDirect3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    record("GetAdapterModeCount", {adapter, format});
    if (adapter >= adapters.size())
        return 0;
    const auto found = adapters[adapter].modes.find(format);
    return found == adapters[adapter].modes.end() ? 0 : static_cast<UINT>(found->second.size());
}

HRESULT D3D9RecordingDirect3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode,
                                                D3DDISPLAYMODE* displayMode)
{
    const HRESULT hr = record("EnumAdapterModes", {adapter, format, mode});
    if (FAILED(hr) || !displayMode || adapter >= adapters.size())
        return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
    const auto found = adapters[adapter].modes.find(format);
    // Valid mode numbers run from 0 to one less than GetAdapterModeCount gives. For the built-in
    // adapter and X8R8G8B8, mode 1 is 1024 by 768 and mode 2 is refused.
    if (found == adapters[adapter].modes.end() || mode >= found->second.size())
        return D3DERR_INVALIDCALL;
    *displayMode = found->second[mode];
    return hr;
}

HRESULT D3D9RecordingDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    const HRESULT hr = record("GetAdapterDisplayMode", {adapter});
    if (FAILED(hr) || !mode || adapter >= adapters.size())
        return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
    *mode = adapters[adapter].displayMode;
    return hr;
}

HRESULT D3D9RecordingDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                                 DWORD usage, D3DRESOURCETYPE resourceType,
                                                 D3DFORMAT checkFormat)
{
    const HRESULT hr =
        record("CheckDeviceFormat", {adapter, deviceType, adapterFormat, usage, resourceType, checkFormat});
    if (FAILED(hr) || adapter >= adapters.size())
        return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
    // Formats are accepted unless listed. A listed mask of 0 refuses the format for every usage;
    // any other mask refuses it when the usage shares a bit with it. A mask of
    // D3DUSAGE_RENDERTARGET refuses a render target check but accepts the same format with usage
    // 0.
    const auto refused = adapters[adapter].refusedFormats.find(checkFormat);
    if (refused != adapters[adapter].refusedFormats.end() &&
        (refused->second == 0 || (usage & refused->second)))
        return D3DERR_NOTAVAILABLE;
    return hr;
}

HRESULT D3D9RecordingDirect3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE deviceType,
                                                          D3DFORMAT surfaceFormat, BOOL windowed,
                                                          D3DMULTISAMPLE_TYPE type, DWORD* qualityLevels)
{
    const HRESULT hr = record("CheckDeviceMultiSampleType", {adapter, deviceType, surfaceFormat,
                                                             static_cast<std::uint32_t>(windowed), type});
    if (FAILED(hr) || adapter >= adapters.size())
        return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
    // The adapter's one quality count is reported for whatever sample type and format were asked.
    // The pointer is optional, as Direct3D lets callers pass null when they only want the yes or
    // no.
    if (qualityLevels)
        *qualityLevels = adapters[adapter].multisampleQualities;
    return hr;
}

HRESULT D3D9RecordingDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps)
{
    const HRESULT hr = record("GetDeviceCaps", {adapter, deviceType});
    if (FAILED(hr) || !caps || adapter >= adapters.size())
        return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
    *caps = adapters[adapter].caps;
    return hr;
}

// The log entry has ten values when params is given and three when it is null, so a reader of the
// log must check the length before using the later ones.
HRESULT D3D9RecordingDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND, DWORD behaviorFlags,
                                            D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device)
{
    HRESULT hr = record("CreateDevice",
                        params ? std::vector<std::uint32_t>{adapter, deviceType, behaviorFlags,
                                                            params->BackBufferWidth, params->BackBufferHeight,
                                                            params->BackBufferFormat, params->MultiSampleType,
                                                            params->MultiSampleQuality,
                                                            static_cast<std::uint32_t>(params->Windowed),
                                                            params->PresentationInterval}
                               : std::vector<std::uint32_t>{adapter, deviceType, behaviorFlags});
    // The checks follow the logging and come before params and adapters are used below. A scripted
    // failure is kept as it is.
    if (SUCCEEDED(hr) && (!params || !device || adapter >= adapters.size()))
        hr = D3DERR_INVALIDCALL;
    if (FAILED(hr))
    {
        // A caller that ignores the result then finds null instead of a leftover pointer.
        if (device)
            *device = nullptr;
        return hr;
    }
    // The device gets the adapter's capabilities at creation, so changing the adapter's entry
    // afterwards does not alter an existing device. The display mode is not a constructor argument
    // and has to be set separately.
    lastDevice = new D3D9RecordingDevice(adapters[adapter].caps, *params);
    // lastDevice adds no reference. The only one goes to the caller, so lastDevice may be used
    // just as long as the caller keeps the device alive, and a later successful CreateDevice
    // replaces it.
    lastDevice->displayMode = adapters[adapter].displayMode;
    *device = lastDevice;
    return hr;
}
