// Reading Vrix XML files of 10,000 and 100,000 objects into registered
// objects with Vrix::read, against libxml2 parsing the same file into its
// tree. The two sizes show whether reading stays linear. The files are
// written by Vrix into a temporary folder when the program starts.
#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "console/runtime/consoleInit.h"
#include "console/sim/scriptObject.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "persistence/vrix/vrix.h"
#include "platform/posixVolume.h"

namespace
{
struct Fixture
{
    std::string folder;
    std::map<int, std::string> files;

    Fixture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quenor-vrixbench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        folder = pattern;
        Con::initScriptEngine();
        Sim::init();
        Platform::mountDrives();
        for (int count : {10000, 100000})
        {
            auto* group = new SimGroup;
            if (!group->addToSim())
                return;
            for (int i = 0; i < count; ++i)
            {
                auto* object = new ScriptObject;
                if (!object->addToSim())
                    return;
                object->setDataField(StringTable::get().insert("tag"), nullptr, "member");
                object->setDataField(StringTable::get().insert("index"), nullptr, std::to_string(i).c_str());
                group->addObject(object);
            }
            const std::string file = folder + "/objects" + std::to_string(count) + ".vrix";
            Vrix vrix;
            if (vrix.write(group, file.c_str()))
                files[count] = file;
            group->deleteObject();
        }
    }
    ~Fixture()
    {
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void VrixRead(benchmark::State& state)
{
    const auto found = fixture().files.find(static_cast<int>(state.range(0)));
    if (found == fixture().files.end())
    {
        state.SkipWithError("fixture missing");
        return;
    }
    Vrix vrix;
    for (auto _ : state)
    {
        SimObject* root = vrix.read(found->second.c_str());
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        if (root)
            root->deleteObject();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void LibXml2ReadTree(benchmark::State& state)
{
    const auto found = fixture().files.find(static_cast<int>(state.range(0)));
    if (found == fixture().files.end())
    {
        state.SkipWithError("fixture missing");
        return;
    }
    for (auto _ : state)
    {
        xmlDocPtr document = xmlReadFile(found->second.c_str(), nullptr, XML_PARSE_HUGE);
        benchmark::DoNotOptimize(document);
        xmlFreeDoc(document);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

// A few seconds each: the first reads after the fixture has filled and freed
// 100,000 objects run slower while the allocator settles.
BENCHMARK(VrixRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(4);
BENCHMARK(LibXml2ReadTree)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(4);

BENCHMARK_MAIN();
