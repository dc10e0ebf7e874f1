// The scroll container's script methods.
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "gui/controls/guiScrollCtrl.h"

namespace
{
GuiScrollCtrl* scrollSelf(SimObject* object)
{
    return dynamic_cast<GuiScrollCtrl*>(object);
}

// Script numbers beyond 32 bits saturate rather than wrap.
std::int32_t scrollArg(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    if (i >= argc)
        return 0;
    const double v = std::strtod(argv[i].getText(), nullptr);
    if (!(v == v))
        return 0;
    return static_cast<std::int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

void scrollScriptToTop(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiScrollCtrl* self = scrollSelf(object))
        self->setScrollPosition(0, 0);
}

void scrollScriptToBottom(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiScrollCtrl* self = scrollSelf(object))
        self->setScrollPosition(0, INT32_MAX);
}

void scrollScriptSetPosition(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiScrollCtrl* self = scrollSelf(object))
        self->setScrollPosition(scrollArg(argc, argv, 2), scrollArg(argc, argv, 3));
}

void scrollScriptToObject(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiScrollCtrl* self = scrollSelf(object);
    if (!self || argc < 3)
        return;
    if (auto* control = dynamic_cast<GuiControl*>(Sim::lookupObject(argv[2].getText())))
        self->scrollToObject(control);
}

const char* scrollScriptGetPosition(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiScrollCtrl* self = scrollSelf(object);
    if (!self)
        return "";
    return EngineAPI::storeScriptResult(
        String::format("%d %d", self->getScrollOffset().x, self->getScrollOffset().y));
}

std::int32_t scrollScriptGetX(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiScrollCtrl* self = scrollSelf(object);
    return self ? self->getScrollOffset().x : 0;
}

std::int32_t scrollScriptGetY(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiScrollCtrl* self = scrollSelf(object);
    return self ? self->getScrollOffset().y : 0;
}

void scrollScriptComputeSizes(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiScrollCtrl* self = scrollSelf(object))
        self->computeSizes();
}

void scrollScriptRowUp(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiScrollCtrl* self = scrollSelf(object))
        self->scrollRow(-1);
}

void scrollScriptRowDown(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiScrollCtrl* self = scrollSelf(object))
        self->scrollRow(1);
}

void scrollScriptDelta(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiScrollCtrl* self = scrollSelf(object))
        self->scrollDelta(scrollArg(argc, argv, 2), scrollArg(argc, argv, 3));
}

ConsoleConstructor gScrollToTop("GuiScrollCtrl", "scrollToTop", scrollScriptToTop,
                                "() Scroll all the way to the top of the vertical and left of the horizontal "
                                "scrollbar.",
                                2, 2);
ConsoleConstructor gScrollToBottom("GuiScrollCtrl", "scrollToBottom", scrollScriptToBottom,
                                   "() Scroll all the way to the bottom of the vertical scrollbar and the left "
                                   "of the horizontal bar.",
                                   2, 2);
ConsoleConstructor gScrollSetPosition("GuiScrollCtrl", "setScrollPosition", scrollScriptSetPosition,
                                      "( int x, int y ) Set the position of the scrolled content.", 4, 4);
ConsoleConstructor gScrollToObject("GuiScrollCtrl", "scrollToObject", scrollScriptToObject,
                                   "( GuiControl control ) Scroll the control so that the given child control "
                                   "is visible.",
                                   3, 3);
ConsoleConstructor gScrollGetPosition("GuiScrollCtrl", "getScrollPosition", scrollScriptGetPosition,
                                      "() Get the current coordinates of the scrolled content.", 2, 2);
ConsoleConstructor gScrollGetX("GuiScrollCtrl", "getScrollPositionX", scrollScriptGetX,
                               "() Get the current X coordinate of the scrolled content.", 2, 2);
ConsoleConstructor gScrollGetY("GuiScrollCtrl", "getScrollPositionY", scrollScriptGetY,
                               "() Get the current Y coordinate of the scrolled content.", 2, 2);
ConsoleConstructor gScrollComputeSizes("GuiScrollCtrl", "computeSizes", scrollScriptComputeSizes,
                                       "() Refresh sizing and positioning of child controls.", 2, 2);
ConsoleConstructor gScrollRowUp("GuiScrollCtrl", "scrollRowUp", scrollScriptRowUp, "()", 2, 2);
ConsoleConstructor gScrollRowDown("GuiScrollCtrl", "scrollRowDown", scrollScriptRowDown, "()", 2, 2);
ConsoleConstructor gScrollDelta("GuiScrollCtrl", "scrollDelta", scrollScriptDelta, "( int dx, int dy )", 4, 4);
} // namespace
