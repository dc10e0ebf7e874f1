// Fixed-function drawing: stage 0's textures, the device matrices and up to
// two device lights.
#include "materials/processedFFMaterial.h"

#include "gfx/gfxDevice.h"
#include "gfx/gfxStateBlockData.h"
#include "lighting/lightManager.h"
#include "materials/customMaterialDefinition.h"
#include "materials/material.h"
#include "materials/materialFeatureTypes.h"
#include "materials/materialSceneData.h"
#include "math/lazyMatrixSet.h"

// The default block is built before the body runs, so mCurrentParams has a block to point at from
// the start. It is a borrowed pointer: mDefaultParams keeps ownership, and setMaterialParameters
// may later point it at a caller's block.
ProcessedFFMaterial::ProcessedFFMaterial(Material& material)
    : mDefaultParams(std::make_unique<MaterialParameters>())
{
    mMaterial = &material;
    mCurrentParams = mDefaultParams.get();
}

ProcessedFFMaterial::~ProcessedFFMaterial() = default;

// The order matters. Textures load first because the pass layout depends on which of them exist,
// the pass must exist before its state blocks can be made, and the sort text comes last because it
// includes the first state block's description.
bool ProcessedFFMaterial::init(const MaterialFeatureSet& features, const GFXVertexLayout* vertexFormat,
                               const MaterialFeaturesDelegate& featuresDelegate)
{
    mVertexFormat = vertexFormat;
    loadStageTextures();
    // Taken from what loaded, not from the requested features. If both the diffuse map and its
    // replacement fail, the pass is built without a diffuse unit.
    const bool diffuse = mStages[0].hasTex(MFT_DiffuseMap);
    const bool lightMap = features.hasFeature(MFT_LightMap);
    const bool toneMap = features.hasFeature(MFT_ToneMap);
    addPass(0, diffuse, lightMap, toneMap);
    // mFeatures must be settled before createAllStateBlocks, because the base
    // initPassStateBlockDesc reads it.
    mFeatures.clear();
    if (diffuse)
        mFeatures.insert(MFT_DiffuseMap);
    if (lightMap)
        mFeatures.insert(MFT_LightMap);
    if (toneMap)
        mFeatures.insert(MFT_ToneMap);
    createAllStateBlocks();
    buildSortText();
    return true;
}

// Units are packed from 0: a diffuse map plus a light map gives numTex 2, either one alone gives 1
// and neither gives 0. The new pass belongs to mPasses and is deleted by the base destructor.
void ProcessedFFMaterial::addPass(std::uint32_t stage, bool diffuse, bool lightMap, bool toneMap)
{
    auto* pass = new RenderPassData;
    pass->stageNum = stage;
    pass->glow = false;
    if (diffuse)
    {
        pass->texSlots[0].texObject = mStages[stage].getTex(MFT_DiffuseMap);
        pass->texKinds[0] = StageTexKind::Plain;
        pass->numTex = 1;
        if (lightMap)
        {
            // No texture is stored for this unit. bindSceneTexture takes the light map from each
            // draw's scene data, so objects with different light maps can share the pass.
            pass->texKinds[1] = StageTexKind::Lightmap;
            pass->numTex = 2;
        }
    }
    else if (lightMap)
    {
        // Without a diffuse map the scene's light map is the only texture
        // the pass can take: it goes to unit 0.
        pass->texKinds[0] = StageTexKind::Lightmap;
        pass->numTex = 1;
    }
    mPasses.push_back(pass);
}

bool ProcessedFFMaterial::preparePass(SceneRenderState* state, const MaterialSceneData& sceneData,
                                      std::uint32_t pass)
{
    GFXDevice* device = GFXDevice::get();
    if (pass >= mPasses.size() || !device)
        return false;
    // A shader left bound by an earlier draw would replace the pipeline.
    device->unbindShaders();
    // The constant buffer goes with the shader, so it is dropped too before the pass's own state
    // and textures are bound.
    device->setShaderConstBuffer(nullptr);
    bindRenderState(state, sceneData, pass);
    applyTextureStages(state, sceneData, pass);
    return true;
}

void ProcessedFFMaterial::applyTextureStages(SceneRenderState* state, const MaterialSceneData& sceneData,
                                             std::uint32_t pass)
{
    GFXDevice* device = GFXDevice::get();
    RenderPassData* data = getPass(pass);
    if (!data || !device)
        return;
    for (std::uint32_t i = 0; i < data->numTex && i < RenderPassData::TexSlotCount; ++i)
    {
        const std::int32_t kind = data->texKinds[i];
        // The light manager has first claim on a unit, then the scene data, and only then the
        // pass's own texture. The || stops at the first one that binds. There is no shader here,
        // so no constant buffer or handles are passed.
        if (lightManagerClaims(state, sceneData, kind, i, nullptr, nullptr) ||
            bindSceneTexture(kind, i, sceneData))
            continue;
        switch (kind)
        {
        case StageTexKind::Plain:
            // A unit without a texture is passed over, which leaves the device's current binding
            // in place.
            if (!data->texSlots[i].texObject.isNull())
                device->bindTexture(i, data->texSlots[i].texObject.getPointer());
            break;
        case StageTexKind::NormalizeCube:
            device->bindCubemap(i, getNormalizeCube());
            break;
        default:
            break;
        }
    }
}

void ProcessedFFMaterial::applyTransforms(LazyMatrixSet& matrices, SceneRenderState* state,
                                          std::uint32_t pass)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    device->setWorldMatrix(matrices.get(LazyMatrixSet::ObjectToWorld));
    device->setViewMatrix(matrices.get(LazyMatrixSet::WorldToCamera));
    device->setProjectionMatrix(matrices.get(LazyMatrixSet::CameraToScreen));
}

void ProcessedFFMaterial::applySceneInfo(SceneRenderState* state, const MaterialSceneData& sceneData,
                                         std::uint32_t pass)
{
    const MatrixF identity(true);
    // With no object matrix the identity stands in, so object space and world space are the same
    // for the lights.
    const MatrixF& objectToWorld = sceneData.objectToWorld ? *sceneData.objectToWorld : identity;
    // The primary light has to go first: setPrimaryLight clears device lights 0 and 1, and would
    // wipe out a secondary light set before it.
    if (sceneData.lights[0])
        setPrimaryLight(objectToWorld, sceneData.lights[0]);
    if (sceneData.lights[1])
        setSecondaryLight(objectToWorld, sceneData.lights[1]);
}

namespace
{
/// The light with its position and direction in object space.
DeviceLight objectSpaceLight(const MatrixF& objectToWorld, const LightInfo& light)
{
    DeviceLight device = light.toDeviceLight();
    // Inverted as a copy, because affineInverse overwrites the matrix it is called on and the
    // caller's must stay intact.
    MatrixF worldToObject = objectToWorld;
    worldToObject.affineInverse();
    // The position is a point and takes the translation; the direction is a vector and does not.
    // For an unrotated object at (10,0,0), a light at (12,0,0) moves to (2,0,0) and its direction
    // stays the same.
    worldToObject.mulP(device.position);
    worldToObject.mulV(device.direction);
    return device;
}
} // namespace

void ProcessedFFMaterial::setPrimaryLight(const MatrixF& objectToWorld, const LightInfo* light)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || !light)
        return;
    const ColorF black(0.0f, 0.0f, 0.0f, 1.0f);
    // Removes the colour an earlier ambient light may have left. The comparison saves a device
    // call when it is already black.
    if (!(device->getGlobalAmbientColor() == black))
        device->setGlobalAmbientColor(black);
    // An ambient light has no position or direction to convert, so it ends here without touching
    // the device lights or the light material.
    if (light->getType() == LightInfo::Ambient)
    {
        device->setGlobalAmbientColor(light->getColor());
        return;
    }
    // Light 1 is cleared as well, so that a draw with a single light does not keep the second
    // light of the draw before it.
    device->setLight(0, nullptr);
    device->setLight(1, nullptr);
    DeviceLightMaterial material;
    // White diffuse and ambient reflectance let the light's own colours through unchanged.
    material.diffuse = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    material.ambient = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    material.shininess = 128.0f;
    device->setLightMaterial(material);
    const DeviceLight converted = objectSpaceLight(objectToWorld, *light);
    device->setLight(0, &converted);
}

void ProcessedFFMaterial::setSecondaryLight(const MatrixF& objectToWorld, const LightInfo* light)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || !light)
        return;
    // Sets only the light itself. The light material and the ambient colour stay as
    // setPrimaryLight left them.
    const DeviceLight converted = objectSpaceLight(objectToWorld, *light);
    device->setLight(1, &converted);
}

// Counts the stages in use, which is not the highest stage index: a texture in stage 0 and
// mVertLit in stage 2 give 2, with stage 1 empty.
std::uint32_t ProcessedFFMaterial::getNumStages()
{
    std::uint32_t count = 0;
    for (std::uint32_t stage = 0; stage < Material::MaxStages; ++stage)
    {
        bool active =
            !mStages[stage].empty() || mMaterial->mPixelSpecular[stage] || mMaterial->mVertLit[stage];
        // Cubemaps belong to stage 0 alone, so they can make only that stage active.
        if (stage == 0 && (mMaterial->getCubemap() || mMaterial->mDynamicCubemap))
            active = true;
        if (active)
            ++count;
    }
    return count;
}

void ProcessedFFMaterial::initPassStateBlockDesc(RenderPassData* pass, GFXStateBlockSpec& desc)
{
    ProcessedMaterial::initPassStateBlockDesc(pass, desc);
    // Lit by the device lights applySceneInfo sets.
    desc.ffLighting = true;
    // A custom material can end up here as the last resort, and its state block is merged after
    // the base settings so that it has the final say. For a plain material the cast gives null and
    // nothing is merged.
    if (auto* custom = dynamic_cast<CustomMaterial*>(mMaterial); custom && custom->mStateBlockData)
        desc.overlay(custom->mStateBlockData->getState());
}
