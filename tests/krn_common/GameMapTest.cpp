// The game map's tiles: creation from the scene, coordinates, range checks,
// passability, paths, free tiles, heights and floors.
#include "krn_common/gameMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/memStream.h"
#include "krn_common/mapDoor.h"
#include "krn_common/mapTeleporter.h"
#include "krn_common/virtualObjectCollision.h"
#include "qnr/shapes/staticShape.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/gridObject.h"
#include "qv/units/rtsUnit.h"
#include "support/logCapture.h"
#include "support/testDoors.h"
#include "terrain/terrData.h"
#include "testCharacter.h"

namespace game_map_test
{
/// The sky over a flat terrain: every vertical ray meets the terrain at its
/// height, unless a static shape stands on the tile's column first.
class FlatGround : public SceneRayCaster
{
public:
    // Treats the ray as vertical and takes the column from the start point alone. The mask decides
    // what can stop it: a ray that asks only for terrain passes through a shape to the ground
    // below.
    bool castRay(const Point3F& start, const Point3F& end, std::uint32_t typeMask, RayHitInfo& hit) override
    {
        // Without terrain nothing is hit, not even a shape listed in mShapeColumns.
        if (!mHasTerrain)
            return false;
        // Floor and not a plain cast, so that -0.5 belongs to column -1 and does not share column
        // 0 with 0.5.
        const bool underShape =
            mShapeColumns.count({std::int32_t(std::floor(start.x)), std::int32_t(std::floor(start.y))});
        if (underShape && (typeMask & StaticShapeObjectType))
        {
            hit.object = &mShape;
            hit.point = Point3F(start.x, start.y, mHeight + 1.0f);
        }
        else if (typeMask & TerrainObjectType)
        {
            hit.object = &mTerrain;
            hit.point = Point3F(start.x, start.y, mHeight);
        }
        else
            return false;
        // The fraction of the ray travelled before the hit: from z 10 down to z 0 over ground at
        // 2, it is 8 / 10 = 0.8. Start and end must differ in z.
        hit.t = (start.z - hit.point.z) / (start.z - end.z);
        return true;
    }

    bool mHasTerrain = true;
    float mHeight = 2.0f;
    /// World columns (floor of x, floor of y) a shape stands on.
    std::set<std::pair<std::int32_t, std::int32_t>> mShapeColumns;
    // The hit hands out pointers to these two objects, so they live as long as the caster itself.
    TerrainBlock mTerrain;
    StaticShape mShape;
};

// Gives each test the global map with a script engine, a kernel, the game systems and a flat
// ground. The map outlives a single test object's ground, so whatever a test may have changed in
// it is reset at the end.
class GameMap : public ::testing::Test
{
protected:
    GameMap()
    {
        // The map derives its grid file from the mission name, here levels/t.grid.
        Con::setVariable("$Server::MissionFile", "levels/t.mis");
        map().setRayCaster(true, &mGround);
    }
    ~GameMap() override
    {
        // This body runs before the members are destroyed, so the map lets go of its tiles and of
        // the pointer to mGround while both the ground and the game systems still exist.
        map().Destroy();
        map().setRayCaster(true, nullptr);
        // A test that ends in another testing mode would otherwise change the passability answers
        // of the next one.
        map().setPassabilityTestingMode(0);
        Con::setVariable("$Server::MissionFile", "");
    }

    static CGameMap& map() { return *gGameMap; }

    /// An open floor 0 of width x height tiles, nothing on it.
    static void openGrid(std::int32_t width, std::int32_t height, std::int32_t floors = 1)
    {
        // A new grid starts with its tiles not passable, and only floor 0 is opened here; a test
        // that asks for more floors gets them closed.
        map().setGridSize(width, height, floors);
        map().fillPassable(0, true);
    }

    // Members are built in this order and destroyed in reverse, so the script engine is there
    // before the kernel and the game systems and goes after them.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    CGameSystems mSystems;
    FlatGround mGround;
};

TEST_F(GameMap, CreateWithoutAGridFileGeneratesTheTilesFromTheScene)
{
    // The tile (5, 5) is the world column 0..1 x 0..1.
    mGround.mShapeColumns = {{0, 0}};
    test::LogCapture log;
    map().Create(10, 10, 2);
    ASSERT_TRUE(map().isCreated());
    EXPECT_TRUE(log.contains(
        "Warning: CGameMap::Create - levels/t.grid wasn't opened, generating pass and height maps..."));
    EXPECT_FALSE(log.contains("Warning: CGameMap::buildHeightMap - sky ray didn't reach the terrain."));
    // Version -1 marks a map whose tiles were generated and not read from a grid file.
    EXPECT_EQ(map().getGridVersion(), -1);
    for (std::int32_t x = 0; x < 10; ++x)
        for (std::int32_t y = 0; y < 10; ++y)
        {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            // The ray for passability stops at the shape on (5, 5) and closes that tile, while the
            // ray for heights asks for terrain and still finds 2.0 there.
            EXPECT_EQ(map().isTilePassable({x, y}, 0), !(x == 5 && y == 5));
            EXPECT_FALSE(map().isTilePassable({x, y}, 1)) << "no building floor above";
            EXPECT_FLOAT_EQ(map().getFloorHeight(x, y, 0), 2.0f) << "heights look for terrain only";
            EXPECT_FLOAT_EQ(map().getSmoothHeightAt({x, y}, 0), 2.0f);
            EXPECT_EQ(map().getTileOccupantId(x, y, 0), -1);
            EXPECT_EQ(map().getTileOccupantId(x, y, 1), -1);
            EXPECT_EQ(map().getPrefabCount({x, y, 1}), 0);
        }
    EXPECT_FLOAT_EQ(map().getMidFloorHeight(0), 2.0f);
    // Creating the map also registers a grid object under this name, and destroying the map must
    // remove it again, as checked below.
    EXPECT_NE(dynamic_cast<GridObject*>(Sim::lookupObject("theGridObject")), nullptr);

    map().Destroy();
    EXPECT_FALSE(map().isCreated());
    EXPECT_EQ(map().getWidth(), 0);
    EXPECT_EQ(Sim::lookupObject("theGridObject"), nullptr);
}

TEST_F(GameMap, NoTerrainGivesHeightZeroAndOneSkyRayWarning)
{
    mGround.mHasTerrain = false;
    test::LogCapture log;
    map().Create(4, 3, 1);
    ASSERT_TRUE(map().isCreated());
    const auto& lines = log.lines();
    // The lines are counted because 12 tiles miss the terrain and yet one warning is expected;
    // contains would accept twelve.
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const test::LoggedLine& line) {
                          return line.text ==
                                 "Warning: CGameMap::buildHeightMap - sky ray didn't reach the terrain.";
                      }),
        1);
    for (std::int32_t x = 0; x < 4; ++x)
        for (std::int32_t y = 0; y < 3; ++y)
        {
            EXPECT_EQ(map().getFloorHeight(x, y, 0), 0.0f);
            EXPECT_FALSE(map().isTilePassable({x, y}, 0)) << "nothing under the sky is not terrain";
        }
}

TEST_F(GameMap, CreateChecksItsSizesAndRebuildsAnExistingMap)
{
    // A side may be 1 to 512 tiles long, so 512 passes and 513 is refused. Too many floors are not
    // refused but cut: 7 asked for, 5 kept, with a warning.
    const struct
    {
        std::int32_t width, height, floors;
        bool created;
        std::int32_t floorsKept;
        const char* message;
    } cases[] = {
        {0, 10, 1, false, 0, "Error: CGameMap::Create - wrong map dimensions."},
        {10, -1, 1, false, 0, "Error: CGameMap::Create - wrong map dimensions."},
        {10, 10, 0, false, 0, "Error: CGameMap::Create - wrong map dimensions."},
        {513, 10, 1, false, 0, "Error: CGameMap::Create - wrong map dimensions."},
        {512, 1, 1, true, 1, nullptr},
        {3, 3, 7, true, 5, "Warning: CGameMap::Create - the level has 7 floors; the map keeps 5."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.floors);
        // Starts each row without a map, so that one created by an earlier row cannot be mistaken
        // for the result of this one.
        map().Destroy();
        test::LogCapture log;
        map().Create(c.width, c.height, c.floors);
        EXPECT_EQ(map().isCreated(), c.created);
        EXPECT_EQ(map().getFloorCount(), c.floorsKept);
        if (c.message)
        {
            EXPECT_TRUE(log.contains(c.message));
        }
        EXPECT_EQ(Sim::lookupObject("theGridObject") != nullptr, c.created) << "no grid without tiles";
    }

    map().Create(4, 4, 1);
    // Marks a tile in the old map, so that a rebuild which kept any old tile data would show up as
    // id 9 below.
    map().setTileOccupant(1, 1, 0, CGameMap::OccupantCharacter, 9);
    test::LogCapture log;
    map().Create(6, 6, 2);
    EXPECT_TRUE(log.contains("Warning: CGameMap::Create - map is already created. Deleting old map."));
    // The old grid object has to be gone before the new one registers, or the editor control would
    // report a duplicate.
    EXPECT_FALSE(log.contains("Error: EditTSCtrl::registerGridObject - grid object already registered!"));
    EXPECT_EQ(map().getWidth(), 6);
    EXPECT_EQ(map().getTileOccupantId(1, 1, 0), -1);
}

TEST_F(GameMap, DestroyEmptiesTheExitAndSpawnLists)
{
    map().Create(4, 4, 1);
    map().setExitTile(1, 2, 0, true);
    map().setSpawnTile(3, 0, 0, true);
    map().setSpawnTile(0, 3, 0, true);
    test::LogCapture log;
    // The setters mark tiles; the lists are filled from those marks by these two calls.
    map().updateExitTiles();
    map().updateSpawnTiles();
    EXPECT_EQ(map().getExitTiles(), (std::vector<TilePos>{{1, 2, 0}}));
    // The list follows the scan over the tiles and not the order of the calls: (3, 0) was set
    // first but comes second.
    EXPECT_EQ(map().getSpawnTiles(), (std::vector<TilePos>{{0, 3, 0}, {3, 0, 0}})) << "x outermost";
    map().updateExitTiles();
    // At most one and not exactly one, because an earlier test in the same process may already
    // have used up the warning.
    EXPECT_LE(log.count("Warning: CGameMap::updateExitTiles - visual representation of exit tiles should be "
                        "re-implemented."),
              1u)
        << "said at most once a run, however often the grid loads";
    map().Destroy();
    EXPECT_TRUE(map().getExitTiles().empty());
    EXPECT_TRUE(map().getSpawnTiles().empty());
    // Destroying twice must do no harm, as the fixture destroys the map once more after the test.
    map().Destroy();
}

TEST_F(GameMap, WorldAndTileCoordinatesConvertBothWays)
{
    map().setGridSize(10, 10, 1);
    // Tile 5 starts at world 0 on a grid of 10, so 0.3 gives 5 and 4.9 gives 9. Negative values
    // between -1 and 0 belong to tile 4, and exactly -1.0 is expected in tile 3.
    const struct
    {
        float x, y;
        TilePoint tile;
    } toTile[] = {
        {0.3f, 0.0f, {5, 5}},
        {-0.3f, 4.9f, {4, 9}},
        {-1.0f, 0.0f, {3, 5}},
        {-0.5f, -0.5f, {4, 4}},
    };
    for (const auto& c : toTile)
        EXPECT_EQ(map().worldToTile(c.x, c.y), c.tile) << c.x << ", " << c.y;
    // A tile's position is its centre: 0 - 5 + 0.5 = -4.5.
    EXPECT_EQ(map().tileToWorld2D(0, 0), Point3F(-4.5f, -4.5f, 0.0f));
    map().setFloorHeight(2, 3, 0, 1.25f);
    // The same rule gives 2 - 5 + 0.5 = -2.5 and 3 - 5 + 0.5 = -1.5; the z is the floor height set
    // just above.
    EXPECT_EQ(map().tileToWorldCoord({2, 3, 0}), Point3F(-2.5f, -1.5f, 1.25f));
    map().setGridSize(9, 9, 1);
    // Half of an odd size is rounded down: 9 gives 4, so tile 0 is centred at 0 - 4 + 0.5 = -3.5.
    EXPECT_EQ(map().tileToWorld2D(0, 0), Point3F(-3.5f, -3.5f, 0.0f));
}

TEST_F(GameMap, AccessOffTheMapIsReportedAndWritesNothing)
{
    openGrid(10, 10, 2);
    test::LogCapture log;
    map().setFloorHeight(10, 0, 0, 5.0f);
    EXPECT_TRUE(log.contains(
        "Error: CGameMap::checkRange - wrong parameters: x = 10, y = 0. mWidth: 10, mHeight: 10."));
    // The other columns are read too, since a write one past the end of a flat tile array could
    // land on a neighbouring tile.
    for (std::int32_t x = 0; x < 10; ++x)
        EXPECT_EQ(map().getFloorHeight(x, 0, 0), 0.0f);

    // Cleared so that the report looked for after the loop must come from a wrong floor.
    log.clear();
    // A floor the map lacks is out of range too, even one the record has no
    // slot for.
    for (std::int32_t floor : {2, 7, -1})
    {
        SCOPED_TRACE(floor);
        map().setTileOccupant(1, 1, floor, CGameMap::OccupantCharacter, 4);
        map().setTilePassable(1, 1, floor, false);
        map().addTilePrefabCount({1, 1, floor}, 1);
        EXPECT_EQ(map().getFloorHeight(1, 1, floor), 0.0f);
        EXPECT_FALSE(map().isTilePassable({1, 1}, floor));
        EXPECT_FALSE(map().isTileOccupied(1, 1, floor));
        EXPECT_EQ(map().getTileOccupantId(1, 1, floor), -1);
        EXPECT_EQ(map().getPrefabCount({1, 1, floor}), 0);
        EXPECT_FALSE(map().getPassability(1, 1, floor));
    }
    // The report names x and y only, so a wrong floor shows up with coordinates that look correct.
    EXPECT_TRUE(log.contains(
        "Error: CGameMap::checkRange - wrong parameters: x = 1, y = 1. mWidth: 10, mHeight: 10."));
    // The floors that do exist must be untouched by the writes above, in case a bad index was bent
    // onto a real one.
    for (std::int32_t floor : {0, 1})
    {
        EXPECT_EQ(map().getTileOccupantId(1, 1, floor), -1);
        EXPECT_EQ(map().getPrefabCount({1, 1, floor}), 0);
    }
    EXPECT_TRUE(map().isTilePassable({1, 1}, 0));
}

TEST_F(GameMap, PassabilityFollowsTheTestingMode)
{
    openGrid(6, 6);
    MapDoor* freeDoor = test::addTestDoor("2,3,0;");
    MapDoor* blockedDoor = test::addTestDoor("2,3,0;", true);
    ASSERT_NE(freeDoor, nullptr);
    ASSERT_NE(blockedDoor, nullptr);
    const std::int32_t freeId = freeDoor->getPersistentIntId();
    const std::int32_t blockedId = blockedDoor->getPersistentIntId();
    // Searches upwards from 73 for an id that belongs to neither door, so that the unknown door
    // case cannot match a real one by chance.
    std::int32_t unknownId = 73;
    while (unknownId == freeId || unknownId == blockedId)
        ++unknownId;
    enum Setup
    {
        Plain,
        Prefab,
        Character,
        FreeDoor,
        BlockedDoor,
        UnknownDoor,
        NotPassable,
    };
    // The columns are the testing modes 0 to 3. Mode 0 wants a passable tile with no prefab and no
    // occupant, mode 1 ignores occupants and mode 3 ignores prefabs. Mode 2 accepts only a tile
    // held by a door that is not blocked, so even an empty tile fails it.
    const struct
    {
        const char* name;
        Setup setup;
        bool modes[4];
    } cases[] = {
        {"free", Plain, {true, true, false, true}},
        {"prefab", Prefab, {false, false, false, true}},
        {"character", Character, {false, true, false, false}},
        {"free door", FreeDoor, {false, true, true, false}},
        {"blocked door", BlockedDoor, {false, true, false, false}},
        {"unknown door", UnknownDoor, {false, true, false, false}},
        {"not passable", NotPassable, {false, false, false, false}},
    };
    for (const auto& c : cases)
    {
        // The grid is made anew for each case; a prefab count left from one case would turn the
        // character's mode 1 answer to false.
        openGrid(6, 6);
        switch (c.setup)
        {
        case Prefab:
            map().addTilePrefabCount({2, 2, 0}, 1);
            break;
        case Character:
            map().setTileOccupant(2, 2, 0, CGameMap::OccupantCharacter, 5);
            break;
        case FreeDoor:
            // A door is recorded on its tile by its persistent id, and mode 2 depends on that id
            // leading back to the door.
            map().setTileOccupant(2, 2, 0, CGameMap::OccupantDoor, freeId);
            break;
        case BlockedDoor:
            map().setTileOccupant(2, 2, 0, CGameMap::OccupantDoor, blockedId);
            break;
        case UnknownDoor:
            map().setTileOccupant(2, 2, 0, CGameMap::OccupantDoor, unknownId);
            break;
        case NotPassable:
            map().setTilePassable(2, 2, 0, false);
            break;
        case Plain:
            break;
        }
        for (std::int32_t mode = 0; mode < 4; ++mode)
        {
            map().setPassabilityTestingMode(mode);
            EXPECT_EQ(map().getPassability(2, 2, 0), c.modes[mode]) << c.name << ", mode " << mode;
        }
    }
    test::LogCapture log;
    // The setter takes any number; the complaint comes when a tile is asked about.
    map().setPassabilityTestingMode(7);
    EXPECT_FALSE(map().getPassability(2, 2, 0));
    EXPECT_TRUE(log.contains("Warning: CGameMap::getPassability - unknown passability testing mode"));
    // The doors are deleted here, while the kernel and the game systems of the fixture still
    // exist.
    freeDoor->deleteObject();
    blockedDoor->deleteObject();
}

// The answers come from a compact layer the mutators keep; they must stay
// those of the tile records under every mode after any mix of mutators,
// the whole-map ones and a grid file read back among them.
TEST_F(GameMap, PassabilityStaysThatOfTheTileRecordsAfterEveryMutator)
{
    constexpr std::int32_t W = 9, H = 7, Floors = 2;
    openGrid(W, H, Floors);
    // Works out the expected answer again from the tile records for every tile, floor and mode,
    // and compares it with the map's. A failed ASSERT leaves just this lambda, so the remaining
    // steps still run.
    const auto expectRecordsAnswer = [&](const std::string& after)
    {
        // The door mode is left out, because its answer depends on the door objects and not on the
        // tile record alone.
        for (const std::int32_t mode :
             {CGameMap::PassTestDefault, CGameMap::PassTestIgnoreOccupants, CGameMap::PassTestIgnorePrefabs})
        {
            map().setPassabilityTestingMode(mode);
            for (std::int32_t x = 0; x < W; ++x)
                for (std::int32_t y = 0; y < H; ++y)
                    for (std::int32_t f = 0; f < Floors; ++f)
                    {
                        const MapTile tile = map().getTile(x, y);
                        const bool passable = (tile.tileFlags[f] & CGameMap::TilePassableFlag) != 0;
                        // Zero and below both mean no prefab, since the steps may subtract from a
                        // tile that has none.
                        const bool noPrefab = tile.prefabCount[f] <= 0;
                        const bool free = tile.occupantId[f] == CGameMap::FreeId;
                        const bool expected = mode == CGameMap::PassTestDefault ? passable && noPrefab && free
                                              : mode == CGameMap::PassTestIgnoreOccupants
                                                  ? passable && noPrefab
                                                  : passable && free;
                        ASSERT_EQ(map().getPassability(x, y, f), expected)
                            << "after " << after << ": tile " << x << "," << y << " floor " << f << " mode "
                            << mode;
                    }
        }
        // The mutators run in the default mode, whichever mode was compared last.
        map().setPassabilityTestingMode(CGameMap::PassTestDefault);
    };

    // A fixed seed, so that the steps do not vary from run to run and a failing step number can be
    // found again.
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t bound)
    {
        seed = seed * 1664525u + 1013904223u;
        // The low 8 bits are dropped because they repeat after few steps in this kind of
        // generator. The result lies in 0 to bound - 1, so bound must not be 0.
        return std::int32_t((seed >> 8) % bound);
    };
    MemStream saved(65536);
    // Collects the range errors that the off-map steps cause on purpose, and supplies the log
    // lines if a grid fails to load.
    const test::LogCapture quiet;
    for (std::int32_t step = 0; step < 400; ++step)
    {
        const std::int32_t x = next(W), y = next(H), f = next(Floors);
        const std::int32_t what = next(12);
        switch (what)
        {
        case 0:
            map().setTilePassable(x, y, f, next(2) == 0);
            break;
        case 1:
            map().setTileOccupant(x, y, f, CGameMap::OccupantCharacter, 3 + next(5));
            break;
        case 2:
            map().clearTileOccupant(x, y, f);
            break;
        case 3:
            map().addTilePrefabCount({x, y, f}, next(2) == 0 ? 1 : -1);
            break;
        case 4:
            map().setOccupant(x, y, f, {CGameMap::OccupantDoor, 40});
            break;
        case 5:
            map().clearOccupant(x, y, f);
            break;
        case 6:
            map().setGroupPassability(x, y, next(W), next(H), f, next(2) == 0);
            break;
        case 7:
            map().fillPassable(f, next(3) != 0);
            break;
        case 8:
            map().clearAllOccupants();
            break;
        case 9:
            // Rewinding makes each save replace the one before, and the position after writing
            // then serves as the length of the saved data.
            saved.setPosition(0);
            map().writeGridData(saved);
            break;
        case 10:
            // Position 0 means that no step has saved yet, so there is nothing to load.
            if (saved.getPosition() > 0)
            {
                // Reads through a second stream over the same bytes, which leaves the position of
                // saved, and with it the known length, as it was.
                MemStream bytes(saved.getPosition(), const_cast<std::uint8_t*>(saved.getBuffer()));
                const bool loaded = map().loadGridData(bytes);
                if (!loaded)
                {
                    for (const auto& line : quiet.lines())
                        ADD_FAILURE() << line.text;
                }
                ASSERT_TRUE(loaded);
            }
            break;
        default:
            // Off the map: reported, nothing written.
            map().setTilePassable(W + x, y, f, false);
            map().setTileOccupant(x, -1 - y, f, CGameMap::OccupantCharacter, 9);
            map().addTilePrefabCount({x, y, Floors}, 1);
            break;
        }
        // Comparing after every step ties a mismatch to the one mutator that caused it.
        expectRecordsAnswer("step " + std::to_string(step) + " (mutator " + std::to_string(what) + ")");
    }
}

TEST_F(GameMap, CroppingAPathStopsAtItsFirstBlockedTile)
{
    openGrid(6, 6);
    map().setTileOccupant(3, 1, 0, CGameMap::OccupantDoor, 12);
    std::vector<TilePoint> path = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}};
    MapTile record;
    // The blocked tile itself stays as the last one: five tiles with (3, 1) blocked become three.
    // Its record is handed back, so the caller can see what stands in the way.
    EXPECT_TRUE(map().cropPathToFirstUnpassableTile(&path, &record, 0));
    EXPECT_EQ(path, (std::vector<TilePoint>{{1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(record.occupantType[0], CGameMap::OccupantDoor);
    EXPECT_EQ(record.occupantId[0], 12);

    std::vector<TilePoint> clear = {{1, 2}, {2, 2}};
    // With nothing in the way the answer is false and the path keeps its length; an empty path
    // counts as clear too.
    EXPECT_FALSE(map().cropPathToFirstUnpassableTile(&clear, &record, 0));
    EXPECT_EQ(clear.size(), 2u);
    std::vector<TilePoint> empty;
    EXPECT_FALSE(map().cropPathToFirstUnpassableTile(&empty, &record, 0));

    test::LogCapture log;
    EXPECT_FALSE(map().cropPathToFirstUnpassableTile(nullptr, &record, 0));
    EXPECT_TRUE(log.contains("Error: CGameMap::cropPathToFirstUnpassableTile - the path is NULL."));
}

TEST_F(GameMap, FreeTilesAreFoundBreadthFirstOverFourNeighbours)
{
    openGrid(7, 7);
    // Neighbours are visited in the order +y, +x, -y, -x, and the start tile is not part of the
    // result.
    EXPECT_EQ(map().findConnectedFreeTiles({3, 3, 0}, 4),
              (std::vector<TilePoint>{{3, 4}, {4, 3}, {3, 2}, {2, 3}}));
    EXPECT_TRUE(map().findConnectedFreeTiles({3, 3, 0}, 0).empty());
    // Asking for more than exists returns what can be reached: 7 x 7 less the start is 48.
    const std::vector<TilePoint> all = map().findConnectedFreeTiles({3, 3, 0}, 1000);
    EXPECT_EQ(all.size(), 48u) << "every tile but the start";
    EXPECT_EQ(std::count(all.begin(), all.end(), TilePoint{3, 3}), 0);

    // Enclosed by walls: nothing beyond them is reached.
    for (const TilePoint& wall : {TilePoint{3, 4}, TilePoint{4, 3}, TilePoint{3, 2}, TilePoint{2, 3}})
        map().setTilePassable(wall.x, wall.y, 0, false);
    // The diagonal tiles such as (4, 4) are still open, but tiles connect only by their sides, so
    // four walls are enough.
    EXPECT_TRUE(map().findConnectedFreeTiles({3, 3, 0}, 10).empty());
    // An occupied neighbour blocks under the default mode only.
    openGrid(3, 1);
    map().setTileOccupant(1, 0, 0, CGameMap::OccupantCharacter, 2);
    EXPECT_TRUE(map().findConnectedFreeTiles({0, 0, 0}, 5).empty());
    map().setPassabilityTestingMode(1);
    // Ignoring occupants, the search takes the occupied tile itself and goes on through it to (2,
    // 0).
    EXPECT_EQ(map().findConnectedFreeTiles({0, 0, 0}, 5), (std::vector<TilePoint>{{1, 0}, {2, 0}}));
}

TEST_F(GameMap, SmoothingSpreadsALoneRaisedTile)
{
    map().setGridSize(7, 7, 1);
    map().setFloorHeight(3, 3, 0, 12.0f);
    map().smoothHeights(1.0f, 0);
    // The result goes to a separate smooth layer: the raised tile drops from 12 to about 1.67
    // there, while its floor height stays 12.
    EXPECT_NEAR(map().getSmoothHeightAt({3, 3}, 0), 1.6667f, 1e-4f);
    EXPECT_GT(map().getSmoothHeightAt({3, 4}, 0), 0.0f);
    EXPECT_GT(map().getSmoothHeightAt({2, 2}, 0), 0.0f);
    EXPECT_EQ(map().getSmoothHeightAt({0, 0}, 0), 0.0f) << "three steps away";
    EXPECT_EQ(map().getFloorHeight(3, 3, 0), 12.0f) << "the heights themselves stay";

    // At the edge a missing neighbour counts as the tile itself.
    map().setHeightToAll(0, 3.0f);
    // No smoothHeights call comes in between, so setHeightToAll has to bring the smooth layer up
    // to date itself.
    EXPECT_FLOAT_EQ(map().getSmoothHeightAt({0, 0}, 0), 3.0f);
}

TEST_F(GameMap, TheFloorOfAPointIsTheLastOneBelowIt)
{
    map().setGridSize(10, 10, 3);
    map().setHeightToAll(1, 3.0f);
    map().setHeightToAll(2, 6.0f);
    // The floors lie at 0, 3 and 6. A point exactly at a floor's height belongs to that floor, so
    // 3.0 gives 1 and 2.9 gives 0. A point below them all still gets floor 0.
    const struct
    {
        float z;
        std::int32_t floor;
    } cases[] = {{4.0f, 1}, {7.0f, 2}, {2.9f, 0}, {3.0f, 1}, {-5.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(map().getFloorByHeight(Point3F(0.5f, 0.5f, c.z)), c.floor) << c.z;

    test::LogCapture log;
    // Off the map there are no heights to compare, so the answer is floor 0 with a warning, though
    // z 7.0 would be floor 2 on the map.
    EXPECT_EQ(map().getFloorByHeight(Point3F(40.0f, 0.5f, 7.0f)), 0);
    EXPECT_TRUE(log.contains("Warning: CGameMap::getFloorByHeight - grid pos is not within a map range."));
    // Floor 3 is one past the last of three and gives 0 with a warning.
    EXPECT_EQ(map().getMidFloorHeight(3), 0.0f);
    EXPECT_TRUE(log.contains("Warning: CGameMap::getMidFloorHeight() - wrong floor param."));
}

TEST_F(GameMap, GroundHeightsInterpolateAcrossTiles)
{
    // A slope rising one unit per tile in x; smoothing keeps it inside.
    map().setGridSize(7, 7, 1);
    for (std::int32_t x = 0; x < 7; ++x)
        for (std::int32_t y = 0; y < 7; ++y)
            map().setFloorHeight(x, y, 0, float(x));
    // On an even slope a tile is the mean of its neighbours, so the inner columns keep their
    // height. The edge columns do not, as their missing neighbour counts as the tile itself.
    map().smoothHeights(1.0f, 0);
    // Tile 3 has its centre at 0.5 and height 3, so 0.9 lies 0.4 towards the next column and gives
    // 3.4, and 0.1 gives 2.6. Points off the map take the nearest edge tile's unsmoothed height, 0
    // or 6.
    const struct
    {
        const char* name;
        Point3F point;
        float z;
    } cases[] = {
        {"a tile centre", {0.5f, 0.5f, 0.0f}, 3.0f},
        {"towards the next column", {0.9f, 0.5f, 0.0f}, 3.4f},
        {"back and down", {0.1f, 0.2f, 0.0f}, 2.6f},
        {"off the map: the edge tile's own height", {-9.0f, 0.5f, 0.0f}, 0.0f},
        {"beyond the far edge", {9.0f, 0.5f, 0.0f}, 6.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(map().interpolateHeightByTiles(c.point, 0), c.z, 1e-4f) << c.name;
    // On the edge column the sector's neighbour lies outside: the tile's own
    // smoothed height.
    const TilePoint edge{6, 3};
    // The point is on the map in column 6, whose centre is 3.5, and leans towards a column 7 that
    // does not exist, so there is nothing to interpolate with.
    EXPECT_FLOAT_EQ(map().interpolateHeightByTiles(Point3F(3.9f, 0.5f, 0.0f), 0),
                    map().getSmoothHeightAt(edge, 0));
    EXPECT_EQ(map().interpolateHeightByTiles(Point3F(0.5f, 0.5f, 0.0f), 3), 0.0f) << "a floor the map lacks";
}

TEST_F(GameMap, OccupantsAreClearedKeepingTheirKindAndScriptBlocksAreListed)
{
    map().setGridSize(3, 3, 2);
    map().setTileOccupant({2, 1, 1}, CGameMap::OccupantNone, CGameMap::ScriptBlockedId);
    map().setTileOccupant(0, 2, 0, CGameMap::OccupantNone, CGameMap::ScriptBlockedId);
    map().setTileOccupant(1, 1, 0, CGameMap::OccupantDoor, 40);
    // A script block is an occupant id without a kind, so the door on (1, 1) is not listed. The
    // tiles come in scan order, though (2, 1, 1) was blocked first.
    EXPECT_EQ(map().getBlockedTiles(), (std::vector<TilePos>{{0, 2, 0}, {2, 1, 1}})) << "x, y, floor order";
    EXPECT_TRUE(map().isTileOccupied({1, 1, 0}));
    map().clearTileOccupant(1, 1, 0);
    EXPECT_FALSE(map().isTileOccupied(1, 1, 0));
    // Clearing resets the id alone, so whether a tile is occupied must be judged by its id and not
    // by its kind.
    EXPECT_EQ(map().getTileOccupantType(1, 1, 0), CGameMap::OccupantDoor) << "the kind stays";
    map().clearAllOccupants();
    EXPECT_TRUE(map().getBlockedTiles().empty());
    map().addTilePrefabCount({2, 2, 1}, 2);
    map().addTilePrefabCount({2, 2, 1}, -1);
    EXPECT_EQ(map().getPrefabCount({2, 2, 1}), 1);
    EXPECT_EQ(map().getPathCost(2, 2), 0);

    test::LogCapture log;
    // The pathfinder has the same limit of 512 tiles a side as the map, and refuses a longer side
    // with an error.
    EXPECT_FALSE(CPathfinder2::get()->init(1, 513));
    EXPECT_TRUE(log.contains("Error: CPathfinder2::init - wrong map dimensions."));
    EXPECT_TRUE(CPathfinder2::get()->init(512, 1));
}

TEST_F(GameMap, AHiddenFloorsShapesStopCatchingRaysOnTheClient)
{
    map().Create(4, 4, 3);
    StaticShape upstairs;
    StaticShape twin;
    // The flag is added to those already set; it marks the twin as the client's copy of the server
    // object.
    twin.setNetFlags(twin.getNetFlags() | NetObject::ClientGhost);
    upstairs.setClientObject(&twin);
    StaticShape lone;
    map().assignObjectToFloor(&upstairs, 1);
    map().assignObjectToFloor(&lone, 1);

    // The first argument is the floor to show and the second the floor to hide; -1 hides none.
    map().showFloorObjects(0, 1);
    EXPECT_EQ(twin.getCollisionSuspendCount(), 1u);
    EXPECT_TRUE(upstairs.isCollisionEnabled()) << "the server object keeps its collision";
    EXPECT_TRUE(lone.isCollisionEnabled()) << "no twin, nothing to hide";
    map().showFloorObjects(2, 1);
    // Suspensions are counted, so hiding a hidden floor again must not raise the count, or showing
    // it once would not bring the collision back.
    EXPECT_EQ(twin.getCollisionSuspendCount(), 1u) << "hidden once only";
    map().showFloorObjects(1, -1);
    EXPECT_TRUE(twin.isCollisionEnabled());
    map().showFloorObjects(1, 1);
    // Showing happens before hiding, so naming one floor for both leaves it hidden.
    EXPECT_EQ(twin.getCollisionSuspendCount(), 1u) << "the same floor ends hidden";
    map().showFloorObjects(1, 7);
    // Floor 7 does not exist on this map, so nothing is hidden and floor 1 stays shown.
    EXPECT_TRUE(twin.isCollisionEnabled());

    // Only the controlled character's floor is shown, or every floor.
    map().setFloorObjectsVisible(false);
    EXPECT_TRUE(twin.isCollisionEnabled()) << "nobody controlled: nothing changes";
    test::TestCharacter walker;
    walker.setHP(10);
    // The walker stands on floor 0, so showing its floor alone has to hide the shapes of floor 1.
    walker.setGridPosRaw({1, 1, 0});
    walker.setID(3);
    CGC::get()->mCharacters.push_back(&walker);
    CGC::get()->mControlledCharId = 3;
    map().setFloorObjectsVisible(false);
    EXPECT_FALSE(twin.isCollisionEnabled());
    map().setFloorObjectsVisible(true);
    EXPECT_TRUE(twin.isCollisionEnabled());
    // The character list holds a plain pointer to the local walker, so control is given up and the
    // list emptied before the walker goes out of scope.
    CGC::get()->mControlledCharId = -1;
    CGC::get()->mCharacters.clear();
    // The twin is destroyed before upstairs, as locals go in reverse order, so the link is cut
    // first.
    upstairs.setClientObject(nullptr);
    // Floor -1 takes an object off its floor; the map outlives these local shapes and would
    // otherwise keep pointers to them.
    map().assignObjectToFloor(&upstairs, -1);
    map().assignObjectToFloor(&lone, -1);
}

TEST_F(GameMap, FloorAssignmentsWaitForTheMapAndKeepOneEntryPerObject)
{
    StaticShape early;
    early.assignName("GameMapTestEarly");
    StaticShape upstairs;
    // There is no map yet, so the assignments are kept and checked when it is created.
    map().assignObjectToFloor(&early, 1);
    map().assignObjectToFloor(&upstairs, 3);
    test::LogCapture log;
    map().Create(4, 4, 2);
    // The map has floors 0 and 1, so the object waiting for floor 3 is reported and not listed
    // anywhere.
    EXPECT_TRUE(log.contains(std::string("Warning: CGameMap::Create - object ") + upstairs.getIdString() +
                             " is assigned to non-existing on this map floor."));
    EXPECT_EQ(map().getFloorObjects(1), (std::vector<GameBase*>{&early}));
    EXPECT_TRUE(map().getFloorObjects(3).empty());

    map().assignObjectToFloor(&early, 0);
    // An object belongs to one floor at a time: assigning it to floor 0 removes it from floor 1.
    EXPECT_TRUE(map().getFloorObjects(1).empty());
    EXPECT_EQ(map().getFloorObjects(0), (std::vector<GameBase*>{&early}));
    map().assignObjectToFloor(&early, -1);
    EXPECT_TRUE(map().getFloorObjects(0).empty());
    map().assignObjectToFloor(&upstairs, 4);
    EXPECT_TRUE(map().getFloorObjects(4).empty()) << "a new entry needs a floor of the map";
    early.assignName("");
}
} // namespace game_map_test

namespace game_map_interactive_test
{
TEST(GameMapInteractive, DoorsTeleportersVolumesAndCharactersWithSomethingToSay)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    // Declared after the engine and the kernel, which it needs, and so destroyed before them.
    CGameSystems systems;
    MapDoor door;
    MapTeleporter teleporter;
    VirtualObjectCollision volume;
    StaticShape scenery;
    // These three kinds count as interactive without any setup, while plain scenery and a null
    // pointer do not.
    EXPECT_TRUE(gGameMap->isInteractiveObject(&door));
    EXPECT_TRUE(gGameMap->isInteractiveObject(&teleporter));
    EXPECT_TRUE(gGameMap->isInteractiveObject(&volume));
    EXPECT_FALSE(gGameMap->isInteractiveObject(&scenery));
    EXPECT_FALSE(gGameMap->isInteractiveObject(nullptr));

    struct Case
    {
        const char* what;
        std::int32_t hitPoints;
        const char* dialogue;
        const char* bark;
        bool interactive;
    };
    // A dead character can always be interacted with; a living one needs a dialogue or a bark. The
    // first row has neither and is the only one refused.
    const Case cases[] = {
        {"a living stranger", 10, "", "", false},
        {"the dead", 0, "", "", true},
        {"one with a dialogue", 10, "dlgInnkeeper", "", true},
        {"one with a bark", 10, "", "barkGuard", true},
    };
    std::int32_t id = 40;
    for (const Case& c : cases)
    {
        CCharacter character;
        character.setID(id);
        character.setHP(c.hitPoints);
        character.setDialogueName(String(c.dialogue));
        character.setBarkName(String(c.bark));
        CGC::get()->mCharacters.push_back(&character);
        RTSUnit body;
        // The unit refers to its character by id, and the id moves on afterwards, so the cases use
        // 40 to 43.
        body.mCharId = id++;
        // A body on the map keeps a dead character present.
        character.setServerUnit(&body);
        EXPECT_EQ(gGameMap->isInteractiveObject(&body), c.interactive) << c.what;
        // The body is declared after the character and destroyed first, so the character has to
        // let go of it here.
        character.clearUnits();
        // A character may have gained a script object along the way, which is deleted separately
        // because it is not a local of this loop.
        if (SimObject* proxy = character.getScriptObject())
            proxy->deleteObject();
        // The list points at a character local to this pass of the loop, so it must be empty
        // before the pass ends.
        CGC::get()->mCharacters.clear();
    }
    RTSUnit nobody;
    // No case used id 99 and the list is empty by now, so the lookup finds no character and the
    // unit counts as not interactive.
    nobody.mCharId = 99;
    EXPECT_FALSE(gGameMap->isInteractiveObject(&nobody)) << "no character behind the unit";
}
} // namespace game_map_interactive_test
