// Unpacks arbitrary bytes, as a server's datablock stream, into a light
// animation, a lens flare, a light description and a light-map record, then
// animates a light and prepares a flare for it with the result. Short or hostile streams must leave
// every field within range and never be read past their end.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gfxTextureProfile.h"
#include "lighting/common/lightMapParams.h"
#include "lighting/lightManager.h"
#include "qnr/lights/lightAnimData.h"
#include "qnr/lights/lightDescription.h"
#include "qnr/lights/lightFlareData.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"

namespace
{
/// A device, a scene and a pass that stay for the whole run.
struct FlareFuzzWorld
{
    FlareFuzzWorld()
    {
        Sim::init();
        device = new GFXNullDevice;
        scene = new SceneManager(true);
        pass = new RenderPassManager;
        frustum.setFromFov(false, 1.5f, 1.0f, 0.5f, 100.0f, MatrixF(true));
    }
    GFXNullDevice* device;
    SceneManager* scene;
    RenderPassManager* pass;
    ViewFrustum frustum;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    const auto stream = [&]() { return BitStream(bytes.data(), static_cast<std::int32_t>(bytes.size())); };

    LightAnimData animation;
    BitStream animationBits = stream();
    animation.unpackData(&animationBits);
    animation.updateKeys();

    LightFlareData flare;
    BitStream flareBits = stream();
    flare.unpackData(&flareBits);
    if (flare.getElementCount() > LightFlareData::MaxElements)
        std::abort();
    (void)flare.loadResources(true);

    LightDescription description;
    BitStream descriptionBits = stream();
    description.unpackData(&descriptionBits);

    LightMapParams params;
    BitStream paramsBits = stream();
    params.unpackUpdate(&paramsBits);

    LightInfo light;
    LightAnimationState state;
    state.animationPeriod = description.mAnimationPeriod;
    state.animationPhase = description.mAnimationPhase;
    state.brightness = description.mBrightness;
    state.color = description.mColor;
    for (double ms : {0.0, 16.0, 1000.0, 3.6e6})
        animation.animateAt(ms, &light, &state);

    static FlareFuzzWorld world;
    flare.mFlareTexture =
        GFXTexHandle(8, 8, GFXFormatR8G8B8A8, &GFXDefaultStaticDiffuseProfile, "fuzz flare");
    DescribedLightState described;
    described.lightInfo = &light;
    description.mFlareData = &flare;
    MatrixF at(true);
    at.setPosition(Point3F(0.0f, 5.0f, 0.0f));
    {
        SceneRenderState render(
            world.scene, SPT_Diffuse,
            SceneCameraView(RectI(0, 0, 64, 64), world.frustum, MatrixF(true), MatrixF(true)), world.pass);
        description.prepareFlare(&render, &described, at);
        flare.prepareRender(&render, &described.flareState);
    }
    world.pass->clearFrame();
    fuzz::reachedReader();
    return 0;
}
