// Markup text layout: GuiMLTextCtrl::reflow of a 20 KB dialogue-style text
// (a tag about every 40 characters: colours, a second face, links, line
// breaks) at 300 and 600 pixels, against Pango laying out the same text in
// its own markup (pango_layout_set_markup) on the same DejaVu faces at the
// same widths. Both sides parse the tags and break the lines on every
// iteration. Bitmaps are left out of both: Pango's markup has no image.
#include <benchmark/benchmark.h>

#include <pango/pangoft2.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gFont.h"
#include "gui/controls/guiMLTextCtrl.h"

namespace
{
constexpr std::size_t kTextBytes = 20 * 1024;

struct MarkupTexts
{
    std::string engine;
    std::string pango;
};

/// The same dialogue in both markups: words, and every ~40 characters one
/// of a colour change, a face change, a link or a paragraph break.
const MarkupTexts& texts()
{
    // Builds both strings in one loop, so that words and tags fall in the same places in each.
    static const MarkupTexts built = []
    {
        static const char* kWords[] = {"The ",   "ferryman ", "asks ", "for ",  "three ", "silver ",
                                       "coins ", "before ",   "the ",  "mist ", "rises ", "again. ",
                                       "You ",   "nod, ",     "and ",  "the ",  "boat ",  "drifts "};
        MarkupTexts out;
        std::size_t word = 0, tag = 0, sinceTag = 0;
        bool serif = false;
        // Only the engine text is measured against the limit. The Pango text ends with the same
        // word but has a length of its own, as its tags are spelled differently.
        while (out.engine.size() < kTextBytes)
        {
            const char* w = kWords[word++ % (sizeof(kWords) / sizeof(kWords[0]))];
            out.engine += w;
            out.pango += w;
            // Counts the bytes of the words and not those of the tags. The first seven words add
            // up to 4 + 9 + 5 + 4 + 6 + 7 + 6 = 41, so the first tag follows "coins ".
            sinceTag += std::string(w).size();
            if (sinceTag < 40)
                continue;
            sinceTag = 0;
            // Cycles through colour, face, link and line break, one at a time.
            switch (tag++ % 4)
            {
            case 0:
                // The engine text returns to the base colour with a second colour tag, where the
                // Pango span simply closes.
                out.engine += "<color:A03010>warning<color:202020> ";
                out.pango += "<span foreground=\"#A03010\">warning</span> ";
                break;
            case 1:
                // Alternates on each visit. Turning serif on adds the word "aside" to both texts;
                // turning it off adds only a font tag to the engine text, because Pango's span has
                // already ended.
                serif = !serif;
                out.engine += serif ? "<font:DejaVu Serif:14>" : "<font:DejaVu Sans:14>";
                out.pango += serif ? "<span font_family=\"DejaVu Serif\">aside</span> " : "";
                if (serif)
                    out.engine += "aside ";
                break;
            case 2:
                out.engine += "<a:gamelink quest>the quest</a> ";
                out.pango += "<span foreground=\"#1040C0\" underline=\"single\">the quest</span> ";
                break;
            default:
                out.engine += "\n";
                out.pango += "\n";
                break;
            }
        }
        return out;
    }();
    return built;
}

// Brings up the console, the simulation and one markup control holding the engine text. The device
// member is constructed before the constructor's body runs.
class EngineSide
{
public:
    EngineSide()
    {
        Con::initScriptEngine();
        Sim::init();
        Con::setVariable("$pref::GUI::disableFontCache", "1");
        GFont::refreshPreferences();
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };"
            "new GuiControlProfile(GuiTooltipProfile);"
            "new GuiMLTextCtrl(benchMarkup) { extent = \"300 20\"; };");
        // Null if the script did not create the control; MarkupReflow then reports an error
        // instead of running.
        mControl = dynamic_cast<GuiMLTextCtrl*>(Sim::lookupObject("benchMarkup"));
        if (mControl)
            mControl->setText(texts().engine.c_str());
    }
    GuiMLTextCtrl* control() const { return mControl; }

private:
    GFXNullDevice mDevice;
    GuiMLTextCtrl* mControl = nullptr;
};

// One instance serves both widths, so the script engine is started and the control created only
// once per process.
EngineSide& engineSide()
{
    static EngineSide side;
    return side;
}

void MarkupReflow(benchmark::State& state)
{
    GuiMLTextCtrl* control = engineSide().control();
    if (!control)
    {
        state.SkipWithError("no markup control");
        return;
    }
    // The benchmark argument is the width in pixels, 300 or 600, to which the lines are broken.
    control->setExtent(Point2I(static_cast<std::int32_t>(state.range(0)), 20));
    // An untimed first layout, so that one-time work such as loading the faces is done before
    // measuring. Its line count is then checked: the text holds dozens of paragraph breaks, so
    // fewer than 10 lines means that the layout did not work.
    control->reflow();
    if (control->getLines().size() < 10)
    {
        state.SkipWithError("the font did not load");
        return;
    }
    for (auto _ : state)
    {
        // The text and width do not change between iterations, so the layout is marked stale to
        // have reflow do its work again.
        control->markDirty();
        control->reflow();
        benchmark::DoNotOptimize(control->getMaxY());
    }
    state.counters["lines"] = static_cast<double>(control->getLines().size());
    // Each side counts the bytes of its own markup, so the byte rates of the two refer to texts of
    // different length.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * texts().engine.size()));
}

void PangoMarkupLayout(benchmark::State& state)
{
    PangoFontMap* map = pango_ft2_font_map_new();
    PangoContext* context = pango_font_map_create_context(map);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 14px");
    pango_layout_set_font_description(layout, font);
    // Pango measures in units of 1/PANGO_SCALE pixel: with a scale of 1024, a width of 300 is
    // passed as 307200. Without the factor the lines would be less than a pixel wide.
    pango_layout_set_width(layout, static_cast<int>(state.range(0)) * PANGO_SCALE);
    // Breaks between words, and inside a word only when it does not fit on a line by itself.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    const std::string& text = texts().pango;
    int width = 0, height = 0;
    for (auto _ : state)
    {
        pango_layout_set_markup(layout, text.c_str(), static_cast<int>(text.size()));
        // Pango lays out lazily. Asking for the size is what forces the line breaking, so without
        // this call the loop would time little more than the parsing.
        pango_layout_get_pixel_size(layout, &width, &height);
        benchmark::DoNotOptimize(height);
    }
    state.counters["lines"] = pango_layout_get_line_count(layout);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    pango_font_description_free(font);
    g_object_unref(layout);
    g_object_unref(context);
    g_object_unref(map);
}
} // namespace

// Both sides run at the same two widths, so their results pair up by argument.
BENCHMARK(MarkupReflow)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(PangoMarkupLayout)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
