// The input devices of the platform over SDL2: the keyboard, the mouse and
// the joysticks as devices that describe their objects and are read by
// polling or from a buffer, the game controllers as four gamepad slots, and
// the keyboard layout's characters.
//
// Contract: the joystick calls need initJoysticks to have succeeded; every
// call is safe without it and then finds nothing. A device whose joystick
// is unplugged reports InputLost from then on. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace SdlInput
{
enum class Result
{
    Ok,
    AlreadyAcquired,
    AccessDenied,
    NotInitialized,
    InvalidParam,
    NotAcquired,
    InputLost,
    Pending,
    BufferOverflow,
    Failed,
};

/// Device type words: the kind is the low byte.
constexpr std::uint32_t DeviceTypeMouse = 0x12;
constexpr std::uint32_t DeviceTypeKeyboard = 0x13;
constexpr std::uint32_t DeviceTypeJoystick = 0x14;

/// Object type words: the kind bits, and the instance number in bits 8 to 23.
constexpr std::uint32_t ObjectAxisBits = 0x03;
constexpr std::uint32_t ObjectButtonBits = 0x0C;
constexpr std::uint32_t ObjectPovBits = 0x10;
constexpr std::uint32_t objectInstance(std::uint32_t typeWord)
{
    return (typeWord >> 8) & 0xFFFF;
}

/// Capability flags.
constexpr std::uint32_t CapsPolled = 0x02;

enum class ObjectKind
{
    Unknown,
    Button,
    Pov,
    XAxis,
    YAxis,
    ZAxis,
    RxAxis,
    RyAxis,
    RzAxis,
    Slider,
    Key,
};

struct DeviceInstance
{
    std::uint32_t deviceType = 0;
    /// The product's name as the platform reports it; any length.
    std::vector<char> productName;
    /// The joystick's instance id; -1 for the keyboard and the mouse.
    std::int32_t joystickId = -1;
};

struct Capabilities
{
    std::uint32_t flags = 0;
    std::uint32_t deviceType = 0;
    std::uint32_t axes = 0;
    std::uint32_t buttons = 0;
    std::uint32_t povs = 0;
};

struct ObjectInstance
{
    ObjectKind kind = ObjectKind::Unknown;
    std::uint32_t typeWord = 0;
    /// Non-zero for the axes a force-feedback effect can push.
    std::uint32_t maxForce = 0;
};

/// One buffered change: the object's data offset and its new value.
struct BufferedEntry
{
    std::uint32_t offset = 0;
    std::uint32_t value = 0;
};

/// Receives the rumble effects of every joystick in place of the hardware
/// (tests); install with setRumbleBackend.
class RumbleBackend
{
public:
    virtual ~RumbleBackend() = default;
    /// Whether the named device can run a force effect.
    virtual bool createEffect(const char* deviceName) = 0;
    /// magnitude and directions in 0 to 10000.
    virtual Result startEffect(const char* deviceName, std::int32_t magnitude, std::int32_t directionX,
                               std::int32_t directionY) = 0;
};
/// null restores the joysticks' own motors.
void setRumbleBackend(RumbleBackend* backend);

/// One opened device.
class Device
{
public:
    virtual ~Device() = default;
    virtual Capabilities getCapabilities() const = 0;
    virtual std::vector<ObjectInstance> enumObjects() const = 0;
    /// The range of an absolute axis; false for other objects.
    virtual bool getRange(const ObjectInstance& object, std::int32_t& minimum,
                          std::int32_t& maximum) const = 0;
    /// Tells the device where each object's value goes in a state buffer.
    virtual void setDataFormat(const std::vector<ObjectInstance>& objects,
                               const std::vector<std::uint32_t>& offsets, std::uint32_t dataSize) = 0;
    virtual Result acquire() = 0;
    virtual Result unacquire() = 0;
    /// Polled devices: refreshes the state and writes dataSize bytes (buttons
    /// one byte, 0x80 when down; others a 32-bit value).
    virtual Result poll() = 0;
    virtual Result getState(std::uint8_t* buffer, std::uint32_t size) = 0;
    /// Buffered devices: up to count changes since the last call.
    virtual Result getBufferedData(BufferedEntry* entries, std::uint32_t& count) = 0;
    virtual bool createRumbleEffect(const char* deviceName) = 0;
    virtual Result startRumble(const char* deviceName, std::int32_t magnitude, std::int32_t directionX,
                               std::int32_t directionY) = 0;
    /// True once the hardware is gone for good.
    virtual bool isGone() const = 0;
};

/// Starts SDL's joystick and game controller subsystems; false when SDL refuses.
bool initJoysticks();
void shutdownJoysticks();
bool joysticksReady();

/// The attached devices of one kind: DeviceTypeKeyboard, DeviceTypeMouse or
/// DeviceTypeJoystick (every joystick and game controller).
std::vector<DeviceInstance> enumerateDevices(std::uint32_t deviceType);
/// Opens a device of the enumeration; null when it is gone.
std::unique_ptr<Device> openDevice(const DeviceInstance& instance);

// ---- Gamepads

struct GamepadState
{
    std::uint32_t packetNumber = 0;
    std::uint16_t buttons = 0;
    std::uint8_t leftTrigger = 0;
    std::uint8_t rightTrigger = 0;
    std::int16_t thumbLX = 0;
    std::int16_t thumbLY = 0;
    std::int16_t thumbRX = 0;
    std::int16_t thumbRY = 0;
};

/// The two entry points of the gamepad layer; a slot is 0 to 3.
struct GamepadApi
{
    /// False when no controller is in the slot.
    bool (*getState)(std::uint32_t slot, GamepadState* state);
    /// Motor speeds 0 to 65535; false when no controller is in the slot.
    bool (*setState)(std::uint32_t slot, std::uint16_t leftMotor, std::uint16_t rightMotor);
};
/// The game controllers' entry points, or null when the subsystem is down.
const GamepadApi* loadGamepadApi();
/// Replaces the entry points loadGamepadApi gives (tests); null restores them.
void setGamepadApiOverride(const GamepadApi* api);
/// Closes the controllers opened for the slots.
void releaseGamepads();
/// Drops unplugged game controllers from their slots and gives each newly
/// attached one the first free slot; the others keep theirs.
void refreshGamepadSlots();

// ---- Keyboard layout

/// The unshifted character the platform's key map gives an engine key code,
/// or 0 (no display, or a key that types nothing).
std::uint16_t layoutCharacterOfKey(std::uint32_t keyCode);
} // namespace SdlInput
