// The keyboard layout: which characters each engine key code types, as the
// character table of the input layer. A fixed US layout until the platform's
// own key map refines it (Input::init does when a display exists).
#pragma once

#include <cstdint>

/// One character a key types in one shift state.
struct KeyCharacter
{
    std::uint16_t character = 0;
    bool isDeadKey = false;
};

/// The three layers of one key code: with shift, without a modifier, with
/// control and alt (AltGr).
struct KeyCharacters
{
    KeyCharacter upper;
    KeyCharacter lower;
    KeyCharacter alternate;
};

namespace KeyboardLayout
{
/// Entries 0 to 128, one per key code.
constexpr std::uint32_t TableSize = 129;

/// Rebuilds the table: the fixed US layout, then every lower character the
/// platform's key map reports.
void build();
/// The character a key code types without a modifier, as the platform's key
/// map reports it.
void setLowerCharacter(std::uint32_t keyCode, std::uint16_t character);
/// The entry of a key code below TableSize, else null.
const KeyCharacters* entryOf(std::uint32_t keyCode);
} // namespace KeyboardLayout

namespace Platform
{
/// The key code typing the character: lower layer first, then upper, then
/// alternate, over key codes 9 to 128; 0 when none.
std::uint32_t keyCodeForCharacter(std::uint16_t character);
/// The unshifted character of a key code below 129, else 0.
std::uint16_t characterOfKeyCode(std::uint32_t keyCode);
} // namespace Platform
