// Shapes in collision: convexes of their collision details, ray casts of
// their line-of-sight details and the report of their contacts to scripts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "collision/boxConvex.h"
#include "collision/rayHitInfo.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "qnr/shapes/shapeBase.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"

namespace
{
// Everything a test needs to place shapes around one preloaded datablock. The members are
// destroyed in reverse order after the destructor's body has run, so the datablock is deleted
// while the folder, the kernel and the script engine still exist.
struct CollisionShapes
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder{"sbcollision"};
    ShapeBaseData* data = nullptr;

    // The file is written and the shape name set before preload(), which is where a failure to
    // load shows up. The datablock's name is what a test's script functions are defined on, as
    // with SbcNotifyData::onCollision.
    explicit CollisionShapes(const char* dataName)
    {
        EXPECT_TRUE(test::writeSampleShapeFile(folder.native("s.dts").string()));
        data = new ShapeBaseData();
        data->assignName(dataName);
        data->shapeName = StringTable::get().insert(folder.path("s.dts").c_str());
        EXPECT_TRUE(data->addToSim());
        String error;
        EXPECT_TRUE(data->preload(true, error)) << error.c_str();
    }

    // Only the datablock is deleted here. Shapes from shapeAt() belong to the test, which deletes
    // them before this object leaves its scope.
    ~CollisionShapes() { data->deleteObject(); }
    CollisionShapes(const CollisionShapes&) = delete;
    CollisionShapes& operator=(const CollisionShapes&) = delete;

    // Returns a registered shape, unrotated and unscaled, at the position. The caller deletes it.
    ShapeBase* shapeAt(const Point3F& position)
    {
        auto* shape = new ShapeBase();
        EXPECT_TRUE(shape->setDataBlock(data));
        EXPECT_TRUE(shape->addToSim());
        MatrixF transform(true);
        transform.setPosition(position);
        shape->setTransform(transform);
        return shape;
    }
};

/// The moving side of a query: a box convex whose working list is filled.
struct Mover
{
    SimObjectPtr<ShapeBase> owner;
    BoxConvex convex;

    std::int32_t held() const
    {
        std::int32_t count = 0;
        // The cast only gets past the non-const accessor; the walk changes nothing. The list is a
        // ring whose head is no entry, so an empty list counts 0.
        auto& working = const_cast<BoxConvex&>(convex).getWorkingList();
        for (WorkingListEntry* e = working.wLink.mNext; e != &working; e = e->wLink.mNext)
            ++count;
        return count;
    }
};

// Counts the convexes an object has handed out. The head is itself a Convex in the ring, so it
// marks the end and is not counted.
std::int32_t listLength(Convex& head)
{
    std::int32_t count = 0;
    for (Convex* c = head.getNext(); c != &head; c = c->getNext())
        ++count;
    return count;
}
} // namespace

TEST(ShapeBaseCollision, MountingDropsTheConvexesOfTheMountedShape)
{
    CollisionShapes shapes("SbcMountData");
    ShapeBase* rider = shapes.shapeAt(Point3F(10, 0, 0));
    ShapeBase* horse = shapes.shapeAt(Point3F(20, 0, 0));
    Mover mover;
    // The shape's collision box spans x 9.5 to 10.5, so this query from 9.6 to 10.2 meets it and
    // makes one convex.
    rider->collectConvexes(Box3F(9.6f, -0.2f, -0.2f, 10.2f, 0.2f, 0.2f), &mover.convex);
    ASSERT_EQ(listLength(rider->getConvexList()), 1);
    ASSERT_TRUE(horse->mountObject(rider, 0, MatrixF(true)));
    // The convex has to leave both lists: the rider's own and the working list of the mover that
    // collected it.
    EXPECT_EQ(listLength(rider->getConvexList()), 0);
    EXPECT_EQ(mover.held(), 0);
    horse->unmountObject(rider);
    rider->deleteObject();
    horse->deleteObject();
}

TEST(ShapeBaseCollision, EachHullIsCollectedOnceAndScaleGrowsTheBoundsTested)
{
    CollisionShapes shapes("SbcHullData");
    // The counts of one below hold only because the sample shape has a single collision detail.
    ASSERT_EQ(shapes.data->collisionDetails.size(), 1u);
    ShapeBase* shape = shapes.shapeAt(Point3F(10, 0, 0));
    Mover mover;
    const Box3F near(9.6f, -0.2f, -0.2f, 10.2f, 0.2f, 0.2f);
    shape->collectConvexes(near, &mover.convex);
    shape->collectConvexes(near, &mover.convex);
    EXPECT_EQ(mover.held(), 1);
    EXPECT_EQ(listLength(shape->getConvexList()), 1);
    // The head's next entry is the one convex counted just above; on an empty list this would cast
    // the head itself.
    auto* hull = static_cast<ShapeBaseConvex*>(shape->getConvexList().getNext());
    EXPECT_EQ(hull->getType(), 3);
    EXPECT_EQ(hull->hullId, 0);
    EXPECT_EQ(hull->getObject(), shape);
    // The convex keeps the datablock's bounds as they are, in the shape's own space and not moved
    // to x = 10.
    EXPECT_EQ(hull->box, shapes.data->collisionBounds[0]);

    // Between the collision box (half size 0.5) and the object box (1): only
    // a shape scaled by 2 reaches it.
    const Box3F beside(10.7f, -0.1f, -0.1f, 10.9f, 0.1f, 0.1f);
    // A fresh mover, so its count starts at 0 and owes nothing to the hull collected above.
    Mover other;
    shape->collectConvexes(beside, &other.convex);
    EXPECT_EQ(other.held(), 0);
    // Unscaled, the collision box ends at x = 10.5, short of the query's 10.7. Scaled by 2 its
    // half size is 1, it ends at 11, and the query meets it.
    shape->setScale(Point3F(2, 2, 2));
    shape->collectConvexes(beside, &other.convex);
    EXPECT_EQ(other.held(), 1);

    // Far away nothing is made; removal from the scene drops every convex.
    Mover far;
    shape->collectConvexes(Box3F(50, 50, 50, 51, 51, 51), &far.convex);
    EXPECT_EQ(far.held(), 0);
    // Called directly, so the shape is still registered here and has to be deleted afterwards.
    shape->onRemovedFromScene();
    EXPECT_EQ(listLength(shape->getConvexList()), 0);
    EXPECT_EQ(mover.held(), 0);
    shape->deleteObject();
}

TEST(ShapeBaseCollision, TwoHullsKeepTheirOwnTransforms)
{
    CollisionShapes shapes("SbcTransformData");
    ShapeBase* a = shapes.shapeAt(Point3F(5, 0, 0));
    ShapeBase* b = shapes.shapeAt(Point3F(-5, 0, 0));
    Mover mover;
    a->collectConvexes(Box3F(4, -1, -1, 6, 1, 1), &mover.convex);
    b->collectConvexes(Box3F(-6, -1, -1, -4, 1, 1), &mover.convex);
    auto* hullA = static_cast<ShapeBaseConvex*>(a->getConvexList().getNext());
    auto* hullB = static_cast<ShapeBaseConvex*>(b->getConvexList().getNext());
    ASSERT_NE(hullA->nodeTransform, nullptr);
    // Both references are taken before either is read. If the two hulls shared one scratch matrix,
    // ta would show b's position by then.
    const MatrixF& ta = hullA->getTransform();
    const MatrixF& tb = hullB->getTransform();
    EXPECT_EQ(ta.getPosition(), Point3F(5, 0, 0));
    EXPECT_EQ(tb.getPosition(), Point3F(-5, 0, 0));
    // Half size 0.5 around x = 5 gives 4.5 to 5.5.
    const Box3F world = hullA->getOwnerWorldBox();
    EXPECT_EQ(world, Box3F(4.5f, -0.5f, -0.5f, 5.5f, 0.5f, 0.5f));
    // The hull's support point is one of its corners.
    const Point3F far = hullA->support(VectorF(1, 1, 1));
    // The support point is in the hull's own space: 0.5, not 5.5, although the shape stands at x =
    // 5.
    EXPECT_EQ(far, Point3F(0.5f, 0.5f, 0.5f));
    ContactFeatures features;
    hullA->getFeatures(ta, VectorF(0, 0, 1), &features);
    EXPECT_EQ(features.object, a);
    EXPECT_FALSE(features.mVertexList.empty());
    a->deleteObject();
    b->deleteObject();
}

TEST(ShapeBaseCollision, LineOfSightCastsReportTheNearestHit)
{
    CollisionShapes shapes("SbcRayData");
    ShapeBase* shape = shapes.shapeAt(Point3F(0, 0, 0));
    // The collision box (half size 0.5) and the visible box (half size 1).
    const std::int32_t collision = shapes.data->collisionDetails[0];
    // The ray is 5/3 long. It meets the visible box at x = -1 after 2/3, which is t = 0.4, and the
    // collision box at x = -0.5 after 7/6, which is t = 0.7. Expecting 0.4 for both orders shows
    // that the nearest hit wins, not the first or last detail tested.
    const Point3F start(-5.0f / 3.0f, 0, 0), end(0, 0, 0);
    for (const auto& order :
         {std::vector<std::int32_t>{collision, 0}, std::vector<std::int32_t>{0, collision}})
    {
        shapes.data->losDetails = order;
        RayHitInfo info;
        ASSERT_TRUE(shape->intersectRay(start, end, &info));
        EXPECT_NEAR(info.t, 0.4f, 1e-4f);
        EXPECT_EQ(info.object, shape);
    }

    // A ray grazing the collision box's face still hits it.
    shapes.data->losDetails = {collision};
    RayHitInfo graze;
    EXPECT_TRUE(shape->intersectRay(Point3F(-2, 0.49f, 0), Point3F(0, 0.49f, 0), &graze));
    // From x = -2 to the face at -0.5 is 1.5 of a ray 2 long, hence 0.75.
    EXPECT_NEAR(graze.t, 0.75f, 1e-4f);

    shapes.data->losDetails.clear();
    RayHitInfo none;
    // Set beforehand so that the check below proves a miss clears the object.
    none.object = shape;
    EXPECT_FALSE(shape->intersectRay(start, end, &none));
    EXPECT_EQ(none.object, nullptr);
    RayHitInfo rendered;
    // The rendered cast does not depend on the line-of-sight details, which are empty at this
    // point.
    EXPECT_TRUE(shape->intersectRayRendered(start, end, &rendered));
    EXPECT_EQ(rendered.object, shape);

    // Without a shape nothing is hit and nothing is collected.
    ShapeBase bare;
    RayHitInfo info;
    EXPECT_FALSE(bare.intersectRay(start, end, &info));
    EXPECT_FALSE(bare.intersectRayRendered(start, end, &info));
    Mover mover;
    bare.collectConvexes(Box3F(-1, -1, -1, 1, 1, 1), &mover.convex);
    EXPECT_EQ(mover.held(), 0);
    shape->deleteObject();
}

TEST(ShapeBaseCollision, ContactsReachScriptsOncePerTimeout)
{
    CollisionShapes shapes("SbcNotifyData");
    // The contact is recorded before anything is deleted, so a call that deletes an object still
    // shows in $sbcHits. Both shapes share the datablock, so this one function answers for either
    // side.
    Con::evaluateText(
        "function SbcNotifyData::onCollision(%this, %obj, %col, %vec, %len)"
        "{ $sbcHits = $sbcHits @ %obj.getName() @ \">\" @ %col.getName() @ \":\" @ %vec @ \" \";"
        "  if (%obj.getName() $= $sbcDeleteIn) %obj.delete();"
        "  if (%col.getName() $= $sbcDeleteOther) %col.delete(); }");
    Con::setVariableText("$sbcHits", "");
    // Empty settings match no shape, as each one is named before it is queued.
    Con::setVariableText("$sbcDeleteIn", "");
    Con::setVariableText("$sbcDeleteOther", "");
    ShapeBase* a = shapes.shapeAt(Point3F(0, 0, 0));
    ShapeBase* b = shapes.shapeAt(Point3F(3, 0, 0));
    a->assignName("SbcA");
    b->assignName("SbcB");

    Sim::advanceToTime(Sim::getCurrentTime() + 1000);
    a->queueCollision(b, VectorF(1, 0, 0));
    // The same pair queued again is dropped: the text below holds the first vector, 1 0 0, and not
    // 2 0 0. The second notifyCollision() adds nothing either.
    a->queueCollision(b, VectorF(2, 0, 0));
    a->notifyCollision();
    a->notifyCollision();
    EXPECT_STREQ(Con::getVariableText("$sbcHits"), "SbcA>SbcB:1 0 0 SbcB>SbcA:1 0 0 ");

    // Within the timeout the contact stays quiet.
    Con::setVariableText("$sbcHits", "");
    Sim::advanceToTime(Sim::getCurrentTime() + 100);
    a->queueCollision(b, VectorF(3, 0, 0));
    a->notifyCollision();
    EXPECT_STREQ(Con::getVariableText("$sbcHits"), "");

    // Deleting the other object skips its call.
    Sim::advanceToTime(Sim::getCurrentTime() + 200);
    // By now 300 ms have passed since the reported contact, so the pair is heard again. The
    // contact queued at 100 ms was not kept, which is why only 5 0 0 appears.
    Con::setVariableText("$sbcDeleteOther", "SbcB");
    a->queueCollision(b, VectorF(5, 0, 0));
    a->notifyCollision();
    // The call in the other direction, SbcB>SbcA, is missing because b was deleted inside a's
    // call. The test must not touch b after this.
    EXPECT_STREQ(Con::getVariableText("$sbcHits"), "SbcA>SbcB:5 0 0 ");

    // Deleting the shape itself ends the loop.
    ShapeBase* c = shapes.shapeAt(Point3F(6, 0, 0));
    ShapeBase* d = shapes.shapeAt(Point3F(9, 0, 0));
    c->assignName("SbcC");
    d->assignName("SbcD");
    Con::setVariableText("$sbcHits", "");
    Con::setVariableText("$sbcDeleteOther", "");
    Con::setVariableText("$sbcDeleteIn", "SbcA");
    // Turns null when the script deletes a, which the raw pointer cannot show.
    SimObjectPtr<ShapeBase> watch(a);
    a->queueCollision(c, VectorF(6, 0, 0));
    a->queueCollision(d, VectorF(7, 0, 0));
    a->notifyCollision();
    // The contact queued last is reported first. Its call deletes a, so neither d's side nor the
    // contact with c is reported.
    EXPECT_STREQ(Con::getVariableText("$sbcHits"), "SbcA>SbcD:7 0 0 ");
    EXPECT_FALSE(watch);
    c->deleteObject();
    d->deleteObject();
}
