// A colour written as text by scripts: three or four numbers, alpha 1 when
// left out; what cannot be read stays 0.
#pragma once

#include <cstdio>

#include "math/mColor.h"

inline ColorF colorFromText(const char* text)
{
    ColorF color(0.0f, 0.0f, 0.0f, 1.0f);
    (void)std::sscanf(text ? text : "", "%g %g %g %g", &color.red, &color.green, &color.blue, &color.alpha);
    return color;
}
