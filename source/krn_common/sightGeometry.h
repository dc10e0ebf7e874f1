// Yaws and tile centres shared by the character's sight queries.
#pragma once

#include <cmath>
#include <cstdint>

#include "krn_common/characterCommon.h"
#include "krn_common/gameMap.h"
#include "math/mPoint3.h"

namespace sight
{
constexpr float TwoPi = 6.2831855f;
constexpr float Pi = 3.1415927f;

inline float toDegrees(float radians)
{
    return radians * 180.0f / Pi;
}

/// Yaw from +y towards +x, in [0, 2 pi).
inline float yawOf(float dx, float dy)
{
    float yaw = std::atan2(dx, dy);
    if (yaw < 0.0f)
        yaw += TwoPi;
    return yaw;
}

/// The world centre of a tile at the map's tile height.
inline Point3F tileCentre(const TilePos& tile)
{
    const std::int32_t width = gGameMap ? gGameMap->getWidth() : 0;
    const std::int32_t height = gGameMap ? gGameMap->getHeight() : 0;
    const float z = gGameMap ? gGameMap->getTileHeight() : 0.0f;
    return Point3F(float(tile.x - width / 2) + 0.5f, float(tile.y - height / 2) + 0.5f, z);
}
} // namespace sight
