// Ray casts through a 2048 x 2048 terrain: the terrain block's walk down its
// grid map (castRayI) against Bullet's btHeightfieldTerrainShape::performRaycast
// with its accelerator built, on the same 16-bit heights and the same rays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "collision/rayHitInfo.h"
#include "core/resourceManager.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

namespace
{
constexpr std::uint32_t kSize = 2048;
constexpr float kSquare = 2.0f;
constexpr std::size_t kRayCount = 1u << 16;

/// Rolling hills from 0 to about 900 m, below 32768 units so that Bullet's
/// signed 16-bit form holds the same values.
std::vector<std::uint16_t> terrainBenchHeights()
{
    std::vector<std::uint16_t> heights(std::size_t(kSize) * kSize);
    for (std::uint32_t y = 0; y < kSize; ++y)
        for (std::uint32_t x = 0; x < kSize; ++x)
        {
            const float metres = 450.0f + 200.0f * std::sin(x * 0.013f) * std::cos(y * 0.011f) +
                                 150.0f * std::sin((x + 2 * y) * 0.003f) +
                                 40.0f * std::sin(x * 0.17f + y * 0.07f);
            heights[x + std::size_t(y) * kSize] = TerrainFile::metresToHeight(metres);
        }
    return heights;
}

struct TerrainBenchRay
{
    Point3F start, end;
};

/// Seeded rays from above the hills down through them, across the terrain.
std::vector<TerrainBenchRay> terrainBenchRays()
{
    std::uint32_t seed = 20261219;
    auto next = [&seed](float low, float high)
    {
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * float(seed >> 8) / float(1u << 24);
    };
    const float extent = (kSize - 1) * kSquare;
    std::vector<TerrainBenchRay> rays(kRayCount);
    for (TerrainBenchRay& ray : rays)
    {
        ray.start = Point3F(next(0, extent), next(0, extent), next(1000, 1200));
        // Mostly steep, some long and shallow.
        const float reach = next(0, 1) < 0.8f ? 200.0f : 2000.0f;
        ray.end = Point3F(std::clamp(ray.start.x + next(-reach, reach), 0.0f, extent),
                          std::clamp(ray.start.y + next(-reach, reach), 0.0f, extent), next(-10, 0));
    }
    return rays;
}

const std::vector<std::uint16_t>& sharedHeights()
{
    static const std::vector<std::uint16_t> heights = terrainBenchHeights();
    return heights;
}

const std::vector<TerrainBenchRay>& sharedRays()
{
    static const std::vector<TerrainBenchRay> rays = terrainBenchRays();
    return rays;
}

void BM_EngineTerrainCastRay(benchmark::State& state)
{
    auto* file = new TerrainFile;
    file->setSize(kSize);
    file->mHeightMap = sharedHeights();
    file->_buildGridMap();
    Resource<TerrainFile> handle;
    handle.assignAndCreate(ResourceManager::get().load("bench/terrainRay.ter"), file);
    TerrainBlock block;
    block.setFile(handle);
    block.setSquareSize(kSquare);
    block._updateBounds();
    const std::vector<TerrainBenchRay>& rays = sharedRays();
    std::size_t i = 0, hits = 0;
    for (auto _ : state)
    {
        const TerrainBenchRay& ray = rays[i++ & (kRayCount - 1)];
        RayHitInfo info;
        hits += block.castRayI(ray.start, ray.end, &info, false);
        benchmark::DoNotOptimize(info.t);
    }
    state.counters["hit%"] = 100.0 * double(hits) / double(state.iterations());
}

/// Keeps the nearest hit, as the engine's cast reports it.
struct TerrainBenchCallback : btTriangleRaycastCallback
{
    TerrainBenchCallback(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to) {}
    btScalar reportHit(const btVector3&, btScalar hitFraction, int, int) override
    {
        hit = true;
        return hitFraction;
    }
    bool hit = false;
};

void BM_BulletHeightfieldRaycast(benchmark::State& state)
{
    const std::vector<std::uint16_t>& heights = sharedHeights();
    std::vector<short> data(heights.begin(), heights.end());
    std::uint16_t low = 0xFFFF, high = 0;
    for (std::uint16_t h : heights)
        low = std::min(low, h), high = std::max(high, h);
    btHeightfieldTerrainShape shape(static_cast<int>(kSize), static_cast<int>(kSize), data.data(),
                                    TerrainFile::HeightScale, low * TerrainFile::HeightScale,
                                    high * TerrainFile::HeightScale, 2, false);
    shape.setLocalScaling(btVector3(kSquare, kSquare, 1.0f));
    // Range 1: with the accelerator, as shipped for ray casts. Here it drops
    // about one hit in seven that the plain walk (range 0) finds; the counter
    // shows it.
    if (state.range(0))
        shape.buildAccelerator();
    // Bullet centres the field on its local origin.
    const btVector3 offset((kSize - 1) * kSquare * 0.5f, (kSize - 1) * kSquare * 0.5f,
                           (low + high) * 0.5f * TerrainFile::HeightScale);
    const std::vector<TerrainBenchRay>& rays = sharedRays();
    std::size_t i = 0, hits = 0;
    for (auto _ : state)
    {
        const TerrainBenchRay& ray = rays[i++ & (kRayCount - 1)];
        const btVector3 from = btVector3(ray.start.x, ray.start.y, ray.start.z) - offset;
        const btVector3 to = btVector3(ray.end.x, ray.end.y, ray.end.z) - offset;
        TerrainBenchCallback callback(from, to);
        shape.performRaycast(&callback, from, to);
        hits += callback.hit;
        benchmark::DoNotOptimize(callback.m_hitFraction);
    }
    state.counters["hit%"] = 100.0 * double(hits) / double(state.iterations());
}
} // namespace

BENCHMARK(BM_EngineTerrainCastRay)->Iterations(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletHeightfieldRaycast)->Arg(1)->Arg(0)->Iterations(1000000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
