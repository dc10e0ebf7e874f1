/*
 * Holds the pixel storage behind a recording Direct3D 9 device: surfaces, textures, volumes, swap
 * chains and queries whose contents live in byte vectors. The format size functions decide how
 * many bytes a row takes, and the constructors use them to size zeroed memory that the lock calls
 * then point into. Textures and swap chains own their surfaces through one reference each and pass
 * level calls on to them. Most calls that change or read state go to the shared log first, whose
 * scripted result can replace success; a null log means plain S_OK. The log is held as a bare
 * pointer, so it must outlive every object that was given it.
 */
#include "shim/d3d9/d3d9RecordingResources.h"

#include <algorithm>
#include <cstring>

#include "shim/d3d9/d3d9RecordingDevice.h"

namespace D3D9Recording
{
// Gives the bytes per pixel, or per 4 × 4 block when the second member is true, as for the DXT
// formats. A format not listed gets a default FormatSize; copyScaled refuses to copy when the byte
// count is zero. Row sizes, lock offsets and copies all rest on this table, so a new format must
// be added here before its surfaces have usable storage.
FormatSize formatSize(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_A4L4:
        return {1, false};
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A8L8:
    case D3DFMT_L16:
    case D3DFMT_D16:
    case D3DFMT_R16F:
        return {2, false};
    case D3DFMT_R8G8B8:
        return {3, false};
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_G16R16:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24FS8:
    case D3DFMT_G16R16F:
    case D3DFMT_R32F:
        return {4, false};
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A16B16G16R16F:
        return {8, false};
    case D3DFMT_A32B32G32R32F:
        return {16, false};
    case D3DFMT_DXT1:
        return {8, true};
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        return {16, true};
    default:
        return {};
    }
}

// Counts the mip levels down to 1 × 1 by halving the largest dimension: 256 × 64 gives 256, 128,
// ... 1, which is 9 levels. A size of 0 or 1 gives one level.
UINT fullLevelCount(UINT width, UINT height, UINT depth)
{
    UINT levels = 1;
    for (UINT size = std::max({width, height, depth}); size > 1; size /= 2)
        ++levels;
    return levels;
}

namespace
{
// Halves the size once per level but never goes below 1, so the short side of a long texture stays
// valid: 5 gives 5, 2, 1, 1.
UINT levelSize(UINT size, UINT level)
{
    return std::max(1u, size >> level);
}
} // namespace

// The padding goes into the pitch only, so a caller that assumes tightly packed rows reads the
// wrong bytes. A 10 × 10 DXT1 surface has 3 blocks of 8 bytes a row and 3 rows; with 8 bytes of
// padding the pitch is 32 and the storage 96 bytes.
Surface::Surface(D3D9CallLog* log, const D3DSURFACE_DESC& desc, UINT pitchPadding) : mLog(log), mDesc(desc)
{
    mPitch = rowBytes() + pitchPadding;
    mBytes.assign(static_cast<std::size_t>(mPitch) * rowCount(), 0);
}

// Counts rows of blocks for block formats, rounding up so that a partial block at the bottom still
// has storage.
UINT Surface::rowCount() const
{
    return formatSize(mDesc.Format).block ? (mDesc.Height + 3) / 4 : mDesc.Height;
}

UINT Surface::rowBytes() const
{
    const FormatSize size = formatSize(mDesc.Format);
    return size.block ? (mDesc.Width + 3) / 4 * size.bytes : mDesc.Width * size.bytes;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = mDesc;
    return S_OK;
}

// Hands out a pointer straight into the storage, so writes take effect at once and no copy happens
// on unlock. The call is logged before its arguments are checked: a rejected lock still appears in
// the log and uses up a scripted result.
HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    const HRESULT hr = mLog ? mLog->record("LockRect", {D3D9CallLog::id(this), flags}) : S_OK;
    if (FAILED(hr))
        return hr;
    // One lock at a time per surface, whatever the rectangle; a second one fails until UnlockRect.
    if (!locked || mLocked)
        return D3DERR_INVALIDCALL;
    const FormatSize size = formatSize(mDesc.Format);
    std::size_t offset = 0;
    if (rect)
    {
        // These checks must come before the offset is computed, since a negative or oversized
        // coordinate would point outside the storage. An empty rectangle passes.
        if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(mDesc.Width) ||
            rect->bottom > static_cast<LONG>(mDesc.Height) || rect->left > rect->right ||
            rect->top > rect->bottom)
            return D3DERR_INVALIDCALL;
        // In block formats the coordinates count whole blocks and round down to the block's
        // corner. In a 16 pixel wide DXT1 surface without padding the pitch is 32, so left 8 and
        // top 4 give 1 * 32 + 2 * 8 = 48.
        const UINT divisor = size.block ? 4 : 1;
        offset = static_cast<std::size_t>(rect->top / divisor) * mPitch +
                 static_cast<std::size_t>(rect->left / divisor) * size.bytes;
    }
    locked->Pitch = static_cast<INT>(mPitch);
    locked->pBits = mBytes.data() + offset;
    mLocked = true;
    return S_OK;
}

HRESULT Surface::UnlockRect()
{
    if (!mLocked)
        return D3DERR_INVALIDCALL;
    // The lock ends before the log answers, so a scripted failure is reported but leaves the
    // surface unlocked. An unlock without a lock is not logged.
    mLocked = false;
    return mLog ? mLog->record("UnlockRect", {D3D9CallLog::id(this)}) : S_OK;
}

// Makes one surface per level, each with its own lock state and the same padding. Zero levels asks
// for the full chain: 8 × 2 gives 8 × 2, 4 × 1, 2 × 1 and 1 × 1.
Texture::Texture(D3D9CallLog* log, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                 D3DPOOL pool, UINT pitchPadding)
    : mLog(log)
{
    if (levels == 0)
        levels = fullLevelCount(width, height);
    for (UINT level = 0; level < levels; ++level)
    {
        D3DSURFACE_DESC desc{format,
                             D3DRTYPE_SURFACE,
                             usage,
                             pool,
                             D3DMULTISAMPLE_NONE,
                             0,
                             levelSize(width, level),
                             levelSize(height, level)};
        mLevels.push_back(new Surface(log, desc, pitchPadding));
    }
}

// Drops only the texture's own reference; a level that a caller got from GetSurfaceLevel lives on
// until the caller releases it.
Texture::~Texture()
{
    for (Surface* surface : mLevels)
        surface->Release();
}

// Only logs the call; the lower levels keep their bytes. A result scripted for this name is used
// up and dropped, since there is nothing to return.
void Texture::GenerateMipSubLevels()
{
    if (mLog)
        mLog->record("GenerateMipSubLevels", {D3D9CallLog::id(this)});
}

HRESULT Texture::GetLevelDesc(UINT index, D3DSURFACE_DESC* desc)
{
    Surface* surface = level(index);
    return surface ? surface->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT Texture::GetSurfaceLevel(UINT index, IDirect3DSurface9** surface)
{
    Surface* found = level(index);
    if (!surface || !found)
        return D3DERR_INVALIDCALL;
    // The caller receives its own reference and must release it.
    found->AddRef();
    *surface = found;
    return S_OK;
}

// The surface does the logging, so the id in the log is that of the level, not of the texture. An
// index without a level fails unlogged.
HRESULT Texture::LockRect(UINT index, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    Surface* surface = level(index);
    return surface ? surface->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT Texture::UnlockRect(UINT index)
{
    Surface* surface = level(index);
    return surface ? surface->UnlockRect() : D3DERR_INVALIDCALL;
}

CubeTexture::CubeTexture(D3D9CallLog* log, UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool, UINT pitchPadding)
    : mLog(log), mLevelCount(levels == 0 ? fullLevelCount(edge, edge) : levels)
{
    // Stores the levels of one face together, then the next face; face() relies on this order.
    for (UINT face = 0; face < 6; ++face)
        for (UINT level = 0; level < mLevelCount; ++level)
        {
            D3DSURFACE_DESC desc{format,
                                 D3DRTYPE_SURFACE,
                                 usage,
                                 pool,
                                 D3DMULTISAMPLE_NONE,
                                 0,
                                 levelSize(edge, level),
                                 levelSize(edge, level)};
            mSurfaces.push_back(new Surface(log, desc, pitchPadding));
        }
}

CubeTexture::~CubeTexture()
{
    for (Surface* surface : mSurfaces)
        surface->Release();
}

void CubeTexture::GenerateMipSubLevels()
{
    if (mLog)
        mLog->record("GenerateMipSubLevels", {D3D9CallLog::id(this)});
}

Surface* CubeTexture::face(D3DCUBEMAP_FACES face, UINT level)
{
    if (face >= 6 || level >= mLevelCount)
        return nullptr;
    // With 7 levels, face 2 level 3 is entry 2 * 7 + 3 = 17.
    return mSurfaces[face * mLevelCount + level];
}

HRESULT CubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    // Any face would do, as the six share their level sizes.
    Surface* surface = face(D3DCUBEMAP_FACE_POSITIVE_X, level);
    return surface ? surface->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES which, UINT level, IDirect3DSurface9** surface)
{
    Surface* found = face(which, level);
    if (!surface || !found)
        return D3DERR_INVALIDCALL;
    found->AddRef();
    *surface = found;
    return S_OK;
}

HRESULT CubeTexture::LockRect(D3DCUBEMAP_FACES which, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                              DWORD flags)
{
    Surface* surface = face(which, level);
    return surface ? surface->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::UnlockRect(D3DCUBEMAP_FACES which, UINT level)
{
    Surface* surface = face(which, level);
    return surface ? surface->UnlockRect() : D3DERR_INVALIDCALL;
}

// Lays the slices out one after another without row padding. A 4 × 4 × 2 volume at 4 bytes a pixel
// has a row pitch of 16, a slice pitch of 64 and 128 bytes in all.
Volume::Volume(const D3DVOLUME_DESC& desc) : mDesc(desc)
{
    const FormatSize size = formatSize(desc.Format);
    const UINT rows = size.block ? (desc.Height + 3) / 4 : desc.Height;
    mRowPitch = size.block ? (desc.Width + 3) / 4 * size.bytes : desc.Width * size.bytes;
    mSlicePitch = mRowPitch * rows;
    mBytes.assign(static_cast<std::size_t>(mSlicePitch) * desc.Depth, 0);
}

HRESULT Volume::GetDesc(D3DVOLUME_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = mDesc;
    return S_OK;
}

HRESULT Volume::LockBox(D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD)
{
    // Only the whole volume can be locked; a box is refused. Nothing is logged and no lock state
    // is kept here.
    if (!locked || box)
        return D3DERR_INVALIDCALL;
    locked->RowPitch = static_cast<INT>(mRowPitch);
    locked->SlicePitch = static_cast<INT>(mSlicePitch);
    locked->pBits = mBytes.data();
    return S_OK;
}

VolumeTexture::VolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                             D3DPOOL pool)
{
    // Depth counts towards the chain too: 4 × 4 × 16 gives 5 levels, although width and height
    // reach 1 at the third.
    if (levels == 0)
        levels = fullLevelCount(width, height, depth);
    for (UINT level = 0; level < levels; ++level)
        mLevels.push_back(
            new Volume(D3DVOLUME_DESC{format, D3DRTYPE_VOLUME, usage, pool, levelSize(width, level),
                                      levelSize(height, level), levelSize(depth, level)}));
}

VolumeTexture::~VolumeTexture()
{
    for (Volume* volume : mLevels)
        volume->Release();
}

HRESULT VolumeTexture::GetLevelDesc(UINT level, D3DVOLUME_DESC* desc)
{
    return level < mLevels.size() ? mLevels[level]->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT VolumeTexture::GetVolumeLevel(UINT level, IDirect3DVolume9** volume)
{
    if (!volume || level >= mLevels.size())
        return D3DERR_INVALIDCALL;
    mLevels[level]->AddRef();
    *volume = mLevels[level];
    return S_OK;
}

HRESULT VolumeTexture::LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags)
{
    return level < mLevels.size() ? mLevels[level]->LockBox(locked, box, flags) : D3DERR_INVALIDCALL;
}

HRESULT VolumeTexture::UnlockBox(UINT level)
{
    return level < mLevels.size() ? mLevels[level]->UnlockBox() : D3DERR_INVALIDCALL;
}

SwapChain::SwapChain(D3D9CallLog* log, const D3DPRESENT_PARAMETERS& params, UINT pitchPadding)
    : mLog(log), mParams(params)
{
    // An unknown format stands for the default X8R8G8B8 here, while mParams keeps the value as it
    // was requested.
    const D3DFORMAT format =
        params.BackBufferFormat == D3DFMT_UNKNOWN ? D3DFMT_X8R8G8B8 : params.BackBufferFormat;
    D3DSURFACE_DESC desc{format,
                         D3DRTYPE_SURFACE,
                         D3DUSAGE_RENDERTARGET,
                         D3DPOOL_DEFAULT,
                         params.MultiSampleType,
                         params.MultiSampleQuality,
                         std::max(1u, params.BackBufferWidth),
                         std::max(1u, params.BackBufferHeight)};
    // The back buffer is a plain surface with at least one pixel each way, so a zero size in the
    // parameters still gives storage.
    mBackBuffer = new Surface(log, desc, pitchPadding);
}

SwapChain::~SwapChain()
{
    mBackBuffer->Release();
}

HRESULT SwapChain::Present(const RECT*, const RECT*, HWND, const void*, DWORD flags)
{
    return mLog ? mLog->record("SwapChain::Present", {D3D9CallLog::id(this), flags}) : S_OK;
}

HRESULT SwapChain::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface)
{
    // There is a single back buffer, so only index 0 is answered, whatever count the parameters
    // hold.
    if (!surface || index != 0)
        return D3DERR_INVALIDCALL;
    mBackBuffer->AddRef();
    *surface = mBackBuffer;
    return S_OK;
}

HRESULT SwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS* params)
{
    if (!params)
        return D3DERR_INVALIDCALL;
    *params = mParams;
    return S_OK;
}

HRESULT SwapChain::GetDisplayMode(D3DDISPLAYMODE* mode)
{
    // The format comes from the back buffer rather than the parameters, so an unknown request
    // reads back as the format in use.
    if (!mode)
        return D3DERR_INVALIDCALL;
    *mode = D3DDISPLAYMODE{mParams.BackBufferWidth, mParams.BackBufferHeight,
                           mParams.FullScreen_RefreshRateInHz, mBackBuffer->desc().Format};
    return S_OK;
}

HRESULT Query::Issue(DWORD flags)
{
    return mLog ? mLog->record("Issue", {D3D9CallLog::id(this), mType, flags}) : S_OK;
}

HRESULT Query::GetData(void* data, DWORD size, DWORD flags)
{
    const HRESULT hr = mLog ? mLog->record("GetData", {D3D9CallLog::id(this), mType, flags}) : S_OK;
    // Data is written for exactly S_OK. Scripting S_FALSE, which Direct3D uses for a result that
    // is not ready, leaves the caller's memory untouched, as does a failure or a buffer that is
    // too small.
    if (hr == S_OK && data)
    {
        // An event query answers true instead of the configured value.
        if (mType == D3DQUERYTYPE_EVENT && size >= sizeof(BOOL))
        {
            const BOOL done = 1;
            std::memcpy(data, &done, sizeof(done));
        }
        else if (size >= sizeof(DWORD))
            std::memcpy(data, &mDataValue, sizeof(mDataValue));
    }
    return hr;
}

// Copies a rectangle with nearest-pixel scaling and returns false, with nothing written, if it
// can't. It neither logs nor looks at lock state. A null rectangle means the whole surface.
bool copyScaled(Surface& source, const RECT* sourceRect, Surface& destination, const RECT* destRect)
{
    const FormatSize size = formatSize(source.desc().Format);
    // Only the pixel sizes must match, not the formats: the bytes are copied raw, with no colour
    // conversion.
    if (size.block || size.bytes == 0 || formatSize(destination.desc().Format).bytes != size.bytes ||
        formatSize(destination.desc().Format).block)
        return false;
    const RECT from = sourceRect ? *sourceRect
                                 : RECT{0, 0, static_cast<LONG>(source.desc().Width),
                                        static_cast<LONG>(source.desc().Height)};
    const RECT to = destRect ? *destRect
                             : RECT{0, 0, static_cast<LONG>(destination.desc().Width),
                                    static_cast<LONG>(destination.desc().Height)};
    const auto inside = [](const RECT& rect, const D3DSURFACE_DESC& desc)
    {
        // Empty rectangles are refused here, unlike in LockRect, because the destination size is a
        // divisor below.
        return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
               rect.right <= static_cast<LONG>(desc.Width) && rect.bottom <= static_cast<LONG>(desc.Height);
    };
    if (!inside(from, source.desc()) || !inside(to, destination.desc()))
        return false;
    const auto fromWidth = static_cast<std::int64_t>(from.right - from.left);
    const auto fromHeight = static_cast<std::int64_t>(from.bottom - from.top);
    const auto toWidth = static_cast<std::int64_t>(to.right - to.left);
    const auto toHeight = static_cast<std::int64_t>(to.bottom - to.top);
    for (std::int64_t y = 0; y < toHeight; ++y)
    {
        // Multiplying before dividing keeps the fraction, and 64 bits keep the product from
        // overflowing. The result stays below the source's end because y is less than toHeight.
        // Columns work the same way: 4 pixels to 2 take columns 0 and 2, and 2 pixels to 4 take 0,
        // 0, 1, 1.
        const auto sourceY = static_cast<UINT>(from.top + y * fromHeight / toHeight);
        std::uint8_t* out = destination.row(static_cast<UINT>(to.top + y));
        const std::uint8_t* in = source.row(sourceY);
        for (std::int64_t x = 0; x < toWidth; ++x)
        {
            const auto sourceX = static_cast<std::size_t>(from.left + x * fromWidth / toWidth);
            std::memcpy(out + static_cast<std::size_t>(to.left + x) * size.bytes, in + sourceX * size.bytes,
                        size.bytes);
        }
    }
    return true;
}
} // namespace D3D9Recording
