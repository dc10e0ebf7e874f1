/*
 * Checks quaternions against matrices and against rotations worked out by hand. Many tests build a
 * rotation from an axis and an angle, run one operation and compare components. Others turn the
 * quaternion into a matrix first, which also hides the sign: q and -q give the same matrix. The
 * last tests fix the tolerances used when rotations are compared.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/mMatrix.h"
#include "math/mQuat.h"
#include "mathTestUtil.h"

namespace
{
// The comparison is by component, so q and -q differ here although they turn alike. Callers rely
// on this to check the sign of a result.
void expectQuat(const QuaternionF& q, const QuaternionF& e, float eps = 1e-5f)
{
    EXPECT_NEAR(q.x, e.x, eps);
    EXPECT_NEAR(q.y, e.y, eps);
    EXPECT_NEAR(q.z, e.z, eps);
    EXPECT_NEAR(q.w, e.w, eps);
}
} // namespace

TEST(QuaternionF, FromMatrixTakesEveryBranchAndRoundTrips)
{
    struct Case
    {
        const char* branch;
        MatrixF m;
    };
    // A half turn about one axis has trace -1 and a single diagonal element of 1, so each of the
    // three forces a different largest element. The first case has a positive trace.
    const Case cases[] = {
        {"trace", MatrixF(Point3F(0.3f, 0.2f, 0.1f))},
        // Diagonal (1, -1, -1): i = 0.
        {"i=0", test::rows({1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1})},
        // Diagonal (-1, 1, -1): i = 1.
        {"i=1", test::rows({-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1})},
        // Diagonal (-1, -1, 1): i = 2.
        {"i=2", test::rows({-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"general", MatrixF(Point3F(2.9f, -0.4f, 2.0f))},
    };
    for (const Case& c : cases)
    {
        QuaternionF q(c.m);
        EXPECT_NEAR(q.dot(q), 1.0f, 1e-5f) << c.branch;
        MatrixF back;
        q.setMatrix(back);
        // Comparing matrices rather than quaternions leaves the sign of q free.
        test::expectNear(back, c.m, 1e-5f);
    }
    const QuaternionF half(test::rows({-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    // A half turn has half angle 90 degrees, so w = cos 90 = 0 and z = sin 90 = 1.
    expectQuat(half, {0, 0, 1, 0});
}

TEST(QuaternionF, SlerpOfOppositeSignsTakesShortArc)
{
    QuaternionF q;
    q.setFromAxisAngle(Point3F(0, 0, 1), 0.8f);
    const QuaternionF negQ(-q.x, -q.y, -q.z, -q.w);
    QuaternionF r;
    // Blending q and -q evenly without flipping one would cancel to zero. The result keeps the
    // sign of the first argument.
    r.interpolate(q, negQ, 0.5f);
    expectQuat(r, q);

    QuaternionF a, b, mid, expected;
    a.setFromAxisAngle(Point3F(1, 0, 0), 0.0f);
    b.setFromAxisAngle(Point3F(1, 0, 0), 1.0f);
    expected.setFromAxisAngle(Point3F(1, 0, 0), 0.25f);
    mid.interpolate(a, b, 0.25f);
    expectQuat(mid, expected);
}

TEST(QuaternionF, ExtrapolateContinuesRotation)
{
    QuaternionF q1, q2, out, expected;
    q1.setFromAxisAngle(Point3F(0, 1, 0), 0.0f);
    q2.setFromAxisAngle(Point3F(0, 1, 0), 0.5f); // at time 0.5
    expected.setFromAxisAngle(Point3F(0, 1, 0), 1.0f);
    // The first rotation is at time 0, the second at 0.5 and the result is for time 1, so 0.5
    // radians in half the time becomes 1 radian.
    out.extrapolate(q1, q2, 0.5f);
    expectQuat(out, expected, 1e-5f);
}

TEST(QuaternionF, InverseDividesByNorm)
{
    QuaternionF q(0, 0, 0, 2);
    // The inverse is the conjugate divided by the squared length: 2 / 4 = 0.5. A zero quaternion
    // has nothing to divide by and stays zero, unlike in normalize, which turns it into the
    // identity.
    q.inverse();
    expectQuat(q, {0, 0, 0, 0.5f});
    QuaternionF zero(0, 0, 0, 0);
    zero.inverse();
    expectQuat(zero, {0, 0, 0, 0});
    QuaternionF unit(0, 1, 0, 0);
    unit.inverse();
    expectQuat(unit, {0, -1, 0, 0});
}

TEST(QuaternionF, NormalizeZeroGivesIdentity)
{
    QuaternionF q(0, 0, 0, 0);
    q.normalize();
    expectQuat(q, {0, 0, 0, 1});
}

TEST(QuaternionF, MulPMatchesMatrix)
{
    QuaternionF q;
    // The axis is already unit length: 0.36 + 0.64 = 1.
    q.setFromAxisAngle(Point3F(0.6f, 0, 0.8f), 1.3f);
    MatrixF m;
    q.setMatrix(m);
    Point3F viaQuat, viaMatrix(1, 2, 3);
    q.mulP(Point3F(1, 2, 3), viaQuat);
    m.mulV(viaMatrix);
    test::expectNear(viaQuat, viaMatrix, 1e-5f);
}

TEST(QuaternionF, EulerAgreesWithMatrixForSingleAxis)
{
    // One angle at a time cannot show the order in which the axes are combined, so a case with
    // three angles follows.
    const Point3F angles[] = {{0.7f, 0, 0}, {0, -0.4f, 0}, {0, 0, 2.1f}};
    for (const Point3F& e : angles)
    {
        QuaternionF q;
        q.setFromEuler(e);
        MatrixF m;
        q.setMatrix(m);
        test::expectNear(m, MatrixF(e), 1e-5f);
    }
    // Several angles: the quaternion's matrix is Rx x Rz x Ry.
    const Point3F e(0.3f, 0.5f, -0.2f);
    QuaternionF q;
    q.setFromEuler(e);
    MatrixF m, rxz, expected;
    q.setMatrix(m);
    gMathFunctions.matrixMultiply(MatrixF(Point3F(e.x, 0, 0)), MatrixF(Point3F(0, 0, e.z)), rxz);
    gMathFunctions.matrixMultiply(rxz, MatrixF(Point3F(0, e.y, 0)), expected);
    test::expectNear(m, expected, 1e-5f);
}

TEST(QuaternionF, HamiltonProduct)
{
    const QuaternionF i(1, 0, 0, 0), j(0, 1, 0, 0);
    QuaternionF k;
    k.mul(i, j);
    expectQuat(k, {0, 0, 1, 0});
    QuaternionF q = j;
    // The right-hand operand of *= multiplies from the right: j times i is -k, where i times j was
    // k.
    q *= i;
    expectQuat(q, {0, 0, -1, 0});
}

TEST(QuaternionF, TinyVectorPartGivesIdentityMatrix)
{
    MatrixF m;
    QuaternionF(1e-10f, 0, 0, 1).setMatrix(m);
    EXPECT_TRUE(m.isIdentity());
}

TEST(QuaternionF, RotationComparisonAllowsATenThousandth)
{
    struct Case
    {
        QuaternionF a, b;
        bool same;
    };
    // A quaternion holds half the angle, so this is a turn of 0.0001 radians. The case with 0.001
    // is a turn of 0.002 and must differ.
    const float small = std::sin(0.00005f);
    const Case cases[] = {
        {QuaternionF(), QuaternionF(), true},
        // Scale does not matter: both are normalised first.
        {QuaternionF(0, 0, 0, 2), QuaternionF(), true},
        // q and -q turn alike.
        {QuaternionF(0, 0, 1, 0), QuaternionF(0, 0, -1, 0), true},
        {QuaternionF(0, 0, small, std::cos(0.00005f)), QuaternionF(), true},
        {QuaternionF(0, 0, std::sin(0.001f), std::cos(0.001f)), QuaternionF(), false},
        {QuaternionF(1, 0, 0, 0), QuaternionF(0, 1, 0, 0), false},
        // A zero quaternion stays zero: the turn to it has no vector part.
        {QuaternionF(0, 0, 0, 0), QuaternionF(0, 0, 1, 0), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.isSameRotation(c.b), c.same) << c.a.x << " " << c.a.y << " " << c.a.z << " " << c.a.w;
}

TEST(QuaternionF, IdentityTestLooksAtTheVectorPartOnly)
{
    EXPECT_TRUE(QuaternionF().isIdentityRotation());
    // The two components together have length 0.000127, so the limit of 0.0001 applies to each
    // component by itself. Exactly 0.0001 is already too much.
    EXPECT_TRUE(QuaternionF(0.00009f, -0.00009f, 0, 0.5f).isIdentityRotation());
    EXPECT_FALSE(QuaternionF(0, 0.0001f, 0, 1).isIdentityRotation());
    EXPECT_TRUE(QuaternionF(0, 0, 0, -1).isIdentityRotation());
}
