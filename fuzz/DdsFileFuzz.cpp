// Reads arbitrary bytes as a DDS file: a bad header is refused, a cut level is
// zero-filled, and nothing crashes, hangs or allocates without bound.
#include <cstddef>
#include <cstdint>

#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "gfx/bitmap/ddsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFFFFu)
        return 0;
    MemStream stream(std::uint32_t(size), const_cast<std::uint8_t*>(data), true, false);
    DDSFile dds;
    if (dds.read(stream) && !dds.mSurfaces.empty() && dds.mSurfaces[0])
    {
        // A copy walks every level the read produced.
        DDSFile copy(dds);
        (void)copy;
    }
    fuzz::reachedReader();
    return 0;
}
