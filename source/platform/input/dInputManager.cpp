// The input manager: device enumeration, the gamepad slots and rumble.
#include "platform/input/dInputManager.h"

#include <strings.h>

#include <algorithm>
#include <iterator>

#include "console/console.h"
#include "platform/input/dInputDevice.h"
#include "platform/input/event.h"
#include "platform/input/input.h"
#include "platform/input/inputEventManager.h"
#include "platform/platformTime.h"
#include "sim/actionMap.h"

namespace
{
// Shared by every manager, because it sits outside the class. processXInput() reads it once per
// pass, so the slots in one pass are timed against the same moment.
std::uint32_t (*gTickSource)() = &Platform::getRealMilliseconds;

// Thumbs resting inside this square read as centred.
constexpr float kThumbDeadZone = 7864.0796f;

// Ties a bit of the gamepad's button word to the event code posted for it. The D-pad codes have
// the same values as the POV codes (SI_DPAD_UP and SI_UPOV are both 0x206), so a binding made for
// one also matches the other's code.
struct GamepadButton
{
    std::uint16_t bit;
    std::uint32_t code;
};
// Order fixed: events go out in this order.
constexpr GamepadButton kGamepadButtons[] = {
    {0x0001, SI_DPAD_UP},
    {0x0002, SI_DPAD_DOWN},
    {0x0004, SI_DPAD_LEFT},
    {0x0008, SI_DPAD_RIGHT},
    {0x0010, XI_START},
    {0x0020, XI_BACK},
    {0x0040, XI_LEFT_THUMB},
    {0x0080, XI_RIGHT_THUMB},
    {0x0100, XI_LEFT_SHOULDER},
    {0x0200, XI_RIGHT_SHOULDER},
    {0x1000, XI_A},
    {0x2000, XI_B},
    {0x4000, XI_X},
    {0x8000, XI_Y},
};

// Centres a stick only when both axes are inside the square, so a stick pushed hard one way keeps
// its small sideways part: (5000, 20000) stays as it is, while (5000, -7000) becomes (0, 0).
// Values outside are not rescaled, so the first one to get through, 7865, is posted as about 0.24.
void applyDeadZone(std::int16_t& x, std::int16_t& y)
{
    const auto inside = [](std::int16_t value)
    { return float(value) > -kThumbDeadZone && float(value) < kThumbDeadZone; };
    if (inside(x) && inside(y))
        x = y = 0;
}
} // namespace

DInputManager::DInputManager()
{
    // CheckConnected means "read this slot every frame", so the first pass reads all the slots
    // without waiting for a probe interval.
    std::fill(std::begin(mLastDisconnectTime), std::end(mLastDisconnectTime), CheckConnected);
}

DInputManager::~DInputManager()
{
    if (mEnabled)
        disable();
}

// Null puts the platform clock back, so gTickSource can be called without a check.
void DInputManager::setTickSource(std::uint32_t (*source)())
{
    gTickSource = source ? source : &Platform::getRealMilliseconds;
}

// ---- Enabling

bool DInputManager::enable()
{
    disable();
    // The devices are found when input is first read or asked about (a
    // window's activation, a joystick query): starting SDL's joysticks
    // loads SDL, which a script that reads no input never needs.
    mDevicesPending = true;
    mEnabled = true;
    return true;
}

// Does its work once per enable(). The pending flag is cleared first, so later calls only return
// the remembered result, and a failed joystick start is not tried again until enable() sets the
// flag anew.
bool DInputManager::findDevices()
{
    if (!mDevicesPending)
        return mDirectInputReady;
    mDevicesPending = false;
    const bool joysticks = SdlInput::initJoysticks();
    // Loaded before the joystick result is looked at, so the gamepad slots can work even when the
    // joysticks fail to start and no device is created.
    mXInput = SdlInput::loadGamepadApi();
    if (mXInput)
    {
        mXInputStateReset = true;
        mXInputDeadZoneOn = true;
    }
    if (!joysticks)
        return false;
    mDirectInputReady = true;

    // Numbering has to restart before the first device is built, since findJoystick() looks
    // joysticks up by the number they get in this enumeration.
    DInputDevice::resetDeviceCounters();
    mJoystickCount = 0;
    for (const std::uint32_t type :
         {SdlInput::DeviceTypeKeyboard, SdlInput::DeviceTypeMouse, SdlInput::DeviceTypeJoystick})
    {
        for (const SdlInput::DeviceInstance& instance : SdlInput::enumerateDevices(type))
        {
            auto* device = new DInputDevice(instance);
            addObject(device);
            if (!device->create())
            {
                // A device that cannot be used leaves the group before it is deleted, so the group
                // never holds a dangling member.
                removeObject(device);
                delete device;
                continue;
            }
            if (device->getDeviceType() == JoystickDeviceType)
                ++mJoystickCount;
        }
    }
    return true;
}

// Works on a manager that is only partly started or already disabled, which enable() relies on
// when it calls this first. Devices are released and deleted before SDL's joysticks shut down,
// because each one owns an opened platform device. The gamepad API pointer is only dropped, never
// deleted, as the manager does not own it.
void DInputManager::disable()
{
    for (SimObject* member : *this)
        static_cast<DInputDevice*>(member)->unacquire();
    while (!empty())
    {
        // Taken from the end, because removing members while iterating over the group would
        // disturb the iteration.
        SimObject* member = last();
        removeObject(member);
        delete static_cast<DInputDevice*>(member);
    }
    if (mDirectInputReady)
    {
        SdlInput::shutdownJoysticks();
        mDirectInputReady = false;
    }
    if (mXInput)
    {
        mXInputStateReset = true;
        mXInput = nullptr;
    }
    SdlInput::releaseGamepads();
    mDevicesPending = false;
    mEnabled = false;
}

// ---- Joysticks

std::uint32_t DInputManager::getJoystickCount() const
{
    const_cast<DInputManager*>(this)->findDevices();
    return mJoystickCount;
}

// The const queries cast their constness away because the first one may have to create the
// devices. The result belongs to the group and goes stale once process() drops the device or
// disable() runs, so fetch it again rather than keep it.
DInputDevice* DInputManager::findJoystick(std::uint32_t number) const
{
    const_cast<DInputManager*>(this)->findDevices();
    for (SimObject* member : *const_cast<DInputManager*>(this))
    {
        auto* device = static_cast<DInputDevice*>(member);
        if (device->getDeviceType() == JoystickDeviceType && device->getDeviceID() == number)
            return device;
    }
    return nullptr;
}

bool DInputManager::activateJoystick()
{
    findDevices();
    mJoystickActive = false;
    for (SimObject* member : *this)
    {
        auto* device = static_cast<DInputDevice*>(member);
        // The loop does not stop at the first success: each joystick must be acquired, and one
        // success is enough to set the flag.
        if (device->getDeviceType() == JoystickDeviceType && device->acquire())
            mJoystickActive = true;
    }
    return mJoystickActive;
}

void DInputManager::deactivateJoystick()
{
    for (SimObject* member : *this)
    {
        auto* device = static_cast<DInputDevice*>(member);
        if (device->getDeviceType() == JoystickDeviceType)
            device->unacquire();
    }
    mJoystickActive = false;
}

// ---- The frame

void DInputManager::process()
{
    findDevices();
    if (mXInputActive)
        processXInput();
    // The index moves on only when the device stays. After a removal the next member slides into
    // the same position: dropping index 1 of three puts the old index 2 there, and stepping on
    // would skip it for this frame. A device that merely had nothing to read stays in the group.
    for (std::uint32_t i = 0; i < size();)
    {
        auto* device = static_cast<DInputDevice*>(at(i));
        // An unplugged device is dropped; the others go on being read.
        if (!device->process() && device->isGone())
        {
            removeObject(device);
            delete device;
            continue;
        }
        ++i;
    }
}

// The slot number travels as the device instance and the value as the first float. The narrowing
// casts lose nothing for the codes used here, the largest being 0x320.
void DInputManager::postXInput(std::uint32_t slot, std::uint32_t objectType, std::uint32_t code,
                               std::uint32_t action, float value)
{
    if (!gInputEventManager)
        return;
    gInputEventManager->getInputEventSignal().trigger(
        slot, value, 0.0f, 0.0f, 0.0f, 0, GamepadDeviceType, static_cast<std::uint16_t>(objectType), 0,
        static_cast<std::uint16_t>(code), static_cast<std::uint8_t>(action), 0);
}

// Reads the slots and posts the differences between the previous and the current reading. After a
// reset or a fresh connection it posts every axis and button whether changed or not, so listeners
// start from the full state.
void DInputManager::processXInput()
{
    if (!mXInput)
        return;
    const std::uint32_t now = gTickSource();
    bool probedDisconnected = false;
    for (std::uint32_t slot = 0; slot < GamepadCount; ++slot)
    {
        std::uint32_t& checkTime = mLastDisconnectTime[slot];
        if (checkTime != CheckConnected)
        {
            // Unsigned subtraction keeps the wait correct when the millisecond clock wraps: from
            // 0xFFFFFFF0 to 0x000000F0 gives 256, which is past the 250 interval.
            if (now - checkTime < ProbeInterval)
                continue;
            // One unplugged slot is probed per frame; a probe is not free.
            if (probedDisconnected)
            {
                checkTime += ProbeInterval;
                continue;
            }
            probedDisconnected = true;
        }

        XInputState& previous = mXInputStateOld[slot];
        XInputState& current = mXInputStateNew[slot];
        // The old reading must be saved before getState() overwrites it, since the comparisons
        // below and getXInputState() both use it.
        previous = current;
        current.connected = mXInput->getState(slot, &current.state);
        // Clears whatever was held at the moment of unplugging, so queries on an empty slot see
        // centred sticks and released buttons.
        if (!current.connected)
            current.state = SdlInput::GamepadState{};
        checkTime = current.connected ? CheckConnected : now;

        SdlInput::GamepadState& state = current.state;
        // The filtered values are what gets stored, so the next frame compares filtered with
        // filtered. A resting stick that jitters between 300 and -200 stays at 0 and posts
        // nothing.
        if (mXInputDeadZoneOn)
        {
            applyDeadZone(state.thumbLX, state.thumbLY);
            applyDeadZone(state.thumbRX, state.thumbRY);
        }

        const bool justConnected = current.connected && !previous.connected;
        if (mXInputStateReset || current.connected != previous.connected)
            postXInput(slot, SI_BUTTON, XI_CONNECT, current.connected ? SI_MAKE : SI_BREAK, 0.0f);
        if (!current.connected)
            continue;

        const bool all = mXInputStateReset || justConnected;
        const SdlInput::GamepadState& old = previous.state;
        const struct
        {
            std::int16_t value;
            std::int16_t before;
            std::uint32_t code;
        } thumbs[] = {{state.thumbLX, old.thumbLX, XI_THUMBLX},
                      {state.thumbLY, old.thumbLY, XI_THUMBLY},
                      {state.thumbRX, old.thumbRX, XI_THUMBRX},
                      {state.thumbRY, old.thumbRY, XI_THUMBRY}};
        for (const auto& thumb : thumbs)
            if (all || thumb.value != thumb.before)
                postXInput(slot, SI_AXIS, thumb.code, SI_MOVE, float(thumb.value) / 32768.0f);
        const struct
        {
            std::uint8_t value;
            std::uint8_t before;
            std::uint32_t code;
        } triggers[] = {{state.leftTrigger, old.leftTrigger, XI_LEFT_TRIGGER},
                        {state.rightTrigger, old.rightTrigger, XI_RIGHT_TRIGGER}};
        for (const auto& trigger : triggers)
            if (all || trigger.value != trigger.before)
                postXInput(slot, SI_AXIS, trigger.code, SI_MOVE, float(trigger.value) / 255.0f);

        for (const GamepadButton& button : kGamepadButtons)
        {
            const bool down = (state.buttons & button.bit) != 0;
            if (all || down != ((old.buttons & button.bit) != 0))
                postXInput(slot, SI_BUTTON, button.code, down ? SI_MAKE : SI_BREAK, down ? 1.0f : 0.0f);
        }
    }
    // Cleared only after the loop, so that one reset reaches more than the first slot.
    mXInputStateReset = false;
}

// ---- Gamepad switches and queries

bool DInputManager::enableXInput()
{
    if (mXInputActive)
        return true;
    if (Input::isActive())
        mXInputActive = true;
    Con::printLine("XInput enabled.");
    return true;
}

// Only stops the reading in process(). The slot states keep their last values, and the queries go
// on answering from them.
void DInputManager::disableXInput()
{
    if (mXInputActive)
        mXInputActive = false;
    Con::printLine("XInput disabled.");
}

bool DInputManager::isXInputConnected(std::int32_t slot) const
{
    return slot >= 0 && slot < std::int32_t(GamepadCount) && mXInputStateNew[slot].connected;
}

// Returns stored integers, not the scaled floats of the events: a thumb axis runs from -32768 to
// 32767, a trigger from 0 to 255, and a button gives 1 or 0. Nothing is read from the hardware
// here, so the answer is as old as the slot's last reading.
std::int32_t DInputManager::getXInputState(std::int32_t slot, const char* property, bool current) const
{
    if (slot < 0 || slot >= std::int32_t(GamepadCount) || !property)
        return -1;
    const SdlInput::GamepadState& state = (current ? mXInputStateNew : mXInputStateOld)[slot].state;
    const struct
    {
        const char* name;
        std::int32_t value;
    } values[] = {
        {"XI_THUMBLX", state.thumbLX},          {"XI_THUMBLY", state.thumbLY},
        {"XI_THUMBRX", state.thumbRX},          {"XI_THUMBRY", state.thumbRY},
        {"XI_LEFT_TRIGGER", state.leftTrigger}, {"XI_RIGHT_TRIGGER", state.rightTrigger},
    };
    for (const auto& entry : values)
        if (strcasecmp(property, entry.name) == 0)
            return entry.value;
    const struct
    {
        const char* name;
        std::uint16_t bit;
    } bits[] = {
        {"SI_UPOV", 0x0001},
        {"SI_DPOV", 0x0002},
        {"SI_LPOV", 0x0004},
        {"SI_RPOV", 0x0008},
        {"XI_START", 0x0010},
        {"XI_BACK", 0x0020},
        {"XI_LEFT_THUMB", 0x0040},
        {"XI_RIGHT_THUMB", 0x0080},
        {"XI_LEFT_SHOULDER", 0x0100},
        {"XI_RIGHT_SHOULDER", 0x0200},
        {"XI_A", 0x1000},
        {"XI_B", 0x2000},
        {"XI_X", 0x4000},
        {"XI_Y", 0x8000},
    };
    for (const auto& entry : bits)
        if (strcasecmp(property, entry.name) == 0)
            return (state.buttons & entry.bit) ? 1 : 0;
    return -1;
}

bool DInputManager::rumble(const char* deviceName, float x, float y)
{
    std::uint32_t type = 0, number = 0;
    if (!ActionMap::parseDeviceName(deviceName, type, number))
    {
        Con::printLine("DInputManager::rumble: unknown device: %s", deviceName ? deviceName : "");
        return false;
    }
    // Clamping comes first because converting a float beyond the 16-bit range is undefined. A
    // strength of 0.5 becomes 32767 and 1.0 becomes 65535.
    x = std::clamp(x, 0.0f, 1.0f);
    y = std::clamp(y, 0.0f, 1.0f);
    DInputManager* manager = Input::getManager();
    if (type == GamepadDeviceType)
    {
        // A script may ask for rumble before any frame has been read, and mXInput stays null until
        // the devices have been looked for.
        if (manager)
            manager->findDevices();
        if (!manager || !manager->mXInput || number >= GamepadCount)
            return false;
        return manager->mXInput->setState(number, static_cast<std::uint16_t>(x * 65535.0f),
                                          static_cast<std::uint16_t>(y * 65535.0f));
    }
    if (type == JoystickDeviceType)
    {
        DInputDevice* device = manager ? manager->findJoystick(number) : nullptr;
        if (!device)
        {
            Con::errorLine(
                "DInputManager::rumbleJoystick - Couldn't find device to rumble! This should never "
                "happen!\n");
            return false;
        }
        device->rumbleJoystick(x, y);
        return true;
    }
    Con::printLine("DInputManager::rumble - only supports joystick and xinput/gamepad devices");
    return false;
}
