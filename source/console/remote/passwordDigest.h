// A password of the remote tools kept only as a salted SHA-256 digest: the
// clear text is never stored, and a typed line is checked by comparing the
// digests in time that does not depend on where they differ, so neither a
// memory dump nor the timing of refusals tells anything of the password.
//
// Contract: set() takes the password whole (any length, any bytes); an empty
// password is kept as "none", which matches nothing. Main thread only (the
// tools that use it are).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class PasswordDigest
{
public:
    static constexpr std::size_t DigestSize = 32;
    static constexpr std::size_t SaltSize = 16;

    /// Keeps the digest of the password with a new salt; null or empty: none.
    void set(const char* password, std::size_t length);
    void set(const char* password);
    /// Forgets the password.
    void clear();
    bool isSet() const { return mSet; }
    /// True when the bytes are the password (never when none is set).
    bool matches(const char* typed, std::size_t length) const;

    /// SHA-256 of the bytes (FIPS 180-4).
    static std::array<std::uint8_t, DigestSize> sha256(const void* bytes, std::size_t length);
    /// SHA-256 of the salt followed by the bytes.
    static std::array<std::uint8_t, DigestSize> saltedSha256(const std::uint8_t* salt, std::size_t saltSize,
                                                             const void* bytes, std::size_t length);
    /// Compares two digests touching every byte whatever they hold.
    static bool sameDigest(const std::uint8_t* a, const std::uint8_t* b);

private:
    std::array<std::uint8_t, SaltSize> mSalt{};
    std::array<std::uint8_t, DigestSize> mDigest{};
    bool mSet = false;
};

/// Overwrites the bytes in a way the compiler does not drop (a typed
/// password left in a line buffer).
void wipeBytes(void* bytes, std::size_t length);
