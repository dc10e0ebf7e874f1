// The input capture control: its class record, waking and sleeping, and the
// filter that turns input events into binding texts.
#include "gui/utility/guiInputCtrl.h"

#include <string>

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "gui/core/guiControlProfile.h"
#include "platform/input/event.h"
#include "sim/actionMap.h"

namespace
{
// Captures input while awake and hands it to script as a device name, an action text and a pressed
// flag. onWake takes the mouse lock and the keyboard focus, and onSleep gives both back. In
// between, onInputEvent sorts each event into a reported press, a reported modifier release or
// neither, and its return value tells the caller whether the event was consumed.
constexpr const char* kInputDoc =
    "A control that locks the mouse and reports all keyboard input events to script.";

// Key codes of lcontrol, rcontrol, lalt, ralt, lshift and rshift.
constexpr std::uint32_t kFirstModifierKey = 113;
constexpr std::uint32_t kLastModifierKey = 118;

// Both ends of the range count: key 118 is a modifier, key 119 is not. The type test comes first
// because the same number on a button does not mean a key.
bool isModifierKey(const InputEventInfo& event)
{
    return event.objType == SI_KEY && event.objInst >= kFirstModifierKey && event.objInst <= kLastModifierKey;
}

std::string keyName(std::uint32_t code)
{
    // An empty result stands for a code without a name, which the two branches of onInputEvent
    // treat differently.
    char name[64] = {};
    return ActionMap::getKeyString(code, name, sizeof(name)) ? std::string(name) : std::string();
}
} // namespace

ConcreteClassRep<GuiInputCtrl> GuiInputCtrl::sClassRep("GuiInputCtrl", "TypeGuiInputCtrl",
                                                       &GuiMouseEventCtrl::sClassRep, "Gui Other Script",
                                                       kInputDoc);
std::int32_t TypeGuiInputCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiInputCtrl> gTypeGuiInputCtrlRef(&TypeGuiInputCtrlRef, "TypeGuiInputCtrlRef");

const EngineTypeInfo* GuiInputCtrl::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiInputCtrl, _Private::_ConcreteClassBase<GuiInputCtrl>>>
        sType("GuiInputCtrl", &EngineExportScope::root(), kInputDoc, GuiMouseEventCtrl::staticGetType());
    return &*sType;
}

void GuiInputCtrl::registerFields()
{
    Parent::registerFields();
    setModifierGlobals();
}

ENGINE_CALLBACK(GuiInputCtrl, onInputEvent, void, "(const char* device, const char* action, bool state )",
                "Callback that occurs when an input is triggered on this control.\n"
                "@param device The device type triggering the input, such as keyboard, mouse, etc\n"
                "@param action The actual event occuring, such as a key or button\n"
                "@param state True if the action is being pressed, false if it is being release\n",
                const char*, const char*, bool);

void GuiInputCtrl::callOnInputEvent(const char* device, const char* action, bool state)
{
    GuiInputCtrl_onInputEvent_callback.raise(this, device, action, state);
}

bool GuiInputCtrl::onWake()
{
    // The fallback has to be in place before the parent wakes. A profile that is already set is
    // kept, and if the lookup finds none the parent wakes without one.
    if (!mProfile)
        if (auto* profile = dynamic_cast<GuiControlProfile*>(Sim::lookupObject("GuiInputCtrlProfile")))
            assignProfile(profile);
    // A failed wake leaves before the lock and the focus are taken, so there is nothing to undo.
    if (!Parent::onWake())
        return false;
    // While the GUI is being edited, a lock would keep the mouse from the editor.
    if (!isDesignTime())
        lockMouse();
    setFirstResponder();
    return true;
}

void GuiInputCtrl::onSleep()
{
    Parent::onSleep();
    unlockMouse();
    clearFirstResponder();
}

bool GuiInputCtrl::onInputEvent(const InputEventInfo& event)
{
    // The texts are our own copies: the callback's script may reuse any
    // shared return buffer while it runs.
    if (event.action == SI_MAKE && (event.objType == SI_BUTTON || event.objType == SI_POV ||
                                    (event.objType == SI_KEY && !isModifierKey(event))))
    {
        char device[ActionMap::DeviceNameCapacity] = {};
        // A device without a name is not reported, and the event stays available to others.
        if (!ActionMap::getDeviceName(event.deviceType, static_cast<std::uint32_t>(event.deviceInst), device))
            return false;
        // A press without a key name is still reported and consumed, with an empty action and no
        // modifier prefix, so script can receive an empty text.
        const std::string key = keyName(event.objInst);
        const std::string action = key.empty() ? key : ActionMap::getModifierText(event.modifier) + key;
        callOnInputEvent(device, action.c_str(), true);
        return true;
    }
    // Modifiers are reported on release only. Pressing key 113 fails both tests and returns false;
    // letting it go arrives here and reports its name with state false.
    if (event.action == SI_BREAK && isModifierKey(event))
    {
        const std::string action = keyName(event.objInst);
        // Unlike a press, a release without a name is passed on unreported.
        if (action.empty())
            return false;
        callOnInputEvent("keyboard", action.c_str(), false);
        return true;
    }
    // Modifier presses and releases of ordinary keys, buttons and POV switches end here
    // unconsumed.
    return false;
}

ENGINE_EXPORT_CREATE(GuiInputCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiInputCtrl);
