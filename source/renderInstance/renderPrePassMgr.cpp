// The pre-pass bin: its lists and drawing, the pre-pass variants of
// materials, and the linear depth conditioner.
#include "renderInstance/renderPrePassMgr.h"

#include <algorithm>
#include <bit>

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxVertexBuffer.h"
#include "lighting/advanced/advancedLightBinManager.h"
#include "materials/customMaterialDefinition.h"
#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "materials/materialManager.h"
#include "math/lazyMatrixSet.h"
#include "renderInstance/renderTerrainMgr.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "shadergen/featureMgr.h"
#include "shadergen/langElement.h"
#include "terrain/terrCellMaterial.h"

namespace
{
constexpr const char* kRenderPrePassDoc =
    "@brief The render bin which performs a z+normals prepass used in Advanced Lighting.\n\nThis bin gathers "
    "all opaque mesh render instances and renders them into the g-buffer, where lighting and effects read "
    "them.\n\nPost-effects and other shaders read its output through the #prepass texture target name.\n\n"
    "@ingroup RenderBin\n";

std::int32_t gTypeRenderPrePassMgrRefId = -1;
SimObjectRefConsoleBaseType<RenderPrePassMgr> gTypeRenderPrePassMgrRef(&gTypeRenderPrePassMgrRefId,
                                                                       "TypeRenderPrePassMgrRef");

/// The four-component vector type of the shading language.
const char* vectorType()
{
    return ShaderGenTarget::isOpenGL() ? "vec4" : "float4";
}
} // namespace

// ---- Conditioner ------------------------------------------------------------

void LinearEyeDepthConditioner::emitPixelCode(Vector<ShaderComponent*>&, const MaterialFeatureData&)
{
    // The depth is found by the variable name that the eye-space depth feature gives, so that
    // feature must have declared it first. With no manager, feature or such variable, mOutput is
    // null.
    ShaderGenFeatureMgr* features = ShaderGenFeatureMgr::get();
    ShaderFeature* depthOut = features ? features->getByType(MFT_EyeSpaceDepthOut) : nullptr;
    const char* name = depthOut ? depthOut->outputVarName() : nullptr;
    auto* depth = name ? dynamic_cast<Var*>(LangElement::findByName(name)) : nullptr;
    mOutput = depth ? assignOutput(depth) : nullptr;
}

// Only an RGBA8 target needs packing. For every other format the input comes back as it is, with
// just a comment line added to the shader.
LangElement* LinearEyeDepthConditioner::conditionOutput(LangElement* input, MultiLine* meta)
{
    if (getBufferFormat() != GFXFormatR8G8B8A8)
    {
        meta->appendStatement(new EchoOp("   // depth conditioner: no conditioning\r\n"));
        return input;
    }
    auto* packed = new Var("_ppDepth", "float4");
    meta->appendStatement(new EchoOp("   // depth conditioner: packing to rgba\r\n"));
    const char* fraction = ShaderGenTarget::isOpenGL() ? "fract" : "frac";
    // Each channel keeps the fraction left after a further scaling by 255, so green, blue and
    // alpha hold what red is too coarse for. The factor 255/256 keeps depth 1 from wrapping: it
    // becomes 0.99609375, whereas the fraction of 1 would be 0, the nearest depth.
    // unconditionInput undoes the factor with 256/255, so the two must change together.
    meta->appendStatement(new GenOp(
        String::format("   @ = %s(@ * (255.0/256) * float4(1, 255, 255 * 255, 255 * 255 * 255));\r\n",
                       fraction)
            .c_str(),
        new DecOp(packed), input));
    return packed;
}

// Reverse of conditionOutput, for shaders that read the target. The result carries depth in w,
// while x, y and z stay at 0, 0 and 1. A format that neither branch handles leaves w at 1.
LangElement* LinearEyeDepthConditioner::unconditionInput(LangElement* input, MultiLine* meta)
{
    const GFXFormat format = getBufferFormat();
    if (format == GFXFormat_COUNT)
        return input;

    const char* type = vectorType();
    auto* depth = new Var("_ppDepth", type);
    meta->appendStatement(
        new GenOp(String::format("   @ = %s(0, 0, 1, 1);\r\n", type).c_str(), new DecOp(depth)));
    if (format == GFXFormatR16F || format == GFXFormatR32F)
    {
        meta->appendStatement(new EchoOp("   // depth conditioner: float texture\r\n"));
        meta->appendStatement(new GenOp("   @.w = @.r;\r\n", depth, input));
    }
    else if (format == GFXFormatR8G8B8A8)
    {
        meta->appendStatement(new EchoOp("   // depth conditioner: unpacking from rgba\r\n"));
        // The weights are float divisions: as integers every channel but
        // red would weigh 0.
        meta->appendStatement(new GenOp(String::format("   @.w = dot(@ * (256.0/255), %s(1, 1.0 / 255, 1.0 / "
                                                       "(255 * 255), 1.0 / (255 * 255 * 255)));\r\n",
                                                       type)
                                            .c_str(),
                                        depth, input));
    }
    return depth;
}

Var* LinearEyeDepthConditioner::printMethodHeader(std::uint32_t methodType, const String& methodName,
                                                  Stream& stream, MultiLine* meta)
{
    if (methodType != UnconditionMethod)
        return Parent::printMethodHeader(methodType, methodName, stream, meta);

    return printSampledUnconditionHeader(methodName, meta);
}

// ---- Pre-pass materials ------------------------------------------------------

const MatInstanceHookKind PrePassMatInstanceHook::Type("PrePass");

namespace
{
/// Feature kinds the pre-pass keeps whatever their group.
const MaterialFeatureType* const kKeptFeatures[] = {
    &MFT_IsDXTnm,           &MFT_TexAnim,    &MFT_NormalMap,     &MFT_DetailNormalMap,  &MFT_Parallax,
    &MFT_InterlacedPrePass, &MFT_Visibility, &MFT_UseInstancing, &MFT_DiffuseVertColor,
};

bool isKeptFeature(const MaterialFeatureType* kind)
{
    for (const MaterialFeatureType* kept : kKeptFeatures)
        if (kept == kind)
            return true;
    return false;
}

/// The groups of the vertex transforms.
constexpr std::uint32_t kLastTransformGroup = 2;

// Marks each pixel that passes the depth test with the reference, whatever was there before; a
// hidden pixel keeps its mark, so the last surface to pass decides. Both masks are 3, so only the
// two low bits are written and a reference above 3 would lose its high bits.
GFXStateBlockSpec stencilSpec(std::uint32_t reference)
{
    GFXStateBlockSpec spec;
    spec.stencilDefined = true;
    spec.stencilEnable = true;
    spec.stencilFailOp = GFXStencilOpKeep;
    spec.stencilZFailOp = GFXStencilOpKeep;
    spec.stencilPassOp = GFXStencilOpReplace;
    spec.stencilFunc = GFXCmpAlways;
    spec.stencilRef = reference;
    spec.stencilMask = 3;
    spec.stencilWriteMask = 3;
    return spec;
}

const char* const kDefaultPrePassMaterial = "AL_DefaultPrePassMaterial";

} // namespace

const GFXStateBlockSpec& ProcessedPrePassMaterial::stencilLit()
{
    static const GFXStateBlockSpec sSpec = stencilSpec(2);
    return sSpec;
}

const GFXStateBlockSpec& ProcessedPrePassMaterial::stencilPlain()
{
    static const GFXStateBlockSpec sSpec = stencilSpec(1);
    return sSpec;
}

ProcessedPrePassMaterial::ProcessedPrePassMaterial(Material& material, RenderPrePassMgr* bin)
    : ProcessedShaderMaterial(material), mBin(bin)
{
}

// Read afresh on each call, so a change of the setting reaches a material when its features are
// next determined. Having no advanced light bin counts as false.
bool ProcessedPrePassMaterial::lightBufferAsSecondTarget()
{
    AdvancedLightBinManager* lightBin = AdvancedLightBinManager::find();
    return lightBin && lightBin->lightmapsInLightBuffer;
}

// Maps a material's features to those the pre-pass shader needs and returns whether the material
// counts as lit, which picks its stencil mark. That answer comes from the input set, since kinds
// that decide it may not survive into out. The two sets must be different objects, because out is
// cleared before in is walked.
bool ProcessedPrePassMaterial::rewriteFeatures(const MaterialFeatureSet& in, bool lightBuffer,
                                               MaterialFeatureSet& out)
{
    const bool lit = in.hasFeature(MFT_ToneMap) || in.hasFeature(MFT_LightMap) ||
                     in.hasFeature(MFT_VertLit) || (lightBuffer && in.hasFeature(MFT_IsTranslucent)) ||
                     in.hasFeature(MFT_ForwardShading) || in.hasFeature(MFT_IsTranslucentZWrite);

    out.clear();
    out.insert(MFT_EyeSpaceDepthOut);
    out.insert(MFT_PrePassConditioner);
    for (std::uint32_t i = 0; i < in.getCount(); ++i)
    {
        std::int32_t index = -1;
        const MaterialFeatureType* kind = in.getAt(i, &index);
        // Both kinds depend on the texture's alpha, so the diffuse map is added with them whatever
        // its group. MFT_AlphaTest at index 3 gives MFT_AlphaTest at 3 plus MFT_DiffuseMap.
        if (kind == &MFT_AlphaTest || kind == &MFT_IsTranslucentZWrite)
        {
            out.insert(*kind, index);
            out.insert(MFT_DiffuseMap);
        }
        else if (isKeptFeature(kind) || kind->getGroup() <= kLastTransformGroup)
            out.insert(*kind, index);
    }

    // With the light buffer as second target the shader has to write that target too. The order of
    // the branches is a ranking: a material with both MFT_ToneMap and MFT_LightMap takes the first
    // branch, and its light map is not added here.
    if (lightBuffer)
    {
        if (in.hasFeature(MFT_ToneMap))
        {
            out.insert(MFT_ToneMap);
            out.insert(MFT_LightbufferMRT);
        }
        else if (in.hasFeature(MFT_LightMap))
        {
            out.insert(MFT_LightMap);
            out.insert(MFT_LightbufferMRT);
        }
        else if (in.hasFeature(MFT_VertLit))
        {
            if (in.hasFeature(MFT_DiffuseMap))
                out.insert(MFT_VertLitTone);
            out.insert(MFT_VertLit);
            out.insert(MFT_LightbufferMRT);
        }
        else
            out.insert(MFT_RenderTarget1_Zero);
    }
    return lit;
}

// The rewrite works on what the parent has just determined, so the parent must run first. It fills
// a separate set, which replaces stageData.features at the end.
void ProcessedPrePassMaterial::determineFeatures(std::uint32_t stage, MaterialFeatureData& stageData,
                                                 const MaterialFeatureSet& requested)
{
    Parent::determineFeatures(stage, stageData, requested);
    MaterialFeatureSet rewritten;
    mWritesLitStencil = rewriteFeatures(stageData.features, lightBufferAsSecondTarget(), rewritten);
    mUserStateBlock.overlay(mWritesLitStencil ? stencilLit() : stencilPlain());
    stageData.features = rewritten;
}

void ProcessedPrePassMaterial::addStateBlockDesc(const GFXStateBlockSpec& desc)
{
    GFXStateBlockSpec spec = desc;
    // A bin without a target chain has no colour texture to fill, so colour writes are masked off
    // here. With no bin the mask stays as the caller gave it.
    if (mBin && mBin->getTargetChainLength() == 0)
    {
        spec.colorWriteDefined = true;
        spec.setChannelWrites(false, false, false, false);
    }
    spec.alphaDefined = true;
    spec.alphaTestEnable = false;
    const bool translucent = mMaterial && mMaterial->isTranslucent();
    if (translucent)
    {
        spec.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
        spec.blendOp = GFXBlendOpAdd;
        spec.colorWriteDefined = true;
        spec.setChannelWrites(true, true, false, false);
    }
    // Opaque and translucent surfaces are both depth tested, but a translucent one writes no
    // depth, so it does not hide what is drawn behind it later.
    spec.setDepth(true, !translucent);
    Parent::addStateBlockDesc(spec);
}

// Takes over the requested features, vertex format and user object but does not keep shadowed, so
// a caller may pass a temporary instance and delete it afterwards.
PrePassMatInstance::PrePassMatInstance(BaseMatInstance* shadowed, Material* material, RenderPrePassMgr* bin)
    : MatInstance(material), mBin(bin)
{
    if (shadowed)
    {
        mRequestedFeatures = shadowed->getRequestedFeatures();
        mVertexFormat = shadowed->getVertexFormat();
        mUserObject = shadowed->getUserObject();
    }
}

ProcessedMaterial* PrePassMatInstance::newProcessedShaderMaterial()
{
    return new ProcessedPrePassMaterial(*mMaterial, mBin);
}

// Always returns a new hook, holding null when no variant can be made. prePassVariantOf attaches
// that hook as well, so a material without a variant is tried once rather than for every instance
// submitted.
PrePassMatInstanceHook* PrePassMatInstanceHook::create(BaseMatInstance* shadowed, RenderPrePassMgr* bin)
{
    if (!shadowed)
        return new PrePassMatInstanceHook(nullptr);
    const GFXVertexLayout* layout = shadowed->getVertexFormat();
    // A custom material brings its own shader, which cannot be rewritten feature by feature, so it
    // is drawn with the default pre-pass material in its own vertex layout. The fallback instance
    // is deleted on return.
    if (shadowed->isCustomMaterial())
    {
        MaterialManager* manager = MaterialManager::get();
        std::unique_ptr<BaseMatInstance> fallback(
            manager
                ? manager->instantiateMaterial(kDefaultPrePassMaterial, manager->getDefaultFeatures(), layout)
                : nullptr);
        auto* material = fallback ? dynamic_cast<Material*>(fallback->getMaterial()) : nullptr;
        if (!material)
            return new PrePassMatInstanceHook(nullptr);
        auto* variant = new PrePassMatInstance(fallback.get(), material, bin);
        (void)variant->init(fallback->getRequestedFeatures(), layout);
        return new PrePassMatInstanceHook(variant);
    }

    auto* material = dynamic_cast<Material*>(shadowed->getMaterial());
    if (!material)
        return new PrePassMatInstanceHook(nullptr);
    auto* variant = new PrePassMatInstance(shadowed, material, bin);
    variant->featuresDelegate() = shadowed->featuresDelegate();
    MaterialFeatureSet features = shadowed->getRequestedFeatures();
    // The request may ask for instancing that the original did not end up with. Dropping it keeps
    // the variant in step with the original, as both are fed the same instances.
    if (!shadowed->getFeatures().hasFeature(MFT_UseInstancing))
        features.removeFeature(MFT_UseInstancing);
    (void)variant->init(features, layout);
    return new PrePassMatInstanceHook(variant);
}

// ---- Bin ------------------------------------------------------------------------

const RenderInstType RenderPrePassMgr::RIT_PrePass("PrePass");
const String RenderPrePassMgr::BufferName("prepass");

ConcreteClassRep<RenderPrePassMgr> RenderPrePassMgr::sClassRep("RenderPrePassMgr", "TypeRenderPrePassMgr",
                                                               &RenderTexTargetBinManager::sClassRep, "",
                                                               kRenderPrePassDoc);

const EngineTypeInfo* RenderPrePassMgr::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<RenderPrePassMgr, _Private::_ConcreteClassBase<RenderPrePassMgr>>>
        sType("RenderPrePassMgr", &EngineExportScope::root(), kRenderPrePassDoc,
              RenderTexTargetBinManager::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RenderPrePassMgr::getType() const
{
    return staticGetType();
}

// One signal shared by every pre-pass bin; a listener tells the bins apart by the bin argument,
// and start from end by the bool.
RenderPrePassMgr::RenderSignal& RenderPrePassMgr::getRenderSignal()
{
    static RenderSignal sSignal;
    return sSignal;
}

namespace
{
const char* const kLinearDepthMacro = "QUENOR_LINEAR_DEPTH";
/// Colour, depth and stencil.
constexpr std::uint32_t kClearAll = 7;
} // namespace

// Render order 0.01 puts the bin ahead of those with a greater one, such as a RenderPassStateBin
// at its default 1. The extra types are added here because addManager subscribes the bin to the
// types it takes at that moment. The size of 256 by 256 is only a start, since the target follows
// the window.
RenderPrePassMgr::RenderPrePassMgr()
    : RenderTexTargetBinManager(RIT_PrePass, 0.01f, 0.01f, GFXFormatR16G16B16A16, Point2I(256, 256), 1)
{
    addExtraType(RenderPassManager::RIT_Decal);
    addExtraType(RenderPassManager::RIT_Mesh);
    addExtraType(RenderPassManager::RIT_Terrain);
    addExtraType(RenderPassManager::RIT_Object);
    setTargetSizeType(WindowSize);
    if (mTargetChainLength > 0)
        GFXShader::addGlobalMacro(kLinearDepthMacro);
    // A name another target holds stays with it; this bin then publishes
    // nothing.
    (void)mNamedTarget.registerName(BufferName);
    installPrePassFeatures();
}

RenderPrePassMgr::~RenderPrePassMgr()
{
    (void)GFXShader::removeGlobalMacro(kLinearDepthMacro);
    removePrePassFeatures();
    // The default material holds this bin and points at mDefaultLayout, so it is dropped while
    // both still exist.
    mPrePassMaterial.reset();
}

// Makes a fresh conditioner for the present target format. The feature manager owns it once added;
// without a manager the bin does. mInstalledConditioner only remembers the address for
// getConditioner to compare.
void RenderPrePassMgr::installPrePassFeatures()
{
    removePrePassFeatures();
    auto conditioner = std::make_unique<LinearEyeDepthConditioner>(mTargetFormat);
    LinearEyeDepthConditioner* installed = conditioner.get();
    mInstalledConditioner = installed;
    if (ShaderGenFeatureMgr* features = ShaderGenFeatureMgr::get())
        features->addFeature(MFT_PrePassConditioner, conditioner.release());
    else
        mOwnedConditioner = std::move(conditioner);
    mNamedTarget.setConditioner(installed);
}

// Once another conditioner takes the place in the feature manager, the one installed here may be
// gone. mInstalledConditioner is therefore only compared, never followed, and a mismatch gives
// null.
LinearEyeDepthConditioner* RenderPrePassMgr::getConditioner() const
{
    if (mOwnedConditioner)
        return mOwnedConditioner.get();
    ShaderGenFeatureMgr* features = ShaderGenFeatureMgr::get();
    if (!features || !mInstalledConditioner)
        return nullptr;
    // The advanced lighting's G-buffer conditioner takes the kind over.
    auto* registered = dynamic_cast<LinearEyeDepthConditioner*>(features->getByType(MFT_PrePassConditioner));
    return registered == mInstalledConditioner ? registered : nullptr;
}

void RenderPrePassMgr::removePrePassFeatures()
{
    // The named target lets go first, so that it never points at a deleted conditioner.
    mNamedTarget.setConditioner(nullptr);
    if (mOwnedConditioner)
        mOwnedConditioner.reset();
    else if (ShaderGenFeatureMgr* features = ShaderGenFeatureMgr::get())
    {
        // Another conditioner that replaced this one stays.
        if (getConditioner())
            features->removeFeature(MFT_PrePassConditioner);
    }
    // Cleared last, as getConditioner above needs it to recognise the bin's own conditioner.
    mInstalledConditioner = nullptr;
}

// Takes ownership and deletes the material held before. Passing null makes the next render build
// the default again.
void RenderPrePassMgr::setPrePassMaterial(BaseMatInstance* material)
{
    mPrePassMaterial.reset(material);
}

// Leaves mPrePassMaterial null when there is no material manager or the default material is not
// found. The next render then tries again, and meanwhile the delegates are handed null.
void RenderPrePassMgr::buildDefaultPrePassMaterial()
{
    // The old instance may still point at mDefaultLayout, so it goes before the layout is cleared
    // and refilled.
    mPrePassMaterial.reset();
    MaterialManager* manager = MaterialManager::get();
    if (!manager)
        return;
    // Position, normal, tangent, binormal and one texture coordinate.
    mDefaultLayout.clear();
    mDefaultLayout.addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
    mDefaultLayout.addElement(GFXSemantic::NORMAL, GFXDeclType_Float3);
    mDefaultLayout.addElement(GFXSemantic::TANGENT, GFXDeclType_Float3);
    mDefaultLayout.addElement(GFXSemantic::BINORMAL, GFXDeclType_Float3);
    mDefaultLayout.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2, 0);
    const GFXVertexLayout* layout = &mDefaultLayout;
    std::unique_ptr<BaseMatInstance> temporary(
        manager->instantiateMaterial(kDefaultPrePassMaterial, manager->getDefaultFeatures(), layout));
    auto* material = temporary ? dynamic_cast<Material*>(temporary->getMaterial()) : nullptr;
    if (!material)
        return;
    auto* instance = new PrePassMatInstance(temporary.get(), material, this);
    (void)instance->init(manager->getDefaultFeatures(), layout);
    mPrePassMaterial.reset(instance);
}

// The hook hangs on the material, so all instances using that material share one variant. The
// result may be null, and a variant whose init failed is still returned, which is why addElement
// also asks isValid.
BaseMatInstance* RenderPrePassMgr::prePassVariantOf(BaseMatInstance* material)
{
    if (!material)
        return nullptr;
    auto* hook = static_cast<PrePassMatInstanceHook*>(material->getHook(PrePassMatInstanceHook::Type));
    if (!hook)
    {
        hook = PrePassMatInstanceHook::create(material, this);
        material->attachHook(hook);
    }
    return hook->getPrePassMatInstance();
}

// A squared distance of 1 has the bits 0x3F800000 and gives key 0xC07FFFFF; 4 has 0x40800000 and
// gives 0xBF7FFFFF. The first key is larger and sorts first, as the primary key orders descending.
// A NaN fails the comparison and counts as 0, which gives the largest key.
std::uint32_t RenderPrePassMgr::distanceKey(float distSquared)
{
    // Larger for nearer: the bits of a non-negative float order like its
    // value, so their complement orders nearest first. The largest float
    // less the distance would not do: in float arithmetic it rounds back to
    // the largest float for every distance a scene holds, and all keys would
    // tie. A negative distance counts as 0.
    return 0xFFFFFFFFu - std::bit_cast<std::uint32_t>(distSquared > 0.0f ? distSquared : 0.0f);
}

// Files the instance in one of three lists: meshes with decals, terrain, and the rest. The rest
// are of the types Object and PrePass, and render casts them to DelegateRenderInst, so a producer
// must submit nothing else under those two types.
void RenderPrePassMgr::addElement(RenderInst* inst)
{
    SceneRenderState* current = gClientSceneGraph ? gClientSceneGraph->getSceneRenderState() : nullptr;
    if (current && current->disableAdvancedLightingBins())
        return;

    const std::uint32_t type = inst->typeHash;
    const bool isMesh = type == RenderPassManager::RIT_Mesh.getHash();
    const bool isDecal = type == RenderPassManager::RIT_Decal.getHash();
    std::uint32_t key2 = 0;
    Vector<SortElement>* list = &mObjectElementList;
    if (isMesh || isDecal)
    {
        BaseMatInstance* material = static_cast<GeometryRenderInst*>(inst)->matInst;
        if (!material || (isDecal && !material->hasNormalMap()))
            return;
        BaseMatInstance* variant = prePassVariantOf(material);
        if (!variant || !variant->isValid())
            return;
        // Breaks ties between meshes at equal distance by bringing together those whose variants
        // share a sort text. Decals keep key 0.
        if (isMesh)
            key2 = variant->getSortText().getHashCaseSensitive();
        list = &mElementList;
    }
    else if (type == RenderPassManager::RIT_Terrain.getHash())
        list = &mTerrainElementList;
    list->push_back({inst, distanceKey(inst->sortDistSquared), key2});
}

// The two lists this class adds need their own sort. It is stable, so instances with equal keys
// stay in the order submitted and do not swap by chance between frames.
void RenderPrePassMgr::sort()
{
    Parent::sort();
    std::stable_sort(mTerrainElementList.begin(), mTerrainElementList.end(), sortsBefore);
    std::stable_sort(mObjectElementList.begin(), mObjectElementList.end(), sortsBefore);
}

// The lists hold pointers into the pass's frame memory, which is released in the same step; an
// entry left behind would dangle in the next frame.
void RenderPrePassMgr::clear()
{
    Parent::clear();
    mTerrainElementList.setSize(0);
    mObjectElementList.setSize(0);
}

bool RenderPrePassMgr::setTargetSize(const Point2I& size)
{
    const bool result = Parent::setTargetSize(size);
    if (GFXDevice* device = GFXDevice::get())
        mNamedTarget.setViewport(device->getViewport());
    return result;
}

bool RenderPrePassMgr::_updateTargets()
{
    bool result = Parent::_updateTargets();
    // The conditioner packs and unpacks by buffer format, so it has to follow when the target's
    // format changes.
    if (LinearEyeDepthConditioner* conditioner = getConditioner())
        (void)conditioner->setBufferFormat(getTargetFormat());

    AdvancedLightBinManager* lightBin = AdvancedLightBinManager::find();
    auto* lightTargets = dynamic_cast<RenderTexTargetBinManager*>(lightBin);
    // Without light maps in the light buffer the pre-pass writes a single target and is done. The
    // same flag decides in lightBufferAsSecondTarget what the shaders write, so the two places
    // must agree.
    if (!lightTargets || !lightBin->isProperlyAdded() || !lightBin->lightmapsInLightBuffer)
        return result;
    // Both textures are bound to one target and so need the same size. The call stands left of &&
    // so that the light bin is resized even when the parent's update failed.
    result = lightTargets->setTargetSize(mTargetSize) && result;
    if (!result)
        return false;
    // Texture i of the light bin goes to target i of this chain. A missing target is skipped and
    // does not count as a failure.
    for (std::uint32_t i = 0; i < mTargetChainLength; ++i)
        if (StrongRef<GFXTextureTarget> target = _getChainTarget(i))
            target->attachTexture(GFXTextureTarget::Color1,
                                  lightTargets->getTargetTexture(0, static_cast<std::int32_t>(i)));
    return true;
}

// Needs a device and mRenderPass, which render checks first. Each cell is drawn once for every
// pass its material binds; a cell without a world matrix is drawn with the identity.
void RenderPrePassMgr::renderTerrain(SceneRenderState* state, MaterialSceneData& sceneData,
                                     const MatrixF& worldToCamera)
{
    GFXDevice* device = GFXDevice::get();
    LazyMatrixSet& matrices = mRenderPass->getMatrixSet();
    const float farDist = state ? state->getCameraFrustum().getFarDist() : 0.0f;
    static const MatrixF sIdentity(true);
    for (const SortElement& element : mTerrainElementList)
    {
        auto* cell = static_cast<TerrainCellRenderInst*>(element.inst);
        // A cell's pre-pass variant is made the first time it is drawn here.
        TerrainCellMaterial* material = cell->cellMat ? cell->cellMat->obtainPrePassVariant() : nullptr;
        if (!material)
            continue;
        device->bindPrimitiveBuffer(cell->primBuff ? cell->primBuff->getPointer() : nullptr);
        device->bindVertexBuffer(cell->vertBuff ? cell->vertBuff->getPointer() : nullptr, 0, 0);
        material->setViewTransforms(cell->objectToWorld ? *cell->objectToWorld : sIdentity, worldToCamera,
                                    matrices.get(LazyMatrixSet::CameraToScreen), farDist);
        const GFXPrimitiveRecord& prim = cell->prim;
        while (material->bindNextPass(state, sceneData))
            device->drawIndexedPrimitive(prim.type, prim.startVertex, prim.minIndex, prim.numVertices,
                                         prim.startIndex, prim.numPrims);
    }
}

// Draws terrain, then meshes and decals, then objects that draw themselves, between a begin and an
// end signal. The guard puts the device transforms back on every way out after it is made.
void RenderPrePassMgr::render(SceneRenderState* state)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || !mRenderPass || (state && state->disableAdvancedLightingBins()))
        return;

    GFXTransformGuard guard;
    // Nothing is cleared or drawn when the target could not be prepared:
    // the clear to white and the depth and normals would land in whatever
    // target is current, the frame itself, and wipe what it holds.
    if (!_beginRender(state, false))
        return;
    // White and depth 1 mark empty pixels as farthest, and stencil 0 differs from the 1 and 2 that
    // the materials write.
    device->clear(kClearAll, ColorI(255, 255, 255, 255), 1.0f, 0);

    LazyMatrixSet& matrices = mRenderPass->getMatrixSet();
    // Earlier drawing may have changed the set, so it starts again from the scene's matrices.
    // worldToCamera is taken as a copy, which later changes to the set cannot alter.
    matrices.restoreSceneMatrices();
    const MatrixF worldToCamera = matrices.get(LazyMatrixSet::WorldToCamera);

    if (!mPrePassMaterial)
        buildDefaultPrePassMaterial();
    if (mPrePassMaterial)
    {
        matrices.setObjectToWorld(MatrixF(true));
        mPrePassMaterial->applyTransforms(matrices, state);
    }

    getRenderSignal().notify(state, this, true);

    MaterialSceneData sceneData;
    initSceneData(sceneData, state, MaterialSceneData::PrePass);

    renderTerrain(state, sceneData, worldToCamera);
    for (std::uint32_t i = 0; i < mElementList.size();)
    {
        // The variant's hook is made on first use.
        BaseMatInstance* variant =
            prePassVariantOf(static_cast<GeometryRenderInst*>(mElementList[i].inst)->matInst);
        // drawMeshRun gives back the index to go on from, so a run sharing one material pass is
        // taken in one go. Without a variant the loop steps past one instance and so still ends.
        i = variant ? drawMeshRun(i, variant, state, sceneData) : i + 1;
    }
    for (const SortElement& element : mObjectElementList)
    {
        auto* object = static_cast<DelegateRenderInst*>(element.inst);
        // An empty delegate is skipped rather than called. The material passed is null when no
        // default could be built.
        if (object->renderDelegate.isCallable())
            object->renderDelegate(object, state, mPrePassMaterial.get());
    }

    // This signal and _endRender are reached only after a successful _beginRender, which keeps
    // begin and end paired.
    getRenderSignal().notify(state, this, false);
    _endRender();
}

ENGINE_EXPORT_CREATE(RenderPrePassMgr);
ENGINE_EXPORT_STATIC_GET_TYPE(RenderPrePassMgr);
