// A 39-piece scroll-bar skin for tests: the pieces in one band under a
// separator row, parted by separator columns, 16 pixels wide, each painted
// (entry, 100, 100). Arrows, tracks and the corner are 16 high, each thumb
// piece 4 (a smallest thumb of 12).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/mColor.h"
#include "support/bitmapArraySkin.h"

namespace test
{
inline std::int32_t scrollSkinPieceHeight(std::int32_t entry)
{
    const std::int32_t piece = entry / 3;
    return piece == 2 || piece == 3 || piece == 4 || piece == 8 || piece == 9 || piece == 10 ? 4 : 16;
}

/// The colour of a skin entry's pixels.
inline ColorI scrollSkinColor(std::int32_t entry)
{
    return ColorI(static_cast<std::uint8_t>(entry), 100, 100, 255);
}

/// The skin as PNG bytes; empty when it could not be encoded.
inline std::string scrollSkinPng()
{
    std::vector<Point2I> sizes;
    for (std::int32_t entry = 0; entry < 39; ++entry)
        sizes.push_back(Point2I(16, scrollSkinPieceHeight(entry)));
    return bitmapArrayPng(sizes, scrollSkinColor);
}
} // namespace test
