// Sphere of a centre and a radius.
#pragma once

#include "math/mPoint3.h"

struct Sphere3F
{
    Point3F center;
    float radius = 0.0f;

    constexpr Sphere3F() = default;
    constexpr Sphere3F(const Point3F& c, float r) : center(c), radius(r) {}

    /// True when the line through start in the direction of end meets the
    /// sphere at or ahead of start (end only gives the direction).
    bool intersectsLine(const Point3F& start, const Point3F& end) const;
};
