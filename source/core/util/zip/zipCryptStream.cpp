// The traditional PKWARE stream cipher: three keys advanced by every plain
// byte, two of them as CRC-32 steps.
#include "core/util/zip/zipCryptStream.h"

#include <algorithm>
#include <cstring>

#include "core/util/crc.h"

namespace
{
// Decrypts a member's bytes in order, since the key for a byte depends on the plain bytes before
// it. setPassword has to run first to start the keys, then attachStream moves them past the
// encryption header, and read continues from there. mKeys and mPosition belong together: a
// position without its matching keys gives wrong bytes. setPosition therefore goes forward by
// decrypting and discarding, and backward by starting over, except for the one remembered point,
// whose keys are kept.
std::uint32_t crcStep(std::uint32_t crc, std::uint8_t byte)
{
    return calculateCrc32(&byte, 1, crc);
}
} // namespace

ZipCryptRStream::~ZipCryptRStream()
{
    detachStream();
}

void ZipCryptRStream::updateKeys(std::uint8_t plain)
{
    // The order matters: the second key takes the low byte of the new first key, and the third
    // takes the top byte of the new second key.
    mKeys[0] = crcStep(mKeys[0], plain);
    mKeys[1] = (mKeys[1] + (mKeys[0] & 0xFF)) * 134775813u + 1;
    mKeys[2] = crcStep(mKeys[2], std::uint8_t(mKeys[1] >> 24));
}

std::uint8_t ZipCryptRStream::decryptByte(std::uint8_t cipher)
{
    // The key byte comes from the low 16 bits of the third key. If these are 0x0100, t is 258, 258
    // * 259 is 66822, shifting right by 8 gives 261, and its low byte, 5, is XORed with the cipher
    // byte.
    const std::uint32_t t = (mKeys[2] & 0xFFFF) | 2;
    const std::uint8_t plain = cipher ^ std::uint8_t(((t * (t ^ 1)) >> 8) & 0xFF);
    updateKeys(plain);
    return plain;
}

void ZipCryptRStream::setPassword(const char* password)
{
    mPassword = password ? String(password) : String();
    mKeys[0] = 0x12345678u;
    mKeys[1] = 0x23456789u;
    mKeys[2] = 0x34567890u;
    for (const char* c = mPassword.c_str(); *c; ++c)
        updateKeys(std::uint8_t(*c));
}

bool ZipCryptRStream::attachStream(Stream* stream)
{
    if (!stream)
        return false;
    mStream = stream;
    mStreamStartPos = stream->getPosition();
    std::uint8_t header[EncryptionHeaderSize];
    if (!stream->read(EncryptionHeaderSize, header))
    {
        mStream = nullptr;
        setStatus(Closed);
        return false;
    }
    // The plain header bytes are dropped, but decrypting them brings the keys to the state the
    // first data byte needs.
    for (std::uint8_t byte : header)
        decryptByte(byte);
    mFileStartPos = stream->getPosition();
    mPosition = mFileStartPos;
    mMarkPos = mFileStartPos;
    std::memcpy(mMarkKeys, mKeys, sizeof(mKeys));
    setStatus(Ok);
    return true;
}

void ZipCryptRStream::detachStream()
{
    mStream = nullptr;
    std::memset(mKeys, 0, sizeof(mKeys));
    std::memset(mMarkKeys, 0, sizeof(mMarkKeys));
    setStatus(Closed);
}

bool ZipCryptRStream::read(std::uint32_t size, void* buffer)
{
    if (size == 0)
        return true;
    if (!mStream)
        return false;
    const std::uint32_t position = mPosition;
    if (position >= mFileEndPos)
    {
        setStatus(EOS);
        return false;
    }
    // With 10 bytes left, a request for 50 reads 10, returns true and sets EOS; the next non-empty
    // read fails.
    size = std::min(size, mFileEndPos - position);
    // The inner stream is shared with the archive's other member streams.
    if ((mStream->getPosition() != position && !mStream->setPosition(position)) ||
        !mStream->read(size, buffer))
    {
        setStatus(mStream->getStatus());
        return false;
    }
    mPosition = position + size;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    for (std::uint32_t i = 0; i < size; ++i)
        bytes[i] = decryptByte(bytes[i]);
    if (position + size > mMarkPos)
    {
        mMarkPos = position + size;
        std::memcpy(mMarkKeys, mKeys, sizeof(mKeys));
    }
    setStatus(position + size == mFileEndPos ? EOS : Ok);
    return true;
}

bool ZipCryptRStream::skipTo(std::uint32_t position)
{
    std::uint8_t discard[1024];
    while (mPosition < position)
    {
        const std::uint32_t piece = std::min<std::uint32_t>(sizeof(discard), position - mPosition);
        if (!read(piece, discard))
            return false;
    }
    return true;
}

bool ZipCryptRStream::setPosition(std::uint32_t position)
{
    if (!mStream || position > mFileEndPos)
        return false;
    const std::uint32_t current = mPosition;
    if (position == current)
        return true;
    // Returning to the furthest point only restores its keys; read moves the inner stream when it
    // has to.
    if (position == mMarkPos && mMarkPos > current)
    {
        mPosition = position;
        std::memcpy(mKeys, mMarkKeys, sizeof(mKeys));
        return true;
    }
    if (position < current)
    {
        Stream* inner = mStream;
        const std::uint32_t endPos = mFileEndPos;
        const String password = mPassword;
        const std::uint32_t markPos = mMarkPos;
        std::uint32_t markKeys[3];
        std::memcpy(markKeys, mMarkKeys, sizeof(markKeys));
        mStream = nullptr;
        // attachStream decrypts the header again, so the keys must be back at their password state
        // first.
        setPassword(password.c_str());
        mFileEndPos = endPos;
        if (!inner->setPosition(mStreamStartPos) || !attachStream(inner))
            return false;
        // The keys at the furthest point do not change by starting over.
        mMarkPos = markPos;
        std::memcpy(mMarkKeys, markKeys, sizeof(markKeys));
        if (position < mFileStartPos)
            return false;
        if (position == mMarkPos)
            return setPosition(position);
    }
    return skipTo(position);
}
