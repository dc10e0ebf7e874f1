// CRC-32 by table lookup. Besides the classic 256-entry table, seven derived
// tables let the loop take eight bytes per step (slicing by eight); the result
// is bit for bit that of the byte-at-a-time loop.
#include "core/util/crc.h"

#include <array>

namespace
{
constexpr std::uint32_t Polynomial = 0xEDB88320u;

using Crc32Tables = std::array<std::array<std::uint32_t, 256>, 8>;

Crc32Tables buildTables()
{
    Crc32Tables tables{};
    for (std::uint32_t n = 0; n < 256; ++n)
    {
        std::uint32_t value = n;
        for (int round = 0; round < 8; ++round)
            value = (value & 1) ? (value >> 1) ^ Polynomial : value >> 1;
        tables[0][n] = value;
    }
    // tables[k][n]: the CRC of byte n followed by k zero bytes.
    for (std::size_t k = 1; k < tables.size(); ++k)
        for (std::uint32_t n = 0; n < 256; ++n)
        {
            const std::uint32_t previous = tables[k - 1][n];
            tables[k][n] = (previous >> 8) ^ tables[0][previous & 0xFF];
        }
    return tables;
}

const Crc32Tables& crc32Tables()
{
    // Built on first use; the local static makes a first use from two
    // threads at once (zip streams on worker threads) safe.
    static const Crc32Tables tables = buildTables();
    return tables;
}
} // namespace

void initCrc32Table()
{
    crc32Tables();
}

std::uint32_t calculateCrc32(const void* bytes, std::size_t length, std::uint32_t crc)
{
    // The rows are read through plain pointers: unoptimised builds call a
    // function for every std::array subscript, sixteen per step.
    const Crc32Tables& tables = crc32Tables();
    const std::uint32_t* t[8];
    for (std::size_t k = 0; k < tables.size(); ++k)
        t[k] = tables[k].data();
    const std::uint8_t* p = static_cast<const std::uint8_t*>(bytes);

    while (length >= 8)
    {
        // The bytes are assembled little-endian by hand, so any host and any
        // alignment give the same result.
        const std::uint32_t low = crc ^ (std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                                         (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24));
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        length -= 8;
    }
    for (; length; --length, ++p)
        crc = (crc >> 8) ^ t[0][(crc ^ *p) & 0xFF];
    return crc;
}
