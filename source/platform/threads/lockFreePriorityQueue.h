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
// - Nothing here waits for another thread, so no operation can stall: every
//   retry loop (a link's compare-and-set, a search started again, a claim, a
//   free-list push or pop, the epoch pin) goes round again only because
//   another thread's compare-and-set on the same word succeeded meanwhile,
//   and each of those is a step that thread has made (a node linked,
//   unlinked, claimed or recycled). The epochs never wait either: a thread
//   pinned for long only delays the reuse of nodes, which are allocated
//   anew meanwhile. A value slot is lent by one update pass at a time (a
//   node has one update entry at a time), so lending never waits on a lender.
//   Links point only at nodes ranking after their own, so no walk loops.
//   No node is reused while a thread pinned before it left the lists may
//   still read it, so no compare-and-set can succeed on a node that came
//   back. Nodes therefore wait out the epochs before they go back to the
//   free lists, instead of going back when their last reference goes: a
//   stack popped by a compare-and-set of its head alone hands one node to
//   two inserts when a popper, between reading the head and its successor
//   and its compare-and-set, is overtaken by a pop of the head, a pop of
//   that successor and a push of the head again (both inserts then link the
//   same node, and the values of one are lost); and a walk that counts its
//   way from a link to the node would count a node recycled meanwhile
//   into another place of the lists and walk on from there.
// - `UpdatingPriorityQueue` re-evaluates every waiting value's priority once
//   per update interval; a value whose priority changed is queued again under
//   the new one, one untaken node per value at any time.
#pragma once

#include <atomic>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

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
/// Levels of a skip list: 0 to 3, each node on level k with the chance
/// 1/2^(k+1) and on the top one with what is left (1/2, 1/4, 1/8, 1/8).
constexpr std::uint32_t LevelCount = 4;

/// The one generator every queue of the process draws its nodes' levels
/// from: the minimal-standard sequence of MRandomLCG. Any thread may insert,
/// so its state is stepped by a compare-and-set; the script's global
/// generator is not used, since other threads stepping it would race the
/// main thread and shift the draws a recorded run replays.
class LevelGenerator
{
public:
    /// The next value, below 2^31.
    static std::uint32_t nextInt()
    {
        std::int32_t state = sState.load(std::memory_order_relaxed);
        std::int32_t next = MRandomLCG::step(state);
        while (!sState.compare_exchange_weak(state, next, std::memory_order_relaxed))
            next = MRandomLCG::step(state);
        return std::uint32_t(next);
    }

    /// The state the next draw steps from (the last value drawn).
    static std::int32_t getSeed() { return sState.load(std::memory_order_relaxed); }

private:
    static inline std::atomic<std::int32_t> sState{1};
};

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
    /// Takes over the caller's reference. Only on a node no other thread
    /// can reach yet: linking the node publishes it.
    void adopt(T* object) { mValue.store(reinterpret_cast<std::uintptr_t>(object), std::memory_order_relaxed); }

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

template <class Node>
struct FreeLists;

/// Epoch-based reclamation for one node kind. A thread reading the lists
/// pins itself to the epoch it saw; a node whose last reference went is
/// stamped with the epoch of that moment and is recycled only once the epoch
/// has moved two on. The epoch moves on only when every pinned thread has
/// seen the current one, so a thread pinned when a node left the lists
/// unpins before the node is reused: walks read links and keys without
/// counting references, and a node never comes back while anyone may still
/// hold it (no ABA on links or free lists).
///
/// No thread ever waits here: a thread that stays pinned only delays the
/// reuse of the nodes retired meanwhile (they wait in their retirer's limbo
/// lists, and new nodes are allocated instead).
template <class Node>
class Epochs
{
    struct Record;

public:
    /// Pins the calling thread while it lives; guards nest.
    class Guard
    {
    public:
        Guard() : mRecord(record())
        {
            if (mRecord->depth++ != 0)
                return;
            std::uint64_t epoch = sEpoch.load();
            for (;;)
            {
                mRecord->state.store((epoch << 1) | 1);
                const std::uint64_t now = sEpoch.load();
                if (now == epoch)
                    break;
                epoch = now;
            }
        }
        ~Guard()
        {
            if (--mRecord->depth == 0)
                mRecord->state.store(0, std::memory_order_release);
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        Record* mRecord;
    };

    /// Hands over a node no list links and no one references any more; it
    /// is recycled once no thread pinned now can still reach it.
    static void retire(Node* node)
    {
        Record* self = record();
        const std::uint64_t epoch = sEpoch.load();
        for (std::uint32_t slot = 0; slot < LimboSlots; ++slot)
        {
            if (self->limbo[slot] && self->limboEpoch[slot] + 2 <= epoch)
                recycleAll(std::exchange(self->limbo[slot], nullptr));
        }
        const std::uint32_t slot = std::uint32_t(epoch % LimboSlots);
        node->freeNext.store(self->limbo[slot], std::memory_order_relaxed);
        self->limbo[slot] = node;
        self->limboEpoch[slot] = epoch;
        if (++self->retiredSinceAdvance >= AdvanceEvery)
        {
            self->retiredSinceAdvance = 0;
            tryAdvance(epoch);
        }
    }

private:
    static constexpr std::uint32_t LimboSlots = 3;
    static constexpr std::uint32_t AdvanceEvery = 64;

    /// One per thread using the node kind; reused by a later thread once its
    /// thread ended, with the nodes still in its limbo lists. Never freed.
    struct Record
    {
        /// The pinned epoch times 2 plus 1, or 0 while not pinned.
        std::atomic<std::uint64_t> state{0};
        std::atomic<bool> inUse{true};
        Record* next = nullptr;
        std::uint32_t depth = 0;
        std::uint32_t retiredSinceAdvance = 0;
        Node* limbo[LimboSlots] = {};
        std::uint64_t limboEpoch[LimboSlots] = {};
    };

    /// Gives the thread's record back when the thread ends.
    struct Owner
    {
        Record* owned = nullptr;
        ~Owner()
        {
            if (owned)
                owned->inUse.store(false, std::memory_order_release);
            threadRecord() = nullptr;
        }
    };

    static Record*& threadRecord()
    {
        thread_local Record* tRecord = nullptr;
        return tRecord;
    }

    static Record* record()
    {
        Record*& mine = threadRecord();
        if (mine)
            return mine;
        thread_local bool tEnded = false;
        mine = claimRecord();
        // A thread whose owner already went (a queue destroyed at exit) keeps
        // its record for good: it is not pinned, so it holds nothing back.
        if (!tEnded)
        {
            thread_local struct Ender
            {
                Owner owner;
                ~Ender() { tEnded = true; }
            } tOwner;
            tOwner.owner.owned = mine;
        }
        return mine;
    }

    static Record* claimRecord()
    {
        for (Record* r = sRecords.load(std::memory_order_acquire); r; r = r->next)
        {
            bool free = false;
            if (!r->inUse.load(std::memory_order_relaxed) && r->inUse.compare_exchange_strong(free, true))
                return r;
        }
        Record* made = new Record;
        Record* head = sRecords.load();
        do
            made->next = head;
        while (!sRecords.compare_exchange_weak(head, made));
        return made;
    }

    /// Moves the epoch on when every pinned thread has seen it.
    static void tryAdvance(std::uint64_t epoch)
    {
        for (Record* r = sRecords.load(std::memory_order_acquire); r; r = r->next)
        {
            const std::uint64_t state = r->state.load();
            if ((state & 1) != 0 && (state >> 1) != epoch)
                return;
        }
        sEpoch.compare_exchange_strong(epoch, epoch + 1);
    }

    /// Clears the nodes of a limbo list and returns them to their free
    /// lists, one chain per level.
    static void recycleAll(Node* node)
    {
        Node* first[LevelCount] = {};
        Node* last[LevelCount] = {};
        while (node)
        {
            Node* next = node->freeNext.load(std::memory_order_relaxed);
            const std::uint32_t level = Node::clear(node);
            node->freeNext.store(first[level], std::memory_order_relaxed);
            if (!first[level])
                last[level] = node;
            first[level] = node;
            node = next;
        }
        for (std::uint32_t level = 0; level < LevelCount; ++level)
        {
            if (first[level] && !FreeLists<Node>::pushChain(first[level], last[level], level))
            {
                for (Node* dead = first[level]; dead;)
                    Node::free(std::exchange(dead, dead->freeNext.load(std::memory_order_relaxed)));
            }
        }
    }


    static inline std::atomic<std::uint64_t> sEpoch{2};
    static inline std::atomic<Record*> sRecords{nullptr};
};

/// Per node kind: one lock-free stack of released nodes per level, chained
/// through freeNext (link 0 is cleared with the other links, so that a node
/// on a list points at no queue node). Pops run pinned (see Epochs), so the
/// node a popper read cannot have been popped, reused and pushed again
/// before its compare-and-set. The epochs push each level's recycled nodes
/// as one chain. At process exit the lists are emptied and later releases
/// free their nodes directly.
template <class Node>
struct FreeLists
{
    static constexpr std::uint32_t Levels = LevelCount;

    static Node* pop(std::uint32_t level)
    {
        std::atomic<Node*>& head = sHeads[level];
        Node* node = head.load(std::memory_order_acquire);
        while (node && !head.compare_exchange_weak(node, node->freeNext.load(std::memory_order_relaxed),
                                                   std::memory_order_acquire))
        {
        }
        return node;
    }

    /// Pushes the chain first .. last (through freeNext) at once. False once
    /// the lists are shut down: the caller frees the nodes.
    static bool pushChain(Node* first, Node* last, std::uint32_t level)
    {
        if (sShutDown.load())
            return false;
        std::atomic<Node*>& head = sHeads[level];
        Node* old = head.load(std::memory_order_relaxed);
        do
            last->freeNext.store(old, std::memory_order_relaxed);
        while (!head.compare_exchange_weak(old, first, std::memory_order_release, std::memory_order_relaxed));
        return true;
    }

    struct Closer
    {
        ~Closer()
        {
            sShutDown.store(true);
            for (std::uint32_t level = 0; level < Levels; ++level)
            {
                Node* node = sHeads[level].exchange(nullptr);
                while (node)
                    Node::free(std::exchange(node, node->freeNext.load()));
            }
        }
    };

    /// Called before the first node of the kind is made, so that the lists
    /// are emptied at exit after everything made later has let its nodes go.
    static void closeAtExit() { static Closer closer; }

    static inline std::atomic<Node*> sHeads[Levels] = {};
    static inline std::atomic<bool> sShutDown{false};
};

/// A skip-list node: its count (steps of 2, bit 0 dead), key, level word
/// (level in bits 0-30, bit 31 taken), value and level + 1 links, allocated
/// with room for exactly those links. A link's lowest bit is the frozen tag:
/// nothing is linked in directly after a node through a frozen link.
///
/// The count holds the node's owners: its maker, an update entry, a
/// last-linked slot of its queue, and one per level on which the node is
/// linked. A link does not count the node it points at, so a node that left
/// the lists never keeps the ones after it; walks count nothing (Epochs).
template <class Value, class Key>
struct SkipNode
{
    using Link = std::atomic<std::uintptr_t>;
    static constexpr std::uint32_t TakenBit = 0x80000000u;
    static constexpr std::uint32_t LevelMask = 0x7FFFFFFFu;
    static constexpr std::uintptr_t FrozenTag = 1;

    explicit SkipNode(std::uint32_t level) : levelWord(level) {}

    Link& link(std::uint32_t level) { return links()[level]; }
    std::uint32_t getLevel() const { return levelWord.load(std::memory_order_relaxed) & LevelMask; }
    bool isTaken() const { return (levelWord.load() & TakenBit) != 0; }

    static SkipNode* nodeOf(std::uintptr_t link) { return reinterpret_cast<SkipNode*>(link & ~FrozenTag); }
    static bool isFrozen(std::uintptr_t link) { return (link & FrozenTag) != 0; }
    static std::uintptr_t linkTo(const SkipNode* node) { return reinterpret_cast<std::uintptr_t>(node); }
    SkipNode* next(std::uint32_t level) { return nodeOf(link(level).load()); }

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

    void addRef() { refCount.fetch_add(2, std::memory_order_relaxed); }

    void release(std::uint32_t count = 1)
    {
        if (refCount.fetch_sub(2 * count, std::memory_order_acq_rel) == 2 * count)
        {
            std::uint32_t expected = 0;
            if (refCount.compare_exchange_strong(expected, 1))
                Epochs<SkipNode>::retire(this);
        }
    }

    /// A node from its level's free list when one is there, holding refs
    /// references (the maker's and those it will hand to the lists, counted
    /// at once) and the caller's reference to value. The caller is pinned.
    static SkipNode* create(std::uint32_t level, Key key, Value* value, std::uint32_t refs)
    {
        SkipNode* node = FreeLists<SkipNode>::pop(level);
        if (node)
            node->refCount.store(2 * refs, std::memory_order_relaxed); // from dead (1)
        else
        {
            FreeLists<SkipNode>::closeAtExit();
            node = new (::operator new(bytesFor(level))) SkipNode(level);
            node->refCount.store(2 * refs, std::memory_order_relaxed);
            for (std::uint32_t i = 0; i <= level; ++i)
                new (&node->links()[i]) Link(0);
        }
        node->key = key;
        node->value.adopt(value);
        return node;
    }

    /// Clears a retired node for its free list; returns its level. A value
    /// still held goes only now: a taker that claimed the node holds no
    /// reference, and moves the value out while pinned.
    static std::uint32_t clear(SkipNode* node)
    {
        ThreadSafeRef<Value> drop = adopt(node->value.take());
        drop = nullptr;
        const std::uint32_t level = node->getLevel();
        for (std::uint32_t i = 0; i <= level; ++i)
            node->links()[i].store(0, std::memory_order_relaxed);
        node->levelWord.store(level, std::memory_order_relaxed);
        return level;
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
    /// The next node of a free list or of a limbo list.
    std::atomic<SkipNode*> freeNext{nullptr};

private:
    static std::size_t linksOffset() { return (sizeof(SkipNode) + alignof(Link) - 1) / alignof(Link) * alignof(Link); }
    static std::size_t bytesFor(std::uint32_t level) { return linksOffset() + (level + 1) * sizeof(Link); }
    Link* links() { return reinterpret_cast<Link*>(reinterpret_cast<unsigned char*>(this) + linksOffset()); }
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
    using Guard = typename LockFreeQueueDetail::Epochs<Node>::Guard;
    static constexpr std::uint32_t MaxLevel = LockFreeQueueDetail::LevelCount - 1;

    LockFreePriorityQueue()
    {
        Guard pinned;
        mHead = Node::create(MaxLevel, Order::HeadKey, nullptr, 1);
        mTail = Node::create(MaxLevel, Order::TailKey, nullptr, 1);
        for (std::uint32_t level = 0; level <= MaxLevel; ++level)
            mHead->link(level).store(Node::linkTo(mTail));
    }

    /// Releases the values still queued. No other thread uses the queue.
    ~LockFreePriorityQueue()
    {
        Guard pinned;
        Value* drop = nullptr;
        while (take(drop, false, Order::TailKey))
        {
            if (drop)
                drop->release();
        }
        frontCleanUp(MaxLevel);
        // Every node left is taken and so at the front of each of its levels,
        // where the last take's clean-up unlinked it.
        for (std::uint32_t level = 0; level <= MaxLevel; ++level)
        {
            if (Node* last = mLastLinked[level].exchange(nullptr))
                last->release();
        }
        mHead->release();
        mTail->release();
    }

    LockFreePriorityQueue(const LockFreePriorityQueue&) = delete;
    LockFreePriorityQueue& operator=(const LockFreePriorityQueue&) = delete;

    /// Queues value under key (a new reference).
    void insert(Key key, Value* value)
    {
        if (value)
            value->addRef();
        insertAdopting(key, value)->release();
    }

    /// Queues value under key, taking over the caller's reference to it;
    /// returns the node with a reference for the caller.
    Node* insertAdopting(Key key, Value* value)
    {
        Guard pinned;
        const std::uint32_t level = chooseLevel();
        // The maker's reference, and per level the one of the level's link
        // and the one of the last-linked slot: counted before other threads
        // can see the node there and let them go.
        Node* node = Node::create(level, key, value, 1 + 2 * (level + 1));
        node->sequence = mNextSequence.fetch_add(1, std::memory_order_relaxed);
        raiseTopLevel(level);
        for (std::uint32_t i = 0; i <= level; ++i)
        {
            for (;;)
            {
                Node* pred = nullptr;
                Node* succ = nullptr;
                if (!searchFromLastLinked(*node, i, pred, succ))
                    search(*node, i, pred, succ);
                node->link(i).store(Node::linkTo(succ), std::memory_order_relaxed);
                std::uintptr_t expected = Node::linkTo(succ);
                if (pred->link(i).compare_exchange_strong(expected, Node::linkTo(node)))
                    break;
            }
            setLastLinked(i, *node);
            // A taker that claimed it before the line above could not forget
            // it, nor unlink it from the level just linked.
            if (node->isTaken())
            {
                forgetLastLinked(*node);
                frontCleanUp(i);
                if (i < level)
                    node->release(2 * (level - i));
                break;
            }
        }
        return node;
    }

    /// Sets node's taken bit; false when another thread set it first. Only
    /// for a node of this queue that the caller holds a reference to.
    ///
    /// Pinned, although the caller's reference keeps node itself: the
    /// clean-up reads the front nodes of other threads, which without the pin
    /// could be recycled and linked again between its read of one and the
    /// freezing of its link, and an untaken node would then be unlinked and
    /// lost. The update pass that calls it is pinned only for its update
    /// queue's nodes, another kind with epochs of its own.
    bool claim(Node& node)
    {
        Guard pinned;
        if (!claimOnly(node))
            return false;
        frontCleanUp(node.getLevel());
        return true;
    }

    /// Moves the first value whose key does not rank after limit into out.
    /// True when a node was taken; out is then null when the value was
    /// cleared while the node waited.
    bool takeNext(ValueRef& out, Key limit)
    {
        Value* value = nullptr;
        if (!take(value, true, limit))
            return false;
        out = value;
        if (value)
            value->release();
        return true;
    }

    /// As takeNext, handing out the taken value's reference as it is.
    bool takeNextHolding(Value*& out, Key limit) { return take(out, true, limit); }

    /// True when no untaken node waits.
    bool isEmpty()
    {
        Guard pinned;
        Node* node = mHead->next(0);
        while (node != mTail && node->isTaken())
            node = node->next(0);
        return node == mTail;
    }

private:
    bool take(Value*& out, bool limited, Key limit)
    {
        Guard pinned;
        Node* pred = mHead;
        Node* node = pred->next(0);
        for (;;)
        {
            if (node == mTail)
                return false;
            if (node->isTaken())
            {
                pred = node;
                node = pred->next(0);
                continue;
            }
            if (limited && Order::ranksBefore(limit, node->key))
                return false;
            if (claimOnly(*node))
                break;
            node = pred->next(0);
        }
        out = node->value.take();
        frontCleanUp(node->getLevel());
        return true;
    }

    bool claimOnly(Node& node)
    {
        if (!node.claim())
            return false;
        forgetLastLinked(node);
        return true;
    }

    /// Level 0, and one more while a draw scaled by 2^-31 is below 0.5, up to
    /// the top level.
    static std::uint32_t chooseLevel()
    {
        std::uint32_t level = 0;
        while (level < MaxLevel &&
               float(LockFreeQueueDetail::LevelGenerator::nextInt()) * (1.0f / 2147483648.0f) < 0.5f)
            ++level;
        return level;
    }

    /// Nodes are ordered by key, equal keys by their sequence number: one
    /// strict order on every level, so that each node has one place.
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
    void search(const Node& key, std::uint32_t level, Node*& outPred, Node*& outSucc)
    {
        while (!searchOnce(key, level, outPred, outSucc))
        {
        }
    }

    /// The levels above the highest one a node was made for hold only the
    /// head's links to the tail: searches start below them.
    void raiseTopLevel(std::uint32_t level)
    {
        std::uint32_t top = mTopLevel.load(std::memory_order_relaxed);
        while (top < level && !mTopLevel.compare_exchange_weak(top, level, std::memory_order_relaxed))
        {
        }
    }

    bool searchOnce(const Node& key, std::uint32_t level, Node*& outPred, Node*& outSucc)
    {
        Node* down = mHead;
        std::uint32_t top = mTopLevel.load(std::memory_order_relaxed) + 1;
        // Levels on which the head links straight to the tail have nothing to pass.
        while (top - 1 > level && mHead->next(top - 1) == mTail)
            --top;
        for (std::uint32_t l = top; l-- > level;)
        {
            Node* prev = down;
            Node* node = prev->next(l);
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
    bool walkLevel(const Node& key, std::uint32_t level, Node*& prev, Node*& node, Node*& down)
    {
        for (;;)
        {
            if (node == mTail)
                return true;
            const std::uintptr_t next = node->link(level).load();
            if (Node::isFrozen(next))
            {
                if (!unlink(*prev, level, *node, Node::nodeOf(next)))
                    return false;
                node = Node::nodeOf(next);
                continue;
            }
            if (ranksBefore(key, *node))
                return true;
            prev = node;
            if (!prev->isTaken())
                down = prev;
            node = Node::nodeOf(next);
        }
    }

    /// Moves prev's link on level from node to next; on success the level's
    /// reference to node goes. Fails when prev's link changed or is frozen.
    static bool unlink(Node& prev, std::uint32_t level, Node& node, Node* next)
    {
        std::uintptr_t expected = Node::linkTo(&node);
        if (!prev.link(level).compare_exchange_strong(expected, Node::linkTo(next)))
            return false;
        node.release();
        return true;
    }

    /// The place of node on level found from the last node linked there,
    /// when that one is untaken and ranks before node: an append at the end
    /// (equal priorities, ever-later deadlines) then takes a step or two.
    /// False when the search must start from the head. An untaken node is
    /// still linked on its levels, since only frozen links are unlinked
    /// past; one taken since fails the link's compare-and-set, frozen, and
    /// the search runs again.
    bool searchFromLastLinked(const Node& key, std::uint32_t level, Node*& outPred, Node*& outSucc)
    {
        Node* prev = mLastLinked[level].load(std::memory_order_acquire);
        if (!prev || prev->isTaken() || !ranksBefore(*prev, key))
            return false;
        const std::uintptr_t first = prev->link(level).load();
        if (Node::isFrozen(first))
            return false;
        Node* node = Node::nodeOf(first);
        Node* untaken = nullptr;
        if (!walkLevel(key, level, prev, node, untaken))
            return false;
        outPred = prev;
        outSucc = node;
        return true;
    }

    /// The slot holds a reference of its own, so that a node read from it
    /// is still one of this queue's.
    void setLastLinked(std::uint32_t level, Node& node)
    {
        if (Node* old = mLastLinked[level].exchange(&node, std::memory_order_acq_rel))
            old->release();
    }

    /// Drops the last-linked slots that hold node, so that taken nodes go
    /// back to their free lists.
    void forgetLastLinked(Node& node)
    {
        for (std::uint32_t l = 0; l <= node.getLevel(); ++l)
        {
            Node* expected = &node;
            if (mLastLinked[l].load(std::memory_order_relaxed) == &node &&
                mLastLinked[l].compare_exchange_strong(expected, nullptr))
                node.release();
        }
    }

    /// Unlinks the taken nodes at the front of every level: each one's link
    /// is frozen first, so that its successor cannot change while the head
    /// is moved past it.
    ///
    /// It runs after every claim on the claimed node's levels, and an insert
    /// does not run it before each level: a long queue's front nodes are cold
    /// in the cache, so looking at every level's front on every level of
    /// every insert cost more than the rest of the insert. Nothing is left
    /// behind: a taken node comes to the front of a level only when it is
    /// claimed there (its claimer cleans its levels), when the node before it
    /// goes (the clean-up unlinking that one goes on while the front is
    /// taken; a passer that unlinks it first makes that clean-up look again),
    /// or when its insert links it after it was claimed (the insert cleans
    /// that level). Walks pass taken nodes in any case.
    void frontCleanUp(std::uint32_t topLevel)
    {
        for (std::uint32_t l = topLevel + 1; l-- > 0;)
        {
            for (;;)
            {
                Node* first = mHead->next(l);
                if (first == mTail || !first->isTaken())
                    break;
                unlink(*mHead, l, *first, freeze(first->link(l)));
            }
        }
    }

    /// Sets the frozen tag of link; returns the node it points at.
    static Node* freeze(typename Node::Link& link)
    {
        return Node::nodeOf(link.fetch_or(Node::FrozenTag));
    }

    Node* mHead = nullptr;
    Node* mTail = nullptr;
    std::atomic<std::uint64_t> mNextSequence{0};
    std::atomic<std::uint32_t> mTopLevel{0};
    /// Per level the node linked there last, where the next search on the
    /// level starts when it may; null once that node was taken.
    std::atomic<Node*> mLastLinked[MaxLevel + 1] = {};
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
        : mLastPass(Platform::getRealMilliseconds() - 1), mUpdateInterval(updateIntervalMs),
          mPriorityBoost(priorityBoost)
    {
    }

    void insert(Key priority, Value* value)
    {
        if (value)
            value->addRef();
        insertAdopting(priority, value);
    }

    /// Re-evaluates the values whose update time has come, at most
    /// PassBudget of them per call. A value taken meanwhile is left alone; a
    /// cancelled one is released from its node, which its taker then finds
    /// empty.
    ///
    /// Without the bound a pass went on while entries were due, and a queue
    /// whose re-evaluation took longer than the update interval (many waiting
    /// items on a slow or loaded machine) had every entry due again by the
    /// next pass: each worker re-evaluated the whole queue between two items
    /// and the pool ran nothing any more. With it, a worker gets to its next
    /// item after a bounded amount of re-evaluation; the entries left due are
    /// taken by the following passes.
    void updatePriorities()
    {
        const std::uint32_t now = Platform::getRealMilliseconds();
        if (mLastPass.load(std::memory_order_relaxed) == now)
            return;
        // One pin for the pass: the takes' own ones nest in it.
        typename UpdateQueue::Guard pinned;
        std::uint32_t budget = PassBudget;
        Node* node = nullptr;
        while (budget != 0 && mUpdates.takeNextHolding(node, now))
        {
            --budget;
            if (node)
            {
                reevaluate(*node, now);
                node->release();
            }
        }
        if (budget != 0)
            mLastPass.store(now, std::memory_order_relaxed);
    }

    static constexpr std::uint32_t PassBudget = 64;

private:
    void reevaluate(Node& node, std::uint32_t now)
    {
        if (node.isTaken())
            return;
        Value* value = node.value.lend();
        if (!value)
            return;
        if (value->isCancelled())
            releaseValueOf(node);
        else
        {
            const Key priority =
                value->getPriority() * value->getContext()->getAccumulatedPriorityBias() + mPriorityBoost;
            if (priority == node.key)
                mUpdates.insert(now + mUpdateInterval, &node);
            else if (Base::claim(node))
            {
                // The new node takes over the lent reference.
                insertAdopting(priority, std::exchange(value, nullptr));
                // The old node may stay linked a while behind untaken ones,
                // and its update entry keeps it until its time; neither
                // keeps the value.
                releaseValueOf(node);
            }
        }
        if (value)
            value->release();
    }

    /// Queues value (the caller's reference) with its update entry, which
    /// takes over the reference to the node.
    void insertAdopting(Key priority, Value* value)
    {
        Node* node = Base::insertAdopting(priority, value);
        mUpdates.insertAdopting(Platform::getRealMilliseconds() + mUpdateInterval, node)->release();
    }

    static void releaseValueOf(Node& node)
    {
        if (Value* value = node.value.take())
            value->release();
    }

    using UpdateQueue = LockFreePriorityQueue<Node, std::uint32_t, QueueOrder::LowestFirst>;

    UpdateQueue mUpdates;
    /// The time of the last pass that took every entry due at its time: a
    /// later pass in the same millisecond (a worker looks on every round)
    /// has nothing to take and skips the update queue's front, which is cold
    /// in the cache. An entry whose inserter read the clock an update
    /// interval before linking it may fall due behind a pass; the next
    /// millisecond's pass takes it.
    std::atomic<std::uint32_t> mLastPass;
    const std::uint32_t mUpdateInterval;
    const Key mPriorityBoost;
};
