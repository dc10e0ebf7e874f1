/*
 * Runs the helpers of gfx/gfxUtil.h against a null device and small meshes. The frustum and
 * viewport helpers are handed no device, so the device alive at the call decides their result. The
 * reordering tests pass index lists through reorderTrianglesForVertexCache and compare either the
 * exact output or, through trianglesOf, just the set of triangles. The last two tests send tables
 * of doubles, NaN and infinities included, through the number conversions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gfxUtil.h"
#include "support/logCapture.h"

namespace
{
// Differs from the null device just in the adapter type it reports, which is what the half-texel
// offset depends on.
class NamedD3D9Device : public GFXNullDevice
{
public:
    GFXAdapterType adapterType() override { return Direct3D9; }
};

using Triangle = std::array<std::uint32_t, 3>;

// Drops an incomplete last triangle. The multiset ignores the order of triangles but counts
// duplicates, and corners keep their order, so {0, 1, 2} and {1, 2, 0} are different entries.
std::multiset<Triangle> trianglesOf(const std::vector<std::uint32_t>& indices, std::size_t count)
{
    std::multiset<Triangle> triangles;
    for (std::size_t i = 0; i + 2 < count + 0 && i + 2 < indices.size(); i += 3)
        triangles.insert({indices[i], indices[i + 1], indices[i + 2]});
    return triangles;
}

// A grid of w x h quads, two triangles each, in row order.
std::vector<std::uint32_t> gridIndices(std::uint32_t w, std::uint32_t h)
{
    std::vector<std::uint32_t> indices;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
        {
            // A row holds w + 1 vertices. In a 1 x 1 grid a, b, c and d are 0, 1, 2 and 3, giving
            // the triangles 0 2 1 and 1 2 3.
            const std::uint32_t a = y * (w + 1) + x;
            const std::uint32_t b = a + 1;
            const std::uint32_t c = a + w + 1;
            const std::uint32_t d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    return indices;
}
} // namespace

TEST(GFXFrustumSaver, RestoresTheDeviceFrustum)
{
    GFXNullDevice device;
    device.setFrustum(-2.0f, 2.0f, -1.0f, 1.0f, 0.5f, 100.0f, true);
    {
        // Has to be built after the first setFrustum, whose values it brings back when the closing
        // brace destroys it.
        GFXFrustumSaver saver;
        device.setFrustum(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f, true);
        EXPECT_FLOAT_EQ(device.getFrustum().getNearDist(), 0.1f);
    }
    EXPECT_FLOAT_EQ(device.getFrustum().getNearDist(), 0.5f);
    EXPECT_FLOAT_EQ(device.getFrustum().getFarDist(), 100.0f);
    EXPECT_FLOAT_EQ(device.getFrustum().getNearLeft(), -2.0f);
}

TEST(ComputeTargetViewportParams, AddsHalfATexelOnDirect3D9Only)
{
    Point4F params;
    {
        GFXNullDevice device;
        computeTargetViewportParams(Point2I(800, 600), RectI(0, 0, 800, 600), params);
        EXPECT_FLOAT_EQ(params.x, 0.0f);
        EXPECT_FLOAT_EQ(params.y, 0.0f);
        EXPECT_FLOAT_EQ(params.z, 1.0f);
        EXPECT_FLOAT_EQ(params.w, 1.0f);
    }
    NamedD3D9Device device;
    computeTargetViewportParams(Point2I(800, 600), RectI(0, 0, 800, 600), params);
    // Half a texel of an 800 wide target is 0.5 / 800 = 0.000625; the scale in z and w stays 1
    // because the viewport covers the whole target.
    EXPECT_FLOAT_EQ(params.x, 0.5f / 800.0f);
    EXPECT_FLOAT_EQ(params.y, 0.5f / 600.0f);
    EXPECT_FLOAT_EQ(params.z, 1.0f);
    EXPECT_FLOAT_EQ(params.w, 1.0f);
}

TEST(ReorderTrianglesForVertexCache, EdgeCasesKeepOrCopyTheInput)
{
    const struct
    {
        std::uint32_t vertexCount;
        std::vector<std::uint32_t> in;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {0, {2, 1, 0}, {2, 1, 0}},
        {3, {}, {}},
        {3, {2, 0, 1}, {2, 0, 1}},
        // Trailing indices of a count that is no multiple of three stay as
        // the output held them.
        {3, {2, 0, 1, 1, 2}, {2, 0, 1, 77, 77}},
    };
    for (const auto& c : cases)
    {
        // None of the inputs contains 77, so a slot that still holds it was not written.
        std::vector<std::uint32_t> out(c.in.size(), 77);
        // With nothing to reorder, the check passes whether the function copies the input or
        // leaves the buffer alone.
        if (c.vertexCount == 0 || c.in.empty())
            out = c.in;
        reorderTrianglesForVertexCache(c.vertexCount, static_cast<std::uint32_t>(c.in.size()), c.in.data(),
                                       out.data());
        EXPECT_EQ(out, c.expected);
    }
}

// Two lone triangles score alike, two that share an edge score less: the
// runner-up of the first pick is one of the pair, not the lone one that ties
// with the best, so the pair comes before the second lone triangle.
TEST(ReorderTrianglesForVertexCache, ATieWithTheBestIsNoRunnerUp)
{
    // No other triangle shares a vertex with 0 1 2, so the second pick cannot come from its
    // vertices. It is 6 7 8, then 6 7 9 follows through the shared 6 and 7, and 3 4 5 is left for
    // last.
    const std::vector<std::uint32_t> in = {0, 1, 2, 3, 4, 5, 6, 7, 8, 6, 7, 9};
    std::vector<std::uint32_t> out(in.size(), 77);
    reorderTrianglesForVertexCache(10, static_cast<std::uint32_t>(in.size()), in.data(), out.data());
    EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 1, 2, 6, 7, 8, 6, 7, 9, 3, 4, 5}));
}

TEST(ReorderTrianglesForVertexCache, RefusesIndicesPastTheVertexCount)
{
    const std::vector<std::uint32_t> in = {0, 1, 2, 2, 1, 3};
    std::vector<std::uint32_t> out(in.size(), 0);
    test::LogCapture log;
    reorderTrianglesForVertexCache(3, 6, in.data(), out.data());
    // Index 3 equals the vertex count, the first value out of range. The output began as zeros, so
    // equality shows that the refused list was copied through.
    EXPECT_EQ(out, in);
    EXPECT_TRUE(log.contains("reorderTrianglesForVertexCache - index 3 at 5 is not below the vertex count 3"));

    // A vertex count far above the indices sizes nothing by it.
    reorderTrianglesForVertexCache(0xFFFFFFF0u, 6, in.data(), out.data());
    EXPECT_EQ(trianglesOf(out, out.size()), trianglesOf(in, in.size()));
}

TEST(ReorderTrianglesForVertexCache, EmitsEveryTriangleOnceAndStaysInTheCache)
{
    std::mt19937 random(46);
    // The largest grid has 41 x 31 = 1271 vertices, far more than the 32 cache slots, so vertices
    // do drop out of the cache.
    std::vector<std::vector<std::uint32_t>> meshes = {gridIndices(1, 1), gridIndices(7, 5), gridIndices(40, 30)};
    std::vector<std::uint32_t> shuffled = gridIndices(20, 20);
    std::vector<Triangle> triangles;
    for (std::size_t i = 0; i < shuffled.size(); i += 3)
        triangles.push_back({shuffled[i], shuffled[i + 1], shuffled[i + 2]});
    std::shuffle(triangles.begin(), triangles.end(), random);
    shuffled.clear();
    for (const Triangle& t : triangles)
        shuffled.insert(shuffled.end(), t.begin(), t.end());
    meshes.push_back(shuffled);

    for (const std::vector<std::uint32_t>& in : meshes)
    {
        const std::uint32_t vertexCount = *std::max_element(in.begin(), in.end()) + 1;
        std::vector<std::uint32_t> out(in.size(), 0);
        reorderTrianglesForVertexCache(vertexCount, static_cast<std::uint32_t>(in.size()), in.data(), out.data());
        // Must stop the test on a mismatch: the loop below erases what left.find(next) returns,
        // which is undefined if the triangle is not there.
        ASSERT_EQ(trianglesOf(out, out.size()), trianglesOf(in, in.size()));

        // Whenever an unemitted triangle touches one of the 32 most recently
        // used vertices, the next triangle touches one too.
        std::deque<std::uint32_t> cache;
        std::multiset<Triangle> left = trianglesOf(in, in.size());
        // How many unemitted triangles touch each vertex: one touches a
        // cached vertex exactly when a cached vertex has a count.
        std::vector<std::uint32_t> leftTouching(vertexCount, 0);
        for (const Triangle& t : left)
            for (std::uint32_t v : t)
                ++leftTouching[v];
        for (std::size_t i = 0; i < out.size(); i += 3)
        {
            const Triangle next = {out[i], out[i + 1], out[i + 2]};
            const auto cached = [&](const Triangle& t)
            {
                return std::any_of(t.begin(), t.end(), [&](std::uint32_t v)
                                   { return std::find(cache.begin(), cache.end(), v) != cache.end(); });
            };
            // Worked out before next leaves the counts; afterwards the last triangle at a cached
            // vertex would no longer be seen.
            const bool anyCached =
                std::any_of(cache.begin(), cache.end(), [&](std::uint32_t v) { return leftTouching[v] > 0; });
            if (anyCached)
            {
                EXPECT_TRUE(cached(next)) << "triangle " << i / 3;
            }
            left.erase(left.find(next));
            for (std::uint32_t v : next)
                --leftTouching[v];
            for (std::uint32_t v : next)
            {
                // Removing v first keeps the deque free of duplicates and ordered from most to
                // least recently used. Trimming waits until the three corners are in.
                cache.erase(std::remove(cache.begin(), cache.end(), v), cache.end());
                cache.push_front(v);
            }
            while (cache.size() > 32)
                cache.pop_back();
        }
    }
}

TEST(ReorderTrianglesForVertexCache, OrderDoesNotDependOnTheVertexCount)
{
    // Shuffled triangles with gaps in the vertex numbers: the order is the
    // same whether the records are numbered by index or compacted.
    std::mt19937 random(7);
    std::vector<std::uint32_t> in = gridIndices(9, 7);
    // Vertices 0 to 79 become 1 to 238, so tight is 239.
    for (std::uint32_t& index : in)
        index = index * 3 + 1;
    std::vector<Triangle> triangles;
    for (std::size_t i = 0; i < in.size(); i += 3)
        triangles.push_back({in[i], in[i + 1], in[i + 2]});
    std::shuffle(triangles.begin(), triangles.end(), random);
    in.clear();
    for (const Triangle& t : triangles)
        in.insert(in.end(), t.begin(), t.end());

    const std::uint32_t tight = *std::max_element(in.begin(), in.end()) + 1;
    std::vector<std::uint32_t> byIndex(in.size(), 0);
    std::vector<std::uint32_t> compacted(in.size(), 0);
    reorderTrianglesForVertexCache(tight, static_cast<std::uint32_t>(in.size()), in.data(), byIndex.data());
    reorderTrianglesForVertexCache(0x7FFFFFFFu, static_cast<std::uint32_t>(in.size()), in.data(),
                                   compacted.data());
    EXPECT_EQ(byIndex, compacted);
    // Rules out that the two results agree merely because both calls copied the input.
    EXPECT_NE(byIndex, in);
}

TEST(GFXUtil, TruncatedChannelBitsKeepTheLowBitsOfTheIntegerPart)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        // The fraction is cut toward zero, then the low bits are kept: 190 & 127 = 62, and -63.5
        // becomes -63, which is 65 modulo 128. A double as large as 1.27e32 is a multiple of a
        // high power of two, so its low seven bits are 0.
        double scaled;
        std::uint32_t bits;
        std::uint32_t expected;
    } cases[] = {
        {255.5, 8, 255}, {127.0, 7, 127}, {190.5, 7, 62},
        {510.5, 8, 254}, {0.49, 8, 0},    {-63.5, 7, 65},
        {-0.5, 8, 0},    {1.27e32, 7, 0}, {4294967296.0 + 3, 8, 3},
        {nan, 8, 0},     {inf, 8, 0},     {-inf, 7, 0},
        {5.0, 0, 0},     {5.0, 9, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(truncatedChannelBits(c.scaled, c.bits), c.expected)
            << c.scaled << " in " << c.bits << " bits";
    }
}

TEST(GFXUtil, SaturatedConversionsHoldToTheirRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The first std::pair fixes the element type, and the plain braces convert to it. Fractions
    // are dropped, values beyond an end clamp to 0 or 255, and NaN gives 0.
    for (const auto& [scaled, byte] :
         {std::pair{127.5, 127}, {-3.0, 0}, {300.0, 255}, {1.0e300, 255}, std::pair{nan, 0}, {-inf, 0}})
    {
        EXPECT_EQ(saturatedChannelByte(scaled), byte) << scaled;
    }
    for (const auto& [value, whole] : {std::pair{-2.7, std::int64_t(-2)},
                                       {3.9, 3},
                                       {1.0e30, std::numeric_limits<std::int32_t>::max()},
                                       {-inf, std::numeric_limits<std::int32_t>::min()},
                                       {nan, 0}})
    {
        EXPECT_EQ(saturatedInt32(value), whole) << value;
    }
}
