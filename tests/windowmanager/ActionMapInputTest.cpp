// Keys pressed in a real (offscreen) window reach script through action maps.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "platform/input/input.h"
#include "platform/input/inputEventManager.h"
#include "shim/sdlHeaders.h"
#include "shim/win32/win32Window.h"
#include "sim/actionMap.h"
#include "windowTestSupport.h"

namespace
{
// Builds an offscreen window with the input focus and an event manager behind it, so that pushed
// SDL events travel the same way as real ones. Pushed events wait in the SDL queue until
// pumpMessages() runs.
class ActionMapInput : public test::OffscreenWindows
{
protected:
    void SetUp() override
    {
        // The base class comes first, because the window below is created through its mManager.
        OffscreenWindows::SetUp();
        Sim::init();
        // Noted before create(), since afterwards the pointer no longer tells who made the event
        // manager. TearDown destroys it just when this fixture made it.
        mOwnsManager = gInputEventManager == nullptr;
        InputEventManager::create();
        mWindow = static_cast<Win32Window*>(mManager->createWindow(nullptr, GFXVideoMode()));
        ASSERT_NE(mWindow, nullptr);
        mSdlId = SDL_GetWindowID(mWindow->getHwnd());
        // A window without the focus routes no input, so it is given the focus before any test
        // presses a key.
        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        mManager->pumpMessages();
    }
    void TearDown() override
    {
        // Held bindings are released while the simulation and script engine still exist, because a
        // release can call script.
        ActionMap::releaseAll();
        Sim::shutdown();
        if (mOwnsManager)
            InputEventManager::destroy();
        // The base class goes last, in the reverse order of SetUp.
        OffscreenWindows::TearDown();
    }

    void pushWindowEvent(std::uint8_t code)
    {
        // The event starts zeroed and carries the window id, which is how it finds its window.
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = mSdlId;
        event.window.event = code;
        SDL_PushEvent(&event);
    }
    void pushKey(SDL_Scancode scancode, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = mSdlId;
        // The key is given by scancode alone; the other key fields stay zero.
        event.key.keysym.scancode = scancode;
        SDL_PushEvent(&event);
    }
    /// joystick0 button0 and gamepad0 btn_a, logged as "joy:" and "pad:" with their values.
    static void bindDevices()
    {
        // The handlers append to one shared variable, so the log keeps the order of the calls. The
        // map takes part once it has been pushed, which is the last step.
        Con::evaluateText(R"(function amWinJoy(%v) { $amWinLog = $amWinLog @ "joy:" @ %v @ " "; }
                             function amWinPad(%v) { $amWinLog = $amWinLog @ "pad:" @ %v @ " "; }
                             new ActionMap(amWinDevices);
                             amWinDevices.bind(joystick0, button0, amWinJoy);
                             amWinDevices.bind(gamepad0, btn_a, amWinPad);
                             amWinDevices.push();)");
    }
    static std::string log()
    {
        // The text is copied before the variable is cleared, so each call returns what was added
        // since the previous one.
        std::string text = Con::getVariableText("$amWinLog");
        Con::setVariable("$amWinLog", "");
        return text;
    }

    test::ScriptEngine mEngine;
    Win32Window* mWindow = nullptr;
    std::uint32_t mSdlId = 0;
    bool mOwnsManager = false;
};
} // namespace

TEST_F(ActionMapInput, BoundKeyCallsScriptWithPressAndRelease)
{
    // The map pushed first serves as the global one and amWinMap lies above it. The text entry
    // check at the end of the test depends on that order.
    Con::evaluateText(R"(function amWinFire(%v) { $amWinLog = $amWinLog @ "fire:" @ %v @ " "; }
                         new ActionMap(amWinGlobal); amWinGlobal.push();
                         new ActionMap(amWinMap); amWinMap.bind(keyboard, x, amWinFire); amWinMap.push();)");
    pushKey(SDL_SCANCODE_X, true);
    mManager->pumpMessages();
    EXPECT_EQ(log(), "fire:1 ");
    pushKey(SDL_SCANCODE_X, false);
    mManager->pumpMessages();
    EXPECT_EQ(log(), "fire:0 ");
    // The press leaves a pending release behind, and the key-up must use it up. One left over
    // could call script again later.
    EXPECT_EQ(ActionMap::pendingReleaseCount(), 0u);

    // Keys held when the window loses the focus are released then.
    pushKey(SDL_SCANCODE_X, true);
    // No key-up is pushed here, so the "fire:0 " comes from the loss of focus alone.
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    mManager->pumpMessages();
    EXPECT_EQ(log(), "fire:1 fire:0 ");

    // Text-entry keeps keys from the maps above the global one.
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    mManager->pumpMessages();
    // With text entry on, the press and the release both bypass amWinMap, and the log stays empty.
    mWindow->setTextInput(true);
    pushKey(SDL_SCANCODE_X, true);
    pushKey(SDL_SCANCODE_X, false);
    mManager->pumpMessages();
    EXPECT_EQ(log(), "");
}

TEST_F(ActionMapInput, JoystickAndGamepadEventsReachTheMaps)
{
    bindDevices();
    struct Case
    {
        std::uint32_t deviceType;
        std::uint32_t objType;
        std::uint32_t objInst;
        const char* expected;
    };
    const Case cases[] = {
        {JoystickDeviceType, SI_BUTTON, KEY_BUTTON0, "joy:1 joy:0 "},
        {GamepadDeviceType, SI_BUTTON, XI_A, "pad:1 pad:0 "},
    };
    // The records go straight to the event manager without SDL or a pump, and script has already
    // run when postInputEvent returns. One record serves for both events: the press with value 1
    // logs "joy:1 ", the release with value 0 logs "joy:0 ".
    for (const Case& c : cases)
    {
        InputEventInfo record;
        record.deviceType = c.deviceType;
        record.objType = c.objType;
        record.objInst = c.objInst;
        record.action = SI_MAKE;
        record.fValue = 1.0f;
        gInputEventManager->postInputEvent(record);
        record.action = SI_BREAK;
        record.fValue = 0.0f;
        gInputEventManager->postInputEvent(record);
        EXPECT_EQ(log(), c.expected);
    }

    // Without the focus the window routes nothing.
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    mManager->pumpMessages();
    // The same button press that logged "joy:1 " above, now without the focus, must not reach the
    // map.
    InputEventInfo record;
    record.deviceType = JoystickDeviceType;
    record.objType = SI_BUTTON;
    record.objInst = KEY_BUTTON0;
    record.action = SI_MAKE;
    gInputEventManager->postInputEvent(record);
    EXPECT_EQ(log(), "");
}

TEST_F(ActionMapInput, SdlVirtualDevicesPressTheirBindings)
{
    bindDevices();
    // Set before Input::init() and removed at the end, so that later tests do not find it.
    Con::setVariableText("$enableDirectInput", "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    // A virtual stick with one axis, two buttons and no hat. Both devices are attached before
    // Input::init(), so they are already there when input starts.
    const int stickIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 1, 2, 0);
    ASSERT_GE(stickIndex, 0);
    SDL_Joystick* stick = SDL_JoystickOpen(stickIndex);
    const int padIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(padIndex, 0);
    SDL_Joystick* pad = SDL_JoystickOpen(padIndex);
    Input::init();
    Input::activate();
    ASSERT_TRUE(Input::isActive());
    // The first pass takes in the starting state of the devices, and the log() after it throws
    // away whatever that produced.
    Input::process();
    log();

    SDL_JoystickSetVirtualButton(stick, 0, 1);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    // Press and release each get a pass of their own. Setting a button and clearing it before a
    // single pass would leave no change to see.
    Input::process();
    SDL_JoystickSetVirtualButton(stick, 0, 0);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    Input::process();
    const std::string fired = log();
    // Searched piece by piece, because the order between the two devices is not fixed.
    EXPECT_NE(fired.find("joy:1 "), std::string::npos) << fired;
    EXPECT_NE(fired.find("joy:0 "), std::string::npos) << fired;
    EXPECT_NE(fired.find("pad:1 "), std::string::npos) << fired;
    EXPECT_NE(fired.find("pad:0 "), std::string::npos) << fired;

    // Input lets go of the devices before they are detached and closed below.
    Input::destroy();
    for (SDL_Joystick* joystick : {stick, pad})
    {
        // Detaching needs a device index, while an open joystick knows its instance id. Indexes
        // shift when a device goes, so the index is looked up anew for each joystick, and the id
        // is read before the handle is closed.
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                SDL_JoystickDetachVirtual(i);
        SDL_JoystickClose(joystick);
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    Con::removeVariable("$enableDirectInput");
}
