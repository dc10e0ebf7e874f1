// Spline patches.
#include "math/mSplinePatch.h"

#include "core/log/log.h"

void SplCtrlPts::setPoint(const Point3F& point, std::uint32_t index)
{
    // Points may arrive in any order: setting index 2 first makes three points, with 0 and 1 at
    // the origin until they are set. The list never shrinks here.
    if (index >= mPoints.size())
        mPoints.resize(std::size_t(index) + 1);
    mPoints[index] = point;
}

void SplinePatch::setControlPoint(const Point3F& point, std::uint32_t index)
{
    mControlPoints.setPoint(point, index);
}

void SplinePatch::submitControlPoints(const SplCtrlPts& points)
{
    mControlPoints = points;
}

bool QuadPatch::calcCoefficients(const SplCtrlPts& points)
{
    // Fewer than three points make no curve; evaluating one would read past
    // the stored points.
    if (points.getNumPoints() < 3)
        return false;
    const std::vector<Point3F>& p = points.getPoints();
    // The curve is A t² + B t + C, running from p[0] at t = 0 to p[2] at t = 1. Coordinates 0, 1,
    // 4 give A = 3, B = 1, C = 0, and 1.25 at t = 0.5. Points after the third are ignored.
    mA = p[2] - p[1];
    mB = p[1] - p[0];
    mC = p[0];
    return true;
}

void QuadPatch::setControlPoint(const Point3F& point, std::uint32_t index)
{
    // The point must be stored first, because the coefficients are derived from the stored list.
    SplinePatch::setControlPoint(point, index);
    mValid = calcCoefficients(mControlPoints);
}

void QuadPatch::submitControlPoints(const SplCtrlPts& points)
{
    SplinePatch::submitControlPoints(points);
    mValid = calcCoefficients(mControlPoints);
}

bool QuadPatch::calc(const SplCtrlPts& points, float t, Point3F& out)
{
    if (!calcCoefficients(points))
    {
        Log::errorLine("QuadPatch::calc - a quadratic patch needs three control points, got %u",
                       points.getNumPoints());
        // The stored curve stays what it was.
        mValid = calcCoefficients(mControlPoints);
        return false;
    }
    mValid = true;
    return evaluate(t, out);
}

bool QuadPatch::evaluate(float t, Point3F& out) const
{
    if (!mValid)
    {
        Log::errorLine("QuadPatch::evaluate - a quadratic patch needs three control points");
        return false;
    }
    // t is not clamped; values outside 0 to 1 continue the parabola.
    out = mA * (t * t) + mB * t + mC;
    return true;
}
