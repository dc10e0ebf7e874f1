/*
 * Drives two fading bitmap controls with a clock that the tests set by hand, and reads the fade
 * back as the alpha of the last recorded draw. The first control fades an overlay away, waits and
 * brings it back, so alpha 0 means the image is fully visible. The second changes the alpha of the
 * image itself, so there 0 means hidden. The clock is one variable shared by the whole file, and a
 * fade counts from the time it held when the fade began.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "gui/game/guiFadeinBitmapCtrl.h"
#include "gui/guiScreenTest.h"
#include "platform/platformTime.h"
#include "support/gfxDrawText.h"

namespace
{
// Kept at file level because the platform takes a plain function pointer, which cannot carry a
// reference to the fixture.
std::uint32_t gFadeClock = 0;
std::uint32_t fadeClock()
{
    return gFadeClock;
}

class GuiFadeinBitmapCtrlTest : public test::GuiScreenTest
{
protected:
    // Runs before a test creates its control, so the control never sees the real clock.
    GuiFadeinBitmapCtrlTest()
    {
        gFadeClock = 0;
        Platform::setRealMillisecondsSource(&fadeClock);
    }
    ~GuiFadeinBitmapCtrlTest() override { Platform::setRealMillisecondsSource(nullptr); }

    /// Renders at a time; the alpha of the last draw (the overlay or the outline).
    std::uint8_t alphaAt(GuiControl* control, std::uint32_t time)
    {
        gFadeClock = time;
        const std::size_t first = mDevice->draws.size();
        control->onRender(control->getPosition(), RectI(0, 0, 1024, 768));
        EXPECT_GT(mDevice->draws.size(), first);
        const auto points = test::drawPoints(mDevice->draws.back());
        // The first vertex stands for the whole draw. Without vertices the result is 0, the same
        // as a fully transparent draw.
        return points.empty() ? 0 : points[0].color[3];
    }
};
} // namespace

TEST_F(GuiFadeinBitmapCtrlTest, TheDefaultCycleFadesWaitsAndFadesBack)
{
    auto* fade = onScreen<GuiFadeinBitmapCtrl>("fbDefault",
                                               "new GuiFadeinBitmapCtrl(fbDefault) { extent = \"40 30\"; };"
                                               "function fbDefault::onDone(%this) { $fbDone++; }");
    // The rows run in time order because the control keeps its state between renders. The fade-in
    // covers 0 to 1000, the wait lasts to 3000 and the fade-out to 4000. Halfway through a fade,
    // 0.5 * 255 = 127.5 is cut to 127. From 4000 on, onDone runs at each render, not once per
    // cycle, so its count goes 1, 2, 3.
    const struct
    {
        std::uint32_t time;
        std::uint8_t alpha;
        int doneCalls;
    } frames[] = {{0, 255, 0},    {500, 127, 0},  {1000, 0, 0},   {2999, 0, 0},
                  {3500, 127, 0}, {4000, 255, 1}, {4016, 255, 2}, {9000, 255, 3}};
    for (const auto& f : frames)
    {
        EXPECT_EQ(alphaAt(fade, f.time), f.alpha) << f.time;
        EXPECT_EQ(Con::getVariableInt("$fbDone"), f.doneCalls) << f.time;
    }
    EXPECT_TRUE(fade->isDone());
}

TEST_F(GuiFadeinBitmapCtrlTest, TimesAndCurvesAtTheirEdges)
{
    auto* fade =
        onScreen<GuiFadeinBitmapCtrl>("fbEdges", "new GuiFadeinBitmapCtrl(fbEdges) { fadeOutTime = 0; };");
    // Without a fade-out the image stays visible after the wait.
    EXPECT_EQ(fade->overlayAlpha(5000), 0);
    // With no fade-in time the overlay is already gone at time 0, with no first frame at 255.
    fade->mFadeInTime = 0;
    EXPECT_EQ(fade->overlayAlpha(0), 0);
    // A negative time lasts very long rather than wrapping the sums.
    fade->mFadeInTime = -1;
    // After one minute of such a fade the alpha has hardly moved from 255, but cutting off the
    // fraction can already give 254.
    EXPECT_GE(fade->overlayAlpha(60000), 254);
    fade->mFadeInTime = 1000;
    fade->mWaitTime = -1;
    EXPECT_EQ(fade->overlayAlpha(4000000000u), 0);
    // An overshooting curve is held inside 0..255 instead of wrapping in 8 bits.
    Con::evaluateText("fbEdges.fadeInTime = 1000; fbEdges.fadeInEase = \"0 9\";");
    // The same curve is built directly to get the expected values, so the ease text "0 9" has to
    // mean InOut and Back.
    const EaseF back(EaseF::InOut, EaseF::Back);
    int overshoots = 0;
    for (std::uint32_t t = 0; t < 1000; t += 5)
    {
        // The overlay is the inverse of the curve: a curve value of -0.1 gives 1.1 * 255 = 280.5,
        // which must be held at 255.
        const float raw = (1.0f - back.getValue(float(t), 0.0f, 1.0f, 1000.0f)) * 255.0f;
        overshoots += raw > 255.0f || raw < 0.0f;
        const std::uint8_t expected = raw >= 255.0f ? 255 : raw <= 0.0f ? 0 : std::uint8_t(raw);
        EXPECT_EQ(fade->overlayAlpha(t), expected) << t;
    }
    // Proves that the samples really left the 0..255 range; otherwise the loop would never have
    // tested the limits.
    EXPECT_GT(overshoots, 0);
}

TEST_F(GuiFadeinBitmapCtrlTest, ElapsedTimeSurvivesTheTickCountWrapping)
{
    // This start is 512 ms before the 32-bit count wraps. Adding 1500 gives a clock of 988, yet
    // the unsigned difference is still 1500, which falls in the wait, where the overlay is 0.
    gFadeClock = 0xFFFFFE00u;
    auto* fade =
        onScreen<GuiFadeinBitmapCtrl>("fbWrap", "new GuiFadeinBitmapCtrl(fbWrap) { extent = \"10 10\"; };");
    EXPECT_EQ(alphaAt(fade, 0xFFFFFE00u), 255);
    EXPECT_EQ(alphaAt(fade, 0xFFFFFE00u + 1500u), 0);
    // Waking again restarts the cycle at the next render.
    fade->onSleep();
    ASSERT_TRUE(fade->onWake());
    // Had the old start been kept, 612 ms would have passed and the overlay would be partly faded;
    // 255 shows a new cycle.
    EXPECT_EQ(alphaAt(fade, 100), 255);
}

TEST_F(GuiFadeinBitmapCtrlTest, ClicksAndKeysRaiseClick)
{
    // The command field is filled in to show that it is not run: a click and a key each call the
    // script's click method, and $fbCmd stays 0.
    auto* fade = onScreen<GuiFadeinBitmapCtrl>(
        "fbClick", "new GuiFadeinBitmapCtrl(fbClick) { command = \"$fbCmd++;\"; };"
                   "function fbClick::click(%this) { $fbClicks++; }");
    fade->onMouseDown(GuiInputEvent());
    EXPECT_TRUE(fade->onKeyDown(GuiInputEvent()));
    EXPECT_EQ(Con::getVariableInt("$fbClicks"), 2);
    EXPECT_EQ(Con::getVariableInt("$fbCmd"), 0);
}

TEST_F(GuiFadeinBitmapCtrlTest, TheIdleCameraFadeMovesTheImageAlpha)
{
    auto* idle = onScreen<GuiIdleCamFadeBitmapCtrl>(
        "fbIdle", "new GuiIdleCamFadeBitmapCtrl(fbIdle) { extent = \"10 10\"; };"
                  "function fbIdle::click(%this) { $fbIdleClicks++; }");
    // Never told to fade: nothing shows and done is set at once.
    EXPECT_EQ(alphaAt(idle, 0), 0);
    EXPECT_TRUE(idle->isDone());
    // The clock is moved before fadeOut is called because the fade counts from the time of the
    // call, not from the next render.
    gFadeClock = 1000;
    Con::evaluateText("fbIdle.fadeOut();");
    EXPECT_FALSE(idle->isDone());
    EXPECT_EQ(alphaAt(idle, 1000), 255);
    EXPECT_EQ(alphaAt(idle, 1500), 127);
    EXPECT_EQ(alphaAt(idle, 2000), 0);
    EXPECT_TRUE(idle->isDone());
    // The clock still reads 2000 from the last render, so the fade-in runs from 2000 to 3000 and
    // is halfway at 2500.
    Con::evaluateText("fbIdle.fadeIn();");
    EXPECT_EQ(alphaAt(idle, 2500), 127);
    EXPECT_EQ(alphaAt(idle, 3000), 255);
    idle->onMouseDown(GuiInputEvent());
    EXPECT_TRUE(idle->onKeyDown(GuiInputEvent()));
    EXPECT_EQ(Con::getVariableInt("$fbIdleClicks"), 2);
}
