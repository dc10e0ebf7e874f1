/*
 * Exercises a ChunkAllocator that hands out aligned memory from blocks and opens another block
 * when the current one has no room. The tests watch it through returned addresses, the block count
 * and the current block size. An oversized request gets a block of its own, while freeBlocks
 * either drops everything or keeps the oldest block for reuse.
 */
#include "core/util/chunkAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

TEST(ChunkAllocator, SmallAllocationsShareABlock)
{
    ChunkAllocator allocator(16376);
    char* a = static_cast<char*>(allocator.alloc(5));
    char* b = static_cast<char*>(allocator.alloc(3));
    // The 5 bytes are rounded up to 8, so the second request starts at a + 8 and not at a + 5.
    EXPECT_EQ(b, a + 8);
    EXPECT_EQ(allocator.getBlockCount(), 1u);
}

TEST(ChunkAllocator, AllocationsAreAligned)
{
    ChunkAllocator allocator(512);
    for (std::size_t n = 1; n < 40; ++n)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(allocator.alloc(n));
        EXPECT_EQ(address % ChunkAllocator::Alignment, 0u) << n;
    }
}

TEST(ChunkAllocator, FullBlockStartsANewOne)
{
    ChunkAllocator allocator(64);
    char* a = static_cast<char*>(allocator.alloc(64));
    std::memset(a, 1, 64);
    char* b = static_cast<char*>(allocator.alloc(1));
    EXPECT_EQ(allocator.getBlockCount(), 2u);
    // Separate blocks have no fixed order in memory, so the new address may lie on either side of
    // the first 64 bytes.
    EXPECT_TRUE(b < a || b >= a + 64);
}

TEST(ChunkAllocator, OversizedRequestGetsDedicatedBlock)
{
    ChunkAllocator allocator(16376);
    char* small = static_cast<char*>(allocator.alloc(16));
    char* big = static_cast<char*>(allocator.alloc(20000));
    std::memset(big, 0xAB, 20000);
    EXPECT_EQ(allocator.getBlockCount(), 2u);
    // The head block goes on serving small requests.
    char* next = static_cast<char*>(allocator.alloc(16));
    // Had the 20000-byte block become the head, this request would not directly follow the first
    // one.
    EXPECT_EQ(next, small + 16);
    EXPECT_EQ(allocator.getBlockCount(), 2u);
}

TEST(ChunkAllocator, OversizedRequestOnEmptyAllocatorBecomesHead)
{
    ChunkAllocator allocator(100);
    void* big = allocator.alloc(1000);
    ASSERT_NE(big, nullptr);
    // The 1000-byte block is already full, so even 8 bytes need a second block.
    allocator.alloc(8);
    EXPECT_EQ(allocator.getBlockCount(), 2u);
}

TEST(ChunkAllocator, FreeBlocksKeepsOldestWhenAsked)
{
    ChunkAllocator allocator(64);
    char* first = static_cast<char*>(allocator.alloc(60));
    allocator.alloc(60);
    allocator.alloc(60);
    EXPECT_EQ(allocator.getBlockCount(), 3u);
    allocator.freeBlocks(true);
    EXPECT_EQ(allocator.getBlockCount(), 1u);
    // The kept block is rewound, so its first address is handed out again.
    EXPECT_EQ(allocator.alloc(8), first);
    allocator.freeBlocks();
    EXPECT_EQ(allocator.getBlockCount(), 0u);
    // With no block left, asking to keep the oldest one must not create any.
    allocator.freeBlocks(true);
    EXPECT_EQ(allocator.getBlockCount(), 0u);
}

TEST(ChunkAllocator, GrowingBlocksDoubleUpToTheLargestThenRestartAfterFreeing)
{
    constexpr std::size_t first = 16376;
    constexpr std::size_t largest = std::size_t(2) << 20;
    ChunkAllocator allocator(first, largest);
    std::vector<std::size_t> sizes;
    // A request as large as a block already in use cannot fit in it, so each round opens one
    // block. Sizes run 16376, 32752, 65504 and so on to 2096128, whose double passes the limit, so
    // the ninth block and later ones are 2097152.
    for (int i = 0; i < 12; ++i)
    {
        // Fill the current block exactly, so each request opens the next.
        const std::size_t size = allocator.getBlockCount() ? allocator.getBlockSize() : first;
        char* memory = static_cast<char*>(allocator.alloc(size));
        std::memset(memory, i, size);
        sizes.push_back(allocator.getBlockSize());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % ChunkAllocator::Alignment, 0u) << i;
    }
    EXPECT_EQ(sizes[0], first);
    for (std::size_t i = 1; i < sizes.size(); ++i)
        EXPECT_EQ(sizes[i], std::min(sizes[i - 1] * 2, largest)) << i;
    EXPECT_EQ(sizes.back(), largest);

    allocator.freeBlocks(true);
    EXPECT_EQ(allocator.getBlockCount(), 1u);
    // Freeing also resets the growth, so the reported size drops from 2097152 to 16376.
    EXPECT_EQ(allocator.getBlockSize(), first);
    // The kept block is the first one and serves the next requests.
    allocator.alloc(first);
    EXPECT_EQ(allocator.getBlockCount(), 1u);
}

TEST(ChunkAllocator, FixedBlocksNeverGrow)
{
    ChunkAllocator allocator(64);
    for (int i = 0; i < 8; ++i)
        allocator.alloc(64);
    EXPECT_EQ(allocator.getBlockSize(), 64u);
    EXPECT_EQ(allocator.getBlockCount(), 8u);
}
