// CPathfinder: the direction rules of the tile grid that the character
// rules read. The searches themselves belong to the path finder proper.
#pragma once

#include <cstdint>

#include "krn_common/characterCommon.h"

class CPathfinder
{
public:
    /// The direction code 0..7 (0 is +y, 2 is +x, counted clockwise) of the
    /// line from one tile toward another, however far apart: the code whose
    /// direction lies closest to the line. The same tile gives 0.
    static std::int32_t getRelativeDirectionNonAdjacent(const TilePoint& from, const TilePoint& to,
                                                        bool anyDistance);
    /// The direction code of the step between neighbouring tiles; any other
    /// pair is reported (as an error when asked, else a warning) and gives 0.
    static std::int32_t getRelativePath(const TilePoint& from, const TilePoint& to, bool reportAsError);
};
