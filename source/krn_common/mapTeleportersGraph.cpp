/*
 * Keeps a directed graph of teleporter tiles and finds the cheapest chain of walks and jumps
 * between two tiles. build numbers the tiles, resize reserves two slots for start and goal, and
 * enableTeleporter adds jumps from a teleporter's entries to its destinations and walks between it
 * and others on the same floor. findPath restores edges damaged earlier, adds start and goal,
 * searches, tests the route against the map and removes start and goal again. Edges found broken
 * are rerouted or removed in place and remembered in mChangedEdges and mRemovedEdges, so a search
 * can alter the graph.
 */
#include "krn_common/mapTeleportersGraph.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "krn_common/gameIO.h"
#include "qv/moveOptions.h"
#include "krn_common/mapTeleporter.h"
#include "qv/pathfinder.h"
#include "qv/pathfinder2.h"

namespace
{
TeleporterGraphNode makeNode(const TilePos& tile, std::int32_t id, bool entrance)
{
    return {tile.x, tile.y, tile.floor, id, entrance};
}

TilePos tileOf(const TeleporterGraphNode& node)
{
    return {node.x, node.y, node.floor};
}

// The key is directed and holds tiles, not teleporter ids or node indices. That lets restoreEdges
// look up the same walk in another graph, and two nodes on the same tile share one stored path.
MapTeleportersGraph::PathKey keyOf(const TilePos& from, const TilePos& to)
{
    return {from.x, from.y, from.floor, to.x, to.y, to.floor};
}

std::int32_t walkCost(const TilePos& from, const std::vector<TilePoint>& path)
{
    return CPathfinder::getPathCost({from.x, from.y}, path, 1);
}

/// Sets the map's testing mode for one search and puts the default back.
class IgnoreOccupantsWhile
{
public:
    IgnoreOccupantsWhile(CGameMap& map, bool on) : mMap(map), mOn(on)
    {
        if (mOn)
            mMap.setPassabilityTestingMode(CGameMap::PassTestIgnoreOccupants);
    }
    // Puts back the default mode, not the mode found on entry, so a scope with on set must not be
    // nested in code that relies on another mode.
    ~IgnoreOccupantsWhile()
    {
        if (mOn)
            mMap.setPassabilityTestingMode(CGameMap::PassTestDefault);
    }
    // A copy would reset the mode a second time, possibly in the middle of a later search.
    IgnoreOccupantsWhile(const IgnoreOccupantsWhile&) = delete;
    IgnoreOccupantsWhile& operator=(const IgnoreOccupantsWhile&) = delete;

private:
    CGameMap& mMap;
    bool mOn;
};
} // namespace

void MapTeleportersGraph::clear()
{
    mSearchRadius = DefaultSearchRadius;
    mEdges.clear();
    mNodeIndices.clear();
    mNodes.clear();
    mFloorNodes.clear();
    mPaths.clear();
    mDistances.clear();
    mPredecessors.clear();
    mChangedEdges.clear();
    mRemovedEdges.clear();
    // -1 marks a graph without search slots; findPath, addSearchNodes and removeSearchNodes test
    // mStartIndex for it and return.
    mStartIndex = mGoalIndex = -1;
}

// n includes the two search slots, which take the last indices: 5 tiles give n = 7, start 5 and
// goal 6. Existing edges and floor lists are dropped, so this has to come before rebuildFloorNodes
// and before any edge is added.
void MapTeleportersGraph::resize(std::int32_t n)
{
    n = std::max(n, 2);
    mEdges.assign(std::size_t(n), {});
    mDistances.assign(std::size_t(n), Unreached);
    mPredecessors.assign(std::size_t(n), -1);
    mFloorNodes.assign(std::size_t(std::max(mMap->getFloorCount(), 0)), {});
    mStartIndex = n - 2;
    mGoalIndex = n - 1;
}

bool MapTeleportersGraph::withinRadius(const TeleporterGraphNode& a, std::int32_t x, std::int32_t y) const
{
    // A radius of 0 means no limit. Otherwise the area is a square with its border left out: with
    // radius 10 a difference of 9 on both axes is in reach, 10 on either is not.
    return mSearchRadius == 0 || (std::abs(a.x - x) < mSearchRadius && std::abs(a.y - y) < mSearchRadius);
}

const TeleporterGraphNode* MapTeleportersGraph::nodeAt(std::int32_t index) const
{
    const auto found = mNodes.find(index);
    return found == mNodes.end() ? nullptr : &found->second;
}

std::int32_t MapTeleportersGraph::indexOf(const TeleporterGraphNode& node) const
{
    const auto found = mNodeIndices.find(node);
    return found == mNodeIndices.end() ? -1 : found->second;
}

// Both tiles must be on the given floor, as the search gets a single floor for the two. Standing
// on the target already counts as success, with an empty path.
bool MapTeleportersGraph::walk(const TilePos& from, const TilePos& to, std::int32_t floor,
                               std::vector<TilePoint>& path) const
{
    CPathfinder2* finder = CPathfinder2::get();
    if (!finder)
        return false;
    path.clear();
    PathSearchRequest request(path, false);
    const std::int32_t answer = finder->search({from.x, from.y}, {to.x, to.y}, floor, request);
    if (answer == CPathfinder2::SameTile)
        path.clear();
    return answer == CPathfinder2::Found || answer == CPathfinder2::SameTile;
}

// The pointer goes into the node's edge vector, so adding or erasing edges of that node
// invalidates it.
MapTeleportersGraph::Edge* MapTeleportersGraph::firstEdgeTo(std::int32_t from, std::int32_t to)
{
    if (from < 0 || from >= nodeCount())
        return nullptr;
    for (Edge& edge : mEdges[std::size_t(from)])
        if (edge.target == to)
            return &edge;
    return nullptr;
}

bool MapTeleportersGraph::removeFirstEdgeTo(std::int32_t from, std::int32_t to)
{
    Edge* edge = firstEdgeTo(from, to);
    if (!edge)
        return false;
    std::vector<Edge>& list = mEdges[std::size_t(from)];
    // The distance from the start of the vector turns the pointer back into an iterator.
    list.erase(list.begin() + (edge - list.data()));
    return true;
}

void MapTeleportersGraph::listOnce(std::vector<EdgeRef>& list, EdgeRef edge)
{
    if (std::find(list.begin(), list.end(), edge) == list.end())
        list.push_back(edge);
}

const std::vector<TilePoint>* MapTeleportersGraph::storedPath(const TeleporterGraphNode& from,
                                                               const TeleporterGraphNode& to) const
{
    const auto found = mPaths.find(keyOf(tileOf(from), tileOf(to)));
    return found == mPaths.end() ? nullptr : &found->second;
}

void MapTeleportersGraph::build()
{
    clear();
    std::vector<MapTeleporter*> members;
    std::int32_t count = 0;
    // A tile on an invalid floor gets no number, which keeps the indices contiguous. A tile listed
    // twice by one teleporter in the same role takes two numbers; mNodeIndices keeps the later
    // one, and edges are attached through that.
    const auto enter = [&](const TeleporterGraphNode& node) {
        if (!floorValid(node.floor))
            return;
        mNodeIndices[node] = count;
        mNodes[count] = node;
        ++count;
    };
    for (MapTeleporter* teleporter : MapTeleporter::all())
    {
        if (!teleporter->isGraphMember())
            continue;
        // Id 0 is the search nodes' id: such a teleporter's tiles would be
        // taken for the start or the goal.
        if (teleporter->getPersistentId() == 0)
        {
            CIO::warning("%s - teleporter without persistent id left out.", "MapTeleportersGraph::build");
            continue;
        }
        members.push_back(teleporter);
        for (const TilePos& tile : teleporter->mSources)
            enter(makeNode(tile, teleporter->getPersistentId(), true));
        for (const TilePos& tile : teleporter->mDestinations)
            enter(makeNode(tile, teleporter->getPersistentId(), false));
    }
    // The order matters from here: the slots need the final count, the floor lists need the slots,
    // and enabling looks up the tiles of other teleporters, so all of them must be numbered and
    // listed first.
    resize(count + 2);
    rebuildFloorNodes();
    for (MapTeleporter* teleporter : members)
        if (teleporter->mEnabled)
            enableTeleporter(*teleporter, true);
}

void MapTeleportersGraph::rebuildFloorNodes()
{
    // Empties the lists but keeps their number, which resize took from the map's floor count.
    for (auto& list : mFloorNodes)
        list.clear();
    for (const auto& [node, index] : mNodeIndices)
        if (floorValid(node.floor) && std::size_t(node.floor) < mFloorNodes.size())
            mFloorNodes[std::size_t(node.floor)].push_back(node);
}

bool MapTeleportersGraph::addStoredNode(const TeleporterGraphNode& node, std::int32_t index)
{
    // The last two indices belong to start and goal: with 7 nodes, 0 to 4 are accepted and 5 is
    // refused.
    if (index < 0 || index >= nodeCount() - 2)
        return false;
    // Counts as success although nothing is stored; the index stays without a node, so indexOf
    // gives -1 for the tile and no edge is made for it.
    if (!floorValid(node.floor))
        return true;
    mNodeIndices[node] = index;
    mNodes[index] = node;
    return true;
}

// Appends edges without looking for existing ones, so the teleporter must have none yet, as after
// resize or disableTeleporter; a second call in a row would double them.
void MapTeleportersGraph::enableTeleporter(const MapTeleporter& teleporter, bool buildingGraph)
{
    const std::int32_t id = teleporter.getPersistentId();
    std::vector<TilePoint> path;
    // Walks that end at a tile of this teleporter come from the entries of
    // the others on the same floor.
    const auto eachOther = [&](std::int32_t floor, bool entrances, const char* operation, auto&& fn) {
        for (const TeleporterGraphNode& other : mFloorNodes[std::size_t(floor)])
        {
            if (other.entrance != entrances || other.teleporterId == id)
                continue;
            const MapTeleporter* owner = MapTeleporter::findByPersistentId(other.teleporterId);
            if (!owner)
            {
                CIO::warning("%s - teleporter not found.", operation);
                continue;
            }
            // A walk is made when the other side is enabled too. A disabled neighbour gets its
            // walks when it is enabled itself.
            if (owner->mEnabled)
                fn(other);
        }
    };
    for (const TilePos& source : teleporter.mSources)
    {
        const std::int32_t entry = indexOf(makeNode(source, id, true));
        if (entry < 0)
            continue;
        // One jump for each pair: 2 entries and 3 destinations give 6 edges, all at JumpCost.
        for (const TilePos& destination : teleporter.mDestinations)
        {
            const std::int32_t exit = indexOf(makeNode(destination, id, false));
            if (exit >= 0)
                mEdges[std::size_t(entry)].push_back({exit, JumpCost});
        }
        if (!floorValid(source.floor))
        {
            CIO::warning("%s - FROM floor is incorrect: %d", "MapTeleportersGraph::enableTeleporter", source.floor);
            continue;
        }
        const auto walkTo = [&](const TeleporterGraphNode& other) {
            if (!withinRadius(other, source.x, source.y))
                return;
            bool found;
            {
                // The inner scope holds the testing mode for this one search. During building,
                // occupants are ignored, so the walks do not depend on who stands where at that
                // moment.
                IgnoreOccupantsWhile mode(*mMap, buildingGraph);
                found = walk(tileOf(other), source, source.floor, path);
            }
            const std::int32_t from = indexOf(other);
            if (!found || from < 0)
                return;
            mEdges[std::size_t(from)].push_back({entry, walkCost(tileOf(other), path)});
            mPaths[keyOf(tileOf(other), source)] = path;
            // Outside building the search met the current occupants and may have taken a detour,
            // so the edge is listed for restoreEdges to try again later.
            if (!buildingGraph)
                mChangedEdges.emplace_back(from, entry);
        };
        eachOther(source.floor, true, "MapTeleportersGraph::enableTeleporter", walkTo);
        // Disabling took away the walks from the other teleporters' exits
        // too; building makes them when it enables those teleporters.
        if (!buildingGraph)
            eachOther(source.floor, false, "MapTeleportersGraph::enableTeleporter", walkTo);
    }
    for (const TilePos& destination : teleporter.mDestinations)
    {
        if (!floorValid(destination.floor))
        {
            CIO::warning("%s - TO floor is incorrect: %d", "MapTeleportersGraph::enableTeleporter", destination.floor);
            continue;
        }
        eachOther(destination.floor, true, "MapTeleportersGraph::enableTeleporter",
                       [&](const TeleporterGraphNode& other) {
                           if (!withinRadius(other, destination.x, destination.y))
                               return;
                           bool found;
                           {
                               IgnoreOccupantsWhile mode(*mMap, buildingGraph);
                               // The other node comes from the floor list of this destination, so
                               // its floor is also the floor of the starting tile.
                               found = walk(destination, tileOf(other), other.floor, path);
                           }
                           const std::int32_t exit = indexOf(makeNode(destination, id, false));
                           const std::int32_t to = indexOf(other);
                           if (!found || exit < 0 || to < 0)
                               return;
                           mEdges[std::size_t(exit)].push_back({to, walkCost(destination, path)});
                           mPaths[keyOf(destination, tileOf(other))] = path;
                           if (!buildingGraph)
                               mChangedEdges.emplace_back(exit, to);
                       });
    }
}

void MapTeleportersGraph::disableTeleporter(const MapTeleporter& teleporter)
{
    const std::int32_t id = teleporter.getPersistentId();
    for (const TilePos& source : teleporter.mSources)
    {
        const std::int32_t entry = indexOf(makeNode(source, id, true));
        if (entry < 0)
            continue;
        // Takes away the jumps together with any walks that leave the entry.
        mEdges[std::size_t(entry)].clear();
        if (!floorValid(source.floor))
        {
            CIO::warning("%s - FROM floor is incorrect: %d", "MapTeleportersGraph::disableTeleporter", source.floor);
            continue;
        }
        // Edges are stored at their origin, so those leading to the entry have to be looked for in
        // the nodes of its floor, the one floor from which a walk can reach it.
        for (const TeleporterGraphNode& other : mFloorNodes[std::size_t(source.floor)])
        {
            const std::int32_t from = indexOf(other);
            if (from < 0)
                continue;
            std::vector<Edge>& list = mEdges[std::size_t(from)];
            list.erase(std::remove_if(list.begin(), list.end(), [&](const Edge& e) { return e.target == entry; }),
                       list.end());
        }
    }
    // Clearing the outgoing edges is enough here: what leads to a destination is the jump from
    // this teleporter's own entries, already cleared above.
    for (const TilePos& destination : teleporter.mDestinations)
    {
        const std::int32_t exit = indexOf(makeNode(destination, id, false));
        if (exit >= 0)
            mEdges[std::size_t(exit)].clear();
    }
}

// Returns the nodes of the wanted kind within the radius, or the single nearest one when none is
// in reach, so that a distant teleporter can still be used. Empty when the floor has no such node.
std::vector<TeleporterGraphNode> MapTeleportersGraph::candidates(const TilePos& tile, bool entries) const
{
    std::vector<TeleporterGraphNode> inReach;
    const TeleporterGraphNode* nearest = nullptr;
    // A starting bound above the distances inside the map: on a 50 by 40 map it is 2000, while the
    // farthest tiles are 49 + 39 = 88 apart.
    std::int64_t bound = std::int64_t(mMap->getWidth()) * mMap->getHeight();
    for (const TeleporterGraphNode& node : mFloorNodes[std::size_t(tile.floor)])
    {
        if (node.entrance != entries)
            continue;
        const std::int64_t distance = std::abs(node.x - tile.x) + std::abs(node.y - tile.y);
        if (distance < bound)
        {
            bound = distance;
            nearest = &node;
        }
        if (withinRadius(node, tile.x, tile.y))
            inReach.push_back(node);
    }
    if (inReach.empty() && nearest)
        inReach.push_back(*nearest);
    return inReach;
}

// Joins start to nearby entries and nearby destinations to goal. Start and goal get no edge
// between them, so a route found here passes through a teleporter. An early return leaves both
// nodes out of mNodes, which findPath takes as no route.
void MapTeleportersGraph::addSearchNodes(const TilePos& from, const TilePos& to, const MoveOptions* options)
{
    if (!floorValid(from.floor))
    {
        CIO::warning("%s - FROM floor is incorrect: %d", "MapTeleportersGraph::addSearchNodes", from.floor);
        return;
    }
    if (!floorValid(to.floor))
    {
        CIO::warning("%s - TO floor is incorrect: %d", "MapTeleportersGraph::addSearchNodes", to.floor);
        return;
    }
    if (mStartIndex < 0 || std::size_t(from.floor) >= mFloorNodes.size() || std::size_t(to.floor) >= mFloorNodes.size())
        return;
    std::vector<TilePoint> path;
    const auto usable = [&](const TeleporterGraphNode& node) {
        const MapTeleporter* owner = MapTeleporter::findByPersistentId(node.teleporterId);
        if (!owner)
        {
            CIO::warning("%s - teleporter not found.", "MapTeleportersGraph::addSearchNodes");
            return false;
        }
        return owner->mEnabled && indexOf(node) >= 0;
    };

    // Id 0 is free for the search nodes because build leaves out teleporters with that id. The
    // start acts as an exit and the goal as an entrance, matching the direction of the walks.
    const TeleporterGraphNode start = makeNode(from, 0, false);
    mNodes[mStartIndex] = start;
    mNodeIndices[start] = mStartIndex;
    for (const TeleporterGraphNode& entry : candidates(from, true))
        if (usable(entry) && walk(from, tileOf(entry), from.floor, path))
            mEdges[std::size_t(mStartIndex)].push_back({indexOf(entry), walkCost(from, path)});

    const TeleporterGraphNode goal = makeNode(to, 0, true);
    mNodes[mGoalIndex] = goal;
    mNodeIndices[goal] = mGoalIndex;
    // The goal's occupant is kept aside so that the walks may end on it.
    CGameMap::Occupant occupant;
    const bool clearGoal = options && options->destMayBeOccupied && mMap->isOnGrid(to.x, to.y, to.floor);
    if (clearGoal)
    {
        occupant = mMap->getOccupant(to.x, to.y, to.floor);
        // Keeps the occupant's type and frees the id. Each walk below must find the tile this way,
        // so the occupant goes back after the loop.
        mMap->setOccupant(to.x, to.y, to.floor, {occupant.type, CGameMap::FreeId});
    }
    for (const TeleporterGraphNode& exit : candidates(to, false))
        if (usable(exit) && walk(tileOf(exit), to, to.floor, path))
            mEdges[std::size_t(indexOf(exit))].push_back({mGoalIndex, walkCost(tileOf(exit), path)});
    // With an id that was free already, the call above wrote back what was there, so nothing needs
    // restoring.
    if (clearGoal && occupant.id != CGameMap::FreeId)
        mMap->setOccupant(to.x, to.y, to.floor, occupant);

    // Filed after both candidates calls. Listed earlier, the start would count as an exit in the
    // second call, and its id 0 belongs to no teleporter.
    mFloorNodes[std::size_t(from.floor)].push_back(start);
    mFloorNodes[std::size_t(to.floor)].push_back(goal);
}

// Undoes addSearchNodes and also copes with nodes that were not added, so findPath can call it
// whatever happened before.
void MapTeleportersGraph::removeSearchNodes()
{
    if (mStartIndex < 0)
        return;
    mEdges[std::size_t(mStartIndex)].clear();
    const auto drop = [&](std::int32_t index) {
        const auto found = mNodes.find(index);
        if (found == mNodes.end())
            return;
        // A copy, since erasing the entry ends the life of the node that found refers to.
        const TeleporterGraphNode node = found->second;
        mNodes.erase(found);
        const auto entry = mNodeIndices.find(node);
        // Erases the reverse entry only while it still names this index, so another node's entry
        // is left alone.
        if (entry != mNodeIndices.end() && entry->second == index)
            mNodeIndices.erase(entry);
        if (floorValid(node.floor) && std::size_t(node.floor) < mFloorNodes.size())
        {
            auto& list = mFloorNodes[std::size_t(node.floor)];
            const auto at = std::find(list.begin(), list.end(), node);
            if (at != list.end())
                list.erase(at);
        }
        return;
    };
    // Read before drop erases the goal; the floor tells which exits may hold an edge to it.
    const auto goal = mNodes.find(mGoalIndex);
    const std::int32_t goalFloor = goal == mNodes.end() ? -1 : goal->second.floor;
    drop(mStartIndex);
    drop(mGoalIndex);
    if (!floorValid(goalFloor) || std::size_t(goalFloor) >= mFloorNodes.size())
        return;
    for (const TeleporterGraphNode& node : mFloorNodes[std::size_t(goalFloor)])
    {
        if (node.entrance)
            continue;
        const std::int32_t index = indexOf(node);
        if (index < 0)
            continue;
        std::vector<Edge>& list = mEdges[std::size_t(index)];
        // One removal is enough: a node stands once in a floor list, so addSearchNodes gave each
        // exit at most one goal edge, and nothing is appended behind it during the search.
        if (!list.empty() && list.back().target == mGoalIndex)
            list.pop_back();
    }
}

// Dijkstra's algorithm with an ordered set as the queue: the first pair has the smallest distance,
// and equal distances go by index. Distances and predecessors must have been reset, as searchPath
// does.
void MapTeleportersGraph::computeDistances(std::int32_t source)
{
    std::set<std::pair<std::int32_t, std::int32_t>> open;
    mDistances[std::size_t(source)] = 0;
    open.emplace(0, source);
    while (!open.empty())
    {
        const std::int32_t u = open.begin()->second;
        open.erase(open.begin());
        const std::int32_t base = mDistances[std::size_t(u)];
        for (const Edge& edge : mEdges[std::size_t(u)])
        {
            if (edge.target < 0 || edge.target >= nodeCount())
                continue;
            std::int32_t& distance = mDistances[std::size_t(edge.target)];
            // Added in 64 bits so that a large base plus cost cannot wrap. The candidate is cast
            // back after it has proved smaller than an int32 distance.
            const std::int64_t candidate = std::int64_t(base) + edge.cost;
            if (candidate >= distance)
                continue;
            // The set is keyed by the old distance, so the old pair must go before the value
            // changes. A node queued at 40 and reached again at 25 loses {40, node} and gains {25,
            // node}.
            if (distance != Unreached)
                open.erase({distance, edge.target});
            distance = std::int32_t(candidate);
            mPredecessors[std::size_t(edge.target)] = u;
            open.emplace(distance, edge.target);
        }
    }
}

// True when the predecessors lead from the goal back to the start. An unreached goal has
// predecessor -1 and fails at the first step; the step limit ends the loop should the chain not
// close.
bool MapTeleportersGraph::searchPath()
{
    std::fill(mDistances.begin(), mDistances.end(), Unreached);
    std::fill(mPredecessors.begin(), mPredecessors.end(), -1);
    computeDistances(mStartIndex);
    std::int32_t node = mGoalIndex;
    for (std::int32_t steps = 0; steps <= nodeCount(); ++steps)
    {
        if (node == mStartIndex)
            return true;
        node = mPredecessors[std::size_t(node)];
        if (node < 0)
            return false;
    }
    return false;
}

// True means that the route can't be used as found: the edge was rerouted or removed, or a node or
// edge is missing, and the caller has to search again. False leaves the graph as it was.
bool MapTeleportersGraph::checkIfEdgeBroken(std::int32_t from, std::int32_t to)
{
    const TeleporterGraphNode* f = nodeAt(from);
    const TeleporterGraphNode* t = nodeAt(to);
    if (!f || !t)
        return true;
    if (f->entrance)
    {
        if (mMap->getPassability(tileOf(*t)))
            return false;
        if (!removeFirstEdgeTo(from, to))
        {
            CIO::error("%s - couldn't find required graph edge.", "MapTeleportersGraph::checkIfEdgeBroken");
            return true;
        }
        listOnce(mRemovedEdges, {from, to});
        return true;
    }
    // These walks were searched by addSearchNodes within the same findPath call and have no stored
    // path, so they are accepted as they are.
    if (from == mStartIndex || to == mGoalIndex)
        return false;
    if (f->floor != t->floor)
        CIO::warning("%s - src and dest tile are from different floors.", "MapTeleportersGraph::checkIfEdgeBroken");
    const std::vector<TilePoint>* path = storedPath(*f, *t);
    // Without tiles to test there is nothing that could be blocked; an empty path is what walk
    // gives for two nodes on the same tile.
    if (!path || path->empty())
        return false;
    for (const TilePoint& tile : *path)
    {
        if (mMap->getPassability(tile.x, tile.y, f->floor))
            continue;
        Edge* edge = firstEdgeTo(from, to);
        if (!edge)
        {
            CIO::error("%s - couldn't find required graph edge.", "MapTeleportersGraph::checkIfEdgeBroken");
            continue;
        }
        std::vector<TilePoint> detour;
        // A detour still counts as broken, because at its new cost another route may be cheaper.
        // For example, an edge going from 10 to 30 loses against a route 15 dearer than before.
        if (walk(tileOf(*f), tileOf(*t), t->floor, detour))
        {
            edge->cost = walkCost(tileOf(*f), detour);
            mPaths[keyOf(tileOf(*f), tileOf(*t))] = detour;
            listOnce(mChangedEdges, {from, to});
        }
        else
        {
            removeFirstEdgeTo(from, to);
            listOnce(mRemovedEdges, {from, to});
        }
        return true;
    }
    return false;
}

// Follows the predecessors from goal to start and tests each edge, going on after a broken one so
// that one attempt repairs as much as it can. soundEdges lives across the attempts and spares
// edges that already passed a second test.
bool MapTeleportersGraph::checkPathEdges(std::vector<EdgeRef>& soundEdges)
{
    bool broken = false;
    std::int32_t child = mGoalIndex;
    for (std::int32_t steps = 0; child != mStartIndex && steps <= nodeCount(); ++steps)
    {
        const std::int32_t parent = mPredecessors[std::size_t(child)];
        if (parent < 0)
            break;
        const EdgeRef edge{parent, child};
        if (std::find(soundEdges.begin(), soundEdges.end(), edge) == soundEdges.end())
        {
            if (checkIfEdgeBroken(parent, child))
                broken = true;
            else
                soundEdges.push_back(edge);
        }
        // Moves on through mPredecessors, which the tests leave alone, so the walk back works even
        // after edges were removed.
        child = parent;
    }
    return broken;
}

// Collects from goal to start, leaves out both search nodes and reverses: start, entry A, exit A,
// goal gives entry A, exit A. A gap in the chain is reported and gives an empty list.
std::vector<TeleporterGraphNode> MapTeleportersGraph::getPathNodes() const
{
    std::vector<TeleporterGraphNode> nodes;
    std::int32_t node = mGoalIndex;
    for (std::int32_t steps = 0; node != mStartIndex && steps <= nodeCount(); ++steps)
    {
        const TeleporterGraphNode* found = nodeAt(node);
        if (node < 0 || !found)
        {
            CIO::error("%s - node %d not found. From node = %d, to node = %d", "MapTeleportersGraph::getPathNodes",
                       node, mStartIndex, mGoalIndex);
            return {};
        }
        if (node != mGoalIndex)
            nodes.push_back(*found);
        node = mPredecessors[std::size_t(node)];
    }
    std::reverse(nodes.begin(), nodes.end());
    return nodes;
}

// Tries to bring damaged edges back to the state of the stored graph, and keeps an edge listed
// while that does not succeed. Occupants move between searches, so a walk blocked last time may be
// open now.
void MapTeleportersGraph::restoreEdges(const MapTeleportersGraph& stored)
{
    if (mRemovedEdges.empty() && mChangedEdges.empty())
        return;
    const auto samePath = [&](const TeleporterGraphNode& f, const TeleporterGraphNode& t,
                              const std::vector<TilePoint>& path) {
        const std::vector<TilePoint>* reference = stored.storedPath(f, t);
        return reference && *reference == path;
    };
    std::vector<TilePoint> path;
    std::erase_if(mRemovedEdges, [&](const EdgeRef& edge) {
        const TeleporterGraphNode* f = nodeAt(edge.first);
        const TeleporterGraphNode* t = nodeAt(edge.second);
        if (!f || !t)
            return false;
        if (f->entrance)
        {
            if (!mMap->getPassability(tileOf(*t)))
                return false;
            mEdges[std::size_t(edge.first)].push_back({edge.second, JumpCost});
            return true;
        }
        if (!walk(tileOf(*f), tileOf(*t), f->floor, path))
            return false;
        mEdges[std::size_t(edge.first)].push_back({edge.second, walkCost(tileOf(*f), path)});
        mPaths[keyOf(tileOf(*f), tileOf(*t))] = path;
        // The edge is usable again but runs along another path than the stored one, so it moves to
        // the changed list. That list is processed next, which is why the removed edges come
        // first.
        if (!samePath(*f, *t, path))
            mChangedEdges.push_back(edge);
        return true;
    });
    std::erase_if(mChangedEdges, [&](const EdgeRef& edge) {
        const TeleporterGraphNode* f = nodeAt(edge.first);
        const TeleporterGraphNode* t = nodeAt(edge.second);
        if (!f || !t || !walk(tileOf(*f), tileOf(*t), f->floor, path))
            return false;
        Edge* found = firstEdgeTo(edge.first, edge.second);
        if (!found)
        {
            CIO::error("%s - couldn't find required graph edge.", "MapTeleportersGraph::restoreEdges");
            return false;
        }
        const std::int32_t cost = walkCost(tileOf(*f), path);
        // A dearer walk is not taken over: with 20 on the edge, a new cost of 25 leaves it alone,
        // while 20 or 15 replaces cost and path.
        if (cost > found->cost)
            return false;
        found->cost = cost;
        mPaths[keyOf(tileOf(*f), tileOf(*t))] = path;
        // Off the list once the path equals the stored one; an improved path that still differs
        // stays listed for the next search.
        return samePath(*f, *t, path);
    });
}

// Returns the teleporter tiles to pass in order, or an empty list when the graph is not built, no
// route exists or the route still breaks after MaxAttempts.
std::vector<TeleporterGraphNode> MapTeleportersGraph::findPath(const MapTeleportersGraph& stored, const TilePos& from,
                                                               const TilePos& to, const MoveOptions* options)
{
    std::vector<TeleporterGraphNode> result;
    if (mStartIndex < 0)
        return result;
    // Before addSearchNodes on purpose: restoring appends edges, and one placed behind a goal edge
    // would keep removeSearchNodes from finding that edge at the back.
    restoreEdges(stored);
    addSearchNodes(from, to, options);
    // Four nodes (one teleporter with one entry and one exit, plus the two
    // search slots) already make a route, so only fewer are left alone.
    if (nodeCount() >= 4 && mNodes.count(mStartIndex) && mNodes.count(mGoalIndex))
    {
        std::vector<EdgeRef> soundEdges;
        bool broken = true;
        // Each failed test has changed costs or removed edges, so the next search sees a different
        // graph. The loop ends at the first route whose edges all pass.
        for (std::int32_t attempt = 0; attempt < MaxAttempts && broken; ++attempt)
        {
            if (!searchPath())
            {
                broken = true;
                break;
            }
            broken = checkPathEdges(soundEdges);
        }
        // Still true after the last attempt if that route was broken too; it is then not returned,
        // even though its edges may have been repaired.
        if (!broken)
            result = getPathNodes();
    }
    // Runs on success and failure alike; nodes left behind would be taken for exits and entrances
    // by the next search.
    removeSearchNodes();
    return result;
}
