// The camera's lifecycle, placement, modes and view queries.
#include "qnr/camera/camera.h"

#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "math/mBox.h"
#include "math/mathTypes.h"
#include "qnr/camera/cameraFXMgr.h"

namespace
{
constexpr float kCameraPi = 3.14159265358979323846f;
// The longest distance autoFitRadius() will store. With a 90 degree field of view, a radius of
// 10000 asks for 20000 and is cut to 16000.
constexpr float kCameraMaxFitDistance = 16000.0f;

constexpr const char* kCameraDataDoc =
    "@brief A datablock that describes a camera.\n\n"
    "It adds nothing to ShapeBaseData; the field of view limits and observeThroughObject are "
    "the ones the camera reads.\n\n"
    "@tsexample\n"
    "datablock CameraData(Observer)\n"
    "{\n"
    "   mode = \"Observer\";\n"
    "};\n"
    "@endtsexample\n\n"
    "@see Camera\n@ingroup BaseCamera\n@ingroup Datablocks";

constexpr const char* kCameraDoc =
    "@brief Represents a position, direction and field of view to render a scene from.\n\n"
    "A camera moves in one of two ways. Without Newton mode each move is applied at once. In "
    "Newton mode the camera follows F = m*a: moves push it with a force against a drag, so it "
    "eases in and out, which suits smooth fly-throughs and overhead views; newtonRotation does the "
    "same for turning.\n\n"
    "The world editor keeps a camera in EditOrbit mode around a point it sets with "
    "setEditOrbitPoint(), and autoFitRadius() moves it back far enough to see a whole selection.\n\n"
    "A connection takes a camera as its control object with GameConnection::setControlObject(); "
    "the player's moves then fly it.\n\n"
    "@see CameraData\n@ingroup BaseCamera\n";

// Rows must stand in enum order starting at 0, because cameraModeName() uses the mode as an index
// here. setModeByName() searches by name and takes the value from the row instead, so a misplaced
// row would make the two disagree.
constexpr EnumTable::Value kCameraModeValues[] = {
    {StationaryMode, "Stationary", "Camera does not rotate or move."},
    {FreeRotateMode, "FreeRotate", "Camera may rotate but does not move."},
    {FlyMode, "Fly", "Camera may rotate and move freely."},
    {OrbitObjectMode, "OrbitObject",
     "Camera orbits about a given object.  Damage flash and white out is determined by the object being "
     "orbited.  See Camera::setOrbitMode() to set the orbit object and other parameters."},
    {OrbitPointMode, "OrbitPoint",
     "Camera orbits about a given point.  See Camera::setOrbitMode() to set the orbit point and other "
     "parameters."},
    {TrackObjectMode, "TrackObject",
     "Camera always faces a given object.  See Camera::setTrackObject() to set the object to track and a "
     "distance to remain from the object."},
    {OverheadMode, "Overhead", "Camera moves in the XY plane."},
    {EditOrbitMode, "EditOrbit",
     "Used by the World Editor to orbit about a point.  When first activated, the camera is rotated to "
     "face the orbit point rather than move to it."},
};
// The count is written by hand and has to match the number of rows above.
constexpr EnumTable kCameraModeTable{8, kCameraModeValues};

std::int32_t gTypeCameraMotionModeId = -1;
// The CameraMotionMode{} argument just selects the overload. The call runs during static
// initialization, which works because engineEnumType() builds its type info in a function-local
// static on first use.
EnumConsoleBaseType gTypeCameraMotionMode(&gTypeCameraMotionModeId, "TypeCameraMotionMode",
                                          "CameraMotionMode", &engineEnumType(CameraMotionMode{}));

/// The rotation matrix of a camera: yaw about z times pitch about x.
MatrixF cameraMatrix(float pitch, float yaw, const Point3F& position)
{
    // Positive pitch tips the view down and positive yaw turns it from +y towards +x. There is no
    // roll input, so a matrix built here has none.
    MatrixF xRot(Point3F(pitch, 0.0f, 0.0f));
    MatrixF zRot(Point3F(0.0f, 0.0f, yaw));
    MatrixF out;
    // Yaw multiplies from the left, so pitch is applied first, about the camera's own x axis.
    // Swapping the two would tilt the horizon whenever both angles are non-zero.
    out.mul(zRot, xRot);
    out.setPosition(position);
    return out;
}

/// Pitch and yaw of a matrix's forward axis.
void forwardAngles(const MatrixF& m, float* pitch, float* yaw)
{
    // Column 1 is the forward (y) axis. Forward (1, 0, 0) gives yaw pi/2 and pitch 0; forward (0,
    // 0, -1) gives pitch pi/2, and yaw 0 because atan2(0, 0) is 0. Roll about this axis can't be
    // seen from it and is lost.
    const Point3F f = m.getColumn3F(1);
    *pitch = -std::atan2(f.z, std::sqrt(f.x * f.x + f.y * f.y));
    *yaw = std::atan2(f.x, f.y);
}
} // namespace

std::int32_t TypeCameraRef = -1;
std::int32_t TypeCameraDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<Camera> gTypeCameraRef(&TypeCameraRef, "TypeCameraRef");
SimObjectRefConsoleBaseType<CameraData> gTypeCameraDataRef(&TypeCameraDataRef, "TypeCameraDataRef");
} // namespace

const EngineTypeInfo& engineEnumType(CameraMotionMode)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<CameraMotionMode>> sType(
        "CameraMotionMode", &EngineExportScope::root(), "Movement behavior type for Camera.",
        EngineTypeKindEnum, &kCameraModeTable);
    return *sType;
}

const char* cameraModeName(std::int32_t mode)
{
    // A value outside the table gives an empty string rather than null, so the result can be
    // printed without a check.
    return mode >= 0 && mode < CameraModeCount ? kCameraModeValues[mode].mName : "";
}

// ---- CameraData ---------------------------------------------------------------------

ConcreteClassRep<CameraData> CameraData::sClassRep("CameraData", "TypeCameraData", &ShapeBaseData::sClassRep,
                                                   "Game", kCameraDataDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::DataBlockKind);

const EngineTypeInfo* CameraData::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<CameraData, _Private::_ConcreteClassBase<CameraData>>>
        sType("CameraData", &EngineExportScope::root(), kCameraDataDoc, ShapeBaseData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* CameraData::getType() const
{
    return staticGetType();
}

void CameraData::initPersistFields()
{
    Parent::registerFields();
}

// ---- Camera -------------------------------------------------------------------------

ConcreteClassRep<Camera> Camera::sClassRep("Camera", "TypeCamera", &ShapeBase::sClassRep, "Game", kCameraDoc,
                                           AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

const EngineTypeInfo* Camera::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<Camera, _Private::_ConcreteClassBase<Camera>>> sType(
        "Camera", &EngineExportScope::root(), kCameraDoc, ShapeBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Camera::getType() const
{
    return staticGetType();
}

float Camera::smMovementSpeed = 1.0f;
namespace
{
std::int32_t gCameraExtendedMovePosRotIndex = 0;
}

void Camera::consoleInit()
{
    Con::addVariable("$Camera::movementSpeed", TypeF32, &smMovementSpeed,
                     "Global camera movement speed in units/s (typically m/s), with a base value of 40.\n\n"
                     "Used in the following camera modes:\n"
                     "- Edit Orbit Mode\n- Fly Mode\n- Overhead Mode\n");
    Con::addVariable("$camera::extendedMovePosRotIndex", TypeS32, &gCameraExtendedMovePosRotIndex,
                     "The ExtendedMove position/rotation index used for camera movements.");
}

// Taking the member as a template argument gives each Newton field its own plain function to
// register, while the parsing and the dirty marking stay in one place.
template <float Camera::*Slot>
bool Camera::setNewtonField(void* object, const char* index, const char* data)
{
    (void)index;
    auto* camera = static_cast<Camera*>(object);
    // Null text is read as an empty string, and text that does not start with a number stores 0.
    // Going through setNewtonValue() is what marks the Newton state dirty.
    camera->setNewtonValue(camera->*Slot, static_cast<float>(std::strtod(data ? data : "", nullptr)));
    return false;
}

// Routes a written controlMode through setModeByName(), so that the focus object and orbit state
// change along with the mode. A refused name leaves the old mode in place.
bool Camera::setModeField(void* object, const char* index, const char* data)
{
    (void)index;
    static_cast<Camera*>(object)->setModeByName(data ? data : "");
    return false;
}

void Camera::initPersistFields()
{
    beginFieldGroup("Camera");
    // A plain typed field would write the enum directly and skip the checks made by
    // setModeField().
    addGuardedField("controlMode", gTypeCameraMotionModeId, fieldOffset(&Camera::controlMode), &setModeField,
                    nullptr, "The current camera control mode.");
    endFieldGroup("Camera");

    beginFieldGroup("Camera: Newton Mode");
    addTypedField("newtonMode", TypeBool, fieldOffset(&Camera::mNewtonMode),
                  "Apply smoothing (acceleration and damping) to camera movements.");
    addTypedField("newtonRotation", TypeBool, fieldOffset(&Camera::mNewtonRotation),
                  "Apply smoothing (acceleration and damping) to camera rotations.");
    addGuardedField("mass", TypeF32, fieldOffset(&Camera::mNewtonMass), &setNewtonField<&Camera::mNewtonMass>,
                    nullptr, "The camera's mass (Newton mode only).  Default value is 10.");
    addGuardedField("drag", TypeF32, fieldOffset(&Camera::mNewtonDrag), &setNewtonField<&Camera::mNewtonDrag>,
                    nullptr, "Drag on camera when moving (Newton mode only).  Default value is 2.");
    addGuardedField("force", TypeF32, fieldOffset(&Camera::mFlyForce), &setNewtonField<&Camera::mFlyForce>,
                    nullptr,
                    "Force applied on camera when asked to move (Newton mode only).  Default value is 500.");
    addGuardedField("angularDrag", TypeF32, fieldOffset(&Camera::mAngularDrag),
                    &setNewtonField<&Camera::mAngularDrag>, nullptr,
                    "Drag on camera when rotating (Newton mode only).  Default value is 2.");
    addGuardedField(
        "angularForce", TypeF32, fieldOffset(&Camera::mAngularForce), &setNewtonField<&Camera::mAngularForce>,
        nullptr, "Force applied on camera when asked to rotate (Newton mode only).  Default value is 100.");
    addGuardedField(
        "speedMultiplier", TypeF32, fieldOffset(&Camera::mSpeedMultiplier),
        &setNewtonField<&Camera::mSpeedMultiplier>, nullptr,
        "Speed multiplier when triggering the accelerator (Newton mode only).  Default value is 2.");
    addGuardedField("brakeMultiplier", TypeF32, fieldOffset(&Camera::mBrakeMultiplier),
                    &setNewtonField<&Camera::mBrakeMultiplier>, nullptr,
                    "Speed multiplier when triggering the brake (Newton mode only).  Default value is 2.");
    endFieldGroup("Camera: Newton Mode");

    Parent::registerFields();
}

Camera::Camera()
{
    // Adds the camera bit to the mask the base classes have already set instead of replacing it.
    setTypeMask(getTypeMask() | CameraObjectType);
    // Ghosted only while the editor is open.
    mNetFlags &= ~static_cast<std::uint32_t>(Ghostable);
    // A new camera hangs above the origin, where its tick record starts.
    SceneObject::setTransform(cameraMatrix(0.0f, 0.0f, mTickDelta.position));
}

Camera::~Camera()
{
    mFocusObject = nullptr;
}

bool Camera::onAdd()
{
    // mCameraData is filled by onNewDataBlock(), so a camera that has not received a CameraData by
    // this point fails to be added.
    if (!Parent::onAdd() || !mCameraData)
        return false;
    const Point3F& scale = getScale();
    // The box re-applies the transform; the stored rotation (with its roll) stays.
    const Point3F rotation = mEulerRotation;
    // The scale serves as the half extents: a scale of (1, 1, 1) gives a box from -1 to 1 on each
    // axis, two units wide.
    setObjBox(Box3F(Point3F(-scale.x, -scale.y, -scale.z), scale));
    mEulerRotation = rotation;
    updateWorldBox();
    // The base class may already have put the object in a scene, and it must not be added twice.
    if (!getSceneManager())
        addToScene();
    // The datablock callbacks run on the server object alone; a client ghost skips them here, in
    // onRemove() and in onNewDataBlock().
    if (isServerObject())
        mCameraData->onAdd(this);
    return true;
}

void Camera::onRemove()
{
    // The datablock is told first, while the camera is still in its scene and registered. The base
    // class comes last because it undoes what onAdd() started with.
    if (isServerObject() && mCameraData)
        mCameraData->onRemove(this);
    if (getSceneManager())
        removeFromScene();
    Parent::onRemove();
}

bool Camera::onNewDataBlock(GameBaseData* data, bool reload)
{
    // Stored before the base class runs. Null or a datablock of another class leaves mCameraData
    // null and returns false without calling the base class, and a later onAdd() then fails too.
    mCameraData = dynamic_cast<CameraData*>(data);
    if (!mCameraData || !Parent::onNewDataBlock(data, reload))
        return false;
    if (isServerObject())
        mCameraData->onNewDataBlock(this);
    return true;
}

void Camera::onDeleteNotify(SimObject* object)
{
    // Notices can arrive for objects other than the focus, so the pointer is compared first. Every
    // notice is still passed on to the base class.
    if (object && object == mFocusObject.getPointer())
    {
        // Cleared directly instead of through setFocusObject(), which would try to cancel the very
        // notice being delivered.
        mFocusObject = nullptr;
        clearTickAfter();
        // Orbiting an object needs a live focus, while orbiting a point needs just mOrbitPoint.
        // setOrbitMode() fills that for objects as well, so the camera has a centre to continue
        // with.
        if (controlMode == OrbitObjectMode)
            controlMode = OrbitPointMode;
    }
    Parent::onDeleteNotify(object);
}

void Camera::onEditorEnable()
{
    mNetFlags |= static_cast<std::uint32_t>(Ghostable);
}

void Camera::onEditorDisable()
{
    mNetFlags &= ~static_cast<std::uint32_t>(Ghostable);
}

// ---- Placement ----------------------------------------------------------------------

void Camera::setTransform(const MatrixF& mat)
{
    float pitch = 0.0f;
    float yaw = 0.0f;
    // The incoming matrix is reduced to its forward direction and position, then rebuilt. Any roll
    // or scale in it is dropped, and mEulerRotation is reset to match, with 0 for roll.
    forwardAngles(mat, &pitch, &yaw);
    SceneObject::setTransform(cameraMatrix(pitch, yaw, mat.getPosition()));
    mEulerRotation = Point3F(pitch, 0.0f, yaw);
}

void Camera::setRenderTransform(const MatrixF& mat)
{
    float pitch = 0.0f;
    float yaw = 0.0f;
    // The same reduction as in setTransform(), but mEulerRotation stays untouched: an interpolated
    // render pose must not alter the simulated rotation.
    forwardAngles(mat, &pitch, &yaw);
    SceneObject::setRenderTransform(cameraMatrix(pitch, yaw, mat.getPosition()));
}

void Camera::setPositionAndRotation(const Point3F& position, const Point3F& rotation)
{
    // Calls the SceneObject version because Camera::setTransform() would derive the angles again
    // from the matrix, losing the roll and folding yaw into -pi to pi. The matrix uses x and z;
    // rotation.y is kept in mEulerRotation alone.
    SceneObject::setTransform(cameraMatrix(rotation.x, rotation.z, position));
    mEulerRotation = rotation;
}

void Camera::setRenderPositionAndRotation(const Point3F& position, const Point3F& rotation)
{
    SceneObject::setRenderTransform(cameraMatrix(rotation.x, rotation.z, position));
}

void Camera::anglesFromDirection(const Point3F& d, float* yaw, float* pitch)
{
    // Yaw is moved into the range 0 to 2 pi: direction (-1, 0, 0) gives -pi/2 from atan2 and ends
    // as 3 pi/2.
    float y = std::atan2(d.x, d.y);
    if (y < 0.0f)
        y += 2.0f * kCameraPi;
    const float h = std::fmax(std::fabs(d.x), std::fabs(d.y));
    float p = std::atan2(std::fabs(d.z), h);
    // The sign follows d.z and is then flipped on output, since positive pitch looks down.
    // Direction (0, 1, -1) gives p = pi/4, then -pi/4, and a returned pitch of +pi/4.
    if (d.z < 0.0f)
        p = -p;
    *yaw = y;
    // 0 - p, so that a level direction gives +0 rather than -0.
    *pitch = 0.0f - p;
}

void Camera::placeOnEditOrbit(MatrixF& m, const Point3F& rotation) const
{
    // Puts the camera behind the orbit point along its view direction. sin(pitch + pi/2) is
    // cos(pitch), so r is the horizontal part of the distance. With distance 10 around the origin,
    // pitch 0 and yaw 0 give (0, -10, 0), looking along +y; pitch pi/2 gives (0, 0, 10), looking
    // straight down. Just the position of m changes, so its rotation must already match the
    // angles.
    const float r = std::sin(rotation.x + kCameraPi * 0.5f) * mEditOrbitDistance;
    const float a = -(rotation.z + kCameraPi * 0.5f);
    m.setPosition(Point3F(std::cos(a) * r + mEditOrbitPoint.x, std::sin(a) * r + mEditOrbitPoint.y,
                          std::sin(rotation.x) * mEditOrbitDistance + mEditOrbitPoint.z));
}

void Camera::setFocusObject(GameBase* object)
{
    // The old focus is released before the new one is stored, which keeps one tick dependency and
    // one deletion notice per focus. Setting the same object again cancels and renews both; null
    // just releases.
    if (GameBase* current = mFocusObject.getPointer())
    {
        clearTickAfter();
        cancelDeletionNotice(current);
    }
    mFocusObject = object;
    if (object)
    {
        // The camera ticks after its focus so that it follows the position of the current tick,
        // not the previous one.
        tickAfter(object);
        notifyOnDeletionOf(object);
    }
}

Point3F Camera::focusPoint() const
{
    // The caller must make sure a focus is set, since the pointer is used without a null check. A
    // shape is followed at its rendered eye, any other object at its box centre: a world box from
    // (0, 0, 0) to (2, 4, 6) gives (1, 2, 3).
    GameBase* focus = mFocusObject.getPointer();
    if (auto* shape = dynamic_cast<ShapeBase*>(focus))
    {
        MatrixF eye(true);
        shape->getRenderEyeTransform(&eye);
        return eye.getPosition();
    }
    const Box3F& box = focus->getWorldBox();
    return (box.minExtents + box.maxExtents) * 0.5f;
}

// ---- Modes --------------------------------------------------------------------------

void Camera::setFlyMode()
{
    controlMode = FlyMode;
    setFocusObject(nullptr);
}

void Camera::setNewtonFlyMode()
{
    // setFlyMode() does not reset this flag, so a later plain setFlyMode() keeps the Newton
    // movement. Damped turning is a separate flag and is left alone.
    mNewtonMode = true;
    setFlyMode();
}

void Camera::setOrbitMode(GameBase* object, const Point3F& position, const Point3F& rotation,
                          const Point3F& offset, float minDistance, float maxDistance, float initDistance,
                          bool ownClientObj, bool locked)
{
    mOwnClientObject = ownClientObj;
    setFocusObject(object);
    if (object)
    {
        // With an object, the centre of its box becomes the orbit point and the position argument
        // is ignored.
        const Box3F& box = object->getWorldBox();
        mOrbitPoint = (box.minExtents + box.maxExtents) * 0.5f;
        controlMode = OrbitObjectMode;
    }
    else
    {
        controlMode = OrbitPointMode;
        mOrbitPoint = position;
    }
    // Places the camera on the orbit point itself; the distances are stored below but not applied
    // here.
    setPositionAndRotation(mOrbitPoint, rotation);
    mMinDistance = minDistance;
    mMaxDistance = maxDistance;
    mInitDistance = initDistance;
    // Marks the orbit state dirty only when the lock or the offset really changes. The mode, focus
    // and distances have already been stored, so returning early loses none of them.
    if (locked == mLocked && offset.x == mOrbitOffset.x && offset.y == mOrbitOffset.y &&
        offset.z == mOrbitOffset.z)
        return;
    mLocked = locked;
    mOrbitOffset = offset;
    markDirtyBits(CameraOrbitMask);
}

bool Camera::setTrackObject(GameBase* object, const Point3F& offset)
{
    // Refused before anything is changed, so a failed call leaves the current mode and focus as
    // they were.
    if (!object)
    {
        Con::warnLine("Cannot track non-existing object.");
        return false;
    }
    setFocusObject(object);
    mOrbitOffset = offset;
    controlMode = TrackObjectMode;
    markDirtyBits(CameraOrbitMask);
    return true;
}

void Camera::setEditOrbitMode()
{
    controlMode = EditOrbitMode;
    setFocusObject(nullptr);
    // The mode is already switched and the focus released at this point; without a valid point
    // there is nothing to turn towards, so rotation and distance stay as they are.
    if (!mEditOrbitPointValid)
        return;
    Point3F d = mEditOrbitPoint - getCameraPosition();
    // Taking the current separation as the orbit distance lets the camera turn in place instead of
    // jumping. From (0, -10, 0) with the point at the origin, the distance becomes 10 and both
    // angles 0. The length must be read before d is normalized.
    mEditOrbitDistance = std::sqrt(d.lenSquared());
    d.normalize();
    anglesFromDirection(d, &mEulerRotation.z, &mEulerRotation.x);
}

void Camera::setEditOrbitPoint(const Point3F& point)
{
    Point3F d = point - getCameraPosition();
    mEditOrbitDistance = std::sqrt(d.lenSquared());
    // The distance follows the new point in every mode, but the view turns only while the camera
    // is orbiting it. Whether the point counts as valid is set separately by
    // setValidEditOrbitPoint().
    if (controlMode == EditOrbitMode)
    {
        d.normalize();
        anglesFromDirection(d, &mEulerRotation.z, &mEulerRotation.x);
    }
    mEditOrbitPoint = point;
    markDirtyBits(CameraEditOrbitMask);
}

void Camera::setValidEditOrbitPoint(bool valid)
{
    mEditOrbitPointValid = valid;
    markDirtyBits(CameraEditOrbitMask);
}

void Camera::autoFitRadius(float radius)
{
    const float fov = getCameraFov();
    // The field of view is in degrees, hence the conversion before halving. A radius of 5 at 90
    // degrees gives 10 / tan(45 degrees) = 10.
    const float distance =
        std::fmin(2.0f * radius / std::tan(fov * kCameraPi / 180.0f * 0.5f), kCameraMaxFitDistance);
    if (!mEditOrbitPointValid)
        return;
    mEditOrbitDistance = distance;
    // In EditOrbit mode the new distance is all that is stored here; the placement below is for
    // the other modes.
    if (controlMode == EditOrbitMode)
        return;
    Point3F d = mEditOrbitPoint - getCameraPosition();
    d.normalize();
    anglesFromDirection(d, &mEulerRotation.z, &mEulerRotation.x);
    mOrbitPoint = mEditOrbitPoint;
    // Sets the rotation part of the transform first, because placeOnEditOrbit() then replaces just
    // the position in a copy of it.
    setPositionAndRotation(mOrbitPoint, mEulerRotation);
    // Through the object's own placement, so its inverse, world box and
    // container bin follow.
    MatrixF placed = getTransform();
    placeOnEditOrbit(placed, mEulerRotation);
    SceneObject::setTransform(placed);
}

void Camera::lookAt(const Point3F& point)
{
    mOrbitPoint = getCameraPosition();
    Point3F d = point - mOrbitPoint;
    // The safe form is used because the point may coincide with the camera, which leaves a
    // direction of zero length.
    d.normalizeSafe();
    anglesFromDirection(d, &mEulerRotation.z, &mEulerRotation.x);
    setPositionAndRotation(mOrbitPoint, mEulerRotation);
}

void Camera::setModeByName(const char* text)
{
    // Names are matched without regard to case. Fly and EditOrbit go through their own setters,
    // which also handle the focus and the orbit angles.
    if (strcasecmp(text, "Fly") == 0)
    {
        setFlyMode();
        return;
    }
    if (strcasecmp(text, "EditOrbit") == 0)
    {
        setEditOrbitMode();
        return;
    }
    const bool orbitObject = strcasecmp(text, "OrbitObject") == 0;
    const bool trackObject = strcasecmp(text, "TrackObject") == 0;
    const bool orbitPoint = strcasecmp(text, "OrbitPoint") == 0;
    // These three modes need an object or a point that a bare name can't supply, so they are
    // refused unless the camera is already in that mode. Writing back the current mode is
    // therefore harmless.
    if ((orbitObject && controlMode != OrbitObjectMode) || (trackObject && controlMode != TrackObjectMode) ||
        (orbitPoint && controlMode != OrbitPointMode))
    {
        Con::warnLine("Couldn't change Camera mode to %s: required information missing.  Use camera.set%s().",
                      text, text);
        return;
    }
    // The modes that follow an object keep their focus; the remaining ones have no use for it.
    if (!orbitObject && !trackObject)
        setFocusObject(nullptr);
    for (const EnumTable::Value& value : kCameraModeValues)
        if (strcasecmp(text, value.mName) == 0)
        {
            controlMode = static_cast<CameraMotionMode>(value.mInt);
            return;
        }
    Con::warnLine("Unsupported camera mode: %s", text);
}

void Camera::setRotation(const Point3F& rotation)
{
    // Bypasses Camera::setTransform() for the same reason as setPositionAndRotation(): the given
    // angles are kept exactly, including a roll that the matrix does not show.
    SceneObject::setTransform(cameraMatrix(rotation.x, rotation.z, getCameraPosition()));
    mEulerRotation = rotation;
}

void Camera::setOffset(const Point3F& offset)
{
    mOrbitOffset = offset;
    markDirtyBits(CameraOrbitMask);
}

void Camera::setVelocity(const Point3F& velocity)
{
    mVelocity = velocity;
    markDirtyBits(CameraMotionMask);
}

void Camera::setAngularVelocity(const Point3F& velocity)
{
    mAngularVelocity = velocity;
    markDirtyBits(CameraMotionMask);
}

void Camera::setNewtonValue(float& slot, float value)
{
    // The slot is a reference to one of the camera's own Newton members, so this single function
    // stores and marks any of them.
    slot = value;
    markDirtyBits(CameraNewtonMask);
}

// ---- View and field of view ---------------------------------------------------------

ShapeBase* Camera::observedShape() const
{
    // Decides whether the view queries below speak for the camera or for its focus. Null means the
    // camera answers itself: there is no focus, it is not a shape, it has no datablock, or its
    // datablock does not allow observing through it.
    auto* shape = dynamic_cast<ShapeBase*>(mFocusObject.getPointer());
    if (!shape || !shape->getShapeBaseData() || !shape->getShapeBaseData()->observeThroughObject)
        return nullptr;
    return shape;
}

float Camera::getDefaultCameraFov()
{
    if (ShapeBase* shape = observedShape())
        return shape->getDefaultCameraFov();
    return Parent::getDefaultCameraFov();
}

float Camera::getCameraFov()
{
    if (ShapeBase* shape = observedShape())
        return shape->getCameraFov();
    return Parent::getCameraFov();
}

void Camera::setCameraFov(float fov)
{
    if (ShapeBase* shape = observedShape())
    {
        // The shape's field of view is changed in place of the camera's, matching getCameraFov(),
        // which reads it from there.
        shape->setCameraFov(fov);
        return;
    }
    Parent::setCameraFov(fov);
}

bool Camera::isCameraFovInRange(float fov)
{
    if (ShapeBase* shape = observedShape())
        return shape->isCameraFovInRange(fov);
    // Both limits are inclusive, and without a datablock every value is accepted.
    return !mShapeData || (mShapeData->cameraMinFov <= fov && fov <= mShapeData->cameraMaxFov);
}

float Camera::getWhiteOut() const
{
    // Depends on the mode and not on observeThroughObject, so an orbited shape passes on its
    // white-out even when its view is not used.
    if (controlMode == OrbitObjectMode && isServerObject())
        if (auto* shape = dynamic_cast<ShapeBase*>(mFocusObject.getPointer()))
            return shape->getWhiteOut();
    return Parent::getWhiteOut();
}

void Camera::getViewTransform(float* pos, MatrixF* mat)
{
    MatrixF view(true);
    if (ShapeBase* shape = observedShape())
        shape->getViewTransform(pos, &view);
    else
        getRenderEyeTransform(&view);
    // Multiplying the effects on the right applies them in the camera's own space, so a shake
    // moves along the view's axes whichever way it faces. They are added to an observed shape's
    // view as well.
    mat->mul(view, CameraEffectsManager::get().combinedTransform());
}

void Camera::getEyeViewTransform(void* displayDevice, std::uint32_t eye, MatrixF* mat)
{
    if (ShapeBase* shape = observedShape())
        shape->getEyeViewTransform(displayDevice, eye, mat);
    else if (mat)
        mat->identity();
}

void Camera::relativeRotation(const float in[6], float out[6]) const
{
    auto wrap = [](float angle)
    {
        // Infinity would never leave the loops below, because subtracting 2 pi does not change it.
        if (!std::isfinite(angle))
            return angle;
        while (angle > kCameraPi)
            angle -= 2.0f * kCameraPi;
        while (angle < -kCameraPi)
            angle += 2.0f * kCameraPi;
        return angle;
    };
    // Pitch and yaw are measured from the stored reference and wrapped into -pi to pi. An input of
    // 3.0 against a reference of -3.0 gives 6.0, which becomes about -0.283, the short way round.
    out[0] = wrap(in[0] - mReferencePitch);
    // Roll is forced to 0 whatever the input holds, while the last three values pass through
    // unchanged. No output reads a different input slot, so in and out may be the same array.
    out[1] = 0.0f;
    out[2] = wrap(in[2] - mReferenceYaw);
    out[3] = in[3];
    out[4] = in[4];
    out[5] = in[5];
}
