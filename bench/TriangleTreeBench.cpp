// The engine's triangle tree against Bullet's dynamic bounding-volume tree
// (btDbvt) over the same triangles' boxes: building, box queries and closest
// front-facing ray hits on a 200,000-triangle rolling surface. Bullet's
// candidates go through the same exact triangle tests the tree runs, so
// both sides give the same answers.
#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <cmath>
#include <random>
#include <vector>

#include "shim/opcode/triangleTree.h"

namespace
{
// Vertices per side, one more than the squares, so the grid holds 317 x 317 = 100,489 vertices.
constexpr int kGrid = 317; // 316 x 316 squares, two triangles each: 199,712
constexpr float kSpacing = 3.0f;
constexpr std::size_t kQueries = 1000000;

struct BenchMesh
{
    std::vector<Point3F> vertices;
    std::vector<TreeTriangle> triangles;
    std::vector<Point3F> boxCenters, boxHalves, rayOrigins, rayDirections;

    BenchMesh()
    {
        // Vertices go in row by row, so (x, y) lies at y * kGrid + x; the triangle indices below
        // rely on this order.
        for (int y = 0; y < kGrid; ++y)
            for (int x = 0; x < kGrid; ++x)
                vertices.push_back(
                    Point3F(x * kSpacing, y * kSpacing, 8.0f * std::sin(x * 0.05f) * std::cos(y * 0.07f)));
        for (int y = 0; y + 1 < kGrid; ++y)
            for (int x = 0; x + 1 < kGrid; ++x)
            {
                // Lower left corner of the square. At x = 2, y = 1 it is 319, giving triangles
                // 319, 320, 636 and 320, 637, 636. Both run counterclockwise seen from +z, so a
                // test that culls by facing treats them alike.
                const std::uint32_t i = std::uint32_t(y * kGrid + x);
                TreeTriangle a, b;
                a.v[0] = i;
                a.v[1] = i + 1;
                a.v[2] = i + kGrid;
                b.v[0] = i + 1;
                b.v[1] = i + kGrid + 1;
                b.v[2] = i + kGrid;
                triangles.push_back(a);
                triangles.push_back(b);
            }
        // A fixed seed, and one shared set of queries, so both trees answer the same boxes and
        // rays.
        std::mt19937 random(42);
        const float extent = (kGrid - 1) * kSpacing;
        std::uniform_real_distribution<float> across(0.0f, extent);
        std::uniform_real_distribution<float> height(-10.0f, 10.0f);
        std::uniform_real_distribution<float> half(0.5f, 4.0f);
        std::uniform_real_distribution<float> tilt(-0.3f, 0.3f);
        for (std::size_t i = 0; i < kQueries; ++i)
        {
            boxCenters.push_back(Point3F(across(random), across(random), height(random)));
            boxHalves.push_back(Point3F(half(random), half(random), half(random)));
            // Rays start above the surface, whose height stays within -8 to 8, and point down with
            // a slight tilt.
            rayOrigins.push_back(Point3F(across(random), across(random), 30.0f));
            Point3F d(tilt(random), tilt(random), -1.0f);
            // Unit length makes hit distances world units, comparable with kRayLength.
            d.normalize();
            rayDirections.push_back(d);
        }
    }
    // The result points into this mesh's vectors, so it is valid only while the mesh lives and
    // they are not resized.
    TreeMeshInterface meshInterface() const
    {
        return {triangles.data(), std::uint32_t(triangles.size()), vertices.data(),
                std::uint32_t(vertices.size())};
    }
    const Point3F& corner(std::uint32_t t, int k) const { return vertices[triangles[t].v[k]]; }
};

const BenchMesh& benchMesh()
{
    // Built on first use, before a caller's timed loop starts, then shared by all the benchmarks.
    static const BenchMesh mesh;
    return mesh;
}

// Long enough to pass through the surface: at the steepest tilt (0.3 on both axes) a ray still
// drops about 73 units, from 30 to below -43. It can miss only by leaving the grid sideways near
// an edge.
constexpr float kRayLength = 80.0f;

btVector3 toBt(const Point3F& p)
{
    return btVector3(p.x, p.y, p.z);
}

// Inserts one leaf per triangle, then rebuilds the hierarchy from those leaves. Both steps count
// towards the build time.
void buildDbvt(const BenchMesh& mesh, btDbvt& tree)
{
    for (std::uint32_t t = 0; t < mesh.triangles.size(); ++t)
    {
        btVector3 lo = toBt(mesh.corner(t, 0)), hi = lo;
        for (int k = 1; k < 3; ++k)
        {
            lo.setMin(toBt(mesh.corner(t, k)));
            hi.setMax(toBt(mesh.corner(t, k)));
        }
        // The triangle's index itself is stored as the pointer value; the Process methods cast it
        // back and never dereference it.
        tree.insert(btDbvtVolume::FromMM(lo, hi), reinterpret_cast<void*>(std::uintptr_t(t)));
    }
    tree.optimizeTopDown();
}

// Bullet calls Process for each leaf whose box overlaps the query volume. That overlap is only a
// coarse filter, so the exact test decides what is kept. Results are appended; the caller clears
// out between queries.
struct DbvtBoxCollector : btDbvt::ICollide
{
    const BenchMesh* mesh = nullptr;
    // Must describe the same box as the volume given to collideTV, or the exact test would judge
    // candidates against another query.
    Point3F boxMin, boxMax;
    std::vector<std::uint32_t>* out = nullptr;

    void Process(const btDbvtNode* leaf) override
    {
        const auto t = std::uint32_t(reinterpret_cast<std::uintptr_t>(leaf->data));
        if (TriangleTree::triangleTouchesBox(mesh->corner(t, 0), mesh->corner(t, 1), mesh->corner(t, 2),
                                             boxMin, boxMax))
            out->push_back(t);
    }
};

// Keeps the nearest hit among the leaves the ray's segment meets. Leaves do not arrive in order of
// distance, so each candidate is tested: hits at 50, 40 and 45 leave best at 40. Since best and
// found carry over between calls, each ray needs a fresh object.
struct DbvtRayClosest : btDbvt::ICollide
{
    const BenchMesh* mesh = nullptr;
    Point3F origin, direction;
    float best = kRayLength;
    bool found = false;

    void Process(const btDbvtNode* leaf) override
    {
        const auto t = std::uint32_t(reinterpret_cast<std::uintptr_t>(leaf->data));
        float d = 0, u = 0, v = 0;
        // The distance is compared only after a reported hit; one at exactly kRayLength still
        // counts.
        if (TriangleTree::rayHitsTriangle(origin, direction, mesh->corner(t, 0), mesh->corner(t, 1),
                                          mesh->corner(t, 2), true, d, u, v) &&
            d <= best)
        {
            best = d;
            found = true;
        }
    }
};

void BM_TreeBuild(benchmark::State& state)
{
    const BenchMesh& mesh = benchMesh();
    for (auto _ : state)
    {
        TriangleTree tree;
        benchmark::DoNotOptimize(tree.build(mesh.meshInterface()));
    }
}

void BM_DbvtBuild(benchmark::State& state)
{
    const BenchMesh& mesh = benchMesh();
    for (auto _ : state)
    {
        // Declared inside the loop, so its destruction is timed along with the build.
        btDbvt tree;
        buildDbvt(mesh, tree);
        benchmark::DoNotOptimize(tree.m_root);
    }
}

void BM_TreeBoxQueries(benchmark::State& state)
{
    const BenchMesh& mesh = benchMesh();
    TriangleTree tree;
    // The build happens outside the timed loop, which is not entered once an error is set.
    if (!tree.build(mesh.meshInterface()))
        state.SkipWithError("build failed");
    std::vector<std::uint32_t> out;
    std::size_t touched = 0;
    for (auto _ : state)
        for (std::size_t i = 0; i < kQueries; ++i)
        {
            // Clearing keeps the capacity, so later queries seldom need to allocate.
            out.clear();
            tree.collideBox(mesh.boxCenters[i], mesh.boxHalves[i], out);
            touched += out.size();
        }
    // Average per pass over all the queries, comparable with the same counter of the Bullet
    // benchmark.
    state.counters["touched"] = double(touched) / double(state.iterations());
}

void BM_DbvtBoxQueries(benchmark::State& state)
{
    const BenchMesh& mesh = benchMesh();
    btDbvt tree;
    buildDbvt(mesh, tree);
    std::vector<std::uint32_t> out;
    DbvtBoxCollector collector;
    collector.mesh = &mesh;
    collector.out = &out;
    std::size_t touched = 0;
    for (auto _ : state)
        for (std::size_t i = 0; i < kQueries; ++i)
        {
            out.clear();
            // Queries are stored as centre and half size, while Bullet and the exact test take
            // corners.
            collector.boxMin = mesh.boxCenters[i] - mesh.boxHalves[i];
            collector.boxMax = mesh.boxCenters[i] + mesh.boxHalves[i];
            tree.collideTV(tree.m_root, btDbvtVolume::FromMM(toBt(collector.boxMin), toBt(collector.boxMax)),
                           collector);
            touched += out.size();
        }
    state.counters["touched"] = double(touched) / double(state.iterations());
}

void BM_TreeClosestRays(benchmark::State& state)
{
    const BenchMesh& mesh = benchMesh();
    TriangleTree tree;
    if (!tree.build(mesh.meshInterface()))
        state.SkipWithError("build failed");
    std::size_t hits = 0;
    for (auto _ : state)
        for (std::size_t i = 0; i < kQueries; ++i)
        {
            TreeRayHit hit;
            hits += tree.closestHit(mesh.rayOrigins[i], mesh.rayDirections[i], kRayLength, true, hit);
        }
    state.counters["hits"] = double(hits) / double(state.iterations());
}

void BM_DbvtClosestRays(benchmark::State& state)
{
    const BenchMesh& mesh = benchMesh();
    btDbvt tree;
    buildDbvt(mesh, tree);
    std::size_t hits = 0;
    for (auto _ : state)
        for (std::size_t i = 0; i < kQueries; ++i)
        {
            DbvtRayClosest closest;
            closest.mesh = &mesh;
            closest.origin = mesh.rayOrigins[i];
            closest.direction = mesh.rayDirections[i];
            // Bullet takes a segment's two ends; with a unit direction the far end lies exactly
            // kRayLength away, the limit best starts from.
            btDbvt::rayTest(tree.m_root, toBt(closest.origin),
                            toBt(closest.origin + closest.direction * kRayLength), closest);
            hits += closest.found;
        }
    state.counters["hits"] = double(hits) / double(state.iterations());
}
} // namespace

BENCHMARK(BM_TreeBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbvtBuild)->Unit(benchmark::kMillisecond);
// One iteration already runs a million queries, so the count is fixed at a single pass.
BENCHMARK(BM_TreeBoxQueries)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DbvtBoxQueries)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TreeClosestRays)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DbvtClosestRays)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
