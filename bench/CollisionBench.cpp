// Box-box distance queries: the engine's GJK collision state against FCL's
// fcl::distance and Bullet's btGjkPairDetector, on the same two boxes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include <fcl/geometry/shape/box.h>
#include <fcl/narrowphase/collision_object.h>
#include <fcl/narrowphase/distance.h>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "collision/boxConvex.h"
#include "collision/gjk.h"

namespace
{
// Unit boxes; b sits at the origin, a at (3, 0.4, 0.2) turned about z
// (aligned for range 0), so the answer is a corner or edge against a face.
constexpr float kOffsetX = 3.0f, kOffsetY = 0.4f, kOffsetZ = 0.2f;

float angleOf(const benchmark::State& state)
{
    return state.range(0) ? 0.5f : 0.0f;
}

void BM_EngineGjkBoxBox(benchmark::State& state)
{
    const float angle = angleOf(state);
    BoxConvex a;
    BoxConvex b;
    a.mSize.set(0.5f, 0.5f, 0.5f);
    b.mSize.set(0.5f, 0.5f, 0.5f);
    // The same counter-clockwise turn about z as the other libraries use.
    MatrixF aToWorld(true);
    aToWorld(0, 0) = std::cos(angle);
    aToWorld(0, 1) = -std::sin(angle);
    aToWorld(1, 0) = std::sin(angle);
    aToWorld(1, 1) = std::cos(angle);
    aToWorld.setPosition(Point3F(kOffsetX, kOffsetY, kOffsetZ));
    const MatrixF bToWorld(true);
    MatrixF worldToA = aToWorld;
    worldToA.affineInverse();
    const MatrixF worldToB(true);

    GjkCollisionState gjk;
    gjk.set(&a, &b, aToWorld, bToWorld);
    float d = 0.0f;
    for (auto _ : state)
    {
        // A const result: the writable form of DoNotOptimize garbles floats
        // with this compiler.
        const float result = gjk.distance(aToWorld, bToWorld, 1e30f, &worldToA, &worldToB);
        benchmark::DoNotOptimize(result);
        d = result;
    }
    state.SetLabel("distance " + std::to_string(d));
    state.SetItemsProcessed(state.iterations());
}

void BM_FclDistanceBoxBox(benchmark::State& state)
{
    const double angle = angleOf(state);
    auto boxA = std::make_shared<fcl::Boxd>(1.0, 1.0, 1.0);
    auto boxB = std::make_shared<fcl::Boxd>(1.0, 1.0, 1.0);
    fcl::Transform3d ta = fcl::Transform3d::Identity();
    ta.translation() = fcl::Vector3d(kOffsetX, kOffsetY, kOffsetZ);
    ta.linear() = Eigen::AngleAxisd(angle, Eigen::Vector3d::UnitZ()).toRotationMatrix();
    fcl::CollisionObjectd objA(boxA, ta);
    fcl::CollisionObjectd objB(boxB, fcl::Transform3d::Identity());
    fcl::DistanceRequestd request;
    request.gjk_solver_type = fcl::GST_LIBCCD;
    double d = 0.0;
    for (auto _ : state)
    {
        fcl::DistanceResultd result;
        fcl::distance(&objA, &objB, request, result);
        const double found = result.min_distance;
        benchmark::DoNotOptimize(found);
        d = found;
    }
    state.SetLabel("distance " + std::to_string(d));
    state.SetItemsProcessed(state.iterations());
}

void BM_BulletGjkBoxBox(benchmark::State& state)
{
    const btScalar angle = angleOf(state);
    btBoxShape boxA(btVector3(0.5, 0.5, 0.5));
    btBoxShape boxB(btVector3(0.5, 0.5, 0.5));
    // Exact boxes, as the other two measure.
    boxA.setMargin(0);
    boxB.setMargin(0);
    btVoronoiSimplexSolver simplex;
    btGjkPairDetector detector(&boxA, &boxB, &simplex, nullptr);
    btDiscreteCollisionDetectorInterface::ClosestPointInput input;
    input.m_transformA.setIdentity();
    input.m_transformA.setOrigin(btVector3(kOffsetX, kOffsetY, kOffsetZ));
    input.m_transformA.setRotation(btQuaternion(btVector3(0, 0, 1), angle));
    input.m_transformB.setIdentity();
    double d = 0.0;
    for (auto _ : state)
    {
        btPointCollector output;
        detector.getClosestPoints(input, output, nullptr);
        const double found = output.m_distance;
        benchmark::DoNotOptimize(found);
        d = found;
    }
    state.SetLabel("distance " + std::to_string(d));
    state.SetItemsProcessed(state.iterations());
}
} // namespace

// Argument: 0 aligned boxes, 1 box a turned by 0.5 radians about z.
BENCHMARK(BM_EngineGjkBoxBox)->Arg(0)->Arg(1);
BENCHMARK(BM_FclDistanceBoxBox)->Arg(0)->Arg(1);
BENCHMARK(BM_BulletGjkBoxBox)->Arg(0)->Arg(1);

BENCHMARK_MAIN();
