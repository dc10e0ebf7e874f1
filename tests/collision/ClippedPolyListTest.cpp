/*
 * Feeds small hand-made polygons to ClippedPolyList and DepthSortList and reads the results
 * straight from their public arrays. Points go in first, and a polygon is then built from the
 * returned indices, given its plane and closed, at which point clipping and facing tests decide
 * whether it stays. Clip planes are written as a normal and an offset d, and a point p is outside
 * when n·p + d is above zero, so (1, 0, 0, -1) keeps x <= 1. The tests build their own lists,
 * except the last, which reads globals.
 */
#include <gtest/gtest.h>

#include "collision/clippedPolyList.h"
#include "collision/depthSortList.h"
#include "collisionTestSupport.h"
#include "support/logCapture.h"

namespace
{
/// Adds one polygon of the given points with an explicit plane.
template <class List>
void addPolygon(List& list, std::initializer_list<Point3F> points, const Plane3F& plane)
{
    // The polygon must use the indices that addPoint returns, not 0, 1, 2, because the list may
    // already hold points of an earlier polygon.
    std::vector<std::uint32_t> indices;
    for (const Point3F& p : points)
        indices.push_back(list.addPoint(p));
    list.beginPolygon(nullptr, 0);
    for (std::uint32_t i : indices)
        list.addVertex(i);
    // The plane is passed in rather than worked out from the points, so a test can give a polygon
    // a facing that its points do not have.
    list.setPolygonPlane(plane);
    list.endPolygon();
}

std::vector<Point3F> polygonPoints(const ClippedPolyList& list, std::uint32_t poly)
{
    // Two lookups lead to a point: vertexStart + i selects an entry of mIndexList, and that entry
    // selects the vertex in mVertexList.
    std::vector<Point3F> out;
    const ListPolygon& p = list.mPolyList[poly];
    for (std::uint32_t i = 0; i < p.vertexCount; ++i)
        out.push_back(list.mVertexList[list.mIndexList[p.vertexStart + i]].point);
    return out;
}

bool holds(const std::vector<Point3F>& points, const Point3F& p)
{
    // The limit is on the squared distance, so 1e-8 accepts points up to 1e-4 apart. Cut points
    // are interpolated and need this slack.
    for (const Point3F& q : points)
        if ((q - p).lenSquared() < 1e-8f)
            return true;
    return false;
}
} // namespace

TEST(ClippedPolyList, WithoutClipPlanesPolygonsStayWhole)
{
    ClippedPolyList list;
    addPolygon(list, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, Plane3F(0, 0, 1, 0));
    ASSERT_EQ(list.mPolyList.size(), 1u);
    EXPECT_EQ(list.mPolyList[0].vertexCount, 3u);
    EXPECT_EQ(list.mPolyList[0].polyFlags, 1u);
}

TEST(ClippedPolyList, CutsSquareAtPlane)
{
    ClippedPolyList list;
    ASSERT_TRUE(list.addClipPlane(Plane3F(1, 0, 0, -1)));
    // The corners at x = 2 are outside. The edges leading to them are cut at x = 1, which gives
    // (1, 0, 0) and (1, 2, 0), so the result again has four corners.
    addPolygon(list, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, Plane3F(0, 0, 1, 0));
    ASSERT_EQ(list.mPolyList.size(), 1u);
    const std::vector<Point3F> points = polygonPoints(list, 0);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_TRUE(holds(points, {1, 0, 0}));
    EXPECT_TRUE(holds(points, {1, 2, 0}));
    EXPECT_TRUE(holds(points, {0, 0, 0}));
    EXPECT_TRUE(holds(points, {0, 2, 0}));
    // Four indices, not eight: the clipped outline takes the place of the original one in the
    // index list.
    EXPECT_EQ(list.mIndexList.size(), 4u);
}

TEST(ClippedPolyList, PolygonOutsideOnePlaneIsRemovedButKeepsItsPoints)
{
    ClippedPolyList list;
    ASSERT_TRUE(list.addClipPlane(Plane3F(1, 0, 0, -1)));
    // All three points have x >= 2 and fail the same plane, so nothing is left to cut. The polygon
    // and its indices are taken back, but the vertices stay until removeUnusedPoints or clear.
    addPolygon(list, {{2, 0, 0}, {3, 0, 0}, {3, 1, 0}}, Plane3F(0, 0, 1, 0));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.mIndexList.size(), 0u);
    EXPECT_EQ(list.mVertexList.size(), 3u);
}

TEST(ClippedPolyList, FacingFilterDropsPolygonsTurnedAway)
{
    ClippedPolyList list;
    list.mNormal.set(0, 0, 1);
    // A polygon passes when the cosine between its normal and mNormal is large enough. The first
    // one gives 0 against the limit 0.5 and is dropped, the second gives 1 and is kept.
    list.mNormalCos = 0.5f;
    addPolygon(list, {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}}, Plane3F(1, 0, 0, 0));
    EXPECT_TRUE(list.isEmpty());
    addPolygon(list, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, Plane3F(0, 0, 1, 0));
    EXPECT_EQ(list.mPolyList.size(), 1u);
}

TEST(ClippedPolyList, NewVertexGetsOnlyLowestLaterPlaneBit)
{
    // Plane 0 cuts the edge; the new point is outside planes 2 and 3.
    ClippedPolyList list;
    ASSERT_TRUE(list.addClipPlane(Plane3F(1, 0, 0, -1)));  // x <= 1
    ASSERT_TRUE(list.addClipPlane(Plane3F(0, 0, 1, -10))); // far away
    ASSERT_TRUE(list.addClipPlane(Plane3F(0, 1, 0, 1)));   // y <= -1
    ASSERT_TRUE(list.addClipPlane(Plane3F(0, 1, 0, 0.5f)));
    // The edge from (0, 0, 0) to (2, 0, 0) is cut at (1, 0, 0). There plane 2 gives 0 + 1 = 1 and
    // plane 3 gives 0.5, both outside, yet just bit 2 is expected in the mask.
    addPolygon(list, {{0, 0, 0}, {2, 0, 0}, {2, -3, 0}, {0, -3, 0}}, Plane3F(0, 0, 1, 0));
    bool found = false;
    // The search goes through the vertex list and not the polygon, because plane 2 later cuts this
    // point off the outline while its vertex remains stored.
    for (const MaskedVertex& v : list.mVertexList)
        if ((v.point - Point3F(1, 0, 0)).lenSquared() < 1e-8f)
        {
            EXPECT_EQ(v.mask, 1u << 2);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST(ClippedPolyList, ThirtyThirdClipPlaneIsRefused)
{
    test::LogCapture log;
    ClippedPolyList list;
    // Each clip plane owns one bit of a 32-bit vertex mask, which is where the limit comes from.
    // The planes here keep x <= 0 up to x <= 31, so a point at x = 100 is outside all of them and
    // sets all the bits.
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(list.addClipPlane(Plane3F(1, 0, 0, float(-i))));
    EXPECT_FALSE(list.addClipPlane(Plane3F(1, 0, 0, -40)));
    EXPECT_EQ(list.getClipPlanes().size(), 32u);
    EXPECT_TRUE(log.contains("ClippedPolyList::addClipPlane - at most 32 clip planes; plane refused"));
    // The last plane's bit is the mask's top bit.
    list.addPoint(Point3F(100, 0, 0));
    EXPECT_EQ(list.mVertexList[0].mask, 0xffffffffu);
}

TEST(ClippedPolyList, NormalsAreRotatedAndInterpolated)
{
    ClippedPolyList list;
    MatrixF rot(Point3F(0, 0, 1.5707964f));
    list.setTransform(&rot, Point3F(1, 1, 1));
    list.addPointAndNormal(Point3F(0, 0, 0), Point3F(1, 0, 0));
    // The expected normal comes from the same matrix, so the check does not depend on the
    // direction of rotation. A quarter turn about z moves the x axis onto the y axis with either
    // sign, hence the fabs below.
    Point3F expected(1, 0, 0);
    rot.mulV(expected);
    test::expectNear(list.mNormalList[0], expected);
    EXPECT_NEAR(std::fabs(expected.y), 1.0f, 1e-5f);
    // A point added without a normal still gets a zero entry, which keeps mNormalList parallel to
    // mVertexList.
    list.addPoint(Point3F(0, 0, 0));
    EXPECT_EQ(list.mNormalList[1], Point3F(0, 0, 0));
}

TEST(ClippedPolyList, RemoveUnusedPointsRenumbers)
{
    ClippedPolyList list;
    for (int i = 0; i < 6; ++i)
        list.addPoint(Point3F(float(i), 0, 0));
    list.beginPolygon(nullptr, 0);
    // Vertices 1, 4 and 3 are used out of order on purpose. The survivors keep their storage order
    // 1, 3, 4 and become 0, 1, 2, so the indices 1, 4, 3 turn into 0, 2, 1.
    list.addVertex(1);
    list.addVertex(4);
    list.addVertex(3);
    list.setPolygonPlane(Plane3F(0, 0, 1, 0));
    list.endPolygon();
    list.removeUnusedPoints();
    ASSERT_EQ(list.mVertexList.size(), 3u);
    EXPECT_EQ(list.mNormalList.size(), 3u);
    EXPECT_EQ(list.mVertexList[0].point, Point3F(1, 0, 0));
    EXPECT_EQ(list.mVertexList[2].point, Point3F(4, 0, 0));
    EXPECT_EQ(list.mIndexList[0], 0u);
    EXPECT_EQ(list.mIndexList[1], 2u);
    EXPECT_EQ(list.mIndexList[2], 1u);
}

TEST(ClippedPolyList, FanTriangulateKeepsPolygonData)
{
    ClippedPolyList list;
    // Five corners give 5 - 2 = 3 triangles, all sharing corner 0, and each triangle copies the
    // plane and flags of the polygon it came from.
    addPolygon(list, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 0.5f, 0}}, Plane3F(0, 0, 1, 0));
    list.fanTriangulate();
    ASSERT_EQ(list.mPolyList.size(), 3u);
    const std::uint32_t expected[9] = {0, 1, 2, 0, 2, 3, 0, 3, 4};
    for (std::uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(list.mIndexList[i], expected[i]);
    EXPECT_EQ(list.mPolyList[2].plane, Plane3F(0, 0, 1, 0));
    EXPECT_EQ(list.mPolyList[2].polyFlags, 1u);
}

TEST(ClippedPolyList, AverageVertexNormalsFillsOnlyZeroNormals)
{
    ClippedPolyList list;
    const std::uint32_t shared = list.addPoint(Point3F(0, 0, 0));
    const std::uint32_t a = list.addPoint(Point3F(1, 0, 0));
    const std::uint32_t b = list.addPoint(Point3F(0, 1, 0));
    const std::uint32_t lone = list.addPoint(Point3F(5, 5, 5));
    // This vertex starts with a normal of its own, so averaging must leave it alone although both
    // polygons use it.
    const std::uint32_t kept = list.addPointAndNormal(Point3F(0, 0, 1), Point3F(0, 1, 0));
    list.beginPolygon(nullptr, 0);
    list.addVertex(shared);
    list.addVertex(a);
    list.addVertex(kept);
    list.setPolygonPlane(Plane3F(0, 0, 1, 0));
    list.endPolygon();
    list.beginPolygon(nullptr, 1);
    list.addVertex(shared);
    list.addVertex(b);
    list.addVertex(kept);
    list.setPolygonPlane(Plane3F(1, 0, 0, 0));
    list.endPolygon();
    list.averageVertexNormals();
    // The normals (0, 0, 1) and (1, 0, 0) are averaged and not normalized afterwards, so the
    // length is about 0.71. The vertex in no polygon keeps its zero normal instead of being
    // divided by a count of zero.
    test::expectNear(list.mNormalList[shared], Point3F(0.5f, 0, 0.5f));
    test::expectNear(list.mNormalList[a], Point3F(0, 0, 1));
    EXPECT_EQ(list.mNormalList[lone], Point3F(0, 0, 0));
    EXPECT_EQ(list.mNormalList[kept], Point3F(0, 1, 0));
}

TEST(ClippedPolyList, ClearKeepsClipPlanesAndFilter)
{
    ClippedPolyList list;
    ASSERT_TRUE(list.addClipPlane(Plane3F(1, 0, 0, -1)));
    list.mNormalCos = 0.25f;
    addPolygon(list, {{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 0.5f, 0}}, Plane3F(1, 0, 0, 0));
    // clear() drops the collected geometry but not the setup, so one configured list can serve
    // several queries.
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.mVertexList.size(), 0u);
    EXPECT_EQ(list.mNormalList.size(), 0u);
    EXPECT_EQ(list.getClipPlanes().size(), 1u);
    EXPECT_EQ(list.mNormalCos, 0.25f);
}

TEST(DepthSortList, KeepsOnlyPolygonsFacingMinusY)
{
    DepthSortList list;
    // These points lie in the plane y = 0 and would face -Y, but the given plane decides. Its y of
    // -0.04 is too slight a turn towards -Y to be kept, and a rejected polygon must leave no
    // extent behind.
    addPolygon(list, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, Plane3F(0, -0.04f, 1, 0));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.mPolyExtentsList.size(), 0u);
    addPolygon(list, {{0, 2, 0}, {1, 3, 0}, {1, 2, 1}}, Plane3F(0, -1, 0, 0));
    // Polygons, extents and sort indices have to grow together, since an index is used to look up
    // both other lists.
    ASSERT_EQ(list.mPolyList.size(), 1u);
    ASSERT_EQ(list.mPolyExtentsList.size(), 1u);
    ASSERT_EQ(list.mPolyIndexList.size(), 1u);
    EXPECT_EQ(list.mPolyIndexList[0], 0u);
    const PolygonExtent& e = list.mPolyExtentsList[0];
    EXPECT_EQ(e.minX, 0.0f);
    EXPECT_EQ(e.maxX, 1.0f);
    EXPECT_EQ(e.minY, 2.0f);
    EXPECT_EQ(e.maxY, 3.0f);
    EXPECT_EQ(e.maxZ, 1.0f);
}

TEST(DepthSortList, ProjectionBoxFromExtent)
{
    DepthSortList list;
    // The box spans x and z symmetrically, -1 to 1 and -3 to 3, but runs forward in y from 0 to
    // twice the extent, 2 * 2 = 4. The matrix returned is the inverse of the list's transform, so
    // the position changes sign.
    list.setExtent(Point3F(1, 2, 3));
    MatrixF m(true);
    m.setPosition(Point3F(4, 5, 6));
    list.setTransform(&m, Point3F(1, 1, 1));
    MatrixF out;
    Box3F box;
    ASSERT_TRUE(list.getProjection(out, box));
    EXPECT_EQ(box, Box3F(-1, 0, -3, 1, 4, 3));
    test::expectNear(out.getPosition(), Point3F(-4, -5, -6));
}

TEST(DepthSortList, CompareByMinYOrdersAscending)
{
    DepthSortList list;
    addPolygon(list, {{0, 5, 0}, {1, 5, 0}, {1, 5, 1}}, Plane3F(0, -1, 0, 5));
    addPolygon(list, {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}}, Plane3F(0, -1, 0, 1));
    // The arguments are polygon indices, not depths: polygon 1 has minY 1 and polygon 0 has minY
    // 5, so (1, 0) gives -1.
    EXPECT_EQ(list.compareByMinY(1, 0), -1);
    EXPECT_EQ(list.compareByMinY(0, 1), 1);
    EXPECT_EQ(list.compareByMinY(0, 0), 0);
}

TEST(DepthSortList, GlobalListStartsEmpty)
{
    // This holds as long as no test run earlier in the same process has filled the global list.
    EXPECT_TRUE(gLightingDepthSortList.isEmpty());
    EXPECT_EQ(gPolyFlagSwitch, 1);
}
