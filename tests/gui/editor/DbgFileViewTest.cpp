// The debugger's file view: reading files into lines, the marks, the
// execution line, finding text, the hover watch and the mouse.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gui/editor/editorControlFixture.h"
#include "gui/editor/guiDebugger.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
class DbgFileViewTest : public test::EditorControlTest
{
protected:
    test::MountedFolder mFolder{"dbgview"};
    GuiControl* mHost = nullptr;
    DbgFileView* mView = nullptr;

    DbgFileViewTest()
    {
        // Glyphs advance 7 pixels and lines are 18 high in the test font.
        Con::evaluateText("new GuiControl(DbgViewHost) { extent = \"400 300\";"
                          "  new DbgFileView(DbgView) { extent = \"100 10\"; }; };");
        // Both objects are made by script, so they are fetched by name. The cast gives null if the
        // script failed to create them.
        mHost = dynamic_cast<GuiControl*>(Sim::lookupObject("DbgViewHost"));
        mView = dynamic_cast<DbgFileView*>(Sim::lookupObject("DbgView"));
        EXPECT_NE(mView, nullptr);
        if (mHost)
            mCanvas->addObject(mHost);
    }

    std::string path(const std::string& file) { return mFolder.path(file); }

    // Use a new file name for each content: the view does not read a name again while it is
    // already open.
    bool openText(const std::string& file, const std::string& bytes)
    {
        mFolder.write(file, bytes);
        return mView->open(path(file).c_str());
    }

    static GuiInputEvent press(Point2I point, std::uint8_t clicks = 1)
    {
        GuiInputEvent event;
        event.mousePoint = point;
        event.mouseClickCount = clicks;
        return event;
    }
    // Canvas point of character k of row r (the view sits at 0,0).
    static Point2I charPoint(std::int32_t row, std::int32_t k) { return Point2I(44 + 7 * k + 3, row * 18 + 5); }
};

TEST_F(DbgFileViewTest, OpenSplitsLinesAndCleansThem)
{
    struct Case
    {
        const char* bytes;
        std::vector<std::string> lines;
    };
    // A line feed ends a line and does not begin another, so a closing one adds no empty row. The
    // carriage return before it is dropped, and a leading tab becomes three spaces.
    const Case cases[] = {
        {"one\ntwo\n", {"one", "two"}},
        {"one\ntwo", {"one", "two"}},
        {"\n", {""}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"\tx", {"   x"}},
    };
    std::int32_t n = 0;
    for (const Case& c : cases)
    {
        const std::string file = "split" + std::to_string(n++) + ".cs";
        ASSERT_TRUE(openText(file, c.bytes)) << file;
        ASSERT_EQ(mView->getLineCount(), c.lines.size()) << file;
        for (std::uint32_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(mView->getLineText(i), c.lines[i]) << file;
        EXPECT_EQ(mView->getGridSize(), Point2I(1, static_cast<std::int32_t>(c.lines.size())));
    }
    // A NUL byte ends the text even without a line feed after it.
    mFolder.write("nul.cs", std::string("ab\0cd\nef", 8));
    ASSERT_TRUE(mView->open(path("nul.cs").c_str()));
    ASSERT_EQ(mView->getLineCount(), 1u);
    EXPECT_EQ(mView->getLineText(0), "ab");
}

TEST_F(DbgFileViewTest, OpenOfTheSameFileKeepsTheMarksAndFailuresKeepTheLines)
{
    ASSERT_TRUE(openText("Same.cs", "a\nb\nc\n"));
    mView->setBreakPosition(2);
    mView->setBreak(2);
    // A changed file on disk is not read again under the same name.
    mFolder.write("Same.cs", "x\n");
    EXPECT_TRUE(mView->open(path("Same.cs").c_str()));
    // The name is compared without regard to case, so this too counts as the open file and keeps
    // its three lines and its mark.
    EXPECT_TRUE(mView->open(path("SAME.cs").c_str()));
    ASSERT_EQ(mView->getLineCount(), 3u);
    EXPECT_TRUE(mView->lineHasBreak(1));

    test::LogCapture log;
    mFolder.write("empty.cs", "");
    // An empty file fails just like a missing one, with the same message. Neither failure touches
    // the lines or marks already loaded.
    for (const std::string& bad : {path("empty.cs"), path("missing.cs")})
    {
        EXPECT_FALSE(mView->open(bad.c_str()));
        EXPECT_TRUE(log.contains("DbgFileView: unable to open file " + bad + ".")) << bad;
    }
    EXPECT_FALSE(mView->open(""));
    EXPECT_FALSE(mView->open(nullptr));
    EXPECT_EQ(mView->getLineCount(), 3u);
    EXPECT_TRUE(mView->lineHasBreak(1));
}

TEST_F(DbgFileViewTest, BreakMarksIgnoreLinesOutsideTheFile)
{
    ASSERT_TRUE(openText("marks.cs", "a\nb\nc\n"));
    Con::evaluateText("DbgView.setBreak(0); DbgView.setBreak(4); DbgView.setBreakPosition(-1);"
                      "DbgView.setBreakPosition(1); DbgView.setBreak(3);");
    EXPECT_TRUE(mView->lineCanBreak(0));
    EXPECT_FALSE(mView->lineHasBreak(0));
    EXPECT_TRUE(mView->lineHasBreak(2));
    EXPECT_FALSE(mView->lineCanBreak(1) || mView->lineHasBreak(1));
    Con::evaluateText("DbgView.removeBreak(3);");
    EXPECT_FALSE(mView->lineHasBreak(2));
    Con::evaluateText("DbgView.setBreak(2); DbgView.clearBreakPositions();");
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(mView->lineCanBreak(i) || mView->lineHasBreak(i)) << i;
}

TEST_F(DbgFileViewTest, CurrentLineNamesTheFileAndMinusOneRemovesOnlyTheArrow)
{
    // With no file open the name is empty, leaving only the tab and -1.
    Con::evaluateText("$dbgLine = DbgView.getCurrentLine();");
    EXPECT_STREQ(Con::getVariableText("$dbgLine"), "\t-1");
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "line" + std::to_string(i) + "\n";
    // A name of 203 characters shows that getCurrentLine returns long paths uncut.
    const std::string longName = std::string(200, 'n') + ".cs";
    ASSERT_TRUE(openText(longName, text));
    Con::evaluateText("DbgView.setCurrentLine(12, true); $dbgLine = DbgView.getCurrentLine();");
    EXPECT_EQ(std::string(Con::getVariableText("$dbgLine")), path(longName) + "\t12");
    EXPECT_EQ(mView->getSelectedCell(), Point2I(0, 11));
    // Kept to show that removing the arrow moves neither the view nor the selection, even though
    // the second argument is true.
    const Point2I scrolled = mView->getPosition();
    mView->setCurrentLine(-1, true);
    EXPECT_EQ(std::string(mView->getCurrentLine().c_str()), path(longName) + "\t-1");
    EXPECT_EQ(mView->getSelectedCell(), Point2I(0, 11));
    EXPECT_EQ(mView->getPosition(), scrolled);
}

TEST_F(DbgFileViewTest, FindStringStepsThroughMatchesIgnoringCase)
{
    ASSERT_TRUE(openText("find.cs", "alpha\nBeta beta\ngamma\n"));
    // The search goes on from the last match: column 0 of the second line, then column 5, then a
    // miss that answers 0 and sets the block start to -1. After the miss it begins again at the
    // top.
    const char* answers[] = {"1", "1", "0", "1"};
    const std::int32_t starts[] = {0, 5, -1, 0};
    for (int i = 0; i < 4; ++i)
    {
        Con::evaluateText("$dbgFound = DbgView.findString(\"BETA\");");
        EXPECT_STREQ(Con::getVariableText("$dbgFound"), answers[i]) << i;
        EXPECT_EQ(mView->getBlockStart(), starts[i]) << i;
    }
    EXPECT_EQ(mView->getSelectedCell(), Point2I(0, 1));
    EXPECT_FALSE(mView->findString(""));
    // A text that is not in the file also drops the selected cell.
    EXPECT_FALSE(mView->findString("delta"));
    EXPECT_EQ(mView->getSelectedCell(), Point2I(-1, -1));
}

TEST_F(DbgFileViewTest, HoverWatchReportsTheVariableOnlyWhileStopped)
{
    // Each call adds one bracketed entry, so the log shows repeated and empty reports as well as
    // names.
    Con::evaluateText("function DbgSetCursorWatch(%v) { $dbgWatch = $dbgWatch @ \"[\" @ %v @ \"]\"; }");
    const std::string longName = "$" + std::string(300, 'v');
    ASSERT_TRUE(openText("hover.cs", "x=$Foo::bar+1;\ny=" + longName + ";\n"));
    Con::setVariable("$dbgWatch", "");
    // Character 5 is the second o of $Foo::bar, so the cursor is on a variable. With no current
    // line each render still reports an empty name.
    mCanvas->cursor = charPoint(0, 5);
    mView->beforeRender();
    mView->beforeRender();
    EXPECT_STREQ(Con::getVariableText("$dbgWatch"), "[][]");

    // Stopped: "" off a variable, then the name once when it changes.
    mView->setCurrentLine(1, true);
    Con::setVariable("$dbgWatch", "");
    // Three renders give two entries: empty while off the text, the name on arrival, and nothing
    // for the third because the name has not changed.
    mCanvas->cursor = Point2I(-5, 5);
    mView->beforeRender();
    mCanvas->cursor = charPoint(0, 5);
    mView->beforeRender();
    mView->beforeRender();
    EXPECT_STREQ(Con::getVariableText("$dbgWatch"), "[][$Foo::bar]");
    EXPECT_STREQ(mView->getHoverVariable().c_str(), "$Foo::bar");

    // A name of any length is watched whole.
    mCanvas->cursor = charPoint(1, 100);
    EXPECT_TRUE(mView->findHoveredVariable());
    EXPECT_EQ(std::string(mView->getHoverVariable().c_str()), longName);

    // Over the last character, past the text, or left of it: no variable.
    for (Point2I point : {charPoint(0, 13), charPoint(0, 40), Point2I(-5, 5), charPoint(0, 0)})
    {
        // Character 13 is the closing semicolon, character 40 lies past the text, and character 0
        // is the x before the equals sign.
        mCanvas->cursor = point;
        EXPECT_FALSE(mView->findHoveredVariable()) << point.x;
        EXPECT_STREQ(mView->getHoverVariable().c_str(), "");
    }
}

TEST_F(DbgFileViewTest, PressesReachTheScript)
{
    Con::evaluateText("function DbgView::onSetBreakPoint(%this, %l) { $dbgCalls = $dbgCalls @ \"set\" @ %l; }"
                      "function DbgView::onRemoveBreakPoint(%this, %l) { $dbgCalls = $dbgCalls @ \"rm\" @ %l; }"
                      "function DbgView::onSetWatch(%this, %v) { $dbgCalls = $dbgCalls @ \"w\" @ %v; }");
    ASSERT_TRUE(openText("press.cs", "a=1;\nb=$var;\n"));
    mView->setBreakPosition(2);
    Con::setVariable("$dbgCalls", "");
    mView->onMouseDown(press(Point2I(12, 20)));
    mView->onMouseDown(press(Point2I(5, 5)));
    // With the break present, the next margin press asks for its removal instead.
    mView->setBreak(2);
    mView->onMouseDown(press(Point2I(0, 20)));
    // One pixel further right is outside the margin, so the log stays at two entries.
    mView->onMouseDown(press(Point2I(13, 20)));
    EXPECT_STREQ(Con::getVariableText("$dbgCalls"), "set2rm2");

    mView->setCurrentLine(2, true);
    mCanvas->cursor = charPoint(1, 4);
    // The render finds the hovered variable that the double click below hands to onSetWatch.
    mView->beforeRender();
    Con::setVariable("$dbgCalls", "");
    mView->onMouseDown(press(charPoint(1, 4), 2));
    EXPECT_STREQ(Con::getVariableText("$dbgCalls"), "w$var");
    // In b=$var; the name covers characters 2 to 5, and the block end is one past the last.
    EXPECT_EQ(mView->getBlockStart(), 2);
    EXPECT_EQ(mView->getBlockEnd(), 6);
    mView->onMouseUp(press(charPoint(1, 4)));
}

TEST_F(DbgFileViewTest, DraggingHighlightsCharactersOfTheSelectedRow)
{
    ASSERT_TRUE(openText("drag.cs", "abcdefghij\n"));
    // Selects row 0 first, since the drag highlights within the selected row.
    mView->setCurrentLine(1, false);
    ASSERT_EQ(mView->getSelectedCell(), Point2I(0, 0));
    mView->onMouseDown(press(charPoint(0, 5)));
    // Dragging back from 5 to 2 keeps the pressed character in the block, so it runs from 2 to an
    // end of 6.
    mView->onMouseDragged(press(charPoint(0, 2)));
    EXPECT_EQ(mView->getBlockStart(), 2);
    EXPECT_EQ(mView->getBlockEnd(), 6);
    // Past the press the block turns round: it starts at 5 and ends after character 7.
    mView->onMouseDragged(press(charPoint(0, 7)));
    EXPECT_EQ(mView->getBlockStart(), 5);
    EXPECT_EQ(mView->getBlockEnd(), 8);
    // Far past the ten characters the end stops at 11 instead of following the mouse to 51.
    mView->onMouseDragged(press(charPoint(0, 50)));
    EXPECT_EQ(mView->getBlockStart(), 5);
    EXPECT_EQ(mView->getBlockEnd(), 11);
    mView->onMouseUp(press(charPoint(0, 50)));
    // Released: further drags change nothing.
    mView->onMouseDragged(press(charPoint(0, 1)));
    EXPECT_EQ(mView->getBlockStart(), 5);
}

TEST_F(DbgFileViewTest, RowsDrawMarksArrowAndText)
{
    Con::evaluateText("DbgView.profile = new GuiControlProfile(DbgViewProfile) { fontType = \"GuiTest\";"
                      " fontSize = 16; fontColor = \"10 20 30\"; fontColorHL = \"200 100 50\";"
                      " fillColorHL = \"1 2 3\"; };");
    ASSERT_TRUE(openText("draw.cs", "ab\ncd\n"));
    mView->setBreakPosition(1);
    mView->setBreak(2);
    mView->setCurrentLine(2, true);
    // Remembers how many draws exist, so only those made by this render are examined.
    const std::size_t first = mDevice->draws.size();
    mView->onRender(Point2I(0, 0), RectI(0, 0, 400, 300));
    const std::string drawn = test::drawsText(*mDevice, first);
    // The first row is not selected and uses the normal font colour. The second starts at y 18 and
    // is the current line, so its break mark at x 4, arrow at x 12 and text at x 44 use the
    // highlight colour.
    EXPECT_NE(drawn.find("text 1 at 4,0 10,20,30"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("text 1 at 4,18 200,100,50"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("text 2 at 12,18 200,100,50"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("text 2 at 44,18 200,100,50"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("fill 42,15"), std::string::npos) << drawn;
}

TEST_F(DbgFileViewTest, RemovalDeletesChildrenButClearKeepsThem)
{
    // A child control added to the view tells the two calls apart: clear drops the lines only,
    // while deleting the view deletes the child too.
    Con::evaluateText("DbgView.add(new GuiControl(DbgViewChild));");
    ASSERT_TRUE(openText("kids.cs", "a\n"));
    Con::evaluateText("DbgView.clear();");
    EXPECT_EQ(mView->getLineCount(), 0u);
    EXPECT_NE(Sim::lookupObject("DbgViewChild"), nullptr);
    Con::evaluateText("DbgView.delete();");
    EXPECT_EQ(Sim::lookupObject("DbgViewChild"), nullptr);
}
} // namespace
