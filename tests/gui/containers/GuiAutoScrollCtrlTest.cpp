/*
 * Drives an auto scroll control through its cycle on simulated time and checks the child's
 * position, the phase and the order of the script callbacks. The fixture starts the script engine
 * and the simulation, then defines callbacks that append a word each to $asLog. A test builds a
 * control named asScroll around a child named asChild, advances the tick clock by hand and looks
 * the objects up again by name. Clock and script state are global, so the fixture sets them up and
 * tears them down around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/iTickable.h"
#include "gui/containers/guiAutoScrollCtrl.h"

namespace
{
class GuiAutoScrollCtrlTest : public ::testing::Test
{
protected:
    GuiAutoScrollCtrlTest()
    {
        ITickable::resetTime();
        Con::initScriptEngine();
        Sim::init();
        // Each callback appends its word and a trailing space, so one string comparison checks
        // which callbacks ran, how often and in what order.
        Con::evaluateText("new GuiControlProfile(GuiDefaultProfile);"
                          "new GuiControlProfile(GuiTooltipProfile);"
                          "$asLog = \"\";"
                          "function GuiAutoScrollCtrl::onStart(%this) { $asLog = $asLog @ \"start \"; }"
                          "function GuiAutoScrollCtrl::onComplete(%this) { $asLog = $asLog @ \"complete \"; }"
                          "function GuiAutoScrollCtrl::onReset(%this) { $asLog = $asLog @ \"reset \"; }");
    }
    ~GuiAutoScrollCtrlTest() override
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
        ITickable::resetTime();
    }

    static GuiControl* control(const char* name)
    {
        return dynamic_cast<GuiControl*>(Sim::lookupObject(name));
    }
    static std::string log() { return Con::getVariableText("$asLog"); }
    /// A 400 x 300 control with one child of the given extent.
    static GuiAutoScrollCtrl* make(const std::string& fields, const char* childExtent)
    {
        // The fields text is pasted in as it stands, so each assignment in it must end with its
        // own semicolon. The child is nested in the declaration and is therefore already added
        // when the lookup below runs.
        Con::evaluateText(("new GuiAutoScrollCtrl(asScroll) { extent = \"400 300\"; " + fields +
                           " new GuiControl(asChild) { extent = \"" + childExtent + "\"; }; };")
                              .c_str());
        return dynamic_cast<GuiAutoScrollCtrl*>(Sim::lookupObject("asScroll"));
    }
    /// The child's position along y (or x) after each step of one second.
    static std::vector<std::int32_t> steps(int count, bool alongY = true)
    {
        std::vector<std::int32_t> at;
        for (int i = 0; i < count; ++i)
        {
            (void)ITickable::advanceAll(1000);
            // The child is looked up by name on each step, so asChild must exist for as long as
            // steps() runs.
            const Point2I& p = control("asChild")->getPosition();
            at.push_back(alongY ? p.y : p.x);
        }
        return at;
    }
};
} // namespace

TEST_F(GuiAutoScrollCtrlTest, AddingAChildFitsItAcrossAndPlacesItAtTheStartingEnd)
{
    // The border is 10 on each side. Across the scroll direction the child is stretched: 400 - 20
    // = 380 wide, or 300 - 20 = 280 high. Down and Right start at the far end: 300 - 10 - 1000 =
    // -710 and 400 - 10 - 100 = 290.
    const struct
    {
        const char* direction;
        const char* childExtent;
        RectI expected;
    } cases[] = {
        {"Up", "100 50", RectI(10, 10, 380, 50)},
        {"Down", "100 1000", RectI(10, -710, 380, 1000)},
        {"Left", "100 50", RectI(10, 10, 100, 280)},
        {"Right", "100 50", RectI(290, 10, 100, 280)},
    };
    for (const auto& c : cases)
    {
        GuiAutoScrollCtrl* scroll =
            make(std::string("scrollDirection = \"") + c.direction + "\";", c.childExtent);
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(control("asChild")->getBounds(), c.expected) << c.direction;
        EXPECT_EQ(scroll->getPhase(), GuiAutoScrollCtrl::PhaseInitial) << c.direction;
        // The next round reuses both object names, so this pair has to go before the lookups can
        // find the new one.
        scroll->deleteObject();
    }
}

TEST_F(GuiAutoScrollCtrlTest, ScrollingDownMovesUntilTheChildReachesTheBorder)
{
    ASSERT_NE(
        make("scrollDirection = \"Down\"; startDelay = 0; scrollSpeed = 100; isLooping = false;", "100 1000"),
        nullptr);
    const std::vector<std::int32_t> at = steps(10);
    // From -710 the child moves 100 per second. At -10 its top is still short of the border at 10,
    // so one more whole step is taken; it then rests at 90 and is not pulled back to 10.
    EXPECT_EQ(at, (std::vector<std::int32_t>{-610, -510, -410, -310, -210, -110, -10, 90, 90, 90}));
    EXPECT_EQ(log(), "start complete ");
}

TEST_F(GuiAutoScrollCtrlTest, AChildThatAlreadyFitsStartsAndCompletesInOneStepAfterTheDelay)
{
    GuiAutoScrollCtrl* scroll = make("startDelay = 3; resetDelay = 1.5;", "100 200");
    ASSERT_NE(scroll, nullptr);
    (void)steps(2);
    EXPECT_EQ(log(), "");
    (void)steps(1);
    EXPECT_EQ(log(), "start complete ");
    EXPECT_EQ(scroll->getPhase(), GuiAutoScrollCtrl::PhaseWaiting);
    // Looping: once the reset delay has passed the cycle starts over.
    (void)steps(1);
    EXPECT_EQ(log(), "start complete ");
    (void)steps(1);
    // The reset delay of 1.5 is not yet over one second after completion, but it is after two.
    EXPECT_EQ(log(), "start complete reset ");
    EXPECT_EQ(scroll->getPhase(), GuiAutoScrollCtrl::PhaseInitial);
}

TEST_F(GuiAutoScrollCtrlTest, PositionsAreTruncatedAndWithoutLoopingTheCycleEndsOnce)
{
    ASSERT_NE(
        make("startDelay = 0; scrollSpeed = 0.75; isLooping = false; scrollOutOfSight = true;", "100 20"),
        nullptr);
    // 10 - 0.75 per step, truncated toward zero: out of sight at y -20.
    const std::vector<std::int32_t> at = steps(44);
    // The fraction is kept between steps: 9.25 reads as 9, 0.25 and -0.5 both read as 0, and -1.25
    // reads as -1. Step 40 reaches 10 - 30 = -20, where the child of height 20 is just out of
    // sight, and the last four steps leave it there.
    EXPECT_EQ(at[0], 9);
    EXPECT_EQ(at[12], 0);
    EXPECT_EQ(at[13], 0);
    EXPECT_EQ(at[14], -1);
    EXPECT_EQ(at.back(), -20);
    EXPECT_EQ(log(), "start complete ");
}

TEST_F(GuiAutoScrollCtrlTest, SpeedsThatNeverArriveKeepTheChildInsideTheCoordinateRange)
{
    for (const char* speed : {"0", "-5", "-1e30", "1e30"})
    {
        GuiAutoScrollCtrl* scroll =
            make(std::string("startDelay = 0; scrollSpeed = ") + speed + ";", "100 1000");
        ASSERT_NE(scroll, nullptr);
        for (int i = 0; i < 3; ++i)
            (void)ITickable::advanceAll(100000);
        const std::int32_t y = control("asChild")->getPosition().y;
        EXPECT_LE(y, GuiControl::MaxCoordinate) << speed;
        EXPECT_GE(y, -GuiControl::MaxCoordinate) << speed;
        scroll->deleteObject();
    }
}

TEST_F(GuiAutoScrollCtrlTest, RemovingTheChildStopsTheCycleAndResetWithoutAChildDoesNothing)
{
    GuiAutoScrollCtrl* scroll = make("startDelay = 0;", "100 1000");
    ASSERT_NE(scroll, nullptr);
    control("asChild")->deleteObject();
    // Losing the child ends the cycle without the onComplete callback, as the empty log at the end
    // shows.
    EXPECT_EQ(scroll->getPhase(), GuiAutoScrollCtrl::PhaseComplete);
    Con::evaluateText("asScroll.reset();");
    (void)ITickable::advanceAll(1000);
    EXPECT_EQ(scroll->getPhase(), GuiAutoScrollCtrl::PhaseComplete);
    EXPECT_EQ(log(), "");
}
