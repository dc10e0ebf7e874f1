/*
 * Prints to the console log and checks how a log view turns the entries into rows, colours, scroll
 * offsets and selection callbacks. The view does not change at the moment of printing: walk() runs
 * the pre-render pass from the scroll control, and only then are the rows, cell size and scroll
 * position brought up to date. The tests therefore print, walk and then compare. Script callbacks
 * append to one variable, whose text shows their order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/gFont.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxInit.h"
#include "gui/controls/guiConsole.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiTestFont.h"
#include "support/gfxRecordingDevice.h"
#include "support/headlessAdapters.h"
#include "support/logCapture.h"

namespace
{
class GuiConsoleTest : public ::testing::Test
{
protected:
    // Declared first, so it is built before the other members and outlives them all.
    test::HeadlessAdapters mAdapters;

    GuiConsoleTest()
    {
        Con::initScriptEngine();
        Sim::init();
        Con::setVariable("$pref::GUI::disableFontCache", "1");
        // The font code has to read the preference again after it changes; the destructor does the
        // same once the preference is cleared.
        GFont::refreshPreferences();
        mDevice = new test::GFXRecordingDevice;
        // Prints reach the log list only while the console runs.
        mConsole.emplace();
        // The buffer setting is global, so the old value is kept and put back for whatever runs
        // next.
        mWasBuffering = Con::getLogBufferEnabled();
        Con::setLogBufferEnabled(true);
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile) { fontType = \"GuiTest\"; fontSize = 14;"
            "  fontColor = \"10 0 0\"; fontColorHL = \"0 20 0\"; fontColorNA = \"0 0 30\"; };"
            "new GuiControlProfile(GuiTooltipProfile);"
            "$gcLog = \"\";"
            "function gcView::onSelect(%this, %col, %row) { $gcLog = $gcLog @ \"select \" @ %row @ \";\"; }"
            "function gcView::onCellSelected(%this, %cell) { $gcLog = $gcLog @ \"cell \" @ %cell @ \";\"; }"
            "function gcView::onMessageSelected(%this, %level, %text) {"
            "  $gcLog = $gcLog @ \"message \" @ %level @ \" \" @ %text @ \";\"; }"
            "new GuiScrollCtrl(gcScroll) { extent = \"218 202\"; hScrollBar = \"alwaysOff\";"
            "  new GuiConsole(gcView) { position = \"1 1\"; command = \"$gcLog = $gcLog @ \\\"command;\\\";\"; };"
            "};");
        // Waking the scroll control also wakes the view inside it. The log is then cleared so that
        // lines written during setup do not become rows and upset the counts.
        scroll()->awaken();
        Con::clearLog();
    }
    ~GuiConsoleTest() override
    {
        // The scripted objects go while the log, device and fonts still exist; the script engine
        // goes last because clearing the preference needs it.
        Sim::shutdown();
        Con::clearLog();
        Con::setLogBufferEnabled(mWasBuffering);
        mConsole.reset();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::setVariable("$pref::GUI::disableFontCache", "");
        GFont::refreshPreferences();
        Con::shutdownScriptEngine();
    }

    static GuiScrollCtrl* scroll() { return dynamic_cast<GuiScrollCtrl*>(Sim::lookupObject("gcScroll")); }
    static GuiConsole* view() { return dynamic_cast<GuiConsole*>(Sim::lookupObject("gcView")); }
    static void walk() { scroll()->runBeforeRender(); }
    // Measures with the view's own font, so the expected widths follow the font and not fixed
    // numbers.
    static std::int32_t width(const char* text)
    {
        return static_cast<std::int32_t>(view()->getControlProfile()->mFont->measureText(text));
    }
    static void printLines(int count)
    {
        for (int i = 0; i < count; ++i)
            Con::printLine("line %d", i);
    }

    test::GuiTestFontScope mFonts;
    test::GFXRecordingDevice* mDevice = nullptr;
    bool mWasBuffering = false;
    // Optional so that capture can start and stop inside the constructor and destructor bodies, at
    // a chosen point in their order.
    std::optional<test::LogCapture> mConsole;
};
} // namespace

TEST_F(GuiConsoleTest, RowsFollowTheLogAtTheNextWalkTintedByLevel)
{
    Con::printLine("plain");
    Con::warnLine("a longer warning");
    Con::errorLine("error");
    // Printing alone adds no row; the count stays 0 until the walk.
    EXPECT_EQ(view()->getGridSize(), Point2I(1, 0));
    walk();
    EXPECT_EQ(view()->getGridSize(), Point2I(1, 3));
    // The widest entry sets the width of every row, plus 6 pixels, and the height is the font's
    // 14. Three rows make the extent 3 * 14 = 42 high.
    EXPECT_EQ(view()->getCellSize(), Point2I(width("a longer warning") + 6, 14));
    EXPECT_EQ(view()->getExtent(), Point2I(width("a longer warning") + 6, 42));

    GFXDrawHelper* draw = mDevice->getDrawHelper();
    const ColorI expected[] = {ColorI(10, 0, 0, 255), ColorI(0, 20, 0, 255), ColorI(0, 0, 30, 255)};
    for (std::int32_t row = 0; row < 3; ++row)
    {
        // The odd starting colour proves that renderCell sets the tint itself and does not keep
        // the one from the row before.
        draw->setModulationColor(ColorI(1, 1, 1, 1));
        const std::size_t before = mDevice->draws.size();
        view()->renderCell(Point2I(0, 0), Point2I(0, row), false, false);
        EXPECT_EQ(draw->getModulationColor(), expected[row]) << row;
        EXPECT_GT(mDevice->draws.size(), before) << row;
    }

    const std::int32_t cellWidth = view()->getCellSize().x;
    Con::clearLog();
    walk();
    EXPECT_EQ(view()->getGridSize(), Point2I(1, 0));
    // Clearing the log removes the rows but does not shrink the cell width back.
    EXPECT_EQ(view()->getCellSize().x, cellWidth);
    // A row whose entry vanished draws nothing.
    const std::size_t before = mDevice->draws.size();
    view()->renderCell(Point2I(0, 0), Point2I(0, 1), false, false);
    EXPECT_EQ(mDevice->draws.size(), before);
}

TEST_F(GuiConsoleTest, NewEntriesAreFollowedOnlyByAViewAtTheBottom)
{
    printLines(40);
    walk();
    // 40 rows of 14 pixels seen through a window 200 high.
    EXPECT_EQ(scroll()->getScrollOffset().y, 40 * 14 - 200);
    // Moved away from the bottom before printing, so the next walk must leave the offset at 0
    // although rows are added.
    scroll()->setScrollPosition(0, 0);
    printLines(5);
    walk();
    // Making the font's glyph texture on the recording device may log a
    // line of its own.
    EXPECT_GE(view()->getGridSize().y, 45);
    EXPECT_EQ(scroll()->getScrollOffset().y, 0);
    // An offset far past the end is limited to the bottom, which makes the view follow new entries
    // again.
    scroll()->setScrollPosition(0, INT32_MAX);
    printLines(5);
    walk();
    // Uses the real row count, since an extra line may have been logged.
    EXPECT_EQ(scroll()->getScrollOffset().y, view()->getGridSize().y * 14 - 200);
}

TEST_F(GuiConsoleTest, SelectionRaisesTheNotificationsInOrder)
{
    Con::printLine("first");
    Con::warnLine("second");
    walk();
    // The cell is given as column and row, so the second entry is 0 1. The callbacks run as
    // onSelect, onCellSelected, command and then onMessageSelected.
    EXPECT_TRUE(view()->selectCell(Point2I(0, 1)));
    EXPECT_EQ(std::string(Con::getVariableText("$gcLog")),
              "select 1;cell 0 1;command;message warning second;");

    // A script that clears the log before the message is read: no message.
    Con::evaluateText("$gcLog = \"\";"
                      "function gcView::onSelect(%this, %col, %row) { cls(); $gcLog = \"cleared;\"; }");
    // onSelect runs first and empties the log, so the entry is gone when its text is wanted. The
    // other notifications still run, and the selection still succeeds.
    EXPECT_TRUE(view()->selectCell(Point2I(0, 0)));
    EXPECT_EQ(std::string(Con::getVariableText("$gcLog")), "cleared;cell 0 0;command;");
}

TEST_F(GuiConsoleTest, AHugeLineIsMeasuredOnce)
{
    const std::string huge(100 * 1024, 'x');
    Con::printLine("%s", huge.c_str());
    walk();
    EXPECT_EQ(view()->getGridSize().y, 1);
    // The line has 102,400 characters. Its width is limited to the largest coordinate before the 6
    // pixels are added, so the cell cannot grow without bound.
    EXPECT_GT(view()->getCellSize().x, 6);
    EXPECT_LE(view()->getCellSize().x, GuiControl::MaxCoordinate + 6);
}

TEST_F(GuiConsoleTest, SelectingAVisibleRowWiderThanTheWindowLeavesTheScrollAlone)
{
    // The view sits inside the scroll control's border: a row starting at
    // the content's left edge and one fully in sight need no scroll.
    Con::printLine("%s", std::string(80, 'W').c_str());
    printLines(3);
    walk();
    // Guards the test's own premise: if the row fitted the window, no sideways scroll could be
    // expected and the last check would prove nothing.
    ASSERT_GT(view()->getCellSize().x, scroll()->getContentSize().x);
    scroll()->setScrollPosition(0, 0);
    // Row 1 is a short line, but it shares the cell width of the long first row, so it too reaches
    // past the right edge.
    EXPECT_TRUE(view()->selectCell(Point2I(0, 1)));
    EXPECT_EQ(scroll()->getScrollOffset(), Point2I(0, 0));
}
