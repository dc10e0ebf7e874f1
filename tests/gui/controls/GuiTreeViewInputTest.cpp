/*
 * Drives a tree view with synthetic mouse and key events and checks that the selection, the item
 * tree, the object groups behind it and the script callbacks all agree afterwards. Most tests
 * build the same small scene of named objects, whose names end in a tag so that lookups by name
 * find that test's own objects. Item pointers are then turned into row numbers, and rows into
 * pixel positions for the events. A drag needs press, move and release in that order, and rows
 * have to be looked up again once the tree has changed. Script functions record their calls in
 * global variables, which the tests clear before the step they check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/sim/simGroup.h"
#include "gui/controls/guiTreeViewCtrl.h"
#include "gui/treeViewScreenTest.h"
#include "support/logCapture.h"

namespace treeViewInputTest
{
using Item = GuiTreeViewCtrl::Item;

constexpr std::uint8_t kShift = 0x1;
constexpr std::uint8_t kCtrl = 0x4;
constexpr std::uint8_t kAlt = 0x10;
constexpr std::uint32_t kLeft = 15, kUp = 16, kRight = 17, kDown = 18, kDelete = 21;

/// A tree on the canvas in a 13-image skin (image i is 10 + i pixels wide and
/// 20 high), rows 20 pixels high, labels of object names only.
class GuiTreeViewInputTest : public test::TreeViewScreenTest
{
protected:
    GuiTreeViewInputTest() : TreeViewScreenTest("tvinput", "canKeyFocus = 1; ", "objectNamesOnly = 1; ") {}

    /// Scene { A { lamp, chair }, B, rug } with Scene and A open: rows
    /// Scene, A, lamp, chair, B, rug.
    SimGroup* scene(GuiTreeViewCtrl* t, const std::string& tag)
    {
        // The script returns the new group's id as text, which lookupObject resolves. With tag "Z"
        // the names are tvSceneZ, tvAZ, tvLampZ and so on.
        auto* top = dynamic_cast<SimGroup*>(Sim::lookupObject(
            eval("return new SimGroup(tvScene" + tag + ") { new SimGroup(tvA" + tag + ") { new ScriptObject(tvLamp" +
                 tag + "); new ScriptObject(tvChair" + tag + "); }; new SimGroup(tvB" + tag +
                 "); new ScriptObject(tvRug" + tag + "); };")
                .c_str()));
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and so cannot
        // be used in a function that returns a pointer.
        EXPECT_NE(top, nullptr);
        t->showObjectTree(top, true);
        // Opened from the outside in, with the rows rebuilt after each step, so A is looked up in
        // a tree that already shows Scene's members. The last rebuild puts lamp and chair among
        // the visible rows, which rowOf and labelPoint depend on.
        expand(t, "tvScene" + tag);
        t->buildVisibleTree(false);
        expand(t, "tvA" + tag);
        t->buildVisibleTree(false);
        return top;
    }
    static void expand(GuiTreeViewCtrl* t, const std::string& name)
    {
        Item* item = t->itemForObject(Sim::lookupObject(name.c_str()));
        // A failed ASSERT leaves only this helper, not the calling test, so the caller carries on
        // after the failure is recorded.
        ASSERT_NE(item, nullptr) << name;
        ASSERT_TRUE(t->setItemExpanded(item->id, true));
    }
    static Item* itemOf(GuiTreeViewCtrl* t, const std::string& name)
    {
        return t->itemForObject(Sim::lookupObject(name.c_str()));
    }
    static std::int32_t objectId(const std::string& name)
    {
        SimObject* o = Sim::lookupObject(name.c_str());
        // A missing object gives 0 instead of a crash, so a wrong name shows up as a failed
        // comparison of ids.
        return o ? static_cast<std::int32_t>(o->getId()) : 0;
    }
    // Finds the row by item identity in the current visible list. The result goes stale when items
    // move or groups open or close, and it is -1 for an item that has no row.
    static std::int32_t rowOf(GuiTreeViewCtrl* t, const Item* item)
    {
        const auto& rows = t->visibleItems();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == item)
                return static_cast<std::int32_t>(i);
        return -1;
    }
    /// A point on the label of a row, dy pixels below the row's top.
    static Point2I labelPoint(GuiTreeViewCtrl* t, std::int32_t row, std::int32_t dy = 10)
    {
        // The row is used as an index without a check, so it must come from a visible item; -1
        // from rowOf is not allowed here.
        const Item* item = t->visibleItems()[static_cast<std::size_t>(row)];
        // Object items take image 3 when open and 7 when closed, while plain items carry their own
        // image numbers. The width has to match the image in use, since each image in the skin is
        // wider than the one before.
        const std::int32_t image = item->isInspector() ? (item->isExpanded() ? 3 : 7)
                                                       : (item->isExpanded() ? item->expandedImage : item->normalImage);
        // The label starts after the indentation, the image and the icon strip; 3 more pixels land
        // inside it. A closed object item at depth 2 gives 32 + 17 + 3 = 52 plus its icon strip,
        // and row 3 with the default dy gives y = 70.
        return Point2I(item->depth * 16 + t->arrayImageWidth(image) + t->iconStripWidth(item) + 3, row * 20 + dy);
    }
    static GuiInputEvent key(std::uint32_t code, std::uint8_t modifier = 0)
    {
        GuiInputEvent e;
        e.keyCode = code;
        e.modifier = modifier;
        return e;
    }
    static void click(GuiTreeViewCtrl* t, const Point2I& at, std::uint8_t modifier = 0, std::uint8_t clicks = 1)
    {
        // Press and release share position, modifier and click count, so no movement comes between
        // them that could count as a drag.
        t->onMouseDown(event(at, modifier, clicks));
        t->onMouseUp(event(at, modifier, clicks));
    }
    static void dragFromTo(GuiTreeViewCtrl* t, const Point2I& from, const Point2I& to)
    {
        // The press takes place on the source row, and a single move jumps straight to the target.
        // The target must be farther away than the few pixels that still count as a click.
        t->onMouseDown(event(from));
        t->onMouseDragged(event(to));
        t->onMouseUp(event(to));
    }
    static std::vector<std::string> members(const char* setName)
    {
        // Lists the names in set order, so comparisons check order as well as membership. A
        // missing set gives the same empty list as a set without members, and a nameless object
        // appears as "?".
        std::vector<std::string> out;
        auto* set = dynamic_cast<SimSet*>(Sim::lookupObject(setName));
        if (set)
            for (SimObject* o : *set)
                out.push_back(o->getName() ? o->getName().c_str() : "?");
        return out;
    }
    static std::vector<std::string> selectedNames(GuiTreeViewCtrl* t)
    {
        std::vector<std::string> out;
        // Items without a live, named object fall back to their label text, so plain items can be
        // compared too. The order is that of the selection list, not of the rows.
        for (const Item* item : t->selectedItems())
            out.push_back(item->liveObject() && item->liveObject()->getName() ? item->liveObject()->getName()
                                                                              : item->getText());
        return out;
    }
};

// ---- Mouse ---------------------------------------------------------------------------------

TEST_F(GuiTreeViewInputTest, DragZonesOfATwentyPixelRow)
{
    GuiTreeViewCtrl* t = tree("tvZones");
    scene(t, "Z");
    const std::int32_t lamp = rowOf(t, itemOf(t, "tvLampZ"));
    const std::int32_t b = rowOf(t, itemOf(t, "tvBZ"));
    // Probes both sides of each border: 5 is still above and 6 is onto, 14 is still onto and 15 is
    // below. The two edge zones and the middle thus split the 20 pixels.
    struct Case
    {
        std::int32_t dy;
        GuiTreeViewCtrl::DropMode mode;
    } cases[] = {{0, GuiTreeViewCtrl::DropAbove},  {5, GuiTreeViewCtrl::DropAbove},  {6, GuiTreeViewCtrl::DropOnto},
                 {10, GuiTreeViewCtrl::DropOnto},  {14, GuiTreeViewCtrl::DropOnto},  {15, GuiTreeViewCtrl::DropBelow},
                 {19, GuiTreeViewCtrl::DropBelow}};
    for (const Case& c : cases)
    {
        t->clearSelection();
        t->addSelection(itemOf(t, "tvLampZ")->id, false, true);
        t->onMouseDown(event(labelPoint(t, lamp)));
        t->onMouseDragged(event(labelPoint(t, b, c.dy)));
        EXPECT_TRUE(t->isDragging());
        EXPECT_EQ(t->dropMode(), c.mode) << c.dy;
        // The loop sends no release, so no drop is carried out and the row numbers taken before
        // the loop still fit the next case.
        t->unlockMouse();
    }
}

TEST_F(GuiTreeViewInputTest, ShortDragIsAClickThatNarrowsTheSelection)
{
    GuiTreeViewCtrl* t = tree("tvNarrow");
    scene(t, "N");
    const std::int32_t lamp = rowOf(t, itemOf(t, "tvLampN"));
    t->addSelection(itemOf(t, "tvLampN")->id, false, true);
    t->addSelection(itemOf(t, "tvRugN")->id, false, true);
    const Point2I at = labelPoint(t, lamp);
    t->onMouseDown(event(at));
    // A press on an item that is already selected must keep the whole selection, because the press
    // could be the start of dragging both items.
    EXPECT_EQ(t->selectedCount(), 2);
    t->onMouseDragged(event(at + Point2I(4, 0)));
    // Four pixels of movement are not yet a drag. The release therefore acts as a plain click and
    // leaves just the pressed item selected, and the group's members stay in their order.
    EXPECT_FALSE(t->isDragging());
    t->onMouseUp(event(at + Point2I(4, 0)));
    EXPECT_EQ(selectedNames(t), std::vector<std::string>{"tvLampN"});
    EXPECT_EQ(members("tvAN"), (std::vector<std::string>{"tvLampN", "tvChairN"}));
}

TEST_F(GuiTreeViewInputTest, DropsMoveItemsAndObjectsOrNothing)
{
    // Each row names the item to drag, the target and the height within the target's row, then the
    // expected members of Scene and of A. The names lack the tag, which the loop adds.
    struct Case
    {
        const char* what;
        const char* selected;
        const char* target;
        std::int32_t dy;
        std::vector<std::string> scene;
        std::vector<std::string> a;
    };
    const std::vector<Case> cases = {
        // Below the last child of a group: out of the group, right after it.
        {"below last child", "tvLamp", "tvChair", 17, {"tvA", "tvLamp", "tvB", "tvRug"}, {"tvChair"}},
        // Onto a group: first child of it, object into its set.
        {"onto group", "tvRug", "tvA", 10, {"tvA", "tvB"}, {"tvRug", "tvLamp", "tvChair"}},
        // Landing last among siblings: last in the set too.
        {"below last item", "tvLamp", "tvRug", 17, {"tvA", "tvB", "tvRug", "tvLamp"}, {"tvChair"}},
        {"above the first root", "tvLamp", "tvScene", 1, {"tvA", "tvB", "tvRug"}, {"tvLamp", "tvChair"}},
        {"onto own descendant", "tvA", "tvLamp", 10, {"tvA", "tvB", "tvRug"}, {"tvLamp", "tvChair"}},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        // A new tag per case gives every case its own tree, script namespace and objects, so a
        // move made in one case cannot disturb the next.
        const std::string tag = "D" + std::to_string(n++);
        const std::string name = "tvDrop" + tag;
        GuiTreeViewCtrl* t = tree(name);
        // Appends instead of assigning, so a second call for the same drop would make the exact
        // comparison below fail.
        eval("function " + name +
             "::onReparent(%this, %a, %b, %c) { $tvReparent = $tvReparent @ %a SPC %b SPC %c @ \";\"; }");
        eval("$tvReparent = \"\";");
        scene(t, tag);
        Item* moved = itemOf(t, c.selected + tag);
        t->addSelection(moved->id, false, true);
        // Both points are worked out before the first event, while the rows are still in their
        // starting order.
        const Point2I from = labelPoint(t, rowOf(t, moved));
        const Point2I to = labelPoint(t, rowOf(t, itemOf(t, c.target + tag)), c.dy);
        dragFromTo(t, from, to);
        auto tagged = [&](std::vector<std::string> names)
        {
            for (auto& s : names)
                s += tag;
            return names;
        };
        EXPECT_EQ(members(("tvScene" + tag).c_str()), tagged(c.scene)) << c.what;
        EXPECT_EQ(members(("tvA" + tag).c_str()), tagged(c.a)) << c.what;
        // The tree's order follows the set's.
        std::vector<std::string> rows;
        // Keeps only rows directly under Scene, from top to bottom; members of A are skipped even
        // though they are visible. This catches a drop that changes the set but leaves the tree in
        // another order, or the reverse.
        for (const Item* row : t->visibleItems())
            if (row->parent && row->parent->liveObject() == Sim::lookupObject(("tvScene" + tag).c_str()))
                rows.push_back(row->liveObject()->getName().c_str());
        EXPECT_EQ(rows, tagged(c.scene)) << c.what;
        const std::string reparent = std::string(Con::getVariableText("$tvReparent"));
        // The callback gets the moved object, its old group and its new group, as object ids: here
        // lamp, A and Scene.
        if (std::string(c.what) == "below last child")
        {
            EXPECT_EQ(reparent, std::to_string(objectId("tvLamp" + tag)) + " " + std::to_string(objectId("tvA" + tag)) +
                                    " " + std::to_string(objectId("tvScene" + tag)) + ";");
        }
        // rfind with position 0 tests for a prefix. These two drops are refused, so the callback
        // must not run at all, besides nothing having moved.
        if (std::string(c.what).rfind("above", 0) == 0 || std::string(c.what).rfind("onto own", 0) == 0)
        {
            EXPECT_EQ(reparent, "") << c.what;
        }
    }
}

TEST_F(GuiTreeViewInputTest, TopLevelItemsStayWherePlainParentsReportItemIds)
{
    GuiTreeViewCtrl* t = tree("tvTopLevel");
    eval("function tvTopLevel::onReparent(%this, %a, %b, %c) { $tvTopRep = %a SPC %b SPC %c; }");
    // A parent id of 0 puts the item at the top level. These items have no object behind them,
    // which is why the callback can report only item ids for them.
    const std::int32_t one = t->insertItem(0, "one", "", "", 0, 0);
    const std::int32_t two = t->insertItem(0, "two", "", "", 0, 0);
    const std::int32_t child = t->insertItem(one, "child", "", "", 0, 0);
    // Drops need an editable tree, which opening an object for editing makes.
    ASSERT_NE(t->insertObject(0, Sim::lookupObject(eval("return new ScriptObject(tvTopObject);").c_str()), true), 0);
    // The child needs a visible row, or there would be no point to press on when it is dragged
    // later.
    ASSERT_TRUE(t->setItemExpanded(one, true));
    t->buildVisibleTree(false);
    // A top-level item dragged onto another stays at the top level.
    t->addSelection(two, false, true);
    dragFromTo(t, labelPoint(t, rowOf(t, t->itemById(two))), labelPoint(t, rowOf(t, t->itemById(one))));
    EXPECT_EQ(t->itemById(two)->parent, nullptr);
    // Although the drop hits the middle of the row, "two" ends up right after "one" instead of
    // inside it.
    EXPECT_EQ(t->itemById(one)->nextSibling, t->itemById(two));
    // A child dropped onto a plain parent reports item ids.
    eval("$tvTopRep = \"\";");
    // Without this "two" would still be selected alongside the child, and the second drag is meant
    // to move the child alone.
    t->clearSelection();
    t->addSelection(child, false, true);
    // Rows are looked up again here, since the first drag may have changed them.
    dragFromTo(t, labelPoint(t, rowOf(t, t->itemById(child))), labelPoint(t, rowOf(t, t->itemById(two))));
    EXPECT_EQ(t->itemById(child)->parent, t->itemById(two));
    EXPECT_EQ(std::string(Con::getVariableText("$tvTopRep")),
              std::to_string(child) + " " + std::to_string(one) + " " + std::to_string(two));
}

TEST_F(GuiTreeViewInputTest, ShiftCtrlRightAndDoubleClicks)
{
    GuiTreeViewCtrl* t = tree("tvClicks", "altCommand = \"$tvAlt++;\";");
    // All callbacks write to one log, so the comparison checks their order and number as well as
    // their arguments.
    eval("function tvClicks::onAddSelection(%this, %id, %last) { $tvLog = $tvLog @ \"add \" @ %id @ \" \" @ %last "
         "@ \";\"; }"
         "function tvClicks::onAddMultipleSelectionBegin(%this) { $tvLog = $tvLog @ \"begin;\"; }"
         "function tvClicks::onAddMultipleSelectionEnd(%this) { $tvLog = $tvLog @ \"end;\"; }"
         "function tvClicks::onRightMouseUp(%this, %id, %pos, %obj) { $tvLog = $tvLog @ \"right;\"; }"
         "function tvClicks::onClearSelection(%this) { $tvLog = $tvLog @ \"clear;\"; }");
    scene(t, "C");
    const std::int32_t a = rowOf(t, itemOf(t, "tvAC"));
    t->addSelection(itemOf(t, "tvAC")->id, false, true);
    eval("$tvLog = \"\";");
    // A is row 1 and already selected, so the click three rows down, on B, ranges over lamp, chair
    // and B.
    t->onMouseDown(event(labelPoint(t, a + 3), kShift));
    const std::string ids[] = {std::to_string(objectId("tvLampC")), std::to_string(objectId("tvChairC")),
                               std::to_string(objectId("tvBC"))};
    // A is not reported again because it was selected before. Only the final item carries 1 as its
    // last flag, and the begin and end calls enclose the whole range.
    EXPECT_EQ(std::string(Con::getVariableText("$tvLog")),
              "begin;add " + ids[0] + " 0;add " + ids[1] + " 0;add " + ids[2] + " 1;end;");
    // A plus the three items added.
    EXPECT_EQ(t->selectedCount(), 4);

    // Ctrl toggles one item either way.
    t->onMouseDown(event(labelPoint(t, a + 1), kCtrl));
    EXPECT_FALSE(itemOf(t, "tvLampC")->has(Item::IsSelected));
    t->onMouseDown(event(labelPoint(t, a + 1), kCtrl));
    EXPECT_TRUE(itemOf(t, "tvLampC")->has(Item::IsSelected));

    // A right click on the indentation clears without a callback.
    eval("$tvLog = \"\";");
    // Two pixels from the left edge in the lamp's row lies in its indentation, left of image and
    // label.
    const Point2I indent(2, (a + 1) * 20 + 10);
    t->onRightMouseDown(event(indent));
    t->onRightMouseUp(event(indent));
    EXPECT_EQ(t->selectedCount(), 0);
    // What stays silent is onRightMouseUp, as no "right;" is logged; the clearing itself is still
    // reported.
    EXPECT_EQ(std::string(Con::getVariableText("$tvLog")), "clear;");

    // A double click on a label runs the alternate command.
    eval("$tvAlt = 0;");
    click(t, labelPoint(t, a + 1), 0, 2);
    EXPECT_EQ(std::string(Con::getVariableText("$tvAlt")), "1");
    // The counter stays at 1, so a single click on the same label does not run the command.
    click(t, labelPoint(t, a + 1), 0, 1);
    EXPECT_EQ(std::string(Con::getVariableText("$tvAlt")), "1");
}

TEST_F(GuiTreeViewInputTest, ExpandImageClickTogglesTheGroup)
{
    GuiTreeViewCtrl* t = tree("tvToggle");
    scene(t, "T");
    Item* a = itemOf(t, "tvAT");
    const std::int32_t row = rowOf(t, a);
    // Two pixels past the indentation is inside the item's image, well short of the label.
    const Point2I image(a->depth * 16 + 2, row * 20 + 10);
    t->onMouseDown(event(image));
    t->onMouseUp(event(image));
    EXPECT_FALSE(a->isExpanded());
    t->buildVisibleTree(false);
    // Scene, A, B and rug remain once lamp and chair are hidden.
    EXPECT_EQ(t->visibleItems().size(), 4u);
    // A press on the image selects nothing.
    EXPECT_EQ(t->selectedCount(), 0);
}

TEST_F(GuiTreeViewInputTest, DropTargetsFollowTheScriptThenTheBuiltInRules)
{
    GuiTreeViewCtrl* t = tree("tvTargets", "dragToItemAllowed = 0;");
    scene(t, "G");
    Item* rug = itemOf(t, "tvRugG");
    Item* a = itemOf(t, "tvAG");
    Item* b = itemOf(t, "tvBG");
    // Built in: a childless item only with dragToItemAllowed; a set with members always.
    EXPECT_FALSE(t->checkDragTarget(rug));
    // B is a group but has no members, so it is refused just like a childless object.
    EXPECT_FALSE(t->checkDragTarget(b));
    EXPECT_TRUE(t->checkDragTarget(a));
    // A script method decides instead, given the object's id as the value.
    eval("function tvTargets::isValidDragTarget(%this, %id, %value) { $tvAsked = %value; "
         "return %value == tvRugG.getId(); }");
    EXPECT_TRUE(t->checkDragTarget(rug));
    EXPECT_EQ(std::string(Con::getVariableText("$tvAsked")), std::to_string(objectId("tvRugG")));
    // The built-in rules accepted A above; the script's answer replaces theirs instead of being
    // combined with it.
    EXPECT_FALSE(t->checkDragTarget(a));
    // The rug refused, the middle of its row drops below it, among Scene's members.
    t->addSelection(itemOf(t, "tvLampG")->id, false, true);
    // Redefining the method now allows Scene alone. The middle of the rug's row would normally
    // mean onto; with the rug refused the drop goes below it, and Scene, the parent that receives
    // the lamp, is the accepted target.
    eval("function tvTargets::isValidDragTarget(%this, %id, %value) { return %value == tvSceneG.getId(); }");
    dragFromTo(t, labelPoint(t, rowOf(t, itemOf(t, "tvLampG"))), labelPoint(t, rowOf(t, rug)));
    EXPECT_EQ(itemOf(t, "tvLampG")->parent, itemOf(t, "tvSceneG"));
    EXPECT_EQ(members("tvSceneG"), (std::vector<std::string>{"tvAG", "tvBG", "tvRugG", "tvLampG"}));
}

// ---- Keys ----------------------------------------------------------------------------------

TEST_F(GuiTreeViewInputTest, AltArrowsMoveItemsAndTheirObjects)
{
    GuiTreeViewCtrl* t = tree("tvAltKeys");
    scene(t, "K");
    t->addSelection(itemOf(t, "tvLampK")->id, false, true);
    // Lamp and chair trade places, both in the set and among the tree's siblings.
    EXPECT_TRUE(t->onKeyDown(key(kDown, kAlt)));
    EXPECT_EQ(members("tvAK"), (std::vector<std::string>{"tvChairK", "tvLampK"}));
    EXPECT_EQ(itemOf(t, "tvChairK")->nextSibling, itemOf(t, "tvLampK"));
    // Out of A, right after it.
    EXPECT_TRUE(t->onKeyDown(key(kLeft, kAlt)));
    EXPECT_EQ(itemOf(t, "tvLampK")->parent, itemOf(t, "tvSceneK"));
    EXPECT_EQ(itemOf(t, "tvAK")->nextSibling, itemOf(t, "tvLampK"));
    EXPECT_EQ(members("tvSceneK"), (std::vector<std::string>{"tvAK", "tvLampK", "tvBK", "tvRugK"}));
    EXPECT_EQ(members("tvAK"), std::vector<std::string>{"tvChairK"});
    // Back in as A's last child.
    EXPECT_TRUE(t->onKeyDown(key(kRight, kAlt)));
    EXPECT_EQ(members("tvAK"), (std::vector<std::string>{"tvChairK", "tvLampK"}));
    // A top-level item does not move.
    t->clearSelection();
    t->addSelection(itemOf(t, "tvSceneK")->id, false, true);
    // Created only now, so it captures output from the last key press and not from the setup.
    test::LogCapture log;
    // The key still counts as handled although nothing moves, and no message is logged.
    EXPECT_TRUE(t->onKeyDown(key(kDown, kAlt)));
    EXPECT_EQ(t->firstRootItem(), itemOf(t, "tvSceneK"));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(GuiTreeViewInputTest, ArrowsWalkTheStructureFilteredItemsIncluded)
{
    GuiTreeViewCtrl* t = tree("tvArrows");
    eval("function tvArrows::onKeyDown(%this, %mod, %key) { $tvKeys = $tvKeys @ %mod @ \":\" @ %key @ \";\"; }");
    const std::int32_t root = t->insertItem(0, "root", "", "", 0, 0);
    const std::int32_t apple = t->insertItem(root, "apple", "", "", 0, 0);
    const std::int32_t pear = t->insertItem(root, "pear", "", "", 0, 0);
    const std::int32_t seed = t->insertItem(apple, "seed", "", "", 0, 0);
    ASSERT_TRUE(t->setItemExpanded(root, true));
    // Only "apple" matches the filter, yet Down must still reach "pear" and Right must reach
    // "seed".
    t->setFilterText("apple");
    t->buildVisibleTree(false);
    t->addSelection(apple, false, true);
    struct Step
    {
        std::uint32_t key;
        bool handled;
        std::int32_t selected;
    } steps[] = {{kDown, true, pear}, {kUp, true, apple}, {kRight, true, apple}, {kRight, true, seed},
                 {kLeft, true, apple}, {kLeft, true, apple}, {kLeft, true, root}, {kUp, false, root}};
    eval("$tvKeys = \"\";");
    std::string expectedKeys;
    for (const Step& s : steps)
    {
        EXPECT_EQ(t->onKeyDown(key(s.key)), s.handled) << s.key;
        ASSERT_EQ(t->selectedCount(), 1);
        EXPECT_EQ(t->getSelectedItem(0), s.selected) << s.key;
        // Every press is expected in the log, including the final unhandled one. The first step
        // adds "0:18;", modifier before key code.
        expectedKeys += "0:" + std::to_string(s.key) + ";";
    }
    EXPECT_EQ(std::string(Con::getVariableText("$tvKeys")), expectedKeys);
}

TEST_F(GuiTreeViewInputTest, DeleteRemovesTheSelectionWhenAllowed)
{
    for (const bool allowed : {true, false})
    {
        const std::string tag = allowed ? "Y" : "X";
        GuiTreeViewCtrl* t = tree("tvDelete" + tag, allowed ? "" : "deleteObjectAllowed = 0;");
        scene(t, tag);
        // A SimObjectPtr becomes null when its object is deleted, so it can be tested after the
        // key press where a raw pointer would dangle.
        SimObjectPtr<SimObject> rug(Sim::lookupObject(("tvRug" + tag).c_str()));
        t->addSelection(itemOf(t, "tvRug" + tag)->id, false, true);
        (void)t->onKeyDown(key(kDelete));
        // One check covers both passes: the object must be gone when deletion is allowed and still
        // alive when it is not.
        EXPECT_EQ(rug.getPointer() == nullptr, allowed);
    }
}

TEST_F(GuiTreeViewInputTest, ShiftClickRangesFromTheMostRecentSelection)
{
    GuiTreeViewCtrl* t = tree("tvAnchor", "multipleSelections = 1;");
    scene(t, "N");
    // Rows: Scene, A, lamp, chair, B, rug. The rug is selected first, the lamp last.
    const std::int32_t lamp = rowOf(t, itemOf(t, "tvLampN"));
    t->addSelection(itemOf(t, "tvRugN")->id, false, true);
    t->addSelection(itemOf(t, "tvLampN")->id, false, true);
    // The lamp is row 2, so this hits B in row 4. Ranging from the rug in row 5 instead would add
    // only B and leave the chair unselected.
    t->onMouseDown(event(labelPoint(t, lamp + 2), kShift));
    // From the lamp down to B: the chair and B join; the rug stays as it was.
    EXPECT_TRUE(itemOf(t, "tvChairN")->has(Item::IsSelected));
    EXPECT_TRUE(itemOf(t, "tvBN")->has(Item::IsSelected));
    // Rug, lamp, chair and B; a shift click adds to the selection and does not replace it.
    EXPECT_EQ(t->selectedCount(), 4);
}

} // namespace treeViewInputTest
