// The shape preview's orbit camera and its mouse: turning, panning and
// zooming, node picking and node editing with the gizmo, and sun drags.
#include <cmath>
#include <cstdio>

#include "console/engine/engineAPI.h"
#include "gui/core/guiCanvas.h"
#include "gui/editor/guiShapeEdPreview.h"
#include "gui/worldeditor/gizmo.h"
#include "gui/worldeditor/gizmoProfile.h"
#include "math/mQuat.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

// Turns mouse input into changes of a few plain values: camera angles, orbit point, distance, sun
// angles and node selection. getCameraTransform builds the matrix afresh from the camera values,
// so a drag or fitToShape only has to change those. A press settles what later drags do: it stores
// the position they measure from and decides whether the gizmo takes part. Picking reads the
// screen positions that drawing left in mProjectedNodes, so it matches the last drawn frame.
// Selections and node edits reach the scripts through the two callbacks.
ENGINE_CALLBACK(GuiShapeEdPreview, onNodeSelected, void, "virtual void onNodeSelected( S32 index )",
                "Called when the selected node changes.", std::int32_t);
// The gizmoID goes up on a left press and not during a drag, so steps with the same number belong
// to one drag.
ENGINE_CALLBACK(GuiShapeEdPreview, onEditNodeTransform, void,
                "virtual void onEditNodeTransform( const char* node, const char* txfm, S32 gizmoID )",
                "Called each gizmo drag step that moves or turns the selected node.", String, String, std::int32_t);

namespace
{
constexpr float kPi = 3.14159265358979f;

// Radians of turn for each pixel of mouse travel: a 100-pixel drag turns the camera by 1 radian,
// or by 5 with Shift held.
float dragSpeed(const GuiInputEvent& event)
{
    return event.modifier & Editor3DMouseEvent::ShiftBits ? 0.05f : 0.01f;
}

/// "x y z ax ay az angle": the translation and the rotation as axis and angle.
String transformText(const MatrixF& transform)
{
    const Point3F position = transform.getPosition();
    const QuaternionF q(transform);
    // Rounding can leave w just outside -1..1, where acos gives NaN. For a quarter turn w is
    // 0.7071, so the angle is 1.5708 and s, the sine of half the angle, is 0.7071.
    const float w = std::fmax(-1.0f, std::fmin(1.0f, q.w));
    const float angle = 2.0f * std::acos(w);
    const float s = std::sqrt(std::fmax(0.0f, 1.0f - w * w));
    Point3F axis(0.0f, 0.0f, 1.0f);
    // Without rotation s is near zero and the axis is undefined, so the z axis stands in: an
    // unturned node at 1 2 3 gives "1 2 3 0 0 1 0".
    if (s > 1e-6f)
        axis = Point3F(q.x / s, q.y / s, q.z / s);
    return String::format("%g %g %g %g %g %g %g", double(position.x), double(position.y), double(position.z),
                          double(axis.x), double(axis.y), double(axis.z), double(angle));
}
} // namespace

bool GuiShapeEdPreview::getCameraTransform(MatrixF* out)
{
    if (mDisplayType == DisplayTypePerspective)
    {
        const MatrixF rotX(Point3F(mCameraRot.x, 0.0f, 0.0f));
        const MatrixF rotZ(Point3F(0.0f, 0.0f, mCameraRot.z));
        *out = rotZ * rotX;
        // Column 1 is the camera's forward axis. Stepping back along it keeps the orbit point in
        // the middle of the view at any angle.
        out->setPosition(mOrbitPos - out->getColumn3F(1) * mOrbitDist);
        return true;
    }
    out->identity();
    if (!mModel)
        return true;
    const Box3F& bounds = mModel->getShape()->bounds;
    const Point3F centre = bounds.getCenter();
    // The camera steps out by the whole diagonal, while the corners are only half of it from the
    // centre. For a box of 3 by 4 by 12 that is 13 against 6.5.
    const float length = (bounds.maxExtents - bounds.minExtents).length();
    static const Point3F kAxes[] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
    Point3F position = centre;
    // The display type itself indexes kAxes, so the table has to follow the enum's order from Top
    // to Right. Other types leave the camera at the centre.
    if (mDisplayType >= DisplayTypeTop && mDisplayType <= DisplayTypeRight)
        position += kAxes[mDisplayType] * length;
    out->setPosition(position);
    return true;
}

void GuiShapeEdPreview::setDisplayType(std::int32_t type)
{
    Parent::setDisplayType(type);
    setOrthoCamOffset(Point3F(0.0f, 0.0f, 0.0f));
}

void GuiShapeEdPreview::zoom(const Editor3DMouseEvent& event, float sign)
{
    if (mDisplayType != DisplayTypePerspective)
        return;
    // With fval 1 and zoom speed 1 a step is 0.25 units, 1 with Shift and 4 with Shift and Ctrl.
    // Ctrl alone changes nothing.
    float factor = 0.25f;
    if (event.modifier & Editor3DMouseEvent::ShiftBits)
        factor = event.modifier & Editor3DMouseEvent::CtrlBits ? 4.0f : 1.0f;
    // The camera stays in front of the orbit point: past it the view turns
    // to face away from the shape, and at zero the camera matrix is lost.
    // Nor does it go into the shape: it stops at the sphere round the
    // shape's bounds (seen from the orbit point).
    float closest = std::max(mZoomSpeed * 0.25f, 1e-3f);
    if (mModel)
    {
        Box3F bounds(Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 0.0f));
        computeSceneBounds(bounds);
        const Point3F centre = bounds.getCenter();
        // Half the diagonal reaches the corners from the centre; the orbit point's own offset is
        // added because the distance is measured from there. A diagonal of 10 with the orbit point
        // 2 off centre gives 7.
        const float radius = (bounds.maxExtents - bounds.minExtents).length() / 2.0f + (mOrbitPos - centre).length();
        if (std::isfinite(radius))
            closest = std::max(closest, radius);
    }
    const float step = std::fabs(event.fval) * mZoomSpeed * factor;
    // The limit holds in both directions: at distance 3 with a limit of 7, zooming out by 0.25
    // also lands on 7.
    mOrbitDist = std::max(mOrbitDist + sign * step, closest);
}

void GuiShapeEdPreview::on3DMouseWheelUp(const Editor3DMouseEvent& event)
{
    zoom(event, -1.0f);
}

void GuiShapeEdPreview::on3DMouseWheelDown(const Editor3DMouseEvent& event)
{
    zoom(event, 1.0f);
}

std::int32_t GuiShapeEdPreview::collideNode(const Editor3DMouseEvent& event) const
{
    std::int32_t hit = -1;
    float nearest = 0.0f;
    const std::size_t count = mModel ? std::min(mProjectedNodes.size(), mModel->getShape()->nodes.size()) : 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const Point3F& node = mProjectedNodes[i];
        // drawWorld stores depth 2 for a node it could not project, which has no usable screen
        // position.
        if (node.z > 1.0f)
            continue;
        const std::int32_t left = std::int32_t(node.x - 8.0f);
        const std::int32_t top = std::int32_t(node.y - 8.0f);
        const Point2I& at = event.mousePoint;
        // The box is half open: a node at x 100 is hit from 92 to 107. Where markers overlap the
        // smaller depth wins, and at equal depth the lower index.
        if (at.x < left || at.x >= left + 16 || at.y < top || at.y >= top + 16)
            continue;
        if (hit == -1 || node.z < nearest)
        {
            hit = std::int32_t(i);
            nearest = node.z;
        }
    }
    return hit;
}

// ---- Buttons

void GuiShapeEdPreview::handleMouseDown(const GuiInputEvent& event, std::int32_t mode)
{
    if (!isActive() || !isVisible() || !isAwake())
        return;
    if (GuiCanvas* canvas = getRoot())
        canvas->lockMouse(this);
    mLastMousePos = event.mousePoint;

    if (mode == 0 && mRenderNodes)
    {
        ++mGizmoDragId;
        const Editor3DMouseEvent event3D = make3DMouseEvent(event);
        setLast3DEvent(event3D);
        mUsingAxisGizmo = false;
        Gizmo* gizmo = getGizmo();
        GizmoProfile* profile = getGizmoProfile();
        if (validSelectedNode() != -1 && gizmo)
        {
            // The gizmo gets the press before the nodes do. When a handle is hit, the return below
            // skips picking, so grabbing it cannot select a node behind it.
            gizmo->handleMouseDown(event3D);
            if (profile && profile->mode != NoneMode && gizmo->getSelection() != Gizmo::None)
            {
                mUsingAxisGizmo = true;
                return;
            }
        }
        const std::int32_t node = collideNode(event3D);
        // A press on empty space gives -1 and so clears the selection. The field is set before the
        // callback, so a script reading it there sees the new node.
        if (node != mSelectedNode)
        {
            mSelectedNode = node;
            GuiShapeEdPreview_onNodeSelected_callback.raise(this, node);
        }
    }
    if (mode == 2)
        mRenderOrbitGizmo = true;
}

void GuiShapeEdPreview::handleMouseUp(const GuiInputEvent& event, std::int32_t mode)
{
    // Unlike the press, the release does not ask whether the control is active or visible, so one
    // disabled during a drag still gives up the mouse.
    if (GuiCanvas* canvas = getRoot())
        canvas->unlockMouse(this);
    mUsingAxisGizmo = false;
    if (mode == 0 && mRenderNodes)
    {
        const Editor3DMouseEvent event3D = make3DMouseEvent(event);
        setLast3DEvent(event3D);
        if (Gizmo* gizmo = getGizmo())
            gizmo->handleMouseUp(event3D);
    }
    if (mode == 2)
        mRenderOrbitGizmo = false;
}

void GuiShapeEdPreview::onMouseDown(const GuiInputEvent& event)
{
    handleMouseDown(event, 0);
}
void GuiShapeEdPreview::onMouseUp(const GuiInputEvent& event)
{
    handleMouseUp(event, 0);
}
void GuiShapeEdPreview::onMiddleMouseDown(const GuiInputEvent& event)
{
    handleMouseDown(event, 1);
}
void GuiShapeEdPreview::onMiddleMouseUp(const GuiInputEvent& event)
{
    handleMouseUp(event, 1);
}
void GuiShapeEdPreview::onRightMouseDown(const GuiInputEvent& event)
{
    handleMouseDown(event, 2);
}
void GuiShapeEdPreview::onRightMouseUp(const GuiInputEvent& event)
{
    handleMouseUp(event, 2);
}

void GuiShapeEdPreview::onMouseMove(const GuiInputEvent& event)
{
    if (!mRenderNodes)
        return;
    const Editor3DMouseEvent event3D = make3DMouseEvent(event);
    setLast3DEvent(event3D);
    Gizmo* gizmo = getGizmo();
    GizmoProfile* profile = getGizmoProfile();
    if (validSelectedNode() != -1 && gizmo)
    {
        gizmo->handleMouseMove(event3D);
        if (profile && profile->mode != NoneMode && gizmo->getSelection() != Gizmo::None)
            return;
    }
    mHoverNode = collideNode(event3D);
}

// ---- Drags

void GuiShapeEdPreview::onRightMouseDragged(const GuiInputEvent& event)
{
    if (mDisplayType != DisplayTypePerspective)
        return;
    const float s = dragSpeed(event);
    mCameraRot.x += float(event.mousePoint.y - mLastMousePos.y) * s;
    mCameraRot.z += float(event.mousePoint.x - mLastMousePos.x) * s;
    mLastMousePos = event.mousePoint;
}

void GuiShapeEdPreview::onMouseDragged(const GuiInputEvent& event)
{
    handleMouseDragged(event, 0);
}

void GuiShapeEdPreview::onMiddleMouseDragged(const GuiInputEvent& event)
{
    handleMouseDragged(event, 1);
}

void GuiShapeEdPreview::handleMouseDragged(const GuiInputEvent& event, std::int32_t mode)
{
    if (mDisplayType != DisplayTypePerspective)
    {
        if (mode == 1)
        {
            const Editor3DMouseEvent event3D = make3DMouseEvent(event);
            setLast3DEvent(event3D);
            on3DRightMouseDragged(event3D);
            if (mDisplayType != DisplayTypeIsometric)
            {
                const float dy = float(event.mousePoint.y - mLastMousePos.y);
                setOrthoFOV(std::fmax(1.0f, getOrthoFOV() + dy * 0.5f));
                mLastMousePos = event.mousePoint;
            }
            return;
        }
        if (mode == 2)
            return;
    }

    const float dx = float(event.mousePoint.x - mLastMousePos.x);
    const float dy = float(event.mousePoint.y - mLastMousePos.y);
    const float s = dragSpeed(event);
    mLastMousePos = event.mousePoint;

    if (mode == 1)
    {
        // The orbit point moves against the mouse, so the shape appears to follow it. mulV turns
        // the step from camera to world axes: 10 pixels to the right at move speed 1 shift the
        // point 0.1 units to the camera's left.
        Point3F pan(-dx * s, 0.0f, dy * s);
        lastCameraMatrix.mulV(pan);
        mOrbitPos += pan * mMoveSpeed;
        return;
    }
    if (mode == 2)
    {
        mCameraRot.x += dy * s;
        mCameraRot.z += dx * s;
        return;
    }
    if (mEditSun)
    {
        // mSunRot is in degrees while the drag speed is in radians: 100 pixels turn the sun by
        // 57.3 degrees.
        mSunRot.x += dy * s * 180.0f / kPi;
        mSunRot.z += dx * s * 180.0f / kPi;
        updateSun();
        return;
    }
    if (!mRenderNodes)
        return;
    const Editor3DMouseEvent event3D = make3DMouseEvent(event);
    setLast3DEvent(event3D);
    if (!mUsingAxisGizmo)
        return;
    Gizmo* gizmo = getGizmo();
    GizmoProfile* profile = getGizmoProfile();
    if (!gizmo || !profile)
        return;
    gizmo->handleMouseDrag(event3D);
    // Checked on each step, because scripts may change the selection or the model during a drag. A
    // valid index also means that mModel is set.
    const std::int32_t node = validSelectedNode();
    if (node == -1)
        return;
    MatrixF& transform = mModel->getNodeTransforms()[std::size_t(node)];
    // A move is added in the space of the node transforms. A turn is multiplied on the right, so
    // it acts about the node's own axes.
    if (profile->mode == MoveMode)
        transform.setPosition(transform.getPosition() + gizmo->deltaPosition);
    else if (profile->mode == RotateMode)
        transform = transform * MatrixF(gizmo->deltaRotation);
    const TSShape& shape = *mModel->getShape();
    GuiShapeEdPreview_onEditNodeTransform_callback.raise(this, shape.getName(shape.nodes[std::size_t(node)].nameIndex),
                                                         transformText(transform), mGizmoDragId);
}

void GuiShapeEdPreview::fitToShape()
{
    if (!mModel)
        return;
    // This view's own camera, which the last camera query of any editor
    // view holds only once this one has drawn a frame.
    MatrixF toView = lastCameraMatrix;
    (void)getCameraTransform(&toView);
    // Without its position the inverse is a pure rotation into camera axes, where x and z span the
    // picture and y is depth.
    toView.setPosition(Point3F(0.0f, 0.0f, 0.0f));
    toView.inverse();
    Box3F bounds(Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 0.0f));
    computeSceneBounds(bounds);
    // The centre has to be taken before the next line, which turns the box into camera space.
    mOrbitPos = bounds.getCenter();
    toView.mul(bounds);
    const float width = bounds.maxExtents.x - bounds.minExtents.x;
    const float height = bounds.maxExtents.z - bounds.minExtents.z;
    const float shapeRadius = std::sqrt(width * width + height * height) / 2.0f;
    // The shape may fill 90 percent of the shorter side: a radius of 270 pixels in a view of 800
    // by 600.
    const float viewRadius = 0.45f * float(std::min(getExtent().x, getExtent().y));
    if (mDisplayType == DisplayTypePerspective)
    {
        // The scale of the projection the next frame draws with (pixels per
        // unit at unit distance), not that of the last frame: before the
        // first one there is none, and the distance came out 0.
        const float fov = mForceFOV != 0.0f ? mForceFOV * kPi / 180.0f : getPerspectiveFov();
        const float tanHalf = std::tan(fov / 2.0f);
        const float scale = tanHalf > 0.0f ? float(getExtent().y) / (2.0f * tanHalf) : 0.0f;
        // In that view a field of 90 degrees makes scale 300, and a shape radius of 5.4 gives 5.4
        // / 270 * 300 = 6. A view of zero size keeps the old distance.
        if (viewRadius > 0.0f && scale > 0.0f)
            mOrbitDist = shapeRadius / viewRadius * scale;
    }
    else
    {
        setOrthoCamOffset(Point3F(0.0f, 0.0f, 0.0f));
        setOrthoFOV(shapeRadius * viewRadius / 320.0f);
    }
}

namespace
{
void sepSetOrbitPos(GuiShapeEdPreview* self, const Point3F& pos)
{
    self->setOrbitPos(pos);
}
void sepFitToShape(GuiShapeEdPreview* self)
{
    self->fitToShape();
}
} // namespace

// Distance and angles stay, so the perspective camera moves along with the point. The axis views
// ignore it, being placed from the shape's bounds.
ENGINE_SCRIPT_METHOD_HEADED(GuiShapeEdPreview, setOrbitPos, sepSetOrbitPos, "virtual void setOrbitPos( Point3F pos )",
                            "Set the camera orbit position\n\n@param pos Position in the form \"x y z\"\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiShapeEdPreview, fitToShape, sepFitToShape, "virtual void fitToShape()",
                             "Adjust the camera position and zoom to fit the shape within the view.\n\n");
