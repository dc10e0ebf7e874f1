/*
 * Checks the box and ray queries of a triangle tree, mostly by comparing them with a linear scan
 * over the same triangles. The scans call the tree's own static per-triangle tests, so a mismatch
 * points at building or walking the tree, while the hand-worked cases pin down the geometry
 * itself. TreeFixture collects triangles, hands them to the tree in one build and then answers a
 * question both ways. Random input comes from fixed seeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "shim/opcode/triangleTree.h"

namespace
{
/// Triangles over their own vertices, with a tree built over them.
struct TreeFixture
{
    // build() hands out raw pointers into this vector and into triangles. A later add() can
    // reallocate both, so the tests add everything before they build.
    std::vector<Point3F> vertices;
    std::vector<TreeTriangle> triangles;
    TriangleTree tree;

    // Each triangle gets three vertices of its own, even where positions coincide. The second one
    // starts at base 3 and uses indices 3, 4 and 5.
    void add(const Point3F& a, const Point3F& b, const Point3F& c)
    {
        const std::uint32_t base = std::uint32_t(vertices.size());
        vertices.insert(vertices.end(), {a, b, c});
        TreeTriangle t;
        t.v[0] = base;
        t.v[1] = base + 1;
        t.v[2] = base + 2;
        triangles.push_back(t);
    }
    // ASSERT_TRUE needs a void function and leaves only this one when it fails, so the caller
    // still carries on.
    void build()
    {
        TreeMeshInterface mesh;
        mesh.triangles = triangles.data();
        mesh.triangleCount = std::uint32_t(triangles.size());
        mesh.vertices = vertices.data();
        mesh.vertexCount = std::uint32_t(vertices.size());
        ASSERT_TRUE(tree.build(mesh));
    }
    const Point3F& corner(std::uint32_t triangle, int k) const { return vertices[triangles[triangle].v[k]]; }

    // Turns centre and half size into the two opposite corners that the per-triangle test takes.
    // Indices come out in ascending order.
    std::vector<std::uint32_t> bruteBox(const Point3F& center, const Point3F& half) const
    {
        std::vector<std::uint32_t> out;
        for (std::uint32_t i = 0; i < triangles.size(); ++i)
            if (TriangleTree::triangleTouchesBox(corner(i, 0), corner(i, 1), corner(i, 2), center - half,
                                                 center + half))
                out.push_back(i);
        return out;
    }
    // Back faces are culled here, so compare the result only with a closestHit() call that culls
    // too. The strict comparison keeps the first of equally distant triangles, the one with the
    // lowest index, and !found stops hit.distance from being read before it is set. A miss leaves
    // hit as it was.
    bool bruteRay(const Point3F& origin, const Point3F& dir, float maxDistance, TreeRayHit& hit) const
    {
        bool found = false;
        for (std::uint32_t i = 0; i < triangles.size(); ++i)
        {
            float t = 0, u = 0, v = 0;
            if (TriangleTree::rayHitsTriangle(origin, dir, corner(i, 0), corner(i, 1), corner(i, 2), true, t,
                                              u, v) &&
                t <= maxDistance && (!found || t < hit.distance))
            {
                hit = {i, t, u, v};
                found = true;
            }
        }
        return found;
    }
    std::vector<std::uint32_t> treeBox(const Point3F& center, const Point3F& half) const
    {
        std::vector<std::uint32_t> out;
        tree.collideBox(center, half, out);
        // The tree may report triangles in another order than the scan. Sorting keeps duplicates,
        // so a triangle reported twice still fails the comparison.
        std::sort(out.begin(), out.end());
        return out;
    }
};

/// Twenty triangles on a 0.5 grid (so boxes can meet them exactly), some
/// of them zero-area, with one NaN corner among them.
TreeFixture twentyTriangles()
{
    TreeFixture f;
    std::mt19937 random(7);
    // Cells from -8 to 8 give coordinates from -4 to 4 in steps of 0.5, which a float holds
    // exactly.
    std::uniform_int_distribution<int> cell(-8, 8);
    // The compiler chooses which draw fills x, y or z, so no test should count on particular
    // coordinates.
    const auto gridPoint = [&]
    { return Point3F(cell(random) * 0.5f, cell(random) * 0.5f, cell(random) * 0.5f); };
    for (int i = 0; i < 17; ++i)
        f.add(gridPoint(), gridPoint(), gridPoint());
    f.add(Point3F(1, 1, 1), Point3F(1, 1, 1), Point3F(2, 2, 2)); // zero area
    f.add(Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(2, 0, 0)); // a line
    // A NaN compares false with everything, so bounds that absorbed it could hide neighbouring
    // triangles as well. The scan would then list indices that the tree leaves out.
    f.add(Point3F(0, 0, std::numeric_limits<float>::quiet_NaN()), Point3F(1, 0, 0), Point3F(0, 1, 0));
    f.build();
    // Whether the local is moved or built in place, the vectors keep their heap buffers, and with
    // them the addresses given to build().
    return f;
}
} // namespace

TEST(TriangleTree, BoxQueriesMatchABruteForceScanIncludingBoxesThatOnlyTouch)
{
    const TreeFixture f = twentyTriangles();
    std::mt19937 random(11);
    // Centres run from -5 to 5, a little past the mesh, and half sizes from 0 to 1.5. Every box
    // face is a multiple of 0.25, so rounding cannot blur a touch into a miss.
    std::uniform_int_distribution<int> cell(-10, 10);
    std::uniform_int_distribution<int> size(0, 6);
    // Guards against agreement that only comes from both sides returning empty lists.
    std::size_t nonEmpty = 0;
    for (int i = 0; i < 2000; ++i)
    {
        // Grid-aligned boxes, including flat ones, meet vertices and edges exactly.
        const Point3F center(cell(random) * 0.5f, cell(random) * 0.5f, cell(random) * 0.5f);
        const Point3F half(size(random) * 0.25f, size(random) * 0.25f, size(random) * 0.25f);
        const std::vector<std::uint32_t> expected = f.bruteBox(center, half);
        ASSERT_EQ(f.treeBox(center, half), expected) << "box " << i;
        nonEmpty += !expected.empty();
    }
    EXPECT_GT(nonEmpty, 200u);
}

TEST(TriangleTree, BoxesOnlyTouchingATriangleCountAndTheNaNTriangleNeverDoes)
{
    TreeFixture f;
    f.add(Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0));
    f.add(Point3F(0, 0, std::numeric_limits<float>::quiet_NaN()), Point3F(1, 0, 0), Point3F(0, 1, 0));
    f.build();
    // With centre z = 1 and half size 1 the box starts at z = 0, in the triangle's plane; at 1.001
    // it starts at 0.001 and misses. The box around (1.01, 1.01) has its lowest corner at (0.51,
    // 0.51), where x + y = 1.02 lies past the hypotenuse x + y = 1. It still overlaps the
    // triangle's bounding box, so bounds alone would give the wrong answer.
    const struct
    {
        Point3F center, half;
        bool touches;
    } cases[] = {
        {{-1, 0.5f, 0}, {1, 0.5f, 0.5f}, true},   // face x = 0 meets the edge
        {{0.5f, 0.5f, 1}, {1, 1, 1}, true},       // face z = 0 holds the triangle
        {{0.5f, 0.5f, 1.001f}, {1, 1, 1}, false}, // just above
        {{1, 1, 0}, {0.5f, 0.5f, 0.5f}, true},    // corner (0.5, 0.5) on the hypotenuse
        {{1.01f, 1.01f, 0}, {0.5f, 0.5f, 0.5f}, false},
        {{2, 0, 0}, {1, 1, 1}, true}, // touches the vertex (1, 0, 0)
    };
    for (const auto& c : cases)
    {
        std::vector<std::uint32_t> out;
        EXPECT_EQ(f.tree.collideBox(c.center, c.half, out), c.touches) << c.center.x << " " << c.center.z;
        EXPECT_EQ(out.size(), c.touches ? 1u : 0u);
        // EXPECT_EQ does not stop the test, so the size has to be checked again before reading
        // out[0].
        if (!out.empty())
        {
            EXPECT_EQ(out[0], 0u);
        }
    }
}

TEST(TriangleTree, ClosestCulledRayHitsFrontFacesMissesBackFacesAndAcceptsItsEnd)
{
    TreeFixture f;
    // (c1 - c0) x (c2 - c0) is +z: the front faces up.
    f.add(Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0));
    f.build();
    TreeRayHit hit;
    ASSERT_TRUE(f.tree.closestHit(Point3F(0.25f, 0.5f, 2), Point3F(0, 0, -1), 10.0f, true, hit));
    EXPECT_EQ(hit.triangle, 0u);
    EXPECT_FLOAT_EQ(hit.distance, 2.0f);
    // The hit point is c0 (1 - u - v) + c1 u + c2 v.
    EXPECT_FLOAT_EQ(hit.u, 0.25f);
    EXPECT_FLOAT_EQ(hit.v, 0.5f);
    // The same spot approached from below meets the back face: culling rejects it, and the next
    // call without culling accepts it.
    EXPECT_FALSE(f.tree.closestHit(Point3F(0.25f, 0.5f, -2), Point3F(0, 0, 1), 10.0f, true, hit));
    EXPECT_TRUE(f.tree.closestHit(Point3F(0.25f, 0.5f, -2), Point3F(0, 0, 1), 10.0f, false, hit));
    // Exactly at the end of the ray, and just short of it.
    EXPECT_TRUE(f.tree.closestHit(Point3F(0.25f, 0.25f, 1), Point3F(0, 0, -1), 1.0f, true, hit));
    EXPECT_FLOAT_EQ(hit.distance, 1.0f);
    EXPECT_FALSE(f.tree.closestHit(Point3F(0.25f, 0.25f, 1), Point3F(0, 0, -1), 0.99f, true, hit));
    // A ray in the triangle's plane, and degenerate directions, hit nothing.
    EXPECT_FALSE(f.tree.closestHit(Point3F(-1, 0.25f, 0), Point3F(1, 0, 0), 10.0f, true, hit));
    EXPECT_FALSE(f.tree.closestHit(Point3F(0.25f, 0.25f, 1), Point3F(0, 0, 0), 10.0f, true, hit));
    EXPECT_FALSE(f.tree.closestHit(Point3F(0.25f, 0.25f, 1),
                                   Point3F(0, 0, std::numeric_limits<float>::quiet_NaN()), 10.0f, true, hit));
}

TEST(TriangleTree, RaysMatchABruteForceScanAndTiesGoToTheLowerTriangle)
{
    const TreeFixture f = twentyTriangles();
    std::mt19937 random(5);
    // Origins lie within 5 of zero and the mesh within 4, so no point of it is further than 9 *
    // sqrt(3), about 15.6. The limit of 20 therefore cuts nothing off here.
    std::uniform_real_distribution<float> coord(-5.0f, 5.0f);
    std::uniform_int_distribution<int> axis(0, 5);
    std::size_t hits = 0;
    for (int i = 0; i < 3000; ++i)
    {
        const Point3F origin(coord(random), coord(random), coord(random));
        Point3F dir;
        // Every third ray has two zero components, the case in which dividing by the direction
        // gives infinities.
        if (i % 3 == 0)
        {
            // Axis-parallel rays.
            const int a = axis(random);
            dir = Point3F(a == 0   ? 1.0f
                          : a == 1 ? -1.0f
                                   : 0.0f,
                          a == 2   ? 1.0f
                          : a == 3 ? -1.0f
                                   : 0.0f,
                          a == 4   ? 1.0f
                          : a == 5 ? -1.0f
                                   : 0.0f);
        }
        else
        {
            dir = Point3F(coord(random), coord(random), coord(random));
            dir.normalize();
        }
        TreeRayHit expected, actual;
        const bool want = f.bruteRay(origin, dir, 20.0f, expected);
        ASSERT_EQ(f.tree.closestHit(origin, dir, 20.0f, true, actual), want) << "ray " << i;
        if (want)
        {
            EXPECT_EQ(actual.triangle, expected.triangle);
            // Exact equality holds only if the tree reports the distance computed by the same
            // triangle test, with no rounding added on the way.
            EXPECT_EQ(actual.distance, expected.distance);
            ++hits;
        }
    }
    EXPECT_GT(hits, 100u);

    // Six identical triangles all lie at distance 1, so only the tie rule decides, and index 0 has
    // to win whatever order the tree visits them in.
    TreeFixture twin;
    for (int i = 0; i < 6; ++i)
        twin.add(Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0));
    twin.build();
    TreeRayHit hit;
    ASSERT_TRUE(twin.tree.closestHit(Point3F(0.2f, 0.2f, 1), Point3F(0, 0, -1), 5.0f, true, hit));
    EXPECT_EQ(hit.triangle, 0u);
}

TEST(TriangleTree, EmptyAndUnusableMeshesBuildTreesThatReportNothing)
{
    TriangleTree empty;
    ASSERT_TRUE(empty.build(TreeMeshInterface{}));
    std::vector<std::uint32_t> out;
    TreeRayHit hit;
    EXPECT_FALSE(empty.collideBox(Point3F(0, 0, 0), Point3F(100, 100, 100), out));
    EXPECT_FALSE(empty.closestHit(Point3F(0, 0, 10), Point3F(0, 0, -1), 100.0f, true, hit));

    // Indices past the vertices are left out; arrays missing for their counts are refused.
    const Point3F vertices[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    TreeTriangle bad;
    // Only indices 0 to 2 exist. The build still succeeds, but the tree holds no triangle that a
    // query could report.
    bad.v[2] = 7;
    TreeMeshInterface mesh{&bad, 1, vertices, 3};
    TriangleTree tree;
    ASSERT_TRUE(tree.build(mesh));
    EXPECT_FALSE(tree.collideBox(Point3F(0, 0, 0), Point3F(100, 100, 100), out));
    // The count stays at 3 while the array is gone. The refused build also discards the tree built
    // just before, as isBuilt() shows.
    mesh.vertices = nullptr;
    EXPECT_FALSE(tree.build(mesh));
    EXPECT_FALSE(tree.isBuilt());
}

TEST(TriangleTree, ALargeRandomMeshAgreesWithTheScan)
{
    TreeFixture f;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coord(-50.0f, 50.0f);
    // Corners stay within 2 of the first one on each axis, so the triangles are small in a space
    // 100 wide and a query concerns few of them.
    std::uniform_real_distribution<float> offset(-2.0f, 2.0f);
    for (int i = 0; i < 3001; ++i)
    {
        const Point3F a(coord(random), coord(random), coord(random));
        f.add(a, a + Point3F(offset(random), offset(random), offset(random)),
              a + Point3F(offset(random), offset(random), offset(random)));
    }
    f.build();
    for (int i = 0; i < 200; ++i)
    {
        const Point3F center(coord(random), coord(random), coord(random));
        const Point3F half(std::fabs(offset(random)) * 3, std::fabs(offset(random)) * 3,
                           std::fabs(offset(random)) * 3);
        ASSERT_EQ(f.treeBox(center, half), f.bruteBox(center, half));
        Point3F dir(offset(random), offset(random), offset(random));
        dir.normalize();
        TreeRayHit expected, actual;
        // The box centre doubles as the ray origin. A reach of 80 is shorter than the mesh's
        // diagonal, so the distance limit can matter here.
        const bool want = f.bruteRay(center, dir, 80.0f, expected);
        ASSERT_EQ(f.tree.closestHit(center, dir, 80.0f, true, actual), want);
        if (want)
        {
            EXPECT_EQ(actual.distance, expected.distance);
        }
    }
}
