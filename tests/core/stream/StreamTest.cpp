/*
 * Pins down the byte forms that streams read and write: numbers, strings in their short, long and
 * line forms, colours, raw blocks and network addresses. Most tests write into a growing memory
 * stream, compare its bytes with a literal list, rewind and read the values back. Failure cases
 * start from prepared bytes that are too short or promise too much, and check the result, the
 * status and what the destination holds afterwards. A small stream class that offers its bytes
 * through read alone is compared with the memory stream, so that both ways of reading a string
 * agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/stream/memStream.h"
#include "core/util/netAddress.h"
#include "core/util/rawData.h"
#include "core/util/str.h"
#include "math/mColor.h"
#include "support/logCapture.h"

namespace
{
// A stream without a buffer gives an empty list, which avoids arithmetic on a null pointer.
std::vector<std::uint8_t> bytesOf(MemStream& stream)
{
    const std::uint8_t* begin = stream.getBuffer();
    return begin ? std::vector<std::uint8_t>(begin, begin + stream.getStreamSize())
                 : std::vector<std::uint8_t>();
}

// A readable stream over a copy of the given bytes.
struct Input
{
    // The stream points into "bytes" and does not own it, so "bytes" must be declared first and
    // outlive the stream.
    explicit Input(std::vector<std::uint8_t> data)
        : bytes(std::move(data)), stream(std::uint32_t(bytes.size()), bytes.data())
    {
    }
    explicit Input(const std::string& text) : Input(std::vector<std::uint8_t>(text.begin(), text.end())) {}
    std::vector<std::uint8_t> bytes;
    MemStream stream;
};
} // namespace

TEST(Stream, NumbersAreLittleEndianAtNaturalWidth)
{
    MemStream out(64);
    ASSERT_TRUE(out.write(std::uint8_t(0x12)));
    ASSERT_TRUE(out.write(std::int8_t(-2)));
    ASSERT_TRUE(out.write(std::uint16_t(0x3456)));
    ASSERT_TRUE(out.write(std::int16_t(-3)));
    ASSERT_TRUE(out.write(std::uint32_t(0x789ABCDE)));
    ASSERT_TRUE(out.write(std::int32_t(-4)));
    ASSERT_TRUE(out.write(1.0f));
    ASSERT_TRUE(out.write(2.0));
    // The values take 1+1+2+2+4+4+4+8 = 26 bytes with no padding between them. 0x3456 is stored as
    // 56 34, -3 as FD FF, and 1.0f, whose bits are 3F800000, as 00 00 80 3F.
    const std::vector<std::uint8_t> expected = {0x12, 0xFE, 0x56, 0x34, 0xFD, 0xFF, 0xDE, 0xBC, 0x9A,
                                                0x78, 0xFC, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F,
                                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40};
    EXPECT_EQ(bytesOf(out), expected);

    ASSERT_TRUE(out.setPosition(0));
    std::uint8_t u8 = 0;
    std::int8_t s8 = 0;
    std::uint16_t u16 = 0;
    std::int16_t s16 = 0;
    std::uint32_t u32 = 0;
    std::int32_t s32 = 0;
    float f32 = 0;
    double f64 = 0;
    EXPECT_TRUE(out.read(&u8) && out.read(&s8) && out.read(&u16) && out.read(&s16) && out.read(&u32) &&
                out.read(&s32) && out.read(&f32) && out.read(&f64));
    EXPECT_EQ(u8, 0x12);
    EXPECT_EQ(s8, -2);
    EXPECT_EQ(u16, 0x3456);
    EXPECT_EQ(s16, -3);
    EXPECT_EQ(u32, 0x789ABCDEu);
    EXPECT_EQ(s32, -4);
    EXPECT_EQ(f32, 1.0f);
    EXPECT_EQ(f64, 2.0);
}

// The value is stored all the same: the bytes there were, zeros after them.
TEST(Stream, FailedTypedReadStoresWhatItRead)
{
    Input in(std::vector<std::uint8_t>{1, 2, 3});
    // Preset to a pattern, so the check below proves that the missing fourth byte was set to zero
    // and not left as CA.
    std::uint32_t value = 0xCAFEF00D;
    EXPECT_FALSE(in.stream.read(&value));
    EXPECT_EQ(value, 0x00030201u);
    std::uint16_t past = 0xBEEF;
    EXPECT_FALSE(in.stream.read(&past));
    EXPECT_EQ(past, 0u);
}

TEST(Stream, StringFormLengthPrefixes)
{
    struct Case
    {
        std::uint32_t length;
        std::vector<std::uint8_t> prefix;
    };
    // Lengths up to 254 take one byte. FF marks the long form, so 255 itself already needs it: FF
    // and then the length in two bytes, low byte first, which makes 256 into FF 00 01.
    const Case cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {256, {0xFF, 0x00, 0x01}},
        {65535, {0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases)
    {
        const std::string text(c.length, 'q');
        // The 256 bytes are only the starting size: the stream owns its memory and grows, up to
        // the 65538 bytes of the last case.
        MemStream out(256);
        ASSERT_TRUE(out.writeString(String(text.c_str()))) << c.length;
        const std::vector<std::uint8_t> bytes = bytesOf(out);
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length) << c.length;
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin())) << c.length;

        ASSERT_TRUE(out.setPosition(0));
        // Holds an old text, so that a read which leaves the string alone, as might happen for
        // length 0, is noticed.
        String back("stale");
        EXPECT_TRUE(out.readString(back));
        EXPECT_EQ(back.length(), c.length);
        EXPECT_EQ(std::string(back.c_str()), text);
        EXPECT_EQ(out.getPosition(), out.getStreamSize());
    }
}

TEST(Stream, StringTooLongForItsFormIsRefusedInStep)
{
    // One more than two length bytes can hold; cut to 16 bits the length would read as 0 and the
    // text after it would be taken for other values.
    const std::string text(65536, 'x');
    MemStream out(1024);
    test::LogCapture log;
    EXPECT_FALSE(out.writeString(String(text.c_str())));
    EXPECT_TRUE(log.contains(
        ConsoleLogEntry::Error,
        "Stream::writeString - String of 65536 bytes exceeds the 65535 the stream form can hold"));
    // The refused text leaves an empty entry, so the next value still reads in place.
    ASSERT_TRUE(out.write(std::uint8_t(42)));
    ASSERT_TRUE(out.setPosition(0));
    String back("stale");
    EXPECT_TRUE(out.readString(back));
    EXPECT_TRUE(back.isEmpty());
    std::uint8_t next = 0;
    EXPECT_TRUE(out.read(&next));
    EXPECT_EQ(next, 42);
}

TEST(Stream, StringFormStartingWithZeroReadsEmpty)
{
    // The length says 3 but the first text byte is zero, so the string ends at once. All four
    // bytes are consumed even so, which keeps the values behind it in place.
    Input in(std::vector<std::uint8_t>{3, 0, 'a', 'b'});
    String back("stale");
    EXPECT_TRUE(in.stream.readString(back));
    EXPECT_TRUE(back.isEmpty());
    EXPECT_EQ(in.stream.getPosition(), 4u);
}

TEST(Stream, TruncatedStringFormFails)
{
    // The long form promises 16 bytes (10 00) and only one follows. The read fails and also clears
    // the old text.
    Input in(std::vector<std::uint8_t>{0xFF, 0x10, 0x00, 'a'});
    String back("stale");
    EXPECT_FALSE(in.stream.readString(back));
    EXPECT_TRUE(back.isEmpty());
}

// Bytes handed out by read alone: the path of every stream that is not one
// block of memory (files, pipes, packets).
class ReadOnlyBytes : public Stream
{
public:
    explicit ReadOnlyBytes(std::vector<std::uint8_t> bytes) : mBytes(std::move(bytes)) { setStatus(Ok); }
    using Stream::read;
    // Overriding this one read hides the typed ones of the base class, hence the using line above.
    // It copies what is left, fills the rest with zeros and succeeds only when the request was met
    // in full: 4 bytes asked with 2 left gives two bytes, two zeros, EOS and false.
    bool read(std::uint32_t size, void* buffer) override
    {
        // Cannot wrap below zero, because neither read nor setPosition lets the position go past
        // the size.
        const std::uint32_t left = std::uint32_t(mBytes.size()) - mPosition;
        const std::uint32_t taken = size < left ? size : left;
        std::memcpy(buffer, mBytes.data() + mPosition, taken);
        std::memset(static_cast<std::uint8_t*>(buffer) + taken, 0, size - taken);
        mPosition += taken;
        setStatus(taken == size ? Ok : EOS);
        return taken == size;
    }
    bool write(std::uint32_t, const void*) override { return false; }
    // True when nothing beyond reading is asked for, which includes asking for no capability at
    // all.
    bool hasCapability(std::uint32_t bits) const override { return (bits & ~std::uint32_t(CanRead)) == 0; }
    std::uint32_t getPosition() const override { return mPosition; }
    bool setPosition(std::uint32_t position) override
    {
        // A position equal to the size is allowed and means the end.
        if (position > mBytes.size())
            return false;
        mPosition = position;
        return true;
    }
    std::uint32_t getStreamSize() override { return std::uint32_t(mBytes.size()); }

private:
    std::vector<std::uint8_t> mBytes;
    std::uint32_t mPosition = 0;
};

TEST(Stream, StringsReadAlikeFromMemoryAndThroughRead)
{
    // Builds a stored string of one repeated character, takes "cut" bytes off its end and appends
    // a 7. For form(10, 'h', 4) the length says 10 but only six letters and the 7 follow, so the
    // read must run out.
    const auto form = [](std::uint32_t length, char fill, std::uint32_t cut = 0)
    {
        std::vector<std::uint8_t> bytes;
        if (length < 255)
            bytes.push_back(std::uint8_t(length));
        else
            bytes.insert(bytes.end(), {0xFF, std::uint8_t(length & 0xFF), std::uint8_t(length >> 8)});
        bytes.insert(bytes.end(), length, std::uint8_t(fill));
        bytes.resize(bytes.size() - cut);
        bytes.push_back(7); // what follows the text
        return bytes;
    };
    // The lengths lie on both sides of the switch to the long form at 255. Two entries consist of
    // zero bytes, two are cut short, and the last ends inside its length.
    const std::vector<std::vector<std::uint8_t>> cases = {
        form(0, 'a'),    form(1, 'b'),    form(200, 'c'),   form(255, 'd'),      form(256, 'e'),
        form(300, 'f'),  form(65535, 'g'), form(3, '\0'),  form(300, '\0'),    form(10, 'h', 4),
        form(300, 'i', 100), {0xFF, 0x10},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        Input memory(cases[i]);
        ReadOnlyBytes through(cases[i]);
        String fromMemory("stale"), fromRead("stale");
        const bool memoryOk = memory.stream.readString(fromMemory);
        const bool readOk = through.readString(fromRead);
        EXPECT_EQ(memoryOk, readOk) << i;
        EXPECT_EQ(std::string(fromMemory.c_str()), std::string(fromRead.c_str())) << i;
        // After a failure only the result and the text have to agree; the position is compared for
        // successful reads alone.
        if (memoryOk)
        {
            EXPECT_EQ(memory.stream.getPosition(), through.getPosition()) << i;
            std::uint8_t next = 0, nextRead = 0;
            EXPECT_TRUE(memory.stream.read(&next) && through.read(&nextRead)) << i;
            // The 7 placed behind the text shows that reading stopped exactly at its end.
            EXPECT_EQ(next, 7) << i;
            EXPECT_EQ(nextRead, 7) << i;
        }
    }
}

TEST(Stream, ShortFormCapsAtItsLengthByte)
{
    struct Case
    {
        const char* text;
        std::uint32_t maxLength;
        std::uint32_t storedLength;
    };
    const std::string long300(300, 'z');
    // A null text is stored like an empty one. Where the text is longer than the cap, the cap
    // decides, and 255 limits the cap itself.
    const Case cases[] = {
        {nullptr, 255, 0},
        {"", 255, 0},
        {"abc", 255, 3},
        {"abcdef", 4, 4},
        {long300.c_str(), 255, 255},
        {long300.c_str(), 1000, 255}, // a larger cap would wrap the length byte
    };
    for (const Case& c : cases)
    {
        MemStream out(512);
        ASSERT_TRUE(out.writeString(c.text, c.maxLength));
        const std::vector<std::uint8_t> bytes = bytesOf(out);
        ASSERT_EQ(bytes.size(), 1 + c.storedLength);
        EXPECT_EQ(bytes[0], c.storedLength);

        ASSERT_TRUE(out.setPosition(0));
        // Room for the longest short form, 255 characters, and its terminator.
        char buffer[256];
        EXPECT_TRUE(out.readString(buffer));
        EXPECT_EQ(std::strlen(buffer), c.storedLength);
        // Building a std::string from a null pointer is not allowed, so that case ends with the
        // length check.
        if (c.text)
        {
            EXPECT_EQ(std::string(buffer), std::string(c.text, c.storedLength));
        }
    }
}

TEST(Stream, LongFormRefusesLengthsAboveTheMaximum)
{
    MemStream out(64);
    ASSERT_TRUE(out.writeLongString(5, "abcdefgh"));
    EXPECT_EQ(bytesOf(out), (std::vector<std::uint8_t>{5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e'}));

    ASSERT_TRUE(out.setPosition(0));
    // Five characters and the terminator: the maximum passed to the read does not count the
    // terminator.
    char buffer[6];
    EXPECT_TRUE(out.readLongString(5, buffer));
    EXPECT_STREQ(buffer, "abcde");

    ASSERT_TRUE(out.setPosition(0));
    char small[5] = "keep";
    EXPECT_FALSE(out.readLongString(4, small));
    EXPECT_EQ(out.getStatus(), Stream::IOError);
    // The length has been read and the text has not, so the stream stands right behind the four
    // length bytes, and the buffer still holds "keep".
    EXPECT_EQ(out.getPosition(), 4u);
    EXPECT_STREQ(small, "keep");
}

TEST(Stream, ReadLineEndsAtLineFeedAndDropsCarriageReturns)
{
    struct Case
    {
        std::string input;
        std::uint32_t bufferSize;
        std::vector<std::string> lines;
    };
    // The buffer size includes the terminator. With 4 bytes "abcdef" gives "abc", the "d" that no
    // longer fits is consumed, and the next call starts at "ef". A size of 1 leaves room for the
    // terminator only, so each line is empty.
    const Case cases[] = {
        {"abc\r\nd", 256, {"abc", "d"}}, {"\r\r\nx", 256, {"", "x"}},
        {"abcdef\n", 4, {"abc", "ef"}},  {"one\ntwo\n", 256, {"one", "two", ""}},
        {"a\rb\n", 256, {"ab"}},         {"", 256, {""}},
        {"xyz", 1, {"", "", ""}},
    };
    for (const Case& c : cases)
    {
        Input in(c.input);
        for (const std::string& expected : c.lines)
        {
            // The filler makes sure that a buffer the call never wrote to cannot pass for an empty
            // line.
            std::vector<char> buffer(c.bufferSize, '#');
            in.stream.readLine(buffer.data(), c.bufferSize);
            EXPECT_EQ(std::string(buffer.data()), expected) << "input " << c.input;
        }
    }
}

TEST(Stream, WriteLineAndWriteText)
{
    MemStream out(64);
    ASSERT_TRUE(out.writeText("ab"));
    // A null or empty text succeeds and adds nothing. Plain text gets neither a length nor a
    // terminator, so "cd" follows directly on "ab".
    ASSERT_TRUE(out.writeText(nullptr));
    ASSERT_TRUE(out.writeText(""));
    ASSERT_TRUE(out.writeLine("cd"));
    ASSERT_TRUE(out.writeLine(""));
    const std::vector<std::uint8_t> bytes = bytesOf(out);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcd\r\n\r\n");
}

TEST(Stream, ReadSTStringInternsTheShortForm)
{
    Input in(std::vector<std::uint8_t>{3, 'F', 'o', 'o', 3, 'f', 'o', 'o'});
    const InternedString first = in.stream.readSTString();
    const InternedString second = in.stream.readSTString();
    // The table ignores case here, so the three spellings share one entry and compare equal as
    // interned strings.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, StringTable::get().insert("FOO"));
}

TEST(Stream, ColoursAreFourBytes)
{
    MemStream out(64);
    ASSERT_TRUE(out.writeColorI(ColorI(1, 2, 3, 4)));
    ASSERT_TRUE(out.writeColorF(ColorF(0.0f, 0.5f, 1.0f, 0.2f)));
    // Values outside 0 to 1 are not clamped but keep their low byte: 2.0 scales to 510, stored as
    // 254, and -1.0 is stored as 2. NaN and 1e30 are stored as 0.
    ASSERT_TRUE(out.writeColorF(ColorF(NAN, -1.0f, 2.0f, 1e30f)));
    EXPECT_EQ(bytesOf(out), (std::vector<std::uint8_t>{1, 2, 3, 4, 0, 128, 255, 51, 0, 2, 254, 0}));

    ASSERT_TRUE(out.setPosition(0));
    ColorI colorI;
    ColorF colorF;
    EXPECT_TRUE(out.readColorI(&colorI));
    EXPECT_EQ(colorI, ColorI(1, 2, 3, 4));
    EXPECT_TRUE(out.readColorF(&colorF));
    EXPECT_EQ(colorF.red, 0.0f);
    // The trip through a byte loses precision: 0.5 was stored as 128 and comes back as about
    // 0.502.
    EXPECT_EQ(colorF.green, 128 * (1.0f / 255.0f));
    EXPECT_EQ(colorF.blue, 1.0f);
}

TEST(Stream, ColourReadSucceedsWhenAnyChannelArrived)
{
    Input in(std::vector<std::uint8_t>{9, 8});
    // Alpha starts at 77, so the 0 expected below shows that the missing channel was overwritten
    // and not skipped.
    ColorI color(0, 0, 0, 77);
    EXPECT_TRUE(in.stream.readColorI(&color));
    // The channels that did not arrive read as 0, as every byte read stores.
    EXPECT_EQ(color, ColorI(9, 8, 0, 0));
    Input halfF(std::vector<std::uint8_t>{255, 0});
    ColorF colorF(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(halfF.stream.readColorF(&colorF));
    EXPECT_EQ(colorF.red, 1.0f);
    EXPECT_EQ(colorF.alpha, 0.0f);
    // With no byte at all no channel arrives, and only then does the read fail.
    Input empty(std::vector<std::uint8_t>{});
    EXPECT_FALSE(empty.stream.readColorF(&colorF));
    EXPECT_FALSE(empty.stream.readColorI(&color));
}

TEST(Stream, RawDataRoundTrips)
{
    char payload[] = {'r', 'a', 'w'};
    MemStream out(64);
    ASSERT_TRUE(out.writeRawData(RawData(payload, 3)));
    EXPECT_EQ(bytesOf(out), (std::vector<std::uint8_t>{3, 0, 0, 0, 'r', 'a', 'w'}));
    ASSERT_TRUE(out.setPosition(0));
    RawData back;
    EXPECT_TRUE(out.readRawData(back));
    ASSERT_EQ(back.size, 3u);
    // The block read back was allocated for this object, which therefore owns it.
    EXPECT_TRUE(back.ownMemory);
    EXPECT_EQ(std::memcmp(back.data, payload, 3), 0);
}

TEST(Stream, RawDataSizeBeyondTheStreamIsRefusedBeforeAllocating)
{
    // The length is 0x7FFFFFFF, or 2147483647, with only two bytes behind it. It has to be checked
    // against what is left before memory is reserved, so the data stays null and the size 0.
    Input in(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'});
    test::LogCapture log;
    RawData data;
    EXPECT_FALSE(in.stream.readRawData(data));
    EXPECT_EQ(in.stream.getStatus(), Stream::IOError);
    EXPECT_EQ(data.data, nullptr);
    EXPECT_EQ(data.size, 0u);
    EXPECT_TRUE(log.contains(
        ConsoleLogEntry::Error,
        "Stream::readRawData - Block of 2147483647 bytes exceeds the 2 bytes left in the stream"));
}

TEST(Stream, CopyFromTakesTheRestOfAnotherStream)
{
    std::vector<std::uint8_t> source(3000);
    // Only the low byte of i * 7 is kept. Neighbouring bytes differ, so a copy that starts at the
    // wrong place does not match.
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = std::uint8_t(i * 7);
    MemStream from(std::uint32_t(source.size()), source.data());
    ASSERT_TRUE(from.setPosition(100));
    // Begins at 512 bytes and has to grow to take the 2900 that remain after position 100.
    MemStream to(512);
    EXPECT_TRUE(to.copyFrom(&from));
    const std::vector<std::uint8_t> copied = bytesOf(to);
    EXPECT_EQ(copied, std::vector<std::uint8_t>(source.begin() + 100, source.end()));

    MemStream again(512);
    EXPECT_TRUE(again.copyFrom(&from)); // already at its end
    EXPECT_EQ(again.getStreamSize(), 0u);

    std::uint8_t small[10];
    // A stream over a buffer handed in cannot grow, so 3000 bytes do not fit into 10 and the copy
    // reports failure.
    MemStream tooSmall(sizeof(small), small);
    ASSERT_TRUE(from.setPosition(0));
    EXPECT_FALSE(tooSmall.copyFrom(&from));
}

TEST(Stream, NetAddressIsTypePortThenAddressAndNodeBytes)
{
    NetAddress address;
    address.type = 0;
    const std::uint8_t ip[4] = {1, 2, 3, 4};
    const std::uint8_t node[6] = {9, 8, 7, 6, 5, 4};
    std::memcpy(address.ip, ip, 4);
    std::memcpy(address.node, node, 6);
    address.port = 28000;

    MemStream out(64);
    ASSERT_TRUE(out.writeNetAddress(address));
    // Four bytes of type, two of port, four of address and six of node make 16. Port 28000 is
    // 0x6D60 and is stored as 60 6D.
    const std::vector<std::uint8_t> expected = {0, 0, 0, 0, 0x60, 0x6D, 1, 2, 3, 4, 9, 8, 7, 6, 5, 4};
    EXPECT_EQ(bytesOf(out), expected);

    ASSERT_TRUE(out.setPosition(0));
    NetAddress back;
    ASSERT_TRUE(out.readNetAddress(&back));
    EXPECT_EQ(back, address);

    // A truncated address fails and leaves the destination as it was.
    Input in(std::vector<std::uint8_t>(expected.begin(), expected.end() - 1));
    // Only the last node byte is missing, so the port has already been read when the failure
    // shows. The 7 survives only if the whole address is gathered before the destination is
    // touched.
    NetAddress untouched;
    untouched.port = 7;
    EXPECT_FALSE(in.stream.readNetAddress(&untouched));
    EXPECT_EQ(untouched.port, 7);
}
