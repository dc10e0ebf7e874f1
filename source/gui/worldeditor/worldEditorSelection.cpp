// The world editor's selection set: membership, the centroid cache and the
// bulk transforms of its scene-object members.
#include "gui/worldeditor/worldEditorSelection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/stringStack.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "qnr/gamebase/gameConnection.h"
#include "scene/sceneObject.h"
#include "sim/netConnection.h"

namespace
{
constexpr const char* kSelectionDoc =
    "@brief Specialized simset that stores the objects selected by the World Editor\n\n"
    "Editor use only.\n\n@internal";
// The empty box is inverted, its minimum at +1e10 and its maximum at -1e10, so the first member
// folded in by min and max replaces both corners with its own.
constexpr float kEmptyBound = 1e10f;
constexpr float kMinScale = 0.01f;
constexpr float kMaxScale = 1000.0f;
} // namespace

// Constant initialisation puts the -1 in place before the constructor below runs, which is handed
// this variable's address.
std::int32_t TypeWorldEditorSelectionRef = -1;

namespace
{
SimObjectRefConsoleBaseType<WorldEditorSelection> gTypeWorldEditorSelectionRef(&TypeWorldEditorSelectionRef,
                                                                               "TypeWorldEditorSelectionRef");

/// Runs fn on every member that is a scene object, in member order.
template <class Fn>
void forEachScene(WorldEditorSelection& set, Fn&& fn)
{
    // Walks the live set, so fn must not add or remove members. Members that are not scene objects
    // are passed over; a nested selection is one of these, so the bulk transforms do not reach the
    // objects inside it.
    for (SimObject* member : set)
        if (auto* object = dynamic_cast<SceneObject*>(member))
            fn(*object);
}

/// The transform with its translation replaced.
MatrixF withPosition(MatrixF matrix, const Point3F& position)
{
    // The matrix came in by value, so the caller's transform keeps its own translation and only
    // the returned copy differs.
    matrix.setPosition(position);
    return matrix;
}
} // namespace

ConcreteClassRep<WorldEditorSelection>
    WorldEditorSelection::sClassRep("WorldEditorSelection", "TypeWorldEditorSelection",
                                    &SimPersistSet::sClassRep, "Editor World",
                                    "A selection set for the World Editor.");

const EngineTypeInfo* WorldEditorSelection::staticGetType()
{
    // Built on the first call. The parent's type info is an argument of the constructor, so it
    // exists before this one is finished.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<WorldEditorSelection, _Private::_ConcreteClassBase<WorldEditorSelection>>>
        sType("WorldEditorSelection", &EngineExportScope::root(), kSelectionDoc,
              SimPersistSet::staticGetType());
    return &*sType;
}

const EngineTypeInfo* WorldEditorSelection::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(WorldEditorSelection);
ENGINE_EXPORT_STATIC_GET_TYPE(WorldEditorSelection);

WorldEditorSelection::WorldEditorSelection()
    : mBounds(Point3F(kEmptyBound, kEmptyBound, kEmptyBound),
              Point3F(-kEmptyBound, -kEmptyBound, -kEmptyBound))
{
    // A new selection is not saved, so addObject gives its members no persistent ids until
    // setCanSave(true) is called.
    SimObject::setCanSave(false);
    setEditorOnly(true);
    // The delegate holds a bare this pointer, so the destructor has to remove an equal delegate
    // from the signal.
    getSetModificationSignal().subscribe(
        SetModificationSignal::DelegateSig::fromMethod<&WorldEditorSelection::onMembersChanged>(this), 0.5f);
}

WorldEditorSelection::~WorldEditorSelection()
{
    stopWatchingMembers();
    getSetModificationSignal().removeDelegate(
        SetModificationSignal::DelegateSig::fromMethod<&WorldEditorSelection::onMembersChanged>(this));
}

// Keeps two things in step with the membership: the count of nested selections, which lets
// holdsObject skip its walk, and the placement watch on scene members. Listening to the signal
// rather than doing this in addObject and removeObject also covers changes made through the base
// class.
void WorldEditorSelection::onMembersChanged(SetModification change, SimSet*, SimObject* object)
{
    if (change == SetCleared)
        mNestedSelections = 0;
    else if (dynamic_cast<WorldEditorSelection*>(object))
    {
        if (change == SetObjectAdded)
            ++mNestedSelections;
        else if (mNestedSelections > 0)
            --mNestedSelections;
    }
    else if (auto* scene = dynamic_cast<SceneObject*>(object); scene && mWatchesMembers)
    {
        // Every way in and out of the set passes here (a clear removes the
        // members one by one first), so each scene member is watched once.
        if (change == SetObjectAdded)
            scene->watchPlacement();
        else
            scene->unwatchPlacement();
    }
}

// Ends the watch on the scene members still in the set. Clearing the flag first makes a second
// call do nothing, as when onRemove is followed by the destructor, and it stops onMembersChanged
// from unwatching the same members again when they leave later. addObject also stops folding into
// the cache from then on.
void WorldEditorSelection::stopWatchingMembers()
{
    if (!mWatchesMembers)
        return;
    mWatchesMembers = false;
    forEachScene(*this, [](SceneObject& object) { object.unwatchPlacement(); });
}

void WorldEditorSelection::onRemove()
{
    // The members stay listed but are no longer watched for deletion, so
    // they are let go while they are surely alive.
    stopWatchingMembers();
    Parent::onRemove();
}

// Finds the client-side ghost of a server object when both ends of the connection live in this
// process: the server connection gives the ghost index and the client connection turns it back
// into an object. The result is null without a local connection, for an object that is not
// ghosted, or for a ghost that is no scene object.
SceneObject* WorldEditorSelection::getClientCounterpart(SceneObject* object)
{
    if (!object)
        return nullptr;
    NetConnection* server = NetConnection::getLocalClientConnection();
    GameConnection* client = GameConnection::getConnectionToServer();
    if (!server || !client)
        return nullptr;
    const std::int32_t index = server->getGhostIndexOf(object);
    if (index == -1)
        return nullptr;
    return dynamic_cast<SceneObject*>(client->localGhostAt(index));
}

// Sets the selected flag on the object and on its client ghost, if there is one, so that both
// sides agree.
void WorldEditorSelection::markObject(SimObject* object, bool selected)
{
    const auto mark = [selected](SimObject* target)
    {
        // onSelected and onUnselected run only on a real change of the flag, so marking twice
        // raises no second callback. The object and its ghost are tested separately, as their
        // flags may differ.
        if (target->isSelected() == selected)
            return;
        target->setSelected(selected);
        if (selected)
            target->onSelected();
        else
            target->onUnselected();
    };
    mark(object);
    if (SceneObject* ghost = getClientCounterpart(dynamic_cast<SceneObject*>(object)))
        mark(ghost);
}

// True for a direct member and for anything held at any depth by a nested selection. The recursion
// ends because addObject refuses a selection that already holds this one.
bool WorldEditorSelection::holdsObject(SimObject* object)
{
    if (!object)
        return false;
    // Members still known only by persistent id are not in the list yet, so they are resolved
    // before the membership test.
    if (getUnresolvedCount() != 0)
        resolvePersistentIds();
    if (isMember(object))
        return true;
    if (mNestedSelections == 0)
        return false;
    lock();
    bool held = false;
    for (SimObject* member : *this)
    {
        if (auto* nested = dynamic_cast<WorldEditorSelection*>(member))
            held = nested->holdsObject(object);
        // Leaves the loop rather than the function, so that unlock below still runs.
        if (held)
            break;
    }
    unlock();
    return held;
}

// While saving is on, members need persistent ids to be stored by. Switching it on gives ids to
// the members already present, and addObject does the same for later ones; switching it off leaves
// existing ids alone.
void WorldEditorSelection::setCanSave(bool canSave)
{
    const bool current = (getFlags() & SaveDisabled) == 0;
    if (current == canSave)
        return;
    setFlag(SaveDisabled, !canSave);
    if (canSave)
        for (SimObject* member : *this)
            (void)member->getOrCreatePersistentId();
}

// Quietly refuses null, the set itself, anything already held, and every addition while the set is
// locked. An accepted object invalidates the centroid cache or is folded into it, and is marked as
// selected when mAutoMark is on.
void WorldEditorSelection::addObject(SimObject* object)
{
    if (!object || holdsObject(object) || isLocked() || object == this)
        return;
    // Two selections holding each other would make holdsObject recurse without end.
    if (auto* other = dynamic_cast<WorldEditorSelection*>(object); other && other->holdsObject(this))
        return;
    // Nor may the set take in a group that it sits in itself, at any level above it.
    for (SimGroup* group = getGroup(); group; group = group->getGroup())
        if (group == object)
            return;
    // A member may have moved since the cache was made (the inspector's
    // position, a script's transform): then the next read walks the members
    // again. While no member has moved, the new member is folded into the
    // cache with the walk's own result, so selecting one by one costs no
    // walk per click, whatever else in the level moves meanwhile.
    const bool fold = mCentroidValid && mWatchesMembers && getUnresolvedCount() == 0 &&
                      mPlacementsAtWalk == SceneObject::watchedPlacementChanges();
    mCentroidValid = false;
    if ((getFlags() & SaveDisabled) == 0)
        (void)object->getOrCreatePersistentId();
    // The base class may decline the object, and listeners to the change signal may alter the set.
    // Folding therefore goes ahead only if the set grew by exactly one and the new object stands
    // last.
    const std::uint32_t before = size();
    SimSet::addObject(object);
    if (fold && size() == before + 1 && last() == object)
        takeInAppended(object);
    if (mAutoMark)
        markObject(object, true);
}

// Brings the cache up to date for one appended member without a walk. It relies on mPositionSum
// and mBounds still describing the other members, which addObject has checked. Divisor and box
// centre are formed as in refreshCentroid, so both ways give the same values.
void WorldEditorSelection::takeInAppended(SimObject* object)
{
    if (auto* scene = dynamic_cast<SceneObject*>(object))
        takeInSceneMember(*scene);
    mCentroid = mPositionSum / static_cast<float>(size());
    mBoxCentroid = (mBounds.minExtents + mBounds.maxExtents) * 0.5f;
    mCentroidValid = true;
}

// The step shared by the full walk and the fold: adds the position to the running sum and widens
// the world box. It can only grow the bounds and set mGlobalBounds, never take a member back out,
// which is why a removal needs a new walk.
void WorldEditorSelection::takeInSceneMember(SceneObject& object)
{
    mPositionSum += object.getPosition();
    const Box3F& box = object.getWorldBox();
    mBounds.minExtents.set(std::min(mBounds.minExtents.x, box.minExtents.x),
                           std::min(mBounds.minExtents.y, box.minExtents.y),
                           std::min(mBounds.minExtents.z, box.minExtents.z));
    mBounds.maxExtents.set(std::max(mBounds.maxExtents.x, box.maxExtents.x),
                           std::max(mBounds.maxExtents.y, box.maxExtents.y),
                           std::max(mBounds.maxExtents.z, box.maxExtents.z));
    if (object.isGlobalBounds())
        mGlobalBounds = true;
}

// Does nothing on a locked set or for an object not held. The mark is taken off after the object
// has left, so onUnselected finds the set already without it.
void WorldEditorSelection::removeObject(SimObject* object)
{
    if (isLocked() || !holdsObject(object))
        return;
    mCentroidValid = false;
    SimSet::removeObject(object);
    if (mAutoMark)
        markObject(object, false);
}

void WorldEditorSelection::onDeleteNotify(SimObject* object)
{
    // A deleted object leaves even a locked set: the lock refuses requests,
    // it cannot keep a dangling member.
    if (!isMember(object))
        return;
    // Calls the base class directly because this class's removeObject would refuse while the set
    // is locked.
    mCentroidValid = false;
    SimSet::removeObject(object);
    if (mAutoMark)
        markObject(object, false);
    // Sent last, when the set no longer lists the object. Listeners get the id rather than a
    // pointer, since the object is about to go.
    mDeletedMemberSignal.notify(this, object->getId());
}

// Rebuilds the position sum, centroid, bounds and global-bounds flag in one walk, unless the cache
// is still marked valid. The getters call it first, so a change made through this class costs
// nothing until a value is read.
void WorldEditorSelection::refreshCentroid()
{
    if (mCentroidValid)
        return;
    // Resolving comes before the flag is set, so that members arriving this way are part of the
    // walk below.
    if (getUnresolvedCount() != 0)
        resolvePersistentIds();
    mCentroidValid = true;
    // Noted for addObject, which compares it with the current count to learn whether a watched
    // object has moved since this walk.
    mPlacementsAtWalk = SceneObject::watchedPlacementChanges();
    mGlobalBounds = false;
    mCentroid.set(0.0f, 0.0f, 0.0f);
    mPositionSum.set(0.0f, 0.0f, 0.0f);
    mBounds = Box3F(Point3F(kEmptyBound, kEmptyBound, kEmptyBound),
                    Point3F(-kEmptyBound, -kEmptyBound, -kEmptyBound));
    // An empty set keeps the origin as its centroid and the inverted box as its bounds; leaving
    // here also avoids a division by zero below.
    if (empty())
        return;
    forEachScene(*this, [this](SceneObject& object) { takeInSceneMember(object); });
    mCentroid = mPositionSum / static_cast<float>(size());
    mBoxCentroid = (mBounds.minExtents + mBounds.maxExtents) * 0.5f;
}

const Point3F& WorldEditorSelection::getCentroid()
{
    refreshCentroid();
    return mCentroid;
}

const Point3F& WorldEditorSelection::getBoxCentroid()
{
    refreshCentroid();
    return mBoxCentroid;
}

const Box3F& WorldEditorSelection::getBounds()
{
    refreshCentroid();
    return mBounds;
}

bool WorldEditorSelection::containsGlobalBounds()
{
    refreshCentroid();
    return mGlobalBounds;
}

// The middle of the box's underside: with z running from 2 to 6 the box centre lies at 4, and
// taking off half the height of 4 gives 2.
Point3F WorldEditorSelection::getBottomCenter()
{
    refreshCentroid();
    Point3F bottom = mBoxCentroid;
    bottom.z -= (mBounds.maxExtents.z - mBounds.minExtents.z) * 0.5f;
    return bottom;
}

// Remembers the present centroid as the reference for the next centroidMoved, which compares
// against it exactly, without a tolerance.
void WorldEditorSelection::storeCentroid()
{
    refreshCentroid();
    mStoredCentroid = mCentroid;
}

bool WorldEditorSelection::centroidMoved()
{
    refreshCentroid();
    // Written so that a NaN component counts as moved.
    return !(mCentroid.x == mStoredCentroid.x) || !(mCentroid.y == mStoredCentroid.y) ||
           !(mCentroid.z == mStoredCentroid.z);
}

// Moves each scene member by delta and keeps its rotation. With a grid size, the new position
// itself is snapped, not the delta, so members off the grid may shift by different amounts.
void WorldEditorSelection::offset(const Point3F& delta, float gridSize)
{
    forEachScene(*this,
                 [&](SceneObject& object)
                 {
                     Point3F position = object.getPosition() + delta;
                     // fmod keeps the sign of its first argument, so snapping goes towards zero:
                     // with a grid of 2, 5.7 becomes 4 and -5.7 becomes -4. A grid size of 0 is
                     // excluded because fmod would give NaN.
                     if (gridSize != 0.0f)
                         position.set(position.x - std::fmod(position.x, gridSize),
                                      position.y - std::fmod(position.y, gridSize),
                                      position.z - std::fmod(position.z, gridSize));
                     object.setTransform(withPosition(object.getTransform(), position));
                 });
    mCentroidValid = false;
}

// Shifts the members together so that the chosen reference point lands on position, keeping their
// distances from one another. The grid size passed on is 0, since snapping would move the
// reference off its target.
void WorldEditorSelection::moveCentroidTo(bool useBoxCentre, const Point3F& position)
{
    refreshCentroid();
    // Members with global bounds make the box centre useless as a handle, so the centroid is used
    // whatever the caller asked for.
    const Point3F reference = mGlobalBounds ? mCentroid : (useBoxCentre ? mBoxCentroid : mCentroid);
    offset(position - reference, 0.0f);
}

// Gives every scene member the rotation of matrix while it stays where it is; the translation in
// matrix is ignored.
void WorldEditorSelection::setOrientation(const MatrixF& matrix)
{
    forEachScene(*this, [&](SceneObject& object)
                 { object.setTransform(withPosition(matrix, object.getPosition())); });
    mCentroidValid = false;
}

// The rotation is multiplied on the right, so each object turns about its own axes and its own
// origin.
void WorldEditorSelection::rotateLocal(const Point3F& angles)
{
    const MatrixF rotation(angles);
    forEachScene(*this, [&](SceneObject& object) { object.setTransform(object.getTransform() * rotation); });
    // The positions stay but the world boxes turn: cached bounds and box
    // centre would place the gizmo and the next drop by the old boxes.
    mCentroidValid = false;
}

// A single member turns about its own axes, several turn together about the world axes; in both
// cases centre is the fixed point.
void WorldEditorSelection::rotateAbout(const Point3F& angles, const Point3F& centre)
{
    const MatrixF rotation(angles);
    if (size() == 1)
    {
        if (auto* object = dynamic_cast<SceneObject*>(first()))
        {
            // The offset to the centre is brought into the object's own space. The product below
            // then moves to that point, rotates and moves back, which leaves the centre in place
            // while the object swings round it.
            Point3F local = centre - object->getPosition();
            object->getWorldTransform().mulV(local);
            MatrixF toCentre(true);
            toCentre.setPosition(local);
            MatrixF back(true);
            back.setPosition(-local);
            object->setTransform(object->getTransform() * toCentre * rotation * back);
        }
    }
    else
    {
        forEachScene(*this,
                     [&](SceneObject& object)
                     {
                         // The translation is cleared before multiplying, so the rotation acts on
                         // the orientation alone; the position is worked out separately below.
                         MatrixF turned =
                             rotation * withPosition(object.getTransform(), Point3F(0.0f, 0.0f, 0.0f));
                         // The offset is rotated and added back to the centre: an object 2 units
                         // from the centre is still 2 units away afterwards.
                         Point3F offsetFromCentre = object.getPosition() - centre;
                         rotation.mulV(offsetFromCentre);
                         turned.setPosition(centre + offsetFromCentre);
                         // Takes out the rounding error that repeated turns would otherwise build
                         // up in the rotation axes.
                         turned.normalize();
                         object.setTransform(turned);
                     });
    }
    mCentroidValid = false;
}

// Replaces the rotation outright, where rotateLocal adds to it, so calling it twice with the same
// angles changes nothing further.
void WorldEditorSelection::setRotation(const Point3F& angles)
{
    forEachScene(*this,
                 [&](SceneObject& object) { object.setTransform(MatrixF(angles, object.getPosition())); });
    // As rotateLocal: the world boxes change, so the cached bounds go.
    mCentroidValid = false;
}

// Multiplies each object's scale in place; positions stay, so the gaps between objects change.
void WorldEditorSelection::scaleEach(const Point3F& factors)
{
    forEachScene(*this,
                 [&](SceneObject& object)
                 {
                     Point3F scale = object.getScale();
                     scale.set(std::clamp(scale.x * factors.x, kMinScale, kMaxScale),
                               std::clamp(scale.y * factors.y, kMinScale, kMaxScale),
                               std::clamp(scale.z * factors.z, kMinScale, kMaxScale));
                     object.setScale(scale);
                 });
    mCentroidValid = false;
}

// Scales the members as one body: each object's scale and its distance from centre change by the
// same ratio on each axis.
void WorldEditorSelection::scaleAbout(const Point3F& factors, const Point3F& centre)
{
    forEachScene(*this,
                 [&](SceneObject& object)
                 {
                     const Point3F oldScale = object.getScale();
                     Point3F scale(std::clamp(oldScale.x * factors.x, kMinScale, kMaxScale),
                                   std::clamp(oldScale.y * factors.y, kMinScale, kMaxScale),
                                   std::clamp(oldScale.z * factors.z, kMinScale, kMaxScale));
                     object.setScale(scale);
                     // Reads the scale back because an object may not accept it. One that kept
                     // another scale is left where it stands, as moving it would spread the group
                     // without resizing the object.
                     const Point3F now = object.getScale();
                     if (std::fabs(now.x - scale.x) > 1e-4f || std::fabs(now.y - scale.y) > 1e-4f ||
                         std::fabs(now.z - scale.z) > 1e-4f)
                         return;
                     const Point3F from = object.getPosition() - centre;
                     // Uses the ratio really reached, not the factor asked for. An old scale of
                     // 500 with factor 4 is limited to 1000, so the ratio is 2 and an offset of 3
                     // becomes 6.
                     const Point3F position(centre.x + scale.x / oldScale.x * from.x,
                                            centre.y + scale.y / oldScale.y * from.y,
                                            centre.z + scale.z / oldScale.z * from.z);
                     object.setTransform(withPosition(object.getTransform(), position));
                 });
    // The members moved: a cache kept would hide the move from
    // centroidMoved and the centroid callback.
    mCentroidValid = false;
}

void WorldEditorSelection::setScaleAll(const Point3F& scale)
{
    forEachScene(*this, [&](SceneObject& object) { object.setScale(scale); });
    mCentroidValid = false;
}

// The given scale is at once the new scale and the multiplier of the offset from centre. Unlike in
// scaleAbout, the old scale plays no part: an object 3 units away given scale 2 ends 6 units away,
// whatever its scale was.
void WorldEditorSelection::setScaleAbout(const Point3F& scale, const Point3F& centre)
{
    forEachScene(*this,
                 [&](SceneObject& object)
                 {
                     const Point3F from = object.getPosition() - centre;
                     const Point3F position(from.x * scale.x + centre.x, from.y * scale.y + centre.y,
                                            from.z * scale.z + centre.z);
                     object.setTransform(withPosition(object.getTransform(), position));
                     object.setScale(scale);
                 });
    // The members moved and grew: as scaleAbout, the cache goes.
    mCentroidValid = false;
}

// Adds delta to each object's size in world units, measured along the object's own axes, by
// converting it into a scale. Objects with global bounds are left out, having no size of their own
// to grow.
void WorldEditorSelection::growSize(const Point3F& delta)
{
    forEachScene(*this,
                 [&](SceneObject& object)
                 {
                     if (object.isGlobalBounds())
                         return;
                     const Box3F& box = object.getObjBox();
                     Point3F scale = object.getScale();
                     const float extents[3] = {box.maxExtents.x - box.minExtents.x,
                                               box.maxExtents.y - box.minExtents.y,
                                               box.maxExtents.z - box.minExtents.z};
                     // Pointers into scale let one loop treat the three axes alike and write the
                     // results straight back.
                     float* axes[3] = {&scale.x, &scale.y, &scale.z};
                     const float deltas[3] = {delta.x, delta.y, delta.z};
                     for (int axis = 0; axis < 3; ++axis)
                     {
                         // A flat axis has no size to grow from.
                         const float extent = extents[axis] * *axes[axis];
                         // For example, a box 2 wide at scale 1.5 measures 3. Growing it by 1
                         // gives 4 / 3 * 1.5 = 2, and 2 times 2 is the wanted 4.
                         if (extent == 0.0f)
                             continue;
                         *axes[axis] = (extent + deltas[axis]) / extent * *axes[axis];
                     }
                     object.setScale(scale);
                 });
    mCentroidValid = false;
}

// Sets the scale so that the object box measures size along the object's own axes; the previous
// scale does not matter. A box 4 wide fitted to 10 gets scale 2.5, while a flat axis keeps the
// scale it had.
void WorldEditorSelection::fitSize(const Point3F& size)
{
    forEachScene(*this,
                 [&](SceneObject& object)
                 {
                     if (object.isGlobalBounds())
                         return;
                     const Box3F& box = object.getObjBox();
                     Point3F scale = object.getScale();
                     const float extents[3] = {box.maxExtents.x - box.minExtents.x,
                                               box.maxExtents.y - box.minExtents.y,
                                               box.maxExtents.z - box.minExtents.z};
                     float* axes[3] = {&scale.x, &scale.y, &scale.z};
                     const float sizes[3] = {size.x, size.y, size.z};
                     for (int axis = 0; axis < 3; ++axis)
                         if (extents[axis] != 0.0f)
                             *axes[axis] = sizes[axis] / extents[axis];
                     object.setScale(scale);
                 });
    mCentroidValid = false;
}

// Pairs with restoreCollision. Both act on the members present at the time of the call, so the
// membership should stay the same between the two.
void WorldEditorSelection::suspendCollision()
{
    forEachScene(*this, [](SceneObject& object) { object.suspendCollision(); });
}

void WorldEditorSelection::restoreCollision()
{
    forEachScene(*this, [](SceneObject& object) { (void)object.resumeCollision(); });
}

// Copies transform and scale from each server object straight to its ghost in this process. It
// does nothing for members without a counterpart.
void WorldEditorSelection::syncClientTransforms()
{
    forEachScene(*this,
                 [](SceneObject& object)
                 {
                     if (SceneObject* ghost = getClientCounterpart(&object))
                     {
                         ghost->setTransform(object.getTransform());
                         ghost->setScale(object.getScale());
                     }
                 });
}

// ---- Script methods -------------------------------------------------------

namespace
{
// Gives null for a null object or one of another class; the script methods then return an empty
// result or do nothing.
WorldEditorSelection* selectionSelf(SimObject* object)
{
    return dynamic_cast<WorldEditorSelection*>(object);
}

} // namespace

// %g keeps six significant digits, so 1234.5678 reads 1234.57 in script. Three such numbers fit
// easily into the 256 characters reserved.
const char* WorldEditorSelection::formatPoint(const Point3F& point)
{
    char* text = Con::reserveReturnText(256);
    std::snprintf(text, 256, "%g %g %g", point.x, point.y, point.z);
    return text;
}

namespace
{
/// The set named or numbered by text, or null.
SimSet* findSet(const char* text)
{
    return dynamic_cast<SimSet*>(Sim::lookupObject(text));
}
} // namespace

ConsoleMethod(WorldEditorSelection, containsGlobalBounds, bool, 2, 2,
              "() True if an object with global bounds is contained in the selection.")
{
    WorldEditorSelection* self = selectionSelf(object);
    return self && self->containsGlobalBounds();
}

// Returns the mean, not the median: the sum of the positions divided by the member count.
ConsoleMethod(WorldEditorSelection, getCentroid, const char*, 2, 2,
              "() Return the median of all object positions in the selection.")
{
    WorldEditorSelection* self = selectionSelf(object);
    return self ? WorldEditorSelection::formatPoint(self->getCentroid()) : "";
}

ConsoleMethod(WorldEditorSelection, getBoxCentroid, const char*, 2, 2,
              "() Return the center of the bounding box around the selection.")
{
    WorldEditorSelection* self = selectionSelf(object);
    return self ? WorldEditorSelection::formatPoint(self->getBoxCentroid()) : "";
}

// The first script argument is argv[2], so the counts 3 and 4 mean a required delta and an
// optional grid size.
ConsoleMethod(WorldEditorSelection, offset, void, 3, 4,
              "( vector delta, float gridSnap=0 ) Move all objects in the selection by the given delta.")
{
    WorldEditorSelection* self = selectionSelf(object);
    if (!self)
        return;
    Point3F delta(0.0f, 0.0f, 0.0f);
    // Components the text does not hold stay 0.
    (void)std::sscanf(argv[2].getText(), "%g %g %g", &delta.x, &delta.y, &delta.z);
    const float gridSize = argc > 3 ? static_cast<float>(argv[3].getFloat()) : 0.0f;
    self->offset(delta, gridSize);
    // offset changes only the members themselves, so their ghosts are brought along here.
    self->syncClientTransforms();
}

// Duplicates and objects the selection may not hold are dropped by addObject without a message;
// only an unknown set gives an error line.
ConsoleMethod(WorldEditorSelection, union, void, 3, 3,
              "( SimSet set ) Add all objects in the given set to this selection.")
{
    WorldEditorSelection* self = selectionSelf(object);
    if (!self)
        return;
    SimSet* set = findSet(argv[2].getText());
    if (!set)
    {
        Con::errorLine("WorldEditorSelection::union - no SimSet '%s'", argv[2].getText());
        return;
    }
    // The size is read anew on each pass. Given the selection itself the loop still ends, because
    // addObject refuses members already held.
    for (std::uint32_t i = 0; i < set->size(); ++i)
        self->addObject(set->at(i));
}

ConsoleMethod(WorldEditorSelection, subtract, void, 3, 3,
              "( SimSet set ) Remove all objects in the given set from this selection.")
{
    WorldEditorSelection* self = selectionSelf(object);
    if (!self)
        return;
    SimSet* set = findSet(argv[2].getText());
    if (!set)
    {
        Con::errorLine("WorldEditorSelection::subtract - no SimSet '%s'", argv[2].getText());
        return;
    }
    // The members as they stand: subtracting the selection from itself
    // shrinks the very set being walked.
    const std::vector<SimObjectPtr<SimObject>> members(set->begin(), set->end());
    // Removing a member runs its onUnselected, which may delete others in the list; their
    // references then read as null and are skipped.
    for (const SimObjectPtr<SimObject>& member : members)
        if (member)
            self->removeObject(member.getPointer());
}
