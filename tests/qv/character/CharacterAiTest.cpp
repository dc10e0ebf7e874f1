/*
 * Drives the AI of single characters by hand, through aiTick, civilAiUpdate, combatAiUpdate and
 * combatEndStep, and checks what each step does. The script functions the AI calls are defined by
 * the fixture and append to global script variables, so a test reads the calls and their order
 * back as one string. Combat tests first make the fighters hostile and set their points, then call
 * startTurn, and only then step a character. Time and random draws are scripted where a result
 * depends on them. Global variables and cached AI settings are shared between tests, so the
 * fixture resets them at its end.
 */
#include <gtest/gtest.h>

#include <string>

#include "../combat/combatKitGame.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "support/turnOrder.h"

namespace character_ai_test
{
using namespace test;

class CharacterAi : public CombatKitGame
{
protected:
    CharacterAi()
    {
        useKitAttacks();
        CPathfinder2::get()->init(64, 64);
        CConverter::get()->addCreatureType(0, "aiStepHuman", "humanoid");
        // The script side only writes logs: "think;" for the civil function, "signal=param;" for a
        // signal and "type/id;" when a bark phrase is looked up. Tests compare these strings
        // whole, so order and repeats count too.
        Con::evaluateText("function aiStepAi() { $aiStepLog = $aiStepLog @ \"think;\"; }"
                          "function aiStepAiOnSignal(%signal, %param)"
                          "{ $aiStepLog = $aiStepLog @ %signal @ \"=\" @ %param @ \";\"; }"
                          "function getCustomPhraseVarname(%type, %creature, %id, %party, %bark)"
                          "{ $aiStepBarks = $aiStepBarks @ %type @ \"/\" @ %id @ \";\"; return \"\"; }");
        Con::setVariable("$aiStepLog", "");
        Con::setVariable("$aiStepBarks", "");
        Con::setVariable("$AI_speakingDelay", "0");
    }
    ~CharacterAi() override
    {
        // Script variables are global and outlive the fixture; what one test leaves behind would
        // show up in the next.
        for (const char* name : {"$aiStepLog", "$aiStepBarks", "$AI_speakingDelay", "$AI_sayPhraseBoredChance",
                                 "$aiStepHacked"})
            Con::setVariable(name, "");
        // The AI settings are kept once read, so the kept values are dropped along with the
        // variables.
        CCharacter::forgetAiSettings();
    }

    /// A combat turn in which the first id acts; the fighters are enemies.
    void startTurn(std::initializer_list<std::int32_t> ids)
    {
        // Takes the ids in initiative order and needs at least one, since the first is read
        // through begin(). Tests that look at actedTurn rely on the turn number being 1.
        CGC* controller = CGC::get();
        controller->mInCombat = true;
        controller->mCombatTurn.mTurnNumber = 1;
        test::setInitiativeIds(controller->mCombatTurn, ids);
        controller->mCombatTurn.mActiveIndex = 0;
        controller->mCombatTurn.mCurrentCharId = *ids.begin();
    }

    static std::string log() { return Con::getVariableText("$aiStepLog"); }
    /// The modifier that makes the maximum AP that many.
    static void setMaxAp(CCharacter& character, std::int32_t points)
    {
        // With the modifier at 0, getMaxAP gives the unmodified maximum, so the difference is the
        // modifier needed. If that maximum were 10, asking for 7 would set -3.
        character.setMaxApMod(0);
        character.setMaxApMod(points - character.getMaxAP());
    }

    ControllerDouble mController;
    WindowsDouble mWindows;
};

TEST_F(CharacterAi, TicksStepOnlyAfterThePeriod)
{
    CCharacter& civil = add(1);
    civil.setCivilAiNames("aiStep", "aiStepAi", "aiStepAiOnSignal");
    const std::uint32_t start = Sim::getCurrentTime();
    // Starts the period now. A step needs more than 333 ms: at 333 nothing runs, at 334 it does,
    // and the second tick at that same time finds the period begun anew.
    civil.mLastAiTime = start;
    Sim::advanceTime(333);
    civil.aiTick();
    EXPECT_EQ(log(), "") << "exactly 333 ms later";
    Sim::advanceTime(1);
    civil.aiTick();
    civil.aiTick();
    EXPECT_EQ(log(), "think;") << "the next tick after the period, once";
    EXPECT_EQ(civil.mLastAiTime, start + 334);
}

TEST_F(CharacterAi, TheSwitchesStopTheSteps)
{
    CCharacter& civil = add(1);
    civil.setCivilAiNames("aiStep", "aiStepAi", "aiStepAiOnSignal");
    CGC* controller = CGC::get();
    controller->aiDisabled = true;
    Sim::advanceTime(1000);
    civil.aiTick();
    EXPECT_EQ(log(), "");
    EXPECT_EQ(civil.mLastAiTime, 0u) << "a switched-off AI does not step at all";

    controller->aiDisabled = false;
    controller->civilAiDisabled = true;
    civil.getCivilAi().idleCounter = 7;
    // The tick above left mLastAiTime at 0, so this one is due without advancing the clock again.
    civil.aiTick();
    EXPECT_EQ(log(), "") << "no civil script";
    EXPECT_EQ(civil.getCivilAi().idleCounter, 8) << "the idle count still runs";

    // The combat step is no civil one.
    CCharacter& fighterOne = fighter(2, {10, 10, 0}, KitSword, true);
    CCharacter& other = fighter(3, {20, 10, 0}, KitSword);
    hostile(fighterOne, other);
    hostile(other, fighterOne);
    controller->mControlledCharId = 2;
    setMaxAp(fighterOne, 9);
    // civilAiDisabled is still on here. Going from 0 points to the maximum of 9 shows that the
    // turn start runs regardless of it.
    fighterOne.setAP(0);
    startTurn({2, 3});
    Sim::advanceTime(1000);
    fighterOne.aiTick();
    EXPECT_EQ(fighterOne.getAP(), 9);
    controller->civilAiDisabled = false;
}

// One step empties the whole signal queue in the order of adding and then calls the civil
// function, which is why "think;" ends the expected log.
TEST_F(CharacterAi, SignalsGoFirstThenTheCivilFunction)
{
    CCharacter& civil = add(1);
    civil.setCivilAiNames("aiStep", "aiStepAi", "aiStepAiOnSignal");
    civil.addAiSignal("alarm", "north gate");
    civil.addAiSignal("calm", "");
    // Queued by scripts and kept in saves: they reach the call as text.
    civil.addAiSignal("x\", 1); $aiStepHacked = 1; //", "\"); $aiStepHacked = 2; //");
    civil.civilAiUpdate();
    EXPECT_EQ(log(), "alarm=north gate;calm=0;x\", 1); $aiStepHacked = 1; //=\"); $aiStepHacked = 2; //;think;");
    // Would be 1 or 2 if the quotes in the third signal had ended a string and the rest had run as
    // script.
    EXPECT_STREQ(Con::getVariableText("$aiStepHacked"), "");
    EXPECT_TRUE(civil.getAiSignals().empty());
}

TEST_F(CharacterAi, FunctionNamesThatAreNoScriptNamesAreNotCalled)
{
    CCharacter& civil = add(1);
    // Each name goes on with a call and an assignment. Neither is called as a function, so the log
    // and $aiStepHacked both stay empty.
    civil.setCivilAiNames("aiStep", "aiStepAi();$aiStepHacked=1", "aiStepAiOnSignal();$aiStepHacked=2");
    civil.addAiSignal("alarm", "");
    civil.civilAiUpdate();
    EXPECT_EQ(log(), "");
    EXPECT_STREQ(Con::getVariableText("$aiStepHacked"), "");
    EXPECT_TRUE(civil.getAiSignals().empty()) << "the signal is still consumed";
}

TEST_F(CharacterAi, OneCivilCommandRunsPerStepEvenWithoutAUnit)
{
    CCharacter& civil = add(1);
    // The warning expected below quotes this name together with the id.
    civil.setName("aiStepNobody");
    civil.setCivilAiNames("aiStep", "aiStepAi", "aiStepAiOnSignal");
    civil.addAiCmd(CivilAiCmd("TypeIdle", ""));
    civil.addAiCmd(CivilAiCmd("TypeWaitTime", "100"));
    ASSERT_EQ(civil.getAiCmdCount(), 2);
    civil.civilAiUpdate();
    EXPECT_EQ(civil.getAiCmdCount(), 1);
    EXPECT_EQ(log(), "") << "a command instead of the civil function";
    EXPECT_TRUE(mLog.contains("Warning: CCharacterCommon::getServerUnit - could not find corresponding server unit "
                              "for character aiStepNobody (1)."));
    // The first of these two steps takes the wait command off the queue, though no time has
    // passed; the second finds the queue empty and calls the civil function.
    civil.civilAiUpdate();
    civil.civilAiUpdate();
    EXPECT_EQ(civil.getAiCmdCount(), 0);
    EXPECT_EQ(log(), "think;");
}

// A step first adds 1 to the idle count. At 300 the chance is 30 %: a draw of 9830 is 29.9997 %
// and passes, 9831 is 30.003 % and fails. The rows starting at 249 and 300 draw 0, which passes
// any chance, so there the count itself rules out a bark: 250 is too low and 301 is no multiple of
// 50.
TEST_F(CharacterAi, TheIdleGrumbleGrowsWithBoredom)
{
    struct Case
    {
        const char* name;
        std::int32_t idleBefore;
        std::int32_t draw;
        bool partyMember;
        const char* boredChance;
        bool barks;
        std::int32_t idleAfter;
    };
    // testChance passes while the chance is at least draw / 32767 x 100.
    const Case cases[] = {
        {"30 % at 300, drawn just inside", 299, 9830, false, "100", true, 0},
        {"30 % at 300, drawn just outside", 299, 9831, false, "100", false, 300},
        {"sure at 1000", 1000, 32767, false, "100", true, 0},
        {"never a party member", 1000, 0, true, "100", false, 0},
        {"not a multiple of 50", 300, 0, false, "100", false, 301},
        {"250 is too few", 249, 0, false, "100", false, 250},
        {"an unreadable bored chance is 0", 1000, 1, false, "abc", false, 0},
        {"no bored chance: 20", 1000, 6553, false, "", true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Con::setVariable("$aiStepBarks", "");
        Con::setVariable("$AI_sayPhraseBoredChance", c.boredChance);
        // The bored chance is read once and kept, so each row has to drop the kept value before
        // its own takes effect.
        CCharacter::forgetAiSettings();
        CCharacter& idle = add(10, false, c.partyMember ? 4 : -1);
        if (c.partyMember)
            add(11, true, 4);
        idle.getCivilAi().idleCounter = c.idleBefore;
        // The draw is given twice because two chances can be tested, the one from the idle count
        // and the bored chance. The unreadable row shows them apart: the count returns to 0 as
        // after a grumble, yet nothing is said, since draw 1 is above 0 %.
        ScriptedRandom draws({c.draw, c.draw});
        idle.civilAiUpdate();
        EXPECT_EQ(std::string(Con::getVariableText("$aiStepBarks")), c.barks ? "bored/10;" : "");
        EXPECT_EQ(idle.getCivilAi().idleCounter, c.idleAfter);
        // The next row adds id 10 again, so the list must not still hold this one.
        CGC::get()->mCharacters.clear();
    }
    // Read once: a later change is not seen until the run starts again.
    Con::setVariable("$AI_sayPhraseBoredChance", "100");
    CCharacter::forgetAiSettings();
    CCharacter& idle = add(12);
    idle.getCivilAi().idleCounter = 1000;
    {
        // The block ends these scripted draws before the next ScriptedRandom is made.
        ScriptedRandom draws({1, 1});
        idle.civilAiUpdate();
    }
    // Draw 1 is about 0.003 %, too much for a chance of 0. The bark expected below therefore comes
    // from the 100 read earlier.
    Con::setVariable("$AI_sayPhraseBoredChance", "0");
    Con::setVariable("$aiStepBarks", "");
    idle.getCivilAi().idleCounter = 1000;
    ScriptedRandom draws({1, 1});
    idle.civilAiUpdate();
    EXPECT_EQ(std::string(Con::getVariableText("$aiStepBarks")), "bored/12;");
    CCharacter::forgetAiSettings();
}

TEST_F(CharacterAi, ASlowedCharacterStartsWithHalfItsPoints)
{
    CCharacter& slowed = fighter(1, {10, 10, 0}, KitSword, true);
    CCharacter& other = fighter(2, {30, 10, 0}, KitSword);
    hostile(slowed, other);
    CGC::get()->mControlledCharId = 1;
    setMaxAp(slowed, 7);
    slowed.setSlowedTurns(1);
    startTurn({1, 2});
    slowed.combatAiUpdate();
    // Half of 7, rounded down.
    EXPECT_EQ(slowed.getAP(), 3);
    EXPECT_EQ(slowed.getCombatState().actedTurn, 1);
    // actedTurn already equals the turn number, so the next step must not apply the turn start
    // again and overwrite these 5 points.
    slowed.setAP(5);
    slowed.combatAiUpdate();
    EXPECT_EQ(slowed.getAP(), 5) << "later steps of the turn leave the points alone";
}

TEST_F(CharacterAi, AWaitingCharacterGetsItsKeptPointsBack)
{
    CCharacter& waiting = fighter(1, {10, 10, 0}, KitSword, true);
    CCharacter& other = fighter(2, {30, 10, 0}, KitSword);
    hostile(waiting, other);
    CGC::get()->mControlledCharId = 1;
    setMaxAp(waiting, 9);
    waiting.setSlowedTurns(1);
    waiting.mWaitingTurn = true;
    // The kept points are handed out once: the step moves them into the AP and leaves 0 here, so
    // they cannot be given again on a later turn.
    waiting.mSavedAP = 4;
    startTurn({1, 2});
    waiting.combatAiUpdate();
    EXPECT_EQ(waiting.getAP(), 4);
    EXPECT_EQ(waiting.getCombatState().slowedTurns, 1) << "no turn-start effects";
    EXPECT_EQ(waiting.mSavedAP, 0);
}

TEST_F(CharacterAi, AnOpenScreenHoldsTheTurnOfAControlledCharacterWithoutPoints)
{
    CCharacter& pc = fighter(1, {10, 10, 0}, KitSword, true);
    CCharacter& other = fighter(2, {30, 10, 0}, KitSword);
    hostile(pc, other);
    hostile(other, pc);
    CGC* controller = CGC::get();
    controller->mControlledCharId = 1;
    setMaxAp(pc, 6);
    // The penalty equals the maximum of 6, so the turn starts with 0 points, and with no screen
    // open the step passes the turn on.
    pc.addApPenalty(6);
    startTurn({1, 2});
    mWindows.setWindowState(WindowTable::InventoryScreen, true);
    pc.combatAiUpdate();
    EXPECT_EQ(pc.getAP(), 0);
    EXPECT_EQ(controller->mCombatTurn.mCurrentCharId, 1) << "held while the inventory is open";
    mWindows.setWindowState(WindowTable::InventoryScreen, false);
    pc.combatAiUpdate();
    EXPECT_EQ(controller->mCombatTurn.mCurrentCharId, 2);
    EXPECT_TRUE(pc.mTurnTaken);
}

TEST_F(CharacterAi, OnlyTheCharacterWhoseTurnItIsSteps)
{
    CCharacter& first = fighter(1, {10, 10, 0}, KitSword);
    CCharacter& second = fighter(2, {30, 10, 0}, KitSword);
    hostile(first, second);
    setMaxAp(second, 8);
    // A turn start would raise this to 8, so an unchanged 1 shows that the step did nothing for a
    // character out of turn.
    second.setAP(1);
    startTurn({1, 2});
    second.combatAiUpdate();
    EXPECT_EQ(second.getAP(), 1);
    EXPECT_EQ(second.getCombatState().actedTurn, -1);
}

TEST_F(CharacterAi, AnAimedAttackAloneIsRememberedForTheNextTurn)
{
    std::vector<AttackData> attacks = mKitAttacks;
    const std::int32_t aimed = KitFeint;
    // Only a copy of the kit gets the tag. The 1 is widened to 64 bits before the shift, because
    // shifting a narrower int by its width or more is undefined.
    attacks[aimed].tags = std::uint64_t(1) << AttackData::TagAimedHead;
    CGC::get()->mAttacks = attacks;
    CCharacter& pc = fighter(1, {10, 10, 0}, KitSword, true);
    CCharacter& other = fighter(2, {30, 10, 0}, KitSword);
    hostile(pc, other);
    hostile(other, pc);
    CGC::get()->mControlledCharId = 1;
    startTurn({1, 2});
    struct Case
    {
        std::vector<std::int32_t> made;
        bool aimed;
    };
    // True only if the turn's sole attack is an aimed one: a regular attack after it gives false,
    // and so does an empty list.
    const Case cases[] = {{{aimed}, true}, {{aimed, KitRegular}, false}, {{KitRegular}, false}, {{}, false}};
    for (const Case& c : cases)
    {
        pc.mAttacksThisTurn = c.made;
        pc.getCombatState().lostTurn = true;
        // Puts the turn back on character 1 for each row, since ending a turn can hand it to the
        // other fighter.
        CGC::get()->mCombatTurn.mActiveIndex = 0;
        CGC::get()->mCombatTurn.mCurrentCharId = 1;
        pc.combatEndStep();
        EXPECT_EQ(pc.getCombatState().lastAttackAimed, c.aimed);
    }
}

TEST_F(CharacterAi, TheAnalyzerFillsThePanelInOrder)
{
    // Objects of this script class take the place of the controls the analyzer writes to. setText
    // appends "name=text|", so the log holds both the contents and the order of the calls.
    Con::evaluateText("function AiStepPanel::setText(%this, %text)"
                      "{ $aiStepLog = $aiStepLog @ %this.getName() @ \"=\" @ %text @ \"|\"; }");
    for (const char* name :
         {"AI_Analyzer", "AI_charname", "AI_bored_num", "AI_proximity_num", "AI_bored_graph", "AI_proximity_graph",
          "AI_alignment", "AI_position", "AI_position3d", "AI_cmds_count", "AI_cmd_zero", "AI_aicmds_count",
          "AI_aicmd_zero", "AI_active_char", "AI_anim_name", "AI_hp_ap"})
        Con::evaluateText((std::string("new ScriptObject(") + name + ") { class = \"AiStepPanel\"; };").c_str());
    CCharacter& watched = add(5);
    // The quotes and the backslash must reach the panel unchanged; the expected log repeats them
    // as they are.
    watched.setName("Bob \"the\" \\ x");
    watched.setGridPosRaw({3, 4, 0});
    watched.getCivilAi().idleCounter = 123;
    watched.setProximity(7);
    watched.setHP(12);
    watched.setAP(6);
    // Differs from the watched id 5, so the log tells the active character from the watched one.
    CGC::get()->mCombatTurn.mCurrentCharId = 9;
    watched.updateAIAnalyzer();
    EXPECT_EQ(log(), "AI_charname=Bob \"the\" \\ x - 5|AI_bored_num=123|AI_proximity_num=7|AI_alignment=0|"
                     "AI_position=(3,4)|AI_position3d=(0.00,0.00,0.00)|AI_cmds_count=0|AI_cmd_zero=" +
                         std::string(CConverterCommon::cmdToString(0, -1).c_str()) +
                         "|AI_aicmds_count=0|AI_aicmd_zero=none|AI_active_char=9|AI_anim_name=-|AI_hp_ap= 12, 6 |");
    EXPECT_STREQ(Con::evaluateText("return AI_Analyzer.charID;").getText(), "5");
    // The idle count 123 gives a bar 12 wide, one unit per 10 with the remainder dropped, while
    // the proximity 7 is the width itself.
    EXPECT_STREQ(Con::evaluateText("return AI_bored_graph.extent;").getText(), "12 15");
    EXPECT_STREQ(Con::evaluateText("return AI_proximity_graph.extent;").getText(), "7 15");
    // The objects are found by global name, so they are deleted here rather than left for a later
    // test to meet.
    for (const char* name :
         {"AI_Analyzer", "AI_charname", "AI_bored_num", "AI_proximity_num", "AI_bored_graph", "AI_proximity_graph",
          "AI_alignment", "AI_position", "AI_position3d", "AI_cmds_count", "AI_cmd_zero", "AI_aicmds_count",
          "AI_aicmd_zero", "AI_active_char", "AI_anim_name", "AI_hp_ap"})
        Con::evaluateText((std::string(name) + ".delete();").c_str());
}
} // namespace character_ai_test
