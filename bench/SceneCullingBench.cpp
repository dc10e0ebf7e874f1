// Culling a client scene against Bullet's btDbvt: 50,000 boxes spread over
// 64 zones (eight columns of eight connected zones), seen through a
// 90-degree frustum from inside one column with four occluders in front of
// the camera. The zone pass is cullObjects as a diffuse render runs it; the
// plain pass tests every box against the frustum alone; Bullet culls the
// same boxes with collideKDOP over the same six planes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

// Bullet's inline vector code trips GCC's uninitialised-use analysis once
// collideKDOP is instantiated here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include "scene/sceneCullingContext.h"
#include "scene/sceneManager.h"
#include "scene/sceneObject.h"
#include "scene/zones/sceneSimpleZone.h"
#include "scene/zones/sceneZoneSpaceManager.h"
#include "scene/zones/zoneTraversal.h"

namespace
{
constexpr std::uint32_t kObjectCount = 50000;
constexpr std::uint32_t kZonesPerSide = 8; // 8 x 8 = 64 zones
constexpr float kWorldSize = 1024.0f;
constexpr float kZoneSize = kWorldSize / kZonesPerSide;

class BenchBox : public SceneObject
{
};

SceneCameraView benchCamera()
{
    MatrixF transform(true);
    transform.setPosition(Point3F(4.5f * kZoneSize, 8.0f, 10.0f));
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 600.0f, transform);
    MatrixF view = transform;
    view.inverse();
    return SceneCameraView(RectI(0, 0, 1024, 1024), frustum, view, MatrixF(true));
}

/// The scene, its zones and objects, and a culling context whose zone
/// states a traversal from the camera's zone has filled.
struct CullingWorld
{
    SceneManager scene{true};
    std::vector<std::unique_ptr<SceneSimpleZone>> zones;
    std::vector<std::unique_ptr<BenchBox>> objects;
    std::vector<SceneObject*> list;
    std::unique_ptr<SceneCullingContext> context;
    btDbvt tree;
    btVector3 normals[ViewFrustum::PlaneCount];
    btScalar offsets[ViewFrustum::PlaneCount];

    CullingWorld()
    {
        for (std::uint32_t zx = 0; zx < kZonesPerSide; ++zx)
            for (std::uint32_t zy = 0; zy < kZonesPerSide; ++zy)
            {
                auto zone = std::make_unique<SceneSimpleZone>();
                // Each column is a chain of zones: zones of one group that
                // touch connect, and a grid of them would let the traversal
                // walk every one of its countless paths.
                zone->setZoneGroup(static_cast<std::int32_t>(zx + 1));
                zone->setScale(Point3F(kZoneSize, kZoneSize, 200.0f));
                MatrixF at(true);
                at.setPosition(Point3F((zx + 0.5f) * kZoneSize, (zy + 0.5f) * kZoneSize, 50.0f));
                zone->setTransform(at);
                scene.registerSceneObject(zone.get());
                zones.push_back(std::move(zone));
            }
        std::mt19937 random(55);
        std::uniform_real_distribution<float> where(0.0f, kWorldSize);
        std::uniform_real_distribution<float> height(0.0f, 60.0f);
        std::uniform_real_distribution<float> size(0.5f, 4.0f);
        for (std::uint32_t i = 0; i < kObjectCount; ++i)
        {
            auto object = std::make_unique<BenchBox>();
            object->setTypeMask(StaticShapeObjectType);
            const float h = size(random);
            object->setObjBox(Box3F(-h, -h, -h, h, h, h));
            MatrixF at(true);
            at.setPosition(Point3F(where(random), where(random), height(random)));
            object->setTransform(at);
            scene.registerSceneObject(object.get());
            const Box3F& box = object->getWorldBox();
            tree.insert(btDbvtVolume::FromMM(btVector3(box.minExtents.x, box.minExtents.y, box.minExtents.z),
                                             btVector3(box.maxExtents.x, box.maxExtents.y, box.maxExtents.z)),
                        object.get());
            list.push_back(object.get());
            objects.push_back(std::move(object));
        }
        scene.getZoneManager()->updateZoningState();

        const SceneCameraView camera = benchCamera();
        context = std::make_unique<SceneCullingContext>(&scene, camera);
        SceneZoneSpace* space = nullptr;
        std::uint32_t zoneId = 0;
        scene.getZoneManager()->findZone(camera.getFrustum().getPosition(), space, zoneId);
        ZoneTraversal traversal(context.get());
        traversal.volumeStack.push_back(context->getRootVolume());
        space->traverseZones(traversal, zoneId);

        // Four occluders side by side in front of the camera.
        for (int i = 0; i < 4; ++i)
        {
            const float x = 4.5f * kZoneSize - 60.0f + i * 30.0f;
            const Point3F quad[4] = {{x, 60, 0}, {x + 20, 60, 0}, {x + 20, 60, 30}, {x, 60, 30}};
            CullingVolume volume;
            if (context->createCullingVolume(quad, 4, CullingVolume::Occluder, volume))
                context->addCullingVolumeToZone(zoneId, volume);
        }

        // Bullet keeps what lies on the positive side of each plane.
        ViewFrustum& frustum = context->getCullingFrustum();
        frustum.update();
        const Point3F inside = frustum.getPosition() + Point3F(0.0f, 300.0f, 0.0f);
        for (std::uint32_t p = 0; p < ViewFrustum::PlaneCount; ++p)
        {
            Plane3F plane = frustum.getPlane(p);
            if (plane.distToPlane(inside) < 0.0f)
                plane = Plane3F(-plane.x, -plane.y, -plane.z, -plane.d);
            normals[p] = btVector3(plane.x, plane.y, plane.z);
            offsets[p] = plane.d;
        }
    }

    ~CullingWorld()
    {
        for (auto& object : objects)
            scene.unregisterSceneObject(object.get());
        for (auto& zone : zones)
            scene.unregisterSceneObject(zone.get());
    }
};

CullingWorld& world()
{
    static CullingWorld sWorld;
    return sWorld;
}

struct CountingPolicy : btDbvt::ICollide
{
    std::uint32_t count = 0;
    void Process(const btDbvtNode*) override { ++count; }
};

void BM_QuenorZoneCull(benchmark::State& state)
{
    CullingWorld& w = world();
    std::vector<SceneObject*> work;
    std::uint32_t kept = 0;
    for (auto _ : state)
    {
        work = w.list;
        kept = w.context->cullObjects(work.data(), kObjectCount, 0);
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = kept;
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_QuenorZoneCull)->Unit(benchmark::kMicrosecond);

void BM_QuenorFrustumPass(benchmark::State& state)
{
    CullingWorld& w = world();
    ViewFrustum& frustum = w.context->getCullingFrustum();
    std::uint32_t kept = 0;
    for (auto _ : state)
    {
        kept = 0;
        for (SceneObject* object : w.list)
            kept += frustum.isBoxOutside(object->getWorldBox()) ? 0 : 1;
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = kept;
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_QuenorFrustumPass)->Unit(benchmark::kMicrosecond);

void BM_BulletCollideKDOP(benchmark::State& state)
{
    CullingWorld& w = world();
    std::uint32_t kept = 0;
    for (auto _ : state)
    {
        CountingPolicy policy;
        btDbvt::collideKDOP(w.tree.m_root, w.normals, w.offsets, ViewFrustum::PlaneCount, policy);
        kept = policy.count;
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = kept;
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_BulletCollideKDOP)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
