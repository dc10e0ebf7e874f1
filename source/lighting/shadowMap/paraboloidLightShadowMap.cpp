// Paraboloid and dual paraboloid shadow maps of point lights.
#include "lighting/shadowMap/paraboloidLightShadowMap.h"

#include "gfx/gfxDevice.h"
#include "gfx/gfxTransformSaver.h"
#include "lighting/shadowMap/dualParaboloidLightShadowMap.h"
#include "lighting/shadowMap/pssmLightShadowMap.h"
#include "lighting/shadowMap/singleLightShadowMap.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneObject.h"
#include "scene/sceneRenderState.h"

// Renders a point light's depth through orthographic views, either one hemisphere or two side by
// side in a double-width texture. shadowKind follows the light's parameters, and the dual map uses
// it to choose between one scene draw and two. The view and projection are put on the device
// before the scene is drawn. The dual map also changes the scale and offset fields while it draws,
// so the values bindShaderParams passes on depend on when it is called.
ShadowType ParaboloidLightShadowMap::shadowKind() const
{
    const ShadowMapParams* params = getParams();
    return params ? params->shadowType : ShadowType_Paraboloid;
}

void ParaboloidLightShadowMap::bindShaderParams(GFXShaderConstBuffer* buffer, LightShaderConstSet* constants)
{
    bindCommonShadowParams(*this, buffer, constants, &mShadowMapScale, &mShadowMapOffset);
}

void ParaboloidLightShadowMap::drawShadow(RenderPassManager* pass, const SceneRenderState* diffuseState)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    GFXTexHandle depth;
    if (!prepareSquareTexture(pickTextureSize(1), "ParaboloidLightShadowMap", depth))
        return;

    GFXTransformSaver saver;
    mWorldToLightProj = mLight->getTransform();
    mWorldToLightProj.inverse();
    device->setWorldMatrix(mWorldToLightProj);
    const float range = mLight->getRange().x;
    // The box reaches one light range to either side, because nothing beyond the range is lit.
    device->setOrtho(-range, range, -range, range, 1.0f, range, true);
    drawShapesInto(pass, diffuseState, depth.getPointer());
}

void DualParaboloidLightShadowMap::drawShadow(RenderPassManager* pass, const SceneRenderState* diffuseState)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    const std::uint32_t size = pickTextureSize(2);
    if (!mShadowMapTex || size != mTexSize)
    {
        mTexSize = size;
        (void)mShadowMapTex.allocate(size * 2, size, GFXFormatR32F, &ShadowMapProfile,
                                     "DualParaboloidLightShadowMap");
        // The depth target has to match the double width, so it is fetched again whenever the
        // colour texture is reallocated.
        mShadowMapDepth = _getDepthTarget(size * 2, size);
    }
    if (!mShadowMapTex || !mShadowMapDepth)
        return;

    GFXTransformSaver saver;
    if (!beginTarget(mShadowMapTex.getPointer(), mShadowMapDepth.getPointer()))
        return;
    mLastDrawCount = 0;
    {
        ShadowDetailScope detail;
        mWorldToLightProj = mLight->getTransform();
        mWorldToLightProj.inverse();
        const float range = mLight->getRange().x;
        const Point3F direction = mLight->getDirection();
        const bool singlePass = shadowKind() == ShadowType_DualParaboloidSinglePass;

        MatrixF camera = mLight->getTransform();
        // With range 10 the single pass starts 10.01 behind the light and sees depths 0.01 to 20,
        // that is from 10 behind the light to 9.99 in front. With two passes the camera sits only
        // 0.01 behind, which puts the near plane exactly on the light's centre.
        camera.setPosition(mLight->getPosition() - direction * (singlePass ? range + 0.01f : 0.01f));
        camera.inverse();
        device->setWorldMatrix(camera);
        device->setOrtho(-range, range, -range, range, 0.01f, singlePass ? range * 2.0f : range, true);

        mShadowMapScale.set(0.5f, 1.0f);
        // Clip x from -1 to 1 becomes x * 0.5 - 0.5, that is -1 to 0: the left half of the
        // texture.
        mShadowMapOffset.set(-0.5f, 0.0f);
        const std::uint32_t shapes = StaticShapeObjectType | DynamicShapeObjectType;
        // The state culls for the camera moved back; in one pass that
        // covers the whole sphere, and the draw itself is from the light's
        // centre with the material bending both halves.
        const std::unique_ptr<SceneRenderState> front = makeShadowState(pass, diffuseState);
        if (singlePass)
        {
            device->setWorldMatrix(mWorldToLightProj);
            // The state was made while the moved camera was on the device, so the view in its
            // render pass is replaced as well.
            if (front && front->getRenderPass())
                front->getRenderPass()->setMatrix(RenderPassManager::View, mWorldToLightProj);
            device->setOrtho(-range, range, -range, range, 0.01f, range, true);
        }
        renderShadowState(front.get(), shapes);
        ++mLastDrawCount;

        if (!singlePass)
        {
            // The back hemisphere: right and forward reversed.
            mShadowMapOffset.set(0.5f, 0.0f);
            MatrixF back = mLight->getTransform();
            // Negating two axes is a half turn about the up axis and keeps the handedness;
            // negating forward alone would mirror the view and flip the triangle winding.
            back.setColumn(0, -back.getColumn3F(0));
            back.setColumn(1, -back.getColumn3F(1));
            back.setPosition(mLight->getPosition() - direction * 0.01f);
            back.inverse();
            // Only the view changes; the orthographic projection set for the front hemisphere
            // serves the back one too. The view has to be in place before the second state is
            // made.
            device->setWorldMatrix(back);
            const std::unique_ptr<SceneRenderState> behind = makeShadowState(pass, diffuseState);
            if (behind && behind->getRenderPass())
                behind->getRenderPass()->setMatrix(RenderPassManager::View, back);
            renderShadowState(behind.get(), shapes);
            ++mLastDrawCount;
        }
    }
    endTarget();
}
