// Matrix operations outside the kernel table.
#include "math/mMatrix.h"

#include <algorithm>
#include <cmath>

#include "math/mBox.h"

// Tests, transposes, inverts and multiplies 4x4 transforms, reads Euler angles from them and
// applies them to points, directions and boxes. The general inverse and the point and direction
// transforms are worked out here, while the matrix products and the box transform go through
// gMathFunctions. The transforms for points and directions ignore the bottom row, so they suit
// affine matrices; the general inverse uses all 16 elements.
bool MatrixF::isIdentity() const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[idx(r, c)] != (r == c ? 1.0f : 0.0f))
                return false;
    return true;
}

// out has to be another matrix: element 1 is written to element 4 before element 4 is read, so
// transposing onto itself would lose the lower triangle.
void MatrixF::transposeTo(MatrixF& out) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[idx(c, r)] = m[idx(r, c)];
}

void MatrixF::scaleAll(float f)
{
    for (float& e : m)
        e *= f;
}

bool MatrixF::isOrthonormalAffine() const
{
    if (m[15] != 1.0f || m[12] != 0.0f || m[13] != 0.0f || m[14] != 0.0f)
        return false;
    // Applies to dot products and squared lengths, so an axis of length 1.0001 has a squared
    // length near 1.0002 and fails. Handedness is not tested, so a mirrored basis passes.
    constexpr float tolerance = 1e-4f;
    Point3F cols[3], rows[3];
    for (int i = 0; i < 3; ++i)
    {
        getColumn(i, cols[i]);
        getRow(i, rows[i]);
    }
    for (int i = 0; i < 3; ++i)
    {
        for (int j = i + 1; j < 3; ++j)
            if (std::fabs(mDot(cols[i], cols[j])) > tolerance ||
                std::fabs(mDot(rows[i], rows[j])) > tolerance)
                return false;
        if (std::fabs(cols[i].lenSquared() - 1.0f) > tolerance ||
            std::fabs(rows[i].lenSquared() - 1.0f) > tolerance)
            return false;
    }
    return true;
}

bool MatrixF::invertGeneral()
{
    // Full 4x4 cofactor expansion through the 2x2 minors of the upper and
    // lower row pairs.
    const float* a = m;
    // The s terms come from rows 0 and 1, the c terms from rows 2 and 3, and each product in det
    // pairs complementary columns. For diag(2, 2, 2, 1) only s0 = 4 and c5 = 2 are nonzero, so det
    // = 8 and r[0] = 2 * 2 / 8 = 0.5.
    const float s0 = a[0] * a[5] - a[4] * a[1];
    const float s1 = a[0] * a[6] - a[4] * a[2];
    const float s2 = a[0] * a[7] - a[4] * a[3];
    const float s3 = a[1] * a[6] - a[5] * a[2];
    const float s4 = a[1] * a[7] - a[5] * a[3];
    const float s5 = a[2] * a[7] - a[6] * a[3];
    const float c5 = a[10] * a[15] - a[14] * a[11];
    const float c4 = a[9] * a[15] - a[13] * a[11];
    const float c3 = a[9] * a[14] - a[13] * a[10];
    const float c2 = a[8] * a[15] - a[12] * a[11];
    const float c1 = a[8] * a[14] - a[12] * a[10];
    const float c0 = a[8] * a[13] - a[12] * a[9];
    // The limit below is absolute and so depends on scale: a uniform scale of 0.02 gives 8e-6 and
    // is refused.
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Also refuses NaN, which would fail every comparison.
    if (!(std::fabs(det) >= 1e-5f))
        return false;
    const float inv = 1.0f / det;
    // a points at m, so the result is collected apart; writing to m directly would spoil elements
    // that later terms read.
    float r[16];
    r[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * inv;
    r[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * inv;
    r[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * inv;
    r[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * inv;
    r[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * inv;
    r[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * inv;
    r[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * inv;
    r[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * inv;
    r[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * inv;
    r[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * inv;
    r[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * inv;
    r[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * inv;
    r[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * inv;
    r[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * inv;
    r[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * inv;
    r[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * inv;
    std::copy(r, r + 16, m);
    return true;
}

void MatrixF::toEuler(Point3F& out) const
{
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    out.x = std::asin(std::clamp(m[6], -1.0f, 1.0f));
    if (std::cos(out.x) != 0.0f)
    {
        out.y = std::atan2(-m[2], m[10]);
        out.z = std::atan2(-m[4], m[5]);
    }
    else
    {
        out.y = 0.0f;
        out.z = std::atan2(m[1], m[0]);
    }
}

void MatrixF::setRow(int i, const Point4F& v)
{
    m[4 * i + 0] = v.x;
    m[4 * i + 1] = v.y;
    m[4 * i + 2] = v.z;
    m[4 * i + 3] = v.w;
}

void MatrixF::getRow(int i, Point4F& out) const
{
    out.set(m[4 * i + 0], m[4 * i + 1], m[4 * i + 2], m[4 * i + 3]);
}

// The fourth element of the row is kept, which for rows 0 to 2 is the translation.
void MatrixF::setRow(int i, const Point3F& v)
{
    m[4 * i + 0] = v.x;
    m[4 * i + 1] = v.y;
    m[4 * i + 2] = v.z;
}

void MatrixF::getRow(int i, Point3F& out) const
{
    out.set(m[4 * i + 0], m[4 * i + 1], m[4 * i + 2]);
}

void MatrixF::setColumn(int i, const Point3F& v)
{
    m[i] = v.x;
    m[i + 4] = v.y;
    m[i + 8] = v.z;
}

void MatrixF::getColumn(int i, Point3F& out) const
{
    out.set(m[i], m[i + 4], m[i + 8]);
}

MatrixF& MatrixF::mul(const MatrixF& a, const MatrixF& b)
{
    // The kernel needs an output apart from its inputs.
    if (this == &a || this == &b)
    {
        MatrixF tmp;
        gMathFunctions.matrixMultiply(a, b, tmp);
        *this = tmp;
    }
    else
        gMathFunctions.matrixMultiply(a, b, *this);
    return *this;
}

MatrixF& MatrixF::mul(const MatrixF& b)
{
    // The product overwrites this matrix, so the left operand is read from a copy. b is passed on
    // as it is and has to be another matrix.
    const MatrixF a = *this;
    gMathFunctions.matrixMultiply(a, b, *this);
    return *this;
}

MatrixF& MatrixF::mulL(const MatrixF& a)
{
    const MatrixF b = *this;
    gMathFunctions.matrixMultiply(a, b, *this);
    return *this;
}

void MatrixF::transformPoint(Point3F& p) const
{
    // All three sums need the old coordinates, so they are saved before p.x is overwritten.
    const float x = p.x, y = p.y, z = p.z;
    p.x = m[0] * x + m[1] * y + m[2] * z + m[3];
    p.y = m[4] * x + m[5] * y + m[6] * z + m[7];
    p.z = m[8] * x + m[9] * y + m[10] * z + m[11];
}

// Elements 3, 7 and 11 are left out, so a direction turns and scales but does not move.
void MatrixF::mulV(Point3F& v) const
{
    const float x = v.x, y = v.y, z = v.z;
    v.x = m[0] * x + m[1] * y + m[2] * z;
    v.y = m[4] * x + m[5] * y + m[6] * z;
    v.z = m[8] * x + m[9] * y + m[10] * z;
}

void MatrixF::mul(Box3F& box) const
{
    gMathFunctions.matrixMulBox(*this, box.minExtents, box.maxExtents);
}
