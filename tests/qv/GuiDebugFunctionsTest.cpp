// The window-state, GUI-file and tile-dump script functions.
#include "qv/guiDebugFunctions.h"

#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"
#include "krn_common/gameMap.h"
#include "qv/gameSystems.h"
#include "support/logCapture.h"

namespace gui_debug_functions_test
{
TEST(GuiDebugFunctions, TheResolutionIsTheNumberBeforeTheFirstDot)
{
    struct Case
    {
        const char* name;
        std::int32_t resolution;
    };
    const Case cases[] = {
        {"MainMenu_1080.gui", 1080},  {"ui_1080x.gui", 1080},  {"menu.gui", 0},
        {"name_5.gui", 5},            {"hud_a_720.gui", 720},  {"_720.gui", 720},
        {".hidden_720", 0},           {"a_720", 0},            {"a_ -12.gui", -12},
        {"a_x720.gui", 0},            {"a_99999999999.gui", 2147483647},
        {"a_-99999999999.gui", -2147483647 - 1}, {"a_720.b_480.gui", 720}, {"", 0},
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
    log.clear();
    Con::evaluateText("apmsSetWindowState(\"NoScreen\", true, false);");
    EXPECT_TRUE(log.lines().empty()) << "an unknown name is reported only when asked";
}

TEST(GuiDebugFunctions, ATileDumpLogsEveryFloorAndNothingOffTheMap)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    CGameSystems systems;
    gGameMap->setGridSize(4, 4, 2);
    gGameMap->setTilePassable(3, 2, 1, true);
    gGameMap->setFloorHeight(3, 2, 1, 2.5f);
    test::LogCapture log;
    Con::evaluateText("apmsDumpTile(1.5, 0.2);");
    std::vector<std::string> lines;
    for (const auto& line : log.lines())
        if (line.text.rfind("Warning: ", 0) == 0)
            lines.push_back(line.text);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Warning: //------Tile dump-----//");
    EXPECT_EQ(lines[1], "Warning: Tile grid pos:     (3, 2)");
    EXPECT_EQ(lines[2], "Warning: Tile world pos:     (1.500000, 0.500000)");
    EXPECT_EQ(lines[4], "Warning: Tile pass:    0");
    EXPECT_EQ(lines[5], "Warning: Tile height:  (layer 1) 2.500000");
    EXPECT_EQ(lines[6], "Warning: Tile pass:    1");
    EXPECT_EQ(lines[7], "Warning: //-----End of dump----//");
    log.clear();
    Con::evaluateText("apmsDumpTile(2.0, 0.0); apmsDumpTile(-3.0, 0.0); apmsDumpTile(\"1e30\", 0);");
    EXPECT_TRUE(log.lines().empty());
}
} // namespace gui_debug_functions_test
