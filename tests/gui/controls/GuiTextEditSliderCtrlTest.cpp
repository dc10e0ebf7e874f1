/*
 * Drives numeric text edits with hand-made mouse, wheel and key events and checks the written
 * text, the value behind it, the press state and the step velocity. Handlers are called directly
 * on the control, so no event is routed by position through the canvas. A held arrow advances only
 * while the control is drawn, so those tests alternate Sim::advanceTime() with frame(). The last
 * test runs the bitmap variant through the same steps and pins where it behaves differently.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "gui/controls/guiTextEditSliderBitmapCtrl.h"
#include "gui/controls/guiTextEditSliderCtrl.h"
#include "gui/guiScreenTest.h"
#include "support/logCapture.h"

namespace
{
// A numeric edit at (100, 50), 100 x 20: its arrows take x 187..199, the
// up arrow above y 60.
class GuiTextEditSliderCtrlTest : public test::GuiScreenTest
{
protected:
    GuiTextEditSliderCtrlTest()
    {
        // The profile has to allow key focus, since the wheel test makes an edit the first
        // responder.
        Con::evaluateText("new GuiControlProfile(NsProfile) { fontType = \"GuiTest\"; fontSize = 16; "
                          "canKeyFocus = true; };");
    }

    GuiTextEditSliderCtrl* numeric(const char* name, const std::string& fields)
    {
        // The caller's fields come after the default position and extent, so a test can override
        // them; nsDrag moves its edit to y 300 this way.
        return onScreen<GuiTextEditSliderCtrl>(name, "new GuiTextEditSliderCtrl(" + std::string(name) +
                                                         ") { profile = NsProfile; position = \"100 50\"; "
                                                         "extent = \"100 20\"; " +
                                                         fields + "};");
    }
    static GuiInputEvent mouseAt(std::int32_t x, std::int32_t y)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(x, y);
        event.mouseClickCount = 1;
        return event;
    }
    // Press and release with no frame between them, so the step taken by the press is the only one
    // and no repeat can start.
    static void click(GuiTextEditSliderCtrl* n, std::int32_t x, std::int32_t y)
    {
        n->onMouseDown(mouseAt(x, y));
        n->onMouseUp(mouseAt(x, y));
    }
    // Repeat steps are taken inside onRender(), so one call stands for one drawn frame.
    void frame(GuiTextEditSliderCtrl* n) { n->onRender(n->getPosition(), RectI(0, 0, 1024, 768)); }
};
} // namespace

TEST_F(GuiTextEditSliderCtrlTest, AnArrowClickStepsWithinTheRange)
{
    GuiTextEditSliderCtrl* n = numeric("nsClick", "range = \"0 10\"; increment = 1;");
    ASSERT_NE(n, nullptr);
    n->setText("9");
    // setText() goes through the format and writes two decimals when none is given, whereas
    // setValue() in a later test leaves the raw text as it is.
    EXPECT_STREQ(n->getEditText(), "9.00");
    click(n, 190, 52);
    EXPECT_STREQ(n->getEditText(), "10.00");
    // The release selects the whole text.
    EXPECT_TRUE(n->isAllTextSelected());
    // One more step up would give 11, which the range holds at 10. The next click, at y 65, lies
    // below the middle of the edit and steps down.
    click(n, 190, 52);
    EXPECT_STREQ(n->getEditText(), "10.00");
    click(n, 190, 65);
    EXPECT_STREQ(n->getEditText(), "9.00");
    EXPECT_FLOAT_EQ(n->getNumericValue(), 9.0f);
}

TEST_F(GuiTextEditSliderCtrlTest, FormatsWriteTheValue)
{
    test::LogCapture log;
    // The wide range keeps 1e20 and the negative values from being clamped, so only the format
    // decides what is shown.
    GuiTextEditSliderCtrl* n = numeric("nsFormat", "range = \"-1e30 1e30\";");
    ASSERT_NE(n, nullptr);
    // A refused format logs a warning and falls back to two decimals, not to the format set before
    // it: "%s" follows "value %g%%" and still shows 1.00. The integer forms cut towards zero, so
    // -0.5 becomes 0 with no minus sign. 1e20 is beyond 64 bits, and its digits are those of the
    // nearest float.
    const struct
    {
        const char* format;
        const char* text;
        const char* shown;
        bool refused;
    } cases[] = {
        {"%d", "2.7", "2", false},
        {"%d", "-2.7", "-2", false},
        {"%d", "-0.5", "0", false},
        {"%D", "1e20", "100000002004087734272", false},
        {"%5.1f", "3.14159", "  3.1", false},
        {"value %g%%", "0.5", "value 0.5%", false},
        {"%s", "1", "1.00", true},
        {"%n", "1", "1.00", true},
        {"%f%f", "1", "1.00", true},
        {"%*f", "1", "1.00", true},
        {"%999f", "1", "1.00", true},
        {"%Lf", "1", "1.00", true},
        {"abc", "1", "1.00", true},
    };
    for (const auto& c : cases)
    {
        // Only the first line is examined below, so lines from the previous case must be gone
        // before the format is set.
        log.clear();
        Con::evaluateFormatted("nsFormat.format = \"%s\";", c.format);
        n->setText(c.text);
        EXPECT_STREQ(n->getEditText(), c.shown) << c.format;
        const bool warned = !log.lines().empty() && log.lines()[0].level == ConsoleLogEntry::Warning;
        EXPECT_EQ(warned, c.refused) << c.format;
    }
}

TEST_F(GuiTextEditSliderCtrlTest, ALongWrittenValueSurvivesTheNextPress)
{
    GuiTextEditSliderCtrl* n = numeric("nsLong", "range = \"0 1e30\"; format = \"%f\";");
    ASSERT_NE(n, nullptr);
    n->setText("1e20");
    const std::string written = n->getEditText();
    // With "%f" the value has 21 digits before the point. A press that read back only the first 19
    // characters would turn it into about 1e18.
    EXPECT_GT(written.size(), 19u);
    // A step of 1 is lost in a float of this size, so the down arrow must leave both value and
    // text unchanged.
    click(n, 190, 65);
    EXPECT_FLOAT_EQ(n->getNumericValue(), 1e20f);
    EXPECT_EQ(std::string(n->getEditText()), written);
}

TEST_F(GuiTextEditSliderCtrlTest, AHeldArrowRepeatsFasterAndFaster)
{
    GuiTextEditSliderCtrl* n = numeric("nsHold", "range = \"0 1000\"; format = \"%d\";");
    ASSERT_NE(n, nullptr);
    n->setText("50");
    n->onMouseDown(mouseAt(190, 52));
    // The press itself takes the first step at once; later ones depend on both elapsed time and
    // drawn frames.
    EXPECT_STREQ(n->getEditText(), "51");
    // Nothing more until 0.75 s have passed.
    for (int i = 0; i < 20; ++i)
        frame(n);
    Sim::advanceTime(750);
    frame(n);
    // Exactly 750 ms is still too early; the repeat needs more than that, which the next 10 ms
    // supply.
    EXPECT_STREQ(n->getEditText(), "51");
    Sim::advanceTime(10);
    for (int i = 0; i < 7; ++i)
        frame(n);
    // Seven frames at 0.15 add up to 1.05, enough for one whole step, so 51 becomes 52.
    EXPECT_FLOAT_EQ(n->getStepVelocity(), 0.15f);
    EXPECT_STREQ(n->getEditText(), "52");
    Sim::advanceTime(750);
    for (int i = 0; i < 10; ++i)
        frame(n);
    // After another 750 ms the velocity has doubled. Ten frames at 0.3 add up to 3 steps, from 52
    // to 55.
    EXPECT_FLOAT_EQ(n->getStepVelocity(), 0.3f);
    EXPECT_STREQ(n->getEditText(), "55");
    n->onMouseUp(mouseAt(190, 52));
    EXPECT_EQ(n->getPressState(), 0);
    // A frame after the release must not step, even though the time for repeating has long passed.
    frame(n);
    EXPECT_STREQ(n->getEditText(), "55");
}

TEST_F(GuiTextEditSliderCtrlTest, ReturnTakesTheTypedValueButLeavesTheText)
{
    GuiTextEditSliderCtrl* n = numeric("nsTyped", "range = \"0 10\";");
    ASSERT_NE(n, nullptr);
    // setValue() does not clamp or reformat, which lets the text disagree with the range until
    // Return or a press reads it.
    n->setValue("99");
    GuiInputEvent enter;
    enter.keyCode = 3;
    EXPECT_TRUE(n->onKeyDown(enter));
    EXPECT_STREQ(n->getEditText(), "99");
    EXPECT_FLOAT_EQ(n->getNumericValue(), 10.0f);
    // A press reads the text again before stepping.
    n->setValue("99");
    // The range is applied after the step: 99 - 1 = 98 is cut to 10, where clamping first would
    // have shown 9. Likewise "abc" reads as 0, steps to -1 and comes back to 0.
    click(n, 190, 65);
    EXPECT_STREQ(n->getEditText(), "10.00");
    n->setValue("abc");
    click(n, 190, 65);
    EXPECT_STREQ(n->getEditText(), "0.00");
}

TEST_F(GuiTextEditSliderCtrlTest, TheWheelStepsOnlyAFocusedOrWillingEdit)
{
    GuiTextEditSliderCtrl* n = numeric("nsWheel", "range = \"0 10\"; increment = 2;");
    GuiTextEditSliderCtrl* willing = numeric("nsWilling", "range = \"0 10\"; focusOnMouseWheel = true;");
    ASSERT_NE(n, nullptr);
    ASSERT_NE(willing, nullptr);
    n->setText("4");
    (void)n->onMouseWheelUp(mouseAt(150, 60));
    // Without focus the wheel leaves 4.00 alone; once the edit is first responder the same event
    // adds the increment of 2.
    EXPECT_STREQ(n->getEditText(), "4.00");
    n->setFirstResponder();
    EXPECT_TRUE(n->onMouseWheelUp(mouseAt(150, 60)));
    EXPECT_STREQ(n->getEditText(), "6.00");
    EXPECT_TRUE(willing->onMouseWheelUp(mouseAt(150, 60)));
    EXPECT_STREQ(willing->getEditText(), "1.00");
    // The willing edit starts without focus, and the wheel event that steps it also gives it the
    // focus.
    EXPECT_TRUE(willing->isFirstResponder());
}

TEST_F(GuiTextEditSliderCtrlTest, DraggingAboveGivesAVelocityByDistance)
{
    GuiTextEditSliderCtrl* n = numeric("nsDrag", "position = \"100 300\";");
    ASSERT_NE(n, nullptr);
    n->onMouseDown(mouseAt(120, 310));
    // The edit's top is at y 300, so this point is 50 pixels above it and gives 0.5. At 150 pixels
    // above, the velocity is 1.0 and not 1.5.
    n->onMouseDragged(mouseAt(120, 250));
    EXPECT_FLOAT_EQ(n->getStepVelocity(), 0.5f);
    n->onMouseDragged(mouseAt(120, 150));
    EXPECT_FLOAT_EQ(n->getStepVelocity(), 1.0f);
    n->onMouseDragged(mouseAt(120, 310));
    // Dragging back inside the edit ends the press state before the button is released.
    EXPECT_EQ(n->getPressState(), 0);
    n->onMouseUp(mouseAt(120, 310));
}

TEST_F(GuiTextEditSliderCtrlTest, TheBitmapVariantLeavesReturnReleaseAndAnUnfocusedWheelAlone)
{
    test::LogCapture log;
    Con::evaluateText(
        "new GuiTextEditSliderBitmapCtrl(nsBitmap) { profile = NsProfile; position = \"100 50\"; "
        "extent = \"100 20\"; range = \"0 10\"; bitmap = \"unused.png\"; };");
    auto* n = object<GuiTextEditSliderBitmapCtrl>("nsBitmap");
    ASSERT_NE(n, nullptr);
    mCanvas->addObject(n);
    EXPECT_TRUE(n->isMemberOfClass("GuiTextEditCtrl"));
    // The variant derives from the text edit and not from the slider edit, so a cast or class
    // check for the slider type does not find it.
    EXPECT_FALSE(n->isMemberOfClass("GuiTextEditSliderCtrl"));
    EXPECT_EQ(n->getArrowImageCount(), 0);
    n->setText("4");
    click(n, 190, 52);
    EXPECT_STREQ(n->getEditText(), "5.00");
    EXPECT_FALSE(n->isAllTextSelected());
    n->setValue("99");
    GuiInputEvent enter;
    enter.keyCode = 3;
    EXPECT_TRUE(n->onKeyDown(enter));
    // Return is handled, yet the value stays at the 5 left by the click, where the plain slider
    // edit would have taken 99 and clamped it.
    EXPECT_FLOAT_EQ(n->getNumericValue(), 5.0f);
    n->clearFirstResponder();
    EXPECT_FALSE(n->onMouseWheelUp(mouseAt(150, 60)));
    // Only warnings from drawing should count, so the log is emptied first. With no arrow images,
    // two frames must give two warnings, one for each.
    log.clear();
    frame(n);
    frame(n);
    std::size_t warnings = 0;
    for (const auto& line : log.lines())
        warnings += line.text == "No image provided for GuiTextEditSliderBitmapCtrl; do not render";
    EXPECT_EQ(warnings, 2u);
}
