// Reads arbitrary bytes as a font cache file: a bad file must fail the read
// (the engine then rebuilds the font), never crash, hang or allocate beyond
// what the bytes can describe.
#include <cstddef>
#include <cstdint>

#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "gfx/gFont.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFFFFu)
        return 0;
    MemStream stream(std::uint32_t(size), const_cast<std::uint8_t*>(data), true, false);
    GFont font;
    if (font.read(stream))
    {
        // A font that reads must stay usable: measure what it maps.
        static const char16_t kText[] = u"The quick brown fox\tjumps";
        (void)font.measureTextTight(kText, sizeof(kText) / sizeof(kText[0]) - 1);
        (void)font.findBreak(kText, sizeof(kText) / sizeof(kText[0]) - 1, 40, true);
    }
    fuzz::reachedReader();
    return 0;
}
