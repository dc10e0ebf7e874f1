// A decal road of 200 nodes and 5 km over a 1024 x 1024 terrain of rolling
// hills (5 m squares). Whole rebuild: the client road's rebuildGeometry
// (terrain clipping, vertex and index buffers on the null device). Clipping
// alone: the same triangles of every segment cut to the segment's four
// vertical planes by the engine's ClippedPolyList, against Clipper cutting
// them to the segment's quad in x and y (one intersection per segment, in
// millimetres).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "collision/clippedPolyList.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "environment/decalRoad.h"
#include "gfx/Null/gfxNullDevice.h"
#include "scene/sceneManager.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

namespace
{
// A world built once holds a client terrain, two roads laid over it, and a list of segments worked
// out in advance from the longer road. Each segment stores the same triangles twice, as points
// with clip planes for the engine and as integer paths with a quad for Clipper. The rebuild
// benchmark works on the roads themselves, while the two clipping benchmarks read the stored
// segments and leave them unchanged, so neither of them times the gathering of triangles from the
// terrain.
constexpr std::uint32_t kRoadTerrainSize = 1024;
constexpr float kRoadSquare = 5.0f;
constexpr std::uint32_t kRoadNodes = 200;
constexpr double kClipperScale = 1000.0;

/// One segment as both clippers see it.
struct RoadBenchSegment
{
    std::vector<Plane3F> planes;
    // A flat list with three points in a row for each triangle; subjects holds the same triangles
    // in the same order, one path each.
    std::vector<Point3F> triangles;
    ClipperLib::Path quad;
    ClipperLib::Paths subjects;
};

// Clipper works on integers, so metres become whole millimetres, rounded to the nearest: x =
// 70.0254 becomes 70025. The height is dropped, which makes its clip a flat one seen from above.
ClipperLib::IntPoint roadClipperPoint(const Point3F& p)
{
    return ClipperLib::IntPoint(ClipperLib::cInt(std::llround(p.x * kClipperScale)),
                                ClipperLib::cInt(std::llround(p.y * kClipperScale)));
}

// Everything is built in the constructor in order of need: the scenes, the terrain in the client
// scene, the roads over it, and then the segments cut from the finished road's edges.
struct RoadBenchWorld
{
    RoadBenchWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        device = new GFXNullDevice;
        gClientSceneGraph = new SceneManager(true);
        gServerSceneGraph = new SceneManager(false);

        auto* file = new TerrainFile;
        file->setSize(kRoadTerrainSize);
        for (std::uint32_t y = 0; y < kRoadTerrainSize; ++y)
            for (std::uint32_t x = 0; x < kRoadTerrainSize; ++x)
            {
                const float metres = 100.0f +
                                     30.0f * std::sin(float(x) * 0.021f) * std::cos(float(y) * 0.017f) +
                                     5.0f * std::sin(float(x) * 0.19f + float(y) * 0.07f);
                file->setHeight(x, y, TerrainFile::metresToHeight(metres));
            }
        file->_buildGridMap();
        Resource<TerrainFile> handle;
        handle.assignAndCreate(ResourceManager::get().load("bench/decalRoad.ter"), file);
        terrain = new TerrainBlock();
        // The flag marks the terrain as a client object, to match the client scene it is
        // registered with and the client roads. It is added to the flags already there.
        terrain->setNetFlags(terrain->getNetFlags() | NetObject::ClientGhost);
        terrain->setFile(handle);
        terrain->setSquareSize(kRoadSquare);
        terrain->_updateBounds();
        terrain->setTypeMask(TerrainObjectType);
        gClientSceneGraph->registerSceneObject(terrain);

        // The roads come after the terrain is registered, because their geometry is clipped from
        // the terrain in the scene.
        road = makeRoad(kRoadNodes);
        quarterRoad = makeRoad(kRoadNodes / 4);

        // Each segment's planes and the terrain's triangles under it.
        Vector<RoadEdge> edges = road->getEdges();
        // A segment lies between two neighbouring edges, so n edges give n - 1 segments. Writing k
        // + 1 < size() also copes with an empty list, where size() - 1 would wrap.
        for (std::uint32_t k = 0; k + 1 < edges.size(); ++k)
        {
            RoadEdge& e = edges[k];
            RoadEdge& f = edges[k + 1];
            // This list serves to collect the planes; no triangle is ever put into it.
            ClippedPolyList planes;
            (void)DecalRoad::addSegmentClipPlanes(e, f, planes);
            RoadBenchSegment segment;
            for (const Plane3F& plane : planes.getClipPlanes())
                segment.planes.push_back(plane);
            Box3F box;
            const Point3F corners[6] = {e.leftPoint, e.center, e.rightPoint,
                                        f.leftPoint, f.center, f.rightPoint};
            box.enclosePoints(corners, 6);
            // The box round the six edge points is stretched by 5 m down and up, so that ground
            // bulging above or dipping below the edges is still gathered.
            box.minExtents.z -= 5.0f;
            box.maxExtents.z += 5.0f;
            // No clip planes are set on this list, so it gathers the polygons uncut and leaves all
            // cutting to the benchmarks.
            ClippedPolyList gathered;
            (void)terrain->addToPolyList(1, &gathered, box, box.getBoundingSphere());
            // Needed before the loop below, which reads exactly three indices from vertexStart on
            // for each polygon.
            gathered.fanTriangulate();
            for (const ListPolygon& polygon : gathered.mPolyList)
            {
                ClipperLib::Path path;
                for (std::uint32_t i = 0; i < 3; ++i)
                {
                    const Point3F& p =
                        gathered.mVertexList[gathered.mIndexList[polygon.vertexStart + i]].point;
                    // Both forms are filled from the same point, so the two clippers get the same
                    // input up to the rounding to millimetres.
                    segment.triangles.push_back(p);
                    path.push_back(roadClipperPoint(p));
                }
                segment.subjects.push_back(path);
            }
            // The corners go round the outline: left and right of the first edge, then right and
            // left of the second. With the last two swapped the path would cross itself.
            segment.quad = {roadClipperPoint(e.leftPoint), roadClipperPoint(e.rightPoint),
                            roadClipperPoint(f.rightPoint), roadClipperPoint(f.leftPoint)};
            segments.push_back(std::move(segment));
        }
    }

    /// A client road of count nodes 25 m apart, sent by its server copy in one update.
    static DecalRoad* makeRoad(std::uint32_t count)
    {
        DecalRoad server;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            // 200 nodes run from x = 70 to 70 + 25 * 199 = 5045, inside the terrain's 1024 * 5 =
            // 5120 m. In y the road winds up to 200 m about the middle, 2560.
            const float x = 70.0f + 25.0f * float(i);
            (void)server.appendNode(Point3F(x, 2560.0f + 200.0f * std::sin(x / 400.0f), 0.0f), 8.0f);
        }
        std::vector<std::uint8_t> bytes(1 << 16);
        BitStream out(bytes.data(), std::int32_t(bytes.size()));
        (void)server.packUpdate(nullptr, 0xFFFFFFFFu, &out);
        // The reader is limited to the bytes actually written, not to the whole 64 KB buffer.
        BitStream in(bytes.data(), std::int32_t(out.getPosition()));
        auto* copy = new DecalRoad();
        // The copy has to be marked as a client object before it unpacks the update and joins the
        // simulation. The server road is a local and is gone when the function returns.
        copy->setNetFlags(copy->getNetFlags() | NetObject::ClientGhost);
        copy->unpackUpdate(nullptr, &in);
        (void)copy->addToSim();
        return copy;
    }

    GFXNullDevice* device = nullptr;
    TerrainBlock* terrain = nullptr;
    DecalRoad* road = nullptr;
    DecalRoad* quarterRoad = nullptr;
    std::vector<RoadBenchSegment> segments;
};

RoadBenchWorld& roadWorld()
{
    // The library may call a benchmark several times while it looks for an iteration count; the
    // static pointer keeps this costly setup to a single time.
    static RoadBenchWorld* sWorld = new RoadBenchWorld;
    return *sWorld;
}

/// The argument is the node count: 50 (a quarter of the road) or 200.
void BM_DecalRoadRebuildGeometry(benchmark::State& state)
{
    RoadBenchWorld& w = roadWorld();
    // Any argument other than 200 selects the shorter road.
    DecalRoad* road = state.range(0) == kRoadNodes ? w.road : w.quarterRoad;
    for (auto _ : state)
        road->rebuildGeometry();
    // The counters are read after the loop and so describe the last rebuild.
    state.counters["edges"] = double(road->getEdges().size());
    state.counters["verts"] = double(road->getVertexCount());
    state.counters["tris"] = double(road->getTriangleCount());
}

void BM_EngineSegmentClipping(benchmark::State& state)
{
    RoadBenchWorld& w = roadWorld();
    ClippedPolyList list;
    std::uint64_t polygons = 0;
    for (auto _ : state)
    {
        for (const RoadBenchSegment& segment : w.segments)
        {
            // The list is reused for all segments, so both calls are needed: one drops the
            // polygons and points, the other the planes of the segment before.
            list.clear();
            list.clearClipPlanes();
            // The planes go in before the first point, so they are known when the triangles are
            // added and cut.
            for (const Plane3F& plane : segment.planes)
                (void)list.addClipPlane(plane);
            // Steps over whole triangles, which relies on the list's length being a multiple of
            // three.
            for (std::size_t t = 0; t < segment.triangles.size(); t += 3)
            {
                const std::uint32_t a = list.addPoint(segment.triangles[t]);
                const std::uint32_t b = list.addPoint(segment.triangles[t + 1]);
                const std::uint32_t c = list.addPoint(segment.triangles[t + 2]);
                list.beginPolygon(nullptr, 0);
                list.addVertex(a);
                list.addVertex(b);
                list.addVertex(c);
                // The polygon's plane is taken from its three points, before endPolygon closes it.
                list.setPolygonPlane(a, b, c);
                list.endPolygon();
            }
            polygons += list.mPolyList.size();
            benchmark::DoNotOptimize(list.mPolyList.size());
        }
    }
    state.counters["segments"] = double(w.segments.size());
    // Polygons of all segments in one pass. The engine cuts triangles one by one and keeps the
    // pieces apart.
    state.counters["polys"] = double(polygons) / double(state.iterations());
}

void BM_ClipperSegmentClipping(benchmark::State& state)
{
    RoadBenchWorld& w = roadWorld();
    std::uint64_t polygons = 0;
    ClipperLib::Paths solution;
    for (auto _ : state)
    {
        for (const RoadBenchSegment& segment : w.segments)
        {
            ClipperLib::Clipper clipper;
            clipper.AddPaths(segment.subjects, ClipperLib::ptSubject, true);
            clipper.AddPath(segment.quad, ClipperLib::ptClip, true);
            // All triangles of the segment take part in one operation, so pieces that touch are
            // merged and the polys counter is not on the same scale as the engine's. The non-zero
            // rule fills a triangle whichever way it winds. Execute replaces what solution held
            // before.
            clipper.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftNonZero,
                            ClipperLib::pftNonZero);
            polygons += solution.size();
            benchmark::DoNotOptimize(solution.data());
        }
    }
    state.counters["segments"] = double(w.segments.size());
    state.counters["polys"] = double(polygons) / double(state.iterations());
}
} // namespace

// The arguments are 50 and 200, the node counts of the two roads that the world builds.
BENCHMARK(BM_DecalRoadRebuildGeometry)->Arg(kRoadNodes / 4)->Arg(kRoadNodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineSegmentClipping)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperSegmentClipping)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
