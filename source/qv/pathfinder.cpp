/*
 * Turns the offset between two tiles into a direction code through one shared table, and prices a
 * path by the code of each consecutive pair; no state is kept between calls.
 */
#include "qv/pathfinder.h"

#include <algorithm>
#include <cstdint>

#include "krn_common/gameIO.h"

namespace
{
/// The direction code of a step, indexed by (dy + 1) * 3 + (dx + 1); -1 for
/// the same tile.
constexpr std::int32_t kStepCodes[9] = {5, 4, 3, 6, -1, 2, 7, 0, 1};
} // namespace

std::int32_t CPathfinder::getRelativeDirectionNonAdjacent(const TilePoint& from, const TilePoint& to,
                                                          bool /*reportAsError*/)
{
    const auto sign = [](std::int64_t value) { return value > 0 ? 1 : value < 0 ? -1 : 0; };
    // Widened before subtracting, so that coordinates far apart cannot overflow.
    const std::int32_t sx = sign(std::int64_t(to.x) - from.x);
    const std::int32_t sy = sign(std::int64_t(to.y) - from.y);
    return kStepCodes[(sy + 1) * 3 + (sx + 1)];
}

std::int32_t CPathfinder::getPathCost(const TilePoint& start, const std::vector<TilePoint>& path,
                                      std::int32_t factor)
{
    std::int64_t cost = 0;
    TilePoint from = start;
    for (const TilePoint& to : path)
    {
        // Odd codes are the diagonals: step (1, 1) reads index 8, code 1, and costs 4; step (1, 0)
        // reads index 5, code 2, and costs 2.
        cost += getRelativePath(from, to, true) % 2 != 0 ? 4 : 2;
        from = to;
    }
    // A huge factor on a long path is not allowed to wrap.
    return std::int32_t(std::clamp<std::int64_t>(cost * factor, INT32_MIN, INT32_MAX));
}

std::int32_t CPathfinder::getRelativePath(const TilePoint& from, const TilePoint& to, bool reportAsError)
{
    const std::int64_t dx = std::int64_t(to.x) - from.x;
    const std::int64_t dy = std::int64_t(to.y) - from.y;
    if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1)
    {
        const std::int32_t code = kStepCodes[(dy + 1) * 3 + (dx + 1)];
        // A repeated tile passes the range test but reads -1, so it is reported like a distant
        // pair.
        if (code >= 0)
            return code;
    }
    if (reportAsError)
        CIO::error("CPathfinder::getRelativePath() - none of directions match.");
    else
        CIO::warning("CPathfinder::getRelativePath() - none of directions match.");
    // Also the code of a genuine +y step, so the value alone does not reveal a failure.
    return 0;
}
