// Rectangles of a position and an extent; an integer rectangle covers columns
// x to x + w - 1 and rows y to y + h - 1.
#pragma once

#include <algorithm>

#include "math/mPoint2.h"

struct RectI
{
    Point2I point;
    Point2I extent;

    constexpr RectI() = default;
    constexpr RectI(const Point2I& p, const Point2I& e) : point(p), extent(e) {}
    constexpr RectI(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
        : point(x, y), extent(w, h)
    {
    }
    constexpr bool operator==(const RectI&) const = default;

    /// Replaces this rectangle by its intersection with other (always written);
    /// false when the intersection is empty (width or height below 1).
    bool clipTo(const RectI& other)
    {
        const std::int32_t x = std::max(point.x, other.point.x);
        const std::int32_t y = std::max(point.y, other.point.y);
        const std::int32_t w = std::min(point.x + extent.x, other.point.x + other.extent.x) - x;
        const std::int32_t h = std::min(point.y + extent.y, other.point.y + other.extent.y) - y;
        point.set(x, y);
        extent.set(w, h);
        return w >= 1 && h >= 1;
    }
};

struct RectF
{
    Point2F point;
    Point2F extent;

    constexpr RectF() = default;
    constexpr RectF(const Point2F& p, const Point2F& e) : point(p), extent(e) {}
    constexpr RectF(float x, float y, float w, float h) : point(x, y), extent(w, h) {}
    constexpr bool operator==(const RectF&) const = default;
};

static_assert(sizeof(RectI) == 16 && sizeof(RectF) == 16, "layouts fixed by the script forms");
