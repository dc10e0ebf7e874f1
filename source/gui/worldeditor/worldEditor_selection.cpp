// The world editor's operations on its selection as a whole: copy, cut and
// paste through the copy buffer, drops by the drop rule, the terrain snap,
// hiding, locking and aligning.
#include "gui/worldeditor/worldEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "gui/worldeditor/meUndoActions.h"
#include "math/mathUtils.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"

namespace
{
// Mask of the terrain probe in snapToTerrain, shared by its box sweep and its ray.
constexpr std::uint32_t kTerrainMask = 0x4;
// Mask of the downward ray of DropBelowSelection. It contains the terrain bit (0x104 & 0x4 is
// 0x4), so that drop lands on terrain as well as on objects that carry the other bit.
constexpr std::uint32_t kDropBelowMask = 0x104;

// The result is null both when nothing has that name and when the named object is no UndoManager,
// so callers test it before they build an action.
UndoManager* findUndoManager()
{
    return dynamic_cast<UndoManager*>(Sim::lookupObject("EUndoManager"));
}

/// The group a member stands for: itself when it is a group, else its group.
SimGroup* groupOf(SimObject* object)
{
    // A selected group answers with itself and not with its parent, so a paste made while it is
    // selected goes inside it.
    if (auto* group = dynamic_cast<SimGroup*>(object))
        return group;
    // This may be null, for an object that is in no group.
    return object->getGroup();
}

/// The group every member of the selection stands for, or null.
SimGroup* commonGroup(WorldEditorSelection* selection)
{
    if (!selection || selection->empty())
        return nullptr;
    SimGroup* common = groupOf(selection->first());
    // One member that stands for another group is enough for null. If the first member has no
    // group the result is null too; the paste treats both cases alike and uses its default target.
    for (SimObject* member : *selection)
        if (groupOf(member) != common)
            return nullptr;
    return common;
}

/// True when a group of the object's chain of parent groups is group.
bool isBelowGroup(const SimObject* object, const SimGroup* group)
{
    // The walk starts at the object's own group, so a group does not count as being below itself.
    for (SimGroup* parent = object->getGroup(); parent; parent = parent->getGroup())
        if (parent == group)
            return true;
    return false;
}

// Axis 0 is x, 1 is y and every other number reads z, so the align methods check the range before
// they call this.
float axisOf(const Point3F& point, std::int32_t axis)
{
    return axis == 0 ? point.x : (axis == 1 ? point.y : point.z);
}

// The axis numbers must map as in axisOf, since alignment reads a coordinate with one and writes
// it back with the other.
void setAxis(Point3F& point, std::int32_t axis, float value)
{
    (axis == 0 ? point.x : (axis == 1 ? point.y : point.z)) = value;
}
} // namespace

bool WorldEditor::copySelection(WorldEditorSelection* selection)
{
    // A copy replaces the buffer and never adds to it. A null selection therefore leaves it empty
    // and still counts as success.
    mCopyBuffer.clear();
    if (!selection)
        return true;
    for (SimObject* member : *selection)
    {
        // The buffer holds saved state instead of object pointers. That lets cutSelection delete
        // the originals, and lets the same buffer be pasted more than once, as pasting does not
        // clear it.
        auto memento = std::make_unique<SimObjectMemento>();
        memento->save(member);
        mCopyBuffer.push_back(std::move(memento));
    }
    return true;
}

bool WorldEditor::cutSelection(WorldEditorSelection* selection)
{
    if (!selection || selection->empty())
        return false;
    // The copy has to come before the deletions, because a memento is saved from the live member.
    // It also comes before the manager lookup, so a cut that fails there has already replaced the
    // buffer.
    copySelection(selection);
    UndoManager* manager = findUndoManager();
    if (!manager)
    {
        Con::errorLine("WorldEditor::cutSelection() - EUndoManager not found!");
        return false;
    }
    // One action collects every deletion, so the whole cut is a single undo step.
    auto* action = new MEDeleteUndoAction("Delete Object");
    // The members are taken from a copy of the list: a locked selection
    // never empties, and each deletion changes the list.
    const std::vector<SimObjectPtr<SimObject>> members(selection->begin(), selection->end());
    for (const SimObjectPtr<SimObject>& member : members)
        if (SimObject* object = member.getPointer())
            action->deleteObject(object);
    action->addToManager(manager);
    mIsDirty = true;
    return true;
}

bool WorldEditor::pasteSelection(bool drop)
{
    WorldEditorSelection* selection = getActiveSelection();
    if (!selection)
        return false;
    // This must be read before clearSelection, which empties the list that the common group is
    // worked out from.
    SimGroup* common = commonGroup(selection);
    clearSelection();
    UndoManager* manager = findUndoManager();
    if (!manager)
    {
        Con::errorLine("WorldEditor::pasteSelection() - EUndoManager not found!");
        return false;
    }
    // The target group is the one named by the script method getNewObjectGroup, if there is one,
    // and otherwise MissionGroup.
    SimGroup* target = nullptr;
    if (isMethod("getNewObjectGroup"))
    {
        const char* argv[2] = {"getNewObjectGroup", getIdString()};
        const String name = Con::executeTexts(this, 2, argv).getText();
        if (!name.isEmpty())
        {
            // A name that finds no group is reported but does not stop the paste; target stays
            // null and the fallback below applies.
            target = dynamic_cast<SimGroup*>(Sim::lookupObject(name.c_str()));
            if (!target)
                Con::errorLine("WorldEditor::pasteSelection() - no SimGroup called '%s'", name.c_str());
        }
    }
    if (!target)
        target = dynamic_cast<SimGroup*>(Sim::lookupObject("MissionGroup"));
    if (!target)
    {
        Con::errorLine("WorldEditor::pasteSelection() - MissionGroup not found");
        return false;
    }
    auto* action = new MECreateUndoAction("Paste");
    for (const std::unique_ptr<SimObjectMemento>& memento : mCopyBuffer)
    {
        SimObject* made = memento->restore();
        auto* object = dynamic_cast<SceneObject*>(made);
        if (!object)
            continue;
        // If the old selection stood for one group other than the target, the pasted objects join
        // that group. Otherwise an object restored into a direct child group of the target stays
        // there, and the rest go into the target itself.
        if (common && common != target)
            common->addObject(object);
        else if (!(object->getGroup() && object->getGroup()->getGroup() == target))
            target->addObject(object);
        action->addObject(object);
        // While the selection is locked, pasted objects are still created and recorded for undo,
        // but they are not selected and onSelect is not raised.
        if (!mSelectionLocked)
        {
            if (WorldEditorSelection* active = getActiveSelection())
                active->addObject(object);
            raiseWithId("onSelect", object);
        }
    }
    // The drop below goes through the overload that takes a selection, which records no undo, so a
    // paste with its drop adds just this one step.
    action->addToManager(manager);
    if (drop)
        if (WorldEditorSelection* active = getActiveSelection())
            dropSelection(active);
    if (WorldEditorSelection* active = getActiveSelection(); active && !active->empty())
    {
        // Sixteen characters are enough for the longest 32-bit number, "-2147483648", which takes
        // twelve with its terminator.
        char id[16];
        std::snprintf(id, sizeof id, "%d", static_cast<int>(active->first()->getId()));
        raise(callbackTarget(), "onClick", id);
    }
    mIsDirty = true;
    return true;
}

void WorldEditor::dropSelection(bool skipUndo)
{
    WorldEditorSelection* selection = getActiveSelection();
    if (!selection || selection->empty())
        return;
    // The undo state has to be taken before anything moves, or it would record the dropped
    // positions.
    if (!skipUndo)
        createUndo(selection, "World Editor Action");
    // The pointer argument selects the other overload; it would reach this one only by conversion
    // to bool.
    dropSelection(selection);
    if (WorldEditorSelection* still = getActiveSelection(); still && still->centroidMoved())
        raise(this, "onSelectionCentroidChanged");
}

// Picks the point of the selection that a drop puts on its destination. The bottom centre makes
// objects stand on a surface instead of sinking in to their middle; it is passed over when the
// selection contains global bounds, and a centroid serves instead.
Point3F WorldEditor::dropReference(WorldEditorSelection& selection, bool useBottom)
{
    if (useBottom && mDropAtBounds && !selection.containsGlobalBounds())
        return selection.getBottomCenter();
    if (mObjectsUseBoxCenter)
        return selection.getBoxCentroid();
    return selection.getCentroid();
}

void WorldEditor::dropSelection(WorldEditorSelection* selection)
{
    if (!selection || selection->empty())
        return;
    mIsDirty = true;
    // The reference points below are read from the selection, so its centroid is brought up to
    // date first.
    selection->refreshCentroid();
    const Point3F camera = lastCameraPosition;
    const float grid = gridStep();
    switch (mDropType)
    {
    case DropAtOrigin:
        // offset takes a displacement, so each case passes destination minus reference. Here the
        // destination is zero: a reference at (5, 2, 1) gives a move of (-5, -2, -1).
        selection->offset(-dropReference(*selection, true), grid);
        break;
    case DropAtCamera:
        selection->offset(camera - dropReference(*selection, true), grid);
        break;
    case DropAtCameraWithRot:
        selection->offset(camera - dropReference(*selection, true), grid);
        // The turn follows the move, so the reference above was measured on the selection as it
        // stood before turning.
        selection->setOrientation(lastCameraMatrix);
        break;
    case DropBelowCamera:
        // With the camera at height 30 and an offset of 10, the reference point ends at height 20.
        selection->offset(
            camera - dropReference(*selection, true) - Point3F(0.0f, 0.0f, mDropBelowCameraOffset), grid);
        break;
    case DropAtScreenCenter:
    {
        // A control's position is relative to its parent, so the parents' positions are summed to
        // get screen coordinates. A control at (10, 20) in a root at (100, 50), with an extent of
        // 800 by 600, has its centre at (510, 370).
        Point2I centre = getPosition();
        for (GuiControl* parent = getParent(); parent; parent = parent->getParent())
        {
            centre.x += parent->getPosition().x;
            centre.y += parent->getPosition().y;
        }
        centre.x += getExtent().x / 2;
        centre.y += getExtent().y / 2;
        const Box3F& bounds = selection->getBounds();
        // Half the box diagonal is the radius of a sphere around the bounds: a box of 2 by 2 by 1
        // has a diagonal of 3 and a radius of 1.5.
        const float radius = (bounds.maxExtents - bounds.minExtents).length() * 0.5f;
        float distance = calculateViewDistance(radius) * mDropAtScreenCenterScalar;
        // Written as a negated comparison so that a distance that is not a number is replaced by
        // the maximum too, along with one that is too large.
        if (!(distance <= mDropAtScreenCenterMax))
            distance = mDropAtScreenCenterMax;
        Point3F world;
        Point3F direction;
        if (unproject(Point3F(static_cast<float>(centre.x), static_cast<float>(centre.y), 1.0f), &world))
            direction = world - camera;
        else
            // Without a rendered frame the view's centre is straight ahead.
            direction = lastCameraMatrix.getColumn3F(1);
        const float length = direction.length();
        // A direction of almost no length is left as it is, which avoids dividing by zero.
        if (length > 0.0001f)
            direction /= length;
        // The box centroid is used whatever the reference settings say, because the aim is to
        // centre the bounds in the view.
        selection->offset(camera + direction * distance - selection->getBoxCentroid(), grid);
        break;
    }
    // Objects stay where they are, so a paste with this drop type keeps the positions that were
    // copied.
    case DropAtCentroid:
        break;
    case DropToTerrain:
        // The drop type asks for the snap outright, so it is forced even when mStickToGround is
        // off.
        snapToTerrain(selection, true);
        break;
    case DropBelowSelection:
    {
        const Point3F start = dropReference(*selection, true);
        const Point3F end = start - Point3F(0.0f, 0.0f, 4000.0f);
        RayHitInfo hit;
        // The selection's own collision is off during the cast, or the ray could hit the very
        // objects being dropped. It must be restored whether or not something was hit.
        selection->suspendCollision();
        const bool found = gServerContainer.castRay(start, end, kDropBelowMask, &hit);
        selection->restoreCollision();
        if (found)
            selection->offset(hit.point - start, grid);
        break;
    }
    default:
        break;
    }
    selection->syncClientTransforms();
}

void WorldEditor::snapToTerrain(WorldEditorSelection* selection, bool force)
{
    // Cleared before the early return, so a call that does nothing cannot leave the flag of an
    // earlier snap standing.
    mTerrainSnapped = false;
    if ((!mStickToGround && !force) || !selection || selection->empty() || selection->containsGlobalBounds())
        return;
    const Point3F reference = dropReference(*selection, true);
    // The probe runs upward, from 2000 units below the reference to 2000 above, so it also finds
    // terrain that lies over the selection. A reference at height 50 is probed from -1950 to 2050.
    const Point3F start = reference - Point3F(0.0f, 0.0f, 2000.0f);
    const Point3F end = reference + Point3F(0.0f, 0.0f, 2000.0f);
    RayHitInfo hit;
    selection->suspendCollision();
    const bool found = mBoundingBoxCollision ? gServerContainer.collideBox(start, end, kTerrainMask, &hit)
                                             : gServerContainer.castRay(start, end, kTerrainMask, &hit);
    selection->restoreCollision();
    if (!found)
        return;
    mTerrainSnapped = true;
    selection->offset(hit.point - reference, gridStep());
    if (mTerrainSnapAlignment == AlignNone)
        return;
    // The hit normal gives the base orientation, and the rotation for the chosen alignment is
    // multiplied on its right to select which object axis follows the normal.
    MatrixF orientation(true);
    MathUtils::orientationFromDirection(orientation, hit.normal);
    selection->setOrientation(orientation * alignmentRotation(mTerrainSnapAlignment));
}

void WorldEditor::hideObject(SceneObject* object, bool hide)
{
    if (!object)
        return;
    // The client counterpart is changed along with the object itself, so that the two agree; it
    // may be absent.
    if (SceneObject* ghost = WorldEditorSelection::getClientCounterpart(object))
        ghost->setHidden(hide);
    object->setHidden(hide);
}

void WorldEditor::hideSelection(bool hide)
{
    WorldEditorSelection* selection = getActiveSelection();
    auto* mission = dynamic_cast<SimGroup*>(Sim::lookupObject("MissionGroup"));
    if (!selection || !mission)
        return;
    // Members that are not scene objects, or that lie outside MissionGroup, are passed over
    // without a message.
    for (SimObject* member : *selection)
        if (auto* object = dynamic_cast<SceneObject*>(member); object && isBelowGroup(object, mission))
            hideObject(object, hide);
}

void WorldEditor::lockSelection(bool lock)
{
    if (WorldEditorSelection* selection = getActiveSelection())
        for (SimObject* member : *selection)
            member->setLocked(lock);
}

// Values 0 to 2 align the maximum sides on x, y and z, and 3 to 5 the minimum sides, so 4 means
// the minimum y side. Only a value outside that range returns false; with fewer than two members
// there is nothing to do, and that is success.
bool WorldEditor::alignByBounds(std::int32_t boundsAxis)
{
    if (boundsAxis < 0 || boundsAxis > 5)
        return false;
    WorldEditorSelection* selection = getActiveSelection();
    if (!selection || selection->size() < 2)
        return true;
    const bool alignMax = boundsAxis < 3;
    const std::int32_t axis = alignMax ? boundsAxis : boundsAxis - 3;
    const auto side = [&](const SceneObject& object)
    {
        const Box3F& box = object.getWorldBox();
        return axisOf(alignMax ? box.maxExtents : box.minExtents, axis);
    };
    SceneObject* extreme = nullptr;
    // The object that reaches furthest sets the line for the others. On a tie the earlier member
    // stays, since the comparison is strict.
    for (SimObject* member : *selection)
        if (auto* object = dynamic_cast<SceneObject*>(member))
            if (!extreme || (alignMax ? side(*object) > side(*extreme) : side(*object) < side(*extreme)))
                extreme = object;
    if (!extreme)
        return true;
    createUndo(selection, "Align By Bounds");
    const float target = side(*extreme);
    for (SimObject* member : *selection)
    {
        auto* object = dynamic_cast<SceneObject*>(member);
        if (!object || object == extreme)
            continue;
        MatrixF transform = object->getTransform();
        Point3F position = transform.getPosition();
        // The position moves by the gap between the two sides, because the origin need not lie on
        // the side. With a target of 7, a side at 3 and a position of 1, the new position is 5.
        setAxis(position, axis, axisOf(position, axis) + target - side(*object));
        transform.setPosition(position);
        object->setTransform(transform);
    }
    // The objects were moved directly and not through the selection, so it has to be told that its
    // centroid is out of date.
    selection->markCentroidStale();
    return true;
}

bool WorldEditor::alignByAxis(std::int32_t axis)
{
    if (axis < 0 || axis > 2)
        return false;
    WorldEditorSelection* selection = getActiveSelection();
    if (!selection || selection->size() < 2)
        return true;
    // The first member supplies the coordinate, so without a scene object there the method stops
    // before it records an undo step.
    auto* first = dynamic_cast<SceneObject*>(selection->first());
    if (!first)
        return false;
    createUndo(selection, "Align By Axis");
    const float value = axisOf(first->getPosition(), axis);
    for (SimObject* member : *selection)
    {
        auto* object = dynamic_cast<SceneObject*>(member);
        if (!object)
            continue;
        MatrixF transform = object->getTransform();
        Point3F position = transform.getPosition();
        // Origins are lined up here, not box sides, so objects of different sizes may still have
        // uneven edges.
        setAxis(position, axis, value);
        transform.setPosition(position);
        object->setTransform(transform);
    }
    selection->markCentroidStale();
    return true;
}

// ---- Numeric transforms ------------------------------------------------------

void WorldEditor::transformSelection(bool position, const Point3F& point, bool relativePos, bool rotate,
                                     const Point3F& rotation, bool relativeRot, bool rotLocal,
                                     std::int32_t scaleType, const Point3F& scale, bool sRelative, bool sLocal)
{
    WorldEditorSelection* selection = getActiveSelection();
    if (!selection || selection->empty())
        return;
    createUndo(selection, "Transform Selection");

    if (position)
    {
        // A relative move is a displacement and goes through the grid step. An absolute one is
        // turned into a displacement from the centroid, with 0 passed as the step: from a centroid
        // at x 4 to a point at x 10 is a move of 6.
        if (relativePos)
            selection->offset(point, gridStep());
        else
            selection->offset(point - getSelectionCentroid(), 0.0f);
    }

    if (rotate)
    {
        // Read after the move, so the turn pivots on the selection's new place. Scaling below
        // reads its centre again for the same reason.
        const Point3F centre = getSelectionCentroid();
        if (relativeRot && rotLocal)
            selection->rotateLocal(rotation);
        else if (relativeRot)
            selection->rotateAbout(rotation, centre);
        else if (rotLocal)
            selection->setRotation(rotation);
    }

    // Type 1 scales by factors and type 2 works on sizes; other values leave the scale alone.
    if (scaleType == 1)
    {
        const Point3F centre = getSelectionCentroid();
        if (sRelative && sLocal)
            selection->scaleEach(scale);
        else if (sRelative)
            selection->scaleAbout(scale, centre);
        else if (sLocal)
            selection->setScaleAll(scale);
        else
            selection->setScaleAbout(scale, centre);
    }
    else if (scaleType == 2)
    {
        selection->refreshCentroid();
        // Sizes mean nothing for an object as large as the world; leave the
        // rest of the command to the step already recorded.
        if (selection->containsGlobalBounds())
            return;
        if (sRelative)
            selection->growSize(scale);
        else
            selection->fitSize(scale);
    }

    selection->syncClientTransforms();
    if (selection->centroidMoved())
        raise(this, "onSelectionCentroidChanged");
    if (isMethod("onEndDrag") && !selection->empty())
        raise(callbackTarget(), "onEndDrag", selection->first()->getIdString());
}

void WorldEditor::resetSelectedRotation()
{
    WorldEditorSelection* selection = getActiveSelection();
    if (!selection)
        return;
    for (SimObject* member : *selection)
        if (auto* object = dynamic_cast<SceneObject*>(member))
        {
            // An identity matrix with the old position put back drops the rotation and keeps the
            // object in place.
            MatrixF transform(true);
            transform.setPosition(object->getPosition());
            object->setTransform(transform);
        }
}

void WorldEditor::resetSelectedScale()
{
    WorldEditorSelection* selection = getActiveSelection();
    if (!selection)
        return;
    for (SimObject* member : *selection)
        if (auto* object = dynamic_cast<SceneObject*>(member))
            object->setScale(Point3F(1.0f, 1.0f, 1.0f));
}

void WorldEditor::mountRelative(SceneObject* parent, SceneObject* child)
{
    if (!parent || !child)
        return;
    MatrixF mount = child->getTransform() * parent->getWorldTransform();

    // The child's position in the parent's scaled frame.
    MatrixF parentFrame = parent->getTransform();
    const Point3F parentScale = parent->getScale();
    // Scaling the axes before inverting makes the result undo the parent's scale as well. For an
    // unrotated parent at the origin with an x scale of 2, a child at x 6 gets the local x 3.
    parentFrame.setColumn(0, parentFrame.getColumn3F(0) * parentScale.x);
    parentFrame.setColumn(1, parentFrame.getColumn3F(1) * parentScale.y);
    parentFrame.setColumn(2, parentFrame.getColumn3F(2) * parentScale.z);
    parentFrame.inverse();
    Point3F local = child->getPosition();
    parentFrame.mulP(local);

    // This replaces the translation that the matrix product left in mount.
    mount.setPosition(local);
    (void)parent->mountObject(child, -1, mount);
}
