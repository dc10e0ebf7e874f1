/*
 * Drives a scroll control, built from script on a recording graphics device, and checks where its
 * content, bars and thumb end up. The fixture starts the engine and writes a skin; a test then
 * creates a control named scView, often through tallContent, feeds it script calls, mouse events,
 * keys or elapsed time, and reads the scroll offset back. Tests advance the clock themselves, so
 * repeat delays can be checked to the millisecond. The helpers look scView up by name on each
 * call, so a test that builds a second one deletes the first beforehand.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gui/controls/guiScrollCtrl.h"
#include "platform/platformTime.h"
#include "support/gfxDrawText.h"
#include "support/exportedFunction.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/scrollSkin.h"

namespace
{
class GuiScrollCtrlTest : public ::testing::Test
{
protected:
    // The skin has to be written before the script creates the ScSkin profile that names it.
    // mFolder is a member, so it is already constructed when this body runs. The script's onScroll
    // counts into $scScrolls, which lets a test tell "did not scroll" from "scrolled and came
    // back".
    GuiScrollCtrlTest()
    {
        Con::initScriptEngine();
        Sim::init();
        mDevice = new test::GFXRecordingDevice;
        const std::string skin = test::scrollSkinPng();
        // The ASSERT macros return from the function, which a constructor does not allow, so an
        // empty skin is reported here and the setup carries on.
        EXPECT_FALSE(skin.empty());
        mFolder.write("skin.png", skin);
        Con::evaluateText("new GuiControlProfile(GuiDefaultProfile);"
                          "new GuiControlProfile(GuiTooltipProfile);"
                          "new GuiControlProfile(ScSkin) { bitmap = \"scskin:/skin.png\"; hasBitmapArray = true; };"
                          "$scScrolls = 0;"
                          "function GuiScrollCtrl::onScroll(%this) { $scScrolls++; }");
    }
    // Teardown runs roughly backwards: the simulation shuts down while the device and the script
    // engine still exist, and the script engine goes last. mFolder is destroyed after this body,
    // so the folder outlives the objects whose profile names it.
    ~GuiScrollCtrlTest() override
    {
        Sim::shutdown();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::shutdownScriptEngine();
    }

    test::MountedFolder mFolder{"scskin"};
    test::GFXRecordingDevice* mDevice = nullptr;

    // Gives null when nothing has that name or the object is of another type. Callers dereference
    // the result directly, so scView must exist by then.
    static GuiScrollCtrl* scroll(const char* name = "scView")
    {
        return dynamic_cast<GuiScrollCtrl*>(Sim::lookupObject(name));
    }
    static GuiControl* control(const char* name) { return dynamic_cast<GuiControl*>(Sim::lookupObject(name)); }
    static std::string eval(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }
    // The value of a script expression, through a variable.
    static std::string value(const std::string& expression)
    {
        eval("$scValue = " + expression + ";");
        return Con::getVariableText("$scValue");
    }
    // std::stoi throws on text that is not a number; the constructor's "$scScrolls = 0" makes the
    // first read valid.
    static int scrolls() { return std::stoi(Con::getVariableText("$scScrolls")); }

    // A window of 200 x 200 pixels (border 1, a 16-pixel vertical bar, no
    // horizontal bar) over content 200 wide and 1000 high.
    static GuiScrollCtrl* tallContent(const char* extra = "")
    {
        // The outer size follows from the window: 218 = 200 + 2 x 1 + 16 and 202 = 200 + 2 x 1.
        // The largest vertical offset is therefore 1000 - 200 = 800, the limit many tests rely on.
        // The extra text lands among the fields, ahead of the child, so it must consist of
        // complete statements ending in semicolons.
        eval(std::string("new GuiScrollCtrl(scView) { profile = ScSkin; extent = \"218 202\";"
                         " hScrollBar = \"alwaysOff\";") + extra +
             "  new GuiControl(scContent) { position = \"1 1\"; extent = \"200 1000\";"
             "    new GuiControl(scItem) { position = \"0 10\"; extent = \"50 20\"; }; }; };");
        // A sleeping control does not handle the wheel, so the control is woken before a test
        // sends it input.
        scroll()->awaken();
        return scroll();
    }

    static GuiInputEvent at(std::int32_t x, std::int32_t y)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(x, y);
        return event;
    }
    // The clock moves first, because the timed work (button repeats, wheel animation) shows up in
    // beforeRender and depends on the time elapsed by then.
    static void frame(std::uint32_t ms)
    {
        Platform::advanceTime(ms);
        scroll()->beforeRender();
    }
};
} // namespace

TEST_F(GuiScrollCtrlTest, SmallContentSnapsBackAndShowsNoDynamicBar)
{
    eval("new GuiScrollCtrl(scView) { hScrollBar = \"dynamic\"; vScrollBar = \"dynamic\";"
         "  new GuiControl(scSmall) { position = \"50 50\"; extent = \"40 40\"; }; };");
    // Content that fits has nothing to scroll, so its scripted position of 50,50 is replaced by
    // the window's origin, just inside the one-pixel border.
    EXPECT_EQ(control("scSmall")->getPosition(), Point2I(1, 1));
    EXPECT_FALSE(scroll()->isHBarShown());
    EXPECT_FALSE(scroll()->isVBarShown());
    EXPECT_EQ(scroll()->getScrollOffset(), Point2I(0, 0));
}

TEST_F(GuiScrollCtrlTest, AHorizontalBarNeededOnlyForTheVerticalBarComesInTheSamePass)
{
    // With no extent given the control is 200 x 200, leaving 198 inside the border. The 190 width
    // fits that, but the 300 height needs a vertical bar, which cuts the width to 198 - 16 = 182.
    // Now 190 no longer fits, so the horizontal bar must appear too, and the height also drops to
    // 182.
    eval("new GuiScrollCtrl(scView) { hScrollBar = \"dynamic\"; vScrollBar = \"dynamic\";"
         "  new GuiControl(scWide) { extent = \"190 300\"; }; };");
    EXPECT_TRUE(scroll()->isVBarShown());
    EXPECT_TRUE(scroll()->isHBarShown());
    EXPECT_EQ(scroll()->getContentSize(), Point2I(182, 182));
    EXPECT_TRUE(scroll()->isHBarActive());
}

TEST_F(GuiScrollCtrlTest, ScrollToBottomShrinkingContentAndRowSteps)
{
    tallContent();
    // The x of 40 is dropped because the content is exactly as wide as the window, so the
    // horizontal range is zero.
    eval("scView.setScrollPosition(40, 10); scView.scrollToBottom();");
    EXPECT_EQ(value("scView.getScrollPosition()"), "0 800");
    // The content's position is the border less the offset: 1 - 800 = -799.
    EXPECT_EQ(control("scContent")->getPosition(), Point2I(1, -799));

    // Shrinking the content at the end pulls it back: no empty space shows.
    (void)control("scContent")->setExtent(Point2I(200, 500));
    EXPECT_EQ(scroll()->getScrollOffset(), Point2I(0, 300));
    EXPECT_EQ(control("scContent")->getPosition(), Point2I(1, -299));

    eval("scView.scrollRowUp();");
    EXPECT_EQ(value("scView.getScrollPositionY()"), "270");
    // A row is 30 pixels. The first step goes from 270 back to 300, the end of the 500-pixel
    // content, and the second is held there.
    eval("scView.scrollRowDown(); scView.scrollRowDown();");
    EXPECT_EQ(value("scView.getScrollPositionY()"), "300");
}

TEST_F(GuiScrollCtrlTest, ScrollToObjectMovesOnlyAsFarAsNeededAndRefusesStrangers)
{
    tallContent();
    // The baseline is taken after the setup, since building the control may already have run the
    // callback.
    const int before = scrolls();
    // scItem covers rows 10 to 30 of the content and is in view already, so neither the offset nor
    // the callback count may change.
    eval("scView.scrollToObject(scItem);");
    EXPECT_EQ(scrolls(), before);
    EXPECT_EQ(scroll()->getScrollOffset(), Point2I(0, 0));

    eval("scContent.add(new GuiControl(scLow) { position = \"0 500\"; extent = \"50 40\"; });"
         "scView.scrollToObject(scLow);");
    // The child's bottom edge (1 + 500 + 40) comes to the window's bottom.
    EXPECT_EQ(scroll()->getScrollOffset().y, 341);

    test::LogCapture log;
    // scStranger is created outside scView. The call must log an error carrying the object's id
    // and leave the offset where the previous step put it.
    eval("new GuiControl(scStranger); scView.scrollToObject(scStranger);");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "GuiScrollCtrl::scrollToObject() - Specified object is not a child of this scroll "
                             "control (" + value("scStranger.getId()") + ")!"));
    EXPECT_EQ(scroll()->getScrollOffset().y, 341);
}

TEST_F(GuiScrollCtrlTest, HeldArrowRepeatsAfterHalfASecondThenEveryTwentyMilliseconds)
{
    tallContent();
    // The down arrow is the bar's last 16 pixels above the bottom border.
    scroll()->onMouseDown(at(205, 190));
    EXPECT_EQ(scroll()->getHitRegion(), GuiScrollCtrl::DownArrow);
    // The press itself scrolls one row at once; the delays below concern only the repeats.
    EXPECT_EQ(scroll()->getScrollOffset().y, 30);
    // The limit is exclusive: at exactly 520 ms nothing happens, and one more millisecond brings
    // the second row. Later repeats work alike, with nothing at 20 ms and a row at 21.
    frame(520);
    EXPECT_EQ(scroll()->getScrollOffset().y, 30);
    frame(1);
    EXPECT_EQ(scroll()->getScrollOffset().y, 60);
    frame(20);
    EXPECT_EQ(scroll()->getScrollOffset().y, 60);
    frame(1);
    EXPECT_EQ(scroll()->getScrollOffset().y, 90);
    scroll()->onMouseUp(at(205, 190));
    // Far longer than a repeat interval, so an unchanged offset shows that the release ended the
    // repeat.
    frame(100);
    EXPECT_EQ(scroll()->getScrollOffset().y, 90);
}

TEST_F(GuiScrollCtrlTest, HeldTrackPagesAfterSevenHundredThenEveryTwoHundredMilliseconds)
{
    tallContent();
    // The thumb covers y 17 to 51 at offset 0, so y 150 lies on the track below it and the press
    // pages down. A page is the window less one row, 200 - 30 = 170.
    scroll()->onMouseDown(at(205, 150));
    EXPECT_EQ(scroll()->getHitRegion(), GuiScrollCtrl::DownPage);
    EXPECT_EQ(scroll()->getScrollOffset().y, 170);
    frame(700);
    EXPECT_EQ(scroll()->getScrollOffset().y, 170);
    frame(1);
    EXPECT_EQ(scroll()->getScrollOffset().y, 340);
    frame(200);
    EXPECT_EQ(scroll()->getScrollOffset().y, 340);
    frame(1);
    EXPECT_EQ(scroll()->getScrollOffset().y, 510);
    // Dragged off the region the paging pauses.
    scroll()->onMouseDragged(at(50, 50));
    EXPECT_FALSE(scroll()->isPressed());
    // 300 ms exceeds the 200 ms interval, so the offset would reach 680 if paging were still
    // running.
    frame(300);
    EXPECT_EQ(scroll()->getScrollOffset().y, 510);
}

TEST_F(GuiScrollCtrlTest, ThumbDragSnapsBackBeyondTheToleranceAndResumesWithinIt)
{
    tallContent();
    // Track from y 17, 168 long; the thumb is ceil(168 * 200 / 1000) = 34.
    EXPECT_EQ(scroll()->getVThumbLength(), 34);
    // The press lands 3 pixels below the thumb's top, and the drag keeps that distance: with the
    // pointer at y 87 the thumb starts at 84. It has moved 67 of its 134 free pixels, which gives
    // 67 * 800 / 134 = 400.
    scroll()->onMouseDown(at(205, 20));
    ASSERT_EQ(scroll()->getHitRegion(), GuiScrollCtrl::VertThumb);
    scroll()->onMouseDragged(at(205, 87));
    EXPECT_EQ(scroll()->getScrollOffset().y, (84 - 17) * 800 / (168 - 34));
    // The bar's last pixel column, 216. A pointer 131 pixels to its right puts the offset back to
    // its value at the press, here 0; at 130 the drag counts again. The button stays down
    // throughout, so the drag must survive the snap.
    const std::int32_t trackRight = 201 + 16 - 1;
    scroll()->onMouseDragged(at(trackRight + 131, 87));
    EXPECT_EQ(scroll()->getScrollOffset().y, 0);
    scroll()->onMouseDragged(at(trackRight + 130, 87));
    EXPECT_EQ(scroll()->getScrollOffset().y, 400);
    scroll()->onMouseUp(at(0, 0));
}

TEST_F(GuiScrollCtrlTest, WheelAnimatesAtItsSpeedJumpsWithoutOneAndAddsNotches)
{
    struct Case
    {
        const char* speed;
        std::int32_t afterFirstFrame;
    };
    // One notch is worth 120 pixels. With a speed of 64 the first 16 ms frame covers 32 of them;
    // with no speed set the whole 120 are covered in that frame.
    const Case cases[] = {{"mouseWheelScrollSpeed = 64;", 32}, {"", 120}};
    for (const Case& c : cases)
    {
        // The clock has run long before the wake; the first frame after it
        // still counts only its own 16 ms.
        Platform::advanceTime(5000);
        tallContent(c.speed);
        GuiInputEvent notch;
        notch.mouseAxis = 1;
        notch.fval = -120.0f;
        EXPECT_TRUE(scroll()->onMouseWheelDown(notch));
        frame(16);
        EXPECT_EQ(scroll()->getScrollOffset().y, c.afterFirstFrame) << c.speed;
        // In the animated case this notch arrives while the first is still under way. It has to
        // extend the target to 240 instead of restarting from the current offset, which would end
        // at 32 + 120 = 152.
        EXPECT_TRUE(scroll()->onMouseWheelDown(notch));
        for (int i = 0; i < 20; ++i)
            frame(16);
        EXPECT_EQ(scroll()->getScrollOffset().y, 240) << c.speed;
        EXPECT_FALSE(scroll()->isAnimating());
        // Frees the name scView for the next case.
        scroll()->deleteObject();
    }
}

TEST_F(GuiScrollCtrlTest, AHiddenOrSleepingControlLeavesTheWheelUnhandled)
{
    tallContent();
    GuiInputEvent notch;
    notch.mouseAxis = 1;
    notch.fval = -120.0f;
    scroll()->setVisible(false);
    EXPECT_FALSE(scroll()->onMouseWheelDown(notch));
    // Shown again first, so that sleeping is the only reason left for the second refusal.
    scroll()->setVisible(true);
    scroll()->putToSleep();
    EXPECT_FALSE(scroll()->onMouseWheelUp(notch));
}

TEST_F(GuiScrollCtrlTest, IntervalsMakeTheUpAndDownKeysMoveTheIntervalSize)
{
    tallContent("scrollIntervals = true; intervalSize = 50;");
    GuiInputEvent key;
    key.keyCode = 18;
    // Key 18 moves down and key 16 up, by the 50-pixel interval in place of the 30-pixel row: 50,
    // 100, then back to 50.
    EXPECT_TRUE(scroll()->onKeyDown(key));
    EXPECT_EQ(scroll()->getScrollOffset().y, 50);
    EXPECT_TRUE(scroll()->onKeyDown(key));
    key.keyCode = 16;
    EXPECT_TRUE(scroll()->onKeyDown(key));
    EXPECT_EQ(scroll()->getScrollOffset().y, 50);
}

TEST_F(GuiScrollCtrlTest, ExtremeScriptValuesStayInsideTheContent)
{
    tallContent();
    // The request is far beyond the range on both axes; it must end at the limits, 800 vertically
    // and 0 horizontally, where there is nothing to scroll.
    eval("scView.scrollDelta(2147483647, 2147483647);");
    EXPECT_EQ(scroll()->getScrollOffset(), Point2I(0, 800));
    eval("scView.scrollDelta(-2147483647, -2147483647);");
    EXPECT_EQ(scroll()->getScrollOffset(), Point2I(0, 0));
    scroll()->deleteObject();

    // A window smaller than its bars: the thumb stays inside its track.
    eval("new GuiScrollCtrl(scView) { extent = \"10 10\";"
         "  new GuiControl(scBig) { extent = \"500 500\"; }; };");
    scroll()->awaken();
    eval("scView.scrollToBottom();");
    const RectI& track = scroll()->getVTrackRect();
    EXPECT_GE(scroll()->getVThumbStart(), track.point.y);
    EXPECT_GE(scroll()->getScrollOffset().y, 0);
    // The press and drag have no expectation of their own: they must simply complete on a track
    // with hardly any room.
    scroll()->onMouseDown(at(5, 5));
    scroll()->onMouseDragged(at(5, 9));
    scroll()->onMouseUp(at(5, 9));
}

TEST_F(GuiScrollCtrlTest, TheSkinSetsTheBarMetricsAndTheThumbIsDrawnWhereItStands)
{
    tallContent();
    EXPECT_EQ(scroll()->getBarThickness(), 16);
    EXPECT_EQ(scroll()->getUpArrowRect(), RectI(201, 1, 16, 16));
    // The thumb's top cap (entry 6) is drawn at its start, before and after
    // the content moves down.
    auto capAt = [this](std::int32_t y) {
        const std::size_t first = mDevice->draws.size();
        scroll()->onRender(Point2I(0, 0), RectI(0, 0, 218, 202));
        for (std::size_t i = first; i < mDevice->draws.size(); ++i)
            for (const test::DrawPoint& p : test::drawPoints(mDevice->draws[i]))
                if (p.x > 200.0f && p.x < 202.0f && p.y > y - 1.0f && p.y < y + 1.0f &&
                    p.u > (6.0f * 17.0f - 1.0f) / 663.0f && p.u < (6.0f * 17.0f + 17.0f) / 663.0f)
                    return true;
        return false;
    };
    EXPECT_EQ(scroll()->getVThumbStart(), 17);
    EXPECT_TRUE(capAt(17));
    eval("scView.setScrollPosition(0, 400);");
    // 17 + 134 * 400 / 800 = 84. Checking that no cap is left at 17 rules out a thumb drawn at
    // both places.
    const std::int32_t start = 17 + (168 - 34) * 400 / 800;
    EXPECT_EQ(scroll()->getVThumbStart(), start);
    EXPECT_TRUE(capAt(start));
    EXPECT_FALSE(capAt(17));
}

TEST_F(GuiScrollCtrlTest, TheHostScrollsThroughTheEngineExports)
{
    for (const char* name :
         {"fnGuiScrollCtrl_create", "fnGuiScrollCtrl_staticGetType", "fnGuiScrollCtrl_scrollToTop",
          "fnGuiScrollCtrl_setScrollPosition", "fnGuiScrollCtrl_scrollToObject", "fnGuiScrollCtrl_getScrollPosition",
          "fnGuiScrollCtrl_getScrollPositionX", "fnGuiScrollCtrl_computeSizes", "fnGuiScrollCtrl_scrollRowUp",
          "fnGuiScrollCtrl_scrollRowDown", "set_cbGuiScrollCtrl_onScroll", "fnGuiStackControl_updateStack",
          "fnGuiStackControl_freeze", "fnGuiStackControl_isFrozen", "fnGuiDynamicCtrlArrayControl_refresh",
          "fnGuiControlArrayControl_create", "fnGuiConsole_create", "set_cbGuiConsole_onMessageSelected"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;
    const auto toBottom = test::exportedFunction<void (*)(GuiScrollCtrl*)>("fnGuiScrollCtrl_scrollToBottom");
    const auto getY = test::exportedFunction<std::int32_t (*)(GuiScrollCtrl*)>("fnGuiScrollCtrl_getScrollPositionY");
    ASSERT_TRUE(toBottom && getY);
    tallContent();
    // Refused before the engine runs.
    toBottom(scroll());
    EXPECT_EQ(scroll()->getScrollOffset().y, 0);
    // Clears the flag when the test body ends, before the fixture's destructor shuts the engine
    // down.
    struct Running
    {
        Running() { EngineAPI::setEngineInitialized(true); }
        ~Running() { EngineAPI::setEngineInitialized(false); }
    } running;
    toBottom(scroll());
    EXPECT_EQ(getY(scroll()), 800);
    // The exports must tolerate a null control: the action does nothing and the getter returns 0.
    toBottom(nullptr);
    EXPECT_EQ(getY(nullptr), 0);
}

TEST_F(GuiScrollCtrlTest, KeysPageAndStepAndGoToTheParentWhenTheControlDoesNotRespondFirst)
{
    struct Case
    {
        std::uint32_t key;
        std::int32_t y;
        bool handled;
    };
    // Page down moves the window less one row: 200 - 30.
    const Case cases[] = {{11, 170, true}, {18, 200, true}, {16, 170, true}, {12, 0, true}, {14, 0, false}};
    tallContent();
    for (const Case& c : cases)
    {
        GuiInputEvent key;
        key.keyCode = c.key;
        EXPECT_EQ(scroll()->onKeyDown(key), c.handled) << c.key;
        EXPECT_EQ(scroll()->getScrollOffset().y, c.y) << c.key;
    }
    scroll()->deleteObject();

    tallContent("willFirstRespond = false;");
    GuiInputEvent key;
    key.keyCode = 11;
    EXPECT_FALSE(scroll()->onKeyDown(key));
    EXPECT_EQ(scroll()->getScrollOffset().y, 0);
}

TEST_F(GuiScrollCtrlTest, LockedVerticalScrollFitsChildrenToTheWindowHeight)
{
    eval("new GuiScrollCtrl(scView) { vScrollBar = \"dynamic\"; hScrollBar = \"alwaysOff\"; lockVertScroll = true;"
         "  new GuiControl(scTall) { position = \"1 1\"; extent = \"100 900\"; }; };");
    // The child is cut to the window height, 200 - 2 x 1 = 198, so nothing is left to scroll and
    // the dynamic bar stays away.
    EXPECT_EQ(control("scTall")->getExtent().y, 198);
    EXPECT_FALSE(scroll()->isVBarShown());
    EXPECT_FALSE(scroll()->isVBarActive());
}

TEST_F(GuiScrollCtrlTest, AChildThatSizesItselfBackUnderALockedScrollStillSettles)
{
    // The stack sets its own height to its children's after every resize.
    eval("new GuiScrollCtrl(scView) { vScrollBar = \"dynamic\"; lockVertScroll = true; lockHorizScroll = true;"
         "  new GuiStackControl(scStack) { position = \"1 1\";"
         "    new GuiControl() { extent = \"10 300\"; }; }; };");
    // Reaching here is the point: the layout ended.
    EXPECT_LE(control("scStack")->getExtent().y, 300);
    EXPECT_GE(scroll()->getScrollOffset().y, 0);
}
