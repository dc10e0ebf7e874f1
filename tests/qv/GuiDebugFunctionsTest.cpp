// The window-state, screen, cursor, GUI-file, tile-dump and trace script
// functions.
#include "qv/guiDebugFunctions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"
#include "krn_common/gameMap.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"

namespace gui_debug_functions_test
{
// The two numbers are the least and most arguments, and both count the function name itself.
// loadCursors() takes nothing and is listed as 1, 1, while apmsSetWindowState takes a name, a flag
// and an optional third value and is listed as 3, 4.
TEST(GuiDebugFunctions, RegisteredWithTheirCountsAndNoUsageText)
{
    test::expectRegistrations({
        {"addTextboxMessage", 2, 2, ""},     {"loadCursors", 1, 1, ""},
        {"apmsHideRoofs", 1, 1, ""},         {"apmsGuiEscape", 1, 1, ""},
        {"apmsCloseContextMenu", 1, 1, ""},  {"apmsUpdatePanel", 1, 1, ""},
        {"apmsSetWindowState", 3, 4, ""},    {"apmsGetWindowState", 2, 2, ""},
        {"getGuiFileResolution", 2, 2, ""},  {"saveGuiControlFontStrip", 2, 2, ""},
        {"dumpGuiControlFontInfo", 2, 2, ""}, {"apmsDumpTile", 3, 3, ""},
        {"traceAnim", 3, 3, ""},             {"isTracedAnim", 2, 2, ""},
        {"traceCmds", 3, 3, ""},             {"isTracedCmds", 2, 2, ""},
        {"traceAi", 3, 3, ""},               {"isTracedAi", 2, 2, ""},
    });
}

TEST(GuiDebugFunctions, TheResolutionIsTheNumberBeforeTheFirstDot)
{
    struct Case
    {
        const char* name;
        std::int32_t resolution;
    };
    // The results fit reading the text after the last underscore that precedes the first dot:
    // hud_a_720.gui gives 720, and a_720.b_480.gui gives 720 rather than 480. Without a dot, or
    // with no underscore ahead of it, the result is 0. Leading spaces and a sign are accepted,
    // trailing letters are dropped, and values beyond 32 bits stop at the nearest limit. A lone
    // digit, as in name_5.gui, gives 0, while two digits are read normally.
    const Case cases[] = {
        {"MainMenu_1080.gui", 1080},
        {"ui_1080x.gui", 1080},
        {"menu.gui", 0},
        {"name_5.gui", 0},
        {"hud_a_720.gui", 720},
        {"_720.gui", 720},
        {"_.gui", 0},
        {"a_12.gui", 12},
        {".hidden_720", 0},
        {"a_720", 0},
        {"a_ -12.gui", -12},
        {"a_x720.gui", 0},
        {"a_99999999999.gui", 2147483647},
        {"a_-99999999999.gui", -2147483647 - 1},
        {"a_720.b_480.gui", 720},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getGuiFileResolution(c.name), c.resolution) << c.name;
}

TEST(GuiDebugFunctions, WindowStatesByNameAndAnUnknownNameWarnsTwice)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    CGameSystems systems;
    test::LogCapture log;
    // Window names are case sensitive: the lower-case spelling is unknown here and yields 0 with
    // warnings, while LootScreen below is found.
    EXPECT_STREQ(Con::evaluateText("return apmsGetWindowState(\"lootscreen\");").getText(), "0");
    std::size_t warnings = 0;
    for (const auto& line : log.lines())
        warnings += line.level == ConsoleLogEntry::Warning;
    EXPECT_EQ(warnings, 2u);
    EXPECT_TRUE(log.contains("Warning: CWindowManager::getWindowState() - wrong ID."));

    Con::evaluateText("apmsSetWindowState(\"LootScreen\", true);");
    EXPECT_STREQ(Con::evaluateText("return apmsGetWindowState(\"LootScreen\");").getText(), "1");
    Con::evaluateText("apmsSetWindowState(\"LootScreen\", false);");
    EXPECT_STREQ(Con::evaluateText("return apmsGetWindowState(\"LootScreen\");").getText(), "0");
    // Empties the capture so that the check below sees only what the next call logs; the warnings
    // from the first lookup would otherwise still be there.
    log.clear();
    Con::evaluateText("apmsSetWindowState(\"NoScreen\", true, false);");
    EXPECT_TRUE(log.lines().empty()) << "an unknown name is reported only when asked";
}

TEST(GuiDebugFunctions, ATileDumpLogsEveryFloorAndNothingOffTheMap)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    CGameSystems systems;
    // The grid is centred on the world origin with tiles one unit wide, so 4 by 4 tiles cover -2
    // to 2 on both axes. The point (1.5, 0.2) falls in column 3 and row 2, whose centre is (1.5,
    // 0.5), the world position the dump prints.
    gGameMap->setGridSize(4, 4, 2);
    gGameMap->setTilePassable(3, 2, 1, true);
    gGameMap->setFloorHeight(3, 2, 1, 2.5f);
    test::LogCapture log;
    Con::evaluateText("apmsDumpTile(1.5, 0.2);");
    std::vector<std::string> lines;
    for (const auto& line : log.lines())
        if (line.text.rfind("Warning: ", 0) == 0)
            lines.push_back(line.text);
    // Three heading lines, a height and a pass line for each of the two floors, and one closing
    // line make eight.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Warning: //------Tile dump-----//");
    EXPECT_EQ(lines[1], "Warning: Tile grid pos:     (3, 2)");
    EXPECT_EQ(lines[2], "Warning: Tile world pos:     (1.500000, 0.500000)");
    // Floor 0 was never made passable, so its 0 against the 1 of floor 1 shows that each floor is
    // read separately.
    EXPECT_EQ(lines[4], "Warning: Tile pass:    0");
    EXPECT_EQ(lines[5], "Warning: Tile height:  (layer 1) 2.500000");
    EXPECT_EQ(lines[6], "Warning: Tile pass:    1");
    EXPECT_EQ(lines[7], "Warning: //-----End of dump----//");
    log.clear();
    // The map's upper edge is exclusive, so x = 2.0 would be column 4 and is already outside. The
    // other two calls cover a negative column and a value far too large for an integer index.
    Con::evaluateText("apmsDumpTile(2.0, 0.0); apmsDumpTile(-3.0, 0.0); apmsDumpTile(\"1e30\", 0);");
    EXPECT_TRUE(log.lines().empty());
}

/// Records what the script functions ask of the screens.
class RecordingWindows : public CWindowManager
{
public:
    void addTextboxMessage(const String& text) override
    {
        calls.push_back(std::string("text ") + text.c_str());
    }
    void closeAllScreens() override { calls.push_back("close all"); }
    void closeGameContextMenu() override { calls.push_back("close menu"); }
    void updateInterface(bool first, bool second) override
    {
        calls.push_back(std::string("update ") + (first ? "1" : "0") + (second ? "1" : "0"));
    }
    std::vector<std::string> calls;
};

TEST(GuiDebugFunctions, ScreensAndTheTextBoxFollowTheInputState)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    CGameSystems systems;
    // Nothing here hands this object on; constructing it is enough for the script functions to
    // reach it.
    RecordingWindows windows;
    CCharacter hero;
    hero.setID(4);
    hero.setHP(10);
    CGC* game = CGC::get();
    // The list holds plain pointers to objects on the stack, so it must be emptied before the test
    // returns.
    game->mCharacters.push_back(&hero);

    // The percent sign and the <nl> tag must arrive unchanged, so the text may not be treated as a
    // format string. The panel update in this line records nothing, because no character is
    // controlled yet.
    Con::evaluateText("addTextboxMessage(\"50% off <nl>\"); apmsCloseContextMenu(); apmsUpdatePanel();");
    game->mControlledCharId = 4;
    Con::evaluateText("apmsUpdatePanel(); apmsGuiEscape();");
    game->mInputState = 2;
    Con::evaluateText("apmsGuiEscape();");
    game->mInputState = 0;
    const std::vector<std::string> expected = {"text 50% off <nl>", "close menu", "update 11", "close all"};
    EXPECT_EQ(windows.calls, expected)
        << "no panel update without a controlled character, no escape while blocked";
    game->mCharacters.clear();
    game->mControlledCharId = -1;
}

TEST(GuiDebugFunctions, CursorSlotsTakeTheNamedObjectsAndWarnPerMissingOne)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    CGameSystems systems;
    // Each global holds the name of an object, and number 5 is named but not created, which should
    // cost exactly one warning. The literal 19 has to agree with CGC::CursorCount, which bounds
    // the loop below.
    Con::evaluateText("for (%i = 0; %i < 19; %i++) { $krnCursor[%i] = \"GridCursor\" @ %i; "
                      "if (%i != 5) new ScriptObject(\"GridCursor\" @ %i); }");
    test::LogCapture log;
    Con::evaluateText("loadCursors();");
    const CGC* game = CGC::get();
    std::size_t warnings = 0;
    for (const auto& line : log.lines())
        warnings += line.text == "Warning: CGC::initCursors - cursor not found.";
    EXPECT_EQ(warnings, 1u);
    EXPECT_EQ(game->mCursors[5].getPointer(), nullptr);
    for (std::int32_t i = 0; i < CGC::CursorCount; ++i)
        if (i != 5)
        {
            // Stops the test on an empty slot, since the next line dereferences it.
            ASSERT_NE(game->mCursors[i].getPointer(), nullptr) << i;
            EXPECT_EQ(std::string(game->mCursors[i]->getName()), "GridCursor" + std::to_string(i));
        }
    // Script objects and globals are removed by hand, with isObject skipping the one that was
    // never created. The slots do not keep the cursors alive: they read as null once the objects
    // are deleted.
    Con::evaluateText(
        "for (%i = 0; %i < 19; %i++) { if (isObject(\"GridCursor\" @ %i)) (\"GridCursor\" @ %i).delete(); "
        "$krnCursor[%i] = \"\"; }");
    EXPECT_EQ(game->mCursors[0].getPointer(), nullptr) << "a deleted cursor leaves its slot";
}

TEST(GuiDebugFunctions, TraceSwitchesPerCharacter)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    CGameSystems systems;
    CCharacter alive;
    alive.setID(3);
    alive.setHP(10);
    CCharacter removed;
    removed.setID(9);
    removed.setHP(0);
    CGC::get()->mCharacters = {&alive, &removed};
    const auto eval = [](const char* text) { return std::string(Con::evaluateText(text).getText()); };
    test::LogCapture log;

    struct Case
    {
        const char* on;
        bool set;
    };
    // Expected values alternate, so each call has to change the flag left by the one before. The
    // word true is accepted in any case, 0.5 counts as true instead of being cut to 0, and other
    // text is false.
    const Case cmds[] = {{"TRUE", true}, {"0", false}, {"0.5", true}, {"abc", false}, {"1", true}};
    for (const Case& c : cmds)
    {
        eval((std::string("traceCmds(\"") + c.on + "\", 3);").c_str());
        EXPECT_EQ(alive.mTraceCmds, c.set) << c.on;
    }
    eval("traceAnim(true, 3); traceAi(1, 3);");
    EXPECT_TRUE(alive.mTraceAnim);
    EXPECT_TRUE(alive.mTraceAi);
    EXPECT_EQ(eval("return isTracedAnim(3) @ isTracedCmds(3) @ isTracedAi(3);"), "111");

    // Character 9 is in the list but has no hit points. traceAnim treats it as not found, whereas
    // traceCmds and traceAi still set their flags on it.
    eval("traceAnim(true, 9);");
    EXPECT_FALSE(removed.mTraceAnim) << "a removed character's animations are not traced";
    EXPECT_TRUE(log.contains("Warning: ctraceAnim - character not found."));
    eval("traceCmds(true, 9); traceAi(true, 9);");
    EXPECT_TRUE(removed.mTraceCmds);
    EXPECT_TRUE(removed.mTraceAi);

    // No character has id 77, so each query answers 0 and logs a warning under its own name; the @
    // operator joins the three answers into one string.
    EXPECT_EQ(eval("return isTracedAnim(77) @ isTracedCmds(77) @ isTracedAi(77);"), "000");
    for (const char* origin : {"cisTracedAnim", "cisTracedCmds", "cisTracedAi"})
        EXPECT_TRUE(log.contains(std::string("Warning: ") + origin + " - character not found.")) << origin;
    eval("traceCmds(true, 77); traceAi(true, 77);");
    EXPECT_TRUE(log.contains("Warning: ctraceCmds - character not found."));
    EXPECT_TRUE(log.contains("Warning: ctraceAi - character not found."));
    CGC::get()->mCharacters.clear();
}
} // namespace gui_debug_functions_test
