// The script side the two overhead cameras share: their arguments as
// scripts pass them (missing numbers read as 0, a missing pickAngle as
// true) and the bodies of the methods both have.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "console/engine/engineAPI.h"
#include "console/runtime/scriptValue.h"
#include "core/util/str.h"
#include "krn_common/gameMap.h"
#include "qv/camera/overheadCamera.h"

namespace TacticalCamera
{
inline float argFloat(std::int32_t argc, ScriptValueRef* argv, std::int32_t index)
{
    return index < argc ? float(std::strtod(argv[index].getText(), nullptr)) : 0.0f;
}

inline std::int32_t argInt(std::int32_t argc, ScriptValueRef* argv, std::int32_t index)
{
    return index < argc ? std::int32_t(std::strtol(argv[index].getText(), nullptr, 10)) : 0;
}

inline bool argPickAngle(std::int32_t argc, ScriptValueRef* argv, std::int32_t index)
{
    return pickAngleText(index < argc ? argv[index].getText() : nullptr);
}

/// "setCameraPosition(grid_x, grid_y)": the tile's centre, clamped.
inline void scriptSetCameraPosition(OverheadCamera& camera, std::int32_t argc, ScriptValueRef* argv)
{
    const std::int32_t x = argInt(argc, argv, 2);
    const std::int32_t y = argInt(argc, argv, 3);
    const Point3F centre = gGameMap ? gGameMap->tileToWorld2D(x, y) : Point3F(0.0f, 0.0f, 0.0f);
    camera.setCameraPositionAt(Point2F(centre.x, centre.y), true);
}

/// "getCameraPosition()": x and y of the render position.
inline const char* scriptCameraPosition(const OverheadCamera& camera)
{
    const Point3F position = camera.getRenderPosition();
    return EngineAPI::storeScriptResult(String::format("%f %f", position.x, position.y));
}

inline float tiltDegrees(const OverheadCamera& camera)
{
    return camera.getYZAngle() / DegToRad;
}
} // namespace TacticalCamera
