// CPathfinder: the direction rules of the tile grid that the character
// rules read. The searches themselves belong to the path finder proper.
#pragma once

#include <cstdint>
#include <vector>

#include "krn_common/characterCommon.h"

class CPathfinder
{
public:
    /// The direction code 0..7 (0 is +y, 2 is +x, counted clockwise) of the
    /// octant the second tile lies in, however far apart: only the signs of
    /// the two differences count. The same tile gives -1 without a report.
    static std::int32_t getRelativeDirectionNonAdjacent(const TilePoint& from, const TilePoint& to,
                                                        bool reportAsError);
    /// The cost of walking the path from start (start not in the path): 2
    /// per straight step, 4 per diagonal one, times factor; 0 when empty. A
    /// pair of tiles that are not neighbours is reported and counts 2.
    static std::int32_t getPathCost(const TilePoint& start, const std::vector<TilePoint>& path,
                                    std::int32_t factor);
    /// The direction code of the step between neighbouring tiles; any other
    /// pair is reported (as an error when asked, else a warning) and gives 0.
    static std::int32_t getRelativePath(const TilePoint& from, const TilePoint& to, bool reportAsError);
};
