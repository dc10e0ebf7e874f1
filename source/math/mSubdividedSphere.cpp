// Sphere mesh by octahedron subdivision.
#include "math/mSubdividedSphere.h"

#include "core/log/log.h"

namespace
{
using Triangle = SubdividedSphere::Triangle;

// The cross product is left at full length, so it is twice the triangle's area. Its direction
// rests on corner order: (1,0,0), (0,0,1), (0,1,0) gives (-1,-1,-1), so swapping two corners would
// flip it.
void computeNormals(Triangle* tris, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
        tris[i].normal =
            mCross(tris[i].corners[1] - tris[i].corners[0], tris[i].corners[2] - tris[i].corners[0]);
}

const Triangle* octahedron()
{
    // Built once, on first use, and shared by every sphere; no instance may free or alter it.
    static const auto* const tris = []
    {
        static Triangle t[8] = {
            {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {}},    {{{0, 1, 0}, {0, 0, 1}, {-1, 0, 0}}, {}},
            {{{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {}},  {{{0, -1, 0}, {0, 0, 1}, {1, 0, 0}}, {}},
            {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, {}},   {{{0, 1, 0}, {-1, 0, 0}, {0, 0, -1}}, {}},
            {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {}}, {{{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {}},
        };
        computeNormals(t, 8);
        return t;
    }();
    return tris;
}

// The middle of a chord lies inside the sphere, so it is pushed out to the surface: (1,0,0) and
// (0,1,0) give (0.5,0.5,0), then about (0.707,0.707,0).
Point3F midpointOnSphere(const Point3F& a, const Point3F& b)
{
    Point3F m = (a + b) * 0.5f;
    gMathFunctions.normalizePoint3F(m);
    return m;
}
} // namespace

SubdividedSphere::SubdividedSphere()
{
    // Level 0 must exist from the start, because getLevel refines mLevels.back().
    mLevels.push_back({8, octahedron()});
}

const SubdividedSphere::Mesh* SubdividedSphere::getLevel(std::uint32_t level)
{
    if (level > MaxLevel)
    {
        Log::errorLine("SubdividedSphere::getLevel - level %u exceeds the limit of %u", level, MaxLevel);
        return nullptr;
    }
    while (mLevels.size() <= level)
    {
        // src refers into mLevels, so it must not be read after the push_back below, which may
        // move the elements.
        const Mesh& src = mLevels.back();
        const std::uint32_t count = src.count * 4;
        std::unique_ptr<Triangle[]> tris(new Triangle[count]);
        Triangle* out = tris.get();
        for (std::uint32_t i = 0; i < src.count; ++i)
        {
            const Point3F& a = src.triangles[i].corners[0];
            const Point3F& b = src.triangles[i].corners[1];
            const Point3F& c = src.triangles[i].corners[2];
            // The four children keep the parent's winding, so their normals also face inwards.
            const Point3F ab = midpointOnSphere(a, b), bc = midpointOnSphere(b, c),
                          ac = midpointOnSphere(a, c);
            *out++ = {{a, ab, ac}, {}};
            *out++ = {{ab, b, bc}, {}};
            *out++ = {{ac, ab, bc}, {}};
            *out++ = {{ac, bc, c}, {}};
        }
        computeNormals(tris.get(), count);
        mLevels.push_back({count, tris.get()});
        mOwned.push_back(std::move(tris));
    }
    return &mLevels[level];
}
