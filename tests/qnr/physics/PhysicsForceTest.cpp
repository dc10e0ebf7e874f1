// PhysicsForce: attaching by ray, the pull of each tick, parting impulses,
// letting go and following a mount.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/processList.h"
#include "qnr/physics/physicsForce.h"
#include "support/testPhysics.h"

namespace
{
// Attaches a PhysicsForce to a recording body with a ray and checks the impulses that reach the
// body. The fixture puts its own process list in the place of the server's, so one call to
// advanceTime raises the pre-tick signal and then ticks the force, while calling processTick
// directly leaves the signal out. Expected impulses follow mass x distance x 31.249998, the last
// factor being one over the 0.032 second tick. Tests that need physics create an ActiveTestPhysics
// on their stack; without it the force has no world.
class PhysicsForces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedServer = gServerProcessList;
        gServerProcessList = &mServerList;
    }
    // The list is a member, so the global must let go of it before the fixture is destroyed.
    void TearDown() override { gServerProcessList = mSavedServer; }

    /// A dynamic body of mass 2 at position in the server world.
    test::TestPhysicsBody* addBody(test::ActiveTestPhysics& physics, const Point3F& position,
                                   float mass = 2.0f)
    {
        auto* body = static_cast<test::TestPhysicsBody*>(physics.plugin().createBody());
        body->init(physics.plugin().createCollision(), mass, 0, nullptr, physics.plugin().getWorld("server"));
        MatrixF m(true);
        m.setPosition(position);
        body->setTransform(m);
        // The fixture owns the body; the pointer returned is only good until mBodies drops it.
        mBodies.emplace_back(body);
        return body;
    }
    PhysicsForce* addForce(const Point3F& position)
    {
        auto* force = new PhysicsForce;
        MatrixF m(true);
        m.setPosition(position);
        force->setTransform(m);
        EXPECT_TRUE(force->addToSim());
        return force;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    StdServerProcessList mServerList;
    ProcessList* mSavedServer = nullptr;
    std::vector<std::unique_ptr<test::TestPhysicsBody>> mBodies;
};
} // namespace

TEST_F(PhysicsForces, WithoutABackEndNothingAttaches)
{
    PhysicsForce* force = addForce(Point3F(0, 0, 0));
    EXPECT_EQ(force->getWorld(), nullptr);
    force->attach(Point3F(0, -5, 0), Point3F(0, 1, 0), 10.0f);
    EXPECT_FALSE(force->isAttached());
    // Letting go without a body must do nothing, even with a parting force given.
    force->detach(Point3F(1, 0, 0));
    EXPECT_FALSE(force->isAttached());
    force->deleteObject();
}

TEST_F(PhysicsForces, APulledBodyReachesTheForceInOneTick)
{
    test::ActiveTestPhysics physics("ForcePullTestPhysics");
    test::TestPhysicsBody* body = addBody(physics, Point3F(0, 0, 0));
    body->velocity = Point3F(1, 0, 0);
    PhysicsForce* force = addForce(Point3F(0, 0, 5));
    // The ray starts below the body and reaches it only with its length.
    force->attach(Point3F(0, 0, -3), Point3F(0, 0, 0.5f), 4.0f);
    EXPECT_FALSE(force->isAttached());
    // The direction is used at its own length, not normalised. From z = -3, a length of 4 ends at
    // -3 + 4 x 0.5 = -1, short of the body, while 6 ends at 0, inside it.
    force->attach(Point3F(0, 0, -3), Point3F(0, 0, 0.5f), 6.0f);
    ASSERT_TRUE(force->isAttached());

    // No pull before the list has raised its pre-tick signal.
    force->processTick(nullptr);
    EXPECT_TRUE(body->impulses.empty());

    // Raises the signal and ticks the force once, so exactly one impulse is expected.
    mServerList.advanceTime(ProcessList::kTickMs);
    ASSERT_EQ(body->impulses.size(), 1u);
    // The pull first cancels the body's own motion: a speed of 1 at mass 2 needs -2. Without that
    // part it would drift past the force.
    EXPECT_FLOAT_EQ(body->impulses[0].impulse.x, -2.0f);
    EXPECT_FLOAT_EQ(body->impulses[0].impulse.z, 5.0f * 2.0f * 31.249998f);
    // The impulse of about 312.5 gives mass 2 a speed of 156.25, which covers the 5 units in one
    // step of 0.032 seconds.
    body->step(0.032f, Point3F(0, 0, 0));
    EXPECT_NEAR(body->getCenterOfMass().z, 5.0f, 1e-4f);
    EXPECT_NEAR(body->getCenterOfMass().x, 0.0f, 1e-6f);
    // Once applied, the next pull waits for the next pre-tick signal.
    force->processTick(nullptr);
    EXPECT_EQ(body->impulses.size(), 1u);
    force->deleteObject();
}

TEST_F(PhysicsForces, DetachGivesAPartingImpulseOnlyAboveTheThreshold)
{
    test::ActiveTestPhysics physics("ForceDetachTestPhysics");
    test::TestPhysicsBody* body = addBody(physics, Point3F(0, 0, 0), 3.0f);
    PhysicsForce* force = addForce(Point3F(0, 0, 0));
    struct Case
    {
        const char* force;
        float expectedX;
        std::size_t impulses;
    };
    // The threshold lies between the two strengths: 0.005 is dropped, while 0.02 gives 3 x 0.02 x
    // 31.249998, about 1.875. The force sits on the body and no tick runs, so no pull mixes with
    // the parting impulse.
    for (const Case& c : {Case{"0.005 0 0", 0.0f, 0}, Case{"0.02 0 0", 3.0f * 0.02f * 31.249998f, 1}})
    {
        body->impulses.clear();
        // Each case attaches anew because the detach before it let the body go.
        force->attach(Point3F(0, 0, -3), Point3F(0, 0, 1), 10.0f);
        ASSERT_TRUE(force->isAttached());
        Con::setVariable("$forceId", std::to_string(force->getId()).c_str());
        Con::evaluateText((std::string("$forceId.detach(\"") + c.force + "\");").c_str());
        EXPECT_FALSE(force->isAttached()) << c.force;
        // Stops the test on a wrong count, which also guards the access to the first impulse
        // below.
        ASSERT_EQ(body->impulses.size(), c.impulses) << c.force;
        if (c.impulses)
        {
            EXPECT_FLOAT_EQ(body->impulses[0].impulse.x, c.expectedX);
        }
    }
    // From script: a ray of NaN finds nothing, and the answer reads false.
    Con::evaluateText("$forceId.attach(\"nan 0 0\", \"0 0 1\", 10);\n$attached = $forceId.isAttached();");
    EXPECT_EQ(std::string(Con::getVariableText("$attached")), "0");
    Con::evaluateText("$forceId.attach(\"0 0 -3\", \"0 0 1\", 10);\n$attached = $forceId.isAttached();");
    EXPECT_EQ(std::string(Con::getVariableText("$attached")), "1");
    force->deleteObject();
}

TEST_F(PhysicsForces, ABodyNoLongerSimulatedOrDeletedIsLetGo)
{
    test::ActiveTestPhysics physics("ForceLetGoTestPhysics");
    PhysicsForce* force = addForce(Point3F(0, 0, 5));
    // Variant 0 makes the body kinematic, 1 switches its simulation off, and 2 destroys it while
    // the force still refers to it.
    for (int variant = 0; variant < 3; ++variant)
    {
        test::TestPhysicsBody* body = addBody(physics, Point3F(0, 0, 0));
        force->attach(Point3F(0, 0, -3), Point3F(0, 0, 1), 10.0f);
        ASSERT_TRUE(force->isAttached());
        if (variant == 0)
            body->flags = PhysicsBody::BF_KINEMATIC;
        else if (variant == 1)
            body->enableSimulation(false);
        else
            mBodies.pop_back();
        // The force notices the change during the tick, and must let go before it applies any
        // pull.
        mServerList.advanceTime(ProcessList::kTickMs);
        EXPECT_FALSE(force->isAttached()) << variant;
        // In variant 2 the body no longer exists, so its impulses can't be read. The others are
        // removed here to leave the ray only the next variant's body to find.
        if (variant < 2)
        {
            EXPECT_TRUE(body->impulses.empty()) << variant;
            mBodies.pop_back();
        }
    }
    force->deleteObject();
}

TEST_F(PhysicsForces, AMountedForceFollowsItsMountBeforePulling)
{
    test::ActiveTestPhysics physics("ForceMountTestPhysics");
    test::TestPhysicsBody* body = addBody(physics, Point3F(0, 0, 0));
    auto* mount = new SceneObject;
    ASSERT_TRUE(mount->addToSim());
    PhysicsForce* force = addForce(Point3F(0, 0, 0));
    MatrixF offset(true);
    offset.setPosition(Point3F(0, 0, 1));
    ASSERT_TRUE(mount->mountObject(force, -1, offset));
    force->attach(Point3F(0, 0, -3), Point3F(0, 0, 1), 10.0f);
    ASSERT_TRUE(force->isAttached());

    MatrixF at(true);
    at.setPosition(Point3F(4, 0, 0));
    // Only the mount is moved. The force has to pick up the new place itself during the tick, with
    // the offset of 1 along z added.
    mount->setTransform(at);
    mServerList.advanceTime(ProcessList::kTickMs);
    EXPECT_EQ(force->getPosition(), Point3F(4, 0, 1));
    ASSERT_EQ(body->impulses.size(), 1u);
    // Pulling before following the mount would leave x at 0. Following first gives 4 x 2 x
    // 31.249998, about 250, along x and about 62.5 along z.
    EXPECT_FLOAT_EQ(body->impulses[0].impulse.x, 4.0f * 2.0f * 31.249998f);
    EXPECT_FLOAT_EQ(body->impulses[0].impulse.z, 1.0f * 2.0f * 31.249998f);
    // The mount is undone before either object is deleted, so neither goes while still linked to
    // the other.
    mount->unmountObject(force);
    force->deleteObject();
    mount->deleteObject();
}
