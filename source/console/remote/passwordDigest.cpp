/*
 * Keeps a password as a random salt and the SHA-256 of the salt followed by the password, and
 * checks typed text against that pair. Setting a password clears the old one, draws a new salt and
 * stores the digest; matching hashes the typed text with the stored salt and compares the two
 * digests. The hash is a small streaming class: feed it with update as often as needed, then call
 * finish once, as nothing resets it.
 */
#include "console/remote/passwordDigest.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace
{
constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98u, 0x71374491u, 0xb5c0fbcfu, 0xe9b5dba5u, 0x3956c25bu, 0x59f111f1u, 0x923f82a4u, 0xab1c5ed5u,
    0xd807aa98u, 0x12835b01u, 0x243185beu, 0x550c7dc3u, 0x72be5d74u, 0x80deb1feu, 0x9bdc06a7u, 0xc19bf174u,
    0xe49b69c1u, 0xefbe4786u, 0x0fc19dc6u, 0x240ca1ccu, 0x2de92c6fu, 0x4a7484aau, 0x5cb0a9dcu, 0x76f988dau,
    0x983e5152u, 0xa831c66du, 0xb00327c8u, 0xbf597fc7u, 0xc6e00bf3u, 0xd5a79147u, 0x06ca6351u, 0x14292967u,
    0x27b70a85u, 0x2e1b2138u, 0x4d2c6dfcu, 0x53380d13u, 0x650a7354u, 0x766a0abbu, 0x81c2c92eu, 0x92722c85u,
    0xa2bfe8a1u, 0xa81a664bu, 0xc24b8b70u, 0xc76c51a3u, 0xd192e819u, 0xd6990624u, 0xf40e3585u, 0x106aa070u,
    0x19a4c116u, 0x1e376c08u, 0x2748774cu, 0x34b0bcb5u, 0x391c0cb3u, 0x4ed8aa4au, 0x5b9cca4fu, 0x682e6ff3u,
    0x748f82eeu, 0x78a5636fu, 0x84c87814u, 0x8cc70208u, 0x90befffau, 0xa4506cebu, 0xbef9a3f7u, 0xc67178f2u,
};

// bits must be from 1 to 31: with 0 the second shift would be by 32, which is undefined for a
// 32-bit value.
constexpr std::uint32_t rotateRight(std::uint32_t value, int bits)
{
    return (value >> bits) | (value << (32 - bits));
}

class Sha256
{
public:
    void update(const void* bytes, std::size_t length)
    {
        const auto* in = static_cast<const std::uint8_t*>(bytes);
        mBitCount += static_cast<std::uint64_t>(length) * 8;
        while (length > 0)
        {
            // Between calls mFill is below 64. Starting from an empty block, 100 bytes are taken
            // as 64, which are compressed, and then 36, which wait.
            const std::size_t take = std::min(length, sizeof(mBlock) - mFill);
            std::memcpy(mBlock + mFill, in, take);
            mFill += take;
            in += take;
            length -= take;
            if (mFill == sizeof(mBlock))
            {
                compress();
                mFill = 0;
            }
        }
    }

    std::array<std::uint8_t, PasswordDigest::DigestSize> finish()
    {
        // Saved first, because the padding goes through update too and raises mBitCount.
        const std::uint64_t bits = mBitCount;
        const std::uint8_t one = 0x80;
        update(&one, 1);
        const std::uint8_t zero = 0;
        // Leaves 8 bytes for the length. A 3-byte message has mFill 4 after the marker byte and
        // gets 52 zeros; a 60-byte one is at 61, so 3 zeros complete that block and 56 more start
        // another.
        while (mFill != 56)
            update(&zero, 1);
        std::uint8_t length[8];
        for (int i = 0; i < 8; ++i)
            length[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
        // These 8 bytes fill the block exactly, so the last compress happens here, before the
        // state is read.
        update(length, 8);
        std::array<std::uint8_t, PasswordDigest::DigestSize> digest{};
        for (int i = 0; i < 8; ++i)
            for (int b = 0; b < 4; ++b)
                digest[static_cast<std::size_t>(4 * i + b)] = static_cast<std::uint8_t>(mState[i] >> (24 - 8 * b));
        wipeBytes(mBlock, sizeof(mBlock));
        return digest;
    }

private:
    void compress()
    {
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = static_cast<std::uint32_t>(mBlock[4 * i]) << 24 | static_cast<std::uint32_t>(mBlock[4 * i + 1]) << 16 |
                   static_cast<std::uint32_t>(mBlock[4 * i + 2]) << 8 | static_cast<std::uint32_t>(mBlock[4 * i + 3]);
        for (int i = 16; i < 64; ++i)
        {
            const std::uint32_t s0 = rotateRight(w[i - 15], 7) ^ rotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = rotateRight(w[i - 2], 17) ^ rotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = mState[0], b = mState[1], c = mState[2], d = mState[3];
        std::uint32_t e = mState[4], f = mState[5], g = mState[6], h = mState[7];
        for (int i = 0; i < 64; ++i)
        {
            const std::uint32_t s1 = rotateRight(e, 6) ^ rotateRight(e, 11) ^ rotateRight(e, 25);
            const std::uint32_t choice = (e & f) ^ (~e & g);
            const std::uint32_t t1 = h + s1 + choice + kRoundConstants[i] + w[i];
            const std::uint32_t s0 = rotateRight(a, 2) ^ rotateRight(a, 13) ^ rotateRight(a, 22);
            const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
            const std::uint32_t t2 = s0 + majority;
            // The order matters: each variable takes its neighbour's old value, so the moves run
            // from h back to a.
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        mState[0] += a;
        mState[1] += b;
        mState[2] += c;
        mState[3] += d;
        mState[4] += e;
        mState[5] += f;
        mState[6] += g;
        mState[7] += h;
        wipeBytes(w, sizeof(w));
    }

    std::uint32_t mState[8] = {0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
                               0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u};
    std::uint8_t mBlock[64] = {};
    std::size_t mFill = 0;
    std::uint64_t mBitCount = 0;
};
} // namespace

void wipeBytes(void* bytes, std::size_t length)
{
    // Writes through volatile have to be carried out; plain stores to a buffer that is not read
    // again could be optimized away.
    volatile std::uint8_t* out = static_cast<volatile std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < length; ++i)
        out[i] = 0;
}

std::array<std::uint8_t, PasswordDigest::DigestSize> PasswordDigest::sha256(const void* bytes, std::size_t length)
{
    Sha256 hash;
    hash.update(bytes, length);
    return hash.finish();
}

// set and matches both hash through here, which keeps salt and password in the same order for
// storing and checking.
std::array<std::uint8_t, PasswordDigest::DigestSize> PasswordDigest::saltedSha256(const std::uint8_t* salt,
                                                                                  std::size_t saltSize,
                                                                                  const void* bytes,
                                                                                  std::size_t length)
{
    Sha256 hash;
    hash.update(salt, saltSize);
    hash.update(bytes, length);
    return hash.finish();
}

// Collects the differing bits of all bytes instead of returning at the first mismatch, so the
// running time does not depend on how many leading bytes agree.
bool PasswordDigest::sameDigest(const std::uint8_t* a, const std::uint8_t* b)
{
    volatile std::uint8_t difference = 0;
    for (std::size_t i = 0; i < DigestSize; ++i)
        difference = static_cast<std::uint8_t>(difference | (a[i] ^ b[i]));
    return difference == 0;
}

void PasswordDigest::set(const char* password, std::size_t length)
{
    clear();
    // Null or empty text leaves no password set, and matches then refuses everything, empty text
    // included.
    if (!password || length == 0)
        return;
    std::random_device device;
    for (std::size_t i = 0; i < SaltSize; i += 4)
    {
        const std::uint32_t word = device();
        // Splits one draw into four bytes; the second test keeps the last draw inside the salt
        // should SaltSize not be a multiple of 4.
        for (std::size_t b = 0; b < 4 && i + b < SaltSize; ++b)
            mSalt[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
    mDigest = saltedSha256(mSalt.data(), SaltSize, password, length);
    mSet = true;
}

void PasswordDigest::set(const char* password)
{
    set(password, password ? std::strlen(password) : 0);
}

void PasswordDigest::clear()
{
    wipeBytes(mSalt.data(), SaltSize);
    wipeBytes(mDigest.data(), DigestSize);
    mSet = false;
}

// Typed text of length 0 is hashed as the salt alone; it does not match, since set never stores an
// empty password.
bool PasswordDigest::matches(const char* typed, std::size_t length) const
{
    if (!mSet || !typed)
        return false;
    std::array<std::uint8_t, DigestSize> digest = saltedSha256(mSalt.data(), SaltSize, typed, length);
    const bool same = sameDigest(digest.data(), mDigest.data());
    wipeBytes(digest.data(), DigestSize);
    return same;
}
