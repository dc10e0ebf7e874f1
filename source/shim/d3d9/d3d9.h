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

/// The device calls the engine makes. A back end implements each one.
class IDirect3DDevice9
{
public:
    virtual ~IDirect3DDevice9() = default;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
};
