// One tick of 50 projectile ghosts carrying an attack among 10,000 static
// boxes (the step's look-ahead ray to the map's edge, its collision ray and
// its water tests through the client container) beside Bullet's
// btCollisionWorld::rayTest casting the same two rays per projectile over
// the same boxes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include "bulletBoxWorld.h"

#include "collision/rayHitInfo.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "krn_common/gameMap.h"
#include "qv/combat/attackObject.h"
#include "qv/gameSystems.h"
#include "qv/units/projectileData.h"
#include "scene/sceneContainer.h"

namespace
{
constexpr std::int32_t kBoxes = 10000;
constexpr std::int32_t kProjectiles = 50;
/// The boxes stand on a 100 x 100 map, the projectiles fly among them.
constexpr float kHalfMap = 50.0f;
constexpr std::int32_t kMapTiles = 100;
constexpr float kSpeed = 20.0f;

/// A solid box that the flight's casts test by its world box.
class StaticBox : public SceneObject
{
public:
    explicit StaticBox(const Box3F& box)
    {
        setTypeMask(StaticShapeObjectType);
        setObjBox(box);
        updateWorldBox();
    }
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override
    {
        float t = 0.0f;
        Point3F normal;
        if (!getObjBox().collideLine(start, end, &t, &normal))
            return false;
        info->t = t;
        info->normal = normal;
        info->object = this;
        return true;
    }
};

class FlyingGhost : public Projectile
{
public:
    void makeGhost() { mNetFlags |= ClientGhost; }
};

std::vector<Box3F> makeBoxes()
{
    std::mt19937 random(158);
    std::uniform_real_distribution<float> across(-kHalfMap, kHalfMap);
    std::uniform_real_distribution<float> size(0.2f, 0.8f);
    std::vector<Box3F> boxes;
    boxes.reserve(kBoxes);
    for (std::int32_t i = 0; i < kBoxes; ++i)
    {
        const Point3F corner(across(random), across(random), 0.0f);
        const float s = size(random);
        boxes.emplace_back(corner, corner + Point3F(s, s, 2.0f * s));
    }
    return boxes;
}

struct Shot
{
    Point3F position;
    Point3F velocity;
};

std::vector<Shot> makeShots()
{
    std::mt19937 random(1580);
    std::uniform_real_distribution<float> across(-kHalfMap * 0.8f, kHalfMap * 0.8f);
    std::uniform_real_distribution<float> heading(0.0f, 6.2831853f);
    std::vector<Shot> shots(kProjectiles);
    for (Shot& shot : shots)
    {
        const float a = heading(random);
        shot.position = Point3F(across(random), across(random), 0.6f);
        shot.velocity = Point3F(std::cos(a) * kSpeed, std::sin(a) * kSpeed, 0.0f);
    }
    return shots;
}

/// Flight past the map's edge starts again from the opposite one.
void wrap(Point3F& position)
{
    for (float* c : {&position.x, &position.y})
        if (*c > kHalfMap)
            *c -= 2.0f * kHalfMap;
        else if (*c < -kHalfMap)
            *c += 2.0f * kHalfMap;
}

/// The script engine, the simulation and the game's managers, made once.
struct Game
{
    Game()
    {
        Con::initScriptEngine();
        Sim::init();
        systems = std::make_unique<CGameSystems>();
        gGameMap->setGridSize(kMapTiles, kMapTiles, 1);
        // Armed for the whole life: a shot passes through what it meets, so
        // every tick casts both rays.
        Con::evaluateText("datablock ProjectileData(BenchShot) { muzzleVelocity = 20; lifetime = 131040;"
                          "  armingDelay = 131040; };");
        data = dynamic_cast<ProjectileData*>(Sim::lookupObject("BenchShot"));
        if (!data)
            std::abort();
        for (const Box3F& box : makeBoxes())
        {
            boxes.push_back(std::make_unique<StaticBox>(box));
            if (!gClientContainer.addObject(boxes.back().get()))
                std::abort();
        }
    }
    std::unique_ptr<CGameSystems> systems;
    ProjectileData* data = nullptr;
    std::vector<std::unique_ptr<StaticBox>> boxes;
};

/// Never destroyed: the managers outlive every benchmark and go with the
/// process.
Game& game()
{
    static Game* made = new Game;
    return *made;
}

void BM_ProjectileTick(benchmark::State& state)
{
    Game& world = game();
    AttackObject attack;
    std::vector<FlyingGhost*> ghosts;
    for (const Shot& shot : makeShots())
    {
        auto* ghost = new FlyingGhost();
        ghost->makeGhost();
        if (!ghost->onNewDataBlock(world.data, false))
            std::abort();
        ghost->mCurrPosition = ghost->mStartPosition = shot.position;
        ghost->mTargetPosition = shot.position + shot.velocity;
        ghost->mCurrVelocity = shot.velocity;
        if (!ghost->addToSim())
            std::abort();
        ghost->setAttack(&attack);
        ghosts.push_back(ghost);
    }
    for (auto _ : state)
        for (FlyingGhost* ghost : ghosts)
        {
            ghost->mTickCount = 0;
            ghost->processTick(nullptr);
            wrap(ghost->mCurrPosition);
            benchmark::DoNotOptimize(ghost->mCurrPosition);
        }
    for (FlyingGhost* ghost : ghosts)
        ghost->deleteObject();
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kProjectiles);
}
BENCHMARK(BM_ProjectileTick)->Unit(benchmark::kMicrosecond);

void BM_BulletTwoRaysPerProjectile(benchmark::State& state)
{
    bench::BulletBoxWorld boxes;
    for (const Box3F& box : makeBoxes())
        boxes.addBox(box.minExtents, box.maxExtents);
    btCollisionWorld& world = boxes.world;
    world.updateAabbs();
    std::vector<Shot> shots = makeShots();
    const float lookAhead = float(kMapTiles) * 1.4142f;
    for (auto _ : state)
        for (Shot& shot : shots)
        {
            const Point3F direction = shot.velocity / kSpeed;
            const Point3F next = shot.position + shot.velocity * Projectile::TickSeconds;
            const Point3F edge = shot.position + direction * lookAhead;
            for (const Point3F& end : {edge, next})
            {
                const btVector3 from(shot.position.x, shot.position.y, shot.position.z);
                const btVector3 to(end.x, end.y, end.z);
                btCollisionWorld::ClosestRayResultCallback result(from, to);
                world.rayTest(from, to, result);
                benchmark::DoNotOptimize(result.m_closestHitFraction);
            }
            shot.position = next;
            wrap(shot.position);
        }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kProjectiles);
}
BENCHMARK(BM_BulletTwoRaysPerProjectile)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
