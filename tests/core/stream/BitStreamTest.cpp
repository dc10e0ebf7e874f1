// Bit layouts of the bit stream's encodings, their round trips and the
// refusal of reads a peer could make reach past the buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/stream/bitStream.h"
#include "core/stream/streamBits.h"

namespace
{
using test::streamBits;

// value in count bits, least significant first.
std::string field(std::uint32_t value, int count)
{
    std::string bits;
    // 5 in 7 bits gives "1010000". The count must not exceed 32, as a longer shift of a 32-bit
    // value is undefined.
    for (int i = 0; i < count; ++i)
        bits += ((value >> i) & 1) ? '1' : '0';
    return bits;
}

// The buffer comes before the stream because the stream is built over it. Its zeros make a bit
// that was not written read as 0.
struct Writer
{
    std::uint8_t buffer[256] = {};
    BitStream stream{buffer, sizeof(buffer)};
};
} // namespace

TEST(BitStream, EncodingsLayTheirBitsOutAsDocumented)
{
    // Each row runs its own lambda and compares the text it returns, so layouts, positions and
    // error marks fit one table.
    struct Case
    {
        const char* name;
        std::function<std::string()> produce;
        std::string expected;
    };
    const Case cases[] = {
        {"flags 1 0 1 give the byte 5",
         []
         {
             // The first flag is the lowest bit of the byte: 1 + 4 = 5.
             Writer w;
             w.stream.writeFlag(true);
             w.stream.writeFlag(false);
             w.stream.writeFlag(true);
             return std::to_string(w.buffer[0]);
         },
         "5"},
        {"signed int -5 in 8 bits",
         []
         {
             // The sign goes first, 1 for negative, then the magnitude 5 in the remaining 7 bits.
             Writer w;
             w.stream.writeSignedInt(-5, 8);
             return streamBits(w.stream);
         },
         "1" + field(5, 7)},
        {"ranged value 7 in 5..10",
         []
         {
             // The offset from the lower bound is sent: 7 - 5 = 2. The range has six values, so
             // three bits are enough.
             Writer w;
             w.stream.writeRangedValue(7, 5, 10);
             return streamBits(w.stream);
         },
         field(2, 3)},
        {"abc is coded",
         []
         {
             // The leading 1 marks coded text and the next eight bits are the length 3. The
             // characters take 4 + 7 + 5 = 16 bits, against 24 in raw form.
             Writer w;
             w.stream.writeString("abc");
             return streamBits(w.stream);
         },
         "1"
         "11000000"
         "1001"
         "1101110"
         "00011"},
        {"four characters 255 go raw",
         []
         {
             // The leading 0 marks raw text: the length 4, then the 32 bits of the characters as
             // they are.
             Writer w;
             w.stream.writeString("\xff\xff\xff\xff");
             return streamBits(w.stream);
         },
         "0" + field(4, 8) + std::string(32, '1')},
        {"a point at exactly 32768 units takes class 1",
         []
         {
             // At a step of 1.0 the offset is 32768, one more than 15 bits can hold. Class 1
             // spends 18 bits on a coordinate, so the point takes 2 + 54 = 56 bits.
             Writer w;
             w.stream.writeCompressedPoint(Point3F(32768.0f, 0.0f, 0.0f), 1.0f);
             const std::string sizeClass = streamBits(w.stream).substr(0, 2);
             return sizeClass + " " + std::to_string(w.stream.getBitPosition());
         },
         field(1, 2) + " " + std::to_string(2 + 3 * 18)},
        {"a point just below takes class 0",
         []
         {
             Writer w;
             // In class 0 a coordinate is a sign and 15 bits of magnitude, 50 bits in all with the
             // class.
             w.stream.writeCompressedPoint(Point3F(32767.0f, 0.0f, 0.0f), 1.0f);
             return streamBits(w.stream);
         },
         field(0, 2) + "0" + field(32767, 15) + "0" + field(0, 15) + "0" + field(0, 15)},
        {"a delta string sends its common prefix",
         []
         {
             Writer w;
             char previous[256] = "abcdef";
             // The stream compares with this buffer and also stores the new text in it, so it must
             // be writable and stay alive as long as the stream uses it.
             w.stream.setStringBuffer(previous);
             w.stream.writeString("abcxyz");
             Writer plain;
             plain.stream.writeString("xyz");
             const std::string bits = streamBits(w.stream);
             // A match returns the buffer, which proves in the same row that it was updated. A
             // mismatch returns the bits, so the failure shows them. The layout is a 1, the prefix
             // length 3 in eight bits, and "xyz" coded like a text of its own.
             return bits == "1" + field(3, 8) + streamBits(plain.stream) ? std::string(previous) : bits;
         },
         "abcxyz"},
        {"a short common prefix sends the whole text",
         []
         {
             Writer w;
             char previous[256] = "abcdef";
             w.stream.setStringBuffer(previous);
             // The texts share just "ab". Two characters are not sent as a prefix: a 0 is followed
             // by the whole text, whereas the three of the row above were worth it.
             w.stream.writeString("abxyz");
             Writer plain;
             plain.stream.writeString("abxyz");
             return streamBits(w.stream) == "0" + streamBits(plain.stream) ? "same" : streamBits(w.stream);
         },
         "same"},
        {"the ninth flag of one byte fails",
         []
         {
             std::uint8_t byte = 0xFF;
             BitStream stream(&byte, 1);
             std::string bits;
             // Eight flags use up the byte. The ninth reads as 0 and sets the error mark, which is
             // the E at the end.
             for (int i = 0; i < 9; ++i)
                 bits += stream.readFlag() ? '1' : '0';
             return bits + (stream.hasError() ? "E" : "");
         },
         "111111110E"},
        {"readInt masks to its width",
         []
         {
             std::uint8_t byte = 0x1F;
             BitStream stream(&byte, 1);
             // The low four bits of 0x1F are 15. The fifth set bit must neither leak into the
             // value nor be consumed.
             const std::int32_t value = stream.readInt(4);
             return std::to_string(value) + " " + std::to_string(stream.getBitPosition());
         },
         "15 4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.produce(), c.expected) << c.name;
}

TEST(BitStream, ValuesSurviveARoundTrip)
{
    std::uint8_t buffer[512] = {};
    BitStream out(buffer, sizeof(buffer));
    // The stream stores no types, so the reads further down must repeat these calls in the same
    // order and with the same widths and ranges.
    out.writeInt(3, 8);
    out.writeInt(-1, 32);
    out.writeSignedInt(-12345, 16);
    // The magnitude is 2^31, which needs 32 bits, and the sign makes 33.
    out.writeSignedInt(std::int32_t(0x80000000u), 33);
    out.writeRangedValue(1000, 900, 1100);
    out.writeFloat(0.5f, 10);
    out.writeSignedFloat(-0.25f, 12);
    out.writeNormalVector(Point3F(0.0f, 1.0f, 0.0f), 10);
    // The three vectors cover a length of 5 within the limit of 10, a length of 50 beyond it, and
    // zero. The reads allow the long one a wider margin and expect the zero one to be exact.
    out.writeVector(Point3F(3.0f, 4.0f, 0.0f), 10.0f, 16);
    out.writeVector(Point3F(30.0f, 40.0f, 0.0f), 10.0f, 16);
    out.writeVector(Point3F(0.0f, 0.0f, 0.0f), 10.0f, 16);
    // A quaternion and its negation are the same rotation. The negative w checks that the signs
    // come back as written.
    out.writeQuat(QuaternionF(0.0f, 0.0f, 0.6f, -0.8f));
    MatrixF transform(true);
    QuaternionF(0.0f, 0.6f, 0.0f, 0.8f).setMatrix(transform);
    transform.setPosition(Point3F(1.0f, 2.0f, 3.0f));
    out.writeTransform(transform);
    out.setCompressionPoint(Point3F(100.0f, 100.0f, 100.0f));
    // The offsets from the compression point are 40, 0 and -1, which at 0.001 is up to 40000
    // steps. The next point is about 10^9 steps away and must come back as exact floats.
    out.writeCompressedPoint(Point3F(140.0f, 100.0f, 99.0f), 0.001f);
    out.writeCompressedPoint(Point3F(1.0e6f, -5.0f, 2.0f), 0.001f);
    BitSet bits;
    bits.setSize(200);
    bits.set(3, true);
    bits.set(199, true);
    out.writeBitSet(bits);
    out.writeString("hello world");
    // A null text is written as an empty one.
    out.writeString(nullptr);
    ASSERT_FALSE(out.hasError());

    BitStream in(buffer, sizeof(buffer));
    EXPECT_EQ(in.readInt(8), 3);
    EXPECT_EQ(in.readInt(32), -1);
    EXPECT_EQ(in.readSignedInt(16), -12345);
    EXPECT_EQ(in.readSignedInt(33), std::int32_t(0x80000000u));
    EXPECT_EQ(in.readRangedValue(900, 1100), 1000u);
    // Ten bits split 0 to 1 into 1023 steps, and the margin is one of them. The signed value below
    // has a range of 2 in 4095 steps.
    EXPECT_NEAR(in.readFloat(10), 0.5f, 1.0f / 1023);
    EXPECT_NEAR(in.readSignedFloat(12), -0.25f, 2.0f / 4095);
    Point3F normal;
    in.readNormalVector(&normal, 10);
    EXPECT_NEAR(normal.x, 0.0f, 0.01f);
    EXPECT_NEAR(normal.y, 1.0f, 0.01f);
    EXPECT_NEAR(normal.z, 0.0f, 0.01f);
    Point3F vector;
    in.readVector(&vector, 10.0f, 16);
    EXPECT_NEAR(vector.x, 3.0f, 0.05f);
    EXPECT_NEAR(vector.y, 4.0f, 0.05f);
    in.readVector(&vector, 10.0f, 16);
    EXPECT_NEAR(vector.x, 30.0f, 0.3f);
    EXPECT_NEAR(vector.y, 40.0f, 0.3f);
    in.readVector(&vector, 10.0f, 16);
    EXPECT_EQ(vector.lenSquared(), 0.0f);
    QuaternionF rotation;
    in.readQuat(&rotation);
    EXPECT_NEAR(rotation.z, 0.6f, 0.01f);
    EXPECT_NEAR(rotation.w, -0.8f, 0.01f);
    MatrixF back;
    in.readTransform(&back);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(back[i], transform[i], 1e-4f) << i;
    // The compression point is not part of the data: both sides must set the same one before
    // compressed points are exchanged.
    in.setCompressionPoint(Point3F(100.0f, 100.0f, 100.0f));
    Point3F point;
    in.readCompressedPoint(&point, 0.001f);
    EXPECT_NEAR(point.x, 140.0f, 0.001f);
    EXPECT_NEAR(point.z, 99.0f, 0.001f);
    in.readCompressedPoint(&point, 0.001f);
    EXPECT_EQ(point.x, 1.0e6f);
    EXPECT_EQ(point.y, -5.0f);
    BitSet readBits;
    in.readBitSet(&readBits);
    ASSERT_EQ(readBits.getSize(), 200u);
    // 200 bits are 25 bytes, rounded up to whole four-byte words.
    EXPECT_EQ(readBits.getCapacity(), 28u);
    for (std::uint32_t i = 0; i < 200; ++i)
        EXPECT_EQ(readBits.test(i), i == 3 || i == 199) << i;
    char text[256];
    ASSERT_TRUE(in.readString(text));
    EXPECT_STREQ(text, "hello world");
    ASSERT_TRUE(in.readString(text));
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(in.hasError());
    // Equal positions show that the reads consumed exactly the bits written.
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
}

// Writer and reader start from an empty buffer and update it after each string, so one string
// missed would spoil the ones that follow. "player_two" shares "player_" with the text before it,
// "pl" is too short to share, and after the empty string there is nothing to share.
TEST(BitStream, DeltaStringsFollowTheLastString)
{
    std::uint8_t buffer[256] = {};
    char sent[256] = "";
    BitStream out(buffer, sizeof(buffer));
    out.setStringBuffer(sent);
    for (const char* text : {"player_one", "player_two", "pl", "", "player_three"})
        out.writeString(text);

    char received[256] = "";
    BitStream in(buffer, sizeof(buffer));
    in.setStringBuffer(received);
    for (const char* text : {"player_one", "player_two", "pl", "", "player_three"})
    {
        char result[256];
        ASSERT_TRUE(in.readString(result));
        EXPECT_STREQ(result, text);
    }
    EXPECT_STREQ(received, sent);
}

TEST(BitStream, PeerChosenSizesCannotReachPastTheBuffers)
{
    // A delta prefix of 250 followed by a raw text of 10 characters.
    std::uint8_t buffer[64] = {};
    {
        BitStream out(buffer, sizeof(buffer));
        // The delta layout written by hand: prefix flag, prefix length, raw flag, text length,
        // characters. 250 + 10 = 260 characters do not fit a buffer of 256 with its terminator.
        out.writeFlag(true);
        out.writeInt(250, 8);
        out.writeFlag(false);
        out.writeInt(10, 8);
        out.writeBits(80, "0123456789");
    }
    // The eight bytes after the first 256 are a guard whose p must survive the read.
    char previous[256 + 8];
    std::memset(previous, 'p', sizeof(previous));
    previous[255] = '\0';
    BitStream in(buffer, sizeof(buffer));
    in.setStringBuffer(previous);
    char result[256];
    EXPECT_FALSE(in.readString(result));
    EXPECT_TRUE(in.hasError());
    // A refused string leaves an empty text, not a part of one.
    EXPECT_STREQ(result, "");
    for (std::size_t i = 256; i < sizeof(previous); ++i)
        EXPECT_EQ(previous[i], 'p') << i;

    // A bit set claiming more bits than the packet has.
    std::uint8_t packet[16] = {};
    {
        BitStream out(packet, sizeof(packet));
        out.writeFlag(false);
        // 0x7FFFFFFF bits would need about 256 MiB, while the packet has 16 bytes. The size must
        // be refused before memory is taken for it, hence the capacity of 0 and the null data
        // below.
        out.write(std::uint32_t(0x7FFFFFFF));
    }
    BitStream setIn(packet, sizeof(packet));
    BitSet bits;
    setIn.readBitSet(&bits);
    EXPECT_TRUE(setIn.hasError());
    EXPECT_EQ(bits.getCapacity(), 0u);
    EXPECT_EQ(bits.getData(), nullptr);

    // Byte reads past the end fail and transfer nothing: the typed read
    // stores zeros.
    std::uint8_t two[2] = {1, 2};
    BitStream shortIn(two, 2);
    // Preset to 77 so that the zero stored by the failed read can be seen.
    std::uint32_t word = 77;
    EXPECT_FALSE(shortIn.read(&word));
    EXPECT_EQ(word, 0u);
    EXPECT_TRUE(shortIn.hasError());

    // A position before the buffer reads and writes nothing either.
    BitStream before(two, 2);
    before.setBitPosition(-3);
    EXPECT_FALSE(before.readFlag());
    before.writeFlag(true);
    EXPECT_TRUE(before.hasError());
    EXPECT_EQ(two[0], 1);

    // Writes past the limit transfer nothing.
    std::uint8_t one[1] = {};
    BitStream full(one, 1);
    // Nine bits do not fit one byte. The write is dropped as a whole: neither the eight bits that
    // would fit nor the position change.
    full.writeInt(0x1FF, 9);
    EXPECT_TRUE(full.hasError());
    EXPECT_EQ(full.getBitPosition(), 0);
    EXPECT_EQ(one[0], 0);
}

TEST(BitStream, ClassIdsOutsideTheRegistryReadAsMinusOne)
{
    std::uint8_t byte = 0xFF;
    BitStream in(&byte, 1);
    // A group the registry does not have counts no classes.
    EXPECT_EQ(in.readClassId(0, 99), -1);
}

TEST(BitStream, GrowingStreamsMakeRoom)
{
    InfiniteBitStream stream;
    EXPECT_EQ(stream.getStreamSize(), 3000u);
    std::vector<std::uint8_t> block(5000, 0xA5);
    // The flag shifts the block off the byte boundary. 1 + 40000 bits need 5001 bytes, and the
    // stream must grow with at least 1500 bytes to spare.
    stream.writeFlag(true);
    stream.writeBits(std::int32_t(block.size() * 8), block.data());
    EXPECT_FALSE(stream.hasError());
    EXPECT_GE(stream.getStreamSize(), 5001u + 1500u);

    // Skips the flag, so the read starts at the first bit of the block.
    stream.setBitPosition(1);
    std::vector<std::uint8_t> back(block.size());
    stream.readBits(std::int32_t(back.size() * 8), back.data());
    EXPECT_EQ(back, block);

    ResizeBitStream resizable;
    resizable.setBitPosition(2000 * 8);
    resizable.validate();
    // After validate() there are 3000 bytes of room behind the position at byte 2000.
    EXPECT_EQ(resizable.getStreamSize(), 2000u + 3000u);
}

TEST(BitStream, PacketStreamIsResetOnEveryRequest)
{
    BitStream* stream = BitStream::getPacketStream();
    stream->writeInt(5, 30);
    stream->setCompressionPoint(Point3F(1.0f, 1.0f, 1.0f));
    // The same object is handed out again with its position back at 0, so a caller must be done
    // with one packet before the next is requested. The size given limits the reads to 100 bytes,
    // while the write limit is 10000.
    BitStream* again = BitStream::getPacketStream(100);
    EXPECT_EQ(again, stream);
    EXPECT_EQ(again->getBitPosition(), 0);
    EXPECT_EQ(again->getStreamSize(), 100u);
    EXPECT_EQ(again->getWriteByteSize(), 10000);
    EXPECT_EQ(again->getReadByteSize(), 100);
}

TEST(BitStream, APointRoundedPastItsClassKeepsTheLargestMagnitude)
{
    // 32767.75 stays in class 0, but rounds to 32768, one past 15 bits.
    std::uint8_t buffer[16] = {};
    BitStream out(buffer, sizeof(buffer));
    out.writeCompressedPoint(Point3F(32767.75f, 0.0f, 0.0f), 1.0f);
    // 2 + 3 * 16 bits is the size of class 0. The magnitude must stop at 32767: the low 15 bits of
    // 32768 are zero, which would put the point at the origin.
    EXPECT_EQ(out.getBitPosition(), 2 + 3 * 16);
    BitStream in(buffer, sizeof(buffer));
    Point3F point;
    in.readCompressedPoint(&point, 1.0f);
    EXPECT_EQ(point.x, 32767.0f);
}

TEST(BitStream, CompressedPointsGoToTheNearestStepOnBothSidesOfZero)
{
    // With steps of 0.5, -2.6 is -5.2 steps and goes to -5, which is -2.5; -2.9 is -5.8 steps and
    // goes to -6, which is -3.0. Cutting the fraction off would give -2.5 for both. The y
    // coordinate sends each value with the opposite sign.
    const struct
    {
        float written;
        float read;
    } cases[] = {{-3.0f, -3.0f}, {3.0f, 3.0f}, {-2.6f, -2.5f}, {-2.9f, -3.0f}, {2.9f, 3.0f}, {-0.1f, 0.0f}};
    for (const auto& c : cases)
    {
        std::uint8_t buffer[16] = {};
        BitStream out(buffer, sizeof(buffer));
        out.writeCompressedPoint(Point3F(c.written, -c.written, 0.0f), 0.5f);
        BitStream in(buffer, sizeof(buffer));
        Point3F point;
        in.readCompressedPoint(&point, 0.5f);
        EXPECT_EQ(point.x, c.read) << c.written;
        EXPECT_EQ(point.y, -c.read) << c.written;
    }
}

TEST(BitStream, BitWritesMatchAPlainBitByBitCopy)
{
    // A fixed seed gives the same 300 rounds in every run, so a failure can be repeated.
    std::uint32_t seed = 99;
    auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so the lowest eight are
        // dropped.
        return seed >> 8;
    };
    for (int round = 0; round < 300; ++round)
    {
        std::uint8_t buffer[40];
        // Random bytes in the target, rather than zeros, show whether bits outside the written
        // range are kept and old ones inside it are cleared.
        for (std::uint8_t& byte : buffer)
            byte = std::uint8_t(next());
        std::uint8_t expected[40];
        std::memcpy(expected, buffer, sizeof(buffer));
        std::uint8_t source[20];
        for (std::uint8_t& byte : source)
            byte = std::uint8_t(next());
        // The last bit touched is at most 99 + 149 - 1 = 247, within the 320 of the buffer, and
        // 149 bits fit the 160 of the source. A count of 0 can occur and must change nothing.
        const std::int32_t start = std::int32_t(next() % 100);
        const std::int32_t count = std::int32_t(next() % 150);
        for (std::int32_t k = 0; k < count; ++k)
        {
            // With start 10, source bit 0 goes to bit 2 of byte 1, as 10 >> 3 is 1 and 10 & 7 is
            // 2.
            const std::int32_t bit = start + k;
            const bool value = (source[k >> 3] >> (k & 7)) & 1;
            expected[bit >> 3] = std::uint8_t(value ? expected[bit >> 3] | (1u << (bit & 7))
                                                    : expected[bit >> 3] & ~(1u << (bit & 7)));
        }
        BitStream stream(buffer, sizeof(buffer));
        stream.setBitPosition(start);
        stream.writeBits(count, source);
        ASSERT_EQ(stream.getBitPosition(), start + count) << round;
        // Compares the whole buffer, so bits before and after the range count too.
        ASSERT_EQ(std::memcmp(buffer, expected, sizeof(buffer)), 0)
            << "start " << start << " count " << count;
    }
}

TEST(BitStream, EveryFloatReadIsFiniteOrMarksThePacketBad)
{
    // The largest float and the smallest denormal are finite and must pass. The refused values are
    // the ones that would spread through later arithmetic.
    const struct
    {
        const char* label;
        float sent;
        bool accepted;
    } cases[] = {
        {"number", 1.5f, true},          {"largest", 3.4028235e38f, true}, {"smallest", 1e-45f, true},
        {"NaN", std::nanf(""), false},   {"infinity", INFINITY, false},    {"minus infinity", -INFINITY, false},
    };
    // Each float alone, then as part of a point, a vector and a transform.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<std::uint8_t> buffer(64, 0);
        BitStream out(buffer.data(), std::int32_t(buffer.size()));
        (void)out.Stream::write(c.sent);
        BitStream in(buffer.data(), std::int32_t(buffer.size()));
        // Preset to 7, since a refused float leaves the variable as it was. The integer read past
        // the end stores 0 instead.
        float read = 7.0f;
        EXPECT_EQ(in.read(&read), c.accepted);
        EXPECT_EQ(in.hasError(), !c.accepted);
        EXPECT_EQ(read, c.accepted ? c.sent : 7.0f);

        BitStream points(buffer.data(), std::int32_t(buffer.size()));
        // Just x holds the float under test; y and z are read from zeros. One bad coordinate must
        // leave the whole point untouched.
        Point3F point(1, 2, 3);
        EXPECT_EQ(points.readFinite(&point), c.accepted);
        if (!c.accepted)
        {
            EXPECT_EQ(point, Point3F(1, 2, 3));
        }

        // An absolute compressed point and a transform read the same float.
        std::vector<std::uint8_t> far(64, 0);
        BitStream farOut(far.data(), std::int32_t(far.size()));
        // Class 3 is followed by plain floats instead of offsets, so the value reaches the reader
        // unrounded.
        farOut.writeInt(3, 2);
        for (int i = 0; i < 6; ++i)
            (void)farOut.Stream::write(c.sent);
        BitStream farIn(far.data(), std::int32_t(far.size()));
        Point3F compressed;
        farIn.readCompressedPoint(&compressed);
        EXPECT_EQ(farIn.hasError(), !c.accepted);
        // Holds for refused input too: code that misses the error mark still gets finite
        // coordinates.
        EXPECT_TRUE(std::isfinite(compressed.x) && std::isfinite(compressed.y) && std::isfinite(compressed.z));
        BitStream transformIn(buffer.data(), std::int32_t(buffer.size()));
        MatrixF transform(true);
        transformIn.readTransform(&transform);
        for (float value : transform.m)
            EXPECT_TRUE(std::isfinite(value));
    }
}

// A writer that ran out of room comes back to its mark: what it wrote since
// is dropped, the overflow forgotten, and the compression point as it was; a
// mark taken after an overflow keeps it.
TEST(BitStream, RewindingToAMarkTakesBackAWriteThatDidNotFit)
{
    std::uint8_t buffer[16] = {};
    BitStream stream(buffer, sizeof(buffer));
    stream.writeInt(0x5, 3);
    stream.setCompressionPoint(Point3F(1.0f, 2.0f, 3.0f));
    const BitStream::WriteMark mark = stream.markWrite();
    // 16 bytes are 128 bits, and three are used.
    EXPECT_EQ(stream.getWriteBitsLeft(), 125);

    stream.setCompressionPoint(Point3F(9.0f, 9.0f, 9.0f));
    const std::uint8_t ones[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // These 96 bits fit and end at bit 99. The next 32 would reach 131, past the 128 there are.
    EXPECT_TRUE(stream.write(12, ones));
    EXPECT_FALSE(stream.write(4, ones));
    ASSERT_TRUE(stream.hasError());
    stream.rewindWrite(mark);
    EXPECT_FALSE(stream.hasError());
    EXPECT_EQ(stream.getBitPosition(), 3);
    // Overwrites ones left by the dropped write. The low bit of 2 is 0, so the old bit must be
    // cleared and not just combined with the new one.
    stream.writeInt(0x2, 2);
    EXPECT_EQ(streamBits(stream), field(0x5, 3) + field(0x2, 2));
    // The restored point is what the next compressed point is relative to.
    stream.writeCompressedPoint(Point3F(1.0f, 2.0f, 3.0f));
    std::uint8_t expectedBytes[16] = {};
    BitStream expected(expectedBytes, sizeof(expectedBytes));
    expected.writeInt(0x5, 3);
    expected.writeInt(0x2, 2);
    expected.setCompressionPoint(Point3F(1.0f, 2.0f, 3.0f));
    // The point equals the compression point, so its offsets are zero. With (9, 9, 9) still in
    // force the bits of the two streams would differ.
    expected.writeCompressedPoint(Point3F(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(streamBits(stream), streamBits(expected));

    EXPECT_FALSE(stream.write(16, ones));
    ASSERT_TRUE(stream.hasError());
    // Taken with the overflow already set, so rewinding to it brings back the error as well as the
    // position.
    const BitStream::WriteMark late = stream.markWrite();
    stream.rewindWrite(late);
    EXPECT_TRUE(stream.hasError());
}
