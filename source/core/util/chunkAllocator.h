// Bump allocator over large blocks: cheap allocation for data that lives as
// long as its owner (interned names, hash nodes) and is released all at once.
#pragma once

#include <cstddef>
#include <cstdint>

/// Hands out memory from blocks of a fixed size; nothing is returned
/// piecemeal, only every block at once (freeBlocks or the destructor).
/// Not thread-safe: the owner serialises use.
class ChunkAllocator
{
public:
    /// Every allocation starts on a multiple of this, so the chunks can hold
    /// pointers and 64-bit values as well as texts.
    static constexpr std::size_t Alignment = 8;

    /// With largestBlockSize above blockSize, every new block is twice the
    /// size of the one before, up to largestBlockSize: a small store stays
    /// small, a growing one takes its memory in few large pieces.
    explicit ChunkAllocator(std::size_t blockSize, std::size_t largestBlockSize = 0);
    ~ChunkAllocator();
    ChunkAllocator(const ChunkAllocator&) = delete;
    ChunkAllocator& operator=(const ChunkAllocator&) = delete;

    /// Memory for n bytes, aligned to Alignment. A request larger than the
    /// block size gets a block of its own and leaves the current block
    /// serving later requests. Never returns null: running out of memory ends
    /// the process.
    void* alloc(std::size_t n);

    /// Releases every block but the oldest; with keepOne that block is
    /// emptied and kept for reuse, otherwise it goes too. Every pointer handed
    /// out before becomes invalid.
    void freeBlocks(bool keepOne = false);

    std::size_t getBlockSize() const { return mBlockSize; }
    /// Number of blocks held, the dedicated ones included.
    std::size_t getBlockCount() const;

private:
    struct Block
    {
        Block* next;
        std::uint8_t* memory;
        std::size_t used;
    };

    static Block* newBlock(std::size_t size);
    static void deleteBlock(Block* block);

    Block* mHead = nullptr;
    std::size_t mBlockSize;
    std::size_t mFirstBlockSize;
    std::size_t mLargestBlockSize;
};
