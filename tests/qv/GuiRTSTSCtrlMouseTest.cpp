// The play view's mouse reports to script: their arguments, an unregistered
// view, and reports raised on a worker thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "gfx/gfxDevice.h"
#include "gui/core/guiCanvas.h"
#include "qv/guiRTSTSCtrl.h"

namespace gui_rts_ts_ctrl_mouse_test
{
// Each test gets a script engine and a simulation with one view registered as MousePlayView. The
// view's two script methods join their arguments with bars into $pvUp or $pvDrag and return a
// fixed text. A test raises a report on the view, then compares the returned text and the global,
// so it checks both what script was given and what came back.
class PlayViewMouse : public ::testing::Test
{
protected:
    PlayViewMouse()
    {
        // Both globals start out empty, so a test that still finds one empty knows the method
        // behind it did not run.
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "$pvUp = \"\"; $pvDrag = \"\";"
            "function MousePlayView::OnMouseUp(%this, %a, %b, %x, %y, %z)"
            "{ $pvUp = %this.getName() @ \"|\" @ %a @ \"|\" @ %b @ \"|\" @ %x @ \"|\" @ %y @ \"|\" @ %z;"
            "  return \"up seen\"; }"
            "function MousePlayView::OnMouseDragged(%this, %x, %y, %z)"
            "{ $pvDrag = %x @ \"|\" @ %y @ \"|\" @ %z; return \"drag seen\"; }");
        mView = new GuiRTSTSCtrl;
        EXPECT_TRUE(mView->addToSim("MousePlayView"));
    }
    // Members are built in this order before the constructor's body runs, so script can be
    // evaluated there.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    GuiRTSTSCtrl* mView = nullptr;
};

TEST_F(PlayViewMouse, AReleaseOverNothingReportsNoObjectAndTheEmptyPoint)
{
    // A default event has no object under it: script gets -1 for %b and 1.17549e-38 for each
    // coordinate, which differs from the 0 that a point at the origin would give.
    mView->on3DMouseUp(Editor3DMouseEvent{});
    EXPECT_STREQ(Con::getVariableText("$pvUp"), "MousePlayView|0|-1|1.17549e-38|1.17549e-38|1.17549e-38");
    mView->on3DMouseDragged(Editor3DMouseEvent{});
    EXPECT_STREQ(Con::getVariableText("$pvDrag"), "1.17549e-38|1.17549e-38|1.17549e-38");

    // Floats reach script in their short text form: 1e7f arrives as 1e+07 and -2.0f as -2. The
    // call hands back what the script method returned.
    EXPECT_EQ(std::string(mView->raiseOnMouseUp(5, Point3F(1e7f, 0, 0)).c_str()), "up seen");
    EXPECT_STREQ(Con::getVariableText("$pvUp"), "MousePlayView|0|5|1e+07|0|0");
    EXPECT_EQ(std::string(mView->raiseOnMouseDragged(Point3F(1.5f, -2.0f, 0.25f)).c_str()), "drag seen");
    EXPECT_STREQ(Con::getVariableText("$pvDrag"), "1.5|-2|0.25");
}

TEST_F(PlayViewMouse, AnUnregisteredViewRunsNothing)
{
    // Never added to the simulation, so both calls must come back empty instead of running script.
    GuiRTSTSCtrl loose;
    EXPECT_TRUE(loose.raiseOnMouseUp(1, Point3F(0, 0, 0)).isEmpty());
    EXPECT_TRUE(loose.raiseOnMouseDragged(Point3F(0, 0, 0)).isEmpty());
    EXPECT_STREQ(Con::getVariableText("$pvUp"), "");
    EXPECT_STREQ(Con::getVariableText("$pvDrag"), "");

    // A registered view without the methods is simply not called back.
    auto* plain = new GuiRTSTSCtrl;
    // The script methods belong to the name MousePlayView, so this view has none of its own
    // although it is registered.
    ASSERT_TRUE(plain->addToSim("PlainPlayView"));
    EXPECT_TRUE(plain->raiseOnMouseUp(1, Point3F(0, 0, 0)).isEmpty());
}

TEST_F(PlayViewMouse, AWorkersReportWaitsForTheMainThreadsResult)
{
    std::atomic<bool> done{false};
    std::string result;
    std::thread worker(
        [&]
        {
            // This blocks until the main thread has run the report, then gives the worker the
            // script's return text.
            result = mView->raiseOnMouseDragged(Point3F(3, 4, 5)).c_str();
            done = true;
        });
    // Nothing has run yet: the worker waits for the main thread's events.
    while (!done)
    {
        // The report runs as an event while the clock advances, so joining the worker before this
        // loop would wait forever.
        Sim::advanceTime(1);
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(result, "drag seen");
    EXPECT_STREQ(Con::getVariableText("$pvDrag"), "3|4|5");
}
TEST_F(PlayViewMouse, AWaitingWorkerIsReleasedEmptyWhenTheSimulationEnds)
{
    // The wait below takes any queued event for the worker's report, so the queue has to start
    // empty.
    ASSERT_FALSE(Sim::hasQueuedEvents());
    std::atomic<bool> done{false};
    // Starting from "unset" shows that the final empty text was assigned by the call.
    std::string result = "unset";
    std::thread worker(
        [&]
        {
            result = mView->raiseOnMouseUp(1, Point3F(0, 0, 0)).c_str();
            done = true;
        });
    // The clock is not advanced here, so the report stays queued. The loop gives up after 5000
    // sleeps of 1 ms instead of hanging.
    for (int i = 0; i < 5000 && !Sim::hasQueuedEvents(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(Sim::hasQueuedEvents()) << "the worker's report was not posted";
    // The queue goes without running the report; the worker gets nothing.
    Sim::shutdown();
    Sim::init();
    // The join can finish because the shutdown released the worker; the report itself is never
    // run.
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(result, "");
    EXPECT_STREQ(Con::getVariableText("$pvUp"), "");
}
/// A canvas whose left and right buttons the test holds down and lets go.
class ButtonCanvas : public GuiCanvas
{
public:
    // Changes what the two overrides answer without sending the view an event.
    void holdButtons(bool left, bool right)
    {
        mLeft = left;
        mRight = right;
    }
    bool isMouseButtonDown() const override { return mLeft; }
    bool isRightMouseButtonDown() const override { return mRight; }

private:
    bool mLeft = false;
    bool mRight = false;
};

// A button released while a dialog lay over the view never reached it: when
// the dialog goes, the view takes the canvas's buttons as they are.
TEST_F(PlayViewMouse, TheViewTakesTheCanvasButtonsWhenADialogOverItCloses)
{
    auto* canvas = new ButtonCanvas;
    ASSERT_TRUE(canvas->addToSim("PlayViewButtonCanvas"));
    canvas->setContent(mView);
    mView->onMouseDown(GuiInputEvent());
    ASSERT_TRUE(mView->isLeftMouseDown());
    auto* dialog = new GuiControl;
    ASSERT_TRUE(dialog->addToSim("PlayViewButtonDialog"));
    canvas->pushDialogControl(dialog, 0, false);
    // The view still holds the left button as down from its own press, while the canvas now says
    // left up and right down. Closing the dialog must bring the view to the canvas's answer.
    canvas->holdButtons(false, true);
    canvas->popDialogControl(dialog);
    EXPECT_FALSE(mView->isLeftMouseDown()) << "released under the dialog";
    EXPECT_TRUE(mView->isRightMouseDown()) << "pressed under the dialog and still held";
    EXPECT_FALSE(mView->isMiddleMouseDown());
    canvas->holdButtons(true, false);
    mView->onDialogReturn(canvas);
    EXPECT_TRUE(mView->isLeftMouseDown());
    EXPECT_FALSE(mView->isRightMouseDown());
    mView->onDialogReturn(nullptr);
    EXPECT_TRUE(mView->isLeftMouseDown()) << "no canvas changes nothing";
    dialog->deleteObject();
    canvas->deleteObject();
    GFXDevice::destroyDevice();
}
} // namespace gui_rts_ts_ctrl_mouse_test
