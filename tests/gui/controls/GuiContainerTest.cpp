/*
 * Checks how a container places its children, either by docking them into what is left of its
 * client area or by sizing and anchoring the undocked ones. Boxes are built from script text,
 * woken, and walked once or more by hand, because a docking change only marks the container and
 * the next pre-render walk does the work. Results are compared as short "x,y w,h" texts relative
 * to the parent. Each test gets a fresh script engine and object registry, so names need to be
 * unique only within a test.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gui/controls/guiContainer.h"
#include "support/logCapture.h"

namespace
{
class GuiContainerTest : public ::testing::Test
{
protected:
    GuiContainerTest()
    {
        // The engine comes up before the object registry, and both before the script that creates
        // objects; the destructor takes them down in the opposite order. The two profiles exist
        // before any control because the controls in these tests name no profile of their own.
        Con::initScriptEngine();
        Sim::init();
        Con::evaluateText("new GuiControlProfile(GuiDefaultProfile);"
                          "new GuiControlProfile(GuiTooltipProfile);");
    }
    ~GuiContainerTest() override
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    // Gives null when the name is unknown or belongs to something that is not a container, so
    // callers pass names of containers they have just created.
    static GuiContainer* box(const char* name) { return dynamic_cast<GuiContainer*>(Sim::lookupObject(name)); }
    // Works for any control, not just containers; a box at 4,2 that is 91 wide and 10 high reads
    // "4,2 91,10".
    static std::string rect(const char* name)
    {
        const RectI& r = dynamic_cast<GuiControl*>(Sim::lookupObject(name))->getBounds();
        return std::to_string(r.point.x) + "," + std::to_string(r.point.y) + " " + std::to_string(r.extent.x) +
               "," + std::to_string(r.extent.y);
    }
    // One pre-render walk over the awake tree.
    static void walk(const char* root) { box(root)->runBeforeRender(); }
};
} // namespace

TEST_F(GuiContainerTest, DockedChildrenShareTheClientAreaInChildOrderWithClientLast)
{
    struct Case
    {
        const char* children;
    };
    // Every case must give the same three rectangles, although the order of children differs and
    // one case adds a hidden child.
    const Case cases[] = {
        {"new GuiContainer(dkTop) { docking = \"Top\"; extent = \"10 20\"; };"
         "new GuiContainer(dkLeft) { docking = \"Left\"; extent = \"50 10\"; };"
         "new GuiContainer(dkClient) { docking = \"Client\"; };"},
        {"new GuiContainer(dkClient) { docking = \"Client\"; };"
         "new GuiContainer(dkTop) { docking = \"Top\"; extent = \"10 20\"; };"
         "new GuiContainer(dkLeft) { docking = \"Left\"; extent = \"50 10\"; };"},
        // An invisible docked child takes no space.
        {"new GuiContainer(dkHidden) { docking = \"Top\"; extent = \"10 30\"; visible = false; };"
         "new GuiContainer(dkTop) { docking = \"Top\"; extent = \"10 20\"; };"
         "new GuiContainer(dkLeft) { docking = \"Left\"; extent = \"50 10\"; };"
         "new GuiContainer(dkClient) { docking = \"Client\"; };"},
    };
    for (const Case& c : cases)
    {
        Con::evaluateText((std::string("new GuiContainer(dkRoot) { extent = \"200 100\";") + c.children + "};")
                              .c_str());
        // Awakened first because the walk covers awake controls.
        box("dkRoot")->awaken();
        walk("dkRoot");
        // From 200 x 100 the top child takes the full width and 20 rows, leaving 200 x 80 at 0,20.
        // The left child takes 50 columns of that, and the client child gets the remaining 150 x
        // 80 at 50,20, even when it was added first.
        EXPECT_EQ(rect("dkTop"), "0,0 200,20") << c.children;
        EXPECT_EQ(rect("dkLeft"), "0,20 50,80") << c.children;
        EXPECT_EQ(rect("dkClient"), "50,20 150,80") << c.children;
        // The next case creates objects under the same names, so this tree has to be gone by then.
        box("dkRoot")->deleteObject();
    }
}

TEST_F(GuiContainerTest, MarginsPaddingAndTheSecondClientChild)
{
    Con::evaluateText("new GuiContainer(mgRoot) { extent = \"100 50\";"
                      "  new GuiContainer(mgTop) { docking = \"Top\"; extent = \"30 10\"; margin = \"2 3 4 5\"; };"
                      "  new GuiContainer(mgClient) { docking = \"Client\"; };"
                      "  new GuiContainer(mgSecond) { docking = \"Client\"; position = \"7 8\"; extent = \"9 9\"; };"
                      "  new GuiControl(mgPlain) { position = \"1 1\"; extent = \"20 20\"; };"
                      "};");
    box("mgRoot")->awaken();
    walk("mgRoot");
    // The margin text reads top, bottom, left, right. The child starts at x 4 and y 2, its width
    // is 100 - 4 - 5 = 91, and it uses up 2 + 10 + 3 = 15 rows.
    EXPECT_EQ(rect("mgTop"), "4,2 91,10");
    // What the top child left: (0, 15; 100, 35).
    EXPECT_EQ(rect("mgClient"), "0,15 100,35");
    // Only the first client child is docked; a second one keeps the position and extent it was
    // given, as does the plain control, which has no docking.
    EXPECT_EQ(rect("mgSecond"), "7,8 9,9");
    EXPECT_EQ(rect("mgPlain"), "1,1 20,20");

    Con::evaluateText("new GuiContainer(pdRoot) { extent = \"100 100\"; padding = \"10 10 10 10\";"
                      "  new GuiContainer(pdClient) { docking = \"Client\"; }; };");
    GuiContainer* padded = box("pdRoot");
    // Ten on each side leaves 100 - 20 = 80 both ways, and the docked client starts at the
    // padding, not at 0,0.
    EXPECT_EQ(padded->getClientRect(), RectI(10, 10, 80, 80));
    padded->awaken();
    walk("pdRoot");
    EXPECT_EQ(rect("pdClient"), "10,10 80,80");

    // Padding beyond the extent: a negative client extent, nothing docked.
    Con::evaluateText("new GuiContainer(bigRoot) { extent = \"100 100\"; padding = \"60 60 2147483647 -5\";"
                      "  new GuiContainer(bigClient) { docking = \"Client\"; position = \"3 4\"; }; };");
    // Top and bottom padding add up to 120 against a height of 100, so the client height cannot be
    // positive.
    EXPECT_LE(box("bigRoot")->getClientRect().extent.y, 0);
    box("bigRoot")->awaken();
    walk("bigRoot");
    // The position is the one from the script. No extent was given, so 64,64 is the default size,
    // untouched by docking.
    EXPECT_EQ(rect("bigClient"), "3,4 64,64");

    // Margins wider than the space left: the child gets its minimum extent.
    Con::evaluateText("new GuiContainer(wdRoot) { extent = \"50 50\";"
                      "  new GuiContainer(wdTop) { docking = \"Top\"; extent = \"10 10\"; margin = \"0 0 40 40\"; };"
                      "};");
    box("wdRoot")->awaken();
    walk("wdRoot");
    // Margins of 40 left and right would leave 50 - 80 = -30 columns. The width becomes the
    // minimum of 8 instead, while the position still honours the left margin and the height of 10
    // is kept.
    EXPECT_EQ(rect("wdTop"), "40,0 8,10");
}

TEST_F(GuiContainerTest, TallChildTakesTheRestAndLaterChildrenStay)
{
    Con::evaluateText("new GuiContainer(tlRoot) { extent = \"100 50\";"
                      "  new GuiContainer(tlTop) { docking = \"Top\"; extent = \"10 80\"; margin = \"1 1 0 0\"; };"
                      "  new GuiContainer(tlNone) { docking = \"None\"; position = \"5 5\"; extent = \"9 9\"; };"
                      "  new GuiContainer(tlClient) { docking = \"Client\"; position = \"6 6\"; extent = \"9 9\"; };"
                      "};");
    box("tlRoot")->awaken();
    walk("tlRoot");
    // The child asks for 80 rows, but 50 less its margins of 1 above and 1 below leaves 48. That
    // uses up the whole area, so the client child below finds nothing to fill and stays where it
    // was.
    EXPECT_EQ(rect("tlTop"), "0,1 100,48");
    EXPECT_EQ(rect("tlNone"), "5,5 9,9");
    EXPECT_EQ(rect("tlClient"), "6,6 9,9");
}

TEST_F(GuiContainerTest, ADockingChangeIsDeferredAndSettlesInTwoWalks)
{
    Con::evaluateText("new GuiContainer(stRoot) { extent = \"200 100\";"
                      "  new GuiContainer(stKid) { extent = \"30 30\"; position = \"5 5\";"
                      "    new GuiContainer(stInner) { docking = \"Client\"; }; }; };");
    GuiContainer* root = box("stRoot");
    GuiContainer* kid = box("stKid");
    root->awaken();
    // Creation and waking leave layout marks behind. Two walks clear them, so the later checks see
    // marks caused by the docking change alone.
    walk("stRoot");
    walk("stRoot");
    EXPECT_EQ(rect("stKid"), "5,5 30,30");
    EXPECT_EQ(rect("stInner"), "0,0 30,30");
    EXPECT_EQ(root->getUpdateLayout(), 0u);

    // Writing the field only marks; the first walk docks the child, whose own
    // resize lays out its children and marks the parent again.
    Con::evaluateText("stKid.docking = \"Left\";");
    EXPECT_EQ(rect("stKid"), "5,5 30,30");
    walk("stRoot");
    EXPECT_EQ(rect("stKid"), "0,0 30,100");
    EXPECT_EQ(rect("stInner"), "0,0 30,100");
    // Being resized by its parent marked the child again after the first walk; the second walk
    // clears it, and a third must change nothing.
    EXPECT_NE(kid->getUpdateLayout(), 0u);
    walk("stRoot");
    EXPECT_EQ(kid->getUpdateLayout(), 0u);
    EXPECT_EQ(root->getUpdateLayout(), 0u);
    walk("stRoot");
    EXPECT_EQ(rect("stKid"), "0,0 30,100");

    // A resize of the container itself lays out at once; a pure move does not.
    (void)root->resize(Point2I(0, 0), Point2I(300, 120));
    // No walk comes between the resize and this check: the child already has the new height of
    // 120.
    EXPECT_EQ(rect("stKid"), "0,0 30,120");
    (void)kid->setLeft(40);
    EXPECT_EQ(rect("stInner"), "0,0 30,120");
}

TEST_F(GuiContainerTest, DockingFieldTextsAndGlobals)
{
    Con::evaluateText("new GuiContainer(dfBox);");
    EXPECT_STREQ(Con::evaluateText("return dfBox.docking;").getText(), "");
    EXPECT_EQ(box("dfBox")->getDockingField(), Docking::dockInvalid);
    Con::evaluateText("dfBox.docking = \"Top\";");
    EXPECT_STREQ(Con::evaluateText("return dfBox.docking;").getText(), "Top");
    EXPECT_NE(box("dfBox")->getUpdateLayout() & GuiContainer::updateParent, 0u);
    // A text naming no mode is not docked and follows the sizing modes.
    Con::evaluateText("dfBox.docking = \"Diagonal\";");
    EXPECT_EQ(box("dfBox")->getDocking(), Docking::dockInvalid);
    // The modes are separate powers of two, so several can be tested with one mask.
    EXPECT_STREQ(Con::evaluateText("return $DOCKING_NONE SPC $DOCKING_CLIENT SPC $DOCKING_TOP SPC "
                                   "$DOCKING_BOTTOM SPC $DOCKING_LEFT SPC $DOCKING_RIGHT;")
                     .getText(),
                 "1 2 4 8 16 32");
    // One text fills what it names; two separate values are refused whole.
    Con::evaluateText("dfBox.margin = \"1 2\";");
    // The text sets top to 1 and bottom to 2, and the sides it leaves out become 0. The members
    // are not stored in the order of the text: top and bottom are the second and third.
    EXPECT_EQ(box("dfBox")->getMargin(), (RectSpacingI{0, 1, 2, 0}));
    RectSpacingI spacing{5, 6, 7, 8};
    const char* two[] = {"1", "2"};
    test::LogCapture log;
    // The count of 2 passes the numbers as separate values, which is neither four values nor one
    // text. The old spacing must survive whole, with no member half written.
    Con::setTypedValue(TypeRectSpacingI, &spacing, 0, 2, two);
    EXPECT_TRUE(log.contains("RectSpacingI must be set as { t, b, l, r } or \"t b l r\""));
    EXPECT_EQ(spacing, (RectSpacingI{5, 6, 7, 8}));
}

TEST_F(GuiContainerTest, UndockedChildrenFollowTheirSizingAndAnchors)
{
    Con::evaluateText("new GuiContainer(szRoot) { extent = \"100 100\";"
                      "  new GuiContainer(szKid) { position = \"10 10\"; extent = \"20 20\"; horizSizing = \"width\"; };"
                      "  new GuiContainer(szDiag) { position = \"10 40\"; extent = \"20 20\"; horizSizing = \"width\";"
                      "    docking = \"Diagonal\"; }; };");
    (void)box("szRoot")->resize(Point2I(0, 0), Point2I(150, 100));
    // The parent grows by 50 columns, so a child with "width" sizing goes from 20 to 70. The
    // resize does this at once, without a walk, and an unknown docking name behaves the same.
    EXPECT_EQ(rect("szKid"), "10,10 70,20");
    EXPECT_EQ(rect("szDiag"), "10,40 70,20");

    struct Case
    {
        bool left;
        bool right;
        const char* after;
        bool resized;
    };
    // With a parent change of 10 columns, the left anchor alone changes nothing, both anchors
    // stretch the width from 20 to 30, and the right anchor alone moves the box from x 10 to 20.
    // The flag tells whether anything changed.
    const Case cases[] = {
        {true, false, "10,10 20,20", false},
        {true, true, "10,10 30,20", true},
        {false, true, "20,10 20,20", true},
    };
    for (const Case& c : cases)
    {
        Con::evaluateText("new GuiContainer(anBox) { position = \"10 10\"; extent = \"20 20\"; };");
        GuiContainer* anchored = box("anBox");
        anchored->setAnchors(true, false, c.left, c.right);
        EXPECT_EQ(anchored->anchorControl(anchored, Point2I(10, 0)), c.resized);
        EXPECT_EQ(rect("anBox"), c.after);
        // Below the minimum extent nothing changes, not even the position.
        anchored->setAnchors(false, true, true, true);
        // A width of 20 or 30 less 100 is negative, so the whole call is refused and the 3 rows of
        // vertical change are dropped with it.
        EXPECT_FALSE(anchored->anchorControl(anchored, Point2I(-100, 3)));
        EXPECT_EQ(rect("anBox"), c.after);
        anchored->deleteObject();
    }
    Con::evaluateText("new GuiContainer(anDocked) { docking = \"Top\"; }; new GuiControl(anPlain);");
    // Anchors apply to undocked containers: a docked one is refused, and so is a control that is
    // not a container.
    EXPECT_FALSE(box("anDocked")->anchorControl(box("anDocked"), Point2I(10, 0)));
    EXPECT_FALSE(box("anDocked")->anchorControl(dynamic_cast<GuiControl*>(Sim::lookupObject("anPlain")),
                                                Point2I(10, 0)));
}
