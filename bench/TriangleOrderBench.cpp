// Vertex-cache reordering of triangle lists: the engine's reordering beside
// meshoptimizer's on the same 100,000-triangle meshes. Each run reports its
// post-transform cache misses per triangle (ACMR) for a 32-entry cache as
// measured by meshoptimizer's analyser.
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "core/strings/frameScratchBuffer.h"
#include "gfx/gfxUtil.h"

namespace
{
struct Mesh
{
    std::uint32_t vertexCount;
    std::vector<std::uint32_t> indices;
};

// A 250 x 200 quad grid (100,000 triangles); shuffled, its triangles come in
// random order as an unoptimised exporter might write them.
Mesh gridMesh(bool shuffled)
{
    constexpr std::uint32_t w = 250;
    constexpr std::uint32_t h = 200;
    Mesh mesh{(w + 1) * (h + 1), {}};
    std::vector<std::array<std::uint32_t, 3>> triangles;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
        {
            const std::uint32_t a = y * (w + 1) + x;
            triangles.push_back({a, a + w + 1, a + 1});
            triangles.push_back({a + 1, a + w + 1, a + w + 2});
        }
    if (shuffled)
    {
        std::mt19937 random(48);
        std::shuffle(triangles.begin(), triangles.end(), random);
    }
    for (const auto& t : triangles)
        mesh.indices.insert(mesh.indices.end(), t.begin(), t.end());
    return mesh;
}

const Mesh& meshFor(const benchmark::State& state)
{
    static const Mesh ordered = gridMesh(false);
    static const Mesh shuffled = gridMesh(true);
    return state.range(0) ? shuffled : ordered;
}

void reportMisses(benchmark::State& state, const Mesh& mesh, const std::vector<std::uint32_t>& out)
{
    const meshopt_VertexCacheStatistics stats =
        meshopt_analyzeVertexCache(out.data(), out.size(), mesh.vertexCount, 32, 0, 0);
    state.counters["ACMR"] = stats.acmr;
    state.counters["triangles"] = static_cast<double>(out.size() / 3);
}

void BM_Engine(benchmark::State& state)
{
    FrameScratchBuffer::init();
    const Mesh& mesh = meshFor(state);
    std::vector<std::uint32_t> out(mesh.indices.size());
    for (auto _ : state)
    {
        reorderTrianglesForVertexCache(mesh.vertexCount, static_cast<std::uint32_t>(mesh.indices.size()),
                                       mesh.indices.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    reportMisses(state, mesh, out);
}

void BM_Meshoptimizer(benchmark::State& state)
{
    const Mesh& mesh = meshFor(state);
    std::vector<std::uint32_t> out(mesh.indices.size());
    for (auto _ : state)
    {
        meshopt_optimizeVertexCache(out.data(), mesh.indices.data(), mesh.indices.size(), mesh.vertexCount);
        benchmark::DoNotOptimize(out.data());
    }
    reportMisses(state, mesh, out);
}

void BM_Unchanged(benchmark::State& state)
{
    const Mesh& mesh = meshFor(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(mesh.indices.data());
    reportMisses(state, mesh, mesh.indices);
}
} // namespace

// Argument 0: grid in row order; 1: the same grid's triangles shuffled.
BENCHMARK(BM_Engine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Meshoptimizer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unchanged)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
