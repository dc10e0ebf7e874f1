// CRC-32 by table lookup. Besides the classic 256-entry table, seven derived
// tables let the loop take eight bytes per step (slicing by eight); the result
// is bit for bit that of the byte-at-a-time loop. Where the processor
// multiplies without carries, runs of 64 bytes and more are folded sixteen
// bytes at a time instead, with the same result; where it multiplies four
// such parts in one instruction, runs of 256 bytes and more sixty-four at a
// time.
#include "core/util/crc.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

#if defined(__x86_64__)
namespace
{
#define QUENOR_FOLD_TARGET __attribute__((target("pclmul,sse4.1")))

QUENOR_FOLD_TARGET inline __m128i load16(const std::uint8_t* at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

/// lane carried forward by the distance by stands for, added to next.
QUENOR_FOLD_TARGET inline __m128i fold(__m128i lane, __m128i by, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(lane, by, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, by, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

#define QUENOR_WIDE_FOLD_TARGET __attribute__((target("avx512f,avx512vl,vpclmulqdq")))

/// fold for each of the four 128-bit parts of the lanes at once.
QUENOR_WIDE_FOLD_TARGET inline __m512i wideFold(__m512i lane, __m512i by, __m512i next)
{
    const __m512i low = _mm512_clmulepi64_epi128(lane, by, 0x00);
    const __m512i high = _mm512_clmulepi64_epi128(lane, by, 0x11);
    return _mm512_ternarylogic_epi64(low, high, next, 0x96);
}

/// The start of foldedCrc32 where the processor multiplies four 128-bit
/// parts at once: four lanes of 512 bits carried over the data 2048 bits a
/// step, then folded into the four 128-bit lanes the narrow loop carries,
/// as they stand after a run of 64 bytes. length is at least 256.
QUENOR_WIDE_FOLD_TARGET void wideFoldedStart(const std::uint8_t*& p, std::size_t& length, std::uint32_t crc,
                                             __m128i& x1, __m128i& x2, __m128i& x3, __m128i& x4)
{
    // The four 512-bit lanes' step (2048 bits) and the step between two of
    // them (512 bits). Each pair stands in every 128-bit part: the higher
    // word first.
    const __m512i fold16 = _mm512_set_epi64(0x01322d1430LL, 0x011542778aLL, 0x01322d1430LL, 0x011542778aLL,
                                            0x01322d1430LL, 0x011542778aLL, 0x01322d1430LL, 0x011542778aLL);
    const __m512i fold4 = _mm512_set_epi64(0x01c6e41596LL, 0x0154442bd4LL, 0x01c6e41596LL, 0x0154442bd4LL,
                                           0x01c6e41596LL, 0x0154442bd4LL, 0x01c6e41596LL, 0x0154442bd4LL);
    __m512i lanes[4];
    for (int i = 0; i < 4; ++i)
        lanes[i] = _mm512_loadu_si512(p + 64 * i);
    lanes[0] = _mm512_xor_si512(lanes[0], _mm512_zextsi128_si512(_mm_cvtsi32_si128(int(crc))));
    p += 256;
    length -= 256;
    for (; length >= 256; p += 256, length -= 256)
        for (int i = 0; i < 4; ++i)
            lanes[i] = wideFold(lanes[i], fold16, _mm512_loadu_si512(p + 64 * i));
    for (int i = 1; i < 4; ++i)
        lanes[0] = wideFold(lanes[0], fold4, lanes[i]);
    // Through memory: the part extracts of some compilers' headers warn.
    alignas(64) std::uint8_t parts[64];
    _mm512_store_si512(parts, lanes[0]);
    x1 = _mm_load_si128(reinterpret_cast<const __m128i*>(parts));
    x2 = _mm_load_si128(reinterpret_cast<const __m128i*>(parts + 16));
    x3 = _mm_load_si128(reinterpret_cast<const __m128i*>(parts + 32));
    x4 = _mm_load_si128(reinterpret_cast<const __m128i*>(parts + 48));
}
#undef QUENOR_WIDE_FOLD_TARGET

bool canFoldWide()
{
    static const bool supported = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                                  __builtin_cpu_supports("vpclmulqdq");
    return supported;
}

/// The running CRC of length bytes (a multiple of 16, at least 64): four
/// lanes of 128 bits are carried forward over the data by carry-less
/// multiplication with powers of x modulo the polynomial (512 bits a step),
/// then folded into one lane (128 bits a step), brought to 64 and 32 bits,
/// and reduced modulo the polynomial by Barrett's method.
QUENOR_FOLD_TARGET std::uint32_t foldedCrc32(const std::uint8_t* p, std::size_t length, std::uint32_t crc)
{
    const __m128i fold4 = _mm_set_epi64x(0x01c6e41596LL, 0x0154442bd4LL);
    const __m128i fold1 = _mm_set_epi64x(0x00ccaa009eLL, 0x01751997d0LL);
    const __m128i to32 = _mm_set_epi64x(0, 0x0163cd6124LL);
    const __m128i barrett = _mm_set_epi64x(0x01f7011641LL, 0x01db710641LL);
    __m128i x1, x2, x3, x4;
    if (length >= 256 && canFoldWide())
        wideFoldedStart(p, length, crc, x1, x2, x3, x4);
    else
    {
        x1 = _mm_xor_si128(load16(p), _mm_cvtsi32_si128(int(crc)));
        x2 = load16(p + 16);
        x3 = load16(p + 32);
        x4 = load16(p + 48);
        p += 64;
        length -= 64;
    }
    for (; length >= 64; p += 64, length -= 64)
    {
        x1 = fold(x1, fold4, load16(p));
        x2 = fold(x2, fold4, load16(p + 16));
        x3 = fold(x3, fold4, load16(p + 32));
        x4 = fold(x4, fold4, load16(p + 48));
    }
    x1 = fold(x1, fold1, x2);
    x1 = fold(x1, fold1, x3);
    x1 = fold(x1, fold1, x4);
    for (; length >= 16; p += 16, length -= 16)
        x1 = fold(x1, fold1, load16(p));
    // 128 bits to 64, then 64 to 32.
    const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, fold1, 0x10));
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), to32, 0x00), _mm_srli_si128(x1, 4));
    // Barrett reduction modulo the polynomial.
    __m128i quotient = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), barrett, 0x10);
    quotient = _mm_clmulepi64_si128(_mm_and_si128(quotient, low32), barrett, 0x00);
    return std::uint32_t(_mm_extract_epi32(_mm_xor_si128(x1, quotient), 1));
}
#undef QUENOR_FOLD_TARGET

bool canFold()
{
    static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return supported;
}
} // namespace
#endif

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
#if defined(__x86_64__)
    if (length >= 64 && canFold())
    {
        const std::size_t folded = length & ~std::size_t(15);
        crc = foldedCrc32(p, folded, crc);
        p += folded;
        length -= folded;
    }
#endif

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
