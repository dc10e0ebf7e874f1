// The play screen's item tooltip: the effect and critical effect of an
// attack mode, shown near the mouse after a delay.
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/sim/simFindObject.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/core/guiCanvas.h"
#include "krn_common/gameIO.h"
#include "qv/gamecontrol/scriptInterface.h"
#include "qv/screens/windowManager.h"

namespace item_tooltip
{
namespace
{
// Read once: the game's scripts set them at start, and the tooltip keeps
// its look and timing for the whole run.
std::optional<std::string> gFormat;
// Empty until first needed, which keeps "not read yet" apart from a delay of 0.
std::optional<std::int32_t> gPlainDelay;
std::optional<std::int32_t> gContextDelay;

// Reads the variable on the first call and returns the kept value from then on. A missing or
// non-numeric value is kept as 0, so setting the variable later has no effect.
std::int32_t delayVariable(std::optional<std::int32_t>& kept, const char* name)
{
    if (!kept)
    {
        const char* text = Con::getVariableText(name);
        kept = text ? std::atoi(text) : 0;
    }
    return *kept;
}

// The placeholder must not be empty, since an empty one is found at every position and the loop
// would not end.
void replaceAll(std::string& text, const std::string& placeholder, const std::string& value)
{
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at))
    {
        text.replace(at, placeholder.size(), value);
        // Continues behind the inserted text, so a value that contains its own placeholder is not
        // expanded again.
        at += value.size();
    }
}
} // namespace

// Places and shows the tooltip. It runs from the timer that show() schedules and directly when the
// tooltip is already up.
void render(CWindowManager& windows)
{
    if (windows.isAnyWindowOpenExcept({WindowTable::RightclickMenu}))
        return;
    if (!windows.mItemTooltipShown)
    {
        // A request time of 0 means hide() came first. The time check drops timers of older
        // requests: with a delay of 500 and requests at 1000 and 1300, the call at 1500 sees only
        // 200 and returns, and the one at 1800 shows the tooltip.
        if (windows.mTooltipRequestTime == 0 ||
            std::int64_t(Sim::getCurrentTime()) - windows.mTooltipRequestTime < windows.mTooltipDelay)
            return;
        windows.mItemTooltipShown = true;
    }
    GuiControl* tooltip = nullptr;
    if (!Sim::findObject("PG_ItemTooltip", tooltip))
    {
        CIO::warning("%s - gui ctrl is not found.", "capmsRenderItemTooltip");
        return;
    }
    const float textHeight = Con::evaluateText("return PG_ItemTooltipText.getExtent().y;").getFloat();
    // Leaves 15% more height than the text needs: 40 becomes 46.
    const std::int32_t height = std::int32_t(std::lround(1.15 * double(textHeight)));
    const std::int32_t width = tooltip->getExtent().x;
    GuiCanvas* canvas = windows.getCanvas();
    const Point2I cursor = canvas ? canvas->getRealCursorPos() : Point2I(0, 0);
    Point2I position(cursor.x + 2, cursor.y - height - 2);
    // Flips to the left of the cursor at the right edge: with a canvas of 800, a width of 200 and
    // the cursor at 700, 902 is too far, so x becomes 500.
    if (canvas && position.x + width > canvas->getExtent().x)
        position.x = cursor.x - width;
    tooltip->resize(position, Point2I(width, height));
    tooltip->setVisible(true);
}

// Fills in the text, then either redraws a visible tooltip at once or starts the delay for a
// hidden one.
void show(CWindowManager& windows, std::int32_t mode, bool context)
{
    if (mode == -1)
        return;
    if (!gFormat)
    {
        const char* format = Con::getVariableText("$playgui_item_tooltip_format");
        gFormat = format ? format : "";
    }
    // A copy, so the kept format still has its placeholders next time.
    std::string text = *gFormat;
    char statement[96];
    std::snprintf(statement, sizeof(statement), "return $attack_tooltip_effect[%d];", mode);
    const std::string effect = Con::evaluateText(statement).getText();
    std::snprintf(statement, sizeof(statement), "return $attack_tooltip_critical_effect[%d];", mode);
    const std::string critical = Con::evaluateText(statement).getText();
    replaceAll(text, "<effect>", effect);
    replaceAll(text, "<critical_effect>", critical);

    GuiMLTextCtrl* control = nullptr;
    if (!Sim::findObject("PG_ItemTooltipText", control))
    {
        CIO::warning("%s - gui ctrl is not found.", "capmsShowItemTooltip");
        return;
    }
    control->setText(text.c_str());
    // Lays out the new text now, because render() takes the tooltip's height from this control.
    if (control->isAwake())
        control->reflow();

    // Set before render() can run, as it measures the delay from here.
    windows.mTooltipRequestTime = std::int32_t(Sim::getCurrentTime());
    if (windows.mItemTooltipShown)
    {
        windows.mTooltipDelay = 0;
        Con::evaluateText("apmsRenderItemTooltip();");
        return;
    }
    windows.mTooltipDelay = context ? delayVariable(gContextDelay, "$playGui_tooltip_context_delay")
                                    : delayVariable(gPlainDelay, "$playGui_tooltip_delay");
    Con::evaluateFormatted("schedule(%d, 0, apmsRenderItemTooltip);", windows.mTooltipDelay);
}

void hide(CWindowManager& windows)
{
    windows.mItemTooltipShown = false;
    // Also cancels a pending show: the timer still fires, but render() finds no request.
    windows.mTooltipRequestTime = 0;
    Con::evaluateText("PG_ItemTooltip.setVisible(false);");
}

ConsoleFunction(apmsShowItemTooltip, void, 3, 3, "(attackMode, context)")
{
    // A missing mode becomes -1, for which show() does nothing.
    if (CWindowManager* windows = CWindowManager::get())
        show(*windows, GameScript::intArg(argc, argv, 1, -1), GameScript::boolArg(argc, argv, 2, false));
}

ConsoleFunction(apmsRenderItemTooltip, void, 1, 1, "()")
{
    if (CWindowManager* windows = CWindowManager::get())
        render(*windows);
}

ConsoleFunction(apmsHideItemTooltip, void, 1, 1, "()")
{
    if (CWindowManager* windows = CWindowManager::get())
        hide(*windows);
}
} // namespace item_tooltip
