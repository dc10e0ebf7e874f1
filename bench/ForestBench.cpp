// A forest of a million trees in a few thousand cells: one render
// submission with the camera inside the forest against Bullet's
// btDbvt::collideKDOP over the same leaf boxes and frustum planes, and
// 100,000 ray casts through the cell tree against btDbvt::rayTest over the
// same item boxes. The submission also runs on a quarter of the trees, to
// show the cost grows with the count.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

// collideKDOP is instantiated here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include "collision/rayHitInfo.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/mountSystem.h"
#include "forest/forest.h"
#include "forest/forestDataFile.h"
#include "forest/forestItem.h"
#include "gfx/Null/gfxNullDevice.h"
#include "math/mQuat.h"
#include "platform/posixVolume.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"

namespace
{
// ForestRenderWorld plants random trees, sends them through a data file into a Forest, then copies
// the leaf cells and item boxes of that forest into two Bullet trees. It also prepares one camera
// state, the matching plane arrays and a fixed set of rays, so both sides answer the same queries.
// renderWorld keeps the worlds alive between benchmarks, which leaves only submissions, tree walks
// and ray casts in the timed loops. Each benchmark reads the shared world and keeps its own
// counters, except for the drawn count held by the tree type.
constexpr std::uint32_t kTreeCount = 1000000;
constexpr std::uint32_t kRayCount = 100000;
constexpr float kWorldSize = 20000.0f;

/// Trees of 2 x 2 x 8 units; drawing one only counts it.
class RenderBenchTree : public ForestItemData
{
public:
    Box3F getObjectBox() const override { return Box3F(-1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 8.0f); }
    // Draws nothing, so the benchmark measures the walk and submission without the cost of real
    // shapes.
    bool renderItem(ShapeRenderState&, const ForestItem&) override
    {
        ++drawn;
        return true;
    }
    std::uint64_t drawn = 0;
};

// Bullet calls Process for each leaf the ray test reports, so one ray can add several to the
// count.
struct RayCounter : btDbvt::ICollide
{
    std::uint32_t count = 0;
    void Process(const btDbvtNode*) override { ++count; }
};

struct ForestRenderWorld
{
    GFXNullDevice device;
    RenderBenchTree* type = nullptr;
    Forest* forest = nullptr;
    std::unique_ptr<SceneRenderState> state;
    RenderPassManager* pass = nullptr;
    btDbvt cells;
    btDbvt items;
    std::array<btVector3, ViewFrustum::PlaneCount> normals;
    std::array<btScalar, ViewFrustum::PlaneCount> offsets;
    std::vector<std::pair<Point3F, Point3F>> rays;
    std::string folder;
    Quenor::FS::FileSystemRef volume;
    std::uint32_t leafCount = 0;

    explicit ForestRenderWorld(std::uint32_t count)
    {
        // Two worlds can be built in one process, but the engine, simulation and scene managers
        // must start only once. The static initialiser runs for the first world and is skipped for
        // the second.
        static const bool started = []
        {
            Con::initScriptEngine();
            Sim::init();
            gServerSceneGraph = new SceneManager(false);
            gClientSceneGraph = new SceneManager(true);
            return true;
        }();
        (void)started;
        // The tag names the tree type and the mount, so the full and quarter worlds do not collide
        // when both are alive.
        const std::string tag = count == kTreeCount ? "forestrender" : "forestrenderquarter";
        type = new RenderBenchTree;
        type->assignName((tag + "Tree").c_str());
        (void)type->addToSim();

        ForestData data;
        // The fixed seed repeats the same trees on every run. The rays further down draw from the
        // same generator, so changing the number of draws per tree also changes the rays.
        std::mt19937 random(41);
        std::uniform_real_distribution<float> spot(0.0f, kWorldSize), angle(0.0f, 6.2831853f),
            scale(0.5f, 2.0f);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            MatrixF transform(true);
            QuaternionF rotation;
            rotation.setFromAxisAngle(Point3F(0.0f, 0.0f, 1.0f), angle(random));
            // The rotation is written into the matrix first and the position set afterwards.
            rotation.setMatrix(transform);
            transform.setPosition(Point3F(spot(random), spot(random), 0.0f));
            (void)data.addItem(ForestItem::takeNextKey(), type, transform, scale(random));
        }
        char pattern[] = "/tmp/forestRenderBenchXXXXXX";
        if (const char* made = mkdtemp(pattern))
            folder = made;
        volume = Platform::createNativeFS(String(folder.c_str()));
        (void)Quenor::FS::getMountSystem().mount(String(tag.c_str()), volume);
        // This path goes through the mount made just above, so the volume must be mounted before
        // the file is written or loaded.
        const std::string file = tag + ":/bench.forest";
        (void)ForestDataFile::write(data, file.c_str());

        // The forest is given its data file before it joins the simulation, and the cells are read
        // only after both steps.
        forest = new Forest;
        (void)forest->setDataFile(file.c_str());
        (void)forest->addToSim();

        // A depth-first walk with an explicit stack. An inner cell is replaced by its four
        // sub-cells, and only leaves reach the code below the continue, so each leaf is inserted
        // once.
        std::vector<ForestCell*> stack;
        forest->getData()->getCells(&stack);
        while (!stack.empty())
        {
            ForestCell* cell = stack.back();
            stack.pop_back();
            if (!cell->isLeaf())
            {
                for (std::uint32_t i = 0; i < 4; ++i)
                    stack.push_back(cell->getSubCell(i));
                continue;
            }
            const Box3F& b = cell->getBounds();
            // The leaf's own bounds go in unchanged, so Bullet culls the same boxes as the forest.
            // The cell pointer is stored with the node, though CellCounter does not read it.
            cells.insert(btDbvtVolume::FromMM(btVector3(b.minExtents.x, b.minExtents.y, b.minExtents.z),
                                              btVector3(b.maxExtents.x, b.maxExtents.y, b.maxExtents.z)),
                         cell);
            ++leafCount;
            // The boxes come from the loaded cells rather than from the planting loop, so both ray
            // tests work on the same data.
            for (const Box3F& item : cell->getItemBoxes())
                items.insert(
                    btDbvtVolume::FromMM(btVector3(item.minExtents.x, item.minExtents.y, item.minExtents.z),
                                         btVector3(item.maxExtents.x, item.maxExtents.y, item.maxExtents.z)),
                    nullptr);
        }

        // The camera stands inside the forest, looking across it.
        MatrixF camera(true);
        camera.set(Point3F(0.0f, 0.0f, 0.7f));
        camera.setPosition(Point3F(kWorldSize * 0.5f, kWorldSize * 0.5f, 4.0f));
        ViewFrustum frustum;
        frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.5f, 3000.0f, camera);
        // The camera matrix places the camera in the world; the view needs the opposite direction,
        // and the copy keeps camera itself intact.
        MatrixF view = camera;
        view.inverse();
        pass = new RenderPassManager;
        state = std::make_unique<SceneRenderState>(
            gClientSceneGraph, SPT_Diffuse,
            SceneCameraView(RectI(0, 0, 1024, 1024), frustum, view, MatrixF(true)), pass);
        // The Bullet walk tests frustum planes alone, so zone culling is switched off here to keep
        // the comparison even.
        state->getCullingContext().disableZoneCulling(true);
        ViewFrustum& culling = state->getCullingFrustum();
        // Brings the frustum up to date before its position, transform and planes are read below.
        culling.update();
        // Bullet keeps what lies on the positive side of each plane.
        const Point3F inside = culling.getPosition() + culling.getTransform().getColumn3F(1) * 100.0f;
        // A point 100 units in front of the camera decides each plane's sign. If its distance is
        // -40, negating all four coefficients describes the same plane with a distance of +40.
        // Normals and offsets share an index, as collideKDOP takes them in parallel arrays.
        for (std::uint32_t p = 0; p < ViewFrustum::PlaneCount; ++p)
        {
            Plane3F plane = culling.getPlane(p);
            if (plane.distToPlane(inside) < 0.0f)
                plane = Plane3F(-plane.x, -plane.y, -plane.z, -plane.d);
            normals[p] = btVector3(plane.x, plane.y, plane.z);
            offsets[p] = plane.d;
        }

        // Each ray is level and 50 units long, since the cosine and sine pair has length 1. At
        // height 3 it stays below the top of even the smallest tree box, 8 * 0.5 = 4 units high.
        for (std::uint32_t i = 0; i < kRayCount; ++i)
        {
            const Point3F start(spot(random), spot(random), 3.0f);
            const float a = angle(random);
            rays.emplace_back(start, start + Point3F(std::cos(a) * 50.0f, std::sin(a) * 50.0f, 0.0f));
        }
    }
    ~ForestRenderWorld()
    {
        // The file system is released first, then the file, and last the folder, which rmdir
        // removes only when empty.
        Quenor::FS::getMountSystem().unmountFileSystem(volume);
        std::remove((folder + "/bench.forest").c_str());
        rmdir(folder.c_str());
    }
};

// The full world is built on the first call whatever count is asked for; the quarter world is
// added on the first call with another count. Any count other than kTreeCount gets the quarter
// world. Both last until the process ends, so call this before the timed loop.
ForestRenderWorld& renderWorld(std::uint32_t count = kTreeCount)
{
    static ForestRenderWorld sFull(kTreeCount);
    if (count == kTreeCount)
        return sFull;
    static ForestRenderWorld sQuarter(kTreeCount / 4);
    return sQuarter;
}

// Counts the leaf cells that collideKDOP keeps for the given planes.
struct CellCounter : btDbvt::ICollide
{
    std::uint32_t count = 0;
    void Process(const btDbvtNode*) override { ++count; }
};

void BM_ForestPrepareRender(benchmark::State& state)
{
    ForestRenderWorld& w = renderWorld(std::uint32_t(state.range(0)));
    // The tree type outlives a single run, so a count left by an earlier run would distort the
    // average.
    w.type->drawn = 0;
    std::uint64_t frames = 0;
    for (auto _ : state)
    {
        w.forest->prepareRender(w.state.get());
        // The same pass takes every frame's submission, so it is cleared before the next one. The
        // clearing is part of the timed frame.
        w.pass->clearFrame();
        ++frames;
    }
    state.counters["trees"] = double(w.type->drawn) / double(frames ? frames : 1);
    // This is the total number of leaves in the forest, while the counter of the same name in the
    // Bullet benchmark is the number kept per walk.
    state.counters["leaves"] = double(w.leafCount);
}
BENCHMARK(BM_ForestPrepareRender)->Arg(kTreeCount / 4)->Arg(kTreeCount)->Unit(benchmark::kMillisecond);

void BM_BulletCollideKDOPCells(benchmark::State& state)
{
    ForestRenderWorld& w = renderWorld();
    std::uint64_t kept = 0, walks = 0;
    for (auto _ : state)
    {
        // A new counter for each walk; kept adds them up, and dividing by walks gives the leaves
        // per walk.
        CellCounter policy;
        btDbvt::collideKDOP(w.cells.m_root, w.normals.data(), w.offsets.data(), ViewFrustum::PlaneCount,
                            policy);
        kept += policy.count;
        ++walks;
        benchmark::DoNotOptimize(policy.count);
    }
    state.counters["leaves"] = double(kept) / double(walks ? walks : 1);
}
BENCHMARK(BM_BulletCollideKDOPCells)->Unit(benchmark::kMillisecond);

void BM_ForestRays(benchmark::State& state)
{
    ForestRenderWorld& w = renderWorld();
    for (auto _ : state)
    {
        std::uint32_t hits = 0;
        for (const auto& [start, end] : w.rays)
        {
            // A fresh record per ray, so no ray starts with the result of the one before.
            RayHitInfo info;
            hits += w.forest->intersectRayRendered(start, end, &info);
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_ForestRays)->Unit(benchmark::kMillisecond);

void BM_BulletRayTestItems(benchmark::State& state)
{
    ForestRenderWorld& w = renderWorld();
    for (auto _ : state)
    {
        // One counter covers all rays of a pass. It counts boxes met rather than rays that hit, so
        // its total need not equal hits in BM_ForestRays.
        RayCounter counter;
        for (const auto& [start, end] : w.rays)
            btDbvt::rayTest(w.items.m_root, btVector3(start.x, start.y, start.z),
                            btVector3(end.x, end.y, end.z), counter);
        benchmark::DoNotOptimize(counter.count);
    }
}
BENCHMARK(BM_BulletRayTestItems)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
