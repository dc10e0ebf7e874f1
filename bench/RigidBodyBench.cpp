// 500 boxes dropped on a plane for 10,000 sub-steps of 8 ms, side by side
// with Bullet's btDiscreteDynamicsWorld on the same scene. The engine runs
// twice: as 500 registered RigidShapes ticking on a ground shape (four
// RigidShape::stepPhysics sub-steps per tick, with their convex collision
// against the ground's collision box), and as the bare rigid body sub-step
// with each box's corners tested against the plane, which shows the cost of
// the body maths alone. Each run reports the time per sub-step and, as a
// counter, the sub-steps until every box rests.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "collision/collision.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/mountSystem.h"
#include "platform/posixVolume.h"
#include "qnr/shapes/rigidBody.h"
#include "qnr/shapes/rigidShape.h"
#include "qnr/shapes/staticShape.h"
#include "scene/sceneManager.h"
#include "support/tsShapeFixture.h"

namespace
{
constexpr int kBoxes = 500;
constexpr int kSteps = 10000;
constexpr float kDt = 0.008f;
constexpr float kCollisionTol = 0.1f;
constexpr float kContactTol = 0.1f;

Point3F startPosition(int i)
{
    // Rows of 25 boxes, 2 apart, so the unit boxes start clear of each other, at seven heights
    // from 1.0 to 2.8. Box 30 starts at (10, 2, 1.6).
    return Point3F(static_cast<float>(i % 25) * 2.0f, static_cast<float>(i / 25) * 2.0f,
                   1.0f + static_cast<float>(i % 7) * 0.3f);
}

// The bare body maths: each box is tested against the plane z = 0 only and never against another
// box.
struct EngineScene
{
    std::vector<RigidBody> bodies;
    // One rest counter per box, handed to restTest on each sub-step and kept here between them.
    std::vector<std::int32_t> restSteps;

    EngineScene() : bodies(kBoxes), restSteps(kBoxes, 0)
    {
        for (int i = 0; i < kBoxes; ++i)
        {
            RigidBody& body = bodies[std::size_t(i)];
            body.restitution = 0.2f;
            body.friction = 0.5f;
            // The tilt about x varies with i % 5 from 0 to 0.4, so neighbours land differently.
            // The position is set afterwards, on the finished rotation.
            MatrixF m(Point3F(0.1f * static_cast<float>(i % 5), 0.05f, 0.0f));
            m.setPosition(startPosition(i));
            body.fromMatrix(m);
            body.useSphereInertia();
        }
    }

    /// One sub-step of every box; true when every box rests.
    bool step()
    {
        bool allResting = true;
        ContactList list;
        for (int i = 0; i < kBoxes; ++i)
        {
            RigidBody& body = bodies[std::size_t(i)];
            // Forces are rebuilt from zero each sub-step; without this, gravity would add up from
            // one sub-step to the next.
            body.zeroForces();
            body.force.set(0.0f, 0.0f, RigidBody::Gravity * body.mass);
            if (!body.resting)
            {
                list.clear();
                const MatrixF m = body.toMatrix();
                for (int c = 0; c < 8; ++c)
                {
                    // The three bits of c pick the signs, so c = 5 gives (0.5, -0.5, 0.5) and the
                    // eight values cover all corners of the unit box.
                    Point3F corner((c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f);
                    m.mulP(corner);
                    // There is no lower limit: a corner below the plane also becomes a contact,
                    // with a negative distance.
                    if (corner.z < kCollisionTol)
                    {
                        Contact* contact = list.increment();
                        contact->point = corner;
                        contact->normal.set(0.0f, 0.0f, 1.0f);
                        contact->distance = corner.z;
                    }
                }
                (void)RigidContacts::resolveImpacts(body, list, kCollisionTol, kContactTol);
                RigidContacts::resolveRestingContacts(body, list, kDt, kCollisionTol, kContactTol);
                RigidContacts::restTest(body, list.count != 0, kDt, restSteps[std::size_t(i)]);
                // Asked again because restTest may just have put the box to rest, and a resting
                // box must not move on.
                if (!body.resting)
                    body.advance(kDt);
            }
            // Only gathers the answer. The loop does not end at the first moving box, so all boxes
            // get their sub-step.
            allResting = allResting && body.resting;
        }
        return allResting;
    }
};

/// The engine's objects: the sample shape (whose collision detail is a box)
/// as the rigid shapes and, scaled flat and wide, as the ground.
struct ShapeWorld
{
    ShapeWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        gServerSceneGraph = new SceneManager(false);
        // The process id keeps runs going on at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("quenor_rigidbench_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        (void)test::writeSampleShapeFile((folder / "s.dts").string());
        // Mounted before the data blocks preload, since their shape name is a path on this mount.
        Quenor::FS::getMountSystem().mount(
            String("rigidbench"), new Quenor::Posix::PosixFileSystem(String(folder.string().c_str())));
        const InternedString shape = StringTable::get().insert("rigidbench:/s.dts");
        String error;
        groundData = new StaticShapeData;
        groundData->shapeName = shape;
        (void)groundData->addToSim();
        (void)groundData->preload(true, error);
        bodyData = new RigidShapeData;
        bodyData->shapeName = shape;
        // Has to match the 4 in RigidShapeScene::step, which counts one tick as four sub-steps.
        bodyData->integration = 4;
        bodyData->bodyRestitution = 0.2f;
        bodyData->bodyFriction = 0.5f;
        (void)bodyData->addToSim();
        (void)bodyData->preload(true, error);
        auto* ground = new StaticShape;
        ground->setDataBlock(groundData);
        (void)ground->addToSim();
        ground->setScale(Point3F(200, 200, 1));
        MatrixF at(true);
        // Near the middle of the grid of boxes, which spans 0 to 48 in x and 0 to 38 in y.
        at.setPosition(Point3F(25, 20, -1));
        ground->setTransform(at);
        ground->addToScene();
    }
    ~ShapeWorld() { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
    StaticShapeData* groundData = nullptr;
    RigidShapeData* bodyData = nullptr;
};

ShapeWorld& shapeWorld()
{
    // Built on first use and kept for the life of the process, so each RigidShapeScene shares the
    // same ground and data blocks.
    static ShapeWorld* world = new ShapeWorld;
    return *world;
}

struct RigidShapeScene
{
    std::vector<RigidShape*> shapes;
    std::int32_t subSteps = 0;

    RigidShapeScene()
    {
        ShapeWorld& world = shapeWorld();
        for (int i = 0; i < kBoxes; ++i)
        {
            auto* shape = new RigidShape;
            shape->setDataBlock(world.bodyData);
            MatrixF m(Point3F(0.1f * static_cast<float>(i % 5), 0.05f, 0.0f));
            m.setPosition(startPosition(i));
            shape->setTransform(m);
            (void)shape->addToSim();
            shapes.push_back(shape);
        }
    }
    ~RigidShapeScene()
    {
        for (RigidShape* shape : shapes)
            shape->deleteObject();
    }
    // The destructor deletes the shapes, so a copy would delete them a second time.
    RigidShapeScene(const RigidShapeScene&) = delete;
    RigidShapeScene& operator=(const RigidShapeScene&) = delete;

    /// One sub-step; a tick (refreshing the neighbours, then its four
    /// sub-steps) runs on every fourth.
    bool step()
    {
        // Ticks on calls 0, 4, 8 and so on, 2,500 times in 10,000 calls. Poses change only on
        // those calls, so if the tick at i = 400 settles the last box, runScene reports 401
        // although that tick covers the sub-steps up to 404.
        if (subSteps++ % 4 == 0)
            for (RigidShape* shape : shapes)
                shape->processTick(nullptr);
        for (RigidShape* shape : shapes)
            if (!shape->getBody().resting)
                return false;
        return true;
    }
};

struct BulletScene
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // The world keeps pointers to the four members above, so they must be declared before it: they
    // are then built first and destroyed last.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btStaticPlaneShape plane{btVector3(0, 0, 1), 0};
    // Bullet takes half extents, so this is the same unit box as the corners in EngineScene.
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    std::unique_ptr<btRigidBody> ground;
    // Each body points at its motion state, so the states are declared first and outlive the
    // bodies.
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    BulletScene()
    {
        world.setGravity(btVector3(0, 0, -20));
        // A mass of zero makes the body static in Bullet.
        ground = std::make_unique<btRigidBody>(0.0f, nullptr, &plane);
        world.addRigidBody(ground.get());
        btVector3 inertia;
        box.calculateLocalInertia(1.0f, inertia);
        for (int i = 0; i < kBoxes; ++i)
        {
            const Point3F p = startPosition(i);
            btTransform t;
            t.setIdentity();
            // Bullet's order is yaw about y, pitch about x, roll about z, so the two angles appear
            // swapped compared with the engine scenes.
            t.setRotation(btQuaternion(0.05f, 0.1f * static_cast<float>(i % 5), 0.0f));
            t.setOrigin(btVector3(p.x, p.y, p.z));
            states.push_back(std::make_unique<btDefaultMotionState>(t));
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, states.back().get(), &box, inertia);
            info.m_restitution = 0.2f;
            info.m_friction = 0.5f;
            bodies.push_back(std::make_unique<btRigidBody>(info));
            world.addRigidBody(bodies.back().get());
        }
    }
    ~BulletScene()
    {
        // The bodies are declared after the world and so are freed before it; taking them out
        // first keeps the world from holding dangling pointers.
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
        world.removeRigidBody(ground.get());
    }
    BulletScene(const BulletScene&) = delete;
    BulletScene& operator=(const BulletScene&) = delete;

    bool step()
    {
        // With zero as the maximum of sub-steps, Bullet advances once by exactly the given time
        // instead of saving it up for fixed steps.
        world.stepSimulation(kDt, 0, kDt);
        for (auto& body : bodies)
            if (body->isActive())
                return false;
        return true;
    }
};

// Scene needs a default constructor and a step() that advances one sub-step and returns true when
// everything rests.
template <class Scene>
void runScene(benchmark::State& state)
{
    // Stays -1 when the boxes never all rest. It is reset for each iteration, so the counter shows
    // the last one.
    std::int64_t untilRest = -1;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>();
        state.ResumeTiming();
        untilRest = -1;
        // All kSteps run even after rest, so the time includes resting sub-steps. step() must stay
        // on the left of the &&, or stepping would stop once untilRest is set.
        for (int i = 0; i < kSteps; ++i)
            if (scene->step() && untilRest < 0)
                untilRest = i + 1;
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["stepsUntilRest"] = static_cast<double>(untilRest);
    // The inverted rate is time divided by count: 2 seconds over 10,000 sub-steps shows as 0.0002
    // seconds each.
    state.counters["perStep"] =
        benchmark::Counter(static_cast<double>(kSteps) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RigidShapeObjects(benchmark::State& state)
{
    runScene<RigidShapeScene>(state);
}

void BM_RigidShapeBodies(benchmark::State& state)
{
    runScene<EngineScene>(state);
}

void BM_BulletDiscreteWorld(benchmark::State& state)
{
    runScene<BulletScene>(state);
}
} // namespace

BENCHMARK(BM_RigidShapeObjects)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RigidShapeBodies)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BulletDiscreteWorld)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
