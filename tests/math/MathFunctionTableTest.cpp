/*
 * Checks the global table of math functions: which implementations it holds, and what its entries
 * and the point and matrix methods return for small inputs. The first test compares the table
 * before and after the standard functions are installed. The others work on local values with
 * results that can be followed by hand.
 */
#include <gtest/gtest.h>

#include "math/mMathFn.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint2.h"
#include "mathTestUtil.h"

TEST(MathFunctionTable, HoldsStandardVersionsFromLoadAndAfterInstall)
{
    // The copy must be taken before the install call, or it could not show that the table was
    // already filled at load.
    const MathFunctionTable before = gMathFunctions;
    EXPECT_EQ(before.matrixMultiply, &MathStd::matrixMultiply);
    // Both multiply entries point to the same standard function.
    EXPECT_EQ(before.matrixMultiply2, &MathStd::matrixMultiply);
    EXPECT_EQ(before.eulerPosToMatrix, &MathStd::eulerPosToMatrix);
    installStandardMathFunctions();
    const auto* a = reinterpret_cast<const unsigned char*>(&before);
    const auto* b = reinterpret_cast<const unsigned char*>(&gMathFunctions);
    // Comparing bytes covers the whole table, including entries not named above.
    EXPECT_TRUE(std::equal(a, a + sizeof(MathFunctionTable), b));
}

// A zero vector has no direction, so normalize gives +z in its place; (0, 3, 4) has length 5 and
// becomes (0, 0.6, 0.8).
TEST(MathFunctionTable, NormalizePoint3FSubstitutesUpForZero)
{
    struct Case
    {
        Point3F in, expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}},
        {{0, 3, 4}, {0, 0.6f, 0.8f}},
        {{-2, 0, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Point3F p = c.in;
        p.normalize();
        test::expectNear(p, c.expected);
    }
}

// The form with a length differs from the plain one: a zero vector becomes NaN, so callers that
// may hold one must test first.
TEST(MathFunctionTable, NormalizeToLengthHasNoZeroTest)
{
    Point3F p(0, 3, 4);
    p.normalize(10.0f);
    test::expectNear(p, {0, 6, 8});
    Point3F zero(0, 0, 0);
    zero.normalize(1.0f);
    EXPECT_TRUE(std::isnan(zero.x));
    Point2F q(3, 4);
    q.normalize();
    EXPECT_FLOAT_EQ(q.x, 0.6f);
    q.normalize(5.0f);
    EXPECT_FLOAT_EQ(q.y, 4.0f);
}

TEST(MathFunctionTable, MatrixScaleMultipliesFirstThreeColumnsOfEveryRow)
{
    MatrixF m;
    // Starting from ones, each element ends up equal to the factor applied to it. The fourth
    // column stays 1, while the fourth row is scaled like the others.
    for (int i = 0; i < 16; ++i)
        m[i] = 1.0f;
    m.scale(Point3F(2, 3, 4));
    for (int r = 0; r < 4; ++r)
    {
        EXPECT_EQ(m(r, 0), 2.0f);
        EXPECT_EQ(m(r, 1), 3.0f);
        EXPECT_EQ(m(r, 2), 4.0f);
        EXPECT_EQ(m(r, 3), 1.0f);
    }
}

TEST(MathFunctionTable, MulBoxGivesEnclosingBox)
{
    // The rows map x to y and y to -x. Moving just the two corners would give (0, 0, 0) and (2,
    // -1, 3), whose y values are out of order, so the result must be sorted again per axis.
    const MatrixF m = test::rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    Point3F mn(0, 0, 0), mx(1, 2, 3);
    gMathFunctions.matrixMulBox(m, mn, mx);
    test::expectNear(mn, {0, -1, 0});
    test::expectNear(mx, {2, 0, 3});
}

// The padding makes a vertex larger than its point. Stepping by the point's size would pull the 9s
// into later products.
TEST(MathFunctionTable, DotProductArrayHonoursStride)
{
    struct Vertex
    {
        Point3F p;
        float pad;
    };
    const Vertex v[3] = {{{1, 2, 3}, 9}, {{0, 1, 0}, 9}, {{-1, 0, 0}, 9}};
    float out[3];
    gMathFunctions.dotProductArray(Point3F(1, 1, 1), v, 3, sizeof(Vertex), out);
    EXPECT_EQ(out[0], 6.0f);
    EXPECT_EQ(out[1], 1.0f);
    EXPECT_EQ(out[2], -1.0f);
}

TEST(MathFunctionTable, LerpAndCatmullRom)
{
    Point3F out;
    gMathFunctions.lerpPoint3F(Point3F(0, 0, 0), Point3F(2, 4, 6), 0.25f, out);
    test::expectNear(out, {0.5f, 1, 1.5f});
    // The curve runs between the two middle points: time 0 gives 1, time 1 gives 2, and evenly
    // spaced points put the midpoint at 1.5.
    EXPECT_FLOAT_EQ(gMathFunctions.catmullRom(0.0f, 0, 1, 2, 3), 1.0f);
    EXPECT_FLOAT_EQ(gMathFunctions.catmullRom(1.0f, 0, 1, 2, 3), 2.0f);
    EXPECT_FLOAT_EQ(gMathFunctions.catmullRom(0.5f, 0, 1, 2, 3), 1.5f);
}

TEST(MathFunctionTable, InverseScaledMovesPlaneWithTransformAndScale)
{
    // Plane z = 1 (normal +z, d = -1) in object space, object scaled by 2 in z
    // and moved up by 5: world plane z = 7.
    MatrixF m(true);
    m.setPosition(Point3F(0, 0, 5));
    Plane3F out;
    // Scale applies before the move: 1 * 2 + 5 = 7, hence d = -7. The normal has to come back at
    // unit length, or d would not be a distance.
    gMathFunctions.matrixInverseScaled(m, Point3F(1, 1, 2), Plane3F(0, 0, 1, -1), out);
    EXPECT_NEAR(out.z, 1.0f, 1e-6f);
    EXPECT_NEAR(out.d, -7.0f, 1e-5f);
}
