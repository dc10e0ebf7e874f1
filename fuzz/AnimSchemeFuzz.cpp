// Reads arbitrary bytes as an animation-scheme file: the stream document,
// then the entries under its root.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "krn_common/streamExtensions.h"
#include "qv/units/animatedObject.h"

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
    // Every stored entry has a main and a weight in range, each is stored
    // once (it costs at least the bytes of its element), and the draws add up.
    std::int64_t draws = 0;
    for (const AnimSchemeEntry& entry : entries)
    {
        draws += entry.weight;
        if (entry.main.isEmpty() || entry.weight < 1 || entry.weight > AnimatedObjectData::MaxChanceMultiplier ||
            entry.drawsEnd != draws)
            __builtin_trap();
    }
    if (entries.size() > size / 4 + 1)
        __builtin_trap();
    fuzz::reachedReader();
    return 0;
}
