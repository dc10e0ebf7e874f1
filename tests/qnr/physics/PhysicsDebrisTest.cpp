// Physics debris: its datablock, the fragments made from a shape's collision
// meshes, lifetime and its scale, impulses and physics resets.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "math/mRandom.h"
#include "qnr/fx/explosion.h"
#include "qnr/physics/physicsDebris.h"
#include "qnr/physics/physicsGameObjectFixture.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneRenderState.h"
#include "scene/simPath.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Spawns debris from a datablock over a test shape and drives it by hand through ticks, time
// steps, impulses, resets and render calls. SetUp connects a client and server pair and preloads
// the datablock as a client would, since a spawn needs the loaded shape, the client's physics
// world and the connection. Most tests then reach through testBody to the recording bodies, move
// them directly in place of a physics step, and read back the boxes, nodes or impulses. Lifetime
// scale and the editor flag are globals, so TearDown puts them back for the next test.
class PhysicsDebrisTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mPair.connect());
        mData = new PhysicsDebrisData();
        mData->shapeName = StringTable::get().insert(mWorld.shapePath().c_str());
        ASSERT_TRUE(mData->addToSim());
        String error;
        ASSERT_TRUE(mData->preload(false, error)) << error.c_str();
    }
    void TearDown() override
    {
        PhysicsDebris::smLifetimeScale = 1.0f;
        gEditingMission = false;
        mData->deleteObject();
    }

    // Returns null when the spawn is refused, which several tests expect, so the callers that go
    // on to use the debris check it first.
    PhysicsDebris* spawnAt(const Point3F& position, const Point3F& velocity = Point3F(0, 0, 0))
    {
        MatrixF m(true);
        m.setPosition(position);
        return PhysicsDebris::spawn(mData, m, velocity);
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::PhysicsObjectWorld mWorld{"physdebris"};
    test::GamePair mPair;
    PhysicsDebrisData* mData = nullptr;
};

// Gives null when the body isn't a test body, so the index and the back end are both checked by
// one null test.
test::TestPhysicsBody* testBody(PhysicsDebris* debris, std::size_t index)
{
    return dynamic_cast<test::TestPhysicsBody*>(debris->getFragmentBody(index));
}
} // namespace

TEST_F(PhysicsDebrisTest, EveryCollisionMeshBecomesABodyAtTheSpawnTransform)
{
    test::LogCapture log;
    PhysicsDebris* debris = spawnAt(Point3F(3, 4, 5), Point3F(0, 0, 7));
    ASSERT_NE(debris, nullptr);
    EXPECT_TRUE(debris->isClientObject());
    EXPECT_TRUE(debris->getTypeMask() & DebrisObjectType);
    // The debris came from mData, yet the general datablock accessor answers null for it.
    EXPECT_EQ(debris->getDataBlock(), nullptr);
    ASSERT_EQ(debris->getFragmentCount(), 3u);
    EXPECT_EQ(mWorld.physics.world("client").bodies.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        test::TestPhysicsBody* body = testBody(debris, i);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->transform.getPosition(), Point3F(3, 4, 5));
        EXPECT_EQ(body->velocity, Point3F(0, 0, 7));
        EXPECT_EQ(body->flags, std::uint32_t(PhysicsBody::BF_DEBRIS));
        EXPECT_FLOAT_EQ(body->mass, 1.0f);
    }
    // Siblings under a common parent, else the parent, else nothing.
    EXPECT_EQ(debris->getFragmentNodes(0), std::vector<std::uint32_t>{2});
    EXPECT_EQ(debris->getFragmentNodes(1), std::vector<std::uint32_t>{4});
    // The third fragment has a body like the others but no node to move with it.
    EXPECT_TRUE(debris->getFragmentNodes(2).empty());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "PhysicsDebris::_createFragments, Missing or couldnt find a colNode."));
    // The bounds cover the bodies.
    EXPECT_EQ(debris->getWorldBox().getCenter(), Point3F(3, 4, 5));
    // The debris belongs to the client connection's group, which is why a spawn without a
    // connection fails in the registration test.
    EXPECT_EQ(debris->getGroup(), mPair.client.getPointer());
    EXPECT_EQ(debris->getSceneManager(), &mWorld.clientScene);

    // Every fragment takes the whole impulse.
    debris->applyImpulse(Point3F(0, 0, 0), Point3F(1, 0, 0));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(testBody(debris, i)->impulses.size(), 1u);
    debris->deleteObject();
    // Deleting the debris must also take its bodies out of the physics world, otherwise they would
    // stay there without an owner.
    EXPECT_TRUE(mWorld.physics.world("client").bodies.empty());
}

TEST_F(PhysicsDebrisTest, TheScaledLifetimeMustReachOneSecond)
{
    // The product of lifetime and scale decides: 5 x 0.2 = 1 is just enough, 5 x 0.19 = 0.95 is
    // refused, and 0.5 is refused even at full scale. A lifetime of zero or less skips the check,
    // so it is made even with a scale of 0.
    const struct
    {
        float lifetime;
        float scale;
        bool made;
    } cases[] = {{5.0f, 0.2f, true}, {5.0f, 0.19f, false}, {5.0f, 0.0f, false},
                 {0.0f, 0.0f, true}, {-1.0f, 1.0f, true},  {0.5f, 1.0f, false}};
    for (const auto& c : cases)
    {
        mData->lifetime = c.lifetime;
        PhysicsDebris::smLifetimeScale = c.scale;
        PhysicsDebris* debris = spawnAt(Point3F(0, 0, 0));
        EXPECT_EQ(debris != nullptr, c.made) << c.lifetime << " " << c.scale;
        if (debris)
        {
            if (c.lifetime <= 0.0f)
            {
                // Debris without a lifetime reports 0 remaining, the same value as debris that has
                // run out, so 0 alone doesn't mean it is due for deletion.
                EXPECT_EQ(debris->getLifetimeRemaining(), 0.0f);
            }
            debris->deleteObject();
        }
    }
    EXPECT_EQ(PhysicsDebris::spawn(nullptr, MatrixF(true), Point3F(0, 0, 0)), nullptr);
}

TEST_F(PhysicsDebrisTest, VarianceSpreadsTheLifetimeBelowMoreThanAbove)
{
    mData->lifetime = 5.0f;
    mData->lifetimeVariance = 1.0f;
    // The draw is random, so only its limits can be tested. With a lifetime of 5 and a variance of
    // 1 they are 2 and 6: up to three variances below, but at most one above.
    for (int i = 0; i < 20; ++i)
    {
        PhysicsDebris* debris = spawnAt(Point3F(0, 0, 0));
        ASSERT_NE(debris, nullptr);
        EXPECT_GE(debris->getLifetimeRemaining(), 2.0f);
        EXPECT_LT(debris->getLifetimeRemaining(), 6.0f);
        debris->deleteObject();
    }
}

TEST_F(PhysicsDebrisTest, AnExpiredDebrisIsDeletedAtTheNextTick)
{
    mData->lifetime = 1.0f;
    PhysicsDebris::smLifetimeScale = 2.0f;
    // Held weakly because the debris deletes itself during the test; the pointer turning null is
    // the proof.
    WeakRefPtr<PhysicsDebris> debris = spawnAt(Point3F(0, 0, 0));
    ASSERT_NE(debris.getPointer(), nullptr);
    // A scale of 2 doubles the life: one second takes away half of it.
    debris->advanceTime(1.0f);
    EXPECT_FLOAT_EQ(debris->getLifetimeRemaining(), 0.5f);
    // Half a second is left, so this tick must not delete it.
    debris->processTick(nullptr);
    ASSERT_NE(debris.getPointer(), nullptr);
    // With a scale of 0 even a millisecond uses up the remaining 0.5.
    PhysicsDebris::smLifetimeScale = 0.0f;
    debris->advanceTime(0.001f);
    EXPECT_EQ(debris->getLifetimeRemaining(), 0.0f);
    // Time only runs the life down to 0; the deletion itself happens in the tick, so the object is
    // still valid in the check before this line.
    debris->processTick(nullptr);
    EXPECT_EQ(debris.getPointer(), nullptr);
}

TEST_F(PhysicsDebrisTest, ATickFollowsTheBodiesAndInterpolationMovesTheNodes)
{
    // No lifetime, so the ticks below can't expire the debris.
    mData->lifetime = 0.0f;
    PhysicsDebris* debris = spawnAt(Point3F(0, 0, 0));
    ASSERT_NE(debris, nullptr);
    // Stands in for a physics step: the first body moves ten units while the other two stay at the
    // origin. Each reaches 0.5 from its centre, so the box must run from -0.5 to 10.5.
    testBody(debris, 0)->transform.setPosition(Point3F(10, 0, 0));
    debris->processTick(nullptr);
    EXPECT_FLOAT_EQ(debris->getWorldBox().maxExtents.x, 10.5f);
    EXPECT_FLOAT_EQ(debris->getWorldBox().minExtents.x, -0.5f);
    ASSERT_NE(debris->getShapeInstance(), nullptr);
    debris->getShapeInstance()->setCurrentDetail(0);
    // The argument is the share of the tick still to go, counted back from the newest state.
    // Between x = 0 and x = 10, a value of 0.25 gives 10 x (1 - 0.25) = 7.5.
    debris->interpolateTick(0.25f);
    const std::vector<MatrixF>& nodes = debris->getShapeInstance()->getNodeTransforms();
    ASSERT_GT(nodes.size(), 2u);
    // Node 2 is the one that belongs to fragment 0, the body that was moved.
    EXPECT_FLOAT_EQ(nodes[2].getPosition().x, 7.5f);
    debris->deleteObject();
}

TEST_F(PhysicsDebrisTest, ARotatedDebrisKeepsTheBoxOfItsFragments)
{
    mData->lifetime = 0.0f;
    // An eighth of a turn about z. Boxing an already boxed half extent of 0.5 again after this
    // turn would widen it to about 0.71, so x would run from 1.29 to 2.71 instead of the expected
    // 1.5 to 2.5.
    const MatrixF turned(Point3F(0.0f, 0.0f, 0.785398f), Point3F(2, 0, 0));
    PhysicsDebris* debris = PhysicsDebris::spawn(mData, turned, Point3F(0, 0, 0));
    ASSERT_NE(debris, nullptr);
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass == 0 ? "made" : "ticked");
        const Box3F box = debris->getWorldBox();
        EXPECT_NEAR(box.minExtents.x, 1.5f, 1e-4f);
        EXPECT_NEAR(box.maxExtents.x, 2.5f, 1e-4f);
        EXPECT_NEAR(box.minExtents.y, -0.5f, 1e-4f);
        EXPECT_NEAR(box.maxExtents.y, 0.5f, 1e-4f);
        EXPECT_EQ(debris->getRenderWorldBox(), box);
        // The tick at the end of the first pass produces the state that the second pass checks, so
        // both the spawn and the tick have to compute the box the same way.
        debris->processTick(nullptr);
    }
    debris->deleteObject();
}

TEST_F(PhysicsDebrisTest, ARadialImpulseAtAFragmentsCentrePushesItStraightUp)
{
    PhysicsDebris* debris = spawnAt(Point3F(1, 2, 3));
    ASSERT_NE(debris, nullptr);
    // Ten units along y from the impulse's origin, while fragment 0 stays exactly on it.
    testBody(debris, 1)->transform.setPosition(Point3F(1, 12, 3));
    debris->applyRadialImpulse(Point3F(1, 2, 3), 5.0f, 8.0f);
    ASSERT_EQ(testBody(debris, 0)->impulses.size(), 1u);
    // At zero distance there is no direction to push in, so up is used, with the full magnitude of
    // 8.
    EXPECT_EQ(testBody(debris, 0)->impulses[0].impulse, Point3F(0, 0, 8));
    EXPECT_EQ(testBody(debris, 0)->impulses[0].origin, Point3F(1, 2, 3));
    // Ten units away with a radius of 5: half the magnitude, away from the origin.
    ASSERT_EQ(testBody(debris, 1)->impulses.size(), 1u);
    // The radius is not a cut-off: beyond it the push fades as radius over distance, here 8 x 5 /
    // 10 = 4.
    EXPECT_NEAR(testBody(debris, 1)->impulses[0].impulse.y, 4.0f, 1e-5f);
    debris->deleteObject();
}

TEST_F(PhysicsDebrisTest, APhysicsResetRemovesDebrisOnlyInTheEditor)
{
    WeakRefPtr<PhysicsDebris> debris = spawnAt(Point3F(0, 0, 0));
    ASSERT_NE(debris.getPointer(), nullptr);
    PhysicsPlugin::getPhysicsResetSignal().notify(PhysicsResetEvent_Store);
    // Lets simulation time pass, so that a deletion queued by the signal would show before the
    // debris is taken to have survived.
    Sim::advanceTime(5);
    ASSERT_NE(debris.getPointer(), nullptr);
    gEditingMission = true;
    PhysicsPlugin::getPhysicsResetSignal().notify(PhysicsResetEvent_Restore);
    // The handler must not delete the debris while the signal is still being sent. It queues the
    // removal, which takes effect when simulation time next advances.
    EXPECT_NE(debris.getPointer(), nullptr);
    Sim::advanceTime(1);
    EXPECT_EQ(debris.getPointer(), nullptr);
}

TEST_F(PhysicsDebrisTest, RegistrationNeedsADatablockAWorldAConnectionAndAShape)
{
    test::LogCapture log;
    auto* bare = new PhysicsDebris();
    EXPECT_FALSE(bare->addToSim());
    // Registration failed, so the object is freed with a plain delete; deleteObject is used here
    // for objects that did register.
    delete bare;
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "PhysicsDebris::onAdd - Fail - No datablock"));

    auto* other = new ExplosionData();
    // The wrong datablock is registered so that it has an id for the message to quote.
    ASSERT_TRUE(other->addToSim());
    auto* wrong = new PhysicsDebris();
    EXPECT_FALSE(wrong->setDataBlock(other));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "PhysicsDebris::onNewDataBlock - datablock ( " +
                                                         std::to_string(other->getId()) +
                                                         " ) is not of type PhysicsDebrisData."));
    delete wrong;
    other->deleteObject();

    // A shape that never loaded.
    auto* unloaded = new PhysicsDebrisData();
    // Registering alone doesn't load the shape. Without the preload that SetUp does for mData, the
    // spawn has nothing to build fragments from.
    ASSERT_TRUE(unloaded->addToSim());
    EXPECT_EQ(PhysicsDebris::spawn(unloaded, MatrixF(true), Point3F(0, 0, 0)), nullptr);
    unloaded->deleteObject();

    // No client world.
    mWorld.physics.plugin().destroyWorld("client");
    EXPECT_EQ(spawnAt(Point3F(0, 0, 0)), nullptr);
    // The world comes back so that the missing connection is the only reason left for the last
    // spawn to fail.
    mWorld.physics.plugin().initWorld("client");

    // No connection to the server.
    mPair.client->deleteObject();
    EXPECT_EQ(spawnAt(Point3F(0, 0, 0)), nullptr);
}

TEST_F(PhysicsDebrisTest, WithoutABackEndSpawnMakesNothing)
{
    // Goes further than losing the client's world: with the whole plugin gone, spawn must return
    // null without asking it for one.
    PhysicsPlugin::getSingleton()->destroy();
    EXPECT_EQ(spawnAt(Point3F(0, 0, 0)), nullptr);
}

TEST_F(PhysicsDebrisTest, TheDatablockTravelsWithoutItsShape)
{
    mData->lifetime = 7.5f;
    mData->castShadows = false;
    mData->body.buoyancyDensity = 2.25f;
    std::vector<std::uint8_t> buffer(1024, 0);
    BitStream out(buffer.data(), std::uint32_t(buffer.size()));
    mData->packData(&out);
    BitStream in(buffer.data(), std::uint32_t(buffer.size()));
    PhysicsDebrisData copy;
    copy.unpackData(&in);
    // Reading must stop exactly where writing stopped, or whatever follows in a shared stream
    // would be read from the wrong bit. A field added to packData therefore needs its match in
    // unpackData, in the same order.
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    EXPECT_FLOAT_EQ(copy.lifetime, 7.5f);
    EXPECT_FALSE(copy.castShadows);
    EXPECT_FLOAT_EQ(copy.body.buoyancyDensity, 2.25f);
    EXPECT_STREQ(copy.shapeName.c_str(), mWorld.shapePath().c_str());
    // Only the shape's name is sent, so the receiver has to preload before it can spawn anything.
    EXPECT_TRUE(copy.shape.isNull());

    // The server never loads; a missing file fails on the client.
    String error;
    copy.shapeName = StringTable::get().insert(mWorld.shapePath("gone.dts").c_str());
    // The same missing file passes with the server flag and fails without it, which shows that the
    // server doesn't look for the shape.
    EXPECT_TRUE(copy.preload(true, error));
    EXPECT_FALSE(copy.preload(false, error));
    EXPECT_EQ(std::string(error.c_str()),
              "PhysicsDebrisData::load: Couldn't load shape \"" + mWorld.shapePath("gone.dts") + "\"");
}

TEST_F(PhysicsDebrisTest, ScriptPreloadReportsItsError)
{
    test::LogCapture log;
    // The declaration itself succeeds although the file is missing; the error comes from the
    // explicit preload call. The expected text is compared letter by letter, so it has to keep the
    // spelling of the message in the code.
    Con::evaluateText(("datablock PhysicsDebrisData(PhysicsDebrisScriptGone) { shapeFile = \"" +
                       mWorld.shapePath("gone.dts") +
                       "\"; lifetime = 0; };\n"
                       "PhysicsDebrisScriptGone.preload();\n"
                       "$pdsScale = $pref::PhysicsDebris::lifetimeScale;\n")
                          .c_str());
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "PhsysicsDebrisData::preload - error: PhysicsDebrisData::load: "
                                             "Couldn't load shape \"" +
                                                 mWorld.shapePath("gone.dts") + "\""));
    EXPECT_EQ(test::variable("$pdsScale"), "1");
    // Looked up by name since the script made it; if the declaration failed there is nothing to
    // delete.
    if (SimObject* data = Sim::lookupObject("PhysicsDebrisScriptGone"))
        data->deleteObject();
}

TEST_F(PhysicsDebrisTest, WithoutShadowsTheDebrisIsLeftOutOfShadowPassesOnly)
{
    test::GFXRecordingDevice device;
    const float savedPixelSize = TSShapeInstance::smLastPixelSize;
    auto* pass = new RenderPassManager;
    ASSERT_TRUE(pass->addToSim());
    MatrixF camera(true);
    camera.setPosition(Point3F(0, -10, 0));
    ViewFrustum frustum;
    frustum.setFromFov(false, 1.5f, 1.0f, 0.5f, 100.0f, camera);
    const SceneCameraView view(RectI(0, 0, 64, 64), frustum, camera, camera);
    SceneRenderState diffuse(&mWorld.clientScene, SPT_Diffuse, view, pass);
    SceneRenderState shadow(&mWorld.clientScene, SPT_Shadow, view, pass);
    // Only the pairing of no shadows with a shadow pass is skipped. The last row shows that the
    // same flag leaves the diffuse pass alone.
    const struct
    {
        bool castShadows;
        SceneRenderState* state;
        bool drawn;
    } cases[] = {
        {true, &diffuse, true}, {true, &shadow, true}, {false, &shadow, false}, {false, &diffuse, true}};
    for (const auto& c : cases)
    {
        // Set on the shared datablock, and a new debris is spawned for each row.
        mData->castShadows = c.castShadows;
        PhysicsDebris* debris = spawnAt(Point3F(0, 0, 0));
        ASSERT_NE(debris, nullptr);
        // Choosing a detail records the pixel size: the drawing has begun.
        TSShapeInstance::smLastPixelSize = -1.0f;
        debris->prepareRender(c.state);
        // The -1 written just before is a marker: any other value means prepareRender got as far
        // as picking a detail.
        EXPECT_EQ(TSShapeInstance::smLastPixelSize != -1.0f, c.drawn)
            << c.castShadows << " " << c.state->getScenePassType();
        debris->deleteObject();
    }
    // The pixel size is a static shared by all shape instances, so the marker must not outlive
    // this test.
    TSShapeInstance::smLastPixelSize = savedPixelSize;
    pass->deleteObject();
}
