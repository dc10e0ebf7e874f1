/*
 * Feeds mouse, keyboard and gamepad events into a canvas and checks where they end up and how
 * clicks and repeats are timed. A probe control appends a word for each event it receives, so one
 * string shows what arrived and in which order. Time is driven by the tests: platform time is
 * advanced for double clicks, and a canvas subclass with its own clock serves the gamepad repeat.
 * Events enter through processInputEvent, whose result tells whether they were used, or through
 * the canvas's cursor calls. The cursor position and click history stay in the canvas, so steps
 * within a test build on each other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControl.h"
#include "platform/platformTime.h"
#include "support/headlessAdapters.h"

namespace
{
// A control that writes down the input it receives.
class GuiCanvasProbeCtrl : public GuiControl
{
public:
    // The class needs its own rep so that script can create it by name with new.
    static ConcreteClassRep<GuiCanvasProbeCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { GuiControl::registerFields(); }

    // Writes the click count into the word, so "down2" is the second press of a double click.
    void onMouseDown(const GuiInputEvent& event) override
    {
        mLog += "down" + std::to_string(event.mouseClickCount) + " ";
    }
    // Returning true marks the event as used, which the tests see again as the result of
    // processInputEvent.
    bool onMouseWheelUp(const GuiInputEvent&) override
    {
        mLog += "wheelup ";
        return true;
    }
    bool onMouseWheelDown(const GuiInputEvent&) override
    {
        mLog += "wheeldown ";
        return true;
    }
    bool onGamepadAxisRight(const GuiInputEvent&) override
    {
        mLog += "right ";
        return true;
    }
    std::string mLog;
};

// A canvas whose gamepad repeat reads a clock the test steps.
class SteppedClockCanvas : public GuiCanvas
{
public:
    // Starts at 0 and moves only when a test sets it, so the repeat timing does not depend on how
    // fast the test runs.
    std::uint32_t mNow = 0;

protected:
    std::uint32_t realMilliseconds() const override { return mNow; }
};
} // namespace

// Naming the base control's rep as parent places the probe below GuiControl in the class tree.
ConcreteClassRep<GuiCanvasProbeCtrl>
    GuiCanvasProbeCtrl::sClassRep("GuiCanvasProbeCtrl", "TypeGuiCanvasProbeCtrl", &GuiControl::sClassRep);

namespace
{
// The script engine and the simulation, with the objects a script makes.
class CanvasEngineTest : public ::testing::Test
{
protected:
    // Constructed first: a canvas finds only the null adapter and opens no window.
    test::HeadlessAdapters mAdapters;

    // The script runs once the engine and simulation are up, and before the derived fixture's
    // constructor body, which may therefore look up the objects it made.
    explicit CanvasEngineTest(const char* script)
    {
        Con::initScriptEngine();
        Sim::init();
        Con::evaluateText(script);
    }
    ~CanvasEngineTest() override
    {
        // Objects go before the device and the script engine they depend on.
        Sim::shutdown();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::shutdownScriptEngine();
    }

    // Builds a mouse event with the fields the tests vary; the rest keep their defaults.
    static InputEventInfo mouse(std::uint32_t objType, std::uint32_t objInst, std::uint32_t action,
                                float value)
    {
        InputEventInfo event;
        event.deviceType = MouseDeviceType;
        event.objType = objType;
        event.objInst = objInst;
        event.action = action;
        event.fValue = value;
        return event;
    }
};

// Adds a canvas named Canvas and profiles for the two cases that matter to routing: one that can
// take the key focus by tab, and one that is not modal and lets the pointer through.
class GuiCanvasInputTest : public CanvasEngineTest
{
protected:
    GuiCanvasInputTest()
        : CanvasEngineTest("new SimGroup(GuiGroup);"
                           "new GuiControlProfile(GuiDefaultProfile) { modal = true; };"
                           "new GuiControlProfile(GuiTooltipProfile);"
                           "new GuiControlProfile(InputTabProfile) { tab = true; canKeyFocus = true; };"
                           "new GuiControlProfile(InputGlassProfile) { modal = false; };"
                           "new GuiCanvas(Canvas);")
    {
        // Sets the limits for the cursor, which can reach x 1279 and y 719 but not the extent
        // itself.
        canvas()->setExtent(Point2I(1280, 720));
    }

    static GuiCanvas* canvas() { return dynamic_cast<GuiCanvas*>(Sim::lookupObject("Canvas")); }
    static GuiControl* control(const char* name)
    {
        return dynamic_cast<GuiControl*>(Sim::lookupObject(name));
    }
    static GuiCanvasProbeCtrl* probe(const char* name)
    {
        return dynamic_cast<GuiCanvasProbeCtrl*>(Sim::lookupObject(name));
    }

    // Builds a key event that is a press unless told otherwise. The modifier is passed as raw
    // bits, and the tests use 1, 4 and 8.
    static InputEventInfo key(std::uint32_t objInst, std::uint32_t modifier, std::uint32_t action = SI_MAKE)
    {
        InputEventInfo event;
        event.deviceType = KeyboardDeviceType;
        event.objType = SI_KEY;
        event.objInst = objInst;
        event.action = action;
        event.modifier = modifier;
        return event;
    }
};
} // namespace

TEST_F(GuiCanvasInputTest, AxisEventsMoveTheCursorInsideTheCanvas)
{
    // Each case starts where the last one left the cursor. SI_MAKE sets a position and SI_MOVE
    // adds to it: 100 + 2.7 gives 102, cut to a whole pixel, and 102 - 500 stops at 0. NaN and
    // infinity leave it at 0, while a huge finite move ends at the far edge.
    struct Case
    {
        std::uint32_t axis;
        std::uint32_t action;
        float value;
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {SI_XAXIS, SI_MAKE, 5000.0f, 1279.0f}, {SI_XAXIS, SI_MAKE, 100.0f, 100.0f},
        {SI_XAXIS, SI_MOVE, 2.7f, 102.0f},     {SI_XAXIS, SI_MOVE, -500.0f, 0.0f},
        {SI_XAXIS, SI_MOVE, nan, 0.0f},        {SI_XAXIS, SI_MOVE, inf, 0.0f},
        {SI_XAXIS, SI_MOVE, 1.0e30f, 1279.0f}, {SI_YAXIS, SI_MAKE, 1.0e30f, 719.0f},
        {SI_YAXIS, SI_MOVE, -1.0e30f, 0.0f},
    };
    for (const Case& c : cases)
    {
        InputEventInfo event = mouse(SI_AXIS, c.axis, c.action, c.value);
        (void)canvas()->processInputEvent(event);
        const Point2F point = canvas()->getCursorPoint();
        EXPECT_EQ(c.axis == SI_XAXIS ? point.x : point.y, c.expected) << c.value;
    }

    // The minimum extent is lowered first so that a width of 0 is accepted. The highest valid x
    // would then be -1, and the cursor must still stay at 0.
    canvas()->setMinExtent(Point2I(0, 0));
    canvas()->setExtent(Point2I(0, 720));
    InputEventInfo event = mouse(SI_AXIS, SI_XAXIS, SI_MOVE, 30.0f);
    (void)canvas()->processInputEvent(event);
    EXPECT_EQ(canvas()->getCursorPoint().x, 0.0f);

    // Nudges below the threshold send nothing; others move by whole pixels.
    canvas()->setExtent(Point2I(1280, 720));
    // Both coordinates start from 0: the first nudge gives (50, 50), the tiny one changes nothing
    // and the last gives (53, 48).
    canvas()->cursorNudge(50.0f, 50.0f);
    canvas()->cursorNudge(0.05f, 0.05f);
    canvas()->cursorNudge(3.0f, -2.0f);
    EXPECT_EQ(canvas()->getCursorPoint().x, 53.0f);
    EXPECT_EQ(canvas()->getCursorPoint().y, 48.0f);
}

TEST_F(GuiCanvasInputTest, ClicksCountWithinTheDoubleClickTimeAndDistance)
{
    Con::evaluateText("new GuiCanvasProbeCtrl(ciPad) { extent = \"1280 720\"; }; Canvas.setContent(ciPad);");
    canvas()->cursorNudge(100.0f, 100.0f);
    const auto press = [&]
    {
        canvas()->cursorClick(0, true);
        canvas()->cursorClick(0, false);
    };
    // The presses trace out as follows: the first counts 1, one 400 ms later counts 2, and one 600
    // ms after that starts again at 1. A press after 100 ms but 13 pixels away is 1 again, and the
    // script's press at the same spot is 2. The script call also shows that "TRUE" and "0.0" are
    // read as true and false.
    press();
    Platform::advanceTime(400);
    press();
    Platform::advanceTime(600);
    press();
    Platform::advanceTime(100);
    canvas()->cursorNudge(13.0f, 0.0f);
    press();
    Platform::advanceTime(100);
    (void)Con::evaluateText("Canvas.cursorClick(0, \"TRUE\"); Canvas.cursorClick(0, \"0.0\");");
    EXPECT_EQ(probe("ciPad")->mLog, "down1 down2 down1 down1 down2 ");

    // A button the canvas does not route still marks where the mouse went
    // down: 8 pixels on, then 10 more, stays within the double-click width
    // of that mark, though 18 from the last left press.
    probe("ciPad")->mLog.clear();
    // A second of waiting ends the earlier run, so the next press counts 1.
    Platform::advanceTime(1000);
    press();
    canvas()->cursorNudge(8.0f, 0.0f);
    InputEventInfo side = mouse(SI_BUTTON, 259, SI_MAKE, 1.0f);
    EXPECT_FALSE(canvas()->processInputEvent(side));
    canvas()->cursorNudge(10.0f, 0.0f);
    Platform::advanceTime(100);
    press();
    EXPECT_EQ(probe("ciPad")->mLog, "down1 down2 ");

    // A long run of fast clicks stays at the top of the byte count.
    for (int i = 0; i < 300; ++i)
        press();
    // The count was 2 before the loop, so 300 more presses would make 302; wrapped to a byte, that
    // would read 46.
    EXPECT_EQ(canvas()->getLastEvent().mouseClickCount, 255);
}

TEST_F(GuiCanvasInputTest, WheelZeroIsUpAndAPressReachesTheModalControlBelow)
{
    // The glass dialog lies on top and covers the point (50, 50), but its profile is not modal, so
    // events there must pass to the content below.
    Con::evaluateText("new GuiCanvasProbeCtrl(ciContent) { extent = \"1280 720\"; };"
                      "new GuiControl(ciGlass) { extent = \"400 400\"; profile = InputGlassProfile; };"
                      "Canvas.setContent(ciContent); Canvas.pushDialog(ciGlass);");
    canvas()->cursorNudge(50.0f, 50.0f);
    for (float value : {0.0f, -1.0f})
    {
        InputEventInfo event = mouse(SI_AXIS, SI_ZAXIS, SI_MOVE, value);
        EXPECT_TRUE(canvas()->processInputEvent(event));
    }
    canvas()->cursorClick(0, true);
    EXPECT_EQ(probe("ciContent")->mLog, "wheelup wheeldown down1 ");

    // With the cursor off only buttons reach the controls, and only when asked.
    canvas()->setCursorOn(false);
    // The same press is sent twice, first refused and then accepted, so the script setting between
    // them is what makes the difference. Cursor movement stays refused even with it on.
    InputEventInfo press = mouse(SI_BUTTON, 256, SI_MAKE, 1.0f);
    EXPECT_FALSE(canvas()->processInputEvent(press));
    Con::evaluateText("Canvas.alwaysHandleMouseButtons = true;");
    EXPECT_TRUE(canvas()->processInputEvent(press));
    InputEventInfo move = mouse(SI_AXIS, SI_XAXIS, SI_MOVE, 5.0f);
    EXPECT_FALSE(canvas()->processInputEvent(move));
}

TEST_F(GuiCanvasInputTest, TabMovesTheFocusAndAcceleratorsMatchFoldedModifiers)
{
    Con::evaluateText("$ciFired = 0;"
                      "new GuiControl(ciForm) {"
                      "  new GuiControl(ciOne) { profile = InputTabProfile; };"
                      "  new GuiControl(ciTwo) { profile = InputTabProfile; };"
                      "  new GuiControl() { new GuiControl(ciDeep) { accelerator = \"ctrl x\"; command = "
                      "\"$ciFired++;\"; }; };"
                      "};"
                      "Canvas.setContent(ciForm);");
    // Focus is set by hand so that tabbing starts from a known control.
    control("ciOne")->setFirstResponder();
    ASSERT_EQ(canvas()->getFirstResponder(), control("ciOne"));

    InputEventInfo tab = key(2, 0);
    EXPECT_TRUE(canvas()->processInputEvent(tab));
    EXPECT_EQ(canvas()->getFirstResponder(), control("ciTwo"));
    // Tab with modifier 4 alone is not used and leaves the focus in place, while adding 1 for
    // shift moves it backwards.
    InputEventInfo ctrlTab = key(2, 4);
    EXPECT_FALSE(canvas()->processInputEvent(ctrlTab));
    EXPECT_EQ(canvas()->getFirstResponder(), control("ciTwo"));
    InputEventInfo ctrlShiftTab = key(2, 4 | 1);
    EXPECT_TRUE(canvas()->processInputEvent(ctrlShiftTab));
    EXPECT_EQ(canvas()->getFirstResponder(), control("ciOne"));

    // The grandchild's "ctrl x" was collected; right ctrl alone matches it.
    ASSERT_EQ(canvas()->getAcceleratorMap().size(), 1u);
    // The key code is read from the collected entry, so the test does not depend on how the letter
    // in "ctrl x" is numbered. The size check above guards the index.
    const GuiCanvas::AccKeyMap entry = canvas()->getAcceleratorMap()[0];
    EXPECT_EQ(entry.ctrl.getPointer(), control("ciDeep"));
    InputEventInfo rightCtrlX = key(entry.keyCode, 8);
    EXPECT_TRUE(canvas()->processInputEvent(rightCtrlX));
    EXPECT_EQ(Con::getVariableInt("$ciFired"), 1);
    // The same key without its modifier is not used, and the counter stays at 1.
    InputEventInfo plainX = key(entry.keyCode, 0);
    EXPECT_FALSE(canvas()->processInputEvent(plainX));
    EXPECT_EQ(Con::getVariableInt("$ciFired"), 1);
}

TEST_F(GuiCanvasInputTest, AHeldGamepadAxisRepeatsFasterDownToAFloor)
{
    // Created in C++ to get the stepped clock, so it has no name and the script below refers to it
    // by id.
    auto* stepped = new SteppedClockCanvas;
    ASSERT_TRUE(stepped->addToSim());
    Con::evaluateFormatted("new GuiCanvasProbeCtrl(ciPadTarget) { profile = InputTabProfile; };"
                           "%d.setContent(ciPadTarget);",
                           static_cast<int>(stepped->getId()));
    // Gamepad events carry no position, so the probe is given the focus before they are sent.
    probe("ciPadTarget")->setFirstResponder();
    ASSERT_EQ(stepped->getFirstResponder(), probe("ciPadTarget"));

    InputEventInfo held;
    held.deviceType = GamepadDeviceType;
    held.objType = SI_AXIS;
    held.objInst = 769; // left thumbstick x
    held.fValue = 1.0f;
    // The first event past the dead zone is delivered at once.
    stepped->mNow = 1000;
    EXPECT_TRUE(stepped->processInputEvent(held));
    // Each repeat needs more than the decayed interval: 450, 405, ... >= 100.
    float decay = 0.9f;
    // Each round tries just below and just above the interval, measured from the last delivery.
    // The first is 500 x 0.9 = 450 ms, so 449 is refused and 451 delivered; the next is 405, with
    // 404 and 406. After fifteen steps of 0.9 the factor would fall below 0.2 and is held there,
    // so the last five of the twenty rounds use 100 ms.
    std::uint32_t last = stepped->mNow;
    for (int i = 0; i < 20; ++i)
    {
        const float interval = 500.0f * decay;
        stepped->mNow = last + static_cast<std::uint32_t>(interval) - 1;
        EXPECT_FALSE(stepped->processInputEvent(held)) << i;
        stepped->mNow = last + static_cast<std::uint32_t>(std::ceil(interval)) + 1;
        EXPECT_TRUE(stepped->processInputEvent(held)) << i;
        last = stepped->mNow;
        decay = std::max(decay * 0.9f, 0.2f);
    }
    EXPECT_FLOAT_EQ(500.0f * decay, 100.0f);
    // Dropping into the dead zone resets the timing.
    held.fValue = 0.2f;
    EXPECT_FALSE(stepped->processInputEvent(held));
    // A deflection read beyond full repeats as a full one does, not on every event.
    held.fValue = 3.0f;
    // Delivered without moving the clock, because the dead-zone event before it cleared the wait.
    // One millisecond later the next is refused.
    EXPECT_TRUE(stepped->processInputEvent(held));
    stepped->mNow += 1;
    EXPECT_FALSE(stepped->processInputEvent(held));

    // A pad numbered 7 and a device type of 99 are both turned down, even with the stick
    // deflected.
    InputEventInfo farPad = held;
    farPad.fValue = 1.0f;
    farPad.deviceInst = 7;
    EXPECT_FALSE(stepped->processInputEvent(farPad));
    InputEventInfo unknown = held;
    unknown.deviceType = 99;
    EXPECT_FALSE(stepped->processInputEvent(unknown));
    stepped->deleteObject();
}

namespace
{
// Creates the canvas with no profile defined at all, an order that the shared script of the other
// fixture cannot show.
class GuiCanvasWithoutProfilesTest : public CanvasEngineTest
{
protected:
    GuiCanvasWithoutProfilesTest() : CanvasEngineTest("new SimGroup(GuiGroup); new GuiCanvas(EarlyCanvas);") {}
};
} // namespace

TEST_F(GuiCanvasWithoutProfilesTest, ACanvasMadeBeforeTheProfilesStillRoutesThePointer)
{
    // The canvas registers before any profile exists (no fatal stop) and
    // stays without one; the controls made later still get the pointer.
    auto* early = dynamic_cast<GuiCanvas*>(Sim::lookupObject("EarlyCanvas"));
    ASSERT_NE(early, nullptr);
    // Confirms the starting state; if the canvas had found a profile, the rest would prove
    // nothing.
    EXPECT_EQ(early->getControlProfile(), nullptr);
    early->setExtent(Point2I(640, 480));
    // The profiles are made before the content, so the probe has a modal default profile to use
    // although its canvas has none.
    Con::evaluateText("new GuiControlProfile(GuiDefaultProfile) { modal = true; };"
                      "new GuiControlProfile(GuiTooltipProfile);"
                      "new GuiCanvasProbeCtrl(earlyContent) { extent = \"640 480\"; };"
                      "EarlyCanvas.setContent(earlyContent);");
    auto* content = dynamic_cast<GuiCanvasProbeCtrl*>(Sim::lookupObject("earlyContent"));
    ASSERT_NE(content, nullptr);
    // Puts the cursor over the content first, since the wheel event goes to the control under it.
    early->cursorNudge(50.0f, 50.0f);
    InputEventInfo wheel = mouse(SI_AXIS, SI_ZAXIS, SI_MOVE, 1.0f);
    EXPECT_TRUE(early->processInputEvent(wheel));
    EXPECT_EQ(content->mLog, "wheelup ");
    EXPECT_EQ(early->getMouseControl(), content);
}
