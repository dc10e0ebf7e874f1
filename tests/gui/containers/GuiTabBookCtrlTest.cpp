/*
 * Exercises a tab book: how tab widths become rows, how the page area is what those rows leave
 * over, and how selection reacts to script, clicks, drags and added or removed pages. Most tests
 * build tbBook with pages tbP0, tbP1 and so on, change it by script or mouse events, then compare
 * rectangles, the selected index and the text gathered in $tbLog. A script handler writes that
 * log, and since building a book already selects pages, tests clear it before the step they judge.
 * The last tests go through the engine exports, with a C hook replacing the handler, and through a
 * skinned book.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/engine/engineAPI.h"
#include "gui/containers/guiTabBookCtrl.h"
#include "gui/controls/guiTabPageCtrl.h"
#include "gui/controls/windowSkinScreen.h"
#include "gui/core/guiControlProfile.h"
#include "gui/guiScreenTest.h"
#include "support/exportedFunction.h"
#include "support/gfxDrawText.h"
#include "support/logCapture.h"

namespace
{
class GuiTabBookCtrlTest : public test::GuiScreenTest
{
protected:
    GuiTabBookCtrlTest()
    {
        // Defined on the class namespace, so it serves the books here that have no handler of
        // their own. An entry reads like "One 0;", which shows the order and any repeats as well
        // as the final state.
        Con::evaluateText("$tbLog = \"\";"
                          "function GuiTabBookCtrl::onTabSelected(%this, %text, %index) {"
                          "  $tbLog = $tbLog @ %text @ \" \" @ %index @ \";\"; }");
    }
    ~GuiTabBookCtrlTest() override { Con::evaluateText("$tbLog = \"\";"); }

    static std::string log() { return Con::getVariableText("$tbLog"); }
    static void clearLog() { Con::evaluateText("$tbLog = \"\";"); }

    /// A label that measures width pixels in the default profile's font
    /// (letters advance 7, spaces 4).
    static std::string labelOfWidth(std::int32_t width)
    {
        GuiControlProfile* profile = object<GuiControlProfile>("GuiDefaultProfile");
        (void)profile->loadFont();
        // A width is 7 x letters + 4 x spaces. Since 7 and 4 share no factor, varying the spaces
        // reaches each remainder: 30 fails with one letter, as 23 is not a multiple of 4, and
        // succeeds with two letters and four spaces.
        for (int letters = 1; letters < 80; ++letters)
            for (int spaces = 0; spaces < 8; ++spaces)
            {
                std::string text(static_cast<std::size_t>(letters), 'a');
                text.insert(1, static_cast<std::size_t>(spaces), ' ');
                if (profile->getStringWidth(text.c_str()) == width)
                    return text;
            }
        ADD_FAILURE() << "no label of width " << width;
        return "a";
    }

    /// A book tbBook of the extent with pages tbP0 .. titled by the labels.
    GuiTabBookCtrl* book(const std::vector<std::string>& titles, const std::string& fields = "",
                         const std::string& extent = "400 300")
    {
        // Titles go into the script unescaped, so a quote or backslash in one would break or alter
        // it.
        std::string script = "new GuiTabBookCtrl(tbBook) { extent = \"" + extent + "\"; " + fields;
        for (std::size_t i = 0; i < titles.size(); ++i)
            script += " new GuiTabPageCtrl(tbP" + std::to_string(i) + ") { text = \"" + titles[i] +
                      "\"; fitBook = true; };";
        script += "};";
        return onScreen<GuiTabBookCtrl>("tbBook", script);
    }
    // Looks a page up by the name it was created with, not by its tab position: after a reorder
    // page(2) is still tbP2.
    static GuiTabPageCtrl* page(int i) { return object<GuiTabPageCtrl>(("tbP" + std::to_string(i)).c_str()); }
    static std::vector<std::string> pageOrder(GuiTabBookCtrl* b)
    {
        std::vector<std::string> names;
        for (const GuiTabBookCtrl::TabEntry& entry : b->getTabs())
            names.push_back(entry.page->getName().c_str());
        return names;
    }
    /// A press and release at a point of the book.
    void click(GuiTabBookCtrl* b, const Point2I& local)
    {
        // Events carry global mouse positions, hence the shift by the book's own position below.
        GuiInputEvent event;
        event.mousePoint = b->getGlobalPosition() + local;
        b->onMouseDown(event);
        b->onMouseUp(event);
    }
};
} // namespace

TEST_F(GuiTabBookCtrlTest, TabsWrapIntoRowsAndEachFullRowIsSpread)
{
    // A label gets 14 pixels on top of its width and at least 64 in total, so 30 gives 64 and 100
    // gives 114. The fourth tab would end at 392 + 164 = 556, past 400, so it wraps; the last row
    // is not spread.
    GuiTabBookCtrl* b =
        book({labelOfWidth(30), labelOfWidth(100), labelOfWidth(200), labelOfWidth(150)}, "tabHeight = 24;");
    ASSERT_NE(b, nullptr);
    const auto& tabs = b->getTabs();
    ASSERT_EQ(tabs.size(), 4u);
    // Widths 64, 114, 214, 164; row 0 ends at 392 and is spread by 8 / 3 = 2.
    const RectI expected[] = {{0, 0, 66, 24}, {66, 0, 116, 24}, {182, 0, 216, 24}, {0, 24, 164, 24}};
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(tabs[i].rect, expected[i]);
        EXPECT_EQ(tabs[i].row, i < 3 ? 0 : 1);
    }
    EXPECT_EQ(b->getTabStripRect(), RectI(0, 0, 400, 48));
    EXPECT_EQ(b->getPageRect(), RectI(0, 48, 400, 252));
    // fitBook pages take the page area.
    EXPECT_EQ(page(3)->getBounds(), RectI(0, 48, 400, 252));

    // A shorter label lays the tabs out again: row 0 ends at 242 and is
    // spread by 158 / 3 = 52.
    page(2)->setText(labelOfWidth(30).c_str());
    // 64 + 114 + 64 = 242, and 242 + 164 = 406 still exceeds 400, so the fourth tab stays in row
    // 1. The second tab starts at 64 + 52 = 116 and is 114 + 52 = 166 wide.
    EXPECT_EQ(tabs[1].rect, RectI(116, 0, 166, 24));
    EXPECT_EQ(tabs[2].rect, RectI(282, 0, 116, 24));
    EXPECT_EQ(tabs[3].rect, RectI(0, 24, 164, 24));
}

TEST_F(GuiTabBookCtrlTest, BottomTabsStackUpFromTheBottomEdge)
{
    GuiTabBookCtrl* b = book({labelOfWidth(30), labelOfWidth(100), labelOfWidth(200), labelOfWidth(150)},
                             "tabPosition = \"Bottom\"; tabHeight = 24;");
    ASSERT_NE(b, nullptr);
    // Row 0 sits against the bottom edge, 300 - 24 = 276, and row 1 goes above it at 252, so the
    // page area keeps y = 0 and gives up 48 pixels of height.
    EXPECT_EQ(b->getTabs()[0].rect.point.y, 276);
    EXPECT_EQ(b->getTabs()[3].rect.point.y, 252);
    EXPECT_EQ(b->getPageRect(), RectI(0, 0, 400, 252));
    EXPECT_EQ(b->getTabStripRect(), RectI(0, 252, 400, 48));
}

TEST_F(GuiTabBookCtrlTest, ATabWiderThanTheBookGetsARowOfItsOwn)
{
    GuiTabBookCtrl* b = book({labelOfWidth(300)}, "tabHeight = 20;", "200 300");
    ASSERT_NE(b, nullptr);
    // Row 0 stays empty; alone in the last row the tab stays wider than the book.
    EXPECT_EQ(b->getTabs()[0].rect, RectI(0, 20, 314, 20));
    EXPECT_EQ(b->getPageRect(), RectI(0, 40, 200, 260));

    // A tab after it opens the next row, and spreading the full row by
    // (200 - 314) narrows the wide tab to the book.
    Con::evaluateText("tbBook.addPage(\"a\");");
    EXPECT_EQ(b->getTabs()[0].rect, RectI(0, 20, 200, 20));
    EXPECT_EQ(b->getTabs()[1].rect, RectI(0, 40, 64, 20));
    EXPECT_EQ(b->getPageRect(), RectI(0, 60, 200, 240));
}

TEST_F(GuiTabBookCtrlTest, AddPageSelectsTheNewPage)
{
    GuiTabBookCtrl* b = book({"One", "Two"});
    ASSERT_NE(b, nullptr);
    // Adding a page selects it, so building the book has already raised one callback per page.
    EXPECT_EQ(log(), "One 0;Two 1;");
    clearLog();
    Con::evaluateText("tbBook.addPage(\"Third\");");
    EXPECT_EQ(log(), "Third 2;");
    EXPECT_EQ(b->getSelectedPageIndex(), 2);
    EXPECT_STREQ(Con::evaluateText("return tbBook.getSelectedPage();").getText(), "2");
    ASSERT_EQ(b->getTabs().size(), 3u);
    EXPECT_STREQ(b->getTabs()[2].page->getText(), "Third");
    EXPECT_FALSE(page(0)->isVisible());
    EXPECT_FALSE(page(1)->isVisible());
    EXPECT_TRUE(b->getTabs()[2].page->isVisible());
}

TEST_F(GuiTabBookCtrlTest, RemovingTheSelectedLastPageSelectsTheNewLast)
{
    GuiTabBookCtrl* b = book({"One", "Two", "Three"});
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->getSelectedPageIndex(), 2);
    clearLog();
    page(2)->deleteObject();
    EXPECT_EQ(b->getSelectedPageIndex(), 1);
    EXPECT_TRUE(page(1)->isVisible());
    EXPECT_EQ(log(), "Two 1;");

    // Removing a page before the selected one moves the selection on.
    Con::evaluateText("tbBook.selectPage(1);");
    clearLog();
    page(0)->deleteObject();
    // The selected page is the same object, but its index drops from 1 to 0, and the handler is
    // told the new index.
    EXPECT_EQ(b->getSelectedPageIndex(), 0);
    EXPECT_EQ(b->getSelectedPage(), page(1));
    EXPECT_EQ(log(), "Two 0;");
}

TEST_F(GuiTabBookCtrlTest, SelectingByIndexClampsHighAndIgnoresNegative)
{
    GuiTabBookCtrl* b = book({"One", "Two", "Three"});
    ASSERT_NE(b, nullptr);
    Con::evaluateText("tbBook.selectPage(0);");
    clearLog();
    struct Case
    {
        const char* script;
        std::int32_t selected;
        const char* logged;
    };
    // The rows run in order on one book and build on each other: -1 has to leave the 2 set by the
    // row before, and the second selectPage(1) raises nothing because that page is already
    // selected. The inactive tbP0 cannot be selected either.
    const Case cases[] = {
        {"tbBook.selectedPage = 7;", 2, "Three 2;"},
        {"tbBook.selectedPage = -1;", 2, ""},
        {"tbBook.selectPage(1);", 1, "Two 1;"},
        {"tbBook.selectPage(1);", 1, ""},
        {"tbP0.setActive(false); tbBook.selectPage(0);", 1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        clearLog();
        Con::evaluateText(c.script);
        EXPECT_EQ(b->getSelectedPageIndex(), c.selected);
        EXPECT_EQ(std::atoi(Con::evaluateText("return tbBook.selectedPage;").getText()), c.selected);
        EXPECT_EQ(log(), c.logged);
    }
}

TEST_F(GuiTabBookCtrlTest, AClickOnATabSelectsItsPageAndAnInactivePageHasNoTab)
{
    GuiTabBookCtrl* b = book({"One", "Two", "Three"}, "tabHeight = 20;");
    ASSERT_NE(b, nullptr);
    // Copied by value, because the same point is clicked again after the layout has moved the
    // tabs.
    const RectI second = b->getTabs()[1].rect;
    click(b, second.point + Point2I(3, 3));
    EXPECT_EQ(b->getSelectedPage(), page(1));

    // Inactive: its neighbours close the gap and the click finds the next tab.
    Con::evaluateText("tbP1.setActive(false); tbBook.selectPage(0);");
    b->layoutTabs();
    // The inactive page keeps its entry at index 1 with zero width, so the indices of later pages
    // do not shift while the third tab slides into its place.
    EXPECT_EQ(b->getTabs()[1].rect.extent.x, 0);
    click(b, second.point + Point2I(3, 3));
    EXPECT_EQ(b->getSelectedPage(), page(2));
}

TEST_F(GuiTabBookCtrlTest, DraggingTheSelectedTabMovesItsPageAlong)
{
    GuiTabBookCtrl* b = book({"One", "Two", "Three"}, "allowReorder = true; tabHeight = 20;");
    ASSERT_NE(b, nullptr);
    Con::evaluateText("tbBook.selectPage(0);");
    clearLog();
    GuiInputEvent event;
    event.mousePoint = b->getTabs()[0].rect.point + Point2I(2, 2);
    b->onMouseDown(event);
    // The target is read before the drag reorders the list. Dragging onto the third tab brings
    // tbP2 to the front, so tbP0 ends at index 1 and the selection goes with it.
    event.mousePoint = b->getTabs()[2].rect.point + Point2I(2, 2);
    b->onMouseDragged(event);
    b->onMouseUp(event);
    EXPECT_EQ(pageOrder(b), (std::vector<std::string>{"tbP2", "tbP0", "tbP1"}));
    EXPECT_EQ(b->getSelectedPageIndex(), 1);
    EXPECT_EQ(b->getSelectedPage(), page(0));
    // The children follow the tab order.
    EXPECT_EQ(b->at(0), page(2));
    EXPECT_EQ(log(), "One 1;");

    // Without allowReorder a drag only selects.
    Con::evaluateText("tbBook.allowReorder = false;");
    event.mousePoint = b->getTabs()[1].rect.point + Point2I(2, 2);
    b->onMouseDown(event);
    event.mousePoint = b->getTabs()[0].rect.point + Point2I(2, 2);
    b->onMouseDragged(event);
    EXPECT_EQ(pageOrder(b), (std::vector<std::string>{"tbP2", "tbP0", "tbP1"}));
}

TEST_F(GuiTabBookCtrlTest, APlainControlGoesToTheSelectedPage)
{
    GuiTabBookCtrl* b = book({"One", "Two"});
    ASSERT_NE(b, nullptr);
    test::LogCapture captured;
    clearLog();
    Con::evaluateText("new GuiControl(tbStray); tbBook.add(tbStray);");
    // Passing through the book selects nothing again.
    EXPECT_EQ(log(), "");
    EXPECT_TRUE(
        captured.contains(ConsoleLogEntry::Warning,
                          "GuiTabBookCtrl::onChildAdded - attempting to add NON GuiTabPageCtrl as child "
                          "page"));
    // page(1) is selected because it was added last; the control becomes its child and gets no
    // tab.
    EXPECT_EQ(object<GuiControl>("tbStray")->getParent(), page(1));
    EXPECT_EQ(b->getTabs().size(), 2u);
}

TEST_F(GuiTabBookCtrlTest, APlainControlWithNoPageGoesToTheParentOrIsDeleted)
{
    const std::string noPage = "GuiTabBookCtrl::onChildAdded - unable to find active page to reassign "
                               "ownership of new child control to, "
                               "placing on parent";
    test::LogCapture captured;
    auto* holder =
        onScreen<GuiControl>("tbHolder", "new GuiControl(tbHolder) { new GuiTabBookCtrl(tbEmpty); };");
    ASSERT_NE(holder, nullptr);
    Con::evaluateText("new GuiControl(tbToParent); tbEmpty.add(tbToParent);");
    EXPECT_TRUE(captured.contains(ConsoleLogEntry::Warning, noPage));
    EXPECT_EQ(object<GuiControl>("tbToParent")->getParent(), holder);

    // With no parent either nothing would own it: it goes.
    captured.clear();
    Con::evaluateText("new GuiTabBookCtrl(tbAlone); new GuiControl(tbOrphan); tbAlone.add(tbOrphan);");
    EXPECT_TRUE(captured.contains(ConsoleLogEntry::Warning, noPage));
    EXPECT_EQ(Sim::lookupObject("tbOrphan"), nullptr);
    Con::evaluateText("tbAlone.delete();");
}

// The callbacks nest: adding "Two" enters the handler, which deletes tbP0, and that raises "Two"
// again before the first call is done. $tbOnce is set ahead of the deletion so that the nested
// call just logs; without it the handler would add another page. Adding "Late" then gives the
// fourth log entry.
TEST_F(GuiTabBookCtrlTest, ASelectionHandlerMayAddAndRemovePages)
{
    // Raised once the pages' visibility is settled, the handler may change the list.
    Con::evaluateText(
        "function tbBook::onTabSelected(%this, %text, %index) {"
        "  $tbLog = $tbLog @ %text @ \";\";"
        "  if (%text $= \"Two\" && !$tbOnce) { $tbOnce = 1; tbP0.delete(); %this.addPage(\"Late\"); } }");
    GuiTabBookCtrl* b = book({"One"});
    ASSERT_NE(b, nullptr);
    Con::evaluateText("tbBook.addPage(\"Two\");");
    ASSERT_EQ(b->getTabs().size(), 2u);
    EXPECT_STREQ(b->getTabs()[0].page->getText(), "Two");
    EXPECT_STREQ(b->getTabs()[1].page->getText(), "Late");
    EXPECT_EQ(b->getSelectedPageIndex(), 1);
    std::int32_t visible = 0;
    for (const GuiTabBookCtrl::TabEntry& entry : b->getTabs())
        visible += entry.page->isVisible() ? 1 : 0;
    // The selection made inside the handler must survive the return of the outer addPage(), with
    // no second page left showing.
    EXPECT_EQ(visible, 1);
    // Removing the first page selects "Two" again at its new index.
    EXPECT_EQ(log(), "One;Two;Two;Late;");
    Con::evaluateText("$tbOnce = \"\";");
}

TEST_F(GuiTabBookCtrlTest, TheDefaultPageIsSelectedOnTheFirstWake)
{
    Con::evaluateText("new GuiTabBookCtrl(tbDefault) { defaultPage = 1;"
                      "  new GuiTabPageCtrl() { text = \"A\"; }; new GuiTabPageCtrl() { text = \"B\"; };"
                      "  new GuiTabPageCtrl() { text = \"C\"; }; };");
    auto* b = object<GuiTabBookCtrl>("tbDefault");
    ASSERT_NE(b, nullptr);
    // Until the book wakes, the page added last is selected; joining the canvas wakes it and
    // applies defaultPage.
    EXPECT_EQ(b->getSelectedPageIndex(), 2);
    mCanvas->addObject(b);
    EXPECT_EQ(b->getSelectedPageIndex(), 1);
    EXPECT_STREQ(b->getSelectedPage()->getText(), "B");
}

TEST_F(GuiTabBookCtrlTest, ARightClickOnATabIsReported)
{
    Con::evaluateText("$tbRight = \"\"; function GuiTabBookCtrl::onTabRightClick(%this, %text, %index) {"
                      "  $tbRight = %text SPC %index; }");
    GuiTabBookCtrl* b = book({"One", "Two"}, "tabHeight = 20;");
    ASSERT_NE(b, nullptr);
    GuiInputEvent event;
    event.mousePoint = b->getTabs()[1].rect.point + Point2I(1, 1);
    b->onRightMouseUp(event);
    EXPECT_EQ(std::string(Con::getVariableText("$tbRight")), "Two 1");
    // This point is below the 20 pixel tab strip, where a right click calls no handler.
    event.mousePoint = Point2I(200, 200);
    Con::evaluateText("$tbRight = \"\";");
    b->onRightMouseUp(event);
    EXPECT_EQ(std::string(Con::getVariableText("$tbRight")), "");
}

TEST_F(GuiTabBookCtrlTest, TabsAreFilledByTheirStateAndClippedToTheStrip)
{
    Con::evaluateText("new GuiControlProfile(TbTabs : GuiDefaultProfile) { fillColor = \"10 20 30\";"
                      "  fillColorHL = \"40 50 60\"; fillColorNA = \"70 80 90\"; opaque = false; };");
    // Empty titles leave no text among the draws. Such a tab is 78 wide, not the 64 of a short
    // label.
    GuiTabBookCtrl* b = book({"", "", ""}, "profile = TbTabs; tabHeight = 20; position = \"10 5\";");
    ASSERT_NE(b, nullptr);
    // The pages are hidden so that tab fills alone reach the recorded draws; the selection stays
    // at index 1 all the same.
    Con::evaluateText("tbBook.selectPage(1); tbP0.setVisible(false); tbP1.setVisible(false);");
    GuiInputEvent over;
    // Local x = 160 lies in the third tab, which covers 156 to 233 after two tabs of 78.
    over.mousePoint = Point2I(10 + 160, 5 + 3);
    b->onMouseMove(over);
    // As the canvas does before drawing its children.
    mDevice->setClipRect(RectI(0, 0, 1024, 768));
    const std::size_t first = mDevice->draws.size();
    renderFrame();
    // Tabs of 78 (64 + 2 x 7): the others, the selected, the hovered one.
    EXPECT_EQ(test::drawsText(*mDevice, first), "fill 10,5-87,24 70,80,90\n"
                                                "fill 88,5-165,24 10,20,30\n"
                                                "fill 166,5-243,24 40,50,60\n");
}

TEST_F(GuiTabBookCtrlTest, ExtremeScriptValuesKeepTheLayoutInsideTheCoordinateRange)
{
    GuiTabBookCtrl* b = book({"One", "Two", "Three"});
    ASSERT_NE(b, nullptr);
    // The settings pile up, since nothing resets them between passes: the third entry still runs
    // with the extreme frontTabPadding of the second.
    for (const char* fields :
         {"tbBook.tabHeight = 2147483647; tbBook.tabMargin = 2147483647; tbBook.minTabWidth = 2147483647;",
          "tbBook.tabMargin = -2147483648; tbBook.frontTabPadding = 2147483647;",
          "tbBook.tabPosition = \"Bottom\"; tbBook.tabHeight = 1073741824; tbBook.minTabWidth = "
          "-2147483648;"})
    {
        SCOPED_TRACE(fields);
        Con::evaluateText(fields);
        b->layoutTabs();
        for (const GuiTabBookCtrl::TabEntry& entry : b->getTabs())
        {
            EXPECT_LE(std::abs(entry.rect.point.x), GuiControl::MaxCoordinate);
            EXPECT_LE(std::abs(entry.rect.point.y), GuiControl::MaxCoordinate);
            EXPECT_LE(std::abs(entry.rect.extent.x), GuiControl::MaxCoordinate);
        }
        EXPECT_LE(std::abs(b->getTabStripRect().extent.y), GuiControl::MaxCoordinate);
    }
    // An index past the 32-bit range still means the last page.
    Con::evaluateText("tbBook.selectPage(0); tbBook.selectedPage = 99999999999;");
    EXPECT_EQ(b->getSelectedPageIndex(), 2);
}

namespace
{
// The hook is a plain function pointer without a context argument, so its results have to go into
// a global.
std::string gTabHookLog;

void noteTabSelected(GuiTabBookCtrl*, const char* text, std::uint32_t index)
{
    gTabHookLog += std::string(text) + " " + std::to_string(index) + ";";
}
} // namespace

// C linkage leaves the parameter types out of the symbol, so this declaration must be kept equal
// to the exported one by hand; the linker would not notice a difference.
extern "C" void set_cbGuiTabBookCtrl_onTabSelected(void (*hook)(GuiTabBookCtrl*, const char*, std::uint32_t));

TEST_F(GuiTabBookCtrlTest, TheHostAddsAndSelectsPagesThroughTheEngineExports)
{
    const auto addPage =
        test::MethodExport<void(GuiTabBookCtrl*, const char16_t*)>("fnGuiTabBookCtrl_addPage");
    const auto selectPage =
        test::MethodExport<void(GuiTabBookCtrl*, std::int32_t)>("fnGuiTabBookCtrl_selectPage");
    const auto getSelected =
        test::exportedFunction<std::int32_t (*)(GuiTabBookCtrl*)>("fnGuiTabBookCtrl_getSelectedPage");
    ASSERT_TRUE(addPage && selectPage && getSelected);
    for (const char* name :
         {"fnGuiTabBookCtrl_create", "fnGuiTabBookCtrl_staticGetType", "set_cbGuiTabBookCtrl_onTabRightClick",
          "fnGuiWindowCtrl_selectWindow", "set_cbGuiWindowCtrl_onWindowPosChanged",
          "fnGuiDragAndDropControl_startDragging", "fnGuiDragAndDropControl_create"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;
    GuiTabBookCtrl* b = book({"One"});
    ASSERT_NE(b, nullptr);

    test::LogCapture captured;
    addPage(b, u"Host");
    // Until the engine is marked initialised, addPage logs the error and adds nothing, while
    // getSelectedPage still answers.
    EXPECT_EQ(b->getTabs().size(), 1u);
    EXPECT_EQ(getSelected(b), 0);
    EXPECT_TRUE(captured.contains(ConsoleLogEntry::Error,
                                  "EngineAPI: Engine not initialized when calling GuiTabBookCtrl::addPage"));

    // Restores the global flag and the hook on every way out of the test, including the early
    // return of a failed ASSERT, so that later tests do not inherit them.
    struct Running
    {
        Running() { EngineAPI::setEngineInitialized(true); }
        ~Running()
        {
            EngineAPI::setEngineInitialized(false);
            set_cbGuiTabBookCtrl_onTabSelected(nullptr);
            gTabHookLog.clear();
        }
    } running;
    set_cbGuiTabBookCtrl_onTabSelected(&noteTabSelected);
    clearLog();
    // The title goes in as UTF-16 and reaches the hook as char text, so the accented letter checks
    // the conversion.
    addPage(b, u"Hôte");
    EXPECT_EQ(getSelected(b), 1);
    selectPage(b, 0);
    // The hook replaces the script callback.
    EXPECT_EQ(gTabHookLog, "Hôte 1;One 0;");
    EXPECT_EQ(log(), "");
    EXPECT_EQ(getSelected(nullptr), -1);
}

namespace
{
// A separate fixture, because the book needs the skinned profile; the $tbLog handler is not set up
// by this one.
class GuiTabBookSkinTest : public test::WindowSkinScreen
{
};
} // namespace

TEST_F(GuiTabBookSkinTest, ASkinnedBookTakesItsTabHeightFromTheFirstPiece)
{
    auto* b =
        onScreen<GuiTabBookCtrl>("tbSkinned", "new GuiTabBookCtrl(tbSkinned) { profile = WsWindowProfile;"
                                              "  tabHeight = 30; new GuiTabPageCtrl(); };");
    ASSERT_NE(b, nullptr);
    // Piece 0 is 14 x 16; with more than 3 pieces the page area is the client area.
    EXPECT_EQ(b->getTabHeight(), 16);
    EXPECT_EQ(b->getPageRect(), RectI(0, 16, 400, 284));
    EXPECT_EQ(b->getClientRect(), b->getPageRect());
}
