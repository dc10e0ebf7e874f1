// The stream encodings, all built on the read and write slots.
#include "core/stream/stream.h"
#include "core/util/netAddress.h"

#include <cstring>
#include <memory>

#include "core/log/log.h"
#include "core/util/rawData.h"
#include "core/util/str.h"
#include "math/mColor.h"

namespace
{
constexpr std::uint8_t kLongStringMarker = 255;
constexpr std::uint32_t kShortStringMax = 255;
constexpr std::uint32_t kCopyChunk = 1024;
} // namespace

// ---- String forms -------------------------------------------------------

bool Stream::readString(String& out)
{
    out = String();
    std::uint8_t shortLength = 0;
    if (!read(&shortLength))
        return false;
    std::uint32_t length = shortLength;
    if (shortLength == kLongStringMarker)
    {
        std::uint16_t longLength = 0;
        if (!read(&longLength))
            return false;
        length = longLength;
    }
    if (length == 0)
        return true;

    // Text in a block of memory becomes the string straight from the block.
    if (mViewReadable && std::uint64_t(mViewPosition) + length <= mViewSize)
    {
        const char* bytes = reinterpret_cast<const char*>(mViewBytes + mViewPosition);
        mViewPosition += length;
        setStatus(Ok);
        if (bytes[0] != 0)
            out = String(bytes, length);
        return true;
    }
    // At most 64 KiB, so a bad length can cost no more than that; most
    // texts are short enough for the stack.
    char shortBytes[256];
    std::unique_ptr<char[]> longBytes(length > sizeof(shortBytes) ? new char[length] : nullptr);
    char* bytes = longBytes ? longBytes.get() : shortBytes;
    if (!read(length, bytes))
        return false;
    if (bytes[0] != 0)
        out = String(bytes, length);
    return true;
}

bool Stream::writeString(const String& text)
{
    const std::uint32_t length = text.length();
    if (length > MaxStringLength)
    {
        Log::errorLine("Stream::writeString - String of %u bytes exceeds the %u the stream form can hold",
                       length, MaxStringLength);
        write(std::uint8_t(0));
        return false;
    }
    if (length >= kLongStringMarker)
    {
        if (!write(std::uint8_t(kLongStringMarker)) || !write(std::uint16_t(length)))
            return false;
    }
    else if (!write(std::uint8_t(length)))
        return false;
    return length == 0 || write(length, text.c_str());
}

bool Stream::readString(char buffer[256])
{
    buffer[0] = 0;
    std::uint8_t length = 0;
    if (!read(&length))
        return false;
    const bool ok = read(length, buffer);
    buffer[ok ? length : 0] = 0;
    return ok;
}

bool Stream::writeString(const char* text, std::uint32_t maxLength)
{
    // One length byte counts no more than 255; a longer cap would store a wrapped length.
    const std::uint32_t cap = maxLength < kShortStringMax ? maxLength : kShortStringMax;
    std::uint32_t length = 0;
    if (text)
        for (; length < cap && text[length]; ++length)
        {
        }
    if (!write(std::uint8_t(length)))
        return false;
    return length == 0 || write(length, text);
}

bool Stream::writeLongString(std::uint32_t maxLength, const char* text)
{
    const std::size_t fullLength = text ? std::strlen(text) : 0;
    const std::uint32_t length = fullLength < maxLength ? std::uint32_t(fullLength) : maxLength;
    if (!write(length))
        return false;
    return length == 0 || write(length, text);
}

bool Stream::readLongString(std::uint32_t maxLength, char* buffer)
{
    std::uint32_t length = 0;
    if (!read(&length))
        return false;
    if (length > maxLength)
    {
        setStatus(IOError);
        return false;
    }
    const bool ok = read(length, buffer);
    buffer[ok ? length : 0] = 0;
    return ok;
}

// ---- Lines and text -----------------------------------------------------

void Stream::readLine(char* buffer, std::uint32_t bufferSize)
{
    if (!buffer || bufferSize == 0)
        return;

    // Leading carriage returns are skipped.
    do
    {
        if (!read(1, buffer) || buffer[0] == '\n')
        {
            buffer[0] = 0;
            return;
        }
    } while (buffer[0] == '\r');

    std::uint32_t last = 0;
    while (last != bufferSize - 1)
    {
        char* slot = buffer + last + 1;
        if (!read(1, slot) || *slot == '\n')
        {
            *slot = 0;
            return;
        }
        // A carriage return is not kept: the next byte lands on top of it.
        if (*slot != '\r')
            ++last;
    }
    buffer[bufferSize - 1] = 0;
}

bool Stream::writeLine(const char* text)
{
    return writeText(text) && write(2, "\r\n");
}

bool Stream::writeText(const char* text)
{
    if (!text || !*text)
        return true;
    return write(std::uint32_t(std::strlen(text)), text);
}

InternedString Stream::readSTString(bool caseSensitive)
{
    char buffer[256];
    if (!readString(buffer))
        buffer[0] = 0;
    return StringTable::get().insert(buffer, caseSensitive);
}

// ---- Colours ------------------------------------------------------------

bool Stream::writeNetAddress(const NetAddress& address)
{
    bool ok = write(address.type) && write(address.port);
    for (std::uint8_t byte : address.ip)
        ok = ok && write(byte);
    for (std::uint8_t byte : address.node)
        ok = ok && write(byte);
    return ok;
}

bool Stream::readNetAddress(NetAddress* address)
{
    // Read into a copy so a short stream leaves the caller's address as it was.
    NetAddress result = {};
    bool ok = read(&result.type) && read(&result.port);
    for (std::uint8_t& byte : result.ip)
        ok = ok && read(&byte);
    for (std::uint8_t& byte : result.node)
        ok = ok && read(&byte);
    if (ok)
        *address = result;
    return ok;
}

bool Stream::writeColorI(const ColorI& color)
{
    const bool r = write(color.red);
    const bool g = write(color.green);
    const bool b = write(color.blue);
    const bool a = write(color.alpha);
    return r || g || b || a;
}

bool Stream::readColorI(ColorI* color)
{
    const bool r = read(&color->red);
    const bool g = read(&color->green);
    const bool b = read(&color->blue);
    const bool a = read(&color->alpha);
    return r || g || b || a;
}

namespace
{
std::uint8_t channelToByte(float channel)
{
    // Truncated toward zero and cut to 8 bits. A NaN or a value no 32-bit
    // integer holds has no defined conversion, so it stores 0.
    const double scaled = double(channel * 255.0f) + 0.5;
    if (!(scaled > -2147483648.0 && scaled < 2147483648.0))
        return 0;
    return std::uint8_t(std::int32_t(scaled) & 0xFF);
}

float byteToChannel(std::uint8_t value)
{
    constexpr float kInverse255 = 1.0f / 255.0f;
    return float(value) * kInverse255;
}
} // namespace

bool Stream::writeColorF(const ColorF& color)
{
    const bool r = write(channelToByte(color.red));
    const bool g = write(channelToByte(color.green));
    const bool b = write(channelToByte(color.blue));
    const bool a = write(channelToByte(color.alpha));
    return r || g || b || a;
}

bool Stream::readColorF(ColorF* color)
{
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    const bool okR = read(&r);
    const bool okG = read(&g);
    const bool okB = read(&b);
    const bool okA = read(&a);
    // Each channel takes its byte as the byte reads store it, 0 when it
    // did not arrive.
    color->red = byteToChannel(r);
    color->green = byteToChannel(g);
    color->blue = byteToChannel(b);
    color->alpha = byteToChannel(a);
    return okR || okG || okB || okA;
}

// ---- Raw blocks and copying ----------------------------------------------

bool Stream::writeRawData(const RawData& data)
{
    if (!write(data.size))
        return false;
    return data.size == 0 || write(data.size, data.data);
}

bool Stream::readRawData(RawData& data)
{
    std::uint32_t size = 0;
    if (!read(&size))
        return false;

    // The size comes from outside; checking it against the bytes left keeps a
    // corrupt block from asking for gigabytes.
    const std::uint32_t streamSize = getStreamSize();
    const std::uint32_t position = getPosition();
    const std::uint32_t left = streamSize > position ? streamSize - position : 0;
    if (size > left)
    {
        Log::errorLine("Stream::readRawData - Block of %u bytes exceeds the %u bytes left in the stream",
                       size, left);
        setStatus(IOError);
        return false;
    }
    if (!data.alloc(size))
    {
        Log::errorLine("Stream::readRawData - Out of memory for a block of %u bytes", size);
        setStatus(IOError);
        return false;
    }
    return size == 0 || read(size, data.data);
}

bool Stream::copyFrom(Stream* other)
{
    if (!other)
        return false;
    const std::uint32_t otherSize = other->getStreamSize();
    const std::uint32_t otherPosition = other->getPosition();
    std::uint32_t remaining = otherSize > otherPosition ? otherSize - otherPosition : 0;
    char buffer[kCopyChunk];
    while (other->getStatus() != EOS && remaining > 0)
    {
        const std::uint32_t chunk = remaining < kCopyChunk ? remaining : kCopyChunk;
        if (!other->read(chunk, buffer))
            return false;
        if (!write(chunk, buffer))
            return false;
        remaining -= chunk;
    }
    return true;
}
