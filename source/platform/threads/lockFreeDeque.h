// A lock-free FIFO of small trivially copyable values (pointers, mostly) for
// any number of producers and consumers: frames handed between decoders and
// the main thread, bitmaps handed to encoders.
//
// Contract:
// - pushBack appends, tryPopFront removes the oldest value or answers false
//   when the deque is empty. Values of one producer come out in its order;
//   every value comes out exactly once.
// - No locks and no waiting: every operation finishes in a bounded number of
//   its own steps unless another thread keeps succeeding.
// - Nodes are recycled through a free list and freed only with the deque, so
//   a steady stream allocates nothing after warm-up. The values themselves
//   are not owned: destruction discards what is left without deleting it.
//
// The queue is the two-lock-free-pointer queue with counted links: every
// shared word holds a node index and a change count, so a node that left and
// came back is never mistaken for the one a thread read before.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

template <class T>
class LockFreeDeque
{
    static_assert(std::is_trivially_copyable_v<T>, "values are copied as plain words");

public:
    LockFreeDeque()
    {
        const std::uint32_t dummy = allocateNode();
        mHead.store(pack(dummy, 0));
        mTail.store(pack(dummy, 0));
    }

    ~LockFreeDeque()
    {
        for (std::uint32_t block = 0; block < MaxBlocks; ++block)
            delete[] mBlocks[block].load();
    }

    LockFreeDeque(const LockFreeDeque&) = delete;
    LockFreeDeque& operator=(const LockFreeDeque&) = delete;

    /// False only when no node can be had (memory or the node limit).
    bool pushBack(T value)
    {
        const std::uint32_t index = takeNode();
        if (index == Nil)
            return false;
        Node& node = nodeAt(index);
        node.value.store(value, std::memory_order_relaxed);
        const std::uint64_t oldNext = node.next.load();
        node.next.store(pack(Nil, countOf(oldNext) + 1));

        std::uint64_t tail = 0;
        for (;;)
        {
            tail = mTail.load();
            std::uint64_t next = nodeAt(indexOf(tail)).next.load();
            if (tail != mTail.load())
                continue;
            if (indexOf(next) == Nil)
            {
                if (nodeAt(indexOf(tail)).next.compare_exchange_weak(next, pack(index, countOf(next) + 1)))
                    break;
            }
            else // the tail lags behind: help it on
                mTail.compare_exchange_weak(tail, pack(indexOf(next), countOf(tail) + 1));
        }
        mTail.compare_exchange_strong(tail, pack(index, countOf(tail) + 1));
        return true;
    }

    bool tryPopFront(T& out)
    {
        for (;;)
        {
            std::uint64_t head = mHead.load();
            std::uint64_t tail = mTail.load();
            const std::uint64_t next = nodeAt(indexOf(head)).next.load();
            if (head != mHead.load())
                continue;
            if (indexOf(head) == indexOf(tail))
            {
                if (indexOf(next) == Nil)
                    return false;
                mTail.compare_exchange_weak(tail, pack(indexOf(next), countOf(tail) + 1));
                continue;
            }
            // Read before the head moves: afterwards the node may be reused.
            const T value = nodeAt(indexOf(next)).value.load(std::memory_order_relaxed);
            if (mHead.compare_exchange_weak(head, pack(indexOf(next), countOf(head) + 1)))
            {
                out = value;
                returnNode(indexOf(head));
                return true;
            }
        }
    }

    bool isEmpty() const
    {
        const std::uint64_t head = mHead.load();
        return indexOf(nodeAt(indexOf(head)).next.load()) == Nil;
    }

private:
    static constexpr std::uint32_t Nil = 0xFFFFFFFFu;
    static constexpr std::uint32_t BlockBits = 10;
    static constexpr std::uint32_t BlockSize = 1u << BlockBits;
    static constexpr std::uint32_t MaxBlocks = 1u << 12; // 4 million nodes

    struct Node
    {
        std::atomic<T> value{};
        std::atomic<std::uint64_t> next{pack(Nil, 0)};
        std::atomic<std::uint32_t> nextFree{Nil};
    };

    static constexpr std::uint64_t pack(std::uint32_t index, std::uint32_t count)
    {
        return (std::uint64_t(count) << 32) | index;
    }
    static constexpr std::uint32_t indexOf(std::uint64_t word) { return std::uint32_t(word); }
    static constexpr std::uint32_t countOf(std::uint64_t word) { return std::uint32_t(word >> 32); }

    Node& nodeAt(std::uint32_t index) const
    {
        return mBlocks[index >> BlockBits].load(std::memory_order_acquire)[index & (BlockSize - 1)];
    }

    /// A node from the free list, else a new one.
    std::uint32_t takeNode()
    {
        std::uint64_t top = mFree.load();
        while (indexOf(top) != Nil)
        {
            const std::uint32_t next = nodeAt(indexOf(top)).nextFree.load();
            if (mFree.compare_exchange_weak(top, pack(next, countOf(top) + 1)))
                return indexOf(top);
        }
        return allocateNode();
    }

    void returnNode(std::uint32_t index)
    {
        std::uint64_t top = mFree.load();
        do
            nodeAt(index).nextFree.store(indexOf(top));
        while (!mFree.compare_exchange_weak(top, pack(index, countOf(top) + 1)));
    }

    /// A never used node; its block is made by whichever thread gets there first.
    std::uint32_t allocateNode()
    {
        const std::uint32_t index = mNextNode.fetch_add(1);
        const std::uint32_t block = index >> BlockBits;
        if (block >= MaxBlocks)
            return Nil;
        if (!mBlocks[block].load(std::memory_order_acquire))
        {
            Node* fresh = new (std::nothrow) Node[BlockSize];
            if (!fresh)
                return Nil;
            Node* expected = nullptr;
            if (!mBlocks[block].compare_exchange_strong(expected, fresh, std::memory_order_acq_rel))
                delete[] fresh;
        }
        return index;
    }

    std::atomic<std::uint64_t> mHead{0};
    std::atomic<std::uint64_t> mTail{0};
    std::atomic<std::uint64_t> mFree{pack(Nil, 0)};
    std::atomic<std::uint32_t> mNextNode{0};
    std::unique_ptr<std::atomic<Node*>[]> mBlocksStorage{new std::atomic<Node*>[MaxBlocks]()};
    std::atomic<Node*>* mBlocks = mBlocksStorage.get();
};
