// Reads arbitrary bytes as an item-text file into the language's item texts.
#include <cstddef>
#include <cstdint>

#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "qv/gameLanguage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFFFFu)
        return 0;
    MemStream stream(std::uint32_t(size), const_cast<std::uint8_t*>(data), true, false);
    GameLanguage language;
    if (!language.loadItemsText(stream, true))
        return 0;
    // Every stored entry cost at least the bytes of its element.
    if (language.mItemTexts.size() > size / 4 + 1)
        __builtin_trap();
    fuzz::reachedReader();
    return 0;
}
