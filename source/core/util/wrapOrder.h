// Order of 32-bit counters that wrap: millisecond clocks and packet
// sequences. Two values compare by their signed distance, which is right
// across the 2^32 wrap while they are less than 2^31 apart. Every comparison
// of such values goes through these, never through < or > on the raw values.
#pragma once

#include <cstdint>

namespace WrapOrder
{
/// a - b as a signed distance.
constexpr std::int32_t distance(std::uint32_t a, std::uint32_t b)
{
    return static_cast<std::int32_t>(a - b);
}

constexpr bool isAfter(std::uint32_t a, std::uint32_t b)
{
    return distance(a, b) > 0;
}

constexpr bool isAtOrAfter(std::uint32_t a, std::uint32_t b)
{
    return distance(a, b) >= 0;
}
} // namespace WrapOrder
