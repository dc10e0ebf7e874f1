// The canvas's script face: its fields, methods and the single-instance guard.
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "console/console.h"
#include "console/consoleConstructor.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/engineAPI.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiCursor.h"
#include "platform/platformInstance.h"

const EngineTypeInfo* GuiCanvas::staticGetType()
{
    static EngineClassTypeInfo<GuiCanvas, _Private::_ConcreteClassBase<GuiCanvas>> sType(
        "GuiCanvas", &EngineExportScope::root(),
        "@brief A canvas on which rendering occurs: it shows one content control and dialogs in "
        "layers in front of it, and redraws the regions marked dirty.",
        GuiControl::staticGetType());
    return &sType;
}

const EngineTypeInfo* GuiCanvas::getType() const
{
    return staticGetType();
}

void GuiCanvas::registerFields()
{
    using C = GuiCanvas;
    beginFieldGroup("Mouse Handling");
    addTypedField("alwaysHandleMouseButtons", TypeBool, fieldOffset(&C::mAlwaysHandleMouseButtons),
                  "Deal with mouse buttons, even if the cursor is hidden.");
    endFieldGroup("Mouse Handling");
    beginFieldGroup("Canvas Rendering");
    addGuardedField("numFences", TypeS32, fieldOffset(&C::mNumFences), &C::setNumFencesField, nullptr,
                    "The number of GFX fences to use.");
    addTypedField("displayWindow", TypeBool, fieldOffset(&C::mDisplayWindow),
                  "Controls if the canvas window is rendered or not.");
    endFieldGroup("Canvas Rendering");
    GuiControl::registerFields();
}

namespace
{
GuiCanvas* canvasScriptSelf(SimObject* object)
{
    return dynamic_cast<GuiCanvas*>(object);
}

const char* canvasScriptText(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    return i < argc ? argv[i].getText() : "";
}

GuiControl* canvasScriptControl(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    return i < argc ? dynamic_cast<GuiControl*>(Sim::lookupObject(argv[i].getText())) : nullptr;
}

std::int32_t canvasScriptInt(std::int32_t argc, ScriptValueRef* argv, std::int32_t i, std::int32_t fallback)
{
    return i < argc ? static_cast<std::int32_t>(std::strtol(argv[i].getText(), nullptr, 10)) : fallback;
}

const char* canvasScriptPoint(const Point2I& point)
{
    return EngineAPI::storeScriptResult(String::format("%d %d", point.x, point.y));
}

std::int32_t canvasGetContent(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiCanvas* self = canvasScriptSelf(object);
    GuiControl* content = self ? self->getContent() : nullptr;
    return content ? static_cast<std::int32_t>(content->getId()) : -1;
}

void canvasSetContent(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiCanvas* self = canvasScriptSelf(object);
    GuiControl* control = canvasScriptControl(argc, argv, 2);
    if (!self)
        return;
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
    const bool center = argc > 4 && argv[4].getBool();
    self->pushDialogControl(control, canvasScriptInt(argc, argv, 3, 0), center);
}

void canvasPopDialog(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiCanvas* self = canvasScriptSelf(object);
    if (!self)
        return;
    if (GuiControl* control = canvasScriptControl(argc, argv, 2))
        self->popDialogControl(control);
    else
        self->popDialogLayer(0);
}

void canvasPopLayer(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->popDialogLayer(canvasScriptInt(argc, argv, 2, 0));
}

void canvasCursorOn(SimObject* object, std::int32_t, ScriptValueRef*)
{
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
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->setMenuBar(canvasScriptControl(argc, argv, 2));
}

bool canvasExcludeOtherInstance(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    // The platform guard checks the identifier's shape before it becomes
    // part of a lock file's name.
    return Platform::excludeOtherInstances(canvasScriptText(argc, argv, 1));
}

void canvasRescaleFonts(SimObject*, std::int32_t, ScriptValueRef*)
{
    auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("RescalingTextSet"));
    if (!set || set->size() == 0)
        return;
    const char* text = Con::getVariableText("$pref::Video::fontScale");
    const float scale = (text && *text) ? std::strtof(text, nullptr) : 1.0f;
    for (std::uint32_t i = 0; i < set->size(); ++i)
    {
        auto* profile = dynamic_cast<GuiControlProfile*>(set->at(i));
        if (!profile)
            continue;
        profile->incLoadCount();
        profile->rescaleFont(scale);
        profile->decLoadCount();
    }
}

ConsoleConstructor gCanvasGetContent("GuiCanvas", "getContent", canvasGetContent,
                                     "@brief Get the GuiControl which is being used as the content.", 2, 2);
ConsoleConstructor gCanvasSetContent("GuiCanvas", "setContent", canvasSetContent,
                                     "@brief Set the content of the canvas to a specified control.", 3, 3);
ConsoleConstructor gCanvasPushDialog("GuiCanvas", "pushDialog", canvasPushDialog,
                                     "(GuiControl ctrl, int layer=0, bool center=false)@hide", 3, 5);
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
ConsoleConstructor gCanvasGetMouseControl("GuiCanvas", "getMouseControl", canvasGetMouseControl,
                                          "@brief Gets the gui control under the mouse.", 2, 2);
ConsoleConstructor gCanvasGetExtent("GuiCanvas", "getExtent", canvasGetExtent,
                                    "@brief Returns the dimensions of the canvas", 2, 2);
ConsoleConstructor gCanvasSetMenuBar("GuiCanvas", "setMenuBar", canvasSetMenuBar, "", 3, 3);
ConsoleConstructor gCanvasRescaleFonts(nullptr, "rescaleFonts", canvasRescaleFonts, "", 1, 1);
ConsoleConstructor
    gCanvasExcludeOtherInstance(nullptr, "excludeOtherInstance", canvasExcludeOtherInstance,
                                "@brief Used to exclude/prevent all other instances using the same "
                                "identifier specified",
                                2, 2);
} // namespace

namespace
{
void canvasCursorClick(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiCanvas* self = canvasScriptSelf(object);
    if (!self)
        return;
    const char* down = canvasScriptText(argc, argv, 3);
    const bool isDown = strcasecmp(down, "true") == 0 || std::strtod(down, nullptr) != 0.0;
    self->cursorClick(canvasScriptInt(argc, argv, 2, 0), isDown);
}

void canvasCursorNudge(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiCanvas* self = canvasScriptSelf(object))
        self->cursorNudge(std::strtof(canvasScriptText(argc, argv, 2), nullptr),
                          std::strtof(canvasScriptText(argc, argv, 3), nullptr));
}

ConsoleConstructor gCanvasCursorClick("GuiCanvas", "cursorClick", canvasCursorClick, "", 4, 4);
ConsoleConstructor gCanvasCursorNudge("GuiCanvas", "cursorNudge", canvasCursorNudge, "", 4, 4);
} // namespace
