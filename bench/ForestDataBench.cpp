// The forest's items against Boost.Geometry's R-tree over the same item
// boxes: a million trees, their planting file written and read, and 100,000
// box, sphere and 2D-radius queries per iteration on each side. Load and
// save also run on a quarter of the items, to show the cost grows with the
// count.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

// The strategies first, as <boost/geometry.hpp> has them: the R-tree's code
// then compiles to the same instructions as under the whole library.
#include <boost/geometry/strategies/strategies.hpp>
#include <boost/geometry/algorithms/intersects.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "forest/forestDataFile.h"
#include "forest/forestItem.h"
#include "math/mQuat.h"
#include "platform/posixVolume.h"

namespace
{
namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BoostPoint = bg::model::point<float, 3, bg::cs::cartesian>;
using BoostBox = bg::model::box<BoostPoint>;
using BoostValue = std::pair<BoostBox, std::uint32_t>;
using BoostTree = bgi::rtree<BoostValue, bgi::quadratic<16>>;

// Also the switch between the two worlds: world() and the constructor compare against it to choose
// the instance, the type name and the mount name.
constexpr std::uint32_t kItemCount = 1000000;
constexpr std::uint32_t kQueryCount = 100000;
// A million trees on 20000 x 20000 units is one per 400 square units, so a 20 x 20 query box holds
// about one tree position on average. The quarter world keeps the same area and is thinner.
constexpr float kWorldSize = 20000.0f;

/// Trees of 2 x 2 x 8 units standing on their position.
class BenchTreeType : public ForestItemData
{
public:
    // Centred on the origin in x and y, so that turning about z and scaling leave the middle of
    // the box over the item's position. BM_BoostRadius2DQuery recovers positions from boxes and
    // depends on this.
    Box3F getObjectBox() const override { return Box3F(-1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 8.0f); }
};

// One population held twice, in the forest's own data and in the R-tree, with one set of query
// shapes for both. Items and queries come from fixed seeds, so runs can be compared.
struct ForestBenchWorld
{
    /// Registered, so that the reader finds it by name; kept to the end.
    BenchTreeType* type = nullptr;
    std::unique_ptr<ForestData> data;
    BoostTree tree;
    std::vector<ForestItem> items;
    std::vector<Box3F> boxes;
    std::vector<Point3F> points;
    std::vector<Point2F> points2D;
    std::string folder;

    explicit ForestBenchWorld(std::uint32_t count)
    {
        // The constructor runs once for each of the two worlds, but the engine must start only
        // once; the static's initialiser sees to that.
        static const bool started = []
        {
            Con::initScriptEngine();
            Sim::init();
            return true;
        }();
        (void)started;
        type = new BenchTreeType;
        // Both worlds can be alive together, so each registers its type under its own name. A
        // shared name would leave it open which type a loaded file is matched to.
        type->assignName(count == kItemCount ? "BenchTree" : "BenchTreeQuarter");
        (void)type->addToSim();
        type->radius = 1.5f;
        data = std::make_unique<ForestData>();
        // The same seed in both worlds and the same draws per tree make the quarter world's trees
        // equal to the first 250,000 of the full one.
        std::mt19937 random(37);
        std::uniform_real_distribution<float> spot(0.0f, kWorldSize), angle(0.0f, 6.2831853f),
            scale(0.5f, 2.0f);
        // Keys run from 1 to count, so each item has its own and 0 is not used.
        for (std::uint32_t i = 0; i < count; ++i)
        {
            MatrixF transform(true);
            QuaternionF rotation;
            rotation.setFromAxisAngle(Point3F(0.0f, 0.0f, 1.0f), angle(random));
            rotation.setMatrix(transform);
            // Written after the rotation, so that the position stands whatever setMatrix puts into
            // the translation part.
            transform.setPosition(Point3F(spot(random), spot(random), 0.0f));
            (void)data->addItem(i + 1, type, transform, scale(random));
        }
        (void)data->getItems(&items);
        // The tree gets the boxes that the forest itself computed, not ones worked out again, so
        // rounding cannot make the two sides disagree about an item.
        std::vector<BoostValue> values;
        values.reserve(items.size());
        for (const ForestItem& item : items)
            values.emplace_back(BoostBox(BoostPoint(item.worldBox.minExtents.x, item.worldBox.minExtents.y,
                                                    item.worldBox.minExtents.z),
                                         BoostPoint(item.worldBox.maxExtents.x, item.worldBox.maxExtents.y,
                                                    item.worldBox.maxExtents.z)),
                                item.key);
        // Building from the whole range uses Boost's packing algorithm, which gives a tighter tree
        // than inserting the values one by one.
        tree = BoostTree(values.begin(), values.end());
        for (std::uint32_t i = 0; i < kQueryCount; ++i)
        {
            // Height 4 with a half-height of 4 makes each box reach from z 0, where the trees
            // stand, up to 8. A point at (100, 200) gives the box from (90, 190, 0) to (110, 210,
            // 8).
            const Point3F at(spot(random), spot(random), 4.0f);
            boxes.emplace_back(at - Point3F(10.0f, 10.0f, 4.0f), at + Point3F(10.0f, 10.0f, 4.0f));
            points.push_back(at);
            points2D.emplace_back(at.x, at.y);
        }
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal. The result points into it and is copied to folder before
        // the array goes out of scope.
        char pattern[] = "/tmp/forestBenchXXXXXX";
        if (const char* made = mkdtemp(pattern))
            folder = made;
        volume = Platform::createNativeFS(String(folder.c_str()));
        root = count == kItemCount ? "forestbench" : "forestbenchquarter";
        (void)Quenor::FS::getMountSystem().mount(String(root.c_str()), volume);
    }
    ~ForestBenchWorld()
    {
        // The volume is unmounted before its directory goes. The file has to be removed before
        // rmdir, which takes only an empty directory.
        Quenor::FS::getMountSystem().unmountFileSystem(volume);
        std::remove((folder + "/bench.forest").c_str());
        rmdir(folder.c_str());
    }
    // The path through the mount, for the reader and writer. The destructor deletes the same file
    // by its native path, so the file name must match in both places.
    std::string file() const { return root + ":/bench.forest"; }

    Quenor::FS::FileSystemRef volume;
    std::string root;
};

ForestBenchWorld& world(std::uint32_t count = kItemCount)
{
    // Built on any first call, even one that asks for the quarter. Any count other than kItemCount
    // gets the quarter world, so the benchmarks' Arg values must be one of these two sizes.
    static ForestBenchWorld sFull(kItemCount);
    if (count == kItemCount)
        return sFull;
    static ForestBenchWorld sQuarter(kItemCount / 4);
    return sQuarter;
}

constexpr float kSphereRadius = 12.0f;
constexpr float kRadius2D = 10.0f;

// ---- Planting file -------------------------------------------------------------------

void BM_ForestSave(benchmark::State& state)
{
    ForestBenchWorld& w = world(std::uint32_t(state.range(0)));
    for (auto _ : state)
        if (!ForestDataFile::write(*w.data, w.file().c_str()))
            state.SkipWithError("write failed");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ForestSave)->Arg(kItemCount / 4)->Arg(kItemCount)->Unit(benchmark::kMillisecond);

void BM_ForestLoad(benchmark::State& state)
{
    ForestBenchWorld& w = world(std::uint32_t(state.range(0)));
    // Written here so that the load benchmark also works when a filter leaves the save benchmark
    // out.
    if (!ForestDataFile::write(*w.data, w.file().c_str()))
        state.SkipWithError("write failed");
    for (auto _ : state)
    {
        // Opening the file is part of the measured time, and so is the destruction of the stream
        // and the loaded data at the end of each pass.
        std::unique_ptr<FileStream> stream(
            FileStream::createAndOpen(String(w.file().c_str()), Quenor::FS::AccessMode::Read));
        ForestData loaded;
        if (!stream || !ForestDataFile::read(loaded, *stream))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(loaded.getBucketCount());
    }
    // Every tree found its type again.
    std::unique_ptr<FileStream> stream(
        FileStream::createAndOpen(String(w.file().c_str()), Quenor::FS::AccessMode::Read));
    // A separate read after the timed loop, so the check costs nothing in the result. Passing null
    // to getItems asks for the count alone.
    ForestData check;
    if (!stream || !ForestDataFile::read(check, *stream) ||
        check.getItems(nullptr) != std::uint32_t(state.range(0)))
        state.SkipWithError("the planting file did not read back whole");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ForestLoad)->Arg(kItemCount / 4)->Arg(kItemCount)->Unit(benchmark::kMillisecond);

// ---- Queries ----------------------------------------------------------------------------------

/// Runs every query once per iteration; run(query) returns its hit count.
template <class Query, class Run>
void runQueries(benchmark::State& state, const std::vector<Query>& queries, Run&& run)
{
    // Adds up over all iterations and is divided by iterations times queries: 600,000 hits in 3
    // passes over 100,000 queries give 2 per query. The ratio does not depend on the iteration
    // count, so matching forest and Boost benchmarks should show the same figure.
    std::uint64_t hits = 0;
    for (auto _ : state)
        for (const Query& query : queries)
            hits += run(query);
    state.counters["hits/query"] = double(hits) / double(state.iterations() * queries.size());
    state.SetItemsProcessed(std::int64_t(state.iterations() * queries.size()));
}

void BM_ForestBoxQuery(benchmark::State& state)
{
    ForestBenchWorld& w = world();
    std::vector<ForestItem> found;
    runQueries(state, w.boxes,
               [&](const Box3F& box)
               {
                   // Clearing keeps the vector's capacity, so after the first queries the output
                   // rarely allocates. The Boost benchmarks reuse their vector in the same way to
                   // keep the comparison even.
                   found.clear();
                   return w.data->getItems(box, &found);
               });
}
BENCHMARK(BM_ForestBoxQuery)->Unit(benchmark::kMillisecond);

void BM_ForestSphereQuery(benchmark::State& state)
{
    ForestBenchWorld& w = world();
    std::vector<ForestItem> found;
    runQueries(state, w.points,
               [&](const Point3F& point)
               {
                   found.clear();
                   return w.data->getItems(point, kSphereRadius, &found);
               });
}
BENCHMARK(BM_ForestSphereQuery)->Unit(benchmark::kMillisecond);

void BM_ForestRadius2DQuery(benchmark::State& state)
{
    ForestBenchWorld& w = world();
    std::vector<ForestItem> found;
    runQueries(state, w.points2D,
               [&](const Point2F& point)
               {
                   found.clear();
                   // Only the query's own radius is passed; the Boost counterpart has to add the
                   // type's radius itself.
                   return w.data->getItems(point, kRadius2D, &found);
               });
}
BENCHMARK(BM_ForestRadius2DQuery)->Unit(benchmark::kMillisecond);

// Boost.Geometry's R-tree over the same boxes.

BoostBox boostBox(const Box3F& box)
{
    return BoostBox(BoostPoint(box.minExtents.x, box.minExtents.y, box.minExtents.z),
                    BoostPoint(box.maxExtents.x, box.maxExtents.y, box.maxExtents.z));
}

// Turns a stored value back into the engine's box, so that the Boost predicates can use the
// engine's own distance and centre functions.
Box3F engineBox(const BoostBox& box)
{
    return Box3F(box.min_corner().get<0>(), box.min_corner().get<1>(), box.min_corner().get<2>(),
                 box.max_corner().get<0>(), box.max_corner().get<1>(), box.max_corner().get<2>());
}

void BM_BoostBoxQuery(benchmark::State& state)
{
    ForestBenchWorld& w = world();
    std::vector<BoostValue> found;
    runQueries(state, w.boxes,
               [&](const Box3F& box)
               {
                   found.clear();
                   // query() returns the number of values it wrote, which runQueries takes as the
                   // hit count.
                   return w.tree.query(bgi::intersects(boostBox(box)), std::back_inserter(found));
               });
}
BENCHMARK(BM_BoostBoxQuery)->Unit(benchmark::kMillisecond);

void BM_BoostSphereQuery(benchmark::State& state)
{
    ForestBenchWorld& w = world();
    std::vector<BoostValue> found;
    const Point3F reach(kSphereRadius, kSphereRadius, kSphereRadius);
    runQueries(state, w.points,
               [&](const Point3F& point)
               {
                   found.clear();
                   const auto inside = [&](const BoostValue& value) {
                       // Measures to the nearest point of the box, not to its centre. A box whose
                       // nearest point is at offset (9, 9, 0) touches the search cube, but 162 is
                       // not below 144, so it is dropped.
                       return engineBox(value.first).squaredDistanceTo(point) < kSphereRadius * kSphereRadius;
                   };
                   return w.tree.query(bgi::intersects(boostBox(Box3F(point - reach, point + reach))) &&
                                           bgi::satisfies(inside),
                                       std::back_inserter(found));
               });
}
BENCHMARK(BM_BoostSphereQuery)->Unit(benchmark::kMillisecond);

void BM_BoostRadius2DQuery(benchmark::State& state)
{
    ForestBenchWorld& w = world();
    std::vector<BoostValue> found;
    // Every item's position is the middle of its box's x-y extent here
    // (rotations about z only); the reach adds the type's placement radius.
    const float reach = kRadius2D + w.type->radius;
    runQueries(state, w.points2D,
               [&](const Point2F& point)
               {
                   found.clear();
                   // With radius 10 and placement radius 1.5 the reach is 11.5, squared 132.25. A
                   // centre at offset (8, 8) gives 128 and counts; one at (9, 8) gives 145 and
                   // does not.
                   const auto near = [&](const BoostValue& value)
                   {
                       const Point3F centre = engineBox(value.first).getCenter();
                       return (centre.x - point.x) * (centre.x - point.x) +
                                  (centre.y - point.y) * (centre.y - point.y) <
                              reach * reach;
                   };
                   // The huge z range makes a flat query out of a three-dimensional one: height
                   // never excludes a tree, and x and y alone decide.
                   const BoostBox area(BoostPoint(point.x - reach, point.y - reach, -1e30f),
                                       BoostPoint(point.x + reach, point.y + reach, 1e30f));
                   return w.tree.query(bgi::intersects(area) && bgi::satisfies(near),
                                       std::back_inserter(found));
               });
}
BENCHMARK(BM_BoostRadius2DQuery)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
