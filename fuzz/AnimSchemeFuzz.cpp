// Reads arbitrary bytes as an animation-scheme file: the stream document,
// then the entries under its root.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "krn_common/streamExtensions.h"
#include "qnr/units/animatedObject.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFFFFu)
        return 0;
    MemStream stream(std::uint32_t(size), const_cast<std::uint8_t*>(data), true, false);
    StreamEx::TiXmlStreamDocument document;
    if (!document.loadStream(stream))
        return 0;
    const TiXmlElement* root = document.FirstChildElement();
    if (!root)
        return 0;
    std::vector<AnimSchemeEntry> entries;
    AnimatedObjectData::readSchemeEntries(*root, entries);
    // Every stored entry has a main, and no entry is stored more than its
    // weight allows: each costs at least the bytes of its element.
    for (const AnimSchemeEntry& entry : entries)
        if (entry.main.isEmpty())
            __builtin_trap();
    if (entries.size() > std::size_t(AnimatedObjectData::MaxChanceMultiplier) * (size / 4 + 1))
        __builtin_trap();
    fuzz::reachedReader();
    return 0;
}
