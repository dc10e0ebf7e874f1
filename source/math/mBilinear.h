// Bilinear quads: a 2D quadrilateral with its inverse mapping from points to
// (u, v), and the patch spanned by four 3D corners.
#pragma once

#include "math/mPoint2.h"
#include "math/mPoint3.h"

/// Corners p0 (u 0, v 0), p1 (1, 0), p2 (1, 1), p3 (0, 1); a point of the quad
/// is p0 + u e1 + v e2 + u v k.
class BilinearQuad
{
public:
    void set(const Point2F& p0, const Point2F& p1, const Point2F& p2, const Point2F& p3);
    /// (u, v) of point, or the largest float twice when it lies outside (or
    /// the quad is degenerate).
    Point2F findUV(const Point2F& point) const;

private:
    Point2F mP0, mE1, mE2, mK;
    float mC0 = 0.0f, mC1 = 0.0f, mC2 = 0.0f;
};

class BilinearPatch3F
{
public:
    /// a = c(0,0), b = c(1,0), c = c(1,1), d = c(0,1).
    void set(const Point3F& a, const Point3F& b, const Point3F& c, const Point3F& d);
    Point3F evaluate(float u, float v) const;

private:
    // Stored c(0,0), c(0,1), c(1,0), c(1,1): first index u, second v.
    Point3F mCorners[4];
};
