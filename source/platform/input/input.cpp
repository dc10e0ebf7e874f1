// The platform input's life: start-up, focus activation and the frame's read.
#include "platform/input/input.h"

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleVariables.h"
#include "core/process.h"
#include "platform/input/dInputManager.h"
#include "platform/input/keyboardLayout.h"
#include "windowmanager/windowKeys.h"

namespace
{
// Everything the functions below share. The subscribed and variableBound flags record what init()
// really set up, so destroy() undoes just that.
struct InputState
{
    // Owned here: created by init() and deleted by destroy(). Pointers obtained through
    // getManager() are invalid after that.
    DInputManager* manager = nullptr;
    bool active = false;
    bool joystickEnabled = true;
    // Carries the joystick state across a loss of focus: deactivate() stores it and activate()
    // reads it. It starts true so the first activation tries the joysticks.
    bool joystickWasActive = true;
    std::uint8_t modifierKeys = 0;
    bool subscribed = false;
    bool variableBound = false;
};

InputState gInput;

constexpr const char* kJoystickEnabledName = "$pref::Input::JoystickEnabled";
} // namespace

namespace Input
{
void init()
{
    Con::printLine("Input Init:");
    // A repeated init() starts from nothing, so there is never a second manager or a second
    // subscription.
    destroy();
    gInput.active = false;
    gInput.joystickWasActive = true;

    auto* manager = new DInputManager;
    if (manager->enable())
    {
        gInput.manager = manager;
        // The console gets the address of the flag, so a script's write changes it directly. The
        // flag has static storage and the variable is removed in destroy().
        Con::addVariable(kJoystickEnabledName, TypeBool, &gInput.joystickEnabled,
                         "If true, the joystick is currently enabled.\n\n@ingroup Input");
        gInput.variableBound = true;
        Con::printLine("   DirectInput enabled.");
    }
    else
    {
        Con::printLine("   DirectInput not enabled.");
        delete manager;
    }

    gInput.modifierKeys = 0;
    KeyboardLayout::build();
    Con::printLine("%s", "");
    Process::notifyProcess(&Input::process, 0.4f);
    gInput.subscribed = true;
}

void destroy()
{
    // The frame callback goes first, so it cannot be called while the manager is being torn down.
    // Each step checks its own flag or pointer, which makes a second call harmless.
    if (gInput.subscribed)
    {
        Process::processSignal().removeDelegate(&Input::process);
        gInput.subscribed = false;
    }
    if (gInput.manager)
    {
        if (gInput.manager->isEnabled())
            gInput.manager->disable();
        delete gInput.manager;
        gInput.manager = nullptr;
    }
    if (gInput.variableBound)
    {
        Con::removeVariable(kJoystickEnabledName);
        gInput.variableBound = false;
    }
    gInput.active = false;
    gInput.joystickEnabled = true;
    gInput.joystickWasActive = true;
}

void activate()
{
    if (!Con::getVariableBool("$enableDirectInput") || !gInput.manager || !gInput.manager->isEnabled() ||
        gInput.active)
        return;
    Con::printLine("Activating DirectInput...");
    gInput.active = true;
    if (gInput.joystickEnabled && gInput.joystickWasActive)
        gInput.manager->activateJoystick();
}

void deactivate()
{
    if (!gInput.manager || !gInput.manager->isEnabled() || !gInput.active)
        return;
    // Must be read before deactivateJoystick(), which sets the manager's flag to false.
    gInput.joystickWasActive = gInput.manager->isJoystickActive();
    gInput.manager->deactivateJoystick();
    gInput.active = false;
    Con::printLine("DirectInput deactivated.");
}

bool isActive()
{
    return gInput.active;
}

// Runs on each process signal but reads devices only between activate() and deactivate().
void process()
{
    if (gInput.manager && gInput.manager->isEnabled() && gInput.active)
        gInput.manager->process();
}

DInputManager* getManager()
{
    return gInput.manager;
}

void setModifierKeys(std::uint8_t modifiers)
{
    gInput.modifierKeys = modifiers;
}

std::uint8_t getModifierKeys()
{
    return gInput.modifierKeys;
}

std::uint32_t getKeyCodeForCharacter(std::uint16_t character)
{
    return Platform::keyCodeForCharacter(character);
}

std::uint16_t getCharacter(std::uint32_t keyCode)
{
    return Platform::characterOfKeyCode(keyCode);
}

bool isJoystickEnabled()
{
    return gInput.joystickEnabled;
}

// Only stores the choice. Joysticks are neither acquired nor released here; activate() looks at
// the flag the next time it runs.
void setJoystickEnabled(bool enabled)
{
    gInput.joystickEnabled = enabled;
}
} // namespace Input

std::uint32_t osKeyToKeyCode(std::uint32_t virtualKey)
{
    return virtualKeyToKeyCode(virtualKey);
}

// Inverts virtualKeyToKeyCode() by trying virtual keys 0 to 255 in order, so when several give the
// same key code the lowest wins. A result of 0 means no match, and a key code of 0 is answered at
// once so that it cannot match a virtual key that has no code.
std::uint32_t keyCodeToOsKey(std::uint32_t keyCode)
{
    if (keyCode == 0)
        return 0;
    for (std::uint32_t virtualKey = 0; virtualKey < 256; ++virtualKey)
        if (virtualKeyToKeyCode(virtualKey) == keyCode)
            return virtualKey;
    return 0;
}
