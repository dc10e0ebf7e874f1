// The device's texture manager: the only place textures are made. It turns
// files, bitmaps, DDS images, raw pixels and plain sizes into texture
// objects (compressing to DXT blocks where a profile asks), keeps the list
// of all of them, caches named textures so every user of a name shares one
// texture, keeps released named textures for a few seconds, reduces textures by the
// quality preference, and releases and recreates every device copy around a
// device reset, telling listeners through the texture-event signal.
//
// Contract: main thread only. Every create operation logs its failure and
// returns null. A manager outlived by textures detaches them when it goes.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "core/util/tDictionary.h"
#include "core/util/tSignal.h"
#include "core/util/tVector.h"
#include "gfx/gfxEnums.h"
#include "gfx/gfxTextureObject.h"

class DDSFile;
class GBitmap;
class GFXCubemap;
class GFXTexProfile;
namespace Quenor
{
class Path;
}

class GFXTextureManager
{
public:
    enum GFXTexCallbackCode : std::int32_t
    {
        /// Textures are being released.
        GFXZombify = 0,
        /// Textures are being recreated.
        GFXResurrect = 1,
    };
    using EventSignal = Signal<void(GFXTexCallbackCode)>;

    enum State : std::int32_t
    {
        Living = 0,
        Zombie = 1,
        Dead = 2,
    };

    static constexpr std::uint32_t CacheBucketCount = 1023;

    GFXTextureManager();
    GFXTextureManager(const GFXTextureManager&) = delete;
    GFXTextureManager& operator=(const GFXTextureManager&) = delete;
    virtual ~GFXTextureManager();

    /// Registers the four texture preferences; the graphics module runs it.
    static void initConsole();

    /// Shifts both sizes right by the profile's reduction power, keeping
    /// non-zero sizes at least 1; true.
    virtual bool reduceSize(GFXTexProfile* profile, std::uint32_t& width, std::uint32_t& height);
    /// An empty texture of the size (reduced unless the profile keeps its
    /// size); mipLevels 0 asks for the whole chain.
    virtual GFXTextureObject* createSized(std::uint32_t width, std::uint32_t height, GFXFormat format,
                                          GFXTexProfile* profile, std::uint32_t mipLevels,
                                          std::int32_t antialiasLevel);
    /// A volume texture of one level filled from width x height x depth
    /// pixels of the format; no reduction.
    virtual GFXTextureObject* createVolume(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                                           const void* pixels, GFXFormat format, GFXTexProfile* profile);
    /// An uncached texture made from width x height pixels of the format.
    virtual GFXTextureObject* createFromPixels(std::uint32_t width, std::uint32_t height, const void* pixels,
                                               GFXFormat format, GFXTexProfile* profile);
    /// The cached texture of a non-empty name, else one built from the bitmap.
    /// With deleteBitmap the manager takes the bitmap whatever the outcome.
    virtual GFXTextureObject* createFromBitmap(GBitmap* bitmap, const String& name, GFXTexProfile* profile,
                                               bool deleteBitmap);
    /// The texture of an image file, cached by its name without extension:
    /// a DDS file of the name wins, then the name as given, then the bitmap
    /// search over other extensions and parent folders. The file is watched
    /// and a change rebuilds the texture in place. Null (logged) when nothing
    /// loads.
    virtual GFXTextureObject* createFromFile(const Quenor::Path& path, GFXTexProfile* profile);
    /// The cached texture of the DDS's cache name, else one built from it.
    virtual GFXTextureObject* createFromDDS(DDSFile* dds, GFXTexProfile* profile, bool deleteDDS);
    /// Releases the device copy (zombify: around a reset).
    virtual void freeTexture(GFXTextureObject* texture, bool zombify = false);
    /// Recreates the device copy.
    virtual void refreshTexture(GFXTextureObject* texture);

    /// 0 for a profile that keeps its size, else the reduction preference,
    /// clamped so that no shift of a 32-bit size reaches its width.
    static std::uint32_t getReductionPower(const GFXTexProfile* profile);
    /// Settles the mip count and the format the device accepts for the
    /// profile; logs and leaves the format when no fallback is accepted.
    void validateParams(std::uint32_t width, std::uint32_t height, const GFXTexProfile* profile,
                        std::uint32_t& mipLevels, GFXFormat& format);
    /// The cached texture of the name (without regard to case); null.
    GFXTextureObject* findCached(const String& name) const;
    /// Counts a new texture, caches it under its lookup name and appends it.
    void linkTexture(GFXTextureObject* texture);
    /// Undoes linkTexture and frees the device copy; nothing once dead.
    void forgetTexture(GFXTextureObject* texture);
    /// Puts a released named texture on the release list (once).
    void addToReleaseList(GFXTextureObject* texture);
    /// Deletes released textures released at least `seconds` ago and drops
    /// from the list those that have handles again.
    void purgeReleasedTextures(std::uint32_t seconds);

    /// Drops the pooled textures that only the pool holds.
    void cleanupPool();
    std::uint32_t getPoolSize() const { return mTexturePool.size(); }

    /// The cubemap of a DDS cube file, loaded once and cached by its full
    /// path (without regard to case); null for other files.
    GFXCubemap* createCubemap(const Quenor::Path& path);
    /// Forgets a cached cubemap; nothing once the manager is dead.
    void releaseCubemap(GFXCubemap* cubemap);

    /// Rebuilds every texture loaded from a file from that file again.
    void reloadTextures();

    /// Releases every device copy (event 0 first).
    void zombify();
    /// Recreates every device copy (event 1 after).
    void resurrect();
    /// Kills every texture; the manager forgets nothing afterwards.
    void kill();

    GFXTextureObject* getListHead() const { return mListHead; }
    State getState() const { return mState; }
    std::uint32_t getReleaseListSize() const { return mReleaseList.size(); }

    /// Raised with GFXZombify before and GFXResurrect after a device reset.
    static EventSignal& getEventSignal();
    /// Whole seconds of the clock that ages released textures; tests may
    /// replace the clock (null restores the platform's).
    static std::uint32_t currentSeconds();
    static void setSecondsClock(std::uint32_t (*clock)());

protected:
    /// The device's texture object, made anew or into an existing one; null
    /// when the device cannot make it.
    virtual GFXTextureObject* createTextureObject(std::uint32_t height, std::uint32_t width,
                                                  std::uint32_t depth, GFXFormat format, GFXTexProfile* profile,
                                                  std::uint32_t numMipLevels, bool forceMips,
                                                  std::int32_t antialiasLevel, GFXTextureObject* existing) = 0;
    /// Uploads raw pixels filling every texel of the top level (volume
    /// textures); false on failure, and for a device that has no raw upload.
    virtual bool loadRaw(GFXTextureObject* texture, const void* pixels);
    /// Uploads the bitmap's levels; false on failure.
    virtual bool loadBitmap(GFXTextureObject* texture, GBitmap* bitmap) = 0;
    /// Uploads the DDS's levels; false on failure.
    virtual bool loadDDS(GFXTextureObject* texture, DDSFile* dds) = 0;
    /// Recreates the API texture after a reset; false on failure.
    virtual bool refreshDeviceCopy(GFXTextureObject* texture) = 0;
    /// Releases the API texture without deleting the object.
    virtual bool freeDeviceCopy(GFXTextureObject* texture, bool zombify) = 0;

    /// The work behind createFromBitmap, also rebuilding `existing` in place.
    GFXTextureObject* buildFromBitmap(GBitmap* bitmap, const String& name, GFXTexProfile* profile,
                                      bool deleteBitmap, GFXTextureObject* existing);

    GFXTextureObject* buildFromDDS(DDSFile* dds, GFXTexProfile* profile, bool deleteDDS,
                                   GFXTextureObject* existing);

private:
    /// Rebuilds the cached texture whose file changed.
    void onFileChanged(const Quenor::Path& path);
    /// Loads the file again into the texture; the texture stays as it was
    /// when the file no longer loads.
    void reloadFromFile(GFXTextureObject* texture, const Quenor::Path& path);
    void watchFile(const Quenor::Path& path, bool add);
    std::uint32_t bucketOf(const String& name) const;
    void removeFromCache(GFXTextureObject* texture);

    GFXTextureObject* mListHead = nullptr;
    GFXTextureObject* mListTail = nullptr;
    GFXTextureObject* mCacheBuckets[CacheBucketCount] = {};
    Vector<GFXTextureObject*> mReleaseList;
    State mState = Living;
    /// Sized textures of pooled profiles, several per profile; the pool holds
    /// a reference to each.
    HashTable<GFXTexProfile*, GFXTexHandle> mTexturePool;
    /// Cubemaps loaded from files; not owned (a cubemap leaves when it dies).
    HashTable<String, GFXCubemap*, StringNoCaseKeyTraits> mCubemapCache;
};
