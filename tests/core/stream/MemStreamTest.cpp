/*
 * Checks MemStream in both its forms, over a buffer of fixed size and growing by a given
 * increment. The tests follow return value, status and position together, since a transfer that
 * crosses the end moves what fits, returns false and sets EOS. Many wrap a local array, so that
 * the effect on memory can be compared directly. A buffer taken out with detachBuffer belongs to
 * the test, which deletes it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/stream/memStream.h"

TEST(MemStream, ConstructionSetsStatusAndOwnership)
{
    // A lone number is the growth increment, not a size: the stream is empty but Ok, because it
    // can still take writes.
    MemStream growable(64);
    EXPECT_EQ(growable.getStatus(), Stream::Ok);
    EXPECT_EQ(growable.getStreamSize(), 0u);

    // With zero as the increment there is no room and no growth, hence EOS at once.
    MemStream fixedEmpty(0u, true, true);
    EXPECT_EQ(fixedEmpty.getStatus(), Stream::EOS);

    std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    MemStream overCaller(sizeof(bytes), bytes);
    EXPECT_EQ(overCaller.getStatus(), Stream::Ok);
    EXPECT_EQ(overCaller.getStreamSize(), 8u);
    EXPECT_EQ(overCaller.getBuffer(), bytes);

    // Given a size and a null buffer, the stream allocates the memory itself and counts all 16
    // bytes as content.
    MemStream allocated(16, nullptr);
    EXPECT_EQ(allocated.getStreamSize(), 16u);
    EXPECT_NE(allocated.getBuffer(), nullptr);
}

TEST(MemStream, GrowsByWholeIncrements)
{
    MemStream stream(1024);
    const std::vector<std::uint8_t> bytes(1024, 0xAB);
    ASSERT_TRUE(stream.write(1, bytes.data()));
    EXPECT_EQ(stream.getCapacity(), 1024u);
    ASSERT_TRUE(stream.write(1023, bytes.data()));
    EXPECT_EQ(stream.getCapacity(), 1024u);
    // A write that fills the capacity exactly succeeds but leaves EOS, unlike a read that stops
    // exactly at the end, which leaves Ok.
    EXPECT_EQ(stream.getStatus(), Stream::EOS);

    ASSERT_TRUE(stream.write(1, bytes.data()));
    EXPECT_EQ(stream.getCapacity(), 2048u);

    MemStream exact(1024);
    ASSERT_TRUE(exact.write(1024, bytes.data())); // shortfall of one whole increment takes two
    EXPECT_EQ(exact.getCapacity(), 2048u);
    MemStream again(1024);
    ASSERT_TRUE(again.write(1, bytes.data()));
    ASSERT_TRUE(again.write(1023, bytes.data()));
    // The stream is full at 1024, so 1024 bytes are lacking. As above, a shortfall of one whole
    // increment takes two, giving 1024+2048 = 3072 of capacity for 2048 bytes of content.
    ASSERT_TRUE(again.write(1024, bytes.data()));
    EXPECT_EQ(again.getCapacity(), 3072u);
    EXPECT_EQ(again.getStreamSize(), 2048u);
    EXPECT_EQ(again.getBuffer()[2047], 0xAB);
}

TEST(MemStream, ReadingTheRestSucceedsAndPastTheEndFailsUntouched)
{
    std::uint8_t bytes[4] = {1, 2, 3, 4};
    MemStream stream(sizeof(bytes), bytes);
    std::uint8_t out[4] = {};
    ASSERT_TRUE(stream.read(2, out));
    EXPECT_TRUE(stream.read(2, out + 2));
    EXPECT_EQ(stream.getStatus(), Stream::Ok);
    EXPECT_EQ(std::memcmp(out, bytes, 4), 0);

    std::uint8_t more = 0x77;
    EXPECT_FALSE(stream.read(1, &more));
    EXPECT_EQ(stream.getStatus(), Stream::EOS);
    // The target must stay as it was when no byte is delivered.
    EXPECT_EQ(more, 0x77);

    // A read that crosses the end hands over the bytes up to it and stops there.
    ASSERT_TRUE(stream.setPosition(2));
    std::uint8_t three[3] = {9, 9, 9};
    EXPECT_FALSE(stream.read(3, three));
    EXPECT_EQ(stream.getStatus(), Stream::EOS);
    EXPECT_EQ(three[0], 3);
    EXPECT_EQ(three[1], 4);
    EXPECT_EQ(three[2], 9);
    EXPECT_EQ(stream.getPosition(), 4u);
    ASSERT_TRUE(stream.setPosition(3));
    // 3+0xFFFFFFFF is 2 in 32 bits, which would pass for an end inside the four bytes. The one
    // byte left is delivered instead.
    EXPECT_FALSE(stream.read(0xFFFFFFFFu, three)); // would wrap a 32-bit end
    EXPECT_EQ(three[0], 4);
    EXPECT_EQ(stream.getPosition(), 4u);
}

TEST(MemStream, FixedBufferWritesWhatFits)
{
    std::uint8_t bytes[4] = {};
    MemStream stream(sizeof(bytes), bytes);
    ASSERT_TRUE(stream.setPosition(2));
    const std::uint8_t data[3] = {7, 8, 9};
    // From position 2 there is room for two bytes: 7 and 8 are stored and 9 is dropped, with false
    // as the only sign of the loss apart from the status.
    EXPECT_FALSE(stream.write(3, data));
    EXPECT_EQ(bytes[2], 7);
    EXPECT_EQ(bytes[3], 8);
    EXPECT_EQ(stream.getPosition(), 4u);
    EXPECT_EQ(stream.getStatus(), Stream::EOS);
    EXPECT_FALSE(stream.write(1, data));
    EXPECT_EQ(stream.getPosition(), 4u);
}

TEST(MemStream, MissingCapabilityIsAnIllegalCall)
{
    std::uint8_t bytes[4] = {1, 2, 3, 4};
    // The last two arguments grant reading and writing. Without the right the call moves nothing
    // and sets IllegalCall, so it can be told from reaching the end.
    MemStream readOnly(sizeof(bytes), bytes, true, false);
    const std::uint8_t data = 9;
    EXPECT_FALSE(readOnly.write(1, &data));
    EXPECT_EQ(readOnly.getStatus(), Stream::IllegalCall);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_FALSE(readOnly.hasCapability(Stream::CanWrite));
    EXPECT_TRUE(readOnly.hasCapability(Stream::CanRead));
    EXPECT_TRUE(readOnly.hasCapability(Stream::CanPosition));

    MemStream writeOnly(sizeof(bytes), bytes, false, true);
    std::uint8_t out = 0;
    EXPECT_FALSE(writeOnly.read(1, &out));
    EXPECT_EQ(writeOnly.getStatus(), Stream::IllegalCall);
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(writeOnly.read(0, &out)); // an empty transfer always succeeds
}

TEST(MemStream, SetPositionChecksTheStreamSize)
{
    std::uint8_t bytes[4] = {};
    MemStream stream(sizeof(bytes), bytes);
    EXPECT_TRUE(stream.setPosition(1));
    EXPECT_EQ(stream.getStatus(), Stream::Ok);
    // The size itself is a valid position and gives EOS. One further is refused with UnknownError,
    // and the position stays where it was.
    EXPECT_TRUE(stream.setPosition(4));
    EXPECT_EQ(stream.getStatus(), Stream::EOS);
    EXPECT_FALSE(stream.setPosition(5));
    EXPECT_EQ(stream.getStatus(), Stream::UnknownError);
    EXPECT_EQ(stream.getPosition(), 4u);

    // Positioning a growable stream past what was written must not let a write leave a gap.
    MemStream growable(16);
    EXPECT_FALSE(growable.setPosition(8));
    const std::uint8_t one = 1;
    // The refused seek left the position at 0, so the byte goes there and the size is 1; a write
    // at 8 would have left eight undefined bytes before it.
    ASSERT_TRUE(growable.write(1, &one));
    EXPECT_EQ(growable.getStreamSize(), 1u);
}

TEST(MemStream, DetachHandsOverTheBuffer)
{
    MemStream stream(32);
    const char text[] = "hello";
    ASSERT_TRUE(stream.write(5, text));
    std::uint8_t* bytes = static_cast<std::uint8_t*>(stream.detachBuffer());
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes, "hello", 5), 0);
    // The cast back to bytes is needed because detachBuffer returns an untyped pointer, which
    // delete[] can't take.
    delete[] bytes;
    EXPECT_EQ(stream.getStatus(), Stream::EOS);
    EXPECT_EQ(stream.getStreamSize(), 0u);
    EXPECT_EQ(stream.getPosition(), 0u);
    // The stream lets go of the memory completely, so its own destructor won't free it a second
    // time.
    EXPECT_EQ(stream.getBuffer(), nullptr);
}

TEST(MemStream, ClosedStreamHasNoCapability)
{
    MemStream stream(16);
    stream.setStatus(Stream::Closed);
    EXPECT_FALSE(stream.hasCapability(Stream::CanRead | Stream::CanWrite | Stream::CanPosition));
}

// Typed reads take their numbers from the stream's memory in place: each
// type read at every position up to the end gives the bytes there, the
// position after them and Ok, and past the end what there is, zeros for
// the rest and EOS, as read itself does; a write-only stream refuses them,
// and a stream that grew, moved its bytes or handed them over reads where
// they are now.
TEST(MemStream, TypedReadsAgreeWithRead)
{
    std::uint8_t bytes[11];
    for (std::uint8_t i = 0; i < sizeof(bytes); ++i)
        bytes[i] = std::uint8_t(0x10 + i);
    for (std::uint32_t at = 0; at <= sizeof(bytes); ++at)
    {
        // A new stream for each position keeps the EOS of one round from reaching the next.
        MemStream stream(sizeof(bytes), bytes, true, false);
        ASSERT_TRUE(stream.setPosition(at));
        // Starts non-zero so that the zero fill shows. At position 9 only 0x19 and 0x1A are left,
        // and the other two bytes of the word must become 0.
        std::uint32_t word = 0xDEADBEEF;
        // Positions 0 to 7 leave four bytes or more; 8 to 11 leave three down to none.
        const bool fits = at + 4 <= sizeof(bytes);
        EXPECT_EQ(stream.read(&word), fits) << at;
        std::uint8_t expected[4] = {};
        std::memcpy(expected, bytes + at, std::min<std::uint32_t>(4, sizeof(bytes) - at));
        std::uint32_t expectedWord = 0;
        // Building the expected word with memcpy gives it the machine's own byte order.
        std::memcpy(&expectedWord, expected, 4);
        EXPECT_EQ(word, expectedWord) << at;
        EXPECT_EQ(stream.getStatus(), fits ? Stream::Ok : Stream::EOS) << at;
        EXPECT_EQ(stream.getPosition(), std::min<std::uint32_t>(at + 4, sizeof(bytes))) << at;
    }
    MemStream stream(sizeof(bytes), bytes, true, false);
    std::uint8_t small = 0;
    std::uint16_t half = 0;
    double wide = 0;
    // The three reads take 1+2+8 bytes, exactly the eleven there are. The second starts at offset
    // 1 and the third at 3, so neither lies on its natural alignment.
    ASSERT_TRUE(stream.read(&small) && stream.read(&half) && stream.read(&wide));
    EXPECT_EQ(small, 0x10);
    // Bytes 0x11 and 0x12 in little-endian order.
    EXPECT_EQ(half, 0x1211);
    std::uint64_t wideBits = 0;
    // Compared as bits, so the check is exact and doesn't depend on what number the bytes form.
    std::memcpy(&wideBits, &wide, 8);
    EXPECT_EQ(wideBits, 0x1A19181716151413ull);

    MemStream writeOnly(sizeof(bytes), bytes, false, true);
    std::uint32_t word = 7;
    EXPECT_FALSE(writeOnly.read(&word));
    EXPECT_EQ(writeOnly.getStatus(), Stream::IllegalCall);

    // A hundred words make 400 bytes against an increment of 4, so the buffer has to grow on the
    // way, and the reads must follow it to its present place.
    MemStream growing(4);
    for (std::uint32_t i = 0; i < 100; ++i)
        ASSERT_TRUE(growing.write(i * 3));
    ASSERT_TRUE(growing.setPosition(0));
    for (std::uint32_t i = 0; i < 100; ++i)
    {
        ASSERT_TRUE(growing.read(&word));
        EXPECT_EQ(word, i * 3);
    }
    EXPECT_FALSE(growing.read(&word));
    EXPECT_EQ(growing.getStatus(), Stream::EOS);
    delete[] static_cast<std::uint8_t*>(growing.detachBuffer());
    // The memory is already deleted here, so the typed read must notice that the stream is empty
    // and not use an old address.
    EXPECT_FALSE(growing.read(&word));
}
