// The world editor's mouse: picking, click and rubber-band selection, and
// the gizmo drags that move, rotate and scale the active selection.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "collision/earlyOutPolyList.h"
#include "collision/rayHitInfo.h"
#include "console/sim/sim.h"
#include "gui/worldeditor/editManager.h"
#include "gui/worldeditor/gizmo.h"
#include "gui/worldeditor/gizmoProfile.h"
#include "gui/worldeditor/worldEditor.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/level/groundPlane.h"
#include "qnr/level/prefab.h"
#include "qnr/shapes/shapeBase.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"

namespace
{
constexpr std::uint8_t kShiftOrCtrl = 0x0F;
// Shares no bit with kShiftOrCtrl, so Alt alone never makes a click or band extend the selection;
// it only inverts grid snap during a move.
constexpr std::uint8_t kAltBits = 0x30;
constexpr float kPickDistance = 20000.0f;
constexpr std::uint32_t kAnyType = 0xFFFFFFFFu;
/// Terrain and projectiles never join a rubber band.
constexpr std::uint32_t kBandSkipMask = TerrainObjectType | ProjectileObjectType;
/// The polygon-list context of selection queries.
constexpr std::int32_t kSelectionContext = 2;
/// A press may move this many pixels on each axis and stay a click.
constexpr std::int32_t kClickSlop = 2;

/// A prefab's child stands for its prefab.
SceneObject* owningPrefabOr(SceneObject* object)
{
    if (Prefab* prefab = Prefab::getPrefabByChild(object))
        return prefab;
    return object;
}
} // namespace

// Callback for findObjectsInFrustum. The key must point to exactly this vector type, because the
// cast from void* is unchecked. Entries are SimObjectPtr, so the reader has to test each one for
// null.
void WorldEditor::collectInto(SceneObject* object, void* key)
{
    static_cast<std::vector<SimObjectPtr<SceneObject>>*>(key)->emplace_back(object);
}

// Scope guard around a container query. With active false it holds null and both ends do nothing;
// otherwise the control object's collision stays off until the guard leaves its scope.
WorldEditor::ControlObjectSuspension::ControlObjectSuspension(bool active)
    : mObject(active ? EditManager::findControlObject() : nullptr)
{
    if (SceneObject* object = mObject.getPointer())
        object->suspendCollision();
}

WorldEditor::ControlObjectSuspension::~ControlObjectSuspension()
{
    // The pointer is read again because the object may have been deleted since the constructor
    // ran. Only the object suspended there is resumed.
    if (SceneObject* object = mObject.getPointer())
        (void)object->resumeCollision();
}

// ---- Picking ----------------------------------------------------------------

bool WorldEditor::isSelectable(SimObject* object)
{
    // The cast turns null and non-scene objects into null, so callers may pass the result of
    // pickObject untested.
    auto* scene = dynamic_cast<SceneObject*>(object);
    return scene && scene->isSelectionEnabled() && !objClassIgnored(scene);
}

// Tries the icons, then collision boxes, then rendered meshes, and returns the first stage's
// answer. The result is not filtered by isSelectable; the mouse handlers do that themselves.
SceneObject* WorldEditor::pickObject(const Editor3DMouseEvent& event)
{
    // The icons drawn in the last frame come first, nearest icon winning.
    SceneObject* iconHit = nullptr;
    float iconDepth = 0.0f;
    for (const IconRecord& record : mIconList)
    {
        const Point2I& p = event.mousePoint;
        const RectI& r = record.rect;
        // The right and bottom edges are exclusive: an icon at x 10 with width 16 takes 10 to 25,
        // and 26 misses.
        if (p.x < r.point.x || p.x >= r.point.x + r.extent.x || p.y < r.point.y || p.y >= r.point.y + r.extent.y)
            continue;
        // Records carry an id from the last frame, so the object may be gone by now. Such a record
        // is skipped and cannot hide a live icon behind it.
        auto* object = dynamic_cast<SceneObject*>(Sim::lookupObjectById(record.objectId));
        if (!object)
            continue;
        // On equal depth the earlier record stays: depths 5, 3, 3 give the second one. iconDepth
        // means nothing until iconHit is set.
        if (!iconHit || record.depth < iconDepth)
        {
            iconHit = object;
            iconDepth = record.depth;
        }
    }
    if (iconHit)
        return iconHit;

    const Point3F start = event.pos;
    const Point3F end = event.pos + event.vec * kPickDistance;
    if (mBoundingBoxCollision)
    {
        RayHitInfo hit;
        bool found = false;
        {
            // The inner scope ends the suspension right after the query, so the control object
            // cannot take the hit, yet has its collision back before the result is used.
            ControlObjectSuspension suspended;
            found = gServerContainer.collideBox(start, end, kAnyType, &hit);
        }
        if (found && hit.object)
            return owningPrefabOr(hit.object);
    }
    if (mObjectMeshCollision)
    {
        RayHitInfo hit;
        bool found = false;
        {
            ControlObjectSuspension suspended;
            found = gServerContainer.castRayRendered(start, end, kAnyType, &hit);
        }
        // Terrain or a ground plane as the nearest mesh hit ends the pick with null; objects
        // behind it are not searched. The box stage above has no such filter.
        if (found && hit.object && !(hit.object->getTypeMask() & TerrainObjectType) &&
            !dynamic_cast<GroundPlane*>(hit.object))
            return owningPrefabOr(hit.object);
    }
    return nullptr;
}

// ---- Mouse events -------------------------------------------------------------

void WorldEditor::invertGridSnap()
{
    // The editor's flag and the profile's copy must change together. Two calls restore the first
    // state, which the drag and release handlers rely on for the Alt key.
    mGridSnap = !mGridSnap;
    if (GizmoProfile* profile = getGizmoProfile())
        profile->snapToGrid = mGridSnap;
}

void WorldEditor::on3DMouseMove(const Editor3DMouseEvent& event)
{
    mCursorKind = 0;
    mHitObject = nullptr;
    mGizmoGrabbed = false;
    WorldEditorSelection* selection = getActiveSelection();
    Gizmo* gizmo = getGizmo();
    if (selection && !selection->empty() && gizmo)
    {
        // The gizmo must see the event before getSelection is asked, or the answer would belong to
        // the previous pointer position. A selection of -1 means no part of the gizmo is under the
        // pointer.
        gizmo->handleMouseMove(event);
        GizmoProfile* profile = getGizmoProfile();
        if (profile && profile->mode != NoneMode && gizmo->getSelection() != -1)
        {
            mGizmoGrabbed = true;
            // A first member that is no scene object leaves this null, and the ordinary pick below
            // then runs.
            mHitObject = dynamic_cast<SceneObject*>(selection->at(0));
        }
    }
    if (!mHitObject.getPointer())
    {
        SceneObject* hit = pickObject(event);
        if (isSelectable(hit))
            mHitObject = hit;
    }
    mLastMouseEvent = event;
}

// A press on the gizmo starts a transform, one on a selectable object is only remembered, and one
// elsewhere starts a rubber band unless the selection is locked. The drag and release handlers
// settle what a remembered press becomes.
void WorldEditor::on3DMouseDown(const Editor3DMouseEvent& event)
{
    mMouseDown = true;
    mMouseDragged = false;
    mDuplicated = false;
    mGridSnapInverted = false;
    mMouseDownEvent = event;
    // Paired with unlockMouse at the end of on3DMouseUp, which has no early return.
    lockMouse();
    mGizmoGrabbed = false;
    mPossibleHit = false;

    WorldEditorSelection* selection = getActiveSelection();
    Gizmo* gizmo = getGizmo();
    if (selection && !selection->empty() && gizmo)
    {
        selection->refreshCentroid();
        const Point3F extent = selection->getBounds().getExtents();
        const float largest = std::max({extent.x, extent.y, extent.z});
        if (auto* first = dynamic_cast<SceneObject*>(selection->at(0)))
        {
            // The move grid follows the largest side of the selection: 35.5 gives a size of 46,
            // and 46 / 20 = 2.3 rounds up to a spacing of 3.
            const float gridSize = std::ceil(largest + 10.0f);
            if (gridSize > 0.0f)
            {
                gizmo->moveGridSize = gridSize;
                gizmo->moveGridSpacing = static_cast<std::int32_t>(std::ceil(gridSize / 20.0f));
            }
            gizmo->handleMouseDown(event);
            GizmoProfile* profile = getGizmoProfile();
            if (profile && profile->mode != NoneMode && gizmo->getSelection() != -1)
            {
                mGizmoGrabbed = true;
                mHitObject = first;
                // Leaving here skips picking, so mPossibleHit stays false and the drag cannot turn
                // into a rubber band.
                return;
            }
        }
    }

    SceneObject* hit = pickObject(event);
    if (isSelectable(hit))
    {
        // The selection is left as it is until the release shows a click or the drag exceeds the
        // slop.
        mPossibleHitObject = hit;
        mPossibleHit = true;
    }
    else if (!mSelectionLocked)
    {
        // With Shift or Ctrl held the old members stay, so the band adds to them.
        if (!(event.modifier & kShiftOrCtrl))
            clearSelection();
        mDragRectActive = true;
        if (WorldEditorSelection* drag = getDragSelection())
            drag->clear();
        mDragRect = RectI(event.mousePoint, Point2I(0, 0));
        mDragStart = event.mousePoint;
    }
    mLastMouseEvent = event;
}

void WorldEditor::on3DMouseDragged(const Editor3DMouseEvent& event)
{
    if (!mMouseDown)
        return;

    if (mPossibleHit && !mGizmoGrabbed)
    {
        // From a press at (100, 100), (102, 98) is still a click and (103, 100) starts a band.
        // Returning here also leaves mMouseDragged false, so no undo is made for a jittery click.
        const Point2I& start = mMouseDownEvent.mousePoint;
        if (std::abs(event.mousePoint.x - start.x) <= kClickSlop &&
            std::abs(event.mousePoint.y - start.y) <= kClickSlop)
            return;
        // Moved too far for a click: the press becomes a rubber band.
        if (!(event.modifier & kShiftOrCtrl))
            clearSelection();
        mDragRectActive = true;
        if (WorldEditorSelection* drag = getDragSelection())
            drag->clear();
        mDragRect = RectI(start, Point2I(0, 0));
        mDragStart = start;
        // Clearing this makes the slop test happen once: moving back near the start does not turn
        // the band into a click again.
        mPossibleHit = false;
        mHitObject = nullptr;
    }

    WorldEditorSelection* selection = getActiveSelection();
    // Runs on the first real drag step of a press only. The undo is created before any transform
    // below, so it precedes the first change; a rubber band transforms nothing and gets none.
    if (!mMouseDragged)
    {
        SceneObject* hit = mHitObject.getPointer();
        if (!mGizmoGrabbed && hit && selection && !selection->holdsObject(hit) && !mSelectionLocked)
            selection->addObject(hit);
        if (!mDragRectActive)
            createUndo(selection, "World Editor Action");
        mMouseDragged = true;
    }

    if (mDragRectActive)
    {
        // The band may be drawn in any direction. A start at (200, 150) with the pointer at (120,
        // 180) gives corner (120, 150) and extent (80, 30), never a negative extent.
        const Point2I& p = event.mousePoint;
        // The band ends the drag here: the last event stays the one before
        // the band, and the drag info text keeps its place.
        mDragRect = RectI(Point2I(std::min(p.x, mDragStart.x), std::min(p.y, mDragStart.y)),
                          Point2I(std::abs(p.x - mDragStart.x), std::abs(p.y - mDragStart.y)));
        return;
    }

    selection = getActiveSelection();
    if (!selection)
        return;
    if (!mGizmoGrabbed)
    {
        SceneObject* hit = mHitObject.getPointer();
        if (!hit || !selection->holdsObject(hit))
            return;
    }
    // One locked member stops the step for the whole set, so the others do not move away from it.
    for (SimObject* member : *selection)
        if (member && member->isLocked())
            return;

    Gizmo* gizmo = getGizmo();
    GizmoProfile* profile = getGizmoProfile();
    if (!gizmo || !profile)
        return;
    // Must be a copy taken before handleMouseDrag, which updates the gizmo's scale; the scale step
    // below needs the value from before this event.
    const Point3F scaleBefore = gizmo->scale;
    if (mGizmoGrabbed)
        gizmo->handleMouseDrag(event);

    switch (profile->mode)
    {
    case RotateMode:
        // deltaRotation covers this step alone, so the turns add up over the drag. The client
        // transforms are synced afterwards, once the members have their new placement.
        selection->rotateAbout(gizmo->deltaRotation, getSelectionCentroid());
        selection->syncClientTransforms();
        break;
    case ScaleMode:
    {
        if (!mGizmoGrabbed)
            break;
        // The change of this step from the gizmo's scales themselves, so a
        // scale the gizmo held at its floor gives no change.
        Point3F factor(1.0f, 1.0f, 1.0f);
        // Each factor is relative to the last step: a scale going from 2.0 to 2.5 gives 1.25. An
        // axis that was at zero keeps factor 1, which avoids dividing by zero.
        for (std::int32_t i = 0; i < 3; ++i)
            if (scaleBefore[i] != 0.0f)
                factor[i] = gizmo->scale[i] / scaleBefore[i];
        if (mObjectsUseBoxCenter)
            selection->scaleAbout(factor, getSelectionCentroid());
        else
            selection->scaleEach(factor);
        selection->syncClientTransforms();
        break;
    }
    case MoveMode:
    {
        if (!mGizmoGrabbed)
            break;
        // The flag allows one duplication per press, however many drag events arrive with Shift
        // held. Forgetting the pressed object keeps the release from treating it as a click and
        // selecting it again.
        if ((event.modifier & Editor3DMouseEvent::ShiftBits) && !mDuplicated)
        {
            mDuplicated = true;
            mPossibleHitObject = nullptr;
            if (copySelection(selection))
                (void)pasteSelection(false);
            // Pasting may change the active set, so it is fetched again and the rest of the drag
            // moves what is active now.
            selection = getActiveSelection();
            if (!selection)
                return;
        }
        // Grid snap flips only when Alt changes, not on each event, since mGridSnapInverted
        // remembers the flip. Without it, holding Alt would toggle the snap at every mouse move.
        const bool altHeld = (event.modifier & kAltBits) != 0;
        if (altHeld && !mGridSnapInverted)
        {
            invertGridSnap();
            mGridSnapInverted = true;
        }
        else if (!altHeld && mGridSnapInverted)
        {
            invertGridSnap();
            mGridSnapInverted = false;
        }
        // The order matters: the free move comes first, terrain snap and soft snap then correct
        // the placement, and the sync comes last so that clients get the final one.
        selection->offset(gizmo->deltaPosition, 0.0f);
        snapToTerrain(selection, false);
        softSnapStep(selection, event.modifier, gizmo->objectTransform.getPosition());
        selection->syncClientTransforms();
        break;
    }
    default:
        break;
    }
    // Reached only by a completed step; the early returns above keep the previous event.
    mLastMouseEvent = event;
}

void WorldEditor::on3DMouseUp(const Editor3DMouseEvent& event)
{
    // Saved because the flag is cleared before the click branch needs it.
    const bool wasGrabbed = mGizmoGrabbed;
    mMouseDown = false;
    mTerrainSnapped = false;
    mSoftSnapIsSnapping = false;
    mSoftSnapIsSnapped = false;
    mGizmoGrabbed = false;
    if (Gizmo* gizmo = getGizmo())
        gizmo->handleMouseUp(event);
    // Alt may still be down at release, so the snap setting is put back here and does not outlast
    // the drag.
    if (mGridSnapInverted)
    {
        invertGridSnap();
        mGridSnapInverted = false;
    }

    const bool modified = (event.modifier & kShiftOrCtrl) != 0;
    if (mDragRectActive)
    {
        mDragRectActive = false;
        mPossibleHitObject = nullptr;
        // The modifier at release decides. A band begun with Shift but released without it still
        // drops the old members.
        if (!modified)
            clearSelection();
        WorldEditorSelection* drag = getDragSelection();
        WorldEditorSelection* selection = getActiveSelection();
        // One banded object raises onSelect and several raise a single onMultiSelect; an empty
        // band raises neither. The onClick that follows names the set's first member, which in an
        // extended selection can be an older one.
        if (drag && selection && drag->size() == 1)
        {
            SimObject* object = drag->at(0);
            selection->addObject(object);
            raiseWithId("onSelect", object);
            drag->clear();
            raiseWithId("onClick", selection->at(0));
        }
        else if (drag && selection && drag->size() > 1)
        {
            // Copied into weak pointers so that the loop does not depend on the drag set staying
            // unchanged, and a member deleted meanwhile reads as null.
            const std::vector<SimObjectPtr<SimObject>> members(drag->begin(), drag->end());
            for (const SimObjectPtr<SimObject>& member : members)
                if (SimObject* object = member.getPointer())
                    selection->addObject(object);
            // Raised before the drag set is cleared, because the script receives that set's id and
            // may read its members.
            raise(this, "onMultiSelect", drag->getIdString(), modified ? "1" : "0");
            drag->clear();
            if (WorldEditorSelection* still = getActiveSelection())
                raiseWithId("onClick", still->at(0));
        }
    }
    else
    {
        SceneObject* pressed = mPossibleHitObject.getPointer();
        if (pressed && !wasGrabbed)
        {
            WorldEditorSelection* selection = getActiveSelection();
            if (!mSelectionLocked && selection)
            {
                // A modified click toggles the object. A plain click replaces the selection only
                // when the object is not in it, so clicking one of several selected objects keeps
                // them all.
                if (modified)
                {
                    if (selection->holdsObject(pressed))
                    {
                        selection->removeObject(pressed);
                        // Stored again after a membership change, so that centroidMoved below does
                        // not take the new mix of members for a move.
                        selection->storeCentroid();
                        raiseWithId("onUnSelect", pressed);
                    }
                    else
                    {
                        selection->addObject(pressed);
                        selection->storeCentroid();
                        raiseWithId("onSelect", pressed);
                    }
                }
                else if (!selection->holdsObject(pressed))
                {
                    // Script callbacks may change the set or delete members, so the loop walks a
                    // copy of weak pointers, last member first. The set itself is cleared only
                    // after all of them were told.
                    const std::vector<SimObjectPtr<SimObject>> members(selection->begin(), selection->end());
                    for (auto it = members.rbegin(); it != members.rend(); ++it)
                        if (SimObject* object = it->getPointer())
                            raiseWithId("onUnSelect", object);
                    if (WorldEditorSelection* still = getActiveSelection())
                    {
                        still->clear();
                        // The onUnSelect callbacks may have deleted the pressed object; the
                        // selection then simply stays empty.
                        if (SceneObject* object = mPossibleHitObject.getPointer())
                        {
                            still->addObject(object);
                            still->storeCentroid();
                            raiseWithId("onSelect", object);
                        }
                    }
                }
            }
            // A callback above may have deleted the object.
            if (SceneObject* object = mPossibleHitObject.getPointer())
            {
                // Raised even when the selection is locked. A count of 2 or more is a double
                // click. The pointer is read again afterwards because this callback too may delete
                // the object.
                raiseWithId(event.mouseClickCount < 2 ? "onClick" : "onDblClick", object);
                mHitObject = mPossibleHitObject.getPointer();
            }
        }
        WorldEditorSelection* selection = getActiveSelection();
        // Comparing with the stored centroid reports real moves only. The active set is fetched
        // again after the callback, which may have replaced it.
        if (selection && selection->centroidMoved() && isMethod("onSelectionCentroidChanged"))
            raise(this, "onSelectionCentroidChanged");
        selection = getActiveSelection();
        if (mMouseDragged && selection && !selection->empty() && isMethod("onEndDrag"))
            raiseWithId("onEndDrag", selection->at(0));
    }
    unlockMouse();
}

// ---- Rubber band --------------------------------------------------------------

void WorldEditor::collectRubberBand()
{
    WorldEditorSelection* drag = getDragSelection();
    if (!drag)
        return;
    // Emptied before the size test, so a band shrunk to a line, such as 40 by 1 pixels, selects
    // nothing instead of keeping its earlier catch.
    drag->clear();
    if (mDragRect.extent.x <= 1 || mDragRect.extent.y <= 1)
        return;

    // The part of the last frame's frustum behind the rectangle.
    ViewFrustum view = getSavedFrustum();
    const RectI& viewport = getSavedViewport();
    // Guards the divisions by the viewport's extent below.
    if (viewport.extent.x <= 0 || viewport.extent.y <= 0)
        return;
    const float width = view.getNearRight() - view.getNearLeft();
    const float height = view.getNearTop() - view.getNearBottom();
    // Band edges become fractions of the viewport: with the viewport at x 100 and 800 wide, a band
    // from 300 to 500 gives 0.25 and 0.5.
    const float x0 = float(mDragRect.point.x - viewport.point.x) / float(viewport.extent.x);
    const float x1 = float(mDragRect.point.x + mDragRect.extent.x - viewport.point.x) / float(viewport.extent.x);
    const float y0 = float(mDragRect.point.y - viewport.point.y) / float(viewport.extent.y);
    const float y1 = float(mDragRect.point.y + mDragRect.extent.y - viewport.point.y) / float(viewport.extent.y);
    // The fractions cut the near rectangle: with left -1 and right 1, 0.25 and 0.5 become -0.5 and
    // 0. Screen y grows downwards, so the vertical parts are subtracted from the top.
    ViewFrustum band(view.isOrtho(), view.getNearLeft() + width * x0, view.getNearLeft() + width * x1,
                     view.getNearTop() - height * y0, view.getNearTop() - height * y1, view.getNearDist(),
                     view.getFarDist(), view.getTransform());

    std::vector<SimObjectPtr<SceneObject>> found;
    {
        auto* connection = GameConnection::getConnectionToServer();
        // Suspends the control object only while a server connection reports camera position 0;
        // otherwise the guard is idle. Its scope ends before the polygon tests below.
        ControlObjectSuspension suspended(connection && connection->getCameraPos() == 0.0f);
        gServerContainer.findObjectsInFrustum(band, &collectInto, &found);
    }
    for (const SimObjectPtr<SceneObject>& entry : found)
    {
        SceneObject* object = entry.getPointer();
        // Children of a prefab are skipped, not exchanged for their prefab as in picking; a prefab
        // joins the band only if the query finds it itself.
        if (!object || !isSelectable(object) || (object->getTypeMask() & kBandSkipMask) ||
            dynamic_cast<GroundPlane*>(object) || Prefab::getPrefabByChild(object))
            continue;
        EarlyOutPolyList list;
        list.mNormal.set(0.0f, 0.0f, 0.0f);
        bool planesTaken = true;
        // The frustum's planes face inward; the list keeps what lies behind its planes.
        for (std::uint32_t i = 0; i < band.getNumPlanes() && planesTaken; ++i)
        {
            // Negating all four numbers flips the side: x >= 2 is (1, 0, 0, -2) and becomes (-1,
            // 0, 0, 2), where x = 5 gives -3 and so lies behind.
            const Plane3F& inward = band.getPlane(i);
            planesTaken = list.addClipPlane(Plane3F(-inward.x, -inward.y, -inward.z, -inward.d));
        }
        // With a plane missing, geometry outside the band could survive the clipping, so the
        // object is left out.
        if (!planesTaken)
            continue;
        (void)object->addToPolyList(kSelectionContext, &list, band.getBounds(), band.getBounds().getBoundingSphere());
        // Any geometry left after clipping is enough: an object joins when the band touches it,
        // not only when it is enclosed.
        if (!list.isEmpty())
            drag->addObject(object);
    }
}
