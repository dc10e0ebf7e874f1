// The worker pools and the main-thread work queue.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/platformCPU.h"
#include "platform/threads/semaphore.h"
#include "platform/threads/threadPool.h"

namespace
{
// Keeps only a reference to the counter, so the counter must outlive every run of the item.
struct CountingItem : ThreadPool::WorkItem
{
    explicit CountingItem(std::atomic<int>& counter) : mCounter(counter) {}
    void execute() override { mCounter.fetch_add(1); }
    std::atomic<int>& mCounter;
};

/// The ids of this process's threads now.
std::set<std::string> threadIds()
{
    // Linux lists one folder per thread there, named by the thread's id.
    std::set<std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(entry.path().filename().string());
    return ids;
}

/// How many of the threads now were not among those before (threads of
/// earlier tests may end meanwhile; they do not count).
std::size_t threadsAdded(const std::set<std::string>& before)
{
    // Compares ids rather than totals: with 10 and 11 before and 10, 12 and 13 now, the result is
    // 2 although the total rose by only one.
    std::size_t added = 0;
    for (const std::string& id : threadIds())
        added += before.count(id) == 0 ? 1 : 0;
    return added;
}

// Records its number into a shared list when run.
struct OrderItem : ThreadPool::WorkItem
{
    OrderItem(int number, std::vector<int>& log, std::mutex& lock, float priority = 1.0f)
        : mNumber(number), mLog(log), mLock(lock), mPriority(priority)
    {
    }
    void execute() override
    {
        // Workers append while the test owns the vector, so every append goes through the shared
        // lock.
        std::lock_guard guard(mLock);
        mLog.push_back(mNumber);
    }
    float getPriority() override { return mPriority; }
    int mNumber;
    std::vector<int>& mLog;
    std::mutex& mLock;
    float mPriority;
};

// Holds a worker until released, so that later items stay queued.
struct BlockingItem : ThreadPool::WorkItem
{
    void execute() override
    {
        // Signals first and blocks second. A test that has acquired started knows that the worker
        // has taken this item off the queue and stays occupied until proceed is released.
        started.release();
        proceed.acquire();
    }
    Semaphore started{0};
    Semaphore proceed{0};
};

// The flags are atomic because the test thread and a worker touch them at the same time.
struct CancellableItem : ThreadPool::WorkItem
{
    void execute() override { ran = true; }
    bool isCancelled() override { return cancelled.load(); }
    void onCancelled() override { notified = true; }
    std::atomic<bool> cancelled{false};
    std::atomic<bool> ran{false};
    std::atomic<bool> notified{false};
};

// The switch is static and so applies to every pool; the destructor turns it off again even when a
// test returns early, so later tests get real workers.
struct ForceMainThread
{
    ForceMainThread() { ThreadPool::sForceAllMainThread = true; }
    ~ForceMainThread() { ThreadPool::sForceAllMainThread = false; }
};
} // namespace

TEST(ThreadPool, ForcedMainThreadRunsTheItemBeforeReturning)
{
    ThreadPool pool("TEST", 1);
    ForceMainThread force;
    std::atomic<int> counter{0};
    // This reference keeps the item alive once the pool has dropped its own, so that hasExecuted
    // can still be asked.
    ThreadPool::WorkItemRef item(new CountingItem(counter));
    pool.queueWorkItem(item.ptr());
    EXPECT_EQ(counter.load(), 1);
    EXPECT_TRUE(item->hasExecuted());
    EXPECT_EQ(pool.getNumPendingItems(), 0u);
}

TEST(ThreadPool, HigherPrioritiesFirstAndEqualOnesInQueueOrder)
{
    ThreadPool pool("TEST", 1);
    ThreadPool::WorkItemRef blocker(new BlockingItem);
    pool.queueWorkItem(blocker.ptr());
    auto* block = static_cast<BlockingItem*>(blocker.ptr());
    // The only worker must be inside the blocker before anything else is queued. Otherwise it
    // could take item 1 before item 3 arrives, and the order would depend on timing.
    block->started.acquire();

    std::vector<int> log;
    std::mutex lock;
    const struct
    {
        int number;
        float priority;
    } cases[] = {{1, 1.0f}, {2, 1.0f}, {3, 5.0f}, {4, 1.0f}, {5, 5.0f}, {6, 0.5f}};
    for (const auto& entry : cases)
        pool.queueWorkItem(new OrderItem(entry.number, log, lock, entry.priority));
    block->proceed.release();
    pool.flushWorkItems();
    pool.shutdown();
    // Items 3 and 5 have priority 5, items 1, 2 and 4 have 1, and item 6 has 0.5; within a
    // priority the lower number was queued first.
    EXPECT_EQ(log, (std::vector<int>{3, 5, 1, 2, 4, 6}));
}

TEST(ThreadPool, WorkersStartWithThePool)
{
    // Must be taken before the pool is built, or its workers would count as old threads.
    const std::set<std::string> before = threadIds();
    ThreadPool pool("TEST", 3);
    EXPECT_EQ(threadsAdded(before), 3u);
    // Without work every worker goes to sleep on the semaphore.
    for (int wait = 0; wait < 2000 && pool.getNumThreadsAwake() > 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(pool.getNumThreadsAwake(), 0u);
    std::atomic<int> counter{0};
    for (int i = 0; i < 5; ++i)
    {
        ThreadPool::WorkItemRef item(new CountingItem(counter));
        pool.queueWorkItem(item.ptr());
    }
    EXPECT_EQ(threadsAdded(before), 3u);
    // The count read next is only certain to be 5 because an item stays pending until it has run,
    // not just until a worker picks it up.
    while (pool.getNumPendingItems() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(counter.load(), 5);
    pool.shutdown();
    EXPECT_EQ(pool.getNumThreads(), 0u);
    // A joined thread may stay listed a moment while the kernel ends it.
    for (int wait = 0; wait < 2000 && threadsAdded(before) > 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(threadsAdded(before), 0u);
    // Stopped, it releases later items unrun.
    ThreadPool::WorkItemRef late(new CountingItem(counter));
    pool.queueWorkItem(late.ptr());
    EXPECT_EQ(threadsAdded(before), 0u);
    EXPECT_EQ(counter.load(), 5);
}

TEST(ThreadPool, AutomaticCountWithoutProcessorCountsIsTwo)
{
    // Neither path exists, so the result does not depend on the machine running the test. The 0
    // passed below asks the pool to choose its own thread count.
    ProcessorSources nowhere;
    nowhere.cpuFolder = "/nonexistent/cpu";
    nowhere.cpuInfoFile = "/nonexistent/cpuinfo";
    ThreadPool pool("TEST", 0, nowhere);
    EXPECT_EQ(pool.getNumThreads(), 2u);
}

// The start-up's count of the same folder is used, not read again: here the
// folder has gone since, and the pool still has the counted threads.
TEST(ThreadPool, AutomaticCountTakesTheStartUpsCountOfTheSameFolder)
{
    // The processor info is global. It is put back before the expectations, so a failed one cannot
    // leave the made-up counts to other tests.
    const ProcessorInfo saved = Processor::info;
    Processor::info.logicalCount = 6;
    Processor::info.coreCount = 3;
    Processor::info.countedFolder = "/nonexistent/cpu";
    ProcessorSources gone;
    gone.cpuFolder = "/nonexistent/cpu";
    // The pool is a temporary that ends with this statement; only the number outlives it.
    const std::uint32_t counted = ThreadPool("TEST", 0, gone).getNumThreads();
    ProcessorSources other;
    other.cpuFolder = "/nonexistent/other";
    // This folder is not the one recorded as counted, so the 6 does not apply and the pool falls
    // back to 2.
    const std::uint32_t elsewhere = ThreadPool("TEST", 0, other).getNumThreads();
    Processor::info = saved;
    EXPECT_EQ(counted, 6u);
    EXPECT_EQ(elsewhere, 2u);
}

TEST(ThreadPool, CancelledItemsNeverRunAndAreNotNotified)
{
    ThreadPool pool("TEST", 1);
    ThreadPool::WorkItemRef blocker(new BlockingItem);
    auto* block = static_cast<BlockingItem*>(blocker.ptr());
    pool.queueWorkItem(block);
    block->started.acquire();

    ThreadPool::WorkItemRef cancelled(new CancellableItem);
    auto* item = static_cast<CancellableItem*>(cancelled.ptr());
    pool.queueWorkItem(item);
    // Set while the worker is still blocked, so the item is cancelled after queueing but before a
    // worker can reach it.
    item->cancelled = true;
    block->proceed.release();
    pool.flushWorkItems();
    pool.shutdown();
    EXPECT_FALSE(item->ran.load());
    EXPECT_FALSE(item->notified.load());
    EXPECT_FALSE(item->hasExecuted());
}

TEST(ThreadPool, ShutdownReleasesQueuedItemsUnrun)
{
    ThreadPool pool("TEST", 1);
    ThreadPool::WorkItemRef blocker(new BlockingItem);
    auto* block = static_cast<BlockingItem*>(blocker.ptr());
    pool.queueWorkItem(block);
    block->started.acquire();

    std::atomic<int> counter{0};
    ThreadPool::WorkItemRef queued(new CountingItem(counter));
    pool.queueWorkItem(queued.ptr());
    // One reference belongs to the test and one to the queue. Shutdown must give up the queue's,
    // which leaves 1 below.
    EXPECT_EQ(queued->getRefCount(), 2u);

    // Lets the running item finish once shutdown has set the stop requests,
    // which it does before it waits for the workers.
    std::thread releaser([&] {
        // The pause gives shutdown time to set its stop requests. If the blocker ended before
        // that, the worker could go on to the queued item and the counter would read 1.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        block->proceed.release();
    });
    // Waits for the worker, which is itself waiting for proceed, so the release has to come from
    // another thread.
    pool.shutdown();
    releaser.join();
    EXPECT_TRUE(block->hasExecuted()); // the running item finished first
    EXPECT_EQ(counter.load(), 0);
    EXPECT_EQ(queued->getRefCount(), 1u);
    EXPECT_EQ(pool.getNumThreads(), 0u);
}

TEST(ThreadPool, FlushOnAnEmptyQueueReturnsAtOnce)
{
    ThreadPool pool("TEST", 1);
    pool.flushWorkItems();
    SUCCEED();
}

TEST(ThreadPool, MainThreadBudgetOfZeroRunsOneItemPerFrame)
{
    std::atomic<int> counter{0};
    for (int i = 0; i < 3; ++i)
        ThreadPool::getMainThreadQueue().insert(1.0f, new CountingItem(counter));
    ThreadPool::WorkItemRef cancelled(new CancellableItem);
    static_cast<CancellableItem*>(cancelled.ptr())->cancelled = true;
    // Priority 2 places it ahead of the three items at 1, so the first frame meets it first and
    // must still run a counting item.
    ThreadPool::getMainThreadQueue().insert(2.0f, cancelled.ptr());

    // The cancelled item is dropped without using up the frame's one item.
    for (int frame = 1; frame <= 3; ++frame)
    {
        processMainThreadWorkItems();
        EXPECT_EQ(counter.load(), frame);
    }
    // A fourth frame finds nothing left and leaves the counter at 3.
    processMainThreadWorkItems();
    EXPECT_EQ(counter.load(), 3);
    EXPECT_TRUE(ThreadPool::getMainThreadQueue().isEmpty());
}

TEST(ThreadPool, ContextBiasIsTheProductOfTheAncestors)
{
    ThreadPool::Context parent("parent", ThreadPool::Context::getRoot(), 2.0f);
    ThreadPool::Context child("child", &parent, 3.0f);
    // 3 of its own times 2 from the parent; the root adds a factor of 1, as the parent's plain 2
    // shows.
    EXPECT_FLOAT_EQ(child.getAccumulatedPriorityBias(), 6.0f);
    EXPECT_FLOAT_EQ(parent.getAccumulatedPriorityBias(), 2.0f);
}

// Several producers, every item run exactly once. Also built alone under
// ThreadSanitizer.
TEST(ThreadPoolStress, EveryItemRunsOnce)
{
    constexpr int Producers = 4;
    constexpr int PerProducer = 25000;
    ThreadPool pool("STRESS", 4);
    // One slot per item, 100000 in all, sized up front because atomics cannot be moved by a
    // growing vector.
    std::vector<std::atomic<std::uint8_t>> runs(Producers * PerProducer);

    struct MarkItem : ThreadPool::WorkItem
    {
        explicit MarkItem(std::atomic<std::uint8_t>& slot) : mSlot(slot) {}
        // Adds instead of storing 1, so that a second run shows up as 2.
        void execute() override { mSlot.fetch_add(1); }
        std::atomic<std::uint8_t>& mSlot;
    };

    std::vector<std::thread> producers;
    for (int p = 0; p < Producers; ++p)
    {
        producers.emplace_back(
            [&, p]
            {
                // Every producer writes its own range of slots: producer 2 with i = 5 uses slot 2
                // * 25000 + 5 = 50005.
                for (int i = 0; i < PerProducer; ++i)
                    pool.queueWorkItem(new MarkItem(runs[p * PerProducer + i]));
            });
    }
    for (auto& producer : producers)
        producer.join();
    pool.flushWorkItems();
    // Shutdown drops queued items unrun, so nothing may be pending when it is called.
    while (pool.getNumPendingItems() != 0)
        std::this_thread::yield();
    pool.shutdown();

    int wrong = 0;
    // Counts lost items, whose slot is 0, as well as repeated ones.
    for (auto& slot : runs)
        wrong += slot.load() != 1;
    EXPECT_EQ(wrong, 0);
}
