// The debugger file view's text work beside PCRE2: stepping findString
// through every match of a 200,000-line script against a caseless PCRE2
// scan for the same text, and the per-frame hover detection over
// 500-character lines against a caseless PCRE2 search of each line. The
// find pass runs over a quarter of the lines too, to show it scales.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/mountSystem.h"
#include "gfx/gFont.h"
#include "gui/core/guiTestFont.h"
#include "gui/editor/guiDebugger.h"
#include "platform/posixVolume.h"

namespace
{
// Compares text search and variable lookup in the debugger's file view with PCRE2 on the same
// text. The first call to views() generates the scripts, writes them to a temporary folder, starts
// the console and opens one view per file; later calls return that same setup. The view benchmarks
// use the controls, while the PCRE2 ones scan the strings kept beside them. The search position
// inside a view carries over from one call to the next, so a pass must run to its miss before
// another begins.
constexpr int kScriptLines = 200000;
constexpr int kHoverLines = 40;

std::string scriptText(int lines = kScriptLines)
{
    std::string text;
    // Every 50th line holds the searched word twice, once in each variable name. The full script
    // therefore has 4,000 such lines and 8,000 occurrences, and the quarter has 2,000.
    for (int i = 0; i < lines; ++i)
        text += (i % 50 == 0) ? "   %Needle = $Pref::Needle" + std::to_string(i) + ";\n"
                              : "   %x = %y + " + std::to_string(i) + "; // plain line\n";
    return text;
}

std::string hoverText()
{
    std::string text;
    for (int i = 0; i < kHoverLines; ++i)
    {
        std::string line;
        while (line.size() < 490)
            line += "%a_" + std::to_string(line.size()) + " + ";
        // Cutting the filler at 490 characters puts the final variable's $ at column 490 on every
        // line, whatever the length of the last piece. The hover benchmark depends on that column.
        text += line.substr(0, 490) + "$end::v" + std::to_string(i) + "\n";
    }
    return text;
}

/// One view per file, on the fixed-advance font.
struct BenchViews
{
    // These stay null when the control is not found, and the benchmarks then skip with an error
    // instead of dereferencing them.
    DbgFileView* script = nullptr;
    DbgFileView* hover = nullptr;
    /// A view over a quarter of the big script, for the scaling run.
    DbgFileView* quarter = nullptr;
    // Copies of the generated files, kept so that PCRE2 scans exactly the bytes the views opened.
    std::string scriptBytes;
    std::string hoverBytes;
};

BenchViews& views()
{
    // A static local runs the setup once, so the console and the mount are not initialized again
    // by the next benchmark.
    static BenchViews setup = []
    {
        BenchViews made;
        // The process id keeps two runs at the same time from sharing a folder.
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("dbgViewBench" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        made.scriptBytes = scriptText();
        made.hoverBytes = hoverText();
        // The temporary streams close at the end of their statements, so the files are fully
        // written before a view opens them.
        std::ofstream(folder / "big.cs", std::ios::binary) << made.scriptBytes;
        std::ofstream(folder / "wide.cs", std::ios::binary) << made.hoverBytes;
        std::ofstream(folder / "quarter.cs", std::ios::binary) << scriptText(kScriptLines / 4);
        Con::initScriptEngine();
        Sim::init();
        Con::setVariable("$pref::GUI::disableFontCache", "1");
        GFont::refreshPreferences();
        (void)PlatformFont::setFactory(&test::GuiTestFont::make);
        Quenor::FS::getMountSystem().mount(String("dbgbench"),
                                           new Quenor::Posix::PosixFileSystem(String(folder.string().c_str())));
        // The profiles are created ahead of the controls in the same script. The names given here
        // are the ones looked up below.
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile) { fontType = \"GuiTest\"; fontSize = 14; };"
            "new GuiControlProfile(GuiTooltipProfile);"
            "new GuiControl(benchRoot) { extent = \"800 600\";"
            "  new DbgFileView(benchScript); new DbgFileView(benchHover);"
            "  new DbgFileView(benchQuarter); };");
        if (auto* root = dynamic_cast<GuiControl*>(Sim::lookupObject("benchRoot")))
            root->awaken();
        made.script = dynamic_cast<DbgFileView*>(Sim::lookupObject("benchScript"));
        made.hover = dynamic_cast<DbgFileView*>(Sim::lookupObject("benchHover"));
        made.quarter = dynamic_cast<DbgFileView*>(Sim::lookupObject("benchQuarter"));
        if (made.script)
            (void)made.script->open("dbgbench:/big.cs");
        if (made.hover)
            (void)made.hover->open("dbgbench:/wide.cs");
        if (made.quarter)
            (void)made.quarter->open("dbgbench:/quarter.cs");
        // The folder can go only after all three files have been opened through the mount.
        std::filesystem::remove_all(folder);
        return made;
    }();
    return setup;
}

/// Steps findString through every match of the view's text, and the one miss that ends each pass.
void findEveryMatch(benchmark::State& state, DbgFileView* view)
{
    if (!view)
    {
        state.SkipWithError("no view");
        return;
    }
    std::int64_t matches = 0;
    // The inner loop ends on a miss, and the next iteration expects the search to start over. The
    // matches counter would expose a pass that did not: its average would fall below the count for
    // one full pass.
    for (auto _ : state)
        while (view->findString("NEEDLE"))
            ++matches;
    state.counters["matches"] = static_cast<double>(matches) / static_cast<double>(state.iterations());
}

void BM_FindStringAllMatches(benchmark::State& state)
{
    findEveryMatch(state, views().script);
}
BENCHMARK(BM_FindStringAllMatches)->Unit(benchmark::kMillisecond);

// The same pass over a quarter of the lines and over all of them: the cost follows the line count.
void BM_FindStringLineCount(benchmark::State& state)
{
    // An argument other than the full line count selects the quarter view, so a new size would
    // need a view of its own.
    findEveryMatch(state, state.range(0) == kScriptLines ? views().script : views().quarter);
}
BENCHMARK(BM_FindStringLineCount)->Arg(kScriptLines / 4)->Arg(kScriptLines)->Unit(benchmark::kMillisecond);

void BM_Pcre2CaselessAllMatches(benchmark::State& state)
{
    const std::string& text = views().scriptBytes;
    int error = 0;
    PCRE2_SIZE offset = 0;
    // The literal option turns off pattern syntax, so this is a plain caseless text search.
    // Compilation stays outside the timing, and with no JIT step the matches run in PCRE2's
    // interpreter.
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>("NEEDLE"), PCRE2_ZERO_TERMINATED,
                                     PCRE2_CASELESS | PCRE2_LITERAL, &error, &offset, nullptr);
    pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    std::int64_t matches = 0;
    for (auto _ : state)
    {
        PCRE2_SIZE at = 0;
        // A positive result means a match; no match and errors are both negative and end the pass.
        while (pcre2_match(code, subject, text.size(), at, 0, match, nullptr) > 0)
        {
            // The second offset is the end of the match. The pattern is never empty, so the
            // position moves forward each time and the loop ends.
            at = pcre2_get_ovector_pointer(match)[1];
            ++matches;
        }
    }
    state.counters["matches"] = static_cast<double>(matches) / static_cast<double>(state.iterations());
    pcre2_match_data_free(match);
    pcre2_code_free(code);
}
BENCHMARK(BM_Pcre2CaselessAllMatches)->Unit(benchmark::kMillisecond);

void BM_HoverDetectionFrame(benchmark::State& state)
{
    // The pointer's x stands for column 493 at 7 pixels per character, which is the "d" of "$end"
    // starting at column 490. Rows are 16 pixels high, and the extra 3 puts the pointer inside the
    // row rather than on its edge.
    DbgFileView* view = views().hover;
    if (!view)
    {
        state.SkipWithError("no view");
        return;
    }
    // A frame's detection for a pointer over the last variable of each line.
    for (auto _ : state)
        for (int row = 0; row < kHoverLines; ++row)
            benchmark::DoNotOptimize(
                view->findVariableAt(Point2I(DbgFileView::kTextOffset + 7 * 493, row * 16 + 3)));
}
BENCHMARK(BM_HoverDetectionFrame)->Unit(benchmark::kMicrosecond);

void BM_Pcre2CaselessVariablePerLine(benchmark::State& state)
{
    const std::string& text = views().hoverBytes;
    int error = 0;
    PCRE2_SIZE offset = 0;
    // In multiline mode the closing $ matches before a newline, so only the variable that ends a
    // line fits. The earlier ones are followed by a space and are rejected, which makes the scan
    // cross the whole line.
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>("[$%][a-z0-9_:]+$"), PCRE2_ZERO_TERMINATED,
                                     PCRE2_CASELESS | PCRE2_MULTILINE, &error, &offset, nullptr);
    pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    for (auto _ : state)
    {
        PCRE2_SIZE at = 0;
        for (int row = 0; row < kHoverLines; ++row)
        {
            if (pcre2_match(code, subject, text.size(), at, 0, match, nullptr) <= 0)
                break;
            // The extra 1 steps over the newline. After the last line the position equals the text
            // size, which is still a valid offset.
            at = pcre2_get_ovector_pointer(match)[1] + 1;
        }
    }
    pcre2_match_data_free(match);
    pcre2_code_free(code);
}
BENCHMARK(BM_Pcre2CaselessVariablePerLine)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
