// The typed Catmull-Rom spline: arc-length node times, the end segments'
// own measure, evaluation through the nodes, clamping outside the curve.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "math/mPoint3.h"
#include "util/catmullRom.h"

namespace
{
/// A record of five floats, as the wider road nodes are.
struct WideValue
{
    Point3F position;
    float width;
    float depth;
};

// Callers pass a braced list, which becomes a temporary vector that is gone before the spline is
// evaluated, so the tests rely on the spline not reading the caller's points later.
void initThrough(CatmullRom<Point3F>& spline, const std::vector<Point3F>& points)
{
    spline.initialize(static_cast<std::uint32_t>(points.size()), points.data());
}
} // namespace

TEST(CatmullRom, ArcLengthTimesOfFourPointsOnALine)
{
    std::vector<Point3F> points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    CatmullRom<Point3F> spline;
    spline.initialize(4, points.data());
    // The points are evenly spaced, yet the three segments measure 0.5, 1.0 and 0.2362: the end
    // segments have no neighbour beyond the curve and follow a different measure from the inner
    // one.
    EXPECT_NEAR(spline.getSegmentLength(0, 0.0f, 1.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(spline.getSegmentLength(1, 0.0f, 1.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(spline.getSegmentLength(2, 0.0f, 1.0f), 0.2362f, 1e-4f);
    // Each time is the length up to the node divided by the total, 0.5 + 1.0 + 0.2362 = 1.7362.
    // Node 1 gives 0.5 / 1.7362 = 0.2880 and node 2 gives 1.5 / 1.7362 = 0.8639.
    const float times[4] = {0.0f, 0.2880f, 0.8639f, 1.0f};
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(spline.getTime(i), times[i], 1e-4f) << i;
    EXPECT_NEAR(spline.getLength(0.0f, 1.0f), spline.getLength(), 1e-5f);
    // The curve passes through every node, interior knots included.
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(spline.evaluate(spline.getTime(i)).x, float(i), 1e-5f) << i;
}

TEST(CatmullRom, EndSegmentsAndDegenerateCurves)
{
    CatmullRom<Point3F> two;
    const Point3F ends[2] = {{0, 0, 0}, {1, 0, 0}};
    two.initialize(2, ends);
    EXPECT_NEAR(two.getLength(), 0.6146f, 1e-4f);
    EXPECT_EQ(two.getTime(0), 0.0f);
    EXPECT_EQ(two.getTime(1), 1.0f);

    CatmullRom<Point3F> same;
    const Point3F here[3] = {{4, 5, 6}, {4, 5, 6}, {4, 5, 6}};
    same.initialize(3, here);
    EXPECT_EQ(same.getLength(), 0.0f);
    // Coincident nodes give a total length of zero, so dividing by it would yield NaN. Every node
    // time must be exactly 0 instead, the last one included.
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(same.getTime(i), 0.0f);
    EXPECT_EQ(same.getLength(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(same.evaluate(0.0f).x, 4.0f);
    EXPECT_EQ(same.evaluate(0.5f).z, 6.0f);

    CatmullRom<Point3F> one;
    // A single node has no segment at all; any parameter must then give back that node.
    one.initialize(1, here);
    EXPECT_EQ(one.getTime(0), 0.0f);
    EXPECT_EQ(one.evaluate(0.7f).y, 5.0f);

    // initialize replaces what was there; clear empties it.
    two.initialize(3, here);
    EXPECT_EQ(two.getCount(), 3u);
    two.clear();
    EXPECT_EQ(two.getCount(), 0u);
    EXPECT_TRUE(two.getValues().empty());
}

TEST(CatmullRom, ParametersOutsideTheCurveClamp)
{
    CatmullRom<Point3F> spline;
    initThrough(spline, {{0, 0, 0}, {2, 1, 0}, {4, 0, 3}});
    struct Case
    {
        float t;
        Point3F expected;
    };
    // The comparisons below are exact: at or beyond either end the node itself comes back, not a
    // value rounded by the curve arithmetic.
    const Case cases[] = {{-3.0f, {0, 0, 0}}, {0.0f, {0, 0, 0}}, {1.0f, {4, 0, 3}}, {7.5f, {4, 0, 3}}};
    for (const Case& c : cases)
    {
        const Point3F p = spline.evaluate(c.t);
        EXPECT_EQ(p.x, c.expected.x) << c.t;
        EXPECT_EQ(p.y, c.expected.y) << c.t;
        EXPECT_EQ(p.z, c.expected.z) << c.t;
    }
    // Local parameters clamp after the order test.
    EXPECT_FLOAT_EQ(spline.getSegmentLength(1, -2.0f, 5.0f), spline.getSegmentLength(1, 0.0f, 1.0f));
    // A start after the end measures 0, not a negative length, and the next line holds an empty
    // range to the same result.
    EXPECT_EQ(spline.getSegmentLength(1, 0.8f, 0.2f), 0.0f);
    EXPECT_EQ(spline.getSegmentLength(0, 0.5f, 0.5f), 0.0f);
}

TEST(CatmullRom, EveryFloatOfAWiderRecordIsInterpolated)
{
    const WideValue values[3] = {{{0, 0, 0}, 2.0f, 1.0f}, {{1, 0, 0}, 4.0f, 1.0f}, {{2, 0, 0}, 6.0f, 1.0f}};
    CatmullRom<WideValue> spline;
    spline.initialize(3, values);
    const WideValue middle = spline.evaluate(spline.getTime(1));
    EXPECT_NEAR(middle.width, 4.0f, 1e-5f);
    // Halfway in time between nodes 0 and 1 the width must lie strictly between 2 and 4. The depth
    // is 1 at all three nodes, so it has to stay 1 between them as well.
    const WideValue between = spline.evaluate((spline.getTime(0) + spline.getTime(1)) / 2.0f);
    EXPECT_GT(between.width, 2.0f);
    EXPECT_LT(between.width, 4.0f);
    EXPECT_NEAR(between.depth, 1.0f, 1e-5f);
    // Lengths use the position alone.
    CatmullRom<Point3F> positions;
    initThrough(positions, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    EXPECT_FLOAT_EQ(spline.getLength(), positions.getLength());
}
