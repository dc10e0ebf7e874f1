/*
 * Checks how a plane is built, intersected, used to classify boxes and transformed. A plane is
 * taken as the points where normal . p + d = 0, so d is minus the distance from the origin along
 * the normal. The tests work from numbers that can be checked by hand, except the transformer
 * test, which compares two routes to the same result.
 */
#include <gtest/gtest.h>

#include "math/mBox.h"
#include "math/mPlane.h"
#include "mathTestUtil.h"

TEST(Plane3F, FromPointsAndPointNormal)
{
    Plane3F p;
    planeFromPoints(p, Point3F(0, 0, 2), Point3F(1, 0, 2), Point3F(1, 1, 2));
    // (a - b) x (c - b) = (-1, 0, 0) x (0, 1, 0) = (0, 0, -1).
    test::expectNear(p.getNormal(), {0, 0, -1});
    // With normal (0, 0, -1) and points at z = 2, the equation -2 + d = 0 gives d = 2.
    EXPECT_FLOAT_EQ(p.d, 2.0f);
    Plane3F q;
    // The normal is given with length 5 and must be made unit length, or the distance below would
    // be 5 instead of 1.
    q.setPlaneFromPointNormal(Point3F(0, 0, 3), Point3F(0, 0, 5));
    test::expectNear(q.getNormal(), {0, 0, 1});
    EXPECT_FLOAT_EQ(q.distToPlane(Point3F(7, 7, 4)), 1.0f);
}

TEST(Plane3F, SegmentIntersection)
{
    const Plane3F plane(0, 0, 1, -1); // z = 1
    // The result is the fraction of the way from start to end, and it is not clamped: from z = 2
    // to z = 3 the plane lies at (1 - 2) / (3 - 2) = -1. A parallel segment gives the marker 1e20.
    EXPECT_FLOAT_EQ(planeIntersectSegment(plane, Point3F(0, 0, 0), Point3F(0, 0, 4)), 0.25f);
    EXPECT_FLOAT_EQ(planeIntersectSegment(plane, Point3F(0, 0, 2), Point3F(0, 0, 3)), -1.0f);
    EXPECT_EQ(planeIntersectSegment(plane, Point3F(0, 0, 0), Point3F(5, 5, 0)), 1e20f);

    Point3F hit;
    EXPECT_TRUE(plane.intersectSegmentPoint(Point3F(0, 0, 0), Point3F(2, 0, 2), hit));
    test::expectNear(hit, {1, 0, 1});
    EXPECT_FALSE(plane.intersectSegmentPoint(Point3F(0, 0, 0), Point3F(5, 5, 0), hit));
    EXPECT_FALSE(plane.intersectSegmentPoint(Point3F(0, 0, 2), Point3F(0, 0, 3), hit));
    // A NaN fraction fails ordinary range comparisons, so this guards against it being taken for a
    // hit.
    EXPECT_FALSE(plane.intersectSegmentPoint(Point3F(0, 0, NAN), Point3F(0, 0, 3), hit));
}

TEST(Plane3F, TwoPlaneIntersection)
{
    const Plane3F a(1, 0, 0, -1), b(0, 1, 0, -2); // x = 1, y = 2
    Point3F point, dir;
    ASSERT_TRUE(a.intersectTwoPlanes(b, point, dir));
    EXPECT_NEAR(a.distToPlane(point), 0.0f, 1e-6f);
    EXPECT_NEAR(b.distToPlane(point), 0.0f, 1e-6f);
    // The direction is the cross product of the normals in call order: x cross y is +z.
    test::expectNear(dir, {0, 0, 1});
    EXPECT_FALSE(a.intersectTwoPlanes(Plane3F(1, 0, 0, 5), point, dir));
}

TEST(Plane3F, ClassifyBox)
{
    const Plane3F plane(0, 0, 1, 0);
    struct Case
    {
        Box3F box;
        int expected;
    };
    // The tolerance works from both sides: a box ending at -0.004 or starting at 0.004 is across,
    // while one starting at 0.006 is in front.
    const Case cases[] = {
        {{0, 0, 1, 1, 1, 2}, 1},        {{0, 0, -2, 1, 1, -1}, -1},
        {{0, 0, -1, 1, 1, 1}, 0},       {{0, 0, 0.004f, 1, 1, 1}, 0}, // touching within 0.005
        {{0, 0, -1, 1, 1, -0.004f}, 0}, {{0, 0, 0.006f, 1, 1, 1}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plane.classifyBox(c.box), c.expected) << c.box.minExtents.z;
}

TEST(PlaneTransformer, MatchesMatrixAndScale)
{
    MatrixF m(Point3F(0, 0, 1.2f), Point3F(3, -1, 2));
    const Point3F scale(2, 0.5f, 3);
    PlaneTransformer t;
    t.set(m, scale);
    const Plane3F in(0.6f, 0, 0.8f, -1.5f);
    Plane3F viaTransformer, viaKernel;
    t.transform(in, viaTransformer);
    gMathFunctions.matrixInverseScaled(m, scale, in, viaKernel);
    EXPECT_NEAR(viaTransformer.x, viaKernel.x, 1e-5f);
    EXPECT_NEAR(viaTransformer.y, viaKernel.y, 1e-5f);
    EXPECT_NEAR(viaTransformer.z, viaKernel.z, 1e-5f);
    EXPECT_NEAR(viaTransformer.d, viaKernel.d, 1e-4f);

    // A point on the object-space plane stays on the transformed plane.
    Point3F p(1.5f / 0.6f, 0, 0); // on the plane: 0.6 x - 1.5 = 0
    // Scale comes before the matrix, the order the transformer assumes. Here p is (2.5, 0, 0) and
    // becomes (5, 0, 0) before it is turned and moved.
    Point3F scaled(p.x * scale.x, p.y * scale.y, p.z * scale.z);
    m.transformPoint(scaled);
    EXPECT_NEAR(viaTransformer.distToPlane(scaled), 0.0f, 1e-4f);

    PlaneTransformer identity;
    PlaneTransformer::getIdentity(identity);
    Plane3F same;
    identity.transform(in, same);
    EXPECT_NEAR(same.d, in.d, 1e-6f);
    EXPECT_NEAR(same.z, in.z, 1e-6f);
}
