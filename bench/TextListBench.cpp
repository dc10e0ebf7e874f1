// The text list with 100,000 rows: filling it by addEntry (25,000, 50,000
// and 100,000 rows, which should grow linearly: the widest row is kept,
// not measured again), sorting it by its first column in natural order
// beside std::sort over glibc's strverscmp on the same texts, and drawing
// one frame of the visible rows on the recording device.
#include <benchmark/benchmark.h>

#include <string.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/gfxInit.h"
#include "gui/controls/guiTextListCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "support/gfxRecordingDevice.h"

namespace
{
/// Row texts of two columns in a fixed shuffled order: a name with a number
/// (natural order differs from byte order) and a value.
const std::vector<std::string>& rowTexts()
{
    static const std::vector<std::string> texts = []
    {
        std::vector<std::string> out;
        std::mt19937 random(181);
        static const char* kNames[] = {"Arrow", "bolt", "Dagger", "flask", "Gem", "helm", "Ingot", "key"};
        for (std::int32_t i = 0; i < 100000; ++i)
            out.push_back(std::string(kNames[random() % 8]) + std::to_string(random() % 5000) + "\t" +
                          std::to_string(random() % 1000));
        return out;
    }();
    return texts;
}

// The script engine, a device and a list inside a parent group, for the
// length of one benchmark.
class TextListScene
{
public:
    TextListScene()
    {
        Con::initScriptEngine();
        Sim::init();
        mDevice = new test::GFXRecordingDevice;
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };"
            "new GuiControlProfile(GuiTooltipProfile);"
            "new GuiControl(TextListBenchRoot) { extent = \"300 400\";"
            "  new GuiTextListCtrl(TextListBench) { fitParentWidth = false; columns = \"0 120\"; }; };");
        mList = dynamic_cast<GuiTextListCtrl*>(Sim::lookupObject("TextListBench"));
        if (mList && mList->getControlProfile())
            (void)mList->getControlProfile()->loadFont();
    }
    ~TextListScene()
    {
        Sim::shutdown();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::shutdownScriptEngine();
    }
    void fill(std::int32_t rows)
    {
        mList->clear();
        const std::vector<std::string>& texts = rowTexts();
        for (std::int32_t i = 0; i < rows; ++i)
            mList->addEntry(i, texts[static_cast<std::size_t>(i)].c_str());
    }

    test::GFXRecordingDevice* mDevice = nullptr;
    GuiTextListCtrl* mList = nullptr;
};

void TextListFill(benchmark::State& state)
{
    TextListScene scene;
    if (!scene.mList)
    {
        state.SkipWithError("no list");
        return;
    }
    const auto rows = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state)
    {
        scene.fill(rows);
        benchmark::DoNotOptimize(scene.mList->getCellSize());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(TextListFill)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void TextListSort(benchmark::State& state)
{
    TextListScene scene;
    if (!scene.mList)
    {
        state.SkipWithError("no list");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.fill(100000);
        state.ResumeTiming();
        scene.mList->sort(0);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(TextListSort)->Unit(benchmark::kMillisecond);

/// The anchor: the first fields of the same texts sorted by std::sort with
/// glibc's version-aware comparison, which also orders digit runs as numbers.
void StdSortStrverscmp(benchmark::State& state)
{
    const std::vector<std::string>& texts = rowTexts();
    std::vector<std::string> keys;
    for (const std::string& text : texts)
        keys.push_back(text.substr(0, text.find('\t')));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<std::string> work = keys;
        state.ResumeTiming();
        std::sort(work.begin(), work.end(),
                  [](const std::string& a, const std::string& b)
                  { return strverscmp(a.c_str(), b.c_str()) < 0; });
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
}
BENCHMARK(StdSortStrverscmp)->Unit(benchmark::kMillisecond);

void TextListFrame(benchmark::State& state)
{
    TextListScene scene;
    if (!scene.mList)
    {
        state.SkipWithError("no list");
        return;
    }
    scene.fill(100000);
    (void)scene.mList->selectCell(Point2I(0, 0));
    const RectI visible(0, 0, 300, 400);
    for (auto _ : state)
    {
        scene.mDevice->draws.clear();
        scene.mDevice->log.clear();
        scene.mList->onRender(Point2I(0, 0), visible);
        benchmark::DoNotOptimize(scene.mDevice->draws.size());
    }
    state.counters["draws"] = static_cast<double>(scene.mDevice->draws.size());
}
BENCHMARK(TextListFrame)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
