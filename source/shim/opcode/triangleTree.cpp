// The triangle tree: a binned surface-area split at build, a stack walk for
// box and ray queries, and the exact triangle tests both queries end in.
#include "shim/opcode/triangleTree.h"

#include <algorithm>
#include <cmath>

namespace
{
/// Leaves hold at most this many triangles.
constexpr std::uint32_t kTreeLeafSize = 2;
/// Below this depth splits follow the surface-area cost; deeper ones halve
/// the range, which bounds the depth (and the query stacks) for any input.
constexpr std::uint32_t kTreeCostDepth = 40;
// A walk takes one entry off and puts two on per inner node, so it holds at most depth + 1
// entries. Cost splits end at depth 40, and halving 2^32 triangles down to two takes 31 more
// levels, so about 72 entries suffice. Raising kTreeCostDepth must keep that sum below this size,
// as the pushes are not checked.
constexpr std::uint32_t kTreeStackSize = 128;
constexpr std::uint32_t kTreeBins = 16;
/// Directions shorter than this on an axis count as parallel to it.
constexpr float kTreeParallel = 1e-37f;

// Build filters corners with this before sorting, because a NaN centroid would break the ordering
// nth_element relies on.
bool finitePoint(const Point3F& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

float axisOf(const Point3F& p, std::uint32_t axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// Build-time record of one kept triangle. Splitting reorders these records alone; the corners are
// copied once the order is final.
struct TreeBuildRef
{
    float min[3];
    float max[3];
    float centroid[3];
    std::uint32_t triangle;
};

// Starts inside out, so the first grow takes over the given box exactly and growing by a still
// empty box changes nothing. The bin sweeps in build rely on both.
struct TreeBounds
{
    float min[3] = {INFINITY, INFINITY, INFINITY};
    float max[3] = {-INFINITY, -INFINITY, -INFINITY};

    void grow(const float* lo, const float* hi)
    {
        for (int k = 0; k < 3; ++k)
        {
            min[k] = std::min(min[k], lo[k]);
            max[k] = std::max(max[k], hi[k]);
        }
    }
    // Half the surface is enough, since costs are only compared with each other. A 2 x 3 x 4 box
    // gives 6 + 12 + 8 = 26, and a box that was never grown gives 0 instead of a product of
    // infinities.
    float halfArea() const
    {
        const float x = max[0] - min[0], y = max[1] - min[1], z = max[2] - min[2];
        return x < 0.0f ? 0.0f : x * y + y * z + z * x;
    }
};

/// Pads a node box outwards so that the rounding of the slab and overlap
/// tests never loses a triangle inside it; padding only adds candidates,
/// which the exact tests then decide.
void padBounds(TreeBounds& b)
{
    for (int k = 0; k < 3; ++k)
    {
        const float magnitude = std::max(std::fabs(b.min[k]), std::fabs(b.max[k]));
        // Scales with both position and size: an axis running from 0 to 100 is padded by (100 +
        // 100) * 4e-6 = 0.0008 on each side. The tiny constant keeps the pad above zero for a flat
        // box lying at coordinate 0.
        const float pad = (magnitude + (b.max[k] - b.min[k])) * 4e-6f + 1e-30f;
        b.min[k] -= pad;
        b.max[k] += pad;
    }
}
/// Whether the hit origin + direction x t lies in the triangle's box, grown
/// by half the padding node boxes get and by the rounding of the hit point
/// itself. A ray nearly in a triangle's plane can pass the barycentric test
/// with a distance rounding put far from the triangle; such a hit is not
/// one, and refusing it keeps every accepted hit inside the boxes the tree
/// walks.
bool nearTriangle(const Point3F& origin, const Point3F& direction, float t, const Point3F& a,
                  const Point3F& b, const Point3F& c)
{
    for (std::uint32_t k = 0; k < 3; ++k)
    {
        const float lo = std::min({axisOf(a, k), axisOf(b, k), axisOf(c, k)});
        const float hi = std::max({axisOf(a, k), axisOf(b, k), axisOf(c, k)});
        const float o = axisOf(origin, k), step = axisOf(direction, k) * t;
        // The first term is half of what padBounds uses, so the two factors must change together.
        // The second covers the rounding of origin and step, which dominates for rays starting far
        // from the triangle.
        const float pad = (std::max(std::fabs(lo), std::fabs(hi)) + (hi - lo)) * 2e-6f +
                          (std::fabs(o) + std::fabs(step)) * 2.5e-7f + 1e-30f;
        const float q = o + step;
        // Written as a negated acceptance so that a NaN coordinate is refused too.
        if (!(q >= lo - pad && q <= hi + pad))
            return false;
    }
    return true;
}
} // namespace

// ---- Exact tests --------------------------------------------------------------------

bool TriangleTree::triangleTouchesBox(const Point3F& a, const Point3F& b, const Point3F& c,
                                      const Point3F& boxMin, const Point3F& boxMax)
{
    // Separating-axis test: the triangle and the box are apart exactly when some axis among the
    // box's three, the triangle's normal and nine edge products separates their projections. Each
    // stage returns at the first such axis, cheapest first.
    if (!finitePoint(a) || !finitePoint(b) || !finitePoint(c))
        return false;
    // The box's own axes, on the raw coordinates: the tree prunes with the
    // same comparisons, so it never drops what this accepts.
    for (std::uint32_t k = 0; k < 3; ++k)
    {
        const float lo = std::min({axisOf(a, k), axisOf(b, k), axisOf(c, k)});
        const float hi = std::max({axisOf(a, k), axisOf(b, k), axisOf(c, k)});
        if (!(lo <= axisOf(boxMax, k) && hi >= axisOf(boxMin, k)))
            return false;
    }
    // From here on everything is relative to the box centre, so the box projects onto any axis as
    // the interval -r to r.
    const Point3F center = (boxMin + boxMax) * 0.5f;
    const Point3F half = (boxMax - boxMin) * 0.5f;
    const Point3F v0 = a - center, v1 = b - center, v2 = c - center;
    const Point3F edges[3] = {v1 - v0, v2 - v1, v0 - v2};

    // The triangle's plane.
    const Point3F normal = mCross(edges[0], edges[1]);
    // The box's reach along the normal. The normal is not unit length, but both sides of the
    // comparison carry the same factor. A zero-area triangle has a zero normal, passes here as 0
    // <= 0, and is left to the other axes.
    const float radius =
        half.x * std::fabs(normal.x) + half.y * std::fabs(normal.y) + half.z * std::fabs(normal.z);
    if (!(std::fabs(mDot(normal, v0)) <= radius))
        return false;

    // The nine products of a box axis with an edge.
    for (const Point3F& e : edges)
    {
        // The cross products of the x, y and z axes with the edge, written out. An edge parallel
        // to a box axis gives a zero vector, whose projections and radius are all 0, so it never
        // separates.
        const Point3F axes[3] = {Point3F(0.0f, -e.z, e.y), Point3F(e.z, 0.0f, -e.x),
                                 Point3F(-e.y, e.x, 0.0f)};
        for (const Point3F& axis : axes)
        {
            const float p0 = mDot(axis, v0), p1 = mDot(axis, v1), p2 = mDot(axis, v2);
            const float r =
                half.x * std::fabs(axis.x) + half.y * std::fabs(axis.y) + half.z * std::fabs(axis.z);
            // Comparisons include equality, so a triangle that just touches the box counts.
            if (!(std::min({p0, p1, p2}) <= r && std::max({p0, p1, p2}) >= -r))
                return false;
        }
    }
    return true;
}

// Möller-Trumbore test. For corners (0,0,0), (1,0,0), (0,1,0), origin (0.25,0.25,1) and direction
// (0,0,-1), det is 1, u and v are 0.25 and t is 1. The outputs are written only on a hit, and t is
// measured in lengths of direction.
bool TriangleTree::rayHitsTriangle(const Point3F& origin, const Point3F& direction, const Point3F& a,
                                   const Point3F& b, const Point3F& c, bool cull, float& t, float& u,
                                   float& v)
{
    if (!finitePoint(a) || !finitePoint(b) || !finitePoint(c))
        return false;
    const Point3F e1 = b - a, e2 = c - a;
    const Point3F p = mCross(direction, e2);
    // det = -direction . ((b - a) x (c - a)): positive from the front.
    const float det = mDot(e1, p);
    const Point3F s = origin - a;
    const Point3F q = mCross(s, e1);
    if (cull)
    {
        // Refuses back faces, rays parallel to the plane and zero-area triangles in one
        // comparison, and a NaN as well.
        if (!(det > 0.0f))
            return false;
        // u and v are still multiplied by det here. As det is positive, comparing against det
        // instead of 1 is equivalent and puts the division off until the triangle is nearly
        // accepted.
        const float uu = mDot(s, p);
        if (!(uu >= 0.0f && uu <= det))
            return false;
        const float vv = mDot(direction, q);
        if (!(vv >= 0.0f && uu + vv <= det))
            return false;
        const float tt = mDot(e2, q) / det;
        // A negative distance lies behind the origin. A tiny det can overflow the quotient, hence
        // the finite check before nearTriangle uses it.
        if (!(tt >= 0.0f && std::isfinite(tt)) || !nearTriangle(origin, direction, tt, a, b, c))
            return false;
        t = tt;
        u = uu / det;
        v = vv / det;
        return true;
    }
    // Without culling either sign of det is valid, so only an exact zero is refused here. Dividing
    // by det first makes the range checks below work for both signs.
    if (!(det != 0.0f))
        return false;
    const float inv = 1.0f / det;
    const float uu = mDot(s, p) * inv;
    if (!(uu >= 0.0f && uu <= 1.0f))
        return false;
    const float vv = mDot(direction, q) * inv;
    if (!(vv >= 0.0f && uu + vv <= 1.0f))
        return false;
    const float tt = mDot(e2, q) * inv;
    if (!(tt >= 0.0f && std::isfinite(tt)) || !nearTriangle(origin, direction, tt, a, b, c))
        return false;
    t = tt;
    u = uu;
    v = vv;
    return true;
}

// ---- Build --------------------------------------------------------------------------

bool TriangleTree::build(const TreeMeshInterface& mesh)
{
    // Drops the old tree before looking at the input, so a failed call leaves an empty, unbuilt
    // tree and not the previous one.
    mNodes.clear();
    mTriangles.clear();
    mTriangleCount = 0;
    mBuilt = false;
    if ((mesh.triangleCount && !mesh.triangles) || (mesh.vertexCount && !mesh.vertices))
        return false;

    std::vector<TreeBuildRef> refs;
    refs.reserve(mesh.triangleCount);
    for (std::uint32_t i = 0; i < mesh.triangleCount; ++i)
    {
        const TreeTriangle& tri = mesh.triangles[i];
        // Indices are checked before any vertex is read.
        if (tri.v[0] >= mesh.vertexCount || tri.v[1] >= mesh.vertexCount || tri.v[2] >= mesh.vertexCount)
            continue;
        const Point3F& a = mesh.vertices[tri.v[0]];
        const Point3F& b = mesh.vertices[tri.v[1]];
        const Point3F& c = mesh.vertices[tri.v[2]];
        if (!finitePoint(a) || !finitePoint(b) || !finitePoint(c))
            continue;
        TreeBuildRef ref;
        for (std::uint32_t k = 0; k < 3; ++k)
        {
            ref.min[k] = std::min({axisOf(a, k), axisOf(b, k), axisOf(c, k)});
            ref.max[k] = std::max({axisOf(a, k), axisOf(b, k), axisOf(c, k)});
            // Each end is halved before adding, since the sum of two large coordinates could
            // overflow to infinity.
            ref.centroid[k] = ref.min[k] * 0.5f + ref.max[k] * 0.5f;
        }
        ref.triangle = i;
        refs.push_back(ref);
    }
    // Counts the triangles of the mesh interface, including those left out above, so it can exceed
    // the number the tree holds.
    mTriangleCount = mesh.triangleCount;
    mBuilt = true;
    // Built but without nodes; both queries test for an empty node list before reading the root.
    if (refs.empty())
        return true;

    // A node still to be filled in, with the half-open range of refs it covers. An explicit list
    // takes the place of recursion.
    struct Work
    {
        std::uint32_t node, begin, end, depth;
    };
    std::vector<Work> work;
    // Each split leaves both sides non-empty, so n triangles need at most 2n - 1 nodes and the
    // vector does not reallocate while node references are held.
    mNodes.reserve(refs.size() * 2);
    mNodes.push_back(Node{});
    work.push_back({0, 0, std::uint32_t(refs.size()), 0});
    while (!work.empty())
    {
        const Work item = work.back();
        work.pop_back();
        TreeBounds bounds, centroids;
        for (std::uint32_t i = item.begin; i < item.end; ++i)
        {
            // Two boxes are kept: the triangles' extents become the node box, while the centroids'
            // extents choose the split, because triangles are sorted by centroid.
            bounds.grow(refs[i].min, refs[i].max);
            centroids.grow(refs[i].centroid, refs[i].centroid);
        }
        padBounds(bounds);
        Node& node = mNodes[item.node];
        std::copy(bounds.min, bounds.min + 3, node.min);
        std::copy(bounds.max, bounds.max + 3, node.max);
        const std::uint32_t count = item.end - item.begin;
        if (count <= kTreeLeafSize)
        {
            // Slots in refs are also slots in mTriangles, which is filled in this same order after
            // the loop.
            node.first = item.begin;
            node.count = count;
            continue;
        }

        // Splits along the axis where the centroids spread widest; on a tie the lower axis stays.
        std::uint32_t axis = 0;
        for (std::uint32_t k = 1; k < 3; ++k)
            if (centroids.max[k] - centroids.min[k] > centroids.max[axis] - centroids.min[axis])
                axis = k;
        const float lo = centroids.min[axis];
        const float extent = centroids.max[axis] - lo;
        std::uint32_t mid = item.begin + count / 2;
        bool split = false;
        // Binning needs centroids that differ. The finite check covers a spread so small that the
        // scale would overflow, as 16 / 1e-38 does in a float.
        if (extent > 0.0f && std::isfinite(float(kTreeBins) / extent) && item.depth < kTreeCostDepth)
        {
            TreeBounds binBounds[kTreeBins];
            std::uint32_t binCount[kTreeBins] = {};
            const float scale = float(kTreeBins) / extent;
            const auto binOf = [&](const TreeBuildRef& r)
            {
                const float f = (r.centroid[axis] - lo) * scale;
                // With lo 0 and extent 8 the scale is 2, so centroid 3 falls into bin 6. Centroid
                // 8 computes to 16 and is clamped into the last bin, 15.
                return std::min(kTreeBins - 1, std::uint32_t(std::max(f, 0.0f)));
            };
            for (std::uint32_t i = item.begin; i < item.end; ++i)
            {
                const std::uint32_t bin = binOf(refs[i]);
                binBounds[bin].grow(refs[i].min, refs[i].max);
                ++binCount[bin];
            }
            float rightArea[kTreeBins];
            std::uint32_t rightCount[kTreeBins];
            TreeBounds accum;
            std::uint32_t n = 0;
            // Runs from bin 15 down to 1, so rightArea[b] and rightCount[b] describe bins b to 15
            // together. Entry 0 stays unset, as a split before bin 0 would leave nothing on the
            // left.
            for (std::uint32_t b = kTreeBins; b-- > 1;)
            {
                accum.grow(binBounds[b].min, binBounds[b].max);
                n += binCount[b];
                rightArea[b] = accum.halfArea();
                rightCount[b] = n;
            }
            TreeBounds left;
            std::uint32_t leftCount = 0;
            float bestCost = INFINITY;
            std::uint32_t bestBin = 0;
            // A split at b puts bins 0 to b - 1 on the left. The left box grows along with the
            // loop, so every candidate is priced in a single pass.
            for (std::uint32_t b = 1; b < kTreeBins; ++b)
            {
                left.grow(binBounds[b - 1].min, binBounds[b - 1].max);
                leftCount += binCount[b - 1];
                if (!leftCount || !rightCount[b])
                    continue;
                // Estimated query work: a larger box is entered more often, and each entry costs
                // its triangle count. Boxes of half area 10 and 20 holding 3 and 5 triangles cost
                // 30 + 100 = 130.
                const float cost = left.halfArea() * float(leftCount) + rightArea[b] * float(rightCount[b]);
                if (cost < bestCost)
                {
                    bestCost = cost;
                    bestBin = b;
                }
            }
            // Zero means that no candidate had a finite cost, and the median split below takes
            // over.
            if (bestBin)
            {
                // Uses the same binOf as the counting pass, so each triangle lands on the side it
                // was priced for.
                const auto it = std::partition(refs.begin() + item.begin, refs.begin() + item.end,
                                               [&](const TreeBuildRef& r) { return binOf(r) < bestBin; });
                mid = std::uint32_t(it - refs.begin());
                split = mid > item.begin && mid < item.end;
            }
        }
        if (!split)
        {
            mid = item.begin + count / 2;
            // Splits by count, not by position, so it makes progress even when all centroids
            // coincide: 7 triangles become 3 and 4. Only the halves are separated; neither is
            // sorted.
            std::nth_element(refs.begin() + item.begin, refs.begin() + mid, refs.begin() + item.end,
                             [&](const TreeBuildRef& x, const TreeBuildRef& y)
                             { return x.centroid[axis] < y.centroid[axis]; });
        }
        // Children are added as a neighbouring pair, so the parent stores one index. A count of 0
        // marks it as an inner node, which works because no leaf is empty.
        const std::uint32_t firstChild = std::uint32_t(mNodes.size());
        node.first = firstChild;
        node.count = 0;
        mNodes.push_back(Node{});
        mNodes.push_back(Node{});
        work.push_back({firstChild, item.begin, mid, item.depth + 1});
        work.push_back({firstChild + 1, mid, item.end, item.depth + 1});
    }

    mTriangles.resize(refs.size());
    for (std::size_t i = 0; i < refs.size(); ++i)
    {
        const TreeTriangle& tri = mesh.triangles[refs[i].triangle];
        // Corners are copied in leaf order, so a leaf reads consecutive slots and the caller's
        // arrays are no longer needed.
        for (int k = 0; k < 3; ++k)
            mTriangles[i].p[k] = mesh.vertices[tri.v[k]];
        mTriangles[i].index = refs[i].triangle;
    }
    return true;
}

// ---- Queries ------------------------------------------------------------------------

bool TriangleTree::collideBox(const Point3F& center, const Point3F& halfExtents,
                              std::vector<std::uint32_t>& out) const
{
    if (mNodes.empty())
        return false;
    const Point3F boxMin = center - halfExtents;
    const Point3F boxMax = center + halfExtents;
    const float qmin[3] = {boxMin.x, boxMin.y, boxMin.z};
    const float qmax[3] = {boxMax.x, boxMax.y, boxMax.z};
    // The caller's vector may already hold entries, so the result compares sizes and does not test
    // for empty.
    const std::size_t before = out.size();
    std::uint32_t stack[kTreeStackSize];
    std::uint32_t top = 0;
    stack[top++] = 0;
    while (top)
    {
        const Node& node = mNodes[stack[--top]];
        // Touching boxes pass, matching the equality in triangleTouchesBox. A query box with a NaN
        // bound fails at the root and finds nothing.
        if (!(node.min[0] <= qmax[0] && node.max[0] >= qmin[0] && node.min[1] <= qmax[1] &&
              node.max[1] >= qmin[1] && node.min[2] <= qmax[2] && node.max[2] >= qmin[2]))
            continue;
        if (node.count)
        {
            for (std::uint32_t i = node.first; i < node.first + node.count; ++i)
            {
                const Corners& tri = mTriangles[i];
                if (triangleTouchesBox(tri.p[0], tri.p[1], tri.p[2], boxMin, boxMax))
                    out.push_back(tri.index);
            }
            continue;
        }
        // The first child is pushed last and so walked first, which yields the triangles in slot
        // order.
        stack[top++] = node.first + 1;
        stack[top++] = node.first;
    }
    return out.size() > before;
}

bool TriangleTree::closestHit(const Point3F& origin, const Point3F& unitDirection, float maxDistance,
                              bool cull, TreeRayHit& hit) const
{
    // A maximum distance of 0 is accepted and can still hit a triangle at the origin itself;
    // infinity is refused, so an unlimited ray needs a large finite value.
    if (mNodes.empty() || !finitePoint(origin) || !finitePoint(unitDirection) ||
        !std::isfinite(maxDistance) || !(maxDistance >= 0.0f))
        return false;
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {unitDirection.x, unitDirection.y, unitDirection.z};
    float inv[3];
    bool parallel[3];
    for (int k = 0; k < 3; ++k)
    {
        // A parallel axis has no usable reciprocal; its slab is decided from the origin alone.
        parallel[k] = std::fabs(d[k]) < kTreeParallel;
        inv[k] = parallel[k] ? 0.0f : 1.0f / d[k];
    }
    float best = maxDistance;
    bool found = false;
    TreeRayHit bestHit;

    // Entry distance of the ray into a node box, or false past best. Each
    // slab is widened by the rounding of its own distances (which far
    // origins and long rays make larger than the box padding), so that no
    // hit the exact test accepts lies outside it.
    const auto enter = [&](const Node& node, float& entry)
    {
        // Reads best by reference, so each hit found shortens the ray for the boxes tested
        // afterwards. Starting at 0 rejects boxes wholly behind the origin.
        float t0 = 0.0f, t1 = best;
        for (int k = 0; k < 3; ++k)
        {
            const float reach = std::fabs(node.min[k]) + std::fabs(node.max[k]) + std::fabs(o[k]);
            if (parallel[k])
            {
                if (o[k] < node.min[k] - reach * 1e-6f || o[k] > node.max[k] + reach * 1e-6f)
                    return false;
                continue;
            }
            float ta = (node.min[k] - o[k]) * inv[k];
            float tb = (node.max[k] - o[k]) * inv[k];
            // A negative direction meets the far face first. For a slab from 2 to 4, origin 0 and
            // direction -1, the distances -2 and -4 are swapped to -4 and -2, and the box is
            // rejected as lying behind.
            if (ta > tb)
                std::swap(ta, tb);
            const float widen = (reach * std::fabs(inv[k]) + std::max(std::fabs(ta), std::fabs(tb))) * 1e-6f;
            t0 = std::max(t0, ta - widen);
            t1 = std::min(t1, tb + widen);
            if (t0 > t1)
                return false;
        }
        entry = t0;
        return true;
    };

    struct Entry
    {
        std::uint32_t node;
        float t;
    };
    Entry stack[kTreeStackSize];
    std::uint32_t top = 0;
    float rootEntry = 0.0f;
    if (!enter(mNodes[0], rootEntry))
        return false;
    stack[top++] = {0, rootEntry};
    while (top)
    {
        const Entry item = stack[--top];
        // Best may have shrunk since this entry was pushed. Boxes at exactly the best distance are
        // still walked, because they may hold an equal hit with a lower index.
        if (item.t > best)
            continue;
        const Node& node = mNodes[item.node];
        if (node.count)
        {
            for (std::uint32_t i = node.first; i < node.first + node.count; ++i)
            {
                const Corners& tri = mTriangles[i];
                float t = 0.0f, u = 0.0f, v = 0.0f;
                if (!rayHitsTriangle(origin, unitDirection, tri.p[0], tri.p[1], tri.p[2], cull, t, u, v))
                    continue;
                // Until something is found, a hit at exactly maxDistance is accepted. Afterwards
                // an equal distance replaces the hit only for a lower index, so the result does
                // not depend on the order of the walk.
                if (t > best || (found && t == best && tri.index > bestHit.triangle))
                    continue;
                best = t;
                found = true;
                bestHit = {tri.index, t, u, v};
            }
            continue;
        }
        float ta = 0.0f, tb = 0.0f;
        const bool hitA = enter(mNodes[node.first], ta);
        const bool hitB = enter(mNodes[node.first + 1], tb);
        // The nearer child goes on top, so it is walked first.
        if (hitA && hitB)
        {
            if (ta <= tb)
            {
                stack[top++] = {node.first + 1, tb};
                stack[top++] = {node.first, ta};
            }
            else
            {
                stack[top++] = {node.first, ta};
                stack[top++] = {node.first + 1, tb};
            }
        }
        else if (hitA)
            stack[top++] = {node.first, ta};
        else if (hitB)
            stack[top++] = {node.first + 1, tb};
    }
    // The caller's hit is left untouched when nothing was found.
    if (found)
        hit = bestHit;
    return found;
}
