// A saved game's checksum word put right after a test changed its bytes, so
// that what the test altered is what the reader meets, not the checksum.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace test
{
/// Files of this version and later carry the checksum word after the header.
constexpr std::uint32_t SaveChecksumVersion = 222;

/// Rewrites the checksum word of a save of a version that has one: zlib's
/// crc32 of every byte after the sixteen-byte header.
inline void resealSave(std::string& bytes)
{
    std::uint32_t version = 0;
    if (bytes.size() < 16)
        return;
    std::memcpy(&version, bytes.data(), 4);
    if (version < SaveChecksumVersion)
        return;
    const auto* body = reinterpret_cast<const Bytef*>(bytes.data() + 16);
    const std::uint32_t crc = std::uint32_t(::crc32(::crc32(0L, Z_NULL, 0), body, uInt(bytes.size() - 16)));
    std::memcpy(bytes.data() + 12, &crc, 4);
}
} // namespace test
