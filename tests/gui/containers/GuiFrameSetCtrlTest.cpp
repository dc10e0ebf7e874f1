/*
 * Checks how a frame set divides its area into rows and columns, places children in the frames,
 * draws the borders and lets the pointer drag them. Tests build a set named fsSet in the canvas's
 * corner, change it through script or mouse events, then compare the offsets and the children's
 * bounds. Children fill the frames row by row, and the settings of a frame go with the child's
 * position in the set. A border is the strip just before a row or column offset, 4 pixels wide
 * unless a test sets another width, and most of the expected numbers follow from that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/containers/guiFrameSetCtrl.h"
#include "gui/guiScreenTest.h"
#include "support/gfxDrawText.h"
#include "support/logCapture.h"

namespace
{
class GuiFrameSetCtrlTest : public test::GuiScreenTest
{
protected:
    GuiFrameSetCtrlTest()
    {
        Con::evaluateText(
            "new GuiControlProfile(FsProfile) { fontType = \"GuiTest\"; fontSize = 16; border = 0; };");
    }

    static GuiInputEvent at(std::int32_t x, std::int32_t y)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(x, y);
        event.mouseClickCount = 1;
        return event;
    }
    /// A frame set at the canvas's corner with children named fsC0, fsC1, ...
    GuiFrameSetCtrl* make(const std::string& fields, int children)
    {
        std::string kids;
        for (int i = 0; i < children; ++i)
            kids += "new GuiControl(fsC" + std::to_string(i) + ");";
        // A test's fields come after the default extent, so a case can override it by naming
        // extent again. The fields text must end with a semicolon when it is not empty.
        return onScreen<GuiFrameSetCtrl>(
            "fsSet", "new GuiFrameSetCtrl(fsSet) { profile = FsProfile; extent = \"400 300\"; " + fields +
                         kids + " };");
    }
    // Finds the child by name, so the number stays with the same control even after an earlier
    // sibling is deleted and the positions shift.
    static RectI child(int i) { return object<GuiControl>(("fsC" + std::to_string(i)).c_str())->getBounds(); }
    static std::string eval(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }
    static std::vector<std::int32_t> columns(GuiFrameSetCtrl* set)
    {
        return std::vector<std::int32_t>(set->getColumnOffsets().begin(), set->getColumnOffsets().end());
    }
    static std::vector<std::int32_t> rows(GuiFrameSetCtrl* set)
    {
        return std::vector<std::int32_t>(set->getRowOffsets().begin(), set->getRowOffsets().end());
    }
};
} // namespace

// ---- Layout --------------------------------------------------------------------------------

TEST_F(GuiFrameSetCtrlTest, ANewSetHasOneFrameAndSendsExtraChildrenOutOfSight)
{
    GuiFrameSetCtrl* set = make("", 2);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(child(0), RectI(0, 0, 400, 300));
    // A child without a frame is parked at the set's bottom right corner, just outside it, and
    // keeps its own 64 x 64 extent.
    EXPECT_EQ(child(1), RectI(400, 300, 64, 64));
}

TEST_F(GuiFrameSetCtrlTest, AddingAColumnRebalancesTheGrid)
{
    GuiFrameSetCtrl* set = make("", 3);
    ASSERT_NE(set, nullptr);
    eval("fsSet.addColumn();");
    // The border takes 4 of the 400 pixels and the rest is halved: (400 - 4) / 2 = 198, so the
    // second column starts at 198 + 4 = 202. For the rows below, (300 - 4) / 2 = 148 gives 152.
    EXPECT_EQ(columns(set), (std::vector<std::int32_t>{0, 202}));
    EXPECT_EQ(child(0), RectI(0, 0, 198, 300));
    EXPECT_EQ(child(1), RectI(202, 0, 198, 300));
    EXPECT_EQ(child(2), RectI(400, 300, 64, 64));
    eval("fsSet.addRow();");
    EXPECT_EQ(rows(set), (std::vector<std::int32_t>{0, 152}));
    // Three children in two by two: the third bottom-left, the last frame empty.
    EXPECT_EQ(child(2), RectI(0, 152, 198, 148));
    EXPECT_STREQ(Con::evaluateText("return fsSet.getColumnCount() SPC fsSet.getRowCount();").getText(),
                 "2 2");
}

TEST_F(GuiFrameSetCtrlTest, RemovingEveryColumnHidesTheChildrenAndOneMoreIsAnError)
{
    GuiFrameSetCtrl* set = make("columns = \"0 100\";", 2);
    ASSERT_NE(set, nullptr);
    test::LogCapture log;
    eval("fsSet.removeColumn(); fsSet.removeColumn();");
    EXPECT_TRUE(set->getColumnOffsets().empty());
    EXPECT_EQ(child(0), RectI(400, 300, 64, 64));
    EXPECT_EQ(child(1), RectI(400, 300, 64, 64));
    // Taking away the last column is allowed and leaves no frames at all; the error comes with the
    // next call.
    EXPECT_FALSE(log.contains("No columns exist to remove"));
    eval("fsSet.removeColumn(); fsSet.removeRow(); fsSet.removeRow();");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "No columns exist to remove"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "No rows exist to remove"));
}

TEST_F(GuiFrameSetCtrlTest, OffsetGettersAndSettersCheckTheIndexAndTheOrder)
{
    GuiFrameSetCtrl* set = make("columns = \"0 100 200\"; rows = \"0 50\";", 0);
    ASSERT_NE(set, nullptr);
    // The cases share one set and run in order. Failed calls leave the columns as they were, while
    // the last two succeed and build on each other. Column 1 may take values from 0 to 200, the
    // offsets of its neighbours, both included. Column 2 accepts 5000 although the set is 400
    // wide.
    const struct
    {
        const char* call;
        const char* result;
        const char* message;
        std::vector<std::int32_t> columns;
    } cases[] = {
        {"fsSet.getColumnOffset(3)", "0", "Column index out of range", {0, 100, 200}},
        {"fsSet.getColumnOffset(-1)", "0", "Column index out of range", {0, 100, 200}},
        {"fsSet.getRowOffset(2)", "0", "Row index out of range", {0, 100, 200}},
        {"fsSet.getColumnOffset(2)", "200", nullptr, {0, 100, 200}},
        {"fsSet.setColumnOffset(1, -1)", "", "Invalid column offset", {0, 100, 200}},
        {"fsSet.setColumnOffset(1, 201)", "", "Invalid column offset", {0, 100, 200}},
        {"fsSet.setColumnOffset(3, 50)", "", "Column index out of range", {0, 100, 200}},
        {"fsSet.setRowOffset(1, -3)", "", "Invalid row offset", {0, 100, 200}},
        // A neighbour's own offset is accepted; the last one has no upper neighbour.
        {"fsSet.setColumnOffset(1, 200)", "", nullptr, {0, 200, 200}},
        {"fsSet.setColumnOffset(2, 5000)", "", nullptr, {0, 200, 5000}},
    };
    for (const auto& c : cases)
    {
        // A fresh capture for each case keeps a message of an earlier call from satisfying this
        // one.
        test::LogCapture log;
        // The setters answer nothing; a script using that answer is warned.
        EXPECT_EQ(eval(std::string(*c.result ? "return " : "") + c.call + ";"), c.result) << c.call;
        if (c.message)
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.message)) << c.call;
        else
            EXPECT_TRUE(log.lines().empty()) << c.call;
        EXPECT_EQ(columns(set), c.columns) << c.call;
    }
}

TEST_F(GuiFrameSetCtrlTest, ResizingScalesOffsetsWithAutoBalanceAndRebalancesWithout)
{
    // With autoBalance the offset keeps its proportion: 100 * 300 / 200 = 150. Without it the
    // columns are shared out evenly again: (300 - 4) / 2 + 4 = 152. The third case starts at width
    // 0, so there is no ratio to apply and 100 stays.
    const struct
    {
        const char* fields;
        Point2I to;
        std::vector<std::int32_t> columns;
    } cases[] = {
        {"autoBalance = true; extent = \"200 300\"; columns = \"0 100\";", Point2I(300, 300), {0, 150}},
        {"autoBalance = false; extent = \"200 300\"; columns = \"0 100\";", Point2I(300, 300), {0, 152}},
        // An axis without extent has nothing to scale by.
        {"autoBalance = true; extent = \"0 300\"; minExtent = \"0 0\"; columns = \"0 100\";",
         Point2I(300, 300),
         {0, 100}},
    };
    for (const auto& c : cases)
    {
        GuiFrameSetCtrl* set = make(c.fields, 0);
        ASSERT_NE(set, nullptr);
        (void)set->setExtent(c.to);
        EXPECT_EQ(columns(set), c.columns) << c.fields;
        set->deleteObject();
    }
}

TEST_F(GuiFrameSetCtrlTest, BalancedOffsetsStayAtOrAboveZeroWhateverTheBorders)
{
    // A border of 500 is wider than the whole set, and a negative one would push offsets
    // backwards. Offsets may coincide, but they must not fall below zero or below the one before.
    for (const char* width : {"500", "-500", "0"})
    {
        GuiFrameSetCtrl* set = make(std::string("borderWidth = ") + width + "; columns = \"0 0 0\";", 3);
        ASSERT_NE(set, nullptr);
        // A row is added and removed again to force a layout change that leaves the number of
        // columns alone.
        eval("fsSet.addRow(); fsSet.removeRow();");
        std::int32_t previous = 0;
        for (std::int32_t offset : columns(set))
        {
            EXPECT_GE(offset, previous) << width;
            previous = offset;
        }
        set->deleteObject();
    }
}

TEST_F(GuiFrameSetCtrlTest, FrameDetailsTakeTheirSettingsAtTheNextLayout)
{
    GuiFrameSetCtrl* set = make("columns = \"0 200\";", 2);
    ASSERT_NE(set, nullptr);
    // Mixes valid and odd input: a negative minimum becomes 0, the unknown word "off" ends up as
    // AlwaysOn, words match whatever their case, and the indices 7 and -1, which have no child,
    // are ignored.
    eval("fsSet.framePadding(1, \"1 2 3 4\"); fsSet.frameMinExtent(0, -5, 20); fsSet.frameBorder(0, \"off\");"
         "fsSet.frameMovable(1, \"ALWAYSOFF\"); fsSet.frameBorder(7); fsSet.frameMinExtent(-1, 5, 5);");
    // Padding is stored at once but does not move the child until updateSizes() runs.
    EXPECT_EQ(child(1), RectI(200, 0, 200, 300));
    EXPECT_EQ(set->frameDetail(0)->minExtent, Point2I(0, 20));
    EXPECT_EQ(set->frameDetail(0)->borderEnable, GuiFrameSetCtrl::AlwaysOn);
    EXPECT_EQ(set->frameDetail(1)->borderMovable, GuiFrameSetCtrl::AlwaysOff);
    EXPECT_EQ(eval("return fsSet.getFramePadding(1);"), "1 2 3 4");
    EXPECT_EQ(eval("return fsSet.getFramePadding(5);"), "0 0 0 0");
    // The frame is 200 wide and 300 high, so the padded child is 200 - 3 - 4 = 193 by 300 - 1 - 2
    // = 297.
    eval("fsSet.updateSizes();");
    // top 1, bottom 2, left 3, right 4.
    EXPECT_EQ(child(1), RectI(203, 1, 193, 297));
}

TEST_F(GuiFrameSetCtrlTest, DetailsBelongToChildPositionsAndOnlyChildrenFreeThem)
{
    GuiFrameSetCtrl* set = make("columns = \"0 200\";", 3);
    ASSERT_NE(set, nullptr);
    eval("fsSet.frameMinExtent(1, 11, 11); fsSet.frameMinExtent(2, 22, 22);"
         "new GuiControl(fsStranger);");
    // The stranger was never a child, so removing it must not drop a detail or shift the others.
    set->removeObject(object<GuiControl>("fsStranger"));
    EXPECT_EQ(set->frameDetail(1)->minExtent, Point2I(11, 11));
    object<GuiControl>("fsC0")->deleteObject();
    // The detail of the old third position is now the second's.
    EXPECT_EQ(set->frameDetail(1)->minExtent, Point2I(22, 22));
    EXPECT_EQ(set->frameDetail(2), nullptr);
    // The former second child now fills the first frame, which is 200 wide less the border of 4.
    EXPECT_EQ(child(1), RectI(0, 0, 196, 300));
}

TEST_F(GuiFrameSetCtrlTest, ScriptTextThatIsNoOffsetListLeavesWhatItCouldRead)
{
    GuiFrameSetCtrl* set = make("columns = \"0 abc 200\";", 2);
    ASSERT_NE(set, nullptr);
    // Reading stops at the first word that is not a number, so the 200 after it is lost as well.
    EXPECT_EQ(columns(set), (std::vector<std::int32_t>{0}));
    // The distance between these two columns is 4000000000, more than a signed 32-bit integer
    // holds. The test does not ask for exact bounds, just that position and extent stay within the
    // coordinate range.
    eval("fsSet.columns = \"-2000000000 2000000000\"; fsSet.rows = \"0 2147483647\"; fsSet.updateSizes();");
    const RectI first = child(0);
    EXPECT_GE(first.point.x, -GuiControl::MaxCoordinate);
    EXPECT_LE(first.extent.x, GuiControl::MaxCoordinate);
}

TEST_F(GuiFrameSetCtrlTest, BordersAreDrawnBetweenFramesUnlessSwitchedOff)
{
    GuiFrameSetCtrl* set =
        make("columns = \"0 100\"; rows = \"0 50\"; borderColor = \"9 8 7\"; fudgeFactor = 2;", 0);
    ASSERT_NE(set, nullptr);
    const auto borders = [&]
    {
        // Draws recorded before this call are skipped, so each call of the lambda reports its own
        // borders alone. The batch has to be flushed first, since the fills are read from the
        // device.
        const std::size_t seen = mDevice->draws.size();
        set->onRender(Point2I(10, 20), RectI(0, 0, 1024, 768));
        GFXDevice::get()->getDrawHelper()->flushBatch();
        return test::drawsText(*mDevice, seen);
    };
    // The column strip covers x 96 to 99 and the row strip y 46 to 49, moved by the render offset
    // (10, 20). The fudge factor shortens both ends by 2, so the column runs from 20 + 2 = 22 to
    // 20 + 299 - 2 = 317.
    EXPECT_EQ(borders(), "fill 106,22-109,317 9,8,7\nfill 12,66-407,69 9,8,7\n");
    eval("fsSet.borderEnable = \"alwaysOff\";");
    EXPECT_EQ(borders(), "");
}

// ---- Border dragging -------------------------------------------------------------------------

TEST_F(GuiFrameSetCtrlTest, APressInTheBorderStripGrabsItAndTheOffsetFollowsThePointer)
{
    GuiFrameSetCtrl* set = make("columns = \"0 200\";", 2);
    ASSERT_NE(set, nullptr);
    // The offset itself is the first pixel of the right frame, so a press at 200 misses the border
    // and 199 is its last pixel.
    set->onMouseDown(at(200, 10));
    EXPECT_EQ(set->getHitRegion(), GuiFrameSetCtrl::NoHit);
    EXPECT_EQ(mCanvas->getMouseLockControl(), nullptr);

    set->onMouseDown(at(199, 10));
    EXPECT_EQ(set->getHitRegion(), GuiFrameSetCtrl::ColumnBorder);
    EXPECT_EQ(set->getHitColumn(), 1);
    // The grab offset is pointer minus border, 199 - 200 = -1. Subtracting it during the drag
    // keeps the border from jumping: pointer 149 gives 149 + 1 = 150.
    EXPECT_EQ(set->getGrabOffset().x, -1);
    EXPECT_EQ(mCanvas->getMouseLockControl(), set);
    set->onMouseDragged(at(149, 10));
    EXPECT_EQ(columns(set), (std::vector<std::int32_t>{0, 150}));
    EXPECT_EQ(child(1), RectI(150, 0, 250, 300));
    set->onMouseUp(at(149, 10));
    EXPECT_EQ(set->getHitRegion(), GuiFrameSetCtrl::NoHit);
    EXPECT_EQ(set->getHitColumn(), -1);
    EXPECT_EQ(mCanvas->getMouseLockControl(), nullptr);
}

TEST_F(GuiFrameSetCtrlTest, MinimumExtentsLimitTheDragAndFramesWithoutChildrenDoNot)
{
    const struct
    {
        int children;
        std::int32_t lowest;
        // A frame with a child keeps its minimum of 64: at the low end 64 plus the border gives
        // 68, at the high end 400 - 64 = 336. A frame without a child has no minimum, so the
        // border can go down to its own width, 4, or up to the set's edge, 400.
        std::int32_t highest;
    } cases[] = {{2, 68, 336}, {1, 68, 400}, {0, 4, 400}};
    for (const auto& c : cases)
    {
        GuiFrameSetCtrl* set = make("columns = \"0 200\";", c.children);
        ASSERT_NE(set, nullptr);
        eval("fsSet.frameMinExtent(0, 64, 64); fsSet.frameMinExtent(1, 64, 64);");
        set->onMouseDown(at(198, 10));
        set->onMouseDragged(at(-500, 10));
        EXPECT_EQ(set->getColumnOffsets()[1], c.lowest) << c.children;
        // Still the same press: the drag goes on from the lower limit straight to the upper one.
        set->onMouseDragged(at(1000, 10));
        EXPECT_EQ(set->getColumnOffsets()[1], c.highest) << c.children;
        set->onMouseUp(at(1000, 10));
        set->deleteObject();
    }
}

TEST_F(GuiFrameSetCtrlTest, APinnedFrameEndsTheDragAtItsFirstStep)
{
    GuiFrameSetCtrl* set = make("columns = \"0 200\";", 2);
    ASSERT_NE(set, nullptr);
    eval("fsSet.frameMovable(1, \"alwaysOff\");");
    set->onMouseDown(at(198, 10));
    // The press grabs the border and locks the mouse as usual. The pin is applied at the first
    // drag step, which releases the lock and leaves the columns untouched.
    EXPECT_EQ(mCanvas->getMouseLockControl(), set);
    set->onMouseDragged(at(100, 10));
    EXPECT_EQ(set->getHitRegion(), GuiFrameSetCtrl::NoHit);
    EXPECT_EQ(set->getHitColumn(), -1);
    EXPECT_EQ(mCanvas->getMouseLockControl(), nullptr);
    EXPECT_EQ(columns(set), (std::vector<std::int32_t>{0, 200}));
}

TEST_F(GuiFrameSetCtrlTest, AtACrossingBesideAPinnedFrameOnlyTheFreeAxisFollows)
{
    // Two columns, three rows; the crossing of column border 1 and row border 2.
    GuiFrameSetCtrl* set = make("columns = \"0 200\"; rows = \"0 100 200\";", 6);
    ASSERT_NE(set, nullptr);
    // Minimums are set to zero so that the pins, not the frame sizes, decide what may move.
    for (std::int32_t i = 0; i < 6; ++i)
        set->frameDetail(i)->minExtent = Point2I(0, 0);
    // Frame (row 0, column 0) touches the column border only.
    eval("fsSet.frameMovable(0, \"alwaysOff\");");
    set->onMouseDown(at(198, 198));
    EXPECT_EQ(set->getHitRegion(), GuiFrameSetCtrl::Crossing);
    // Dropping the column leaves a plain row drag that continues with the same grab: 198 - 200 =
    // -2, so pointer 150 puts the row at 152.
    set->onMouseDragged(at(150, 150));
    EXPECT_EQ(set->getHitRegion(), GuiFrameSetCtrl::RowBorder);
    EXPECT_EQ(set->getHitColumn(), -1);
    EXPECT_EQ(columns(set), (std::vector<std::int32_t>{0, 200}));
    EXPECT_EQ(rows(set), (std::vector<std::int32_t>{0, 100, 152}));
    set->onMouseUp(at(150, 150));

    // Pinned beside both borders, the crossing does not move at all.
    eval("fsSet.frameMovable(0, \"dynamic\"); fsSet.frameMovable(2, \"alwaysOff\");");
    // Frame 2 is row 1, column 0, and touches both borders of this crossing. The row border was
    // moved to 152, so the press is now at y 150.
    set->onMouseDown(at(198, 150));
    EXPECT_EQ(set->getHitRegion(), GuiFrameSetCtrl::Crossing);
    set->onMouseDragged(at(100, 100));
    EXPECT_EQ(set->getHitRegion(), GuiFrameSetCtrl::NoHit);
    EXPECT_EQ(rows(set), (std::vector<std::int32_t>{0, 100, 152}));
}

TEST_F(GuiFrameSetCtrlTest, ResizeCursorsShowOverBordersEvenWhenDraggingIsOff)
{
    GuiFrameSetCtrl* set = make("columns = \"0 200\"; rows = \"0 100\"; borderMovable = \"alwaysOff\";", 0);
    ASSERT_NE(set, nullptr);
    GuiCursor* cursor = nullptr;
    bool show = true;
    const struct
    {
        Point2I point;
        // The expected value is 3 over the column border, 4 over the row border, 5 where they
        // cross and -1 when nothing is pushed. The point (199, 299) checks the very last pixel of
        // the column strip.
        std::int32_t shape;
    } cases[] = {{{198, 10}, 3}, {{10, 98}, 4}, {{198, 98}, 5}, {{50, 50}, -1}, {{199, 299}, 3}};
    for (const auto& c : cases)
    {
        set->chooseCursor(cursor, show, at(c.point.x, c.point.y));
        EXPECT_EQ(mCanvas->getPushedCursor(), c.shape) << c.point.x << "," << c.point.y;
    }
    // The pointer leaves the border first, so the shape of the last case is gone before the press
    // is tried.
    set->chooseCursor(cursor, show, at(50, 50));
    set->onMouseDown(at(198, 10));
    EXPECT_EQ(set->getHitRegion(), GuiFrameSetCtrl::NoHit);
    EXPECT_EQ(mCanvas->getMouseLockControl(), nullptr);
}
