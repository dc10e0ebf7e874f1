// The portable kernels and the table that points at them.
#include "math/mMathFn.h"

#include <cmath>
#include <cstring>

#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint2.h"

// Constant-initialised so that code running during static construction already
// finds working kernels.
constinit MathFunctionTable gMathFunctions = {
    MathStd::matrixScale,         MathStd::normalizePoint3FTo,
    MathStd::normalizePoint2F,    MathStd::normalizePoint3F,
    MathStd::matrixAffineInverse, MathStd::eulerToMatrix,
    MathStd::matrixTranspose,     MathStd::sinCos,
    MathStd::matrixMulPoint4F,    MathStd::matrixOrthonormalize,
    MathStd::matrixMultiply,      MathStd::matrixMulBox,
    MathStd::matrixInverseTo,     MathStd::matrixInverse,
    MathStd::matrixMultiply,      MathStd::matrixInverseScaled,
    MathStd::quaternionToMatrix,  MathStd::matrixDeterminant,
    MathStd::normalizePoint2FTo,  MathStd::dotProductArray,
    MathStd::matrixIdentity,      MathStd::lerpPoint3F,
    MathStd::catmullRom,          MathStd::eulerPosToMatrix,
};

// Points each entry back at its portable kernel, replacing whatever was installed. matrixMultiply
// and matrixMultiply2 share one kernel. A new table entry has to be added both here and, at its
// matching position, in the initialiser above.
void installStandardMathFunctions()
{
    gMathFunctions.matrixScale = MathStd::matrixScale;
    gMathFunctions.normalizePoint3FTo = MathStd::normalizePoint3FTo;
    gMathFunctions.normalizePoint2F = MathStd::normalizePoint2F;
    gMathFunctions.normalizePoint3F = MathStd::normalizePoint3F;
    gMathFunctions.matrixAffineInverse = MathStd::matrixAffineInverse;
    gMathFunctions.eulerToMatrix = MathStd::eulerToMatrix;
    gMathFunctions.matrixTranspose = MathStd::matrixTranspose;
    gMathFunctions.sinCos = MathStd::sinCos;
    gMathFunctions.matrixMulPoint4F = MathStd::matrixMulPoint4F;
    gMathFunctions.matrixOrthonormalize = MathStd::matrixOrthonormalize;
    gMathFunctions.matrixMultiply = MathStd::matrixMultiply;
    gMathFunctions.matrixMulBox = MathStd::matrixMulBox;
    gMathFunctions.matrixInverseTo = MathStd::matrixInverseTo;
    gMathFunctions.matrixInverse = MathStd::matrixInverse;
    gMathFunctions.matrixMultiply2 = MathStd::matrixMultiply;
    gMathFunctions.matrixInverseScaled = MathStd::matrixInverseScaled;
    gMathFunctions.quaternionToMatrix = MathStd::quaternionToMatrix;
    gMathFunctions.matrixDeterminant = MathStd::matrixDeterminant;
    gMathFunctions.normalizePoint2FTo = MathStd::normalizePoint2FTo;
    gMathFunctions.dotProductArray = MathStd::dotProductArray;
    gMathFunctions.matrixIdentity = MathStd::matrixIdentity;
    gMathFunctions.lerpPoint3F = MathStd::lerpPoint3F;
    gMathFunctions.catmullRom = MathStd::catmullRom;
    gMathFunctions.eulerPosToMatrix = MathStd::eulerPosToMatrix;
}

namespace MathStd
{
// Multiplies m on the right by a diagonal scale: the first three columns are scaled and the
// translation column stays, so a point is scaled before m acts on it.
void matrixScale(MatrixF& m, const Point3F& s)
{
    for (int r = 0; r < 4; ++r)
    {
        m.m[4 * r + 0] *= s.x;
        m.m[4 * r + 1] *= s.y;
        m.m[4 * r + 2] *= s.z;
    }
}

// p must not be zero: there is no check as in normalizePoint3F, and the components would become
// NaN. A negative len reverses the direction.
void normalizePoint3FTo(Point3F& p, float len)
{
    const float f = len / std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    p.x *= f;
    p.y *= f;
    p.z *= f;
}

// Needs a non-zero p, since 0 / 0 gives NaN.
void normalizePoint2F(Point2F& p)
{
    const float l = std::sqrt(p.x * p.x + p.y * p.y);
    p.x /= l;
    p.y /= l;
}

void normalizePoint3F(Point3F& p)
{
    const float sq = p.x * p.x + p.y * p.y + p.z * p.z;
    // A zero vector becomes the z axis, so callers get a unit vector even without a direction.
    if (sq == 0.0f)
    {
        p.set(0.0f, 0.0f, 1.0f);
        return;
    }
    const float f = 1.0f / std::sqrt(sq);
    p.x *= f;
    p.y *= f;
    p.z *= f;
}

// Inverts a rotation plus translation in place: the 3x3 part is transposed and the translation
// becomes minus that transpose times the old one. With scale or shear the transpose is not the
// inverse; use matrixInverse there. The bottom row is left alone.
void matrixAffineInverse(MatrixF& m)
{
    // Kept aside because m[3] is overwritten before the other two rows have used the old
    // translation.
    const float t0 = m.m[3], t1 = m.m[7], t2 = m.m[11];
    std::swap(m.m[1], m.m[4]);
    std::swap(m.m[2], m.m[8]);
    std::swap(m.m[6], m.m[9]);
    // After the transpose, row i holds column i of the old 3x3.
    m.m[3] = -(m.m[0] * t0 + m.m[1] * t1 + m.m[2] * t2);
    m.m[7] = -(m.m[4] * t0 + m.m[5] * t1 + m.m[6] * t2);
    m.m[11] = -(m.m[8] * t0 + m.m[9] * t1 + m.m[10] * t2);
}

// Builds a rotation from angles in radians, with zero translation. The general case is the product
// Y * X * Z of the single-axis matrices below, so a point is turned about z first, then x, then y.
// The shortcuts give what the general formulas reduce to when the other angles are 0, and they
// save the trigonometry. A change of sign or order must be made in all of them.
void eulerToMatrix(const Point3F& e, MatrixF& out)
{
    float* m = out.m;
    const bool nx = e.x != 0.0f, ny = e.y != 0.0f, nz = e.z != 0.0f;
    m[3] = m[7] = m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
    if (!nx && !ny && !nz)
    {
        m[0] = 1.0f, m[1] = 0.0f, m[2] = 0.0f;
        m[4] = 0.0f, m[5] = 1.0f, m[6] = 0.0f;
        m[8] = 0.0f, m[9] = 0.0f, m[10] = 1.0f;
        return;
    }
    if (nx && !ny && !nz)
    {
        const float sx = std::sin(e.x), cx = std::cos(e.x);
        m[0] = 1.0f, m[1] = 0.0f, m[2] = 0.0f;
        m[4] = 0.0f, m[5] = cx, m[6] = sx;
        m[8] = 0.0f, m[9] = -sx, m[10] = cx;
        return;
    }
    if (!nx && ny && !nz)
    {
        const float sy = std::sin(e.y), cy = std::cos(e.y);
        m[0] = cy, m[1] = 0.0f, m[2] = -sy;
        m[4] = 0.0f, m[5] = 1.0f, m[6] = 0.0f;
        m[8] = sy, m[9] = 0.0f, m[10] = cy;
        return;
    }
    if (!nx && !ny && nz)
    {
        // A quarter turn gives sz 1 and cz 0, so the x axis, column 0, goes to (0, -1, 0).
        const float sz = std::sin(e.z), cz = std::cos(e.z);
        m[0] = cz, m[1] = sz, m[2] = 0.0f;
        m[4] = -sz, m[5] = cz, m[6] = 0.0f;
        m[8] = 0.0f, m[9] = 0.0f, m[10] = 1.0f;
        return;
    }
    const float sx = std::sin(e.x), cx = std::cos(e.x);
    const float sy = std::sin(e.y), cy = std::cos(e.y);
    const float sz = std::sin(e.z), cz = std::cos(e.z);
    m[0] = cz * cy - sz * sx * sy;
    m[1] = cz * sx * sy + sz * cy;
    m[2] = -sy * cx;
    m[4] = -sz * cx;
    m[5] = cz * cx;
    m[6] = sx;
    m[8] = cz * sy + sz * sx * cy;
    m[9] = sz * sy - cz * sx * cy;
    m[10] = cy * cx;
}

void matrixTranspose(MatrixF& m)
{
    std::swap(m.m[1], m.m[4]);
    std::swap(m.m[2], m.m[8]);
    // The transpose covers the full 4x4, so the translation moves to the bottom row.
    std::swap(m.m[3], m.m[12]);
    std::swap(m.m[6], m.m[9]);
    std::swap(m.m[7], m.m[13]);
    std::swap(m.m[11], m.m[14]);
}

void sinCos(float angle, float& s, float& c)
{
    s = std::sin(angle);
    c = std::cos(angle);
}

void matrixMulPoint4F(const MatrixF& mat, const Point4F& p, Point4F& out)
{
    const float* m = mat.m;
    // Copied first, so out may be the same object as p. The result is not divided by w.
    const float x = p.x, y = p.y, z = p.z, w = p.w;
    out.x = m[0] * x + m[1] * y + m[2] * z + m[3] * w;
    out.y = m[4] * x + m[5] * y + m[6] * z + m[7] * w;
    out.z = m[8] * x + m[9] * y + m[10] * z + m[11] * w;
    out.w = m[12] * x + m[13] * y + m[14] * z + m[15] * w;
}

// Makes the first three columns perpendicular unit vectors. Column 0 keeps its direction, column 1
// is bent to be perpendicular to it, and column 2 is rebuilt from the other two, so its old value,
// including any mirroring, is lost.
void matrixOrthonormalize(MatrixF& mat)
{
    Point3F c0, c1;
    mat.getColumn(0, c0);
    mat.getColumn(1, c1);
    // Columns (2, 0, 0) and (1, 1, 0) give c2 (0, 0, 2) and then c1 (0, 4, 0). Lengths do not
    // matter until the normalising below.
    Point3F c2 = mCross(c0, c1);
    c1 = mCross(c2, c0);
    normalizePoint3F(c0);
    normalizePoint3F(c1);
    normalizePoint3F(c2);
    mat.setColumn(0, c0);
    mat.setColumn(1, c1);
    mat.setColumn(2, c2);
}

// Computes ma x mb, which applies mb to a point first and ma second. mout may be ma or mb, because
// it is written only after the whole product is done.
void matrixMultiply(const MatrixF& ma, const MatrixF& mb, MatrixF& mout)
{
    // Working on local copies tells the compiler that the output cannot alias
    // the inputs, which lets it keep rows in vector registers.
    float a[16], b[16], o[16];
    std::memcpy(a, ma.m, sizeof(a));
    std::memcpy(b, mb.m, sizeof(b));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            o[4 * r + c] = a[4 * r] * b[c] + a[4 * r + 1] * b[4 + c] + a[4 * r + 2] * b[8 + c] +
                           a[4 * r + 3] * b[12 + c];
    std::memcpy(mout.m, o, sizeof(o));
}

// Replaces the box by the axis-aligned box around its transformed self, without visiting the eight
// corners. Both results start at the translation, and the bottom row of the matrix is ignored.
void matrixMulBox(const MatrixF& mat, Point3F& min, Point3F& max)
{
    const Point3F oldMin = min, oldMax = max;
    Point3F newMin = mat.getPosition(), newMax = newMin;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            const float a = mat(i, j) * oldMin[j];
            const float b = mat(i, j) * oldMax[j];
            // A negative coefficient swaps the roles of the two ends: -2 with the range 1 to 3
            // gives a -2 and b -6, so -6 goes to the minimum and -2 to the maximum.
            if (a < b)
            {
                newMin[i] += a;
                newMax[i] += b;
            }
            else
            {
                newMin[i] += b;
                newMax[i] += a;
            }
        }
    }
    min = newMin;
    max = newMax;
}

// Expands the upper 3x3 part along its first column; translation and bottom row play no part. A
// scale of (2, 3, 4) gives 24, and a mirroring matrix gives a negative value.
float matrixDeterminant(const MatrixF& mat)
{
    const float* m = mat.m;
    return (m[2] * m[9] - m[1] * m[10]) * m[4] + (m[5] * m[10] - m[6] * m[9]) * m[0] +
           (m[6] * m[1] - m[5] * m[2]) * m[8];
}

namespace
{
// The cofactor inverse with the 3x3 determinant already at hand.
void inverseWithDeterminant(const MatrixF& mat, float det, MatrixF& out)
{
    const float* m = mat.m;
    const float invDet = 1.0f / det;
    // The results are gathered in locals before out is written, because matrixInverse passes the
    // same matrix as input and output.
    float r[9];
    r[0] = (m[5] * m[10] - m[6] * m[9]) * invDet;
    r[1] = (m[2] * m[9] - m[1] * m[10]) * invDet;
    r[2] = (m[1] * m[6] - m[2] * m[5]) * invDet;
    r[3] = (m[6] * m[8] - m[4] * m[10]) * invDet;
    r[4] = (m[0] * m[10] - m[2] * m[8]) * invDet;
    r[5] = (m[2] * m[4] - m[0] * m[6]) * invDet;
    r[6] = (m[4] * m[9] - m[5] * m[8]) * invDet;
    r[7] = (m[1] * m[8] - m[0] * m[9]) * invDet;
    r[8] = (m[0] * m[5] - m[1] * m[4]) * invDet;
    const float t0 = m[3], t1 = m[7], t2 = m[11];
    const float row3[4] = {m[12], m[13], m[14], m[15]};
    float* o = out.m;
    o[0] = r[0], o[1] = r[1], o[2] = r[2];
    o[4] = r[3], o[5] = r[4], o[6] = r[5];
    o[8] = r[6], o[9] = r[7], o[10] = r[8];
    // The inverse translation is minus the inverted 3x3 times the old one: scale 2 with
    // translation 4 inverts to scale 0.5 with translation -2.
    o[3] = -(r[0] * t0 + r[1] * t1 + r[2] * t2);
    o[7] = -(r[3] * t0 + r[4] * t1 + r[5] * t2);
    o[11] = -(r[6] * t0 + r[7] * t1 + r[8] * t2);
    // The bottom row is copied, not inverted, so the result is a true inverse just for matrices
    // whose bottom row is 0, 0, 0, 1.
    o[12] = row3[0], o[13] = row3[1], o[14] = row3[2], o[15] = row3[3];
}
} // namespace

// The determinant must not be zero, since it is divided by unchecked. out may be mat itself.
void matrixInverseTo(const MatrixF& mat, MatrixF& out)
{
    inverseWithDeterminant(mat, matrixDeterminant(mat), out);
}

void matrixInverse(MatrixF& m)
{
    const float det = matrixDeterminant(m);
    // A singular matrix is left as it was, and the caller is not told.
    if (det == 0.0f)
        return;
    inverseWithDeterminant(m, det, m);
}

// Carries a plane through the scale s followed by mat. No component of s may be zero, and the 3x3
// part of mat must be a rotation for the normal to come out right.
void matrixInverseScaled(const MatrixF& mat, const Point3F& s, const Plane3F& in, Plane3F& out)
{
    // n' = R S^-1 n: the rows of the rotation applied to the scaled-down normal.
    const float* m = mat.m;
    const float sx = in.x / s.x, sy = in.y / s.y, sz = in.z / s.z;
    Point3F n(m[0] * sx + m[1] * sy + m[2] * sz, m[4] * sx + m[5] * sy + m[6] * sz,
              m[8] * sx + m[9] * sy + m[10] * sz);
    normalizePoint3F(n);
    // Scales the plane's point nearest the origin, -d * normal, which needs a unit normal. With
    // normal (1, 0, 0), d -3, s (2, 1, 1) and an identity mat, the point becomes (6, 0, 0) and the
    // new d is -6.
    Point3F p(-in.d * in.x * s.x, -in.d * in.y * s.y, -in.d * in.z * s.z);
    mat.transformPoint(p);
    out.x = n.x;
    out.y = n.y;
    out.z = n.z;
    out.d = -mDot(p, n);
}

// Expects a unit quaternion; another length would add scale or shear. The signs agree with
// eulerToMatrix: z and w both 0.7071, a quarter turn about z, give m[1] 1 and m[4] -1. An all-zero
// quaternion yields the identity.
void quaternionToMatrix(float x, float y, float z, float w, MatrixF& out)
{
    float* m = out.m;
    const float xx = x * x, yy = y * y, zz = z * z;
    const float xy = x * y, xz = x * z, yz = y * z;
    const float xw = x * w, yw = y * w, zw = z * w;
    m[0] = 1.0f - 2.0f * yy - 2.0f * zz;
    m[1] = 2.0f * xy + 2.0f * zw;
    m[2] = 2.0f * xz - 2.0f * yw;
    m[3] = 0.0f;
    m[4] = 2.0f * xy - 2.0f * zw;
    m[5] = 1.0f - 2.0f * xx - 2.0f * zz;
    m[6] = 2.0f * yz + 2.0f * xw;
    m[7] = 0.0f;
    m[8] = 2.0f * xz + 2.0f * yw;
    m[9] = 2.0f * yz - 2.0f * xw;
    m[10] = 1.0f - 2.0f * xx - 2.0f * yy;
    m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

// As with the 3D version, p must not be zero.
void normalizePoint2FTo(Point2F& p, float len)
{
    const float f = len / std::sqrt(p.x * p.x + p.y * p.y);
    p.x *= f;
    p.y *= f;
}

// Writes the dot product of n with count points into out. The stride is in bytes, so the points
// may sit inside larger records.
void dotProductArray(const Point3F& n, const void* base, std::uint32_t count, std::uint32_t stride,
                     float* out)
{
    const auto* bytes = static_cast<const unsigned char*>(base);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        Point3F p;
        // Copying the bytes puts no alignment demand on base or stride, and widening i first keeps
        // the offset from wrapping at 32 bits where size_t is wider.
        std::memcpy(&p, bytes + std::size_t(i) * stride, sizeof(p));
        out[i] = n.x * p.x + n.y * p.y + n.z * p.z;
    }
}

void matrixIdentity(MatrixF& mat)
{
    float* m = mat.m;
    for (int i = 0; i < 16; ++i)
        m[i] = 0.0f;
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void lerpPoint3F(const Point3F& a, const Point3F& b, float t, Point3F& out)
{
    // This form returns exactly a at t 0 and b at t 1 for finite input. t is not clamped, and out
    // may be a or b.
    out.x = (1.0f - t) * a.x + t * b.x;
    out.y = (1.0f - t) * a.y + t * b.y;
    out.z = (1.0f - t) * a.z + t * b.z;
}

// Passes through p1 at t 0 and p2 at t 1; p0 and p3 only shape the slopes, which are (p2 - p0) / 2
// and (p3 - p1) / 2 there. Values 0, 0, 1, 1 at t 0.5 give 0.5 * (-0.25 + 0.75 + 0.5) = 0.5.
float catmullRom(float t, float p0, float p1, float p2, float p3)
{
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((3.0f * p1 - 3.0f * p2 + p3 - p0) * t3 + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (p2 - p0) * t + 2.0f * p1);
}

void eulerPosToMatrix(const Point3F& angles, const Point3F& pos, MatrixF& out)
{
    // Has to run before the position is stored, because it clears the translation.
    eulerToMatrix(angles, out);
    out.m[3] = pos.x;
    out.m[7] = pos.y;
    out.m[11] = pos.z;
}
} // namespace MathStd
