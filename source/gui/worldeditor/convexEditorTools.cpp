// The convex editor's box creation tool, its slab builder, and the undo step
// that swaps a shape's surfaces, transform and scale.
#include "gui/worldeditor/convexEditorTools.h"

#include <algorithm>
#include <cmath>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "core/strings/stringTable.h"
#include "gui/worldeditor/guiConvexEditorCtrl.h"
#include "gui/worldeditor/meUndoActions.h"
#include "math/mathUtils.h"
#include "qnr/level/convexShape.h"
#include "scene/sceneContainer.h"

namespace
{
// Creates a convex box with the mouse in two stages, builds thin shapes on existing faces, and
// stores shape states for undo. A press places a minimum-size box in boxFrame, dragging sizes its
// base, the release switches to the height stage, mouse movement sets the height and the next
// release commits the shape. Both stages intersect the mouse ray with dragPlane and read the hit
// in boxFrame, so the two must be changed together. Until the commit, shapeInProgress marks the
// shape as the tool's to delete.
constexpr float kCreateRayLength = 10000.0f;
constexpr float kCreateAirDistance = 100.0f;

InternedString createToolMaterialSlot()
{
    return StringTable::get().insert("material");
}

// Takes its argument by value, so callers can pass a temporary and keep their own vector
// unchanged.
Point3F createToolNormalized(Point3F v)
{
    v.normalizeSafe();
    return v;
}

/// The plane through point with the normal given (normalised here).
Plane3F createToolPlane(const Point3F& point, Point3F normal)
{
    // The distance below is right only for a unit normal, so this comes first. Point (0, 0, 5)
    // with normal (0, 0, 2) becomes normal (0, 0, 1) and distance -5, and the point then satisfies
    // the plane equation: 5 - 5 = 0.
    normal.normalize();
    return Plane3F(normal.x, normal.y, normal.z, -mDot(point, normal));
}
} // namespace

// ---- Creation tool ------------------------------------------------------------------------

ConvexEditorCreateTool::~ConvexEditorCreateTool()
{
    // A shape still held here was never committed. After a commit the pointer is null, so finished
    // shapes survive the tool.
    if (ConvexShape* shape = shapeInProgress.getPointer())
        shape->deleteObject();
}

// Resets the selection and the stage, so the next press begins a new box.
void ConvexEditorCreateTool::toolStarted(ConvexEditorTool*)
{
    mEditor->clearHighlight();
    mEditor->selectShapeFace(nullptr, -1);
    phase = PhaseBase;
    shapeInProgress = nullptr;
}

// Abandons a half-made box: the shape is deleted, the stage is reset and the mouse is given back.
void ConvexEditorCreateTool::toolStopped(ConvexEditorTool*)
{
    if (ConvexShape* shape = shapeInProgress.getPointer())
        shape->deleteObject();
    phase = PhaseBase;
    shapeInProgress = nullptr;
    mEditor->unlockMouse();
}

void ConvexEditorCreateTool::placeShapeAt(ConvexShape* shape, const Point3F& at)
{
    // Works on a copy of the transform and replaces the position alone, so the orientation chosen
    // at the press is kept.
    MatrixF placed = shape->getTransform();
    placed.setPosition(at);
    shape->setTransform(placed);
}

void ConvexEditorCreateTool::applyBoxSize(ConvexShape* shape)
{
    // The planes are changed first; the rebuild then derives the geometry from them.
    shape->resizeSurfacePlanes(boxSize);
    mEditor->rebuildShape(shape);
}

ConvexEditorTool::EventResult ConvexEditorCreateTool::on3DMouseDown(const Editor3DMouseEvent& event)
{
    // In the height stage a press is swallowed without effect; the release that follows it commits
    // the box.
    if (phase != PhaseBase)
        return Consumed;
    mEditor->setFirstResponder();
    mEditor->lockMouse();

    RayHitInfo hit;
    const Point3F end = event.pos + event.vec * kCreateRayLength;
    // Identity by default. When the ray hits nothing, the box stays aligned to the world axes and
    // is put kCreateAirDistance times the ray vector from the eye.
    MatrixF frame(true);
    if (!gServerContainer.castRay(event.pos, end, TerrainObjectType | StaticShapeObjectType, &hit))
        frame.setPosition(event.pos + event.vec * kCreateAirDistance);
    else if (auto* onShape = dynamic_cast<ConvexShape*>(hit.object))
    {
        // On another convex shape the new box takes over the orientation of the face that was hit,
        // with its origin moved to the hit point.
        frame = onShape->getSurfaceWorldTransform(hit.face);
        frame.setPosition(hit.point);
    }
    else
    {
        const MatrixF& camera = mEditor->getCameraQuery().cameraMatrix;
        Point3F up = hit.normal;
        Point3F forward = camera.getColumn3F(1);
        Point3F right = mCross(forward, up);
        // The cross product nearly vanishes when the camera looks along the surface normal. All
        // three components must be at most 0.01 in size (0.01 squared is 1e-4) for the camera's
        // first column to step in as the forward direction.
        if (right.x * right.x <= 1e-4f && right.y * right.y <= 1e-4f && right.z * right.z <= 1e-4f)
        {
            forward = camera.getColumn3F(0);
            right = mCross(forward, up);
        }
        // Rebuilds a right-handed orthonormal basis around the hit normal: right first, then
        // forward as up x right, then up as right x forward. The camera's forward need not be
        // perpendicular to the normal, so it cannot be used as it is.
        right = createToolNormalized(right);
        forward = createToolNormalized(mCross(up, right));
        up = createToolNormalized(mCross(right, forward));
        frame.setColumn(0, right);
        frame.setColumn(1, forward);
        frame.setColumn(2, up);
        frame.setPosition(hit.point);
    }

    auto* shape = new ConvexShape();
    shape->setTransform(frame);
    shape->setDataField(createToolMaterialSlot(), nullptr, mEditor->getMaterialName());
    // On failure the shape is deleted directly and shapeInProgress stays unset, so the drag
    // handler finds no shape and returns.
    if (!shape->addToSim())
    {
        delete shape;
        return Consumed;
    }
    shapeInProgress = shape;
    boxSize.set(MinimumSize, MinimumSize, MinimumSize);
    applyBoxSize(shape);
    boxFrame = frame;
    // The base is drawn in the plane through the press point, perpendicular to the frame's third
    // column.
    dragPlane = createToolPlane(frame.getPosition(), frame.getColumn3F(2));
    return Consumed;
}

// Gives the point under the mouse in boxFrame's coordinates, where x and y measure the base and z
// the height. It returns false and leaves local unset when the ray segment misses the plane.
bool ConvexEditorCreateTool::dragPlaneHitInFrame(const Editor3DMouseEvent& event, Point3F& local) const
{
    Point3F hit;
    if (!convexEditorSegmentHitsPlane(dragPlane, event.pos, event.pos + event.vec * kCreateRayLength, hit))
        return false;
    MatrixF toFrame = boxFrame;
    toFrame.inverse();
    toFrame.mulP(hit, local);
    return true;
}

ConvexEditorTool::EventResult ConvexEditorCreateTool::on3DMouseDragged(const Editor3DMouseEvent& event)
{
    ConvexShape* shape = shapeInProgress.getPointer();
    if (!shape || phase != PhaseBase)
        return Consumed;
    Point3F local;
    if (!dragPlaneHitInFrame(event, local))
        return Consumed;
    // The size ignores the drag direction while the placement below keeps its sign. If both
    // extents exceed MinimumSize, a drag to (4, -2) gives a 4 by 2 base whose centre lies at +2
    // and -1 along the axes, so one corner stays at the press point.
    boxSize.set(std::max(std::fabs(local.x), MinimumSize), std::max(std::fabs(local.y), MinimumSize),
                MinimumSize);
    applyBoxSize(shape);
    placeShapeAt(shape, boxFrame.getPosition() + boxFrame.getColumn3F(0) * (local.x * 0.5f) +
                            boxFrame.getColumn3F(1) * (local.y * 0.5f));
    mEditor->mirrorToClient(shape);
    return Consumed;
}

ConvexEditorTool::EventResult ConvexEditorCreateTool::on3DMouseMove(const Editor3DMouseEvent& event)
{
    ConvexShape* shape = shapeInProgress.getPointer();
    if (phase != PhaseHeight || !shape)
        return Consumed;
    Point3F local;
    if (!dragPlaneHitInFrame(event, local))
        return Consumed;
    // Dragging below the base gives a negative z, which is held at MinimumSize; the box does not
    // grow downwards.
    boxSize.z = std::max(MinimumSize, local.z);
    applyBoxSize(shape);
    // boxFrame now sits at the centre of the base, so half the height lifts the centre: a height
    // of 6 moves it up by 3.
    placeShapeAt(shape, boxFrame.getPosition() + boxFrame.getColumn3F(2) * (boxSize.z * 0.5f));
    mEditor->mirrorToClient(shape);
    return Consumed;
}

ConvexEditorTool::EventResult ConvexEditorCreateTool::on3DMouseUp(const Editor3DMouseEvent&)
{
    ConvexShape* shape = shapeInProgress.getPointer();
    // The first release ends the base stage and keeps the shape in progress.
    if (shape && phase == PhaseBase)
    {
        phase = PhaseHeight;
        const MatrixF& placed = shape->getTransform();
        // The height plane stands upright on the base: its normal is the frame's second column, so
        // the hit can travel along the third.
        dragPlane = createToolPlane(placed.getPosition(), placed.getColumn3F(1));
        // The origin moves from the press point to the centre of the base, which is where
        // on3DMouseMove measures the height from.
        boxFrame.setPosition(placed.getPosition());
        return Consumed;
    }
    // A release in the base stage without a shape, as after a failed creation, ends the operation
    // here.
    if (phase != PhaseHeight)
        return Finished;
    phase = PhaseBase;
    if (!shape)
    {
        shapeInProgress = nullptr;
        return Finished;
    }
    if (auto* group = dynamic_cast<SimGroup*>(Sim::lookupObject("MissionGroup")))
        group->addObject(shape);
    auto* manager = dynamic_cast<UndoManager*>(Sim::lookupObject("EUndoManager"));
    if (!manager)
    {
        Con::errorLine("ConvexEditorCreateTool::on3DMouseUp() - EUndoManager not found!");
        shapeInProgress = nullptr;
        return Aborted;
    }
    // The undo step covers the creation as a whole; the sizing steps before it are not recorded.
    auto* action = new MECreateUndoAction("Create ConvexShape");
    action->addObject(shape);
    manager->addAction(action);
    mEditor->setDataField(StringTable::get().insert("isDirty"), nullptr, "1");
    mEditor->selectShapeFace(shape, -1);
    // Clearing the pointer hands the shape over. If it were left set, toolStopped or the
    // destructor would delete the committed shape.
    shapeInProgress = nullptr;
    mEditor->unlockMouse();
    return Finished;
}

// ---- Slabs on a face ------------------------------------------------------------------------

ConvexShape* ConvexEditorCreateTool::buildSlabOnFace(ConvexShape* shape, std::int32_t faceIndex)
{
    // The signed index is tested for negative values before it is cast and compared with the
    // number of surfaces.
    if (!shape || faceIndex < 0 || std::uint32_t(faceIndex) >= shape->surfaces.size())
        return nullptr;
    const ConvexShapeFace* face = nullptr;
    for (const ConvexShapeFace& candidate : shape->geometry.faces)
        if (candidate.surfaceIndex == faceIndex)
            face = &candidate;
    if (!face || face->winding.empty())
        return nullptr;

    // One surface for each edge plus the two end faces: a four-sided face gives 6, with the ends
    // at 0 and 1 and the sides from 2 to 5.
    const std::uint32_t count = face->edges.size() + 2;
    MatrixF objectToWorld = shape->getTransform();
    objectToWorld.scale(shape->getScale());
    // The frame is composed without the scale so that its axes keep their length. Its position
    // would then be wrong for a scaled shape, so it is replaced with the surface centre taken
    // through objectToWorld, which includes the scale.
    MatrixF frame = shape->getTransform() * shape->surfaces[std::uint32_t(faceIndex)];
    Point3F centre;
    objectToWorld.mulP(shape->surfaces[std::uint32_t(faceIndex)].getPosition(), centre);
    frame.setPosition(centre);
    MatrixF toFrame = frame;
    toFrame.inverse();

    auto* slab = new ConvexShape();
    slab->setTransform(frame);
    slab->surfaces.setSize(count);
    slab->surfaces[0] = MatrixF(true);
    MatrixF inner(true);
    // Negating the first and third axes is a half turn about the second, so this end faces the
    // opposite way and the basis stays right-handed.
    inner.setColumn(0, Point3F(-1.0f, 0.0f, 0.0f));
    inner.setColumn(2, Point3F(0.0f, 0.0f, -1.0f));
    slab->surfaces[1] = inner;
    // Gives the side slots a defined value first; a side skipped in the loop below keeps this
    // identity.
    for (std::uint32_t i = 2; i < count; ++i)
        slab->surfaces[i] = MatrixF(true);

    const Vector<Point3F>& points = shape->geometry.points;
    const std::uint32_t windingCount = face->winding.size();
    const Point3F normal = frame.getColumn3F(2);
    // The second condition keeps k + 2 inside the surfaces even if the winding is longer than the
    // edge list.
    for (std::uint32_t k = 0; k < windingCount && k + 2 < count; ++k)
    {
        // Two steps of indexing: winding selects an entry of the face's points, and that entry
        // selects a vertex of the whole geometry.
        const std::uint32_t i0 = face->points[face->winding[k]];
        // The modulo closes the outline: with four corners, k = 3 pairs the last with corner 0.
        const std::uint32_t i1 = face->points[face->winding[(k + 1) % windingCount]];
        if (i0 >= points.size() || i1 >= points.size())
            continue;
        Point3F p0;
        Point3F p1;
        objectToWorld.mulP(points[i0], p0);
        objectToWorld.mulP(points[i1], p1);
        Point3F r = createToolNormalized(p0 - p1);
        Point3F f = normal;
        // The edge and the face normal span the side, so their cross product is the side's own
        // normal and becomes its third column.
        Point3F u = mCross(r, f);
        // The side's frame is found in world space but lives in the slab's.
        toFrame.mulV(r);
        toFrame.mulV(f);
        toFrame.mulV(u);
        MatrixF side(true);
        side.setColumn(0, r);
        side.setColumn(1, f);
        side.setColumn(2, u);
        Point3F closest;
        // Anchors the side at the point of the edge nearest to the slab's origin, which lies on
        // the edge even where a perpendicular would fall beyond its ends.
        MathUtils::closestPointOnSegment(closest, p0, p1, frame.getPosition());
        // A position needs mulP, which applies the translation; the directions above use mulV,
        // which rotates them alone.
        toFrame.mulP(closest);
        side.setPosition(closest);
        slab->surfaces[k + 2] = side;
    }
    slab->setDataField(createToolMaterialSlot(), nullptr, mEditor->getMaterialName());
    // The slab is still owned here, so a failed registration must delete it before null is
    // returned.
    if (!slab->addToSim())
    {
        delete slab;
        return nullptr;
    }
    mEditor->rebuildShape(slab);
    if (auto* group = dynamic_cast<SimGroup*>(Sim::lookupObject("missionGroup")))
        group->addObject(slab);
    // No undo step is recorded here; that is left to the caller.
    return slab;
}

// ---- Undo -----------------------------------------------------------------------------------

GuiConvexEditorUndoAction::GuiConvexEditorUndoAction(GuiConvexEditorCtrl* editor, ConvexShape* shape)
    : Parent("Modified a ConvexShape"), ownerEditor(editor)
{
    if (!shape)
        return;
    // Stored as an id and not as a pointer, so swap can find that the shape is gone.
    shapeId = shape->getId();
    storedSurfaces = shape->surfaces;
    storedTransform = shape->getTransform();
    storedScale = shape->getScale();
}

// Exchanges the live state with the stored one. A second call brings back what the first replaced,
// so the same routine serves both directions.
void GuiConvexEditorUndoAction::swap()
{
    auto* shape = dynamic_cast<ConvexShape*>(Sim::lookupObjectById(shapeId));
    if (!shape)
        return;
    // The current state is copied before anything is overwritten; the copies become the stored
    // state at the end.
    Vector<MatrixF> surfaces = shape->surfaces;
    const MatrixF transform = shape->getTransform();
    const Point3F scale = shape->getScale();

    shape->surfaces = storedSurfaces;
    shape->setScale(storedScale);
    shape->setTransform(storedTransform);
    // With collision, so that picks after an undo meet the restored shape.
    shape->rebuildGeometry(true);
    GuiConvexEditorCtrl::mirrorToClient(shape);
    // The editor may be gone by now; the shape is restored all the same. The selection is set
    // before the gizmo, which is placed from it.
    if (GuiConvexEditorCtrl* editor = ownerEditor.getPointer())
    {
        editor->selectShapeFace(shape, -1);
        editor->placeGizmoOnSelection();
    }

    storedSurfaces = surfaces;
    storedTransform = transform;
    storedScale = scale;
}
