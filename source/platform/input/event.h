// Input event records and the interface of their consumers.
#pragma once

#include <cstdint>

enum InputActionType : std::uint32_t
{
    SI_MAKE = 1,
    SI_BREAK = 2,
    SI_MOVE = 3,
    SI_REPEAT = 4,
};

enum InputDeviceTypes : std::uint32_t
{
    UnknownDeviceType = 0,
    MouseDeviceType = 1,
    KeyboardDeviceType = 2,
    JoystickDeviceType = 3,
    GamepadDeviceType = 4,
    /// Plug-in devices take their types from here upward.
    NUM_INPUT_DEVICE_TYPES = 6,
};

enum InputEventType : std::uint32_t
{
    SI_UNKNOWN = 1,
    SI_BUTTON = 2,
    SI_POV = 3,
    SI_AXIS = 4,
    SI_KEY = 10,
};

enum InputObjectInstances : std::uint32_t
{
    SI_XAXIS = 0x20B,
    SI_YAXIS = 0x20C,
    SI_ZAXIS = 0x20D,
    SI_RXAXIS = 0x20E,
    SI_RYAXIS = 0x20F,
    SI_RZAXIS = 0x210,
    SI_SLIDER = 0x211,
    KEY_BUTTON0 = 0x100,
    SI_UPOV = 0x206,
    SI_DPOV = 0x207,
    SI_LPOV = 0x208,
    SI_RPOV = 0x209,
    SI_UPOV2 = 0x214,
    SI_DPOV2 = 0x215,
    SI_LPOV2 = 0x216,
    SI_RPOV2 = 0x217,
    // Gamepad objects.
    XI_CONNECT = 0x300,
    XI_THUMBLX = 0x301,
    XI_THUMBLY = 0x302,
    XI_THUMBRX = 0x303,
    XI_THUMBRY = 0x304,
    XI_LEFT_TRIGGER = 0x305,
    XI_RIGHT_TRIGGER = 0x306,
    SI_DPAD_UP = 0x206,
    SI_DPAD_DOWN = 0x207,
    SI_DPAD_LEFT = 0x208,
    SI_DPAD_RIGHT = 0x209,
    XI_START = 0x311,
    XI_BACK = 0x312,
    XI_LEFT_THUMB = 0x313,
    XI_RIGHT_THUMB = 0x314,
    XI_LEFT_SHOULDER = 0x315,
    XI_RIGHT_SHOULDER = 0x316,
    XI_A = 0x317,
    XI_B = 0x318,
    XI_X = 0x319,
    XI_Y = 0x320,
    /// The first object code of plug-in devices.
    INPUT_DEVICE_PLUGIN_CODES_START = 0x400,
    KEY_ANYKEY = 0xFFFE,
};

/// One input event as the action maps and the canvas receive it.
struct InputEventInfo
{
    std::int32_t deviceInst = 0;
    float fValue = 0.0f;
    float fValue2 = 0.0f;
    float fValue3 = 0.0f;
    float fValue4 = 0.0f;
    std::int32_t iValue = 0;
    std::uint32_t action = 0;
    std::uint32_t deviceType = 0;
    std::uint32_t objType = 0;
    std::uint32_t objInst = 0;
    std::uint16_t ascii = 0;
    std::uint32_t modifier = 0;
    /// Set on the x half of a pointer motion whose y half comes next: the
    /// pointer is not yet where it is going.
    bool otherAxisFollows = false;
};

/// The record a producer posts on the input event manager's signal.
using InputEventRecord = InputEventInfo;

/// Something that takes input events (the canvas); true when it used one.
class IProcessInput
{
public:
    virtual ~IProcessInput() = default;
    virtual bool processInputEvent(InputEventInfo& event) = 0;
};
