// Physics shapes: datablock preload and network form, bodies on each side by
// simulation type, the state update and its smoothing, destruction with its
// replacement pieces, restoration, physics resets (also of a prefab's
// shape) and bad updates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "qnr/fx/explosion.h"
#include "qnr/physics/physicsDebris.h"
#include "qnr/physics/physicsGameObjectFixture.h"
#include "qnr/physics/physicsShape.h"
#include "qnr/level/prefab.h"
#include "qnr/level/waterAndZoneFixture.h"
#include "scene/sceneContainer.h"
#include "sim/netConnection.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
// Members are destroyed in reverse order, so the connection goes before the physics world, and the
// world before the kernel and the engine. The objects a test made are deleted earlier still, in
// TearDown.
class PhysicsShapeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both ends are connected before any object exists, so a test decides by itself when
        // ghosting starts.
        ASSERT_TRUE(mPair.connect());
        mData = makeData("pieces.dts");
        ASSERT_NE(mData, nullptr);
    }
    void TearDown() override
    {
        // These switches are static and would carry over into the next test if one were left on.
        PhysicsShape::smNoCorrections = false;
        PhysicsShape::smNoSmoothing = false;
        PhysicsPlugin::smSinglePlayer = false;
        for (SimObject* object : mMade)
            if (object)
                object->deleteObject();
    }

    // Makes a registered datablock that is already preloaded for the server. The file name goes
    // through the string table because the datablock holds a pointer and the path string is a
    // temporary. Failures are recorded but do not stop the test, so the pointer is returned in any
    // case.
    PhysicsShapeData* makeData(const char* file, float mass = 1.0f,
                               PhysicsSimType type = PhysicsSimType_ClientServer)
    {
        auto* data = new PhysicsShapeData();
        data->shapeName = StringTable::get().insert(mWorld.shapePath(file).c_str());
        data->body.mass = mass;
        data->simType = type;
        EXPECT_TRUE(data->assignId());
        EXPECT_TRUE(data->addToSim());
        String error;
        EXPECT_TRUE(data->preload(true, error)) << error.c_str();
        mMade.push_back(data);
        return data;
    }

    // Datablock and transform are set before registration, because registering builds the body
    // from the one and places it by the other. A shape whose simulation type gives the server no
    // body is still registered.
    PhysicsShape* makeShape(PhysicsShapeData* data, const Point3F& position = Point3F(0, 0, 0))
    {
        auto* shape = new PhysicsShape();
        EXPECT_TRUE(shape->setDataBlock(data));
        MatrixF m(true);
        m.setPosition(position);
        shape->setTransform(m);
        EXPECT_TRUE(shape->addToSim());
        mMade.push_back(shape);
        return shape;
    }

    PhysicsShape* ghostOf(PhysicsShape* shape)
    {
        // A negative index means that the connection has no ghost of this shape. The result is
        // also null if the ghost has not arrived or is of another class.
        const std::int32_t index = mPair.server->getGhostIndexOf(shape);
        return index < 0 ? nullptr : dynamic_cast<PhysicsShape*>(mPair.client->localGhostAt(index));
    }

    PhysicsShape* ghosted(PhysicsShape* shape)
    {
        // Ghosting is activated after the shape exists, and the steps give its first update time
        // to arrive. Callers must still check the result for null.
        mPair.server->activateGhosting();
        mPair.step(12);
        return ghostOf(shape);
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::PhysicsObjectWorld mWorld{"physshape"};
    test::GamePair mPair;
    PhysicsShapeData* mData = nullptr;
    // Weak references, because a test or the code it runs may delete an object first, as restore
    // does with a replacement shape. Such an entry reads as null and TearDown passes over it.
    std::vector<WeakRefPtr<SimObject>> mMade;
};

// Null when the shape has no body, since the cast of a null pointer is null, so tests assert on
// the result before using it. The shape itself must not be null.
test::TestPhysicsBody* testBody(PhysicsShape* shape)
{
    return dynamic_cast<test::TestPhysicsBody*>(shape->getBody());
}

/// The bits of a state update of the shape's current state, and the state a
/// bodiless client reads back from them.
std::int32_t stateBits(PhysicsShape* server, PhysicsShapeData* data, PhysicsBodyState* readBack)
{
    std::vector<std::uint8_t> buffer(512, 0);
    BitStream out(buffer.data(), std::uint32_t(buffer.size()));
    // Only the bits written by packUpdate are counted, measured from this position.
    const std::int32_t start = std::int32_t(out.getBitPosition());
    (void)server->packUpdate(nullptr, PhysicsShape::ShapeStateMask, &out);
    const std::int32_t bits = std::int32_t(out.getBitPosition()) - start;
    // This shape is never registered, so it has no body to correct and the state it reads is just
    // stored. The ghost flag is set before the datablock and the update so that it acts as the
    // client side.
    PhysicsShape client;
    client.setNetFlags(NetObject::ClientGhost);
    (void)client.setDataBlock(data);
    BitStream in(buffer.data(), std::uint32_t(buffer.size()));
    client.unpackUpdate(nullptr, &in);
    *readBack = client.getState();
    return bits;
}
} // namespace

// Three datablocks fail in turn while a back-end is active: one without a name, one whose file is
// missing and one whose shape has no collision. Then the back-end is ended and a file that would
// otherwise load fails too.
TEST_F(PhysicsShapeTest, PreloadNeedsABackEndAShapeAndCollision)
{
    const struct
    {
        const char* file;
        std::string error;
    } cases[] = {
        {"", "PhysicsShapeData::preload - No shape name defined."},
        {"gone.dts",
         "PhysicsShapeData::preload - Unable to load shape '" + mWorld.shapePath("gone.dts") + "'."},
        {"solid.dts",
         "PhysicsShapeData::preload - No collision found for shape '" + mWorld.shapePath("solid.dts") + "'."},
    };
    for (const auto& c : cases)
    {
        PhysicsShapeData data;
        // An empty name is passed on as it is. Joined to the folder it would become a path, and
        // the case would end in the load error instead.
        data.shapeName = StringTable::get().insert(*c.file ? mWorld.shapePath(c.file).c_str() : "");
        String error;
        EXPECT_FALSE(data.preload(true, error)) << c.file;
        EXPECT_EQ(std::string(error.c_str()), c.error);
    }
    EXPECT_TRUE(mData->collisionShape);
    PhysicsPlugin::getSingleton()->destroy();
    PhysicsShapeData data;
    data.shapeName = StringTable::get().insert(mWorld.shapePath().c_str());
    String error;
    EXPECT_FALSE(data.preload(true, error));
    EXPECT_STREQ(error.c_str(), "PhysicsShapeData::preload - No physics plugin is active!");

    test::LogCapture log;
    auto* shape = new PhysicsShape();
    // Registration fails, so the shape still belongs to the test and is freed with a plain delete
    // instead of deleteObject.
    EXPECT_FALSE(shape->addToSim());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "PhysicsShape::onAdd - No physics plugin is active!"));
    EXPECT_EQ(shape->getObjectMass(), 0.0f);
    delete shape;
}

// The replacement is named by its id as text, and packing turns that name into a numeric id. Both
// sides share one simulation here, so the copy can look the id up and get the very same object.
TEST_F(PhysicsShapeTest, TheDatablockTravelsWithItsReferencesAsIds)
{
    PhysicsShapeData* replacement = makeData("pieces.dts");
    mData->destroyedShape.name = StringTable::get().insert(replacement->getIdString());
    mData->simType = PhysicsSimType_ServerOnly;
    mData->body.restitution = 0.75f;
    std::vector<std::uint8_t> buffer(1024, 0);
    BitStream out(buffer.data(), std::uint32_t(buffer.size()));
    mData->packData(&out);
    PhysicsShapeData copy;
    BitStream in(buffer.data(), std::uint32_t(buffer.size()));
    copy.unpackData(&in);
    // Equal positions show that the reader took exactly the bits that were written. A field read
    // with another width would shift all that follows it in the stream.
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    EXPECT_EQ(copy.simType, PhysicsSimType_ServerOnly);
    EXPECT_FLOAT_EQ(copy.body.restitution, 0.75f);
    EXPECT_EQ(copy.destroyedShape.id, replacement->getId());
    EXPECT_EQ(copy.getDestroyedShape(), replacement);
    // A reference that was left unset travels as id 0 and resolves to null.
    EXPECT_EQ(copy.debris.id, 0u);
    EXPECT_EQ(copy.getDebris(), nullptr);

    // A reference to a datablock of another class resolves to nothing.
    copy.debris.id = replacement->getId();
    // The cached pointer is cleared so that the next call has to look the id up again.
    copy.debris.object = nullptr;
    EXPECT_EQ(copy.getDebris(), nullptr);

    // The three bits carry 3 to 7 too; they name no type.
    for (std::int32_t raw : {3, 7})
    {
        mData->simType = PhysicsSimType(raw);
        std::vector<std::uint8_t> bytes(1024, 0);
        BitStream badOut(bytes.data(), std::uint32_t(bytes.size()));
        mData->packData(&badOut);
        BitStream badIn(bytes.data(), std::uint32_t(bytes.size()));
        copy.unpackData(&badIn);
        EXPECT_EQ(copy.simType, PhysicsSimType_ClientServer) << raw;
    }
}

TEST_F(PhysicsShapeTest, OrientationAndVelocityTravelInTheirPackedForms)
{
    // The range -1 to 1 is spread over 0 to 511 and cut to a whole number: 0 gives 0.5 x 511 =
    // 255.5, which becomes 255.
    EXPECT_EQ(PhysicsShape::packOrientation(-1.0f), 0u);
    EXPECT_EQ(PhysicsShape::packOrientation(0.0f), 255u);
    EXPECT_EQ(PhysicsShape::packOrientation(1.0f), 511u);
    // In these cases the factor is the argument divided by 20: 2 gives 0.1, 10 gives 0.5 and 18
    // gives 0.9.
    EXPECT_FLOAT_EQ(PhysicsShape::smoothingFactor(2.0f), 0.1f);
    EXPECT_FLOAT_EQ(PhysicsShape::smoothingFactor(10.0f), 0.5f);
    EXPECT_FLOAT_EQ(PhysicsShape::smoothingFactor(18.0f), 0.9f);

    PhysicsShape* shape = makeShape(mData, Point3F(1, 2, 3));
    test::TestPhysicsBody* body = testBody(shape);
    ASSERT_NE(body, nullptr);
    PhysicsBodyState back;
    body->velocity = Point3F(0, 0, 0);
    // The tick copies the body's values into the shape's state. Without it the update would still
    // carry the older velocity.
    shape->processTick(nullptr);
    const std::int32_t still = stateBits(shape, mData, &back);
    // Zero is packed as 255 and comes back as 510 / 511 - 1, about -0.00196. A component of zero
    // therefore does not survive the trip exactly, which is why the expected value is not 0.
    EXPECT_NEAR(back.orientation.x, 2.0 * 255 / 511 - 1, 1e-6);
    EXPECT_NEAR(back.orientation.x, -0.00196f, 1e-5f);
    EXPECT_NEAR(back.position.y, 2.0f, 0.001f);
    EXPECT_EQ(back.linVelocity, Point3F(0, 0, 0));

    // The velocities 999 and 1000 lie on either side of the limit at which the packed length gives
    // way to a raw float. The shape does not move between the updates, so the bit counts differ by
    // the velocity alone.
    body->velocity = Point3F(999, 0, 0);
    shape->processTick(nullptr);
    const std::int32_t ranged = stateBits(shape, mData, &back);
    body->velocity = Point3F(1000, 0, 0);
    shape->processTick(nullptr);
    const std::int32_t raw = stateBits(shape, mData, &back);
    EXPECT_NEAR(back.linVelocity.x, 1000.0f, 0.01f);
    // A raw float instead of 16 magnitude bits; a zero velocity is one bit.
    EXPECT_EQ(raw - ranged, 16);
    // A moving shape sends 16 bits of magnitude and a direction on top, so it costs more than 16
    // bits over a resting one.
    EXPECT_GT(ranged - still, 16);
}

// Each side has a body in its own physics world and its own scene. No flags on the server body
// means a dynamic one, as its mass is not zero.
TEST_F(PhysicsShapeTest, AGhostGetsItsOwnBodyAndFollowsTheServerState)
{
    PhysicsShape* shape = makeShape(mData, Point3F(4, 0, 0));
    EXPECT_TRUE(shape->isTicking());
    ASSERT_NE(testBody(shape), nullptr);
    EXPECT_EQ(testBody(shape)->world, &mWorld.physics.world("server"));
    EXPECT_EQ(testBody(shape)->flags, 0u);
    PhysicsShape* ghost = ghosted(shape);
    ASSERT_NE(ghost, nullptr);
    ASSERT_NE(testBody(ghost), nullptr);
    EXPECT_EQ(testBody(ghost)->world, &mWorld.physics.world("client"));
    EXPECT_EQ(ghost->getTransform().getPosition(), Point3F(4, 0, 0));
    EXPECT_EQ(ghost->getSceneManager(), &mWorld.clientScene);
    EXPECT_EQ(shape->getSceneManager(), &mWorld.serverScene);

    // The server body moves; the client body is corrected to it.
    testBody(shape)->transform.setPosition(Point3F(6, 0, 0));
    // Setting the transform of the test body stands for a simulation step by the back-end. The
    // shape picks it up in its tick, sends it, and the client body receives it as a correction.
    // Position is compared with a tolerance.
    mPair.step(3);
    EXPECT_GT(testBody(ghost)->corrections, 0);
    EXPECT_NEAR(testBody(ghost)->transform.getPosition().x, 6.0f, 0.01f);
    EXPECT_EQ(ghost->getVelocity(), Point3F(0, 0, 0));
}

// A mass of zero gives a kinematic body that does not tick, and both kinds of impulse are dropped
// before they reach it. The second shape shows that a dynamic body does take them.
TEST_F(PhysicsShapeTest, MassZeroIsKinematicAndIgnoresImpulses)
{
    PhysicsShape* shape = makeShape(makeData("pieces.dts", 0.0f));
    ASSERT_NE(testBody(shape), nullptr);
    EXPECT_EQ(testBody(shape)->flags, std::uint32_t(PhysicsBody::BF_KINEMATIC));
    EXPECT_FALSE(shape->isTicking());
    shape->applyImpulse(Point3F(0, 0, 0), Point3F(1, 0, 0));
    shape->applyRadialImpulse(Point3F(0, 0, 0), 5, 5);
    EXPECT_TRUE(testBody(shape)->impulses.empty());

    PhysicsShape* dynamicShape = makeShape(mData, Point3F(0, 0, 0));
    // The origin of the blast is the centre of the box, so there is no direction away from it and
    // no fall-off. The expected impulse is the full strength of 5 straight up.
    dynamicShape->applyRadialImpulse(dynamicShape->getWorldBox().getCenter(), 5, 5);
    ASSERT_EQ(testBody(dynamicShape)->impulses.size(), 1u);
    EXPECT_EQ(testBody(dynamicShape)->impulses[0].impulse, Point3F(0, 0, 5));
}

// Damping is blended between the water's and the datablock's own by how deep the shape lies, and
// two impulses follow: first the buoyancy, then the push of the water's flow and the zone taken
// together.
TEST_F(PhysicsShapeTest, WaterBuoysAndDampsTheBodyAndZonesPushIt)
{
    PhysicsShapeData* data = makeData("pieces.dts", 2.0f);
    data->body.buoyancyDensity = 4.0f;
    data->body.linearDamping = 0.5f;
    data->body.angularDamping = 0.25f;
    data->body.waterDampingScale = 2.0f;
    PhysicsShape* shape = makeShape(data);
    test::TestPhysicsBody* body = testBody(shape);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(shape->getContainer(), nullptr);
    test::FlatWater water(0.0625f, Point3F(1, 0, 0), 3.0f, "Water", 3.0f, 8.0f);
    test::BoxZone zone(Box3F(-50, -50, -50, 50, 50, 50), 1.0f, Point3F(0, 0, 4));
    ASSERT_TRUE(shape->getContainer()->addObject(&water));
    ASSERT_TRUE(shape->getContainer()->addObject(&zone));
    ASSERT_NE(body->world, nullptr);
    body->world->enabled = true;
    // Gravity points down with 10, so the expected buoyancy points up.
    body->world->gravity = Point3F(0, 0, -10);
    const Point3F gravity = body->world->gravity;

    // Impulses recorded so far are dropped, so the counts below belong to one tick.
    body->impulses.clear();
    shape->processTick(nullptr);
    // Coverage 1/16: p = 0.5, s = 3 x 2; b = (8 / 4) / 256.
    EXPECT_FLOAT_EQ(body->linearDamping, 6.0f * 0.5f * 0.5f + 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(body->angularDamping, 6.0f * 0.25f * 0.5f + 0.5f * 0.25f);
    ASSERT_EQ(body->impulses.size(), 2u);
    // The density ratio 8 / 4 is scaled by the square of the coverage, 1 / 256. With a gravity of
    // 10, a tick of 0.032 s and a mass of 2 this is 10 x 2 / 256 x 0.032 x 2 = 0.005 upwards.
    const Point3F buoyancy = -gravity * (2.0f / 256.0f) * 0.032f * 2.0f;
    EXPECT_NEAR((body->impulses[0].impulse - buoyancy).length(), 0.0f, 1e-6f);
    // The flow (1, 0, 0) and the zone's force (0, 0, 4) arrive as one impulse and not as two.
    EXPECT_EQ(body->impulses[1].impulse, Point3F(1, 0, 4));

    // Out of both, the damping is the datablock's and only the (zero)
    // buoyancy impulse is applied.
    shape->getContainer()->removeObject(&water);
    shape->getContainer()->removeObject(&zone);
    body->impulses.clear();
    shape->processTick(nullptr);
    EXPECT_FLOAT_EQ(body->linearDamping, 0.5f);
    EXPECT_FLOAT_EQ(body->angularDamping, 0.25f);
    // The combined push is left out when there is none, whereas the buoyancy impulse is applied
    // even at zero.
    ASSERT_EQ(body->impulses.size(), 1u);
    EXPECT_EQ(body->impulses[0].impulse, Point3F(0, 0, 0));
}

// A client-only shape has no body on the server and does not tick there, but its ghost has one. A
// server-only shape is the reverse.
TEST_F(PhysicsShapeTest, TheSimulationTypeChoosesTheSidesWithABody)
{
    PhysicsShape* clientOnly = makeShape(makeData("pieces.dts", 1.0f, PhysicsSimType_ClientOnly));
    PhysicsShape* serverOnly = makeShape(makeData("pieces.dts", 1.0f, PhysicsSimType_ServerOnly));
    EXPECT_EQ(clientOnly->getBody(), nullptr);
    EXPECT_FALSE(clientOnly->isTicking());
    ASSERT_NE(serverOnly->getBody(), nullptr);
    mPair.server->activateGhosting();
    mPair.step(12);
    PhysicsShape* clientOnlyGhost = ghostOf(clientOnly);
    PhysicsShape* serverOnlyGhost = ghostOf(serverOnly);
    ASSERT_NE(clientOnlyGhost, nullptr);
    ASSERT_NE(serverOnlyGhost, nullptr);
    EXPECT_NE(clientOnlyGhost->getBody(), nullptr);
    EXPECT_EQ(serverOnlyGhost->getBody(), nullptr);

    // The bodiless client stores the state without moving.
    testBody(serverOnly)->transform.setPosition(Point3F(0, 9, 0));
    mPair.step(3);
    EXPECT_NEAR(serverOnlyGhost->getState().position.y, 9.0f, 0.01f);
    EXPECT_EQ(serverOnlyGhost->getTransform().getPosition(), Point3F(0, 0, 0));
}

// Destroying keeps the body but takes it out of the simulation and stops the ticks, so that
// restore can switch both on again. The script calls run in one text, with the state read just
// before and just after.
TEST_F(PhysicsShapeTest, DestroyMakesTheReplacementAndRestoreDeletesIt)
{
    PhysicsShapeData* replacementData = makeData("pieces.dts");
    mData->destroyedShape.name = StringTable::get().insert(replacementData->getIdString());
    PhysicsShape* shape = makeShape(mData, Point3F(2, 2, 2));
    Con::evaluateText(("$psDestroyedBefore = " + std::string(shape->getIdString()) + ".isDestroyed();\n" +
                       shape->getIdString() + ".destroy();\n$psDestroyedAfter = " + shape->getIdString() +
                       ".isDestroyed();\n")
                          .c_str());
    EXPECT_EQ(test::variable("$psDestroyedBefore"), "0");
    EXPECT_EQ(test::variable("$psDestroyedAfter"), "1");
    EXPECT_FALSE(testBody(shape)->simulated);
    EXPECT_FALSE(shape->isTicking());
    // A weak reference, so that the deletion by restore can be seen as a null pointer instead of
    // leaving a dangling one.
    WeakRefPtr<PhysicsShape> replacement = shape->getDestroyedShapeObject();
    ASSERT_NE(replacement.getPointer(), nullptr);
    EXPECT_EQ(replacement->getDataBlock(), replacementData);
    EXPECT_EQ(replacement->getTransform().getPosition(), Point3F(2, 2, 2));
    // Listed for clean-up in case restore does not delete it. If it does, the entry becomes null
    // and is skipped.
    mMade.push_back(replacement.getPointer());
    // A second destroy does nothing.
    shape->destroy();
    EXPECT_EQ(shape->getDestroyedShapeObject(), replacement.getPointer());

    Con::evaluateText((std::string(shape->getIdString()) + ".restore();").c_str());
    EXPECT_FALSE(shape->isDestroyed());
    EXPECT_EQ(replacement.getPointer(), nullptr);
    EXPECT_TRUE(testBody(shape)->simulated);
    EXPECT_TRUE(shape->isTicking());
}

TEST_F(PhysicsShapeTest, ADestroyedClientShapeShowsItsExplosionAlongItsUpAxis)
{
    auto* explosion = new ExplosionData();
    ASSERT_TRUE(explosion->assignId());
    ASSERT_TRUE(explosion->addToSim());
    mMade.push_back(explosion);
    mData->explosion.name = StringTable::get().insert(explosion->getIdString());
    PhysicsShape* server = makeShape(mData, Point3F(3, 4, 5));
    PhysicsShape* ghost = ghosted(server);
    ASSERT_NE(ghost, nullptr);
    // Tipped over: its up axis is the world's x axis.
    MatrixF tipped(Point3F(0.0f, 1.5707964f, 0.0f));
    tipped.setPosition(Point3F(3, 4, 5));
    ghost->setTransform(tipped);

    // The explosion is found by the id it is about to get, so nothing else may be registered
    // between this line and the destroy.
    const SimObjectId next = Sim::getNextObjectId();
    ghost->destroy();
    auto* made = dynamic_cast<Explosion*>(Sim::lookupObjectById(next));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getExplosionData(), explosion);
    EXPECT_EQ(made->getInitialPosition(), Point3F(3, 4, 5));
    // Column 2 is the up axis. After a quarter turn about y it lies along the world's x axis, so a
    // fixed upward normal would fail here.
    const Point3F up = tipped.getColumn3F(2);
    EXPECT_NEAR((made->getInitialNormal() - up).length(), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(made->getFade(), 1.0f);
    // The explosion removes itself once its lifetime has passed; the server
    // side makes none.
    mPair.step(32);
    EXPECT_EQ(Sim::lookupObjectById(next), nullptr);
    // The next id is read again, since ids have been handed out since the first reading. The cast
    // gives null both when nothing has this id and when it belongs to an object that is not an
    // explosion.
    const SimObjectId afterServer = Sim::getNextObjectId();
    server->destroy();
    EXPECT_EQ(dynamic_cast<Explosion*>(Sim::lookupObjectById(afterServer)), nullptr);
}

// One shape is destroyed before ghosting starts and one after its ghost exists. Both ghosts end up
// hidden, but only the second shows debris, because only that client saw the destruction happen.
TEST_F(PhysicsShapeTest, AGhostArrivingDestroyedIsHiddenAndMakesNoDebris)
{
    auto* debris = new PhysicsDebrisData();
    debris->shapeName = StringTable::get().insert(mWorld.shapePath().c_str());
    ASSERT_TRUE(debris->assignId());
    ASSERT_TRUE(debris->addToSim());
    mMade.push_back(debris);
    String error;
    ASSERT_TRUE(debris->preload(false, error));
    mData->debris.name = StringTable::get().insert(debris->getIdString());

    PhysicsShape* early = makeShape(mData);
    early->destroy();
    PhysicsShape* late = makeShape(mData, Point3F(5, 0, 0));
    mPair.server->activateGhosting();
    mPair.step(12);
    PhysicsShape* earlyGhost = ghostOf(early);
    PhysicsShape* lateGhost = ghostOf(late);
    ASSERT_NE(earlyGhost, nullptr);
    ASSERT_NE(lateGhost, nullptr);
    EXPECT_TRUE(earlyGhost->isDestroyed());
    // A hidden ghost is taken out of the scene, while its body stays and is only switched off.
    EXPECT_EQ(earlyGhost->getSceneManager(), nullptr);
    ASSERT_NE(testBody(earlyGhost), nullptr);
    EXPECT_FALSE(testBody(earlyGhost)->simulated);
    // Two shape bodies in the client world, no debris fragments.
    EXPECT_EQ(mWorld.physics.world("client").bodies.size(), 2u);

    // Destroyed later, the client shows the debris.
    late->destroy();
    mPair.step(3);
    EXPECT_TRUE(lateGhost->isDestroyed());
    EXPECT_EQ(lateGhost->getSceneManager(), nullptr);
    // The two shape bodies are still counted, and the debris adds three more.
    EXPECT_EQ(mWorld.physics.world("client").bodies.size(), 5u);

    late->restore();
    mPair.step(3);
    EXPECT_FALSE(lateGhost->isDestroyed());
    // Restoring puts the ghost back into the scene it had been taken from.
    EXPECT_EQ(lateGhost->getSceneManager(), &mWorld.clientScene);
}

// The store remembers the shape at x = 1. It is then moved to x = 8 and destroyed, and the restore
// has to undo both.
TEST_F(PhysicsShapeTest, APhysicsRestoreResetsTheServerShapeAndItsClientObject)
{
    PhysicsShape* shape = makeShape(mData, Point3F(1, 0, 0));
    PhysicsShape* ghost = ghosted(shape);
    ASSERT_NE(ghost, nullptr);
    PhysicsPlugin::getPhysicsResetSignal().notify(PhysicsResetEvent_Store);
    MatrixF moved(true);
    moved.setPosition(Point3F(8, 0, 0));
    shape->setTransform(moved);
    shape->destroy();
    mPair.step(3);
    ASSERT_TRUE(ghost->isDestroyed());
    // There is no network step after this line. The ghost can therefore only be reset directly,
    // through the server shape's client object, and not by an update.
    mWorld.physics.plugin().restoreState();
    EXPECT_FALSE(shape->isDestroyed());
    EXPECT_EQ(shape->getTransform().getPosition(), Point3F(1, 0, 0));
    EXPECT_EQ(testBody(shape)->transform.getPosition(), Point3F(1, 0, 0));
    ASSERT_EQ(shape->getClientObject(), ghost);
    EXPECT_FALSE(ghost->isDestroyed());
    EXPECT_EQ(ghost->getTransform().getPosition(), Point3F(1, 0, 0));
}

TEST_F(PhysicsShapeTest, ThereIsNoScaleField)
{
    EXPECT_EQ(PhysicsShape::sClassRep.lookupField(StringTable::get().insert("scale")), nullptr);
    // Two fields that do exist are looked up the same way, so the null above means that scale is
    // missing and not that the lookup fails.
    EXPECT_NE(PhysicsShape::sClassRep.lookupField(StringTable::get().insert("playAmbient")), nullptr);
    EXPECT_NE(PhysicsShape::sClassRep.lookupField(StringTable::get().insert("position")), nullptr);
    PhysicsShape* shape = makeShape(mData);
    // The call is accepted but has no effect, and the scale stays at one.
    shape->setScale(Point3F(3, 3, 3));
    EXPECT_EQ(shape->getScale(), Point3F(1, 1, 1));
}

// The bad position is written by a real packUpdate, so the reading side has to find it. It reports
// the packet as invalid and leaves the body alone, which the unchanged number of corrections
// shows.
TEST_F(PhysicsShapeTest, ANonFiniteStateMakesThePacketInvalidAndReachesNoBody)
{
    PhysicsShape* shape = makeShape(mData);
    PhysicsShape* ghost = ghosted(shape);
    ASSERT_NE(ghost, nullptr);
    const int corrections = testBody(ghost)->corrections;
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        MatrixF badPlace(true);
        badPlace.setPosition(Point3F(bad, 0, 0));
        shape->setTransform(badPlace);
        std::vector<std::uint8_t> buffer(512, 0);
        BitStream out(buffer.data(), std::uint32_t(buffer.size()));
        (void)shape->packUpdate(nullptr, PhysicsShape::ShapeStateMask, &out);
        BitStream in(buffer.data(), std::uint32_t(buffer.size()));
        // The error text is shared and is cleared before each read, so that a text found
        // afterwards comes from this packet.
        NetConnection::setLastErrorText("%s", "");
        ghost->unpackUpdate(nullptr, &in);
        EXPECT_STRNE(NetConnection::getLastErrorText(), "");
        EXPECT_EQ(testBody(ghost)->corrections, corrections);
    }
    NetConnection::setLastErrorText("%s", "");
    // The shape gets a finite place again, so the bad one is not left behind for later updates.
    shape->setTransform(MatrixF(true));
}

// Neither shape ticks on the server, one being kinematic and the other having no body there, so
// the placement itself has to mark the state for sending.
TEST_F(PhysicsShapeTest, AServerPlacementReachesClientsAsAStateUpdate)
{
    PhysicsShape* kinematic = makeShape(makeData("pieces.dts", 0.0f), Point3F(1, 0, 0));
    PhysicsShape* clientOnly =
        makeShape(makeData("pieces.dts", 1.0f, PhysicsSimType_ClientOnly), Point3F(2, 0, 0));
    mPair.server->activateGhosting();
    mPair.step(12);
    PhysicsShape* kinematicGhost = ghostOf(kinematic);
    PhysicsShape* clientOnlyGhost = ghostOf(clientOnly);
    ASSERT_NE(kinematicGhost, nullptr);
    ASSERT_NE(clientOnlyGhost, nullptr);
    ASSERT_NE(testBody(clientOnlyGhost), nullptr);
    // The count is taken once the ghost has settled, so that only corrections caused by the
    // placement raise it.
    const int corrections = testBody(clientOnlyGhost)->corrections;

    MatrixF there(true);
    there.setPosition(Point3F(1, 7, 0));
    kinematic->setTransform(there);
    EXPECT_EQ(testBody(kinematic)->transform.getPosition(), Point3F(1, 7, 0));
    there.setPosition(Point3F(2, 7, 0));
    clientOnly->setTransform(there);
    mPair.step(3);
    // The kinematic client keeps its shown place and stores the state.
    EXPECT_NEAR(kinematicGhost->getState().position.y, 7.0f, 0.01f);
    EXPECT_EQ(kinematicGhost->getTransform().getPosition(), Point3F(1, 0, 0));
    // The client-simulated body takes it as a correction.
    EXPECT_GT(testBody(clientOnlyGhost)->corrections, corrections);
    EXPECT_NEAR(testBody(clientOnlyGhost)->transform.getPosition().y, 7.0f, 0.01f);
}

TEST_F(PhysicsShapeTest, ACorrectionIsShownPartOfTheWay)
{
    // The update is packed and read by hand instead of through the connection, so that exactly one
    // correction and one client tick lie between the two poses.
    PhysicsShape* shape = makeShape(mData);
    PhysicsShape* ghost = ghosted(shape);
    ASSERT_NE(ghost, nullptr);
    // The server body jumps 10 units: the client shows half of the old pose.
    testBody(shape)->transform.setPosition(Point3F(10, 0, 0));
    shape->processTick(nullptr);
    std::vector<std::uint8_t> buffer(512, 0);
    BitStream out(buffer.data(), std::uint32_t(buffer.size()));
    (void)shape->packUpdate(nullptr, PhysicsShape::ShapeStateMask, &out);
    BitStream in(buffer.data(), std::uint32_t(buffer.size()));
    ghost->unpackUpdate(nullptr, &in);
    ghost->processTick(nullptr);
    // The jump of 10 units gives a smoothing factor of 10 / 20 = 0.5, so the shown position is 5,
    // while the state itself already holds the full 10.
    EXPECT_NEAR(ghost->getRenderState(1).position.x, 5.0f, 0.01f);
    EXPECT_NEAR(ghost->getState().position.x, 10.0f, 0.01f);

    // Without smoothing the shown position goes the whole way to 20 in one tick.
    PhysicsShape::smNoSmoothing = true;
    testBody(shape)->transform.setPosition(Point3F(20, 0, 0));
    shape->processTick(nullptr);
    std::vector<std::uint8_t> again(512, 0);
    BitStream out2(again.data(), std::uint32_t(again.size()));
    (void)shape->packUpdate(nullptr, PhysicsShape::ShapeStateMask, &out2);
    BitStream in2(again.data(), std::uint32_t(again.size()));
    ghost->unpackUpdate(nullptr, &in2);
    ghost->processTick(nullptr);
    EXPECT_NEAR(ghost->getRenderState(1).position.x, 20.0f, 0.01f);
}

TEST_F(PhysicsShapeTest, AChangedShapeFileRebuildsTheBodies)
{
    PhysicsShape* shape = makeShape(mData, Point3F(3, 0, 0));
    ASSERT_NE(shape->getBody(), nullptr);
    const PhysicsBody* before = shape->getBody();
    // A change to a file that the datablock does not use must leave the body as it is.
    ResourceManager::get().getChangedSignal().notify(Quenor::Path(mWorld.shapePath("solid.dts").c_str()));
    EXPECT_EQ(shape->getBody(), before);
    ResourceManager::get().getChangedSignal().notify(Quenor::Path(mWorld.shapePath().c_str()));
    ASSERT_NE(shape->getBody(), nullptr);
    // One body in the world means that the old one was removed and not merely joined by a new one.
    // The pointers are not compared, because a new body may get the address of the old.
    EXPECT_EQ(mWorld.physics.world("server").bodies.size(), 1u);
    EXPECT_EQ(testBody(shape)->transform.getPosition(), Point3F(3, 0, 0));
    EXPECT_TRUE(mData->collisionShape);
}

TEST_F(PhysicsShapeTest, WithoutItsWorldOrShapeAShapeIsNotBuilt)
{
    test::LogCapture log;
    mWorld.physics.plugin().destroyWorld("server");
    auto* shape = new PhysicsShape();
    ASSERT_TRUE(shape->setDataBlock(mData));
    // The datablock is good, so the missing server world is the only reason for the failure. The
    // shape was not registered and is freed with delete.
    EXPECT_FALSE(shape->addToSim());
    delete shape;
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "PhysicsShape::onNewDataBlock() - Shape creation failed!"));
    // The world is made again, so that the failure below comes from the datablock alone.
    mWorld.physics.plugin().initWorld("server");

    // A datablock whose preload never ran has no shape.
    auto* unloaded = new PhysicsShapeData();
    ASSERT_TRUE(unloaded->assignId());
    ASSERT_TRUE(unloaded->addToSim());
    mMade.push_back(unloaded);
    auto* bare = new PhysicsShape();
    ASSERT_TRUE(bare->setDataBlock(unloaded));
    EXPECT_FALSE(bare->addToSim());
    delete bare;
}

// No update is sent after the server body moves: the ghost's tick reads the state straight from
// the server shape. Its transform, shown state and body all have to follow.
TEST_F(PhysicsShapeTest, InASinglePlayerGameTheClientShowsTheServerState)
{
    PhysicsShape* shape = makeShape(mData);
    PhysicsShape* ghost = ghosted(shape);
    ASSERT_NE(ghost, nullptr);
    // Switched on only after the ghost has arrived through the normal connection. TearDown
    // switches it off again.
    PhysicsPlugin::smSinglePlayer = true;
    testBody(shape)->transform.setPosition(Point3F(0, 0, 4));
    shape->processTick(nullptr);
    ghost->processTick(nullptr);
    EXPECT_EQ(ghost->getTransform().getPosition(), Point3F(0, 0, 4));
    EXPECT_EQ(ghost->getRenderState(1).position, shape->getRenderState(1).position);
    EXPECT_EQ(testBody(ghost)->transform.getPosition(), Point3F(0, 0, 4));
}

TEST_F(PhysicsShapeTest, ExportsRefuseBeforeTheEngineRuns)
{
    // These are only looked up by name and not called, so one function type serves for all of
    // them.
    for (const char* name :
         {"fnPhysicsShape_isDestroyed", "fnPhysicsShape_destroy", "fnPhysicsShape_restore",
          "fnPhysicsShape_create", "fnPhysicsShape_staticGetType", "fnPhysicsShapeData_create",
          "fnPhysicsShapeData_staticGetType", "fnPhysicsDebris_create", "fnPhysicsDebris_staticGetType",
          "fnPhysicsDebrisData_create", "fnPhysicsDebrisData_staticGetType", "fnPhysicsDebrisData_preload"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;
    PhysicsShape* shape = makeShape(mData);
    using IsDestroyed = bool (*)(PhysicsShape*);
    using Destroy = void (*)(PhysicsShape*);
    const auto isDestroyed = test::exportedFunction<IsDestroyed>("fnPhysicsShape_isDestroyed");
    const auto destroy = test::exportedFunction<Destroy>("fnPhysicsShape_destroy");
    ASSERT_TRUE(isDestroyed && destroy);
    test::LogCapture log;
    // The exported call logs an error and returns before touching the shape.
    destroy(shape);
    EXPECT_FALSE(shape->isDestroyed());
    EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling PhysicsShape::destroy"));
    // The method itself works, so the shape is now really destroyed. The exported query still
    // answers false, which is its refusal value and not the state of the shape.
    shape->destroy();
    EXPECT_FALSE(isDestroyed(shape));
    EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling PhysicsShape::isDestroyed"));
}

// A prefab places its physics shape relative to itself, and a physics reset
// puts the shape back where the prefab last placed it, not where the file
// or its own registration had it.
TEST_F(PhysicsShapeTest, APrefabsPhysicsShapeIsRestoredWhereThePrefabPlacedIt)
{
    // The shape refers to its datablock by id, and its position of x = 1 is relative to the
    // prefab. The file has to exist before the prefab is registered, as that is when it is loaded.
    mWorld.folder.write("crate.prefab", "$ThisPrefab = new SimGroup() { new PhysicsShape() { dataBlock = " +
                                            std::to_string(mData->getId()) + "; position = \"1 0 0\"; }; };");
    auto* prefab = new Prefab;
    prefab->setFile(String(mWorld.folder.path("crate.prefab").c_str()));
    MatrixF place(true);
    place.setPosition(Point3F(10, 0, 0));
    prefab->setTransform(place);
    ASSERT_TRUE(prefab->addToSim());
    mMade.push_back(prefab);
    SimGroup* group = prefab->getChildGroup();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->size(), 1u);
    auto* shape = dynamic_cast<PhysicsShape*>(group->at(0));
    ASSERT_NE(shape, nullptr);
    // The prefab at x = 10 plus the shape's own 1 gives 11, and the place to restore to is the
    // same.
    EXPECT_EQ(shape->getTransform().getPosition(), Point3F(11, 0, 0));
    EXPECT_EQ(shape->getRestoreTransform().getPosition(), Point3F(11, 0, 0));

    place.setPosition(Point3F(20, 5, 0));
    prefab->setTransform(place);
    // Moving the prefab moves the place to restore to as well: (20, 5, 0) plus (1, 0, 0) is (21,
    // 5, 0).
    EXPECT_EQ(shape->getRestoreTransform().getPosition(), Point3F(21, 5, 0));
    MatrixF knocked(true);
    knocked.setPosition(Point3F(30, 0, 0));
    // A placement of the shape itself does not change where it is restored to, so the reset leads
    // back to 21 and neither to 30 nor to the first 11.
    shape->setTransform(knocked);
    mWorld.physics.plugin().restoreState();
    EXPECT_EQ(shape->getTransform().getPosition(), Point3F(21, 5, 0));
}
