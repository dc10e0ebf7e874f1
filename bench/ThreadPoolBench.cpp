// The thread pool against oneTBB's arena fed from a concurrent priority
// queue (the usual TBB form of prioritised work): throughput of one million
// empty items from several producers, and the wake-up latency of a single
// item given to an idle pool. Thread counts follow the machine.
#include <benchmark/benchmark.h>

#include <oneapi/tbb/concurrent_priority_queue.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/threads/threadPool.h"

namespace
{
constexpr int ItemCount = 1000000;

unsigned workerCount()
{
    return std::max(2u, std::thread::hardware_concurrency());
}

unsigned producerCount()
{
    return std::max(1u, workerCount() / 2);
}

void waitFor(const std::atomic<int>& counter, int target)
{
    while (counter.load(std::memory_order_acquire) < target)
        std::this_thread::yield();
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

void BM_Throughput_ThreadPool(benchmark::State& state)
{
    ThreadPool& pool = enginePool();
    const unsigned producers = producerCount();
    for (auto _ : state)
    {
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        for (unsigned p = 0; p < producers; ++p)
        {
            const int count = ItemCount / static_cast<int>(producers) + (p == 0 ? ItemCount % producers : 0);
            threads.emplace_back(
                [&pool, &done, count]
                {
                    for (int i = 0; i < count; ++i)
                        pool.queueWorkItem(new EmptyItem(done));
                });
        }
        for (auto& thread : threads)
            thread.join();
        waitFor(done, ItemCount);
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
}

void BM_WakeUp_ThreadPool(benchmark::State& state)
{
    ThreadPool& pool = enginePool();
    for (auto _ : state)
    {
        std::atomic<int> done{0};
        pool.queueWorkItem(new EmptyItem(done));
        waitFor(done, 1);
    }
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
        arena.enqueue(
            [this]
            {
                TbbEntry entry;
                if (queued.try_pop(entry))
                {
                    entry.task->run();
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

void BM_Throughput_Tbb(benchmark::State& state)
{
    TbbPool& pool = tbbPool();
    const unsigned producers = producerCount();
    for (auto _ : state)
    {
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        for (unsigned p = 0; p < producers; ++p)
        {
            const int count = ItemCount / static_cast<int>(producers) + (p == 0 ? ItemCount % producers : 0);
            threads.emplace_back(
                [&pool, &done, count]
                {
                    for (int i = 0; i < count; ++i)
                        pool.queue(new TbbTask(done));
                });
        }
        for (auto& thread : threads)
            thread.join();
        waitFor(done, ItemCount);
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
}

void BM_WakeUp_Tbb(benchmark::State& state)
{
    TbbPool& pool = tbbPool();
    for (auto _ : state)
    {
        std::atomic<int> done{0};
        pool.queue(new TbbTask(done));
        waitFor(done, 1);
    }
}
} // namespace

BENCHMARK(BM_Throughput_ThreadPool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Throughput_Tbb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WakeUp_ThreadPool)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_WakeUp_Tbb)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
