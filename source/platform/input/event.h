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
    MouseDeviceType = 1,
    KeyboardDeviceType = 2,
};

enum InputEventType : std::uint32_t
{
    SI_BUTTON = 2,
    SI_AXIS = 4,
    SI_KEY = 10,
};

enum InputObjectInstances : std::uint32_t
{
    SI_XAXIS = 0x20B,
    SI_YAXIS = 0x20C,
    SI_ZAXIS = 0x20D,
    SI_RZAXIS = 0x210,
    KEY_BUTTON0 = 0x100,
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
};

/// Something that takes input events (the canvas); true when it used one.
class IProcessInput
{
public:
    virtual ~IProcessInput() = default;
    virtual bool processInputEvent(InputEventInfo& event) = 0;
};
