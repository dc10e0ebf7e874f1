// The game camera's lifecycle, save record, placement, rotation and
// tracking.
#include "qv/camera/cameraKRN.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "core/stream/stream.h"
#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"

namespace
{
// Keeps the game camera's view, made of two angles, a position held in the object transform and a
// zoom distance, and moves it between cameras, saves and characters. The server's camera has to be
// added before the client's, which copies it through the save record and then takes its place as
// the current one. Placement works back from a point on the ground or a tracked object along the
// view's forward axis by the zoom. A glide lets lookAtChar find the end view, restores the start
// and then eases between the two, one tick at a time.
constexpr const char* kCameraKRNDoc = "@brief The game camera of play.\n";
constexpr const char* kCameraKRNDataDoc = "@brief The speeds and limits of the game camera.\n";

std::int32_t gTypeCameraKRNRefId = -1;
SimObjectRefConsoleBaseType<CameraKRN> gTypeCameraKRNRef(&gTypeCameraKRNRefId, "TypeCameraKRNRef");
std::int32_t gTypeCameraKRNDataRefId = -1;
SimObjectRefConsoleBaseType<CameraKRNData> gTypeCameraKRNDataRef(&gTypeCameraKRNDataRefId,
                                                                 "TypeCameraKRNDataRef");

/// The save record's fields in file order.
struct CameraRecord
{
    // Values are gathered here first, so that a record that breaks off midway leaves the camera
    // untouched.
    float xyAngle = 0.0f;
    float yzAngle = 0.0f;
    Point3F position{0.0f, 0.0f, 0.0f};
    float zoomCurrent = 0.0f;
    float zoomTarget = 0.0f;
    std::uint8_t zoomInstant = 0;
};

bool readFiniteFloat(Stream& stream, float& value)
{
    // A NaN or infinity counts as a failed read; let through, it would spread into the transform
    // and every position computed from it.
    return stream.read(&value) && std::isfinite(value);
}
} // namespace

SimObjectPtr<CameraKRN> CameraKRN::smCurrent;

ConcreteClassRep<CameraKRNData> CameraKRNData::sClassRep("CameraKRNData", "TypeCameraKRNData",
                                                         &RTSCameraData::sClassRep, "Game", kCameraKRNDataDoc,
                                                         AbstractClassRep::GameGroupMask,
                                                         AbstractClassRep::DataBlockKind);

const EngineTypeInfo* CameraKRNData::staticGetType()
{
    // Built on the first call. The parent's type is fetched as an argument, so it exists before
    // this one does.
    static EngineAPI::Lasting<EngineClassTypeInfo<CameraKRNData, _Private::_ConcreteClassBase<CameraKRNData>>>
        sType("CameraKRNData", &EngineExportScope::root(), kCameraKRNDataDoc, RTSCameraData::staticGetType());
    return &*sType;
}

ConcreteClassRep<CameraKRN> CameraKRN::sClassRep("CameraKRN", "TypeCameraKRN", &ShapeBase::sClassRep, "Game",
                                                 kCameraKRNDoc, AbstractClassRep::GameGroupMask,
                                                 AbstractClassRep::NetObjectKind);

const EngineTypeInfo* CameraKRN::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<CameraKRN, _Private::_ConcreteClassBase<CameraKRN>>> sType(
        "CameraKRN", &EngineExportScope::root(), kCameraKRNDoc, ShapeBase::staticGetType());
    return &*sType;
}

CameraKRN* getGameCamera()
{
    CameraKRN* camera = CameraKRN::current();
    if (!camera)
        Con::errorLine("OMG, can't find a camera!");
    return camera;
}

CameraKRN::CameraKRN() = default;

CameraKRN::~CameraKRN()
{
    mTrackObject = nullptr;
}

// ---- Lifecycle ----------------------------------------------------------------------

bool CameraKRN::onNewDataBlock(GameBaseData* data, bool reload)
{
    // The cast gives null for a datablock of another type. getCameraData relies on this check, as
    // it casts statically.
    return takeDataBlock(data, reload, dynamic_cast<CameraKRNData*>(data));
}

bool CameraKRN::onAdd()
{
    if (!addCamera())
        return false;
    if (isClientObject())
    {
        // smCurrent still names the server's camera here. Setting it any earlier would make the
        // client camera copy itself.
        if (CameraKRN* server = getGameCamera())
        {
            MemStream record(100);
            // Writing leaves the stream at its end, so it is rewound before the read. A failed
            // copy is only logged, and the camera is still added.
            if (!server->saveToStream(record) || !record.setPosition(0) ||
                !loadFromStream(record, SaveVersion))
                CIO::warning("%s - the server camera's record did not copy.", "CameraKRN::onAdd");
        }
        else
            CIO::warning("%s - no server camera to copy properties from!", "CameraKRN::onAdd");
    }
    smCurrent = this;
    mPanPerTick = Point3F(0.0f, 0.0f, 0.0f);
    mVerticalPerTick = 0.0f;
    return true;
}

void CameraKRN::onRemove()
{
    removeCamera();
    // Removing a server camera skips this, as the client's camera may be the current one by then.
    if (isClientObject())
        smCurrent = nullptr;
    Parent::onRemove();
}

void CameraKRN::getViewTransform(float* viewDistance, MatrixF* out)
{
    (void)viewDistance;
    *out = getTransform();
}

// ---- Save record --------------------------------------------------------------------

bool CameraKRN::saveToStream(Stream& stream)
{
    // The order of the writes is the file format and must match loadFromStream. The chain stops at
    // the first write that fails.
    const Point3F position = getPosition();
    return stream.write(mXYAngle) && stream.write(mYZAngle) && stream.write(position.x) &&
           stream.write(position.y) && stream.write(position.z) && stream.write(mZoom.current) &&
           stream.write(mZoom.target) && stream.write(std::uint8_t(mZoom.instant ? 1 : 0));
}

bool CameraKRN::loadFromStream(Stream& stream, std::uint32_t version)
{
    CameraRecord record;
    bool read = readFiniteFloat(stream, record.xyAngle) && readFiniteFloat(stream, record.yzAngle) &&
                readFiniteFloat(stream, record.position.x) && readFiniteFloat(stream, record.position.y) &&
                readFiniteFloat(stream, record.position.z);
    const bool hasZoom = version >= ZoomSaveVersion;
    if (read && hasZoom)
        read = readFiniteFloat(stream, record.zoomCurrent) && readFiniteFloat(stream, record.zoomTarget);
    // Only the final byte may be missing: the view and both distances are
    // whole without it, and the instant flag then stays as it is.
    const bool hasInstant = read && hasZoom && stream.read(&record.zoomInstant);
    if (!read)
    {
        CIO::warning("%s - the camera record is truncated or damaged.", "CameraKRN::loadFromStream");
        return false;
    }
    // From here on the record is known to be whole. The angles go in before setCameraTransform,
    // which is given the position alone.
    setXYAngleRadians(record.xyAngle);
    setYZAngleRadians(record.yzAngle);
    setCameraTransform(record.position);
    // A record from before ZoomSaveVersion leaves the camera's present zoom as it is.
    if (hasZoom)
    {
        mZoom.current = record.zoomCurrent;
        mZoom.target = record.zoomTarget;
        if (hasInstant)
            mZoom.instant = record.zoomInstant != 0;
    }
    return true;
}

// ---- Placement ----------------------------------------------------------------------

Point3F CameraKRN::getLookAtPoint()
{
    if (SceneObject* tracked = mTrackObject.getPointer())
        return tracked->getRenderPosition();
    // Column 1 is the forward axis. From (0, 0, 10) with forward (0, 0.6, -0.8) and zoom 10, the
    // point is (0, 6, 2).
    return getPosition() + TacticalCamera::withLength(getTransform().getColumn3F(1), 1.0f) * mZoom.current;
}

Point3F CameraKRN::_calcPosLookAtTrackObj()
{
    SceneObject* tracked = mTrackObject.getPointer();
    if (!tracked)
    {
        CIO::warning("%s - track object not set.", "CameraKRN::_calcPosLookAtTrackObj");
        return Point3F(0.0f, 0.0f, 0.0f);
    }
    // The reverse of getLookAtPoint: an object at (0, 6, 2), with the same forward axis and zoom,
    // puts the camera at (0, 0, 10).
    return tracked->getRenderPosition() -
           TacticalCamera::withLength(getTransform().getColumn3F(1), mZoom.current);
}

namespace
{
bool isInDialogue()
{
    const CWindowManager* windows = CWindowManager::get();
    // Without a window manager no dialogue counts as open.
    return windows && windows->isInDialogue();
}
} // namespace

void CameraKRN::setCameraPositionAt(const Point2F& point, bool clamp)
{
    // Outside a dialogue the tracking stays on. Inside one the id is kept rather than the pointer,
    // so nothing refers to a unit that may be gone later.
    if (isInDialogue())
        if (SceneObject* tracked = mTrackObject.getPointer())
        {
            mPendingTrackId = tracked->getId();
            mTrackObject = nullptr;
        }
    // The ground under the point itself, then the camera its zoom back
    // along the view; the level rectangle holds the camera.
    const float height = gGameMap ? gGameMap->interpolateHeightByTiles(Point3F(point.x, point.y, 0.0f),
                                                                       TacticalCamera::controlledFloor())
                                  : 0.0f;
    const Point3F forward = TacticalCamera::withLength(getTransform().getColumn3F(1), 1.0f);
    // For point (50, 50) on ground at height 5, forward (0, 0.6, -0.8) and zoom 10 give (50, 44,
    // 13).
    Point3F position = Point3F(point.x, point.y, height) - forward * mZoom.current;
    // The limit applies to the camera and not to the point, so near the level's edge the view may
    // no longer centre on the point.
    if (clamp)
        TacticalCamera::clampToRect(position, TacticalCamera::mapRect(0.0f));
    setCameraTransform(position);
}

// ---- Characters and tracking --------------------------------------------------------

void CameraKRN::lookAtPC(bool pickAngle)
{
    const CGC* controller = CGC::get();
    if (const CCharacterCommon* character = controller ? controller->getControlledChar() : nullptr)
        lookAtChar(character->getID(), pickAngle);
}

void CameraKRN::trackChar(std::int32_t characterId)
{
    const CGC* controller = CGC::get();
    if (!controller)
        return;
    for (CCharacterCommon* character : controller->mCharacters)
    {
        if (!character || character->getID() != characterId)
            continue;
        // A dead character is still followed until it is removed as well. Returning here leaves
        // the present tracking unchanged.
        if (!character->isAlive() && character->isRemoved())
            return;
        // The client's unit is preferred, and the server's stands in when there is none. If both
        // are missing, the camera keeps what it tracked before.
        RTSUnit* unit = character->getClientUnit(false);
        if (!unit)
            unit = character->getServerUnit(true);
        if (unit)
            mTrackObject = unit;
        return;
    }
}

void CameraKRN::glideToChar(std::int32_t characterId)
{
    if (!isClientObject() || isTracking())
    {
        lookAtChar(characterId, true);
        return;
    }
    // The start has to be noted before lookAtChar, which moves the camera to the end view at once.
    const Point3F fromPosition = getPosition();
    const float fromXY = mXYAngle;
    const float fromYZ = mYZAngle;
    lookAtChar(characterId, true);
    Glide glide;
    glide.toPosition = getPosition();
    glide.toXY = mXYAngle;
    glide.toYZ = mYZAngle;
    // The view did not change, so there is nothing to glide over.
    if (glide.toPosition == fromPosition && glide.toXY == fromXY && glide.toYZ == fromYZ)
        return;
    glide.active = true;
    glide.fromPosition = fromPosition;
    glide.fromXY = fromXY;
    glide.fromYZ = fromYZ;
    // Replaces a glide still under way: the new one sets out from wherever the view is now, with
    // done back at 0.
    mGlide = glide;
    // Puts the start view back, so that the end view lookAtChar has just set is not shown before
    // the glide begins.
    mXYAngle = fromXY;
    mYZAngle = fromYZ;
    setCameraTransform(fromPosition);
}

void CameraKRN::stepGlide()
{
    // Each tick adds its share of GlideSeconds. The cap at 1 keeps the last step from running past
    // the end.
    mGlide.done = std::min(1.0f, mGlide.done + TacticalCamera::TickSeconds / GlideSeconds);
    const float t = mGlide.done;
    // Slow at both ends: the eye sees where the view sets out and where it
    // comes to rest.
    const float s = t * t * (3.0f - 2.0f * t);
    // The turn goes the shorter way round.
    float turn = mGlide.toXY - mGlide.fromXY;
    // Brings the turn into -pi to pi: from 6.1 to 0.2 the difference of -5.9 becomes about 0.38, a
    // short turn on through zero.
    turn = std::remainder(turn, 2.0f * TacticalCamera::Pi);
    mXYAngle = TacticalCamera::wrapAngle(mGlide.fromXY + turn * s);
    mYZAngle = mGlide.fromYZ + (mGlide.toYZ - mGlide.fromYZ) * s;
    Point3F position = mGlide.fromPosition + (mGlide.toPosition - mGlide.fromPosition) * s;
    if (t >= 1.0f)
    {
        // The end values are copied as they are, because wrapping and rounding above could leave
        // the view slightly off them.
        mXYAngle = mGlide.toXY;
        mYZAngle = mGlide.toYZ;
        position = mGlide.toPosition;
        mGlide.active = false;
    }
    setCameraTransform(position);
}

void CameraKRN::stopTrack()
{
    mTrackObject = nullptr;
    // Tracking that a dialogue suspended is forgotten too, not just the one now running.
    mPendingTrackId = 0;
}

ENGINE_EXPORT_CREATE(CameraKRN);
ENGINE_EXPORT_STATIC_GET_TYPE(CameraKRN);
ENGINE_EXPORT_CREATE(CameraKRNData);
ENGINE_EXPORT_STATIC_GET_TYPE(CameraKRNData);
