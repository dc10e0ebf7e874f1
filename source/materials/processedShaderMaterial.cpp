// Processed shader material: feature decision, pass packing, shader
// constants, texture binding, texture animation and instancing.
#include "materials/processedShaderMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxUtil.h"
#include "lighting/lightManager.h"
#include "materials/material.h"
#include "materials/materialFeatureTypes.h"
#include "materials/materialManager.h"
#include "materials/materialSceneData.h"
#include "materials/namedTexTarget.h"
#include "materials/shaderConstNames.h"
#include "materials/shaderMaterialParameters.h"
#include "math/lazyMatrixSet.h"
#include "math/mPoint4.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "shadergen/featureMgr.h"
#include "shadergen/shaderFeature.h"
#include "shadergen/shaderFeatureConstHandles.h"
#include "shadergen/shaderGen.h"
#include "ts/tsShapeInstance.h"

namespace
{
constexpr float kTwoPi = 6.28318530717958647692f;

/// Whether the texture's format keeps an alpha channel.
/// Writes the value only when the pass's shader has the constant.
template <class... Value>
void setIfValid(GFXShaderConstBuffer* buffer, GFXShaderConstHandle* handle, const Value&... value)
{
    if (isValidHandle(handle))
        buffer->set(handle, value...);
}

/// The same for a matrix of the set, which is computed only when needed.
void setMatrixIfValid(GFXShaderConstBuffer* buffer, GFXShaderConstHandle* handle, LazyMatrixSet& matrices,
                      LazyMatrixSet::Index index, std::uint32_t type)
{
    if (isValidHandle(handle))
        buffer->set(handle, matrices.get(index), type);
}

bool hasAlphaChannel(const GFXTextureObject* texture)
{
    if (!texture)
        return false;
    switch (texture->getFormat())
    {
    case GFXFormatA8:
    case GFXFormatA4L4:
    case GFXFormatR5G5B5A1:
    case GFXFormatA8L8:
    case GFXFormatR8G8B8A8:
    case GFXFormatB8G8R8A8:
    case GFXFormatR10G10B10A2:
    case GFXFormatR16G16B16A16:
    case GFXFormatR16G16B16A16F:
    case GFXFormatR32G32B32A32F:
    case GFXFormatDXT2:
    case GFXFormatDXT3:
    case GFXFormatDXT4:
    case GFXFormatDXT5:
        return true;
    default:
        return false;
    }
}

bool isWhite(const ColorF& color)
{
    return color.red == 1.0f && color.green == 1.0f && color.blue == 1.0f && color.alpha == 1.0f;
}

/// A stage colour that tints: some alpha and not plain white.
bool tints(const ColorF& color)
{
    return color.alpha > 0.0f && !isWhite(color);
}

GFXShaderConstHandle* handleOf(GFXShader* shader, const String& name)
{
    return shader ? shader->getShaderConstHandle(name) : nullptr;
}
} // namespace

// ---- Pass constant handles ----------------------------------------------------------------

void PassConstHandles::init(GFXShader* shader)
{
    // The constants the material sets itself, by member.
    static const struct
    {
        GFXShaderConstHandle* PassConstHandles::*member;
        const char* name;
    } kConstants[] = {
        {&PassConstHandles::fogData, ShaderConstNames::fogData.c_str()},
        {&PassConstHandles::fogColor, ShaderConstNames::fogColor.c_str()},
        {&PassConstHandles::oneOverFarplane, ShaderConstNames::oneOverFarplane.c_str()},
        {&PassConstHandles::accumTime, ShaderConstNames::accumTime.c_str()},
        {&PassConstHandles::specularColor, ShaderConstNames::specularColor.c_str()},
        {&PassConstHandles::specularPower, ShaderConstNames::specularPower.c_str()},
        {&PassConstHandles::specularStrength, ShaderConstNames::specularStrength.c_str()},
        {&PassConstHandles::parallaxInfo, "$parallaxInfo"},
        {&PassConstHandles::minnaertConstant, ShaderConstNames::minnaertConstant.c_str()},
        {&PassConstHandles::subSurfaceParams, ShaderConstNames::subSurfaceParams.c_str()},
        {&PassConstHandles::targetSize, "$targetSize"},
        {&PassConstHandles::oneOverTargetSize, "$oneOverTargetSize"},
        {&PassConstHandles::detailScale, ShaderConstNames::detailScale.c_str()},
        {&PassConstHandles::detailBumpStrength, "$detailBumpStrength"},
        {&PassConstHandles::imposterUVs, "$imposterUVs"},
        {&PassConstHandles::imposterLimits, "$imposterLimits"},
        {&PassConstHandles::diffuseColor, "$diffuseMaterialColor"},
        {&PassConstHandles::alphaTestValue, ShaderConstNames::alphaTestValue.c_str()},
        {&PassConstHandles::diffuseAtlasParams, ShaderConstNames::diffuseAtlasParams.c_str()},
        {&PassConstHandles::bumpAtlasParams, ShaderConstNames::bumpAtlasParams.c_str()},
        {&PassConstHandles::diffuseAtlasTileParams, ShaderConstNames::diffuseAtlasTileParams.c_str()},
        {&PassConstHandles::bumpAtlasTileParams, ShaderConstNames::bumpAtlasTileParams.c_str()},
        {&PassConstHandles::accuScale, "$accuScale"},
        {&PassConstHandles::accuDirection, "$accuDirection"},
        {&PassConstHandles::accuStrength, "$accuStrength"},
        {&PassConstHandles::accuCoverage, "$accuCoverage"},
        {&PassConstHandles::accuSpecular, "$accuSpecular"},
        {&PassConstHandles::texMat, ShaderConstNames::texMat.c_str()},
        {&PassConstHandles::modelview, ShaderConstNames::modelview.c_str()},
        {&PassConstHandles::objTrans, ShaderConstNames::objTrans.c_str()},
        {&PassConstHandles::worldToObj, ShaderConstNames::worldToObj.c_str()},
        {&PassConstHandles::worldToCamera, ShaderConstNames::worldToCamera.c_str()},
        {&PassConstHandles::worldViewOnly, ShaderConstNames::worldViewOnly.c_str()},
        {&PassConstHandles::viewToObj, ShaderConstNames::viewToObj.c_str()},
        {&PassConstHandles::viewProj, "$viewProj"},
        {&PassConstHandles::cubeTrans, ShaderConstNames::cubeTrans.c_str()},
        {&PassConstHandles::vEye, ShaderConstNames::vEye.c_str()},
        {&PassConstHandles::cubeEyePos, ShaderConstNames::cubeEyePos.c_str()},
        {&PassConstHandles::visibility, ShaderConstNames::visibility.c_str()},
        {&PassConstHandles::eyePosWorld, ShaderConstNames::eyePosWorld.c_str()},
        {&PassConstHandles::eyePos, ShaderConstNames::eyePos.c_str()},
        {&PassConstHandles::eyeMat, ShaderConstNames::eyeMat.c_str()},
        {&PassConstHandles::toneMap, ShaderConstNames::toneMap.c_str()},
    };
    for (const auto& constant : kConstants)
        this->*constant.member = handleOf(shader, String(constant.name));
    for (std::uint32_t i = 0; i < 16; ++i)
        rtParamsHandles[i] = handleOf(shader, String::format("$rtParams%d", static_cast<int>(i)));
    for (GFXShaderConstHandle*& handle : texHandles)
        handle = nullptr;
}

// ---- Shader passes --------------------------------------------------------------------------

ShaderRenderPassData::ShaderRenderPassData(const ShaderRenderPassData& other)
    : RenderPassData(other), shader(other.shader), handles(other.handles)
{
}

ShaderRenderPassData::~ShaderRenderPassData()
{
    for (ShaderFeatureConstHandles* handles : featureConstHandles)
        delete handles;
}

void ShaderRenderPassData::reset()
{
    RenderPassData::reset();
    shader = nullptr;
    handles = PassConstHandles();
    for (ShaderFeatureConstHandles* setter : featureConstHandles)
        delete setter;
    featureConstHandles.clear();
}

String ShaderRenderPassData::describe() const
{
    String text;
    if (!shader.isNull())
        text = shader->getDescription() + "\n";
    return text + RenderPassData::describe();
}

// ---- Construction and initialisation ------------------------------------------------------

ProcessedShaderMaterial::ProcessedShaderMaterial() = default;

ProcessedShaderMaterial::ProcessedShaderMaterial(Material& material)
{
    mMaterial = &material;
}

ProcessedShaderMaterial::~ProcessedShaderMaterial()
{
    deleteParameters();
}

void ProcessedShaderMaterial::deleteParameters()
{
    delete mDefaultParams;
    mDefaultParams = nullptr;
    for (ShaderMaterialParameterHandle* handle : mShaderParamHandles)
        delete handle;
    mShaderParamHandles.clear();
}

bool ProcessedShaderMaterial::init(const MaterialFeatureSet& features, const GFXVertexLayout* vertexFormat,
                                   const MaterialFeaturesDelegate& featuresDelegate)
{
    if (!mMaterial)
        return false;
    loadStageTextures();
    mMaxStages = getNumStages();
    mVertexFormat = vertexFormat;
    mFeatures.clear();
    mSortText = String();
    mInstancing.reset();

    for (std::uint32_t stage = 0; stage < mMaxStages; ++stage)
    {
        // Stages are drawn by index: an inactive stage between active ones
        // draws nothing.
        if (stage > 0 && !isStageActive(stage))
            continue;
        MaterialFeatureData stageData;
        determineFeatures(stage, stageData, features);
        if (featuresDelegate.isSet())
            featuresDelegate(this, stage, stageData, features);
        if (stageData.features.getCount() > 0 && !createPasses(stageData, stage, features))
            return false;
    }

    createAllStateBlocks();
    initMaterialParameters();
    mDefaultParams = allocMaterialParameters();
    setMaterialParameters(mDefaultParams, 0);
    buildSortText();

    if (mFeatures.hasFeature(MFT_UseInstancing) && !mPasses.empty() && !getShaderPass(0)->shader.isNull())
    {
        mInstancing = std::make_unique<InstancingState>();
        mInstancing->instanceLayout = &getShaderPass(0)->shader->getInstancingFormat();
        mInstancing->combinedLayout.assignElements(*vertexFormat);
        mInstancing->combinedLayout.appendStream(*mInstancing->instanceLayout);
        (void)mInstancing->combinedLayout.getDecl();
        mInstancing->instanceSize = mInstancing->instanceLayout->getSizeInBytes();
        mInstancing->buffer.assign(static_cast<std::size_t>(MaxInstances) * mInstancing->instanceSize, 0);
        mInstancing->count = -1;
    }

    // Shape materials may sample a named target through their diffuse map.
    if (ShapeMaterialInitFlag && mMaterial->mDiffuseMapFilename[0].c_str()[0] == '#' && !mPasses.empty())
    {
        RenderPassData* pass = mPasses[0];
        pass->texSlots[0].texTarget =
            NamedTexTarget::lookup(String(mMaterial->mDiffuseMapFilename[0].c_str() + 1));
        pass->texKinds[0] = StageTexKind::NamedTarget;
        pass->samplerNames[0] = "diffuseMap";
    }
    return true;
}

std::uint32_t ProcessedShaderMaterial::getNumStages()
{
    // One past the highest active stage; init skips the inactive ones
    // below it.
    std::uint32_t count = 1;
    for (std::uint32_t stage = 1; stage < Material::MaxStages; ++stage)
        if (isStageActive(stage))
            count = stage + 1;
    return count;
}

bool ProcessedShaderMaterial::isStageActive(std::uint32_t stage) const
{
    return !mStages[stage].empty() || mMaterial->mPixelSpecular[stage] || tints(mMaterial->mDiffuse[stage]) ||
           mMaterial->mVertLit[stage];
}

void ProcessedShaderMaterial::determineFeatures(std::uint32_t stage, MaterialFeatureData& stageData,
                                                const MaterialFeatureSet& requested)
{
    GFXDevice* device = GFXDevice::get();
    const float psv = device ? device->getPixelShaderVersion() : 0.0f;
    MaterialFeatureSet& f = stageData.features;
    Material& m = *mMaterial;
    GFXVertexLayout* layout = const_cast<GFXVertexLayout*>(mVertexFormat);
    const std::uint32_t texCoords = layout ? layout->getTexCoordCount() : 0;

    if (m.isTranslucent())
    {
        if (m.mTranslucentBlendOp == Material::LerpAlpha && m.mTranslucentZWrite)
            f.insert(MFT_IsTranslucentZWrite);
        else
        {
            f.insert(MFT_IsTranslucent);
            f.insert(MFT_ForwardShading);
        }
    }
    if (LightManager* lm = LightManager::findActive(); lm && std::strcmp(lm->getId(), "BLM") == 0)
        f.insert(MFT_ForwardShading);
    if (requested.hasFeature(MFT_UseInstancing) && mMaxStages == 1 && !m.mGlow[0] && !m.mDynamicCubemap &&
        psv >= 3.0f)
        f.insert(MFT_UseInstancing);
    if (m.mAlphaTest)
        f.insert(MFT_AlphaTest);
    f.insert(m.mEmissive[stage] ? MFT_IsEmissive : MFT_RTLighting);
    if (m.mAnimFlags[stage] != 0)
        f.insert(MFT_TexAnim);
    if (m.mVertLit[stage])
        f.insert(MFT_VertLit);
    if (stage == 0 && ((m.getCubemap() && mStages[0].getCubemap()) || m.mDynamicCubemap))
        f.insert(MFT_CubeMap);
    f.insert(MFT_Visibility);
    if (stage == mMaxStages - 1)
    {
        const bool postFog = gClientSceneGraph && gClientSceneGraph->usePostEffectFog();
        if (!postFog || f.hasFeature(MFT_IsTranslucent) || f.hasFeature(MFT_ForwardShading))
            f.insert(MFT_Fog);
    }
    if (m.mMinnaertConstant[stage] > 0.0f)
        f.insert(MFT_MinnaertShading);
    if (m.mSubSurface[stage])
        f.insert(MFT_SubSurface);
    if (m.mCellLayout[stage].x != 0 || m.mCellLayout[stage].y != 0)
    {
        f.insert(MFT_DiffuseMapAtlas);
        if (m.mNormalMapAtlas[stage])
            f.insert(MFT_NormalMapAtlas);
    }
    for (const MaterialFeatureType* kind : mStages[stage].getKinds())
        f.insert(*kind);
    if (f.hasFeature(MFT_NormalMap))
    {
        GFXTextureObject* normal = mStages[stage].getTex(MFT_NormalMap);
        if (normal && normal->getFormat() == GFXFormatDXT5 && !normal->mTransparent)
            f.insert(MFT_IsDXTnm);
    }
    if (psv > 2.0f)
    {
        if (m.mParallaxScale[stage] > 0.0f && f.hasFeature(MFT_NormalMap))
            f.insert(MFT_Parallax);
        else if (f.hasFeature(MFT_RTLighting) && m.mPixelSpecular[stage])
            f.insert(MFT_PixSpecular);
    }
    if (!(f.hasFeature(MFT_RTLighting) && psv != 2.0f))
        f.removeFeature(MFT_SpecularMap);
    if (f.hasFeature(MFT_SpecularMap))
    {
        f.insert(MFT_PixSpecular);
        if (hasAlphaChannel(mStages[stage].getTex(MFT_SpecularMap)))
            f.insert(MFT_GlossMap);
    }
    if (m.mAccuEnabled[stage])
    {
        f.insert(MFT_AccuMap);
        mHasAccumulation = true;
    }
    if (f.hasFeature(MFT_AccuMap) &&
        (!f.hasFeature(MFT_DiffuseMap) || !f.hasFeature(MFT_NormalMap) || psv < 3.0f))
    {
        f.removeFeature(MFT_AccuMap);
        mHasAccumulation = false;
    }
    if (f.hasFeature(MFT_AccuMap))
    {
        f.insert(MFT_AccuScale);
        f.insert(MFT_AccuDirection);
        f.insert(MFT_AccuStrength);
        f.insert(MFT_AccuCoverage);
        f.insert(MFT_AccuSpecular);
        f.removeFeature(MFT_UseInstancing);
    }
    if (!f.hasFeature(MFT_DiffuseMap))
    {
        f.insert(MFT_DiffuseColor);
        f.removeFeature(MFT_OverlayMap);
    }
    else if (tints(m.mDiffuse[stage]))
        f.insert(MFT_DiffuseColor);
    if (f.hasFeature(MFT_LightMap) || f.hasFeature(MFT_ToneMap) || texCoords < 2)
        f.removeFeature(MFT_OverlayMap);
    if (f.hasFeature(MFT_ToneMap) || texCoords < 2)
        f.removeFeature(MFT_LightMap);
    if (texCoords < 2)
        f.removeFeature(MFT_ToneMap);
    f.insert(MFT_HDROut);
    if (m.mVertColor[stage] && layout && layout->hasColor())
        f.insert(MFT_DiffuseVertColor);

    if (ShaderGenFeatureMgr* features = ShaderGenFeatureMgr::get())
    {
        // The features that decide for themselves look at what the caller
        // asked for: the stage's own set never holds kinds such as the
        // imposter or foliage vertex kinds.
        MaterialFeatureData asked = stageData;
        asked.features = requested;
        for (std::uint32_t i = 0; i < features->getCount(); ++i)
        {
            const ShaderGenFeatureMgr::Entry& entry = features->getAt(i);
            entry.feature->decideFeature(mMaterial, mVertexFormat, stage, *entry.type, asked, f);
        }
    }
    // What the caller did not ask for never reaches the shader.
    f.filter(requested);
}

// ---- Pass creation ------------------------------------------------------------------------

bool ProcessedShaderMaterial::createPasses(MaterialFeatureData& stageData, std::uint32_t stage,
                                           const MaterialFeatureSet& requested)
{
    ShaderGenFeatureMgr* features = ShaderGenFeatureMgr::get();
    GFXDevice* device = GFXDevice::get();
    if (!features || !device)
        return false;
    ShaderRenderPassData pass;
    std::uint32_t texIndex = 0;
    const std::uint32_t samplers = device->samplerCount();

    for (std::uint32_t i = 0; i < features->getCount(); ++i)
    {
        const ShaderGenFeatureMgr::Entry& entry = features->getAt(i);
        if (!stageData.features.hasFeature(*entry.type))
            continue;
        ShaderFeature* feature = entry.feature;
        const ShaderFeature::Resources resources = feature->resourceCounts(stageData);
        const auto registers = static_cast<std::uint32_t>(std::max(resources.numTexReg, 0));
        setPassBlendOp(feature, pass, texIndex, stageData, stage, requested);
        if (samplers < pass.numTexReg + registers)
        {
            if (!addPass(pass, texIndex, stageData, stage, requested))
                return false;
            setPassBlendOp(feature, pass, texIndex, stageData, stage, requested);
        }
        pass.numTexReg += registers;
        pass.featureData.features.insert(*entry.type);
        feature->bindTextures(mStages[stage], stageData, &pass, texIndex);
        if (samplers < texIndex)
        {
            if (!addPass(pass, texIndex, stageData, stage, requested))
                return false;
            setPassBlendOp(feature, pass, texIndex, stageData, stage, requested);
        }
    }
    if (pass.featureData.features.getCount() == 0)
        return true;
    mFeatures.merge(pass.featureData.features);
    if (!addPass(pass, texIndex, stageData, stage, requested))
    {
        mFeatures.clear();
        return false;
    }
    return true;
}

void ProcessedShaderMaterial::setPassBlendOp(ShaderFeature* feature, ShaderRenderPassData& pass,
                                             std::uint32_t& texIndex, MaterialFeatureData& stageData,
                                             std::uint32_t stage, const MaterialFeatureSet& requested)
{
    const std::int32_t blend = feature->blendOp();
    if (blend == ShaderFeature::None || mPasses.empty())
        return;
    if (pass.numTexReg == 0)
    {
        pass.blendOp = blend;
        return;
    }
    if (blend != pass.blendOp && mPasses.last()->stageNum == stage)
    {
        (void)addPass(pass, texIndex, stageData, stage, requested);
        pass.blendOp = blend;
    }
}

bool ProcessedShaderMaterial::addPass(ShaderRenderPassData& pass, std::uint32_t& texIndex,
                                      MaterialFeatureData& stageData, std::uint32_t stage,
                                      const MaterialFeatureSet& requested)
{
    ShaderGen* generator = ShaderGen::get();
    if (!generator)
        return false;
    pass.numTex = texIndex;
    pass.stageNum = stage;
    pass.glow |= mMaterial->mGlow[stage];
    pass.featureData.materialFeatures = stageData.features;

    Vector<String> samplerNames;
    for (const String& name : pass.samplerNames)
        samplerNames.push_back(name.isEmpty() || name.c_str()[0] == '$' ? name : String("$") + name);

    GFXShader::compileReportFlags() = {true, true};
    GFXShader* shader = generator->getShader(pass.featureData, const_cast<GFXVertexLayout*>(mVertexFormat),
                                             &mUserMacros, samplerNames);
    if (!shader)
        return false;
    pass.shader = shader;
    pass.handles.init(shader);
    if (pass.glow)
        mHasGlow = true;

    auto* added = new ShaderRenderPassData(pass);
    mPasses.push_back(added);
    for (std::uint32_t i = 0; i < added->numTex && i < RenderPassData::TexSlotCount; ++i)
    {
        const String& name = added->samplerNames[i];
        if (name.isEmpty())
        {
            added->handles.texHandles[i] = shader->getShaderConstHandle(String());
            added->handles.rtParamsHandles[i] = shader->getShaderConstHandle(String());
            continue;
        }
        const char* bare = name.c_str()[0] == '$' ? name.c_str() + 1 : name.c_str();
        added->handles.texHandles[i] = shader->getShaderConstHandle(String("$") + bare);
        added->handles.rtParamsHandles[i] = shader->getShaderConstHandle(String("$rtParams") + bare);
    }
    if (ShaderGenFeatureMgr* features = ShaderGenFeatureMgr::get())
        for (std::uint32_t i = 0; i < features->getCount(); ++i)
        {
            const ShaderGenFeatureMgr::Entry& entry = features->getAt(i);
            if (!stageData.features.hasFeature(*entry.type))
                continue;
            if (ShaderFeatureConstHandles* setter =
                    entry.feature->createConstHandles(shader, static_cast<SimObject*>(mUserObject)))
                added->featureConstHandles.push_back(setter);
        }
    pass.reset();
    texIndex = 0;
    return true;
}

// ---- Drawing ----------------------------------------------------------------------------------

bool ProcessedShaderMaterial::preparePass(SceneRenderState* state, const MaterialSceneData& sceneData,
                                          std::uint32_t pass)
{
    GFXDevice* device = GFXDevice::get();
    ShaderRenderPassData* data = getShaderPass(pass);
    if (!data || !device)
    {
        if (mInstancing && device)
            device->bindVertexBuffer(nullptr, 1, 0);
        return false;
    }
    bindRenderState(state, sceneData, pass);
    if (!data->shader.isNull())
    {
        device->bindShader(data->shader.getPointer());
        device->setShaderConstBuffer(getShaderConstBuffer(pass));
        setMaterialConstants(state, sceneData, pass);
        if (mInstancing)
            (void)advanceInstance();
    }
    else
    {
        device->unbindShaders();
        device->setShaderConstBuffer(nullptr);
    }
    applyTextureStages(state, sceneData, pass);
    setTextureTransforms(pass);
    return true;
}

void ProcessedShaderMaterial::bindNamedTarget(const RenderPassData& pass, std::uint32_t slot,
                                              std::uint32_t unit, GFXShaderConstHandle* rtParams,
                                              GFXShaderConstBuffer* buffer)
{
    GFXDevice* device = GFXDevice::get();
    NamedTexTarget* target = pass.texSlots[slot].texTarget.getPointer();
    if (!target)
    {
        device->bindTexture(unit, nullptr);
        return;
    }
    GFXTextureObject* texture = target->getTexture(0);
    if (!texture)
        texture = GFXTexHandle::ZERO.getPointer();
    device->bindTexture(unit, texture);
    if (isValidHandle(rtParams) && buffer && texture)
    {
        // With the device's texel offset, as every other sampler of a target.
        const Point2I size(std::max(texture->getWidth(), 1), std::max(texture->getHeight(), 1));
        Point4F params;
        computeTargetViewportParams(size, target->getViewport(), params);
        buffer->set(rtParams, params);
    }
}

void ProcessedShaderMaterial::applyTextureStages(SceneRenderState* state, const MaterialSceneData& sceneData,
                                                 std::uint32_t pass)
{
    GFXDevice* device = GFXDevice::get();
    ShaderRenderPassData* data = getShaderPass(pass);
    if (!data || !device)
        return;
    GFXShaderConstBuffer* buffer = getShaderConstBuffer(pass);
    for (std::uint32_t i = 0; i < data->numTex && i < RenderPassData::TexSlotCount; ++i)
    {
        const std::int32_t kind = data->texKinds[i];
        if (lightManagerClaims(state, sceneData, kind, i, buffer, &data->handles) ||
            bindSceneTexture(kind, i, sceneData, i < 16 ? data->handles.rtParamsHandles[i] : nullptr, buffer))
            continue;
        switch (kind)
        {
        case StageTexKind::Cube:
            device->bindCubemap(i, data->cubemap.getPointer());
            break;
        case StageTexKind::ToneMap:
            if (isValidHandle(data->handles.toneMap) && buffer)
                buffer->set(data->handles.toneMap, static_cast<std::int32_t>(i));
            device->bindTexture(i, data->texSlots[i].texObject.getPointer());
            break;
        case StageTexKind::NormalizeCube:
            device->bindCubemap(i, getNormalizeCube());
            break;
        case StageTexKind::NamedTarget:
            bindNamedTarget(*data, i, i, data->handles.rtParamsHandles[i], buffer);
            break;
        case StageTexKind::Accumulation:
            device->bindTexture(i, sceneData.accumulationTex ? sceneData.accumulationTex
                                                             : GFXTexHandle::ZERO.getPointer());
            break;
        default:
            device->bindTexture(i, data->texSlots[i].texObject.getPointer());
            break;
        }
    }
}

MatrixF ProcessedShaderMaterial::computeTextureMatrix(std::uint32_t stage)
{
    Material& m = *mMaterial;
    m.advanceAnimation();
    const float amp = m.mWaveAmp[stage];
    const float phase = m.mWavePos[stage];
    const float f = phase - std::floor(phase);
    float w = 0.0f;
    switch (m.mWaveType[stage])
    {
    case Material::Sin:
        w = std::sin(phase * kTwoPi) * amp;
        break;
    case Material::Triangle:
        if (f > 0.0f && f <= 0.25f)
            w = f * amp * 4.0f;
        else if (f > 0.25f && f <= 0.5f)
            w = (1.0f - (f - 0.25f) * 4.0f) * amp;
        else if (f > 0.5f && f <= 0.75f)
            w = amp * (f - 0.5f) * -4.0f;
        else if (f > 0.75f && f <= 1.0f)
            w = (1.0f - (f - 0.75f) * 4.0f) * -amp;
        break;
    case Material::Square:
        w = (f > 0.0f && f <= 0.5f) ? 0.0f : amp;
        break;
    default:
        break;
    }

    const std::uint32_t flags = m.mAnimFlags[stage];
    const bool wave = (flags & Material::Wave) != 0;
    MatrixF t(true);
    if (flags & Material::Scroll)
    {
        const Point2F offset =
            wave ? Point2F(m.mScrollDir[stage].x * w, m.mScrollDir[stage].y * w) : m.mScrollOffset[stage];
        t.setPosition(Point3F(offset.x, offset.y, 1.0f));
    }
    if (flags & Material::Rotate)
    {
        // The rotation replaces any scroll.
        // The engine's own rotation about z, the one every other rotation
        // of the program is built with.
        const float angle = wave ? w * kTwoPi : m.mRotPos[stage];
        t = MatrixF(Point3F(0.0f, 0.0f, angle));
        t.setPosition(Point3F(0.5f, 0.5f, 0.0f));
        MatrixF pivot(true);
        pivot.setPosition(Point3F(m.mRotPivotOffset[stage].x, m.mRotPivotOffset[stage].y, 0.0f));
        t.mul(pivot);
    }
    if ((flags & Material::Scale) && wave)
    {
        const float a = std::fabs(w);
        t.setPosition(Point3F(0.5f, 0.5f, 0.0f));
        MatrixF scale(true);
        scale(0, 0) = a;
        scale(1, 1) = a;
        scale(2, 2) = a;
        scale.setPosition(Point3F(-a / 2.0f, -a / 2.0f, 0.0f));
        t.mul(scale);
    }
    if (flags & Material::Sequence)
    {
        MaterialManager* manager = MaterialManager::get();
        const float total = manager ? manager->getTotalTime() : 0.0f;
        const float offset = std::trunc(m.mSeqFramePerSec[stage] * total) * m.mSeqSegSize[stage];
        if (flags & Material::Scale)
        {
            t(0, 0) *= m.mSeqSegSize[stage];
            t(1, 0) *= m.mSeqSegSize[stage];
            t(2, 0) *= m.mSeqSegSize[stage];
        }
        t(0, 3) += offset;
    }
    return t;
}

void ProcessedShaderMaterial::setTextureTransforms(std::uint32_t pass)
{
    ShaderRenderPassData* data = getShaderPass(pass);
    GFXShaderConstBuffer* buffer = getShaderConstBuffer(pass);
    if (!data || !buffer || !isValidHandle(data->handles.texMat))
        return;
    const std::uint32_t stage = std::min(data->stageNum, Material::MaxStages - 1);
    buffer->set(data->handles.texMat, computeTextureMatrix(stage), GFXSCT_Float4x4);
}

void ProcessedShaderMaterial::setMaterialConstants(SceneRenderState* state,
                                                   const MaterialSceneData& sceneData, std::uint32_t pass)
{
    ShaderRenderPassData* data = getShaderPass(pass);
    GFXShaderConstBuffer* buffer = getShaderConstBuffer(pass);
    GFXDevice* device = GFXDevice::get();
    if (!data || !buffer || !device)
        return;
    const PassConstHandles& h = data->handles;
    const std::uint32_t s = std::min(data->stageNum, Material::MaxStages - 1);
    const Material& m = *mMaterial;

    if (isValidHandle(h.fogData))
        buffer->set(h.fogData,
                    Point3F(sceneData.fogDensity, sceneData.fogDensityOffset, sceneData.fogHeightFalloff));
    setIfValid(buffer, h.fogColor, sceneData.fogColor);
    if (isValidHandle(h.oneOverFarplane) && state)
    {
        const float farDist = state->getCameraFrustum().getFarDist();
        const float inv = farDist != 0.0f ? 1.0f / farDist : 0.0f;
        buffer->set(h.oneOverFarplane, Point4F(inv, inv, inv, inv));
    }
    setIfValid(buffer, h.accumTime, MaterialManager::get() ? MaterialManager::get()->getTotalTime() : 0.0f);

    // The rest does not change between draws: only fresh buffers take it.
    if (!buffer->wasLost())
        return;
    buffer->setWasLost(false);
    setIfValid(buffer, h.specularColor, m.mSpecular[s]);
    setIfValid(buffer, h.specularPower, m.mSpecularPower[s]);
    setIfValid(buffer, h.specularStrength, m.mSpecularStrength[s]);
    setIfValid(buffer, h.parallaxInfo, m.mParallaxScale[s]);
    setIfValid(buffer, h.minnaertConstant, m.mMinnaertConstant[s]);
    setIfValid(buffer, h.subSurfaceParams,
               Point4F(m.mSubSurfaceColor[s].red, m.mSubSurfaceColor[s].green, m.mSubSurfaceColor[s].blue,
                       m.mSubSurfaceRolloff[s]));
    if (GFXTarget* target = device->getActiveRenderTarget())
    {
        const Point2I size = target->getSize();
        setIfValid(buffer, h.targetSize, Point2F(static_cast<float>(size.x), static_cast<float>(size.y)));
        if (isValidHandle(h.oneOverTargetSize) && size.x > 0 && size.y > 0)
            buffer->set(h.oneOverTargetSize, Point2F(1.0f / size.x, 1.0f / size.y));
    }
    setIfValid(buffer, h.detailScale, m.mDetailScale[s]);
    setIfValid(buffer, h.detailBumpStrength, m.mDetailNormalMapStrength[s]);
    if (isValidHandle(h.imposterUVs) && !m.mImposterUVs.empty())
        buffer->setArray(h.imposterUVs,
                         static_cast<std::uint32_t>(std::min<std::size_t>(m.mImposterUVs.size(), 64)),
                         sizeof(Point4F), m.mImposterUVs.data(), GFXSCT_Float4);
    setIfValid(buffer, h.imposterLimits, m.mImposterLimits);
    setIfValid(buffer, h.diffuseColor, m.mDiffuse[s]);
    setIfValid(buffer, h.alphaTestValue, std::clamp(static_cast<float>(m.mAlphaRef) / 255.0f, 0.0f, 1.0f));
    const auto atlas = [&](GFXShaderConstHandle* handle)
    {
        if (!isValidHandle(handle))
            return;
        const Point2I layout = m.mCellLayout[s];
        const float cellSize = static_cast<float>(m.mCellSize[s]);
        const float log2Size = cellSize > 0.0f ? std::floor(std::log2(cellSize)) : 0.0f;
        buffer->set(handle, Point4F(layout.x ? 1.0f / layout.x : 0.0f, layout.y ? 1.0f / layout.y : 0.0f,
                                    cellSize, log2Size));
    };
    atlas(h.diffuseAtlasParams);
    atlas(h.bumpAtlasParams);
    const Point4F tile(static_cast<float>(m.mCellIndex[s].x), static_cast<float>(m.mCellIndex[s].y), 0.0f,
                       0.0f);
    setIfValid(buffer, h.diffuseAtlasTileParams, tile);
    setIfValid(buffer, h.bumpAtlasTileParams, tile);
    setIfValid(buffer, h.accuScale, m.mAccuScale[s]);
    setIfValid(buffer, h.accuDirection, m.mAccuDirection[s]);
    setIfValid(buffer, h.accuStrength, m.mAccuStrength[s]);
    setIfValid(buffer, h.accuCoverage, m.mAccuCoverage[s]);
    setIfValid(buffer, h.accuSpecular, m.mAccuSpecular[s]);
}

void ProcessedShaderMaterial::applyTransforms(LazyMatrixSet& matrices, SceneRenderState* state,
                                              std::uint32_t pass)
{
    ShaderRenderPassData* data = getShaderPass(pass);
    GFXShaderConstBuffer* buffer = getShaderConstBuffer(pass);
    if (!data || !buffer)
        return;
    const PassConstHandles& h = data->handles;
    setMatrixIfValid(buffer, h.modelview, matrices, LazyMatrixSet::ObjectToScreen, GFXSCT_Float4x4);
    setMatrixIfValid(buffer, h.objTrans, matrices, LazyMatrixSet::ObjectToWorld, GFXSCT_Float4x4);
    setMatrixIfValid(buffer, h.worldToObj, matrices, LazyMatrixSet::WorldToObject, GFXSCT_Float4x4);
    setMatrixIfValid(buffer, h.worldToCamera, matrices, LazyMatrixSet::WorldToCamera, GFXSCT_Float4x4);
    setMatrixIfValid(buffer, h.worldViewOnly, matrices, LazyMatrixSet::ObjectToCamera, GFXSCT_Float4x4);
    setMatrixIfValid(buffer, h.viewToObj, matrices, LazyMatrixSet::CameraToObject, GFXSCT_Float4x4);
    setMatrixIfValid(buffer, h.viewProj, matrices, LazyMatrixSet::WorldToScreen, GFXSCT_Float4x4);
    if (isValidHandle(h.cubeTrans) && (passHasCubemap(pass) || mMaterial->mDynamicCubemap))
        buffer->set(h.cubeTrans, matrices.get(LazyMatrixSet::ObjectToWorld), GFXSCT_Float3x3);
    if (isValidHandle(h.vEye) && state)
        buffer->set(h.vEye, state->getVectorEye());
}

void ProcessedShaderMaterial::applySceneInfo(SceneRenderState* state, const MaterialSceneData& sceneData,
                                             std::uint32_t pass)
{
    ShaderRenderPassData* data = getShaderPass(pass);
    GFXShaderConstBuffer* buffer = getShaderConstBuffer(pass);
    if (!data || !buffer)
        return;
    const PassConstHandles& h = data->handles;
    const MatrixF identity(true);
    const MatrixF& objectToWorld = sceneData.objectToWorld ? *sceneData.objectToWorld : identity;
    // A shadow pass keeps the camera it is drawn for (its shapes' detail
    // follows it), but its depth is measured from the light's view it draws.
    const Point3F eye = !state                ? Point3F(0.0f, 0.0f, 0.0f)
                        : state->isShadowPass() ? state->getCameraFrustum().getPosition()
                                                : state->getCameraTransform().getPosition();

    if (isValidHandle(h.cubeEyePos) && (passHasCubemap(pass) || mMaterial->mDynamicCubemap))
    {
        const Point3F object = objectToWorld.getPosition();
        buffer->set(h.cubeEyePos, Point3F(eye.x - object.x, eye.y - object.y, eye.z - object.z));
    }
    setIfValid(buffer, h.visibility, sceneData.visibility);
    setIfValid(buffer, h.eyePosWorld, eye);
    if (isValidHandle(h.eyePos))
    {
        MatrixF worldToObject = objectToWorld;
        worldToObject.affineInverse();
        Point3F local = eye;
        worldToObject.mulP(local);
        buffer->set(h.eyePos, local);
    }
    if (isValidHandle(h.eyeMat) && state)
        buffer->set(h.eyeMat, state->getCameraTransform(), GFXSCT_Float4x4);

    for (ShaderFeatureConstHandles* setter : data->featureConstHandles)
        setter->setConsts(state, sceneData, buffer);
    if (LightManager* lm = LightManager::findActive())
        lm->applyPassLightConstants(this, mMaterial, sceneData, state, pass, buffer);
}

bool ProcessedShaderMaterial::passHasCubemap(std::uint32_t pass)
{
    RenderPassData* data = getPass(pass);
    return data && data->stageNum == 0 && !data->cubemap.isNull();
}

// ---- Instancing ---------------------------------------------------------------------------

void ProcessedShaderMaterial::applyBuffers(GFXVertexBufferRef* vertexBuffer,
                                           GFXPrimitiveBufferRef* primitiveBuffer)
{
    if (!mInstancing)
    {
        ProcessedMaterial::applyBuffers(vertexBuffer, primitiveBuffer);
        return;
    }
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    InstancingState& inst = *mInstancing;
    const std::int32_t count = std::max(inst.count, 0);
    device->bindPrimitiveBuffer(primitiveBuffer ? primitiveBuffer->getPointer() : nullptr);
    device->bindVertexBuffer(vertexBuffer ? vertexBuffer->getPointer() : nullptr, 0,
                             static_cast<std::uint32_t>(count));
    if (count > 0 && inst.instanceSize > 0)
    {
        inst.instanceBuffer.set(device, static_cast<std::uint32_t>(count), inst.instanceLayout,
                                inst.instanceSize, VolatileBuffer);
        if (!inst.instanceBuffer.isNull())
        {
            if (void* bytes = inst.instanceBuffer->lock(0, static_cast<std::uint32_t>(count)))
            {
                std::memcpy(bytes, inst.buffer.data(), static_cast<std::size_t>(count) * inst.instanceSize);
                inst.instanceBuffer->unlock();
            }
        }
        device->bindVertexBuffer(inst.instanceBuffer.getPointer(), 1, 1);
    }
    device->applyVertexLayout(&inst.combinedLayout);
    inst.count = -1;
}

bool ProcessedShaderMaterial::advanceInstance()
{
    if (!mInstancing)
        return false;
    InstancingState& inst = *mInstancing;
    GFXShaderConstBuffer* buffer = getShaderConstBuffer(0);
    if (inst.count < 0)
        inst.count = 0;
    else if (inst.count < MaxInstances)
        ++inst.count;
    // A full batch takes nothing more (the pointer goes, so constants of a
    // further draw land nowhere); the caller draws it first.
    if (buffer)
        buffer->instancePtr =
            inst.count < MaxInstances
                ? inst.buffer.data() + static_cast<std::size_t>(inst.count) * inst.instanceSize
                : nullptr;
    return inst.count < MaxInstances;
}

// ---- Parameters and dump ------------------------------------------------------------------

Vector<GFXShader*> ProcessedShaderMaterial::getPassShaders() const
{
    Vector<GFXShader*> shaders;
    for (std::uint32_t i = 0; i < mPasses.size(); ++i)
        shaders.push_back(getShaderPass(i)->shader.getPointer());
    return shaders;
}

void ProcessedShaderMaterial::initMaterialParameters()
{
    deleteParameters();
    mConstDescs.clear();
    const Vector<GFXShader*> shaders = getPassShaders();
    for (GFXShader* shader : shaders)
    {
        if (!shader)
            continue;
        for (const GFXShaderConstDesc& desc : shader->getShaderConstDesc())
        {
            mConstDescs.push_back(desc);
            mShaderParamHandles.push_back(new ShaderMaterialParameterHandle(desc.name, shaders));
        }
    }
}

MaterialParameters* ProcessedShaderMaterial::allocMaterialParameters()
{
    auto* params = new ShaderMaterialParameters;
    Vector<StrongRef<GFXShaderConstBuffer>> buffers;
    for (GFXShader* shader : getPassShaders())
        buffers.push_back(shader ? shader->allocConstBuffer() : StrongRef<GFXShaderConstBuffer>());
    params->setBuffers(mConstDescs, buffers);
    return params;
}

MaterialParameterHandle* ProcessedShaderMaterial::getMaterialParameterHandle(const String& name)
{
    for (ShaderMaterialParameterHandle* handle : mShaderParamHandles)
        if (handle->getName() == name)
            return handle;
    auto* handle = new ShaderMaterialParameterHandle(name, getPassShaders());
    mShaderParamHandles.push_back(handle);
    return handle;
}

GFXShaderConstBuffer* ProcessedShaderMaterial::getShaderConstBuffer(std::uint32_t pass)
{
    auto* params = dynamic_cast<ShaderMaterialParameters*>(mCurrentParams);
    if (!params || pass >= mPasses.size())
        return nullptr;
    return params->getBuffer(pass);
}

PassConstHandles* ProcessedShaderMaterial::getShaderConstHandles(std::uint32_t pass)
{
    ShaderRenderPassData* data = getShaderPass(pass);
    return data ? &data->handles : nullptr;
}

void ProcessedShaderMaterial::dumpMaterialInfo()
{
    for (std::uint32_t i = 0; i < mPasses.size(); ++i)
    {
        ShaderRenderPassData* pass = getShaderPass(i);
        if (pass->shader.isNull())
            Con::printLine("  [%i] [NULL shader]", static_cast<int>(i));
        else
            Con::printLine("  [%i] %s", static_cast<int>(i), pass->shader->getDescription().c_str());
    }
}
