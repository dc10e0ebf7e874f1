/*
 * Checks that the legacy window class is a plain window that can collapse from the start: a click
 * on its title bar folds it, clearing canCollapse stops that, and its class record points to the
 * window class as parent.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/engine/engineAPI.h"
#include "gui/controls/guiWindowCollapseCtrl.h"
#include "windowSkinScreen.h"

namespace
{
class GuiWindowCollapseCtrlTest : public test::WindowSkinScreen
{
protected:
    // Runs anew for each test, so the log starts empty. The handler is defined on the parent
    // class, through which the legacy window finds it.
    GuiWindowCollapseCtrlTest()
    {
        Con::evaluateText("$wcLog = \"\";"
                          "function GuiWindowCtrl::onCollapse(%this) { $wcLog = $wcLog @ \"collapse;\"; }");
    }
    // canCollapse is not set here, so the first test sees the class's own default; extra can clear
    // it.
    GuiWindowCollapseCtrl* legacyWindow(const std::string& extra = "")
    {
        return onScreen<GuiWindowCollapseCtrl>(
            "wcWindow",
            "new GuiWindowCollapseCtrl(wcWindow) { profile = WsWindowProfile; position = \"100 100\";"
            "  extent = \"200 150\"; canClose = false; canMinimize = false; canMaximize = false; " +
                extra + " };");
    }
    // Local point (30, 10) of the window at (100, 100), inside the 24 high title bar. Equal ends
    // make the drag a click.
    void clickTitle() { drag(Point2I(130, 110), Point2I(130, 110)); }
};
} // namespace

TEST_F(GuiWindowCollapseCtrlTest, ANewLegacyWindowCollapsesByItsTitleBar)
{
    GuiWindowCollapseCtrl* w = legacyWindow();
    ASSERT_NE(w, nullptr);
    Con::evaluateText("$wcCan = wcWindow.canCollapse;");
    EXPECT_EQ(std::string(Con::getVariableText("$wcCan")), "1");
    clickTitle();
    // Only the title bar's height is left; the width stays.
    EXPECT_EQ(w->getExtent(), Point2I(200, 24));
    EXPECT_EQ(std::string(Con::getVariableText("$wcLog")), "collapse;");

    AbstractClassRep* rep = AbstractClassRep::lookupClass("GuiWindowCollapseCtrl");
    ASSERT_NE(rep, nullptr);
    EXPECT_STREQ(rep->getCategory(), "Gui Containers");
    EXPECT_STREQ(rep->getDescription(), "Legacy control.  Use GuiWindowCtrl with canCollapse=true.");
    EXPECT_EQ(rep->getParentClass(), &GuiWindowCtrl::sClassRep);
    EXPECT_STREQ(GuiWindowCollapseCtrl::staticGetType()->getDocString(),
                 "@deprecated Use GuiWindowCtrl with GuiWindowCtrl::canCollapse = true.\n\n@internal");
    EXPECT_EQ(GuiWindowCollapseCtrl::staticGetType()->getSuperType(), GuiWindowCtrl::staticGetType());
    EXPECT_NE(rep->findFieldOwner(StringTable::get().insert("canCollapse")), nullptr);
}

TEST_F(GuiWindowCollapseCtrlTest, WithCanCollapseClearedItIsAPlainWindow)
{
    GuiWindowCollapseCtrl* w = legacyWindow("canCollapse = false;");
    ASSERT_NE(w, nullptr);
    clickTitle();
    EXPECT_EQ(w->getExtent(), Point2I(200, 150));
    EXPECT_FALSE(w->isCollapsed());
    EXPECT_EQ(std::string(Con::getVariableText("$wcLog")), "");
}
