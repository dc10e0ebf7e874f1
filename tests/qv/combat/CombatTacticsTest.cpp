#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "combatKitGame.h"
#include "qv/combat/combatTactics.h"
#include "qv/fullMapPath.h"
#include "qv/pathfinder2.h"
#include "support/testDoors.h"

namespace combat_tactics_test
{
using namespace test;

class CombatTactics : public CombatKitGame
{
protected:
    CombatTactics()
    {
        useKitAttacks();
        CPathfinder2::get()->init(64, 64);
    }

    ControllerDouble mController;
    WindowsDouble mWindows;
};

TEST_F(CombatTactics, AnUnreachableOnlyEnemyEndsTheTurnButNotTheCombat)
{
    gGameMap->setGridSize(64, 64, 2);
    gGameMap->fillPassable(0, true);
    gGameMap->fillPassable(1, true);
    CCharacter& fighterOne = fighter(1, {20, 20, 0}, KitSword);
    CCharacter& upstairs = fighter(2, {20, 22, 1}, KitSword);
    hostile(fighterOne, upstairs);
    fighterOne.mUnreachableTargets = {2};
    fighterOne.combatThinkTactics();
    EXPECT_TRUE(fighterOne.getCombatState().lostTurn);
    EXPECT_TRUE(fighterOne.isInCombat());

    // Nobody left to fight: the character leaves combat.
    CCharacter& alone = fighter(3, {30, 30, 0}, KitSword);
    alone.combatThinkTactics();
    EXPECT_FALSE(alone.isInCombat());
}

TEST_F(CombatTactics, ABowWithoutArrowsIsChosenAgainEachDecision)
{
    struct Case
    {
        const char* name;
        bool arrows;
        std::int32_t activeSlot;
    };
    for (const Case& c : {Case{"arrows in the pack", true, 6}, Case{"no arrows anywhere", false, 7}})
    {
        SCOPED_TRACE(c.name);
        CCharacter& archer = fighter(1, {20, 20, 0}, KitBow);
        CCharacter& target = fighter(2, {20, 23, 0}, KitSword);
        hostile(archer, target);
        archer.getEquipment()[7] = CInvItem(KitSword, 1);
        if (c.arrows)
            archer.getInventory().add(CInvItem(KitArrow, 5));
        archer.setActiveWeaponSlot(6);
        archer.setAP(10);
        // Weapon and shield were settled in an earlier decision.
        archer.mTargetChosen = true;
        archer.setCombatTarget(2);
        archer.mActionWeaponSelected = true;
        archer.mActionArmorSelected = true;
        archer.combatThinkTactics();
        EXPECT_EQ(archer.getActiveWeaponSlot(), c.activeSlot);
        for (CCharacter* placed : {&archer, &target})
            placed->clearUnits();
        CGC::get()->mCharacters.clear();
        gGameMap->clearAllOccupants();
        // The next case's bodies stand where these stood.
        mScene.mObjects.clear();
    }
}

TEST_F(CombatTactics, ABowTheReloadFindsNoArrowsForEndsTheTurn)
{
    // Arrows in the pack, but none of the kinds the reload looks for: the
    // bow stays empty, and the next step of the turn would meet it again.
    CCharacter& archer = fighter(1, {20, 20, 0}, KitBow);
    CCharacter& target = fighter(2, {20, 23, 0}, KitSword);
    hostile(archer, target);
    archer.getInventory().add(CInvItem(KitArrow, 5));
    archer.setActiveWeaponSlot(6);
    archer.setAP(10);
    archer.mTargetChosen = true;
    archer.setCombatTarget(2);
    archer.mActionWeaponSelected = true;
    archer.mActionArmorSelected = true;
    // It has already stepped to where it shoots from, and its profile
    // lets it choose an attack.
    archer.mSteppedBack = true;
    mController.loadCombatProfile("default");
    archer.combatThinkTactics();
    EXPECT_TRUE(archer.getCombatState().lostTurn);
    EXPECT_EQ(archer.getAP(), 10);
    EXPECT_EQ(queuedCommands(archer), CallLog{});
    EXPECT_TRUE(archer.isInCombat());
}

TEST_F(CombatTactics, ADoorOnTheWayCostsFourPointsWhetherItOpensOrNot)
{
    CCharacter& opener = fighter(1, {20, 20, 0}, KitSword);
    CCharacter& blocker = fighter(2, {21, 20, 0}, KitSword);
    (void)blocker;
    MapDoor* door = addTestDoor("21,20,0;");
    ASSERT_NE(door, nullptr);
    door->addToMapObjPersistentIdControl();
    FullMapPath route;
    route.addDoor(door->getPersistentIntId());
    struct Case
    {
        std::int32_t ap;
        bool done;
        std::int32_t apAfter;
    };
    for (const Case& c : {Case{3, false, 3}, Case{4, true, 0}})
    {
        SCOPED_TRACE(c.ap);
        opener.setAP(c.ap);
        EXPECT_EQ(combatTactics::followFirstChunk(opener, route, "CombatTacticsTest"), c.done);
        EXPECT_EQ(opener.getAP(), c.apAfter);
        EXPECT_FALSE(door->isOpen()) << "somebody stands in the door";
    }

    FullMapPath nowhere;
    nowhere.addDoor(door->getPersistentIntId() + 1000);
    opener.setAP(8);
    EXPECT_FALSE(combatTactics::followFirstChunk(opener, nowhere, "CombatTacticsTest"));
    EXPECT_EQ(opener.getAP(), 8);
    EXPECT_TRUE(mLog.contains("Warning: CombatTacticsTest - can't find a door " +
                              std::to_string(door->getPersistentIntId() + 1000) + "."));
}

TEST_F(CombatTactics, TheTurnOfAWalledInFighterEnds)
{
    CCharacter& boxed = fighter(1, {20, 20, 0}, KitSword);
    CCharacter& target = fighter(2, {30, 20, 0}, KitSword);
    hostile(boxed, target);
    for (std::int32_t dx = -1; dx <= 1; ++dx)
        for (std::int32_t dy = -1; dy <= 1; ++dy)
            if (dx != 0 || dy != 0)
                gGameMap->setTilePassable(20 + dx, 20 + dy, 0, false);
    boxed.setAP(10);
    // However often the step runs, the decision ends: the target is found
    // unreachable, then approached straight, then given up.
    for (std::int32_t step = 0; step < 5 && !boxed.getCombatState().lostTurn; ++step)
        boxed.combatThinkTactics();
    EXPECT_TRUE(boxed.getCombatState().lostTurn);
    EXPECT_TRUE(boxed.isInCombat());
}

TEST_F(CombatTactics, AWormLeavesATargetOnAnotherFloorForTheNext)
{
    gGameMap->setGridSize(64, 64, 2);
    gGameMap->fillPassable(0, true);
    gGameMap->fillPassable(1, true);
    CCharacter& worm = fighter(1, {20, 20, 0}, KitClaw);
    worm.setCreatureType(5);
    CCharacter& upstairs = fighter(2, {20, 21, 1}, KitSword);
    CCharacter& below = fighter(3, {20, 30, 0}, KitSword);
    hostile(worm, upstairs);
    hostile(worm, below);
    // The one upstairs matters more.
    worm.mPerTargetPriorities = {{2, 100}, {3, 1}};
    Con::evaluateText("function getEnemyPriority() { return $pri_victim::perTargetPriority; }");
    worm.setAP(10);
    worm.combatWormThinkTactics();
    EXPECT_EQ(worm.mUnreachableTargets, std::vector<std::int32_t>{2});
    EXPECT_EQ(worm.getCombatTarget(), &below);
}

TEST_F(CombatTactics, APlantNeverMoves)
{
    CCharacter& plant = fighter(1, {20, 20, 0}, KitClaw);
    plant.setCreatureType(6);
    CCharacter& far = fighter(2, {20, 30, 0}, KitSword);
    hostile(plant, far);
    plant.setAP(10);
    for (std::int32_t step = 0; step < 3 && !plant.getCombatState().lostTurn; ++step)
        plant.combatPlantThinkTactics();
    EXPECT_TRUE(plant.getCombatState().lostTurn);
    EXPECT_FALSE(plant.hasCmdOfCategory(unitCmd::CategoryMovement));
    EXPECT_TRUE(plant.getMovePath().empty());
    EXPECT_EQ(plant.getGridPos(), (TilePos{20, 20, 0}));
}

TEST_F(CombatTactics, ATargetGoneMidTurnIsReplaced)
{
    CCharacter& fighterOne = fighter(1, {20, 20, 0}, KitSword);
    CCharacter& enemy = fighter(2, {20, 21, 0}, KitSword);
    hostile(fighterOne, enemy);
    fighterOne.setAP(10);
    fighterOne.mTargetChosen = true;
    fighterOne.setCombatTarget(99);
    fighterOne.combatThinkTactics();
    EXPECT_EQ(fighterOne.getCombatTarget(), &enemy);
}

// Seeded stand-in for the runtime generator: a fixed linear congruential
// sequence, so the count below is the same on every run.
std::uint32_t gRetreatSeed = 12345;
std::int32_t seededDraw()
{
    gRetreatSeed = gRetreatSeed * 1103515245u + 12345u;
    return std::int32_t((gRetreatSeed >> 16) & 0x7fff);
}

TEST_F(CombatTactics, TwoEqualStraightEscapesAreEachTakenAboutHalfTheTime)
{
    CCharacter& runner = fighter(1, {20, 20, 0}, KitSword);
    CCharacter& chaser = fighter(2, {19, 19, 0}, KitSword);
    runner.setCombatTarget(chaser.getID());
    gRetreatSeed = 12345;
    CRandomSystem::setSource(&seededDraw);
    std::int32_t east = 0;
    std::int32_t north = 0;
    for (std::int32_t i = 0; i < 400; ++i)
    {
        runner.combatFindRetreatDir();
        east += runner.mRetreatDir == 2;
        north += runner.mRetreatDir == 0;
    }
    CRandomSystem::setSource(nullptr);
    EXPECT_EQ(east + north, 400);
    EXPECT_GT(east, 160);
    EXPECT_GT(north, 160);
    EXPECT_FALSE(runner.mCornered);
    EXPECT_EQ(runner.getFreeSpace(2), 5);
}

TEST_F(CombatTactics, RetreatDirections)
{
    struct Case
    {
        const char* name;
        TilePos chaser;
        std::vector<TilePoint> walls;
        std::int32_t direction;
    };
    const Case cases[] = {
        {"straight away", {20, 19, 0}, {}, 0},
        {"straight away, second tile blocked: the best run", {20, 19, 0}, {{20, 22}}, 2},
        {"diagonal, one side blocked", {19, 19, 0}, {{21, 20}}, 0},
        {"diagonal, the longer run", {19, 19, 0}, {{20, 23}}, 2},
    };
    CCharacter& runner = fighter(1, {20, 20, 0}, KitSword);
    CCharacter& chaser = fighter(2, {19, 19, 0}, KitSword);
    runner.setCombatTarget(chaser.getID());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gGameMap->fillPassable(0, true);
        for (const TilePoint& wall : c.walls)
            gGameMap->setTilePassable(wall.x, wall.y, 0, false);
        chaser.setGridPosRaw(c.chaser);
        // Where the choice is drawn, the draw picks the first candidate.
        ScriptedRandom draws({0, 0});
        runner.combatFindRetreatDir();
        EXPECT_EQ(runner.mRetreatDir, c.direction);
    }
}
} // namespace combat_tactics_test

namespace combat_tactics_test
{
// The AI steps of two fighters drive the turns on: every turn ends within
// the watchdog's 200 steps and the next one opens. The test stands in for
// the units: a walk ends at once on its last tile, other orders are done.
TEST_F(CombatTactics, TheStepsOfTwoFightersPassTheTurnsOn)
{
    CCharacter& west = fighter(1, {10, 10, 0}, KitSword);
    CCharacter& east = fighter(2, {30, 14, 0}, KitSword);
    hostile(west, east);
    hostile(east, west);
    for (CCharacter* placed : {&west, &east})
        placed->setAllowedUsageModeForSlot(6);
    CGC* controller = CGC::get();
    controller->mInCombat = true;
    controller->mCombatTurn.mTurnNumber = 1;
    controller->mCombatTurn.start();
    ASSERT_NE(controller->mCombatTurn.mCurrentCharId, -1);
    std::int32_t stepsThisTurn = 0;
    std::int32_t turn = controller->mCombatTurn.mTurnNumber;
    for (std::int32_t step = 0; step < 2000 && controller->mCombatTurn.mTurnNumber < turn + 4; ++step)
    {
        auto* acting = findCharacter(controller->mCombatTurn.mCurrentCharId, CCharacterCommon::Alive);
        ASSERT_NE(acting, nullptr);
        acting->combatAiUpdate();
        for (CCharacter* fighterOf : {&west, &east})
        {
            if (!fighterOf->getMovePath().empty())
            {
                const TilePoint end = fighterOf->getMovePath().back();
                fighterOf->setPos({end.x, end.y, 0}, false);
                fighterOf->getMovePath().clear();
            }
            fighterOf->clearCmds();
        }
        if (controller->mCombatTurn.mTurnNumber != turn)
        {
            turn = controller->mCombatTurn.mTurnNumber;
            stepsThisTurn = 0;
        }
        ASSERT_LE(++stepsThisTurn, 200) << "turn " << turn;
    }
    EXPECT_GE(controller->mCombatTurn.mTurnNumber, 4);
    EXPECT_EQ(west.getTileDistToChar(east), 1) << "they walked up to each other";
    EXPECT_TRUE(west.isInCombat());
    EXPECT_TRUE(east.isInCombat());
}
} // namespace combat_tactics_test

namespace combat_tactics_test
{
// The player's attack order from the play view goes into the target the
// tactics act on: the controlled character's next decision swings at it,
// or drops an order the weapon cannot reach.
TEST_F(CombatTactics, ThePlayersAttackOrderIsCarriedOutOrDropped)
{
    struct Case
    {
        const char* name;
        TilePos enemyAt;
        bool orderTheCharacter;
        TilePos orderedTile;
        std::int32_t direction;
        bool attacks;
    };
    const Case cases[] = {
        {"an enemy beside", {20, 21, 0}, true, {-1, -1, -1}, 0, true},
        {"an enemy out of reach", {20, 25, 0}, true, {-1, -1, -1}, 0, false},
        {"the enemy's tile", {21, 20, 0}, false, {21, 20, 0}, 2, true},
        {"a tile out of reach", {20, 21, 0}, false, {23, 23, 0}, 1, false},
    };
    CGC* controller = CGC::get();
    std::int32_t id = 1;
    std::int32_t across = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case fights on its own stretch of the map, away from the
        // bodies of the cases before it.
        const auto shifted = [&](TilePos tile)
        {
            if (tile.x >= 0)
                tile.y += across;
            return tile;
        };
        CCharacter& player = fighter(id++, shifted({20, 20, 0}), KitSword, true);
        CCharacter& enemy = fighter(id++, shifted(c.enemyAt), KitSword);
        player.setAllowedUsageModeForSlot(6);
        player.setSlotUsageMode(6, KitRegular);
        player.setAP(10);
        controller->mControlledCharId = player.getID();

        player.setAttackTarget(c.orderTheCharacter ? &enemy : nullptr, shifted(c.orderedTile));
        EXPECT_EQ(player.getCombatTarget(), c.orderTheCharacter ? &enemy : nullptr);
        EXPECT_EQ(player.mTargetTile, shifted(c.orderedTile));
        EXPECT_EQ(player.mAreaAttackDir, c.direction);

        player.combatThinkTactics();
        EXPECT_EQ(player.getAP(), c.attacks ? 7 : 10) << "a regular swing costs 3";
        EXPECT_EQ(player.getCmdCount() > 0, c.attacks);
        if (!c.attacks)
        {
            EXPECT_EQ(player.getCombatTarget(), nullptr);
            EXPECT_EQ(player.mTargetTile, (TilePos{-1, -1, -1}));
            EXPECT_EQ(player.mAreaAttackDir, 0);
        }
        player.clearCmds();
        controller->mControlledCharId = -1;
        across += 10;
    }
}
// An archer whose shot at its target would pass through a friend does not
// loose it: the target is set aside and another chosen, or the archer
// moves. With the line clear it shoots.
TEST_F(CombatTactics, AnArcherDoesNotShootThroughAFriend)
{
    Con::setVariableText("$ammo_id_regular", std::to_string(KitArrow).c_str());
    for (const bool friendInTheWay : {true, false})
    {
        SCOPED_TRACE(friendInTheWay ? "a friend in the way" : "the line clear");
        CCharacter& archer = fighter(1, {20, 20, 0}, KitBow);
        CCharacter& target = fighter(2, {20, 24, 0}, KitSword);
        CCharacter& ally = fighter(3, friendInTheWay ? TilePos{20, 22, 0} : TilePos{23, 20, 0}, KitSword);
        // Rays of sight pass through bodies, as the weapons' lines do in the
        // game: only the tile the friend stands on tells it is in the way.
        mScene.mObjects.pop_back();
        hostile(archer, target);
        archer.getInventory().add(CInvItem(KitArrow, 5));
        archer.setActiveWeaponSlot(6);
        archer.setAP(10);
        archer.mTargetChosen = true;
        archer.setCombatTarget(2);
        archer.mActionWeaponSelected = true;
        archer.mActionArmorSelected = true;
        archer.mSteppedBack = true;
        mController.loadCombatProfile("default");
        archer.combatThinkTactics();
        const bool setAside = std::find(archer.mUnreachableTargets.begin(), archer.mUnreachableTargets.end(),
                                        2) != archer.mUnreachableTargets.end();
        EXPECT_EQ(setAside, friendInTheWay);
        EXPECT_EQ(archer.getCurrentAttack() != nullptr, !friendInTheWay);
        for (CCharacter* placed : {&archer, &target, &ally})
            placed->clearUnits();
        CGC::get()->mCharacters.clear();
        gGameMap->clearAllOccupants();
        mScene.mObjects.clear();
    }
    Con::setVariableText("$ammo_id_regular", "");
}

// A bow is loaded for a shot the archer looses, and only then: loaded or
// empty, with the foe in line it loads and shoots; with the foe behind a
// body that is nobody's (the rays meet it, the map's tiles do not tell of
// it) it neither loads nor shoots and sets the foe aside. Two foes both out
// of line cost no loading either (it once loaded for every foe it tried).
TEST_F(CombatTactics, ABowIsLoadedOnlyForAShotTheArcherLooses)
{
    Con::setVariableText("$ammo_id_regular", std::to_string(KitArrow).c_str());
    struct Case
    {
        const char* name;
        std::int32_t loaded;
        bool walled;
        bool secondFoe;
    };
    const Case cases[] = {
        {"loaded, the foe in line", 3, false, false},
        {"empty, the foe in line", 0, false, false},
        {"loaded, the foe out of line", 3, true, false},
        {"empty, the foe out of line", 0, true, false},
        {"loaded, two foes out of line", 3, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCharacter& archer = fighter(1, {20, 20, 0}, KitBow);
        CCharacter& target = fighter(2, {20, 24, 0}, KitSword);
        hostile(archer, target);
        std::vector<CCharacter*> placed = {&archer, &target};
        if (c.secondFoe)
        {
            CCharacter& other = fighter(4, {22, 24, 0}, KitSword);
            hostile(archer, other);
            placed.push_back(&other);
        }
        std::vector<std::unique_ptr<SightBody>> walls;
        if (c.walled)
            for (const TilePos& tile : {TilePos{20, 22, 0}, TilePos{21, 22, 0}})
            {
                walls.push_back(std::make_unique<SightBody>());
                walls.back()->standOn(tile);
                mScene.mObjects.push_back(walls.back().get());
            }
        archer.getInventory().add(CInvItem(KitArrow, 5));
        if (c.loaded > 0)
        {
            ASSERT_EQ(archer.reloadWeapon(CInvItem(KitArrow, c.loaded), 6, false), c.loaded);
        }
        archer.setActiveWeaponSlot(6);
        archer.setAP(10);
        archer.mTargetChosen = true;
        archer.setCombatTarget(2);
        archer.mActionWeaponSelected = true;
        archer.mActionArmorSelected = true;
        archer.mSteppedBack = true;
        mController.loadCombatProfile("default");

        archer.combatThinkTactics();
        const auto setAside = [&archer](std::int32_t id)
        {
            return std::find(archer.mUnreachableTargets.begin(), archer.mUnreachableTargets.end(), id) !=
                   archer.mUnreachableTargets.end();
        };
        // A loading takes its arrows from the pack.
        EXPECT_EQ(archer.getInventoryAmmoCount(nullptr) < 5, !c.walled) << "a loading";
        EXPECT_EQ(archer.getCurrentAttack() != nullptr, !c.walled) << "a shot";
        EXPECT_EQ(setAside(2), c.walled);
        if (c.secondFoe)
        {
            EXPECT_TRUE(setAside(4));
        }
        if (c.walled)
        {
            EXPECT_EQ(archer.getEquipment()[6].getLoadedAmmo().count, c.loaded) << "the bow as it was";
        }
        else
        {
            EXPECT_GT(archer.getEquipment()[6].getLoadedAmmo().count, 0) << "an arrow on the string";
        }
        for (CCharacter* character : placed)
            character->clearUnits();
        CGC::get()->mCharacters.clear();
        gGameMap->clearAllOccupants();
        mScene.mObjects.clear();
    }
    Con::setVariableText("$ammo_id_regular", "");
}

} // namespace combat_tactics_test
