// The dialogue commands that change characters' hit points, skills, stats,
// tags, attitudes and the controller's lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../character/characterFixture.h"
#include "../character/combatDoubles.h"
#include "console/runtime/consoleEval.h"
#include "qv/partySystem.h"
#include "support/dialogueFile.h"
#include "support/logCapture.h"

namespace dialogue_character_functions_test
{
// Runs the dialogue commands as script text against real characters and checks the stored values
// and the warnings. Most commands take a character id as last argument; where a test leaves it
// out, the player character is the one changed. The log is captured for the whole test, so a test
// that counts lines clears it first.
class DialogueCharacterFunctions : public test::CharacterGame
{
protected:
    // Wrapping the text in a return statement lets both function calls and plain script variables
    // be read as numbers.
    static std::int32_t evalInt(const std::string& text)
    {
        return static_cast<std::int32_t>(Con::evaluateText(("return " + text + ";").c_str()).getInt());
    }

    test::WindowsDouble mWindows;
    test::LogCapture mLog;
};

TEST_F(DialogueCharacterFunctions, SettingHitPointsStoresThemAsGiven)
{
    CCharacter& a = add(4);
    a.setHP(5);
    // Setting does not clamp to the maximum, unlike the change command in the next test.
    Con::evaluateText("dlgSetCharacterHP(9999, 4);");
    EXPECT_EQ(a.getHP(), 9999);
    EXPECT_GT(a.getHP(), a.getMaxHP());
    Con::evaluateText("dlgSetCharacterHP(0, 4);");
    EXPECT_FALSE(a.isAlive());
    // The set to 0 killed the character, and the command finds living ones only, so it cannot
    // revive anyone.
    Con::evaluateText("dlgSetCharacterHP(3, 4);");
    EXPECT_TRUE(mLog.contains("Warning: dlgSetCharacterHP() - character 4 not found or dead."));
}

TEST_F(DialogueCharacterFunctions, ChangesOfHitPointsStayWithinZeroAndTheMaximum)
{
    CCharacter& a = add(4);
    CCharacter& b = add(5);
    a.setHP(5);
    b.setHP(5);
    // From 5, +1000 stops at the maximum and -1000 stops at 0, which is death.
    Con::evaluateText("dlgChangeCharacterHP(1000, 4); dlgChangeCharacterHP(-1000, 5);");
    EXPECT_EQ(a.getHP(), a.getMaxHP());
    EXPECT_EQ(b.getHP(), 0);
    EXPECT_FALSE(b.isAlive());
    // Lowering the maximum, however far, leaves the character alive with 1 hit point.
    Con::evaluateText("dlgChangeMaxHP(-1000, 4);");
    EXPECT_EQ(a.getHP(), 1);
    EXPECT_TRUE(a.isAlive());
}

TEST_F(DialogueCharacterFunctions, PercentageOfHitPoints)
{
    CCharacter& a = add(4);
    // The maximum is derived, so the modifier is set to the gap between 9 and the present value to
    // make it exactly 9.
    a.setMaxHpMod(9 - a.getMaxHP());
    a.setHP(7);
    ASSERT_EQ(a.getMaxHP(), 9);
    // 7 of 9 is 77.7 percent, and the fraction is dropped.
    EXPECT_EQ(evalInt("dlgGetPercentageHP(4)"), 77);
    // A negative potion bonus leaves no maximum to divide by.
    a.setMaxHpBonus(-100);
    ASSERT_LE(a.getMaxHP(), 0);
    EXPECT_EQ(evalInt("dlgGetPercentageHP(4)"), 0);
    EXPECT_EQ(evalInt("dlgGetPercentageHP(-1)"), 0);
    EXPECT_TRUE(mLog.contains("Warning: cdlgGetPercentageHP - character -1 not found."));
}

TEST_F(DialogueCharacterFunctions, ActionPointLimitLeavesAtLeastOne)
{
    CCharacter& a = add(4);
    a.setAP(0);
    Con::evaluateText("dlgChangeMaxAP(-2, 4);");
    // Current points rise from 0 to 1, while the modifier keeps the full -2.
    EXPECT_EQ(a.getAP(), 1);
    EXPECT_EQ(a.getMaxApMod(), -2);
}

TEST_F(DialogueCharacterFunctions, SkillAndStatChanges)
{
    CCharacter& a = add(1, true);
    a.getSkillEntry(8)->setRaw(4);
    const std::int32_t dodge = a.getSkill(8);
    // A change of 0 is refused as a wrong parameter, although skill and character both exist.
    Con::evaluateText("dlgChangeSkill(\"dodge\", 0, 1);");
    EXPECT_EQ(a.getSkill(8), dodge);
    EXPECT_TRUE(mLog.contains("Warning: cdlgChangeSkill - wrong parameters or missing character."));
    mLog.clear();
    // An unknown skill, an unknown stat and a missing character: each call must log exactly one
    // line.
    const char* refused[] = {"dlgChangeSkill(\"DODGEX\", 1, 1);", "dlgChangeStat(\"luck\", 1, 1);",
                             "dlgChangeTraining(\"sword\", 1, 2147483647);"};
    for (const char* call : refused)
        Con::evaluateText(call);
    EXPECT_EQ(mLog.lines().size(), 3u);
    Con::evaluateText("dlgChangeSkill(\"Dodge\", 30);");
    // 4 + 30 would be 34, but the skill stops at 10. The name is matched whatever its case.
    EXPECT_EQ(a.getSkill(8), 10);
    const std::int32_t base = a.getStatEntry(1)->base;
    Con::evaluateText("dlgChangeStat(\"DEX\", -3);");
    EXPECT_EQ(a.getStatEntry(1)->base, base - 3);
}

TEST_F(DialogueCharacterFunctions, StatDamageIsAddedWithinItsLimitAndCured)
{
    CCharacter& a = add(1, true);
    // The penalty limit is 10 even with a base of 6, so a penalty may exceed the base it reduces.
    a.getStatEntry(0)->base = 6;
    Con::evaluateText("dlgAddStatPenalty(\"str\", 50); dlgAddStatPenalty(\"con\", -5); "
                      "dlgAddStatPenalty(\"per\", 2);");
    EXPECT_EQ(a.getStatEntry(0)->penalty, 10);
    // A negative penalty is ignored and does not act as a cure.
    EXPECT_EQ(a.getStatEntry(2)->penalty, 0);
    EXPECT_EQ(a.getStatEntry(3)->penalty, 2);
    EXPECT_TRUE(Con::evaluateText("return dlgIsStatDamaged(\"STR\");").getBool());
    Con::evaluateText("function getCureStatPrice(%stat) { $cureTest::calls++; return 5; }");
    // The script is asked once per penalty point: 10 for strength and 2 for perception make 12
    // calls, and 12 x 5 is 60.
    EXPECT_EQ(evalInt("dlgGetCureStatPrice(\"all\")"), 60);
    Con::evaluateText("dlgCureStat(\"per\");");
    EXPECT_EQ(a.getStatEntry(3)->penalty, 0);
    EXPECT_EQ(a.getStatEntry(0)->penalty, 10);
    Con::evaluateText("dlgCureStat(\"ALL\");");
    EXPECT_EQ(a.getStatEntry(0)->penalty, 0);
    EXPECT_EQ(evalInt("dlgGetCureStatPrice(\"all\")"), 0);
    // Still 12 calls, so the second price query, with nothing left to cure, never reached the
    // script function.
    EXPECT_EQ(evalInt("$cureTest::calls"), 12);
    Con::evaluateText("dlgCureStat(\"wis\"); deleteVariables(\"$cureTest::*\");");
    EXPECT_TRUE(mLog.contains("Warning: cdlgCureStat - unknown stat: wis"));
}

TEST_F(DialogueCharacterFunctions, SkillPointsAreSharedWithTheRemainderForThePlayerCharacter)
{
    const std::int32_t party = CPartySystem::get()->addParty("PC_party", 0);
    CCharacter& pc = add(1, true, party);
    CCharacter& b = add(2, false, party);
    CCharacter& c = add(3, false, party);
    for (std::int32_t id : {1, 2, 3})
        CPartySystem::get()->addMemberToParty(id, party, 0);
    // Every share comes with the intelligence bonus of the script's formula.
    Con::evaluateText("function applyIntBonusToSp(%n, %int, %derived) { return %n * 1.5; }");
    // 10 points among three give 3 each and 1 over for the player character. With the factor 1.5
    // that is 4 x 1.5 = 6 for pc and 3 x 1.5 = 4.5 for the others, stored as 4 points with 0.5
    // kept as remainder. Amounts of 0 and -4 change nothing.
    Con::evaluateText("dlgAddSkillPoints(10); dlgAddSkillPoints(0); dlgAddSkillPoints(-4);");
    EXPECT_EQ(pc.getSkillPoints(), 6);
    EXPECT_EQ(b.getSkillPoints(), 4);
    EXPECT_EQ(c.getSkillPoints(), 4);
    EXPECT_FLOAT_EQ(b.getSpRemainder(), 0.5f);
}

TEST_F(DialogueCharacterFunctions, TagsAttitudesAndSchemes)
{
    CCharacter& a = add(4);
    // The text is split at commas, spaces and tabs around each piece are trimmed, and blank pieces
    // are dropped, which leaves three tags.
    Con::evaluateText("dlgSetCharacterTags(\" guard , ,boss,  \tlate,\", 4);");
    ASSERT_EQ(a.getCharTagCount(), 3);
    EXPECT_STREQ(a.getCharTag(0).c_str(), "guard");
    EXPECT_STREQ(a.getCharTag(1).c_str(), "boss");
    EXPECT_STREQ(a.getCharTag(2).c_str(), "late");
    Con::evaluateText("dlgSetAttitude(4, 9, 25);");
    // 25 is capped at 10.
    EXPECT_EQ(a.getAttitude(9), 10);
    Con::evaluateText("dlgSetAttitude(4, 9, 0);");
    // An attitude of 0 removes the entry instead of storing a zero.
    EXPECT_TRUE(a.getPersonalRelations().empty());
    Con::evaluateText("assignCombatScheme(\"noSuchScheme\", 4);");
    EXPECT_STREQ(a.getCombatProfile().c_str(), "default");
    EXPECT_TRUE(mLog.contains("Warning: cassignCombatScheme - combat scheme not found."));
}

TEST_F(DialogueCharacterFunctions, HiddenAttacksAndSchematicsAreKeptOnce)
{
    CGC* controller = CGC::get();
    // The table needs three rows for attack index 2 to exist.
    controller->mAttacks.resize(3);
    Con::evaluateText("dlgHideAttack(2); dlgHideAttack(2); dlgAddSchematics(7); dlgAddSchematics(7);");
    EXPECT_EQ(controller->mHiddenAttacks, std::vector<std::int32_t>{2});
    EXPECT_EQ(controller->mKnownSchematics, std::vector<std::int32_t>{7});
    Con::evaluateText("dlgUnhideAttack(2); dlgDelSchematics(7); dlgUnhideAttack(-1);");
    EXPECT_TRUE(controller->mHiddenAttacks.empty());
    EXPECT_TRUE(controller->mKnownSchematics.empty());
}

TEST_F(DialogueCharacterFunctions, ADialogueKeepsItsTextBoxLinesAndEndsWithAFight)
{
    const test::MountedFolder folder("dlgcharfns");
    folder.write(test::dialoguePath("dlgTestTalk"), test::twoPartDialogue("dlgTestTalk"));
    CDialogueManager* dialogue = CDialogueManager::get();
    CWindowManager* windows = CWindowManager::get();
    // An empty name opens no dialogue.
    dialogue->StartDialogue(String(), nullptr, String());
    EXPECT_FALSE(windows->isInDialogue());
    dialogue->StartDialogue(String("dlgTestTalk"), nullptr, String());
    ASSERT_TRUE(windows->isInDialogue());
    Con::evaluateText("dlgAddTextBoxMessage(\"You hear a bell.\");");
    EXPECT_EQ(dialogue->mPendingLines, std::vector<String>{String(" - You hear a bell.")});
    // Without a living player character no fight starts, but the dialogue ends.
    Con::evaluateText("dlgStartCombat(1, false, \"CS_Nowhere\");");
    EXPECT_FALSE(windows->isInDialogue());
    EXPECT_FALSE(CGC::get()->mInCombat);
    Con::evaluateText("dlgAddTextBoxMessage(\"Later.\");");
    // The line sent after the dialogue closed is not queued; the one left is the bell from before.
    EXPECT_EQ(dialogue->mPendingLines.size(), 1u);
}

TEST_F(DialogueCharacterFunctions, DeletedCharactersAreNoLongerFound)
{
    CCharacter& a = add(4);
    Con::evaluateText("dlgDeleteCharacter(4, true);");
    // The object can still be read through the reference, but its id is now -1, so a lookup by 4
    // fails.
    EXPECT_EQ(a.getID(), -1);
    Con::evaluateText("dlgGetCharacterHP(4);");
    EXPECT_TRUE(mLog.contains("Warning: dlgGetCharacterHP() - character 4 not found."));
    Con::evaluateText("dlgKillCharacter(0); dlgKnockdownCharacter(-1);");
    EXPECT_TRUE(mLog.contains("Warning: dlgKillCharacter() - character 0 not found or dead already."));
}
} // namespace dialogue_character_functions_test
