// The split container's and the frame set's resize cursors on a canvas with
// a real (offscreen SDL) window: each shape is pushed once on the window's
// cursor controller and popped when the pointer leaves the border.
#include <gtest/gtest.h>

#include <cstdint>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gui/containers/guiFrameSetCtrl.h"
#include "gui/containers/guiSplitContainer.h"
#include "gui/windowedCanvasTest.h"
#include "windowmanager/platformCursorController.h"
#include "windowmanager/platformWindow.h"

namespace
{
// Puts a split container and a frame set on one canvas, the frame set 300 pixels down. Points
// passed to hover() are canvas coordinates, so a row border at 100 in the frame set is met just
// above y 400.
class GuiContainerCursorTest : public test::WindowedCanvasTest
{
protected:
    void SetUp() override
    {
        startWindowedEngine("800 600 false 32 60 0");
        new GFXNullDevice;
        (void)Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile) { modal = true; };"
            "new GuiControlProfile(GuiTooltipProfile);"
            "new GuiCanvas(Canvas);"
            "new GuiControl(ccRoot) { extent = \"800 600\";"
            "  new GuiSplitContainer(ccSplit) { extent = \"400 300\"; splitPoint = \"100 0\"; };"
            "  new GuiFrameSetCtrl(ccFrames) { position = \"0 300\"; extent = \"400 300\"; columns = \"0 "
            "200\";"
            "   rows = \"0 100\"; }; };");
        ASSERT_NE(canvas(), nullptr);
        ASSERT_NE(canvas()->getPlatformWindow(), nullptr);
        canvas()->setContent(control<GuiControl>("ccRoot"));
        // No frame is rendered in this test, so the split container's pre-render step is run by
        // hand before the pointer is tried on it.
        control<GuiControl>("ccSplit")->runBeforeRender();
    }

    template <class T>
    static T* control(const char* name)
    {
        return dynamic_cast<T*>(Sim::lookupObject(name));
    }
    static void hover(GuiControl* control, std::int32_t x, std::int32_t y)
    {
        // The cursor and show arguments are discarded; the effect is read from the window's cursor
        // stack instead.
        GuiInputEvent event;
        event.mousePoint = Point2I(x, y);
        GuiCursor* cursor = nullptr;
        bool show = true;
        control->chooseCursor(cursor, show, event);
    }
};
} // namespace

TEST_F(GuiContainerCursorTest, BordersPushTheirResizeShapeOnceAndPopItWhenLeft)
{
    PlatformCursorController* controller = canvas()->getPlatformWindow()->getCursorController();
    ASSERT_NE(controller, nullptr);
    auto* split = control<GuiSplitContainer>("ccSplit");
    auto* frames = control<GuiFrameSetCtrl>("ccFrames");
    ASSERT_NE(split, nullptr);
    ASSERT_NE(frames, nullptr);
    // Depths are compared with this starting value, so the test does not depend on what the stack
    // already holds.
    const std::uint32_t base = controller->getCursorStackSize();

    hover(split, 99, 10);
    EXPECT_EQ(controller->getCursorStackSize(), base + 1);
    EXPECT_EQ(controller->getTopCursor().shapeId, std::uint32_t(PlatformCursorController::curResizeVert));
    // Moving within the same border must not push a second time, or one pop on leaving would not
    // restore the stack.
    hover(split, 100, 20);
    EXPECT_EQ(controller->getCursorStackSize(), base + 1);
    hover(split, 300, 20);
    EXPECT_EQ(controller->getCursorStackSize(), base);

    // Column border, then the crossing, then a row border: one shape at a time.
    const struct
    {
        Point2I at;
        std::uint32_t shape;
    } steps[] = {{{198, 350}, PlatformCursorController::curResizeVert},
                 {{198, 398}, PlatformCursorController::curResizeAll},
                 {{20, 398}, PlatformCursorController::curResizeHorz}};
    for (const auto& step : steps)
    {
        hover(frames, step.at.x, step.at.y);
        EXPECT_EQ(controller->getCursorStackSize(), base + 1) << step.at.x << "," << step.at.y;
        EXPECT_EQ(controller->getTopCursor().shapeId, step.shape) << step.at.x << "," << step.at.y;
    }
    // Local point (20, 50) lies inside the first frame, away from both borders, so the last shape
    // is popped and the canvas records none as pushed.
    hover(frames, 20, 350);
    EXPECT_EQ(controller->getCursorStackSize(), base);
    EXPECT_EQ(canvas()->getPushedCursor(), -1);
}
