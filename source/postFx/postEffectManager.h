// PostEffectManager: the one object that keeps every enabled post effect in
// the list of its render time, sorted by priority, and runs those lists
// before and after named bins, after the diffuse scene and at the end of the
// frame. It also holds what effects share during a frame: the copy of the
// back buffer and the camera matrices of this frame and the last.
//
// Contract: main thread only. The manager owns no effect. Bin-bound lists
// are keyed by the bin object's name without regard to case. The back-buffer
// copy is tied to the render target it was made from by a weak reference, so
// a new target at a reused address never gets a stale copy.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/util/refBase.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTarget.h"
#include "gfx/gfxTextureObject.h"
#include "math/mMatrix.h"
#include "postFx/postEffectCommon.h"

class PostEffect;
class RenderBinManager;
class SceneManager;
class SceneRenderState;

class PostEffectManager
{
public:
    using EffectList = Vector<PostEffect*>;

    struct FrameMatrices
    {
        MatrixF worldToCamera{true};
        MatrixF cameraToScreen{true};
    };

    PostEffectManager();
    ~PostEffectManager();
    PostEffectManager(const PostEffectManager&) = delete;
    PostEffectManager& operator=(const PostEffectManager&) = delete;

    static PostEffectManager* get() { return smSingleton; }
    /// Makes the process manager when there is none.
    static void create();
    static void destroy();

    /// False, adding nothing, for an on-demand or unknown render time.
    bool insertEffect(PostEffect* effect);
    /// Whether the effect was in a list.
    bool dropEffect(PostEffect* effect);

    /// A copy of the active render target's contents, made once per target
    /// until discarded; empty without a device or target.
    GFXTextureObject* backBufferCopy();
    void discardBackBufferCopy();

    void setFrameMatrices(const MatrixF& worldToCamera, const MatrixF& cameraToScreen);
    FrameMatrices& getFrameMatrices() { return mFrameMatrices[mCurrentFrame]; }
    const FrameMatrices& getPrevFrameMatrices() const { return mFrameMatrices[mCurrentFrame ^ 1u]; }
    std::uint32_t getCurrentFrame() const { return mCurrentFrame; }

    void renderEffects(const SceneRenderState* state, PFXRenderTime time, const String& binName = String());

    /// a before b when a's priority is greater.
    static bool comparePriority(const PostEffect* a, const PostEffect* b);

    const EffectList& getEndOfFrameEffects() const { return mEndOfFrameEffects; }
    const EffectList& getAfterDiffuseEffects() const { return mAfterDiffuseEffects; }
    /// Null when no list for the bin name exists.
    const EffectList* findBinEffects(PFXRenderTime time, const String& binName) const;

    /// "$pref::enablePostEffects".
    static inline bool smRenderEffects = true;

private:
    using BinMap = std::unordered_map<std::string, EffectList>;

    bool onDeviceEvent(GFXDevice::GFXDeviceEventType event);
    void onBinEvent(RenderBinManager* bin, const SceneRenderState* state, bool begin);
    void onSceneRendered(SceneManager* sceneManager, const SceneRenderState* state);
    void renderList(const EffectList& list, const SceneRenderState* state);
    static std::string binKey(const String& binName);

    EffectList mEndOfFrameEffects;
    EffectList mAfterDiffuseEffects;
    BinMap mAfterBinEffects;
    BinMap mBeforeBinEffects;
    GFXTexHandle mBackBufferCopy;
    WeakRefPtr<GFXTarget> mBackBufferTarget;
    std::uint32_t mCurrentFrame = 0;
    FrameMatrices mFrameMatrices[2];

    static inline PostEffectManager* smSingleton = nullptr;
};

/// The process manager, or null.
inline PostEffectManager* PFXMGR()
{
    return PostEffectManager::get();
}
