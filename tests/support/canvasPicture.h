// Pictures the program wrote (canvas screenshots), read back as PNGs by the
// engine's own reader, and their pixels compared within a rounding step.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/bitmap/loaders/bitmapLoaders.h"
#include "math/mColor.h"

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
} // namespace test
