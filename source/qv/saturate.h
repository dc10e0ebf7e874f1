// Whole-number arithmetic on values that came from files: sums are taken in
// 64 bits and brought back into the 32-bit range, so a value at either end
// of the range gives the clamped result, never a wrapped one.
#pragma once

#include <algorithm>
#include <cstdint>

inline std::int32_t saturateToInt32(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}
