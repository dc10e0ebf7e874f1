// Feeds arbitrary bytes, as a server's ghost updates, to a point light and a
// spot light that carry shadow settings, then runs a shadow pass over them.
// Hostile updates must never be read past their end, never leave a shadow
// type, split count or size out of range, and never make a pass misbehave.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "gfx/Null/gfxNullDevice.h"
#include "lighting/lightShadowMap.h"
#include "lighting/shadowMap/shadowMapManager.h"
#include "qnr/lights/pointLight.h"
#include "qnr/lights/spotLight.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"

namespace
{
/// A lighting system that only hands its frame lights to the pass.
class FuzzLightManager : public LightManager
{
public:
    FuzzLightManager() : LightManager("Fuzz Lighting", "FUZZLM") {}
    bool checkDeviceSupport() override { return true; }
    void applyPassLightConstants(ProcessedMaterial*, const Material*, const MaterialSceneData&,
                                 SceneRenderState*, std::uint32_t, GFXShaderConstBuffer*) override
    {
    }
    bool bindLightTexture(const MaterialSceneData&, std::int32_t, std::uint32_t, GFXShaderConstBuffer*,
                          PassConstHandles*) override
    {
        return false;
    }
    void attachLightExtensions(LightInfo* light) override { light->addExtension(new ShadowMapParams(light)); }
};

struct LightUpdateWorld
{
    LightUpdateWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        device = new GFXNullDevice;
        scene = new SceneManager(true);
        pass = new RenderPassManager;
        frustum.setFromFov(false, 1.5f, 1.0f, 0.5f, 100.0f, MatrixF(true));
        manager = new FuzzLightManager;
        shadows = new ShadowMapManager;
        shadowPass = new ShadowMapPass(manager, shadows);
    }
    GFXNullDevice* device;
    SceneManager* scene;
    RenderPassManager* pass;
    ViewFrustum frustum;
    FuzzLightManager* manager;
    ShadowMapManager* shadows;
    ShadowMapPass* shadowPass;
};

void checkShadowSettings(LightBase& light)
{
    auto* params =
        static_cast<ShadowMapParams*>(light.getLightInfo()->getExtension(ShadowMapParams::getKindStatic()));
    if (!params)
        return;
    if (params->shadowType < 0 || params->shadowType >= ShadowType_Count || params->numSplits < 1 ||
        params->numSplits > 4 || params->texSize < 32 || params->texSize > 4096)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static LightUpdateWorld world;
    std::vector<std::uint8_t> bytes(data, data + size);

    PointLight point;
    SpotLight spot;
    for (LightBase* light : {static_cast<LightBase*>(&point), static_cast<LightBase*>(&spot)})
    {
        BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        light->unpackUpdate(nullptr, &stream);
        light->updateLightInfo();
        checkShadowSettings(*light);
        world.manager->addFrameLight(light->getLightInfo(), light);
    }
    {
        SceneRenderState state(
            world.scene, SPT_Diffuse,
            SceneCameraView(RectI(0, 0, 64, 64), world.frustum, MatrixF(true), MatrixF(true)), world.pass);
        world.shadowPass->updateShadows(&state);
    }
    world.manager->clearFrameLights();
    world.pass->clearFrame();
    fuzz::reachedReader();
    return 0;
}
