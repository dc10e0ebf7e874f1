// The strategy camera's lifecycle, placement, rotation, ticks and ghost
// update.
#include "qv/camera/rtsCamera.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "qnr/gamebase/moveManager.h"
#include "qv/gamecontrol/gameController.h"
#include "scene/sceneContainer.h"
#include "scene/simPath.h"

namespace
{
// Runs the strategy camera, whose position of record is mCameraPosition; the transform is rebuilt
// from it and the two angles. Ticks zoom, turn and pan that position, frames add fractions of the
// turn and pan, and both keep it inside the level and out of obstacles outside the mission editor.
// The look-at point is cached, so code that moves the camera has to set mLookAtDirty when the
// point should move too. The client camera learns its server camera's id from the ghost update and
// writes its transform straight to that object.
constexpr const char* kRTSCameraDoc = "@brief The overhead strategy camera of the tile-grid levels.\n";

std::int32_t gTypeRTSCameraRefId = -1;
SimObjectRefConsoleBaseType<RTSCamera> gTypeRTSCameraRef(&gTypeRTSCameraRefId, "TypeRTSCameraRef");

// Height of the controlled floor, used as the plane the camera looks at; 0 when no map is loaded.
float rtsFloorMidHeight()
{
    return gGameMap ? gGameMap->getMidFloorHeight(TacticalCamera::controlledFloor()) : 0.0f;
}
} // namespace

ENGINE_CALLBACK(RTSCamera, updateSunSettings, void, "void updateSunSettings()",
                "Raised on the server camera when its height or tilt changed enough for the sun to follow.");

SimObjectPtr<RTSCamera> RTSCamera::smCurrent;

ConcreteClassRep<RTSCamera> RTSCamera::sClassRep("RTSCamera", "TypeRTSCamera", &ShapeBase::sClassRep, "Game",
                                                 kRTSCameraDoc, AbstractClassRep::GameGroupMask,
                                                 AbstractClassRep::NetObjectKind);

const EngineTypeInfo* RTSCamera::staticGetType()
{
    // Built on the first call and shared by later ones.
    static EngineAPI::Lasting<EngineClassTypeInfo<RTSCamera, _Private::_ConcreteClassBase<RTSCamera>>> sType(
        "RTSCamera", &EngineExportScope::root(), kRTSCameraDoc, ShapeBase::staticGetType());
    return &*sType;
}

void RTSCamera::initPersistFields()
{
    Parent::registerFields();
    addTypedField("levelBoundsModifier", TypeF32, fieldOffset(&RTSCamera::mLevelBoundsModifier));
}

// Logs an error and returns null when there is no current camera, so callers have to test the
// result.
RTSCamera* getRTSCamera()
{
    RTSCamera* camera = RTSCamera::current();
    if (!camera)
        Con::errorLine("OMG, can't find a camera!");
    return camera;
}

RTSCamera::RTSCamera() = default;

RTSCamera::~RTSCamera() = default;

// ---- Lifecycle ----------------------------------------------------------------------

bool RTSCamera::onNewDataBlock(GameBaseData* data, bool reload)
{
    // The cast yields null for a datablock of another kind, and takeDataBlock refuses null.
    return takeDataBlock(data, reload, dynamic_cast<RTSCameraData*>(data));
}

bool RTSCamera::onAdd()
{
    if (!addCamera())
        return false;
    if (isClientObject())
    {
        // Read before smCurrent is replaced below; afterwards the call would return this camera
        // itself.
        if (RTSCamera* server = getRTSCamera())
        {
            setXYAngleRadians(server->mXYAngle);
            setYZAngleRadians(server->mYZAngle);
            // The position comes last because both angle setters put the transform at the origin.
            setPosition(server->getPosition());
        }
    }
    smCurrent = this;
    // Taken once the transform is final, so the first tick starts from the copied place.
    mCameraPosition = getPosition();
    // Makes the next ghost update carry this camera's id.
    markDirtyBits(CameraIdMask);
    return true;
}

void RTSCamera::onRemove()
{
    removeCamera();
    if (isClientObject())
        smCurrent = nullptr;
    Parent::onRemove();
}

// ---- Network ------------------------------------------------------------------------

std::uint32_t RTSCamera::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // The shape's own state means nothing for a camera: only GameBase's part.
    const std::uint32_t left = GameBase::packUpdate(connection, mask, stream);
    // The flag and the id must be written in the order unpackUpdate reads them, after GameBase's
    // part.
    if (stream->writeFlag((mask & CameraIdMask) != 0))
        stream->write(std::uint32_t(getId()));
    return left;
}

void RTSCamera::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    GameBase::unpackUpdate(connection, stream);
    if (stream->readFlag())
    {
        std::uint32_t id = 0;
        // A failed read keeps the id known so far.
        if (stream->read(&id))
            mServerCameraId = id;
    }
}

void RTSCamera::getViewTransform(float* viewDistance, MatrixF* out)
{
    (void)viewDistance;
    // Only the transform is filled in; viewDistance stays as the caller passed it.
    getEyeTransform(out);
}

// ---- Placement ----------------------------------------------------------------------

Point3F RTSCamera::getLookAtPoint()
{
    // The cached point is reused until a move marks it dirty, so orbiting turns about a fixed
    // centre.
    if (!mLookAtDirty)
        return mLookAtPoint;
    const Point3F forward = TacticalCamera::withLength(getTransform().getColumn3F(1), 1.0f);
    const Point3F eye = getPosition();
    const float height = rtsFloorMidHeight();
    // The distance along the view to the floor plane is height over sine: 10 above the floor at a
    // tilt of 30 degrees gives 10 / 0.5 = 20.
    const float sine = std::sin(mYZAngle);
    // A level view never meets the floor's plane: look ahead by the zoom.
    if (std::fabs(sine) < 1e-4f)
        mLookAtPoint = eye + forward * mZoom.current;
    else
        mLookAtPoint = eye + forward * ((eye.z - height) / sine);
    mLookAtDirty = false;
    return mLookAtPoint;
}

void RTSCamera::setCameraPositionAt(const Point2F& point, bool clamp)
{
    const float height = rtsFloorMidHeight();
    // Steps back from the point along the view by the zoom distance. At a tilt of 45 degrees and a
    // zoom of 20 the camera stands about 14.1 above the floor and 14.1 behind the point.
    const Point3F back = -TacticalCamera::withLength(getTransform().getColumn3F(1), 1.0f);
    Point3F position(point.x + back.x * mZoom.current, point.y + back.y * mZoom.current,
                     height + back.z * mZoom.current);
    // Clamping can shift the camera so that it no longer looks at the requested point.
    if (clamp)
        clampToLevelBounds(position);
    setCameraTransform(position);
    mCameraPosition = position;
    // The next getLookAtPoint must work from the new transform.
    mLookAtDirty = true;
}

// The cached look-at point is dropped only when clampToRect returns true.
void RTSCamera::clampToLevelBounds(Point3F& p)
{
    if (TacticalCamera::clampToRect(p, TacticalCamera::mapRect(mLevelBoundsModifier)))
        mLookAtDirty = true;
}

// Tests against the server container, leaving out no building when there is no controlled
// character to ask for one.
Point3F RTSCamera::collideCameraMove(const Point3F& from, const Point3F& to, float margin)
{
    const CGC* controller = CGC::get();
    const CCharacterCommon* character = controller ? controller->getControlledChar() : nullptr;
    const GameBuilding* building = character ? character->getMyBuilding(true) : nullptr;
    return TacticalCamera::collideMove(gServerContainer, from, to, margin, building, false);
}

// ---- Characters -----------------------------------------------------------------------

void RTSCamera::onLookAtCharStarted()
{
    CIO::test("lookAtChar() start.");
}

void RTSCamera::lookAtPC(bool pickAngle)
{
    const CGC* controller = CGC::get();
    if (!controller)
        return;
    // The first player character in the list is taken and null entries are skipped; with none the
    // camera stays put.
    for (const CCharacterCommon* character : controller->mCharacters)
        if (character && character->isPC())
        {
            lookAtChar(character->getID(), pickAngle);
            return;
        }
}

// ---- Ticks --------------------------------------------------------------------------

void RTSCamera::processTick(const Move* move)
{
    Parent::processTick(move);
    if (isClientObject())
    {
        const std::int32_t n = mTickCount;
        // The starting state is kept to find out at the end whether the camera moved or turned.
        mPrevPosition = mCameraPosition;
        mPrevXYAngle = mXYAngle;
        mPrevYZAngle = mYZAngle;
        const bool afterInterpolation = mLastInterpolatedTick == n - 1;

        const float zoomDiff = mZoom.target - mZoom.current;
        const float zoomStep = mZoom.step(mCameraData, 1.0f);
        // Differences of 0.1 or less count as arrived and do not move the camera.
        const bool zoomMoved = std::fabs(zoomDiff) > 0.1f;
        if (zoomMoved)
        {
            const Point3F v = getPosition() - getLookAtPoint();
            // The zoom moves the camera along its line to the look-at point; a zero offset has no
            // direction and is skipped.
            if (TacticalCamera::lengthOf(v) != 0.0f)
                mCameraPosition += TacticalCamera::withLength(v, zoomStep);
        }

        if (move)
            addRotationInput(move->yaw, move->pitch);
        mRotation.smooth();
        applyTickRotation(afterInterpolation);
        mXYAngle = TacticalCamera::wrapAngle(mXYAngle);

        if (move)
        {
            mPanPerTick = panOfMove(*move);
            // When frames have already applied part of this pan, only the rest is added: a pan of
            // 0.5 with 0.3 applied adds 0.2, and nothing is added once the applied part is as long
            // as the pan.
            if (!afterInterpolation)
                mCameraPosition += mPanPerTick;
            else if (TacticalCamera::lengthOf(mPanPerTick) > TacticalCamera::lengthOf(mInterpPanApplied))
                mCameraPosition += mPanPerTick - mInterpPanApplied;
            // A pan carries the look-at point along, so the cached one no longer holds.
            if (mCameraPosition != mPrevPosition)
                mLookAtDirty = true;
        }
        else
            mPanPerTick = Point3F(0.0f, 0.0f, 0.0f);

        if (!gEditingMission && mCameraPosition != mPrevPosition)
        {
            // The clamp comes first so that the collision test runs toward a target inside the
            // level.
            clampToLevelBounds(mCameraPosition);
            if (!mZoom.instant)
                mCameraPosition =
                    collideCameraMove(getPosition(), mCameraPosition, TacticalCamera::CollisionMargin);
        }
        // The zoom is measured from where the camera ended up, so a zoom stopped by the bounds or
        // an obstacle is not counted as done.
        if (zoomMoved)
            mZoom.current = TacticalCamera::lengthOf(mCameraPosition - getLookAtPoint());

        const MatrixF transform = TacticalCamera::rotation(mXYAngle, mYZAngle, mCameraPosition);
        setTransform(transform);
        const bool moved = mCameraPosition != mPrevPosition;
        const bool turned = mXYAngle != mPrevXYAngle || mYZAngle != mPrevYZAngle;
        // The sun depends on height and tilt, so a level pan or a turn of the heading alone does
        // not raise the callback.
        pushToServer(transform, mCameraPosition.z != mPrevPosition.z || mYZAngle != mPrevYZAngle);
        if (moved || turned)
            TacticalCamera::requestCursorRefresh();
        // The flag lasts for one tick, and is cleared after the collision step above has read it.
        mZoom.instant = false;
        mTickCount = n + 1;
    }
    if (getControllingClient() && getContainer())
        updateContainer();
}

void RTSCamera::pushToServer(const MatrixF& transform, bool sunChanged)
{
    // The id is 0 until a ghost update has brought one.
    if (mServerCameraId == 0)
        return;
    // The lookup finds the server's object directly, which works because both cameras live in the
    // same process.
    SimObjectPtr<RTSCamera> server = dynamic_cast<RTSCamera*>(Sim::lookupObjectById(mServerCameraId));
    if (!server || server.getPointer() == this)
        return;
    // setTransform must come second, since the angle setter resets the position to the origin.
    server->setYZAngleRadians(mYZAngle);
    server->setTransform(transform);
    if (sunChanged && server->isMethod("updateSunSettings"))
        RTSCamera_updateSunSettings_callback.raise(server.getPointer());
}

void RTSCamera::interpolateTick(float delta)
{
    // A delta of 0 is the very end of the tick, and such a frame changes nothing.
    if (delta == 0.0f || !isClientObject())
        return;
    const float a = 1.0f - delta;
    const bool sameInterval = mLastInterpolatedTick == mTickCount;
    if (!sameInterval)
    {
        // A new tick starts the applied amounts from zero, or the last interval's share would be
        // subtracted from this one.
        mInterpXYApplied = 0.0f;
        mInterpYZApplied = 0.0f;
        mInterpPanApplied = Point3F(0.0f, 0.0f, 0.0f);
    }
    applyFrameRotation(a);
    // With a pan of 0.8 a tick, a frame at 0.25 moves 0.2 and the next at 0.5 moves 0.4 - 0.2 =
    // 0.2.
    const Point3F pan = mPanPerTick * a - mInterpPanApplied;
    mCameraPosition += pan;
    // Counts the pan asked for, before the bounds and obstacles cut it, so a blocked part is not
    // tried again in the next frame.
    mInterpPanApplied += pan;
    if (!gEditingMission)
    {
        clampToLevelBounds(mCameraPosition);
        // The test starts from the transform's position, which still holds the place before this
        // frame's pan.
        mCameraPosition = collideCameraMove(getPosition(), mCameraPosition, TacticalCamera::CollisionMargin);
    }
    setCameraTransform(mCameraPosition);
    mLastInterpolatedTick = mTickCount;
}

ENGINE_EXPORT_CREATE(RTSCamera);
ENGINE_EXPORT_STATIC_GET_TYPE(RTSCamera);
