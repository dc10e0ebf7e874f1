// The engine functions' party and character queries, and the dialogue
// commands that stage a scene: animations, teleports, zoom and hidden
// characters.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../character/combatDoubles.h"
#include "../combat/combatKitGame.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "qv/partySystem.h"
#include "qv/pathfinder2.h"
#include "support/fatalRecorder.h"

// Checks party and character queries and the commands that stage a scene, mostly as console text,
// with two queries also called through their C exports to reach the checks around them. The
// fixture gives the pathfinder a map of 64 by 64 tiles, against which teleports are judged.
// Characters from add have no units here, so a turn lands in their command queue, while those from
// fighter have a server unit that turns or hides at once. Results are read from the queues, the
// units, the returned numbers and the log.
extern "C" std::int32_t fngetLevelUpCost(std::int32_t level);
// Takes the name as UTF-16 ending in zero, which lets a test pass a malformed text that console
// code could not express.
extern "C" std::int32_t fngetPartyStat(const char16_t* statName);

namespace dialogue_staging_functions_test
{
using namespace test;

class DialogueStagingFunctions : public CombatKitGame
{
protected:
    // Makes tiles 0 to 63 valid on both axes, so 64 is the first coordinate off the map.
    DialogueStagingFunctions() { CPathfinder2::get()->init(64, 64); }

    static std::int32_t evalInt(const std::string& text)
    {
        return static_cast<std::int32_t>(Con::evaluateText(("return " + text + ";").c_str()).getInt());
    }

    WindowsDouble mWindows;
};

// The result is the highest value among living members: 8 out of 6 and 8, then 6 once the second
// member is down to 0 HP. An unknown name gives 0 and a warning.
TEST_F(DialogueStagingFunctions, PartyStatIgnoresTheCaseOfItsName)
{
    const std::int32_t party = CPartySystem::get()->addParty("PC_party", 0);
    CCharacter& pc = add(1, true, party);
    CCharacter& friendly = add(2, false, party);
    for (std::int32_t id : {1, 2})
        CPartySystem::get()->addMemberToParty(id, party, 0);
    pc.getStatEntry(0)->current = 6;
    friendly.getStatEntry(0)->current = 8;
    EXPECT_EQ(evalInt("getPartyStat(\"STR\")"), 8);
    EXPECT_EQ(evalInt("getPartyStat(\"str\")"), 8);
    friendly.setHP(0);
    EXPECT_EQ(evalInt("getPartyStat(\"Str\")"), 6);
    EXPECT_EQ(evalInt("getPartyStat(\"luck\")"), 0);
    EXPECT_TRUE(mLog.contains("Warning: _fngetPartyStatimpl - invalid stat name \"luck\"."));
}

// The same character is asked about before and after its death. Dead, it is treated as not found,
// so the result is 0 whatever its skill.
TEST_F(DialogueStagingFunctions, ADeadCharactersSkillIsNotFound)
{
    CCharacter& dead = add(3);
    dead.getSkillEntry(1)->setRaw(5);
    EXPECT_EQ(evalInt("getCharSkill(\"sword\", 3)"), dead.getSkill(1));
    dead.setHP(0);
    EXPECT_EQ(evalInt("getCharSkill(\"sword\", 3)"), 0);
    EXPECT_TRUE(mLog.contains("Warning: _fngetCharSkillimpl - character not found."));
    EXPECT_EQ(evalInt("getCharStat(\"CHA\", 3)"), 0);
}

TEST_F(DialogueStagingFunctions, ExportsWaitForTheEngine)
{
    // The flag is global to the engine, so its value is kept and put back in the last line. The
    // checks between are EXPECT and not ASSERT, so a failure does not skip that line.
    const bool wasInitialized = EngineAPI::isEngineInitialized();
    EngineAPI::setEngineInitialized(false);
    EXPECT_EQ(fngetLevelUpCost(2), 0);
    EXPECT_TRUE(mLog.contains("EngineAPI: Engine not initialized when calling getLevelUpCost"));
    EngineAPI::setEngineInitialized(true);
    // The cost is set only after the flag is on, so the earlier 0 came from the guard and this 40
    // from the table.
    ProgressionTables::get()->mSkills.setLevelUpCost(2, 40);
    EXPECT_EQ(fngetLevelUpCost(2), 40);
    {
        // The recorder lives for this one call, in which level 11 yields 0 instead of a cost.
        FatalRecorder fatal;
        EXPECT_EQ(fngetLevelUpCost(11), 0);
    }
    // A lone surrogate is refused as a text: the name reads as empty.
    add(1, true).getStatEntry(0)->current = 6;
    const char16_t broken[] = {u's', 0xD800, u'r', 0};
    EXPECT_EQ(fngetPartyStat(broken), 0);
    EXPECT_EQ(fngetPartyStat(u"str"), 6);
    EngineAPI::setEngineInitialized(wasInitialized);
}

// The fourth argument is the hold: false leaves parameter 2 unset, true stores 1. The blend time
// goes to parameter 1 as an integer, so 250 stays and 0.9 becomes 0. The 0.5 is kept as a float in
// parameter 23.
TEST_F(DialogueStagingFunctions, AnAnimationCommandCarriesItsHoldAndBlendTime)
{
    CCharacter& actor = add(1, true);
    Con::evaluateText("dlgSetAnimation(\"wave\", 0, 1, false, 250);");
    Con::evaluateText("dlgSetAnimation(\"bow\", 0.5, 1, true, 0.9);");
    ASSERT_EQ(actor.getCmdCount(), 2u);
    const unitCmd& first = actor.getCmd(0);
    EXPECT_EQ(first.getCode(), -2);
    EXPECT_EQ(first.getCategory(), unitCmd::CategoryAnimation);
    EXPECT_FALSE(first.hasParam(2));
    EXPECT_EQ(first.getParam(1), 250);
    EXPECT_STREQ(first.getParamS(22).c_str(), "wave");
    const unitCmd& second = actor.getCmd(1);
    EXPECT_EQ(second.getParam(2), 1);
    EXPECT_EQ(second.getParam(1), 0);
    EXPECT_FLOAT_EQ(second.getParamF(23), 0.5f);
}

// Only the held animation is taken out of the queue, and the wait command behind it stays. The
// second call finds no animation to end and leaves the queue alone.
TEST_F(DialogueStagingFunctions, TheAmbientAnimationEndsAHeldOne)
{
    CCharacter& actor = add(1, true);
    unitCmd held(-1, unitCmd::CategoryAnimation);
    held.setParamS(22, String("kneel"));
    actor.addCmd(held);
    actor.addCmd(unitCmd(unitCmd::CodeWaitTime, unitCmd::CategoryOther));
    Con::evaluateText("dlgSetAmbientAnimation();");
    ASSERT_EQ(actor.getCmdCount(), 1u);
    EXPECT_EQ(actor.getCmd(0).getCode(), unitCmd::CodeWaitTime);
    Con::evaluateText("dlgSetAmbientAnimation();");
    EXPECT_EQ(actor.getCmdCount(), 1u);
}

// The first argument of dlgMoveToChar is the run flag, and it turns running on for a walker that
// had it off. Commands naming the missing character 9 only warn.
TEST_F(DialogueStagingFunctions, WalkingToAnotherSetsTheRunFlag)
{
    CCharacter& walker = fighter(1, {10, 10, 0}, 0, true);
    fighter(2, {16, 10, 0}, 0);
    walker.setRunning(false);
    Con::evaluateText("dlgMoveToChar(true, 2, 1); dlgMoveToChar(true, 9, 1); dlgRotateToChar(9, 1);");
    EXPECT_TRUE(walker.isRunning());
    EXPECT_TRUE(mLog.contains("Warning: cdlgMoveToChar - character 9 not found."));
    EXPECT_TRUE(mLog.contains("Warning: dlgRotateToChar() - character not found."));
}

TEST_F(DialogueStagingFunctions, TeleportPlacesAndTurnsTheCharacter)
{
    CCharacter& walker = add(4);
    walker.setGridPosRaw({3, 3, 0});
    // Without an id the controlled character goes.
    CGC::get()->mControlledCharId = 4;
    Con::evaluateText("dlgTeleportTo(10, 12, 0, \"E\");");
    EXPECT_EQ(walker.getGridPos(), (TilePos{10, 12, 0}));
    ASSERT_EQ(walker.getCmdCount(), 1u);
    const unitCmd& turn = walker.getCmd(0);
    // Read after the teleport, so it is the centre of the new tile. East is queued as a point to
    // face, one unit along x from that centre with y unchanged.
    const Point3F centre = walker.getTileCentre();
    EXPECT_NEAR(turn.getParamF(unitCmd::KeyRotateX) - centre.x, 1.0f, 1e-4f);
    EXPECT_NEAR(turn.getParamF(unitCmd::KeyRotateY) - centre.y, 0.0f, 1e-4f);

    // A character with its units faces east at once.
    CCharacter& embodied = fighter(5, {20, 20, 0}, 0);
    Con::evaluateText("dlgTeleportTo(30, 31, 0, \"E\", 5);");
    EXPECT_EQ(embodied.getGridPos(), (TilePos{30, 31, 0}));
    // The unit's facing is an angle in radians, in which east is a quarter turn.
    EXPECT_NEAR(embodied.getServerUnit(false)->mFacing, float(M_PI) / 2.0f, 1e-4f);
}

// The three calls leave the map in different ways: x at 64, one past the last tile, a negative x,
// and a height of 3. The character must stay where it was.
TEST_F(DialogueStagingFunctions, TeleportRefusesATileOffTheMap)
{
    CCharacter& walker = add(4);
    walker.setGridPosRaw({3, 3, 0});
    for (const char* call : {"dlgTeleportTo(64, 0, 0, \"N\", 4);", "dlgTeleportTo(-1, 5, 0, \"N\", 4);",
                             "dlgTeleportTo(5, 5, 3, \"N\", 4);"})
        Con::evaluateText(call);
    EXPECT_EQ(walker.getGridPos(), (TilePos{3, 3, 0}));
    EXPECT_TRUE(mLog.contains("Warning: cdlgTeleportTo - tile (64, 0, 0) is off the map."));
}

// Hiding goes by party membership and not by being alive, so the corpse is hidden along with the
// stranger. Showing clears the same flag again.
TEST_F(DialogueStagingFunctions, HidingTheCharactersSparesTheParty)
{
    const std::int32_t party = CPartySystem::get()->addParty("PC_party", 0);
    CCharacter& pc = fighter(1, {10, 10, 0}, 0, true);
    // A fighter is created without a party, so its own party id and the party's member list both
    // have to be set here.
    pc.setPartyID(party);
    CPartySystem::get()->addMemberToParty(1, party, 0);
    CCharacter& stranger = fighter(2, {12, 10, 0}, 0);
    CCharacter& corpse = fighter(3, {14, 10, 0}, 0);
    corpse.setHP(0);
    Con::evaluateText("dlgHideNPCs();");
    EXPECT_FALSE(pc.getServerUnit(false)->mHiddenByScript);
    EXPECT_TRUE(stranger.getServerUnit(false)->mHiddenByScript);
    EXPECT_TRUE(corpse.getServerUnit(false)->mHiddenByScript);
    Con::evaluateText("dlgShowNPCs();");
    EXPECT_FALSE(stranger.getServerUnit(false)->mHiddenByScript);
}

// The fixture provides no camera, so the command reports an error and the test goes on.
TEST_F(DialogueStagingFunctions, ZoomWithoutACameraIsAnError)
{
    Con::evaluateText("dlgSetZoom(\"abc\"); dlgSetZoom(\"MAX\");");
    EXPECT_TRUE(mLog.contains("OMG, can't find a camera!"));
}
} // namespace dialogue_staging_functions_test
