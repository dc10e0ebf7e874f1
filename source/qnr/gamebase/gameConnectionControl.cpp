// The control and camera objects of a game connection, the view object and
// its camera transform with the first/third-person blend and the chase
// delay, the field of view, and the view effects the connection carries.
#include <algorithm>
#include <cmath>
#include <vector>

#include "console/sim/simEvents.h"
#include "qnr/camera/camera.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/gamebase/gameConnection.h"

namespace
{
/// Control chains are short (a player in a vehicle); a longer one is a
/// cycle, and the walk stops there.
constexpr std::int32_t kMaxControlChain = 64;

/// The camera matrices the chase delay keeps, shared by every connection.
struct ChaseQueue
{
    // Stays empty until chaseCam gives it a size; while it is empty, computeControlCameraTransform
    // applies no delay.
    std::vector<MatrixF> matrices;
    // Slot that receives the newest camera matrix; tail is the slot shown. Both stay below size().
    std::int32_t head = 0;
    std::int32_t tail = 0;
    std::int32_t size() const { return static_cast<std::int32_t>(matrices.size()); }
};

ChaseQueue& chaseQueue()
{
    // Built on the first call and then kept, so every connection writes to and reads from the same
    // ring.
    static ChaseQueue queue;
    return queue;
}
} // namespace

Signal<void(float)>& GameConnection::fovUpdateSignal()
{
    static Signal<void(float)> signal;
    return signal;
}

// ---- Control and camera objects ---------------------------------------------------------

GameBase* GameConnection::getControlObject() const
{
    return mControlObject.getPointer();
}

GameBase* GameConnection::getCameraObject() const
{
    return mCameraObject.getPointer();
}

namespace
{
/// An object is controlled or viewed by one connection at a time: takes it
/// from whichever other connection has it.
void takeFromOtherConnection(GameConnection* self, GameBase* object)
{
    // The object may also be steered by another GameBase, as a link in its control chain; that
    // link is cut first.
    if (GameBase* controlling = object->getControllingObject())
        controlling->setControlObject(nullptr);
    GameConnection* other = object->getControllingClient();
    if (other && other != self)
    {
        // The other connection may hold the object as its control or as its camera object. Its own
        // setter does the release, so its scoping object and change flag are updated as well.
        if (other->getControlObject() == object)
            other->setControlObject(nullptr);
        else
            other->setCameraObject(nullptr);
    }
    // Has to come last: the setters above clear the object's controlling client while they let go
    // of it.
    object->setControllingClient(self);
}
} // namespace

void GameConnection::setControlObject(GameBase* object)
{
    GameBase* current = getControlObject();
    if (object == current)
        return;
    // An object that is still this connection's camera object keeps its controlling client; only
    // one that loses its last role here is released. setCameraObject mirrors this test.
    if (current && current != getCameraObject())
        current->setControllingClient(nullptr);
    if (object)
    {
        takeFromOtherConnection(this, object);
        // Acts on the view chain before the change.
        setControlCameraFov(object->getCameraFov());
    }
    mControlObject = object;
    mChangedControlObject = true;
    // A camera object takes precedence for scoping, so the control object becomes the scoping
    // object only when there is none. A null object then clears the scoping object.
    if (!getCameraObject())
        setScopingObject(object);
}

bool GameConnection::canGhostToClient(const GameBase* object) const
{
    // The server side of a client's connection ghosts; an AI or a
    // connection to a server has nobody to send to.
    if (isConnectionToServer() || isAIControlled())
        return true;
    return object->isGhostable() && !object->isClientObject();
}

void GameConnection::setCameraObject(GameBase* object)
{
    GameBase* current = getCameraObject();
    if (object == current)
        return;
    // Skipped when the old camera object is also the control object, which must remain tied to
    // this connection.
    if (current && current != getControlObject())
        current->setControllingClient(nullptr);
    if (object)
        takeFromOtherConnection(this, object);
    mCameraObject = object;
    if (object)
    {
        setScopingObject(object);
        // Listeners hear of the new camera's default FOV only on the client's connection to its
        // server. Clearing the camera object raises no signal.
        if (isConnectionToServer())
            fovUpdateSignal().notify(object->getDefaultCameraFov());
    }
    else
        setScopingObject(getControlObject());
}

GameBase* GameConnection::getViewObject() const
{
    GameBase* control = getControlObject();
    // With both objects set, mFirstPerson decides: true gives the control object, false the camera
    // object. With only one set, that one is used whatever the flag says, and with neither the
    // result is null.
    if (control && (!getCameraObject() || mFirstPerson))
        return control;
    return getCameraObject();
}

GameBase* GameConnection::innermostControlObject() const
{
    GameBase* object = getViewObject();
    if (!object)
        return nullptr;
    // Follows the links until an object controls nothing further. For a player steering a vehicle
    // the result is the vehicle. In a cycle the walk ends after 64 steps on whichever object it
    // has reached.
    for (std::int32_t step = 0; step < kMaxControlChain; ++step)
    {
        GameBase* next = object->getControlObject();
        if (!next)
            break;
        object = next;
    }
    return object;
}

// ---- Camera transform ----------------------------------------------------------------------

bool GameConnection::computeControlCameraTransform(float dt, MatrixF* out)
{
    GameBase* view = getViewObject();
    if (!view || !out)
        return false;
    // The eye is the deepest object in the chain that uses its eye point, or the view object
    // itself if no link does. It can therefore differ from innermostControlObject, which takes the
    // end of the chain regardless.
    GameBase* eye = view;
    GameBase* link = view->getControlObject();
    for (std::int32_t step = 0; link && step < kMaxControlChain; ++step)
    {
        if (link->usesEyePoint())
            eye = link;
        link = link->getControlObject();
    }

    const bool firstPersonView = mFirstPerson || eye->isFirstPersonOnly();
    // A dt of 0 moves neither the blend nor, further down, the chase ring, so the transform can be
    // queried again without advancing the camera.
    if (dt != 0.0f)
    {
        if (firstPersonView)
        {
            if (mCameraPos > 0.0f)
            {
                // The blend runs from 1 (third person) to 0 (first person). At the default speed
                // of 10, a dt of 0.05 moves it by 0.5, so a full change takes two such calls. The
                // clamp to exactly 0 matters because isFirstPerson compares with 0.0f.
                mCameraPos -= dt * mCameraSpeed;
                if (mCameraPos <= 0.0f)
                    mCameraPos = 0.0f;
            }
        }
        else if (mCameraPos < 1.0f)
        {
            mCameraPos += dt * mCameraSpeed;
            if (mCameraPos > 1.0f)
                mCameraPos = 1.0f;
        }
    }

    ChaseQueue& queue = chaseQueue();
    // First person bypasses the ring, so that view is never delayed.
    if (queue.size() == 0 || firstPersonView)
    {
        eye->getViewTransform(&mCameraPos, out);
        return true;
    }
    // Written before the tail is read: right after chaseCam both indices are 0, and the first call
    // must return this matrix, not the identity the slot was filled with.
    eye->getViewTransform(&mCameraPos, &queue.matrices[static_cast<std::size_t>(queue.head)]);
    *out = queue.matrices[static_cast<std::size_t>(queue.tail)];
    if (dt != 0.0f)
    {
        // The tail moves only when the head catches up with it, which makes the delay size - 1
        // steps. With size 3, steps 1 to 3 write slots 0, 1 and 2 and show slot 0; step 4 writes
        // slot 0 and shows slot 1, the matrix of step 2. Size 1 gives no delay.
        queue.head = (queue.head + 1) % queue.size();
        if (queue.head == queue.tail)
            queue.tail = (queue.tail + 1) % queue.size();
    }
    return true;
}

bool GameConnection::chaseCam(std::int32_t size)
{
    ChaseQueue& queue = chaseQueue();
    if (size < 0 || size > MaxChaseQueueSize || size == queue.size())
        return false;
    // The old matrices are dropped and both indices restart at 0, since they could lie outside a
    // smaller ring. Size 0 empties the ring, which turns the delay off, and returns false.
    queue.matrices.assign(static_cast<std::size_t>(size), MatrixF(true));
    queue.head = 0;
    queue.tail = 0;
    return size != 0;
}

// ---- Field of view ---------------------------------------------------------------------------

bool GameConnection::getControlCameraDefaultFov(float* fov) const
{
    // Without a view object the function returns false and leaves *fov untouched.
    GameBase* object = innermostControlObject();
    if (!object)
        return false;
    *fov = object->getDefaultCameraFov();
    return true;
}

bool GameConnection::getControlCameraFov(float* fov) const
{
    GameBase* object = innermostControlObject();
    if (!object)
        return false;
    *fov = object->getCameraFov();
    return true;
}

bool GameConnection::setControlCameraFov(float fov)
{
    GameBase* object = innermostControlObject();
    if (!object)
        return false;
    object->setCameraFov(std::min(std::max(fov, MinCameraFov), MaxCameraFov));
    // Read back because the object may settle on a value other than the one it was given.
    const float actual = object->getCameraFov();
    // A change within the same whole degree is not flagged: going from 90.0 to 90.4 leaves the
    // flag alone if the object accepts 90.4. A request that was not taken as given is flagged too,
    // such as 200 clamped to 179.
    if (std::trunc(actual) != std::trunc(mCameraFov) || actual != fov)
        mUpdateCameraFov = true;
    mCameraFov = actual;
    return true;
}

bool GameConnection::isControlObjectRotDampedCamera() const
{
    // The cast yields null for a missing control object as well as for one that is no Camera, and
    // both answer false.
    auto* camera = dynamic_cast<Camera*>(getControlObject());
    return camera && camera->isRotationDamped();
}

// ---- View settings and effects -----------------------------------------------------------------

void GameConnection::setFirstPerson(bool firstPerson)
{
    // Only the setting changes here; mCameraPos follows gradually in
    // computeControlCameraTransform. The update is flagged even when the value is the same.
    mFirstPerson = firstPerson;
    mUpdateFirstPerson = true;
}

void GameConnection::setControlSchemeParameters(bool absoluteRotation, bool addYawToAbsRot,
                                                bool addPitchToAbsRot)
{
    mAbsoluteRotation = absoluteRotation;
    mAddYawToAbsRot = addYawToAbsRot;
    mAddPitchToAbsRot = addPitchToAbsRot;
    mUpdateControlScheme = true;
}

void GameConnection::setBlackOut(bool fadeToBlack, std::int32_t durationMs)
{
    mFadeToBlack = fadeToBlack;
    mBlackOutStartTime = Sim::getCurrentTime();
    mBlackOutDuration = durationMs;
    // Without a duration the final level applies at once.
    if (durationMs <= 0)
        mBlackOutLevel = fadeToBlack ? 1.0f : 0.0f;
}

// The level is worked out from the clock on each call, so nothing has to tick the fade.
float GameConnection::getBlackOutLevel()
{
    const std::uint32_t now = Sim::getCurrentTime();
    const std::int64_t elapsed =
        static_cast<std::int64_t>(now) - static_cast<std::int64_t>(mBlackOutStartTime);
    if (mBlackOutDuration > 0 && elapsed < mBlackOutDuration)
    {
        // With a duration of 2000 and 500 elapsed, x is 0.25: the level is 0.25 when fading to
        // black and 0.75 when fading back.
        const float x = static_cast<float>(elapsed) / static_cast<float>(mBlackOutDuration);
        mBlackOutLevel = mFadeToBlack ? x : 1.0f - x;
    }
    else
        mBlackOutLevel = mFadeToBlack ? 1.0f : 0.0f;
    return mBlackOutLevel;
}
