/*
 * Checks how ImposterCompose recovers colour and alpha from two captures of one picture, taken
 * over black and over white. An opaque pixel looks alike in both, while a transparent one shows
 * the two backgrounds, so alpha follows from the difference. The first test runs compose and then
 * edgeFill on small bitmaps, the second calls composePixel alone to see the values before the
 * fill, and the last covers refused inputs and moveBlueToAlpha. Results are compared exactly, so
 * rounding is pinned too.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "gfx/bitmap/gBitmap.h"
#include "util/imposterCompose.h"

namespace
{
using Rgb = std::array<std::uint8_t, 3>;
using Rgba = std::array<std::uint8_t, 4>;

struct Placed
{
    std::int32_t x, y;
    Rgb overBlack, overWhite;
};

constexpr std::uint32_t kComposeDim = 16;
constexpr Rgb kBlack = {0, 0, 0};
constexpr Rgb kWhite = {255, 255, 255};

// Writes the placed pixels into both captures, runs compose and then edgeFill, and returns the
// RGBA at (x, y) of the filled image. Coordinates must stay below kComposeDim, since they are
// turned straight into addresses.
Rgba composedAt(const std::vector<Placed>& placed, std::int32_t x, std::int32_t y)
{
    GBitmap black(kComposeDim, kComposeDim, false, GFXFormatR8G8B8);
    GBitmap white(kComposeDim, kComposeDim, false, GFXFormatR8G8B8);
    // Everything else shows the background: nothing covers it.
    black.fill(ColorI(0, 0, 0, 255));
    white.fill(ColorI(255, 255, 255, 255));
    for (const Placed& p : placed)
    {
        // The captures hold three bytes a pixel, so one Rgb covers exactly one pixel.
        std::copy(p.overBlack.begin(), p.overBlack.end(), black.getAddress(p.x, p.y));
        std::copy(p.overWhite.begin(), p.overWhite.end(), white.getAddress(p.x, p.y));
    }
    GBitmap composed(kComposeDim, kComposeDim, false, GFXFormatR8G8B8A8);
    GBitmap image(kComposeDim, kComposeDim, false, GFXFormatR8G8B8A8);
    EXPECT_TRUE(ImposterCompose::compose(black, white, composed));
    EXPECT_TRUE(ImposterCompose::edgeFill(composed, image));
    const std::uint8_t* pixel = image.getAddress(x, y);
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}
} // namespace

TEST(ImposterCompose, AlphaFromBlackAndWhiteCapturesAndTheEdgeFill)
{
    // Two opaque neighbours of the probed pixel (5, 5): their average colour
    // is what a transparent pixel takes.
    const Placed left{4, 5, {200, 100, 50}, {200, 100, 50}};
    const Placed right{6, 5, {100, 50, 150}, {100, 50, 150}};
    struct Case
    {
        const char* what;
        std::vector<Placed> placed;
        std::int32_t x, y;
        Rgba expected;
    };
    // The cut lies between alpha 84 and 85: 255 - (191 - 20) = 84 becomes 0 and the pixel borrows
    // its colour, while 255 - (200 - 30) = 85 survives with its own, 30 * 255 / 85 = 90. Between
    // left and right the borrowed colour is ((200 + 100) / 2, (100 + 50) / 2, (50 + 150) / 2) =
    // (150, 75, 100).
    const Case cases[] = {
        {"opaque keeps its colour with alpha 255", {left, right, {5, 5, {10, 20, 30}, {10, 20, 30}}}, 5, 5,
         {10, 20, 30, 255}},
        {"black over black and white over white is transparent in its neighbours' colour",
         {left, right, {5, 5, kBlack, kWhite}}, 5, 5, {150, 75, 100, 0}},
        {"alpha 84 is dropped", {left, right, {5, 5, {20, 20, 20}, {191, 191, 191}}}, 5, 5, {150, 75, 100, 0}},
        {"alpha 85 is kept with its colour un-premultiplied", {left, right, {5, 5, {30, 30, 30}, {200, 200, 200}}},
         5, 5, {90, 90, 90, 85}},
        {"an alpha-84 neighbour lends no colour", {left, {6, 5, {20, 20, 20}, {191, 191, 191}}}, 5, 5,
         {200, 100, 50, 0}},
        {"neighbours six pixels away count, seven do not",
         {{11, 5, {60, 60, 60}, {60, 60, 60}}, {5, 12, {240, 0, 0}, {240, 0, 0}}}, 5, 5, {60, 60, 60, 0}},
        {"the last row and column lend no colour", {{15, 14, {90, 90, 90}, {90, 90, 90}}}, 14, 14, {0, 0, 0, 0}},
        {"nothing opaque near gives black", {left}, 13, 13, {0, 0, 0, 0}},
        {"brighter over black than over white counts as opaque", {{5, 5, {90, 90, 90}, {30, 30, 30}}}, 5, 5,
         {90, 90, 90, 255}},
    };
    for (const Case& c : cases)
    {
        const Rgba got = composedAt(c.placed, c.x, c.y);
        EXPECT_EQ(got, c.expected) << c.what << ": " << int(got[0]) << " " << int(got[1]) << " " << int(got[2])
                                   << " " << int(got[3]);
    }
}

TEST(ImposterCompose, PixelValuesBeforeTheEdgeFill)
{
    struct Case
    {
        Rgb overBlack, overWhite;
        Rgba expected;
    };
    // Half-covered red rises by 127 in each channel from black to white, so alpha is 255 - 127 =
    // 128 and red is 128 * 255 / 128 = 255. Alpha 84 is still 84 here, because dropping low alpha
    // is left to edgeFill. In the last row the rise is negative and alpha stops at 255.
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}, {10, 20, 30, 255}},
        {kBlack, kWhite, {0, 0, 0, 0}},
        {{20, 20, 20}, {191, 191, 191}, {60, 60, 60, 84}}, // 20 / (252 / 765) = 60.7
        {{30, 30, 30}, {200, 200, 200}, {90, 90, 90, 85}},
        {{128, 0, 0}, {255, 127, 127}, {255, 0, 0, 128}}, // half-covered red
        {{255, 255, 255}, {0, 0, 0}, {255, 255, 255, 255}},
    };
    for (const Case& c : cases)
    {
        Rgba out{};
        ImposterCompose::composePixel(c.overBlack.data(), c.overWhite.data(), out.data());
        EXPECT_EQ(out, c.expected) << int(out[0]) << " " << int(out[1]) << " " << int(out[2]) << " "
                                   << int(out[3]);
    }
}

TEST(ImposterCompose, MismatchedBitmapsAreRefusedAndNormalsMoveBlueIntoAlpha)
{
    GBitmap black(8, 8, false, GFXFormatR8G8B8);
    GBitmap white(8, 4, false, GFXFormatR8G8B8);
    GBitmap composed(8, 8, false, GFXFormatR8G8B8A8);
    GBitmap rgb(8, 8, false, GFXFormatR8G8B8);
    // Refused in turn: captures of different heights, a compose target without alpha, and an
    // edgeFill target without alpha.
    EXPECT_FALSE(ImposterCompose::compose(black, white, composed));
    EXPECT_FALSE(ImposterCompose::compose(black, black, rgb));
    EXPECT_FALSE(ImposterCompose::edgeFill(composed, rgb));

    GBitmap normals(2, 1, false, GFXFormatR8G8B8A8);
    const std::uint8_t pixels[] = {10, 20, 30, 40, 50, 60, 70, 80};
    std::copy(std::begin(pixels), std::end(pixels), normals.getBits());
    ImposterCompose::moveBlueToAlpha(normals);
    // (10, 20, 30, 40) becomes (10, 20, 0, 30): blue overwrites the old alpha 40, which is lost,
    // and is then zero itself.
    const std::vector<std::uint8_t> expected = {10, 20, 0, 30, 50, 60, 0, 70};
    EXPECT_EQ(std::vector<std::uint8_t>(normals.getBits(), normals.getBits() + 8), expected);
}
