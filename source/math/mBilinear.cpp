// Bilinear quads and patches.
#include "math/mBilinear.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

namespace
{
// The z component of the 3D cross product: zero for parallel vectors, and negated when a and b
// swap, so operand order matters in the formulas below.
float cross(const Point2F& a, const Point2F& b)
{
    return a.x * b.y - a.y * b.x;
}

// Squared distance of (u, v) from the unit square; NaN stays NaN and so is
// never accepted.
float missMeasure(const Point2F& uv)
{
    float m = 0.0f;
    for (float x : {uv.x, uv.y})
    {
        if (x < 0.0f)
            m += x * x;
        else if (x > 1.0f)
            m += (x - 1.0f) * (x - 1.0f);
        else if (std::isnan(x))
            m = NAN;
    }
    return m;
}
} // namespace

void BilinearQuad::set(const Point2F& p0, const Point2F& p1, const Point2F& p2, const Point2F& p3)
{
    mP0 = p0;
    mE1 = p1 - p0;
    mE2 = p3 - p0;
    // k is zero for a parallelogram. When both of its tiny components are cleared, mC1 is 0 and
    // findUV takes its linear path.
    mK = p0 + p2 - p1 - p3;
    if (std::fabs(mK.x) < 1e-4f)
        mK.x = 0.0f;
    if (std::fabs(mK.y) < 1e-4f)
        mK.y = 0.0f;
    mC0 = cross(mE1, mE2);
    mC1 = cross(mE1, mK);
    mC2 = cross(mE2, mK);
}

Point2F BilinearQuad::findUV(const Point2F& point) const
{
    const Point2F q = mP0 - point;
    const float A = cross(q, mE1), B = cross(q, mE2);
    const float alpha = mC1 * mC0;
    const float beta = mC0 * mC0 + mC1 * B - A * mC2;
    const float gamma = mC0 * B;
    // Crossing the bilinear equation with e1 removes the u e1 term, which leaves v as a function
    // of u.
    auto candidate = [&](float u) { return Point2F(u, A / (mC0 + u * mC1)); };
    const Point2F miss(FLT_MAX, FLT_MAX);

    // Without a quadratic term u is -gamma / beta. On the unit square, point (0.25, 0.5) gives A
    // 0.5, B -0.25, beta 1 and so u 0.25, v 0.5.
    if (std::fabs(alpha) <= 1e-4f)
    {
        const Point2F uv = candidate(-gamma / beta);
        // Accepts a point just under 0.01 outside along one axis and returns uv unclamped, so it
        // can lie slightly beyond 0 to 1.
        return missMeasure(uv) < 1e-4f ? uv : miss;
    }
    const float r = std::sqrt(std::fabs(beta * beta - 4.0f * alpha * gamma));
    const Point2F first = candidate((-beta - r) / (2.0f * alpha));
    const float m1 = missMeasure(first);
    if (m1 == 0.0f)
        return first;
    const Point2F second = candidate((r - beta) / (2.0f * alpha));
    const float m2 = missMeasure(second);
    if (m2 == 0.0f)
        return second;
    if (m2 < m1 || (std::isnan(m1) && !std::isnan(m2)))
        return m2 < 1e-4f ? second : miss;
    return m1 < 1e-4f ? first : miss;
}

void BilinearPatch3F::set(const Point3F& a, const Point3F& b, const Point3F& c, const Point3F& d)
{
    mCorners[0] = a; // c(0,0)
    mCorners[1] = d; // c(0,1)
    mCorners[2] = b; // c(1,0)
    mCorners[3] = c; // c(1,1)
}

Point3F BilinearPatch3F::evaluate(float u, float v) const
{
    // Interpolates by v along the edges u 0 and u 1, then blends the two results by u.
    return (mCorners[0] * (1.0f - v) + mCorners[1] * v) * (1.0f - u) +
           (mCorners[2] * (1.0f - v) + mCorners[3] * v) * u;
}
