// A concurrent skip list that hands out its values in key order, and the
// queue on top of it that re-evaluates the priorities of waiting work.
//
// Contract:
// - `LockFreePriorityQueue` orders by key: F32 keys highest first, U32 keys
//   (millisecond deadlines, compared across the wrap) lowest first. Equal keys
//   come out in the order they went in. Any number of threads may insert and
//   take at once; every inserted value is taken at most once.
// - No locks: every change is a compare-and-set of a link, a node's level word
//   or a value slot. Nodes are recycled through per-level free lists of their
//   queue kind, so a steady stream allocates nothing after warm-up; their
//   memory is returned to the system only at process exit.
// - `UpdatingPriorityQueue` re-evaluates every waiting value's priority once
//   per update interval; a value whose priority changed is queued again under
//   the new one, one untaken node per value at any time.
#pragma once

#include <atomic>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <new>

#include "core/util/wrapOrder.h"
#include "math/mRandom.h"
#include "platform/platformTime.h"
#include "platform/threads/threadSafeRefCount.h"

enum class QueueOrder
{
    HighestFirst,
    LowestFirst,
};

namespace LockFreeQueueDetail
{
/// Levels of a skip list. Four would leave a list of n nodes walking about
/// n/8 of them per search, so that a long queue cost time quadratic in its
/// length; twenty keep a search near log n up to a million nodes.
constexpr std::uint32_t LevelCount = 20;

template <class Key, QueueOrder order>
struct KeyOrder;

template <>
struct KeyOrder<float, QueueOrder::HighestFirst>
{
    static constexpr float HeadKey = FLT_MAX;
    static constexpr float TailKey = -FLT_MAX;
    static bool ranksBefore(float a, float b) { return a > b; }
};

// Deadlines of a millisecond clock: all of one queue lie within one update
// interval of each other, so the wrap-aware order is a total one among them.
template <>
struct KeyOrder<std::uint32_t, QueueOrder::LowestFirst>
{
    static constexpr std::uint32_t HeadKey = 0;
    static constexpr std::uint32_t TailKey = 0xFFFFFFFFu;
    static bool ranksBefore(std::uint32_t a, std::uint32_t b) { return WrapOrder::isAfter(b, a); }
};

/// Wraps a reference the caller owns into a ThreadSafeRef without counting it twice.
template <class T>
ThreadSafeRef<T> adopt(T* object)
{
    ThreadSafeRef<T> ref(object);
    if (object)
        object->release();
    return ref;
}

/// A slot holding one counted reference that is moved out once, and that one
/// reader at a time may copy while another thread may be moving it out. The
/// reader marks the slot before it counts its reference; a taker that finds
/// the mark adds the reader's reference for it, so the object never goes
/// while the reader is counting.
template <class T>
class LentRefSlot
{
public:
    /// Only on a node no other thread can reach yet.
    void set(T* object)
    {
        if (object)
            object->addRef();
        mValue.store(reinterpret_cast<std::uintptr_t>(object));
    }

    /// Moves the reference out; null when it was moved out already.
    T* take()
    {
        const std::uintptr_t value = mValue.exchange(0);
        T* object = objectOf(value);
        if (object && (value & Lent) != 0)
            object->addRef();
        return object;
    }

    /// A new reference to the object, or null when it was moved out. One
    /// reader at a time.
    T* lend()
    {
        std::uintptr_t value = mValue.load();
        for (;;)
        {
            if (value == 0)
                return nullptr;
            if ((value & Lent) != 0)
                value = mValue.load();
            else if (mValue.compare_exchange_weak(value, value | Lent))
                break;
        }
        T* object = objectOf(value);
        object->addRef();
        std::uintptr_t lent = value | Lent;
        if (!mValue.compare_exchange_strong(lent, value))
            object->release(); // moved out meanwhile: the taker counted this reader's reference
        return object;
    }

    bool isEmpty() const { return mValue.load() == 0; }

private:
    static constexpr std::uintptr_t Lent = 1;
    static T* objectOf(std::uintptr_t value) { return reinterpret_cast<T*>(value & ~Lent); }

    std::atomic<std::uintptr_t> mValue{0};
};

/// Per node kind: one lock-free stack of released nodes per level. A stack
/// head packs the node address (48 bits) with a change count, so a node that
/// was popped and pushed again meanwhile does not pass for the one a popper
/// read. At process exit the lists are emptied and later releases free their
/// nodes directly.
template <class Node>
struct FreeLists
{
    static constexpr std::uint32_t Levels = LevelCount;
    static constexpr std::uintptr_t AddressMask = (std::uintptr_t(1) << 48) - 1;
    static_assert(sizeof(std::uintptr_t) == 8, "a free-list head packs a 48-bit address and a count");

    static Node* pop(std::uint32_t level)
    {
        std::atomic<std::uint64_t>& head = sHeads[level];
        std::uint64_t old = head.load();
        for (;;)
        {
            Node* node = addressOf(old);
            if (!node)
                return nullptr;
            Node* next = node->freeNext.load();
            if (head.compare_exchange_weak(old, pack(next, old)))
                return node;
        }
    }

    /// False once the lists are shut down: the caller frees the node.
    static bool push(Node* node, std::uint32_t level)
    {
        if (sShutDown.load() || (reinterpret_cast<std::uintptr_t>(node) & ~AddressMask) != 0)
            return false;
        std::atomic<std::uint64_t>& head = sHeads[level];
        std::uint64_t old = head.load();
        do
            node->freeNext.store(addressOf(old));
        while (!head.compare_exchange_weak(old, pack(node, old)));
        return true;
    }

    static Node* addressOf(std::uint64_t packed) { return reinterpret_cast<Node*>(packed & AddressMask); }
    static std::uint64_t pack(Node* node, std::uint64_t old)
    {
        return reinterpret_cast<std::uintptr_t>(node) | (((old >> 48) + 1) << 48);
    }

    struct Closer
    {
        ~Closer()
        {
            sShutDown.store(true);
            for (std::uint32_t level = 0; level < Levels; ++level)
                while (Node* node = pop(level))
                    Node::free(node);
        }
    };

    /// Called before the first node of the kind is made, so that the lists
    /// are emptied at exit after everything made later has let its nodes go.
    static void closeAtExit() { static Closer closer; }

    static inline std::atomic<std::uint64_t> sHeads[Levels] = {};
    static inline std::atomic<bool> sShutDown{false};
};

/// A skip-list node: its count (steps of 2, bit 0 dead), key, level word
/// (level in bits 0-30, bit 31 taken), value and level + 1 links, allocated
/// with room for exactly those links. A link's lowest bit is the frozen tag:
/// nothing is linked in directly after a node through a frozen link.
template <class Value, class Key>
struct SkipNode
{
    using Link = ThreadSafeRef<SkipNode>;
    static constexpr std::uint32_t TakenBit = 0x80000000u;
    static constexpr std::uint32_t LevelMask = 0x7FFFFFFFu;

    explicit SkipNode(std::uint32_t level) : levelWord(level) {}

    Link& link(std::uint32_t level) { return links()[level]; }
    std::uint32_t getLevel() const { return levelWord.load() & LevelMask; }
    bool isTaken() const { return (levelWord.load() & TakenBit) != 0; }

    /// Sets the taken bit; false when another thread set it first.
    bool claim()
    {
        std::uint32_t word = levelWord.load();
        while ((word & TakenBit) == 0)
        {
            if (levelWord.compare_exchange_weak(word, word | TakenBit))
                return true;
        }
        return false;
    }

    void addRef() { refCount.fetch_add(2); }

    void release()
    {
        if (refCount.fetch_sub(2) == 2)
        {
            std::uint32_t expected = 0;
            if (refCount.compare_exchange_strong(expected, 1))
                recycle(this);
        }
    }

    /// A node holding one reference, from its level's free list when one is there.
    static SkipNode* create(std::uint32_t level, Key key, Value* value)
    {
        SkipNode* node = FreeLists<SkipNode>::pop(level);
        if (node)
        {
            // Dead (1) to one reference (2); a reader's speculative count on
            // the dead node stays counted.
            node->refCount.fetch_add(1);
        }
        else
        {
            FreeLists<SkipNode>::closeAtExit();
            node = new (::operator new(bytesFor(level))) SkipNode(level);
            for (std::uint32_t i = 0; i <= level; ++i)
                new (&node->links()[i]) Link();
        }
        node->key = key;
        node->value.set(value);
        return node;
    }

    static void free(SkipNode* node)
    {
        for (std::uint32_t i = 0; i <= node->getLevel(); ++i)
            node->links()[i].~Link();
        node->~SkipNode();
        ::operator delete(node);
    }

    std::atomic<std::uint32_t> refCount{2};
    Key key{};
    /// Rank among equal keys: the order the queue was given them in.
    std::uint64_t sequence = 0;
    std::atomic<std::uint32_t> levelWord;
    LentRefSlot<Value> value;
    /// The next node of a free list, or of the nodes a thread is releasing.
    std::atomic<SkipNode*> freeNext{nullptr};

private:
    static std::size_t linksOffset() { return (sizeof(SkipNode) + alignof(Link) - 1) / alignof(Link) * alignof(Link); }
    static std::size_t bytesFor(std::uint32_t level) { return linksOffset() + (level + 1) * sizeof(Link); }
    Link* links() { return reinterpret_cast<Link*>(reinterpret_cast<unsigned char*>(this) + linksOffset()); }

    /// Releases the links and the value of a node whose last reference went
    /// and returns it to its free list. Links releasing further nodes would
    /// nest as deep as the list is long, so a thread already releasing
    /// queues them and its outer call works through them.
    static void recycle(SkipNode* node)
    {
        thread_local SkipNode* tPending = nullptr;
        thread_local bool tReleasing = false;
        node->freeNext.store(tPending);
        tPending = node;
        if (tReleasing)
            return;
        tReleasing = true;
        while (SkipNode* dead = tPending)
        {
            tPending = dead->freeNext.load();
            const std::uint32_t level = dead->getLevel();
            for (std::uint32_t i = 0; i <= level; ++i)
                dead->links()[i] = nullptr;
            ThreadSafeRef<Value> drop = adopt(dead->value.take());
            drop = nullptr;
            dead->levelWord.store(level);
            if (!FreeLists<SkipNode>::push(dead, level))
                free(dead);
        }
        tReleasing = false;
    }
};
} // namespace LockFreeQueueDetail

template <class Value, class Key, QueueOrder order>
class LockFreePriorityQueue
{
public:
    using Node = LockFreeQueueDetail::SkipNode<Value, Key>;
    using NodeRef = ThreadSafeRef<Node>;
    using ValueRef = ThreadSafeRef<Value>;
    using Order = LockFreeQueueDetail::KeyOrder<Key, order>;
    static constexpr std::uint32_t MaxLevel = LockFreeQueueDetail::LevelCount - 1;

    LockFreePriorityQueue()
        : mHead(LockFreeQueueDetail::adopt(Node::create(MaxLevel, Order::HeadKey, nullptr))),
          mTail(LockFreeQueueDetail::adopt(Node::create(MaxLevel, Order::TailKey, nullptr)))
    {
        for (std::uint32_t level = 0; level <= MaxLevel; ++level)
            mHead->link(level) = mTail.ptr();
    }

    /// Releases the values still queued.
    ~LockFreePriorityQueue()
    {
        ValueRef drop;
        while (take(drop, false, Order::TailKey))
            drop = nullptr;
        for (std::uint32_t level = 0; level <= MaxLevel; ++level)
        {
            mLastLinked[level] = nullptr;
            mHead->link(level) = nullptr;
        }
    }

    LockFreePriorityQueue(const LockFreePriorityQueue&) = delete;
    LockFreePriorityQueue& operator=(const LockFreePriorityQueue&) = delete;

    /// Queues value under key (a new reference); returns the node.
    NodeRef insert(Key key, Value* value)
    {
        const std::uint32_t level = chooseLevel();
        NodeRef node = LockFreeQueueDetail::adopt(Node::create(level, key, value));
        node->sequence = mNextSequence.fetch_add(1);
        raiseTopLevel(level);
        for (std::uint32_t i = 0; i <= level; ++i)
        {
            for (;;)
            {
                frontCleanUp();
                NodeRef pred;
                NodeRef succ;
                if (!searchFromLastLinked(*node, i, pred, succ))
                    search(*node, i, pred, succ);
                node->link(i) = succ.ptr();
                if (TaggedRefSlot::compareAndSet(pred->link(i), succ.ptr(), node, TagMode::Clear))
                    break;
                node->link(i) = nullptr;
            }
            mLastLinked[i] = node.ptr();
            // A taker that claimed it before the line above could not forget it.
            if (node->isTaken())
            {
                forgetLastLinked(*node);
                break;
            }
        }
        return node;
    }

    /// Sets node's taken bit; false when another thread set it first. Only
    /// for a node of this queue.
    bool claim(Node& node)
    {
        if (!node.claim())
            return false;
        forgetLastLinked(node);
        return true;
    }

    /// Moves the first value whose key does not rank after limit into out.
    /// True when a node was taken; out is then null when the value was
    /// cleared while the node waited.
    bool takeNext(ValueRef& out, Key limit) { return take(out, true, limit); }

    /// True when no untaken node waits.
    bool isEmpty()
    {
        NodeRef node = mHead->link(0);
        while (node.ptr() != mTail.ptr() && node->isTaken())
            node = NodeRef(node->link(0));
        return node.ptr() == mTail.ptr();
    }

private:
    bool take(ValueRef& out, bool limited, Key limit)
    {
        NodeRef pred = mHead;
        NodeRef node = pred->link(0);
        for (;;)
        {
            if (node.ptr() == mTail.ptr())
                return false;
            if (node->isTaken())
            {
                pred = node;
                node = NodeRef(pred->link(0));
                continue;
            }
            if (limited && Order::ranksBefore(limit, node->key))
                return false;
            if (claim(*node))
                break;
            node = NodeRef(pred->link(0));
        }
        frontCleanUp();
        out = LockFreeQueueDetail::adopt(node->value.take());
        return true;
    }

    /// One level in two goes up a level, up to the top: level k has the
    /// chance 1/2^(k+1), the top one what is left. The draws step one
    /// generator shared by the queues of a kind.
    static std::uint32_t chooseLevel()
    {
        std::uint32_t level = 0;
        while (level < MaxLevel && float(draw()) * (1.0f / 2147483648.0f) < 0.5f)
            ++level;
        return level;
    }

    static std::uint32_t draw()
    {
        std::int32_t seed = sSeed.load(std::memory_order_relaxed);
        std::int32_t next = MRandomLCG::step(seed);
        while (!sSeed.compare_exchange_weak(seed, next, std::memory_order_relaxed))
            next = MRandomLCG::step(seed);
        return std::uint32_t(next);
    }

    /// Nodes are ordered by key, equal keys by their sequence number: one
    /// strict order on every level, so that a link always points at a node
    /// that ranks after its own and released nodes never hold each other.
    static bool ranksBefore(const Node& a, const Node& b)
    {
        if (Order::ranksBefore(a.key, b.key))
            return true;
        return !Order::ranksBefore(b.key, a.key) && a.sequence < b.sequence;
    }

    /// The place of node on level: pred is the last node that ranks before
    /// it, succ the one after pred. A node whose link on a level is frozen is
    /// unlinked there by whoever passes it; when that fails the search starts
    /// again. Each level is entered from the last untaken node passed above
    /// it, since a taken one may already have left the lower levels.
    void search(const Node& key, std::uint32_t level, NodeRef& outPred, NodeRef& outSucc)
    {
        while (!searchOnce(key, level, outPred, outSucc))
        {
        }
    }

    /// The levels above the highest one a node was made for hold only the
    /// head's links to the tail: searches start below them.
    void raiseTopLevel(std::uint32_t level)
    {
        std::uint32_t top = mTopLevel.load();
        while (top < level && !mTopLevel.compare_exchange_weak(top, level))
        {
        }
    }

    bool searchOnce(const Node& key, std::uint32_t level, NodeRef& outPred, NodeRef& outSucc)
    {
        NodeRef down = mHead;
        std::uint32_t top = mTopLevel.load() + 1;
        // Levels on which the head links straight to the tail have nothing to pass.
        while (top - 1 > level && mHead->link(top - 1).ptr() == mTail.ptr())
            --top;
        for (std::uint32_t l = top; l-- > level;)
        {
            NodeRef prev = down;
            NodeRef node = prev->link(l);
            if (!walkLevel(key, l, prev, node, down))
                return false;
            if (l == level)
            {
                outPred = prev;
                outSucc = node;
            }
        }
        return true;
    }

    /// Moves prev and its successor node right on level while node ranks
    /// before key, unlinking the nodes with a frozen link on the way; down
    /// follows the untaken nodes passed. False when an unlinking failed.
    bool walkLevel(const Node& key, std::uint32_t level, NodeRef& prev, NodeRef& node, NodeRef& down)
    {
        for (;;)
        {
            if (node.ptr() == mTail.ptr())
                return true;
            NodeRef next = node->link(level);
            if (next.isTagged())
            {
                if (!TaggedRefSlot::compareAndSet(prev->link(level), node.ptr(), next, TagMode::Clear))
                    return false;
                node = next;
                continue;
            }
            if (ranksBefore(key, *node))
                return true;
            prev = node;
            if (!prev->isTaken())
                down = prev;
            node = next;
        }
    }

    /// The place of node on level found from the last node linked there,
    /// when that one is untaken and ranks before node: an append at the end
    /// (equal priorities, ever-later deadlines) then takes a step or two.
    /// False when the search must start from the head. A node on the last
    /// linked slots is still linked on its level unless its link there is
    /// frozen, since only a frozen link is unlinked past; a frozen one fails
    /// the link's compare-and-set and the search runs again.
    bool searchFromLastLinked(const Node& key, std::uint32_t level, NodeRef& outPred, NodeRef& outSucc)
    {
        NodeRef prev = mLastLinked[level];
        if (!prev || prev->isTaken() || !ranksBefore(*prev, key))
            return false;
        NodeRef node = prev->link(level);
        NodeRef untaken;
        if (node.isTagged() || !walkLevel(key, level, prev, node, untaken))
            return false;
        outPred = prev;
        outSucc = node;
        return true;
    }

    /// Drops the last-linked slots that hold node, so that a taken node does
    /// not keep the taken ones after it from their free lists.
    void forgetLastLinked(Node& node)
    {
        for (std::uint32_t l = 0; l <= node.getLevel(); ++l)
        {
            if (mLastLinked[l].ptr() == &node)
                TaggedRefSlot::compareAndSet(mLastLinked[l], &node, NodeRef(), TagMode::Clear);
        }
    }

    /// Unlinks the taken nodes at the front of every level: each one's link
    /// is frozen first, so that its successor cannot change while the head
    /// is moved past it. A first look at the front counts no reference: a
    /// queue node's memory stays allocated while its queue lives (it is
    /// recycled, never freed), and the look only decides whether to count.
    void frontCleanUp()
    {
        for (std::uint32_t l = mTopLevel.load() + 1; l-- > 0;)
        {
            for (;;)
            {
                const Node* front = mHead->link(l).ptr();
                if (front == mTail.ptr() || !front->isTaken())
                    break;
                NodeRef first = mHead->link(l);
                if (first.ptr() == mTail.ptr() || !first->isTaken())
                    break;
                NodeRef next = freeze(first->link(l));
                TaggedRefSlot::compareAndSet(mHead->link(l), first.ptr(), next, TagMode::Clear);
            }
        }
    }

    /// Sets the frozen tag of link; returns the node it points at.
    static NodeRef freeze(typename Node::Link& link)
    {
        for (;;)
        {
            NodeRef next = link;
            if (next.isTagged() || TaggedRefSlot::compareAndSet(link, next.ptr(), next, TagMode::Set))
                return next;
        }
    }

    static inline std::atomic<std::int32_t> sSeed{1};

    NodeRef mHead;
    NodeRef mTail;
    std::atomic<std::uint64_t> mNextSequence{0};
    std::atomic<std::uint32_t> mTopLevel{0};
    /// Per level the node linked there last, where the next search on the
    /// level starts when it may; null once that node was taken.
    NodeRef mLastLinked[MaxLevel + 1];
};

/// A LockFreePriorityQueue whose values' priorities are re-evaluated once per
/// update interval while they wait: each value's getPriority times its
/// context's getAccumulatedPriorityBias, plus the boost.
template <class Value, class Key, QueueOrder order>
class UpdatingPriorityQueue : public LockFreePriorityQueue<Value, Key, order>
{
    using Base = LockFreePriorityQueue<Value, Key, order>;

public:
    using typename Base::Node;
    using typename Base::NodeRef;
    using typename Base::ValueRef;

    explicit UpdatingPriorityQueue(std::uint32_t updateIntervalMs = 256, Key priorityBoost = Key(0))
        : mUpdateInterval(updateIntervalMs), mPriorityBoost(priorityBoost)
    {
    }

    void insert(Key priority, Value* value)
    {
        NodeRef node = Base::insert(priority, value);
        mUpdates.insert(Platform::getRealMilliseconds() + mUpdateInterval, node.ptr());
    }

    /// Re-evaluates the values whose update time has come. A value taken
    /// meanwhile is left alone; a cancelled one is released from its node,
    /// which its taker then finds empty.
    void updatePriorities()
    {
        const std::uint32_t now = Platform::getRealMilliseconds();
        NodeRef entry;
        while (mUpdates.takeNext(entry, now))
        {
            NodeRef node = entry;
            entry = nullptr;
            if (!node || node->isTaken())
                continue;
            ValueRef value = LockFreeQueueDetail::adopt(node->value.lend());
            if (!value)
                continue;
            if (value->isCancelled())
            {
                LockFreeQueueDetail::adopt(node->value.take());
                continue;
            }
            const Key priority =
                value->getPriority() * value->getContext()->getAccumulatedPriorityBias() + mPriorityBoost;
            if (priority == node->key)
                mUpdates.insert(now + mUpdateInterval, node.ptr());
            else if (Base::claim(*node))
            {
                insert(priority, value.ptr());
                // The old node may stay linked a while behind untaken ones,
                // and an update entry may keep a chain of taken nodes alive;
                // none of them keeps the value.
                LockFreeQueueDetail::adopt(node->value.take());
            }
        }
    }

private:
    LockFreePriorityQueue<Node, std::uint32_t, QueueOrder::LowestFirst> mUpdates;
    const std::uint32_t mUpdateInterval;
    const Key mPriorityBoost;
};
