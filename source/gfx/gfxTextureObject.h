// Textures as the device holds them, and the counted handle renderers keep.
// A texture object carries its sizes, format, mip count, profile, the file
// it came from and, for KeepBitmap profiles, a copy of its pixels; the
// device derives its own object with the API texture.
//
// Contract: main thread only. A texture that cannot be made is an empty
// handle; a lock the back end cannot serve hands out null. The texture
// manager that made a texture keeps it in its list until the texture is
// killed; kill runs once.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "gfx/gfxEnums.h"
#include "gfx/gfxResource.h"
#include "math/mPoint3.h"
#include "math/mRect.h"

class DDSFile;
class GBitmap;
class GFXTexProfile;

class GFXTextureObject : public StrongRefBase, public GFXResource
{
public:
    struct LockedRect
    {
        std::int32_t pitch = 0;
        std::uint8_t* bits = nullptr;
    };

    GFXTextureObject(GFXDevice* device, GFXTexProfile* profile = nullptr);
    /// Kills the texture and leaves the device's resource list.
    ~GFXTextureObject() override;

    virtual float getMaxUCoord() const { return 1.0f; }
    virtual float getMaxVCoord() const { return 1.0f; }
    /// The bytes of a mip level, or of the rectangle of it when one is
    /// given (the pointer then starts at its top left texel); null when the
    /// texture cannot be locked.
    virtual LockedRect* lock(std::uint32_t mipLevel = 0, const RectI* rect = nullptr) = 0;
    virtual void unlock(std::uint32_t mipLevel = 0) = 0;
    /// Copies the top level into a bitmap of the texture's size and format;
    /// false when it cannot.
    virtual bool copyToBitmap(GBitmap* bitmap) = 0;
    /// Makes the manager forget the texture and frees the kept copies; once.
    virtual void kill();

    /// " (width: %4d, height: %4d)  profile: %s   creation path: %s".
    String describeResource() override;

    /// Estimated bytes of the whole texture (every level unless NoMips).
    std::uint32_t estimateSize() const;
    /// Writes the kept bitmap, else the top level copied from the device, to
    /// path through the writer of the extension; false when the file cannot
    /// be opened, the pixels cannot be read or no writer is registered.
    bool dumpToDisk(const String& extension, const String& path);

    std::int32_t getWidth() const { return mTextureSize.x; }
    std::int32_t getHeight() const { return mTextureSize.y; }
    std::int32_t getDepth() const { return mTextureSize.z; }
    GFXFormat getFormat() const { return mFormat; }
    std::uint32_t getMipLevels() const { return mMipLevels; }
    GFXTexProfile* getProfile() const { return mProfile; }
    /// The kept pixel copy of KeepBitmap textures (owned), or null.
    GBitmap* getBitmap() const { return mBitmap; }
    /// The kept DDS copy of KeepBitmap textures made from DDS images or
    /// compressed from bitmaps (owned), or null.
    DDSFile* getDDS() const { return mDDS; }
    bool isDead() const { return mDead; }

    String mPath;
    bool mDead = false;
    GFXDevice* mDevice;
    GFXTextureObject* mNext = nullptr;
    GFXTextureObject* mPrev = nullptr;
    GFXTextureObject* mHashNext = nullptr;
    String mLookupName;
    std::uint32_t mReleaseTime = 0;
    Point3I mBitmapSize{0, 0, 0};
    Point3I mTextureSize{0, 0, 0};
    std::uint32_t mMipLevels = 1;
    std::int32_t mAntialiasLevel = 0;
    bool mTransparent = false;
    GBitmap* mBitmap = nullptr;
    /// Raised by a lock of the device's copy: the kept bitmap may then no
    /// longer show what the texture holds.
    bool mLockedSinceKept = false;
    /// Whether every texel of the kept bitmap is the same, once looked at
    /// (the draw helper's question); forgotten when the bitmap is kept anew.
    enum class OneColour : std::uint8_t
    {
        Unknown,
        Yes,
        No,
    };
    OneColour mOneColour = OneColour::Unknown;
    DDSFile* mDDS = nullptr;
    GFXTexProfile* mProfile;
    GFXFormat mFormat = GFXFormatR8G8B8;

protected:
    /// A cached texture waits in the manager's release list; any other is
    /// deleted at once.
    void destroySelf() override;
};

class GFXTexHandle : public StrongRef<GFXTextureObject>
{
public:
    using StrongRef<GFXTextureObject>::StrongRef;
    using StrongRef<GFXTextureObject>::operator=;

    GFXTexHandle() = default;
    /// As setFromFile.
    GFXTexHandle(const String& name, GFXTexProfile* profile, const String& description);
    /// As setFromBitmap; the handle takes the bitmap.
    GFXTexHandle(GBitmap* bitmap, GFXTexProfile* profile, const String& description);
    /// As allocate.
    GFXTexHandle(std::uint32_t width, std::uint32_t height, GFXFormat format, GFXTexProfile* profile,
                 const String& description, std::int32_t antialiasLevel = 0);

    /// The texture of the image file (the texture manager's cache and file
    /// search); false (empty handle) when nothing loads.
    bool setFromFile(const String& name, GFXTexProfile* profile, const String& description);

    /// A texture made from the bitmap; the handle takes the bitmap when
    /// deleteBitmap is set, whatever the outcome. False (empty handle) on
    /// failure, which the texture manager has logged.
    bool setFromBitmap(GBitmap* bitmap, GFXTexProfile* profile, bool deleteBitmap, const String& description);
    /// An empty texture of one level; false (empty handle) on failure.
    bool allocate(std::uint32_t width, std::uint32_t height, GFXFormat format, GFXTexProfile* profile,
                  const String& description, std::int32_t antialiasLevel = 0);

    void free() { *this = nullptr; }
    /// Asks the texture manager to recreate the held texture's device copy.
    void refresh();

    /// Opaque white, transparent black and an up-pointing normal; made when
    /// a device completes its initialisation.
    static GFXTexHandle ONE;
    static GFXTexHandle ZERO;
    static GFXTexHandle ZUP;
};
