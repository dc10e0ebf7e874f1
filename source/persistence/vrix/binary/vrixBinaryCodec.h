// The little-endian numbers and the two text forms of the Vrix binary form.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/stream/stream.h"

namespace VrixBinary
{
inline constexpr char Signature[] = "Vrix";
/// Bytes before the root record: signature, version, compressed flag.
inline constexpr std::uint32_t HeaderSize = 10;

inline void writeU8(Stream& stream, std::uint8_t value)
{
    stream.write(1, &value);
}

inline void writeU32(Stream& stream, std::uint32_t value)
{
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16),
                                   static_cast<std::uint8_t>(value >> 24)};
    stream.write(4, bytes);
}

/// A length byte and at most 255 bytes; a longer text is refused (false,
/// nothing written), since a cut name would name something else.
[[nodiscard]] inline bool writeShortString(Stream& stream, const char* text)
{
    const std::size_t length = text ? std::strlen(text) : 0;
    if (length > 255)
        return false;
    writeU8(stream, static_cast<std::uint8_t>(length));
    return length == 0 || stream.write(static_cast<std::uint32_t>(length), text);
}

/// A 32-bit length and at most limit bytes; a longer text is refused
/// (false, nothing written) rather than cut.
[[nodiscard]] inline bool writeCountedText(Stream& stream, const char* text, std::uint32_t limit)
{
    const std::size_t length = text ? std::strlen(text) : 0;
    if (length > limit)
        return false;
    writeU32(stream, static_cast<std::uint32_t>(length));
    return length == 0 || stream.write(static_cast<std::uint32_t>(length), text);
}

/// Bounded reading of a record body held in memory: every read checks the
/// bytes left, and the first failure sticks.
class Cursor
{
public:
    Cursor(const std::uint8_t* data, std::size_t size) : mData(data), mLeft(size) {}

    bool ok() const { return mOk; }
    std::size_t left() const { return mLeft; }
    void fail() { mOk = false; }

    std::uint8_t readU8()
    {
        if (!take(1))
            return 0;
        return mData[-1];
    }
    std::uint32_t readU32()
    {
        if (!take(4))
            return 0;
        const std::uint8_t* p = mData - 4;
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
               std::uint32_t(p[3]) << 24;
    }
    std::string readShortString()
    {
        const std::uint8_t length = readU8();
        return readBytes(length);
    }
    /// Fails for a length above limit.
    std::string readCountedText(std::uint32_t limit)
    {
        const std::uint32_t length = readU32();
        if (length > limit)
        {
            mOk = false;
            return std::string();
        }
        return readBytes(length);
    }
    /// A count of items of at least minItemSize bytes each; fails when the
    /// bytes left cannot hold them.
    std::uint32_t readCount(std::size_t minItemSize)
    {
        const std::uint32_t count = readU32();
        if (mOk && count > mLeft / minItemSize)
        {
            mOk = false;
            return 0;
        }
        return mOk ? count : 0;
    }

private:
    bool take(std::size_t size)
    {
        if (!mOk || mLeft < size)
        {
            mOk = false;
            return false;
        }
        mData += size;
        mLeft -= size;
        return true;
    }
    std::string readBytes(std::size_t length)
    {
        if (!take(length))
            return std::string();
        // A zero byte inside would end the text wherever it is used.
        std::string text(reinterpret_cast<const char*>(mData - length), length);
        text.resize(std::strlen(text.c_str()));
        return text;
    }

    const std::uint8_t* mData;
    std::size_t mLeft;
    bool mOk = true;
};
} // namespace VrixBinary
