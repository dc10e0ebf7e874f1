// The scroll container's script methods.
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiExportCall.h"

namespace
{
// Exposes the scroll container twice: as console methods that receive text arguments, and as typed
// functions for the engine's export table. Both sets are thin and forward to the same
// GuiScrollCtrl calls, so a change in behaviour belongs in the control and a change in an adapter
// usually has to be made in both sets. The console set gets a plain SimObject and passes it
// through this cast first; an object of another type makes a command do nothing and a getter
// return 0 or an empty text. The typed set hands its pointer to guiExportDo or guiExportCall
// instead.
GuiScrollCtrl* scrollSelf(SimObject* object)
{
    return dynamic_cast<GuiScrollCtrl*>(object);
}

// Script numbers beyond 32 bits saturate rather than wrap.
std::int32_t scrollArg(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    // An absent argument counts as 0, which also keeps the index inside argv.
    if (i >= argc)
        return 0;
    // Text that doesn't start with a number reads as 0, and trailing text is ignored, so "12px"
    // gives 12.
    const double v = std::strtod(argv[i].getText(), nullptr);
    // NaN is the one value unequal to itself. It would slip through both range tests below, and
    // casting it to an integer is undefined.
    if (!(v == v))
        return 0;
    // The limits are applied while the value is still a double, so the cast sees a number that
    // fits. It drops the fraction towards zero: 12.9 becomes 12 and -12.9 becomes -12, while
    // infinities end at the limits.
    return static_cast<std::int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

void scrollScriptToTop(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiScrollCtrl* self = scrollSelf(object))
        self->setScrollPosition(0, 0);
}

// Asks for the largest possible y so that the content height needn't be known here;
// setScrollPosition has to cut it back to the real end. X goes to 0, so any sideways scroll is
// lost.
void scrollScriptToBottom(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiScrollCtrl* self = scrollSelf(object))
        self->setScrollPosition(0, INT32_MAX);
}

void scrollScriptSetPosition(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    // Script arguments start at index 2, after the two leading entries that the counts in the
    // registrations below include.
    if (GuiScrollCtrl* self = scrollSelf(object))
        self->setScrollPosition(scrollArg(argc, argv, 2), scrollArg(argc, argv, 3));
}

// The text is looked up among the simulation's objects, and an unknown one or one that is no
// GuiControl is ignored without a message. Whether the control really lies inside this container
// isn't tested here.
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
    // The formatted String is a temporary, so its text is handed to storeScriptResult and the
    // pointer from there is returned; a pointer into the temporary would dangle. Offsets 0 and 120
    // give "0 120".
    return EngineAPI::storeScriptResult(
        String::format("%d %d", self->getScrollOffset().x, self->getScrollOffset().y));
}

// A result of 0 can mean either an unscrolled container or an object of the wrong type.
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

// The sign is the direction: -1 moves one row up, and 1 in the next function one row down.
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

// Takes a relative movement, unlike setScrollPosition. Both numbers go through scrollArg, so each
// is saturated to 32 bits by itself.
void scrollScriptDelta(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiScrollCtrl* self = scrollSelf(object))
        self->scrollDelta(scrollArg(argc, argv, 2), scrollArg(argc, argv, 3));
}

// These objects exist for what their constructors do: they tie a method name to its function when
// static initialisation runs. The last two numbers are the least and greatest argument count,
// including the two leading entries, so 2, 2 means no arguments of its own.
ConsoleConstructor gScrollToTop("GuiScrollCtrl", "scrollToTop", scrollScriptToTop,
                                "Scroll all the way to the top of the vertical and left of the horizontal scrollbar.",
                                2, 2);
ConsoleConstructor gScrollToBottom("GuiScrollCtrl", "scrollToBottom", scrollScriptToBottom,
                                   "Scroll all the way to the bottom of the vertical scrollbar and the left of the "
                                   "horizontal bar.",
                                   2, 2);
// Two arguments of its own, so the count is exactly 4. It has to match the indices 2 and 3 that
// the function reads.
ConsoleConstructor gScrollSetPosition("GuiScrollCtrl", "setScrollPosition", scrollScriptSetPosition,
                                      "Set the position of the scrolled content.\n\n@param x Position on X "
                                      "axis.\n@param y Position on y axis.\n",
                                      4, 4);
// One argument of its own, found at index 2.
ConsoleConstructor gScrollToObject("GuiScrollCtrl", "scrollToObject", scrollScriptToObject,
                                   "Scroll the control so that the given child @a control is visible.\n\n@param "
                                   "control A child control.",
                                   3, 3);
ConsoleConstructor gScrollGetPosition("GuiScrollCtrl", "getScrollPosition", scrollScriptGetPosition,
                                      "Get the current coordinates of the scrolled content.\n\n@return The current "
                                      "position of the scrolled content.",
                                      2, 2);
ConsoleConstructor gScrollGetX("GuiScrollCtrl", "getScrollPositionX", scrollScriptGetX,
                               "Get the current X coordinate of the scrolled content.\n\n@return The current X "
                               "coordinate of the scrolled content.",
                               2, 2);
ConsoleConstructor gScrollGetY("GuiScrollCtrl", "getScrollPositionY", scrollScriptGetY,
                               "Get the current Y coordinate of the scrolled content.@return The current Y "
                               "coordinate of the scrolled content.",
                               2, 2);
ConsoleConstructor gScrollComputeSizes("GuiScrollCtrl", "computeSizes", scrollScriptComputeSizes,
                                       "Refresh sizing and positioning of child controls.", 2, 2);
ConsoleConstructor gScrollRowUp("GuiScrollCtrl", "scrollRowUp", scrollScriptRowUp, "()", 2, 2);
ConsoleConstructor gScrollRowDown("GuiScrollCtrl", "scrollRowDown", scrollScriptRowDown, "()", 2, 2);
ConsoleConstructor gScrollDelta("GuiScrollCtrl", "scrollDelta", scrollScriptDelta, "( int dx, int dy )", 4, 4);
} // namespace

namespace
{
// From here on the arguments arrive as typed values, so no text is parsed and scrollArg plays no
// part.
void exportScrollToTop(GuiScrollCtrl* self)
{
    guiExportDo(self, [](GuiScrollCtrl& c) { c.setScrollPosition(0, 0); });
}

void exportScrollToBottom(GuiScrollCtrl* self)
{
    // Uses the same oversized y as the console version, and the two must stay alike for both
    // routes to end at the same place.
    guiExportDo(self, [](GuiScrollCtrl& c) { c.setScrollPosition(0, INT32_MAX); });
}

void exportSetScrollPosition(GuiScrollCtrl* self, std::int32_t x, std::int32_t y)
{
    guiExportDo(self, [&](GuiScrollCtrl& c) { c.setScrollPosition(x, y); });
}

// The control comes as a pointer, so the lookup by text of the console version falls away.
void exportScrollToObject(GuiScrollCtrl* self, GuiControl* control)
{
    guiExportDo(self, [&](GuiScrollCtrl& c) { c.scrollToObject(control); });
}

// Returns the point itself rather than formatted text. The (0, 0) given beside the lambda is the
// fallback result, where the console version has an empty text.
Point2I exportGetScrollPosition(GuiScrollCtrl* self)
{
    return guiExportCall(self, Point2I(0, 0), [](GuiScrollCtrl& c) { return c.getScrollOffset(); });
}

std::int32_t exportGetScrollPositionX(GuiScrollCtrl* self)
{
    return guiExportCall(self, 0, [](GuiScrollCtrl& c) { return c.getScrollOffset().x; });
}

std::int32_t exportGetScrollPositionY(GuiScrollCtrl* self)
{
    return guiExportCall(self, 0, [](GuiScrollCtrl& c) { return c.getScrollOffset().y; });
}

void exportComputeSizes(GuiScrollCtrl* self)
{
    guiExportDo(self, [](GuiScrollCtrl& c) { c.computeSizes(); });
}

// Rows are counted by scrollRow, so the step size is the control's matter; the sign alone tells
// this function from the next.
void exportScrollRowUp(GuiScrollCtrl* self)
{
    guiExportDo(self, [](GuiScrollCtrl& c) { c.scrollRow(-1); });
}

void exportScrollRowDown(GuiScrollCtrl* self)
{
    guiExportDo(self, [](GuiScrollCtrl& c) { c.scrollRow(1); });
}
} // namespace

// Binds each exported name to its function above. The METHOD0 form is used where the function
// takes nothing but self. The quoted signature is plain text, so a changed parameter or return
// type has to be changed there too.
ENGINE_EXPORT_METHOD0(GuiScrollCtrl, scrollToTop, exportScrollToTop, "void scrollToTop()",
                      "Scroll all the way to the top of the vertical and left of the horizontal scrollbar.");
ENGINE_EXPORT_METHOD0(GuiScrollCtrl, scrollToBottom, exportScrollToBottom, "void scrollToBottom()",
                      "Scroll all the way to the bottom of the vertical scrollbar and the left of the horizontal "
                      "bar.");
// The parameters after self must agree in order and type with the quoted list, here x and then y.
ENGINE_EXPORT_METHOD(GuiScrollCtrl, setScrollPosition, exportSetScrollPosition,
                     "void setScrollPosition( int x, int y )",
                     "Set the position of the scrolled content.\n\n@param x Position on X axis.\n@param y Position "
                     "on y axis.\n");
ENGINE_EXPORT_METHOD(GuiScrollCtrl, scrollToObject, exportScrollToObject,
                     "void scrollToObject( GuiControl* control )",
                     "Scroll the control so that the given child @a control is visible.\n\n@param control A child "
                     "control.");
ENGINE_EXPORT_METHOD0(GuiScrollCtrl, getScrollPosition, exportGetScrollPosition, "Point2I getScrollPosition()",
                      "Get the current coordinates of the scrolled content.\n\n@return The current position of the "
                      "scrolled content.");
ENGINE_EXPORT_METHOD0(GuiScrollCtrl, getScrollPositionX, exportGetScrollPositionX, "int getScrollPositionX()",
                      "Get the current X coordinate of the scrolled content.\n\n@return The current X coordinate "
                      "of the scrolled content.");
ENGINE_EXPORT_METHOD0(GuiScrollCtrl, getScrollPositionY, exportGetScrollPositionY, "int getScrollPositionY()",
                      "Get the current Y coordinate of the scrolled content.@return The current Y coordinate of "
                      "the scrolled content.");
ENGINE_EXPORT_METHOD0(GuiScrollCtrl, computeSizes, exportComputeSizes, "void computeSizes()",
                      "Refresh sizing and positioning of child controls.");
ENGINE_EXPORT_METHOD0(GuiScrollCtrl, scrollRowUp, exportScrollRowUp, "void scrollRowUp()", "");
ENGINE_EXPORT_METHOD0(GuiScrollCtrl, scrollRowDown, exportScrollRowDown, "void scrollRowDown()", "");
