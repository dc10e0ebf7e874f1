// Shadow materials: the derived instances and their feature rules.
#include "lighting/shadowMap/shadowMatHook.h"

#include "console/console.h"
#include "console/sim/sim.h"
#include "materials/customMaterialDefinition.h"
#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "materials/materialManager.h"
#include "materials/processedMaterial.h"
#include "scene/sceneRenderState.h"

// Derives, from a mesh's own material instance, the materials that draw it into shadow maps.
// shadowMaterialOf finds the hook on the source, or builds and attaches one, and materialFor then
// picks the instance for the map kind. buildFrom makes its instances from one feature set that it
// edits between the calls, so their order matters. adjustFeatures, bound to each instance before
// init, trims the features by stage, and nextPass filters meshes by lightmapped kind when they are
// drawn.
const MatInstanceHookKind ShadowMaterialHook::Type("ShadowMap");

namespace
{
bool isLightmappedMaterial(const Material* material)
{
    if (!material)
        return false;
    // One stage with a light map, a tone map or vertex lighting is enough to make the whole
    // material count as lightmapped.
    for (std::uint32_t i = 0; i < Material::MaxStages; ++i)
        if (!material->mLightMapFilename[i].isEmpty() || !material->mToneMapFilename[i].isEmpty() ||
            material->mVertLit[i])
            return true;
    return false;
}
} // namespace

ShadowMatInstance::ShadowMatInstance(Material* material)
    : MatInstance(material), mLightmappedMaterial(isLightmappedMaterial(material))
{
}

bool ShadowMatInstance::nextPass(SceneRenderState* state, const MaterialSceneData& sceneData)
{
    // The two kinds are switched separately, so a state that draws only lightmapped meshes stops
    // the others here, before the base class is asked for a pass. A null state filters nothing.
    if (state && ((mLightmappedMaterial && !state->renderLightmappedMeshes()) ||
                  (!mLightmappedMaterial && !state->renderNonLightmappedMeshes())))
        return false;
    return MatInstance::nextPass(state, sceneData);
}

BaseMatInstance* ShadowMaterialHook::shadowMaterialOf(BaseMatInstance* source, ShadowType type)
{
    if (!source)
        return nullptr;
    auto* hook = static_cast<ShadowMaterialHook*>(source->getHook(Type));
    if (!hook)
    {
        hook = new ShadowMaterialHook;
        hook->buildFrom(source);
        source->attachHook(hook);
    }
    return hook->materialFor(type);
}

BaseMatInstance* ShadowMaterialHook::materialFor(ShadowType type) const
{
    // The range is checked before the type serves as an index. The two kinds redirected below have
    // no instance of their own, since buildFrom leaves their slots empty.
    if (type < 0 || type >= ShadowType_Count)
        return nullptr;
    // A single paraboloid draws one hemisphere, as each pass of the
    // two-pass dual paraboloid does.
    if (type == ShadowType_PSSM)
        type = ShadowType_Spot;
    else if (type == ShadowType_Paraboloid)
        type = ShadowType_DualParaboloid;
    return mShadowMat[static_cast<std::size_t>(type)].get();
}

void ShadowMaterialHook::buildFrom(BaseMatInstance* source)
{
    if (!source || !source->isValid())
        return;

    MaterialFeatureSet features;
    features.insert(MFT_VertTransform);
    features.insert(MFT_DiffuseMap);
    features.insert(MFT_TexAnim);
    features.insert(MFT_AlphaTest);
    features.insert(MFT_Visibility);
    // What works on the vertex before its transform (deformation) carries
    // over, and so does instancing.
    const MaterialFeatureSet& processed = source->getFeatures();
    for (std::uint32_t i = 0; i < processed.getCount(); ++i)
    {
        std::int32_t index = -1;
        const MaterialFeatureType* type = processed.getAt(i, &index);
        if (type && type->getGroup() == 0)
            features.insert(*type, index);
    }
    if (processed.hasFeature(MFT_UseInstancing))
        features.insert(MFT_UseInstancing);

    auto* material = dynamic_cast<Material*>(source->getMaterial());
    // A source that is not a Material, or is a CustomMaterial, borrows the default shadow
    // material, while features, user object and vertex format still come from the source. If the
    // default is not found, all slots stay empty.
    if (!material || dynamic_cast<CustomMaterial*>(material))
    {
        static const char* const kDefaultShadowMaterial = "AL_DefaultShadowMaterial";
        material = dynamic_cast<Material*>(Sim::lookupObject(kDefaultShadowMaterial));
        if (!material)
        {
            Con::errorLine("MaterialManager: Unable to find material '%s'", kDefaultShadowMaterial);
            return;
        }
    }

    GFXStateBlockSpec forced;
    // Blending would mix the depths of overlapping surfaces, so it is forced off whatever the
    // material asks for, and depth testing and writing are forced on.
    forced.setBlending(false, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    forced.blendOp = GFXBlendOpAdd;
    forced.setAlphaTesting(false, GFXCmpGreaterEqual, 0);
    forced.setDepth(true, true);

    const auto make = [&](const GFXStateBlockSpec& states, const char* macro, bool& ok)
    {
        auto instance = std::make_unique<ShadowMatInstance>(material);
        instance->setUserObject(source->getUserObject());
        instance->featuresDelegate() = MaterialFeaturesDelegate(&ShadowMaterialHook::adjustFeatures);
        instance->addStateBlockDesc(states);
        if (macro)
            instance->addShaderMacro(macro, "");
        ok = instance->init(features, source->getVertexFormat());
        return instance;
    };

    bool ok = false;
    mShadowMat[ShadowType_Spot] = make(forced, nullptr, ok);
    // If init fails, the warning material takes this slot, which PSSM maps use too; without a
    // material manager the slot stays empty.
    if (!ok)
    {
        mShadowMat[ShadowType_Spot].reset();
        if (MaterialManager* manager = MaterialManager::get())
            mShadowMat[ShadowType_Spot].reset(manager->makeWarningMatInstance());
    }

    GFXStateBlockSpec cube = forced;
    cube.setCulling(GFXCullCW);
    mShadowMat[ShadowType_CubeMap] = make(cube, "CUBE_SHADOW_MAP", ok);

    // The lambda reads the set by reference, so these edits reach the instances made after them.
    // The paraboloid transform replaces the plain one for both, and the single-pass flag is taken
    // out again before the last is made.
    features.insert(MFT_ParaboloidVertTransform);
    features.insert(MFT_IsSinglePassParaboloid);
    features.removeFeature(MFT_VertTransform);
    GFXStateBlockSpec singlePass = forced;
    singlePass.setCulling(GFXCullNone);
    mShadowMat[ShadowType_DualParaboloidSinglePass] = make(singlePass, nullptr, ok);

    features.removeFeature(MFT_IsSinglePassParaboloid);
    mShadowMat[ShadowType_DualParaboloid] = make(forced, nullptr, ok);
}

void ShadowMaterialHook::adjustFeatures(ProcessedMaterial*, std::uint32_t stage, MaterialFeatureData& data,
                                        const MaterialFeatureSet& requested)
{
    MaterialFeatureSet& features = data.features;
    // Later stages are left without features, so the depth comes from stage 0 alone.
    if (stage > 0)
    {
        features.clear();
        return;
    }
    // The diffuse texture is only needed for alpha-tested cut-outs.
    if (!features.hasFeature(MFT_AlphaTest))
    {
        features.removeFeature(MFT_TexAnim);
        features.removeFeature(MFT_DiffuseMap);
    }
    // Both flags follow the requested set, present or absent, before the test below picks the
    // depth output. The cube instance, which requests no paraboloid transform, ends up with
    // MFT_EyeSpaceDepthOut.
    features.setFeature(MFT_ParaboloidVertTransform, requested.hasFeature(MFT_ParaboloidVertTransform));
    features.setFeature(MFT_IsSinglePassParaboloid, requested.hasFeature(MFT_IsSinglePassParaboloid));
    if (features.hasFeature(MFT_ParaboloidVertTransform))
        features.insert(MFT_DepthOut);
    else
        features.insert(MFT_EyeSpaceDepthOut);
}
