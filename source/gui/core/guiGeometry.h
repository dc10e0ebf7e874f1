// Coordinates kept in the controls' range and the point-in-rectangle and
// overlap tests the controls share.
#pragma once

#include <algorithm>
#include <cstdint>

#include "gui/core/guiControl.h"
#include "math/mRect.h"

/// Script fields may hold any 32-bit value: sums of offsets, extents and
/// borders are taken in 64 bits and brought back within the controls'
/// coordinate range.
inline std::int32_t guiFitCoordinate(std::int64_t v)
{
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, -GuiControl::MaxCoordinate, GuiControl::MaxCoordinate));
}

/// Left and top edges inside, right and bottom edges outside.
inline bool guiRectContains(const RectI& rect, const Point2I& p)
{
    return p.x >= rect.point.x && p.y >= rect.point.y &&
           std::int64_t{p.x} < std::int64_t{rect.point.x} + rect.extent.x &&
           std::int64_t{p.y} < std::int64_t{rect.point.y} + rect.extent.y;
}

/// Whether two rectangles share a pixel; an empty one meets nothing.
inline bool guiRectsOverlap(const RectI& a, const RectI& b)
{
    if (a.extent.x <= 0 || a.extent.y <= 0 || b.extent.x <= 0 || b.extent.y <= 0)
        return false;
    return std::int64_t{a.point.x} < std::int64_t{b.point.x} + b.extent.x &&
           std::int64_t{b.point.x} < std::int64_t{a.point.x} + a.extent.x &&
           std::int64_t{a.point.y} < std::int64_t{b.point.y} + b.extent.y &&
           std::int64_t{b.point.y} < std::int64_t{a.point.y} + a.extent.y;
}
