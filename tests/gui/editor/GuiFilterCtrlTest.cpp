/*
 * Checks a curve made of evenly spaced knots, first as plain data and then through the control
 * that edits it. The Filter cases cover how texts become numbers and how the curve is evaluated,
 * with results held inside 0 to 1 for odd input. The control cases set knots from script, by a
 * requested count or with the mouse, and read them back as text or from the recorded draws. A
 * changed count takes effect in runBeforeRender, so those tests call it before looking at the
 * filter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "console/runtime/consoleEval.h"
#include "gui/editor/guiFilterCtrl.h"
#include "gui/guiScreenTest.h"

namespace
{
// Hands the texts over as a count and an array, the shape of script arguments. The count matters:
// a single text is split at blanks, several are read as one knot per text.
Filter filterOf(std::initializer_list<const char*> texts)
{
    Filter filter;
    std::vector<const char*> list(texts);
    filter.set(static_cast<std::int32_t>(list.size()), list.data());
    return filter;
}

class GuiFilterCtrlTest : public test::GuiScreenTest
{
protected:
    // The command adds one to $filterCommands, so a test can count how often the control reports
    // an edit.
    GuiFilterCtrl* make(const char* name, const char* extent = "100 100")
    {
        auto* control = onScreen<GuiFilterCtrl>(
            name, std::string("new GuiFilterCtrl(") + name + ") { position = \"0 0\"; extent = \"" + extent +
                      "\"; command = \"$filterCommands++;\"; };");
        return control;
    }
    std::string eval(const std::string& script) { return Con::evaluateText(script.c_str()).getText(); }
    GuiInputEvent at(std::int32_t x, std::int32_t y)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(x, y);
        return event;
    }
};
} // namespace

TEST(Filter, EvaluatesTheCurveWithinZeroToOne)
{
    // A curve needs two knots; with none or one the result is 0, whatever the knot's value.
    EXPECT_EQ(filterOf({}).getValue(0.5f), 0.0f);
    EXPECT_EQ(filterOf({"0.7"}).getValue(0.5f), 0.0f);
    EXPECT_EQ(filterOf({"0.7"}).getValue(1.0f), 0.0f);

    const Filter ramp = filterOf({"0.2 0.4 0.9"});
    // Positions outside 0 to 1 read the nearest end, so -3 gives the first knot and 7 the last.
    EXPECT_FLOAT_EQ(ramp.getValue(-3.0f), 0.2f);
    EXPECT_FLOAT_EQ(ramp.getValue(0.0f), 0.2f);
    EXPECT_FLOAT_EQ(ramp.getValue(7.0f), 0.9f);
    EXPECT_FLOAT_EQ(ramp.getValue(1.0f), 0.9f);
    // Position 0.5 over three knots is 0.5 * 2 = 1, exactly the middle knot.
    EXPECT_FLOAT_EQ(ramp.getValue(0.5f), 0.4f);

    // Knots may lie outside 0 to 1, but the evaluated value is clamped: 2.5 gives 1 and -2 gives
    // 0.
    EXPECT_LE(filterOf({"2.5 2.5"}).getValue(0.3f), 1.0f);
    EXPECT_EQ(filterOf({"2.5 2.5"}).getValue(1.0f), 1.0f);
    EXPECT_EQ(filterOf({"-2 -2"}).getValue(0.5f), 0.0f);
    EXPECT_NEAR(filterOf({"0", "1"}).getValue(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(filterOf({"0", "1"}).getValue(0.25f), 0.25f, 1e-6f);
    for (float x : {0.0f, 0.1f, 0.33f, 0.5f, 0.77f, 1.0f})
        EXPECT_NEAR(filterOf({"0.3 0.3 0.3"}).getValue(x), 0.3f, 1e-6f) << x;
    EXPECT_EQ(filterOf({"0.5"}).getValue(std::nanf("")), 0.0f);
    // A position that is not a number reads as the start of the curve, here 0.1, rather than
    // spreading into the result.
    EXPECT_FLOAT_EQ(filterOf({"0.1 0.8"}).getValue(std::nanf("")), 0.1f);
}

TEST(Filter, ReadsOneTextAtBlanksOrEachTextWhole)
{
    const Filter one = filterOf({"0 0.5 1"});
    const Filter many = filterOf({"0", "0.5", "1"});
    ASSERT_EQ(one.size(), 3u);
    ASSERT_EQ(many.size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(one[i], many[i]);
    // With several texts there is no splitting, so "1 2" is one knot worth 1. A text without a
    // leading number counts as 0, and trailing letters are dropped.
    const Filter odd = filterOf({"abc", "0.25xyz", "1 2"});
    ASSERT_EQ(odd.size(), 3u);
    EXPECT_EQ(odd[0], 0.0f);
    EXPECT_EQ(odd[1], 0.25f);
    EXPECT_EQ(odd[2], 1.0f);
    // Only blanks split; two blanks give an empty piece worth 0.
    const Filter blanks = filterOf({"0.5  0.5\t1"});
    // The pieces are "0.5", an empty one, and "0.5" with a tab and "1" behind it; the tab ends the
    // number but does not start a new piece.
    ASSERT_EQ(blanks.size(), 3u);
    EXPECT_EQ(blanks[1], 0.0f);
}

TEST(Filter, ReadsOnlyDecimalNumbersAndKeepsThemFinite)
{
    // Reading stops where a plain decimal number ends: "0x10" yields the 0 before the x, and "3e"
    // yields 3 as its exponent has no digits. Values beyond the float range become the largest
    // finite float of the same sign.
    const struct
    {
        const char* text;
        float value;
    } cases[] = {
        {"nan", 0.0f},
        {"-inf", 0.0f},
        {"infinity", 0.0f},
        {"0x10", 0.0f},
        {".5", 0.5f},
        {"-2.5e1", -25.0f},
        {"3e", 3.0f},
        {"1.5e+x", 1.5f},
        {"1e39", std::numeric_limits<float>::max()},
        {"-1e39", -std::numeric_limits<float>::max()},
    };
    for (const auto& c : cases)
    {
        // The extra "0" makes this a two-text call, so the text under test is read whole and not
        // split.
        const Filter filter = filterOf({c.text, "0"});
        ASSERT_EQ(filter.size(), 2u);
        EXPECT_EQ(filter[0], c.value) << c.text;
    }
    // Values at the ends of the float range still give a curve inside 0..1.
    const float big = std::numeric_limits<float>::max();
    Filter extreme;
    // The difference of two such neighbours overflows a float to infinity, and infinities can
    // cancel into NaN. The range check below also fails for NaN, as both comparisons are then
    // false.
    for (float v : {big, -big, big, -big})
        extreme.push_back(v);
    for (float x : {0.1f, 0.4f, 0.5f, 0.9f})
    {
        const float value = extreme.getValue(x);
        EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << x << " gave " << value;
    }
}

TEST(Filter, AVeryLongTextReadsOnlyItsFirst1023Characters)
{
    std::string text;
    // 2000 characters hold 400 pieces, so the size checked below shows the limit and not the end
    // of the text.
    while (text.size() < 2000)
        text += "0.25 ";
    const Filter filter = filterOf({text.c_str()});
    // 1023 characters hold 204 whole "0.25 " pieces and "0.2" of the next.
    ASSERT_EQ(filter.size(), 205u);
    for (std::uint32_t i = 0; i < filter.size(); ++i)
        EXPECT_EQ(filter[i], i < 204 ? 0.25f : 0.2f) << i;
}

TEST_F(GuiFilterCtrlTest, ScriptValuesAndIdentityRamp)
{
    make("flNew");
    // A new control has seven knots at i / 6. Each value is written with five decimals and a blank
    // after it, the last one too.
    EXPECT_EQ(eval("return flNew.getValue();"), "0.00000 0.16667 0.33333 0.50000 0.66667 0.83333 1.00000 ");
    EXPECT_EQ(eval("return flNew.controlPoints;"), "7");

    eval("flNew.setValue(\"0 0.5 1\");");
    const std::string single = eval("return flNew.getValue();");
    EXPECT_EQ(eval("return flNew.controlPoints;"), "3");
    eval("flNew.setValue(0, 0.5, 1);");
    EXPECT_EQ(eval("return flNew.getValue();"), single);
    EXPECT_EQ(single, "0.00000 0.50000 1.00000 ");

    // The identity ramp keeps the current count of three and runs from the first number to the
    // second: 1, 0.5, 0.
    eval("flNew.identity = \"1 0\"; flNew.identity();");
    EXPECT_EQ(eval("return flNew.getValue();"), "1.00000 0.50000 0.00000 ");
}

TEST_F(GuiFilterCtrlTest, ControlPointsAreBoundedBeforeTheFilterResizes)
{
    auto* control = make("flBounds");
    const struct
    {
        const char* requested;
        std::uint32_t count;
    } cases[] = {{"-5", 0}, {"1000000000", 1023}, {"1", 1}, {"4", 4}};
    for (const auto& c : cases)
    {
        eval(std::string("flBounds.controlPoints = ") + c.requested + ";");
        // The requested count is bounded to 0 to 1023 and applied here. Drawing and clicking
        // afterwards must cope with counts 0 and 1 as well, where there is no gap between knots to
        // divide by.
        control->runBeforeRender();
        EXPECT_EQ(control->getFilter().size(), c.count) << c.requested;
        control->onRender(Point2I(0, 0), RectI(0, 0, 1024, 768));
        control->onMouseDown(at(50, 50));
        control->onMouseUp(at(50, 50));
    }
    // One point is a constant at the identity's start.
    eval("flBounds.controlPoints = 1;");
    control->runBeforeRender();
    EXPECT_EQ(eval("return flBounds.getValue();"), "0.00000 ");
    // The text keeps whole values within its 511 characters.
    eval("flBounds.controlPoints = 100;");
    control->runBeforeRender();
    const std::string text = eval("return flBounds.getValue();");
    // A value takes 8 characters, as in "0.50000 ", and 511 / 8 leaves 63 whole ones, 504
    // characters in all.
    EXPECT_EQ(text.size(), 63u * 8u);
}

TEST_F(GuiFilterCtrlTest, MouseEditsTheNearestKnot)
{
    auto* control = make("flMouse");
    eval("$filterCommands = 0;");
    // A release with no press before it is not an edit and must not run the command.
    control->onMouseUp(at(50, 50));
    EXPECT_EQ(eval("return $filterCommands;"), "0");

    control->onMouseDown(at(50, 50));
    // Halfway across seven knots is index 0.5 * 6 = 3.
    EXPECT_EQ(control->getCurrentControlPoint(), 3);
    EXPECT_FLOAT_EQ(control->getFilter()[3], 0.5f);
    // The pressed knot stays selected whatever x the drag reaches; only y changes its value. Y 0
    // is the top and gives 1, and y 300 lies below the control and is held at 0.
    control->onMouseDragged(at(80, 0));
    EXPECT_FLOAT_EQ(control->getFilter()[3], 1.0f);
    control->onMouseDragged(at(10, 300));
    EXPECT_FLOAT_EQ(control->getFilter()[3], 0.0f);
    control->onMouseUp(at(10, 300));
    // One command for the whole gesture, at the release; the drags in between run none.
    EXPECT_EQ(eval("return $filterCommands;"), "1");

    // On a narrow control the nearest knot stays within the points.
    eval("flMouse.extent = \"8 20\";");
    control->onMouseDown(at(7, 0));
    // Index 6 is the last of seven knots. Rounding near the right edge of so narrow a control must
    // not step past it.
    EXPECT_EQ(control->getCurrentControlPoint(), 6);
}

TEST_F(GuiFilterCtrlTest, HugeValuesDrawTheirKnotsOffTheControl)
{
    auto* control = make("flHuge", "104 54");
    // Scaled to pixels, these values lie far outside what an integer coordinate can hold, yet the
    // frame must still draw and the knots must stay three.
    eval("flHuge.setValue(1e30, 0.5, -1e38);");
    const std::size_t first = mDevice->draws.size();
    control->onRender(Point2I(0, 0), RectI(0, 0, 1024, 768));
    EXPECT_GT(mDevice->draws.size(), first);
    EXPECT_EQ(eval("return flHuge.controlPoints;"), "3");
}

TEST_F(GuiFilterCtrlTest, DrawsFrameCurveAndRedKnots)
{
    auto* control = make("flDraw", "104 54");
    const std::size_t first = mDevice->draws.size();
    control->onRender(Point2I(0, 0), RectI(0, 0, 1024, 768));
    bool curve = false;
    for (std::size_t i = first; i < mDevice->draws.size(); ++i)
    {
        const auto& draw = mDevice->draws[i];
        // The curve has one vertex per column inside a 2 pixel margin: 104 - 4 = 100 vertices,
        // which is 99 segments. That count tells it from other strips.
        if (draw.type != GFXLineStrip || draw.primitiveCount != 99)
            continue;
        curve = true;
        ASSERT_GE(draw.vertices.size(), draw.startVertex + 100u);
        const ImmediatePrimVertex* v = draw.vertices.data() + draw.startVertex;
        // Y runs from 52 for value 0 up to 2 for value 1, as height 54 loses 2 pixels at each end.
        // The default ramp passes 27 halfway.
        EXPECT_EQ(v[0].x, 2.0f);
        EXPECT_EQ(v[0].y, 52.0f);
        EXPECT_EQ(v[50].y, 27.0f);
        EXPECT_EQ(v[99].y, 2.0f);
        EXPECT_EQ(v[0].color[0], 102);
    }
    EXPECT_TRUE(curve);

    // Too narrow for a curve: no buffer is asked for, the frame still draws.
    eval("flDraw.minExtent = \"1 1\"; flDraw.extent = \"4 54\";");
    // A width of 4 is used up by the two margins, leaving no columns. The minimum extent is
    // lowered first so that it does not hold the width up.
    const std::size_t before = mDevice->draws.size();
    control->onRender(Point2I(0, 0), RectI(0, 0, 1024, 768));
    for (std::size_t i = before; i < mDevice->draws.size(); ++i)
        EXPECT_FALSE(mDevice->draws[i].type == GFXLineStrip && mDevice->draws[i].primitiveCount > 1);
}
