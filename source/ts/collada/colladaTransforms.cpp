// Transform elements to matrices.
#include "ts/collada/colladaTransforms.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include <dae/daeErrorHandler.h>

#include "math/mPoint3.h"

namespace
{
// Turns the raw numbers of a transform element into an engine matrix or quaternion. The values
// first pass through colladaTransformValues, which copies them into an array of fixed size and
// alone deals with null and short lists, so the formulas can index that array freely. rotateMatrix
// goes by way of rotateQuaternion, and skewMatrix shares its negated degree factor. Nothing is
// kept between calls.
constexpr double kPi = 3.141592653589793;
/// Degrees to radians, with the sign turned.
constexpr double kDegreesToRadians = kPi / -180.0;

/// Reads `wanted` values into out; a short element warns once and reads the
/// rest as 0 (a null value list counts as empty).
template <std::size_t N>
void colladaTransformValues(const char* element, const double* values, std::size_t count, double (&out)[N])
{
    // With the count at 0, the loop below never reads through the null pointer.
    if (!values)
        count = 0;
    // Values beyond N are ignored without a warning.
    for (std::size_t k = 0; k < N; ++k)
        out[k] = k < count ? values[k] : 0.0;
    if (count < N)
    {
        char message[160];
        std::snprintf(message, sizeof(message), "<%s> has %u of its %u values; the missing ones read as 0",
                      element, unsigned(count), unsigned(N));
        daeErrorHandler::get()->handleWarning(message);
    }
}

/// Unit length when longer than 0.0001; otherwise as it was.
Point3F colladaNormalizeLong(Point3F v)
{
    // The threshold keeps a zero or tiny vector from being divided by its near-zero length.
    if (v.length() > 0.0001f)
        v.normalize();
    return v;
}
} // namespace

MatrixF translateMatrix(const double* values, std::size_t count)
{
    double v[3];
    colladaTransformValues("translate", values, count, v);
    MatrixF matrix(true);
    matrix.setColumn(3, Point3F(float(v[0]), float(v[1]), float(v[2])));
    return matrix;
}

MatrixF scaleMatrix(const double* values, std::size_t count)
{
    // A missing factor reads as 0, not 1: a lone 2 scales by (2, 0, 0) and flattens y and z.
    double v[3];
    colladaTransformValues("scale", values, count, v);
    MatrixF matrix(true);
    matrix.scale(Point3F(float(v[0]), float(v[1]), float(v[2])));
    return matrix;
}

QuaternionF rotateQuaternion(const double* values, std::size_t count)
{
    double v[4];
    colladaTransformValues("rotate", values, count, v);
    // A quaternion holds the half angle: 0 0 1 90 gives half = -pi/4 and so about (0, 0, -0.707,
    // 0.707).
    const float half = float(float(v[3] * kDegreesToRadians) * 0.5);
    const float s = std::sin(half);
    const float c = std::cos(half);
    return QuaternionF(float(v[0]) * s, float(v[1]) * s, float(v[2]) * s, c);
}

MatrixF rotateMatrix(const double* values, std::size_t count)
{
    MatrixF matrix(true);
    rotateQuaternion(values, count).setMatrix(matrix);
    return matrix;
}

MatrixF skewMatrix(const double* values, std::size_t count)
{
    double v[7];
    colladaTransformValues("skew", values, count, v);
    const float theta = float(v[0] * kDegreesToRadians);
    const Point3F a{float(v[1]), float(v[2]), float(v[3])};
    Point3F nb{float(v[4]), float(v[5]), float(v[6])};
    nb.normalize();
    // Removes from a its part along nb, so na and nb are perpendicular and pa, pb are a's
    // coordinates on them.
    Point3F na = a - nb * mDot(a, nb);
    na.normalize();
    const float pa = mDot(a, na);
    const float pb = mDot(a, nb);

    // The formula below is tan(theta + p) - tan(p), with tan(p) = pb / pa. For perpendicular a and
    // b, 45 degrees give -1.
    float alpha = 0.0f;
    const float denominator = std::cos(theta) * pa - std::sin(theta) * pb;
    // A skew of a right angle or more has no finite shear: none is applied.
    if (pa != 0.0f && denominator != 0.0f)
        alpha = (std::sin(theta) * pa + std::cos(theta) * pb) / denominator - pb / pa;

    MatrixF matrix(true);
    const float nav[3] = {na.x, na.y, na.z};
    const float nbv[3] = {nb.x, nb.y, nb.z};
    // A point moves along na by alpha times its coordinate on nb.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            matrix[i * 4 + j] = (i == j ? 1.0f : 0.0f) + alpha * nav[i] * nbv[j];
    return matrix;
}

MatrixF lookatMatrix(const double* values, std::size_t count)
{
    double v[9];
    colladaTransformValues("lookat", values, count, v);
    const Point3F eye{float(v[0]), float(v[1]), float(v[2])};
    const Point3F target{float(v[3]), float(v[4]), float(v[5])};
    const Point3F up{float(v[6]), float(v[7]), float(v[8])};

    const Point3F forward = colladaNormalizeLong(target - eye);
    const Point3F right = colladaNormalizeLong(mCross(forward, up));
    // Recomputed because the given up need not be perpendicular to forward.
    const Point3F upward = colladaNormalizeLong(mCross(right, forward));

    MatrixF matrix(true);
    matrix.setColumn(0, right);
    matrix.setColumn(1, forward);
    matrix.setColumn(2, upward);
    matrix.setColumn(3, eye);
    return matrix;
}

MatrixF matrixFromValues(const double* values, std::size_t count)
{
    double v[16];
    colladaTransformValues("matrix", values, count, v);
    // Needs no identity start, as the loop writes all sixteen entries.
    MatrixF matrix;
    for (int k = 0; k < 16; ++k)
        matrix[k] = float(v[k]);
    return matrix;
}
