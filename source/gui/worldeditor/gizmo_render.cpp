// The gizmo's drawing: the axis lines, arrow cones, scale boxes, rotation
// rings, plane handles and centre box in immediate mode every frame, the
// reference plane and the move grid, and the axis labels of the 2D pass.
// Sizes are multiples of handleLength, so the handles keep their size on
// screen.
#include <algorithm>
#include <cmath>

#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/immediatePrim.h"
#include "gui/worldeditor/gizmo.h"
#include "math/mathUtils.h"

namespace
{
// The two axes that span each plane handle, indexed by handle id minus PlaneXY. The row order must
// follow the handle ids: PlaneXZ is 4, so row 1 gives X and Z.
constexpr std::int32_t kDrawPlaneAxes[3][2] = {{0, 1}, {0, 2}, {1, 2}};
constexpr std::int32_t kDrawRingSegments = 40;
// One full turn split over the segments: 40 * 0.15707964 is about 6.2832, or 2 pi. Changing the
// segment count means changing this value too.
constexpr float kDrawRingStep = 0.15707964f;
/// More hash lines than a plane can show; a tiny grid step draws none.
constexpr double kGizmoMaxHashLines = 1e6;

/// Output component k takes input component order[k]: lays a shape along X, Y or Z.
constexpr std::int32_t kGizmoAxisOrder[3][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};

// A six-sided cone pointing along +X: corner 0 is the apex at the origin, corners 1 to 6 form the
// base ring of radius 0.25 at x = -1, and corner 7 is the centre of the base. With the apex at the
// origin, moving the shape to an axis tip puts the point exactly there.
constexpr float kGizmoCone[8][3] = {
    {0.0f, 0.0f, 0.0f},   {-1.0f, 0.0f, -0.25f},   {-1.0f, -0.217f, -0.125f}, {-1.0f, -0.217f, 0.125f},
    {-1.0f, 0.0f, 0.25f}, {-1.0f, 0.217f, 0.125f}, {-1.0f, 0.217f, -0.125f},  {-1.0f, 0.0f, 0.0f},
};
// Six side triangles from the apex, then six that close the base around corner 7.
constexpr std::int32_t kGizmoConeTriangles[12][3] = {{0, 2, 1}, {0, 3, 2}, {0, 4, 3}, {0, 5, 4},
                                                     {0, 6, 5}, {0, 1, 6}, {7, 1, 6}, {7, 6, 5},
                                                     {7, 5, 4}, {7, 4, 3}, {7, 3, 2}, {7, 2, 1}};

// A cube of edge 1 around the origin. The corner index is 4 for positive x plus 2 for positive y
// plus 1 for positive z, so corner 6 is (0.5, 0.5, -0.5).
constexpr float kGizmoCube[8][3] = {
    {-0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f},
    {0.5f, -0.5f, -0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, -0.5f},  {0.5f, 0.5f, 0.5f},
};
// Corners go around the face, as a triangle fan needs; listing them in index order would fold the
// face.
constexpr std::int32_t kGizmoCubeFaces[6][4] = {{0, 2, 3, 1}, {7, 6, 4, 5}, {0, 1, 5, 4},
                                                {3, 2, 6, 7}, {0, 4, 6, 2}, {3, 7, 5, 1}};

// Zero alpha leaves no trace under source-alpha blending, so a hidden shape can still be submitted
// and vertex counts stay fixed.
const ColorI kGizmoClear(0, 0, 0, 0);
const ColorI kMoveGridColor(128, 128, 128, 200);
const ColorI kRotateLabelColor(170, 170, 170, 255);

Point3F gizmoUnitAxis(std::int32_t i)
{
    Point3F axis(0.0f, 0.0f, 0.0f);
    axis[i] = 1.0f;
    return axis;
}

// Reorders the components cyclically, which turns the shape without mirroring it and so keeps the
// triangle winding. For axis Y the order is {2, 0, 1}: the base corner (-1, 0, 0.25) becomes
// (0.25, -1, 0), and the shape's X direction now runs along Y.
Point3F gizmoLaidAlong(std::int32_t axis, const float v[3])
{
    const std::int32_t* order = kGizmoAxisOrder[axis];
    return Point3F(v[order[0]], v[order[1]], v[order[2]]);
}

// Number of lines across a plane, both borders included: a size of 500 with step 10 gives 50
// intervals and 51 lines. Zero means that no lines can be drawn.
std::int32_t gizmoHashLineCount(float planeDim, float step)
{
    // Written as a negated comparison so that a NaN step is turned away together with zero and
    // negative ones.
    if (!(step > 0.0f))
        return 0;
    // Computed in double and range-checked before the cast, because a tiny step could give a count
    // that does not fit in 32 bits. A step of 0.0001 on a size of 500 gives about five million and
    // is refused.
    const double count = std::floor(double(planeDim) / double(step) + 0.5) + 1.0;
    return count > 0.0 && count < kGizmoMaxHashLines ? std::int32_t(count) : 0;
}

GFXStateBlockSpec gizmoPlaneSpec(bool depthWrites)
{
    GFXStateBlockSpec desc;
    desc.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    desc.setDepth(true, depthWrites);
    return desc;
}

/// Multiplies the device's world matrix for one scope.
class GizmoLocalFrame
{
public:
    // The push has to precede the multiplication, so that the matrix put back by the destructor is
    // the caller's.
    GizmoLocalFrame(GFXDevice* device, const MatrixF& frame) : mDevice(device)
    {
        mDevice->pushWorldMatrix();
        mDevice->multiplyWorldMatrix(frame);
    }
    ~GizmoLocalFrame() { mDevice->popWorldMatrix(); }
    // A copy would pop the matrix stack a second time for a single push.
    GizmoLocalFrame(const GizmoLocalFrame&) = delete;
    GizmoLocalFrame& operator=(const GizmoLocalFrame&) = delete;

private:
    GFXDevice* mDevice;
};

/// Puts the device's frustum back when the scope ends.
class GizmoFrustumRestore
{
public:
    // Takes its snapshot on construction, so it must be created before the frustum is changed.
    explicit GizmoFrustumRestore(GFXDevice* device) : mDevice(device), mFrustum(device->getFrustum()) {}
    ~GizmoFrustumRestore() { mDevice->setFrustum(mFrustum); }
    GizmoFrustumRestore(const GizmoFrustumRestore&) = delete;
    GizmoFrustumRestore& operator=(const GizmoFrustumRestore&) = delete;

private:
    GFXDevice* mDevice;
    ViewFrustum mFrustum;
};
} // namespace

// The camera is cached and the gizmo's state updated even when there is no device or profile to
// draw with. Everything after that works from the values settled here.
void Gizmo::render(const MatrixF& cameraMat, float cameraFov)
{
    GFXDevice* device = GFXDevice::get();
    cameraTransform = cameraMat;
    cameraPosition = cameraMat.getPosition();
    lastCameraFov = cameraFov;
    if (device)
    {
        // Read before the far distance is pushed out below, so picking works with the view's own
        // projection.
        lastWorldMatrix = device->getWorldMatrix();
        lastProjection = device->getProjectionMatrix();
        lastViewport = device->getViewport();
        lastWorldToScreenScale = device->getWorldToScreenScale();
        lastCameraOrtho = device->getFrustum().isOrtho();
    }
    hasCamera = true;

    // These run after the camera is cached because handle length and hit tests depend on it, and
    // before drawing so that the frame shows the current mode and enabled handles.
    updateEnabledHandles();
    updateState(true);
    updateAxisInfo();
    GizmoProfile* settings = getProfile();
    if (!device || !settings)
        return;

    // Declared ahead of the change so that each return below, including the one for a hidden drag,
    // gives the view its own frustum back.
    const GizmoFrustumRestore restore(device);
    ViewFrustum far = device->getFrustum();
    far.setFarDist(100000.0f);
    device->setFrustum(far);

    if (mouseDown)
    {
        if (settings->renderMoveGrid && moveGridEnabled && mode == MoveMode)
            drawMoveGrid();
        // With renderWhenUsed off, a drag shows at most the move grid and the handles vanish until
        // the button is released.
        if (!settings->renderWhenUsed)
            return;
    }
    // Recomputed before the handles are drawn, since the drawing methods read it instead of
    // testing the profile themselves.
    highlightAll = settings->uniformScaleAllAxes && selection >= AxisX && selection <= PlaneXY;
    if (settings->mode != NoneMode)
        drawReferencePlane();
    // The reference plane and the move grid bring their own depth-tested state, so the handles'
    // state must be set after them.
    setRenderState();

    switch (settings->mode)
    {
    case NoneMode:
        drawAxisLines();
        return;
    case RotateMode:
        ImmediatePrim::begin(GFXLineList, 6);
        // Rotation mode shortens the axis lines to a quarter of the handle length, which keeps
        // them inside the rings of radius 0.5.
        for (std::int32_t i = 0; i < 3; ++i)
        {
            ImmediatePrim::color(highlightAll || i == selection ? settings->axisColors[i]
                                                                : settings->inactiveColor);
            ImmediatePrim::vertex3fv(position);
            ImmediatePrim::vertex3fv(position + axes[i] * handleLength * 0.25f);
        }
        ImmediatePrim::end();
        drawRotationRings();
        break;
    default:
    {
        drawAxisLines();
        // Starts after the axis lines, which use world coordinates, and ends with this block,
        // because the plane handles are in world coordinates again. Widening the scope would apply
        // the gizmo's transform to them twice.
        const GizmoLocalFrame local(device, transform);
        if (settings->mode == ScaleMode)
            drawScaleBoxes();
        else
            drawArrowCones();
        break;
    }
    }
    if (mode != RotateMode)
        drawPlaneHandles();
    if (centerEnabled)
        drawCenterBox();
}

// Creates the state block on first use and reuses it afterwards. Depth testing is off, so scene
// geometry does not cover the handles. The device is not checked here; the callers have done so.
void Gizmo::setRenderState()
{
    GFXDevice* device = GFXDevice::get();
    if (!mStateBlock)
    {
        GFXStateBlockSpec desc;
        desc.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
        desc.setDepth(false, false);
        mStateBlock = device->acquireStateBlock(desc);
    }
    device->setStateBlock(mStateBlock);
}

// The centroid counts for all three axes and a plane handle for its two. With PlaneXZ selected, X
// and Z give true and Y false; with nothing selected the answer is false.
bool Gizmo::selectionInvolvesAxis(std::int32_t i) const
{
    if (selection == i || selection == Centroid)
        return true;
    if (selection >= PlaneXY && selection <= PlaneYZ)
    {
        const std::int32_t* pair = kDrawPlaneAxes[selection - PlaneXY];
        return pair[0] == i || pair[1] == i;
    }
    return false;
}

// Draws in world coordinates from position and axes, so it must run outside a local frame.
void Gizmo::drawAxisLines()
{
    const GizmoProfile* settings = getProfile();
    for (std::int32_t i = 0; i < 3; ++i)
    {
        ColorI color = settings->inactiveColor;
        if (axisEnabled[i])
            color = selectionInvolvesAxis(i) ? settings->activeColor : settings->axisColors[i];
        else if (settings->hideDisabledHandles)
            color.alpha = 0;
        // Replaces the colour but keeps the alpha, so an axis hidden above stays hidden while all
        // axes are highlighted.
        if (highlightAll)
            color = ColorI(settings->activeColor.red, settings->activeColor.green, settings->activeColor.blue,
                           color.alpha);
        ImmediatePrim::begin(GFXLineList, 2);
        ImmediatePrim::color(color);
        ImmediatePrim::vertex3fv(position);
        ImmediatePrim::vertex3fv(position + axes[i] * handleLength);
        ImmediatePrim::end();
    }
}

// Expects the gizmo's transform on the device, since the cones are laid out in its local frame.
// With a handle length of 4, a cone is 1 long, has its point at 4 and its base centre at 3.
void Gizmo::drawArrowCones()
{
    const GizmoProfile* settings = getProfile();
    for (std::int32_t i = 0; i < 3; ++i)
    {
        if (!axisEnabled[i] && settings->hideDisabledHandles)
            continue;
        const Point3F tip = gizmoUnitAxis(i) * handleLength;
        ImmediatePrim::begin(GFXTriangleList, 36);
        ImmediatePrim::color(axisEnabled[i] ? settings->axisColors[i] : settings->inactiveColor);
        for (const auto& triangle : kGizmoConeTriangles)
            for (std::int32_t corner : triangle)
                ImmediatePrim::vertex3fv(gizmoLaidAlong(i, kGizmoCone[corner]) * (handleLength * 0.25f) +
                                         tip);
        ImmediatePrim::end();
    }
}

// Works in whatever frame the device currently has. Each face is a fan of its own, because one fan
// cannot cover separate faces.
void Gizmo::drawCube(float edge, const Point3F& centre, const ColorI& color)
{
    for (const auto& face : kGizmoCubeFaces)
    {
        ImmediatePrim::begin(GFXTriangleFan, 4);
        ImmediatePrim::color(color);
        for (std::int32_t corner : face)
            ImmediatePrim::vertex3fv(
                Point3F(kGizmoCube[corner][0], kGizmoCube[corner][1], kGizmoCube[corner][2]) * edge + centre);
        ImmediatePrim::end();
    }
}

// Like the cones, relies on the caller having applied the gizmo's transform. When disabled handles
// are hidden, CanScale governs all boxes and the axis flags govern single ones.
void Gizmo::drawScaleBoxes()
{
    const GizmoProfile* settings = getProfile();
    if (settings->hideDisabledHandles && !settings->hasFlag(GizmoProfile::CanScale))
        return;
    static constexpr std::int32_t kAxisScale[3] = {GizmoProfile::CanScaleX, GizmoProfile::CanScaleY,
                                                   GizmoProfile::CanScaleZ};
    const float edge = handleLength * 0.1f;
    for (std::int32_t i = 0; i < 3; ++i)
    {
        if (settings->hideDisabledHandles && !settings->hasFlag(kAxisScale[i]))
            continue;
        // Pulled back by half an edge so the outer face ends at the axis tip: for a length of 10
        // the edge is 1, the centre 9.5 and the box spans 9 to 10.
        drawCube(edge, gizmoUnitAxis(i) * (handleLength - edge / 2.0f),
                 axisEnabled[i] ? settings->axisColors[i] : settings->inactiveColor);
    }
}

void Gizmo::drawRotationRings()
{
    const GizmoProfile* settings = getProfile();
    GFXDevice* device = GFXDevice::get();
    if (settings->hideDisabledHandles && !settings->hasFlag(GizmoProfile::CanRotate))
        return;

    {
        // Circles facing the viewer: the camera's rotation at the gizmo.
        MatrixF facing = device->getWorldMatrix();
        // The inverse of the view's matrix carries the camera's orientation. Its translation is
        // then replaced by the gizmo's position, so the circles turn with the camera but stay on
        // the gizmo.
        facing.inverse();
        facing.setPosition(position);
        const GizmoLocalFrame local(device, facing);
        const auto circle = [](float radius, const ColorI& color)
        {
            // One vertex more than there are segments: the last falls on the first and closes the
            // strip.
            ImmediatePrim::begin(GFXLineStrip, kDrawRingSegments + 1);
            ImmediatePrim::color(color);
            for (std::int32_t i = 0; i <= kDrawRingSegments; ++i)
            {
                const float a = float(i) * kDrawRingStep;
                ImmediatePrim::vertex3f(radius * std::cos(a), 0.0f, radius * std::sin(a));
            }
            ImmediatePrim::end();
        };
        if (!settings->hideDisabledHandles)
            circle(handleLength * 0.7f, highlightAll ? settings->activeColor : settings->inactiveColor);
        circle(handleLength * 0.5f, settings->inactiveColor);
    }

    // Ring points are in the gizmo's frame, so the camera plane they are tested against has to be
    // in that frame as well.
    const Plane3F localCamera = localCameraPlane();
    const GizmoLocalFrame local(device, transform);
    static constexpr std::int32_t kAxisRotate[3] = {GizmoProfile::CanRotateX, GizmoProfile::CanRotateY,
                                                    GizmoProfile::CanRotateZ};
    const float radius = handleLength * 0.5f;
    for (std::int32_t i = 0; i < 3; ++i)
    {
        if (settings->hideDisabledHandles && !settings->hasFlag(kAxisRotate[i]))
            continue;
        ColorI color = settings->inactiveColor;
        if (axisEnabled[i] || highlightAll)
            color = i == selection ? settings->activeColor : settings->axisColors[i];
        // Room for all 40 segments at two vertices each, plus two to spare; the far half of a ring
        // usually leaves much of it unused.
        ImmediatePrim::begin(GFXLineList, 2 * kDrawRingSegments + 2);
        ImmediatePrim::color(color);
        for (std::int32_t j = 1; j <= kDrawRingSegments; ++j)
        {
            const Point3F a = ringPoint(i, radius, float(j - 1) * kDrawRingStep);
            const Point3F b = ringPoint(i, radius, float(j) * kDrawRingStep);
            // Dropping the segments behind the camera plane leaves the near arc, which shows how
            // the ring is tilted. Separate line pairs are needed because skipped segments would
            // break a strip.
            if (!ringSegmentFacesCamera(localCamera, a, b))
                continue;
            ImmediatePrim::vertex3fv(a);
            ImmediatePrim::vertex3fv(b);
        }
        // A ring may lose all its segments to the test above, and an empty batch is not ended.
        if (ImmediatePrim::getVertexCount() > 0)
            ImmediatePrim::end();
    }
}

// Outlines and fills the three squares spanned by half-length axis vectors, in world coordinates.
// For an unrotated gizmo at the origin with length 2, the XY square has its far corner at (1, 1,
// 0).
void Gizmo::drawPlaneHandles()
{
    const GizmoProfile* settings = getProfile();
    Point3F half[3];
    for (std::int32_t k = 0; k < 3; ++k)
        half[k] = axes[k] * handleLength * 0.5f;

    // Two edges of two vertices for three planes make 12. The inner edges are left out, as they
    // would lie on the axis lines.
    ImmediatePrim::begin(GFXLineList, 12);
    for (std::int32_t p = 0; p < 3; ++p)
    {
        const std::int32_t a = kDrawPlaneAxes[p][0];
        const std::int32_t b = kDrawPlaneAxes[p][1];
        const bool disabled =
            !axisEnabled[a] || !axisEnabled[b] || !settings->hasFlag(GizmoProfile::PlanarHandlesOn);
        const bool selected = selection == PlaneXY + p;
        // Each edge takes the colour of the axis it starts from, unless the handle is selected or
        // disabled.
        const auto lineColor = [&](std::int32_t axis)
        {
            if (disabled)
                return settings->hideDisabledHandles ? kGizmoClear : settings->inactiveColor;
            return selected ? settings->activeColor : settings->axisColors[axis];
        };
        const Point3F corner = position + half[a] + half[b];
        ImmediatePrim::color(lineColor(a));
        ImmediatePrim::vertex3fv(position + half[a]);
        ImmediatePrim::vertex3fv(corner);
        ImmediatePrim::color(lineColor(b));
        ImmediatePrim::vertex3fv(position + half[b]);
        ImmediatePrim::vertex3fv(corner);
    }
    ImmediatePrim::end();

    ImmediatePrim::begin(GFXTriangleList, 18);
    for (std::int32_t p = 0; p < 3; ++p)
    {
        const std::int32_t a = kDrawPlaneAxes[p][0];
        const std::int32_t b = kDrawPlaneAxes[p][1];
        const ColorI& active = settings->activeColor;
        // All three squares are submitted, but the unselected ones with zero alpha, so the count
        // of 18 vertices holds whatever is selected.
        ImmediatePrim::color(selection == PlaneXY + p ? ColorI(active.red, active.green, active.blue, 75)
                                                      : kGizmoClear);
        const Point3F corner = position + half[a] + half[b];
        for (const Point3F& v : {position, position + half[a], corner, position, corner, position + half[b]})
            ImmediatePrim::vertex3fv(v);
    }
    ImmediatePrim::end();
}

void Gizmo::drawCenterBox()
{
    const GizmoProfile* settings = getProfile();
    const GizmoLocalFrame local(GFXDevice::get(), transform);
    const bool lit = selection == Centroid || highlightAll || highlightCenter;
    drawCube(handleLength * 0.075f, Point3F(0.0f, 0.0f, 0.0f),
             lit ? settings->centerHighlightColor : settings->centerColor);
}

// Draws the XY plane of the gizmo's own frame, filled, hashed or both. It leaves a different state
// block on the device, which is why render sets the handles' state afterwards.
void Gizmo::drawReferencePlane()
{
    const GizmoProfile* settings = getProfile();
    GFXDevice* device = GFXDevice::get();
    if (!gridPlaneEnabled)
        return;
    const GizmoLocalFrame local(device, transform);
    device->setStateBlockBySpec(gizmoPlaneSpec(false));
    const float half = settings->planeDim / 2.0f;
    if (settings->renderPlane)
    {
        ImmediatePrim::begin(GFXTriangleFan, 4);
        ImmediatePrim::color(settings->gridColor);
        ImmediatePrim::vertex3f(-half, -half, 0.0f);
        ImmediatePrim::vertex3f(half, -half, 0.0f);
        ImmediatePrim::vertex3f(half, half, 0.0f);
        ImmediatePrim::vertex3f(-half, half, 0.0f);
        ImmediatePrim::end();
    }
    if (!settings->renderPlaneHashes)
        return;
    // Twice the plane's alpha, saturating: a strong plane keeps strong hashes.
    ColorI hash = settings->gridColor;
    // The doubling is done in 32 bits before clamping: alpha 20 gives 40, while 200 gives 400 and
    // is cut to 255. In eight bits it would wrap to 144.
    hash.alpha = std::uint8_t(std::min(2 * std::int32_t(hash.alpha), 255));
    const float stepX = settings->gridSize.x;
    const float stepY = settings->gridSize.y;
    const std::int32_t countX = gizmoHashLineCount(settings->planeDim, stepX);
    const std::int32_t countY = gizmoHashLineCount(settings->planeDim, stepY);
    // Also stops a zero, negative or NaN step, whose count is 0, before the divisions below.
    if (countX <= 1 || countY <= 1)
        return;
    ImmediatePrim::begin(GFXLineList, std::uint32_t(2 * (countX + countY)));
    ImmediatePrim::color(hash);
    // Starts on the multiple of the step nearest the plane's edge, so the hashes are aligned with
    // the gizmo's centre. With size 500 and step 10 the first line is at -250 and the 51st at 250.
    const float firstX = stepX * std::floor(-half / stepX + 0.5f);
    for (std::int32_t j = 0; j < countX; ++j)
    {
        // Multiplied out from the first line instead of summed up, so rounding errors do not pile
        // up over many lines.
        const float x = firstX + float(j) * stepX;
        ImmediatePrim::vertex3f(x, -half, 0.0f);
        ImmediatePrim::vertex3f(x, half, 0.0f);
    }
    const float firstY = stepY * std::floor(-half / stepY + 0.5f);
    for (std::int32_t j = 0; j < countY; ++j)
    {
        const float y = firstY + float(j) * stepY;
        ImmediatePrim::vertex3f(-half, y, 0.0f);
        ImmediatePrim::vertex3f(half, y, 0.0f);
    }
    ImmediatePrim::end();
}

// The selected handle decides the plane: X and YZ give YZ, Y and XZ give XZ, and the rest, such as
// Z, XY and the centroid, keep XY.
void Gizmo::drawMoveGrid()
{
    GFXDevice* device = GFXDevice::get();
    std::int32_t plane = GFXDrawHelper::PlaneXY;
    if (selection == AxisX || selection == PlaneYZ)
        plane = GFXDrawHelper::PlaneYZ;
    else if (selection == AxisY || selection == PlaneXZ)
        plane = GFXDrawHelper::PlaneXZ;
    const float spacing = float(moveGridSpacing);
    device->getDrawHelper()->drawGrid(gizmoPlaneSpec(true), transform.getPosition(),
                                      Point2F(moveGridSize, moveGridSize), Point2F(spacing, spacing),
                                      kMoveGridColor, plane);
}

// Uses the position, axes, handle length and enabled flags that the last render left, so it
// belongs after render in a frame. Labels disappear during a drag under the same setting as the
// handles.
void Gizmo::renderText(const RectI& viewport, const MatrixF& worldMatrix, const MatrixF& projection)
{
    const GizmoProfile* settings = getProfile();
    GFXDevice* device = GFXDevice::get();
    if (!settings || !device || settings->mode == NoneMode || (mouseDown && !settings->renderWhenUsed))
        return;
    GFont* font = settings->font.getPointer();
    setRenderState();
    const bool rotating = settings->mode == RotateMode;
    // Places a label just past the end of its line. For a length of 100 that is 105, or 29.4 in
    // rotation mode, where the line ends at 25.
    const float distance = handleLength * 1.05f * (rotating ? 0.28f : 1.0f);
    static const char* const kLabels[3] = {"x", "y", "z"};
    GFXDrawHelper* draw = device->getDrawHelper();
    for (std::int32_t i = 0; i < 3; ++i)
    {
        if (!axisEnabled[i] && settings->hideDisabledHandles)
            continue;
        Point3F screen;
        // A tip that cannot be projected gets no label, as its screen point would be meaningless.
        if (!MathUtils::projectWorldToScreen(position + axes[i] * distance, screen, viewport, worldMatrix,
                                             projection))
            continue;
        // The selected axis is marked differently by mode: when rotating it takes its axis colour
        // among grey labels, otherwise it turns to the inactive colour among coloured ones.
        ColorI color = settings->inactiveColor;
        if (rotating)
            color = i == selection ? settings->axisColors[i] : kRotateLabelColor;
        else if (axisEnabled[i] && i != selection)
            color = settings->axisColors[i];
        if (!font)
            continue;
        draw->setModulationColor(color);
        draw->drawText(font, Point2I(std::int32_t(screen.x), std::int32_t(screen.y)), kLabels[i]);
    }
}
