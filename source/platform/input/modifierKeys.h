// The modifier keys held right now, read from the platform's keyboard state
// rather than from the last event, for code that asks in the middle of a
// click.
#pragma once

#include <cstdint>

namespace Platform
{
/// Bits: left/right Shift 0x1/0x2, Ctrl 0x4/0x8, Alt 0x10/0x20.
std::uint8_t getModifierKeys();
} // namespace Platform
