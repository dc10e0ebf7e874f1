// The mouse relay: its class record, field and globals, the nine callbacks
// with their native hooks, and the handlers that raise them.
#include "gui/utility/guiMouseEventCtrl.h"

#include <strings.h>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
// A handler for a GUI mouse event passes a callback name and the event to sendMouseEvent, which
// finds the matching virtual callOn... method in a table; that method raises the script callback
// with modifier, point and click count. The press and release handlers also take or drop the mouse
// lock when mLockMouse is set, and do so before script runs. The static parts describe the class
// to the engine: its record, its type information, the lockMouse field and the modifier globals
// that script compares against.
constexpr const char* kMouseEventDoc = "A control that relays all mouse events to script.";
constexpr const char* kMouseEventTypeDoc =
    "@brief Used to overlaps a 'hot region' where you want to catch inputs with and have specific events "
    "occur "
    "based on individual callbacks.\n\nMouse event callbacks supported by this control are: onMouseUp, "
    "onMouseDown, onMouseMove, onMouseDragged, onMouseEnter, onMouseLeave,\nonRightMouseDown, onRightMouseUp "
    "and "
    "onRightMouseDragged.\n\n@ingroup GuiUtil";
} // namespace

// The record names GuiControl's record as its parent. The text passed here is the short one; the
// longer text with the callback list goes to the type information in staticGetType.
ConcreteClassRep<GuiMouseEventCtrl> GuiMouseEventCtrl::sClassRep("GuiMouseEventCtrl", "TypeGuiMouseEventCtrl",
                                                                 &GuiControl::sClassRep, "Gui Other Script",
                                                                 kMouseEventDoc);
// Starts at -1. The reference type object below receives its address, so the variable must outlive
// that object.
std::int32_t TypeGuiMouseEventCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiMouseEventCtrl> gTypeGuiMouseEventCtrlRef(&TypeGuiMouseEventCtrlRef,
                                                                         "TypeGuiMouseEventCtrlRef");

const EngineTypeInfo* GuiMouseEventCtrl::staticGetType()
{
    // A function-local static is built on the first call and reused afterwards.
    // GuiControl::staticGetType() runs as a constructor argument, so the parent's type information
    // exists before this one refers to it.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiMouseEventCtrl, _Private::_ConcreteClassBase<GuiMouseEventCtrl>>>
        sType("GuiMouseEventCtrl", &EngineExportScope::root(), kMouseEventTypeDoc,
              GuiControl::staticGetType());
    return &*sType;
}

// Publishes the modifier bits as script variables from one table. Repeated calls write the same
// values again, so a script that changed one of these globals loses its change on the next call.
void GuiMouseEventCtrl::setModifierGlobals()
{
    // Left and right keys have a bit of their own, and the plain name is the two bits joined:
    // SHIFT is 1 + 2 = 3, CTRL is 4 + 8 = 12, ALT is 16 + 32 = 48. Script should test with a
    // bitwise and: for a modifier of 9 (LSHIFT and RCTRL), 9 & 12 gives 8, which is non-zero,
    // while 9 == 12 would miss the key.
    static const struct
    {
        const char* name;
        std::int32_t value;
    } kModifiers[] = {
        {"$EventModifier::LSHIFT", 1}, {"$EventModifier::RSHIFT", 2}, {"$EventModifier::SHIFT", 3},
        {"$EventModifier::LCTRL", 4},  {"$EventModifier::RCTRL", 8},  {"$EventModifier::CTRL", 12},
        {"$EventModifier::LALT", 16},  {"$EventModifier::RALT", 32},  {"$EventModifier::ALT", 48},
    };
    for (const auto& modifier : kModifiers)
        Con::setVariableInt(modifier.name, modifier.value);
}

// Adds this class's own field first and the parent's fields after it. The modifier globals are set
// here too, so they appear as part of registering the class and need no instance.
void GuiMouseEventCtrl::registerFields()
{
    beginFieldGroup("Input");
    // The field is bound by its offset in the object, so mLockMouse must stay a plain bool member.
    // The handlers read it at the time of the event, which lets a change from script apply without
    // further notice.
    addTypedField("lockMouse", TypeBool, fieldOffset(&GuiMouseEventCtrl::mLockMouse),
                  "Whether the control should lock the mouse between up and down button events.");
    endFieldGroup("Input");
    Parent::registerFields();
    setModifierGlobals();
}

// ---- Callbacks ------------------------------------------------------------------------

namespace
{
// All nine callbacks share this signature text. It has to agree with the argument types given to
// ENGINE_CALLBACK below, since the text is not derived from them.
constexpr const char* kMousePrototype = "( S32 modifier, Point2I mousePoint, S32 mouseClickCount )";
// Every mouse callback describes its arguments in the same words.
#define QUENOR_MOUSE_EVENT_ARGS                                                                              \
    "\n@param modifier Key that was pressed during this callback. Values are:\n\n"                           \
    "$EventModifier::RSHIFT\n\n$EventModifier::SHIFT\n\n$EventModifier::LCTRL\n\n$EventModifier::RCTRL\n\n"  \
    "$EventModifier::CTRL\n\n$EventModifier::CTRL\n\n$EventModifier::RALT\n\n$EventModifier::ALT\n"          \
    "@param mousePoint X/Y location of the mouse point\n"                                                    \
    "@param mouseClickCount How many mouse clicks have occured for this event\n"
} // namespace

// The macro supplies the object named class_callback_callback, here
// GuiMouseEventCtrl_onMouseDown_callback, which callOnMouseDown raises. Renaming a callback
// therefore means changing this declaration, the callOn... body and the name in the sendMouseEvent
// table together. The shared argument text is joined on by literal concatenation.
ENGINE_CALLBACK(
    GuiMouseEventCtrl, onMouseDown, void, kMousePrototype,
    "Callback that occurs whenever the mouse is pressed down while in this control." QUENOR_MOUSE_EVENT_ARGS,
    std::int32_t, Point2I, std::int32_t);
ENGINE_CALLBACK(
    GuiMouseEventCtrl, onMouseUp, void, kMousePrototype,
    "Callback that occurs whenever the mouse is released while in this control." QUENOR_MOUSE_EVENT_ARGS,
    std::int32_t, Point2I, std::int32_t);
ENGINE_CALLBACK(GuiMouseEventCtrl, onMouseMove, void, kMousePrototype,
                "Callback that occurs whenever the mouse is moved (without dragging) while in this "
                "control." QUENOR_MOUSE_EVENT_ARGS,
                std::int32_t, Point2I, std::int32_t);
ENGINE_CALLBACK(
    GuiMouseEventCtrl, onMouseDragged, void, kMousePrototype,
    "Callback that occurs whenever the mouse is dragged while in this control." QUENOR_MOUSE_EVENT_ARGS,
    std::int32_t, Point2I, std::int32_t);
ENGINE_CALLBACK(GuiMouseEventCtrl, onMouseEnter, void, kMousePrototype,
                "Callback that occurs whenever the mouse enters this control." QUENOR_MOUSE_EVENT_ARGS,
                std::int32_t, Point2I, std::int32_t);
ENGINE_CALLBACK(GuiMouseEventCtrl, onMouseLeave, void, kMousePrototype,
                "Callback that occurs whenever the mouse leaves this control." QUENOR_MOUSE_EVENT_ARGS,
                std::int32_t, Point2I, std::int32_t);
ENGINE_CALLBACK(GuiMouseEventCtrl, onRightMouseDown, void, kMousePrototype,
                "Callback that occurs whenever the right mouse button is pressed while in this "
                "control." QUENOR_MOUSE_EVENT_ARGS,
                std::int32_t, Point2I, std::int32_t);
ENGINE_CALLBACK(GuiMouseEventCtrl, onRightMouseUp, void, kMousePrototype,
                "Callback that occurs whenever the right mouse button is released while in this "
                "control." QUENOR_MOUSE_EVENT_ARGS,
                std::int32_t, Point2I, std::int32_t);
ENGINE_CALLBACK(GuiMouseEventCtrl, onRightMouseDragged, void, kMousePrototype,
                "Callback that occurs whenever the mouse is dragged while in this control with the right "
                "button held." QUENOR_MOUSE_EVENT_ARGS,
                std::int32_t, Point2I, std::int32_t);
#undef QUENOR_MOUSE_EVENT_ARGS

// The nine callOn... methods are virtual and differ just in the callback object they raise. A
// subclass that overrides one intercepts the event before script sees it, because sendMouseEvent
// reaches them through virtual dispatch.
void GuiMouseEventCtrl::callOnMouseDown(std::int32_t modifier, const Point2I& point, std::int32_t clickCount)
{
    // The argument order must match the declared prototype: modifier, point, click count.
    GuiMouseEventCtrl_onMouseDown_callback.raise(this, modifier, point, clickCount);
}

void GuiMouseEventCtrl::callOnMouseUp(std::int32_t modifier, const Point2I& point, std::int32_t clickCount)
{
    GuiMouseEventCtrl_onMouseUp_callback.raise(this, modifier, point, clickCount);
}

void GuiMouseEventCtrl::callOnMouseMove(std::int32_t modifier, const Point2I& point, std::int32_t clickCount)
{
    GuiMouseEventCtrl_onMouseMove_callback.raise(this, modifier, point, clickCount);
}

void GuiMouseEventCtrl::callOnMouseDragged(std::int32_t modifier, const Point2I& point,
                                           std::int32_t clickCount)
{
    GuiMouseEventCtrl_onMouseDragged_callback.raise(this, modifier, point, clickCount);
}

void GuiMouseEventCtrl::callOnMouseEnter(std::int32_t modifier, const Point2I& point, std::int32_t clickCount)
{
    GuiMouseEventCtrl_onMouseEnter_callback.raise(this, modifier, point, clickCount);
}

void GuiMouseEventCtrl::callOnMouseLeave(std::int32_t modifier, const Point2I& point, std::int32_t clickCount)
{
    GuiMouseEventCtrl_onMouseLeave_callback.raise(this, modifier, point, clickCount);
}

void GuiMouseEventCtrl::callOnRightMouseDown(std::int32_t modifier, const Point2I& point,
                                             std::int32_t clickCount)
{
    GuiMouseEventCtrl_onRightMouseDown_callback.raise(this, modifier, point, clickCount);
}

void GuiMouseEventCtrl::callOnRightMouseUp(std::int32_t modifier, const Point2I& point,
                                           std::int32_t clickCount)
{
    GuiMouseEventCtrl_onRightMouseUp_callback.raise(this, modifier, point, clickCount);
}

void GuiMouseEventCtrl::callOnRightMouseDragged(std::int32_t modifier, const Point2I& point,
                                                std::int32_t clickCount)
{
    GuiMouseEventCtrl_onRightMouseDragged_callback.raise(this, modifier, point, clickCount);
}

// Turns a name into a virtual call by a linear search. The name must not be null, because
// strcasecmp reads it at once.
void GuiMouseEventCtrl::sendMouseEvent(const char* name, const GuiInputEvent& event)
{
    using Call = void (GuiMouseEventCtrl::*)(std::int32_t, const Point2I&, std::int32_t);
    // Built once and shared by all instances. A pointer to a virtual member function still
    // dispatches on the object's real class, so overrides of the callOn... methods are honoured
    // from this table.
    static const struct
    {
        const char* name;
        // The entries must share this exact signature; a callback with other arguments would need
        // its own path.
        Call call;
    } kCalls[] = {
        {"onMouseDown", &GuiMouseEventCtrl::callOnMouseDown},
        {"onMouseUp", &GuiMouseEventCtrl::callOnMouseUp},
        {"onMouseMove", &GuiMouseEventCtrl::callOnMouseMove},
        {"onMouseDragged", &GuiMouseEventCtrl::callOnMouseDragged},
        {"onMouseEnter", &GuiMouseEventCtrl::callOnMouseEnter},
        {"onMouseLeave", &GuiMouseEventCtrl::callOnMouseLeave},
        {"onRightMouseDown", &GuiMouseEventCtrl::callOnRightMouseDown},
        {"onRightMouseUp", &GuiMouseEventCtrl::callOnRightMouseUp},
        {"onRightMouseDragged", &GuiMouseEventCtrl::callOnRightMouseDragged},
    };
    // For "ONMOUSEUP" the first entry fails, the second matches without regard to case, and
    // callOnMouseUp gets the event's three values. A name that matches nothing falls out of the
    // loop silently, so a misspelt literal in a handler shows up as a callback that never fires.
    for (const auto& entry : kCalls)
        if (strcasecmp(name, entry.name) == 0)
        {
            (this->*entry.call)(event.modifier, event.mousePoint, event.mouseClickCount);
            // The names are distinct, so one event raises at most one callback.
            return;
        }
}

// ---- Handlers ------------------------------------------------------------------------

void GuiMouseEventCtrl::onMouseDown(const GuiInputEvent& event)
{
    // The lock is taken before the callback, so script already runs with the mouse held by this
    // control.
    if (mLockMouse)
        lockMouse();
    sendMouseEvent("onMouseDown", event);
}

void GuiMouseEventCtrl::onMouseUp(const GuiInputEvent& event)
{
    // Released before the callback, so the script handler can hand the mouse to another control
    // without this one still holding it.
    if (mLockMouse)
        unlockMouse();
    sendMouseEvent("onMouseUp", event);
}

// Movement, drag, enter and leave handlers leave the lock alone; they forward the event and
// nothing else.
void GuiMouseEventCtrl::onMouseMove(const GuiInputEvent& event)
{
    sendMouseEvent("onMouseMove", event);
}

void GuiMouseEventCtrl::onMouseDragged(const GuiInputEvent& event)
{
    sendMouseEvent("onMouseDragged", event);
}

void GuiMouseEventCtrl::onMouseEnter(const GuiInputEvent& event)
{
    sendMouseEvent("onMouseEnter", event);
}

void GuiMouseEventCtrl::onMouseLeave(const GuiInputEvent& event)
{
    sendMouseEvent("onMouseLeave", event);
}

void GuiMouseEventCtrl::onRightMouseDown(const GuiInputEvent& event)
{
    // The right button goes through the same lockMouse and unlockMouse pair as the left, under the
    // same flag.
    if (mLockMouse)
        lockMouse();
    sendMouseEvent("onRightMouseDown", event);
}

void GuiMouseEventCtrl::onRightMouseUp(const GuiInputEvent& event)
{
    // Same order as for the left button: the lock goes first, then script is told.
    if (mLockMouse)
        unlockMouse();
    sendMouseEvent("onRightMouseUp", event);
}

void GuiMouseEventCtrl::onRightMouseDragged(const GuiInputEvent& event)
{
    sendMouseEvent("onRightMouseDragged", event);
}

ENGINE_EXPORT_CREATE(GuiMouseEventCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiMouseEventCtrl);
