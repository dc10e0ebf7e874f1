/*
 * Holds the Direct3D 9 objects behind a texture and creates, fills, reads back, refreshes and
 * frees them. A texture object owns a texture, a surface or both: depth targets have just a
 * surface, and a multisampled render target can have a surface beside its texture. The manager
 * creates these through createDeviceTexture and then fills them from raw volume data, a bitmap or
 * a DDS image. Locks, loads, refreshes and frees first flush the device's held-back draws, since
 * those may still use the old pixels. Size, format and mip count outlive the Direct3D objects, so
 * a texture can be made again from them after a device reset.
 */
#include "gfx/D3D9/gfxD3D9TextureObject.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "console/console.h"
#include "gfx/D3D9/gfxD3D9Device.h"
#include "gfx/D3D9/gfxD3D9EnumTranslate.h"
#include "gfx/D3D9/gfxD3D9Failure.h"
#include "gfx/bitmap/ddsFile.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxCardProfiler.h"
#include "gfx/gfxTextureProfile.h"
#include "shim/d3dx9/d3dx9.h"

namespace
{
// Takes the pointer by reference and clears it, so that a repeated call does nothing. The
// destructor relies on this when a reset or a free has already dropped the objects.
template <typename T>
void releaseTextureObject(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// A range test, which holds as long as the DXT formats stay next to each other in the enumeration,
// with DXT1 first and DXT5 last.
bool isDxtFormat(GFXFormat format)
{
    return format >= GFXFormatDXT1 && format <= GFXFormatDXT5;
}

/// Caps2 bit of cards that can make multisampled render-target surfaces
/// beside a texture.
constexpr DWORD TextureCaps2MultisampledTargets = 0x10;
} // namespace

// ---- Texture object --------------------------------------------------------

GFXD3D9TextureObject::GFXD3D9TextureObject(GFXD3D9Device* device, GFXTexProfile* profile)
    : GFXTextureObject(device, profile), mD3D9Device(device)
{
}

GFXD3D9TextureObject::~GFXD3D9TextureObject()
{
    kill();
    mLockCopy = nullptr;
    releaseD3DObjects();
}

// Drops the Direct3D references but leaves size, format, mip count and antialias level alone,
// because refreshDeviceCopy reads them afterwards to make the objects again.
void GFXD3D9TextureObject::releaseD3DObjects()
{
    releaseTextureObject(mD3DTexture);
    releaseTextureObject(mD3DSurface);
}

// The same pointer holds flat and volume textures, so the resource type is asked before the
// downcast. The result is null for a volume, for a depth target and after a release. No reference
// is added, so callers must not release it.
IDirect3DTexture9* GFXD3D9TextureObject::get2DTex() const
{
    return mD3DTexture && mD3DTexture->GetType() == D3DRTYPE_TEXTURE
               ? static_cast<IDirect3DTexture9*>(mD3DTexture)
               : nullptr;
}

// GetSurfaceLevel hands out a counted reference, which goes into the returned D3D9SurfaceRef. An
// empty handle, a volume or a depth target gives a reference holding null.
D3D9SurfaceRef GFXD3D9TextureObject::topSurfaceOf(const GFXTexHandle& texture)
{
    auto* object = static_cast<GFXD3D9TextureObject*>(texture.getPointer());
    IDirect3DTexture9* d3dTexture = object ? object->get2DTex() : nullptr;
    IDirect3DSurface9* surface = nullptr;
    if (d3dTexture)
        D3D9Assert(d3dTexture->GetSurfaceLevel(0, &surface), "");
    return D3D9SurfaceRef(surface);
}

// Copies a surface of four-byte texels into a new three-byte bitmap that the caller then owns.
// Width and height must lie within the surface, which must also be lockable. Null comes back when
// the lock or the bitmap's allocation fails.
GBitmap* GFXD3D9TextureObject::readX8R8G8B8(IDirect3DSurface9* surface, std::uint32_t width,
                                            std::uint32_t height)
{
    // A failed lock leaves nothing to read.
    D3DLOCKED_RECT locked{};
    if (!surface || FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)) || !locked.pBits)
        return nullptr;
    auto bitmap = std::make_unique<GBitmap>();
    if (!bitmap->allocate(width, height, false, GFXFormatR8G8B8))
    {
        // The lock is already held here, so this exit has to give it back; otherwise the surface
        // would stay locked.
        surface->UnlockRect();
        return nullptr;
    }
    bitmap->setHasTransparency(false);
    const auto* bits = static_cast<const std::uint8_t*>(locked.pBits);
    for (std::uint32_t y = 0; y < height; ++y)
    {
        // Rows start one pitch apart, which may be more than the width times four. With 5 texels a
        // row uses 20 bytes, yet at a pitch of 32 row 2 begins at byte 64.
        const std::uint8_t* texel = bits + std::size_t(y) * std::size_t(locked.Pitch);
        std::uint8_t* pixel = bitmap->getAddress(0, std::int32_t(y));
        // Texels are blue, green, red and an unused byte.
        for (std::uint32_t x = 0; x < width; ++x, texel += 4, pixel += 3)
        {
            // Exchanges the first and third bytes: a texel of 10, 20, 30 in memory becomes a pixel
            // of 30, 20, 10.
            pixel[0] = texel[2];
            pixel[1] = texel[1];
            pixel[2] = texel[0];
        }
    }
    surface->UnlockRect();
    // The unique_ptr guarded the bitmap up to here; release passes ownership to the caller.
    return bitmap.release();
}

IDirect3DVolumeTexture9* GFXD3D9TextureObject::getVolumeTex() const
{
    return mD3DTexture && mD3DTexture->GetType() == D3DRTYPE_VOLUMETEXTURE
               ? static_cast<IDirect3DVolumeTexture9*>(mD3DTexture)
               : nullptr;
}

// Gives the CPU access to the pixels, directly for an ordinary texture and through a system-memory
// copy for a render target. The result points at the one mLockedRect of this object, so the next
// successful lock overwrites it. A failure returns null without setting mLocked, and each success
// needs an unlock with the same level.
GFXTextureObject::LockedRect* GFXD3D9TextureObject::lock(std::uint32_t mipLevel, const RectI* rect)
{
    // A held-back draw may read this texture, or this target's pixels.
    if (mD3D9Device)
        mD3D9Device->flushDrawBatch();
    // Set before anything can fail, so it records that a lock was asked for, not that one
    // succeeded.
    mLockedSinceKept = true;
    IDirect3DDevice9* d3d = mD3D9Device ? mD3D9Device->getDevice() : nullptr;
    // A render target is read back whole into its copy: it hands out the
    // copy's top level whatever level and rectangle are asked for.
    if (mProfile && mProfile->isRenderTarget())
    {
        IDirect3DTexture9* source = get2DTex();
        if (!d3d || !source || !mD3D9Device->getTextureManager())
            return nullptr;
        // The copy is kept between locks and made again when this texture's size no longer
        // matches. It lives in system memory, in this texture's format and with a single level,
        // because GetRenderTargetData needs a system-memory destination of equal size and format.
        if (mLockCopy.isNull() || mLockCopy->getWidth() != getWidth() ||
            mLockCopy->getHeight() != getHeight())
        {
            mLockCopy = mD3D9Device->getTextureManager()->createSized(static_cast<std::uint32_t>(getWidth()),
                                                                      static_cast<std::uint32_t>(getHeight()),
                                                                      mFormat, &GFXSystemMemProfile, 1, 0);
            if (!mLockCopy.isNull())
                mLockCopy->mPath =
                    String::format("%s() - mLockTex (line %d)", "GFXD3D9TextureObject::lock", 78);
        }
        // The cast of an empty handle's null pointer is null too, so the one test of copyTexture
        // also covers a copy that could not be created.
        auto* copy = dynamic_cast<GFXD3D9TextureObject*>(mLockCopy.getPointer());
        IDirect3DTexture9* copyTexture = copy ? copy->get2DTex() : nullptr;
        if (!copyTexture)
            return nullptr;
        IDirect3DSurface9* from = nullptr;
        IDirect3DSurface9* to = nullptr;
        if (!D3D9Assert(source->GetSurfaceLevel(0, &from),
                        "GFXD3D9TextureObject::lock - failed to get our own texture's surface."))
            return nullptr;
        if (!D3D9Assert(copyTexture->GetSurfaceLevel(0, &to),
                        "GFXD3D9TextureObject::lock - failed to get dest texture's surface."))
        {
            // The first surface reference was already counted, so it must be released on this exit
            // as well.
            from->Release();
            return nullptr;
        }
        const HRESULT copied = d3d->GetRenderTargetData(from, to);
        from->Release();
        D3DLOCKED_RECT locked{};
        // A failed read-back or lock hands out nothing rather than stale or
        // null memory.
        const bool ok =
            SUCCEEDED(copied) && D3D9Assert(to->LockRect(&locked, nullptr, D3DLOCK_READONLY),
                                            "GFXD3D9TextureObject::lock - could not lock the copy");
        // Releasing this reference does not end the lock: the copy texture keeps its top surface
        // alive, and unlock fetches that surface again to unlock it.
        to->Release();
        if (!ok || !locked.pBits)
            return nullptr;
        mLockedRect.pitch = locked.Pitch;
        mLockedRect.bits = static_cast<std::uint8_t*>(locked.pBits);
        mLocked = true;
        return &mLockedRect;
    }

    IDirect3DTexture9* texture = get2DTex();
    if (!texture)
        return nullptr;
    // Direct3D wants edges where the engine has a corner and an extent, with right and bottom
    // exclusive. A point of 8, 4 and an extent of 16, 16 become 8, 4, 24, 20. Without a rectangle
    // the whole level is locked; with one, the returned bits start at the rectangle's first texel.
    RECT area{};
    if (rect)
        area = RECT{rect->point.x, rect->point.y, rect->point.x + rect->extent.x, rect->point.y + rect->extent.y};
    D3DLOCKED_RECT locked{};
    if (!D3D9Assert(texture->LockRect(mipLevel, &locked, rect ? &area : nullptr, 0),
                    "GFXD3D9TextureObject::lock - could not lock non-RT texture!") ||
        !locked.pBits)
        return nullptr;
    mLockedRect.pitch = locked.Pitch;
    mLockedRect.bits = static_cast<std::uint8_t*>(locked.pBits);
    mLocked = true;
    return &mLockedRect;
}

// Takes the same branch as lock by asking the profile again. For a render target the level is
// ignored, since the copy's top level was locked; otherwise it must be the level given to lock.
// Without a successful lock before it, the call does nothing.
void GFXD3D9TextureObject::unlock(std::uint32_t mipLevel)
{
    if (!mLocked)
        return;
    if (mProfile && mProfile->isRenderTarget())
    {
        auto* copy = dynamic_cast<GFXD3D9TextureObject*>(mLockCopy.getPointer());
        IDirect3DTexture9* copyTexture = copy ? copy->get2DTex() : nullptr;
        IDirect3DSurface9* surface = nullptr;
        if (copyTexture && D3D9Assert(copyTexture->GetSurfaceLevel(0, &surface),
                                      "GFXD3D9TextureObject::unlock - failed to get the copy's surface."))
        {
            surface->UnlockRect();
            surface->Release();
        }
    }
    else if (IDirect3DTexture9* texture = get2DTex())
        D3D9Assert(texture->UnlockRect(mipLevel),
                   "GFXD3D9TextureObject::unlock - could not unlock non-RT texture.");
    mLocked = false;
}

// Copies the top level into a bitmap of three or four bytes per pixel, turning Direct3D's
// blue-first order into red-first. Formats and sizes are checked before the lock, so a refusal
// leaves nothing locked. For a render target the lock reads the pixels back from the card.
bool GFXD3D9TextureObject::copyToBitmap(GBitmap* bitmap)
{
    if (!bitmap || (mFormat != GFXFormatR8G8B8 && mFormat != GFXFormatR8G8B8A8))
        return false;
    const GFXFormat target = bitmap->getFormat();
    if (target != GFXFormatR8G8B8 && target != GFXFormatR8G8B8A8)
        return false;
    const auto width = static_cast<std::uint32_t>(getWidth());
    const auto height = static_cast<std::uint32_t>(getHeight());
    if (bitmap->getWidth() < width || bitmap->getHeight() < height)
        return false;
    bitmap->setHasTransparency(mTransparent);

    // Texels are blue, green, red (and alpha for the 4-byte format); rows
    // lie the locked pitch apart.
    const std::uint32_t sourceBytes = mFormat == GFXFormatR8G8B8 ? 3 : 4;
    const std::uint32_t targetBytes = target == GFXFormatR8G8B8A8 ? 4 : 3;
    LockedRect* locked = lock(0);
    if (!locked)
        return false;
    std::uint8_t* out = bitmap->getBits(0);
    for (std::uint32_t y = 0; y < height; ++y)
    {
        const std::uint8_t* in =
            locked->bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(locked->pitch);
        for (std::uint32_t x = 0; x < width; ++x, in += sourceBytes, out += targetBytes)
        {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            // A source without alpha counts as opaque, so its pixels get 255. A three-byte target
            // drops the alpha of a four-byte source.
            if (targetBytes == 4)
                out[3] = sourceBytes == 4 ? in[3] : 255;
        }
    }
    unlock(0);
    return true;
}

// Direct3D 9 refuses to reset a device while default-pool objects still exist, so these must go
// first. Managed textures stay, and so does every texture of an Ex device.
void GFXD3D9TextureObject::releaseForReset()
{
    if (!mSurvivesReset)
        releaseD3DObjects();
}

// Runs after the reset, once the device can create objects again. Textures that kept theirs need
// no work, which is the same test releaseForReset made.
void GFXD3D9TextureObject::resurrect()
{
    if (!mSurvivesReset && mD3D9Device && mD3D9Device->getTextureManager())
        mD3D9Device->getTextureManager()->refreshTexture(this);
}

// ---- Texture manager -------------------------------------------------------

GFXD3D9TextureManager::GFXD3D9TextureManager(GFXD3D9Device* device, IDirect3DDevice9* d3dDevice)
    : mDevice(device), mD3DDevice(d3dDevice)
{
    // Read once; the size limits and the multisample capability used in createDeviceTexture come
    // from here. With no device the caps are not filled, but creation stops before reading them.
    if (mD3DDevice)
        mD3DDevice->GetDeviceCaps(&mCaps);
}

// Zero switches automatic mipmaps off. Without a profiler, or when it has no entry, the answer is
// meant to be 1. createDeviceTexture and loadBitmap both ask, and must get the same answer: one
// requests the generated levels, the other then uploads just the top one.
std::uint32_t GFXD3D9TextureManager::autoMipLevel() const
{
    GFXCardProfiler* profiler = mDevice ? mDevice->getCardProfiler() : nullptr;
    return profiler ? profiler->queryProfile("autoMipMapLevel", 1) : 1;
}

// Makes the Direct3D objects for the texture and records what was really created. Height comes
// before width in the arguments. Pointers already in the texture are overwritten without a
// release, so callers holding old objects must call releaseD3DObjects first.
bool GFXD3D9TextureManager::createDeviceTexture(GFXD3D9TextureObject* texture, std::uint32_t height,
                                                std::uint32_t width, std::uint32_t depth, GFXFormat format,
                                                GFXTexProfile* profile, std::uint32_t mipLevels,
                                                bool forceMips, std::int32_t antialiasLevel)
{
    texture->mProfile = profile;
    // The format indexes a translation table below, so anything at or past the count has to be
    // refused here.
    if (!mD3DDevice || format >= GFXFormat_COUNT)
        return false;
    // Zero or oversized textures are bad input, not a device failure.
    const DWORD limit =
        depth != 0 ? mCaps.MaxVolumeExtent : std::min(mCaps.MaxTextureWidth, mCaps.MaxTextureHeight);
    // A flat texture is held to the smaller of the two side limits on both sides: with limits of
    // 4096 by 2048, a 4096 x 1024 texture is refused. For a volume, the one volume limit covers
    // all three sides.
    if (width == 0 || height == 0 || width > limit || height > limit || depth > (depth != 0 ? limit : 0))
    {
        Con::errorLine(
            "GFXD3D9TextureManager::_createTexture - cannot make a texture of %u x %u x %u (limit %u)", width,
            height, depth, limit);
        return false;
    }

    const D3DFORMAT d3dFormat = GFXD3D9TextureFormat[format];
    const bool systemMemory = profile && profile->isSystemMemory();
    const bool renderTarget = profile && profile->isRenderTarget();
    const bool depthTarget = profile && profile->isZTarget();
    const bool dynamic = profile && profile->isDynamic();
    DWORD usage = dynamic ? D3DUSAGE_DYNAMIC : 0;
    if (renderTarget)
        usage |= D3DUSAGE_RENDERTARGET;
    if (depthTarget)
        usage |= D3DUSAGE_DEPTHSTENCIL;
    // Managed textures are restored by Direct3D itself after a reset. Dynamic textures and both
    // kinds of target cannot live in that pool, and Ex devices do not have it, so these go to the
    // default pool. System memory wins over all of them.
    D3DPOOL pool = D3DPOOL_MANAGED;
    if (systemMemory)
        pool = D3DPOOL_SYSTEMMEM;
    else if (dynamic || renderTarget || depthTarget || mDevice->isD3D9Ex())
        pool = D3DPOOL_DEFAULT;
    // Generated mipmaps are asked for just when a full chain is wanted (0 levels) on a flat
    // texture outside system memory. forceMips turns this off, leaving a real chain whose levels
    // are to be filled one by one.
    if (autoMipLevel() != 0 && !forceMips && !systemMemory && mipLevels == 0 && depth == 0)
        usage |= D3DUSAGE_AUTOGENMIPMAP;
    // A system-memory texture on a plain device counts as not surviving, so it too is released and
    // made again around a reset.
    texture->mSurvivesReset = pool == D3DPOOL_MANAGED || mDevice->isD3D9Ex();

    if (depth != 0)
    {
        IDirect3DVolumeTexture9* volume = nullptr;
        if (!D3D9Assert(mD3DDevice->CreateVolumeTexture(width, height, depth, mipLevels, usage, d3dFormat,
                                                        pool, &volume, nullptr),
                        "GFXD3D9TextureManager::_createTexture - failed to create volume texture!"))
            return false;
        // Volumes leave through this branch with the requested size and format. Their non-zero
        // depth is what loadRaw later checks for.
        texture->mD3DTexture = volume;
        texture->mTextureSize = Point3I(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                                        static_cast<std::int32_t>(depth));
        texture->mMipLevels = volume->GetLevelCount();
        texture->mFormat = format;
        return true;
    }

    D3DMULTISAMPLE_TYPE multisample = D3DMULTISAMPLE_NONE;
    DWORD quality = 0;
    // A negative level means the device's own multisampling, zero means none, and a positive one
    // is a quality level for the non-maskable type.
    if (antialiasLevel < 0)
    {
        multisample = mDevice->getMultisampleType();
        quality = mDevice->getMultisampleQuality();
    }
    else if (antialiasLevel > 0)
    {
        // Only what the card has for the format: a level past it (a
        // script's "aaLevel" of 99) would fail the surface.
        quality = static_cast<DWORD>(antialiasLevel);
        if (mDevice->clampMultisampleQuality(d3dFormat, quality))
            multisample = D3DMULTISAMPLE_NONMASKABLE;
        else
            quality = 0;
    }

    // A depth target gets a bare surface, so get2DTex returns null for it and the description
    // further down is read from the surface.
    if (depthTarget)
    {
        IDirect3DSurface9* surface = nullptr;
        const BOOL discard = profile->canDiscard() ? 1 : 0;
        if (!D3D9Assert(mD3DDevice->CreateDepthStencilSurface(width, height, d3dFormat, multisample, quality,
                                                              discard, &surface, nullptr),
                        "Failed to create Z surface"))
            return false;
        texture->mD3DSurface = surface;
    }
    else
    {
        // Power-of-two sizes go to the device first; D3DX takes the other
        // sizes and whatever the device refused.
        const auto powerOfTwo = [](std::uint32_t value) { return value != 0 && (value & (value - 1)) == 0; };
        IDirect3DTexture9* created = nullptr;
        HRESULT hr = E_FAIL;
        // A power of two shares no bit with the number below it: 256 & 255 is 0, while 300 & 299
        // is 296. Other sizes skip this call, and the initial E_FAIL sends them on to D3DX.
        if (powerOfTwo(width) && powerOfTwo(height))
            hr = mD3DDevice->CreateTexture(width, height, mipLevels, usage, d3dFormat, pool, &created,
                                           nullptr);
        if (FAILED(hr))
        {
            created = nullptr;
            hr = D3DXCreateTexture(mD3DDevice, width, height, mipLevels, usage, d3dFormat, pool, &created);
        }
        if (!D3D9Assert(hr, "GFXD3D9TextureManager::_createTexture - failed to create texture!"))
            return false;
        texture->mD3DTexture = created;
        // The multisampled surface is an extra beside the texture, made when a quality above 0 was
        // settled and the card allows it. If it cannot be created, the texture is still good and
        // creation goes on.
        if (renderTarget && quality != 0 && (mCaps.Caps2 & TextureCaps2MultisampledTargets))
        {
            IDirect3DSurface9* surface = nullptr;
            if (D3D9Assert(mD3DDevice->CreateRenderTarget(width, height, d3dFormat, multisample, quality, 0,
                                                          &surface, nullptr),
                           "GFXD3D9TextureManager::_createTexture - unable to create render target"))
                texture->mD3DSurface = surface;
        }
        // Read back because the count asked for may have been 0, meaning a full chain, and D3DX
        // may adjust it.
        texture->mMipLevels = created->GetLevelCount();
    }

    D3DSURFACE_DESC desc{};
    const HRESULT described = texture->get2DTex() ? texture->get2DTex()->GetLevelDesc(0, &desc)
                                                  : texture->mD3DSurface->GetDesc(&desc);
    if (!D3D9Assert(described, "Failed to get surface description"))
        return false;
    // The size and format are taken from the object itself, since D3DX may change either to suit
    // the device. A depth of 0 marks the texture as flat.
    texture->mTextureSize =
        Point3I(static_cast<std::int32_t>(desc.Width), static_cast<std::int32_t>(desc.Height), 0);
    texture->mFormat = GFXD3D9ReverseTextureFormat(desc.Format);
    return true;
}

// Fills an existing texture object anew or makes one. If creation fails, an object made here is
// deleted, while an existing one stays with its owner, without its former Direct3D objects. An
// existing object of another class is left alone and a new one is made.
GFXTextureObject* GFXD3D9TextureManager::createTextureObject(
    std::uint32_t height, std::uint32_t width, std::uint32_t depth, GFXFormat format, GFXTexProfile* profile,
    std::uint32_t numMipLevels, bool forceMips, std::int32_t antialiasLevel, GFXTextureObject* existing)
{
    GFXD3D9TextureObject* texture = dynamic_cast<GFXD3D9TextureObject*>(existing);
    const bool made = !texture;
    if (texture)
        texture->releaseD3DObjects();
    else
    {
        texture = new GFXD3D9TextureObject(mDevice, profile);
        texture->mFormat = GFXFormatR8G8B8;
        texture->mMipLevels = 1;
        texture->linkToDevice(mDevice);
    }
    if (!createDeviceTexture(texture, height, width, depth, format, profile, numMipLevels, forceMips,
                             antialiasLevel))
    {
        if (made)
            delete texture;
        return nullptr;
    }
    // Remembered so that refreshDeviceCopy can ask for the same multisampling again.
    texture->mAntialiasLevel = antialiasLevel;
    return texture;
}

// Fills the top level of a volume texture from tightly packed texels, slice after slice. The
// memory must cover the whole volume: 16 x 16 x 16 at 4 bytes needs 16384 bytes, with rows of 64
// and slices of 1024.
bool GFXD3D9TextureManager::loadRaw(GFXTextureObject* base, const void* pixels)
{
    if (mDevice)
        mDevice->flushDrawBatch();
    auto* texture = dynamic_cast<GFXD3D9TextureObject*>(base);
    IDirect3DVolumeTexture9* volume = texture ? texture->getVolumeTex() : nullptr;
    if (!volume || !pixels || texture->mTextureSize.z == 0)
        return false;
    std::uint32_t texelBytes = 1;
    if (texture->mFormat == GFXFormatR8G8B8)
        texelBytes = 3;
    else if (texture->mFormat == GFXFormatR8G8B8A8 || texture->mFormat == GFXFormatR8G8B8X8 ||
             texture->mFormat == GFXFormatB8G8R8A8)
        texelBytes = 4;
    const auto width = static_cast<UINT>(texture->mTextureSize.x);
    const auto height = static_cast<UINT>(texture->mTextureSize.y);
    const auto depth = static_cast<UINT>(texture->mTextureSize.z);
    IDirect3DVolume9* level = nullptr;
    if (!D3D9Assert(volume->GetVolumeLevel(0, &level), "Failed to load volume"))
        return false;
    // The members run left, top, right, bottom, front, back, which is why the zeros are not all
    // together. The box describes the source and spans all of it.
    const D3DBOX box{0, 0, width, height, 0, depth};
    const HRESULT hr = D3DXLoadVolumeFromMemory(
        level, nullptr, nullptr, pixels, GFXD3D9TextureFormat[texture->mFormat], texelBytes * width,
        texelBytes * width * height, nullptr, &box, D3DX_FILTER_NONE, 0);
    // Released before the result is looked at, so success and failure both give the level back.
    level->Release();
    return D3D9Assert(hr, "Failed to load volume texture");
}

bool GFXD3D9TextureManager::loadBitmap(GFXTextureObject* base, GBitmap* bitmap)
{
    // A held-back draw may read the texels this changes.
    if (mDevice)
        mDevice->flushDrawBatch();
    auto* texture = dynamic_cast<GFXD3D9TextureObject*>(base);
    IDirect3DTexture9* d3dTexture = texture ? texture->get2DTex() : nullptr;
    if (!d3dTexture || !bitmap)
        return false;

    const bool dxt = isDxtFormat(texture->mFormat);
    // With automatic mipmaps the card derives the smaller levels from the top one, so one upload
    // is enough. Compressed textures take the levels stored in the bitmap instead. The next line
    // caps the count at what the texture has.
    std::uint32_t levels = autoMipLevel() != 0 && !dxt ? 1 : bitmap->getNumMipLevels();
    levels = std::min<std::uint32_t>(levels, d3dTexture->GetLevelCount());
    const std::uint32_t pixelBytes = bitmap->getBytesPerPixel();
    // A swizzle is chosen by the texture's format and used below only if the bitmap's pixel size
    // agrees with it. In every other case the rows are copied byte for byte.
    const Swizzle<std::uint8_t, 4>* swizzle32 =
        texture->mFormat == GFXFormatR8G8B8A8 || texture->mFormat == GFXFormatR8G8B8X8
            ? mDevice->getDeviceSwizzle32()
            : nullptr;
    const Swizzle<std::uint8_t, 3>* swizzle24 =
        texture->mFormat == GFXFormatR8G8B8 ? mDevice->getDeviceSwizzle24() : nullptr;

    for (std::uint32_t level = 0; level < levels; ++level)
    {
        // Each level halves both sides, but none falls below 1: an 8 x 2 image has a level 2 of 2
        // x 1, where the plain shift would give a height of 0.
        const std::uint32_t width = std::max(1u, bitmap->getWidth() >> level);
        const std::uint32_t height = std::max(1u, bitmap->getHeight() >> level);
        // Compressed data runs in rows of 4 × 4 blocks.
        const std::uint32_t blockBytes = texture->mFormat == GFXFormatDXT1 ? 8 : 16;
        // Partial blocks count as whole ones. A 10 x 10 DXT1 level has (10 + 3) / 4 = 3 blocks
        // each way, so it is copied as 3 rows of 24 bytes.
        const std::uint32_t rows = dxt ? (height + 3) / 4 : height;
        const std::uint32_t rowBytes = dxt ? (width + 3) / 4 * blockBytes : width * pixelBytes;
        const std::uint8_t* source = bitmap->getBits(level);
        if (!source)
            continue;
        D3DLOCKED_RECT locked{};
        if (!D3D9Assert(d3dTexture->LockRect(level, &locked, nullptr, 0), "Failed to get surface") ||
            !locked.pBits)
            return false;
        // Limits each copy to the texture's pitch so that a row cannot run into the next one or
        // past the end of the last. The source still advances by its full row length.
        const std::uint32_t copyBytes =
            std::min<std::uint32_t>(rowBytes, static_cast<std::uint32_t>(locked.Pitch));
        for (std::uint32_t row = 0; row < rows; ++row)
        {
            auto* target =
                static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(row) * locked.Pitch;
            const std::uint8_t* from = source + static_cast<std::size_t>(row) * rowBytes;
            if (swizzle32 && pixelBytes == 4)
                swizzle32->copyTo(target, from, copyBytes);
            else if (swizzle24 && pixelBytes == 3)
                swizzle24->copyTo(target, from, copyBytes);
            else
                std::memcpy(target, from, copyBytes);
        }
        d3dTexture->UnlockRect(level);
    }
    return true;
}

// Copies one mip level into memory the caller has already locked and will unlock. A missing
// surface or level, or rows wider than the pitch, are logged under the name in origin and refused
// before a byte is written.
bool GFXD3D9TextureManager::copyDDSLevel(const DDSFile& dds, std::uint32_t surface, std::uint32_t level,
                                         const D3DLOCKED_RECT& locked, const char* origin)
{
    const DDSFile::SurfaceData* data = surface < dds.mSurfaces.size() ? dds.mSurfaces[surface] : nullptr;
    const std::uint8_t* source = data && level < data->mMips.size() ? data->mMips[level] : nullptr;
    const std::uint32_t rowBytes = dds.getPitch(level);
    if (!source || !locked.pBits || rowBytes == 0)
    {
        Con::errorLine("%s - the DDS '%s' has no level %u of surface %u", origin, dds.mCacheName.c_str(),
                       level, surface);
        return false;
    }
    if (locked.Pitch < 0 || rowBytes > static_cast<std::uint32_t>(locked.Pitch))
    {
        Con::errorLine("%s - rows of %u bytes of the DDS '%s' do not fit the texture's %d", origin, rowBytes,
                       dds.mCacheName.c_str(), locked.Pitch);
        return false;
    }
    // Counted in stored rows, not in texel rows: a level of 2048 bytes at 128 bytes per row takes
    // 16 copies. The check for a zero row size above also protects this division.
    const std::uint32_t rows = dds.getSurfaceSize(level) / rowBytes;
    for (std::uint32_t row = 0; row < rows; ++row)
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(row) * locked.Pitch,
                    source + static_cast<std::size_t>(row) * rowBytes, rowBytes);
    return true;
}

// Loads the mip levels of the image's first surface, up to the shorter of the two chains. A level
// that does not fit is skipped with a warning and the result is still true; a failed description
// or lock ends the load with false.
bool GFXD3D9TextureManager::loadDDS(GFXTextureObject* base, DDSFile* dds)
{
    if (mDevice)
        mDevice->flushDrawBatch();
    static constexpr const char* kOrigin = "GFXD3D9TextureManager::_loadTexture";
    auto* texture = dynamic_cast<GFXD3D9TextureObject*>(base);
    IDirect3DTexture9* d3dTexture = texture ? texture->get2DTex() : nullptr;
    if (!d3dTexture || !dds || dds->mSurfaces.empty() || !dds->mSurfaces[0])
        return false;
    const auto levels = std::min<std::uint32_t>(d3dTexture->GetLevelCount(),
                                                static_cast<std::uint32_t>(dds->mSurfaces[0]->mMips.size()));
    for (std::uint32_t level = 0; level < levels; ++level)
    {
        D3DSURFACE_DESC desc{};
        if (!D3D9Assert(d3dTexture->GetLevelDesc(level, &desc), "Failed to get surface"))
            return false;
        D3DLOCKED_RECT locked{};
        if (!D3D9Assert(d3dTexture->LockRect(level, &locked, nullptr, 0),
                        "Failed to lock surface level for load"))
            return false;
        // A level whose rows do not fit the texture's (another size, or a
        // pitch narrower than the image's) would write past them: that level
        // is left out and the others load. Rows that fit are copied one by
        // one at the texture's pitch.
        const DDSFile::SurfaceData* data = dds->mSurfaces[0];
        const bool fits = desc.Width == dds->getWidth(level) && desc.Height == dds->getHeight(level) &&
                          level < data->mMips.size() && data->mMips[level] && locked.Pitch >= 0 &&
                          dds->getPitch(level) != 0 &&
                          dds->getPitch(level) <= static_cast<std::uint32_t>(locked.Pitch);
        if (fits)
            (void)copyDDSLevel(*dds, 0, level, locked, kOrigin);
        else
            Con::warnLine(
                "GFXD3D9TextureManager::_loadTexture() - row by row copy corrupts the memory, skipping "
                "for %s",
                dds->mSourcePath.getFullPath().c_str());
        // Reached whether the level was copied or skipped, so no level stays locked when the loop
        // moves on.
        d3dTexture->UnlockRect(level);
    }
    return true;
}

bool GFXD3D9TextureManager::refreshDeviceCopy(GFXTextureObject* base)
{
    if (mDevice)
        mDevice->flushDrawBatch();
    auto* texture = dynamic_cast<GFXD3D9TextureObject*>(base);
    if (!texture)
        return false;
    GFXTexProfile* profile = texture->getProfile();
    // A kept image goes into the texture only when there is one: a reset
    // left a default-pool texture without its Direct3D object.
    if (profile && profile->doStoreBitmap() && texture->mBitmap && texture->get2DTex())
        loadBitmap(texture, texture->mBitmap);
    // Works like the bitmap case above: the kept image is uploaded again if the profile asked for
    // it to be stored and a flat texture exists to take it.
    if (profile && profile->doStoreBitmap() && texture->mDDS && texture->get2DTex())
        loadDDS(texture, texture->mDDS);
    if (profile && (profile->isRenderTarget() || profile->isDynamic() || profile->isZTarget() ||
                    profile->isSystemMemory()))
    {
        // These kinds are made anew instead of refilled. The release has to come first, because
        // createDeviceTexture would overwrite the pointers and leak the old objects; the size,
        // format and level count it is given survive the release.
        texture->releaseD3DObjects();
        createDeviceTexture(texture, static_cast<std::uint32_t>(texture->getHeight()),
                            static_cast<std::uint32_t>(texture->getWidth()),
                            static_cast<std::uint32_t>(texture->getDepth()), texture->mFormat, profile,
                            texture->mMipLevels, false, texture->mAntialiasLevel);
    }
    return true;
}

// Gives up the Direct3D objects but not the texture object itself. With zombify set, as a passing
// loss of the device, a texture that survives a reset keeps them; without it, they go in any case.
// A null or foreign texture has nothing to free here and also counts as done.
bool GFXD3D9TextureManager::freeDeviceCopy(GFXTextureObject* base, bool zombify)
{
    if (mDevice)
        mDevice->flushDrawBatch();
    auto* texture = dynamic_cast<GFXD3D9TextureObject*>(base);
    if (!texture)
        return true;
    if (zombify && texture->survivesReset())
        return true;
    texture->releaseD3DObjects();
    return true;
}
