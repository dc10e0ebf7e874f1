// A keystroke in the middle of a 1,024-unit line of Latin, accented Latin,
// Greek and Cyrillic words in a GuiTextEditCtrl, DejaVu Sans at 14: the
// character typed, the edit drawn (text, selection-free pieces, cursor and
// the scroll that keeps it in view) and a hit test at the pointer, then a
// Backspace so that every iteration types into the same line; against
// SDL2_ttf measuring the same texts on the same font file (TTF_SizeUTF8 of
// the edited line and TTF_MeasureUTF8 up to the pointer), the edit done on
// a std::string.
#include <benchmark/benchmark.h>

#include "shim/sdlHeaders.h"
#include <SDL2/SDL_ttf.h>

#include <string>

#include "benchFont.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/strings/wideTextBuffer.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gFont.h"
#include "gui/controls/guiTextEditCtrl.h"

namespace
{
constexpr int kSize = 14;
constexpr std::uint32_t kUnits = 1024;
constexpr std::int32_t kWidth = 400;
constexpr std::int32_t kPointerX = 200;

/// 1,024 UTF-16 units of mixed-script words (every character here is one unit).
std::string mixedLine()
{
    static const char* kWords[] = {"quick ",
                                   "br\xc3\xbcn ",
                                   "\xce\xb1\xce\xbb\xcf\x86\xce\xb1 ",
                                   "\xd0\xbc\xd0\xb8\xd1\x80 ",
                                   "na\xc3\xafve ",
                                   "Vorlith ",
                                   "\xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x82 ",
                                   "\xd0\xb4\xd0\xbe\xd0\xbc "};
    std::string text;
    for (std::size_t i = 0; WideTextBuffer(text.c_str()).length() < kUnits; ++i)
        text += kWords[(i * 5) % (sizeof(kWords) / sizeof(kWords[0]))];
    WideTextBuffer cut(text.c_str());
    cut.cut(kUnits, cut.length() - kUnits);
    return cut.getPtr8();
}

class EditScene
{
public:
    EditScene()
    {
        Con::initScriptEngine();
        Sim::init();
        Con::setVariable("$pref::GUI::disableFontCache", "1");
        GFont::refreshPreferences();
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };"
            "new GuiControlProfile(GuiTooltipProfile);"
            "new GuiTextEditCtrl(BenchEdit) { extent = \"400 24\"; maxLength = 2048; };");
        edit = dynamic_cast<GuiTextEditCtrl*>(Sim::lookupObject("BenchEdit"));
        if (!edit)
            return;
        edit->awaken();
        edit->setText(mixedLine().c_str());
    }
    ~EditScene()
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }
    EditScene(const EditScene&) = delete;
    EditScene& operator=(const EditScene&) = delete;

    bool ready() const
    {
        return edit && edit->isAwake() && edit->getEditLength() == static_cast<std::int32_t>(kUnits);
    }

    GFXNullDevice device;
    GuiTextEditCtrl* edit = nullptr;
};

void TextEditKeystroke(benchmark::State& state)
{
    EditScene scene;
    if (!scene.ready())
    {
        state.SkipWithError("no edit");
        return;
    }
    GuiTextEditCtrl& edit = *scene.edit;
    GuiInputEvent backspace;
    backspace.keyCode = 1;
    const RectI rect(0, 0, kWidth, 24);
    for (auto _ : state)
    {
        edit.setCursorPos(static_cast<std::int32_t>(kUnits / 2));
        edit.insertChar(u'\x3b6');
        edit.renderEditText(rect, true);
        benchmark::DoNotOptimize(edit.indexAtPoint(Point2I(kPointerX, 12)));
        (void)edit.onKeyDown(backspace);
    }
    state.SetItemsProcessed(state.iterations());
}

void TtfMeasureKeystroke(benchmark::State& state)
{
    if (TTF_Init() != 0)
    {
        state.SkipWithError("TTF_Init failed");
        return;
    }
    TTF_Font* font = TTF_OpenFont(bench::kFaceFile, kSize);
    if (!font)
    {
        TTF_Quit();
        state.SkipWithError("no font file");
        return;
    }
    std::string line = mixedLine();
    // The byte offset of the middle unit: every unit here is one character.
    std::size_t middle = 0;
    for (std::uint32_t units = 0; units < kUnits / 2; ++middle)
        if ((static_cast<unsigned char>(line[middle + 1]) & 0xC0) != 0x80)
            ++units;
    for (auto _ : state)
    {
        line.insert(middle, "\xce\xb6");
        int width = 0, height = 0, extent = 0, count = 0;
        TTF_SizeUTF8(font, line.c_str(), &width, &height);
        TTF_MeasureUTF8(font, line.c_str(), kPointerX, &extent, &count);
        benchmark::DoNotOptimize(width);
        benchmark::DoNotOptimize(count);
        line.erase(middle, 2);
    }
    state.SetItemsProcessed(state.iterations());
    TTF_CloseFont(font);
    TTF_Quit();
}
} // namespace

BENCHMARK(TextEditKeystroke);
BENCHMARK(TtfMeasureKeystroke);
BENCHMARK_MAIN();
