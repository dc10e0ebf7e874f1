// Skins for the controls drawn from a profile's bitmap array: pieces of the
// sizes a test gives, side by side in one band under a separator row and
// parted by separator columns, each painted a colour of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "math/mColor.h"
#include "math/mPoint2.h"

namespace test
{
/// The skin as PNG bytes; empty when it could not be encoded.
inline std::string bitmapArrayPng(const std::vector<Point2I>& sizes,
                                  const std::function<ColorI(std::int32_t)>& colorOf)
{
    std::int32_t width = 1;
    std::int32_t height = 1;
    for (const Point2I& size : sizes)
    {
        width += size.x + 1;
        height = std::max(height, size.y + 2);
    }
    GBitmap bitmap(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), false,
                   GFXFormatR8G8B8A8);
    bitmap.fill(ColorI(255, 0, 255, 255));
    std::int32_t left = 0;
    for (std::size_t entry = 0; entry < sizes.size(); ++entry)
    {
        const ColorI color = colorOf(static_cast<std::int32_t>(entry));
        for (std::int32_t y = 1; y < 1 + sizes[entry].y; ++y)
            for (std::int32_t x = left; x < left + sizes[entry].x; ++x)
                (void)bitmap.setPixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), color);
        left += sizes[entry].x + 1;
    }
    MemStream stream(static_cast<std::uint32_t>(width * height * 4 + 4096));
    if (!bitmap.writeBitmap("png", stream))
        return std::string();
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}

/// The window skin of the program tests: title buttons 14 x 16 (a title bar
/// of 20), top pieces 8 x 20, side pieces 4 wide, bottom pieces 4 high;
/// piece n is (10 n, 50, 200).
inline std::string windowSkinPng()
{
    std::vector<Point2I> sizes;
    for (int i = 0; i < 23; ++i)
        sizes.push_back(i < 12   ? Point2I(14, 16)
                        : i < 18 ? Point2I(8, 20)
                        : i < 20 ? Point2I(4, 8)
                                 : Point2I(4, 4));
    return bitmapArrayPng(sizes,
                          [](std::int32_t entry) { return ColorI(std::uint8_t(entry * 10), 50, 200, 255); });
}
} // namespace test
