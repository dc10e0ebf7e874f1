// Static models on screen: the distance fade, the detail from the camera
// distance, per-mesh culling, the lights, the draw of the chosen detail and
// the debug drawing of vertex normals.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "gfx/gfxDevice.h"
#include "lighting/sceneLightQuery.h"
#include "math/mMatrix.h"
#include "math/viewFrustum.h"
#include "qnr/shapes/tsStatic.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneRenderState.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// A camera inside the object still has a distance.
constexpr float kSmallestDistance = 0.01f;
/// Fading needs a start beyond this and an end beyond the start.
constexpr float kSmallestFadeStart = 0.1f;
constexpr std::uint32_t kMaxLights = 4;

MatrixF scaledRenderTransform(const SceneObject& object)
{
    MatrixF world = object.getRenderTransform();
    world.scale(object.getScale());
    return world;
}
} // namespace

void TSStatic::prepareRender(SceneRenderState* state)
{
    if (!mShapeInstance || !state)
        return;
    const Point3F& scale = getScale();
    const float largest = std::max({scale.x, scale.y, scale.z});
    // A shape squashed to nothing (or turned inside out) has no size to
    // choose a detail by.
    if (!(largest > 0.0f))
        return;

    const Point3F camera = state->getCameraTransform().getPosition();
    const float distance =
        std::max(kSmallestDistance, (getRenderTransform().getPosition() - camera).length());

    if (mUseAlphaFade)
    {
        mAlphaFade = 1.0f;
        if (mAlphaFadeEnd > mAlphaFadeStart && mAlphaFadeStart > kSmallestFadeStart)
        {
            const float span = mAlphaFadeEnd - mAlphaFadeStart;
            if (!mInvertAlphaFade)
            {
                if (distance >= mAlphaFadeEnd)
                    return;
                if (distance > mAlphaFadeStart)
                    mAlphaFade = 1.0f - (distance - mAlphaFadeStart) / span;
            }
            else
            {
                if (distance <= mAlphaFadeStart)
                    return;
                if (distance < mAlphaFadeEnd)
                    mAlphaFade = (distance - mAlphaFadeStart) / span;
            }
        }
    }

    if (mForceDetail == -1)
        (void)mShapeInstance->chooseDetailForDistance(state, distance / largest);
    else
        mShapeInstance->setCurrentDetail(mForceDetail, 1.0f);
    if (mShapeInstance->getCurrentDetail() < 0)
        return;

    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    GFXTransformGuard guard;

    ShapeRenderState bundle(state);
    bundle.useOriginSort = mUseOriginSort;
    bundle.accumulationTexture = accumulationTexture;

    ViewFrustum culler;
    if (mMeshCulling)
    {
        culler = state->getCullingFrustum();
        // Cull in the shape's own space: undo the scale after the inverse
        // placement.
        MatrixF unscale(true);
        unscale.scale(Point3F(1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z));
        MatrixF worldToObject = getRenderTransform();
        worldToObject.affineInverse();
        culler.setTransform(unscale * worldToObject * culler.getTransform());
        bundle.culler = &culler;
    }

    SceneLightQuery lights(kMaxLights);
    lights.initFromSphere(getWorldSphereCenter(), getWorldSphereRadius());
    bundle.lightQuery = &lights;

    device->setWorldMatrix(scaledRenderTransform(*this));
    mShapeInstance->updateAnimation(mShapeInstance->getCurrentDetail());
    if (mUseAlphaFade)
    {
        mShapeInstance->setAlphaAlways(mAlphaFade);
        for (TSShapeInstance::MeshObjectInstance& object : mShapeInstance->getMeshObjects())
            object.visible = mAlphaFade;
    }
    mShapeInstance->drawCurrentDetail(bundle);

    if (mRenderNormalScalar > 0.0f)
        if (RenderPassManager* pass = state->getRenderPass())
        {
            DelegateRenderInst* inst = pass->allocObjectInst();
            inst->setType(RenderPassManager::RIT_Editor);
            inst->renderDelegate = RenderDelegate::fromMethod<&TSStatic::renderNormalsDebug>(this);
            pass->addInst(inst);
        }
}

void TSStatic::renderNormalsDebug(DelegateRenderInst*, SceneRenderState*, BaseMatInstance*)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || !mShapeInstance)
        return;
    GFXTransformGuard guard;
    MatrixF world = device->getWorldMatrix();
    world.mul(scaledRenderTransform(*this));
    device->setWorldMatrix(world);
    mShapeInstance->drawNormals(mRenderNormalScalar, mShapeInstance->getCurrentDetail());
}
