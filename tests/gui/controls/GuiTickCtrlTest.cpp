/*
 * Drives tick controls through the static ITickable::advanceAll and checks what reaches them:
 * whole ticks, and one interpolation and one time advance per call while processing is on. The
 * counts show 64 ms giving two ticks, so a tick spans 32 ms. The fixture resets the shared clock
 * before and after each test, because that static time would otherwise carry over into the next
 * one.
 */
#include <gtest/gtest.h>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/iTickable.h"
#include "gui/controls/guiTickCtrl.h"

namespace
{
// Counts its calls; may delete itself in its tick.
class CountingTickCtrl : public GuiTickCtrl
{
public:
    void processTick() override
    {
        // Counted before the deletion, because no member may be touched after delete this.
        ++ticks;
        if (deleteInTick)
            delete this;
    }
    void interpolateTick(float) override { ++interpolations; }
    void advanceTime(float seconds) override
    {
        ++advances;
        lastSeconds = seconds;
    }

    int ticks = 0;
    int interpolations = 0;
    int advances = 0;
    float lastSeconds = 0.0f;
    bool deleteInTick = false;
};

class GuiTickCtrlTest : public ::testing::Test
{
protected:
    GuiTickCtrlTest() { ITickable::resetTime(); }
    ~GuiTickCtrlTest() override { ITickable::resetTime(); }
};
} // namespace

TEST_F(GuiTickCtrlTest, TurningProcessingOffStopsTicksButNotTime)
{
    CountingTickCtrl control;
    EXPECT_TRUE(control.isProcessingTicks());
    (void)ITickable::advanceAll(64);
    EXPECT_EQ(control.ticks, 2);
    EXPECT_EQ(control.interpolations, 1);
    EXPECT_EQ(control.advances, 1);
    EXPECT_FLOAT_EQ(control.lastSeconds, 0.064f);

    // Ticks and interpolations stop together, while advanceTime still arrives: advances goes from
    // 1 to 2.
    control.setProcessTicks(false);
    (void)ITickable::advanceAll(100);
    EXPECT_EQ(control.ticks, 2);
    EXPECT_EQ(control.interpolations, 1);
    EXPECT_EQ(control.advances, 2);
}

TEST_F(GuiTickCtrlTest, AControlDeletingItselfInItsTickLeavesTheListAndTheNextStillTicks)
{
    // Allocated on the heap because it deletes itself; the pointer must not be used after the
    // first advance.
    auto* leaving = new CountingTickCtrl;
    leaving->deleteInTick = true;
    CountingTickCtrl next;
    (void)ITickable::advanceAll(32);
    EXPECT_EQ(next.ticks, 1);
    (void)ITickable::advanceAll(32);
    EXPECT_EQ(next.ticks, 2);
}

TEST_F(GuiTickCtrlTest, ScriptsSwitchProcessingWithTrueAsTheDefault)
{
    Con::initScriptEngine();
    Sim::init();
    Con::evaluateText("new GuiTickCtrl(tkPlain);");
    auto* control = dynamic_cast<GuiTickCtrl*>(Sim::lookupObject("tkPlain"));
    ASSERT_NE(control, nullptr);
    Con::evaluateText("tkPlain.setProcessTicks(false);");
    EXPECT_FALSE(control->isProcessingTicks());
    // Without an argument the script method turns processing on, which undoes the false above.
    Con::evaluateText("tkPlain.setProcessTicks();");
    EXPECT_TRUE(control->isProcessingTicks());
    (void)ITickable::advanceAll(32);
    Sim::shutdown();
    Con::shutdownScriptEngine();
}
