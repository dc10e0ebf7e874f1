// The parts both overhead cameras run alike: datablock change, scene entry,
// angle setters, orbit and tilt, rotation steps, pan of a move and the
// look at a character.
#include "qv/camera/overheadCamera.h"

#include <algorithm>
#include <cmath>

#include "math/mBox.h"
#include "qnr/gamebase/moveManager.h"

// Carries the behaviour both overhead cameras inherit, built around an orbit about getLookAtPoint.
// Rotations move the orbit position and then the matching angle, while the angle setters change
// the angle and rebuild the transform at the origin, leaving the caller or onAnglesSet to place
// the camera. Ticks and frames turn through the same rotateXY and rotateYZ, sharing the applied
// amounts. mCameraData may be null, in which case fixed tilt limits apply and movement and
// rotation input count as zero.
OverheadCamera::OverheadCamera()
{
    mNetFlags |= Ghostable;
    setTypeMask(getTypeMask() | CameraObjectType);
}

bool OverheadCamera::takeDataBlock(GameBaseData* data, bool reload, RTSCameraData* typed)
{
    // The type test comes first, so ShapeBase is not asked to take a datablock of another kind.
    if (!typed || !Parent::onNewDataBlock(data, reload))
        return false;
    mCameraData = typed;
    // The rotation input keeps speeds taken from the datablock, so they are set again at each
    // accepted change.
    mRotation.setSpeeds(*typed);
    return true;
}

bool OverheadCamera::addCamera()
{
    if (!Parent::onAdd())
        return false;
    const Point3F& scale = getScale();
    // The box reaches one scale to either side of the origin, so a scale of 1 gives a box 2 wide;
    // the world box is derived from it and must be updated after it.
    setObjBox(Box3F(Point3F(-scale.x, -scale.y, -scale.z), scale));
    updateWorldBox();
    // Joins the scene only if the parent's onAdd has not already done so.
    if (!getSceneManager())
        addToScene();
    return true;
}

void OverheadCamera::removeCamera()
{
    if (getSceneManager())
        removeFromScene();
}

void OverheadCamera::setCameraTransform(const Point3F& position)
{
    setTransform(TacticalCamera::rotation(mXYAngle, mYZAngle, position));
}

// The centre is read before the position changes, since it may depend on the position.
void OverheadCamera::rotateXY(float degrees)
{
    const Point3F centre = getLookAtPoint();
    setOrbitPosition(centre + TacticalCamera::rotateAboutZ(getOrbitPosition() - centre, degrees));
    mXYAngle += degrees * TacticalCamera::DegToRad;
}

void OverheadCamera::rotateYZ(float degrees)
{
    // The step is cut before use, so the position and the angle turn by the same amount and stay
    // in agreement.
    degrees = TacticalCamera::limitTiltStep(degrees, mYZAngle / TacticalCamera::DegToRad, mCameraData);
    const Point3F centre = getLookAtPoint();
    setOrbitPosition(centre + TacticalCamera::tiltOffset(getOrbitPosition() - centre, mXYAngle, degrees));
    mYZAngle += degrees * TacticalCamera::DegToRad;
}

void OverheadCamera::setXYAngleRadians(float radians)
{
    // A script's angle that is no number keeps the camera's.
    mXYAngle = TacticalCamera::wrapAngle(std::isfinite(radians) ? radians : mXYAngle);
    setCameraTransform(Point3F(0.0f, 0.0f, 0.0f));
    onAnglesSet();
}

void OverheadCamera::setYZAngleRadians(float radians)
{
    const float maxTilt = (mCameraData ? mCameraData->maxYZAngle : 90.0f) * TacticalCamera::DegToRad;
    const float minTilt = (mCameraData ? mCameraData->minYZAngle : 30.0f) * TacticalCamera::DegToRad;
    // NaN keeps the present tilt, while an infinite value passes through to the clamp and lands on
    // a limit.
    if (std::isnan(radians))
        radians = mYZAngle;
    mYZAngle = TacticalCamera::wrapAngle(std::max(std::min(radians, maxTilt), minTilt));
    setCameraTransform(Point3F(0.0f, 0.0f, 0.0f));
    onAnglesSet();
}

void OverheadCamera::addRotationInput(float xy, float yz)
{
    if (mCameraData)
        mRotation.add(mCameraData->angleSpeedXY * xy, mCameraData->angleSpeedYZ * yz);
}

// The speeds are degrees per tick. The heading turns first, so the tilt works with the new
// mXYAngle.
void OverheadCamera::applyTickRotation(bool afterInterpolation)
{
    if (mRotation.rotatingXY)
        rotateXY((mRotation.xyPositive ? 1.0f : -1.0f) * mRotation.speedXY -
                 (afterInterpolation ? mInterpXYApplied : 0.0f));
    if (mRotation.rotatingYZ)
        rotateYZ((mRotation.yzPositive ? 1.0f : -1.0f) * mRotation.speedYZ -
                 (afterInterpolation ? mInterpYZApplied : 0.0f));
}

void OverheadCamera::applyFrameRotation(float fraction)
{
    if (mRotation.rotatingXY)
    {
        // Turns up to the share due at this fraction. At 4 degrees a tick, a frame at 0.25 turns 1
        // degree and the next at 0.75 turns 3 - 1 = 2.
        const float r =
            (mRotation.xyPositive ? 1.0f : -1.0f) * mRotation.speedXY * fraction - mInterpXYApplied;
        rotateXY(r);
        mInterpXYApplied += r;
    }
    if (mRotation.rotatingYZ)
    {
        const float r =
            (mRotation.yzPositive ? 1.0f : -1.0f) * mRotation.speedYZ * fraction - mInterpYZApplied;
        rotateYZ(r);
        mInterpYZApplied += r;
    }
}

Point3F OverheadCamera::panOfMove(const Move& move) const
{
    const float speed = mCameraData ? mCameraData->movementSpeed : 0.0f;
    const float dx = move.x * TacticalCamera::TickSeconds * speed;
    const float dy = move.y * TacticalCamera::TickSeconds * speed;
    // Turns the move from the camera's axes to the world's. At a heading of 90 degrees (dx, dy)
    // becomes (dy, -dx), so a forward move runs along +x.
    const float phi = -mXYAngle;
    return Point3F(std::cos(phi) * dx - std::sin(phi) * dy, std::sin(phi) * dx + std::cos(phi) * dy, 0.0f);
}

void OverheadCamera::lookAtChar(std::int32_t characterId, bool pickAngle)
{
    if (isServerObject())
    {
        // A server object without a client object drops the call.
        if (auto* client = dynamic_cast<OverheadCamera*>(getClientObject()))
            client->lookAtChar(characterId, pickAngle);
        return;
    }
    onLookAtCharStarted();
    TacticalCamera::CharacterView view;
    if (!TacticalCamera::findCharacterView(characterId, view))
        return;
    // The camera is centred before the search, because the search's rotations orbit the look-at
    // point.
    setCameraPositionAt(view.centre, false);
    if (pickAngle)
        TacticalCamera::searchOpenView(
            *this, view, [this](float degrees) { rotateXY(degrees); },
            [this](float degrees) { rotateYZ(degrees); });
}
