// The decal editor's hover pick: one mouse move of GuiDecalEditorCtrl (the
// ray into the scene and the decal manager's pick) over a flat terrain of
// 1024 x 1024 m holding 2,500 or 10,000 saved decals of 1 to 8 m, against
// Bullet's btCollisionWorld::rayTest over spheres of the decals' sizes at
// their positions: the broad test any pick must make. The same seeded
// downward rays on both sides.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "collision/rayHitInfo.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/mountSystem.h"
#include "core/resourceManager.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gui/worldeditor/guiDecalEditorCtrl.h"
#include "platform/posixVolume.h"
#include "qnr/decal/decalData.h"
#include "qnr/decal/decalManager.h"
#include "scene/sceneContainer.h"
#include "scene/sceneManager.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

namespace
{
// Spots and rays are generated from fixed seeds, so both benchmarks work on identical input for
// the same decal count. The engine side fills the manager of a world built once, then sends the
// editor one mouse event per ray and reads which decal it hovers. The Bullet side builds a
// collision world of its own for each run, with one sphere per spot, and casts the same rays
// through its broadphase. Generating input and filling either world happens before the timed
// loops.
constexpr std::uint32_t kPickTerrainSamples = 512;
constexpr float kPickSquareSize = 2.0f;
// 512 samples of 2 m give 1024 m, the range from which spots and rays are drawn.
constexpr float kPickExtent = kPickTerrainSamples * kPickSquareSize;
constexpr std::size_t kPickRays = 4096;

struct PickSpot
{
    Point3F position;
    float size;
};

/// A small seeded generator shared by the spots and the rays.
struct PickSeed
{
    std::uint32_t value;
    float next(float low, float high)
    {
        // The product wraps at 32 bits by design. The upper 24 bits become a fraction from 0 to
        // just under 1, which is then stretched over low to high.
        value = value * 1664525u + 1013904223u;
        return low + (high - low) * float(value >> 8) / float(1u << 24);
    }
};

std::vector<PickSpot> pickSpots(std::size_t count)
{
    // With a fixed seed and spots drawn one after another, the 2,500 spots of the small run are
    // also the first 2,500 of the large one. The large run therefore adds decals without moving
    // any.
    PickSeed seed{20261230};
    std::vector<PickSpot> spots(count);
    // The margin of 16 m keeps the largest decals inside the terrain, and z is 0 because the
    // ground is flat there.
    for (PickSpot& spot : spots)
        spot = {Point3F(seed.next(16, kPickExtent - 16), seed.next(16, kPickExtent - 16), 0.0f),
                seed.next(1, 8)};
    return spots;
}

/// Rays from 500 above, straight down, half of them at a decal's centre so
/// that picks find something.
std::vector<Point3F> pickRayStarts(const std::vector<PickSpot>& spots)
{
    // A seed apart from that of the spots, so the rays do not follow the sequence that placed the
    // decals.
    PickSeed seed{7};
    std::vector<Point3F> starts(kPickRays);
    for (std::size_t i = 0; i < kPickRays; ++i)
    {
        if (i % 2 == 0)
        {
            // The fraction is cut off to give an index: a draw of 1234.8 picks spot 1234. spots
            // must not be empty, because size() - 1 is unsigned and would wrap.
            const PickSpot& spot = spots[std::size_t(seed.next(0, float(spots.size() - 1)))];
            starts[i] = Point3F(spot.position.x, spot.position.y, 500.0f);
        }
        else
            starts[i] = Point3F(seed.next(0, kPickExtent), seed.next(0, kPickExtent), 500.0f);
    }
    return starts;
}

/// The engine set up once: scripts, a kernel, the null device, a server
/// scene with a flat terrain, the decal manager with its mission in a
/// scratch folder, and the editor.
struct PickWorld
{
    // The order matters: engine, kernel and device come first, the mission variable is set before
    // any decal is added, and the editor is made last, when the scene and the manager it works on
    // are in place.
    PickWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        device = new GFXNullDevice;
        auto* file = new TerrainFile;
        file->setSize(kPickTerrainSamples);
        for (std::uint32_t y = 0; y < kPickTerrainSamples; ++y)
            for (std::uint32_t x = 0; x < kPickTerrainSamples; ++x)
                file->setHeight(x, y, TerrainFile::metresToHeight(0.0f));
        file->_buildGridMap();
        Resource<TerrainFile> handle;
        handle.assignAndCreate(ResourceManager::get().load("bench/decalpick.ter"), file);
        terrain.setFile(handle);
        // The spacing is given before _updateBounds runs, and bounds, transform and type mask are
        // all set before the terrain is registered with the scene.
        terrain.setSquareSize(kPickSquareSize);
        terrain._updateBounds();
        terrain.setTransform(MatrixF(true));
        // The ground check at the end of the mouse benchmark casts with this same mask.
        terrain.setTypeMask(TerrainObjectType);
        scene.registerSceneObject(&terrain);
        // The folder is created first because the file system made next is rooted in it.
        std::filesystem::create_directories(folder);
        fs = new Quenor::Posix::PosixFileSystem(String(folder.string().c_str()));
        Quenor::FS::getMountSystem().mount(String("decalpick"), fs);
        Con::setVariable("$Client::MissionFile", "decalpick:/m.mis");
        data = new DecalData;
        (void)data->addToSim();
        data->computeTextureRects();
        // The profiles are created ahead of the editor, whose gizmoProfile field names PickGizmos.
        // The name PickEditor is how the C++ side finds the control afterwards.
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "new GizmoProfile(PickGizmos);"
            "new GuiDecalEditorCtrl(PickEditor) { gizmoProfile = PickGizmos; extent = \"800 600\"; };");
        // The cast gives null both when no such object exists and when it has another class. The
        // constructor carries on in that case, and the benchmark reports the error.
        editor = dynamic_cast<GuiDecalEditorCtrl*>(Sim::lookupObject("PickEditor"));
        if (editor)
            editor->setMode(String("SelectDecalMode"));
    }

    /// The manager's decals become count seeded ones.
    void fill(const std::vector<PickSpot>& spots)
    {
        // The world is shared by the runs, so without this the run of 10,000 would start with the
        // 2,500 decals of the one before.
        manager.clearData();
        for (const PickSpot& spot : spots)
        {
            DecalInstance* decal = manager.addDecal(spot.position, Point3F(0, 0, 1), Point3F(1, 0, 0), data,
                                                    1.0f, 0, SaveDecal | PermanentDecal);
            // addDecal may return null; such a spot is left out, and the decals counter then shows
            // fewer than asked for.
            if (!decal)
                continue;
            // The size is changed after the manager already has the decal, so the manager has to
            // be told of it by the next call.
            decal->size = spot.size;
            manager.notifyDecalModified(decal);
            manager.appendToTable(decal);
        }
    }

    GFXNullDevice* device = nullptr;
    // false makes this a server scene, which is why the ground check casts through
    // gServerContainer.
    SceneManager scene{false};
    TerrainBlock terrain;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "quenor_decal_pick_bench";
    Quenor::FS::FileSystemRef fs;
    DecalManager manager;
    DecalData* data = nullptr;
    GuiDecalEditorCtrl* editor = nullptr;
};

PickWorld& pickWorld()
{
    static PickWorld* sWorld = new PickWorld;
    return *sWorld;
}

void BM_EngineDecalEditorMouseMove(benchmark::State& state)
{
    PickWorld& w = pickWorld();
    if (!w.editor)
    {
        // SkipWithError marks the run as failed but does not leave the function, so the return is
        // needed to keep the null editor from being used.
        state.SkipWithError("the decal editor could not be made");
        return;
    }
    const std::vector<PickSpot> spots = pickSpots(std::size_t(state.range(0)));
    const std::vector<Point3F> starts = pickRayStarts(spots);
    w.fill(spots);
    std::size_t i = 0;
    std::uint64_t hovered = 0;
    Editor3DMouseEvent event;
    // The direction is the same for all rays, so the loop changes nothing but the start point.
    event.vec = Point3F(0.0f, 0.0f, -1.0f);
    for (auto _ : state)
    {
        event.pos = starts[i++ % kPickRays];
        w.editor->on3DMouseMove(event);
        // The hovered decal is read straight after the move, and counting it also makes the result
        // of the pick matter.
        hovered += w.editor->getHoveredDecal() ? 1 : 0;
    }
    // Every second ray aims at the centre of a decal, so a share well below one half would mean
    // that aimed rays miss.
    state.counters["hovered"] = double(hovered) / double(state.iterations());
    state.counters["decals"] = double(w.manager.getInstanceTable().size());
    RayHitInfo ground;
    // Outside the timing, one ray goes down from 500 to -2500 and reports 1 if it meets the
    // terrain. A 0 would show that the scene was not set up as intended.
    state.counters["ground"] = gServerContainer.castRayRendered(starts[1], starts[1] - Point3F(0, 0, 3000),
                                                                TerrainObjectType, &ground)
                                   ? 1.0
                                   : 0.0;
}

void BM_BulletRayTestSpheres(benchmark::State& state)
{
    const std::vector<PickSpot> spots = pickSpots(std::size_t(state.range(0)));
    const std::vector<Point3F> starts = pickRayStarts(spots);
    // The world holds pointers to these three, so they are declared before it and destroyed after
    // it.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    std::vector<std::unique_ptr<btSphereShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (const PickSpot& spot : spots)
    {
        // The decal's size is passed as the radius, so a size of 8 makes a sphere 16 m across.
        shapes.push_back(std::make_unique<btSphereShape>(spot.size));
        auto object = std::make_unique<btCollisionObject>();
        // The collision object keeps a plain pointer to its shape. Holding the shapes through
        // unique_ptr keeps their addresses steady while the vector grows.
        object->setCollisionShape(shapes.back().get());
        btTransform at;
        at.setIdentity();
        at.setOrigin(btVector3(spot.position.x, spot.position.y, spot.position.z));
        object->setWorldTransform(at);
        world.addCollisionObject(object.get());
        objects.push_back(std::move(object));
    }
    world.updateAabbs();
    std::size_t i = 0;
    std::uint64_t hits = 0;
    for (auto _ : state)
    {
        const Point3F& start = starts[i++ % kPickRays];
        const btVector3 from(start.x, start.y, start.z);
        const btVector3 to(start.x, start.y, start.z - 3000.0f);
        // A new callback for each ray: it remembers the closest hit so far, and a reused one would
        // carry the last ray's hit into this one.
        btCollisionWorld::ClosestRayResultCallback result(from, to);
        world.rayTest(from, to, result);
        hits += result.hasHit() ? 1 : 0;
    }
    // objects and shapes are declared after world and so are destroyed before it. Taking the
    // objects out first leaves the world with no pointers to freed ones.
    for (const auto& object : objects)
        world.removeCollisionObject(object.get());
    state.counters["hits"] = double(hits) / double(state.iterations());
}
} // namespace

// 20,000 iterations go through the 4,096 rays almost five times. The count is even, so exactly
// half of the moves are aimed at decals.
BENCHMARK(BM_EngineDecalEditorMouseMove)
    ->Arg(2500)
    ->Arg(10000)
    ->Iterations(20000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletRayTestSpheres)->Arg(2500)->Arg(10000)->Iterations(20000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
