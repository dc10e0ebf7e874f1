// Texture creation, the name cache, the release list and the device-reset
// passes of the texture manager.
#include "gfx/gfxTextureManager.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "core/fileSystemChangeNotifier.h"
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "core/resource.h"
#include "core/volume.h"
#include "gfx/bitmap/ddsFile.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxCardProfiler.h"
#include "gfx/gfxCubemap.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxStringEnumTranslate.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxTextureProfile.h"
#include "platform/platformTime.h"

namespace
{
// A texture made for a build that failed was never linked: it leaves
// without passing through the manager's books.
void discardUnlinked(GFXTextureObject* texture, GFXTextureObject* existing)
{
    if (texture == existing)
        return;
    texture->mDevice = nullptr;
    delete texture;
}

// Bound to a script preference, so it may hold a negative or huge number. Read it through
// getReductionPower, which clamps it before it is used as a shift.
std::int32_t gTextureReductionLevel = 0;
String gMissingTexturePath("core/art/missingTexture");
String gUnavailableTexturePath("core/art/unavailable");
String gWarningTexturePath("core/art/warnmat");

// Null selects the platform's clock. A replacement must count whole seconds on the same scale as
// the release times it is compared with in purgeReleasedTextures.
std::uint32_t (*gSecondsClock)() = nullptr;

// A power of two has a single bit set, so clearing the lowest set bit leaves nothing: 8 & 7 is 0,
// while 6 & 5 is 4. Zero would pass that test too and is excluded first.
bool isPow2(std::uint32_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

// For log lines, where the format may be out of range. The range is tested before the table is
// indexed, and an entry that was left null also falls back to the fixed text, so the result can
// always be printed with %s.
const char* textureFormatName(GFXFormat format)
{
    GFXStringEnumTranslate::init();
    if (format >= 0 && format < GFXFormat_COUNT && GFXStringEnumTranslate::GFXStringTextureFormat[format])
        return GFXStringEnumTranslate::GFXStringTextureFormat[format];
    return "unknown format";
}
} // namespace

GFXTextureManager::GFXTextureManager() = default;

GFXTextureManager::~GFXTextureManager()
{
    // Textures that outlive the manager (held by handles) must not reach
    // back into it or into the device that goes with it.
    for (GFXTextureObject* texture = mListHead; texture;)
    {
        GFXTextureObject* next = texture->mNext;
        // The notifier's callback is bound to this manager, so a watch left behind would call into
        // a destroyed object. A texture without a path was never watched.
        if (!texture->mPath.isEmpty())
            watchFile(Quenor::Path(texture->mPath), false);
        texture->mNext = nullptr;
        texture->mPrev = nullptr;
        texture->mHashNext = nullptr;
        texture->mDevice = nullptr;
        texture = next;
    }
    mListHead = mListTail = nullptr;
    // Detached first: pooled textures that die here leave quietly.
    mTexturePool.clear();
}

void GFXTextureManager::initConsole()
{
    // The console gets the addresses of the globals themselves, so a changed level applies to
    // textures built afterwards. Those already built keep their size until something rebuilds
    // them, for example reloadTextures.
    Con::addVariable("$pref::Video::textureReductionLevel", TypeS32, &gTextureReductionLevel,
                     "The number of mipmap levels to drop on loaded textures to reduce video memory usage.  "
                     "It will skip any textures that have been defined as not allowing down scaling.\n"
                     "@ingroup GFX\n");
    Con::addVariable("$pref::Video::missingTexturePath", TypeRealString, &gMissingTexturePath,
                     "The file path of the texture to display when the requested texture is missing.\n"
                     "@ingroup GFX\n");
    Con::addVariable("$pref::Video::unavailableTexturePath", TypeRealString, &gUnavailableTexturePath,
                     "@brief The file path of the texture to display when the requested texture is "
                     "unavailable.\n\nOften this texture is used by GUI controls to indicate that the "
                     "request image is unavailable.\n@ingroup GFX\n");
    Con::addVariable("$pref::Video::warningTexturePath", TypeRealString, &gWarningTexturePath,
                     "The file path of the texture used to warn the developer.\n@ingroup GFX\n");
}

GFXTextureManager::EventSignal& GFXTextureManager::getEventSignal()
{
    // Made on first use and kept to exit: listeners may outlive any manager.
    static EventSignal* signal = new EventSignal();
    return *signal;
}

std::uint32_t GFXTextureManager::currentSeconds()
{
    // The platform clock runs in milliseconds and is cut to whole seconds: 2999 ms reads as 2.
    return gSecondsClock ? gSecondsClock() : Platform::getRealMilliseconds() / 1000;
}

void GFXTextureManager::setSecondsClock(std::uint32_t (*clock)())
{
    gSecondsClock = clock;
}

// ---- Sizes and formats -------------------------------------------------------------

std::uint32_t GFXTextureManager::getReductionPower(const GFXTexProfile* profile)
{
    // A profile can veto the reduction; a missing profile does not, so textures without one follow
    // the preference.
    if (profile && !profile->canDownscale())
        return 0;
    // The preference comes from scripts: a shift of 32 or more would be
    // undefined, and 31 already takes every size to 0 (then 1).
    return static_cast<std::uint32_t>(std::clamp(gTextureReductionLevel, 0, 31));
}

// Halves each side once per reduction step: at power 2, 100 becomes 25, and 3 becomes 0 and is
// lifted to 1. A side of 0 stays 0, so that an empty size is not turned into a real one. The
// result is true in all cases.
bool GFXTextureManager::reduceSize(GFXTexProfile* profile, std::uint32_t& width, std::uint32_t& height)
{
    // However far the preference reaches, a texture keeps at least one texel
    // a side.
    const std::uint32_t power = getReductionPower(profile);
    if (width != 0)
        width = std::max(width >> power, 1u);
    if (height != 0)
        height = std::max(height >> power, 1u);
    return true;
}

// Settles the format and the mip count before a texture is made; both are changed in place. A mip
// count of 0 on entry asks for a full chain. It tries the profile's compressed format first, then
// the requested format or its four-byte relative. If both are refused, the format stays as the
// caller passed it, and the mip count may still be 0.
void GFXTextureManager::validateParams(std::uint32_t width, std::uint32_t height,
                                       const GFXTexProfile* profile, std::uint32_t& mipLevels,
                                       GFXFormat& format)
{
    // Sizes that are not powers of two get a single level, whatever the caller asked for: 256 x
    // 100 ends with 1.
    if ((profile && profile->noMip()) || !isPow2(width) || !isPow2(height))
        mipLevels = 1;
    bool autoMips = mipLevels == 0;

    GFXFormat testFormat = format;
    if (profile && profile->getCompression() != GFXTexProfile::NONE)
    {
        // The compression settings follow the order of the DXT formats, starting at 1 for DXT1, so
        // setting 1 maps to GFXFormatDXT1 + 0. Reordering either enumeration breaks this sum.
        testFormat = static_cast<GFXFormat>(GFXFormatDXT1 + profile->getCompression() - 1);
        // The levels of a compressed texture are not left to automatic generation, so a requested
        // full chain is counted out explicitly at the end.
        autoMips = false;
    }

    GFXCardProfiler* profiler = GFXDevice::get() ? GFXDevice::get()->getCardProfiler() : nullptr;
    bool accepted = profiler && profiler->queryFormat(testFormat, profile, autoMips);
    if (!accepted)
    {
        // The compressed attempt may have cleared the flag, so it is worked out afresh for the
        // uncompressed retry.
        autoMips = mipLevels == 0;
        // The retry drops the profile's compression. Alpha-only and three-byte formats are widened
        // to four-byte ones; other formats are asked for again as they came.
        testFormat = format == GFXFormatA8       ? GFXFormatR8G8B8A8
                     : format == GFXFormatR8G8B8 ? GFXFormatR8G8B8X8
                                                 : format;
        accepted = profiler && profiler->queryFormat(testFormat, profile, autoMips);
        if (!accepted)
        {
            // The null device refuses every format by design: said for every
            // texture it makes, the line would flood the log.
            if (profiler && profiler->reportsWhatItLacks())
                Con::errorLine("Format %s not supported with specified profile.", textureFormatName(format));
            return;
        }
    }
    format = testFormat;

    // A count of 0 may stay only where the levels are generated automatically. Otherwise the
    // texture needs a real number, which is derived from the size.
    if (mipLevels == 0 && !autoMips)
    {
        // The full chain counts a level per halving until a 1 x 1 level has
        // been counted.
        std::uint32_t w = width;
        std::uint32_t h = height;
        mipLevels = 1;
        for (;;)
        {
            w = std::max(w >> 1, 1u);
            h = std::max(h >> 1, 1u);
            ++mipLevels;
            if (w == 1 && h == 1)
                break;
        }
    }
}

// ---- Creation ---------------------------------------------------------------------

GFXTextureObject* GFXTextureManager::createSized(std::uint32_t width, std::uint32_t height, GFXFormat format,
                                                 GFXTexProfile* profile, std::uint32_t mipLevels,
                                                 std::int32_t antialiasLevel)
{
    // Size and format are settled before the pool is searched, since pooled textures carry the
    // settled values. Comparing the raw request would miss a texture that was reduced or given
    // another format.
    reduceSize(profile, width, height);
    validateParams(width, height, profile, mipLevels, format);

    const bool pooled = profile && profile->isPooled();
    if (pooled)
        for (auto& entry : mTexturePool)
        {
            GFXTextureObject* candidate = entry.value.getPointer();
            // A count of 1 means that the pool's own handle is the last one, so nobody is using
            // the texture. The caller must take a handle before asking again: until then the count
            // stays 1 and a second request with the same parameters gets the same texture.
            if (entry.key == profile && candidate && candidate->getRefCount() == 1 &&
                candidate->getFormat() == format &&
                candidate->getWidth() == static_cast<std::int32_t>(width) &&
                candidate->getHeight() == static_cast<std::int32_t>(height) &&
                candidate->getMipLevels() == mipLevels && candidate->mAntialiasLevel == antialiasLevel)
                return candidate;
        }

    GFXTextureObject* texture =
        createTextureObject(height, width, 0, format, profile, mipLevels, false, antialiasLevel, nullptr);
    if (!texture)
    {
        Con::errorLine("GFXTextureManager - failed to create anonymous texture.");
        return nullptr;
    }
    // Several textures may share one profile as key, for instance when two targets of the same
    // kind are in use at once, hence insertEqual. The pool's handle keeps the texture alive
    // between uses, until cleanupPool drops it.
    if (pooled)
        mTexturePool.insertEqual(profile, GFXTexHandle(texture));
    texture->mBitmapSize = Point3I(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 0);
    texture->mAntialiasLevel = antialiasLevel;
    linkTexture(texture);
    return texture;
}

// Makes a volume texture with a single mip level. Unlike createSized, it uses the size and format
// exactly as given: no reduction, no validation and no pool. The texture is linked only after its
// pixels are loaded, so a failure can simply delete it.
GFXTextureObject* GFXTextureManager::createVolume(std::uint32_t width, std::uint32_t height,
                                                  std::uint32_t depth, const void* pixels, GFXFormat format,
                                                  GFXTexProfile* profile)
{
    GFXTextureObject* texture =
        createTextureObject(height, width, depth, format, profile, 1, false, 0, nullptr);
    if (!texture)
    {
        Con::errorLine("GFXTextureManager - failed to create anonymous texture.");
        return nullptr;
    }
    // Missing pixels count as a failed load. The object already exists by then, and passing no
    // existing texture to discardUnlinked makes sure that it is deleted.
    if (!pixels || !loadRaw(texture, pixels))
    {
        Con::errorLine("GFXTextureManager - failed to load volume texture");
        discardUnlinked(texture, nullptr);
        return nullptr;
    }
    texture->mBitmapSize = Point3I(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                                   static_cast<std::int32_t>(depth));
    linkTexture(texture);
    return texture;
}

// Copies the pixels into a bitmap of its own and builds an unnamed texture from it, so the caller
// keeps its buffer. The buffer must hold width * height * bytes per pixel without row padding: 4 x
// 4 at 4 bytes reads 64 bytes.
GFXTextureObject* GFXTextureManager::createFromPixels(std::uint32_t width, std::uint32_t height,
                                                      const void* pixels, GFXFormat format,
                                                      GFXTexProfile* profile)
{
    // A size the bitmap refuses, or no pixels, leaves an empty bitmap that
    // the build below reports.
    auto bitmap = std::make_unique<GBitmap>();
    if (pixels)
        bitmap = std::make_unique<GBitmap>(width, height, false, format);
    // Widened to size_t before multiplying, so that a large size does not wrap in 32 bits. The
    // copy is made only if the bitmap allocated exactly this many bytes; otherwise it could run
    // past the bitmap's storage.
    const std::size_t bytes = std::size_t{width} * height * bitmap->getBytesPerPixel();
    if (bitmap->getByteSize() == bytes && bytes != 0)
        std::memcpy(bitmap->getBits(), pixels, bytes);
    else
        bitmap = std::make_unique<GBitmap>();
    // Ownership passes on with the release, and the true flag has the builder delete the bitmap on
    // success and failure alike. The empty name keeps the texture out of the name cache.
    return createFromBitmap(bitmap.release(), String(), profile, true);
}

// This implementation takes no raw pixels, so with it createVolume reports a failure and deletes
// the texture it had made.
bool GFXTextureManager::loadRaw(GFXTextureObject*, const void*)
{
    return false;
}

// A texture cached under the name wins over the bitmap passed in: neither the new pixels nor the
// profile is looked at. An empty name never matches, so unnamed bitmaps are built each time. A
// bitmap handed over for deletion is freed on this path as well.
GFXTextureObject* GFXTextureManager::createFromBitmap(GBitmap* bitmap, const String& name,
                                                      GFXTexProfile* profile, bool deleteBitmap)
{
    if (GFXTextureObject* cached = findCached(name))
    {
        if (deleteBitmap)
            delete bitmap;
        return cached;
    }
    return buildFromBitmap(bitmap, name, profile, deleteBitmap, nullptr);
}

// Shared by first creation and reloading. With no existing texture, the result is linked into the
// list and the cache. With one, its object is offered for reuse, and it survives a failure because
// discardUnlinked leaves it alone. The steps run in a fixed order: reduce, settle format and mips,
// make the texture, build mips, convert, load.
GFXTextureObject* GFXTextureManager::buildFromBitmap(GBitmap* bitmap, const String& name,
                                                     GFXTexProfile* profile, bool deleteBitmap,
                                                     GFXTextureObject* existing)
{
    // The caller's bitmap goes with the manager when deleteBitmap is set,
    // whatever the outcome.
    std::unique_ptr<GBitmap> owned(deleteBitmap ? bitmap : nullptr);
    const char* displayName = name.isEmpty() ? "unknown" : name.c_str();
    if (!bitmap || bitmap->getByteSize() == 0)
    {
        Con::errorLine("GFXTextureManager - failed to create texture (1) for '%s'", displayName);
        return nullptr;
    }

    std::unique_ptr<GBitmap> reduced;
    std::uint32_t power = getReductionPower(profile);
    if (power > 0 && isPow2(bitmap->getWidth()) && isPow2(bitmap->getHeight()) &&
        (!profile || profile->canDownscale()))
    {
        // The level a mip chain would have at that power, made without the
        // chain: the caller's bitmap stays as it is, and a source too large
        // for a chain is still reduced. A format without a reduction keeps
        // its size.
        const std::uint32_t chainLevels = std::bit_width(std::max(bitmap->getWidth(), bitmap->getHeight()));
        // Limits the reduction to the last level of the chain. A 256 x 64 source has
        // bit_width(256) = 9 levels, so at most 8 steps; at power 3 it becomes 32 x 8. A 4 x 4
        // source at power 5 is held to 2 steps, and a 1 x 1 source is left as it is.
        power = std::min(power, chainLevels - 1);
        if (power > 0)
        {
            reduced = bitmap->makeReduced(power);
            // From here on the bitmap pointer means the reduced copy, which the unique_ptr keeps
            // alive until the function returns. The sizes read next are therefore the reduced
            // ones, and mBitmapSize records those too.
            if (reduced)
                bitmap = reduced.get();
        }
    }

    const std::uint32_t width = bitmap->getWidth();
    const std::uint32_t height = bitmap->getHeight();
    // Zero asks validateParams for the full chain; it answers with 1 where the profile or the size
    // rules out mips.
    std::uint32_t mipLevels = 0;
    GFXFormat format = bitmap->getFormat();
    validateParams(width, height, profile, mipLevels, format);

    GFXTextureObject* texture = existing;
    // On a reload the device texture is kept when size and format still match, and just gets new
    // content. Otherwise a new one is requested, with the existing object passed along.
    if (!existing || existing->getWidth() != static_cast<std::int32_t>(width) ||
        existing->getHeight() != static_cast<std::int32_t>(height) || existing->getFormat() != format)
        texture = createTextureObject(height, width, 0, format, profile, mipLevels, false, 0, existing);
    if (!texture)
    {
        Con::errorLine("GFXTextureManager - failed to create texture (1) for '%s'", displayName);
        return nullptr;
    }

    // The mips are built while the bitmap is still in its source format, ahead of the conversion
    // below. Alpha-only bitmaps, and those that already carry a chain, are left out.
    if (texture->getMipLevels() > 1 && bitmap->getNumMipLevels() == 1 && bitmap->getFormat() != GFXFormatA8 &&
        isPow2(width) && isPow2(height) && !(profile && profile->noMip()))
        bitmap->buildMipChain();

    // A format the bitmap cannot convert to may still be a block-compressed
    // one: the bitmap's levels go through a DDS image and the compressor.
    std::unique_ptr<DDSFile> dds;
    if (format != bitmap->getFormat() && !bitmap->convertFormat(format))
    {
        const bool compressible = format >= GFXFormatDXT1 && format <= GFXFormatDXT5;
        if (compressible)
            dds.reset(DDSFile::fromBitmap(bitmap));
        // The channels must be rearranged before compression, since afterwards the pixels exist
        // only as encoded blocks.
        if (dds && texture->getProfile() && texture->getProfile()->isNormalMap())
            dds->swizzleForDXT5nm();
        if (!dds || !dds->compressToDXT(format))
        {
            Con::errorLine("[GFXTextureManager]: Failed to change source format from %s to %s. Cannot create "
                           "texture.",
                           textureFormatName(bitmap->getFormat()), textureFormatName(format));
            discardUnlinked(texture, existing);
            return nullptr;
        }
        if (!loadDDS(texture, dds.get()))
        {
            Con::errorLine("GFXTextureManager - failed to load GBitmap for '%s'", displayName);
            discardUnlinked(texture, existing);
            return nullptr;
        }
    }
    else if (!loadBitmap(texture, bitmap))
    {
        Con::errorLine("GFXTextureManager - failed to load GBitmap for '%s'", displayName);
        discardUnlinked(texture, existing);
        return nullptr;
    }

    // The name has to be set before linkTexture runs, because it selects the hash bucket; a
    // texture linked without a name could not be found in the cache.
    texture->mLookupName = name;
    texture->mBitmapSize = Point3I(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 0);
    if (profile && profile->doStoreBitmap())
    {
        // Either a bitmap or a DDS image is kept, never both. The old copies are deleted first,
        // since a reload may find one from the previous build. After a compression the DDS image
        // is handed over; otherwise the bitmap is copied, as the caller's may go away.
        delete texture->mBitmap;
        texture->mBitmap = nullptr;
        delete texture->mDDS;
        texture->mDDS = nullptr;
        if (dds)
            texture->mDDS = dds.release();
        else
            texture->mBitmap = new GBitmap(*bitmap);
        texture->mLockedSinceKept = false;
        texture->mOneColour = GFXTextureObject::OneColour::Unknown;
    }
    // A reloaded texture is already in the list and its bucket. Linking it again would count it
    // twice and corrupt the links of its neighbours.
    if (!existing)
        linkTexture(texture);
    texture->mTransparent = bitmap->getHasTransparency();
    return texture;
}

// The name comes from the DDS image itself, and a cached texture of that name is returned without
// reading the image. A null image skips the lookup, and buildFromDDS answers it with null.
GFXTextureObject* GFXTextureManager::createFromDDS(DDSFile* dds, GFXTexProfile* profile, bool deleteDDS)
{
    if (GFXTextureObject* cached = dds ? findCached(dds->mCacheName) : nullptr)
    {
        if (deleteDDS)
            delete dds;
        return cached;
    }
    return buildFromDDS(dds, profile, deleteDDS, nullptr);
}

// The DDS counterpart of buildFromBitmap, with the same rules for ownership and the existing
// texture. The image is loaded as it is: nothing is reduced or converted here, so a smaller size
// has to be chosen when the file is loaded.
GFXTextureObject* GFXTextureManager::buildFromDDS(DDSFile* dds, GFXTexProfile* profile, bool deleteDDS,
                                                  GFXTextureObject* existing)
{
    std::unique_ptr<DDSFile> owned(deleteDDS ? dds : nullptr);
    if (!dds)
        return nullptr;
    std::uint32_t mipLevels = dds->mMipMapCount;
    GFXFormat format = dds->mFormat;
    validateParams(dds->getWidth(), dds->getHeight(), profile, mipLevels, format);
    // The blocks are not converted, so a format other than the file's own cannot be filled. A DXT1
    // file with a profile that asks for DXT5, for example, fails here once the device accepts
    // DXT5.
    if (format != dds->mFormat)
    {
        Con::errorLine("GFXTextureManager - failed to validate texture parameters for DDS file '%s'",
                       dds->mCacheName.c_str());
        return nullptr;
    }
    const std::uint32_t width = dds->getWidth();
    const std::uint32_t height = dds->getHeight();
    GFXTextureObject* texture = existing;
    if (!existing || existing->getWidth() != static_cast<std::int32_t>(width) ||
        existing->getHeight() != static_cast<std::int32_t>(height) || existing->getFormat() != format ||
        existing->getMipLevels() != mipLevels)
        texture = createTextureObject(height, width, 0, format, profile, mipLevels, true, 0, existing);
    if (!texture)
    {
        Con::errorLine("GFXTextureManager - failed to create texture (1) for '%s' DDSFile.",
                       dds->mCacheName.c_str());
        return nullptr;
    }
    if (!loadDDS(texture, dds))
    {
        Con::errorLine("GFXTextureManager - failed to load DDS for '%s'", dds->mCacheName.c_str());
        discardUnlinked(texture, existing);
        return nullptr;
    }
    texture->mLookupName = dds->mCacheName;
    texture->mBitmapSize = Point3I(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 0);
    if (profile && profile->doStoreBitmap())
    {
        delete texture->mBitmap;
        texture->mBitmap = nullptr;
        delete texture->mDDS;
        // A copy is kept because the image may belong to a resource or be deleted with this call.
        texture->mDDS = new DDSFile(*dds);
    }
    if (!existing)
        linkTexture(texture);
    texture->mTransparent = dds->mHasTransparency;
    return texture;
}

namespace
{
// The cache name of a texture file: root, folder and name, no extension.
String textureCacheName(const Quenor::Path& path)
{
    // Without the extension, rock.png and rock.dds in one folder share a name and thus one cached
    // texture. onFileChanged relies on this and tells the files apart by their full path.
    return Quenor::Path::join(Quenor::Path::join(path.getRoot(), ':', path.getPath()), '/',
                              path.getFileName());
}

// Whether an extension is one the texture loaders read; any other is part
// of the file's name (rock.old is a file named "rock.old").
bool isImageExtension(const String& extension)
{
    return extension.isEmpty() || extension.equal("dds", String::NoCase) ||
           GBitmap::findFormatRegistration(extension) != nullptr;
}
} // namespace

// Finds or loads the texture of a file. After a cache miss, an existing file is loaded as named;
// otherwise a DDS file beside it is tried, and the bitmap loader is the last resort. Success
// records the path actually loaded and starts watching it. Null means that nothing could be
// loaded, and no error is logged here.
GFXTextureObject* GFXTextureManager::createFromFile(const Quenor::Path& requested, GFXTexProfile* profile)
{
    Quenor::Path path = requested;
    if (!isImageExtension(path.getExtension()))
    {
        // Moves an unknown extension into the name, so that rock.old and rock.png do not end up
        // under one cache name.
        path.setFileName(path.getFileName() + "." + path.getExtension());
        path.setExtension(String());
    }
    const String cacheName = textureCacheName(path);
    if (GFXTextureObject* cached = findCached(cacheName))
        return cached;

    const std::uint32_t power = getReductionPower(profile);
    GFXTextureObject* texture = nullptr;
    Quenor::Path loadedPath;
    const auto fromDDS = [&](const Quenor::Path& ddsPath)
    {
        // DDS files take the reduction while loading, whereas bitmaps are reduced later in
        // buildFromBitmap.
        Resource<DDSFile> dds = DDSFile::load(ddsPath, power);
        if (dds.isNull())
            return;
        texture = createFromDDS(dds.getPointer(), profile, false);
        loadedPath = ddsPath;
    };

    if (Quenor::FS::isFile(path))
    {
        if (path.getExtension().equal("dds", String::NoCase))
            fromDDS(path);
        else if (Resource<GBitmap> bitmap = GBitmap::load(path); !bitmap.isNull())
        {
            texture = createFromBitmap(bitmap.getPointer(), cacheName, profile, false);
            loadedPath = bitmap.getPath();
        }
    }
    else
    {
        // rock tries rock.dds, rock.png tries rock.png.dds.
        Quenor::Path ddsPath = path;
        if (!path.getExtension().isEmpty())
            ddsPath.setFileName(path.getFileName() + "." + path.getExtension());
        ddsPath.setExtension("dds");
        if (Quenor::FS::isFile(ddsPath))
            fromDDS(ddsPath);
    }
    // Also reached when the file exists but its first load failed, and when a DDS file was found
    // but could not be used.
    if (!texture)
        if (Resource<GBitmap> bitmap = GBitmap::load(path); !bitmap.isNull())
        {
            texture = createFromBitmap(bitmap.getPointer(), cacheName, profile, false);
            loadedPath = bitmap.getPath();
        }
    if (!texture)
        return nullptr;

    // The build step may have returned a cached texture that already has a path. Its file is
    // watched already, so it keeps that path and is not registered again.
    if (texture->mPath.isEmpty())
    {
        texture->mPath = loadedPath.getFullPath();
        watchFile(loadedPath, true);
    }
    return texture;
}

// Adds or removes the change notification for a file. Nothing happens when no file system serves
// the path or when it has no notifier. The delegate is formed the same way for both directions, so
// that the removal names the same callback and object as the registration.
void GFXTextureManager::watchFile(const Quenor::Path& path, bool add)
{
    Quenor::FS::FileSystemRef fs = Quenor::FS::getMountSystem().getFileSystemFor(path);
    if (fs.isNull() || !fs->getChangeNotifier())
        return;
    const auto callback =
        Quenor::FS::FileSystemChangeNotifier::ChangeDelegate::fromMethod<&GFXTextureManager::onFileChanged>(
            this);
    if (add)
        (void)fs->getChangeNotifier()->addNotification(path, callback);
    else
        (void)fs->getChangeNotifier()->removeNotification(path, callback);
}

void GFXTextureManager::onFileChanged(const Quenor::Path& path)
{
    GFXTextureObject* texture = findCached(textureCacheName(path));
    // The cache name ignores the extension, so a change to rock.png would also find a texture that
    // came from rock.dds. Only a change to the file it was loaded from counts.
    if (!texture || texture->mPath != path.getFullPath())
        return;
    Con::errorLine("[GFXTextureManager::_onFileChanged] : File changed [%s]", path.getFullPath().c_str());
    reloadFromFile(texture, path);
}

// Rebuilds a texture from its file with its own profile, passing it as the existing object so that
// it keeps its place in the list and cache. If the file cannot be loaded, the texture stays as it
// is.
void GFXTextureManager::reloadFromFile(GFXTextureObject* texture, const Quenor::Path& path)
{
    const std::uint32_t power = getReductionPower(texture->mProfile);
    if (path.getExtension().equal("dds", String::NoCase))
    {
        Resource<DDSFile> dds = DDSFile::load(path, power);
        if (!dds.isNull())
            (void)buildFromDDS(dds.getPointer(), texture->mProfile, false, texture);
        return;
    }
    Resource<GBitmap> bitmap = GBitmap::load(path);
    if (!bitmap.isNull())
        (void)buildFromBitmap(bitmap.getPointer(), texture->mLookupName, texture->mProfile, false, texture);
}

// Returns the cubemap cached for the path or makes one from a DDS file that is flagged as a cube
// map. Other extensions, failed loads and a missing device give null, and nothing is cached then,
// so a later call tries again.
GFXCubemap* GFXTextureManager::createCubemap(const Quenor::Path& path)
{
    const String& fullPath = path.getFullPath();
    if (auto* node = mCubemapCache.find(fullPath))
        return node->value;
    if (!path.getExtension().equal("dds", String::NoCase))
        return nullptr;
    // No profile is involved, so the reduction preference applies without a veto.
    Resource<DDSFile> dds = DDSFile::load(path, getReductionPower(nullptr));
    if (dds.isNull() || !(dds->mFlags & DDSFile::CubeMap))
        return nullptr;
    GFXDevice* device = GFXDevice::get();
    GFXCubemap* cubemap = device ? device->createCubemap() : nullptr;
    if (!cubemap)
        return nullptr;
    cubemap->initStatic(dds.getPointer());
    cubemap->setPath(fullPath);
    mCubemapCache.insertUnique(fullPath, cubemap);
    return cubemap;
}

void GFXTextureManager::releaseCubemap(GFXCubemap* cubemap)
{
    if (mState == Dead || !cubemap)
        return;
    // The entry is erased only if it still refers to this cubemap; another one may be stored under
    // the same path. After kill the cache is already empty, hence the early return above.
    if (auto* node = mCubemapCache.find(cubemap->getPath()); node && node->value == cubemap)
        mCubemapCache.erase(node);
}

void GFXTextureManager::reloadTextures()
{
    for (GFXTextureObject* texture = mListHead; texture; texture = texture->mNext)
        if (!texture->mPath.isEmpty())
            reloadFromFile(texture, Quenor::Path(texture->mPath));
}

void GFXTextureManager::freeTexture(GFXTextureObject* texture, bool zombify)
{
    freeDeviceCopy(texture, zombify);
}

void GFXTextureManager::refreshTexture(GFXTextureObject* texture)
{
    refreshDeviceCopy(texture);
}

// ---- List, cache and release list -----------------------------------------------

std::uint32_t GFXTextureManager::bucketOf(const String& name) const
{
    // The hash ignores case because findCached compares without case. A case-sensitive hash would
    // put Rock and rock into different buckets, and the lookup would miss.
    return name.getHashCaseInsensitive() % CacheBucketCount;
}

GFXTextureObject* GFXTextureManager::findCached(const String& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (GFXTextureObject* texture = mCacheBuckets[bucketOf(name)]; texture; texture = texture->mHashNext)
        if (texture->mLookupName.equal(name, String::NoCase))
            return texture;
    return nullptr;
}

// Enters a finished texture into the books: the profile's counts, its hash bucket if it is named,
// and the end of the list. Call it once per texture, with name and size already set. The newest
// texture goes to the front of its bucket, so it is found first among equal names.
void GFXTextureManager::linkTexture(GFXTextureObject* texture)
{
    GFXTexProfile::countCreated(texture);
    if (!texture->mLookupName.isEmpty())
    {
        GFXTextureObject*& bucket = mCacheBuckets[bucketOf(texture->mLookupName)];
        texture->mHashNext = bucket;
        bucket = texture;
    }
    texture->mPrev = mListTail;
    texture->mNext = nullptr;
    if (mListTail)
        mListTail->mNext = texture;
    else
        mListHead = texture;
    mListTail = texture;
}

void GFXTextureManager::removeFromCache(GFXTextureObject* texture)
{
    if (texture->mLookupName.isEmpty())
        return;
    // Walks the links rather than the textures, so removing the first of a bucket needs no special
    // case: *link is either the bucket itself or the mHashNext of the one before. The name must
    // still be the one used for linking, or the wrong bucket is searched.
    for (GFXTextureObject** link = &mCacheBuckets[bucketOf(texture->mLookupName)]; *link;
         link = &(*link)->mHashNext)
        if (*link == texture)
        {
            *link = texture->mHashNext;
            texture->mHashNext = nullptr;
            return;
        }
}

// Takes a texture out of the manager's books: list ends, cache, file watch, release list and
// profile counts, and then frees its device copy. After kill there is nothing left to maintain, so
// it returns at once.
void GFXTextureManager::forgetTexture(GFXTextureObject* texture)
{
    if (mState == Dead)
        return;
    if (mListHead == texture)
        mListHead = texture->mNext;
    if (mListTail == texture)
        mListTail = texture->mPrev;
    removeFromCache(texture);
    if (!texture->mPath.isEmpty())
        watchFile(Quenor::Path(texture->mPath), false);
    for (std::uint32_t i = 0; i < mReleaseList.size(); ++i)
        if (mReleaseList[i] == texture)
        {
            // The order of the release list does not matter, so the last entry fills the gap
            // instead of shifting the rest.
            mReleaseList[i] = mReleaseList.last();
            mReleaseList.pop_back();
            break;
        }
    GFXTexProfile::countDeleted(texture);
    freeTexture(texture, false);
}

void GFXTextureManager::addToReleaseList(GFXTextureObject* texture)
{
    // An entry must be unique: purgeReleasedTextures deletes what it finds, and a second entry
    // would leave a dangling pointer behind.
    for (GFXTextureObject* released : mReleaseList)
        if (released == texture)
            return;
    mReleaseList.push_back(texture);
}

// Deletes unreferenced textures that were released at least the given number of seconds ago; 0
// takes those released up to now. Textures that have been picked up again merely leave the list.
// The index stays put after a removal, since the last entry has moved into that slot and still
// needs checking.
void GFXTextureManager::purgeReleasedTextures(std::uint32_t seconds)
{
    const std::uint32_t now = currentSeconds();
    for (std::uint32_t i = 0; i < mReleaseList.size();)
    {
        GFXTextureObject* texture = mReleaseList[i];
        if (texture->getRefCount() > 0)
        {
            mReleaseList[i] = mReleaseList.last();
            mReleaseList.pop_back();
        }
        else if (seconds <= now && texture->mReleaseTime <= now - seconds)
        {
            // Taken off the list before the delete, so that the list never holds a pointer to a
            // destroyed texture.
            mReleaseList[i] = mReleaseList.last();
            mReleaseList.pop_back();
            delete texture;
        }
        else
            ++i;
    }
}

// ---- Device reset and shutdown -------------------------------------------------

void GFXTextureManager::cleanupPool()
{
    for (auto it = mTexturePool.begin(); it != mTexturePool.end();)
    {
        auto* node = &*it;
        // Advance before erasing, because erasing the node would invalidate an iterator that still
        // points to it.
        ++it;
        if (node->value.getPointer() && node->value->getRefCount() == 1)
            mTexturePool.erase(node);
    }
}

// Gives up the device copies ahead of a device reset while the texture objects stay linked.
// Listeners hear of it first, while the textures are still usable. The pool and the release list
// are emptied next, so that unused textures need not be carried through the reset.
void GFXTextureManager::zombify()
{
    getEventSignal().notify(GFXZombify);
    cleanupPool();
    purgeReleasedTextures(0);
    for (GFXTextureObject* texture = mListHead; texture; texture = texture->mNext)
        freeTexture(texture, true);
    mState = Zombie;
}

void GFXTextureManager::resurrect()
{
    // The reverse order of zombify: the textures are refreshed before the listeners are told, so
    // that a listener can use them straight away.
    for (GFXTextureObject* texture = mListHead; texture; texture = texture->mNext)
        refreshTexture(texture);
    getEventSignal().notify(GFXResurrect);
    mState = Living;
}

void GFXTextureManager::kill()
{
    purgeReleasedTextures(0);
    for (GFXTextureObject* texture = mListHead; texture;)
    {
        // The successor is read before kill(), so the walk does not depend on the texture's links
        // afterwards.
        GFXTextureObject* next = texture->mNext;
        texture->kill();
        texture = next;
    }
    mCubemapCache.clear();
    // Set last, because forgetTexture and releaseCubemap do nothing once the state is Dead; the
    // purge above still needs the books to be kept.
    mState = Dead;
}

// ---- Script functions --------------------------------------------------------------

namespace
{
void scriptFlushTextureCache()
{
    GFXDevice* device = GFXDevice::get();
    if (GFXTextureManager* manager = device ? device->getTextureManager() : nullptr)
    {
        // The pair must run together: after zombify alone, the textures would be left without
        // their device copies.
        manager->zombify();
        manager->resurrect();
    }
}

void scriptCleanupTexturePool()
{
    GFXDevice* device = GFXDevice::get();
    if (GFXTextureManager* manager = device ? device->getTextureManager() : nullptr)
        manager->cleanupPool();
}

void scriptReloadTextures()
{
    GFXDevice* device = GFXDevice::get();
    if (GFXTextureManager* manager = device ? device->getTextureManager() : nullptr)
        manager->reloadTextures();
}

void scriptDumpTextureObjects() {}
} // namespace

ENGINE_SCRIPT_FUNCTION0(flushTextureCache, scriptFlushTextureCache, "void flushTextureCache()",
                        "Releases all textures and resurrects the texture manager.\n@ingroup GFX\n");
ENGINE_SCRIPT_FUNCTION0(cleanupTexturePool, scriptCleanupTexturePool, "void cleanupTexturePool()",
                        "Release the unused pooled textures in texture manager freeing up video memory.\n"
                        "@ingroup GFX\n");
ENGINE_SCRIPT_FUNCTION0(reloadTextures, scriptReloadTextures, "void reloadTextures()",
                        "Reload all the textures from disk.\n@ingroup GFX\n");
ENGINE_SCRIPT_FUNCTION0(
    dumpTextureObjects, scriptDumpTextureObjects, "void dumpTextureObjects()",
    "Dumps a list of all active texture objects to the console.\n@note This function is only "
    "available in debug builds.\n@ingroup GFX\n");
