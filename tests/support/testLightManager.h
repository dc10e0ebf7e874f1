// A light manager for tests: every device supports it (unless told not to),
// it sets no pass constants, binds no textures and hangs no records on
// lights; like the real managers it ends its activation and deactivation by
// raising the activation signal with its id. Tests derive from it to record
// what the scene asks of a manager.
#pragma once

#include "lighting/lightManager.h"

namespace test
{
class TestLightManager : public LightManager
{
public:
    TestLightManager(const char* name, const char* id) : LightManager(name, id) {}
    bool checkDeviceSupport() override { return supported; }
    void activate(SceneManager* sceneManager) override
    {
        LightManager::activate(sceneManager);
        activationSignal().notify(getId(), true);
    }
    void deactivate() override
    {
        LightManager::deactivate();
        activationSignal().notify(getId(), false);
    }
    void applyPassLightConstants(ProcessedMaterial*, const Material*, const MaterialSceneData&,
                                 SceneRenderState*, std::uint32_t, GFXShaderConstBuffer*) override
    {
    }
    bool bindLightTexture(const MaterialSceneData&, std::int32_t, std::uint32_t, GFXShaderConstBuffer*,
                          PassConstHandles*) override
    {
        return false;
    }
    void attachLightExtensions(LightInfo*) override {}

    bool supported = true;
};
} // namespace test
