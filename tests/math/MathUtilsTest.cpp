/*
 * Checks geometry helpers against values worked out by hand, and checks the point-to-triangle
 * distance a second time against an independent reference on pseudo-random triangles. The expected
 * values fix conventions that callers depend on: yaw grows from +Y towards +X, triangle distances
 * come back squared, and hulls run counterclockwise. Many results arrive through output arguments
 * that the tests own as locals. The global mathRandom generator is the one object used here that
 * outlives a test, and it is seeded just before sampling.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "math/mQuat.h"
#include "math/mRandom.h"
#include "math/mathUtils.h"
#include "mathTestUtil.h"

using namespace MathUtils;

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;
}

TEST(MathUtils, OrientationFromDirection)
{
    MatrixF m;
    orientationFromDirection(m, Point3F(0, 1, 0));
    test::expectNear(m.getColumn3F(0), {1, 0, 0});
    test::expectNear(m.getColumn3F(1), {0, 1, 0});
    test::expectNear(m.getColumn3F(2), {0, 0, 1});
    // Straight up is the awkward direction: its cross product with the z axis is zero, so the side
    // axis cannot come from there. The expected frame is still right-handed, as (0, -1, 0) x (0,
    // 0, 1) = (-1, 0, 0).
    orientationFromDirection(m, Point3F(0, 0, 1));
    test::expectNear(m.getColumn3F(0), {0, -1, 0});
    test::expectNear(m.getColumn3F(2), {-1, 0, 0});
    EXPECT_EQ(m.getPosition(), Point3F(0, 0, 0));
    EXPECT_EQ(m[15], 1.0f);
}

TEST(MathUtils, BasesFromVectorsAreOrthonormal)
{
    // Each direction has unit length, for example 0.48^2 + 0.6^2 + 0.64^2 = 1. That is needed
    // because v itself is later compared with a column of an orthonormal matrix.
    const Point3F dirs[] = {{0, 0, 1}, {1, 0, 0}, {0.6f, 0.8f, 0}, {0.48f, 0.6f, 0.64f}};
    for (const Point3F& v : dirs)
    {
        const Point3F p = perpendicularVector(v);
        EXPECT_NEAR(mDot(p, v), 0.0f, 1e-6f);
        EXPECT_NEAR(p.lenSquared(), 1.0f, 1e-5f);

        MatrixF up(true), forward(true);
        v.toMatrixAsUp(up);
        v.toMatrixAsForward(forward);
        EXPECT_TRUE(up.isOrthonormalAffine());
        EXPECT_TRUE(forward.isOrthonormalAffine());
        test::expectNear(up.getColumn3F(2), v);
        test::expectNear(forward.getColumn3F(1), v);
        // Orthonormal columns alone would also permit a mirrored basis, whose determinant is -1.
        EXPECT_NEAR(up.determinant(), 1.0f, 1e-5f);
        EXPECT_NEAR(forward.determinant(), 1.0f, 1e-5f);
    }
}

TEST(MathUtils, AnglesAndDirections)
{
    float yaw, pitch;
    anglesFromVector(Point3F(0, -1, 0), yaw, pitch);
    EXPECT_NEAR(yaw, kPi, 1e-6f);
    // Pitch is not the elevation above the xy plane here: (1, 1, 1) gives pi / 4, while atan(1 /
    // sqrt(2)) would be about 0.615.
    anglesFromVector(Point3F(1, 1, 1), yaw, pitch);
    EXPECT_NEAR(pitch, kPi / 4, 1e-6f);
    anglesFromVector(Point3F(-1, 0, -1), yaw, pitch);
    // Yaw is reported as a positive angle, so the -X direction gives 3 pi / 2 and not -pi / 2.
    EXPECT_NEAR(yaw, 3 * kPi / 2, 1e-5f);
    EXPECT_NEAR(pitch, -kPi / 4, 1e-6f);

    Point3F v;
    vectorFromYawPitch(v, 0, 0);
    test::expectNear(v, {0, 1, 0});
    vectorFromYawPitch(v, kPi / 2, 0);
    test::expectNear(v, {1, 0, 0});
    vectorFromYawPitch(v, 0.7f, 0.3f);
    anglesFromVector(v, yaw, pitch);
    EXPECT_NEAR(yaw, 0.7f, 1e-5f);

    Point3F p(0, 1, 0);
    // The axis rotations take degrees and turn against the right-hand rule: +Y goes to -Z about X,
    // and +X goes to -Y about Z.
    rotateAroundX(p, 90.0f);
    test::expectNear(p, {0, 0, -1});
    p.set(1, 0, 0);
    rotateAroundZ(p, 90.0f);
    test::expectNear(p, {0, -1, 0});

    // Unlike the axis rotations above, this one takes radians and turns counterclockwise, so (1,
    // 0) becomes (0, 1).
    const Point2F r = rotatePoint2D(Point2F(1, 0), kPi / 2);
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.y, 1.0f, 1e-6f);
    Point2F four[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    rotatePoint2D(four, kPi);
    EXPECT_NEAR(four[1].y, -1.0f, 1e-6f);
    // A positive result means that the three points, taken in order, turn counterclockwise.
    EXPECT_GT(cross2D(Point2F(0, 0), Point2F(1, 0), Point2F(0, 1)), 0.0f);
}

TEST(MathUtils, RandomFunctions)
{
    mathRandom.setSeed(42);
    for (int i = 0; i < 100; ++i)
    {
        const Point2F p = randomPointInCircle(2.0f);
        // The comparison is strict, against the squared radius, so a point on the rim itself would
        // fail.
        EXPECT_LT(p.x * p.x + p.y * p.y, 4.0f);
    }
    // No point can lie strictly inside a circle of radius zero, so the centre has to be returned
    // as a case of its own; plain rejection sampling would never finish.
    EXPECT_EQ(randomPointInCircle(0.0f), Point2F(0, 0));

    const Point3F axis(0, 0, 1);
    for (int i = 0; i < 100; ++i)
    {
        const Point3F d = randomDirectionInCone(axis, 10.0f, 20.0f, 0.0f, 360.0f);
        EXPECT_NEAR(d.lenSquared(), 1.0f, 1e-4f);
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos
        // returns NaN, hence the clamp. The result is in degrees to match the cone limits of 10
        // and 20.
        const float angle = std::acos(std::clamp(mDot(d, axis), -1.0f, 1.0f)) * 180.0f / kPi;
        EXPECT_GE(angle, 10.0f - 1e-2f);
        EXPECT_LE(angle, 20.0f + 1e-2f);
    }
}

TEST(MathUtils, ClosestPoints)
{
    Point3F out;
    // The query projects to parameter 3 here and to -3 in the next call. Both are outside 0..1, so
    // the answer must be the endpoint itself, which is why these two compare exactly.
    closestPointOnSegment(out, Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(3, 1, 0));
    EXPECT_EQ(out, Point3F(1, 0, 0));
    closestPointOnSegment(out, Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(-3, 1, 0));
    EXPECT_EQ(out, Point3F(0, 0, 0));
    closestPointOnSegment(out, Point3F(0, 0, 0), Point3F(2, 0, 0), Point3F(0.5f, 1, 0));
    test::expectNear(out, {0.5f, 0, 0});

    Point3F a, b;
    // Each line is given as a point and a direction and runs both ways without end: b lies at
    // parameter -1, behind the point (0, 1, 1) that defines its line.
    closestPointsOnLines(Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 1), Point3F(0, 0, 1), a, b);
    test::expectNear(a, {0, 0, 0});
    test::expectNear(b, {0, 1, 0});
    // Parallel lines have no unique closest pair. The expected choice is the first line's own
    // point and its foot on the second: (3, 1, 0) - 1.5 * (2, 0, 0) = (0, 1, 0).
    closestPointsOnLines(Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(3, 1, 0), Point3F(2, 0, 0), a, b);
    test::expectNear(a, {0, 0, 0});
    test::expectNear(b, {0, 1, 0});
}

TEST(MathUtils, DistanceToTriangleCoversEveryRegion)
{
    const Point3F A(0, 0, 0), B(1, 0, 0), C(0, 1, 0);
    struct Case
    {
        const char* region;
        Point3F p;
        float expected;
        Point3F closest;
    };
    // One point for each region in which the closest feature changes. Distances are squared: (1,
    // 1, 0) is nearest to (0.5, 0.5, 0), which gives 0.25 + 0.25 = 0.5.
    const Case cases[] = {
        {"inside", {0.25f, 0.25f, 2}, 4.0f, {0.25f, 0.25f, 0}},
        {"beyond hypotenuse", {1, 1, 0}, 0.5f, {0.5f, 0.5f, 0}},
        {"below edge AB", {0.5f, -1, 0}, 1.0f, {0.5f, 0, 0}},
        {"left of edge AC", {-1, 0.5f, 0}, 1.0f, {0, 0.5f, 0}},
        {"vertex A", {-1, -1, 0}, 2.0f, {0, 0, 0}},
        {"vertex B", {2, -1, 0}, 2.0f, {1, 0, 0}},
        {"vertex C", {-1, 2, 0}, 2.0f, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        TriangleDistanceInfo info;
        EXPECT_NEAR(distanceToTriangle(A, B, C, c.p, &info), c.expected, 1e-5f) << c.region;
        test::expectNear(info.closest, c.closest);
        EXPECT_NEAR(info.weightA + info.weightB + info.weightC, 1.0f, 1e-6f);
    }
    // A degenerate triangle still gives a finite distance.
    const float d = distanceToTriangle(A, A, A, Point3F(0, 0, 3));
    EXPECT_NEAR(d, 9.0f, 1e-5f);

    Point3F n;
    // The normal points against (B - A) x (C - A), which is +z for these corners.
    triangleNormal(n, A, B, C);
    test::expectNear(n, {0, 0, -1});
}

// Against a reference that knows nothing of regions: the plane's foot when it
// falls inside, else the nearest of the three edges; over skewed and thin
// triangles, so every corner region and its far-edge case is reached.
TEST(MathUtils, DistanceToTriangleAgreesWithTheNearestEdgeOrFoot)
{
    // Squared distance from p to segment ab. The clamp keeps the foot between the endpoints, and a
    // segment of zero length falls back to a without dividing by zero.
    auto segmentSq = [](const Point3F& p, const Point3F& a, const Point3F& b)
    {
        const Point3F ab = b - a;
        const float len = mDot(ab, ab);
        const float u = len > 0.0f ? std::clamp(mDot(p - a, ab) / len, 0.0f, 1.0f) : 0.0f;
        const Point3F d = a + ab * u - p;
        return mDot(d, d);
    };
    auto reference = [&](const Point3F& a, const Point3F& b, const Point3F& c, const Point3F& p)
    {
        Point3F n = mCross(b - a, c - a);
        n.normalize();
        const Point3F foot = p - n * mDot(p - a, n);
        // The foot is inside when it lies on the inner side of all three edges. As n is built from
        // the same winding, the signs hold for clockwise and counterclockwise triangles alike.
        const bool inside = mDot(mCross(b - a, foot - a), n) >= 0.0f &&
                            mDot(mCross(c - b, foot - b), n) >= 0.0f &&
                            mDot(mCross(a - c, foot - c), n) >= 0.0f;
        if (inside)
            return mDot(foot - p, foot - p);
        return std::min({segmentSq(p, a, b), segmentSq(p, b, c), segmentSq(p, c, a)});
    };
    MRandomLCG random(17);
    auto coordinate = [&] { return random.randRange(-2.0f, 2.0f); };
    for (int i = 0; i < 2000; ++i)
    {
        const Point3F a(coordinate(), coordinate(), coordinate());
        const Point3F b(coordinate(), coordinate(), coordinate());
        const Point3F c(coordinate(), coordinate(), coordinate());
        // The cross product's length is twice the area. Near zero, the reference could not
        // normalize n reliably, so such slivers are skipped.
        if (mCross(b - a, c - a).length() < 0.05f)
            continue;
        // Points range over -4..4 while corners stay within -2..2, so many samples fall well
        // outside the triangle.
        const Point3F p(coordinate() * 2.0f, coordinate() * 2.0f, coordinate() * 2.0f);
        TriangleDistanceInfo info;
        const float got = distanceToTriangle(a, b, c, p, &info);
        const float expected = reference(a, b, c, p);
        // The tolerance grows with the squared distance: at 24 it allows 0.025, and near zero it
        // stays at about 0.001.
        ASSERT_NEAR(got, expected, 1e-3f * (1.0f + expected)) << i;
        // The reported closest point must itself lie at the returned distance, which ties info to
        // the return value.
        const Point3F toClosest = info.closest - p;
        ASSERT_NEAR(mDot(toClosest, toClosest), got, 1e-3f * (1.0f + got)) << i;
    }
}

TEST(MathUtils, SegmentTriangleIsOneSided)
{
    const Point3F v0(0, 0, 0), v1(1, 0, 0), v2(0, 1, 0); // normal +z
    float t = -1;
    // The segment runs against the normal and crosses z = 0 halfway, so t is a fraction of the
    // segment. The same segment reversed must miss.
    EXPECT_TRUE(intersectSegmentTriangle(Point3F(0.2f, 0.2f, 1), Point3F(0.2f, 0.2f, -1), v0, v1, v2, &t));
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FALSE(intersectSegmentTriangle(Point3F(0.2f, 0.2f, -1), Point3F(0.2f, 0.2f, 1), v0, v1, v2, &t));
    // Here x + y = 1.6 is past the hypotenuse, where the limit is 1. The next segment stops at z =
    // 2, short of the plane. Both pass nullptr for t.
    EXPECT_FALSE(
        intersectSegmentTriangle(Point3F(0.8f, 0.8f, 1), Point3F(0.8f, 0.8f, -1), v0, v1, v2, nullptr));
    EXPECT_FALSE(
        intersectSegmentTriangle(Point3F(0.2f, 0.2f, 3), Point3F(0.2f, 0.2f, 2), v0, v1, v2, nullptr));
}

TEST(MathUtils, RayQuadAndPointInQuad)
{
    // p3 is the corner opposite p0, so the corners do not follow the outline. The hits at 0.2 and
    // 0.9 lie on either side of the diagonal from p1 to p2, covering both halves.
    const Point3F p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0), p3(1, 1, 0);
    float t = -1;
    EXPECT_TRUE(intersectRayQuad(p0, p1, p2, p3, Point3F(0.2f, 0.2f, 5), Point3F(0, 0, -1), &t));
    EXPECT_FLOAT_EQ(t, 5.0f);
    EXPECT_TRUE(intersectRayQuad(p0, p1, p2, p3, Point3F(0.9f, 0.9f, 5), Point3F(0, 0, -1), &t));
    EXPECT_FLOAT_EQ(t, 5.0f);
    EXPECT_FALSE(intersectRayQuad(p0, p1, p2, p3, Point3F(1.5f, 0.5f, 5), Point3F(0, 0, -1), &t));
    EXPECT_FALSE(intersectRayQuad(p0, p1, p2, p3, Point3F(0.5f, 0.5f, 5), Point3F(0, 0, 1), &t));
    EXPECT_FALSE(intersectRayQuad(p0, p1, p2, p3, Point3F(0.5f, 0.5f, 5), Point3F(1, 0, 0), &t));

    // These corners do follow the outline, unlike those passed to intersectRayQuad.
    const Point2F quad[4] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    EXPECT_TRUE(pointInQuad2D(quad, Point2F(1, 0.5f)));
    EXPECT_FALSE(pointInQuad2D(quad, Point2F(3, 0.5f)));
    EXPECT_FALSE(pointInQuad2D(quad, Point2F(1, 2)));
}

TEST(MathUtils, SortingAndHulls)
{
    const Point2F pts[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    std::uint32_t idx[4];
    // The points stay where they are and idx receives their order by descending angle, measured
    // from 0 up to 2 pi.
    sortPointsByAngle(pts, idx, 4);
    EXPECT_EQ(idx[0], 3u); // 3 pi / 2
    EXPECT_EQ(idx[1], 2u);
    EXPECT_EQ(idx[2], 1u);
    EXPECT_EQ(idx[3], 0u);

    std::vector<Point2F> v = {{1, 2}, {0, 5}, {1, 1}};
    sortPoint2FByXY(v);
    EXPECT_EQ(v[0], Point2F(0, 5));
    EXPECT_EQ(v[1], Point2F(1, 1));

    const std::vector<Point2F> hull = convexHull2D({{1, 1}, {0, 0}, {0.5f, 0.5f}, {1, 0}, {0, 1}});
    // The hull starts at the smallest x, then y, drops the inner point and repeats its first point
    // at the end. A single point is returned without that repeat, and two points give there and
    // back.
    const std::vector<Point2F> expected = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    EXPECT_EQ(hull, expected);
    EXPECT_EQ(convexHull2D({{3, 4}}), std::vector<Point2F>({{3, 4}}));
    EXPECT_EQ(convexHull2D({{3, 4}, {1, 1}}), std::vector<Point2F>({{1, 1}, {3, 4}, {1, 1}}));
    EXPECT_TRUE(convexHull2D({}).empty());
}

TEST(MathUtils, NaNInputsTerminate)
{
    std::vector<Point2F> pts;
    // NaN compares false with everything, so an ordinary coordinate comparison no longer gives the
    // strict weak ordering that std::sort requires. Index 0 has NaN in both coordinates, others in
    // one or none.
    for (int i = 0; i < 64; ++i)
        pts.emplace_back(i % 3 == 0 ? NAN : float(i), i % 5 == 0 ? NAN : float(i * 7 % 11));
    const std::vector<Point2F> hull = convexHull2D(pts);
    EXPECT_LE(hull.size(), 2 * pts.size());
    std::vector<std::uint32_t> idx(pts.size());
    sortPointsByAngle(pts.data(), idx.data(), std::uint32_t(pts.size()));
    // No angular order is defined for NaN, so the check is only that each index from 0 to 63 still
    // appears exactly once.
    std::sort(idx.begin(), idx.end());
    for (std::uint32_t i = 0; i < idx.size(); ++i)
        EXPECT_EQ(idx[i], i);
}
