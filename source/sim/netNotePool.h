// Memory for the small notes a connection makes for every packet, event and
// ghost update: handed out from blocks and taken back onto a free list, so
// that a warm connection makes and drops them without the heap. Blocks are
// kept for the life of the process. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

template <std::size_t Size>
class NetNotePool
{
public:
    /// Memory for one note of Size bytes.
    static void* take()
    {
        Pool& pool = get();
        if (!pool.free)
            pool.refill();
        Slot* slot = pool.free;
        pool.free = slot->next;
        return slot;
    }
    static void give(void* memory)
    {
        if (!memory)
            return;
        Pool& pool = get();
        Slot* slot = static_cast<Slot*>(memory);
        slot->next = pool.free;
        pool.free = slot;
    }

private:
    union Slot
    {
        Slot* next;
        alignas(std::max_align_t) unsigned char bytes[Size];
    };
    static constexpr std::size_t SlotsPerBlock = 16384 / sizeof(Slot) > 0 ? 16384 / sizeof(Slot) : 1;

    struct Pool
    {
        std::vector<std::unique_ptr<Slot[]>> blocks;
        Slot* free = nullptr;

        void refill()
        {
            blocks.emplace_back(new Slot[SlotsPerBlock]);
            Slot* block = blocks.back().get();
            for (std::size_t i = 0; i < SlotsPerBlock; ++i)
                block[i].next = i + 1 < SlotsPerBlock ? &block[i + 1] : nullptr;
            free = block;
        }
    };
    static Pool& get()
    {
        static Pool pool;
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
