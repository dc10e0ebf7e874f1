// Reads arbitrary bytes as a MNG or JNG file into a bitmap: a bad file must fail the
// read, never crash, hang or allocate beyond the bitmap size limit.
#include <cstddef>
#include <cstdint>

#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/bitmap/loaders/bitmapLoaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFFFFu)
        return 0;
    MemStream stream(std::uint32_t(size), const_cast<std::uint8_t*>(data), true, false);
    GBitmap bitmap;
    (void)readMNG(stream, &bitmap);
    fuzz::reachedReader();
    return 0;
}
