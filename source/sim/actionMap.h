// ActionMap: the binding of input events to script actions. So far it holds
// the texts bindings are written in: device names ("keyboard", "joystick1",
// a plug-in device's name) and key descriptors ("shift-ctrl w", "button0",
// "xaxis"), parsed into numbers and printed back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/input/event.h"

/// One input event as a binding names it.
struct InputEventSpec
{
    std::uint8_t modifiers = 0; ///< widened: shift 0x03, ctrl 0x0C, alt 0x30, opt 0xC0
    std::uint8_t eventType = 0; ///< 10 for keys, else 2 button, 3 POV, 4 axis
    std::uint16_t eventCode = 0;
};

/// A binding of a map; the binding store defines it.
struct ActionMapBinding;

class ActionMap
{
public:
    static constexpr std::uint8_t KeyboardKeyEvent = SI_KEY;
    /// Descriptors longer than this are cut to it.
    static constexpr std::size_t MaxDescriptorLength = 255;
    /// getDeviceName writes at most this many characters and a terminator.
    static constexpr std::size_t DeviceNameCapacity = 16;

    /// "keyboard", "mouse", "joystick", "gamepad" (case ignored) or a plug-in
    /// device's name, then an optional decimal index (negative gives 0).
    /// False when no device word matches.
    [[nodiscard]] static bool parseDeviceName(const char* text, std::uint32_t& deviceType,
                                              std::uint32_t& deviceIndex);
    /// "[mod-mod... ]key": modifier words joined by '-', a blank, then a key or
    /// object name. Unknown modifier words are ignored; false when the key
    /// part names nothing.
    [[nodiscard]] static bool parseKeyDescriptor(const char* text, InputEventSpec& out);
    /// Writes "mouse%d", "keyboard", "joystick%d", "gamepad%d" or a plug-in
    /// device's name and index into a buffer of DeviceNameCapacity bytes;
    /// false with an error line for an unknown type.
    static bool getDeviceName(std::uint32_t deviceType, std::uint32_t deviceIndex,
                              char (&buffer)[DeviceNameCapacity]);
    /// The name of a key or object code; false with an error line when the
    /// code has none.
    static bool getKeyString(std::uint32_t code, char* buffer, std::size_t size);
    /// "shift ", "ctrl-alt ", "cmd-opt " ...: the modifier words of the
    /// widened set and a blank, or "".
    static const char* getModifierText(std::uint32_t modifiers);
    /// Sets both bits of each modifier pair when either is set.
    static std::uint32_t widenModifiers(std::uint32_t modifiers);

    /// The binding an event with these values selects; none while maps hold
    /// no bindings.
    const ActionMapBinding* findBinding(std::uint32_t deviceType, std::uint32_t deviceIndex,
                                        std::uint32_t modifiers, std::uint32_t eventCode) const;
    /// Hands an event to the active maps; true when one took it. No map takes
    /// events until maps hold bindings.
    static bool processEvent(const InputEventInfo& event);
};
