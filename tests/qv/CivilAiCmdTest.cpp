/*
 * Follows a civil AI command from its type name and parameter text to its effect. Queueing it on a
 * character runs a transform that turns object names into positions or ids, and execForUnit then
 * puts a unit command on the character behind the unit, runs script or sends a signal. Unit and
 * character are tied by an id alone, looked up in the game's character list, or on the creation
 * screen when that is open. Commands that cannot be carried out leave the queue as it was, mostly
 * with a warning that the tests read from the log.
 */
#include "qv/civilAiCmd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../console/simTestSupport.h"
#include "../krn_common/testCharacter.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"
#include "support/logCapture.h"

namespace
{
using test::TestCharacter;

// Sets up one living character with id 3 and a unit that refers to it by that id. A command
// executed for mUnit therefore lands in the queue of mCharacter.
class CivilAi : public ::testing::Test
{
protected:
    CivilAi()
    {
        mCharacter.setID(3);
        // Health above zero counts as alive, which some commands check.
        mCharacter.setHP(5);
        CGC::get()->mCharacters.push_back(&mCharacter);
        mUnit.mCharId = 3;
    }
    // The list holds plain pointers, so it is emptied here, before the members are destroyed. This
    // also drops the characters that tests have added themselves.
    ~CivilAi() override { CGC::get()->mCharacters.clear(); }

    static std::string variable(const char* name) { return Con::getVariableText(name); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    CGameSystems mSystems;
    test::TestMap mMap;
    TestCharacter mCharacter;
    RTSUnit mUnit;
};

/// Finds the paths a test allows, one step long, and records what it was asked.
class PathfinderDouble : public CPathfinder2
{
public:
    bool mExactFound = true;
    bool mClosestFound = true;
    std::vector<std::string> mAsked;
    TilePos mTarget;
    TilePos mFrom;

    std::int32_t FindFullPathToPos(CCharacterCommon& character, const TilePos& target, FullMapPath& path) override
    {
        mAsked.emplace_back("exact");
        mTarget = target;
        path.clear();
        // The path was cleared just above, so a failed search leaves no steps of an earlier one
        // behind.
        if (!mExactFound)
            return 0;
        path.addStraight(character.getGridPos2D(), {{target.x, target.y}});
        return 1;
    }
    std::int32_t FindFullPathToClosestFreeTile(const TilePos& from, const TilePos& target, std::int32_t,
                                               FullMapPath& path) override
    {
        mAsked.emplace_back("closest");
        mFrom = from;
        path.clear();
        if (!mClosestFound)
            return 0;
        // The path ends one tile beside the target, so a test can tell which search produced it:
        // for a target x of 31 the exact search gives 31 and this one 32.
        path.addStraight({from.x, from.y}, {{target.x + 1, target.y}});
        return 1;
    }
};

TEST(CivilAiCmd, TypeNamesIgnoreCaseAndUnknownNamesAreRefused)
{
    EXPECT_EQ(CivilAiCmd("typemove", "1 2 0").getType(), CivilAiCmd::TypeMove);
    EXPECT_EQ(CivilAiCmd("TYPEEVALUATE", "").getType(), CivilAiCmd::TypeEvaluate);
    test::LogCapture log;
    // A bad name still builds an object, marked Unknown, and logs a warning. It is refused later,
    // when it is queued.
    const CivilAiCmd walk("TypeWalk", "1 2 0");
    EXPECT_EQ(walk.getType(), CivilAiCmd::Unknown);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "Warning: CivilAiCmd::CivilAiCmd - unknown civilAiCmd type."));

    TestCharacter character;
    // With tracing on, a command that is accepted logs a line. The single line expected below
    // shows that the refusal comes before that trace.
    character.mTraceAi = true;
    log.clear();
    character.addAiCmd(walk);
    EXPECT_EQ(character.getAiCmdCount(), 0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text,
              "Warning: CCharacterCommon::addAiCmd - unknown AI command type, ignoring.");
}

TEST(CivilAiCmd, WorldPointsMapToTilesByFloor)
{
    struct Case
    {
        float x, y;
        std::int32_t tileX, tileY;
    };
    // The tile is the floor of the coordinate plus half the map size. With 64 tiles, -0.5 floors
    // to -1 and gives 31, where cutting off the fraction would give 32. -32 and 31.5 reach the
    // first and last tile, 0 and 63.
    const Case cases[] = {{-0.5f, 3.2f, 31, 35},
                          {0.0f, 0.0f, 32, 32},
                          {-1.0f, -1.0f, 31, 31},
                          {0.99f, -0.01f, 32, 31},
                          {-32.0f, 31.5f, 0, 63}};
    for (const Case& c : cases)
    {
        // Starting from -1 makes an output that was not written fail the check.
        std::int32_t x = -1, y = -1;
        CivilAiCmd::worldToTile(c.x, c.y, 64, 64, x, y);
        EXPECT_EQ(x, c.tileX) << c.x;
        EXPECT_EQ(y, c.tileY) << c.y;
    }
}

TEST_F(CivilAi, RotateLikeFacesTheWayTheObjectFaces)
{
    auto* post = new SceneObject;
    MatrixF transform(true);
    // Column 1 is the direction the object faces, here along x. Standing at (1, 2, 0) it looks at
    // (2, 2, 0), one unit ahead, and that point becomes the parameter of the rotate command.
    transform.setColumn(0, Point3F(0.0f, -1.0f, 0.0f));
    transform.setColumn(1, Point3F(1.0f, 0.0f, 0.0f));
    transform.setPosition(Point3F(1.0f, 2.0f, 0.0f));
    post->setTransform(transform);
    post->assignName("signPost");
    ASSERT_TRUE(post->addToSim());

    mCharacter.mTraceAi = true;
    test::LogCapture log;
    mCharacter.addAiCmd(CivilAiCmd("TypeRotateLike", "signPost"));
    // No object has this name, so the command cannot be transformed. It is queued unchanged and
    // not dropped.
    mCharacter.addAiCmd(CivilAiCmd("TypeRotateLike", "nothingHere"));
    ASSERT_EQ(mCharacter.getAiCmdCount(), 2);
    EXPECT_EQ(mCharacter.getAiCmds()[0].getType(), CivilAiCmd::TypeRotateToPos);
    EXPECT_EQ(std::string(mCharacter.getAiCmds()[0].getParam().c_str()), "2.000000 2.000000 0.000000");
    EXPECT_EQ(mCharacter.getAiCmds()[1].getType(), CivilAiCmd::TypeRotateLike);
    // The trace shows the type and parameter as they were given, not the rotate command they
    // became.
    EXPECT_TRUE(log.contains("Test: 3: adding AI command \"TypeRotateLike\" with param \"signPost\"."));

    log.clear();
    // Execution does not make up for a failed transform; it warns and does nothing about the name.
    mCharacter.getAiCmds()[1].execForUnit(&mUnit);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Warning: CivilAiCmd::execForUnit - this ai command should've "
                             "been transformed and do not get as far as here."));
    post->deleteObject();
}

namespace
{
/// A unit registered by name only, without a body to load.
class NamedOnlyUnit : public RTSUnit
{
public:
    // Goes straight to the scene object's step and passes over the one of RTSUnit. Being
    // registered is enough for the lookup by name.
    bool onAdd() override { return SceneObject::onAdd(); }
};
} // namespace

TEST_F(CivilAi, WaitForACharacterNamesItsIdAndNeedsItAlive)
{
    TestCharacter other;
    other.setID(9);
    other.setHP(1);
    CGC::get()->mCharacters.push_back(&other);
    auto* unit = new NamedOnlyUnit;
    unit->mCharId = 9;
    unit->assignName("otherUnit");
    ASSERT_TRUE(unit->addToSim());

    CivilAiCmd wait("TypeWaitChar", "otherUnit");
    // The name leads to the unit and the unit to its character id, so "otherUnit" becomes "9".
    // From then on the command no longer needs the unit.
    wait.transform();
    EXPECT_EQ(std::string(wait.getParam().c_str()), "9");
    wait.execForUnit(&mUnit);
    // The command goes to the character that waits, and parameter 14 names the one waited for.
    ASSERT_EQ(mCharacter.getCmdCount(), 1u);
    EXPECT_EQ(mCharacter.getCmd(0).getCode(), 11);
    EXPECT_EQ(mCharacter.getCmd(0).getParam(14), 9);

    // Life is checked at execution and not just at the transform: the same command that worked a
    // moment ago is now refused, and the count stays at 1.
    other.setHP(0);
    test::LogCapture log;
    wait.execForUnit(&mUnit);
    EXPECT_EQ(mCharacter.getCmdCount(), 1u);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Warning: CivilAiCmd::execForUnit - target char wasn't found or found dead."));

    CivilAiCmd lost("TypeWaitChar", "noUnit");
    lost.transform();
    // The second way to fail: the unit exists but its id 44 belongs to no character. It must
    // change before the next transform, which reads it. In both cases a warning is logged, and the
    // parameter keeps the name.
    unit->mCharId = 44;
    CivilAiCmd orphan("TypeWaitChar", "otherUnit");
    orphan.transform();
    EXPECT_TRUE(log.contains("Warning: CivilAiCmd::transform - aictWaitChar, target unit not found"));
    EXPECT_TRUE(log.contains("Warning: CivilAiCmd::transform - aictWaitChar, target character not found"));
    EXPECT_EQ(std::string(orphan.getParam().c_str()), "otherUnit");
    unit->deleteObject();
}

TEST_F(CivilAi, TheCreationScreensFigureStandsForTheCharacterBeingMade)
{
    CCharacter made;
    made.setID(1);
    made.setHP(5);
    CWindowManager& windows = *CWindowManager::get();
    // The character is not put into the game's list, so this pointer is the one way to reach it by
    // its id.
    windows.mCcsCharacter = &made;
    RTSUnit figure;
    figure.mCharId = 1;
    struct Case
    {
        bool screenOpen;
        std::uint32_t queued;
    };
    // Closed, the id names nobody of the game: the command is refused.
    for (const Case& c : {Case{true, 1}, Case{false, 0}})
    {
        // Both rounds use the same character, so its queue is emptied to let each count start from
        // zero.
        made.clearCmds();
        windows.setWindowState(WindowTable::CharCreationScreen, c.screenOpen);
        test::LogCapture log;
        CivilAiCmd("TypeAnim", "pose").execForUnit(&figure);
        EXPECT_EQ(made.getCmdCount(), c.queued) << c.screenOpen;
        EXPECT_EQ(log.contains("Warning: CivilAiCmd::execForUnit - source char is NULL"), !c.screenOpen);
    }
    // The window manager is shared and the character is a local, so the pointer is taken back
    // before the character goes away.
    windows.mCcsCharacter = nullptr;
}

TEST_F(CivilAi, SimpleCommandsBecomeUnitCommands)
{
    CivilAiCmd("TypeAnim", "wave").execForUnit(&mUnit);
    CivilAiCmd("TypeWaitTime", "1500").execForUnit(&mUnit);
    CivilAiCmd("TypeIdle", "700").execForUnit(&mUnit);
    ASSERT_EQ(mCharacter.getCmdCount(), 3u);
    const unitCmd& anim = mCharacter.getCmd(0);
    // An animation has no code of its own; the category and the name in text parameter 22 tell
    // what to play.
    EXPECT_EQ(anim.getCode(), -1);
    EXPECT_EQ(anim.getCategory(), 2);
    EXPECT_EQ(std::string(anim.getParamS(22).c_str()), "wave");
    EXPECT_EQ(anim.getParam(1), 250);
    const unitCmd& wait = mCharacter.getCmd(1);
    EXPECT_EQ(wait.getCode(), 14);
    EXPECT_EQ(wait.getCategory(), 4);
    // Parameter 16 holds the duration for both waiting and idling, 1500 and 700 here. Waiting also
    // stores its start in parameter 15; the comparison holds because the simulation clock does not
    // move during the test.
    EXPECT_EQ(wait.getParam(16), 1500);
    EXPECT_EQ(wait.getParam(15), static_cast<std::int32_t>(Sim::getCurrentTime()));
    const unitCmd& idle = mCharacter.getCmd(2);
    EXPECT_EQ(idle.getCode(), 15);
    EXPECT_EQ(idle.getParam(18), 0);
    EXPECT_EQ(idle.getParam(16), 700);

    Con::evaluateText("$evaluated = 0;");
    // Script runs at once and queues nothing, which is why the count at the end is still 3.
    CivilAiCmd("TypeEvaluate", "$evaluated = 1 + 2;").execForUnit(&mUnit);
    EXPECT_EQ(variable("$evaluated"), "3");

    test::LogCapture log;
    // A missing unit and a unit whose id 77 matches nobody are refused separately, each with its
    // own warning.
    CivilAiCmd("TypeIdle", "1").execForUnit(nullptr);
    RTSUnit stray;
    stray.mCharId = 77;
    CivilAiCmd("TypeIdle", "1").execForUnit(&stray);
    EXPECT_TRUE(log.contains("Warning: CivilAiCmd::execForUnit - source unit is NULL"));
    EXPECT_TRUE(log.contains("Warning: CivilAiCmd::execForUnit - source char is NULL"));
    EXPECT_EQ(mCharacter.getCmdCount(), 3u);
}

TEST_F(CivilAi, SignalsGoToTheNamedObjectAsQuotedWords)
{
    // The handler appends the name, signal and parameter of each call to one variable, so a check
    // sees both what arrived and how often.
    Con::evaluateText(
        "function SimObject::addAiSignal(%this, %signal, %param)"
        "{ $signals = $signals @ %this.getName() @ \":\" @ %signal @ \"/\" @ %param @ \" \"; }");
    auto* bell = new SimObject;
    bell->assignName("bell");
    ASSERT_TRUE(bell->addToSim());

    struct Case
    {
        const char* param;
        const char* signals;
        const char* warning;
    };
    // Two or three words are accepted: object, signal and an optional parameter that becomes 0. A
    // fourth word is refused. Quotes and brackets in the signal arrive as plain text, while a
    // semicolon in the first word makes it neither a name nor an id, and no signal is sent.
    const Case cases[] = {
        {"bell ring", "bell:ring/0 ", nullptr},
        {"bell ring loud", "bell:ring/loud ", nullptr},
        {"bell ring loud now", "",
         "Warning: CivilAiCmd::execForUnit - aictSendSignal: wrong arguments count."},
        {"bell say\");$hacked=1;(\" x", "bell:say\");$hacked=1;(\"/x ", nullptr},
        {"bell;$hacked=1; ring", "",
         "Warning: CivilAiCmd::execForUnit - aictSendSignal: not an object name or id: bell;$hacked=1;"},
    };
    for (const Case& c : cases)
    {
        Con::setVariable("$signals", "");
        test::LogCapture log;
        CivilAiCmd("TypeSendSignal", c.param).execForUnit(&mUnit);
        EXPECT_EQ(variable("$signals"), c.signals) << c.param;
        if (c.warning)
        {
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, c.warning)) << c.param;
        }
    }
    // The variable was never set, so no part of a parameter ran as script.
    EXPECT_EQ(variable("$hacked"), "");

    Con::setVariable("$signals", "");
    // A numeric id works in place of the name and reaches the same object.
    CivilAiCmd("TypeSendSignal", (std::to_string(bell->getId()) + " ring").c_str()).execForUnit(&mUnit);
    EXPECT_EQ(variable("$signals"), "bell:ring/0 ");
    bell->deleteObject();
}

TEST_F(CivilAi, QueuesTraceWhileAiTracingIsOn)
{
    mCharacter.setID(12);
    // The unit's id follows the character's new one, since execForUnit would no longer find it
    // under 3.
    mUnit.mCharId = 12;
    mCharacter.mTraceAi = true;
    test::LogCapture log;
    for (const char* type : {"TypeIdle", "TypeAnim", "TypeWaitTime"})
        mCharacter.addAiCmd(CivilAiCmd(type, "5"));
    mCharacter.addAiSignal("alarm", "7");
    EXPECT_EQ(mCharacter.getAiCmdCount(), 3);
    ASSERT_EQ(mCharacter.getAiSignals().size(), 1u);
    EXPECT_EQ(std::string(mCharacter.getAiSignals()[0].signal.c_str()), "alarm");
    mCharacter.clearAiCmds();
    EXPECT_EQ(mCharacter.getAiCmdCount(), 0);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Normal, "Test: 12: adding AI signal \"alarm\" with param \"7\"."));
    // Three commands and one signal were added and the count says 3, so signals are kept apart
    // from commands.
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Normal, "Test: 12: clearing AI commands - all 3 cleared."));

    mCharacter.mTraceAi = false;
    log.clear();
    mCharacter.addAiCmd(CivilAiCmd("TypeIdle", "5"));
    // Adding, executing and clearing each run once with tracing off, and none of them may log.
    CivilAiCmd("TypeIdle", "5").execForUnit(&mUnit);
    mCharacter.clearAiCmds();
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(CivilAi, WalksFollowTheFullPathTheSearchFinds)
{
    CCharacter walker;
    walker.setID(4);
    walker.setHP(5);
    // The parameter below gives a third value of 0 while the search is asked for floor 1, so the
    // floor comes from where the walker stands.
    walker.setGridPosRaw({10, 10, 1});
    CGC::get()->mCharacters.push_back(&walker);
    RTSUnit unit;
    unit.mCharId = 4;

    struct Case
    {
        const char* type;
        bool exactFound, closestFound;
        std::vector<std::string> asked;
        /// Parameter 9 of the queued move; 0 when it has none, -1 when no move is queued.
        std::int32_t howFound;
        std::int32_t pathX;
    };
    // A plain move asks for the exact path and is dropped if there is none. The other type asks
    // for the exact path first and for the closest free tile just when that fails. Parameter 9 is
    // 1 for a plain move, 2 after the second search, and absent when the exact path was found for
    // the second type.
    const Case cases[] = {
        {"TypeMove", true, true, {"exact"}, 1, 31},
        {"TypeMove", false, true, {"exact"}, -1, 0},
        {"TypeMoveToClosestFreeTile", true, true, {"exact"}, 0, 31},
        {"TypeMoveToClosestFreeTile", false, true, {"exact", "closest"}, 2, 32},
        {"TypeMoveToClosestFreeTile", false, false, {"exact", "closest"}, -1, 0},
    };
    for (const Case& c : cases)
    {
        // Creating the object is enough for the command to use it; it is passed to nobody. It ends
        // with each round, so none is left for the last check.
        PathfinderDouble pathfinder;
        pathfinder.mExactFound = c.exactFound;
        pathfinder.mClosestFound = c.closestFound;
        walker.clearCmds();
        // The walker is shared by the cases, so an old path would otherwise pass for the result of
        // this one.
        walker.getFullMapPath().clear();
        // As in the tile test, -0.5 and 3.2 become tile 31, 35.
        CivilAiCmd(c.type, "-0.5 3.2 0").execForUnit(&unit);
        EXPECT_EQ(pathfinder.mAsked, c.asked) << c.type << " " << c.exactFound;
        EXPECT_EQ(pathfinder.mTarget.x, 31);
        EXPECT_EQ(pathfinder.mTarget.y, 35);
        EXPECT_EQ(pathfinder.mTarget.floor, 1);
        if (c.asked.size() == 2)
        {
            // The second search gets a start tile and not the character, so it has to be the
            // walker's own position.
            EXPECT_EQ(pathfinder.mFrom.x, 10);
            EXPECT_EQ(pathfinder.mFrom.y, 10);
        }
        if (c.howFound < 0)
        {
            EXPECT_EQ(walker.getCmdCount(), 0u) << c.type;
            continue;
        }
        ASSERT_EQ(walker.getCmdCount(), 1u) << c.type;
        const unitCmd& move = walker.getCmd(0);
        EXPECT_EQ(move.getCode(), 3);
        EXPECT_EQ(move.getCategory(), unitCmd::CategoryMovement);
        // Presence is tested apart from the value, since a missing parameter is not the same as
        // one holding 0.
        EXPECT_EQ(move.hasParam(9), c.howFound != 0) << c.type;
        if (c.howFound != 0)
        {
            EXPECT_EQ(move.getParam(9), c.howFound) << c.type;
        }
        ASSERT_EQ(walker.getFullMapPath().straightChunks.size(), 1u);
        ASSERT_EQ(walker.getFullMapPath().straightChunks[0].tiles.size(), 1u);
        EXPECT_EQ(walker.getFullMapPath().straightChunks[0].tiles[0].x, c.pathX);
    }

    // Without a search that finds paths, nothing is queued.
    walker.clearCmds();
    CivilAiCmd("TypeMove", "1 1 0").execForUnit(&unit);
    EXPECT_EQ(walker.getCmdCount(), 0u);
    // The walker is a local, so it leaves the list before it goes out of scope.
    CGC::get()->mCharacters.pop_back();
}
} // namespace
