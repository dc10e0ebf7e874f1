// The cursor the game controller picks for free input: over the play view
// the view picks its own, over any other control the default one shows.
#include <gtest/gtest.h>

#include "console/runtime/consoleVariables.h"
#include "gui/guiScreenTest.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/guiRTSTSCtrl.h"

namespace
{
class ControllerCursor : public test::GuiScreenTest
{
protected:
    ~ControllerCursor() override { Con::setVariableText("Qel::GameRunning", ""); }
    CGC mController;
};
} // namespace

TEST_F(ControllerCursor, FreeInputOverThePlayViewLetsTheViewChoose)
{
    auto* view = onScreen<GuiRTSTSCtrl>("PlayGui", "new GuiRTSTSCtrl(PlayGui) { position = \"0 0\"; "
                                                   "extent = \"1024 768\"; };");
    ASSERT_NE(view, nullptr);
    Con::setVariableText("Qel::GameRunning", "0");
    mController.mCurrentCursor = 5;
    mController.updateInputState();
    EXPECT_EQ(mController.mInputState, CGC::InputFree);
    EXPECT_EQ(view->getCursorRefreshCountdown(), 2);
    EXPECT_EQ(mController.mCurrentCursor, 5) << "the view's own choice stands";

    // A dialog over the view takes the point.
    onScreen<GuiControl>("CursorTestDialog", "new GuiControl(CursorTestDialog) { position = \"0 0\"; "
                                             "extent = \"100 100\"; };");
    mController.updateInputState();
    EXPECT_EQ(mController.mCurrentCursor, 0);
}
