// The D3DX 9 shaped interface the Direct3D 9 device is written against: data
// buffers, the HLSL shader compiler and its constant tables.
//
// Contract: main thread only. Every call returns an HRESULT; negative means
// failure. HLSL compiles (glslang's HLSL front end, then SPIRV-Cross) to a
// shader blob that the OpenGL back end of the Direct3D 9 layer runs; Windows
// Direct3D bytecode is recognised and refused, since nothing here can run it.
#pragma once

#include <cstddef>

#include "shim/d3d9/d3d9.h"

using D3DXHANDLE = const char*;

struct D3DXMACRO
{
    const char* Name;
    const char* Definition;
};

/// Reference-counted bytes: compiled shaders, error texts, file contents.
class ID3DXBuffer : public D3D9Object
{
public:
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};

enum D3DXINCLUDE_TYPE : std::uint32_t
{
    D3DXINC_LOCAL = 0,
    D3DXINC_SYSTEM = 1,
};

/// The caller's include resolver. Open hands out the bytes of an included
/// file until the matching Close; neither call owns the interface.
class ID3DXInclude
{
public:
    virtual HRESULT Open(D3DXINCLUDE_TYPE type, const char* fileName, const void* parentData,
                         const void** data, UINT* bytes) = 0;
    virtual HRESULT Close(const void* data) = 0;

protected:
    ~ID3DXInclude() = default;
};

enum D3DXREGISTER_SET : std::uint32_t
{
    D3DXRS_BOOL = 0,
    D3DXRS_INT4 = 1,
    D3DXRS_FLOAT4 = 2,
    D3DXRS_SAMPLER = 3,
};

enum D3DXPARAMETER_CLASS : std::uint32_t
{
    D3DXPC_SCALAR = 0,
    D3DXPC_VECTOR = 1,
    D3DXPC_MATRIX_ROWS = 2,
    D3DXPC_MATRIX_COLUMNS = 3,
    D3DXPC_OBJECT = 4,
    D3DXPC_STRUCT = 5,
};

enum D3DXPARAMETER_TYPE : std::uint32_t
{
    D3DXPT_VOID = 0,
    D3DXPT_BOOL = 1,
    D3DXPT_INT = 2,
    D3DXPT_FLOAT = 3,
    D3DXPT_STRING = 4,
    D3DXPT_TEXTURE = 5,
    D3DXPT_SAMPLER = 10,
    D3DXPT_SAMPLER1D = 11,
    D3DXPT_SAMPLER2D = 12,
    D3DXPT_SAMPLER3D = 13,
    D3DXPT_SAMPLERCUBE = 14,
};

struct D3DXCONSTANTTABLE_DESC
{
    const char* Creator;
    DWORD Version;
    UINT Constants;
};

struct D3DXCONSTANT_DESC
{
    const char* Name;
    D3DXREGISTER_SET RegisterSet;
    UINT RegisterIndex;
    UINT RegisterCount;
    D3DXPARAMETER_CLASS Class;
    D3DXPARAMETER_TYPE Type;
    UINT Rows;
    UINT Columns;
    UINT Elements;
    UINT StructMembers;
    UINT Bytes;
    const void* DefaultValue;
};

/// The constants of one compiled shader. Handles and names stay valid while
/// the table lives.
class ID3DXConstantTable : public D3D9Object
{
public:
    virtual HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) = 0;
    /// The index-th top-level constant (parent null), or null past the end.
    virtual D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) = 0;
    /// Fills up to *count descriptions (one per constant here) and sets
    /// *count to the number written.
    virtual HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* desc, UINT* count) = 0;
};

constexpr DWORD D3DXSHADER_DEBUG = 0x00000001u;
constexpr DWORD D3DXSHADER_SKIPOPTIMIZATION = 0x00000004u;
constexpr DWORD D3DXSHADER_USE_LEGACY_D3DX9_31_DLL = 0x00010000u;

/// A zero-filled buffer of byteCount bytes.
HRESULT D3DXCreateBuffer(DWORD byteCount, ID3DXBuffer** buffer);

/// Compiles HLSL source (srcLength bytes; need not end in a zero) for the
/// profile ("vs_3_0", "ps_2_a", ...). On success *shader holds the blob and
/// *constantTable (when asked for) its constants; on failure the result is
/// E_FAIL and *errorMsgs (when asked for) the compiler's messages, which
/// name the file of the source's #line directive. Warnings also go to
/// *errorMsgs on success.
HRESULT D3DXCompileShader(const char* srcData, UINT srcLength, const D3DXMACRO* defines,
                          ID3DXInclude* include, const char* functionName, const char* profile, DWORD flags,
                          ID3DXBuffer** shader, ID3DXBuffer** errorMsgs, ID3DXConstantTable** constantTable);

/// The constant table of a shader blob. The code must lie in a live D3DX
/// buffer, whose size bounds the read; Direct3D bytecode and other bytes
/// give D3DERR_INVALIDCALL.
HRESULT D3DXGetShaderConstantTable(const DWORD* function, ID3DXConstantTable** constantTable);

namespace D3DX
{
/// The byte count of the live D3DX buffer that holds p from p to its end,
/// or 0 when p lies in none. Readers of shader blobs bound their reads by it.
std::size_t bytesAfter(const void* p);
} // namespace D3DX

// ---- Textures, surfaces and image files --------------------------------------

struct PALETTEENTRY
{
    std::uint8_t peRed;
    std::uint8_t peGreen;
    std::uint8_t peBlue;
    std::uint8_t peFlags;
};

enum D3DXIMAGE_FILEFORMAT : std::uint32_t
{
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
};

struct D3DXIMAGE_INFO
{
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;

/// A texture through the device; D3DX_DEFAULT or 0 levels make the full chain.
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);
HRESULT D3DXCreateVolumeTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT depth, UINT mipLevels,
                                DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DVolumeTexture9** texture);

/// Copies pixels into a surface, converting between the 8-bit-per-channel
/// colour formats (A8R8G8B8, X8R8G8B8, R8G8B8, A8, L8) and scaling by the
/// nearest pixel; equal formats and sizes copy rows as they are, compressed
/// ones included. Other conversions give D3DERR_NOTAVAILABLE. Palettes and
/// the colour key are not supported (null and 0).
HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* destSurface, const PALETTEENTRY* destPalette,
                                  const RECT* destRect, const void* srcMemory, D3DFORMAT srcFormat,
                                  UINT srcPitch, const PALETTEENTRY* srcPalette, const RECT* srcRect,
                                  DWORD filter, D3DCOLOR colorKey);
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* destSurface, const PALETTEENTRY* destPalette,
                                   const RECT* destRect, IDirect3DSurface9* srcSurface,
                                   const PALETTEENTRY* srcPalette, const RECT* srcRect, DWORD filter,
                                   D3DCOLOR colorKey);
HRESULT D3DXLoadVolumeFromMemory(IDirect3DVolume9* destVolume, const PALETTEENTRY* destPalette,
                                 const D3DBOX* destBox, const void* srcMemory, D3DFORMAT srcFormat,
                                 UINT srcRowPitch, UINT srcSlicePitch, const PALETTEENTRY* srcPalette,
                                 const D3DBOX* srcBox, DWORD filter, D3DCOLOR colorKey);

// Image files are read and written by the engine's own bitmap code; these
// answer D3DERR_NOTAVAILABLE with a console line.
HRESULT D3DXSaveSurfaceToFileA(const char* destFile, D3DXIMAGE_FILEFORMAT format,
                               IDirect3DSurface9* srcSurface, const PALETTEENTRY* srcPalette,
                               const RECT* srcRect);
HRESULT D3DXSaveSurfaceToFileW(const char16_t* destFile, D3DXIMAGE_FILEFORMAT format,
                               IDirect3DSurface9* srcSurface, const PALETTEENTRY* srcPalette,
                               const RECT* srcRect);
HRESULT D3DXSaveTextureToFileInMemory(ID3DXBuffer** destBuffer, D3DXIMAGE_FILEFORMAT format,
                                      IDirect3DBaseTexture9* srcTexture, const PALETTEENTRY* srcPalette);
HRESULT D3DXGetImageInfoFromFileInMemory(const void* srcData, UINT srcDataSize, D3DXIMAGE_INFO* srcInfo);
HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* destSurface, const PALETTEENTRY* destPalette,
                                        const RECT* destRect, const void* srcData, UINT srcDataSize,
                                        const RECT* srcRect, DWORD filter, D3DCOLOR colorKey,
                                        D3DXIMAGE_INFO* srcInfo);
HRESULT D3DXSaveSurfaceToFileInMemory(ID3DXBuffer** destBuffer, D3DXIMAGE_FILEFORMAT format,
                                      IDirect3DSurface9* srcSurface, const PALETTEENTRY* srcPalette,
                                      const RECT* srcRect);
