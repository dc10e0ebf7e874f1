// The byte-stream interface every file, memory buffer, filter and archive
// member implements, and the engine's common binary vocabulary on top of it:
// little-endian numbers, the three string forms, colours and raw blocks.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/strings/stringTable.h"

class String;
struct RawData;
struct ColorI;
struct NetAddress;
struct ColorF;

/// Streams report failures through their results and their status; nothing
/// throws. A derived stream implements the pure operations and, because they
/// share their names with the typed reads and writes, adds
/// `using Stream::read; using Stream::write;` to keep those visible.
/// A stream is used by one thread at a time.
class Stream
{
public:
    /// The numbers are part of the interface; scripts print them by name.
    enum Status : std::int32_t
    {
        Ok = 0,
        IOError = 1,      ///< a read or write failed, or a length check failed
        EOS = 2,          ///< end of stream reached
        IllegalCall = 3,  ///< operation not allowed on this stream
        Closed = 4,       ///< stream closed (or filter detached)
        UnknownError = 5, ///< any other error, such as a position past the end
    };

    enum Capability : std::uint32_t
    {
        CanWrite = 1,
        CanRead = 2,
        CanPosition = 4,
    };

    /// The longest text the String form can carry: its length field is 16 bits.
    static constexpr std::uint32_t MaxStringLength = 0xFFFF;

    Stream() = default;
    virtual ~Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Slot order is part of the interface.

    /// String form: a length byte, or 255 and a 16-bit length, then the bytes.
    /// A text that fails to read gives the empty String and false.
    virtual bool readString(String& out);
    /// Copies size bytes from the stream; false on failure.
    [[nodiscard]] virtual bool read(std::uint32_t size, void* buffer) = 0;
    /// String form. A text longer than MaxStringLength is refused: the empty
    /// String is written in its place (so readers stay in step) and the result
    /// is false.
    virtual bool writeString(const String& text);
    /// Copies size bytes into the stream; false on failure.
    virtual bool write(std::uint32_t size, const void* buffer) = 0;
    /// False for a closed stream; otherwise whether any of bits is available.
    virtual bool hasCapability(std::uint32_t bits) const = 0;
    virtual std::uint32_t getPosition() const = 0;
    /// False, with the status set, when the position cannot be taken.
    virtual bool setPosition(std::uint32_t position) = 0;
    virtual std::uint32_t getStreamSize() = 0;
    /// Short form into a 256-byte buffer: a length byte, then the bytes; the
    /// buffer is zero-terminated.
    virtual bool readString(char buffer[256]);
    /// Short form: the first min(length, maxLength) bytes with a length byte.
    /// maxLength is capped at 255, the most one length byte can count.
    virtual bool writeString(const char* text, std::uint32_t maxLength = 255);
    /// A stream that can duplicate itself overrides this; the base gives null.
    virtual Stream* clone() const { return nullptr; }

    Status getStatus() const { return mStatus; }
    void setStatus(Status status) { mStatus = status; }

    // Numbers travel at their natural width in little-endian order. A failed
    // read leaves the destination as it was.
    [[nodiscard]] bool read(std::uint8_t* value) { return readNumber(value); }
    [[nodiscard]] bool read(std::int8_t* value) { return readNumber(value); }
    [[nodiscard]] bool read(std::uint16_t* value) { return readNumber(value); }
    [[nodiscard]] bool read(std::int16_t* value) { return readNumber(value); }
    [[nodiscard]] bool read(std::uint32_t* value) { return readNumber(value); }
    [[nodiscard]] bool read(std::int32_t* value) { return readNumber(value); }
    [[nodiscard]] bool read(float* value) { return readNumber(value); }
    [[nodiscard]] bool read(double* value) { return readNumber(value); }
    bool write(std::uint8_t value) { return writeNumber(value); }
    bool write(std::int8_t value) { return writeNumber(value); }
    bool write(std::uint16_t value) { return writeNumber(value); }
    bool write(std::int16_t value) { return writeNumber(value); }
    bool write(std::uint32_t value) { return writeNumber(value); }
    bool write(std::int32_t value) { return writeNumber(value); }
    bool write(float value) { return writeNumber(value); }
    bool write(double value) { return writeNumber(value); }

    /// Long form: a 32-bit length, then min(length, maxLength) bytes.
    bool writeLongString(std::uint32_t maxLength, const char* text);
    /// Long form into a buffer of maxLength + 1 bytes. A stored length above
    /// maxLength sets IOError and reads nothing more.
    [[nodiscard]] bool readLongString(std::uint32_t maxLength, char* buffer);

    /// Reads one line ended by LF; CR bytes are dropped. A line longer than
    /// bufferSize - 1 is cut there, the byte read into the last place is lost
    /// and the rest stays in the stream. The buffer is always terminated.
    void readLine(char* buffer, std::uint32_t bufferSize);
    /// The text, then "\r\n".
    bool writeLine(const char* text);
    /// The characters of the text, no length, no terminator; nothing for null or empty.
    bool writeText(const char* text);

    /// Reads the short form and interns it with the given case rule.
    InternedString readSTString(bool caseSensitive = false);

    /// Four bytes red, green, blue, alpha. True when any of the four transfers succeeded.
    bool writeColorI(const ColorI& color);
    [[nodiscard]] bool readColorI(ColorI* color);
    /// As ColorI, each channel scaled to 0-255 on writing and back on reading.
    bool writeColorF(const ColorF& color);
    [[nodiscard]] bool readColorF(ColorF* color);

    /// The 32-bit type, the 16-bit port, then the four address bytes and the
    /// six node bytes. True when every transfer succeeded.
    bool writeNetAddress(const NetAddress& address);
    [[nodiscard]] bool readNetAddress(NetAddress* address);

    /// A 32-bit size, then the bytes.
    bool writeRawData(const RawData& data);
    /// A size larger than what is left in the stream is refused with IOError
    /// before anything is allocated.
    [[nodiscard]] bool readRawData(RawData& data);

    /// Copies the rest of other into this stream; true when all of it was copied.
    bool copyFrom(Stream* other);

protected:
    /// A stream whose bytes lie in one block of memory keeps the block, its
    /// size and its position here, so that the typed reads take a number
    /// from it without a call of read; every other stream leaves the block
    /// null. Position <= size whenever a read may come.
    std::uint8_t* mViewBytes = nullptr;
    std::uint32_t mViewPosition = 0;
    std::uint32_t mViewSize = 0;
    bool mViewReadable = false;

private:
    template <typename T>
    bool readNumber(T* value);
    template <typename T>
    bool writeNumber(T value);

    Status mStatus = Closed;
};

// Inline so that typed transfers cost one call of the read or write slot.
// The value is stored whether or not the read succeeded: what a short read
// delivered, zeros for the rest; callers check the result before using it.
template <typename T>
bool Stream::readNumber(T* value)
{
    // Fields decoded one by one from memory (a save's records, a packet)
    // are copied in place: as read would, with the status it would set.
    if constexpr (std::endian::native == std::endian::little)
        if (mViewReadable && std::uint64_t(mViewPosition) + sizeof(T) <= mViewSize)
        {
            std::memcpy(value, mViewBytes + mViewPosition, sizeof(T));
            mViewPosition += std::uint32_t(sizeof(T));
            mStatus = Ok;
            return true;
        }
    std::uint8_t bytes[sizeof(T)] = {};
    const bool ok = read(sizeof(T), bytes);
    if constexpr (std::endian::native == std::endian::big)
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
            std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    std::memcpy(value, bytes, sizeof(T));
    return ok;
}

template <typename T>
bool Stream::writeNumber(T value)
{
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
            std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    return write(sizeof(T), bytes);
}
