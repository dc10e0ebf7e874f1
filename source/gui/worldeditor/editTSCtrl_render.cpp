// The editor view's drawing: one frame of the scene with the editor's
// overlay on top (the objects' own "onEditorRender" drawing, the mission
// area, the axis-view grid, the editor's drawing and the camera axes), and
// the drawing methods the objects call from "onEditorRender".
#include <algorithm>
#include <cmath>
#include <vector>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxTransformSaver.h"
#include "gfx/immediatePrim.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "math/mQuat.h"
#include "qnr/level/missionArea.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneObject.h"
#include "scene/sceneRenderState.h"
#include "terrain/terrData.h"

namespace
{
constexpr float kOverlayTwoPi = 6.2831853f;
constexpr float kOverlayHalfPi = 1.5707964f;
/// More segments than any circle on screen can show; a script's count is
/// capped here so a wild value cannot ask for millions of vertices.
constexpr std::int32_t kMaxCircleSegments = 1000;
/// Tries of the tenfold grid growth before the coarsest spacing is kept.
constexpr std::int32_t kMaxGridGrowth = 1000;

// Sets alpha blending only. The spec is returned by value, so each caller can add its own culling
// and depth settings without touching another's.
GFXStateBlockSpec overlayBlendedSpec()
{
    GFXStateBlockSpec desc;
    desc.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    return desc;
}

/// Restores the device's viewport with its matrices and frustum.
class OverlayTransformGuard
{
public:
    // Saves on construction and restores at the end of the scope, so an early return in a drawing
    // method cannot leave the device changed. The members are built before this body runs, so
    // mTransforms does its saving before the viewport is read.
    OverlayTransformGuard() : mDevice(GFXDevice::get())
    {
        if (mDevice)
            mViewport = mDevice->getViewport();
    }
    // The viewport goes back first. mTransforms is destroyed after this body, so its own restoring
    // comes last.
    ~OverlayTransformGuard()
    {
        if (mDevice)
            mDevice->setViewport(mViewport);
    }
    // A copy would restore the same saved state a second time, at the end of its own life.
    OverlayTransformGuard(const OverlayTransformGuard&) = delete;
    OverlayTransformGuard& operator=(const OverlayTransformGuard&) = delete;

private:
    GFXDevice* mDevice;
    RectI mViewport;
    GFXTransformSaver mTransforms;
};

/// The device camera's world position (the world matrix maps world to camera).
Point3F overlayCameraPosition(GFXDevice* device)
{
    // The device must not be null, which the callers check first. The answer is only as current as
    // the device's world matrix, so call this while the scene's view is still set.
    MatrixF cameraToWorld = device->getWorldMatrix();
    cameraToWorld.inverse();
    return cameraToWorld.getPosition();
}

// Picks the world plane that an axis view looks at squarely. Opposite views share a plane, and the
// default takes the views not named here; renderGrid has turned away types outside its range
// before it calls this.
std::int32_t overlayGridPlane(std::int32_t displayType)
{
    switch (displayType)
    {
    case EditTSCtrl::DisplayTypeTop:
    case EditTSCtrl::DisplayTypeBottom:
        return GFXDrawHelper::PlaneXY;
    case EditTSCtrl::DisplayTypeFront:
    case EditTSCtrl::DisplayTypeBack:
        return GFXDrawHelper::PlaneXZ;
    default:
        return GFXDrawHelper::PlaneYZ;
    }
}
} // namespace

// ---- One frame ----------------------------------------------------------------------------

void EditTSCtrl::renderWorldScene(const RectI&)
{
    OverlayTransformGuard guard;
    resetGizmoFlags();
    SceneManager* scene = gClientSceneGraph;
    if (!scene)
        return;
    scene->setDisplayTargetResolution(getExtent());

    // The overlay is not drawn here but queued as a render instance, so it has to be added before
    // either scene draw below. The delegate holds a plain pointer to this control and calls
    // renderEditorOverlay when the pass reaches the instance.
    if (RenderPassManager* pass = scene->getDiffuseRenderPass())
    {
        // Frame memory of the pass: released with the frame, nothing on the heap.
        DelegateRenderInst* inst = pass->allocObjectInst();
        inst->setType(RenderPassManager::RIT_Editor);
        inst->objectIndex = -1;
        inst->renderDelegate = RenderDelegate::fromMethod<&EditTSCtrl::renderEditorOverlay>(this);
        pass->addInst(inst);
    }

    // The perspective view keeps the level's own fog, so it leaves before any fog value is
    // changed.
    if (mDisplayType == DisplayTypePerspective)
    {
        SceneManager::renderClientSceneFromDevice();
        return;
    }
    // The axis views look through the fog from far outside the level.
    FogData& fog = scene->getFogData();
    // A full copy and not a reference: the lines below write into the scene's own fog data, and
    // the old values must survive until they are put back at the end.
    const FogData savedFog = fog;
    fog.density = 0.0f;
    fog.densityOffset = 0.0f;
    fog.atmosphereHeight = 0.0f;
    fog.color = ColorF(0.5f, 0.5f, 0.5f, 1.0f);
    GFXDevice* device = GFXDevice::get();
    // Without a device nothing is drawn, but control still reaches the line that restores the fog.
    if (device)
    {
        SceneRenderState state(scene, SPT_Diffuse, SceneCameraView::fromDeviceState(device->getViewport()));
        scene->drawScene(&state);
    }
    scene->getFogData() = savedFog;
}

// Runs from inside the scene draw that renderWorldScene starts. The parts are drawn one after
// another: the script callbacks, the mission area, the grid, the editor's own drawing and last the
// camera axes. The guard undoes any change to the viewport and matrices before the rest of the
// pass goes on.
void EditTSCtrl::renderEditorOverlay(DelegateRenderInst*, SceneRenderState*, BaseMatInstance*)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    OverlayTransformGuard guard;

    if (auto* mission = dynamic_cast<SimSet*>(Sim::lookupObject("MissionGroup")))
    {
        // Collected first: a callback may add, move or delete objects.
        std::vector<SimObjectPtr<SceneObject>> drawn;
        // Visits the whole tree below MissionGroup, nested groups included. Whether an object is
        // hidden or has rendering turned off is decided here, once, before the first callback
        // runs.
        for (SimSetTreeIterator it(mission); !it.atEnd(); ++it)
        {
            auto* object = dynamic_cast<SceneObject*>(*it);
            if (object && object->isRenderEnabled() && !object->isHidden())
                drawn.emplace_back(object);
        }
        // The render methods for scripts draw only while this flag is set, so a script that calls
        // them outside these callbacks has no effect.
        mConsoleRendering = true;
        for (const SimObjectPtr<SceneObject>& ref : drawn)
        {
            // The pointer is null when an earlier callback deleted the object, hence the test at
            // each step and not only at collection.
            SceneObject* object = ref.getPointer();
            if (!object || !object->isMethod("onEditorRender"))
                continue;
            // Script arguments are text. After the method name come the object's id, this
            // control's id, and the selected and expanded states as "true" or "false".
            const char* argv[] = {"onEditorRender", object->getIdString(), getIdString(),
                                  object->isSelected() ? "true" : "false",
                                  object->isExpanded() ? "true" : "false"};
            (void)Con::executeTexts(object, 5, argv);
        }
        mConsoleRendering = false;
    }

    renderMissionArea();
    if (mRenderOrthoGrid)
        renderGrid();
    renderScene(mSavedViewport);
    // renderCameraAxes works in control pixels and sets neither a clip rectangle nor a state block
    // itself, so it depends on these two calls coming just before it.
    device->setClipRect(mSavedViewport);
    device->setStateBlock(mDefaultGuiSB);
    renderCameraAxes();
}

// ---- The overlay's parts ------------------------------------------------------------------

void EditTSCtrl::renderMissionArea()
{
    // A selected mission area is shown even when the option to render it is off.
    MissionArea* area = MissionArea::getServerObject();
    GFXDevice* device = GFXDevice::get();
    if (!area || !device || (!mRenderMissionArea && !area->isSelected()))
        return;

    // Without an active terrain both heights stay 0 and the box is flat, lying at z = 0.
    float bottom = 0.0f;
    float top = 0.0f;
    if (TerrainBlock* terrain = getActiveTerrain())
    {
        float minHeight = 0.0f;
        float maxHeight = 0.0f;
        terrain->getMinMaxHeight(minHeight, maxHeight);
        // The terrain's heights are relative to its own position. With the terrain at z = 10,
        // heights from 0 to 50 and an adjustment of 5, the box reaches from 5 to 65.
        const float z = terrain->getPosition().z;
        bottom = z + minHeight - mMissionAreaHeightAdjust;
        top = z + maxHeight + mMissionAreaHeightAdjust;
    }
    const RectI& rect = area->getArea();
    const Point3F low(float(rect.point.x), float(rect.point.y), bottom);
    const Point3F high(float(rect.point.x + rect.extent.x), float(rect.point.y + rect.extent.y), top);
    const Point3F size = high - low;
    const Point3F centre = (low + high) * 0.5f;

    GFXStateBlockSpec desc = overlayBlendedSpec();
    // The camera is often inside the area, where only the back faces of the box are in view, so
    // culling is off.
    desc.setCulling(GFXCullNone);
    desc.setDepth(true, false);
    GFXDrawHelper* draw = device->getDrawHelper();
    draw->drawSolidCube(desc, size, centre, mMissionAreaFillColor);
    draw->drawWireCube(desc, size, centre, mMissionAreaFrameColor);
}

// Returns the grid spacing in world units that leaves at least pixelBias pixels between lines, if
// it can. The spacing grows in steps of ten grid sizes: with a grid size of 1, 0.5 pixels per unit
// and a bias of 8, 10 units give 5 pixels, 20 units give 10, and 20 is returned.
float EditTSCtrl::gridDrawSpacing(float gridSize, float pixelsPerUnit, float pixelBias)
{
    // Written as a negated comparison so that a NaN operand also returns the grid size unchanged.
    if (!(pixelBias > gridSize * pixelsPerUnit))
        return gridSize;
    float spacing = gridSize * 10.0f;
    // The limit ends the loop when no spacing can reach the bias, as with a grid size or scale of
    // 0.
    for (std::int32_t n = 1; n <= kMaxGridGrowth; ++n)
    {
        spacing = gridSize * 10.0f * float(n);
        if (spacing * pixelsPerUnit >= pixelBias)
            break;
    }
    return spacing;
}

void EditTSCtrl::renderGrid()
{
    GFXDevice* device = GFXDevice::get();
    // Types outside the range from DisplayTypeTop to DisplayTypeRight have no grid.
    if (!device || mDisplayType < DisplayTypeTop || mDisplayType > DisplayTypeRight)
        return;
    const float minor = gridDrawSpacing(mGridSize, getWorldToScreenScale().x, mRenderOrthoGridPixelBias);
    // The tick count is the number of minor lines between two major ones, so the spacing takes one
    // more: 9 ticks at a minor spacing of 1 give a major line every 10 units.
    const float major = minor * float(mMinorTickCount + 1);
    // One unit from the camera along its matrix's second column, so the grid moves with the view.
    const Point3F origin = lastCameraPosition + lastCameraMatrix.getColumn3F(1);
    // Two major cells more than the view in each direction, so that the grid's edges stay out of
    // sight while the view moves.
    const Point2F size(mOrthoWidth + 2.0f * major, mOrthoHeight + 2.0f * major);
    const std::int32_t plane = overlayGridPlane(mDisplayType);

    GFXStateBlockSpec desc = overlayBlendedSpec();
    desc.setDepth(true, false);
    GFXDrawHelper* draw = device->getDrawHelper();
    draw->drawGrid(desc, origin, size, Point2F(minor, minor), mGridMinorTickColor, plane);
    // The major lines come second and so cover the minor lines that they coincide with.
    draw->drawGrid(desc, origin, size, Point2F(major, major), mGridColor, plane);
}

void EditTSCtrl::renderCameraAxes()
{
    static const MatrixF kTurn(Point3F(-kOverlayHalfPi, 0.0f, 0.0f));
    MatrixF view;
    view.mul(getCameraQuery().cameraMatrix, kTurn);
    view.inverse();
    // Rows (1, 0, 0), (0, 0, -1), (0, 1, 0): screen x, depth, screen y.
    MatrixF toScreen(true);
    toScreen.setRow(1, Point3F(0.0f, 0.0f, -1.0f));
    toScreen.setRow(2, Point3F(0.0f, 1.0f, 0.0f));
    MatrixF axesOnScreen;
    // Each column of the product is one world axis seen on screen: x to the right, y the depth and
    // z upwards.
    axesOnScreen.mul(toScreen, view);

    Point3F axis[3];
    for (std::int32_t i = 0; i < 3; ++i)
        axis[i] = axesOnScreen.getColumn3F(i);
    const std::int32_t deeperYZ = axis[1].y >= axis[2].y ? 1 : 2;
    // The two indices are 1 and 2, so subtracting one of them from 3 gives the other.
    const std::int32_t shallowerYZ = 3 - deeperYZ;
    std::int32_t order[3] = {0, deeperYZ, shallowerYZ};
    if (axis[deeperYZ].y > axis[0].y)
        std::swap(order[0], order[1]);

    static const ColorI kColors[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    // 20 pixels in from the control's left edge and 42 above its bottom edge.
    const Point2F origin(float(getPosition().x + 20), float(getPosition().y + getExtent().y - 42));
    ImmediatePrim::begin(GFXLineList, 6);
    for (std::int32_t i : order)
    {
        ImmediatePrim::color(kColors[i]);
        ImmediatePrim::vertex2f(origin.x, origin.y);
        // Screen y grows downwards, so the upward part is subtracted. An axis lying flat in the
        // screen is 15 pixels long, and one pointing at the viewer shrinks to a point.
        ImmediatePrim::vertex2f(origin.x + 15.0f * axis[i].x, origin.y - 15.0f * axis[i].z);
    }
    ImmediatePrim::end();
}

// ---- Drawing for scripts ------------------------------------------------------------------

void EditTSCtrl::renderBox(const Point3F& pos, const Point3F& size)
{
    GFXDevice* device = GFXDevice::get();
    // A fill alpha of 0 means no box, since nothing but the fill is drawn here.
    if (!mConsoleRendering || !device || mConsoleFillColor.alpha == 0)
        return;
    GFXStateBlockSpec desc = overlayBlendedSpec();
    const Point3F camera = overlayCameraPosition(device);
    const Point3F low = pos - size * 0.5f;
    const Point3F high = pos + size * 0.5f;
    // Half open on each axis: for a box of size 2 around the origin, a camera at x = -1 counts as
    // inside and one at x = 1 does not.
    const bool inside = camera.x >= low.x && camera.x < high.x && camera.y >= low.y && camera.y < high.y &&
                        camera.z >= low.z && camera.z < high.z;
    // From within, only back faces are in view, and with culling on the box would vanish around
    // the camera.
    if (inside)
        desc.setCulling(GFXCullNone);
    device->getDrawHelper()->drawSolidCube(desc, size, pos, mConsoleFillColor);
}

void EditTSCtrl::renderSphere(const Point3F& pos, float radius)
{
    GFXDevice* device = GFXDevice::get();
    if (!mConsoleRendering || !device || mConsoleFillColor.alpha == 0)
        return;
    // A negative radius becomes 0. The strict comparison below is then never true, so culling
    // keeps its default.
    radius = std::max(radius, 0.0f);
    GFXStateBlockSpec desc = overlayBlendedSpec();
    if ((overlayCameraPosition(device) - pos).length() < radius)
        desc.setCulling(GFXCullNone);
    device->getDrawHelper()->drawSphere(desc, radius, pos, mConsoleFillColor);
}

void EditTSCtrl::renderCircle(const Point3F& pos, const Point3F& normal, float radius, std::int32_t segments)
{
    const bool outline = mConsoleFrameColor.alpha != 0;
    const bool fill = mConsoleFillColor.alpha != 0;
    // The outline and the fill are independent: an alpha of 0 turns off that part, and with both
    // at 0 no points are computed.
    if (!mConsoleRendering || !GFXDevice::get() || (!outline && !fill))
        return;
    // A count of 0 or less asks for the control's own setting. If that is not positive either,
    // nothing is drawn; the division by the count and points.front() below both need at least one
    // segment.
    if (segments <= 0)
        segments = mConsoleCircleSegments;
    if (segments <= 0)
        return;
    segments = std::min(segments, kMaxCircleSegments);

    Point3F n = normal;
    // A zero normal has no direction, and one with an infinite or NaN length cannot be normalized.
    // Both fall back to a circle lying flat, facing up z.
    if (n.lenSquared() > 0.0f && std::isfinite(n.lenSquared()))
        n.normalize();
    else
        n.set(0.0f, 0.0f, 1.0f);
    // Rounding can leave n.z slightly beyond 1 after normalizing, and acos would then return NaN.
    const float angle = std::acos(std::clamp(n.z, -1.0f, 1.0f));
    // The cross product of n and the z axis, at right angles to both. For n = (1, 0, 0) it is (0,
    // -1, 0) with an angle of 90 degrees.
    Point3F axis(n.y, -n.x, 0.0f);
    // With the normal already along z the cross product is zero, so a valid axis is put in its
    // place; at angle 0 its direction does not matter.
    if (angle == 0.0f)
        axis.set(0.0f, 0.0f, 1.0f);
    else if (axis.length() > 1e-4f)
        axis.normalize();
    QuaternionF turn;
    turn.setFromAxisAngle(axis, angle);
    MatrixF rotation;
    turn.setMatrix(rotation);

    std::vector<Point3F> points(static_cast<std::size_t>(segments));
    for (std::int32_t k = 0; k < segments; ++k)
    {
        // Four segments give points at 0, 90, 180 and 270 degrees. The point at 360 degrees is
        // left out because the drawing below repeats the first one.
        const float a = float(k) * kOverlayTwoPi / float(segments);
        Point3F p(std::cos(a), std::sin(a), 0.0f);
        rotation.mulV(p);
        points[std::size_t(k)] = p * radius + pos;
    }

    GFXDevice::get()->setStateBlockBySpec(overlayBlendedSpec());
    if (outline)
    {
        // One vertex more than there are segments, to close the loop. The count given here must
        // match the vertices that follow.
        ImmediatePrim::begin(GFXLineStrip, std::uint32_t(segments) + 1);
        ImmediatePrim::color(mConsoleFrameColor);
        for (const Point3F& p : points)
            ImmediatePrim::vertex3fv(p);
        ImmediatePrim::vertex3fv(points.front());
        ImmediatePrim::end();
    }
    if (fill)
    {
        // Two more than the segments: the centre that starts the fan, and the first rim point
        // again to close the last triangle.
        ImmediatePrim::begin(GFXTriangleFan, std::uint32_t(segments) + 2);
        ImmediatePrim::color(mConsoleFillColor);
        ImmediatePrim::vertex3fv(pos);
        for (const Point3F& p : points)
            ImmediatePrim::vertex3fv(p);
        ImmediatePrim::vertex3fv(points.front());
        ImmediatePrim::end();
    }
}

void EditTSCtrl::renderTriangle(const Point3F& a, const Point3F& b, const Point3F& c)
{
    const bool outline = mConsoleFrameColor.alpha != 0;
    const bool fill = mConsoleFillColor.alpha != 0;
    if (!mConsoleRendering || !GFXDevice::get() || (!outline && !fill))
        return;
    GFXDevice::get()->setStateBlockBySpec(overlayBlendedSpec());
    if (outline)
    {
        // Four vertices, because a line strip needs the first corner again to draw the third side.
        ImmediatePrim::begin(GFXLineStrip, 4);
        ImmediatePrim::color(mConsoleFrameColor);
        for (const Point3F* p : {&a, &b, &c, &a})
            ImmediatePrim::vertex3fv(*p);
        ImmediatePrim::end();
    }
    if (fill)
    {
        ImmediatePrim::begin(GFXTriangleList, 3);
        ImmediatePrim::color(mConsoleFillColor);
        for (const Point3F* p : {&a, &b, &c})
            ImmediatePrim::vertex3fv(*p);
        ImmediatePrim::end();
    }
}

void EditTSCtrl::renderLine(const Point3F& start, const Point3F& end)
{
    GFXDevice* device = GFXDevice::get();
    if (!mConsoleRendering || !device || mConsoleFrameColor.alpha == 0)
        return;
    // Lines take the frame colour, as outlines do, so the fill colour has no influence here.
    device->getDrawHelper()->drawLine(start, end, mConsoleFrameColor);
}

namespace
{
void exportRenderBox(EditTSCtrl* self, Point3F pos, Point3F size)
{
    if (self)
        self->renderBox(pos, size);
}

// The script prototype has a sphere level as its last argument. The parameter is unnamed because
// the drawing does not depend on it, but it must stay for the signatures to agree.
void exportRenderSphere(EditTSCtrl* self, Point3F pos, float radius, std::int32_t)
{
    if (self)
        self->renderSphere(pos, radius);
}

void exportRenderCircle(EditTSCtrl* self, Point3F pos, Point3F normal, float radius, std::int32_t segments)
{
    if (self)
        self->renderCircle(pos, normal, radius, segments);
}

void exportRenderTriangle(EditTSCtrl* self, Point3F a, Point3F b, Point3F c)
{
    if (self)
        self->renderTriangle(a, b, c);
}

void exportRenderLine(EditTSCtrl* self, Point3F start, Point3F end, float)
{
    if (self)
        self->renderLine(start, end);
}
} // namespace

ENGINE_SCRIPT_METHOD(EditTSCtrl, renderBox, exportRenderBox,
                     "virtual void renderBox( Point3F pos, Point3F size )", "");
ENGINE_SCRIPT_METHOD(EditTSCtrl, renderSphere, exportRenderSphere,
                     "virtual void renderSphere( Point3F pos, F32 radius, S32 sphereLevel )", "", 0);
// The trailing 0 is the default for segments, which renderCircle reads as a request for the
// control's own count.
ENGINE_SCRIPT_METHOD(EditTSCtrl, renderCircle, exportRenderCircle,
                     "virtual void renderCircle( Point3F pos, Point3F normal, F32 radius, S32 segments )", "",
                     0);
ENGINE_SCRIPT_METHOD(EditTSCtrl, renderTriangle, exportRenderTriangle,
                     "virtual void renderTriangle( Point3F a, Point3F b, Point3F c )", "");
ENGINE_SCRIPT_METHOD(EditTSCtrl, renderLine, exportRenderLine,
                     "virtual void renderLine( Point3F start, Point3F end, F32 lineWidth )", "", 0.0f);
