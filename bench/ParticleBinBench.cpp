// 50,000 overlapping particles a frame (five systems of 10,000 quads of 24
// by 24 pixels on a 256 by 256 target) through the particle bin: drawn into
// its half-size offscreen target and composited once per system, against
// the same systems drawn at full resolution. Both on the Direct3D 9 layer
// over OpenGL through SDL's offscreen video; each frame ends when the
// driver has finished it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "core/fileSystemFunctions.h"
#include "gfx/gfxTextureProfile.h"
#include "glEngineWorld.h"
#include "lighting/lightManager.h"
#include "materials/namedTexTarget.h"
#include "math/viewFrustum.h"
#include "platform/posixVolume.h"
#include "renderInstance/renderParticleMgr.h"
#include "renderInstance/renderPrePassMgr.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"

namespace
{
constexpr int kSize = 256;
constexpr int kSystems = 5;
constexpr std::uint32_t kPerSystem = 10000;
// Half a quad's side in clip space, where the target spans 2 units: 12 / 256 * 2 = 0.09375, which
// makes 24 pixels for the full side.
constexpr float kHalfSide = 12.0f / kSize * 2.0f;

const char* const kParticleVertex = R"(struct VertData
{
   float3 position : POSITION;
   float4 color : COLOR0;
   float2 uv : TEXCOORD0;
};
struct ConnectData
{
   float4 hpos : POSITION;
   float4 color : TEXCOORD0;
};
ConnectData main(VertData IN, uniform float4x4 modelViewProj : register(C0))
{
   ConnectData OUT;
   OUT.hpos = mul(modelViewProj, float4(IN.position, 1));
   OUT.color = IN.color;
   return OUT;
}
)";
// The colour is scaled by the same 0.1 that goes out as alpha, so the output is already
// premultiplied.
const char* const kParticlePixel = R"(float4 main(float4 color : TEXCOORD0) : COLOR0
{
   return float4(color.rgb * 0.1, 0.1);
}
)";
// The corner, from 0 to 1 on both axes, arrives in the colour channel. It is scaled into
// screenRect, with xy as origin and zw as extent. The v coordinate is flipped because clip space y
// points up while texture rows run down: corner y = 1 samples v = 0.
const char* const kCompositeVertex = R"(struct VertData
{
   float4 corner : COLOR0;
};
struct ConnectData
{
   float4 hpos : POSITION;
   float2 uv : TEXCOORD0;
};
ConnectData main(VertData IN, uniform float4 screenRect : register(C0))
{
   ConnectData OUT;
   OUT.hpos = float4(screenRect.xy + screenRect.zw * IN.corner.xy, 0, 1);
   OUT.uv = float2(IN.corner.x, 1 - IN.corner.y);
   return OUT;
}
)";
const char* const kCompositePixel = R"(float4 main(float2 uv : TEXCOORD0,
            uniform sampler2D colorSource : register(S0)) : COLOR0
{
   return tex2D(colorSource, uv);
}
)";

// 12 + 4 + 8 = 24 bytes. The order and types must match the layout built in buildGeometry and the
// inputs of the particle vertex shader.
struct ParticleVertex
{
    float x, y, z;
    std::uint8_t color[4];
    float u, v;
};

class ParticleScene
{
public:
    // Setup order matters throughout: shader files, mount, script objects, targets, pass,
    // geometry. If the world has no device, the constructor returns early with mReady false, and
    // the destructor then meets members that were never filled.
    ParticleScene() : mWorld(kSize)
    {
        if (!mWorld.ready())
            return;
        GFXPCD3D9Device* device = mWorld.device();
        mFolder = std::filesystem::temp_directory_path() / "quenor_particle_bench";
        std::filesystem::create_directories(mFolder);
        // Each stream is a temporary that closes at the end of its statement, so the four files
        // are complete on disk before the script below names them.
        for (const auto& [name, text] : {std::pair{"pv.hlsl", kParticleVertex},
                                         {"pp.hlsl", kParticlePixel},
                                         {"cv.hlsl", kCompositeVertex},
                                         {"cp.hlsl", kCompositePixel}})
            std::ofstream(mFolder / name) << text;
        mVolume = new Quenor::Posix::PosixFileSystem(String(mFolder.string().c_str()));
        // Gives the folder the name that the "pbench:/" paths in the script rely on, so it has to
        // come before the evaluation.
        Quenor::FS::mount(String("pbench"), mVolume);
        Con::evaluateText(
            "new ShaderData(ParticlesShaderData) { DXVertexShaderFile = \"pbench:/pv.hlsl\";"
            " DXPixelShaderFile = \"pbench:/pp.hlsl\"; pixVersion = 3.0; };"
            "new ShaderData(OffscreenParticleCompositeShaderData) { DXVertexShaderFile = \"pbench:/cv.hlsl\";"
            " DXPixelShaderFile = \"pbench:/cp.hlsl\"; samplerNames[0] = \"$colorSource\"; pixVersion = 3.0; "
            "};");

        // The window: colour and a depth-stencil the pass shares.
        mScreenColour =
            GFXTexHandle(kSize, kSize, GFXFormatR8G8B8A8, &GFXDefaultRenderTargetProfile, "screen");
        mDepth = GFXTexHandle(kSize, kSize, GFXFormatD24S8, &GFXDefaultZTargetProfile, "depth");
        mScreen = device->allocTextureTarget();
        mScreen->attachTexture(GFXTextureTarget::Color0, mScreenColour);
        mScreen->attachTexture(GFXTextureTarget::DepthStencil, mDepth);
        device->setActiveRenderTarget(mScreen);
        // Nothing in this class draws into this texture. It is only published under the name
        // "edge", before the pass and its managers are created.
        mEdgeTexture = GFXTexHandle(kSize, kSize, GFXFormatR8G8B8A8, &GFXDefaultRenderTargetProfile, "edge");
        (void)mEdge.registerName("edge");
        mEdge.setTexture(0, mEdgeTexture);
        mEdge.setViewport(RectI(0, 0, kSize, kSize));

        mPass = new RenderPassManager;
        (void)mPass->addToSim();
        mPass->setDepthTargetTexture(mDepth);
        mPass->addManager(new RenderPrePassMgr());
        mBin = new RenderParticleMgr();
        mPass->addManager(mBin);
        // Sent once both managers exist, and before isOffscreenEnabled is asked at the end of the
        // constructor.
        LightManager::activationSignal().notify("ADVLM", true);

        buildGeometry(device);
        ViewFrustum frustum;
        // The quads are placed by an identity modelViewProj, so this frustum does not decide where
        // they land; it only completes the camera view the render state needs.
        frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.5f, 100.0f, MatrixF(true));
        mScene = std::make_unique<SceneManager>(true);
        mState = std::make_unique<SceneRenderState>(
            mScene.get(), SPT_Diffuse,
            SceneCameraView(RectI(0, 0, kSize, kSize), frustum, MatrixF(true), MatrixF(true)), mPass);
        mReady = mBin->isOffscreenEnabled() && mBin->_initShader();
    }
    ~ParticleScene()
    {
        // The render state was built from the scene's pointer and the pass, so it goes first, then
        // the scene, then the pass. Textures and buffers are released here while the device in
        // mWorld still exists.
        mState.reset();
        mScene.reset();
        if (mPass)
            mPass->deleteObject();
        mEdge.unregisterName();
        mEdge.releaseTextures();
        mEdgeTexture = nullptr;
        mScreen = nullptr;
        mScreenColour = nullptr;
        mDepth = nullptr;
        mVertices.clear();
        mIndices = nullptr;
        if (mVolume)
            (void)Quenor::FS::unmount(String("pbench"));
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    // The instances point at this object's own buffers and matrix, so a copy would still refer to
    // the original's members.
    ParticleScene(const ParticleScene&) = delete;
    ParticleScene& operator=(const ParticleScene&) = delete;

    /// One frame of the five systems, offscreen or at full resolution.
    void frame(bool mixed)
    {
        GFXPCD3D9Device* device = mWorld.device();
        device->getDevice()->BeginScene();
        device->setActiveRenderTarget(mScreen);
        device->setViewport(RectI(0, 0, kSize, kSize));
        device->clear(7, ColorI(0, 0, 0, 255), 1.0f, 0);
        // Set anew for every frame, so that no state left by the previous frame decides the path.
        // The mixed mode starts as offscreen pending, the other as high resolution pending.
        for (ParticleRenderInst& inst : mInstances)
            inst.drawState = mixed ? OffscreenPending : HighResPending;
        if (mixed)
        {
            // The bin is given addresses of elements in mInstances, so that vector must not be
            // resized between here and the clear call.
            for (ParticleRenderInst& inst : mInstances)
                mBin->addElement(&inst);
            mBin->render(mState.get());
        }
        // Runs in both modes. At full resolution this draws the quads themselves; in mixed mode
        // they are already in the offscreen target, and this composites each system.
        for (ParticleRenderInst& inst : mInstances)
            mBin->drawInstance(&inst, mState.get());
        mBin->clear();
        device->getDevice()->EndScene();
        // Waits for the driver, so the measured time covers the drawing and not just the
        // submission of commands.
        mWorld.finish();
    }

    bool mReady = false;

private:
    void buildGeometry(GFXDevice* device)
    {
        mLayout.addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
        mLayout.addElement(GFXSemantic::COLOR, GFXDeclType_Color);
        mLayout.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2);
        // One index buffer serves all five systems. 10,000 quads use 40,000 vertices, so the
        // highest index is 39,999 and fits in 16 bits. Beyond 16,384 quads per system the indices
        // would wrap.
        mIndices.set(device, kPerSystem * 6, 0, StaticBuffer);
        std::uint16_t* index = mIndices->lock(0, kPerSystem * 6);
        for (std::uint32_t q = 0; q < kPerSystem; ++q)
        {
            const auto v = static_cast<std::uint16_t>(q * 4);
            // Corners are stored top left, top right, bottom left, bottom right, so both triangles
            // wind the same way. Quad 1 gives 4, 5, 6 and 6, 5, 7.
            const std::uint16_t quad[6] = {v,
                                           static_cast<std::uint16_t>(v + 1),
                                           static_cast<std::uint16_t>(v + 2),
                                           static_cast<std::uint16_t>(v + 2),
                                           static_cast<std::uint16_t>(v + 1),
                                           static_cast<std::uint16_t>(v + 3)};
            std::memcpy(index + q * 6, quad, sizeof(quad));
        }
        mIndices->unlock();
        // Both vectors get their final size before any address is taken, because the instances
        // below keep pointers to the vertex buffer entries.
        mVertices.resize(kSystems);
        mInstances.resize(kSystems);
        for (int s = 0; s < kSystems; ++s)
        {
            mVertices[s].set(device, kPerSystem * 4, &mLayout, sizeof(ParticleVertex), StaticBuffer);
            auto* out = static_cast<ParticleVertex*>(mVertices[s]->lock(0, kPerSystem * 4));
            for (std::uint32_t q = 0; q < kPerSystem; ++q)
            {
                const std::uint32_t i = s * kPerSystem + q;
                // Spreads the centres over -0.9 to 0.89 without a random generator: i = 1 gives
                // (-0.53, 0.11). The pattern repeats every 180 quads, so the 50,000 share 180
                // centres and overlap heavily. With the half side added, the reach is 0.99375, so
                // no quad is clipped.
                const float cx = static_cast<float>((i * 37) % 180) / 100.0f - 0.9f;
                const float cy = static_cast<float>((i * 101) % 180) / 100.0f - 0.9f;
                const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
                // Depth 0.5 lies in front of the cleared 1.0. The texture coordinates can stay
                // zero, since the particle shaders do not use them.
                for (int c = 0; c < 4; ++c)
                    out[q * 4 + c] = {cx + corners[c][0] * kHalfSide,
                                      cy + corners[c][1] * kHalfSide,
                                      0.5f,
                                      {255, 200, 100, 255},
                                      0,
                                      0};
            }
            mVertices[s]->unlock();
            ParticleRenderInst& inst = mInstances[s];
            inst.setType(RenderPassManager::RIT_Particle);
            inst.vertBuff = &mVertices[s];
            inst.primBuff = &mIndices;
            inst.count = kPerSystem;
            inst.modelViewProj = &mIdentity;
            inst.blendStyle = ParticleRenderInst::BlendNormal;
        }
    }

    // Declared first and therefore destroyed last, after the members that hold device resources.
    bench::GLEngineWorld mWorld;
    std::filesystem::path mFolder;
    Quenor::FS::FileSystemRef mVolume;
    GFXTexHandle mScreenColour;
    GFXTexHandle mDepth;
    StrongRef<GFXTextureTarget> mScreen;
    GFXTexHandle mEdgeTexture;
    NamedTexTarget mEdge;
    RenderPassManager* mPass = nullptr;
    RenderParticleMgr* mBin = nullptr;
    GFXVertexLayout mLayout;
    std::vector<GFXVertexBufferRef> mVertices;
    GFXPrimitiveBufferRef mIndices;
    std::vector<ParticleRenderInst> mInstances;
    MatrixF mIdentity{true};
    std::unique_ptr<SceneManager> mScene;
    std::unique_ptr<SceneRenderState> mState;
};

void ParticleBin(benchmark::State& state, bool mixed)
{
    // The scene is built outside the timed loop, and anew on each call, so neither mode inherits
    // anything from the other.
    ParticleScene scene;
    if (!scene.mReady)
    {
        state.SkipWithError("no Direct3D 9 device on OpenGL, or the particle shaders did not build");
        return;
    }
    for (auto _ : state)
        scene.frame(mixed);
    state.counters["particles/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSystems * kPerSystem, benchmark::Counter::kIsRate);
}

void ParticleBinMixedResolution(benchmark::State& state)
{
    ParticleBin(state, true);
}
void ParticleBinFullResolution(benchmark::State& state)
{
    ParticleBin(state, false);
}
} // namespace

BENCHMARK(ParticleBinMixedResolution)->Unit(benchmark::kMillisecond);
BENCHMARK(ParticleBinFullResolution)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
