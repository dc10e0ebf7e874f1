// Item record lookups by id: ItemDatabaseQel::getInfo over 5,000 records
// against absl::btree_map and std::unordered_map holding the same records
// under the same keys. Each pass makes 1,000,000 lookups in one shuffled
// key order and reads a field of the record found, by reference.
#include <benchmark/benchmark.h>

#include <absl/container/btree_map.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/stream/memStream.h"
#include "qv/items/itemDatabaseQel.h"

namespace
{
// Ids and lookups are both drawn from this many records, so a pass of LookupCount visits each
// record about 200 times on average.
constexpr std::int32_t RecordCount = 5000;
constexpr std::int32_t LookupCount = 1000000;

// Shared input of the three benchmarks. The keys are copied from the records, so a lookup of one
// finds its record, and the timed loops rely on that when they dereference a result without
// testing it.
struct Fixture
{
    std::vector<InvItemInfo> records;
    std::vector<std::int32_t> keys;

    Fixture()
    {
        // The fixed seed gives the same ids and the same key order on every run.
        std::mt19937 random(44);
        // Each record owns a block of three ids, which keeps the ids unique and ascending: i = 0
        // lands in 100 to 102, i = 1 in 103 to 105, and the last one, i = 4999, in 15097 to 15099.
        for (std::int32_t i = 0; i < RecordCount; ++i)
        {
            InvItemInfo info;
            // Zeroes the fields not set below, since the records are later written out as raw
            // bytes.
            std::memset(&info, 0, sizeof(info));
            // Sparse ids as game data has them.
            info.id = 100 + i * 3 + std::int32_t(random() % 3);
            info.weaponSpeed = i;
            records.push_back(info);
        }
        // Both ends of this distribution are inclusive, hence size() - 1.
        std::uniform_int_distribution<std::size_t> pick(0, records.size() - 1);
        keys.reserve(LookupCount);
        for (std::int32_t i = 0; i < LookupCount; ++i)
            keys.push_back(records[pick(random)].id);
    }
};

const Fixture& fixture()
{
    // Built on the first call. Each benchmark calls fixture() ahead of its timed loop, so the
    // building is not measured.
    static const Fixture made;
    return made;
}

void BM_ItemDatabaseQel(benchmark::State& state)
{
    const Fixture& data = fixture();
    std::string bytes(8, '\0');
    // The eight bytes reserved above hold the record size and the record count. The records follow
    // without gaps, so sizeof(InvItemInfo) has to agree with RecordSize.
    const std::uint32_t header[2] = {ItemDatabaseQel::RecordSize, std::uint32_t(data.records.size())};
    std::memcpy(bytes.data(), header, sizeof(header));
    for (const InvItemInfo& record : data.records)
        bytes.append(reinterpret_cast<const char*>(&record), sizeof(record));
    // Made after the last append, because appending can move the string's storage and leave an
    // earlier data() pointer dangling.
    MemStream stream(std::uint32_t(bytes.size()), bytes.data(), true, false);
    ItemDatabaseQel database{ItemDatabaseQel::Empty{}};
    database.loadFromStream(stream, "bench.dat");

    for (auto _ : state)
    {
        // Wider than 32 bits because the speeds run from 0 to 4999: a million of them average out
        // near 2.5 billion, past the range of int32.
        std::int64_t sum = 0;
        for (std::int32_t key : data.keys)
            sum += database.getInfo(key, false)->weaponSpeed;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * LookupCount);
}
BENCHMARK(BM_ItemDatabaseQel)->Unit(benchmark::kMillisecond);

void BM_AbslBtreeMap(benchmark::State& state)
{
    const Fixture& data = fixture();
    absl::btree_map<std::int32_t, InvItemInfo> map;
    for (const InvItemInfo& record : data.records)
        map.emplace(record.id, record);
    for (auto _ : state)
    {
        std::int64_t sum = 0;
        for (std::int32_t key : data.keys)
        {
            // Bound by reference, so that the record is not copied during the lookup.
            const InvItemInfo& info = map.find(key)->second;
            sum += info.weaponSpeed;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * LookupCount);
}
BENCHMARK(BM_AbslBtreeMap)->Unit(benchmark::kMillisecond);

void BM_StdUnorderedMap(benchmark::State& state)
{
    const Fixture& data = fixture();
    std::unordered_map<std::int32_t, InvItemInfo> map;
    for (const InvItemInfo& record : data.records)
        map.emplace(record.id, record);
    for (auto _ : state)
    {
        std::int64_t sum = 0;
        for (std::int32_t key : data.keys)
        {
            const InvItemInfo& info = map.find(key)->second;
            sum += info.weaponSpeed;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * LookupCount);
}
BENCHMARK(BM_StdUnorderedMap)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
