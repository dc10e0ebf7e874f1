// Clipping a polygon against the planes it straddles, shared by the lists
// that keep only what lies inside a convex set of planes.
#pragma once

#include <cstdint>

#include "core/util/tVector.h"
#include "math/mPlane.h"
#include "math/mPoint3.h"

/// One bit per plane; the lists with more planes than bits refuse the rest.
using PlaneMask = std::uint64_t;

/// A point with the clip planes it lies in front of: bit i is set when its
/// signed distance to plane i is greater than 0.
struct MaskedVertex
{
    Point3F point;
    PlaneMask mask = 0;
};

/// How a vertex made on plane i learns the later planes it lies in front of.
enum class LaterPlanes
{
    First, ///< only the first such plane
    All,   ///< every such plane
};

/// Clips the polygon indices[start, end) by each plane whose bit is set in
/// straddled, in plane order. Each stage appends its kept and made indices to
/// indices and moves [start, end) onto them; a made vertex is appended to
/// vertices, then onMade(prevIndex, curIndex, t) runs for what the caller keeps
/// beside it. False when a stage keeps fewer than 3 vertices.
template <typename OnMade>
bool clipByStraddledPlanes(const Vector<Plane3F>& planes, Vector<MaskedVertex>& vertices,
                           Vector<std::uint32_t>& indices, PlaneMask straddled, LaterPlanes later,
                           std::uint32_t& start, std::uint32_t& end, OnMade&& onMade)
{
    const std::uint32_t planeCount = planes.size();
    for (std::uint32_t i = 0; i < planeCount; ++i)
    {
        const PlaneMask bit = PlaneMask(1) << i;
        if (!(straddled & bit))
            continue;
        const Plane3F plane = planes[i];
        const std::uint32_t newStart = indices.size();
        std::uint32_t prevIndex = indices[end - 1];
        for (std::uint32_t j = start; j < end; ++j)
        {
            const std::uint32_t curIndex = indices[j];
            // Copies: appending may move the vertex storage.
            const MaskedVertex prev = vertices[prevIndex];
            const MaskedVertex cur = vertices[curIndex];
            if ((prev.mask ^ cur.mask) & bit)
            {
                const Point3F delta = cur.point - prev.point;
                const float t = -plane.distToPlane(prev.point) / mDot(plane.getNormal(), delta);
                MaskedVertex made;
                made.point = prev.point + delta * t;
                for (std::uint32_t k = i + 1; k < planeCount; ++k)
                    if (planes[k].distToPlane(made.point) > 0.0f)
                    {
                        made.mask |= PlaneMask(1) << k;
                        if (later == LaterPlanes::First)
                            break;
                    }
                vertices.push_back(made);
                onMade(prevIndex, curIndex, t);
                indices.push_back(vertices.size() - 1);
            }
            if (!(cur.mask & bit))
                indices.push_back(curIndex);
            prevIndex = curIndex;
        }
        if (indices.size() - newStart < 3)
            return false;
        start = newStart;
        end = indices.size();
    }
    return true;
}
