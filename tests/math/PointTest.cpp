/*
 * Checks point lengths, normalising, interpolation and products in single and double precision,
 * with care for the cut-off below which a vector counts as zero.
 */
#include <gtest/gtest.h>

#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "mathTestUtil.h"

TEST(Point3F, LengthTreatsTinyComponentsAsZero)
{
    struct Case
    {
        Point3F p;
        float expected;
    };
    // Three components of 0.01 have a true length of about 0.0173 yet give 0, because the cut-off
    // looks at components, not at the length. Just above it, 0.0101 counts in full.
    const Case cases[] = {
        {{0.01f, 0.01f, 0.01f}, 0.0f},
        {{0.0101f, 0, 0}, 0.0101f},
        {{3, 4, 0}, 5.0f},
        {{0, 0, 0}, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.p.length(), c.expected);
}

TEST(Point3F, NormalizeSafeLeavesTinyVectors)
{
    Point3F tiny(0.005f, 0, 0);
    tiny.normalizeSafe();
    EXPECT_EQ(tiny, Point3F(0.005f, 0, 0));
    Point3F big(0, 0, 7);
    big.normalizeSafe();
    EXPECT_EQ(big, Point3F(0, 0, 1));
}

TEST(Point3D, DoublePrecisionOperations)
{
    Point3D p(0, 3, 4);
    p.normalize();
    EXPECT_DOUBLE_EQ(p.y, 0.6);
    // The vector is (0, 0.6, 0.8) by now, so rescaling to length 10 makes z 8.
    p.normalize(10.0);
    EXPECT_DOUBLE_EQ(p.z, 8.0);
    Point3D q;
    q.interpolate(Point3D(0, 0, 0), Point3D(2, 4, 6), 0.5);
    EXPECT_EQ(q, Point3D(1, 2, 3));
    Point2D r;
    r.interpolate(Point2D(0, 0), Point2D(4, 8), 0.25);
    EXPECT_EQ(r, Point2D(1, 2));
}

TEST(Point3F, CrossAndDot)
{
    EXPECT_EQ(mCross(Point3F(1, 0, 0), Point3F(0, 1, 0)), Point3F(0, 0, 1));
    EXPECT_EQ(mDot(Point3F(1, 2, 3), Point3F(4, 5, 6)), 32.0f);
}
