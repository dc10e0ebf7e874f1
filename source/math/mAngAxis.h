// A rotation as an axis and an angle in radians.
#pragma once

#include "math/mPoint3.h"

struct AngAxisF
{
    Point3F axis;
    float angle = 0.0f;

    constexpr AngAxisF() = default;
    constexpr AngAxisF(const Point3F& a, float ang) : axis(a), angle(ang) {}
    void set(const Point3F& a, float ang)
    {
        axis = a;
        angle = ang;
    }
    constexpr bool operator==(const AngAxisF&) const = default;
};

static_assert(sizeof(AngAxisF) == 16, "layout fixed by the script forms");
