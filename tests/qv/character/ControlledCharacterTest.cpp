// The character the player acts through: switching it along the party, the
// tile swap of a following party, what the new one exports, whether the
// player may act, and the cursor slots and their enumeration.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "characterFixture.h"
#include "console/engine/dynamicTypes.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gui/core/guiCursor.h"
#include "krn_common/gameBuilding.h"
#include "krn_common/gameMap.h"
#include "krn_common/unitCmd.h"
#include "krn_common/virtualObjectCollision.h"
#include "qv/partySystem.h"
#include "support/logCapture.h"
#include "support/turnOrder.h"

namespace
{
// Sets up a map with a single floor and a party of three fighters on the tiles (1, 1), (2, 2) and
// (3, 3), with id 1 as the player character. The controller and the map are shared by all tests,
// so the destructor resets the control, combat and cursor state that the tests change.
class ControlledCharacter : public test::CharacterGame
{
protected:
    ControlledCharacter()
    {
        // The map comes first, so that the characters are placed on tiles that exist and can be
        // walked on.
        gGameMap->Create(10, 10, 1);
        gGameMap->fillPassable(0, true);
        const std::int32_t party = CPartySystem::get()->addParty("Band", 0);
        for (std::int32_t id : {1, 2, 3})
        {
            add(id, id == 1).setPos({id, id, 0}, false);
            CPartySystem::get()->addMemberToParty(id, party, CPartySystem::Fighter);
        }
    }
    ~ControlledCharacter() override
    {
        CGC& controller = *CGC::get();
        controller.mControlledCharId = -1;
        controller.mPartyFollowMode = false;
        controller.mInCombat = false;
        controller.mCombatPlacement = false;
        controller.mCurrentCursor = 0;
        for (auto& slot : controller.mCursors)
            slot = nullptr;
        gGameMap->Destroy();
    }

    // Works for ids 1 to 3 only, because the constructor adds them in that order and so id 1 is
    // entry 0.
    CCharacter& character(std::int32_t id) { return *mOwned[std::size_t(id - 1)]; }
    CGC& controller = *CGC::get();
};
} // namespace

TEST_F(ControlledCharacter, NextAndPreviousWalkThePartyAndWrap)
{
    const struct
    {
        std::int32_t controlled;
        bool reverse;
        std::int32_t deadId;
        std::int32_t expected;
    } cases[] = {
        {2, false, 0, 3}, {2, true, 0, 1}, {3, false, 0, 1}, {1, true, 0, 3},
        {2, false, 3, 1}, {7, false, 0, 1}, {7, true, 0, 3},
    };
    for (const auto& c : cases)
    {
        // Sets the hit points of all three again, so that a death from the row before does not
        // linger; id 0 matches nobody and leaves them all alive.
        for (std::int32_t id : {1, 2, 3})
            character(id).setHP(id == c.deadId ? 0 : 10);
        controller.mControlledCharId = c.controlled;
        controller.setNextControlledChar(c.reverse);
        EXPECT_EQ(controller.mControlledCharId, c.expected)
            << "from " << c.controlled << (c.reverse ? " back" : " on") << ", dead " << c.deadId;
    }

    // With every other member dead, control stays.
    character(1).setHP(0);
    character(3).setHP(0);
    controller.mControlledCharId = 2;
    // The walk has to end after one round when it finds no other living member.
    controller.setNextControlledChar(false);
    EXPECT_EQ(controller.mControlledCharId, 2);

    // In a fight outside the placement phase nothing switches.
    character(1).setHP(10);
    controller.mInCombat = true;
    controller.setNextControlledChar(false);
    EXPECT_EQ(controller.mControlledCharId, 2);
}

TEST_F(ControlledCharacter, AFollowingPartySwapsTilesOutOfCombatOnly)
{
    controller.mPartyFollowMode = true;
    controller.mControlledCharId = 1;
    // The old and the new controlled character exchange tiles, so the one being played stays at
    // the same place on the map.
    controller.setControlledChar(2);
    EXPECT_EQ(controller.mControlledCharId, 2);
    EXPECT_EQ(character(2).getGridPos(), TilePos({1, 1, 0}));
    EXPECT_EQ(character(1).getGridPos(), TilePos({2, 2, 0}));

    controller.mInCombat = true;
    controller.setControlledChar(3);
    // Control still passes in combat, but both characters keep their tiles; character 2 is at (1,
    // 1) from the swap before.
    EXPECT_EQ(character(3).getGridPos(), TilePos({3, 3, 0}));
    EXPECT_EQ(character(2).getGridPos(), TilePos({1, 1, 0}));
    controller.mInCombat = false;

    // A floor the map does not have is never written.
    character(1).setGridPosRaw({2, 2, 1});
    // The map has floor 0 only, so a swap would send character 3 to a missing floor. The swap is
    // left out, yet control still changes hands.
    controller.setControlledChar(1);
    EXPECT_EQ(controller.mControlledCharId, 1);
    EXPECT_EQ(character(1).getGridPos(), TilePos({2, 2, 1}));
    EXPECT_EQ(character(3).getGridPos(), TilePos({3, 3, 0}));

    // Without the follow flag the tiles stay.
    controller.mPartyFollowMode = false;
    controller.setControlledChar(3);
    EXPECT_EQ(character(3).getGridPos(), TilePos({3, 3, 0}));
}

TEST_F(ControlledCharacter, CursorSlotsComeFromTheScriptNames)
{
    // These pointers clear themselves when their object is deleted, which is why the loop at the
    // end can test each one before deleting it.
    std::vector<SimObjectPtr<SimObject>> made;
    for (std::int32_t i = 0; i < CGC::CursorCount; ++i)
    {
        // Slot 5 gets no cursor and an empty name, so exactly one lookup fails and its warning can
        // be counted.
        if (i == 5)
            continue;
        auto* cursor = new GuiCursor;
        const std::string name = "TestCursorSlot" + std::to_string(i);
        ASSERT_TRUE(cursor->addToSim(name.c_str()));
        made.emplace_back(cursor);
        (void)Con::evaluateText(("$krnCursor[" + std::to_string(i) + "] = \"" + name + "\";").c_str());
    }
    (void)Con::evaluateText("$krnCursor[5] = \"\";");
    test::LogCapture log;
    // Looks up each name held in $krnCursor and stores the object found in the slot of the same
    // index, so names and objects must exist before this call.
    controller.initCursors();
    std::int32_t warnings = 0;
    for (const auto& line : log.lines())
        warnings += line.text == "Warning: CGC::initCursors - cursor not found." ? 1 : 0;
    EXPECT_EQ(warnings, 1);
    for (std::int32_t i = 0; i < CGC::CursorCount; ++i)
        EXPECT_EQ(controller.mCursors[i].getPointer() == nullptr, i == 5) << i;

    controller.setCursor(13);
    EXPECT_EQ(controller.mCurrentCursor, 13);
    // Valid slots run from 0 to 18; a number outside is ignored and leaves the current cursor as
    // it was.
    controller.setCursor(19);
    controller.setCursor(-1);
    EXPECT_EQ(controller.mCurrentCursor, 13);
    for (auto& object : made)
        if (object)
            object->deleteObject();
}

TEST_F(ControlledCharacter, TheCursorEnumerationReadsAndWritesNames)
{
    ConsoleBaseType* type = ConsoleBaseType::getType(TypeVcoCursor);
    ASSERT_NE(type, nullptr);
    const struct
    {
        // Names match without regard to case and may contain a space. An unknown name gives 0 and
        // not an error.
        const char* text;
        std::int32_t value;
    } cases[] = {{"stairs", 13}, {"Default Highlighted", 1}, {"SNEAK", 18}, {"x", 0}};
    for (const auto& c : cases)
    {
        // Starts at -1, so that the 0 for an unknown name is known to have been written.
        std::int32_t value = -1;
        const char* argv[] = {c.text};
        type->setData(&value, 1, argv, nullptr, 0);
        EXPECT_EQ(value, c.value) << c.text;
    }
    std::int32_t stairs = 13;
    // Reading gives the table's own spelling, whatever case was used when writing.
    EXPECT_STREQ(type->getData(&stairs, nullptr, 0), "Stairs");
    // A number past the last entry reads as empty text, never as a neighbouring entry.
    std::int32_t outside = 19;
    EXPECT_STREQ(type->getData(&outside, nullptr, 0), "");
}

TEST_F(ControlledCharacter, TheInputStateFollowsTheTurnAndTheControlledCharacter)
{
    // The order is {2, 1}: position 1 is the controlled character's place.
    // The current character differs from the one at the position while a
    // reaction acts out of order.
    const struct
    {
        const char* why;
        bool running;
        std::int32_t controlled;
        bool dead, inCombat, placement;
        // position is an index into the order and current is a character id, so position 0 means
        // character 2 and position 1 means character 1.
        std::int32_t turn, position, current;
        // A queued command blocks input only during the character's turn in combat; outside combat
        // the player may act while the character is busy.
        bool emptyOrder, queued;
        // The counters are judged differently: a knockdown blocks at -1 as well, while an
        // impalement of -1 is over and leaves the input free.
        std::int32_t knockdown, impaled, choking;
        // 0 is free input and 1 is blocked input.
        std::int32_t state;
    } rows[] = {
        {"not running", false, -1, false, false, false, 0, 0, -1, false, false, 0, 0, 0, 0},
        {"nobody controlled", true, -1, false, false, false, 0, 0, -1, false, false, 0, 0, 0, 1},
        {"out of combat, busy", true, 1, false, false, false, 0, 0, -1, false, true, 0, 0, 0, 0},
        {"controlled is dead", true, 1, true, false, false, 0, 0, -1, false, false, 0, 0, 0, 1},
        {"its own turn", true, 1, false, true, false, 1, 1, 1, false, false, 0, 0, 0, 0},
        {"another's turn", true, 1, false, true, false, 1, 0, 2, false, false, 0, 0, 0, 1},
        {"its place, another reacts", true, 1, false, true, false, 1, 1, 2, false, false, 0, 0, 0, 1},
        {"it reacts on another's turn", true, 1, false, true, false, 1, 0, 1, false, false, 0, 0, 0, 1},
        {"current with no order", true, 1, false, true, false, 1, -1, 1, true, false, 0, 0, 0, 0},
        {"no turn yet", true, 1, false, true, false, 0, 1, 1, false, false, 0, 0, 0, 1},
        {"placement", true, 1, false, true, true, 0, 0, -1, false, false, 0, 0, 0, 0},
        {"own turn, busy", true, 1, false, true, false, 1, 1, 1, false, true, 0, 0, 0, 1},
        {"knocked down", true, 1, false, true, false, 1, 1, 1, false, false, -1, 0, 0, 1},
        {"impaled", true, 1, false, true, false, 1, 1, 1, false, false, 0, 2, 0, 1},
        {"impalement over", true, 1, false, true, false, 1, 1, 1, false, false, 0, -1, 0, 0},
        {"choking", true, 1, false, true, false, 1, 1, 1, false, false, 0, 0, 1, 1},
    };
    // In a fight the position and the current id must both name the controlled character: position
    // 1 with current 2 is blocked, and so is position 0 with current 1. With an empty order the
    // current id alone decides. Turn number 0 blocks as well, except in the placement phase.
    for (const auto& row : rows)
    {
        CCharacter& hero = character(1);
        hero.setHP(row.dead ? 0 : 10);
        // The same character serves each row, so a command queued for one row has to be removed
        // before the next.
        hero.clearCmds();
        if (row.queued)
            hero.addCmdOfType(unitCmd::CodeRotate, unitCmd::CategoryMovement);
        hero.setKnockdownTurns(row.knockdown);
        hero.setImpaledTurns(row.impaled);
        hero.setChokingTurns(row.choking);
        Con::setVariableText("Qel::GameRunning", row.running ? "1" : "0");
        controller.mControlledCharId = row.controlled;
        controller.mInCombat = row.inCombat;
        controller.mCombatPlacement = row.placement;
        controller.mCombatTurn.mTurnNumber = row.turn;
        test::setInitiativeIds(controller.mCombatTurn, row.emptyOrder ? std::vector<std::int32_t>{}
                                                                      : std::vector<std::int32_t>{2, 1});
        // Position and current id are set apart from the order, because several rows need them to
        // disagree.
        controller.mCombatTurn.mActiveIndex = row.position;
        controller.mCombatTurn.mCurrentCharId = row.current;
        // 5 is neither the loading cursor nor the default one, so either expected result proves
        // that updateInputState() set it.
        controller.mCurrentCursor = 5;
        controller.updateInputState();
        EXPECT_EQ(controller.mInputState, row.state) << row.why;
        // Blocked shows the loading cursor while someone is controlled; free
        // input away from the play view the default one.
        const bool loading = row.state == CGC::InputBlocked && row.controlled != -1 && !row.dead;
        EXPECT_EQ(controller.mCurrentCursor, loading ? 3 : 0) << row.why;
    }
    // The fixture's own destructor does not touch the turn data or the running flag, so this test
    // puts them back itself.
    character(1).clearCmds();
    controller.mCombatTurn.mInitiativeOrder.clear();
    controller.mCombatTurn.mTurnNumber = 0;
    controller.mCombatTurn.mActiveIndex = -1;
    controller.mCombatTurn.mCurrentCharId = -1;
    Con::setVariableText("Qel::GameRunning", "");
}

TEST_F(ControlledCharacter, AnUnknownInputStateIsRefused)
{
    // Someone has to be controlled, otherwise blocking the input would not bring up the loading
    // cursor.
    controller.mControlledCharId = 1;
    controller.setInputState(CGC::InputBlocked);
    EXPECT_EQ(controller.mInputState, CGC::InputBlocked);
    EXPECT_EQ(controller.mCurrentCursor, 3);
    test::LogCapture log;
    // A refused value must not be stored: the state stays blocked and only a warning is logged.
    controller.setInputState(2);
    EXPECT_TRUE(log.contains("Warning: CGC::setInputState - unknown input state."));
    EXPECT_EQ(controller.mInputState, CGC::InputBlocked);
    controller.setInputState(CGC::InputFree);
    EXPECT_EQ(controller.mCurrentCursor, 0);
}

TEST_F(ControlledCharacter, TheNewControlledCharacterIsExportedWithItsPrefix)
{
    // The variable gives the name under which create() makes the script object, so it has to be
    // set before that call.
    Con::setVariableText("$scriptVarName", "ControlledCharacterVars");
    // A switch without the object is allowed: nothing is exported, and the object is not created
    // on the way.
    controller.setControlledChar(2);
    EXPECT_STREQ(Con::evaluateText("return isObject(ControlledCharacterVars);").getText(), "0")
        << "no game variables, nothing to write into";
    controller.mScriptVars.create(ScriptVarsGame);
    // Body setting 0 is the source of the exported gender, and the switch itself writes the
    // fields.
    character(3).setBodySetting(0, 1);
    controller.setControlledChar(3);
    EXPECT_STREQ(Con::evaluateText("return ControlledCharacterVars.c_gender;").getText(), "1");
    EXPECT_STRNE(Con::evaluateText("return ControlledCharacterVars.c_stats[0];").getText(), "");
    // Removes the object together with its exported fields, so that no later test finds it by
    // name.
    controller.mScriptVars.destroyAll();
    (void)Con::evaluateText("deleteVariables(\"$scriptVarName\");");
}

TEST_F(ControlledCharacter, TheNewPlayerCharacterIsExported)
{
    Con::setVariableText("$scriptVarName", "PlayerCharacterVars");
    controller.mScriptVars.create(ScriptVarsGame);
    character(2).setBodySetting(0, 1);
    // setPC() exports the same kind of facts as a change of control, but into fields without the
    // c_ prefix. The two sets can therefore live side by side in one object.
    controller.setPC(2);
    EXPECT_STREQ(Con::evaluateText("return PlayerCharacterVars.gender;").getText(), "1");
    EXPECT_STRNE(Con::evaluateText("return PlayerCharacterVars.stats[0];").getText(), "");
    EXPECT_STREQ(Con::evaluateText("return PlayerCharacterVars.c_gender;").getText(), "")
        << "the player character is exported under its own names";
    // Hands the role back to character 1, which the fixture made the player character.
    controller.setPC(1);
    controller.mScriptVars.destroyAll();
    (void)Con::evaluateText("deleteVariables(\"$scriptVarName\");");
}

TEST_F(ControlledCharacter, TheFirstCharacterOfAnIdDecides)
{
    // Made characters of id 0 or less may share the id.
    CCharacter& first = add(0, false);
    CCharacter& second = add(0, false);
    first.setHP(0);
    // The search stops at the first character with the id and then checks its liveness. It does
    // not go on to the second, although that one is alive.
    EXPECT_EQ(controller.getCharacter(0, CCharacterCommon::Alive), nullptr) << "the first is dead";
    // Asking for Removed accepts the dead as well, so the first character is found again.
    EXPECT_EQ(controller.getCharacter(0, CCharacterCommon::Removed), &first);
    first.setHP(10);
    second.setHP(0);
    EXPECT_EQ(controller.getCharacter(0, CCharacterCommon::Alive), &first);

    // The walk over the list skips what lacks the liveness, in list order.
    std::vector<std::int32_t> alive;
    // The iterator starts before the first entry: next() has to succeed before getCurrent() may be
    // used.
    for (CharacterIterator it = controller.iterateCharacters(CCharacterCommon::Alive); it.next();)
        alive.push_back(it.getCurrent()->getID());
    // The single 0 belongs to the first of the two sharing the id, because the second has no hit
    // points now.
    EXPECT_EQ(alive, (std::vector<std::int32_t>{1, 2, 3, 0}));
    std::size_t all = 0;
    for (CharacterIterator it = controller.iterateCharacters(CCharacterCommon::Removed); it.next();)
        ++all;
    // Three party members and the two added here, whether dead or alive.
    EXPECT_EQ(all, 5u);
}

namespace
{
/// A character whose building the test sets, counting the recomputations
/// of its building state.
class HousedCharacter : public CCharacter
{
public:
    // Sets the building directly, so the test needs no house on the map.
    void enter(GameBuilding* building) { mBuilding = building; }
    // Only counts and does not call the base version, which keeps the building given by enter() in
    // place during the switch.
    void updateBuildingState(bool) override { ++updates; }
    std::int32_t updates = 0;
};
} // namespace

TEST_F(ControlledCharacter, ASwitchAcrossABuildingsWallRecomputesWhatIsShown)
{
    // Each call appends its argument, so the text shows how often the script was told as well as
    // what it heard.
    Con::evaluateText("$ccBuilding = \"\"; function onPcInBuildingStateChanged(%inside) "
                      "{ $ccBuilding = $ccBuilding @ %inside; }");
    std::unique_ptr<GameBuilding> houses[2] = {std::make_unique<GameBuilding>(),
                                               std::make_unique<GameBuilding>()};
    const struct
    {
        const char* why;
        bool oldExists;
        std::int32_t oldBuilding, newBuilding; // -1 outside
        std::int32_t newFloor;
        // Both characters recompute when the building differs, or when the floor differs inside
        // the same building. The script is told only when inside changes to outside or back:
        // moving to the next house recomputes but stays silent. Outside, a different floor does
        // not matter, and without a previous character only the new one recomputes.
        std::int32_t oldUpdates, newUpdates;
        const char* heard;
    } rows[] = {
        {"walks in", true, -1, 0, 0, 1, 1, "1"},
        {"walks out", true, 0, -1, 0, 1, 1, "0"},
        {"same house, same floor", true, 0, 0, 0, 0, 0, ""},
        {"same house, upstairs", true, 0, 0, 1, 1, 1, ""},
        {"next house", true, 0, 1, 0, 1, 1, ""},
        {"both outside", true, -1, -1, 1, 0, 0, ""},
        {"nobody before", false, -1, 0, 0, 0, 1, "1"},
    };
    // With the follow flag set, the two could exchange tiles and upset the floors the rows
    // prescribe.
    controller.mPartyFollowMode = false;
    for (const auto& row : rows)
    {
        // Drops the previous row's entries, which point to characters that no longer exist, and in
        // the first row the fixture's party.
        controller.mCharacters.clear();
        HousedCharacter before;
        HousedCharacter after;
        before.setID(11);
        after.setID(12);
        // The characters need hit points to count as alive.
        for (HousedCharacter* each : {&before, &after})
            each->setHP(10);
        before.setGridPosRaw({1, 1, 0});
        // The raw setter takes floor 1 although the fixture's map has only floor 0.
        after.setGridPosRaw({2, 2, row.newFloor});
        before.enter(row.oldBuilding < 0 ? nullptr : houses[row.oldBuilding].get());
        after.enter(row.newBuilding < 0 ? nullptr : houses[row.newBuilding].get());
        controller.mCharacters = {&before, &after};
        // -1 stands for nobody being controlled before; character 11 is still in the list then,
        // but must not be asked to recompute.
        controller.mControlledCharId = row.oldExists ? 11 : -1;
        Con::setVariableText("$ccBuilding", "");
        controller.setControlledChar(12);
        EXPECT_EQ(before.updates, row.oldUpdates) << row.why;
        EXPECT_EQ(after.updates, row.newUpdates) << row.why;
        EXPECT_STREQ(Con::getVariableText("$ccBuilding"), row.heard) << row.why;
        // Takes both characters out of their houses before they are destroyed at the end of the
        // row.
        before.enter(nullptr);
        after.enter(nullptr);
    }
    // The list still points to the last row's destroyed characters, so it is emptied and filled
    // again with those the fixture owns.
    controller.mCharacters.clear();
    for (auto& owned : mOwned)
        controller.mCharacters.push_back(owned.get());
}
