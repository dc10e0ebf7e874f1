/*
 * Turns the camera supplied by a subclass into device state, lets the subclass draw with it, and
 * keeps a record of that state for later conversions. During a render the data runs from
 * queryCamera into mCameraQuery, is adjusted there for stereo, forced field of view and extra Z
 * rotation, and ends up in mLastCameraQuery beside the saved matrices, viewport and frustum. The
 * conversion methods read those saved copies, so before the first completed render they work on
 * default values. Controls enter a shared list when they wake and leave it when they sleep or die;
 * the render sums priorities over that list to divide reflection time.
 */
#include "gui/3d/guiTSControl.h"

#include <cmath>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleVariables.h"
#include "gfx/screenShot.h"
#include "gui/core/guiCanvas.h"
#include "materials/namedTexTarget.h"
#include "math/mathUtils.h"
#include "postFx/postEffectManager.h"
#include "scene/reflectionManager.h"
#include "scene/sceneManager.h"

ConcreteClassRep<GuiTSCtrl>
    GuiTSCtrl::sClassRep("GuiTSCtrl", "TypeGuiTSCtrl", &GuiContainer::sClassRep, "Gui 3D",
                         "Abstract base class for controls that render a 3D viewport.");

// Raw, non-owning pointers: onWake adds an entry, and both onSleep and the destructor remove it,
// so no entry outlives its control.
Vector<GuiTSCtrl*> GuiTSCtrl::smActiveViews;
// One counter for all instances; a render that ends early for lack of a camera does not advance
// it.
std::int32_t GuiTSCtrl::smFrameCount = 0;
bool GuiTSCtrl::smUseLatestDisplayTransform = true;

namespace
{
constexpr float kPi = 3.1415927f;

// A single NaN or infinite element rejects the whole matrix, because it would spread through the
// inverse into each transformed point.
bool isFiniteMatrix(const MatrixF& m)
{
    for (float v : m.m)
        if (!std::isfinite(v))
            return false;
    return true;
}
} // namespace

void GuiTSCtrl::registerFields()
{
    using C = GuiTSCtrl;
    beginFieldGroup("Camera");
    addTypedField("cameraZRot", TypeF32, fieldOffset(&C::mCameraZRot), "Z rotation angle of camera.");
    addTypedField("forceFOV", TypeF32, fieldOffset(&C::mForceFOV),
                  "The vertical field of view in degrees or zero to use the normal camera FOV.");
    endFieldGroup("Camera");
    beginFieldGroup("Rendering");
    addTypedField(
        "reflectPriority", TypeF32, fieldOffset(&C::mReflectPriority),
        "The share of the per-frame reflection update work this control's rendering should run.\n"
        "The reflect update priorities of all visible GuiTSCtrls are added together and each control "
        "is assigned a share of the per-frame reflection update time according to its percentage of "
        "the total priority value.");
    addTypedField("renderStyle", TypeGuiTSRenderStyles, fieldOffset(&C::mRenderStyle),
                  "Indicates how this control should render its contents.");
    endFieldGroup("Rendering");
    GuiContainer::registerFields();
}

void GuiTSCtrl::consoleInit()
{
    Con::addVariable("$TSControl::frameCount", TypeS32, &smFrameCount,
                     "The number of frames that have been rendered since this control was created.\n"
                     "@ingroup Rendering\n");
    Con::addVariable(
        "$TSControl::useLatestDisplayTransform", TypeBool, &smUseLatestDisplayTransform,
        "Use the latest view transform when rendering stereo instead of the one calculated by the "
        "last move.\n@ingroup Rendering\n");
}

GuiTSCtrl::GuiTSCtrl()
{
    // Gives the saved frustum a real volume, near 0.1 and far 1, so clipping against it is defined
    // even before the first render.
    mSavedFrustum.setExtents(false, -1.0f, 1.0f, 1.0f, -1.0f, 0.1f, 1.0f, MatrixF(true));
}

GuiTSCtrl::~GuiTSCtrl()
{
    // A control deleted while awake must not stay listed.
    for (std::uint32_t i = 0; i < smActiveViews.size(); ++i)
        if (smActiveViews[i] == this)
        {
            // Erasing moves later entries down, so the loop must stop here; onWake guarantees
            // there is no second entry to look for.
            smActiveViews.erase(i);
            break;
        }
}

NamedTexTarget* GuiTSCtrl::getStereoGuiTarget() const
{
    return mStereoTarget.getPointer();
}

bool GuiTSCtrl::onWake()
{
    if (!GuiContainer::onWake())
        return false;
    // A control listed twice would have its reflectPriority counted twice in onRender's total,
    // shrinking the share of all views.
    bool listed = false;
    for (std::uint32_t i = 0; i < smActiveViews.size(); ++i)
        listed = listed || smActiveViews[i] == this;
    if (!listed)
        smActiveViews.push_back(this);
    // mCameraQuery is reused from frame to frame, so the canvas set here is already in place when
    // queryCamera receives the query.
    mCameraQuery.canvas = getRoot();
    return true;
}

void GuiTSCtrl::onSleep()
{
    GuiContainer::onSleep();
    for (std::uint32_t i = 0; i < smActiveViews.size(); ++i)
        if (smActiveViews[i] == this)
        {
            smActiveViews.erase(i);
            break;
        }
}

// Derives the tangents of a symmetric view from the vertical field of view. For 90 degrees and an
// 800 by 600 viewport, t is tan(45) = 1 and w is 1.333, giving 1 up and down and 1.333 left and
// right. In ortho, fov is already the half height and is used directly. Width and height are
// divisors, so neither may be zero.
GFXDevice::EyeFovPort GuiTSCtrl::fovPortOf(const ViewCameraQuery& query, const RectI& viewport)
{
    const float t = query.ortho ? query.fov : std::tan(query.fov / 2.0f);
    const float width = float(viewport.extent.x);
    const float height = float(viewport.extent.y);
    const float w = (width / height) * t;
    GFXDevice::EyeFovPort port;
    // Written as the edges of the whole viewport at offset 0, as the
    // renderers compute partial ports.
    port.upTan = t - 0.0f * 2.0f * t / height;
    port.downTan = 2.0f * t / height * height - t;
    port.leftTan = w - 0.0f * 2.0f * w / width;
    port.rightTan = 2.0f * w / width * width - w;
    return port;
}

// Fills in the viewports and ports the subclass left out, writing them back into mCameraQuery
// because onRender later builds its frustum from fovPorts[0]. The device's old style and
// projection offset must be saved before this runs.
void GuiTSCtrl::setupStereo(const RectI& updateRect)
{
    GFXDevice* device = GFXDevice::get();
    ViewCameraQuery& q = mCameraQuery;
    device->setRenderStyle(GFXDevice::RS_StereoSideBySide);
    device->setProjectionOffset(q.projectionOffset);
    device->setStereoEyeOffsets(q.eyeOffsets);
    if (!q.hasStereoTargets)
    {
        // Integer halves: a rect at x 100 and 800 wide gives eyes starting at 100 and 500, each
        // 400 wide. An odd width of 801 also gives 400 each and leaves the last column unused.
        const std::int32_t half = updateRect.extent.x / 2;
        q.stereoViewports[0] = RectI(updateRect.point, Point2I(half, updateRect.extent.y));
        q.stereoViewports[1] = q.stereoViewports[0];
        q.stereoViewports[1].point.x += half;
    }
    // Must follow the viewport step, since the derived ports take their aspect from each eye's own
    // viewport.
    if (!q.hasFovPorts)
    {
        q.fovPorts[0] = fovPortOf(q, q.stereoViewports[0]);
        q.fovPorts[1] = fovPortOf(q, q.stereoViewports[1]);
    }
    device->setStereoFovPorts(q.fovPorts);
    device->setStereoViewports(q.stereoViewports);
    device->setStereoTargets(q.stereoTargets);
    if (smUseLatestDisplayTransform)
        device->setStereoEyeTransforms(q.eyeTransforms);
    else
    {
        // Both eyes share the camera's rotation and differ only in position. mulV turns the offset
        // without translating it, so an unrotated camera at (10, 0, 0) with offset (0.03, 0, 0)
        // puts that eye at (10.03, 0, 0).
        MatrixF eyes[2] = {q.cameraMatrix, q.cameraMatrix};
        const Point3F position = q.cameraMatrix.getPosition();
        for (std::uint32_t i = 0; i < 2; ++i)
        {
            Point3F offset = q.eyeOffsets[i];
            q.cameraMatrix.mulV(offset);
            eyes[i].setPosition(position + offset);
        }
        device->setStereoEyeTransforms(eyes);
    }
}

void GuiTSCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    GFXTransformGuard guard;

    // A camera the device cannot use (no finite matrix, a field of view
    // outside 0..180 degrees) renders like no camera at all.
    const bool badForce =
        !std::isfinite(mForceFOV) || mForceFOV < 0.0f || mForceFOV >= 180.0f || !std::isfinite(mCameraZRot);
    // queryCamera comes first in the chain so the later tests see this frame's values. On this
    // path the saved view state and frame counter stay untouched, and the children are drawn
    // whatever the style or mDrawChildrenAfterWorld says.
    if (!queryCamera(mCameraQuery) || badForce || !isFiniteMatrix(mCameraQuery.cameraMatrix) ||
        !std::isfinite(mCameraQuery.fov) || !std::isfinite(mCameraQuery.nearDist) ||
        !std::isfinite(mCameraQuery.farDist))
    {
        renderChildren(offset, updateRect);
        return;
    }

    // Taken before setupStereo changes them. The strong reference keeps the target alive until it
    // is put back, whatever drawWorld binds in between.
    StrongRef<GFXTarget> savedTarget = device->getActiveRenderTarget();
    const std::int32_t savedStyle = device->getRenderStyle();
    const Point2F savedProjectionOffset = device->getProjectionOffset();

    // The size that sets the aspect of a standard view and is reported to the scene as its
    // resolution; with stereo targets it becomes the size of one eye.
    Point2I renderSize = getExtent();
    bool renderingToTarget = false;
    if (mRenderStyle == RenderStyleStereoSideBySide)
    {
        setupStereo(updateRect);
        if (mCameraQuery.stereoTargets[0])
        {
            renderSize = mCameraQuery.stereoViewports[0].extent;
            renderingToTarget = true;
        }
    }
    else
        device->setRenderStyle(GFXDevice::RS_Standard);

    if (mReflectPriority > 0.0f)
    {
        // Priorities 1, 1 and 2 on three visible views give shares of 0.25, 0.25 and 0.5. Hidden
        // views do not count. Negative priorities elsewhere can pull the sum to zero or below,
        // hence the test before dividing.
        float total = 0.0f;
        for (std::uint32_t i = 0; i < smActiveViews.size(); ++i)
            if (smActiveViews[i]->isVisible())
                total += smActiveViews[i]->mReflectPriority;
        if (total > 0.0f)
            if (ReflectionManager* reflections = ReflectionManager::get())
            {
                ReflectionCameraQuery query;
                query.cameraMatrix = mCameraQuery.cameraMatrix;
                query.fov = mCameraQuery.fov;
                query.nearPlane = mCameraQuery.nearDist;
                query.farPlane = mCameraQuery.farDist;
                if (mRenderStyle == RenderStyleStereoSideBySide)
                    for (std::uint32_t eye = 0; eye < 2; ++eye)
                        query.eyeTransforms[eye] = device->getStereoEyeTransforms()[eye];
                reflections->update(mReflectPriority / total, getExtent(), query);
            }
    }

    if (mForceFOV != 0.0f)
        mCameraQuery.fov = mForceFOV * kPi / 180.0f;
    if (mCameraZRot != 0.0f)
    {
        // The matrix in mCameraQuery is turned in place, so queryCamera has to write it anew each
        // frame; otherwise a 5 degree setting would add up to 10, then 15.
        MatrixF rotation;
        rotation.set(Point3F(0.0f, 0.0f, mCameraZRot * kPi / 180.0f));
        mCameraQuery.cameraMatrix.mul(rotation);
    }

    const ViewCameraQuery& q = mCameraQuery;
    ViewFrustum frustum;
    // A tangent times the near distance is the edge on the near plane: 0.1 times a leftTan of 1
    // puts the left edge at -0.1. The left eye's port stands for both eyes here.
    if (mRenderStyle == RenderStyleStereoSideBySide)
        frustum.setExtents(q.ortho, -q.nearDist * q.fovPorts[0].leftTan, q.nearDist * q.fovPorts[0].rightTan,
                           q.nearDist * q.fovPorts[0].upTan, -q.nearDist * q.fovPorts[0].downTan, q.nearDist,
                           q.farDist, MatrixF(true));
    else
    {
        const float width = float(renderSize.x);
        const float height = float(renderSize.y);
        const float aspect = width / height;
        // Half the height of the view on the near plane; ortho already stores that half height in
        // fov.
        const float h = q.ortho ? q.fov : q.nearDist * std::tan(q.fov / 2.0f);
        const float w = aspect * h;
        const float hscale = 2.0f * w / width;
        const float vscale = 2.0f * h / height;
        // Maps pixels of updateRect to the near plane, so a partly covered control gets an
        // off-centre frustum instead of a squashed picture. With an 800 pixel width and w = 0.1,
        // hscale is 0.00025; a rect over the right half runs from 400 * 0.00025 - 0.1 = 0 to 0.1.
        const float left = float(updateRect.point.x - offset.x) * hscale - w;
        const float right = float(updateRect.point.x + updateRect.extent.x - offset.x) * hscale - w;
        const float top = h - float(updateRect.point.y - offset.y) * vscale;
        const float bottom = h - float(updateRect.point.y + updateRect.extent.y - offset.y) * vscale;
        frustum.setExtents(q.ortho, left, right, top, bottom, q.nearDist, q.farDist, MatrixF(true));
    }

    if (gScreenShot && gScreenShot->isPending() && gScreenShot->getTiles() > 1)
    {
        // Changes the frustum for the current tile, so it must happen before the frustum reaches
        // the device.
        gScreenShot->tileFrustum(frustum);
        device->setViewMatrix(MatrixF(true));
    }

    // The destination has to be chosen before the clear below, or the clear would hit whatever was
    // bound earlier.
    if (!renderingToTarget)
        device->setViewport(updateRect);
    else
        device->activateStereoTarget(-1);
    device->clear(2, ColorI(20, 20, 20, 255), 1.0f, 0);
    device->setFrustum(frustum);
    if (q.ortho)
    {
        // Full size of the ortho view on the near plane; a perspective render leaves the previous
        // values standing.
        mOrthoWidth = std::fabs(frustum.getNearRight() - frustum.getNearLeft());
        mOrthoHeight = std::fabs(frustum.getNearTop() - frustum.getNearBottom());
    }
    if (gClientSceneGraph)
        gClientSceneGraph->setDisplayTargetResolution(renderSize);

    // cameraMatrix places the camera in the world, while drawing needs the opposite: with an
    // unrotated camera at (0, 0, 10), the world origin lands at (0, 0, -10).
    MatrixF worldToCamera = q.cameraMatrix;
    worldToCamera.inverse();
    device->setWorldMatrix(worldToCamera);

    // Read back from the device after both were set, so project and unproject use exactly the
    // matrices the world is drawn with.
    mSavedProjection = device->getProjectionMatrix();
    mSavedWorldMatrix = device->getWorldMatrix();
    // Post effects read this frame's camera (and the last frame's) from here.
    if (PostEffectManager* effects = PostEffectManager::get())
        effects->setFrameMatrices(worldToCamera, mSavedProjection);
    mSavedViewport = updateRect;
    mSavedWorldToScreenScale = device->getWorldToScreenScale();
    mSavedFrustum = device->getFrustum();
    // The frustum was built around an identity transform; this moves the saved copy into world
    // space, where drawLine clips its points.
    mSavedFrustum.setTransform(q.cameraMatrix);
    mLastCameraQuery = q;
    if (gClientSceneGraph)
        gClientSceneGraph->setNonClipProjection(mSavedProjection);

    // Runs after all saved state is written, so a subclass can already call project or drawLine
    // for the current frame from inside it.
    drawWorld(updateRect);
    if (mRenderStyle == RenderStyleStereoSideBySide && mStereoTarget.getPointer())
        renderStereoGui();

    // Matrices, target, style and offset go back before the overlay, which therefore draws in
    // ordinary canvas space rather than with the 3D camera.
    guard.restore();
    device->setActiveRenderTarget(savedTarget, true);
    device->setRenderStyle(savedStyle);
    device->setProjectionOffset(savedProjectionOffset);
    device->setClipRect(updateRect);
    drawOverlay(offset, updateRect);
    if (mRenderStyle == RenderStyleStandard && mDrawChildrenAfterWorld)
        renderChildren(offset, updateRect);
    ++smFrameCount;
}

// The result is written even when the return value is false, so callers must check the return
// before trusting the position.
bool GuiTSCtrl::project(const Point3F& world, Point3F* screen) const
{
    Point3F out;
    const bool inView =
        MathUtils::projectWorldToScreen(world, out, mSavedViewport, mSavedWorldMatrix, mSavedProjection);
    *screen = out;
    return inView;
}

bool GuiTSCtrl::unproject(const Point3F& screen, Point3F* world) const
{
    MatrixF m;
    // Projection times world matrix, so a point passes through the camera first and the projection
    // second.
    m.mul(mSavedProjection, mSavedWorldMatrix);
    const RectI& vp = mSavedViewport;
    // Pixels to the -1..1 range: with the viewport at x 100 and 800 wide, 500 becomes 0. Y is
    // flipped, so the top edge gives 1 and the bottom -1.
    const float x = 2.0f * (screen.x - float(vp.point.x)) / float(vp.extent.x) - 1.0f;
    const float y = 1.0f - 2.0f * (screen.y - float(vp.point.y)) / float(vp.extent.y);

    // The exact inverse of project: back through the whole view and
    // projection, perspective divide included, so a projected point comes
    // back where it was.
    MatrixF inverse = m;
    // Works on a copy, because the fallback below still needs m as it was.
    if (inverse.invertGeneral())
    {
        Point4F v;
        inverse.mul(Point4F(x, y, screen.z, 1.0f), v);
        if (v.w != 0.0f && std::isfinite(v.w))
        {
            *world = Point3F(v.x / v.w, v.y / v.w, v.z / v.w);
            return true;
        }
    }

    // A view without a usable inverse: scale the affine inverse by the depth.
    m.inverse();
    // With near 1 and far 100, depth 0 gives z = 0.01 and s = 1, and depth 1 gives z = 1 and s =
    // 101. The lambda scales the three axis terms by s and adds the translation, the fourth
    // element of each row, unscaled.
    const float n = mLastCameraQuery.nearDist;
    const float f = mLastCameraQuery.farDist;
    const float z = (screen.z * (f - n) + n) / f;
    const float s = screen.z * f + 1.0f;
    const auto row = [&](int r)
    { return (m.m[r * 4 + 0] * x + m.m[r * 4 + 1] * y + m.m[r * 4 + 2] * z) * s + m.m[r * 4 + 3]; };
    *world = Point3F(row(0), row(1), row(2));
    return true;
}

// Radius 2 at distance 10 with a vertical scale of 500 gives 100. A zero or negative distance is
// replaced by 0.001, which avoids dividing by zero.
float GuiTSCtrl::projectRadius(float dist, float radius) const
{
    const float d = dist > 0.0f ? dist : 0.001f;
    return radius / d * mSavedWorldToScreenScale.y;
}

// Fits the radius into the narrower of the two view angles. At 90 degrees, 800 by 600 uses the
// vertical angle and radius 5 needs distance 5; at 300 by 600 the horizontal angle is 2 *
// atan(0.5), about 53 degrees, and the distance grows to 10. Stereo halves the width first, as
// each eye sees half the control.
float GuiTSCtrl::calculateViewDistance(float radius) const
{
    const ViewCameraQuery& q = mLastCameraQuery;
    float width = float(getExtent().x);
    if (mRenderStyle == RenderStyleStereoSideBySide)
        width *= 0.5f;
    const float aspect = width / float(getExtent().y);
    const float h = q.ortho ? q.fov : q.nearDist * std::tan(q.fov / 2.0f);
    const float w = aspect * h;
    const float angle = h > w ? 2.0f * std::atan(w / q.nearDist) : q.fov;
    return radius / std::tan(angle / 2.0f);
}
