// The game camera's script methods, each also the engine export
// fnCameraKRN_<method>, which refuses before start-up. Angles from scripts
// are degrees.
#include <cstdint>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "qv/camera/cameraKRN.h"
#include "qv/camera/cameraScriptArgs.h"

namespace
{
// Turns script calls on the game camera into C++ calls. A method body casts the console's object
// with asCameraKRN, reads its arguments with the TacticalCamera helpers from argv[2] onward, since
// argv[0] and argv[1] hold the method name and the object, and passes them to the camera, which
// holds the state. The header constants give the engine export its signature and default-argument
// text, so they have to agree with the argument counts and indices used below.
CameraKRN* asCameraKRN(SimObject* object)
{
    // The cast checks nothing at run time, so the object must already be a CameraKRN.
    return static_cast<CameraKRN*>(object);
}

const ConsoleExportHeader<void(std::int32_t, std::int32_t)> kKrnTwoInts{"void", "( S32 grid_x, S32 grid_y )",
                                                                        ""};
const ConsoleExportHeader<const char*()> kKrnText{"const char*", "()", ""};
const ConsoleExportHeader<void(float)> kKrnFloatArg{"void", "( F32 value )", ""};
const ConsoleExportHeader<void()> kKrnVoid{"void", "()", ""};
// The last text gives the default of the trailing argument and matches argPickAngle, which reads a
// missing pickAngle as true.
const ConsoleExportHeader<void(std::int32_t, bool)> kKrnLookAtChar{"void", "( S32 charID, bool pickAngle )",
                                                                   "( true )"};
const ConsoleExportHeader<void(bool)> kKrnLookAtPC{"void", "( bool pickAngle )", "( true )"};
const ConsoleExportHeader<float()> kKrnFloat{"F32", "()", ""};
const ConsoleExportHeader<void(std::int32_t)> kKrnIntArg{"void", "( S32 charID )", ""};
const ConsoleExportHeader<bool()> kKrnBool{"bool", "()", ""};
} // namespace

ConsoleMethod(CameraKRN, setCameraPosition, void, 4, 4, "CameraKRN.setCameraPosition(grid_x, grid_y)",
              Exported, &kKrnTwoInts)
{
    // An argc of exactly 4 means two script arguments, at argv[2] and argv[3].
    TacticalCamera::scriptSetCameraPosition(*asCameraKRN(object), argc, argv);
}

ConsoleMethod(CameraKRN, getCameraPosition, const char*, 0, 0, "CameraKRN.getCameraPosition()", Exported,
              &kKrnText)
{
    return TacticalCamera::scriptCameraPosition(*asCameraKRN(object));
}

ConsoleMethod(CameraKRN, setXYAngle, void, 3, 3, "CameraKRN.setXYAngle(degrees)", Exported, &kKrnFloatArg)
{
    // Text that is no number reads as 0 and turns the heading to 0; 90 becomes about 1.571
    // radians.
    asCameraKRN(object)->setXYAngleRadians(TacticalCamera::argFloat(argc, argv, 2) *
                                           TacticalCamera::DegToRad);
}

ConsoleMethod(CameraKRN, setYZAngle, void, 3, 3, "CameraKRN.setYZAngle(degrees)", Exported, &kKrnFloatArg)
{
    // The setter bounds the tilt: with no datablock the limits are 30 and 90 degrees, so 10 ends
    // up as 30.
    asCameraKRN(object)->setYZAngleRadians(TacticalCamera::argFloat(argc, argv, 2) *
                                           TacticalCamera::DegToRad);
}

ConsoleMethod(CameraKRN, zoomIn, void, 0, 0, "no params", Exported, &kKrnVoid)
{
    asCameraKRN(object)->zoomIn();
}

ConsoleMethod(CameraKRN, zoomOut, void, 0, 0, "no params", Exported, &kKrnVoid)
{
    asCameraKRN(object)->zoomOut();
}

ConsoleMethod(CameraKRN, setZoom, void, 3, 3, "@param = zoom value", Exported, &kKrnFloatArg)
{
    asCameraKRN(object)->setZoom(TacticalCamera::argFloat(argc, argv, 2));
}

ConsoleMethod(CameraKRN, lookAtChar, void, 3, 4, "charID, pickAngle (optional, true by def)", Exported,
              &kKrnLookAtChar)
{
    // With argc 3, index 3 is past the end and pickAngle falls back to true.
    asCameraKRN(object)->lookAtChar(TacticalCamera::argInt(argc, argv, 2),
                                    TacticalCamera::argPickAngle(argc, argv, 3));
}

ConsoleMethod(CameraKRN, lookAtPC, void, 2, 3, "pickAngle (optional, true by def)", Exported, &kKrnLookAtPC)
{
    // There is no character id here, so pickAngle sits at index 2 instead of 3.
    asCameraKRN(object)->lookAtPC(TacticalCamera::argPickAngle(argc, argv, 2));
}

ConsoleMethod(CameraKRN, getDistToGround, float, 0, 0,
              "no params, tells the distance to interpolated height of zero floor below camera", Exported,
              &kKrnFloat)
{
    const Point3F position = asCameraKRN(object)->getPosition();
    // With no map loaded the ground counts as 0 and the result is the plain z. A camera at z 15
    // over ground at 4 gives 11.
    return position.z - (gGameMap ? gGameMap->interpolateHeightByTiles(position, 0) : 0.0f);
}

ConsoleMethod(CameraKRN, getTilt, float, 0, 0, "no params, tells camer tilt, 90* being top-down view",
              Exported, &kKrnFloat)
{
    return TacticalCamera::tiltDegrees(*asCameraKRN(object));
}

ConsoleMethod(CameraKRN, getFov, float, 0, 0, "no params", Exported, &kKrnFloat)
{
    // The value comes from the play view, so it does not depend on which camera object the call is
    // made on.
    return TacticalCamera::playViewFov();
}

ConsoleMethod(CameraKRN, trackChar, void, 3, 3, "", Exported, &kKrnIntArg)
{
    asCameraKRN(object)->trackChar(TacticalCamera::argInt(argc, argv, 2));
}

ConsoleMethod(CameraKRN, stopTrack, void, 0, 0, "", Exported, &kKrnVoid)
{
    asCameraKRN(object)->stopTrack();
}

ConsoleMethod(CameraKRN, hasTrackChar, bool, 0, 0, "", Exported, &kKrnBool)
{
    return asCameraKRN(object)->hasTrackChar();
}
