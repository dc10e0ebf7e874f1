// Reading the raw floats of the effects' network forms: a value that is
// not finite never replaces the one held.
#pragma once

#include <cmath>

#include "core/stream/bitStream.h"

/// Reads 32 raw bits into value when they hold a finite float.
inline void readFiniteFloat(BitStream* stream, float& value)
{
    float read = value;
    if (stream->read(&read) && std::isfinite(read))
        value = read;
}
