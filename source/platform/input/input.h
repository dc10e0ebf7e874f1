// Input: the platform input's start-up and shutdown, its activation while
// the game window has the focus, the frame's read of every device, and the
// keyboard tables (virtual keys to key codes, key codes to characters).
//
// Contract: init brings the input manager up when the platform's devices can
// be opened and leaves it null otherwise; every other call works either way.
// Main thread only.
#pragma once

#include <cstdint>

class DInputManager;

namespace Input
{
void init();
/// Stops reading input and deletes the manager.
void destroy();
/// The game window gained the focus: starts reading input when
/// $enableDirectInput is true; re-acquires the joystick when it was active
/// before the last deactivate.
void activate();
/// The game window lost the focus.
void deactivate();
bool isActive();
/// Once per frame (the processing signal).
void process();
DInputManager* getManager();

void setModifierKeys(std::uint8_t modifiers);
std::uint8_t getModifierKeys();
/// The key code typing the character; 0 when none.
std::uint32_t getKeyCodeForCharacter(std::uint16_t character);
/// The unshifted character of a key code; 0 when none.
std::uint16_t getCharacter(std::uint32_t keyCode);

/// Whether $pref::Input::JoystickEnabled is set.
bool isJoystickEnabled();
void setJoystickEnabled(bool enabled);
} // namespace Input

/// Virtual-key codes and engine key codes; 0 when none.
std::uint32_t osKeyToKeyCode(std::uint32_t virtualKey);
/// The lowest virtual-key code of a key code; 0 when none.
std::uint32_t keyCodeToOsKey(std::uint32_t keyCode);
