/*
 * Checks a slider's value, thumb and drawing, and which of its two script commands run. Each test
 * builds a slider on the screen supplied by the base fixture, acts on it through script or direct
 * mouse calls, and compares the stored value with counters that the commands increment. The same
 * geometry underlies most of the numbers: the slider starts at x 100 and its horizontal track is
 * shorter than the control, so pointer positions convert to values by hand.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleVariables.h"
#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gui/controls/guiSliderCtrl.h"
#include "gui/guiScreenTest.h"
#include "support/gfxDrawText.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// A slider at (100, 50), 100 x 20 unless a test says otherwise, counting
// its commands in $slCommands and its altCommands in $slAlts.
class GuiSliderCtrlTest : public test::GuiScreenTest
{
protected:
    // The profile has to exist before slider() names it in a script.
    GuiSliderCtrlTest()
    {
        Con::evaluateText("new GuiControlProfile(SlProfile) { fontType = \"GuiTest\"; fontSize = 16; "
                          "canKeyFocus = true; };"
                          "$slCommands = 0; $slAlts = 0;");
    }
    // Removes the script globals so that counts do not carry over to a later test.
    ~GuiSliderCtrlTest() override
    {
        Con::removeVariable("$slCommands");
        Con::removeVariable("$slAlts");
    }

    // The caller's fields come after the defaults, so a field given again, such as extent or
    // profile, replaces the default.
    GuiSliderCtrl* slider(const char* name, const std::string& fields)
    {
        return onScreen<GuiSliderCtrl>(name, "new GuiSliderCtrl(" + std::string(name) +
                                                 ") { profile = SlProfile; position = \"100 50\"; "
                                                 "extent = \"100 20\"; command = \"$slCommands++;\"; "
                                                 "altCommand = \"$slAlts++;\"; " +
                                                 fields + "};");
    }
    static std::int32_t commands() { return Con::getVariableInt("$slCommands"); }
    static std::int32_t alts() { return Con::getVariableInt("$slAlts"); }
    // The default y of 60 is the middle of a slider that covers y 50 to 70.
    static GuiInputEvent mouseAt(std::int32_t x, std::int32_t y = 60, std::uint8_t modifier = 0)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(x, y);
        event.modifier = modifier;
        return event;
    }
};
} // namespace

TEST_F(GuiSliderCtrlTest, SnappingTakesTheNearestTick)
{
    // Three ticks between the ends divide the range into four steps of 0.25. So 0.3 goes to 0.25
    // and 0.4 to 0.5, while values outside the range are held at its ends.
    GuiSliderCtrl* s = slider("slSnap", "range = \"0 1\"; ticks = 3; snap = true;");
    ASSERT_NE(s, nullptr);
    const struct
    {
        float given, stored;
    } cases[] = {{0.3f, 0.25f}, {0.4f, 0.5f}, {0.9f, 1.0f}, {-3.0f, 0.0f}, {7.0f, 1.0f}};
    for (const auto& c : cases)
    {
        Con::evaluateFormatted("slSnap.setValue(%g);", c.given);
        EXPECT_FLOAT_EQ(s->getValue(), c.stored) << c.given;
    }
    // Snapping changed the values on the way in, yet a plain setValue still runs no altCommand.
    EXPECT_EQ(alts(), 0);
}

TEST_F(GuiSliderCtrlTest, AltCommandRunsOnlyForAChangeAskedFor)
{
    GuiSliderCtrl* s = slider("slAlt", "");
    ASSERT_NE(s, nullptr);
    Con::evaluateText("slAlt.value = 0.2;");
    EXPECT_FLOAT_EQ(s->getValue(), 0.2f);
    Con::evaluateText("slAlt.setValue(0.7);");
    EXPECT_FLOAT_EQ(s->getValue(), 0.7f);
    EXPECT_EQ(alts(), 0);
    // Moves the value away first; otherwise the next call would ask for the 0.7 already stored and
    // count as no change.
    Con::evaluateText("slAlt.setValue(0.5);");
    Con::evaluateText("slAlt.setValue(0.7, true);");
    EXPECT_EQ(alts(), 1);
    // The same call again changes nothing, so the count stays at 1 even though the command was
    // asked for.
    Con::evaluateText("slAlt.setValue(0.7, true);");
    EXPECT_EQ(alts(), 1);
    EXPECT_EQ(commands(), 0);
    Con::evaluateText("$slRead = slAlt.getValue();");
    EXPECT_FLOAT_EQ(Con::getVariableFloat("$slRead"), 0.7f);
    Con::removeVariable("$slRead");
}

TEST_F(GuiSliderCtrlTest, AWheelNotchStepsAFifthOfATenthAndRunsBothCommands)
{
    GuiSliderCtrl* s = slider("slWheel", "range = \"0 10\"; value = 3;");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->onMouseWheelUp(mouseAt(150)));
    // One notch moves the value by 0.5, a twentieth of the 0 to 10 range.
    EXPECT_FLOAT_EQ(s->getValue(), 3.5f);
    EXPECT_EQ(alts(), 1);
    EXPECT_EQ(commands(), 1);
    EXPECT_TRUE(s->onMouseWheelDown(mouseAt(150)));
    EXPECT_TRUE(s->onMouseWheelDown(mouseAt(150)));
    EXPECT_FLOAT_EQ(s->getValue(), 2.5f);
    // One command for each of the three notches: the wheel has no release to wait for, so each
    // notch counts as a finished change.
    EXPECT_EQ(commands(), 3);
}

TEST_F(GuiSliderCtrlTest, PressDragAndReleaseFollowThePointer)
{
    GuiSliderCtrl* s = slider("slDrag", "range = \"0 10\"; ticks = 4;");
    ASSERT_NE(s, nullptr);
    // The track runs from x 105 over 90 pixels.
    s->onMouseDown(mouseAt(150));
    EXPECT_TRUE(s->isThumbBeingDragged());
    // (150 - 105) / 90 * 10 = 5. The value lies between the marks at 4 and 6, so without shift a
    // press does not snap.
    EXPECT_FLOAT_EQ(s->getValue(), 5.0f);
    EXPECT_EQ(mCanvas->getMouseLockControl(), s);
    // Shift snaps to the fifths of the range.
    s->onMouseDragged(mouseAt(123, 60, 1));
    EXPECT_FLOAT_EQ(s->getValue(), 2.0f);
    // The pointer is at the same place without shift: (123 - 105) / 90 * 10 is 2 either way, so
    // the value does not change and altCommand does not run.
    s->onMouseDragged(mouseAt(123));
    EXPECT_FLOAT_EQ(s->getValue(), 2.0f);
    s->onMouseUp(mouseAt(132));
    EXPECT_FLOAT_EQ(s->getValue(), 3.0f);
    EXPECT_FALSE(s->isThumbBeingDragged());
    EXPECT_EQ(mCanvas->getMouseLockControl(), nullptr);
    // The command runs once, at the release. altCommand runs for each real change, to 5, 2 and 3,
    // and not for the repeated 2.
    EXPECT_EQ(commands(), 1);
    EXPECT_EQ(alts(), 3);
}

TEST_F(GuiSliderCtrlTest, DeactivatingWhileHeldRunsTheCommandOnce)
{
    GuiSliderCtrl* s = slider("slHeld", "");
    ASSERT_NE(s, nullptr);
    s->onMouseDown(mouseAt(150));
    ASSERT_TRUE(s->isThumbBeingDragged());
    // Deactivating must end the drag as a release would: run the command, drop the held state and
    // give up the mouse lock. Otherwise the canvas would go on sending the mouse to an inactive
    // control.
    s->setActive(false);
    EXPECT_EQ(commands(), 1);
    EXPECT_FALSE(s->isThumbBeingDragged());
    EXPECT_EQ(mCanvas->getMouseLockControl(), nullptr);
    // No drag is under way this time, so deactivating again must not run the command.
    s->setActive(true);
    s->setActive(false);
    EXPECT_EQ(commands(), 1);
}

TEST_F(GuiSliderCtrlTest, ShapeGivesTheOrientationAndThumbPlace)
{
    GuiSliderCtrl* wide = slider("slWide", "value = 0.5;");
    GuiSliderCtrl* tall = slider("slTall", "extent = \"20 100\"; value = 0;");
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(tall, nullptr);
    EXPECT_FALSE(wide->isVertical());
    // The place is measured along the 90-pixel track, less half the 8-pixel thumb: 90 x 0.5 - 4 =
    // 41. At value 0 this gives the -4 expected of the tall slider.
    EXPECT_EQ(wide->getThumbRect(), RectI(41, 0, 8, 20));
    EXPECT_TRUE(tall->isVertical());
    // The start value at the top.
    EXPECT_EQ(tall->getThumbRect().point.y, -4);
    // 10 pixels below the top of a 100-pixel slider gives 0.1.
    tall->onMouseDown(mouseAt(110, 60));
    EXPECT_FLOAT_EQ(tall->getValue(), 0.1f);
}

TEST_F(GuiSliderCtrlTest, BadFieldsAreRefusedOrBounded)
{
    test::LogCapture log;
    GuiSliderCtrl* s = slider("slBad", "range = \"2 4\";");
    ASSERT_NE(s, nullptr);
    // Equal ends, a value that is not a number, a missing second number, and two finite ends whose
    // difference, 6e38, is too large for a float. Each must leave the range at 2 to 4.
    for (const char* range : {"1 1", "nan 3", "1", "-3e38 3e38"})
    {
        log.clear();
        Con::evaluateFormatted("slBad.range = \"%s\";", range);
        EXPECT_EQ(s->getRange(), Point2F(2.0f, 4.0f)) << range;
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Error, std::string("GuiSliderCtrl::range - '") + range +
                                                     "' is not a range of two different finite values; "
                                                     "keeping the old range"))
            << range;
    }
    // As many marks as the track has pixels, never more.
    Con::evaluateText("slBad.ticks = 1073741824;");
    EXPECT_EQ(s->effectiveTicks(), 90);
    // The device keeps adding to its list, so the draws of this one render are the difference in
    // size.
    const std::size_t before = mDevice->draws.size();
    s->onRender(Point2I(100, 50), RectI(0, 0, 1024, 768));
    EXPECT_LT(mDevice->draws.size() - before, 200u);
    // A track of no length: a press lands on the start.
    s->setExtent(Point2I(10, 8));
    s->onMouseDown(mouseAt(109));
    EXPECT_FLOAT_EQ(s->getValue(), 2.0f);
    s->onMouseUp(mouseAt(109));
    EXPECT_EQ(s->effectiveTicks(), 0);
}

TEST_F(GuiSliderCtrlTest, FiveImagesDrawTheEndsTheTrackAndTheThumb)
{
    // Five 6 x 20 pieces in a row, each followed by a separator column.
    test::MountedFolder folder{"sliderimages"};
    // The magenta fill stays visible as the separators: row 0 and the seventh column of each
    // piece. The pieces therefore start at x 0, 7, 14, 21 and 28, which are the source positions
    // expected below.
    GBitmap bitmap(5 * 7, 21, false, GFXFormatR8G8B8A8);
    bitmap.fill(ColorI(255, 0, 255, 255));
    for (std::uint32_t piece = 0; piece < 5; ++piece)
        for (std::uint32_t y = 1; y < 21; ++y)
            for (std::uint32_t x = 0; x < 6; ++x)
                ASSERT_TRUE(bitmap.setPixel(piece * 7 + x, y, ColorI(9, 9, 9, 255)));
    MemStream stream(1 << 16);
    ASSERT_TRUE(bitmap.writeBitmap("png", stream));
    folder.write("slider.png",
                 std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()));
    Con::evaluateText(
        "new GuiControlProfile(SlPictures : SlProfile) { bitmap = \"sliderimages:/slider.png\"; "
        "hasBitmapArray = 1; };");
    GuiSliderCtrl* s = slider("slImages", "profile = SlPictures; ticks = 0; value = 0.5;");
    ASSERT_NE(s, nullptr);
    // Renders once and describes only the new bitmap draws, in drawing order. The image size of 35
    // x 21 turns texture coordinates back into pixels, and rfind at position 0 is a test for the
    // prefix.
    const auto bitmaps = [&]
    {
        const std::size_t first = mDevice->draws.size();
        s->onRender(Point2I(100, 50), RectI(0, 0, 1024, 768));
        std::string out;
        for (std::size_t i = first; i < mDevice->draws.size(); ++i)
        {
            const std::string line = test::describeDraw(mDevice->draws[i], 35.0f, 21.0f);
            if (line.rfind("bitmap", 0) == 0)
                out += line + "\n";
        }
        return out;
    };
    // The thumb takes the fourth image's size: 6 wide, at 92 x 0.5 - 3 on the track.
    EXPECT_EQ(s->getThumbRect(), RectI(43, 0, 6, 20));
    // The ends keep their 6 pixels at x 100 and 194, and the middle is stretched over the 88
    // between them. Its source is 4 wide, one column less on each side than the piece. The thumb
    // comes last, so it lies on top.
    EXPECT_EQ(bitmaps(), "bitmap (100,50,6,20) (0,1,6,20)\n"
                         "bitmap (194,50,6,20) (14,1,6,20)\n"
                         "bitmap (106,50,88,20) (8,1,4,20)\n"
                         "bitmap (148,50,6,20) (21,1,6,20)\n");
    // Hovering changes the thumb's source to the fifth piece and leaves its place alone.
    s->onMouseEnter(mouseAt(150));
    const std::string hovered = bitmaps();
    EXPECT_NE(hovered.find("bitmap (148,50,6,20) (28,1,6,20)"), std::string::npos) << hovered;
}
