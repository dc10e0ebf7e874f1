/*
 * Clicks on doors, traps, chests, teleporters and bodies are sent through handleTrap, doInteract
 * and moveToInteract, and their effects are read back from recorders. The window and audio doubles
 * log calls as strings, the script functions defined in the fixture write to $kit variables, and
 * mLog holds the warnings; the tests compare these with points, positions and queued commands.
 * Combat mode and the controlled character live in the CGC singleton, so a test sets them before
 * it acts and they are put back afterwards. The walking tests further down replace or initialise
 * the pathfinder before they call moveToInteract.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "combatKitGame.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simGroup.h"
#include "krn_common/itemContainer.h"
#include "krn_common/mapDoorQel.h"
#include "krn_common/mapTeleporter.h"
#include "krn_common/trapObject.h"
#include "krn_common/trapRecord.h"
#include "qnr/level/trigger.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/pathfinder2.h"
#include "support/testDoors.h"

namespace interaction_test
{
using namespace test;

/// The text box's and the loot screen's calls as well.
class InteractionWindows : public WindowsDouble
{
public:
    // The prefix keeps a text box message apart from the "line " entries in the same log, so
    // neither can pass for the other when a whole CallLog is compared.
    void addTextboxMessage(const String& text) override
    {
        mCalls.push_back("box " + std::string(text.c_str()));
    }
    void ToggleLootScreen() override { mCalls.push_back("loot"); }
};

// Each test starts with one sword fighter, id 1, on tile (20, 20, 0), outside combat unless the
// test turns it on.
class CharacterInteraction : public CombatKitGame
{
protected:
    CharacterInteraction()
    {
        useKitAttacks();
        // Each message variable gets its own key as its text, so $msg_no_ap reads "msg_no_ap" and
        // a logged line names the message whatever its real wording is. A test that expects a new
        // message has to add its key to kMessages first.
        for (const char* key : kMessages)
            Con::setVariableText((std::string("$") + key).c_str(), key);
        // narratePhrase appends, so two calls leave "[a][b]" and a repeated phrase shows up.
        // startConversationWithChar overwrites, so $kitTalk holds just the last call, as dialogue,
        // slash and id.
        Con::evaluateText(
            "function narratePhrase(%text) { $kitNarrated = $kitNarrated @ \"[\" @ %text @ \"]\"; }"
            "function startConversationWithChar(%dialogue, %id)"
            "{ $kitTalk = %dialogue @ \"/\" @ %id; }");
        // Three points are one short of the four that a door or a teleporter takes in combat below
        // (6 goes down to 2), so a test that wants the action paid for must raise them.
        mUser.setAP(3);
    }
    ~CharacterInteraction() override
    {
        // Console variables are global, not members of the fixture. $kitNarrated above all has to
        // be emptied, because narratePhrase adds to whatever it finds there.
        for (const char* key : kMessages)
            Con::setVariableText((std::string("$") + key).c_str(), "");
        for (const char* name : {"$kitNarrated", "$kitTalk", "$kitTrapFired", "$QelScheduledEnding",
                                 "$sp_unlock_bonus", "$kitBarked"})
            Con::setVariableText(name, "");
        CGC::get()->mInCombat = false;
    }

    // The tile string lists x,y,z groups, each closed by a semicolon. A gtest ASSERT can't be used
    // in a function that returns a value, so a failed creation is reported here but still returns
    // null; callers repeat the check with ASSERT_NE before they use the door.
    MapDoorQel* door(const char* openTiles, bool locked)
    {
        MapDoorQel* made = addTestDoorOf<MapDoorQel, MapDoorQelData>("KitDoorData", openTiles, locked);
        EXPECT_NE(made, nullptr);
        return made;
    }
    // An armed trap whose script sets $kitTrapFired to 1, which is how the tests tell that it went
    // off. The detection number is met by perception, the disarm number by the crafting skill.
    static TrapRecord trap(std::int32_t detection, std::int32_t disarm, bool discovered)
    {
        TrapRecord made;
        made.isTrapped = true;
        made.isTrapDiscovered = discovered;
        made.findPerception = detection;
        made.disarmTraps = disarm;
        made.trapScript = "$kitTrapFired = 1;";
        return made;
    }
    // The raw value written is one below the level asked for: setCrafting(4) stores 3, which
    // disarms a trap of difficulty 4, and setCrafting(3) stores 2, which sets it off.
    void setCrafting(std::int32_t level) { mUser.getSkillEntry(11)->setRaw(level - 1); }

    // The constructor and the destructor both walk this list, so whatever is set at the start is
    // also emptied at the end.
    static constexpr const char* kMessages[] = {"msg_door_lockpick_combat",
                                                "msg_no_ap",
                                                "msg_door_blocked",
                                                "msg_door_unlocked_key",
                                                "msg_trap_disarm_success",
                                                "msg_sp_gained_disarm",
                                                "msg_container_lockpick_combat",
                                                "msg_trap_discovered_per",
                                                "msg_container_locked",
                                                "msg_container_lockpick_failure",
                                                "msg_too_far",
                                                "msg_door_click_again"};

    ControllerDouble mController;
    InteractionWindows mWindows;
    AudioDouble mAudio;
    // Members are built in the order they are declared, so the controller, window and audio
    // doubles exist before fighter() runs. It is a reference: the fixture doesn't own the
    // character.
    CCharacter& mUser = fighter(1, {20, 20, 0}, KitSword, true);
};

// The detection value itself is enough: perception 6 against 6 finds the trap, 5 sets it off. A
// found trap stays armed, because finding it and disarming it are separate steps, while one that
// has fired is no longer a trap.
TEST_F(CharacterInteraction, PerceptionAtTheDetectionValueFindsTheTrap)
{
    struct Case
    {
        std::int32_t perception;
        bool discovered;
        bool armed;
        bool fired;
    };
    const Case cases[] = {{6, true, true, false}, {5, false, false, true}, {9, true, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.perception);
        // The trap's script only ever writes 1. Without this reset the shot of the second case
        // would still be there in the third, which expects none.
        Con::setVariableText("$kitTrapFired", "");
        mUser.getStatEntry(CCharacter::StatPer)->current = c.perception;
        TrapRecord found = trap(6, 3, false);
        mUser.handleTrap(found, nullptr);
        EXPECT_EQ(found.isTrapDiscovered, c.discovered);
        EXPECT_EQ(found.isTrapped, c.armed);
        EXPECT_EQ(std::string(Con::getVariableText("$kitTrapFired")) == "1", c.fired);
    }
}

// With the trap already known, crafting decides against difficulty 4: level 4 disarms it and level
// 3 sets it off. Either way isTrapped ends false, so one try uses the trap up.
TEST_F(CharacterInteraction, ADiscoveredTrapEndsDisarmedOrFired)
{
    Con::setVariableText("$sp_unlock_bonus", "2");
    // The points earned come with the intelligence bonus of the script's formula.
    Con::evaluateText("function applyIntBonusToSp(%n, %int, %derived) { return %n + 1; }");
    struct Case
    {
        std::int32_t skill;
        bool fired;
    };
    // The disarming case has to come first: $kitNarrated isn't emptied between the cases, and the
    // success check compares its whole text.
    for (const Case& c : {Case{4, false}, Case{3, true}})
    {
        SCOPED_TRACE(c.skill);
        setCrafting(c.skill);
        Con::setVariableText("$kitTrapFired", "");
        mWindows.mCalls.clear();
        mAudio.mCalls.clear();
        // Points earned in one case stay with the user, so the gain is measured as a difference.
        const std::int32_t points = mUser.getSkillPoints();
        TrapRecord found = trap(1, 4, true);
        mUser.handleTrap(found, nullptr);
        EXPECT_FALSE(found.isTrapped);
        EXPECT_EQ(std::string(Con::getVariableText("$kitTrapFired")) == "1", c.fired);
        // Disarming earns the 2 of $sp_unlock_bonus passed through the script's formula, 2 + 1 =
        // 3, while the logged line quotes the 2. A trap that fires earns nothing.
        EXPECT_EQ(mUser.getSkillPoints() - points, c.fired ? 0 : 3);
        if (!c.fired)
        {
            EXPECT_EQ(mWindows.mCalls, CallLog{"line msg_sp_gained_disarm2s!"});
            EXPECT_STREQ(Con::getVariableText("$kitNarrated"), "[msg_trap_disarm_success]");
            ASSERT_EQ(mAudio.mCalls.size(), 1u);
            // Only the start of the audio entry is compared, which leaves the rest of the recorded
            // call open.
            EXPECT_EQ(mAudio.mCalls[0].substr(0, 15), "audio 8 {10 0 0");
        }
    }
}

// A hand reaches a trap within its reach only with nothing in between: a
// trap behind a wall, however near, is out of reach.
TEST_F(CharacterInteraction, AHandReachesATrapOnlyWithNothingInBetween)
{
    // The user stands on (20, 20), its hand 1.2 above the tile's centre;
    // the trap lies low on the next tile along x.
    TrapObject trap;
    trap.setObjBox(Box3F(-0.3f, -0.3f, 0.0f, 0.3f, 0.3f, 0.4f));
    MatrixF at(true);
    // Tile centres lie at the tile number minus 31.5, so tile 20 is at -11.5 and its neighbour 21
    // at -10.5.
    at.setPosition(Point3F(-10.5f, -11.5f, 0.0f));
    trap.setTransform(at);
    mScene.mObjects.push_back(&trap);
    // FLT_MIN is the smallest positive normal float, not the most negative one. The point is
    // therefore a mark to compare with, meaning that no place was clicked, and not somewhere far
    // away.
    const Point3F noPoint(FLT_MIN, FLT_MIN, FLT_MIN);
    EXPECT_TRUE(mUser.isReachingToInteract(&trap, noPoint)) << "nothing in between";

    SceneObject wall;
    wall.setTypeMask(StaticObjectType);
    // Placed at x -11.0, the wall fills -11.05 to -10.95, between the user's centre at -11.5 and
    // the trap's near face at -10.8. At 2.0 high it also rises above the hand at 1.2.
    wall.setObjBox(Box3F(-0.05f, -1.0f, 0.0f, 0.05f, 1.0f, 2.0f));
    MatrixF between(true);
    between.setPosition(Point3F(-11.0f, -11.5f, 0.0f));
    wall.setTransform(between);
    mScene.mObjects.push_back(&wall);
    EXPECT_FALSE(mUser.isReachingToInteract(&trap, noPoint)) << "the wall stands between";

    // The scene was given the addresses of two objects on this test's stack, so both must be taken
    // out before the function returns. The checks above are EXPECT and not ASSERT, so a failure
    // still gets here.
    mScene.mObjects.pop_back();
    mScene.mObjects.pop_back();
}

// One click gives two lines, the combat refusal and then the lack of points. Comparing the whole
// log pins their order and shows that no other window was called.
TEST_F(CharacterInteraction, ALockedDoorInCombatIsRefusedAtNoCost)
{
    CGC::get()->mInCombat = true;
    MapDoorQel* locked = door("21,20,0;", true);
    ASSERT_NE(locked, nullptr);
    mUser.doInteract(locked);
    EXPECT_EQ(mWindows.mCalls, (CallLog{"line msg_door_lockpick_combat", "line msg_no_ap"}));
    EXPECT_EQ(mUser.getAP(), 3);
    EXPECT_TRUE(locked->isLocked());
    EXPECT_FALSE(locked->isOpen());
}

TEST_F(CharacterInteraction, AnUnlockedBlockedDoorInCombatStillCosts)
{
    CGC::get()->mInCombat = true;
    CGC::get()->mControlledCharId = 1;
    mUser.setAP(6);
    MapDoorQel* blocked = door("21,20,0;", false);
    ASSERT_NE(blocked, nullptr);
    // The second fighter stands on the very tile named in the door's string, which is what blocks
    // it.
    fighter(2, {21, 20, 0}, KitSword);
    mUser.doInteract(blocked);
    // Four of the six points are gone although the door stayed shut: being blocked does not give
    // the cost back.
    EXPECT_EQ(mUser.getAP(), 2);
    EXPECT_FALSE(blocked->isOpen());
    EXPECT_EQ(mWindows.mCalls, (CallLog{"hint", "line msg_door_blocked"}));
    // The fixture's destructor resets mInCombat but not this id, so the test that sets it must
    // also clear it.
    CGC::get()->mControlledCharId = -1;
}

TEST_F(CharacterInteraction, ACarriedKeyOpensAtOnce)
{
    MapDoorQel* locked = door("21,20,0;", true);
    ASSERT_NE(locked, nullptr);
    locked->mKeyId = std::int32_t(KitBomb);
    // A requirement of 99 rules out lockpicking as the reason for success, so the opening can only
    // come from the key. One click both unlocks and opens.
    locked->mLockpickSkillReq = 99;
    mUser.getInventory().add(CInvItem(KitBomb, 1));
    mUser.doInteract(locked);
    EXPECT_FALSE(locked->isLocked());
    EXPECT_TRUE(locked->isOpen());
    EXPECT_EQ(mWindows.mCalls, CallLog{"line msg_door_unlocked_key"});
    ASSERT_EQ(mAudio.mCalls.size(), 1u);
    EXPECT_EQ(mAudio.mCalls[0].substr(0, 14), "audio 8 {8 0 0");
}

// A click on a trapped door finds the trap (or sets it off, or disarms it)
// and does no more: the door stays shut and locked, and the text box says
// that the next click tries it; that click then opens it.
TEST_F(CharacterInteraction, ATrappedDoorsClickIsTheTrapsAndSaysToClickAgain)
{
    struct Case
    {
        const char* name;
        bool discovered;
        std::int32_t detection;
        bool fired;
    };
    // The detection numbers are extremes, so the test needs no perception of its own: 0 is found
    // and 99 is missed. The disarm value passed to trap() below is 0, which makes the disarming
    // succeed too.
    const Case cases[] = {
        {"the trap found", false, 0, false},
        {"the trap set off", false, 99, true},
        {"a found trap disarmed", true, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mWindows.mCalls.clear();
        Con::setVariableText("$kitTrapFired", "");
        MapDoorQel* trapped = door("21,20,0;", false);
        ASSERT_NE(trapped, nullptr);
        trapped->mTrap = trap(c.detection, 0, c.discovered);
        mUser.doInteract(trapped);
        EXPECT_FALSE(trapped->isOpen());
        EXPECT_EQ(std::string(Con::getVariableText("$kitTrapFired")) == "1", c.fired);
        ASSERT_FALSE(mWindows.mCalls.empty());
        // Only the last entry is compared, because the trap may log lines of its own before it.
        EXPECT_EQ(mWindows.mCalls.back(), "line msg_door_click_again");
        // A trap that was only found is still armed, so this case takes three clicks in all: find,
        // disarm, open. The other two cases are done with the trap after the first click and open
        // on the second.
        if (!c.discovered && !c.fired)
        {
            // The next click disarms the trap found; the one after opens.
            mUser.doInteract(trapped);
            EXPECT_FALSE(trapped->isOpen());
        }
        mUser.doInteract(trapped);
        EXPECT_TRUE(trapped->isOpen()) << "the next click opens the door";
    }
}

TEST_F(CharacterInteraction, ATalkGoesToTheDialogueByArgument)
{
    CCharacter& other = fighter(2, {21, 20, 0}, 0);
    other.setInCombat(false);
    RTSUnit* body = other.getServerUnit(false);
    ASSERT_NE(body, nullptr);
    // The click goes to a body in the world; this id ties it to the character whose dialogue is to
    // start.
    body->mCharId = other.getID();
    struct Case
    {
        const char* dialogue;
        const char* ending;
        const char* talk;
    };
    // The conversation names the body met, by its object id.
    const std::string talk = "smithTalk/" + std::to_string(body->getId());
    // The first case keeps a pointer into talk, so that string must stay alive and unchanged until
    // the loop ends. A scheduled ending suppresses the conversation. The last name would close a
    // string literal and call quit() if it were pasted into script text; it has to be refused as a
    // name, leaving $kitTalk empty.
    const Case cases[] = {
        {"smithTalk", "", talk.c_str()},
        {"smithTalk", "1", ""},
        {"x\"); quit(); (\"", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dialogue);
        Con::setVariableText("$kitTalk", "");
        Con::setVariableText("$QelScheduledEnding", c.ending);
        other.setDialogueName(String(c.dialogue));
        mUser.doInteract(body);
        EXPECT_STREQ(Con::getVariableText("$kitTalk"), c.talk);
    }
    EXPECT_TRUE(
        mLog.contains("Warning: CCharacter::doInteract - \"x\"); quit(); (\"\" is not a dialogue name."));
}

TEST_F(CharacterInteraction, ABarkFunctionMustBeAScriptName)
{
    CCharacter& other = fighter(2, {21, 20, 0}, 0);
    RTSUnit* body = other.getServerUnit(false);
    ASSERT_NE(body, nullptr);
    body->mCharId = other.getID();
    Con::evaluateText("function kitBark(%id) { $kitBarked = %id; }");
    struct Case
    {
        const char* bark;
        const char* barked;
        const char* warning;
    };
    // The bark function receives the character's own id, 2 here, and not the body's object id as a
    // conversation does. An unknown function and a text that is no function name give different
    // warnings, and neither runs anything.
    const Case cases[] = {
        {"kitBark", "2", nullptr},
        {"kitMissingBark", "", "Warning: CCharacter::doInteract - bark function kitMissingBark not found."},
        {"kitBark(1);quit", "",
         "Warning: CCharacter::doInteract - \"kitBark(1);quit\" is not a script function name."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bark);
        Con::setVariableText("$kitBarked", "");
        other.setBarkName(String(c.bark));
        mUser.doInteract(body);
        EXPECT_STREQ(Con::getVariableText("$kitBarked"), c.barked);
        // The log keeps growing through the loop, but the two warnings differ in their text, so
        // finding one shows that its own case wrote it.
        if (c.warning)
        {
            EXPECT_TRUE(mLog.contains(c.warning));
        }
    }
}

TEST_F(CharacterInteraction, AContainerOpensTheLootScreenWithItsClosing)
{
    // The order matters: the datablock gets its id and enters the sim first, then the chest takes
    // it, and only then is the chest itself added, so it already has its data at that point.
    auto* data = new TriggerData();
    ASSERT_TRUE(data->assignId() && data->addToSim());
    Sim::getDataBlockGroup()->addObject(data);
    auto* chest = new ItemContainer();
    ASSERT_TRUE(chest->setDataBlock(data));
    ASSERT_TRUE(chest->addToSim());
    Sim::getRootGroup()->addObject(chest);
    ItemList list;
    // The contents are not put into the chest. They form a list in the controller's
    // mContainerItemlists, and the name of that list must be the chest's key.
    list.setName(chest->getListKey());
    list.add(CInvItem(KitArrow, 3));
    CGC::get()->mContainerItemlists.addList(list);

    // A lock too hard to pick keeps the chest shut.
    chest->mContainerLocked = true;
    chest->mLockpickSkillReq = 99;
    mUser.doInteract(chest);
    EXPECT_EQ(mWindows.mCalls, CallLog{"line msg_container_locked"});
    EXPECT_STREQ(Con::getVariableText("$kitNarrated"), "[msg_container_lockpick_failure]");
    ASSERT_EQ(mAudio.mCalls.size(), 1u);
    EXPECT_EQ(mAudio.mCalls[0].substr(0, 14), "audio 8 {9 0 0");
    chest->mContainerLocked = false;
    mWindows.mCalls.clear();

    // The lock is off by now, yet a fight alone is enough to refuse the chest, with the same line
    // as for picking a lock. The identical click after the fight opens the loot screen.
    CGC::get()->mInCombat = true;
    mUser.doInteract(chest);
    EXPECT_EQ(mWindows.mCalls, CallLog{"line msg_container_lockpick_combat"});
    CGC::get()->mInCombat = false;
    mWindows.mCalls.clear();
    mUser.doInteract(chest);
    EXPECT_EQ(mWindows.mCalls, CallLog{"loot"});
    // The screen is handed a script command to run when it closes, made of the chest's id and a
    // call of close().
    EXPECT_EQ(std::string(mWindows.mLootCloseCommand.c_str()),
              std::string(chest->getIdString()) + ".close();");
    chest->deleteObject();
}
TEST_F(CharacterInteraction, ATeleporterWithoutAFreeDestinationCostsAndMovesNobody)
{
    auto* data = new TriggerData();
    ASSERT_TRUE(data->assignId() && data->addToSim());
    Sim::getDataBlockGroup()->addObject(data);
    auto* gate = new MapTeleporter();
    // The user already stands on the source tile. The single destination is made impassable below,
    // so the gate has nowhere to send anyone.
    gate->mSrcTilesText = "20,20,0;";
    gate->mDestTilesText = "25,20,0;";
    ASSERT_TRUE(gate->setDataBlock(data));
    ASSERT_TRUE(gate->addToSim());
    Sim::getRootGroup()->addObject(gate);
    gGameMap->setTilePassable(25, 20, 0, false);
    CGC::get()->mInCombat = true;
    struct Case
    {
        std::int32_t ap;
        std::int32_t apAfter;
        const char* line;
    };
    // With 3 points the gate refuses and takes nothing. With 6 it takes four and leaves 2,
    // although the search for a destination then fails and the user stays on its tile.
    for (const Case& c : {Case{3, 3, "line msg_no_ap"}, Case{6, 2, nullptr}})
    {
        SCOPED_TRACE(c.ap);
        mWindows.mCalls.clear();
        mUser.setAP(c.ap);
        mUser.doInteract(gate);
        EXPECT_EQ(mUser.getAP(), c.apAfter);
        EXPECT_EQ(mUser.getGridPos(), (TilePos{20, 20, 0}));
        if (c.line)
        {
            EXPECT_EQ(mWindows.mCalls, CallLog{c.line});
        }
    }
    EXPECT_TRUE(mLog.contains("Warning: MapTeleporter::TeleportToAnyDest - no free dest tile found!"));
    gate->deleteObject();
}

/// Answers every walk the way the test sets.
class WalkAnswer : public CPathfinder2
{
public:
    explicit WalkAnswer(std::int32_t answer) : mAnswer(answer) { init(64, 64); }
    // The path is emptied first, so an answer of 0 or -1 leaves no steps from an earlier walk. For
    // 1 it holds a single tile, just left of the goal: a goal of (32, 32) gives (31, 32).
    std::int32_t FindPath(CCharacterCommon& character, const TilePos& goal, bool, const MoveOptions&) override
    {
        auto& walker = static_cast<CCharacter&>(character);
        walker.getMovePath().clear();
        if (mAnswer == 1)
            walker.getMovePath().push_back({goal.x - 1, goal.y});
        return mAnswer;
    }
    // The search for an attack position gives the same answer, so the result doesn't depend on
    // which of the two the walk asks.
    std::int32_t FindPathToClosestAttackPos(CCharacterCommon& character, const TilePos& target,
                                            PathSearchRequest&, const MoveOptions& options) override
    {
        return FindPath(character, target, false, options);
    }
    std::int32_t mAnswer;
};

TEST_F(CharacterInteraction, AWalkThatCannotGetThereSaysSoAndQueuesNothing)
{
    MapDoorQel* far = door("", false);
    ASSERT_NE(far, nullptr);
    // World (0.5, 0.5) is tile (32, 32), twelve tiles from the user on both axes and so far out of
    // reach.
    far->setPosition(Point3F(0.5f, 0.5f, 0.0f));
    far->addToMapObjPersistentIdControl();
    struct Case
    {
        const char* what;
        std::int32_t answer;
        bool tooFar;
        bool interacts;
    };
    // The two failures differ: a search that gave up (-1) logs the too far line, while no way at
    // all (0) does not. Only a way (1) queues the interaction.
    const Case cases[] = {
        {"the search gave up on the way", -1, true, false},
        {"no way at all", 0, false, false},
        {"a way", 1, false, true},
    };
    for (const Case& c : cases)
    {
        // Building the object is all it takes for the walk to get its answers, so it has to live
        // until moveToInteract has returned.
        WalkAnswer walks(c.answer);
        mUser.clearCmds();
        mWindows.mCalls.clear();
        mUser.moveToInteract(far);
        EXPECT_EQ(mWindows.mCalls == CallLog{"line msg_too_far"}, c.tooFar) << c.what;
        bool interact = false;
        for (std::uint32_t i = 0; i < mUser.getCmdCount(); ++i)
            interact |= mUser.getCmd(i).getCode() == unitCmd::CodeInteract;
        EXPECT_EQ(interact, c.interacts) << c.what;
    }
    far->deleteObject();
}

TEST_F(CharacterInteraction, ADoubleClickOnTheObjectWalkedToMakesTheWalkARun)
{
    MapDoorQel* far = door("", false);
    ASSERT_NE(far, nullptr);
    far->setPosition(Point3F(0.5f, 0.5f, 0.0f));
    far->addToMapObjPersistentIdControl();
    auto* view = new GuiRTSTSCtrl();
    // The view is registered under the name PlayGui, and its lastLeftDownTime is the time of the
    // click that the run is judged by.
    ASSERT_TRUE(view->addToSim("PlayGui"));
    CGC::get()->mControlledCharId = mUser.getID();
    WalkAnswer walks(1);
    struct Case
    {
        const char* what;
        std::uint32_t sinceClick;
        bool runs;
    };
    // The limit is inclusive: 500 ms after the click still counts as a double click, 501 does not.
    const Case cases[] = {{"within 500 ms", 200, true}, {"at 500 ms", 500, true}, {"later", 501, false}};
    for (const Case& c : cases)
    {
        mUser.clearCmds();
        // Two cases in a row end with the user running, so without this reset the third would
        // start that way and fail.
        mUser.setRunning(false);
        mUser.moveToInteract(far);
        view->lastLeftDownTime = Sim::getCurrentTime() - c.sinceClick;
        mUser.moveToInteract(far);
        EXPECT_EQ(mUser.isRunning(), c.runs) << c.what;
    }
    CGC::get()->mControlledCharId = -1;
    view->deleteObject();
    far->deleteObject();
}

// A plain SimObject is none of the kinds an interaction knows. It gets a warning, and nothing is
// left in the command queue.
TEST_F(CharacterInteraction, AnUnknownObjectIsRefused)
{
    auto* other = new SimObject();
    ASSERT_TRUE(other->addToSim());
    mUser.doInteract(other);
    EXPECT_TRUE(mLog.contains("Warning: CCharacter::doInteract - unknown object type."));
    EXPECT_EQ(mUser.getCmdCount(), 0u);
    other->deleteObject();
}
TEST_F(CharacterInteraction, ATrapMayDeleteItsDoor)
{
    MapDoorQel* trapped = door("21,20,0;", false);
    ASSERT_NE(trapped, nullptr);
    // The trap's script refers to the door by this name, so it must be assigned before the trap
    // goes off.
    trapped->assignName("KitTrappedDoor");
    trapped->mTrap = trap(9, 9, false);
    trapped->mTrap.trapScript = "KitTrappedDoor.delete();";
    mUser.getStatEntry(CCharacter::StatPer)->current = 1;
    // A SimObjectPtr becomes null when its object is deleted, while the plain pointer would
    // dangle. Perception 1 against 9 sets the trap off inside doInteract, which must then finish
    // without the door.
    const SimObjectPtr<MapDoorQel> watched(trapped);
    mUser.doInteract(trapped);
    EXPECT_FALSE(watched);
}

// Someone beyond reach at the end of a passage where another stands before
// it: the interaction walks up to the tile within two of it from which it
// is seen as reach sees it, past the living in between, and the
// interaction waits there.
TEST_F(CharacterInteraction, ACharacterOutOfReachBehindAnotherIsWalkedUpTo)
{
    CPathfinder2::get()->init(64, 64);
    // Of this block of five by five tiles only (24, 20), (25, 20) and (26, 20) stay passable: a
    // passage one tile wide that ends at the foe.
    for (std::int32_t x = 24; x <= 28; ++x)
        for (std::int32_t y = 18; y <= 22; ++y)
            gGameMap->setTilePassable(x, y, 0, y == 20 && x <= 26);
    CCharacter& foe = fighter(2, {26, 20, 0}, KitSword);
    (void)fighter(3, {25, 20, 0}, KitSword);
    RTSUnit* body = foe.getServerUnit(false);
    ASSERT_NE(body, nullptr);
    body->mCharId = foe.getID();
    ASSERT_FALSE(mUser.isReachingToInteract(body, GuiRTSTSCtrl::noPoint()));
    mUser.clearCmds();
    mUser.moveToInteract(body);
    bool move = false;
    bool interact = false;
    for (std::uint32_t i = 0; i < mUser.getCmdCount(); ++i)
    {
        move |= mUser.getCmd(i).getCode() == unitCmd::CodeMove;
        interact |= mUser.getCmd(i).getCode() == unitCmd::CodeInteract && mUser.getCmd(i).getParam(20) == 2;
    }
    EXPECT_TRUE(move);
    EXPECT_TRUE(interact);
    ASSERT_FALSE(mUser.getMovePath().empty());
    // The foe stands at x 26 and another fighter fills 25, so the walk ends at 24, two tiles from
    // the foe.
    EXPECT_EQ(mUser.getMovePath().back(), (TilePoint{24, 20}));
    EXPECT_EQ(mWindows.mCalls, CallLog{});
}

// In a fight a foe is met with the weapon: the walk ends where the blow
// reaches, one tile off with a sword, two with a spear, and a foe two tiles
// off is out of a sword's reach; a talk outside the fight still ends two
// tiles off.
TEST_F(CharacterInteraction, AFoeInAFightIsWalkedUpToTheWeaponsReach)
{
    struct Case
    {
        const char* name;
        bool fight;
        std::uint32_t weapon;
        std::int32_t foeX;
        bool reaching;
        TilePoint end;
    };
    // The end is the foe's x less the reach: a sword reaches one tile (24 gives 23), a spear two
    // (24 gives 22). Outside the fight the sword no longer counts, and the talk ends two tiles off
    // at 22. Where the user already reaches the foe, no walk is asked for and the end isn't
    // checked.
    const Case cases[] = {
        {"sword, four tiles", true, KitSword, 24, false, {23, 20}},
        {"sword, two tiles", true, KitSword, 22, false, {21, 20}},
        {"sword, one tile", true, KitSword, 21, true, {20, 20}},
        {"spear, four tiles", true, KitSpear, 24, false, {22, 20}},
        {"spear, two tiles", true, KitSpear, 22, true, {20, 20}},
        {"talk, four tiles", false, KitSword, 24, false, {22, 20}},
    };
    CPathfinder2::get()->init(64, 64);
    CCharacter& foe = fighter(2, {24, 20, 0}, KitSword);
    // The body of the fighter just made is the last in mBodies, so it is taken before another
    // fighter can be added.
    test::SightBody& foeBody = *mBodies.back();
    RTSUnit* body = &foeBody;
    body->mCharId = foe.getID();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CGC::get()->mInCombat = c.fight;
        mUser.setAP(20);
        mUser.getEquipment()[6] = CInvItem(c.weapon, 1);
        mUser.setSlotUsageMode(6, KitRegular);
        // The character and its body each keep a position, so both are moved to the case's tile.
        foe.setPos({c.foeX, 20, 0}, false);
        foeBody.standOn({c.foeX, 20, 0});
        mUser.clearCmds();
        // An old path would otherwise satisfy the check for a path that isn't empty even if no new
        // walk was planned.
        mUser.getMovePath().clear();
        EXPECT_EQ(mUser.isReachingToInteract(body, GuiRTSTSCtrl::noPoint()), c.reaching);
        if (c.reaching)
            continue;
        mUser.moveToInteract(body);
        ASSERT_FALSE(mUser.getMovePath().empty());
        EXPECT_EQ(mUser.getMovePath().back(), c.end);
    }
    EXPECT_EQ(mWindows.mCalls, CallLog{});
}
} // namespace interaction_test
