// The shape preview's animation threads, mounted shapes and the export of
// what it shows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "collision/optimizedPolyList.h"
#include "console/engine/engineAPI.h"
#include "core/resourceManager.h"
#include "gui/editor/guiShapeEdPreview.h"
#include "ts/collada/colladaUtils.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

// Plays sequences on the previewed model and on shapes mounted to it, and exports the visible
// result. A thread pairs a sequence name with a TSThread key; setThreadSequence creates the key
// when the name is found and destroys it when a later look-up fails, so other code tests the key
// first. updateThreads moves the keys by elapsed time and reports the active thread's position to
// script. Mounts own their shape instance and thread, and setMountNode works out where they sit on
// the model. The script functions at the end forward to the methods by the same slot numbers.
ENGINE_CALLBACK(GuiShapeEdPreview, onThreadPosChanged, void, "virtual void onThreadPosChanged( F32 pos, bool inTransition )",
                "Called when the position of the active thread has changed, such as during playback.", float, bool);

// Constructor and destructor are defined here, where TSShapeInstance is a complete type, because
// destroying the instance that a mount owns needs its full definition.
GuiShapeEdPreview::MountedShape::MountedShape() = default;
GuiShapeEdPreview::MountedShape::~MountedShape() = default;

namespace
{
/// The seconds one whole pass of the key takes now: the transition's while
/// in one, else its sequence's. Not above 0 for a sequence without length.
float keyDuration(const TSThread& key)
{
    return key.isInTransition() ? key.mTransition.duration : key.getDuration();
}

// Looks the name up in the instance's own shape, so the same name can give different indices for
// the model and for a mount. Without an instance the result is -1, which setThreadSequence also
// treats as a name that was not found. A null name is looked up as the empty string.
std::int32_t sequenceOf(const TSShapeInstance* instance, const char* name)
{
    return instance ? instance->getShape()->getSequenceIndex(String(name ? name : "")) : -1;
}
} // namespace

// ---- Threads

GuiShapeEdPreview::Thread* GuiShapeEdPreview::activeThread()
{
    // An index outside the list, such as -1 when there are no threads, gives null, so callers must
    // test the result. The pointer refers to an element of mThreads and should not be kept across
    // addThread or removeThread.
    return mActiveThread >= 0 && mActiveThread < getThreadCount() ? &mThreads[std::size_t(mActiveThread)] : nullptr;
}

// Without a model this does nothing. The new slot starts without a key; one is created when a
// sequence that exists is assigned to it.
void GuiShapeEdPreview::addThread()
{
    if (mModel)
        mThreads.emplace_back();
}

void GuiShapeEdPreview::removeThread(std::int32_t slot)
{
    if (slot < 0 || slot >= getThreadCount())
        return;
    // The key belongs to the model instance, and the slot holds the pointer needed to destroy it,
    // so this has to happen before the slot is erased.
    if (mThreads[std::size_t(slot)].key && mModel)
        mModel->destroyThread(mThreads[std::size_t(slot)].key);
    // Later threads move down by one: after slot 1 of 3 is removed, the old slot 2 answers to 1.
    mThreads.erase(mThreads.begin() + slot);
    // Keeps the active index inside the shorter list. Removing the last of three threads while
    // index 2 is active makes it 1; removing the only thread makes it -1, which activeThread reads
    // as none.
    if (mActiveThread >= getThreadCount())
        mActiveThread = getThreadCount() - 1;
}

void GuiShapeEdPreview::setTimeScale(float scale)
{
    mTimeScale = scale;
    // A key's speed is its direction times the global scale: direction -1 at scale 0.5 gives -0.5,
    // half speed in reverse. Threads without a key pick the scale up in setThreadSequence when
    // their key is created.
    for (Thread& thread : mThreads)
        if (thread.key)
            thread.key->setTimeScale(float(thread.direction) * mTimeScale);
}

// Shared by model threads and mounts; the instance passed in must be the one that owns the
// thread's key. A pos of -1 keeps the present position, a duration of 0 switches at once, and play
// matters only for a transition. With force false, a thread already on the sequence is left
// untouched, even if pos or duration differ.
void GuiShapeEdPreview::setThreadSequence(Thread& thread, TSShapeInstance* instance, const char* name, float duration,
                                          float pos, bool play, bool force)
{
    // The name is stored before any look-up, so it survives when there is no instance or no such
    // sequence, and refreshThreadSequences can compare against it later. Because this overwrites
    // seqName, name must not point into that same string: it is read again below.
    thread.seqName = name ? name : "";
    if (!instance)
        return;
    const std::int32_t seq = sequenceOf(instance, name);
    // Asking again for the running sequence must not disturb playback, so pos is ignored here.
    // restartAllThreads passes force to get past this.
    if (thread.key && thread.key->getSequence() == seq && !force)
        return;
    if (seq == -1)
    {
        // An unknown name leaves the thread with no key, so updateThreads skips it and the
        // position getters report 0. The pointer is cleared because the instance has just
        // destroyed what it pointed to.
        if (thread.key)
            instance->destroyThread(thread.key);
        thread.key = nullptr;
        return;
    }
    if (!thread.key)
    {
        thread.key = instance->createThread();
        // A new key has to be given the slot's direction and the global scale, since both may have
        // been set while there was no key.
        thread.key->setTimeScale(float(thread.direction) * mTimeScale);
    }
    // Resolved only once a key exists, as the current position is read from it. The exact value -1
    // is the marker, so other numbers pass through as positions.
    if (pos == -1.0f)
        pos = thread.key->getPos();
    if (duration == 0.0f)
    {
        instance->setThreadSequence(thread.key, seq, pos);
        return;
    }
    // The transition is started with a plain scale of 1 or -1, so neither the global scale nor a
    // paused direction of 0 is in effect during that call. The real speed is put back right after;
    // with direction 0 that is 0 again.
    thread.key->setTimeScale(thread.direction < 0 ? -1.0f : 1.0f);
    instance->transitionThreadToSequence(thread.key, seq, pos, duration, play);
    thread.key->setTimeScale(float(thread.direction) * mTimeScale);
}

void GuiShapeEdPreview::setActiveThreadSequence(const char* name, float duration, float pos, bool play)
{
    if (Thread* thread = activeThread())
        setThreadSequence(*thread, mModel.get(), name, duration, pos, play, false);
}

String GuiShapeEdPreview::getActiveThreadSequence() const
{
    const Thread* thread = getThread(mActiveThread);
    return thread ? thread->seqName : String();
}

// Needed after sequences are renamed, removed or reordered, because keys hold an index while slots
// hold a name. If a thread's sequence moves from index 3 to 2, the look-up gives 2, the key still
// says 3, and the thread is bound again at its current position. If the name is gone, the key is
// destroyed.
void GuiShapeEdPreview::refreshThreadSequences()
{
    for (Thread& thread : mThreads)
    {
        if (!thread.key)
            continue;
        if (sequenceOf(mModel.get(), thread.seqName.c_str()) != thread.key->getSequence())
        {
            // A copy is needed because setThreadSequence assigns to thread.seqName and then reads
            // its name argument again.
            const String name = thread.seqName;
            setThreadSequence(thread, mModel.get(), name.c_str(), 0.0f, thread.key->getPos(), false, false);
        }
    }
}

void GuiShapeEdPreview::restartAllThreads()
{
    for (Thread& thread : mThreads)
    {
        if (!thread.key)
            continue;
        thread.direction = 1;
        const String name = thread.seqName;
        // Force is required: the thread already plays this sequence, and without it the call would
        // return before setting the position to 0.
        setThreadSequence(thread, mModel.get(), name.c_str(), 0.0f, 0.0f, true, true);
    }
}

// Advances by delta seconds. Positions are fractions of a whole pass, so time is divided by the
// key's duration: 0.1 seconds at scale 2 on a 4 second sequence is a step of 0.05.
void GuiShapeEdPreview::updateThreads(float delta)
{
    if (!mModel)
        return;
    for (std::int32_t i = 0; i < getThreadCount(); ++i)
    {
        Thread& thread = mThreads[std::size_t(i)];
        TSThread* key = thread.key;
        // A paused thread is skipped altogether, so it raises no position callback either.
        if (!key || thread.direction == 0)
            continue;
        // Read again on each update, so a priority changed in the sequence data reaches a key that
        // is already running.
        key->mPriority = key->getSequenceData().priority;
        const float duration = keyDuration(*key);
        // A sequence (or transition) without length has no position to move.
        if (duration > 0.0f)
        {
            float step = delta * key->getTimeScale() / duration;
            // Ping-pong is left out during a transition, where the step is measured against the
            // transition's duration and not the sequence's.
            if (thread.pingpong && !key->isInTransition())
            {
                float p = key->getPos() + step;
                if (p < 0.0f || p > 1.0f)
                {
                    // Reflects the overshoot back into the range. From 0.9 with a step of 0.3, p
                    // is 1.2 and becomes 0.8, so the step turns into -0.1. Below the start, -0.2
                    // becomes 0.2.
                    p = p < 0.0f ? -p : 2.0f - p;
                    // The turn is kept in the key's time scale and not in thread.direction, so the
                    // next update computes its step with the opposite sign.
                    key->setTimeScale(-key->getTimeScale());
                    step = p - key->getPos();
                }
            }
            key->advancePosition(step);
        }
        // Raised even when a zero duration kept the position still. Script runs here, so thread
        // and key are not used afterwards in this pass, and the loop reads the thread count
        // afresh.
        if (i == mActiveThread)
            GuiShapeEdPreview_onThreadPosChanged_callback.raise(this, key->getPos(), key->isInTransition());
    }
    // Set after the keys have moved, and on every entry, to mark the model's pose as out of date
    // with its threads.
    for (std::uint32_t& dirty : mModel->mDirtyFlags)
        dirty |= TSShapeInstance::ThreadDirty;

    // Mounted threads advance by the same formula but without ping-pong or a callback. A paused
    // mount needs no test of its own: its time scale is 0, so the step is 0.
    for (const std::unique_ptr<MountedShape>& mount : mMounts)
    {
        TSThread* key = mount->thread.key;
        if (!key)
            continue;
        const float duration = keyDuration(*key);
        if (duration > 0.0f)
            key->advancePosition(delta * key->getTimeScale() / duration);
    }
}

// ---- Thread fields

bool GuiShapeEdPreview::setThreadPosField(void* object, const char*, const char* data)
{
    Thread* thread = static_cast<GuiShapeEdPreview*>(object)->activeThread();
    // The key is moved by the difference between the wanted and the current position: from 0.25 to
    // 0.75 is an advance of 0.5. Null or unreadable text parses as 0, which goes back to the
    // start.
    if (thread && thread->key)
        thread->key->advancePosition(std::strtof(data ? data : "", nullptr) - thread->key->getPos());
    return false;
}

const char* GuiShapeEdPreview::getThreadPosField(void* object, const char*)
{
    const Thread* thread = static_cast<GuiShapeEdPreview*>(object)->activeThread();
    if (!thread || !thread->key)
        return "0";
    // The returned text sits in a static buffer that the next call overwrites, so it has to be
    // used or copied before then.
    static char text[32];
    std::snprintf(text, sizeof(text), "%g", double(thread->key->getPos()));
    return text;
}

bool GuiShapeEdPreview::setThreadDirectionField(void* object, const char*, const char* data)
{
    auto* self = static_cast<GuiShapeEdPreview*>(object);
    if (Thread* thread = self->activeThread())
    {
        // Text that is not a number gives 0 and so pauses the thread. The value is not limited to
        // -1, 0 and 1; 2 plays at twice the global scale. It is stored even without a key and
        // applied when one is created.
        thread->direction = std::int32_t(std::strtol(data ? data : "", nullptr, 10));
        if (thread->key)
            thread->key->setTimeScale(float(thread->direction) * self->mTimeScale);
    }
    return false;
}

const char* GuiShapeEdPreview::getThreadDirectionField(void* object, const char*)
{
    const Thread* thread = static_cast<GuiShapeEdPreview*>(object)->activeThread();
    if (!thread)
        return "0";
    static char text[16];
    std::snprintf(text, sizeof(text), "%d", thread->direction);
    return text;
}

bool GuiShapeEdPreview::setThreadPingPongField(void* object, const char*, const char* data)
{
    if (Thread* thread = static_cast<GuiShapeEdPreview*>(object)->activeThread())
        thread->pingpong = EngineAPI::textToBool(data);
    return false;
}

const char* GuiShapeEdPreview::getThreadPingPongField(void* object, const char*)
{
    const Thread* thread = static_cast<GuiShapeEdPreview*>(object)->activeThread();
    return thread && thread->pingpong ? "1" : "0";
}

// ---- Mounted shapes

bool GuiShapeEdPreview::mountShape(const char* shapePath, const char* nodeName, const char* type, std::int32_t slot)
{
    const String path(shapePath ? shapePath : "");
    if (path.isEmpty() || slot < -1 || slot >= getMountCount())
        return false;
    Resource<TSShape> shape = ResourceManager::get().load(Quenor::Path(path));
    if (!shape.getPointer())
        return false;
    auto instance = std::make_unique<TSShapeInstance>(shape, true);

    if (slot == -1)
    {
        slot = getMountCount();
        mMounts.push_back(std::make_unique<MountedShape>());
    }
    MountedShape& mount = *mMounts[std::size_t(slot)];
    // Mounting the same shape again keeps the present instance, so its thread goes on undisturbed
    // while type and node are updated; the newly made instance is dropped.
    if (!mount.shape || mount.shape->getShape() != instance->getShape())
    {
        // The old instance takes its threads along; the sequence name stays.
        mount.shape = std::move(instance);
        // The old key went with the old instance, so the pointer must be cleared before anything
        // reads it.
        mount.thread.key = nullptr;
        mount.thread.direction = 1;
        mount.thread.pingpong = false;
    }
    const char* kind = type ? type : "";
    // The comparison is exact and case-sensitive: "wheel", an unknown word or null all mount as
    // Object.
    mount.type = !std::strcmp(kind, "Wheel") ? Wheel : !std::strcmp(kind, "Image") ? Image : Object;
    // Comes last because it chooses the transform from the type and, for an Image, reads the
    // mounted shape's nodes.
    setMountNode(slot, nodeName);
    return true;
}

// Finds the node on the model and rebuilds the offset from it, according to the mount's type. An
// unknown name or a missing model stores -1. The transform starts as identity, which an Object
// keeps, as does an Image whose shape has no mountPoint node.
void GuiShapeEdPreview::setMountNode(std::int32_t slot, const char* nodeName)
{
    if (slot < 0 || slot >= getMountCount())
        return;
    MountedShape& mount = *mMounts[std::size_t(slot)];
    mount.node = mModel ? mModel->getShape()->findNode(String(nodeName ? nodeName : "")) : -1;
    mount.transform.identity();
    switch (mount.type)
    {
    case Image:
        if (mount.shape)
        {
            const TSShape& carried = *mount.shape->getShape();
            const std::int32_t point = carried.findNode(String("mountPoint"));
            if (point != -1)
            {
                // The inverse of the mountPoint's transform brings that point, rather than the
                // shape's origin, onto the model's node. If mountPoint lies at (0, 0, 2)
                // unrotated, the shape is shifted by (0, 0, -2).
                carried.composeNodeTransform(point, mount.transform);
                mount.transform.inverse();
            }
        }
        break;
    case Wheel:
    {
        // A quarter turn in radians about z. Its sign follows the side of the model: a node at x =
        // -1 gets the negative angle, while one at x = 1, or no node at all, gets the positive
        // one, so opposite wheels face opposite ways.
        float angle = 1.5707964f;
        if (mount.node != -1)
        {
            MatrixF nodeTransform(true);
            // A node other than -1 was found through mModel above, so the model is present here.
            mModel->getShape()->composeNodeTransform(mount.node, nodeTransform);
            if (nodeTransform.getPosition().x < 0.0f)
                angle = -angle;
        }
        mount.transform = MatrixF(Point3F(0.0f, 0.0f, angle));
        break;
    }
    case Object:
        break;
    }
}

String GuiShapeEdPreview::getMountThreadSequence(std::int32_t slot) const
{
    const MountedShape* mount = getMount(slot);
    return mount ? mount->thread.seqName : String();
}

void GuiShapeEdPreview::setMountThreadSequence(std::int32_t slot, const char* name)
{
    if (slot < 0 || slot >= getMountCount())
        return;
    MountedShape& mount = *mMounts[std::size_t(slot)];
    // Switches at once to position 0, with no transition. Naming the sequence already playing
    // changes nothing, because force is false.
    setThreadSequence(mount.thread, mount.shape.get(), name, 0.0f, 0.0f, false, false);
}

float GuiShapeEdPreview::getMountThreadPos(std::int32_t slot) const
{
    const MountedShape* mount = getMount(slot);
    return mount && mount->thread.key ? mount->thread.key->getPos() : 0.0f;
}

void GuiShapeEdPreview::setMountThreadPos(std::int32_t slot, float pos)
{
    const MountedShape* mount = getMount(slot);
    // As with the model's position field, the key is advanced by the difference. An empty slot or
    // a mount without a key is ignored.
    if (mount && mount->thread.key)
        mount->thread.key->advancePosition(pos - mount->thread.key->getPos());
}

float GuiShapeEdPreview::getMountThreadDir(std::int32_t slot) const
{
    const MountedShape* mount = getMount(slot);
    return mount ? float(mount->thread.direction) : 0.0f;
}

void GuiShapeEdPreview::setMountThreadDir(std::int32_t slot, float dir)
{
    if (slot < 0 || slot >= getMountCount() || !std::isfinite(dir))
        return;
    Thread& thread = mMounts[std::size_t(slot)]->thread;
    // The fraction is cut off, so 0.5 becomes 0 and pauses, and -1.9 becomes -1. The limits are
    // the largest float magnitudes that fit a 32-bit integer; together with the finite check they
    // keep the conversion defined.
    thread.direction = std::int32_t(std::clamp(dir, -2147483520.0f, 2147483520.0f));
    if (thread.key)
        thread.key->setTimeScale(float(thread.direction) * mTimeScale);
}

void GuiShapeEdPreview::unmountShape(std::int32_t slot)
{
    // Later mounts move down by one slot, so slot numbers held by script above the removed one
    // must be lowered. The mount's instance goes with it.
    if (slot >= 0 && slot < getMountCount())
        mMounts.erase(mMounts.begin() + slot);
}

void GuiShapeEdPreview::unmountAll()
{
    mMounts.clear();
}

// ---- Export

void GuiShapeEdPreview::exportToCollada(const char* path)
{
    if (!mModel)
        return;
    const TSShape& shape = *mModel->getShape();
    const Point3F centre = shape.bounds.getCenter();
    MatrixF toCentre(true);
    // Moves the centre of the shape's bounds to the origin: with a centre at (2, 0, 1), geometry
    // is shifted by (-2, 0, -1).
    toCentre.setPosition(-centre);

    OptimizedPolyList list;
    list.setTransform(&toCentre, Point3F(1.0f, 1.0f, 1.0f));
    mModel->addDetailToPolyList(&list, mCurrentDL);

    const std::vector<MatrixF>& transforms = mModel->getNodeTransforms();
    for (const std::unique_ptr<MountedShape>& mount : mMounts)
    {
        if (!mount->shape)
            continue;
        // A mount without a valid node keeps this identity and is exported at the model's own
        // origin, without its mount offset.
        MatrixF carried(true);
        // Uses the instance's node transforms, so a mount follows the pose the model holds now.
        // The offset is applied first, then the node's transform.
        if (mount->node >= 0 && std::size_t(mount->node) < transforms.size())
            carried = transforms[std::size_t(mount->node)] * mount->transform;
        // The same centring is applied last, after the mount has been placed on the model; without
        // it, mounts would be displaced from the centred model.
        const MatrixF placed = toCentre * carried;
        list.setTransform(&placed, Point3F(1.0f, 1.0f, 1.0f));
        mount->shape->addDetailToPolyList(&list, 0);
    }
    ColladaUtils::exportToCollada(Quenor::Path(path ? path : ""), list);
}

// ---- Script interface

namespace
{
// The functions below give the script macros a plain function with the object as first argument.
// They add no checks; range and null handling stay in the methods they call.
void sepAddThread(GuiShapeEdPreview* self)
{
    self->addThread();
}
void sepRemoveThread(GuiShapeEdPreview* self, std::int32_t slot)
{
    self->removeThread(slot);
}
std::int32_t sepGetThreadCount(GuiShapeEdPreview* self)
{
    return self->getThreadCount();
}
void sepSetTimeScale(GuiShapeEdPreview* self, float scale)
{
    self->setTimeScale(scale);
}
void sepSetThreadSequence(GuiShapeEdPreview* self, const char* name, float duration, float pos, bool play)
{
    // Script's setThreadSequence has no slot argument: it acts on the active thread and does
    // nothing when there is none.
    self->setActiveThreadSequence(name, duration, pos, play);
}
String sepGetThreadSequence(GuiShapeEdPreview* self)
{
    return self->getActiveThreadSequence();
}
void sepRefreshThreadSequences(GuiShapeEdPreview* self)
{
    self->refreshThreadSequences();
}
void sepRestartAllThreads(GuiShapeEdPreview* self)
{
    self->restartAllThreads();
}
bool sepMountShape(GuiShapeEdPreview* self, const char* shapePath, const char* nodeName, const char* type,
                   std::int32_t slot)
{
    return self->mountShape(shapePath, nodeName, type, slot);
}
void sepSetMountNode(GuiShapeEdPreview* self, std::int32_t slot, const char* nodeName)
{
    self->setMountNode(slot, nodeName);
}
String sepGetMountThreadSequence(GuiShapeEdPreview* self, std::int32_t slot)
{
    return self->getMountThreadSequence(slot);
}
void sepSetMountThreadSequence(GuiShapeEdPreview* self, std::int32_t slot, const char* name)
{
    self->setMountThreadSequence(slot, name);
}
float sepGetMountThreadPos(GuiShapeEdPreview* self, std::int32_t slot)
{
    return self->getMountThreadPos(slot);
}
void sepSetMountThreadPos(GuiShapeEdPreview* self, std::int32_t slot, float pos)
{
    self->setMountThreadPos(slot, pos);
}
float sepGetMountThreadDir(GuiShapeEdPreview* self, std::int32_t slot)
{
    return self->getMountThreadDir(slot);
}
void sepSetMountThreadDir(GuiShapeEdPreview* self, std::int32_t slot, float dir)
{
    self->setMountThreadDir(slot, dir);
}
void sepUnmountShape(GuiShapeEdPreview* self, std::int32_t slot)
{
    self->unmountShape(slot);
}
void sepUnmountAll(GuiShapeEdPreview* self)
{
    self->unmountAll();
}
void sepExportToCollada(GuiShapeEdPreview* self, const char* path)
{
    self->exportToCollada(path);
}
} // namespace

ENGINE_SCRIPT_METHOD_HEADED(GuiShapeEdPreview, exportToCollada, sepExportToCollada,
                            "virtual void exportToCollada( const char* path )",
                            "Export the current shape and all mounted objects to COLLADA (.dae).\nNote that animation is not exported, and all geometry is combined into a single mesh.\n\n@param path Destination filename\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiShapeEdPreview, addThread, sepAddThread, "virtual void addThread()",
                             "Add a new thread (initially without any sequence set)\n\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiShapeEdPreview, removeThread, sepRemoveThread, "virtual void removeThread( S32 slot )",
                            "Removes the specifed thread\n\n@param slot index of the thread to remove\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiShapeEdPreview, getThreadCount, sepGetThreadCount, "virtual S32 getThreadCount()",
                             "Get the number of threads\n\n@return the number of threads\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiShapeEdPreview, setTimeScale, sepSetTimeScale, "virtual void setTimeScale( F32 scale )",
                            "Set the time scale of all threads\n\n@param scale new time scale value\n");
// With duration 0, pos 0 and play false, the thread switches straight to the start of the new
// sequence.
ENGINE_SCRIPT_METHOD_HEADED(GuiShapeEdPreview, setThreadSequence, sepSetThreadSequence,
                            "virtual void setThreadSequence( const char* name, F32 duration, F32 pos, bool play )",
                            "Sets the sequence to play for the active thread.\n\n@param name name of the sequence to play\n@param duration transition duration (0 for no transition)\n@param pos position in the new sequence to transition to\n@param play if true, the new sequence will play during the transition\n", 0, 0, false);
ENGINE_SCRIPT_METHOD0_HEADED(GuiShapeEdPreview, getThreadSequence, sepGetThreadSequence,
                             "virtual const char* getThreadSequence()",
                             "Get the name of the sequence assigned to the active thread");
ENGINE_SCRIPT_METHOD0_HEADED(GuiShapeEdPreview, refreshThreadSequences, sepRefreshThreadSequences,
                             "virtual void refreshThreadSequences()",
                             "Refreshes thread sequences (in case of removed/renamed sequences");
ENGINE_SCRIPT_METHOD0_HEADED(GuiShapeEdPreview, restartAllThreads, sepRestartAllThreads,
                             "virtual void restartAllThreads()", "Starts playing all threads from 0 position");
// Slot -1 appends a new mount. The result is false for an empty path, a slot out of range or a
// shape that fails to load; an unknown node name still counts as success.
ENGINE_SCRIPT_METHOD_HEADED(GuiShapeEdPreview, mountShape, sepMountShape,
                            "virtual bool mountShape( const char* shapePath, const char* nodeName, const char* type, S32 slot )",
                            "Mount a shape onto the main shape at the specified node\n\n@param shapePath path to the shape to mount\n@param nodeName name of the node on the main shape to mount to\n@param type type of mounting to use (Object, Image or Wheel)\n@param slot mount slot\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiShapeEdPreview, setMountNode, sepSetMountNode,
                            "virtual void setMountNode( S32 slot, const char* nodeName )",
                            "Set the node a shape is mounted to.\n\n@param slot mounted shape slot\n@param nodename name of the node to mount to\n");
// Returns the assigned name, which remains even when the mounted shape has no such sequence and
// nothing plays.
ENGINE_SCRIPT_METHOD_HEADED(GuiShapeEdPreview, getMountThreadSequence, sepGetMountThreadSequence,
                            "virtual const char* getMountThreadSequence( S32 slot )",
                            "Get the name of the sequence playing on this mounted shape\n@param slot mounted shape slot\n@return name of the sequence (if any)\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiShapeEdPreview, setMountThreadSequence, sepSetMountThreadSequence,
                            "virtual void setMountThreadSequence( S32 slot, const char* name )",
                            "Set the sequence to play for the shape mounted in the specified slot\n@param slot mounted shape slot\n@param name name of the sequence to play\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiShapeEdPreview, getMountThreadPos, sepGetMountThreadPos,
                            "virtual F32 getMountThreadPos( S32 slot )",
                            "Get the playback position of the sequence playing on this mounted shape\n@param slot mounted shape slot\n@return playback position of the sequence (0-1)\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiShapeEdPreview, setMountThreadPos, sepSetMountThreadPos,
                            "virtual void setMountThreadPos( S32 slot, F32 pos )",
                            "Set the sequence position of the shape mounted in the specified slot\n@param slot mounted shape slot\n@param pos sequence position (0-1)\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiShapeEdPreview, getMountThreadDir, sepGetMountThreadDir,
                            "virtual F32 getMountThreadDir( S32 slot )",
                            "Get the playback direction of the sequence playing on this mounted shape\n@param slot mounted shape slot\n@return direction of the sequence (-1=reverse, 0=paused, 1=forward)\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiShapeEdPreview, setMountThreadDir, sepSetMountThreadDir,
                            "virtual void setMountThreadDir( S32 slot, F32 dir )",
                            "Set the playback direction of the shape mounted in the specified slot\n@param slot mounted shape slot\n@param dir playback direction (-1=backwards, 0=paused, 1=forwards)\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiShapeEdPreview, unmountShape, sepUnmountShape, "virtual void unmountShape( S32 slot )",
                            "Unmount the shape in the specified slot\n@param slot mounted shape slot\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiShapeEdPreview, unmountAll, sepUnmountAll, "virtual void unmountAll()",
                             "Unmount all shapes\n");
