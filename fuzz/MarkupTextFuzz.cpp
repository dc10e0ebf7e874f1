// Reads arbitrary bytes as a markup text, as dialogue files, scripts and
// pasted text give it: the layout at two widths and the markup stripping
// must finish without a crash, a hang or an outsized allocation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "fuzzReach.h"
#include "gfx/gFont.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/core/guiTestFont.h"

namespace
{
GuiMLTextCtrl* startMarkupControl()
{
    Con::initScriptEngine();
    Sim::init();
    Con::setVariable("$pref::GUI::disableFontCache", "1");
    GFont::refreshPreferences();
    (void)PlatformFont::setFactory(&test::GuiTestFont::make);
    Con::evaluateText("new GuiControlProfile(GuiDefaultProfile) { fontType = \"GuiTest\"; fontSize = 14; };"
                      "new GuiControlProfile(GuiTooltipProfile);"
                      "new GuiMLTextCtrl(fuzzMarkup) { extent = \"300 20\"; };");
    return dynamic_cast<GuiMLTextCtrl*>(Sim::lookupObject("fuzzMarkup"));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1u << 16)
        return 0;
    static GuiMLTextCtrl* control = startMarkupControl();
    if (!control)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    control->setText(text.data(), text.size());
    for (const std::int32_t width : {300, 37})
    {
        control->setExtent(Point2I(width, 20));
        control->reflow();
    }
    // The control lives for the whole run: its fonts go back after each input.
    control->releaseResources();
    (void)GuiMLTextCtrl::stripControlChars(text.c_str());
    fuzz::reachedReader();
    return 0;
}
