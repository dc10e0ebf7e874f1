// The post-effect manager: its lists per render time, the three signals it
// runs them on, the shared back-buffer copy and the frame pair.
#include "postFx/postEffectManager.h"

#include <algorithm>
#include <cctype>

#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleVariables.h"
#include "gfx/gfxTextureProfile.h"
#include "postFx/postEffect.h"
#include "postFx/postEffectVis.h"
#include "renderInstance/renderBinManager.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"

namespace
{
// The constructor and destructor must name the same console variable, so both take the name from
// here.
constexpr const char* kEnablePostEffectsName = "$pref::enablePostEffects";
} // namespace

void PostEffectManager::create()
{
    if (!smSingleton)
        smSingleton = new PostEffectManager;
}

// The pointer is cleared only after the destructor has run, so PFXMGR() still answers while the
// manager unsubscribes. A call without a manager does nothing, since deleting null is harmless.
void PostEffectManager::destroy()
{
    delete smSingleton;
    smSingleton = nullptr;
}

// Each handler is bound to this object's address, so the manager must stay where it is until the
// destructor has removed all three. The static switch is set back to true before the console gets
// its address, so a value stored in it earlier is lost.
PostEffectManager::PostEffectManager()
{
    GFXDevice::getDeviceEventSignal().subscribe(
        GFXDevice::DeviceEventSignal::DelegateSig::fromMethod<&PostEffectManager::onDeviceEvent>(this), 0.5f);
    RenderPassManager::binSignal().subscribe(
        RenderPassManager::RenderBinSignal::DelegateSig::fromMethod<&PostEffectManager::onBinEvent>(this),
        0.5f);
    SceneManager::getPostRenderSignal().subscribe(
        SceneManager::RenderSignal::DelegateSig::fromMethod<&PostEffectManager::onSceneRendered>(this), 0.5f);
    smRenderEffects = true;
    Con::addVariable(kEnablePostEffectsName, TypeBool, &smRenderEffects,
                     "@brief If true, post effects will be eanbled.\n\n@ingroup Game");
}

// The signals outlive the manager. A delegate left behind would call into freed memory at the next
// event, so each subscription made in the constructor is undone here with an equal delegate.
PostEffectManager::~PostEffectManager()
{
    GFXDevice::getDeviceEventSignal().removeDelegate(
        GFXDevice::DeviceEventSignal::DelegateSig::fromMethod<&PostEffectManager::onDeviceEvent>(this));
    RenderPassManager::binSignal().removeDelegate(
        RenderPassManager::RenderBinSignal::DelegateSig::fromMethod<&PostEffectManager::onBinEvent>(this));
    SceneManager::getPostRenderSignal().removeDelegate(
        SceneManager::RenderSignal::DelegateSig::fromMethod<&PostEffectManager::onSceneRendered>(this));
    (void)Con::removeVariable(kEnablePostEffectsName);
    discardBackBufferCopy();
}

// Lower-cases the name so that map lookups ignore case: "GlowBin" and "glowbin" both give
// "glowbin". Inserting and finding must both go through here. The unsigned char parameter matters,
// because tolower is undefined for negative values other than EOF, which a plain char may hold.
std::string PostEffectManager::binKey(const String& binName)
{
    std::string key = binName.c_str();
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

// The comparison must stay strict, since std::sort needs equal elements to compare false both
// ways. Priorities 0.9, 0.5, 0.1 run in that order; effects of equal priority have no guaranteed
// order among themselves.
bool PostEffectManager::comparePriority(const PostEffect* a, const PostEffect* b)
{
    return a->getRenderPriority() > b->getRenderPriority();
}

// ---- Lists -------------------------------------------------------------------------------------

bool PostEffectManager::insertEffect(PostEffect* effect)
{
    EffectList* list = nullptr;
    switch (effect->getRenderTime())
    {
    case PFXBeforeBin:
        // The index operator makes an empty list the first time a bin is named.
        list = &mBeforeBinEffects[binKey(effect->getRenderBin())];
        break;
    case PFXAfterBin:
        list = &mAfterBinEffects[binKey(effect->getRenderBin())];
        break;
    case PFXAfterDiffuse:
        list = &mAfterDiffuseEffects;
        break;
    case PFXEndOfFrame:
        list = &mEndOfFrameEffects;
        break;
    // PFXTexGenOnDemand ends here, as such an effect belongs to no list.
    default:
        return false;
    }
    list->push_back(effect);
    // Priorities are read at this moment. Changing one later moves nothing until the next
    // insertion into the same list sorts it again.
    std::sort(list->begin(), list->end(), &PostEffectManager::comparePriority);
    return true;
}

// Searches by pointer through every list instead of asking the effect for its render time or bin,
// so an effect is found even when those changed after it was inserted. The search ends at the
// first hit.
bool PostEffectManager::dropEffect(PostEffect* effect)
{
    auto dropFrom = [effect](EffectList& list)
    {
        const auto found = std::find(list.begin(), list.end(), effect);
        if (found == list.end())
            return false;
        list.erase(static_cast<std::uint32_t>(found - list.begin()));
        return true;
    };
    if (dropFrom(mEndOfFrameEffects) || dropFrom(mAfterDiffuseEffects))
        return true;
    // A bin list that becomes empty stays in its map. renderList may be holding a reference to
    // that very list while an effect's callback drops the effect, so erasing the map entry here
    // would leave the reference dangling.
    for (BinMap* map : {&mAfterBinEffects, &mBeforeBinEffects})
        for (auto& [name, list] : *map)
        {
            (void)name;
            if (dropFrom(list))
                return true;
        }
    return false;
}

const PostEffectManager::EffectList* PostEffectManager::findBinEffects(PFXRenderTime time,
                                                                       const String& binName) const
{
    // Any time other than PFXBeforeBin reads the after-bin map, so callers should pass one of the
    // two bin times.
    const BinMap& map = time == PFXBeforeBin ? mBeforeBinEffects : mAfterBinEffects;
    // Tested first to spare building a key when no effect was ever bound to a bin.
    if (map.empty())
        return nullptr;
    const auto found = map.find(binKey(binName));
    return found == map.end() ? nullptr : &found->second;
}

// ---- Rendering -----------------------------------------------------------------------------------

void PostEffectManager::renderList(const EffectList& list, const SceneRenderState* state)
{
    // An effect may be disabled or deleted by its own callbacks: walk a copy
    // and skip what left the list meanwhile.
    const EffectList copy = list;
    // One handle is passed to the effects in turn. It starts null for each list and is freed at
    // the end, so nothing carries over from one list to the next.
    GFXTexHandle chain;
    for (PostEffect* effect : copy)
    {
        // Only the pointer value is compared, so an effect deleted after leaving the list is not
        // touched. One inserted during the walk is not in the copy and waits for the next run.
        if (std::find(list.begin(), list.end(), effect) == list.end())
            continue;
        effect->renderEffect(state, chain, nullptr);
    }
    chain.free();
}

void PostEffectManager::renderEffects(const SceneRenderState* state, PFXRenderTime time,
                                      const String& binName)
{
    // A null state is allowed and skips the per-scene test; the global switch still applies.
    if (!smRenderEffects || (state && !state->usePostEffects()))
        return;
    const EffectList* list = nullptr;
    switch (time)
    {
    case PFXBeforeBin:
    case PFXAfterBin:
        // Looked up, not made: every bin of every pass asks, twice a frame.
        list = findBinEffects(time, binName);
        break;
    case PFXAfterDiffuse:
        list = &mAfterDiffuseEffects;
        break;
    case PFXEndOfFrame:
        list = &mEndOfFrameEffects;
        break;
    default:
        return;
    }
    if (list && !list->empty())
        renderList(*list, state);
}

void PostEffectManager::onBinEvent(RenderBinManager* bin, const SceneRenderState* state, bool begin)
{
    // Bin effects run in diffuse and reflection passes; other pass types, and events without a
    // state, are ignored.
    if (!state || (state->getScenePassType() != SPT_Diffuse && state->getScenePassType() != SPT_Reflect))
        return;
    // Most games hang no effect on a bin: then no name is copied per event.
    if ((begin ? mBeforeBinEffects : mAfterBinEffects).empty())
        return;
    const InternedString name = bin ? bin->getName() : InternedString();
    if (name.isNull() || !*name.c_str())
        return;
    renderEffects(state, begin ? PFXBeforeBin : PFXAfterBin, String(name.c_str()));
}

void PostEffectManager::onSceneRendered(SceneManager*, const SceneRenderState* state)
{
    // Unlike bin effects, these skip reflection passes, so a reflection rendered within the frame
    // does not trigger them.
    if (!state || state->getScenePassType() != SPT_Diffuse || !smRenderEffects || !state->usePostEffects() ||
        mAfterDiffuseEffects.empty())
        return;
    renderList(mAfterDiffuseEffects, state);
}

bool PostEffectManager::onDeviceEvent(GFXDevice::GFXDeviceEventType event)
{
    switch (event)
    {
    // There is no scene state at this point, so the effects get null.
    case GFXDevice::deEndOfFrame:
        if (smRenderEffects && !mEndOfFrameEffects.empty())
            renderList(mEndOfFrameEffects, nullptr);
        // Flips between 0 and 1, turning this frame's matrices into the previous ones: after 0
        // becomes 1, getPrevFrameMatrices reads slot 0. It must follow the effects, which still
        // need this frame's slot as current, and it happens even when effects are switched off.
        mCurrentFrame ^= 1u;
        break;
    case GFXDevice::deStartOfFrame:
        PostEffectVis::refreshDisabled();
        // Without this, a target used again in the new frame would be served last frame's picture.
        discardBackBufferCopy();
        break;
    case GFXDevice::deDestroy:
        discardBackBufferCopy();
        break;
    default:
        break;
    }
    return true;
}

// ---- Shared frame data ---------------------------------------------------------------------------

GFXTextureObject* PostEffectManager::backBufferCopy()
{
    GFXDevice* device = GFXDevice::get();
    GFXTarget* target = device ? device->getActiveRenderTarget() : nullptr;
    if (!target)
        return nullptr;
    // The copy shows the target as it was at the first request; later drawing does not appear
    // until the copy is discarded. Only one copy is held, so asking for targets A, B and A again
    // resolves three times.
    if (!mBackBufferCopy.isNull() && mBackBufferTarget.getPointer() == target)
        return mBackBufferCopy;
    // Freed before the size test, so that a target without area leaves no old copy behind.
    mBackBufferCopy.free();
    const Point2I size = target->getSize();
    if (size.x <= 0 || size.y <= 0)
        return nullptr;
    if (!mBackBufferCopy.allocate(static_cast<std::uint32_t>(size.x), static_cast<std::uint32_t>(size.y),
                                  target->getFormat(), &PostFxTargetProfile,
                                  "PostEffectManager::backBufferCopy"))
        return nullptr;
    target->resolveTo(mBackBufferCopy);
    // Recorded only after the resolve, so the reference names the target whose contents the copy
    // holds.
    mBackBufferTarget = target;
    return mBackBufferCopy;
}

void PostEffectManager::discardBackBufferCopy()
{
    mBackBufferCopy.free();
    mBackBufferTarget = nullptr;
}

// Writes into the slot of the current frame, so a second call before the end-of-frame flip
// replaces the first, and the previous frame's slot is left alone.
void PostEffectManager::setFrameMatrices(const MatrixF& worldToCamera, const MatrixF& cameraToScreen)
{
    mFrameMatrices[mCurrentFrame].worldToCamera = worldToCamera;
    mFrameMatrices[mCurrentFrame].cameraToScreen = cameraToScreen;
}
