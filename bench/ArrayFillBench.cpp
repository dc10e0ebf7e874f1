// Filling an ArrayObject one pair at a time, against a standard vector of
// string pairs: both must grow in linear time (1,000,000 pairs well under a
// second).
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "console/library/arrayObject.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"

namespace
{
// The static's initialiser runs once, on the first call, however often the benchmark library
// enters the benchmark again with another size or iteration count.
void initEngine()
{
    static const bool ready = []
    {
        Con::initScriptEngine();
        Sim::init();
        return true;
    }();
    (void)ready;
}

void BM_ArrayObject_PushBack(benchmark::State& state)
{
    initEngine();
    const String key("key");
    const String value("value");
    // Each pass builds and destroys its own array, so the time covers growth from empty and the
    // release of the pairs.
    for (auto _ : state)
    {
        ArrayObject array;
        for (std::int64_t i = 0; i < state.range(0); ++i)
            array.push_back(key, value);
        benchmark::DoNotOptimize(array.count());
    }
    // Counting pairs instead of passes gives a rate that stays about level over the three sizes
    // when growth is linear.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ArrayObject_PushBack)->Arg(250'000)->Arg(500'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_StdVector_PushBack(benchmark::State& state)
{
    const std::string key("key");
    const std::string value("value");
    for (auto _ : state)
    {
        std::vector<std::pair<std::string, std::string>> array;
        // No reserve comes first, so the vector's reallocations are part of the time.
        for (std::int64_t i = 0; i < state.range(0); ++i)
            array.emplace_back(key, value);
        benchmark::DoNotOptimize(array.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdVector_PushBack)->Arg(250'000)->Arg(500'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
