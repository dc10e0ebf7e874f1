// The engine's fixed byte hash: keys every engine hash table and the cached
// hashes of String. The values must never change, since hashes can outlive a
// run (caches, saved tables).
#pragma once

#include <cstddef>
#include <cstdint>

/// Bob Jenkins' lookup2 hash of length bytes with the initial value 0
/// (a and b start at 0x9E3779B9). Null is allowed when length is 0.
std::uint32_t hashBytes(const void* bytes, std::size_t length);
