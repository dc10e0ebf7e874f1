// The game camera's motion: the client tick sets the pan and vertical
// velocities, turns, bounds and collides and pushes the result to the
// server object; every frame's interpolation zooms, pans or follows the
// tracked unit and climbs or sinks with the ground over the fraction of a
// tick that has passed.
#include <algorithm>
#include <cmath>

#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "krn_common/gameBuilding.h"
#include "krn_common/gameMap.h"
#include "qnr/gamebase/moveManager.h"
#include "qv/camera/cameraKRN.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/screens/windowManager.h"
#include "scene/sceneContainer.h"
#include "scene/simPath.h"

// Moves the client camera in two interleaved steps. processTick fixes the pan and vertical amounts
// and the smoothed rotation for a tick, and interpolateTick applies them in fractions, recording
// in the mInterp fields what the interval has already received. Comparing mTickCount with
// mLastInterpolatedTick tells a frame whether a new tick has begun. Both steps pass their result
// through boundMove, and the tick also copies it to the server object, where the script callback
// is raised. While a glide is active the tick steps it and frames do nothing.
ENGINE_CALLBACK(CameraKRN, updateSunSettings, void, "void updateSunSettings()",
                "Raised on the server camera when its height or tilt changed enough for the sun to follow.");

namespace
{
constexpr float kSunHeightStep = 0.05f;
constexpr float kSunTiltStep = 0.01f;
constexpr float kFlatGround = 0.01f;
constexpr float kNearestTracking = 2.0f;

bool isDialogueOpen()
{
    const CWindowManager* windows = CWindowManager::get();
    return windows && windows->isInDialogue();
}
} // namespace

// Returns the height the camera should have so that it and its look-at point keep up with the
// ground on the controlled character's floor. The tick turns the difference into a speed-limited
// climb or sink. With no character or no map the height stays as it is.
float CameraKRN::groundFollowHeight(const Point3F& p)
{
    const CGC* controller = CGC::get();
    const CCharacterCommon* character = controller ? controller->getControlledChar() : nullptr;
    if (!character || !gGameMap)
        return p.z;
    const std::int32_t floor = character->getFloor();
    const Point3F c = getLookAtPoint();
    // The camera is tested a third of its height difference below itself, and at least 1 unit: 12
    // above the look-at point gives a clearance of 4, 1.5 above gives 1.
    const float clearance = std::max(1.0f, std::fabs(p.z - c.z) / 3.0f);
    const float probe = p.z - clearance;
    const float underLookAt = gGameMap->interpolateHeightByTiles(c, floor);
    const float underCamera = gGameMap->interpolateHeightByTiles(p, floor);
    // True when the ground stands above the look-at point, which calls for a climb.
    const bool lookAtBelow = underLookAt > c.z;
    const bool cameraLow = underCamera > probe;
    float d = 0.0f;
    // When both points are under the ground the larger gap wins, so that one climb clears both.
    if (lookAtBelow && cameraLow)
        d = std::max(std::fabs(c.z - underLookAt), std::fabs(probe - underCamera));
    else if (lookAtBelow)
        d = underLookAt - c.z;
    else if (cameraLow)
        d = underCamera - c.z;
    else if (std::fabs(c.z - underLookAt) >= kFlatGround && std::fabs(probe - underCamera) >= kFlatGround)
        d = -std::min(std::fabs(c.z - underLookAt), std::fabs(probe - underCamera));
    return p.z + d;
}

// Pulls a tracking camera back along the line to its look-at point until it is inside the map,
// which keeps the view direction. src and dst may be the same object, as in boundMove, so dst is
// written last.
void CameraKRN::clampTrackedToLevelBounds(const Point3F& src, Point3F& dst, float& zoom)
{
    const Point3F c = getLookAtPoint();
    const TacticalCamera::LevelRect rect = TacticalCamera::mapRect(0.0f);
    struct EdgePlane
    {
        Point3F normal;
        double offset;
    };
    // A point is inside a plane when normal · point + offset is not negative.
    const EdgePlane planes[] = {
        {Point3F(-1.0f, 0.0f, 0.0f), rect.highX},
        {Point3F(1.0f, 0.0f, 0.0f), -rect.lowX},
        {Point3F(0.0f, -1.0f, 0.0f), rect.highY},
        {Point3F(0.0f, 1.0f, 0.0f), -rect.lowY},
    };
    const Point3F toSrc = src - c;
    // Any value above 1 means no edge crossed; 2 is the start value for the minimum.
    double t = 2.0;
    for (const EdgePlane& plane : planes)
    {
        const double den = mDot(plane.normal, toSrc);
        // The line runs parallel to this edge, and dividing by den would blow up.
        if (den > -1e-6 && den < 1e-6)
            continue;
        // The fraction of the way from the look-at point at which the edge is met. With highX 100,
        // the look-at x at 90 and the camera x at 110, it is -(−90 + 100) / −20 = 0.5, so the
        // camera stops at x 100.
        const double ti = -(mDot(plane.normal, c) + plane.offset) / den;
        if (ti != 1e20 && ti >= 0.0 && ti <= 1.0)
            t = std::min(t, ti);
    }
    const Point3F q = t >= 0.0 && t <= 1.0 ? c + toSrc * float(t) : src;
    if (q == src)
    {
        dst = src;
        zoom = mZoom.current;
        return;
    }
    const Point3F v = q - c;
    const float minZoom = mCameraData ? mCameraData->minZoom : 10.0f;
    // After a cut the distance is held between kNearestTracking and minZoom: with minZoom 10, a
    // length of 12 becomes 10 and a length of 1 becomes 2.
    zoom = std::max(std::min(minZoom, TacticalCamera::lengthOf(v)), kNearestTracking);
    dst = c + TacticalCamera::withLength(v, zoom);
}

Point3F CameraKRN::collideCameraMove(const Point3F& from, const Point3F& to, float margin)
{
    const CGC* controller = CGC::get();
    const CCharacterCommon* character = controller ? controller->getControlledChar() : nullptr;
    const GameBuilding* building = character ? character->getMyBuilding(false) : nullptr;
    return TacticalCamera::collideMove(gClientContainer, from, to, margin, building, true);
}

// Tracking shortens the orbit and rewrites mZoom.current, with no collision test; a free camera is
// clamped to the map first and then collided, so the collision test sees the clamped target.
Point3F CameraKRN::boundMove(const Point3F& start, Point3F p, bool collide)
{
    if (isTracking())
        clampTrackedToLevelBounds(p, p, mZoom.current);
    else
    {
        TacticalCamera::clampToRect(p, TacticalCamera::mapRect(0.0f));
        if (collide)
            p = collideCameraMove(start, p, TacticalCamera::CollisionMargin);
    }
    return p;
}

void CameraKRN::pushToServer(const MatrixF& transform, float height)
{
    // With no server object to reach there is nothing to update, and the sun baseline stays as it
    // was.
    SimObjectPtr<CameraKRN> server = dynamic_cast<CameraKRN*>(getServerObject());
    if (!server)
        return;
    // The angle setter leaves the transform at the origin, so setTransform has to follow it.
    server->setYZAngleRadians(mYZAngle);
    server->setTransform(transform);
    // Changes are measured from the last raise, not from the last tick, so slow drifts add up:
    // climbing 0.02 a tick raises the callback on the third tick, at 0.06.
    if (std::fabs(height - mLastSunHeight) < kSunHeightStep &&
        std::fabs(mYZAngle - mLastSunYZAngle) < kSunTiltStep)
        return;
    if (!server->isMethod("updateSunSettings"))
        return;
    CameraKRN_updateSunSettings_callback.raise(server.getPointer());
    mLastSunHeight = height;
    mLastSunYZAngle = mYZAngle;
}

void CameraKRN::processTick(const Move* move)
{
    Parent::processTick(move);
    if (isClientObject())
    {
        // The requested unit waits while a dialogue is open. It is then looked up once, and the id
        // is cleared whether or not it was found.
        if (mPendingTrackId != 0 && !isDialogueOpen())
        {
            if (auto* found = dynamic_cast<SceneObject*>(Sim::lookupObjectById(mPendingTrackId)))
                mTrackObject = found;
            mPendingTrackId = 0;
        }
        const std::int32_t n = mTickCount;
        if (mGlide.active)
        {
            // The pans and turns the keys hold wait for the glide's end.
            stepGlide();
            const MatrixF transform = getTransform();
            pushToServer(transform, getPosition().z);
            TacticalCamera::requestCursorRefresh();
            mTickCount = n + 1;
            // Marks the glide's ticks as already shown, so the first frame after it does not count
            // them as elapsed time.
            mLastInterpolatedTick = mTickCount;
            if (getControllingClient() && getContainer())
                updateContainer();
            return;
        }
        const Point3F start = getPosition();
        const float xy0 = mXYAngle;
        const float yz0 = mYZAngle;
        // Cleared first because a tracking camera skips the block below and must not keep an old
        // pan or climb.
        mPanPerTick = Point3F(0.0f, 0.0f, 0.0f);
        mVerticalPerTick = 0.0f;
        const float speed = mCameraData ? mCameraData->movementSpeed : 0.0f;

        if (!isTracking())
        {
            // An edge the pan control holds scrolls at full speed on its
            // axis, whatever the move gives there.
            if (move || panX || panY)
            {
                Move input = move ? *move : DefaultMove;
                if (panX)
                    input.x = panXPositive ? 1.0f : -1.0f;
                if (panY)
                    input.y = panYPositive ? 1.0f : -1.0f;
                mPanPerTick = panOfMove(input);
            }
            const float d = groundFollowHeight(getPosition()) - getPosition().z;
            // The climb is capped at one tick's travel; with no datablock the speed is 0 and the
            // camera keeps its height.
            const float most = speed * TacticalCamera::TickSeconds;
            mVerticalPerTick = (d >= 0.0f ? 1.0f : -1.0f) * (std::fabs(d) > most ? most : std::fabs(d));
        }
        if (move)
        {
            addRotationInput(move->yaw, move->pitch);
            mRotation.smooth();
        }
        applyTickRotation(mLastInterpolatedTick == n - 1);
        mXYAngle = TacticalCamera::wrapAngle(mXYAngle);

        Point3F p = getPosition();
        // The mission editor may leave the map, and an instant zoom skips the collision test.
        if (!gEditingMission && p != start)
            p = boundMove(start, p, !mZoom.instant);
        const MatrixF transform = TacticalCamera::rotation(mXYAngle, mYZAngle, p);
        setTransform(transform);
        pushToServer(transform, p.z);
        if (p != start || mXYAngle != xy0 || mYZAngle != yz0)
            TacticalCamera::requestCursorRefresh();
        mTickCount = n + 1;
    }
    // Runs on the server side as well, where the client block above is skipped.
    if (getControllingClient() && getContainer())
        updateContainer();
}

void CameraKRN::interpolateTick(float delta)
{
    if (!isClientObject() || mGlide.active)
        return;
    const Point3F start = getPosition();
    const float xy0 = mXYAngle;
    const float yz0 = mYZAngle;
    // The number of ticks since the last frame; 0 means another frame of the same interval.
    const std::int32_t k = mTickCount - mLastInterpolatedTick;
    if (k != 0)
    {
        mInterpXYApplied = 0.0f;
        mInterpYZApplied = 0.0f;
        mInterpVerticalApplied = 0.0f;
    }
    const float a = 1.0f - delta;
    // The time since the last frame, in ticks. From fraction 0.75, over one tick to fraction 0.25,
    // it is 0 + 0.25 + 0.25 = 0.5.
    const float g =
        k != 0 ? float(k - 1) + (1.0f - mLastInterpolationFraction) + a : a - mLastInterpolationFraction;

    // A remainder of 0.1 or less is dropped by moving the target, which ends the zoom.
    if (std::fabs(mZoom.target - mZoom.current) <= 0.1f)
        mZoom.target = mZoom.current;
    else
    {
        const float zoomed = mZoom.current + mZoom.step(mCameraData, g);
        const Point3F centre = getLookAtPoint();
        Point3F v = start - centre;
        if (TacticalCamera::lengthOf(v) != 0.0f)
            v = TacticalCamera::withLength(v, zoomed);
        setCameraTransform(centre + v);
        mZoom.current = zoomed;
    }

    const Point3F p = getPosition();
    Point3F q = isTracking() ? _calcPosLookAtTrackObj() : p + mPanPerTick * g;
    // The share due by now, less what this interval already had. With 0.4 per tick, a frame at
    // 0.25 adds 0.1 and the next at 0.75 adds 0.2.
    const float w = a * mVerticalPerTick - (k == 0 ? mInterpVerticalApplied : 0.0f);
    mInterpVerticalApplied += w;
    q.z += w;
    if (q != p)
        setCameraTransform(q);

    applyFrameRotation(a);

    Point3F p2 = getPosition();
    if (!gEditingMission)
        p2 = boundMove(start, p2, true);
    setCameraTransform(p2);
    mLastInterpolatedTick = mTickCount;
    mLastInterpolationFraction = a;
    if (p2 != start || mXYAngle != xy0 || mYZAngle != yz0)
        TacticalCamera::requestCursorRefresh();
    // Cleared after the tick has had its chance to read the flag and skip the collision test.
    mZoom.instant = false;
}
