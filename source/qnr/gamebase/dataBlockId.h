// How a datablock reference travels in a datablock's or an object's network
// form: a presence bit, then the id less the first datablock id in 14 bits.
#pragma once

#include <cstdint>

#include "console/sim/sim.h"
#include "console/sim/simObject.h"
#include "core/stream/bitStream.h"

constexpr std::int32_t kDataBlockIdBits = 14;

inline void writeDataBlockId(BitStream* stream, const SimObject* block)
{
    if (stream->writeFlag(block != nullptr))
        stream->writeInt(static_cast<std::int32_t>(block->getId() - Sim::DataBlockObjectIdFirst),
                         kDataBlockIdBits);
}

/// A present id is stored in id; an absent one leaves it alone. False when
/// the stream ran short.
inline bool readDataBlockId(BitStream* stream, std::int32_t& id)
{
    const bool present = stream->readFlag();
    if (!present || stream->hasError())
        return !stream->hasError();
    const std::int32_t value = stream->readInt(kDataBlockIdBits);
    if (stream->hasError())
        return false;
    id = value + static_cast<std::int32_t>(Sim::DataBlockObjectIdFirst);
    return true;
}
