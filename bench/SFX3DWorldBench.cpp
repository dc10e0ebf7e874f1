// A listener walking through 10,000 tracked ambient spaces: the cost per
// move of the 3D sound world's incremental sweep and prune, beside Bullet's
// btAxisSweep3 fed the same boxes and a plain loop over every box.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btAxisSweep3.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>

#include "console/sim/sim.h"
#include "qnr/sound/sfx3DWorld.h"
#include "scene/sceneObject.h"
#include "sfx/sfxAmbience.h"

namespace
{
// Centres lie within 1000 of the origin on each axis and half sizes stay under 100, so no box
// reaches further out than 1100.
constexpr std::uint32_t kSpaceCount = 10000;
constexpr float kWorldHalf = 1000.0f;
constexpr std::uint32_t kWalkSteps = 4096;

class BenchSpace : public SceneObject
{
public:
    // The box is given in world coordinates and no transform is set, so the box alone places the
    // space. The ambience is borrowed and must outlive the space.
    BenchSpace(const Box3F& box, SFXAmbience* ambienceOf) : mAmbience(ambienceOf)
    {
        mNetFlags |= ClientGhost;
        setTypeMask(StaticObjectType);
        setObjBox(box);
    }
    SFXAmbience* getAmbience() const override { return mAmbience; }

private:
    SFXAmbience* mAmbience;
};

class BenchListener : public SceneObject
{
public:
    BenchListener()
    {
        mNetFlags |= ClientGhost;
        // A cube 0.2 wide about the object's own origin; moveTo shifts it through the transform.
        // The other two contenders test a bare point instead.
        setObjBox(Box3F(-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f));
    }
    void moveTo(const Point3F& at)
    {
        MatrixF transform(true);
        transform.setPosition(at);
        setTransform(transform);
    }
};

/// The same boxes and the same walk for every contender.
struct Scenario
{
    std::vector<Box3F> boxes;
    std::vector<Point3F> walk;

    Scenario()
    {
        // The fixed seed repeats the same boxes and walk from run to run, so timings stay
        // comparable.
        std::mt19937 random(1903);
        std::uniform_real_distribution<float> centre(-kWorldHalf, kWorldHalf);
        std::uniform_real_distribution<float> extent(5.0f, 100.0f);
        for (std::uint32_t i = 0; i < kSpaceCount; ++i)
        {
            const Point3F c(centre(random), centre(random), centre(random));
            const Point3F e(extent(random), extent(random), extent(random));
            // The extent is a half size, so sides run from 10 to 200. A centre of 950 with an
            // extent of 100 spans 850 to 1050.
            boxes.emplace_back(c - e, c + e);
        }
        std::uniform_real_distribution<float> step(-4.0f, 4.0f);
        Point3F at(0.0f, 0.0f, 0.0f);
        for (std::uint32_t i = 0; i < kWalkSteps; ++i)
        {
            // Steps add up to a random walk of at most 4 per axis and move. Neighbouring positions
            // therefore cross few box edges, the case an incremental sweep gains from.
            at += Point3F(step(random), step(random), step(random));
            walk.push_back(at);
        }
    }
};

const Scenario& scenario()
{
    // Built on the first call. Each benchmark makes that call before its timed loop, so generating
    // the data is not measured.
    static const Scenario sScenario;
    return sScenario;
}

void BM_SFX3DWorldSweepAndPrune(benchmark::State& state)
{
    Sim::init();
    {
        // This inner scope destroys the world and its objects before Sim::shutdown runs. The
        // ambience is declared first because the spaces point to it.
        SFXAmbience ambience;
        SFX3DWorld world;
        std::vector<std::unique_ptr<BenchSpace>> spaces;
        for (const Box3F& box : scenario().boxes)
        {
            spaces.push_back(std::make_unique<BenchSpace>(box, &ambience));
            world.addObject(spaces.back().get());
        }
        BenchListener listener;
        world.setListener(&listener);
        std::uint32_t i = 0;
        for (auto _ : state)
        {
            // After 4096 moves the index wraps, and the listener jumps from the walk's end back to
            // its start in one long move.
            listener.moveTo(scenario().walk[i++ % kWalkSteps]);
            benchmark::DoNotOptimize(world.getAmbientChain().size());
        }
        // The listener and spaces are declared after the world and so die before it; they are
        // taken out first to leave it no dangling pointers.
        world.setListener(nullptr);
        for (auto& space : spaces)
            world.removeObject(space.get());
    }
    Sim::shutdown();
}
BENCHMARK(BM_SFX3DWorldSweepAndPrune);

void BM_BulletAxisSweep3(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    // Bounds of 2000 each way leave room around boxes that end by 1100. The boxes and the listener
    // need 10,001 handles.
    btAxisSweep3 sweep(btVector3(-2 * kWorldHalf, -2 * kWorldHalf, -2 * kWorldHalf),
                       btVector3(2 * kWorldHalf, 2 * kWorldHalf, 2 * kWorldHalf), kSpaceCount + 2);
    // Tags serve as distinct non-null client pointers, 1 to 10,000 for the boxes and 10,001 for
    // the listener; nothing here dereferences them.
    std::uintptr_t tag = 1;
    for (const Box3F& box : scenario().boxes)
        sweep.createProxy(btVector3(box.minExtents.x, box.minExtents.y, box.minExtents.z),
                          btVector3(box.maxExtents.x, box.maxExtents.y, box.maxExtents.z), 0,
                          reinterpret_cast<void*>(tag++), 1, 1, &dispatcher);
    const btVector3 point(0, 0, 0);
    btBroadphaseProxy* listener =
        sweep.createProxy(point, point, 0, reinterpret_cast<void*>(tag), 1, 1, &dispatcher);
    std::uint32_t i = 0;
    for (auto _ : state)
    {
        const Point3F& at = scenario().walk[i++ % kWalkSteps];
        const btVector3 p(at.x, at.y, at.z);
        sweep.setAabb(listener, p, p, &dispatcher);
        // The count includes pairs between boxes, since all share one group and mask. The boxes
        // stay still, so a move changes just the listener's pairs.
        benchmark::DoNotOptimize(sweep.getOverlappingPairCache()->getNumOverlappingPairs());
    }
}
BENCHMARK(BM_BulletAxisSweep3);

void BM_BruteForceBoxLoop(benchmark::State& state)
{
    const std::vector<Box3F>& boxes = scenario().boxes;
    // Holds the previous move's result for each box. It starts at zero, so the first move counts
    // every box around the listener as entered.
    std::vector<std::uint8_t> inside(boxes.size(), 0);
    std::uint32_t i = 0;
    for (auto _ : state)
    {
        const Point3F& at = scenario().walk[i++ % kWalkSteps];
        std::uint32_t changes = 0;
        for (std::size_t b = 0; b < boxes.size(); ++b)
        {
            const Box3F& box = boxes[b];
            const std::uint8_t now = box.minExtents.x <= at.x && at.x <= box.maxExtents.x &&
                                     box.minExtents.y <= at.y && at.y <= box.maxExtents.y &&
                                     box.minExtents.z <= at.z && at.z <= box.maxExtents.z;
            // Entering and leaving each count as one change: leaving two boxes and entering one
            // gives 3.
            changes += now != inside[b];
            inside[b] = now;
        }
        benchmark::DoNotOptimize(changes);
    }
}
BENCHMARK(BM_BruteForceBoxLoop);
} // namespace

BENCHMARK_MAIN();
