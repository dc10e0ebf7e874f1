// Moving shapes through static boxes: 1,000 items falling onto 200 boxes for
// 1,000 ticks, and 1,000 players moved through the same boxes, side by side
// with Bullet's btCollisionWorld::convexSweepTest of a box of the same size
// against the same boxes, once per body and tick. The counting allocator
// confirms that a player's move allocates nothing.
#include <benchmark/benchmark.h>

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

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/mountSystem.h"
#include "countingAllocator.h"
#include "platform/posixVolume.h"
#include "qnr/shapes/item.h"
#include "qnr/shapes/player.h"
#include "qnr/shapes/staticShape.h"
#include "scene/sceneManager.h"
#include "support/tsShapeFixture.h"

namespace
{
constexpr std::int32_t kBoxes = 200;
constexpr std::int32_t kBodies = 1000;
// Used by the item benchmark alone; the player and Bullet loops make one move per body in each
// iteration.
constexpr std::int32_t kTicks = 1000;
// Length of a tick in seconds, used for the players' moves and for the length of the Bullet sweep.
constexpr float kTick = 0.032f;

/// Box i of a 20 x 10 grid, 4 apart; each box (the shape's collision box)
/// is scaled to 3 x 3 x 1.
Point3F boxPosition(std::int32_t i)
{
    // Box 45 lands at x = 5 * 4 = 20 and y = 2 * 4 = 8. Boxes 3 wide at a spacing of 4 leave gaps
    // of 1 between them.
    return Point3F(float(i % 20) * 4.0f, float(i / 20) * 4.0f, 0.0f);
}

Point3F bodyStart(std::int32_t i)
{
    // Bodies fill a layer of 40 x 20, spaced 2 apart, and the last 200 start a second layer one
    // unit higher. Body 845 starts at x = 10, y = 2, z = 4.
    return Point3F(float(i % 40) * 2.0f, float(i / 40 % 20) * 2.0f, 3.0f + float(i / 800));
}

struct World
{
    World()
    {
        // The script engine and the simulation come up first, because the addToSim calls below
        // depend on them. The scene graph likewise has to exist before the boxes enter it.
        Con::initScriptEngine();
        Sim::init();
        gServerSceneGraph = new SceneManager(false);
        // The shape file in a scratch folder mounted as "shapemove:".
        folder = std::filesystem::temp_directory_path() / ("quenor_shapemove_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        (void)test::writeSampleShapeFile((folder / "s.dts").string());
        // Must precede the preload calls, since the "shapemove:" path only resolves once the
        // folder is mounted.
        Quenor::FS::getMountSystem().mount(
            String("shapemove"), new Quenor::Posix::PosixFileSystem(String(folder.string().c_str())));
        const InternedString shape = StringTable::get().insert("shapemove:/s.dts");
        String error;
        // Each of the three datablocks gets its shape name before preload, which needs it to find
        // the shape. All three use the same file.
        boxData = new StaticShapeData;
        boxData->shapeName = shape;
        (void)boxData->addToSim();
        (void)boxData->preload(true, error);
        itemData = new ItemData;
        itemData->shapeName = shape;
        (void)itemData->addToSim();
        (void)itemData->preload(true, error);
        playerData = new PlayerData;
        playerData->shapeName = shape;
        (void)playerData->addToSim();
        (void)playerData->preload(true, error);
        for (std::int32_t i = 0; i < kBoxes; ++i)
        {
            // The box is given its datablock, scale and position before addToScene, so it enters
            // the scene at its final size and place.
            auto* box = new StaticShape;
            box->setDataBlock(boxData);
            (void)box->addToSim();
            box->setScale(Point3F(3, 3, 1));
            MatrixF at(true);
            at.setPosition(boxPosition(i));
            box->setTransform(at);
            box->addToScene();
        }
    }
    ~World() { std::filesystem::remove_all(folder); }
    // The name contains the process id, which keeps two runs at the same time from sharing a
    // folder.
    std::filesystem::path folder;
    StaticShapeData* boxData = nullptr;
    ItemData* itemData = nullptr;
    PlayerData* playerData = nullptr;
};

World& world()
{
    // Set up on the first call and kept for the whole run, so the item and player benchmarks share
    // one engine and one set of boxes.
    static World* w = new World;
    return *w;
}

void BM_ItemsFalling(benchmark::State& state)
{
    World& w = world();
    std::vector<Item*> items;
    for (std::int32_t i = 0; i < kBodies; ++i)
    {
        auto* item = new Item;
        item->setDataBlock(w.itemData);
        (void)item->addToSim();
        items.push_back(item);
    }
    // Each iteration first puts the items back at their start with the same velocity. Otherwise
    // the second one would go on from where the first had left them.
    for (auto _ : state)
    {
        for (std::int32_t i = 0; i < kBodies; ++i)
        {
            MatrixF at(true);
            at.setPosition(bodyStart(i));
            items[std::size_t(i)]->setTransform(at);
            items[std::size_t(i)]->setVelocity(Point3F(0.5f, 0.25f, 0.0f));
        }
        // All items advance by one tick before any begins the next, as in a running simulation.
        for (std::int32_t t = 0; t < kTicks; ++t)
            for (Item* item : items)
                item->processTick(nullptr);
    }
    // An item here is one body for one tick, so an iteration counts 1,000,000.
    state.SetItemsProcessed(state.iterations() * kBodies * kTicks);
    // Removes the items so they do not stay behind in the world that the player benchmark also
    // uses.
    for (Item* item : items)
        item->deleteObject();
}
// The count is fixed at 2 because a single iteration already runs a million ticks.
BENCHMARK(BM_ItemsFalling)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PlayersThroughBoxes(benchmark::State& state)
{
    World& w = world();
    std::vector<Player*> players;
    for (std::int32_t i = 0; i < kBodies; ++i)
    {
        auto* player = new Player;
        player->setDataBlock(w.playerData);
        (void)player->addToSim();
        MatrixF at(true);
        // Lowers the start to z = 0.2, or 1.2 for the second layer, which leaves the players close
        // to the boxes.
        at.setPosition(bodyStart(i) - Point3F(0, 0, 2.8f));
        player->setTransform(at);
        // The working list is gathered once, outside the timing. The margin of 8 easily covers a
        // move of about 0.2 from a start that is restored before each move.
        const Box3F around(player->getWorldBox().minExtents - Point3F(8, 8, 8),
                           player->getWorldBox().maxExtents + Point3F(8, 8, 8));
        // This call and resumeCollision must stay paired around the query, or the player would go
        // on without collision.
        player->suspendCollision();
        player->getConvex().refreshWorkingList(around, StaticShapeObjectType);
        player->resumeCollision();
        players.push_back(player);
    }
    // One pass first: the shared move lists grow to their working size once.
    for (std::int32_t i = 0; i < kBodies; ++i)
    {
        players[std::size_t(i)]->setVelocity(Point3F(6.0f, 3.0f, 0.0f));
        players[std::size_t(i)]->updatePosition(kTick);
    }
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        for (std::int32_t i = 0; i < kBodies; ++i)
        {
            Player* player = players[std::size_t(i)];
            // Puts the player back, so that each iteration repeats the same move.
            player->setPosition(bodyStart(i) - Point3F(0, 0, 2.8f), Point3F(0, 0, 0));
            player->setVelocity(Point3F(6.0f, 3.0f, 0.0f));
            // Read right before and after updatePosition, so allocations made by setPosition or
            // setVelocity are not counted.
            const std::uint64_t before = gAllocations.load();
            player->updatePosition(kTick);
            allocations += gAllocations.load() - before;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBodies);
    state.counters["allocs_per_move"] =
        benchmark::Counter(double(allocations) / double(state.iterations() * kBodies));
    for (Player* player : players)
        player->deleteObject();
}
BENCHMARK(BM_PlayersThroughBoxes)->Unit(benchmark::kMillisecond);

/// The same boxes and one sweep of a box body per body and tick.
void BM_BulletConvexSweep(benchmark::State& state)
{
    // The world keeps pointers to the three objects declared before it, so they must be created
    // first and destroyed after it.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld collisionWorld(&dispatcher, &broadphase, &configuration);
    // Bullet takes half extents, so this is a box of 3 x 3 x 1. All 200 collision objects share
    // the one shape.
    btBoxShape boxShape(btVector3(1.5f, 1.5f, 0.5f));
    std::vector<std::unique_ptr<btCollisionObject>> boxes;
    for (std::int32_t i = 0; i < kBoxes; ++i)
    {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(&boxShape);
        btTransform at;
        at.setIdentity();
        const Point3F p = boxPosition(i);
        at.setOrigin(btVector3(p.x, p.y, p.z));
        object->setWorldTransform(at);
        collisionWorld.addCollisionObject(object.get());
        boxes.push_back(std::move(object));
    }
    // Brings the bounds in the broadphase up to date before the sweeps search them.
    collisionWorld.updateAabbs();
    // Half extents again: the body is 1 x 1 x 2.3.
    btBoxShape body(btVector3(0.5f, 0.5f, 1.15f));
    // The path of one tick at the players' velocity: 0.192 in x and 0.096 in y.
    const btVector3 step(6.0f * kTick, 3.0f * kTick, 0.0f);
    for (auto _ : state)
    {
        std::int32_t hits = 0;
        for (std::int32_t i = 0; i < kBodies; ++i)
        {
            // Bullet places a box by its centre, so the start is raised by half the height. The
            // centre is at 3 - 1.65 = 1.35 and the underside at 0.2, the same height as the
            // players' start.
            const Point3F p = bodyStart(i) - Point3F(0, 0, 2.8f - 1.15f);
            btTransform from;
            from.setIdentity();
            from.setOrigin(btVector3(p.x, p.y, p.z));
            btTransform to = from;
            to.setOrigin(from.getOrigin() + step);
            // Keeps the nearest hit found so far, so each sweep needs a new one.
            btCollisionWorld::ClosestConvexResultCallback result(from.getOrigin(), to.getOrigin());
            collisionWorld.convexSweepTest(&body, from, to, result);
            hits += result.hasHit() ? 1 : 0;
        }
        // Using the hit count keeps the compiler from dropping the sweeps.
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kBodies);
}
BENCHMARK(BM_BulletConvexSweep)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
