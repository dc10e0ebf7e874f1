// The camera's motion: one tick of each mode with the player's move, the
// placement between ticks and the eye pulled back short of obstacles.
#include <cmath>

#include "collision/rayHitInfo.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "qnr/camera/camera.h"
#include "qnr/gamebase/moveManager.h"
#include "scene/sceneContainer.h"
#include "scene/simPath.h"

namespace
{
// The rates below are per second and are multiplied by this once per tick, so it has to match the
// real length of a tick.
constexpr float kCamTickSec = 0.032f;
constexpr float kCamPi = 3.14159265358979323846f;
// Just short of a quarter turn (pi / 2 is about 1.5708), so the view axis keeps a small horizontal
// part of about 0.0002 and does not become vertical.
constexpr float kCamPitchLimit = 1.5706f;
constexpr float kCamBoost = 2.0f;
constexpr float kCamPan = 2.0f;
constexpr float kCamNewtonInput = 2.0f;
constexpr float kCamNewtonSpeedRef = 40.0f;
constexpr double kCamNormalizeMin = 0.0001;
constexpr float kCamEyeRayFactor = 2.5f;
constexpr float kCamEyeClearance = 0.05f;
constexpr float kCamGrazing = 0.01f;
constexpr std::uint32_t kCamEyeRayTypes = 0x1C10C;

/// Divided by its length only when that length is above the threshold.
Point3F normalizedIfLong(Point3F d)
{
    const float length = d.length();
    // A vector of length 0.0001 or less comes back as it is. Dividing a zero vector, as when the
    // focus lies exactly at the camera, would give NaN.
    if (static_cast<double>(length) > kCamNormalizeMin)
        d /= length;
    return d;
}

// Adds or takes off a single turn, which is enough for the difference of two angles within a half
// turn of zero. From -3.0 to 3.0 the difference 6.0 becomes about -0.28, the short way round.
float wrapAngle(float angle)
{
    if (angle > kCamPi)
        return angle - 2.0f * kCamPi;
    if (angle < -kCamPi)
        return angle + 2.0f * kCamPi;
    return angle;
}

bool camFinitePoint(const Point3F& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool isOrbitMode(CameraMotionMode mode)
{
    return mode == OrbitObjectMode || mode == OrbitPointMode;
}
} // namespace

void Camera::processTick(const Move* move)
{
    Parent::processTick(move);

    // On a mount the move is ignored and the place comes from the mount alone. interpolateTick has
    // the matching branch; the two have to agree, or frames and ticks would show different places.
    if (isMounted())
    {
        MatrixF mat(true);
        getMountObject()->computeMountTransform(getMountNode(), getMountTransform(), &mat);
        setTransform(mat);
        updateContainer();
        return;
    }

    if (move)
    {
        // While a mission is edited, modes other than fly and edit orbit are switched to fly
        // before the mode is read below.
        if (gEditingMission && controlMode != FlyMode && controlMode != EditOrbitMode)
            setFlyMode();

        // The local copy lets edit orbit without a valid point behave as fly for this tick, while
        // controlMode keeps its value and orbits again once a point is set.
        CameraMotionMode mode = controlMode;
        if (mode == EditOrbitMode)
        {
            if (mEditOrbitPointValid)
            {
                mNewtonRotation = false;
                mVelocity = Point3F(0.0f, 0.0f, 0.0f);
                mAngularVelocity = Point3F(0.0f, 0.0f, 0.0f);
            }
            else
                mode = FlyMode;
        }

        const Point3F startRotation = mEulerRotation;
        mTickDelta.rotationBack = mEulerRotation;

        // The axes as they are before this tick turns the camera.
        const MatrixF& xform = getTransform();
        const Point3F right = xform.getColumn3F(0);
        const Point3F forward = xform.getColumn3F(1);
        const Point3F up = xform.getColumn3F(2);
        const Point3F position = xform.getPosition();

        // Both stay 0 in stationary mode, in a locked orbit and while trigger 2 is held. In the
        // last case the same yaw and pitch feed the pan below.
        float dPitch = 0.0f;
        float dYaw = 0.0f;
        if (mode == TrackObjectMode)
        {
            if (mFocusObject.getPointer())
            {
                // Tracking turns the wanted absolute angles into differences from the current
                // ones, so that they pass through the same Newton step and pitch limit as the
                // player's input.
                const Point3F d = normalizedIfLong(focusPoint() - position);
                float yaw = 0.0f;
                float pitch = 0.0f;
                anglesFromDirection(d, &yaw, &pitch);
                dYaw = wrapAngle(yaw - mEulerRotation.z);
                dPitch = pitch - mEulerRotation.x;
            }
        }
        else if (mode == StationaryMode || (isOrbitMode(mode) && mLocked) || move->trigger[2])
        {
        }
        else
        {
            dPitch = move->pitch;
            dYaw = move->yaw;
        }

        if (mNewtonRotation)
        {
            const Point3F input(kCamNewtonInput * dPitch, 0.0f, kCamNewtonInput * dYaw);
            Point3F acceleration(0.0f, 0.0f, 0.0f);
            // With no input the division by mass is skipped: for a mass of 0 it would be 0 times
            // infinity, which is NaN.
            if (input.length() > 0.0f)
                acceleration = input * mAngularForce * (1.0f / mNewtonMass) * kCamTickSec;
            mAngularVelocity += acceleration;
            // Drag takes a share of the current turn rate: a drag of 2 removes 2 * 0.032, or 6.4
            // percent, each tick.
            mAngularVelocity -= mAngularVelocity * mAngularDrag * kCamTickSec;
            mEulerRotation += mAngularVelocity * kCamTickSec;
            // A mass of 0 or parameters out of range would leave the camera
            // nowhere: it stops turning instead.
            if (!camFinitePoint(mAngularVelocity) || !camFinitePoint(mEulerRotation))
            {
                mAngularVelocity = Point3F(0.0f, 0.0f, 0.0f);
                mEulerRotation = startRotation;
            }
        }
        else
        {
            mEulerRotation.x += dPitch;
            mEulerRotation.z += dYaw;
        }
        // A pitch within 0.001 of pi passes unclamped; other values are held to the limit on both
        // sides.
        if (mEulerRotation.x > kCamPitchLimit && std::fabs(mEulerRotation.x - kCamPi) > 0.001f)
            mEulerRotation.x = kCamPitchLimit;
        else if (mEulerRotation.x < -kCamPitchLimit)
            mEulerRotation.x = -kCamPitchLimit;

        const float k = smMovementSpeed * ((move->trigger[0] || move->trigger[1]) ? kCamBoost : 1.0f);
        // With trigger 2 held the turn input slides the camera sideways and up or down. A yaw of
        // 0.1 at speed 40 gives 0.1 * 2 * 0.032 * 40 = 0.256 units.
        const float panYaw = move->trigger[2] ? move->yaw * kCamPan * kCamTickSec * k : 0.0f;
        const float panPitch = move->trigger[2] ? move->pitch * kCamPan * kCamTickSec * k : 0.0f;

        Point3F start = position;
        Point3F v(0.0f, 0.0f, 0.0f);
        switch (mode)
        {
        case OrbitObjectMode:
        case OrbitPointMode:
            // Starts from the stored orbit place and not from the transform, which
            // clampEyeDistance has already pulled back. Without Newton mode the start cancels out,
            // since next becomes the orbit point plus offset; with it, the start decides the path.
            start = mTickDelta.position;
            if (mode == OrbitObjectMode && mFocusObject.getPointer())
                mOrbitPoint = focusPoint();
            v = mOrbitPoint + mOrbitOffset - start;
            break;
        case EditOrbitMode:
        {
            // Here move y and roll change the distance to the point, not the position. It stops at
            // 0, so the camera cannot pass through to the other side.
            mEditOrbitDistance -= move->y * kCamTickSec * k;
            mEditOrbitDistance -= move->roll * kCamTickSec * k;
            if (mEditOrbitDistance < 0.0f)
                mEditOrbitDistance = 0.0f;
            mOrbitPoint = mEditOrbitPoint;
            setPositionAndRotation(mOrbitPoint, mEulerRotation);
            MatrixF placed = getTransform();
            placeOnEditOrbit(placed, mEulerRotation);
            SceneObject::setTransform(placed);
            start = mOrbitPoint;
            break;
        }
        case FlyMode:
            v = right * (move->x * kCamTickSec * k + panYaw) +
                forward * ((move->y + move->roll) * kCamTickSec * k) +
                up * (move->z * kCamTickSec * k - panPitch);
            break;
        case OverheadMode:
        {
            Point3F rh(right.x, right.y, 0.0f);
            Point3F fh(forward.x, forward.y, 0.0f);
            // Looking nearly straight down or up, forward has almost no ground direction (both
            // parts within 0.01), so the camera's up axis says which way is ahead. At the pitch
            // limit the horizontal part is about 0.0002, well inside this case.
            if (forward.x * forward.x <= 0.0001f && forward.y * forward.y <= 0.0001f)
                fh = Point3F(up.x, up.y, 0.0f);
            rh = normalizedIfLong(rh);
            fh = normalizedIfLong(fh);
            v = rh * (move->x * kCamTickSec * k + panYaw) + fh * (move->y * kCamTickSec * k - panPitch) +
                Point3F(0.0f, 0.0f, (move->z + move->roll) * kCamTickSec * k);
            break;
        }
        default:
            break;
        }

        Point3F next;
        if (mNewtonMode)
        {
            // The factor is 1 at a movement speed of 40. Since v already contains the speed, the
            // force grows with its square.
            float force = mFlyForce * (smMovementSpeed / kCamNewtonSpeedRef);
            if (move->trigger[0])
                force *= mSpeedMultiplier;
            float drag = mNewtonDrag;
            if (move->trigger[1])
                drag *= mBrakeMultiplier;
            Point3F acceleration(0.0f, 0.0f, 0.0f);
            if (v.length() > 0.0f)
                acceleration = v * force * (1.0f / mNewtonMass) * kCamTickSec;
            mVelocity += acceleration;
            mVelocity -= mVelocity * drag * kCamTickSec;
            next = start + mVelocity * kCamTickSec;
        }
        else
            next = start + v;
        // The same for movement: it stays where it was and stops.
        if (!camFinitePoint(next) || !camFinitePoint(mVelocity))
        {
            mVelocity = Point3F(0.0f, 0.0f, 0.0f);
            // The start can itself be broken, as it comes from stored state; the position read
            // from the transform is then the fallback.
            next = camFinitePoint(start) ? start : position;
        }

        setPositionAndRotation(next, mEulerRotation);

        // interpolateTick adds back times these differences to the end values: 1 gives the start
        // of the tick, 0 its end. The server needs them too for a Newton orbit, whose next tick
        // starts from mTickDelta.position.
        if (isClientObject() || (isOrbitMode(mode) && mNewtonMode))
        {
            mTickDelta.position = next;
            mTickDelta.rotation = mEulerRotation;
            mTickDelta.positionBack = start - next;
            const Point3F back = startRotation - mEulerRotation;
            mTickDelta.rotationBack = Point3F(wrapAngle(back.x), wrapAngle(back.y), wrapAngle(back.z));
        }

        // Runs after the delta is stored. Pulling the eye back earlier would put the shortened
        // place into the delta, and the next Newton tick would start from there.
        if (isOrbitMode(mode))
        {
            MatrixF placed = getTransform();
            clampEyeDistance(1.0f, placed);
            SceneObject::setTransform(placed);
        }
        markDirtyBits(CameraMotionMask);
    }

    // The step above leaves the camera on the orbit point itself, so it is moved out to its
    // distance here. This also runs on ticks without a move.
    if (isServerObject() && controlMode == EditOrbitMode && mEditOrbitPointValid)
    {
        MatrixF placed = getTransform();
        placeOnEditOrbit(placed, mEulerRotation);
        SceneObject::setTransform(placed);
    }

    if (getControllingClient() && getContainer())
        updateContainer();
}

void Camera::interpolateTick(float back)
{
    if (isMounted())
    {
        MatrixF mat(true);
        getMountObject()->computeRenderMountTransform(back, getMountNode(), getMountTransform(), &mat);
        setRenderTransform(mat);
        return;
    }

    const Point3F rot = mTickDelta.rotation + mTickDelta.rotationBack * back;
    // A plain orbit skips the stored positions and follows the focus where it is now, so the two
    // do not drift apart between ticks.
    if (isOrbitMode(controlMode) && !mNewtonMode)
    {
        if (controlMode == OrbitObjectMode && mFocusObject.getPointer())
            mOrbitPoint = focusPoint();
        setRenderPositionAndRotation(mOrbitPoint + mOrbitOffset, rot);
        MatrixF placed = getRenderTransform();
        clampEyeDistance(1.0f, placed);
        SceneObject::setRenderTransform(placed);
        return;
    }
    if (controlMode == EditOrbitMode && mEditOrbitPointValid)
    {
        mOrbitPoint = mEditOrbitPoint;
        setRenderPositionAndRotation(mOrbitPoint, rot);
        MatrixF placed = getRenderTransform();
        placeOnEditOrbit(placed, rot);
        SceneObject::setRenderTransform(placed);
        return;
    }
    const Point3F p = mTickDelta.position + mTickDelta.positionBack * back;
    // Aims again from the interpolated position. With Newton rotation this is skipped, because it
    // would undo the lag that the angular force and drag produce.
    if (controlMode == TrackObjectMode && mFocusObject.getPointer() && !mNewtonRotation)
    {
        const Point3F d = normalizedIfLong(focusPoint() - p);
        float yaw = 0.0f;
        float pitch = 0.0f;
        anglesFromDirection(d, &yaw, &pitch);
        setRenderPositionAndRotation(p, Point3F(pitch, rot.y, yaw));
        return;
    }
    setRenderPositionAndRotation(p, rot);
    if (isOrbitMode(controlMode))
    {
        MatrixF placed = getRenderTransform();
        clampEyeDistance(1.0f, placed);
        SceneObject::setRenderTransform(placed);
    }
}

void Camera::clampEyeDistance(float scale, MatrixF& m)
{
    if (scale == 0.0f)
        return;
    const float difference = mMaxDistance - mMinDistance;
    // Without a positive range between minimum and maximum the scale itself is the distance, so a
    // call with 1.0 gives 1 unit.
    const float distance = difference > 0.0f ? scale * difference : scale;
    const Point3F start = getRenderTransform().getPosition();
    const Point3F dir = m.getColumn3F(1);

    GameBase* focus = mFocusObject.getPointer();
    // The ray starts at the orbit place, which may lie inside the focus object or the camera;
    // either could be hit first. Each suspend needs its resume at the end, so no return may be
    // added between them.
    if (focus)
        focus->suspendCollision();
    suspendCollision();

    float t = distance;
    RayHitInfo hit;
    SceneContainer* container = getContainer();
    // The ray reaches past the wanted distance because a slanted surface beyond it can still come
    // too near the eye. With distance 5, a hit at 6 and facing 0.02, the clearance takes 2.5 and
    // leaves 3.5.
    if (container &&
        container->castRay(start, start - dir * (kCamEyeRayFactor * distance), kCamEyeRayTypes, &hit))
    {
        // The ray runs against dir, so a surface turned towards it gives a positive value.
        // Surfaces nearly parallel to the ray are ignored, as the division below would grow too
        // large.
        const float facing = mDot(dir, hit.normal);
        if (facing > kCamGrazing)
        {
            // Dividing by facing keeps 0.05 units measured at right angles to the surface. A hit 4
            // units back with facing 0.5 gives 4 - 0.1 = 3.9; the result is then held between 0
            // and the full distance.
            t = mDot(start - hit.point, dir) - kCamEyeClearance / facing;
            t = std::fmin(t, distance);
            t = std::fmax(t, 0.0f);
        }
    }
    m.setPosition(start - dir * t);

    (void)resumeCollision();
    if (focus)
        (void)focus->resumeCollision();
}
