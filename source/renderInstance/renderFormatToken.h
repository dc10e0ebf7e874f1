// RenderFormatToken: the state token that makes a stretch of a render pass
// draw into colour and depth targets of its own format. The first of its
// two state bins switches to those targets (cleared to magenta), the second
// switches back and publishes the colour texture under the token's name as
// a named texture target.
//
// Contract: main thread only. Targets are created at an activation only when
// the window's target grew beyond them, a format changed, or the device
// released its textures. A token still switched to its targets when the pass
// resets it switches back then, so the device's target stack is balanced at
// every frame end.
#pragma once

#include <cstdint>

#include "gfx/gfxDevice.h"
#include "gfx/gfxTarget.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureObject.h"
#include "materials/namedTexTarget.h"
#include "postFx/postEffect.h"
#include "renderInstance/renderPassStateToken.h"

class RenderFormatToken : public RenderPassStateToken
{
    using Parent = RenderPassStateToken;

public:
    static ConcreteClassRep<RenderFormatToken> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    enum TokenState : std::int32_t
    {
        TS_Disabled = 0,
        /// Enabled, not yet acted this frame.
        TS_Waiting = 1,
        /// Rendering into the token's targets.
        TS_Active = 2,
        /// Switched back this frame.
        TS_Complete = 3,
    };

    RenderFormatToken();
    ~RenderFormatToken() override;

    /// Publishes the named target under the object's name (an unnamed token
    /// or a taken name leaves it unpublished).
    bool onAdd() override;
    void onRemove() override;

    void process(const SceneRenderState* state, RenderPassStateBin* callingBin) override;
    /// Waiting again when not disabled; switches back first when still active.
    void reset() override;
    void setEnabled(bool enabled) override { mState = enabled ? TS_Waiting : TS_Disabled; }
    bool isEnabled() const override { return mState != TS_Disabled; }
    /// Start of frame advances the target chain of one; always true.
    virtual bool onDeviceEvent(GFXDevice::GFXDeviceEventType event);

    TokenState getState() const { return mState; }
    GFXFormat getFormat() const { return mFormat; }
    GFXFormat getDepthFormat() const { return mDepthFormat; }
    void setFormat(GFXFormat format)
    {
        mFormat = format;
        mUpdatePending = true;
    }
    void setDepthFormat(GFXFormat format)
    {
        mDepthFormat = format;
        mUpdatePending = true;
    }
    std::int32_t getAALevel() const { return mAALevel; }
    void setAALevel(std::int32_t level) { mAALevel = level; }
    const Point2I& getTargetSize() const { return mTargetSize; }
    GFXTextureObject* getColorTexture() const { return mColorTexture[0]; }
    GFXTextureObject* getDepthTexture() const { return mDepthTexture[0]; }
    GFXTextureTarget* getRenderTarget() const { return mRenderTarget[0]; }
    NamedTexTarget& getNamedTarget() { return mNamedTarget; }
    PostEffect* getCopyEffect() const { return mCopyEffect; }
    PostEffect* getResolveEffect() const { return mResolveEffect; }

private:
    static constexpr std::uint32_t TargetChainLength = 1;

    static bool setFormatField(void* object, const char* index, const char* data);
    static bool setCopyEffectField(void* object, const char* index, const char* data);
    static const char* getCopyEffectField(void* object, const char* data);
    static bool setResolveEffectField(void* object, const char* index, const char* data);
    static const char* getResolveEffectField(void* object, const char* data);

    /// Switches to the token's targets.
    void switchIn(const SceneRenderState* state, RenderPassStateBin* callingBin);
    /// Switches back and publishes the colour texture.
    void switchOut(const SceneRenderState* state, RenderPassStateBin* callingBin);
    /// (Re)creates the targets when the active target grew or a rebuild is pending.
    void _updateTargets();
    void onTextureEvent(GFXTextureManager::GFXTexCallbackCode code);
    /// Releases every target but the stored pass depth.
    void teardownTargets();

    TokenState mState = TS_Disabled;
    GFXFormat mFormat = GFXFormat_COUNT;
    GFXFormat mDepthFormat = GFXFormat_COUNT;
    bool mUpdatePending = true;
    std::uint32_t mTargetIndex = 0;
    Point2I mTargetSize = Point2I(0, 0);
    std::int32_t mAALevel = -1;
    NamedTexTarget mNamedTarget;
    GFXTexHandle mColorTexture[TargetChainLength];
    GFXTexHandle mDepthTexture[TargetChainLength];
    StrongRef<GFXTextureTarget> mRenderTarget[TargetChainLength];
    GFXTexHandle mStoredPassDepth;
    /// The viewport current at the switch, restored at the switch back.
    RectI mSavedViewport;
    /// The pass whose depth texture is replaced while active.
    SimObjectPtr<RenderPassManager> mReplacedDepthPass;
    /// Run right after the switch in, with the back-buffer copy as "$inTex".
    SimObjectPtr<PostEffect> mCopyEffect;
    /// Run right after the switch back, with the token's colour as "$inTex".
    SimObjectPtr<PostEffect> mResolveEffect;
    /// What the effect fields' type reads before their getters answer; never written.
    PostEffect* mEffectFieldSlot = nullptr;
};
