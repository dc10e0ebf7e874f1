// The "3D" module: FOV zoom, the camera query, the world render step and
// the script side of the client's 3D views.
#include "qnr/gameFunctions.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numbers>

#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "console/sim/sim.h"
#include "core/module.h"
#include "core/process.h"
#include "core/strings/frameScratchBuffer.h"
#include "core/util/tVector.h"
#include "gfx/gfxDevice.h"
#include "gui/3d/guiTSControl.h"
#include "math/mBox.h"
#include "math/mEase.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/module3DProcessHandler.h"
#include "qnr/shapes/shapeBase.h"
#include "scene/sceneContainer.h"
#include "scene/sceneManager.h"

// Zooms the camera's field of view over time, tells a 3D view where to look from, and draws the
// world. Script functions set a target FOV; stepCameraFov moves the current FOV toward it, passes
// it to the connection and publishes it. fillGameCameraQuery then reads the FOV back from the
// innermost control object, so without the step before it a view would show a stale zoom. The
// container search keeps its results in one shared list between script calls, and the module at
// the end ties the FOV signal and the script globals to start-up and shutdown.
float gDefaultFov = 90.0f;
float gTargetFov = 90.0f;
float gCameraFov = 90.0f;
float gConsoleCameraFov = 90.0f;
std::int32_t gZoomSpeed = 500;
std::uint32_t gLastFovUpdateTime = 0;
float gVisibleDistanceScale = 1.0f;

namespace
{
constexpr float kMinFov = 1.0f;
constexpr float kMaxFov = 179.0f;
constexpr std::int32_t kMaxZoomSpeed = 2000;

// Keeps angles off 0 and 180 degrees, where the tangent of the half angle in a perspective
// projection becomes zero or infinite. 200 becomes 179 and 0 becomes 1.
float clampFov(float fov)
{
    return std::clamp(fov, kMinFov, kMaxFov);
}

/// The ids containerFindFirst found and the read position; an id that no
/// longer resolves is passed over.
struct FoundObjects
{
    // Ids are kept instead of pointers because scripts run between two calls and may delete
    // objects that were found.
    Vector<SimObjectId> ids;
    std::uint32_t next = 0;

    const char* advance()
    {
        while (next < ids.size())
        {
            // The position moves on before the lookup, so a dead id is passed once and not tried
            // again. With ids 10, 11 and 12 and object 11 deleted, the calls give "10", "12" and
            // then "".
            const SimObjectId id = ids[next++];
            if (Sim::lookupObjectById(id))
            {
                // Static because the pointer is returned; the next successful call overwrites the
                // text.
                static char text[16];
                std::snprintf(text, sizeof(text), "%d", static_cast<std::int32_t>(id));
                return text;
            }
        }
        return "";
    }
};
// One list serves all searches: a second containerFindFirst, even one started inside a loop over
// the first, discards the results still waiting.
FoundObjects gFound;

// Components that can't be read stay 0, since sscanf stops at the first mismatch: "5 2" gives (5,
// 2, 0) and "5 x 3" gives (5, 0, 0). Null text gives the origin.
Point3F parsePoint(const char* text)
{
    Point3F point(0.0f, 0.0f, 0.0f);
    if (text)
        std::sscanf(text, "%g %g %g", &point.x, &point.y, &point.z);
    return point;
}

// The easing directions and types, published as constants.
const std::int32_t kEaseInOut = EaseF::InOut;
const std::int32_t kEaseIn = EaseF::In;
const std::int32_t kEaseOut = EaseF::Out;
// The order must match kTypeNames in registerGlobals, which pairs the two by index; a new type
// needs an entry at the same place in both.
const std::int32_t kEaseTypes[] = {EaseF::Linear,  EaseF::Quadratic,  EaseF::Cubic,       EaseF::Quartic,
                                   EaseF::Quintic, EaseF::Sinusoidal, EaseF::Exponential, EaseF::Circular,
                                   EaseF::Elastic, EaseF::Back,       EaseF::Bounce};

// The console receives addresses, not values, so whatever is registered here must have static
// storage.
void registerGlobals()
{
    Con::addVariable(
        "$pref::Camera::distanceScale", TypeF32, &gVisibleDistanceScale,
        "A scale to apply to the normal visible distance, typically used for tuning performance.\n"
        "@ingroup Game");
    Con::addVariable("$cameraFov", TypeF32, &gConsoleCameraFov,
                     "The camera's Field of View.\n\n@ingroup Game");
    Con::addConstant("Ease::InOut", &kEaseInOut, "InOut ease for curve movement.\n@ingroup Game");
    Con::addConstant("Ease::In", &kEaseIn, "In ease for curve movement.\n@ingroup Game");
    Con::addConstant("Ease::Out", &kEaseOut, "Out ease for curve movement.\n@ingroup Game");
    static const char* const kTypeNames[][2] = {
        {"Ease::Linear", "Linear ease for curve movement.\n@ingroup Game"},
        {"Ease::Quadratic", "Quadratic ease for curve movement.\n@ingroup Game"},
        {"Ease::Cubic", "Cubic ease for curve movement.\n@ingroup Game"},
        {"Ease::Quartic", "Quartic ease for curve movement.\n@ingroup Game"},
        {"Ease::Quintic", "Quintic ease for curve movement.\n@ingroup Game"},
        {"Ease::Sinusoidal", "Sinusoidal ease for curve movement.\n@ingroup Game"},
        {"Ease::Exponential", "Exponential ease for curve movement.\n@ingroup Game"},
        {"Ease::Circular", "Circular ease for curve movement.\n@ingroup Game"},
        {"Ease::Elastic", "Elastic ease for curve movement.\n@ingroup Game"},
        {"Ease::Back", "Backwards ease for curve movement.\n@ingroup Game"},
        {"Ease::Bounce", "Bounce ease for curve movement.\n@ingroup Game"},
    };
    // The count comes from kEaseTypes, so a missing row in kTypeNames would be read past its end.
    for (std::size_t i = 0; i < std::size(kEaseTypes); ++i)
        Con::addConstant(kTypeNames[i][0], &kEaseTypes[i], kTypeNames[i][1]);
}

void setDefaultFovValue(float fov)
{
    // Taken before anything changes: a camera at rest follows the new default, while a zoom under
    // way keeps its own target. At rest on 90, a default of 60 makes 60 the target and the next
    // steps zoom there.
    const bool idle = gCameraFov == gTargetFov;
    gDefaultFov = clampFov(fov);
    if (idle)
        gTargetFov = gDefaultFov;
}

const ConsoleExportHeader<void(float)> kSetDefaultFov{"void", "( F32 defaultFOV )", ""};
const ConsoleExportHeader<void(std::int32_t)> kSetZoomSpeed{"void", "( S32 speed )", ""};
const ConsoleExportHeader<void(float)> kSetFov{"void", "( F32 FOV )", ""};
const ConsoleFunctionHeader kContainerFindFirst{"const char*", "(U32 typeMask, Point3F origin, Point3F size)",
                                                ""};
const ConsoleFunctionHeader kContainerFindNext{"const char*", "()", ""};
} // namespace

// Setting both values makes them equal, so stepCameraFov finds nothing left to zoom and a running
// zoom ends here.
void onCameraFovChanged(float fov)
{
    gCameraFov = fov;
    gTargetFov = fov;
}

void stepCameraFov()
{
    const std::uint32_t now = Platform::getVirtualMilliseconds();
    // Only the difference of the two clock readings becomes a float, so the
    // zoom keeps its precision however long the program runs.
    const float elapsed = static_cast<float>(static_cast<std::int32_t>(now - gLastFovUpdateTime));
    // Exact comparison is enough, because the min and max below end on the target itself and not
    // merely near it.
    if (gTargetFov != gCameraFov)
    {
        // A zero speed would divide by zero below. A clock that did not advance or went backwards
        // also ends the zoom at once.
        if (gZoomSpeed == 0 || elapsed <= 0.0f)
            gCameraFov = gTargetFov;
        else
        {
            // The speed is the time for 90 degrees, so the rate is the same for any distance: at
            // 500 ms, a 16 ms frame moves 2.88 degrees and going from 90 to 45 takes 250 ms.
            const float step = elapsed / static_cast<float>(gZoomSpeed) * 90.0f;
            if (gTargetFov > gCameraFov)
                gCameraFov = std::min(gCameraFov + step, gTargetFov);
            else
                gCameraFov = std::max(gCameraFov - step, gTargetFov);
        }
    }

    if (GameConnection* connection = GameConnection::getConnectionToServer())
    {
        // The object at the end of the control chain decides which FOV is possible, and
        // fillGameCameraQuery reads from the same one.
        GameBase* innermost = connection->innermostControlObject();
        if (innermost && innermost->isCameraFovInRange(gCameraFov))
            connection->setControlCameraFov(gCameraFov);
        else if (connection->setControlCameraFov(gCameraFov))
        {
            // The object took another value: it becomes current and target.
            const float taken = innermost ? innermost->getCameraFov() : gCameraFov;
            // Without moving the target too, the next step would zoom toward the refused value
            // again and be turned back each frame.
            gCameraFov = taken;
            gTargetFov = taken;
        }
    }
    // Published after the object had its say. A script that writes $cameraFov has no effect on the
    // zoom; the value is replaced at the next step.
    gConsoleCameraFov = gCameraFov;
    // Updated even when no zoom runs. Otherwise the first step of a new zoom would count all the
    // idle time and jump straight to the target.
    gLastFovUpdateTime = now;
}

bool fillGameCameraQuery(ViewCameraQuery* query)
{
    GameConnection* connection = GameConnection::getConnectionToServer();
    if (!query || !connection || !connection->computeControlCameraTransform(0.032f, &query->cameraMatrix))
        return false;

    // Null when the controlled object is not a ShapeBase; the query can still succeed.
    query->object = dynamic_cast<ShapeBase*>(connection->getControlObject());
    if (gClientSceneGraph)
        query->nearDist = gClientSceneGraph->getNearClip();
    // Scripts write this variable directly, so it is limited at the point of use, and the script
    // sees the corrected value: 5 becomes 1. A scale of 0.5 with a visible distance of 1000 gives
    // a far plane at 500.
    gVisibleDistanceScale = std::clamp(gVisibleDistanceScale, 0.01f, 1.0f);
    if (gClientSceneGraph)
        query->farDist = gVisibleDistanceScale * gClientSceneGraph->getVisibleDistance();

    // The stereo fields are written on each call so that a reused query carries nothing over from
    // an earlier one.
    query->projectionOffset = Point2F(0.0f, 0.0f);
    query->eyeOffsets[0] = Point3F(0.0f, 0.0f, 0.0f);
    query->eyeOffsets[1] = Point3F(0.0f, 0.0f, 0.0f);
    query->stereoTargets[0] = nullptr;
    query->stereoTargets[1] = nullptr;
    query->hasFovPorts = false;
    query->hasStereoTargets = false;
    // No stereo display device exists on this platform: both eyes see
    // through the camera.
    query->eyeTransforms[0] = query->cameraMatrix;
    query->eyeTransforms[1] = query->cameraMatrix;

    // This test comes after most fields are filled, so on false the query may be partly written
    // and must not be used.
    GameBase* innermost = connection->innermostControlObject();
    if (!innermost)
        return false;
    // The query wants radians: 90 degrees becomes about 1.571.
    query->fov = innermost->getCameraFov() * std::numbers::pi_v<float> / 180.0f;
    return true;
}

void renderGameWorld()
{
    // The frame's scratch space is taken back before the world is drawn and
    // again after it. A render asked for from inside a script call (a
    // repaint, a screenshot) keeps what that call holds below the mark.
    const std::uint32_t held = gEvalState.getStackDepth() == 0 ? 0 : FrameScratchBuffer::getWatermark();
    FrameScratchBuffer::setWatermark(held);
    SceneManager::renderClientSceneFromDevice();
    if (GFXDevice* device = GFXDevice::get())
        device->applyPendingState(false);
    // Scratch memory taken during the render is given back here, so no pointer into it may be kept
    // past this call.
    FrameScratchBuffer::setWatermark(held);
}

ConsoleFunction(setDefaultFov, void, 2, 2,
                "@brief Set the default FOV for a camera.\n@param defaultFOV The default field of view in "
                "degrees\n@ingroup CameraSystem",
                Exported, &kSetDefaultFov)
{
    setDefaultFovValue(argv[1].getFloat());
}

ConsoleFunction(
    setZoomSpeed, void, 2, 2,
    "@brief Set the zoom speed of the camera.\nThis affects how quickly the camera changes from one "
    "field of view to another.\n@param speed The camera's zoom speed in ms per 90deg FOV change\n"
    "@ingroup CameraSystem",
    Exported, &kSetZoomSpeed)
{
    // A negative speed becomes 0, which means an instant change, so the division in stepCameraFov
    // never sees a negative rate.
    gZoomSpeed = std::clamp(static_cast<std::int32_t>(argv[1].getInt()), 0, kMaxZoomSpeed);
}

ConsoleFunction(setFov, void, 2, 2,
                "@brief Set the FOV of the camera.\n@param FOV The camera's new FOV in degrees\n"
                "@ingroup CameraSystem",
                Exported, &kSetFov)
{
    // Sets the target alone; the visible FOV follows over the next calls of stepCameraFov.
    gTargetFov = clampFov(argv[1].getFloat());
}

ConsoleFunction(
    containerFindFirst, const char*, 4, 4,
    "(int mask, Point3F point, float x, float y, float z)@brief Find objects matching the bitmask "
    "type within a box centered at point, with extents x, y, z.\n"
    "@returns The first object found, or an empty string if nothing was found.  Thereafter, you can "
    "get more results using containerFindNext().\n"
    "@see containerFindNext\n@ingroup Game",
    false, &kContainerFindFirst)
{
    // argv[0] is the function name. The size comes as a single argument "x y z", not as three.
    const std::uint32_t mask = argv[1].getInt();
    const Point3F origin = parsePoint(argv[2].getText());
    const Point3F size = parsePoint(argv[3].getText());
    gFound.ids.clear();
    gFound.next = 0;
    Vector<SceneObject*> found;
    // The size is applied to both sides of the origin, so it is half the box: size "5 5 5" around
    // "0 0 0" searches from -5 to 5 on each axis.
    gServerContainer.findObjectList(Box3F(origin - size, origin + size), mask, &found);
    for (SceneObject* object : found)
        gFound.ids.push_back(object->getId());
    return gFound.advance();
}

ConsoleFunction(containerFindNext, const char*, 0, 0,
                "()@brief Get more results from a previous call to containerFindFirst().\n"
                "@note You must call containerFindFirst() to begin the search.\n"
                "@returns The next object found, or an empty string if nothing else was found.\n"
                "@see containerFindFirst()\n@ingroup Game",
                false, &kContainerFindNext)
{
    // Continues wherever the shared list stands; before any search the list is empty and the
    // result is "".
    return gFound.advance();
}

namespace _3D
{
// Orders start-up and shutdown against other modules. The tick handler exists between initialize
// and shutdown, not for the life of this static object, so it is created after Process is up and
// destroyed before Process goes down.
struct _ModuleInst final : Module
{
    Dependency mAfterProcess{this, ModeInitialize, Dependency::DependencyAfter, "Process"};
    Dependency mAfterScene{this, ModeInitialize, Dependency::DependencyAfter, "Scene"};
    Dependency mAfterMaterials{this, ModeInitialize, Dependency::DependencyAfter, "MaterialManager"};
    Dependency mShutAfterScene{this, ModeShutdown, Dependency::DependencyAfter, "Scene"};
    Dependency mShutBeforeSim{this, ModeShutdown, Dependency::DependencyBefore, "Sim"};
    Dependency mShutBeforeProcess{this, ModeShutdown, Dependency::DependencyBefore, "Process"};
    const char* getName() const override { return "3D"; }
    void initialize() override
    {
        mTick = std::make_unique<Module3DProcessHandler>();
        GameConnection::fovUpdateSignal().subscribe(Signal<void(float)>::DelegateSig(&onCameraFovChanged),
                                                    0.5f);
        registerGlobals();
    }
    void shutdown() override
    {
        // Must name the same function as the subscription in initialize, or the signal would keep
        // calling it after shutdown.
        GameConnection::fovUpdateSignal().removeDelegate(
            Signal<void(float)>::DelegateSig(&onCameraFovChanged));
        mTick.reset();
    }
    std::unique_ptr<Module3DProcessHandler> mTick;
} gModuleInst;
} // namespace _3D
