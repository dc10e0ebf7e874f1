// The base control's part in choosing the pointer, on a canvas with a real
// (offscreen SDL) window: a shape another control pushed is popped from the
// window's cursor stack, unless the control holds the mouse lock or the
// canvas's record is one of the high custom ids.
#include <gtest/gtest.h>

#include <cstdint>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gui/windowedCanvasTest.h"
#include "windowmanager/platformCursorController.h"
#include "windowmanager/platformWindow.h"

namespace
{
class GuiControlCursorTest : public test::WindowedCanvasTest
{
protected:
    void SetUp() override
    {
        startWindowedEngine("800 600 false 32 60 0");
        new GFXNullDevice;
        (void)Con::evaluateText("new GuiControlProfile(GuiDefaultProfile) { modal = true; };"
                                "new GuiControlProfile(GuiTooltipProfile);"
                                "new GuiCanvas(Canvas);"
                                "new GuiControl(gccRoot) { extent = \"800 600\";"
                                "  new GuiControl(gccPlain) { extent = \"100 100\"; }; };");
        ASSERT_NE(canvas(), nullptr);
        ASSERT_NE(canvas()->getPlatformWindow(), nullptr);
        canvas()->setContent(plain()->getParent());
    }
    static GuiControl* plain() { return dynamic_cast<GuiControl*>(Sim::lookupObject("gccPlain")); }
};
} // namespace

TEST_F(GuiControlCursorTest, TheBaseControlPopsAPushedShape)
{
    PlatformCursorController* controller = canvas()->getPlatformWindow()->getCursorController();
    ASSERT_NE(controller, nullptr);
    const std::uint32_t base = controller->getCursorStackSize();

    struct Case
    {
        const char* what;
        std::int32_t shape;
        bool locked;
        bool popped;
    };
    const Case cases[] = {
        {"a resize shape", PlatformCursorController::curResizeVert, false, true},
        {"the mouse-locked control", PlatformCursorController::curResizeVert, true, false},
        {"a high custom id", 101, false, false},
        {"the highest id that still pops", 100, false, true},
    };
    for (const Case& c : cases)
    {
        canvas()->setPlatformCursor(c.shape);
        ASSERT_EQ(controller->getCursorStackSize(), base + 1) << c.what;
        if (c.locked)
            plain()->lockMouse();
        GuiCursor* cursor = nullptr;
        bool show = true;
        plain()->chooseCursor(cursor, show, GuiInputEvent());
        EXPECT_EQ(cursor, nullptr) << c.what;
        EXPECT_TRUE(show) << c.what;
        EXPECT_EQ(controller->getCursorStackSize(), c.popped ? base : base + 1) << c.what;
        EXPECT_EQ(canvas()->getPushedCursor(), c.popped ? -1 : c.shape) << c.what;
        // Leave the window's stack as it was for the next row.
        if (c.locked)
            plain()->unlockMouse();
        canvas()->dropPlatformCursor();
        EXPECT_EQ(controller->getCursorStackSize(), base) << c.what;
    }

    // Hovering plain controls many times keeps the stack from growing.
    for (int i = 0; i < 5; ++i)
    {
        canvas()->setPlatformCursor(PlatformCursorController::curResizeHorz);
        GuiCursor* cursor = nullptr;
        bool show = true;
        plain()->chooseCursor(cursor, show, GuiInputEvent());
    }
    EXPECT_EQ(controller->getCursorStackSize(), base);
}
