// MoveOptions: what a move request asks of the path search.
#pragma once

#include <cstdint>

struct MoveOptions
{
    /// The request's own number (for the closest-position search, the attempt).
    std::int32_t first = 0;
    std::int32_t second = 1000;
    /// The move ends a chain of moves.
    bool last = false;
};
