/*
 * Covers two lists that answer questions while polygons are added. ExtrudedPolyList sweeps a
 * polyhedron along a velocity and writes the earliest touches into a ContactList, with time as a
 * fraction of the move. Its tests call extrude, set the velocity and contact list, then add
 * polygons and read the contacts. EarlyOutPolyList just reports whether anything reaches inside
 * its clip planes and stops collecting once that is known. For both, isEmpty() returning false
 * means something was hit.
 */
#include <gtest/gtest.h>

#include "collision/earlyOutPolyList.h"
#include "collision/extrudedPolyList.h"
#include "collision/optimizedPolyList.h"
#include "collisionTestSupport.h"
#include "support/logCapture.h"

namespace
{
/// A horizontal square at height z facing up, from (x0, y0) to (x1, y1).
template <class List>
void addGround(List& list, float z, float x0 = -2, float y0 = -2, float x1 = 3, float y1 = 3)
{
    const std::uint32_t a = list.addPoint(Point3F(x0, y0, z));
    const std::uint32_t b = list.addPoint(Point3F(x1, y0, z));
    const std::uint32_t c = list.addPoint(Point3F(x1, y1, z));
    const std::uint32_t d = list.addPoint(Point3F(x0, y1, z));
    list.beginPolygon(nullptr, 0);
    list.addVertex(a);
    list.addVertex(b);
    list.addVertex(c);
    list.addVertex(d);
    // The offset is -z because the plane equation must give zero on the square: 1 * z + d = 0.
    list.setPolygonPlane(Plane3F(0, 0, 1, -z));
    list.endPolygon();
}

/// The unit cube (0,0,0)-(1,1,1) falling by 1.
struct FallingCube
{
    // velocity already has its value here, although it is declared further down, because member
    // initializers run before the constructor body. The list is handed the address of contacts, so
    // a copy of this struct would still refer to the original's contacts. EXPECT is used because
    // the ASSERT macros cannot be used in a constructor.
    FallingCube()
    {
        EXPECT_TRUE(list.extrude(test::boxPolyhedron({0, 0, 0}, {1, 1, 1}), velocity));
        list.setVelocity(velocity);
        list.setContactList(&contacts);
    }
    VectorF velocity{0, 0, -1};
    ExtrudedPolyList list;
    ContactList contacts;
};
} // namespace

TEST(ExtrudedPolyList, SmallVelocityClearsDirection)
{
    ExtrudedPolyList list;
    // The length is about 0.0087, which is treated as standing still. The direction becomes zero,
    // and without a direction all planes are of interest.
    list.setVelocity(VectorF(0.005f, 0.005f, 0.005f));
    EXPECT_EQ(list.getDirection(), VectorF(0, 0, 0));
    list.addPlane(Plane3F(1, 0, 0, 0));
    EXPECT_TRUE(list.isPlaneIndexOfInterest(0));
    // The stored direction has length 1 whatever the speed. The plane added earlier is now judged
    // against it: its normal (1, 0, 0) is at right angles to the fall, so it no longer counts.
    list.setVelocity(VectorF(0, 0, -2));
    EXPECT_EQ(list.getDirection(), VectorF(0, 0, -1));
    EXPECT_FALSE(list.isPlaneIndexOfInterest(0));
}

TEST(ExtrudedPolyList, ExtrudeActivatesFacesAlongTheMotion)
{
    FallingCube cube;
    // Face 4 is the bottom, the one face whose normal points along the fall. The side faces have a
    // dot product of 0 with the velocity and stay inactive.
    const auto& faces = cube.list.getFaces();
    ASSERT_EQ(faces.size(), 6u);
    for (std::uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(faces[i].active, i == 4) << "face " << i;
    EXPECT_EQ(faces[4].speed, 1.0f);
    // -P, P, then two planes for each of the bottom's four edges.
    EXPECT_EQ(cube.list.getSweptPlanes().size(), 10u);
    // Bit i of the mask stands for swept plane i, so a face is tested against its own planes and
    // not those of others. Here it holds bit 0 and four more, five of the ten planes.
    EXPECT_EQ(__builtin_popcountll(faces[4].planeMask), 5);
    EXPECT_TRUE(faces[4].planeMask & 1u);
}

TEST(ExtrudedPolyList, GroundBelowGivesOneContact)
{
    FallingCube cube;
    // Starting from 0 makes sure that the -0.5 checked below was written by the contact.
    cube.contacts.topZ = 0;
    addGround(cube.list, -0.5f);
    ASSERT_EQ(cube.contacts.count, 1);
    // The bottom starts at z = 0 and reaches the ground at -0.5 after half the move. The time is
    // 0.01 less, so the body stops just short of the surface.
    EXPECT_NEAR(cube.contacts.time, 0.49f, 1e-5f);
    EXPECT_NEAR(cube.contacts.topZ, -0.5f, 1e-6f);
    const Contact& c = cube.contacts.contacts[0];
    EXPECT_EQ(c.normal, VectorF(0, 0, 1));
    EXPECT_EQ(c.faceIndex, 4);
    // The bottom normal and the ground normal are exactly opposed, which gives the largest value,
    // 1.
    EXPECT_NEAR(c.faceDot, 1.0f, 1e-6f);
    EXPECT_NEAR(c.point.z, -0.5f, 1e-6f);
    EXPECT_FALSE(cube.list.isEmpty());
}

TEST(ExtrudedPolyList, ContactTimesDecideWhatIsKept)
{
    struct Case
    {
        float secondZ;
        std::int32_t count;
        float time;
    };
    // Depth maps to time as depth minus 0.01: 0.25 gives 0.24, 0.5 gives 0.49 and 0.7 gives 0.69.
    // A depth of 1.5 lies past the end of the move, which covers a distance of 1.
    const Case cases[] = {
        {-0.5f, 2, 0.49f},  // same time: a second contact
        {-0.7f, 1, 0.49f},  // later: nothing
        {-0.25f, 1, 0.24f}, // earlier: the list starts again
        {-1.5f, 1, 0.49f},  // beyond this step's reach
    };
    for (const Case& c : cases)
    {
        // A new cube for each case, since contacts and the best time carry over from one polygon
        // to the next.
        FallingCube cube;
        addGround(cube.list, -0.5f);
        addGround(cube.list, c.secondZ, 0, 0, 1, 1);
        EXPECT_EQ(cube.contacts.count, c.count) << c.secondZ;
        EXPECT_NEAR(cube.contacts.time, c.time, 1e-5f) << c.secondZ;
    }
}

TEST(ExtrudedPolyList, NoContactLeavesTimeTwo)
{
    FallingCube cube;
    addGround(cube.list, -2.0f);
    addGround(cube.list, -0.5f, 5, 5, 6, 6); // beside the cube
    EXPECT_TRUE(cube.list.isEmpty());
    // 2 is the value the list starts with. A real touch happens within the move, at 1 or earlier,
    // so callers can tell that nothing was hit.
    EXPECT_EQ(cube.contacts.time, 2.0f);
}

TEST(ExtrudedPolyList, PolygonsFacingAlongTheMotionAreIgnored)
{
    FallingCube cube;
    const std::uint32_t a = cube.list.addPoint(Point3F(-2, -2, -0.5f));
    const std::uint32_t b = cube.list.addPoint(Point3F(3, -2, -0.5f));
    const std::uint32_t c = cube.list.addPoint(Point3F(3, 3, -0.5f));
    cube.list.beginPolygon(nullptr, 0);
    cube.list.addVertex(a);
    cube.list.addVertex(b);
    cube.list.addVertex(c);
    // The normal points down, along the motion, so the cube would meet the back of this polygon.
    // The same place facing up gives a contact in the tests above.
    cube.list.setPolygonPlane(Plane3F(0, 0, -1, -0.5f));
    cube.list.endPolygon();
    EXPECT_TRUE(cube.list.isEmpty());
}

TEST(ExtrudedPolyList, SixtyFifthContactIsNeverAdded)
{
    FallingCube cube;
    // All the squares are hit at the same time, so each would add a contact until the list is full
    // at 64.
    for (int i = 0; i < 70; ++i)
        addGround(cube.list, -0.5f);
    EXPECT_EQ(cube.contacts.count, 64);
}

TEST(ExtrudedPolyList, PolyhedronNeedingTooManySweptPlanesIsRefused)
{
    test::LogCapture log;
    // A box moving diagonally: 3 active faces and 9 edges next to them need
    // 24 planes; stacking three boxes into one polyhedron needs more than 64.
    PolyhedronImpl many = test::boxPolyhedron({0, 0, 0}, {1, 1, 1});
    for (int copy = 1; copy < 3; ++copy)
    {
        const PolyhedronImpl box = test::boxPolyhedron({0, 0, float(copy)}, {1, 1, float(copy + 1)});
        // Both bases are read before anything is appended. They are the shifts that make the
        // copied edges refer to this box's own planes and points.
        const std::uint32_t planeBase = many.mPlaneList.size();
        const std::uint32_t pointBase = many.mPointList.size();
        for (const Plane3F& p : box.mPlaneList)
            many.mPlaneList.push_back(p);
        for (const Point3F& p : box.mPointList)
            many.mPointList.push_back(p);
        // Each edge is taken by value because its indices are changed before it is stored, while
        // box stays const.
        for (PolyhedronEdge e : box.mEdgeList)
        {
            e.face[0] += planeBase;
            e.face[1] += planeBase;
            e.vertex[0] += pointBase;
            e.vertex[1] += pointBase;
            many.mEdgeList.push_back(e);
        }
    }
    ExtrudedPolyList list;
    // Each box needs 24 planes, so three need 72, more than the 64 bits of a face's plane mask can
    // name.
    EXPECT_FALSE(list.extrude(many, VectorF(1, 1, 1)));
    EXPECT_TRUE(log.contains("ExtrudedPolyList::extrude - the polyhedron needs 72 swept planes, at most 64 "
                             "are supported; refused"));
    ContactList contacts;
    list.setVelocity(VectorF(1, 1, 1));
    list.setContactList(&contacts);
    addGround(list, -0.5f);
    // A refused body leaves nothing to sweep, so the ground below makes no contact. The same list
    // can be extruded again afterwards, as the next call shows.
    EXPECT_TRUE(list.isEmpty());

    EXPECT_TRUE(list.extrude(test::boxPolyhedron({0, 0, 0}, {1, 1, 1}), VectorF(1, 1, 1)));
    EXPECT_EQ(list.getSweptPlanes().size(), 24u);
}

TEST(ExtrudedPolyList, SweepsStopAtTheFirstTouch)
{
    // Boxes as objects give them to a polygon list, made polyhedra; the
    // winding of the triangles does not matter.
    PolyhedronImpl listBoxes[2];
    // reversed also serves as the array index: false fills listBoxes[0] and true fills
    // listBoxes[1].
    for (bool reversed : {false, true})
    {
        OptimizedPolyList boxList;
        test::addTriangleBox(boxList, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, reversed);
        boxList.toPolyhedron(listBoxes[reversed]);
    }
    // A six-sided prism moving diagonally needs 34 swept planes.
    const PolyhedronImpl prism = test::prismPolyhedron(6, 0.5f, -0.5f, 0.5f);

    // One body, its move and a triangle in its way, with the number of swept planes that extrude
    // should build for it.
    struct Case
    {
        const char* name;
        PolyhedronImpl body;
        VectorF move;
        Point3F triangle[3];
        std::uint32_t sweptPlanes;
    };
    const Case cases[] = {
        // The face turned most towards the triangle reaches it last.
        {"slanted triangle",
         test::boxPolyhedron({-0.6f, -0.42f, -0.57f}, {0.6f, 0.42f, 0.57f}),
         {-0.67f, 2.55f, 2.18f},
         {{0.14f, 1.12f, 0.38f}, {-1.64f, 2.04f, 0.73f}, {0.56f, 3.71f, 0.86f}},
         24},
        {"prism", prism, {1.5f, 1.5f, -1.5f}, {{0, 0, -1.2f}, {3, 0, -1.2f}, {0, 3, -1.5f}}, 34},
        {"prism against a wall", prism, {2, 1, 0.5f}, {{1.5f, 3, -3}, {1.5f, -3, -3}, {1.7f, 0, 3}}, 34},
        {"box from a polygon list",
         listBoxes[0],
         {1, -0.5f, -2},
         {{-3, -3, -1.2f}, {3, -3, -1}, {0, 3, -1.4f}},
         24},
        {"box wound the other way",
         listBoxes[1],
         {-1, 2, 0.5f},
         {{-3, 1.2f, -3}, {3, 1.5f, 0}, {-3, 1.3f, 3}},
         24},
    };
    for (const Case& c : cases)
    {
        // The reference time is computed by a separate helper, so the list is not compared with
        // itself.
        const double exact = test::sweepTime(c.body, c.move, c.triangle);
        ASSERT_GT(exact, 0.0) << c.name << ": the triangle is in the way";
        ExtrudedPolyList list;
        ContactList contacts;
        ASSERT_TRUE(list.extrude(c.body, c.move)) << c.name;
        EXPECT_EQ(list.getSweptPlanes().size(), c.sweptPlanes) << c.name;
        list.setVelocity(c.move);
        list.setContactList(&contacts);
        std::uint32_t corners[3];
        for (int k = 0; k < 3; ++k)
            corners[k] = list.addPoint(c.triangle[k]);
        // The winding of the triangle sets this normal. It has to point against the move, because
        // polygons facing along the motion are ignored and the case would then test nothing.
        Point3F normal = mCross(c.triangle[1] - c.triangle[0], c.triangle[2] - c.triangle[0]);
        normal.normalize();
        ASSERT_LT(mDot(normal, c.move), 0.0f) << c.name << ": the triangle faces the body";
        list.beginPolygon(nullptr, 0);
        for (std::uint32_t corner : corners)
            list.addVertex(corner);
        // The offset is chosen so that the first corner lies on the plane: n·p + d = 0.
        list.setPolygonPlane(Plane3F(normal.x, normal.y, normal.z, -mDot(normal, c.triangle[0])));
        list.endPolygon();
        ASSERT_EQ(contacts.count, 1) << c.name;
        // Never into the triangle, and at most the skin short of it.
        EXPECT_LE(contacts.time, exact + 1e-4) << c.name;
        // 0.01 is the same margin that turns 0.5 into 0.49 for the falling cube, and 1e-4 allows
        // for float rounding.
        EXPECT_GE(contacts.time, exact - 0.01 - 1e-4) << c.name;
    }
}

TEST(ExtrudedPolyList, EdgesNamingMissingFacesOrPointsAreSkipped)
{
    test::LogCapture log;
    PolyhedronImpl box = test::boxPolyhedron({0, 0, 0}, {1, 1, 1});
    PolyhedronEdge bad;
    // Face 4 is active in this motion, so an edge next to it would add swept planes if it were not
    // skipped.
    bad.face[0] = 4;
    bad.face[1] = 99;
    box.mEdgeList.push_back(bad);
    // Face 0 exists, so in this second edge the missing point 1000 is the fault that is left.
    bad.face[1] = 0;
    bad.vertex[1] = 1000;
    box.mEdgeList.push_back(bad);
    ExtrudedPolyList list;
    EXPECT_TRUE(list.extrude(box, VectorF(0, 0, -1)));
    // The same 10 planes as for the plain cube: neither bad edge added any, and the good edges are
    // still used.
    EXPECT_EQ(list.getSweptPlanes().size(), 10u);
    EXPECT_TRUE(log.contains("ExtrudedPolyList::extrude - 2 edges name missing faces or points; skipped"));
}

TEST(EarlyOutPolyList, FirstPointWithoutClipPlanesAnswers)
{
    EarlyOutPolyList list;
    EXPECT_TRUE(list.isEmpty());
    // With no planes to be outside of, any point counts as inside.
    list.addPoint(Point3F(5, 5, 5));
    EXPECT_FALSE(list.isEmpty());
}

TEST(EarlyOutPolyList, PointInsideStopsCollecting)
{
    EarlyOutPolyList list;
    ASSERT_TRUE(list.addClipPlane(Plane3F(1, 0, 0, -1)));
    // This 0 is the true index of the first point, which is outside x <= 1 and so does not answer
    // yet.
    EXPECT_EQ(list.addPoint(Point3F(2, 0, 0)), 0u);
    EXPECT_TRUE(list.isEmpty());
    list.addPoint(Point3F(0, 0, 0));
    EXPECT_FALSE(list.isEmpty());
    // Here 0 is not a new index. The answer is known, so points and polygons are no longer stored
    // until clear() starts over with the same clip planes.
    EXPECT_EQ(list.addPoint(Point3F(3, 0, 0)), 0u);
    list.beginPolygon(nullptr, 0);
    EXPECT_EQ(list.mPolyList.size(), 0u);
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.getClipPlanes().size(), 1u);
}

TEST(EarlyOutPolyList, PolygonReachingInsideAnswers)
{
    // The region is the slab 0 <= x <= 1; the triangle's corners lie on
    // both sides but none inside.
    EarlyOutPolyList list;
    ASSERT_TRUE(list.addClipPlane(Plane3F(1, 0, 0, -1)));
    ASSERT_TRUE(list.addClipPlane(Plane3F(-1, 0, 0, 0)));
    const std::uint32_t a = list.addPoint(Point3F(-1, 0, 0));
    const std::uint32_t b = list.addPoint(Point3F(2, 0, 0));
    const std::uint32_t c = list.addPoint(Point3F(2, 1, 0));
    // No single corner settles it, as one has x = -1 and two have x = 2. The answer comes at
    // endPolygon, when clipping leaves the part between 0 and 1.
    EXPECT_TRUE(list.isEmpty());
    list.beginPolygon(nullptr, 0);
    list.addVertex(a);
    list.addVertex(b);
    list.addVertex(c);
    list.setPolygonPlane(Plane3F(0, 0, 1, 0));
    list.endPolygon();
    EXPECT_FALSE(list.isEmpty());
}

TEST(EarlyOutPolyList, PolygonOutsideOnePlaneDoesNotAnswer)
{
    EarlyOutPolyList list;
    ASSERT_TRUE(list.addClipPlane(Plane3F(1, 0, 0, -1)));
    const std::uint32_t a = list.addPoint(Point3F(2, 0, 0));
    const std::uint32_t b = list.addPoint(Point3F(3, 0, 0));
    const std::uint32_t c = list.addPoint(Point3F(3, 1, 0));
    list.beginPolygon(nullptr, 0);
    list.addVertex(a);
    list.addVertex(b);
    list.addVertex(c);
    list.setPolygonPlane(Plane3F(0, 0, 1, 0));
    list.endPolygon();
    // All corners are beyond the same plane, so no part of the triangle can be inside and it is
    // not kept in mPolyList either.
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.mPolyList.size(), 0u);
}

TEST(EarlyOutPolyList, ThirtyThirdClipPlaneIsRefused)
{
    test::LogCapture log;
    EarlyOutPolyList list;
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(list.addClipPlane(Plane3F(0, 1, 0, float(i))));
    // The limit matches that of ClippedPolyList. A refusal is reported by the return value as well
    // as the log, so callers can react to it.
    EXPECT_FALSE(list.addClipPlane(Plane3F(0, 1, 0, 0)));
    EXPECT_TRUE(log.contains("EarlyOutPolyList::addClipPlane - at most 32 clip planes; plane refused"));
}
