// Casting rays at a mesh road: 100,000 vertical rays at random places over
// the box of a winding road through intersectRay (segment boxes, then the
// triangles of the boxes crossed), beside Embree's rtcIntersect1 over the
// same triangles. The road is measured at 250 and 1,000 nodes. Then the
// river's water queries: 100,000 isPointSubmerged and submergedFraction
// calls at random places over a winding river of 500 and 2,000 segments
// (both walk the segments, so four times the segments cost four times as
// much).
#include <benchmark/benchmark.h>

#include <embree3/rtcore.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "collision/rayHitInfo.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "environment/meshRoad.h"
#include "environment/river.h"
#include "scene/sceneManager.h"

namespace
{
// Also the number of probe points for the river queries, so it is the divisor in both sets of
// percentages.
constexpr std::uint32_t kRays = 100000;

// One road with a fixed set of ray starts. The road benchmark and the Embree one read the same
// instance, so both cast the same rays.
struct RoadRayScene
{
    explicit RoadRayScene(std::uint32_t nodes)
    {
        road = new MeshRoad();
        // Nodes are 5 apart in x and swing up to 20 sideways and 2 in height, so 250 nodes reach x
        // = 1245.
        for (std::uint32_t i = 0; i < nodes; ++i)
        {
            const float x = 5.0f * float(i);
            (void)road->appendNode(
                Point3F(x, 20.0f * std::sin(0.1f * float(i)), 2.0f * std::sin(0.05f * float(i))), 6.0f, 1.0f,
                Point3F(0.0f, 0.0f, 1.0f));
        }
        // The nodes go in before registration and the world box is read after it. A failure ends
        // the program, since there would be nothing to measure.
        if (!road->addToSim())
            std::abort();
        const Box3F& box = road->getWorldBox();
        std::mt19937 random(11);
        std::uniform_real_distribution<float> x(box.minExtents.x, box.maxExtents.x);
        std::uniform_real_distribution<float> y(box.minExtents.y, box.maxExtents.y);
        for (std::uint32_t i = 0; i < kRays; ++i)
            starts.emplace_back(x(random), y(random), box.maxExtents.z + 10.0f);
        // The rays start 10 above the box and end 10 below it. For a box from z = -3 to 2 the
        // start is 12, the length is 25 and the end is -13.
        length = box.maxExtents.z - box.minExtents.z + 20.0f;
    }
    MeshRoad* road;
    std::vector<Point3F> starts;
    float length = 0.0f;
};

// Runs its setup once per process. scene and riverScene call it before they build anything,
// because the objects register with the simulation started here.
void initEngine()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Con::initScriptEngine();
    Sim::init();
    gServerSceneGraph = new SceneManager(false);
}

// Keeps one scene per node count. The library may call a benchmark function several times while it
// settles on an iteration count, and the road is then built just once. The reference stays valid
// as the map grows, since the scene sits behind a unique_ptr.
RoadRayScene& scene(std::uint32_t nodes)
{
    initEngine();
    static std::map<std::uint32_t, std::unique_ptr<RoadRayScene>> scenes;
    auto& made = scenes[nodes];
    if (!made)
        made = std::make_unique<RoadRayScene>(nodes);
    return *made;
}

void BM_MeshRoadIntersectRay(benchmark::State& state)
{
    RoadRayScene& s = scene(std::uint32_t(state.range(0)));
    // The starts are in world coordinates and intersectRay is given points relative to the road's
    // position, so the position is subtracted from both ends.
    const Point3F origin = s.road->getTransform().getPosition();
    std::size_t hits = 0;
    for (auto _ : state)
    {
        // Reset per iteration, so the value left after the loop counts a single pass and the
        // percentage does not depend on the number of iterations.
        hits = 0;
        for (const Point3F& start : s.starts)
        {
            RayHitInfo info;
            const Point3F end(start.x, start.y, start.z - s.length);
            hits += s.road->intersectRay(start - origin, end - origin, &info);
        }
        benchmark::DoNotOptimize(hits);
    }
    // The Embree benchmark reports the same counter, which shows whether the two agree on what was
    // hit.
    state.counters["hit%"] = 100.0 * double(hits) / double(kRays);
    state.counters["segments"] = double(s.road->getSegments().size());
}
BENCHMARK(BM_MeshRoadIntersectRay)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

/// Every face triangle of the road, as one Embree scene.
struct EmbreeRoadScene
{
    explicit EmbreeRoadScene(const MeshRoad& road)
    {
        device = rtcNewDevice(nullptr);
        rtcScene = rtcNewScene(device);
        std::vector<Point3F> vertices;
        const std::uint32_t count = road.getSegments().size();
        for (std::uint32_t k = 0; k < count; ++k)
            for (std::uint32_t f = 0; f < 6; ++f)
            {
                // Face 4 is taken from the first segment alone and face 5 from the last alone.
                // Three segments give 4 * 3 + 2 = 14 faces, or 28 triangles.
                if ((f == 4 && k != 0) || (f == 5 && k + 1 != count))
                    continue;
                for (std::uint32_t t = 0; t < 2; ++t)
                {
                    Point3F tri[3];
                    road.getTriangle(k, f, t, tri);
                    vertices.insert(vertices.end(), {tri[0], tri[1], tri[2]});
                }
            }
        RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        // Embree allocates this buffer and the geometry owns it; it has to be filled before
        // rtcCommitGeometry.
        auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), vertices.size()));
        for (std::size_t i = 0; i < vertices.size(); ++i)
        {
            v[3 * i] = vertices[i].x;
            v[3 * i + 1] = vertices[i].y;
            v[3 * i + 2] = vertices[i].z;
        }
        auto* idx = static_cast<std::uint32_t*>(
            rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                    3 * sizeof(std::uint32_t), vertices.size() / 3));
        // Triangles share no vertices, so the indices simply count up: triangle 2 uses vertices 6,
        // 7 and 8.
        for (std::uint32_t i = 0; i < vertices.size(); ++i)
            idx[i] = i;
        // The geometry is committed before it is attached, and the scene then holds its own
        // reference, so the local one can be released. rtcCommitScene builds the search structure
        // and has to finish before the first ray.
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(rtcScene, geometry);
        rtcReleaseGeometry(geometry);
        rtcCommitScene(rtcScene);
    }
    ~EmbreeRoadScene()
    {
        rtcReleaseScene(rtcScene);
        rtcReleaseDevice(device);
    }
    RTCDevice device;
    RTCScene rtcScene;
};

void BM_EmbreeIntersect1(benchmark::State& state)
{
    RoadRayScene& s = scene(std::uint32_t(state.range(0)));
    // The cached scenes keep the cost of building Embree's structure out of the timed loop.
    static std::map<std::int64_t, std::unique_ptr<EmbreeRoadScene>> scenes;
    auto& embree = scenes[state.range(0)];
    if (!embree)
        embree = std::make_unique<EmbreeRoadScene>(*s.road);
    std::size_t hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        for (const Point3F& start : s.starts)
        {
            RTCRayHit ray{};
            ray.ray.org_x = start.x;
            ray.ray.org_y = start.y;
            ray.ray.org_z = start.z;
            ray.ray.dir_x = 0.0f;
            ray.ray.dir_y = 0.0f;
            // The direction has unit length, so tfar is a plain distance and the ray covers the
            // same stretch as the road benchmark's segment.
            ray.ray.dir_z = -1.0f;
            ray.ray.tnear = 0.0f;
            ray.ray.tfar = s.length;
            ray.ray.mask = 0xFFFFFFFFu;
            // Embree writes geomID just on a hit, so it must start as invalid for the test after
            // the call to tell a miss.
            ray.hit.geomID = RTC_INVALID_GEOMETRY_ID;
            rtcIntersect1(embree->rtcScene, &context, &ray);
            hits += ray.hit.geomID != RTC_INVALID_GEOMETRY_ID;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hit%"] = 100.0 * double(hits) / double(kRays);
}
BENCHMARK(BM_EmbreeIntersect1)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);
/// A server river of that many segments, one per span, and the probes.
struct RiverQueryScene
{
    explicit RiverQueryScene(std::uint32_t segments)
    {
        river = new River();
        // Neighbouring nodes are little more than 10 apart, far below this length, so no span is
        // long enough to be split.
        river->mSegmentLength = 1000.0f;
        // The bound is inclusive because n segments need n + 1 nodes: 500 segments take 501.
        for (std::uint32_t i = 0; i <= segments; ++i)
        {
            const float x = 10.0f * float(i);
            (void)river->appendNode(
                Point3F(x, 20.0f * std::sin(0.1f * float(i)), 2.0f * std::sin(0.05f * float(i))), 12.0f, 3.0f,
                Point3F(0.0f, 0.0f, 1.0f));
        }
        if (!river->addToSim())
            std::abort();
        const Box3F& box = river->getWorldBox();
        std::mt19937 random(13);
        std::uniform_real_distribution<float> x(box.minExtents.x, box.maxExtents.x);
        std::uniform_real_distribution<float> y(box.minExtents.y, box.maxExtents.y);
        std::uniform_real_distribution<float> z(box.minExtents.z, box.maxExtents.z);
        // The probes are random in z as well, unlike the ray starts, so they fall at any height of
        // the world box, in or out of the water.
        for (std::uint32_t i = 0; i < kRays; ++i)
            points.emplace_back(x(random), y(random), z(random));
    }
    River* river;
    std::vector<Point3F> points;
};

// Cached by segment count in the same way as scene, so both river benchmarks query one river with
// one set of points.
RiverQueryScene& riverScene(std::uint32_t segments)
{
    initEngine();
    static std::map<std::uint32_t, std::unique_ptr<RiverQueryScene>> scenes;
    auto& made = scenes[segments];
    if (!made)
        made = std::make_unique<RiverQueryScene>(segments);
    return *made;
}

void BM_RiverIsPointSubmerged(benchmark::State& state)
{
    RiverQueryScene& s = riverScene(std::uint32_t(state.range(0)));
    std::size_t inside = 0;
    for (auto _ : state)
    {
        inside = 0;
        // The boolean result adds 0 or 1, so inside is the number of submerged probes in this
        // pass.
        for (const Point3F& p : s.points)
            inside += s.river->isPointSubmerged(p);
        benchmark::DoNotOptimize(inside);
    }
    state.counters["inside%"] = 100.0 * double(inside) / double(kRays);
    state.counters["segments"] = double(s.river->getSegments().size());
}
BENCHMARK(BM_RiverIsPointSubmerged)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_RiverSubmergedFraction(benchmark::State& state)
{
    RiverQueryScene& s = riverScene(std::uint32_t(state.range(0)));
    double sum = 0.0;
    for (auto _ : state)
    {
        sum = 0.0;
        for (const Point3F& p : s.points)
            sum += s.river->submergedFraction(Box3F(p - Point3F(1, 1, 1), p + Point3F(1, 1, 1)));
        benchmark::DoNotOptimize(sum);
    }
    // sum holds the last pass alone, so this is the average fraction over its 100,000 boxes.
    state.counters["mean"] = sum / double(kRays);
    state.counters["segments"] = double(s.river->getSegments().size());
}
BENCHMARK(BM_RiverSubmergedFraction)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
