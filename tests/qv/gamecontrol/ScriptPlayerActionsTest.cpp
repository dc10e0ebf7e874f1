// The game's script functions: their registered argument limits, and the
// player actions, switches and cheats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../combat/combatKitGame.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "qv/gamecontrol/scriptInterface.h"
#include "qv/partySystem.h"
#include "qv/pathfinder2.h"
#include "support/consoleFunctionCall.h"
#include "support/fatalRecorder.h"
#include "support/turnOrder.h"

namespace script_player_actions_test
{
using namespace test;

// Checks the table of script functions against the console's registry, then calls a part of them
// and compares the game state they leave. The table test needs no game: it looks up each name and
// compares the argument limits. The other tests run on a fixture with a combat kit, where doubles
// of the controller and the window manager record calls as text in mCalls. Most behaviour is
// reached through script text, so the argument check and the conversion of texts are covered too.
struct Limits
{
    const char* name;
    // Limits of 1 and 2, as for cheatHP, thus allow a call with no argument or with one.
    std::int32_t minArgs;
    // A maximum of 0 turns the check off, as startLootMenu shows further down.
    std::int32_t maxArgs;
    /// The engine functions carry usage texts of their own; the others none.
    bool withoutUsage = true;
};

// The engine counts the function's own name as the first argument.
const Limits kLimits[] = {
    {"apmsToggleCombat", 1, 1},
    {"apmsPcGoToPosition", 3, 3},
    {"apsmRotateFromContext", 1, 1},
    {"apmsSetPcFromContextMenu", 1, 1},
    {"setPreferredControlledChar", 2, 2},
    {"apmsTalkToTarget", 1, 1},
    {"apmsAnalyzeAI", 1, 2},
    {"debugCombatAI", 2, 2},
    {"apmsCloseAIAnalyzer", 1, 1},
    {"apmsLoot", 1, 2},
    {"apmsLootItemlist", 2, 2},
    {"openGlobalStash", 1, 1},
    {"apmsGetPcPosition", 1, 1},
    {"cheatHP", 1, 2},
    {"cheatAP", 1, 2},
    {"cheatFlash", 1, 1},
    {"cheatImmortal", 1, 2},
    {"cheatAllImmortal", 1, 2},
    {"cheatSkills", 1, 1},
    {"cheatUnskills", 1, 1},
    {"cheatStats", 1, 1},
    {"cheatUnstats", 1, 1},
    {"cheatKillEnemies", 1, 1},
    {"disableAI", 2, 2},
    {"disableCivilAI", 2, 2},
    {"setCharacterInvincible", 3, 3},
    {"setCharacterNeverHostile", 3, 3},
    {"trapOnHit", 2, 2},
    {"trapDeath", 1, 2},
    {"reloadLastAmmo", 1, 1},
    // Character state.
    {"dlgCreateCharacter", 8, 8},
    {"dlgKillCharacter", 2, 2},
    {"dlgDeleteCharacter", 2, 3},
    {"dlgDeleteDeadCharacters", 1, 1},
    {"dlgKnockdownCharacter", 2, 2},
    {"dlgSetCharacterHP", 2, 3},
    {"dlgChangeCharacterHP", 2, 3},
    {"dlgChangeMaxHP", 2, 3},
    {"dlgChangeMaxAP", 2, 3},
    {"dlgGetCharacterHP", 1, 2},
    {"dlgGetMaxHP", 1, 2},
    {"dlgGetPercentageHP", 1, 2},
    {"dlgGetMaxAP", 2, 2},
    {"dlgStartCombat", 1, 4},
    {"dlgStopCombat", 1, 1},
    {"dlgAddSkillPoints", 2, 2},
    {"dlgChangeSkill", 3, 4},
    {"dlgChangeTraining", 3, 4},
    {"dlgCureStat", 2, 3},
    {"dlgGetCureStatPrice", 2, 3},
    {"dlgIsStatDamaged", 2, 3},
    {"dlgChangeStat", 3, 4},
    {"dlgAddStatPenalty", 3, 4},
    {"dlgSetCharacterTags", 2, 3},
    {"dlgSetAttitude", 4, 4},
    {"assignCombatScheme", 2, 3},
    {"dlgHideAttack", 2, 2},
    {"dlgUnhideAttack", 2, 2},
    {"dlgAddSchematics", 2, 2},
    {"dlgDelSchematics", 2, 2},
    // Items and the party.
    {"dlgAddItem", 2, 4},
    {"dlgAddItemlist", 2, 3},
    {"dlgRemoveItem", 3, 7},
    {"dlgEquipItem", 2, 4},
    {"dlgUnequipItem", 2, 3},
    {"dlgUnequipSlot", 2, 3},
    {"dlgIsEquippedItem", 2, 3},
    {"dlgIsNude", 1, 2},
    {"dlgEquipBestWeapon", 1, 2},
    {"dlgEquipBestHelmet", 1, 2},
    {"dlgIsInventoryItem", 2, 3},
    {"dlgOwnsItem", 2, 3},
    {"dlgGetItemsCount", 2, 5},
    {"dlgRobCharacter", 4, 6},
    {"dlgLoadWeapon", 1, 2},
    {"dlgUnloadWeapon", 1, 2},
    {"dlgJoinPcParty", 2, 2},
    {"confirmJoinPcParty", 2, 2},
    {"dlgLeavePcParty", 2, 2},
    {"IsInParty", 2, 2},
    {"getPcPartyCharIDs", 1, 1},
    {"dlgGetPcPartySize", 1, 1},
    {"dlgGetMaxPcPartySize", 1, 1},
    {"dlgIsPcPartyFull", 1, 1},
    // Engine functions.
    {"getLevelUpCost", 2, 2, false},
    {"getPartyStat", 2, 2, false},
    {"getPartySkill", 2, 2, false},
    {"getCharStat", 3, 3, false},
    {"getCharSkill", 3, 3, false},
    {"startLootMenu", 0, 0, false},
    {"clearPartyOwnedItemCrafting", 2, 2, false},
    // Animation, placement and the camera.
    {"dlgSetAnimation", 3, 6},
    {"dlgSetAmbientAnimation", 1, 2},
    {"dlgSetCombatAnimation", 1, 2},
    {"dlgSetWalkAnimation", 1, 2},
    {"dlgSetRunAnimation", 1, 2},
    {"dlgHideWeapons", 1, 2},
    {"dlgShowWeapons", 1, 2},
    {"dlgRotateToChar", 2, 3},
    {"dlgMoveToChar", 3, 4},
    {"dlgTeleportTo", 5, 6},
    {"dlgTeleportToMarker", 2, 3},
    {"dlgSetZoom", 2, 2},
    {"dlgHideNPCs", 1, 1},
    {"dlgShowNPCs", 1, 1},
    {"dlgAddTextBoxMessage", 2, 2},
};

TEST(GameScriptFunctions, EveryFunctionIsRegisteredWithItsLimitsAndNoUsageText)
{
    for (const Limits& limits : kLimits)
    {
        // A missing function ends the test at once because the record is read next. Wrong limits
        // are only noted, so one run reports them all.
        const ConsoleConstructor* record = findConsoleFunction(limits.name);
        ASSERT_NE(record, nullptr) << limits.name;
        EXPECT_EQ(record->mMinArgs, limits.minArgs) << limits.name;
        EXPECT_EQ(record->mMaxArgs, limits.maxArgs) << limits.name;
        // For functions with a usage text the table does not say what it is, so only an expected
        // empty text is compared.
        if (limits.withoutUsage)
        {
            EXPECT_STREQ(record->mUsage, "") << limits.name;
        }
    }
}

// Forty letters are cut to 31, a short name stays as it is, and a null name gives an empty text
// instead of a crash.
TEST(GameScriptFunctions, NamesAreCutToTheirField)
{
    const std::string longName(40, 'n');
    EXPECT_EQ(std::string(GameScript::fieldName(longName.c_str()).c_str()), std::string(31, 'n'));
    EXPECT_STREQ(GameScript::fieldName("Ann").c_str(), "Ann");
    EXPECT_TRUE(GameScript::fieldName(nullptr).isEmpty());
}

// Ids of the two extra items, used both for the records in the item database and for the equipment
// of the reload test.
enum KitReloadItem : std::uint32_t
{
    SlowBow = 330,
    SlowArrow = 331,
};

class ScriptPlayerActions : public CombatKitGame
{
protected:
    // The bow and its arrow are put into the item database from a file built in memory, after the
    // kit's own attacks are set up. The message text is set here because the reload test looks for
    // it word for word.
    ScriptPlayerActions()
    {
        useKitAttacks();
        CPathfinder2::get()->init(64, 64);
        // A bow whose reload costs 3 action points.
        InvItemInfo bow = makeItemInfo(std::int32_t(SlowBow), ItemType::Weapon);
        bow.weaponClass = 5;
        bow.range = 8;
        // Bow and arrow carry the same ammunition kind, which is what lets the one be loaded with
        // the other.
        bow.ammoKind = 1;
        // The reload test gives the character ten arrows, so this capacity is what limits the load
        // to 5.
        bow.magazineCapacity = 5;
        bow.reloadApCost = 3;
        InvItemInfo arrow = makeItemInfo(std::int32_t(SlowArrow), ItemType::Ammo);
        arrow.ammoKind = 1;
        const std::string bytes = itemsFile({bow, arrow});
        // The stream works on the string's own memory and is opened for reading only, so the cast
        // away from const leads to no write. The string has to live until the load is done.
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
        item(SlowBow, ItemType::Weapon);
        item(SlowArrow, ItemType::Ammo);
        Con::setVariable("$msg_no_ap", "Not enough action points");
    }
    // Console variables are global, so the text is removed again for the tests that follow.
    ~ScriptPlayerActions() override { Con::evaluateText("deleteVariables(\"$msg_no_ap\");"); }

    ControllerDouble mController;
    WindowsDouble mWindows;
};

TEST_F(ScriptPlayerActions, ACallOutsideTheLimitsIsRefusedBeforeTheBody)
{
    // Counting the name, these calls have 2 arguments where 1 is allowed, 1 where 2 are needed,
    // and 3 where at most 2 are allowed.
    Con::evaluateText("cheatFlash(1);");
    Con::evaluateText("disableAI();");
    Con::evaluateText("cheatImmortal(1, 2);");
    // The flags still being off shows that none of the three bodies ran.
    EXPECT_FALSE(CGC::get()->mFreeActionPoints);
    EXPECT_FALSE(CGC::get()->aiDisabled);
    EXPECT_FALSE(CGC::get()->mCheatImmortal);
    // Limits of 0 are not checked: the loot menu takes whatever it is given.
    Con::evaluateText("startLootMenu(1, 2, 3);");
    const auto& lines = mLog.lines();
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                             [](const LoggedLine& line)
                             { return line.text.find("startLootMenu") != std::string::npos; }));
    // A refused call is reported in the log under the function's name, which also shows that the
    // log would have named startLootMenu had it been refused.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const LoggedLine& line) {
                                return line.text.find("cheatFlash - wrong number of arguments") !=
                                       std::string::npos;
                            }));
}

// The button is pressed twice: outside a fight with input blocked, then in a fight during another
// character's turn. Neither may have an effect.
TEST_F(ScriptPlayerActions, TheCombatButtonWaitsWhileInputIsBlocked)
{
    add(1, true).setHP(20);
    CGC* controller = CGC::get();
    controller->mControlledCharId = 1;
    controller->mInputState = CGC::InputBlocked;
    Con::evaluateText("apmsToggleCombat();");
    EXPECT_FALSE(controller->mInCombat);
    // Another's turn in a running fight leaves the turn open as well.
    controller->mInputState = CGC::InputFree;
    controller->mInCombat = true;
    controller->mCombatTurn.mTurnNumber = 1;
    // Character 2 stands first and the active index is 0, so it is not the turn of the controlled
    // character 1.
    test::setInitiativeIds(controller->mCombatTurn, {2, 1});
    controller->mCombatTurn.mActiveIndex = 0;
    Con::evaluateText("apmsToggleCombat();");
    // A button that took effect would have ended the turn of character 1, which this flag would
    // show.
    EXPECT_FALSE(static_cast<CCharacter*>(controller->getCharacter(1, 2))->getCombatState().lostTurn);
    // The fight was set up by hand in the shared controller, so it is taken down by hand too.
    controller->mInCombat = false;
    controller->mCombatTurn.mInitiativeOrder.clear();
}

// A missing argument switches on. A text counts as on if it is "true" in any case or a number
// other than zero; a text that is neither, such as "abc", switches off.
TEST_F(ScriptPlayerActions, SwitchesReadTheirTextAsTrueOrANumber)
{
    const struct
    {
        const char* call;
        bool on;
    } cases[] = {
        {"cheatImmortal(\"false\");", false}, {"cheatImmortal(\"0\");", false},
        {"cheatImmortal();", true},           {"cheatImmortal(\"TRUE\");", true},
        {"cheatImmortal(2);", true},          {"cheatImmortal(\"abc\");", false},
        {"cheatImmortal(\"0.0001\");", true},
    };
    for (const auto& c : cases)
    {
        // The flag starts at the opposite value, so a call that does nothing fails in each case.
        CGC::get()->mCheatImmortal = !c.on;
        Con::evaluateText(c.call);
        EXPECT_EQ(CGC::get()->mCheatImmortal, c.on) << c.call;
    }
    // "yes" is neither "true" nor a number, so the civilian switch stays off while the other three
    // go on.
    Con::evaluateText("cheatAllImmortal(\"true\"); disableAI(\"1\"); disableCivilAI(\"yes\"); cheatFlash();");
    EXPECT_TRUE(CGC::get()->mCheatAllImmortal);
    EXPECT_TRUE(CGC::get()->aiDisabled);
    EXPECT_FALSE(CGC::get()->civilAiDisabled);
    EXPECT_TRUE(CGC::get()->mFreeActionPoints);
}

TEST_F(ScriptPlayerActions, StatAndSkillCheatsActOnTheControlledCharacter)
{
    CCharacter& pc = add(1, true);
    pc.setHP(20);
    CGC::get()->mControlledCharId = 1;
    // One stat starts away from the rest, to show that the cheats end at the same base of 4
    // whatever the value was before.
    pc.getStatEntry(2)->base = 7;
    // The raw values run from 0 to 9 over and over, so the skills start unequal and must all come
    // out at 10.
    for (std::int32_t skill = 0; skill < CCharacter::SkillCount; ++skill)
        pc.getSkillEntry(skill)->setRaw(skill % 10);
    Con::evaluateText("cheatStats(); cheatUnstats(); cheatSkills();");
    for (std::int32_t stat = 0; stat < CCharacter::StatCount; ++stat)
        EXPECT_EQ(pc.getStatEntry(stat)->base, 4) << stat;
    for (std::int32_t skill = 0; skill < CCharacter::SkillCount; ++skill)
        EXPECT_EQ(pc.getSkill(skill), 10) << skill;
    Con::evaluateText("cheatUnskills();");
    EXPECT_EQ(pc.getSkill(0), 1);
}

// The cheat runs twice on the same three characters. With nobody marked as fighting it kills no
// one; with all of them marked it kills the hostile one alone, so both being in combat and being
// hostile are needed.
TEST_F(ScriptPlayerActions, KillEnemiesSparesThoseOutsideCombat)
{
    CCharacter& pc = fighter(1, {10, 10, 0}, KitSword, true);
    CCharacter& enemy = fighter(2, {12, 10, 0}, KitSword);
    CCharacter& neutral = fighter(3, {14, 10, 0}, KitSword);
    hostile(enemy, pc);
    for (CCharacter* character : {&pc, &enemy, &neutral})
        character->setInCombat(false);
    Con::evaluateText("cheatKillEnemies();");
    EXPECT_TRUE(enemy.isAlive());
    for (CCharacter* character : {&pc, &enemy, &neutral})
        character->setInCombat(true);
    Con::evaluateText("cheatKillEnemies();");
    EXPECT_FALSE(enemy.isAlive());
    EXPECT_TRUE(neutral.isAlive());
    EXPECT_TRUE(pc.isAlive());
    // The death also has to reach the controller, which the double records with the id of the dead
    // character.
    EXPECT_NE(std::find(mController.mCalls.begin(), mController.mCalls.end(), "bleedingDeath 2"),
              mController.mCalls.end());
}

// Hostility is set up on three levels: between the two parties, from the bandit to the heroes'
// party, and between the two characters in both directions. Stopping the fight has to bring both
// attitudes back to 0 and clear the bandit's entry as well, or the fight could start anew.
TEST_F(ScriptPlayerActions, StopCombatMakesPeaceBetweenTheFighters)
{
    CPartySystem* parties = CPartySystem::get();
    const std::int32_t heroes = parties->addParty("StopHeroes", 0);
    const std::int32_t bandits = parties->addParty("StopBandits", 0);
    CCharacter& pc = fighter(1, {10, 10, 0}, KitSword, true);
    CCharacter& bandit = fighter(2, {12, 10, 0}, KitSword);
    pc.setPartyID(heroes);
    bandit.setPartyID(bandits);
    parties->addMemberToParty(1, heroes, 0);
    parties->addMemberToParty(2, bandits, 0);
    parties->addEnemyParty(bandits, heroes);
    parties->addEnemyToParty(2, heroes);
    hostile(bandit, pc);
    hostile(pc, bandit);
    CGC::get()->mInCombat = true;
    Con::evaluateText("dlgStopCombat();");
    EXPECT_EQ(bandit.getAttitude(1), 0);
    EXPECT_EQ(pc.getAttitude(2), 0);
    EXPECT_FALSE(parties->isEnemyToParty(2, heroes));
    EXPECT_FALSE(CGC::get()->mInCombat);
}

TEST_F(ScriptPlayerActions, ReloadInCombatShortOfActionPointsOnlyTellsThePlayer)
{
    CCharacter& pc = fighter(1, {10, 10, 0}, SlowBow, true);
    // Slot 6 is where the bow sits, and its ammunition count is read from there below.
    pc.setActiveWeaponSlot(6);
    pc.getInventory().addInvItem(CInvItem(SlowArrow, 10));
    CGC* controller = CGC::get();
    controller->mControlledCharId = 1;
    controller->mInCombat = true;
    // One point short of the reload's cost of 3.
    pc.setAP(2);
    Con::evaluateText("reloadLastAmmo();");
    // Nothing was loaded, although the arrows were there; the player just gets the message.
    EXPECT_EQ(pc.getEquipment()[6].properties[CInvItem::PropAmmoCount], 0);
    EXPECT_NE(std::find(mWindows.mCalls.begin(), mWindows.mCalls.end(), "line Not enough action points"),
              mWindows.mCalls.end());
    // The placement phase reloads without a cost.
    controller->mCombatPlacement = true;
    Con::evaluateText("reloadLastAmmo();");
    // The magazine takes 5 of the 10 arrows, and the 2 action points that were too few before are
    // still there.
    EXPECT_EQ(pc.getEquipment()[6].properties[CInvItem::PropAmmoCount], 5);
    EXPECT_EQ(pc.getAP(), 2);
    controller->mInCombat = false;
    controller->mCombatPlacement = false;
}

// Without a player character the function gives an empty text and logs an error; with one it gives
// the grid x and y with a space between and leaves out the height.
TEST_F(ScriptPlayerActions, PositionOfThePlayerCharacter)
{
    FatalRecorder fatal;
    EXPECT_STREQ(Con::evaluateText("return apmsGetPcPosition();").getText(), "");
    EXPECT_TRUE(mLog.contains("Error: CGC::GetPC - could not find playable character."));
    add(1, true).setGridPosRaw({12, 40, 0});
    EXPECT_STREQ(Con::evaluateText("return apmsGetPcPosition();").getText(), "12 40");
}

TEST_F(ScriptPlayerActions, FlagsOfOneCharacter)
{
    CCharacter& other = add(5);
    Con::evaluateText("setCharacterInvincible(5, true); setCharacterNeverHostile(5, 1);");
    EXPECT_TRUE(other.isInvincible());
    EXPECT_TRUE(other.isNeverHostile());
    // Ids that belong to no character, among them the largest 32-bit value, must lead to a warning
    // and not to a use of a missing character.
    Con::evaluateText("setCharacterInvincible(2147483647, true); setCharacterNeverHostile(-1, true);");
    EXPECT_TRUE(mLog.contains("Warning: csetCharacterNeverHostile - character -1 is not found."));
}

TEST_F(ScriptPlayerActions, TrapsHitAndKillTheControlledCharacter)
{
    // Called before any character exists, so the trap has nobody to hit and only warns.
    Con::evaluateText("trapOnHit(3);");
    EXPECT_TRUE(mLog.contains("Warning: ctrapOnHit - can't find a PC."));
    CCharacter& pc = add(1, true);
    pc.setHP(10);
    CGC::get()->mControlledCharId = 1;
    Con::evaluateText("trapOnHit(3);");
    // The damage is taken off as given: 10 - 3 = 7.
    EXPECT_EQ(pc.getHP(), 7);
    // Only a walk at the head of the queue is given up.
    pc.clearCmds();
    // The queue was just emptied, so this walk stands at its head when the trap strikes.
    unitCmd walk(unitCmd::CodeMove, unitCmd::CategoryMovement);
    walk.setParam(5, 77);
    pc.addCmd(walk);
    // The animation name is unknown on purpose: the character has to die and lose the walk even if
    // the animation can't be found.
    Con::evaluateText("trapDeath(\"no_such_animation\");");
    EXPECT_FALSE(pc.isAlive());
    EXPECT_EQ(pc.findCmd(unitCmd::CodeMove, unitCmd::CategoryMovement, 5), nullptr);
}
} // namespace script_player_actions_test
