// The gizmo's class records, placement, hit tests and drags.
#include "gui/worldeditor/gizmo.h"

#include <cmath>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDevice.h"
#include "math/mBox.h"
#include "math/mathUtils.h"

namespace
{
constexpr const char* kGizmoDoc =
    "@brief This class contains code for rendering and manipulating a 3D gizmo\n\n"
    "It is usually used as a helper within a TSEdit-derived control. Not intended for game development, "
    "for editors or internal use only.\n\n @internal";

/// The two axes of each plane handle.
constexpr std::int32_t kPlaneAxes[3][2] = {{0, 1}, {0, 2}, {1, 2}};

constexpr float kRayLength = 20000.0f;
// One fortieth of a full turn: 40 steps of 0.15707964 make 6.2831856, so kRingSegments and this
// value must change together.
constexpr float kRingStep = 0.15707964f;
constexpr std::int32_t kRingSegments = 40;
constexpr float kRingPickPixels = 10.0f;

Point3F unitAxis(std::int32_t i)
{
    Point3F axis(0.0f, 0.0f, 0.0f);
    axis[i] = 1.0f;
    return axis;
}

bool isDegenerateNormal(const Point3F& n)
{
    // True when every component is at most 0.01 in size, which happens when the two crossed
    // vectors are nearly parallel.
    return n.x * n.x <= 1e-4f && n.y * n.y <= 1e-4f && n.z * n.z <= 1e-4f;
}

/// Where the segment start..end crosses the plane through point with
/// normal n; false when it runs parallel or the crossing lies outside it.
bool segmentMeetsPlane(const Point3F& start, const Point3F& end, const Point3F& direction,
                       const Point3F& point, const Point3F& n, Point3F& hit)
{
    if (std::fabs(mDot(n, direction)) < 1e-6f)
        return false;
    const Point3F along = end - start;
    const float denominator = mDot(n, along);
    if (denominator == 0.0f)
        return false;
    // t is the fraction of the segment at which it crosses, 0 at start and 1 at end. The negated
    // test below also rejects NaN.
    const float t = mDot(n, point - start) / denominator;
    if (!(t >= 0.0f && t <= 1.0f))
        return false;
    hit = start + along * t;
    return true;
}

/// Inside the convex quad c[0..3]: on the inner side of every edge.
bool insideQuad(const Point3F& p, const Point3F c[4])
{
    for (std::int32_t k = 0; k < 4; ++k)
    {
        const Point3F& from = c[k];
        const Point3F& to = c[(k + 1) % 4];
        // Rejects points that lie beyond the end of an edge, measured along that edge. For a
        // rectangle the four edges together bound all four sides, so the corners must form a
        // rectangle and be given in order around it, as both callers in hitTest do; the direction
        // of travel does not matter.
        if (mDot(p - to, to - from) > 0.0f)
            return false;
    }
    return true;
}

/// The ray's crossing of the plane; false within 1e-6 of parallel or
/// behind the origin.
bool rayMeetsPlane(const Point3F& origin, const Point3F& direction, const Plane3F& plane, Point3F& hit)
{
    const Point3F n(plane.x, plane.y, plane.z);
    const float facing = mDot(n, direction);
    if (std::fabs(facing) < 1e-6f)
        return false;
    // For the plane z = 0, an origin at z = 10 and a direction of (0, 0, -1), facing is -1 and the
    // distance 10, so t is 10.
    const float t = -plane.distToPlane(origin) / facing;
    if (!(t >= 0.0f))
        return false;
    hit = origin + direction * t;
    return true;
}

Plane3F planeThrough(const Point3F& point, const Point3F& normal)
{
    Plane3F plane;
    plane.setPlaneFromPointNormal(point, normal);
    return plane;
}

// Gives the point on the first line that is nearest to the mouse ray, which is how a handle
// follows the mouse along one direction.
Point3F closestOnLine(const Point3F& linePoint, const Point3F& lineDir, const Point3F& rayOrigin,
                      const Point3F& rayDir)
{
    Point3F onLine;
    Point3F onRay;
    MathUtils::closestPointsOnLines(linePoint, lineDir, rayOrigin, rayDir, onLine, onRay);
    return onLine;
}

Point3F normalizedIfLong(Point3F v)
{
    // A vector of almost no length comes back unchanged, which avoids a division by nearly zero.
    // Callers must not assume that the result has length 1.
    if (v.length() > 1e-4f)
        v.normalize();
    return v;
}
} // namespace

std::int32_t TypeGizmoRef = -1;

namespace
{
SimObjectRefConsoleBaseType<Gizmo> gTypeGizmoRef(&TypeGizmoRef, "TypeGizmoRef");
} // namespace

ConcreteClassRep<Gizmo> Gizmo::sClassRep("Gizmo", "TypeGizmo", &SimObject::sClassRep, "", kGizmoDoc);

const EngineTypeInfo* Gizmo::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<Gizmo, _Private::_ConcreteClassBase<Gizmo>>> sType(
        "Gizmo", &EngineExportScope::root(), kGizmoDoc, SimObject::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(Gizmo);
ENGINE_EXPORT_STATIC_GET_TYPE(Gizmo);

bool Gizmo::onAdd()
{
    if (!Parent::onAdd())
        return false;
    GizmoProfile* settings = getProfile();
    // A gizmo cannot be added without a profile, because its starting alignment and mode come from
    // there. updateState later compares these copies with the profile to notice changes.
    if (!settings)
        return false;
    alignment = settings->alignment;
    mode = settings->mode;
    return true;
}

float Gizmo::snapFloat(float value, float step)
{
    // A step of 0 means no snapping; fmod with 0 would give NaN.
    if (step == 0.0f)
        return value;
    // fmod keeps the sign of value, so both sides of zero round alike. With a step of 5, 7.6 has a
    // remainder of 2.6, more than half a step, and becomes 12.6 - 2.6 = 10; -7.6 becomes -10. An
    // exact half such as 7.5 goes towards zero, to 5.
    const float remainder = std::fmod(value, step);
    if (std::fabs(remainder) > step * 0.5f)
        value += value < 0.0f ? -step : step;
    return value - remainder;
}

std::int32_t Gizmo::getSelection() const
{
    const GizmoProfile* settings = getProfile();
    if ((settings ? settings->mode : mode) == NoneMode)
        return None;
    return selection;
}

GizmoAlignment Gizmo::getAlignment() const
{
    const GizmoProfile* settings = getProfile();
    if (!settings)
        return alignment;
    // Scaling works along the object's own axes, so ScaleMode overrides the profile's alignment.
    // updateState applies the same rule.
    return settings->mode == ScaleMode ? Object : settings->alignment;
}

void Gizmo::placeAt(const MatrixF& objectMat, const Point3F& pos, const Point3F& objScale)
{
    // During a drag the gizmo leads and the object follows, so a placement from outside must not
    // move it.
    if (mouseDown)
        return;
    alignment = getAlignment();
    // The rotation is held in one of two places: with World alignment the gizmo's axes are the
    // world's and objectMatrix carries the object's rotation, otherwise transform carries it and
    // objectMatrix is the identity. updateState moves it between them when the alignment changes.
    if (alignment == World)
    {
        transform.identity();
        transform.setPosition(pos);
        objectMatrix = objectMat;
    }
    else
    {
        transform = objectMat;
        transform.setPosition(pos);
        objectMatrix.identity();
    }
    scale = objScale;
    objectTransform = objectMat;
    objectMatrixInverse = objectMatrix;
    objectMatrixInverse.inverse();
}

// Brings the gizmo in line with its profile, which may change at any time. A new mode clears the
// selection and ends a running drag; collide asks for a new hit test with the last event, so that
// the handle under a resting mouse is found again.
void Gizmo::updateState(bool collide)
{
    GizmoProfile* settings = getProfile();
    if (!settings)
        return;
    if (settings->mode != mode)
    {
        mode = settings->mode;
        selection = None;
        if (collide)
            hitTest(lastEvent);
        mouseDown = false;
    }
    else if (mouseDown)
        return;

    const GizmoAlignment wanted = settings->mode == ScaleMode ? Object : settings->alignment;
    if (wanted != alignment)
    {
        // Only the rotation changes hands; the position is put back so that the gizmo stays where
        // it is.
        const Point3F at = transform.getPosition();
        if (wanted == Object)
        {
            transform = objectMatrix;
            transform.setPosition(at);
            objectMatrix.identity();
            objectMatrix.setPosition(at);
        }
        else
        {
            objectMatrix = transform;
            transform.identity();
            transform.setPosition(at);
        }
    }
    alignment = wanted;
    objectMatrixInverse = objectMatrix;
    objectMatrixInverse.inverse();
}

// Refreshes the position, axes and handle length that hitTest and the drags read, so it has to run
// before them.
void Gizmo::updateAxisInfo()
{
    position = transform.getPosition();
    for (std::int32_t i = 0; i < 3; ++i)
        axes[i] = normalizedIfLong(transform.getColumn3F(i));
    const GizmoProfile* settings = getProfile();
    const float pixels = float(settings ? settings->screenLength : 100);
    // The handles keep their size on screen by growing in the world. In perspective, 100 pixels at
    // a distance of 50 with a scale of 500 give 10 units; in an orthographic view distance plays
    // no part, and 100 pixels with an fov of 10 give 2.
    if (lastCameraOrtho)
        handleLength = pixels * lastCameraFov * 0.002f;
    else if (lastWorldToScreenScale.y > 0.0f)
        handleLength = (position - cameraPosition).length() * pixels / lastWorldToScreenScale.y;
}

// Turns the profile's flags for the current mode into the enabled states of the handles. hitTest
// reads these states but does not refresh them.
void Gizmo::updateEnabledHandles()
{
    const GizmoProfile* settings = getProfile();
    if (!settings)
        return;
    struct ModeBits
    {
        std::int32_t master;
        std::int32_t axis[3];
        std::int32_t uniform;
    };
    static constexpr ModeBits kMove{
        GizmoProfile::CanTranslate,
        {GizmoProfile::CanTranslateX, GizmoProfile::CanTranslateY, GizmoProfile::CanTranslateZ},
        GizmoProfile::CanTranslateUniform};
    static constexpr ModeBits kRotate{
        GizmoProfile::CanRotate,
        {GizmoProfile::CanRotateX, GizmoProfile::CanRotateY, GizmoProfile::CanRotateZ},
        GizmoProfile::CanRotateUniform};
    static constexpr ModeBits kScale{
        GizmoProfile::CanScale,
        {GizmoProfile::CanScaleX, GizmoProfile::CanScaleY, GizmoProfile::CanScaleZ},
        GizmoProfile::CanScaleUniform};
    const ModeBits* bits = settings->mode == MoveMode     ? &kMove
                           : settings->mode == RotateMode ? &kRotate
                           : settings->mode == ScaleMode  ? &kScale
                                                          : nullptr;
    // Any other mode has no flags to read: the centre handle is off and all axes are on.
    if (!bits)
    {
        centerEnabled = false;
        for (bool& enabled : axisEnabled)
            enabled = true;
        return;
    }
    // The centre depends on its uniform flag alone, while an axis needs both the mode's master
    // flag and its own.
    centerEnabled = settings->hasFlag(bits->uniform);
    const bool master = settings->hasFlag(bits->master);
    for (std::int32_t i = 0; i < 3; ++i)
        axisEnabled[i] = master && settings->hasFlag(bits->axis[i]);
}

Point3F Gizmo::ringPoint(std::int32_t axis, float radius, float angle)
{
    const float c = radius * std::cos(angle);
    const float s = radius * std::sin(angle);
    // The ring lies at right angles to its axis, in the gizmo's local space. At angle 0, axis 0
    // starts on y, axis 1 on z and axis 2 on x.
    return axis == 0 ? Point3F(0.0f, c, s) : axis == 1 ? Point3F(s, 0.0f, c) : Point3F(c, s, 0.0f);
}

bool Gizmo::ringSegmentFacesCamera(const Plane3F& localCamera, const Point3F& a, const Point3F& b)
{
    // The plane's normal points away from the camera, so negative distances are on the viewer's
    // side. Both ends must pass, which drops the segments at the ring's edge.
    return localCamera.distToPlane(a) <= -0.005f && localCamera.distToPlane(b) <= -0.005f;
}

// The plane through the gizmo's centre at right angles to the line of sight, moved into local
// space so that ring points can be tested before they are transformed. It uses position, so
// updateAxisInfo must have run.
Plane3F Gizmo::localCameraPlane() const
{
    MatrixF toLocal = transform;
    toLocal.inverse();
    Point3F localNormal = normalizedIfLong(position - cameraPosition);
    toLocal.mulV(localNormal);
    // The transform may change the normal's length, and the distances to the plane are only true
    // with a unit normal.
    localNormal = normalizedIfLong(localNormal);
    Point3F localCentre = position;
    toLocal.mulP(localCentre);
    return planeThrough(localCentre, localNormal);
}

Point3F Gizmo::rayOrigin(const Editor3DMouseEvent& event) const
{
    // Orthographic rays run parallel and each starts at its own point; perspective rays all leave
    // from the camera.
    return lastCameraOrtho ? event.pos : cameraPosition;
}

Point3F Gizmo::projectToScreen(const Point3F& world) const
{
    Point3F screen(0.0f, 0.0f, 0.0f);
    (void)MathUtils::projectWorldToScreen(world, screen, lastViewport, lastWorldMatrix, lastProjection);
    // Drops the depth so that distances to the mouse are plain pixel distances.
    screen.z = 0.0f;
    return screen;
}

// Tests the handles in a fixed order and keeps the first hit: rings, centre box, plane squares,
// then axes. Where handles overlap, the earlier kind wins.
void Gizmo::hitTest(const Editor3DMouseEvent& event)
{
    const GizmoProfile* settings = getProfile();
    if (!settings || settings->mode == NoneMode)
        return;
    selection = None;
    // Nothing is on screen before the first render places the camera.
    if (!hasCamera)
        return;
    updateAxisInfo();

    const std::int32_t master = settings->mode == RotateMode ? GizmoProfile::CanRotate
                                : settings->mode == MoveMode ? GizmoProfile::CanTranslate
                                                             : GizmoProfile::CanScale;
    if (!settings->hasFlag(master))
        return;

    const Point3F start = rayOrigin(event);
    const Point3F end = start + event.vec * kRayLength;
    const Point3F toGizmo = normalizedIfLong(position - cameraPosition);
    const Point3F mouse(float(event.mousePoint.x), float(event.mousePoint.y), 0.0f);

    if (settings->mode == RotateMode)
    {
        // Only the half of each ring that faces the viewer can be grabbed.
        const Plane3F localCamera = localCameraPlane();
        // The rings have half the handle length as their radius. Each is tested as 40 straight
        // pieces, compared with the mouse in screen pixels.
        const float r = handleLength * 0.5f;
        for (std::int32_t i = 0; i < 3; ++i)
        {
            if (!axisEnabled[i])
                continue;
            for (std::int32_t j = 1; j <= kRingSegments; ++j)
            {
                Point3F a = ringPoint(i, r, float(j - 1) * kRingStep);
                Point3F b = ringPoint(i, r, float(j) * kRingStep);
                if (!ringSegmentFacesCamera(localCamera, a, b))
                    continue;
                transform.mulP(a);
                transform.mulP(b);
                const Point3F sa = projectToScreen(a);
                const Point3F sb = projectToScreen(b);
                Point3F closest;
                MathUtils::closestPointOnSegment(closest, sa, sb, mouse);
                if ((closest - mouse).length() < kRingPickPixels)
                {
                    selection = i;
                    // dragRotate measures from this point along the ring's direction on screen, so
                    // both are stored with the selection.
                    grabPoint = mouse;
                    grabTangent = normalizedIfLong(sb - sa);
                    grabTangent.z = 0.0f;
                    return;
                }
            }
        }
    }

    if (centerEnabled)
    {
        // The box reaches a tenth of the handle length to each side and stays parallel to the
        // world axes in either alignment.
        const float half = handleLength * 0.1f;
        const Box3F box(position - Point3F(half, half, half), position + Point3F(half, half, half));
        if (box.collideLine(start, end))
        {
            selection = Centroid;
            return;
        }
    }

    if (settings->mode != MoveMode && settings->mode != ScaleMode)
        return;

    if (settings->hasFlag(GizmoProfile::PlanarHandlesOn))
    {
        // The square covers the outer half of s along both axes: with a handle length of 10, s is
        // 5 and it spans 2.5 to 5 on each.
        const float s = handleLength * 0.5f;
        for (std::int32_t k = 0; k < 3; ++k)
        {
            const std::int32_t ia = kPlaneAxes[k][0];
            const std::int32_t ib = kPlaneAxes[k][1];
            if (!axisEnabled[ia] || !axisEnabled[ib])
                continue;
            const Point3F& a = axes[ia];
            const Point3F& b = axes[ib];
            const Point3F n = mCross(a, b);
            if (isDegenerateNormal(n))
                continue;
            Point3F hit;
            if (!segmentMeetsPlane(start, end, event.vec, position, n, hit))
                continue;
            const Point3F corners[4] = {position + a * s + b * (s * 0.5f), position + a * s + b * s,
                                        position + a * (s * 0.5f) + b * s, position + (a + b) * (s * 0.5f)};
            if (insideQuad(hit, corners))
            {
                // kPlaneAxes is in the same order as the plane selections, so k added to PlaneXY
                // names the handle; the drags subtract it again.
                selection = PlaneXY + k;
                return;
            }
        }
    }

    for (std::int32_t i = 0; i < 3; ++i)
    {
        if (!axisEnabled[i])
            continue;
        const Point3F& a = axes[i];
        const Point3F w = mCross(toGizmo, a);
        // This normal belongs to the plane that holds both the axis and w, a flat strip along the
        // axis turned towards the viewer. When the view runs straight along the axis the normal
        // vanishes and the handle is skipped.
        const Point3F n = mCross(w, a);
        if (isDegenerateNormal(n))
            continue;
        Point3F hit;
        if (!segmentMeetsPlane(start, end, event.vec, position, n, hit))
            continue;
        const Point3F h = w * (handleLength * 0.1f);
        const Point3F corners[4] = {position + h, position + h + a * handleLength,
                                    position - h + a * handleLength, position - h};
        if (insideQuad(hit, corners))
        {
            selection = i;
            return;
        }
    }
}

void Gizmo::handleMouseMove(const Editor3DMouseEvent& event)
{
    updateState(false);
    // Kept so that updateState can repeat the hit test after a mode change, when no new event is
    // at hand.
    lastEvent = event;
    hitTest(event);
}

// Starts a drag with the selection that the last hit test left. It saves the transform and scale,
// and for moving and scaling also the line or plane that the mouse ray is measured against.
void Gizmo::handleMouseDown(const Editor3DMouseEvent& event)
{
    updateState(true);
    // Set after updateState, which returns early while the button is down and would miss an
    // alignment change.
    mouseDown = true;
    const GizmoProfile* settings = getProfile();
    if (!settings || settings->mode == NoneMode)
        return;
    // The drags compute from these saved values and the whole distance from the start, so rounding
    // does not add up from event to event.
    savedTransform = transform;
    savedScale = scale;
    currentAngle = 0.0f;
    lastEvent = event;
    updateAxisInfo();
    // Rotation needs no line or plane: hitTest has already stored the grab point and its tangent.
    if (settings->mode != MoveMode && settings->mode != ScaleMode)
        return;

    const Point3F origin = rayOrigin(event);
    const Point3F at = transform.getPosition();
    if (selection >= AxisX && selection <= AxisZ)
    {
        selectionLinePoint = at;
        selectionLineDir = unitAxis(selection);
        transform.mulV(selectionLineDir);
        dragStartPoint = closestOnLine(selectionLinePoint, selectionLineDir, origin, event.vec);
    }
    else if (selection >= PlaneXY && selection <= PlaneYZ)
    {
        Point3F normal = unitAxis(planeNormalAxis(selection));
        transform.mulV(normal);
        selectionPlane = planeThrough(at, normal);
        Point3F hit;
        if (rayMeetsPlane(origin, event.vec, selectionPlane, hit))
            dragStartPoint = hit;
        const std::int32_t k = selection - PlaneXY;
        selectionLinePoint = at;
        // The diagonal between the handle's two axes. dragScale follows this line, while dragMove
        // uses the plane.
        selectionLineDir = normalizedIfLong(axes[kPlaneAxes[k][0]] + axes[kPlaneAxes[k][1]]);
    }
    else if (selection == Centroid)
    {
        // A plane through the gizmo's centre, square to the camera's second axis, so the centre
        // handle moves across the view.
        selectionPlane = planeThrough(position, -cameraTransform.getColumn3F(1));
        Point3F hit;
        if (rayMeetsPlane(origin, event.vec, selectionPlane, hit))
            dragStartPoint = hit;
    }
}

void Gizmo::handleMouseDrag(const Editor3DMouseEvent& event)
{
    // A mode change clears mouseDown in here, and the test below then drops the rest of the drag.
    updateState(false);
    const GizmoProfile* settings = getProfile();
    if (!settings || settings->mode == NoneMode || selection == None || !mouseDown)
        return;
    lastEvent = event;
    updateAxisInfo();
    if (settings->mode == MoveMode)
        dragMove(event);
    else if (settings->mode == ScaleMode)
        dragScale(event);
    else if (settings->mode == RotateMode)
        dragRotate(event);
}

void Gizmo::handleMouseUp(const Editor3DMouseEvent&)
{
    updateState(true);
    mouseDown = false;
    totalOffset.set(0.0f, 0.0f, 0.0f);
    scaleOffset.set(0.0f, 0.0f, 0.0f);
    currentRotation.set(0.0f, 0.0f, 0.0f);
    // A rotation drag has turned the rings along with the mouse; with World alignment they return
    // to the world axes.
    if (alignment == World)
    {
        const Point3F at = transform.getPosition();
        transform.identity();
        transform.setPosition(at);
    }
}

Point3F Gizmo::dragPoint(const Editor3DMouseEvent& event, bool snap)
{
    const GizmoProfile* settings = getProfile();
    const Point3F& grid = settings->gridSize;
    const Point3F origin = rayOrigin(event);
    // The gizmo's own position is the fallback, for a ray that misses the drag plane.
    Point3F candidate = position;
    if (selection >= AxisX && selection <= AxisZ)
    {
        candidate = closestOnLine(selectionLinePoint, selectionLineDir, origin, event.vec);
        if (snap)
            candidate[selection] = snapFloat(candidate[selection], grid[selection]);
    }
    else if (selection >= PlaneXY && selection <= PlaneYZ)
    {
        Point3F hit;
        if (rayMeetsPlane(origin, event.vec, selectionPlane, hit))
            candidate = hit;
        // Only the two coordinates of the handle's plane are snapped; the third stays as the ray
        // gave it.
        if (snap)
            for (std::int32_t axis : kPlaneAxes[selection - PlaneXY])
                candidate[axis] = snapFloat(candidate[axis], grid[axis]);
    }
    else if (selection == Centroid)
    {
        Point3F hit;
        if (rayMeetsPlane(origin, event.vec, selectionPlane, hit))
            candidate = hit;
        if (snap)
            for (std::int32_t axis = 0; axis < 3; ++axis)
                candidate[axis] = snapFloat(candidate[axis], grid[axis]);
    }
    return candidate;
}

void Gizmo::dragMove(const Editor3DMouseEvent& event)
{
    const GizmoProfile* settings = getProfile();
    const bool snap = settings->snapToGrid;
    const Point3F candidate = dragPoint(event, snap);
    deltaRotation.set(0.0f, 0.0f, 0.0f);
    deltaScale.set(0.0f, 0.0f, 0.0f);
    Point3F next;
    if (!snap)
    {
        // Measured from the grabbed point, so the gizmo does not jump to the mouse: grabbed at x =
        // 3 with its centre at 0 and dragged to 5, it moves to 2.
        totalOffset = candidate - dragStartPoint;
        next = savedTransform.getPosition() + totalOffset;
    }
    else
    {
        Point3F snappedStart = dragStartPoint;
        for (std::int32_t axis = 0; axis < 3; ++axis)
            snappedStart[axis] = snapFloat(snappedStart[axis], settings->gridSize[axis]);
        totalOffset = candidate - snappedStart;
        // With snapping the centre goes to the snapped point itself, and totalOffset is measured
        // from the equally snapped start.
        next = candidate;
    }
    // Must come before setPosition, because it is the step from the previous event's position.
    deltaPosition = next - transform.getPosition();
    transform.setPosition(next);
    objectTransform.setPosition(next);
    dirty = true;
}

void Gizmo::dragScale(const Editor3DMouseEvent& event)
{
    const GizmoProfile* settings = getProfile();
    const bool onPlane = selection >= PlaneXY && selection <= PlaneYZ;
    const Point3F candidate =
        onPlane ? closestOnLine(selectionLinePoint, selectionLineDir, rayOrigin(event), event.vec)
                : dragPoint(event, settings->snapToGrid);
    deltaPosition.set(0.0f, 0.0f, 0.0f);
    deltaRotation.set(0.0f, 0.0f, 0.0f);

    // The sign of the change depends on which side of a plane through the start point the mouse
    // is. For a plane handle its normal is the diagonal, and for the centre the camera's third
    // axis.
    const Point3F normal = onPlane                 ? selectionLineDir
                           : selection == Centroid ? cameraTransform.getColumn3F(2)
                                                   : unitAxis(selection);
    const Plane3F side = planeThrough(dragStartPoint, normal);
    const float sign = side.distToPlane(candidate) >= 0.005f ? 1.0f : -1.0f;
    const float value = sign * (candidate - dragStartPoint).length();

    Point3F offset(0.0f, 0.0f, 0.0f);
    if (selection == Centroid || settings->uniformScaleAllAxes)
        offset.set(value, value, value);
    else if (onPlane)
        for (std::int32_t axis : kPlaneAxes[selection - PlaneXY])
            offset[axis] = value;
    else
        offset[selection] = value;

    scaleOffset = offset;
    const Point3F previous = scale;
    // With a saved scale of 1, a drag of 2 units and a scaleScalar of 0.5 the new scale is 2.
    scale = savedScale + offset * settings->scaleScalar;
    deltaScale = scale - previous;
    // Keeps the scale above zero, so that an object cannot be flattened or turned inside out: a
    // result of -1 is stored as 0.01.
    for (std::int32_t axis = 0; axis < 3; ++axis)
        scale[axis] = std::max(scale[axis], 0.01f);
    dirty = true;
}

void Gizmo::dragRotate(const Editor3DMouseEvent& event)
{
    // The centre box of the rotation handles turns nothing.
    if (selection == Centroid)
        return;
    const GizmoProfile* settings = getProfile();
    deltaScale.set(0.0f, 0.0f, 0.0f);
    deltaPosition.set(0.0f, 0.0f, 0.0f);

    const Point3F mouse(float(event.mousePoint.x), float(event.mousePoint.y), 0.0f);
    Point3F onTangent;
    // The tangent is taken 10000 pixels each way, in effect an endless line. Only the movement
    // along it turns the object; movement across it has no effect.
    MathUtils::closestPointOnSegment(onTangent, grabPoint + grabTangent * 10000.0f,
                                     grabPoint - grabTangent * 10000.0f, mouse);
    const Point3F along = onTangent - grabPoint;
    const float distance = along.length();
    const float t = mDot(normalizedIfLong(along), grabTangent);
    const float sign = std::fabs(t) < 1e-6f ? 0.0f : t <= 0.0f ? 1.0f : -1.0f;
    // 50 pixels with a rotateScalar of 1 give an angle of 1 radian.
    float angle = sign * distance * settings->rotateScalar * 0.02f;
    // Snapping works in degrees while Shift is held: 1 radian is about 57.3 degrees, which a
    // rotationSnap of 15 turns into 60.
    if (settings->allowSnapRotations && (event.modifier & Editor3DMouseEvent::ShiftBits))
        angle = snapFloat(angle * 180.0f / 3.1415927f, settings->rotationSnap) * 3.1415927f / 180.0f;

    // angle is the whole turn since the mouse went down, so the previous total is subtracted to
    // get this event's step.
    deltaAngle = angle - currentAngle;
    currentAngle = angle;
    deltaRotation.set(0.0f, 0.0f, 0.0f);
    deltaRotation[selection] = deltaAngle;
    currentRotation.set(0.0f, 0.0f, 0.0f);
    currentRotation[selection] = angle;
    const MatrixF rotation(currentRotation);

    transform.mul(savedTransform, rotation);
    transform.setPosition(savedTransform.getPosition());
    if (alignment == Object)
    {
        objectTransform = transform;
    }
    else
    {
        // About the world axis; the step's rotation is reported in the
        // object's own frame.
        MatrixF next;
        next.mul(rotation, objectMatrix);
        next.setPosition(position);
        // Taken before objectTransform is overwritten below; together with next it gives the turn
        // made by this event alone.
        MatrixF previousInverse = objectTransform;
        previousInverse.inverse();
        MatrixF step;
        step.mul(previousInverse, next);
        deltaRotation = step.toEuler();
        objectTransform = next;
    }
    dirty = true;
}
