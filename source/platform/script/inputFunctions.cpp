// Script functions of the platform input: joystick and gamepad switches,
// gamepad state and rumble.
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/stringStack.h"
#include "platform/input/dInputDevice.h"
#include "platform/input/dInputManager.h"
#include "platform/input/input.h"

namespace
{
// Gives scripts their switches and queries for joysticks and gamepads, passing the work to the
// input manager. Most functions first ask this helper for the manager and fall back to a plain
// failure value when it is missing or disabled. The joystick switch itself is kept by Input, while
// activation is done by the manager, so the enable and disable functions have to change both. The
// two functions that look up joysticks need only an existing manager, enabled or not.
DInputManager* enabledManager()
{
    DInputManager* manager = Input::getManager();
    return manager && manager->isEnabled() ? manager : nullptr;
}

// Reads the leading decimal number and ignores what follows: "2.7" gives 2, and text without a
// number gives 0, which as an index means the first controller or joystick.
std::int32_t scriptInt(const ScriptValueRef& value)
{
    return static_cast<std::int32_t>(std::strtol(value.getText(), nullptr, 10));
}
} // namespace

ConsoleFunction(
    enableJoystick, bool, 0, 0,
    "()\n@brief Enables use of the joystick.\n\n@note DirectInput must be enabled and active to use "
    "this function.\n\n@ingroup Input")
{
    DInputManager* manager = enabledManager();
    if (!manager)
        return false;
    // Both must hold for the early return. A joystick that is switched on but not active goes on
    // below, so calling this again retries the activation.
    if (Input::isJoystickEnabled() && manager->isJoystickActive())
        return true;
    Input::setJoystickEnabled(true);
    // While input is inactive only the switch is set, and the call reports success without
    // activating a joystick.
    if (Input::isActive())
    {
        // The result of the activation becomes the switch, so a failed attempt leaves the joystick
        // switched off.
        Input::setJoystickEnabled(manager->activateJoystick());
        if (!Input::isJoystickEnabled())
        {
            Con::warnLine("DirectInput joystick failed to enable!");
            return false;
        }
    }
    Con::printLine("DirectInput joystick enabled.");
    return Input::isJoystickEnabled();
}

ConsoleFunction(
    disableJoystick, void, 0, 0,
    "()\n@brief Disables use of the joystick.\n\n@note DirectInput must be enabled and active to use "
    "this function.\n\n@ingroup Input")
{
    DInputManager* manager = enabledManager();
    // With the switch already off nothing is done and no line is printed, so repeated calls are
    // harmless.
    if (!manager || !Input::isJoystickEnabled())
        return;
    manager->deactivateJoystick();
    Input::setJoystickEnabled(false);
    Con::printLine("DirectInput joystick disabled.");
}

ConsoleFunction(isJoystickEnabled, bool, 0, 0,
                "()\n@brief Queries input manager to see if a joystick is enabled\n\n@return 1 if a joystick "
                "exists and is enabled, 0 if it's not.\n@ingroup Input")
{
    // Reads the switch without asking the manager, so it answers also while the manager is missing
    // or disabled.
    return Input::isJoystickEnabled();
}

ConsoleFunction(enableXInput, bool, 0, 0,
                "()\n@brief Enables XInput for Xbox 360 controllers.\n\n@note XInput is enabled by default. "
                "Disable to use an Xbox 360 Controller as a joystick device.\n\n@ingroup Input")
{
    DInputManager* manager = enabledManager();
    return manager && manager->enableXInput();
}

ConsoleFunction(disableXInput, void, 0, 0,
                "()\n@brief Disables XInput for Xbox 360 controllers.\n\n@ingroup Input")
{
    if (DInputManager* manager = enabledManager())
        manager->disableXInput();
}

ConsoleFunction(
    resetXInput, void, 0, 0,
    "()\n@brief Rebuilds the XInput section of the InputManager\n\nRequests a full refresh of events "
    "for all controllers. Useful when called at the beginning of game code after actionMaps are set "
    "up to hook up all appropriate events.\n\n@ingroup Input")
{
    if (DInputManager* manager = enabledManager())
        manager->resetXInputState();
}

ConsoleFunction(isXInputConnected, bool, 2, 2,
                "( int controllerID )\n@brief Checks to see if an Xbox 360 controller is connected\n\n@param "
                "controllerID Zero-based index of the controller to check.\n@return 1 if the controller is "
                "connected, 0 if it isn't, and 205 if XInput hasn't been initialized.\n\n@ingroup Input")
{
    // Script arguments start at argv[1], and the argument counts given to ConsoleFunction include
    // argv[0]; one controller index therefore makes 2. The result is false as well when there is
    // no enabled manager.
    DInputManager* manager = enabledManager();
    return manager && manager->isXInputConnected(scriptInt(argv[1]));
}

ConsoleFunction(
    getXInputState, std::int32_t, 3, 4,
    "( int controllerID, string property, bool currentD )\n@brief Queries the current state of a "
    "connected Xbox 360 controller.\n\nXInput Properties:\n - XI_THUMBLX, XI_THUMBLY - X and Y axes "
    "of the left thumbstick.\n - XI_THUMBRX, XI_THUMBRY - X and Y axes of the right thumbstick.\n - "
    "XI_LEFT_TRIGGER, XI_RIGHT_TRIGGER - Left and Right triggers.\n - SI_UPOV, SI_DPOV, SI_LPOV, "
    "SI_RPOV - Up, Down, Left, and Right on the directional pad.\n - XI_START, XI_BACK - The Start "
    "and Back buttons.\n - XI_LEFT_THUMB, XI_RIGHT_THUMB - Clicking in the left and right thumbstick."
    "\n - XI_LEFT_SHOULDER, XI_RIGHT_SHOULDER - Left and Right bumpers.\n - XI_A, XI_B , XI_X, XI_Y "
    "- The A, B, X, and Y buttons.\n\n@param controllerID Zero-based index of the controller to "
    "return information about.\n@param property Name of input action being queried, such as "
    "\"XI_THUMBLX\".\n@param current True checks current device in action.\n@return Button queried "
    "- 1 if the button is pressed, 0 if it's not.\n@return Thumbstick queried - Int representing "
    "displacement from rest position.\n@return %Trigger queried - Int from 0 to 255 representing "
    "how far the trigger is pressed.\n\n@ingroup Input")
{
    DInputManager* manager = enabledManager();
    if (!manager)
        return -1;
    // The third argument is optional. The count is tested first, so argv[3] is not touched when
    // the script left it out, and current is then false.
    const bool current = argc > 3 && argv[3].getBool();
    return manager->getXInputState(scriptInt(argv[1]), argv[2].getText(), current);
}

ConsoleFunction(
    echoInputState, void, 0, 0,
    "()\n@brief Prints information to the console stating if DirectInput and a Joystick are enabled "
    "and active.\n\n@ingroup Input")
{
    DInputManager* manager = enabledManager();
    if (!manager)
    {
        Con::printLine("DirectInput is not enabled.");
        return;
    }
    Con::printLine("DirectInput is enabled %s.", Input::isActive() ? "and active" : "but inactive");
    // The words are put together from a prefix and a fixed ending: a joystick switched on but not
    // running prints "- Joystick is enabled and inactive."
    Con::printLine("- Joystick is %sabled and %sactive.", Input::isJoystickEnabled() ? "en" : "dis",
                   manager->isJoystickActive() ? "" : "in");
}

ConsoleFunction(
    rumble, void, 4, 4,
    "(string device, float xRumble, float yRumble)\n@brief Activates the vibration motors in the "
    "specified controller.\n\nThe controller will constantly at it's xRumble and yRumble intensities "
    "until changed or told to stop.\nValid inputs for xRumble/yRumble are [0 - 1].\n@param device "
    "Name of the device to rumble.\n@param xRumble Intensity to apply to the left motor.\n@param "
    "yRumble Intensity to apply to the right motor.\n@note in an Xbox 360 controller, the left motor "
    "is low-frequency, while the right motor is high-frequency\n@ingroup Input")
{
    // The manager is only a condition here, as the rumble call is static and looks up the device
    // by the name it is given. Its result is dropped, so the script is not told whether it worked.
    // Text that is no number counts as intensity 0.
    if (!enabledManager())
    {
        Con::printLine("DirectInput/XInput is not enabled.");
        return;
    }
    (void)DInputManager::rumble(argv[1].getText(), static_cast<float>(std::atof(argv[2].getText())),
                                static_cast<float>(std::atof(argv[3].getText())));
}

ConsoleFunction(isJoystickDetected, bool, 0, 0, "isJoystickDetected()")
{
    // Asks for the manager directly, so joysticks are counted even while the manager is disabled.
    DInputManager* manager = Input::getManager();
    return manager && manager->getJoystickCount() > 0;
}

ConsoleFunction(getJoystickAxes, const char*, 2, 2, "getJoystickAxes( instance )")
{
    DInputManager* manager = Input::getManager();
    if (!manager)
        return "";
    const std::int32_t instance = scriptInt(argv[1]);
    // The sign is tested before the cast, since -1 would turn into 4294967295 as an unsigned
    // index. A negative instance thus ends in the same empty answer as one that is not found.
    DInputDevice* device =
        instance >= 0 ? manager->findJoystick(static_cast<std::uint32_t>(instance)) : nullptr;
    if (!device)
        return "";
    const std::string text = device->getJoystickAxesText();
    // The local string is gone once the function returns, so the script gets a copy in the script
    // string stack's scratch space. The extra byte holds the terminating zero, which the copy
    // below includes: a text of 5 characters takes 6 bytes.
    char* out = gScriptStringStack.reserveScratch(static_cast<std::uint32_t>(text.size() + 1));
    if (!out)
        return "";
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}
