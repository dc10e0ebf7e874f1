// The checks that the game's save records make on bytes read back: a count
// is believed only when the bytes left can hold that many elements, so a
// damaged record never sizes a list beyond its own length.
#pragma once

#include <cstdint>

#include "core/stream/stream.h"

namespace SaveRead
{
inline std::uint64_t bytesLeft(Stream& stream)
{
    const std::uint64_t size = stream.getStreamSize();
    const std::uint64_t position = stream.getPosition();
    return size > position ? size - position : 0;
}

/// Whether count elements of at least elementBytes each fit in the rest.
inline bool fits(Stream& stream, std::uint64_t count, std::uint32_t elementBytes)
{
    return count * elementBytes <= bytesLeft(stream);
}

/// A byte read as a flag, any non-zero byte true; the flag keeps its value
/// when the byte is missing.
inline bool readFlag(Stream& stream, bool& flag)
{
    std::uint8_t byte = 0;
    if (!stream.read(&byte))
        return false;
    flag = byte != 0;
    return true;
}
} // namespace SaveRead
