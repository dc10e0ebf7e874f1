/*
 * Checks how a layout hands out places in a constant block and how a buffer made from it tracks
 * what has changed. Parameters are added by hand or read from a stream; either way the layout
 * keeps the furthest end as the buffer size. A buffer takes that size when it is made, compares
 * each value with its bytes and widens a dirty range, which the caller then takes and so resets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/stream/memStream.h"
#include "gfx/genericConstBuffer.h"
#include "support/logCapture.h"

namespace
{
// A stream of the cache-file form: record size, count, then the records.
class LayoutBytes
{
public:
    // The count is written as given and not checked against the records that follow, so that a
    // test can promise more than it delivers.
    LayoutBytes(std::uint32_t recordSize, std::uint32_t count) : mStream(256)
    {
        EXPECT_TRUE(mStream.write(recordSize));
        EXPECT_TRUE(mStream.write(count));
    }
    LayoutBytes& record(const char* name, std::uint32_t offset, std::uint32_t size, std::uint32_t index)
    {
        EXPECT_TRUE(mStream.writeString(String(name)));
        // Six 32-bit values follow the name in an order the reader relies on: offset and size come
        // first and the index last, with the size repeated just before it.
        for (std::uint32_t value : {offset, size, 3u, 1u, size, index})
            EXPECT_TRUE(mStream.write(value));
        return *this;
    }
    bool readInto(GenericConstBufferLayout& layout)
    {
        // Only the bytes written are copied, not the whole 256-byte block, so the reader meets the
        // end of the stream right after the last record. The copy must outlive the stream that
        // reads from it.
        std::vector<std::uint8_t> bytes(mStream.getBuffer(), mStream.getBuffer() + mStream.getStreamSize());
        MemStream in(static_cast<std::uint32_t>(bytes.size()), bytes.data(), true, false);
        return layout.read(in);
    }

private:
    MemStream mStream;
};
} // namespace

TEST(GenericConstBufferLayout, AddingGrowsTheBufferToTheFurthestEnd)
{
    GenericConstBufferLayout layout;
    ASSERT_TRUE(layout.addParameter("a", GenericConstBufferLayout::Float4, 0, 16, 1, 16));
    ASSERT_TRUE(layout.addParameter("b", GenericConstBufferLayout::Float4x4, 32, 64, 1, 64));
    // The furthest end counts, not the sum of the sizes: 32 + 64 = 96. The gap at 16 is filled
    // next, and since 16 + 16 = 32 lies below that end, the size stays.
    EXPECT_EQ(layout.getBufferSize(), 96u);
    ASSERT_TRUE(layout.addParameter("c", GenericConstBufferLayout::Float4, 16, 16, 1, 16));
    EXPECT_EQ(layout.getBufferSize(), 96u);

    ConstBufferParam param;
    ASSERT_TRUE(layout.getParameter(1, param));
    EXPECT_STREQ(param.name.c_str(), "b");
    EXPECT_EQ(param.index, 1u);
    EXPECT_FALSE(layout.getParameter(3, param));

    test::LogCapture log;
    // 0xFFFFFFF0 + 32 does not fit in 32 bits and would wrap round to 16, which looks like a valid
    // end. The parameter is refused and the layout keeps its three.
    EXPECT_FALSE(layout.addParameter("far", GenericConstBufferLayout::Float4, 0xFFFFFFF0u, 32, 2, 16));
    EXPECT_EQ(layout.getParameterCount(), 3u);

    layout.clear();
    EXPECT_EQ(layout.getParameterCount(), 0u);
    EXPECT_EQ(layout.getBufferSize(), 0u);
    // The clear counter goes up while all else goes back to zero; indices start again at 0 as
    // well.
    EXPECT_EQ(layout.getClearCount(), 1u);
    ASSERT_TRUE(layout.addParameter("d", GenericConstBufferLayout::Float, 0, 4, 1, 4));
    ASSERT_TRUE(layout.getParameter(0, param));
    EXPECT_EQ(param.index, 0u);
}

TEST(GenericConstBufferLayout, SetParameterCopiesOnlyDifferencesWithinTheParameter)
{
    GenericConstBufferLayout layout;
    ASSERT_TRUE(layout.addParameter("v", GenericConstBufferLayout::Float4, 0, 16, 1, 16));
    ConstBufferParam param;
    ASSERT_TRUE(layout.getParameter(0, param));
    std::uint8_t block[16] = {};
    std::uint8_t value[20] = {};
    // Both sides are all zero, so there is nothing to copy and the call reports no change.
    EXPECT_FALSE(layout.setParameter(param, GenericConstBufferLayout::Float4, 16, value, block));
    // The last byte of the parameter, so a comparison that stops short would miss it.
    value[15] = 1;
    EXPECT_TRUE(layout.setParameter(param, GenericConstBufferLayout::Float4, 16, value, block));
    EXPECT_EQ(block[15], 1);

    test::LogCapture log;
    value[0] = 9;
    // Four bytes too many: the whole call is refused, not cut to 16, so the changed first byte
    // does not arrive either.
    EXPECT_FALSE(layout.setParameter(param, GenericConstBufferLayout::Float4, 20, value, block));
    EXPECT_EQ(block[0], 0);
    EXPECT_TRUE(log.contains("GenericConstBufferLayout::setParameter - 20 bytes for 'v', which holds 16"));
}

TEST(GenericConstBuffer, DirtyRangeCoversWholeChangedParameters)
{
    GenericConstBufferLayout layout;
    ASSERT_TRUE(layout.addParameter("a", GenericConstBufferLayout::Float4, 0, 16, 1, 16));
    ASSERT_TRUE(layout.addParameter("b", GenericConstBufferLayout::Float4, 32, 64, 4, 16));
    GenericConstBuffer buffer(&layout);
    ASSERT_EQ(buffer.getSize(), 96u);
    for (std::uint32_t i = 0; i < 96; ++i)
        ASSERT_EQ(buffer.getBytes()[i], 0xFF);
    EXPECT_FALSE(buffer.isDirty());

    ConstBufferParam b;
    ASSERT_TRUE(layout.getParameter(1, b));
    const float value[4] = {1, 2, 3, 4};
    EXPECT_TRUE(buffer.set(b, GenericConstBufferLayout::Float4, 16, value));
    // Only 16 of the 64 bytes were written, yet the range runs over the whole parameter, from 32
    // to 32 + 64 = 96.
    EXPECT_EQ(buffer.getDirtyStart(), 32u);
    EXPECT_EQ(buffer.getDirtyEnd(), 96u);
    // The same value again is no change and leaves the range alone.
    EXPECT_FALSE(buffer.set(b, GenericConstBufferLayout::Float4, 16, value));
    EXPECT_EQ(buffer.getDirtyEnd(), 96u);

    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    const std::uint8_t* bytes = buffer.takeDirty(offset, size);
    EXPECT_EQ(offset, 32u);
    EXPECT_EQ(size, 64u);
    // The returned pointer is already at the start of the range, byte 32 of the block, so the
    // value is found at its front.
    EXPECT_EQ(std::memcmp(bytes, value, 16), 0);
    EXPECT_FALSE(buffer.isDirty());
    // Taking the range resets it, so a second take has nothing to give and returns null.
    EXPECT_EQ(buffer.takeDirty(offset, size), nullptr);

    // A parameter added after the block was made lies outside it.
    ASSERT_TRUE(layout.addParameter("late", GenericConstBufferLayout::Float4, 96, 16, 1, 16));
    ConstBufferParam late;
    ASSERT_TRUE(layout.getParameter(2, late));
    // The layout has grown to 112 bytes but the block still has 96, so writing at 96 would run
    // past its end.
    EXPECT_FALSE(buffer.set(late, GenericConstBufferLayout::Float4, 16, value));
}

TEST(GenericConstBufferLayout, ReadsTheStreamFormAndRefusesBadStreams)
{
    GenericConstBufferLayout layout;
    LayoutBytes good(32, 2);
    good.record("first", 0, 16, 0).record("second", 32, 64, 4);
    ASSERT_TRUE(good.readInto(layout));
    EXPECT_EQ(layout.getParameterCount(), 2u);
    EXPECT_EQ(layout.getBufferSize(), 96u);
    ASSERT_TRUE(layout.addParameter("next", GenericConstBufferLayout::Float, 96, 4, 1, 4));
    ConstBufferParam param;
    ASSERT_TRUE(layout.getParameter(2, param));
    // The next index follows the highest one read, 4, and not the count of 2.
    EXPECT_EQ(param.index, 5u);

    LayoutBytes empty(32, 0);
    // Reading replaces what the layout held: the three parameters from before are gone.
    ASSERT_TRUE(empty.readInto(layout));
    EXPECT_EQ(layout.getParameterCount(), 0u);

    test::LogCapture log;
    // A record size other than 32 is refused even with no records to read.
    LayoutBytes wrongSize(31, 0);
    EXPECT_FALSE(wrongSize.readInto(layout));

    // Only one of two records: the first stays read.
    LayoutBytes shortStream(32, 2);
    shortStream.record("only", 0, 16, 0);
    EXPECT_FALSE(shortStream.readInto(layout));
    ASSERT_TRUE(layout.getParameter(0, param));
    EXPECT_STREQ(param.name.c_str(), "only");

    LayoutBytes huge(32, 1000000000u);
    // A huge count with a single record behind it: reading must stop at the end of the stream and
    // say how far it got.
    huge.record("x", 0, 16, 0);
    EXPECT_FALSE(huge.readInto(layout));
    EXPECT_TRUE(log.contains("GenericConstBufferLayout::read - truncated after 1 of 1000000000 parameters"));

    LayoutBytes overflow(32, 1);
    // 0xFFFFFF00 + 0x200 passes 32 bits and would wrap to 0x100, so the record is refused as in
    // addParameter.
    overflow.record("wrap", 0xFFFFFF00u, 0x200, 0);
    EXPECT_FALSE(overflow.readInto(layout));
    EXPECT_TRUE(log.contains("GenericConstBufferLayout::read - parameter 'wrap' ends past 4 GB"));
}
