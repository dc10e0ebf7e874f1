// The editor view's screen-edge feedback for the game camera: Ctrl at an
// edge scrolls the camera, an edge without Ctrl and the way back tell the
// scripts through "onMousePanDisplay".
#include <gtest/gtest.h>

#include <string>

#include "camera/cameraFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "gfx/gFont.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "support/logCapture.h"

namespace
{
// Sets up a connected server and client with a game camera as the control object, plus an 800 by
// 600 editor view. The script callback appends its two arguments to $epPan on each call, so the
// tests can check how often, in what order and with what values the view reported.
class EditViewEdgePan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWorld.connected);
        CameraKRNData* data = mWorld.data<CameraKRNData>();
        ASSERT_NE(data, nullptr);
        mServer = mWorld.serverCamera<CameraKRN>(data, Point3F(0, 0, 6));
        ASSERT_NE(mServer, nullptr);
        mWorld.pair.server->setControlObject(mServer);
        mGhost = mWorld.ghostOf<CameraKRN>(mServer);
        ASSERT_NE(mGhost, nullptr);
        // The view's feedback works on the current camera, so the client's ghost has to be that
        // camera before any mouse move.
        ASSERT_EQ(CameraKRN::current(), mGhost);

        Con::setVariable("$pref::GUI::disableFontCache", "1");
        // Makes the font code take up the changed preference; TearDown does the same once the
        // variable is removed.
        GFont::refreshPreferences();
        // The profiles come before the view, which names EpGizmos while it is being created.
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "new GizmoProfile(EpGizmos);"
            "new EditTSCtrl(EpView) { gizmoProfile = EpGizmos; extent = \"800 600\"; };"
            "function EpView::onMousePanDisplay(%this, %atEdge, %edges)"
            "{ $epPan = $epPan @ %atEdge @ \",\" @ %edges @ \";\"; }");
        for (const char* name : {"GuiDefaultProfile", "GuiTooltipProfile", "EpGizmos", "EpView"})
            mWorld.owned.emplace_back(Sim::lookupObject(name));
        mView = dynamic_cast<EditTSCtrl*>(Sim::lookupObject("EpView"));
        ASSERT_NE(mView, nullptr);
        // Starts each test with an empty record, whatever was reported during setup.
        Con::setVariable("$epPan", "");
    }
    void TearDown() override
    {
        (void)Con::removeVariable("$epPan");
        (void)Con::removeVariable("$pref::GUI::disableFontCache");
        GFont::refreshPreferences();
    }
    // Calls the view's mouse handler directly, with a position inside the 800 by 600 area and no
    // modifier key unless one is given.
    void moveTo(std::int32_t x, std::int32_t y, std::uint8_t modifier = 0)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(x, y);
        event.modifier = modifier;
        mView->onMouseMove(event);
    }
    static std::string pans() { return Con::getVariableText("$epPan"); }

    camtest::CameraWorld mWorld;
    CameraKRN* mServer = nullptr;
    CameraKRN* mGhost = nullptr;
    EditTSCtrl* mView = nullptr;
};
} // namespace

TEST_F(EditViewEdgePan, CtrlAtAnEdgeScrollsTheCameraAndTheWayBackIsReported)
{
    // At x = 3 the mouse is at the left edge. With Ctrl held the camera scrolls towards negative x
    // and the scripts hear nothing.
    moveTo(3, 300, Editor3DMouseEvent::CtrlBits);
    EXPECT_TRUE(mGhost->panX);
    EXPECT_FALSE(mGhost->panXPositive);
    EXPECT_FALSE(mGhost->panY);
    EXPECT_EQ(pans(), "");
    EXPECT_EQ(mView->getScreenEdgeState(), EditTSCtrl::EdgeNone | EditTSCtrl::EdgeLeft);

    // The direction is kept while the axis scrolls.
    moveTo(797, 300, Editor3DMouseEvent::CtrlBits);
    EXPECT_FALSE(mGhost->panXPositive);

    // Back in the middle the scroll stops and the callback runs once with 0 as its first argument.
    // The next move, to 410, stays inside and adds no second report.
    moveTo(400, 300);
    EXPECT_FALSE(mGhost->panX);
    EXPECT_EQ(pans(), "0,6;");
    EXPECT_EQ(mView->getScreenEdgeState(), std::uint32_t(EditTSCtrl::EdgeNone));
    moveTo(410, 300);
    EXPECT_EQ(pans(), "0,6;");
}

TEST_F(EditViewEdgePan, AnEdgeWithoutCtrlStopsTheScrollAndTellsTheScripts)
{
    moveTo(3, 300, Editor3DMouseEvent::CtrlBits);
    moveTo(400, 300);
    // The first trip to the edge and back has left a report, which is dropped so that only the
    // second trip counts.
    Con::setVariable("$epPan", "");
    moveTo(3, 300, Editor3DMouseEvent::CtrlBits);
    ASSERT_TRUE(mGhost->panX);
    // This point is near the right and the top edge at once. Without Ctrl the running scroll
    // stops, neither axis starts, and the callback gets 1 as its first argument.
    moveTo(797, 2);
    EXPECT_FALSE(mGhost->panX);
    EXPECT_FALSE(mGhost->panY);
    EXPECT_EQ(pans(), "1,12;");
    moveTo(400, 300);
    EXPECT_EQ(pans(), "1,12;0,14;");
}

TEST_F(EditViewEdgePan, TheFeedbackNeedsPanningOnAndTheLocalControlCamera)
{
    Con::evaluateText("EpView.panEnabled = false;");
    moveTo(3, 300);
    EXPECT_EQ(pans(), "");
    Con::evaluateText("EpView.panEnabled = true;");
    // No step runs between this and the next move, so the view has to notice at once that the
    // camera is no longer controlled.
    mWorld.pair.server->setControlObject(nullptr);
    moveTo(3, 300);
    EXPECT_EQ(pans(), "");
    EXPECT_EQ(mView->getScreenEdgeState(), std::uint32_t(EditTSCtrl::EdgeNone));
}

TEST_F(EditViewEdgePan, WithoutAGameCameraEachMoveSaysSo)
{
    mServer->deleteObject();
    // The deletion on the server reaches the client only through the connection, so a few steps
    // have to pass before the ghost is gone.
    mWorld.pair.step(3);
    ASSERT_EQ(CameraKRN::current(), nullptr);
    test::LogCapture log;
    moveTo(3, 300);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "OMG, can't find a camera!"));
    EXPECT_EQ(pans(), "");
}
