// Units walking a 128 x 128 tile map: one tick of RTSUnit::handleMovementCmds
// for 40 walkers on their tile paths and 6 party members following the
// controlled one, each ghost placing its server unit over a local game
// connection; and the followers' obstacle rays, cast against the boxes of the
// blocked tiles round each follower, side by side with Bullet's
// btCollisionWorld::rayTest over the same tile boxes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "core/mountSystem.h"
#include "krn_common/gameMap.h"
#include "krn_common/unitCmd.h"
#include "krn_common/virtualShapes.h"
#include "platform/posixVolume.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/partySystem.h"
#include "qv/units/rtsUnit.h"
#include "qv/units/rtsUnitData.h"
#include "support/tsShapeFixture.h"

namespace
{
constexpr std::int32_t kMapSize = 128;
constexpr std::int32_t kWalkers = 40;
constexpr std::int32_t kFollowers = 6;
/// Follower situations cast per iteration of the ray benchmarks: the six
/// followers over 32 ticks.
constexpr std::int32_t kRayTicks = 32;
constexpr float kDegrees = 3.14159265f / 180.0f;
/// Tile boxes reach from below the floor to above a unit's head.
constexpr float kBoxBottom = -1.0f;
constexpr float kBoxTop = 2.0f;

/// Pillars: every sixth tile of every third row. The walkers' rows (y % 3
/// == 2) stay clear.
bool isPillar(std::int32_t x, std::int32_t y)
{
    return x % 6 == 0 && y % 3 == 0;
}

void markPillars(CGameMap& map)
{
    for (std::int32_t x = 0; x < map.getWidth(); ++x)
        for (std::int32_t y = 0; y < map.getHeight(); ++y)
            map.setTilePassable(x, y, 0, !isPillar(x, y));
}

float tileCentre(std::int32_t tile)
{
    return float(tile - kMapSize / 2) + 0.5f;
}

std::int32_t worldToTile(float world)
{
    return kMapSize / 2 + std::int32_t(world < 0.0f ? world - 1.0f : world);
}

/// A vector turned about the vertical axis by degrees; a positive angle
/// increases the heading atan2(x, y).
Point3F turned(const Point3F& v, float degrees)
{
    const float c = std::cos(degrees * kDegrees);
    const float s = std::sin(degrees * kDegrees);
    return Point3F(v.x * c + v.y * s, -v.x * s + v.y * c, v.z);
}

// ---- The followers' obstacle rays ----

struct Ray
{
    Point3F start;
    Point3F end;
};

/// One follower on one tick: where it stands, where it heads, and the rays
/// its obstacle search casts (the straight one, then the detour fan).
struct Situation
{
    Point3F position;
    Point3F target;
    std::vector<Ray> rays;
};

/// The blocked tiles of the square round the follower's tile that its step
/// of length n can reach.
void gatherObstacles(const CGameMap& map, const Situation& situation, std::vector<TilePoint>& tiles)
{
    tiles.clear();
    const Point3F step = situation.target - situation.position;
    const std::int32_t reach = std::int32_t(std::ceil(std::sqrt(step.x * step.x + step.y * step.y)));
    const std::int32_t cx = worldToTile(situation.position.x);
    const std::int32_t cy = worldToTile(situation.position.y);
    for (std::int32_t dy = -reach; dy <= reach; ++dy)
        for (std::int32_t dx = -reach; dx <= reach; ++dx)
        {
            const std::int32_t x = cx + dx;
            const std::int32_t y = cy + dy;
            if ((dx == 0 && dy == 0) || x < 0 || y < 0 || x >= kMapSize || y >= kMapSize ||
                map.getPassability(x, y, 0))
                continue;
            tiles.push_back({x, y});
        }
}

/// Makes map the game's map for the guard's life: the boxes are placed by it.
class CurrentMap
{
public:
    explicit CurrentMap(CGameMap& map) : mPrevious(gGameMap) { gGameMap = &map; }
    ~CurrentMap() { gGameMap = mPrevious; }
    CurrentMap(const CurrentMap&) = delete;
    CurrentMap& operator=(const CurrentMap&) = delete;

private:
    CGameMap* mPrevious;
};

/// The follow code's boxes over those tiles (the game map must be current).
VirtualShapes obstacleShapes(const std::vector<TilePoint>& tiles)
{
    VirtualShapesParams params;
    params.floor = 0;
    params.extendVertically = true;
    params.path = &tiles;
    return tiles.empty() ? VirtualShapes() : VirtualShapes(VirtualShapesType::TilePath, params);
}

/// The tile id of the nearest box the segment meets, or -1.
std::int32_t castNearest(const VirtualShapes& shapes, const std::vector<TilePoint>& tiles, const Ray& ray)
{
    VirtualShapes::Hit hit;
    if (!shapes.castRayOnShapes(ray.start, ray.end, hit))
        return -1;
    const TilePoint& tile = tiles[std::size_t(hit.shape.index)];
    return tile.y * kMapSize + tile.x;
}

/// The straight ray; when it meets a box, the fan of 2 .. 90 degrees each
/// way until a ray misses that box.
void planRays(const CGameMap& map, Situation& situation)
{
    std::vector<TilePoint> tiles;
    gatherObstacles(map, situation, tiles);
    const VirtualShapes shapes = obstacleShapes(tiles);
    const Ray straight{situation.position, situation.target};
    situation.rays.push_back(straight);
    const std::int32_t first = castNearest(shapes, tiles, straight);
    if (first < 0)
        return;
    const Point3F ahead = situation.target - situation.position;
    for (std::int32_t a = 2; a <= 90; a += 2)
        for (const float sense : {1.0f, -1.0f})
        {
            const Ray side{situation.position, situation.position + turned(ahead, sense * float(a))};
            situation.rays.push_back(side);
            if (castNearest(shapes, tiles, side) != first)
                return;
        }
}

struct RayScene
{
    RayScene()
    {
        map.setGridSize(kMapSize, kMapSize, 1);
        markPillars(map);
        const CurrentMap current(map);
        // Each follower closes on a pillar from the west, heading up to 40
        // degrees off it either way.
        for (std::int32_t k = 0; k < kFollowers * kRayTicks; ++k)
        {
            const std::int32_t px = 6 * (k % 20) + 6;
            const std::int32_t py = 3 * (k / 20 % 40) + 3;
            Situation situation;
            situation.position =
                Point3F(tileCentre(px) - 1.3f, tileCentre(py) + 0.1f * float(k % 5 - 2), 0.0f);
            const float heading = float(k % 9 - 4) * 10.0f;
            situation.target = situation.position + turned(Point3F(1.0f, 0.0f, 0.0f), heading);
            planRays(map, situation);
            rays += std::int64_t(situation.rays.size());
            situations.push_back(std::move(situation));
        }
        // Bullet holds every blocked tile of the map as a box.
        world = std::make_unique<btCollisionWorld>(&dispatcher, &broadphase, &configuration);
        for (std::int32_t y = 0; y < kMapSize; ++y)
            for (std::int32_t x = 0; x < kMapSize; ++x)
            {
                if (!isPillar(x, y))
                    continue;
                auto object = std::make_unique<btCollisionObject>();
                object->setCollisionShape(&tileShape);
                btTransform at;
                at.setIdentity();
                at.setOrigin(btVector3(tileCentre(x), tileCentre(y), (kBoxBottom + kBoxTop) / 2.0f));
                object->setWorldTransform(at);
                object->setUserIndex(y * kMapSize + x);
                world->addCollisionObject(object.get());
                objects.push_back(std::move(object));
            }
        world->updateAabbs();
    }
    ~RayScene()
    {
        for (const auto& object : objects)
            world->removeCollisionObject(object.get());
    }

    CGameMap map;
    std::vector<Situation> situations;
    std::int64_t rays = 0;

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btBoxShape tileShape{btVector3(0.5f, 0.5f, (kBoxTop - kBoxBottom) / 2.0f)};
    std::unique_ptr<btCollisionWorld> world;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
};

RayScene& rayScene()
{
    static RayScene scene;
    return scene;
}

std::int32_t bulletNearest(btCollisionWorld& world, const Ray& ray)
{
    const btVector3 from(ray.start.x, ray.start.y, ray.start.z);
    const btVector3 to(ray.end.x, ray.end.y, ray.end.z);
    btCollisionWorld::ClosestRayResultCallback hit(from, to);
    world.rayTest(from, to, hit);
    return hit.hasHit() ? hit.m_collisionObject->getUserIndex() : -1;
}

/// Rays on which the engine and Bullet name different boxes.
std::int64_t countDisagreements(RayScene& scene)
{
    std::int64_t disagreements = 0;
    std::vector<TilePoint> tiles;
    for (const Situation& situation : scene.situations)
    {
        gatherObstacles(scene.map, situation, tiles);
        const VirtualShapes shapes = obstacleShapes(tiles);
        for (const Ray& ray : situation.rays)
            disagreements += castNearest(shapes, tiles, ray) != bulletNearest(*scene.world, ray);
    }
    return disagreements;
}

void BM_FollowerRays_Engine(benchmark::State& state)
{
    RayScene& scene = rayScene();
    const CurrentMap current(scene.map);
    std::vector<TilePoint> tiles;
    for (auto _ : state)
    {
        std::int64_t hits = 0;
        for (const Situation& situation : scene.situations)
        {
            // As the follow code does each tick: gather, build the boxes, cast.
            gatherObstacles(scene.map, situation, tiles);
            const VirtualShapes shapes = obstacleShapes(tiles);
            for (const Ray& ray : situation.rays)
                hits += castNearest(shapes, tiles, ray) >= 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * scene.rays);
    state.counters["rays"] = double(scene.rays);
    state.counters["disagreements"] = double(countDisagreements(scene));
}
BENCHMARK(BM_FollowerRays_Engine);

void BM_FollowerRays_Bullet(benchmark::State& state)
{
    RayScene& scene = rayScene();
    for (auto _ : state)
    {
        std::int64_t hits = 0;
        for (const Situation& situation : scene.situations)
            for (const Ray& ray : situation.rays)
                hits += bulletNearest(*scene.world, ray) >= 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * scene.rays);
    state.counters["rays"] = double(scene.rays);
}
BENCHMARK(BM_FollowerRays_Bullet);

// ---- One movement tick ----

struct Walk
{
    CCharacter* character = nullptr;
    RTSUnit* ghost = nullptr;
    std::int32_t row = 0;
    bool eastward = true;
    bool follower = false;
};

/// Queues the walk along the character's row to the far end of it.
void queueWalk(Walk& walk)
{
    const TilePos at = walk.character->getGridPos();
    const std::int32_t last = walk.eastward ? kMapSize - 5 : 4;
    std::vector<TilePoint>& path = walk.character->getMovePath();
    path.clear();
    for (std::int32_t x = at.x; x != last;)
    {
        x += walk.eastward ? 1 : -1;
        path.push_back(TilePoint{x, walk.row});
    }
    walk.character->getSmoothPath() = {TilePoint{last, walk.row}};
    walk.character->setMovementState(0);
    unitCmd move(unitCmd::CodeMove, unitCmd::CategoryMovement);
    move.setParam(unitCmd::KeySettlingMove, 0);
    walk.character->addCmd(move);
    walk.eastward = !walk.eastward;
}

struct MoveScene
{
    MoveScene()
    {
        folder = std::filesystem::temp_directory_path() / ("quenor_unitmove_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        (void)test::writeSampleShapeFile((folder / "walker.dts").string());
        Quenor::FS::getMountSystem().mount(
            String("unitmove"), new Quenor::Posix::PosixFileSystem(String(folder.string().c_str())));
        Con::evaluateText("datablock RTSUnitData(UnitMoveBenchBody) { shapeFile = \"unitmove:/walker.dts\"; "
                          "walkSpeed = 1.5; };"
                          "function AnimScheme_default(%s) { if (%s $= \"Ambient\") return \"amb\"; "
                          "return \"walk\"; }"
                          "loadAnimScheme(\"default\");");
        if (auto* data = dynamic_cast<RTSUnitData*>(Sim::lookupObject("UnitMoveBenchBody")))
        {
            String error;
            ready = data->preload(true, error);
        }
        CConverter::get()->addCreatureType(0, "Human", "UnitMoveBenchBody");
        gGameMap->setGridSize(kMapSize, kMapSize, 1);
        markPillars(*gGameMap);
        Con::setVariable("$Qel::GameRunning", "1");
        ready = ready && pair.connect();
        if (!ready)
            return;

        // The walkers, the first of them the controlled one whom the party follows.
        const std::int32_t party = CPartySystem::get()->addParty("UnitMoveBenchParty", 0);
        for (std::int32_t i = 0; i < kWalkers + kFollowers; ++i)
        {
            auto made = std::make_unique<CCharacter>();
            const bool follower = i >= kWalkers;
            made->setID(1000 + i);
            made->setHP(10);
            made->setName(follower ? "Follower" : "Walker");
            made->setCreatureType(0);
            const std::int32_t row = follower ? 2 : 3 * i + 2;
            const std::int32_t x = follower ? 9 - (i - kWalkers) : i == 0 ? 10 : 4;
            made->setGridPosRaw({x, row, 0});
            if (i == 0 || follower)
            {
                made->setPC(true);
                made->setPartyID(party);
                CPartySystem::get()->addMemberToParty(made->getID(), party, 0);
            }
            if (!CGC::get()->addCharacter(*made, false))
            {
                ready = false;
                return;
            }
            walks.push_back(Walk{made.get(), nullptr, row, true, follower});
            characters.push_back(std::move(made));
        }
        CGC::get()->mControlledCharId = 1000;
        CGC::get()->mPartyFollowMode = true;
        pair.server->activateGhosting();
        pair.step(16);
        for (Walk& walk : walks)
        {
            RTSUnit* server = walk.character->getServerUnit(false);
            const std::int32_t index = server ? pair.server->getGhostIndexOf(server) : -1;
            walk.ghost = index < 0 ? nullptr : dynamic_cast<RTSUnit*>(pair.client->localGhostAt(index));
            if (!walk.ghost)
            {
                ready = false;
                return;
            }
            if (walk.follower)
                walk.character->addCmd(unitCmd(unitCmd::CodeShadowFollow, unitCmd::CategoryMovement));
            else
                queueWalk(walk);
        }
        // The units hold their shape; the file is not read again.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    ~MoveScene()
    {
        CGC::get()->mCharacters.clear();
        for (const auto& made : characters)
        {
            if (RTSUnit* server = made->getServerUnit(false))
                server->deleteObject();
            if (SimObject* proxy = made->getScriptObject())
                proxy->deleteObject();
        }
    }

    /// One simulation tick of every unit's head movement command, as the
    /// process tick hands it over.
    void tick()
    {
        for (Walk& walk : walks)
        {
            if (walk.character->getCmdCount() == 0)
                queueWalk(walk);
            walk.ghost->handleMovementCmds(walk.ghost->getPosition(), *walk.character);
        }
    }

    test::ScriptEngine engine;
    test::SimKernel kernel;
    CGameSystems systems;
    std::filesystem::path folder;
    test::GamePair pair;
    std::vector<std::unique_ptr<CCharacter>> characters;
    std::vector<Walk> walks;
    bool ready = false;
};

/// Made once for the program: the script engine and the kernel it holds
/// start only once.
MoveScene& moveScene()
{
    static MoveScene* scene = new MoveScene;
    return *scene;
}

void BM_UnitMoveTick(benchmark::State& state)
{
    MoveScene& scene = moveScene();
    if (!scene.ready)
    {
        state.SkipWithError("the unit scene could not be set up");
        return;
    }
    for (auto _ : state)
        scene.tick();
    // How far a walker goes in one more tick: walkSpeed x 0.032 while walking.
    float moved = 0.0f;
    for (Walk& walk : scene.walks)
    {
        const Point3F before = walk.ghost->getPosition();
        walk.ghost->handleMovementCmds(before, *walk.character);
        moved += walk.follower ? 0.0f : (walk.ghost->getPosition() - before).length();
    }
    state.counters["walker step"] = double(moved / float(kWalkers));
    state.SetItemsProcessed(state.iterations() * std::int64_t(scene.walks.size()));
    state.counters["units"] = double(scene.walks.size());
}
BENCHMARK(BM_UnitMoveTick);
} // namespace

BENCHMARK_MAIN();
