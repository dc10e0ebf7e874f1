/*
 * Checks how three container controls place their children: a stack, a grid of equal cells and an
 * array of fixed columns. Layout needs no graphics device, so the fixture starts just the script
 * engine, the simulation and two profiles. Each test builds a container with named children from
 * script, triggers a layout by creating, resizing or refreshing it, and compares bounds written as
 * "x,y width,height". Tables reuse the same names, so a container is deleted before the next case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "gui/controls/guiDynamicCtrlArrayCtrl.h"
#include "gui/controls/guiStackCtrl.h"

namespace
{
class GuiStackAndArrayTest : public ::testing::Test
{
protected:
    GuiStackAndArrayTest()
    {
        Con::initScriptEngine();
        Sim::init();
        Con::evaluateText("new GuiControlProfile(GuiDefaultProfile);"
                          "new GuiControlProfile(GuiTooltipProfile);");
    }
    // The simulation shuts down first, while the script engine that its objects were created
    // through still runs.
    ~GuiStackAndArrayTest() override
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    static GuiControl* control(const std::string& name)
    {
        return dynamic_cast<GuiControl*>(Sim::lookupObject(name.c_str()));
    }
    // The control must exist, as the lookup is not checked for null. Bounds are relative to the
    // parent, so moving the stack itself leaves its children's text unchanged.
    static std::string rect(const std::string& name)
    {
        const RectI& r = control(name)->getBounds();
        return std::to_string(r.point.x) + "," + std::to_string(r.point.y) + " " + std::to_string(r.extent.x) +
               "," + std::to_string(r.extent.y);
    }
    static std::string eval(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }
    // Children of 20, 30 and 40 pixels along the stack.
    static std::string threeChildren()
    {
        return "new GuiControl(stA) { extent = \"10 20\"; };"
               "new GuiControl(stB) { extent = \"10 30\"; };"
               "new GuiControl(stC) { extent = \"10 40\"; };";
    }
};
} // namespace

TEST_F(GuiStackAndArrayTest, VerticalStackPlacesChildrenWithPaddingAndMargin)
{
    struct Case
    {
        const char* fields;
        const char* a;
        const char* b;
        const char* c;
        const char* stack;
    };
    // With padding 4 the children start at 0, 20 + 4 = 24 and 24 + 30 + 4 = 58, and the stack
    // becomes 58 + 40 = 98 high. A margin of 5 shifts the children and takes 10 off their width,
    // but adds only 5 to the height. Bottom to top puts the first child lowest, at 98 - 20 = 78.
    // With dynamicPos the bottom edge stays at 100 + 50 = 150, so the top moves to 150 - 98 = 52.
    const Case cases[] = {
        {"padding = 4;", "0,0 100,20", "0,24 100,30", "0,58 100,40", "0,0 100,98"},
        {"padding = 4; margin = 5;", "5,5 90,20", "5,29 90,30", "5,63 90,40", "0,0 100,103"},
        {"padding = 4; vertStacking = \"Bottom to Top\";", "0,78 100,20", "0,44 100,30", "0,0 100,40",
         "0,0 100,98"},
        // A hidden child takes no space and is not moved.
        {"padding = 4; new GuiControl(stHidden) { position = \"3 3\"; extent = \"9 9\"; visible = false; };",
         "0,0 100,20", "0,24 100,30", "0,58 100,40", "0,0 100,98"},
        {"padding = 4; dynamicPos = true; position = \"0 100\"; extent = \"100 50\";", "0,0 100,20",
         "0,24 100,30", "0,58 100,40", "0,52 100,98"},
    };
    for (const Case& c : cases)
    {
        // The case text goes before the three children, so it may hold fields and also a child of
        // its own, which then comes first in the stack.
        eval(std::string("new GuiStackControl(stStack) { extent = \"100 10\";") + c.fields + threeChildren() + "};");
        EXPECT_EQ(rect("stA"), c.a) << c.fields;
        EXPECT_EQ(rect("stB"), c.b) << c.fields;
        EXPECT_EQ(rect("stC"), c.c) << c.fields;
        EXPECT_EQ(rect("stStack"), c.stack) << c.fields;
        // stHidden exists in one case only, and rect() needs an existing control.
        if (control("stHidden"))
        {
            EXPECT_EQ(rect("stHidden"), "3,3 9,9");
        }
        control("stStack")->deleteObject();
    }
}

TEST_F(GuiStackAndArrayTest, DynamicStackingFollowsTheShapeAndSquareIsLeftAlone)
{
    eval("new GuiStackControl(stStack) { stackingType = \"Dynamic\"; extent = \"100 100\";"
         "  new GuiControl(stA) { position = \"7 7\"; extent = \"10 20\"; }; };");
    // Neither side is longer, so no direction can be chosen and the child keeps its scripted place
    // and size.
    EXPECT_EQ(rect("stA"), "7,7 10,20");
    (void)control("stStack")->setExtent(Point2I(101, 100));
    EXPECT_EQ(rect("stA"), "0,0 10,100");
    EXPECT_EQ(rect("stStack"), "0,0 16,100");
}

TEST_F(GuiStackAndArrayTest, FrozenStackMovesNothingUntilUpdateStack)
{
    // The stack is frozen before the children are added, so each keeps its scripted 3,3 and the
    // stack keeps its height of 10.
    eval("new GuiStackControl(stStack) { extent = \"100 10\"; padding = 4; };"
         "stStack.freeze(true);"
         "stStack.add(new GuiControl(stA) { position = \"3 3\"; extent = \"10 20\"; });"
         "stStack.add(new GuiControl(stB) { position = \"3 3\"; extent = \"10 30\"; });"
         "stStack.add(new GuiControl(stC) { position = \"3 3\"; extent = \"10 40\"; });");
    EXPECT_TRUE(dynamic_cast<GuiStackControl*>(control("stStack"))->isFrozen());
    eval("stStack.freeze(false);");
    EXPECT_FALSE(dynamic_cast<GuiStackControl*>(control("stStack"))->isFrozen());
    const struct
    {
        const char* control;
        const char* frozen;
        const char* stacked;
    } cases[] = {
        {"stA", "3,3 10,20", "0,0 100,20"},
        {"stB", "3,3 10,30", "0,24 100,30"},
        {"stC", "3,3 10,40", "0,58 100,40"},
        {"stStack", "0,0 100,10", "0,0 100,98"},
    };
    // Unfreezing restacks nothing either.
    for (const auto& c : cases)
        EXPECT_EQ(rect(c.control), c.frozen) << c.control;
    // Only this explicit call applies the layout that the additions would have caused: 20 + 4 + 30
    // + 4 + 40 = 98.
    eval("stStack.updateStack();");
    for (const auto& c : cases)
        EXPECT_EQ(rect(c.control), c.stacked) << c.control;
}

TEST_F(GuiStackAndArrayTest, DynamicArrayFillsRowsOrColumnsOfEqualCells)
{
    std::string children;
    for (int i = 0; i < 15; ++i)
        children += "new GuiControl(daChild" + std::to_string(i) + ") { extent = \"" +
                    (i == 3 ? "40 12" : i == 9 ? "8 20" : "30 10") + "\"; };";
    eval("new GuiDynamicCtrlArrayControl(daGrid) { extent = \"250 10\"; autoCellSize = true; colSpacing = 2;"
         " rowSpacing = 2; dynamicSize = true;" + children + "};");
    auto* grid = dynamic_cast<GuiDynamicCtrlArrayControl*>(control("daGrid"));
    // Six columns fit exactly: 6 * 40 + 5 * 2 = 250, with no spacing after the last. Fifteen
    // children then need 3 rows, and 3 * 20 + 2 * 2 = 64 is the new height.
    EXPECT_EQ(grid->getColCount(), 6);
    EXPECT_EQ(grid->getRowCount(), 3);
    EXPECT_EQ(rect("daGrid"), "0,0 250,64");
    // Child 7 is the second cell of the second row, one pitch of 42 across and one of 22 down.
    EXPECT_EQ(rect("daChild7"), "42,22 40,20");

    // Filling by columns makes the height decide: 4 rows need 86 of the 100 pixels and 5 would
    // need 108. Fifteen children in fours make 4 columns, and child 4 starts the second one.
    // dynamicSize is off, so the height stays as given.
    eval("daGrid.fillRowFirst = false; daGrid.dynamicSize = false; daGrid.resize(0, 0, 250, 100);");
    EXPECT_EQ(grid->getRowCount(), 4);
    EXPECT_EQ(grid->getColCount(), 4);
    EXPECT_EQ(rect("daChild4"), "42,0 40,20");
}

TEST_F(GuiStackAndArrayTest, DynamicArrayWithCellsThatTakeNoRoomUsesOneColumn)
{
    // The number of columns comes from dividing the width by the space a column takes. A column of
    // -10 takes none, so the count must fall back to 1 instead of coming from a zero or negative
    // divisor.
    eval("new GuiDynamicCtrlArrayControl(daGrid) { extent = \"250 100\"; colSize = -10; rowSize = 10;"
         "  new GuiControl(daA); new GuiControl(daB); };");
    auto* grid = dynamic_cast<GuiDynamicCtrlArrayControl*>(control("daGrid"));
    EXPECT_EQ(grid->getColCount(), 1);
    EXPECT_EQ(grid->getRowCount(), 2);
    // The same in the other direction: a row of 10 with spacing -10 advances by 0, so one row is
    // used and the two children become two columns.
    eval("daGrid.fillRowFirst = false; daGrid.rowSpacing = -10; daGrid.refresh();");
    EXPECT_EQ(grid->getRowCount(), 1);
    EXPECT_EQ(grid->getColCount(), 2);
}

TEST_F(GuiStackAndArrayTest, ControlArrayPlacesChildrenInFixedColumns)
{
    struct Case
    {
        const char* fields;
        std::vector<std::string> rects;
    };
    // Rows are 30 high and 32 apart. A size of -1 takes the width left over, 300 - 100 = 200,
    // without setting anything aside for the columns after it. Columns with no size listed come
    // out 8 wide and do not advance, so they share one x. With the huge column count all five
    // children stay in the first row.
    const std::vector<Case> cases = {
        {"colCount = 2; colSizes = \"100 -1\";",
         {"0,0 100,30", "100,0 200,30", "0,32 100,30", "100,32 200,30", "0,64 100,30"}},
        {"colCount = 3; colSizes = \"50 60 70\"; colSpacing = 10;",
         {"0,0 50,30", "60,0 60,30", "130,0 70,30", "0,32 50,30", "60,32 60,30"}},
        // Columns after the rest-of-width column sit at the right edge.
        {"colCount = 4; colSizes = \"100 -1 50\";",
         {"0,0 100,30", "100,0 200,30", "300,0 50,30", "300,0 8,30", "0,32 100,30"}},
        {"colCount = 2147483647; colSizes = \"40\";",
         {"0,0 40,30", "40,0 8,30", "40,0 8,30", "40,0 8,30", "40,0 8,30"}},
    };
    for (const Case& c : cases)
    {
        std::string children;
        for (int i = 0; i < 5; ++i)
            children += "new GuiControl(caChild" + std::to_string(i) + ") { position = \"1 1\"; };";
        // Each child starts at 1,1, a place no case expects, so one that was left unplaced would
        // show.
        eval(std::string("new GuiControlArrayControl(caArray) { extent = \"300 10\";") + c.fields + children +
             "};");
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(rect("caChild" + std::to_string(i)), c.rects[static_cast<std::size_t>(i)])
                << c.fields << " child " << i;
        control("caArray")->deleteObject();
    }
}

TEST_F(GuiStackAndArrayTest, ControlArrayWithoutColumnsLeavesChildrenWhereTheyAre)
{
    eval("new GuiControlArrayControl(caArray) { extent = \"300 10\";"
         "  new GuiControl(caChild) { position = \"7 9\"; }; };");
    // The result is false although the new extent is stored, as the next check shows; it must not
    // be read as a failed resize.
    EXPECT_FALSE(control("caArray")->setExtent(Point2I(200, 20)));
    EXPECT_EQ(control("caArray")->getExtent(), Point2I(200, 20));
    // The child keeps its scripted position and its default size of 64 x 64.
    EXPECT_EQ(rect("caChild"), "7,9 64,64");
}
