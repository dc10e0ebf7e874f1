// The colour picker: the selector's limits, its value, and picks read back
// from a scripted frame.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "gui/controls/colorFieldScreen.h"
#include "gui/controls/guiColorPickerCtrl.h"

namespace
{
// Runs the picker on a screen whose frame colour the test chooses, so the expected pick is known
// without real drawing. Script counters record how often the command and the alternate command
// ran.
class GuiColorPickerCtrlTest : public test::ColorFieldScreen
{
protected:
    GuiColorPickerCtrlTest()
    {
        // The counters start at 0 because an unset variable would read as an empty string and fail
        // the comparisons with "0".
        Con::evaluateText(
            "$cpActions = 0; $cpAlts = 0;"
            "new GuiControlProfile(CpProfile) { fontType = \"GuiTest\"; fontSize = 16; border = 0; };");
    }
    ~GuiColorPickerCtrlTest() override
    {
        Con::removeVariable("$cpActions");
        Con::removeVariable("$cpAlts");
    }

    // The caller's fields come after the shared ones in the same object body; with none given the
    // picker keeps its default mode, position and extent.
    GuiColorPickerCtrl* picker(const std::string& fields)
    {
        return onScreen<GuiColorPickerCtrl>("CpPicker",
                                            "new GuiColorPickerCtrl(CpPicker) { profile = CpProfile; "
                                            "command = \"$cpActions++;\"; altCommand = \"$cpAlts++;\"; " +
                                                fields + " };");
    }
    // Points are in canvas coordinates: with the picker at 100 50, at(130, 60) means selector 30
    // 10.
    static GuiInputEvent at(std::int32_t x, std::int32_t y)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(x, y);
        event.mouseClickCount = 1;
        return event;
    }
    static std::string script(const char* text) { return Con::evaluateText(text).getText(); }
    static std::string var(const char* name) { return Con::getVariableText(name); }
};

TEST_F(GuiColorPickerCtrlTest, TheSelectorStaysInsideTheField)
{
    struct Case
    {
        const char* mode;
        const char* asked;
        const char* stored;
    };
    // For a 140 by 30 field, Pallete keeps the selector within 1 to 137 and 1 to 28, leaving an
    // edge free, while Dropper allows 0 to 139 and 0 to 29. Each axis is limited separately, so
    // "-4 10" changes only x.
    const Case cases[] = {
        {"Pallete", "0 0", "1 1"},        {"Pallete", "500 500", "137 28"}, {"Pallete", "-4 10", "1 10"},
        {"HorizColor", "60 12", "60 12"}, {"Dropper", "0 0", "0 0"},        {"Dropper", "500 500", "139 29"},
        {"Dropper", "-4 10", "0 10"},
    };
    GuiColorPickerCtrl* p = picker("");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getExtent(), Point2I(140, 30));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mode) + " " + c.asked);
        Con::evaluateText((std::string("CpPicker.displayMode = ") + c.mode + "; CpPicker.setSelectorPos(\"" +
                           c.asked + "\");")
                              .c_str());
        EXPECT_EQ(script("CpPicker.getSelectorPos();"), c.stored);
    }
}

TEST_F(GuiColorPickerCtrlTest, TheValueIsTheBaseColourInPalleteAndThePickOtherwise)
{
    GuiColorPickerCtrl* p = picker("");
    // The base colour and the pick are separate values with different defaults, magenta and opaque
    // black, so changing the mode alone changes what getValue returns.
    EXPECT_STREQ(p->getValue(), "1.000000 0.000000 1.000000 1.000000");
    Con::evaluateText("CpPicker.displayMode = HorizColor;");
    EXPECT_STREQ(p->getValue(), "0.000000 0.000000 0.000000 1.000000");

    // Fewer than four numbers keep the channels not given.
    Con::evaluateText("CpPicker.displayMode = Pallete;");
    // Two numbers replace red and green, while blue and alpha stay at 1. Text without a number
    // replaces nothing.
    p->setValue("0.5 0.25");
    EXPECT_STREQ(p->getValue(), "0.500000 0.250000 1.000000 1.000000");
    p->setValue("nonsense");
    EXPECT_STREQ(p->getValue(), "0.500000 0.250000 1.000000 1.000000");
}

TEST_F(GuiColorPickerCtrlTest, ThePickIsReadBackAtTheNextRenderAfterAMove)
{
    GuiColorPickerCtrl* p = picker("displayMode = HorizColor; actionOnMove = true; position = \"100 50\";");
    // The channels are chosen to divide evenly: 51 / 255 = 0.2 and 102 / 255 = 0.4.
    mFrame->color = ColorI(51, 102, 255, 255);
    p->setSelectorPos(Point2I(20, 10));
    // Moving the selector only requests a read-back; the action has to wait for a render, since
    // the new colour is not known before it.
    EXPECT_EQ(var("$cpActions"), "0");
    renderFrame();
    EXPECT_STREQ(p->getValue(), "0.200000 0.400000 1.000000 1.000000");
    EXPECT_EQ(var("$cpActions"), "1") << "actionOnMove runs after the read-back";
    renderFrame();
    EXPECT_EQ(mFrame->resolves, 1u) << "one read-back per move";

    // updateColor in Pallete clears the request without a read-back.
    Con::evaluateText("CpPicker.displayMode = Pallete; CpPicker.updateColor();");
    // The count stays at 1 from the earlier move, which shows that this frame copied nothing.
    renderFrame();
    EXPECT_EQ(mFrame->resolves, 1u);
}

TEST_F(GuiColorPickerCtrlTest, AFailedReadBackKeepsThePickAndRunsNoAction)
{
    // The selector's pixel lies beyond the canvas's right edge.
    GuiColorPickerCtrl* p = picker("displayMode = HorizColor; actionOnMove = true; position = \"1000 0\";");
    // A white frame differs from the default black pick, so a read-back that went through would
    // show in the value.
    mFrame->color = ColorI(255, 255, 255, 255);
    p->setSelectorPos(Point2I(130, 5));
    renderFrame();
    EXPECT_STREQ(p->getValue(), "0.000000 0.000000 0.000000 1.000000");
    EXPECT_EQ(var("$cpActions"), "0");
    // The wanted pixel is at x = 1000 + 130 = 1130. No resolve is counted, so the position is
    // rejected before the frame is copied.
    EXPECT_EQ(mFrame->resolves, 0u);
}

TEST_F(GuiColorPickerCtrlTest, PressesPlaceTheSelectorAndDragsRunTheAltCommand)
{
    GuiColorPickerCtrl* p = picker("displayMode = HorizColor; position = \"100 50\";");
    // The press both moves the selector and runs the command at once, because actionOnMove is off;
    // the drag that follows runs the alternate command instead.
    p->onMouseDown(at(130, 60));
    EXPECT_EQ(p->getSelectorPos(), Point2I(30, 10));
    EXPECT_EQ(var("$cpActions"), "1");
    p->onMouseDragged(at(140, 61));
    EXPECT_EQ(p->getSelectorPos(), Point2I(40, 11));
    EXPECT_EQ(var("$cpAlts"), "1");
    // The release ends the drag state that the press began, so the next drag to 150 61 leaves the
    // selector at 40 11.
    p->onMouseUp(at(140, 61));
    p->onMouseDragged(at(150, 61));
    EXPECT_EQ(p->getSelectorPos(), Point2I(40, 11)) << "after the release a drag no longer moves it";

    // An inactive picker ignores the press and keeps its selector, yet each
    // drag still evaluates the alternate command while actionOnMove is off.
    Con::evaluateText("CpPicker.setActive(false); $cpAlts = 0; $cpActions = 0;");
    // The counters were reset after the picker became inactive, so the counts below belong to
    // these two events alone.
    p->onMouseDown(at(120, 60));
    p->onMouseDragged(at(125, 60));
    EXPECT_EQ(var("$cpActions"), "0");
    EXPECT_EQ(var("$cpAlts"), "1");
    EXPECT_EQ(p->getSelectorPos(), Point2I(40, 11));
    Con::evaluateText("CpPicker.actionOnMove = true; $cpAlts = 0;");
    p->onMouseDragged(at(126, 60));
    EXPECT_EQ(var("$cpAlts"), "0");
}

TEST_F(GuiColorPickerCtrlTest, TheDropperFollowsTheMouseAndActsOnRelease)
{
    GuiColorPickerCtrl* p = picker("displayMode = Dropper; position = \"100 50\";");
    // In this mode a plain move is enough to place the selector, without a button held: 110 - 100
    // = 10 and 55 - 50 = 5.
    p->onMouseMove(at(110, 55));
    EXPECT_EQ(p->getSelectorPos(), Point2I(10, 5));
    p->onMouseDown(at(120, 55));
    EXPECT_EQ(var("$cpActions"), "0") << "presses are ignored";
    EXPECT_EQ(p->getSelectorPos(), Point2I(10, 5));
    // The release runs the alternate command even though the press before it was ignored.
    p->onMouseUp(at(120, 55));
    EXPECT_EQ(var("$cpAlts"), "1");
    // Cleared after the mouse events so that only this one frame is examined.
    mDevice->draws.clear();
    renderFrame();
    EXPECT_TRUE(mDevice->draws.empty()) << "the dropper draws no field";
}

TEST_F(GuiColorPickerCtrlTest, FieldsAreDrawnAsTheModeSays)
{
    struct Case
    {
        const char* mode;
        std::size_t fans;
    };
    // Hue bands are six fans, a corner gradient one, the blend square three.
    const Case cases[] = {{"HorizColor", 6}, {"VertColor", 6},  {"HorizAlpha", 1},
                          {"VertAlpha", 1},  {"BlendColor", 3}, {"VertBrightnessColor", 7}};
    // The reticle is turned off so that its own drawing cannot affect the counts.
    GuiColorPickerCtrl* p = picker("showReticle = false;");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Con::evaluateText((std::string("CpPicker.displayMode = ") + c.mode + ";").c_str());
        mDevice->draws.clear();
        renderFrame();
        // Only triangle fans are counted; draws of other types in the frame do not matter.
        // VertBrightnessColor needs one fan more than the six of the plain hue modes.
        std::size_t fans = 0;
        for (const auto& draw : mDevice->draws)
            fans += draw.type == GFXTriangleFan;
        EXPECT_EQ(fans, c.fans);
    }
    (void)p;
}
} // namespace
