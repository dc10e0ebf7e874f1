// A building's own ray test over 60 virtual boxes (five floors of two floor
// and ten wall boxes, the list built for every ray from world boxes kept
// until the building moves) beside Bullet's btCollisionWorld::rayTest over
// the same boxes as box shapes, on the same 10,000 rays; and the same ray
// test when the building moves before every ray, so its boxes are remade.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include "bulletBoxWorld.h"

#include "collision/rayHitInfo.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "krn_common/gameBuilding.h"

namespace
{
constexpr std::size_t kRays = 10000;
constexpr std::int32_t kFloors = 5;

struct Ray
{
    Point3F start;
    Point3F end;
};

/// Per floor: two floor slabs and ten wall panels around a 20 x 20 room.
void buildingSegments(GameBuildingData& data)
{
    data.mCollisionType = GameBuildingData::CollisionSegments;
    for (std::int32_t f = 0; f < kFloors; ++f)
    {
        const float z = float(f) * 3.0f;
        data.mFloorSegments[f] = {{Point3F(-10, -10, z), Point3F(0, 10, z + 0.2f)},
                                  {Point3F(0, -10, z), Point3F(10, 10, z + 0.2f)}};
        std::vector<BuildingSegment>& walls = data.mWallSegments[f];
        for (std::int32_t w = 0; w < 10; ++w)
        {
            const float along = -10.0f + 4.0f * float(w % 5);
            if (w < 5)
                walls.push_back({Point3F(along, (w & 1) ? -10.2f : 9.8f, z),
                                 Point3F(along + 4, (w & 1) ? -9.8f : 10.2f, z + 3)});
            else
                walls.push_back({Point3F((w & 1) ? -10.2f : 9.8f, along, z),
                                 Point3F((w & 1) ? -9.8f : 10.2f, along + 4, z + 3)});
        }
    }
}

std::vector<Ray> makeRays()
{
    std::mt19937 random(152);
    std::uniform_real_distribution<float> across(-14.0f, 14.0f);
    std::uniform_real_distribution<float> height(-2.0f, 18.0f);
    std::vector<Ray> rays(kRays);
    for (Ray& ray : rays)
    {
        ray.start = Point3F(across(random), across(random), height(random));
        ray.end = Point3F(across(random), across(random), height(random));
    }
    return rays;
}

/// The script engine and simulation the datablock needs, made once.
struct Engine
{
    Engine()
    {
        Con::initScriptEngine();
        Sim::init();
    }
};

struct BuildingScene
{
    BuildingScene()
    {
        static Engine engine;
        data = new GameBuildingData();
        if (!data->addToSim())
            std::abort();
        buildingSegments(*data);
        building = new GameBuilding();
        if (!building->setDataBlock(data) || !building->addToSim())
            std::abort();
        building->setObjBox(Box3F(-11, -11, -1, 11, 11, 16));
        if (building->buildAllVirtualShapes().size() != 60)
            std::abort();
    }
    ~BuildingScene()
    {
        building->deleteObject();
        data->deleteObject();
    }
    GameBuildingData* data = nullptr;
    GameBuilding* building = nullptr;
};

struct BulletScene
{
    BulletScene(const GameBuildingData& data)
    {
        for (const auto* lists : {&data.mWallSegments, &data.mFloorSegments})
            for (const auto& [floor, segments] : *lists)
                for (const BuildingSegment& segment : segments)
                    boxes.addBox(segment.start, segment.end);
        boxes.world.updateAabbs();
    }
    bench::BulletBoxWorld boxes;
};

/// Every ray through the building's own test; with moveFirst the building
/// is placed again before each ray, so its world boxes are remade.
void runBuildingRays(benchmark::State& state, bool moveFirst)
{
    BuildingScene scene;
    const std::vector<Ray> rays = makeRays();
    const MatrixF placement(true);
    std::size_t hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (const Ray& ray : rays)
        {
            if (moveFirst)
                scene.building->setTransform(placement);
            RayHitInfo hit;
            hits += scene.building->intersectRay(ray.start, ray.end, &hit) ? 1 : 0;
            benchmark::DoNotOptimize(hit.t);
        }
    }
    state.counters["hits"] = double(hits);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(rays.size()));
}

void BM_BuildingRayKeptBoxes(benchmark::State& state)
{
    runBuildingRays(state, false);
}
BENCHMARK(BM_BuildingRayKeptBoxes)->Unit(benchmark::kMillisecond);

void BM_BuildingRayMovedEveryRay(benchmark::State& state)
{
    runBuildingRays(state, true);
}
BENCHMARK(BM_BuildingRayMovedEveryRay)->Unit(benchmark::kMillisecond);

void BM_BulletRayTest(benchmark::State& state)
{
    BuildingScene building;
    BulletScene scene(*building.data);
    const std::vector<Ray> rays = makeRays();
    std::size_t hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (const Ray& ray : rays)
        {
            const btVector3 from(ray.start.x, ray.start.y, ray.start.z);
            const btVector3 to(ray.end.x, ray.end.y, ray.end.z);
            btCollisionWorld::ClosestRayResultCallback result(from, to);
            scene.boxes.world.rayTest(from, to, result);
            hits += result.hasHit() ? 1 : 0;
            benchmark::DoNotOptimize(result.m_closestHitFraction);
        }
    }
    state.counters["hits"] = double(hits);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(rays.size()));
}
BENCHMARK(BM_BulletRayTest)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
