// The program-wide table from a map object's persistent integer id to the
// text of its persistent UUID, filled as a location's objects are added.
//
// Contract: at most one text per id; an id already recorded for another
// UUID is refused and keeps its first text. Main thread only.
#pragma once

#include <cstdint>

#include "core/util/str.h"

class SimObject;

namespace MapObjPersistentIds
{
/// True when the id is new or already holds this text; false (nothing
/// changes) when it holds another.
bool add(std::uint32_t id, String text);
/// The object carrying the UUID recorded for the id, or null.
SimObject* findUnit(std::uint32_t id);
void clear();
} // namespace MapObjPersistentIds
