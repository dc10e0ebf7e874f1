// The rigid shape on the server: falling onto a static ground, impacts and
// their callback, sub-steps per tick, rest, freezing and the script methods.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/level/trigger.h"
#include "qnr/level/triggerPolyhedron.h"
#include "qnr/physics/physicsGameObjectFixture.h"
#include "qnr/shapes/item.h"
#include "qnr/shapes/rigidShape.h"
#include "qnr/shapes/staticShape.h"
#include "support/logCapture.h"
#include "support/tsCollisionFixture.h"

namespace
{
// Drives rigid shapes by hand through processTick and checks the body state, the script callbacks
// and the packets they produce. The fixture's bodies share one datablock, mData, which tests
// adjust to suit the case; addGround puts a static slab under them where contact is wanted. Server
// state reaches a client shape through packUpdate and unpackUpdate, or through writePacketData and
// readPacketData for the controlling client. An unregistered client shape takes that state at
// once, a registered one warps towards it. The warp arithmetic is also tested alone, without the
// fixture.
class RigidShapeTest : public ::testing::Test
{
protected:
    // The body is a unit cube about its origin and the ground's top face is at z 0, so a box lying
    // flat has its centre at z 0.5. With a mass of 4, a momentum of 8 means a speed of 2; the
    // tests below rely on that ratio.
    void SetUp() override
    {
        mWorld.folder.write(
            "box.dts", test::collisionBoxShapeBytes(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
        mWorld.folder.write("ground.dts",
                            test::collisionBoxShapeBytes(Point3F(-20, -20, -1), Point3F(20, 20, 0)));
        mData = new RigidShapeData();
        mData->assignName("RigidTestData");
        mData->shapeName = StringTable::get().insert(mWorld.shapePath("box.dts").c_str());
        mData->dragForce = 0.01f;
        mData->bodyRestitution = 0.0f;
        mData->bodyFriction = 0.5f;
        mData->mass = 4.0f;
        ASSERT_TRUE(mData->addToSim());
        String error;
        ASSERT_TRUE(mData->preload(true, error)) << error.c_str();

        mGroundData = new StaticShapeData();
        mGroundData->shapeName = StringTable::get().insert(mWorld.shapePath("ground.dts").c_str());
        ASSERT_TRUE(mGroundData->addToSim());
        ASSERT_TRUE(mGroundData->preload(true, error)) << error.c_str();
    }
    // Shapes go before the datablocks they use. Some tests delete their own shapes, which nulls
    // the entry in mMade, hence the check before each deleteObject.
    void TearDown() override
    {
        for (SimObjectPtr<SceneObject>& object : mMade)
            if (object.getPointer())
                object->deleteObject();
        mGroundData->deleteObject();
        mData->deleteObject();
    }

    // Unlike addBody, this calls addToScene itself after registering the object.
    void addGround()
    {
        auto* ground = new StaticShape();
        ASSERT_TRUE(ground->setDataBlock(mGroundData));
        ASSERT_TRUE(ground->addToSim());
        ground->addToScene();
        mMade.emplace_back(ground);
    }

    // The transform is set before registration, so the body starts at that place. The checks are
    // EXPECT because a fatal gtest assertion cannot be used in a function that returns a value.
    // The pointer returned is not the caller's to free: TearDown deletes whatever is still alive.
    RigidShape* addBody(const Point3F& at)
    {
        auto* body = new RigidShape();
        EXPECT_TRUE(body->setDataBlock(mData));
        MatrixF m(true);
        m.setPosition(at);
        body->setTransform(m);
        EXPECT_TRUE(body->addToSim());
        mMade.emplace_back(body);
        return body;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::PhysicsObjectWorld mWorld{"rigidshape"};
    RigidShapeData* mData = nullptr;
    StaticShapeData* mGroundData = nullptr;
    std::vector<SimObjectPtr<SceneObject>> mMade;
};
} // namespace

TEST_F(RigidShapeTest, TheBodyTakesTheDatablockAndTheTransform)
{
    // The datablock has already been preloaded; the changes still reach the body because they come
    // before addBody.
    mData->massCenter.set(0, 0, 0.25f);
    mData->bodyFriction = 0.3f;
    RigidShape* shape = addBody(Point3F(1, 2, 3));
    // Masking and then comparing requires both bits, 0x10000 and 0x200. A test for nonzero would
    // accept either one alone.
    EXPECT_EQ(shape->getTypeMask() & 0x10200u, 0x10200u);
    RigidBody& body = shape->getBody();
    EXPECT_FLOAT_EQ(body.mass, 4.0f);
    EXPECT_FLOAT_EQ(body.friction, 0.3f);
    EXPECT_FLOAT_EQ(body.inertia(0, 0), 1.6f);
    EXPECT_EQ(body.position, Point3F(1, 2, 3));
    // The mass centre follows the position: 3 + 0.25 = 3.25.
    EXPECT_EQ(body.worldMassCenter, Point3F(1, 2, 3.25f));
    body.resting = true;
    // Applied at the world mass centre, the impulse has no lever arm and gives pure linear motion:
    // 8 / 4 = 2. It also has to wake the body.
    shape->applyImpulse(Point3F(1, 2, 3.25f), Point3F(8, 0, 0));
    EXPECT_FALSE(body.resting);
    EXPECT_EQ(shape->getVelocity(), Point3F(2, 0, 0));
    // A datablock of another class is refused.
    auto* other = new RigidShape();
    (void)other->setDataBlock(mGroundData);
    // The refusal is checked at registration, not at setDataBlock, whose result is dropped. Since
    // the object was not registered, it is freed with a plain delete instead of deleteObject.
    EXPECT_FALSE(other->addToSim());
    delete other;
}

TEST_F(RigidShapeTest, ADroppedBodyFallsTheSameWhateverItsMassAndSubSteps)
{
    const struct
    {
        float mass;
        std::int32_t integration;
    } cases[] = {{4.0f, 1}, {40.0f, 1}, {4.0f, 4}};
    for (const auto& c : cases)
    {
        mData->mass = c.mass;
        // Leaves the dragForce of 0.01 as the only resistance, small enough to fit the tolerance
        // for both masses.
        mData->drag = 0.0f;
        mData->integration = c.integration;
        RigidShape* shape = addBody(Point3F(0, 0, 50));
        shape->processTick(nullptr);
        // Gravity 20, less the small drag force.
        EXPECT_NEAR(shape->getVelocity().z, -20.0f * 0.032f, 0.001f) << c.mass << " " << c.integration;
        const float dt = 0.032f / static_cast<float>(c.integration);
        // The position uses each sub-step's velocity before its change.
        float expected = 0.0f;
        // With four sub-steps dt is 0.008, and the drop is 20 * 0.008 * (0 + 1 + 2 + 3) * 0.008 =
        // 0.00768. With one sub-step the sum is 0: the body gains speed in its first tick but has
        // not moved yet.
        for (std::int32_t i = 0; i < c.integration; ++i)
            expected -= 20.0f * dt * static_cast<float>(i) * dt;
        EXPECT_NEAR(shape->getPosition().z - 50.0f, expected, 1e-4f) << c.integration;
        // The next case starts at the same point and would otherwise overlap this body.
        shape->deleteObject();
    }
    // No sub-step: the body does not move.
    mData->integration = 0;
    RigidShape* still = addBody(Point3F(0, 0, 50));
    still->processTick(nullptr);
    EXPECT_EQ(still->getPosition(), Point3F(0, 0, 50));
    EXPECT_EQ(still->getVelocity(), Point3F(0, 0, 0));
}

TEST_F(RigidShapeTest, ABodyOnTheGroundComesToRestWithZeroVelocity)
{
    addGround();
    // The underside starts 0.02 above the ground.
    RigidShape* shape = addBody(Point3F(0, 0, 0.52f));
    std::int32_t ticks = 0;
    // The limit ends the loop if the body never settles; the assertion after it then reports the
    // height.
    while (!shape->getBody().resting && ticks < 200)
    {
        shape->processTick(nullptr);
        ++ticks;
    }
    ASSERT_TRUE(shape->getBody().resting) << shape->getPosition().z;
    // Rest is not granted at first contact; the body must go through at least this many ticks.
    EXPECT_GE(ticks, 11);
    // A box may settle up to about 0.1 above its flat height of 0.5, as the heights near 0.59 in
    // the pile test also show.
    EXPECT_NEAR(shape->getPosition().z, 0.5f, 0.11f);
    const Point3F at = shape->getPosition();
    // A further tick must leave the resting body exactly where it is, hence the exact comparisons.
    shape->processTick(nullptr);
    EXPECT_EQ(shape->getVelocity(), Point3F(0, 0, 0));
    EXPECT_EQ(shape->getBody().angularVelocity, Point3F(0, 0, 0));
    EXPECT_EQ(shape->getPosition(), at);
}

TEST_F(RigidShapeTest, AnImpactAboveTheMinimumSpeedReachesTheScript)
{
    addGround();
    // The function belongs to the name given to the datablock in SetUp; under another name the
    // callback would not find it.
    Con::evaluateText("function RigidTestData::onImpact(%this, %obj, %col, %vec, %len)"
                      "{ $rigidImpactCol = %col; $rigidImpactLen = %len; $rigidImpacts++; }");
    // A sub-step then lasts 0.001 s and moves the body 0.006 at speed 6, so the gap of 0.05 closes
    // in small steps and the contact falls inside this one tick.
    mData->integration = 32;
    // The approach speed of 6 lies between the two minimums, so the first must report the impact
    // and the second must not.
    for (float minimum : {5.0f, 7.0f})
    {
        mData->minImpactSpeed = minimum;
        Con::setVariable("$rigidImpacts", "0");
        RigidShape* shape = addBody(Point3F(0, 0, 0.55f));
        // Momentum is speed times the mass of 4. Velocity is a derived value, so deriveVelocities
        // has to follow a direct write to the momentum.
        shape->getBody().linearMomentum.set(0, 0, -6.0f * 4.0f);
        shape->getBody().deriveVelocities();
        shape->processTick(nullptr);
        const std::string impacts = Con::getVariableText("$rigidImpacts");
        if (minimum == 5.0f)
        {
            EXPECT_EQ(impacts, "1");
            // The callback gets 0 as its collision object here, although a registered ground was
            // hit.
            EXPECT_STREQ(Con::getVariableText("$rigidImpactCol"), "0");
            // The approach of 6 is stopped; the corner impulses and the
            // contact spring add a little.
            const float len = std::stof(Con::getVariableText("$rigidImpactLen"));
            EXPECT_GE(len, 6.0f);
            EXPECT_LT(len, 7.0f);
        }
        else
            EXPECT_EQ(impacts, "0");
        // Clears the starting place for the second round.
        shape->deleteObject();
    }
}

TEST_F(RigidShapeTest, FreezeAndResetHoldTheBody)
{
    RigidShape* shape = addBody(Point3F(0, 0, 50));
    shape->assignName("rigidFreezeTarget");
    Con::evaluateText("rigidFreezeTarget.freezeSim(true);");
    EXPECT_TRUE(shape->isFrozen());
    // A momentum of 8 on a mass of 4 is a speed of 2. The frozen shape keeps that velocity through
    // the tick but neither moves nor picks up gravity.
    shape->getBody().linearMomentum.set(0, 0, 8);
    shape->getBody().deriveVelocities();
    shape->processTick(nullptr);
    EXPECT_EQ(shape->getPosition(), Point3F(0, 0, 50));
    EXPECT_EQ(shape->getVelocity(), Point3F(0, 0, 2));
    {
        test::LogCapture log;
        // Called without its argument, the method logs its usage and leaves the frozen state as it
        // was, instead of taking a default.
        Con::evaluateText("rigidFreezeTarget.freezeSim();");
        bool usage = false;
        for (const auto& line : log.lines())
            usage |= line.text.find("freezeSim") != std::string::npos;
        EXPECT_TRUE(usage);
        EXPECT_TRUE(shape->isFrozen());
    }
    // Thawing comes first, so the resting flag and zero velocity seen afterwards come from reset.
    // They also show that the body now stays put because it rests, not because it is frozen.
    Con::evaluateText("rigidFreezeTarget.freezeSim(false); rigidFreezeTarget.reset();");
    EXPECT_FALSE(shape->isFrozen());
    EXPECT_TRUE(shape->getBody().resting);
    EXPECT_EQ(shape->getVelocity(), Point3F(0, 0, 0));
    // A resting body is not integrated.
    shape->processTick(nullptr);
    EXPECT_EQ(shape->getPosition(), Point3F(0, 0, 50));
    // Moving it wakes it.
    MatrixF m(true);
    m.setPosition(Point3F(0, 0, 40));
    // setTransform carries the physics body along as well as waking it; if either were missing,
    // the next tick would start from the old state.
    shape->setTransform(m);
    EXPECT_FALSE(shape->getBody().resting);
    EXPECT_EQ(shape->getBody().position, Point3F(0, 0, 40));
}

TEST(RigidShapeWarp, TheWarpTable)
{
    // The result is the part of the current tick still left plus whole warp ticks, at most three.
    // For the last row, 9 / 1 - 0.25 = 8.75 would round up to 9 whole ticks; capped at 3, that
    // gives 3 + 0.25 = 3.25. With no movement per tick there is nothing to divide by, and the cap
    // applies directly.
    const struct
    {
        // Distance between where the client shows the shape and where the server puts it.
        float offset;
        // Distance the shape covers in one tick; 0 when it stands still.
        float perTick;
        // Fraction of the current tick that is still to be shown.
        float dt;
        float ticks;
        // Whole warp ticks, the floor of the result.
        std::int32_t whole;
    } cases[] = {
        {0.1f, 1.0f, 0.5f, 0.5f, 0}, // small: glides within the current tick
        {5.0f, 0.0f, 0.5f, 3.5f, 3}, // stationary: three whole ticks
        {2.4f, 1.0f, 0.5f, 2.5f, 2}, // ceiling(1.9) + 0.5
        {9.0f, 1.0f, 0.25f, 3.25f, 3},
    };
    for (const auto& c : cases)
    {
        const float t = RigidShapeWarp::warpTicks(c.offset, c.perTick, c.dt);
        EXPECT_FLOAT_EQ(t, c.ticks) << c.offset;
        EXPECT_EQ(static_cast<std::int32_t>(std::floor(t)), c.whole) << c.offset;
    }
    // Extrapolating a rotation that does not change keeps it.
    const QuaternionF q(0, 0, 0, 1);
    // The angle between the two rotations is zero, so the result must still come out as a usable
    // quaternion.
    const QuaternionF e = RigidShapeWarp::extrapolate(q, q, 0.5f);
    EXPECT_NEAR(e.w, 1.0f, 1e-5f);
    // A turn about z to half its angle at t 0.5 goes on to the whole angle.
    const float a = 0.2f;
    // A quaternion holds half the angle it turns by. Turning 0.1, half of a, therefore takes
    // sin(0.05), and the whole 0.2 takes sin(0.1), which is what the result is compared with.
    const QuaternionF half(0, 0, std::sin(a / 4), std::cos(a / 4));
    const QuaternionF whole = RigidShapeWarp::extrapolate(q, half, 0.5f);
    EXPECT_NEAR(whole.z, std::sin(a / 2), 1e-5f);
    EXPECT_NEAR(whole.w, std::cos(a / 2), 1e-5f);
}

TEST_F(RigidShapeTest, UpdatesCarryTheBodyAndWarpTheClient)
{
    RigidShape* server = addBody(Point3F(1, 2, 3));
    server->getBody().linearMomentum.set(4, 0, 0);
    server->getBody().deriveVelocities();
    // Gives the freeze flag a value that differs from a new shape's, so the client's isFrozen
    // proves that it was sent.
    server->freezeSim(true);

    std::uint8_t buffer[1024] = {};
    BitStream out(buffer, sizeof(buffer));
    // The motion, freeze and snap bits go out together with the initial update, so one packet
    // carries the whole state.
    const std::uint32_t mask = std::uint32_t(RigidShape::InitialUpdateMask) | RigidShape::RigidMotionMask |
                               RigidShape::RigidFreezeMask | RigidShape::RigidSnapMask;
    (void)server->packUpdate(nullptr, mask, &out);

    // A shape still being registered takes the state at once.
    RigidShape client;
    client.setNetFlags(client.getNetFlags() | NetObject::ClientGhost);
    ASSERT_TRUE(client.setDataBlock(mData));
    BitStream in(buffer, sizeof(buffer));
    client.unpackUpdate(nullptr, &in);
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    // The position may lose a little precision on the way, so 0.002 is allowed. The velocity, 4 /
    // 4 = 1, must come out exact.
    EXPECT_NEAR(client.getBody().position.x, 1.0f, 0.002f);
    EXPECT_EQ(client.getVelocity(), Point3F(1, 0, 0));
    EXPECT_TRUE(client.isFrozen());
    EXPECT_EQ(client.getPredictionTicks(), RigidShape::PredictionTicks);
    // Nothing is left to warp or to interpolate: the state was taken over at once.
    EXPECT_EQ(client.getDelta().warpTickTotal, 0);
    EXPECT_EQ(client.getDelta().dt, 0.0f);

    // A non-finite state is a packet error and changes nothing.
    NetConnection::setLastErrorText("%s", "");
    server->getBody().linearMomentum.set(NAN, 0, 0);
    std::uint8_t bad[1024] = {};
    BitStream badOut(bad, sizeof(bad));
    (void)server->packUpdate(nullptr, RigidShape::RigidMotionMask, &badOut);
    BitStream badIn(bad, sizeof(bad));
    client.unpackUpdate(nullptr, &badIn);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "Invalid packet RigidShape::unpackUpdate()");
    // The velocity from the good packet is still there, so the check must come before any of the
    // new state is stored.
    EXPECT_EQ(client.getVelocity(), Point3F(1, 0, 0));
    // The error text is shared by all connections and would otherwise carry over into later tests.
    NetConnection::setLastErrorText("%s", "");
}

TEST_F(RigidShapeTest, ARegisteredClientWarpsToACorrectionAndPredictsForThirtyTicks)
{
    RigidShape* server = addBody(Point3F(0, 0, 50));
    server->freezeSim(true);
    auto* client = new RigidShape();
    client->setNetFlags(client->getNetFlags() | NetObject::ClientGhost);
    ASSERT_TRUE(client->setDataBlock(mData));
    MatrixF m(true);
    m.setPosition(Point3F(0, 0, 50));
    client->setTransform(m);
    ASSERT_TRUE(client->addToSim());
    mMade.emplace_back(client);
    // Keeps gravity out of the numbers, so what moves the client is the warp alone.
    client->freezeSim(true);
    // Half of the current tick has been shown and 0.5 is left. With a stationary body the warp
    // then takes 0.5 + 3 = 3.5 ticks, as in the second row of the warp table.
    client->interpolateTick(0.5f);

    // The server's shape, stationary, five units away.
    MatrixF moved(true);
    moved.setPosition(Point3F(5, 0, 50));
    server->setTransform(moved);
    std::uint8_t buffer[1024] = {};
    BitStream out(buffer, sizeof(buffer));
    (void)server->packUpdate(nullptr, RigidShape::RigidMotionMask, &out);
    BitStream in(buffer, sizeof(buffer));
    client->unpackUpdate(nullptr, &in);
    // The three whole ticks; the remaining 0.5 is used up within the current tick.
    EXPECT_EQ(client->getDelta().warpTickTotal, 3);
    // The rest of the current tick glides to 1/7 of the way; three warp
    // ticks cover the rest from the last tick's position.
    EXPECT_NEAR(client->getDelta().position.x, 5.0f / 7.0f, 1e-4f);
    const float step = client->getDelta().warpStep.x;
    // The remaining 4.286 is split in three, 1.429 a tick.
    EXPECT_NEAR(step, (5.0f - 5.0f / 7.0f) / 3.0f, 1e-4f);
    for (int i = 1; i <= 3; ++i)
    {
        client->processTick(nullptr);
        // The steps count from the last tick's position at 0, not from the glided 0.714, so the
        // third one ends at 4.286 and still short of 5.
        EXPECT_NEAR(client->getPosition().x, step * static_cast<float>(i), 1e-3f) << i;
    }
    EXPECT_EQ(client->getDelta().warpTickDone, 3);
    // Warp ticks do not use up prediction ticks: all 30 are left.
    EXPECT_EQ(client->getPredictionTicks(), 30);
    // The warp over, the tick runs from the body's state again.
    client->processTick(nullptr);
    // The body has been at 5 since the packet arrived; only the shown position lagged behind it.
    // This tick is also the first to count against the prediction.
    EXPECT_NEAR(client->getPosition().x, 5.0f, 1e-3f);

    // Without moves it predicts for 30 ticks, then holds.
    for (int i = 0; i < 29; ++i)
        client->processTick(nullptr);
    EXPECT_EQ(client->getPredictionTicks(), 0);
    // Gives the body a speed of 1 along y and thaws it, so a simulated tick would move it by
    // 0.032. Staying at 0 proves that the hold stops it, and not the freeze.
    client->getBody().linearMomentum.set(0, 4, 0);
    client->getBody().deriveVelocities();
    client->freezeSim(false);
    client->processTick(nullptr);
    EXPECT_EQ(client->getPredictionTicks(), -1);
    EXPECT_NEAR(client->getPosition().y, 0.0f, 1e-6f);
}

TEST_F(RigidShapeTest, TheControllingClientGetsTheStateAsPacketData)
{
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    RigidShape* server = addBody(Point3F(1, 2, 3));
    // Something the ghost update would carry if the whole state were sent, and which the test can
    // look for afterwards.
    server->getBody().angularMomentum.set(0, 0, 1.6f);
    server->getBody().deriveVelocities();
    pair.server->setControlObject(server);

    // Its ghost update ends after the base part with one set flag.
    std::uint8_t buffer[1024] = {};
    BitStream controlled(buffer, sizeof(buffer));
    (void)server->packUpdate(pair.server.getPointer(), RigidShape::RigidMotionMask, &controlled);
    // Released from control, the same shape on the same connection now packs its full motion
    // state, so the two streams can be compared.
    pair.server->setControlObject(nullptr);
    std::uint8_t full[1024] = {};
    BitStream ghosted(full, sizeof(full));
    (void)server->packUpdate(pair.server.getPointer(), RigidShape::RigidMotionMask, &ghosted);
    // The full form adds at least an orientation of four floats and two momenta of three, 320 bits
    // in all.
    EXPECT_GT(ghosted.getBitPosition() - controlled.getBitPosition(), 128 + 96 + 96);
    RigidShape ghost;
    (void)ghost.setDataBlock(mData);
    BitStream in(buffer, sizeof(buffer));
    ghost.unpackUpdate(nullptr, &in);
    EXPECT_EQ(in.getBitPosition(), controlled.getBitPosition());
    // The controlling client's ghost update leaves the body alone, so its momentum is still zero.
    EXPECT_EQ(ghost.getBody().angularMomentum, Point3F(0, 0, 0));

    std::uint8_t packet[1024] = {};
    BitStream data(packet, sizeof(packet));
    server->writePacketData(pair.server.getPointer(), &data);
    // Position, orientation, linear momentum and angular momentum as full floats, plus three
    // flags: 419 bits.
    EXPECT_EQ(data.getBitPosition(), 96 + 128 + 96 + 96 + 3);
    RigidShape client;
    (void)client.setDataBlock(mData);
    BitStream read(packet, sizeof(packet));
    client.readPacketData(nullptr, &read);
    // Full floats allow an exact comparison, where the ghost update needed a tolerance.
    EXPECT_EQ(client.getBody().position, Point3F(1, 2, 3));
    EXPECT_FLOAT_EQ(client.getBody().angularMomentum.z, 1.6f);
    EXPECT_FALSE(client.isFrozen());

    // A received orientation of tiny (or huge) components still becomes a
    // unit, though its squares would lose their precision in float.
    for (const float scale : {1e-21f, 1e20f})
    {
        std::uint8_t odd[1024] = {};
        BitStream out(odd, sizeof(odd));
        // Position, orientation, linear and angular momentum.
        for (const float v : {1.0f, 2.0f, 3.0f, 1.0f * scale, 2.0f * scale, 3.0f * scale, 9.0f * scale, 0.0f,
                              0.0f, 0.0f, 0.0f, 0.0f, 0.0f})
            out.write(v);
        // The three flags that close the packet; without them the reader would run past the state
        // written here.
        out.writeFlag(false);
        out.writeFlag(false);
        out.writeFlag(false);
        BitStream back(odd, sizeof(odd));
        RigidShape tiny;
        (void)tiny.setDataBlock(mData);
        tiny.readPacketData(nullptr, &back);
        const QuaternionF& q = tiny.getBody().orientation;
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f) << scale;
        // The components 1, 2, 3 and 9 have a squared length of 1 + 4 + 9 + 81 = 95, so w becomes
        // 9 / sqrt(95), about 0.923, whatever the scale.
        EXPECT_NEAR(q.w, 9.0f / std::sqrt(95.0f), 1e-5f) << scale;
    }
}

TEST_F(RigidShapeTest, TheCameraSitsBehindTheLevelEyeAndStopsBeforeTheGround)
{
    mData->cameraMinDist = 1.0f;
    mData->cameraMaxDist = 5.0f;
    mData->cameraOffset = 0.5f;
    mData->cameraRoll = false;
    addGround();
    // Tipped forward by 45 degrees about x, 3 above the ground.
    auto* body = addBody(Point3F(0, 0, 3));
    MatrixF tipped(Point3F(-0.7853982f, 0.0f, 0.0f));
    tipped.setPosition(Point3F(0, 0, 3));
    body->setTransform(tipped);
    // The view is checked against the render eye, so the render transform has to be tipped
    // together with the body.
    body->setRenderTransform(tipped);

    float min = 0.0f;
    float max = 0.0f;
    Point3F offset;
    MatrixF rot(true);
    body->getCameraSetup(&min, &max, &offset, &rot);
    EXPECT_EQ(offset, Point3F(0, 0, 0.5f));

    // No distance: the eye itself.
    float zero = 0.0f;
    // A position of 0 gives the eye's own place, without even the vertical offset.
    MatrixF view(true);
    body->getViewTransform(&zero, &view);
    MatrixF eye(true);
    body->getRenderEyeTransform(&eye);
    EXPECT_EQ(view.getPosition(), eye.getPosition());

    // A quarter of the way: 1 m back along the tipped eye (up and behind),
    // raised by the offset, and kept level: its side axis has no height.
    float quarter = 0.25f;
    body->getViewTransform(&quarter, &view);
    Point3F back(0.0f, -1.0f, 0.0f);
    // mulV only rotates, so back stays a direction of length 1 and can be added to the eye's
    // position.
    eye.mulV(back);
    const Point3F expected = eye.getPosition() + back + Point3F(0, 0, 0.5f);
    EXPECT_NEAR((view.getPosition() - expected).length(), 0.0f, 1e-4f);
    EXPECT_NEAR(view.getColumn3F(0).z, 0.0f, 1e-5f);

    // Tipped backwards the camera would go into the ground: it stops above it.
    MatrixF under(Point3F(0.7853982f, 0.0f, 0.0f));
    under.setPosition(Point3F(0, 0, 1));
    body->setTransform(under);
    body->setRenderTransform(under);
    float whole = 1.0f;
    body->getViewTransform(&whole, &view);
    EXPECT_GT(view.getPosition().z, 0.0f);
}

TEST_F(RigidShapeTest, AFallingBodyEntersAndLeavesATrigger)
{
    auto* data = new TriggerData();
    // Registered by name, since the script callbacks below are defined on that name.
    ASSERT_TRUE(data->addToSim("RigidTestGate"));
    Con::setVariableText("$rigidGate", "");
    Con::evaluateText(
        "function RigidTestGate::onEnterTrigger(%this, %trigger, %obj) { $rigidGate = $rigidGate "
        "@ \"enter \" @ %obj @ \";\"; }\n"
        "function RigidTestGate::onLeaveTrigger(%this, %trigger, %obj) { $rigidGate = $rigidGate "
        "@ \"leave \" @ %obj @ \";\"; }\n");
    auto* gate = new Trigger();
    ASSERT_TRUE(gate->setDataBlock(data));
    // A corner followed by three edge vectors: the volume spans -2 to 2 in x and y, and 2 to 4 in
    // z. The body starts above it at z 8 and falls right through.
    ASSERT_TRUE(TriggerPolyhedron::parseText("-2 -2 2 4 0 0 0 4 0 0 0 2", gate->mPolyhedron));
    ASSERT_TRUE(gate->addToSim());
    mMade.emplace_back(gate);

    RigidShape* body = addBody(Point3F(0, 0, 8));
    const std::string id = body->getIdString();
    std::string seen;
    // Falling 12 units under gravity 20 takes about 1.1 s without drag, some 35 ticks, so 120
    // leaves ample room and still ends the loop if the body gets stuck.
    for (std::int32_t tick = 0; tick < 120 && body->getPosition().z > -4.0f; ++tick)
    {
        // The body moves first, so the trigger's tick looks at the new position.
        body->processTick(nullptr);
        gate->processTick(nullptr);
        if (seen.empty() && gate->getNumObjects() == 1)
            seen = "inside at " + std::to_string(body->getPosition().z);
    }
    EXPECT_FALSE(seen.empty()) << "the body never entered";
    EXPECT_EQ(gate->getNumObjects(), 0);
    // Comparing the whole text also checks the order, and that neither callback ran twice.
    EXPECT_EQ(std::string(Con::getVariableText("$rigidGate")), "enter " + id + ";leave " + id + ";");
    // The gate has to go before its datablock, which TearDown does not know. Its entry in mMade is
    // then null and gets skipped.
    gate->deleteObject();
    data->deleteObject();
}

TEST_F(RigidShapeTest, AWokenBodyTestsTheNeighboursOfItsTickAfterRestingWithout)
{
    // Built here instead of through addGround because the test needs the pointer to delete the
    // ground halfway.
    auto* ground = new StaticShape();
    ASSERT_TRUE(ground->setDataBlock(mGroundData));
    ASSERT_TRUE(ground->addToSim());
    ground->addToScene();
    RigidShape* shape = addBody(Point3F(0, 0, 0.52f));
    for (std::int32_t ticks = 0; !shape->getBody().resting && ticks < 200; ++ticks)
        shape->processTick(nullptr);
    ASSERT_TRUE(shape->getBody().resting);
    // Extra ticks at rest, so the body has gone some time without testing its surroundings when it
    // is woken.
    for (std::int32_t i = 0; i < 10; ++i)
        shape->processTick(nullptr);
    // Pushed along the ground, it slides on it.
    shape->applyImpulse(shape->getPosition(), VectorF(8, 0, 0));
    for (std::int32_t i = 0; i < 20; ++i)
        shape->processTick(nullptr);
    EXPECT_GT(shape->getPosition().x, 0.1f);
    EXPECT_NEAR(shape->getPosition().z, 0.5f, 0.11f);
    for (std::int32_t ticks = 0; !shape->getBody().resting && ticks < 300; ++ticks)
        shape->processTick(nullptr);
    ASSERT_TRUE(shape->getBody().resting);
    // The ground goes while the body rests; woken, it falls.
    ground->deleteObject();
    // A tick without the ground: removing it does not wake the body by itself.
    shape->processTick(nullptr);
    // A speed of 0.25 upwards is enough to wake it. In the 40 ticks that follow, 1.28 s, free fall
    // covers about 16 units; a body still held by the deleted ground would stay near 0.5.
    shape->applyImpulse(shape->getPosition(), VectorF(0, 0, 1));
    for (std::int32_t i = 0; i < 40; ++i)
        shape->processTick(nullptr);
    EXPECT_LT(shape->getPosition().z, -1.0f);
}

TEST_F(RigidShapeTest, APileOfBoxesComesToRestWhereItAlwaysHas)
{
    // Two layers, the upper one shifted by half a box and turned a little,
    // so that the boxes land on each other as well as on the ground.
    addGround();
    // Plain pointers for the loops below; mMade is what gets the boxes deleted.
    std::vector<RigidShape*> boxes;
    for (std::int32_t i = 0; i < 48; ++i)
    {
        const bool upper = i >= 24;
        // Place within a layer: k % 8 is the column and k / 8 the row. Box 31, for instance, is
        // upper with k 7, so it starts at x -6 + 10.5 + 0.6 = 5.1, y -2 and z 2.2 + 0.4 = 2.6.
        const std::int32_t k = i % 24;
        const Point3F at(-6.0f + float(k % 8) * 1.5f + (upper ? 0.6f : 0.0f), -2.0f + float(k / 8) * 1.5f,
                         upper ? 2.2f + float(k % 3) * 0.4f : 0.7f);
        RigidShape* box = addBody(at);
        // The tilts repeat after 5, 4 and 7 boxes, so neighbours land at different angles.
        MatrixF m(Point3F(0.05f * float(k % 5), 0.03f * float(k % 4), 0.1f * float(k % 7)));
        m.setPosition(at);
        box->setTransform(m);
        boxes.push_back(box);
    }
    std::int32_t ticks = 0;
    const auto allResting = [&]
    {
        for (RigidShape* box : boxes)
            if (!box->getBody().resting)
                return false;
        return true;
    };
    while (!allResting() && ticks < 600)
    {
        // Each box meets the earlier ones at their new positions and the later ones at their old
        // ones. The order is thus part of the expected result, and changing it would move the
        // pile.
        for (RigidShape* box : boxes)
            box->processTick(nullptr);
        ++ticks;
    }
    // Where the pile came to rest, and after how many ticks of four
    // sub-steps, as the shapes' first form of the object layer left it.
    const Point3F rest[48] = {
        {-6.00610f, -1.94248f, 0.59202f}, {-4.42885f, -1.99979f, 0.59071f}, {-2.96435f, -1.99571f, 0.59281f},
        {-1.41002f, -2.06375f, 0.59290f}, {0.06829f, -2.11624f, 0.58221f},  {1.56241f, -1.96840f, 0.59001f},
        {3.07465f, -2.00859f, 0.57520f},  {4.53322f, -1.99169f, 0.58922f},  {-5.96444f, -0.55042f, 0.59079f},
        {-4.41990f, -0.59169f, 0.58525f}, {-2.92610f, -0.44694f, 0.59205f}, {-1.42772f, -0.48098f, 0.59662f},
        {0.01986f, -0.52468f, 0.58860f},  {1.58019f, -0.58182f, 0.59113f},  {3.08575f, -0.57724f, 0.58230f},
        {4.56629f, -0.46617f, 0.57737f},  {-5.94804f, 1.03736f, 0.58595f},  {-4.43888f, 0.97984f, 0.59600f},
        {-2.90287f, 0.91901f, 0.57352f},  {-1.42941f, 0.89333f, 0.57661f},  {0.04601f, 1.05093f, 0.59896f},
        {1.55074f, 0.98382f, 0.56620f},   {3.07459f, 0.98918f, 0.59390f},   {4.57354f, 0.92496f, 0.57441f},
        {-5.52951f, -1.95241f, 1.65927f}, {-4.18567f, -2.35666f, 1.67894f}, {-2.53220f, -2.08299f, 1.69424f},
        {-0.90407f, -2.17805f, 1.67457f}, {0.62790f, -2.05916f, 1.68077f},  {2.01038f, -2.03141f, 1.68517f},
        {3.43453f, -2.04537f, 1.67549f},  {6.26151f, -2.04840f, 0.59798f},  {-5.76874f, -0.55940f, 1.68370f},
        {-3.92156f, -0.67346f, 1.68614f}, {-2.26389f, -0.39513f, 1.69236f}, {-0.78162f, -0.43731f, 1.68751f},
        {0.68640f, -0.52297f, 1.67468f},  {1.99430f, -0.51458f, 1.69138f},  {3.49303f, -0.58355f, 1.67259f},
        {6.13048f, -0.65401f, 0.56910f},  {-5.38357f, 1.01102f, 1.67101f},  {-4.01217f, 0.87542f, 1.69569f},
        {-2.47927f, 1.04605f, 1.68004f},  {-1.02000f, 0.99084f, 1.68929f},  {0.68807f, 1.11855f, 1.68490f},
        {2.04411f, 0.90547f, 1.64713f},   {3.37823f, 0.72928f, 1.67917f},   {6.34182f, 0.59304f, 0.57154f},
    };
    // An exact count, about 2 s of simulated time. Together with the 0.001 limit on each position
    // it makes the test react to small changes in contact handling, even those that still give a
    // stable pile.
    EXPECT_EQ(ticks, 64);
    // Boxes 31, 39 and 47 start beyond the last lower column at x 4.5 and drop to the ground, so
    // their expected height is near 0.6 and not near 1.7.
    for (std::size_t i = 0; i < boxes.size(); ++i)
    {
        const Point3F at = boxes[i]->getPosition();
        EXPECT_LT((at - rest[i]).length(), 0.001f)
            << "box " << i << " at " << at.x << " " << at.y << " " << at.z;
    }
}

TEST_F(RigidShapeTest, AnOverlappedItemCollidesUnlessItsCollisionIsWithThisShape)
{
    auto* itemData = new ItemData();
    // The items use the body's own box shape and are put at the same point, so all three overlap
    // fully from the start.
    itemData->shapeName = StringTable::get().insert(mWorld.shapePath("box.dts").c_str());
    ASSERT_TRUE(itemData->addToSim("RigidTestItemData"));
    String error;
    ASSERT_TRUE(itemData->preload(true, error)) << error.c_str();
    Con::setVariableText("$rigidHits", "");
    // Names are appended, so a repeated or unwanted hit shows up in the text.
    Con::evaluateText("function RigidTestData::onCollision(%this, %obj, %col, %vec, %speed) "
                      "{ $rigidHits = $rigidHits @ %col.getName() @ \";\"; }");

    RigidShape* body = addBody(Point3F(0, 0, 3));
    auto makeItem = [&](const char* name)
    {
        auto* item = new Item();
        EXPECT_TRUE(item->setDataBlock(itemData));
        item->setDataField(StringTable::get().insert("static"), nullptr, "1");
        MatrixF m(true);
        m.setPosition(Point3F(0, 0, 3));
        item->setTransform(m);
        // Registered by name because the callback records %col.getName().
        EXPECT_TRUE(item->addToSim(name));
        mMade.emplace_back(item);
        return item;
    };
    Item* struck = makeItem("RigidTestStruck");
    Item* free = makeItem("RigidTestFree");
    // This item now has the body as its collision timeout object; the other one has none and is
    // otherwise the same.
    struck->setCollisionTimeout(body);
    body->processTick(nullptr);
    // One tick is enough, as the shapes already overlap. The text must hold the free item once and
    // the struck one not at all.
    EXPECT_EQ(std::string(Con::getVariableText("$rigidHits")), "RigidTestFree;");
    // Both items have to go before itemData, which is deleted here and not in TearDown.
    struck->deleteObject();
    free->deleteObject();
    itemData->deleteObject();
}
