// Lens flares drawn on the recording device, on the simulation clock: how
// visible a light counts, the fades over time, by distance, size and screen
// coverage, and the particle instance a flare hands to its pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "gfx/gfxOcclusionQuery.h"
#include "lighting/lightManager.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/lights/lightDescription.h"
#include "qnr/lights/lightFlareData.h"
#include "renderInstance/renderBinManager.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneContainer.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "support/gfxRecordingDevice.h"

namespace
{
/// A query whose answer the test sets.
class ScriptedFlareQuery : public GFXOcclusionQuery
{
public:
    bool begin() override { return true; }
    void end() override {}
    OcclusionQueryStatus getStatus(bool, std::uint32_t* data) override
    {
        if (data)
            *data = pixels;
        return status;
    }
    void releaseForReset() override {}
    void resurrect() override {}
    String describeResource() override { return "scripted query"; }

    OcclusionQueryStatus status = Unset;
    std::uint32_t pixels = 0;
};

class FlareQueryDevice : public test::GFXRecordingDevice
{
public:
    GFXOcclusionQuery* createOcclusionQuery() override
    {
        auto* query = new ScriptedFlareQuery;
        queries.push_back(query);
        return query;
    }
    std::vector<ScriptedFlareQuery*> queries;
};

/// Keeps the instances of one type.
class FlareKeepingBin : public RenderBinManager
{
public:
    explicit FlareKeepingBin(const RenderInstType& type) : RenderBinManager(type, 1.0f, 1.0f) {}
    void addElement(RenderInst* inst) override { kept.push_back(inst); }
    void render(SceneRenderState*) override {}
    std::vector<RenderInst*> kept;
};

struct FlareVertexRead
{
    float x, y, z;
    std::uint8_t color[4];
    float u, v;
};

class LightFlareTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mPass = new RenderPassManager;
        mPass->assignName("DiffuseRenderPassManager");
        ASSERT_TRUE(mPass->addToSim());
        mParticles = new FlareKeepingBin(RenderPassManager::RIT_Particle);
        mOccluders = new FlareKeepingBin(RenderPassManager::RIT_Occluder);
        mPass->addManager(mParticles);
        mPass->addManager(mOccluders);

        mTexture = new test::RecordingTexture;
        mTexture->mTextureSize = Point3I(256, 128, 1);
        mFlare.mElementDist[0] = 0.0f;
        mFlare.mElementScale[0] = 1.0f;
        mFlare.mElementRect[0] = RectF(0.0f, 0.0f, 200.0f, 200.0f);
        mFlare.mElementTint[0] = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
        ASSERT_TRUE(mFlare.loadResources(true));
        mFlare.mFlareTexture = mTexture;

        mLight.setType(LightInfo::Point);
        mLight.setColor(ColorF(1.0f, 0.5f, 0.25f, 1.0f));
        mState.lightInfo = &mLight;
        placeLight(Point3F(0.0f, 5.0f, 0.0f));
    }
    void TearDown() override
    {
        mState.reset();
        mFlare.mFlareTexture = nullptr;
        mTexture = nullptr;
        mPass->clearFrame();
        mPass->deleteObject();
    }

    void placeLight(const Point3F& at)
    {
        MatrixF transform(true);
        transform.setPosition(at);
        mState.lightMat = transform;
        mLight.setTransform(transform);
    }

    /// A 200 x 100 view from the origin along +y with a 90-degree frustum.
    void renderFrame(std::int32_t passType = SPT_Diffuse)
    {
        MatrixF transform(true);
        ViewFrustum frustum;
        frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.5f, 100.0f, transform);
        MatrixF view = transform;
        view.inverse();
        mDevice.setViewport(RectI(0, 0, 200, 100));
        mDevice.setWorldMatrix(view);
        SceneRenderState state(&mScene, passType, SceneCameraView(RectI(0, 0, 200, 100), frustum, view, view),
                               mPass);
        mParticles->kept.clear();
        mOccluders->kept.clear();
        mFlare.prepareRender(&state, &mState);
    }

    /// The vertices of the last drawn flare.
    std::vector<FlareVertexRead> vertices() const
    {
        std::vector<FlareVertexRead> out;
        auto* buffer = static_cast<test::RecordingVertexBuffer*>(mState.vertBuffer.getPointer());
        if (!buffer)
            return out;
        out.resize(buffer->bytes.size() / sizeof(FlareVertexRead));
        std::memcpy(out.data(), buffer->bytes.data(), out.size() * sizeof(FlareVertexRead));
        return out;
    }
    /// Half the first element's width in normalised units.
    float halfWidth() const
    {
        const auto v = vertices();
        return v.empty() ? 0.0f : v[2].x - v[0].x;
    }

    void answerQueries(std::uint32_t visible, std::uint32_t full)
    {
        ASSERT_EQ(mDevice.queries.size(), 2u);
        mDevice.queries[0]->status = visible ? GFXOcclusionQuery::NotOccluded : GFXOcclusionQuery::Occluded;
        mDevice.queries[0]->pixels = visible;
        mDevice.queries[1]->status = GFXOcclusionQuery::NotOccluded;
        mDevice.queries[1]->pixels = full;
    }

    FlareQueryDevice mDevice;
    test::SimKernel mKernel;
    SceneManager mScene{true};
    RenderPassManager* mPass = nullptr;
    FlareKeepingBin* mParticles = nullptr;
    FlareKeepingBin* mOccluders = nullptr;
    StrongRef<test::RecordingTexture> mTexture;
    LightFlareData mFlare;
    LightInfo mLight;
    FlareState mState;
};

/// Connects a client for the ray test for the length of a test.
struct ServerConnectionScope
{
    ServerConnectionScope() { GameConnection::setConnectionToServer(&connection); }
    ~ServerConnectionScope() { GameConnection::setConnectionToServer(nullptr); }
    GameConnection connection;
};
} // namespace

TEST_F(LightFlareTest, IndexBufferHoldsTwoTrianglesPerElement)
{
    mFlare.mElementDist[1] = 1.0f;
    mFlare.mElementDist[2] = -1.0f;
    mFlare.mElementDist[3] = 0.5f;
    ASSERT_TRUE(mFlare.loadResources(true));
    ASSERT_EQ(mFlare.getElementCount(), 2u);
    GFXPrimitiveBuffer* buffer = mFlare.getIndexBuffer().getPointer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->mIndexCount, 12u);
    EXPECT_EQ(buffer->mPrimitiveCount, 4u);
}

TEST_F(LightFlareTest, QueriedFlareFadesInOverItsFirstFrames)
{
    mFlare.mOcclusionRadius = 0.1f;
    // The first frame makes the queries and asks the occlusion bin to run
    // them; with no answer yet nothing shows.
    renderFrame();
    EXPECT_TRUE(mParticles->kept.empty());
    ASSERT_EQ(mOccluders->kept.size(), 1u);
    const auto* occluder = static_cast<OcclusionQueryRenderInst*>(mOccluders->kept[0]);
    EXPECT_TRUE(occluder->isSphere);
    EXPECT_EQ(occluder->scale, Point3F(0.1f, 0.1f, 0.1f));
    EXPECT_EQ(occluder->position, Point3F(0.0f, 5.0f, 0.0f));

    // Answered fully visible: it just turned visible, so it shows nothing
    // yet, then a fifth of its size 25 ms later and all of it after 125 ms.
    answerQueries(100, 100);
    renderFrame();
    EXPECT_TRUE(mState.visible);
    EXPECT_FLOAT_EQ(mState.occlusion, 1.0f);
    EXPECT_TRUE(mParticles->kept.empty());

    Sim::advanceTime(25);
    renderFrame();
    ASSERT_EQ(mParticles->kept.size(), 1u);
    // Distance 5 doubles the 200-pixel element; a fifth of that is 80
    // pixels of a 200-pixel viewport, and below 100 pixels its colour
    // falls to 0.8 squared.
    EXPECT_NEAR(halfWidth(), 80.0f / 200.0f, 1e-5f);
    EXPECT_EQ(vertices()[0].color[0], static_cast<std::uint8_t>(0.64f * 255.0f + 0.5f));

    Sim::advanceTime(100);
    renderFrame();
    EXPECT_NEAR(halfWidth(), 400.0f / 200.0f, 1e-5f);
    EXPECT_EQ(vertices()[0].color[0], 255);

    // The particle instance: translucent, sorted by distance, the shared
    // index buffer, identity transforms and the flares' blend style.
    const auto* inst = static_cast<ParticleRenderInst*>(mParticles->kept[0]);
    EXPECT_TRUE(inst->isTranslucent);
    EXPECT_FLOAT_EQ(inst->sortDistSquared, 25.0f);
    EXPECT_EQ(inst->count, 1u);
    EXPECT_EQ(inst->primBuff, &mFlare.getIndexBuffer());
    EXPECT_EQ(inst->vertBuff, &mState.vertBuffer);
    EXPECT_EQ(inst->blendStyle, 5);
    EXPECT_EQ(inst->diffuseTex, mTexture.getPointer());
    EXPECT_TRUE(inst->modelViewProj->isIdentity());
    EXPECT_FLOAT_EQ(inst->softnessDistance, 1.0f);
    // Texture coordinates in corner order, from the rectangle over the
    // 256 x 128 sheet.
    const auto v = vertices();
    EXPECT_FLOAT_EQ(v[0].u, 0.0f);
    EXPECT_FLOAT_EQ(v[0].v, 200.0f / 128.0f);
    EXPECT_FLOAT_EQ(v[2].u, 200.0f / 256.0f);
    EXPECT_FLOAT_EQ(v[2].v, 0.0f);

    // Occluded: the queries' answer drops the fade to 0 and nothing draws.
    answerQueries(0, 100);
    renderFrame();
    EXPECT_FALSE(mState.visible);
    EXPECT_TRUE(mParticles->kept.empty());
}

TEST_F(LightFlareTest, WaitingQueryKeepsItsLastAnswerAndIsNotIssuedAgain)
{
    mFlare.mOcclusionRadius = 0.1f;
    renderFrame();
    answerQueries(50, 100);
    renderFrame();
    EXPECT_FLOAT_EQ(mState.occlusion, 0.5f);
    EXPECT_EQ(mOccluders->kept.size(), 1u);
    mDevice.queries[0]->status = GFXOcclusionQuery::Waiting;
    mDevice.queries[0]->pixels = 0;
    renderFrame();
    EXPECT_FLOAT_EQ(mState.occlusion, 0.5f);
    EXPECT_TRUE(mOccluders->kept.empty());
}

TEST_F(LightFlareTest, RayTestedFlareFadesOutOverTwentyMilliseconds)
{
    // Without a connection to a server a ray-tested flare is skipped.
    renderFrame();
    EXPECT_TRUE(mParticles->kept.empty());
    EXPECT_FALSE(mState.visible);

    ServerConnectionScope connection;
    renderFrame();
    EXPECT_TRUE(mState.visible);
    Sim::advanceTime(200);
    renderFrame();
    ASSERT_EQ(mParticles->kept.size(), 1u);

    // Just past the right edge: off screen, so invisible, fading out.
    placeLight(Point3F(5.5f, 5.0f, 0.0f));
    renderFrame();
    EXPECT_FALSE(mState.visible);
    ASSERT_EQ(mParticles->kept.size(), 1u);
    const float full = halfWidth();
    Sim::advanceTime(10);
    renderFrame();
    ASSERT_EQ(mParticles->kept.size(), 1u);
    EXPECT_NEAR(halfWidth(), full * 0.5f, 1e-4f);
    Sim::advanceTime(11);
    renderFrame();
    EXPECT_TRUE(mParticles->kept.empty());
}

TEST_F(LightFlareTest, ElementsScaleWithDistanceAndFadeWhenSmall)
{
    ServerConnectionScope connection;
    struct Case
    {
        Point3F at;
        LightInfo::Type type;
        float scale;
    };
    const Case cases[] = {
        {Point3F(0, 5, 0), LightInfo::Point, 2.0f},
        {Point3F(0, 20, 0), LightInfo::Point, 0.5f},
        {Point3F(0, 0.5f, 0), LightInfo::Point, 10.0f},
        {Point3F(0, 20, 0), LightInfo::Vector, 1.0f},
    };
    for (const Case& c : cases)
    {
        mState.reset();
        mState.visible = false;
        mLight.setType(c.type);
        placeLight(c.at);
        renderFrame();
        Sim::advanceTime(200);
        renderFrame();
        ASSERT_EQ(mParticles->kept.size(), 1u) << c.scale;
        EXPECT_NEAR(halfWidth(), 200.0f * c.scale / 200.0f, 1e-4f) << c.scale;
    }

    // A 50-pixel element keeps a quarter of its colour; the light colour
    // multiplies in only where asked.
    mLight.setType(LightInfo::Point);
    placeLight(Point3F(0, 5, 0));
    mFlare.mElementRect[0] = RectF(0.0f, 0.0f, 25.0f, 25.0f);
    renderFrame();
    EXPECT_EQ(vertices()[0].color[0], 64);
    mFlare.mElementUseLightColor[0] = true;
    renderFrame();
    EXPECT_EQ(vertices()[0].color[0], 64);
    EXPECT_EQ(vertices()[0].color[1], static_cast<std::uint8_t>(0.125f * 255.0f + 0.5f));
}

TEST_F(LightFlareTest, RectangleHalfOffTheViewportHalvesTheFade)
{
    mFlare.mOcclusionRadius = 5.0f;
    // On the right edge of the frustum, 7.07 away: a 100-pixel rectangle
    // of which half lies inside.
    placeLight(Point3F(5.0f, 5.0f, 0.0f));
    renderFrame();
    answerQueries(100, 100);
    renderFrame();
    EXPECT_NEAR(mState.occlusion, 0.5f, 0.02f);
    placeLight(Point3F(0.0f, 5.0f, 0.0f));
    renderFrame();
    EXPECT_FLOAT_EQ(mState.occlusion, 1.0f);
}

TEST_F(LightFlareTest, AnOcclusionRadiusPastThePixelsAnIntegerHoldsStaysVisible)
{
    // A datablock's huge radius spans the whole viewport and far beyond:
    // the rectangle's share is all but nothing, not an overflow.
    mFlare.mOcclusionRadius = 1.0e30f;
    placeLight(Point3F(0.0f, 5.0f, 0.0f));
    renderFrame();
    answerQueries(100, 100);
    renderFrame();
    EXPECT_GE(mState.occlusion, 0.0f);
    EXPECT_LT(mState.occlusion, 0.001f);
}

TEST_F(LightFlareTest, ReflectionsDrawTheCentreElementsWithTheLastVisibility)
{
    ServerConnectionScope connection;
    mFlare.mElementDist[1] = 0.5f;
    mFlare.mElementScale[1] = 1.0f;
    mFlare.mElementRect[1] = RectF(0.0f, 0.0f, 10.0f, 10.0f);
    ASSERT_TRUE(mFlare.loadResources(true));
    renderFrame();
    Sim::advanceTime(200);
    renderFrame();
    ASSERT_EQ(mParticles->kept.size(), 1u);
    EXPECT_EQ(static_cast<ParticleRenderInst*>(mParticles->kept[0])->count, 2u);

    renderFrame(SPT_Reflect);
    ASSERT_EQ(mParticles->kept.size(), 1u);
    EXPECT_EQ(static_cast<ParticleRenderInst*>(mParticles->kept[0])->count, 1u);
    mFlare.mRenderReflectPass = false;
    renderFrame(SPT_Reflect);
    EXPECT_TRUE(mParticles->kept.empty());
}

TEST_F(LightFlareTest, NothingDrawsWithoutTextureOrBrightness)
{
    ServerConnectionScope connection;
    renderFrame();
    Sim::advanceTime(200);
    mLight.setBrightness(0.0f);
    renderFrame();
    EXPECT_TRUE(mParticles->kept.empty());
    mLight.setBrightness(1.0f);
    mFlare.mFlareTexture = nullptr;
    renderFrame();
    EXPECT_TRUE(mParticles->kept.empty());
    // A texture path that does not load leaves no texture behind.
    mFlare.mFlareTextureName = StringTable::get().insert("LightFlareTest/missing.png");
    ASSERT_TRUE(mFlare.loadResources(false));
    EXPECT_FALSE(mFlare.getFlareTexture());
    renderFrame();
    EXPECT_TRUE(mParticles->kept.empty());
}

TEST_F(LightFlareTest, DescriptionPreparesItsFlare)
{
    ServerConnectionScope connection;
    LightDescription description;
    description.mBrightness = 2.0f;
    description.mFlareScale = 0.5f;
    DescribedLightState described;
    described.lightInfo = &mLight;
    MatrixF at(true);
    at.setPosition(Point3F(0, 5, 0));
    // Without a flare, nothing.
    description.prepareFlare(nullptr, &described, at);
    EXPECT_EQ(described.flareState.lightInfo, nullptr);

    description.mFlareData = &mFlare;
    MatrixF transform(true);
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.5f, 100.0f, transform);
    mDevice.setViewport(RectI(0, 0, 200, 100));
    mDevice.setWorldMatrix(transform);
    SceneRenderState state(&mScene, SPT_Diffuse,
                           SceneCameraView(RectI(0, 0, 200, 100), frustum, transform, transform), mPass);
    description.prepareFlare(&state, &described, at);
    EXPECT_EQ(described.flareState.lightInfo, &mLight);
    EXPECT_EQ(described.flareState.fullBrightness, 2.0f);
    EXPECT_EQ(described.flareState.scale, 0.5f);
    EXPECT_EQ(described.flareState.lightMat.getPosition(), Point3F(0, 5, 0));
    EXPECT_TRUE(described.flareState.visible);
    described.flareState.reset();
    mPass->clearFrame();
}
