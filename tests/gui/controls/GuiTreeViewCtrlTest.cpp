/*
 * Exercises GuiTreeViewCtrl from its record table up to its script callbacks and exported
 * functions. Tests create a named tree by script, insert plain or object items, bring the row list
 * up to date with buildVisibleTree or beforeRender, and compare labels, links, callbacks or log
 * lines with expected values. Records, visible rows, selected items and selected ids are separate
 * state, and many checks are about keeping them in step. Ids start at 1 in a fresh tree, so the
 * order of insertions decides the ids a test expects. The last test applies random edits and has
 * expectSound check the structure after each step.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simGroup.h"
#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gui/controls/guiTreeViewCtrl.h"
#include "gui/guiScreenTest.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace treeViewTest
{
using Item = GuiTreeViewCtrl::Item;

class GuiTreeViewCtrlTest : public test::GuiScreenTest
{
protected:
    // Builds the tree through script rather than with new, so that it is registered under its
    // name. Callback tests rely on this: a function such as tvTip::GetTooltipScriptObject is
    // reached through the tree's name. The fields text is pasted into the object's body, so each
    // assignment in it needs its own semicolon.
    GuiTreeViewCtrl* tree(const char* name, const std::string& fields = "")
    {
        eval("new GuiTreeViewCtrl(" + std::string(name) + ") {" + fields + "};");
        return object<GuiTreeViewCtrl>(name);
    }
    static std::string eval(const std::string& script) { return Con::evaluateText(script.c_str()).getText(); }
    // Composes into a fixed buffer, so a label of 256 characters or more would come back cut.
    static std::string label(const Item* item)
    {
        char buffer[256];
        item->composeLabel(buffer, sizeof(buffer));
        return buffer;
    }
    // Reads the list left by the last build and does not build itself, so a caller must first run
    // buildVisibleTree or beforeRender to see its edits. A row reads as label@depth: "lamp@2" is
    // an item two levels below the top.
    static std::vector<std::string> rows(const GuiTreeViewCtrl& t)
    {
        std::vector<std::string> out;
        for (const Item* item : t.visibleItems())
            out.push_back(label(item) + "@" + std::to_string(item->depth));
        return out;
    }
    // The script must return the new object; its id or name is looked up again. The result is null
    // if the object is not a SimGroup.
    static SimGroup* group(const char* script)
    {
        return dynamic_cast<SimGroup*>(Sim::lookupObject(Con::evaluateText(script).getText()));
    }
    static std::int32_t id(const SimObject* o) { return static_cast<std::int32_t>(o->getId()); }
};

/// The tree's top-level list as the head sortSiblings relinks.
struct TreeSortHead
{
    GuiTreeViewCtrl* tree;
    Item* head = nullptr;
    // Reads the first root again on each call, since an earlier sort may have put another item in
    // front. The reference handed out is to this struct's copy, not to the tree's own pointer, so
    // a test that then reads firstRootItem also checks that the sort updated the tree.
    Item*& get()
    {
        head = tree->firstRootItem();
        return head;
    }
};

// ---- Items -------------------------------------------------------------------------------

TEST_F(GuiTreeViewCtrlTest, ReleasedIdIsReusedBeforeTheTableGrows)
{
    GuiTreeViewCtrl* t = tree("tvReuse");
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(t->insertItem(0, ("n" + std::to_string(i)).c_str(), "", "", 0, 0), i);
    t->itemById(5)->tooltip = "kept";
    ASSERT_TRUE(t->removeItem(5, false));
    EXPECT_EQ(t->itemById(5), nullptr);
    EXPECT_EQ(t->getItemCount(), 5);
    EXPECT_EQ(t->insertItem(1, "again", "", "", 0, 0), 5);
    // The reused record keeps the tooltip of its last use.
    EXPECT_EQ(std::string(t->itemById(5)->tooltip.c_str()), "kept");
    // Id 5 has been taken again and no released id is left, so the table grows past 6 to 7.
    EXPECT_EQ(t->insertItem(0, "next", "", "", 0, 0), 7);
}

TEST_F(GuiTreeViewCtrlTest, ARemovedSubtreeGivesItsIdsBackChildrenAndLaterSiblingsFirst)
{
    GuiTreeViewCtrl* t = tree("tvFreeOrder");
    // 1 holds 2 (with 3 and 4) and 5.
    ASSERT_EQ(t->insertItem(0, "r", "", "", 0, 0), 1);
    ASSERT_EQ(t->insertItem(1, "a", "", "", 0, 0), 2);
    ASSERT_EQ(t->insertItem(2, "a1", "", "", 0, 0), 3);
    ASSERT_EQ(t->insertItem(2, "a2", "", "", 0, 0), 4);
    ASSERT_EQ(t->insertItem(1, "b", "", "", 0, 0), 5);
    // Each record goes after its children and its later siblings. From 1 the walk goes down to 2
    // and then 3; 3 has the later sibling 4, so 4 goes first, then 3. Next comes 5, the later
    // sibling of 2, then 2 itself and finally 1.
    ASSERT_TRUE(t->removeItem(1, false));
    // Released 4, 3, 5, 2, 1: the last released comes back first.
    for (std::int32_t id : {1, 2, 5, 3, 4})
        EXPECT_EQ(t->insertItem(0, "again", "", "", 0, 0), id);
}

TEST_F(GuiTreeViewCtrlTest, FullTableRefusesTheNextRecord)
{
    GuiTreeViewCtrl* t = tree("tvFull");
    // A chain, so that each insert finds its parent's child list empty.
    for (int i = 0; i < GuiTreeViewCtrl::MaxRecords; ++i)
        ASSERT_EQ(t->insertItem(i, "x", "", "", 0, 0), i + 1);
    EXPECT_EQ(t->itemById(GuiTreeViewCtrl::MaxRecords)->id, GuiTreeViewCtrl::MaxRecords);
    test::LogCapture log;
    // A full table answers with id 0, which no item has, and logs one line for each refused call.
    // Plain and object items draw on the same table, so both kinds of insert fail.
    EXPECT_EQ(t->insertItem(0, "y", "", "", 0, 0), 0);
    EXPECT_EQ(t->insertObject(0, t, false), 0);
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(t->getItemCount(), GuiTreeViewCtrl::MaxRecords);
    // A released record is still there to take.
    ASSERT_TRUE(t->removeItem(GuiTreeViewCtrl::MaxRecords, false));
    EXPECT_EQ(t->insertItem(1, "z", "", "", 0, 0), GuiTreeViewCtrl::MaxRecords);
}

TEST_F(GuiTreeViewCtrlTest, DeepestChainIsListedSortedAndReleased)
{
    GuiTreeViewCtrl* t = tree("tvChain");
    for (int i = 0; i < GuiTreeViewCtrl::MaxRecords; ++i)
        ASSERT_EQ(t->insertItem(i, "x", "", "", 0, 0), i + 1);
    // Opening the last item opens all its ancestors, so one call makes the whole chain eligible
    // for listing.
    ASSERT_TRUE(t->setItemExpanded(GuiTreeViewCtrl::MaxRecords, true));
    // Each label is "x", so the filter keeps all rows while still being applied at each level of
    // the chain.
    t->setFilterText("x");
    t->buildVisibleTree(false);
    EXPECT_EQ(t->visibleItems().size(), static_cast<std::size_t>(GuiTreeViewCtrl::MaxRecords));
    // Depth counts from 0 at the top level, so the last of MaxRecords nested items is at
    // MaxRecords - 1.
    EXPECT_EQ(t->visibleItems().back()->depth, GuiTreeViewCtrl::MaxRecords - 1);
    Item* head = t->firstRootItem();
    t->sortSiblings(head, true, true, true);
    // Removing the top item takes the whole chain with it, which is why the count drops straight
    // to 0.
    ASSERT_TRUE(t->removeItem(1, false));
    EXPECT_EQ(t->getItemCount(), 0);
}

TEST_F(GuiTreeViewCtrlTest, ObjectLabelsFollowTheirFlags)
{
    GuiTreeViewCtrl* t = tree("tvLabels");
    SimObject* door =
        Sim::lookupObject(eval("return new ScriptObject() { internalName = \"door\"; };").c_str());
    SimObject* named = Sim::lookupObject(eval("return new ScriptObject(tvLamp);").c_str());
    ASSERT_TRUE(door && named);
    const std::string d = std::to_string(id(door));
    const std::string n = std::to_string(id(named));
    // Expected labels by flag set. The default form is the id, a colon and the class, then " -
    // name" for a named object and " [internal name]" where there is one. LabelClassForUnnamed
    // puts the class where the missing name would stand, without a separator, hence the doubled
    // ScriptObject. If the chosen parts yield nothing, the label is "(none)".
    struct Case
    {
        SimObject* object;
        std::uint32_t flags;
        std::string expected;
    } cases[] = {
        {door, Item::LabelDefault, d + ": ScriptObject [door]"},
        {door, Item::LabelDefault | Item::LabelClassForUnnamed, d + ": ScriptObjectScriptObject [door]"},
        {named, Item::LabelDefault, n + ": ScriptObject - tvLamp"},
        {named, Item::LabelInternalName, "(none)"},
        {door, Item::LabelInternalName, "door"},
        {door, Item::LabelObjectName, "(none)"},
        {door, Item::LabelObjectName | Item::LabelClassForUnnamed, "ScriptObject"},
        {named, Item::LabelObjectName, "tvLamp"},
        {named, Item::LabelClassName | Item::LabelInternalName, "ScriptObject"},
    };
    Item* item = t->itemById(t->insertObject(0, door, false));
    ASSERT_NE(item, nullptr);
    for (const Case& c : cases)
    {
        item->setObject(c.object);
        // The mask 0x7C00 covers bits 10 to 14, which hold the label choice. Clearing them first
        // keeps one case's flags out of the next, while the other bits, including the one that
        // marks an object item, stay as they are.
        item->flags = (item->flags & ~0x7C00u) | c.flags;
        EXPECT_EQ(label(item), c.expected);
        // The length is computed separately from the text, so both must follow the same rules. It
        // leaves out the terminating zero.
        EXPECT_EQ(item->labelLength(), c.expected.size()) << c.expected;
    }
    // A cut label stays within its buffer.
    char small[5];
    item->setObject(door);
    item->flags = (item->flags & ~0x7C00u) | Item::LabelDefault;
    item->composeLabel(small, sizeof(small));
    // Five bytes leave room for four characters and the terminating zero.
    EXPECT_EQ(std::string(small), (d + ": ").substr(0, 4));
}

// The VirtualParent flag alone makes a plain item a parent. For an object item that shows a set,
// isParent also depends on the set having members at that moment, so the answer changes as soon as
// a member is added, without a rebuild of the tree.
TEST_F(GuiTreeViewCtrlTest, VirtualParentOfAnEmptySetIsNoParent)
{
    GuiTreeViewCtrl* t = tree("tvParent");
    SimGroup* empty = group("return new SimGroup();");
    Item* setItem = t->itemById(t->insertObject(0, empty, false));
    Item* plain = t->itemById(t->insertItem(0, "plain", "", "", 0, 0));
    ASSERT_TRUE(setItem && plain);
    EXPECT_TRUE(setItem->has(Item::VirtualParent));
    EXPECT_FALSE(setItem->isParent());
    plain->setVirtualParent(true);
    EXPECT_TRUE(plain->isParent());
    eval("new ScriptObject(tvParentMember);");
    empty->addObject(Sim::lookupObject("tvParentMember"));
    EXPECT_TRUE(setItem->isParent());
}

TEST_F(GuiTreeViewCtrlTest, WrongKindOperationsLogAndChangeNothing)
{
    GuiTreeViewCtrl* t = tree("tvKinds");
    // The three padding items bring the plain item to id 4 and the object item to id 5, the
    // numbers that the expected messages contain.
    for (int i = 0; i < 3; ++i)
        t->insertItem(0, "pad", "", "", 0, 0);
    const std::int32_t plainId = t->insertItem(0, "a", "v", "", 1, 2);
    const std::int32_t objectId = t->insertObject(0, t, false);
    ASSERT_EQ(plainId, 4);
    ASSERT_EQ(objectId, 5);
    Item* plain = t->itemById(plainId);
    Item* inspector = t->itemById(objectId);
    test::LogCapture log;
    EXPECT_EQ(plain->getObject(), nullptr);
    EXPECT_EQ(inspector->getText(), nullptr);
    EXPECT_EQ(inspector->getValue(), nullptr);
    EXPECT_EQ(inspector->getNormalImage(), 0);
    EXPECT_EQ(inspector->getExpandedImage(), 0);
    inspector->setText(StringTable::get().insert("x"));
    inspector->setNormalImage(-3);
    plain->setObject(t);
    // Clearing the object of an object item is allowed, so this call logs nothing and has no entry
    // in the expected list.
    inspector->setObject(nullptr);
    const std::vector<std::string> expected = {
        "Tried to get the object for item 4, which is not InspectorData!",
        "Tried to get the text for item 5, which is InspectorData!",
        "Tried to get the value for item 5, which is InspectorData!",
        "Tried to get the normal image for item 5, which is InspectorData!",
        "Tried to get the expanded image for item 5, which is InspectorData!",
        "Tried to set text for item 5, which is InspectorData!",
        "Tried to set normal image -3 for item 5, which is InspectorData!",
        "Tried to set the object for item 4, which is not InspectorData!",
    };
    // Must be an assertion that stops the test: the loop below indexes the captured lines by the
    // expected count.
    ASSERT_EQ(log.lines().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(log.lines()[i].level, ConsoleLogEntry::Error);
        EXPECT_EQ(log.lines()[i].text, expected[i]);
    }
    // The refused calls left the plain item's image at the 1 it was inserted with. The inspector's
    // null object, in contrast, comes from the permitted setObject(nullptr) above.
    EXPECT_EQ(plain->getNormalImage(), 1);
    EXPECT_EQ(plain->getObject(), nullptr);
    EXPECT_EQ(inspector->getObject(), nullptr);
}

TEST_F(GuiTreeViewCtrlTest, SortUsesNaturalOrderWithOrWithoutCase)
{
    GuiTreeViewCtrl* t = tree("tvSort");
    for (const char* text : {"item10", "item2", "Item3"})
        t->insertItem(0, text, "", "", 0, 0);
    auto roots = [&]
    {
        std::string out;
        for (const Item* item = t->firstRootItem(); item; item = item->nextSibling)
            out += label(item) + " ";
        return out;
    };
    TreeSortHead head{t};
    t->sortSiblings(head.get(), true, false, false);
    EXPECT_EQ(roots(), "Item3 item2 item10 ");
    t->sortSiblings(head.get(), false, false, false);
    EXPECT_EQ(roots(), "item2 Item3 item10 ");
    // Relinking must also clear the back link of the new first item, or a walk backwards would run
    // on past the head of the list.
    EXPECT_EQ(t->firstRootItem()->prevSibling, nullptr);
}

TEST_F(GuiTreeViewCtrlTest, InspectorTooltipAsksTheClassMethod)
{
    // The method's name is GetTooltip followed by the class of the object shown. ScriptObject has
    // such a method here and SimGroup has none, so the group's tooltip below is its label alone,
    // with no second line.
    eval("function tvTip::GetTooltipScriptObject(%this, %id) { return \"tip of \" @ %id.getName(); }");
    // With ids and class names switched off the label is just the object's name, which keeps the
    // expected tooltip free of an id known only at run time.
    GuiTreeViewCtrl* t = tree("tvTip", "showObjectIds = false; showClassNames = false;");
    SimObject* o = Sim::lookupObject(eval("return new ScriptObject(tvTipped);").c_str());
    Item* objectItem = t->itemById(t->insertObject(0, o, false));
    Item* groupItem = t->itemById(t->insertObject(0, group("return new SimGroup(tvTipGroup);"), false));
    char buffer[2048];
    EXPECT_TRUE(objectItem->hasTooltipMethod());
    objectItem->composeInspectorTooltip(buffer);
    EXPECT_EQ(std::string(buffer), "tvTipped\ntip of tvTipped");
    EXPECT_FALSE(groupItem->hasTooltipMethod());
    groupItem->composeInspectorTooltip(buffer);
    EXPECT_EQ(std::string(buffer), "tvTipGroup");
}

// The presets are fields of the tree that choose the label flags for inserted objects. When both
// are on, the object name wins. Setting internalNamesOnly to 0 leaves the default label in place.
TEST_F(GuiTreeViewCtrlTest, NamePresetsChooseTheLabelParts)
{
    struct Case
    {
        const char* fields;
        const char* expected;
    } cases[] = {
        {"internalNamesOnly = true;", "door"},
        {"objectNamesOnly = 1;", "tvPresetDoor"},
        {"internalNamesOnly = true; objectNamesOnly = true;", "tvPresetDoor"},
        {"internalNamesOnly = 0;", "ScriptObject - tvPresetDoor [door]"},
    };
    SimObject* door =
        Sim::lookupObject(eval("return new ScriptObject(tvPresetDoor) { internalName = door; };").c_str());
    int n = 0;
    for (const Case& c : cases)
    {
        // Each case gets a tree with its own name, so no case sees the fields of another.
        const std::string name = "tvPreset" + std::to_string(n++);
        GuiTreeViewCtrl* t = tree(name.c_str(), c.fields);
        std::string expected = c.expected;
        // Only the default label contains the object's id, which is not known when the table is
        // written, so it is put in front here.
        if (expected.rfind("ScriptObject", 0) == 0)
            expected = std::to_string(id(door)) + ": " + expected;
        EXPECT_EQ(label(t->itemById(t->insertObject(0, door, false))), expected) << c.fields;
    }
}

// ---- Control -----------------------------------------------------------------------------

TEST_F(GuiTreeViewCtrlTest, InsertMarksARebuildOnlyUnderAnExpandedParent)
{
    GuiTreeViewCtrl* t = tree("tvRebuild");
    const std::int32_t root = t->insertItem(0, "root", "", "", 0, 0);
    t->buildVisibleTree(false);
    EXPECT_FALSE(t->isRebuildPending());
    // The parent is closed, so the new item cannot appear among the rows and the present list
    // stays correct.
    t->insertItem(root, "hidden", "", "", 0, 0);
    EXPECT_FALSE(t->isRebuildPending());
    ASSERT_TRUE(t->setItemExpanded(root, true));
    // Expanding does not mark a rebuild by itself. The row list is out of date from here until
    // buildVisibleTree runs, and code that needs the new rows has to ask for the build.
    EXPECT_FALSE(t->isRebuildPending());
    t->insertItem(root, "shown", "", "", 0, 0);
    EXPECT_TRUE(t->isRebuildPending());
    t->buildVisibleTree(false);
    EXPECT_EQ(rows(*t), (std::vector<std::string>{"root@0", "hidden@1", "shown@1"}));
}

TEST_F(GuiTreeViewCtrlTest, RemovingIdZeroEmptiesTheTreeAndKeepsSelectedIds)
{
    GuiTreeViewCtrl* t = tree("tvRemoveAll");
    const std::int32_t a = t->insertItem(0, "a", "", "", 0, 0);
    t->insertItem(a, "b", "", "", 0, 0);
    t->addSelection(a, false, true);
    t->buildVisibleTree(false);
    // Id 0 stands for the whole tree. The records, the rows and the selected items go, but the
    // selected ids are kept.
    ASSERT_TRUE(t->removeItem(0, false));
    EXPECT_EQ(t->getItemCount(), 0);
    EXPECT_EQ(t->firstRootItem(), nullptr);
    EXPECT_TRUE(t->visibleItems().empty());
    EXPECT_EQ(t->selectedCount(), 0);
    EXPECT_EQ(t->selectedIds(), std::vector<std::int32_t>{a});
    // The kept id selects the item that comes back with it.
    EXPECT_EQ(t->insertItem(0, "again", "", "", 0, 0), a);
    // The build is what turns a kept id back into a selected item; the insertion alone has not
    // been checked to do so.
    t->buildVisibleTree(false);
    EXPECT_TRUE(t->isItemSelected(a));
}

TEST_F(GuiTreeViewCtrlTest, FilterAndHiddenRootChooseTheRows)
{
    GuiTreeViewCtrl* t = tree("tvFilter");
    const std::int32_t root = t->insertItem(0, "root", "", "", 0, 0);
    const std::int32_t room = t->insertItem(root, "room", "", "", 0, 0);
    t->insertItem(room, "lamp", "", "", 0, 0);
    t->insertItem(root, "table", "", "", 0, 0);
    // The filter ignores case. It also lists a match whose ancestors are closed and do not match:
    // "lamp" appears alone and keeps its true depth of 2.
    t->setFilterText("LAMP");
    t->buildVisibleTree(false);
    EXPECT_EQ(rows(*t), std::vector<std::string>{"lamp@2"});
    t->clearFilterText();
    t->buildVisibleTree(false);
    EXPECT_EQ(rows(*t), std::vector<std::string>{"root@0"});
    // With the root hidden its children are listed even though it was never expanded. They keep
    // depth 1, so hiding the root does not shift the depths.
    eval("tvFilter.showRoot = false;");
    t->buildVisibleTree(false);
    EXPECT_EQ(rows(*t), (std::vector<std::string>{"room@1", "table@1"}));
}

// Moving up and moving down treat top-level items differently. Moving up is refused for a first
// child and for any top-level item tried here, even top2, which has a sibling before it. Moving
// down works at the top level and fails only for lack of a next sibling.
TEST_F(GuiTreeViewCtrlTest, MovesKeepTheLinksAndRefuseTheImpossible)
{
    GuiTreeViewCtrl* t = tree("tvMove");
    const std::int32_t top1 = t->insertItem(0, "top1", "", "", 0, 0);
    const std::int32_t top2 = t->insertItem(0, "top2", "", "", 0, 0);
    const std::int32_t c1 = t->insertItem(top1, "c1", "", "", 0, 0);
    const std::int32_t c2 = t->insertItem(top1, "c2", "", "", 0, 0);
    test::LogCapture log;
    t->moveItemUp(c1);
    t->moveItemUp(top2);
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "GuiTreeViewCtrl::moveItemUp: Unable to move item up, bad data!"));
    EXPECT_EQ(t->itemById(top1)->firstChild->id, c1);
    t->moveItemUp(c2);
    // Swapping the first two children must update the parent's firstChild as well as the links
    // between the siblings.
    EXPECT_EQ(t->itemById(top1)->firstChild->id, c2);
    EXPECT_EQ(t->itemById(c1)->prevSibling->id, c2);
    // A top-level item moving down hands the first place to its sibling.
    t->moveItemDown(top1);
    EXPECT_EQ(t->firstRootItem()->id, top2);
    EXPECT_EQ(t->firstRootItem()->prevSibling, nullptr);
    EXPECT_EQ(t->firstRootItem()->nextSibling->id, top1);
    t->moveItemDown(top1);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "GuiTreeViewCtrl::moveItemDown: no next sibling?"));
}

TEST_F(GuiTreeViewCtrlTest, ExpandingADeepItemOpensItsAncestors)
{
    GuiTreeViewCtrl* t = tree("tvExpand");
    const std::int32_t a = t->insertItem(0, "a", "", "", 0, 0);
    const std::int32_t b = t->insertItem(a, "b", "", "", 0, 0);
    const std::int32_t c = t->insertItem(b, "c", "", "", 0, 0);
    ASSERT_TRUE(t->setItemExpanded(c, true));
    EXPECT_TRUE(t->itemById(a)->isExpanded() && t->itemById(b)->isExpanded());
    // Closing touches only the item named: a above it and c below it keep their state, so opening
    // b again would show c still open.
    ASSERT_TRUE(t->setItemExpanded(b, false));
    EXPECT_TRUE(t->itemById(a)->isExpanded() && t->itemById(c)->isExpanded());
    EXPECT_FALSE(t->itemById(b)->isExpanded());
}

TEST_F(GuiTreeViewCtrlTest, IconListSetsAndClearsByPosition)
{
    test::MountedFolder folder("tvicons");
    // A real image is encoded in memory and written into the mounted folder, so loading runs
    // through the ordinary file path.
    GBitmap bitmap(4, 4, false, GFXFormatR8G8B8A8);
    bitmap.fill(ColorI(10, 20, 30, 255));
    MemStream stream(4096);
    ASSERT_TRUE(bitmap.writeBitmap("png", stream));
    const std::string png(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
    folder.write("a.png", png);
    folder.write("bad.png", "not an image");
    GuiTreeViewCtrl* t = tree("tvIcons");
    // Gives the first eight icons as digits, 1 for a loaded texture and 0 for an empty place.
    auto loaded = [&]
    {
        std::string out;
        for (std::int32_t i = 0; i < 8; ++i)
            out += t->icon(i).getPointer() ? '1' : '0';
        return out;
    };
    // Names are found in the current folder, as script gives them (without
    // extension); "x" names no file.
    EXPECT_TRUE(t->buildIconTable("a:a:a:x:a:a"));
    // Positions count from 0, so the unknown "x" leaves a gap at position 3 and does not move the
    // entries after it.
    EXPECT_EQ(loaded(), "11101100");
    // An empty entry clears; an unreadable file leaves its icon empty; icons
    // past the last entry keep theirs; the text after a tab is not read.
    EXPECT_TRUE(t->buildIconTable("a::bad\ta:a"));
    // Position 0 loads again, 1 is cleared by its empty entry and 2 fails to load. Positions 3 to
    // 7 are past the last entry read, so they keep 01100 from before.
    EXPECT_EQ(loaded(), "10001100");
    // Forty entries: the table holds the first thirty-two, unreadable ones stay empty.
    std::string forty;
    // Even positions name the good image and odd ones a missing file, so position 30 must be
    // loaded and 31, the last in the table, must be empty.
    for (int i = 0; i < 40; ++i)
        forty += (i % 2 ? "missing" + std::to_string(i) + ".png" : std::string("a")) + ":";
    EXPECT_TRUE(t->buildIconTable(forty.c_str()));
    EXPECT_EQ(loaded(), "10101010");
    EXPECT_TRUE(t->icon(30).getPointer() && !t->icon(31).getPointer());
}

// ---- Object hierarchies ------------------------------------------------------------------------

TEST_F(GuiTreeViewCtrlTest, OpenedGroupMirrorsItsMembers)
{
    GuiTreeViewCtrl* t = tree("tvGroup", "showObjectIds = false; showClassNames = false;");
    SimGroup* g = group("return new SimGroup(tvG) { new ScriptObject(tvA); new ScriptObject(tvB); "
                        "new ScriptObject(tvC); };");
    ASSERT_NE(g, nullptr);
    Item* top = t->showObjectTree(g, true);
    t->buildVisibleTree(false);
    // While the group is closed only its own row is listed; the members appear after it has been
    // expanded and the rows rebuilt.
    EXPECT_EQ(rows(*t), std::vector<std::string>{"tvG@0"});
    ASSERT_TRUE(t->setItemExpanded(top->id, true));
    t->buildVisibleTree(false);
    EXPECT_EQ(rows(*t), (std::vector<std::string>{"tvG@0", "tvA@1", "tvB@1", "tvC@1"}));

    eval("tvG.add(new ScriptObject(tvD));");
    // A change to the group itself, made outside the tree, marks the rebuild; beforeRender then
    // carries it out.
    EXPECT_TRUE(t->isRebuildPending());
    t->beforeRender();
    EXPECT_EQ(rows(*t).back(), "tvD@1");

    SimObject* b = Sim::lookupObject("tvB");
    g->removeObject(b);
    t->beforeRender();
    EXPECT_EQ(rows(*t), (std::vector<std::string>{"tvG@0", "tvA@1", "tvC@1", "tvD@1"}));
    EXPECT_EQ(t->itemForObject(b), nullptr);
    // Taking a member out of the group removes its item but must not delete the object. As it no
    // longer belongs to g, the test deletes it itself.
    EXPECT_TRUE(b->isProperlyAdded());
    b->deleteObject();
}

TEST_F(GuiTreeViewCtrlTest, ResolvingADeepObjectOpensItsGroups)
{
    GuiTreeViewCtrl* t = tree("tvDeep");
    SimGroup* g1 = group("return new SimGroup(tvD1) { new SimGroup(tvD2) { new SimGroup(tvD3) { "
                         "new ScriptObject(tvDeepLeaf); }; }; };");
    ASSERT_NE(g1, nullptr);
    t->showObjectTree(g1, false);
    SimObject* leaf = Sim::lookupObject("tvDeepLeaf");
    // The leaf lies three groups down and nothing has been expanded yet. Resolving its id opens
    // the groups on the way and returns the item made for it.
    Item* item = t->resolveItemOrObject(id(leaf), true);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getObject(), leaf);
    // The open state is read from the objects, not from their items, so it must have been stored
    // on the SimObject too.
    for (const char* name : {"tvD1", "tvD2", "tvD3"})
        EXPECT_TRUE(Sim::lookupObject(name)->isExpanded()) << name;
    EXPECT_EQ(item->parent->getObject(), Sim::lookupObject("tvD3"));
    // An item id wins over an object id.
    EXPECT_EQ(t->resolveItemOrObject(1, true)->id, 1);
}

TEST_F(GuiTreeViewCtrlTest, MovingObjectItemsReordersTheSet)
{
    GuiTreeViewCtrl* t = tree("tvReorder", "showObjectIds = false; showClassNames = false;");
    SimGroup* g = group("return new SimGroup(tvRg) { new ScriptObject(tvR1); new ScriptObject(tvR2); "
                        "new ScriptObject(tvR3); };");
    Item* top = t->showObjectTree(g, true);
    t->setItemExpanded(top->id, true);
    t->buildVisibleTree(false);
    auto order = [&]
    {
        std::string names;
        for (SimObject* member : *g)
            names += std::string(member->getName().c_str()) + " ";
        return names;
    };
    // Moving an object's item reorders its set, not just the rows. Starting from 1 2 3, moving the
    // third up gives 1 3 2, and moving the first down then gives 3 1 2.
    t->moveItemUp(t->itemForObject(Sim::lookupObject("tvR3"))->id);
    EXPECT_EQ(order(), "tvR1 tvR3 tvR2 ");
    t->moveItemDown(t->itemForObject(Sim::lookupObject("tvR1"))->id);
    EXPECT_EQ(order(), "tvR3 tvR1 tvR2 ");
    t->buildVisibleTree(false);
    EXPECT_EQ(rows(*t), (std::vector<std::string>{"tvRg@0", "tvR3@1", "tvR1@1", "tvR2@1"}));
}

TEST_F(GuiTreeViewCtrlTest, VanishedSetDropsItsItemsAndSparesItsMembers)
{
    GuiTreeViewCtrl* t = tree("tvVanish");
    // The set lies inside the group, but the two objects are only added to the set afterwards.
    // This lets the test tell items that vanish with the set from objects that must outlive it.
    SimGroup* g = group("return new SimGroup(tvVg) { new SimSet(tvVs); };");
    eval("new ScriptObject(tvVm1); new ScriptObject(tvVm2); tvVs.add(tvVm1); tvVs.add(tvVm2);");
    SimSet* s = dynamic_cast<SimSet*>(Sim::lookupObject("tvVs"));
    Item* top = t->showObjectTree(g, true);
    t->setItemExpanded(top->id, true);
    t->buildVisibleTree(false);
    // Opened in two rounds with a build between them, as the set's item must be there before
    // itemForObject can find it.
    t->setItemExpanded(t->itemForObject(s)->id, true);
    t->buildVisibleTree(false);
    // The four rows are the group, the set and the set's two members.
    ASSERT_EQ(t->visibleItems().size(), 4u);
    s->deleteObject();
    t->beforeRender();
    // Only the group's row may remain. The items of both members go with the item of the set that
    // held them.
    EXPECT_EQ(t->visibleItems().size(), 1u);
    EXPECT_EQ(t->getItemCount(), 1);
    EXPECT_NE(Sim::lookupObject("tvVm1"), nullptr);
    EXPECT_NE(Sim::lookupObject("tvVm2"), nullptr);
    eval("tvVm1.delete(); tvVm2.delete();");
}

TEST_F(GuiTreeViewCtrlTest, SetOperationsKeepTheOtherMembersInOrder)
{
    GuiTreeViewCtrl* t = tree("tvSets");
    eval("new SimSet(tvOld); new SimSet(tvNew); new SimSet(tvInner);"
         "foreach$ (%n in \"tvS1 tvS2 tvS3 tvS4\") { new ScriptObject(%n); tvOld.add(%n); }"
         "tvInner.add(new ScriptObject(tvS5)); tvOld.add(tvInner);");
    auto* oldSet = dynamic_cast<SimSet*>(Sim::lookupObject("tvOld"));
    auto* newSet = dynamic_cast<SimSet*>(Sim::lookupObject("tvNew"));
    auto names = [](SimSet* set)
    {
        std::string out;
        for (SimObject* member : *set)
            out += std::string(member->getName().c_str()) + " ";
        return out;
    };
    // Only the named member leaves. The others close up in their old order, which rows drawn from
    // the set depend on.
    GuiTreeViewCtrl::detachFromSet(oldSet, Sim::lookupObject("tvS2"));
    EXPECT_EQ(names(oldSet), "tvS1 tvS3 tvS4 tvInner ");

    // A plain folder holding object items, one of them under a plain sub-folder,
    // and an object item whose own members stay in its set.
    const std::int32_t folder = t->insertItem(0, "folder", "", "", 0, 0);
    const std::int32_t sub = t->insertItem(folder, "sub", "", "", 0, 0);
    t->insertObject(sub, Sim::lookupObject("tvS3"), false);
    const std::int32_t inner = t->insertObject(folder, Sim::lookupObject("tvInner"), false);
    t->insertObject(inner, Sim::lookupObject("tvS5"), false);
    t->insertObject(folder, Sim::lookupObject("tvS1"), false);
    const std::int32_t after = t->insertItem(0, "after", "", "", 0, 0);
    t->insertObject(after, Sim::lookupObject("tvS4"), false);
    Item* top = t->itemById(folder);
    // Walks the items below the folder in tree order and moves each object found from the old set
    // to the new one. It goes down into the plain sub-folder and so reaches tvS3, but not below an
    // object item, so tvS5 stays in tvInner. tvS4 lies under another top-level item and also
    // stays.
    t->transferSubtreeObjects(top->firstChild, top, oldSet, newSet);
    EXPECT_EQ(names(newSet), "tvS3 tvInner tvS1 ");
    EXPECT_EQ(names(oldSet), "tvS4 ");
    EXPECT_EQ(names(dynamic_cast<SimSet*>(Sim::lookupObject("tvInner"))), "tvS5 ");
    // Without a source or without a target set the call does nothing, so the new set must read the
    // same after both.
    t->transferSubtreeObjects(top->firstChild, top, nullptr, newSet);
    t->transferSubtreeObjects(top->firstChild, top, newSet, nullptr);
    EXPECT_EQ(names(newSet), "tvS3 tvInner tvS1 ");
}

// ---- Selection and callbacks -----------------------------------------------------------------------

TEST_F(GuiTreeViewCtrlTest, SingleSelectionRaisesItsCallbacksInOrder)
{
    for (const bool withRemoveMethod : {false, true})
    {
        const std::string name = withRemoveMethod ? "tvSelR" : "tvSelU";
        eval("$tvLog = \"\";"
             "function " +
             name +
             "::onUnselect(%this, %id) { $tvLog = $tvLog @ \"unselect \" @ %id @ \";\"; }"
             "function " +
             name +
             "::onClearSelection(%this) { $tvLog = $tvLog @ \"clear;\"; }"
             "function " +
             name +
             "::onSelect(%this, %id) { $tvLog = $tvLog @ \"select \" @ %id @ \";\"; }"
             "function " +
             name +
             "::onInspect(%this, %id) { $tvLog = $tvLog @ \"inspect \" @ %id @ \";\"; }"
             "function " +
             name +
             "::onAddSelection(%this, %id, %last) "
             "{ $tvLog = $tvLog @ \"add \" @ %id @ \" \" @ %last @ \";\"; }");
        if (withRemoveMethod)
            eval("function " + name +
                 "::onRemoveSelection(%this, %id) { $tvLog = $tvLog @ \"remove \" @ %id @ \";\"; }");
        GuiTreeViewCtrl* t = tree(name.c_str(), "multipleSelections = false;");
        const std::int32_t a = t->insertItem(0, "A", "", "", 0, 0);
        const std::int32_t b = t->insertItem(0, "B", "", "", 0, 0);
        t->addSelection(a, false, true);
        // Empties the log after the first selection, so that it holds only what the change from A
        // to B raises.
        eval("$tvLog = \"\";");
        t->addSelection(b, false, true);
        const std::string first = withRemoveMethod ? "remove " : "unselect ";
        EXPECT_EQ(std::string(Con::getVariableText("$tvLog")),
                  first + std::to_string(a) + ";clear;select " + std::to_string(b) + ";inspect " +
                      std::to_string(b) + ";add " + std::to_string(b) + " 1;");
        EXPECT_EQ(t->getSelectedItem(0), b);
        // An index past the end of the selection gives -1 rather than an id.
        EXPECT_EQ(t->getSelectedItem(1), -1);
        // The script's way in runs the selection and then the item-selected
        // step once more, so the only item of the selection is reported twice.
        eval("$tvLog = \"\";");
        EXPECT_TRUE(t->setItemSelected(a, true));
        const std::string again = "select " + std::to_string(a) + ";inspect " + std::to_string(a) + ";";
        EXPECT_EQ(std::string(Con::getVariableText("$tvLog")),
                  first + std::to_string(b) + ";clear;" + again + "add " + std::to_string(a) + " 1;" + again);
        EXPECT_EQ(t->getSelectedItem(0), a);
        EXPECT_EQ(t->getSelectedItem(1), -1);
    }
}

TEST_F(GuiTreeViewCtrlTest, RebuildRestoresTheSelectionSilently)
{
    eval("$tvRestore = 0; function tvRestore::onSelect(%this, %id) { $tvRestore++; }"
         "function tvRestore::onAddSelection(%this, %id, %l) { $tvRestore++; }");
    GuiTreeViewCtrl* t = tree("tvRestore");
    const std::int32_t root = t->insertItem(0, "root", "", "", 0, 0);
    const std::int32_t leaf = t->insertItem(root, "leaf", "", "", 0, 0);
    t->setItemExpanded(root, true);
    t->addSelection(leaf, false, true);
    // The two calls are onSelect and onAddSelection for the one item selected.
    EXPECT_EQ(std::string(Con::getVariableText("$tvRestore")), std::string("2"));
    // The records go; the ids stay and select the rows that come back.
    ASSERT_TRUE(t->removeItem(0, false));
    EXPECT_EQ(t->selectedCount(), 0);
    // The items must come back with the ids they had, since the next line uses the old root id as
    // the parent and the kept selection names the old leaf id.
    t->insertItem(0, "root", "", "", 0, 0);
    t->insertItem(root, "leaf", "", "", 0, 0);
    t->setItemExpanded(root, true);
    t->buildVisibleTree(false);
    EXPECT_TRUE(t->isItemSelected(leaf));
    EXPECT_TRUE(t->itemById(leaf)->has(Item::IsSelected));
    // The count is still 2, so the build restored the item and its flag without telling the script
    // a second time.
    EXPECT_EQ(std::string(Con::getVariableText("$tvRestore")), std::string("2"));
}

// No field is set here, so several items can be selected at once. The first item of a selection
// raises onSelect and onAddSelection; a later one raises only the addition. With ids 1 and 2 the
// log reads "select 1;add 1;add 2;".
TEST_F(GuiTreeViewCtrlTest, MultipleSelectionRaisesOnlyTheAdditionForLaterItems)
{
    eval(
        "$tvMulti = \"\";"
        "function tvMulti::onSelect(%this, %id) { $tvMulti = $tvMulti @ \"select \" @ %id @ \";\"; }"
        "function tvMulti::onAddSelection(%this, %id, %l) { $tvMulti = $tvMulti @ \"add \" @ %id @ \";\"; }");
    GuiTreeViewCtrl* t = tree("tvMulti");
    const std::int32_t a = t->insertItem(0, "a", "", "", 0, 0);
    const std::int32_t b = t->insertItem(0, "b", "", "", 0, 0);
    t->addSelection(a, false, true);
    t->addSelection(b, false, true);
    EXPECT_EQ(std::string(Con::getVariableText("$tvMulti")), "select " + std::to_string(a) + ";add " +
                                                                 std::to_string(a) + ";add " +
                                                                 std::to_string(b) + ";");
    eval("$tvMulti = \"\";");
    EXPECT_TRUE(t->setItemSelected(b, true));
    EXPECT_EQ(std::string(Con::getVariableText("$tvMulti")), "") << "already selected: nothing changes";
    // A script's selection of a new item adds it and then reports it through
    // the item-selected step, which the addition alone does not run here.
    const std::int32_t c = t->insertItem(0, "c", "", "", 0, 0);
    EXPECT_TRUE(t->setItemSelected(c, true));
    EXPECT_EQ(std::string(Con::getVariableText("$tvMulti")),
              "add " + std::to_string(c) + ";select " + std::to_string(c) + ";");
    // Index 0 gives the item selected last, not the one selected first; a negative index gives -1.
    EXPECT_EQ(t->getSelectedItem(0), c);
    EXPECT_EQ(t->getSelectedItem(-1), -1);
}

TEST_F(GuiTreeViewCtrlTest, SelectionCommandsActOnTheSelectedObjects)
{
    GuiTreeViewCtrl* t = tree("tvCommands");
    SimObject* o = Sim::lookupObject(eval("return new ScriptObject(tvCommanded);").c_str());
    const std::int32_t objectItem = t->insertObject(0, o, false);
    const std::int32_t plain = t->insertItem(0, "plain", "", "", 0, 0);
    t->addSelection(objectItem, false, true);
    // The plain item has no object to lock or hide, so each command has to pass over it and still
    // reach the other.
    t->addSelection(plain, false, true);
    t->lockSelection(true);
    t->hideSelection(true);
    EXPECT_TRUE(o->isLocked() && o->isHidden());
    // The object was locked and hidden above, so each toggle must switch its state off. Unlocking
    // it once more afterwards has to leave it unlocked.
    t->toggleLockSelection();
    EXPECT_FALSE(o->isLocked());
    t->toggleHideSelection();
    t->lockSelection(false);
    EXPECT_FALSE(o->isHidden() || o->isLocked());
}

TEST_F(GuiTreeViewCtrlTest, DeletingKeptIdsAsksEachObject)
{
    // A true result tells the tree to keep the object, so the callback spares the one named
    // tvSpared.
    eval("function tvKeptIds::onDeleteObject(%this, %obj) { return %obj.getName() $= \"tvSpared\"; }");
    GuiTreeViewCtrl* t = tree("tvKeptIds");
    // These pointers turn null when their object is deleted, so they can be tested after
    // deleteSelection, when a plain pointer could dangle.
    SimObjectPtr<SimObject> spared(Sim::lookupObject(eval("return new ScriptObject(tvSpared);").c_str()));
    SimObjectPtr<SimObject> doomed(Sim::lookupObject(eval("return new ScriptObject(tvDoomed);").c_str()));
    // Objects without items: their ids are kept though nothing is selected.
    EXPECT_FALSE(t->setItemSelected(id(spared), true));
    EXPECT_FALSE(t->setItemSelected(id(doomed), true));
    ASSERT_EQ(t->selectedIds().size(), 2u);
    ASSERT_EQ(t->selectedCount(), 0);
    // Works from the kept ids, as no item is selected. The ids are dropped for the spared object
    // too, and the last selected id returns to 0.
    t->deleteSelection();
    EXPECT_NE(spared.getPointer(), nullptr);
    EXPECT_EQ(doomed.getPointer(), nullptr);
    EXPECT_TRUE(t->selectedIds().empty());
    EXPECT_EQ(t->lastSelectedId(), 0);
}

TEST_F(GuiTreeViewCtrlTest, ScrollingNeedsAScrollParentAndAListedRow)
{
    eval("new GuiScrollCtrl(tvScroller) { extent = \"100 40\"; new GuiTreeViewCtrl(tvScrolled); };");
    auto* inside = object<GuiTreeViewCtrl>("tvScrolled");
    GuiTreeViewCtrl* alone = tree("tvAlone");
    for (GuiTreeViewCtrl* t : {inside, alone})
    {
        // Both trees get the root as id 1 and row0 to row9 as ids 2 to 11, so id 11 below is the
        // last row.
        const std::int32_t root = t->insertItem(0, "root", "", "", 0, 0);
        for (int i = 0; i < 10; ++i)
            t->insertItem(root, ("row" + std::to_string(i)).c_str(), "", "", 0, 0);
    }
    test::LogCapture log;
    EXPECT_FALSE(alone->scrollVisible(alone->itemById(11)));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "GuiTreeViewCtrl::scrollVisible - parent control is not a GuiScrollCtrl!"));
    // The ancestors open, so the last row is listed and scrolled to.
    EXPECT_TRUE(inside->scrollVisible(inside->itemById(11)));
    EXPECT_TRUE(inside->itemById(1)->isExpanded());
    EXPECT_EQ(inside->visibleItems().size(), 11u);
    // Only row3 passes this filter, so the item with id 11 still exists but has no row to scroll
    // to.
    inside->setFilterText("row3");
    EXPECT_FALSE(inside->scrollVisible(inside->itemById(11)));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "GuiTreeViewCtrl::scrollVisible - was unable to find specified item in visible list!"));
}

TEST_F(GuiTreeViewCtrlTest, TraceLinesNeedTheDebugSwitch)
{
    GuiTreeViewCtrl* t = tree("tvTrace");
    const std::int32_t a = t->insertItem(0, "a", "", "", 0, 0);
    for (const bool debug : {false, true})
    {
        t->setDebugTrace(debug);
        // Created anew in each pass, so the lines of one pass are not counted in the other.
        test::LogCapture log;
        t->buildVisibleTree(false);
        t->addSelection(a, false, true);
        (void)t->removeSelection(a);
        t->clearSelection();
        // The comparison is exact and in order, so a new trace line in any of these four
        // operations has to be added here.
        const std::vector<std::string> expected = {
            "Rebuilding visible tree", "addSelection " + std::to_string(a),
            "removeSelection " + std::to_string(a), "clearSelection called"};
        std::vector<std::string> lines;
        for (const auto& line : log.lines())
            lines.push_back(line.text);
        EXPECT_EQ(lines, debug ? expected : std::vector<std::string>{}) << debug;
    }
}

// Global because the hook is a plain function pointer, with no place to pass a test's own state.
std::string gTreeHookLog;
void noteTreeSelect(GuiTreeViewCtrl*, std::int32_t id)
{
    gTreeHookLog += std::to_string(id) + ";";
}
} // namespace treeViewTest

// Declared by hand with C linkage. The symbol carries no parameter types, so the signature must be
// kept equal to the exported one: the linker will not notice a difference.
extern "C" void set_cbGuiTreeViewCtrl_onSelect(void (*hook)(GuiTreeViewCtrl*, std::int32_t));

namespace treeViewTest
{
TEST_F(GuiTreeViewCtrlTest, HookReplacesTheScriptCallback)
{
    eval("$tvHooked = \"\"; function tvHook::onSelect(%this, %id) { $tvHooked = $tvHooked @ %id; }");
    GuiTreeViewCtrl* t = tree("tvHook");
    const std::int32_t a = t->insertItem(0, "a", "", "", 0, 0);
    const std::int32_t b = t->insertItem(0, "b", "", "", 0, 0);
    t->addSelection(a, false, true);
    // Removes the hook on every way out of the test. If it stayed installed, it would go on
    // replacing the script callback for trees in later tests.
    struct Hooked
    {
        Hooked() { set_cbGuiTreeViewCtrl_onSelect(&noteTreeSelect); }
        ~Hooked()
        {
            set_cbGuiTreeViewCtrl_onSelect(nullptr);
            gTreeHookLog.clear();
        }
    } hooked;
    // Needed before the next selection: several items may be selected here, and only the first one
    // of a selection raises onSelect.
    t->clearSelection();
    t->addSelection(b, false, true);
    EXPECT_EQ(gTreeHookLog, std::to_string(b) + ";");
    // The script saw only a, selected before the hook was set; b went to the hook instead of to
    // both.
    EXPECT_EQ(std::string(Con::getVariableText("$tvHooked")), std::to_string(a));
}

// The flag given to removeItem asks for the object to be deleted with its item. Without
// onDeleteObject that simply happens; with it, a true result keeps the object while the item still
// goes.
TEST_F(GuiTreeViewCtrlTest, DeletingRemovalAsksOnDeleteObjectOnlyWhenDefined)
{
    for (const bool keep : {false, true})
    {
        const std::string name = keep ? "tvKeep" : "tvLose";
        if (keep)
            eval("function tvKeep::onDeleteObject(%this, %obj) { return 1; }");
        GuiTreeViewCtrl* t = tree(name.c_str());
        SimObject* o = Sim::lookupObject(eval("return new ScriptObject();").c_str());
        SimObjectPtr<SimObject> watch(o);
        ASSERT_TRUE(t->removeItem(t->insertObject(0, o, false), true));
        EXPECT_EQ(watch.getPointer() != nullptr, keep) << name;
        // The kept object has lost its item but still exists, so the test deletes it.
        if (watch.getPointer())
            watch->deleteObject();
    }
}

// Both items are plain. The child's record is removed while the top-level one stays, and it must
// then carry no selected flag and appear in neither selection list.
TEST_F(GuiTreeViewCtrlTest, DeleteSelectionUnmarksWhatItTakesOut)
{
    GuiTreeViewCtrl* t = tree("tvDelSel");
    const std::int32_t top = t->insertItem(0, "top", "", "", 0, 0);
    const std::int32_t child = t->insertItem(top, "child", "", "", 0, 0);
    t->addSelection(top, false, true);
    t->addSelection(child, false, true);
    t->deleteSelection();
    EXPECT_EQ(t->itemById(child), nullptr);
    ASSERT_NE(t->itemById(top), nullptr);
    EXPECT_FALSE(t->itemById(top)->has(Item::IsSelected));
    EXPECT_EQ(t->selectedCount(), 0);
    EXPECT_TRUE(t->selectedIds().empty());
}

TEST_F(GuiTreeViewCtrlTest, ExportRefusesBeforeStartUp)
{
    GuiTreeViewCtrl* t = tree("tvExport");
    t->insertItem(0, "a", "", "", 0, 0);
    // Looks the function up by its exported name. The template arguments must match its real
    // signature, since the name alone cannot confirm it.
    const test::MethodExport<bool(GuiTreeViewCtrl*, std::int32_t, bool)> markItem(
        "fnGuiTreeViewCtrl_markItem");
    ASSERT_NE(markItem, nullptr);
    test::LogCapture log;
    // Until the engine is marked as initialised the exported function returns false, logs the
    // refusal and leaves the item unmarked.
    EXPECT_FALSE(markItem(t, 1, true));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "EngineAPI: Engine not initialized when calling GuiTreeViewCtrl::markItem"));
    EXPECT_FALSE(t->itemById(1)->has(Item::IsMarked));
    // Puts the flag back when the test ends, because it is global and other tests expect the
    // engine not to be marked as running.
    struct Running
    {
        Running() { EngineAPI::setEngineInitialized(true); }
        ~Running() { EngineAPI::setEngineInitialized(false); }
    } running;
    EXPECT_TRUE(markItem(t, 1, true));
    EXPECT_TRUE(t->itemById(1)->has(Item::IsMarked));
}

// ---- Model check --------------------------------------------------------------------------------

/// The structural promises that must hold after any operation.
/// checkSets: only after a forced build, which brings every set's items in line.
void expectSound(const GuiTreeViewCtrl& t, int step, bool checkSets)
{
    std::int32_t live = 0;
    // Ids run from 1 to the table size. A released id gives null and is skipped, so live counts
    // only the records in use.
    for (std::int32_t id = 1; id <= t.tableSize(); ++id)
    {
        const Item* item = t.itemById(id);
        if (!item)
            continue;
        ++live;
        ASSERT_EQ(item->id, id) << step;
        if (item->nextSibling)
        {
            ASSERT_EQ(item->nextSibling->prevSibling, item) << step;
        }
        // An item with no previous sibling must be the head of its list: its parent's firstChild,
        // or the tree's first root if it has no parent.
        if (item->prevSibling)
        {
            ASSERT_EQ(item->prevSibling->nextSibling, item) << step;
        }
        else if (item->parent)
        {
            ASSERT_EQ(item->parent->firstChild, item) << step;
        }
        else
        {
            ASSERT_EQ(t.firstRootItem(), item) << step;
        }
        for (const Item* child = item->firstChild; child; child = child->nextSibling)
            ASSERT_EQ(child->parent, item) << step;
        SimObject* shown = item->liveObject();
        if (shown && checkSets)
        {
            // Plain folders may stand between an object and the set it belongs to, so the search
            // climbs to the nearest object item. That item must show a set which has the object as
            // a member.
            const Item* owner = item->parent;
            while (owner && !owner->isInspector())
                owner = owner->parent;
            if (owner && owner->liveObject())
            {
                auto* set = dynamic_cast<SimSet*>(owner->liveObject());
                ASSERT_TRUE(set && set->isMember(shown)) << step;
            }
        }
    }
    ASSERT_EQ(live, t.getItemCount()) << step;
    // Compares addresses, not just ids: a row left behind by a removed item would point at a
    // record that is released or in use for something else.
    for (const Item* row : t.visibleItems())
        ASSERT_EQ(t.itemById(row->id), row) << step;
    for (const Item* selected : t.selectedItems())
        ASSERT_EQ(t.itemById(selected->id), selected) << step;
}

TEST_F(GuiTreeViewCtrlTest, RandomEditsKeepTheModelSound)
{
    GuiTreeViewCtrl* t = tree("tvModel");
    SimObjectPtr<SimGroup> world;
    // Makes a new world group if the old one was deleted, then shows it in the tree again. Without
    // this, the remaining steps could run on an empty tree.
    auto reopen = [&]
    {
        if (!world.getPointer())
            world = group("return new SimGroup();");
        t->showObjectTree(world, true);
    };
    // A fixed seed gives the same run each time in one build, so a failing step can be reached
    // again.
    std::mt19937 random(182);
    std::vector<SimObjectPtr<SimObject>> objects;
    // Gives 0 to bound - 1. The bound must not be zero, as it is used as a divisor, so callers
    // check for empty lists first.
    auto pick = [&](std::int32_t bound)
    { return static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(bound)); };
    // May give the id of a released record, so the operations also meet ids that have no item. It
    // gives 0 only while the table is empty.
    auto anyId = [&] { return t->tableSize() ? 1 + pick(t->tableSize()) : 0; };
    reopen();
    // Holds the messages of the many operations that are refused along the way.
    test::LogCapture quiet;
    for (int step = 0; step < 4000; ++step)
    {
        bool forcedBuild = false;
        // Draws 0 to 12. Plain insertion has two of the thirteen numbers, and only 12 reaches the
        // default branch.
        switch (pick(13))
        {
        case 0:
        case 1:
            // Two draws in three insert under a random id and the third at the top level. The step
            // number in the label makes it unique.
            t->insertItem(pick(3) ? anyId() : 0, ("p" + std::to_string(step)).c_str(), "", "", 0, 0);
            break;
        case 2:
            (void)t->removeItem(anyId(), pick(2) == 0);
            break;
        case 3:
            t->moveItemUp(anyId());
            break;
        case 4:
            t->moveItemDown(anyId());
            break;
        case 5:
            (void)t->setItemExpanded(anyId(), pick(3) != 0);
            break;
        case 6:
            if (pick(2))
                t->addSelection(anyId(), false, true);
            else
                (void)t->setItemSelected(anyId(), pick(2) == 0);
            break;
        case 7:
        {
            // A new object in a random set of the world.
            if (!world.getPointer())
                break;
            // The world is always a candidate, so the list is never empty. Entries whose object
            // was deleted hold null, and the cast passes them over.
            std::vector<SimSet*> sets{world.getPointer()};
            for (auto& o : objects)
                if (auto* s = dynamic_cast<SimGroup*>(o.getPointer()))
                    sets.push_back(s);
            SimObject* o = Sim::lookupObject(
                eval(pick(3) ? "return new ScriptObject();" : "return new SimGroup();").c_str());
            sets[static_cast<std::size_t>(pick(static_cast<std::int32_t>(sets.size())))]->addObject(o);
            objects.emplace_back(o);
            break;
        }
        case 8:
            // Deleted objects stay in the vector as null pointers, so the drawn entry must be
            // checked before it is used.
            if (!objects.empty())
                if (SimObject* o =
                        objects[static_cast<std::size_t>(pick(static_cast<std::int32_t>(objects.size())))])
                    o->deleteObject();
            break;
        case 9:
            // One build in four changes the filter, either clearing it or setting "p1", which
            // begins the labels given at steps such as 1, 17 and 1234.
            if (pick(4) == 0)
                t->setFilterText(pick(2) ? "p1" : "");
            forcedBuild = pick(2) == 0;
            t->buildVisibleTree(forcedBuild);
            break;
        case 11:
        {
            // An object moves to another group (a group into itself is refused).
            std::vector<SimGroup*> groups;
            for (auto& o : objects)
                if (auto* g = dynamic_cast<SimGroup*>(o.getPointer()))
                    groups.push_back(g);
            if (groups.empty() || objects.empty())
                break;
            if (SimObject* o =
                    objects[static_cast<std::size_t>(pick(static_cast<std::int32_t>(objects.size())))])
                groups[static_cast<std::size_t>(pick(static_cast<std::int32_t>(groups.size())))]->addObject(
                    o);
            break;
        }
        case 10:
            if (pick(3) == 0)
                t->deleteSelection();
            else
                t->clearSelection();
            break;
        default:
            if (!objects.empty())
                if (SimObject* o =
                        objects[static_cast<std::size_t>(pick(static_cast<std::int32_t>(objects.size())))])
                    (void)t->resolveItemOrObject(id(o), true);
            break;
        }
        // Several edits can empty the tree or delete the world, so it is set up again before the
        // check.
        if (t->firstRootItem() == nullptr || !world.getPointer())
            reopen();
        // Membership is checked only after a forced build with the world still shown first. At
        // other times an item may rightly still stand under a group that its object has left.
        expectSound(*t, step, forcedBuild && t->firstRootItem() && t->firstRootItem()->liveObject() == world);
        if (HasFatalFailure())
            return;
    }
}
} // namespace treeViewTest
