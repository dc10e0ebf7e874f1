// The simulation's object lookup: the one resolution of a text to a
// registered object that every object-typed argument and field uses.
//
// Contract: lookups answer null when nothing answers to the text; they never
// create anything. Main thread only.
#pragma once

#include <cstdint>

class SimObject;

using SimObjectId = std::uint32_t;

namespace Sim
{
/// The first id given to ordinary objects, in registration order.
constexpr SimObjectId FirstObjectId = 16451;

/// The object a decimal id or a registered name denotes; null when none.
SimObject* lookupObject(const char* text);
/// The registered object with that id; null when none.
SimObject* lookupObjectById(SimObjectId id);
} // namespace Sim
