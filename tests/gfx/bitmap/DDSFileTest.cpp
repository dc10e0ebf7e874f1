/*
 * Builds DDS files in memory, or takes them from fixtures, and checks how DDSFile sizes, reads,
 * writes, copies and compresses them. Most reading tests fill in a DdsHeaderFields, let ddsFile
 * append a counting byte pattern and pass the result through a MemStream, so a byte's value shows
 * which file offset it came from. Refusals are checked through the return value and, in most
 * cases, the captured log. The writing tests go the other way, from a GBitmap through fromBitmap
 * to the stream, and own the DDSFile they get back. The count of live DDSFile objects is shared by
 * the whole process, so tests compare it with a value taken beforehand.
 */
#include <gtest/gtest.h>

#include <squish.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/stream/memStream.h"
#include "gfx/bitmap/ddsFile.h"
#include "gfx/bitmap/gBitmap.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/testPaths.h"

namespace
{
using DdsBytes = std::vector<std::uint8_t>;

// The defaults describe a readable file: 4 x 4 pixels of 32 bits, uncompressed, one level of 64
// bytes. A test changes only the fields it is about.
struct DdsHeaderFields
{
    // Caps, height, width and pixel format are marked as present (0x1 | 0x2 | 0x4 | 0x1000).
    std::uint32_t flags = 0x1007;
    std::uint32_t height = 4;
    std::uint32_t width = 4;
    std::uint32_t pitch = 0;
    std::uint32_t depth = 0;
    std::uint32_t mips = 0;
    // Uncompressed RGB (0x40) with alpha (0x1). A four-character code needs 0x4 here instead.
    std::uint32_t pixelFlags = 0x41;
    std::uint32_t fourCC = 0;
    std::uint32_t bitCount = 32;
    std::uint32_t caps2 = 0;
};

// Packs the first character into the lowest byte, so the code reads in order in a little-endian
// file: "ATI2" becomes 0x32495441. The casts to an unsigned byte keep a character above 127 from
// spreading its sign over the higher bits.
std::uint32_t fourCCOf(const char* text)
{
    return std::uint32_t(std::uint8_t(text[0])) | std::uint32_t(std::uint8_t(text[1])) << 8 |
           std::uint32_t(std::uint8_t(text[2])) << 16 | std::uint32_t(std::uint8_t(text[3])) << 24;
}

DdsBytes ddsHeader(const DdsHeaderFields& f)
{
    // Word i lands at byte 4 * i: the magic number at 0, the pixel flags at 80, the bit count at
    // 88. The four masks put red in the lowest byte and alpha in the highest, which the reader
    // takes as R8G8B8A8. The words are copied in the machine's own byte order, so this relies on a
    // little-endian host.
    const std::uint32_t values[32] = {
        0x20534444, 124,        f.flags, f.height, f.width,  f.pitch,    f.depth,
        f.mips,     0,          0,       0,        0,        0,          0,
        0,          0,          0,       0,        0,        32,         f.pixelFlags,
        f.fourCC,   f.bitCount, 0xFF,    0xFF00,   0xFF0000, 0xFF000000, 0x1000,
        f.caps2,    0,          0,       0};
    DdsBytes out(128);
    std::memcpy(out.data(), values, 128);
    return out;
}

/// A header followed by count bytes counting up from 0.
DdsBytes ddsFile(const DdsHeaderFields& fields, std::size_t count)
{
    DdsBytes out = ddsHeader(fields);
    // The value wraps after 255, so payload byte n holds n modulo 256.
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(std::uint8_t(i));
    return out;
}

// Takes the bytes by value, which gives the stream a writable buffer that lives until the read is
// over.
bool readDds(DDSFile& dds, DdsBytes bytes)
{
    MemStream stream(std::uint32_t(bytes.size()), bytes.data(), true, false);
    return dds.read(stream);
}

DdsBytes ddsFixture(const std::string& name)
{
    std::ifstream in(std::string(test::dataFolder()) + "/gfx/dds/" + name, std::ios::binary);
    return DdsBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Copies the four bytes instead of casting the pointer, so the offset needn't be aligned.
std::uint32_t ddsWord(const std::uint8_t* bytes, std::size_t offset)
{
    std::uint32_t value;
    std::memcpy(&value, bytes + offset, 4);
    return value;
}
} // namespace

TEST(DDSFile, LevelSizes)
{
    DDSFile dxt1;
    dxt1.mFlags = DDSFile::Compressed;
    dxt1.mFormat = GFXFormatDXT1;
    // 256 x 256 pixels are 64 x 64 blocks of 8 bytes, 32768 in all. Level 6 is 4 x 4, a single
    // block, and smaller levels never drop below one, even level 9, where shifting 256 would give
    // 0.
    EXPECT_EQ(dxt1.getSurfaceSize(256, 256, 0), 32768u);
    for (std::uint32_t level = 6; level <= 9; ++level)
        EXPECT_EQ(dxt1.getSurfaceSize(256, 256, level), 8u) << level;
    // 6 x 6 rounds up to 2 x 2 blocks, 4 * 8 = 32 bytes; 5 x 9 rounds up to 2 x 3 blocks, 6 * 8 =
    // 48.
    EXPECT_EQ(dxt1.getSurfaceSize(6, 6, 0), 32u); // partial blocks count whole
    EXPECT_EQ(dxt1.getSurfaceSize(5, 9, 0), 48u);
    dxt1.mFormat = GFXFormatDXT5;
    EXPECT_EQ(dxt1.getSurfaceSize(256, 256, 0), 65536u);
    // The sum over the levels: 8 x 8 takes four blocks, and 4 x 4, 2 x 2 and 1 x 1 take one each.
    EXPECT_EQ(DDSFile::getSizeInBytes(GFXFormatDXT1, 8, 8, 4), 32u + 8 * 3);
    EXPECT_EQ(DDSFile::getSizeInBytes(GFXFormatDXT3, 4, 4, 1), 16u);

    DDSFile raw;
    raw.mWidth = 10;
    raw.mBytesPerPixel = 3;
    // Level 1 halves the width of 10 to 5, and 5 pixels of 3 bytes make 15. In the next check 3
    // halves to 1, so the surface is a single such row.
    EXPECT_EQ(raw.getPitch(1), 15u);
    EXPECT_EQ(raw.getSurfaceSize(3, 10, 1), 15u);
}

TEST(DDSFile, ReadsWithDroppedLevels)
{
    test::MountedFolder folder("ddsdrop");
    DdsHeaderFields fields;
    fields.flags = 0x1007 | 0x20000 | 0x80000;
    fields.width = fields.height = 256;
    fields.mips = 9;
    fields.pixelFlags = 0x41;
    std::size_t total = 0;
    // Sums the nine levels from 256 down to 1, 87381 pixels or 349524 bytes. The loop ends because
    // halving 1 gives 0.
    for (std::uint32_t side = 256; side >= 1; side /= 2)
        total += side * side * 4;
    const DdsBytes bytes = ddsFile(fields, total);
    folder.write("art/stone.dds", std::string(bytes.begin(), bytes.end()));

    const std::int32_t before = DDSFile::getActiveCount();
    {
        // Dropping two of the nine levels leaves seven, and the 64 x 64 one becomes the top.
        Resource<DDSFile> dds = DDSFile::load("art/stone.dds", 2);
        ASSERT_FALSE(dds.isNull());
        // The drop passed to load does not stay set once the load is over.
        EXPECT_EQ(DDSFile::getDropCount(), 0u);
        EXPECT_EQ(dds->mWidth, 64u);
        EXPECT_EQ(dds->mHeight, 64u);
        EXPECT_EQ(dds->mMipMapCount, 7u);
        ASSERT_EQ(dds->mSurfaces.size(), 1u);
        EXPECT_EQ(dds->mSurfaces[0]->mMips.size(), 7u);
        // The header gave 0 for this field, so the value follows from the remaining top level: 64
        // * 64 * 4.
        EXPECT_EQ(dds->mPitchOrLinearSize, 16384u);
        EXPECT_EQ(dds->mFormat, GFXFormatR8G8B8A8);
        EXPECT_TRUE(dds->mHasTransparency);
        // Level 0 now starts where the file's level 2 did.
        const std::size_t skipped = (256 * 256 + 128 * 128) * 4;
        EXPECT_EQ(dds->mSurfaces[0]->mMips[0][0], std::uint8_t(skipped));
        EXPECT_STREQ(dds->mCacheName.c_str(), "art/stone");
        EXPECT_EQ(DDSFile::getActiveCount(), before + 1);

        DDSFile copy(*dds);
        EXPECT_EQ(DDSFile::getActiveCount(), before + 2);
        // Level 6 is the 1 x 1 level, just 4 bytes. Equal contents at different addresses show
        // that a copy has its own level memory, so either object can be destroyed first.
        EXPECT_EQ(std::memcmp(copy.mSurfaces[0]->mMips[6], dds->mSurfaces[0]->mMips[6], 4), 0);
        EXPECT_NE(copy.mSurfaces[0]->mMips[0], dds->mSurfaces[0]->mMips[0]);
    }
    // The copy and the resource have both gone out of scope, and each took itself off the count.
    EXPECT_EQ(DDSFile::getActiveCount(), before);

    // A drop beyond the chain keeps the last level.
    folder.write("art/small.dds", std::string(bytes.begin(), bytes.end()));
    // With nine levels at most eight can go, so the 1 x 1 level is left.
    Resource<DDSFile> last = DDSFile::load("art/small.dds", 20);
    ASSERT_FALSE(last.isNull());
    EXPECT_EQ(last->mWidth, 1u);
    EXPECT_EQ(last->mMipMapCount, 1u);
}

TEST(DDSFile, HeaderRefusals)
{
    struct Case
    {
        DdsHeaderFields fields;
        const char* message;
    };
    DdsHeaderFields ati2;
    ati2.pixelFlags = 0x4;
    ati2.fourCC = fourCCOf("ATI2");
    DdsHeaderFields noFlags;
    noFlags.flags = 0;
    DdsHeaderFields bothSizes;
    // A header may give a pitch (0x8) or a linear size (0x80000), but not both.
    bothSizes.flags = 0x1007 | 0x8 | 0x80000;
    DdsHeaderFields noPixels;
    noPixels.pixelFlags = 0;
    DdsHeaderFields rgb12;
    rgb12.bitCount = 12;
    DdsHeaderFields manyMips;
    manyMips.flags |= 0x20000;
    // A 4 x 4 image has three levels at most: 4, 2 and 1.
    manyMips.mips = 0xFFFFFFFF;
    DdsHeaderFields wide;
    wide.width = 0x80000000u;
    DdsHeaderFields volume;
    volume.flags |= 0x800000;
    volume.depth = 4;
    const Case cases[] = {
        {ati2, "DDSFile::readHeader - unknown fourcc = 'ATI2'"},
        {noFlags, "DDSFile::readHeader - incorrect surface description flags."},
        {bothSizes, "DDSFile::readHeader - encountered both DDSD_LINEARSIZE and DDSD_PITCH!"},
        {noPixels, "DDSFile::readHeader - incoherent pixel flags, neither RGB, FourCC, or Luminance!"},
        {rgb12, "DDSFile::readHeader - unable to match alpha RGB format!"},
        {manyMips, "DDSFile::readHeader - mip count exceeds the image's chain."},
        {wide, "DDSFile::readHeader - image size out of range."},
        {volume, "DDSFile::readHeader - volume textures are not supported."},
    };
    for (const Case& c : cases)
    {
        test::LogCapture log;
        DDSFile dds;
        // The payload is far longer than the 64 bytes a 4 x 4 image needs, so for those cases the
        // refusal can't come from missing data. A fresh log and DDSFile per case keep one case's
        // messages from satisfying the next.
        EXPECT_FALSE(readDds(dds, ddsFile(c.fields, 4096)));
        EXPECT_TRUE(log.contains(c.message)) << c.message;
        EXPECT_TRUE(log.contains("DDSFile::read - error reading header!"));
    }
    test::LogCapture log;
    DDSFile dds;
    // Three bytes are too few for the four-byte magic number, and the read ends with the same
    // message as for a wrong one.
    EXPECT_FALSE(readDds(dds, DdsBytes{'D', 'D', 'S'}));
    EXPECT_TRUE(log.contains("DDSFile::readHeader - unexpected magic number, wanted 'DDS '!"));
}

TEST(DDSFile, CubeFacesAndCutLevels)
{
    DdsHeaderFields cube;
    // Marks a cube map (0x200) that stores only the positive and negative x faces (0x400 and
    // 0x800).
    cube.caps2 = 0x200 | 0x400 | 0x800;
    DDSFile dds;
    ASSERT_TRUE(readDds(dds, ddsFile(cube, 2 * 64)));
    // There is a slot for each of the six faces whatever the file stores, and absent faces are
    // null, so code walking the surfaces must test each pointer.
    ASSERT_EQ(dds.mSurfaces.size(), 6u);
    EXPECT_NE(dds.mSurfaces[0], nullptr);
    EXPECT_NE(dds.mSurfaces[1], nullptr);
    for (std::uint32_t face = 2; face < 6; ++face)
        EXPECT_EQ(dds.mSurfaces[face], nullptr);
    // A face takes 4 * 4 * 4 = 64 bytes, so the second one begins with payload byte 64.
    EXPECT_EQ(dds.mSurfaces[1]->mMips[0][0], 64);

    // Only the faces named are stored, so two faces of 64 KiB each read whole.
    DdsHeaderFields twoLarge = cube;
    twoLarge.width = twoLarge.height = 128;
    DDSFile large;
    ASSERT_TRUE(readDds(large, ddsFile(twoLarge, 2 * 128 * 128 * 4)));
    ASSERT_EQ(large.mSurfaces.size(), 6u);
    EXPECT_EQ(large.mSurfaces[1]->mMips[0][0], std::uint8_t(128 * 128 * 4));
    EXPECT_EQ(large.mSurfaces[2], nullptr);

    // A level cut short keeps what is there, zero-fills the rest and still loads.
    DdsHeaderFields plain;
    plain.flags |= 0x20000;
    plain.mips = 3;
    test::LogCapture log;
    DDSFile cut;
    // Level 0 uses 64 of the 70 bytes. Level 1 needs 16 and gets the last 6, with values 64 to 69,
    // so its index 5 holds 69 and index 6 is the first filled with zero. Level 2 gets none.
    ASSERT_TRUE(readDds(cut, ddsFile(plain, 70)));
    EXPECT_TRUE(log.contains("DDSFile::SurfaceData::addNextMip - failed to read mip!"));
    ASSERT_EQ(cut.mSurfaces[0]->mMips.size(), 3u);
    EXPECT_EQ(cut.mSurfaces[0]->mMips[1][5], 69);
    EXPECT_EQ(cut.mSurfaces[0]->mMips[1][6], 0);
    EXPECT_EQ(cut.mSurfaces[0]->mMips[2][0], 0);

    // A large header over a few bytes is refused before anything is allocated.
    DdsHeaderFields huge;
    // The header asks for 16384 * 16384 * 4 bytes, 1 GiB, while only 100 follow.
    huge.width = huge.height = 16384;
    DDSFile refused;
    EXPECT_FALSE(readDds(refused, ddsFile(huge, 100)));
}

TEST(DDSFile, WritesABitmapsLevels)
{
    GBitmap bitmap(64, 64, true, GFXFormatR8G8B8);
    bitmap.fill(ColorI(1, 2, 3));
    bitmap.buildMipChain();
    ASSERT_EQ(bitmap.getNumMipLevels(), 7u);
    DDSFile* dds = DDSFile::fromBitmap(&bitmap);
    ASSERT_NE(dds, nullptr);
    // Three-byte pixels are widened to four, and the added byte is 255, as the first written pixel
    // shows below.
    EXPECT_EQ(dds->mFormat, GFXFormatR8G8B8X8);
    EXPECT_EQ(dds->mFlags, std::uint32_t(DDSFile::RGBData | DDSFile::HasMips));
    MemStream out(4096);
    ASSERT_TRUE(dds->write(out));
    // The header's 128 bytes, then 5461 pixels of 4 bytes over the seven levels from 64 x 64 to 1
    // x 1.
    ASSERT_EQ(out.getStreamSize(), 128u + 21844u);
    const std::uint8_t* bytes = out.getBuffer();
    // The four basic flags plus pitch (0x8) and mip count (0x20000).
    EXPECT_EQ(ddsWord(bytes, 8), 0x2100Fu);
    EXPECT_EQ(ddsWord(bytes, 20), 256u); // the top level's pitch
    // The pixel flags claim alpha although the format is R8G8B8X8, which is why the file reads
    // back as R8G8B8A8 further down.
    EXPECT_EQ(ddsWord(bytes, 80), 0x41u);
    EXPECT_EQ(ddsWord(bytes, 88), 32u);
    // Texture (0x1000) together with complex (0x8) and mipmap (0x400000), as fits a file with more
    // than one level.
    EXPECT_EQ(ddsWord(bytes, 108), 0x401008u);
    EXPECT_EQ(std::vector<int>(bytes + 128, bytes + 132), (std::vector<int>{1, 2, 3, 255}));

    // What was written reads back.
    DDSFile again;
    ASSERT_TRUE(readDds(again, DdsBytes(bytes, bytes + out.getStreamSize())));
    EXPECT_EQ(again.mMipMapCount, 7u);
    EXPECT_EQ(again.mFormat, GFXFormatR8G8B8A8);
    // The caller owns what fromBitmap returns. Given a null bitmap it returns null.
    delete dds;
    EXPECT_EQ(DDSFile::fromBitmap(nullptr), nullptr);
}

TEST(DDSFile, DXT5nmSwizzle)
{
    std::uint8_t pixels[] = {10, 20, 30, 40, 1, 2, 3, 4, 99};
    std::uint8_t copied[9] = {};
    // The copy has to come first, since applyInPlace overwrites the source.
    ImageUtilDXT5nmSwizzle.copyTo(copied, pixels, sizeof(pixels));
    ImageUtilDXT5nmSwizzle.applyInPlace(pixels, sizeof(pixels));
    // Each pixel r, g, b, a becomes 0, g, 255, r, so 10, 20, 30, 40 turns into 0, 20, 255, 10. The
    // ninth byte is no whole pixel and stays as it was.
    EXPECT_EQ(std::vector<int>(pixels, pixels + 9), (std::vector<int>{0, 20, 255, 10, 0, 2, 255, 1, 99}));
    EXPECT_EQ(std::memcmp(pixels, copied, 8), 0);
}

TEST(DDSFile, CompressToDXTStaysCloseToTheSource)
{
    // DXT1, DXT3 and DXT5 of a smooth gradient, decompressed again by libsquish:
    // the root mean square error of every channel stays below 8 levels of 255
    // (range fit over 5-6-5 end points on a gradient of 8 levels a pixel).
    const std::uint32_t side = 32;
    GBitmap bitmap(side, side, true, GFXFormatR8G8B8A8);
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x)
            ASSERT_TRUE(bitmap.setPixel(
                x, y, ColorI(std::uint8_t(x * 8), std::uint8_t(y * 8), 128, std::uint8_t(255 - x * 4))));
    bitmap.buildMipChain();
    const struct
    {
        GFXFormat format;
        int flags;
        bool alpha;
    } cases[] = {{GFXFormatDXT1, squish::kDxt1, false},
                 {GFXFormatDXT3, squish::kDxt3, true},
                 {GFXFormatDXT5, squish::kDxt5, true}};
    for (const auto& c : cases)
    {
        // Each format starts again from the bitmap, because a file that already holds blocks
        // refuses to be compressed.
        DDSFile* dds = DDSFile::fromBitmap(&bitmap);
        ASSERT_TRUE(dds->compressToDXT(c.format));
        EXPECT_EQ(dds->mFormat, c.format);
        EXPECT_TRUE(dds->mFlags & DDSFile::Compressed);
        std::vector<std::uint8_t> decoded(side * side * 4);
        squish::DecompressImage(decoded.data(), int(side), int(side), dds->mSurfaces[0]->mMips[0], c.flags);
        double squared[4] = {};
        for (std::uint32_t i = 0; i < side * side; ++i)
            for (std::uint32_t k = 0; k < 4; ++k)
            {
                const double diff = double(decoded[4 * i + k]) - double(bitmap.getBits(0)[4 * i + k]);
                squared[k] += diff * diff;
            }
        // Alpha is left out for DXT1, whose case makes no claim about that channel.
        for (std::uint32_t k = 0; k < (c.alpha ? 4u : 3u); ++k)
            EXPECT_LT(std::sqrt(squared[k] / (side * side)), 8.0) << c.format << " channel " << k;
        MemStream out(4096);
        ASSERT_TRUE(dds->write(out));
        // Six levels, from 32 x 32 down to 1 x 1. For DXT1 they take 512 + 128 + 32 + 8 + 8 + 8 =
        // 696 bytes.
        EXPECT_EQ(out.getStreamSize(), 128u + DDSFile::getSizeInBytes(c.format, side, side, 6));
        EXPECT_FALSE(dds->compressToDXT(GFXFormatDXT1)); // already blocks
        delete dds;
    }
    GBitmap rgb(4, 4, false, GFXFormatR8G8B8);
    DDSFile* widened = DDSFile::fromBitmap(&rgb);
    // A target that isn't a block format is refused and leaves the file usable, so the DXT1 call
    // after it succeeds.
    EXPECT_FALSE(widened->compressToDXT(GFXFormatR8G8B8A8));
    EXPECT_TRUE(widened->compressToDXT(GFXFormatDXT1));
    delete widened;
    GBitmap alpha(4, 4, false, GFXFormatA8);
    DDSFile* narrow = DDSFile::fromBitmap(&alpha);
    // A file made from an alpha-only bitmap can't be turned into blocks.
    EXPECT_FALSE(narrow->compressToDXT(GFXFormatDXT5));
    delete narrow;
}

TEST(DDSFile, GetActiveDDSFilesCountsLiveFiles)
{
    test::startScriptEngine();
    const std::string before = test::callScriptFunction("getActiveDDSFiles", {});
    {
        DDSFile one;
        // The script function gives the count as decimal text. Other live files may already be
        // counted, so only the step of one is checked.
        EXPECT_EQ(test::callScriptFunction("getActiveDDSFiles", {}), std::to_string(std::stoi(before) + 1));
    }
    EXPECT_EQ(test::callScriptFunction("getActiveDDSFiles", {}), before);
    test::stopScriptEngine();
}

TEST(DDSFile, ReadsFilesImageMagickWrote)
{
    // Written by ImageMagick (tests/data/gfx/dds/makeDdsFixtures.sh) beside the
    // pixels it decodes from them. A side that is not a multiple of 4 still
    // takes whole blocks: a 6 x 5 DXT1 level is 2 x 2 blocks.
    const struct
    {
        const char* name;
        std::uint32_t width, height, levels;
        GFXFormat format;
        int squishFlags; // 0: uncompressed
        // Only the first entries, as many as there are levels, are compared. For 16 x 8 in DXT5
        // the top level is 4 x 2 blocks of 16 bytes, 128, then 2 x 1 blocks, 32, then one block
        // for each smaller level.
        std::uint32_t levelSizes[5];
    } cases[] = {
        {"dxt1_6x5", 6, 5, 1, GFXFormatDXT1, squish::kDxt1, {32}},
        {"dxt5_16x8_mips", 16, 8, 5, GFXFormatDXT5, squish::kDxt5, {128, 32, 16, 16, 16}},
        {"rgba_8x8_mips", 8, 8, 4, GFXFormatR8G8B8A8, 0, {256, 64, 16, 4}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const DdsBytes bytes = ddsFixture(std::string(c.name) + ".dds");
        const DdsBytes expected = ddsFixture(std::string(c.name) + ".rgba");
        // A fixture that can't be opened comes back empty, and this stops the test before the
        // bytes are read as a header.
        ASSERT_FALSE(bytes.empty());
        ASSERT_EQ(expected.size(), std::size_t(c.width) * c.height * 4);
        test::LogCapture log;
        DDSFile dds;
        MemStream stream(std::uint32_t(bytes.size()), const_cast<std::uint8_t*>(bytes.data()), true, false);
        ASSERT_TRUE(dds.read(stream));
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(stream.getPosition(), bytes.size()); // every level, no more
        EXPECT_EQ(dds.mWidth, c.width);
        EXPECT_EQ(dds.mHeight, c.height);
        EXPECT_EQ(dds.mFormat, c.format);
        ASSERT_EQ(dds.mMipMapCount, c.levels);
        ASSERT_EQ(dds.mSurfaces.size(), 1u);
        ASSERT_EQ(dds.mSurfaces[0]->mMips.size(), c.levels);
        for (std::uint32_t l = 0; l < c.levels; ++l)
        {
            EXPECT_EQ(dds.getSurfaceSize(l), c.levelSizes[l]) << "level " << l;
        }
        std::vector<std::uint8_t> top(expected.size());
        if (c.squishFlags)
            squish::DecompressImage(top.data(), int(c.width), int(c.height), dds.mSurfaces[0]->mMips[0],
                                    c.squishFlags);
        else
            std::memcpy(top.data(), dds.mSurfaces[0]->mMips[0], top.size());
        for (std::size_t p = 0; p < expected.size() / 4; ++p)
        {
            // The uncompressed file stores blue, green, red, alpha (its masks
            // say so); the level keeps the file's bytes.
            const std::uint8_t* want = expected.data() + 4 * p;
            // Gives, for each wanted channel, its place in the file's pixel: red is byte 2, green
            // 1, blue 0, alpha 3. Decompressed blocks are already in red, green, blue, alpha order
            // and skip this.
            const std::uint8_t order[4] = {2, 1, 0, 3};
            for (std::uint32_t k = 0; k < 4; ++k)
            {
                const std::uint8_t got = top[4 * p + (c.squishFlags ? k : order[k])];
                // Two decoders may round interpolated block colours differently, so compressed
                // pixels may be off by 2. Uncompressed ones must match exactly.
                EXPECT_NEAR(int(got), int(want[k]), c.squishFlags ? 2 : 0)
                    << "pixel " << p << " channel " << k;
            }
        }
    }
}
