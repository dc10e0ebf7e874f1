// The menu bar's model and script methods, its layout, hover ticking and
// drawing, and its drop-down and submenu lists, on the recording device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "gui/core/guiControlProfile.h"
#include "gui/editor/guiMenuBar.h"
#include "gui/editor/guiMenuBarLists.h"
#include "gui/guiScreenTest.h"
#include "support/exportedFunction.h"
#include "support/gfxDrawText.h"
#include "support/bitmapArraySkin.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// Builds a bar named mbBar, whose script callbacks append their arguments to $mbLog, so one string
// shows which callbacks came and in which order. Mouse points, keys and ticks go straight into the
// bar's and the lists' methods. Titles get their bounds in runBeforeRender, so a test must call it
// after adding menus and before aiming at a title. A press on a title then opens the drop-down
// list, which getDropList returns until it closes.
class GuiMenuBarTest : public test::GuiScreenTest
{
protected:
    GuiMenuBarTest()
    {
        Con::setVariable("$mbLog", "");
        Con::evaluateText(
            "function mbBar::onMenuSelect(%this, %id, %text) { $mbLog = $mbLog @ \"menu:\" @ %id @ \":\" @ %text @ "
            "\";\"; }"
            "function mbBar::onMenuItemSelect(%this, %mid, %mtext, %id, %text) { $mbLog = $mbLog @ \"item:\" @ "
            "%mid @ \":\" @ %mtext @ \":\" @ %id @ \":\" @ %text @ \";\"; }"
            "function mbBar::onSubmenuSelect(%this, %id, %text) { $mbLog = $mbLog @ \"sub:\" @ %id @ \":\" @ "
            "%text @ \";\"; }"
            "function mbBar::onMouseInMenu(%this, %in) { $mbLog = $mbLog @ \"in:\" @ %in @ \";\"; }"
            "function mbBar::onMouseMove(%this) { $mbLog = $mbLog @ \"move;\"; }");
    }
    ~GuiMenuBarTest() override { Con::setVariable("$mbLog", ""); }

    // The name must stay mbBar, because the callbacks are script functions in that namespace. The
    // fields text is pasted into the object's body and needs its own semicolons.
    GuiMenuBar* bar(const std::string& fields = "")
    {
        return onScreen<GuiMenuBar>("mbBar", "new GuiMenuBar(mbBar) { profile = \"GuiDefaultProfile\"; "
                                             "extent = \"400 20\"; " +
                                                 fields + " };");
    }
    static std::string log() { return Con::getVariableText("$mbLog"); }
    static void clearLog() { Con::setVariable("$mbLog", ""); }
    static void run(const std::string& script) { Con::evaluateText(script.c_str()); }
    static GuiInputEvent at(std::int32_t x, std::int32_t y)
    {
        GuiInputEvent e;
        e.mousePoint = Point2I(x, y);
        return e;
    }
    // The tests pass 3 to report the selected row and 9 to leave a list without reporting.
    static GuiInputEvent key(std::uint32_t code)
    {
        GuiInputEvent e;
        e.keyCode = code;
        return e;
    }
    // A null menu gives an empty list, so a failed lookup shows up as a mismatch instead of a
    // crash.
    static std::vector<std::string> itemTexts(const GuiMenuBar::MenuRecord* menu)
    {
        std::vector<std::string> out;
        if (menu)
            for (const auto& item : menu->items)
                out.push_back(item->text);
        return out;
    }
    // Opens File (items A, B hidden, C) with a press on its title.
    GuiMenuBar* fileMenu(const std::string& extra = "")
    {
        GuiMenuBar* b = bar();
        run("mbBar.addMenu(\"File\", 1);"
            "mbBar.addMenuItem(\"File\", \"A\", 10);"
            "mbBar.addMenuItem(\"File\", \"B\", 11);"
            "mbBar.addMenuItem(\"File\", \"C\", 12);"
            "mbBar.setMenuItemVisible(\"File\", \"B\", false);" +
            extra);
        // Lays out the titles, those added by extra included, so their bounds can be aimed at. The
        // list opens later, at the press the caller sends.
        b->runBeforeRender();
        return b;
    }
};
} // namespace

// ---- Model ---------------------------------------------------------------------------------------

TEST_F(GuiMenuBarTest, MenusAndItemsAreFoundByIdOrTextAndRefuseLeadingDigits)
{
    GuiMenuBar* b = bar();
    // Must exist before the script runs, or the messages would not be caught.
    test::LogCapture capture;
    run("mbBar.addMenu(\"3D View\", 1);"
        "mbBar.addMenu(\"View\", 3);"
        "mbBar.addMenu(\"File\", 7);"
        "mbBar.addMenu(\"Other\", 7);"
        "mbBar.addMenuItem();"
        "mbBar.addMenuItem(\"File\", \"-\", 1);"
        "mbBar.addMenuItem(\"File\", \"-Quit\", 2);"
        "mbBar.addMenuItem(\"File\", \"Sub\", 3);"
        "mbBar.addMenuItem(\"File\", \"9 Lives\", 4);"
        "mbBar.setMenuItemSubmenuState(\"File\", \"Sub\", true);"
        "mbBar.addSubmenuItem(\"File\", \"Sub\", \"-\", 1, \"\", -1);"
        "mbBar.addSubmenuItem(\"File\", \"Sub\", \"-Quit\", 2, \"\", -1);"
        "mbBar.addSubmenuItem(\"File\", \"-\", \"x\", 2, \"\", -1);");
    EXPECT_TRUE(capture.contains(
        "Cannot add menu 3D View (id = 1).  First character of a menu's text cannot be a digit."));
    // The name is empty because addMenuItem was called without arguments, hence the two spaces.
    EXPECT_TRUE(capture.contains("Cannot find menu  for addMenuItem."));
    EXPECT_TRUE(capture.contains(
        "Cannot add menu item 9 Lives (id = 4).  First character of a menu item's text cannot be a digit."));
    EXPECT_TRUE(
        capture.contains("GuiMenuBar::addSubmenuItem: Attempting to add menuitem 'x' to an invalid submenu"));
    // "3D View" is refused, but Other is accepted although File already has the id 7.
    ASSERT_EQ(b->menus().size(), 3u);

    // A target that starts with a digit is read as an id and the rest is ignored: "3x" and "3D
    // View" both become 3 and find View. This is why a title may not start with a digit, as its
    // own text could not find it. Id 7 gives File, the first of the two menus that share it, and
    // text is matched without regard to case. Id 1 belonged to the refused menu, so it finds
    // nothing.
    const struct
    {
        const char* target;
        const char* text;
    } menus[] = {{"3", "View"}, {"3x", "View"}, {"7", "File"}, {"file", "File"}, {"FILE", "File"},
                 {"1", nullptr}, {"3D View", "View"}, {"", nullptr}, {"99999999999999", nullptr}};
    for (const auto& c : menus)
    {
        const GuiMenuBar::MenuRecord* m = b->lookupMenu(c.target);
        if (!c.text)
            EXPECT_EQ(m, nullptr) << c.target;
        else
        {
            ASSERT_NE(m, nullptr) << c.target;
            EXPECT_EQ(m->text, c.text) << c.target;
        }
    }

    const GuiMenuBar::MenuRecord* file = b->lookupMenu("File");
    EXPECT_EQ(itemTexts(file), (std::vector<std::string>{"-", "-Quit", "Sub"}));
    // In a menu, "-" and "-Quit" are both added disabled. In a submenu that happens to "-" but not
    // to "-Quit", as the checks below show.
    EXPECT_FALSE(GuiMenuBar::lookupMenuItem(file, "-")->enabled);
    EXPECT_FALSE(GuiMenuBar::lookupMenuItem(file, "-quit")->enabled);
    EXPECT_TRUE(GuiMenuBar::lookupMenuItem(file, "3")->enabled);
    const GuiMenuBar::MenuItemRecord* sub = GuiMenuBar::lookupMenuItem(file, "Sub");
    ASSERT_TRUE(sub->submenu);
    EXPECT_EQ(itemTexts(sub->submenu.get()), (std::vector<std::string>{"-", "-Quit"}));
    EXPECT_FALSE(GuiMenuBar::lookupSubmenuItem(file, "Sub", "1")->enabled);
    EXPECT_TRUE(GuiMenuBar::lookupSubmenuItem(file, "Sub", "-quit")->enabled);
    // The parent is the menu on the bar, not the submenu's own record; a choice in the submenu is
    // reported under it.
    EXPECT_EQ(GuiMenuBar::lookupSubmenuItem(file, "Sub", "-quit")->parentMenu, file);
}

TEST_F(GuiMenuBarTest, RenamingChecksTheDigitRuleAndTheMessagesNameTheMissingTarget)
{
    GuiMenuBar* b = bar();
    run("mbBar.addMenu(\"File\", 3); mbBar.addMenuItem(\"File\", \"Open\", 1);");
    test::LogCapture capture;
    run("mbBar.setMenuText(\"3\", \"Tools\");"
        "mbBar.setMenuText(\"Tools\", \"9 Lives\");"
        "mbBar.setMenuItemText(\"Tools\", \"Open\", \"1st\");"
        "mbBar.setMenuItemText(\"Nope\", \"Open\", \"x\");"
        "mbBar.removeMenuItem(\"Tools\", \"Gone\");"
        "mbBar.setMenuItemSubmenuState(\"Tools\", \"Gone\", true);"
        "mbBar.clearSubmenuItems(\"Tools\", \"Open\");"
        "mbBar.setSubmenuItemChecked(\"Tools\", \"Open\", \"x\", true);"
        "mbBar.setMenuVisible(\"3x\", true);"
        "mbBar.clearMenuItems(\"Nope\"); mbBar.removeMenu(\"Nope\");");
    // The messages quote the target as the script gave it, or the current name where a rename is
    // refused. "3x" in setMenuVisible is read as id 3 and finds the menu, so no line is expected
    // for it.
    const char* expected[] = {
        "Cannot name menu Tools to 9 Lives.  First character of a menu's text cannot be a digit.",
        "Cannot name menu item Open to 1st.  First character of a menu item's text cannot be a digit.",
        "Cannot find menu Nope for setMenuItemText.",
        "Cannot find menu item Gone for removeMenuItem.",
        "Cannot find menuitem Gone for setMenuItemSubmenuState.",
        "GuiMenuBar::clearSubmenuItems: Attempting to clear an invalid submenu",
        "Cannot find submenu item x for setSubmenuItemChecked.",
    };
    for (const char* line : expected)
        EXPECT_TRUE(capture.contains(line)) << line;
    ASSERT_EQ(b->menus().size(), 1u);
    // The first rename went through and the one to "9 Lives" did not; Open likewise keeps its
    // text.
    EXPECT_EQ(b->menus()[0]->text, "Tools");
    EXPECT_EQ(itemTexts(b->menus()[0].get()), (std::vector<std::string>{"Open"}));
}

TEST_F(GuiMenuBarTest, CheckingAnItemClearsOnlyTheCheckMarksOfItsGroup)
{
    GuiMenuBar* b = bar();
    run("mbBar.addMenu(\"View\", 1);"
        "mbBar.addMenuItem(\"View\", \"A\", 1, \"\", 2);"
        "mbBar.addMenuItem(\"View\", \"B\", 2, \"\", 2);"
        "mbBar.addMenuItem(\"View\", \"C\", 3, \"\", 2);"
        "mbBar.addMenuItem(\"View\", \"D\", 4, \"\", 5);"
        "mbBar.setMenuItemChecked(\"View\", \"D\", true);"
        "mbBar.setMenuItemChecked(\"View\", \"A\", true);"
        "mbBar.setMenuItemBitmap(\"View\", \"C\", 5);"
        "mbBar.setMenuItemChecked(\"View\", \"B\", true);");
    // Reads the items afresh at each call, in the order A, B, C, D.
    auto bitmaps = [&] {
        std::vector<int> out;
        for (const auto& item : b->lookupMenu("View")->items)
            out.push_back(item->bitmapIndex);
        return out;
    };
    // Checking B looks through group 2 for items showing the check-mark bitmap, 0 at this point. A
    // shows it and falls back to -1. C keeps 5, since that is not a check mark, and D keeps its
    // mark because it is in group 5.
    EXPECT_EQ(bitmaps(), (std::vector<int>{-1, 0, 5, 0}));
    run("mbBar.setMenuItemChecked(\"View\", \"C\", false);");
    // Unchecking resets the bitmap whatever it was, so C loses its 5 as well.
    EXPECT_EQ(bitmaps(), (std::vector<int>{-1, 0, -1, 0}));
    // A new check-mark index leaves the items already checked alone.
    run("mbBar.setCheckmarkBitmapIndex(4); mbBar.setMenuItemChecked(\"View\", \"A\", true);");
    // The search now looks for bitmap 4, so B's old mark 0 is not recognised and stays beside A's
    // new one.
    EXPECT_EQ(bitmaps(), (std::vector<int>{4, 0, -1, 0}));
}

TEST_F(GuiMenuBarTest, DeletingRecordsForgetsThemEverywhere)
{
    GuiMenuBar* b = fileMenu("mbBar.addMenu(\"Edit\", 2); mbBar.addMenuItem(\"Edit\", \"Undo\", 1);"
                             "mbBar.setMenuItemSubmenuState(\"File\", \"A\", true);"
                             "mbBar.addSubmenuItem(\"File\", \"A\", \"Deep\", 1, \"\", -1);"
                             "mbBar.setMenuItemSubmenuState(\"File\", \"1\", true);");
    b->runBeforeRender();
    // removeMenu keeps an empty title that opens nothing.
    run("mbBar.removeMenu(\"Edit\");");
    ASSERT_EQ(b->menus().size(), 2u);
    EXPECT_TRUE(b->lookupMenu("Edit")->items.empty());
    b->runBeforeRender();
    // A copy, so it stays valid whatever happens to the menu records later.
    const RectI edit = b->lookupMenu("Edit")->bounds;
    clearLog();
    b->onMouseDown(at(edit.point.x + 2, 5));
    // The select callback still comes for an empty menu. No list opens, and the title does not
    // stay pressed.
    EXPECT_EQ(log(), "menu:2:Edit;");
    EXPECT_EQ(b->getDropBackground(), nullptr);
    EXPECT_EQ(b->getPressedMenu(), nullptr);

    b->onMouseMove(at(12, 5));
    // The hover pointer has to be set beforehand, or finding it null after clearMenus would prove
    // nothing.
    ASSERT_NE(b->getHoverMenu(), nullptr);
    run("mbBar.clearMenus();");
    // Clearing destroys the records, so the pointers the bar keeps to a hovered, pressed or opened
    // one must become null with them.
    EXPECT_TRUE(b->menus().empty());
    EXPECT_EQ(b->getHoverMenu(), nullptr);
    EXPECT_EQ(b->getPressedMenu(), nullptr);
    EXPECT_EQ(b->getOpenSubmenuItem(), nullptr);
}

TEST_F(GuiMenuBarTest, BadScriptArgumentsAreKeptOrRefusedWithoutHarm)
{
    GuiMenuBar* b = bar();
    // Far longer than an ordinary title; the text must come back whole from the record and from
    // the list's row.
    const std::string longText(600, 'w');
    run("mbBar.addMenu(\"File\", 1);"
        "mbBar.addMenuItem(\"File\", \"" +
        longText +
        "\", 1, \"ctrl-\");"
        "mbBar.addMenuItem(\"File\", \"T\", 2, \"nonsense\");"
        "mbBar.addMenuItem(\"File\", \"U\", 3);"
        "mbBar.addMenuItem(\"File\", \"V\", 4);"
        "mbBar.addMenuItem(\"File\", \"W\", 5);"
        "mbBar.addMenuItem(\"File\", \"X\", 6);"
        "mbBar.setMenuItemBitmap(\"File\", \"T\", 7);"
        "mbBar.setMenuItemBitmap(\"File\", \"U\", 8);"
        "mbBar.setMenuItemBitmap(\"File\", \"V\", 254);"
        "mbBar.setMenuItemBitmap(\"File\", \"W\", -2);"
        "mbBar.setMenuBitmapIndex(\"File\", 254, false, true);"
        "mbBar.setMenuItemEnable(\"3x\", \"1\", false);");
    b->runBeforeRender();
    renderFrame();
    const GuiMenuBar::MenuRecord* file = b->lookupMenu("File");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->items[0]->text, longText);
    // Bitmap 254 has no triplet: the title is laid out as text.
    EXPECT_EQ(file->bounds.extent.y, 20 - 2);

    b->onMouseDown(at(file->bounds.point.x + 1, 2));
    ASSERT_NE(b->getDropList(), nullptr);
    const GuiMenuTextListCtrl* list = b->getDropList();
    ASSERT_EQ(list->rowCount(), 6);
    // A row's text starts with a marker for the bitmap and one for the submenu, each \1 when there
    // is none. Then come the item's text and its accelerator, each after a tab. "ctrl-" holds no
    // space, so it counts as one word and just gains a capital.
    EXPECT_EQ(list->row(0)->text, "\1\1\t" + longText + "\tCtrl-");
    // T, U, V and W were given the bitmaps 7, 8, 254 and -2. None of them can be shown with this
    // profile, so their rows carry the marker for no bitmap.
    for (std::int32_t row = 1; row < 5; ++row)
        EXPECT_EQ(list->row(row)->text.substr(0, 3), "\1\1\t") << row;
    renderFrame();
}

// ---- Layout, hover and drawing ---------------------------------------------------------------------

TEST_F(GuiMenuBarTest, TitlesAreLaidOutFromThePaddingAndOnlyWhenDirty)
{
    GuiMenuBar* b = bar("padding = 10;");
    ASSERT_NE(mCanvas->getControlProfile(), nullptr);
    GuiControlProfile* p = b->getControlProfile();
    // The bounds below are written as plain numbers that rest on these two widths, so a change in
    // the font stops the test here.
    ASSERT_EQ(p->getStringWidth("xx    "), 30);
    ASSERT_EQ(p->getStringWidth("xxxx   "), 40);
    run("mbBar.addMenu(\"xx    \", 1); mbBar.addMenu(\"Hidden\", 2); mbBar.addMenu(\"xxxx   \", 3);"
        "mbBar.setMenuVisible(\"Hidden\", false);");
    b->runBeforeRender();
    // The first title starts at the padding, 10, and is 30 + 12 = 42 wide; the bar's height of 20
    // less 2 gives 18. The next one starts at 10 + 42 = 52 and is 40 + 12 = 52 wide. The hidden
    // menu between them takes no room.
    EXPECT_EQ(b->lookupMenu("1")->bounds, RectI(10, 0, 42, 18));
    EXPECT_EQ(b->lookupMenu("3")->bounds, RectI(52, 0, 52, 18));

    // Margins wait for something else to dirty the layout.
    run("mbBar.setMenuMargins(0, 0, 0);");
    b->runBeforeRender();
    EXPECT_EQ(b->lookupMenu("1")->bounds, RectI(10, 0, 42, 18));
    // Setting a text marks the layout dirty even when the text is the same, and the margins set
    // before take effect with it.
    run("mbBar.setMenuText(\"1\", \"xx    \");");
    b->runBeforeRender();
    // With all margins at 0 a title is as wide as its text and as high as the bar, so the next one
    // starts at 10 + 30 = 40.
    EXPECT_EQ(b->lookupMenu("1")->bounds, RectI(10, 0, 30, 20));
    EXPECT_EQ(b->lookupMenu("3")->bounds, RectI(40, 0, 40, 20));
    run("mbBar.setMenuVisible(\"Hidden\", true);");
    b->runBeforeRender();
    // The menu shown again takes its place at 40 and pushes the last title on by its own width.
    EXPECT_EQ(b->lookupMenu("3")->bounds.point.x, 40 + p->getStringWidth("Hidden"));
}

TEST_F(GuiMenuBarTest, HoverTicksRaiseMouseInMenuOnlyWhileTicking)
{
    GuiMenuBar* b = bar("padding = 10;");
    run("mbBar.addMenu(\"File\", 1);");
    b->runBeforeRender();
    // Drives the bar by hand, one processTick call per tick.
    auto ticks = [&](int n) {
        for (int i = 0; i < n; ++i)
            b->processTick();
    };
    // Ticking switched off: the tick list never calls processTick.
    EXPECT_FALSE(b->isProcessingTicks());

    b->onMouseMove(at(12, 5));
    ticks(30);
    b->onMouseLeave(at(500, 500));
    // Thirty ticks are not enough for "in:1", yet leaving at that point already reports "in:0".
    EXPECT_EQ(log(), "move;in:0;");

    clearLog();
    b->onMouseMove(at(12, 5));
    // This point is over the bar but past its one title. The count started on the title goes on
    // regardless, and "in:1" comes within the forty ticks.
    b->onMouseMove(at(300, 5));
    ticks(40);
    EXPECT_EQ(log(), "move;move;in:1;");
    ticks(10);
    // Further ticks do not repeat the callback.
    EXPECT_EQ(log(), "move;move;in:1;");
    b->onMouseLeave(at(500, 500));
    EXPECT_EQ(log(), "move;move;in:1;in:0;");
    clearLog();
    b->onMouseLeave(at(500, 500));
    // Once the pointer has left, leaving again reports nothing.
    EXPECT_EQ(log(), "");
}

TEST_F(GuiMenuBarTest, TitlesAreFramedWhenPressedOrHoveredUnlessTheirBorderIsOff)
{
    run("GuiDefaultProfile.fillColorHL = \"9 8 7\"; GuiDefaultProfile.borderColorHL = \"70 80 90\";"
        "GuiDefaultProfile.opaque = true;");
    GuiMenuBar* b = bar("padding = 10;");
    run("mbBar.addMenu(\"File\", 1); mbBar.addMenu(\"Edit\", 2);"
        "mbBar.setMenuBitmapIndex(\"Edit\", -1, false, false);");
    b->runBeforeRender();
    b->onMouseMove(at(12, 5));
    // Forgets what was drawn so far, so the text holds just the next frame.
    mDevice->draws.clear();
    renderFrame();
    const std::string drawn = test::drawsText(*mDevice);
    // Corners are recorded inclusively: the bar of 400 by 20 pixels ends at 399,19.
    EXPECT_NE(drawn.find("fill 0,0-399,19 1,2,3"), std::string::npos) << drawn;
    const RectI file = b->lookupMenu("File")->bounds;
    // The highlight lies one pixel inside the title on each side. For a title 18 pixels high that
    // gives the rows 1 to 16.
    const std::string frame = "fill " + std::to_string(file.point.x + 1) + ",1-" +
                              std::to_string(file.point.x + file.extent.x - 2) + ",16 70,80,90";
    EXPECT_NE(drawn.find(frame), std::string::npos) << drawn;

    const RectI edit = b->lookupMenu("Edit")->bounds;
    // File loses its highlight as the pointer moves on, and Edit has its border switched off, so
    // the border colour must not appear at all.
    b->onMouseMove(at(edit.point.x + 1, 5));
    mDevice->draws.clear();
    renderFrame();
    EXPECT_EQ(test::drawsText(*mDevice).find("70,80,90"), std::string::npos) << test::drawsText(*mDevice);
}

// ---- Lists -------------------------------------------------------------------------------------------

TEST_F(GuiMenuBarTest, TheDropDownShowsVisibleItemsAndReportsTheChosenRow)
{
    GuiMenuBar* b = fileMenu();
    clearLog();
    b->onMouseDown(at(2, 5));
    EXPECT_EQ(log(), "menu:1:File;");
    GuiMenuTextListCtrl* list = b->getDropList();
    ASSERT_NE(list, nullptr);
    // B is hidden and gets no row, so row numbers differ from positions in the menu: row 1 is C.
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->row(1)->text, "\1\1\tC\t");
    // Below the title, in a frame 3 pixels around the list.
    const GuiControl* frame = list->getParent();
    ASSERT_NE(frame, nullptr);
    // The frame starts where the title ends, 18 pixels down.
    EXPECT_EQ(frame->getPosition(), Point2I(0, 18));
    EXPECT_EQ(frame->getExtent(), list->getExtent() + Point2I(6, 6));
    EXPECT_EQ(list->getPosition(), Point2I(3, 3));
    EXPECT_EQ(b->getDropBackground()->getExtent(), Point2I(1024, 768));

    (void)list->selectCell(Point2I(0, 1));
    clearLog();
    EXPECT_TRUE(list->onKeyDown(key(3)));
    // The callback carries the item's id, 12, and not its row. The list closes with the choice, so
    // the pointer fetched above is not used again; later steps ask getDropList for the new one.
    EXPECT_EQ(log(), "item:1:File:12:C;");
    EXPECT_EQ(b->getDropBackground(), nullptr);
    EXPECT_EQ(b->getPressedMenu(), nullptr);

    // Escape and a click on the background choose nothing.
    b->onMouseDown(at(2, 5));
    (void)b->getDropList()->selectCell(Point2I(0, 0));
    clearLog();
    // A row is selected here, so the empty log shows that closing by this key does not report it.
    EXPECT_TRUE(b->getDropList()->onKeyDown(key(9)));
    EXPECT_EQ(log(), "");
    b->onMouseDown(at(2, 5));
    (void)b->getDropList()->selectCell(Point2I(0, 0));
    clearLog();
    b->getDropBackground()->onMouseDown(at(900, 700));
    EXPECT_EQ(log(), "");
    EXPECT_EQ(b->getDropBackground(), nullptr);
}

TEST_F(GuiMenuBarTest, TheClickThatClosesADropDownReachesWhatItLandsOn)
{
    GuiMenuBar* b = fileMenu();
    ASSERT_NE(onScreen<GuiControl>("mbUnder", "new GuiButtonCtrl(mbUnder) { profile = \"GuiDefaultProfile\"; "
                                              "position = \"0 100\"; extent = \"400 300\"; "
                                              "command = \"$mbPressed++;\"; };"),
              nullptr);
    Con::setVariable("$mbPressed", "0");
    b->onMouseDown(at(2, 5));
    ASSERT_NE(b->getDropBackground(), nullptr);
    clearLog();
    // The background covers the canvas and therefore gets the press. It closes the list and hands
    // the press on to what lies beneath. The release then goes through the canvas, because the
    // background is gone by now.
    b->getDropBackground()->onMouseDown(at(200, 300));
    mCanvas->routeMouseUp(at(200, 300));
    EXPECT_EQ(b->getDropBackground(), nullptr);
    EXPECT_EQ(log(), "") << "nothing chosen";
    EXPECT_STREQ(Con::getVariableText("$mbPressed"), "1") << "the button under the menu was pressed";

    // A click on the open menu's title only closes it.
    b->onMouseDown(at(2, 5));
    ASSERT_NE(b->getDropBackground(), nullptr);
    clearLog();
    // Here the press is not handed on in the same way: the title beneath would otherwise open its
    // menu again and log "menu:1:File;".
    b->getDropBackground()->onMouseDown(at(2, 5));
    mCanvas->routeMouseUp(at(2, 5));
    EXPECT_EQ(b->getDropBackground(), nullptr);
    EXPECT_EQ(log(), "");
}

TEST_F(GuiMenuBarTest, AcceleratorsFitInTheirRowsWithoutItemBitmaps)
{
    GuiMenuBar* b = fileMenu("mbBar.addMenuItem(\"File\", \"Undo\", 13, \"ctrl z\");");
    b->onMouseDown(at(2, 5));
    GuiMenuTextListCtrl* list = b->getDropList();
    ASSERT_NE(list, nullptr);
    // The columns are the bitmap, the item's text and the accelerator.
    ASSERT_EQ(list->getColumns().size(), 3u);
    // The text list draws a column's text 4 pixels in.
    const std::int32_t end = list->getColumns()[2] + 4 + b->getControlProfile()->getStringWidth("Ctrl+Z");
    EXPECT_LE(end, list->getCellSize().x);
    EXPECT_LE(end, list->getExtent().x);
}

// A row shows its accelerator as a person reads it; the key descriptor the
// accelerator is registered by stays as it was given.
TEST_F(GuiMenuBarTest, RowsShowAcceleratorsAsCapitalisedKeysJoinedByPlus)
{
    // Words are split at spaces, so leading, trailing and doubled spaces vanish. A word gets a
    // capital first letter, and one that starts with a digit stays as it is.
    const struct
    {
        const char* descriptor;
        const char* shown;
    } cases[] = {{"ctrl z", "Ctrl+Z"}, {"ctrl shift s", "Ctrl+Shift+S"}, {"f11", "F11"}, {"1", "1"},
                 {"  alt   x ", "Alt+X"}, {"", ""}, {"Ctrl Y", "Ctrl+Y"}};
    for (const auto& c : cases)
        EXPECT_EQ(GuiMenuBar::acceleratorText(c.descriptor), c.shown) << c.descriptor;
    GuiMenuBar* b = fileMenu("mbBar.addMenuItem(\"File\", \"Undo\", 13, \"ctrl z\");");
    b->onMouseDown(at(2, 5));
    ASSERT_NE(b->getDropList(), nullptr);
    // Undo is in row 2, after A and C; the hidden B has no row.
    EXPECT_EQ(b->getDropList()->row(2)->text, "\1\1\tUndo\tCtrl+Z");
    EXPECT_EQ(b->lookupMenuItem(b->lookupMenu("File"), "Undo")->accelerator, "ctrl z");
}

TEST_F(GuiMenuBarTest, ADropDownAtTheCanvasBottomOpensUpward)
{
    GuiMenuBar* b = fileMenu("mbBar.position = \"0 740\";");
    b->runBeforeRender();
    b->onMouseDown(at(2, 745));
    ASSERT_NE(b->getDropList(), nullptr);
    const GuiControl* frame = b->getDropList()->getParent();
    // The title ends at 740 + 18 = 758 on a canvas 768 pixels high, which leaves 10 pixels below
    // it. The list therefore ends at the bar's upper edge instead.
    EXPECT_EQ(frame->getPosition().y + frame->getExtent().y, 740);
}

TEST_F(GuiMenuBarTest, ADropDownWithNoRoomAboveOrBelowKeepsItsFirstRowOnTheCanvas)
{
    // A bar along the top of the canvas whose menu is taller than the room
    // below it: opened upward, its first rows stood above the canvas.
    const std::int32_t canvasHeight = mCanvas->getExtent().y;
    std::string items;
    for (int i = 0; i < 200; ++i)
        items += "mbBar.addMenuItem(\"File\", \"Item" + std::to_string(i) + "\", " + std::to_string(100 + i) + ");";
    GuiMenuBar* b = fileMenu(items);
    b->runBeforeRender();
    b->onMouseDown(at(2, 5));
    ASSERT_NE(b->getDropList(), nullptr);
    const GuiControl* frame = b->getDropList()->getParent();
    // Guards the setup: with a shorter menu the list would simply open below the title, and the
    // position checked next would not apply.
    ASSERT_GT(frame->getExtent().y, canvasHeight - 20) << "the menu must not fit below its title";
    // The frame is moved up until its end meets the canvas's, but not past the top. On a canvas of
    // 768 a frame 760 high would start at 8, and one 800 high at 0.
    EXPECT_EQ(frame->getPosition().y, std::max(0, canvasHeight - frame->getExtent().y));
}

TEST_F(GuiMenuBarTest, SubmenusOpenBesideTheirRowAndReportTheirParentMenu)
{
    GuiMenuBar* b = fileMenu("mbBar.addMenuItem(\"File\", \"Recent\", 13);"
                             "mbBar.setMenuItemSubmenuState(\"File\", \"Recent\", true);"
                             "mbBar.addSubmenuItem(\"File\", \"Recent\", \"a.cs\", 20, \"\", -1);"
                             "mbBar.addSubmenuItem(\"File\", \"Recent\", \"-\", 21, \"\", -1);");
    b->onMouseDown(at(2, 5));
    GuiMenuTextListCtrl* list = b->getDropList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 3);
    // The second marker is \2 for a row that opens a submenu.
    EXPECT_EQ(list->row(2)->text, "\1\2\tRecent\t");
    clearLog();
    // Highlighting the row is enough to open the submenu; no click is needed.
    list->notifyCellHighlighted(Point2I(0, 2));
    EXPECT_EQ(log(), "sub:13:Recent;");
    GuiMenuTextListCtrl* sub = b->getSubList();
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isSubmenuList());
    const Point2I listAt = list->getGlobalPosition();
    const GuiControl* subFrame = sub->getParent();
    // Across, the frame starts 3 pixels past the list, where the drop-down's own frame ends. Down,
    // twice the cell height reaches the top of row 2, and 3 - 6 lifts the frame 3 pixels above it.
    EXPECT_EQ(subFrame->getPosition(),
              Point2I(listAt.x + 3 + list->getExtent().x, listAt.y + 3 + 2 * list->getCellSize().y - 6));
    // Highlighting the open row again changes nothing; the separator cannot be chosen.
    list->notifyCellHighlighted(Point2I(0, 2));
    EXPECT_EQ(log(), "sub:13:Recent;");
    EXPECT_FALSE(sub->selectCell(Point2I(0, 1)));

    // Both lists now have a selected row, so that closing them has two choices to report.
    EXPECT_TRUE(sub->selectCell(Point2I(0, 0)));
    (void)list->selectCell(Point2I(0, 0));
    clearLog();
    sub->onKeyDown(key(3));
    // The submenu's choice comes first, then the row selected in the drop-down. Both are reported
    // under File, id 1, and not under Recent.
    EXPECT_EQ(log(), "item:1:File:20:a.cs;item:1:File:10:A;");
    EXPECT_EQ(b->getSubBackground(), nullptr);
    EXPECT_EQ(b->getDropBackground(), nullptr);
}

TEST_F(GuiMenuBarTest, ASubmenuAtTheCanvasRightEdgeOpensToTheLeft)
{
    GuiMenuBar* b = fileMenu("mbBar.position = \"980 0\"; mbBar.extent = \"44 20\";"
                             "mbBar.setMenuItemSubmenuState(\"File\", \"A\", true);"
                             "mbBar.addSubmenuItem(\"File\", \"A\", \"Deep\", 20, \"\", -1);");
    b->runBeforeRender();
    // The bar covers 980 to 1024, up to the canvas's right edge, so nothing fits beside its list
    // on that side.
    b->onMouseDown(at(982, 5));
    GuiMenuTextListCtrl* list = b->getDropList();
    ASSERT_NE(list, nullptr);
    list->notifyCellHighlighted(Point2I(0, 0));
    ASSERT_NE(b->getSubList(), nullptr);
    const GuiControl* subFrame = b->getSubList()->getParent();
    // The row's reference lies 3 pixels beyond the list; the frame ends a
    // drop-down cell's width before the reference's right edge.
    const std::int32_t right = list->getGlobalPosition().x + 3 + list->getExtent().x;
    EXPECT_EQ(subFrame->getPosition().x + subFrame->getExtent().x, right - list->getCellSize().x);
    EXPECT_LT(subFrame->getPosition().x, list->getGlobalPosition().x);
}

TEST_F(GuiMenuBarTest, MovingToAnotherTitleSwitchesMenusWithoutAChoice)
{
    GuiMenuBar* b = fileMenu("mbBar.addMenu(\"Edit\", 2); mbBar.addMenuItem(\"Edit\", \"Undo\", 1);");
    b->onMouseDown(at(2, 5));
    (void)b->getDropList()->selectCell(Point2I(0, 0));
    clearLog();
    const RectI edit = b->lookupMenu("Edit")->bounds;
    // Passing over the title is enough. File's list closes without reporting its selected row, and
    // Edit's select callback comes as it would for a press.
    b->trackOpenMenuHover(at(edit.point.x + 1, 5));
    EXPECT_EQ(log(), "menu:2:Edit;");
    EXPECT_EQ(b->getPressedMenu(), b->lookupMenu("Edit"));
    ASSERT_NE(b->getDropList(), nullptr);
    // Asked for again, because switching menus replaced the list.
    EXPECT_EQ(b->getDropList()->row(0)->text, "\1\1\tUndo\t");
}

// With a list open, a press on another title opens that title's list, and
// so does a press on the title the pointer switched the list to; a press on
// the title of the list the last press opened closes it.
TEST_F(GuiMenuBarTest, APressOnAnotherTitleWhileAListIsOpenOpensThatTitle)
{
    GuiMenuBar* b = fileMenu("mbBar.addMenu(\"Edit\", 2); mbBar.addMenuItem(\"Edit\", \"Undo\", 1);");
    // These are copies, so the points can be reused while menus open and close.
    const RectI file = b->lookupMenu("File")->bounds;
    const RectI edit = b->lookupMenu("Edit")->bounds;
    b->onMouseDown(at(file.point.x + 1, 5));
    ASSERT_NE(b->getDropBackground(), nullptr);
    clearLog();
    // The open list's background lies over the titles, so a press on one of them arrives here and
    // not at the bar.
    b->getDropBackground()->onMouseDown(at(edit.point.x + 1, 5));
    mCanvas->routeMouseUp(at(edit.point.x + 1, 5));
    EXPECT_EQ(log(), "menu:2:Edit;") << "Edit opened, nothing chosen from File";
    EXPECT_EQ(b->getPressedMenu(), b->lookupMenu("Edit"));
    ASSERT_NE(b->getDropList(), nullptr);
    EXPECT_EQ(b->getDropList()->row(0)->text, "\1\1\tUndo\t");

    // The pointer carries the list back to File; a press there keeps it.
    b->trackOpenMenuHover(at(file.point.x + 1, 5));
    ASSERT_EQ(b->getPressedMenu(), b->lookupMenu("File"));
    clearLog();
    b->getDropBackground()->onMouseDown(at(file.point.x + 1, 5));
    mCanvas->routeMouseUp(at(file.point.x + 1, 5));
    // The press logs nothing because File is neither opened anew nor closed; it turns a list
    // opened by hovering into one opened by a press.
    EXPECT_EQ(log(), "");
    EXPECT_EQ(b->getPressedMenu(), b->lookupMenu("File"));
    ASSERT_NE(b->getDropBackground(), nullptr);

    // The next press on it closes it.
    b->getDropBackground()->onMouseDown(at(file.point.x + 1, 5));
    mCanvas->routeMouseUp(at(file.point.x + 1, 5));
    EXPECT_EQ(b->getDropBackground(), nullptr);
    EXPECT_EQ(log(), "");
}

TEST_F(GuiMenuBarTest, SeparatorRowsDrawAGreyAndAWhiteLine)
{
    GuiMenuBar* b = fileMenu("mbBar.addMenuItem(\"File\", \"-\", 30);");
    b->onMouseDown(at(2, 5));
    GuiMenuTextListCtrl* list = b->getDropList();
    ASSERT_NE(list, nullptr);
    mDevice->draws.clear();
    // Draws one cell directly at 100,200. Row 2 is the separator, since the hidden B has no row.
    list->renderCell(Point2I(100, 200), Point2I(0, 2), false, false);
    const std::int32_t w = list->getCellSize().x;
    // The grey line runs across the whole cell at half its height, rounded down.
    const std::int32_t m = 200 + list->getCellSize().y / 2;
    const std::string drawn = test::drawsText(*mDevice);
    EXPECT_NE(drawn.find("line 100," + std::to_string(m) + "-" + std::to_string(100 + w) + "," + std::to_string(m) +
                         " 128,128,128"),
              std::string::npos)
        << drawn;
    EXPECT_NE(drawn.find("255,255,255"), std::string::npos) << drawn;
    // A separator can be drawn but not selected, so it cannot be reported as a choice.
    EXPECT_FALSE(list->selectCell(Point2I(0, 2)));
}

TEST_F(GuiMenuBarTest, ABarDeletedWithItsListOpenTakesTheListAlong)
{
    GuiMenuBar* b = fileMenu();
    b->onMouseDown(at(2, 5));
    ASSERT_NE(b->getDropBackground(), nullptr);
    const std::uint32_t children = mCanvas->size();
    b->deleteObject();
    // Two children of the canvas go: the bar and the background. The list and its frame hang below
    // the background and go with it.
    EXPECT_EQ(mCanvas->size(), children - 2);
}

// ---- Engine exports ----------------------------------------------------------------------------

namespace
{
// At file scope because the hook is a plain function pointer and cannot carry any state of its
// own.
std::string gMenuHookLog;

void noteMenuItemSelect(GuiMenuBar*, std::int32_t menuId, const char* menuText, std::int32_t itemId,
                        const char* itemText)
{
    gMenuHookLog += std::to_string(menuId) + ":" + menuText + ":" + std::to_string(itemId) + ":" + itemText + ";";
}
} // namespace

// With C linkage the name carries no parameter types, so the linker will not notice if this
// declaration and the definition drift apart.
extern "C" void set_cbGuiMenuBar_onMenuItemSelect(void (*hook)(GuiMenuBar*, std::int32_t, const char*, std::int32_t,
                                                               const char*));

TEST_F(GuiMenuBarTest, TheHostBuildsMenusThroughTheExportsAndHooksReplaceCallbacks)
{
    // The export is found by its name at run time, so the signature given here must match the
    // exported function's; strings go in as UTF-16.
    const auto addMenu = test::MethodExport<void(GuiMenuBar*, const char16_t*, std::int32_t)>("fnGuiMenuBar_addMenu");
    const auto addMenuItem =
        test::MethodExport<void(GuiMenuBar*, const char16_t*, const char16_t*, std::int32_t, const char16_t*,
                                std::int32_t, const char16_t*)>("fnGuiMenuBar_addMenuItem");
    ASSERT_TRUE(addMenu && addMenuItem);
    for (const char* name : {"fnGuiMenuBar_create", "fnGuiMenuBar_staticGetType", "fnGuiMenuBar_clearMenus",
                             "set_cbGuiMenuBar_onMouseInMenu", "set_cbGuiMenuBar_onMenuSelect",
                             "set_cbGuiMenuBar_onSubmenuSelect", "fnGuiSeparatorCtrl_create",
                             "fnGuiSeparatorCtrl_staticGetType"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;
    GuiMenuBar* b = bar();
    test::LogCapture captured;
    addMenu(b, u"File", 1);
    // Before the engine is marked as initialized, an export logs an error and leaves the bar
    // untouched.
    EXPECT_TRUE(b->menus().empty());
    EXPECT_TRUE(captured.contains(ConsoleLogEntry::Error,
                                  "EngineAPI: Engine not initialized when calling GuiMenuBar::addMenu"));

    // The destructor puts the flag, the hook and the log back even when an ASSERT leaves the test
    // early. Otherwise the hook would go on replacing the script callback in later tests.
    struct Running
    {
        Running() { EngineAPI::setEngineInitialized(true); }
        ~Running()
        {
            EngineAPI::setEngineInitialized(false);
            set_cbGuiMenuBar_onMenuItemSelect(nullptr);
            gMenuHookLog.clear();
        }
    } running;
    addMenu(b, u"Fichier", 4);
    addMenuItem(b, u"4", u"Ouvrir", 7, u"", -1, u"");
    ASSERT_EQ(b->menus().size(), 1u);
    set_cbGuiMenuBar_onMenuItemSelect(&noteMenuItemSelect);
    // Calls the selection directly, without opening a list; "ouvrir" finds the item in spite of
    // its capital.
    b->selectMenuItem(b->lookupMenu("4"), GuiMenuBar::lookupMenuItem(b->lookupMenu("4"), "ouvrir"));
    EXPECT_EQ(gMenuHookLog, "4:Fichier:7:Ouvrir;");
    // The script function exists for this bar too, but the hook takes its place and it is not
    // called.
    EXPECT_EQ(log(), "");
}

// ---- Bitmaps -----------------------------------------------------------------------------------

namespace
{
// Nine triplets: the first 10 x 24, the others 8 x 12.
std::vector<Point2I> menuSkinSizes()
{
    // Three rectangles of the first size, then resize fills up to 27 = 9 * 3 with the second.
    std::vector<Point2I> sizes(3, Point2I(10, 24));
    sizes.resize(27, Point2I(8, 12));
    return sizes;
}

// Adds a skin to the fixture above. mFolder is a member, so the folder is set up before the
// constructor body writes the picture into it and loads the profile that names it.
class GuiMenuBarBitmapTest : public GuiMenuBarTest
{
protected:
    GuiMenuBarBitmapTest()
    {
        mFolder.write("menus.png", test::bitmapArrayPng(menuSkinSizes(), [](std::int32_t entry) {
                          // The highest entry is 26 and 26 * 9 = 234, so each rectangle gets its
                          // own red value without overflowing a byte.
                          return ColorI(static_cast<std::uint8_t>(entry * 9), 50, 200, 255);
                      }));
        Con::evaluateText("new GuiControlProfile(MbSkinProfile : GuiDefaultProfile) {"
                          "  bitmap = \"mbskin:/menus.png\"; hasBitmapArray = true; };");
    }
    GuiMenuBar* skinnedBar()
    {
        return onScreen<GuiMenuBar>("mbBar", "new GuiMenuBar(mbBar) { profile = \"MbSkinProfile\"; extent = \"400 20\"; };");
    }
    test::MountedFolder mFolder{"mbskin"};
};
} // namespace

TEST_F(GuiMenuBarBitmapTest, BitmapTitlesAreTallerAndIncompleteTripletsAreIgnored)
{
    GuiMenuBar* b = skinnedBar();
    // The largest width and height in the array, here both from the first triplet.
    ASSERT_EQ(b->getMaxBitmapSize(), Point2I(10, 24));
    GuiControlProfile* p = b->getControlProfile();
    run("mbBar.addMenu(\"File\", 1); mbBar.setMenuBitmapIndex(\"File\", 0, false, true);"
        "mbBar.addMenu(\"Tool\", 2); mbBar.setMenuBitmapIndex(\"Tool\", 1, true, false);"
        "mbBar.addMenu(\"Odd\", 3); mbBar.setMenuBitmapIndex(\"Odd\", 9, false, true);");
    b->runBeforeRender();
    // The bitmap's width, the margin of 12 and the text; a title with a bitmap is also 22 high
    // instead of 18.
    const std::int32_t file = 10 + 12 + p->getStringWidth("File");
    EXPECT_EQ(b->lookupMenu("File")->bounds, RectI(0, 0, file, 22));
    // The width comes from rectangle number bitmapIndex itself (rectangle 1
    // is 10 wide), not from the first of its triplet.
    EXPECT_EQ(b->lookupMenu("Tool")->bounds, RectI(file, 0, 10 + 12 + 2, 22));
    // Triplet 9 would need the rectangles 27 to 29, but the array ends at 26. Odd is laid out as
    // text alone, with the usual height.
    EXPECT_EQ(b->lookupMenu("Odd")->bounds, RectI(file + 24, 0, 12 + p->getStringWidth("Odd"), 18));

    // The hovered title shows the third rectangle of its triplet, the pressed one the second.
    b->onMouseMove(at(2, 5));
    mDevice->draws.clear();
    renderFrame();
    std::string drawn = test::drawsText(*mDevice);
    // The bitmap starts half the margin in, at 6, and is centred vertically: (22 - 24) / 2 = -1,
    // so it sticks out a pixel above and below.
    EXPECT_NE(drawn.find("bitmap (6,-1,10,24)"), std::string::npos) << drawn;
    // Tool has no border: it is never framed, but its bitmap still follows the hover.
    b->onMouseMove(at(file + 2, 5));
    mDevice->draws.clear();
    renderFrame();
    drawn = test::drawsText(*mDevice);
    // Centred in the same way: (22 - 12) / 2 = 5. The bitmap drawn is 8 wide, although the title
    // was measured with 10.
    EXPECT_NE(drawn.find("bitmap (" + std::to_string(file + 6) + ",5,8,12)"), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("outline"), std::string::npos) << drawn;
}

TEST_F(GuiMenuBarBitmapTest, RowMarkersNeverShiftTheColumnsAndTheCellTakesTheItemsBitmap)
{
    GuiMenuBar* b = skinnedBar();
    run("mbBar.addMenu(\"File\", 1);"
        "mbBar.addMenuItem(\"File\", \"One\", 1, \"ctrl o\");"
        "mbBar.addMenuItem(\"File\", \"Seven\", 2);"
        "mbBar.addMenuItem(\"File\", \"Eight\", 3);"
        "mbBar.addMenuItem(\"File\", \"Far\", 4);"
        "mbBar.addMenuItem(\"File\", \"Back\", 5);"
        "mbBar.setMenuItemBitmap(\"File\", \"One\", 1);"
        "mbBar.setMenuItemBitmap(\"File\", \"Seven\", 7);"
        "mbBar.setMenuItemBitmap(\"File\", \"Eight\", 8);"
        "mbBar.setMenuItemBitmap(\"File\", \"Far\", 254);"
        "mbBar.setMenuItemBitmap(\"File\", \"Back\", -2);");
    b->runBeforeRender();
    b->onMouseDown(at(2, 5));
    GuiMenuTextListCtrl* list = b->getDropList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 5);
    // The marker is the bitmap index plus 2, so index 1 becomes \3.
    EXPECT_EQ(list->row(0)->text, "\3\1\tOne\tCtrl+O");
    // Seven and Eight have complete triplets and still get the marker for no bitmap, the same as
    // Far and Back, whose indexes lie outside the array.
    for (std::int32_t row = 1; row < 5; ++row)
        EXPECT_EQ(list->row(row)->text.substr(0, 3), "\1\1\t") << row;
    GuiControlProfile* p = b->getControlProfile();
    const std::int32_t t = p->getStringWidth("Seven");
    // Twice the widest bitmap plus 3, with the widest item text and the widest accelerator.
    EXPECT_EQ(list->getCellSize().x, p->getStringWidth("Ctrl+O") + 2 * (10 + 3) + t);
    ASSERT_EQ(list->getColumns().size(), 3u);
    EXPECT_EQ(list->getColumns()[0], -1);
    EXPECT_EQ(list->getColumns()[1], 11);
    EXPECT_EQ(list->getColumns()[2], 10 + t + 5);

    // Seven's row is written without a bitmap but drawn with its own.
    const struct
    {
        std::int32_t row;
        bool bitmap;
    } cells[] = {{0, true}, {1, true}, {2, true}, {3, false}, {4, false}};
    // The triplets 1, 7 and 8 are all 8 by 12, so one expected text serves all three rows. The
    // indexes 254 and -2 draw nothing.
    for (const auto& c : cells)
    {
        mDevice->draws.clear();
        list->renderCell(Point2I(100, 200), Point2I(0, c.row), false, false);
        const std::string drawn = test::drawsText(*mDevice);
        EXPECT_EQ(drawn.find("bitmap (101,206,8,12)") != std::string::npos, c.bitmap) << c.row << "\n" << drawn;
    }
}

TEST_F(GuiMenuBarTest, DraggingOntoATitleOpensItAndSleepClosesWithoutAChoice)
{
    GuiMenuBar* b = fileMenu("mbBar.addMenu(\"Edit\", 2); mbBar.addMenuItem(\"Edit\", \"Undo\", 1);");
    const RectI edit = b->lookupMenu("Edit")->bounds;
    clearLog();
    // There is no title at this point, so dragging over it opens nothing.
    b->onMouseDragged(at(300, 5));
    EXPECT_EQ(log(), "");
    b->onMouseDragged(at(edit.point.x + 1, 5));
    EXPECT_EQ(log(), "menu:2:Edit;");
    ASSERT_NE(b->getDropList(), nullptr);
    (void)b->getDropList()->selectCell(Point2I(0, 0));
    clearLog();
    // Taking the bar off the canvas puts it to sleep but does not delete it. Its list closes and
    // the row selected above goes unreported.
    mCanvas->removeObject(b);
    EXPECT_EQ(log(), "");
    EXPECT_EQ(b->getDropBackground(), nullptr);
    EXPECT_EQ(b->getPressedMenu(), nullptr);
    mCanvas->addObject(b);
    // A release that arrives after the bar is back must not bring the old pressed title back.
    b->onMouseUp(at(edit.point.x + 1, 5));
    EXPECT_EQ(b->getPressedMenu(), nullptr);
}
