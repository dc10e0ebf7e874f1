// The four gamepad slots over SDL game controllers, played by SDL's virtual
// controllers: a controller keeps its slot while others come and go.
#include <gtest/gtest.h>

#include <vector>

#include "shim/input/sdlInput.h"
#include "shim/sdlHeaders.h"

namespace
{
class SdlGamepadSlots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SdlInput::initJoysticks()) << SDL_GetError();
        mApi = SdlInput::loadGamepadApi();
        ASSERT_NE(mApi, nullptr);
    }
    void TearDown() override
    {
        SdlInput::releaseGamepads();
        while (!mIds.empty())
            unplug(0);
        SdlInput::shutdownJoysticks();
    }

    /// Plugs a controller in; its place in mIds.
    std::size_t plug()
    {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        mIds.push_back(SDL_JoystickGetDeviceInstanceID(index));
        // A handle of our own to press its buttons with.
        mHandles.push_back(SDL_JoystickOpen(index));
        return mIds.size() - 1;
    }
    void unplug(std::size_t which)
    {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == mIds[which])
                SDL_JoystickDetachVirtual(i);
        SDL_JoystickClose(mHandles[which]);
        mIds.erase(mIds.begin() + static_cast<std::ptrdiff_t>(which));
        mHandles.erase(mHandles.begin() + static_cast<std::ptrdiff_t>(which));
    }
    void press(std::size_t which, bool down)
    {
        SDL_JoystickSetVirtualButton(mHandles[which], SDL_CONTROLLER_BUTTON_A, down ? 1 : 0);
    }
    /// Per slot: -1 empty, 0 button A up, 1 button A down.
    std::vector<int> slots()
    {
        std::vector<int> read;
        for (std::uint32_t slot = 0; slot < 4; ++slot)
        {
            SdlInput::GamepadState state;
            read.push_back(mApi->getState(slot, &state) ? ((state.buttons & 0x1000) ? 1 : 0) : -1);
        }
        return read;
    }

    const SdlInput::GamepadApi* mApi = nullptr;
    std::vector<SDL_JoystickID> mIds;
    std::vector<SDL_Joystick*> mHandles;
};
} // namespace

TEST_F(SdlGamepadSlots, AControllerKeepsItsSlotWhileOthersComeAndGo)
{
    const std::size_t first = plug();
    plug();
    EXPECT_EQ(slots(), (std::vector<int>{0, 0, -1, -1}));
    press(1, true);
    EXPECT_EQ(slots(), (std::vector<int>{0, 1, -1, -1}));

    // The first one goes: the second stays in slot 1 and only there.
    unplug(first);
    EXPECT_EQ(slots(), (std::vector<int>{-1, 1, -1, -1}));

    // A new one takes the free slot 0.
    const std::size_t third = plug();
    press(third, true);
    press(0, false);
    EXPECT_EQ(slots(), (std::vector<int>{1, 0, -1, -1}));

    // The added and removed events only move the slots along as reads do.
    SdlInput::refreshGamepadSlots();
    EXPECT_EQ(slots(), (std::vector<int>{1, 0, -1, -1}));
}

TEST_F(SdlGamepadSlots, AFifthControllerWaitsForAFreeSlot)
{
    for (int i = 0; i < 5; ++i)
        plug();
    press(4, true);
    EXPECT_EQ(slots(), (std::vector<int>{0, 0, 0, 0}));
    unplug(2);
    EXPECT_EQ(slots(), (std::vector<int>{0, 0, 1, 0}));
}
