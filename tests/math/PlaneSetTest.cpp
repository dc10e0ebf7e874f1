/*
 * Checks how planes, sets of planes and a view frustum sort oriented boxes, boxes and spheres into
 * in front (1), across (0) and behind (-1). The first test fixes that answer for a single plane.
 * The later ones combine planes, where one plane with the shape fully behind it settles the
 * result, and then repeat the idea on a frustum. The octant test stands apart: it ties a
 * direction's signs to a box corner number.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "math/mBox.h"
#include "math/mOrientedBox.h"
#include "math/mPlaneSet.h"
#include "math/mSphere.h"
#include "math/viewFrustum.h"

namespace
{
/// A unit cube at (x, 0, 0), turned 45 degrees about z when turned is set:
/// its reach along x is then sqrt(2) / 2 instead of 1 / 2.
OrientedBox cubeAt(float x, bool turned)
{
    MatrixF m(true);
    if (turned)
        m.set(Point3F(0.0f, 0.0f, std::numbers::pi_v<float> / 4));
    // The position is written after the turn, so it holds whatever the turn puts in the matrix.
    m.setPosition(Point3F(x, 0.0f, 0.0f));
    OrientedBox box;
    // The size is the full edge length, so an unturned cube reaches 0.5 to either side of x.
    box.set(m, Point3F(1.0f, 1.0f, 1.0f));
    return box;
}
} // namespace

TEST(PlaneSet, PlanesClassifyOrientedBoxesAndSpheres)
{
    const Plane3F plane(1.0f, 0.0f, 0.0f, 0.0f); // x = 0, in front towards +x
    struct Case
    {
        float x;
        bool turned;
        int expected;
    };
    // At 0.6 the flat cube starts at x = 0.1 and is in front, but turned it reaches back to 0.6 -
    // 0.707 = -0.107 and is across. At 0.75 even the turned cube clears the plane by 0.043. At 0.5
    // the flat cube touches the plane, which counts as across.
    for (const Case& c :
         {Case{0.6f, false, 1}, Case{0.6f, true, 0}, Case{0.75f, true, 1}, Case{-0.6f, false, -1},
          Case{-0.6f, true, 0}, Case{0.0f, false, 0}, Case{0.5f, false, 0}})
        EXPECT_EQ(plane.classifyOrientedBox(cubeAt(c.x, c.turned)), c.expected) << c.x << " " << c.turned;

    // A sphere just touching the plane is across it.
    EXPECT_EQ(plane.classifySphere(Sphere3F(Point3F(2, 0, 0), 1.0f)), 1);
    EXPECT_EQ(plane.classifySphere(Sphere3F(Point3F(1, 0, 0), 1.0f)), 0);
    EXPECT_EQ(plane.classifySphere(Sphere3F(Point3F(-1, 0, 0), 1.0f)), 0);
    EXPECT_EQ(plane.classifySphere(Sphere3F(Point3F(-2, 0, 0), 1.0f)), -1);
}

TEST(PlaneSet, SetsAnswerOutsideFirstAndContainEverythingWhenEmpty)
{
    // The slab 0 <= x <= 10.
    const Plane3F slab[] = {{1, 0, 0, 0}, {-1, 0, 0, 10}};
    // The second plane measures 10 - x, so both planes face into the slab and a point inside is in
    // front of both.
    const PlaneSet set(slab, 2);
    EXPECT_EQ(set.testPotentialIntersection(cubeAt(5, true)), 1);
    // This cube spans 9.5 to 10.5: in front of the first plane but across the second, so the set
    // answers 0.
    EXPECT_EQ(set.testPotentialIntersection(cubeAt(10, false)), 0);
    // The cube is behind the first plane and in front of the second; being behind one is enough
    // for -1.
    EXPECT_EQ(set.testPotentialIntersection(cubeAt(-3, false)), -1);
    EXPECT_TRUE(set.isContained(cubeAt(5, false)));
    EXPECT_FALSE(set.isContained(cubeAt(0.2f, false)));
    // No plane limits y or z, so the size of the box there does not matter.
    EXPECT_TRUE(set.isContained(Box3F(1, -100, -100, 9, 100, 100)));
    EXPECT_FALSE(set.isContained(Box3F(1, 0, 0, 11, 1, 1)));
    EXPECT_TRUE(set.isContained(Sphere3F(Point3F(5, 0, 0), 4.0f)));
    EXPECT_FALSE(set.isContained(Sphere3F(Point3F(5, 0, 0), 6.0f)));

    // With no planes nothing can reject a shape, so even huge ones are contained.
    const PlaneSet empty;
    EXPECT_EQ(empty.testPotentialIntersection(cubeAt(1e6f, true)), 1);
    EXPECT_TRUE(empty.isContained(Box3F(-1e9f, -1e9f, -1e9f, 1e9f, 1e9f, 1e9f)));
    EXPECT_TRUE(empty.isContained(Sphere3F(Point3F(), 1e9f)));
}

TEST(PlaneSet, OctantPicksTheCornerTheDirectionPointsTo)
{
    const Box3F box(-1, -2, -3, 1, 2, 3);
    struct Case
    {
        Point3F direction;
        std::uint32_t octant;
    };
    // The numbers do not follow the signs as plain bits, so they are listed in full. A zero
    // component counts as negative: (0, 0, 0) gives 3, as (-1, -1, -1) does.
    for (const Case& c : {Case{{1, 1, 1}, 5}, Case{{1, 1, -1}, 4}, Case{{1, -1, 1}, 1}, Case{{1, -1, -1}, 0},
                          Case{{-1, 1, 1}, 6}, Case{{-1, 1, -1}, 7}, Case{{-1, -1, 1}, 2},
                          Case{{-1, -1, -1}, 3}, Case{{0, 0, 0}, 3}})
    {
        const std::uint32_t octant = MathUtils::octant(c.direction);
        EXPECT_EQ(octant, c.octant);
        const Point3F corner = box.getCorner(octant);
        EXPECT_EQ(corner.x, c.direction.x > 0 ? 1.0f : -1.0f);
        EXPECT_EQ(corner.y, c.direction.y > 0 ? 2.0f : -2.0f);
        EXPECT_EQ(corner.z, c.direction.z > 0 ? 3.0f : -3.0f);
    }
}

TEST(PlaneSet, FrustumTestsOrientedBoxesAndSpheres)
{
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 1.0f, 100.0f, MatrixF(true));
    OrientedBox ahead;
    MatrixF at(true);
    at.setPosition(Point3F(0, 50, 0));
    ahead.set(at, Point3F(2, 2, 2));
    EXPECT_EQ(frustum.testPotentialIntersection(ahead), 1);
    EXPECT_FALSE(frustum.isOrientedBoxOutside(ahead));
    at.setPosition(Point3F(0, -50, 0));
    OrientedBox behind;
    behind.set(at, Point3F(2, 2, 2));
    EXPECT_EQ(frustum.testPotentialIntersection(behind), -1);
    EXPECT_TRUE(frustum.isOrientedBoxOutside(behind));
    // The box spans y = 99 to 101 around the far plane at 100.
    at.setPosition(Point3F(0, 100, 0));
    OrientedBox acrossFar;
    acrossFar.set(at, Point3F(2, 2, 2));
    EXPECT_EQ(frustum.testPotentialIntersection(acrossFar), 0);

    EXPECT_FALSE(frustum.isSphereOutside(Sphere3F(Point3F(0, 50, 0), 1.0f)));
    EXPECT_TRUE(frustum.isSphereOutside(Sphere3F(Point3F(0, 200, 0), 1.0f)));
    // The centre is past the far plane, but the sphere reaches back to 99.5 and so is not outside.
    EXPECT_FALSE(frustum.isSphereOutside(Sphere3F(Point3F(0, 100.5f, 0), 1.0f)));
}
