/*
 * Checks GBitmap against exact bytes and sizes: allocation and mip layout, pixel access per
 * format, fills, conversion, copying and mip reduction. Most tests run a table of cases or build
 * small bitmaps whose results can be worked out by hand, while the reduced-copy and 5-5-5-1 tests
 * compare one halving path with another. A log capture is placed around calls whose message
 * matters. The tests build their own bitmaps and share no data, but the last one writes to the
 * global halving pointers and relies on Processor::init to set them again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "gfx/bitmap/bitmapUtils.h"
#include "gfx/bitmap/gBitmap.h"
#include "platform/platformCPU.h"
#include "platform/platformImageHalve.h"
#include "support/logCapture.h"

// Rows are closures because each needs its own setup. The conditions are joined by &&, so they run
// left to right and stop at the first failure; calls that change the bitmap therefore come before
// the checks that read the change.
TEST(GBitmap, EdgeCases)
{
    struct Case
    {
        const char* what;
        std::function<bool()> holds;
    };
    const Case cases[] = {
        {"1 x 1 with mips: two one-pixel levels",
         []
         {
             // A chain has at least two levels here, even when the top level is already one pixel
             // and cannot shrink: 4 + 4 = 8 bytes.
             GBitmap b(1, 1, true, GFXFormatR8G8B8A8);
             return b.getNumMipLevels() == 2 && b.getBits(1) - b.getBits(0) == 4 && b.getByteSize() == 8;
         }},
        {"256 x 64 RGBA with mips: 9 levels, 87,388 bytes",
         []
         {
             // Each side halves until it reaches 1 and then stays there: 256x64, 128x32, 64x16,
             // 32x8, 16x4, 8x2, 4x1, 2x1, 1x1. That is 21,847 pixels of 4 bytes, or 87,388.
             GBitmap b(256, 64, true, GFXFormatR8G8B8A8);
             return b.getNumMipLevels() == 9 && b.getByteSize() == 87388 && b.getWidth(8) == 1;
         }},
        {"new pixels read back as 0xFF bytes",
         []
         {
             GBitmap b(2, 2, false, GFXFormatR8G8B8A8);
             ColorI c;
             return b.getPixel(1, 1, c) && c == ColorI(255, 255, 255, 255);
         }},
        {"R5G6B5: getPixel refuses, setPixel works",
         []
         {
             GBitmap b(1, 1, false, GFXFormatR5G6B5);
             ColorI c;
             return !b.getPixel(0, 0, c) && b.setPixel(0, 0, ColorI(1, 2, 3));
         }},
        {"5-5-5-1 alpha 1 sets the alpha bit",
         []
         {
             GBitmap b(1, 1, false, GFXFormatR5G5B5A1);
             ColorI c;
             return b.setPixel(0, 0, ColorI(1, 2, 3, 1)) && b.getPixel(0, 0, c) && c.alpha == 255;
         }},
        {"fill: opaque keeps transparency off, alpha 254 sets it",
         []
         {
             // The second fill differs by one step of alpha, which shows that any value below 255
             // counts and not just zero.
             GBitmap b(2, 2, false, GFXFormatR8G8B8A8);
             b.fill(ColorI(1, 2, 3, 255));
             const bool opaque = !b.getHasTransparency();
             b.fill(ColorI(1, 2, 3, 254));
             return opaque && b.getHasTransparency();
         }},
        {"RGBX is never transparent",
         []
         {
             GBitmap b(1, 1, false, GFXFormatR8G8B8X8);
             // Byte 3 of an RGBX pixel is padding, so even a zero there must not be taken for
             // alpha.
             b.getBits(0)[3] = 0;
             return !b.scanForTransparency();
         }},
        {"sampleColor: grey for R5G6B5, bottom-right for u = v = 2",
         []
         {
             // The packed bitmap is left at its initial 0xFF bytes, so a grey of 0.5 cannot have
             // come from its pixels; it is the fixed answer for a format that getPixel cannot
             // read.
             GBitmap packed(2, 2, false, GFXFormatR5G6B5);
             GBitmap b(2, 2, false, GFXFormatR8G8B8);
             b.fill(ColorI(0, 0, 0));
             (void)b.setPixel(1, 1, ColorI(255, 0, 0));
             return packed.sampleColor(0.5f, 0.5f) == ColorF(0.5f, 0.5f, 0.5f, 1.0f) &&
                    b.sampleColor(2.0f, 2.0f) == ColorF(1.0f, 0.0f, 0.0f, 1.0f);
         }},
        {"R8G8B8 -> R5G5B5A1 -> R8G8B8 fails",
         []
         {
             GBitmap b(2, 2, false, GFXFormatR8G8B8);
             return b.convertFormat(GFXFormatR5G5B5A1) && !b.convertFormat(GFXFormatR8G8B8) &&
                    b.getFormat() == GFXFormatR5G5B5A1;
         }},
        {"a 2 x 1 reduction gives (11, 21, 31)",
         []
         {
             // The two pixels average to 10.5, 20.5 and 30.5, and the reduction rounds halves up.
             GBitmap b(2, 1, true, GFXFormatR8G8B8);
             (void)b.setPixel(0, 0, ColorI(10, 20, 30));
             (void)b.setPixel(1, 0, ColorI(11, 21, 31));
             b.buildMipChain();
             const std::uint8_t* p = b.getBits(1);
             return p[0] == 11 && p[1] == 21 && p[2] == 31;
         }},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's text
    // names the one that failed.
    for (const Case& c : cases)
        EXPECT_TRUE(c.holds()) << c.what;
}

TEST(GBitmap, AllocationSizesAndLevels)
{
    struct Case
    {
        std::uint32_t width, height;
        bool mips;
        GFXFormat format;
        std::uint32_t levels, bytes, pixelSize;
    };
    // The byte count is the pixels of all levels times the pixel size. For the 5-5-5-1 row that is
    // (4 + 1) * 2 = 10, and for 4096 x 1 it is 4096 + 2048 + ... + 1 = 8191 over 13 levels.
    const Case cases[] = {
        {1, 1, true, GFXFormatR8G8B8, 2, 6, 3},
        {256, 64, true, GFXFormatR8G8B8A8, 9, 87388, 4},
        {4, 4, false, GFXFormatA8, 1, 16, 1},
        {2, 2, true, GFXFormatR5G5B5A1, 2, 10, 2},
        {4096, 1, true, GFXFormatL8, 13, 8191, 1},
        // Every format gets its true pixel size.
        {2, 2, false, GFXFormatA8L8, 1, 8, 2},
        {2, 2, false, GFXFormatL16, 1, 8, 2},
        {2, 2, false, GFXFormatD24S8, 1, 16, 4},
        {2, 2, false, GFXFormatR16G16B16A16F, 1, 32, 8},
        {2, 2, false, GFXFormatR32G32B32A32F, 1, 64, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format);
        GBitmap bitmap(c.width, c.height, c.mips, c.format);
        EXPECT_EQ(bitmap.getNumMipLevels(), c.levels);
        EXPECT_EQ(bitmap.getByteSize(), c.bytes);
        EXPECT_EQ(bitmap.getBytesPerPixel(), c.pixelSize);
        std::uint32_t offset = 0;
        // Levels lie back to back with no padding between them, so each one starts at the sum of
        // the sizes before it and the last one ends at the buffer's end.
        for (std::uint32_t level = 0; level < c.levels; ++level)
        {
            EXPECT_EQ(bitmap.getBits(level) - bitmap.getBits(0), std::ptrdiff_t(offset));
            offset += bitmap.getSurfaceSize(level);
        }
        EXPECT_EQ(offset, c.bytes);
    }
}

TEST(GBitmap, RefusedAllocationsAllocateNothing)
{
    struct Case
    {
        std::uint32_t width, height;
        bool mips;
        GFXFormat format;
    };
    // The refusals cover a compressed format, an empty side, a side that is too long, and chains
    // that are too long. A side of 8192 would need 14 levels, one more than the 4096 row of the
    // previous test, and either side can cause it.
    const Case cases[] = {
        {4, 4, false, GFXFormatDXT1}, {0, 4, false, GFXFormatR8G8B8},   {16385, 1, false, GFXFormatA8},
        {8192, 8, true, GFXFormatA8}, {8, 8192, true, GFXFormatR8G8B8},
    };
    for (const Case& c : cases)
    {
        // The capture has to exist before the bitmap, since the constructor does the logging. A
        // constructor cannot return failure, so a refusal shows as null bits, zero size and one
        // message.
        test::LogCapture log;
        GBitmap bitmap(c.width, c.height, c.mips, c.format);
        EXPECT_EQ(bitmap.getBits(0), nullptr);
        EXPECT_EQ(bitmap.getByteSize(), 0u);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // Without a chain a wide bitmap is fine, and a refused chain for it
    // leaves it as it was.
    GBitmap wide(8192, 2, false, GFXFormatA8);
    EXPECT_EQ(wide.getByteSize(), 16384u);
    // New bytes are 0xFF, so a 42 that is still there after the refused call proves that the old
    // buffer and its contents were kept, not replaced by one of equal size.
    wide.getBits(0)[9] = 42;
    test::LogCapture log;
    EXPECT_FALSE(wide.allocate(8192, 2, true, GFXFormatA8));
    EXPECT_TRUE(log.contains("GBitmap::allocate - mip chain too long (8192 x 2)"));
    EXPECT_EQ(wide.getByteSize(), 16384u);
    EXPECT_EQ(wide.getNumMipLevels(), 1u);
    EXPECT_EQ(wide.getFormat(), GFXFormatA8);
    EXPECT_EQ(wide.getBits(0)[9], 42);
}

// makeReduced(power) must give the same bytes as level `power` of a full chain built from the same
// pixels, and must leave its source as it was.
TEST(GBitmap, ReducedCopyHoldsTheChainsLevel)
{
    for (const GFXFormat format : {GFXFormatR8G8B8, GFXFormatR8G8B8A8, GFXFormatR5G5B5A1})
    {
        SCOPED_TRACE(format);
        GBitmap bitmap(16, 4, false, format);
        // 29 is odd, so the products differ modulo 256 and no byte value repeats within the 256
        // bytes of the largest case. A misplaced pixel therefore shows up.
        for (std::uint32_t i = 0; i < bitmap.getByteSize(); ++i)
            bitmap.getBits(0)[i] = std::uint8_t(i * 29 + 3);
        const GBitmap original(bitmap);
        // The chain is built on a copy, because buildMipChain turns a single-level bitmap into one
        // with all its levels.
        GBitmap chain(bitmap);
        chain.buildMipChain();
        for (std::uint32_t power : {1u, 2u, 4u, 9u})
        {
            const std::unique_ptr<GBitmap> reduced = bitmap.makeReduced(power);
            ASSERT_NE(reduced, nullptr);
            // A 16 x 4 bitmap has five levels, 0 to 4, so a power of 9 stops at level 4, the 1 x 1
            // one. The size checks below are ASSERTs because the byte comparison reads the chain
            // by the reduced copy's size.
            const std::uint32_t level = std::min(power, chain.getNumMipLevels() - 1);
            ASSERT_EQ(reduced->getWidth(), chain.getWidth(level));
            ASSERT_EQ(reduced->getHeight(), chain.getHeight(level));
            EXPECT_EQ(reduced->getNumMipLevels(), 1u);
            EXPECT_EQ(
                std::vector<std::uint8_t>(reduced->getBits(0), reduced->getBits(0) + reduced->getByteSize()),
                std::vector<std::uint8_t>(chain.getBits(level),
                                          chain.getBits(level) + reduced->getByteSize()));
        }
        EXPECT_EQ(
            std::vector<std::uint8_t>(bitmap.getBits(0), bitmap.getBits(0) + bitmap.getByteSize()),
            std::vector<std::uint8_t>(original.getBits(0), original.getBits(0) + original.getByteSize()));
        EXPECT_EQ(bitmap.getNumMipLevels(), 1u);
    }
    // Formats without a reduction, such as A8, give a null result, so callers have to test the
    // pointer.
    GBitmap grey(4, 4, false, GFXFormatA8);
    EXPECT_EQ(grey.makeReduced(1), nullptr);
}

TEST(GBitmap, NewPixelsAreWhiteAndReallocationKeepsBytes)
{
    GBitmap bitmap(3, 2, false, GFXFormatR8G8B8A8);
    ColorI pixel;
    ASSERT_TRUE(bitmap.getPixel(2, 1, pixel));
    EXPECT_EQ(pixel, ColorI(255, 255, 255, 255));
    ASSERT_TRUE(bitmap.setPixel(0, 0, ColorI(1, 2, 3, 4)));
    // Adding a mip chain at the same size and format keeps the top level's bytes. buildMipChain
    // can therefore start from a bitmap that was made without mips.
    ASSERT_TRUE(bitmap.allocate(3, 2, true, GFXFormatR8G8B8A8));
    ASSERT_TRUE(bitmap.getPixel(0, 0, pixel));
    EXPECT_EQ(pixel, ColorI(1, 2, 3, 4));
    EXPECT_EQ(bitmap.getNumMipLevels(), 2u);
}

TEST(GBitmap, PixelAccessByFormat)
{
    struct Case
    {
        GFXFormat format;
        ColorI written;
        bool setOk, getOk;
        ColorI read;
    };
    // A8 and L8 store the written alpha and read it back in all four channels. The 5-5-5-1 colour
    // channels are raw values from 0 to 31 and are not scaled, while its alpha bit reads as 0 or
    // 255. Formats without alpha read as 255. R5G6B5 can be written but not read, and L16 neither.
    const Case cases[] = {
        {GFXFormatA8, ColorI(1, 2, 3, 40), true, true, ColorI(40, 40, 40, 40)},
        {GFXFormatL8, ColorI(1, 2, 3, 41), true, true, ColorI(41, 41, 41, 41)},
        {GFXFormatR5G6B5, ColorI(31, 63, 31, 0), true, false, ColorI()},
        {GFXFormatR5G5B5A1, ColorI(31, 7, 9, 1), true, true, ColorI(31, 7, 9, 255)},
        {GFXFormatR5G5B5A1, ColorI(3, 7, 9, 0), true, true, ColorI(3, 7, 9, 0)},
        {GFXFormatR8G8B8, ColorI(1, 2, 3, 4), true, true, ColorI(1, 2, 3, 255)},
        {GFXFormatR8G8B8X8, ColorI(1, 2, 3, 4), true, true, ColorI(1, 2, 3, 255)},
        {GFXFormatR8G8B8A8, ColorI(1, 2, 3, 4), true, true, ColorI(1, 2, 3, 4)},
        {GFXFormatL16, ColorI(1, 2, 3, 4), false, false, ColorI()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        GBitmap bitmap(2, 2, false, c.format);
        EXPECT_EQ(bitmap.setPixel(1, 1, c.written), c.setOk);
        ColorI read;
        EXPECT_EQ(bitmap.getPixel(1, 1, read), c.getOk);
        if (c.getOk)
        {
            EXPECT_EQ(read, c.read);
        }
        // Coordinates equal to the width or height are the first ones outside, and each axis is
        // tried by itself.
        EXPECT_FALSE(bitmap.setPixel(2, 0, c.written));
        EXPECT_FALSE(bitmap.getPixel(0, 2, read));
    }
    GBitmap packed(1, 1, false, GFXFormatR5G6B5);
    ASSERT_TRUE(packed.setPixel(0, 0, ColorI(1, 2, 3)));
    std::uint16_t value;
    // getPixel refuses this format, so the raw 16 bits are copied out: red in the top five, green
    // in the next six, blue in the lowest five, here 2048 + 64 + 3 = 2115.
    std::memcpy(&value, packed.getBits(0), 2);
    EXPECT_EQ(value, (1 << 11) | (2 << 5) | 3);
}

TEST(GBitmap, FillAndTransparency)
{
    GBitmap bitmap(3, 3, true, GFXFormatR8G8B8A8);
    bitmap.fill(ColorI(10, 20, 30, 255));
    EXPECT_FALSE(bitmap.getHasTransparency());
    ColorI pixel;
    ASSERT_TRUE(bitmap.getPixel(2, 2, pixel));
    EXPECT_EQ(pixel, ColorI(10, 20, 30, 255));
    EXPECT_EQ(bitmap.getBits(1)[0], 0xFF); // lower levels are left alone
    EXPECT_FALSE(bitmap.scanForTransparency());

    bitmap.fill(ColorI(10, 20, 30, 254));
    // The flag kept by fill and the scan over the pixels are separate answers, and they have to
    // agree after each fill.
    EXPECT_TRUE(bitmap.getHasTransparency());
    EXPECT_TRUE(bitmap.scanForTransparency());
    bitmap.fillWhite();
    EXPECT_FALSE(bitmap.getHasTransparency());
    EXPECT_FALSE(bitmap.scanForTransparency());

    GBitmap padded(2, 1, false, GFXFormatR8G8B8X8);
    padded.fill(ColorI(1, 1, 1, 0));
    EXPECT_FALSE(padded.scanForTransparency());
}

TEST(GBitmap, SampleColor)
{
    GBitmap packed(2, 2, false, GFXFormatR5G6B5);
    EXPECT_EQ(packed.sampleColor(0.3f, 0.3f), ColorF(0.5f, 0.5f, 0.5f, 1.0f));

    GBitmap bitmap(2, 2, false, GFXFormatR8G8B8);
    bitmap.fill(ColorI(0, 0, 0));
    ASSERT_TRUE(bitmap.setPixel(1, 1, ColorI(255, 51, 0)));
    // Coordinates beyond 1 are held at the last pixel and negative ones at the first. Channels are
    // divided by 255, so 51 gives 0.2.
    EXPECT_EQ(bitmap.sampleColor(2.0f, 2.0f), ColorF(1.0f, 0.2f, 0.0f, 1.0f));
    EXPECT_EQ(bitmap.sampleColor(-1.0f, 0.0f), ColorF(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST(GBitmap, ConvertFormat)
{
    GBitmap rgb(2, 2, true, GFXFormatR8G8B8);
    rgb.fill(ColorI(255, 128, 8));
    ASSERT_TRUE(rgb.convertFormat(GFXFormatR8G8B8));
    ASSERT_TRUE(rgb.convertFormat(GFXFormatR5G5B5A1));
    EXPECT_EQ(rgb.getBytesPerPixel(), 2u);
    // The chain held (4 + 1) * 3 = 15 bytes and now needs 10. Converting in place moves level 1
    // from offset 12 to 4 * 2 = 8, so level pointers taken before a conversion are no longer
    // right.
    EXPECT_EQ(rgb.getByteSize(), 15u); // the buffer keeps its size
    EXPECT_EQ(rgb.getBits(1) - rgb.getBits(0), 8);
    ColorI pixel;
    ASSERT_TRUE(rgb.getPixel(1, 1, pixel));
    // Eight-bit channels lose their low three bits: 255 becomes 31, 128 becomes 16 and 8 becomes
    // 1. The alpha bit is set, as RGB is opaque.
    EXPECT_EQ(pixel, ColorI(31, 16, 1, 255));
    EXPECT_FALSE(rgb.convertFormat(GFXFormatR8G8B8));
    EXPECT_EQ(rgb.getFormat(), GFXFormatR5G5B5A1);

    GBitmap alpha(2, 1, false, GFXFormatA8);
    alpha.getBits(0)[1] = 77;
    ASSERT_TRUE(alpha.convertFormat(GFXFormatR8G8B8A8));
    ASSERT_TRUE(alpha.getPixel(1, 0, pixel));
    // Converting A8 puts the value in alpha over black, unlike getPixel on A8, which repeats it in
    // all channels.
    EXPECT_EQ(pixel, ColorI(0, 0, 0, 77));
    EXPECT_EQ(alpha.getByteSize(), 8u);

    // Going through RGB drops the fourth byte, so the alpha of 77 is lost and comes back as 255.
    ASSERT_TRUE(alpha.convertFormat(GFXFormatR8G8B8X8));
    ASSERT_TRUE(alpha.convertFormat(GFXFormatR8G8B8));
    EXPECT_EQ(alpha.getByteSize(), 6u);
    ASSERT_TRUE(alpha.convertFormat(GFXFormatR8G8B8A8));
    ASSERT_TRUE(alpha.getPixel(1, 0, pixel));
    EXPECT_EQ(pixel, ColorI(0, 0, 0, 255));
    EXPECT_FALSE(alpha.convertFormat(GFXFormatL8));
}

TEST(GBitmap, ReductionsRoundAndPairThinLevels)
{
    const std::uint8_t row[] = {10, 20, 30, 11, 21, 31};
    std::uint8_t out[3] = {};
    // The last two arguments are the source's height and then its width, so this row is 1 high and
    // 2 wide. Along a side of length 1 there is no second row to average, and just the two pixels
    // are paired.
    reduceMipRGB(row, out, 1, 2);
    EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{11, 21, 31}));

    const std::uint8_t column[] = {0, 0, 0, 0, 1, 2, 3, 4};
    std::uint8_t pair[4] = {};
    reduceMipRGBA(column, pair, 2, 1);
    // The halves round up here too: 0.5 gives 1 and 1.5 gives 2, while the even sums 2 and 4
    // divide exactly.
    EXPECT_EQ(std::vector<int>(pair, pair + 4), (std::vector<int>{1, 1, 2, 2}));

    // Thin 5-5-5-1 levels truncate and clear alpha.
    const std::uint16_t thin[] = {std::uint16_t(3 << 11 | 1), std::uint16_t(4 << 11 | 1)};
    std::uint16_t halved = 0xFFFF;
    reduceMip5551(thin, &halved, 1, 2);
    EXPECT_EQ(halved, 3 << 11);
    reduceMip5551(thin, &halved, 2, 1);
    EXPECT_EQ(halved, 3 << 11);
}

TEST(GBitmap, Halved5551LevelsMatchThePlatformRoutine)
{
    GBitmap bitmap(8, 4, true, GFXFormatR5G5B5A1);
    std::uint32_t seed = 12345;
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
        {
            // A fixed seed and wrapping unsigned arithmetic give the same pixels on each run. The
            // three shifts take neighbouring five-bit fields, so the channels share no bits.
            seed = seed * 1103515245u + 12345u;
            ASSERT_TRUE(
                bitmap.setPixel(x, y, ColorI((seed >> 8) & 31, (seed >> 13) & 31, (seed >> 18) & 31, 1)));
        }
    bitmap.buildMipChain();
    // 8x4 -> 4x2 -> 2x1 -> 1x1: the first two steps start from at least 2 x 2.
    for (std::uint32_t level = 1; level <= 2; ++level)
    {
        std::vector<std::uint16_t> expected(bitmap.getWidth(level) * bitmap.getHeight(level));
        // halvePixels5551 is given the height and width of the level it writes, whereas the
        // reduceMip functions above are given those of the level they read.
        halvePixels5551(reinterpret_cast<const std::uint16_t*>(bitmap.getBits(level - 1)), expected.data(),
                        bitmap.getHeight(level), bitmap.getWidth(level));
        EXPECT_EQ(std::memcmp(expected.data(), bitmap.getBits(level), expected.size() * 2), 0) << level;
    }
}

TEST(GBitmap, BuildMipChainAveragesRGBA)
{
    GBitmap bitmap(2, 2, false, GFXFormatR8G8B8A8);
    ASSERT_TRUE(bitmap.setPixel(0, 0, ColorI(0, 0, 0, 0)));
    ASSERT_TRUE(bitmap.setPixel(1, 0, ColorI(1, 0, 0, 0)));
    ASSERT_TRUE(bitmap.setPixel(0, 1, ColorI(0, 0, 0, 0)));
    ASSERT_TRUE(bitmap.setPixel(1, 1, ColorI(1, 4, 0, 255)));
    bitmap.buildMipChain();
    ASSERT_EQ(bitmap.getNumMipLevels(), 2u);
    const std::uint8_t* level = bitmap.getBits(1);
    // The sums are 2, 4, 0 and 255 over four pixels, so 0.5 rounds to 1 and 63.75 to 64. Alpha is
    // averaged like the colours.
    EXPECT_EQ(std::vector<int>(level, level + 4), (std::vector<int>{1, 1, 0, 64}));
}

TEST(GBitmap, CopyRectAndCopyChannel)
{
    GBitmap source(4, 4, false, GFXFormatR8G8B8);
    source.fill(ColorI(0, 0, 0));
    ASSERT_TRUE(source.setPixel(2, 1, ColorI(9, 8, 7)));
    GBitmap destination(4, 4, true, GFXFormatR8G8B8);
    // The rectangle's corner (2, 1) lands on pixel (0, 0) of level 1, which is 2 x 2 and so just
    // large enough for it.
    destination.copyRect(&source, RectI(2, 1, 2, 2), Point2I(0, 0), 1);
    EXPECT_EQ(std::vector<int>(destination.getBits(1), destination.getBits(1) + 3),
              (std::vector<int>{9, 8, 7}));

    // Rectangles outside either bitmap, or formats that differ, copy nothing.
    GBitmap untouched(2, 2, false, GFXFormatR8G8B8);
    // In turn: the source rectangle ends at 5 of 4, the destination at 3 of 2, and the height is
    // zero. The copy is not clipped to the part that fits.
    untouched.copyRect(&source, RectI(3, 3, 2, 2), Point2I(0, 0));
    untouched.copyRect(&source, RectI(0, 0, 2, 2), Point2I(1, 0));
    untouched.copyRect(&source, RectI(0, 0, 2, 0), Point2I(0, 0));
    GBitmap other(4, 4, false, GFXFormatR8G8B8A8);
    other.copyRect(&source, RectI(0, 0, 1, 1), Point2I(0, 0));
    ColorI pixel;
    ASSERT_TRUE(untouched.getPixel(0, 0, pixel));
    EXPECT_EQ(pixel, ColorI(255, 255, 255));

    GBitmap alpha(4, 4, false, GFXFormatA8);
    ASSERT_TRUE(source.copyChannel(1, &alpha));
    // Channel 1 is green, 8 at pixel (2, 1), and A8 has one byte per pixel, so it lands at 1 * 4 +
    // 2.
    EXPECT_EQ(alpha.getBits(0)[4 + 2], 8);
    GBitmap small(2, 2, false, GFXFormatA8);
    // The source's red is 0 in this corner, so a byte still at 0xFF shows that the refused copy
    // wrote nothing.
    small.fillWhite();
    EXPECT_FALSE(source.copyChannel(0, &small));
    EXPECT_EQ(small.getBits(0)[0], 0xFF);
    EXPECT_FALSE(source.copyChannel(3, &alpha));
}

TEST(GBitmap, CopyConstructorIsDeep)
{
    GBitmap original(2, 2, true, GFXFormatR8G8B8A8);
    original.fill(ColorI(1, 2, 3, 4));
    GBitmap copy(original);
    // Refilling the original after the copy would show through if the two shared a buffer. The
    // transparency flag and the level count have to come along as well.
    original.fill(ColorI(9, 9, 9, 9));
    ColorI pixel;
    ASSERT_TRUE(copy.getPixel(1, 1, pixel));
    EXPECT_EQ(pixel, ColorI(1, 2, 3, 4));
    EXPECT_TRUE(copy.getHasTransparency());
    EXPECT_EQ(copy.getNumMipLevels(), 2u);
}

namespace
{
// These match the signatures of the global halving pointers so that they can be assigned to them.
// The test compares addresses and does not call them.
void halveNothing(const std::uint16_t*, std::uint16_t*, std::uint32_t, std::uint32_t) {}
void reduceNothing(const void*, void*, std::uint32_t, std::uint32_t) {}
} // namespace

// Processor::init has to set the pointers even when it can read no processor details. Were it to
// leave them alone, later tests in the same process would halve with functions that write nothing.
TEST(GBitmap, ProcessorInitPointsTheHalvingEntries)
{
    bitmapHalve5551 = halveNothing;
    bitmapReduceRGB = reduceNothing;
    // Paths that do not exist keep the result independent of the machine that runs the test.
    ProcessorSources missing;
    missing.cpuFolder = "/nonexistent/cpu";
    missing.cpuInfoFile = "/nonexistent/cpuinfo";
    {
        test::LogCapture log;
        Processor::init(missing);
    }
    EXPECT_EQ(bitmapHalve5551, &halvePixels5551);
    EXPECT_EQ(bitmapReduceRGB, &reduceMipRGB);
    EXPECT_EQ(bitmapReduceRGBA, &reduceMipRGBA);
}
