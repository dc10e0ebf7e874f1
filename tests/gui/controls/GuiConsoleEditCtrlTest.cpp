// The console's input line: completion, the echo wrap, Enter and the page
// keys handed to the log's scroll container.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleVariables.h"
#include "gui/controls/guiConsoleEditCtrl.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/guiScreenTest.h"

namespace
{
constexpr std::uint32_t kCeTab = 2;
constexpr std::uint32_t kCeReturn = 3;
constexpr std::uint32_t kCePageUp = 12;
constexpr std::uint8_t kCeShift = 1;

// Sends keys straight to the input line and reads back its text, cursor and scroller. The log's
// scroll control is not a direct sibling of the input line: it lies one level down, inside CePane,
// so finding it takes a nested search.
class GuiConsoleEditCtrlTest : public test::GuiScreenTest
{
protected:
    GuiConsoleEditCtrlTest()
    {
        // The console as the game's scripts build it: the log view in a
        // scroll container beside the input line, in a window of its own.
        Con::evaluateText(
            "new GuiControlProfile(CeProfile) { fontType = \"GuiTest\"; fontSize = 16; canKeyFocus = true; };"
            "function ceTabAlpha() {} function ceTabBeta() {}"
            "new GuiControl(CeDialog) { profile = CeProfile; extent = \"600 400\";"
            "  new GuiControl(CePane) { profile = CeProfile; extent = \"600 360\";"
            "    new GuiScrollCtrl(CeScroll) { profile = CeProfile; extent = \"600 360\";"
            "      new GuiConsole(CeLog) { profile = CeProfile; }; }; };"
            "  new GuiConsoleEditCtrl(CeEntry) { profile = CeProfile; position = \"0 370\"; extent = \"600 "
            "20\";"
            "    altCommand = \"$ceRan = CeEntry.getValue();\"; maxLength = 4000; historySize = 40; }; };");
        // The dialog joins the canvas only once its whole tree exists, so the input line already
        // has its parent and siblings.
        mCanvas->addObject(object<GuiControl>("CeDialog"));
        mEntry = object<GuiConsoleEditCtrl>("CeEntry");
    }
    ~GuiConsoleEditCtrlTest() override { Con::removeVariable("$ceRan"); }

    // Calls the handler directly, so the key arrives whether or not the line has the focus; the
    // result says whether the line took it.
    bool key(std::uint32_t code, std::uint8_t modifier = 0)
    {
        GuiInputEvent event;
        event.keyCode = code;
        event.modifier = modifier;
        return mEntry->onKeyDown(event);
    }
    // A negative cursor means the end of the text. The cursor is set after the text because it is
    // a position within the new text.
    void type(const std::u16string& text, std::int32_t cursor = -1)
    {
        mEntry->setText(text.c_str());
        mEntry->setCursorPos(cursor < 0 ? static_cast<std::int32_t>(text.size()) : cursor);
    }
    std::u16string text() const
    {
        // The control returns UTF-8. Converting it lets the tests count UTF-16 units, where one
        // accented letter is a single unit but two bytes.
        std::string utf8 = mEntry->getEditText();
        return std::u16string(WideTextBuffer(utf8.c_str()).getPtr());
    }

    GuiConsoleEditCtrl* mEntry = nullptr;
};

TEST_F(GuiConsoleEditCtrlTest, TabCompletesTheWordBeforeTheCursorAndKeepsTheTail)
{
    ASSERT_NE(mEntry, nullptr);
    EXPECT_TRUE(mEntry->usesSiblingScroller());
    type(u"ech");
    EXPECT_TRUE(key(kCeTab));
    EXPECT_EQ(std::string(mEntry->getEditText()), "echo");
    EXPECT_EQ(mEntry->getCursorPos(), 4);

    // With the cursor at 3, only "ech" is completed. The cursor ends at 4, after the completed
    // word and before the untouched "(1);".
    type(u"ech(1);", 3);
    EXPECT_TRUE(key(kCeTab));
    EXPECT_EQ(std::string(mEntry->getEditText()), "echo(1);");
    EXPECT_EQ(mEntry->getCursorPos(), 4);

    // Two functions share this prefix. Which one comes first is not fixed, so the test accepts
    // either order but requires the second Tab to move on.
    type(u"ceTab");
    ASSERT_TRUE(key(kCeTab));
    const std::string first = mEntry->getEditText();
    ASSERT_TRUE(key(kCeTab));
    const std::string second = mEntry->getEditText();
    EXPECT_NE(first, second);
    EXPECT_TRUE((first == "ceTabAlpha" && second == "ceTabBeta") ||
                (first == "ceTabBeta" && second == "ceTabAlpha"))
        << first << " / " << second;
    // From the second match one step back must give the first again, so the completion state has
    // to survive between key presses.
    ASSERT_TRUE(key(kCeTab, kCeShift));
    EXPECT_EQ(std::string(mEntry->getEditText()), first) << "Shift+Tab steps back";
}

TEST_F(GuiConsoleEditCtrlTest, LongNonAsciiLinesKeepEveryUnitThroughTabAndShiftEnter)
{
    // The typed line is 3 + 1021 = 1024 units but 3 + 2042 = 2045 bytes, so a buffer sized in
    // bytes by the unit count would cut it.
    const std::u16string tail(1021, u'\u00e9');
    type(u"ech" + tail, 3);
    ASSERT_EQ(text().size(), 1024u);
    EXPECT_TRUE(key(kCeTab));
    EXPECT_EQ(text(), u"echo" + tail);
    EXPECT_EQ(mEntry->getCursorPos(), 4);

    // There is nothing to complete here, so Tab is still taken but must hand back all 1024 units
    // unchanged.
    const std::u16string line(1024, u'\u00e9');
    type(line);
    EXPECT_TRUE(key(kCeTab));
    EXPECT_EQ(text(), line);
    // 2,048 bytes: too long to wrap, whatever the unit count.
    EXPECT_TRUE(key(kCeReturn, kCeShift));
    EXPECT_EQ(text(), line);
}

// The wrapper "echo(" and ");" adds 7 bytes, and the result may take up to 1024. So 1017 plain
// letters fit exactly and 1018 do not; 508 two-byte letters make 1016 + 7 = 1023, while 509 make
// 1025.
TEST_F(GuiConsoleEditCtrlTest, ShiftEnterWrapsTheLineInAnEchoWithinTheByteLimit)
{
    struct Case
    {
        std::u16string typed;
        std::u16string expected;
    };
    const std::u16string fits(1017, u'x');
    const std::u16string tooLong(1018, u'x');
    const std::u16string wideFits(508, u'\u00e9');    // 1,016 bytes
    const std::u16string wideTooLong(509, u'\u00e9'); // 1,018 bytes
    // Semicolons are dropped from the wrapped text, so "a;b" becomes echo(ab); and ";;" becomes an
    // empty call. A line that is too long is left exactly as typed.
    const Case cases[] = {
        {u"a;b", u"echo(ab);"},          {u"", u"echo();"},  {u";;", u"echo();"},
        {fits, u"echo(" + fits + u");"}, {tooLong, tooLong}, {wideFits, u"echo(" + wideFits + u");"},
        {wideTooLong, wideTooLong},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.typed.size()));
        type(c.typed);
        // Reset for each case so that a value left by the previous one cannot pass for this run;
        // the command runs even when the line was too long to wrap.
        Con::setVariable("$ceRan", "none");
        EXPECT_TRUE(key(kCeReturn, kCeShift));
        EXPECT_EQ(text(), c.expected);
        const std::u16string ran(WideTextBuffer(Con::getVariableText("$ceRan")).getPtr());
        EXPECT_EQ(ran, c.expected) << "altCommand runs with the line";
    }
}

TEST_F(GuiConsoleEditCtrlTest, EnterRunsTheAltCommandAndKeepsTheFocusAndTheText)
{
    // Focus is taken first because the point is that Enter does not give it up.
    mEntry->setFirstResponder();
    ASSERT_TRUE(mEntry->isFirstResponder());
    type(u"echo(1+1);");
    EXPECT_TRUE(key(kCeReturn));
    EXPECT_STREQ(Con::getVariableText("$ceRan"), "echo(1+1);");
    EXPECT_TRUE(mEntry->isFirstResponder());
    EXPECT_EQ(std::string(mEntry->getEditText()), "echo(1+1);");
}

TEST_F(GuiConsoleEditCtrlTest, PageKeysReachAScrollControlNestedInASibling)
{
    auto* scroll = object<GuiScrollCtrl>("CeScroll");
    ASSERT_NE(scroll, nullptr);
    (void)key(kCePageUp);
    // The first page key triggers the search, and the scroller it finds is remembered for later
    // presses.
    EXPECT_EQ(mEntry->getSiblingScroller(), scroll);
    EXPECT_TRUE(mEntry->usesSiblingScroller());

    // Deleted between two presses: the next one searches anew.
    Con::evaluateText("CeScroll.delete();"
                      "new GuiScrollCtrl(CeScroll2) { profile = CeProfile; extent = \"100 100\"; };"
                      "CePane.add(CeScroll2);");
    // The remembered scroller reads as null once deleted, not as a stale pointer, and the
    // replacement is not picked up until the next page key.
    EXPECT_EQ(mEntry->getSiblingScroller(), nullptr);
    (void)key(kCePageUp);
    EXPECT_EQ(mEntry->getSiblingScroller(), object<GuiScrollCtrl>("CeScroll2"));
}

TEST_F(GuiConsoleEditCtrlTest, WithoutAScrollControlPageKeysGoToTheEditAndTheSearchStops)
{
    Con::evaluateText("CeScroll.delete();");
    type(u"abc", 1);
    EXPECT_TRUE(key(kCePageUp)) << "the input line takes every key";
    // A search that finds nothing turns the sibling scroller off for good, unlike the deletion of
    // one already found, which allows another search.
    EXPECT_FALSE(mEntry->usesSiblingScroller());
    EXPECT_EQ(std::string(mEntry->getEditText()), "abc");

    Con::evaluateText("new GuiScrollCtrl(CeScroll3) { profile = CeProfile; extent = \"100 100\"; };"
                      "CePane.add(CeScroll3);");
    (void)key(kCePageUp);
    EXPECT_EQ(mEntry->getSiblingScroller(), nullptr) << "no second search";
}
} // namespace
