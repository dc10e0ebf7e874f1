// Texture creation paths beyond plain bitmaps: block compression through a
// DDS image, volume textures and textures made from raw pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/Null/gfxNullDevice.h"
#include "gfx/bitmap/ddsFile.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxTextureProfile.h"
#include "support/logCapture.h"

namespace
{
// A card that takes every format, so compressed profiles stay compressed.
class AcceptingCardProfiler : public GFXNullCardProfiler
{
public:
    bool queryFormat(GFXFormat, const GFXTexProfile*, bool& autoMips) override
    {
        // Reports no automatic mips for every format, so a texture cannot count on the card to
        // generate its levels.
        autoMips = false;
        return true;
    }
};

// Remembers what each upload was given.
class UploadRecordingManager : public GFXNullTextureManager
{
public:
    std::uint32_t bitmapLoads = 0;
    std::uint32_t ddsLoads = 0;
    std::uint32_t refreshes = 0;
    // Starts as an uncompressed format, so an upload that does not happen cannot pass for a DXT
    // one.
    GFXFormat ddsFormat = GFXFormatR8G8B8;
    std::vector<std::uint8_t> ddsTopLevel;

protected:
    // Counts the call and reports success; the tests with compressed profiles expect this path to
    // stay unused.
    bool loadBitmap(GFXTextureObject*, GBitmap*) override
    {
        ++bitmapLoads;
        return true;
    }
    bool loadDDS(GFXTextureObject*, DDSFile* dds) override
    {
        ++ddsLoads;
        ddsFormat = dds->mFormat;
        // The bytes are copied out of the image, because unless the profile keeps its bitmap the
        // texture holds no DDS image once it has been created.
        const std::uint8_t* top = dds->mSurfaces.last()->mMips[0];
        ddsTopLevel.assign(top, top + dds->getSurfaceSize(0));
        return true;
    }
    bool refreshDeviceCopy(GFXTextureObject*) override
    {
        ++refreshes;
        return true;
    }
    GFXTextureObject* createTextureObject(std::uint32_t height, std::uint32_t width, std::uint32_t depth,
                                          GFXFormat format, GFXTexProfile* profile, std::uint32_t numMipLevels,
                                          bool forceMips, std::int32_t antialiasLevel,
                                          GFXTextureObject* existing) override
    {
        // Notes the number of levels the manager worked out, then leaves the real creation to the
        // base class.
        requestedMips = numMipLevels;
        return GFXNullTextureManager::createTextureObject(height, width, depth, format, profile, numMipLevels,
                                                          forceMips, antialiasLevel, existing);
    }

public:
    std::uint32_t requestedMips = 0;
};

// A card that takes only the listed formats and makes no automatic mips.
class ChoosyCardProfiler : public GFXNullCardProfiler
{
public:
    bool queryFormat(GFXFormat format, const GFXTexProfile*, bool& autoMips) override
    {
        // The list is read at the moment of the query, so a test can change what the card takes
        // while the device is running. An empty list refuses everything.
        autoMips = false;
        return std::find(accepted.begin(), accepted.end(), format) != accepted.end();
    }
    // A card that lacks formats, unlike the null device, says so.
    bool reportsWhatItLacks() const override { return true; }
    std::vector<GFXFormat> accepted;
};

// A null device whose texture manager and card profiler are exchanged for the test's own, so the
// manager's real creation paths run and their uploads can be inspected.
class CompressingDevice : public GFXNullDevice
{
public:
    // The device takes over the profiler it is given, and no test deletes one. The default
    // argument is evaluated at each call, so devices do not share a profiler.
    explicit CompressingDevice(GFXCardProfiler* profiler = new AcceptingCardProfiler())
    {
        // The manager and profiler made by the base constructor are deleted before their pointers
        // are overwritten, or they would leak.
        delete mTextureManager;
        mTextureManager = manager = new UploadRecordingManager();
        delete mCardProfiler;
        mCardProfiler = profiler;
        // The replacement has to be initialized here, after it has been put in place.
        mCardProfiler->init();
    }
    // The same object as mTextureManager under its test type, which gives access to the counters.
    // It is not a second owner.
    UploadRecordingManager* manager;
};

// The alpha of the first texel of a DXT5 block.
std::uint32_t firstTexelAlphaOfDXT5(const std::vector<std::uint8_t>& block)
{
    // A DXT5 block begins with two alpha endpoints of one byte each, followed by a 3-bit index for
    // each texel. That of the first texel is the low three bits of the third byte.
    const std::uint32_t a0 = block[0];
    const std::uint32_t a1 = block[1];
    const std::uint32_t index = block[2] & 7;
    if (index == 0)
        return a0;
    if (index == 1)
        return a1;
    // With the first endpoint larger, indices 2 to 7 step between the two in sevenths: for 200 and
    // 100, index 2 gives (6 * 200 + 1 * 100) / 7 = 185.
    if (a0 > a1)
        return ((8 - index) * a0 + (index - 1) * a1) / 7;
    // Otherwise 6 and 7 mean fully transparent and fully opaque, and indices 2 to 5 step in
    // fifths: for 100 and 200, index 2 gives (4 * 100 + 1 * 200) / 5 = 120.
    if (index == 6)
        return 0;
    if (index == 7)
        return 255;
    return ((6 - index) * a0 + (index - 1) * a1) / 5;
}

// Returns a bitmap on the heap. The tests hand it on with the texture request and do not delete it
// themselves.
GBitmap* filledBitmap(std::uint32_t width, std::uint32_t height, GFXFormat format, ColorI color)
{
    auto* bitmap = new GBitmap(width, height, false, format);
    bitmap->fill(color);
    return bitmap;
}

// Profiles are referred to by pointer, so they live at namespace scope and outlast the devices and
// textures of the tests. The second differs in keeping its image after the upload.
GFXTexProfile gCreateTestDXT5Profile("GFXTextureManagerCreateTestDXT5", GFXTexProfile::DiffuseMap,
                                     GFXTexProfile::Static, GFXTexProfile::DXT5);
GFXTexProfile gCreateTestKeptDXT1Profile("GFXTextureManagerCreateTestKeptDXT1", GFXTexProfile::DiffuseMap,
                                         GFXTexProfile::Static | GFXTexProfile::KeepBitmap, GFXTexProfile::DXT1);
} // namespace

TEST(GFXTextureManagerCreate, CompressedProfilesUploadDXTBlocks)
{
    CompressingDevice device;
    // Red and alpha differ, so the alpha found in the compressed block tells which channel it came
    // from: 255 from alpha itself, 200 from red.
    const ColorI color(200, 100, 50, 255);
    const struct
    {
        GFXTexProfile* profile;
        GFXFormat format;
        // Compared for the DXT5 rows alone; the 0 in the DXT1 row is not looked at.
        std::uint32_t firstAlpha;
    } cases[] = {
        {&gCreateTestDXT5Profile, GFXFormatDXT5, 255},
        // A normal map moves red into alpha before it is compressed.
        {&GFXDefaultStaticDXT5nmProfile, GFXFormatDXT5, 200},
        {&gCreateTestKeptDXT1Profile, GFXFormatDXT1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.profile->getName().c_str());
        // The counter runs on across the cases, so the test checks for an increase of one and not
        // for a total.
        const std::uint32_t loads = device.manager->ddsLoads;
        GFXTexHandle texture(filledBitmap(8, 8, GFXFormatR8G8B8A8, color), c.profile, "compressed");
        ASSERT_FALSE(texture.isNull());
        EXPECT_EQ(device.manager->ddsLoads, loads + 1);
        EXPECT_EQ(device.manager->ddsFormat, c.format);
        // An image of 8 by 8 has four blocks of 4 by 4 texels. DXT1 takes 8 bytes a block, 32 in
        // all, and DXT5 takes 16, 64 in all.
        EXPECT_EQ(device.manager->ddsTopLevel.size(), c.format == GFXFormatDXT1 ? 32u : 64u);
        if (c.format == GFXFormatDXT5)
        {
            EXPECT_EQ(firstTexelAlphaOfDXT5(device.manager->ddsTopLevel), c.firstAlpha);
        }
    }
    EXPECT_EQ(device.manager->bitmapLoads, 0u);
}

TEST(GFXTextureManagerCreate, KeepBitmapProfilesKeepTheCompressedImage)
{
    CompressingDevice device;
    // The source has three channels here and four in the second texture, so both layouts pass
    // through compression.
    GFXTexHandle kept(filledBitmap(8, 8, GFXFormatR8G8B8, ColorI(1, 2, 3, 255)), &gCreateTestKeptDXT1Profile,
                      "kept");
    ASSERT_FALSE(kept.isNull());
    // What is kept is the compressed image that was uploaded; the source bitmap is not kept beside
    // it.
    ASSERT_NE(kept->getDDS(), nullptr);
    EXPECT_EQ(kept->getDDS()->mFormat, GFXFormatDXT1);
    EXPECT_EQ(kept->getBitmap(), nullptr);

    GFXTexHandle plain(filledBitmap(8, 8, GFXFormatR8G8B8A8, ColorI(1, 2, 3, 255)), &gCreateTestDXT5Profile,
                       "plain");
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(plain->getDDS(), nullptr);
}

TEST(GFXTextureManagerCreate, UncompressibleSourceIsRefusedWithOneError)
{
    CompressingDevice device;
    test::LogCapture log;
    // A source with nothing but alpha cannot be turned into DXT5, so creation has to stop before
    // an upload is tried.
    GFXTexHandle texture(filledBitmap(8, 8, GFXFormatA8, ColorI(0, 0, 0, 9)), &gCreateTestDXT5Profile, "A8");
    EXPECT_TRUE(texture.isNull());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "[GFXTextureManager]: Failed to change source format from "
                                                     "GFXFormatA8 to GFXFormatDXT5. Cannot create texture."));
    EXPECT_EQ(device.manager->ddsLoads, 0u);
    // The refusal must not leave a half-made texture behind, neither in the manager's list nor
    // among the device's resources.
    EXPECT_EQ(device.getTextureManager()->getListHead(), nullptr);
    EXPECT_EQ(device.getResourceListHead(), nullptr);
}

TEST(GFXTextureManagerCreate, VolumeTexturesKeepTheirDepth)
{
    GFXNullDevice device;
    GFXTextureManager* manager = device.getTextureManager();
    // 4 by 4 by 2 voxels of 4 bytes each, 128 bytes.
    const std::vector<std::uint8_t> voxels(4 * 4 * 2 * 4, 7);
    GFXTexHandle volume(manager->createVolume(4, 4, 2, voxels.data(), GFXFormatR8G8B8A8,
                                              &GFXDefaultStaticDiffuseProfile));
    ASSERT_FALSE(volume.isNull());
    // The third component holds the depth. For a flat texture it is 0, as the pixel test below
    // shows.
    EXPECT_EQ(volume->mBitmapSize, Point3I(4, 4, 2));
    EXPECT_EQ(volume->getDepth(), 2);
    EXPECT_EQ(manager->getListHead(), volume.getPointer());

    test::LogCapture log;
    EXPECT_EQ(manager->createVolume(4, 4, 2, nullptr, GFXFormatR8G8B8A8, &GFXDefaultStaticDiffuseProfile),
              nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "GFXTextureManager - failed to load volume texture"));
    // The volume is still the sole entry in the list, so the refused call added nothing.
    EXPECT_EQ(manager->getListHead()->mNext, nullptr);
}

TEST(GFXTextureManagerCreate, PixelTexturesCopyTheCallersPixels)
{
    GFXNullDevice device;
    GFXTextureManager* manager = device.getTextureManager();
    // Two pixels wide, three high, four bytes each. No byte repeats, so a row or channel out of
    // place would show in the comparison.
    const std::uint8_t pixels[2 * 3 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                            13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    // This profile keeps its bitmap, which lets the test read back the copy.
    GFXTexHandle texture(
        manager->createFromPixels(2, 3, pixels, GFXFormatR8G8B8A8, &GFXDefaultPersistentProfile));
    ASSERT_FALSE(texture.isNull());
    EXPECT_EQ(texture->mBitmapSize, Point3I(2, 3, 0));
    // Textures made from raw pixels have no name to be found by, and errors call them 'unknown'.
    EXPECT_TRUE(texture->mLookupName.isEmpty());
    ASSERT_NE(texture->getBitmap(), nullptr);
    EXPECT_EQ(std::memcmp(texture->getBitmap()->getBits(), pixels, sizeof(pixels)), 0);

    // Null pixels, an empty side and a size that is far too large. The last would need
    // 40,000,000,000 bytes, more than 32 bits can count, while the array holds 24, so it must be
    // refused before the pixels are read.
    const struct
    {
        std::uint32_t width, height;
        const void* pixels;
    } refused[] = {{2, 3, nullptr}, {0, 3, pixels}, {100000, 100000, pixels}};
    for (const auto& r : refused)
    {
        // A new capture for each case, so the message found belongs to this call and not to the
        // one before.
        test::LogCapture log;
        EXPECT_EQ(manager->createFromPixels(r.width, r.height, r.pixels, GFXFormatR8G8B8A8,
                                            &GFXDefaultStaticDiffuseProfile),
                  nullptr);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "GFXTextureManager - failed to create texture (1) for 'unknown'"));
    }
}

TEST(GFXTextureManagerCreate, FullChainOfATinyTextureCountsTheOneByOneLevel)
{
    CompressingDevice device;
    // Static, so the profile outlives the device and the textures that point to it.
    static GFXTexProfile noMipsProfile("GFXTextureManagerCreateTestNoMips", GFXTexProfile::DiffuseMap,
                                       GFXTexProfile::NoMips);
    // For 8 by 2 the chain is 8x2, 4x1, 2x1 and 1x1, four levels: the short side stays at 1 while
    // the long one goes on halving. A 1 by 1 texture asks for 2, unless its profile forbids mips.
    // A side of 6 is no power of two, so that texture gets its top level alone.
    const struct
    {
        std::uint32_t width, height;
        GFXTexProfile* profile;
        std::uint32_t mips;
    } cases[] = {
        {1, 1, &GFXDefaultStaticDiffuseProfile, 2},
        {1, 1, &noMipsProfile, 1},
        {8, 2, &GFXDefaultStaticDiffuseProfile, 4},
        {6, 4, &GFXDefaultStaticDiffuseProfile, 1},
    };
    for (const auto& c : cases)
    {
        // The zeros leave the number of levels to the manager, which works it out from size and
        // profile.
        GFXTexHandle texture(device.getTextureManager()->createSized(c.width, c.height, GFXFormatR8G8B8A8,
                                                                     c.profile, 0, 0));
        ASSERT_FALSE(texture.isNull());
        // Compares what the manager asked for when creating the texture, recorded by the override,
        // and not what the texture reports.
        EXPECT_EQ(device.manager->requestedMips, c.mips) << c.width << " x " << c.height;
    }
}

namespace
{
// A DDS image of 4 x 4 pixels claiming the format; only its header matters
// to validation.
DDSFile* ddsClaiming(GFXFormat format)
{
    GBitmap bitmap(4, 4, false, GFXFormatR8G8B8A8);
    DDSFile* dds = DDSFile::fromBitmap(&bitmap);
    // Changes the label and nothing else: the surfaces still hold what was made from the R8G8B8A8
    // bitmap.
    dds->mFormat = format;
    // The error message quotes this name, so the test can recognize its own image.
    dds->mCacheName = "GFXTextureManagerCreateTest/claiming";
    return dds;
}
} // namespace

TEST(GFXTextureManagerCreate, DDSFormatsTheCardRefuses)
{
    // Taken before the first image is made, so the count at the end shows whether one was left
    // over.
    const std::int32_t liveImages = DDSFile::getActiveCount();
    // The pointer is kept to change the accepted formats later, but the device owns the profiler.
    auto* profiler = new ChoosyCardProfiler();
    CompressingDevice device(profiler);
    GFXTextureManager* manager = device.getTextureManager();

    // Only the padded form is offered: the file's own format is not.
    profiler->accepted = {GFXFormatR8G8B8X8};
    {
        test::LogCapture log;
        // The last argument hands the image to the manager, which has to free it even if it
        // refuses the texture. A card that takes the padded format does not help here: the file
        // claims three bytes a pixel and the padded format has four.
        EXPECT_EQ(manager->createFromDDS(ddsClaiming(GFXFormatR8G8B8), &GFXDefaultStaticDiffuseProfile, true),
                  nullptr);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "GFXTextureManager - failed to validate texture parameters for DDS file "
                                 "'GFXTextureManagerCreateTest/claiming'"));
        EXPECT_EQ(device.manager->ddsLoads, 0u);
    }

    // Nothing is offered: the device is still asked for the file's format.
    profiler->accepted.clear();
    // Starts a new capture, so the error checked below comes from the second request.
    test::LogCapture log;
    GFXTexHandle texture(
        manager->createFromDDS(ddsClaiming(GFXFormatR8G8B8A8), &GFXDefaultStaticDiffuseProfile, true));
    // With no accepted format at all, the lack is logged as an error and the texture is still
    // created and uploaded once, unlike the first request, which found a different format on
    // offer.
    EXPECT_FALSE(texture.isNull());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Format GFXFormatR8G8B8A8 not supported with specified profile."));
    EXPECT_EQ(device.manager->ddsLoads, 1u);
    // The manager took both images, whatever became of them.
    EXPECT_EQ(DDSFile::getActiveCount(), liveImages);
}
