/*
 * Exercises the polygon lists that collect geometry: welding of points, vertices, planes and
 * materials, and the conversion of collected triangles to a polyhedron. A polygon is fed in a
 * fixed order: beginPolygon, its vertices, its plane, then endPolygon. toPolyhedron afterwards
 * turns the stored polygons into planes, points and shared edges, and one test sweeps the result
 * against a hand-built box to show that both behave alike. The plane extractor and the vertex list
 * are checked for what they keep and what they drop.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "collision/extrudedPolyList.h"
#include "collision/optimizedPolyList.h"
#include "collision/planeExtractorPolyList.h"
#include "collision/vertexPolyList.h"
#include "collisionTestSupport.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "support/logCapture.h"

namespace
{
// Carries nothing but a definition, which it does not own and which may be null, because the list
// looks at the definition to tell materials apart.
class TestMatInstance : public BaseMatInstance
{
public:
    explicit TestMatInstance(BaseMaterialDefinition* definition) : mDefinition(definition) {}
    BaseMaterialDefinition* getMaterial() override { return mDefinition; }

private:
    BaseMaterialDefinition* mDefinition;
};

} // namespace

TEST(OptimizedPolyList, WeldsPointsWithinTolerance)
{
    struct Case
    {
        float offset;
        bool welded;
    };
    // The same offset goes into x and z, so the cases only bracket the tolerance: 0.00005 must
    // weld and 0.0002 must not.
    for (const Case& c : {Case{0.0f, true}, Case{0.00005f, true}, Case{0.0002f, false}})
    {
        OptimizedPolyList list;
        const std::uint32_t a = list.addPoint(Point3F(1, 2, 3));
        const std::uint32_t b = list.addPoint(Point3F(1 + c.offset, 2, 3 - c.offset));
        EXPECT_EQ(a == b, c.welded) << c.offset;
        EXPECT_EQ(list.mPoints.size(), c.welded ? 1u : 2u);
    }
}

TEST(OptimizedPolyList, MaterialsShareIndicesByDefinition)
{
    Material shared;
    Material other;
    TestMatInstance first(&shared);
    TestMatInstance second(&shared);
    TestMatInstance third(&other);
    TestMatInstance bare(nullptr);
    TestMatInstance bareToo(nullptr);
    OptimizedPolyList list;
    // No instance at all gives -1 and takes up no index, so the first real material still gets 0.
    EXPECT_EQ(list.insertMaterial(nullptr), -1);
    EXPECT_EQ(list.insertMaterial(&first), 0);
    EXPECT_EQ(list.insertMaterial(&second), 0);
    EXPECT_EQ(list.insertMaterial(&third), 1);
    // Without a definition the instance itself is the key: the same bare instance finds its index
    // 2 again, while another bare one gets 3.
    EXPECT_EQ(list.insertMaterial(&bare), 2);
    EXPECT_EQ(list.insertMaterial(&bare), 2);
    EXPECT_EQ(list.insertMaterial(&bareToo), 3);
}

TEST(OptimizedPolyList, VerticesWeldAllComponents)
{
    OptimizedPolyList list;
    const Point2F uv(0.5f, 0.5f);
    const std::uint32_t a = list.insertVertex({0, 0, 0}, {0, 0, 1}, uv, uv);
    EXPECT_EQ(list.insertVertex({0, 0, 0}, {0, 0, 1}, uv, uv), a);
    EXPECT_NE(list.insertVertex({0, 0, 0}, {0, 1, 0}, uv, uv), a);
    list.addFullVertex({0, 0, 0}, {0, 0, 1}, uv, uv);
    // The three insertVertex calls above leave the index list alone; only addFullVertex appends to
    // it, and what it appends is the welded index.
    EXPECT_EQ(list.mIndexList.size(), 1u);
    EXPECT_EQ(list.mIndexList[0], a);
}

TEST(OptimizedPolyList, SquareOfTwoTrianglesGivesOneFaceAndFourEdges)
{
    OptimizedPolyList list;
    std::uint32_t v[4];
    const Point3F corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int i = 0; i < 4; ++i)
        v[i] = list.addPoint(corners[i]);
    list.beginPolygon(nullptr, 0);
    // The polygon is a triangle list, not an outline: 0-1-2 and 0-2-3. Their common side 0-2 lies
    // inside the face, so only the four outer sides may become edges.
    for (int i : {0, 1, 2, 0, 2, 3})
        list.addVertex(v[i]);
    list.setPolygonPlane(v[0], v[1], v[2]);
    list.endPolygon();

    PolyhedronImpl out;
    list.toPolyhedron(out);
    ASSERT_EQ(out.mPlaneList.size(), 1u);
    EXPECT_EQ(out.mPlaneList[0], list.mPlaneList[0]);
    EXPECT_EQ(out.mPointList.size(), 4u);
    ASSERT_EQ(out.mEdgeList.size(), 4u);
    for (const PolyhedronEdge& e : out.mEdgeList)
    {
        EXPECT_EQ(e.face[0], 0u);
        // No edge along the diagonal 0-2.
        EXPECT_FALSE((e.vertex[0] == 0 && e.vertex[1] == 2) || (e.vertex[0] == 2 && e.vertex[1] == 0));
    }
}

TEST(OptimizedPolyList, ClosedBoxGivesSixPlanesAndTwelveSharedEdges)
{
    OptimizedPolyList list;
    test::addTriangleBox(list, {0, 0, 0}, {1, 1, 1});
    PolyhedronImpl out;
    list.toPolyhedron(out);
    EXPECT_EQ(out.mPlaneList.size(), 6u);
    EXPECT_EQ(out.mPointList.size(), 8u);
    // Twelve triangles have 18 distinct sides; the 6 face diagonals drop out and leave 12. Each
    // remaining edge must name two different faces, both below 6, which shows that neighbouring
    // faces were joined through the welded corners.
    ASSERT_EQ(out.mEdgeList.size(), 12u);
    for (const PolyhedronEdge& e : out.mEdgeList)
    {
        EXPECT_NE(e.face[0], e.face[1]);
        EXPECT_LT(e.face[1], 6u);
    }
    // Outward planes: the centre is behind each.
    for (const Plane3F& p : out.mPlaneList)
        EXPECT_LT(p.distToPlane(Point3F(0.5f, 0.5f, 0.5f)), 0.0f);
}

TEST(OptimizedPolyList, PolyhedronSweepsLikeAHandBuiltOne)
{
    OptimizedPolyList list;
    test::addTriangleBox(list, {0, 0, 0}, {1, 1, 1});
    PolyhedronImpl box;
    list.toPolyhedron(box);

    const PolyhedronImpl byHand = test::boxPolyhedron({0, 0, 0}, {1, 1, 1});
    // The cast is needed because a braced list must have one element type, and box is not const
    // while byHand is.
    for (const PolyhedronImpl* body : {static_cast<const PolyhedronImpl*>(&box), &byHand})
    {
        ExtrudedPolyList sweep;
        ContactList contacts;
        // The body is extruded and the velocity and contact list are set before the ground polygon
        // is fed in, since the contact is read right after endPolygon.
        ASSERT_TRUE(sweep.extrude(*body, VectorF(0, 0, -1)));
        sweep.setVelocity(VectorF(0, 0, -1));
        sweep.setContactList(&contacts);
        // Ground below, only partly under the box.
        const std::uint32_t a = sweep.addPoint(Point3F(0.5f, -2, -0.5f));
        const std::uint32_t b = sweep.addPoint(Point3F(3, -2, -0.5f));
        const std::uint32_t c = sweep.addPoint(Point3F(3, 3, -0.5f));
        const std::uint32_t d = sweep.addPoint(Point3F(0.5f, 3, -0.5f));
        sweep.beginPolygon(nullptr, 0);
        for (std::uint32_t i : {a, b, c, d})
            sweep.addVertex(i);
        // The plane is z + 0.5 = 0, the height of the four ground points, with its normal facing
        // up against the downward move.
        sweep.setPolygonPlane(Plane3F(0, 0, 1, 0.5f));
        sweep.endPolygon();
        ASSERT_EQ(contacts.count, 1);
        // The underside starts at z = 0 and moves by 1, so it meets the ground at 0.5 of the move;
        // the expected time is 0.01 earlier. Ground and box overlap only for x from 0.5 to 1 and y
        // from 0 to 1, which bounds the touch point below.
        EXPECT_NEAR(contacts.time, 0.49f, 1e-5f);
        // The touch point lies under the box.
        EXPECT_GE(contacts.contacts[0].point.x, 0.5f - 1e-5f);
        EXPECT_LE(contacts.contacts[0].point.x, 1.0f + 1e-5f);
        EXPECT_GE(contacts.contacts[0].point.y, -1e-5f);
        EXPECT_LE(contacts.contacts[0].point.y, 1.0f + 1e-5f);
    }
}

TEST(OptimizedPolyList, ToPolyhedronSkipsBrokenPolygons)
{
    test::LogCapture log;
    OptimizedPolyList list;
    const std::uint32_t a = list.addPoint({0, 0, 0});
    const std::uint32_t b = list.addPoint({1, 0, 0});
    const std::uint32_t c = list.addPoint({0, 1, 0});
    list.beginPolygon(nullptr, 0); // no plane
    list.addVertex(a);
    list.addVertex(b);
    list.addVertex(c);
    list.endPolygon();
    list.beginPolygon(nullptr, 1); // a partial triangle
    list.addVertex(a);
    list.addVertex(b);
    list.addVertex(c);
    // A fourth vertex leaves one index over after the first triangle. The whole polygon is dropped
    // then, including the triangle that was complete, so no plane or edge comes out.
    list.addVertex(a);
    list.setPolygonPlane(a, b, c);
    list.endPolygon();
    PolyhedronImpl out;
    list.toPolyhedron(out);
    EXPECT_EQ(out.mPlaneList.size(), 0u);
    EXPECT_EQ(out.mEdgeList.size(), 0u);
    EXPECT_TRUE(log.contains("OptimizedPolyList::toPolyhedron - polygon 0 has no plane; skipped"));
    EXPECT_TRUE(
        log.contains("OptimizedPolyList::toPolyhedron - polygon 1 does not hold whole triangles; skipped"));
}

TEST(OptimizedPolyList, KindTwoPolygonsAndPlanes)
{
    OptimizedPolyList list;
    list.beginKindTwoPolygon(nullptr, 7);
    list.setPolygonPlane(Plane3F(0, 0, 1, -2));
    list.endPolygon();
    EXPECT_EQ(list.mPolyList[0].kind, 2u);
    EXPECT_EQ(list.mPolyList[0].plane, 0);
    // The distance differs by only 0.00005, so the plane welds to index 0, and the stored plane
    // keeps its first value of -2 instead of taking the new one.
    EXPECT_EQ(list.addPlane(Plane3F(0, 0, 1, -2.00005f)), 0u);
    EXPECT_EQ(list.getPlane(0), Plane3F(0, 0, 1, -2));
    // A polygon without any vertices still counts as content.
    EXPECT_FALSE(list.isEmpty());
}

TEST(PlaneExtractorPolyList, SkipsPlanesCloseToCollectedOnes)
{
    struct Case
    {
        float degrees;
        std::uint32_t planes;
    };
    // The angle at which two normals count as close lies between 10 and 30 degrees.
    for (const Case& c : {Case{10, 1}, Case{30, 2}})
    {
        Vector<Plane3F> out;
        PlaneExtractorPolyList list;
        list.setOutput(&out);
        const float r = c.degrees * 3.14159265f / 180.0f;
        list.beginPolygon(nullptr, 0);
        list.setPolygonPlane(Plane3F(0, 0, 1, 1));
        list.endPolygon();
        list.beginPolygon(nullptr, 1);
        // The distance is 2 here and 1 above, yet at 10 degrees the plane is still skipped:
        // different distances do not keep two planes with similar normals apart.
        list.setPolygonPlane(Plane3F(std::sin(r), 0, std::cos(r), 2));
        list.endPolygon();
        EXPECT_EQ(out.size(), c.planes) << c.degrees;
        // The planes go to the caller's vector, so the list reports itself empty even after
        // collecting some.
        EXPECT_TRUE(list.isEmpty());
    }
}

TEST(VertexPolyList, KeepsDistinctPoints)
{
    VertexPolyList list;
    EXPECT_TRUE(list.isEmpty());
    // The bits of i give the corners of a unit cube; the second pass repeats all eight and must
    // add nothing.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 8; ++i)
            list.addPoint(Point3F(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)));
    EXPECT_EQ(list.mVertexList.size(), 8u);
    EXPECT_EQ(list.getPlane(0), Plane3F(0, 0, 0, -1));
    // Planes are not stored: any index, even one far out of range, gets the same fixed plane, and
    // addPlane answers 0.
    EXPECT_EQ(list.getPlane(99), Plane3F(0, 0, 0, -1));
    EXPECT_EQ(list.addPlane(Plane3F(1, 0, 0, 0)), 0u);
}
