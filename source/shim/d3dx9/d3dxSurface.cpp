// D3DX texture creation and surface loading, and the image-file calls this
// layer leaves to the engine's own bitmap code.
#include <cstring>

#include "console/console.h"
#include "shim/d3dx9/d3dx9.h"

namespace
{
// Bytes per pixel, or per 4 x 4 block when blocks is set; 0 for unknown formats.
UINT formatBytes(D3DFORMAT format, bool& blocks)
{
    // Cleared first, so that each format without blocks, the unknown ones included, reports false.
    blocks = false;
    switch (format)
    {
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_A4L4:
        return 1;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A8L8:
    case D3DFMT_L16:
    case D3DFMT_R16F:
        return 2;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_G16R16:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_G16R16F:
    case D3DFMT_R32F:
        return 4;
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A16B16G16R16F:
        return 8;
    case D3DFMT_A32B32G32R32F:
        return 16;
    case D3DFMT_DXT1:
        // A DXT1 block packs 16 pixels into 8 bytes, half a byte per pixel; the other DXT formats
        // take 16 bytes per block.
        blocks = true;
        return 8;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        blocks = true;
        return 16;
    default:
        return 0;
    }
}

// The formats that readPixel and writePixel can translate. L8 has no case of its own there and
// lands in the default branch of both, so a format added here needs a case in each of them.
bool convertible(D3DFORMAT f)
{
    return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_R8G8B8 || f == D3DFMT_A8 ||
           f == D3DFMT_L8;
}

// Widens one pixel to 0xAARRGGBB, the common form between any two convertible formats. The caller
// must pass a format that convertible accepts, as anything else would be read as L8.
std::uint32_t readPixel(const std::uint8_t* p, D3DFORMAT f)
{
    switch (f)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    {
        std::uint32_t v = 0;
        // Copied rather than read through a cast pointer, because the caller chooses base and
        // pitch and the pixel may not be aligned to four bytes.
        std::memcpy(&v, p, 4);
        // The X byte carries no meaning in the source, so alpha is forced to opaque.
        return f == D3DFMT_X8R8G8B8 ? v | 0xFF000000u : v;
    }
    case D3DFMT_R8G8B8:
        // The bytes lie in memory as blue, green, red.
        return 0xFF000000u | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
    case D3DFMT_A8:
        // An alpha-only pixel has no colour, so it becomes black with that alpha.
        return std::uint32_t(p[0]) << 24;
    default:
        // The multiplication copies the grey value into all three colour bytes: 0x80 becomes
        // 0x808080.
        return 0xFF000000u | p[0] * 0x010101u;
    }
}

// The inverse of readPixel. Parts of the colour that the target format cannot hold are dropped.
void writePixel(std::uint8_t* p, D3DFORMAT f, std::uint32_t argb)
{
    switch (f)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        std::memcpy(p, &argb, 4);
        break;
    case D3DFMT_R8G8B8:
        p[0] = argb & 255;
        p[1] = (argb >> 8) & 255;
        p[2] = (argb >> 16) & 255;
        break;
    case D3DFMT_A8:
        p[0] = argb >> 24;
        break;
    default:
        // Weighted brightness in integers. The weights add up to 256, so the shift by 8 keeps the
        // range: white stays 255, and pure green gives 150 * 255 >> 8 = 149.
        p[0] = static_cast<std::uint8_t>(
            (((argb >> 16) & 255) * 77 + ((argb >> 8) & 255) * 150 + (argb & 255) * 29) >> 8);
        break;
    }
}

// Accepts only a non-empty rectangle inside the surface. The signed tests come first: with left at
// least 0 and right above it, right is positive, so the casts to UINT cannot turn a negative edge
// into a huge one.
bool validRect(const RECT& r, UINT width, UINT height)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           static_cast<UINT>(r.right) <= width && static_cast<UINT>(r.bottom) <= height;
}

// Common answer of the image-file calls below: it logs the name of the call and gives the caller
// an error it can handle.
HRESULT notAvailable(const char* call)
{
    Con::errorLine("%s - image files are read and written by the engine's bitmap code", call);
    return D3DERR_NOTAVAILABLE;
}
} // namespace

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture)
{
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    // A level count of 0 asks Direct3D 9 for the full mip chain, which is what D3DX_DEFAULT means
    // here.
    return device->CreateTexture(width, height, mipLevels == D3DX_DEFAULT ? 0 : mipLevels, usage, format,
                                 pool, texture, nullptr);
}

HRESULT D3DXCreateVolumeTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT depth, UINT mipLevels,
                                DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DVolumeTexture9** texture)
{
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    return device->CreateVolumeTexture(width, height, depth, mipLevels == D3DX_DEFAULT ? 0 : mipLevels, usage,
                                       format, pool, texture, nullptr);
}

// Takes one of two routes. When format and size match on both sides, rows are copied as they are,
// which also covers compressed formats; otherwise both formats must be convertible and the pixels
// are scaled and translated one by one. The filter argument is not read, so scaling always picks
// the nearest pixel. No memory size is passed in, so the caller must make sure that srcMemory
// covers srcRect at srcPitch.
HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* destSurface, const PALETTEENTRY* destPalette,
                                  const RECT* destRect, const void* srcMemory, D3DFORMAT srcFormat,
                                  UINT srcPitch, const PALETTEENTRY* srcPalette, const RECT* srcRect, DWORD,
                                  D3DCOLOR colorKey)
{
    D3DSURFACE_DESC desc{};
    // Palettes and a colour key are refused rather than ignored. The source rectangle is required,
    // because bare memory has no size to fall back on.
    if (!destSurface || !srcMemory || !srcRect || destPalette || srcPalette || colorKey ||
        FAILED(destSurface->GetDesc(&desc)))
        return D3DERR_INVALIDCALL;
    const RECT dest =
        destRect ? *destRect : RECT{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    const RECT& src = *srcRect;
    // The target is checked against its surface; for the source only sign and order can be
    // checked, as its full extent is not known here.
    if (!validRect(dest, desc.Width, desc.Height) || src.left < 0 || src.top < 0 || src.left >= src.right ||
        src.top >= src.bottom)
        return D3DERR_INVALIDCALL;
    const LONG destW = dest.right - dest.left, destH = dest.bottom - dest.top;
    const LONG srcW = src.right - src.left, srcH = src.bottom - src.top;
    bool srcBlocks = false, destBlocks = false;
    const UINT srcBytes = formatBytes(srcFormat, srcBlocks);
    const UINT destBytes = formatBytes(desc.Format, destBlocks);
    // A zero srcBytes marks an unknown format, for which the length of a row cannot be worked out,
    // so equal formats alone do not allow a raw copy.
    const bool rawCopy = srcFormat == desc.Format && srcW == destW && srcH == destH && srcBytes;
    if (!rawCopy && !(convertible(srcFormat) && convertible(desc.Format)))
        return D3DERR_NOTAVAILABLE;

    D3DLOCKED_RECT locked{};
    // The lock gets the caller's own rectangle, null meaning the whole surface. pBits then points
    // at its top left corner, which is why the writes below add no target offset while the reads
    // add one for the source.
    if (FAILED(destSurface->LockRect(&locked, destRect, 0)))
        return D3DERR_INVALIDCALL;
    const auto* from = static_cast<const std::uint8_t*>(srcMemory);
    auto* to = static_cast<std::uint8_t*>(locked.pBits);
    if (rawCopy)
    {
        // Rows of pixels, or of 4 x 4 blocks; each side keeps its own pitch.
        const LONG rows = srcBlocks ? (srcH + 3) / 4 : srcH;
        // Rounded up, so a partly covered block at the edge is copied whole: a DXT1 area of 10 x
        // 10 pixels is 3 rows of 3 blocks, 24 bytes each.
        const std::size_t rowBytes = static_cast<std::size_t>(srcBlocks ? (srcW + 3) / 4 : srcW) * srcBytes;
        // With blocks, srcPitch is the length of one row of blocks, so top and left are turned
        // into block units. A left edge of 8 in DXT5 is block 2, 32 bytes into the row.
        const std::size_t srcOffset =
            static_cast<std::size_t>(srcBlocks ? src.top / 4 : src.top) * srcPitch +
            static_cast<std::size_t>(srcBlocks ? src.left / 4 : src.left) * srcBytes;
        for (LONG row = 0; row < rows; ++row)
            std::memcpy(to + static_cast<std::size_t>(row) * locked.Pitch,
                        from + srcOffset + static_cast<std::size_t>(row) * srcPitch, rowBytes);
    }
    else
    {
        for (LONG y = 0; y < destH; ++y)
            for (LONG x = 0; x < destW; ++x)
            {
                // Nearest pixel by integer division. From 2 source pixels to 4 target pixels, x =
                // 0, 1, 2, 3 reads 0, 0, 1, 1; from 4 to 2 it reads 0 and 2. As x stays below
                // destW, the result stays inside the source rectangle.
                const LONG sx = src.left + x * srcW / destW, sy = src.top + y * srcH / destH;
                const std::uint32_t argb = readPixel(from + static_cast<std::size_t>(sy) * srcPitch +
                                                         static_cast<std::size_t>(sx) * srcBytes,
                                                     srcFormat);
                writePixel(to + static_cast<std::size_t>(y) * locked.Pitch +
                               static_cast<std::size_t>(x) * destBytes,
                           desc.Format, argb);
            }
    }
    return destSurface->UnlockRect();
}

// Locks the source and passes its memory to D3DXLoadSurfaceFromMemory, which does the copy and the
// checks of the target, the palettes and the colour key.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* destSurface, const PALETTEENTRY* destPalette,
                                   const RECT* destRect, IDirect3DSurface9* srcSurface,
                                   const PALETTEENTRY* srcPalette, const RECT* srcRect, DWORD filter,
                                   D3DCOLOR colorKey)
{
    D3DSURFACE_DESC desc{};
    // A surface cannot be its own source, since it would have to be locked for reading and writing
    // at the same time.
    if (!srcSurface || srcSurface == destSurface || FAILED(srcSurface->GetDesc(&desc)))
        return D3DERR_INVALIDCALL;
    const RECT src =
        srcRect ? *srcRect : RECT{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    if (!validRect(src, desc.Width, desc.Height))
        return D3DERR_INVALIDCALL;
    // The whole source is locked so that the rectangle keeps its place.
    D3DLOCKED_RECT locked{};
    if (FAILED(srcSurface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return D3DERR_INVALIDCALL;
    // The result is held until the source is unlocked, so a failed copy does not leave the surface
    // locked.
    const HRESULT hr =
        D3DXLoadSurfaceFromMemory(destSurface, destPalette, destRect, locked.pBits, desc.Format,
                                  static_cast<UINT>(locked.Pitch), srcPalette, &src, filter, colorKey);
    srcSurface->UnlockRect();
    return hr;
}

// Volumes load texel for texel in their own format: no conversion, no scaling.
HRESULT D3DXLoadVolumeFromMemory(IDirect3DVolume9* destVolume, const PALETTEENTRY* destPalette,
                                 const D3DBOX* destBox, const void* srcMemory, D3DFORMAT srcFormat,
                                 UINT srcRowPitch, UINT srcSlicePitch, const PALETTEENTRY* srcPalette,
                                 const D3DBOX* srcBox, DWORD, D3DCOLOR colorKey)
{
    D3DVOLUME_DESC desc{};
    if (!destVolume || !srcMemory || !srcBox || destPalette || srcPalette || colorKey ||
        FAILED(destVolume->GetDesc(&desc)))
        return D3DERR_INVALIDCALL;
    // The members of D3DBOX run left, top, right, bottom, front, back, so depth comes last and not
    // next to width and height.
    const D3DBOX dest = destBox ? *destBox : D3DBOX{0, 0, desc.Width, desc.Height, 0, desc.Depth};
    const D3DBOX& src = *srcBox;
    bool blocks = false;
    const UINT bytes = formatBytes(srcFormat, blocks);
    // Compressed volumes are refused too, because the loops below count in single texels and not
    // in blocks.
    if (srcFormat != desc.Format || !bytes || blocks)
        return D3DERR_NOTAVAILABLE;
    // The edges are unsigned, so their order is tested before the subtractions; an inverted source
    // box never gets as far as a wrapped size.
    if (src.Left >= src.Right || src.Top >= src.Bottom || src.Front >= src.Back ||
        src.Right - src.Left != dest.Right - dest.Left || src.Bottom - src.Top != dest.Bottom - dest.Top ||
        src.Back - src.Front != dest.Back - dest.Front)
        return D3DERR_INVALIDCALL;
    // Length of one row inside the box, which may be shorter than either row pitch: 8 texels of 4
    // bytes make 32.
    const std::size_t rowBytes = static_cast<std::size_t>(src.Right - src.Left) * bytes;
    // The source's rows and slices must hold what the box reads.
    if (srcRowPitch < src.Right * static_cast<std::size_t>(bytes) ||
        srcSlicePitch < static_cast<std::size_t>(srcRowPitch) * src.Bottom)
        return D3DERR_INVALIDCALL;
    D3DLOCKED_BOX locked{};
    if (FAILED(destVolume->LockBox(&locked, destBox, 0)))
        return D3DERR_INVALIDCALL;
    const auto* from = static_cast<const std::uint8_t*>(srcMemory);
    auto* to = static_cast<std::uint8_t*>(locked.pBits);
    // The locked pointer already starts at the target box, so the target counts from zero, while
    // the source position adds Front, Top and Left.
    for (UINT slice = 0; slice < src.Back - src.Front; ++slice)
        for (UINT row = 0; row < src.Bottom - src.Top; ++row)
            std::memcpy(to + static_cast<std::size_t>(slice) * locked.SlicePitch +
                            static_cast<std::size_t>(row) * locked.RowPitch,
                        from + static_cast<std::size_t>(src.Front + slice) * srcSlicePitch +
                            static_cast<std::size_t>(src.Top + row) * srcRowPitch +
                            static_cast<std::size_t>(src.Left) * bytes,
                        rowBytes);
    return destVolume->UnlockBox();
}

HRESULT D3DXSaveSurfaceToFileA(const char*, D3DXIMAGE_FILEFORMAT, IDirect3DSurface9*, const PALETTEENTRY*,
                               const RECT*)
{
    return notAvailable("D3DXSaveSurfaceToFileA");
}

HRESULT D3DXSaveSurfaceToFileW(const char16_t*, D3DXIMAGE_FILEFORMAT, IDirect3DSurface9*, const PALETTEENTRY*,
                               const RECT*)
{
    return notAvailable("D3DXSaveSurfaceToFileW");
}

HRESULT D3DXSaveTextureToFileInMemory(ID3DXBuffer** destBuffer, D3DXIMAGE_FILEFORMAT, IDirect3DBaseTexture9*,
                                      const PALETTEENTRY*)
{
    // The output is cleared although the call fails, so a caller that looks at the pointer finds
    // null and not an old value.
    if (destBuffer)
        *destBuffer = nullptr;
    return notAvailable("D3DXSaveTextureToFileInMemory");
}

HRESULT D3DXGetImageInfoFromFileInMemory(const void*, UINT, D3DXIMAGE_INFO*)
{
    return notAvailable("D3DXGetImageInfoFromFileInMemory");
}

HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9*, const PALETTEENTRY*, const RECT*, const void*,
                                        UINT, const RECT*, DWORD, D3DCOLOR, D3DXIMAGE_INFO*)
{
    return notAvailable("D3DXLoadSurfaceFromFileInMemory");
}

HRESULT D3DXSaveSurfaceToFileInMemory(ID3DXBuffer** destBuffer, D3DXIMAGE_FILEFORMAT, IDirect3DSurface9*,
                                      const PALETTEENTRY*, const RECT*)
{
    if (destBuffer)
        *destBuffer = nullptr;
    return notAvailable("D3DXSaveSurfaceToFileInMemory");
}
