// The cursor the game controller picks for free input: over the play view
// the view picks its own, over any other control the default one shows; a
// script's choice of cursor reaches the canvas.
#include <gtest/gtest.h>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "gui/core/guiCursor.h"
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

TEST_F(ControllerCursor, AScriptsCursorChoiceShowsOnTheCanvas)
{
    Con::evaluateText("new GuiCursor(CursorTestWait); new GuiCursor(CursorTestTalk);");
    auto* wait = object<GuiCursor>("CursorTestWait");
    auto* talk = object<GuiCursor>("CursorTestTalk");
    ASSERT_NE(wait, nullptr);
    ASSERT_NE(talk, nullptr);
    mController.mCursors[3] = wait;
    mController.mCursors[7] = talk;
    Con::evaluateText("setCursorMode(7);");
    EXPECT_EQ(mCanvas->getCursor(), talk);
    EXPECT_EQ(mController.mCurrentCursor, 7);
    // The controller's own choice of the same slot later is no change.
    mController.setCursor(7);
    EXPECT_EQ(mCanvas->getCursor(), talk);
    mController.setCursor(3);
    EXPECT_EQ(mCanvas->getCursor(), wait);
    Con::evaluateText("setCursorMode(7);");
    EXPECT_EQ(mCanvas->getCursor(), talk);
    mController.mCursors[3] = nullptr;
    mController.mCursors[7] = nullptr;
}

TEST_F(ControllerCursor, ANewActingCharacterDropsTheHover)
{
    auto* view = onScreen<GuiRTSTSCtrl>("PlayGui", "new GuiRTSTSCtrl(PlayGui) { position = \"0 0\"; "
                                                   "extent = \"1024 768\"; };");
    ASSERT_NE(view, nullptr);
    // The hovered unit has gone since: only the hover is forgotten.
    view->hoveredUnitId = 0x7fff0000u;
    mController.setActiveCombatChar(5);
    EXPECT_EQ(mController.mCombatTurn.mCurrentCharId, 5);
    EXPECT_EQ(view->hoveredUnitId, 0u);
}
