/*
 * Checks a tree control that shows folders and files below the main script folder and reads a
 * folder's entries when it is expanded. The fixture builds a scratch folder tree, creates the
 * control from script, and reloads it, since reloading is what reads the disk here. Item values
 * are paths relative to the main script folder, and the tests use them to find items. Selection
 * callbacks append to the global $ftLog, so both their order and their number can be checked. A
 * second fixture uses a tree that wakes, for clicks with the mouse.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "gui/controls/guiFileTreeCtrl.h"
#include "gui/guiScreenTest.h"
#include "support/logCapture.h"
#include "gui/treeViewScreenTest.h"
#include "support/tempFolder.h"

namespace
{
// A scratch main script folder with scripts, other files and nested folders.
class GuiFileTreeCtrlTest : public test::GuiScreenTest
{
protected:
    GuiFileTreeCtrlTest() : mRoot(test::freshFolder("fileTree"))
    {
        for (const char* name : {"art/main.cs", "art/ui.gui", "art/tool.ed.cs", "art/notes.txt", "art/shapes/rock.dts",
                                 "art/empty/.keep", "a/b/c/deep.cs", "top.txt", "odd/we\xC3\xB6ird name\t.cs", "odd/\xFF\x01raw.gui"})
            test::writeFile(mRoot / name, "x");
        // The .keep file was written only so that its folder would be created; removing it leaves
        // a folder that is truly empty.
        std::filesystem::remove(mRoot / "art/empty/.keep");
        Con::setMainScriptFolder(mRoot.string().c_str());
        // The callbacks append to this variable, so it has to start empty for the exact
        // comparisons of the log.
        Con::setVariable("$ftLog", "");
    }
    ~GuiFileTreeCtrlTest() override
    {
        Con::setVariable("$ftLog", "");
        Con::setMainScriptFolder(nullptr);
        std::filesystem::remove_all(mRoot);
    }

    // The callbacks are defined before the control exists, so no early selection goes unlogged. A
    // call of the plain onSelect would show up as "treeSelect;" in the log.
    GuiFileTreeCtrl* tree(const char* name, const std::string& fields = "")
    {
        const std::string n = name;
        Con::evaluateText(("function " + n + "::onSelectPath(%this, %path) { $ftLog = $ftLog @ %path @ \";\"; }"
                           "function " + n + "::onSelect(%this, %id) { $ftLog = $ftLog @ \"treeSelect;\"; }")
                              .c_str());
        // Without a skin the tree never wakes; reload reads the disk as a wake does.
        auto* t = onScreen<GuiFileTreeCtrl>(name, "new GuiFileTreeCtrl(" + n + ") {" + fields + "};");
        eval(n + ".reload();");
        return t;
    }
    // Reads the items already in the tree, not the disk, so a folder has to be expanded before its
    // entries appear here. The value must belong to an item in the tree.
    static std::set<std::string> children(GuiFileTreeCtrl* t, const char* value)
    {
        std::set<std::string> out;
        for (GuiTreeViewCtrl::Item* item = t->itemById(itemOf(t, value))->firstChild; item; item = item->nextSibling)
            out.insert(item->getValue());
        return out;
    }
    // Ids start at 1, so 0 can mean that no item has this value. An id without an item is skipped.
    static std::int32_t itemOf(GuiFileTreeCtrl* t, const char* value)
    {
        for (std::int32_t id = 1; id <= t->tableSize(); ++id)
            if (GuiTreeViewCtrl::Item* item = t->itemById(id); item && std::string(item->getValue()) == value)
                return id;
        return 0;
    }
    static std::string log() { return Con::getVariableText("$ftLog"); }
    static std::string eval(const std::string& script) { return Con::evaluateText(script.c_str()).getText(); }

    std::filesystem::path mRoot;
};
} // namespace

TEST_F(GuiFileTreeCtrlTest, RootListsFoldersThenAllFilesAndExpandingFilters)
{
    GuiFileTreeCtrl* t = tree("ftRoot");
    std::set<std::string> roots;
    for (GuiTreeViewCtrl::Item* item = t->firstRootItem(); item; item = item->nextSibling)
        roots.insert(item->getValue());
    // top.txt is listed although the filter would drop it: the filter does not apply to files at
    // the root, only to those in expanded folders.
    EXPECT_EQ(roots, (std::set<std::string>{"art", "a", "odd", "top.txt"}));
    const std::int32_t art = itemOf(t, "art");
    ASSERT_NE(art, 0);
    // The mark says that the children are still to be read from the disk, which happens on the
    // first expansion.
    EXPECT_TRUE(t->itemById(art)->has(GuiTreeViewCtrl::Item::VirtualParent));
    ASSERT_TRUE(t->setItemExpanded(art, true));
    // art/notes.txt is filtered out here, while folders are listed whatever the filter, even the
    // empty one.
    EXPECT_EQ(children(t, "art"),
              (std::set<std::string>{"art/main.cs", "art/ui.gui", "art/tool.ed.cs", "art/shapes", "art/empty"}));
    EXPECT_EQ(t->itemById(itemOf(t, "art/main.cs"))->getNormalImage(), 3);
    EXPECT_EQ(t->itemById(itemOf(t, "art/shapes"))->getNormalImage(), 2);

    // An empty folder becomes a plain leaf once expanded.
    const std::int32_t empty = itemOf(t, "art/empty");
    // Expanding succeeds although there is nothing to show; what changes is that the folder loses
    // its mark and will not be read again.
    ASSERT_TRUE(t->setItemExpanded(empty, true));
    EXPECT_FALSE(t->itemById(empty)->has(GuiTreeViewCtrl::Item::VirtualParent));
    EXPECT_EQ(t->itemById(empty)->firstChild, nullptr);

    // Names of any bytes Linux allows come through as they are.
    ASSERT_TRUE(t->setItemExpanded(itemOf(t, "odd"), true));
    EXPECT_EQ(children(t, "odd"), (std::set<std::string>{"odd/we\xC3\xB6ird name\t.cs", "odd/\xFF\x01raw.gui"}));
}

TEST_F(GuiFileTreeCtrlTest, SelectingAFileReportsItsPathAndReloadKeepsIt)
{
    GuiFileTreeCtrl* t = tree("ftSel");
    ASSERT_TRUE(t->setItemExpanded(itemOf(t, "art"), true));
    ASSERT_TRUE(t->setItemSelected(itemOf(t, "art/main.cs"), true));
    // The selection reports the path and the script's way in runs the
    // item-selected step again; the tree view's own onSelect never runs.
    EXPECT_EQ(log(), "art/main.cs;art/main.cs;");
    EXPECT_EQ(eval("return ftSel.getSelectedPath();"), "art/main.cs");
    eval("ftSel.reload();");
    EXPECT_EQ(itemOf(t, "art/main.cs"), 0) << "reload collapses and forgets listed folders";
    // The item is gone, so the answer must come from a path the control remembers and not from a
    // selected item.
    EXPECT_EQ(eval("return ftSel.getSelectedPath();"), "art/main.cs");
}

TEST_F(GuiFileTreeCtrlTest, SelectingADeepFolderMakesOneItemPerLevel)
{
    GuiFileTreeCtrl* t = tree("ftDeep");
    // Taken before the path is opened, while only the root items exist.
    const std::int32_t before = t->getItemCount();
    // The answer is false even when the path was found and selected.
    EXPECT_EQ(eval("return ftDeep.setSelectedPath(\"a/b/c\");"), "0");
    const std::int32_t c = itemOf(t, "a/b/c");
    ASSERT_NE(c, 0);
    EXPECT_TRUE(t->isItemSelected(c));
    // Only the start of the log is compared: the first report must be the deepest folder, not one
    // of the levels opened on the way to it.
    EXPECT_EQ(log().substr(0, 6), "a/b/c;");
    EXPECT_TRUE(t->itemById(itemOf(t, "a"))->isExpanded());
    EXPECT_TRUE(t->itemById(itemOf(t, "a/b"))->isExpanded());
    EXPECT_EQ(children(t, "a"), (std::set<std::string>{"a/b"}));
    EXPECT_EQ(children(t, "a/b/c"), (std::set<std::string>{"a/b/c/deep.cs"})) << "the deepest folder is listed";
    // The root item a was there already. The three new ones are a/b, a/b/c and a/b/c/deep.cs; a
    // second item for any level would raise the count.
    EXPECT_EQ(t->getItemCount(), before + 3);
    EXPECT_EQ(eval("return ftDeep.setSelectedPath(\"nowhere/x\");"), "0");
    EXPECT_EQ(eval("return ftDeep.setSelectedPath(\"a/../..\");"), "0");
}

TEST_F(GuiFileTreeCtrlTest, AnInspectorItemOpensToNothingAndSaysWhyInOrder)
{
    GuiFileTreeCtrl* t = tree("ftInspector");
    // An item that holds an object has no path as its value. The mark set by hand below makes
    // expansion try to read a folder for it all the same.
    const std::int32_t id = t->insertObject(0, t, false);
    ASSERT_GT(id, 0);
    t->itemById(id)->set(GuiTreeViewCtrl::Item::VirtualParent, true);
    test::LogCapture capture;
    EXPECT_TRUE(t->setItemExpanded(id, true));
    ASSERT_EQ(capture.lines().size(), 2u);
    // The value lookup complains first and the expansion step that called it second, so the order
    // of the lines follows the calls.
    EXPECT_EQ(capture.lines()[0].text,
              "Tried to get the value for item " + std::to_string(id) + ", which is InspectorData!");
    EXPECT_EQ(capture.lines()[1].text, "GuiFileTreeCtrl::onVirtualParentExpand - Unable to retrieve item value!");
    EXPECT_EQ(t->itemById(id)->firstChild, nullptr);
}

TEST_F(GuiFileTreeCtrlTest, AClosedFolderStaysClosedWhenSelectedOrClosedThroughItsImage)
{
    GuiFileTreeCtrl* t = tree("ftClosed");
    const std::int32_t art = itemOf(t, "art");
    ASSERT_TRUE(t->setItemSelected(art, true));
    EXPECT_EQ(log(), "art;art;") << "the selection and then the script's way in report the folder";
    // The folder is reported like a file, but selecting must not open it or read its entries.
    EXPECT_FALSE(t->itemById(art)->isExpanded());
    EXPECT_EQ(t->itemById(art)->firstChild, nullptr) << "selecting lists nothing";
}

namespace
{
// The same files in a tree that wakes, so the mouse reaches it.
class GuiFileTreeMouseTest : public test::TreeViewScreenTest
{
protected:
    // The rock.cs file passes the filter and gives art a subfolder, which is the kind of folder
    // the test below needs.
    GuiFileTreeMouseTest() : TreeViewScreenTest("ftMouse", "", ""), mRoot(test::freshFolder("fileTreeMouse"))
    {
        for (const char* name : {"art/main.cs", "art/shapes/rock.cs"})
            test::writeFile(mRoot / name, "x");
        Con::setMainScriptFolder(mRoot.string().c_str());
    }
    ~GuiFileTreeMouseTest() override
    {
        Con::setMainScriptFolder(nullptr);
        std::filesystem::remove_all(mRoot);
    }
    std::filesystem::path mRoot;
};
} // namespace

TEST_F(GuiFileTreeMouseTest, AFolderClosedThroughItsImageStaysClosed)
{
    auto* t = onScreen<GuiFileTreeCtrl>("ftMouseTree",
                                        "new GuiFileTreeCtrl(ftMouseTree) { profile = ftMouseSkin; "
                                        "itemHeight = 20; position = \"0 0\"; extent = \"400 400\"; };");
    ASSERT_NE(t, nullptr);
    GuiTreeViewCtrl::Item* art = t->firstRootItem();
    ASSERT_NE(art, nullptr);
    ASSERT_STREQ(art->getValue(), "art");
    // With rows 20 high, y 10 is the middle of the first row, and x 2 falls on the image at its
    // left edge. The point is turned into screen coordinates because mouse events carry those.
    const Point2I image = t->toGlobalCoord(Point2I(2, 10));
    t->onMouseDown(event(image));
    t->onMouseUp(event(image));
    ASSERT_TRUE(art->isExpanded());
    ASSERT_NE(art->firstChild, nullptr);
    // A selection by mouse marks a folder with subfolders as one to list again.
    art->setVirtualParent(true);
    // The visible rows are rebuilt after the mark changes, so the next click works on the current
    // state of the item.
    t->buildVisibleTree(false);
    t->onMouseDown(event(image));
    t->onMouseUp(event(image));
    // The mark asks for the folder to be read again, but the click that closes it must not open it
    // in doing so.
    EXPECT_FALSE(art->isExpanded());
}

TEST_F(GuiFileTreeCtrlTest, RootPathPrefixesValuesAndNeverClimbsOut)
{
    GuiFileTreeCtrl* t = tree("ftRooted", "rootPath = \"art\";");
    EXPECT_NE(itemOf(t, "art/shapes"), 0) << "root items carry the root path";
    EXPECT_NE(itemOf(t, "art/notes.txt"), 0) << "root files show whatever the filter";
    ASSERT_TRUE(t->setItemExpanded(itemOf(t, "art/shapes"), true));
    EXPECT_EQ(children(t, "art/shapes"), std::set<std::string>{}) << "rock.dts is filtered out";
    // The answer is 0 here too, so the selection itself is checked on the next line.
    EXPECT_EQ(eval("return ftRooted.setSelectedPath(\"art/shapes\");"), "0");
    EXPECT_TRUE(t->isItemSelected(itemOf(t, "art/shapes")));

    // A root path that leaves the main script folder gives an empty tree, both when it climbs at
    // once and when it first enters a real folder.
    GuiFileTreeCtrl* out = tree("ftOut", "rootPath = \"..\";");
    EXPECT_EQ(out->getItemCount(), 0);
    eval("ftOut.rootPath = \"art/../..\"; ftOut.reload();");
    EXPECT_EQ(out->getItemCount(), 0);
}

TEST_F(GuiFileTreeCtrlTest, FilterWordsEndAtTheFirstEmptyOne)
{
    // The two spaces enclose an empty word, which ends the filter. Only "*.gui" counts, so main.cs
    // and tool.ed.cs are missing below.
    GuiFileTreeCtrl* t = tree("ftFilter", "fileFilter = \"*.gui  *.cs\";");
    ASSERT_TRUE(t->setItemExpanded(itemOf(t, "art"), true));
    EXPECT_EQ(children(t, "art"), (std::set<std::string>{"art/ui.gui", "art/shapes", "art/empty"}));
    eval("ftFilter.fileFilter = \"\"; ftFilter.reload();");
    ASSERT_TRUE(t->setItemExpanded(itemOf(t, "art"), true));
    // An empty filter lets everything through: the four files main.cs, ui.gui, tool.ed.cs and
    // notes.txt, plus the folders shapes and empty.
    EXPECT_EQ(children(t, "art").size(), 6u);
}
