// MD5 message digest (RFC 1321). Used to derive identifier nodes and keys,
// never for security.
#pragma once

#include <cstddef>
#include <cstdint>

class MD5
{
public:
    static constexpr std::size_t DigestSize = 16;

    /// Starts a new digest (same as a fresh object).
    MD5() { init(); }
    void init();
    /// Adds length bytes; null is allowed when length is 0.
    void update(const void* bytes, std::size_t length);
    /// Pads, writes the 16-byte digest and starts over.
    void finalize(std::uint8_t digest[DigestSize]);

    /// One digest of a whole buffer.
    static void digest(const void* bytes, std::size_t length, std::uint8_t out[DigestSize]);

    /// The MD5 compression function alone: adds the transform of one 16-word
    /// block into state, with no padding or length.
    static void transform(std::uint32_t state[4], const std::uint32_t block[16]);

    /// The four words a new digest starts from.
    static constexpr std::uint32_t InitialState[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};

private:
    std::uint32_t mState[4];
    std::uint64_t mBitCount;
    std::uint8_t mBuffer[64];
};
