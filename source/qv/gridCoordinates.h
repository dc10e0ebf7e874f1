// Tile coordinates as scripts and outside callers see them: conversions
// through the game map's rule (floor 0 for heights) and the distance in
// tiles. Without a game map the results are zero. Main thread only.
#pragma once

#include <cstdint>

#include "math/mPoint2.h"
#include "math/mPoint3.h"

namespace GridCoordinates
{
/// The tile under a world position; off the map gives a tile outside the
/// valid range, without a message.
Point2I worldToGrid(const Point3F& world);
/// The tile's centre at its floor-0 height; off the map the map's range
/// error is reported and the height is 0.
Point3F gridToWorld(const Point2I& tile);
/// |dx| + |dy|, saturated to the int range.
std::int32_t gridDist(const Point2I& a, const Point2I& b);
} // namespace GridCoordinates
