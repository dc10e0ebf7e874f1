// The console log view over 100,000 log entries inside a scroll container,
// 400 x 300 pixels, DejaVu Sans at 14: a frame with no new entry (the
// per-frame check and the drawing of the visible rows) and a frame after
// 100 new entries (only their measuring and the growth of the view),
// against SDL2_ttf measuring and rendering the same visible lines, and
// measuring the same new lines, on the same font file.
#include <benchmark/benchmark.h>

#include "shim/sdlHeaders.h"
#include <SDL2/SDL_ttf.h>

#include <string>
#include <vector>

#include "benchFont.h"
#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gFont.h"
#include "gui/controls/guiConsole.h"
#include "gui/controls/guiScrollCtrl.h"

namespace
{
constexpr int kEntries = 100000;
constexpr int kNewEntries = 100;
constexpr int kSize = 14;
constexpr int kVisibleRows = 300 / kSize + 1;

std::string entryText(int i)
{
    return "Loading mission object " + std::to_string(i) + " of the northern march, tile " +
           std::to_string(i * 7 % 1000);
}

// The script engine, the console and the view, set up once per benchmark.
class ConsoleScene
{
public:
    ConsoleScene()
    {
        Con::initConsole();
        Sim::init();
        Con::setVariable("$pref::GUI::disableFontCache", "1");
        GFont::refreshPreferences();
        Con::clearLog();
        Con::evaluateText("new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };"
                          "new GuiControlProfile(GuiTooltipProfile);"
                          "new GuiScrollCtrl(BenchScroll) { extent = \"400 300\"; hScrollBar = \"alwaysOff\";"
                          "  new GuiConsole(BenchConsole) { position = \"1 1\"; }; };");
        // Printed quietly: no consumer is registered.
        for (int i = 0; i < kEntries; ++i)
            Con::printLine("%s", entryText(i).c_str());
        scroll = dynamic_cast<GuiScrollCtrl*>(Sim::lookupObject("BenchScroll"));
        view = dynamic_cast<GuiConsole*>(Sim::lookupObject("BenchConsole"));
        scroll->awaken();
        scroll->runBeforeRender();
    }
    ~ConsoleScene()
    {
        Sim::shutdown();
        Con::clearLog();
        Con::shutdown();
        Con::shutdownScriptEngine();
    }
    ConsoleScene(const ConsoleScene&) = delete;
    ConsoleScene& operator=(const ConsoleScene&) = delete;

    bool ready() const { return scroll && view && view->getGridSize().y >= kEntries; }

    GFXNullDevice device;
    GuiScrollCtrl* scroll = nullptr;
    GuiConsole* view = nullptr;
};

void GuiConsoleFrameNoNewEntry(benchmark::State& state)
{
    ConsoleScene scene;
    if (!scene.ready())
    {
        state.SkipWithError("no console view");
        return;
    }
    const RectI screen(0, 0, 400, 300);
    for (auto _ : state)
    {
        scene.scroll->runBeforeRender();
        scene.scroll->onRender(Point2I(0, 0), screen);
    }
    state.SetItemsProcessed(state.iterations() * kVisibleRows);
}

void GuiConsoleFrameHundredNew(benchmark::State& state)
{
    ConsoleScene scene;
    if (!scene.ready())
    {
        state.SkipWithError("no console view");
        return;
    }
    int next = kEntries;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < kNewEntries; ++i)
            Con::printLine("%s", entryText(next++).c_str());
        state.ResumeTiming();
        scene.scroll->runBeforeRender();
    }
    state.SetItemsProcessed(state.iterations() * kNewEntries);
}

// SDL2_ttf and the face opened for one benchmark.
class TtfFace
{
public:
    explicit TtfFace(benchmark::State& state)
    {
        if (TTF_Init() != 0)
        {
            state.SkipWithError("no SDL_ttf");
            return;
        }
        mInitialised = true;
        font = TTF_OpenFont(bench::kFaceFile, kSize);
        if (!font)
            state.SkipWithError("no font file");
    }
    ~TtfFace()
    {
        if (font)
            TTF_CloseFont(font);
        if (mInitialised)
            TTF_Quit();
    }
    TtfFace(const TtfFace&) = delete;
    TtfFace& operator=(const TtfFace&) = delete;

    TTF_Font* font = nullptr;

private:
    bool mInitialised = false;
};

// SDL2_ttf: the visible lines measured and rendered each frame.
void TtfVisibleLines(benchmark::State& state)
{
    TtfFace face(state);
    TTF_Font* font = face.font;
    if (!font)
        return;
    std::vector<std::string> lines;
    for (int i = 0; i < kVisibleRows; ++i)
        lines.push_back(entryText(kEntries - kVisibleRows + i));
    const SDL_Color white{255, 255, 255, 255};
    for (auto _ : state)
    {
        for (const std::string& line : lines)
        {
            int w = 0;
            int h = 0;
            TTF_SizeUTF8(font, line.c_str(), &w, &h);
            SDL_Surface* surface = TTF_RenderUTF8_Blended(font, line.c_str(), white);
            benchmark::DoNotOptimize(surface);
            SDL_FreeSurface(surface);
        }
    }
    state.SetItemsProcessed(state.iterations() * kVisibleRows);
}

// SDL2_ttf: 100 new lines measured.
void TtfHundredNewLines(benchmark::State& state)
{
    TtfFace face(state);
    TTF_Font* font = face.font;
    if (!font)
        return;
    std::vector<std::string> lines;
    for (int i = 0; i < kNewEntries; ++i)
        lines.push_back(entryText(kEntries + i));
    for (auto _ : state)
    {
        int widest = 0;
        for (const std::string& line : lines)
        {
            int w = 0;
            int h = 0;
            TTF_SizeUTF8(font, line.c_str(), &w, &h);
            widest = w > widest ? w : widest;
        }
        benchmark::DoNotOptimize(widest);
    }
    state.SetItemsProcessed(state.iterations() * kNewEntries);
}
} // namespace

BENCHMARK(GuiConsoleFrameNoNewEntry);
BENCHMARK(TtfVisibleLines);
BENCHMARK(GuiConsoleFrameHundredNew)->Iterations(2000);
BENCHMARK(TtfHundredNewLines);
BENCHMARK_MAIN();
