// The engine's 128-bit identifier for persistent objects and assets, with its
// fixed 36-character text form. New identifiers are time-based.
#pragma once

#include <cstdint>

#include "core/util/str.h"

namespace Quenor
{
/// A plain 16-byte value; all zero is the null identifier. Fields follow the
/// time-based layout: time low, time middle, time high and version, clock
/// sequence high and variant, clock sequence low, node.
struct UUID
{
    std::uint32_t a = 0;
    std::uint16_t b = 0;
    std::uint16_t c = 0;
    std::uint8_t d = 0;
    std::uint8_t e = 0;
    std::uint8_t f[6] = {};

    bool isNull() const;
    friend bool operator==(const UUID& x, const UUID& y);

    /// A new time-based (version 1) identifier, unique within the process.
    /// Thread: one thread at a time (the generator state is unlocked).
    static UUID generate();

    /// The text form "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower-case hex.
    String toString() const;

    /// Parses the text form (hex digits in either case). Returns 0 and sets
    /// out, or -1 on malformed text (null included) leaving out unchanged.
    static int fromString(const char* text, UUID& out);
    /// The same, setting this identifier to null on failure.
    bool fromString(const char* text);

    /// The sum of a, b, c and the eight bytes d, e and f: a hash-table key.
    std::uint32_t getHash() const;
};
static_assert(sizeof(UUID) == 16, "UUID is a 16-byte value");

namespace UUIDGenerator
{
/// The time in 100-nanosecond units since 1582-10-15, as generate reads it.
using TimeSource = std::uint64_t (*)();
/// Replaces the clock generate reads (null restores the system clock).
/// Lets the in-tick counting be checked without racing the real clock.
void setTimeSource(TimeSource source);
/// The system clock in the units above.
std::uint64_t systemTime();
} // namespace UUIDGenerator
} // namespace Quenor

/// UUID keys hash with getHash.
template <>
struct HashKeyTraits<Quenor::UUID>
{
    static std::uint32_t hash(const Quenor::UUID& key) { return key.getHash(); }
    static bool equal(const Quenor::UUID& x, const Quenor::UUID& y) { return x == y; }
};
