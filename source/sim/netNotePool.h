// Memory for the small records a connection makes for every packet, event
// and ghost update, and for the events themselves: handed out from blocks
// and taken back onto a free list, so that a warm connection makes and drops
// them without the heap. Blocks are kept for the life of the process. Free
// slots are poisoned for AddressSanitizer, so a record used after it was
// given back is still caught. Main thread only.
#pragma once

#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "console/engine/engineObject.h"

/// Slots of one size.
class NetSlotPool
{
public:
    explicit NetSlotPool(std::size_t slotSize)
        : mSlotSize((slotSize + Align - 1) / Align * Align),
          mSlotsPerBlock(BlockBytes / mSlotSize > 0 ? BlockBytes / mSlotSize : 1)
    {
    }
    NetSlotPool(const NetSlotPool&) = delete;
    NetSlotPool& operator=(const NetSlotPool&) = delete;

    /// One slot, aligned for any type.
    void* take()
    {
        if (!mFree)
            refill();
        FreeSlot* slot = mFree;
        ASAN_UNPOISON_MEMORY_REGION(slot, mSlotSize);
        mFree = slot->next;
        return slot;
    }
    void give(void* memory)
    {
        if (!memory)
            return;
        FreeSlot* slot = static_cast<FreeSlot*>(memory);
        slot->next = mFree;
        mFree = slot;
        ASAN_POISON_MEMORY_REGION(slot, mSlotSize);
    }

private:
    struct FreeSlot
    {
        FreeSlot* next;
    };
    static constexpr std::size_t Align = alignof(std::max_align_t);
    static constexpr std::size_t BlockBytes = 16384;

    void refill()
    {
        // operator new[] of bytes is aligned for max_align_t.
        mBlocks.emplace_back(new std::byte[mSlotSize * mSlotsPerBlock]);
        std::byte* block = mBlocks.back().get();
        for (std::size_t i = mSlotsPerBlock; i-- > 0;)
        {
            auto* slot = reinterpret_cast<FreeSlot*>(block + i * mSlotSize);
            slot->next = mFree;
            mFree = slot;
        }
        ASAN_POISON_MEMORY_REGION(block, mSlotSize * mSlotsPerBlock);
    }

    std::size_t mSlotSize;
    std::size_t mSlotsPerBlock;
    std::vector<std::unique_ptr<std::byte[]>> mBlocks;
    FreeSlot* mFree = nullptr;
};

/// The process's pool for records of Size bytes.
template <std::size_t Size>
class NetNotePool
{
public:
    static void* take() { return get().take(); }
    static void give(void* memory) { get().give(memory); }

private:
    static NetSlotPool& get()
    {
        static NetSlotPool pool(Size);
        return pool;
    }
};

/// Class operators that take a class's objects from the pool (and objects
/// of larger derived classes from the heap).
#define NET_NOTE_POOLED(Type)                                                                                \
    static void* operator new(std::size_t size)                                                              \
    {                                                                                                        \
        return size == sizeof(Type) ? NetNotePool<sizeof(Type)>::take() : ::operator new(size);              \
    }                                                                                                        \
    static void operator delete(void* memory, std::size_t size)                                              \
    {                                                                                                        \
        if (size == sizeof(Type))                                                                            \
            NetNotePool<sizeof(Type)>::give(memory);                                                         \
        else                                                                                                 \
            ::operator delete(memory);                                                                       \
    }

/// The engine-object pool net events come from: one slot pool per size,
/// in steps of 16 bytes up to MaxPooledSize; larger events from the heap.
/// Each piece starts with a 16-byte head naming where it came from, since
/// an engine object's memory is given back without its size.
class NetEventPool final : public IEngineObjectPool
{
public:
    static constexpr std::size_t Step = alignof(std::max_align_t);
    static constexpr std::size_t MaxPooledSize = 512;

    static NetEventPool& get();

    void* allocateMemory(std::size_t size) override;
    void freeMemory(void* memory) override;

private:
    static constexpr std::size_t ClassCount = MaxPooledSize / Step;
    /// The slot pool for objects of sizeClass + 1 steps, with their head.
    NetSlotPool& slots(std::size_t sizeClass);

    std::unique_ptr<NetSlotPool> mSlots[ClassCount];
};
