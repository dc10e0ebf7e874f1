// The terrain editor's vertex selections against Abseil's flat_hash_map and
// std::unordered_map keyed by (x, y): adding every record, looking each up
// and removing each, for a 256 x 256 brush (65,536 records) and a 1024 x 1024
// undo selection (1,048,576 records). Then the rebuild of a box brush of
// 64 x 64, 128 x 128 and 256 x 256 cells over a 1024 x 1024 terrain as each
// mouse move does, whose time per move the "frame" counter gives as a share
// of a 16 ms frame (4x the cells should cost about 4x).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>

#include <absl/container/flat_hash_map.h>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/resourceManager.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gui/worldeditor/terraineditor/terrainEditor.h"
#include "scene/sceneManager.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

namespace
{
std::uint64_t brushBenchKey(std::int32_t x, std::int32_t y)
{
    return (std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(y);
}

GridInfo brushBenchInfo(std::int32_t x, std::int32_t y)
{
    GridInfo info;
    info.location.x = x;
    info.location.y = y;
    info.height = float(x + y);
    return info;
}

void BM_SelectionAddFindRemove(benchmark::State& state)
{
    const auto side = std::int32_t(state.range(0));
    for (auto _ : state)
    {
        Selection selection;
        for (std::int32_t y = 0; y < side; ++y)
            for (std::int32_t x = 0; x < side; ++x)
                selection.add(brushBenchInfo(x, y));
        std::int64_t found = 0;
        for (std::int32_t y = 0; y < side; ++y)
            for (std::int32_t x = 0; x < side; ++x)
                found += selection.indexOf(x, y);
        benchmark::DoNotOptimize(found);
        for (std::int32_t y = 0; y < side; ++y)
            for (std::int32_t x = 0; x < side; ++x)
                selection.remove(brushBenchInfo(x, y).location);
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

template <class Map>
void mapAddFindRemove(benchmark::State& state)
{
    const auto side = std::int32_t(state.range(0));
    for (auto _ : state)
    {
        // Records kept in insertion order beside the index, as a selection keeps them.
        std::vector<GridInfo> records;
        Map index;
        for (std::int32_t y = 0; y < side; ++y)
            for (std::int32_t x = 0; x < side; ++x)
                if (index.try_emplace(brushBenchKey(x, y), std::uint32_t(records.size())).second)
                    records.push_back(brushBenchInfo(x, y));
        std::int64_t found = 0;
        for (std::int32_t y = 0; y < side; ++y)
            for (std::int32_t x = 0; x < side; ++x)
                found += index.find(brushBenchKey(x, y))->second;
        benchmark::DoNotOptimize(found);
        for (std::int32_t y = 0; y < side; ++y)
            for (std::int32_t x = 0; x < side; ++x)
            {
                auto it = index.find(brushBenchKey(x, y));
                const std::uint32_t slot = it->second;
                index.erase(it);
                if (slot + 1 != records.size())
                {
                    records[slot] = records.back();
                    index[brushBenchKey(records[slot].location.x, records[slot].location.y)] = slot;
                }
                records.pop_back();
            }
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

void BM_AbslFlatHashMapAddFindRemove(benchmark::State& state)
{
    mapAddFindRemove<absl::flat_hash_map<std::uint64_t, std::uint32_t>>(state);
}

void BM_StdUnorderedMapAddFindRemove(benchmark::State& state)
{
    mapAddFindRemove<std::unordered_map<std::uint64_t, std::uint32_t>>(state);
}

struct BrushBenchWorld
{
    BrushBenchWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        device = new GFXNullDevice;
        gClientSceneGraph = new SceneManager(true);
        gServerSceneGraph = new SceneManager(false);
        auto* file = new TerrainFile;
        file->setSize(1024);
        for (std::uint32_t y = 0; y < 1024; ++y)
            for (std::uint32_t x = 0; x < 1024; ++x)
                file->setHeight(x, y, std::uint16_t((x * 7 + y * 3) & 0x3FFF));
        file->_buildGridMap();
        Resource<TerrainFile> handle;
        handle.assignAndCreate(ResourceManager::get().load("bench/terrainBrush.ter"), file);
        terrain = new TerrainBlock();
        terrain->setFile(handle);
        terrain->setSquareSize(2.0f);
        editor = new TerrainEditor();
    }

    GFXNullDevice* device = nullptr;
    TerrainBlock* terrain = nullptr;
    TerrainEditor* editor = nullptr;
};

BrushBenchWorld& brushBenchWorld()
{
    static BrushBenchWorld* world = new BrushBenchWorld();
    return *world;
}

void BM_BrushRebuildPerMouseMove(benchmark::State& state)
{
    BrushBenchWorld& world = brushBenchWorld();
    const auto side = std::int32_t(state.range(0));
    world.editor->setBrushSize(side, side);
    Brush* brush = world.editor->getBrush();
    float x = 1024.0f;
    for (auto _ : state)
    {
        // One cell further along each move, as a cursor sweeping the terrain.
        x += 2.0f;
        if (x > 1500.0f)
            x = 1024.0f;
        world.editor->setBrushWorldPos(Point3F(x, 1024.0f, 0.0f));
        brush->location().block = world.terrain;
        brush->moveTo(Point3F(x, 1024.0f, 0.0f));
        benchmark::DoNotOptimize(brush->size());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
    // Share of a 16 ms frame one move takes.
    state.counters["frame"] = benchmark::Counter(double(state.iterations()) * 0.016,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_SelectionAddFindRemove)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AbslFlatHashMapAddFindRemove)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdUnorderedMapAddFindRemove)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrushRebuildPerMouseMove)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
