// The world editor over a level of boxes: picking the object under the
// cursor for a mouse move (the object-box sweep over every object, as the
// editor picks) beside Bullet's btCollisionWorld::rayTest over the same
// boxes, and one Move drag step of a selection of every box (the offset,
// then the copy to the client side) beside moving the same Bullet objects
// and refreshing their bounds. Selecting every box one by one, each
// click's centroid read as the editor stores it, goes beside putting the
// same boxes one by one into a Bullet broadphase. 2,500 and 10,000 boxes
// show how each grows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include "bulletBoxWorld.h"

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "gui/worldeditor/worldEditor.h"
#include "gui/worldeditor/worldEditorSelection.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"

namespace
{
constexpr std::size_t kRays = 256;

// Plain scene objects of the engine's own class: a class of this program
// would make every type test of the engine compare type names across
// libraries.
using LevelBox = SceneObject;

struct Engine
{
    Engine()
    {
        Con::initScriptEngine();
        Sim::init();
    }
};

/// count boxes of 1 to 4 units on a 2,048-unit square, in the server
/// container and in a Bullet world, and rays straight down onto them.
struct PickLevel
{
    explicit PickLevel(std::int64_t count)
    {
        static Engine engine;
        std::mt19937 random(222);
        std::uniform_real_distribution<float> place(-1024.0f, 1024.0f);
        std::uniform_real_distribution<float> size(0.5f, 2.0f);
        for (std::int64_t i = 0; i < count; ++i)
        {
            auto* box = new LevelBox();
            box->setTypeMask(StaticShapeObjectType);
            const float s = size(random);
            box->setObjBox(Box3F(Point3F(-s, -s, -s), Point3F(s, s, s)));
            const Point3F at(place(random), place(random), 0.0f);
            box->setPosition(at);
            if (!box->addToSim())
            {
                delete box;
                continue;
            }
            gServerContainer.addObject(box);
            boxes.push_back(box);
            bullet.addBox(at - Point3F(s, s, s), at + Point3F(s, s, s));
        }
        bullet.world.updateAabbs();
        for (std::size_t i = 0; i < kRays; ++i)
        {
            const Point3F top = boxes[(i * 7919) % boxes.size()]->getPosition() + Point3F(0.0f, 0.0f, 100.0f);
            starts.push_back(top);
        }
    }
    ~PickLevel()
    {
        for (LevelBox* box : boxes)
        {
            gServerContainer.removeObject(box);
            box->deleteObject();
        }
    }
    PickLevel(const PickLevel&) = delete;
    PickLevel& operator=(const PickLevel&) = delete;

    std::vector<LevelBox*> boxes;
    bench::BulletBoxWorld bullet;
    std::vector<Point3F> starts;
};

void BM_WorldEditorPickObject(benchmark::State& state)
{
    PickLevel level(state.range(0));
    WorldEditor editor;
    std::size_t i = 0;
    std::int64_t hits = 0;
    for (auto _ : state)
    {
        Editor3DMouseEvent event;
        event.pos = level.starts[i++ % kRays];
        event.vec.set(0.0f, 0.0f, -1.0f);
        SceneObject* hit = editor.pickObject(event);
        hits += hit != nullptr;
        benchmark::DoNotOptimize(hit);
    }
    if (hits != state.iterations())
        state.SkipWithError("a ray missed its box");
    state.SetItemsProcessed(state.iterations());
}

void BM_BulletRayTest(benchmark::State& state)
{
    PickLevel level(state.range(0));
    std::size_t i = 0;
    std::int64_t hits = 0;
    for (auto _ : state)
    {
        const Point3F& start = level.starts[i++ % kRays];
        const btVector3 from(start.x, start.y, start.z);
        const btVector3 to(start.x, start.y, start.z - 20000.0f);
        btCollisionWorld::ClosestRayResultCallback result(from, to);
        level.bullet.world.rayTest(from, to, result);
        hits += result.hasHit();
        benchmark::DoNotOptimize(result.m_closestHitFraction);
    }
    if (hits != state.iterations())
        state.SkipWithError("a ray missed its box");
    state.SetItemsProcessed(state.iterations());
}

/// A new registered selection; null, with the run marked failed, when it
/// does not register.
WorldEditorSelection* registeredSelection(benchmark::State& state)
{
    auto* selection = new WorldEditorSelection();
    if (selection->addToSim())
        return selection;
    delete selection;
    state.SkipWithError("the selection did not register");
    return nullptr;
}

void BM_WorldEditorMoveDragStep(benchmark::State& state)
{
    PickLevel level(state.range(0));
    WorldEditorSelection* selection = registeredSelection(state);
    if (!selection)
        return;
    for (LevelBox* box : level.boxes)
        selection->addObject(box);
    float step = 0.01f;
    for (auto _ : state)
    {
        selection->offset(Point3F(step, 0.0f, 0.0f), 0.0f);
        selection->syncClientTransforms();
        step = -step;
    }
    selection->deleteObject();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BulletMoveObjects(benchmark::State& state)
{
    PickLevel level(state.range(0));
    float step = 0.01f;
    for (auto _ : state)
    {
        for (auto& object : level.bullet.objects)
        {
            btTransform& placement = object->getWorldTransform();
            placement.setOrigin(placement.getOrigin() + btVector3(step, 0.0f, 0.0f));
        }
        level.bullet.world.updateAabbs();
        step = -step;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_WorldEditorSelectOneByOne(benchmark::State& state)
{
    PickLevel level(state.range(0));
    WorldEditorSelection* selection = registeredSelection(state);
    if (!selection)
        return;
    for (auto _ : state)
    {
        for (LevelBox* box : level.boxes)
        {
            selection->addObject(box);
            selection->storeCentroid();
        }
        benchmark::DoNotOptimize(selection->getCentroid());
        selection->clear();
        selection->markCentroidStale();
    }
    selection->deleteObject();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BulletInsertOneByOne(benchmark::State& state)
{
    PickLevel level(state.range(0));
    std::vector<btBroadphaseProxy*> proxies;
    proxies.reserve(level.bullet.objects.size());
    for (auto _ : state)
    {
        btDbvtBroadphase broadphase;
        for (auto& object : level.bullet.objects)
        {
            btVector3 low, high;
            object->getCollisionShape()->getAabb(object->getWorldTransform(), low, high);
            proxies.push_back(broadphase.createProxy(low, high, BOX_SHAPE_PROXYTYPE, object.get(), 1, -1,
                                                     &level.bullet.dispatcher));
        }
        benchmark::DoNotOptimize(proxies.data());
        for (btBroadphaseProxy* proxy : proxies)
            broadphase.destroyProxy(proxy, &level.bullet.dispatcher);
        proxies.clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK(BM_WorldEditorPickObject)->Arg(2500)->Arg(10000);
BENCHMARK(BM_BulletRayTest)->Arg(2500)->Arg(10000);
BENCHMARK(BM_WorldEditorMoveDragStep)->Arg(2500)->Arg(10000);
BENCHMARK(BM_BulletMoveObjects)->Arg(2500)->Arg(10000);
BENCHMARK(BM_WorldEditorSelectOneByOne)->Arg(2500)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletInsertOneByOne)->Arg(2500)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
