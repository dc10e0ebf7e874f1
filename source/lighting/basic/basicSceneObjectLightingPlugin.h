// The basic lighting's plug-in on every shadow-casting client object: it
// owns the object's projected shadow. BasicShadowPluginFactory hands out
// the plug-ins while basic lighting is the active manager and shadows are
// on, and takes them all back when another manager becomes active or
// shadows are switched off.
//
// Contract: main thread only. Every live plug-in is in the plug-in list
// (creation order until the pre-render step sorts it by score). A deleted
// plug-in clears its object's reference.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "lighting/common/sceneObjectLightingPlugin.h"

class SceneObject;
class SceneRenderState;
class ShadowBase;

class BasicSceneObjectLightingPlugin : public SceneObjectLightingPlugin
{
public:
    explicit BasicSceneObjectLightingPlugin(SceneObject* parent);
    ~BasicSceneObjectLightingPlugin() override;
    BasicSceneObjectLightingPlugin(const BasicSceneObjectLightingPlugin&) = delete;
    BasicSceneObjectLightingPlugin& operator=(const BasicSceneObjectLightingPlugin&) = delete;

    /// Deletes the shadow; the next refresh makes a new one.
    void resetLighting() override;
    std::uint32_t packUpdate() override { return 0; }
    void unpackUpdate() override {}

    /// Makes the shadow when there is none and updates its placement.
    virtual void refreshShadow(const SceneRenderState* state);
    /// Draws the shadow's texture when the shadow asks for it.
    virtual void drawShadow(const SceneRenderState* state);
    /// The shadow's priority, 0 without a shadow.
    virtual float getScore() const;

    SceneObject* getParent() const { return mParent; }
    ShadowBase* getShadow() const { return mShadow.get(); }

    /// Every live plug-in.
    static std::vector<BasicSceneObjectLightingPlugin*>& getPluginList();

protected:
    SceneObject* mParent;
    std::unique_ptr<ShadowBase> mShadow;
};

class BasicShadowPluginFactory
{
public:
    /// Client objects of these types cast projected shadows.
    static constexpr std::uint32_t kShadowCasterMask = 0x11C000;

    BasicShadowPluginFactory() = default;
    /// Takes back every plug-in it handed out.
    ~BasicShadowPluginFactory();
    BasicShadowPluginFactory(const BasicShadowPluginFactory&) = delete;
    BasicShadowPluginFactory& operator=(const BasicShadowPluginFactory&) = delete;

    /// Hands out or takes back the plug-ins when basic lighting became or
    /// stopped being the active manager, or shadows were switched on or off.
    void refresh();
    void addPlugin(SceneObject* object);
    void removePlugin(SceneObject* object);
    /// Every plug-in drops its shadow.
    void resetAll();
    bool isEnabled() const { return mEnabled; }

    /// The factory of the module "BasicSceneObjectLightingPlugin", null
    /// outside its life.
    static BasicShadowPluginFactory* get();

private:
    void onActivation(const char*, bool) { refresh(); }
    void setEnabled(bool wanted);
    friend struct BasicShadowPluginModule;
    bool mEnabled = false;
};
