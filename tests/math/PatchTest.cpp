/*
 * Checks a quadratic curve patch, the inverse mapping of a bilinear quad and a bilinear surface at
 * points that can be worked out by hand. The curve can evaluate points stored in the patch or a
 * set passed to calc, and both routes refuse fewer than three points with a logged error. A quad
 * lookup that finds nothing reports FLT_MAX in both coordinates.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "math/mBilinear.h"
#include "math/mSplinePatch.h"
#include "mathTestUtil.h"
#include "support/logCapture.h"

TEST(QuadPatch, EvaluatesThroughFirstAndLastPoint)
{
    SplCtrlPts pts;
    pts.addPoint(Point3F(0, 0, 0));
    pts.addPoint(Point3F(1, 0, 0));
    pts.addPoint(Point3F(1, 1, 0));
    QuadPatch patch;
    patch.submitControlPoints(pts);
    Point3F out;
    ASSERT_TRUE(patch.evaluate(0.5f, out));
    // Fits p0 + t * (p1 - p0) + t^2 * (p2 - p1): 0.5 * (1, 0, 0) + 0.25 * (0, 1, 0). A Bezier
    // curve would give (0.75, 0.25, 0) instead.
    test::expectNear(out, {0.5f, 0.25f, 0});
    ASSERT_TRUE(patch.evaluate(1.0f, out));
    test::expectNear(out, {1, 1, 0});

    // Changing a point after submission must reach the next evaluate, so nothing derived from the
    // old points may linger.
    patch.setControlPoint(Point3F(2, 2, 0), 2);
    ASSERT_TRUE(patch.evaluate(1.0f, out));
    test::expectNear(out, {2, 2, 0});

    SplCtrlPts other;
    other.setPoint(Point3F(0, 0, 1), 0);
    other.setPoint(Point3F(0, 0, 2), 1);
    other.setPoint(Point3F(0, 0, 3), 2);
    // calc works on the points it is handed, so the result has nothing of the patch's own curve.
    ASSERT_TRUE(patch.calc(other, 1.0f, out));
    test::expectNear(out, {0, 0, 3});
}

TEST(QuadPatch, RefusesFewerThanThreePoints)
{
    test::LogCapture log;
    QuadPatch patch;
    // A marker value: refused calls must leave the output untouched, which the last check
    // confirms.
    Point3F out(7, 7, 7);
    EXPECT_FALSE(patch.evaluate(0.5f, out));
    patch.setControlPoint(Point3F(1, 0, 0), 0);
    EXPECT_FALSE(patch.evaluate(0.5f, out));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "QuadPatch::evaluate - a quadratic patch needs three control points"));

    SplCtrlPts two;
    two.addPoint(Point3F(0, 0, 0));
    two.addPoint(Point3F(1, 0, 0));
    EXPECT_FALSE(patch.calc(two, 0.5f, out));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "QuadPatch::calc - a quadratic patch needs three control points, got 2"));
    EXPECT_EQ(out, Point3F(7, 7, 7));
}

TEST(BilinearQuad, FindUV)
{
    struct Case
    {
        Point2F corners[4];
        Point2F point;
        Point2F expected;
    };
    const Point2F miss(FLT_MAX, FLT_MAX);
    // Corners follow the outline as uv (0, 0), (1, 0), (1, 1), (0, 1). In the skewed quad, uv
    // (0.5, 0.5) is the mean of the corners: (5 / 4, 3 / 4).
    const Case cases[] = {
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0.25f, 0.75f}, {0.25f, 0.75f}},
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {2, 0.5f}, miss},
        {{{0, 0}, {2, 0}, {3, 2}, {0, 1}}, {1.25f, 0.75f}, {0.5f, 0.5f}},
        {{{0, 0}, {2, 0}, {3, 2}, {0, 1}}, {-1, 0.5f}, miss},
        // Degenerate quads map nothing.
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {1, 0}, miss},
        {{{1, 1}, {1, 1}, {1, 1}, {1, 1}}, {1, 1}, miss},
    };
    for (const Case& c : cases)
    {
        BilinearQuad q;
        q.set(c.corners[0], c.corners[1], c.corners[2], c.corners[3]);
        const Point2F uv = q.findUV(c.point);
        EXPECT_NEAR(uv.x, c.expected.x, 1e-4f) << c.point.x << "," << c.point.y;
        EXPECT_NEAR(uv.y, c.expected.y, 1e-4f) << c.point.x << "," << c.point.y;
    }
}

TEST(BilinearPatch3F, Evaluate)
{
    BilinearPatch3F p;
    // The third corner is lifted out of the plane, so height is u * v and the centre sits at 0.25.
    p.set(Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(1, 1, 1), Point3F(0, 1, 0));
    test::expectNear(p.evaluate(0, 0), {0, 0, 0});
    test::expectNear(p.evaluate(1, 0), {1, 0, 0});
    test::expectNear(p.evaluate(1, 1), {1, 1, 1});
    test::expectNear(p.evaluate(0, 1), {0, 1, 0});
    test::expectNear(p.evaluate(0.5f, 0.5f), {0.5f, 0.5f, 0.25f});
}
