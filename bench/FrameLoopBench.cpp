// The per-frame hot path: a whole time step with empty process lists, a
// list advance over many ticking objects (both counted for allocations, of
// which there should be none), and the list's order-id exchange sort beside
// libstdc++'s std::stable_sort on the same keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "app/mainLoop.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/processList.h"

#include "countingAllocator.h"

namespace
{
struct BenchTicker : ProcessObject
{
    // Without this flag CountingList::onTickObject would pass the object over and the benchmark
    // would measure list walking alone.
    BenchTicker() { mTicking = true; }
    void processTick(const Move*) override { ++ticks; }
    std::uint64_t ticks = 0;
};

struct CountingList : ProcessList
{
    void onTickObject(ProcessObject* object) override
    {
        // The null move is fine for BenchTicker, which ignores its argument; an object that reads
        // its move could not be used here.
        if (object->isTicking())
            object->processTick(nullptr);
    }
};

void BM_TimeStepEmptyLists(benchmark::State& state)
{
    Con::initScriptEngine();
    Sim::init();
    MainLoop::init();
    StdServerProcessList server;
    StdClientProcessList client;
    gServerProcessList = &server;
    gClientProcessList = &client;
    StandardMainLoop::onTimeStep(16); // first-use allocations of the variables
    // Read after the warm-up step, so that one-time allocations do not count against the steady
    // state.
    const std::uint64_t before = gAllocations.load();
    for (auto _ : state)
        StandardMainLoop::onTimeStep(16);
    state.counters["allocs/step"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
    // The globals point at lists on this function's stack, so they are cleared before the shutdown
    // calls and before the lists go out of scope.
    gServerProcessList = nullptr;
    gClientProcessList = nullptr;
    MainLoop::shutdown();
    Sim::shutdown();
    Con::shutdownScriptEngine();
}
BENCHMARK(BM_TimeStepEmptyLists);

void BM_AdvanceTime10000Tickers(benchmark::State& state)
{
    // Sized once and never grown, because the list is given the elements' addresses.
    std::vector<BenchTicker> objects(10000);
    CountingList list;
    for (BenchTicker& object : objects)
        list.addObject(&object);
    const std::uint64_t before = gAllocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(list.advanceTime(32));
    state.counters["allocs"] = static_cast<double>(gAllocations.load() - before);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_AdvanceTime10000Tickers);

constexpr int kOrdered = 5000;

std::vector<std::uint32_t> orderKeys()
{
    std::mt19937 random(41);
    std::vector<std::uint32_t> keys(kOrdered);
    // Keys lie in 1 to 65535. With 5000 draws some 190 equal pairs are expected, which is what
    // puts the order of ties to the test.
    for (std::uint32_t& key : keys)
        key = 1 + random() % 65535;
    return keys;
}

void BM_OrderListExchangeSort(benchmark::State& state)
{
    const std::vector<std::uint32_t> keys = orderKeys();
    std::vector<ProcessObject> objects(kOrdered);
    bool agrees = true;
    for (auto _ : state)
    {
        state.PauseTiming();
        ProcessObject ring;
        for (int i = 0; i < kOrdered; ++i)
        {
            objects[i].mOrderGuid = keys[i];
            // Linking before the head appends at the tail, so the ring starts in index order, the
            // order that a stable sort must keep among equal ids.
            objects[i].plLinkBefore(&ring);
        }
        state.ResumeTiming();
        ProcessLists::sortByOrderGuid(ring);
        state.PauseTiming();
        // Equal ids are where the two can differ: compare the objects, not the keys.
        std::vector<int> stable(kOrdered);
        for (int i = 0; i < kOrdered; ++i)
            stable[i] = i;
        // Sorts indices by key: keys 7, 3, 7 give 1, 0, 2, with the first 7 still ahead of the
        // second.
        std::stable_sort(stable.begin(), stable.end(), [&](int a, int b) { return keys[a] < keys[b]; });
        int i = 0;
        // After a mismatch the && stops i from advancing, which does no harm, as agrees then stays
        // false.
        for (ProcessObject* object = ring.getProcessNext(); object != &ring;
             object = object->getProcessNext())
            agrees = agrees && object == &objects[stable[i++]];
        // The head lives for one iteration only, so every object must leave the ring before it is
        // destroyed and before the next pass links them again.
        while (ring.isInRing())
            ring.getProcessNext()->plUnlink();
        state.ResumeTiming();
    }
    state.counters["sameOrderAsStableSort"] = agrees ? 1 : 0;
}
BENCHMARK(BM_OrderListExchangeSort)->Unit(benchmark::kMillisecond);

void BM_StdStableSort(benchmark::State& state)
{
    const std::vector<std::uint32_t> keys = orderKeys();
    for (auto _ : state)
    {
        // Sorting in place would leave later passes with sorted input, so each one takes a fresh
        // copy, and that copy is part of the time.
        std::vector<std::uint32_t> sorted = keys;
        std::stable_sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_StdStableSort)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
