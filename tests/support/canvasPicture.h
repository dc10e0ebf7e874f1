// Pictures the program wrote (canvas screenshots), read back as PNGs by the
// engine's own reader: their pixels compared within a rounding step, or
// counted by colour.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/bitmap/loaders/bitmapLoaders.h"
#include "math/mColor.h"
#include "math/mRect.h"
#include "support/solidPng.h"

namespace test
{
/// Null when the file is missing or no PNG.
inline std::unique_ptr<GBitmap> readCanvasPicture(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto bitmap = std::make_unique<GBitmap>();
    MemStream stream(std::uint32_t(bytes.size()), bytes.data(), true, false);
    if (bytes.empty() || !readPNG(stream, bitmap.get()))
        return nullptr;
    return bitmap;
}

inline void expectCanvasPixel(const GBitmap& picture, std::uint32_t x, std::uint32_t y, ColorI expected,
                              const char* what)
{
    ColorI pixel;
    ASSERT_TRUE(picture.getPixel(x, y, pixel)) << what;
    EXPECT_NEAR(pixel.red, expected.red, 2) << what << " at " << x << "," << y;
    EXPECT_NEAR(pixel.green, expected.green, 2) << what << " at " << x << "," << y;
    EXPECT_NEAR(pixel.blue, expected.blue, 2) << what << " at " << x << "," << y;
}

/// Pixels of the area within tolerance of the colour in each channel.
inline std::uint32_t countCanvasPixels(const GBitmap& picture, const RectI& area, ColorI color,
                                       int tolerance = 2)
{
    std::uint32_t count = 0;
    for (std::int32_t y = area.point.y; y < area.point.y + area.extent.y; ++y)
        for (std::int32_t x = area.point.x; x < area.point.x + area.extent.x; ++x)
        {
            ColorI pixel;
            if (picture.getPixel(std::uint32_t(x), std::uint32_t(y), pixel) &&
                std::abs(pixel.red - color.red) <= tolerance &&
                std::abs(pixel.green - color.green) <= tolerance &&
                std::abs(pixel.blue - color.blue) <= tolerance)
                ++count;
        }
    return count;
}
} // namespace test
