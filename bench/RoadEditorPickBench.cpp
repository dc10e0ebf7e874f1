// The mesh road editor's pick over 500 roads of 100 nodes on a ground
// plane, seen from a top camera 800 x 600: one mouse-down in select mode on
// the ground between the roads (every road's top quads ray-tested, every
// node projected) and one mouse-move onto a road between two nodes (the
// hover walk finds no node square and projects every node), beside Bullet's btCollisionWorld::rayTest over the same top
// quads (one triangle-mesh shape per road). Then the same at 125 roads: a
// quarter of the roads costs a quarter as much.
#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "environment/editors/guiMeshRoadEditorCtrl.h"
#include "gfx/Null/gfxNullDevice.h"
#include "math/mMatrix.h"
#include "qnr/level/groundPlane.h"
#include "scene/sceneManager.h"

namespace
{
constexpr std::uint32_t kNodesPerRoad = 100;
constexpr std::uint32_t kRoadsPerRow = 25;
constexpr float kNodeSpacing = 2.0f;
constexpr float kRowSpacing = 30.0f;
constexpr float kColumnSpacing = 220.0f;

/// The editor with a fixed top camera: an orthographic view over the
/// middle of the roads.
class PickBenchEditor : public GuiMeshRoadEditorCtrl
{
public:
    void lookDown(const Point3F& centre, float halfWidth, float halfHeight)
    {
        MatrixF view(true);
        // Looking along -z: x stays, y flips into the screen's down.
        view.setRow(0, Point3F(1.0f, 0.0f, 0.0f));
        view.setRow(1, Point3F(0.0f, 0.0f, -1.0f));
        view.setRow(2, Point3F(0.0f, 1.0f, 0.0f));
        view.setPosition(Point3F(-centre.x, 500.0f, -centre.y));
        mSavedWorldMatrix = view;
        mSavedProjection.identity();
        mSavedProjection.setRow(0, Point3F(1.0f / halfWidth, 0.0f, 0.0f));
        mSavedProjection.setRow(1, Point3F(0.0f, 0.0f, 1.0f / halfHeight));
        mSavedProjection.setRow(2, Point3F(0.0f, 1.0f / 1000.0f, 0.0f));
        mSavedViewport = RectI(0, 0, 800, 600);
    }
};

struct PickScene
{
    explicit PickScene(std::uint32_t roads)
    {
        for (std::uint32_t r = 0; r < roads; ++r)
        {
            auto* road = new MeshRoad();
            const float x0 = kColumnSpacing * float(r % kRoadsPerRow);
            const float y = kRowSpacing * float(r / kRoadsPerRow);
            for (std::uint32_t i = 0; i < kNodesPerRoad; ++i)
                (void)road->appendNode(Point3F(x0 + kNodeSpacing * float(i), y, 0.5f), 6.0f, 1.0f,
                                       Point3F(0.0f, 0.0f, 1.0f));
            if (!road->addToSim())
                std::abort();
            made.push_back(road);
        }
        // Between the first two rows, and on the first road half way
        // between two nodes (20 pixels from either square's centre).
        empty = Point3F(51.0f, kRowSpacing * 0.5f, 0.0f);
        onRoad = Point3F(51.0f, 0.0f, 0.0f);
    }
    ~PickScene()
    {
        for (MeshRoad* road : made)
            road->deleteObject();
    }
    std::vector<MeshRoad*> made;
    Point3F empty;
    Point3F onRoad;
};

struct PickWorld
{
    PickWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        device = new GFXNullDevice;
        gClientSceneGraph = new SceneManager(true);
        gServerSceneGraph = new SceneManager(false);
        auto* plane = new GroundPlane();
        if (!plane->addToSim())
            std::abort();
        Con::evaluateText("new GuiControlProfile(GuiDefaultProfile); new GizmoProfile(PickBenchGizmos);");
        editor = new PickBenchEditor();
        editor->setDataField(StringTable::get().insert("gizmoProfile"), nullptr, "PickBenchGizmos");
        if (!editor->addToSim())
            std::abort();
        // 20 pixels a metre: the nodes' squares are 40 pixels apart.
        editor->lookDown(Point3F(51.0f, 7.5f, 0.0f), 20.0f, 15.0f);
    }
    GFXNullDevice* device;
    PickBenchEditor* editor;
};

PickWorld& world()
{
    static PickWorld made;
    return made;
}

PickScene& scene(std::uint32_t roads)
{
    (void)world();
    // One scene at a time is in the editor's road set; the last one stays
    // with the engine, which is never shut down.
    static PickScene* current = nullptr;
    if (!current || current->made.size() != roads)
    {
        delete current;
        current = new PickScene(roads);
    }
    return *current;
}

/// A vertical ray down onto world (x, y) from 500 above.
Editor3DMouseEvent rayAt(const Point3F& at)
{
    Editor3DMouseEvent event;
    event.pos = Point3F(at.x, at.y, 500.0f);
    event.vec = Point3F(0.0f, 0.0f, -1.0f);
    Point3F screen;
    (void)world().editor->project(at, &screen);
    event.mousePoint = Point2I(std::int32_t(screen.x), std::int32_t(screen.y));
    event.mouseClickCount = 1;
    return event;
}

void BM_MeshRoadEditorMouseDown(benchmark::State& state)
{
    PickScene& s = scene(std::uint32_t(state.range(0)));
    GuiMeshRoadEditorCtrl* editor = world().editor;
    const Editor3DMouseEvent down = rayAt(s.empty);
    for (auto _ : state)
    {
        editor->on3DMouseDown(down);
        editor->on3DMouseUp(down);
        benchmark::DoNotOptimize(editor->getSelectedRoad());
    }
    state.counters["nodes"] = double(state.range(0) * kNodesPerRoad);
}
BENCHMARK(BM_MeshRoadEditorMouseDown)->Arg(125)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_MeshRoadEditorMouseMove(benchmark::State& state)
{
    PickScene& s = scene(std::uint32_t(state.range(0)));
    GuiMeshRoadEditorCtrl* editor = world().editor;
    editor->setSelectedRoad(nullptr);
    const Editor3DMouseEvent move = rayAt(s.onRoad);
    for (auto _ : state)
    {
        editor->on3DMouseMove(move);
        benchmark::DoNotOptimize(editor->getHoverRoad());
    }
    state.counters["hover"] = editor->getHoverRoad() ? 1.0 : 0.0;
    state.counters["node"] = double(editor->getHoverNode());
}
BENCHMARK(BM_MeshRoadEditorMouseMove)->Arg(125)->Arg(500)->Unit(benchmark::kMicrosecond);

/// The roads' top quads as Bullet triangle meshes in one collision world.
struct BulletPickWorld
{
    explicit BulletPickWorld(const PickScene& s)
        : dispatcher(&configuration), collisionWorld(&dispatcher, &broadphase, &configuration)
    {
        for (const MeshRoad* road : s.made)
        {
            auto mesh = std::make_unique<btTriangleMesh>();
            const Vector<MeshRoadSlice>& slices = road->getSlices();
            const auto bt = [](const Point3F& p) { return btVector3(p.x, p.y, p.z); };
            for (std::uint32_t k = 0; k + 1 < slices.size(); ++k)
            {
                const MeshRoadSlice& a = slices[k];
                const MeshRoadSlice& b = slices[k + 1];
                mesh->addTriangle(bt(a.leftTop), bt(b.leftTop), bt(a.rightTop));
                mesh->addTriangle(bt(b.leftTop), bt(b.rightTop), bt(a.rightTop));
            }
            auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(shape.get());
            collisionWorld.addCollisionObject(object.get());
            meshes.push_back(std::move(mesh));
            shapes.push_back(std::move(shape));
            objects.push_back(std::move(object));
        }
        collisionWorld.updateAabbs();
    }
    ~BulletPickWorld()
    {
        for (auto& object : objects)
            collisionWorld.removeCollisionObject(object.get());
    }
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCollisionWorld collisionWorld;
    std::vector<std::unique_ptr<btTriangleMesh>> meshes;
    std::vector<std::unique_ptr<btBvhTriangleMeshShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
};

void BM_BulletRayTest(benchmark::State& state)
{
    PickScene& s = scene(std::uint32_t(state.range(0)));
    auto bullet = std::make_unique<BulletPickWorld>(s);
    const btVector3 from(s.empty.x, s.empty.y, 500.0f);
    const btVector3 to(s.empty.x, s.empty.y, -1500.0f);
    bool hit = false;
    for (auto _ : state)
    {
        btCollisionWorld::ClosestRayResultCallback result(from, to);
        bullet->collisionWorld.rayTest(from, to, result);
        hit = result.hasHit();
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit"] = hit ? 1.0 : 0.0;
}
BENCHMARK(BM_BulletRayTest)->Arg(125)->Arg(500)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
