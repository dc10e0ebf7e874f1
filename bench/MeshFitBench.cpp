// Collision fitting on a closed mesh: the 26-plane fit and the convex
// decomposition over every triangle of a round shape (25,000 and 100,000
// triangles, for the cost per triangle), and the hull builder beside
// qhull's on the same points (time and hull size).
#include <benchmark/benchmark.h>

// qhull is a C library, so its declarations need C linkage for their names to match at link time.
extern "C"
{
#include <libqhull_r/libqhull_r.h>
}

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "shim/convexkit/convexKit.h"
#include "ts/tsMesh.h"
#include "ts/tsMeshFit.h"
#include "ts/tsShape.h"

namespace
{
/// A closed, lumpy round mesh of 2 * slices * (stacks - 1) triangles.
TSMesh* makeRoundBenchMesh(int slices, int stacks)
{
    auto* mesh = new TSMesh;
    // phi runs from the top pole down the y axis and theta around it. The radius stays between 0.8
    // and 1.2, and at the poles sin(2 * phi) is zero, which gives the radius of 1 used for the two
    // pole vertices.
    const auto point = [&](float phi, float theta)
    {
        const float r = 1.0f + 0.2f * std::sin(3.0f * theta) * std::sin(2.0f * phi);
        return Point3F(r * std::sin(phi) * std::cos(theta), r * std::cos(phi),
                       r * std::sin(phi) * std::sin(theta));
    };
    // Vertex order is the top pole at index 0, then stacks - 1 rings of slices vertices, then the
    // bottom pole. The index arithmetic in at() depends on it.
    mesh->positions.push_back(Point3F(0, 1, 0));
    for (int r = 1; r < stacks; ++r)
        for (int s = 0; s < slices; ++s)
            mesh->positions.push_back(point(std::numbers::pi_v<float> * float(r) / float(stacks),
                                            2.0f * std::numbers::pi_v<float> * float(s) / float(slices)));
    const auto bottom = std::uint32_t(mesh->positions.size());
    mesh->positions.push_back(Point3F(0, -1, 0));
    // The modulus joins the last column to the first without duplicate vertices, which closes the
    // mesh. With 125 slices, at(2, 125) and at(2, 0) are both 126.
    const auto at = [&](int r, int s) { return std::uint32_t(1 + (r - 1) * slices + (s % slices)); };
    // A slice adds one triangle at each pole and two for each of the stacks - 2 bands between
    // rings, 2 * (stacks - 1) in total.
    for (int s = 0; s < slices; ++s)
    {
        mesh->indices.insert(mesh->indices.end(), {0, at(1, s + 1), at(1, s)});
        mesh->indices.insert(mesh->indices.end(), {bottom, at(stacks - 1, s), at(stacks - 1, s + 1)});
        for (int r = 1; r + 1 < stacks; ++r)
            mesh->indices.insert(mesh->indices.end(), {at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r, s),
                                                       at(r + 1, s + 1), at(r + 1, s)});
    }
    // Normals and texture coordinates are constants, one per position, to keep the vertex arrays
    // the same length.
    mesh->normals.assign(mesh->positions.size(), Point3F(0, 0, 1));
    mesh->texCoords.assign(mesh->positions.size(), Point2F(0, 0));
    mesh->primitives.push_back({0, std::int32_t(mesh->indices.size()), MeshPrimitive::Triangles});
    mesh->frameVertexCount = std::int32_t(mesh->positions.size());
    mesh->frameCount = mesh->matFrameCount = 1;
    mesh->updateBounds();
    return mesh;
}

/// A shape whose first detail holds the round mesh of about count triangles.
std::unique_ptr<TSShape> makeBenchShape(std::int64_t triangles)
{
    // Both counts in use come out exact: 25,000 gives 125 slices and 101 stacks, 2 * 125 * 100
    // triangles; 100,000 gives 250 and 201. Other counts are rounded down by the division.
    const int slices = triangles >= 100000 ? 250 : 125;
    const int stacks = int(triangles / (2 * slices)) + 1;
    auto shape = std::make_unique<TSShape>();
    shape->insertMesh(makeRoundBenchMesh(slices, stacks), String("body2"));
    shape->rebuildTables();
    return shape;
}

// Deletes the fitted meshes, which would otherwise pile up with each iteration, then clears the
// list so that fit holds no dangling pointers. Call it before fit goes out of scope.
void freeBenchFits(MeshFit& fit)
{
    for (std::uint32_t i = 0; i < fit.fittedMeshCount(); ++i)
        delete fit.fittedMesh(i)->mesh;
    fit.fittedMeshes.clear();
}

void BM_MeshFit_Dop26(benchmark::State& state)
{
    std::unique_ptr<TSShape> shape = makeBenchShape(state.range(0));
    for (auto _ : state)
    {
        // Gathering the source triangles has to come before the fit, and it is timed along with
        // the fit and the cleanup.
        MeshFit fit(shape.get());
        fit.gatherSource(String("bounds"));
        fit.fitDop26();
        benchmark::DoNotOptimize(fit.fittedMeshCount());
        freeBenchFits(fit);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MeshFit_Dop26)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MeshFit_ConvexHulls(benchmark::State& state)
{
    std::unique_ptr<TSShape> shape = makeBenchShape(state.range(0));
    std::uint32_t hulls = 0;
    for (auto _ : state)
    {
        MeshFit fit(shape.get());
        fit.gatherSource(String("bounds"));
        fit.fitHulls(4, 30, 30, 32, 0, 0, 0);
        // The count is read before freeBenchFits empties the list.
        hulls = fit.fittedMeshCount();
        freeBenchFits(fit);
    }
    state.counters["hulls"] = hulls;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Iterations(1) fixes a single pass per size, so the reported time is one sample and not an
// average.
BENCHMARK(BM_MeshFit_ConvexHulls)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Returns flat x, y, z triples from a normal distribution stretched to 2, 1 and 0.5 along the
// axes. The seed is fixed, so both hull builders get the same cloud for the same count.
std::vector<float> hullBenchPoints(std::int64_t count)
{
    std::mt19937 random(11);
    std::normal_distribution<float> n(0.0f, 1.0f);
    std::vector<float> out;
    for (std::int64_t i = 0; i < count; ++i)
        out.insert(out.end(), {n(random) * 2.0f, n(random), n(random) * 0.5f});
    return out;
}

void BM_HullBuilder_Kit(benchmark::State& state)
{
    const std::vector<float> points = hullBenchPoints(state.range(0));
    ConvexKit::HullDescription description;
    description.count = std::uint32_t(points.size() / 3);
    // The description just points into the vector, which therefore has to outlive the loop.
    description.points = points.data();
    ConvexKit::HullResult hull;
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvexKit::createConvexHull(description, hull));
    state.counters["vertices"] = hull.vertexCount();
    state.counters["triangles"] = hull.triangleCount();
}
BENCHMARK(BM_HullBuilder_Kit)->Arg(1000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_HullBuilder_Qhull(benchmark::State& state)
{
    // The floats are widened before timing because qhull is handed an array of doubles.
    std::vector<double> points;
    for (float v : hullBenchPoints(state.range(0)))
        points.push_back(v);
    std::size_t vertices = 0, facets = 0;
    for (auto _ : state)
    {
        qhT qh;
        // qh_zero has to prepare the structure before qh_new_qhull uses it.
        qh_zero(&qh, stderr);
        // Qt makes qhull triangulate its facets, so the facet count can be compared with the kit's
        // triangle count. The text is a local array because qh_new_qhull takes a non-const
        // pointer.
        char options[] = "qhull Qt";
        // False tells qhull that it does not own the points, so the vector keeps them for the next
        // iteration.
        const int failed =
            qh_new_qhull(&qh, 3, int(points.size() / 3), points.data(), False, options, nullptr, stderr);
        if (!failed)
        {
            vertices = std::size_t(qh.num_vertices);
            facets = std::size_t(qh.num_facets);
        }
        // Passing !qh_ALL frees the long memory blocks and leaves the short ones to
        // qh_memfreeshort, which must come second.
        qh_freeqhull(&qh, !qh_ALL);
        int curlong = 0, totlong = 0;
        qh_memfreeshort(&qh, &curlong, &totlong);
    }
    state.counters["vertices"] = double(vertices);
    state.counters["triangles"] = double(facets);
}
BENCHMARK(BM_HullBuilder_Qhull)->Arg(1000)->Arg(50000)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
