// Decryption of members stored with the traditional PKWARE encryption.
#pragma once

#include <cstdint>

#include "core/stream/filterStream.h"
#include "core/util/str.h"

/// Reads and decrypts a member's data. Attaching reads the 12-byte
/// encryption header at the inner stream's position. The password is never
/// verified: a wrong one gives wrong bytes, which the CRC check of an
/// extraction catches. Reads stop at the member's end position.
class ZipCryptRStream : public FilterStream
{
public:
    static constexpr std::uint32_t EncryptionHeaderSize = 12;

    ZipCryptRStream() = default;
    ~ZipCryptRStream() override;

    using Stream::read;
    using Stream::write;

    /// Keys the cipher from the text, kept for re-keying when repositioned.
    void setPassword(const char* password);
    /// The absolute end of the member's data in the inner stream.
    void setFileEndPosition(std::uint32_t position) { mFileEndPos = position; }

    /// False when the encryption header cannot be read.
    bool attachStream(Stream* stream) override;
    void detachStream() override;
    Stream* getStream() const override { return mStream; }

    /// Returns fewer bytes than asked only at the member's end; fails when
    /// nothing is left.
    [[nodiscard]] bool read(std::uint32_t size, void* buffer) override;
    /// The place in the inner stream of the next byte to read (the inner
    /// stream itself may stand elsewhere: it is shared).
    std::uint32_t getPosition() const override { return mStream ? mPosition : 0; }
    /// Backwards re-keys and reads forward from the data start.
    bool setPosition(std::uint32_t position) override;

private:
    void updateKeys(std::uint8_t plain);
    std::uint8_t decryptByte(std::uint8_t cipher);
    bool skipTo(std::uint32_t position);

    Stream* mStream = nullptr;
    std::uint32_t mStreamStartPos = 0;
    std::uint32_t mFileStartPos = 0;
    std::uint32_t mFileEndPos = 0;
    std::uint32_t mPosition = 0;
    std::uint32_t mKeys[3] = {};
    String mPassword;
    /// The furthest point reached and the keys there, so that a reader that
    /// steps back and returns (a window sharing this stream) does not
    /// decrypt the member again from its start.
    std::uint32_t mMarkPos = 0;
    std::uint32_t mMarkKeys[3] = {};
};
