// Triangle trees are built from shape files' triangles: fuzzed triangles on
// a fine grid (so that boxes and rays meet corners and edges exactly, with
// NaN corners, zero-area and repeated triangles among them) must give the
// box and ray answers of a brute-force scan.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "fuzzReach.h"
#include "shim/opcode/triangleTree.h"

namespace
{
/// Reads the input as 16-bit values, zeros past its end.
struct FuzzWords
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool more() const { return at < size; }
    std::int16_t next()
    {
        std::uint8_t b[2] = {0, 0};
        for (std::uint8_t& x : b)
            if (at < size)
                x = data[at++];
        std::int16_t v;
        std::memcpy(&v, b, 2);
        return v;
    }
    /// A coordinate in steps of 1/8; the lowest value is NaN.
    float coordinate()
    {
        const std::int16_t v = next();
        return v == std::numeric_limits<std::int16_t>::min() ? std::numeric_limits<float>::quiet_NaN()
                                                             : float(v) / 8.0f;
    }
    Point3F point()
    {
        const float x = coordinate(), y = coordinate(), z = coordinate();
        return Point3F(x, y, z);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > (1u << 16))
        return 0;
    FuzzWords in{data + 1, size - 1};
    const std::uint32_t count = data[0] % 97;
    std::vector<Point3F> vertices;
    std::vector<TreeTriangle> triangles;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        TreeTriangle t;
        for (std::uint32_t& v : t.v)
        {
            // A small value reuses an earlier vertex, so triangles share and repeat corners.
            const std::int16_t pick = in.next();
            if (pick >= 0 && pick < 64 && !vertices.empty())
                v = std::uint32_t(pick) % std::uint32_t(vertices.size());
            else
            {
                v = std::uint32_t(vertices.size());
                vertices.push_back(in.point());
            }
        }
        triangles.push_back(t);
    }
    TriangleTree tree;
    if (!tree.build({triangles.data(), std::uint32_t(triangles.size()), vertices.data(),
                     std::uint32_t(vertices.size())}))
        __builtin_trap();
    const auto corner = [&](std::uint32_t t, int k) { return vertices[triangles[t].v[k]]; };

    for (int query = 0; query < 64 && in.more(); ++query)
    {
        const Point3F center = in.point();
        Point3F half = in.point();
        half = Point3F(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z));
        std::vector<std::uint32_t> got, want;
        tree.collideBox(center, half, got);
        for (std::uint32_t t = 0; t < triangles.size(); ++t)
            if (TriangleTree::triangleTouchesBox(corner(t, 0), corner(t, 1), corner(t, 2), center - half,
                                                 center + half))
                want.push_back(t);
        std::sort(got.begin(), got.end());
        if (got != want)
            __builtin_trap();

        // The same numbers as a ray from the centre along half - centre.
        Point3F dir = half - center;
        const float length = std::sqrt(dir.lenSquared());
        if (!(length > 0.0f) || !std::isfinite(length))
            continue;
        dir *= 1.0f / length;
        for (const bool cull : {true, false})
        {
            TreeRayHit hit;
            const bool found = tree.closestHit(center, dir, length, cull, hit);
            bool expected = false;
            TreeRayHit best;
            for (std::uint32_t t = 0; t < triangles.size(); ++t)
            {
                float d = 0, u = 0, v = 0;
                if (TriangleTree::rayHitsTriangle(center, dir, corner(t, 0), corner(t, 1), corner(t, 2), cull,
                                                  d, u, v) &&
                    d <= length && (!expected || d < best.distance))
                {
                    best = {t, d, u, v};
                    expected = true;
                }
            }
            if (found != expected ||
                (found && (hit.triangle != best.triangle || hit.distance != best.distance)))
                __builtin_trap();
        }
    }
    fuzz::reachedReader();
    return 0;
}
