// Key translation: native virtual keys to engine key codes, the keyboard and
// modifier state, and the raise of a window's key and character signals.
#pragma once

#include <cstdint>

class PlatformWindow;

/// Window-layer modifier bits.
enum WindowModifierBits : std::uint32_t
{
    IM_LALT = 0x2,
    IM_RALT = 0x4,
    IM_LSHIFT = 0x8,
    IM_RSHIFT = 0x10,
    IM_LCTRL = 0x20,
    IM_RCTRL = 0x40,
    IM_LOPT = 0x80,
    IM_ROPT = 0x100,
};

/// The engine key code of a virtual key (0 to 255); 0 for none.
std::uint8_t virtualKeyToKeyCode(std::uint32_t virtualKey);
/// Window modifier bits as engine input modifier bits.
std::uint32_t convertModifierBits(std::uint32_t windowModifiers);

/// One key message. lParam carries the scan code in bits 16..23, the
/// extended bit in bit 24 and the repeat bit in bit 30. characters are the
/// UTF-16 units the platform produced for this press (empty when none).
void translateKeyMessage(PlatformWindow* window, bool down, std::uint32_t virtualKey, std::uint64_t lParam,
                         const char16_t* characters, std::uint32_t characterCount);
/// Raises the window's charSignal for every unit above 31 (text that came
/// without a key press of its own, or with one); true when one was raised.
bool raiseCharacters(PlatformWindow* window, const char16_t* characters, std::uint32_t count);

std::uint32_t getWindowModifierState();
std::uint32_t getEngineModifierState();
/// Forgets held keys and modifiers (focus changes).
void resetKeyboardState();
