// The creator tree: ids, groups and items, the picked node, the expander box
// and the file-name rule.
#include <gtest/gtest.h>

#include <string>

#include "gui/guiScreenTest.h"
#include "gui/worldeditor/creator.h"

namespace
{
// Drives the creator tree both through its script methods and through mouse events on a real
// canvas. Script calls add groups and items, and the tests read back ids, names and values as
// text. Presses at points relative to the tree's global position then open groups, pick rows and
// take the mouse lock. The node ids depend on the order of the calls, counting from 1 after
// creation or a clear, so the literal ids in each test follow from the add calls before them.
class CreatorTreeTest : public test::GuiScreenTest
{
protected:
    CreatorTree* tree()
    {
        return onScreen<CreatorTree>("CtTree226",
                                     "new CreatorTree(CtTree226) { profile = GuiDefaultProfile; };");
    }
    static std::string eval(const std::string& script)
    {
        // The expression is wrapped in a return so its value comes back as text, which is why ids
        // and booleans are compared with strings such as "-1" and "1".
        return Con::evaluateText(("return " + script + ";").c_str()).getText();
    }
    static GuiInputEvent pressAt(Point2I point, std::uint8_t clicks)
    {
        GuiInputEvent event;
        // The point is in canvas coordinates, so callers add the tree's global position to the
        // offset they mean.
        event.mousePoint = point;
        event.mouseClickCount = clicks;
        return event;
    }
};

TEST_F(CreatorTreeTest, IdsGroupsAndItems)
{
    ASSERT_NE(tree(), nullptr);
    EXPECT_EQ(eval("CtTree226.getSelected()"), "-1");
    // Parent 0 stands for the root, and the first node made gets id 1.
    EXPECT_EQ(eval("CtTree226.addGroup(0, \"Shapes\", \"x\")"), "1");
    // A group whose name differs only in case is the same group: its id comes back and no node is
    // added, so the next item gets id 2.
    EXPECT_EQ(eval("CtTree226.addGroup(0, \"SHAPES\", \"\")"), "1");
    EXPECT_EQ(eval("CtTree226.addItem(1, \"Rock\", \"new TSStatic();\")"), "2");
    // Node 2 is an item, and items take no children of either kind.
    EXPECT_EQ(eval("CtTree226.addItem(2, \"Pebble\", \"\")"), "-1");
    EXPECT_EQ(eval("CtTree226.addGroup(2, \"Below\", \"\")"), "-1");
    EXPECT_EQ(eval("CtTree226.getValue(2)"), "new TSStatic();");
    // The "x" passed when the group was added does not come back; a group reads as an empty value.
    EXPECT_EQ(eval("CtTree226.getValue(1)"), "");
    EXPECT_EQ(eval("CtTree226.getName(1)"), "Shapes");
    EXPECT_EQ(eval("CtTree226.getParent(2)"), "1");
    EXPECT_EQ(eval("CtTree226.isGroup(1)"), "1");
    EXPECT_EQ(eval("CtTree226.isGroup(2)"), "0");

    struct Missing
    {
        const char* call;
        const char* result;
    };
    // The root has no parent, and an unknown id gives -1, "0" or an empty text depending on what
    // the method returns.
    for (const Missing& row : {Missing{"getParent(0)", "-1"}, Missing{"getParent(99)", "-1"},
                               Missing{"isGroup(99)", "0"}, Missing{"getName(99)", ""},
                               Missing{"getValue(99)", ""}, Missing{"addItem(99, \"a\", \"b\")", "-1"}})
        EXPECT_EQ(eval(std::string("CtTree226.") + row.call), row.result) << row.call;

    Con::evaluateText("CtTree226.clear();");
    EXPECT_EQ(eval("CtTree226.getName(1)"), "");
    // Clearing also restarts the numbering, so ids kept from before a clear may name other nodes.
    EXPECT_EQ(eval("CtTree226.addGroup(0, \"Again\", \"\")"), "1");
}

TEST_F(CreatorTreeTest, PressSelectsAndAddingClearsTheSelection)
{
    CreatorTree* t = tree();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getIndentStep(), 11);
    eval("CtTree226.addGroup(0, \"Lights\", \"\")");
    eval("CtTree226.addItem(1, \"Lamp\", \"lamp\")");
    ASSERT_EQ(t->getRowNodes().size(), 1u); // the new group is closed

    const Point2I origin = t->getGlobalPosition();
    // A double click on the expander box toggles once and selects.
    t->onMouseDown(pressAt(origin + Point2I(5, 3), 2));
    // Had each click of the double click toggled, the group would be closed again and the item's
    // row would be missing.
    EXPECT_TRUE(t->nodeById(1)->isOpen());
    EXPECT_EQ(eval("CtTree226.getSelected()"), "1");
    ASSERT_EQ(t->getRowNodes().size(), 2u);

    // y = 14 falls into the second row, and x = 30 lies past the expander box, so this picks the
    // item.
    t->onMouseDown(pressAt(origin + Point2I(30, 11 + 3), 1));
    EXPECT_EQ(eval("CtTree226.getSelected()"), "2");

    eval("CtTree226.addItem(1, \"Torch\", \"torch\")");
    EXPECT_EQ(eval("CtTree226.getSelected()"), "-1");
}

// A press that picks an item holds the mouse, so that its release, where
// the pointer carried it (over a view beside the tree), still reaches the
// tree: it lets the mouse go and runs the command once. A press beside the
// rows picks nothing and holds nothing.
TEST_F(CreatorTreeTest, APickHoldsTheMouseToItsReleaseWhichRunsTheCommand)
{
    // The command counts its runs and notes the selection at that moment, which shows that the
    // pick is already in place when the release runs it.
    CreatorTree* t = onScreen<CreatorTree>(
        "CtTree226", "$ctReleases = 0; new CreatorTree(CtTree226) { profile = GuiDefaultProfile; "
                     "command = \"$ctReleases++; $ctPicked = CtTree226.getSelected();\"; };");
    ASSERT_NE(t, nullptr);
    eval("CtTree226.addGroup(0, \"Lights\", \"\")");
    eval("CtTree226.addItem(1, \"Lamp\", \"lamp\")");
    const Point2I origin = t->getGlobalPosition();
    // This full click opens the group so the item gets a row. Its release runs the command as
    // well, which makes the first of the two counted below.
    t->onMouseDown(pressAt(origin + Point2I(5, 3), 1));
    t->onMouseUp(pressAt(origin + Point2I(5, 3), 1));
    ASSERT_EQ(t->getRowNodes().size(), 2u);
    EXPECT_EQ(mCanvas->getMouseLockControl(), nullptr) << "a click lets the mouse go";

    t->onMouseDown(pressAt(origin + Point2I(30, 11 + 3), 1));
    EXPECT_EQ(mCanvas->getMouseLockControl(), t);
    // The point lies far outside the tree. Only the mouse lock taken by the press leads the canvas
    // to hand this release to it.
    mCanvas->routeMouseUp(pressAt(Point2I(700, 500), 1));
    EXPECT_EQ(mCanvas->getMouseLockControl(), nullptr);
    EXPECT_EQ(eval("$ctReleases"), "2");
    EXPECT_EQ(eval("$ctPicked"), "2");

    // y = 55 is below the two rows that are showing.
    t->onMouseDown(pressAt(origin + Point2I(30, 5 * 11), 1));
    EXPECT_EQ(mCanvas->getMouseLockControl(), nullptr) << "no row there";
}

TEST_F(CreatorTreeTest, FileNameMatch)
{
    ASSERT_NE(tree(), nullptr);
    struct Case
    {
        const char* world;
        const char* type;
        const char* file;
        bool match;
    };
    // The file name must begin with world and type joined, here "btowr", in any case; what follows
    // is free. "btow" is too short for it, and "xtowr01" differs in its first letter.
    for (const Case& c :
         {Case{"b", "towr", "btowr01", true}, Case{"b", "towr", "BTOWR", true}, Case{"b", "towr", "b", false},
          Case{"b", "towr", "btow", false}, Case{"b", "towr", "xtowr01", false}})
        EXPECT_EQ(CreatorTree::fileNameMatch(c.world, c.type, c.file), c.match) << c.file;
    EXPECT_EQ(eval("CtTree226.fileNameMatch(\"b\", \"towr\", \"btowr01\")"), "1");
}
} // namespace
