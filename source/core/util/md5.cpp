// MD5 message digest (RFC 1321).
#include "core/util/md5.h"

#include <cstring>

namespace
{
// Computes a digest piece by piece: update gathers input into 64-byte blocks, transform folds a
// full block into the four state words, and finalize pads the tail, writes the result and resets.
// The bit count serves twice, giving both the bytes waiting in the buffer and the length that
// closes the message. The static transform touches nothing but the arrays passed to it.
inline std::uint32_t rotateLeft(std::uint32_t x, int n)
{
    // n must lie in 1 to 31, since a shift by 32 is undefined; the table holds 4 to 23.
    return (x << n) | (x >> (32 - n));
}

// Per-round shift amounts and the sine-derived constants, as the algorithm fixes them.
constexpr int Shifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr std::uint32_t Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

void decodeBlock(const std::uint8_t* bytes, std::uint32_t block[16])
{
    // Building the words from bytes, lowest first, makes the result independent of host byte order
    // and of the input's alignment.
    for (int i = 0; i < 16; ++i)
        block[i] = std::uint32_t(bytes[i * 4]) | (std::uint32_t(bytes[i * 4 + 1]) << 8) |
                   (std::uint32_t(bytes[i * 4 + 2]) << 16) | (std::uint32_t(bytes[i * 4 + 3]) << 24);
}
} // namespace

void MD5::transform(std::uint32_t state[4], const std::uint32_t block[16])
{
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i)
    {
        std::uint32_t f;
        int g;
        if (i < 16)
        {
            f = (b & c) | (~b & d);
            g = i;
        }
        else if (i < 32)
        {
            f = (d & b) | (~d & c);
            // The multipliers 5, 3 and 7 are odd, so 16 consecutive steps read each block word
            // once; at i = 16 this gives 81 % 16 = 1.
            g = (5 * i + 1) % 16;
        }
        else if (i < 48)
        {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        }
        else
        {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // Needs the old a and b, so it precedes the shuffle below.
        const std::uint32_t next = b + rotateLeft(a + f + Sines[i] + block[g], Shifts[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void MD5::init()
{
    std::memcpy(mState, InitialState, sizeof(mState));
    mBitCount = 0;
}

void MD5::update(const void* bytes, std::size_t length)
{
    if (length == 0)
        return;
    const std::uint8_t* p = static_cast<const std::uint8_t*>(bytes);
    std::size_t used = static_cast<std::size_t>((mBitCount >> 3) & 63);
    mBitCount += static_cast<std::uint64_t>(length) << 3;

    std::uint32_t block[16];
    if (used)
    {
        // With 60 bytes waiting and 10 arriving, 4 complete the block and the other 6 end up at
        // the start of the buffer.
        const std::size_t take = length < 64 - used ? length : 64 - used;
        std::memcpy(mBuffer + used, p, take);
        p += take;
        length -= take;
        used += take;
        if (used < 64)
            return;
        decodeBlock(mBuffer, block);
        transform(mState, block);
    }
    for (; length >= 64; p += 64, length -= 64)
    {
        decodeBlock(p, block);
        transform(mState, block);
    }
    if (length)
        std::memcpy(mBuffer, p, length);
}

void MD5::finalize(std::uint8_t digest[DigestSize])
{
    std::uint8_t lengthBytes[8];
    // Saved before padding, because the update calls below add to mBitCount too.
    const std::uint64_t bits = mBitCount;
    for (int i = 0; i < 8; ++i)
        lengthBytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));

    // One 0x80 byte, zeros up to 56 mod 64, then the bit length.
    static const std::uint8_t padding[64] = {0x80};
    const std::size_t used = static_cast<std::size_t>((bits >> 3) & 63);
    // With 10 bytes used, 46 more reach 56. With 60 used the length no longer fits, so 60 bytes
    // run on to 56 in the next block. The range is 1 to 64, within the padding table.
    const std::size_t padLength = used < 56 ? 56 - used : 120 - used;
    update(padding, padLength);
    // These 8 bytes fill the block exactly, so the last transform runs before the state is read.
    update(lengthBytes, 8);

    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest[i * 4 + j] = static_cast<std::uint8_t>(mState[i] >> (8 * j));
    init();
}

void MD5::digest(const void* bytes, std::size_t length, std::uint8_t out[DigestSize])
{
    MD5 md5;
    md5.update(bytes, length);
    md5.finalize(out);
}
