// The game modes and controller queries as scripts call them.
#include <gtest/gtest.h>

#include <string>

#include "../character/characterFixture.h"
#include "console/runtime/consoleEval.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"

namespace
{
class GameModeFunctions : public test::CharacterGame
{
protected:
    // Puts back the fields that the tests change. It works on the controller through CGC::get(),
    // which is possible because this body runs before the CharacterGame part is torn down. The
    // marker modes are not included, so the test that changes them has to leave them as they
    // should be.
    ~GameModeFunctions() override
    {
        CGC& c = *CGC::get();
        c.mDifficulty = 0;
        c.mDifficultyChangeCount = 0;
        c.mIronMan = false;
        c.mIronManFailed = false;
        c.mSoloMode = false;
        c.mCurrentCursor = 0;
        c.mControlledCharId = -1;
    }
    // Returns a std::string, so EXPECT_EQ compares the text and the result outlives the evaluated
    // value it was read from.
    static std::string eval(const char* text) { return Con::evaluateText(text).getText(); }
};

TEST_F(GameModeFunctions, DifficultyCountsEveryChange)
{
    eval("setGameDifficulty(2);");
    // Setting the same value again still counts: two calls with 2 give a count of 2, so the
    // counter follows calls and not differences.
    eval("setGameDifficulty(2);");
    EXPECT_EQ(eval("return getGameDifficulty();"), "2");
    EXPECT_EQ(CGC::get()->mDifficultyChangeCount, 2);
}

TEST_F(GameModeFunctions, IronmanRunsOnlyUntilItFails)
{
    struct Case
    {
        const char* on;
        bool failed;
        const char* running;
    };
    // The middle case has the mode on but failed, and it reads as not running. Both "true" and "1"
    // switch the mode on.
    for (const Case& c : {Case{"true", false, "1"}, Case{"1", true, "0"}, Case{"false", false, "0"}})
    {
        CGC::get()->mIronManFailed = c.failed;
        eval((std::string("setGameIronManMode(") + c.on + ");").c_str());
        EXPECT_EQ(eval("return isGameIronmanMode();"), c.running) << c.on << c.failed;
    }
    eval("setGameSoloMode(1);");
    EXPECT_EQ(eval("return isGameSoloMode();"), "1");
    eval("setGameSoloMode(0);");
    EXPECT_EQ(eval("return isGameSoloMode();"), "0");
}

TEST_F(GameModeFunctions, ControlledIdAndCursorIndex)
{
    EXPECT_EQ(eval("return getControlledCharID();"), "-1");
    CGC::get()->mControlledCharId = 4;
    EXPECT_EQ(eval("return getControlledCharID();"), "4");

    // 18 is the highest index accepted. The loop then tries one past it and one below 0, and both
    // must leave 18 in place.
    eval("setCursorMode(18);");
    EXPECT_EQ(CGC::get()->mCurrentCursor, 18);
    for (const char* bad : {"setCursorMode(19);", "setCursorMode(-1);"})
    {
        // A new capture for each turn, so the warning about 19 cannot satisfy the check for -1.
        test::LogCapture log;
        eval(bad);
        EXPECT_EQ(CGC::get()->mCurrentCursor, 18) << bad;
        // "setCursorMode(" is 14 characters long, so bad[14] is the first character of the
        // argument: '1' for 19 and '-' for -1.
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, std::string("Warning: setCursorMode - there is no cursor ") +
                                                               (bad[14] == '1' ? "19." : "-1.")))
            << bad;
    }
    // A text that is no number reads as 0, the default cursor.
    eval("setCursorMode(\"abc\");");
    EXPECT_EQ(CGC::get()->mCurrentCursor, 0);
}
} // namespace

namespace
{
TEST_F(GameModeFunctions, MarkerModesAreStoredAndSwitchingTheHighlightOffIsReported)
{
    CGC& c = *CGC::get();
    Con::evaluateText("setCombatMarkersMode(0);");
    EXPECT_EQ(c.mCharacterMarkersMode, 0);
    c.mQueueMarkersMode = 1;
    // True is returned only for the step from 1 to 0. The second call finds the mode already at 0
    // and returns false.
    EXPECT_TRUE(c.setCombatQueueMarkersMode(0));
    EXPECT_FALSE(c.setCombatQueueMarkersMode(0));
    Con::evaluateText("setCombatQueueMarkersMode(1);");
    EXPECT_EQ(c.mQueueMarkersMode, 1);
    // The fixture does not restore this mode, so the test does it here; the queue mode is already
    // back at 1.
    c.mCharacterMarkersMode = 2;
}
} // namespace

TEST_F(GameModeFunctions, TheControllersFunctionsTakeTheirArgumentCountsAndNoUsageText)
{
    // Each row holds name, least count, greatest count and usage text. The counts include the
    // function's own name, so 1, 1 means no arguments and setCursorMode(18) matches 2, 2.
    test::expectRegistrations({
        {"setCombatAllowed", 2, 2, ""},       {"getCombatAllowed", 1, 1, ""},
        {"setWeaponPassiveEffects", 3, 3, ""}, {"loadCombatProfile", 2, 2, ""},
        {"canContinueGame", 1, 1, ""},        {"continueGame", 1, 1, ""},
        {"setCursorMode", 2, 2, ""},          {"setControlledChar", 2, 2, ""},
        {"getControlledCharID", 1, 1, ""},    {"rtsCamLookAtChar", 2, 2, ""},
        {"setNextControlledChar", 1, 1, ""},  {"setPrevControlledChar", 1, 1, ""},
        {"setGameIronManMode", 2, 2, ""},     {"ironManSave", 1, 1, ""},
        {"setGameDifficulty", 2, 2, ""},      {"setGameSoloMode", 2, 2, ""},
        {"isGameSoloMode", 1, 1, ""},         {"isGameIronmanMode", 1, 1, ""},
        {"getGameDifficulty", 1, 1, ""},      {"setCombatMarkersMode", 2, 2, ""},
        {"setCombatQueueMarkersMode", 2, 2, ""}, {"addItemListPath", 2, 2, ""},
    });
}
