// Notifying a Signal against calling the same subscribers through a loop over
// std::vector<std::function>, with 1, 10 and 100 subscribers.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "core/util/tSignal.h"

namespace
{
struct Counter
{
    long long value = 0;
    void add(int amount) { value += amount; }
};

void BM_SignalNotify(benchmark::State& state)
{
    const int subscribers = int(state.range(0));
    // Sized once and never resized, because the delegates are bound to the elements' addresses,
    // which a reallocation would leave dangling.
    std::vector<Counter> counters(subscribers);
    Signal<void(int)> signal;
    for (Counter& counter : counters)
        signal.subscribe(Delegate<void(int)>::fromMethod<&Counter::add>(&counter));
    for (auto _ : state)
    {
        signal.notify(1);
        // Forces the counters' new values out to memory on each pass, so the compiler can't merge
        // additions across passes.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(counters.data());
    // Counts calls, not passes: with 100 subscribers one pass is 100 items.
    state.SetItemsProcessed(state.iterations() * subscribers);
}

void BM_StdFunctionLoop(benchmark::State& state)
{
    const int subscribers = int(state.range(0));
    std::vector<Counter> counters(subscribers);
    std::vector<std::function<void(int)>> functions;
    // The loop variable is a reference, so the capture refers to the vector's element and outlives
    // the loop.
    for (Counter& counter : counters)
        functions.emplace_back([&counter](int amount) { counter.add(amount); });
    for (auto _ : state)
    {
        // Taken by reference, as copying each std::function would be timed too.
        for (const auto& function : functions)
            function(1);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(counters.data());
    state.SetItemsProcessed(state.iterations() * subscribers);
}
} // namespace

BENCHMARK(BM_SignalNotify)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_StdFunctionLoop)->Arg(1)->Arg(10)->Arg(100);

BENCHMARK_MAIN();
