// The canvas's script face: its fields, methods and the single-instance guard.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiCursor.h"
#include "windowmanager/platformWindowManager.h"

// Makes the canvas usable from script: a type record and fields for the class, then small free
// functions that static ConsoleConstructor objects register while the program's globals are
// initialised. A call brings the object, an argument count and the values; for methods the first
// two slots are taken, so real arguments start at index 2 and the registered minimum and maximum
// counts include those slots. Functions that act on a canvas first cast the object, then turn text
// into numbers, points or objects and hand these to the canvas's own methods. If the cast fails
// they do nothing or answer with a neutral value.
const EngineTypeInfo* GuiCanvas::staticGetType()
{
    // Built on the first call and kept in a local static. The parent's type is an argument of the
    // constructor, so GuiControl's record exists before this one does.
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiCanvas, _Private::_ConcreteClassBase<GuiCanvas>>> sType(
        "GuiCanvas", &EngineExportScope::root(),
        "@brief A canvas on which rendering occurs.\n\n"
        "It shows one content control and, in front of it, dialogs in layers; it redraws the regions "
        "marked dirty.",
        GuiControl::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GuiCanvas::getType() const
{
    return staticGetType();
}

// Plain fields are tied to a member's offset, so a script write lands straight in the member. The
// canvas's own groups are registered ahead of those of GuiControl.
void GuiCanvas::registerFields()
{
    using C = GuiCanvas;
    beginFieldGroup("Mouse Handling");
    addTypedField("alwaysHandleMouseButtons", TypeBool, fieldOffset(&C::mAlwaysHandleMouseButtons),
                  "Deal with mouse buttons, even if the cursor is hidden.");
    endFieldGroup("Mouse Handling");
    beginFieldGroup("Canvas Rendering");
    // This field names a setter, because the number goes together with the fence objects:
    // renderFrame uses both mNumFences and mFences.
    addGuardedField("numFences", TypeS32, fieldOffset(&C::mNumFences), &C::setNumFencesField, nullptr,
                    "The number of GFX fences to use.");
    addTypedField("displayWindow", TypeBool, fieldOffset(&C::mDisplayWindow),
                  "Controls if the canvas window is rendered or not.");
    endFieldGroup("Canvas Rendering");
    GuiControl::registerFields();
}

namespace
{
// Gives null for a null object and for one of another class, so callers test the result before
// using it.
GuiCanvas* canvasScriptSelf(SimObject* object)
{
    return dynamic_cast<GuiCanvas*>(object);
}

// An argument that was not passed reads as empty text, so callers can hand the result to parsing
// functions without a null test of their own for that case.
const char* canvasScriptText(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    return i < argc ? argv[i].getText() : "";
}

// The text is looked up as an object and then cast, so a missing argument, an unknown object and
// an object that is no control all come back as null. Callers cannot tell these apart.
GuiControl* canvasScriptControl(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    return i < argc ? dynamic_cast<GuiControl*>(Sim::lookupObject(argv[i].getText())) : nullptr;
}

std::int32_t canvasScriptInt(std::int32_t argc, ScriptValueRef* argv, std::int32_t i, std::int32_t fallback)
{
    // The fallback stands in for an absent argument, not for a bad one: strtol reads "12abc" as 12
    // and "abc" as 0.
    return i < argc ? static_cast<std::int32_t>(std::strtol(argv[i].getText(), nullptr, 10)) : fallback;
}

const char* canvasScriptPoint(const Point2I& point)
{
    // The formatted string is a temporary that ends with this statement, so its text is handed to
    // the script result storage and the pointer from there is returned. Point (640, 480) becomes
    // "640 480".
    return EngineAPI::storeScriptResult(String::format("%d %d", point.x, point.y));
}

std::int32_t canvasGetContent(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiCanvas* self = canvasScriptSelf(object);
    GuiControl* content = self ? self->getContent() : nullptr;
    // No content answers -1, while getMouseControl below answers 0 for no control. Scripts that
    // test the results depend on this difference.
    return content ? static_cast<std::int32_t>(content->getId()) : -1;
}

void canvasSetContent(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiCanvas* self = canvasScriptSelf(object);
    GuiControl* control = canvasScriptControl(argc, argv, 2);
    if (!self)
        return;
    // A text that finds no control is reported and the present content stays; content cannot be
    // removed through this call.
    if (!control)
    {
        Con::errorLine("GuiCanvas::setContent - Invalid control specified");
        return;
    }
    self->setContent(control);
}

void canvasPushDialog(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiCanvas* self = canvasScriptSelf(object);
    if (!self)
        return;
    GuiControl* control = canvasScriptControl(argc, argv, 2);
    if (!control)
    {
        Con::printLine("pushDialog(): Invalid control: %s", canvasScriptText(argc, argv, 2));
        return;
    }
    // Both trailing arguments are optional. A call with a dialog and layer 5 has a count of 4, so
    // the layer is 5 and center stays false; with the dialog alone the layer is 0.
    const bool center = argc > 4 && argv[4].getBool();
    self->pushDialogControl(control, canvasScriptInt(argc, argv, 3, 0), center);
}

void canvasPopDialog(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiCanvas* self = canvasScriptSelf(object);
    if (!self)
        return;
    // No argument and a text that finds no control take the same path: both pop layer 0. A given
    // control is popped by itself, whatever layer it is in.
    if (GuiControl* control = canvasScriptControl(argc, argv, 2))
        self->popDialogControl(control);
    else
        self->popDialogLayer(0);
}

void canvasPopLayer(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    // Without an argument the layer is 0, the same layer popDialog falls back to.
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->popDialogLayer(canvasScriptInt(argc, argv, 2, 0));
}

void canvasCursorOn(SimObject* object, std::int32_t, ScriptValueRef*)
{
    // Separate from showCursor and hideCursor further down, which go through another method of the
    // canvas and have their own query. Turning one on does not go through the other.
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->setCursorOn(true);
}

void canvasCursorOff(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->setCursorOn(false);
}

void canvasSetCursor(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiCanvas* self = canvasScriptSelf(object);
    if (!self)
        return;
    // The cast refuses objects that exist but are no GuiCursor, so a control's name ends in the
    // same error as an unknown one, and the cursor in use stays.
    auto* cursor = dynamic_cast<GuiCursor*>(Sim::lookupObject(canvasScriptText(argc, argv, 2)));
    if (!cursor)
    {
        Con::errorLine("GuiCanvas::setCursor - Invalid GuiCursor name or ID");
        return;
    }
    self->setCursor(cursor);
}

void canvasRenderFront(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->renderFront(argc > 2 && argv[2].getBool());
}

void canvasShowCursor(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->showCursor(true);
}

void canvasHideCursor(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->showCursor(false);
}

bool canvasIsCursorOn(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiCanvas* self = canvasScriptSelf(object);
    // The test of self comes first, so an object that is no canvas answers false and is not
    // dereferenced.
    return self && self->isCursorOn();
}

bool canvasIsCursorShown(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiCanvas* self = canvasScriptSelf(object);
    return self && self->isCursorShown();
}

void canvasReset(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->resetUpdateRegions();
}

void canvasRepaint(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    // A missing or negative time becomes 0, which asks for a frame at once. With 50, the canvas
    // skips the call if its last frame ended less than 50 milliseconds ago.
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->repaint(std::max(canvasScriptInt(argc, argv, 2, 0), 0));
}

std::int32_t canvasGetMouseControl(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiCanvas* self = canvasScriptSelf(object);
    GuiControl* control = self ? self->getMouseControl() : nullptr;
    return control ? static_cast<std::int32_t>(control->getId()) : 0;
}

const char* canvasGetExtent(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiCanvas* self = canvasScriptSelf(object);
    return self ? canvasScriptPoint(self->getExtent()) : "";
}

void canvasSetMenuBar(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    // Unlike setContent, this passes null on without an error when the text finds no control.
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->setMenuBar(canvasScriptControl(argc, argv, 2));
}

// A plain function with no canvas behind it, so the object is ignored. It works through the
// members of a named set and does nothing if that set is absent or empty.
void canvasRescaleFonts(SimObject*, std::int32_t, ScriptValueRef*)
{
    auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("RescalingTextSet"));
    if (!set || set->size() == 0)
        return;
    const char* text = Con::getVariableText("$pref::Video::fontScale");
    // An unset or empty preference means no scaling, 1.0; a text such as "1.25" is taken as the
    // factor.
    const float scale = (text && *text) ? std::strtof(text, nullptr) : 1.0f;
    for (std::uint32_t i = 0; i < set->size(); ++i)
    {
        // The set can hold other kinds of object, and these are passed over.
        auto* profile = dynamic_cast<GuiControlProfile*>(set->at(i));
        if (!profile)
            continue;
        // The load count is raised for the length of the rescale and given back afterwards, so
        // each profile ends with the count it had. The two calls must stay paired around
        // rescaleFont.
        profile->incLoadCount();
        profile->rescaleFont(scale);
        profile->decLoadCount();
    }
}

// These objects have to live at namespace scope: their constructors do the registering, and
// nothing calls them by name. The two trailing numbers are the smallest and largest argument
// counts, so a method without arguments has 2 and 2.
ConsoleConstructor gCanvasGetContent("GuiCanvas", "getContent", canvasGetContent,
                                     "@brief Get the GuiControl which is being used as the content.", 2, 2);
ConsoleConstructor gCanvasSetContent("GuiCanvas", "setContent", canvasSetContent,
                                     "@brief Set the content of the canvas to a specified control.", 3, 3);
// The range 3 to 5 matches the function: the control is required, and the layer and center
// arguments at indexes 3 and 4 may be left out.
ConsoleConstructor gCanvasPushDialog("GuiCanvas", "pushDialog", canvasPushDialog,
                                     "(GuiControl ctrl, int layer=0, bool center=false)@hide", 3, 5);
// The minimum of 2 is what lets a script call this without a control and reach the layer 0 path.
ConsoleConstructor gCanvasPopDialog("GuiCanvas", "popDialog", canvasPopDialog, "(GuiControl ctrl=NULL)@hide",
                                    2, 3);
ConsoleConstructor gCanvasPopLayer("GuiCanvas", "popLayer", canvasPopLayer, "(int layer)@hide", 2, 3);
ConsoleConstructor gCanvasCursorOn("GuiCanvas", "cursorOn", canvasCursorOn,
                                   "@brief Turns on the mouse cursor.", 2, 2);
ConsoleConstructor gCanvasCursorOff("GuiCanvas", "cursorOff", canvasCursorOff,
                                    "@brief Turns on the mouse off.", 2, 2);
ConsoleConstructor gCanvasSetCursor("GuiCanvas", "setCursor", canvasSetCursor,
                                    "@brief Sets the cursor for the canvas.", 3, 3);
ConsoleConstructor gCanvasRenderFront("GuiCanvas", "renderFront", canvasRenderFront,
                                      "@brief This turns on/off front-buffer rendering.", 3, 3);
ConsoleConstructor gCanvasShowCursor("GuiCanvas", "showCursor", canvasShowCursor,
                                     "@brief Enable rendering of the cursor.", 2, 2);
ConsoleConstructor gCanvasHideCursor("GuiCanvas", "hideCursor", canvasHideCursor,
                                     "@brief Disable rendering of the cursor.", 2, 2);
ConsoleConstructor gCanvasIsCursorOn("GuiCanvas", "isCursorOn", canvasIsCursorOn,
                                     "@brief Determines if mouse cursor is enabled.", 2, 2);
ConsoleConstructor gCanvasIsCursorShown("GuiCanvas", "isCursorShown", canvasIsCursorShown,
                                        "@brief Determines if mouse cursor is rendering.", 2, 2);
ConsoleConstructor gCanvasReset("GuiCanvas", "reset", canvasReset,
                                "@brief Reset the update regions for the canvas.", 2, 2);
// The optional third slot is the waiting time in milliseconds; a call without it counts as 0.
ConsoleConstructor gCanvasRepaint("GuiCanvas", "repaint", canvasRepaint, "@brief Force canvas to redraw.", 2,
                                  3);
ConsoleConstructor gCanvasGetMouseControl("GuiCanvas", "getMouseControl", canvasGetMouseControl,
                                          "@brief Gets the gui control under the mouse.", 2, 2);
ConsoleConstructor gCanvasGetExtent("GuiCanvas", "getExtent", canvasGetExtent,
                                    "@brief Returns the dimensions of the canvas", 2, 2);
ConsoleConstructor gCanvasSetMenuBar("GuiCanvas", "setMenuBar", canvasSetMenuBar, "", 3, 3);
// With no class name this becomes a global function. There is no object slot then, so a call
// without arguments has a count of 1 and not 2.
ConsoleConstructor gCanvasRescaleFonts(nullptr, "rescaleFonts", canvasRescaleFonts, "", 1, 1);
} // namespace

namespace
{
void canvasCursorClick(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiCanvas* self = canvasScriptSelf(object);
    if (!self)
        return;
    const char* down = canvasScriptText(argc, argv, 3);
    // Accepts the word "true" in any letter case or a number other than zero. "1" and "0.5" count
    // as pressed; "0", "false" and other words parse as 0 and count as released.
    const bool isDown = strcasecmp(down, "true") == 0 || std::strtod(down, nullptr) != 0.0;
    self->cursorClick(canvasScriptInt(argc, argv, 2, 0), isDown);
}

void canvasCursorNudge(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    // Both amounts are read as floats, so parts of a unit such as "-0.25" come through. Text that
    // is no number reads as 0.
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->cursorNudge(std::strtof(canvasScriptText(argc, argv, 2), nullptr),
                          std::strtof(canvasScriptText(argc, argv, 3), nullptr));
}

// A count of exactly 4 makes both arguments required, so the button and its state arrive together.
ConsoleConstructor gCanvasCursorClick("GuiCanvas", "cursorClick", canvasCursorClick, "", 4, 4);
ConsoleConstructor gCanvasCursorNudge("GuiCanvas", "cursorNudge", canvasCursorNudge, "", 4, 4);
} // namespace

// ---- Window, video modes and the native cursor ----------------------------------------

namespace
{
Point2I canvasScriptPointArg(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    // Both start at 0 because sscanf leaves a variable alone when its number is missing. "100 200"
    // gives (100, 200), "100" gives (100, 0) and text without numbers gives (0, 0).
    int x = 0;
    int y = 0;
    (void)std::sscanf(canvasScriptText(argc, argv, i), "%d %d", &x, &y);
    return Point2I(x, y);
}

// Script numbers read as unsigned: a negative text gives a value no mode
// has, which setVideoMode refuses like any other unusable side.
std::uint32_t canvasScriptUnsigned(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    if (i >= argc)
        return 0;
    const long long value = std::strtoll(argv[i].getText(), nullptr, 10);
    // "-1" and "5000000000" both become 2147483647, and "60" stays 60. The number is parsed as
    // long long, so values beyond 32 bits are seen as too large before the cast and do not wrap
    // into a small, plausible one.
    return value < 0 || value > 0x7fffffffLL ? 0x7fffffffu : static_cast<std::uint32_t>(value);
}

const char* canvasGetCursorPos(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiCanvas* self = canvasScriptSelf(object);
    return self ? canvasScriptPoint(self->getCursorPos()) : "";
}

const char* canvasGetRealCursorPos(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiCanvas* self = canvasScriptSelf(object);
    return self ? canvasScriptPoint(self->getRealCursorPos()) : "";
}

void canvasSetCursorPos(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    // The position is one argument holding two numbers, such as "100 200". Two separate arguments
    // would not fit the registered count of 3.
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->setCursorPos(canvasScriptPointArg(argc, argv, 2));
}

void canvasSetWindowTitle(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->setWindowTitle(canvasScriptText(argc, argv, 2));
}

std::int32_t canvasFindFirstMatchingMonitor(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    // Monitors belong to the window manager and not to a canvas, so this and the next three
    // functions ignore the object. Without a manager the answer is -1, an index no monitor has.
    PlatformWindowManager* manager = PlatformWindowManager::get();
    return manager ? manager->findMonitorByName(canvasScriptText(argc, argv, 2)) : -1;
}

std::int32_t canvasGetMonitorCount(SimObject*, std::int32_t, ScriptValueRef*)
{
    PlatformWindowManager* manager = PlatformWindowManager::get();
    // Without a manager the count is 0, so a script loop over the monitors does not run.
    return manager ? manager->getMonitorCount() : 0;
}

const char* canvasGetMonitorName(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    PlatformWindowManager* manager = PlatformWindowManager::get();
    // The index goes to the manager as given, without a range check here. Text that is no number
    // asks for monitor 0.
    return EngineAPI::storeScriptResult(manager ? manager->getMonitorName(canvasScriptInt(argc, argv, 2, 0))
                                                : String());
}

const char* canvasGetMonitorRect(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    PlatformWindowManager* manager = PlatformWindowManager::get();
    const RectI rect = manager ? manager->getMonitorRect(canvasScriptInt(argc, argv, 2, 0)) : RectI();
    // The order is position, then size: a monitor at the origin might read "0 0 1920 1080".
    // Without a manager the values are those of a default rectangle.
    return EngineAPI::storeScriptResult(
        String::format("%d %d %d %d", rect.point.x, rect.point.y, rect.extent.x, rect.extent.y));
}

const char* canvasGetVideoMode(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiCanvas* self = canvasScriptSelf(object);
    // The text is stored as a script result in both cases, so an object that is no canvas yields
    // an empty string and not a null pointer.
    return EngineAPI::storeScriptResult(self ? self->getVideoModeText() : String());
}

std::int32_t canvasGetModeCount(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiCanvas* self = canvasScriptSelf(object);
    return self ? self->getModeCount() : 0;
}

const char* canvasGetMode(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiCanvas* self = canvasScriptSelf(object);
    // The index is meant to go with getModeCount, and it is passed to the canvas without a range
    // check here.
    return EngineAPI::storeScriptResult(self ? self->getResolution(canvasScriptInt(argc, argv, 2, 0))
                                             : String());
}

void canvasToggleFullscreen(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->toggleFullscreen();
}

const char* canvasClientToScreen(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiCanvas* self = canvasScriptSelf(object);
    // Text goes in and out in the same "x y" form, so a result can be passed straight to
    // screenToClient, which takes it the same way.
    return self ? canvasScriptPoint(self->clientToScreen(canvasScriptPointArg(argc, argv, 2))) : "";
}

const char* canvasScreenToClient(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiCanvas* self = canvasScriptSelf(object);
    return self ? canvasScriptPoint(self->screenToClient(canvasScriptPointArg(argc, argv, 2))) : "";
}

const char* canvasGetWindowPosition(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiCanvas* self = canvasScriptSelf(object);
    return self ? canvasScriptPoint(self->getWindowPosition()) : "";
}

void canvasSetWindowPosition(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    // Missing numbers read as 0, so an empty text asks for position (0, 0) and is not refused
    // here.
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->setWindowPosition(canvasScriptPointArg(argc, argv, 2));
}

bool canvasIsFullscreen(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiCanvas* self = canvasScriptSelf(object);
    return self && self->isFullscreen();
}

void canvasMinimizeWindow(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->minimizeWindow();
}

void canvasMaximizeWindow(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->maximizeWindow();
}

void canvasRestoreWindow(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->restoreWindow();
}

void canvasSetFocus(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->setWindowFocus();
}

bool canvasIsMinimized(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiCanvas* self = canvasScriptSelf(object);
    return self && self->isWindowMinimized();
}

bool canvasIsMaximized(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiCanvas* self = canvasScriptSelf(object);
    return self && self->isWindowMaximized();
}

// A side as the script gave it, within 32 bits: a negative one stays
// negative in the canvas's error line and, read unsigned, still exceeds
// every side a mode has.
std::uint32_t canvasScriptSide(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    if (i >= argc)
        return 0;
    const long long value = std::strtoll(argv[i].getText(), nullptr, 10);
    // The value is clamped before it is narrowed, so nothing wraps: "5000000000" becomes
    // 2147483647. "-5" passes through the signed type and becomes 4294967291, which reads as -5
    // again when taken as signed.
    return static_cast<std::uint32_t>(
        static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX)));
}

void canvasSetVideoMode(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiCanvas* self = canvasScriptSelf(object);
    if (!self)
        return;
    // Fullscreen is the fifth slot and counts as false when left out, so a call with just a width
    // and a height asks for a windowed mode.
    const bool fullscreen = argc > 4 && EngineAPI::textToBool(argv[4].getText());
    // The border is the last slot and counts as true when left out, the opposite of fullscreen.
    // Calls that stop earlier therefore keep a bordered window.
    const bool border = argc > 8 ? EngineAPI::textToBool(argv[8].getText()) : true;
    // Width and height use the reader that keeps a negative number recognisable, while bit depth,
    // refresh rate and antialiasing level use the one that turns it into a large value. Any of
    // those three that is left out arrives as 0.
    self->setVideoMode(canvasScriptSide(argc, argv, 2), canvasScriptSide(argc, argv, 3), fullscreen,
                       canvasScriptUnsigned(argc, argv, 5), canvasScriptUnsigned(argc, argv, 6),
                       canvasScriptUnsigned(argc, argv, 7), border);
}

void canvasShowWindow(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->showWindow();
}

void canvasHideWindow(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->hideWindow();
}

void canvasSetPlatformCursor(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    // The number is a cursor id that the canvas interprets. Text that is no number asks for 0.
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->setPlatformCursor(canvasScriptInt(argc, argv, 2, 0));
}

bool canvasAddPlatformCursor(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiCanvas* self = canvasScriptSelf(object);
    // The name comes first and the id second. An object that is no canvas answers false, as a
    // refusal by the canvas itself does.
    return self &&
           self->addPlatformCursor(canvasScriptText(argc, argv, 2), canvasScriptInt(argc, argv, 3, 0));
}

ConsoleConstructor gCanvasGetCursorPos("GuiCanvas", "getCursorPos", canvasGetCursorPos,
                                       "@brief Get the current position of the cursor in screen-space. Note "
                                       "that this position might be outside the Quenor window.",
                                       2, 2);
ConsoleConstructor gCanvasGetRealCursorPos("GuiCanvas", "getRealCursorPos", canvasGetRealCursorPos,
                                           "@brief Get the current position of the cursor.", 2, 2);
ConsoleConstructor gCanvasSetCursorPos("GuiCanvas", "setCursorPos", canvasSetCursorPos, "(Point2I pos)@hide",
                                       3, 3);
ConsoleConstructor gCanvasSetWindowTitle("GuiCanvas", "setWindowTitle", canvasSetWindowTitle,
                                         "@brief Change the title of the OS window.", 3, 3);
// Registered as a canvas method although the function ignores the object, so scripts still call it
// on a canvas and the name sits at index 2.
ConsoleConstructor
    gCanvasFindFirstMatchingMonitor("GuiCanvas", "findFirstMatchingMonitor", canvasFindFirstMatchingMonitor,
                                    "@brief Find the first monitor index that matches the given "
                                    "name.",
                                    3, 3);
ConsoleConstructor gCanvasGetMonitorCount("GuiCanvas", "getMonitorCount", canvasGetMonitorCount,
                                          "@brief Gets the number of monitors attached to the system.", 2, 2);
ConsoleConstructor gCanvasGetMonitorName("GuiCanvas", "getMonitorName", canvasGetMonitorName,
                                         "@brief Gets the name of the requested monitor.", 3, 3);
ConsoleConstructor gCanvasGetMonitorRect("GuiCanvas", "getMonitorRect", canvasGetMonitorRect,
                                         "@brief Gets the region of the requested monitor.", 3, 3);
ConsoleConstructor gCanvasGetVideoMode("GuiCanvas", "getVideoMode", canvasGetVideoMode,
                                       "@brief Gets the current screen mode as a string.", 2, 2);
ConsoleConstructor gCanvasGetModeCount("GuiCanvas", "getModeCount", canvasGetModeCount,
                                       "@brief Gets the number of modes available on this device.", 2, 2);
// The mode index is required, so the default of 0 in the function is not reached through a script
// call that keeps to this count.
ConsoleConstructor gCanvasGetMode("GuiCanvas", "getMode", canvasGetMode,
                                  "@brief Gets information on the specified mode of this device.", 3, 3);
ConsoleConstructor gCanvasToggleFullscreen("GuiCanvas", "toggleFullscreen", canvasToggleFullscreen,
                                           "@brief toggle canvas from fullscreen to windowed mode or back.",
                                           2, 2);
ConsoleConstructor gCanvasClientToScreen("GuiCanvas", "clientToScreen", canvasClientToScreen,
                                         "Translate a coordinate from canvas window-space to screen-space.",
                                         3, 3);
ConsoleConstructor gCanvasScreenToClient("GuiCanvas", "screenToClient", canvasScreenToClient,
                                         "Translate a coordinate from screen-space to canvas window-space.",
                                         3, 3);
ConsoleConstructor
    gCanvasGetWindowPosition("GuiCanvas", "getWindowPosition", canvasGetWindowPosition,
                             "Get the current position of the platform window associated with the "
                             "canvas.",
                             2, 2);
ConsoleConstructor gCanvasSetWindowPosition("GuiCanvas", "setWindowPosition", canvasSetWindowPosition,
                                            "Set the position of the platform window associated with the "
                                            "canvas.",
                                            3, 3);
ConsoleConstructor gCanvasIsFullscreen("GuiCanvas", "isFullscreen", canvasIsFullscreen,
                                       "() - Is this canvas currently fullscreen?", 2, 2);
ConsoleConstructor gCanvasMinimizeWindow("GuiCanvas", "minimizeWindow", canvasMinimizeWindow,
                                         "() - minimize this canvas' window.", 2, 2);
ConsoleConstructor gCanvasIsMinimized("GuiCanvas", "isMinimized", canvasIsMinimized, "()", 2, 2);
ConsoleConstructor gCanvasIsMaximized("GuiCanvas", "isMaximized", canvasIsMaximized, "()", 2, 2);
ConsoleConstructor gCanvasMaximizeWindow("GuiCanvas", "maximizeWindow", canvasMaximizeWindow,
                                         "() - maximize this canvas' window.", 2, 2);
ConsoleConstructor gCanvasRestoreWindow("GuiCanvas", "restoreWindow", canvasRestoreWindow,
                                        "() - restore this canvas' window.", 2, 2);
ConsoleConstructor gCanvasSetFocus("GuiCanvas", "setFocus", canvasSetFocus,
                                   "() - Claim OS input focus for this canvas' window.", 2, 2);
// Width and height are required, which makes the minimum 4. The maximum of 9 leaves room for the
// border argument at index 8, which the usage text does not list.
ConsoleConstructor gCanvasSetVideoMode("GuiCanvas", "setVideoMode", canvasSetVideoMode,
                                       "(int width, int height, bool fullscreen, [int bitDepth], [int "
                                       "refreshRate], [int antialiasLevel] )",
                                       4, 9);
ConsoleConstructor gCanvasShowWindow("GuiCanvas", "showWindow", canvasShowWindow, "", 2, 2);
ConsoleConstructor gCanvasHideWindow("GuiCanvas", "hideWindow", canvasHideWindow, "", 2, 2);
ConsoleConstructor gCanvasSetPlatformCursor("GuiCanvas", "setPlatformCursor", canvasSetPlatformCursor, "", 3,
                                            3);
// Exactly 4 slots: both the name and the id must be given.
ConsoleConstructor gCanvasAddPlatformCursor("GuiCanvas", "addPlatformCursor", canvasAddPlatformCursor, "", 4,
                                            4);
} // namespace
