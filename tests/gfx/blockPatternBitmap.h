// A large bitmap whose every 2 x 2 block holds one colour, so that halving it
// gives exactly the block's colour at the block's place: the texture
// reduction tests of every device check their pixels against it.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "gfx/bitmap/gBitmap.h"
#include "math/mColor.h"

namespace test
{
/// The colour of block (x, y), and so of pixel (x, y) of the halved bitmap.
inline ColorI blockPatternColour(std::uint32_t x, std::uint32_t y)
{
    return ColorI(std::uint8_t(x * 7 + y), std::uint8_t(x ^ (y * 3)), std::uint8_t(x + y * 5));
}

/// An R8G8B8 bitmap of size x size pixels in 2 x 2 blocks.
inline std::unique_ptr<GBitmap> makeBlockPatternBitmap(std::uint32_t size)
{
    auto bitmap = std::make_unique<GBitmap>(size, size, false, GFXFormatR8G8B8);
    for (std::uint32_t y = 0; y < size; ++y)
    {
        std::uint8_t* row = bitmap->getAddress(0, std::int32_t(y));
        // The second row of a block repeats the first.
        if (y % 2 == 1)
        {
            std::memcpy(row, bitmap->getAddress(0, std::int32_t(y - 1)), std::size_t(size) * 3);
            continue;
        }
        for (std::uint32_t x = 0; x < size; x += 2)
        {
            const ColorI colour = blockPatternColour(x / 2, y / 2);
            const std::uint8_t pixel[3] = {colour.red, colour.green, colour.blue};
            std::memcpy(row + std::size_t(x) * 3, pixel, 3);
            if (x + 1 < size)
                std::memcpy(row + std::size_t(x + 1) * 3, pixel, 3);
        }
    }
    return bitmap;
}

/// A hash of a sample of the top level's bytes, to see that a bitmap is unchanged.
inline std::uint64_t bitmapSampleHash(const GBitmap& bitmap)
{
    std::uint64_t hash = 1469598103934665603ull;
    const std::uint8_t* bytes = bitmap.getBits(0);
    for (std::uint32_t i = 0; i < bitmap.getByteSize(); i += 61)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}
} // namespace test
