/*
 * Checks ConvexKit's box, sphere and capsule fits, its hulls, mesh volume and decomposition
 * against shapes whose answers follow from simple geometry. Points are built as KitPoint vectors
 * and handed over as a pointer to the first float plus a byte stride. Hulls take one path:
 * hullOfPoints or a Decomposition fills a HullResult, expectSoundHull checks its array sizes and
 * indices, and after that its arrays may go to computeMeshVolume. Random clouds are checked for
 * properties such as containment, not for exact numbers. Fake answers hold while a FakeAnswerScope
 * lives, so real results are asked for outside it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "shim/convexkit/convexKit.h"

namespace
{
// Must stay three packed floats: calls pass the address of x with sizeof(KitPoint), or a literal
// 12, as the stride, and y and z are read as the floats that follow x.
struct KitPoint
{
    float x, y, z;
};

// Bits 0, 1 and 2 of the index choose the plus side on x, y and z, so corner 5 (binary 101) is +x,
// -y, +z. kBoxTriangles indexes this order; changing the loop would break its triangles.
std::vector<KitPoint> boxCorners(const KitPoint& center, const KitPoint& half)
{
    std::vector<KitPoint> out;
    for (int i = 0; i < 8; ++i)
        out.push_back({center.x + ((i & 1) ? half.x : -half.x), center.y + ((i & 2) ? half.y : -half.y),
                       center.z + ((i & 4) ? half.z : -half.z)});
    return out;
}

float distance(const KitPoint& a, const float* b)
{
    return std::sqrt((a.x - b[0]) * (a.x - b[0]) + (a.y - b[1]) * (a.y - b[1]) + (a.z - b[2]) * (a.z - b[2]));
}

std::vector<KitPoint> cloud(std::uint32_t seed, std::size_t count)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> n(0.0f, 1.0f);
    std::vector<KitPoint> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back({n(random) * 3.0f + 1.0f, n(random) * 0.7f - 2.0f, n(random) * 1.2f});
    return out;
}
} // namespace

// Half extents 1, 2, 4 must come back as full sides 2, 4, 8. They all differ, so sides in another
// order would fail, and elements 12 to 14 of the matrix must hold the centre.
TEST(ConvexKit, TheBestFitBoxOfABoxsCornersIsThatBox)
{
    const std::vector<KitPoint> corners = boxCorners({2, 4, 7}, {1, 2, 4});
    float sides[3], matrix[16];
    ConvexKit::computeBestFitOBB(8, &corners[0].x, sizeof(KitPoint), sides, matrix, true);
    EXPECT_NEAR(sides[0], 2.0f, 1e-4f);
    EXPECT_NEAR(sides[1], 4.0f, 1e-4f);
    EXPECT_NEAR(sides[2], 8.0f, 1e-4f);
    EXPECT_NEAR(matrix[12], 2.0f, 1e-4f);
    EXPECT_NEAR(matrix[13], 4.0f, 1e-4f);
    EXPECT_NEAR(matrix[14], 7.0f, 1e-4f);
}

TEST(ConvexKit, TheSphereIsMinimalAndHoldsEveryPoint)
{
    const std::vector<KitPoint> cube = boxCorners({1, -1, 3}, {1, 1, 1});
    float center[3];
    const float radius = ConvexKit::computeBestFitSphere(8, &cube[0].x, sizeof(KitPoint), center);
    // A cube of half extent 1 has its corners at sqrt(1 + 1 + 1) from the centre.
    EXPECT_NEAR(radius, std::sqrt(3.0f), 1e-4f);
    EXPECT_NEAR(center[0], 1.0f, 1e-4f);
    EXPECT_NEAR(center[1], -1.0f, 1e-4f);
    EXPECT_NEAR(center[2], 3.0f, 1e-4f);

    for (std::uint32_t seed : {1u, 2u, 3u})
    {
        const std::vector<KitPoint> points = cloud(seed, 501);
        const float r = ConvexKit::computeBestFitSphere(std::uint32_t(points.size()), &points[0].x,
                                                        sizeof(KitPoint), center);
        float farthest = 0.0f;
        for (const KitPoint& p : points)
        {
            // There is no tolerance here: the returned radius has to cover the rounding of
            // distance() as well, even for the farthest point.
            EXPECT_LE(distance(p, center), r);
            farthest = std::max(farthest, distance(p, center));
        }
        // Minimal: some point lies on the sphere.
        EXPECT_NEAR(farthest, r, 1e-4f * r);
    }
    // A single point, and points in a plane or a line.
    const KitPoint one{5, 5, 5};
    EXPECT_NEAR(ConvexKit::computeBestFitSphere(1, &one.x, sizeof(KitPoint), center), 0.0f, 1e-5f);
    // The square's diagonal is sqrt(8), so the radius is half of it, sqrt(2). The fifth point lies
    // on an edge, inside the sphere, and must not change the result.
    const std::vector<KitPoint> flat = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}, {1, 0, 0}};
    EXPECT_NEAR(ConvexKit::computeBestFitSphere(5, &flat[0].x, sizeof(KitPoint), center), std::sqrt(2.0f),
                1e-4f);
    // The ends are (0,0,0) and (3,3,3), sqrt(27) apart. The far end is third of four, so taking
    // the first and last points would give too small a sphere.
    const std::vector<KitPoint> line = {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}, {2, 2, 2}};
    EXPECT_NEAR(ConvexKit::computeBestFitSphere(4, &line[0].x, sizeof(KitPoint), center),
                std::sqrt(27.0f) / 2, 1e-4f);
}

TEST(ConvexKit, TheCapsuleLiesAlongTheLongestSpreadAndHoldsEveryPoint)
{
    for (std::uint32_t seed : {4u, 5u})
    {
        const std::vector<KitPoint> points = cloud(seed, 300);
        float radius = 0.0f, height = 0.0f, m[16];
        ConvexKit::computeBestFitCapsule(std::uint32_t(points.size()), &points[0].x, sizeof(KitPoint), radius,
                                         height, m, true);
        ASSERT_GT(radius, 0.0f);
        // The axis (row 1) follows the x spread of the cloud.
        EXPECT_GT(std::fabs(m[4]), 0.8f);
        const float axis[3] = {m[4], m[5], m[6]};
        for (const KitPoint& p : points)
        {
            const float d[3] = {p.x - m[12], p.y - m[13], p.z - m[14]};
            float a = d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2];
            // The height measures the segment between the cap centres. With height 6, a point
            // projecting to 4.5 is clamped to 3 and measured from that cap's centre, while one
            // projecting to 1 is measured straight out from the axis.
            a = std::max(-height / 2, std::min(height / 2, a));
            const float onAxis[3] = {m[12] + axis[0] * a, m[13] + axis[1] * a, m[14] + axis[2] * a};
            EXPECT_LE(distance(p, onAxis), radius * (1.0f + 1e-5f));
        }
    }
}

TEST(ConvexKit, InstalledFakeAnswersReplaceTheFitsUntilTheScopeEnds)
{
    ConvexKit::FakeAnswers answers;
    answers.boxSides[2] = 9.0f;
    answers.sphereRadius = 4.0f;
    answers.capsuleHeight = 6.0f;
    const KitPoint p{1, 2, 3};
    float sides[3], m[16], center[3], r = 0, h = 0;
    {
        // The block ends the scope before the last check, where the same single point gives radius
        // 0 again instead of the fake 4.
        ConvexKit::FakeAnswerScope scope(answers);
        ConvexKit::computeBestFitOBB(1, &p.x, 12, sides, m, true);
        EXPECT_EQ(sides[2], 9.0f);
        EXPECT_EQ(ConvexKit::computeBestFitSphere(1, &p.x, 12, center), 4.0f);
        ConvexKit::computeBestFitCapsule(1, &p.x, 12, r, h, m, true);
        EXPECT_EQ(h, 6.0f);
    }
    EXPECT_NEAR(ConvexKit::computeBestFitSphere(1, &p.x, 12, center), 0.0f, 1e-5f);
}

namespace
{
/// The 12 triangles over boxCorners' order, wound outwards.
const std::vector<std::uint32_t> kBoxTriangles = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                                  2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};

/// The hull builder's answer for the points with its default settings.
bool hullOfPoints(const std::vector<KitPoint>& points, ConvexKit::HullResult& hull)
{
    ConvexKit::HullDescription description;
    description.count = std::uint32_t(points.size());
    // Taking the address of element 0 of an empty vector is not allowed, so an empty set goes in
    // as null with count 0.
    description.points = points.empty() ? nullptr : &points[0].x;
    description.stride = sizeof(KitPoint);
    return ConvexKit::createConvexHull(description, hull);
}

// An empty hull passes, since 0 is a multiple of 3 and the loops do nothing; that lets refused
// inputs use this check too. The index check matters before computeMeshVolume, which is given no
// vertex count. A failed ASSERT leaves this helper but not the calling test.
void expectSoundHull(const ConvexKit::HullResult& hull, const char* what)
{
    ASSERT_EQ(hull.vertices.size() % 3, 0u) << what;
    ASSERT_EQ(hull.indices.size() % 3, 0u) << what;
    for (float v : hull.vertices)
        EXPECT_TRUE(std::isfinite(v)) << what;
    for (std::uint32_t i : hull.indices)
        EXPECT_LT(i, hull.vertexCount()) << what;
}
} // namespace

// The box measures 2 x 4 x 1, so its volume is 8.
TEST(ConvexKit, MeshVolumeIsTheEnclosedVolumeEitherWayRound)
{
    const std::vector<KitPoint> corners = boxCorners({3, -1, 2}, {1, 2, 0.5f});
    EXPECT_NEAR(ConvexKit::computeMeshVolume(&corners[0].x, 12, kBoxTriangles.data()), 8.0f, 1e-4f);
    // Swapping the last two corners of a triangle turns its winding round, which would negate a
    // signed volume; the answer must stay +8.
    std::vector<std::uint32_t> reversed = kBoxTriangles;
    for (std::size_t i = 0; i < reversed.size(); i += 3)
        std::swap(reversed[i + 1], reversed[i + 2]);
    EXPECT_NEAR(ConvexKit::computeMeshVolume(&corners[0].x, 12, reversed.data()), 8.0f, 1e-4f);
    EXPECT_EQ(ConvexKit::computeMeshVolume(&corners[0].x, 0, kBoxTriangles.data()), 0.0f);
    EXPECT_EQ(ConvexKit::computeMeshVolume(nullptr, 12, kBoxTriangles.data()), 0.0f);

    ConvexKit::FakeAnswers answers;
    answers.meshVolume = 2.5f;
    // This scope lasts to the end of the test, so the checks of real volumes have to come before
    // it.
    ConvexKit::FakeAnswerScope scope(answers);
    EXPECT_EQ(ConvexKit::computeMeshVolume(&corners[0].x, 12, kBoxTriangles.data()), 2.5f);
}

TEST(ConvexKit, TheHullOfABoxWithInnerPointsIsItsCorners)
{
    // Half extents 1, 1, 2 give a volume of 2 x 2 x 4 = 16. The cloud is shrunk to a twentieth and
    // centred near the box's middle, so its points lie inside and add no corner.
    std::vector<KitPoint> points = boxCorners({1, 2, 3}, {1, 1, 2});
    for (const KitPoint& p : cloud(7, 50))
        points.push_back({1 + p.x * 0.05f, 2 + p.y * 0.05f, 3 + p.z * 0.05f});
    // hullOfPoints changes only the count, points and stride, so these defaults are what the hull
    // tests run with.
    const ConvexKit::HullDescription defaults;
    EXPECT_EQ(defaults.flags, 5u);
    EXPECT_FLOAT_EQ(defaults.normalTolerance, 0.001f);
    EXPECT_EQ(defaults.maxVertices, 64u);
    ConvexKit::HullResult hull;
    ASSERT_TRUE(hullOfPoints(points, hull));
    expectSoundHull(hull, "box");
    EXPECT_EQ(hull.vertexCount(), 8u);
    EXPECT_EQ(hull.triangleCount(), 12u);
    EXPECT_NEAR(ConvexKit::computeMeshVolume(hull.vertices.data(), hull.triangleCount(), hull.indices.data()),
                16.0f, 1e-3f);

    // A round cloud has more corners than the limit allows.
    std::vector<KitPoint> ball;
    for (const KitPoint& p : cloud(8, 2000))
    {
        const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // On the unit sphere no point lies inside the hull of the others, so the vertex limit has
        // to cut the 2000 points down.
        ball.push_back({p.x / l, p.y / l, p.z / l});
    }
    ASSERT_TRUE(hullOfPoints(ball, hull));
    expectSoundHull(hull, "ball");
    EXPECT_LE(hull.vertexCount(), 64u);
    EXPECT_GE(hull.vertexCount(), 8u);
}

TEST(ConvexKit, DegenerateHullInputsGiveFiniteHullsOrNone)
{
    const float nan = std::nanf("");
    const struct
    {
        const char* what;
        std::vector<KitPoint> points;
        bool built;
    } cases[] = {
        {"one point", {{1, 2, 3}}, true},
        {"two points", {{0, 0, 0}, {1, 1, 1}}, true},
        {"a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, true},
        {"a plane", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5f, 0.5f, 0}}, true},
        {"not finite", {{nan, 0, 0}, {0, INFINITY, 0}}, false},
        {"none", {}, false},
    };
    // A 20 x 20 lattice: i % 20 is the column and i / 20 the row, so x and y both run from 0 to
    // 19.
    std::vector<KitPoint> grid;
    for (int i = 0; i < 400; ++i)
        grid.push_back({float(i % 20), float(i / 20), 0.0f});
    for (const auto& c : cases)
    {
        ConvexKit::HullResult hull;
        EXPECT_EQ(hullOfPoints(c.points, hull), c.built) << c.what;
        expectSoundHull(hull, c.what);
        if (!c.built)
        {
            EXPECT_TRUE(hull.vertices.empty() && hull.indices.empty()) << c.what;
        }
    }
    // Enough points in a plane to be thinned first: the hull (Bullet's box
    // around a flat set, wider than the points) still holds every corner.
    ConvexKit::HullResult hull;
    ASSERT_TRUE(hullOfPoints(grid, hull));
    expectSoundHull(hull, "grid");
    // The bounds start inside out, so the first vertex replaces them all; a hull without vertices
    // would fail the checks below.
    float low[2] = {1e9f, 1e9f}, high[2] = {-1e9f, -1e9f};
    for (std::uint32_t v = 0; v < hull.vertexCount(); ++v)
        for (int a = 0; a < 2; ++a)
        {
            low[a] = std::min(low[a], hull.vertices[v * 3 + a]);
            high[a] = std::max(high[a], hull.vertices[v * 3 + a]);
        }
    EXPECT_LE(low[0], 0.0f);
    EXPECT_LE(low[1], 0.0f);
    EXPECT_GE(high[0], 19.0f);
    EXPECT_GE(high[1], 19.0f);
}

TEST(ConvexKit, ThinningAManyPointCloudKeepsItsCorners)
{
    // Thousands of points inside a box whose corners come last.
    std::mt19937 random(12);
    // Staying below 0.999 keeps the random points off the faces. The eight true corners are then
    // the sole hull vertices, and they have to survive the thinning for the volume to be 4 x 2 x 6
    // = 48.
    std::uniform_real_distribution<float> inside(-0.999f, 0.999f);
    std::vector<KitPoint> points;
    for (int i = 0; i < 3000; ++i)
        points.push_back({inside(random) * 2.0f, inside(random), inside(random) * 3.0f});
    for (const KitPoint& c : boxCorners({0, 0, 0}, {2, 1, 3}))
        points.push_back(c);
    ConvexKit::HullResult hull;
    ASSERT_TRUE(hullOfPoints(points, hull));
    expectSoundHull(hull, "box cloud");
    EXPECT_EQ(hull.vertexCount(), 8u);
    EXPECT_NEAR(ConvexKit::computeMeshVolume(hull.vertices.data(), hull.triangleCount(), hull.indices.data()),
                48.0f, 1e-2f);
}

TEST(ConvexKit, TheDecompositionOfABoxIsOneHullOfItsVolume)
{
    const std::vector<KitPoint> corners = boxCorners({0, 0, 5}, {2, 1, 1});
    ConvexKit::Decomposition decomposition;
    // Without triangles there is nothing to decompose, and the count is 0.
    EXPECT_EQ(decomposition.compute(ConvexKit::DecompositionSettings()), 0u);
    for (std::size_t i = 0; i < kBoxTriangles.size(); i += 3)
        EXPECT_TRUE(decomposition.addTriangle(&corners[kBoxTriangles[i]].x, &corners[kBoxTriangles[i + 1]].x,
                                              &corners[kBoxTriangles[i + 2]].x));
    // A corner that is not a number is refused, and the compute below must still give one hull
    // from the twelve good triangles: 4 x 2 x 2 = 16.
    const float bad[3] = {0, std::nanf(""), 0};
    EXPECT_FALSE(decomposition.addTriangle(bad, &corners[0].x, &corners[1].x));

    ConvexKit::DecompositionSettings settings;
    settings.depth = 4;
    ASSERT_EQ(decomposition.compute(settings), 1u);
    ConvexKit::HullResult hull;
    ASSERT_TRUE(decomposition.hullResult(0, hull));
    expectSoundHull(hull, "decomposed box");
    EXPECT_NEAR(ConvexKit::computeMeshVolume(hull.vertices.data(), hull.triangleCount(), hull.indices.data()),
                16.0f, 0.05f);
    // One hull was made, so index 0 is the last valid one.
    EXPECT_FALSE(decomposition.hullResult(1, hull));
    // Settings past the library's range are held to it.
    settings.depth = 4000000000u;
    settings.maxVertices = 0;
    EXPECT_EQ(decomposition.compute(settings), 1u);
}
