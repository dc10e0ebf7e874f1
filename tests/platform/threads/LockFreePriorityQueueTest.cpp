// The concurrent skip list of the thread pools and its re-prioritising queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "platform/platformTime.h"
#include "platform/threads/lockFreePriorityQueue.h"
#include "platform/threads/threadPool.h"

namespace
{
struct Entry : ThreadSafeRefCount<Entry>
{
    explicit Entry(int entryId, std::atomic<int>* entryAlive = nullptr) : id(entryId), alive(entryAlive)
    {
        if (alive)
            alive->fetch_add(1);
    }
    ~Entry() override
    {
        if (alive)
            alive->fetch_sub(1);
    }
    int id;
    std::atomic<int>* alive;
};

using HighestFirst = LockFreePriorityQueue<Entry, float, QueueOrder::HighestFirst>;
using LowestFirst = LockFreePriorityQueue<Entry, std::uint32_t, QueueOrder::LowestFirst>;

template <class Queue, class Key>
std::vector<int> takeAll(Queue& queue, Key limit)
{
    std::vector<int> ids;
    typename Queue::ValueRef out;
    while (queue.takeNext(out, limit))
        ids.push_back(out ? out->id : -1);
    return ids;
}

// A work item whose priority and cancellation the test sets.
struct Adjustable : ThreadPool::WorkItem
{
    Adjustable(int itemId, float itemPriority, ThreadPool::Context* context = nullptr)
        : WorkItem(context), id(itemId), priority(itemPriority)
    {
    }
    void execute() override {}
    float getPriority() override { return priority; }
    bool isCancelled() override { return cancelled; }
    int id;
    float priority;
    bool cancelled = false;
};

// The clock the queues read: set by the tests, or stepped by every read.
std::atomic<std::uint32_t> gClock{0};
std::atomic<bool> gClockSteps{false};
std::uint32_t testClock()
{
    return gClockSteps.load() ? gClock.fetch_add(1) : gClock.load();
}

struct TestClock
{
    explicit TestClock(std::uint32_t start, bool steps = false)
    {
        gClock = start;
        gClockSteps = steps;
        Platform::setRealMillisecondsSource(&testClock);
    }
    ~TestClock() { Platform::setRealMillisecondsSource(nullptr); }
};

std::vector<int> takeAllWork(ThreadPool::WorkQueue& queue)
{
    std::vector<int> ids;
    ThreadPool::WorkItemRef out;
    while (queue.takeNext(out, -3.4028235e38f))
        ids.push_back(out ? static_cast<Adjustable*>(out.ptr())->id : -1);
    return ids;
}
} // namespace

TEST(LockFreePriorityQueue, FloatKeysComeOutHighestFirstAndEqualOnesInQueueOrder)
{
    HighestFirst queue;
    const struct
    {
        float key;
        int id;
    } entries[] = {{1.0f, 1}, {5.0f, 2}, {1.0f, 3}, {-2.0f, 4}, {5.0f, 5}, {0.0f, 6}, {1.0f, 7}};
    for (const auto& entry : entries)
        queue.insert(entry.key, new Entry(entry.id));
    EXPECT_FALSE(queue.isEmpty());
    EXPECT_EQ(takeAll(queue, -3.4028235e38f), (std::vector<int>{2, 5, 1, 3, 7, 6, 4}));
    EXPECT_TRUE(queue.isEmpty());
}

TEST(LockFreePriorityQueue, UnsignedKeysComeOutLowestFirstAndEqualOnesInQueueOrder)
{
    LowestFirst queue;
    const struct
    {
        std::uint32_t key;
        int id;
    } entries[] = {{300, 1}, {10, 2}, {300, 3}, {0, 4}, {7000, 5}, {10, 6}};
    for (const auto& entry : entries)
        queue.insert(entry.key, new Entry(entry.id));
    EXPECT_EQ(takeAll(queue, 0xFFFFu), (std::vector<int>{4, 2, 6, 1, 3, 5}));
}

// Enough entries that every level of the list is used, in an order of their
// own; they come out sorted, equal keys in queue order.
TEST(LockFreePriorityQueue, ManyKeysComeOutSorted)
{
    HighestFirst queue;
    std::mt19937 random(7);
    std::vector<float> keys;
    for (int i = 0; i < 3000; ++i)
    {
        keys.push_back(float(random() % 200));
        queue.insert(keys.back(), new Entry(i));
    }
    const std::vector<int> ids = takeAll(queue, -3.4028235e38f);
    ASSERT_EQ(ids.size(), keys.size());
    int outOfOrder = 0;
    for (std::size_t i = 1; i < ids.size(); ++i)
    {
        const float before = keys[std::size_t(ids[i - 1])];
        const float after = keys[std::size_t(ids[i])];
        outOfOrder += before < after || (before == after && ids[i - 1] > ids[i]);
    }
    EXPECT_EQ(outOfOrder, 0);
}

TEST(LockFreePriorityQueue, TakeNextStopsAtTheLimit)
{
    const struct
    {
        float limit;
        std::vector<int> taken;
    } floatCases[] = {
        {10.0f, {}},
        {5.0f, {1}},
        {3.0f, {1, 2, 3}}, // a key equal to the limit is taken
        {2.5f, {1, 2, 3}},
        {-3.4028235e38f, {1, 2, 3, 4}},
    };
    for (const auto& row : floatCases)
    {
        HighestFirst queue;
        queue.insert(5.0f, new Entry(1));
        queue.insert(3.0f, new Entry(2));
        queue.insert(3.0f, new Entry(3));
        queue.insert(1.0f, new Entry(4));
        EXPECT_EQ(takeAll(queue, row.limit), row.taken) << "limit " << row.limit;
    }

    const struct
    {
        std::uint32_t limit;
        std::vector<int> taken;
    } unsignedCases[] = {
        {99, {}},
        {100, {1}},
        {250, {1, 2}},
        {1000, {1, 2, 3}},
    };
    for (const auto& row : unsignedCases)
    {
        LowestFirst queue;
        queue.insert(200, new Entry(2));
        queue.insert(100, new Entry(1));
        queue.insert(300, new Entry(3));
        EXPECT_EQ(takeAll(queue, row.limit), row.taken) << "limit " << row.limit;
    }

    HighestFirst empty;
    HighestFirst::ValueRef out;
    EXPECT_FALSE(empty.takeNext(out, -3.4028235e38f));
}

// Millisecond deadlines keep their order across the clock's wrap.
TEST(LockFreePriorityQueue, DeadlinesKeepTheirOrderAcrossTheWrap)
{
    LowestFirst queue;
    queue.insert(5u, new Entry(2));
    queue.insert(0xFFFFFFF0u, new Entry(1));
    EXPECT_EQ(takeAll(queue, 0xFFFFFFF8u), (std::vector<int>{1}));
    EXPECT_EQ(takeAll(queue, 10u), (std::vector<int>{2}));
}

// Taken values and the values still queued when the queue goes are released,
// each once.
TEST(LockFreePriorityQueue, EveryValueIsReleasedOnce)
{
    std::atomic<int> alive{0};
    {
        HighestFirst queue;
        for (int i = 0; i < 100; ++i)
            queue.insert(float(i % 7), new Entry(i, &alive));
        HighestFirst::ValueRef out;
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(queue.takeNext(out, -3.4028235e38f));
        out = nullptr;
        EXPECT_EQ(alive.load(), 60);
    }
    EXPECT_EQ(alive.load(), 0);
}

// A value whose priority changed is queued again under the new one; the
// others keep their places; an item taken or cancelled meanwhile is not
// queued again, and a cancelled one is released from its node.
TEST(UpdatingPriorityQueue, UpdatePrioritiesQueuesChangedPrioritiesAgain)
{
    TestClock clock(1000);
    ThreadPool::Context doubled("doubled", ThreadPool::Context::getRoot(), 2.0f);
    ThreadPool::WorkQueue queue;
    auto* a = new Adjustable(1, 1.0f);
    auto* b = new Adjustable(2, 1.0f);
    auto* c = new Adjustable(3, 1.0f);
    auto* d = new Adjustable(4, 1.0f, &doubled);
    auto* e = new Adjustable(5, 3.0f);
    ThreadPool::WorkItemRef keep[] = {a, b, c, d, e};
    for (auto& item : keep)
        queue.insert(item->getPriority(), item.ptr());

    // Taken before the update: not queued again although its priority changed.
    ThreadPool::WorkItemRef first;
    ASSERT_TRUE(queue.takeNext(first, -3.4028235e38f));
    EXPECT_EQ(first.ptr(), e);
    e->priority = 9.0f;

    c->priority = 5.0f; // queued again, ahead of the rest
    b->cancelled = true;
    EXPECT_EQ(b->getRefCount(), 2u);
    gClock = 1256;
    queue.updatePriorities();
    EXPECT_EQ(b->getRefCount(), 1u); // released from its node at once

    // d's context doubles it; b's node is taken empty.
    EXPECT_EQ(takeAllWork(queue), (std::vector<int>{3, 4, 1, -1}));
    EXPECT_TRUE(queue.isEmpty());
    for (auto& item : keep)
        EXPECT_EQ(item->getRefCount(), item.ptr() == e ? 2u : 1u) << static_cast<Adjustable*>(item.ptr())->id;
}

TEST(UpdatingPriorityQueue, NothingIsReevaluatedBeforeItsTime)
{
    TestClock clock(0xFFFFFF80u); // the deadlines lie past the clock's wrap
    ThreadPool::WorkQueue queue;
    ThreadPool::WorkItemRef a(new Adjustable(1, 1.0f));
    ThreadPool::WorkItemRef b(new Adjustable(2, 1.0f));
    queue.insert(1.0f, a.ptr());
    queue.insert(1.0f, b.ptr());
    static_cast<Adjustable*>(b.ptr())->priority = 5.0f;
    gClock = 0x7Fu;
    queue.updatePriorities();
    gClock = 0x80u;
    ThreadPool::WorkItemRef second(new Adjustable(3, 1.0f));
    queue.insert(1.0f, second.ptr());
    static_cast<Adjustable*>(second.ptr())->priority = 7.0f;
    queue.updatePriorities(); // b is due, the newer item is not
    EXPECT_EQ(takeAllWork(queue), (std::vector<int>{2, 1, 3}));
}

// Whatever the clock reads when the queue is made, a due item is re-evaluated
// by the first pass at or after its time, and again one interval later.
TEST(UpdatingPriorityQueue, DueItemsAreReevaluatedFromAnyClockStart)
{
    for (const std::uint32_t start : {0u, 0x7FFFFF00u, 0x80000010u, 0xFFFFFFF0u})
    {
        TestClock clock(start);
        ThreadPool::WorkQueue queue(100);
        ThreadPool::WorkItemRef a(new Adjustable(1, 1.0f));
        ThreadPool::WorkItemRef b(new Adjustable(2, 1.0f));
        queue.insert(1.0f, a.ptr());
        queue.insert(1.0f, b.ptr());
        queue.updatePriorities(); // nothing due yet
        static_cast<Adjustable*>(b.ptr())->priority = 3.0f;
        gClock = start + 99;
        queue.updatePriorities();
        gClock = start + 100;
        queue.updatePriorities();
        queue.updatePriorities(); // the same millisecond again
        static_cast<Adjustable*>(a.ptr())->priority = 5.0f;
        gClock = start + 199;
        queue.updatePriorities(); // a's entry was renewed for start + 200
        gClock = start + 200;
        queue.updatePriorities();
        EXPECT_EQ(takeAllWork(queue), (std::vector<int>{1, 2})) << "start " << start;
    }
}

// A pass re-evaluates a bounded number of due items, so that a worker gets to
// its next item however many are due; the next passes, in the same
// millisecond too, re-evaluate the rest.
TEST(UpdatingPriorityQueue, APassReevaluatesABoundedNumberOfItems)
{
    constexpr int Budget = int(ThreadPool::WorkQueue::PassBudget);
    constexpr int Count = 3 * Budget + 5;
    for (const int passes : {1, 4})
    {
        TestClock clock(5000);
        ThreadPool::WorkQueue queue(100);
        std::vector<ThreadPool::WorkItemRef> items;
        for (int i = 0; i < Count; ++i)
        {
            items.emplace_back(new Adjustable(i, 1.0f));
            queue.insert(1.0f, items.back().ptr());
            static_cast<Adjustable*>(items.back().ptr())->priority = 0.5f;
        }
        gClock = 5100;
        for (int pass = 0; pass < passes; ++pass)
            queue.updatePriorities();
        // Re-evaluated items go behind the others, in their order.
        const int moved = passes == 1 ? Budget : Count;
        std::vector<int> expected;
        for (int i = moved; i < Count; ++i)
            expected.push_back(i);
        for (int i = 0; i < moved; ++i)
            expected.push_back(i);
        EXPECT_EQ(takeAllWork(queue), expected) << passes << " passes";
    }
}

// Threads inserting and taking at once, each taking one after each insert and
// then until all have inserted everything and the queue is empty; answers how
// many ids were not taken exactly once.
template <class Insert, class Take>
int runInsertersAndTakers(int threadCount, int perThread, Insert insertOne, Take takeOne)
{
    std::vector<std::atomic<std::uint8_t>> taken(std::size_t(threadCount * perThread));
    std::atomic<int> inserted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < perThread; ++i)
                {
                    const int id = t * perThread + i;
                    insertOne(id, taken[std::size_t(id)]);
                    inserted.fetch_add(1);
                    takeOne();
                }
                while (takeOne() || inserted.load() < threadCount * perThread)
                {
                }
            });
    }
    for (auto& thread : threads)
        thread.join();
    int wrong = 0;
    for (auto& count : taken)
        wrong += count.load() != 1;
    return wrong;
}

struct CountedEntry : Entry
{
    CountedEntry(int entryId, std::atomic<std::uint8_t>& takenCount) : Entry(entryId), mTaken(takenCount) {}
    std::atomic<std::uint8_t>& mTaken;
};

// Every value is taken exactly once and none is lost.
TEST(LockFreePriorityQueueStress, EveryValueIsTakenOnce)
{
    HighestFirst queue;
    const int wrong = runInsertersAndTakers(
        6, 40000,
        [&](int id, std::atomic<std::uint8_t>& taken)
        { queue.insert(float((id * 7919) % 16), new CountedEntry(id, taken)); },
        [&]
        {
            HighestFirst::ValueRef out;
            if (!queue.takeNext(out, -3.4028235e38f))
                return false;
            static_cast<CountedEntry*>(out.ptr())->mTaken.fetch_add(1);
            return true;
        });
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(queue.isEmpty());
}

// Priorities that change while threads insert, take and re-evaluate: each item
// is still taken exactly once.
TEST(LockFreePriorityQueueStress, ReprioritisedItemsAreTakenOnce)
{
    struct Counted : ThreadPool::WorkItem
    {
        explicit Counted(std::atomic<std::uint8_t>& takenCount) : mTaken(takenCount) {}
        void execute() override {}
        float getPriority() override { return float(mFlips.fetch_add(1) % 3); }
        std::atomic<std::uint8_t>& mTaken;
        std::atomic<int> mFlips{0};
    };
    TestClock clock(0, true);
    ThreadPool::WorkQueue queue(500);
    const int wrong = runInsertersAndTakers(
        4, 15000,
        [&](int, std::atomic<std::uint8_t>& taken)
        {
            auto* item = new Counted(taken);
            queue.insert(item->getPriority(), item);
        },
        [&]
        {
            queue.updatePriorities();
            ThreadPool::WorkItemRef out;
            if (!queue.takeNext(out, -3.4028235e38f))
                return false;
            static_cast<Counted*>(out.ptr())->mTaken.fetch_add(1);
            return true;
        });
    EXPECT_EQ(wrong, 0);
}

namespace
{
/// A new entry with the one reference a queue takes over.
Entry* counted(int id)
{
    auto* entry = new Entry(id);
    entry->addRef();
    return entry;
}

/// The level a node gets from the generator's next draws.
std::uint32_t levelFrom(MRandomLCG& generator)
{
    std::uint32_t level = 0;
    while (level < 3 && float(generator.nextInt()) * (1.0f / 2147483648.0f) < 0.5f)
        ++level;
    return level;
}
} // namespace

// Four levels, 0 to 3, with the chances 1/2, 1/4, 1/8 and 1/8, drawn from one
// generator for the whole process: nodes queued by two threads in turn, into
// queues of both kinds, take the levels of its one sequence.
TEST(LockFreePriorityQueue, NodeLevelsComeFromOneSharedGenerator)
{
    constexpr int Count = 4000;
    HighestFirst works;
    LowestFirst deadlines;
    MRandomLCG replay(LockFreeQueueDetail::LevelGenerator::getSeed());
    std::vector<std::uint32_t> expected;
    for (int i = 0; i < Count; ++i)
        expected.push_back(levelFrom(replay));

    std::vector<std::uint32_t> levels(Count);
    std::atomic<int> turn{0};
    auto insertEveryOther = [&](int first)
    {
        for (int i = first; i < Count; i += 2)
        {
            while (turn.load() != i)
                std::this_thread::yield();
            if (i % 4 < 2)
            {
                HighestFirst::Node* node = works.insertAdopting(1.0f, counted(i));
                levels[std::size_t(i)] = node->getLevel();
                node->release();
            }
            else
            {
                LowestFirst::Node* node = deadlines.insertAdopting(5u, counted(i));
                levels[std::size_t(i)] = node->getLevel();
                node->release();
            }
            turn.store(i + 1);
        }
    };
    std::thread even(insertEveryOther, 0);
    std::thread odd(insertEveryOther, 1);
    even.join();
    odd.join();
    EXPECT_EQ(levels, expected);

    int perLevel[4] = {};
    for (const std::uint32_t level : levels)
    {
        ASSERT_LT(level, 4u);
        ++perLevel[level];
    }
    // Within five standard deviations of Count/2, /4, /8 and /8.
    const double shares[4] = {0.5, 0.25, 0.125, 0.125};
    for (int level = 0; level < 4; ++level)
    {
        const double mean = Count * shares[level];
        const double spread = 5.0 * std::sqrt(Count * shares[level] * (1.0 - shares[level]));
        EXPECT_NEAR(perLevel[level], mean, spread) << "level " << level;
    }
    EXPECT_EQ(takeAll(works, -3.4028235e38f).size(), std::size_t(Count / 2));
    EXPECT_EQ(takeAll(deadlines, 0xFFFFu).size(), std::size_t(Count / 2));
}

// A node whose last reference went is not handed to another insert while a
// thread pinned from before may still read it: a free list that took nodes
// back at once would let a pop that read its head and the head's successor
// succeed after that successor had been popped and the head pushed again,
// giving one node to two inserts. Once the reader lets go, nodes come back.
TEST(LockFreePriorityQueue, NodesWaitForPinnedReadersBeforeTheyAreReused)
{
    HighestFirst queue;
    std::atomic<int> phase{0};
    std::thread reader(
        [&]
        {
            HighestFirst::Guard pinned;
            phase.store(1);
            while (phase.load() != 2)
                std::this_thread::yield();
        });
    while (phase.load() != 1)
        std::this_thread::yield();

    auto cycle = [&](std::vector<const void*>& seen)
    {
        HighestFirst::Node* node = queue.insertAdopting(1.0f, counted(0));
        seen.push_back(node);
        node->release();
        HighestFirst::ValueRef out;
        EXPECT_TRUE(queue.takeNext(out, -3.4028235e38f));
    };
    std::vector<const void*> whilePinned;
    for (int i = 0; i < 2000; ++i)
        cycle(whilePinned);
    std::vector<const void*> sorted = whilePinned;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
        << "a node came back while a reader pinned before it left could still hold it";

    phase.store(2);
    reader.join();
    std::vector<const void*> afterwards;
    for (int i = 0; i < 2000; ++i)
        cycle(afterwards);
    std::sort(afterwards.begin(), afterwards.end());
    EXPECT_LT(std::unique(afterwards.begin(), afterwards.end()) - afterwards.begin(), 1000)
        << "nodes are recycled once no reader holds them";
}
