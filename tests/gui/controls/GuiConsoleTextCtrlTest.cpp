// The console's expression text: evaluated each frame, sized to its lines.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleVariables.h"
#include "gfx/gFont.h"
#include "gui/controls/guiConsoleTextCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/guiScreenTest.h"
#include "support/logCapture.h"

namespace
{
// The control sits on a screen, so renderFrame drives it through its pre-render and draw steps.
// Its value is an expression that becomes text only when a frame is rendered, which is why these
// tests set a value, render, and then read the result.
class GuiConsoleTextCtrlTest : public test::GuiScreenTest
{
protected:
    GuiConsoleTextCtrlTest()
    {
        Con::evaluateText("new GuiControlProfile(CtProfile) { fontType = \"GuiTest\"; fontSize = 16; "
                          "textOffset = \"3 2\"; };");
        mText = onScreen<GuiConsoleTextCtrl>(
            "CtText", "new GuiConsoleTextCtrl(CtText) { profile = CtProfile; extent = \"50 10\"; };");
    }
    ~GuiConsoleTextCtrlTest() override
    {
        Con::removeVariable("$guiConsoleTextCtrlTemp");
        Con::removeVariable("$ctCount");
    }

    GuiConsoleTextCtrl* mText = nullptr;
};

TEST_F(GuiConsoleTextCtrlTest, AValueOfThreeLinesSizesTheControlToThem)
{
    ASSERT_NE(mText, nullptr);
    mText->setValue("\"ab\" NL \"abcdef\" NL \"abc\"");
    EXPECT_STREQ(mText->getValue(), "\"ab\" NL \"abcdef\" NL \"abc\"") << "the value is the expression";
    renderFrame();
    EXPECT_EQ(std::string(mText->getResult().c_str()), "ab\nabcdef\nabc");
    EXPECT_EQ(mText->getLineCount(), 3u);
    GFont* font = object<GuiControlProfile>("CtProfile")->mFont;
    ASSERT_NE(font, nullptr);
    // The text offset of 3 2 counts on both sides: the width is the longest line, abcdef, plus 2 *
    // 3 = 6, and the height is three font heights plus 2 * 2 = 4. The declared extent of 50 10
    // gives way to this size.
    EXPECT_EQ(mText->getExtent(), Point2I(static_cast<std::int32_t>(font->measureText("abcdef")) + 6,
                                          3 * static_cast<std::int32_t>(font->getHeight()) + 4));
    EXPECT_FALSE(mDevice->draws.empty()) << "the lines are drawn";
}

TEST_F(GuiConsoleTextCtrlTest, TheExpressionIsEvaluatedEveryFrame)
{
    Con::setVariable("$ctCount", "0");
    mText->setValue("$ctCount++");
    // One value over two frames: a count of exactly 2 shows that setValue evaluates nothing itself
    // and that an unchanged expression is still run again.
    renderFrame();
    renderFrame();
    EXPECT_STREQ(Con::getVariableText("$ctCount"), "2");
}

TEST_F(GuiConsoleTextCtrlTest, AnEmptyValueDrawsNothingAndKeepsTheExtent)
{
    // The first value is no expression at all; the second is a valid expression whose result is
    // empty text. Both must end the same way.
    for (const char* expression : {"", "\"\""})
    {
        SCOPED_TRACE(expression);
        mText->setValue(expression);
        // Draws recorded by earlier frames are dropped, so the emptiness check below speaks for
        // this frame alone.
        mDevice->draws.clear();
        renderFrame();
        EXPECT_TRUE(mText->getResult().isEmpty());
        EXPECT_EQ(mText->getExtent(), Point2I(50, 10));
        EXPECT_TRUE(mDevice->draws.empty());
    }
}

TEST_F(GuiConsoleTextCtrlTest, AFailingExpressionLogsEachFrameAndShowsThePreviousValue)
{
    mText->setValue("\"kept\"");
    renderFrame();
    mText->setValue("(1 + ))");
    // Capturing starts after the good frame, so the count taken below belongs to one failing
    // frame.
    test::LogCapture log;
    renderFrame();
    const std::size_t once = log.lines().size();
    EXPECT_GT(once, 0u);
    renderFrame();
    EXPECT_EQ(log.lines().size(), 2 * once) << "the messages come again each frame";
    EXPECT_EQ(std::string(mText->getResult().c_str()), "kept");
}

TEST_F(GuiConsoleTextCtrlTest, AnExpressionTooLongToEvaluateWholeIsRefused)
{
    Con::setVariable("$ctCount", "0");
    // Cut anywhere, the statement would still set the counter.
    std::string expression = "($ctCount = 7) @ \"" + std::string(5000, 'x') + "\"";
    // The text before the x run is 18 bytes and the closing quote is one more, so 18 + 5000 + 1
    // gives the 5019 bytes named in the message.
    mText->setValue(expression.c_str());
    test::LogCapture log;
    renderFrame();
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "GuiConsoleTextCtrl::beforeRender - expression of 5019 bytes "
                             "is too long to evaluate"));
    EXPECT_STREQ(Con::getVariableText("$ctCount"), "0");
}
} // namespace
