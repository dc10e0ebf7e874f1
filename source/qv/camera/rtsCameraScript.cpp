// The strategy camera's script methods. Angles from scripts are degrees;
// missing numbers read as 0.
#include <cstdint>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "qv/camera/cameraScriptArgs.h"
#include "qv/camera/rtsCamera.h"

namespace
{
// The cast is not checked at run time, so this helper fits only methods registered on RTSCamera,
// where the object is known to be one.
RTSCamera* asRTSCamera(SimObject* object)
{
    return static_cast<RTSCamera*>(object);
}
} // namespace

// The two numbers are the least and most arguments accepted, with the method name and the object
// counted in. So 4, 4 asks for exactly two script arguments, the first of them at index 2.
ConsoleMethod(RTSCamera, setCameraPosition, void, 4, 4, "")
{
    TacticalCamera::scriptSetCameraPosition(*asRTSCamera(object), argc, argv);
}

ConsoleMethod(RTSCamera, getCameraPosition, const char*, 2, 2, "")
{
    return TacticalCamera::scriptCameraPosition(*asRTSCamera(object));
}

ConsoleMethod(RTSCamera, setXYAngle, void, 3, 3, "")
{
    // The setter takes radians, so the conversion happens here: 90 from a script becomes about
    // 1.571.
    asRTSCamera(object)->setXYAngleRadians(TacticalCamera::argFloat(argc, argv, 2) *
                                           TacticalCamera::DegToRad);
}

ConsoleMethod(RTSCamera, setYZAngle, void, 3, 3, "")
{
    asRTSCamera(object)->setYZAngleRadians(TacticalCamera::argFloat(argc, argv, 2) *
                                           TacticalCamera::DegToRad);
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
    asRTSCamera(object)->setZoom(TacticalCamera::argFloat(argc, argv, 2));
}

ConsoleMethod(RTSCamera, lookAtChar, void, 3, 4, "")
{
    asRTSCamera(object)->lookAtChar(TacticalCamera::argInt(argc, argv, 2),
                                    TacticalCamera::argPickAngle(argc, argv, 3));
}

ConsoleMethod(RTSCamera, lookAtPC, void, 2, 3, "")
{
    asRTSCamera(object)->lookAtPC(TacticalCamera::argPickAngle(argc, argv, 2));
}

ConsoleMethod(RTSCamera, getDistToGround, float, 2, 2, "")
{
    // The height is measured from the middle of floor 0, whatever floor the camera looks at: z 12
    // over a mid height of 1.5 gives 10.5. Without a map the plain z comes back.
    const float ground = gGameMap ? gGameMap->getMidFloorHeight(0) : 0.0f;
    return asRTSCamera(object)->getPosition().z - ground;
}

ConsoleMethod(RTSCamera, getTilt, float, 2, 2, "")
{
    return TacticalCamera::tiltDegrees(*asRTSCamera(object));
}

ConsoleMethod(RTSCamera, getFov, float, 2, 2, "")
{
    return TacticalCamera::playViewFov();
}
