// LightBase: the lights a level places. It holds what point and spot lights
// share - the switch, colour, brightness, shadow settings, priority, an
// optional animation and an optional lens flare - owns one LightInfo kept in
// step with its fields, and hands it to the active light manager every
// frame. The server replicates every light to every client; a light mounted
// on another object follows it every frame.
//
// Contract: main thread only. Ghost updates are read within their stream;
// a datablock id of the wrong class stops the packet with the connection's
// error and leaves the reference null.
#pragma once

#include <cstdint>

#include "core/iTickable.h"
#include "gfx/gfxStateBlock.h"
#include "lighting/iSceneLight.h"
#include "qnr/lights/lightAnimData.h"
#include "qnr/lights/lightFlareData.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneObject.h"

class LightBase : public SceneObject, public ISceneLight, public virtual ITickable
{
    using Parent = SceneObject;

public:
    enum LightMasks : std::uint32_t
    {
        EnabledMask = 1u << 5,
        TransformMask = 1u << 6,
        UpdateMask = 1u << 7,
        DatablockMask = 1u << 8,
    };

    LightBase();
    ~LightBase() override;

    static ConcreteClassRep<LightBase> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    void setTransform(const MatrixF& transform) override;
    void setRenderEnabled(bool enabled) override;
    void prepareRender(SceneRenderState* state) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    void submitLights(LightManager* manager, bool staticLighting) override;
    LightInfo* getLightInfo() override { return mLight; }

    void interpolateTick(float) override {}
    void processTick() override {}
    /// A mounted light takes its mount's render transform, without marking.
    void advanceTime(float timeDelta) override;

    /// Copies the settings into the light info and derives the object box.
    virtual void updateLightInfo() {}
    /// The editor's shape of the light's reach.
    virtual void renderVisualization(SceneRenderState*) {}
    virtual void pauseAnimation();
    virtual void playAnimation(LightAnimData* data);
    virtual void playAnimation();
    /// Marks the enabled bit only when the state changes.
    void setLightEnabled(bool enabled);
    bool isLightEnabled() const { return mIsEnabled; }

    static bool smRenderViz;
    static bool smRenderLightFrustums;

    bool mIsEnabled = true;
    ColorF mColor{1.0f, 1.0f, 1.0f, 1.0f};
    float mBrightness = 1.0f;
    bool mCastShadows = false;
    std::int32_t mStaticRefreshFreq = 250;
    std::int32_t mDynamicRefreshFreq = 8;
    bool mCastStaticTypeShadows = true;
    bool mCastDynamicTypeShadows = true;
    float mPriority = 1.0f;
    LightInfo* mLight;
    LightAnimData* mAnimationData = nullptr;
    LightAnimationState mAnimState;
    LightFlareData* mFlareData = nullptr;
    FlareState mFlareState;
    float mFlareScale = 1.0f;

protected:
    /// The settings every kind copies into its light info.
    void copyCommonSettings();
    /// Marks the transform bit and applies the transform again, so the
    /// world box follows the object box.
    void refreshWorldBox();

private:
    void renderViz(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMaterial);
};

/// The editor drawing state of light shapes: blended, depth-tested, no
/// depth writes, no culling; the colour's alpha 16.
GFXStateBlockSpec lightVizStateBlock();
ColorI lightVizColor(const ColorF& color);
