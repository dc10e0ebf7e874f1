// What the image readers share: the bound on what a file can decode to.
#include "gfx/bitmap/loaders/bitmapLoaders.h"

#include <algorithm>

#include "core/stream/stream.h"

namespace
{
/// Decoded bytes any file may have whatever its size.
constexpr std::uint64_t c_bitmapDataSlack = 1 << 16;
} // namespace

std::uint64_t bitmapBytesLeft(Stream& stream)
{
    if (!stream.hasCapability(Stream::CanPosition))
        return ~std::uint64_t(0) / 4096;
    return stream.getStreamSize() - std::min(stream.getPosition(), stream.getStreamSize());
}

bool bitmapFitsData(std::uint64_t imageBytes, std::uint64_t dataBytes, std::uint64_t expansion)
{
    return imageBytes <= dataBytes * expansion + c_bitmapDataSlack;
}
