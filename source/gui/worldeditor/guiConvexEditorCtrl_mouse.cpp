// The convex shape editor's mouse: picking shapes and faces, the pivot, the
// press, move, drag and release, and the gizmo permissions per selection.
#include "collision/rayHitInfo.h"
#include "gui/core/guiCanvas.h"
#include "gui/worldeditor/gizmo.h"
#include "gui/worldeditor/guiConvexEditorCtrl.h"
#include "platform/input/input.h"
#include "qnr/level/convexShape.h"
#include "qnr/level/prefab.h"
#include "scene/sceneContainer.h"

namespace
{
// Multiplied by the event's direction vector to give the end of the pick ray, so the reach is this
// many units when that vector has unit length.
constexpr float kConvexPickLength = 10000.0f;
// Each of these masks covers two bits and is tested for a non-zero result, so either bit is
// enough.
constexpr std::uint8_t kConvexShiftBits = 0x03;
constexpr std::uint8_t kConvexCtrlBits = 0x0C;
constexpr std::uint8_t kConvexAltHeldBits = 0x30;

bool convexPickFilter(RayHitInfo* info)
{
    // The ray asks for a wide class of static objects; this narrows it to convex shapes. A null
    // object also fails the cast.
    return dynamic_cast<ConvexShape*>(info->object) != nullptr;
}
} // namespace

// Puts start + direction * t into the plane equation and solves for t. For n = (0,0,1), d = -2 and
// a segment from z = 5 to z = 0, the denominator is -5, t is 0.6 and the hit is at z = 2. The hit
// is written just on success, so on false the caller's point is unchanged.
bool convexEditorSegmentHitsPlane(const Plane3F& plane, const Point3F& start, const Point3F& end,
                                  Point3F& hit)
{
    const Point3F direction = end - start;
    const float denominator = mDot(plane.getNormal(), direction);
    // A segment parallel to the plane, or one with almost no length, would divide by nearly zero.
    if (denominator > -1e-6f && denominator < 1e-6f)
        return false;
    const float t = -(mDot(plane.getNormal(), start) + plane.d) / denominator;
    // Rejects hits behind the start or past the end; written as a negation, it also rejects a t
    // that is not a number.
    if (!(t >= 0.0f && t <= 1.0f))
        return false;
    hit = start + direction * t;
    return true;
}

bool GuiConvexEditorCtrl::pickShapeUnderCursor(const Editor3DMouseEvent& event, ConvexShape*& shape,
                                               std::int32_t& face) const
{
    RayHitInfo hit;
    const Point3F end = event.pos + event.vec * kConvexPickLength;
    if (!gServerContainer.castRay(event.pos, end, StaticShapeObjectType, &hit, &convexPickFilter))
        return false;
    auto* picked = dynamic_cast<ConvexShape*>(hit.object);
    // A shape that belongs to a prefab counts as no hit, so it cannot be hovered or selected by
    // the mouse on its own.
    if (!picked || Prefab::getPrefabByChild(picked))
        return false;
    // The outputs are set once the pick has succeeded. Callers that ignore the result start them
    // at null and -1, which then mean "nothing under the cursor".
    shape = picked;
    face = hit.face;
    return true;
}

void GuiConvexEditorCtrl::placePivotOnFace(ConvexShape* shape, std::int32_t face,
                                           const Editor3DMouseEvent& event)
{
    if (!shape || face < 0 || std::uint32_t(face) >= shape->planes.size())
        return;
    // The cursor ray is in world space and the shape's planes are in object space.
    // PlaneTransformer takes the scale into account, since under uneven scale a normal does not
    // transform like a point.
    PlaneTransformer transformer;
    transformer.set(shape->getTransform(), shape->getScale());
    Plane3F worldPlane;
    transformer.transform(shape->planes[std::uint32_t(face)], worldPlane);
    Point3F hit;
    // The test is against the endless plane, not the face's outline, so the pivot may be dragged
    // beyond the face's edges. A miss leaves the earlier pivot in place.
    if (!convexEditorSegmentHitsPlane(worldPlane, event.pos, event.pos + event.vec * kConvexPickLength, hit))
        return;
    rotationPivot = hit;
    pivotActive = true;
    placeGizmoOnSelection();
}

void GuiConvexEditorCtrl::resetGizmoFlags()
{
    // The parent sets its flags first, and the rest adjusts them; the other order would let the
    // parent overwrite these choices.
    Parent::resetGizmoFlags();
    GizmoProfile* profile = getGizmoProfile();
    if (!profile)
        return;
    const std::uint8_t keys = Input::getModifierKeys();
    altTranslateHeld = (keys & (0x01 | 0x04)) != 0;
    // With this modifier bit held, clearing the flags switches off the gizmo permissions, and the
    // per-selection rules below are skipped.
    if (keys & 0x10)
    {
        profile->flags = 0;
        return;
    }
    const bool faceSelected = activeFace != -1;
    if (!faceSelected)
    {
        profile->flags &= ~std::int32_t(GizmoProfile::CanRotateUniform);
        profile->flags |= GizmoProfile::CanRotateScreen;
    }
    else
    {
        // A face is edited in its own frame, so the gizmo is lined up with the object whatever
        // alignment was chosen before.
        profile->alignment = Object;
        profile->flags |= GizmoProfile::CanRotateUniform;
        profile->flags &= ~std::int32_t(GizmoProfile::CanRotateScreen);
    }
    // stretchFacePoints ignores z, so a selected face offers no Z scaling. The flag is put back in
    // other cases, since nothing else here restores it.
    if (faceSelected && profile->mode == ScaleMode)
        profile->flags &= ~std::int32_t(GizmoProfile::CanScaleZ);
    else
        profile->flags |= GizmoProfile::CanScaleZ;
    if (faceSelected && profile->mode == MoveMode)
    {
        constexpr std::int32_t planar =
            GizmoProfile::CanTranslateX | GizmoProfile::CanTranslateY | GizmoProfile::PlanarHandlesOn;
        // Holding the modifier takes away X, Y and planar moves of a face; Z is left as it was.
        if (altTranslateHeld)
            profile->flags &= ~planar;
        else
            profile->flags |= planar;
    }
}

// ---- Press, move, drag, release ---------------------------------------------------------

void GuiConvexEditorCtrl::on3DMouseDown(const Editor3DMouseEvent& event)
{
    lockMouse();
    buttonHeld = true;
    // This press belongs to the box tool, so neither the selected shape nor the gizmo sees it.
    if (event.modifier & kConvexAltHeldBits)
    {
        (void)switchTool(boxTool.get());
        if (currentTool)
            (void)currentTool->on3DMouseDown(event);
        return;
    }
    // A valid shape at the press is the fallback if the very first drag step gives an invalid one.
    ConvexShape* shape = getActiveShape();
    if (shape && checkShapeValid(shape))
        rollbackSurfaces = shape->surfaces;
    Gizmo* gizmo = getGizmo();
    GizmoProfile* profile = getGizmoProfile();
    // Grabbing the gizmo's centre while rotating a face moves the pivot instead of turning the
    // face. It returns before the gizmo sees the press, so no rotation starts.
    if (shape && activeFace != -1 && gizmo && profile && profile->mode == RotateMode &&
        gizmo->getSelection() == Gizmo::Centroid)
    {
        pivotDragging = true;
        // Read before placePivotOnFace moves the gizmo, so it holds the position from before the
        // drag.
        pivotDragStart = gizmo->position;
        placePivotOnFace(shape, activeFace, event);
        placeGizmoOnSelection();
        return;
    }
    if (gizmo)
        gizmo->handleMouseDown(event);
}

void GuiConvexEditorCtrl::on3DMouseMove(const Editor3DMouseEvent& event)
{
    if (currentTool && currentTool->on3DMouseMove(event) != ConvexEditorTool::Ignored)
        return;
    ConvexShape* picked = nullptr;
    std::int32_t pickedFace = -1;
    (void)pickShapeUnderCursor(event, picked, pickedFace);
    ConvexShape* shape = getActiveShape();
    // Faces light up on the selected shape alone. On other shapes hoverFace stays -1, which
    // matches the clicks: the first selects a shape, a later one its face.
    if (shape && picked == shape)
    {
        hoverShape = picked;
        hoverFace = pickedFace;
    }
    else if (shape && activeFace != -1)
        hoverFace = -1;
    else
    {
        hoverShape = picked;
        hoverFace = -1;
    }
    if (shape)
        if (Gizmo* gizmo = getGizmo())
            gizmo->handleMouseMove(event);
}

void GuiConvexEditorCtrl::on3DMouseDragged(const Editor3DMouseEvent& event)
{
    if (currentTool && currentTool->on3DMouseDragged(event) != ConvexEditorTool::Ignored)
        return;
    ConvexShape* shape = getActiveShape();
    Gizmo* gizmo = getGizmo();
    GizmoProfile* profile = getGizmoProfile();
    if (!shape || !gizmo || !profile)
        return;
    const GizmoMode mode = profile->mode;
    if (activeFace != -1 && mode == RotateMode && gizmo->getSelection() == Gizmo::Centroid)
    {
        placePivotOnFace(shape, activeFace, event);
        // No geometry has changed, but the flag tells the release that this was a drag, so it is
        // not taken for a click that changes the selection.
        geometryDragged = true;
        return;
    }
    // The gizmo must take the event first, because the steps below read its updated offset,
    // rotation and scale.
    gizmo->handleMouseDrag(event);
    // A Shift drag copies the shape, or extrudes the selected face, once per press: on success
    // dragSpawned is set and later events fall through to the ordinary drag of the new shape.
    if ((event.modifier & kConvexShiftBits) && (mode == MoveMode || mode == RotateMode) && !dragSpawned)
    {
        if (activeFace == -1)
            duplicateSelection();
        else
            extrudeSelectedFace(event);
        return;
    }
    if (mode == RotateMode && (event.modifier & kConvexCtrlBits) && !dragSpawned && activeFace != -1)
    {
        foldSelectedFace();
        return;
    }
    // No handle is held, so the drag just updates the hover state, and the release is still
    // handled as a click.
    if (gizmo->getSelection() == Gizmo::None)
    {
        ConvexShape* picked = nullptr;
        std::int32_t pickedFace = -1;
        (void)pickShapeUnderCursor(event, picked, pickedFace);
        hoverFace = picked ? pickedFace : -1;
        hoverShape = picked;
        return;
    }
    // Set just before the shape is changed; on release it blocks click handling and starts the
    // surface clean-up.
    geometryDragged = true;
    if (activeFace == -1)
        dragShape(shape, event);
    else
        dragFace(shape, mode, event);
}

void GuiConvexEditorCtrl::on3DMouseUp(const Editor3DMouseEvent& event)
{
    unlockMouse();
    buttonHeld = false;
    // Cleared before the tool branch returns, so a tool's release also leaves the next press free
    // to spawn a shape and store a new drag start.
    dragSpawned = false;
    dragStartStored = false;
    if (currentTool)
    {
        if (currentTool->on3DMouseUp(event) == ConvexEditorTool::Finished)
            stopActiveTool();
        return;
    }
    Gizmo* gizmo = getGizmo();
    // Nothing was dragged, so this may be a click. It changes the selection if no gizmo handle was
    // held or no shape is selected.
    if (!pivotDragging && !geometryDragged)
    {
        ConvexShape* shape = getActiveShape();
        if (!gizmo || gizmo->getSelection() == Gizmo::None || !shape)
        {
            ConvexShape* hover = getHoverShape();
            // On the selected shape a click picks the hovered face, or drops it if it was already
            // active: hover 2 with active 2 gives -1. A click on another shape selects it whole,
            // and a click on empty space clears the selection.
            if (hover && hover == shape)
                selectShapeFace(shape, hoverFace == activeFace ? -1 : hoverFace);
            else
                selectShapeFace(hover, -1);
            pivotActive = false;
        }
    }
    pivotDragging = false;
    if (gizmo)
        pivotDragStart = gizmo->position;
    dragUndoTaken = false;
    if (gizmo)
        gizmo->handleMouseUp(event);

    if (geometryDragged)
    {
        geometryDragged = false;
        if (ConvexShape* shape = getActiveShape())
        {
            Vector<std::uint32_t> removed;
            shape->removeUnusedSurfaces(removed);
            if (!removed.empty())
            {
                // The removed indices use the numbering from before the removal, so the
                // comparisons read the old members while the results build up in locals.
                std::int32_t hover = hoverFace;
                std::int32_t active = activeFace;
                std::int32_t hoverLower = 0;
                std::int32_t activeLower = 0;
                for (std::uint32_t index : removed)
                {
                    if (std::int32_t(index) == hoverFace)
                        hover = -1;
                    if (std::int32_t(index) == activeFace)
                        active = -1;
                    if (std::int32_t(index) < hoverFace)
                        ++hoverLower;
                    if (std::int32_t(index) < activeFace)
                        ++activeLower;
                }
                // Each removed index below a face shifts it down by one. With 1 and 4 removed, an
                // active face 5 becomes 3, while a hovered face 4 is gone and becomes -1.
                hoverFace = hover == -1 ? -1 : hover - hoverLower;
                activeFace = active == -1 ? -1 : active - activeLower;
                selectShapeFace(shape, activeFace);
                rebuildShape(shape);
            }
        }
    }
    // Placed last, so that the gizmo follows the final selection, indices and pivot state.
    placeGizmoOnSelection();
}
