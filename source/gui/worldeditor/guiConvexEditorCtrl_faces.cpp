// The convex shape editor's geometry edits: validity, moving, scaling and
// turning one face, duplicating, extruding, splitting and deleting, and
// hollowing, recentring and dropping whole shapes. Face indices are surface
// indices throughout; a face is found through the surface that made it.
#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/strings/stringTable.h"
#include "gui/worldeditor/gizmo.h"
#include "gui/worldeditor/guiConvexEditorCtrl.h"
#include "gui/worldeditor/meUndoActions.h"
#include "qnr/level/convexShape.h"

namespace
{
// About ten degrees in radians. foldSelectedFace uses it as the length of its rotation vector, so
// a fold starts at this angle however far the gizmo has turned.
constexpr float kConvexFoldAngle = 0.17453294f;
// About fifteen degrees in radians, well clear of the near-parallel limit in checkShapeValid: two
// normals this far apart have a dot product near 0.966, under 0.999.
constexpr float kConvexSplitAngle = 0.2617994f;

/// The face that surface index made, or null.
const ConvexShapeFace* convexFaceOfSurface(const ConvexShape* shape, std::int32_t index)
{
    // The editor uses -1 for "no face selected", so a negative index finds nothing instead of
    // being compared with the faces.
    if (!shape || index < 0)
        return nullptr;
    // A face's place in the list need not equal its surface index, so the list is searched and the
    // first match is returned. The pointer goes into the shape's own geometry and must not be kept
    // across a rebuild or a restore of that geometry.
    for (const ConvexShapeFace& face : shape->geometry.faces)
        if (face.surfaceIndex == index)
            return &face;
    return nullptr;
}

Point3F convexRefitNormalized(Point3F v)
{
    // The argument is a copy, so a cross product can be normalized inside a larger expression
    // without a named temporary.
    v.normalizeSafe();
    return v;
}

/// The surface of plane (n, d), its tangent frame kept as close as it can be.
void convexSurfaceFromPlane(MatrixF& surface, const Point3F& n, float d)
{
    const Point3F x = surface.getColumn3F(0);
    const Point3F y = surface.getColumn3F(1);
    Point3F newX;
    Point3F newY;
    // The old axis less parallel to n is used for the first cross product, since crossing nearly
    // parallel vectors gives a result too short to normalize well. With x = (1,0,0), y = (0,1,0)
    // and n = (1,0,0), x is useless: newX becomes y × n = (0,0,-1) and newY becomes n × newX =
    // (0,1,0), so y is kept. With n = (0,0,1) both axes come out unchanged.
    if (std::fabs(mDot(n, x)) > std::fabs(mDot(n, y)))
    {
        newX = convexRefitNormalized(mCross(y, n));
        newY = convexRefitNormalized(mCross(n, newX));
    }
    else
    {
        newY = convexRefitNormalized(mCross(n, x));
        newX = convexRefitNormalized(mCross(newY, n));
    }
    surface.setColumn(0, newX);
    surface.setColumn(1, newY);
    surface.setColumn(2, n);
    // A point p lies on the plane when n·p + d = 0, so n * -d is the plane's point nearest the
    // object origin. For n = (0,0,1) and d = -2 that is (0,0,2). The surface's former position
    // along the plane is not kept.
    surface.setPosition(n * -d);
}

void convexAddToMissionGroup(SimObject* object)
{
    // The lookup may find nothing or something that is not a group; the cast then gives null and
    // the object is left outside any group.
    if (auto* group = dynamic_cast<SimGroup*>(Sim::lookupObject("missionGroup")))
        group->addObject(object);
}
} // namespace

// ---- Validity and clean frames ------------------------------------------------------------

bool GuiConvexEditorCtrl::checkShapeValid(const ConvexShape* shape)
{
    if (!shape)
        return false;
    const ConvexShapeGeometry& geometry = shape->geometry;
    if (geometry.points.empty())
        return false;
    // Counts how many faces use each point. A corner of a closed solid needs at least three faces:
    // a cube has eight corners with three uses each, and a point left with two means the shape has
    // come open or collapsed.
    Vector<std::uint32_t> uses;
    uses.setSize(geometry.points.size());
    std::fill(uses.begin(), uses.end(), 0u);
    for (const ConvexShapeFace& face : geometry.faces)
        for (std::uint32_t point : face.points)
            if (point < uses.size())
                ++uses[point];
    for (std::uint32_t count : uses)
        if (count < 3)
            return false;
    const Vector<Plane3F>& planes = shape->planes;
    // Two faces of a convex solid cannot point the same way, so a pair of normals within about 2.6
    // degrees fails. Opposite faces give -1 and pass. This reads the shape's planes, not its
    // surfaces, which is why the edits here rebuild the shape before asking whether it is valid.
    for (std::uint32_t i = 0; i < planes.size(); ++i)
        for (std::uint32_t j = i + 1; j < planes.size(); ++j)
            if (mDot(planes[i].getNormal(), planes[j].getNormal()) > 0.999f)
                return false;
    // The negated comparison also rejects an area that is not a number, which a plain "less than
    // zero" test would let through.
    for (const ConvexShapeFace& face : geometry.faces)
        if (!(face.area >= 0.0f) || face.triangles.empty())
            return false;
    return true;
}

// Makes the three axes unit length and square to each other, keeping the direction of x. With x =
// (1,0,0) and y = (0.6,0.8,0), z becomes (0,0,1), y becomes z × x = (0,1,0), and x stays. The
// result is right-handed even if the input was mirrored, and the position is untouched. The x and
// y axes must not be zero or parallel.
void GuiConvexEditorCtrl::orthonormalizeSurface(MatrixF& surface)
{
    if (surface.isOrthonormalAffine())
        return;
    Point3F x = surface.getColumn3F(0);
    Point3F y = surface.getColumn3F(1);
    Point3F z = surface.getColumn3F(2);
    x.normalize();
    y.normalize();
    z.normalize();
    z = mCross(x, y);
    z.normalize();
    y = mCross(z, x);
    y.normalize();
    x = mCross(y, z);
    x.normalize();
    surface.setColumn(0, x);
    surface.setColumn(1, y);
    surface.setColumn(2, z);
}

// ---- Face point edits ---------------------------------------------------------------------

void GuiConvexEditorCtrl::refitTouchingPlanes(ConvexShape* shape, std::int32_t faceIndex)
{
    // Point edits move corners, but the rebuild needs surfaces that agree with them. This step
    // derives a new plane for each face with a moved corner, the edited face included, and then
    // rebuilds the shape.
    const ConvexShapeFace* modified = convexFaceOfSurface(shape, faceIndex);
    if (!modified)
        return;
    // These are point indices, not positions. Faces share corners by index, so a neighbour is
    // recognised by finding one of these numbers in its own point list.
    const Vector<std::uint32_t> moved = modified->points;
    const ConvexShapeGeometry& geometry = shape->geometry;
    for (const ConvexShapeFace& face : geometry.faces)
    {
        const std::uint32_t count = face.winding.size();
        if (face.points.size() < 3 || count == 0 || face.surfaceIndex < 0 ||
            std::uint32_t(face.surfaceIndex) >= shape->surfaces.size())
            continue;
        // The position wraps round the winding, so the corner after the last is the first. With
        // four corners and j = 3, the three points read are at positions 3, 0 and 1.
        auto pointAt = [&](std::uint32_t position) -> const Point3F&
        { return geometry.points[face.points[face.winding[position % count]]]; };
        for (std::uint32_t j = 0; j < count; ++j)
        {
            const std::uint32_t point = face.points[face.winding[j]];
            // Corners that did not move are passed over, so a face with no moved corner reaches
            // the end of the loop with its surface unchanged.
            if (std::find(moved.begin(), moved.end(), point) == moved.end())
                continue;
            const Point3F& p0 = pointAt(j);
            const Point3F& p1 = pointAt(j + 1);
            const Point3F& p2 = pointAt(j + 2);
            // The order of the operands decides which side the normal points to. For p0 = (1,0,0),
            // p1 = (0,0,0) and p2 = (0,1,0) the normal is (0,0,1); swapping the operands would
            // turn the face inside out.
            const Point3F n = convexRefitNormalized(mCross(p0 - p1, p2 - p1));
            // Using -mDot(p1, n) as d puts p1, and with it p0 and p2, on the plane. Other corners
            // of the face have no say in it.
            convexSurfaceFromPlane(shape->surfaces[std::uint32_t(face.surfaceIndex)], n, -mDot(p1, n));
            break;
        }
    }
    // The rebuild waits until the loop is done, because the loop still reads the edited points and
    // the face list.
    rebuildShape(shape);
}

void GuiConvexEditorCtrl::restoreDragStart(ConvexShape* shape)
{
    // The first step of a drag stores the shape and later steps return to it, because the gizmo
    // reports its offset as a total. Without the reset, totals of 1, 2 and 3 would move a face by
    // 6 instead of 3. The mouse release clears dragStartStored, so the next drag stores a new
    // start.
    if (!dragStartStored)
    {
        dragStartStored = true;
        dragStartGeometry = shape->geometry;
        dragStartSurfaces = shape->surfaces;
        return;
    }
    shape->geometry = dragStartGeometry;
    shape->surfaces = dragStartSurfaces;
}

void GuiConvexEditorCtrl::offsetFacePoints(ConvexShape* shape, std::int32_t faceIndex,
                                           const Point3F& worldOffset)
{
    if (!shape)
        return;
    // The restore must come before the face lookup: it overwrites the face list that the returned
    // pointer points into.
    restoreDragStart(shape);
    const ConvexShapeFace* face = convexFaceOfSurface(shape, faceIndex);
    if (!face)
        return;
    MatrixF worldToObject = scaledObjectToWorld(shape);
    worldToObject.inverse();
    Point3F offset = worldOffset;
    // An offset is a direction, so it goes through mulV, which leaves out the matrix's
    // translation. A point transform would add the object's position to the move.
    worldToObject.mulV(offset);
    // The points are shared, so moving them also drags the edges of the adjoining faces;
    // refitTouchingPlanes then tilts those faces to follow.
    for (std::uint32_t point : face->points)
        if (point < shape->geometry.points.size())
            shape->geometry.points[point] += offset;
    refitTouchingPlanes(shape, faceIndex);
}

void GuiConvexEditorCtrl::stretchFacePoints(ConvexShape* shape, std::int32_t faceIndex, Point3F& scale)
{
    if (!shape)
        return;
    restoreDragStart(shape);
    const ConvexShapeFace* face = convexFaceOfSurface(shape, faceIndex);
    if (!face)
        return;
    // A face has no depth to stretch. This writes to the caller's vector, so dragFace hands over a
    // copy of the gizmo's scale.
    scale.z = 1.0f;
    const MatrixF& surface = shape->surfaces[std::uint32_t(faceIndex)];
    MatrixF toSurface = surface;
    toSurface.inverse();
    // Each corner is taken into the surface's own frame, scaled along its two in-plane axes and
    // taken back. With a scale of (2,1), a corner at local (1,1,0) goes to (2,1,0). The surface's
    // position is the fixed centre of the stretch, and local z is left alone, so the corners stay
    // in their plane.
    for (std::uint32_t point : face->points)
    {
        if (point >= shape->geometry.points.size())
            continue;
        Point3F& p = shape->geometry.points[point];
        Point3F local;
        toSurface.mulP(p, local);
        local.x *= scale.x;
        local.y *= scale.y;
        surface.mulP(local, p);
    }
    refitTouchingPlanes(shape, faceIndex);
}

void GuiConvexEditorCtrl::orientFaceToGizmo(ConvexShape* shape, std::int32_t faceIndex)
{
    Gizmo* gizmo = getGizmo();
    if (!gizmo || faceIndex < 0 || std::uint32_t(faceIndex) >= shape->surfaces.size())
        return;
    MatrixF surface;
    // This product supplies the new axes. The position it also holds is replaced below by the
    // gizmo's position, taken through the inverse of the scaled matrix.
    surface.mul(shape->getWorldTransform(), gizmo->objectTransform);
    MatrixF worldToObject = scaledObjectToWorld(shape);
    worldToObject.inverse();
    Point3F origin;
    worldToObject.mulP(gizmo->objectTransform.getPosition(), origin);
    surface.setPosition(origin);
    orthonormalizeSurface(surface);
    // The whole surface is replaced from the gizmo's current state, so repeated drag steps do not
    // add up and no stored drag start is needed. Neighbouring surfaces are not refitted here,
    // unlike in the point edits.
    shape->surfaces[std::uint32_t(faceIndex)] = surface;
    rebuildShape(shape);
}

void GuiConvexEditorCtrl::rollBack(ConvexShape* shape)
{
    // Surfaces are enough to go back, since rebuildShape remakes the rest from them. Callers must
    // have filled rollbackSurfaces with a valid state first.
    shape->surfaces = rollbackSurfaces;
    rebuildShape(shape);
}

// ---- Drag steps ---------------------------------------------------------------------------

void GuiConvexEditorCtrl::dragShape(ConvexShape* shape, const Editor3DMouseEvent&)
{
    Gizmo* gizmo = getGizmo();
    GizmoProfile* profile = getGizmoProfile();
    if (!gizmo || !profile)
        return;
    // The undo step is taken before the first change of a drag, so it holds the starting state,
    // and once per drag. The release clears the flag; operations that spawn a shape set it
    // themselves, because their own undo step already covers the drag.
    if (!dragUndoTaken)
    {
        dragUndoTaken = true;
        submitUndo(ModifyShape, shape);
    }
    if (profile->mode == MoveMode)
    {
        // Moving replaces the position alone, so the shape keeps its rotation.
        MatrixF moved = shape->getTransform();
        moved.setPosition(gizmo->objectTransform.getPosition());
        shape->setTransform(moved);
    }
    else if (profile->mode == RotateMode)
        shape->setTransform(gizmo->objectTransform);
    else
        shape->setScale(gizmo->scale);
    // The client's copy, if there is one, is set in the same step so that it keeps up with the
    // edited shape during the drag.
    if (auto* client = dynamic_cast<ConvexShape*>(shape->getClientObject()))
    {
        client->setTransform(shape->getTransform());
        client->setScale(shape->getScale());
    }
}

void GuiConvexEditorCtrl::dragFace(ConvexShape* shape, GizmoMode mode, const Editor3DMouseEvent& event)
{
    Gizmo* gizmo = getGizmo();
    if (!gizmo)
        return;
    if (!dragUndoTaken)
    {
        dragUndoTaken = true;
        submitUndo(ModifyShape, shape);
    }
    const bool ctrl = (event.modifier & Editor3DMouseEvent::CtrlBits) != 0;
    if (mode == ScaleMode)
    {
        // A copy, because stretchFacePoints sets z to 1 in the vector it is given.
        Point3F scale = gizmo->scale;
        stretchFacePoints(shape, activeFace, scale);
    }
    else if (mode == RotateMode || (mode == MoveMode && ctrl) ||
             (mode == MoveMode && dragSpawned && gizmo->getSelection() == Gizmo::AxisZ))
        orientFaceToGizmo(shape, activeFace);
    else
        offsetFacePoints(shape, activeFace, gizmo->totalOffset);
    // Each valid step becomes the new fallback, and an invalid one returns to the last valid step.
    // Dragging a face too far therefore holds it at its last good place. Moves and stretches work
    // from the drag start, so the face follows again once the cursor comes back.
    if (checkShapeValid(shape))
        rollbackSurfaces = shape->surfaces;
    else
        rollBack(shape);
}

void GuiConvexEditorCtrl::duplicateSelection()
{
    ConvexShape* source = getActiveShape();
    if (!source)
        return;
    auto* copy = new ConvexShape();
    copy->setTransform(source->getTransform());
    copy->setScale(source->getScale());
    // The surfaces are copied but not the geometry; rebuildShape makes that once the copy has been
    // registered.
    copy->surfaces = source->surfaces;
    copy->setDataField(StringTable::get().insert("material"), nullptr, materialName);
    // A copy that could not be registered belongs to nobody else, so it is deleted directly,
    // before it reaches the undo list or the selection.
    if (!copy->addToSim())
    {
        delete copy;
        return;
    }
    rebuildShape(copy);
    convexAddToMissionGroup(copy);
    submitUndo(CreateShape, copy);
    selectShapeFace(copy, -1);
    placeGizmoOnSelection();
    // The drag goes on with the copy, now selected. This flag stops the next drag event, with
    // Shift still held, from making another copy, and the one below stops a second undo step for
    // the same drag.
    dragSpawned = true;
    dragUndoTaken = true;
}

void GuiConvexEditorCtrl::extrudeSelectedFace(const Editor3DMouseEvent& event)
{
    // Without the box tool, or if it builds no slab, the selection and flags stay as they were.
    ConvexShape* slab = boxTool ? boxTool->buildSlabOnFace(getActiveShape(), activeFace) : nullptr;
    if (!slab)
        return;
    submitUndo(CreateShape, slab);
    selectShapeFace(slab, 0);
    placeGizmoOnSelection();
    // The button is already down but the gizmo has just moved to the new slab, so it is given a
    // press of its own to start the rest of the drag from there.
    if (Gizmo* gizmo = getGizmo())
        gizmo->handleMouseDown(event);
    dragSpawned = true;
    dragUndoTaken = true;
}

void GuiConvexEditorCtrl::foldSelectedFace()
{
    ConvexShape* shape = getActiveShape();
    Gizmo* gizmo = getGizmo();
    // Folding starts from a valid shape, because the surfaces saved next are what a failed fold
    // returns to.
    if (!shape || !gizmo || !checkShapeValid(shape) || activeFace < 0 ||
        std::uint32_t(activeFace) >= shape->surfaces.size())
        return;
    rollbackSurfaces = shape->surfaces;
    Point3F angles = gizmo->currentRotation;
    // The gizmo's rotation gives just the direction of the fold; its size is replaced by the fixed
    // angle. A rotation of (0.03,0,0) becomes about (0.1745,0,0).
    angles.normalize();
    angles *= kConvexFoldAngle;
    const MatrixF rotation(angles);
    // The turn is multiplied on the right, so it acts in the face's own frame. The selected
    // surface stays and the turned one is added at the end, which is why the last index is
    // selected on success.
    shape->surfaces.push_back(shape->surfaces[std::uint32_t(activeFace)] * rotation);
    rebuildShape(shape);
    if (checkShapeValid(shape))
    {
        dragSpawned = true;
        dragUndoTaken = true;
        rollbackSurfaces = shape->surfaces;
        submitUndo(ModifyShape, shape);
        selectShapeFace(shape, std::int32_t(shape->surfaces.size()) - 1);
        placeGizmoOnSelection();
    }
    else
        rollBack(shape);
}

// ---- Script operations --------------------------------------------------------------------

void GuiConvexEditorCtrl::splitSelectedFace()
{
    ConvexShape* shape = getActiveShape();
    if (!shape || activeFace < 0 || std::uint32_t(activeFace) >= shape->surfaces.size() ||
        !checkShapeValid(shape))
        return;
    rollbackSurfaces = shape->surfaces;
    // Kept by value: the push_back may move the array, and each try below must start from the
    // untilted face.
    const MatrixF face = shape->surfaces[std::uint32_t(activeFace)];
    shape->surfaces.push_back(face);
    // Tilts about the three axes are tried in turn, first forwards and then backwards, and the
    // first that leaves a valid shape wins.
    const Point3F tilts[6] = {{kConvexSplitAngle, 0.0f, 0.0f},  {0.0f, kConvexSplitAngle, 0.0f},
                              {0.0f, 0.0f, kConvexSplitAngle},  {-kConvexSplitAngle, 0.0f, 0.0f},
                              {0.0f, -kConvexSplitAngle, 0.0f}, {0.0f, 0.0f, -kConvexSplitAngle}};
    for (const Point3F& tilt : tilts)
    {
        // Each try overwrites the one added surface, starting from the original face, so failed
        // tilts neither pile up nor add together.
        shape->surfaces.last() = face * MatrixF(tilt);
        rebuildShape(shape);
        if (!checkShapeValid(shape))
            continue;
        // The undo step records the shape before the split; the geometry
        // already matches the split surfaces.
        dragStartSurfaces = shape->surfaces;
        // The old surfaces are put back just for submitUndo and the split ones return straight
        // after. No rebuild is needed between the two, as nothing here reads the geometry.
        // dragStartSurfaces is a holding place here; dragStartStored is not set.
        shape->surfaces = rollbackSurfaces;
        submitUndo(ModifyShape, shape);
        shape->surfaces = dragStartSurfaces;
        rollbackSurfaces = dragStartSurfaces;
        selectShapeFace(shape, std::int32_t(shape->surfaces.size()) - 1);
        return;
    }
    // No tilt worked, so the added surface is dropped and the shape rebuilt as it was.
    rollBack(shape);
    placeGizmoOnSelection();
}

void GuiConvexEditorCtrl::handleDelete()
{
    stopActiveTool();
    ConvexShape* shape = getActiveShape();
    if (!shape)
        return;
    if (activeFace == -1)
    {
        // The undo manager is looked up before anything is deleted, so a shape is not removed when
        // there is nowhere to record it.
        UndoManager* manager = dynamic_cast<UndoManager*>(Sim::lookupObject("EUndoManager"));
        if (!manager)
        {
            Con::errorLine("GuiConvexEditorCtrl::handleDelete() - EUndoManager not found!");
            return;
        }
        auto* action = new MEDeleteUndoAction("Deleted ConvexShape");
        action->deleteObject(shape);
        dirty = true;
        hoverFace = -1;
        selectShapeFace(nullptr, -1);
        manager->addAction(action);
        return;
    }
    // Kept because the selection is cleared before the failure path needs the index again.
    const std::int32_t face = activeFace;
    if (face < 0 || std::uint32_t(face) >= shape->surfaces.size())
        return;
    const bool wasDirty = dirty;
    UndoAction* before = recentUndoAction.getPointer();
    rollbackSurfaces = shape->surfaces;
    submitUndo(ModifyShape, shape);
    UndoAction* taken = recentUndoAction.getPointer();
    // If submitUndo added no new action, recentUndoAction still names an older one. Clearing taken
    // keeps the failure path from destroying that earlier step.
    if (taken == before)
        taken = nullptr;
    // The last surface fills the gap, so no others shift. Deleting index 2 of six moves surface 5
    // to index 2 and leaves five. The old index may now name a different face, so success ends
    // with no face selected.
    shape->surfaces[std::uint32_t(face)] = shape->surfaces.last();
    shape->surfaces.pop_back();
    rebuildShape(shape);
    if (checkShapeValid(shape))
    {
        selectShapeFace(shape, -1);
        return;
    }
    // Nothing changed, so nothing is kept to undo; whatever the user did
    // before stays on the undo stack untouched.
    if (taken)
    {
        // The action leaves its manager before it is deleted, so the manager does not keep a
        // pointer to a dead object.
        if (UndoManager* manager = taken->getManager())
            manager->removeAction(taken);
        taken->deleteObject();
        recentUndoAction = nullptr;
    }
    dirty = wasDirty;
    shape->surfaces = rollbackSurfaces;
    selectShapeFace(shape, -1);
    // Clearing the selection above reset the active face; this brings back the face the user had,
    // whose index is right again now that the surfaces are restored.
    activeFace = face;
    rebuildShape(shape);
    placeGizmoOnSelection();
}

void GuiConvexEditorCtrl::shellShape(ConvexShape* shape, float thickness)
{
    if (!shape || !boxTool)
        return;
    Vector<ConvexShape*> shapes;
    // The original shape goes first and the slabs follow, and the whole list goes into one undo
    // step.
    shapes.push_back(shape);
    const std::uint32_t faceCount = shape->geometry.faces.size();
    for (std::uint32_t i = 0; i < faceCount; ++i)
    {
        // The box tool takes a surface index, so the face's own index is passed rather than its
        // place in the list.
        ConvexShape* slab = boxTool->buildSlabOnFace(shape, shape->geometry.faces[i].surfaceIndex);
        if (!slab)
            continue;
        if (slab->surfaces.size() > 1)
        {
            MatrixF& inner = slab->surfaces[1];
            // Surface 1 slides along its own normal, which sets the slab's depth. With its normal
            // at (0,0,1), a thickness of 0.2 raises its position from z = 1 to z = 1.2. The slab
            // needs a rebuild afterwards to take this in.
            inner.setPosition(inner.getPosition() + inner.getColumn3F(2) * thickness);
        }
        rebuildShape(slab);
        shapes.push_back(slab);
    }
    submitUndo(HollowShape, shapes);
}

void GuiConvexEditorCtrl::centreShapeOrigin(ConvexShape* shape)
{
    if (!shape)
        return;
    // Recorded before the move, so that undo returns to the old origin.
    submitUndo(ModifyShape, shape);
    // Without points or face area there is no centre: the shape stays.
    shape->moveOriginToCentre();
    mirrorToClient(shape);
}

void GuiConvexEditorCtrl::dropSelectionAtScreenCenter()
{
    ConvexShape* shape = getActiveShape();
    if (!shape)
        return;
    const Box3F& box = shape->getWorldBox();
    // Half the box's diagonal is the radius of a sphere around it: a 6 by 8 by 0 box has a
    // diagonal of 10 and a radius of 5. The resulting distance is capped at 100, so a huge shape
    // is not put far away.
    const float radius = (box.maxExtents - box.minExtents).length() * 0.5f;
    const float distance = std::min(calculateViewDistance(radius), 100.0f);
    MatrixF moved = shape->getTransform();
    // It is the shape's origin, not the middle of its box, that lands on the line from the camera
    // along its matrix's column 1. The rotation is kept.
    moved.setPosition(EditTSCtrl::lastCameraPosition +
                      EditTSCtrl::lastCameraMatrix.getColumn3F(1) * distance);
    shape->setTransform(moved);
    mirrorToClient(shape);
    placeGizmoOnSelection();
}
