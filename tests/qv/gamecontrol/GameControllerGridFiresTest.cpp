// Fires on tiles: counted on the game map's tiles while they burn, aged by
// combat turn starts, and removed with their prefabs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "qnr/level/prefab.h"
#include "qv/gameSystems.h"
#include "scene/sceneTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// Sets fires on a map of 10 by 8 tiles with two floors and checks that three things stay in step:
// the controller's fire records, the prefab count of the tile and the prefab object itself. fire()
// adds to all three, and ageing, a turn start, removing all or ending the game has to take back
// its share of each. The destructor puts the fires out before it destroys the map, because the
// counts are kept on the map's tiles.
class GridFires : public ::testing::Test
{
protected:
    GridFires()
    {
        mFolder.write("fire.prefab", "$ThisPrefab = new SimGroup() { new ScriptObject(FireChild) {}; };");
        gGameMap->Create(10, 8, 2);
        // Gives one upper tile a height of its own, which the first test finds again as the fire's
        // z.
        gGameMap->setFloorHeight(3, 4, 1, 2.5f);
    }
    ~GridFires() override
    {
        CGC::get()->removeAllGridFires();
        gGameMap->Destroy();
    }

    void fire(std::int32_t x, std::int32_t y, std::int32_t floor, float angle = 0.0f)
    {
        CGC::get()->addGridFire(x, y, floor, String(mFolder.path("fire.prefab").c_str()), angle);
    }
    static std::int32_t count(std::int32_t x, std::int32_t y, std::int32_t floor)
    {
        return gGameMap->getPrefabCount(TilePos{x, y, floor});
    }
    // The controller's own list, so a test can shorten a fire's life by writing to its record.
    static std::vector<GridFireRecord>& fires() { return CGC::get()->mGridFires; }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    test::MountedFolder mFolder{"gridfires"};
    CGameSystems mSystems;
};
} // namespace

TEST_F(GridFires, AFireStandsOnItsTileAndIsCounted)
{
    fire(3, 4, 1, 1.5707964f);
    fire(3, 4, 1);
    EXPECT_EQ(count(3, 4, 1), 2);
    ASSERT_EQ(fires().size(), 2u);
    Prefab* prefab = fires()[0].prefab;
    ASSERT_NE(prefab, nullptr);
    EXPECT_TRUE(prefab->isProperlyAdded());
    EXPECT_STREQ(prefab->getFile().c_str(), mFolder.path("fire.prefab").c_str());
    // The fire stands in the middle of its tile: 3 + 0.5 - 5 = -1.5 across and 4 + 0.5 - 4 = 0.5
    // along.
    const Point3F at = prefab->getTransform().getPosition();
    // Tile 3 of 10 columns and 4 of 8 rows: the map's centre is the origin.
    EXPECT_FLOAT_EQ(at.x, -1.5f);
    EXPECT_FLOAT_EQ(at.y, 0.5f);
    EXPECT_FLOAT_EQ(at.z, 2.5f);
    const Point3F side = prefab->getTransform().getColumn3F(0);
    // The sign is left open, so a turn either way passes.
    EXPECT_NEAR(std::fabs(side.y), 1.0f, 1e-5f) << "turned a quarter about the vertical";
    EXPECT_NEAR(side.z, 0.0f, 1e-5f);

    CGC::get()->ageGridFires();
    EXPECT_EQ(fires().size(), 2u);
    // Ageing removes a fire it finds at 0; one that only comes down to 0 stays until the next
    // ageing.
    fires()[1].turnsLeft = 0;
    // Taken before the record goes; this pointer turns null once its object is deleted.
    const SimObjectPtr<Prefab> second = fires()[1].prefab;
    CGC::get()->ageGridFires();
    EXPECT_EQ(count(3, 4, 1), 1) << "removing one leaves the other";
    EXPECT_EQ(fires().size(), 1u);
    EXPECT_EQ(second.getPointer(), nullptr) << "its prefab is deleted";
}

TEST_F(GridFires, AFireSurvivesItsDurationOfTurnStarts)
{
    EXPECT_EQ(CGC::getGridFireDuration(), 3);
    fire(1, 1, 0);
    // The turns left go 2, 1, 0 over three starts, and the fourth start finds 0 and removes the
    // fire.
    for (std::int32_t start = 1; start <= 3; ++start)
    {
        CGC::get()->mCombatTurn.start();
        ASSERT_EQ(fires().size(), 1u) << start;
        EXPECT_EQ(fires()[0].turnsLeft, 3 - start);
    }
    CGC::get()->mCombatTurn.start();
    EXPECT_TRUE(fires().empty()) << "gone at the fourth";
    EXPECT_EQ(count(1, 1, 0), 0);
}

TEST_F(GridFires, RemovingAllRestoresTheCountsAndDeletesThePrefabs)
{
    // A count that belongs to no fire: 1 + 2 - 2 must leave 1, so the removal has to subtract and
    // not reset.
    gGameMap->addTilePrefabCount(TilePos{2, 2, 0}, 1);
    fire(2, 2, 0);
    fire(2, 2, 0);
    fire(5, 6, 1);
    std::vector<SimObjectPtr<Prefab>> prefabs;
    for (const GridFireRecord& record : fires())
        prefabs.emplace_back(record.prefab);
    // A script may delete a fire's prefab first.
    fires()[1].prefab->deleteObject();
    // The record whose prefab is already gone must still give back its count on tile (2, 2, 0).
    CGC::get()->removeAllGridFires();
    EXPECT_TRUE(fires().empty());
    EXPECT_EQ(count(2, 2, 0), 1);
    EXPECT_EQ(count(5, 6, 1), 0);
    for (const SimObjectPtr<Prefab>& prefab : prefabs)
        EXPECT_EQ(prefab.getPointer(), nullptr);
}

TEST_F(GridFires, LeavingTheLocationPutsOutEveryFire)
{
    fire(4, 4, 0);
    // Set to 1 first, so that the 0 read at the end comes from endGame.
    Con::setVariableText("Qel::GameRunning", "1");
    CGC::get()->endGame();
    EXPECT_TRUE(fires().empty());
    EXPECT_EQ(count(4, 4, 0), 0);
    EXPECT_STREQ(Con::getVariableText("Qel::GameRunning"), "0");
}

TEST_F(GridFires, ATileOffTheMapIsRefused)
{
    // Columns run from 0 to 9, rows from 0 to 7 and floors from 0 to 1; each case is one step
    // outside a single bound.
    const TilePos cases[] = {{-1, 0, 0}, {10, 0, 0}, {0, 8, 0}, {0, 0, 2}, {0, 0, -1}};
    for (const TilePos& tile : cases)
    {
        test::LogCapture log;
        fire(tile.x, tile.y, tile.floor);
        EXPECT_TRUE(fires().empty());
        EXPECT_TRUE(log.contains("Warning: CGC::addGridFire - tile (" + std::to_string(tile.x) + ", " +
                                 std::to_string(tile.y) + ", " + std::to_string(tile.floor) +
                                 ") is off the map."));
    }
}
