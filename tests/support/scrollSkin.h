// A 39-piece scroll-bar skin for tests: the pieces in one band under a
// separator row, parted by separator columns, 16 pixels wide, each painted
// (entry, 100, 100). Arrows, tracks and the corner are 16 high, each thumb
// piece 4 (a smallest thumb of 12).
#pragma once

#include <cstdint>
#include <string>

#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "math/mColor.h"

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
    GBitmap bitmap(39 * 17, 17, false, GFXFormatR8G8B8A8);
    bitmap.fill(ColorI(255, 0, 255, 255));
    for (std::int32_t entry = 0; entry < 39; ++entry)
        for (std::int32_t y = 1; y < 1 + scrollSkinPieceHeight(entry); ++y)
            for (std::int32_t x = entry * 17; x < entry * 17 + 16; ++x)
                (void)bitmap.setPixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                      scrollSkinColor(entry));
    MemStream stream(65536);
    if (!bitmap.writeBitmap("png", stream))
        return std::string();
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}
} // namespace test
