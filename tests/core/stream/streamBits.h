// A bit stream's written bits as text, for tests that check bit layouts.
#pragma once

#include <cstdint>
#include <string>

#include "core/stream/bitStream.h"

namespace test
{
/// The stream's bits up to its position, in stream order, as '0' and '1'.
inline std::string streamBits(BitStream& stream)
{
    std::string bits;
    const std::uint8_t* data = stream.getBuffer();
    for (std::int32_t i = 0; i < stream.getBitPosition(); ++i)
        bits += ((data[i >> 3] >> (i & 7)) & 1) ? '1' : '0';
    return bits;
}
} // namespace test
