// CRC-32 by the one-table, byte-at-a-time method.
#include "core/util/crc.h"

#include <array>

namespace
{
constexpr std::uint32_t Polynomial = 0xEDB88320u;

using Crc32Table = std::array<std::uint32_t, 256>;

Crc32Table buildTable()
{
    Crc32Table table{};
    for (std::uint32_t n = 0; n < 256; ++n)
    {
        std::uint32_t value = n;
        for (int round = 0; round < 8; ++round)
            value = (value & 1) ? (value >> 1) ^ Polynomial : value >> 1;
        table[n] = value;
    }
    return table;
}

const Crc32Table& crc32Table()
{
    // Built on first use; the local static makes a first use from two
    // threads at once (zip streams on worker threads) safe.
    static const Crc32Table table = buildTable();
    return table;
}
} // namespace

void initCrc32Table()
{
    crc32Table();
}

std::uint32_t calculateCrc32(const void* bytes, std::size_t length, std::uint32_t crc)
{
    const Crc32Table& table = crc32Table();
    const std::uint8_t* p = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < length; ++i)
        crc = (crc >> 8) ^ table[(crc ^ p[i]) & 0xFF];
    return crc;
}
