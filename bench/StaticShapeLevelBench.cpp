// Creating and deleting a level of static shapes from a script: 5,000 and
// 20,000 StaticShapes on one datablock, made in a loop and then deleted,
// against the same counts of ScriptObject (objects with no scene, datablock
// or ticking). The cost per shape should not grow with the count: the time
// of 20,000 is meant to stay within four times that of 5,000. The heap a
// live object holds is reported beside the times (heap_bytes_per_object):
// levels of thousands of shapes outgrow the caches by it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <unistd.h>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/mountSystem.h"
#include "core/processList.h"
#include "platform/posixVolume.h"
#include "qnr/shapes/staticShape.h"
#include "scene/sceneManager.h"
#include "support/tsShapeFixture.h"

namespace
{
/// The kernel, a server scene and process list, and the datablock
/// "LevelBenchBox" over a sample shape; made once.
void world()
{
    static const bool made = []
    {
        Con::initScriptEngine();
        Sim::init();
        gServerSceneGraph = new SceneManager(false);
        gServerProcessList = new StdServerProcessList;
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("quenor_levelbench_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        if (!test::writeSampleShapeFile((folder / "s.dts").string()))
            std::abort();
        Quenor::FS::getMountSystem().mount(
            String("levelbench"), new Quenor::Posix::PosixFileSystem(String(folder.string().c_str())));
        auto* data = new StaticShapeData;
        data->shapeName = StringTable::get().insert("levelbench:/s.dts");
        String error;
        if (!data->addToSim("LevelBenchBox") || !data->preload(true, error))
            std::abort();
        Con::evaluateText("function levelBenchRun(%class, %count)\n"
                          "{\n"
                          "   levelBenchMake(%class, %count);\n"
                          "   levelBenchDelete(%count);\n"
                          "}\n"
                          "function levelBenchMake(%class, %count)\n"
                          "{\n"
                          "   for (%i = 0; %i < %count; %i++)\n"
                          "      $levelBench[%i] = %class $= \"StaticShape\" ?\n"
                          "         new StaticShape() { dataBlock = LevelBenchBox; } : new ScriptObject();\n"
                          "}\n"
                          "function levelBenchDelete(%count)\n"
                          "{\n"
                          "   for (%i = 0; %i < %count; %i++)\n"
                          "      $levelBench[%i].delete();\n"
                          "}\n");
        std::filesystem::remove_all(folder);
        return true;
    }();
    (void)made;
}

void runLevel(benchmark::State& state, const char* className)
{
    world();
    const std::string count = std::to_string(state.range(0));
    const std::string call = std::string("levelBenchRun(\"") + className + "\", " + count + ");";
    // Outside the timing: what the live objects hold on the heap, made a
    // second time so that the script's array of them already exists.
    const std::string make = std::string("levelBenchMake(\"") + className + "\", " + count + ");";
    const std::string remove = "levelBenchDelete(" + count + ");";
    Con::evaluateText(make.c_str());
    Con::evaluateText(remove.c_str());
    const std::size_t heapBefore = mallinfo2().uordblks;
    Con::evaluateText(make.c_str());
    const std::size_t heapMade = mallinfo2().uordblks;
    Con::evaluateText(remove.c_str());
    state.counters["heap_bytes_per_object"] =
        (static_cast<double>(heapMade) - static_cast<double>(heapBefore)) / static_cast<double>(state.range(0));
    for (auto _ : state)
        Con::evaluateText(call.c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StaticShapeLevel(benchmark::State& state)
{
    runLevel(state, "StaticShape");
}
BENCHMARK(BM_StaticShapeLevel)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ScriptObjectLevel(benchmark::State& state)
{
    runLevel(state, "ScriptObject");
}
BENCHMARK(BM_ScriptObjectLevel)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
