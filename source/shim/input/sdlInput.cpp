// SDL2's keyboard, mouse, joysticks and game controllers behind the device
// interface of the input layer.
#include "shim/input/sdlInput.h"

#include "shim/sdlHeaders.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace SdlInput
{
namespace
{
// True between a successful initJoysticks and shutdownJoysticks. Enumeration, opening of joysticks
// and the gamepad slots test it before they touch SDL's joystick calls, which is why they find
// nothing, rather than fail, while the subsystem is down.
bool gJoysticksReady = false;
// Not owned: it must outlive its installation. While set, it takes the effects of every
// JoystickDevice and makes each of them report that it can rumble.
RumbleBackend* gRumbleBackend = nullptr;
const GamepadApi* gGamepadOverride = nullptr;
// A slot keeps its controller by instance id until that one is unplugged.
struct GamepadSlot
{
    // Null marks the slot as free. A non-null handle is open and owned by the slot, so it has to
    // be closed before the slot is reset.
    SDL_GameController* pad = nullptr;
    SDL_JoystickID id = -1;
};
std::array<GamepadSlot, 4> gGamepads{};

// Joysticks report axes from -32768 to 32767; devices report them shifted to
// 0 to 65535, the range input devices have by default.
constexpr std::int32_t kAxisShift = 32768;
constexpr std::uint32_t kPovCentred = 0xFFFFFFFFu;

// Turns the hat's direction into hundredths of a degree, clockwise from up: right is 9000, down is
// 18000. The centred hat, and a combination that is no direction such as up with down, fall to the
// default.
std::uint32_t povOfHat(Uint8 hat)
{
    switch (hat)
    {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return kPovCentred;
    }
}

// Writes one value into a state buffer, or nothing if it would not fit whole. The offset is
// compared with the size before the subtraction because size - offset is unsigned and would wrap.
// With size 80, offset 76 is written, 78 leaves only 2 bytes and is skipped, and 84 fails the
// first test. memcpy lets the offset be unaligned.
void writeValue(std::uint8_t* buffer, std::uint32_t size, std::uint32_t offset, std::uint32_t value,
                bool isByte)
{
    if (isByte)
    {
        if (offset < size)
            buffer[offset] = static_cast<std::uint8_t>(value);
    }
    else if (offset <= size && size - offset >= 4)
        std::memcpy(buffer + offset, &value, 4);
}

// ---- Joysticks

class JoystickDevice final : public Device
{
public:
    // Takes over one open reference to the joystick, which the destructor gives back. SDL counts
    // the opens, so a gamepad slot that holds the same hardware is not closed with it.
    explicit JoystickDevice(SDL_Joystick* joystick) : mJoystick(joystick) {}
    ~JoystickDevice() override { SDL_JoystickClose(mJoystick); }

    Capabilities getCapabilities() const override
    {
        Capabilities caps;
        caps.flags = CapsPolled;
        caps.deviceType = DeviceTypeJoystick;
        // SDL reports an error as a negative count. Without the clamp to 0 the cast would make it
        // a huge unsigned number, and enumObjects would loop over it.
        caps.axes = static_cast<std::uint32_t>(std::max(0, SDL_JoystickNumAxes(mJoystick)));
        caps.buttons = static_cast<std::uint32_t>(std::max(0, SDL_JoystickNumButtons(mJoystick)));
        caps.povs = static_cast<std::uint32_t>(std::max(0, SDL_JoystickNumHats(mJoystick)));
        return caps;
    }

    // Lists axes, then buttons, then hats. Each type word carries SDL's own index from bit 8 up,
    // and getState later takes it out again to read the value: axis 2 becomes 0x203, and
    // objectInstance gives 2 back. The first six axes get a named kind, and those after them are
    // sliders.
    std::vector<ObjectInstance> enumObjects() const override
    {
        static constexpr ObjectKind kAxes[] = {ObjectKind::XAxis,  ObjectKind::YAxis,  ObjectKind::ZAxis,
                                               ObjectKind::RxAxis, ObjectKind::RyAxis, ObjectKind::RzAxis};
        const Capabilities caps = getCapabilities();
        const bool canRumble = gRumbleBackend || SDL_JoystickHasRumble(mJoystick);
        std::vector<ObjectInstance> objects;
        for (std::uint32_t i = 0; i < caps.axes; ++i)
        {
            ObjectInstance object;
            object.kind = i < std::size(kAxes) ? kAxes[i] : ObjectKind::Slider;
            object.typeWord = ObjectAxisBits | (i << 8);
            // Just the first two axes can be pushed, matching the two directions that startRumble
            // accepts.
            object.maxForce = canRumble && i < 2 ? 10000 : 0;
            objects.push_back(object);
        }
        for (std::uint32_t i = 0; i < caps.buttons; ++i)
            objects.push_back({ObjectKind::Button, ObjectButtonBits | (i << 8), 0});
        for (std::uint32_t i = 0; i < caps.povs; ++i)
            objects.push_back({ObjectKind::Pov, ObjectPovBits | (i << 8), 0});
        return objects;
    }

    bool getRange(const ObjectInstance& object, std::int32_t& minimum, std::int32_t& maximum) const override
    {
        // Button and hat type words share no bit with ObjectAxisBits, so this test lets axes
        // through and nothing else. The fixed range is the one getState produces with kAxisShift;
        // the two have to change together.
        if ((object.typeWord & ObjectAxisBits) == 0)
            return false;
        minimum = 0;
        maximum = 65535;
        return true;
    }

    void setDataFormat(const std::vector<ObjectInstance>& objects, const std::vector<std::uint32_t>& offsets,
                       std::uint32_t) override
    {
        // The two lists run in parallel: the value of objects[i] goes to offsets[i]. The data size
        // is not kept, since getState checks each write against the size it is given.
        mObjects = objects;
        mOffsets = offsets;
    }

    Result acquire() override
    {
        // Tested before mAcquired, so an unplugged joystick gives Failed even if it was still held
        // as acquired.
        if (isGone())
            return Result::Failed;
        if (mAcquired)
            return Result::AlreadyAcquired;
        mAcquired = true;
        return Result::Ok;
    }
    Result unacquire() override
    {
        mAcquired = false;
        return Result::Ok;
    }

    Result poll() override
    {
        if (!mAcquired)
            return Result::NotAcquired;
        // Refreshes the values that SDL keeps for its open joysticks. getState only reads those
        // stored values, so poll comes first when fresh input is wanted.
        SDL_JoystickUpdate();
        if (isGone())
        {
            // Ends the acquisition along with reporting the loss, so until a new acquire the
            // following calls give NotAcquired.
            mAcquired = false;
            return Result::InputLost;
        }
        return Result::Ok;
    }

    Result getState(std::uint8_t* buffer, std::uint32_t size) override
    {
        if (!mAcquired)
            return Result::NotAcquired;
        if (isGone())
            return Result::InputLost;
        // Stops at the shorter of the two lists, so an object without an offset is never written.
        // Bytes of the buffer that no object covers keep what the caller had in them.
        for (std::size_t i = 0; i < mObjects.size() && i < mOffsets.size(); ++i)
        {
            const ObjectInstance& object = mObjects[i];
            const int index = static_cast<int>(objectInstance(object.typeWord));
            if (object.kind == ObjectKind::Button)
                writeValue(buffer, size, mOffsets[i], SDL_JoystickGetButton(mJoystick, index) ? 0x80 : 0,
                           true);
            else if (object.kind == ObjectKind::Pov)
                writeValue(buffer, size, mOffsets[i], povOfHat(SDL_JoystickGetHat(mJoystick, index)), false);
            else
                writeValue(buffer, size, mOffsets[i],
                           static_cast<std::uint32_t>(SDL_JoystickGetAxis(mJoystick, index) + kAxisShift),
                           false);
        }
        return Result::Ok;
    }

    Result getBufferedData(BufferedEntry*, std::uint32_t& count) override
    {
        // Joysticks are read by poll and getState alone. The count is cleared so that a caller who
        // ignores the result does not walk over entries that were never filled.
        count = 0;
        return Result::InvalidParam;
    }

    bool createRumbleEffect(const char* deviceName) override
    {
        if (gRumbleBackend)
            return gRumbleBackend->createEffect(deviceName);
        return SDL_JoystickHasRumble(mJoystick);
    }

    Result startRumble(const char* deviceName, std::int32_t magnitude, std::int32_t directionX,
                       std::int32_t directionY) override
    {
        // A backend is asked before the acquisition is checked, so effects reach it from a device
        // that was never acquired.
        if (gRumbleBackend)
            return gRumbleBackend->startEffect(deviceName, magnitude, directionX, directionY);
        if (!mAcquired)
            return Result::NotAcquired;
        // The low-frequency motor follows the first direction, the high one the second.
        const auto speed = [](std::int32_t value)
        { return static_cast<Uint16>(std::clamp(value, 0, 10000) * 65535 / 10000); };
        // With both directions zero, the magnitude drives both motors, and a magnitude of 0 then
        // stops them. Otherwise the directions alone set the speeds and the magnitude is ignored.
        // The speed helper clamps to 0..10000 before scaling, so a negative direction stops its
        // motor and 5000 becomes 32767; the largest product, 655350000, still fits an int.
        const bool oneAxis = directionX == 0 && directionY == 0;
        const Uint16 low = oneAxis ? speed(magnitude) : speed(directionX);
        const Uint16 high = oneAxis ? speed(magnitude) : speed(directionY);
        // The duration is in milliseconds, about 65 seconds at most. A new call replaces the
        // running effect, so a longer rumble needs startRumble again before the time is up.
        return SDL_JoystickRumble(mJoystick, low, high, 0xFFFF) == 0 ? Result::Ok : Result::Failed;
    }

    bool isGone() const override { return !SDL_JoystickGetAttached(mJoystick); }

private:
    // Owned, and closed by the destructor. openDevice makes sure it is not null.
    SDL_Joystick* mJoystick;
    std::vector<ObjectInstance> mObjects;
    std::vector<std::uint32_t> mOffsets;
    bool mAcquired = false;
};

// ---- Keyboard and mouse

// Neither keeps a state of its own: the keyboard's keys reach the engine as
// the window's messages, and the mouse reports its relative motion and
// buttons from SDL's state.
class DesktopDevice final : public Device
{
public:
    // Any type other than the mouse is treated as the keyboard throughout the class; openDevice
    // passes only these two.
    explicit DesktopDevice(std::uint32_t deviceType) : mDeviceType(deviceType) {}

    Capabilities getCapabilities() const override
    {
        Capabilities caps;
        caps.deviceType = mDeviceType;
        if (mDeviceType == DeviceTypeMouse)
        {
            caps.axes = 3;
            caps.buttons = 5;
        }
        else
            caps.buttons = static_cast<std::uint32_t>(std::size(kKeyScanCodes));
        return caps;
    }

    // The order of the mouse's objects matters: getBufferedData addresses them by position, with X
    // at 0, Y at 1 and the buttons from 3 on. A key's type word carries its scan code, not its
    // position in the table.
    std::vector<ObjectInstance> enumObjects() const override
    {
        std::vector<ObjectInstance> objects;
        if (mDeviceType == DeviceTypeMouse)
        {
            objects.push_back({ObjectKind::XAxis, ObjectAxisBits | (0u << 8), 0});
            objects.push_back({ObjectKind::YAxis, ObjectAxisBits | (1u << 8), 0});
            objects.push_back({ObjectKind::ZAxis, ObjectAxisBits | (2u << 8), 0});
            for (std::uint32_t i = 0; i < 5; ++i)
                objects.push_back({ObjectKind::Button, ObjectButtonBits | (i << 8), 0});
        }
        else
            for (const std::uint8_t scanCode : kKeyScanCodes)
                objects.push_back({ObjectKind::Key, ObjectButtonBits | (std::uint32_t(scanCode) << 8), 0});
        return objects;
    }

    bool getRange(const ObjectInstance&, std::int32_t&, std::int32_t&) const override { return false; }

    void setDataFormat(const std::vector<ObjectInstance>& objects, const std::vector<std::uint32_t>& offsets,
                       std::uint32_t) override
    {
        mObjects = objects;
        mOffsets = offsets;
    }

    Result acquire() override
    {
        if (mAcquired)
            return Result::AlreadyAcquired;
        mAcquired = true;
        if (mDeviceType == DeviceTypeMouse && SDL_WasInit(SDL_INIT_VIDEO))
        {
            int x = 0, y = 0;
            // SDL's relative motion is what has gathered since the last read, so this read throws
            // away movement made before the acquisition. The buttons become the baseline, so one
            // already held down gives no entry until it changes.
            mButtons = SDL_GetRelativeMouseState(&x, &y);
        }
        return Result::Ok;
    }
    Result unacquire() override
    {
        mAcquired = false;
        return Result::Ok;
    }
    Result poll() override { return Result::Ok; }
    Result getState(std::uint8_t*, std::uint32_t) override { return Result::InvalidParam; }

    Result getBufferedData(BufferedEntry* entries, std::uint32_t& count) override
    {
        // count comes in as the room in entries and goes out as the number filled. It is zeroed
        // first so that each early return reports no entries.
        const std::uint32_t capacity = count;
        count = 0;
        if (!mAcquired)
            return Result::NotAcquired;
        // Eight objects are the three axes and five buttons of enumObjects. The format has to list
        // them in that order, because the offsets are picked by position below.
        if (mDeviceType != DeviceTypeMouse || !SDL_WasInit(SDL_INIT_VIDEO) || mObjects.size() < 8)
            return Result::Ok;
        int dx = 0, dy = 0;
        // Reading also resets SDL's motion counters, so each call reports the movement since the
        // one before. Motion is summed into one entry per axis, and a button pressed and released
        // between two calls leaves no trace.
        const Uint32 buttons = SDL_GetRelativeMouseState(&dx, &dy);
        auto push = [&](std::uint32_t object, std::uint32_t value)
        {
            if (count < capacity && object < mOffsets.size())
                entries[count++] = {mOffsets[object], value};
        };
        if (dx)
            push(0, static_cast<std::uint32_t>(dx));
        if (dy)
            push(1, static_cast<std::uint32_t>(dy));
        // The exclusive or leaves a bit set for each button that changed. From 0b001 to 0b100 it
        // is 0b101: button 0 pushes 0 for object 3, and button 2 pushes 0x80 for object 5.
        for (std::uint32_t i = 0; i < 5; ++i)
            if (((buttons ^ mButtons) >> i) & 1)
                push(3 + i, (buttons >> i) & 1 ? 0x80 : 0);
        mButtons = buttons;
        return Result::Ok;
    }

    bool createRumbleEffect(const char*) override { return false; }
    Result startRumble(const char*, std::int32_t, std::int32_t, std::int32_t) override
    {
        return Result::InvalidParam;
    }
    bool isGone() const override { return false; }

private:
    // The key scan codes of a standard keyboard, as its key objects.
    static constexpr std::uint8_t kKeyScanCodes[] = {
        1,  2,  3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,
        22, 23, 24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,
        43, 44, 45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,
        64, 65, 66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  86,
        87, 88, 156, 157, 181, 183, 184, 197, 199, 200, 201, 203, 205, 207, 208, 209, 210, 211, 219, 220, 221,
    };

    std::uint32_t mDeviceType;
    std::vector<ObjectInstance> mObjects;
    std::vector<std::uint32_t> mOffsets;
    // The button mask of the last read, against which getBufferedData finds changes.
    Uint32 mButtons = 0;
    bool mAcquired = false;
};

// ---- Gamepads over game controllers

bool slotHolds(SDL_JoystickID id)
{
    return std::any_of(gGamepads.begin(), gGamepads.end(),
                       [id](const GamepadSlot& slot) { return slot.id == id; });
}

// Refreshes the slots on every access, so controllers that come and go are noticed without
// handling SDL's events. The handle may be closed by a later refresh, so it should be used at once
// and not stored.
SDL_GameController* gamepadOf(std::uint32_t slot)
{
    if (slot >= gGamepads.size() || !gJoysticksReady)
        return nullptr;
    refreshGamepadSlots();
    return gGamepads[slot].pad;
}

// SDL's stick Y grows downwards, while the gamepad state has up as positive. -32768 has no
// positive counterpart in 16 bits, so it becomes 32767.
std::int16_t flipped(Sint16 value)
{
    return static_cast<std::int16_t>(value == -32768 ? 32767 : -value);
}

// Scales 0..32767 to 0..255, rounding down: 16384 gives 127 and 32767 gives 255. Negative readings
// count as released.
std::uint8_t triggerOf(Sint16 value)
{
    return static_cast<std::uint8_t>(std::clamp<int>(value, 0, 32767) * 255 / 32767);
}

// state is input as well as output: its old contents decide whether the packet number advances. A
// caller that watches the number has to pass the same structure each time. On failure it is left
// untouched.
bool sdlGetGamepadState(std::uint32_t slot, GamepadState* state)
{
    SDL_GameController* pad = gamepadOf(slot);
    if (!pad || !state)
        return false;
    SDL_GameControllerUpdate();
    static constexpr struct
    {
        SDL_GameControllerButton button;
        std::uint16_t bit;
    } kButtons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0001},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0002},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0004},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0008},
        {SDL_CONTROLLER_BUTTON_START, 0x0010},
        {SDL_CONTROLLER_BUTTON_BACK, 0x0020},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0x0040},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x0080},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0100},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0200},
        {SDL_CONTROLLER_BUTTON_A, 0x1000},
        {SDL_CONTROLLER_BUTTON_B, 0x2000},
        {SDL_CONTROLLER_BUTTON_X, 0x4000},
        {SDL_CONTROLLER_BUTTON_Y, 0x8000},
    };
    GamepadState read;
    for (const auto& entry : kButtons)
        if (SDL_GameControllerGetButton(pad, entry.button))
            read.buttons = static_cast<std::uint16_t>(read.buttons | entry.bit);
    read.thumbLX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    read.thumbLY = flipped(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    read.thumbRX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    read.thumbRY = flipped(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    read.leftTrigger = triggerOf(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    read.rightTrigger = triggerOf(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    // Compares everything from buttons to the end, leaving out the packet number in front. A byte
    // comparison works because the 12 bytes of these fields have no padding; a new field that
    // introduces some could make equal states look different.
    const bool changed = std::memcmp(&read.buttons, &state->buttons,
                                     sizeof(GamepadState) - offsetof(GamepadState, buttons)) != 0;
    read.packetNumber = state->packetNumber + (changed ? 1 : 0);
    *state = read;
    return true;
}

// Also false when SDL cannot rumble the controller. The effect lasts about 65 seconds unless a new
// call replaces it, and speeds of 0 stop it.
bool sdlSetGamepadState(std::uint32_t slot, std::uint16_t leftMotor, std::uint16_t rightMotor)
{
    SDL_GameController* pad = gamepadOf(slot);
    return pad && SDL_GameControllerRumble(pad, leftMotor, rightMotor, 0xFFFF) == 0;
}

constexpr GamepadApi kSdlGamepadApi{&sdlGetGamepadState, &sdlSetGamepadState};

// ---- Keyboard layout: engine key codes of the typing keys as SDL scan codes

struct LayoutKey
{
    std::uint8_t keyCode;
    SDL_Scancode scanCode;
};
constexpr LayoutKey kLayoutKeys[] = {
    {59, SDL_SCANCODE_GRAVE},       {60, SDL_SCANCODE_MINUS},        {61, SDL_SCANCODE_EQUALS},
    {62, SDL_SCANCODE_LEFTBRACKET}, {63, SDL_SCANCODE_RIGHTBRACKET}, {64, SDL_SCANCODE_BACKSLASH},
    {65, SDL_SCANCODE_SEMICOLON},   {66, SDL_SCANCODE_APOSTROPHE},   {67, SDL_SCANCODE_COMMA},
    {68, SDL_SCANCODE_PERIOD},      {69, SDL_SCANCODE_SLASH},        {128, SDL_SCANCODE_NONUSBACKSLASH},
};

// The result names a position on the keyboard, not a character; layoutCharacterOfKey asks SDL what
// the layout puts there. Codes without a typing key give SDL_SCANCODE_UNKNOWN.
SDL_Scancode scanCodeOfKey(std::uint32_t keyCode)
{
    // SDL orders the digit row 1 to 9 and then 0, so 0 cannot be part of the range below, where 24
    // is the key 1 and 32 the key 9.
    if (keyCode == 23)
        return SDL_SCANCODE_0;
    if (keyCode >= 24 && keyCode <= 32)
        return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (keyCode - 24));
    if (keyCode >= 33 && keyCode <= 58)
        return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (keyCode - 33));
    for (const LayoutKey& key : kLayoutKeys)
        if (key.keyCode == keyCode)
            return key.scanCode;
    return SDL_SCANCODE_UNKNOWN;
}
} // namespace

void setRumbleBackend(RumbleBackend* backend)
{
    gRumbleBackend = backend;
}

bool initJoysticks()
{
    // SDL counts subsystem starts. Returning early keeps it to one start, which the single quit in
    // shutdownJoysticks balances.
    if (gJoysticksReady)
        return true;
    // Joysticks are read on demand, whether or not a window has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // A refusal leaves the flag false, so a later call tries again.
    gJoysticksReady = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
    return gJoysticksReady;
}

void shutdownJoysticks()
{
    if (!gJoysticksReady)
        return;
    // The controllers have to be closed while their subsystem still runs; after the quit their
    // handles would no longer be valid.
    releaseGamepads();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    gJoysticksReady = false;
}

bool joysticksReady()
{
    return gJoysticksReady;
}

std::vector<DeviceInstance> enumerateDevices(std::uint32_t deviceType)
{
    std::vector<DeviceInstance> found;
    if (deviceType == DeviceTypeKeyboard || deviceType == DeviceTypeMouse)
    {
        const char* name = deviceType == DeviceTypeKeyboard ? "Keyboard" : "Mouse";
        DeviceInstance instance;
        instance.deviceType = deviceType;
        // The + 1 copies the terminating zero too, so productName.data() can be used as a C
        // string: "Mouse" takes 6 chars.
        instance.productName.assign(name, name + std::strlen(name) + 1);
        found.push_back(instance);
        return found;
    }
    if (deviceType != DeviceTypeJoystick || !gJoysticksReady)
        return found;
    // Lets SDL take note of joysticks plugged in or removed before they are counted.
    SDL_JoystickUpdate();
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
    {
        DeviceInstance instance;
        instance.deviceType = DeviceTypeJoystick;
        instance.joystickId = SDL_JoystickGetDeviceInstanceID(i);
        const char* name = SDL_JoystickNameForIndex(i);
        if (!name)
            name = "";
        instance.productName.assign(name, name + std::strlen(name) + 1);
        found.push_back(instance);
    }
    return found;
}

std::unique_ptr<Device> openDevice(const DeviceInstance& instance)
{
    if (instance.deviceType == DeviceTypeKeyboard || instance.deviceType == DeviceTypeMouse)
        return std::make_unique<DesktopDevice>(instance.deviceType);
    if (instance.deviceType != DeviceTypeJoystick || !gJoysticksReady)
        return nullptr;
    // Device indices move as joysticks come and go; the instance id does not.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == instance.joystickId)
        {
            // Opening can still fail if the joystick disappears after the match, and the caller
            // then gets null. On success the new device owns the handle.
            SDL_Joystick* joystick = SDL_JoystickOpen(i);
            return joystick ? std::make_unique<JoystickDevice>(joystick) : nullptr;
        }
    return nullptr;
}

const GamepadApi* loadGamepadApi()
{
    // Comes before the readiness test, so an override works without SDL's joystick subsystem. The
    // table returned otherwise is static and outlives a shutdown; its functions then return false
    // through gamepadOf.
    if (gGamepadOverride)
        return gGamepadOverride;
    return gJoysticksReady ? &kSdlGamepadApi : nullptr;
}

void setGamepadApiOverride(const GamepadApi* api)
{
    gGamepadOverride = api;
}

void releaseGamepads()
{
    for (GamepadSlot& slot : gGamepads)
        if (slot.pad)
        {
            SDL_GameControllerClose(slot.pad);
            slot = GamepadSlot();
        }
}

void refreshGamepadSlots()
{
    if (!gJoysticksReady)
        return;
    // Unplugged controllers go first, so that their slots can be given out again in the same pass.
    // With slots 0 to 2 in use and 1 unplugged, 0 and 2 stay in place and the next new controller
    // takes 1.
    for (GamepadSlot& slot : gGamepads)
        if (slot.pad && !SDL_GameControllerGetAttached(slot.pad))
        {
            SDL_GameControllerClose(slot.pad);
            slot = GamepadSlot();
        }
    // Device indices move as controllers come and go; instance ids do not.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
    {
        if (!SDL_IsGameController(i) || slotHolds(SDL_JoystickGetDeviceInstanceID(i)))
            continue;
        auto free = std::find_if(gGamepads.begin(), gGamepads.end(),
                                 [](const GamepadSlot& slot) { return slot.pad == nullptr; });
        // With four controllers held, further ones wait; a later refresh picks them up once a slot
        // is free.
        if (free == gGamepads.end())
            return;
        // A controller that fails to open leaves the slot free for the next index, and is tried
        // again at the next refresh.
        if (SDL_GameController* pad = SDL_GameControllerOpen(i))
            *free = {pad, SDL_JoystickGetDeviceInstanceID(i)};
    }
}

std::uint16_t layoutCharacterOfKey(std::uint32_t keyCode)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return 0;
    const SDL_Scancode scanCode = scanCodeOfKey(keyCode);
    if (scanCode == SDL_SCANCODE_UNKNOWN)
        return 0;
    // Depends on the active layout: the position of the US A key gives 'q' on a French keyboard.
    // Keys without a character carry SDLK_SCANCODE_MASK, and a character above 0xFFFF would not
    // fit the result, so both give 0.
    const SDL_Keycode key = SDL_GetKeyFromScancode(scanCode);
    // Keys that type a character have that character as their key code.
    if (key <= 0 || (key & SDLK_SCANCODE_MASK) || key > 0xFFFF)
        return 0;
    return static_cast<std::uint16_t>(key);
}
} // namespace SdlInput
