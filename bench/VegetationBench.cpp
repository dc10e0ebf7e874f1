// Vegetation placement over a 1,024 x 1,024 terrain: a foliage replicator
// placing 10,000 billboards with up to 100 tries each (vertical rays, culling
// bins and buffers), and the ground cover building one cell of 1,000
// elements, side by side with Bullet's btHeightfieldTerrainShape casting the
// same 10,000 vertical rays over the same heights.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/resourceManager.h"
#include "gfx/Null/gfxNullDevice.h"
#include "math/mRandom.h"
#include "math/viewFrustum.h"
#include "qnr/fx/fxFoliageReplicator.h"
#include "qnr/fx/groundCover.h"
#include "scene/sceneManager.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

namespace
{
// Builds one synthetic height field and measures three ways of working over it. The foliage and
// ground cover benchmarks share a world that is set up on first use and holds the terrain
// registered in the client scene; the Bullet benchmark needs just the raw heights and wraps them
// in its own shape. The heights are computed once and cached, so the three see the same ground.
// Set-up stays outside the timed loops, and the counters report how much was placed or hit, which
// shows whether a run did real work.
constexpr std::uint32_t kSize = 1024;
constexpr float kSquare = 2.0f;
constexpr std::uint32_t kBillboards = 10000;

std::vector<std::uint16_t> vegetationHeights()
{
    std::vector<std::uint16_t> heights(std::size_t(kSize) * kSize);
    for (std::uint32_t y = 0; y < kSize; ++y)
        for (std::uint32_t x = 0; x < kSize; ++x)
            heights[x + std::size_t(y) * kSize] =
                TerrainFile::metresToHeight(100.0f + 40.0f * std::sin(x * 0.013f) * std::cos(y * 0.011f) +
                                            8.0f * std::sin(x * 0.17f + y * 0.07f));
    return heights;
}

const std::vector<std::uint16_t>& sharedVegetationHeights()
{
    // A function-local static: the million sine evaluations run on the first call and later
    // callers get the same vector.
    static const std::vector<std::uint16_t> heights = vegetationHeights();
    return heights;
}

/// The engine, a client scene and the terrain, its corner at the origin.
struct VegetationBenchWorld
{
    VegetationBenchWorld()
    {
        // The script engine and the simulation come up before the scene managers and the terrain
        // are put to use.
        Con::initScriptEngine();
        Sim::init();
        device = new GFXNullDevice;
        gClientSceneGraph = new SceneManager(true);
        gServerSceneGraph = new SceneManager(false);
        auto* file = new TerrainFile;
        // The size is set and the heights are filled in before _buildGridMap, which has to work
        // from the finished map.
        file->setSize(kSize);
        file->mHeightMap = sharedVegetationHeights();
        file->_buildGridMap();
        Resource<TerrainFile> handle;
        handle.assignAndCreate(ResourceManager::get().load("bench/vegetation.ter"), file);
        terrain.setFile(handle);
        terrain.setSquareSize(kSquare);
        terrain._updateBounds();
        terrain.setTransform(MatrixF(true));
        gClientSceneGraph->registerSceneObject(&terrain);
    }
    GFXNullDevice* device;
    TerrainBlock terrain;
};

VegetationBenchWorld& benchWorld()
{
    // Built on the first call and kept until the program exits, so the engine is initialised once
    // however many benchmarks or repetitions ask for it.
    static VegetationBenchWorld world;
    return world;
}

void BM_FoliagePlacement(benchmark::State& state)
{
    (void)benchWorld();
    auto* foliage = new fxFoliageReplicator();
    // The object is never registered with the simulation or received over the network, so the
    // client flag is set by hand.
    foliage->setNetFlags(foliage->getNetFlags() | NetObject::ClientGhost);
    // A reference, so the assignments below change the replicator itself.
    fxFoliageReplicator::FieldData& f = foliage->fields();
    f.mFoliageFile = StringTable::get().insert("bench.png");
    f.mFoliageCount = kBillboards;
    f.mFoliageRetries = 100;
    // With the centre at 1023, a radius of 1000 spans 23 to 2023 on both axes, inside the
    // terrain's 0 to 2046.
    f.mOuterRadiusX = f.mOuterRadiusY = 1000;
    f.mCullResolution = 64;
    MatrixF at(true);
    at.setPosition(Point3F(1023.0f, 1023.0f, 0.0f));
    foliage->setTransform(at);
    for (auto _ : state)
    {
        foliage->placeFoliage();
        benchmark::DoNotOptimize(foliage->getFoliageCount());
    }
    // The count from the last pass; it falls below 10,000 when some billboards find no place
    // within their tries.
    state.counters["placed"] = double(foliage->getFoliageCount());
    delete foliage;
}

void BM_GroundCoverBuildCell(benchmark::State& state)
{
    (void)benchWorld();
    auto* cover = new GroundCover();
    cover->setNetFlags(cover->getNetFlags() | NetObject::ClientGhost);
    cover->setSceneManager(gClientSceneGraph);
    cover->mProbability[0] = 1.0f;
    cover->mMaxClumpCount[0] = 4;
    cover->mGridSize = 2;
    cover->mMaxPlacement = 4000;
    // One update sets the grid up (type probabilities, the index buffer).
    MatrixF camera(true);
    camera.setPosition(Point3F(1000.0f, 1000.0f, 300.0f));
    ViewFrustum frustum;
    frustum.setFromFov(false, 1.5f, 1.0f, 0.5f, 3000.0f, camera);
    cover->_updateCells(frustum);
    // A 200 m square around the camera's x and y of 1000, tall enough to enclose the whole height
    // range.
    const Box3F box(900.0f, 900.0f, -5000.0f, 1100.0f, 1100.0f, 5000.0f);
    std::uint32_t seed = 1, elements = 0;
    for (auto _ : state)
    {
        // A new seed on each pass varies the placement, so the result is an average over many
        // layouts and not the cost of one.
        CoverCell* cell = cover->_buildCell(Point2I(0, 0), box, 1000, seed++);
        // A build may return no cell; the counter then shows 0.
        elements = cell ? cell->billboards.size() : 0;
        // Hands the cell back before the next build. This runs inside the timed loop, so its cost
        // is part of the result.
        cover->_recycleCells();
    }
    state.counters["elements"] = double(elements);
    cover->setSceneManager(nullptr);
    delete cover;
}

struct VegetationBenchCallback : btTriangleRaycastCallback
{
    VegetationBenchCallback(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to)
    {
    }
    btScalar reportHit(const btVector3&, btScalar hitFraction, int, int) override
    {
        // Returning the fraction shortens the ray to this hit, so triangles farther along are
        // rejected. The flag counts a ray once even if several triangles report.
        hit = true;
        return hitFraction;
    }
    bool hit = false;
};

/// The floor: 10,000 vertical rays, from 2,000 m down to -2,000 m, as the
/// placement casts them.
void BM_BulletHeightfieldVerticalRays(benchmark::State& state)
{
    const std::vector<std::uint16_t>& heights = sharedVegetationHeights();
    std::vector<short> data(heights.begin(), heights.end());
    // The limits start at opposite extremes, so the first height replaces both.
    std::uint16_t low = 0xFFFF, high = 0;
    for (std::uint16_t h : heights)
        low = std::min(low, h), high = std::max(high, h);
    // The shape keeps a pointer to the samples and does not copy them, so data must outlive it.
    btHeightfieldTerrainShape shape(static_cast<int>(kSize), static_cast<int>(kSize), data.data(),
                                    TerrainFile::HeightScale, low * TerrainFile::HeightScale,
                                    high * TerrainFile::HeightScale, 2, false);
    // Only x and y are scaled by the square size, because the height scale was already passed to
    // the constructor.
    shape.setLocalScaling(btVector3(kSquare, kSquare, 1.0f));
    shape.buildAccelerator();
    // Bullet centres the shape on its bounds: half of 1023 squares of 2 m gives 1023 m, and z
    // takes the middle of the height range. Subtracting this moves terrain coordinates into the
    // shape's space.
    const btVector3 offset((kSize - 1) * kSquare * 0.5f, (kSize - 1) * kSquare * 0.5f,
                           (low + high) * 0.5f * TerrainFile::HeightScale);
    MRandomLCG random(1376312589);
    // The points are drawn before timing so that the random generator adds nothing to the cost of
    // the rays.
    std::vector<btVector3> points(kBillboards);
    for (btVector3& p : points)
        p = btVector3(random.nextFloat() * 2046.0f, random.nextFloat() * 2046.0f, 0.0f);
    std::size_t hits = 0;
    for (auto _ : state)
    {
        for (const btVector3& p : points)
        {
            const btVector3 from = btVector3(p.x(), p.y(), 2000.0f) - offset;
            const btVector3 to = btVector3(p.x(), p.y(), -2000.0f) - offset;
            VegetationBenchCallback callback(from, to);
            shape.performRaycast(&callback, from, to);
            hits += callback.hit;
        }
    }
    state.counters["hit%"] = 100.0 * double(hits) / double(state.iterations() * kBillboards);
}
} // namespace

BENCHMARK(BM_FoliagePlacement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroundCoverBuildCell)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletHeightfieldVerticalRays)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
