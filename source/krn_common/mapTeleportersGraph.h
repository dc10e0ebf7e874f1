// MapTeleportersGraph: which teleporter tiles a walk from one tile to another
// passes. The nodes are the teleporters' entry and exit tiles; an edge is a
// jump through one teleporter or a walk on one floor, weighted by the walked
// tile path. A query adds a start and a goal node, runs Dijkstra, checks the
// found route's edges against the map as it is now, repairs or drops the
// blocked ones and searches again.
//
// Contract: the game map owns two graphs, the stored one read from (and
// written to) the grid file and the working one copied from it, on which all
// queries and run-time changes happen. Walk searches go through the one path
// finder and the map's passability; main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "krn_common/gameMap.h"

class MapTeleporter;

class MapTeleportersGraph
{
public:
    struct Edge
    {
        std::int32_t target = 0;
        std::int32_t cost = 0;
        bool operator==(const Edge&) const = default;
    };
    using EdgeRef = std::pair<std::int32_t, std::int32_t>;
    /// From tile (x, y, floor) then to tile (x, y, floor).
    using PathKey = std::array<std::int32_t, 6>;
    using NodeIndices = std::map<TeleporterGraphNode, std::int32_t, TeleporterGraphNodeLess>;

    static constexpr std::int32_t Unreached = 1000000000;
    static constexpr std::int32_t JumpCost = 4;
    static constexpr std::int32_t DefaultSearchRadius = 40;
    /// Dijkstra runs per query at most.
    static constexpr std::int32_t MaxAttempts = 51;

    explicit MapTeleportersGraph(CGameMap& map) : mMap(&map) {}
    MapTeleportersGraph(const MapTeleportersGraph&) = default;
    MapTeleportersGraph& operator=(const MapTeleportersGraph&) = default;

    void clear();
    /// n edge lists, the last two for the search nodes; one node list per
    /// floor of the map.
    void resize(std::int32_t n);
    /// Rebuilds the graph from the live teleporters.
    void build();
    void enableTeleporter(const MapTeleporter& teleporter, bool buildingGraph);
    void disableTeleporter(const MapTeleporter& teleporter);
    void addSearchNodes(const TilePos& from, const TilePos& to, const MoveOptions* options);
    void removeSearchNodes();
    void computeDistances(std::int32_t source);
    /// Resets the start row and searches; whether the goal is reached.
    bool searchPath();
    /// True when the route edge was blocked (it is then re-routed or removed).
    bool checkIfEdgeBroken(std::int32_t from, std::int32_t to);
    bool checkPathEdges(std::vector<EdgeRef>& soundEdges);
    std::vector<TeleporterGraphNode> getPathNodes() const;
    void restoreEdges(const MapTeleportersGraph& stored);
    /// The whole query, the search nodes removed again on every way out.
    std::vector<TeleporterGraphNode> findPath(const MapTeleportersGraph& stored, const TilePos& from,
                                              const TilePos& to, const MoveOptions* options);

    /// Enters a node read from a file under its index; false when the index
    /// is outside the teleporter slots.
    bool addStoredNode(const TeleporterGraphNode& node, std::int32_t index);
    /// Fills the per-floor lists from the node table, in its order.
    void rebuildFloorNodes();

    std::int32_t nodeCount() const { return std::int32_t(mEdges.size()); }
    std::int32_t mSearchRadius = DefaultSearchRadius;
    std::vector<std::vector<Edge>> mEdges;
    NodeIndices mNodeIndices;
    std::map<std::int32_t, TeleporterGraphNode> mNodes;
    std::vector<std::vector<TeleporterGraphNode>> mFloorNodes;
    std::map<PathKey, std::vector<TilePoint>> mPaths;
    /// Only the start node's row is ever used, so only it is kept.
    std::vector<std::int32_t> mDistances;
    std::vector<std::int32_t> mPredecessors;
    std::vector<EdgeRef> mChangedEdges;
    std::vector<EdgeRef> mRemovedEdges;
    std::int32_t mStartIndex = -1;
    std::int32_t mGoalIndex = -1;

private:
    bool floorValid(std::int32_t floor) const { return floor >= 0 && floor < mMap->getFloorCount(); }
    bool withinRadius(const TeleporterGraphNode& a, std::int32_t x, std::int32_t y) const;
    const TeleporterGraphNode* nodeAt(std::int32_t index) const;
    std::int32_t indexOf(const TeleporterGraphNode& node) const;
    /// The walk on the floor, or false; a start that is the goal gives an
    /// empty path.
    bool walk(const TilePos& from, const TilePos& to, std::int32_t floor, std::vector<TilePoint>& path) const;
    Edge* firstEdgeTo(std::int32_t from, std::int32_t to);
    bool removeFirstEdgeTo(std::int32_t from, std::int32_t to);
    const std::vector<TilePoint>* storedPath(const TeleporterGraphNode& from, const TeleporterGraphNode& to) const;
    /// The candidate nodes of one search node: those inside the radius, else
    /// the nearest one.
    std::vector<TeleporterGraphNode> candidates(const TilePos& tile, bool entries) const;
    static void listOnce(std::vector<EdgeRef>& list, EdgeRef edge);

    CGameMap* mMap;
};

