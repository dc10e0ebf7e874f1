// The ray segment against triangle test used when rays are cast against
// rendered mesh geometry.
#pragma once

#include "math/mPoint2.h"
#include "math/mPoint3.h"

/// Whether the segment from origin to origin + direction hits the triangle
/// (a, b, c) from either side. On a hit, t is the fraction along direction
/// (0 <= t <= 1) and barycentric holds the weights of b and c; callers read
/// them only after a hit. A segment parallel to the triangle's plane and a
/// degenerate triangle never hit.
bool intersectRayTriangle(const Point3F& origin, const Point3F& direction, const Point3F& a, const Point3F& b,
                          const Point3F& c, float& t, Point2F& barycentric);
