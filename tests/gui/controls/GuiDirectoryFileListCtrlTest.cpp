/*
 * Checks a list control that shows the files of one folder below the main script folder, narrowed
 * by name patterns. The fixture writes a small folder tree to disk and makes it the main script
 * folder, so the paths given to the control are relative to it. Tests then set a path or filter
 * and compare the names the list holds, the selected names it reports, and the double-click
 * callbacks it raises.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "console/runtime/consolePaths.h"
#include "gui/controls/guiDirectoryFileListCtrl.h"
#include "gui/guiScreenTest.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"

namespace
{
// A scratch main script folder: art/ holds the listed files, with a
// subfolder that must never show.
class GuiDirectoryFileListCtrlTest : public test::GuiScreenTest
{
protected:
    // The scratch folder has to exist before the body writes files into it and registers it as the
    // main script folder.
    GuiDirectoryFileListCtrlTest() : mRoot(test::freshFolder("dirFileList"))
    {
        for (const char* name : {"art/dflRock.dts", "art/DFLBOX.DAE", "art/DFLREADME", "art/dflNotes.txt",
                                 "art/deep/dflHidden.dts", "outside.dts"})
            test::writeFile(mRoot / name, "x");
        Con::setMainScriptFolder(mRoot.string().c_str());
    }
    ~GuiDirectoryFileListCtrlTest() override
    {
        // The setting is cleared before the files go, so it never points to a deleted folder.
        Con::setMainScriptFolder(nullptr);
        std::filesystem::remove_all(mRoot);
    }

    // Returns a set because the order in which the disk gives its entries is not part of what
    // these tests check.
    static std::set<std::string> names(const GuiDirectoryFileListCtrl* list)
    {
        std::set<std::string> out;
        for (std::int32_t i = 0; i < list->getItemCount(); ++i)
            out.insert(list->getItemText(i));
        return out;
    }

    std::filesystem::path mRoot;
};
} // namespace

TEST_F(GuiDirectoryFileListCtrlTest, PatternsPickTheListedNames)
{
    auto* list = onScreen<GuiDirectoryFileListCtrl>(
        "dflPatterns", "new GuiDirectoryFileListCtrl(dflPatterns) { filePath = \"art/\"; };");
    ASSERT_NE(list, nullptr);
    // The trailing slash in the field is dropped from the stored path.
    EXPECT_STREQ(list->getFilePath(), "art");
    // "*.*" needs a dot, so DFLREADME is missing there, while an empty filter acts like "*".
    // Patterns are split at tabs; with a space, "*.dts *.dae" is one pattern that no name fits.
    // Case is ignored, as "*.dae" finds DFLBOX.DAE, and "?" stands for one character.
    const struct
    {
        const char* filter;
        std::set<std::string> listed;
    } cases[] = {
        {"*.*", {"dflRock.dts", "DFLBOX.DAE", "dflNotes.txt"}},
        {"", {"dflRock.dts", "DFLBOX.DAE", "DFLREADME", "dflNotes.txt"}},
        {"*", {"dflRock.dts", "DFLBOX.DAE", "DFLREADME", "dflNotes.txt"}},
        {"*.dts\t*.dae", {"dflRock.dts", "DFLBOX.DAE"}},
        {"*.dts *.dae", {}},
        {"DFL?OX.*", {"DFLBOX.DAE"}},
    };
    for (const auto& c : cases)
    {
        list->setFilter(c.filter);
        EXPECT_EQ(names(list), c.listed) << c.filter;
    }
}

TEST_F(GuiDirectoryFileListCtrlTest, FoldersOutsideOrMissingListNothing)
{
    test::LogCapture log;
    auto* list =
        onScreen<GuiDirectoryFileListCtrl>("dflFolders", "new GuiDirectoryFileListCtrl(dflFolders);");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::string(Con::evaluateText("return getMainDotCsDir();").getText()), mRoot.string());
    // The main script folder itself: files only, never the folders.
    list->setPath("", "");
    EXPECT_EQ(names(list), (std::set<std::string>{"outside.dts"}));
    // The counts are the files directly in each folder: one in art/deep, four in art. Missing
    // folders, absolute paths and paths that climb out, such as art/../.., give an empty list.
    const struct
    {
        const char* path;
        std::size_t count;
    } cases[] = {{"art/deep", 1}, {"missing", 0}, {"../..", 0}, {"art/../..", 0}, {"/etc", 0}, {"art", 4}};
    for (const auto& c : cases)
    {
        log.clear();
        // An empty listing is still a success and logs nothing; of the calls here, only the null
        // path is answered with false.
        EXPECT_TRUE(list->setPath(c.path, ""));
        EXPECT_EQ(static_cast<std::size_t>(list->getItemCount()), c.count) << c.path;
        EXPECT_TRUE(log.lines().empty()) << c.path;
    }
    EXPECT_FALSE(list->setPath(nullptr, ""));
}

TEST_F(GuiDirectoryFileListCtrlTest, SelectedNamesComeInItemOrder)
{
    // 254 characters plus a digit make 255, the longest file name Linux file systems commonly
    // allow. The two names differ only in the last character, so any shortening would make them
    // equal.
    const std::string longName(254, 'n');
    test::writeFile(mRoot / "long" / (longName + "1"), "x");
    test::writeFile(mRoot / "long" / (longName + "2"), "x");
    test::writeFile(mRoot / "long" / "dfl bytes \x01\xff", "x");
    auto* list =
        onScreen<GuiDirectoryFileListCtrl>("dflSelected", "new GuiDirectoryFileListCtrl(dflSelected);");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->setPath("long", ""));
    ASSERT_EQ(list->getItemCount(), 3);
    EXPECT_EQ(std::string(list->getSelectedFile().c_str()), "");
    EXPECT_EQ(std::string(list->getSelectedFiles().c_str()), "");
    // The second call adds to the selection instead of replacing it. Selecting 2 before 0 shows
    // that the result follows item order, not the order of selection.
    list->setCurSel(2);
    list->setCurSel(0);
    const std::string expected = std::string(list->getItemText(0)) + " " + list->getItemText(2);
    EXPECT_EQ(std::string(list->getSelectedFiles().c_str()), expected);
    EXPECT_EQ(std::string(list->getSelectedFile().c_str()), list->getItemText(0));
    // Scripts may pass anything after the method: it is not counted.
    EXPECT_EQ(std::string(Con::evaluateText("return dflSelected.getSelectedFiles(1, 2);").getText()),
              expected);
    EXPECT_EQ(std::string(Con::evaluateText("return dflSelected.getSelectedFile(1);").getText()),
              list->getItemText(0));
    // Whole names, however long.
    for (std::int32_t i = 0; i < 3; ++i)
        EXPECT_NE(expected.find(list->getItemText(i)) == std::string::npos, list->getItem(i)->selected);
}

TEST_F(GuiDirectoryFileListCtrlTest, ADoubleClickIsToldByBothClasses)
{
    auto* list = onScreen<GuiDirectoryFileListCtrl>(
        "dflDouble",
        "new GuiDirectoryFileListCtrl(dflDouble) { filePath = \"art\"; allowMultipleSelections = 0; };"
        "function dflDouble::onDoubleClick(%this) { $dflDoubles++; }");
    ASSERT_NE(list, nullptr);
    Con::setVariable("$dflDoubles", "0");
    GuiInputEvent event;
    event.mousePoint = Point2I(5, 5);
    event.mouseClickCount = 1;
    list->onMouseDown(event);
    event.mouseClickCount = 2;
    list->onMouseDown(event);
    // The count is 2 after one double click because both the base list and this class raise the
    // callback. The single click before it adds nothing.
    EXPECT_EQ(std::string(Con::getVariableText("$dflDoubles")), "2");
    // Below the last row only this control tells it.
    event.mousePoint = Point2I(5, 500);
    list->onMouseDown(event);
    EXPECT_EQ(std::string(Con::getVariableText("$dflDoubles")), "3");
}
