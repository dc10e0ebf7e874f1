// The game map's free-tile search on an open 512 x 512 floor beside
// Boost.Graph's breadth-first search over a grid graph of the same size,
// both stopping after the same number of tiles; and the ballistic arc search
// stepping through every angle with every arc sampled in full.
#include <benchmark/benchmark.h>

#include <boost/array.hpp>
#include <boost/graph/breadth_first_search.hpp>
#include <boost/graph/grid_graph.hpp>
#include <boost/property_map/property_map.hpp>
#include <cstdint>
#include <vector>

#include "krn_common/ballisticTrajectory.h"
#include "krn_common/gameMap.h"
#include "qv/gameSystems.h"
#include "scene/sceneObject.h"

namespace
{
constexpr std::int32_t kSide = 512;
constexpr std::uint32_t kVisits = 10000;

/// Publishes a map as the game's for the life of the object.
class PublishedMap
{
public:
    explicit PublishedMap(CGameMap& map) : mPrevious(gGameMap) { gGameMap = &map; }
    ~PublishedMap() { gGameMap = mPrevious; }
    PublishedMap(const PublishedMap&) = delete;
    PublishedMap& operator=(const PublishedMap&) = delete;

private:
    CGameMap* mPrevious;
};

void BM_FindConnectedFreeTiles(benchmark::State& state)
{
    CGameMap map;
    map.setGridSize(kSide, kSide, 1);
    map.fillPassable(0, true);
    std::size_t found = 0;
    for (auto _ : state)
    {
        const std::vector<TilePoint> tiles = map.findConnectedFreeTiles({kSide / 2, kSide / 2, 0}, kVisits);
        found = tiles.size();
        benchmark::DoNotOptimize(tiles.data());
    }
    state.counters["visits"] = double(found);
}
BENCHMARK(BM_FindConnectedFreeTiles)->Unit(benchmark::kMicrosecond);

using Grid = boost::grid_graph<2>;
using GridVertex = boost::graph_traits<Grid>::vertex_descriptor;

/// Boost's search has no stop of its own: the visitor ends it by throwing
/// once as many tiles as the map's search returns (plus the start) are found.
struct StopAfter
{
};

class CountingVisitor : public boost::default_bfs_visitor
{
public:
    explicit CountingVisitor(std::uint32_t* count) : mCount(count) {}
    void discover_vertex(GridVertex, const Grid&) const
    {
        if (++*mCount > kVisits)
            throw StopAfter{};
    }

private:
    std::uint32_t* mCount;
};

void BM_BoostGridBreadthFirst(benchmark::State& state)
{
    const Grid grid(boost::array<std::size_t, 2>{{std::size_t(kSide), std::size_t(kSide)}});
    std::vector<boost::default_color_type> colours(num_vertices(grid));
    const auto index = get(boost::vertex_index, grid);
    std::uint32_t visited = 0;
    for (auto _ : state)
    {
        // The search whitens the colour map itself, as the map's search
        // clears its visited grid.
        visited = 0;
        try
        {
            boost::breadth_first_search(
                grid, GridVertex{{std::size_t(kSide / 2), std::size_t(kSide / 2)}},
                boost::visitor(CountingVisitor(&visited))
                    .color_map(boost::make_iterator_property_map(colours.begin(), index)));
        }
        catch (const StopAfter&)
        {
        }
        benchmark::DoNotOptimize(colours.data());
    }
    // The start is discovered too; the map's search leaves it out.
    state.counters["visits"] = double(visited - 1);
}
BENCHMARK(BM_BoostGridBreadthFirst)->Unit(benchmark::kMicrosecond);

/// A wall just short of the target: every arc is cast in full and then
/// blocked on its last segment.
class LastSegmentWall : public SceneRayCaster
{
public:
    bool castRay(const Point3F& start, const Point3F& end, std::uint32_t, RayHitInfo& hit) override
    {
        ++mCasts;
        float t = 0.0f;
        Point3F normal;
        if (!mWall.collideLine(start, end, &t, &normal))
            return false;
        hit.object = &mObject;
        hit.t = t;
        hit.point = start + (end - start) * t;
        return true;
    }

    Box3F mWall = Box3F(3.1f, -1.0f, -10.0f, 3.15f, 1.0f, 100.0f);
    std::int64_t mCasts = 0;
    SceneObject mObject;
};

void BM_BallisticSearchEveryAngle(benchmark::State& state)
{
    CGameMap map;
    LastSegmentWall wall;
    map.setRayCaster(false, &wall);
    const PublishedMap published(map);
    // Speed 7 within 5 reaches this target 3.2 away at every whole degree
    // from 1 to 84 under gravity 1.5.
    BallisticTrajectory arc;
    bool valid = true;
    for (auto _ : state)
    {
        valid = arc.build({0, 0, 0}, {3.2f, 0, 0}, 7.0f, 1.5f, StaticShapeObjectType, false);
        benchmark::DoNotOptimize(valid);
    }
    state.counters["casts_per_build"] = double(wall.mCasts) / double(state.iterations());
    state.counters["valid"] = valid ? 1.0 : 0.0;
}
BENCHMARK(BM_BallisticSearchEveryAngle)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
