// Script variable lookups: the engine's table (interned names hashed by
// pointer) against std::unordered_map keyed by std::string, the usual
// alternative, on the same names. Also the string stack's concatenation
// against std::string appends.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/runtime/scriptEvalState.h"
#include "console/runtime/stringStack.h"

namespace
{
// Times two pairs of equivalents on matching input: makeNames feeds both lookup benchmarks, and
// both concatenation benchmarks join 64 five-character words. Building the names, interning them
// and filling the tables stay ahead of the timed loops. A pass over the names counts as 500 items
// and a joined string as 64, so the reported rates are per lookup and per append.
constexpr int kVariables = 500;

std::vector<std::string> makeNames()
{
    std::vector<std::string> names;
    char name[64];
    for (int i = 0; i < kVariables; ++i)
    {
        // The trailing i keeps the names distinct while i % 17 spreads them over 17 sections: i =
        // 18 gives $pref::Section1::value18.
        std::snprintf(name, sizeof(name), "$pref::Section%d::value%d", i % 17, i);
        names.emplace_back(name);
    }
    return names;
}

void BM_VariableTableFind(benchmark::State& state)
{
    const std::vector<std::string> names = makeNames();
    std::vector<InternedString> interned;
    ScriptEvalState evalState;
    for (const std::string& name : names)
    {
        // Interning is done before timing starts, so the loop below measures the lookup by pointer
        // without the cost of hashing the text.
        interned.push_back(StringTable::get().insert(name.c_str()));
        evalState.getGlobals().setVariable(interned.back(), "1");
    }
    for (auto _ : state)
    {
        for (InternedString name : interned)
            benchmark::DoNotOptimize(evalState.getGlobals().find(name));
    }
    state.SetItemsProcessed(state.iterations() * kVariables);
}
BENCHMARK(BM_VariableTableFind);

void BM_UnorderedMapFind(benchmark::State& state)
{
    const std::vector<std::string> names = makeNames();
    std::unordered_map<std::string, std::string> map;
    for (const std::string& name : names)
        map.emplace(name, std::string(1, '1'));
    for (auto _ : state)
    {
        // The keys are whole strings, so find has to hash and compare characters here.
        for (const std::string& name : names)
            benchmark::DoNotOptimize(map.find(name));
    }
    state.SetItemsProcessed(state.iterations() * kVariables);
}
BENCHMARK(BM_UnorderedMapFind);

void BM_StringStackConcat(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The stack is shared between passes, so each pass first resets the text it builds on.
        scriptStringStack().setText("");
        for (int i = 0; i < 64; ++i)
        {
            scriptStringStack().advance();
            scriptStringStack().setText("word ");
            scriptStringStack().rewind();
        }
        benchmark::DoNotOptimize(scriptStringStack().getText());
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_StringStackConcat);

void BM_StdStringConcat(benchmark::State& state)
{
    std::string text;
    for (auto _ : state)
    {
        // The string lives outside the loop and clear normally keeps its capacity, so later passes
        // append without allocating.
        text.clear();
        for (int i = 0; i < 64; ++i)
            text.append("word ", 5);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_StdStringConcat);
} // namespace

BENCHMARK_MAIN();
