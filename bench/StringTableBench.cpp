// Interning and looking up a million names: the string table against an
// unordered_set of std::string with the same case-blind hashing and equality.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <strings.h>
#include <unordered_set>
#include <vector>

#include "core/strings/stringTable.h"

namespace
{
constexpr int NameCount = 1000000;

const std::vector<std::string>& names()
{
    static const std::vector<std::string> list = []
    {
        std::vector<std::string> result;
        result.reserve(NameCount);
        // 7919 shares no factor with 1,000,000, so the products modulo the count reach every
        // number once, in scattered order: 0, 7919, 15838 and so on, with 127 giving 5713. All
        // names are distinct. The product passes 32 bits for large i, hence the 64-bit operand.
        for (int i = 0; i < NameCount; ++i)
            result.push_back("Obj_" + std::to_string(std::int64_t{i} * 7919 % NameCount) + "_field");
        return result;
    }();
    return list;
}

// The same names spelled in upper case, so lookups go through case folding.
const std::vector<std::string>& upperNames()
{
    static const std::vector<std::string> list = []
    {
        std::vector<std::string> result = names();
        for (std::string& name : result)
            for (char& c : name)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return result;
    }();
    return list;
}

// Must agree with NoCaseEqual: names that differ only in case have to land in the same bucket, so
// each byte is folded before it is mixed in.
struct NoCaseHash
{
    std::size_t operator()(const std::string& text) const
    {
        // FNV-1a over lower-cased bytes.
        std::size_t hash = 1469598103934665603ull;
        for (unsigned char c : text)
        {
            hash ^= static_cast<unsigned char>(std::tolower(c));
            hash *= 1099511628211ull;
        }
        return hash;
    }
};

struct NoCaseEqual
{
    bool operator()(const std::string& a, const std::string& b) const
    {
        // Comparing the sizes first is cheap and turns away most unequal names before the text is
        // read.
        return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
    }
};

using StdNameSet = std::unordered_set<std::string, NoCaseHash, NoCaseEqual>;

void StringTable_Insert(benchmark::State& state)
{
    const auto& list = names();
    for (auto _ : state)
    {
        // A new table in each iteration, so growing from empty and the final destruction are both
        // timed. The set benchmark below does the same.
        StringTable table;
        for (const std::string& name : list)
            benchmark::DoNotOptimize(table.insert(name.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * NameCount);
}
BENCHMARK(StringTable_Insert)->Unit(benchmark::kMillisecond);

void StdUnorderedSet_Insert(benchmark::State& state)
{
    const auto& list = names();
    for (auto _ : state)
    {
        StdNameSet set;
        // Passes a C string like the table's insert, so the set also has to find the length and
        // build its own std::string.
        for (const std::string& name : list)
            benchmark::DoNotOptimize(set.insert(name.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * NameCount);
}
BENCHMARK(StdUnorderedSet_Insert)->Unit(benchmark::kMillisecond);

void StringTable_Lookup(benchmark::State& state)
{
    StringTable table;
    for (const std::string& name : names())
        table.insert(name.c_str());
    // The names are inserted and the upper-case list built before the loop, so only the lookups
    // are timed. They run in insertion order.
    const auto& list = upperNames();
    for (auto _ : state)
        for (const std::string& name : list)
            benchmark::DoNotOptimize(table.lookup(name.c_str()));
    state.SetItemsProcessed(state.iterations() * NameCount);
}
BENCHMARK(StringTable_Lookup)->Unit(benchmark::kMillisecond);

void StdUnorderedSet_Lookup(benchmark::State& state)
{
    StdNameSet set;
    for (const std::string& name : names())
        set.insert(name);
    const auto& list = upperNames();
    for (auto _ : state)
        for (const std::string& name : list)
            benchmark::DoNotOptimize(set.find(name));
    state.SetItemsProcessed(state.iterations() * NameCount);
}
BENCHMARK(StdUnorderedSet_Lookup)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
