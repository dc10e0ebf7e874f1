// Denormal handling of the floating-point unit. Simulation code runs with a
// known setting so that results do not depend on what a library or driver
// left behind. On x86 the state is MXCSR's flush-to-zero and
// denormals-are-zero bits; elsewhere these calls do nothing.
#pragma once

#include <cstdint>

namespace Platform
{
/// Switches to flushing denormal numbers to zero (the switch stays in force)
/// and returns the resulting control word; 0 when the unit cannot switch.
std::uint32_t saveFpuState();
/// Keeps denormal numbers (no flushing).
void setKnownFpuState();
/// Applies only the denormal bits of a word from saveFpuState; the rest of
/// the current state (rounding, exception masks, sticky flags) stays.
void restoreFpuState(std::uint32_t word);
} // namespace Platform
