// The shared part of processed materials: stage textures, state blocks,
// sort text and the pass record.
#include "materials/processedMaterial.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/sim/cubemapData.h"
#include "lighting/lightManager.h"
#include "materials/material.h"
#include "materials/materialFeatureTypes.h"
#include "materials/materialManager.h"
#include "materials/materialSceneData.h"
#include "materials/namedTexTarget.h"
#include "scene/sceneRenderState.h"

// ---- Stage textures and passes ----------------------------------------------------------

void StageTextures::setTex(const MaterialFeatureType& kind, GFXTextureObject* texture)
{
    // Null removes the entry instead of storing an empty handle, so hasTex, getKinds and empty
    // agree on what the stage holds. The key is the kind's address, so a kind must be one
    // long-lived object and not a copy.
    if (!texture)
    {
        mTextures.erase(&kind);
        return;
    }
    // The stored handle keeps the texture alive. loadStageTextures passes a pointer out of a
    // temporary handle that is gone once the call ends.
    mTextures[&kind] = GFXTexHandle(texture);
}

GFXTextureObject* StageTextures::getTex(const MaterialFeatureType& kind) const
{
    // Uses find because operator[] would insert an empty entry for a missing kind, and empty()
    // would then be false.
    const auto found = mTextures.find(&kind);
    return found == mTextures.end() ? nullptr : found->second.getPointer();
}

Vector<const MaterialFeatureType*> StageTextures::getKinds() const
{
    Vector<const MaterialFeatureType*> kinds;
    // The map is unordered and keyed by address, so the order of the kinds may differ between runs
    // and callers must not rely on it.
    for (const auto& entry : mTextures)
        kinds.push_back(entry.first);
    return kinds;
}

// The constructor calls this too. A virtual call made there runs this version, not a derived
// class's override, so a derived pass has to initialise its own members.
void RenderPassData::reset()
{
    for (std::uint32_t i = 0; i < TexSlotCount; ++i)
    {
        texSlots[i].texObject = nullptr;
        texSlots[i].texTarget = nullptr;
        texKinds[i] = StageTexKind::Plain;
        samplerNames[i] = String();
    }
    cubemap = nullptr;
    numTex = 0;
    numTexReg = 0;
    stageNum = 0;
    glow = false;
    blendOp = Material::None;
    featureData.features.clear();
    featureData.materialFeatures.clear();
    for (GFXStateBlockRef& block : renderStates)
        block = nullptr;
}

String RenderPassData::describe() const
{
    String text;
    char line[512];
    for (std::uint32_t i = 0; i < TexSlotCount; ++i)
    {
        const char* name = nullptr;
        // Holds the text that name points into, so it must live until the line has been formatted.
        String held;
        // The kind decides where the name comes from. A named-target unit whose target is gone
        // still gets a line, with null_texTarget; a cube unit without a cubemap falls through to
        // the texture test.
        if (texKinds[i] == StageTexKind::NamedTarget)
        {
            NamedTexTarget* target = texSlots[i].texTarget.getPointer();
            held = target ? target->getName() : String("null_texTarget");
            name = held.c_str();
        }
        else if (texKinds[i] == StageTexKind::Cube && !cubemap.isNull())
        {
            held = cubemap->getPath();
            name = held.c_str();
        }
        else if (!texSlots[i].texObject.isNull())
        {
            held = texSlots[i].texObject->mPath;
            name = held.c_str();
        }
        // Units filled at draw time, such as a light map, usually have nothing stored here and so
        // add no line.
        if (!name)
            continue;
        // A diffuse map in unit 0 gives a line like "TexSlot 0: 0, art/wall". Output is cut at 511
        // characters, so a very long path also loses its line end.
        std::snprintf(line, sizeof(line), "TexSlot %d: %d, %s\n", static_cast<int>(i),
                      static_cast<int>(texKinds[i]), name);
        text += line;
    }
    // Null until createPassStateBlocks has run, in which case the text lists only the textures.
    if (!renderStates[0].isNull())
        text += renderStates[0]->description().describe();
    return text;
}

// ---- Processed material -----------------------------------------------------------------

ProcessedMaterial::~ProcessedMaterial()
{
    // The list holds plain pointers and owns them, so each pass added must come from new and
    // appear only once.
    for (RenderPassData* pass : mPasses)
        delete pass;
    mPasses.clear();
}

void ProcessedMaterial::applyBuffers(GFXVertexBufferRef* vertexBuffer, GFXPrimitiveBufferRef* primitiveBuffer)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    device->bindVertexBuffer(vertexBuffer ? vertexBuffer->getPointer() : nullptr, 0, 0);
    device->bindPrimitiveBuffer(primitiveBuffer ? primitiveBuffer->getPointer() : nullptr);
}

String ProcessedMaterial::getTexturePath(const String& fileName) const
{
    // With a material folder of "art/", "wall" becomes "art/wall", while "core/art/missingTexture"
    // is returned as it is. No separator is added, so the material's path has to end in one.
    if (std::strchr(fileName.c_str(), '/') || !mMaterial)
        return fileName;
    return mMaterial->getPath() + fileName;
}

GFXTexHandle ProcessedMaterial::_createTexture(const char* fileName, GFXTexProfile* profile)
{
    GFXTexHandle handle;
    if (!fileName || !*fileName)
        return handle;
    char description[128];
    std::snprintf(description, sizeof(description), "%s() - NA (line %d)",
                  "ProcessedMaterial::_createTexture", 174);
    // On failure the handle is set to null, so callers need only test the pointer.
    if (!handle.setFromFile(getTexturePath(String(fileName)), profile, String(description)))
        handle = nullptr;
    return handle;
}

void ProcessedMaterial::loadStageTextures()
{
    if (mTexturesLoaded || !mMaterial)
        return;
    // Set before loading, so a map that fails is neither tried nor logged again on a later call.
    // Without a material the flag stays clear and a later call can still load.
    mTexturesLoaded = true;

    struct MapField
    {
        String Material::*field;
        const MaterialFeatureType* kind;
        GFXTexProfile* profile;
        /// The word naming the map in the error text.
        const char* mapWord;
    };
    // Order of the material's fields; a failed diffuse map alone has a
    // replacement.
    const MapField fields[] = {
        {nullptr, &MFT_DiffuseMap, &GFXDefaultStaticDiffuseProfile, "diffuse"},
        {nullptr, &MFT_OverlayMap, &GFXDefaultStaticDiffuseProfile, "overlay"},
        {nullptr, &MFT_LightMap, &GFXDefaultStaticDiffuseProfile, "light"},
        {nullptr, &MFT_ToneMap, &GFXDefaultStaticDiffuseProfile, "tone"},
        {nullptr, &MFT_DetailMap, &GFXDefaultStaticDiffuseProfile, "detail"},
        {nullptr, &MFT_NormalMap, &GFXDefaultStaticNormalMapProfile, "normal"},
        {nullptr, &MFT_DetailNormalMap, &GFXDefaultStaticNormalMapProfile, "normal"},
        {nullptr, &MFT_SpecularMap, &GFXDefaultStaticDiffuseProfile, "specular"},
        {nullptr, &MFT_EnvMap, &GFXDefaultStaticDiffuseProfile, "environment"},
    };
    // Runs parallel to fields: entry f here must be the same map as entry f there. Each entry
    // points to an array with one file name per stage, so adding a map means extending both lists
    // at the same position.
    const String* names[] = {
        mMaterial->mDiffuseMapFilename,      mMaterial->mOverlayMapFilename,  mMaterial->mLightMapFilename,
        mMaterial->mToneMapFilename,         mMaterial->mDetailMapFilename,   mMaterial->mNormalMapFilename,
        mMaterial->mDetailNormalMapFilename, mMaterial->mSpecularMapFilename, mMaterial->mEnvMapFilename};

    for (std::uint32_t stage = 0; stage < Material::MaxStages; ++stage)
    {
        StageTextures& textures = mStages[stage];
        for (std::uint32_t f = 0; f < sizeof(fields) / sizeof(fields[0]); ++f)
        {
            const String& name = names[f][stage];
            if (name.isEmpty())
                continue;
            // A failed load passes null, which removes the kind. That is why hasTex on the next
            // line can tell success from failure.
            textures.setTex(*fields[f].kind, _createTexture(name.c_str(), fields[f].profile).getPointer());
            if (textures.hasTex(*fields[f].kind))
                continue;
            mMaterial->logError("Failed to load %s map %s for stage %i", fields[f].mapWord,
                                getTexturePath(name).c_str(), static_cast<int>(stage));
            // The replacement is stored under the diffuse kind, so the passes are built as if the
            // real map had loaded. If it fails as well, the stage is left without a diffuse map
            // and nothing more is logged.
            if (fields[f].kind == &MFT_DiffuseMap)
            {
                const char* missing = Con::getVariableText("$pref::Video::missingTexturePath");
                const String missingPath =
                    (missing && *missing) ? String(missing) : String("core/art/missingTexture");
                textures.setTex(MFT_DiffuseMap,
                                _createTexture(missingPath.c_str(), fields[f].profile).getPointer());
            }
        }
    }

    CubemapData* cubemap = nullptr;
    // A name that finds no object, or an object of another class, leaves cubemap null. The null is
    // still handed to the material, which replaces any earlier cubemap.
    if (!mMaterial->mCubemapName.isEmpty())
        cubemap = dynamic_cast<CubemapData*>(Sim::lookupObject(mMaterial->mCubemapName.c_str()));
    mMaterial->setCubemap(cubemap);
    if (cubemap)
    {
        // The map has to be created before its pointer is read. StageTextures keeps only that
        // plain pointer and no reference, so the CubemapData must keep the cubemap alive.
        cubemap->createMap();
        mStages[0].setCubemap(cubemap->mCubemap.getPointer());
        if (!mStages[0].getCubemap())
            mMaterial->logError("Failed to load cubemap");
    }
}

// The result is source times its factor plus destination times its factor. With source 0.5, source
// alpha 0.5 and destination 0.8, Mul gives 0.4, Add 1.3 before clamping, AddAlpha 1.05 before
// clamping and the default 0.65.
void ProcessedMaterial::blendFactors(std::int32_t blendOp, GFXBlend& source, GFXBlend& dest)
{
    switch (blendOp)
    {
    case Material::Mul:
        source = GFXBlendDestColor;
        dest = GFXBlendZero;
        break;
    case Material::Add:
        source = GFXBlendOne;
        dest = GFXBlendOne;
        break;
    case Material::AddAlpha:
        source = GFXBlendSrcAlpha;
        dest = GFXBlendOne;
        break;
    default: // None, Sub and LerpAlpha blend by source alpha.
        source = GFXBlendSrcAlpha;
        dest = GFXBlendInvSrcAlpha;
        break;
    }
}

// Fills three partial descriptions for createPassStateBlocks to layer. Each marks only the groups
// it sets as defined, so the merges leave the other groups alone.
void ProcessedMaterial::initStateBlockTemplates(GFXStateBlockSpec& translucent, GFXStateBlockSpec& glow,
                                                GFXStateBlockSpec& reflect)
{
    translucent.blendDefined = true;
    // The factors are filled in even for None, but blending itself then stays off.
    translucent.blendEnable = mMaterial->mTranslucentBlendOp != Material::None;
    blendFactors(mMaterial->mTranslucentBlendOp, translucent.blendSrc, translucent.blendDest);
    translucent.zDefined = true;
    translucent.zWriteEnable = mMaterial->mTranslucentZWrite;
    translucent.alphaDefined = true;
    translucent.alphaTestEnable = mMaterial->mAlphaTest;
    translucent.alphaTestRef = mMaterial->mAlphaRef;
    // A pixel is kept when its alpha is at least the reference: with 128, alpha 128 passes and 127
    // is dropped.
    translucent.alphaTestFunc = GFXCmpGreaterEqual;
    translucent.samplersDefined = true;
    translucent.samplers[0].textureColorOp = GFXTOPModulate;
    translucent.samplers[0].alphaOp = GFXTOPModulate;
    translucent.samplers[0].alphaArg1 = GFXTATexture;
    translucent.samplers[0].alphaArg2 = GFXTADiffuse;

    // Merged after the translucent template, so the glow bin writes no depth even when
    // mTranslucentZWrite is set.
    glow.zDefined = true;
    glow.zWriteEnable = false;

    reflect.cullDefined = true;
    // Reflections draw mirrored geometry.
    reflect.cullMode = mMaterial->isDoubleSided() ? GFXCullNone : GFXCullCW;
}

void ProcessedMaterial::initPassStateBlockDesc(RenderPassData* pass, GFXStateBlockSpec& desc)
{
    // This description is merged over the templates, so a group is defined only when the pass
    // needs it. A pass with None leaves the translucent template's blending in force, and a
    // single-sided material keeps the reflection cull mode.
    if (pass->blendOp != Material::None)
    {
        desc.blendDefined = true;
        desc.blendEnable = true;
        blendFactors(pass->blendOp, desc.blendSrc, desc.blendDest);
    }
    if (mMaterial->isDoubleSided())
    {
        desc.cullDefined = true;
        desc.cullMode = GFXCullNone;
    }
    if (mMaterial->mAlphaTest)
    {
        desc.alphaDefined = true;
        desc.alphaTestEnable = true;
        desc.alphaTestRef = mMaterial->mAlphaRef;
        desc.alphaTestFunc = GFXCmpGreaterEqual;
    }

    desc.samplersDefined = true;
    // A value of 1 means plain linear filtering. The stage number is checked before it indexes
    // mUseAnisotropic, and a manager default of 0 or less is raised to 1.
    std::uint32_t anisotropy = 1;
    MaterialManager* manager = MaterialManager::get();
    if (manager && pass->stageNum < Material::MaxStages && mMaterial->mUseAnisotropic[pass->stageNum])
        anisotropy = static_cast<std::uint32_t>(std::max(manager->getDefaultAnisotropy(), 1));
    for (std::uint32_t i = 0; i < pass->numTex && i < RenderPassData::TexSlotCount; ++i)
    {
        GFXSamplerStateSpec& sampler = desc.samplers[i];
        switch (pass->texKinds[i])
        {
        case StageTexKind::Cube:
        case StageTexKind::DynamicCube:
        case StageTexKind::NormalizeCube:
            // Clamping keeps filtering from wrapping round to the opposite edge of a cube face,
            // which would show as seams.
            sampler.addressModeU = GFXAddressClamp;
            sampler.addressModeV = GFXAddressClamp;
            sampler.addressModeW = GFXAddressClamp;
            break;
        case StageTexKind::NamedTarget:
            // The target's sampler state replaces the whole entry. If the target is gone, the
            // sampler keeps its defaults.
            if (NamedTexTarget* target = pass->texSlots[i].texTarget.getPointer())
                sampler = target->getSamplerState();
            break;
        default:
            sampler.textureColorOp = GFXTOPModulate;
            sampler.addressModeU = GFXAddressWrap;
            sampler.addressModeV = GFXAddressWrap;
            if (anisotropy > 1)
            {
                sampler.minFilter = GFXTextureFilterAnisotropic;
                sampler.magFilter = GFXTextureFilterAnisotropic;
                sampler.maxAnisotropy = anisotropy;
            }
            else
            {
                sampler.minFilter = GFXTextureFilterLinear;
                sampler.magFilter = GFXTextureFilterLinear;
            }
            break;
        }
    }

    // The depth buffer already holds the pre-pass depth.
    if (manager && manager->isPrePassActive() && !mFeatures.hasFeature(MFT_ForwardShading))
    {
        desc.zDefined = true;
        desc.zWriteEnable = false;
    }
    // Merged last, so the settings given through addStateBlockDesc override those derived from the
    // material above.
    desc.overlay(mUserStateBlock);
}

void ProcessedMaterial::createPassStateBlocks(RenderPassData* pass)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || !pass)
        return;
    GFXStateBlockSpec translucent;
    GFXStateBlockSpec glow;
    GFXStateBlockSpec reflect;
    GFXStateBlockSpec passDesc;
    initStateBlockTemplates(translucent, glow, reflect);
    initPassStateBlockDesc(pass, passDesc);
    // The bits of i are those getRenderStateIndex adds up, so the two methods must change
    // together. Index 5, for example, is a reflection in the glow bin: the reflect template, then
    // glow, then the pass. Later merges win where groups overlap.
    for (std::uint32_t i = 0; i < RenderPassData::StateCount; ++i)
    {
        GFXStateBlockSpec desc;
        if (i & 1u)
            desc.overlay(reflect);
        if (i & 2u)
            desc.overlay(translucent);
        if (i & 4u)
            desc.overlay(glow);
        desc.overlay(passDesc);
        // A merge never carries fixed-function lighting; the pass decides it.
        desc.ffLighting = passDesc.ffLighting;
        // Set directly after the merges, so nothing in the templates or the pass can undo
        // wireframe.
        if (i & 8u)
            desc.fillMode = GFXFillWireframe;
        // All sixteen blocks are made up front, so a draw only has to pick an index.
        pass->renderStates[i] = device->acquireStateBlock(desc);
    }
}

void ProcessedMaterial::createAllStateBlocks()
{
    // The merged descriptions are not kept, so a changed user state block takes effect only when
    // this runs again, as updateStateBlocks does.
    for (RenderPassData* pass : mPasses)
        createPassStateBlocks(pass);
}

std::uint32_t ProcessedMaterial::getRenderStateIndex(const SceneRenderState* state,
                                                     const MaterialSceneData& sceneData)
{
    // Each bit is added at most once, so the index stays within 0 to 15 and fits renderStates. A
    // translucent material in the glow bin of a reflection pass gives 4 + 1 + 2 = 7, and wireframe
    // makes it 15.
    std::uint32_t index = sceneData.binKind == MaterialSceneData::Glow ? 4u : 0u;
    if (state && state->isReflectPass())
        index += 1;
    // The pre-pass bin leaves the translucent bit out, so the translucent template's blending and
    // depth settings are not used there.
    if (sceneData.binKind != MaterialSceneData::PrePass && mMaterial && mMaterial->isTranslucent())
        index += 2;
    if (sceneData.wireframe)
        index += 8;
    return index;
}

void ProcessedMaterial::bindRenderState(SceneRenderState* state, const MaterialSceneData& sceneData,
                                        std::uint32_t pass)
{
    RenderPassData* data = getPass(pass);
    GFXDevice* device = GFXDevice::get();
    if (!data || !device)
        return;
    device->setStateBlock(data->renderStates[getRenderStateIndex(state, sceneData)].getPointer());
}

void ProcessedMaterial::buildSortText()
{
    char head[512];
    // A material without a name prints as empty quotes, and a missing material also gets id 0, so
    // the text can always be built.
    const InternedString name = mMaterial ? mMaterial->getName() : InternedString();
    std::snprintf(head, sizeof(head), "Material: '%s', %d\n", name.isNull() ? "" : name.c_str(),
                  mMaterial ? static_cast<int>(mMaterial->getId()) : 0);
    // Assigned, not appended, so a rebuild starts afresh. The passes follow in draw order, and
    // their state blocks should exist by now for describe to include them.
    mSortText = String(head);
    for (RenderPassData* pass : mPasses)
        mSortText += pass->describe();
}

bool ProcessedMaterial::lightManagerClaims(SceneRenderState* state, const MaterialSceneData& sceneData,
                                           std::int32_t kind, std::uint32_t unit,
                                           GFXShaderConstBuffer* buffer, PassConstHandles* handles)
{
    LightManager* manager = LightManager::findActive();
    // Without an active manager the answer is false, and the caller goes on to its own binding.
    return manager && manager->bindLightTexture(sceneData, kind, unit, buffer, handles);
}

namespace
{
/// The viewport drawn into as a share of the back buffer's copy (the whole
/// target, possibly scaled), with the Direct3D 9 half texel of the copy: a
/// view that fills only part of the canvas reads what lies behind it.
void setBackBufferViewport(GFXShaderConstHandle* rtParams, GFXShaderConstBuffer* buffer,
                           const GFXTextureObject* copy)
{
    GFXDevice* device = GFXDevice::get();
    GFXTarget* target = device ? device->getActiveRenderTarget() : nullptr;
    // A shader that does not use the constant has no valid handle, so there is nothing to set.
    if (!rtParams || !rtParams->isValid() || !buffer || !copy || !target)
        return;
    const Point2I size = target->getSize();
    // These sizes are divisors below, so an empty target or copy leaves the constant unset.
    if (size.x <= 0 || size.y <= 0 || copy->getWidth() <= 0 || copy->getHeight() <= 0)
        return;
    const RectI& viewport = device->getViewport();
    // Offset in x and y, extent in z and w. The right half of an 800 by 600 target, at (400,0)
    // with size 400 by 600, gives (0.5, 0, 0.5, 1).
    Point4F params(static_cast<float>(viewport.point.x) / static_cast<float>(size.x),
                   static_cast<float>(viewport.point.y) / static_cast<float>(size.y),
                   static_cast<float>(viewport.extent.x) / static_cast<float>(size.x),
                   static_cast<float>(viewport.extent.y) / static_cast<float>(size.y));
    if (device->adapterType() == Direct3D9)
    {
        // Direct3D 9 places pixel centres half a texel away from texel centres. The shift uses the
        // copy's size because the copy may be scaled: at 800 wide it is 0.000625.
        params.x += 0.5f / static_cast<float>(copy->getWidth());
        params.y += 0.5f / static_cast<float>(copy->getHeight());
    }
    buffer->set(rtParams, params);
}
} // namespace

bool ProcessedMaterial::bindSceneTexture(std::int32_t kind, std::uint32_t unit,
                                         const MaterialSceneData& sceneData, GFXShaderConstHandle* rtParams,
                                         GFXShaderConstBuffer* buffer)
{
    GFXDevice* device = GFXDevice::get();
    switch (kind)
    {
    // The three kinds handled here return true whatever the scene data holds, so the caller does
    // not bind a texture of its own to the unit.
    case StageTexKind::Lightmap:
        device->bindTexture(unit, sceneData.lightMapTex);
        return true;
    case StageTexKind::BackBuffer:
        device->bindTexture(unit, sceneData.backBufferTex);
        setBackBufferViewport(rtParams, buffer, sceneData.backBufferTex);
        return true;
    case StageTexKind::DynamicCube:
        device->bindCubemap(unit, sceneData.dynamicCubemap);
        return true;
    default:
        return false;
    }
}

GFXCubemap* ProcessedMaterial::getNormalizeCube()
{
    // Both are static, so every material shares one cubemap, and sDevice records which device it
    // was made on.
    static GFXCubemapHandle sNormalizeCube;
    static GFXDevice* sDevice = nullptr;
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return nullptr;
    // A new device cannot use the old device's cubemap.
    if (sDevice != device)
    {
        sNormalizeCube = nullptr;
        sDevice = device;
    }
    // If creation fails the handle stays null, and the next call tries again. The faces are filled
    // only once, right after creation.
    if (sNormalizeCube.isNull())
    {
        sNormalizeCube = device->createCubemap();
        if (!sNormalizeCube.isNull())
            sNormalizeCube->initNormalizationMap();
    }
    return sNormalizeCube.getPointer();
}
