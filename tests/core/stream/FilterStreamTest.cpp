/*
 * Checks ResizeFilterStream as a window onto part of a MemStream. Attaching an inner stream comes
 * first and exposes all of it; setStreamOffset then narrows the view, and positions count from the
 * window's start. Since the inner bytes mostly equal their own offsets, a value read tells where
 * in the inner stream it came from.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "core/stream/filterStream.h"
#include "core/stream/memStream.h"
#include "core/stream/resizeStream.h"

namespace
{
// Byte i holds i, which stays unique up to 256 bytes.
std::vector<std::uint8_t> counting(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t(0));
    return bytes;
}
} // namespace

TEST(FilterStream, ReadsAreCutAtTheWindowEnd)
{
    auto bytes = counting(100);
    MemStream inner(100, bytes.data());
    ResizeFilterStream window;
    ASSERT_TRUE(window.attachStream(&inner));
    ASSERT_TRUE(window.setStreamOffset(10, 5));
    EXPECT_EQ(window.getStatus(), Stream::Ok);
    EXPECT_EQ(window.getStreamSize(), 5u);

    std::uint8_t out[8] = {};
    // Eight bytes are asked for and five remain, yet the read succeeds; the caller learns of the
    // cut from getLastBytesRead. Only a read that starts at the window's end fails.
    EXPECT_TRUE(window.read(8, out));
    EXPECT_EQ(window.getLastBytesRead(), 5u);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 5), (std::vector<std::uint8_t>{10, 11, 12, 13, 14}));
    EXPECT_EQ(window.getPosition(), 5u);

    EXPECT_FALSE(window.read(1, out));
    EXPECT_EQ(window.getStatus(), Stream::EOS);
    EXPECT_EQ(window.getLastBytesRead(), 0u);
}

TEST(FilterStream, WindowMustLieInsideTheInnerStream)
{
    auto bytes = counting(100);
    MemStream inner(100, bytes.data());
    struct Case
    {
        std::uint32_t start, length;
        bool fits;
    };
    // The start must lie below the inner size even for an empty window, so 100,0 is refused while
    // 0,0 fits. 50+51 ends at 101, one too far. 1+0xFFFFFFFF is 0 in 32 bits, so a check on the
    // plain sum would let it in.
    const Case cases[] = {
        {100, 0, false}, {99, 1, true}, {50, 51, false},
        {0, 100, true},  {0, 0, true},  {1, 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases)
    {
        ResizeFilterStream window;
        EXPECT_FALSE(window.setStreamOffset(0, 1)) << "no inner stream yet";
        ASSERT_TRUE(window.attachStream(&inner));
        EXPECT_EQ(window.setStreamOffset(c.start, c.length), c.fits) << c.start << "," << c.length;
        // A refused window keeps the whole inner stream of the attach.
        EXPECT_EQ(window.getStreamSize(), c.fits ? c.length : 100u);
        if (c.fits)
        {
            // An empty window has nothing to read and is at EOS from the start.
            EXPECT_EQ(window.getStatus(), c.length == 0 ? Stream::EOS : Stream::Ok);
        }
    }
}

TEST(FilterStream, AttachedWindowIsTheWholeStreamAndReadsDespiteEOS)
{
    auto bytes = counting(16);
    MemStream inner(16, bytes.data());
    ResizeFilterStream window;
    EXPECT_EQ(window.getStatus(), Stream::Closed);
    ASSERT_TRUE(window.attachStream(&inner));
    // Attaching alone leaves EOS, where setStreamOffset with a non-empty window gives Ok, so this
    // status can't be taken as "nothing to read".
    EXPECT_EQ(window.getStatus(), Stream::EOS);
    EXPECT_EQ(window.getStream(), &inner);
    std::uint8_t out[16] = {};
    ASSERT_TRUE(window.read(16, out));
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 16), bytes);

    window.detachStream();
    EXPECT_EQ(window.getStatus(), Stream::Closed);
    EXPECT_EQ(window.getStream(), nullptr);
    EXPECT_FALSE(window.read(1, out));
}

TEST(FilterStream, WindowedReadLeavesTheInnerPositionAlone)
{
    auto bytes = counting(100);
    MemStream inner(100, bytes.data());
    ASSERT_TRUE(inner.setPosition(42));
    ResizeFilterStream first, second;
    ASSERT_TRUE(first.attachStream(&inner));
    ASSERT_TRUE(second.attachStream(&inner));
    ASSERT_TRUE(first.setStreamOffset(0, 10));
    ASSERT_TRUE(second.setStreamOffset(90, 10));
    std::uint8_t a = 0, b = 0;
    ASSERT_TRUE(first.read(&a));
    ASSERT_TRUE(second.read(&b));
    // Reads are interleaved on purpose. The second one through the first window must give 1, so
    // each window keeps its own position and doesn't rely on where the inner stream stands.
    ASSERT_TRUE(first.read(&a));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 90);
    EXPECT_EQ(inner.getPosition(), 42u);
}

TEST(FilterStream, PositionStaysInsideTheWindow)
{
    auto bytes = counting(100);
    MemStream inner(100, bytes.data());
    ResizeFilterStream window;
    EXPECT_FALSE(window.setPosition(0));
    ASSERT_TRUE(window.attachStream(&inner));
    ASSERT_TRUE(window.setStreamOffset(20, 10));
    EXPECT_TRUE(window.setPosition(9));
    std::uint8_t value = 0;
    // Position 9 is the last of the window's ten bytes, inner offset 29, and reading it moves the
    // position to 10.
    ASSERT_TRUE(window.read(&value));
    EXPECT_EQ(value, 29);
    // A seek to the window's size is refused, although reading can leave the position there. After
    // either refusal the position is 10, never beyond the window.
    EXPECT_FALSE(window.setPosition(10));
    EXPECT_EQ(window.getPosition(), 10u);
    EXPECT_FALSE(window.setPosition(500));
    EXPECT_EQ(window.getPosition(), 10u);
}

TEST(FilterStream, ForwardsCapabilitiesAndRefusesWrites)
{
    std::uint8_t bytes[4] = {};
    MemStream readOnly(4, bytes, true, false);
    ResizeFilterStream window;
    // Without an inner stream there is no capability to forward.
    EXPECT_FALSE(window.hasCapability(Stream::CanRead));
    ASSERT_TRUE(window.attachStream(&readOnly));
    EXPECT_TRUE(window.hasCapability(Stream::CanRead));
    EXPECT_FALSE(window.hasCapability(Stream::CanWrite));
    EXPECT_FALSE(window.write(1, bytes));
    EXPECT_EQ(window.getLastBytesWritten(), 0u);
}
