// The button base's face to the script engine: its callbacks with their
// native hooks, its script methods and its engine exports.
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "gui/buttons/guiButtonBaseCtrl.h"
#include "gui/core/guiExportCall.h"

// Connects the button to script in both directions. Outward, the input code calls the virtual
// callOn methods, and each raises the callback object declared here for its event. Inward, script
// reaches the button through console methods, which take an object and text arguments, and through
// engine exports, which take a typed pointer. Both inward routes end in the same public methods of
// the button, so their effects are equal and only argument handling and defaults live here.
ENGINE_CALLBACK(GuiButtonBaseCtrl, onMouseDown, void, "void onMouseDown()",
                "If #useMouseEvents is true, this is called when the left mouse button is pressed on an "
                "(active) button.");
ENGINE_CALLBACK(GuiButtonBaseCtrl, onMouseUp, void, "void onMouseUp()",
                "If #useMouseEvents is true, this is called when the left mouse button is release over an "
                "(active) button.");
ENGINE_CALLBACK(GuiButtonBaseCtrl, onClick, void, "void onClick()",
                "Called when the primary action of the button is triggered (e.g. by a left mouse click).");
ENGINE_CALLBACK(GuiButtonBaseCtrl, onRightClick, void, "void onRightClick()",
                "Called when the right mouse button is clicked on the button.");
ENGINE_CALLBACK(GuiButtonBaseCtrl, onDoubleClick, void, "void onDoubleClick()",
                "Called when the left mouse button is double-clicked on the button.");
ENGINE_CALLBACK(GuiButtonBaseCtrl, onMouseEnter, void, "void onMouseEnter()",
                "If #useMouseEvents is true, this is called when the mouse cursor moves over the button.");
ENGINE_CALLBACK(GuiButtonBaseCtrl, onMouseLeave, void, "void onMouseLeave()",
                "If #useMouseEvents is true, this is called when the mouse cursor moves off the button.");
ENGINE_CALLBACK(GuiButtonBaseCtrl, onMouseDragged, void, "void onMouseDragged()",
                "If #useMouseEvents is true, this is called when a left mouse button drag is detected.");

// Raised before the mouse is locked and before mDepressed is set, so a handler still sees the
// button as not pressed. The mUseMouseEvents test is the caller's job; calling this directly skips
// it.
void GuiButtonBaseCtrl::callOnMouseDown()
{
    GuiButtonBaseCtrl_onMouseDown_callback.raise(this);
}

// Comes before the click: on a normal release a handler runs with mDepressed still set, and
// onClick follows only if the button survives.
void GuiButtonBaseCtrl::callOnMouseUp()
{
    GuiButtonBaseCtrl_onMouseUp_callback.raise(this);
}

// The state and its variable are already updated when this runs. Being virtual, it lets a derived
// button replace or extend the script call without touching onAction.
void GuiButtonBaseCtrl::callOnClick()
{
    GuiButtonBaseCtrl_onClick_callback.raise(this);
}

// The one mouse callback besides the double click that is raised without a look at
// mUseMouseEvents.
void GuiButtonBaseCtrl::callOnRightClick()
{
    GuiButtonBaseCtrl_onRightClick_callback.raise(this);
}

// Raised on the second press, not on its release, and ahead of the alternative command, which is
// skipped if the handler deletes the button.
void GuiButtonBaseCtrl::callOnDoubleClick()
{
    GuiButtonBaseCtrl_onDoubleClick_callback.raise(this);
}

// Runs before mHighlighted is set, so a handler that asks gets the state from before the cursor
// entered.
void GuiButtonBaseCtrl::callOnMouseEnter()
{
    GuiButtonBaseCtrl_onMouseEnter_callback.raise(this);
}

// The counterpart of the enter callback: mHighlighted is not yet cleared while the handler runs.
void GuiButtonBaseCtrl::callOnMouseLeave()
{
    GuiButtonBaseCtrl_onMouseLeave_callback.raise(this);
}

// Raised for each drag event once the threshold has been passed, not just for the first.
void GuiButtonBaseCtrl::callOnMouseDragged()
{
    GuiButtonBaseCtrl_onMouseDragged_callback.raise(this);
}

namespace
{
// Gives null for a null object or one of another class; the console functions below then do
// nothing or return an empty or false result.
GuiButtonBaseCtrl* buttonSelf(SimObject* object)
{
    return dynamic_cast<GuiButtonBaseCtrl*>(object);
}

// A missing argument becomes empty text, so callers never index past argc.
const char* buttonArg(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    return i < argc ? argv[i].getText() : "";
}

void buttonScriptPerformClick(SimObject* object, std::int32_t, ScriptValueRef*)
{
    // Goes straight to onAction: no press, no sound and no mouse callbacks. An inactive button
    // ignores it there.
    if (GuiButtonBaseCtrl* self = buttonSelf(object))
        self->onAction();
}

void buttonScriptSetText(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    // The script's own arguments start at index 2; the two entries before it belong to the call
    // itself.
    if (GuiButtonBaseCtrl* self = buttonSelf(object))
        self->setText(buttonArg(argc, argv, 2));
}

void buttonScriptSetTextID(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    // Text picks the overload that looks up a named variable, so the argument is a name such as
    // "idOk" and not a number.
    if (GuiButtonBaseCtrl* self = buttonSelf(object))
        self->setTextID(buttonArg(argc, argv, 2));
}

const char* buttonScriptGetText(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiButtonBaseCtrl* self = buttonSelf(object);
    // The pointer belongs to the button's interned label, so nothing has to be freed.
    return self ? self->getText() : "";
}

void buttonScriptSetStateOn(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    // Without an argument the call means on. With one, the text rule applies: "true" or "1" turns
    // the button on, "0" or "" turns it off.
    if (GuiButtonBaseCtrl* self = buttonSelf(object))
        self->setStateOn(argc > 2 ? guiButtonTextIsTrue(argv[2].getText()) : true);
}

bool buttonScriptGetStateOn(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiButtonBaseCtrl* self = buttonSelf(object);
    return self && self->getStateOn();
}

void buttonScriptResetState(SimObject* object, std::int32_t, ScriptValueRef*)
{
    // Ends the pressed and highlighted look; a toggled-on button stays on.
    if (GuiButtonBaseCtrl* self = buttonSelf(object))
        self->resetState();
}

// The last two numbers are the least and greatest argument count, including the two leading
// entries. A method without arguments therefore has 2, 2.
ConsoleConstructor gButtonPerformClick("GuiButtonBaseCtrl", "performClick", buttonScriptPerformClick,
                                       "() Simulate a click on the button.\n"
                                       "This method will trigger the button's action just as if the button had "
                                       "been pressed by the user.",
                                       2, 2);
// Exactly one argument of its own: 3 entries in all.
ConsoleConstructor gButtonSetText("GuiButtonBaseCtrl", "setText", buttonScriptSetText,
                                  "( string text ) Set the text displayed on the button's label.", 3, 3);
ConsoleConstructor gButtonSetTextID("GuiButtonBaseCtrl", "setTextID", buttonScriptSetTextID,
                                    "( string id ) Set the text displayed on the button's label using a "
                                    "string from the string table assigned to the control.",
                                    3, 3);
ConsoleConstructor gButtonGetText("GuiButtonBaseCtrl", "getText", buttonScriptGetText,
                                  "() Get the text display on the button's label (if any).", 2, 2);
// The range 2 to 3 makes isOn optional, which is why its function tests argc.
ConsoleConstructor gButtonSetStateOn("GuiButtonBaseCtrl", "setStateOn", buttonScriptSetStateOn,
                                     "( bool isOn=true ) For toggle or radio buttons, set whether the button "
                                     "is currently activated or not.  For radio buttons, toggling a button on "
                                     "will toggle all other radio buttons in its group to off.",
                                     2, 3);
ConsoleConstructor gButtonGetStateOn("GuiButtonBaseCtrl", "getStateOn", buttonScriptGetStateOn,
                                     "() Test whether the button is currently toggled on.", 2, 2);
ConsoleConstructor gButtonResetState("GuiButtonBaseCtrl", "resetState", buttonScriptResetState,
                                     "() Reset the mousing state of the button.", 2, 2);

// This and the other exports with no result hand their work to guiExportDo as a lambda on the
// button, so the call passes through one shared place.
void exportPerformClick(GuiButtonBaseCtrl* self)
{
    guiExportDo(self, [](GuiButtonBaseCtrl& c) { c.onAction(); });
}

void exportSetText(GuiButtonBaseCtrl* self, String text)
{
    // The String parameter owns the characters while setText interns them.
    guiExportDo(self, [&](GuiButtonBaseCtrl& c) { c.setText(text.c_str()); });
}

void exportSetTextID(GuiButtonBaseCtrl* self, String id)
{
    // Takes a variable name, as the console method does.
    guiExportDo(self, [&](GuiButtonBaseCtrl& c) { c.setTextID(id.c_str()); });
}

String exportGetText(GuiButtonBaseCtrl* self)
{
    // Tests for null itself and returns an owned String, so the caller's text does not depend on
    // the button staying alive.
    return self ? String(self->getText()) : String();
}

void exportSetStateOn(GuiButtonBaseCtrl* self, bool isOn)
{
    guiExportDo(self, [&](GuiButtonBaseCtrl& c) { c.setStateOn(isOn); });
}

bool exportGetStateOn(GuiButtonBaseCtrl* self)
{
    // The false is the fallback result handed to guiExportCall.
    return guiExportCall(self, false, [](GuiButtonBaseCtrl& c) { return c.getStateOn(); });
}

void exportResetState(GuiButtonBaseCtrl* self)
{
    guiExportDo(self, [](GuiButtonBaseCtrl& c) { c.resetState(); });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiButtonBaseCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiButtonBaseCtrl);
// The METHOD0 form is for methods that take nothing beyond the object.
ENGINE_EXPORT_METHOD0(GuiButtonBaseCtrl, performClick, exportPerformClick, "void performClick()",
                      "Simulate a click on the button.");
ENGINE_EXPORT_METHOD(GuiButtonBaseCtrl, setText, exportSetText, "void setText( const char* text )",
                     "Set the text displayed on the button's label.");
ENGINE_EXPORT_METHOD(GuiButtonBaseCtrl, setTextID, exportSetTextID, "void setTextID( const char* id )",
                     "Set the text displayed on the button's label using a string from the string table.");
ENGINE_EXPORT_METHOD0(GuiButtonBaseCtrl, getText, exportGetText, "const char* getText()",
                      "Get the text display on the button's label (if any).");
// The trailing true is the default for isOn and matches the console method, where a missing
// argument also means on.
ENGINE_EXPORT_METHOD(GuiButtonBaseCtrl, setStateOn, exportSetStateOn, "void setStateOn( bool isOn )",
                     "For toggle or radio buttons, set whether the button is currently activated or not.",
                     true);
ENGINE_EXPORT_METHOD0(GuiButtonBaseCtrl, getStateOn, exportGetStateOn, "bool getStateOn()",
                      "Test whether the button is currently toggled on.");
ENGINE_EXPORT_METHOD0(GuiButtonBaseCtrl, resetState, exportResetState, "void resetState()",
                      "Reset the mousing state of the button.");
