// Reading a whole character database as the designers' editor does
// (CWindowManager::readCharDb: every record checked and read into a
// character) against a plain reader of the same layout that only copies the
// fixed fields out of the bytes with memcpy. 1,000 and 4,000 records, each
// with two inventory items: the editor's cost grows with the record count.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "qv/character/character.h"
#include "qv/screens/windowManager.h"

namespace
{
void startEngine()
{
    static const bool started = []
    {
        Con::initScriptEngine();
        Sim::init();
        return true;
    }();
    (void)started;
}

std::string databaseOf(std::int64_t count)
{
    startEngine();
    std::vector<CWindowManager::ChargenCharacterPtr> records;
    for (std::int64_t i = 0; i < count; ++i)
    {
        CWindowManager::ChargenCharacterPtr record(new CCharacter());
        record->setDbId(std::int32_t(i));
        record->setName("Record name");
        record->getInventory().mItems.push_back(CInvItem(200, 3));
        record->getInventory().mItems.push_back(CInvItem(203, 40));
        records.push_back(std::move(record));
    }
    MemStream stream(1 << 20);
    if (!CWindowManager::writeCharDb(stream, records))
        return std::string();
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}

/// The fixed fields of one record, as the plain reader keeps them.
struct PlainRecord
{
    std::int32_t id = 0;
    char name[32] = {};
    std::int32_t words[16 + 6 + 13 + 6] = {};
    std::vector<std::int32_t> items;
};

/// Walks the records behind the index; the layout is trusted.
std::size_t plainRead(const std::string& bytes, std::vector<PlainRecord>& out)
{
    out.clear();
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 4, 4);
    std::size_t at = 8 + 8 * std::size_t(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        PlainRecord record;
        std::memcpy(&record.id, bytes.data() + at, 4);
        const std::size_t nameLength = std::uint8_t(bytes[at + 4]);
        std::memcpy(record.name, bytes.data() + at + 5, nameLength);
        at += 5 + nameLength;
        std::memcpy(record.words, bytes.data() + at, sizeof(record.words));
        at += sizeof(record.words);
        for (int list = 0; list < 2; ++list)
        {
            std::uint32_t items = 0;
            std::memcpy(&items, bytes.data() + at, 4);
            at += 4;
            const std::size_t first = record.items.size();
            record.items.resize(first + items * 34);
            std::memcpy(record.items.data() + first, bytes.data() + at, items * 136);
            at += items * 136;
        }
        at += 4 + 1 + std::uint8_t(bytes[at + 4]);
        out.push_back(std::move(record));
    }
    return out.size();
}

void BM_EditorReadCharDb(benchmark::State& state)
{
    std::string bytes = databaseOf(state.range(0));
    for (auto _ : state)
    {
        MemStream stream(std::uint32_t(bytes.size()), bytes.data(), true, false);
        std::vector<CWindowManager::ChargenCharacterPtr> records;
        if (!CWindowManager::readCharDb(stream, records))
            state.SkipWithError("the database was refused");
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlainMemcpyRead(benchmark::State& state)
{
    const std::string bytes = databaseOf(state.range(0));
    std::vector<PlainRecord> records;
    for (auto _ : state)
        benchmark::DoNotOptimize(plainRead(bytes, records));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK(BM_EditorReadCharDb)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMemcpyRead)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
