// Cube reflectors: six 90-degree renders around an object into a cube map.
#include "scene/cubeReflector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gfx/gfxDevice.h"
#include "gfx/gfxTransformSaver.h"
#include "lighting/lightManager.h"
#include "lighting/lightShadowMap.h"
#include "qnr/level/levelInfo.h"
#include "scene/reflectionManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneObject.h"
#include "scene/sceneRenderState.h"

namespace
{
// The device's cube face order; the up vectors are the ones cube map
// lookups expect on each face.
const CubeReflector::FaceView kFaceViews[GFXCubemap::FaceCount] = {
    {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
    {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
};

/// The reflection size of a description for a viewport: at least 32 pixels
/// and never more than the viewport's smaller side.
std::int32_t cubeFaceSize(const ReflectorDesc& desc, const Point2I& extent)
{
    // The viewport limit wins over the minimum: a size of 16 at 1280x720 gives 32, 512 at 640x360
    // gives 360, and an empty viewport gives 0, which beginUpdate turns down.
    return std::min({std::max(desc.mTexSize, 32), extent.x, extent.y});
}
} // namespace

// ---- CubeFaceReflector ----------------------------------------------------------

float CubeFaceReflector::calcScore(const ReflectParams& params)
{
    // Scores the cube itself through a qualified call, which bypasses virtual dispatch. A result
    // of 0 or less is copied to this face unweighted.
    float score = mCube->ReflectorBase::calcScore(params);
    if (score > 0.0f)
    {
        Point3F forward;
        params.cameraMatrix.getColumn(1, forward);
        // The weight is 1 when the camera looks against the face's direction, 0.5 at right angles
        // and 0 along it; the floor of 0.1 then keeps a positive score positive.
        const float facing = (1.0f - mDot(CubeReflector::getFaceView(mFaceIndex).viewDir, forward)) * 0.5f;
        score *= std::max(0.1f, facing);
        mCube->setScore(score);
    }
    mScore = score;
    mOccluded = mCube->isOccluded();
    return mScore;
}

void CubeFaceReflector::updateReflection(const ReflectParams& params)
{
    if (!mCube->beginUpdate(params))
        return;
    mCube->renderFace(mFaceIndex);
    mCube->endUpdate();
}

// ---- CubeReflector --------------------------------------------------------------

const CubeReflector::FaceView& CubeReflector::getFaceView(std::uint32_t face)
{
    return kFaceViews[face % GFXCubemap::FaceCount];
}

CubeReflector::CubeReflector() = default;

CubeReflector::~CubeReflector()
{
    mCubemap = nullptr;
    mRenderTarget = nullptr;
    mDepthTarget.free();
    for (auto& face : mFaces)
        face.reset();
}

CubeFaceReflector& CubeReflector::getFace(std::uint32_t face)
{
    // Wraps the index, so 6 means face 0 and the array is not read past its end.
    face %= GFXCubemap::FaceCount;
    if (!mFaces[face])
        mFaces[face] = std::make_unique<CubeFaceReflector>(this, face);
    return *mFaces[face];
}

std::uint32_t CubeReflector::getFaceCount() const
{
    return static_cast<std::uint32_t>(std::count_if(mFaces.begin(), mFaces.end(), [](const auto& f) { return f != nullptr; }));
}

void CubeReflector::updateReflection(const ReflectParams& params)
{
    if (!beginUpdate(params))
        return;
    for (std::uint32_t face = 0; face < GFXCubemap::FaceCount; ++face)
        renderFace(face);
    endUpdate();
}

// The checks that answer false come before the first change to the device or scene, so a caller
// must not call endUpdate after false. After true it must, or the pushed target and the
// reflection's view distance stay in force.
bool CubeReflector::beginUpdate(const ReflectParams& params)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || !gClientSceneGraph || !mDesc || !mObject)
        return false;
    const std::int32_t size = cubeFaceSize(*mDesc, params.viewportExtent);
    if (size <= 0)
        return false;
    mIsRendering = true;
    mUpdateSize = size;
    mUpdateCamera = params.cameraMatrix;

    const ReflectionManager* manager = ReflectionManager::get();
    const GFXFormat format = manager ? manager->getReflectFormat() : GFXFormatR8G8B8A8;
    // The cube map is kept between updates and made anew only when the size or format changes, for
    // example when a smaller viewport takes the size from 256 to 128.
    if (size != mLastTexSize || !mCubemap || mCubemap->getFormat() != format)
    {
        mCubemap = device->createCubemap();
        if (mCubemap)
            mCubemap->initDynamic(static_cast<std::uint32_t>(size), format);
    }
    mDepthTarget =
        LightShadowMap::_getDepthTarget(static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size));
    if (!mRenderTarget)
        mRenderTarget = device->allocTextureTarget();

    // Saves the caller's target, because renderFace makes its own active. Depth is attached once
    // here and shared by the faces; renderFace swaps just the colour attachment.
    device->pushActiveRenderTarget();
    if (mRenderTarget)
        mRenderTarget->attachTexture(GFXTextureTarget::DepthStencil, mDepthTarget.getPointer());
    mSavedVisibleDistance = gClientSceneGraph->getVisibleDistance();
    gClientSceneGraph->setVisibleDistance(mDesc->mFarDist);
    return true;
}

void CubeReflector::endUpdate()
{
    if (GFXDevice* device = GFXDevice::get())
        device->popActiveRenderTarget();
    if (gClientSceneGraph)
        gClientSceneGraph->setVisibleDistance(mSavedVisibleDistance);
    mIsRendering = false;
    // Stored for the size comparison in the next beginUpdate.
    mLastTexSize = mUpdateSize;
}

void CubeReflector::renderFace(std::uint32_t face)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || !mRenderTarget || !mCubemap)
        return;
    GFXTransformSaver saver;

    // A square 90-degree frustum: each face sees exactly its sixth.
    const float extent = mDesc->mNearDist * std::tan(std::numbers::pi_v<float> / 4.0f);
    // The tangent of 45 degrees is 1, so the half-width equals the near distance: a near distance
    // of 0.1 spans -0.1 to 0.1 on both axes.
    device->setFrustum(-extent, extent, -extent, extent, mDesc->mNearDist, mDesc->mFarDist);
    gClientSceneGraph->setNonClipProjection(device->getProjectionMatrix());

    const FaceView& view = getFaceView(face);
    // Operand order matters: swapping up and viewDir would negate the right vector and mirror the
    // face's image.
    Point3F right = mCross(view.up, view.viewDir);
    right.normalizeSafe();
    MatrixF camera(true);
    camera.setColumn(0, right);
    camera.setColumn(1, view.viewDir);
    camera.setColumn(2, view.up);
    camera.setPosition(mObject->getPosition());
    // Turns the camera's placement in the world into the world-to-camera transform the device
    // needs.
    camera.inverse();
    device->setWorldMatrix(camera);

    mRenderTarget->attachCubeFace(GFXTextureTarget::Color0, mCubemap.getPointer(), face);
    device->setActiveRenderTarget(mRenderTarget.getPointer());
    device->clear(7u, gCanvasClearColor, 1.0f, 0);

    // Reads the view back from the device, so the frustum and world matrix must be set before this
    // line.
    const SceneCameraView cameraView = SceneCameraView::fromDeviceState();
    SceneRenderState state(gClientSceneGraph, SPT_Reflect, cameraView, nullptr, true);
    // Hands the state the viewer's camera saved by beginUpdate, not the camera of this face.
    state.setCameraTransform(mUpdateCamera);
    state.setDisableAdvancedLightingBins(true);
    setReflectionMaterialDelegate(state);

    LightManager* lights = gClientSceneGraph->getLightManager();
    // Lights are gathered for this face's frustum and cleared after drawing, so they do not carry
    // over to the next face.
    if (lights)
        lights->collectSceneLights(&state.getCullingFrustum(), false);
    gClientSceneGraph->renderSceneObjectsAsCurrent(&state, mDesc->mObjectTypeMask);
    if (lights)
        lights->clearFrameLights();
    mRenderTarget->resolve();
}
