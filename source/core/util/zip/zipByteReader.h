// The one bounded reader the zip code parses outside bytes with: a span and a
// cursor. Every read checks the bytes left first, so a truncated record can
// only fail, never read past its buffer.
#pragma once

#include <cstdint>
#include <cstring>

namespace Zip
{
class ByteReader
{
public:
    ByteReader(const void* bytes, std::uint32_t size)
        : mBytes(static_cast<const std::uint8_t*>(bytes)), mSize(size)
    {
    }

    std::uint32_t remaining() const { return mSize - mCursor; }
    std::uint32_t position() const { return mCursor; }

    /// Little-endian fields; false, leaving value alone, when too few bytes remain.
    bool readU16(std::uint16_t& value)
    {
        if (remaining() < 2)
            return false;
        value = std::uint16_t(mBytes[mCursor] | (mBytes[mCursor + 1] << 8));
        mCursor += 2;
        return true;
    }
    bool readU32(std::uint32_t& value)
    {
        if (remaining() < 4)
            return false;
        value = std::uint32_t(mBytes[mCursor]) | (std::uint32_t(mBytes[mCursor + 1]) << 8) |
                (std::uint32_t(mBytes[mCursor + 2]) << 16) | (std::uint32_t(mBytes[mCursor + 3]) << 24);
        mCursor += 4;
        return true;
    }
    bool skip(std::uint32_t count)
    {
        if (remaining() < count)
            return false;
        mCursor += count;
        return true;
    }

private:
    const std::uint8_t* mBytes;
    std::uint32_t mSize;
    std::uint32_t mCursor = 0;
};
} // namespace Zip
