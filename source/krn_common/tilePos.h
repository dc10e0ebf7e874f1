// TilePos and TilePoint: a tile of the map's grid, with and without its
// floor. Plain values, copied freely.
#pragma once

#include <cstdint>

/// A tile of the grid: x, y and a floor.
struct TilePos
{
    std::int32_t x = -1;
    std::int32_t y = -1;
    std::int32_t floor = 0;
    bool operator==(const TilePos&) const = default;
};

struct TilePoint
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const TilePoint&) const = default;
};
