// The shadow map manager, its pass and the two shadow render passes.
#include "lighting/shadowMap/shadowMapManager.h"

#include <cmath>
#include <numbers>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/sim/simGroup.h"
#include "console/sim/simSet.h"
#include "core/module.h"
#include "gfx/gfxDevice.h"
#include "lighting/shadowMap/pssmLightShadowMap.h"
#include "materials/baseMatInstance.h"
#include "materials/baseMaterialDefinition.h"
#include "math/mRandom.h"
#include "renderInstance/renderImposterMgr.h"
#include "renderInstance/renderMeshMgr.h"
#include "renderInstance/renderTerrainMgr.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"

// Brings the shadow maps of a frame's lights up to date ahead of a diffuse scene render. The
// module creates the manager and registers the script variables; activate makes the pass and
// subscribes onPreRender, which leads to updateShadows. That method collects a static and a
// dynamic map per light and has them rendered under a time budget, while two filtering render
// passes split the meshes between the maps. The two disable variables are merged into one static
// flag that the light loop reads. deactivate ends the subscriptions before it frees the pass they
// lead to.
bool ShadowMapPass::smShadowsDisabled = false;

namespace
{
ShadowMapManager*& shadowManagerInstance()
{
    // Local to the function, so the pointer is ready even if it is asked for while other statics
    // are still being set up.
    static ShadowMapManager* sManager = nullptr;
    return sManager;
}

bool gPrefShadowsDisable = false;
bool gShadowsDisable = false;

// The pass's statistics, as script variables.
std::int32_t gActiveMaps = 0;
std::int32_t gUpdatedMaps = 0;
std::int32_t gNearMaps = 0;
std::int32_t gDrawCalls = 0;
std::int32_t gPolyCount = 0;
std::int32_t gRtChanges = 0;
std::int32_t gPoolTexCount = 0;
float gPoolTexMemory = 0.0f;

/// False for mesh instances the pass's filter drops.
bool shadowMeshPasses(const RenderInst* inst, bool dynamicPass)
{
    // Only mesh instances are filtered; an instance of another type goes into both the static and
    // the dynamic pass.
    if (!(inst->typeHash == RenderPassManager::RIT_Mesh.getHash()))
        return true;
    BaseMatInstance* material = getRenderInstMaterial(inst);
    if (!material)
        return false;
    const BaseMaterialDefinition* definition = material->getMaterial();
    if (!definition || !definition->castsShadows() || definition->isTranslucent())
        return false;
    // A caster belongs to exactly one of the two passes: if castsDynamicShadows() is true, the
    // static pass refuses it and the dynamic pass takes it, so it is not drawn into both maps of a
    // light.
    return definition->castsDynamicShadows() == dynamicPass;
}

RenderPassManager* makeShadowPass(RenderPassManager* pass, const char* name)
{
    pass->assignName(name);
    // Until registration succeeds the pass belongs to this function, so a failure deletes it here
    // and the caller gets null.
    if (!pass->addToSim())
    {
        delete pass;
        return nullptr;
    }
    if (SimGroup* root = Sim::getRootGroup())
        root->addObject(pass);
    pass->addManager(new RenderMeshMgr(RenderPassManager::RIT_Mesh, 0.3f, 0.3f));
    pass->addManager(new RenderTerrainMgr(0.5f, 0.5f));
    pass->addManager(new RenderImposterMgr(0.6f, 0.6f));
    return pass;
}

void onTextureScalarChanged()
{
    // Textures made at the old scale are of the wrong size, so the maps have to give them up.
    LightShadowMap::dropAllTextures();
}
} // namespace

void ShadowRenderPassManager::addInst(RenderInst* inst)
{
    if (shadowMeshPasses(inst, false))
        RenderPassManager::addInst(inst);
}

void DynamicShadowRenderPassManager::addInst(RenderInst* inst)
{
    if (shadowMeshPasses(inst, true))
        RenderPassManager::addInst(inst);
}

// ---- ShadowManager / ShadowMapManager -------------------------------------------------

void ShadowManager::activate()
{
    mSceneManager = gClientSceneGraph;
}

ShadowMapManager::~ShadowMapManager()
{
    // Needed when the manager is deleted while active, as both signals would otherwise keep
    // delegates to a dead object.
    if (mIsActive)
        deactivate();
}

ShadowMapManager* ShadowMapManager::get()
{
    return shadowManagerInstance();
}

void ShadowMapManager::setInstance(ShadowMapManager* manager)
{
    shadowManagerInstance() = manager;
}

Signal<void()>& ShadowMapManager::smShadowsTurnedOnOff()
{
    static Signal<void()> sSignal;
    return sSignal;
}

void ShadowMapManager::updateShadowDisable()
{
    // Either variable alone disables shadows. If both are set and one is cleared, the result is
    // still true, so the early return keeps the signal quiet.
    const bool disabled = gShadowsDisable || gPrefShadowsDisable;
    if (disabled == ShadowMapPass::smShadowsDisabled)
        return;
    ShadowMapPass::smShadowsDisabled = disabled;
    smShadowsTurnedOnOff().notify();
}

void ShadowMapManager::activate()
{
    ShadowManager::activate();
    // Nothing has been subscribed at this point and mIsActive stays false, so the destructor has
    // nothing to undo.
    if (!mSceneManager)
    {
        Con::errorLine("This world has no scene manager!  Shadow manager not activating!");
        return;
    }
    mShadowMapPass = std::make_unique<ShadowMapPass>(LightManager::findActive(), this);
    SceneManager::getPreRenderSignal().subscribe(
        SceneManager::RenderSignal::DelegateSig::fromMethod<&ShadowMapManager::onPreRender>(this), 0.01f);
    GFXTextureManager::getEventSignal().subscribe(
        GFXTextureManager::EventSignal::DelegateSig::fromMethod<&ShadowMapManager::onTextureEvent>(this),
        0.5f);
    mIsActive = true;
}

void ShadowMapManager::deactivate()
{
    // The delegates are built again from the same method and object as in activate, which is how
    // the signals find the ones to remove.
    GFXTextureManager::getEventSignal().removeDelegate(
        GFXTextureManager::EventSignal::DelegateSig::fromMethod<&ShadowMapManager::onTextureEvent>(this));
    SceneManager::getPreRenderSignal().removeDelegate(
        SceneManager::RenderSignal::DelegateSig::fromMethod<&ShadowMapManager::onPreRender>(this));
    mShadowMapPass.reset();
    mTapRotationTex = nullptr;
    LightShadowMap::dropAllTextures();
    if (GFXDevice* device = GFXDevice::get())
        if (GFXTextureManager* textures = device->getTextureManager())
            textures->cleanupPool();
    mIsActive = false;
}

void ShadowMapManager::onPreRender(SceneManager*, const SceneRenderState* state)
{
    // Only a diffuse pass starts an update, so scene renders of other kinds do not bring the maps
    // up to date again.
    if (mShadowMapPass && state && state->isDiffusePass())
        mShadowMapPass->updateShadows(state);
}

void ShadowMapManager::onTextureEvent(GFXTextureManager::GFXTexCallbackCode code)
{
    // A zombified texture loses its device data; letting go of the handle makes getTapRotationTex
    // build a new one at its next call.
    if (code == GFXTextureManager::GFXZombify)
        mTapRotationTex = nullptr;
}

GFXTextureObject* ShadowMapManager::getTapRotationTex()
{
    if (mTapRotationTex)
        return mTapRotationTex.getPointer();
    if (!mTapRotationTex.allocate(64, 64, GFXFormatR8G8B8A8, &ShadowMapTexProfile,
                                  "ShadowMapManager::getTapRotationTex"))
        return nullptr;
    GFXTextureObject::LockedRect* rect = mTapRotationTex->lock(0);
    if (!rect || !rect->bits)
        return mTapRotationTex.getPointer();
    for (std::uint32_t y = 0; y < 64; ++y)
    {
        // Rows are found through the pitch, as the driver may pad them beyond their 64 * 4 = 256
        // bytes of texels.
        std::uint8_t* row = rect->bits + static_cast<std::ptrdiff_t>(y) * rect->pitch;
        for (std::uint32_t x = 0; x < 64; ++x)
        {
            const double angle =
                static_cast<double>(globalRandom.nextInt()) * (1.0 / 2147483648.0) * 2.0 * std::numbers::pi;
            std::uint8_t* texel = row + x * 4;
            // One angle feeds both channels, so together they hold a unit vector. The range -1..1
            // is squeezed into a byte: a sine of 0 gives 127.5, stored as 127, and a sine of 1
            // gives 255.
            texel[0] = static_cast<std::uint8_t>((std::sin(angle) + 1.0) * 0.5 * 255.0);
            texel[1] = static_cast<std::uint8_t>((std::cos(angle) + 1.0) * 0.5 * 255.0);
            texel[2] = 0;
            texel[3] = 0;
        }
    }
    mTapRotationTex->unlock(0);
    return mTapRotationTex.getPointer();
}

void bindTapRotationTexture(LightShaderConstSet* constants)
{
    GFXShaderConstHandle* handle = constants ? constants->mTapRotationTexSC : nullptr;
    ShadowMapManager* manager = ShadowMapManager::get();
    GFXDevice* device = GFXDevice::get();
    // A negative register must be turned away before the cast to unsigned below, where -1 would
    // become a huge slot number. Returning here also means that the texture is not created for a
    // shader that does not sample it.
    if (!handle || !handle->isValid() || handle->getSamplerRegister() < 0 || !manager || !device)
        return;
    device->bindTexture(static_cast<std::uint32_t>(handle->getSamplerRegister()),
                        manager->getTapRotationTex());
}

// ---- ShadowMapPass -------------------------------------------------------------------

ShadowMapPass::ShadowMapPass(LightManager* lightManager, ShadowMapManager* shadowManager)
    : mLightManager(lightManager), mShadowManager(shadowManager)
{
    mShadowRPM = makeShadowPass(new ShadowRenderPassManager, "ShadowRenderPassManager");
    mDynamicShadowRPM = makeShadowPass(new DynamicShadowRenderPassManager, "DynamicShadowRenderPassManager");
    mTimer = PlatformTimer::create();
    Con::addVariable("$ShadowStats::activeMaps", TypeS32, &gActiveMaps);
    Con::addVariable("$ShadowStats::updatedMaps", TypeS32, &gUpdatedMaps);
    Con::addVariable("$ShadowStats::nearMaps", TypeS32, &gNearMaps);
    Con::addVariable("$ShadowStats::drawCalls", TypeS32, &gDrawCalls);
    Con::addVariable("$ShadowStats::polyCount", TypeS32, &gPolyCount);
    Con::addVariable("$ShadowStats::rtChanges", TypeS32, &gRtChanges);
    Con::addVariable("$ShadowStats::poolTexCount", TypeS32, &gPoolTexCount);
    Con::addVariable("$ShadowStats::poolTexMemory", TypeF32, &gPoolTexMemory);
}

ShadowMapPass::~ShadowMapPass()
{
    // The passes are registered sim objects, so they go through deleteObject and not a plain
    // delete. A pointer is null here if makeShadowPass failed.
    for (SimObjectPtr<RenderPassManager>* pass : {&mShadowRPM, &mDynamicShadowRPM})
        if (RenderPassManager* object = pass->getPointer())
            object->deleteObject();
}

void ShadowMapPass::updateShadows(const SceneRenderState* diffuseState)
{
    gActiveMaps = gUpdatedMaps = gNearMaps = 0;
    GFXDevice* device = GFXDevice::get();
    // Held by value because the device's counters run on while the maps draw; the differences
    // taken at the end are what this update cost.
    const GFXDeviceStatistics before = device ? device->getDeviceStatistics() : GFXDeviceStatistics();
    // Each map pops its target at the end, which leaves the viewport at the
    // window's whole size: the view that asked for the frame (narrower than
    // the window beside an editor's panels) gets its own back, or every
    // deferred pass after would draw the scene stretched over the window.
    GFXTransformGuard guard;

    mLights.clear();
    if (mLightManager)
        mLights = mLightManager->getFrameLights();
    mActiveLights = static_cast<std::uint32_t>(mLights.size());
    const SimTime now = Sim::getCurrentTime();

    std::vector<LightShadowMap*> pairs;
    for (LightInfo* light : mLights)
    {
        auto* params =
            light ? static_cast<ShadowMapParams*>(light->getExtension(ShadowMapParams::getKindStatic()))
                  : nullptr;
        // The switch is tested per light, so with shadows disabled the pair list stays empty, yet
        // the statistics are still refreshed and stale textures still dropped.
        if (!light || !light->getCastShadows() || !params || smShadowsDisabled)
            continue;
        LightShadowMap* staticMap = params->shadowMapFor(false);
        LightShadowMap* dynamicMap = params->shadowMapFor(true);
        // A light enters with both maps or with neither, as the loop below relies on an even index
        // being static and the next one dynamic. One occluded map therefore holds back its partner
        // too.
        if (!staticMap || !dynamicMap || staticMap->wasOccluded() || dynamicMap->wasOccluded())
            continue;
        ++gActiveMaps;
        staticMap->computePriority(diffuseState, now);
        pairs.push_back(staticMap);
        ++gActiveMaps;
        dynamicMap->computePriority(diffuseState, now);
        pairs.push_back(dynamicMap);
    }

    (void)mTimer->getElapsedMs();
    // The budget covers the rendering loop alone, so the time spent collecting lights is cleared
    // first.
    mTimer->reset();
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
    {
        LightShadowMap* staticMap = pairs[i];
        LightShadowMap* dynamicMap = pairs[i + 1];
        mShadowManager->setLightShadowMap(staticMap);
        mShadowManager->setLightDynamicShadowMap(dynamicMap);
        staticMap->renderIfDue(mShadowRPM.getPointer(), diffuseState, false);
        dynamicMap->renderIfDue(mDynamicShadowRPM.getPointer(), diffuseState, true);
        ++gUpdatedMaps;
        // These pairs skip the clock below, so a run of them can go on past 8 ms. For other pairs
        // costing 5 ms each, the check lets the loop go on at 5 ms and stops it at 10 ms, leaving
        // the third pair for a later update.
        if (dynamicMap->isViewDependent() || dynamicMap->getLastScreenSize() >= 1.0f)
        {
            ++gNearMaps;
            continue;
        }
        // At least one pair is always served.
        if (mTimer->getElapsedMs() > 8)
            break;
    }

    (void)LightShadowMap::dropStaleTextures();

    if (device)
    {
        const GFXDeviceStatistics& after = device->getDeviceStatistics();
        gPolyCount = static_cast<std::int32_t>(after.polyCount - before.polyCount);
        gDrawCalls = static_cast<std::int32_t>(after.drawCalls - before.drawCalls);
        gRtChanges = static_cast<std::int32_t>(after.renderTargetChanges - before.renderTargetChanges);
    }
    gPoolTexCount = static_cast<std::int32_t>(ShadowMapProfile.mLiveTextures);
    gPoolTexMemory = static_cast<float>(ShadowMapProfile.mLiveBytes) / 1024.0f / 1024.0f;
    mShadowManager->setLightShadowMap(nullptr);
    mShadowManager->setLightDynamicShadowMap(nullptr);
}

// ---- Module and script variables ------------------------------------------------------

namespace _ShadowMapManager
{
struct _ModuleInst final : Module
{
    // The manager is made once the sim is up and deleted before it goes down, because its passes
    // are registered with the sim and sit in its root group.
    Dependency mAfterSim{this, ModeInitialize, Dependency::DependencyAfter, "Sim"};
    Dependency mBeforeSim{this, ModeShutdown, Dependency::DependencyBefore, "Sim"};
    const char* getName() const override { return "ShadowMapManager"; }
    void initialize() override
    {
        ShadowMapManager::setInstance(new ShadowMapManager);
        ShadowMapManager::registerVariables();
    }
    void shutdown() override
    {
        // Deleted before the pointer is cleared, so get() still answers while the destructor
        // deactivates the manager.
        delete ShadowMapManager::get();
        ShadowMapManager::setInstance(nullptr);
    }
} gInstance;
} // namespace _ShadowMapManager

void ShadowMapManager::registerVariables()
{
    Con::addVariable("$pref::Shadows::textureScalar", TypeF32, &LightShadowMap::smShadowTexScalar,
                     "Scales the size of every shadow texture.");
    Con::addVariableNotify("$pref::Shadows::textureScalar", VariableNotify(&onTextureScalarChanged));
    Con::addVariable("$pref::Shadows::disable", TypeBool, &gPrefShadowsDisable,
                     "Turns off every shadow map update.");
    Con::addVariable("$Shadows::disable", TypeBool, &gShadowsDisable,
                     "Turns off every shadow map update, for editors.");
    // Both switches share one callback, which reads the two flags anew, so it need not know which
    // one changed.
    Con::addVariableNotify("$pref::Shadows::disable", VariableNotify(&ShadowMapManager::updateShadowDisable));
    Con::addVariableNotify("$Shadows::disable", VariableNotify(&ShadowMapManager::updateShadowDisable));
    Con::addVariable("$pref::PSSM::detailAdjustScale", TypeF32, &PSSMLightShadowMap::smDetailAdjustScale,
                     "Scales the shape detail while shadow maps draw.");
    Con::addVariable("$pref::PSSM::smallestVisiblePixelSize", TypeF32,
                     &PSSMLightShadowMap::smSmallestVisiblePixelSize,
                     "The smallest shape size in pixels drawn into shadow maps.");
}
