// Value types the graphics device and the window layer share.
#pragma once

#include <cstdint>

#include "math/mPoint2.h"

/// A display mode: size, colour depth, refresh rate, full screen or not.
struct GFXVideoMode
{
    Point2I resolution{800, 600};
    std::uint32_t bitDepth = 32;
    std::uint32_t refreshRate = 60;
    bool fullScreen = false;
    std::uint32_t antialiasLevel = 0;
};
