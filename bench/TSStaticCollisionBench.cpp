// Static models in the server container: 100,000 downward rays and 10,000
// repeated convex collections against 200 models whose collision detail is
// a rolling 2,000-triangle sheet, side by side with Bullet's
// btCollisionWorld::rayTest and a broadphase box query plus
// btBvhTriangleMeshShape::processAllTriangles over the same triangles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <LinearMath/btQuaternion.h>

#include "collision/convex.h"
#include "collision/rayHitInfo.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/mountSystem.h"
#include "platform/posixVolume.h"
#include "qnr/shapes/tsStatic.h"
#include "scene/sceneContainer.h"
#include "scene/sceneManager.h"
#include "support/tsCollisionFixture.h"
#include "support/tsShapeFixture.h"

namespace
{
constexpr std::int32_t kModels = 200;
constexpr std::int32_t kColumns = 25, kRows = 40; // 25 x 40 squares, 2,000 triangles
constexpr std::size_t kRays = 100000;
constexpr std::size_t kBoxes = 10000;
// The sheets are 10 wide, so neighbours stand 2 apart and some rays fall through the gaps.
constexpr float kSpacing = 12.0f;

/// The sheet: 10 x 10 around the origin, rolling by up to 0.5.
void sheet(std::vector<Point3F>& points, std::vector<std::uint32_t>& indices)
{
    // One more point than squares each way: 26 x 41 = 1,066 points, stored row by row. The indices
    // count from zero, so both vectors must come in empty.
    for (std::int32_t y = 0; y <= kRows; ++y)
        for (std::int32_t x = 0; x <= kColumns; ++x)
        {
            const float px = -5.0f + 10.0f * float(x) / kColumns, py = -5.0f + 10.0f * float(y) / kRows;
            points.push_back(Point3F(px, py, 0.5f * std::sin(px) * std::cos(py)));
        }
    for (std::int32_t y = 0; y < kRows; ++y)
        for (std::int32_t x = 0; x < kColumns; ++x)
        {
            // The square's lower left corner; the same column one row up is 26 further on. Square
            // 0 gives the triangles (0, 26, 1) and (1, 26, 27).
            const auto i = std::uint32_t(y * (kColumns + 1) + x);
            const auto up = i + std::uint32_t(kColumns + 1);
            // Shape files wind their faces so that (c - a) x (b - a) points out (up).
            for (std::uint32_t v : {i, up, i + 1, i + 1, up, up + 1})
                indices.push_back(v);
        }
}

// Ten rows of twenty on a flat grid. Model 25 stands at (60, 12, 0). Both worlds place their
// models by this, so a query meets the same geometry in each.
Point3F modelPosition(std::int32_t i)
{
    return Point3F(float(i % 20) * kSpacing, float(i / 20) * kSpacing, 0.0f);
}

// The rays and boxes asked of both worlds. They are drawn once from a fixed seed, so the engine
// and Bullet answer the same questions.
struct Queries
{
    std::vector<Point3F> rayStarts, rayEnds;
    std::vector<Box3F> boxes;

    Queries()
    {
        std::mt19937 random(42);
        // Covers the whole grid with a small margin: the sheets reach from -5 to 233 in x and from
        // -5 to 113 in y.
        std::uniform_real_distribution<float> x(-6.0f, 20 * kSpacing), y(-6.0f, 10 * kSpacing);
        std::uniform_real_distribution<float> tilt(-2.0f, 2.0f), half(0.3f, 1.5f), z(-0.5f, 0.5f);
        for (std::size_t i = 0; i < kRays; ++i)
        {
            const Point3F start(x(random), y(random), 10.0f);
            rayStarts.push_back(start);
            // Each ray falls from z = 10 to z = -10 and drifts by up to 2 sideways, so it crosses
            // the height of every sheet, which stays within 0.5 of zero.
            rayEnds.push_back(start + Point3F(tilt(random), tilt(random), -20.0f));
        }
        // A body's box stays for a while: 1,000 places, ten ticks each.
        for (std::size_t i = 0; i < kBoxes / 10; ++i)
        {
            const Point3F c(x(random), y(random), z(random));
            const Point3F h(half(random), half(random), half(random));
            // The ten copies are stored side by side, so the same box is asked ten times running
            // before the next place comes up.
            boxes.insert(boxes.end(), 10, Box3F(c - h, c + h));
        }
    }
};

// Builds the engine's side: a shape file holding the sheet, mounted as a volume, 200 TSStatic
// models that load it, and a probe object for the convex queries. The models end up in the global
// server container that BM_EngineRays casts into.
struct EngineWorld
{
    EngineWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        gServerSceneGraph = new SceneManager(false);
        folder = std::filesystem::temp_directory_path() / ("quenor_tsstatic_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        test::ShapeBuilder b;
        b.node("root");
        std::vector<Point3F> points;
        std::vector<std::uint32_t> indices;
        sheet(points, indices);
        // The sheet is added twice, once for a visible detail of size 2 and once for the detail
        // named "Collision-1" of size -1, so the collision mesh has the same 2,000 triangles as
        // the visible one.
        const std::int32_t visible = b.subShape();
        b.object("sheet", 0, test::makeTriangleMesh(points, indices));
        b.detail("detail2", visible, 2.0f);
        const std::int32_t collision = b.subShape();
        b.object("col", 0, test::makeTriangleMesh(points, indices));
        b.detail("Collision-1", collision, -1.0f);
        b.shape->bounds = Box3F(-5, -5, -0.5f, 5, 5, 0.5f);
        // The distance from the centre to a corner of the bounds, the root of 25 + 25 + 0.25, or
        // about 7.09, rounded up.
        b.shape->radius = 7.1f;
        b.finish();
        const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*b.shape);
        std::FILE* file = std::fopen((folder / "sheet.dts").string().c_str(), "wb");
        if (file)
        {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        // Mounted once the file is written and before the first model names it, since the models
        // reach it through this volume.
        Quenor::FS::getMountSystem().mount(
            String("tsstaticbench"), new Quenor::Posix::PosixFileSystem(String(folder.string().c_str())));
        for (std::int32_t i = 0; i < kModels; ++i)
        {
            auto* model = new TSStatic;
            // The shape name and the transform are both set before addToSim, so the model is
            // complete when it is registered.
            model->setDataField(StringTable::get().insert("shapeName"), nullptr, "tsstaticbench:/sheet.dts");
            MatrixF at(true);
            at.setPosition(modelPosition(i));
            model->setTransform(at);
            (void)model->addToSim();
        }
        // The querying convex's owner: the container it asks is its own.
        probe = new SceneObject;
        (void)probe->addToSim();
        // BM_EngineConvexes makes this probe the object of its convex, so it has to be in the
        // scene before that query runs.
        probe->addToScene();
    }
    ~EngineWorld() { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
    SceneObject* probe = nullptr;
};

// The same models in Bullet. The members are built in the order they are declared, and the world
// needs the dispatcher, broadphase and configuration before it. The world keeps plain pointers,
// while the vector owns the collision objects.
struct BulletWorld
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    btTriangleMesh mesh;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    BulletWorld()
    {
        std::vector<Point3F> points;
        std::vector<std::uint32_t> indices;
        sheet(points, indices);
        // Copies the triangles out of the shared sheet in the same order and winding as the
        // engine's shape.
        for (std::size_t i = 0; i < indices.size(); i += 3)
        {
            const Point3F& a = points[indices[i]];
            const Point3F& b = points[indices[i + 1]];
            const Point3F& c = points[indices[i + 2]];
            mesh.addTriangle(btVector3(a.x, a.y, a.z), btVector3(b.x, b.y, b.z), btVector3(c.x, c.y, c.z));
        }
        // The constructor builds the bounding volume tree over the mesh, so every triangle must
        // have been added by now. The flag asks for quantized boxes.
        shape = std::make_unique<btBvhTriangleMeshShape>(&mesh, true);
        for (std::int32_t i = 0; i < kModels; ++i)
        {
            auto object = std::make_unique<btCollisionObject>();
            // All 200 objects share one shape and its one tree; only their transforms differ.
            object->setCollisionShape(shape.get());
            const Point3F p = modelPosition(i);
            // Set before the object is added, so the broadphase takes its box at the right place.
            object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            world.addCollisionObject(object.get());
            objects.push_back(std::move(object));
        }
        world.updateAabbs();
    }
};

const Queries& queries()
{
    static const Queries q;
    return q;
}

EngineWorld& engineWorld()
{
    // Made once per process, because its constructor starts the script engine and the simulation.
    // Callers fetch it before their loop, which keeps the setup out of the times.
    static EngineWorld* w = new EngineWorld;
    return *w;
}

BulletWorld& bulletWorld()
{
    // Held by pointer and never destroyed, so the order of teardown between the world and its
    // objects does not matter at exit.
    static BulletWorld* w = new BulletWorld;
    return *w;
}

btVector3 toBt(const Point3F& p)
{
    return btVector3(p.x, p.y, p.z);
}

// The rays go to the global server container, so engineWorld() is called only to make sure it has
// been filled.
void BM_EngineRays(benchmark::State& state)
{
    (void)engineWorld();
    const Queries& q = queries();
    std::size_t hits = 0;
    for (auto _ : state)
        for (std::size_t i = 0; i < kRays; ++i)
        {
            RayHitInfo info;
            // Adds one for a ray that hits. The type mask limits the search to static shapes,
            // which leaves the probe object out of the count only if its own type lacks that bit.
            hits += gServerContainer.castRay(q.rayStarts[i], q.rayEnds[i], StaticShapeObjectType, &info);
        }
    // The average number of hits in one pass over the 100,000 rays. Set beside the Bullet figure,
    // it shows whether the two worlds agree on the geometry.
    state.counters["hits"] = double(hits) / double(state.iterations());
    state.SetItemsProcessed(std::int64_t(state.iterations() * kRays));
}

void BM_BulletRays(benchmark::State& state)
{
    BulletWorld& w = bulletWorld();
    const Queries& q = queries();
    std::size_t hits = 0;
    for (auto _ : state)
        for (std::size_t i = 0; i < kRays; ++i)
        {
            const btVector3 from = toBt(q.rayStarts[i]), to = toBt(q.rayEnds[i]);
            // Keeps the nearest hit. A new one is needed for each ray, because the fraction of the
            // closest hit so far would otherwise cut the next ray short.
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            w.world.rayTest(from, to, callback);
            hits += callback.hasHit();
        }
    state.counters["hits"] = double(hits) / double(state.iterations());
    state.SetItemsProcessed(std::int64_t(state.iterations() * kRays));
}

void BM_EngineConvexes(benchmark::State& state)
{
    EngineWorld& w = engineWorld();
    const Queries& q = queries();
    std::size_t held = 0;
    for (auto _ : state)
    {
        // A new convex for each iteration, so each pass starts with an empty working list. Within
        // a pass it is kept from box to box, and the ten repeats of a box meet a list already
        // filled for it.
        Convex querying;
        querying.setObject(w.probe);
        for (const Box3F& box : q.boxes)
        {
            querying.refreshWorkingList(box, StaticShapeObjectType);
            WorkingListEntry& working = querying.getWorkingList();
            // The list is a ring whose head is not an entry: the walk ends on coming back to the
            // head, and an empty list counts nothing.
            for (WorkingListEntry* e = working.wLink.mNext; e != &working; e = e->wLink.mNext)
                ++held;
        }
    }
    // The average list length per box. This counts convexes, while the Bullet benchmark counts
    // triangles, so the two figures are not the same measure.
    state.counters["convexes"] = double(held) / double(state.iterations() * kBoxes);
    state.SetItemsProcessed(std::int64_t(state.iterations() * kBoxes));
}

/// Counts the triangles a box query hands over.
struct TriangleCounter : btTriangleCallback
{
    std::size_t count = 0;
    void processTriangle(btVector3*, int, int) override { ++count; }
};

/// Each object whose box the broadphase finds gives its triangles in the box.
struct BoxObjects : btBroadphaseAabbCallback
{
    btVector3 lo, hi;
    TriangleCounter* counter = nullptr;
    bool process(const btBroadphaseProxy* proxy) override
    {
        // The broadphase knows only proxies; the client pointer leads back to the collision
        // object. Both casts here rely on this world holding nothing but plain collision objects
        // with the triangle mesh shape.
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // The shared mesh lies in model space, so the box is moved there. For a model at (60, 12,
        // 0), a corner at (59, 11, -1) becomes (-1, -1, -1).
        const btTransform inverse = object->getWorldTransform().inverse();
        // The models are only moved, so the box stays axis-aligned.
        btVector3 localLo = inverse(lo), localHi = inverse(hi);
        btVector3 from = localLo, to = localLo;
        from.setMin(localHi);
        to.setMax(localHi);
        const auto* mesh = static_cast<const btBvhTriangleMeshShape*>(object->getCollisionShape());
        mesh->processAllTriangles(counter, from, to);
        return true;
    }
};

void BM_BulletBoxTriangles(benchmark::State& state)
{
    BulletWorld& w = bulletWorld();
    const Queries& q = queries();
    // Lives across all iterations and is divided by the number of boxes asked only at the end.
    TriangleCounter counter;
    for (auto _ : state)
        for (const Box3F& box : q.boxes)
        {
            BoxObjects objects;
            objects.lo = toBt(box.minExtents);
            objects.hi = toBt(box.maxExtents);
            objects.counter = &counter;
            // Calls process for each object whose box overlaps the query, and that call goes on to
            // the triangles.
            w.broadphase.aabbTest(objects.lo, objects.hi, objects);
        }
    state.counters["triangles"] = double(counter.count) / double(state.iterations() * kBoxes);
    state.SetItemsProcessed(std::int64_t(state.iterations() * kBoxes));
}
} // namespace

BENCHMARK(BM_EngineRays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulletRays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineConvexes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulletBoxTriangles)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
