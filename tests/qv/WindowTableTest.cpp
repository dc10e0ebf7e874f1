/*
 * Checks the fixed table that links window ids 0 to 17 with screen names, and the open state the
 * window manager keeps for each id. Lookups are tried in both directions, with null, empty,
 * miscased and out-of-range input. The manager cases build a plain CWindowManager without a canvas
 * or screen objects, so they rest on the table and the states alone. Log lines are captured to
 * tell a silent miss from a reported one.
 */
#include "qv/screens/windowTable.h"

#include <gtest/gtest.h>

#include <string>

#include "qv/gameSystems.h"
#include "support/logCapture.h"

namespace
{
// Counts lines whose whole text is equal, for cases where it matters how often a warning came and
// not just that it did.
std::size_t countWindowLines(const test::LogCapture& log, const std::string& text)
{
    std::size_t count = 0;
    for (const test::LoggedLine& line : log.lines())
        count += line.text == text ? 1 : 0;
    return count;
}
} // namespace

// The samples pin some ids to fixed names, which the round trip alone would not do: it would still
// pass if two names swapped places.
TEST(WindowTable, EveryIdHasItsScreensName)
{
    const struct
    {
        std::int32_t id;
        const char* name;
    } samples[] = {{0, "MainMenuGui"},  {1, "InventoryScreen"},          {5, "DialogueScreen"},
                   {10, "LootScreen"},  {12, "VirtualItemListDesigner"}, {16, "ReplacePartyMemberScreen"},
                   {17, "DecomposeDlg"}};
    for (const auto& sample : samples)
        EXPECT_STREQ(WindowTable::getWindowName(sample.id), sample.name);
    // Every id round-trips through its name, so no two share one.
    for (std::int32_t id = 0; id < WindowTable::WindowCount; ++id)
    {
        // An ASSERT, so that a null name ends the test here instead of being passed on to the
        // search.
        ASSERT_NE(WindowTable::getWindowName(id), nullptr);
        EXPECT_EQ(WindowTable::findWindowId(WindowTable::getWindowName(id)), id);
    }
    // With 18 windows the valid ids end at 17, which is why 18 is the id that must give null
    // below.
    EXPECT_EQ(WindowTable::WindowCount, 18);
    EXPECT_EQ(WindowTable::getWindowName(-1), nullptr);
    EXPECT_EQ(WindowTable::getWindowName(18), nullptr);
    EXPECT_EQ(WindowTable::findWindowId(nullptr), -1);
}

// Names are compared by case and length: "lootscreen" and "LootScreen " both miss. The second
// argument decides whether an unknown name is logged.
TEST(WindowTable, NamesMatchExactlyAndUnknownOnesAreReportedWhenAsked)
{
    CWindowManager windows;
    test::LogCapture log;
    EXPECT_EQ(windows.getWindowIdByName("LootScreen", true), 10);
    EXPECT_EQ(windows.getWindowIdByName("lootscreen", false), -1);
    EXPECT_TRUE(log.lines().empty()) << "an unknown name is reported only when asked";
    EXPECT_EQ(windows.getWindowIdByName("LootScreen ", true), -1);
    EXPECT_TRUE(log.contains("Warning: CWindowManager::getWindowIdByName - window LootScreen  not found."));
    log.clear();
    // An empty name is a name like any other: it matches no screen.
    EXPECT_EQ(windows.getWindowIdByName("", false), -1);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(windows.getWindowIdByName("", true), -1);
    EXPECT_TRUE(log.contains("Warning: CWindowManager::getWindowIdByName - window  not found."));
    log.clear();
    // Null is a caller's error rather than an unknown name, so it is reported even though the
    // argument is false, and exactly once.
    EXPECT_EQ(windows.getWindowIdByName(nullptr, false), -1);
    EXPECT_EQ(
        countWindowLines(log, "Warning: CWindowManager::getWindowIdByName - window name not specified."), 1u);
}

// Each id has a flag of its own: windows 5 and 17 can be open together, and closing 5 ends the
// dialogue. isInDialogue() follows the flag of DialogueScreen.
TEST(WindowTable, OneOpenStatePerWindow)
{
    CWindowManager windows;
    EXPECT_FALSE(windows.isInDialogue());
    windows.setWindowState(WindowTable::DialogueScreen, true);
    windows.setWindowState(WindowTable::DecomposeDlg, true);
    EXPECT_TRUE(windows.isInDialogue());
    EXPECT_TRUE(windows.getWindowState(17));
    EXPECT_FALSE(windows.getWindowState(WindowTable::InventoryScreen));
    windows.setWindowState(WindowTable::DialogueScreen, false);
    EXPECT_FALSE(windows.isInDialogue());

    test::LogCapture log;
    windows.setWindowState(18, true);
    windows.setWindowState(-1, true);
    // One warning for each bad id. The reads that follow must still answer false, so nothing was
    // stored for 18 or -1.
    EXPECT_EQ(countWindowLines(log, "Warning: CWindowManager::setWindowState() - wrong ID."), 2u);
    EXPECT_FALSE(windows.getWindowState(18));
    EXPECT_FALSE(windows.getWindowState(-1));
}

// Only 0, 5 and 17 are opened, so the result speaks for these three. Windows 3 and 13 read closed
// because they were never opened; the screens test that opens every id finds them left open too.
TEST(WindowTable, ClosingAllScreensLeavesOnlyTheMainMenuOpen)
{
    CWindowManager windows;
    for (std::int32_t id : {0, 5, 17})
        windows.setWindowState(id, true);
    windows.closeAllScreens();
    for (std::int32_t id = 0; id < WindowTable::WindowCount; ++id)
        EXPECT_EQ(windows.getWindowState(id), id == 0) << id;
    EXPECT_FALSE(windows.isInDialogue());
}
