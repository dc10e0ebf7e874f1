// The shadow manager of advanced lighting. While active it owns the shadow
// map pass, which runs before every diffuse scene render: it takes the
// frame's lights, ranks their maps and brings them up to date pair by pair
// within 8 ms, then drops the textures of maps no longer looked at. The
// manager also owns the tap-rotation texture the soft shadow filters
// sample, and tells the light manager which maps belong to the light being
// drawn.
//
// Contract: main thread only. One manager lives from module start-up to
// shutdown. "$pref::Shadows::disable" or "$Shadows::disable" stops every
// update; the disabled signal fires once per change of the combined switch.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/util/tSignal.h"
#include "gfx/gfxTextureManager.h"
#include "lighting/lightShadowMap.h"
#include "platform/platformTimer.h"
#include "renderInstance/renderPassManager.h"

class SceneManager;
class ShadowMapManager;
class ShadowMapPass;

class ShadowManager
{
public:
    virtual ~ShadowManager() = default;
    /// Remembers the client scene.
    virtual void activate();
    virtual void deactivate() {}
    virtual SceneManager* currentSceneManager() const { return mSceneManager; }
    virtual bool isAvailable() const { return true; }

protected:
    SceneManager* mSceneManager = nullptr;
};

/// Draws a light's static maps: meshes whose materials cast shadows but
/// not dynamic ones, and are not translucent.
class ShadowRenderPassManager : public RenderPassManager
{
public:
    void addInst(RenderInst* inst) override;
};

/// Draws a light's dynamic maps: meshes whose materials cast dynamic
/// shadows and are not translucent.
class DynamicShadowRenderPassManager : public RenderPassManager
{
public:
    void addInst(RenderInst* inst) override;
};

class ShadowMapPass
{
public:
    ShadowMapPass(LightManager* lightManager, ShadowMapManager* shadowManager);
    ~ShadowMapPass();
    ShadowMapPass(const ShadowMapPass&) = delete;
    ShadowMapPass& operator=(const ShadowMapPass&) = delete;

    /// Brings the due maps of the frame's lights up to date.
    void updateShadows(const SceneRenderState* diffuseState);

    RenderPassManager* getStaticPass() const { return mShadowRPM.getPointer(); }
    RenderPassManager* getDynamicPass() const { return mDynamicShadowRPM.getPointer(); }
    /// For tests: the budget timer.
    void setTimerForTest(std::unique_ptr<PlatformTimer> timer) { mTimer = std::move(timer); }

    static bool smShadowsDisabled;

private:
    std::unique_ptr<PlatformTimer> mTimer;
    std::vector<LightInfo*> mLights;
    std::uint32_t mActiveLights = 0;
    SimObjectPtr<RenderPassManager> mShadowRPM;
    SimObjectPtr<RenderPassManager> mDynamicShadowRPM;
    LightManager* mLightManager;
    ShadowMapManager* mShadowManager;
};

class ShadowMapManager : public ShadowManager
{
public:
    ShadowMapManager() = default;
    ~ShadowMapManager() override;

    void activate() override;
    void deactivate() override;
    bool isActive() const { return mIsActive; }

    /// The 64 x 64 texture of random rotations, made on first use.
    GFXTextureObject* getTapRotationTex();
    LightShadowMap* getCurrentShadowMap() const { return mCurrentShadowMap; }
    LightShadowMap* getCurrentDynamicShadowMap() const { return mCurrentDynamicShadowMap; }
    void setLightShadowMap(LightShadowMap* map) { mCurrentShadowMap = map; }
    void setLightDynamicShadowMap(LightShadowMap* map) { mCurrentDynamicShadowMap = map; }
    ShadowMapPass* getPass() const { return mShadowMapPass.get(); }

    /// The program's manager; null outside the module's lifetime.
    static ShadowMapManager* get();
    static void setInstance(ShadowMapManager* manager);
    /// Fires when the combined disable switch changes.
    static Signal<void()>& smShadowsTurnedOnOff();
    /// Binds the shadow preferences and switches as script variables.
    static void registerVariables();
    /// Recomputes the combined switch from the two variables.
    static void updateShadowDisable();

private:
    void onPreRender(SceneManager* scene, const SceneRenderState* state);
    void onTextureEvent(GFXTextureManager::GFXTexCallbackCode code);

    std::unique_ptr<ShadowMapPass> mShadowMapPass;
    LightShadowMap* mCurrentShadowMap = nullptr;
    LightShadowMap* mCurrentDynamicShadowMap = nullptr;
    GFXTexHandle mTapRotationTex;
    bool mIsActive = false;
};

/// Binds the manager's tap-rotation texture to the constants' sampler.
void bindTapRotationTexture(LightShaderConstSet* constants);
