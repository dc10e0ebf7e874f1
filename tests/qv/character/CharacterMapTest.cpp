#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "characterFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/gameBuilding.h"
#include "qv/factionSystem.h"
#include "qv/units/rtsUnit.h"
#include "sightScene.h"
#include "support/logCapture.h"
#include "support/segmentBuilding.h"

namespace
{
/// A 64 x 64 map of two floors with a building over the tiles 40..43 x
/// 40..43, and a controlled player character.
class CharacterMap : public test::CharacterGame
{
protected:
    CharacterMap()
    {
        gGameMap->setGridSize(64, 64, 2);
        gGameMap->setRayCaster(false, &mScene);
        gGameMap->setRayCaster(true, &mScene);
        CGC::get()->mControlledCharId = 1;
    }
    ~CharacterMap() override
    {
        for (const auto& character : mOwned)
            character->clearUnits();
    }

    /// A character with a server and a client body standing on its tile.
    CCharacter& embodied(std::int32_t id, bool pc, std::int32_t party, const TilePos& tile)
    {
        CCharacter& character = add(id, pc, party);
        test::embodyOnTile(character, tile, mBodies, mScene);
        return character;
    }

    test::BoxSightScene mScene;
    test::SegmentBuilding mHouseShape{Box3F(8.0f, 8.0f, 0.0f, 12.0f, 12.0f, 6.0f)};
    GameBuilding& mHouse = *mHouseShape;
    std::vector<std::unique_ptr<test::SightBody>> mBodies;
};

TEST_F(CharacterMap, ThePlayerEnteringAndLeavingABuilding)
{
    Con::evaluateText("$changes = \"\";"
                      "function onPcInBuildingStateChanged(%inside) { $changes = $changes @ %inside; }");
    CCharacter& pc = add(1, true);
    pc.setPos({40, 40, 1}, false);
    EXPECT_EQ(pc.getMyBuilding(true), mHouseShape.get());
    EXPECT_TRUE(mHouse.isFloorDisplayActive());
    EXPECT_EQ(mHouse.getShownFloor(), 1);

    // The same tile again changes nothing unless forced.
    mHouse.showAllFloors();
    pc.updateBuildingState(false);
    EXPECT_FALSE(mHouse.isFloorDisplayActive());
    pc.updateBuildingState(true);
    EXPECT_EQ(mHouse.getShownFloor(), 1);

    // Moving inside keeps the building; leaving hides its floors.
    pc.setPos({41, 40, 1}, false);
    pc.setPos({30, 30, 0}, false);
    EXPECT_FALSE(pc.isInBuilding());
    EXPECT_FALSE(mHouse.isFloorDisplayActive());
    EXPECT_STREQ(Con::getVariableText("$changes"), "10");
}

TEST_F(CharacterMap, OthersInTheBuildingKeepOrChooseTheFloor)
{
    CCharacter& pc = add(1, true, 4);
    CCharacter& ally = add(2, false, 4);
    pc.setPos({40, 40, 0}, false);
    ally.setPos({41, 41, 1}, false);
    EXPECT_EQ(mHouse.getShownFloor(), 0) << "the viewer on another floor keeps its floor shown";

    // With the viewer gone, the ally's floor is shown; when the ally
    // leaves too, the building shows no floor.
    pc.setPos({30, 30, 0}, false);
    EXPECT_EQ(mHouse.getShownFloor(), 1);
    ally.setPos({30, 31, 0}, false);
    EXPECT_FALSE(mHouse.isFloorDisplayActive());

    // A character that is neither ally nor hostile leaves the floors alone.
    mHouse.showFloor(0);
    CCharacter& stranger = add(3, false, -1);
    stranger.setPos({42, 42, 1}, false);
    EXPECT_EQ(mHouse.getShownFloor(), 0);

    test::LogCapture log;
    stranger.setHP(0);
    stranger.setGridPosRaw({30, 33, 0});
    stranger.updateBuildingState(false);
    EXPECT_TRUE(log.contains(
        "Warning: CCharacter::updateBuildingState - trying to process a deleted character (3), what for?"));
}

TEST_F(CharacterMap, TheDeadStillOnTheMapChooseNoFloor)
{
    CCharacter& pc = embodied(1, true, 4, {30, 30, 0});
    CCharacter& ally = embodied(2, false, 4, {30, 31, 0});
    pc.setPos({40, 40, 0}, false);
    ally.setPos({41, 41, 1}, false);
    ASSERT_EQ(mHouse.getShownFloor(), 0);

    // The ally falls on its floor and its body stays; the viewer leaving
    // shows the whole building, not the floor of the body.
    ally.setHP(0);
    ASSERT_FALSE(ally.isRemoved());
    pc.setPos({30, 30, 0}, false);
    EXPECT_FALSE(mHouse.isFloorDisplayActive());

    // A dead viewer has no view to look into a building with.
    CCharacter& other = embodied(3, false, 4, {30, 32, 0});
    pc.setHP(0);
    other.setPos({42, 42, 1}, false);
    EXPECT_EQ(other.getMyBuilding(true), mHouseShape.get());
    EXPECT_FALSE(mHouse.isFloorDisplayActive());
}

TEST_F(CharacterMap, HostileUnitsAreShownWhenThePartySeesThem)
{
    Con::evaluateText("function getSightDist(%perception, %key) { return 10; }");
    CConverter::get()->addCreatureType(0, "Human", "humanoid");
    CCharacter& pc = embodied(1, true, -1, {32, 32, 0});
    CCharacter& hostile = embodied(2, false, -1, {32, 36, 0});
    const std::int32_t party = CPartySystem::get()->addParty("Wanderers", 0);
    CPartySystem::get()->addMemberToParty(1, party, 0);
    CPartySystem::get()->addEnemyToParty(2, party);
    RTSUnit* unit = hostile.getServerUnit(false);

    SceneObject wall;
    wall.setObjBox(Box3F(-2.0f, 2.0f, 0.0f, 2.0f, 2.2f, 3.0f));
    wall.setTypeMask(1);
    mScene.mObjects.push_back(&wall);
    hostile.updateUnitVisibility();
    EXPECT_FALSE(unit->isVisibleToPlayer());
    mScene.mObjects.pop_back();
    hostile.updateUnitVisibility();
    EXPECT_TRUE(unit->isVisibleToPlayer());

    // Scripts can hide a unit whatever is seen; the reveal flag shows all.
    unit->mHiddenByScript = true;
    hostile.updateUnitVisibility();
    EXPECT_FALSE(unit->isVisibleToPlayer());
    CGC::get()->mRevealAll = true;
    hostile.updateUnitVisibility();
    EXPECT_TRUE(unit->isVisibleToPlayer());
    CGC::get()->mRevealAll = false;
    hostile.updateUnitVisibility();
    EXPECT_FALSE(unit->isVisibleToPlayer());
    unit->mHiddenByScript = false;

    // Inside a building seen from outside, the building must show its floor.
    mHouseShape.reshape(Box3F(-1.0f, 3.0f, 0.0f, 1.0f, 5.0f, 6.0f));
    hostile.updateBuildingState(true);
    ASSERT_EQ(hostile.getMyBuilding(true), mHouseShape.get());
    mHouse.showAllFloors();
    hostile.updateUnitVisibility();
    EXPECT_FALSE(unit->isVisibleToPlayer());
    mHouse.showFloor(0);
    hostile.updateUnitVisibility();
    EXPECT_TRUE(unit->isVisibleToPlayer());

    // The controlled character's update also covers everyone outside its party.
    unit->mHiddenByScript = true;
    pc.updateVisibility();
    EXPECT_FALSE(unit->isVisibleToPlayer());
    EXPECT_TRUE(pc.getServerUnit(false)->isVisibleToPlayer());
    unit->mHiddenByScript = false;

    test::LogCapture log;
    CCharacter& bodiless = add(3);
    bodiless.updateUnitVisibility();
    EXPECT_TRUE(
        log.contains("Warning: CCharacterCommon::getServerUnit - could not find corresponding server unit "
                     "for character  (3)."));
}

// A level being populated or loaded: the hostile's body has not reached the
// player's side yet. It stays hidden without a word, and is judged once the
// body has arrived.
TEST_F(CharacterMap, AHostileWhoseBodyHasNotArrivedStaysHiddenQuietly)
{
    Con::evaluateText("function getSightDist(%perception, %key) { return 10; }");
    CConverter::get()->addCreatureType(0, "Human", "humanoid");
    embodied(1, true, -1, {32, 32, 0});
    CCharacter& hostile = embodied(2, false, -1, {32, 36, 0});
    const std::int32_t party = CPartySystem::get()->addParty("Wanderers", 0);
    CPartySystem::get()->addMemberToParty(1, party, 0);
    CPartySystem::get()->addEnemyToParty(2, party);
    RTSUnit* unit = hostile.getServerUnit(false);
    RTSUnit* body = hostile.getClientUnit(false);
    ASSERT_NE(body, nullptr);

    hostile.setClientUnit(nullptr);
    test::LogCapture log;
    hostile.updateUnitVisibility();
    EXPECT_FALSE(unit->isVisibleToPlayer());
    EXPECT_FALSE(log.contains("can't get client unit"));

    hostile.setClientUnit(body);
    hostile.updateUnitVisibility();
    EXPECT_TRUE(unit->isVisibleToPlayer());
}

TEST_F(CharacterMap, OnlyACharacterHostileByTheViewersStandingShowsItsFloor)
{
    // The viewer is outside the player's party, so its faction counts.
    CFactionSystem& factions = *CFactionSystem::get();
    factions.startFactionsInit();
    factions.addFaction("Watch");
    factions.addFaction("Raiders");
    factions.endFactionsInit();
    CCharacter& viewer = embodied(1, false, -1, {30, 30, 0});
    viewer.setFactionId(0);
    struct Case
    {
        const char* what;
        std::int32_t relation;
        bool showsItsFloor;
    };
    const Case cases[] = {
        {"hostile", -1, true},
        {"neutral", 0, false},
        {"friendly", 1, false},
    };
    std::int32_t id = 2;
    for (const Case& c : cases)
    {
        factions.setFactionRelations(0, 1, c.relation);
        CCharacter& other = embodied(id, false, -1, {30, 30 + id, 0});
        other.setFactionId(1);
        mHouse.showAllFloors();
        other.setPos({40 + id, 41, 1}, false);
        EXPECT_EQ(mHouse.isFloorDisplayActive(), c.showsItsFloor) << c.what;
        if (c.showsItsFloor)
        {
            EXPECT_EQ(mHouse.getShownFloor(), 1) << c.what;
        }
        other.setPos({30, 40 + id, 0}, false);
        ++id;
    }
}

TEST_F(CharacterMap, FollowMovesRestartAfterAJumpOrAFloorChange)
{
    CGC::get()->mPartyFollowMode = true;
    CCharacter& leader = add(1, true, 4);
    CCharacter& follower = add(2, false, 4);
    CCharacter& placed = add(3, false, 4);
    leader.setPos({20, 20, 0}, false);
    unitCmd follow(unitCmd::CodeShadowFollow, unitCmd::CategoryMovement);
    follower.addCmd(follow);
    follow.setParam(unitCmd::KeyShadowFollow, 1);
    placed.addCmd(follow);
    // The client unit walks a follower, so its count is the one that
    // makes the move planned again: it restarts too for a follower left on
    // another floor or more than two tiles off, not for one beside the
    // leader.
    auto started = [&](CCharacter& member)
    {
        const unitCmd* command = member.findCmd(27, 1, unitCmd::ReservedKey);
        return command->mServerExecCount + command->mClientExecCount;
    };
    auto start = [&]
    {
        for (CCharacter* member : {&follower, &placed})
        {
            unitCmd* command = member->findCmd(27, 1, unitCmd::ReservedKey);
            command->mServerExecCount = 5;
            command->mClientExecCount = 5;
        }
    };

    struct Case
    {
        TilePos to;
        TilePos followerAt;
        std::uint32_t left;
    };
    for (const Case& c : {Case{{21, 21, 0}, {20, 21, 0}, 10u}, Case{{23, 21, 0}, {22, 21, 0}, 5u},
                          Case{{23, 21, 1}, {22, 21, 0}, 0u}, Case{{23, 21, 1}, {30, 30, 1}, 0u},
                          Case{{23, 21, 1}, {22, 21, 1}, 5u}})
    {
        start();
        follower.setPos(c.followerAt, false);
        leader.setPos(c.to, false);
        leader.refreshFollowCmds();
        EXPECT_EQ(started(follower), c.left) << c.to.x << "," << c.to.y << "," << c.to.floor;
        EXPECT_EQ(started(placed), 10u);
    }

    // Only the controlled character, out of combat, in follow mode.
    for (int setting = 0; setting < 3; ++setting)
    {
        start();
        leader.setPos({30, 30, 0}, false);
        CGC::get()->mPartyFollowMode = setting != 0;
        CGC::get()->mInCombat = setting == 1;
        CGC::get()->mControlledCharId = setting == 2 ? 2 : 1;
        leader.refreshFollowCmds();
        EXPECT_EQ(started(follower), 10u) << setting;
    }
}
} // namespace
