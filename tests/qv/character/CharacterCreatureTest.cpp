/*
 * Checks what depends on a character's creature type and on its place in a party. The first half
 * covers allowed effects, movement, view and the scripted sight distance. The second covers
 * formation, reactions, idle animation, snapshots and action points. Characters made with add are
 * known to the game and can be found as party members, while those declared as locals serve for
 * checks that need no one else.
 */
#include <gtest/gtest.h>

#include "../../krn_common/testCharacter.h"
#include "characterFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "qv/units/rtsUnit.h"
#include "support/logCapture.h"

namespace
{
using CharacterCreature = test::CharacterGame;

// Lists the effects from 4 to 30 that the character accepts, so that one comparison covers a whole
// creature type. Effect 28 is left out because it is not a known effect and draws a warning, which
// a test below checks separately.
std::vector<std::int32_t> allowedEffects(const CCharacter& character)
{
    std::vector<std::int32_t> allowed;
    for (std::int32_t effect = 4; effect <= 30; ++effect)
        if (effect != 28 && character.creatureIsAttackEffectApplicable(effect))
            allowed.push_back(effect);
    return allowed;
}

TEST_F(CharacterCreature, AttackEffectsByCreatureType)
{
    CCharacter character;
    character.setCreatureType(6);
    EXPECT_EQ(allowedEffects(character),
              (std::vector<std::int32_t>{5, 10, 17, 18, 19, 20, 24, 25, 26, 29, 30}));
    character.setCreatureType(5);
    // Type 5 accepts what type 6 does, and also 4 and 22.
    EXPECT_EQ(allowedEffects(character),
              (std::vector<std::int32_t>{4, 5, 10, 17, 18, 19, 20, 22, 24, 25, 26, 29, 30}));
    character.setCreatureType(1);
    // Against type 6 this list lacks 26 and 29.
    EXPECT_EQ(allowedEffects(character), (std::vector<std::int32_t>{5, 10, 17, 18, 19, 20, 24, 25, 30}));
    character.setCreatureType(0);
    // Type 0 accepts an effect number that does not exist, so the number is not checked for that
    // type.
    EXPECT_TRUE(character.creatureIsAttackEffectApplicable(99));
    character.setCreatureType(9);
    test::LogCapture log;
    EXPECT_FALSE(character.creatureIsAttackEffectApplicable(28));
    EXPECT_TRUE(log.contains(
        "Warning: CCharacter::creatureIsAttackEffectApplicable - unknown attack effect type 28."));
    // One past the last known type. The answers are fallbacks and differ by question, so they
    // cannot be replaced by one common default.
    character.setCreatureType(10);
    EXPECT_FALSE(character.creatureIsBolasApplicable());
    EXPECT_TRUE(character.creatureIsPoisonApplicable());
    EXPECT_TRUE(character.creatureIsRunningFromFire());
    EXPECT_FALSE(character.creatureIsWalkingOnly());
    EXPECT_TRUE(log.contains("Warning: CCharacter::creatureIsWalkingOnly - unknown creature type 10."));
}

// Checks the yes-or-no questions for each creature type from 0 to 9, and how party membership
// changes the walking rule.
TEST_F(CharacterCreature, CreatureTestsByType)
{
    CCharacter& pc = add(1, true, 3);
    CCharacter& specter = add(2, false, 3);
    specter.setCreatureType(4);
    EXPECT_FALSE(specter.creatureIsWalkingOnly()) << "a specter in the party may run";
    // Moving to party 8 separates the specter from the player character in party 3, which makes it
    // walk.
    specter.setPartyID(8);
    EXPECT_TRUE(specter.creatureIsWalkingOnly());
    EXPECT_FALSE(pc.creatureIsWalkingOnly());
    // Indexed by creature type: 0, 3, 4, 7, 8 and 9 can be pushed, and only 0 and 5 can be
    // poisoned.
    const std::int32_t pushable[] = {1, 0, 0, 1, 1, 0, 0, 1, 1, 1};
    const std::int32_t poisonable[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    for (std::int32_t type = 0; type <= 9; ++type)
    {
        specter.setCreatureType(type);
        EXPECT_EQ(specter.creatureIsPushApplicable(), pushable[type] == 1) << type;
        EXPECT_EQ(specter.creatureIsPoisonApplicable(), poisonable[type] == 1) << type;
        EXPECT_EQ(specter.creatureIsRunningFromFire(), type != 5 && type != 6) << type;
        EXPECT_EQ(specter.creatureIsBolasApplicable(), type == 0) << type;
    }
}

TEST_F(CharacterCreature, MovementAndViewValues)
{
    CCharacter character;
    EXPECT_EQ(character.getMoveCostFactor(), 1);
    character.getCombatState().immobilizedTurns = 2;
    EXPECT_EQ(character.getMoveCostFactor(), 1000);
    character.getCombatState().crippledTurns = 1;
    // The immobilised turns are still set, so 2 in place of 1000 shows which state wins.
    EXPECT_EQ(character.getMoveCostFactor(), 2) << "crippling is tested first";

    // The angle grows by 5 a point, from 75 at 1 to 100 at 6 and 120 at 10. A base of 12 gives no
    // more than 10 does.
    const std::pair<std::int32_t, float> angles[] = {{1, 75.0f}, {10, 120.0f}, {12, 120.0f}, {6, 100.0f}};
    for (const auto& [perception, angle] : angles)
    {
        character.getStatEntry(3)->base = perception;
        // The base was written directly, so the values derived from it have to be worked out again
        // before they are read.
        character.recalcStats();
        EXPECT_EQ(character.getViewAngle(), angle) << perception;
    }
}

// Counts the script's runs to show that a sight distance is reused until the perception changes.
TEST_F(CharacterCreature, SightDistanceIsEvaluatedOncePerPerception)
{
    Con::evaluateText(
        "$sightCalls = 0;"
        "function getSightDist(%perception, %key) { $sightCalls++; return %perception * 2 @ \"\"; }");
    CConverter::get()->addCreatureType(0, "Human", "humanoid");
    CCharacter character;
    character.getStatEntry(3)->base = 4;
    character.recalcStats();
    EXPECT_EQ(character.getSightDistGrid(), 8);
    // The same perception again: the stored 8 is returned and the counter below stays at 1.
    EXPECT_EQ(character.getSightDistGrid(), 8);
    EXPECT_EQ(Con::getVariableInt("$sightCalls"), 1);
    character.getStatEntry(3)->base = 6;
    character.recalcStats();
    EXPECT_EQ(character.getSightDistGrid(), 12);
    EXPECT_EQ(Con::getVariableInt("$sightCalls"), 2);

    character.setCreatureType(7);
    // The new perception forces a fresh evaluation. With 6 the stored value would answer, and the
    // missing type would go unnoticed.
    character.getStatEntry(3)->base = 7;
    character.recalcStats();
    test::LogCapture log;
    EXPECT_EQ(character.getSightDistGrid(), 12) << "the old value stays";
    EXPECT_TRUE(log.contains("Warning: CCharacter::getSightDistGrid - failed to find a creature type 7."));
}

TEST_F(CharacterCreature, ACreatureKeyReachesTheSightScriptAsItsArgument)
{
    Con::evaluateText(
        "$sightKey = \"\"; $keyRan = 0;"
        "function getSightDist(%perception, %key) { $sightKey = %key; return %perception + 1; }");
    // A space, a closing bracket followed by a statement, and quotes: each would change the
    // meaning of a call put together as text.
    const char* keys[] = {"Big Rat", "x); $keyRan = 1; (", "\"quoted\""};
    std::int32_t type = 40;
    for (const char* key : keys)
    {
        CConverter::get()->addCreatureType(type, "Kind", key);
        CCharacter character;
        // The increment comes after the type is registered and assigned, so each key gets an id of
        // its own. The new character in each pass has no sight distance stored yet.
        character.setCreatureType(type++);
        character.getStatEntry(3)->base = 5;
        character.recalcStats();
        EXPECT_EQ(character.getSightDistGrid(), 6) << key;
        EXPECT_EQ(std::string(Con::getVariableText("$sightKey")), key);
    }
    EXPECT_EQ(Con::getVariableInt("$keyRan"), 0) << "a key is never run as code";
}

TEST_F(CharacterCreature, CombatTargets)
{
    CCharacter character;
    character.getCombatTargets() = {{4, 0}, {6, 0}, {4, 0}};
    // Removes the first match only and keeps the order: 4, 6, 4 becomes 6, 4.
    character.removeCombatTarget(4);
    EXPECT_EQ(character.getCombatTargetIds(), (std::vector<std::int32_t>{6, 4}));
    character.removeCombatTarget(9);
    EXPECT_EQ(character.getCombatTargetIds().size(), 2u);
}
} // namespace

namespace
{
using CharacterParty = test::CharacterGame;

// Checks who counts as a fellow party member, and where followers end up when their shadow-follow
// command is finished.
TEST_F(CharacterParty, FormationAndFollowEnd)
{
    test::TestMap map;
    CCharacter& leader = add(1, true, 4);
    CCharacter& first = add(2, false, 4);
    CCharacter& second = add(3, false, 4);
    CCharacter& dead = add(5, false, 4);
    // Without hit points this member is left out of the party list below. The next character is
    // left out because it belongs to party 9.
    dead.setHP(0);
    add(6, false, 9);
    CGC::get()->mControlledCharId = 1;
    EXPECT_EQ(leader.getOtherPartyMembers(&leader), (std::vector<CCharacter*>{&first, &second}));
    // Places are counted from 0 among the followers, and the leader has none, hence -1.
    EXPECT_EQ(second.getFormationIndex(), 1);
    EXPECT_EQ(leader.getFormationIndex(), -1);

    // The leader faces +y near the map's lower edge: the places behind it
    // are one and two tiles further down.
    RTSUnit unit;
    unit.mCharId = 1;
    MatrixF at(true);
    // Tile 32 lies at the world's zero, so x -2.5 is tile 29 and y -30.5 is tile 1. The places
    // behind the leader are then y 0 and y -1, the second off the map.
    at.setPosition(Point3F(-2.5f, -30.5f, 0.0f));
    unit.setTransform(at);
    leader.setClientUnit(&unit);
    // Opens the one tile the first follower should reach, on the leader's floor.
    gGameMap->setTilePassable(32 - 3, 0, leader.getFloor(), true);
    first.setGridPosRaw({0, 0, 1});
    first.addCmd(unitCmd(unitCmd::CodeShadowFollow, unitCmd::CategoryMovement));
    // Taking the finished command off the queue is what puts the follower on its place.
    first.popFirstCmd();
    EXPECT_EQ(first.getGridPos(), (TilePos{32 - 3, 0, 1}));

    // The second place lies past the map's edge and no tile near the places
    // is free: the follower stays.
    second.setGridPosRaw({5, 5, 0});
    test::LogCapture log;
    second.addCmd(unitCmd(unitCmd::CodeShadowFollow, unitCmd::CategoryMovement));
    second.popFirstCmd();
    EXPECT_EQ(second.getGridPos(), (TilePos{5, 5, 0}));
    EXPECT_TRUE(
        log.contains("Warning: RTSUnit::getPartyFormationPos - couldn't find unoccupied connected tile "
                     "for character."));
    // The unit is a local, so the leader must let go of it before the test returns.
    leader.clearUnits();
}

// Covers the conditions for dodging and blocking, the follow-up reactions, and which state decides
// the idle animation.
TEST_F(CharacterParty, DodgeBlockAndIdleState)
{
    CCharacter character;
    EXPECT_TRUE(character.canDodge());
    character.setImmobilizedTurns(1);
    EXPECT_FALSE(character.canDodge());
    EXPECT_TRUE(character.canBlock()) << "immobilised characters still block";
    character.setImmobilizedTurns(0);
    // The penalties add up: 60 + 40 = 100 stops blocking and leaves dodging alone.
    character.getCombatState().blockPenalties = {{60, 1}, {40, 2}};
    EXPECT_FALSE(character.canBlock());
    EXPECT_TRUE(character.canDodge());
    character.setFollowUpDouble(1);
    EXPECT_TRUE(character.hasFollowUp2());
    EXPECT_FALSE(character.hasFollowUp1());
    EXPECT_TRUE(character.getCombatState().reactionPending) << "the follow-up is the pending reaction";
    character.setFollowUpFlag(false);
    EXPECT_FALSE(character.hasFollowUp2());
    // Clearing the flag does not reset the kind of reaction, so code reading reactionKind must not
    // take 2 as proof of a pending follow-up.
    EXPECT_EQ(character.getCombatState().reactionKind, 2) << "the flag alone";

    EXPECT_EQ(character.getIdleAnimState(), (std::pair<std::int32_t, std::int32_t>{0, 0}));
    unitCmd sit(16, unitCmd::CategoryAnimation);
    sit.setParam(0, 7);
    character.addCmd(sit);
    // The animation command supplies both halves: its code 16 and its first parameter 7.
    EXPECT_EQ(character.getIdleAnimState(), (std::pair<std::int32_t, std::int32_t>{16, 7}));
    CGC::get()->mInCombat = true;
    character.setBolasFlag(true);
    // In combat the bolas outranks the sitting command, which is still in place.
    EXPECT_EQ(character.getIdleAnimState(), (std::pair<std::int32_t, std::int32_t>{1, 200}));
    character.setImpaledTurns(2);
    // The bolas flag is still set, so being impaled takes precedence over it.
    EXPECT_EQ(character.getIdleAnimState(), (std::pair<std::int32_t, std::int32_t>{1, 100}));
}
TEST_F(CharacterParty, EndingTheActionsFinishesTheTurn)
{
    CCharacter character;
    ASSERT_FALSE(character.getCombatState().lostTurn);
    character.endActions();
    EXPECT_TRUE(character.getCombatState().lostTurn);
}

// Saves one snapshot with the inventory and one without, changes the character, and restores both
// in turn.
TEST_F(CharacterParty, SnapshotsUndoAPlannedAction)
{
    CCharacter& character = add(2);
    character.setAP(8);
    character.getInventory().add(make(300));
    const CCharacter::Snapshot withoutPack = character.saveSnapshot(false);
    const CCharacter::Snapshot withPack = character.saveSnapshot(true);
    character.setHP(1);
    character.spendAP(5);
    character.setCrippledTurns(3);
    character.getEquipment()[6] = make(301);
    character.getInventory().mItems.clear();
    character.restoreSnapshot(withoutPack);
    EXPECT_EQ(character.getHP(), 10);
    EXPECT_EQ(character.getAP(), 8);
    EXPECT_FALSE(character.isCrippled());
    EXPECT_EQ(character.getEquipment()[6].id, CInvItem::EmptyId);
    // The snapshot without the pack leaves the inventory as it finds it, here emptied, while
    // equipment is restored in either case.
    EXPECT_EQ(character.getInventory().size(), 0u);
    character.restoreSnapshot(withPack);
    EXPECT_EQ(character.getInventory().size(), 1u);
}

// The free action points setting spares the party's characters and nobody else.
TEST_F(CharacterParty, FreeActionPointsOnlyForTheParty)
{
    CCharacter& pc = add(1, true, 2);
    CCharacter& stranger = add(2, false, 5);
    pc.setAP(6);
    stranger.setAP(6);
    CGC::get()->mFreeActionPoints = true;
    pc.spendAP(4);
    // Spending 9 out of 6 stops at 0 and does not go negative.
    stranger.spendAP(9);
    // Switched off again because the setting is shared by the whole game, and so that the last
    // spendAP is paid for: 6 - 4 = 2.
    CGC::get()->mFreeActionPoints = false;
    EXPECT_EQ(pc.getAP(), 6);
    EXPECT_EQ(stranger.getAP(), 0);
    pc.spendAP(4);
    EXPECT_EQ(pc.getAP(), 2);
}
} // namespace
