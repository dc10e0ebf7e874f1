// Joysticks read through SDL's virtual joysticks: naming, hats, axes,
// rumble, and a joystick unplugged while it is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/dInputDevice.h"
#include "platform/input/dInputManager.h"
#include "platform/input/inputTestSupport.h"
#include "shim/sdlHeaders.h"
#include "support/logCapture.h"

namespace
{
// Keeps what the joysticks would have been told to do.
struct RecordingRumble : SdlInput::RumbleBackend
{
    // One started effect, with the numbers as the backend receives them, after clamping and
    // scaling.
    struct Effect
    {
        // A string of its own, so the record does not depend on how long the caller's name pointer
        // stays valid.
        std::string device;
        std::int32_t magnitude, x, y;
    };
    // Accepting the effect is what lets a device count as supporting force feedback, so that
    // startEffect() gets called.
    bool createEffect(const char*) override { return true; }
    SdlInput::Result startEffect(const char* device, std::int32_t magnitude, std::int32_t x,
                                 std::int32_t y) override
    {
        effects.push_back({device, magnitude, x, y});
        return SdlInput::Result::Ok;
    }
    std::vector<Effect> effects;
};

class VirtualJoysticks : public ::testing::Test
{
protected:
    // SDL counts the users of a subsystem, so this is paired with the SDL_QuitSubSystem() in
    // TearDown(). A failed assertion here skips the test body, but TearDown() still runs.
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError(); }
    void TearDown() override
    {
        // The manager lets go of its devices first, while the joysticks they read are still
        // attached.
        mManager.disable();
        for (SDL_Joystick* joystick : mJoysticks)
            detach(joystick);
        // The backend is shared by the whole program and points at an object local to one test;
        // left in place it would reach the tests that follow.
        SdlInput::setRumbleBackend(nullptr);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

    // Attaches before enable() is called, as the manager finds joysticks when it enumerates. The
    // opened handle is what the tests use to set axes, buttons and hats.
    SDL_Joystick* attach(int axes, int buttons, int hats)
    {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, axes, buttons, hats);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        mJoysticks.push_back(joystick);
        return joystick;
    }
    // Takes the handle by reference to null it, so a second call for the same joystick does
    // nothing. That happens when a test detaches one itself and TearDown() then walks the whole
    // list.
    static void detach(SDL_Joystick*& joystick)
    {
        if (!joystick)
            return;
        // SDL detaches by device index, and indices shift when another joystick goes away. The
        // instance id stays the same, so the current index is looked up through it.
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                SDL_JoystickDetachVirtual(i);
        SDL_JoystickClose(joystick);
        joystick = nullptr;
    }
    // The joystick of that number, enabled and acquired.
    DInputDevice* acquired(std::uint32_t number)
    {
        // A missing number fails the expectation and returns null; it does not end the calling
        // test.
        DInputDevice* device = mManager.findJoystick(number);
        EXPECT_NE(device, nullptr);
        if (device)
        {
            EXPECT_TRUE(device->acquire());
        }
        return device;
    }

    // Declared before the manager and therefore destroyed after it, so the log outlives anything
    // the manager may still post.
    test::InputEventLog mLog;
    DInputManager mManager;
    std::vector<SDL_Joystick*> mJoysticks;
};
} // namespace

TEST_F(VirtualJoysticks, JoysticksAreNumberedFromZeroInEachEnumeration)
{
    attach(2, 2, 0);
    attach(1, 0, 0);
    test::LogCapture log;
    // The second pass enables again without disabling in between. Numbering has to restart at
    // zero: were it to go on, the devices would become joystick2 and joystick3.
    for (int pass = 0; pass < 2; ++pass)
    {
        ASSERT_TRUE(mManager.enable());
        ASSERT_NE(mManager.findJoystick(0), nullptr);
        ASSERT_NE(mManager.findJoystick(1), nullptr);
        EXPECT_STREQ(mManager.findJoystick(0)->getDeviceName(), "joystick0");
        EXPECT_STREQ(mManager.findJoystick(1)->getDeviceName(), "joystick1");
        EXPECT_EQ(mManager.findJoystick(2), nullptr);
        EXPECT_EQ(mManager.getJoystickCount(), 2u);
    }
    EXPECT_TRUE(log.contains("   joystick1 input device created."));
    EXPECT_TRUE(log.contains("   keyboard0 input device created."));
    // The count comes first, then the axis names, separated by tabs.
    EXPECT_EQ(mManager.findJoystick(0)->getJoystickAxesText(), "2\tX\tY");
}

TEST_F(VirtualJoysticks, HatMovesPostBreaksThenMakes)
{
    // Neither axes nor buttons, so the hat is the only source of events and whole event lists can
    // be compared.
    SDL_Joystick* joystick = attach(0, 0, 1);
    ASSERT_TRUE(mManager.enable());
    DInputDevice* device = acquired(0);
    ASSERT_NE(device, nullptr);

    struct Step
    {
        // The position set for this step. The events depend on the step before it as well, so the
        // steps cannot be reordered.
        Uint8 hat;
        std::vector<test::PostedEvent> events;
    };
    // A make carries the value 1 and a break 0; the code names the direction.
    const auto pov = [](std::uint16_t code, std::uint8_t action) {
        return test::PostedEvent{0,     action == SI_MAKE ? 1.0f : 0.0f, JoystickDeviceType, SI_POV, code,
                                 action};
    };
    // Only directions that differ from the last read are posted. From up to right-up, up is still
    // held, so there is just a make for right. From right to up, right is released before up is
    // pressed, so the two never appear held together.
    const Step steps[] = {
        {SDL_HAT_UP, {}}, // the first read only remembers
        {SDL_HAT_RIGHT, {pov(SI_UPOV, SI_BREAK), pov(SI_RPOV, SI_MAKE)}},
        {SDL_HAT_UP, {pov(SI_RPOV, SI_BREAK), pov(SI_UPOV, SI_MAKE)}},
        {SDL_HAT_RIGHTUP, {pov(SI_RPOV, SI_MAKE)}},
        {SDL_HAT_RIGHTUP, {}},
        {SDL_HAT_CENTERED, {pov(SI_UPOV, SI_BREAK), pov(SI_RPOV, SI_BREAK)}},
        {SDL_HAT_LEFTDOWN, {pov(SI_DPOV, SI_MAKE), pov(SI_LPOV, SI_MAKE)}},
    };
    for (const Step& step : steps)
    {
        mLog.events.clear();
        // SDL keeps the new position back until its next joystick update, which process() must
        // bring about before it reads.
        SDL_JoystickSetVirtualHat(joystick, 0, step.hat);
        EXPECT_TRUE(device->process());
        // The cast prints the position as a number; a Uint8 would be streamed as a character.
        EXPECT_EQ(mLog.events, step.events) << int(step.hat);
    }
}

TEST_F(VirtualJoysticks, AxesMapTheirRangeAndArePostedOnEveryPoll)
{
    SDL_Joystick* joystick = attach(3, 1, 0);
    ASSERT_TRUE(mManager.enable());
    DInputDevice* device = acquired(0);
    ASSERT_NE(device, nullptr);
    const auto& infos = device->getObjectInfos();
    // Three axes and one button, with the axes first.
    ASSERT_EQ(infos.size(), 4u);
    // SDL's range of -32768 to 32767 is described as shifted up by 32768, so it starts at zero.
    EXPECT_EQ(infos[0].minimum, 0);
    EXPECT_EQ(infos[0].maximum, 65535);

    // The top value becomes 32767 + 32768 = 65535, the maximum, and posts 1.0. The -32768 below
    // becomes 0, the minimum, and posts -1.0.
    SDL_JoystickSetVirtualAxis(joystick, 0, 32767);
    SDL_JoystickSetVirtualAxis(joystick, 1, -32768);
    SDL_JoystickSetVirtualButton(joystick, 0, 1);
    // Nothing moves between the two polls, yet each must post every axis again.
    for (int poll = 0; poll < 2; ++poll)
    {
        mLog.events.clear();
        EXPECT_TRUE(device->process());
        ASSERT_EQ(mLog.ofCode(SI_XAXIS).size(), 1u) << poll;
        EXPECT_FLOAT_EQ(mLog.ofCode(SI_XAXIS)[0].value, 1.0f);
        EXPECT_FLOAT_EQ(mLog.ofCode(SI_YAXIS)[0].value, -1.0f);
        // The Z axis was never set and is posted all the same.
        EXPECT_EQ(mLog.ofCode(SI_ZAXIS).size(), 1u);
        EXPECT_EQ(mLog.ofCode(SI_ZAXIS)[0].action, SI_MOVE);
        // A button posts changes only, and not on the first read.
        EXPECT_TRUE(mLog.ofCode(KEY_BUTTON0).empty());
    }
    // The press was remembered by the first read without being posted, so this release is the
    // button's first change and gives a break with no make before it.
    SDL_JoystickSetVirtualButton(joystick, 0, 0);
    mLog.events.clear();
    device->process();
    ASSERT_EQ(mLog.ofCode(KEY_BUTTON0).size(), 1u);
    EXPECT_EQ(mLog.ofCode(KEY_BUTTON0)[0].action, SI_BREAK);
}

TEST_F(VirtualJoysticks, NothingIsReadBeforeAcquisition)
{
    attach(1, 0, 0);
    ASSERT_TRUE(mManager.enable());
    // Enabled but not acquired: process() reports failure and posts nothing, not even the axis,
    // which would otherwise come with each poll.
    EXPECT_FALSE(mManager.findJoystick(0)->process());
    EXPECT_TRUE(mLog.events.empty());
}

TEST_F(VirtualJoysticks, RumbleIsClampedToTheUnitRange)
{
    RecordingRumble rumble;
    SdlInput::setRumbleBackend(&rumble);
    attach(2, 0, 0);
    ASSERT_TRUE(mManager.enable());
    DInputDevice* device = acquired(0);
    ASSERT_NE(device, nullptr);
    // Starts after the device is created and acquired, so the force feedback line it catches must
    // be written by the rumble calls.
    test::LogCapture log;
    // Clamping comes before scaling: 1.5 becomes 1 and then 10000, -0.2 becomes 0.
    device->rumbleJoystick(1.5f, -0.2f);
    device->rumbleJoystick(0.3f, 0.4f);
    ASSERT_EQ(rumble.effects.size(), 2u);
    EXPECT_EQ(rumble.effects[0].device, "joystick0");
    EXPECT_EQ(rumble.effects[0].magnitude, 10000);
    EXPECT_EQ(rumble.effects[0].x, 10000);
    EXPECT_EQ(rumble.effects[0].y, 0);
    // The magnitude is the length of the two parts: 0.09 + 0.16 is 0.25, its root 0.5, and that
    // times 10000 gives 5000.
    EXPECT_EQ(rumble.effects[1].magnitude, 5000);
    EXPECT_TRUE(log.contains("DInputDevice::rumbleJoystick - joystick0 supports force feedback.\n"));
}

TEST_F(VirtualJoysticks, AJoystickWithoutMotorsSaysSo)
{
    attach(2, 0, 0);
    ASSERT_TRUE(mManager.enable());
    test::LogCapture log;
    // No rumble backend is installed here. The refusal shows only as an error line, as the call
    // hands back nothing to test.
    acquired(0)->rumbleJoystick(1.0f, 1.0f);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "DInputDevice::rumbleJoystick - joystick0 does not support force feedback.\n"));
}

TEST_F(VirtualJoysticks, AnUnpluggedJoystickIsDropped)
{
    // Two joysticks, so that the one left over can show whether it keeps its number.
    attach(1, 0, 0);
    attach(1, 0, 0);
    ASSERT_TRUE(mManager.enable());
    // Acquires the joysticks through the manager, so the survivor is read below without a call of
    // its own.
    ASSERT_TRUE(mManager.activateJoystick());
    // Also nulls the list entry through the reference, which makes TearDown() pass over it.
    detach(mJoysticks[0]);
    test::LogCapture log;
    // The loss is noticed while reading, and the device must be gone from the manager when this
    // call returns.
    mManager.process();
    EXPECT_EQ(mManager.findJoystick(0), nullptr);
    // The survivor stays number 1 and does not move down to 0; numbers are given out only when
    // devices are enumerated.
    ASSERT_NE(mManager.findJoystick(1), nullptr);
    mLog.events.clear();
    mManager.process();
    EXPECT_EQ(mLog.ofCode(SI_XAXIS).size(), 1u);
    EXPECT_EQ(mLog.ofCode(SI_XAXIS)[0].deviceInstance, 1u);
}

TEST(DInputDevice, ScanCodesAndKeyCodesAreOneTable)
{
    struct Case
    {
        std::uint32_t scanCode, keyCode;
    };
    // Pairs that must hold in both directions: scan code 1 gives key code 9, and 9 gives 1 again.
    const Case cases[] = {{1, 9},   {2, 24},  {11, 23},  {28, 3},   {30, 33},
                          {57, 10}, {59, 87}, {183, 19}, {221, 121}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(DInputDevice::scanCodeToKeyCode(c.scanCode), c.keyCode) << c.scanCode;
        EXPECT_EQ(DInputDevice::keyCodeToScanCode(c.keyCode), c.scanCode) << c.keyCode;
    }
    // Zero is the answer for a code without a counterpart, in both directions and also for codes
    // far too large, so it cannot serve as a real code.
    EXPECT_EQ(DInputDevice::scanCodeToKeyCode(84), 0u);
    EXPECT_EQ(DInputDevice::keyCodeToScanCode(0), 0u);
    EXPECT_EQ(DInputDevice::keyCodeToScanCode(500), 0u);
    // Catches two scan codes sharing one key code: the way back can return only one of them, so
    // the other would fail here. Scan codes without a key are skipped.
    for (std::uint32_t scan = 0; scan < 256; ++scan)
    {
        if (const std::uint32_t key = DInputDevice::scanCodeToKeyCode(scan))
        {
            EXPECT_EQ(DInputDevice::keyCodeToScanCode(key), scan) << scan;
        }
    }
}
