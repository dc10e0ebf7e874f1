/*
 * Checks MatrixF construction, products, inverses and repairs, using hand-computed entries or
 * identities such as inverse times matrix giving the identity. matrixProduct serves as the common
 * yardstick: the Euler order, the inverses and the in-place multiplies are all compared through
 * it. Points are column vectors, so in a product the right operand acts first. The inversion tests
 * also fix what happens on failure: the matrix keeps its old contents.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "math/mBox.h"
#include "math/mMatrix.h"
#include "mathTestUtil.h"

namespace
{
// Writes a * b into a separate matrix, so neither operand changes while it is being read.
MatrixF matrixProduct(const MatrixF& a, const MatrixF& b)
{
    MatrixF out;
    gMathFunctions.matrixMultiply(a, b, out);
    return out;
}
} // namespace

TEST(MatrixF, StorageIsRowMajorWithTranslationInColumnThree)
{
    MatrixF m(true);
    m.setPosition(Point3F(1, 2, 3));
    // Element (r, c) is stored at 4 * r + c, which puts column 3 of the first three rows at 3, 7
    // and 11.
    EXPECT_EQ(m[3], 1.0f);
    EXPECT_EQ(m[7], 2.0f);
    EXPECT_EQ(m[11], 3.0f);
    Point3F p(1, 1, 1);
    m.transformPoint(p);
    test::expectNear(p, {2, 3, 4});
}

TEST(MatrixF, ProductAppliesRightOperandFirst)
{
    MatrixF translate(true), rotate(Point3F(0, 0, std::numbers::pi_v<float> / 2));
    translate.setPosition(Point3F(1, 0, 0));
    Point3F p(0, 0, 0);
    // With the operands swapped, the origin would rotate onto itself and then move to (1, 0, 0).
    matrixProduct(rotate, translate).transformPoint(p);
    // Translated to (1, 0, 0) first, then rotated: row 1 of Rz is (-1, 0, 0).
    test::expectNear(p, {0, -1, 0}, 1e-6f);
}

TEST(MatrixF, EulerSpecialCasesAgreeWithGeneralFormula)
{
    struct Case
    {
        Point3F special, general;
    };
    // An angle of 1e-30 is not equal to zero, yet its cosine is 1 and its sine is negligible. Both
    // triples therefore describe the same rotation to within the tolerance, while only the first
    // has exact zeros to branch on.
    const Case cases[] = {
        {{0.3f, 0, 0}, {0.3f, 1e-30f, 0}},
        {{0, 0.7f, 0}, {1e-30f, 0.7f, 0}},
        {{0, 0, -1.1f}, {0, 1e-30f, -1.1f}},
    };
    for (const Case& c : cases)
        test::expectNear(MatrixF(c.special), MatrixF(c.general), 1e-6f);
}

TEST(MatrixF, EulerGeneralIsProductYXZ)
{
    const Point3F e(0.3f, -0.4f, 1.2f);
    // Built as Ry * Rx * Rz, so a point turns about Z first, then X, then Y. Three different
    // nonzero angles make any other order show up.
    const MatrixF expected = matrixProduct(matrixProduct(MatrixF(Point3F(0, e.y, 0)), MatrixF(Point3F(e.x, 0, 0))),
                                     MatrixF(Point3F(0, 0, e.z)));
    test::expectNear(MatrixF(e), expected, 1e-6f);
}

TEST(MatrixF, ToEulerRoundTrips)
{
    // x stays within pi / 2 of zero, and y and z within pi; beyond that, the same rotation would
    // read back as a different triple. 1.5 is close to the x limit, where the y and z turns begin
    // to merge.
    const Point3F angles[] = {{0.3f, 0.2f, 0.1f}, {-1.2f, 2.5f, -3.0f}, {1.5f, -0.1f, 0.7f}, {0, 0, 0}};
    for (const Point3F& e : angles)
        test::expectNear(MatrixF(e).toEuler(), e, 1e-4f);
}

TEST(MatrixF, EulerPosSetsTranslation)
{
    const MatrixF m(Point3F(0.1f, 0.2f, 0.3f), Point3F(4, 5, 6));
    test::expectNear(m.getPosition(), {4, 5, 6});
    EXPECT_EQ(m[15], 1.0f);
}

TEST(MatrixF, AffineAndCofactorInversesUndoTransform)
{
    // Rotation and translation without scale, an input on which all four inverses have to agree.
    const MatrixF m(Point3F(0.3f, -0.5f, 0.9f), Point3F(1, -2, 3));
    MatrixF affine = m;
    affine.affineInverse();
    MatrixF cofactor = m;
    cofactor.inverse();
    MatrixF to;
    m.invertTo(to);
    MatrixF general = m;
    ASSERT_TRUE(general.invertGeneral());
    for (const MatrixF* inv : {&affine, &cofactor, &to, &general})
        test::expectNear(matrixProduct(*inv, m), MatrixF(true), 1e-5f);
}

TEST(MatrixF, CofactorInverseHandlesScale)
{
    MatrixF m(Point3F(0.2f, 0.4f, 0.6f), Point3F(1, 2, 3));
    // Once scaled, the 3x3 part no longer has its transpose as inverse, so a transpose shortcut
    // would fail here.
    m.scale(Point3F(2, 3, 0.5f));
    MatrixF inv = m;
    inv.inverse();
    test::expectNear(matrixProduct(inv, m), MatrixF(true), 1e-5f);
}

TEST(MatrixF, SingularMatricesAreRefused)
{
    MatrixF zero3x3(true);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            zero3x3(r, c) = 0.0f;
    zero3x3.setPosition(Point3F(1, 2, 3));
    MatrixF copy = zero3x3;
    // inverse() gives no result to test, so refusal shows only in the matrix staying as it was,
    // translation included.
    copy.inverse();
    EXPECT_EQ(copy, zero3x3);

    struct Case
    {
        float diagonal;
        bool invertible;
    };
    // The 4x4 determinant is diagonal^3 here.
    const Case cases[] = {{0.01f, false}, {0.02f, false}, {0.03f, true}, {1.0f, true}};
    for (const Case& c : cases)
    {
        MatrixF m(true);
        m(0, 0) = m(1, 1) = m(2, 2) = c.diagonal;
        const MatrixF before = m;
        EXPECT_EQ(m.invertGeneral(), c.invertible) << c.diagonal;
        if (!c.invertible)
        {
            EXPECT_EQ(m, before);
        }
    }
    MatrixF nan(true);
    // A NaN determinant is not less than any limit, so a plain "too small" test would let it
    // through.
    nan[0] = NAN;
    EXPECT_FALSE(nan.invertGeneral());
}

TEST(MatrixF, InvertGeneralHandlesProjectiveRow)
{
    // The bottom row is (0, 0, -1, 0), so an inverse that assumes (0, 0, 0, 1) cannot work. The
    // determinant is 18, far from the cut-off.
    MatrixF m = test::rows({2, 0, 0, 1, 0, 3, 0, 2, 0, 0, 4, 3, 0, 0, -1, 0});
    MatrixF inv = m;
    ASSERT_TRUE(inv.invertGeneral());
    test::expectNear(matrixProduct(m, inv), MatrixF(true), 1e-5f);
}

TEST(MatrixF, OrthonormalityTest)
{
    EXPECT_TRUE(MatrixF(Point3F(0.4f, 0.5f, 0.6f), Point3F(1, 2, 3)).isOrthonormalAffine());
    MatrixF scaled(true);
    // The axes stay perpendicular and only one length changes, to 1.1, so the length check alone
    // must reject it.
    scaled.scale(Point3F(1, 1.1f, 1));
    EXPECT_FALSE(scaled.isOrthonormalAffine());
    MatrixF projective(true);
    // Element 14 is in the bottom row. The 3x3 part is still the identity, so the row itself has
    // to be examined.
    projective[14] = 0.5f;
    EXPECT_FALSE(projective.isOrthonormalAffine());
}

TEST(MatrixF, OrthonormalizeRepairsDrift)
{
    MatrixF m(Point3F(0.2f, 0.3f, 0.4f));
    m(0, 1) += 0.01f;
    m(2, 0) -= 0.02f;
    m.normalize();
    EXPECT_TRUE(m.isOrthonormalAffine());
}

TEST(MatrixF, RowsColumnsTransposeAndScaleAll)
{
    MatrixF m;
    // Each element holds its own index, so a wrong row or stride shows in the values.
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);
    Point4F row;
    m.getRow(2, row);
    EXPECT_EQ(row, Point4F(8, 9, 10, 11));
    m.setRow(1, Point4F(-1, -2, -3, -4));
    EXPECT_EQ(m[5], -2.0f);
    MatrixF t;
    m.transposeTo(t);
    MatrixF t2 = m;
    t2.transpose();
    EXPECT_EQ(t, t2);
    EXPECT_EQ(t(3, 0), m(0, 3));
    m.scaleAll(2.0f);
    EXPECT_EQ(m[15], 30.0f);
}

TEST(MatrixF, MulBoxThroughMatrix)
{
    Box3F box(0, 0, 0, 1, 2, 3);
    // Maps x to y + 10 and y to -x. The old minimum corner gets y = 0 and the old maximum y = -1,
    // so the extents must be sorted again after the transform.
    MatrixF m = test::rows({0, 1, 0, 10, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    m.mul(box);
    test::expectNear(box.minExtents, {10, -1, 0});
    test::expectNear(box.maxExtents, {12, 0, 3});
}

TEST(MatrixF, InPlaceMultiplyUsesCopies)
{
    const MatrixF a(Point3F(0.1f, 0.2f, 0.3f), Point3F(1, 2, 3));
    const MatrixF b(Point3F(-0.3f, 0.5f, 0.2f), Point3F(-1, 0, 4));
    MatrixF x = a;
    // mul puts its argument on the right and mulL on the left, so x and y reach the same product
    // from opposite sides. In the last case z is both operand and destination, and must be read
    // before it is overwritten.
    x.mul(b);
    test::expectNear(x, matrixProduct(a, b));
    MatrixF y = b;
    y.mulL(a);
    test::expectNear(y, matrixProduct(a, b));
    MatrixF z = a;
    z.mul(z, b);
    test::expectNear(z, matrixProduct(a, b));
}
