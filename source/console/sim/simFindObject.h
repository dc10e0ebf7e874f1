// Typed object look-up: the object a text or id names, only when it is of
// the asked class, so callers never act on an object of another class.
//
// Contract: main thread only, as the object tables.
#pragma once

#include "console/sim/sim.h"
#include "console/sim/simObject.h"

namespace Sim
{
/// The object the text names (as lookupObject reads it) as a T; out is null
/// when there is none or it is of another class. True when out is set.
template <class T>
bool findObject(const char* text, T*& out)
{
    out = dynamic_cast<T*>(text ? lookupObject(text) : nullptr);
    return out != nullptr;
}

/// The registered object with that id as a T, as above.
template <class T>
bool findObject(SimObjectId id, T*& out)
{
    out = dynamic_cast<T*>(lookupObjectById(id));
    return out != nullptr;
}
} // namespace Sim
