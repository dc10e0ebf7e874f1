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
#include "math/mBox.h"
#include "qnr/gamebase/moveManager.h"
#include "qv/gameSystems.h"
#include "scene/sceneContainer.h"
#include "scene/simPath.h"

namespace
{
constexpr const char* kRTSCameraDoc = "@brief The overhead strategy camera of the tile-grid levels.\n";

std::int32_t gTypeRTSCameraRefId = -1;
SimObjectRefConsoleBaseType<RTSCamera> gTypeRTSCameraRef(&gTypeRTSCameraRefId, "TypeRTSCameraRef");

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
    static EngineClassTypeInfo<RTSCamera, _Private::_ConcreteClassBase<RTSCamera>> sType(
        "RTSCamera", &EngineExportScope::root(), kRTSCameraDoc, ShapeBase::staticGetType());
    return &sType;
}

void RTSCamera::initPersistFields()
{
    Parent::registerFields();
    addTypedField("levelBoundsModifier", TypeF32, fieldOffset(&RTSCamera::mLevelBoundsModifier));
}

RTSCamera* getRTSCamera()
{
    RTSCamera* camera = RTSCamera::current();
    if (!camera)
        Con::errorLine("OMG, can't find a camera!");
    return camera;
}

RTSCamera::RTSCamera()
{
    mNetFlags |= Ghostable;
    setTypeMask(getTypeMask() | CameraObjectType);
}

RTSCamera::~RTSCamera() = default;

// ---- Lifecycle ----------------------------------------------------------------------

bool RTSCamera::onNewDataBlock(GameBaseData* data, bool reload)
{
    auto* cameraData = dynamic_cast<RTSCameraData*>(data);
    if (!cameraData || !Parent::onNewDataBlock(data, reload))
        return false;
    mCameraData = cameraData;
    mRotation.setSpeeds(*cameraData);
    return true;
}

bool RTSCamera::onAdd()
{
    if (!Parent::onAdd())
        return false;
    const Point3F& scale = getScale();
    setObjBox(Box3F(Point3F(-scale.x, -scale.y, -scale.z), scale));
    updateWorldBox();
    if (!getSceneManager())
        addToScene();
    if (isClientObject())
    {
        if (RTSCamera* server = getRTSCamera())
        {
            setXYAngleRadians(server->mXYAngle);
            setYZAngleRadians(server->mYZAngle);
            setPosition(server->getPosition());
        }
    }
    smCurrent = this;
    mCameraPosition = getPosition();
    markDirtyBits(CameraIdMask);
    return true;
}

void RTSCamera::onRemove()
{
    if (getSceneManager())
        removeFromScene();
    if (isClientObject())
        smCurrent = nullptr;
    Parent::onRemove();
}

// ---- Network ------------------------------------------------------------------------

std::uint32_t RTSCamera::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // The shape's own state means nothing for a camera: only GameBase's part.
    const std::uint32_t left = GameBase::packUpdate(connection, mask, stream);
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
        if (stream->read(&id))
            mServerCameraId = id;
    }
}

void RTSCamera::getViewTransform(float* viewDistance, MatrixF* out)
{
    (void)viewDistance;
    getEyeTransform(out);
}

// ---- Placement ----------------------------------------------------------------------

void RTSCamera::setCameraTransform(const Point3F& position)
{
    setTransform(TacticalCamera::rotation(mXYAngle, mYZAngle, position));
}

Point3F RTSCamera::getLookAtPoint()
{
    if (!mLookAtDirty)
        return mLookAtPoint;
    const Point3F forward = TacticalCamera::withLength(getTransform().getColumn3F(1), 1.0f);
    const Point3F eye = getPosition();
    const float height = rtsFloorMidHeight();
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
    const Point3F back = -TacticalCamera::withLength(getTransform().getColumn3F(1), 1.0f);
    Point3F position(point.x + back.x * mZoom.current, point.y + back.y * mZoom.current,
                     height + back.z * mZoom.current);
    if (clamp)
        clampToLevelBounds(position);
    setCameraTransform(position);
    mCameraPosition = position;
    mLookAtDirty = true;
}

void RTSCamera::clampToLevelBounds(Point3F& p)
{
    if (TacticalCamera::clampToRect(p, TacticalCamera::levelRect(mLevelBoundsModifier)))
        mLookAtDirty = true;
}

Point3F RTSCamera::collideCameraMove(const Point3F& from, const Point3F& to, float margin)
{
    const CGC* controller = CGC::get();
    const CCharacterCommon* character = controller ? controller->getControlledChar() : nullptr;
    const GameBuilding* building = character ? character->getMyBuilding(true) : nullptr;
    return TacticalCamera::collideMove(gServerContainer, from, to, margin, building, false);
}

void RTSCamera::rotateXY(float degrees)
{
    const Point3F centre = getLookAtPoint();
    mCameraPosition = centre + TacticalCamera::rotateAboutZ(mCameraPosition - centre, degrees);
    mXYAngle += degrees * TacticalCamera::DegToRad;
}

void RTSCamera::rotateYZ(float degrees)
{
    degrees = TacticalCamera::limitTiltStep(degrees, mYZAngle / TacticalCamera::DegToRad, mCameraData);
    const Point3F centre = getLookAtPoint();
    mCameraPosition = centre + TacticalCamera::tiltOffset(mCameraPosition - centre, mXYAngle, degrees);
    mYZAngle += degrees * TacticalCamera::DegToRad;
}

void RTSCamera::setXYAngleRadians(float radians)
{
    // A script's angle that is no number keeps the camera's.
    mXYAngle = TacticalCamera::wrapAngle(std::isfinite(radians) ? radians : mXYAngle);
    setCameraTransform(Point3F(0.0f, 0.0f, 0.0f));
    mLookAtDirty = true;
}

void RTSCamera::setYZAngleRadians(float radians)
{
    const float maxTilt = (mCameraData ? mCameraData->maxYZAngle : 90.0f) * TacticalCamera::DegToRad;
    const float minTilt = (mCameraData ? mCameraData->minYZAngle : 30.0f) * TacticalCamera::DegToRad;
    if (std::isnan(radians))
        radians = mYZAngle;
    mYZAngle = TacticalCamera::wrapAngle(std::max(std::min(radians, maxTilt), minTilt));
    setCameraTransform(Point3F(0.0f, 0.0f, 0.0f));
    mLookAtDirty = true;
}

void RTSCamera::addRotationInput(float xy, float yz)
{
    if (mCameraData)
        mRotation.add(mCameraData->angleSpeedXY * xy, mCameraData->angleSpeedYZ * yz);
}

// ---- Characters -----------------------------------------------------------------------

void RTSCamera::lookAtChar(std::int32_t characterId, bool pickAngle)
{
    if (isServerObject())
    {
        if (auto* client = dynamic_cast<RTSCamera*>(getClientObject()))
            client->lookAtChar(characterId, pickAngle);
        return;
    }
    CIO::test("lookAtChar() start.");
    TacticalCamera::CharacterView view;
    if (!TacticalCamera::findCharacterView(characterId, view))
        return;
    setCameraPositionAt(view.centre, false);
    if (pickAngle)
        TacticalCamera::searchOpenView(
            *this, view, [this](float degrees) { rotateXY(degrees); }, [this](float degrees) { rotateYZ(degrees); });
}

void RTSCamera::lookAtPC(bool pickAngle)
{
    const CGC* controller = CGC::get();
    if (!controller)
        return;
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
        mPrevPosition = mCameraPosition;
        mPrevXYAngle = mXYAngle;
        mPrevYZAngle = mYZAngle;
        const bool afterInterpolation = mLastInterpolatedTick == n - 1;

        const float zoomDiff = mZoom.target - mZoom.current;
        const float zoomStep = mZoom.step(mCameraData, 1.0f);
        const bool zoomMoved = std::fabs(zoomDiff) > 0.1f;
        if (zoomMoved)
        {
            const Point3F v = getPosition() - getLookAtPoint();
            if (TacticalCamera::lengthOf(v) != 0.0f)
                mCameraPosition += TacticalCamera::withLength(v, zoomStep);
        }

        if (move && mCameraData)
            addRotationInput(move->yaw, move->pitch);
        mRotation.smooth();
        if (mRotation.rotatingXY)
        {
            float amount = (mRotation.xyPositive ? 1.0f : -1.0f) * mRotation.speedXY;
            if (afterInterpolation)
                amount -= mInterpXYApplied;
            rotateXY(amount);
        }
        if (mRotation.rotatingYZ)
        {
            float amount = (mRotation.yzPositive ? 1.0f : -1.0f) * mRotation.speedYZ;
            if (afterInterpolation)
                amount -= mInterpYZApplied;
            rotateYZ(amount);
        }
        mXYAngle = TacticalCamera::wrapAngle(mXYAngle);

        if (move && mCameraData)
        {
            const float dx = move->x * TacticalCamera::TickSeconds * mCameraData->movementSpeed;
            const float dy = move->y * TacticalCamera::TickSeconds * mCameraData->movementSpeed;
            const float phi = -mXYAngle;
            mPanPerTick = Point3F(std::cos(phi) * dx - std::sin(phi) * dy,
                                  std::cos(phi) * dy + std::sin(phi) * dx, 0.0f);
            if (!afterInterpolation)
                mCameraPosition += mPanPerTick;
            else if (TacticalCamera::lengthOf(mPanPerTick) > TacticalCamera::lengthOf(mInterpPanApplied))
                mCameraPosition += mPanPerTick - mInterpPanApplied;
            if (mCameraPosition != mPrevPosition)
                mLookAtDirty = true;
        }
        else
            mPanPerTick = Point3F(0.0f, 0.0f, 0.0f);

        if (!gEditingMission && mCameraPosition != mPrevPosition)
        {
            clampToLevelBounds(mCameraPosition);
            if (!mZoom.instant)
                mCameraPosition = collideCameraMove(getPosition(), mCameraPosition, TacticalCamera::CollisionMargin);
        }
        if (zoomMoved)
            mZoom.current = TacticalCamera::lengthOf(mCameraPosition - getLookAtPoint());

        const MatrixF transform = TacticalCamera::rotation(mXYAngle, mYZAngle, mCameraPosition);
        setTransform(transform);
        const bool moved = mCameraPosition != mPrevPosition;
        const bool turned = mXYAngle != mPrevXYAngle || mYZAngle != mPrevYZAngle;
        pushToServer(transform, mCameraPosition.z != mPrevPosition.z || mYZAngle != mPrevYZAngle);
        if (moved || turned)
            TacticalCamera::requestCursorRefresh();
        mZoom.instant = false;
        mTickCount = n + 1;
    }
    if (getControllingClient() && getContainer())
        updateContainer();
}

void RTSCamera::pushToServer(const MatrixF& transform, bool sunChanged)
{
    if (mServerCameraId == 0)
        return;
    SimObjectPtr<RTSCamera> server = dynamic_cast<RTSCamera*>(Sim::lookupObjectById(mServerCameraId));
    if (!server || server.getPointer() == this)
        return;
    server->setYZAngleRadians(mYZAngle);
    server->setTransform(transform);
    if (sunChanged && server->isMethod("updateSunSettings"))
        RTSCamera_updateSunSettings_callback.raise(server.getPointer());
}

void RTSCamera::interpolateTick(float delta)
{
    if (delta == 0.0f || !isClientObject())
        return;
    const float a = 1.0f - delta;
    const bool sameInterval = mLastInterpolatedTick == mTickCount;
    if (!sameInterval)
    {
        mInterpXYApplied = 0.0f;
        mInterpYZApplied = 0.0f;
        mInterpPanApplied = Point3F(0.0f, 0.0f, 0.0f);
    }
    if (mRotation.rotatingXY)
    {
        const float r = (mRotation.xyPositive ? 1.0f : -1.0f) * mRotation.speedXY * a - mInterpXYApplied;
        rotateXY(r);
        mInterpXYApplied += r;
    }
    if (mRotation.rotatingYZ)
    {
        const float r = (mRotation.yzPositive ? 1.0f : -1.0f) * mRotation.speedYZ * a - mInterpYZApplied;
        rotateYZ(r);
        mInterpYZApplied += r;
    }
    const Point3F pan = mPanPerTick * a - mInterpPanApplied;
    mCameraPosition += pan;
    mInterpPanApplied += pan;
    if (!gEditingMission)
    {
        clampToLevelBounds(mCameraPosition);
        mCameraPosition = collideCameraMove(getPosition(), mCameraPosition, TacticalCamera::CollisionMargin);
    }
    setCameraTransform(mCameraPosition);
    mLastInterpolatedTick = mTickCount;
}

ENGINE_EXPORT_CREATE(RTSCamera);
ENGINE_EXPORT_STATIC_GET_TYPE(RTSCamera);
