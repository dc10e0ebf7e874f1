// The Direct3D 9 shaped interface the Direct3D 9 device is written against.
// Only the types, constants and calls in use are declared; a back end (the
// recording one for tests, a rendering one later) implements the device.
//
// Contract: main thread only. Every call returns an HRESULT; negative means
// failure, and the caller decides what a failure means.
#pragma once

#include <cstdint>

using HRESULT = std::int32_t;
using D3DFORMAT = std::uint32_t;
using D3DRENDERSTATETYPE = std::uint32_t;
using D3DTEXTURESTAGESTATETYPE = std::uint32_t;
using D3DSAMPLERSTATETYPE = std::uint32_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using BOOL = std::int32_t;
using ULONG = std::uint32_t;
using D3DPRIMITIVETYPE = std::uint32_t;
using D3DTRANSFORMSTATETYPE = std::uint32_t;
using D3DPOOL = std::uint32_t;
using D3DCOLOR = std::uint32_t;

constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}
constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}

constexpr HRESULT makeD3DHResult(std::uint32_t code)
{
    return static_cast<HRESULT>(0x88760000u | code);
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = makeD3DHResult(380);
constexpr HRESULT D3DERR_WASSTILLDRAWING = makeD3DHResult(540);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = makeD3DHResult(2087);
constexpr HRESULT D3DERR_NOTFOUND = makeD3DHResult(2150);
constexpr HRESULT D3DERR_MOREDATA = makeD3DHResult(2151);
constexpr HRESULT D3DERR_DEVICELOST = makeD3DHResult(2152);
constexpr HRESULT D3DERR_DEVICENOTRESET = makeD3DHResult(2153);
constexpr HRESULT D3DERR_NOTAVAILABLE = makeD3DHResult(2154);
constexpr HRESULT D3DERR_INVALIDCALL = makeD3DHResult(2156);
constexpr HRESULT D3DERR_DRIVERINVALIDCALL = makeD3DHResult(2157);

constexpr D3DFORMAT makeFourCC(char a, char b, char c, char d)
{
    return static_cast<D3DFORMAT>(static_cast<std::uint8_t>(a)) |
           (static_cast<D3DFORMAT>(static_cast<std::uint8_t>(b)) << 8) |
           (static_cast<D3DFORMAT>(static_cast<std::uint8_t>(c)) << 16) |
           (static_cast<D3DFORMAT>(static_cast<std::uint8_t>(d)) << 24);
}

// Formats.
constexpr D3DFORMAT D3DFMT_UNKNOWN = 0;
constexpr D3DFORMAT D3DFMT_R8G8B8 = 20;
constexpr D3DFORMAT D3DFMT_A8R8G8B8 = 21;
constexpr D3DFORMAT D3DFMT_X8R8G8B8 = 22;
constexpr D3DFORMAT D3DFMT_R5G6B5 = 23;
constexpr D3DFORMAT D3DFMT_X1R5G5B5 = 24;
constexpr D3DFORMAT D3DFMT_A1R5G5B5 = 25;
constexpr D3DFORMAT D3DFMT_A8 = 28;
constexpr D3DFORMAT D3DFMT_G16R16 = 34;
constexpr D3DFORMAT D3DFMT_A2R10G10B10 = 35;
constexpr D3DFORMAT D3DFMT_A16B16G16R16 = 36;
constexpr D3DFORMAT D3DFMT_L8 = 50;
constexpr D3DFORMAT D3DFMT_A8L8 = 51;
constexpr D3DFORMAT D3DFMT_A4L4 = 52;
constexpr D3DFORMAT D3DFMT_D32 = 71;
constexpr D3DFORMAT D3DFMT_D24S8 = 75;
constexpr D3DFORMAT D3DFMT_D24X8 = 77;
constexpr D3DFORMAT D3DFMT_D16 = 80;
constexpr D3DFORMAT D3DFMT_L16 = 81;
constexpr D3DFORMAT D3DFMT_D24FS8 = 83;
constexpr D3DFORMAT D3DFMT_INDEX16 = 101;
constexpr D3DFORMAT D3DFMT_INDEX32 = 102;
constexpr D3DFORMAT D3DFMT_R16F = 111;
constexpr D3DFORMAT D3DFMT_G16R16F = 112;
constexpr D3DFORMAT D3DFMT_A16B16G16R16F = 113;
constexpr D3DFORMAT D3DFMT_R32F = 114;
constexpr D3DFORMAT D3DFMT_A32B32G32R32F = 116;
constexpr D3DFORMAT D3DFMT_DXT1 = makeFourCC('D', 'X', 'T', '1');
constexpr D3DFORMAT D3DFMT_DXT2 = makeFourCC('D', 'X', 'T', '2');
constexpr D3DFORMAT D3DFMT_DXT3 = makeFourCC('D', 'X', 'T', '3');
constexpr D3DFORMAT D3DFMT_DXT4 = makeFourCC('D', 'X', 'T', '4');
constexpr D3DFORMAT D3DFMT_DXT5 = makeFourCC('D', 'X', 'T', '5');

// Render states (the ones the engine names, by their Direct3D numbers).
constexpr D3DRENDERSTATETYPE D3DRS_ZENABLE = 7;
constexpr D3DRENDERSTATETYPE D3DRS_CULLMODE = 22;
constexpr D3DRENDERSTATETYPE D3DRS_AMBIENT = 139;

// Vertex declarations.
struct D3DVERTEXELEMENT9
{
    std::uint16_t Stream;
    std::uint16_t Offset;
    std::uint8_t Type;
    std::uint8_t Method;
    std::uint8_t Usage;
    std::uint8_t UsageIndex;
};
constexpr std::uint8_t D3DDECLTYPE_UNUSED = 17;
constexpr std::uint8_t D3DDECLMETHOD_DEFAULT = 0;
constexpr std::uint8_t D3DDECLUSAGE_POSITION = 0;
constexpr std::uint8_t D3DDECLUSAGE_NORMAL = 3;
constexpr std::uint8_t D3DDECLUSAGE_TEXCOORD = 5;
constexpr std::uint8_t D3DDECLUSAGE_TANGENT = 6;
constexpr std::uint8_t D3DDECLUSAGE_BINORMAL = 7;
constexpr std::uint8_t D3DDECLUSAGE_COLOR = 10;

// Instancing.
constexpr UINT D3DSTREAMSOURCE_INDEXEDDATA = 0x40000000u;
constexpr UINT D3DSTREAMSOURCE_INSTANCEDATA = 0x80000000u;

// Buffer creation.
constexpr DWORD D3DUSAGE_WRITEONLY = 0x00000008u;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x00000200u;
constexpr D3DPOOL D3DPOOL_DEFAULT = 0;
constexpr D3DPOOL D3DPOOL_MANAGED = 1;
constexpr DWORD D3DLOCK_DISCARD = 0x00002000u;
constexpr DWORD D3DLOCK_NOOVERWRITE = 0x00001000u;

// Fixed-function lighting.
struct D3DCOLORVALUE
{
    float r, g, b, a;
};
struct D3DVECTOR
{
    float x, y, z;
};
constexpr DWORD D3DLIGHT_POINT = 1;
constexpr DWORD D3DLIGHT_SPOT = 2;
constexpr DWORD D3DLIGHT_DIRECTIONAL = 3;
struct D3DLIGHT9
{
    DWORD Type;
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Ambient;
    D3DVECTOR Position;
    D3DVECTOR Direction;
    float Range;
    float Falloff;
    float Attenuation0;
    float Attenuation1;
    float Attenuation2;
    float Theta;
    float Phi;
};
struct D3DMATERIAL9
{
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    float Power;
};
struct D3DVIEWPORT9
{
    DWORD X;
    DWORD Y;
    DWORD Width;
    DWORD Height;
    float MinZ;
    float MaxZ;
};

/// The reference counting every Direct3D object shares; the last Release
/// deletes it.
class D3D9Object
{
public:
    D3D9Object() = default;
    D3D9Object(const D3D9Object&) = delete;
    D3D9Object& operator=(const D3D9Object&) = delete;
    virtual ~D3D9Object() = default;
    ULONG AddRef() { return ++mRefCount; }
    ULONG Release()
    {
        const ULONG count = --mRefCount;
        if (count == 0)
            delete this;
        return count;
    }

private:
    ULONG mRefCount = 1;
};

class IDirect3DVertexDeclaration9 : public D3D9Object
{
};
class IDirect3DBaseTexture9 : public D3D9Object
{
};
class IDirect3DVertexShader9 : public D3D9Object
{
};
class IDirect3DPixelShader9 : public D3D9Object
{
};

/// Vertex or index storage: Lock hands out the bytes from offset on (a size
/// of 0 means to the end).
class IDirect3DBuffer9 : public D3D9Object
{
public:
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
};
class IDirect3DVertexBuffer9 : public IDirect3DBuffer9
{
};
class IDirect3DIndexBuffer9 : public IDirect3DBuffer9
{
};

/// The device calls the engine makes. A back end implements each one.
class IDirect3DDevice9
{
public:
    virtual ~IDirect3DDevice9() = default;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;

    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration) = 0;
    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;
    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, void* shared) = 0;
    virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** buffer, void* shared) = 0;
    virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                    UINT stride) = 0;
    virtual HRESULT SetStreamSourceFreq(UINT stream, UINT setting) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) = 0;
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
                                         UINT numVertices, UINT startIndex, UINT primitiveCount) = 0;
    virtual HRESULT Clear(DWORD rectCount, const void* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT9* light) = 0;
    virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;
};
