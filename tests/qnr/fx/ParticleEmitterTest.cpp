// The particle emitter on a client: emission along a path and in bursts on
// the seeded global generator, ageing and integration, the pool, how it
// joins its group, the scene and the process list and deletes itself, and
// the quads it hands to the particle bin on the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "core/processList.h"
#include "math/mRandom.h"
#include "qnr/fx/particle.h"
#include "qnr/fx/particleEmitter.h"
#include "renderInstance/renderBinManager.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/sceneTestSupport.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"

namespace
{
/// Keeps the particle instances of a pass.
class ParticleKeepingBin : public RenderBinManager
{
public:
    ParticleKeepingBin() : RenderBinManager(RenderPassManager::RIT_Particle, 1.0f, 1.0f) {}
    // The cast relies on the bin being made for RIT_Particle instances. The pointers are borrowed
    // from the pass and are not freed here.
    void addElement(RenderInst* inst) override { kept.push_back(static_cast<ParticleRenderInst*>(inst)); }
    void render(SceneRenderState*) override {}
    std::vector<ParticleRenderInst*> kept;
};

// Mirrors the emitter's vertex layout byte for byte, since vertices() copies raw buffer memory
// into it: 12 bytes of position, 4 of colour and 8 of texture coordinates, 24 without padding. A
// change to the vertex format has to be repeated here.
struct ReadVertex
{
    float x, y, z;
    std::uint8_t color[4];
    float u, v;
};

class ParticleEmitterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The global list is swapped for the fixture's own, so ticking is tested apart from other
        // tests. TearDown puts the old pointer back before mList is destroyed.
        mSavedList = gClientProcessList;
        gClientProcessList = &mList;
        // The seed and the wind are global state that another test may have changed; both are
        // reset so that positions and random draws repeat.
        setGlobalRandomSeed(1);
        globalParticleWind = Point3F(0.0f, 0.0f, 0.0f);

        mParticle = new ParticleData;
        mParticle->lifetimeMS = 1000;
        ASSERT_TRUE(mParticle->addToSim());
        // The kernel's shutdown deletes what the datablock group holds.
        Sim::getDataBlockGroup()->addObject(mParticle);
        mData = new ParticleEmitterData;
        // Without ejection velocity a particle stays where it was emitted unless gravity moves it,
        // which lets the tests compare exact positions.
        mData->ejectionVelocity = 0.0f;
        mData->velocityVariance = 0.0f;
        mData->particleIds = {mParticle->getId()};
        ASSERT_TRUE(mData->addToSim());
        Sim::getDataBlockGroup()->addObject(mData);
    }
    void TearDown() override
    {
        if (mPass)
        {
            // The pass exists only if a test called render. Its frame is cleared before the pass
            // itself is deleted.
            mPass->clearFrame();
            mPass->deleteObject();
        }
        gClientProcessList = mSavedList;
    }

    /// Preloads the datablock as a client and makes a registered emitter.
    ParticleEmitter* newEmitter()
    {
        // Preload comes first, as it resolves the particle ids and sizes the pool and index buffer
        // that the emitter uses. It runs again on every call, so a test changes the datablocks and
        // then asks for a new emitter.
        String error;
        EXPECT_TRUE(mData->preload(false, error)) << error.c_str();
        auto* emitter = new ParticleEmitter;
        EXPECT_TRUE(emitter->setDataBlock(mData));
        EXPECT_TRUE(emitter->addToSim());
        return emitter;
    }

    void emitOne(ParticleEmitter* emitter, const Point3F& at)
    {
        emitter->emitBurst(at, Point3F(0.0f, 0.0f, 1.0f), 0.0f, Point3F(0.0f, 0.0f, 0.0f), 1);
    }

    /// One pass of the given type looking from the origin along +y.
    std::vector<ParticleRenderInst*> render(ParticleEmitter* emitter, std::int32_t passType = SPT_Diffuse,
                                            const ColorF& ambient = ColorF(1.0f, 1.0f, 1.0f, 1.0f))
    {
        // The pass and its bin are made on first use and kept for later calls; the bin is emptied
        // each time, so the result holds one call's instances.
        if (!mPass)
        {
            mPass = new RenderPassManager;
            EXPECT_TRUE(mPass->addToSim());
            mBin = new ParticleKeepingBin;
            mPass->addManager(mBin);
        }
        mBin->kept.clear();
        MatrixF transform(true);
        ViewFrustum frustum;
        // A 90 degree view with an identity transform, reaching from 0.5 to 100 along +y.
        // Particles at y = 5 lie well inside it.
        frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.5f, 100.0f, transform);
        mDevice.setWorldMatrix(transform);
        SceneRenderState state(gClientSceneGraph, passType,
                               SceneCameraView(RectI(0, 0, 200, 100), frustum, transform, transform), mPass);
        state.setAmbientLightColor(ambient);
        emitter->prepareRender(&state);
        return mBin->kept;
    }

    std::vector<ReadVertex> vertices(ParticleEmitter* emitter) const
    {
        std::vector<ReadVertex> out;
        auto* buffer = dynamic_cast<test::RecordingVertexBuffer*>(emitter->getVertexBuffer().getPointer());
        // A missing buffer, or one of another type, gives an empty result, so callers check the
        // size before they index into it.
        if (!buffer)
            return out;
        // Covers the whole buffer and not just the quads drawn last. As the buffer does not
        // shrink, the tail may hold old vertices.
        out.resize(buffer->bytes.size() / sizeof(ReadVertex));
        std::memcpy(out.data(), buffer->bytes.data(), out.size() * sizeof(ReadVertex));
        return out;
    }

    // The order matters at the end: the kernel is declared after the device, the scenes and the
    // process list, so it is destroyed before them and the emitters it still holds go while all
    // three exist.
    test::GFXRecordingDevice mDevice;
    test::SceneManagers mScenes;
    ClientProcessList mList;
    ProcessList* mSavedList = nullptr;
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    ParticleData* mParticle = nullptr;
    ParticleEmitterData* mData = nullptr;
    RenderPassManager* mPass = nullptr;
    ParticleKeepingBin* mBin = nullptr;
};

// Follows the live list, which runs from the newest particle to the oldest.
std::vector<float> particleXs(const ParticleEmitter* emitter)
{
    std::vector<float> xs;
    for (const Particle* p = emitter->getLiveList(); p; p = p->next)
        xs.push_back(p->position.x);
    return xs;
}
} // namespace

TEST_F(ParticleEmitterTest, EmitsAlongThePathAtItsPeriodAndCarriesTheRest)
{
    ParticleEmitter* emitter = newEmitter();
    const Point3F up(0.0f, 0.0f, 1.0f);
    const Point3F still(0.0f, 0.0f, 0.0f);
    emitter->emitAlongPath(Point3F(0.0f, 0.0f, 0.0f), Point3F(10.0f, 0.0f, 0.0f), up, still, 250);
    // The period is 100 ms, so ejections fall at 100 and 200 ms of the 250. On a path 10 long that
    // is x = 4 and x = 8, newest first. The last 50 ms count towards the next particle.
    EXPECT_EQ(particleXs(emitter), (std::vector<float>{8.0f, 4.0f}));
    EXPECT_EQ(emitter->getTimeToNextParticle(), 50u);
    EXPECT_EQ(emitter->getEmitClock(), 250u);

    emitter->emitAlongPath(Point3F(10.0f, 0.0f, 0.0f), Point3F(10.0f, 0.0f, 0.0f), up, still, 30);
    // Of the 50 ms still to wait 30 pass, which leaves 20 and emits nothing.
    EXPECT_EQ(emitter->getLiveCount(), 2);
    EXPECT_EQ(emitter->getTimeToNextParticle(), 20u);

    emitter->emitAlongPath(Point3F(10.0f, 0.0f, 0.0f), Point3F(20.0f, 0.0f, 0.0f), up, still, 20);
    // The next particle is due exactly at the end of this step and still belongs to it, so it
    // appears at the path's end, x = 20.
    EXPECT_EQ(particleXs(emitter), (std::vector<float>{20.0f, 8.0f, 4.0f}));
    EXPECT_EQ(emitter->getTimeToNextParticle(), 0u);
    EXPECT_EQ(emitter->getLastEmitPosition(), Point3F(20.0f, 0.0f, 0.0f));
}

TEST_F(ParticleEmitterTest, APeriodOfZeroEjectsOncePerMillisecond)
{
    ParticleEmitter* emitter = newEmitter();
    // As a datablock sent again over its registered copy may leave it.
    mData->ejectionPeriodMS = 0;
    mData->periodVarianceMS = 0;
    emitter->emitAlongPath(Point3F(0.0f, 0.0f, 0.0f), Point3F(10.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 1.0f),
                           Point3F(0.0f, 0.0f, 0.0f), 10);
    // A period of 0 acts as 1 ms, hence ten particles in 10 ms. Taken literally it would use up no
    // time, and the loop over the step could not end.
    EXPECT_EQ(emitter->getLiveCount(), 10);
    EXPECT_EQ(emitter->getEmitClock(), 10u);
}

TEST_F(ParticleEmitterTest, WithoutOverrideAdvanceNewParticlesCatchUp)
{
    // Set before newEmitter. With the override off, a particle ejected in the middle of a step is
    // moved through the rest of that step at once.
    mData->overrideAdvance = false;
    mParticle->gravityCoefficient = 1.0f;
    ParticleEmitter* emitter = newEmitter();
    emitter->emitAlongPath(Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 1.0f),
                           Point3F(0.0f, 0.0f, 0.0f), 250);
    ASSERT_EQ(emitter->getLiveCount(), 2);
    // Newest first: ejected at 200 ms (caught up 0.05 s), then at 100 ms (0.15 s).
    const Particle* late = emitter->getLiveList();
    const Particle* early = late->next;
    // The early particle has 250 - 100 = 150 ms left in the step. Velocity is updated first and
    // the new velocity then moves the particle, so 0.15 appears twice in the position.
    EXPECT_FLOAT_EQ(early->velocity.z, -9.81f * 0.15f);
    EXPECT_FLOAT_EQ(early->position.z, -9.81f * 0.15f * 0.15f);
    EXPECT_FLOAT_EQ(late->velocity.z, -9.81f * 0.05f);
    // Catching up changes position and velocity but not the age, which starts at 0 in the next
    // advance.
    EXPECT_EQ(early->ageMS, 0u);

    // A life shorter than the rest of the step ends at once.
    mParticle->lifetimeMS = 100;
    ParticleEmitter* brief = newEmitter();
    brief->emitAlongPath(Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 1.0f),
                         Point3F(0.0f, 0.0f, 0.0f), 250);
    // With a life of 100 ms, the particle ejected at 100 ms has 150 ms to catch up and ends; the
    // one from 200 ms has 50 ms and stays.
    EXPECT_EQ(brief->getLiveCount(), 1);
}

TEST_F(ParticleEmitterTest, AgesParticlesAndEndsThemAfterTheirLifetime)
{
    ParticleEmitter* emitter = newEmitter();
    emitOne(emitter, Point3F(0.0f, 0.0f, 0.0f));
    struct Step
    {
        float seconds;
        std::uint32_t age;
        // The age shows how each step counts: 0.9 s is cut to 500 ms, the two tiny steps and the
        // NaN add nothing, and 0.5 s brings 1000. A particle lives while its age equals its
        // lifetime, and one more millisecond ends it.
        std::int32_t live;
    } steps[] = {{0.9f, 500, 1},          {0.000009f, 500, 1}, {0.0004f, 500, 1},
                 {std::nanf(""), 500, 1}, {0.5f, 1000, 1},     {0.001f, 0, 0}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.seconds);
        emitter->advanceTime(step.seconds);
        ASSERT_EQ(emitter->getLiveCount(), step.live);
        // After the last step the list is empty, so there is no particle whose age could be read.
        if (step.live)
        {
            EXPECT_EQ(emitter->getLiveList()->ageMS, step.age);
        }
    }
    // The same limits apply to the emitter's own time: 500 + 500 + 1 = 1001 ms.
    EXPECT_EQ(emitter->getElapsedMS(), 1001);
}

TEST_F(ParticleEmitterTest, KeysInterpolateAndEqualKeysTakeTheLaterOne)
{
    mParticle->sizes[1] = 2.0f;
    mParticle->sizes[2] = 4.0f;
    mParticle->times[1] = 0.5f;
    mParticle->times[2] = 0.5f;
    mParticle->times[3] = 1.0f;
    ParticleEmitter* emitter = newEmitter();
    emitOne(emitter, Point3F(0.0f, 0.0f, 0.0f));
    emitter->advanceTime(0.25f);
    // At 250 of 1000 ms the particle is halfway from key 0 at time 0 to key 1 at time 0.5, so its
    // size is halfway from 1 to 2.
    EXPECT_FLOAT_EQ(emitter->getLiveList()->size, 1.5f);
    emitter->advanceTime(0.25f);
    EXPECT_FLOAT_EQ(emitter->getLiveList()->size, 2.0f);
    // Keys 1 and 2 share a time, and interpolating between them would divide zero by zero; a NaN
    // would show up in the colour.
    EXPECT_FALSE(std::isnan(emitter->getLiveList()->color.red));

    // At exactly the shared key: the later key, not a division by zero.
    mParticle->times[1] = 0.0f;
    mParticle->times[2] = 0.0f;
    emitOne(emitter, Point3F(0.0f, 0.0f, 0.0f));
    // The size is set on emission, without an advance. Keys 0, 1 and 2 now all lie at time 0, and
    // key 1's size of 2 is taken, neither key 0's 1 nor key 2's 4.
    EXPECT_FLOAT_EQ(emitter->getLiveList()->size, 2.0f);
}

TEST_F(ParticleEmitterTest, GrowsItsPoolBySixteenAndStopsAtTheCap)
{
    ParticleEmitter* emitter = newEmitter();
    // 1000 ms of life at one particle per 100 ms makes 10, and 8 spare ones make 18. The 19th
    // particle below forces one growth step to 34.
    ASSERT_EQ(mData->poolSize, 18u);
    emitter->emitBurst(Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 1.0f), 1.0f, Point3F(0.0f, 0.0f, 0.0f),
                       19);
    EXPECT_EQ(emitter->getLiveCount(), 19);
    EXPECT_EQ(emitter->getPoolCapacity(), 34);
    // The datablock's size and index buffer grow along with the pool, because the index buffer
    // must cover every quad the emitter may draw.
    EXPECT_EQ(mData->poolSize, 34u);
    EXPECT_EQ(mData->indexBuffer->mIndexCount, 34u * 6);

    emitter->emitBurst(Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 1.0f), 1.0f, Point3F(0.0f, 0.0f, 0.0f),
                       20000);
    // The 19 particles from before count too. Once the pool is full the rest of the burst is
    // dropped without an error.
    EXPECT_EQ(emitter->getLiveCount(), std::int32_t(ParticleEmitterData::MaxPoolSize));
    EXPECT_EQ(mData->poolSize, ParticleEmitterData::MaxPoolSize);
}

TEST_F(ParticleEmitterTest, JoinsItsGroupAtOnceAndTheSceneWithItsFirstParticle)
{
    ParticleEmitter* emitter = newEmitter();
    auto* cleanup = dynamic_cast<SimGroup*>(Sim::lookupObject("ClientMissionCleanup"));
    ASSERT_NE(cleanup, nullptr);
    EXPECT_EQ(emitter->getGroup(), cleanup);
    // Registered but without particles, the emitter is in neither the scene nor the process list,
    // so an idle one costs no ticks.
    EXPECT_EQ(emitter->getSceneManager(), nullptr);
    EXPECT_FALSE(emitter->isTicking());

    emitOne(emitter, Point3F(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(emitter->getSceneManager(), gClientSceneGraph);
    EXPECT_TRUE(emitter->isTicking());
}

TEST_F(ParticleEmitterTest, RetiredEmittersDeleteThemselvesOnceEmpty)
{
    ParticleEmitter* idle = newEmitter();
    // The id is kept because retireWhenEmpty deletes an empty emitter at once, and the pointer
    // must not be used after that.
    const SimObjectId idleId = idle->getId();
    idle->retireWhenEmpty();
    EXPECT_EQ(Sim::lookupObjectById(idleId), nullptr);

    ParticleEmitter* busy = newEmitter();
    const SimObjectId busyId = busy->getId();
    emitOne(busy, Point3F(0.0f, 0.0f, 0.0f));
    busy->retireWhenEmpty();
    busy->processTick(nullptr);
    ASSERT_EQ(Sim::lookupObjectById(busyId), busy);
    // Three calls, because one advance counts for at most 500 ms. After two the age is 1000, equal
    // to the lifetime, and the particle still lives; the third ends it.
    busy->advanceTime(0.5f);
    busy->advanceTime(0.5f);
    busy->advanceTime(0.5f);
    // advanceTime just marks the emitter, and the next processTick deletes it. The object can
    // therefore still be queried between the two.
    EXPECT_TRUE(busy->isDeleteOnNextTick());
    busy->processTick(nullptr);
    EXPECT_EQ(Sim::lookupObjectById(busyId), nullptr);
}

TEST_F(ParticleEmitterTest, ResetGlobalParticleWindScript)
{
    globalParticleWind = Point3F(1.0f, 2.0f, 3.0f);
    Con::evaluateText("resetGlobalParticleWind();");
    EXPECT_EQ(globalParticleWind, Point3F(0.0f, 0.0f, 0.0f));
}

// ---- Drawing ------------------------------------------------------------------

TEST_F(ParticleEmitterTest, DrawsInDiffuseAndReflectionPassesOnly)
{
    ParticleEmitter* emitter = newEmitter();
    emitOne(emitter, Point3F(0.0f, 5.0f, 0.0f));
    EXPECT_EQ(render(emitter, SPT_Shadow).size(), 0u);
    EXPECT_EQ(render(emitter, SPT_Reflect).size(), 1u);
    const std::vector<ParticleRenderInst*> kept = render(emitter, SPT_Diffuse);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->count, 1u);
    // The instance points at the datablock's own index buffer, shared by its emitters, not at a
    // copy.
    EXPECT_EQ(kept[0]->primBuff, &mData->indexBuffer);
    EXPECT_EQ(kept[0]->blendStyle, ParticleBlendAdditive);
    EXPECT_EQ(kept[0]->drawState, 0);
    // Read while rendering, so the change works on an emitter that already exists, without another
    // preload.
    mData->renderReflection = false;
    EXPECT_EQ(render(emitter, SPT_Reflect).size(), 0u);
}

TEST_F(ParticleEmitterTest, SortAndReverseChooseTheDrawOrder)
{
    struct Case
    {
        bool sort;
        bool reverse;
        // Unsorted, the live list is drawn newest first: 9, 3, 6. Sorting puts the farthest first,
        // 9, 6, 3, so nearer quads blend over those behind. In both modes reverse turns the order
        // round.
        std::vector<float> firstQuadYs;
    } cases[] = {
        {false, false, {9.0f, 3.0f, 6.0f}},
        {false, true, {6.0f, 3.0f, 9.0f}},
        {true, false, {9.0f, 6.0f, 3.0f}},
        {true, true, {3.0f, 6.0f, 9.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.sort) + std::to_string(c.reverse));
        mData->sortParticles = c.sort;
        mData->reverseOrder = c.reverse;
        ParticleEmitter* emitter = newEmitter();
        // Emitted oldest to newest at depths 6, 3, 9 along +y.
        for (const float y : {6.0f, 3.0f, 9.0f})
            emitOne(emitter, Point3F(0.0f, y, 0.0f));
        ASSERT_EQ(render(emitter).size(), 1u);
        const std::vector<ReadVertex> v = vertices(emitter);
        ASSERT_GE(v.size(), 12u);
        std::vector<float> ys;
        // Four vertices make a quad. Billboards face the view along +y, so all corners of one
        // share its particle's y and the first corner identifies the particle.
        for (std::size_t quad = 0; quad < 3; ++quad)
            ys.push_back(v[quad * 4].y);
        EXPECT_EQ(ys, c.firstQuadYs);
    }
}

TEST_F(ParticleEmitterTest, QuadShapesSpinShadeAndAlign)
{
    // A billboard spinning 90 degrees a second has turned a quarter after 1 s.
    mParticle->lifetimeMS = 2000;
    // Equal limits take the chance out of the random spin.
    mParticle->spinRandomMin = mParticle->spinRandomMax = 90.0f;
    ParticleEmitter* spinning = newEmitter();
    emitOne(spinning, Point3F(0.0f, 5.0f, 0.0f));
    spinning->advanceTime(0.5f);
    spinning->advanceTime(0.5f);
    ASSERT_EQ(render(spinning).size(), 1u);
    std::vector<ReadVertex> v = vertices(spinning);
    ASSERT_GE(v.size(), 4u);
    // Corner 0 of the unturned quad is (-0.5, 0, 0.5) from the centre.
    EXPECT_NEAR(v[0].x, -0.5f, 1e-4f);
    // A quarter turn takes the corner from (-0.5, 0.5) to (-0.5, -0.5) in x and z.
    EXPECT_NEAR(v[0].z, -0.5f, 1e-4f);
    // Checks the direction of the turn: -135 degrees less 135 is -270, and a full circle added
    // gives 90 degrees, or 1.5708.
    EXPECT_NEAR(std::atan2(v[0].z, v[0].x) - std::atan2(0.5f, -0.5f) + 2 * std::numbers::pi_v<float>, 1.5708f,
                1e-3f);

    // Ambient 0.5 fully applied halves white.
    mParticle->spinRandomMin = mParticle->spinRandomMax = 0.0f;
    mData->ambientFactor = 1.0f;
    ParticleEmitter* shaded = newEmitter();
    emitOne(shaded, Point3F(0.0f, 5.0f, 0.0f));
    ASSERT_EQ(render(shaded, SPT_Diffuse, ColorF(0.5f, 0.5f, 0.5f, 1.0f)).size(), 1u);
    v = vertices(shaded);
    ASSERT_GE(v.size(), 4u);
    // Half of 255 is 127.5, rounded up to 128. The ambient light does not touch the alpha.
    EXPECT_EQ(std::vector<int>(v[0].color, v[0].color + 4), (std::vector<int>{128, 128, 128, 255}));

    // Aligned to +z without spin: right (1, 0, 0), cross (0, -1, 0).
    mData->ambientFactor = 0.0f;
    mData->alignParticles = true;
    mData->alignDirection = Point3F(0.0f, 0.0f, 1.0f);
    ParticleEmitter* aligned = newEmitter();
    emitOne(aligned, Point3F(0.0f, 5.0f, 0.0f));
    ASSERT_EQ(render(aligned).size(), 1u);
    v = vertices(aligned);
    ASSERT_GE(v.size(), 4u);
    // The quad lies flat at z = 0 around (0, 5, 0), with half a unit to each side. Corner 0 is the
    // centre less half of right plus half of cross: x = -0.5 and y = 5 - 0.5 = 4.5.
    const float expected[4][3] = {
        {-0.5f, 4.5f, 0.0f}, {-0.5f, 5.5f, 0.0f}, {0.5f, 5.5f, 0.0f}, {0.5f, 4.5f, 0.0f}};
    for (std::size_t k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(v[k].x, expected[k][0]);
        EXPECT_FLOAT_EQ(v[k].y, expected[k][1]);
        EXPECT_FLOAT_EQ(v[k].z, expected[k][2]);
    }

    // Oriented on a velocity of zero: a quad of no size at the particle.
    mData->alignParticles = false;
    mData->orientParticles = true;
    ParticleEmitter* oriented = newEmitter();
    emitOne(oriented, Point3F(0.0f, 5.0f, 0.0f));
    ASSERT_EQ(render(oriented).size(), 1u);
    v = vertices(oriented);
    ASSERT_GE(v.size(), 4u);
    // With no direction to build the quad from, all four corners fall on the particle. The exact
    // comparison would also fail on a NaN from normalising a zero vector.
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(Point3F(v[k].x, v[k].y, v[k].z), Point3F(0.0f, 5.0f, 0.0f));
}

TEST_F(ParticleEmitterTest, VertexBufferOnlyGrowsAndTheNewestTextureIsBound)
{
    mParticle->lifetimeMS = 600;
    ParticleEmitter* emitter = newEmitter();
    emitter->emitBurst(Point3F(0.0f, 5.0f, 0.0f), Point3F(0.0f, 0.0f, 1.0f), 1.0f, Point3F(0.0f, 0.0f, 0.0f),
                       5);
    emitter->advanceTime(0.4f);
    emitter->emitBurst(Point3F(0.0f, 5.0f, 0.0f), Point3F(0.0f, 0.0f, 1.0f), 1.0f, Point3F(0.0f, 0.0f, 0.0f),
                       5);
    ASSERT_EQ(render(emitter).size(), 1u);
    // Ten particles at four vertices each.
    EXPECT_EQ(emitter->getVertexBuffer()->mNumVerts, 40u);
    emitter->advanceTime(0.3f);
    // The first five are now 700 ms old, past their life of 600, and the second five are 300 ms
    // old. Fewer quads are drawn, but the buffer keeps room for ten particles.
    ASSERT_EQ(emitter->getLiveCount(), 5);
    const std::vector<ParticleRenderInst*> kept = render(emitter);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->count, 5u);
    EXPECT_EQ(emitter->getVertexBuffer()->mNumVerts, 40u);
    EXPECT_EQ(emitter->getVertexBufferParticles(), 10);

    // Two particle kinds with their own textures: the newest one's is bound.
    StrongRef<test::RecordingTexture> first(new test::RecordingTexture);
    StrongRef<test::RecordingTexture> second(new test::RecordingTexture);
    auto* other = new ParticleData;
    ASSERT_TRUE(other->addToSim());
    // In the datablock group the second particle datablock is deleted by the kernel's shutdown,
    // like the fixture's own.
    Sim::getDataBlockGroup()->addObject(other);
    mParticle->textureHandle = first.getPointer();
    other->textureHandle = second.getPointer();
    mData->particleIds = {mParticle->getId(), other->getId()};
    ParticleEmitter* mixed = newEmitter();
    for (std::int32_t i = 0; i < 6; ++i)
        emitOne(mixed, Point3F(0.0f, 5.0f, 0.0f));
    const std::vector<ParticleRenderInst*> drawn = render(mixed);
    ASSERT_EQ(drawn.size(), 1u);
    // An instance carries a single texture even when its particles differ. The expected one is
    // read from the head of the live list, so the test need not know which kind was drawn last.
    EXPECT_EQ(drawn[0]->diffuseTex, mixed->getLiveList()->data->textureHandle.getPointer());
    // The datablocks outlive this test body, so they let go of the test's textures here.
    mParticle->textureHandle = nullptr;
    other->textureHandle = nullptr;
}
