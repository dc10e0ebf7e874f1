// A picture the program wrote as PNG, read back with the engine's own PNG
// reader, and its pixels counted by colour.
#pragma once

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
