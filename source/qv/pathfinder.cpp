#include "qv/pathfinder.h"

#include <cmath>

std::int32_t CPathfinder::getRelativeDirectionNonAdjacent(const TilePoint& from, const TilePoint& to, bool /*anyDistance*/)
{
    const double dx = double(to.x) - double(from.x);
    const double dy = double(to.y) - double(from.y);
    if (dx == 0.0 && dy == 0.0)
        return 0;
    // Clockwise from +y toward +x, in eighths of a turn.
    constexpr double pi = 3.14159265358979323846;
    double angle = std::atan2(dx, dy);
    if (angle < 0.0)
        angle += 2.0 * pi;
    return std::int32_t(std::lround(angle / (pi / 4.0))) % 8;
}
