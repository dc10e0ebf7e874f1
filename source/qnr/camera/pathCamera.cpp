// Path cameras and their datablock: the knot window, the tick along the
// spline, the ghost update and the script interface.
#include "qnr/camera/pathCamera.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "math/mTransform.h"
#include "math/mathTypes.h"
#include "qnr/camera/cameraFXMgr.h"
#include "qnr/gamebase/gameConnection.h"
#include "sim/netConnection.h"

namespace
{
// The class rep and the engine type info below both use this text, so a change shows in both.
constexpr const char* kPathCameraDataDoc =
    "@brief The datablock of a PathCamera; it adds nothing to ShapeBaseData.\n\n"
    "@tsexample\n"
    "datablock PathCameraData(LoopingCam)\n"
    "{\n"
    "};\n"
    "@endtsexample\n\n"
    "@see PathCamera\n@ingroup PathCameras\n@ingroup Datablocks";

constexpr const char* kPathCameraDoc =
    "@brief A camera that travels along a path of knots.\n\n"
    "Scripts add knots with pushBack and pushFront (the camera keeps at most 128, dropping the oldest "
    "at the other end), place the camera with setPosition, send it to a target with setTarget and "
    "move it with setState. Positions are path indices: whole numbers are knots. The server calls "
    "onNode each time the camera crosses a knot.\n\n"
    "@tsexample\n"
    "%cam = new PathCamera() { dataBlock = LoopingCam; };\n"
    "%cam.pushBack(\"0 0 10 0 0 1 0\", 5, \"Normal\", \"Spline\");\n"
    "%cam.pushBack(\"10 0 10 0 0 1 0\", 5, \"Normal\", \"Spline\");\n"
    "%cam.setState(\"forward\");\n"
    "@endtsexample\n\n"
    "@see PathCameraData\n@ingroup PathCameras";

/// The node a path position lies on; a position a peer sent may be far
/// outside the path, and is held within the integers.
std::int32_t nodeAt(float position)
{
    // Converting a float outside the integer range is undefined in C++, so the value is clamped
    // first. NaN is handled before that, since clamping does not remove it. The cast drops the
    // fraction: 3.9 gives node 3.
    constexpr float kLimit = 2147483520.0f; // the largest float below 2^31
    if (std::isnan(position))
        return 0;
    return static_cast<std::int32_t>(std::clamp(position, -kLimit, kLimit));
}

bool finiteAll(const float* values, std::size_t count)
{
    // One NaN or infinity among a knot's values would spread through the spline into the camera's
    // transform, so unpackUpdate refuses the whole knot.
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}
} // namespace

std::int32_t TypePathCameraRef = -1;
std::int32_t TypePathCameraDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<PathCamera> gTypePathCameraRef(&TypePathCameraRef, "TypePathCameraRef");
SimObjectRefConsoleBaseType<PathCameraData> gTypePathCameraDataRef(&TypePathCameraDataRef,
                                                                   "TypePathCameraDataRef");
} // namespace

ConcreteClassRep<PathCameraData> PathCameraData::sClassRep("PathCameraData", "TypePathCameraData",
                                                           &ShapeBaseData::sClassRep, "", kPathCameraDataDoc,
                                                           AbstractClassRep::GameGroupMask,
                                                           AbstractClassRep::DataBlockKind);

const EngineTypeInfo* PathCameraData::staticGetType()
{
    // Built on the first call. The parent's type is fetched as a constructor argument, so it
    // exists before this one whatever order the classes are first used in.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<PathCameraData, _Private::_ConcreteClassBase<PathCameraData>>>
        sType("PathCameraData", &EngineExportScope::root(), kPathCameraDataDoc,
              ShapeBaseData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* PathCameraData::getType() const
{
    return staticGetType();
}

ConcreteClassRep<PathCamera> PathCamera::sClassRep("PathCamera", "TypePathCamera", &ShapeBase::sClassRep, "",
                                                   kPathCameraDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::NetObjectKind);

const EngineTypeInfo* PathCamera::staticGetType()
{
    // Works as for the datablock: the first call builds it, after the type of ShapeBase.
    static EngineAPI::Lasting<EngineClassTypeInfo<PathCamera, _Private::_ConcreteClassBase<PathCamera>>>
        sType("PathCamera", &EngineExportScope::root(), kPathCameraDoc, ShapeBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* PathCamera::getType() const
{
    return staticGetType();
}

ENGINE_CALLBACK(PathCamera, onNode, void, "virtual void onNode(S32 node)",
                "A script callback raised on the server when the camera crosses a knot.\n"
                "@param node The path index of the knot reached.\n",
                std::int32_t);

// ---- Life cycle ------------------------------------------------------------------

PathCamera::PathCamera()
{
    // Not ghosted until it has a shape or the editor shows it.
    mNetFlags &= ~Ghostable;
    // Adds the camera's bit to those the parent class has set, so that searches by either type
    // find the object.
    setTypeMask(getTypeMask() | CameraObjectType);
    MatrixF start(true);
    // A place for a camera that is given no other transform. onAdd makes the first knot from
    // whatever transform is set by then.
    start.setPosition(Point3F(0.0f, 0.0f, 700.0f));
    SceneObject::setTransform(start);
}

PathCamera::~PathCamera() = default;

bool PathCamera::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // The path must hold at least one knot: processTick uses the count minus 1 as the last
    // position, and transformAt evaluates the spline on each tick. A camera added without knots
    // gets one where it stands.
    if (mSpline.size() == 0)
    {
        const MatrixF& transform = getTransform();
        QuaternionF rotation;
        rotation.set(transform);
        mSpline.clear();
        mSpline.pushBack(new CameraSpline::Knot(transform.getPosition(), rotation, 1.0f,
                                                CameraSpline::Knot::NORMAL, CameraSpline::Knot::SPLINE));
        mWindowCount = 1;
    }
    const Point3F& scale = getScale();
    // The scale serves as half the box size: a scale of 1 1 1 gives a box from -1 to 1, two units
    // wide on each axis.
    setObjBox(Box3F(-scale.x, -scale.y, -scale.z, scale.x, scale.y, scale.z));
    // The shape instance is known only after the parent's onAdd, so the constructor cannot decide
    // this. With a shape the camera goes to clients whatever their view.
    if (mShapeInstance)
    {
        mNetFlags |= Ghostable;
        setScopeAlways();
    }
    // Skipped when the object already has a scene manager, so it is not added a second time.
    if (!getSceneManager())
        addToScene();
    return true;
}

void PathCamera::onRemove()
{
    // Leaves the scene while the parent class is still fully set up; the parent's own removal
    // comes after.
    removeFromScene();
    Parent::onRemove();
}

bool PathCamera::onNewDataBlock(GameBaseData* data, bool reload)
{
    // A datablock of another class gives null here and is refused before the parent sees it.
    mPathDataBlock = dynamic_cast<PathCameraData*>(data);
    if (!mPathDataBlock || !Parent::onNewDataBlock(data, reload))
        return false;
    // The datablock's notification is sent on the server side alone; a client accepts the
    // datablock without it.
    if (isServerObject())
        mPathDataBlock->onNewDataBlock(this);
    return true;
}

void PathCamera::onEditorOpened()
{
    mNetFlags |= Ghostable;
}

void PathCamera::onEditorClosed()
{
    mNetFlags &= ~Ghostable;
}

// ---- Motion ----------------------------------------------------------------------

MatrixF PathCamera::transformAt(float windowPosition)
{
    // The argument counts from the front knot of the window and not along the whole path, so
    // callers subtract mWindowBase first. With a base of 3, path position 4.5 is passed as 1.5,
    // halfway between the second and third knots held.
    CameraSpline::Knot knot;
    mSpline.evaluate(windowPosition, &knot);
    MatrixF transform;
    knot.mRotation.setMatrix(transform);
    transform.setPosition(knot.mPosition);
    return transform;
}

void PathCamera::processTick(const Move* move)
{
    Parent::processTick(move);
    // Holds the old position for now; it becomes the difference between old and new near the end
    // of the tick.
    mTickPositionDelta = mPathPosition;
    const float base = static_cast<float>(mWindowBase);
    const float last = static_cast<float>(mWindowCount - 1);
    // Sets the target position exactly, because a time step usually lands beyond it, and clears
    // the target so that later moves are not stopped by it.
    auto stopAtTarget = [this]
    {
        mPathPosition = mTargetPosition;
        mMoveState = Stop;
        mHasTarget = false;
    };
    // The spline works in window positions, hence base is taken off and added again. With base 2
    // and 4 knots the path ends at 2 + 3 = 5. The state stays Forward at the end, so the camera
    // moves on when another knot is pushed.
    if (mMoveState == Forward)
    {
        mPathPosition = base + std::min(mSpline.advanceByTime(mPathPosition - base, kTickMs), last);
        // Tested after the limit to the last knot, so a target beyond the window is not reached
        // until knots have been added that far.
        if (mHasTarget && mPathPosition >= mTargetPosition)
            stopAtTarget();
    }
    else if (mMoveState == Backward)
    {
        // The same with negative time, and with the front knot as the limit.
        mPathPosition = base + std::max(mSpline.advanceByTime(mPathPosition - base, -kTickMs), 0.0f);
        if (mHasTarget && mPathPosition <= mTargetPosition)
            stopAtTarget();
    }
    const float old = mTickPositionDelta;
    // Knots a peer sent may be far apart or fast enough that the step leaves
    // the numbers: the camera stays where it was and stops.
    if (!std::isfinite(mPathPosition))
    {
        // NaN gets this far because std::min and std::max return their first argument when a
        // comparison with NaN is false.
        mPathPosition = old;
        mMoveState = Stop;
    }
    // Compares whole nodes, so a tick that goes from 1.9 to 4.2 raises one call, with 4. Clients
    // run the same motion but raise nothing.
    if (nodeAt(old) != nodeAt(mPathPosition) && !isClientObject())
        onNode(nodeAt(mPathPosition));
    // Read after the callback, so a position changed while onNode runs is the one that the tick
    // ends on.
    mTickEndPosition = mPathPosition;
    // Old minus new, the way back: interpolateTick adds a share of it to the end position.
    mTickPositionDelta = old - mPathPosition;
    SceneObject::setTransform(transformAt(mPathPosition - base));
    updateContainer();
}

void PathCamera::interpolateTick(float delta)
{
    // A delta of 1 shows the start of the tick and 0 the end. For a tick from 2.0 to 2.25 the
    // difference is -0.25, and a delta of 0.5 gives 2.125. The spline is evaluated at that
    // position, so frames follow the curve and not a straight line between tick places.
    const float t = delta * mTickPositionDelta + mTickEndPosition - static_cast<float>(mWindowBase);
    SceneObject::setRenderTransform(transformAt(t));
}

void PathCamera::getViewTransform(float*, MatrixF* mat)
{
    MatrixF eye;
    getRenderEyeTransform(&eye);
    // The order of the product matters: the effects are applied in the eye's own space, so a shake
    // moves with the direction of view. The first parameter is not used.
    mat->mul(eye, CameraEffectsManager::get().combinedTransform());
}

void PathCamera::onNode(std::int32_t node)
{
    PathCamera_onNode_callback.raise(this, node);
}

// ---- Script-facing operations ----------------------------------------------------

void PathCamera::setPosition(float position)
{
    const float base = static_cast<float>(mWindowBase);
    // A text such as "nan" reads as no number: the window's start.
    if (std::isnan(position))
        position = base;
    // Holds the position within the knots of the window. With base 2 and 4 knots, 9 becomes 5 and
    // 0 becomes 2.
    mPathPosition = std::max(std::min(position, base + static_cast<float>(mWindowCount - 1)), base);
    SceneObject::setTransform(transformAt(mPathPosition - base));
    markDirtyBits(PathPositionMask);
}

void PathCamera::setTarget(float position)
{
    // The direction follows from the side on which the target lies. An equal position, or NaN, for
    // which both comparisons are false, ends in the last branch: no target and a stopped camera.
    mHasTarget = true;
    mTargetPosition = position;
    if (position > mPathPosition)
        mMoveState = Forward;
    else if (position < mPathPosition)
        mMoveState = Backward;
    else
    {
        mHasTarget = false;
        mMoveState = Stop;
    }
    markDirtyBits(PathStateMask);
}

void PathCamera::setState(State state)
{
    // A target set earlier stays in force; processTick still compares the position with it while
    // the camera moves.
    mMoveState = state;
    markDirtyBits(PathStateMask);
}

void PathCamera::reset(float speed)
{
    // The knot is evaluated into a local copy first, because clear() below removes the knots it is
    // computed from.
    CameraSpline::Knot knot;
    mSpline.evaluate(mPathPosition - static_cast<float>(mWindowBase), &knot);
    if (speed != 0.0f)
        knot.mSpeed = speed;
    // The evaluated knot's types are replaced, so the new path starts with a plain knot whatever
    // kind the camera was passing.
    knot.mKnotType = CameraSpline::Knot::NORMAL;
    knot.mPathType = CameraSpline::Knot::SPLINE;
    mSpline.clear();
    mSpline.pushBack(new CameraSpline::Knot(knot));
    // Path positions start again at 0 with the single new knot; indices a script remembers from
    // before no longer fit.
    mWindowBase = 0;
    mWindowCount = 1;
    mPathPosition = 0.0f;
    mHasTarget = false;
    mMoveState = Forward;
    markDirtyBits(PathStateMask);
}

void PathCamera::pushBack(CameraSpline::Knot* knot)
{
    // The camera takes over the knot and deletes it when it drops out, so it must come from new.
    // In a full window the front knot goes and the base rises by one, which keeps the index of
    // each remaining knot: indices 0 to 127 become 1 to 128.
    if (mWindowCount == kMaxWindowKnots)
    {
        delete mSpline.remove(mSpline.front());
        ++mWindowBase;
    }
    else
        ++mWindowCount;
    mSpline.pushBack(knot);
    markDirtyBits(PathWindowMask);
    // A camera that was before the new front, for example at 0.5 when the base became 1, is moved
    // to that front. Otherwise its window position would be negative.
    if (mPathPosition < static_cast<float>(mWindowBase))
    {
        mPathPosition = static_cast<float>(mWindowBase);
        markDirtyBits(PathPositionMask);
    }
}

void PathCamera::pushFront(CameraSpline::Knot* knot)
{
    // As in pushBack, the full window deletes one knot and keeps its count.
    if (mWindowCount == kMaxWindowKnots)
        delete mSpline.remove(mSpline.back());
    else
        ++mWindowCount;
    // The new knot takes the index below the old front, so the others keep theirs and the base can
    // become negative: a first push on base 0 gives -1.
    --mWindowBase;
    mSpline.pushFront(knot);
    markDirtyBits(PathWindowMask);
    // Matters only when a knot was dropped at the back. With base -1 and 128 knots the last index
    // is 126, so a camera at 126.5 goes to 126. In a shorter window the position is already below
    // this value.
    const float top = static_cast<float>(mWindowBase + kMaxWindowKnots - 1);
    if (mPathPosition > top)
    {
        mPathPosition = top;
        markDirtyBits(PathPositionMask);
    }
}

void PathCamera::popFront()
{
    // The last knot is kept, since the tick and the evaluation need one.
    if (mWindowCount < 2)
        return;
    // The base does not change here, unlike in pushBack, so the remaining knots move down an
    // index: the knot that was number 3 is now number 2.
    --mWindowCount;
    delete mSpline.remove(mSpline.front());
    if (mPathPosition > 0.0f)
        mPathPosition -= 1.0f;
    // Ghosts would otherwise keep the knot that went.
    markDirtyBits(PathWindowMask);
}

// ---- Ghost update ----------------------------------------------------------------

std::uint32_t PathCamera::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    (void)Parent::packUpdate(connection, mask, stream);
    // Each part is a flag followed by its data if the flag is set. unpackUpdate reads the same
    // parts in the same order and widths; a change here needs its match there, or the rest of the
    // stream is misread.
    if (stream->writeFlag((mask & PathStateMask) != 0))
        stream->writeInt(mMoveState, 3);
    if (stream->writeFlag((mask & PathPositionMask) != 0))
        stream->write(mPathPosition);
    if (stream->writeFlag((mask & PathTargetMask) != 0))
        if (stream->writeFlag(mHasTarget))
            stream->write(mTargetPosition);
    // The window goes out whole, also when a single knot changed, so the receiver can replace its
    // copy without merging.
    if (stream->writeFlag((mask & PathWindowMask) != 0))
    {
        stream->write(mWindowBase);
        stream->write(mWindowCount);
        CameraSpline::Knot* knot = mSpline.front();
        // Ends by count, not at a null link. The receiver reads mWindowCount knots, so that number
        // and the spline's size must be equal; the push and pop methods change both together.
        for (std::int32_t i = 0; i < mSpline.size(); ++i, knot = knot->mNext)
        {
            stream->write(knot->mPosition.x);
            stream->write(knot->mPosition.y);
            stream->write(knot->mPosition.z);
            stream->write(knot->mRotation.x);
            stream->write(knot->mRotation.y);
            stream->write(knot->mRotation.z);
            stream->write(knot->mRotation.w);
            stream->write(knot->mSpeed);
            stream->writeInt(knot->mKnotType, 2);
            stream->writeInt(knot->mPathType, 1);
        }
    }
    // The reader takes this flag and drops it, but it must still be written to keep what follows
    // in the stream aligned.
    stream->writeFlag(static_cast<NetConnection*>(getControllingClient()) == connection &&
                      (mask & InitialUpdateMask) == 0);
    return 0;
}

void PathCamera::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    // After a failed parent read the bits that follow have no known meaning, so nothing is taken
    // from them.
    if (stream->hasError())
        return;
    auto fail = [](const char* what)
    { NetConnection::setLastErrorText("Invalid packet (path camera %s).", what); };
    if (stream->readFlag())
    {
        // Three bits can name states that do not exist: those stop.
        const std::int32_t state = stream->readInt(3);
        mMoveState = state <= Stop ? state : Stop;
    }
    if (stream->readFlag())
    {
        float position = 0.0f;
        // Read into a local first: a failed or non-finite value leaves the old position standing.
        if (!stream->readFinite(&position))
            return fail("position");
        // Both positions are set and the difference cleared, so the next frame shows the new place
        // at once and does not slide from the old one.
        mPathPosition = mTickEndPosition = position;
        mTickPositionDelta = 0.0f;
    }
    if (stream->readFlag())
    {
        const bool hasTarget = stream->readFlag();
        // Starts from the old target, which is therefore kept when the peer says there is none.
        float target = mTargetPosition;
        if (hasTarget && !stream->readFinite(&target))
            return fail("target");
        mHasTarget = hasTarget;
        mTargetPosition = target;
    }
    if (stream->readFlag())
    {
        std::int32_t base = 0, count = 0;
        // The count is checked before it drives the loop. At least 1 keeps the path from being
        // empty, and the upper limit bounds the knots a packet can make the camera allocate.
        if (!stream->read(&base) || !stream->read(&count) || count < 1 || count > kMaxWindowKnots)
            return fail("window");
        // Read whole before the old window goes, so a bad packet loses nothing.
        CameraSpline incoming;
        for (std::int32_t i = 0; i < count; ++i)
        {
            // In the order packUpdate writes them: position x, y, z, rotation x, y, z, w, then
            // speed.
            float values[8];
            for (float& value : values)
                if (!stream->read(&value))
                    return fail("knot");
            const std::int32_t knotType = stream->readInt(2) & 0x3;
            const std::int32_t pathType = stream->readInt(1) & 0x1;
            // The integer reads above return no status, so the stream is asked here before the
            // knot is built.
            if (stream->hasError() || !finiteAll(values, 8))
                return fail("knot");
            incoming.pushBack(new CameraSpline::Knot(Point3F(values[0], values[1], values[2]),
                                                     QuaternionF(values[3], values[4], values[5], values[6]),
                                                     values[7], knotType, pathType));
        }
        mSpline.clear();
        // Each knot is unlinked from incoming before it is linked here, so it has one owner at a
        // time and is not copied. The loop ends when incoming is empty.
        while (CameraSpline::Knot* knot = incoming.front())
            mSpline.pushBack(incoming.remove(knot));
        mWindowBase = base;
        mWindowCount = count;
    }
    (void)stream->readFlag();
}

// ---- Script interface ------------------------------------------------------------

namespace
{
CameraSpline::Knot* knotFromScript(const TransformF& transform, float speed, const char* type,
                                   const char* path)
{
    // Words are compared without regard to case. A null or unknown type gives a normal knot, and a
    // path other than "Linear" gives a spline. The new knot belongs to the caller, which hands it
    // on to pushBack or pushFront.
    std::int32_t knotType = CameraSpline::Knot::NORMAL;
    if (type && strcasecmp(type, "Position Only") == 0)
        knotType = CameraSpline::Knot::POSITION_ONLY;
    else if (type && strcasecmp(type, "Kink") == 0)
        knotType = CameraSpline::Knot::KINK;
    const std::int32_t pathType =
        path && strcasecmp(path, "Linear") == 0 ? CameraSpline::Knot::LINEAR : CameraSpline::Knot::SPLINE;
    QuaternionF rotation;
    rotation.setFromAngAxis(transform.mOrientation);
    return new CameraSpline::Knot(transform.mPosition, rotation, speed, knotType, pathType);
}

void pathCameraSetPosition(PathCamera* camera, float position)
{
    camera->setPosition(position);
}
void pathCameraSetTarget(PathCamera* camera, float position)
{
    camera->setTarget(position);
}
void pathCameraSetState(PathCamera* camera, const char* newState)
{
    // Null and unknown words keep this start value, so a misspelled state stops the camera.
    PathCamera::State state = PathCamera::Stop;
    if (newState && strcasecmp(newState, "forward") == 0)
        state = PathCamera::Forward;
    else if (newState && strcasecmp(newState, "backward") == 0)
        state = PathCamera::Backward;
    camera->setState(state);
}
void pathCameraReset(PathCamera* camera, float speed)
{
    camera->reset(speed);
}
void pathCameraPushBack(PathCamera* camera, TransformF transform, float speed, const char* type,
                        const char* path)
{
    camera->pushBack(knotFromScript(transform, speed, type, path));
}
void pathCameraPushFront(PathCamera* camera, TransformF transform, float speed, const char* type,
                         const char* path)
{
    camera->pushFront(knotFromScript(transform, speed, type, path));
}
void pathCameraPopFront(PathCamera* camera)
{
    camera->popFront();
}
} // namespace

ENGINE_SCRIPT_METHOD(PathCamera, setPosition, pathCameraSetPosition, "virtual void setPosition(F32 position)",
                     "Set the current position of the camera along the path, clamped to its knots.\n"
                     "@param position Position along the path, from 0.0 (path start) - 1.0 (path end), "
                     "to place the camera.\n",
                     0.0f);
ENGINE_SCRIPT_METHOD(PathCamera, setTarget, pathCameraSetTarget, "virtual void setTarget(F32 position)",
                     "Set the position the camera travels to and stops at; the camera turns towards it.\n"
                     "@param position The path position to stop at.\n",
                     1.0f);
ENGINE_SCRIPT_METHOD(PathCamera, setState, pathCameraSetState, "virtual void setState(const char* newState)",
                     "Set the movement state: \"forward\", \"backward\"; any other word stops the camera.\n"
                     "@param newState The new state.\n",
                     "forward");
ENGINE_SCRIPT_METHOD(PathCamera, reset, pathCameraReset, "virtual void reset(F32 speed)",
                     "Clear the path and start it again with one knot where the camera is, moving forward.\n"
                     "@param speed Speed of the new knot; 0 keeps the speed the camera has there.\n",
                     1.0f);
// Exported for native callers only; the script command of the same name is the ConsoleMethod
// further down, whose defaults are written out in pushFromScript. Defaults changed here must be
// changed there as well.
ENGINE_EXPORT_METHOD(
    PathCamera, pushBack, pathCameraPushBack,
    "virtual void pushBack(TransformF transform, F32 speed, const char* type, const char* path)",
    "Add a knot at the back of the path; with 128 knots the first goes.\n"
    "@param transform Position and rotation \"x y z ax ay az aa\".\n"
    "@param speed Speed at the knot, world units per second.\n"
    "@param type \"Normal\", \"Position Only\" or \"Kink\".\n"
    "@param path \"Linear\" or \"Spline\", how the camera leaves the knot.\n",
    1.0f, "Normal", "Linear");
ENGINE_EXPORT_METHOD(
    PathCamera, pushFront, pathCameraPushFront,
    "virtual void pushFront(TransformF transform, F32 speed, const char* type, const char* path)",
    "Add a knot at the front of the path; with 128 knots the last goes.\n"
    "@param transform Position and rotation \"x y z ax ay az aa\".\n"
    "@param speed Speed at the knot, world units per second.\n"
    "@param type \"Normal\", \"Position Only\" or \"Kink\".\n"
    "@param path \"Linear\" or \"Spline\", how the camera leaves the knot.\n",
    1.0f, "Normal", "Linear");
// The transform's text form has no script-argument conversion of its own:
// the TransformF type reads it (and reports a malformed one), so the script
// forms below read their arguments themselves, with the same defaults.
namespace
{
void pushFromScript(PathCamera* camera, std::int32_t argc, ScriptValueRef* argv, bool atBack)
{
    // The script arguments start at argv[2], after the command's name and the object. A transform
    // that cannot be read adds no knot.
    TransformF transform;
    if (!fromScriptText(transform, argv[2].getText()))
        return;
    // argc tells which arguments were given: a call with transform and speed has argc 4, so type
    // and path take their defaults. Text that is no number gives a speed of 0, as strtof does.
    const float speed = argc > 3 ? std::strtof(argv[3].getText(), nullptr) : 1.0f;
    const char* type = argc > 4 ? argv[4].getText() : "Normal";
    const char* path = argc > 5 ? argv[5].getText() : "Linear";
    if (atBack)
        pathCameraPushBack(camera, transform, speed, type, path);
    else
        pathCameraPushFront(camera, transform, speed, type, path);
}
} // namespace

// The limits 3 and 6 count the name and the object too: one required argument and up to three
// optional ones. The lower limit is what makes reading argv[2] valid.
ConsoleMethod(
    PathCamera, pushBack, void, 3, 6,
    "(TransformF transform, F32 speed = 1.0, const char* type = \"Normal\", const char* path = \"Linear\")")
{
    pushFromScript(static_cast<PathCamera*>(object), argc, argv, true);
}

ConsoleMethod(
    PathCamera, pushFront, void, 3, 6,
    "(TransformF transform, F32 speed = 1.0, const char* type = \"Normal\", const char* path = \"Linear\")")
{
    pushFromScript(static_cast<PathCamera*>(object), argc, argv, false);
}

ENGINE_SCRIPT_METHOD0(PathCamera, popFront, pathCameraPopFront, "virtual void popFront()",
                      "Remove the first knot of the path, unless it is the only one.\n");

ENGINE_EXPORT_CREATE(PathCameraData);
ENGINE_EXPORT_STATIC_GET_TYPE(PathCameraData);
ENGINE_EXPORT_CREATE(PathCamera);
ENGINE_EXPORT_STATIC_GET_TYPE(PathCamera);
