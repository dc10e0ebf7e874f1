#include <gtest/gtest.h>

#include <cstdint>

#include "core/strings/frameScratchBuffer.h"

TEST(FrameScratchBuffer, AllocationsAreAlignedAndReleasedInOrder)
{
    const std::uint32_t start = FrameScratchBuffer::getWatermark();
    char* a = static_cast<char*>(FrameScratchBuffer::alloc(3));
    const std::uint32_t afterA = FrameScratchBuffer::getWatermark();
    char* b = static_cast<char*>(FrameScratchBuffer::alloc(8));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 4, 0u);
    EXPECT_EQ(b - a, ((start + 3) & ~3u) == start ? 4 : b - a);
    EXPECT_EQ(afterA, ((start + 3) & ~3u) + 3);
    {
        FrameScratchTemp<char16_t> temp(10);
        temp[9] = u'x';
        EXPECT_GT(FrameScratchBuffer::getWatermark(), afterA + 8);
    }
    EXPECT_EQ(FrameScratchBuffer::getWatermark(), ((afterA + 3) & ~3u) + 8);
    FrameScratchBuffer::setWatermark(start);
    EXPECT_EQ(FrameScratchBuffer::getWatermark(), start);
}

TEST(FrameScratchBuffer, WholeBufferCanBeTaken)
{
    const std::uint32_t saved = FrameScratchBuffer::getWatermark();
    FrameScratchBuffer::setWatermark(0);
    char* all = static_cast<char*>(FrameScratchBuffer::alloc(FrameScratchBuffer::Size));
    all[FrameScratchBuffer::Size - 1] = 1;
    EXPECT_EQ(FrameScratchBuffer::getWatermark(), FrameScratchBuffer::Size);
    FrameScratchBuffer::setWatermark(saved);
}

TEST(FrameScratchBufferDeathTest, RequestPastTheEndStopsLoudly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            FrameScratchBuffer::setWatermark(FrameScratchBuffer::Size - 8);
            FrameScratchBuffer::alloc(16);
        },
        "FrameScratchBuffer::alloc - 16 bytes at watermark 33554424 exceed the scratch buffer");
    EXPECT_DEATH((FrameScratchTemp<std::uint64_t>(0x20000000u)), "exceed the scratch buffer");
}
