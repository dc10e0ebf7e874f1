// The hull of a solid swept along slices, shared by mesh roads and rivers:
// a segment between two consecutive slices has eight corners (0-3 the first
// slice's leftTop, rightTop, leftBottom, rightBottom; 4-7 the second's) and
// six faces of two triangles each, wound to face out of the solid. The caps
// close only the first and the last segment.
//
// Contract: Slice has the four corners and parentNode; Segment has slice0,
// slice1 (indices into the slices) and worldBox.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/util/tVector.h"
#include "math/mBox.h"
#include "math/mPlane.h"
#include "math/mPoint3.h"
#include "math/mathUtils.h"

namespace RoadHull
{
/// By face: top, left, right, bottom, start cap, end cap.
inline constexpr std::uint32_t kFaceTriangles[6][2][3] = {
    {{0, 4, 5}, {0, 5, 1}}, {{2, 6, 4}, {2, 4, 0}}, {{1, 5, 7}, {1, 7, 3}},
    {{2, 3, 7}, {2, 7, 6}}, {{0, 1, 3}, {0, 3, 2}}, {{4, 6, 7}, {4, 7, 5}},
};

/// Whether face f takes part in segment k of count segments.
inline bool faceUsed(std::uint32_t face, std::uint32_t k, std::uint32_t count)
{
    return (face != 4 || k == 0) && (face != 5 || k + 1 == count);
}

template <class Slice>
void corners(const Slice& a, const Slice& b, const Point3F* out[8])
{
    const Point3F* c[8] = {&a.leftTop, &a.rightTop, &a.leftBottom, &a.rightBottom,
                           &b.leftTop, &b.rightTop, &b.leftBottom, &b.rightBottom};
    std::copy(c, c + 8, out);
}

/// The corners of triangle t of face f between slices a and b.
template <class Slice>
void triangle(const Slice& a, const Slice& b, std::uint32_t face, std::uint32_t t, Point3F out[3])
{
    const Point3F* c[8];
    corners(a, b, c);
    for (std::uint32_t i = 0; i < 3; ++i)
        out[i] = *c[kFaceTriangles[face][t][i]];
}

/// The nearest entry of the segment start-end into the hull from outside,
/// searched segment by segment in the order the line enters their boxes;
/// fraction in [0, 1) and the outward normal of the face hit.
template <class Slice, class Segment>
bool intersectSegment(const Vector<Slice>& slices, const Vector<Segment>& segments, const Point3F& start,
                      const Point3F& end, float& fraction, Point3F& normal)
{
    std::vector<std::pair<float, std::uint32_t>> crossed;
    for (std::uint32_t k = 0; k < segments.size(); ++k)
    {
        float t = 0.0f;
        Point3F boxNormal;
        if (segments[k].worldBox.collideLine(start, end, &t, &boxNormal))
            crossed.emplace_back(t, k);
    }
    std::stable_sort(crossed.begin(), crossed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    float best = 1.0f;
    bool hit = false;
    const std::uint32_t count = segments.size();
    for (const auto& [entry, k] : crossed)
    {
        (void)entry;
        const Slice& a = slices[segments[k].slice0];
        const Slice& b = slices[segments[k].slice1];
        for (std::uint32_t f = 0; f < 6; ++f)
        {
            if (!faceUsed(f, k, count))
                continue;
            for (std::uint32_t t = 0; t < 2; ++t)
            {
                Point3F tri[3];
                triangle(a, b, f, t, tri);
                float h = 0.0f;
                if (!MathUtils::intersectSegmentTriangle(start, end, tri[2], tri[1], tri[0], &h))
                    continue;
                if (h >= 0.0f && h < 1.0f && h < best)
                {
                    best = h;
                    Plane3F outward;
                    planeFromPoints(outward, tri[0], tri[1], tri[2]);
                    normal = outward.getNormal();
                    hit = true;
                }
            }
        }
        if (hit)
            break;
    }
    fraction = best;
    return hit;
}

/// The editor's pick: the first top quad along the slices that the ray
/// from origin along direction hits (both sides), within 2000 m of a box.
template <class Slice>
bool pickTop(const Box3F& worldBox, const Vector<Slice>& slices, const Point3F& origin,
             const Point3F& direction, std::uint32_t* node, Point3F* point)
{
    if (!worldBox.collideLine(origin, origin + direction * 2000.0f) || slices.size() < 2)
        return false;
    for (std::uint32_t k = 0; k + 1 < slices.size(); ++k)
    {
        const Slice& a = slices[k];
        const Slice& b = slices[k + 1];
        float u = 0.0f;
        if (!MathUtils::intersectRayQuad(a.leftTop, b.leftTop, a.rightTop, b.rightTop, origin, direction, &u))
            continue;
        if (node)
            *node = std::uint32_t(a.parentNode);
        if (point)
            *point = origin + direction * u;
        return true;
    }
    return false;
}

inline bool boxesOverlap(const Box3F& a, const Box3F& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (a.minExtents[axis] > b.maxExtents[axis] || b.minExtents[axis] > a.maxExtents[axis])
            return false;
    return true;
}
} // namespace RoadHull
