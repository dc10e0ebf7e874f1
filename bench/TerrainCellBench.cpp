// Choosing the terrain cells to draw: the block's quadtree walk at lodScale
// 0 (every visible cell refined to its leaf) over a 4096 x 4096 terrain,
// 4096 leaves, from 100 camera poses, against Bullet's btDbvt::collideKDOP
// over the same leaf boxes and the same six frustum planes.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

// Bullet's inline vector code trips GCC's uninitialised-use analysis once
// collideKDOP is instantiated here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include "core/resourceManager.h"
#include "gfx/Null/gfxNullDevice.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "terrain/terrCell.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

namespace
{
// Both benchmarks draw on one CellBenchWorld, which cellWorld() builds on its first call, before
// either timed loop starts. The constructor fills the terrain, copies the quadtree's leaf boxes
// into a Bullet tree and stores each camera pose in two forms: a SceneRenderState for the engine's
// walk, plane normals and offsets for Bullet. Each loop steps through the poses by index and
// reports the mean number of cells kept as "cells", so that the two counts can be compared beside
// the times.
constexpr std::uint32_t kTerrainSize = 4096;
constexpr std::uint32_t kPoseCount = 100;

SceneCameraView cellBenchView(std::uint32_t pose)
{
    // Poses around the terrain at walking to flying height, looking across it.
    const float angle = 2.0f * std::numbers::pi_v<float> * float(pose) / kPoseCount;
    const float radius = 600.0f + 15.0f * float(pose);
    MatrixF camera(true);
    camera.set(Point3F(-0.15f * float(pose % 5), 0.0f, angle));
    camera.setPosition(Point3F(2048.0f + radius * std::sin(angle), 2048.0f - radius * std::cos(angle),
                               560.0f + 4.0f * float(pose)));
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.5f, 3000.0f, camera);
    MatrixF view = camera;
    view.inverse();
    return SceneCameraView(RectI(0, 0, 1024, 1024), frustum, view, MatrixF(true));
}

struct CellBenchWorld
{
    GFXNullDevice device;
    SceneManager scene{true};
    TerrainBlock block;
    btDbvt tree;
    // Indexed by pose, like offsets and states: the three grow together, one entry per pose.
    std::vector<std::array<btVector3, ViewFrustum::PlaneCount>> normals;
    std::vector<std::array<btScalar, ViewFrustum::PlaneCount>> offsets;
    std::vector<std::unique_ptr<SceneRenderState>> states;

    CellBenchWorld()
    {
        auto* file = new TerrainFile;
        file->setSize(kTerrainSize);
        // Heights lie between 440 and 560 m and the lowest camera is at 560, so no pose starts
        // below the ground.
        for (std::uint32_t y = 0; y < kTerrainSize; ++y)
            for (std::uint32_t x = 0; x < kTerrainSize; ++x)
                file->setHeight(
                    x, y,
                    TerrainFile::metresToHeight(500.0f + 60.0f * std::sin(x * 0.01f) * std::cos(y * 0.013f)));
        file->_buildGridMap();
        Resource<TerrainFile> handle;
        handle.assignAndCreate(ResourceManager::get().load("bench/terrainCells.ter"), file);
        block.setFile(handle);
        block._updateBounds();
        // collectLeaves() reads the cells' boxes, so the quadtree has to be rebuilt from the new
        // file first.
        block._rebuildQuadtree();
        collectLeaves(block.getRootCell());

        for (std::uint32_t pose = 0; pose < kPoseCount; ++pose)
        {
            auto state = std::make_unique<SceneRenderState>(&scene, SPT_Diffuse, cellBenchView(pose));
            state->getCullingContext().disableZoneCulling(true);
            ViewFrustum& frustum = state->getCullingFrustum();
            frustum.update();
            // Bullet keeps what lies on the positive side of each plane.
            const Point3F inside = frustum.getPosition() + frustum.getTransform().getColumn3F(1) * 100.0f;
            std::array<btVector3, ViewFrustum::PlaneCount> n;
            std::array<btScalar, ViewFrustum::PlaneCount> d;
            for (std::uint32_t p = 0; p < ViewFrustum::PlaneCount; ++p)
            {
                // The point 100 units ahead of the eye lies between the near plane at 0.5 and the
                // far one at 3000, so it shows which way each plane faces. A plane that gives -5
                // there has all four numbers negated and then gives 5: the same plane, facing
                // inwards.
                Plane3F plane = frustum.getPlane(p);
                if (plane.distToPlane(inside) < 0.0f)
                    plane = Plane3F(-plane.x, -plane.y, -plane.z, -plane.d);
                n[p] = btVector3(plane.x, plane.y, plane.z);
                d[p] = plane.d;
            }
            normals.push_back(n);
            offsets.push_back(d);
            states.push_back(std::move(state));
        }
    }

    // A cell without a first child counts as a leaf; any other must have all four.
    void collectLeaves(TerrCell* cell)
    {
        if (!cell->getChild(0))
        {
            // The corners come from the centre and half extents alone, without the box's axes,
            // which holds because the block is given no rotation here.
            const OrientedBox& box = cell->getOrientedBox();
            const Point3F lo = box.getCenter() - box.getHalfExtents();
            const Point3F hi = box.getCenter() + box.getHalfExtents();
            tree.insert(btDbvtVolume::FromMM(btVector3(lo.x, lo.y, lo.z), btVector3(hi.x, hi.y, hi.z)), cell);
            return;
        }
        for (std::uint32_t i = 0; i < 4; ++i)
            collectLeaves(cell->getChild(i));
    }
};

CellBenchWorld& cellWorld()
{
    static CellBenchWorld sWorld;
    return sWorld;
}

// Bullet calls Process() for each leaf it keeps. This only counts them, whereas the engine's walk
// also collects the cells in a vector.
struct CellCountingPolicy : btDbvt::ICollide
{
    std::uint32_t count = 0;
    void Process(const btDbvtNode*) override { ++count; }
};

void BM_EngineCollectVisibleCells(benchmark::State& state)
{
    CellBenchWorld& w = cellWorld();
    TerrainBlock::smLODScale = 0.0f;
    Vector<TerrCell*> cells;
    std::uint64_t kept = 0, walks = 0;
    std::uint32_t pose = 0;
    for (auto _ : state)
    {
        SceneRenderState& view = *w.states[pose];
        const Point3F eye = view.getCameraTransform().getPosition();
        cells.clear();
        w.block.getRootCell()->collectVisibleCells(&view, eye, cells);
        kept += cells.size();
        ++walks;
        // The number of iterations need not be a multiple of 100: 250 walks cover poses 0 to 49
        // three times and the rest twice, which can shift the mean a little.
        pose = (pose + 1) % kPoseCount;
        benchmark::DoNotOptimize(cells.size());
    }
    TerrainBlock::smLODScale = 1.0f;
    state.counters["cells"] = double(kept) / double(walks ? walks : 1);
}
BENCHMARK(BM_EngineCollectVisibleCells)->Unit(benchmark::kMicrosecond);

void BM_BulletCollideKDOP(benchmark::State& state)
{
    CellBenchWorld& w = cellWorld();
    std::uint64_t kept = 0, walks = 0;
    std::uint32_t pose = 0;
    for (auto _ : state)
    {
        CellCountingPolicy policy;
        btDbvt::collideKDOP(w.tree.m_root, w.normals[pose].data(), w.offsets[pose].data(),
                            ViewFrustum::PlaneCount, policy);
        kept += policy.count;
        ++walks;
        pose = (pose + 1) % kPoseCount;
        benchmark::DoNotOptimize(policy.count);
    }
    state.counters["cells"] = double(kept) / double(walks ? walks : 1);
}
BENCHMARK(BM_BulletCollideKDOP)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
