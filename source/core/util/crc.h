// CRC-32 (the zip and PNG checksum, reflected polynomial 0xEDB88320).
#pragma once

#include <cstddef>
#include <cstdint>

/// Builds the 256-entry table unless it is built. calculateCrc32 calls it
/// itself; calling it early only moves the cost. Safe from any thread.
void initCrc32Table();

/// Runs length bytes through the CRC starting from crc and returns the new
/// running value. The caller does the pre- and post-inversion: the standard
/// CRC-32 of a buffer is calculateCrc32(data, n, 0xFFFFFFFF) ^ 0xFFFFFFFF.
/// Null is allowed when length is 0.
std::uint32_t calculateCrc32(const void* bytes, std::size_t length, std::uint32_t crc);
