// A query-tested lens flare on the Direct3D 9 device over OpenGL (Mesa's
// llvmpipe through SDL's offscreen driver): the occlusion bin runs the
// flare's queries around the light, and once they have answered a light
// behind a wall hands no quads to the particle bin, one in the open does.
// Skipped where no OpenGL context can be made.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "gfx/D3D9/d3d9OnGLTest.h"
#include "gfx/gfxTextureProfile.h"
#include "lighting/lightManager.h"
#include "materials/baseMatInstance.h"
#include "materials/materialManager.h"
#include "qnr/lights/lightFlareData.h"
#include "renderInstance/renderMeshMgr.h"
#include "renderInstance/renderOcclusionMgr.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "support/vertexColourGeometry.h"

namespace
{
class FlareParticleBin : public RenderBinManager
{
public:
    FlareParticleBin() : RenderBinManager(RenderPassManager::RIT_Particle, 1.0f, 1.0f) {}
    void addElement(RenderInst*) override { ++submitted; }
    void render(SceneRenderState*) override {}
    std::uint32_t submitted = 0;
};

constexpr std::int32_t kFlareSide = 64;

class LightFlareGLTest : public test::D3D9OnGLTest
{
protected:
    LightFlareGLTest() : test::D3D9OnGLTest(kFlareSide, kFlareSide) {}

    void SetUp() override
    {
        test::D3D9OnGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mPass = new RenderPassManager;
        ASSERT_TRUE(mPass->addToSim());
        mPass->addManager(new RenderMeshMgr(RenderPassManager::RIT_Mesh, 0.1f, 1.0f));
        auto* occlusion = new test::VertexColourOcclusionBin;
        occlusion->setRenderOrder(0.2f);
        mPass->addManager(occlusion);
        mParticles = new FlareParticleBin;
        mPass->addManager(mParticles);
        mCube = std::make_unique<test::CubeGeometry>(mDevice, ColorI(255, 255, 255, 255));

        mColour =
            GFXTexHandle(kFlareSide, kFlareSide, GFXFormatR8G8B8A8, &GFXDefaultRenderTargetProfile, "colour");
        mDepth = GFXTexHandle(kFlareSide, kFlareSide, GFXFormatD24S8, &GFXDefaultZTargetProfile, "depth");
        mTarget = mDevice->allocTextureTarget();
        mTarget->attachTexture(GFXTextureTarget::Color0, mColour);
        mTarget->attachTexture(GFXTextureTarget::DepthStencil, mDepth);

        mFlare.mOcclusionRadius = 0.5f;
        mFlare.mElementDist[0] = 0.0f;
        mFlare.mElementScale[0] = 1.0f;
        mFlare.mElementRect[0] = RectF(0.0f, 0.0f, 16.0f, 16.0f);
        mFlare.mElementTint[0] = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
        ASSERT_TRUE(mFlare.loadResources(true));
        mFlare.mFlareTexture =
            GFXTexHandle(16, 16, GFXFormatR8G8B8A8, &GFXDefaultStaticDiffuseProfile, "flare");
        mLight.setType(LightInfo::Point);
        MatrixF at(true);
        at.setPosition(Point3F(0.0f, 5.0f, 0.0f));
        mLight.setTransform(at);
        mState.lightInfo = &mLight;
        mState.lightMat = at;
    }
    void TearDown() override
    {
        mState.reset();
        mFlare.mFlareTexture = nullptr;
        mFlare.mFlarePrimBuffer = nullptr;
        if (mPass)
            mPass->deleteObject();
        mPass = nullptr;
        mCube.reset();
        mTarget = nullptr;
        mColour = nullptr;
        mDepth = nullptr;
        test::D3D9OnGLTest::TearDown();
    }

    /// One frame from the origin along +y with a wall at that distance
    /// (none when 0); the number of flare instances it submitted.
    std::uint32_t frame(float wallDistance)
    {
        MatrixF camera(true);
        ViewFrustum frustum;
        frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.5f, 100.0f, camera);
        MatrixF view = camera;
        view.inverse();
        MatrixF projection;
        frustum.getProjectionMatrix(projection);
        mDevice->setActiveRenderTarget(mTarget);
        mDevice->clear(1 | 2, ColorI(0, 0, 0, 255), 1.0f, 0);
        mDevice->setViewport(RectI(0, 0, kFlareSide, kFlareSide));
        mDevice->setWorldMatrix(view);
        mPass->setMatrix(RenderPassManager::View, view);
        mPass->setMatrix(RenderPassManager::Projection, projection);
        if (wallDistance > 0.0f)
        {
            GeometryRenderInst* inst = mPass->allocMeshInst();
            inst->setType(RenderPassManager::RIT_Mesh);
            inst->matInst = &mWallMaterial;
            MatrixF world(true);
            world.setPosition(Point3F(0.0f, wallDistance, 0.0f));
            world.scale(Point3F(6.0f, 0.2f, 6.0f));
            inst->objectToWorld = mPass->allocMatrix(world);
            inst->worldToCamera = mPass->allocMatrix(view);
            inst->projection = mPass->allocMatrix(projection);
            inst->vertBuff = &mCube->vertices;
            inst->primBuff = &mCube->indices;
            inst->prim = &mCube->record;
            mPass->addInst(inst);
        }
        SceneRenderState state(
            &mScene, SPT_Diffuse,
            SceneCameraView(RectI(0, 0, kFlareSide, kFlareSide), frustum, view, projection), mPass);
        mParticles->submitted = 0;
        mFlare.prepareRender(&state, &mState);
        const std::uint32_t submitted = mParticles->submitted;
        mPass->renderBins(nullptr);
        return submitted;
    }

    /// Frames until the queries give the wanted answer and the fade is over;
    /// the instances of the last frame. Under load a query's answer can lag
    /// the scene by several frames, so the count starts at the wanted one.
    std::uint32_t settle(float wallDistance, GFXOcclusionQuery::OcclusionQueryStatus wanted)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::uint32_t frames = 0;
        std::uint32_t submitted = 0;
        while (std::chrono::steady_clock::now() < deadline)
        {
            submitted = frame(wallDistance);
            Sim::advanceTime(50);
            if (mState.occlusionQuery.status != wanted)
                frames = 0;
            else if (mState.fullPixelQuery.pixels > 0 && ++frames > 8)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return submitted;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    MaterialManager mManager;
    SceneManager mScene{true};
    RenderPassManager* mPass = nullptr;
    FlareParticleBin* mParticles = nullptr;
    std::unique_ptr<test::CubeGeometry> mCube;
    test::VertexColourMaterial mWallMaterial{"wall"};
    StrongRef<GFXTextureTarget> mTarget;
    GFXTexHandle mColour;
    GFXTexHandle mDepth;
    LightFlareData mFlare;
    LightInfo mLight;
    FlareState mState;
};
} // namespace

TEST_F(LightFlareGLTest, FlareBehindAWallDrawsNothingOnceItsQueriesAnswer)
{
    GFXOcclusionQuery* probe = GFXDevice::get()->createOcclusionQuery();
    if (!probe)
        GTEST_SKIP() << "no occlusion queries";
    delete probe;

    // In the open the whole sphere passes the depth test: the flare shows.
    EXPECT_EQ(settle(0.0f, GFXOcclusionQuery::NotOccluded), 1u);
    EXPECT_EQ(mState.occlusionQuery.status, GFXOcclusionQuery::NotOccluded);
    EXPECT_GT(mState.occlusion, 0.9f);

    // A wall between the camera and the light: no pixel of the sphere
    // passes, and once that answer is in nothing is drawn.
    EXPECT_EQ(settle(3.0f, GFXOcclusionQuery::Occluded), 0u);
    EXPECT_EQ(mState.occlusionQuery.status, GFXOcclusionQuery::Occluded);
    EXPECT_FALSE(mState.visible);
    EXPECT_EQ(mState.occlusion, 0.0f);

    // A wall behind the light hides nothing.
    EXPECT_EQ(settle(8.0f, GFXOcclusionQuery::NotOccluded), 1u);
}
