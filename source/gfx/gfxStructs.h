// Value types the graphics device and the window layer share.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "math/mPoint2.h"

/// A display mode: size, colour depth, refresh rate, full screen or not.
struct GFXVideoMode
{
    Point2I resolution{800, 600};
    std::uint32_t bitDepth = 32;
    std::uint32_t refreshRate = 60;
    bool fullScreen = false;
    bool wideScreen = false;
    std::uint32_t antialiasLevel = 0;

    /// "width height fullScreen bitDepth refreshRate antialiasLevel"; the
    /// wide-screen flag is not part of the text.
    String toString() const;
    /// Overlays the fields a text of the toString form names onto this mode.
    /// Width and height may also be joined by an "x". Numbers that are
    /// missing, unreadable or not positive leave their field as it was; the
    /// full-screen flag can be switched on ("true" or a non-zero number) but
    /// never off. A null text changes nothing.
    void parseFromString(const char* text);
};
