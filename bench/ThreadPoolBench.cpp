// The thread pool against oneTBB's arena fed from a concurrent priority
// queue (the usual TBB form of prioritised work) and against the same pool
// over an ordered map under a mutex: throughput of one million empty items
// from several producers, and the wake-up latency of a single item given to
// an idle pool. Thread counts follow the machine.
#include <benchmark/benchmark.h>

#include <oneapi/tbb/concurrent_priority_queue.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/util/wrapOrder.h"
#include "platform/platformTime.h"
#include "platform/threads/semaphore.h"
#include "platform/threads/threadPool.h"

namespace
{
// Three pools run the same two measurements through one small interface: a function that takes a
// completion counter, makes one item that adds one to it and queues that item. runThroughput and
// runWakeUp are templates over that function, so timing and waiting are the same code for each
// pool. Each pool is a function-local static that outlives the benchmark which first asks for it,
// and its threads stay up between runs. Work passes from the benchmark or producer threads through
// the pool's ordered container to a worker, and completion comes back solely through the counter.
constexpr int ItemCount = 1000000;

unsigned workerCount()
{
    // hardware_concurrency may return 0 when the count is unknown; the floor of 2 covers that and
    // keeps producerCount at 1 or more.
    return std::max(2u, std::thread::hardware_concurrency());
}

unsigned producerCount()
{
    return std::max(1u, workerCount() / 2);
}

void waitFor(const std::atomic<int>& counter, int target)
{
    // The acquire load pairs with the release increments in the items. The counter is a local of
    // the calling loop, so returning before the target is reached would leave items holding a
    // dangling reference.
    while (counter.load(std::memory_order_acquire) < target)
        std::this_thread::yield();
}

/// One million items from the producers, each given by queue(done), until
/// all have run.
template <class Queue>
void runThroughput(benchmark::State& state, Queue queue)
{
    const unsigned producers = producerCount();
    for (auto _ : state)
    {
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        for (unsigned p = 0; p < producers; ++p)
        {
            // The first producer also takes the remainder, so the counts add up to exactly
            // ItemCount, which waitFor relies on to finish. With 3 producers the shares are
            // 333334, 333333 and 333333.
            const int count = ItemCount / static_cast<int>(producers) + (p == 0 ? ItemCount % producers : 0);
            threads.emplace_back(
                [&queue, &done, count]
                {
                    for (int i = 0; i < count; ++i)
                        queue(done);
                });
        }
        // Joining shows only that everything has been queued; items may still be waiting or
        // running, hence the separate wait on the counter.
        for (auto& thread : threads)
            thread.join();
        waitFor(done, ItemCount);
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
}

/// One item at a time to an idle pool, until it has run.
template <class Queue>
void runWakeUp(benchmark::State& state, Queue queue)
{
    for (auto _ : state)
    {
        std::atomic<int> done{0};
        queue(done);
        waitFor(done, 1);
    }
}

// ---- Engine ---------------------------------------------------------------

struct EmptyItem final : ThreadPool::WorkItem
{
    explicit EmptyItem(std::atomic<int>& done) : mDone(done) {}
    void execute() override { mDone.fetch_add(1, std::memory_order_release); }
    std::atomic<int>& mDone;
};

ThreadPool& enginePool()
{
    static ThreadPool pool("BENCH", workerCount());
    return pool;
}

void queueOnEngine(std::atomic<int>& done)
{
    enginePool().queueWorkItem(new EmptyItem(done));
}

void BM_Throughput_ThreadPool(benchmark::State& state)
{
    // Builds the pool before the timed loop, so that starting its threads is not measured.
    enginePool();
    runThroughput(state, queueOnEngine);
}

void BM_WakeUp_ThreadPool(benchmark::State& state)
{
    enginePool();
    runWakeUp(state, queueOnEngine);
}



// ---- Map under a mutex ----------------------------------------------------

// The pool's worker loop over an ordered map under one mutex, with the same
// re-evaluation of waiting priorities (a list of update times in queue order).
class MapPool
{
public:
    explicit MapPool(unsigned threads)
    {
        for (unsigned i = 0; i < threads; ++i)
            mWorkers.emplace_back([this] { work(); });
    }
    ~MapPool()
    {
        // The flag must be set before the releases, so that a woken worker sees it and leaves its
        // loop. One release per worker is enough, because a worker that has passed the loop test
        // can block at most once more. Items still queued are not run.
        mStop = true;
        for (std::size_t i = 0; i < mWorkers.size(); ++i)
            mSemaphore.release();
        for (auto& worker : mWorkers)
            worker.join();
    }

    void queue(ThreadPool::WorkItem* item)
    {
        mPending.fetch_add(1);
        // The item goes in before the release, so a worker woken by it can find something. A
        // release that falls between a worker's failed takeNext and its acquire stays in the
        // semaphore's count and is not lost.
        insert(item->getPriority(), item);
        mSemaphore.release();
    }

private:
    struct Key
    {
        float priority;
        std::uint64_t sequence;
        // Reversed on priority so that begin() is the next item to run: (2.0, seq 5) comes before
        // (1.0, seq 3), which comes before (1.0, seq 4). Sequences are not reused, so no two keys
        // are equal and emplace does not drop an item.
        bool operator<(const Key& other) const
        {
            if (priority != other.priority)
                return priority > other.priority;
            return sequence < other.sequence;
        }
    };
    // Holds a key and not an item, so it keeps nothing alive. The key may be out of date by its
    // deadline, when the lookup simply fails.
    struct Update
    {
        std::uint32_t deadline;
        Key key;
    };

    void insert(float priority, ThreadPool::WorkItem* item)
    {
        const std::uint32_t now = Platform::getRealMilliseconds();
        std::lock_guard lock(mMutex);
        insertLocked(priority, item, now);
    }

    // The caller must hold mMutex. updatePriorities comes here directly because insert would lock
    // the same non-recursive mutex again.
    void insertLocked(float priority, ThreadPool::WorkItem* item, std::uint32_t now)
    {
        const Key key{priority, mNextSequence++};
        mItems.emplace(key, ThreadPool::WorkItemRef(item));
        mUpdates.push_back(Update{now + UpdateInterval, key});
        // A size of 1 means the list was empty and this entry is now its front. The deadline is
        // stored before the flag, as updatePriorities reads the flag first and must then find a
        // deadline to match.
        if (mUpdates.size() == 1)
        {
            mFirstDeadline.store(mUpdates.front().deadline);
            mHasUpdates.store(true);
        }
    }

    bool takeNext(ThreadPool::WorkItemRef& out)
    {
        std::lock_guard lock(mMutex);
        if (mItems.empty())
            return false;
        auto first = mItems.begin();
        // Takes a reference before the erase drops the map's own. The matching entry in mUpdates
        // stays behind and is discarded when it falls due.
        out = first->second;
        mItems.erase(first);
        return true;
    }

    void updatePriorities()
    {
        const std::uint32_t now = Platform::getRealMilliseconds();
        // A check without the lock, so workers with nothing due do not contend for the mutex; the
        // loop below tests again under it. Deadlines wrap at 32 bits: 4294967200 + 256 gives 160,
        // which a plain >= would take as long past.
        if (!mHasUpdates.load() || !WrapOrder::isAtOrAfter(now, mFirstDeadline.load()))
            return;
        std::lock_guard lock(mMutex);
        // The time is read once, so entries pushed back with now + UpdateInterval are not due in
        // this pass and the loop ends.
        while (!mUpdates.empty() && WrapOrder::isAtOrAfter(now, mUpdates.front().deadline))
        {
            const Key key = mUpdates.front().key;
            mUpdates.pop_front();
            auto found = mItems.find(key);
            // Either a worker has already taken the item, or it is cancelled and stays in the map
            // until work() drops it. Neither is scheduled again.
            if (found == mItems.end() || found->second->isCancelled())
                continue;
            ThreadPool::WorkItem* item = found->second.ptr();
            const float priority = item->getPriority() * item->getContext()->getAccumulatedPriorityBias();
            // An unchanged priority keeps its key, and with it the item's place among equals; only
            // the next check is scheduled.
            if (priority == key.priority)
            {
                mUpdates.push_back(Update{now + UpdateInterval, key});
                continue;
            }
            // Map keys cannot be changed in place, so the item is erased and inserted again. This
            // reference keeps it alive in between, as the map's may be the last. The new sequence
            // number puts it behind items already waiting at the same priority: with priority 1.0
            // and a bias of 1.5 it moves to the end of the 1.5 group.
            ThreadPool::WorkItemRef keep = found->second;
            mItems.erase(found);
            insertLocked(priority, item, now);
        }
        if (mUpdates.empty())
            mHasUpdates.store(false);
        else
            mFirstDeadline.store(mUpdates.front().deadline);
    }

    void work()
    {
        while (!mStop.load())
        {
            mReady.fetch_sub(1);
            updatePriorities();
            bool wait = true;
            ThreadPool::WorkItemRef item;
            // Drops cancelled items until it has run one live item, then goes back to the outer
            // loop, so the stop flag and due priorities are looked at between items. wait stays
            // true only if the map ran empty.
            while (takeNext(item))
            {
                if (item->isCancelled())
                {
                    item = nullptr;
                    mPending.fetch_sub(1);
                    continue;
                }
                mReady.fetch_add(1);
                item->process();
                mPending.fetch_sub(1);
                item = nullptr;
                wait = false;
                break;
            }
            if (wait)
            {
                mAwake.fetch_sub(1);
                mSemaphore.acquire();
                mAwake.fetch_add(1);
                mReady.fetch_add(1);
            }
        }
    }

    // In milliseconds, the unit of the clock it is added to.
    static constexpr std::uint32_t UpdateInterval = 256;

    std::mutex mMutex;
    std::map<Key, ThreadPool::WorkItemRef> mItems;
    std::deque<Update> mUpdates;
    std::uint64_t mNextSequence = 0;
    std::atomic<std::uint32_t> mFirstDeadline{0};
    std::atomic<bool> mHasUpdates{false};
    std::atomic<bool> mStop{false};
    std::atomic<std::uint32_t> mPending{0};
    std::atomic<std::uint32_t> mAwake{0};
    std::atomic<std::uint32_t> mReady{0};
    Semaphore mSemaphore{0};
    std::vector<std::thread> mWorkers;
};

MapPool& mapPool()
{
    static MapPool pool(workerCount());
    return pool;
}

void queueOnMap(std::atomic<int>& done)
{
    mapPool().queue(new EmptyItem(done));
}

void BM_Throughput_MapPool(benchmark::State& state)
{
    mapPool();
    runThroughput(state, queueOnMap);
}

void BM_WakeUp_MapPool(benchmark::State& state)
{
    mapPool();
    runWakeUp(state, queueOnMap);
}



// ---- oneTBB ---------------------------------------------------------------

struct TbbTask
{
    explicit TbbTask(std::atomic<int>& done) : mDone(done) {}
    void run() { mDone.fetch_add(1, std::memory_order_release); }
    std::atomic<int>& mDone;
};

struct TbbEntry
{
    float priority = 1.0f;
    std::uint64_t sequence = 0;
    TbbTask* task = nullptr;
};

// Higher priority first, then queue order.
struct TbbEntryOrder
{
    bool operator()(const TbbEntry& a, const TbbEntry& b) const
    {
        // The queue pops the greatest element, so the sense is opposite to MapPool's Key: less
        // means runs later. Between equal priorities the larger sequence is the lesser, so
        // sequence 3 pops before 4.
        if (a.priority != b.priority)
            return a.priority < b.priority;
        return a.sequence > b.sequence;
    }
};

struct TbbPool
{
    TbbPool() : arena(static_cast<int>(workerCount())) {}

    void queue(TbbTask* task)
    {
        queued.push(TbbEntry{1.0f, sequence.fetch_add(1, std::memory_order_relaxed), task});
        // One arena task is enqueued per entry, after the push. The task runs whichever entry is
        // first at that moment, not necessarily the one pushed with it; this is what brings
        // priority order to the arena.
        arena.enqueue(
            [this]
            {
                TbbEntry entry;
                if (queued.try_pop(entry))
                {
                    entry.task->run();
                    // Tasks are plain heap objects with no reference count; whoever pops an entry
                    // owns its task and deletes it.
                    delete entry.task;
                }
            });
    }

    tbb::task_arena arena;
    tbb::concurrent_priority_queue<TbbEntry, TbbEntryOrder> queued;
    std::atomic<std::uint64_t> sequence{0};
};

TbbPool& tbbPool()
{
    static TbbPool pool;
    return pool;
}

void queueOnTbb(std::atomic<int>& done)
{
    tbbPool().queue(new TbbTask(done));
}

void BM_Throughput_Tbb(benchmark::State& state)
{
    tbbPool();
    runThroughput(state, queueOnTbb);
}

void BM_WakeUp_Tbb(benchmark::State& state)
{
    tbbPool();
    runWakeUp(state, queueOnTbb);
}


} // namespace

// Wall-clock time is used because the work is done on other threads, which the main thread's CPU
// time would miss. Three fixed iterations make three million items per pool.
BENCHMARK(BM_Throughput_ThreadPool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Throughput_MapPool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Throughput_Tbb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WakeUp_ThreadPool)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_WakeUp_MapPool)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_WakeUp_Tbb)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
