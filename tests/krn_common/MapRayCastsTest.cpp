// Ray casts that leave chosen objects out, over a server object and its
// ghost on a local connection pair.
#include <gtest/gtest.h>

#include <cstdint>

#include "console/sim/simGroup.h"
#include "core/stream/bitStream.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "krn_common/gameMap.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qv/gameSystems.h"
#include "scene/sceneContainer.h"
#include "scene/sceneTestSupport.h"

namespace map_ray_casts_test
{
/// A ghostable unit box that its ghost sees where the server placed it.
class RayCastBox : public test::BoxSceneObject
{
    using Parent = test::BoxSceneObject;

public:
    static ConcreteClassRep<RayCastBox> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }

    RayCastBox()
    {
        // Set in the constructor, so the box can be ghosted from the moment it is added.
        mNetFlags |= Ghostable;
        // The same type that request() puts in its mask; with another type the casts would pass
        // through the box.
        setTypeMask(StaticObjectType);
        setObjBox(Box3F(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
    }
    bool onAdd() override
    {
        // The box enters the scene only when the parent has accepted it, and onRemove() goes the
        // opposite way, leaving the scene before the parent cleans up.
        if (!Parent::onAdd())
            return false;
        addToScene();
        return true;
    }
    void onRemove() override
    {
        removeFromScene();
        Parent::onRemove();
    }
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override
    {
        // The x position is written whatever the mask says, because unpackUpdate() always reads
        // it. Both sides must keep the same order, the parent's part first and then one float, or
        // the rest of the stream would be read from the wrong place.
        const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
        stream->write(getPosition().x);
        return left;
    }
    void unpackUpdate(NetConnection* connection, BitStream* stream) override
    {
        Parent::unpackUpdate(connection, stream);
        float x = 0.0f;
        (void)stream->read(&x);
        // Only x is sent: place() puts the boxes on the x axis, so y and z are 0 on both sides.
        setPosition(Point3F(x, 0.0f, 0.0f));
    }
};

ConcreteClassRep<RayCastBox> RayCastBox::sClassRep("MapRayCastBox", "TypeMapRayCastBox",
                                                   &SceneObject::sClassRep, "", nullptr,
                                                   AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::NetObjectKind);

class MapRayCasts : public ::testing::Test
{
protected:
    MapRayCasts()
    {
        mNear = place(3.0f);
        mFar = place(6.0f);
        EXPECT_TRUE(mPair.connect());
        mPair.server->activateGhosting();
        // Either ghost may be missing if the connection failed, so tests that use them assert the
        // pointers first.
        mNearGhost = mPair.ghostOf<SceneObject>(mNear, 12);
        mFarGhost = mPair.ghostOf<SceneObject>(mFar, 1);
    }
    ~MapRayCasts() override
    {
        // Done in the destructor's body, while the scenes and the connection pair still exist.
        mNear->deleteObject();
        mFar->deleteObject();
    }

    static RayCastBox* place(float x)
    {
        auto* box = new RayCastBox;
        box->setScopeAlways();
        box->setPosition(Point3F(x, 0.0f, 0.0f));
        EXPECT_TRUE(box->addToSim());
        return box;
    }

    RayCastState& state() { return *RayCastState::get(); }

    // By default a cast leaves nothing out. The unit in skip and the excluded list are two
    // separate ways to do it, and the tests show that the unit is ignored once the list is in use.
    static RayCastRequest request(bool serverSide, bool useList, const SceneObject* unit = nullptr)
    {
        RayCastRequest made;
        made.serverSide = serverSide;
        made.skip = unit;
        made.typeMask = StaticObjectType;
        made.useExcludedList = useList;
        return made;
    }

    // Members are built from top to bottom and destroyed in reverse, so the pair goes first and
    // the script engine last. Keep this order when adding one.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    CGameSystems mSystems;
    test::GamePair mPair;
    RayCastBox* mNear = nullptr;
    RayCastBox* mFar = nullptr;
    SceneObject* mNearGhost = nullptr;
    SceneObject* mFarGhost = nullptr;
};

TEST_F(MapRayCasts, TheExcludedListLeavesEachObjectOutOnEitherSide)
{
    ASSERT_NE(mNearGhost, nullptr);
    ASSERT_NE(mFarGhost, nullptr);
    ASSERT_EQ(mNearGhost->getServerObject(), mNear);
    const Point3F start(0.0f, 0.0f, 0.0f);
    const Point3F end(10.0f, 0.0f, 0.0f);
    RayHitInfo hit;

    // Listed as server objects, as buildings list them.
    state().addExcludedId(mNear->getId());
    // The same id a second time must not make a second entry, so that a single removeExcludedId()
    // is enough to bring the object back.
    state().addExcludedId(mNear->getId());
    EXPECT_EQ(state().mExcludedIds.size(), 1u);
    // The list holds the server object's id in both rounds. The client's cast therefore has to
    // leave out the ghost of the listed object and hit the far ghost.
    const struct
    {
        bool serverSide;
        SceneObject* expected;
    } sides[] = {{true, mFar}, {false, mFarGhost}};
    for (const auto& side : sides)
    {
        SCOPED_TRACE(side.serverSide ? "server" : "client");
        ASSERT_TRUE(castRayExcludingObjects(start, end, request(side.serverSide, true), hit));
        EXPECT_EQ(hit.object, side.expected);
        // A listed object has its collision suspended only for the length of the cast. Both copies
        // must be able to collide again afterwards, whichever side was cast on.
        EXPECT_TRUE(mNear->isCollisionEnabled());
        EXPECT_TRUE(mNearGhost->isCollisionEnabled());
        EXPECT_FALSE(state().mExcludingCast);
    }

    // Without the list the nearer box is hit, on the client by its ghost.
    ASSERT_TRUE(castRayExcludingObjects(start, end, request(false, false), hit));
    EXPECT_EQ(hit.object, mNearGhost);

    // With the list the unit is not left out; the ghost of a listed ghost is
    // its server object on a server cast.
    state().removeExcludedId(mNear->getId());
    state().addExcludedId(mFarGhost->getId());
    // The near box is given as the unit and is still hit, as the list is in use. The list names
    // the far ghost here, so the far server box is the one left out.
    ASSERT_TRUE(castRayExcludingObjects(start, end, request(true, true, mNear), hit));
    EXPECT_EQ(hit.object, mNear);
    state().addExcludedId(mNear->getId());
    EXPECT_FALSE(castRayExcludingObjects(start, end, request(true, true), hit));
    EXPECT_EQ(hit.object, nullptr);
    // Along a ray t runs from 0 to 1, so 2 cannot be mistaken for a hit. The record still held the
    // earlier hit when it was passed in, and a miss has to overwrite it.
    EXPECT_EQ(hit.t, 2.0f) << "a miss leaves the empty record";
    state().mExcludedIds.clear();
}

TEST_F(MapRayCasts, AnAlreadySuspendedObjectKeepsItsCountAndMissingIdsAreSkipped)
{
    ASSERT_NE(mNearGhost, nullptr);
    // The ghost is suspended once before the cast, by the test itself. A cast that simply resumed
    // every listed object would bring the count to 0 and switch the ghost on under its owner.
    mNearGhost->suspendCollision();
    state().addExcludedId(mNear->getId());
    state().addExcludedId(0xFFFFFFu);
    // The root group is a real object but not one of the scene, and the id before it belongs to no
    // object. Neither may stop the cast or spoil the other entries.
    state().addExcludedId(Sim::getRootGroup()->getId());
    RayHitInfo hit;
    ASSERT_TRUE(castRayExcludingObjects({0, 0, 0}, {10, 0, 0}, request(false, true), hit));
    EXPECT_EQ(hit.object, mFarGhost);
    EXPECT_EQ(mNearGhost->getCollisionSuspendCount(), 1u);
    // Undoes the test's own suspension, so that the calls stay paired.
    mNearGhost->resumeCollision();

    // The one unit is out of its own cast only.
    state().mExcludedIds.clear();
    ASSERT_TRUE(castRayExcludingObjects({0, 0, 0}, {10, 0, 0}, request(true, false, mNear), hit));
    EXPECT_EQ(hit.object, mFar);
    EXPECT_TRUE(mNear->isCollisionEnabled());
    // The ray ends at x 1, short of the near box, whose front face is at 2.5.
    EXPECT_FALSE(castRayExcludingObjects({0, 0, 0}, {1, 0, 0}, request(true, false), hit));
    EXPECT_EQ(hit.object, nullptr);
    EXPECT_EQ(hit.t, 2.0f);
}
TEST_F(MapRayCasts, TerrainRaysMeetOnlyTheClientsTerrain)
{
    // The top face is at z 0. The ray below runs from z 10 to -10 and meets it half way, at t 0.5.
    // It passes through the near box at x 3 first, which only the type mask keeps out of the
    // result.
    test::BoxSceneObject ground(Box3F(-10, -10, -1, 10, 10, 0), Point3F(0, 0, 0), TerrainObjectType);
    // Its top is at z 5, inside the second ray from 10 to 1, so a cast on the server's side would
    // hit it.
    test::BoxSceneObject serverGround(Box3F(-10, -10, -1, 10, 10, 0), Point3F(0, 0, 5), TerrainObjectType);
    ASSERT_TRUE(gClientContainer.addObject(&ground));
    ASSERT_TRUE(gServerContainer.addObject(&serverGround));
    RayHitInfo hit;
    ASSERT_TRUE(castTerrainRay({3, 0, 10}, {3, 0, -10}, hit)) << "through the boxes of the other types";
    EXPECT_EQ(hit.object, &ground);
    EXPECT_NEAR(hit.t, 0.5f, 1e-4f);
    EXPECT_FALSE(castTerrainRay({3, 0, 10}, {3, 0, 1}, hit)) << "the server's terrain is not cast";
    EXPECT_EQ(hit.t, 2.0f);

    // The mouse ray reaches 500 units from the camera along its direction.
    Editor3DMouseEvent event;
    // From 499.5 the ray reaches down to z -0.5 and crosses the ground at 0; from 500.5 it ends at
    // 0.5, just above it.
    event.pos = Point3F(3, 0, 499.5f);
    event.vec = Point3F(0, 0, -1);
    ASSERT_TRUE(castMouseTerrainRay(event, hit));
    EXPECT_EQ(hit.object, &ground);
    EXPECT_NEAR(hit.point.z, 0.0f, 1e-3f);
    event.pos.z = 500.5f;
    EXPECT_FALSE(castMouseTerrainRay(event, hit)) << "the ground lies beyond the ray's reach";
    // Both boxes live on the stack, so the containers have to let go of them before the function
    // returns.
    gClientContainer.removeObject(&ground);
    gServerContainer.removeObject(&serverGround);
}
} // namespace map_ray_casts_test
