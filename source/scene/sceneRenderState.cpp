// Building a render state from a camera view.
#include "scene/sceneRenderState.h"

#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneObject.h"

// The scene manager is dereferenced here even when a render pass is given, so it must not be null.
// The pass can still end up null if the scene has no diffuse pass, and the code below allows for
// that.
SceneRenderState::SceneRenderState(SceneManager* sceneManager, std::int32_t passType,
                                   const SceneCameraView& view, RenderPassManager* renderPass,
                                   bool usePostEffects)
    : mSceneManager(sceneManager), mPassType(passType),
      mRenderPass(renderPass ? renderPass : sceneManager->getDiffuseRenderPass()),
      mCullingContext(sceneManager, view), mUsePostEffects(usePostEffects)
{
    // The view is const but the frustum has to be updated before its bounds are read, so that
    // happens on a copy and the caller's view stays as it was.
    SceneCameraView camera = view;
    ViewFrustum& frustum = camera.getFrustum();
    frustum.update();
    mRenderArea = frustum.getBounds();
    mAmbientLightColor = sceneManager->getAmbientFade().update();
    mCameraTransform = frustum.getTransform();

    const ViewFrustum& culling = mCullingContext.getCullingFrustum();
    Point3F forward;
    culling.getTransform().getColumn(1, forward);
    const float far = culling.getFarDist();
    const float length = forward.length();
    // The view direction is scaled to a length of 1/far, so its dot product with an offset from
    // the eye reaches 1 at the far plane. A forward of (0, 1, 0) with far 500 gives (0, 0.002, 0).
    // A zero far distance or a zero forward gives the zero vector instead of a division by zero.
    mViewVector = (far > 0.0f && length > 0.0f) ? forward * (1.0f / (length * far)) : Point3F(0, 0, 0);

    const RectI& viewport = view.getViewport();
    const float width = frustum.getNearRight() - frustum.getNearLeft();
    const float height = frustum.getNearTop() - frustum.getNearBottom();
    // Pixels covered by one unit at distance one. A viewport 1000 wide, near distance 0.1 and near
    // width 0.2 give 500, so an object 2 wide at distance 10 covers about 100 pixels.
    mWorldToScreenScale.x = width != 0.0f ? viewport.extent.x * frustum.getNearDist() / width : 0.0f;
    mWorldToScreenScale.y = height != 0.0f ? viewport.extent.y * frustum.getNearDist() / height : 0.0f;

    if (mRenderPass)
    {
        // Through the saved scene matrices: the set skips a write from the
        // same source address, and stack-built views often share one.
        LazyMatrixSet& matrices = mRenderPass->getMatrixSet();
        matrices.setSceneMatrices(view.getWorldToCamera(), view.getProjection());
        matrices.restoreSceneMatrices();
    }
}

const MatrixF& SceneRenderState::getWorldToCameraMatrix() const
{
    static const MatrixF sIdentity(true);
    return mRenderPass ? mRenderPass->getWorldToCamera() : sIdentity;
}

const MatrixF& SceneRenderState::getProjectionMatrix() const
{
    static const MatrixF sIdentity(true);
    return mRenderPass ? mRenderPass->getProjection() : sIdentity;
}

void SceneRenderState::renderObjects(SceneObject** objects, std::uint32_t count)
{
    if (!mRenderPass)
        return;
    // Each object must have added its instances before the bins are rendered, hence two steps.
    for (std::uint32_t i = 0; i < count; ++i)
        objects[i]->prepareRender(this);
    mRenderPass->renderBins(this);
}
