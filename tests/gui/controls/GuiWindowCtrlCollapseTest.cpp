/*
 * Tests how windows under one parent form collapse groups, stacks that move, resize and fold
 * together. A fixture builds the windows by script at given heights; a test then joins them by a
 * title-bar drag or by the attach calls and reads back positions, sizes and each window's place in
 * its group. The groups are lists kept by the parent, so leaving the parent, splitting a stack or
 * deleting a window has to update the places of the windows that remain. Script callbacks write to
 * one global log, which shows the order of collapse and restore.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/guiWindowCtrl.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "windowSkinScreen.h"

namespace
{
class GuiWindowCtrlCollapseTest : public test::WindowSkinScreen
{
protected:
    // Clears the log for each test, since script globals outlive the fixture. The window's name is
    // part of an entry, so a callback from the wrong window of a group would be noticed.
    GuiWindowCtrlCollapseTest()
    {
        Con::evaluateText("$cgLog = \"\";"
                          "function GuiWindowCtrl::onCollapse(%this) { $cgLog = $cgLog @ %this.getName() @ "
                          "\" collapse;\"; }"
                          "function GuiWindowCtrl::onRestore(%this) { $cgLog = $cgLog @ %this.getName() @ "
                          "\" restore;\"; }");
    }

    /// Collapsible windows 200 x 100 (minimum 100 x 50, no title buttons)
    /// named by the tops given, at x 100, in a parent covering the canvas.
    GuiControl* windows(const std::vector<std::pair<std::string, std::int32_t>>& tops,
                        const std::string& parentExtent = "1024 768", const std::string& extra = "")
    {
        std::string script =
            "new GuiControl(cgParent) { position = \"0 0\"; extent = \"" + parentExtent + "\";";
        // Windows are created in the order given. With tops 100 apart they touch, as each is 100
        // high, but touching alone makes no group: a drag or an attach has to do that.
        for (const auto& [name, y] : tops)
            script += "new GuiWindowCtrl(" + name + ") { profile = WsWindowProfile; position = \"100 " +
                      std::to_string(y) +
                      "\"; extent = \"200 100\"; minExtent = \"100 50\"; canCollapse = true;"
                      " canClose = false; canMinimize = false; canMaximize = false; " +
                      extra + " };";
        script += "};";
        return onScreen<GuiControl>("cgParent", script);
    }
    static GuiWindowCtrl* win(const char* name) { return object<GuiWindowCtrl>(name); }
    /// How many windows the parent's groups list (an emptied group may stay).
    static std::size_t listed(const char* parent)
    {
        // Adds up the windows and not the groups, so an empty group that is still in the list
        // counts as 0.
        std::size_t count = 0;
        for (const auto& group : object<GuiControl>(parent)->mCollapseGroups)
            count += group.size();
        return count;
    }
    static std::string log() { return Con::getVariableText("$cgLog"); }
    /// Group index and position of each named window, "g:n g:n ...".
    static std::string places(std::initializer_list<const char*> names)
    {
        std::string out;
        for (const char* name : names)
        {
            // "-1:-1" is a window in no group. In a group the second number counts from the top
            // window, which is 0.
            GuiWindowCtrl* w = win(name);
            out += (out.empty() ? "" : " ") + std::to_string(w->getCollapseGroup()) + ":" +
                   std::to_string(w->getCollapseGroupNum());
        }
        return out;
    }
    /// A title-bar click at a window's local point (30, 10).
    void clickTitle(GuiWindowCtrl* w)
    {
        // Taken from the window's present position, so the click still hits the title bar after
        // the window has moved. Both ends are the same point, which makes it a press and release
        // without movement.
        const Point2I at = w->getGlobalPosition() + Point2I(30, 10);
        drag(at, at);
    }
};
} // namespace

TEST_F(GuiWindowCtrlCollapseTest, AWindowDroppedUnderAnotherJoinsItsGroupAndFollowsIt)
{
    ASSERT_NE(windows({{"cgA", 10}, {"cgB", 400}}), nullptr);
    GuiWindowCtrl* a = win("cgA");
    GuiWindowCtrl* b = win("cgB");
    (void)b->resize(Point2I(500, 400), Point2I(150, 100));

    // B's top lands 10 below A's bottom at 110.
    drag(Point2I(530, 405), Point2I(135, 125));
    // The drag moves B by (-395, -280), from (500, 400) to (105, 120). That is 5 beside A's left
    // edge and 10 under its bottom, close enough to snap to (100, 110).
    EXPECT_EQ(places({"cgA", "cgB"}), "0:0 0:1");
    EXPECT_EQ(b->getExtent().x, 200) << "the joined window takes the width of the one above";
    EXPECT_EQ(b->getPosition(), Point2I(100, 110));

    // Dragging A's title drags B along, and the pair stays one group.
    drag(Point2I(150, 15), Point2I(170, 115));
    // The pointer moves by (20, 100), and both windows move by just that, so they still touch at y
    // 210.
    EXPECT_EQ(a->getPosition(), Point2I(120, 110));
    EXPECT_EQ(b->getPosition(), Point2I(120, 210));
    EXPECT_EQ(a->getCollapseGroup(), b->getCollapseGroup());
    EXPECT_EQ(a->getCollapseGroupNum(), 0);
    EXPECT_EQ(b->getCollapseGroupNum(), 1);

    // B dragged away moves alone and leaves; a group of one is no group.
    drag(Point2I(150, 215), Point2I(650, 515));
    // B is the lower one, so pulling it away leaves A where it was. Both lose their group, since A
    // alone would be a group of one.
    EXPECT_EQ(a->getPosition(), Point2I(120, 110));
    EXPECT_EQ(places({"cgA", "cgB"}), "-1:-1 -1:-1");
    EXPECT_EQ(listed("cgParent"), 0u);
}

TEST_F(GuiWindowCtrlCollapseTest, CollapsingPullsTheWindowsBelowUpAndExpandingPushesThemBack)
{
    ASSERT_NE(windows({{"cgA", 10}, {"cgB", 110}}), nullptr);
    GuiWindowCtrl* a = win("cgA");
    GuiWindowCtrl* b = win("cgB");
    Con::evaluateText("GuiWindowCtrl::attach(cgB, cgA);");
    ASSERT_EQ(places({"cgA", "cgB"}), "0:0 0:1");

    Con::evaluateText("cgA.setCollapseGroup(true);");
    // Folding takes A from 100 to 24 high, so its bottom goes from 110 to 34 and B moves up there.
    // The minimum height has to drop to 24 as well, because the 50 it had is more than the folded
    // window.
    EXPECT_EQ(a->getExtent(), Point2I(200, 24));
    EXPECT_EQ(a->getMinExtent(), Point2I(100, 24));
    EXPECT_FALSE(a->mResizeHeight);
    EXPECT_EQ(b->getPosition(), Point2I(100, 34));
    Con::evaluateText("cgA.setCollapseGroup(true);");
    EXPECT_EQ(log(), "cgA collapse;") << "collapsing a collapsed window does nothing";

    // Expanding has to bring back the height and the minimum saved when A was folded, and push B
    // down by the same 76 to 110.
    Con::evaluateText("cgA.setCollapseGroup(false);");
    EXPECT_EQ(a->getExtent(), Point2I(200, 100));
    EXPECT_EQ(a->getMinExtent(), Point2I(100, 50));
    EXPECT_EQ(b->getPosition(), Point2I(100, 110));
    EXPECT_EQ(log(), "cgA collapse;cgA restore;");

    // The title bar toggles: collapse, then expand with "onRestore".
    Con::evaluateText("$cgLog = \"\";");
    // A click must do all that the script call does, including moving B and calling the script
    // back once for each change.
    clickTitle(a);
    EXPECT_TRUE(a->isCollapsed());
    EXPECT_EQ(b->getPosition(), Point2I(100, 34));
    clickTitle(a);
    EXPECT_FALSE(a->isCollapsed());
    EXPECT_EQ(b->getPosition(), Point2I(100, 110));
    EXPECT_EQ(log(), "cgA collapse;cgA restore;");

    Con::evaluateText("cgA.toggleCollapseGroup();");
    EXPECT_TRUE(a->isCollapsed());
}

TEST_F(GuiWindowCtrlCollapseTest, ExpandingShowsOnlyTheChildrenThatWereVisible)
{
    ASSERT_NE(
        windows({{"cgA", 10}}, "1024 768",
                "new GuiControl(cgShown) { position = \"4 30\"; extent = \"20 20\"; };"
                "new GuiControl(cgHidden) { position = \"4 60\"; extent = \"20 20\"; visible = false; };"),
        nullptr);
    // Folding hides the children and turns off their resizing, so that the small height does not
    // squash them.
    auto* shown = object<GuiControl>("cgShown");
    auto* hidden = object<GuiControl>("cgHidden");
    Con::evaluateText("cgA.setCollapseGroup(true);");
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(shown->mResizable);
    EXPECT_FALSE(hidden->mResizable);
    Con::evaluateText("cgA.setCollapseGroup(false);");
    EXPECT_TRUE(shown->isVisible());
    // Expanding must go by the state from before the fold; showing all children would reveal this
    // one.
    EXPECT_FALSE(hidden->isVisible()) << "a child hidden before collapsing stays hidden";
    EXPECT_TRUE(shown->mResizable);
    EXPECT_TRUE(hidden->mResizable);
}

TEST_F(GuiWindowCtrlCollapseTest, DroppingAMiddleWindowAwaySplitsTheGroup)
{
    // A window dragged out of the middle takes those below it along, so the stack is cut just
    // above it. Of three, A is left alone and in no group, and B and C become group 0. Of four, A
    // and B stay group 0, and C and D become group 1.
    struct Case
    {
        std::vector<std::pair<std::string, std::int32_t>> stack;
        const char* dragged;
        std::int32_t titleY;
        const char* expected; // places of the stack, top first
    };
    const Case cases[] = {
        {{{"cgA", 10}, {"cgB", 110}, {"cgC", 210}}, "cgB", 115, "-1:-1 0:0 0:1"},
        {{{"cgA", 10}, {"cgB", 110}, {"cgC", 210}, {"cgD", 310}}, "cgC", 215, "0:0 0:1 1:0 1:1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dragged);
        ASSERT_NE(windows(c.stack), nullptr);
        // Each window is attached to the one above it, from the top down, so the stack has its
        // final order when the drag begins.
        for (std::size_t i = 1; i < c.stack.size(); ++i)
            Con::evaluateText(
                ("GuiWindowCtrl::attach(" + c.stack[i].first + ", " + c.stack[i - 1].first + ");").c_str());
        drag(Point2I(150, c.titleY), Point2I(650, c.titleY + 200));
        std::string got;
        for (const auto& [name, y] : c.stack)
        {
            GuiWindowCtrl* w = win(name.c_str());
            got += (got.empty() ? "" : " ") + std::to_string(w->getCollapseGroup()) + ":" +
                   std::to_string(w->getCollapseGroupNum());
        }
        EXPECT_EQ(got, c.expected);
        // The next case creates windows of the same names, so these have to go first.
        Con::evaluateText("cgParent.delete();");
    }
}

TEST_F(GuiWindowCtrlCollapseTest, AttachAppendsToTheEndOfTheTopWindowsGroup)
{
    ASSERT_NE(windows({{"cgA", 10}, {"cgX", 110}, {"cgB", 400}}), nullptr);
    Con::evaluateText("GuiWindowCtrl::attach(cgX, cgA); GuiWindowCtrl::attach(cgB, cgA);");
    // B was attached to A, yet it comes after X: a window joins at the end of the group and is not
    // put in between.
    EXPECT_EQ(places({"cgA", "cgX", "cgB"}), "0:0 0:1 0:2");

    // attachTo puts the window below the given one in the same way.
    Con::evaluateText("new GuiControl(cgOther) { extent = \"400 400\";"
                      "  new GuiWindowCtrl(cgP) { canCollapse = true; };"
                      "  new GuiWindowCtrl(cgQ) { canCollapse = true; }; };"
                      "cgQ.attachTo(cgP);");
    // This pair is group 0 again although cgA's group has that number too, because the index
    // counts within one parent.
    EXPECT_EQ(places({"cgP", "cgQ"}), "0:0 0:1");
}

TEST_F(GuiWindowCtrlCollapseTest, AttachWithMissingOrEqualWindowsChangesNothing)
{
    ASSERT_NE(windows({{"cgA", 10}}), nullptr);
    test::LogCapture capture;
    Con::evaluateText("GuiWindowCtrl::attach(cgA, cgNoSuchWindow);");
    EXPECT_TRUE(
        capture.contains(ConsoleLogEntry::Warning, "Warning: AttachWindows - could not find windows"));
    // Without this the warning of the first call would satisfy the second check.
    capture.clear();
    Con::evaluateText("GuiWindowCtrl::attach(cgNoSuchWindow, cgA);");
    EXPECT_TRUE(
        capture.contains(ConsoleLogEntry::Warning, "Warning: AttachWindows - could not find windows"));
    Con::evaluateText("GuiWindowCtrl::attach(cgA, cgA); cgA.attachTo(cgA);");
    EXPECT_EQ(places({"cgA"}), "-1:-1");
    // Attaching a window to itself must not even leave an empty group behind, so the list itself
    // is checked and not only the places.
    EXPECT_TRUE(object<GuiControl>("cgParent")->mCollapseGroups.empty());

    // Without a parent every group operation does nothing.
    Con::evaluateText("new GuiWindowCtrl(cgLoose) { canCollapse = true; }; cgLoose.setCollapseGroup(true);"
                      "cgLoose.toggleCollapseGroup(); GuiWindowCtrl::attach(cgLoose, cgA);");
    // Folding works on the parent's groups, so a window without a parent stays open even when told
    // to collapse.
    EXPECT_FALSE(win("cgLoose")->isCollapsed());
    EXPECT_EQ(places({"cgLoose", "cgA"}), "-1:-1 -1:-1");
}

TEST_F(GuiWindowCtrlCollapseTest, AShrinkingParentShrinksTheBottomWindowFirst)
{
    GuiControl* parent =
        windows({{"cgA", 0}, {"cgB", 100}, {"cgC", 200}}, "1024 400", "horizSizing = \"windowRelative\";");
    ASSERT_NE(parent, nullptr);
    Con::evaluateText("GuiWindowCtrl::attach(cgB, cgA); GuiWindowCtrl::attach(cgC, cgB);");
    (void)parent->resize(Point2I(0, 0), Point2I(1024, 250));
    // The stack ends at 300 and the parent is now 250 high, so 50 has to go. C gives all of it and
    // is down to its minimum height of 50; the two above keep their size.
    EXPECT_EQ(win("cgA")->getBounds(), RectI(100, 0, 200, 100));
    EXPECT_EQ(win("cgB")->getBounds(), RectI(100, 100, 200, 100));
    EXPECT_EQ(win("cgC")->getBounds(), RectI(100, 200, 200, 50));
}

TEST_F(GuiWindowCtrlCollapseTest, AWindowThatLeavesItsParentLeavesItsGroupAtOnce)
{
    ASSERT_NE(windows({{"cgA", 10}, {"cgB", 110}, {"cgC", 210}, {"cgD", 400}}), nullptr);
    GuiWindowCtrl* a = win("cgA");
    GuiWindowCtrl* c = win("cgC");
    Con::evaluateText("GuiWindowCtrl::attach(cgB, cgA); GuiWindowCtrl::attach(cgC, cgB);");

    // A deleted middle window: the others close ranks in one group.
    Con::evaluateText("cgB.delete();");
    // C moves up from place 2 to place 1. Had B stayed in the list, the group would hold a pointer
    // to a deleted window.
    EXPECT_EQ(places({"cgA", "cgC"}), "0:0 0:1");
    drag(Point2I(150, 15), Point2I(150, 35));
    // A is dragged down by 20 to y 30, and with its height of 100 C belongs at 130: the gap that B
    // left is closed.
    EXPECT_EQ(c->getPosition(), Point2I(100, 130)) << "the neighbour follows the drag";

    // Moved to another parent: the pair left behind dissolves.
    Con::evaluateText("new GuiControl(cgElsewhere) {}; cgElsewhere.add(cgC);");
    // Both are out of a group: C because its new parent knows nothing of the old list, A because
    // it would be alone in it.
    EXPECT_EQ(places({"cgA", "cgC"}), "-1:-1 -1:-1");
    EXPECT_EQ(listed("cgParent"), 0u);

    // The parent's deletion takes grouped windows with it cleanly.
    Con::evaluateText("GuiWindowCtrl::attach(cgD, cgA); cgA.setCollapseGroup(true); cgParent.delete();");
    // The group is folded when the parent goes, so the windows are deleted while they still refer
    // to each other through its list.
    EXPECT_EQ(Sim::lookupObject("cgA"), nullptr);
    (void)a;
}

TEST_F(GuiWindowCtrlCollapseTest, TheGroupExportsRefuseBeforeTheEngineRuns)
{
    ASSERT_NE(windows({{"cgA", 10}, {"cgB", 110}}), nullptr);
    const test::MethodExport<void(GuiWindowCtrl*, bool)> setCollapse("fnGuiWindowCtrl_setCollapseGroup");
    const test::MethodExport<void(GuiWindowCtrl*)> toggle("fnGuiWindowCtrl_toggleCollapseGroup");
    const test::MethodExport<void(GuiWindowCtrl*, GuiWindowCtrl*)> attachTo("fnGuiWindowCtrl_attachTo");
    const test::FunctionExport<void(GuiWindowCtrl*, GuiWindowCtrl*)> attach("fnGuiWindowCtrl_attach");
    // An export that was not found by its name would be called through a null pointer below.
    ASSERT_TRUE(setCollapse && toggle && attachTo && attach);
    test::LogCapture capture;
    // All four are called on windows that could be grouped and folded, so it is the refusal alone
    // that keeps them unchanged.
    setCollapse(win("cgA"), true);
    toggle(win("cgA"));
    attachTo(win("cgB"), win("cgA"));
    attach(win("cgB"), win("cgA"));
    // One capture covers all the calls, and the function's name in the message tells which of them
    // refused.
    for (const char* name : {"setCollapseGroup", "toggleCollapseGroup", "attachTo", "attach"})
        EXPECT_TRUE(capture.contains(
            ConsoleLogEntry::Error,
            std::string("EngineAPI: Engine not initialized when calling GuiWindowCtrl::") + name))
            << name;
    EXPECT_FALSE(win("cgA")->isCollapsed());
    EXPECT_EQ(places({"cgA", "cgB"}), "-1:-1 -1:-1");
}

TEST_F(GuiWindowCtrlCollapseTest, AnEdgeDragResizesTheStackOrIsRefusedBelowTheMinimum)
{
    ASSERT_NE(windows({{"cgA", 10}, {"cgB", 110}}), nullptr);
    Con::evaluateText("GuiWindowCtrl::attach(cgB, cgA);");
    GuiWindowCtrl* a = win("cgA");
    GuiWindowCtrl* b = win("cgB");
    // A's bottom edge 20 down: B moves down with it.
    drag(Point2I(200, 108), Point2I(200, 128));
    // The edge moves by 20: A grows from 100 to 120, its bottom goes from 110 to 130, and B starts
    // there with its own height unchanged.
    EXPECT_EQ(a->getBounds(), RectI(100, 10, 200, 120));
    EXPECT_EQ(b->getBounds(), RectI(100, 130, 200, 100));
    // A's right edge: the whole stack keeps one width.
    drag(Point2I(298, 60), Point2I(338, 60));
    // 40 to the right takes the width from 200 to 240, for B as well, although only A's edge was
    // held.
    EXPECT_EQ(a->getExtent().x, 240);
    EXPECT_EQ(b->getExtent().x, 240);
    // Below A's minimum height the step changes nothing.
    drag(Point2I(200, 128), Point2I(200, 48));
    // The drag asks for 120 - 80 = 40, less than the minimum of 50. The step is refused as a
    // whole, so A stays at 120 and is not cut down to 50.
    EXPECT_EQ(a->getBounds(), RectI(100, 10, 240, 120));
    EXPECT_EQ(b->getBounds(), RectI(100, 130, 240, 100));
    EXPECT_EQ(a->getCollapseGroup(), b->getCollapseGroup());
    // A refused step must not loosen the group either.
    EXPECT_EQ(b->getCollapseGroupNum(), 1);
}

TEST_F(GuiWindowCtrlCollapseTest, AWindowOfNoGroupSnapsBelowTheLastWindowOfAGroup)
{
    ASSERT_NE(windows({{"cgLa", 10}, {"cgLb", 400}}), nullptr);
    GuiWindowCtrl* b = win("cgLb");
    (void)b->resize(Point2I(500, 400), Point2I(150, 100));
    drag(Point2I(530, 405), Point2I(135, 125));
    ASSERT_EQ(places({"cgLa", "cgLb"}), "0:0 0:1");
    ASSERT_EQ(b->getPosition(), Point2I(100, 110));

    // A window that cannot collapse, dropped with its top 10 below the group's last bottom (210).
    Con::evaluateText("new GuiWindowCtrl(cgLc) { profile = WsWindowProfile; position = \"600 500\";"
                      " extent = \"200 100\"; canCollapse = false; canClose = false; canMinimize = false;"
                      " canMaximize = false; }; cgParent.add(cgLc);");
    GuiWindowCtrl* c = win("cgLc");
    ASSERT_NE(c, nullptr);
    // The window moves by (-490, -280) from (600, 500) to (110, 220), which is 10 off the group in
    // both directions.
    drag(Point2I(630, 505), Point2I(140, 225));
    EXPECT_EQ(c->getPosition(), Point2I(100, 210));
    // Snapping and joining are separate: the window lines up under the stack at (100, 210), but as
    // it cannot collapse it gets no place in the group.
    EXPECT_EQ(c->getCollapseGroup(), -1);
}
