// Bump allocator over large blocks.
#include "core/util/chunkAllocator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
std::size_t roundUp(std::size_t n)
{
    return (n + ChunkAllocator::Alignment - 1) & ~(ChunkAllocator::Alignment - 1);
}
} // namespace

ChunkAllocator::ChunkAllocator(std::size_t blockSize, std::size_t largestBlockSize)
    : mBlockSize(blockSize), mFirstBlockSize(blockSize),
      mLargestBlockSize(std::max(blockSize, largestBlockSize))
{
}

ChunkAllocator::~ChunkAllocator()
{
    freeBlocks(false);
}

ChunkAllocator::Block* ChunkAllocator::newBlock(std::size_t size)
{
    // malloc's alignment covers Alignment; out of memory here has no sensible
    // recovery for the callers (names and hash nodes), so it ends the process.
    // Blocks take the system's usual pages: large ones would cost fewer page
    // faults, but what making one costs depends on how fragmented the
    // machine's memory is (tenfold and more on a busy machine).
    Block* block = static_cast<Block*>(std::malloc(sizeof(Block)));
    auto* memory = static_cast<std::uint8_t*>(std::malloc(size ? size : 1));
    if (!block || !memory)
    {
        std::fprintf(stderr, "ChunkAllocator::alloc - out of memory (%zu bytes)\n", size);
        std::abort();
    }
    block->next = nullptr;
    block->memory = memory;
    block->used = 0;
    return block;
}

void ChunkAllocator::deleteBlock(Block* block)
{
    std::free(block->memory);
    std::free(block);
}

void* ChunkAllocator::alloc(std::size_t n)
{
    if (n > mBlockSize)
    {
        Block* dedicated = newBlock(n);
        dedicated->used = n;
        if (mHead)
        {
            // Behind the head, so the head keeps its free space for small requests.
            dedicated->next = mHead->next;
            mHead->next = dedicated;
        }
        else
            mHead = dedicated;
        return dedicated->memory;
    }

    const std::size_t rounded = roundUp(n);
    if (!mHead || mHead->used + rounded > mBlockSize)
    {
        if (mHead && mBlockSize < mLargestBlockSize)
            mBlockSize = std::min(mBlockSize * 2, mLargestBlockSize);
        Block* block = newBlock(mBlockSize);
        block->next = mHead;
        mHead = block;
    }
    void* result = mHead->memory + mHead->used;
    mHead->used += rounded;
    return result;
}

void ChunkAllocator::freeBlocks(bool keepOne)
{
    if (!mHead)
        return;
    Block* oldest = mHead;
    while (oldest->next)
    {
        Block* next = oldest->next;
        deleteBlock(oldest);
        oldest = next;
    }
    // The oldest block is the first and smallest.
    mBlockSize = mFirstBlockSize;
    if (keepOne)
    {
        oldest->used = 0;
        mHead = oldest;
    }
    else
    {
        deleteBlock(oldest);
        mHead = nullptr;
    }
}

std::size_t ChunkAllocator::getBlockCount() const
{
    std::size_t count = 0;
    for (const Block* block = mHead; block; block = block->next)
        ++count;
    return count;
}
