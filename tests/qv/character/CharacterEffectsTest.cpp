/*
 * Drives the effects that work on a character at the start of its turn, first one step at a time
 * and then all together through processTurnStart. Tests write counters and doses straight into the
 * CombatState, run a step, and read back hit points, action points, queued commands and the calls
 * recorded by the controller and window doubles. The game's "Test: " log lines serve as the trace
 * of step order. Damage steps take hit points at once, so the order of steps decides which effect
 * kills.
 */
#include <gtest/gtest.h>

#include "combatDoubles.h"
#include "combatFixture.h"

namespace effects_test
{
using namespace test;

// The doubles live as long as the fixture and collect calls across steps, so a test that runs
// several steps either compares the whole list or clears it in between.
class CharacterEffects : public CombatGame
{
protected:
    // The victim has id 5, which is the 5 after the verb in recorded calls and the one in brackets
    // in the log.
    CCharacter& victim(std::int32_t hitPoints = 20)
    {
        CCharacter& character = add(5);
        character.setName("Vic");
        character.setHP(hitPoints);
        return character;
    }
    /// The game's test lines in order, without their prefix.
    std::vector<std::string> testLines() const
    {
        std::vector<std::string> lines;
        // Matches the prefix at position 0 only and cuts its six characters, so warnings and other
        // lines are left out.
        for (const auto& line : mLog.lines())
            if (line.text.rfind("Test: ", 0) == 0)
                lines.push_back(line.text.substr(6));
        return lines;
    }

    ControllerDouble mController;
    WindowsDouble mWindows;
};

// Entries are amount, turns left and source. Only the strongest dose hurts: constitution 9 soaks
// 3, so 8 costs 5 and leaves 15 of 20. Every dose ages meanwhile, so the 8 is gone next time and
// the remaining 5 costs 2, leaving 13.
TEST_F(CharacterEffects, PoisonHitsWithTheStrongestDoseLessConstitution)
{
    CCharacter& poisoned = victim();
    poisoned.getStatEntry(CCharacter::StatCon)->current = 9;
    poisoned.getCombatState().poison = {{5, 2, -1}, {8, 1, -1}};
    poisoned.processPoison();
    EXPECT_EQ(poisoned.getHP(), 15);
    ASSERT_EQ(poisoned.getCombatState().poison.size(), 1u);
    EXPECT_EQ(poisoned.getCombatState().poison[0].turns, 1);
    // The icons are refreshed only when the last dose has run out, not while one remains.
    EXPECT_EQ(mWindows.mCalls, CallLog{});
    poisoned.processPoison();
    EXPECT_EQ(poisoned.getHP(), 13);
    EXPECT_TRUE(poisoned.getCombatState().poison.empty());
    EXPECT_EQ(mController.mCalls, (CallLog{"potionDamage 5 type 3 5", "potionDamage 5 type 3 2"}));
    EXPECT_EQ(mWindows.mCalls, CallLog{"icons 5"});
    EXPECT_TRUE(mLog.contains("Test: Vic (5) is poisoned."));

    // A strong constitution soaks up to 9; the hit is still made.
    poisoned.getStatEntry(CCharacter::StatCon)->current = 15;
    poisoned.getCombatState().poison = {{4, 3, -1}};
    mController.mCalls.clear();
    poisoned.processPoison();
    EXPECT_EQ(mController.mCalls, CallLog{"potionDamage 5 type 3 0"});
}

// Wounds from one attacker are added up into a single hit: 3 + 4 = 7 for attacker 9 and 1 for
// attacker 3, together 20 down to 12. Attacker 3 comes first by id although 9 was listed first.
// The reported source is -1, yet the damage is still credited to the attacker's damageDealt.
TEST_F(CharacterEffects, BleedingHitsOncePerAttackerInIdOrder)
{
    CCharacter& bleeder = victim();
    CCharacter& nine = add(9);
    add(3);
    bleeder.getCombatState().bleeding = {{3, 2, 9}, {1, 1, 3}, {4, 1, 9}};
    bleeder.processBleeding();
    EXPECT_EQ(mController.mCalls, (CallLog{"damage -1>5 1", "damage -1>5 7"}));
    EXPECT_EQ(bleeder.getHP(), 12);
    ASSERT_EQ(bleeder.getCombatState().bleeding.size(), 1u);
    // Of the three wounds only {3, 2, 9} had a turn to spare.
    EXPECT_EQ(bleeder.getCombatState().bleeding[0], (TimedDamage{3, 1, 9}));
    EXPECT_EQ(nine.getCombatState().damageDealt, 7);
}

// Getting up costs 2 action points here, 3 down to 1. At a turn start a character with just 1
// loses that point and the turn, and its counter stays at 1 so that it tries again later.
TEST_F(CharacterEffects, KnockdownGetsUpOnlyWithActionPointsToSpare)
{
    CCharacter& fallen = victim();
    fallen.getCombatState().knockdownTurns = 1;
    fallen.getCombatState().knockdownAnim = 7;
    fallen.setAP(3);
    fallen.processKnockdown(true);
    EXPECT_EQ(fallen.getAP(), 1);
    EXPECT_EQ(fallen.getCombatState().knockdownTurns, 0);
    // The stored knockdownAnim comes back as parameter 0 of the first command, which ties the
    // getting up to the way the character fell.
    EXPECT_EQ(queuedCommands(fallen), (CallLog{"14/2 p0=7", "12/4", "10/4"}));
    EXPECT_EQ(fallen.getCmd(2).getParam(16), 1);
    EXPECT_TRUE(mLog.contains("Test: Vic (5) gets up from knockdown."));

    CCharacter& spent = add(6);
    spent.setName("Spent");
    spent.getCombatState().knockdownTurns = 1;
    spent.setAP(1);
    spent.processKnockdown(true);
    EXPECT_EQ(spent.getCombatState().knockdownTurns, 1);
    EXPECT_EQ(spent.getAP(), 0);
    EXPECT_TRUE(spent.getCombatState().lostTurn);
    EXPECT_EQ(spent.getCmdCount(), 0u);
    EXPECT_TRUE(mLog.contains("Test: Spent (6) is still knocked down."));
    // Outside a turn start one action point is enough.
    spent.setAP(1);
    spent.processKnockdown(false);
    EXPECT_EQ(spent.getCombatState().knockdownTurns, 0);
}

// Steps are run on one character in sequence, so each starts from what the last left: slowing
// turns 7 action points into 3, and a penalty of 5 on those 3 stops at 0 instead of going
// negative. The penalty is used up in one go.
TEST_F(CharacterEffects, TurnCountersAndActionPoints)
{
    CCharacter& slowed = victim();
    slowed.getCombatState().slowedTurns = 2;
    slowed.setAP(7);
    slowed.processSlowed();
    EXPECT_EQ(slowed.getAP(), 3);
    EXPECT_EQ(slowed.getCombatState().slowedTurns, 1);
    slowed.getCombatState().apPenalty = 5;
    slowed.processApPenalty();
    EXPECT_EQ(slowed.getAP(), 0);
    EXPECT_EQ(slowed.getCombatState().apPenalty, 0);

    slowed.getCombatState().nettedTurns = 1;
    UnitDouble unit;
    slowed.setClientUnit(&unit);
    slowed.processNetted();
    // The net's last turn changes how the body looks, so the client unit is asked to update its
    // model.
    EXPECT_EQ(unit.mCalls, CallLog{"updateModel"});
    // The unit is a local of this test while the character belongs to the fixture, so the pointer
    // must not outlive it.
    slowed.setClientUnit(nullptr);

    slowed.getCombatState().chokingTurns = 1;
    slowed.getCombatState().bolasHead = true;
    slowed.processChoking();
    EXPECT_TRUE(slowed.getCombatState().lostTurn);
    EXPECT_FALSE(slowed.getCombatState().bolasHead);
    slowed.getCombatState().immobilizedTurns = 1;
    slowed.getCombatState().bolasLegs = true;
    slowed.processImmobilize();
    slowed.getCombatState().impaledTurns = 1;
    slowed.processImpale();
    // Each effect that runs out queues the same three commands; only parameter 0 of the first
    // differs: 3 for choking, 4 for immobilized, 2 for impaled.
    EXPECT_EQ(queuedCommands(slowed), (CallLog{"14/2 p0=3", "12/4", "10/4", "14/2 p0=4", "12/4", "10/4",
                                               "14/2 p0=2", "12/4", "10/4"}));
}

// Entries are amount and turns. {0, 5} goes because it has no amount left, {4, 1} because its last
// turn passes, and {3, 2} ages to {3, 1}. An unsupported penalty number only warns and ages no
// list.
TEST_F(CharacterEffects, PenaltyListsAgeAndDropSpentEntries)
{
    CCharacter& character = victim();
    character.getCombatState().thcPenalties = {{0, 5}, {3, 2}, {4, 1}};
    character.checkPenalty(6);
    EXPECT_EQ(character.getCombatState().thcPenalties, (std::vector<TimedAmount>{{3, 1}}));
    character.getCombatState().dodgePenalties = {{2, 2}};
    character.checkPenalty(9);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::checkPenalty - unsupported penalty."));
    EXPECT_EQ(character.getCombatState().dodgePenalties, (std::vector<TimedAmount>{{2, 2}}));
}

// On the last berserk turn the end damage falls due, 20 - 6 = 14, and the bonuses are cleared with
// it, so nothing carries over to a later potion.
TEST_F(CharacterEffects, PotionsRunOutWithTheirEndDamage)
{
    CCharacter& character = victim();
    CombatState& state = character.getCombatState();
    state.berserkTurns = 1;
    state.berserkDamage = 50;
    state.berserkDamage2 = 5;
    state.berserkReduction = 3;
    state.berserkEndDamage = 6;
    character.processBerserk();
    EXPECT_EQ(mController.mCalls, CallLog{"potionDamage 5 type 1 6"});
    EXPECT_EQ(character.getHP(), 14);
    EXPECT_EQ(state.berserkDamage + state.berserkDamage2 + state.berserkReduction + state.berserkEndDamage, 0);
    state.neuroTurns = 1;
    state.neuroAp = 2;
    state.neuroAp2 = 4;
    character.processNeurostimulant();
    EXPECT_EQ(state.neuroAp + state.neuroAp2, 0);
}

// With 2 points missing a regeneration of 3 heals 2, and the report names the 2 actually gained.
// At full health the step stays silent.
TEST_F(CharacterEffects, RegenerationStopsAtTheMaximum)
{
    CCharacter& character = victim();
    const std::int32_t maximum = character.getMaxHP();
    character.setHP(maximum);
    character.setHpRegen(3);
    character.processRegeneration();
    EXPECT_EQ(mController.mCalls, CallLog{});
    EXPECT_EQ(mWindows.mCalls, CallLog{});
    character.setHP(maximum - 2);
    character.processRegeneration();
    EXPECT_EQ(character.getHP(), maximum);
    EXPECT_EQ(mController.mCalls, CallLog{"regeneration 5 2"});
    EXPECT_EQ(mWindows.mCalls, CallLog{callLine("hp 5 %d/%d", maximum, maximum)});
}

// Pins the order of the whole turn start, since later steps see the hit points and action points
// earlier ones left. Bleeding, poison and burning take one point each, 50 down to 47. The poisoned
// line appears twice because both poison and antidote are set.
TEST_F(CharacterEffects, TurnStartRunsTheStepsInTheirOrder)
{
    CCharacter& character = victim(50);
    CombatState& state = character.getCombatState();
    state.bleeding = {{1, 2, -1}};
    state.antidote = {{1, 2}};
    state.poison = {{1, 2, -1}};
    state.burnTurns = 2;
    // Equal bounds leave the burn roll one possible result.
    state.burnMin = state.burnMax = 1;
    // Two turns keep these effects running past this start, so none of them ends and queues its
    // recovery.
    state.slowedTurns = state.crippledTurns = state.impaledTurns = state.nettedTurns = 2;
    state.immobilizedTurns = state.chokingTurns = 2;
    state.knockdownTurns = 2;
    state.apPenalty = 1;
    state.attacksThisTurn = 3;
    character.processTurnStart();
    const std::vector<std::string> expected = {
        "Vic (5) begins her turn.", "Vic is hit, 49 HP left.", "Vic (5) is bleeding.", "Vic (5) is poisoned.",
        "Vic is hit, 48 HP left.",  "Vic (5) is poisoned.",    "Vic is hit, 47 HP left.", "Vic (5) is burning.",
        "Vic (5) is slowed down.",  "Vic (5) is crippled.",    "Vic (5) is impaled.",     "Vic (5) is netted.",
        "Vic (5) is immobilized.",  "Vic (5) is choking.",     "Vic (5) is still knocked down.",
        "Vic (5) is AP penalized.",
    };
    EXPECT_EQ(testLines(), expected);
    EXPECT_EQ(state.attacksThisTurn, 0);
}

// The turn's first line names the character's own pronoun, and a script's
// word for it where the game language gives one.
TEST_F(CharacterEffects, TheTurnsFirstLineSaysHisOrHerByTheCharactersGender)
{
    struct Case
    {
        std::int32_t gender;
        bool scriptWords;
        const char* line;
    };
    const Case cases[] = {
        {1, false, "Vic (5) begins his turn."},
        {0, false, "Vic (5) begins her turn."},
        {1, true, "Vic (5) begins seinen turn."},
        {0, true, "Vic (5) begins ihren turn."},
    };
    CCharacter& character = victim();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // The converter is shared by the whole process, so words from an earlier case would
        // otherwise show up in this one.
        CConverter::get()->clearGenderTextVariables();
        if (c.scriptWords)
            CConverter::get()->addGenderTextVariable("<his/her>", "seinen", "ihren");
        // Body setting 0 holds the gender: 1 gives his, 0 gives her.
        character.setBodySetting(0, c.gender);
        mLog.clear();
        character.processTurnStart();
        ASSERT_FALSE(testLines().empty());
        EXPECT_EQ(testLines().front(), c.line);
    }
    CConverter::get()->clearGenderTextVariables();
}

// The active slot moves only when it holds a shield, a weapon is worn elsewhere and the player
// does not control the character: shield in 6 and sword in 9 ends at 9. An empty active slot is
// left alone.
TEST_F(CharacterEffects, TurnStartTakesUpTheWeaponInsteadOfTheShield)
{
    struct Case
    {
        const char* what;
        // Where the sword is worn, or -1 for no sword.
        std::int32_t swordSlot;
        bool shieldIn6;
        bool controlled;
        std::int32_t activeAfter;
    };
    const Case cases[] = {
        {"the active slot holds the sword", 7, false, false, 7},
        {"the active slot is empty: the sword is the weapon in use already", 8, false, false, 6},
        {"the active slot holds a shield", 9, true, false, 9},
        {"the player chooses for the controlled character", 9, true, true, 6},
        {"a shield and no weapon", -1, true, false, 6},
        {"no weapon at all", -1, false, false, 6},
    };
    std::int32_t id = 10;
    for (const Case& c : cases)
    {
        CCharacter& character = add(id++);
        character.setHP(20);
        if (c.swordSlot >= 0)
            character.getEquipment()[std::size_t(c.swordSlot)] = CInvItem(CombatSword, 1);
        if (c.shieldIn6)
            character.getEquipment()[6] = CInvItem(CombatShield, 1);
        // Slot 7 is active only in the case that puts the sword there; the others start from 6.
        character.setActiveWeaponSlot(c.swordSlot == 7 ? 7 : 6);
        CGC::get()->mControlledCharId = c.controlled ? character.getID() : -1;
        character.processTurnStart();
        EXPECT_EQ(character.getActiveWeaponSlot(), c.activeAfter) << c.what;
    }
    CGC::get()->mControlledCharId = -1;
}

// The dose of 5 is reported in full although only 2 hit points are left, and the death follows
// directly. The burn is set too, and the missing third call shows that it no longer reaches a dead
// character.
TEST_F(CharacterEffects, ALethalTickKillsAtOnceAndLaterStepsDealNothing)
{
    CCharacter& character = victim(2);
    character.getCombatState().poison = {{5, 3, -1}};
    character.getCombatState().burnTurns = 2;
    character.getCombatState().burnMin = character.getCombatState().burnMax = 4;
    character.processTurnStart();
    EXPECT_TRUE(character.isDead());
    EXPECT_EQ(mController.mCalls, (CallLog{"potionDamage 5 type 3 5", "potionDeath 5 type 3"}));
    EXPECT_TRUE(mLog.contains("Test: Vic dies."));
}
} // namespace effects_test
