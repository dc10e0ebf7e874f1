#include "qv/pathfinder.h"

#include <cmath>

#include "krn_common/gameIO.h"

std::int32_t CPathfinder::getRelativeDirectionNonAdjacent(const TilePoint& from, const TilePoint& to,
                                                          bool /*anyDistance*/)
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

std::int32_t CPathfinder::getRelativePath(const TilePoint& from, const TilePoint& to, bool reportAsError)
{
    // Indexed by (dy + 1) * 3 + (dx + 1); -1 for the same tile.
    static constexpr std::int32_t kCodes[9] = {5, 4, 3, 6, -1, 2, 7, 0, 1};
    const std::int64_t dx = std::int64_t(to.x) - from.x;
    const std::int64_t dy = std::int64_t(to.y) - from.y;
    if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1)
    {
        const std::int32_t code = kCodes[(dy + 1) * 3 + (dx + 1)];
        if (code >= 0)
            return code;
    }
    if (reportAsError)
        CIO::error("CPathfinder::getRelativePath() - none of directions match.");
    else
        CIO::warning("CPathfinder::getRelativePath() - none of directions match.");
    return 0;
}
