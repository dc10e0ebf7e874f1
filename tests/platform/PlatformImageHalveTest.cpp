/*
 * Tests halvePixels5551, which shrinks a 16-bit 5-5-5-1 image to half its width and height by
 * averaging 2x2 blocks. Inputs and expected outputs are built with one packing helper, and guard
 * values show where the function must not write.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/platformImageHalve.h"

namespace
{
// Packs red into bits 11-15, green into 6-10, blue into 1-5 and alpha into bit 0. Nothing is
// masked, so a colour above 31 would spill into its neighbour.
std::uint16_t pixel(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a = 0)
{
    return std::uint16_t((r << 11) | (g << 6) | (b << 1) | a);
}
} // namespace

TEST(HalvePixels5551, AveragesEachChannelRoundingDown)
{
    struct Case
    {
        std::uint16_t in[4];
        std::uint16_t expected;
    };
    // The sum is cut, not rounded: red 31+31+31+30 = 123, and 123/4 gives 30. The last row shows
    // that alpha comes out 0 even when all four sources have it set.
    const Case cases[] = {
        {{pixel(31, 0, 0), pixel(31, 0, 0), pixel(31, 0, 0), pixel(31, 0, 0)}, pixel(31, 0, 0)},
        {{pixel(31, 0, 0), pixel(31, 0, 0), pixel(31, 0, 0), pixel(30, 0, 0)}, pixel(30, 0, 0)},
        {{pixel(0, 1, 0), pixel(0, 1, 0), pixel(0, 1, 0), pixel(0, 0, 0)}, pixel(0, 0, 0)},
        {{pixel(0, 0, 4), pixel(0, 0, 8), pixel(0, 0, 12), pixel(0, 0, 16)}, pixel(0, 0, 10)},
        {{pixel(1, 2, 3), pixel(5, 6, 7), pixel(9, 10, 11), pixel(13, 14, 15)}, pixel(7, 8, 9)},
        {{pixel(31, 31, 31, 1), pixel(31, 31, 31, 1), pixel(31, 31, 31, 1), pixel(31, 31, 31, 1)},
         pixel(31, 31, 31, 0)},
    };
    for (const Case& c : cases)
    {
        // Source layout: one 2x2 block is two lines of two pixels.
        std::uint16_t out = 0xFFFF;
        // The two counts are those of the output, so 1, 1 reads four source pixels.
        halvePixels5551(c.in, &out, 1, 1);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(HalvePixels5551, WalksRowsAndColumnsOfTheSourceLayout)
{
    // 4 x 6 source halves to 2 x 3; every source pixel's blue value names its block.
    const std::uint32_t rows = 2, columns = 3;
    std::vector<std::uint16_t> source(rows * 2 * columns * 2);
    for (std::uint32_t y = 0; y < rows * 2; ++y)
        for (std::uint32_t x = 0; x < columns * 2; ++x)
            source[y * columns * 2 + x] = pixel(0, 0, (y / 2) * columns + x / 2, 1);

    // One extra element past the output catches a write beyond the last pixel.
    std::vector<std::uint16_t> out(rows * columns + 1, 0xABCD);
    halvePixels5551(source.data(), out.data(), rows, columns);
    for (std::uint32_t i = 0; i < rows * columns; ++i)
        EXPECT_EQ(out[i], pixel(0, 0, i)) << i;
    EXPECT_EQ(out.back(), 0xABCD);
}

TEST(HalvePixels5551, EmptyDimensionsWriteNothing)
{
    const std::uint16_t source[4] = {};
    std::uint16_t out = 0x1234;
    halvePixels5551(source, &out, 0, 1);
    halvePixels5551(source, &out, 1, 0);
    EXPECT_EQ(out, 0x1234);
}
