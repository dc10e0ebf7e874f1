// Textures as the device holds them, and the counted handle renderers keep.
// Loading, profiles and the manager's caches join this file's neighbours
// (gfxTextureManager.h) as they are built.
//
// Contract: main thread only. A texture that cannot be made is an empty
// handle; a lock the back end cannot serve hands out null.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "gfx/gfxEnums.h"
#include "gfx/gfxResource.h"
#include "math/mPoint3.h"

class GBitmap;

class GFXTextureObject : public StrongRefBase, public GFXResource
{
public:
    struct LockedRect
    {
        std::int32_t pitch = 0;
        std::uint8_t* bits = nullptr;
    };

    explicit GFXTextureObject(GFXDevice* device) : mDevice(device) {}

    /// The bytes of a mip level; null when the texture cannot be locked.
    virtual LockedRect* lock(std::uint32_t mipLevel = 0) = 0;
    virtual void unlock(std::uint32_t mipLevel = 0) = 0;
    /// Copies the content into bitmap; false when it cannot.
    virtual bool copyToBitmap(GBitmap* bitmap) = 0;

    String describeResource() override
    {
        return String::format("%dx%d texture", static_cast<int>(mTextureSize.x),
                              static_cast<int>(mTextureSize.y));
    }

    /// The backing image of textures that keep one (owned by the texture's
    /// manager while bitmaps are provided elsewhere).
    GBitmap* getBitmap() const { return mBitmap; }

    GFXDevice* mDevice;
    Point3I mTextureSize{0, 0, 0};
    GFXFormat mFormat = GFXFormatR8G8B8A8;
    std::uint32_t mMipLevels = 1;
    GBitmap* mBitmap = nullptr;
};

class GFXTexHandle : public StrongRef<GFXTextureObject>
{
public:
    using StrongRef<GFXTextureObject>::StrongRef;
    using StrongRef<GFXTextureObject>::operator=;

    void free() { *this = nullptr; }

    /// Opaque white, transparent black and an up-pointing normal; made when
    /// a device completes its initialisation.
    static GFXTexHandle ONE;
    static GFXTexHandle ZERO;
    static GFXTexHandle ZUP;
};
