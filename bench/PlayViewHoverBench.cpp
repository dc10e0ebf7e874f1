// The play view's hover refresh per mouse event on a 64 x 64 map with 200
// units and 500 static map objects: the cursor ray with its static check and
// pile detection, the tile search and the cursor choice; and the bare ray
// picks side by side with Bullet's btCollisionWorld::rayTest over the same
// boxes. Each benchmark reports the median and the worst of its repetitions.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include "krn_common/gameMap.h"
#include "qv/boxUnit.h"
#include "qv/camera/cameraFixture.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/units/rtsUnit.h"

namespace
{
constexpr std::int32_t kMapSide = 64;
constexpr std::int32_t kUnits = 200;
constexpr std::int32_t kObjects = 500;
/// Mouse events per iteration: rays fanned over the map.
constexpr std::int32_t kRays = 64;

/// A deterministic spread of tiles.
std::int32_t spread(std::int32_t i, std::int32_t salt)
{
    // The unsigned product wraps around by definition, and the remainder lies in 0..63, a valid
    // tile. With i = 1 and salt = 1 the result is 40. As 64 divides 2^32, i and i + 64 give the
    // same value.
    return std::int32_t((std::uint32_t(i) * 2654435761u + std::uint32_t(salt) * 40503u) % kMapSide);
}

Point3F tileCentre(std::int32_t x, std::int32_t y)
{
    // The map is centred on the origin: tile 0 has its centre at -31.5 and tile 63 at 31.5.
    return Point3F(float(x - kMapSide / 2) + 0.5f, float(y - kMapSide / 2) + 0.5f, 0.0f);
}

// A box by its centre and half its size along each axis, the form btBoxShape takes.
struct BoxPlace
{
    Point3F centre;
    Point3F half;
};

/// The level, built once for the program: the scenes, the managers, the
/// units (a third of them dead, some stacked in pairs), the map objects and
/// Bullet's copy of every box.
class HoverWorld
{
public:
    HoverWorld() : world(kMapSide, kMapSide)
    {
        gGameMap->fillPassable(0, true);
        for (std::int32_t i = 0; i < kUnits; ++i)
        {
            // Every tenth unit shares the tile of the one before: a pile.
            const std::int32_t tile = i % 10 == 9 ? i - 1 : i;
            // The character and the box unit below share the id 100 + i, which links the game
            // state to the shape in the scene.
            CCharacter& character = world.character(100 + i, spread(tile, 1), spread(tile, 2));
            character.setHP(i % 3 == 0 ? 0 : 10);
            // The second unit of a pile is a little lower, 1.8 against 2.0, so its box lies inside
            // that of the first.
            const float top = i % 10 == 9 ? 1.8f : 2.0f;
            // The box is given relative to the unit with its base at height 0; the transform then
            // moves it to the tile.
            auto* unit =
                new playview::BoxUnit(100 + i, Box3F(Point3F(-0.4f, -0.4f, 0.0f), Point3F(0.4f, 0.4f, top)));
            MatrixF at(true);
            at.setPosition(tileCentre(spread(tile, 1), spread(tile, 2)));
            unit->setTransform(at);
            // Once registered, the unit belongs to the world's owned list; if that fails it is
            // deleted here.
            if (unit->addToSim())
                world.owned.emplace_back(unit);
            else
                delete unit;
            // Bullet measures a box from its middle and the engine box starts at its base, so the
            // centre is raised by half the height: 2.0 gives centre 1.0 and half size 1.0.
            boxes.push_back({at.getPosition() + Point3F(0, 0, top / 2), Point3F(0.4f, 0.4f, top / 2)});
        }
        for (std::int32_t i = 0; i < kObjects; ++i)
        {
            // A box of 1 x 1 x 1.5 standing on the ground, its centre at 0.75. Salts 3 and 4 give
            // the objects another spread than the units.
            const BoxPlace place{tileCentre(spread(i, 3), spread(i, 4)) + Point3F(0, 0, 0.75f),
                                 Point3F(0.5f, 0.5f, 0.75f)};
            (void)world.box(place.centre, place.half, true);
            boxes.push_back(place);
        }
        // Id 101 is the unit with i = 1, which is alive since 1 is no multiple of 3.
        CGC::get()->mControlledCharId = 101;
        view = new GuiRTSTSCtrl;
        // Copies the box list, so it must come after both loops that fill it.
        buildBullet();
        for (std::int32_t i = 0; i < kRays; ++i)
        {
            Editor3DMouseEvent event;
            // The rays share one eye point above the map and aim at tile centres on the ground.
            event.pos = Point3F(0.0f, -20.0f, 30.0f);
            const Point3F target = tileCentre(spread(i, 5), spread(i, 6));
            event.vec = target - event.pos;
            event.vec.normalize();
            events.push_back(event);
        }
    }
    // The Bullet objects are taken out of their world by hand because members are destroyed in
    // reverse order: the objects and shapes would be freed before the world that still refers to
    // them.
    ~HoverWorld()
    {
        delete view;
        for (btCollisionObject* object : bulletObjects)
            bulletWorld->removeCollisionObject(object);
        bulletObjects.clear();
    }

    void buildBullet()
    {
        bulletWorld = std::make_unique<btCollisionWorld>(&dispatcher, &broadphase, &configuration);
        for (const BoxPlace& place : boxes)
        {
            // The collision object keeps a bare pointer to its shape. Each shape has its own
            // allocation, so the pointer stays valid when the vector grows.
            shapes.push_back(
                std::make_unique<btBoxShape>(btVector3(place.half.x, place.half.y, place.half.z)));
            auto object = std::make_unique<btCollisionObject>();
            btTransform at;
            at.setIdentity();
            at.setOrigin(btVector3(place.centre.x, place.centre.y, place.centre.z));
            // Position and shape are set before the object is added, since Bullet computes its
            // bounds for the broad phase at that point.
            object->setWorldTransform(at);
            object->setCollisionShape(shapes.back().get());
            bulletWorld->addCollisionObject(object.get());
            bulletObjects.push_back(object.get());
            bulletOwned.push_back(std::move(object));
        }
        bulletWorld->updateAabbs();
    }

    camtest::CameraWorld world;
    GuiRTSTSCtrl* view = nullptr;
    std::vector<BoxPlace> boxes;
    std::vector<Editor3DMouseEvent> events;

    // Declared before the dispatcher, which takes its address, and both stand before the collision
    // world that is built on them.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    std::unique_ptr<btCollisionWorld> bulletWorld;
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> bulletOwned;
    std::vector<btCollisionObject*> bulletObjects;
};

// Built on the first call and shared by the three benchmarks, so they run over the same boxes and
// rays.
HoverWorld& hoverWorld()
{
    static HoverWorld world;
    return world;
}

void BM_HoverRefresh(benchmark::State& state)
{
    HoverWorld& w = hoverWorld();
    std::int64_t hovered = 0;
    for (auto _ : state)
        for (const Editor3DMouseEvent& event : w.events)
        {
            // One mouse event costs all three steps: the ray with its checks, the tile search,
            // then the cursor choice.
            hovered += w.view->collideCursor(event) ? 1 : 0;
            (void)w.view->tileUnderCursor(event);
            w.view->updateCursor();
        }
    benchmark::DoNotOptimize(hovered);
    // Counted per ray, so the reported rate is mouse events per second and not iterations.
    state.SetItemsProcessed(state.iterations() * kRays);
}

void BM_RayPick_Engine(benchmark::State& state)
{
    HoverWorld& w = hoverWorld();
    RayCastRequest request;
    // Limits the pick to units and static objects, the two kinds of box that were copied to
    // Bullet.
    request.typeMask = PlayerObjectType | StaticShapeObjectType;
    request.useExcludedList = true;
    std::int64_t hits = 0;
    for (auto _ : state)
        for (const Editor3DMouseEvent& event : w.events)
        {
            RayHitInfo hit;
            // The direction has length 1, so the ray is 500 units long. The farthest target is
            // less than 70 away, so the ray always passes through the ground plane.
            hits += castRayExcludingObjects(event.pos, event.pos + event.vec * 500.0f, request, hit) ? 1 : 0;
        }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kRays);
}

void BM_RayPick_Bullet(benchmark::State& state)
{
    HoverWorld& w = hoverWorld();
    std::int64_t hits = 0;
    for (auto _ : state)
        for (const Editor3DMouseEvent& event : w.events)
        {
            const Point3F end = event.pos + event.vec * 500.0f;
            const btVector3 from(event.pos.x, event.pos.y, event.pos.z);
            const btVector3 to(end.x, end.y, end.z);
            // Made anew for each ray, because it keeps the closest hit so far and would otherwise
            // reject farther hits of the next ray.
            btCollisionWorld::ClosestRayResultCallback result(from, to);
            w.bulletWorld->rayTest(from, to, result);
            hits += result.hasHit() ? 1 : 0;
        }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kRays);
}

// The largest of the repetition times. Starting at 0 is enough as times are not negative; an empty
// list gives 0.
double worst(const std::vector<double>& values)
{
    double most = 0.0;
    for (double value : values)
        most = value > most ? value : most;
    return most;
}

void reportMedianAndWorst(benchmark::internal::Benchmark* bench)
{
    // Nine repetitions give a true middle value, the fifth in order. The single runs are not
    // printed, just the library's aggregates and the added "worst".
    bench->Repetitions(9)->ReportAggregatesOnly(true)->ComputeStatistics("worst", worst);
}
} // namespace

BENCHMARK(BM_HoverRefresh)->Apply(reportMedianAndWorst);
BENCHMARK(BM_RayPick_Engine)->Apply(reportMedianAndWorst);
BENCHMARK(BM_RayPick_Bullet)->Apply(reportMedianAndWorst);

BENCHMARK_MAIN();
