// Axis-aligned box. min <= max per axis is expected, not enforced.
#pragma once

#include <algorithm>
#include <cstdint>

#include "math/mPoint3.h"
#include "math/mSphere.h"

struct MatrixF;

struct Box3F
{
    Point3F minExtents;
    Point3F maxExtents;

    constexpr Box3F() = default;
    constexpr Box3F(const Point3F& mn, const Point3F& mx) : minExtents(mn), maxExtents(mx) {}
    constexpr Box3F(float x0, float y0, float z0, float x1, float y1, float z1)
        : minExtents(x0, y0, z0), maxExtents(x1, y1, z1)
    {
    }
    constexpr bool operator==(const Box3F&) const = default;

    Point3F getCenter() const { return (minExtents + maxExtents) * 0.5f; }
    Point3F getExtents() const { return maxExtents - minExtents; }

    /// Slab test of the segment start -> end: on a hit t is the entry fraction
    /// and normal the entered face's outward normal ((0, 0, 0) and t = 0 when
    /// the start is inside).
    bool collideLine(const Point3F& start, const Point3F& end, float* t, Point3F* normal) const;
    bool collideLine(const Point3F& start, const Point3F& end) const;
    /// Tightest box around count points; count must be at least 1.
    void enclosePoints(const Point3F* points, std::uint32_t count);
    /// Grows the box to hold other too.
    void extend(const Box3F& other)
    {
        minExtents =
            Point3F(std::min(minExtents.x, other.minExtents.x), std::min(minExtents.y, other.minExtents.y),
                    std::min(minExtents.z, other.minExtents.z));
        maxExtents =
            Point3F(std::max(maxExtents.x, other.maxExtents.x), std::max(maxExtents.y, other.maxExtents.y),
                    std::max(maxExtents.z, other.maxExtents.z));
    }
    /// Corner i (0..7) in the fixed corner numbering; (0, 0, 0) otherwise.
    Point3F getCorner(std::uint32_t i) const;
    float getDiagonalLength() const;
    Sphere3F getBoundingSphere() const;
    /// 0 inside; otherwise the squared distance to the nearest face.
    float squaredDistanceTo(const Point3F& p) const;
    /// Separating-axis test against the box of half extents h centred at M's
    /// translation and oriented by M's 3x3 part.
    bool overlapsOrientedBox(const Point3F& halfExtents, const MatrixF& m) const;
};

static_assert(sizeof(Box3F) == 24, "layout fixed by the script forms");
