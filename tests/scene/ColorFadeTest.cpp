/*
 * Drives a colour fade with the simulation clock and checks the colour it reports at chosen times.
 * Each test sets the curve or duration before the target, since setting the target starts the
 * fade. Time moves only through Sim::advanceTime, so the expected values are exact fractions of
 * the duration.
 */
#include <gtest/gtest.h>

#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "scene/colorFade.h"

namespace
{
class ColorFadeTest : public ::testing::Test
{
protected:
    test::SimKernel mKernel;
};

const ColorF kRed(1.0f, 0.0f, 0.0f, 1.0f);
const ColorF kBlue(0.0f, 0.0f, 1.0f, 0.5f);
} // namespace

TEST_F(ColorFadeTest, FadesLinearlyAndEndsExactlyOnTheTarget)
{
    ColorFade fade;
    fade.setCurve(EaseF(0, 0));
    fade.setDuration(1000);
    // Started in the clock's first millisecond, the fade still runs.
    fade.setTarget(kRed);
    EXPECT_TRUE(fade.isFading());
    const struct
    {
        // Milliseconds added before each check. Red runs from 0.1 to 1, so after 250 of 1000 it is
        // 0.1 + 0.9 * 0.25 = 0.325.
        std::uint32_t advance;
        float red;
    } steps[] = {{0, 0.1f}, {250, 0.325f}, {250, 0.55f}, {499, 0.9991f}, {1, 1.0f}};
    for (const auto& step : steps)
    {
        Sim::advanceTime(step.advance);
        EXPECT_NEAR(fade.update().red, step.red, 1e-4f) << step.advance;
    }
    EXPECT_EQ(fade.update(), kRed);
    EXPECT_FALSE(fade.isFading());
}

TEST_F(ColorFadeTest, SameTargetKeepsTheFadeAndANewOneStartsFromTheReachedColour)
{
    ColorFade fade;
    fade.setCurve(EaseF(0, 0));
    fade.setDuration(1000);
    fade.setTarget(kRed);
    Sim::advanceTime(500);
    fade.setTarget(kRed); // unchanged: the running fade goes on
    EXPECT_NEAR(fade.update().red, 0.55f, 1e-4f);
    // The new fade starts at the reached red of 0.55, so halfway to 0 it reads 0.275.
    fade.setTarget(kBlue);
    EXPECT_NEAR(fade.update().red, 0.55f, 1e-4f);
    Sim::advanceTime(500);
    EXPECT_NEAR(fade.update().red, 0.275f, 1e-4f);
    EXPECT_NEAR(fade.update().alpha, 0.75f, 1e-4f);
    Sim::advanceTime(500);
    EXPECT_EQ(fade.update(), kBlue);
}

TEST_F(ColorFadeTest, ZeroDurationSwitchesAtOnce)
{
    ColorFade fade;
    fade.setDuration(0);
    fade.setTarget(kBlue);
    // No time has passed, yet the fade is already over.
    EXPECT_FALSE(fade.isFading());
    EXPECT_EQ(fade.update(), kBlue);
    EXPECT_EQ(fade.getTarget(), kBlue);
}
