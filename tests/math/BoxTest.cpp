/*
 * Checks box, oriented box, sphere and rectangle geometry against results that can be worked out
 * by hand. The line and box overlap tests run tables of cases through one call, while the others
 * state their expectations directly. Each test builds its own shapes, so no state passes between
 * them and their order is free.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mOrientedBox.h"
#include "math/mRect.h"
#include "math/mSphere.h"
#include "mathTestUtil.h"

// The hit parameter is the fraction of the segment at which it enters the box: from x = -1 to 2
// the face x = 0 is reached after 1 of 3 units, so t is 1/3 and the normal points to -x. A start
// inside gives t = 0 and a zero normal. The last row misses because y leaves the box at t = 0.5,
// before x enters it at t = 2/3.
TEST(Box3F, CollideLine)
{
    const Box3F unit(0, 0, 0, 1, 1, 1);
    struct Case
    {
        Point3F start, end;
        bool hit;
        float t;
        Point3F normal;
    };
    const Case cases[] = {
        {{-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, true, 1.0f / 3.0f, {-1, 0, 0}},
        {{2, 0.5f, 0.5f}, {-1, 0.5f, 0.5f}, true, 1.0f / 3.0f, {1, 0, 0}},
        {{0.5f, 0.5f, 0.5f}, {3, 3, 3}, true, 0.0f, {0, 0, 0}},
        {{0.5f, 0.5f, 3}, {0.5f, 0.5f, -1}, true, 0.5f, {0, 0, 1}},
        {{-1, 2, 0.5f}, {2, 2, 0.5f}, false, 0, {}},
        {{-3, 0.5f, 0.5f}, {-2, 0.5f, 0.5f}, false, 0, {}},
        {{-1, -1, 0.5f}, {0.5f, 3, 0.5f}, false, 0, {}},
    };
    for (const Case& c : cases)
    {
        // Both outputs start with values that no row expects, so a hit that leaves one unwritten
        // fails. After a miss their contents are not checked.
        float t = -1.0f;
        Point3F n(9, 9, 9);
        ASSERT_EQ(unit.collideLine(c.start, c.end, &t, &n), c.hit) << c.start.x << " " << c.end.x;
        // The form without outputs must give the same answer as the full one.
        EXPECT_EQ(unit.collideLine(c.start, c.end), c.hit);
        if (c.hit)
        {
            EXPECT_NEAR(t, c.t, 1e-6f);
            EXPECT_EQ(n, c.normal);
        }
    }
}

TEST(Box3F, CornersBoundsAndDistance)
{
    const Box3F b(0, 0, 0, 1, 2, 3);
    // Corner numbers do not count up through the axes in binary: 0 is max x with min y and z, and
    // 5 is the maximum corner. Index 8, past the eight corners, gives the minimum corner.
    EXPECT_EQ(b.getCorner(0), Point3F(1, 0, 0));
    EXPECT_EQ(b.getCorner(5), Point3F(1, 2, 3));
    EXPECT_EQ(b.getCorner(7), Point3F(0, 2, 0));
    EXPECT_EQ(b.getCorner(8), Point3F(0, 0, 0));
    EXPECT_FLOAT_EQ(b.getDiagonalLength(), std::sqrt(14.0f));
    const Sphere3F s = b.getBoundingSphere();
    test::expectNear(s.center, {0.5f, 1, 1.5f});
    EXPECT_FLOAT_EQ(s.radius, std::sqrt(14.0f) / 2);
    // A point inside has distance 0. The next one is 1 outside in x, 2 outside in y and within the
    // z range, giving 1 + 4 = 5.
    EXPECT_EQ(b.squaredDistanceTo(Point3F(0.5f, 1, 1)), 0.0f);
    EXPECT_EQ(b.squaredDistanceTo(Point3F(-1, 4, 1)), 5.0f);

    const Point3F pts[] = {{1, 5, -2}, {-3, 0, 4}, {0, 1, 0}};
    Box3F e;
    // The result takes the least and greatest value per axis, so its corners need not be input
    // points: x comes from -3 and 1, y from 0 and 5, z from -2 and 4.
    e.enclosePoints(pts, 3);
    EXPECT_EQ(e, Box3F(-3, 0, -2, 1, 5, 4));
}

// The matrix places and turns the other box, while its half extents are passed separately.
// Unrotated, a centre at 1.7 with half width 0.6 begins at 1.1, beyond the unit box's face at 1;
// at 1.5 it begins at 0.9 and overlaps.
TEST(Box3F, OverlapsOrientedBox)
{
    const Box3F unit(-1, -1, -1, 1, 1, 1);
    struct Case
    {
        Point3F euler, position, half;
        bool overlaps;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, true},
        {{0, 0, 0}, {1.7f, 0, 0}, {0.6f, 1, 1}, false},
        {{0, 0, 0}, {1.5f, 0, 0}, {0.6f, 1, 1}, true},
        // Rotated 45 degrees about z the other box reaches sqrt(2) along x.
        {{0, 0, 0.785398f}, {2.3f, 0, 0}, {1, 1, 1}, true},
        {{0, 0, 0.785398f}, {2.5f, 0, 0}, {1, 1, 1}, false},
        {{0, 0, 0.785398f}, {2.5f, 2.5f, 0}, {1, 0.1f, 1}, false},
        // A thin box tilted about two axes beside an edge.
        {{0.785398f, 0, 0.785398f}, {2.2f, 2.2f, 0}, {1, 0.05f, 0.05f}, false},
    };
    for (const Case& c : cases)
    {
        const MatrixF m(c.euler, c.position);
        EXPECT_EQ(unit.overlapsOrientedBox(c.half, m), c.overlaps) << c.position.x << " " << c.half.x;
    }
}

TEST(OrientedBox, CornersAndContainment)
{
    OrientedBox ob;
    MatrixF m(Point3F(0, 0, 0), Point3F(10, 0, 0));
    // The vector holds full sizes, so 2, 4, 6 reach 1, 2 and 3 from the centre at x = 10.
    ob.set(m, Point3F(2, 4, 6));
    EXPECT_EQ(ob.getPoint(0), Point3F(11, -2, -3));
    EXPECT_EQ(ob.getPoint(5), Point3F(11, 2, 3));
    // A point exactly on the corner counts as contained.
    EXPECT_TRUE(ob.isContained(Point3F(11, 2, 3)));
    EXPECT_FALSE(ob.isContained(Point3F(11.01f, 0, 0)));

    // The box need not be centred on its origin: its own centre (1, 1, 1) is carried by the matrix
    // to (11, 1, 1).
    ob.set(m, Box3F(0, 0, 0, 2, 2, 2));
    test::expectNear(ob.getCenter(), {11, 1, 1});
    test::expectNear(ob.getHalfExtents(), {1, 1, 1});
}

TEST(Sphere3F, IntersectsLine)
{
    const Sphere3F s(Point3F(0, 5, 0), 1.0f);
    EXPECT_TRUE(s.intersectsLine(Point3F(0, 0, 0), Point3F(0, 1, 0)));   // end only gives the direction
    EXPECT_FALSE(s.intersectsLine(Point3F(0, 0, 0), Point3F(0, -1, 0))); // behind
    EXPECT_FALSE(s.intersectsLine(Point3F(2, 0, 0), Point3F(2, 1, 0)));
    EXPECT_TRUE(s.intersectsLine(Point3F(0, 5, 0), Point3F(0, 6, 0))); // from inside
}

TEST(RectI, ClipTo)
{
    // A rectangle is a position and an extent: spans 0 to 10 and 5 to 15 share 5 to 10, which
    // leaves position 5 and extent 5.
    RectI r(0, 0, 10, 10);
    EXPECT_TRUE(r.clipTo(RectI(5, 5, 10, 10)));
    EXPECT_EQ(r, RectI(5, 5, 5, 5));
    RectI d(0, 0, 4, 4);
    EXPECT_FALSE(d.clipTo(RectI(10, 0, 4, 4)));
    // A failed clip still changes the rectangle, leaving a width below 1, so a caller that needs
    // the old one must keep a copy.
    EXPECT_LT(d.extent.x, 1);
}
