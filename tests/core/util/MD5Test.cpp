/*
 * Checks MD5 digests against known values through three routes: the one-call digest, update and
 * finalize on an object, and the bare transform on a block padded by hand. Digests are compared as
 * lowercase hex text.
 */
#include "core/util/md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
std::string hex(const std::uint8_t digest[MD5::DigestSize])
{
    std::string text;
    // Two hex digits and the terminating zero that snprintf writes.
    char pair[3];
    for (std::size_t i = 0; i < MD5::DigestSize; ++i)
    {
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        text += pair;
    }
    return text;
}
} // namespace

TEST(MD5, RfcTestSuite)
{
    struct Case
    {
        const char* input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases)
    {
        std::uint8_t digest[MD5::DigestSize];
        MD5::digest(c.input, std::strlen(c.input), digest);
        EXPECT_EQ(hex(digest), c.digest) << c.input;

        // The same text fed one byte at a time.
        MD5 md5;
        // The 80-character text runs past a 64-byte block, so one compression happens while bytes
        // are still being fed and the rest waits for finalize.
        for (const char* p = c.input; *p; ++p)
            md5.update(p, 1);
        md5.finalize(digest);
        EXPECT_EQ(hex(digest), c.digest) << c.input;
    }
}

TEST(MD5, TransformIsOneCompressionWithoutPadding)
{
    // "abc" padded by hand into one block must give the full digest.
    std::uint32_t block[16] = {};
    block[0] = 0x80636261u; // 'a' 'b' 'c' 0x80, little-endian
    // Three bytes are 24 bits. The length takes words 14 and 15, and the upper word stays zero.
    block[14] = 24;         // length in bits
    std::uint32_t state[4];
    // transform updates the state in place, so it works on a copy of the initial values.
    std::memcpy(state, MD5::InitialState, sizeof(state));
    MD5::transform(state, block);
    std::uint8_t digest[MD5::DigestSize];
    // Each state word is written low byte first: digest[5] is state[1] shifted right by 8.
    for (int i = 0; i < 16; ++i)
        digest[i] = static_cast<std::uint8_t>(state[i / 4] >> (8 * (i % 4)));
    EXPECT_EQ(hex(digest), "900150983cd24fb0d6963f7d28e17f72");
}
