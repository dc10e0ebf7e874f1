// What the player's interaction with the map asks beside the play view's
// click: the same interaction reached by script, and whether a closed door
// stands between a walker and where it was sent.
#pragma once

#include <cstdint>
#include <vector>

#include "krn_common/tilePos.h"

class CCharacterCommon;

namespace hudInteraction
{
/// True when no walk leads from the character's tile to the goal on its
/// floor as the doors stand, and one would with every closed door open.
/// The map is left as it was.
bool closedDoorBarsWay(const CCharacterCommon& walker, const TilePos& goal);
/// True when a tile of the path, on that floor, is held by a closed door:
/// the walk stops there.
bool closedDoorOnPath(const std::vector<TilePoint>& path, std::int32_t floor);
} // namespace hudInteraction
