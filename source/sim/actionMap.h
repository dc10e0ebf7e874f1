// ActionMap: the binding of input events to script actions. Only the key
// descriptor parser is here so far; the menus turn accelerator texts into
// key descriptors with it.
#pragma once

#include <cstdint>

/// One input event as a binding names it.
struct InputEventSpec
{
    std::uint8_t modifiers = 0; ///< shift 0x03, ctrl 0x0C, alt 0x30, opt 0xC0
    std::uint8_t eventType = 0; ///< 10 for keyboard keys
    std::uint16_t keyCode = 0;
};

class ActionMap
{
public:
    static constexpr std::uint8_t KeyboardKeyEvent = 10;

    /// "[mod-mod... ]key": modifier words joined by '-', a blank, then the
    /// key. False when the key part names no key (unknown modifier words are
    /// ignored). Letters give codes 33..58 and digits 23..32.
    [[nodiscard]] static bool parseKeyDescriptor(const char* text, InputEventSpec& out);
};
