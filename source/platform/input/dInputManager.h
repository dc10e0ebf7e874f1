// The platform's input switchboard: the group of input devices, the four
// gamepad slots read every frame, and the switches for joystick and gamepad
// handling and rumble.
//
// Contract: one manager while the platform input is up (Input::getManager).
// Its members are its DInputDevices; disable() deletes them. Gamepad events
// and device events go out on the input event signal. Main thread only.
#pragma once

#include <cstdint>

#include "console/sim/simGroup.h"
#include "shim/input/sdlInput.h"

class DInputDevice;

/// The input manager interface of the platform; not script-visible.
class InputManager : public SimGroup
{
public:
    bool isEnabled() const { return mEnabled; }
    virtual bool enable() = 0;
    virtual void disable() = 0;
    virtual void process() = 0;

protected:
    bool mEnabled = false;
};

/// One gamepad's state as the slots are read.
struct XInputState
{
    SdlInput::GamepadState state;
    bool connected = false;
};

class DInputManager : public InputManager
{
public:
    static constexpr std::uint32_t GamepadCount = 4;
    /// A disconnected gamepad is probed again after this many milliseconds.
    static constexpr std::uint32_t ProbeInterval = 250;
    static constexpr std::uint32_t CheckConnected = 0xFFFFFFFFu;

    DInputManager();
    ~DInputManager() override;

    bool enable() override;
    void disable() override;
    void process() override;

    /// Acquires every joystick; joystick active = whether any was.
    bool activateJoystick();
    void deactivateJoystick();
    bool isJoystickActive() const { return mJoystickActive; }
    bool isXInputActive() const { return mXInputActive; }
    bool enableXInput();
    void disableXInput();
    void resetXInputState() { mXInputStateReset = true; }
    void setXInputDeadZone(bool on) { mXInputDeadZoneOn = on; }
    /// True when the slot holds a connected gamepad (slot 0 to 3).
    bool isXInputConnected(std::int32_t slot) const;
    /// A gamepad property ("XI_A", "XI_THUMBLX" ...; case ignored) of the
    /// current or the previous reading; -1 for a bad slot or property.
    std::int32_t getXInputState(std::int32_t slot, const char* property, bool current) const;
    /// Rumble on "joystickN" or "gamepadN"; false with a line when it cannot.
    static bool rumble(const char* deviceName, float x, float y);

    /// Joysticks counted by the last enumeration (the first query finds them).
    std::uint32_t getJoystickCount() const;
    DInputDevice* findJoystick(std::uint32_t number) const;

    /// The clock the gamepad probing reads, in milliseconds (tests replace it).
    static void setTickSource(std::uint32_t (*source)());

private:
    /// Starts the joysticks and creates the devices once after enable();
    /// true when the joysticks are up.
    bool findDevices();
    void processXInput();
    void postXInput(std::uint32_t slot, std::uint32_t objectType, std::uint32_t code, std::uint32_t action,
                    float value);

    const SdlInput::GamepadApi* mXInput = nullptr;
    XInputState mXInputStateOld[GamepadCount];
    XInputState mXInputStateNew[GamepadCount];
    std::uint32_t mLastDisconnectTime[GamepadCount];
    bool mXInputStateReset = false;
    bool mXInputDeadZoneOn = false;
    bool mDirectInputReady = false;
    bool mDevicesPending = false;
    bool mJoystickActive = true;
    bool mXInputActive = true;
    std::uint32_t mJoystickCount = 0;
};
