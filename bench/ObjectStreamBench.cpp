// Binary object records against JSON: a group of 10,000 objects with five
// dynamic fields each is written to memory and read back by the engine's
// object stream (saveObject / loadObject in memory: the restore creates and
// registers every object), and the same name and field pairs are written and
// parsed as JSON by rapidjson (into its document, creating no objects).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "console/sim/simFieldDictionary.h"
#include "console/sim/simGroup.h"
#include "core/stream/memStream.h"

namespace
{
constexpr int kObjects = 10000;
constexpr int kFields = 5;
// Both sides write into storage kept from one iteration to the next, so the
// fresh pages of a growing buffer (costly on a virtual machine) do not count.
constexpr std::uint32_t kStorageBytes = 16u << 20;

struct World
{
    World()
    {
        Con::initScriptEngine();
        Sim::init();
        group = new SimGroup;
        (void)group->addToSim();
        const char* names[kFields] = {"position", "rotation", "scale", "shapeName", "tag"};
        for (int i = 0; i < kFields; ++i)
            fields[i] = StringTable::get().insert(names[i]);
        for (int i = 0; i < kObjects; ++i)
        {
            auto* object = new SimObject;
            (void)object->addToSim();
            object->setDataField(fields[0], nullptr, std::to_string(i * 0.5).c_str());
            object->setDataField(fields[1], nullptr, "1 0 0 0.25");
            object->setDataField(fields[2], nullptr, "1 1 1");
            object->setDataField(fields[3], nullptr, "art/shapes/rocks/boulder.dts");
            object->setDataField(fields[4], nullptr, ("item" + std::to_string(i)).c_str());
            group->addObject(object);
        }
    }

    SimGroup* group;
    InternedString fields[kFields];
};

World& world()
{
    static World w;
    return w;
}

/// The engine's stream: the class name, then the group's record.
void writeEngine(MemStream& stream)
{
    stream.writeString(world().group->getClassName(), 255);
    (void)world().group->writeToStream(stream);
}

/// The same pairs the record holds, as one JSON object per member.
void writeJson(rapidjson::StringBuffer& buffer)
{
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    SimGroup* group = world().group;
    writer.StartObject();
    writer.Key("class");
    writer.String(group->getClassName());
    writer.Key("members");
    writer.StartArray();
    for (SimObject* member : *group)
    {
        writer.StartObject();
        writer.Key("class");
        writer.String(member->getClassName());
        writer.Key("fields");
        writer.StartObject();
        for (const AbstractClassRep::Field& field : member->getClassRep()->getFieldList())
        {
            if (field.isMarker())
                continue;
            writer.Key(field.name.c_str());
            writer.String(member->getDataField(field.name, nullptr));
        }
        for (SimFieldDictionaryIterator it(member->getFieldDictionary()); *it; ++it)
        {
            writer.Key((*it)->slotName.c_str());
            writer.String((*it)->value());
        }
        writer.EndObject();
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
}

void BM_ObjectStreamSave(benchmark::State& state)
{
    world();
    std::vector<std::uint8_t> storage(kStorageBytes, 0);
    for (auto _ : state)
    {
        MemStream stream(kStorageBytes, storage.data());
        writeEngine(stream);
        benchmark::DoNotOptimize(stream.getPosition());
        state.counters["bytes"] = stream.getPosition();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kObjects);
}

void BM_RapidJsonWrite(benchmark::State& state)
{
    world();
    rapidjson::StringBuffer buffer(nullptr, kStorageBytes);
    for (auto _ : state)
    {
        buffer.Clear();
        writeJson(buffer);
        benchmark::DoNotOptimize(buffer.GetSize());
        state.counters["bytes"] = static_cast<double>(buffer.GetSize());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kObjects);
}

void BM_ObjectStreamSaveLoad(benchmark::State& state)
{
    world();
    std::vector<std::uint8_t> storage(kStorageBytes, 0);
    for (auto _ : state)
    {
        MemStream writer(kStorageBytes, storage.data());
        writeEngine(writer);
        MemStream stream(writer.getPosition(), storage.data(), true, false);
        SimObject* restored = Sim::restoreObjectStream(stream);
        benchmark::DoNotOptimize(restored);
        state.PauseTiming();
        if (restored)
            restored->deleteObject();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kObjects);
}

void BM_RapidJsonWriteParse(benchmark::State& state)
{
    world();
    rapidjson::StringBuffer buffer(nullptr, kStorageBytes);
    for (auto _ : state)
    {
        buffer.Clear();
        writeJson(buffer);
        rapidjson::Document document;
        document.Parse(buffer.GetString(), buffer.GetSize());
        benchmark::DoNotOptimize(document.HasParseError());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kObjects);
}
} // namespace

BENCHMARK(BM_ObjectStreamSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectStreamSaveLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonWriteParse)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
