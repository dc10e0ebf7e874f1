// The glow bin: glowing meshes through their glow variants and glowing
// particles through the particle bin, into "glowbuffer".
#include "renderInstance/renderGlowMgr.h"

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "materials/baseMatInstance.h"
#include "materials/baseMaterialDefinition.h"
#include "materials/material.h"
#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "math/lazyMatrixSet.h"
#include "scene/sceneRenderState.h"

namespace
{
constexpr const char* kRenderGlowDoc =
    "@brief A render bin for the glow pass.\n\nWhen the glow buffer PostEffect is enabled this bin gathers "
    "mesh "
    "render instances with glow materials and renders them to the #glowbuffer offscreen render target.\n\n"
    "This render target is then used by the 'GlowPostFx' PostEffect to blur and render the glowing portions "
    "of the screen.\n\n@ingroup RenderBin\n";

std::int32_t gTypeRenderGlowMgrRefId = -1;
SimObjectRefConsoleBaseType<RenderGlowMgr> gTypeRenderGlowMgrRef(&gTypeRenderGlowMgrRefId,
                                                                 "TypeRenderGlowMgrRef");

/// The colour target only.
constexpr std::uint32_t kClearColour = 1;

bool isParticle(const RenderInst* inst)
{
    return inst->typeHash == RenderPassManager::RIT_Particle.getHash();
}

// Everything that is not a particle counts as a mesh here, decals and translucent instances
// included. The render loop relies on this when it casts such instances to GeometryRenderInst.
bool isMesh(const RenderInst* inst)
{
    return !isParticle(inst);
}
} // namespace

// ---- Glow variants ------------------------------------------------------------

const MatInstanceHookKind RenderGlowMgr::GlowMaterialHook::Type("Glow");

RenderGlowMgr::GlowMaterialHook::GlowMaterialHook(BaseMatInstance* matInst)
{
    // A missing instance, or one without a definition, leaves the hook with no variant.
    // glowVariantOf then returns null and the mesh is skipped.
    BaseMaterialDefinition* definition = matInst ? matInst->getMaterial() : nullptr;
    mGlowMatInst.reset(definition ? definition->createMatInstance() : nullptr);
    if (!mGlowMatInst)
        return;
    // The delegate goes in before init, so it is in place while the variant is being set up from
    // the original's requested features and vertex format.
    mGlowMatInst->featuresDelegate() = MaterialFeaturesDelegate(&GlowMaterialHook::overrideFeatures);
    mGlowMatInst->setUserObject(matInst->getUserObject());
    (void)mGlowMatInst->init(matInst->getRequestedFeatures(), matInst->getVertexFormat());
}

RenderGlowMgr::GlowMaterialHook::~GlowMaterialHook() = default;

void RenderGlowMgr::GlowMaterialHook::overrideFeatures(ProcessedMaterial* material, std::uint32_t stage,
                                                       MaterialFeatureData& data, const MaterialFeatureSet&)
{
    Material* definition = material ? material->getMaterial() : nullptr;
    // The mask goes on stages that do not glow. If stage 0 glows and stage 1 does not, only stage
    // 1 receives it. Fog and HDR output are removed from both.
    if (definition && stage < Material::MaxStages && !definition->mGlow[stage])
        data.features.insert(MFT_GlowMask);
    data.features.removeFeature(MFT_Fog);
    data.features.removeFeature(MFT_HDROut);
}

// ---- Bin ------------------------------------------------------------------------

const String RenderGlowMgr::BufferName("glowbuffer");

ConcreteClassRep<RenderGlowMgr> RenderGlowMgr::sClassRep("RenderGlowMgr", "TypeRenderGlowMgr",
                                                         &RenderTexTargetBinManager::sClassRep, "",
                                                         kRenderGlowDoc);

const EngineTypeInfo* RenderGlowMgr::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<RenderGlowMgr, _Private::_ConcreteClassBase<RenderGlowMgr>>>
        sType("RenderGlowMgr", &EngineExportScope::root(), kRenderGlowDoc,
              RenderTexTargetBinManager::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RenderGlowMgr::getType() const
{
    return staticGetType();
}

RenderGlowMgr::RenderGlowMgr()
    : RenderTexTargetBinManager(RenderPassManager::RIT_Mesh, 1.0f, 1.0f, GFXFormatR8G8B8A8, Point2I(512, 512),
                                1)
{
    // The base constructor registers meshes and these calls add the other kinds. Registration only
    // brings instances to addElement, which then decides which of them glow.
    addExtraType(RenderPassManager::RIT_Decal);
    addExtraType(RenderPassManager::RIT_Translucent);
    addExtraType(RenderPassManager::RIT_Particle);
    // A name another target holds stays with it.
    (void)mNamedTarget.registerName(BufferName);
    setTargetSizeType(WindowSize);
}

RenderGlowMgr::~RenderGlowMgr()
{
    mGlowEffect.release();
}

PostEffect* RenderGlowMgr::getGlowEffect()
{
    return mGlowEffect.find();
}

bool RenderGlowMgr::isGlowEnabled()
{
    return mGlowEffect.isEnabled();
}

void RenderGlowMgr::setEffectSkip(bool skip)
{
    mGlowEffect.setSkip(skip);
}

void RenderGlowMgr::addElement(RenderInst* inst)
{
    // While the effect is off nothing is collected, so the bin costs no sorting or drawing.
    if (!isGlowEnabled())
        return;
    if (isParticle(inst))
    {
        // Particles carry their own glow flag. They return from this branch either way, so the
        // material test below is never applied to them.
        if (static_cast<ParticleRenderInst*>(inst)->glow)
            pushElement(inst);
        return;
    }
    BaseMatInstance* material = getRenderInstMaterial(inst);
    if (material && material->hasGlow())
        pushElement(inst);
}

// The variant is created the first time a material is drawn with glow and is then kept in a hook
// on that material, so later frames find it there. The hook is attached even when it has no
// variant, so a failed creation is not tried again each frame.
BaseMatInstance* RenderGlowMgr::glowVariantOf(BaseMatInstance* mat)
{
    if (!mat)
        return nullptr;
    auto* hook = static_cast<GlowMaterialHook*>(mat->getHook(GlowMaterialHook::Type));
    if (!hook)
    {
        hook = new GlowMaterialHook(mat);
        mat->attachHook(hook);
    }
    return hook->getMatInstance();
}

RenderParticleMgr* RenderGlowMgr::findParticleBin(SceneRenderState* state)
{
    // Held weakly: a bin deleted since is looked up again.
    if (RenderParticleMgr* bin = mParticleBin)
        return bin;
    // The pass being rendered is preferred; the bin's own pass is used when there is no state or
    // the state has no pass.
    RenderPassManager* pass = state && state->getRenderPass() ? state->getRenderPass() : mRenderPass;
    if (!pass)
        return nullptr;
    const std::uint32_t wanted = RenderPassManager::RIT_ParticleSystem.getHash();
    for (std::int32_t i = 0; i < pass->getManagerCount(); ++i)
    {
        RenderBinManager* bin = pass->getManager(i);
        if (bin && bin->getRenderInstType().getHash() == wanted)
        {
            // The first bin with the wanted type ends the search. If it is not a RenderParticleMgr
            // the cast gives null, the caller skips its particles, and the next call searches
            // again.
            mParticleBin = dynamic_cast<RenderParticleMgr*>(bin);
            break;
        }
    }
    return mParticleBin;
}

void RenderGlowMgr::render(SceneRenderState* state)
{
    GFXDevice* device = GFXDevice::get();
    if (!isGlowEnabled())
        return;
    // A missing state counts as a diffuse pass. Other passes, such as reflections or shadows, draw
    // no glow.
    const bool diffuse = !state || state->isDiffusePass();
    if (!diffuse || mElementList.empty() || !device || !mRenderPass)
    {
        // Skipping keeps the effect from running on a buffer that was not redrawn this time.
        setEffectSkip(true);
        return;
    }

    // The guard lives until the function returns, so it also covers the early return below.
    GFXTransformGuard guard;
    // The viewport is read before _beginRender switches to the glow target, so the one recorded
    // belongs to the frame.
    mNamedTarget.setViewport(device->getViewport());
    // Glow drawn into a target that could not be prepared would land in the
    // frame itself; the effect then has nothing to show this frame.
    if (!_beginRender(state, true))
    {
        setEffectSkip(true);
        return;
    }
    // Only colour is cleared, to opaque black. Depth is left as it is, and the 1.0 and 0 arguments
    // have no effect with these flags.
    device->clear(kClearColour, ColorI(0, 0, 0, 255), 1.0f, 0);
    mRenderPass->getMatrixSet().restoreSceneMatrices();
    MaterialSceneData sceneData;
    initSceneData(sceneData, state, MaterialSceneData::Glow);

    // The loop header does not advance j, because one step may cover several elements. If
    // drawMeshRun draws elements 0 to 2 together, it returns 3 and the loop goes on from there.
    for (std::uint32_t j = 0; j < mElementList.size();)
    {
        RenderInst* inst = mElementList[j].inst;
        if (!isParticle(inst))
        {
            // A mesh without a glow variant is passed over alone, so the elements after it still
            // get their turn.
            BaseMatInstance* glow = glowVariantOf(static_cast<GeometryRenderInst*>(inst)->matInst);
            // The glow pass keeps the run's first mesh in the scene data.
            j = glow ? drawMeshRun(j, glow, state, sceneData, &isMesh, RunSceneData::PerPass) : j + 1;
            continue;
        }
        // Glowing particles need the pass's particle bin and its shader;
        // without them they are skipped.
        RenderParticleMgr* particles = findParticleBin(state);
        // The shader check comes before the constants and handles are used, since the particle bin
        // supplies them for this draw.
        if (particles && particles->ensureShader())
        {
            auto* particle = static_cast<ParticleRenderInst*>(inst);
            device->setStateBlock(particles->highResStateBlock(particle));
            GFXShaderConstBuffer* consts = particles->getParticleConsts();
            GFXShaderConstHandle* mvp = particles->getParticleHandles().modelViewProj;
            // The matrix is written only if the buffer, the particle's matrix and a valid shader
            // handle are all present.
            if (consts && particle->modelViewProj && mvp && mvp->isValid())
                consts->set(mvp, *particle->modelViewProj, GFXSCT_Float4x4);
            particles->drawSystemGeometry(particle, state);
        }
        // This also runs for a particle that was skipped, so the loop still ends when there is no
        // particle bin.
        ++j;
    }

    _endRender();
    // The effect is allowed again only after the glow target has been filled and rendering to it
    // has ended.
    setEffectSkip(false);
}

ENGINE_EXPORT_CREATE(RenderGlowMgr);
ENGINE_EXPORT_STATIC_GET_TYPE(RenderGlowMgr);
