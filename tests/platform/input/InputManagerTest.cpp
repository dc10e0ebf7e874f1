// The gamepad slots, input activation and the script functions of the
// input manager, with gamepads played by a scripted gamepad layer.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "console/console.h"
#include "console/runtime/consoleVariables.h"
#include "core/process.h"
#include "platform/input/dInputDevice.h"
#include "platform/input/dInputManager.h"
#include "platform/input/input.h"
#include "platform/input/inputTestSupport.h"
#include "shim/sdlHeaders.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"

namespace
{
// Four gamepad slots whose state and motors the test owns.
struct ScriptedGamepads
{
    std::array<bool, 4> plugged{};
    std::array<SdlInput::GamepadState, 4> states{};
    // Calls to getState() for each slot, whether or not a pad is plugged in.
    std::array<int, 4> reads{};
    // The last setting that reached a plugged pad, left then right; the slot is not kept.
    std::array<std::uint16_t, 2> motors{};
    std::uint32_t now = 1000;

    // The gamepad interface takes plain function pointers, which carry no state, so the callbacks
    // reach the running test through this pointer. They use it unchecked: it has to be set
    // whenever the override is in place.
    static ScriptedGamepads* current;
    static bool getState(std::uint32_t slot, SdlInput::GamepadState* state)
    {
        // Counted before the check for a pad, because the probes of empty slots are what one test
        // measures.
        ++current->reads[slot];
        if (!current->plugged[slot])
            return false;
        *state = current->states[slot];
        return true;
    }
    static bool setState(std::uint32_t slot, std::uint16_t left, std::uint16_t right)
    {
        if (!current->plugged[slot])
            return false;
        current->motors = {left, right};
        return true;
    }
    static std::uint32_t tick() { return current->now; }
};
ScriptedGamepads* ScriptedGamepads::current = nullptr;
constexpr SdlInput::GamepadApi kScriptedApi{&ScriptedGamepads::getState, &ScriptedGamepads::setState};

class Gamepads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the override is installed, so no callback can run without it.
        ScriptedGamepads::current = &mPads;
        SdlInput::setGamepadApiOverride(&kScriptedApi);
        DInputManager::setTickSource(&ScriptedGamepads::tick);
    }
    void TearDown() override
    {
        // Disabled while the scripted functions still work. The pointer they depend on is cleared
        // last.
        mManager.disable();
        SdlInput::setGamepadApiOverride(nullptr);
        DInputManager::setTickSource(nullptr);
        ScriptedGamepads::current = nullptr;
    }
    int totalReads() const { return mPads.reads[0] + mPads.reads[1] + mPads.reads[2] + mPads.reads[3]; }

    ScriptedGamepads mPads;
    test::InputEventLog mLog;
    DInputManager mManager;
};

// Turns $enableDirectInput on or off for a test and removes it afterwards.
struct DirectInputSwitch
{
    // Set as text, the way a script would. The destructor removes the variable, so later tests
    // find it undefined again and not merely zero.
    explicit DirectInputSwitch(bool on) { Con::setVariableText("$enableDirectInput", on ? "1" : "0"); }
    ~DirectInputSwitch() { Con::removeVariable("$enableDirectInput"); }
};
} // namespace

TEST_F(Gamepads, AnUnpluggedGamepadBreaksOnceAndIsProbedRarely)
{
    ASSERT_TRUE(mManager.enable());
    mManager.process();
    // The first round reports every slot, the empty ones as a break of XI_CONNECT, so listeners
    // start from a known state.
    ASSERT_EQ(mLog.events.size(), 4u);
    for (std::uint32_t slot = 0; slot < 4; ++slot)
        EXPECT_EQ(mLog.events[slot],
                  (test::PostedEvent{slot, 0.0f, GamepadDeviceType, SI_BUTTON, XI_CONNECT, SI_BREAK}));
    EXPECT_EQ(totalReads(), 4);

    mLog.events.clear();
    struct Frame
    {
        std::uint32_t now;
        int reads; // reads after the frame
    };
    // Empty slots are probed one at a time, at least 250 ticks apart. After the reads at 1000,
    // 1249 is too early and 1250 allows one read. The next is due from 1500, so 1300 reads nothing
    // and 1520 reads one. A second frame at the same tick adds none.
    const Frame frames[] = {{1000, 4}, {1249, 4}, {1250, 5}, {1250, 5}, {1300, 5}, {1520, 6}, {1520, 6}};
    for (const Frame& frame : frames)
    {
        mPads.now = frame.now;
        mManager.process();
        EXPECT_EQ(totalReads(), frame.reads) << frame.now;
    }
    // Finding a slot still empty is no change and is not posted again.
    EXPECT_TRUE(mLog.events.empty());
    EXPECT_FALSE(mManager.isXInputConnected(0));
}

TEST_F(Gamepads, AResetPostsEveryControlOfConnectedPads)
{
    mPads.plugged[1] = true;
    // 16384 is half of a thumb's reach and posts 0.5; a trigger at 255 is fully pressed and posts
    // 1.0. In 0x8001 the lowest bit is the pad's up direction and the highest is Y.
    mPads.states[1].thumbLX = 16384;
    mPads.states[1].rightTrigger = 255;
    mPads.states[1].buttons = 0x8001;
    ASSERT_TRUE(mManager.enable());
    mManager.process();
    // connect, four thumbs, two triggers, fourteen buttons
    const std::vector<test::PostedEvent> first = [&]
    {
        // Leaves out the breaks posted for the three empty slots, so the indices below count this
        // pad's events only.
        std::vector<test::PostedEvent> events;
        for (const test::PostedEvent& event : mLog.events)
            if (event.deviceInstance == 1)
                events.push_back(event);
        return events;
    }();
    // 1 + 4 + 2 + 14 = 21. Thumbs take indices 1 to 4, triggers 5 and 6, buttons 7 to 20.
    ASSERT_EQ(first.size(), 21u);
    // The connect event carries the value 0 although its action is a make, so listeners must look
    // at the action.
    EXPECT_EQ(first[0], (test::PostedEvent{1, 0.0f, GamepadDeviceType, SI_BUTTON, XI_CONNECT, SI_MAKE}));
    EXPECT_EQ(first[1], (test::PostedEvent{1, 0.5f, GamepadDeviceType, SI_AXIS, XI_THUMBLX, SI_MOVE}));
    EXPECT_EQ(first[6], (test::PostedEvent{1, 1.0f, GamepadDeviceType, SI_AXIS, XI_RIGHT_TRIGGER, SI_MOVE}));
    EXPECT_EQ(first[7], (test::PostedEvent{1, 1.0f, GamepadDeviceType, SI_BUTTON, SI_DPAD_UP, SI_MAKE}));
    EXPECT_EQ(first[20], (test::PostedEvent{1, 1.0f, GamepadDeviceType, SI_BUTTON, XI_Y, SI_MAKE}));
    EXPECT_TRUE(mManager.isXInputConnected(1));

    mLog.events.clear();
    // Unlike the axes of a joystick, those of a gamepad are posted only when they change.
    mManager.process();
    EXPECT_TRUE(mLog.events.empty());

    // Clears just the lowest bit. Y stays held and must not be posted again.
    mPads.states[1].buttons = 0x8000;
    mManager.process();
    ASSERT_EQ(mLog.events.size(), 1u);
    EXPECT_EQ(mLog.events[0],
              (test::PostedEvent{1, 0.0f, GamepadDeviceType, SI_BUTTON, SI_DPAD_UP, SI_BREAK}));

    mLog.events.clear();
    // Forgets what was posted, so the next round sends all 21 events of the pad again although
    // nothing has moved. The empty slots add none this time.
    mManager.resetXInputState();
    mManager.process();
    EXPECT_EQ(mLog.ofCode(XI_CONNECT).size(), 1u);
    EXPECT_EQ(mLog.events.size(), 21u);
}

TEST_F(Gamepads, ThumbsRestingInTheDeadZoneReadZero)
{
    mPads.plugged[0] = true;
    // The left stick rests at 7000 on both axes and reads zero. The right one has the same 7000 on
    // X, but with 9000 on Y it is kept as it is.
    mPads.states[0].thumbLX = 7000;
    mPads.states[0].thumbLY = -7000;
    mPads.states[0].thumbRX = 7000;
    mPads.states[0].thumbRY = 9000;
    mPads.states[0].buttons = 0x1000;
    ASSERT_TRUE(mManager.enable());
    mManager.process();
    struct Case
    {
        const char* property;
        std::int32_t value;
    };
    // Values come back as raw integers, unlike the scaled ones in events. Names ignore case, and
    // an unknown name gives -1.
    const Case cases[] = {{"XI_THUMBLX", 0},     {"xi_thumbly", 0},  {"XI_THUMBRX", 7000},
                          {"XI_THUMBRY", 9000},  {"XI_A", 1},        {"xi_a", 1},
                          {"XI_B", 0},           {"XI_NOTHING", -1}, {"SI_UPOV", 0},
                          {"XI_LEFT_TRIGGER", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(mManager.getXInputState(0, c.property, true), c.value) << c.property;
    // False asks for the reading before the current one. Only one round has run, so A was not yet
    // down.
    EXPECT_EQ(mManager.getXInputState(0, "XI_A", false), 0); // the reading before
    // Slots outside 0 to 3 give -1 at either end, the same answer as for an unknown name.
    EXPECT_EQ(mManager.getXInputState(5, "XI_A", true), -1);
    EXPECT_EQ(mManager.getXInputState(-1, "XI_A", true), -1);
    EXPECT_FALSE(mManager.isXInputConnected(4));
}

TEST_F(Gamepads, RumbleOfAGamepadSetsItsMotors)
{
    mPads.plugged[0] = true;
    // rumble() is static and is given no manager, so the test brings up the one Input owns; the
    // fixture's own stays disabled.
    Input::init();
    ASSERT_NE(Input::getManager(), nullptr);
    EXPECT_TRUE(DInputManager::rumble("gamepad0", 0.5f, 2.0f));
    // 0.5 * 65535 is 32767.5, cut off to 32767. The 2.0 is first clamped to 1 and gives 65535.
    EXPECT_EQ(mPads.motors[0], 32767);
    EXPECT_EQ(mPads.motors[1], 65535);
    // The name is well formed, but there are only four slots.
    EXPECT_FALSE(DInputManager::rumble("gamepad7", 1.0f, 1.0f));

    test::LogCapture log;
    // Three ways to fail, each with its own message: a name that is unknown, a known device that
    // cannot rumble, and a joystick that is not there.
    EXPECT_FALSE(DInputManager::rumble("foo", 1.0f, 1.0f));
    EXPECT_FALSE(DInputManager::rumble("keyboard", 1.0f, 1.0f));
    EXPECT_FALSE(DInputManager::rumble("joystick3", 1.0f, 1.0f));
    EXPECT_TRUE(log.contains("DInputManager::rumble: unknown device: foo"));
    EXPECT_TRUE(log.contains("DInputManager::rumble - only supports joystick and xinput/gamepad devices"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "DInputManager::rumbleJoystick - Couldn't find device to rumble! This should never "
                     "happen!\n"));
    // Ends Input's manager before TearDown() takes the scripted functions away.
    Input::destroy();
}

TEST_F(Gamepads, InputIsReadOnlyWhileActivated)
{
    mPads.plugged[0] = true;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    // Attached before Input::init(), so that the manager finds it when it enumerates.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 1, 0, 0);
    ASSERT_GE(index, 0);
    Input::init();
    DInputManager* manager = Input::getManager();
    ASSERT_NE(manager, nullptr);
    DInputDevice* joystick = manager->findJoystick(0);
    ASSERT_NE(joystick, nullptr);
    {
        // With the variable at 0, activate() changes nothing, and process() must not even ask the
        // gamepads: the read count stays at zero.
        DirectInputSwitch off(false);
        Input::activate();
        EXPECT_FALSE(Input::isActive());
        Input::process();
        EXPECT_TRUE(mLog.events.empty());
        EXPECT_EQ(totalReads(), 0);
    }
    {
        DirectInputSwitch on(true);
        test::LogCapture log;
        Input::activate();
        EXPECT_TRUE(Input::isActive());
        EXPECT_TRUE(joystick->isAcquired());
        EXPECT_TRUE(log.contains("Activating DirectInput..."));
        // Once active, input runs off the process signal; no direct call to Input::process() is
        // needed.
        Process::processSignal().notify();
        // All four slots report, and the first is a make because only slot 0 is plugged in.
        ASSERT_EQ(mLog.ofCode(XI_CONNECT).size(), 4u);
        EXPECT_EQ(mLog.ofCode(XI_CONNECT)[0].action, SI_MAKE);
        EXPECT_EQ(mLog.ofCode(SI_XAXIS).size(), 1u);

        // Focus lost and regained: the joystick comes back as it was.
        Input::deactivate();
        EXPECT_TRUE(log.contains("DirectInput deactivated."));
        // Losing focus releases the joystick, but the device object stays, so the pointer taken
        // earlier remains usable.
        EXPECT_FALSE(joystick->isAcquired());
        Input::activate();
        EXPECT_TRUE(joystick->isAcquired());

        // Switched off before the loss: it stays off after the regain.
        manager->deactivateJoystick();
        Input::deactivate();
        Input::activate();
        // deactivate() keeps what was active at that moment, and activate() restores just that.
        // Acquiring every joystick again would override the choice made before the loss.
        EXPECT_FALSE(joystick->isAcquired());
        EXPECT_FALSE(manager->isJoystickActive());
    }
    // Deletes the manager with its devices, so the two pointers above must not be used after this.
    // It comes before the joystick is detached.
    Input::destroy();
    EXPECT_EQ(Input::getManager(), nullptr);
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

TEST_F(Gamepads, ScriptFunctionsTakeTheirNotEnabledPathWithoutAManager)
{
    test::LogCapture log;
    // Input::init() is not called here, so no manager exists. Each function still answers with its
    // plain failure value, as text.
    EXPECT_EQ(test::callScriptFunction("isXInputConnected", {"0"}), "0");
    EXPECT_EQ(test::callScriptFunction("getXInputState", {"0", "XI_A"}), "-1");
    EXPECT_EQ(test::callScriptFunction("enableJoystick", {}), "0");
    // These two return nothing, so only the log can show that they noticed the missing manager.
    test::callVoid("echoInputState", {});
    test::callVoid("rumble", {"gamepad0", "1", "1"});
    EXPECT_TRUE(log.contains("DirectInput is not enabled."));
    EXPECT_TRUE(log.contains("DirectInput/XInput is not enabled."));
}
