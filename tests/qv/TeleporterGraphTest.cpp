// The teleporter graph as the walks use it: routes across floors, jumps
// and walks that become blocked and come back, the occupied goal, and the
// teleporters themselves (tile texts, the move and the facing).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "character/characterFixture.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "krn_common/gameMap.h"
#include "krn_common/unitCmd.h"
#include "krn_common/mapTeleportersGraph.h"
#include "krn_common/mapTeleporter.h"
#include "qv/moveOptions.h"
#include "qv/pathfinder2.h"
#include "support/logCapture.h"

namespace
{
using Route = std::vector<TeleporterGraphNode>;

/// A teleporter whose persistent id was lost.
class Unnumbered : public MapTeleporter
{
public:
    // Zero is the value that build() treats as having no id. It has to be set after the teleporter
    // was added, since the helper below expects a nonzero id at that point.
    void forgetId() { mPersistentId = 0; }
};

/// A 20 x 20 map of two open floors with teleporters made by the test.
class TeleporterGraph : public test::CharacterGame
{
protected:
    TeleporterGraph()
    {
        // The map and the pathfinder are given the same 20 x 20 size. Every tile is then opened
        // explicitly, so a test only has to block what it needs.
        map().setGridSize(20, 20, 2);
        EXPECT_TRUE(CPathfinder2::get()->init(20, 20));
        for (std::int32_t x = 0; x < 20; ++x)
            for (std::int32_t y = 0; y < 20; ++y)
                for (std::int32_t f = 0; f < 2; ++f)
                    map().setTilePassable(x, y, f, true);
    }
    // The map is a global object that outlives the test, so whatever was changed on it is put back
    // here: teleporters first, then the testing mode, both graphs and the size.
    ~TeleporterGraph() override
    {
        for (MapTeleporter* made : mTeleporters)
            made->deleteObject();
        map().setPassabilityTestingMode(0);
        map().storedGraph().clear();
        map().workingGraph().clear();
        map().setGridSize(0, 0, 0);
    }
    static CGameMap& map() { return *gGameMap; }
    static MapTeleportersGraph& working() { return map().workingGraph(); }

    /// An added server teleporter; its persistent id is its own.
    template <class T = MapTeleporter>
    T& teleporter(const char* sources, const char* destinations)
    {
        // The data block is found by name and shared: the first call makes it and later calls in
        // the same simulation reuse it.
        auto* data = dynamic_cast<TriggerData*>(Sim::lookupObject("TeleporterGraphData"));
        if (!data)
        {
            data = new TriggerData();
            data->assignName("TeleporterGraphData");
            String error;
            // The steps are chained with &&, so each runs only when the one before succeeded: an
            // id, then adding, then preloading.
            EXPECT_TRUE(data->assignId() && data->addToSim() && data->preload(true, error));
            Sim::getDataBlockGroup()->addObject(data);
        }
        auto* made = new T();
        made->mSrcTilesText = sources;
        made->mDestTilesText = destinations;
        EXPECT_TRUE(made->setDataBlock(data));
        EXPECT_TRUE(made->addToSim());
        EXPECT_NE(made->getPersistentId(), 0);
        // The fixture keeps the pointer and deletes the object in its destructor, so the returned
        // reference is good until the test ends.
        mTeleporters.push_back(made);
        return *made;
    }
    /// The graph as the editor stores it and play starts from it.
    static void build()
    {
        // Call this after the teleporters have been made. The working graph is a copy of the
        // stored one, and it is the copy on which the tests look for the traces of queries and
        // inspector changes.
        map().storedGraph().build();
        working() = map().storedGraph();
    }
    static Route route(const TilePos& from, const TilePos& to, const MoveOptions* options = nullptr)
    {
        // An empty route means that no way through teleporters was found.
        return map().findTeleporterPath(from, to, options);
    }
    // The entrance flag is true for a source tile and false for a destination tile, and id is the
    // persistent id of the teleporter the tile belongs to.
    static TeleporterGraphNode node(std::int32_t x, std::int32_t y, std::int32_t floor, std::int32_t id, bool entrance)
    {
        return {x, y, floor, id, entrance};
    }
    static bool listed(const std::vector<MapTeleportersGraph::EdgeRef>& list, const TeleporterGraphNode& from,
                       const TeleporterGraphNode& to)
    {
        // Edges are pairs of node indices, so both nodes have to be looked up first. A node that
        // is not in the graph gives false, just like a missing edge, and the direction counts:
        // from must be the first of the pair.
        const auto f = working().mNodeIndices.find(from);
        const auto t = working().mNodeIndices.find(to);
        if (f == working().mNodeIndices.end() || t == working().mNodeIndices.end())
            return false;
        for (const auto& edge : list)
            if (edge.first == f->second && edge.second == t->second)
                return true;
        return false;
    }

    // Kept in order of creation, so index 1 is the second teleporter made.
    std::vector<MapTeleporter*> mTeleporters;
};

TEST_F(TeleporterGraph, OneTeleporterWithOneTileEachWayIsRouted)
{
    const std::int32_t id = teleporter("2,2,0;", "15,15,1;").getPersistentId();
    build();
    // The route holds the teleporter tiles alone: the tile stepped on and the tile arrived at. The
    // start and goal of the query are not part of it.
    EXPECT_EQ(route({1, 1, 0}, {17, 16, 1}), (Route{node(2, 2, 0, id, true), node(15, 15, 1, id, false)}));
    // The query leaves no search node behind.
    EXPECT_EQ(working().mNodes.size(), 2u);
    // One entrance on floor 0 and one exit on floor 1 give two nodes over both floors. Start and
    // goal join the graph just for the search; left behind, they would offer later queries places
    // that are no teleporter tiles.
    EXPECT_EQ(working().mFloorNodes[0].size() + working().mFloorNodes[1].size(), 2u);
    EXPECT_TRUE(working().mEdges[std::size_t(working().mStartIndex)].empty());
}

TEST_F(TeleporterGraph, OccupiedDestinationLosesItsJumpUntilFree)
{
    const std::int32_t id = teleporter("2,2,0;", "15,15,1;10,10,1;").getPersistentId();
    build();
    const TeleporterGraphNode entry = node(2, 2, 0, id, true);
    const TeleporterGraphNode near = node(15, 15, 1, id, false);
    // The goal (16,16) is one diagonal step from (15,15) but six from (10,10), so the first exit
    // wins when it is free. With an occupant on it, the jump moves to the removed edges and the
    // farther exit is used.
    map().setTileOccupant(15, 15, 1, CGameMap::OccupantCharacter, 42);
    EXPECT_EQ(route({1, 1, 0}, {16, 16, 1}), (Route{entry, node(10, 10, 1, id, false)}));
    EXPECT_TRUE(listed(working().mRemovedEdges, entry, near));

    map().clearTileOccupant(15, 15, 1);
    // No rebuild is needed: the next query finds the tile free and puts the removed jump back.
    EXPECT_EQ(route({1, 1, 0}, {16, 16, 1}), (Route{entry, near}));
    EXPECT_TRUE(working().mRemovedEdges.empty());
}

/// Floor 0 to floor 1 and back down: the walk between the two teleporters
/// runs on floor 1 along row 1.
class TwoTeleporters : public TeleporterGraph
{
protected:
    TwoTeleporters()
        : first(teleporter("1,1,0;", "1,1,1;").getPersistentId()),
          second(teleporter("10,1,1;", "10,10,0;").getPersistentId())
    {
        // Both teleporters exist by now, because the member initialisers above run before this
        // body.
        build();
    }
    // The order of these members matters: both ids must be set before the nodes and the route
    // below, whose initialisers use them.
    const std::int32_t first;
    const std::int32_t second;
    // The edge from up to down is the walk across floor 1, nine tiles from x 1 to x 10. The tests
    // below block it, remove it and bring it back.
    const TeleporterGraphNode up = node(1, 1, 1, first, false);
    const TeleporterGraphNode down = node(10, 1, 1, second, true);
    const Route expected{node(1, 1, 0, first, true), up, down, node(10, 10, 0, second, false)};
};

TEST_F(TwoTeleporters, BlockedWalkIsReroutedThenRestored)
{
    ASSERT_EQ(route({0, 0, 0}, {12, 12, 0}), expected);
    // A copy of the walks as built, to tell a detour from the original path.
    const auto stored = working().mPaths;
    // Tile (5,1) lies on the straight line between the two teleporters. The walk can go round it
    // through a neighbouring row, so the route keeps its nodes while the stored path changes and
    // the edge is marked as changed.
    map().setTilePassable(5, 1, 1, false);
    EXPECT_EQ(route({0, 0, 0}, {12, 12, 0}), expected);
    EXPECT_TRUE(listed(working().mChangedEdges, up, down));
    EXPECT_NE(working().mPaths, stored);

    map().setTilePassable(5, 1, 1, true);
    EXPECT_EQ(route({0, 0, 0}, {12, 12, 0}), expected);
    EXPECT_TRUE(working().mChangedEdges.empty());
    // Once the tile is free, the very path from before comes back, not merely another one that
    // works.
    EXPECT_EQ(working().mPaths, stored);
}

TEST_F(TwoTeleporters, WalkWithoutWayIsRemoved)
{
    // Blocking the whole of column 5 cuts floor 1 in two, with up at x 1 on one side and down at x
    // 10 on the other, so no detour is left.
    for (std::int32_t y = 0; y < 20; ++y)
        map().setTilePassable(5, y, 1, false);
    // Start and goal both lie on open floor 0, yet the result is empty: the query answers for
    // routes through teleporters, not for a direct walk.
    EXPECT_TRUE(route({0, 0, 0}, {12, 12, 0}).empty());
    EXPECT_TRUE(listed(working().mRemovedEdges, up, down));
    for (std::int32_t y = 0; y < 20; ++y)
        map().setTilePassable(5, y, 1, true);
    EXPECT_EQ(route({0, 0, 0}, {12, 12, 0}), expected);
}

TEST_F(TwoTeleporters, OccupiedGoalIsReachedOnlyWhenAllowedAndKeepsItsOccupant)
{
    map().setTileOccupant(12, 12, 0, CGameMap::OccupantCharacter, 42);
    EXPECT_TRUE(route({0, 0, 0}, {12, 12, 0}).empty());
    MoveOptions options;
    options.destMayBeOccupied = true;
    EXPECT_EQ(route({0, 0, 0}, {12, 12, 0}, &options), expected);
    // The search may pass through the occupied goal, but the occupant's type and id must be the
    // same afterwards.
    EXPECT_EQ(map().getTileOccupantType(12, 12, 0), CGameMap::OccupantCharacter);
    EXPECT_EQ(map().getTileOccupantId(12, 12, 0), 42);
}

TEST_F(TwoTeleporters, InspectorSwitchesTheWorkingGraphOnceAndEnablingMendsIt)
{
    // This is the second teleporter, the one way back down to floor 0, so disabling it leaves no
    // route.
    MapTeleporter& gate = *mTeleporters[1];
    gate.inspectPreApply();
    gate.mEnabled = false;
    gate.inspectPostApply();
    EXPECT_TRUE(route({0, 0, 0}, {12, 12, 0}).empty());
    // Applying again with mEnabled still false must leave the edges exactly as they are; the copy
    // makes any difference show.
    const auto edges = working().mEdges;
    gate.inspectPreApply();
    gate.inspectPostApply();
    EXPECT_EQ(working().mEdges, edges) << "the same value switches nothing";

    // Enabling repairs the working graph by itself; build() is not called again.
    gate.inspectPreApply();
    gate.mEnabled = true;
    gate.inspectPostApply();
    EXPECT_EQ(route({0, 0, 0}, {12, 12, 0}), expected);
}

TEST_F(TwoTeleporters, FloorsOutsideTheMapAreRefused)
{
    test::LogCapture log;
    // The map has floors 0 and 1, so 7 and -1 fall outside on either side. The node count stays at
    // four, two per teleporter, so the refused searches left nothing in the graph.
    EXPECT_TRUE(route({0, 0, 7}, {12, 12, 0}).empty());
    EXPECT_TRUE(log.contains("Warning: MapTeleportersGraph::addSearchNodes - FROM floor is incorrect: 7"));
    EXPECT_TRUE(route({0, 0, 0}, {12, 12, -1}).empty());
    EXPECT_TRUE(log.contains("Warning: MapTeleportersGraph::addSearchNodes - TO floor is incorrect: -1"));
    EXPECT_EQ(working().mNodes.size(), 4u);
}

TEST_F(TeleporterGraph, TeleporterWithoutPersistentIdStaysOutOfTheGraph)
{
    test::LogCapture log;
    // The id is lost between adding the object and building, so it is the build that has to notice
    // it.
    teleporter<Unnumbered>("2,2,0;", "15,15,1;").forgetId();
    build();
    EXPECT_TRUE(working().mNodes.empty());
    EXPECT_TRUE(log.contains("Warning: MapTeleportersGraph::build - teleporter without persistent id left out."));
}

TEST_F(TeleporterGraph, DestroyForgetsBothGraphs)
{
    teleporter("2,2,0;", "15,15,1;");
    build();
    map().Create(20, 20, 2);
    map().Destroy();
    // One container is checked in each graph: the nodes of the stored one and the edges of the
    // working one.
    EXPECT_TRUE(map().storedGraph().mNodes.empty());
    EXPECT_TRUE(working().mEdges.empty());
}

TEST_F(TeleporterGraph, TileTexts)
{
    struct Case
    {
        const char* text;
        std::vector<TilePos> tiles;
        bool warns;
    };
    // An empty piece between two semicolons is skipped silently, and the last tile needs no
    // semicolon. A piece with two or four coordinates is dropped with a warning while the tiles
    // after it are still read. A letter reads as 0, but a number too large for 32 bits drops its
    // tile with the same warning.
    const Case cases[] = {
        {"3,4,0;;5,6,1", {{3, 4, 0}, {5, 6, 1}}, false},
        {"3,4;", {}, true},
        {"a,4,0;", {{0, 4, 0}}, false},
        {"1,2,3,4;7,8,0;", {{7, 8, 0}}, true},
        {"99999999999,1,0;", {}, true},
        {"", {}, false},
    };
    for (const Case& c : cases)
    {
        // A new log and list per case, so that a warning or tile from an earlier text cannot count
        // for this one.
        test::LogCapture log;
        std::vector<TilePos> tiles;
        MapTeleporter::parseTileText(c.text, tiles);
        EXPECT_EQ(tiles, c.tiles) << c.text;
        EXPECT_EQ(log.contains("Warning: MapTeleporter::parseTiles - wrong number of coords per tile!"), c.warns) << c.text;
    }
}

TEST_F(TeleporterGraph, EditorAddsAndRemovesTilesWithTheirText)
{
    MapTeleporter& gate = teleporter("1,1,0;", "");
    // The second argument picks the list: true for sources, false for destinations. Added to an
    // empty text, the tile gets a leading semicolon, which the parser skips as an empty piece.
    EXPECT_TRUE(gate.addTiles({{1, 2, 0}}, false));
    EXPECT_STREQ(gate.mDestTilesText.c_str(), ";1,2,0;");
    EXPECT_FALSE(gate.addTiles({{1, 1, 0}}, true)) << "already there";
    EXPECT_STREQ(gate.mSrcTilesText.c_str(), "1,1,0;");
    // One of the two tiles is already present. The call still returns true because the other was
    // added, and the known tile is not written twice.
    EXPECT_TRUE(gate.addTiles({{1, 1, 0}, {4, 4, 1}}, true));
    EXPECT_STREQ(gate.mSrcTilesText.c_str(), "1,1,0;4,4,1;");

    // The list is set directly, with a duplicate and without touching the text. Removing (2,2,0)
    // takes out both copies and rewrites the text from what remains, so the earlier tiles vanish
    // from it too.
    gate.mSources = {{2, 2, 0}, {3, 3, 0}, {2, 2, 0}};
    EXPECT_TRUE(gate.removeTiles({{2, 2, 0}}, true));
    EXPECT_EQ(gate.getTiles(true), (std::vector<TilePos>{{3, 3, 0}}));
    EXPECT_STREQ(gate.mSrcTilesText.c_str(), "3,3,0;");
    EXPECT_FALSE(gate.removeTiles({{9, 9, 0}}, true));
}

TEST_F(TeleporterGraph, BlockedDestinationFallsBackAndFacesAwayFromTheTeleporter)
{
    MapTeleporter& gate = teleporter("2,2,0;", "15,15,1;16,15,1;");
    CCharacter& walker = add(5);
    walker.setGridPosRaw({0, 0, 0});
    // The wanted tile is taken, so the character lands on the teleporter's other destination.
    map().setTileOccupant(15, 15, 1, CGameMap::OccupantCharacter, 42);
    EXPECT_TRUE(gate.teleportToDest(walker, {15, 15, 1}));
    EXPECT_EQ(walker.getGridPos(), (TilePos{16, 15, 1}));

    // West of the tile: the character ends facing east (+x).
    MatrixF west(true);
    west.setPosition(map().tileToWorld2D(10, 15));
    gate.setTransform(west);
    // Tile (14,15,1) is not among the listed destinations, yet it is accepted when passed in and
    // free.
    EXPECT_TRUE(gate.teleportToDest(walker, {14, 15, 1}));
    EXPECT_EQ(walker.getGridPos(), (TilePos{14, 15, 1}));
    // The turn is not applied at once; it waits as a rotate command with a point to face.
    unitCmd* turn = walker.findCmd(unitCmd::CodeRotate, unitCmd::CategoryMovement, unitCmd::ReservedKey);
    ASSERT_NE(turn, nullptr);
    const Point3F centre = map().tileToWorld2D(14, 15);
    // The teleporter stands at x 10 and the character at x 14 in the same row, so the direction
    // away is (1, 0). The point to face is the tile's centre moved by that unit vector: x grows by
    // 1 and y stays.
    EXPECT_NEAR(turn->getParamF(unitCmd::KeyRotateX), centre.x + 1.0f, 1e-4f);
    EXPECT_NEAR(turn->getParamF(unitCmd::KeyRotateY), centre.y, 1e-4f);

    // Now both destinations fail for different reasons: (15,15) is still occupied and (16,15) can
    // no longer be walked on.
    map().setTilePassable(16, 15, 1, false);
    test::LogCapture log;
    EXPECT_FALSE(gate.TeleportToAnyDest(walker));
    EXPECT_TRUE(log.contains("Warning: MapTeleporter::TeleportToAnyDest - no free dest tile found!"));
}
} // namespace
