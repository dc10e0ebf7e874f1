// ShapeBase on screen: the level of detail from the camera distance, what
// is skipped, and the shape and its images submitted with the translucency
// of cloak and fade.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "gfx/gfxDevice.h"
#include "gfx/gfxTransformSaver.h"
#include "lighting/sceneLightQuery.h"
#include "math/mMatrix.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/shapes/shapeBase.h"
#include "qnr/shapes/shapeImage.h"
#include "renderInstance/renderPassManager.h"
#include "scene/cubeReflector.h"
#include "scene/sceneRenderState.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Lower limit for the camera distance, which would otherwise reach zero with the camera inside the
// world box.
constexpr float kNearestDistance = 0.01f;
// Half-width of the band around zero in which a translucency counts as zero.
constexpr float kInvisible = 0.000001f;
constexpr std::int32_t kRenderLights = 4;
} // namespace

void ShapeBase::prepareRender(SceneRenderState* state)
{
    prepareShapeRender(state, true, true);
}

// True for the object the local connection controls and for the object that one is mounted on.
// Without a connection, or with a control object that is not a ShapeBase, it is false and detail
// follows distance.
bool ShapeBase::isDrawnAtFullDetail() const
{
    GameConnection* connection = GameConnection::getConnectionToServer();
    auto* control = connection ? dynamic_cast<ShapeBase*>(connection->getControlObject()) : nullptr;
    return control && (control == this || control->getMountObject() == this);
}

void ShapeBase::prepareShapeRender(SceneRenderState* state, bool renderSelf, bool renderImages)
{
    const std::uint32_t meshCount = mMeshHidden.getSize();
    // Starts as true only when there are flags, so a shape without any is not taken for fully
    // hidden. The loop ends at the first shown mesh. When all are hidden the return below drops
    // the mounted images as well.
    bool allHidden = meshCount > 0;
    for (std::uint32_t i = 0; i < meshCount && allHidden; ++i)
        allHidden = mMeshHidden.test(i);
    if (allHidden)
        return;
    if (state->isShadowPass() && !renderSelf)
        return;
    // The object does not appear in its own reflection.
    if (mCubeReflector && mCubeReflector->isRendering())
        return;

    const bool forced = isDrawnAtFullDetail();
    // Set only after the skips above, so an object left out for those reasons keeps its earlier
    // key.
    mLastRenderFrame = smRenderFrameKey;
    if (!mShapeInstance)
        return;
    const Point3F camera = state->getCameraTransform().getPosition();
    // Measured to the world box rather than to its centre, so a large object counts as near once
    // its edge is near.
    const float distance = std::max(kNearestDistance, std::sqrt(getWorldBox().squaredDistanceTo(camera)));
    const Point3F& scale = getScale();
    const float largest = std::max({scale.x, scale.y, scale.z});
    // Dividing by the largest scale makes bigger objects keep detail for longer: at scale 2 a
    // distance of 40 counts as 20. A scale that is not positive falls back to 1 and avoids a
    // division by zero.
    const float invScale = largest > 0.0f ? 1.0f / largest : 1.0f;

    // Either branch leaves its choice in the instance; the code below and submitBatchRender read
    // it back through getCurrentDetail.
    if (forced)
        mShapeInstance->setCurrentDetail(0, 1.0f);
    else
        (void)mShapeInstance->chooseDetailForDistance(state, distance * invScale);
    // Too far away: nothing to animate or draw.
    if (mShapeInstance->getCurrentDetail() < 0)
        return;
    mShapeInstance->updateAnimation(mShapeInstance->getCurrentDetail());

    if (renderImages)
    {
        const float translucency = getRenderTranslucency();
        for (std::int32_t i = 0; i < MaxMountedImages; ++i)
        {
            const MountedImage& image = mMountedImageList[i];
            TSShapeInstance* imageShape =
                image.dataBlock ? image.shapeInstance[shownShapeIndex(i)].get() : nullptr;
            if (!imageShape)
                continue;
            // The image uses its owner's distance and scale. The detail has to be set before
            // submitBatchRender, since renderMountedImage draws whatever detail is current.
            if (forced)
                imageShape->setCurrentDetail(0, 1.0f);
            else
                (void)imageShape->chooseDetailForDistance(state, distance * invScale);
            if (translucency > -kInvisible && translucency < kInvisible)
                continue;
            submitBatchRender(state, i);
        }
    }
    // Slot -1 stands for the object's own shape; slots from 0 up are mounted images.
    if (renderSelf)
        submitBatchRender(state, -1);
    onRenderPrepared();
}

void ShapeBase::submitBatchRender(SceneRenderState* state, std::int32_t imageSlot)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    // Lives until the function ends, so the world matrix set further down is put back on every
    // return path.
    GFXTransformSaver saver;
    ShapeRenderState bundle(state);
    bundle.fade = getRenderTranslucency();
    SceneLightQuery lights(kRenderLights);
    // The lights are gathered around the object's own sphere, also when a mounted image is drawn.
    lights.initFromSphere(getWorldSphereCenter(), getWorldSphereRadius());
    // The bundle points at a local variable, so it must not be kept beyond this call.
    bundle.lightQuery = &lights;
    if (mCubeReflector && mCubeReflector->isEnabled())
        bundle.cubemap = mCubeReflector->getCubemap();

    if (imageSlot == -1)
    {
        MatrixF world = getRenderTransform();
        // Scale is put on a copy of the render transform, leaving the object's own transform as it
        // was.
        world.scale(getScale());
        device->setWorldMatrix(world);
        RenderPassManager* pass = state->getRenderPass();
        if (state->isDiffusePass() && pass && mCubeReflector && mCubeReflector->isEnabled() &&
            mCubeReflector->getOcclusionQuery())
        {
            // The reflection is updated only while its object's box is seen.
            auto* occluder = pass->allocInst<OcclusionQueryRenderInst>();
            occluder->setType(RenderPassManager::RIT_Occluder);
            occluder->query = mCubeReflector->getOcclusionQuery();
            occluder->query2 = nullptr;
            occluder->isSphere = false;
            Point3F center = getObjBox().getCenter();
            // Takes the box centre from object space to world space in place. A centre of (1, 1,
            // 1) on an unrotated object standing at (10, 0, 0) becomes (11, 1, 1).
            getTransform().mulP(center);
            occluder->position = center;
            occluder->scale = getObjBox().getExtents();
            // The query is only queued here, so its matrix is allocated from the pass instead of
            // pointing into this stack frame.
            occluder->orientation = pass->allocMatrix(getTransform());
            pass->addInst(occluder);
        }
        mShapeInstance->updateAnimation(mShapeInstance->getCurrentDetail());
        mShapeInstance->drawCurrentDetail(bundle);
        return;
    }
    // renderMountedImage indexes the slot without a check of its own, so the range is tested here.
    // An empty slot draws nothing.
    if (imageSlot >= 0 && imageSlot < MaxMountedImages && mMountedImageList[imageSlot].dataBlock)
        renderMountedImage(imageSlot, bundle, state);
}

void ShapeBase::renderMountedImage(std::int32_t slot, const ShapeRenderState& bundle, SceneRenderState* state)
{
    const MountedImage& image = mMountedImageList[slot];
    TSShapeInstance* imageShape = image.shapeInstance[shownShapeIndex(slot)].get();
    GFXDevice* device = GFXDevice::get();
    if (!imageShape || !device)
        return;
    GFXTransformSaver saver;
    // A shadow is cast from where others see the image, not from the eye.
    MatrixF world(true);
    // The last argument is true only in a shadow pass; a null state counts as an ordinary view.
    getRenderImageTransform(slot, &world, state && state->isShadowPass());
    device->setWorldMatrix(world);
    imageShape->updateAnimation(imageShape->getCurrentDetail());
    imageShape->drawCurrentDetail(bundle);
}
