// Pictures of one colour, as PNG bytes, for a program or a benchmark to
// show: where one shows, its colour can be counted on the screen.
#pragma once

#include <cstdint>
#include <string>

#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/bitmap/loaders/bitmapLoaders.h"
#include "math/mColor.h"

namespace test
{
/// A PNG of w x h pixels all of the colour; empty when it cannot be written.
inline std::string solidPngBytes(std::uint32_t w, std::uint32_t h, ColorI color)
{
    GBitmap bitmap(w, h, false, GFXFormatR8G8B8A8);
    bitmap.fill(color);
    MemStream stream(1 << 16);
    if (!writePNG(&bitmap, stream, 6))
        return std::string();
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}
} // namespace test
