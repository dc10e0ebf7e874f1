/*
 * Checks a tab page by itself and inside a tab book: its default label and size, how it hands
 * presses to its children, how it cycles the tab focus and what selecting it does. The tests build
 * their controls from script text, fetch them by name and then call the C++ methods directly.
 * Clicks are counted in a script variable, because the controls' commands run as script.
 */
#include <gtest/gtest.h>

#include "gui/buttons/guiButtonCtrl.h"
#include "gui/containers/guiTabBookCtrl.h"
#include "gui/controls/guiTabPageCtrl.h"
#include "gui/guiScreenTest.h"

namespace
{
class GuiTabPageCtrlTest : public test::GuiScreenTest
{
};
} // namespace

TEST_F(GuiTabPageCtrlTest, ANewPageIsLabelledTabPageAndSized100By200)
{
    Con::evaluateText("new GuiTabPageCtrl(tpNew);");
    auto* page = object<GuiTabPageCtrl>("tpNew");
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(page->getText(), "TabPage");
    EXPECT_EQ(page->getExtent(), Point2I(100, 200));
    EXPECT_TRUE(page->isActive());
    EXPECT_TRUE(page->isContainer());
    EXPECT_STREQ(Con::evaluateText("return tpNew.extent;").getText(), "100 200");
}

TEST_F(GuiTabPageCtrlTest, APressReachesOnlyAChildUnderIt)
{
    auto* page = onScreen<GuiTabPageCtrl>(
        "tpPage", "$tpClicks = 0; new GuiTabPageCtrl(tpPage) { position = \"100 50\"; extent = \"300 300\";"
                  "  command = \"$tpClicks += 100;\";"
                  "  new GuiButtonCtrl(tpButton) { position = \"10 10\"; extent = \"80 20\";"
                  "    command = \"$tpClicks++;\"; };"
                  "};");
    GuiInputEvent event;
    event.mouseClickCount = 1;
    event.mousePoint = Point2I(250, 250);
    page->onMouseDown(event);
    // The page's command would add 100 and the button's 1, so the total tells which one ran. The
    // point 250,250 is inside the page but off the button, and 0 means neither did.
    EXPECT_EQ(Con::getVariableInt("$tpClicks"), 0);

    // The press goes to the button; its release completes the click.
    event.mousePoint = Point2I(115, 65);
    // The button starts at 100 + 10 across and 50 + 10 down and is 80 x 20, so 115,65 lies inside
    // it.
    page->onMouseDown(event);
    object<GuiControl>("tpButton")->onMouseUp(event);
    EXPECT_EQ(Con::getVariableInt("$tpClicks"), 1);
}

TEST_F(GuiTabPageCtrlTest, TabWrapsInsideThePage)
{
    Con::evaluateText(
        "new GuiControlProfile(TpTabProfile : GuiDefaultProfile) { tab = true; canKeyFocus = true; };");
    auto* page =
        onScreen<GuiTabPageCtrl>("tpFocus", "new GuiTabPageCtrl(tpFocus) { extent = \"300 300\";"
                                            "  new GuiControl(tpFirst) { profile = TpTabProfile; };"
                                            "  new GuiControl(tpMiddle) { profile = TpTabProfile; };"
                                            "  new GuiControl(tpLast) { profile = TpTabProfile; };"
                                            "};"
                                            "new GuiControl(tpOutside) { profile = TpTabProfile; };");
    auto* first = object<GuiControl>("tpFirst");
    auto* last = object<GuiControl>("tpLast");
    // The search goes through the page's own children, so after the last one it starts over at the
    // first, and backwards it wraps the same way.
    EXPECT_EQ(page->findNextTabStop(object<GuiControl>("tpMiddle")), last);
    EXPECT_EQ(page->findNextTabStop(last), first);
    EXPECT_EQ(page->findPrevTabStop(first), last);
    EXPECT_EQ(page->findPrevTabStop(last), object<GuiControl>("tpMiddle"));
    // tpOutside has the same tab profile but is not a child of the page, so the search has no
    // place to go on from and gives null.
    EXPECT_EQ(page->findNextTabStop(object<GuiControl>("tpOutside")), nullptr);
}

TEST_F(GuiTabPageCtrlTest, SelectReachesOnlyABook)
{
    // tpLoose sits in a plain control, so its select() finds no book and has to pass without
    // effect.
    Con::evaluateText("new GuiTabBookCtrl(tpBook) { extent = \"400 300\";"
                      "  new GuiTabPageCtrl(tpInBook) { fitBook = true; };"
                      "};"
                      "new GuiControl(tpPlain) { new GuiTabPageCtrl(tpLoose); };"
                      "tpInBook.select(); tpLoose.select();");
    auto* book = object<GuiTabBookCtrl>("tpBook");
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->getSelectedPage(), object<GuiTabPageCtrl>("tpInBook"));

    // With fitBook an inspector edit snaps the page back to the page area,
    // below the one row of tabs.
    object<GuiTabPageCtrl>("tpInBook")->inspectPostApply();
    // Of the book's height of 300 the row of tabs takes 24, which leaves 276; the page outside a
    // book keeps its default size.
    EXPECT_EQ(object<GuiTabPageCtrl>("tpInBook")->getExtent(), Point2I(400, 276));
    EXPECT_EQ(object<GuiTabPageCtrl>("tpLoose")->getExtent(), Point2I(100, 200));
}
