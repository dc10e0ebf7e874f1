/*
 * Turns the layer mask of a terrain cell into a list of shader passes and binds them one after
 * another for drawing. init makes a LayerInfo for each set bit, and _createPass moves up to three
 * of them at a time into a pass, retrying with fewer when the shader does not fit the device. For
 * drawing, setViewTransforms fills the constants of all passes, then bindNextPass is called until
 * it returns false. Pre-pass and reflection variants are further objects of the same class, owned
 * by the main one and rebuilt with it. A shared list of all objects lets a changed anisotropy
 * setting reach their state blocks.
 */
#include "terrain/terrCellMaterial.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/runtime/consoleVariables.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureProfile.h"
#include "lighting/lightManager.h"
#include "materials/materialFeatureTypes.h"
#include "materials/materialManager.h"
#include "materials/materialSceneData.h"
#include "materials/namedTexTarget.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "math/mPoint4.h"
#include "renderInstance/renderPrePassMgr.h"
#include "shadergen/featureMgr.h"
#include "shadergen/shaderFeature.h"
#include "shadergen/shaderGen.h"
#include "terrain/terrCellVertex.h"
#include "terrain/terrData.h"
#include "terrain/terrFeatureTypes.h"
#include "terrain/terrMaterial.h"

namespace
{
/// Names of the pass constants, in PassConst order.
const char* const kPassConstNames[TerrainCellMaterial::PassConstCount] = {
    "$modelview",          "$worldViewOnly", "$viewToObj", "$eyePosWorld", "$eyePos",
    "$objTrans",           "$worldToObj",    "$vEye",      "$layerSize",   "$rtParamslightInfoBuffer",
    "$lightInfoBuffer",    "$baseTexMap",    "$layerTex",  "$lightMapTex", "$squareSize",
    "$oneOverTerrainSize", "$fogData",       "$fogColor",
};

/// Most layers one pass blends.
constexpr std::uint32_t kLayersPerPass = 3;
/// Most texture-coordinate registers a pass may use.
constexpr std::int32_t kMaxTexCoordRegisters = 10;

// A function static is built on first use, so the list exists even for a material made during
// static initialisation.
Vector<TerrainCellMaterial*>& allCellMaterials()
{
    static Vector<TerrainCellMaterial*> sMaterials;
    return sMaterials;
}

void onCellAnisotropyVariable()
{
    TerrainCellMaterial::onAnisotropyChanged();
}

const char* const kAnisotropyVariable = "$pref::Video::defaultAnisotropy";

std::int32_t defaultAnisotropy()
{
    MaterialManager* manager = MaterialManager::get();
    return manager ? manager->getDefaultAnisotropy() : 1;
}

/// The filter of a layer's detail, macro and normal samplers.
void setLayerSampler(GFXSamplerStateSpec& sampler, std::int32_t anisotropy)
{
    sampler = GFXSamplerStateSpec::wrapLinearModulate();
    sampler.addressModeW = GFXAddressWrap;
    sampler.magFilter = GFXTextureFilterLinear;
    sampler.mipFilter = GFXTextureFilterLinear;
    // One sample of anisotropy is the same as none, so values below 2 select plain linear
    // filtering.
    if (anisotropy < 2)
    {
        sampler.minFilter = GFXTextureFilterLinear;
        sampler.maxAnisotropy = 1;
    }
    else
    {
        sampler.minFilter = GFXTextureFilterAnisotropic;
        sampler.maxAnisotropy = std::uint32_t(anisotropy);
    }
}

bool validHandle(GFXShaderConstHandle* handle)
{
    return handle && handle->isValid();
}

/// The sampler register of a valid sampler handle; -1 otherwise.
std::int32_t samplerRegister(GFXShaderConstHandle* handle)
{
    if (!validHandle(handle))
        return -1;
    // The result is used as an index into the state description's sampler array, so a register
    // outside it has to become -1 here; callers test for that and skip the sampler.
    const std::int32_t reg = handle->getSamplerRegister();
    return reg >= 0 && reg < std::int32_t(GFXStateBlockSpec::SamplerCount) ? reg : -1;
}

String layerName(const char* base, std::uint32_t index)
{
    return String::format("%s%u", base, index);
}
} // namespace

// ---- Life ------------------------------------------------------------------------

TerrainCellMaterial::Pass::~Pass()
{
    for (LayerInfo* layer : layers)
        delete layer;
}

// The first material alive registers the variable callback and the last one destroyed removes it.
// Variants count as well, since they run through this constructor and enter the same list.
TerrainCellMaterial::TerrainCellMaterial()
{
    Vector<TerrainCellMaterial*>& all = allCellMaterials();
    if (all.empty())
        Con::addVariableNotify(kAnisotropyVariable, VariableNotify(&onCellAnisotropyVariable));
    all.push_back(this);
}

TerrainCellMaterial::~TerrainCellMaterial()
{
    // The variants take themselves out of the shared list in their own destructors, so the search
    // for this object has to start after they are gone.
    delete mPrePassVariant;
    delete mReflectionVariant;
    clearPasses();
    Vector<TerrainCellMaterial*>& all = allCellMaterials();
    for (std::uint32_t i = 0; i < all.size(); ++i)
        if (all[i] == this)
        {
            all.erase(i);
            break;
        }
    if (all.empty())
        Con::removeVariableNotify(kAnisotropyVariable, VariableNotify(&onCellAnisotropyVariable));
}

void TerrainCellMaterial::clearPasses()
{
    for (Pass* pass : mPasses)
        delete pass;
    mPasses.clear();
}

const Vector<String>& TerrainCellMaterial::samplerNames()
{
    // Built once and shared by all shader requests: five common names and three for each of the
    // three layer slots, 14 in all. The numbered names must match those that _createPass looks up
    // later.
    static const Vector<String> sNames = []
    {
        Vector<String> names;
        for (const char* name :
             {"$baseTexMap", "$layerTex", "$macrolayerTex", "$lightMapTex", "$lightInfoBuffer"})
            names.push_back(String(name));
        for (std::uint32_t i = 0; i < kLayersPerPass; ++i)
        {
            names.push_back(layerName("$normalMap", i));
            names.push_back(layerName("$detailMap", i));
            names.push_back(layerName("$macroMap", i));
        }
        return names;
    }();
    return sNames;
}

// ---- Building the passes -------------------------------------------------------------

void TerrainCellMaterial::init(TerrainBlock* terrain, std::uint64_t layerMask, bool prePass, bool reflection,
                               bool baseOnly)
{
    mTerrain = terrain;
    mLayerMask = layerMask;
    TerrainFile* file = terrain ? terrain->getFile() : nullptr;
    Vector<LayerInfo*> layers;
    // Bits are taken from low to high, so a mask of 11 gives layers 0, 1 and 3. A layer number
    // past the file's material list gets a null material, which _createPass treats as a layer
    // without detail.
    for (std::uint32_t i = 0; i < 64; ++i)
        if (layerMask & (std::uint64_t(1) << i))
        {
            auto* layer = new LayerInfo;
            layer->layerId = i;
            layer->material = file && i < file->mMaterials.size() ? file->mMaterials[i] : nullptr;
            layers.push_back(layer);
        }

    // The old passes are about to be deleted, so a sequence of bindNextPass calls that was under
    // way starts over.
    mCurrentPass = 0;
    clearPasses();
    // _createPass shortens the list with each success, which ends the loop: four layers make a
    // pass of three and a pass of one when the shaders fit. With baseOnly an empty mask still gets
    // one pass, so a cell without layers can be drawn.
    while (!layers.empty() || (baseOnly && mPasses.empty()))
    {
        auto* pass = new Pass;
        mPasses.push_back(pass);
        if (!_createPass(layers, pass, mPasses.size() == 1, prePass, reflection, baseOnly))
        {
            // The null device makes no shaders by design: nothing to report there.
            if (GFXDevice::devicePresent())
                Con::errorLine("TerrainCellMaterial::init - Failed to create pass!");
            // The failed pass is already in mPasses and is deleted with the rest. A material
            // therefore has all its passes or none, and with none bindNextPass returns false at
            // once.
            clearPasses();
            break;
        }
        if (baseOnly)
            break;
    }
    // What remains was not taken by a pass, because of a failure or because baseOnly stopped after
    // the first one, and still belongs to this function.
    for (LayerInfo* layer : layers)
        delete layer;

    if (mPrePassVariant)
        mPrePassVariant->init(terrain, layerMask, true, false, baseOnly);
    if (mReflectionVariant)
        mReflectionVariant->init(terrain, layerMask, false, true, baseOnly);
}

TerrainCellMaterial* TerrainCellMaterial::obtainPrePassVariant()
{
    if (!mPrePassVariant)
    {
        mPrePassVariant = new TerrainCellMaterial;
        // A cell with an empty mask would get no pass at all, so the last argument asks for the
        // base pass in that case.
        mPrePassVariant->init(mTerrain, mLayerMask, true, false, mLayerMask == 0);
    }
    return mPrePassVariant;
}

TerrainCellMaterial* TerrainCellMaterial::obtainReflectionVariant()
{
    if (!mReflectionVariant)
    {
        mReflectionVariant = new TerrainCellMaterial;
        // Reflections are drawn with the base map in a single pass, whatever the number of layers.
        mReflectionVariant->init(mTerrain, mLayerMask, false, true, true);
    }
    return mReflectionVariant;
}

// On success the layers that were dealt with leave the front of the list, and pass owns those it
// uses. On failure the list keeps its layers for the caller to delete, and pass has no shader.
// baseOnly is a copy, so raising it below does not change the caller's loop.
bool TerrainCellMaterial::_createPass(Vector<LayerInfo*>& layers, Pass* pass, bool firstPass, bool prePass,
                                      bool reflection, bool baseOnly)
{
    GFXDevice* device = GFXDevice::get();
    ShaderGen* generator = ShaderGen::get();
    ShaderGenFeatureMgr* features = ShaderGenFeatureMgr::get();
    if (!device || !generator || !features)
        return false;
    const float pixelVersion = device->getPixelShaderVersion();
    if (pixelVersion < 3.0f)
        baseOnly = true;
    std::uint32_t matCount = std::min<std::uint32_t>(layers.size(), kLayersPerPass);

    MaterialManager* manager = MaterialManager::get();
    const MaterialFeatureSet* excluded = manager ? &manager->exclusionFeatures() : nullptr;
    const LightManager* lightManager = LightManager::findActive();
    const bool basicLighting = lightManager && String(lightManager->getId()) == String("BLM");
    const bool noNormalMaps = basicLighting || (excluded && excluded->hasFeature(MFT_NormalMap));
    const bool noParallax = pixelVersion < 3.0f || (excluded && excluded->hasFeature(MFT_Parallax));
    const bool secondTarget = prePass && ProcessedPrePassMaterial::lightBufferAsSecondTarget();

    Vector<LayerInfo*> taken;
    for (;;)
    {
        // The feature set is built from nothing on each try, because dropping a layer changes the
        // numbering of the features and may remove some of them.
        MaterialFeatureData data;
        MaterialFeatureSet& set = data.features;
        taken.clear();
        for (std::uint32_t i = 0; i < matCount; ++i)
            layers[i]->normalTex.free();

        set.insert(MFT_VertTransform);
        set.insert(MFT_TerrainBaseMap);
        if (!prePass)
        {
            set.insert(MFT_RTLighting);
            set.insert(MFT_HDROut);
        }
        else
        {
            set.insert(MFT_EyeSpaceDepthOut);
            set.insert(MFT_PrePassConditioner);
            if (secondTarget)
                set.insert(MFT_RenderTarget1_Zero);
        }
        // These two cases do their lighting and fog while drawing the ground, without a separate
        // lighting step.
        if (reflection || basicLighting)
        {
            set.insert(MFT_Fog);
            set.insert(MFT_ForwardShading);
        }
        if (basicLighting)
            set.insert(MFT_TerrainLightMap);
        if (!firstPass)
            set.insert(MFT_TerrainAdditive);

        if (!baseOnly)
            for (std::uint32_t i = 0; i < matCount; ++i)
            {
                LayerInfo* layer = layers[i];
                const TerrainMaterial* material = layer->material;
                // A layer that cannot show still takes its slot.
                if (!material || material->getDetailSize() <= 0.0f || material->getDetailDistance() <= 0.0f ||
                    material->getDetailMap().isEmpty())
                    continue;
                // The slot counts the layers that show, not their place in the list. If layers 4,
                // 7 and 9 are offered and 7 has no detail, 4 gets slot 0 and 9 gets slot 1, hence
                // $detailMap0 and $detailMap1.
                const std::int32_t n = std::int32_t(taken.size());
                if (material->getMacroSize() > 0.0f && material->getMacroDistance() > 0.0f &&
                    !material->getMacroMap().isEmpty())
                    set.insert(MFT_TerrainMacroMap, n);
                set.insert(MFT_TerrainDetailMap, n);
                taken.push_back(layer);
                if (!noNormalMaps && !material->getNormalMap().isEmpty())
                {
                    // The normal map is loaded before the shader is made, unlike the other
                    // textures, because its format decides whether the feature for DXT5 normals
                    // goes into the set.
                    set.insert(MFT_TerrainNormalMap, n);
                    (void)layer->normalTex.setFromFile(
                        material->getNormalMap(), &GFXDefaultStaticNormalMapProfile,
                        String("TerrainCellMaterial::_createPass() - NormalMap"));
                    if (layer->normalTex && layer->normalTex->getFormat() == GFXFormatDXT5)
                        set.insert(MFT_IsDXTnm, n);
                    if (!noParallax && material->getParallaxScale() > 0.0f && !material->useSideProjection())
                        set.insert(MFT_TerrainParallaxMap, n);
                }
                if (material->useSideProjection())
                    set.insert(MFT_TerrainSideProject, n);
            }

        // What the set needs of the device, feature by feature at its index.
        std::int32_t textures = 0;
        std::int32_t registers = 0;
        for (std::uint32_t i = 0; i < set.getCount(); ++i)
        {
            std::int32_t index = -1;
            const MaterialFeatureType* kind = set.getAt(i, &index);
            ShaderFeature* feature = kind ? features->getByType(*kind) : nullptr;
            if (!feature)
                continue;
            // The index tells the feature which layer slot is meant while its cost is asked. It is
            // put back to 0 afterwards, so the next user of the same feature object does not
            // inherit it.
            feature->setProcessIndex(index);
            const ShaderFeature::Resources counts = feature->resourceCounts(data);
            feature->setProcessIndex(0);
            textures += counts.numTex;
            registers += counts.numTexReg;
        }
        GFXShader* shader = nullptr;
        // The sampler test is strict: with 16 samplers a pass may use 15. A set over either limit
        // leaves shader null and takes the same way as a failed compile.
        if (textures < std::int32_t(device->samplerCount()) && registers <= kMaxTexCoordRegisters)
        {
            // A pass of several layers that does not compile is expected on
            // smaller cards and retried with fewer, so only a single layer's
            // failure is worth an error. Whoever compiles next finds the
            // switches as they were.
            GFXShader::CompileReportFlags& report = GFXShader::compileReportFlags();
            const GFXShader::CompileReportFlags before = report;
            report = {matCount == 1, true};
            shader = generator->getShader(data, const_cast<GFXVertexLayout*>(TerrainCellVertex::getLayout()),
                                          nullptr, samplerNames());
            report = before;
        }
        if (shader)
        {
            pass->shader = shader;
            pass->features = data;
            break;
        }
        // With one layer or none there is nothing more to drop, so the failure is final.
        if (matCount < 2)
        {
            for (std::uint32_t i = 0; i < matCount && i < layers.size(); ++i)
                layers[i]->normalTex.free();
            return false;
        }
        // Drops half the layers, rounded down, so three become two and two become one. Those left
        // out stay in the list for the next pass.
        matCount -= matCount / 2;
    }

    pass->consts = pass->shader->allocConstBuffer();
    // Relies on kPassConstNames having the order of PassConst. The shader need not use every
    // constant, which is why sampler handles go through samplerRegister before use.
    for (std::uint32_t i = 0; i < PassConstCount; ++i)
        pass->constHandles[i] = pass->shader->getShaderConstHandle(String(kPassConstNames[i]));

    GFXStateBlockSpec& desc = pass->stateDesc;
    if (!firstPass)
    {
        // Later passes are mixed by their alpha over what the earlier ones drew. In the pre-pass
        // they write red and green, leaving blue and alpha as the first pass set them.
        desc.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
        desc.blendOp = GFXBlendOpAdd;
        if (prePass)
            desc.setChannelWrites(true, true, false, false);
    }
    const bool prePassInUse = manager && manager->isPrePassActive();
    // When a pre-pass has already laid down depth, the main passes test against it and need not
    // write it. The pre-pass itself and reflections have no such depth to build on, so they write
    // their own.
    desc.setDepth(true, !(prePassInUse && !prePass && !reflection));
    desc.samplersDefined = true;
    for (PassConst wrapped : {BaseTexMap, LightMapTex})
        if (const std::int32_t reg = samplerRegister(pass->constHandles[wrapped]); reg >= 0)
        {
            GFXSamplerStateSpec& sampler = desc.samplers[reg];
            sampler = GFXSamplerStateSpec::wrapLinearModulate();
            sampler.addressModeW = GFXAddressWrap;
            sampler.minFilter = sampler.magFilter = sampler.mipFilter = GFXTextureFilterLinear;
            sampler.maxAnisotropy = 1;
        }
    // Point filtering hands over texels unmixed. Between layer numbers 2 and 6 a linear filter
    // would produce 4, which is a different layer.
    for (PassConst clamped : {LayerTex, LightInfoBuffer})
        if (const std::int32_t reg = samplerRegister(pass->constHandles[clamped]); reg >= 0)
        {
            GFXSamplerStateSpec& sampler = desc.samplers[reg];
            sampler = GFXSamplerStateSpec::clampPointModulate();
            sampler.addressModeW = GFXAddressClamp;
            sampler.minFilter = sampler.magFilter = sampler.mipFilter = GFXTextureFilterPoint;
        }

    // taken[n] has to meet the names ending in n, since that slot number went into the feature set
    // above.
    for (std::uint32_t n = 0; n < taken.size(); ++n)
    {
        LayerInfo* layer = taken[n];
        GFXShader* shader = pass->shader;
        layer->detailInfoVConst = shader->getShaderConstHandle(layerName("$detailScaleAndFade", n));
        layer->detailInfoPConst = shader->getShaderConstHandle(layerName("$detailIdStrengthParallax", n));
        layer->detailTexConst = shader->getShaderConstHandle(layerName("$detailMap", n));
        // The texture is loaded when the finished shader has a sampler for it, which saves memory
        // for maps it does not read. The macro map follows the same rule.
        if (validHandle(layer->detailTexConst))
            (void)layer->detailTex.setFromFile(layer->material->getDetailMap(),
                                               &GFXDefaultStaticDiffuseProfile,
                                               String("TerrainCellMaterial::_createPass() - DetailMap"));
        layer->macroInfoVConst = shader->getShaderConstHandle(layerName("$macroScaleAndFade", n));
        layer->macroInfoPConst = shader->getShaderConstHandle(layerName("$macroIdStrengthParallax", n));
        layer->macroTexConst = shader->getShaderConstHandle(layerName("$macroMap", n));
        if (validHandle(layer->macroTexConst))
            (void)layer->macroTex.setFromFile(layer->material->getMacroMap(), &GFXDefaultStaticDiffuseProfile,
                                              String("TerrainCellMaterial::_createPass() - MacroMap"));
        layer->normalTexConst = shader->getShaderConstHandle(layerName("$normalMap", n));
    }

    // The first matCount layers leave the list: the ones the pass took are
    // its own, the others (without detail) go.
    for (std::uint32_t i = 0; i < matCount; ++i)
    {
        // Erasing moves the next layer to the front, so index 0 is right on each turn. As the list
        // and taken share one order, pass->layers ends up in slot order too.
        LayerInfo* layer = layers[0];
        layers.erase(std::uint32_t(0));
        if (std::find(taken.begin(), taken.end(), layer) != taken.end())
            pass->layers.push_back(layer);
        else
            delete layer;
    }

    if (prePass)
    {
        const GFXStateBlockSpec& stencil = ProcessedPrePassMaterial::stencilPlain();
        desc.overlay(stencil);
    }
    // A mirrored view turns the winding of the triangles round, so the faces to drop are the
    // opposite ones.
    if (reflection)
        desc.setCulling(GFXCullCW);
    // Comes last because the state blocks are made from stateDesc, which has to be complete by
    // now.
    buildStateBlocks(*pass);
    return true;
}

// Works from the description and handles kept in the pass, so it can run again after a change of
// anisotropy without a new shader. Both blocks are replaced, and they differ in fill mode alone.
void TerrainCellMaterial::buildStateBlocks(Pass& pass)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    const std::int32_t anisotropy = defaultAnisotropy();
    for (std::uint32_t n = 0; n < pass.layers.size(); ++n)
        for (GFXShaderConstHandle* handle :
             {pass.layers[n]->detailTexConst, pass.layers[n]->macroTexConst, pass.layers[n]->normalTexConst})
            if (const std::int32_t reg = samplerRegister(handle); reg >= 0)
                setLayerSampler(pass.stateDesc.samplers[reg], anisotropy);
    pass.stateDesc.fillMode = GFXFillSolid;
    pass.stateBlock = device->acquireStateBlock(pass.stateDesc);
    GFXStateBlockSpec wireframe = pass.stateDesc;
    wireframe.fillMode = GFXFillWireframe;
    pass.wireframeStateBlock = device->acquireStateBlock(wireframe);
}

void TerrainCellMaterial::onAnisotropyChanged()
{
    // Variants are in the list themselves, so their passes are reached without going through their
    // owners.
    for (TerrainCellMaterial* material : allCellMaterials())
        for (Pass* pass : material->mPasses)
            buildStateBlocks(*pass);
}

// ---- Drawing -----------------------------------------------------------------------------

void TerrainCellMaterial::setViewTransforms(const MatrixF& objectToWorld, const MatrixF& worldToCamera,
                                            const MatrixF& projection, float farPlane)
{
    // Matrices apply from right to left: object to world, then to camera, then the projection. The
    // inverses below are taken on copies, because inverse() works in place and the originals are
    // still needed.
    const MatrixF worldView = worldToCamera * objectToWorld;
    const MatrixF modelview = projection * worldView;
    MatrixF viewToObj = worldView;
    viewToObj.inverse();
    MatrixF cameraToWorld = worldToCamera;
    cameraToWorld.inverse();
    const Point3F eyeWorld = cameraToWorld.getPosition();
    MatrixF worldToObj = objectToWorld;
    worldToObj.inverse();
    Point3F eyeObject;
    worldToObj.mulP(eyeWorld, eyeObject);
    // Column 1 is the camera's viewing direction. It is scaled to a length of 1 / farPlane, 0.001
    // for a far plane at 1000, so a depth measured along it runs from 0 to 1. A zero vector or a
    // far plane of 0 or less skips the scaling and its division.
    Point3F forward = cameraToWorld.getColumn3F(1);
    const float length = forward.length();
    if (length > 0.0f && farPlane > 0.0f)
        forward *= 1.0f / (length * farPlane);

    for (Pass* pass : mPasses)
    {
        // The values stay in each pass's own constant buffer, so one call serves the whole run of
        // bindNextPass calls.
        GFXShaderConstBuffer* consts = pass->consts.getPointer();
        if (!consts)
            continue;
        GFXShaderConstHandle* const* h = pass->constHandles;
        consts->set(h[ModelView], modelview, GFXSCT_Float4x4);
        consts->set(h[WorldViewOnly], worldView, GFXSCT_Float4x4);
        consts->set(h[ViewToObj], viewToObj, GFXSCT_Float4x4);
        consts->set(h[EyePosWorld], eyeWorld);
        consts->set(h[EyePos], eyeObject);
        consts->set(h[ObjTrans], objectToWorld, GFXSCT_Float4x4);
        consts->set(h[WorldToObj], worldToObj, GFXSCT_Float4x4);
        consts->set(h[VEye], forward);
    }
}

void TerrainCellMaterial::applyLayerConstants(Pass& pass)
{
    GFXShaderConstBuffer* consts = pass.consts.getPointer();
    TerrainFile* file = mTerrain ? mTerrain->getFile() : nullptr;
    if (!consts || !file)
        return;
    const float width = float(file->getSize()) * mTerrain->getSquareSize();
    const float detailScalePref = TerrainBlock::smDetailScale;
    for (LayerInfo* layer : pass.layers)
    {
        const TerrainMaterial* material = layer->material;
        if (!material)
            continue;
        const auto scaleAndFade = [&](float size, float distance)
        {
            // The scale is how often the texture repeats across the terrain: 256 samples of 2
            // units are 512 wide, and a detail size of 4 gives 128. With a preference of 1 and a
            // distance of 50 the fade is 50 and its inverse 0.02. Values close to zero get fixed
            // results instead of a division.
            const float scale = std::fabs(size) < 1e-6f ? 1.0f : width / size;
            const float fade = detailScalePref * distance;
            return Point4F(scale, -scale, fade, std::fabs(fade) < 1e-6f ? 0.0f : 1.0f / fade);
        };
        consts->set(layer->detailInfoVConst,
                    scaleAndFade(material->getDetailSize(), material->getDetailDistance()));
        // The id is the layer's number in the terrain, not its slot in the pass; in slot 1 it may
        // well be 9.
        consts->set(layer->detailInfoPConst, Point3F(float(layer->layerId), material->getDetailStrength(),
                                                     material->getParallaxScale()));
        consts->set(layer->macroInfoVConst,
                    scaleAndFade(material->getMacroSize(), material->getMacroDistance()));
        consts->set(layer->macroInfoPConst,
                    Point3F(float(layer->layerId), material->getMacroStrength(), 0.0f));
    }
}

bool TerrainCellMaterial::bindNextPass(SceneRenderState* state, const MaterialSceneData& sceneData)
{
    GFXDevice* device = GFXDevice::get();
    // Running out of passes ends the sequence and rewinds it for the next draw. A caller that
    // stops before getting false leaves the counter where it was, and the next call goes on from
    // there.
    if (mCurrentPass >= mPasses.size() || !device || !mTerrain)
    {
        mCurrentPass = 0;
        return false;
    }
    Pass& pass = *mPasses[mCurrentPass];
    GFXShaderConstHandle* const* h = pass.constHandles;
    GFXShaderConstBuffer* consts = pass.consts.getPointer();
    applyLayerConstants(pass);

    const auto bindSampler = [&](GFXShaderConstHandle* handle, GFXTextureObject* texture)
    {
        // A texture whose sampler the shader does not have is skipped, so the calls below need not
        // know which features the pass was built with.
        if (const std::int32_t reg = samplerRegister(handle); reg >= 0)
            device->bindTexture(std::uint32_t(reg), texture);
    };
    bindSampler(h[BaseTexMap], mTerrain->getBaseTex().getPointer());
    bindSampler(h[LayerTex], mTerrain->getLayerTex().getPointer());
    if (validHandle(h[LightMapTex]))
        bindSampler(h[LightMapTex], mTerrain->getLightMapTex().getPointer());

    device->setStateBlock(sceneData.wireframe ? pass.wireframeStateBlock : pass.stateBlock);
    device->bindShader(pass.shader);
    // The device gets the buffer here, while light, terrain and fog values are still written into
    // it below. They must all be in before the caller draws.
    device->setShaderConstBuffer(consts);

    // The lights are told the number of the pass being bound, so the counter may not move until
    // the end of the function.
    if (LightManager* lightManager = LightManager::findActive())
        lightManager->applyPassLightConstants(nullptr, nullptr, sceneData, state, mCurrentPass, consts);

    for (LayerInfo* layer : pass.layers)
    {
        bindSampler(layer->detailTexConst, layer->detailTex.getPointer());
        bindSampler(layer->macroTexConst, layer->macroTex.getPointer());
        bindSampler(layer->normalTexConst, layer->normalTex.getPointer());
    }

    if (consts)
    {
        const TerrainFile* file = mTerrain->getFile();
        const GFXTextureObject* layerTex = mTerrain->getLayerTex().getPointer();
        consts->set(h[LayerSize], layerTex ? float(layerTex->getWidth()) : 0.0f);
        const float width = file ? float(file->getSize()) * mTerrain->getSquareSize() : 0.0f;
        // Turns object space positions into 0 to 1 across the terrain: a width of 512 gives 1 /
        // 512. Without a file it is 0 instead of a division by zero.
        consts->set(h[OneOverTerrainSize], width > 0.0f ? 1.0f / width : 0.0f);
        consts->set(h[SquareSize], mTerrain->getSquareSize());
        consts->set(h[FogData],
                    Point3F(sceneData.fogDensity, sceneData.fogDensityOffset, sceneData.fogHeightFalloff));
        consts->set(h[FogColor], sceneData.fogColor);
    }

    if (validHandle(h[LightInfoBuffer]) && validHandle(h[LightInfoParams]))
    {
        // Looked up on first need and kept. While the target does not exist yet, the lookup is
        // tried again with each pass that reads the buffer.
        if (!mLightInfoTarget)
            mLightInfoTarget = NamedTexTarget::lookup(String("lightinfo"));
        if (NamedTexTarget* target = mLightInfoTarget.getPointer())
            if (GFXTextureObject* texture = target->getTexture(0))
            {
                bindSampler(h[LightInfoBuffer], texture);
                const RectI& viewport = target->getViewport();
                const float w = float(texture->getWidth());
                const float hgt = float(texture->getHeight());
                // The viewport is passed as fractions of the texture: 640 x 360 at the origin of a
                // 1280 x 720 texture gives (0, 0, 0.5, 0.5). The shader can then find its texel
                // when the view fills part of the target.
                if (consts && w > 0.0f && hgt > 0.0f)
                    consts->set(h[LightInfoParams], Point4F(viewport.point.x / w, viewport.point.y / hgt,
                                                            viewport.extent.x / w, viewport.extent.y / hgt));
            }
    }

    ++mCurrentPass;
    return true;
}
