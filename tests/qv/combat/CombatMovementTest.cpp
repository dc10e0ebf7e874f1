/*
 * Checks where fighters go before they attack: spear fighters keeping their distance, archers
 * looking for a firing tile, and worms burrowing. The move methods return true when the character
 * stays where it is. They return false both when a move was queued and when the target was given
 * up as unreachable, so tests also look at the path, the commands and the unreachable list. For
 * combatMove, facing() must run after both fighters are placed, because it stores their distance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "combatKitGame.h"
#include "console/runtime/consoleVariables.h"
#include "qv/pathfinder2.h"

namespace combat_movement_test
{
using namespace test;

class CombatMovement : public CombatKitGame
{
protected:
    // The kit attacks must be in place before the shot's chance function is replaced. That
    // function returns a script variable, so a test sets the archer's chance directly; an empty
    // variable counts as 0.
    CombatMovement()
    {
        useKitAttacks();
        CPathfinder2::get()->init(64, 64);
        CombatProfile profile;
        profile.name = "aiMoveProfile";
        profile.minRangedDistance = 2;
        CGC::get()->mCombatProfiles.push_back(profile);
        Con::evaluateText("function aiMoveThc() { return $aiMoveThc + 0; }");
        CGC::get()->mAttacks[KitShot].thcFunction = "aiMoveThc";
    }
    // The variable is a script global and would carry its chance over into later tests.
    ~CombatMovement() override { Con::setVariableText("$aiMoveThc", ""); }

    /// The mover's facts about its target, as the tactics note them.
    static void facing(CCharacter& mover, CCharacter& target, bool meleeOnly)
    {
        mover.setCombatTarget(target.getID());
        mover.mTargetMeleeOnly = meleeOnly;
        mover.mTargetUnarmed = false;
        mover.mTargetDistance = mover.getTileDistToChar(target);
        mover.setCombatProfile("aiMoveProfile");
        // As an equip sets it: the weapon's first attack is the hand's mode.
        mover.setAllowedUsageModeForSlot(6);
    }
    // A move may show up as a path already laid out or as a movement command still in the queue,
    // so either one counts.
    static bool queuedAMove(CCharacter& mover)
    {
        return !mover.getMovePath().empty() || mover.hasCmdOfCategory(unitCmd::CategoryMovement);
    }
    static bool unreachable(const CCharacter& mover, const CCharacter& target)
    {
        return std::find(mover.mUnreachableTargets.begin(), mover.mUnreachableTargets.end(),
                         target.getID()) != mover.mUnreachableTargets.end();
    }

    ControllerDouble mController;
    WindowsDouble mWindows;
};

TEST_F(CombatMovement, ASpearFighterStepsBackOnceAndThenStays)
{
    CCharacter& spear = fighter(1, {20, 20, 0}, KitSpear);
    CCharacter& swordsman = fighter(2, {20, 22, 0}, KitSword);
    facing(spear, swordsman, true);
    // Two points pay one step back, and then no attack is left.
    spear.setAP(2);
    EXPECT_FALSE(spear.combatMove());
    // This flag is what limits the fighter to one step back. The first call returns false because
    // it moved; the later ones return true, which means it stays.
    EXPECT_TRUE(spear.mSteppedBack);
    EXPECT_TRUE(spear.combatMove());
    EXPECT_TRUE(spear.combatMove());
}

TEST_F(CombatMovement, ASpearFighterInAmbushWalksToItsWaitingTile)
{
    // Six tiles east of a swordsman who fights only in melee, with points
    // for this turn's walk but not for the walk, a step back and the thrust:
    // it waits on the farthest tile from which next turn's points reach the
    // attack position (two tiles short of the swordsman) and still attack.
    struct Case
    {
        std::int16_t maxAp;
        TilePoint waiting;
    };
    // The attack position is {23, 20}. With 7 points a turn, one step and the thrust still fit, so
    // the fighter waits one tile before it at {22, 20}. With 6 they do not, so it walks to {23,
    // 20} itself.
    for (const Case& c : {Case{7, {22, 20}}, Case{6, {23, 20}}})
    {
        SCOPED_TRACE(c.maxAp);
        CharacterItemFacts& armour = item(KitArmour, ItemType::Armour);
        // The maximum is set through the armour's limit, and the assertion below confirms that it
        // took effect before the walk is judged.
        armour.apLimit = c.maxAp;
        armour.protecting = true;
        CCharacter& spear = fighter(1, {20, 20, 0}, KitSpear);
        CCharacter& swordsman = fighter(2, {25, 20, 0}, KitSword);
        spear.getEquipment()[CCharacterCommon::ArmourSlot] = CInvItem(KitArmour, 1);
        ASSERT_EQ(spear.getMaxAP(), c.maxAp);
        facing(spear, swordsman, true);
        spear.setAP(c.maxAp);
        EXPECT_FALSE(spear.combatMove());
        ASSERT_FALSE(spear.getMovePath().empty());
        EXPECT_EQ(spear.getMovePath().back(), c.waiting);
        // Waiting for the next turn is a plan, so it must not be recorded as a lost turn.
        EXPECT_FALSE(spear.getCombatState().lostTurn);
        // The next case puts the same ids on the same tiles. Units, characters, tile occupants and
        // scene objects all have to go first, or the old bodies would still be in the way.
        for (CCharacter* placed : {&spear, &swordsman})
            placed->clearUnits();
        CGC::get()->mCharacters.clear();
        gGameMap->clearAllOccupants();
        mScene.mObjects.clear();
    }
}

TEST_F(CombatMovement, AnImmobilisedArcherStays)
{
    CCharacter& archer = fighter(1, {20, 20, 0}, KitBow);
    CCharacter& target = fighter(2, {20, 30, 0}, KitSword);
    facing(archer, target, true);
    archer.setAP(10);
    // The chance variable is empty here and counts as 0, and the points would pay for a walk, so
    // the immobilisation is what keeps the archer in place.
    archer.setImmobilizedTurns(1);
    EXPECT_TRUE(archer.combatMove());
    EXPECT_FALSE(queuedAMove(archer));
}

TEST_F(CombatMovement, AGoodEnoughChanceKeepsTheArcherWhereItIs)
{
    struct Case
    {
        const char* chance;
        bool stays;
    };
    // The chance needed to stay is 35: at exactly 35 the archer keeps its tile, at 34 it queues a
    // move.
    for (const Case& c : {Case{"35", true}, Case{"34", false}})
    {
        SCOPED_TRACE(c.chance);
        CCharacter& archer = fighter(1, {20, 20, 0}, KitBow);
        CCharacter& target = fighter(2, {20, 24, 0}, KitSword);
        // A swordsman beside the archer threatens its own tile, so the
        // search for a firing tile does not end on it.
        CCharacter& guard = fighter(3, {21, 20, 0}, KitSword);
        facing(archer, target, true);
        archer.mEnemyList = {{2, 0.0f}, {3, 0.0f}};
        archer.setAP(10);
        archer.getEquipment()[6].setLoadedAmmo(CInvItem(KitArrow, 5));
        Con::setVariableText("$aiMoveThc", c.chance);
        EXPECT_EQ(archer.combatMove(), c.stays);
        EXPECT_EQ(queuedAMove(archer), !c.stays);
        // Leaving for a better tile does not mean giving up the target, so it must not be listed
        // as unreachable.
        EXPECT_FALSE(unreachable(archer, target));
        for (CCharacter* placed : {&archer, &target, &guard})
            placed->clearUnits();
        CGC::get()->mCharacters.clear();
        gGameMap->clearAllOccupants();
        // The next case's bodies stand where these stood.
        mScene.mObjects.clear();
    }
}

TEST_F(CombatMovement, WithoutTwoPointsNoFiringTileIsFound)
{
    CCharacter& archer = fighter(1, {20, 20, 0}, KitBow);
    CCharacter& target = fighter(2, {20, 24, 0}, KitSword);
    facing(archer, target, true);
    // A chance of 10 is too low to stay, but one point does not pay for a step. The call returns
    // false without a move and lists the target as unreachable.
    archer.setAP(1);
    Con::setVariableText("$aiMoveThc", "10");
    EXPECT_FALSE(archer.combatMove());
    EXPECT_TRUE(unreachable(archer, target));
    EXPECT_FALSE(queuedAMove(archer));
}

TEST_F(CombatMovement, WithoutAProfileAnArcherKeepsTwoTiles)
{
    // The profile from the constructor is removed and an unknown name is set, so the distance has
    // to come from the default. The target stands exactly two tiles away, and the chance of 50
    // gives no other reason to move.
    CGC::get()->mCombatProfiles.clear();
    CCharacter& archer = fighter(1, {20, 20, 0}, KitBow);
    CCharacter& target = fighter(2, {20, 22, 0}, KitSword);
    facing(archer, target, true);
    archer.setCombatProfile("aiMoveMissing");
    archer.setAP(10);
    Con::setVariableText("$aiMoveThc", "50");
    EXPECT_TRUE(archer.combatMove()) << "two tiles are enough";
    EXPECT_TRUE(
        mLog.contains("Warning: CCharacter::combatMove - character has wrong combat profile. Can't find the "
                      "aiMoveMissing profile."));
}

TEST_F(CombatMovement, HeightAddsRange)
{
    struct Case
    {
        std::int32_t ownFloor;
        std::int32_t targetFloor;
        std::int32_t bonus;
    };
    // Each floor above the target adds 5, so 3 floors give 15. The bonus stops at 25, which 9
    // floors would exceed with 45. Standing level or lower gives 0, never a penalty.
    const Case cases[] = {{3, 0, 15}, {9, 0, 25}, {0, 3, 0}, {2, 2, 0}, {5, 4, 5}};
    CCharacter& climber = add(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ownFloor);
        climber.setGridPosRaw({1, 1, c.ownFloor});
        EXPECT_EQ(climber.getElevationBonus(c.targetFloor), c.bonus);
    }
}

TEST_F(CombatMovement, AWormInReachStaysAndOneWithoutAWayGivesUp)
{
    CCharacter& worm = fighter(1, {20, 20, 0}, KitClaw);
    worm.setCreatureType(5);
    CCharacter& near = fighter(2, {20, 21, 0}, KitSword);
    worm.setCombatTarget(near.getID());
    worm.setAllowedUsageModeForSlot(6);
    worm.setAP(6);
    EXPECT_TRUE(worm.combatWormMove());
    EXPECT_EQ(worm.getCmdCount(), 0u);

    // Points for the bite alone: no tile toward the far target is in budget.
    CCharacter& far = fighter(3, {10, 10, 0}, KitSword);
    // The modifier is cleared first so that getMaxAP returns the unmodified maximum; the
    // difference then brings it to exactly 3. With a maximum of 10, for example, the modifier
    // becomes -7.
    worm.setMaxApMod(0);
    worm.setMaxApMod(3 - worm.getMaxAP());
    worm.setCombatTarget(far.getID());
    EXPECT_FALSE(worm.combatWormMove());
    EXPECT_TRUE(unreachable(worm, far));
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::combatWormMove - can't find tile to go."));
    EXPECT_EQ(worm.getCmdCount(), 0u);
}

TEST_F(CombatMovement, AWormBurrowsTowardItsEnemy)
{
    CCharacter& worm = fighter(1, {20, 20, 0}, KitClaw);
    worm.setCreatureType(5);
    CCharacter& target = fighter(2, {20, 26, 0}, KitSword);
    worm.setCombatTarget(target.getID());
    EXPECT_FALSE(worm.combatWormMove());
    // Burrowing is queued as an animated teleport, not as a path or a movement command. Parameters
    // 10 and 11 hold the goal tile.
    const unitCmd* burrow =
        worm.findCmd(unitCmd::CodeTeleportAnimated, unitCmd::CategoryOther, unitCmd::ReservedKey);
    ASSERT_NE(burrow, nullptr);
    EXPECT_EQ(burrow->getParam(14), 2);
    const TilePoint goal{burrow->getParam(10), burrow->getParam(11)};
    // A sum of exactly 1 allows only the four straight neighbours of the target, not the diagonal
    // ones or its own tile.
    EXPECT_EQ(std::abs(goal.x - 20) + std::abs(goal.y - 26), 1) << "beside the target";
    // The command also carries the distance, counted as columns plus rows. A goal of {20, 25}
    // would give 0 + 5 = 5, and {19, 26} would give 1 + 6 = 7.
    EXPECT_EQ(burrow->getParam(31), std::abs(goal.x - 20) + std::abs(goal.y - 20));
}
} // namespace combat_movement_test
