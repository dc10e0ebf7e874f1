/*
 * Draws a horizontal ruler into a recording device and reads its tick marks back as pixel
 * positions, then sends it mouse events to see what happens to guides in the editor. The fixture
 * builds the controls from script, with the ruler finding its scroll control and its editor by
 * name. The scroll offset decides where ticks fall, while a press on the ruler starts a drag that
 * the editor then carries on. Later cases take the partners away, by deleting them or by naming
 * ones that do not exist.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/editor/guiEditCtrl.h"
#include "gui/editor/guiEditorRuler.h"
#include "gui/guiScreenTest.h"
#include "support/gfxDrawText.h"
#include "support/logCapture.h"

namespace
{
// Top-left corner of one drawn tick in whole pixels. A smaller top means a longer tick, since
// ticks differ in where they start.
struct Tick
{
    std::int32_t column;
    std::int32_t top;
};

// A top ruler over a scroll control whose content is wider than it, beside
// an editor over a content control.
class GuiEditorRulerTest : public test::GuiScreenTest
{
protected:
    GuiEditorRulerTest()
    {
        // The ruler covers y 0 to 20 and the scroll area starts right below it, so the guide test
        // can tell the two apart by y alone.
        Con::evaluateText(
            "new GuiScrollCtrl(grScroll) { position = \"0 20\"; extent = \"300 200\"; hScrollBar = "
            "\"alwaysOn\";"
            "  vScrollBar = \"alwaysOff\";"
            "  new GuiEditCtrl(grEditor) { position = \"0 0\"; extent = \"1000 150\";"
            "    new GuiControl(grContent) { position = \"0 0\"; extent = \"1000 150\"; }; }; };"
            "new GuiEditorRuler(grRuler) { position = \"0 0\"; extent = \"300 20\"; refCtrl = \"grScroll\";"
            "  editCtrl = \"grEditor\"; };");
        mCanvas->addObject(object<GuiControl>("grScroll"));
        mCanvas->addObject(object<GuiControl>("grRuler"));
        mRuler = object<GuiEditorRuler>("grRuler");
        mEditor = object<GuiEditCtrl>("grEditor");
        mEditor->setContentControl(object<GuiControl>("grContent"));
        // The scrolled child goes to the top-left of the scroll area.
        object<GuiScrollCtrl>("grScroll")->setScrollPosition(0, 0);
    }

    /// The black ticks of one drawing, by column (horizontal ruler).
    std::vector<Tick> ticks()
    {
        // The device keeps every draw since it was made, so remember the count and read only what
        // this call adds.
        const std::size_t seen = mDevice->draws.size();
        mRuler->onRender(mRuler->getPosition(), RectI(mRuler->getPosition(), mRuler->getExtent()));
        // Batched shapes reach the device when the batch is flushed; without this the loop below
        // could miss them.
        GFXDevice::get()->getDrawHelper()->flushBatch();
        std::vector<Tick> found;
        for (std::size_t i = seen; i < mDevice->draws.size(); ++i)
        {
            const std::vector<test::DrawPoint> points = test::drawPoints(mDevice->draws[i]);
            if (points.empty())
                continue;
            // The first point's colour stands for the whole draw. Anything but opaque black, such
            // as a background, is passed over.
            const std::uint8_t* c = points[0].color;
            if (c[0] != 0 || c[1] != 0 || c[2] != 0 || c[3] != 255)
                continue;
            float x = points[0].x, y = points[0].y;
            for (const auto& v : points)
            {
                x = std::min(x, v.x);
                y = std::min(y, v.y);
            }
            // The quarter pixel absorbs small offsets around a whole number: 4.9 gives 5 and 5.5
            // still gives 5.
            found.push_back({static_cast<std::int32_t>(std::floor(x + 0.25f)),
                             static_cast<std::int32_t>(std::floor(y + 0.25f))});
        }
        return found;
    }

    GuiEditorRuler* mRuler = nullptr;
    GuiEditCtrl* mEditor = nullptr;
};
} // namespace

TEST_F(GuiEditorRulerTest, AnUnscrolledRulerTicksEveryTenWithLongOnesEveryHundred)
{
    ASSERT_TRUE(mRuler->isHorizontal());
    const std::vector<Tick> found = ticks();
    // 300 pixels at one tick per ten make 30, at columns 0 to 290.
    ASSERT_EQ(found.size(), 30u);
    for (std::size_t i = 0; i < found.size(); ++i)
    {
        const std::int32_t v = static_cast<std::int32_t>(i) * 10;
        EXPECT_EQ(found[i].column, v);
        // Three lengths: 0, 100 and 200 start at 1, other multiples of 20 at 4, and the odd tens
        // such as 10 or 30 at 6.
        EXPECT_EQ(found[i].top, v % 100 == 0 ? 1 : v % 20 == 0 ? 4 : 6) << v;
    }
}

TEST_F(GuiEditorRulerTest, ScrolledTicksFollowTheContent)
{
    auto* scroll = object<GuiScrollCtrl>("grScroll");
    scroll->setScrollPosition(35, 0);
    // Content 1000 wide in a 300 wide view leaves room to scroll by 35; a clamped offset would
    // make the columns below meaningless.
    ASSERT_EQ(scroll->getScrollOffset().x, 35);
    const std::vector<Tick> found = ticks();
    ASSERT_FALSE(found.empty());
    // Content value 40 is the first multiple of ten in view and lands at 40 - 35 = 5. The first
    // hundred lands at 100 - 35 = 65.
    EXPECT_EQ(found[0].column, 5);
    EXPECT_EQ(found[1].column, 15);
    std::int32_t firstLong = -1;
    for (const Tick& tick : found)
        if (tick.top == 1 && firstLong < 0)
            firstLong = tick.column;
    EXPECT_EQ(firstLong, 65);
}

TEST_F(GuiEditorRulerTest, APressDragsOutAGuideThatARulerReleaseDeletes)
{
    GuiInputEvent event;
    event.mousePoint = Point2I(50, 10);
    mRuler->onMouseDown(event);
    // The ruler's press puts the editor in guide mode and adds the guide at once, so the drag and
    // release go to the editor, not to the ruler.
    EXPECT_EQ(mEditor->getMouseMode(), GuiEditCtrl::DragGuide);
    ASSERT_EQ(mEditor->guides(1).size(), 1u);
    event.mousePoint = Point2I(50, 120);
    mEditor->onMouseDragged(event);
    EXPECT_EQ(mEditor->guides(1)[0], static_cast<std::uint32_t>(120 - mEditor->getGlobalPosition().y))
        << "editor coordinates";
    mEditor->onMouseUp(event);
    EXPECT_EQ(mEditor->guides(1).size(), 1u);
    // This second press adds another guide. Its release at y 5 lies over the ruler, which removes
    // that one and leaves the first, hence a count of 1 again.
    mRuler->onMouseDown(event);
    event.mousePoint = Point2I(50, 5);
    mEditor->onMouseDragged(event);
    mEditor->onMouseUp(event);
    EXPECT_EQ(mEditor->guides(1).size(), 1u) << "released over the ruler: gone";
}

TEST_F(GuiEditorRulerTest, DeletedPartnersLeaveUnscrolledTicksAndDeadPresses)
{
    object<GuiScrollCtrl>("grScroll")->setScrollPosition(35, 0);
    // The editor is a child of the scroll control, so one delete takes both. mEditor dangles from
    // here on and must not be used in this test.
    Con::evaluateText("grScroll.delete();");
    EXPECT_EQ(mRuler->getEditor(), nullptr);
    EXPECT_EQ(mRuler->getScroller(), nullptr);
    const std::vector<Tick> found = ticks();
    ASSERT_FALSE(found.empty());
    // With no scroll control the offset counts as 0; the old 35 would have put the first tick at
    // 5.
    EXPECT_EQ(found[0].column, 0);
    GuiInputEvent event;
    // Nothing to compare: the press only has to return with no editor to hand the guide to.
    mRuler->onMouseDown(event);
}

TEST_F(GuiEditorRulerTest, UnknownNamesAreReportedOnWake)
{
    test::LogCapture log;
    Con::evaluateText(
        "new GuiEditorRuler(grLost) { extent = \"20 20\"; refCtrl = \"grNone\"; editCtrl = \"grNobody\"; };");
    auto* lost = object<GuiEditorRuler>("grLost");
    ASSERT_NE(lost, nullptr);
    // Adding the control to the canvas wakes it, and that is when the names are looked up and
    // reported.
    mCanvas->addObject(lost);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "GuiEditorRuler::onWake() - no GuiEditCtrl 'grNobody'"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "GuiEditorRuler::onWake() - no GuiScrollCtrl 'grNone'"));
    EXPECT_FALSE(lost->isHorizontal()) << "a square ruler is vertical";
    GuiInputEvent event;
    lost->onMouseDown(event);
    // The press must not reach the fixture's own editor, which this ruler never named.
    EXPECT_TRUE(mEditor->guides(0).empty());
}
