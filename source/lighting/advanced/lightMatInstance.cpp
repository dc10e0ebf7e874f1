/*
 * Prepares three render states for drawing lights and picks one for each draw. init derives them
 * from the first state of the first pass; nextPass then steps through the draws, repeating a pass
 * for a light that is also held in light maps. mInternalPass records which of the two draws is
 * running, and it selects both the state and the darken colour.
 */
#include "lighting/advanced/lightMatInstance.h"

#include "gfx/gfxDevice.h"
#include "lighting/common/lightMapParams.h"
#include "lighting/lightManager.h"
#include "materials/materialSceneData.h"
#include "materials/processedMaterial.h"

bool LightMatInstance::init(const MaterialFeatureSet& features, const GFXVertexLayout* vertexLayout)
{
    if (!Parent::init(features, vertexLayout) || !mProcessedMaterial ||
        mProcessedMaterial->getNumPasses() == 0)
        return false;
    mLightMapParamsSC = getMaterialParameterHandle("$lightMapParams");

    RenderPassData* pass = mProcessedMaterial->getPass(0);
    GFXStateBlockSpec base;
    // With no first state to copy, the three states build on a default description.
    if (pass && pass->renderStates[0])
        base = pass->renderStates[0]->description();

    GFXStateBlockSpec dynamic = base;
    dynamic.separateAlphaBlendDefined = true;
    dynamic.separateAlphaBlendEnable = false;
    // Mask 3 covers both stencil bits, 1 and 2, which the next two states use one at a time.
    dynamic.stencilMask = 3;

    GFXStateBlockSpec nonLightmapped = dynamic;
    nonLightmapped.stencilMask = 1;

    // Multiplies the target colour by the output and adds its alpha.
    GFXStateBlockSpec lightmapped = base;
    // A target colour of 0.8 and an output of 0.5 leave 0.4, while alphas of 0.2 and 0.1 add up to
    // 0.3. This state starts from base, so it sets its own separate alpha blend.
    lightmapped.blendSrc = GFXBlendZero;
    lightmapped.blendDest = GFXBlendSrcColor;
    lightmapped.separateAlphaBlendDefined = true;
    lightmapped.separateAlphaBlendEnable = true;
    lightmapped.separateAlphaBlendSrc = GFXBlendOne;
    lightmapped.separateAlphaBlendDest = GFXBlendOne;
    lightmapped.separateAlphaBlendOp = GFXBlendOpAdd;
    lightmapped.stencilMask = 2;

    if (GFXDevice::devicePresent())
    {
        mLightStates[DynamicLight] = GFX()->acquireStateBlock(dynamic);
        mLightStates[StaticLightNonLightmapped] = GFX()->acquireStateBlock(nonLightmapped);
        mLightStates[StaticLightLightmapped] = GFX()->acquireStateBlock(lightmapped);
    }
    return true;
}

bool LightMatInstance::nextPass(SceneRenderState* state, const MaterialSceneData& sceneData)
{
    if (!mProcessedMaterial || mProcessedMaterial->getNumPasses() == 0)
        return false;

    LightInfo* light = sceneData.lights[0];
    auto* lightMap =
        light ? static_cast<LightMapParams*>(light->getExtension(LightMapParams::getKindStatic())) : nullptr;
    // Without a light, or without light map data on it, the base class steps the passes and no
    // light state is set here.
    if (!lightMap)
        return Parent::nextPass(state, sceneData);

    bool result = false;
    // A pass index of -1 marks the start of a new run, so the flag left by the previous light is
    // cleared. For a represented light the next call takes the branch below, and the call after
    // that goes straight to the base.
    if (mCurrentPass == -1)
    {
        mInternalPass = false;
        result = Parent::nextPass(state, sceneData);
    }
    else if (!mInternalPass && lightMap->representedInLightmap)
    {
        // The same pass again, on the lightmapped geometry.
        mInternalPass = true;
        // The base is not called, so its pass index stays where it is and the caller draws the
        // same pass again.
        result = true;
    }
    else
        return Parent::nextPass(state, sceneData);

    // White is written for the ordinary draw too, so the darken colour of an earlier light does
    // not linger in the parameter.
    if (mLightMapParamsSC && mLightMapParamsSC->isValid() && getMaterialParameters())
        getMaterialParameters()->set(mLightMapParamsSC, mInternalPass ? lightMap->shadowDarkenColor
                                                                      : ColorF(1.0f, 1.0f, 1.0f, 1.0f));

    const LightState which = mInternalPass                     ? StaticLightLightmapped
                             : lightMap->representedInLightmap ? StaticLightNonLightmapped
                                                               : DynamicLight;
    // Set after the base's nextPass, so this block is the later one and applies to the draw.
    // Without a device init acquired no blocks, and this is skipped.
    if (GFXDevice::devicePresent() && mLightStates[which])
        GFX()->setStateBlock(mLightStates[which]);
    return result;
}
