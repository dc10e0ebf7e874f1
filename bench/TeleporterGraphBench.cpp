// The teleporter graph's route query on 200 teleporter tiles (100
// teleporters from one floor to the other) whose 50 exits nearest the goal
// are occupied, so that the query searches 51 times before a route holds;
// beside it, the 51 Dijkstra runs alone on the query's graph, and Boost.Graph's
// dijkstra_shortest_paths run 51 times over the same edges (the distances are
// checked equal before timing).
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "krn_common/gameMap.h"
#include "krn_common/mapTeleporter.h"
#include "krn_common/mapTeleportersGraph.h"
#include "qnr/level/trigger.h"
#include "qv/gameSystems.h"
#include "qv/pathfinder2.h"

namespace
{
constexpr std::int32_t kSide = 64;
constexpr std::int32_t kTeleporters = 100;
constexpr std::int32_t kRuns = MapTeleportersGraph::MaxAttempts;
const TilePos kStart{0, 0, 0};
const TilePos kGoal{40, 40, 1};

/// The cost of the open walk between two tiles: 4 per diagonal step, 2 per
/// straight one.
std::int32_t walkCost(const TilePos& a, const TilePos& b)
{
    const std::int32_t dx = std::abs(a.x - b.x);
    const std::int32_t dy = std::abs(a.y - b.y);
    return 4 * std::min(dx, dy) + 2 * std::abs(dx - dy);
}

/// The map, the path finder and the teleporters, made once.
struct World
{
    World()
    {
        Con::initScriptEngine();
        Sim::init();
        previous = gGameMap;
        gGameMap = &map;
        map.setGridSize(kSide, kSide, 2);
        finder = std::make_unique<CPathfinder2>();
        if (!finder->init(kSide, kSide))
            std::abort();
        for (std::int32_t x = 0; x < kSide; ++x)
            for (std::int32_t y = 0; y < kSide; ++y)
                for (std::int32_t f = 0; f < 2; ++f)
                    map.setTilePassable(x, y, f, true);
        data = new TriggerData();
        String error;
        if (!data->assignId() || !data->addToSim() || !data->preload(true, error))
            std::abort();
        char tiles[32];
        std::vector<std::pair<std::int32_t, TilePos>> byCost;
        for (std::int32_t i = 0; i < kTeleporters; ++i)
        {
            auto* gate = new MapTeleporter();
            const TilePos entry{2 + i % 10, 2 + i / 10, 0};
            const TilePos exit{30 - i % 10, 30 - 2 * (i / 10), 1};
            std::snprintf(tiles, sizeof(tiles), "%d,%d,0;", entry.x, entry.y);
            gate->mSrcTilesText = tiles;
            std::snprintf(tiles, sizeof(tiles), "%d,%d,1;", exit.x, exit.y);
            gate->mDestTilesText = tiles;
            if (!gate->setDataBlock(data) || !gate->addToSim())
                std::abort();
            byCost.emplace_back(walkCost(kStart, entry) + MapTeleportersGraph::JumpCost + walkCost(exit, kGoal), exit);
        }
        // The exits of the 50 cheapest routes are taken: each attempt drops
        // one jump until the 51st finds a free exit.
        std::stable_sort(byCost.begin(), byCost.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::int32_t i = 0; i < kTeleporters / 2; ++i)
        {
            const TilePos& exit = byCost[std::size_t(i)].second;
            map.setTileOccupant(exit.x, exit.y, 1, CGameMap::OccupantCharacter, 1000 + i);
        }
        map.storedGraph().build();
    }
    CGameMap map;
    CGameMap* previous = nullptr;
    std::unique_ptr<CPathfinder2> finder;
    TriggerData* data = nullptr;
};

World& world()
{
    static World made;
    return made;
}

/// The working graph with the query's search nodes added, as the first
/// Dijkstra run of a query sees it.
MapTeleportersGraph queryGraph()
{
    MapTeleportersGraph graph = world().map.storedGraph();
    graph.addSearchNodes(kStart, kGoal, nullptr);
    return graph;
}

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, std::int32_t>>;

BoostGraph boostGraphOf(const MapTeleportersGraph& graph)
{
    BoostGraph made(std::size_t(graph.nodeCount()));
    for (std::int32_t from = 0; from < graph.nodeCount(); ++from)
        for (const MapTeleportersGraph::Edge& edge : graph.mEdges[std::size_t(from)])
            boost::add_edge(std::size_t(from), std::size_t(edge.target), edge.cost, made);
    return made;
}

std::vector<std::int32_t> boostDistances(const BoostGraph& graph, std::int32_t source)
{
    std::vector<std::int32_t> distances(boost::num_vertices(graph));
    std::vector<std::size_t> predecessors(boost::num_vertices(graph));
    boost::dijkstra_shortest_paths(graph, std::size_t(source),
                                   boost::distance_map(distances.data()).predecessor_map(predecessors.data()));
    return distances;
}

void BM_FindTeleporterPath(benchmark::State& state)
{
    World& w = world();
    std::size_t removed = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        w.map.workingGraph() = w.map.storedGraph();
        state.ResumeTiming();
        const std::vector<TeleporterGraphNode> route = w.map.findTeleporterPath(kStart, kGoal, nullptr);
        benchmark::DoNotOptimize(route.data());
        removed = w.map.workingGraph().mRemovedEdges.size();
        if (route.size() != 2)
            state.SkipWithError("no route");
    }
    state.counters["removedJumps"] = double(removed);
}
BENCHMARK(BM_FindTeleporterPath)->Unit(benchmark::kMicrosecond);

void BM_GraphDijkstra51(benchmark::State& state)
{
    MapTeleportersGraph graph = queryGraph();
    for (auto _ : state)
        for (std::int32_t run = 0; run < kRuns; ++run)
        {
            benchmark::DoNotOptimize(graph.searchPath());
            benchmark::DoNotOptimize(graph.mDistances.data());
        }
}
BENCHMARK(BM_GraphDijkstra51)->Unit(benchmark::kMicrosecond);

void BM_BoostDijkstra51(benchmark::State& state)
{
    MapTeleportersGraph graph = queryGraph();
    const BoostGraph boostGraph = boostGraphOf(graph);
    // Same graph, same answers: unreached nodes aside, every distance matches.
    (void)graph.searchPath();
    const std::vector<std::int32_t> reference = boostDistances(boostGraph, graph.mStartIndex);
    for (std::size_t i = 0; i < reference.size(); ++i)
        if (graph.mDistances[i] != MapTeleportersGraph::Unreached && graph.mDistances[i] != reference[i])
        {
            state.SkipWithError("distances differ");
            return;
        }
    for (auto _ : state)
        for (std::int32_t run = 0; run < kRuns; ++run)
        {
            const std::vector<std::int32_t> distances = boostDistances(boostGraph, graph.mStartIndex);
            benchmark::DoNotOptimize(distances.data());
        }
}
BENCHMARK(BM_BoostDijkstra51)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
