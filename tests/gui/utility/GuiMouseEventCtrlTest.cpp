/*
 * Checks the mouse callbacks of a GuiMouseEventCtrl, both by calling its handlers directly and by
 * clicking through the canvas. The script callbacks of meRegion append to $meLog, and a native
 * hook for the button release writes to gMouseHookLog instead. The hook is global, so the
 * destructor clears it.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/guiScreenTest.h"
#include "gui/utility/guiMouseEventCtrl.h"

using MouseHook = void (*)(GuiMouseEventCtrl*, std::int32_t, const Point2I*, std::int32_t);
// Null removes the hook and brings the script callback back.
extern "C" void set_cbGuiMouseEventCtrl_onMouseUp(MouseHook hook);

namespace
{
std::string gMouseHookLog;

void recordMouseUp(GuiMouseEventCtrl*, std::int32_t modifier, const Point2I* point, std::int32_t clicks)
{
    // Modifier, point and click count, as in "up 0 7,9 1;".
    gMouseHookLog += "up " + std::to_string(modifier) + " " + std::to_string(point->x) + "," +
                     std::to_string(point->y) + " " + std::to_string(clicks) + ";";
}

class GuiMouseEventCtrlTest : public test::GuiScreenTest
{
protected:
    GuiMouseEventCtrlTest()
    {
        // Each callback logs different arguments: down logs the modifier, point and clicks, up
        // only the point, and rdown only the modifier. "down 1 1 2 2;" is thus modifier 1, point
        // (1, 2) and two clicks.
        Con::evaluateText(
            "$meLog = \"\";"
            "function meRegion::onMouseDown(%this, %m, %p, %c) { $meLog = $meLog @ \"down \" @ %m @ \" \" @ "
            "%p @ \" \" @ %c @ \";\"; }"
            "function meRegion::onMouseUp(%this, %m, %p, %c) { $meLog = $meLog @ \"up \" @ %p @ \";\"; }"
            "function meRegion::onRightMouseDown(%this, %m, %p, %c) { $meLog = $meLog @ \"rdown \" @ %m @ "
            "\";\"; }");
        // The region covers 200-299 by 20-119. Its command would add "command;" to the log, so a
        // run of it could not go unseen.
        mRegion = onScreen<GuiMouseEventCtrl>(
            "meRegion", "new GuiMouseEventCtrl(meRegion) { position = \"200 20\"; extent = \"100 100\";"
                        "  command = \"$meLog = $meLog @ \\\"command;\\\";\"; };");
    }
    ~GuiMouseEventCtrlTest() override
    {
        set_cbGuiMouseEventCtrl_onMouseUp(nullptr);
        gMouseHookLog.clear();
    }

    std::string log() const { return Con::getVariableText("$meLog"); }
    void moveTo(float x, float y)
    {
        const Point2F at = mCanvas->getCursorPoint();
        mCanvas->cursorNudge(x - at.x, y - at.y);
    }

    GuiMouseEventCtrl* mRegion = nullptr;
};
} // namespace

TEST_F(GuiMouseEventCtrlTest, ModifiersArriveAsTheEventsLowByte)
{
    // Each mask covers two bits: 3 is 1 + 2, 12 is 4 + 8 and 48 is 16 + 32. The events below use
    // single bits, 1 from SHIFT and 8 from CTRL, and the callback gets that bit, not the mask.
    EXPECT_EQ(Con::getVariableInt("$EventModifier::SHIFT"), 3);
    EXPECT_EQ(Con::getVariableInt("$EventModifier::CTRL"), 12);
    EXPECT_EQ(Con::getVariableInt("$EventModifier::ALT"), 48);
    GuiInputEvent event;
    event.mousePoint = Point2I(1, 2);
    event.mouseClickCount = 2;
    event.modifier = 1;
    mRegion->onMouseDown(event);
    event.modifier = 8;
    mRegion->onRightMouseDown(event);
    EXPECT_EQ(log(), "down 1 1 2 2;rdown 8;");
    // An unknown callback name does nothing.
    mRegion->sendMouseEvent("onNothing", event);
    // Callback names match in any case, so this reaches onMouseUp.
    mRegion->sendMouseEvent("ONMOUSEUP", event);
    EXPECT_EQ(log(), "down 1 1 2 2;rdown 8;up 1 2;");
}

TEST_F(GuiMouseEventCtrlTest, AClickPassesTheCanvasPointAndRunsNoCommand)
{
    moveTo(250.0f, 40.0f);
    mCanvas->cursorClick(0, true);
    mCanvas->cursorClick(0, false);
    // The point is in canvas coordinates: (250, 40), where the region's own would be (50, 20).
    EXPECT_EQ(log(), "down 0 250 40 1;up 250 40;");
}

TEST_F(GuiMouseEventCtrlTest, LockMouseKeepsTheReleaseOutsideTheControl)
{
    // With lockMouse the press locks the mouse to the region, so the release at (700, 600), far
    // outside it, still arrives and then ends the lock.
    Con::evaluateText("meRegion.lockMouse = true;");
    moveTo(250.0f, 40.0f);
    mCanvas->cursorClick(0, true);
    EXPECT_TRUE(mRegion->isMouseLocked());
    moveTo(700.0f, 600.0f);
    mCanvas->cursorClick(0, false);
    EXPECT_EQ(log(), "down 0 250 40 1;up 700 600;");
    EXPECT_FALSE(mRegion->isMouseLocked());
}

TEST_F(GuiMouseEventCtrlTest, AHookReplacesTheScriptCallbackUntilCleared)
{
    GuiInputEvent event;
    event.mousePoint = Point2I(7, 9);
    event.mouseClickCount = 1;
    set_cbGuiMouseEventCtrl_onMouseUp(&recordMouseUp);
    mRegion->onMouseUp(event);
    EXPECT_EQ(gMouseHookLog, "up 0 7,9 1;");
    // While the hook is set the script callback does not run; the same event reaches it once the
    // hook is cleared.
    EXPECT_EQ(log(), "");
    set_cbGuiMouseEventCtrl_onMouseUp(nullptr);
    mRegion->onMouseUp(event);
    EXPECT_EQ(log(), "up 7 9;");
}
