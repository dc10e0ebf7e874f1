// The game-flow, travel and character script functions, headless: a game
// controller with listed characters and no units, a world built by the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/characterFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "qv/gameWorld.h"
#include "support/consoleFunctionCall.h"
#include "support/fatalRecorder.h"
#include "support/logCapture.h"
#include "testWorld.h"

namespace
{
// Replaces the three saving and loading calls with entries in a list, so a test can check which of
// them a script function reached, and in what order, without a save being made.
class FlowController : public CGC
{
public:
    void quickSave() override { mCalls.emplace_back("quickSave"); }
    void quickLoad() override { mCalls.emplace_back("quickLoad"); }
    void saveContainerItems() override { mCalls.emplace_back("saveContainerItems"); }
    std::vector<std::string> mCalls;
};

// Records each interface refresh with its two flags as text, for example "interface 1 1". An empty
// list therefore shows that a script function returned before refreshing anything.
class FlowWindows : public CWindowManager
{
public:
    void updateInterface(bool first, bool second) override
    {
        mCalls.push_back("interface " + std::to_string(first) + " " + std::to_string(second));
    }
    std::vector<std::string> mCalls;
};

class GameFlowFunctions : public test::CharacterGame
{
protected:
    GameFlowFunctions()
    {
        Con::evaluateText("function updateButtons(%inCombat) { $flowButtons = $flowButtons @ %inCombat; }");
        Con::setVariableText("$flowButtons", "");
        // Gameplay starts here without a save folder of the test's own: an
        // autosave would land in the user's.
        Con::setVariableText("Qel::NoAutoSave", "1");
    }
    ~GameFlowFunctions() override
    {
        // The pointer is null when the test built no world. A world is deleted here, in the
        // destructor body, because the controller and the other members are destroyed only after
        // it.
        if (GameWorld* world = mWorld)
            world->deleteObject();
        mController.mCharacters.clear();
        // Console variables are global and outlive the fixture, so values left behind would change
        // what later tests start from.
        Con::evaluateText("deleteVariables(\"$flow*\"); deleteVariables(\"$Qel::*\"); "
                          "deleteVariables(\"$Server::MissionFile\"); deleteVariables(\"$scriptVarName\");");
    }

    static std::string call(const char* name, std::initializer_list<const char*> args)
    {
        return test::callScriptFunction(name, args);
    }

    /// A world whose one Location lists the two districts.
    void buildWorld()
    {
        // A failed ASSERT leaves only this helper, not the test that called it. mWorld is set
        // before the second check so that the destructor deletes the world even when that check
        // fails.
        GameWorld* world = test::addTestWorld({"harbour.mis", "keep.mis"});
        ASSERT_NE(world, nullptr);
        mWorld = world;
        ASSERT_EQ(CGC::get()->mGameWorld, world);
    }

    // Sets only the id and the count; the other fields keep their defaults, so two items made with
    // the same id can merge into one stack.
    static CInvItem item(std::uint32_t id, std::int32_t count)
    {
        CInvItem made;
        made.id = id;
        made.count = count;
        return made;
    }

    FlowController mController;
    FlowWindows mWindows;
    SimObjectPtr<GameWorld> mWorld;
};

} // namespace

// The counts include the function name itself: 1, 1 means no arguments, and moveCharToLocation
// with 4, 5 takes three or four.
TEST_F(GameFlowFunctions, RegisteredWithTheirArgumentCountsAndNoUsageText)
{
    const struct
    {
        const char* name;
        std::int32_t min;
        std::int32_t max;
    } rows[] = {
        {"connectQelGame", 1, 1},
        {"startQelGameplay", 1, 1},
        {"disconnectQelGame", 1, 1},
        {"isNewGame", 1, 1},
        {"isLoadedGame", 1, 1},
        {"isPcCreated", 1, 1},
        {"getPcCharID", 1, 1},
        {"checkCharactersReady", 1, 1},
        {"isInCombat", 1, 1},
        {"isInDialogue", 1, 1},
        {"apmsQuickSave", 1, 1},
        {"apmsQuickLoad", 1, 1},
        {"SaveContainerItems", 1, 1},
        {"killGameVars", 1, 1},
        {"setAchievement", 2, 2},
        {"moveCharToLocation", 4, 5},
        {"rememberDistrictState", 1, 1},
        {"revealMapLocation", 2, 3},
        {"blockMapLocation", 2, 3},
        {"setTravelingAllowed", 2, 2},
        {"blockTraveling", 2, 2},
        {"getTravelingAllowed", 1, 1},
        {"moveItemsToContainer", 3, 4},
        {"apmsSetPC", 2, 2},
        {"isAlive", 1, 2},
        {"isDead", 1, 2},
        {"forceToCombat", 2, 2},
        {"updateCharModel", 2, 2},
        {"setCharacterRendered", 3, 3},
        {"assignDialogue", 3, 3},
        {"createByCharMarker", 2, 2},
    };
    for (const auto& row : rows)
    {
        const ConsoleConstructor* record = test::findConsoleFunction(row.name);
        // This has to be an ASSERT, since the record is dereferenced on the next lines. A missing
        // function therefore ends the test at its row, while a wrong count lets the remaining rows
        // run.
        ASSERT_NE(record, nullptr) << row.name;
        EXPECT_EQ(record->mMinArgs, row.min) << row.name;
        EXPECT_EQ(record->mMaxArgs, row.max) << row.name;
        EXPECT_STREQ(record->mUsage, "") << row.name;
    }
}

// Character 1 has no hit points left and character 2 lives, so the answers without an argument can
// only come from character 1.
TEST_F(GameFlowFunctions, LivenessQuestionsDefaultToCharacterOne)
{
    add(1).setHP(0);
    add(2);
    EXPECT_EQ(call("isAlive", {}), "0");
    EXPECT_EQ(call("isDead", {}), "1");
    EXPECT_EQ(call("isAlive", {"2"}), "1");
    test::LogCapture log;
    // An id that names no character gets "0" from both questions, each with its own warning.
    // isDead is therefore not simply the opposite of isAlive, and a script must not treat it so.
    for (const char* id : {"0", "-1", "99"})
    {
        EXPECT_EQ(call("isAlive", {id}), "0");
        EXPECT_EQ(call("isDead", {id}), "0");
        EXPECT_TRUE(log.contains(std::string("Warning: cisAlive - character ") + id + " not found."));
        EXPECT_TRUE(log.contains(std::string("Warning: cisDead - character ") + id + " not found."));
    }
}

// Three separate conditions are covered: the block count, the running combat and the allowed flag.
// Travel is refused as soon as one of them stands against it, and lifting one leaves the others as
// they were.
TEST_F(GameFlowFunctions, TravelIsRefusedWhileBlockedOrInCombat)
{
    EXPECT_EQ(call("getTravelingAllowed", {}), "1");
    call("blockTraveling", {"false"});
    // "false" takes the count from 0 down to -1, and a count of -1 refuses travel. The "true" that
    // follows brings it back to 0 and travel is possible again.
    EXPECT_EQ(mController.mTravelBlockCount, -1);
    EXPECT_EQ(call("getTravelingAllowed", {}), "0");
    call("blockTraveling", {"true"});
    EXPECT_EQ(call("getTravelingAllowed", {}), "1");

    mController.mInCombat = true;
    EXPECT_EQ(call("getTravelingAllowed", {}), "0") << "never during combat";
    // Set during combat, the flag still holds once combat is over, so the refusal on the next
    // check comes from the flag alone.
    call("setTravelingAllowed", {"false"});
    mController.mInCombat = false;
    EXPECT_EQ(call("getTravelingAllowed", {}), "0");
    call("setTravelingAllowed", {"true"});
    EXPECT_EQ(call("getTravelingAllowed", {}), "1");
    EXPECT_EQ(mController.mTravelBlockCount, 0) << "allowing travel leaves the blocks alone";
    // Each change told the buttons whether combat runs.
    EXPECT_STREQ(Con::getVariableText("$flowButtons"), "0010");
}

// Without a second argument a name is added, and with "0" or "false" it is removed. Adding a name
// twice keeps one entry, and removing one that is not listed changes nothing. Case matters:
// removing "gate" leaves "Gate" in place.
TEST_F(GameFlowFunctions, MapLocationListsCompareExactly)
{
    call("revealMapLocation", {"Gate"});
    call("revealMapLocation", {"Gate"});
    call("revealMapLocation", {"gate", "false"});
    // The name holds quotes and a script call. It must arrive in the list letter for letter, as
    // text that is stored and not evaluated.
    call("revealMapLocation", {"Tower\"); quit(); (\""});
    call("revealMapLocation", {"absent", "0"});
    EXPECT_EQ(mController.mRevealedMapLocations,
              (std::vector<String>{String("Gate"), String("Tower\"); quit(); (\"")}));
    call("revealMapLocation", {"Gate", "0"});
    EXPECT_EQ(mController.mRevealedMapLocations, (std::vector<String>{String("Tower\"); quit(); (\"")}));

    call("blockMapLocation", {"Bridge"});
    call("blockMapLocation", {"Bridge", "1"});
    EXPECT_EQ(mController.mBlockedMapLocations, (std::vector<String>{String("Bridge")}));
    call("blockMapLocation", {"Bridge", "false"});
    EXPECT_TRUE(mController.mBlockedMapLocations.empty());
}

TEST_F(GameFlowFunctions, DisconnectingResetsTheGameUnlessTheMissionSwitches)
{
    // Gives each field a value that differs from its reset state, so that both keeping and
    // resetting can be seen.
    const auto dirty = [this]
    {
        mController.mRevealedMapLocations = {String("Gate")};
        mController.mBlockedMapLocations = {String("Bridge")};
        mController.mTravelAllowed = false;
        mController.mTravelBlockCount = 2;
        DistrictState state;
        state.name = "harbour.mis";
        mController.mWorldState.addDistrictState(state);
    };
    dirty();
    // During a mission switch the player goes on with the same game, so the disconnect must leave
    // the map lists, the travel settings and the district records alone.
    Con::setVariableText("$Qel::MissionSwitch", "1");
    call("disconnectQelGame", {});
    EXPECT_EQ(mController.mRevealedMapLocations.size(), 1u);
    EXPECT_EQ(mController.mBlockedMapLocations.size(), 1u);
    EXPECT_FALSE(mController.mTravelAllowed);
    EXPECT_EQ(mController.mTravelBlockCount, 2);
    EXPECT_EQ(mController.mWorldState.mDistricts.size(), 1u);

    // The state need not be made dirty again, since the checks above have just shown that it
    // survived the first call.
    Con::setVariableText("$Qel::MissionSwitch", "0");
    call("disconnectQelGame", {});
    EXPECT_TRUE(mController.mRevealedMapLocations.empty());
    EXPECT_TRUE(mController.mBlockedMapLocations.empty());
    EXPECT_TRUE(mController.mTravelAllowed);
    EXPECT_EQ(mController.mTravelBlockCount, 0);
    EXPECT_TRUE(mController.mWorldState.mDistricts.empty());
}

TEST_F(GameFlowFunctions, GameStateQuestions)
{
    // Before the script variables are set, the game counts as new and not as loaded. Each answer
    // then follows its own variable.
    EXPECT_EQ(call("isNewGame", {}), "1");
    EXPECT_EQ(call("isLoadedGame", {}), "0");
    Con::setVariableText("$Qel::NewGame", "0");
    Con::setVariableText("$Qel::LoadedGame", "1");
    EXPECT_EQ(call("isNewGame", {}), "0");
    EXPECT_EQ(call("isLoadedGame", {}), "1");

    EXPECT_EQ(call("isPcCreated", {}), "0");
    EXPECT_EQ(call("getPcCharID", {}), "-1");
    add(4);
    // Character 4 is listed first but is not the player character, so the answer 7 shows that the
    // mark decides and not the order. Without a player character the id is -1.
    add(7, true).setHP(0);
    EXPECT_EQ(call("isPcCreated", {}), "1") << "whatever its liveness";
    EXPECT_EQ(call("getPcCharID", {}), "7");

    EXPECT_EQ(call("isInCombat", {}), "0");
    mController.mInCombat = true;
    EXPECT_EQ(call("isInCombat", {}), "1");

    EXPECT_EQ(call("isInDialogue", {}), "0");
    // Being in dialogue is read from the state of the dialogue window; no character has to be
    // talking.
    mWindows.setWindowState(WindowTable::DialogueScreen, true);
    EXPECT_EQ(call("isInDialogue", {}), "1");

    call("apmsQuickSave", {});
    call("apmsQuickLoad", {});
    call("SaveContainerItems", {});
    call("setAchievement", {"first blood"});
    // The exact comparison also shows that setAchievement reached none of the three recorded
    // calls.
    EXPECT_EQ(mController.mCalls, (std::vector<std::string>{"quickSave", "quickLoad", "saveContainerItems"}));
}

// Choosing the dead character 2 only logs a warning. Choosing 3 moves both the player mark and the
// controlled id, and refreshes the interface.
TEST_F(GameFlowFunctions, SettingThePlayerCharacterTakesALivingOne)
{
    add(1, true);
    add(2).setHP(0);
    add(3);
    test::LogCapture log;
    call("apmsSetPC", {"2"});
    EXPECT_TRUE(log.contains("Warning: CGC::setPC() - living character with such ID wasn't found: 2"));
    call("apmsSetPC", {"3"});
    EXPECT_EQ(call("getPcCharID", {}), "3");
    EXPECT_EQ(mController.mControlledCharId, 3);
    // A single entry for two calls: the refused choice did not refresh the interface.
    EXPECT_EQ(mWindows.mCalls, (std::vector<std::string>{"interface 1 1"}));
}

// Readiness asks the living characters only, so it holds when there are none. One living character
// without units is enough to turn the answer to "0".
TEST_F(GameFlowFunctions, CharactersWithoutUnitsAreNotReady)
{
    test::LogCapture log;
    EXPECT_EQ(call("checkCharactersReady", {}), "1") << "no characters";
    EXPECT_TRUE(log.contains("Test: CGC::checkCharactersReady"));
    add(1).setHP(0);
    EXPECT_EQ(call("checkCharactersReady", {}), "1") << "a removed character is not present";
    add(2);
    EXPECT_EQ(call("checkCharactersReady", {}), "0");
}

TEST_F(GameFlowFunctions, ForcingIntoCombatTakesOnlyTheLivingDuringCombat)
{
    CCharacter& living = add(5, false, 3);
    test::LogCapture log;
    // Outside combat the call returns without effect or warning, even for a living character. The
    // same call with combat running puts the character into combat and into the initiative order.
    call("forceToCombat", {"5"});
    EXPECT_FALSE(living.isInCombat());
    EXPECT_TRUE(log.lines().empty()) << "outside combat nothing is logged";

    mController.mInCombat = true;
    call("forceToCombat", {"5"});
    EXPECT_TRUE(living.isInCombat());
    EXPECT_EQ(mController.mCombatTurn.getInitiativeIds(), (std::vector<std::int32_t>{5}));

    add(6).setHP(0);
    for (const char* id : {"6", "0", "-1", "99"})
    {
        call("forceToCombat", {id});
        EXPECT_TRUE(log.contains(std::string("Warning: cforceToCombat - character ") + id +
                                 " is dead or not found."));
    }
    // The order still holds only character 5: neither the dead character nor the three unknown ids
    // were entered.
    EXPECT_EQ(mController.mCombatTurn.getInitiativeIds(), (std::vector<std::int32_t>{5}));
}

// Character 8 lives but has no unit, and character 9 is dead, which these functions report as not
// found. A dialogue can be assigned without a unit, since it is stored on the character.
TEST_F(GameFlowFunctions, CharacterModelRenderingAndDialogue)
{
    CCharacter& character = add(8);
    add(9).setHP(0);
    test::LogCapture log;
    call("updateCharModel", {"8"});
    call("updateCharModel", {"9"});
    call("setCharacterRendered", {"9", "1"});
    call("assignDialogue", {"dlg", "9"});
    call("setCharacterRendered", {"8", "0"});
    call("assignDialogue", {"talk\"; quit(); \"", "8"});
    EXPECT_TRUE(log.contains("Warning: cupdateCharModel - unit for char 8 is not found."));
    EXPECT_TRUE(log.contains("Warning: cupdateCharModel - char 9 is not found."));
    EXPECT_TRUE(log.contains("Warning: csetCharacterRendered - character 9 is not found."));
    EXPECT_TRUE(log.contains("Warning: cassignDialogue - character 9 not found."));
    // The four lines are the two from updateCharModel and one each from setCharacterRendered and
    // assignDialogue for character 9. The two calls for character 8 that follow add none.
    EXPECT_EQ(log.lines().size(), 4u) << "a character without a unit is not rendered, silently";
    EXPECT_STREQ(character.getDialogueName().c_str(), "talk\"; quit(); \"");
}

TEST_F(GameFlowFunctions, KillingTheGameVariablesLeavesOnlyTheStats)
{
    // The store of game variables is found under the name held in this variable, so it has to be
    // set before the store is created.
    Con::setVariableText("$scriptVarName", "flowGameVars");
    mController.mScriptVars.create(ScriptVarsGame);
    Con::evaluateText("flowGameVars.questDone = 1;");
    CCharacter& pc = add(1, true);
    pc.getStatEntry(CCharacter::StatStr)->current = 7;
    CCharacter& controlled = add(2);
    controlled.getStatEntry(CCharacter::StatStr)->current = 4;
    // Player and controlled character are made different so that their stats can be told apart:
    // str must come from character 1 with 7, c_str from character 2 with 4.
    mController.mControlledCharId = 2;

    call("killGameVars", {});
    SimObject* store = Sim::lookupObject("flowGameVars");
    ASSERT_NE(store, nullptr);
    // After the call the name and the controller must lead to the same object. Scripts reach the
    // store by name and the engine through the controller, so a mismatch would split the variables
    // in two.
    EXPECT_EQ(store, mController.mScriptVars.get(ScriptVarsGame));
    // A field that does not exist reads as empty text, which shows that the script's own variable
    // is gone while the stats were written again.
    EXPECT_STREQ(Con::evaluateText("return flowGameVars.questDone;").getText(), "");
    EXPECT_STREQ(Con::evaluateText("return flowGameVars.str;").getText(), "7");
    EXPECT_STREQ(Con::evaluateText("return flowGameVars.c_str;").getText(), "4");
    // The store is a named object in the simulation, so the test destroys it and leaves the name
    // free for others.
    mController.mScriptVars.destroyAll();
}

TEST_F(GameFlowFunctions, ItemsGoIntoTheDepositOfASavedDistrict)
{
    buildWorld();
    // The loaded mission is not the target district, so the items cannot go into a live container
    // and are kept in the district's record instead.
    Con::setVariableText("$Server::MissionFile", "levels/arena.mis");
    CCharacter& carrier = add(1);
    carrier.getInventory().add(item(100, 2));
    carrier.getInventory().add(item(101, 1));
    carrier.getEquipment()[6] = item(100, 1);

    // The district is matched without regard to case, yet its record keeps the spelling of this
    // call. The location list has "harbour.mis", the record says "Harbour.MIS", and a lookup in
    // either form finds it.
    call("moveItemsToContainer", {"Harbour.MIS", "Chest"});
    DistrictState* harbour = mController.mWorldState.getDistrictState(String("harbour.mis"));
    ASSERT_NE(harbour, nullptr) << "a district a Location lists gets its record";
    EXPECT_STREQ(harbour->name.c_str(), "Harbour.MIS");
    ASSERT_EQ(harbour->deposits.size(), 1u);
    EXPECT_STREQ(harbour->deposits[0].containerName.c_str(), "Chest");
    const ItemList& added = harbour->deposits[0].itemsToAdd;
    // The pack gives 2 of item 100 and 1 of item 101, and the equipped item 100 joins its stack: 2
    // + 1 = 3. That leaves two entries, with pack and equipment both emptied.
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].id, 100u);
    EXPECT_EQ(added[0].count, 3) << "the equipped one merged into its stack";
    EXPECT_EQ(added[1].id, 101u);
    EXPECT_TRUE(harbour->deposits[0].itemsToRemove.mItems.empty());
    EXPECT_TRUE(carrier.getInventory().mItems.empty());
    for (const CInvItem& slot : carrier.getEquipment().mItems)
        EXPECT_EQ(slot.id, CInvItem::EmptyId);
    EXPECT_EQ(mWindows.mCalls, (std::vector<std::string>{"interface 1 1"}));

    // A second load for the same container, in other letters, joins the first.
    CCharacter& second = add(2);
    second.getInventory().add(item(101, 4));
    call("moveItemsToContainer", {"harbour.mis", "CHEST", "2"});
    ASSERT_EQ(harbour->deposits.size(), 1u);
    // The 1 of item 101 from the first character and the 4 from the second add up to 5 in one
    // entry, because container names are also matched without regard to case.
    EXPECT_EQ(harbour->deposits[0].itemsToAdd[1].count, 5);
    EXPECT_EQ(mController.mWorldState.mDistricts.size(), 1u);
}

TEST_F(GameFlowFunctions, ItemsStayWhenNoDistrictRecordOrLocationKnowsTheDistrict)
{
    buildWorld();
    Con::setVariableText("$Server::MissionFile", "levels/arena.mis");
    CCharacter& carrier = add(1);
    carrier.getInventory().add(item(100, 2));
    test::LogCapture log;
    // No location lists this district, so the call stops before it takes an item, makes a record
    // or refreshes the interface.
    call("moveItemsToContainer", {"x", "Chest\"); quit(); (\""});
    EXPECT_TRUE(log.contains("Warning: cmoveItemsToContainer - no such district within the gameworld: x"));
    EXPECT_EQ(carrier.getInventory().size(), 1u);
    EXPECT_TRUE(mController.mWorldState.mDistricts.empty());
    EXPECT_TRUE(mWindows.mCalls.empty());

    // The district is a listed one here, so only the character is wrong. The check after the loop
    // shows that a failed call leaves no empty district record behind.
    for (const char* id : {"0", "-1", "99"})
    {
        call("moveItemsToContainer", {"harbour.mis", "Chest", id});
        EXPECT_TRUE(
            log.contains(std::string("Warning: cmoveItemsToContainer - target character not found: ") + id));
    }
    EXPECT_TRUE(mController.mWorldState.mDistricts.empty());

    // The loaded district has no container with a kept item list.
    call("moveItemsToContainer", {"ARENA.mis", "Chest"});
    EXPECT_EQ(carrier.getInventory().size(), 1u);
}

TEST_F(GameFlowFunctions, WithoutAWorldNothingIsSentToAnUnknownDistrict)
{
    // Stays in place for the whole test, since the call below runs without a world and reports
    // that as an error.
    test::FatalRecorder fatal;
    CCharacter& carrier = add(1);
    carrier.getInventory().add(item(100, 2));
    test::LogCapture log;
    call("moveItemsToContainer", {"harbour.mis", "Chest"});
    EXPECT_TRUE(log.contains("Error: GameWorld object doesn't exist!"));
    EXPECT_EQ(carrier.getInventory().size(), 1u);
    EXPECT_TRUE(mController.mWorldState.mDistricts.empty());
}

TEST_F(GameFlowFunctions, RememberingAndMovingCharactersGoThroughTheWorldState)
{
    test::LogCapture log;
    {
        // The inner block ends the recorder before the world is built, so it covers only the call
        // that has no world.
        test::FatalRecorder fatal;
        call("rememberDistrictState", {});
        EXPECT_TRUE(log.contains("Error: GameWorld object doesn't exist!"));
    }
    buildWorld();
    Con::setVariableText("$Server::MissionFile", "levels/keep.mis");
    add(1, true);
    add(6);
    call("rememberDistrictState", {});
    // Remembering the same district again must reuse its record, which is why one record is
    // expected after two calls. The record is named after the mission file without its folder.
    call("rememberDistrictState", {});
    ASSERT_EQ(mController.mWorldState.mDistricts.size(), 1u);
    EXPECT_STREQ(mController.mWorldState.mDistricts[0].name.c_str(), "keep.mis");
    // The living player character travels with the player.
    EXPECT_EQ(mController.mWorldState.mDistricts[0].findCharacterState(1), nullptr);
    EXPECT_NE(mController.mWorldState.mDistricts[0].findCharacterState(6), nullptr);

    // Drops the earlier messages so that the checks below see only what the three moves logged.
    log.clear();
    // Each move fails on a different check: an id of 0, then two district names that differ only
    // in case and so count as the same place, then an unlisted target. The last one reaches the
    // target check although its source is empty. None of them adds a district record.
    call("moveCharToLocation", {"0", "keep.mis", "harbour.mis"});
    call("moveCharToLocation", {"3", "keep.mis", "KEEP.mis", "Gate"});
    call("moveCharToLocation", {"3", "", "nowhere.mis"});
    EXPECT_TRUE(log.contains("Warning: GameWorldState::moveCharState - incorrect charID (0)."));
    EXPECT_TRUE(log.contains("Warning: GameWorldState::moveCharState - incorrect district(s). From "
                             "\"keep.mis\" to \"KEEP.mis\"."));
    EXPECT_TRUE(log.contains("Warning: GameWorldState::moveCharState - target district (nowhere.mis) is not "
                             "registered within gameworld."));
    EXPECT_EQ(mController.mWorldState.mDistricts.size(), 1u);
}

TEST_F(GameFlowFunctions, StartingPlayMakesTheClockOnce)
{
    Con::setVariableText("$REALTIME_MS_PER_COMBAT_TURN", "6000");
    // Hands the controller a piece of script that has to run when play starts; the variable it
    // sets is the proof.
    mController.add(String("$flowDeferred = 1;"));
    call("startQelGameplay", {});
    TimeObject* clock = mController.getGameClock();
    ASSERT_NE(clock, nullptr);
    // The default passed here is the opposite of the expected value, so a variable that was never
    // set fails the check. The later check after reconnecting does the same with true.
    EXPECT_TRUE(Con::getVariableBool("Qel::GameRunning", false));
    EXPECT_EQ(Con::getVariableInt("$flowDeferred"), 1);
    call("startQelGameplay", {});
    // A second start must keep the same clock object, or the time already counted would be lost.
    EXPECT_EQ(mController.getGameClock(), clock);

    // Reconnecting leaves the running location and enters it again.
    Con::evaluateText("new ScriptObject(theLevelInfo) { qel_w = 12; qel_h = 9; qel_z = 2; };");
    call("connectQelGame", {});
    EXPECT_FALSE(Con::getVariableBool("Qel::GameRunning", true));
    ASSERT_NE(gGameMap, nullptr);
    EXPECT_EQ(gGameMap->getWidth(), 12);
    EXPECT_EQ(gGameMap->getHeight(), 9);
    Con::evaluateText("theLevelInfo.delete();");
    Con::evaluateText("deleteVariables(\"$REALTIME_MS_PER_COMBAT_TURN\");");
}

// Values below 1 become 1, a height of 2000 is cut to 512 and 9 floors to 5. A width that is not a
// number ends as 1, just as 0 does. Values within the range pass unchanged.
TEST_F(GameFlowFunctions, EnteringALocationClampsItsSizeToWhatTheMapHolds)
{
    const struct
    {
        const char* fields;
        std::int32_t width, height, floors;
    } cases[] = {
        {"qel_w = 0; qel_h = 2000; qel_z = 9;", 1, 512, 5},
        {"qel_w = \"abc\"; qel_h = 16; qel_z = 2;", 1, 16, 2},
        {"qel_w = 16; qel_h = 12; qel_z = 0;", 16, 12, 1},
    };
    for (const auto& c : cases)
    {
        Con::evaluateText((std::string("new ScriptObject(theLevelInfo) { ") + c.fields + " };").c_str());
        call("connectQelGame", {});
        ASSERT_NE(gGameMap, nullptr);
        EXPECT_EQ(gGameMap->getWidth(), c.width) << c.fields;
        EXPECT_EQ(gGameMap->getHeight(), c.height) << c.fields;
        EXPECT_EQ(gGameMap->getFloorCount(), c.floors) << c.fields;
        // The object goes before the next row creates another of the same name; otherwise the
        // lookup could find the old sizes.
        Con::evaluateText("theLevelInfo.delete();");
    }
}
