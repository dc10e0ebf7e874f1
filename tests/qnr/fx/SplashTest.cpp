// The splash on the client of a local connection pair: when it ejects its
// rings and how each frame's rings are spread, the ring's shape, its
// lifetime in ticks, what it refuses, and the datablock's network form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "math/mRandom.h"
#include "qnr/fx/explosion.h"
#include "qnr/fx/particle.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/fx/splash.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/gameConnection.h"
#include "scene/sceneTestSupport.h"
#include "support/logCapture.h"

namespace
{
// Runs splashes against a connected client and server in one process. SetUp() makes the shared
// datablock; a test changes its fields first and then calls newSplash(), since the lifetime is
// drawn while the splash is set up. From there advanceTime() drives the rings, their colours and
// the emitters by frame time, while processTick() counts the lifetime in 32 ms ticks. The
// datablock tests work on unregistered SplashData objects and compare what is packed with what is
// read back.
class SplashTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Variances are drawn from the global generator; a fixed seed makes each run draw the same
        // values.
        setGlobalRandomSeed(1);
        // Needed by all tests that add a splash: without a connection to the server it refuses to
        // register.
        ASSERT_TRUE(mPair.connect());
        mData = new SplashData;
        ASSERT_TRUE(mData->addToSim());
        Sim::getDataBlockGroup()->addObject(mData);
    }

    /// A registered splash at the origin, or null when it did not add.
    Splash* newSplash()
    {
        auto* splash = new Splash;
        // Has to come before addToSim(), which fails for a splash without a datablock.
        EXPECT_TRUE(splash->onNewDataBlock(mData, false));
        splash->setInitialState(Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 1.0f));
        if (!splash->addToSim())
        {
            // Plain delete, because a splash that was refused is not registered; registered ones
            // go through deleteObject().
            delete splash;
            return nullptr;
        }
        return splash;
    }

    /// Explosions among the objects registered from the id first on.
    static std::uint32_t explosionsSince(SimObjectId first)
    {
        std::uint32_t count = 0;
        // Ids are handed out in rising order, so the range from first up to the next free id
        // covers everything registered since. An id that is no longer in use looks up as null, and
        // dynamic_cast of null adds 0.
        for (SimObjectId id = first; id < Sim::getNextObjectId(); ++id)
            count += dynamic_cast<Explosion*>(Sim::lookupObjectById(id)) ? 1u : 0u;
        return count;
    }

    // Members are built in this order and destroyed in reverse, so the connections go before the
    // scenes, the kernel and the script engine they use.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    test::GamePair mPair;
    SplashData* mData = nullptr;
};
} // namespace

TEST_F(SplashTest, FirstFrameEjectsARingThenOneEveryTwelveFramesAtSixty)
{
    // Far longer than the 61 frames, so no ring expires and the list only grows; a change in its
    // size is then an ejection.
    mData->ringLifetime = 100.0f;
    Splash* splash = newSplash();
    ASSERT_NE(splash, nullptr);
    std::vector<std::int32_t> ejectFrames;
    std::size_t rings = 0;
    // Rings come 0.2 s apart, which is 12 frames of 1/60 s. The splash starts with a full interval
    // already counted, hence the ring in frame 0. Frame 60 needs the 61st pass.
    for (std::int32_t frame = 0; frame < 61; ++frame)
    {
        splash->advanceTime(1.0f / 60.0f);
        if (splash->getRings().size() != rings)
        {
            EXPECT_EQ(splash->getRings().size(), rings + 1) << "frame " << frame;
            ejectFrames.push_back(frame);
            rings = splash->getRings().size();
        }
    }
    EXPECT_EQ(ejectFrames, (std::vector<std::int32_t>{0, 12, 24, 36, 48, 60}));
    splash->deleteObject();
}

TEST_F(SplashTest, ALongFrameEjectsSeveralRingsEachPreAdvancedByItsShare)
{
    // With no ejection velocity, a point's speed depends only on how long gravity has acted on it,
    // which shows how far each ring was advanced.
    mData->velocity = 0.0f;
    Splash* splash = newSplash();
    ASSERT_NE(splash, nullptr);
    // 0.2 + 0.5 s gives three rings and leaves 0.1 s.
    splash->advanceTime(0.5f);
    // Fatal, because expected below has just three entries.
    ASSERT_EQ(splash->getRings().size(), 3u);
    // Each ring gets its share of the frame plus the 0.1 s left over: about 0.433, 0.267 and 0.1
    // s, so vertical speeds of about -4.25, -2.61 and -0.98. The oldest ring is first in the list.
    const float expected[] = {2.0f / 3.0f * 0.5f + 0.1f, 1.0f / 3.0f * 0.5f + 0.1f, 0.1f};
    std::size_t i = 0;
    for (const Splash::Ring& ring : splash->getRings())
    {
        // Only gravity moves the points: vz = -9.8 t.
        EXPECT_NEAR(ring.points[0].velocity.z, -9.8f * expected[i], 1e-4f) << "ring " << i;
        // The advance moves the points but does not age the ring: its lifetime and colours start
        // from zero.
        EXPECT_EQ(ring.elapsed, 0.0f);
        ++i;
    }
    splash->deleteObject();
}

TEST_F(SplashTest, TenSegmentsGiveElevenPointsOnTheStartCircle)
{
    // Without velocity the points keep their start distance; gravity changes only z, which is not
    // compared.
    mData->velocity = 0.0f;
    mData->startRadius = 0.5f;
    Splash* splash = newSplash();
    ASSERT_NE(splash, nullptr);
    splash->advanceTime(1.0f / 60.0f);
    ASSERT_EQ(splash->getRings().size(), 1u);
    const Splash::Ring& ring = splash->getRings().front();
    ASSERT_EQ(ring.points.size(), 11u);
    for (std::size_t i = 0; i < ring.points.size(); ++i)
    {
        const Point3F& p = ring.points[i].position;
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), 0.5f, 1e-5f);
        // The circle is divided by the 11 points and not by the 10 segments, so the last point
        // does not fall on the first. Point 0 is at (-0.5, 0), point 1 at about (-0.421, 0.270).
        const float phi = 2.0f * 3.14159265f * static_cast<float>(i) / 11.0f;
        EXPECT_NEAR(p.x, -0.5f * std::cos(phi), 1e-5f);
        EXPECT_NEAR(p.y, 0.5f * std::sin(phi), 1e-5f);
    }
    splash->deleteObject();
}

TEST_F(SplashTest, DefaultDataDeletesAfterLifetimeAndRingLifetimeInWholeTicks)
{
    Splash* splash = newSplash();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->getEndingTimeMS(), 1000u);
    // Turns null when the splash deletes itself inside processTick(), which ends the loop without
    // touching a deleted object.
    SimObjectPtr<Splash> alive(splash);
    std::int32_t ticks = 0;
    // The limit of 100 keeps the test from hanging should the splash never delete itself.
    while (alive && ticks < 100)
    {
        alive->processTick(nullptr);
        ++ticks;
        // 31 x 32 = 992 ms is still short of the 1000 ms lifetime; 32 x 32 = 1024 ms is past it.
        // The splash is then dead but stays for another ring lifetime of 1000 ms, so that its last
        // rings can fade.
        if (ticks == 31 || ticks == 32)
        {
            EXPECT_EQ(alive->isDead(), ticks == 32);
        }
    }
    // 63 x 32 = 2016 is the first tick count at or past 2000 ms.
    EXPECT_EQ(ticks, 63);
    EXPECT_FALSE(alive);
}

TEST_F(SplashTest, LifetimeVarianceStaysInItsRange)
{
    // Around the default lifetime of 1000 ms, this allows 900 to 1100. Each newSplash() draws
    // anew, so the loop looks at 20 draws.
    mData->lifetimeVariance = 100;
    for (std::int32_t i = 0; i < 20; ++i)
    {
        Splash* splash = newSplash();
        ASSERT_NE(splash, nullptr);
        EXPECT_GE(splash->getEndingTimeMS(), 900u);
        EXPECT_LE(splash->getEndingTimeMS(), 1100u);
        splash->deleteObject();
    }
}

TEST_F(SplashTest, TimesAtTheEndsOfTheIntRangeStayInIt)
{
    // As a server's datablock may carry them.
    mData->delayMS = INT32_MIN;
    mData->delayVariance = INT32_MAX;
    mData->lifetimeMS = INT32_MAX;
    // A plain signed sum of lifetime and variance could reach twice INT32_MAX and overflow;
    // likewise the lowest delay less its variance. The ending time must stay at or below INT32_MAX
    // whatever is drawn.
    mData->lifetimeVariance = INT32_MAX;
    for (std::int32_t i = 0; i < 8; ++i)
    {
        Splash* splash = newSplash();
        ASSERT_NE(splash, nullptr);
        EXPECT_LE(splash->getEndingTimeMS(), std::uint32_t(INT32_MAX));
        splash->deleteObject();
    }
}

TEST_F(SplashTest, DefaultTimesBlendTheFirstColourIntoTheSecond)
{
    // Black to white, so that a channel's value is itself the fraction of the blend.
    mData->colors[0] = ColorF(0.0f, 0.0f, 0.0f, 0.0f);
    mData->colors[1] = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    Splash* splash = newSplash();
    ASSERT_NE(splash, nullptr);
    splash->advanceTime(1.0f / 60.0f);
    // The frame before this loop ejects the ring at age 0; 30 frames of 1/60 s then bring it to
    // 0.5 s, half of its 1 s lifetime.
    for (std::int32_t i = 0; i < 30; ++i)
        splash->advanceTime(1.0f / 60.0f);
    // The first ring aged 0.5 s before this frame's colour pass.
    splash->advanceTime(1.0f / 60.0f);
    // Later rings have joined by now; the front one is the oldest, whose age is known.
    const Splash::Ring& ring = splash->getRings().front();
    EXPECT_NEAR(ring.color.red, 0.5f, 1e-4f);
    splash->deleteObject();
}

TEST_F(SplashTest, NoFrequencyMakesNoRingsAndNoRingLifetimeEndsRingsAtOnce)
{
    struct Case
    {
        float frequency;
        float ringLifetime;
    };
    // The first two rows turn ejection off, the last two give rings no time to live.
    for (const Case& c : {Case{0.0f, 1.0f}, Case{-2.0f, 1.0f}, Case{5.0f, 0.0f}, Case{5.0f, -1.0f}})
    {
        mData->ejectionFreq = c.frequency;
        mData->ringLifetime = c.ringLifetime;
        Splash* splash = newSplash();
        ASSERT_NE(splash, nullptr);
        for (std::int32_t i = 0; i < 30; ++i)
            splash->advanceTime(0.1f);
        if (c.frequency <= 0.0f)
        {
            EXPECT_TRUE(splash->getRings().empty());
        }
        // A ring ejected in the last frame may still be listed at age 0, but none may have aged.
        // An empty list passes as well.
        for (const Splash::Ring& ring : splash->getRings())
            EXPECT_FALSE(ring.elapsed > 0.0f) << c.ringLifetime;
        splash->deleteObject();
    }
}

TEST_F(SplashTest, AHugeOrInfiniteFrequencyFliesAtMostTheRingCap)
{
    // Few segments keep the many rings cheap, and the long ring lifetime makes the cap, not
    // expiry, the thing that limits the list.
    mData->numSegments = 2;
    mData->ringLifetime = 100.0f;
    // At 1e12 a second, one frame of 1/60 s would call for about 1.7e10 rings. An infinite
    // frequency makes the interval 0, which subtracting from the frame time never uses up.
    for (const float frequency : {1e12f, std::numeric_limits<float>::infinity()})
    {
        mData->ejectionFreq = frequency;
        Splash* splash = newSplash();
        ASSERT_NE(splash, nullptr);
        for (std::int32_t frame = 0; frame < 3; ++frame)
        {
            splash->advanceTime(1.0f / 60.0f);
            // Equal, not merely at most: the first frame fills the list to the cap and the next
            // two must hold it there.
            EXPECT_EQ(splash->getRings().size(), Splash::MaxRings) << frequency << " frame " << frame;
        }
        splash->deleteObject();
    }
}

TEST_F(SplashTest, WithoutServerConnectionOrDatablockNoSplashAdds)
{
    {
        test::LogCapture log;
        // Made by hand, since newSplash() would give it a datablock.
        auto* splash = new Splash;
        EXPECT_FALSE(splash->addToSim());
        delete splash;
        EXPECT_TRUE(log.contains("Splash::onAdd - Fail - No datablock"));
    }
    mPair.client->deleteObject();
    EXPECT_EQ(GameConnection::getConnectionToServer(), nullptr);
    // The datablock is present here, so the missing connection alone makes addToSim() fail.
    EXPECT_EQ(newSplash(), nullptr);
}

TEST_F(SplashTest, ItJoinsTheConnectionToTheServerAndGoesWithIt)
{
    SimObjectPtr<Splash> splash(newSplash());
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->getGroup(), mPair.client.getPointer());
    EXPECT_TRUE(splash->isClientObject());
    // The splash belongs to the connection's group and is deleted along with it, so this test does
    // not delete it itself.
    mPair.client->deleteObject();
    EXPECT_FALSE(splash);
}

TEST_F(SplashTest, DatablockRoundTripsAndClampsAHostileSegmentCount)
{
    SplashData source;
    source.scale = Point3F(1, 2, 3);
    source.lifetimeMS = 750;
    source.numSegments = 7;
    source.ejectionAngle = 30.0f;
    // One element each of the colour, time and texture arrays, at an index other than 0, so a
    // value read into the wrong slot shows up.
    source.colors[2] = ColorF(0.2f, 0.4f, 0.6f, 0.8f);
    source.times[1] = 0.5f;
    source.textureName[1] = StringTable::get().insert("splashTestRing.png");
    std::vector<std::uint8_t> bytes(1024);
    BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    source.packData(&out);

    SplashData copy;
    // The reader gets only as many bytes as were written, not the whole buffer, so it must not
    // need more than packData() produced.
    BitStream in(bytes.data(), static_cast<std::int32_t>(out.getPosition()));
    copy.unpackData(&in);
    EXPECT_EQ(copy.scale, Point3F(1, 2, 3));
    EXPECT_EQ(copy.lifetimeMS, 750);
    EXPECT_EQ(copy.numSegments, 7);
    EXPECT_EQ(copy.ejectionAngle, 30.0f);
    // Channels travel as 8 bits; 0.4 x 255 is exactly 102, so only float rounding is left to
    // tolerate.
    EXPECT_NEAR(copy.colors[2].green, 102.0f / 255.0f, 1e-6f);
    EXPECT_EQ(copy.times[1], 0.5f);
    EXPECT_STREQ(copy.textureName[1].c_str(), "splashTestRing.png");

    // packData() sends this count unchanged, as the warning's text shows; the limit of 1000 is
    // applied on reading.
    source.numSegments = 1000000;
    BitStream hostileOut(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    source.packData(&hostileOut);
    test::LogCapture log;
    BitStream hostileIn(bytes.data(), static_cast<std::int32_t>(hostileOut.getPosition()));
    copy.unpackData(&hostileIn);
    EXPECT_EQ(copy.numSegments, SplashData::MaxSegments);
    EXPECT_TRUE(log.contains("SplashData::unpackData: numSegments 1000000 outside 0..1000, clamped"));
}

TEST_F(SplashTest, PreloadLogsEmitterAndExplosionIdsThatNameNothing)
{
    SplashData data;
    // The warning gives this id in hexadecimal, 16000 being 0x3e80, while the explosion's is
    // logged in decimal.
    data.emitterIdList[1] = 16000;
    data.explosionId = 16001;
    test::LogCapture log;
    String error;
    // An id that resolves to nothing is only logged: preload() still succeeds and the emitter's
    // slot stays null.
    EXPECT_TRUE(data.preload(false, error));
    EXPECT_TRUE(log.contains("SplashData::onAdd: Invalid packet, bad datablockId(particle emitter): 0x3e80"));
    EXPECT_TRUE(log.contains("SplashData::preload: Invalid packet, bad datablockId(explosion): 16001"));
    EXPECT_EQ(data.emitterList[1], nullptr);
}

TEST_F(SplashTest, ItStartsItsEmittersAndExplosionAndRetiresTheEmittersWhenRemoved)
{
    auto* particle = new ParticleData;
    particle->lifetimeMS = 1000;
    ASSERT_TRUE(particle->addToSim());
    Sim::getDataBlockGroup()->addObject(particle);
    auto* emitterData = new ParticleEmitterData;
    // Emitters name their particles by id, so the particle has to be registered first; preload()
    // below turns the ids into pointers.
    emitterData->particleIds = {particle->getId()};
    ASSERT_TRUE(emitterData->addToSim());
    Sim::getDataBlockGroup()->addObject(emitterData);
    String error;
    ASSERT_TRUE(emitterData->preload(false, error)) << error.c_str();
    auto* explosionData = new ExplosionData;
    ASSERT_TRUE(explosionData->addToSim());
    Sim::getDataBlockGroup()->addObject(explosionData);
    // Slot 1 stays empty between two filled ones, to show that emitters keep their slot and a gap
    // is skipped.
    mData->emitterList[0] = emitterData;
    mData->emitterList[2] = emitterData;
    mData->explosion = explosionData;

    // Taken just before the splash is made, so the explosion counted below is one that the splash
    // started.
    const SimObjectId firstId = Sim::getNextObjectId();
    Splash* splash = newSplash();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(explosionsSince(firstId), 1u);
    SimObjectPtr<ParticleEmitter> first(splash->getEmitter(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(splash->getEmitter(1), nullptr);
    ASSERT_NE(splash->getEmitter(2), nullptr);
    splash->advanceTime(0.25f);
    EXPECT_GT(first->getLiveCount(), 0);
    splash->deleteObject();
    // A retired emitter lives on until its particles are gone.
    ASSERT_TRUE(first);
    // 200 steps of 0.032 s make 6.4 s, well beyond the particles' 1 s. The bound ends the loop if
    // the emitter never goes.
    for (std::int32_t i = 0; i < 200 && first; ++i)
    {
        first->advanceTime(0.032f);
        // Checked again because the emitter may delete itself in advanceTime().
        if (first)
            first->processTick(nullptr);
    }
    EXPECT_FALSE(first);
}
