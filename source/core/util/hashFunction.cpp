// Bob Jenkins' lookup2 hash.
#include "core/util/hashFunction.h"

namespace
{
// clang-format off
inline void mix(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c)
{
    // Each step changes one word using the other two, with unsigned wraparound, and can be undone,
    // so no two states merge. The shifts and the order of the nine steps fix the result; changing
    // one changes the hash values.
    a -= b; a -= c; a ^= (c >> 13);
    b -= c; b -= a; b ^= (a << 8);
    c -= a; c -= b; c ^= (b >> 13);
    a -= b; a -= c; a ^= (c >> 12);
    b -= c; b -= a; b ^= (a << 16);
    c -= a; c -= b; c ^= (b >> 5);
    a -= b; a -= c; a ^= (c >> 3);
    b -= c; b -= a; b ^= (a << 10);
    c -= a; c -= b; c ^= (b >> 15);
}
// clang-format on

inline std::uint32_t word(const std::uint8_t* k)
{
    // Little-endian assembly regardless of the host, so the hash is the same everywhere.
    return std::uint32_t(k[0]) | (std::uint32_t(k[1]) << 8) | (std::uint32_t(k[2]) << 16) |
           (std::uint32_t(k[3]) << 24);
}
} // namespace

std::uint32_t hashBytes(const void* bytes, std::size_t length)
{
    const std::uint8_t* k = static_cast<const std::uint8_t*>(bytes);
    std::uint32_t a = 0x9E3779B9u;
    std::uint32_t b = 0x9E3779B9u;
    std::uint32_t c = 0;
    std::size_t remaining = length;

    // Exactly 12 bytes go through here whole and leave remaining at 0; the length and the closing
    // mix still follow.
    while (remaining >= 12)
    {
        a += word(k);
        b += word(k + 4);
        c += word(k + 8);
        mix(a, b, c);
        k += 12;
        remaining -= 12;
    }

    // The low byte of c is reserved for the length.
    c += static_cast<std::uint32_t>(length);
    // Enters at the count of leftover bytes and falls through to the first. With 6 left, k[5] and
    // k[4] go into b, then k[3] down to k[0] fill a. Bytes for c start at shift 8, above the
    // length.
    switch (remaining)
    {
    case 11:
        c += std::uint32_t(k[10]) << 24;
        [[fallthrough]];
    case 10:
        c += std::uint32_t(k[9]) << 16;
        [[fallthrough]];
    case 9:
        c += std::uint32_t(k[8]) << 8;
        [[fallthrough]];
    case 8:
        b += std::uint32_t(k[7]) << 24;
        [[fallthrough]];
    case 7:
        b += std::uint32_t(k[6]) << 16;
        [[fallthrough]];
    case 6:
        b += std::uint32_t(k[5]) << 8;
        [[fallthrough]];
    case 5:
        b += k[4];
        [[fallthrough]];
    case 4:
        a += std::uint32_t(k[3]) << 24;
        [[fallthrough]];
    case 3:
        a += std::uint32_t(k[2]) << 16;
        [[fallthrough]];
    case 2:
        a += std::uint32_t(k[1]) << 8;
        [[fallthrough]];
    case 1:
        a += k[0];
        break;
    default:
        break;
    }
    // Runs even with no tail, so empty input also returns a mixed value.
    mix(a, b, c);
    return c;
}
