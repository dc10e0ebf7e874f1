/*
 * Drives window controls with simulated mouse and key input and checks the resulting bounds,
 * cursor shapes, script callbacks and tab order. Most tests build two sibling windows from script
 * and work out their screen points from where a window is known to stand. A script handler defined
 * by the fixture appends each reported move to one global string, which the tests read back.
 * Successive drags within a test build on each other, so a start point has to match where the
 * previous drag left the window.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/controls/guiWindowCtrl.h"
#include "windowSkinScreen.h"

namespace
{
class GuiWindowCtrlInputTest : public test::WindowSkinScreen
{
protected:
    GuiWindowCtrlInputTest()
    {
        // The handler sits on the class namespace, so moves of different windows land in one
        // string, in call order, as "name x y;". The variable is emptied first because a script
        // global is not tied to the lifetime of a fixture object.
        Con::evaluateText("$wiMoved = \"\";"
                          "function GuiWindowCtrl::onWindowPosChanged(%this) {"
                          "  $wiMoved = $wiMoved @ %this.getName() @ \" \" @ %this.position @ \";\"; }");
    }
    ~GuiWindowCtrlInputTest() override { Con::evaluateText("$wiMoved = \"\";"); }

    /// Windows wiA (at 100, 100) and wiB (at 400, 100), 200 x 150, in a
    /// parent control that covers the canvas from position.
    GuiControl* twoWindows(const std::string& parentPosition = "0 0", const std::string& extra = "")
    {
        // The parent's position shifts both windows on screen while their own positions stay
        // relative to it. The extra text is spliced into the body of wiA, so it must consist of
        // complete script assignments, each with its semicolon.
        return onScreen<GuiControl>(
            "wiParent", "new GuiControl(wiParent) { position = \"" + parentPosition +
                            "\"; extent = \"1024 768\";"
                            "  new GuiWindowCtrl(wiA) { profile = WsWindowProfile; position = \"100 100\";"
                            "    extent = \"200 150\"; minExtent = \"100 50\"; " +
                            extra +
                            " };"
                            "  new GuiWindowCtrl(wiB) { profile = WsWindowProfile; position = \"400 100\";"
                            "    extent = \"200 150\"; minExtent = \"100 50\"; };"
                            "};");
    }
    static GuiWindowCtrl* win(const char* name) { return object<GuiWindowCtrl>(name); }
    static std::string moved() { return Con::getVariableText("$wiMoved"); }
};
} // namespace

TEST_F(GuiWindowCtrlInputTest, APressGrabsAnEdgeOnlyWithinFourPixels)
{
    ASSERT_NE(twoWindows(), nullptr);
    GuiWindowCtrl* a = win("wiA");
    struct Case
    {
        std::int32_t localX, localY;
        std::uint32_t edges;
    };
    // The cases straddle the limit: on a window 200 wide, x 4 and x 196 are both 4 pixels from a
    // side and grab it, while 5 and 195 grab nothing. Near a corner the two edge bits are set
    // together.
    const Case cases[] = {
        {4, 80, GuiWindowCtrl::EdgeLeft},
        {5, 80, 0},
        {196, 80, GuiWindowCtrl::EdgeRight},
        {195, 80, 0},
        {100, 146, GuiWindowCtrl::EdgeBottom},
        {100, 3, GuiWindowCtrl::EdgeTop},
        {2, 148, GuiWindowCtrl::EdgeLeft | GuiWindowCtrl::EdgeBottom},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.localX) + "," + std::to_string(c.localY));
        moveTo(100 + c.localX, 100 + c.localY);
        mCanvas->cursorClick(0, true);
        EXPECT_EQ(a->getResizeEdges(), c.edges);
        // At these points the mouse lock goes with a grabbed edge: a press in the interior, as at
        // (5, 80), must leave the mouse unlocked.
        EXPECT_EQ(mCanvas->getMouseLockControl() == a, c.edges != 0);
        // The release ends the grab, so the next case starts from an unlocked mouse.
        mCanvas->cursorClick(0, false);
    }
}

TEST_F(GuiWindowCtrlInputTest, TheCursorShowsTheEdgesUnderThePointer)
{
    auto* platform = new test::CursorOnlyWindow;
    mCanvas->adoptPlatformWindow(platform);
    ASSERT_NE(twoWindows(), nullptr);
    GuiWindowCtrl* a = win("wiA");
    struct Case
    {
        Point2I local;
        std::uint32_t shape;
    };
    // Diagonally opposite corners share a shape, 7 for bottom left and top right, 8 for the other
    // two. Top and bottom share 4, and the interior goes back to 0.
    const Case cases[] = {
        {{1, 148}, 7}, {{198, 148}, 8}, {{100, 148}, 4}, {{1, 1}, 8},
        {{198, 1}, 7}, {{100, 1}, 4},   {{1, 80}, 3},    {{100, 80}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.local.x) + "," + std::to_string(c.local.y));
        GuiInputEvent event;
        // The event carries a screen point, so the window's position is added to the local one.
        event.mousePoint = Point2I(100, 100) + c.local;
        GuiCursor* cursor = nullptr;
        bool show = true;
        a->chooseCursor(cursor, show, event);
        EXPECT_EQ(platform->cursor()->getTopCursor().shapeId, c.shape);
        EXPECT_EQ(mCanvas->getPushedCursor(), static_cast<std::int32_t>(c.shape));
    }
    // One shape pushed above the controller's own, however often it changed.
    EXPECT_EQ(platform->cursor()->getCursorStackSize(), 2u);
}

TEST_F(GuiWindowCtrlInputTest, TheLeftEdgeStopsAtTheMinimumWidthWithTheRightEdgeKept)
{
    // 20 pixels wider than the minimum width of 100.
    ASSERT_NE(twoWindows(), nullptr);
    GuiWindowCtrl* a = win("wiA");
    (void)a->resize(Point2I(100, 100), Point2I(120, 150));
    // The press is 2 pixels inside the left edge. Moving it by 50 would leave a width of 70, so
    // the edge stops at x 120, where the width is 100 and the right edge is still at 220.
    drag(Point2I(102, 180), Point2I(152, 180));
    EXPECT_EQ(a->getBounds(), RectI(120, 100, 100, 150));

    // The right and bottom edges follow the pointer.
    drag(Point2I(218, 180), Point2I(258, 180));
    EXPECT_EQ(a->getBounds(), RectI(120, 100, 140, 150));
    drag(Point2I(150, 248), Point2I(150, 268));
    EXPECT_EQ(a->getBounds(), RectI(120, 100, 140, 170));
    // The left-edge drag changed the window's x from 100 to 120, yet nothing was logged: resizing
    // does not count as a window move.
    EXPECT_EQ(moved(), "");
}

TEST_F(GuiWindowCtrlInputTest, UnderAControlAWindowPassesTheSidesButNeverTheTop)
{
    ASSERT_NE(twoWindows(), nullptr);
    GuiWindowCtrl* a = win("wiA");
    Con::evaluateText("wiB.edgeSnap = false;");
    // The title bar is gripped 50 right of and 10 below the window's corner, so a release at (10,
    // 10) puts the corner at (-40, 0).
    drag(Point2I(150, 110), Point2I(10, 10));
    EXPECT_EQ(a->getPosition(), Point2I(-40, 0));
    drag(Point2I(10, 10), Point2I(1010, 700));
    // From (-40, 0) the pointer travels (1000, 690). The window now reaches past the right and
    // bottom of its 1024 x 768 parent and is not pulled back.
    EXPECT_EQ(a->getPosition(), Point2I(960, 690));
}

TEST_F(GuiWindowCtrlInputTest, UnderTheCanvasAWindowStaysInside)
{
    auto* w = onScreen<GuiWindowCtrl>("wiTop", "new GuiWindowCtrl(wiTop) { profile = WsWindowProfile;"
                                               "  position = \"100 100\"; extent = \"200 150\"; };");
    ASSERT_NE(w, nullptr);
    // Unclamped, this drag would end at (-40, -5), and the next one at (970, 750). The limits are
    // 0 on the near sides and 1024 - 200 = 824 and 768 - 150 = 618 on the far ones.
    drag(Point2I(150, 110), Point2I(10, 5));
    EXPECT_EQ(w->getPosition(), Point2I(0, 0));
    drag(Point2I(50, 10), Point2I(1020, 760));
    EXPECT_EQ(w->getPosition(), Point2I(824, 618));
}

TEST_F(GuiWindowCtrlInputTest, AMovedWindowSnapsToTheLastSiblingEdgeInReach)
{
    ASSERT_NE(twoWindows(), nullptr);
    GuiWindowCtrl* b = win("wiB");
    // B's left edge to 310: 10 from A's right edge at 300.
    drag(Point2I(450, 110), Point2I(360, 110));
    EXPECT_EQ(b->getPosition(), Point2I(300, 100));

    // With a third window whose right edge is at 305, both are in reach:
    // the later sibling wins.
    Con::evaluateText("new GuiWindowCtrl(wiC) { profile = WsWindowProfile; position = \"105 300\";"
                      "  extent = \"200 150\"; }; wiParent.add(wiC);");
    // Without a snap the left edge would land at 310, which is 10 from the edge at 300 and 5 from
    // the one at 305.
    drag(Point2I(350, 110), Point2I(360, 190));
    EXPECT_EQ(b->getPosition(), Point2I(305, 180));

    // Off: no snap at all.
    Con::evaluateText("wiB.edgeSnap = false;");
    // Moving 8 pixels from 305 ends at 313, still close enough to the edge at 305 to snap if the
    // setting were on.
    drag(Point2I(350, 190), Point2I(358, 190));
    EXPECT_EQ(b->getPosition(), Point2I(313, 180));
}

TEST_F(GuiWindowCtrlInputTest, SnappingUnderAnOffsetParentMeetsTheSiblingsEdge)
{
    // The parent's offset must not shift the comparison.
    ASSERT_NE(twoWindows("50 40"), nullptr);
    GuiWindowCtrl* b = win("wiB");
    // On screen wiB starts at (450, 140) and its left edge is dropped at 360, 10 from wiA's right
    // edge at 350. Comparing the screen value 360 with the parent-relative 300 would miss the
    // snap.
    drag(Point2I(500, 150), Point2I(410, 150));
    EXPECT_EQ(b->getPosition(), Point2I(300, 100));
}

TEST_F(GuiWindowCtrlInputTest, EveryDragThatMovedTheWindowIsReported)
{
    ASSERT_NE(twoWindows(), nullptr);
    Con::evaluateText("wiB.edgeSnap = false; wiA.edgeSnap = false;");
    // To (0, 5), then to the origin, then past the left edge.
    drag(Point2I(150, 110), Point2I(50, 15));
    drag(Point2I(50, 15), Point2I(50, 10));
    drag(Point2I(50, 10), Point2I(30, 10));
    // A click on the title bar moves nothing.
    drag(Point2I(30, 10), Point2I(30, 10));
    // A move that ends exactly at the origin is logged like the others, and the final click adds
    // no entry.
    EXPECT_EQ(moved(), "wiA 0 5;wiA 0 0;wiA -20 0;");
}

TEST_F(GuiWindowCtrlInputTest, APositionChangeHandlerMayDeleteTheWindow)
{
    ASSERT_NE(twoWindows(), nullptr);
    Con::evaluateText("function wiA::onWindowPosChanged(%this) { %this.delete(); }");
    // The guarded pointer becomes null when the object is deleted, so the check after the drag
    // does not touch freed memory.
    SimObjectPtr<GuiWindowCtrl> a(win("wiA"));
    drag(Point2I(150, 110), Point2I(160, 130));
    EXPECT_EQ(a.getPointer(), nullptr);
}

TEST_F(GuiWindowCtrlInputTest, TitleButtonsActOnAReleaseOverThePressedButton)
{
    ASSERT_NE(twoWindows(), nullptr);
    GuiWindowCtrl* a = win("wiA");
    // Minimise is at x 248 - 100 = 148 of the 200-wide window: 100 + 148 + 5.
    const RectI minimize = a->getMinimizeButtonRect();
    const Point2I on = Point2I(100, 100) + minimize.point + Point2I(5, 5);
    // The button is 16 tall, so a release 40 pixels lower is outside it and cancels the press.
    drag(on, on + Point2I(0, 40));
    EXPECT_FALSE(a->isMinimized());
    drag(on, on);
    EXPECT_TRUE(a->isMinimized());
}

TEST_F(GuiWindowCtrlInputTest, CtrlTabCyclesThroughTheWindowsByTabIndex)
{
    Con::evaluateText(
        "new GuiControlProfile(WiFocus : GuiDefaultProfile) { tab = true; canKeyFocus = true; };");
    // Each wiRing window holds a child that can take key focus and so gets a tab index, 0 to 2 in
    // order of creation. The window wiPlain has no such child and stays at -1.
    std::string script = "new GuiControl(wiRing) { extent = \"1024 768\";";
    for (int i = 0; i < 3; ++i)
        script += " new GuiWindowCtrl(wiRing" + std::to_string(i) +
                  ") { profile = WsWindowProfile; new GuiControl() { profile = WiFocus; }; };";
    script += " new GuiWindowCtrl(wiPlain) { profile = WsWindowProfile; }; };";
    GuiControl* ring = onScreen<GuiControl>("wiRing", script);
    ASSERT_NE(ring, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(win(("wiRing" + std::to_string(i)).c_str())->getTabIndex(), i);
    EXPECT_EQ(win("wiPlain")->getTabIndex(), -1);

    GuiInputEvent ctrlTab;
    ctrlTab.keyCode = 2;
    ctrlTab.modifier = 0x4;
    EXPECT_TRUE(win("wiRing0")->onKeyDown(ctrlTab));
    EXPECT_EQ(ring->last(), win("wiRing1"));
    // The next window follows from the index of the one that receives the key, not from the child
    // order: wiRing1 is frontmost by now, and index 2 still wraps round to 0.
    EXPECT_TRUE(win("wiRing2")->onKeyDown(ctrlTab));
    EXPECT_EQ(ring->last(), win("wiRing0"));
    // A window left alone with tab index 0 passes the key on.
    GuiControl* solo = onScreen<GuiControl>(
        "wiSolo", "new GuiControl(wiSolo) { new GuiWindowCtrl(wiOnly) { profile = WsWindowProfile;"
                  "  new GuiControl() { profile = WiFocus; }; }; };");
    ASSERT_NE(solo, nullptr);
    EXPECT_EQ(win("wiOnly")->getTabIndex(), 0);
    EXPECT_FALSE(win("wiOnly")->onKeyDown(ctrlTab));
}
