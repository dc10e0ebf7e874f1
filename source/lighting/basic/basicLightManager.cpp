// The forward light manager: activation, the four-light constants of each
// material pass and the terrain lighting it lends to scene lighting.
#include "lighting/basic/basicLightManager.h"

#include <algorithm>
#include <vector>

#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleVariables.h"
#include "core/module.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxShader.h"
#include "lighting/basic/basicSceneObjectLightingPlugin.h"
#include "lighting/basic/blTerrainSystem.h"
#include "lighting/common/sceneLighting.h"
#include "materials/materialFeatureTypes.h"
#include "materials/materialManager.h"
#include "materials/shaderConstNames.h"
#include "platform/platformTimer.h"
#include "renderInstance/renderBinManager.h"
#include "renderInstance/renderTexTargetBinManager.h"
#include "scene/sceneManager.h"
#include "shadergen/featureMgr.h"
#include "shadergen/hlsl/bumpFeaturesHLSL.h"
#include "shadergen/hlsl/lightingFeaturesHLSL.h"

namespace
{
// Owned by the module at the end of the file; it is null before initialize and after shutdown, and
// get() passes that null on.
BasicLightManager* gBasicLightManager = nullptr;

const char* const kMacroName = "QUENOR_BASIC_LIGHTING";
/// The time shadow renders may take in one pre-render step.
constexpr std::uint32_t kShadowBudgetMs = 5;
} // namespace

// The constructor binds these to console variables by address, so they have to outlive any
// manager. It also sets them back to the values given here, so that a manager made later in the
// run starts from the defaults.
std::int32_t BasicLightManager::smActivePluginCount = 0;
std::int32_t BasicLightManager::smShadowsUpdated = 0;
std::int32_t BasicLightManager::smElapsedUpdateMs = 0;
float BasicLightManager::smProjectedShadowFilterDistance = 40.0f;
float BasicLightManager::smFadeStartPixelSize = 200.0f;
float BasicLightManager::smFadeEndPixelSize = 35.0f;

// ---- BasicLightConstSet --------------------------------------------------------------

const String* const BasicLightConstSet::smHandleNames[HandleCount] = {
    &ShaderConstNames::inLightPos,
    &ShaderConstNames::inLightColor,
    &ShaderConstNames::ambient,
    &ShaderConstNames::inLightInvRadiusSq,
    &ShaderConstNames::inLightSpotDir,
    &ShaderConstNames::inLightSpotAngle,
    &ShaderConstNames::inLightSpotFalloff,
};

BasicLightConstSet::~BasicLightConstSet()
{
    // The signal holds a delegate to this object, and the shader can outlive it, so a reload after
    // destruction would call into freed memory if the delegate stayed.
    if (mShader)
        mShader->getReloadSignal().removeDelegate(
            Delegate<void()>::fromMethod<&BasicLightConstSet::onShaderReload>(this));
}

void BasicLightConstSet::bind(GFXShader* shader)
{
    // The subscription moves only when the shader changes. A call from onShaderReload passes the
    // same shader, so the signal's list is left alone while the signal is being sent.
    if (shader != mShader.getPointer())
    {
        const auto reload = Delegate<void()>::fromMethod<&BasicLightConstSet::onShaderReload>(this);
        if (mShader)
            mShader->getReloadSignal().removeDelegate(reload);
        mShader = shader;
        if (mShader)
            mShader->getReloadSignal().subscribe(reload);
    }
    for (std::uint32_t i = 0; i < HandleCount; ++i)
        mHandles[i] = shader ? shader->getShaderConstHandle(*smHandleNames[i]) : nullptr;
    // Set for a null shader as well, whose handles are all null, so that applyPassLightConstants
    // does not repeat the lookup for each pass.
    mInitialized = true;
}

void BasicLightConstSet::onShaderReload()
{
    // A recompiled shader hands out new handles.
    bind(mShader.getPointer());
}

// ---- BasicLightManager ----------------------------------------------------------------

BasicLightManager::BasicLightManager()
    : LightManager("Basic Lighting", "BLM"), mTimer(PlatformTimer::create()),
      mTerrainSystem(std::make_unique<blTerrainSystem>())
{
    // The interface list gets a plain pointer; mTerrainSystem keeps the ownership.
    getLightingInterfaces()->addSystem(mTerrainSystem.get());
    smActivePluginCount = smShadowsUpdated = smElapsedUpdateMs = 0;
    smProjectedShadowFilterDistance = 40.0f;
    smFadeStartPixelSize = 200.0f;
    smFadeEndPixelSize = 35.0f;
    Con::addVariable("$BasicLightManagerStats::activePlugins", TypeS32, &smActivePluginCount);
    Con::addVariable("$BasicLightManagerStats::shadowsUpdated", TypeS32, &smShadowsUpdated);
    Con::addVariable("$BasicLightManagerStats::elapsedUpdateMs", TypeS32, &smElapsedUpdateMs);
    Con::addVariable("$BasicLightManager::shadowFilterDistance", TypeF32, &smProjectedShadowFilterDistance);
    Con::addVariable("$pref::ProjectedShadow::fadeStartPixelSize", TypeF32, &smFadeStartPixelSize);
    Con::addVariable("$pref::ProjectedShadow::fadeEndPixelSize", TypeF32, &smFadeEndPixelSize);
}

BasicLightManager::~BasicLightManager()
{
    releaseConstSets();
    // deactivate removes this delegate too. Doing it here covers a manager deleted while still
    // active, which the next scene render would otherwise call.
    SceneManager::getPreRenderSignal().removeDelegate(
        SceneManager::RenderSignal::DelegateSig::fromMethod<&BasicLightManager::updateShadowsBeforeRender>(
            this));
}

// Takes over the timer and destroys the previous one. It must not be null, since
// updateShadowsBeforeRender uses mTimer without a test.
void BasicLightManager::setTimer(std::unique_ptr<PlatformTimer> timer)
{
    mTimer = std::move(timer);
}

// Works in three steps: refresh every plug-in, sort by score, then draw until the time is used up.
// The refresh comes first so that the sort reads the scores as they stand after it.
void BasicLightManager::updateShadowsBeforeRender(SceneManager*, const SceneRenderState* state)
{
    std::vector<BasicSceneObjectLightingPlugin*>& plugins = BasicSceneObjectLightingPlugin::getPluginList();
    // Drawing may not add or remove plug-ins, but a refresh works on a copy
    // all the same.
    const std::vector<BasicSceneObjectLightingPlugin*> refreshing = plugins;
    for (BasicSceneObjectLightingPlugin* plugin : refreshing)
        plugin->refreshShadow(state);
    // Sorts the shared plug-in list itself, so the order carries over to the next render. Being
    // stable, it keeps plug-ins of equal score in their earlier order: scores 3, 9, 3 become 9, 3,
    // 3 with the two threes not swapped.
    std::stable_sort(plugins.begin(), plugins.end(),
                     [](const BasicSceneObjectLightingPlugin* a, const BasicSceneObjectLightingPlugin* b)
                     { return a->getScore() > b->getScore(); });
    (void)mTimer->getElapsedMs();
    // Restarts the clock so that the refresh and the sort are not charged to the drawing budget.
    mTimer->reset();
    std::int32_t updated = 0;
    std::uint32_t elapsed = 0;
    const std::vector<BasicSceneObjectLightingPlugin*> drawing = plugins;
    for (BasicSceneObjectLightingPlugin* plugin : drawing)
    {
        // The time is tested before a draw, not during it, so the last shadow may overrun the
        // budget. With draws of 2 ms the tests see 0, 2, 4 and 6: three shadows are drawn and 6 is
        // reported. When the list runs out first, the reported time leaves out the final draw.
        elapsed = mTimer->getElapsedMs();
        if (elapsed >= kShadowBudgetMs)
            break;
        plugin->drawShadow(state);
        ++updated;
    }
    smActivePluginCount = std::int32_t(plugins.size());
    smShadowsUpdated = updated;
    smElapsedUpdateMs = std::int32_t(elapsed);
}

BasicLightManager* BasicLightManager::get()
{
    return gBasicLightManager;
}

void BasicLightManager::releaseConstSets()
{
    // mLastConstants points into the map, so it is cleared together with the map; otherwise the
    // next pass with the same shader would use a deleted set.
    mLastShader = nullptr;
    mLastConstants = nullptr;
    mConstantLookup.clear();
}

bool BasicLightManager::checkDeviceSupport()
{
    // No device counts as no support, and a version of exactly 1.0 is not enough.
    GFXDevice* device = GFXDevice::get();
    return device && device->getPixelShaderVersion() > 1.0f;
}

RenderBinManager* BasicLightManager::getPrePassBin() const
{
    return mPrePassBin.getPointer();
}

BasicLightConstSet* BasicLightManager::findConstSet(GFXShader* shader) const
{
    // Uses find rather than the index operator, which would add an empty entry for an unknown
    // shader.
    auto found = mConstantLookup.find(shader);
    return found == mConstantLookup.end() ? nullptr : found->second.get();
}

void BasicLightManager::activate(SceneManager* sceneManager)
{
    LightManager::activate(sceneManager);

    GFXDevice* device = GFXDevice::get();
    if (ShaderGenFeatureMgr* features = ShaderGenFeatureMgr::get())
    {
        // These features emit HLSL, so they are registered only when a device exists and it is not
        // OpenGL.
        if (device && device->adapterType() != OpenGL)
        {
            features->addFeature(MFT_LightMap, new LightmapFeatHLSL);
            features->addFeature(MFT_ToneMap, new TonemapFeatHLSL);
            features->addFeature(MFT_NormalMap, new BumpFeatHLSL);
            features->addFeature(MFT_RTLighting, new RTLightingFeatHLSL);
            features->addFeature(MFT_PixSpecular, new PixelSpecularHLSL);
        }
        // Unlike the additions above, the two removals happen for every adapter, and without a
        // device too.
        features->removeFeature(MFT_MinnaertShading);
        features->removeFeature(MFT_SubSurface);
    }

    RenderBinManager* prePass = findPrePassBin();
    mPrePassBin = prePass;
    auto* target = dynamic_cast<RenderTexTargetBinManager*>(prePass);
    MaterialManager* materials = MaterialManager::get();
    if (materials)
        materials->setPrePassActive(prePass != nullptr);
    // Post-effect fog is turned on only if the bin is a render-target bin with a non-empty target
    // chain. A missing bin, or one of another type, makes the cast null and turns it off.
    if (sceneManager)
        sceneManager->setPostEffectFog(target && target->getTargetChainLength() != 0);
    // Materials never render into the pre-pass under basic lighting.
    if (materials)
        materials->setPrePassActive(false);

    // The macro and the subscription below are both undone in deactivate, so each activate needs
    // its matching deactivate.
    GFXShader::addGlobalMacro(String(kMacroName));
    SceneManager::getPreRenderSignal().subscribe(
        SceneManager::RenderSignal::DelegateSig::fromMethod<&BasicLightManager::updateShadowsBeforeRender>(
            this),
        0.5f);
    // Sent last, so listeners find the features, the macro and the subscription already in place.
    activationSignal().notify(getId(), true);
}

void BasicLightManager::deactivate()
{
    LightManager::deactivate();
    // Destroying the sets unsubscribes them from their shaders and drops the references they hold.
    // The next activation starts with an empty lookup and fills it again as passes arrive.
    releaseConstSets();
    // The pre-pass bin goes with basic lighting; its removal takes it out of
    // its render pass.
    if (RenderBinManager* prePass = mPrePassBin.getPointer())
        prePass->deleteObject();
    mPrePassBin = nullptr;
    (void)GFXShader::removeGlobalMacro(String(kMacroName));
    // The delegate must be built from the same method and object as in activate, as that is how
    // the signal finds the entry to remove.
    SceneManager::getPreRenderSignal().removeDelegate(
        SceneManager::RenderSignal::DelegateSig::fromMethod<&BasicLightManager::updateShadowsBeforeRender>(
            this));
    activationSignal().notify(getId(), false);
}

// Consecutive passes often share a shader, so the last set is remembered and the map is searched
// only when the shader changes. A shader seen for the first time gets a set that is bound once;
// later passes reuse its handles.
void BasicLightManager::applyPassLightConstants(ProcessedMaterial*, const Material*,
                                                const MaterialSceneData& sceneData, SceneRenderState*,
                                                std::uint32_t, GFXShaderConstBuffer* buffer)
{
    if (!buffer)
        return;
    GFXShader* shader = buffer->getShader();
    // The second test matters at the start and after releaseConstSets: both cached pointers are
    // null then, so a buffer with a null shader would match and leave no set to use. The strong
    // reference in mLastShader keeps the address from being reused by another shader while it is
    // compared.
    if (shader != mLastShader.getPointer() || !mLastConstants)
    {
        // The index operator inserts an empty pointer for a new shader, and the reference lets the
        // new set be stored without a second search.
        std::unique_ptr<BasicLightConstSet>& entry = mConstantLookup[shader];
        if (!entry)
            entry = std::make_unique<BasicLightConstSet>();
        mLastConstants = entry.get();
        mLastShader = shader;
    }
    if (!mLastConstants->isInitialized())
        mLastConstants->bind(shader);
    const BasicLightConstSet& set = *mLastConstants;
    setFourLightConstants(
        sceneData, set.handle(BasicLightConstSet::LightPosition),
        set.handle(BasicLightConstSet::LightDiffuse), set.handle(BasicLightConstSet::Ambient),
        set.handle(BasicLightConstSet::LightInvRadiusSq), set.handle(BasicLightConstSet::LightSpotDirection),
        set.handle(BasicLightConstSet::LightSpotAngle), set.handle(BasicLightConstSet::LightSpotFalloff),
        buffer);
}

// ---- Module -------------------------------------------------------------------------

namespace _BasicLightManager
{
struct _ModuleInst final : Module
{
    // Orders this module's shutdown after that of the module named Scene.
    Dependency mAfterScene{this, ModeShutdown, Dependency::DependencyAfter, "Scene"};
    const char* getName() const override { return "BasicLightManager"; }
    void initialize() override
    {
        // A repeated initialize keeps the existing manager instead of leaking it.
        if (!gBasicLightManager)
            gBasicLightManager = new BasicLightManager;
    }
    void shutdown() override
    {
        delete gBasicLightManager;
        // Cleared so that get() returns null from here on, and so that a later initialize would
        // make a new manager.
        gBasicLightManager = nullptr;
    }
} gInstance;
} // namespace _BasicLightManager
