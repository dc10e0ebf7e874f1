// Moeller-Trumbore, two-sided, with the division by the determinant left to
// the end so that most misses need none.
#include "util/triRayCheck.h"

bool intersectRayTriangle(const Point3F& origin, const Point3F& direction, const Point3F& a, const Point3F& b,
                          const Point3F& c, float& t, Point2F& barycentric)
{
    // Below this the segment runs along the plane or the triangle has no area.
    constexpr double Epsilon = 1e-5;

    const Point3F edge1 = b - a;
    const Point3F edge2 = c - a;
    const Point3F p = mCross(direction, edge2);
    const float det = mDot(edge1, p);
    const Point3F s = origin - a;
    Point3F q;

    if (static_cast<double>(det) > Epsilon)
    {
        barycentric.x = mDot(s, p);
        if (barycentric.x < 0.0f || barycentric.x > det)
            return false;
        q = mCross(s, edge1);
        barycentric.y = mDot(direction, q);
        if (barycentric.y < 0.0f || barycentric.x + barycentric.y > det)
            return false;
    }
    else if (static_cast<double>(det) < -Epsilon)
    {
        barycentric.x = mDot(s, p);
        if (barycentric.x > 0.0f || barycentric.x < det)
            return false;
        q = mCross(s, edge1);
        barycentric.y = mDot(direction, q);
        if (barycentric.y > 0.0f || barycentric.x + barycentric.y < det)
            return false;
    }
    else
        return false;

    const float invDet = static_cast<float>(1.0 / static_cast<double>(det));
    t = mDot(edge2, q) * invDet;
    barycentric.x *= invDet;
    barycentric.y *= invDet;
    return t >= 0.0f && t <= 1.0f;
}
