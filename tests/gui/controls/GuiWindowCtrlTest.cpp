/*
 * Checks a window control's layout, state changes, callbacks and drawing without dragging it.
 * Windows are built from script on the canvas, changed through direct calls such as the minimise
 * and close actions, and then compared by bounds, flags and child order. Script callbacks append
 * to a global log string, so a test can also prove the order of events or that nothing was called.
 * The drawing tests note the number of draws recorded so far, render one frame and compare only
 * what was added.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/controls/guiWindowCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "support/gfxDrawText.h"
#include "support/logCapture.h"
#include "windowSkinScreen.h"

namespace
{
class GuiWindowCtrlTest : public test::WindowSkinScreen
{
protected:
    GuiWindowCtrlTest()
    {
        // The callbacks are defined on the class namespace, so every window in a test writes to
        // the same log. Each entry names its window, which makes the order across windows visible.
        Con::evaluateText(
            "$wcLog = \"\";"
            "function GuiWindowCtrl::onMinimize(%this) { $wcLog = $wcLog @ %this.getName() @ \" min;\"; }"
            "function GuiWindowCtrl::onMaximize(%this) { $wcLog = $wcLog @ %this.getName() @ \" max;\"; }"
            "function GuiWindowCtrl::onRestore(%this) { $wcLog = $wcLog @ %this.getName() @ \" restore;\"; }"
            "function GuiWindowCtrl::onClose(%this) { $wcLog = $wcLog @ %this.getName() @ \" close;\"; }");
    }
    ~GuiWindowCtrlTest() override { Con::evaluateText("$wcLog = \"\";"); }

    static std::string log() { return Con::getVariableText("$wcLog"); }

    /// A parent of the extent with n skinned windows wcW0 .. wcW<n-1> on the canvas.
    GuiControl* parentWithWindows(const Point2I& extent, int n)
    {
        // The windows all start with the same bounds, (10, 10) and 200 x 150, which the restore
        // checks rely on. Their child order follows their number.
        std::string script = "new GuiControl(wcParent) { extent = \"" + std::to_string(extent.x) + " " +
                             std::to_string(extent.y) + "\";";
        for (int i = 0; i < n; ++i)
            script += " new GuiWindowCtrl(wcW" + std::to_string(i) +
                      ") { profile = WsWindowProfile; position = \"10 10\"; extent = \"200 150\"; };";
        script += "};";
        return onScreen<GuiControl>("wcParent", script);
    }
    static GuiWindowCtrl* window(int i) { return object<GuiWindowCtrl>(("wcW" + std::to_string(i)).c_str()); }
};
} // namespace

TEST_F(GuiWindowCtrlTest, AWindowThatNeverWokeKeepsItsFirstButtonsAndTitle)
{
    Con::evaluateText("new GuiWindowCtrl(wcAsleep);");
    auto* w = object<GuiWindowCtrl>("wcAsleep");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getExtent(), Point2I(100, 200));
    EXPECT_EQ(w->getTitleHeight(), 24);
    // The first layout is for buttons of 16 x 16 in a window 100 wide: 4 pixels stay free on the
    // right, and a gap of 2 separates the buttons, giving 80, 62 and 44. It does not depend on a
    // skin.
    EXPECT_EQ(w->getCloseButtonRect(), RectI(80, 2, 16, 16));
    EXPECT_EQ(w->getMaximizeButtonRect(), RectI(62, 2, 16, 16));
    EXPECT_EQ(w->getMinimizeButtonRect(), RectI(44, 2, 16, 16));
    EXPECT_STREQ(Con::evaluateText("return wcAsleep.text;").getText(), "New Window");
    EXPECT_STREQ(Con::evaluateText("return wcAsleep.canCollapse SPC wcAsleep.edgeSnap;").getText(), "0 1");
}

TEST_F(GuiWindowCtrlTest, WakingLaysTheButtonsOutByThePieceAndTheJustification)
{
    struct Case
    {
        const char* profile;
        std::int32_t close, maximize, minimize;
    };
    // Left: from the right edge inward (300 - 6 - 14 = 280); otherwise from
    // the text offset outward, the minimise button first.
    for (const Case& c : {Case{"WsWindowProfile", 280, 264, 248}, Case{"WsRightProfile", 6, 38, 22}})
    {
        SCOPED_TRACE(c.profile);
        auto* w =
            onScreen<GuiWindowCtrl>("wcSkinned", std::string("new GuiWindowCtrl(wcSkinned) { profile = ") +
                                                     c.profile + "; extent = \"300 200\"; };");
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isAwake());
        EXPECT_EQ(w->getTitleHeight(), 20);
        // The skin's button pieces are 14 wide with a gap of 2, so the left-justified profile
        // steps 280, 264, 248. The other profile starts at 6 with close, then has minimise at 22
        // and maximise at 38.
        EXPECT_EQ(w->getCloseButtonRect(), RectI(c.close, 2, 14, 16));
        EXPECT_EQ(w->getMaximizeButtonRect(), RectI(c.maximize, 2, 14, 16));
        EXPECT_EQ(w->getMinimizeButtonRect(), RectI(c.minimize, 2, 14, 16));
        // Inside the side pieces (4 wide), the top piece (20) and the bottom (4).
        EXPECT_EQ(w->getClientRect(), RectI(4, 20, 292, 176));
        // The object is deleted so that the next case can use the name wcSkinned again.
        w->deleteObject();
    }
}

TEST_F(GuiWindowCtrlTest, AResizeMovesTheButtonsWithTheRightEdge)
{
    auto* w = onScreen<GuiWindowCtrl>(
        "wcWide", "new GuiWindowCtrl(wcWide) { profile = WsWindowProfile; extent = \"300 200\"; };");
    ASSERT_NE(w, nullptr);
    (void)w->resize(Point2I(0, 0), Point2I(200, 200));
    // The buttons are laid out again for the new width: 200 - 6 - 14 = 180 for close, and two
    // steps of 16 further left for minimise.
    EXPECT_EQ(w->getCloseButtonRect().point.x, 180);
    EXPECT_EQ(w->getMinimizeButtonRect().point.x, 148);
}

TEST_F(GuiWindowCtrlTest, AProfileWithTooFewPiecesKeepsTheWindowAsleep)
{
    // The capture has to exist before the window is created, because the error is logged while the
    // window tries to wake. In this test the name hides the fixture's log() function.
    test::LogCapture log;
    auto* w = onScreen<GuiWindowCtrl>("wcShort", "new GuiWindowCtrl(wcShort) { profile = WsShortProfile; };");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isAwake());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "GuiWindowCtrl::onWake - failed to create bitmap array from profile bitmap."));
    // The failed wake leaves the title height at its first value of 24 instead of the 20 that a
    // complete skin gives.
    EXPECT_EQ(w->getTitleHeight(), 24);
    // The failed wake gave its profile load back.
    EXPECT_EQ(object<GuiControlProfile>("WsShortProfile")->getLoadCount(), 0);
}

TEST_F(GuiWindowCtrlTest, MinimisedWindowsFillTheBottomRowFromTheLeft)
{
    GuiControl* parent = parentWithWindows(Point2I(300, 400), 5);
    ASSERT_NE(parent, nullptr);
    // 300 / 98 + 2 = 5 columns: all five on the bottom row, y = 400 - 22 - 2.
    const std::int32_t xs[] = {2, 102, 202, 302, 402};
    for (int i = 0; i < 5; ++i)
        window(i)->minimizeAction();
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(window(i)->isMinimized());
        EXPECT_EQ(window(i)->getMinimizeIndex(), i);
        EXPECT_EQ(window(i)->getBounds(), RectI(xs[i], 376, 98, 20));
    }
    EXPECT_EQ(log(), "wcW0 min;wcW1 min;wcW2 min;wcW3 min;wcW4 min;");

    // A restored window frees its slot for the next one.
    window(2)->minimizeAction();
    EXPECT_EQ(window(2)->getBounds(), RectI(10, 10, 200, 150));
    window(2)->minimizeAction();
    // The search takes the lowest free slot. Slots 0, 1, 3 and 4 are still held, so the window
    // gets 2 back.
    EXPECT_EQ(window(2)->getMinimizeIndex(), 2);
}

TEST_F(GuiWindowCtrlTest, FortyMinimisedWindowsTakeSlot32OnceTheFirst32AreTaken)
{
    GuiControl* parent = parentWithWindows(Point2I(1000, 700), 40);
    ASSERT_NE(parent, nullptr);
    for (int i = 0; i < 40; ++i)
        window(i)->minimizeAction();
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(window(i)->getMinimizeIndex(), i);
    // Only the first 32 children are counted, and only 32 bits: every later
    // window lands on slot 32.
    for (int i = 32; i < 40; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(window(i)->getMinimizeIndex(), 32);
        // 1000 / 98 + 2 = 12 columns: slot 32 is column 8 of the third row.
        EXPECT_EQ(window(i)->getPosition(), Point2I(802, 700 - 3 * 22 - 2));
    }
}

TEST_F(GuiWindowCtrlTest, ANarrowParentLeavesTheWindowAsItIs)
{
    GuiControl* parent = parentWithWindows(Point2I(99, 400), 1);
    ASSERT_NE(parent, nullptr);
    // In a parent 99 pixels wide the request is refused as a whole: the flag and the bounds stay
    // as they were, and no callback runs.
    window(0)->minimizeAction();
    EXPECT_FALSE(window(0)->isMinimized());
    EXPECT_EQ(window(0)->getBounds(), RectI(10, 10, 200, 150));
    EXPECT_EQ(log(), "");
}

TEST_F(GuiWindowCtrlTest, RestoringAfterMaximiseAndMinimiseReturnsToTheBoundsBeforeTheMaximise)
{
    GuiControl* parent = parentWithWindows(Point2I(400, 300), 1);
    ASSERT_NE(parent, nullptr);
    GuiWindowCtrl* w = window(0);
    (void)w->resize(Point2I(250, 20), Point2I(200, 150));
    // The window starts at x 250 with a width of 200, so it reaches 50 pixels past the parent's
    // right edge. Those bounds are the ones kept for the restore.
    w->maximizeAction();
    EXPECT_TRUE(w->isMaximized());
    EXPECT_EQ(w->getBounds(), RectI(0, 0, 400, 300));
    w->minimizeAction();
    EXPECT_TRUE(w->isMinimized());
    // Minimising clears the maximised flag, so the two states never hold together here. The saved
    // bounds must not be overwritten with the maximised 400 x 300, or the restore below would
    // return to those.
    EXPECT_FALSE(w->isMaximized());
    w->minimizeAction();
    EXPECT_FALSE(w->isMinimized());
    // Pulled inside the parent: 400 - 200.
    EXPECT_EQ(w->getBounds(), RectI(200, 20, 200, 150));
    EXPECT_EQ(log(), "wcW0 max;wcW0 min;wcW0 restore;");
}

TEST_F(GuiWindowCtrlTest, AMinimisedWindowIsHitAsAWhole)
{
    auto* w = onScreen<GuiWindowCtrl>("wcHit", "new GuiWindowCtrl(wcHit) { profile = WsWindowProfile; "
                                               "extent = \"200 150\"; new GuiControl(wcHitChild) {"
                                               "  position = \"10 30\"; extent = \"50 50\"; }; };");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->findHitControl(Point2I(20, 40)), object<GuiControl>("wcHitChild"));
    w->minimize();
    ASSERT_TRUE(w->isMinimized());
    // The point lies within the bar, which is 20 high when minimised. The window itself is
    // returned, so a press reaches it and not a child.
    EXPECT_EQ(w->findHitControl(Point2I(20, 10)), w);
}

TEST_F(GuiWindowCtrlTest, CloseRunsTheCommandThenTheCallback)
{
    Con::evaluateText("$wcCommand = \"\";");
    GuiControl* parent = parentWithWindows(Point2I(400, 300), 2);
    ASSERT_NE(parent, nullptr);
    // The command is script text inside a script string, hence the double escaping: it is
    // evaluated only when the window closes, with $ThisControl naming the window being closed.
    Con::evaluateText("wcW0.closeCommand = \"$wcLog = $wcLog @ $ThisControl.getName() @ \\\" command;\\\";\";"
                      "wcW1.closeCommand = \"$ThisControl.delete();\";");
    window(0)->closeAction();
    EXPECT_EQ(log(), "wcW0 command;wcW0 close;");

    // A command that deletes its window ends the close there.
    SimObjectPtr<GuiWindowCtrl> second(window(1));
    second->closeAction();
    EXPECT_EQ(second.getPointer(), nullptr);
    // The log has not grown, which shows that onClose is not called for a window its own command
    // has deleted.
    EXPECT_EQ(log(), "wcW0 command;wcW0 close;");
}

TEST_F(GuiWindowCtrlTest, SelectingAWindowBringsItToTheFront)
{
    GuiControl* parent = parentWithWindows(Point2I(400, 300), 3);
    ASSERT_NE(parent, nullptr);
    Con::evaluateText("wcW0.selectWindow();");
    // The last child is the frontmost one. Selecting moves wcW0 to the end and leaves the others
    // in order, so wcW1 becomes the first.
    EXPECT_EQ(parent->last(), window(0));
    EXPECT_EQ(parent->first(), window(1));
}

TEST_F(GuiWindowCtrlTest, TheFrameTitleAndButtonsAreDrawnFromTheirPieces)
{
    auto* w = onScreen<GuiWindowCtrl>("wcDrawn", "new GuiWindowCtrl(wcDrawn) { profile = WsWindowProfile;"
                                                 "  extent = \"300 200\"; text = \"A\"; };");
    ASSERT_NE(w, nullptr);
    const std::size_t first = mDevice->draws.size();
    renderFrame();
    // The skin is 260 x 22: piece i < 12 at x 15 i, the top pieces from 180
    // (9 apart), the sides from 234 and the bottom pieces from 244 (5 apart).
    EXPECT_EQ(test::drawsText(*mDevice, first, 260.0f, 22.0f), "fill 4,20-296,195 20,30,40\n"
                                                               "bitmap (0,0,8,20) (180,1,8,20)\n"
                                                               "bitmap (292,0,8,20) (189,1,8,20)\n"
                                                               "bitmap (8,0,284,20) (199,1,6,20)\n"
                                                               "bitmap (0,20,4,176) (234,2,4,6)\n"
                                                               "bitmap (296,20,4,176) (239,2,4,6)\n"
                                                               "bitmap (0,196,4,4) (244,1,4,4)\n"
                                                               "bitmap (296,196,4,4) (254,1,4,4)\n"
                                                               "bitmap (4,196,292,4) (250,1,2,4)\n"
                                                               "text 1 at 6,2 200,10,20\n"
                                                               "bitmap (280,2,14,16) (0,1,14,16)\n"
                                                               "bitmap (264,2,14,16) (45,1,14,16)\n"
                                                               "bitmap (248,2,14,16) (135,1,14,16)\n");
}

TEST_F(GuiWindowCtrlTest, ButtonsFollowTheHoverAndTitlesWiderThanTheBarStartLeft)
{
    auto* w =
        onScreen<GuiWindowCtrl>("wcWideTitle", "new GuiWindowCtrl(wcWideTitle) { profile = WsRightProfile;"
                                               "  extent = \"100 100\"; };");
    ASSERT_NE(w, nullptr);
    // 20 letters of 7 are wider than the 93 pixels inside the sides.
    w->setText("aaaaaaaaaaaaaaaaaaaa");
    GuiInputEvent over;
    // The button rectangle is relative to the window. It serves as a screen point here because the
    // window stands at the screen's origin.
    over.mousePoint = w->getCloseButtonRect().point + Point2I(1, 1);
    w->onMouseMove(over);
    const std::size_t first = mDevice->draws.size();
    renderFrame();
    const std::string drawn = test::drawsText(*mDevice, first, 260.0f, 22.0f);
    EXPECT_NE(drawn.find("text 20 at 6,2 "), std::string::npos) << drawn;
    // The hovered close button shows piece 1.
    EXPECT_NE(drawn.find("bitmap (6,2,14,16) (15,1,14,16)\n"), std::string::npos) << drawn;

    // A short title is right-justified: 93 - 7 from the text offset.
    w->setText("a");
    const std::size_t second = mDevice->draws.size();
    renderFrame();
    const std::string shortTitle = test::drawsText(*mDevice, second, 260.0f, 22.0f);
    // The text offset is 6, so the title starts at 6 + 93 - 7 = 92.
    EXPECT_NE(shortTitle.find("text 1 at 92,2 "), std::string::npos) << shortTitle;
}

TEST_F(GuiWindowCtrlTest, AWindowRelativeWindowFollowsTheParentsFarSide)
{
    GuiControl* parent = parentWithWindows(Point2I(400, 300), 2);
    ASSERT_NE(parent, nullptr);
    Con::evaluateText("wcW0.horizSizing = \"windowRelative\"; wcW1.horizSizing = \"windowRelative\";");
    (void)window(0)->resize(Point2I(250, 200), Point2I(100, 80));
    (void)window(1)->resize(Point2I(50, 50), Point2I(100, 80));
    (void)parent->resize(Point2I(0, 0), Point2I(500, 350));
    // Past the middle: by the growth, one pixel less down.
    EXPECT_EQ(window(0)->getBounds(), RectI(350, 249, 100, 80));
    // This window starts at (50, 50), before the parent's middle at (200, 150), and therefore
    // stays where it is.
    EXPECT_EQ(window(1)->getBounds(), RectI(50, 50, 100, 80));
}

namespace
{
// The hook is a plain function pointer without a context argument, so the count has to live in a
// global.
int gMinimizeHooks = 0;
void countMinimize(GuiWindowCtrl*)
{
    ++gMinimizeHooks;
}
} // namespace

extern "C" void set_cbGuiWindowCtrl_onMinimize(void (*hook)(GuiWindowCtrl*));

TEST_F(GuiWindowCtrlTest, ANativeHookReplacesTheScriptCallback)
{
    GuiControl* parent = parentWithWindows(Point2I(400, 300), 1);
    ASSERT_NE(parent, nullptr);
    set_cbGuiWindowCtrl_onMinimize(&countMinimize);
    window(0)->minimizeAction();
    // The hook is process-wide state and is removed before the checks, so that it cannot reach a
    // later test. It was installed only after the assertion above, whose early return would
    // otherwise leave it in place.
    set_cbGuiWindowCtrl_onMinimize(nullptr);
    EXPECT_EQ(gMinimizeHooks, 1);
    gMinimizeHooks = 0;
    // An empty log shows that the script's onMinimize was not run in addition to the hook.
    EXPECT_EQ(log(), "");
}
