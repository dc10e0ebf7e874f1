// The strategy camera's script methods. Angles from scripts are degrees;
// missing numbers read as 0.
#include <cstdint>
#include <cstdlib>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/scriptValue.h"
#include "core/util/str.h"
#include "krn_common/gameMap.h"
#include "qv/camera/rtsCamera.h"
#include "qv/gameSystems.h"

namespace
{
RTSCamera* asRTSCamera(SimObject* object)
{
    return static_cast<RTSCamera*>(object);
}

float rtsArgFloat(std::int32_t argc, ScriptValueRef* argv, std::int32_t index)
{
    return index < argc ? float(std::strtod(argv[index].getText(), nullptr)) : 0.0f;
}

std::int32_t rtsArgInt(std::int32_t argc, ScriptValueRef* argv, std::int32_t index)
{
    return index < argc ? std::int32_t(std::strtol(argv[index].getText(), nullptr, 10)) : 0;
}

const char* rtsArgText(std::int32_t argc, ScriptValueRef* argv, std::int32_t index)
{
    return index < argc ? argv[index].getText() : nullptr;
}
} // namespace

ConsoleMethod(RTSCamera, setCameraPosition, void, 4, 4, "")
{
    const std::int32_t x = rtsArgInt(argc, argv, 2);
    const std::int32_t y = rtsArgInt(argc, argv, 3);
    const Point3F centre = gGameMap ? gGameMap->tileToWorld2D(x, y) : Point3F(0.0f, 0.0f, 0.0f);
    asRTSCamera(object)->setCameraPositionAt(Point2F(centre.x, centre.y), true);
}

ConsoleMethod(RTSCamera, getCameraPosition, const char*, 2, 2, "")
{
    const Point3F position = asRTSCamera(object)->getRenderPosition();
    return EngineAPI::storeScriptResult(String::format("%f %f", position.x, position.y));
}

ConsoleMethod(RTSCamera, setXYAngle, void, 3, 3, "")
{
    asRTSCamera(object)->setXYAngleRadians(rtsArgFloat(argc, argv, 2) * TacticalCamera::DegToRad);
}

ConsoleMethod(RTSCamera, setYZAngle, void, 3, 3, "")
{
    asRTSCamera(object)->setYZAngleRadians(rtsArgFloat(argc, argv, 2) * TacticalCamera::DegToRad);
}

ConsoleMethod(RTSCamera, zoomIn, void, 2, 2, "")
{
    asRTSCamera(object)->zoomIn();
}

ConsoleMethod(RTSCamera, zoomOut, void, 2, 2, "")
{
    asRTSCamera(object)->zoomOut();
}

ConsoleMethod(RTSCamera, setZoom, void, 3, 3, "")
{
    asRTSCamera(object)->setZoom(rtsArgFloat(argc, argv, 2));
}

ConsoleMethod(RTSCamera, lookAtChar, void, 3, 4, "")
{
    asRTSCamera(object)->lookAtChar(rtsArgInt(argc, argv, 2),
                                    TacticalCamera::pickAngleText(rtsArgText(argc, argv, 3)));
}

ConsoleMethod(RTSCamera, lookAtPC, void, 2, 3, "")
{
    asRTSCamera(object)->lookAtPC(TacticalCamera::pickAngleText(rtsArgText(argc, argv, 2)));
}

ConsoleMethod(RTSCamera, getDistToGround, float, 2, 2, "")
{
    const float ground = gGameMap ? gGameMap->getMidFloorHeight(0) : 0.0f;
    return asRTSCamera(object)->getPosition().z - ground;
}

ConsoleMethod(RTSCamera, getTilt, float, 2, 2, "")
{
    return asRTSCamera(object)->getYZAngle() / TacticalCamera::DegToRad;
}

ConsoleMethod(RTSCamera, getFov, float, 2, 2, "")
{
    return TacticalCamera::playViewFov();
}
