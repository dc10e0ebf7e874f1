// The rigid shape on the server: falling onto a static ground, impacts and
// their callback, sub-steps per tick, rest, freezing and the script methods.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "qnr/physics/physicsGameObjectFixture.h"
#include "qnr/rigidShape.h"
#include "qnr/staticShape.h"
#include "support/logCapture.h"

namespace
{
/// A shape of one box, shown and used as its collision detail.
std::string boxShapeBytes(const Point3F& min, const Point3F& max)
{
    // One node and one subshape carry the box. Both details below name that same subshape, so the
    // mesh drawn at size 2 is also the one listed under the collision name.
    test::ShapeBuilder b;
    const std::int32_t root = b.node("root");
    const std::int32_t ss = b.subShape();
    b.object("Col", root, test::makeBoxMesh(min, max));
    b.detail("detail2", ss, 2);
    b.detail("Collision-1", ss, -1);
    b.shape->bounds = Box3F(min, max);
    TSShape& shape = b.finish();
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(shape);
    return std::string(bytes.begin(), bytes.end());
}

// Holds what every test here starts from: a script engine, a sim kernel, a folder of shape files
// and one loaded datablock each for the body and the ground. Tests change fields of mData after
// SetUp and before addBody or the next tick, depending on when the shape reads them. Shapes made
// through the helpers are tracked in mMade, so a test may delete one early or leave it to
// TearDown.
class RigidShapeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A unit cube centred on its origin, so a body lying flat on the ground has its centre at
        // z 0.5. The ground slab below has its top face at z 0.
        mWorld.folder.write("box.dts",
                            boxShapeBytes(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
        mWorld.folder.write("ground.dts", boxShapeBytes(Point3F(-20, -20, -1), Point3F(20, 20, 0)));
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
    void TearDown() override
    {
        // The pointers go null when a test has already deleted its object, hence the check. Shapes
        // go before the datablocks they refer to.
        for (SimObjectPtr<SceneObject>& object : mMade)
            if (object.getPointer())
                object->deleteObject();
        mGroundData->deleteObject();
        mData->deleteObject();
    }

    void addGround()
    {
        auto* ground = new StaticShape();
        ASSERT_TRUE(ground->setDataBlock(mGroundData));
        ASSERT_TRUE(ground->addToSim());
        ground->addToScene();
        mMade.emplace_back(ground);
    }

    RigidShape* addBody(const Point3F& at)
    {
        auto* body = new RigidShape();
        // EXPECT is used here rather than ASSERT, because a fatal assertion can only return from a
        // void function and this one returns the body.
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
    mData->massCenter.set(0, 0, 0.25f);
    mData->bodyFriction = 0.3f;
    RigidShape* shape = addBody(Point3F(1, 2, 3));
    EXPECT_EQ(shape->getTypeMask() & 0x10200u, 0x10200u);
    RigidBody& body = shape->getBody();
    EXPECT_FLOAT_EQ(body.mass, 4.0f);
    EXPECT_FLOAT_EQ(body.friction, 0.3f);
    EXPECT_FLOAT_EQ(body.inertia(0, 0), 1.6f);
    EXPECT_EQ(body.position, Point3F(1, 2, 3));
    // The mass centre is the datablock's offset carried into the world: z 3 plus 0.25.
    EXPECT_EQ(body.worldMassCenter, Point3F(1, 2, 3.25f));
    body.resting = true;
    // The impulse is applied exactly at the world mass centre, so all of it goes into linear
    // motion: 8 divided by the mass of 4 gives a velocity of 2. Resting was set by hand just
    // before to show that an impulse wakes the body.
    shape->applyImpulse(Point3F(1, 2, 3.25f), Point3F(8, 0, 0));
    EXPECT_FALSE(body.resting);
    EXPECT_EQ(shape->getVelocity(), Point3F(2, 0, 0));
    // A datablock of another class is refused.
    auto* other = new RigidShape();
    (void)other->setDataBlock(mGroundData);
    // The refusal is checked through addToSim, which fails without an accepted datablock. The
    // object was never registered, so a plain delete disposes of it.
    EXPECT_FALSE(other->addToSim());
    delete other;
}

TEST_F(RigidShapeTest, ADroppedBodyFallsTheSameWhateverItsMassAndSubSteps)
{
    // A tenfold mass and a fourfold sub-step count must both leave the velocity after one tick at
    // about -0.64. No ground is added, so nothing interrupts the fall.
    const struct
    {
        float mass;
        std::int32_t integration;
    } cases[] = {{4.0f, 1}, {40.0f, 1}, {4.0f, 4}};
    for (const auto& c : cases)
    {
        mData->mass = c.mass;
        mData->drag = 0.0f;
        mData->integration = c.integration;
        RigidShape* shape = addBody(Point3F(0, 0, 50));
        shape->processTick(nullptr);
        // Gravity 20, less the small drag force.
        EXPECT_NEAR(shape->getVelocity().z, -20.0f * 0.032f, 0.001f) << c.mass << " " << c.integration;
        const float dt = 0.032f / static_cast<float>(c.integration);
        // The position uses each sub-step's velocity before its change.
        float expected = 0.0f;
        // With one sub-step the sum is 0, so the body gains speed but does not move in its first
        // tick. With four, dt is 0.008 and the sum is -20 * 0.008 * 0.008 * (0 + 1 + 2 + 3) =
        // -0.00768, far outside the tolerance if the order of the updates changed.
        for (std::int32_t i = 0; i < c.integration; ++i)
            expected -= 20.0f * dt * static_cast<float>(i) * dt;
        EXPECT_NEAR(shape->getPosition().z - 50.0f, expected, 1e-4f) << c.integration;
        shape->deleteObject();
    }
    // No sub-step: the body does not move.
    mData->integration = 0;
    RigidShape* still = addBody(Point3F(0, 0, 50));
    still->processTick(nullptr);
    EXPECT_EQ(still->getPosition(), Point3F(0, 0, 50));
    // Velocity is the telling check: even a body with one sub-step keeps its position in the first
    // tick, but it would have picked up speed.
    EXPECT_EQ(still->getVelocity(), Point3F(0, 0, 0));
}

TEST_F(RigidShapeTest, ABodyOnTheGroundComesToRestWithZeroVelocity)
{
    addGround();
    // The underside starts 0.02 above the ground, so the drop is short and the impact slight.
    RigidShape* shape = addBody(Point3F(0, 0, 0.52f));
    std::int32_t ticks = 0;
    // The cap of 200 ticks, 6.4 seconds of simulated time, ends the loop if the body never
    // settles; the assertion after it then reports the height reached.
    while (!shape->getBody().resting && ticks < 200)
    {
        shape->processTick(nullptr);
        ++ticks;
    }
    ASSERT_TRUE(shape->getBody().resting) << shape->getPosition().z;
    EXPECT_GE(ticks, 11);
    EXPECT_NEAR(shape->getPosition().z, 0.5f, 0.11f);
    const Point3F at = shape->getPosition();
    // One more tick after rest must change nothing at all, so position is compared exactly rather
    // than within a tolerance.
    shape->processTick(nullptr);
    EXPECT_EQ(shape->getVelocity(), Point3F(0, 0, 0));
    EXPECT_EQ(shape->getBody().angularVelocity, Point3F(0, 0, 0));
    EXPECT_EQ(shape->getPosition(), at);
}

TEST_F(RigidShapeTest, AnImpactAboveTheMinimumSpeedReachesTheScript)
{
    addGround();
    // The callback is found through the datablock's name, so it must match the name assigned in
    // SetUp.
    Con::evaluateText("function RigidTestData::onImpact(%this, %obj, %col, %vec, %len)"
                      "{ $rigidImpactCol = %col; $rigidImpactLen = %len; $rigidImpacts++; }");
    // Each sub-step lasts 0.001 seconds and moves the body about 0.006, so the gap of 0.05 closes
    // after roughly nine of them and the impact falls inside the single tick.
    mData->integration = 32;
    for (float minimum : {5.0f, 7.0f})
    {
        mData->minImpactSpeed = minimum;
        Con::setVariable("$rigidImpacts", "0");
        RigidShape* shape = addBody(Point3F(0, 0, 0.55f));
        // Momentum is mass times velocity, so -24 means a speed of 6 downwards. The velocities are
        // derived from it and stay stale until deriveVelocities runs.
        shape->getBody().linearMomentum.set(0, 0, -6.0f * 4.0f);
        shape->getBody().deriveVelocities();
        shape->processTick(nullptr);
        const std::string impacts = Con::getVariableText("$rigidImpacts");
        if (minimum == 5.0f)
        {
            EXPECT_EQ(impacts, "1");
            // The static ground is reported to the script as 0, not as an object id.
            EXPECT_STREQ(Con::getVariableText("$rigidImpactCol"), "0");
            // The approach of 6 is stopped; the corner impulses and the
            // contact spring add a little.
            const float len = std::stof(Con::getVariableText("$rigidImpactLen"));
            EXPECT_GE(len, 6.0f);
            // Staying under 7 is also what keeps the second pass silent, where the minimum speed
            // is 7.
            EXPECT_LT(len, 7.0f);
        }
        else
            EXPECT_EQ(impacts, "0");
        // The next pass places its body at the same spot, so this one has to be gone first.
        shape->deleteObject();
    }
}

TEST_F(RigidShapeTest, FreezeAndResetHoldTheBody)
{
    RigidShape* shape = addBody(Point3F(0, 0, 50));
    shape->assignName("rigidFreezeTarget");
    Con::evaluateText("rigidFreezeTarget.freezeSim(true);");
    EXPECT_TRUE(shape->isFrozen());
    // An upward velocity of 8 / 4 = 2 is given to the frozen body. The tick must neither move it
    // nor let gravity alter that velocity.
    shape->getBody().linearMomentum.set(0, 0, 8);
    shape->getBody().deriveVelocities();
    shape->processTick(nullptr);
    EXPECT_EQ(shape->getPosition(), Point3F(0, 0, 50));
    EXPECT_EQ(shape->getVelocity(), Point3F(0, 0, 2));
    {
        test::LogCapture log;
        // Called without its argument, the method logs a line naming itself and leaves the frozen
        // state as it was.
        Con::evaluateText("rigidFreezeTarget.freezeSim();");
        bool usage = false;
        for (const auto& line : log.lines())
            usage |= line.text.find("freezeSim") != std::string::npos;
        EXPECT_TRUE(usage);
        EXPECT_TRUE(shape->isFrozen());
    }
    Con::evaluateText("rigidFreezeTarget.freezeSim(false); rigidFreezeTarget.reset();");
    EXPECT_FALSE(shape->isFrozen());
    // Reset puts the body to rest and discards the upward velocity of 2 that it had kept while
    // frozen.
    EXPECT_TRUE(shape->getBody().resting);
    EXPECT_EQ(shape->getVelocity(), Point3F(0, 0, 0));
    // A resting body is not integrated.
    shape->processTick(nullptr);
    EXPECT_EQ(shape->getPosition(), Point3F(0, 0, 50));
    // Moving it wakes it.
    MatrixF m(true);
    m.setPosition(Point3F(0, 0, 40));
    shape->setTransform(m);
    EXPECT_FALSE(shape->getBody().resting);
    EXPECT_EQ(shape->getBody().position, Point3F(0, 0, 40));
}
