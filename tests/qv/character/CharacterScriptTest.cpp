/*
 * Runs the console functions that act on characters and checks what they change in the C++
 * objects. The tests place characters with add(), giving an id, whether it is the player character
 * and a party, evaluate a script text, and then read the character, the shared controller or the
 * captured log. The turn tests set up the controller's combat state by hand: the order of ids, the
 * active index and the controlled character. Two further tests go the other way and check what a
 * character writes to a script object and to the log.
 */
#include <gtest/gtest.h>

#include "characterFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "qv/partySystem.h"
#include "qv/units/rtsUnit.h"
#include "support/logCapture.h"
#include "support/turnOrder.h"

namespace
{
using CharacterScript = test::CharacterGame;

TEST_F(CharacterScript, ForcedFlagsFollowTheirText)
{
    CCharacter& character = add(4);
    // Each call adds an entry and replaces none, so the six values come back in call order.
    // "TRUE", 1 and "0.5" count as true; 0, "no" and the empty text count as false.
    Con::evaluateText("setNextCritical(4, \"TRUE\"); setNextCritical(4, 1); setNextCritical(4, \"0.5\");"
                      "setNextCritical(4, 0); setNextCritical(4, \"no\"); setNextCritical(4, \"\");"
                      "setNextRoll(4, 95); setNextDamage(4, 12); setNextOpportunity(4, true);"
                      "setNextWeaponPassiveEffect(4, 1); setNextDefensiveEffect(4, 0);");
    EXPECT_EQ(character.mNextCritical, (std::vector<bool>{true, true, true, false, false, false}));
    EXPECT_EQ(character.mNextRoll, (std::vector<std::int32_t>{95}));
    EXPECT_EQ(character.mNextDamage, (std::vector<std::int32_t>{12}));
    EXPECT_EQ(character.mNextOpportunity, (std::vector<bool>{true}));
    EXPECT_EQ(character.mNextWeaponPassive, (std::vector<bool>{true}));
    EXPECT_EQ(character.mNextDefensive, (std::vector<bool>{false}));
}

TEST_F(CharacterScript, PrioritiesReplaceTheirEntry)
{
    CCharacter& character = add(4);
    // The second call for target 9 overwrites its 1 with 3 in place, and target 2 is added behind
    // it, so the order is that of first mention.
    Con::evaluateText("setCombatPerTargetPriority(4, 9, 1); setCombatPerTargetPriority(4, 9, 3);"
                      "setCombatPerTargetPriority(4, 2, 5); setCombatTargetPriority(4, 7);");
    EXPECT_EQ(character.mPerTargetPriorities,
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{9, 3}, {2, 5}}));
    EXPECT_EQ(character.mCombatTargetPriority, 7);
}

TEST_F(CharacterScript, DeadCharactersOnTheMapStillCount)
{
    CCharacter& body = add(5);
    body.setHP(0);
    RTSUnit unit;
    // The body on the map is what keeps a character with 0 hit points within reach of
    // setNextRoll(); being controllable takes more than that.
    body.setClientUnit(&unit);
    Con::evaluateText("setNextRoll(5, 1);");
    EXPECT_EQ(body.mNextRoll.size(), 1u);
    EXPECT_FALSE(Con::evaluateText("return charIsControllable(5);").getBool()) << "only the living are controllable";
    // Without a unit the dead character is no longer found: the call warns and the list keeps its
    // one roll. This also drops the pointer to the local unit before that goes out of scope.
    body.clearUnits();
    test::LogCapture log;
    Con::evaluateText("setNextRoll(5, 1);");
    EXPECT_EQ(body.mNextRoll.size(), 1u);
    EXPECT_TRUE(log.contains("Warning: csetNextRoll() - couldn't find character 5."));
}

TEST_F(CharacterScript, ControllableMeansInTheParty)
{
    add(1, true, 2);
    add(2, false, 2);
    add(3, false, 7);
    // Character 2 shares party 2 with the player character, 3 is in party 7, and 99 doesn't exist,
    // which gives false and not an error.
    EXPECT_TRUE(Con::evaluateText("return charIsControllable(2);").getBool());
    EXPECT_FALSE(Con::evaluateText("return charIsControllable(3);").getBool());
    EXPECT_FALSE(Con::evaluateText("return charIsControllable(99);").getBool());
}

TEST_F(CharacterScript, WaitingNeedsALivingCharacterLaterInTheTurn)
{
    add(1, true, 2);
    CCharacter& member = add(2, false, 2);
    CCharacter& enemy = add(3, false, 7);
    CGC& controller = *CGC::get();
    controller.mControlledCharId = 2;
    EXPECT_FALSE(Con::evaluateText("return isWaitCmdAllowed();").getBool()) << "not in combat";
    controller.mInCombat = true;
    test::setInitiativeIds(controller.mCombatTurn, {1, 2, 3});
    // Index 1 in the order 1, 2, 3 is character 2, the controlled one, with only the enemy after
    // it. Each condition below is broken alone and put back before the next, so a refusal can be
    // traced to that one.
    controller.mCombatTurn.mActiveIndex = 1;
    EXPECT_TRUE(Con::evaluateText("return isWaitCmdAllowed();").getBool());
    enemy.setHP(0);
    EXPECT_FALSE(Con::evaluateText("return isWaitCmdAllowed();").getBool()) << "the last living character";
    enemy.setHP(4);
    member.getCombatState().waitedThisTurn = true;
    EXPECT_FALSE(member.isWaitAllowed());
    member.getCombatState().waitedThisTurn = false;
    controller.mBusy = true;
    EXPECT_FALSE(member.isWaitAllowed());
    controller.mBusy = false;
    controller.mCombatTurn.mActiveIndex = 0;
    EXPECT_FALSE(member.isWaitAllowed()) << "not this character's turn";
}

TEST_F(CharacterScript, WaitingMovesTheCharacterLastAndPassesTheTurn)
{
    // Parties 2 and 7 at war, so the turn passes on instead of the fight ending.
    for (const char* name : {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7"})
        CPartySystem::get()->addParty(name, 0);
    CPartySystem::get()->addEnemyParty(7, 2);
    add(1, true, 2).setInCombat(true);
    CCharacter& member = add(2, false, 2);
    member.setInCombat(true);
    add(3, false, 7).setInCombat(true);
    CGC& controller = *CGC::get();
    controller.mControlledCharId = 2;
    test::setInitiativeIds(controller.mCombatTurn, {1, 2, 3});
    controller.mCombatTurn.mActiveIndex = 1;
    // Stands in for the interface's own function and keeps its argument, so the test can tell
    // whether the wait reached the buttons.
    Con::evaluateText("function updateButtons(%enabled) { $waitTestButtons = %enabled; }");

    test::LogCapture log;
    Con::evaluateText("apmsWaitCmd();");
    EXPECT_TRUE(log.lines().empty()) << "not in combat: nothing happens";
    EXPECT_EQ(controller.mCombatTurn.getInitiativeIds(), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_FALSE(member.getCombatState().waitedThisTurn);

    controller.mInCombat = true;
    Con::evaluateText("apmsWaitCmd();");
    // Character 2 moves behind 3 while the index stays at 1, and the same index now means the
    // enemy. Raising the index as well would skip a turn.
    EXPECT_EQ(controller.mCombatTurn.getInitiativeIds(), (std::vector<std::int32_t>{1, 3, 2}));
    EXPECT_EQ(controller.mCombatTurn.mActiveIndex, 1) << "the enemy's turn now";
    EXPECT_TRUE(member.getCombatState().waitedThisTurn);
    EXPECT_EQ(std::string(Con::getVariableText("$waitTestButtons")), "1");
    EXPECT_EQ(controller.mControlledCharId, 2);
    // Only the combat queue strip, which this test builds no play screen for, speaks.
    for (const auto& line : log.lines())
        EXPECT_TRUE(line.text == "Warning: CWindowManager::combatQueueUpdateAll - failed to find PlayGUI." ||
                    line.text == "Warning: CWindowManager::combatQueueMoveChar - failed to find PlayGUI.")
            << line.text;

    // Not its turn any more: a second wait changes nothing.
    Con::evaluateText("$waitTestButtons = 0;");
    Con::evaluateText("apmsWaitCmd();");
    EXPECT_EQ(controller.mCombatTurn.getInitiativeIds(), (std::vector<std::int32_t>{1, 3, 2}));
    EXPECT_EQ(controller.mCombatTurn.mActiveIndex, 1);
    EXPECT_EQ(std::string(Con::getVariableText("$waitTestButtons")), "0");
    controller.mInCombat = false;
    controller.mCombatTurn.mInitiativeOrder.clear();
    // Takes out the parties added above, as the party system is shared and not owned by this test.
    CPartySystem::get()->setParties({});
}

TEST_F(CharacterScript, StatsAndSkillsGoToTheSheetsObject)
{
    CCharacter character;
    character.getStatEntry(1)->base = 7;
    character.getSkillEntry(2)->setRaw(3);
    character.setBodySetting(0, 1);
    character.recalcStats();
    Con::evaluateText("new ScriptObject(CharacterSheet);");
    // The exports find their target through this variable, which is why it is emptied again once
    // the object is deleted.
    Con::setVariable("$scriptVarName", "CharacterSheet");
    // Between them the two exports fill the plain fields and those starting with c_. The sheet
    // gets computed values: the raw skill of 3 shows as 4. The gender 1 is read from both kinds of
    // field and joined, hence "11".
    character.exportToScriptObject();
    character.exportToScriptObjectC();
    EXPECT_STREQ(Con::evaluateText("return CharacterSheet.dex @ \"/\" @ CharacterSheet.stats[1];").getText(), "7/7");
    EXPECT_STREQ(Con::evaluateText("return CharacterSheet.skills[2] @ \"/\" @ CharacterSheet.c_skills[2];").getText(),
                 "4/4");
    EXPECT_STREQ(Con::evaluateText("return CharacterSheet.gender @ CharacterSheet.c_gender;").getText(), "11");
    Con::evaluateText("CharacterSheet.delete();");
    Con::setVariable("$scriptVarName", "");
}

TEST_F(CharacterScript, DumpListsTheCharacter)
{
    item(300, 1).name = "Sword";
    CCharacter character;
    character.setName("Ona");
    character.getEquipment()[6] = make(300);
    character.getInventory().add(make(300, 2));
    test::LogCapture log;
    character.dump();
    EXPECT_TRUE(log.contains("Test:  --- Character dump begin ---"));
    EXPECT_TRUE(log.contains("Test: Name: Ona"));
    EXPECT_TRUE(log.contains("Test: Gender: female"));
    EXPECT_TRUE(log.contains("Test: dex = 5"));
    EXPECT_TRUE(log.contains("Test:  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"));
    // Slot 6 is the seventh of ten entries, and empty slots are printed too, so an item's place in
    // the line tells its slot. Equipment shows just the item id, while the inventory line adds the
    // count of 2.
    EXPECT_TRUE(log.contains("Test: <empty> <empty> <empty> <empty> <empty> <empty> Sword(300) <empty> <empty> <empty> "));
    EXPECT_TRUE(log.contains("Test: Sword(300, 2) "));
    EXPECT_TRUE(log.contains("Test:  ---  Character dump end  ---"));
}
} // namespace
