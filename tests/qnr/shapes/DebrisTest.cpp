// Debris: the datablock's corrections, network form and shape loading; the
// flying piece's random draws, flight, bounces, max-bounce actions, fade,
// emitters and its ties to the connection to the server.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "math/mRandom.h"
#include "qnr/fx/explosion.h"
#include "qnr/fx/particle.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/physics/physicsGameObjectFixture.h"
#include "qnr/shapes/debris.h"
#include "scene/sceneContainer.h"
#include "scene/sceneTestSupport.h"
#include "support/logCapture.h"

namespace
{
// Tests the debris datablock first and then the flying debris built from it. The datablock tests
// register, pack and preload DebrisData directly and compare fields, warnings and errors. The
// debris tests share one registered datablock, a ground box in the client scene and a connected
// client and server; they change the datablock's fields, spawn a debris with a fixed random seed,
// and advance it by hand or by stepping the pair. The connection has to exist before a debris is
// spawned, because registration is refused without it.
class DebrisDataTest : public ::testing::Test
{
protected:
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};

/// The warnings of the log, in order, that name a DebrisData.
std::vector<std::string> debrisWarnings(const test::LogCapture& log)
{
    std::vector<std::string> out;
    // rfind with start position 0 can only match at the beginning, so a line that merely mentions
    // a DebrisData further on is left out.
    for (const auto& line : log.lines())
        if (line.level == ConsoleLogEntry::Warning && line.text.rfind("DebrisData(", 0) == 0)
            out.push_back(line.text);
    return out;
}
} // namespace

TEST_F(DebrisDataTest, OutOfRangeValuesAreCorrectedWithTheirWarnings)
{
    // One datablock to register: set spoils its fields, check looks at the corrected values, and
    // warnings lists the exact texts in the order they must appear.
    struct Case
    {
        const char* name;
        void (*set)(DebrisData&);
        bool (*check)(const DebrisData&);
        std::vector<std::string> warnings;
    };
    // Several cases depend on two fields together. A lifetime variance of 4 would fit a lifetime
    // of 1500 but not the corrected 3, and it ends at 0. A minimum spin of 50 above a maximum of
    // 20 becomes 19, one below the maximum. A velocity variance of 5 is cut to the velocity, 2.
    const Case cases[] = {
        {"ddBounces",
         [](DebrisData& d)
         {
             d.numBounces = -1;
             d.bounceVariance = -1;
         },
         [](const DebrisData& d) { return d.numBounces == 3 && d.bounceVariance == 0; },
         {"DebrisData(ddBounces)::onAdd: numBounces invalid",
          "DebrisData(ddBounces)::onAdd: bounceVariance invalid"}},
        {"ddLife",
         [](DebrisData& d)
         {
             d.lifetime = 1500;
             d.lifetimeVariance = 4;
         },
         [](const DebrisData& d) { return d.lifetime == 3.0f && d.lifetimeVariance == 0.0f; },
         {"DebrisData(ddLife)::onAdd: lifetime invalid",
          "DebrisData(ddLife)::onAdd: lifetimeVariance invalid"}},
        {"ddSpin",
         [](DebrisData& d)
         {
             d.minSpinSpeed = 50;
             d.maxSpinSpeed = 20;
         },
         [](const DebrisData& d) { return d.minSpinSpeed == 19.0f && d.maxSpinSpeed == 20.0f; },
         {"DebrisData(ddSpin)::onAdd: minSpinSpeed invalid"}},
        {"ddFriction",
         [](DebrisData& d) { d.friction = 11; },
         [](const DebrisData& d) { return d.friction == 0.2f; },
         {"DebrisData(ddFriction)::onAdd: friction invalid"}},
        {"ddElastic",
         [](DebrisData& d) { d.elasticity = NAN; },
         [](const DebrisData& d) { return d.elasticity == 0.2f; },
         {"DebrisData(ddElastic)::onAdd: elasticity invalid"}},
        {"ddSpeed",
         [](DebrisData& d)
         {
             d.velocity = 2;
             d.velocityVariance = 5;
             d.maxSpinSpeed = 20000;
             d.minSpinSpeed = 0;
         },
         [](const DebrisData& d) { return d.velocityVariance == 2.0f && d.maxSpinSpeed == 0.0f; },
         {"DebrisData(ddSpeed)::onAdd: velocityVariance invalid",
          "DebrisData(ddSpeed)::onAdd: maxSpinSpeed invalid"}},
        {"ddFine", [](DebrisData&) {}, [](const DebrisData& d) { return d.lifetime == 3.0f; }, {}},
    };
    for (const Case& c : cases)
    {
        auto* data = new DebrisData();
        c.set(*data);
        // The name is part of the expected warnings, so it must be assigned before registration
        // writes them.
        data->assignName(c.name);
        test::LogCapture log;
        ASSERT_TRUE(data->addToSim()) << c.name;
        EXPECT_TRUE(c.check(*data)) << c.name;
        // Comparing whole vectors also fails on an extra, repeated or reordered warning; ddFine
        // expects none.
        EXPECT_EQ(debrisWarnings(log), c.warnings) << c.name;
        data->deleteObject();
    }
}

TEST_F(DebrisDataTest, TheNetworkFormRoundTripsAndResolvesIds)
{
    auto* explosion = new ExplosionData();
    ASSERT_TRUE(explosion->assignId());
    ASSERT_TRUE(explosion->addToSim());
    auto* source = new DebrisData();
    // The values are chosen to be in range, so registration leaves them alone. The bool fields
    // fade and ignoreWater are set to false because true is what an unread datablock holds, as the
    // short stream below shows.
    source->elasticity = 0.5f;
    source->friction = 0.4f;
    source->numBounces = 7;
    source->bounceVariance = 2;
    source->minSpinSpeed = -3;
    source->maxSpinSpeed = 9;
    source->explodeOnMaxBounce = true;
    source->snapOnMaxBounce = true;
    source->lifetime = 8;
    source->lifetimeVariance = 1;
    source->velocity = 6;
    source->velocityVariance = 2;
    source->fade = false;
    source->useRadiusMass = true;
    source->baseRadius = 0.75f;
    source->gravModifier = 0.5f;
    source->terminalVelocity = 12;
    source->ignoreWater = false;
    source->textureName = StringTable::get().insert("debrisTex");
    source->explosion = explosion;
    ASSERT_TRUE(source->addToSim());

    std::uint8_t buffer[1024] = {};
    BitStream out(buffer, sizeof(buffer));
    source->packData(&out);
    const std::uint32_t bits = out.getBitPosition();

    DebrisData copy;
    BitStream in(buffer, sizeof(buffer));
    copy.unpackData(&in);
    // The reader must consume exactly the bits the writer produced, or whatever follows in a
    // shared stream would be read out of place.
    EXPECT_EQ(in.getBitPosition(), bits);
    EXPECT_FALSE(in.hasError());
    EXPECT_FLOAT_EQ(copy.elasticity, 0.5f);
    EXPECT_FLOAT_EQ(copy.friction, 0.4f);
    EXPECT_EQ(copy.numBounces, 7);
    EXPECT_EQ(copy.bounceVariance, 2);
    EXPECT_FLOAT_EQ(copy.minSpinSpeed, -3);
    EXPECT_FLOAT_EQ(copy.maxSpinSpeed, 9);
    EXPECT_TRUE(copy.explodeOnMaxBounce);
    // The middle one of the three max-bounce flags is left false, so flags read in the wrong order
    // would show.
    EXPECT_FALSE(copy.staticOnMaxBounce);
    EXPECT_TRUE(copy.snapOnMaxBounce);
    EXPECT_FLOAT_EQ(copy.lifetime, 8);
    EXPECT_FLOAT_EQ(copy.lifetimeVariance, 1);
    EXPECT_FLOAT_EQ(copy.velocity, 6);
    EXPECT_FLOAT_EQ(copy.velocityVariance, 2);
    EXPECT_FALSE(copy.fade);
    EXPECT_TRUE(copy.useRadiusMass);
    EXPECT_FLOAT_EQ(copy.baseRadius, 0.75f);
    EXPECT_FLOAT_EQ(copy.gravModifier, 0.5f);
    EXPECT_FLOAT_EQ(copy.terminalVelocity, 12);
    EXPECT_FALSE(copy.ignoreWater);
    EXPECT_STREQ(copy.textureName.c_str(), "debrisTex");
    EXPECT_EQ(copy.emitterIdList[0], 0u);
    EXPECT_EQ(copy.explosionId, explosion->getId());
    // Unpacking only stores the id. The pointer stays null until the datablock is registered,
    // which this copy never is.
    EXPECT_EQ(copy.explosion, nullptr);

    // Registering the received copy resolves the explosion; ids naming no
    // datablock of the right class are errors and stay empty.
    auto* received = new DebrisData();
    BitStream again(buffer, sizeof(buffer));
    received->unpackData(&again);
    // The id belongs to a live object, but to an explosion rather than an emitter, so the lookup
    // has to check the class as well as the id.
    received->emitterIdList[1] = explosion->getId();
    test::LogCapture log;
    ASSERT_TRUE(received->addToSim());
    EXPECT_EQ(received->explosion, explosion);
    EXPECT_EQ(received->emitterList[1], nullptr);
    char expected[96];
    std::snprintf(expected, sizeof(expected),
                  "DebrisData::onAdd: Invalid packet, bad datablockId(emitter): 0x%x", explosion->getId());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, expected));

    // A short stream leaves what it cannot read.
    DebrisData shortRead;
    // A stream of zero bytes fails on the first read, so the fields must keep the values the
    // constructor gave them.
    std::uint8_t empty[1] = {};
    BitStream none(empty, 0);
    shortRead.unpackData(&none);
    EXPECT_TRUE(shortRead.fade);
    EXPECT_TRUE(shortRead.ignoreWater);
    EXPECT_EQ(shortRead.explosionId, 0u);

    // The datablocks that point at the explosion are deleted before it.
    received->deleteObject();
    source->deleteObject();
    explosion->deleteObject();
}

TEST_F(DebrisDataTest, PreloadLoadsTheShapeOnlyOnClientsAndOnlyFromMountedRoots)
{
    test::MountedFolder folder("debrisdata");
    folder.write("piece.dts", test::physicsShapeBytes(false));
    DebrisData data;
    String error;
    // No shape: nothing to load.
    EXPECT_TRUE(data.preload(false, error));
    data.shapeName = StringTable::get().insert("/nowhere/piece.dts");
    // The first argument selects the server side, where preload succeeds without touching the
    // shape, so even a path that cannot be loaded is accepted.
    EXPECT_TRUE(data.preload(true, error));
    EXPECT_FALSE(data.preload(false, error));
    EXPECT_STREQ(error.c_str(), "DebrisData::load: Couldn't load shape \"/nowhere/piece.dts\"");
    // The same kind of file loads once its path lies in the mounted folder, which shows that the
    // earlier failure came from the path.
    data.shapeName = StringTable::get().insert(folder.path("piece.dts").c_str());
    EXPECT_TRUE(data.preload(false, error)) << error.c_str();
    EXPECT_FALSE(data.shape.isNull());
}

namespace
{
class DebrisTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because a debris registers only while there is a connection to the server.
        ASSERT_TRUE(mPair.connect());
        mData = new DebrisData();
        mData->lifetime = 5.0f;
        ASSERT_TRUE(mData->addToSim());
        // The ground's top face is at z = 0, which the bounce tests rely on when they choose start
        // heights and speeds.
        mGround.place(Box3F(Point3F(-50, -50, -1), Point3F(50, 50, 0)), Point3F(0, 0, 0), StaticObjectType);
        mWorld.clientScene.getContainer()->addObject(&mGround);
    }
    void TearDown() override
    {
        // mGround is the last member and so is destroyed first, before the scene; it must leave
        // the container before that happens.
        mWorld.clientScene.getContainer()->removeObject(&mGround);
        mData->deleteObject();
    }

    /// A debris at position moving with velocity; null when it was refused.
    Debris* spawn(const Point3F& position, const Point3F& velocity, std::int32_t seed = 7)
    {
        // The seed is set before the constructor runs, because the constructor already takes draws
        // from the global generator.
        setGlobalRandomSeed(seed);
        auto* debris = new Debris();
        (void)debris->setDataBlock(mData);
        MatrixF at(true);
        at.setPosition(position);
        debris->setTransform(at);
        // Set before registration, which keeps the direction and may replace the speed with a
        // drawn one.
        debris->setVelocity(velocity);
        if (!debris->addToSim())
        {
            // A refused debris never became a registered object, so it is still ours and is freed
            // with plain delete rather than deleteObject.
            delete debris;
            return nullptr;
        }
        return debris;
    }

    // Members are destroyed in reverse order, so the pair goes before the scenes, and the kernel
    // and script engine go last.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::PhysicsObjectWorld mWorld{"debris"};
    test::GamePair mPair;
    DebrisData* mData = nullptr;
    test::BoxSceneObject mGround;
};
} // namespace

TEST_F(DebrisTest, TheDrawsFollowTheirOrder)
{
    mData->numBounces = 4;
    mData->bounceVariance = 2;
    mData->lifetime = 6.0f;
    mData->lifetimeVariance = 1.0f;
    mData->minSpinSpeed = 10.0f;
    mData->maxSpinSpeed = 50.0f;
    mData->velocity = 10.0f;
    mData->velocityVariance = 2.0f;

    // A second generator with the seed later given to spawn replays the draws. Each must be taken
    // in the same order and of the same kind, or every later value shifts.
    MRandomLCG r(0);
    r.setSeed(11);
    // The constructor's own lifetime draw is replaced during registration, but it still uses up a
    // number, as does the integer after it.
    const float ctorLife = 1.0f + 9.0f * r.nextFloat();
    (void)ctorLife;
    (void)r.nextInt();
    // The remainder is 0 to 4, so with 4 bounces and a variance of 2 the result lies between 2 and
    // 6.
    const std::int32_t bounces = 4 + static_cast<std::int32_t>(r.nextInt() % 5u) - 2;
    // The variance counts double and is then subtracted once: a draw of 0 gives 6 - 2 - 1 = 3, and
    // a draw of 0.5 gives 5.
    const float life = 6.0f + 2.0f * (2.0f * r.nextFloat() - 1.0f) - 1.0f;
    const float xSpin = 10.0f + r.nextFloat() * 40.0f;
    // Drawn in its own statement because C++ does not fix the order in which the operands of a
    // product are evaluated. The z spin is then about 0.1 to 0.5 of this value.
    const float zBase = 10.0f + r.nextFloat() * 40.0f;
    const float zSpin = zBase * (0.1f + 0.4f * r.nextFloat());
    const float speed = 10.0f - 2.0f + r.nextFloat() * 4.0f;

    Debris* debris = spawn(Point3F(0, 0, 10), Point3F(0, 3, 0), 11);
    ASSERT_NE(debris, nullptr);
    EXPECT_EQ(debris->getBouncesLeft(), bounces);
    EXPECT_FLOAT_EQ(debris->getLifetime(), life);
    EXPECT_FLOAT_EQ(debris->getSpinRates().x, xSpin);
    EXPECT_FLOAT_EQ(debris->getSpinRates().y, 0.0f);
    EXPECT_FLOAT_EQ(debris->getSpinRates().z, zSpin);
    // The direction set before registration stays; the speed is drawn.
    EXPECT_NEAR(debris->getVelocity().y, speed, 1e-5f);
    EXPECT_NEAR(debris->getVelocity().x, 0.0f, 1e-6f);
    EXPECT_TRUE(debris->isClientObject());
    // Comparing with the full mask requires both bits; a plain non-zero test would pass with one.
    EXPECT_EQ(debris->getTypeMask() & 0x200200u, 0x200200u);
    // The debris is grouped under the client's connection, so it is deleted along with it.
    EXPECT_EQ(debris->getGroup(), mPair.client.getPointer());
    EXPECT_FLOAT_EQ(debris->getObjBox().maxExtents.x, 1.0f);
    debris->deleteObject();
}

TEST_F(DebrisTest, BounceCountsPastTheRegistrationChecksStayInRange)
{
    // The bounds low and high are inclusive, since the drawn count may land anywhere between them.
    struct Case
    {
        std::int32_t bounces, variance;
        std::int32_t low, high;
    };
    // As a datablock sent again over its registered copy may leave them.
    const Case cases[] = {{INT32_MAX, 5, INT32_MAX - 5, INT32_MAX}, {INT32_MIN, 0, -1, -1}, {-3, 1, -1, -1}};
    for (const Case& c : cases)
    {
        // The fields are changed after mData was registered, so its corrections do not run again
        // and the debris itself has to limit the count. INT32_MAX plus a positive draw must stop
        // at INT32_MAX, and -3 with variance 1, which would give -4 to -2, is raised to -1.
        mData->numBounces = c.bounces;
        mData->bounceVariance = c.variance;
        Debris* debris = spawn(Point3F(0, 0, 10), Point3F(0, 0, 0));
        ASSERT_NE(debris, nullptr);
        EXPECT_GE(debris->getBouncesLeft(), c.low) << c.bounces;
        EXPECT_LE(debris->getBouncesLeft(), c.high) << c.bounces;
        debris->deleteObject();
    }
}

TEST_F(DebrisTest, UseRadiusMassScalesElasticityFrictionAndSpin)
{
    mData->useRadiusMass = true;
    mData->baseRadius = 0.4f;
    mData->elasticity = 0.6f;
    mData->friction = 0.3f;
    Debris* debris = spawn(Point3F(0, 0, 10), Point3F(0, 0, 0));
    ASSERT_NE(debris, nullptr);
    // radius becomes 0.4, so k is 1.
    EXPECT_FLOAT_EQ(debris->getRadius(), 0.4f);
    EXPECT_FLOAT_EQ(debris->getElasticity(), 0.6f);
    debris->deleteObject();
    mData->baseRadius = 0.1f;
    debris = spawn(Point3F(0, 0, 10), Point3F(0, 0, 0));
    ASSERT_NE(debris, nullptr);
    // A base radius of 0.1 still gives a radius of 0.2. The factor is then 0.2 / 0.4 = 0.5, which
    // turns elasticity 0.6 into 0.3 and friction 0.3 into 0.15.
    EXPECT_FLOAT_EQ(debris->getRadius(), 0.2f);
    EXPECT_FLOAT_EQ(debris->getElasticity(), 0.3f);
    EXPECT_FLOAT_EQ(debris->getFriction(), 0.15f);
    debris->deleteObject();
}

TEST_F(DebrisTest, TheFirstBounceRunsTheMaxBounceActions)
{
    auto* explosion = new ExplosionData();
    explosion->lifetimeMS = 32;
    ASSERT_TRUE(explosion->addToSim());
    // With no bounces left, the first contact takes the count to -1 and triggers the actions. All
    // three are enabled together to show that none of them prevents the others.
    mData->numBounces = 0;
    mData->explodeOnMaxBounce = true;
    mData->snapOnMaxBounce = true;
    mData->staticOnMaxBounce = true;
    mData->explosion = explosion;
    mData->elasticity = 0.5f;
    mData->friction = 0.0f;
    // At speed 10 a step of 0.1 s covers at least one unit, so the path from z = 0.5 crosses the
    // ground at 0.
    Debris* debris = spawn(Point3F(0, 0, 0.5f), Point3F(0, 0, -10));
    ASSERT_NE(debris, nullptr);
    ASSERT_EQ(debris->getBouncesLeft(), 0);
    // Read after the spawn and before the advance, so the next object registered, the explosion,
    // can be looked up by this id.
    const SimObjectId next = Sim::getNextObjectId();
    debris->advanceTime(0.1f);
    EXPECT_EQ(debris->getBouncesLeft(), -1);
    EXPECT_TRUE(debris->isStatic());
    EXPECT_EQ(debris->getLifetime(), 0.0f);
    // Snapped flat, 0.1 above where the bounce left it.
    Point3F up;
    debris->getTransform().getColumn(2, up);
    EXPECT_NEAR(up.z, 1.0f, 1e-5f);
    EXPECT_GT(debris->getPosition().z, 0.1f - 1e-4f);
    // The velocity was reflected and scaled.
    EXPECT_GT(debris->getVelocity().z, 0.0f);
    // One explosion was made, at the debris; its first tick ends its life.
    auto* made = dynamic_cast<Explosion*>(Sim::lookupObjectById(next));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getExplosionData(), explosion);
    EXPECT_EQ(made->getInitialNormal(), Point3F(0, 0, 1));
    EXPECT_EQ(made->getPosition(), made->getInitialPosition());
    // The tick after the lifetime ran out deletes the debris.
    SimObjectPtr<Debris> watch = debris;
    // The weak pointer turns null when the debris is deleted, so it can be tested where the raw
    // pointer could not.
    mPair.step();
    EXPECT_EQ(watch.getPointer(), nullptr);
    EXPECT_EQ(Sim::lookupObjectById(next), nullptr);
    explosion->deleteObject();
}

TEST_F(DebrisTest, AMissingExplosionStillEndsTheDebris)
{
    mData->numBounces = 0;
    mData->explodeOnMaxBounce = true;
    Debris* debris = spawn(Point3F(0, 0, 0.5f), Point3F(0, 0, -10));
    ASSERT_NE(debris, nullptr);
    const SimObjectId next = Sim::getNextObjectId();
    debris->advanceTime(0.1f);
    EXPECT_EQ(debris->getLifetime(), 0.0f);
    // No object took the next id, so nothing was created, yet the lifetime still drops to 0 and
    // the following tick deletes the debris.
    EXPECT_EQ(Sim::lookupObjectById(next), nullptr);
    SimObjectPtr<Debris> watch = debris;
    mPair.step();
    EXPECT_EQ(watch.getPointer(), nullptr);
}

TEST_F(DebrisTest, ASmallStepNeverTestsForABounce)
{
    // Gravity is off so that the step length depends only on the velocity given to spawn.
    mData->gravModifier = 0.0f;
    mData->numBounces = 5;
    // 0.009 per axis per frame: straight through the ground.
    Debris* debris = spawn(Point3F(0, 0, 0.005f), Point3F(0.09f, 0, -0.09f));
    ASSERT_NE(debris, nullptr);
    // Read back instead of assumed to be 5, so the result does not depend on the variance draw.
    const std::int32_t bounces = debris->getBouncesLeft();
    debris->advanceTime(0.1f);
    EXPECT_EQ(debris->getBouncesLeft(), bounces);
    // 0.005 - 0.09 * 0.1 = -0.004: the debris is now below the surface and no bounce was counted.
    EXPECT_NEAR(debris->getPosition().z, -0.004f, 1e-5f);
    EXPECT_NEAR(debris->getPosition().x, 0.009f, 1e-5f);
    // A larger step bounces.
    debris->setVelocity(Point3F(0, 0, 10));
    // The debris has sunk into the ground, so it is lifted above it before the larger step is
    // tried.
    MatrixF above(true);
    above.setPosition(Point3F(0, 0, 0.5f));
    debris->setTransform(above);
    debris->setVelocity(Point3F(0, 0, -10));
    debris->advanceTime(0.1f);
    EXPECT_EQ(debris->getBouncesLeft(), bounces - 1);
    debris->deleteObject();
}

TEST_F(DebrisTest, WaterStopsTheRayUnlessIgnored)
{
    test::BoxSceneObject water;
    // The water fills z 2 to 3. A debris starting at 3.5 with speed 10 enters it within 0.1 s but
    // stays well above the ground, so a lost bounce can only come from the water.
    water.place(Box3F(Point3F(-50, -50, 2), Point3F(50, 50, 3)), Point3F(0, 0, 0), WaterObjectType);
    mWorld.clientScene.getContainer()->addObject(&water);
    mData->numBounces = 5;
    for (bool ignore : {true, false})
    {
        mData->ignoreWater = ignore;
        Debris* debris = spawn(Point3F(0, 0, 3.5f), Point3F(0, 0, -10));
        ASSERT_NE(debris, nullptr);
        const std::int32_t bounces = debris->getBouncesLeft();
        debris->advanceTime(0.1f);
        EXPECT_EQ(debris->getBouncesLeft(), ignore ? bounces : bounces - 1) << ignore;
        debris->deleteObject();
    }
    // The water is a local object and must leave the scene's container before it goes out of
    // scope.
    mWorld.clientScene.getContainer()->removeObject(&water);
}

TEST_F(DebrisTest, GravityTerminalSpeedAndTheFade)
{
    mData->gravModifier = 2.0f;
    Debris* debris = spawn(Point3F(0, 0, 100), Point3F(0, 0, 0));
    ASSERT_NE(debris, nullptr);
    debris->advanceTime(0.5f);
    // 2 * 9.81 * 0.5 s gives 9.81. The position then moves by the new velocity, not the average,
    // so the drop is 9.81 * 0.5 = 4.905.
    EXPECT_NEAR(debris->getVelocity().z, -9.81f, 1e-4f);
    EXPECT_NEAR(debris->getPosition().z, 100.0f - 9.81f * 0.5f, 1e-3f);
    // Above the terminal speed the speed is cut and no gravity added.
    mData->terminalVelocity = 5.0f;
    debris->advanceTime(0.1f);
    // The speed before this step was 9.81. Had gravity been added after the cut to 5, the result
    // would be near -6.96.
    EXPECT_NEAR(debris->getVelocity().z, -5.0f, 1e-4f);

    debris->setLifetime(0.25f);
    // In the last second of life the fade equals the remaining lifetime; above one second, or with
    // fade switched off, it is 1.
    EXPECT_FLOAT_EQ(debris->getFade(), 0.25f);
    mData->fade = false;
    EXPECT_FLOAT_EQ(debris->getFade(), 1.0f);
    debris->setLifetime(2.0f);
    mData->fade = true;
    EXPECT_FLOAT_EQ(debris->getFade(), 1.0f);
    // Once the lifetime runs out nothing moves.
    debris->setLifetime(0.05f);
    const Point3F at = debris->getPosition();
    debris->advanceTime(0.1f);
    EXPECT_EQ(debris->getLifetime(), 0.0f);
    EXPECT_EQ(debris->getPosition(), at);
    debris->deleteObject();
}

TEST_F(DebrisTest, EmittersTrailTheDebrisAndRetireWithIt)
{
    auto* particle = new ParticleData;
    particle->lifetimeMS = 1000;
    ASSERT_TRUE(particle->addToSim());
    auto* emitterData = new ParticleEmitterData;
    emitterData->particleIds = {particle->getId()};
    ASSERT_TRUE(emitterData->addToSim());
    String error;
    // The emitter data holds only particle ids until preload runs, so this comes before a debris
    // uses it.
    ASSERT_TRUE(emitterData->preload(false, error)) << error.c_str();
    // Slot 1 is filled and slot 0 left empty, to show that the debris keeps its emitters at the
    // same indexes as the datablock.
    mData->emitterList[1] = emitterData;
    Debris* debris = spawn(Point3F(0, 0, 50), Point3F(0, 0, 0));
    ASSERT_NE(debris, nullptr);
    EXPECT_EQ(debris->getEmitter(0), nullptr);
    SimObjectPtr<ParticleEmitter> emitter = debris->getEmitter(1);
    ASSERT_NE(emitter.getPointer(), nullptr);
    debris->advanceTime(0.1f);
    // The emitter is fed up to the end of the debris's move, so its last position matches exactly.
    EXPECT_EQ(emitter->getLastEmitPosition(), debris->getPosition());
    debris->deleteObject();
    // An emitter may outlive its debris while its particles are alive, so being gone, being marked
    // for deletion and still having live particles are all accepted.
    EXPECT_EQ(emitter.getPointer() == nullptr || emitter->isDeleteOnNextTick() || emitter->getLiveCount() > 0,
              true);
    // After enough steps for the particles to run out, the emitter must have deleted itself.
    mPair.step(40);
    EXPECT_EQ(emitter.getPointer(), nullptr);
    // Cleared before the emitter data is deleted, so mData is not left pointing at it.
    mData->emitterList[1] = nullptr;
    emitterData->deleteObject();
    particle->deleteObject();
}

TEST_F(DebrisTest, TheConnectionOwnsItsDebris)
{
    SimObjectPtr<Debris> debris = spawn(Point3F(0, 0, 10), Point3F(0, 0, 0));
    ASSERT_NE(debris.getPointer(), nullptr);
    // Deleting the connection deletes the objects grouped under it, and the weak pointer shows
    // that the debris went too.
    mPair.client->deleteObject();
    EXPECT_EQ(debris.getPointer(), nullptr);
    // Without a connection to the server a debris is refused.
    EXPECT_EQ(spawn(Point3F(0, 0, 10), Point3F(0, 0, 0)), nullptr);
}

TEST_F(DebrisTest, WithoutADatablockRegistrationFails)
{
    test::LogCapture log;
    auto* debris = new Debris();
    EXPECT_FALSE(debris->addToSim());
    delete debris;
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Debris::onAdd - Fail - No datablock"));
    auto* other = new Debris();
    auto* explosion = new ExplosionData();
    ASSERT_TRUE(explosion->addToSim());
    // A datablock of another class is turned down by setDataBlock itself, before any registration.
    EXPECT_FALSE(other->setDataBlock(explosion));
    delete other;
    explosion->deleteObject();
}

TEST_F(DebrisTest, InitPlacesTheDebrisAndKeepsDefaultsForMissingNumbers)
{
    Debris* debris = spawn(Point3F(0, 0, 10), Point3F(0, 0, 0));
    ASSERT_NE(debris, nullptr);
    // The script below finds the debris by this name.
    debris->assignName("debrisInitTarget");
    EXPECT_TRUE(Con::evaluateText("return debrisInitTarget.init(\"4 5 6\", \"7 8\");").getBool());
    EXPECT_EQ(debris->getPosition(), Point3F(4, 5, 6));
    // The missing third number keeps the default velocity's z, which is 0. Here init sets the
    // speed exactly and nothing is drawn.
    EXPECT_EQ(debris->getVelocity(), Point3F(7, 8, 0));
    Con::evaluateText("debrisInitTarget.init();");
    // Without arguments the defaults replace the earlier placement: position 1 1 1 and velocity 1
    // 0 0, not the values of the previous call.
    EXPECT_EQ(debris->getPosition(), Point3F(1, 1, 1));
    EXPECT_EQ(debris->getVelocity(), Point3F(1, 0, 0));
    debris->deleteObject();
}
