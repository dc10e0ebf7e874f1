/*
 * Runs the fade control against a clock the tests set by hand, so that every transparency is
 * exact. The fixture installs that clock, and its helper sets the tick before the control is
 * created and put on screen, because a run counts from the wake. The tests then ask for the
 * transparency at chosen ticks, 255 being fully transparent and 0 opaque. That query also carries
 * the run forward: asking at or past the end marks the control done and hides it, so the ticks are
 * queried in rising order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "gui/guiScreenTest.h"
#include "krn_common/guiXFadeBitmapCtrl.h"
#include "platform/platformTime.h"

namespace
{
std::uint32_t gXFadeNow = 0;
std::uint32_t xfadeClock()
{
    return gXFadeNow;
}

class GuiXFadeBitmapCtrlTest : public test::GuiScreenTest
{
protected:
    GuiXFadeBitmapCtrlTest() { Platform::setRealMillisecondsSource(&xfadeClock); }
    // The source is a function for the whole process, so it is taken out again before another
    // fixture runs.
    ~GuiXFadeBitmapCtrlTest() override { Platform::setRealMillisecondsSource(nullptr); }

    GuiXFadeBitmapCtrl* fade(const char* name, const std::string& fields, std::uint32_t wakeAt = 0)
    {
        gXFadeNow = wakeAt;
        return onScreen<GuiXFadeBitmapCtrl>(name, "new GuiXFadeBitmapCtrl(" + std::string(name) + ") {" +
                                                      fields + "};");
    }
};
} // namespace

TEST_F(GuiXFadeBitmapCtrlTest, ARunFadesInWaitsFadesOutAndHides)
{
    // Starting just below the wrap of the tick count keeps every phase.
    for (const std::uint32_t start : {0u, 0xFFFFFF00u})
    {
        const std::string name = "xfRun" + std::to_string(start & 1);
        GuiXFadeBitmapCtrl* c = fade(name.c_str(), "", start);
        ASSERT_NE(c, nullptr);
        const struct
        {
            std::uint32_t at;
            std::int32_t transparency;
        } steps[] = {{0, 255}, {500, 127}, {1000, 0}, {2999, 0}, {3500, 127}, {3999, 254}};
        // The default run is 1000 ms in, 2000 ms of waiting and 1000 ms out. Halfway through a
        // fade 127.5 is cut to 127, and at 3999 the value 254.7 is cut to 254. From 0xFFFFFF00 the
        // unsigned sum wraps after 256 ms, inside the fade-in.
        for (const auto& s : steps)
            EXPECT_EQ(c->transparencyAt(start + s.at), s.transparency) << start << " " << s.at;
        EXPECT_TRUE(c->isVisible());
        EXPECT_FALSE(c->isDone());
        EXPECT_EQ(c->transparencyAt(start + 4000), 255);
        EXPECT_FALSE(c->isVisible());
        EXPECT_TRUE(c->isDone());
        // The control goes before the next round, which makes one of the same name.
        c->deleteObject();
    }
}

TEST_F(GuiXFadeBitmapCtrlTest, AZeroFadeOutStaysOpaqueThenHides)
{
    GuiXFadeBitmapCtrl* c = fade("xfNoOut", "fadeoutTime = 0;");
    EXPECT_EQ(c->transparencyAt(2999), 0);
    EXPECT_TRUE(c->isVisible());
    // With no fade-out the last value stays 0, so only the visibility and the done flag tell that
    // the run ended.
    EXPECT_EQ(c->transparencyAt(3000), 0);
    EXPECT_FALSE(c->isVisible());
    EXPECT_TRUE(c->isDone());
}

TEST_F(GuiXFadeBitmapCtrlTest, StartSetsOneShotDurationsForTheNextWake)
{
    GuiXFadeBitmapCtrl* c = fade("xfStart", "fadeinTime = 0;");
    Con::evaluateText("xfStart.start(300);");
    c->restart();
    // With no fade-in the wait ends at 2000, so 2150 is halfway through 300 ms. After the second
    // restart 2500 is halfway through the usual 1000 ms.
    EXPECT_EQ(c->transparencyAt(2150), 127) << "the fade-out takes 300 ms";
    c->restart();
    EXPECT_EQ(c->transparencyAt(2500), 127) << "the override lasted one run";

    GuiXFadeBitmapCtrl* both = fade("xfBoth", "");
    Con::evaluateText("xfBoth.start(0, 5000);");
    both->restart();
    EXPECT_EQ(both->transparencyAt(500), 127) << "the first argument has no effect";
    // The second argument is the wait: 1000 + 5000 puts the start of the fade-out at 6000, one
    // tick later.
    EXPECT_EQ(both->transparencyAt(5999), 0);
}

TEST_F(GuiXFadeBitmapCtrlTest, AClickWithSkipOnClickEndsTheRunButKeepsItVisible)
{
    GuiXFadeBitmapCtrl* c = fade("xfSkip", "skipOnClick = true;");
    c->onMouseDown(GuiInputEvent{});
    EXPECT_TRUE(c->isDone());
    // Tick 5000 lies past the normal end at 4000, yet a run ended by a click does not hide the
    // control.
    EXPECT_EQ(c->transparencyAt(5000), 255);
    EXPECT_TRUE(c->isVisible());
}

TEST_F(GuiXFadeBitmapCtrlTest, CommandsAreBuiltUpAndRun)
{
    fade("xfCmd", "command = \"$xfRan = 1;\";");
    Con::evaluateText("xfCmd.appendCommand(\"$xfRan2 = 2;\");");
    EXPECT_EQ(std::string(object<GuiControl>("xfCmd")->getCommand().c_str()), "$xfRan = 1; $xfRan2 = 2;");
    Con::evaluateText("xfCmd.executeCommand();");
    EXPECT_EQ(std::string(Con::getVariableText("$xfRan2")), "2");
}

TEST_F(GuiXFadeBitmapCtrlTest, StartWithPopOnDonePushesTheControlItselfNamedOrNot)
{
    Con::evaluateText("$xfUnnamed = new GuiXFadeBitmapCtrl() { popOnDone = true; };");
    auto* unnamed = dynamic_cast<GuiXFadeBitmapCtrl*>(Sim::lookupObject(Con::getVariableText("$xfUnnamed")));
    ASSERT_NE(unnamed, nullptr);
    gXFadeNow = 100;
    Con::evaluateText("$xfUnnamed.start();");
    EXPECT_EQ(unnamed->getParent(), mCanvas);
    EXPECT_TRUE(unnamed->isAwake());
    EXPECT_EQ(unnamed->transparencyAt(100), 255) << "the run starts when the pushed control wakes";
}
