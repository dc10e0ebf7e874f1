#include "shim/d3d9/d3d9RecordingDevice.h"

#include <algorithm>
#include <cstring>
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

std::uint32_t D3D9RecordingDevice::bits(float value)
{
    std::uint32_t result;
    std::memcpy(&result, &value, sizeof(result));
    return result;
}

std::uint32_t D3D9RecordingDevice::id(const void* object)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(object));
}

HRESULT D3D9RecordingDevice::Buffer::Lock(UINT offset, UINT size, void** data, DWORD)
{
    if (!data || offset > bytes.size() || size > bytes.size() - offset)
        return D3DERR_INVALIDCALL;
    *data = bytes.data() + offset;
    return S_OK;
}

HRESULT D3D9RecordingDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                     IDirect3DVertexDeclaration9** declaration)
{
    const HRESULT hr = record("CreateVertexDeclaration", {});
    if (FAILED(hr) || !declaration)
        return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
    auto* made = new Declaration();
    for (const D3DVERTEXELEMENT9* element = elements; element && element->Stream != 0xFF; ++element)
        made->elements.push_back(*element);
    *declaration = made;
    return hr;
}

HRESULT D3D9RecordingDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    return record("SetVertexDeclaration", {id(declaration)});
}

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
    return record("DrawIndexedPrimitive", {type, static_cast<std::uint32_t>(baseVertex), minIndex,
                                           numVertices, startIndex, primitiveCount});
}

HRESULT D3D9RecordingDevice::Clear(DWORD rectCount, const void*, DWORD flags, D3DCOLOR color, float z,
                                   DWORD stencil)
{
    return record("Clear", {rectCount, flags, color, bits(z), stencil});
}

HRESULT D3D9RecordingDevice::SetViewport(const D3DVIEWPORT9* viewport)
{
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
