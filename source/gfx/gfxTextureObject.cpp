// Texture objects: their life with the texture manager, size estimates and
// the handle's set operations.
#include "gfx/gfxTextureObject.h"

#include <algorithm>
#include <memory>

#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "core/util/path.h"
#include "gfx/bitmap/ddsFile.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureProfile.h"

GFXTextureObject::GFXTextureObject(GFXDevice* device, GFXTexProfile* profile)
    : mDevice(device), mProfile(profile)
{
}

// A texture killed earlier only has its resource link left to undo here, because kill returns at
// once when mDead is set.
GFXTextureObject::~GFXTextureObject()
{
    // By this point the derived part is already destroyed, so this runs only the base version. A
    // device class that overrides kill must do its own share in its own destructor.
    GFXTextureObject::kill();
    unlinkFromDevice();
}

void GFXTextureObject::kill()
{
    if (mDead)
        return;
    // The manager goes first, while the lookup name and list links it needs to undo linkTexture
    // are still in place.
    if (GFXTextureManager* manager = mDevice ? mDevice->getTextureManager() : nullptr)
        manager->forgetTexture(this);
    delete mBitmap;
    mBitmap = nullptr;
    delete mDDS;
    mDDS = nullptr;
    // forgetTexture does nothing once the manager is dead, and there may be no manager at all.
    // Joining the neighbours here keeps them from pointing at a texture that is gone.
    if (mNext)
        mNext->mPrev = mPrev;
    if (mPrev)
        mPrev->mNext = mNext;
    mNext = mPrev = nullptr;
    mDead = true;
}

void GFXTextureObject::destroySelf()
{
    GFXTextureManager* manager = mDevice ? mDevice->getTextureManager() : nullptr;
    // Only a live, named texture is worth keeping. It stays in the cache without handles, so a
    // request for the same name can take it up again until the purge deletes it.
    if (mLookupName.isEmpty() || !manager || mDead)
    {
        delete this;
        return;
    }
    // The time is stamped before listing because purgeReleasedTextures measures the texture's age
    // from it.
    mReleaseTime = GFXTextureManager::currentSeconds();
    manager->addToReleaseList(this);
}

String GFXTextureObject::describeResource()
{
    return String::format(" (width: %4d, height: %4d)  profile: %s   creation path: %s",
                          static_cast<int>(mTextureSize.x), static_cast<int>(mTextureSize.y),
                          mProfile ? mProfile->getName().c_str() : "", "");
}

std::uint32_t GFXTextureObject::estimateSize() const
{
    // Negative sizes are clamped before the cast, as -1 would otherwise become 4294967295. Depth
    // is at least 1 so that a flat texture with z of 0 doesn't multiply to nothing.
    const std::uint32_t width = static_cast<std::uint32_t>(std::max(mTextureSize.x, 0));
    const std::uint32_t height = static_cast<std::uint32_t>(std::max(mTextureSize.y, 0));
    const std::uint32_t depth = static_cast<std::uint32_t>(std::max(mTextureSize.z, 1));

    // The range tests here and below depend on the order of the GFXFormat values, so a format
    // inserted in the enum can change its estimate.
    if (mFormat >= GFXFormatDXT1 && mFormat <= GFXFormatDXT5)
    {
        const std::uint32_t blockBytes = mFormat == GFXFormatDXT1 ? 8 : 16;
        // A level smaller than a block still takes a whole one. A 256x256 DXT1 texture of 9 levels
        // runs from 64 * 64 * 8 = 32768 bytes down to three levels of 8, 43704 in all. The limit
        // of 32 levels keeps the shifts within the 32-bit width.
        const auto blocks = [](std::uint32_t n) { return n < 4 ? 1u : n / 4; };
        std::uint32_t size = 0;
        for (std::uint32_t level = 0; level < mMipLevels && level < 32; ++level)
            size += blocks(width >> level) * blocks(height >> level) * blockBytes;
        return size;
    }

    std::uint32_t bytesPerPixel = 4;
    if (mFormat <= GFXFormatA4L4)
        bytesPerPixel = 1;
    else if (mFormat <= GFXFormatD16)
        bytesPerPixel = 2;
    else if (mFormat == GFXFormatR8G8B8)
        bytesPerPixel = 3;
    else if (mFormat <= GFXFormatD24FS8)
        bytesPerPixel = 4;
    else if (mFormat <= GFXFormatR16G16B16A16F)
        bytesPerPixel = 8;
    else if (mFormat == GFXFormatR32G32B32A32F)
        bytesPerPixel = 16;

    std::uint32_t w = width;
    std::uint32_t h = height;
    std::uint32_t d = depth;
    std::uint32_t size = w * h * d * bytesPerPixel;
    if (mProfile && mProfile->noMip())
        return size;
    // This walks the full chain down to 1x1 whatever mMipLevels says. For 4x2 at 4 bytes it adds 8
    // and 4 to the first 32, giving 44; the floor of 1 stops the shorter side from zeroing the
    // product.
    while (w > 1 || h > 1)
    {
        w = std::max(w >> 1, 1u);
        h = std::max(h >> 1, 1u);
        d = std::max(d >> 1, 1u);
        size += w * h * d * bytesPerPixel;
    }
    return size;
}

bool GFXTextureObject::dumpToDisk(const String& extension, const String& path)
{
    SafeFileWrite file(path);
    if (!file.open())
        return false;
    // commit is reached only when the writer succeeds, here and for the device copy below.
    if (mBitmap)
        return mBitmap->writeBitmap(extension, file.stream()) && file.commit();
    GBitmap copy(static_cast<std::uint32_t>(std::max(getWidth(), 0)),
                 static_cast<std::uint32_t>(std::max(getHeight(), 0)), false, mFormat);
    if (copy.getByteSize() == 0 || !copyToBitmap(&copy))
        return false;
    return copy.writeBitmap(extension, file.stream()) && file.commit();
}

namespace
{
GFXTextureManager* currentTextureManager()
{
    GFXDevice* device = GFXDevice::get();
    return device ? device->getTextureManager() : nullptr;
}
} // namespace

GFXTexHandle::GFXTexHandle(const String& name, GFXTexProfile* profile, const String& description)
{
    (void)setFromFile(name, profile, description);
}

GFXTexHandle::GFXTexHandle(GBitmap* bitmap, GFXTexProfile* profile, const String& description)
{
    (void)setFromBitmap(bitmap, profile, true, description);
}

GFXTexHandle::GFXTexHandle(std::uint32_t width, std::uint32_t height, GFXFormat format, GFXTexProfile* profile,
                           const String& description, std::int32_t antialiasLevel)
{
    (void)allocate(width, height, format, profile, description, antialiasLevel);
}

// The old texture is let go first, so a failure leaves an empty handle, never the previous
// texture.
bool GFXTexHandle::setFromFile(const String& name, GFXTexProfile* profile, const String&)
{
    free();
    if (GFXTextureManager* manager = currentTextureManager(); manager && !name.isEmpty())
        *this = manager->createFromFile(Quenor::Path(name), profile);
    return getPointer() != nullptr;
}

void GFXTexHandle::refresh()
{
    if (GFXTextureManager* manager = currentTextureManager(); manager && getPointer())
        manager->refreshTexture(getPointer());
}

// The bitmap must not be the one kept by the texture this handle holds, since free may delete both
// before it is read.
bool GFXTexHandle::setFromBitmap(GBitmap* bitmap, GFXTexProfile* profile, bool deleteBitmap, const String&)
{
    free();
    GFXDevice* device = GFXDevice::get();
    GFXTextureManager* manager = device ? device->getTextureManager() : nullptr;
    if (!manager)
    {
        // With no manager to take the bitmap, it is deleted here to keep the ownership promise.
        if (deleteBitmap)
            delete bitmap;
        return false;
    }
    *this = manager->createFromBitmap(bitmap, String(), profile, deleteBitmap);
    return getPointer() != nullptr;
}

// One mip level is requested, as 0 would mean the whole chain. The profile's reduction still
// applies, so the texture can be smaller than the size passed in.
bool GFXTexHandle::allocate(std::uint32_t width, std::uint32_t height, GFXFormat format, GFXTexProfile* profile,
                            const String&, std::int32_t antialiasLevel)
{
    free();
    GFXDevice* device = GFXDevice::get();
    GFXTextureManager* manager = device ? device->getTextureManager() : nullptr;
    if (!manager)
        return false;
    *this = manager->createSized(width, height, format, profile, 1, antialiasLevel);
    return getPointer() != nullptr;
}
