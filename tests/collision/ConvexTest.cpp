/*
 * Tests the convex shapes and the bookkeeping around them. A Convex sits in a ring with others,
 * keeps a working list of nearby convexes gathered from the scene container, and holds collision
 * states from which contacts are made. The first tests follow that path from collecting to
 * contacts and check when entries, states and shapes are deleted. The rest cover the geometry
 * underneath: box support points, the features facing a direction, and contacts between features.
 */
#include <gtest/gtest.h>

#include "collision/boxConvex.h"
#include "collision/collision.h"
#include "collision/concretePolyList.h"
#include "collision/gjk.h"
#include "collisionTestSupport.h"
#include "convexTestSupport.h"
#include "scene/sceneContainer.h"

namespace
{
std::uint32_t countWorking(Convex& c)
{
    std::uint32_t n = 0;
    // The list is a ring whose head is a member of the convex itself, so the walk ends on
    // returning to the head and an empty list counts 0.
    for (WorkingListEntry* e = c.getWorkingList().wLink.mNext; e != &c.getWorkingList(); e = e->wLink.mNext)
        ++n;
    return n;
}

std::uint32_t countStates(Convex& c)
{
    std::uint32_t n = 0;
    // Same kind of ring as the working list: the head carries no state and is not counted.
    for (StateLink* l = c.getStateList().mNext; l != &c.getStateList(); l = l->mNext)
        ++n;
    return n;
}
} // namespace

TEST(Convex, NewConvexIsAlone)
{
    Convex c;
    // A ring of one points at itself in both directions, so linking and unlinking need no null
    // checks.
    EXPECT_EQ(c.getNext(), &c);
    EXPECT_EQ(c.getPrev(), &c);
    EXPECT_EQ(countWorking(c), 0u);
    EXPECT_FALSE(c.isReferenced());
    EXPECT_TRUE(c.getStateList().isEmpty());
    EXPECT_EQ(c.getTag(), 0);
    EXPECT_EQ(c.support(VectorF(1, 0, 0)), Point3F(0, 0, 0));
}

TEST(Convex, WorkingListEntriesDieWithEitherSide)
{
    Convex head;
    // This one is on the heap because deleteUnreferenced deletes what it finds, while head and a
    // live on the stack.
    auto* b = new BoxConvex;
    b->linkAfter(&head);
    {
        Convex a;
        a.linkToWorkingList(b);
        EXPECT_EQ(countWorking(a), 1u);
        EXPECT_TRUE(b->isReferenced());
        // The entry in a's working list still refers to b, so b must survive this call.
        head.deleteUnreferenced();
        EXPECT_EQ(head.getNext(), b);
    }
    // The destructor of a removed its entry, which ends the reference. b itself still exists and
    // may be read until the next call deletes it.
    EXPECT_FALSE(b->isReferenced());
    head.deleteUnreferenced();
    EXPECT_EQ(head.getNext(), &head);
}

TEST(Convex, RefreshCollectsFromContainerAndDropsLeavers)
{
    SceneContainer container;
    test::BoxOwner mover({0, 0, 0}, {0.5f, 0.5f, 0.5f});
    test::BoxOwner wall({2, 0, 0}, {0.5f, 0.5f, 0.5f});
    test::BoxOwner far({50, 0, 0}, {0.5f, 0.5f, 0.5f});
    container.addObject(&mover);
    container.addObject(&wall);
    container.addObject(&far);

    mover.suspendCollision(); // a mover never finds itself
    // The wall covers x from 1.5 to 2.5 and is inside the query box, while the far box starts at
    // 49.5.
    mover.mConvex.refreshWorkingList(Box3F(-3, -3, -3, 3, 3, 3), 1);
    EXPECT_EQ(countWorking(mover.mConvex), 1u);
    EXPECT_EQ(wall.mConvexList.getNext()->getObject(), &wall);
    // A second refresh finds the existing convex instead of making another.
    mover.mConvex.refreshWorkingList(Box3F(-3, -3, -3, 3, 3, 3), 1);
    EXPECT_EQ(countWorking(mover.mConvex), 1u);

    // The smaller query ends at x = 1, short of the wall at 1.5. The entry goes, but the wall's
    // convex stays in the wall's own list, unreferenced.
    mover.mConvex.refreshWorkingList(Box3F(-1, -1, -1, 1, 1, 1), 1);
    EXPECT_EQ(countWorking(mover.mConvex), 0u);
    EXPECT_FALSE(wall.mConvexList.getNext()->isReferenced());

    // Suspended objects are dropped and not collected.
    mover.mConvex.refreshWorkingList(Box3F(-3, -3, -3, 3, 3, 3), 1);
    // The wall has just been collected again, so this shows an existing entry being dropped
    // although the query box still covers it.
    wall.suspendCollision();
    mover.mConvex.refreshWorkingList(Box3F(-3, -3, -3, 3, 3, 3), 1);
    EXPECT_EQ(countWorking(mover.mConvex), 0u);
    mover.resumeCollision();
}

TEST(Convex, ClosestStateAndContacts)
{
    SceneContainer container;
    test::BoxOwner mover({0, 0, 0}, {0.5f, 0.5f, 0.5f});
    test::BoxOwner wall({1.05f, 0, 0}, {0.5f, 0.5f, 0.5f});
    container.addObject(&mover);
    container.addObject(&wall);
    mover.suspendCollision();
    mover.mConvex.refreshWorkingList(Box3F(-3, -3, -3, 3, 3, 3), 1);

    // The boxes are 1.05 - 0.5 - 0.5 = 0.05 apart. A limit of 0.01 therefore finds nothing, and a
    // limit of 1 finds the wall.
    EXPECT_EQ(mover.mConvex.closestCollisionState(mover.getTransform(), mover.getScale(), 0.01f), nullptr);
    CollisionState* state = mover.mConvex.closestCollisionState(mover.getTransform(), mover.getScale(), 1.0f);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->mA, &mover.mConvex);
    EXPECT_NEAR(state->mDist, 0.05f, 1e-4f);
    EXPECT_EQ(countStates(mover.mConvex), 1u);

    ContactList contacts;
    // The tolerance 0.1 is wider than the gap of 0.05, so contacts arise although the boxes do not
    // touch.
    EXPECT_TRUE(mover.mConvex.collectContacts(mover.getTransform(), mover.getScale(), &contacts, 0.1f));
    ASSERT_GT(contacts.count, 0);
    for (std::int32_t i = 0; i < contacts.count; ++i)
    {
        EXPECT_EQ(contacts.contacts[i].object, &wall);
        // The absolute value accepts a normal along x in either direction.
        EXPECT_NEAR(std::fabs(contacts.contacts[i].normal.x), 1.0f, 1e-4f);
    }

    // Moving the wall out of reach deletes the state.
    wall.moveTo(Point3F(10, 0, 0));
    // States are checked again when refreshed, so moving the wall does not remove the state until
    // this call.
    mover.mConvex.refreshCollisionStates(mover.getTransform(), mover.getScale());
    EXPECT_EQ(countStates(mover.mConvex), 0u);
    mover.resumeCollision();
}

TEST(BoxConvex, SupportPicksCornersBySign)
{
    BoxConvex box;
    box.mCenter.set(1, 2, 3);
    box.mSize.set(1, 1, 1);
    // A zero component counts as positive, so the zero vector picks the largest corner, centre
    // plus size. In the next case x and z are negative and give 0 and 2, while the zero y gives 3.
    EXPECT_EQ(box.support(VectorF(0, 0, 0)), Point3F(2, 3, 4));
    EXPECT_EQ(box.support(VectorF(-1, 0, -0.5f)), Point3F(0, 3, 2));
    EXPECT_EQ(box.getCorner(0), Point3F(0, 1, 2));
    // Bits 0, 1 and 2 of the corner number choose the larger x, y and z. Corner 5 is binary 101: x
    // = 2, y = 1, z = 4.
    EXPECT_EQ(box.getCorner(5), Point3F(2, 1, 4));
}

TEST(BoxConvex, FeaturesNearADirection)
{
    struct Case
    {
        VectorF n;
        std::uint32_t vertices, edges, faces;
    };
    // A direction along an axis selects a whole face: 4 corners, 4 edges and 2 triangles. A
    // direction along the space diagonal selects one corner, and one halfway between two faces
    // selects the edge they share.
    const Case cases[] = {
        {{0, 0, 1}, 4, 4, 2},
        {{1, 1, 1}, 1, 0, 0},
        {{0.70710677f, 0.70710677f, 0}, 2, 1, 0},
    };
    BoxConvex box;
    box.mSize.set(0.5f, 0.5f, 0.5f);
    MatrixF m(true);
    m.setPosition(Point3F(10, 0, 0));
    for (const Case& c : cases)
    {
        ContactFeatures f;
        box.getFeatures(m, c.n, &f);
        EXPECT_EQ(f.mVertexList.size(), c.vertices);
        EXPECT_EQ(f.mEdgeList.size(), c.edges);
        EXPECT_EQ(f.mFaceList.size(), c.faces);
    }

    ContactFeatures top;
    box.getFeatures(m, VectorF(0, 0, 1), &top);
    for (const Point3F& p : top.mVertexList)
        EXPECT_EQ(p.z, 0.5f);
    EXPECT_EQ(top.mFaceList[0].normal, VectorF(0, 0, 1));

    ContactFeatures corner;
    box.getFeatures(m, VectorF(1, 1, 1), &corner);
    // The vertices come out already transformed: 0.5 plus the matrix offset of 10 gives 10.5.
    EXPECT_EQ(corner.mVertexList[0], Point3F(10.5f, 0.5f, 0.5f));

    ContactFeatures edge;
    box.getFeatures(m, VectorF(0.70710677f, 0.70710677f, 0), &edge);
    EXPECT_EQ(edge.mVertexList[0], Point3F(10.5f, 0.5f, 0.5f));
    EXPECT_EQ(edge.mVertexList[1], Point3F(10.5f, 0.5f, -0.5f));
}

TEST(BoxConvex, PolyListHasOutwardFaces)
{
    test::BoxOwner owner({0, 0, 5}, {1, 1, 1});
    BoxConvex box;
    box.setObject(&owner);
    box.mSize.set(1, 1, 1);
    ConcretePolyList list;
    box.getPolyList(&list);
    ASSERT_EQ(list.mPolyList.size(), 6u);
    for (const ListPolygon& poly : list.mPolyList)
    {
        EXPECT_EQ(poly.object, &owner);
        // The box centre is behind every face plane.
        EXPECT_LT(poly.plane.distToPlane(Point3F(0, 0, 5)), 0.0f);
    }
}

TEST(OrthoBoxConvex, KeepsOnlyTheOwnersPosition)
{
    test::BoxOwner owner({1, 2, 3}, {1, 1, 1});
    MatrixF rotated(Point3F(0.3f, 0.2f, 0.1f));
    rotated.setPosition(Point3F(1, 2, 3));
    owner.setTransform(rotated);
    OrthoBoxConvex box;
    box.setObject(&owner);
    const MatrixF& m = box.getTransform();
    EXPECT_EQ(m.getPosition(), Point3F(1, 2, 3));
    // The x axis is unturned although the owner is rotated, so the box stays aligned to the world.
    EXPECT_EQ(m.getColumn3F(0), Point3F(1, 0, 0));
    EXPECT_EQ(box.getType(), Convex::BoxConvexType);
}

TEST(ContactFeatures, ClosestPointsOnSegments)
{
    Point3F pA, pB;
    // The segments pass each other at x = 1, one at z = 0 and the other at z = 1.
    EXPECT_EQ(closestPointsOnSegments({0, 0, 0}, {2, 0, 0}, {1, -1, 1}, {1, 1, 1}, pA, pB), 1.0f);
    EXPECT_EQ(pA, Point3F(1, 0, 0));
    EXPECT_EQ(pB, Point3F(1, 0, 1));
    // 1e10 stands for no usable pair. It is returned for parallel segments, and below for lines
    // whose nearest point, x = 5, is beyond the segment end at x = 2.
    EXPECT_EQ(closestPointsOnSegments({0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, pA, pB), 1e10f);
    EXPECT_EQ(closestPointsOnSegments({0, 0, 0}, {2, 0, 0}, {5, -1, 1}, {5, 1, 1}, pA, pB), 1e10f);
}

TEST(ContactFeatures, VertexOnAFaceGivesAContact)
{
    BoxConvex box;
    box.mSize.set(1, 1, 1);
    ContactFeatures top;
    box.getFeatures(MatrixF(true), VectorF(0, 0, 1), &top);
    ContactList contacts;
    // The point lies on the top face z = 1, hence distance 0. Passing true instead reverses the
    // contact normal.
    top.testVertex(Point3F(0.2f, 0.3f, 1.0f), &contacts, false, 0.01f);
    ASSERT_EQ(contacts.count, 1);
    EXPECT_EQ(contacts.contacts[0].distance, 0.0f);
    EXPECT_EQ(contacts.contacts[0].normal, VectorF(0, 0, 1));
    top.testVertex(Point3F(0.2f, 0.3f, 1.0f), &contacts, true, 0.01f);
    EXPECT_EQ(contacts.contacts[1].normal, VectorF(0, 0, -1));
    // x = 3 is in the plane of the face but outside its edges at 1, so the count stays at 2.
    top.testVertex(Point3F(3, 0, 1), &contacts, false, 0.01f);
    EXPECT_EQ(contacts.count, 2);
}

TEST(ContactFeatures, ContactListStopsAtSixtyFour)
{
    BoxConvex box;
    box.mSize.set(1, 1, 1);
    ContactFeatures top;
    box.getFeatures(MatrixF(true), VectorF(0, 0, 1), &top);
    ContactList contacts;
    for (int i = 0; i < 100; ++i)
        top.testVertex(Point3F(0.2f, 0.3f, 1.0f), &contacts, false, 0.01f);
    EXPECT_EQ(contacts.count, 64);
    // A full list hands out null, so code that asks for a new contact has to check the result.
    EXPECT_EQ(contacts.increment(), nullptr);
}

TEST(BoxConvex, RenderDrawsItsSixFaces)
{
    test::RecordingDevice device;
    test::BoxOwner owner({0, 0, 0}, {1, 1, 1});
    owner.mConvex.render();
    EXPECT_EQ(device.draws.size(), 6u);
}
