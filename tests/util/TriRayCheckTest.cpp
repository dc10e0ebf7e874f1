/*
 * Checks the ray and triangle intersection with a table of hits and misses, then with a slanted
 * triangle whose hit point is built from known weights. The direction is not normalised: its
 * length is the reach of the ray, and t is the fraction of it travelled, from 0 to 1 with both
 * ends included. The other two results are the weights of the second and third corner.
 */
#include <gtest/gtest.h>

#include "util/triRayCheck.h"

namespace
{
// One row of the table. u belongs to corner b and v to corner c, which leaves 1 - u - v for a. For
// a miss t, u and v are placeholders that are not compared.
struct RayCase
{
    const char* name;
    Point3F origin;
    Point3F direction;
    Point3F a, b, c;
    bool hit;
    float t;
    float u;
    float v;
};

// The triangle in the plane z = 0 with corners (0,0), (1,0), (0,1) unless noted.
const Point3F A{0, 0, 0};
const Point3F B{1, 0, 0};
const Point3F C{0, 1, 0};
} // namespace

TEST(TriRayCheck, CasesTable)
{
    // In the first row z runs from 1 by -2, so it reaches 0 at t = 0.5 above (0.25, 0.25). Half
    // that reach in the fourth row would need t = 2, a miss. Both faces and the edges count as
    // hits; a ray within the plane and a triangle without area do not. The last row reaches corner
    // A at t = 1, where u and v are 0.
    const RayCase cases[] = {
        {"front face, halfway", {0.25f, 0.25f, 1}, {0, 0, -2}, A, B, C, true, 0.5f, 0.25f, 0.25f},
        {"ends exactly on the triangle", {0.25f, 0.25f, 1}, {0, 0, -1}, A, B, C, true, 1.0f, 0.25f, 0.25f},
        {"starts on the triangle", {0.25f, 0.25f, 0}, {0, 0, -1}, A, B, C, true, 0.0f, 0.25f, 0.25f},
        {"would reach it beyond its end", {0.25f, 0.25f, 1}, {0, 0, -0.5f}, A, B, C, false, 0, 0, 0},
        {"behind the plane, pointing away", {0.25f, 0.25f, -1}, {0, 0, -2}, A, B, C, false, 0, 0, 0},
        {"back face", {0.25f, 0.25f, -1}, {0, 0, 2}, A, B, C, true, 0.5f, 0.25f, 0.25f},
        {"lies in the plane", {-1, 0.25f, 0}, {3, 0, 0}, A, B, C, false, 0, 0, 0},
        {"on edge ab (v = 0)", {0.5f, 0, 1}, {0, 0, -2}, A, B, C, true, 0.5f, 0.5f, 0},
        {"on edge ac (u = 0)", {0, 0.5f, 1}, {0, 0, -2}, A, B, C, true, 0.5f, 0, 0.5f},
        {"on edge bc (u + v = 1)", {0.5f, 0.5f, 1}, {0, 0, -2}, A, B, C, true, 0.5f, 0.5f, 0.5f},
        {"on edge bc, back face", {0.5f, 0.5f, -1}, {0, 0, 2}, A, B, C, true, 0.5f, 0.5f, 0.5f},
        {"outside past bc", {0.6f, 0.6f, 1}, {0, 0, -2}, A, B, C, false, 0, 0, 0},
        {"outside, negative u", {-0.1f, 0.5f, 1}, {0, 0, -2}, A, B, C, false, 0, 0, 0},
        {"two equal corners", {0.25f, 0, 1}, {0, 0, -2}, A, B, B, false, 0, 0, 0},
        {"three equal corners", {0, 0, 1}, {0, 0, -2}, A, A, A, false, 0, 0, 0},
        {"slanted, through a corner", {2, 2, 2}, {-2, -2, -2}, A, B, C, true, 1.0f, 0, 0},
    };
    for (const RayCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No expected value is near -7, so a hit that fails to set a result is noticed.
        float t = -7.0f;
        Point2F bary(-7.0f, -7.0f);
        const bool hit = intersectRayTriangle(c.origin, c.direction, c.a, c.b, c.c, t, bary);
        EXPECT_EQ(hit, c.hit);
        if (hit && c.hit)
        {
            EXPECT_NEAR(t, c.t, 1e-6f);
            EXPECT_NEAR(bary.x, c.u, 1e-6f);
            EXPECT_NEAR(bary.y, c.v, 1e-6f);
        }
    }
}

TEST(TriRayCheck, HitPointIsTheBarycentricPoint)
{
    const Point3F a{1, 2, 3}, b{4, -1, 2}, c{-2, 0, 5};
    const Point3F origin{0, 0, -4};
    // The weights add up to 1, so the target lies inside the triangle, at about (0.4, 0.1, 3.7).
    const Point3F target = a * 0.2f + b * 0.3f + c * 0.5f;
    // The ray reaches a quarter beyond the target, so the hit is expected at t = 1 / 1.25 = 0.8.
    const Point3F direction = (target - origin) * 1.25f;
    float t = 0;
    Point2F bary;
    ASSERT_TRUE(intersectRayTriangle(origin, direction, a, b, c, t, bary));
    EXPECT_NEAR(t, 0.8f, 1e-5f);
    EXPECT_NEAR(bary.x, 0.3f, 1e-5f);
    EXPECT_NEAR(bary.y, 0.5f, 1e-5f);
}
