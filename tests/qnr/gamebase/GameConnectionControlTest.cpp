/*
 * Checks what ties a GameConnection to the object it controls or looks through: who holds it,
 * field of view, the camera's blend and chase delay, and the fade to black. No network is
 * involved; connections and objects are made by the fixture's make() and called directly. The
 * chase delay is static and so shared by all connections, which is why teardown switches it off.
 */
#include <gtest/gtest.h>

#include <vector>

#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/gameConnection.h"

namespace
{
class ControlObjects : public ::testing::Test
{
protected:
    // Runs before the fixture's members are destroyed, so the objects are deleted while the sim
    // kernel still exists.
    void TearDown() override
    {
        for (SimObject* object : mObjects)
            object->deleteObject();
        (void)GameConnection::chaseCam(0);
    }

    template <class T>
    T* make()
    {
        auto* object = new T();
        EXPECT_TRUE(object->addToSim());
        // Inserting at the front keeps the newest object first, so teardown deletes in the reverse
        // order of creation.
        mObjects.insert(mObjects.begin(), object);
        return object;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    std::vector<SimObject*> mObjects;
};
} // namespace

// Taking an object over must clear the old holder's pointer as well as change the object's own
// link back.
TEST_F(ControlObjects, AnObjectIsControlledOrViewedByOneConnection)
{
    auto* one = make<GameConnection>();
    auto* two = make<GameConnection>();
    auto* a = make<test::TestControlObject>();
    auto* b = make<test::TestControlObject>();

    two->setControlObject(a);
    EXPECT_EQ(a->getControllingClient(), two);
    one->setControlObject(a);
    EXPECT_EQ(two->getControlObject(), nullptr);
    EXPECT_EQ(one->getControlObject(), a);
    EXPECT_EQ(a->getControllingClient(), one);
    EXPECT_TRUE(one->isControlObjectChanged());

    two->setCameraObject(b);
    one->setControlObject(b);
    EXPECT_EQ(two->getCameraObject(), nullptr);
    // Moving on to b also releases a, the object this connection controlled before.
    EXPECT_EQ(a->getControllingClient(), nullptr);

    // The view object: the control object in first person, else the camera.
    one->setCameraObject(a);
    EXPECT_EQ(one->getViewObject(), b);
    one->setFirstPerson(false);
    EXPECT_EQ(one->getViewObject(), a);
}

TEST_F(ControlObjects, FovIsClampedAndFlaggedWhenItChanges)
{
    auto* connection = make<GameConnection>();
    EXPECT_FALSE(connection->setControlCameraFov(60.0f)); // no view object
    auto* object = make<test::TestControlObject>();
    connection->setControlObject(object);
    struct Case
    {
        float asked;
        float applied;
        bool flagged;
    };
    const Case cases[] = {{200.0f, 179.0f, true}, {179.0f, 179.0f, false}, {0.5f, 1.0f, true}};
    for (const Case& c : cases)
    {
        // Going through 90 and then the applied value puts the object at the limit before the real
        // request. Asking for 200 while at 179 is clamped to 179 again, and an update must still
        // be pending.
        connection->setControlCameraFov(90.0f);
        connection->setControlCameraFov(c.applied);
        ASSERT_TRUE(connection->setControlCameraFov(c.asked));
        EXPECT_EQ(object->fov, c.applied) << c.asked;
        float fov = 0.0f;
        ASSERT_TRUE(connection->getControlCameraFov(&fov));
        EXPECT_EQ(fov, c.applied);
        if (c.flagged)
        {
            EXPECT_TRUE(connection->isCameraFovUpdatePending()) << c.asked;
        }
    }
}

TEST_F(ControlObjects, BlendTowardFirstPersonAndTheChaseDelay)
{
    auto* connection = make<GameConnection>();
    auto* object = make<test::TestControlObject>();
    connection->setControlObject(object);
    MatrixF view(true);
    // A connection that controls nothing has no view to compute.
    EXPECT_FALSE(make<GameConnection>()->computeControlCameraTransform(0.05f, &view));

    connection->setCameraPos(1.0f);
    connection->setFirstPerson(true);
    std::vector<float> blend;
    std::vector<bool> firstPerson;
    for (std::int32_t frame = 0; frame < 3; ++frame)
    {
        ASSERT_TRUE(connection->computeControlCameraTransform(0.05f, &view));
        blend.push_back(connection->getCameraPos());
        firstPerson.push_back(connection->isFirstPerson());
    }
    // 1 is full third person and 0 is first person. Each frame of 0.05 moves the blend by 0.5, so
    // it goes 1, 0.5, 0 and stays there. First person is reported only once the blend has reached
    // 0.
    EXPECT_EQ(blend, (std::vector<float>{0.5f, 0.0f, 0.0f}));
    EXPECT_EQ(firstPerson, (std::vector<bool>{false, true, true}));

    // Third person with a chase queue of 3: two frames behind.
    ASSERT_TRUE(GameConnection::chaseCam(3));
    // False comes back for the size already in use as well as for sizes out of range.
    EXPECT_FALSE(GameConnection::chaseCam(3));
    EXPECT_FALSE(GameConnection::chaseCam(-1));
    EXPECT_FALSE(GameConnection::chaseCam(1025));
    connection->setFirstPerson(false);
    // The view's x position counts the frames computed, so shown tells which frame each view came
    // from.
    object->viewFrames = 0;
    std::vector<float> shown;
    for (std::int32_t frame = 0; frame < 5; ++frame)
    {
        ASSERT_TRUE(connection->computeControlCameraTransform(0.05f, &view));
        shown.push_back(view.getPosition().x);
    }
    // The first view fills the queue, hence three times 1. After that the delay holds: the fifth
    // frame shows 5 - 2 = 3.
    EXPECT_EQ(shown, (std::vector<float>{1.0f, 1.0f, 1.0f, 2.0f, 3.0f}));
    // Returns false although it does switch the delay off: the sixth frame shows 6 at once.
    EXPECT_FALSE(GameConnection::chaseCam(0));
    ASSERT_TRUE(connection->computeControlCameraTransform(0.05f, &view));
    EXPECT_EQ(view.getPosition().x, 6.0f);
}

// The steps add up to 0, 250, 1000 and 1100 ms of a 1000 ms fade, so the level goes 1, 1 - 0.25 =
// 0.75, 0, and then stays at 0 instead of going negative.
TEST_F(ControlObjects, FadeToBlack)
{
    auto* connection = make<GameConnection>();
    connection->setBlackOut(true, 0);
    EXPECT_EQ(connection->getBlackOutLevel(), 1.0f);
    connection->setBlackOut(false, 1000);
    std::vector<float> levels;
    for (std::uint32_t step : {0u, 250u, 750u, 100u})
    {
        Sim::advanceTime(step);
        levels.push_back(connection->getBlackOutLevel());
    }
    EXPECT_EQ(levels, (std::vector<float>{1.0f, 0.75f, 0.0f, 0.0f}));
}
