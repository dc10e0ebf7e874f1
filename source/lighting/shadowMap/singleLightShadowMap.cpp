// Spot light shadow maps, and the constants the point and spot kinds share.
#include "lighting/shadowMap/singleLightShadowMap.h"

#include "gfx/gfxDevice.h"
#include "gfx/gfxTransformSaver.h"
#include "lighting/shadowMap/pssmLightShadowMap.h"
#include "lighting/shadowMap/shadowMapManager.h"
#include "math/viewFrustum.h"
#include "scene/sceneObject.h"
#include "scene/sceneRenderState.h"

// Draws a light's shadow map into one square texture and hands the shader the values for sampling
// it. drawShadow stores the world-to-light projection as it draws; bindShaderParams passes the
// constants through a shared helper, which also takes an atlas scale and offset from callers that
// have them. Without a constant set the helper does nothing, and missing shadow parameters count
// as zero.
void bindCommonShadowParams(const LightShadowMap& map, GFXShaderConstBuffer* buffer,
                            LightShaderConstSet* constants, const Point2F* atlasScale,
                            const Point2F* atlasOffset)
{
    if (!constants)
        return;
    bindTapRotationTexture(constants);
    const ShadowMapParams* params = map.getParams();
    const float overDark = params ? params->overDarkFactor.x : 0.0f;
    const float softness = params ? params->shadowSoftness : 0.0f;
    setShadowConstant(buffer, constants->mLightParamsSC,
                      Point4F(map.getLightInfo()->getRange().x, overDark, 0, 0));
    if (atlasScale && atlasOffset)
    {
        setShadowConstant(buffer, constants->mAtlasScaleSC, *atlasScale);
        setShadowConstant(buffer, constants->mAtlasXOffsetSC, *atlasOffset);
    }
    // The size of one texel as a fraction of the map, so softness counts in texels: size 512 and
    // softness 2 give 2/512, about 0.0039. A size of zero gives 0 and avoids the division.
    const float texel = map.getTexSize() ? 1.0f / static_cast<float>(map.getTexSize()) : 0.0f;
    setShadowConstant(buffer, constants->mShadowSoftnessConst, texel * softness);
}

void SingleLightShadowMap::bindShaderParams(GFXShaderConstBuffer* buffer, LightShaderConstSet* constants)
{
    bindCommonShadowParams(*this, buffer, constants);
}

void SingleLightShadowMap::drawShadow(RenderPassManager* pass, const SceneRenderState* diffuseState)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    GFXTexHandle depth;
    if (!prepareSquareTexture(pickTextureSize(1), "SingleLightShadowMap", depth))
        return;

    // Puts the device's matrices back on return, as the calls below replace them.
    GFXTransformSaver saver;
    MatrixF lightMatrix;
    setupLightProjection(lightMatrix, diffuseState->getCameraFrustum());
    // The inverse turns the light's placement in the world into a world-to-light transform, used
    // both as the world matrix and, joined to the device's projection, as the stored matrix.
    MatrixF toLight = lightMatrix;
    toLight.inverse();
    device->setWorldMatrix(toLight);
    mWorldToLightProj = device->getProjectionMatrix();
    mWorldToLightProj.mul(toLight);

    drawShapesInto(pass, diffuseState, depth.getPointer());
}
