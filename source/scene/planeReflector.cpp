// Plane reflectors: the mirrored camera, the oblique projection and the
// reflection render.
#include "scene/planeReflector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "console/runtime/consoleVariables.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTransformSaver.h"
#include "gfx/gfxUtil.h"
#include "gfx/screenShot.h"
#include "lighting/lightManager.h"
#include "lighting/lightShadowMap.h"
#include "math/mPoint4.h"
#include "scene/reflectionManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneObject.h"
#include "scene/sceneRenderState.h"

namespace
{
constexpr const char* kDetailAdjustVar = "$pref::TS::detailAdjust";

// The engine's cameras look along +y with z up; the device's projection
// space looks along +z with y up. These turn one into the other.
const MatrixF& planeRotPlus()
{
    // Built on the first call and shared from then on, a quarter turn about the x axis.
    // getFrustumClipProj applies it after the view matrix to reach the device's axes.
    static const MatrixF sRot(Point3F(std::numbers::pi_v<float> / 2.0f, 0.0f, 0.0f));
    return sRot;
}

// The opposite quarter turn, so that planeRotMinus() * planeRotPlus() cancels out.
// getFrustumClipProj depends on the two staying exact inverses.
const MatrixF& planeRotMinus()
{
    static const MatrixF sRot(Point3F(-std::numbers::pi_v<float> / 2.0f, 0.0f, 0.0f));
    return sRot;
}

// Zero has its own result here: a clip plane with no x part gives 0, which puts the x of the
// reference point in getFrustumClipProj on the middle line instead of on one side.
float signOf(float value)
{
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}

/// Keeps the shape detail scale of the whole program for one scope.
class DetailAdjustScope
{
public:
    // The factor multiplies the current scale, so a user setting is kept in proportion: 1.5 with a
    // factor of 0.5 becomes 0.75 for the scope. Whether the variable exists is decided once, here,
    // so the destructor writes back only a value that was really read.
    explicit DetailAdjustScope(float factor) : mPresent(Con::findGlobalVariable(kDetailAdjustVar) != nullptr)
    {
        // Nothing reads the scale before the shape system binds it.
        if (!mPresent)
            return;
        mSaved = Con::getVariableFloat(kDetailAdjustVar, 1.0f);
        Con::setVariableFloat(kDetailAdjustVar, mSaved * factor);
    }
    // Writes the saved value back instead of dividing by the factor, so a factor of 0 is undone as
    // well.
    ~DetailAdjustScope()
    {
        if (mPresent)
            Con::setVariableFloat(kDetailAdjustVar, mSaved);
    }
    // A copy would write the saved scale back a second time, at a moment of its own.
    DetailAdjustScope(const DetailAdjustScope&) = delete;
    DetailAdjustScope& operator=(const DetailAdjustScope&) = delete;

private:
    bool mPresent;
    float mSaved = 1.0f;
};
} // namespace

void PlaneReflector::registerReflector(SceneObject* object, ReflectorDesc* desc)
{
    mEnabled = true;
    mObject = object;
    mDesc = desc;
    mLastDir.set(1.0f, 1.0f, 1.0f);
    // The largest float. In calcScore the squared distance from here overflows to infinity, so
    // with a positive priority the first score is infinite, sorts to the front and is past the
    // limit at which the manager's time budget applies.
    mLastPos.set(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
    if (ReflectionManager* manager = ReflectionManager::get())
        manager->registerReflector(this);
}

// The base score acts as a gate: at 0 or below, or at kAlwaysScore and above, it is returned as it
// is. In between, the camera's changes since the last update are added to mScore, so a reflection
// that has become stale overtakes its neighbours.
float PlaneReflector::calcScore(const ReflectParams& params)
{
    const float score = ReflectorBase::calcScore(params);
    if (score > 0.0f && score < kAlwaysScore)
    {
        Point3F forward;
        params.cameraMatrix.getColumn(1, forward);
        const Point3F moved = params.cameraMatrix.getPosition() - mLastPos;
        // The dot product is 1 for an unchanged direction and adds nothing. With a priority of 1,
        // a turn of 90 degrees adds 1000, while a move of 3 units adds 3 * 3 = 9 on the next line.
        mScore += (1.0f - mDot(forward, mLastDir)) * 1000.0f * mDesc->mPriority;
        mScore += mDot(moved, moved) * mDesc->mPriority;
    }
    return mScore;
}

// Reflects the three axes as directions and the position as a point, which is why d enters only
// for the position. The formula needs a unit normal. The result has the opposite handedness to the
// camera, so triangles seen through it change their winding.
MatrixF PlaneReflector::getCameraReflection(const MatrixF& camera) const
{
    const Point3F normal = refPlane.getNormal();
    MatrixF mirrored = camera;
    for (int axis = 0; axis < 3; ++axis)
    {
        const Point3F a = camera.getColumn3F(axis);
        mirrored.setColumn(axis, a - normal * (2.0f * mDot(normal, a)));
    }
    const Point3F p = camera.getPosition();
    // The bracket is the camera's signed distance to the plane, and twice that is taken off along
    // the normal. For the plane z = 2 (normal 0, 0, 1 and d = -2) a camera at z = 5 is 3 above it
    // and lands at 5 - 6 = -1.
    mirrored.setPosition(p - normal * (2.0f * (mDot(normal, p) + refPlane.d)));
    mirrored.setRow(3, Point4F(0.0f, 0.0f, 0.0f, 1.0f));
    return mirrored;
}

// Reads the device's projection and then replaces it, so the caller must set a fresh frustum
// before each call. A second call without one would bend a projection that is already bent.
void PlaneReflector::setupReflectionView(const MatrixF& camera)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    MatrixF mirrored;
    if (objectSpace && mObject)
    {
        // Mirror where the plane is given, then come back to the world.
        MatrixF local = mObject->getWorldTransform() * camera;
        mirrored = mObject->getTransform() * getCameraReflection(local);
    }
    else
        mirrored = getCameraReflection(camera);
    mirrored.inverse();
    device->setWorldMatrix(mirrored);
    // Hands over the ordinary projection while the device still holds it; after the next statement
    // it could no longer be read back.
    if (gClientSceneGraph)
        gClientSceneGraph->setNonClipProjection(device->getProjectionMatrix());
    device->setProjectionMatrix(getFrustumClipProj(mirrored));
}

// Swaps only the depth row of the projection for the clip plane. The rows for x, y and w stay, so
// things keep their place on screen and only their depth values change.
MatrixF PlaneReflector::getFrustumClipProj(const MatrixF& view) const
{
    GFXDevice* device = GFXDevice::get();
    const MatrixF projection = device ? device->getProjectionMatrix() : MatrixF(true);

    const MatrixF toDevice = planeRotPlus() * view;
    const Point3F normal = refPlane.getNormal();
    Point3F c = normal;
    toDevice.mulV(c);
    c.normalize();
    // The point of the plane nearest the origin, again given a unit normal: for z = 2 it is (0, 0,
    // 2). It goes through the view as a point and the normal as a direction, and w is then rebuilt
    // so that dot(c, x) + w is 0 on the plane.
    Point3F onPlane = normal * -refPlane.d;
    toDevice.mulP(onPlane);
    const float w = -mDot(onPlane, c);

    // The plane is now in the device's axes, so the projection is made to take its input there
    // too. The turn on the return line undoes this, and the result accepts ordinary view space
    // again. While transposed, the depth row is column 2.
    MatrixF p = projection * planeRotMinus();
    p.transpose();
    const Point4F q(signOf(c.x) / p(0, 0), signOf(c.y) / p(1, 1), -1.0f, (1.0f - p(2, 2)) / p(3, 2));
    // Scaling a plane equation does not move the plane, so there is one free factor. This one
    // makes the new row, as written below, give exactly 1 at q.
    const float scale = 1.0f / (q.x * c.x + q.y * c.y + q.z * c.z + q.w * w);
    p(0, 2) = c.x * scale;
    p(1, 2) = c.y * scale;
    p(2, 2) = c.z * scale;
    p(3, 2) = w * scale;
    if (device && device->adapterType() == OpenGL)
        p(2, 2) += 1.0f;
    p.transpose();
    return p * planeRotPlus();
}

// Sets up target, matrices and lights, draws the mirrored scene and takes it all down again. The
// early returns come before mIsRendering is set and before the last camera is stored, so a skipped
// update leaves the reflector as stale as it was.
void PlaneReflector::updateReflection(const ReflectParams& params)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || !gClientSceneGraph || !mDesc)
        return;
    const Point2I& extent = params.viewportExtent;
    // The lower limit is applied before the viewport's: a setting of 16 is raised to 32, but a
    // viewport 20 high still gives 20. A setting of 1024 in an 800 by 600 viewport gives 600.
    const std::int32_t size = std::min({std::max(mDesc->mTexSize, 32), extent.x, extent.y});
    if (size <= 0)
        return;
    mIsRendering = true;

    ReflectionManager* manager = ReflectionManager::get();
    const GFXFormat format = manager ? manager->getReflectFormat() : GFXFormatR8G8B8A8;
    // The format is the one asked for: a device may make the texture in
    // another (the null device's are all three-byte), and the texture is
    // made again only when the request changes.
    if (size != mLastTexSize || !mReflectTex || format != mLastFormat)
    {
        mLastFormat = format;
        // If this yields no texture, the empty handle makes the test above succeed again, so the
        // next update retries. The depth target is fetched along with it to keep both attachments
        // the same size.
        mReflectTex = manager ? manager->allocRenderTarget(Point2I(size, size)) : GFXTexHandle();
        mDepthBuff = LightShadowMap::_getDepthTarget(static_cast<std::uint32_t>(size),
                                                     static_cast<std::uint32_t>(size));
        mLastTexSize = size;
    }

    {
        GFXTransformSaver saver;
        float aspect = extent.y > 0 ? static_cast<float>(extent.x) / static_cast<float>(extent.y) : 1.0f;
        // Each eye gets half the width: 1920 by 1080 goes from about 1.78 to 0.89.
        if (device->getRenderStyle() == GFXDevice::RS_StereoSideBySide)
            aspect *= 0.5f;
        ViewFrustum frustum;
        frustum.setFromFov(false, params.fov, aspect, params.nearDist, params.farDist, MatrixF(true));
        // A tiled capture draws each tile's share of the reflection.
        if (gScreenShot && gScreenShot->isPending())
            gScreenShot->tileFrustum(frustum);
        // Must come before setupReflectionView, which derives the oblique projection from the one
        // set here.
        device->setFrustum(frustum);

        // Stores the real camera, not the mirrored one, because calcScore compares against the
        // real one.
        params.cameraMatrix.getColumn(1, mLastDir);
        mLastPos = params.cameraMatrix.getPosition();
        setupReflectionView(params.cameraMatrix);

        DetailAdjustScope detail(mDesc->mDetailAdjust);
        if (!mRenderTarget)
            mRenderTarget = device->allocTextureTarget();
        if (mRenderTarget)
        {
            mRenderTarget->attachTexture(GFXTextureTarget::Color0, mReflectTex.getPointer());
            mRenderTarget->attachTexture(GFXTextureTarget::DepthStencil, mDepthBuff.getPointer());
        }
        // Balanced by the pop at the end of the block; a return added in between would leave the
        // reflection target active.
        device->pushActiveRenderTarget();
        if (mRenderTarget)
            device->setActiveRenderTarget(mRenderTarget.getPointer());

        // Taken from the device, so it has to follow setupReflectionView: this is what makes
        // culling and light collection use the mirrored view.
        const SceneCameraView view = SceneCameraView::fromDeviceState();
        LightManager* lights = gClientSceneGraph->getLightManager();
        if (lights)
            lights->collectSceneLights(&view.getFrustum(), false);

        const ColorF ambient = gClientSceneGraph->getAmbientFade().update();
        // Adding 0.5 rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128.
        auto channel = [](float value) { return saturatedChannelByte(value * 255.0f + 0.5f); };
        device->clear(7u,
                      ColorI(channel(ambient.red), channel(ambient.green), channel(ambient.blue),
                             channel(ambient.alpha)),
                      1.0f, 0);

        if (device->getRenderStyle() == GFXDevice::RS_StereoSideBySide)
            renderStereoEyes(params);
        else
        {
            SceneRenderState state(gClientSceneGraph, SPT_Reflect, view, nullptr, true);
            // The view passed above is mirrored, but the camera transform given to the state is
            // the viewer's own.
            state.setCameraTransform(params.cameraMatrix);
            state.setDisableAdvancedLightingBins(true);
            setReflectionMaterialDelegate(state);
            gClientSceneGraph->renderSceneObjectsAsCurrent(&state, 0xFFFFFFFFu);
        }

        if (lights)
            lights->clearFrameLights();
        if (mRenderTarget)
            mRenderTarget->resolve();
        device->popActiveRenderTarget();
    }
    mIsRendering = false;
}

// Runs inside updateReflection's pushed target. It may set another target without pushing, because
// the caller's pop ends both.
void PlaneReflector::renderStereoEyes(const ReflectParams& params)
{
    GFXDevice* device = GFXDevice::get();
    const RectI savedViewport = device->getViewport();
    const ViewFrustum savedFrustum = device->getFrustum();
    for (std::int32_t eye = 0; eye < 2; ++eye)
    {
        // Each eye draws into the display's own target for it when there is
        // one; otherwise both eyes share the reflection texture.
        if (GFXTextureTarget* target = device->getStereoTarget(static_cast<std::uint32_t>(eye)))
            device->setActiveRenderTarget(target);
        device->setViewport(device->getStereoViewports()[eye]);

        const MatrixF& eyeMatrix = params.eyeTransforms[eye];
        device->setWorldMatrix(eyeMatrix);
        MatrixF eyeInverse = eyeMatrix;
        eyeInverse.inverse();
        const GFXDevice::EyeFovPort& port = device->getStereoFovPorts()[eye];
        const float tangents[4] = {port.upTan, port.downTan, port.leftTan, port.rightTan};
        ViewFrustum eyeFrustum;
        eyeFrustum.setFromTangents(savedFrustum.isOrtho(), savedFrustum.getNearDist(),
                                   savedFrustum.getFarDist(), tangents, eyeInverse);
        // Needed for each eye: setupReflectionView left the first eye's bent projection on the
        // device, and the second must start from a plain one.
        device->setFrustum(eyeFrustum);
        setupReflectionView(eyeMatrix);

        SceneRenderState state(gClientSceneGraph, SPT_Reflect, SceneCameraView::fromDeviceState(), nullptr,
                               true);
        state.setSceneRenderStyle(SRS_SideBySide);
        state.setSceneRenderField(eye);
        state.setCameraTransform(eyeMatrix);
        state.setDisableAdvancedLightingBins(true);
        setReflectionMaterialDelegate(state);
        gClientSceneGraph->renderSceneObjectsAsCurrent(&state, 0xFFFFFFFFu);
    }
    device->setFrustum(savedFrustum);
    device->setViewport(savedViewport);
}
