// Convex solids from planes: the face generation of convex shapes against
// Bullet's plane-to-vertex conversion on the same planes (6, 20, 50 and 100
// planes tangent to a sphere).
#include <benchmark/benchmark.h>

#include <LinearMath/btGeometryUtil.h>

#include <cmath>
#include <random>

#include "qnr/level/convexShapeGeometry.h"

namespace
{
// Builds the same set of planes in two forms, so that the engine's shape generator and Bullet's
// plane-to-vertex conversion work on equal input. makePlanes fills the lists in step, so entry i
// of planes, tangents and equations describes one face. Both benchmarks build their input before
// the timed loop and reuse their output object between iterations.
struct BenchPlanes
{
    Vector<Plane3F> planes;
    Vector<Point3F> tangents;
    btAlignedObjectArray<btVector3> equations;
};

BenchPlanes makePlanes(std::int64_t count)
{
    BenchPlanes out;
    std::mt19937 random(42);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // The cube first keeps the solid bounded.
    const Point3F axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (std::int64_t i = 0; i < count; ++i)
    {
        Point3F n;
        if (i < 6)
            n = axes[i];
        else
        {
            // Draws again until the length is between 0.1 and 1, which avoids normalizing a vector
            // near zero and keeps the cube's corners from being favoured as directions.
            do
                n = Point3F(unit(random), unit(random), unit(random));
            while (n.lenSquared() < 0.01f || n.lenSquared() > 1.0f);
            n.normalize();
        }
        // The solid lies where n·x + d <= 0, so d = -1 puts a cube face at distance 1, and -0.9
        // lets the later planes cut inside it.
        const float d = i < 6 ? -1.0f : -0.9f;
        out.planes.push_back(Plane3F(n.x, n.y, n.z, d));
        // A normal close to Z would give a cross product near zero, so X takes over: n = (0, 0, 1)
        // gives the tangent (0, -1, 0).
        const Point3F axis = std::fabs(n.z) < 0.9f ? Point3F(0, 0, 1) : Point3F(1, 0, 0);
        out.tangents.push_back(mCross(axis, n));
        btVector3 e(n.x, n.y, n.z);
        e[3] = d;
        out.equations.push_back(e);
    }
    return out;
}

void BM_ConvexShapeGenerate(benchmark::State& state)
{
    const BenchPlanes planes = makePlanes(state.range(0));
    ConvexShapeGeometry geometry;
    for (auto _ : state)
    {
        geometry.generate(planes.planes, planes.tangents);
        benchmark::DoNotOptimize(geometry.points.size());
    }
}

void BM_BulletVerticesFromPlanes(benchmark::State& state)
{
    const BenchPlanes planes = makePlanes(state.range(0));
    btAlignedObjectArray<btVector3> vertices;
    for (auto _ : state)
    {
        vertices.clear();
        btGeometryUtil::getVerticesFromPlaneEquations(planes.equations, vertices);
        benchmark::DoNotOptimize(vertices.size());
    }
}
} // namespace

BENCHMARK(BM_ConvexShapeGenerate)->Arg(6)->Arg(20)->Arg(50)->Arg(100);
BENCHMARK(BM_BulletVerticesFromPlanes)->Arg(6)->Arg(20)->Arg(50)->Arg(100);
BENCHMARK_MAIN();
