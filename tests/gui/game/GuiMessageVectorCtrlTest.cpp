/*
 * Checks a control that shows the lines of a message vector: wrapping into rows, finding clickable
 * matches, colouring, scrolling and attaching. Text is pushed into the vector by script, the
 * attached control lays it out, and the tests read its layouts, its recorded draws or its height.
 * A layout holds a message's wraps as character ranges, its matches, and rows of pieces that can
 * refer to a match. Clicks reach the script through urlClickCallback, which appends the clicked
 * text in brackets to $chatClicks.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "console/runtime/consoleVariables.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/game/guiMessageVectorCtrl.h"
#include "gui/guiScreenTest.h"
#include "support/gfxDrawText.h"
#include "support/logCapture.h"

namespace
{
// In the test font every glyph advances 7 and is 6 wide, a blank advances
// 4; rows are 16 high.
class GuiMessageVectorCtrlTest : public test::GuiScreenTest
{
protected:
    // The vector is named after the control with Lines appended, and the tests pass that name to
    // push(). Attaching comes after onScreen(), since a control that goes to sleep loses its
    // attachment. fields lands inside the control's block and must end its assignments with
    // semicolons.
    GuiMessageVectorCtrl* makeChat(const char* name, std::int32_t width, const std::string& fields = "")
    {
        const std::string script =
            std::string("new MessageVector(") + name + "Lines);" + "new GuiMessageVectorCtrl(" + name +
            ") { extent = \"" + std::to_string(width) + " 16\"; " + fields + " };" + "function " + name +
            "::urlClickCallback(%this, %text) { $chatClicks = $chatClicks @ \"[\" @ %text @ \"]\"; }";
        auto* chat = onScreen<GuiMessageVectorCtrl>(name, script);
        Con::evaluateText((std::string(name) + ".attach(" + name + "Lines);").c_str());
        Con::setVariable("$chatClicks", "");
        return chat;
    }
    // scriptText is pasted into a quoted script string, so the script decodes its escapes, such as
    // a backslash and n into a line break. A double quote in it would end the string early.
    static void push(const std::string& vector, const std::string& scriptText)
    {
        Con::evaluateText((vector + ".pushBackLine(\"" + scriptText + "\", 0);").c_str());
    }
    std::string render(GuiControl* control)
    {
        const std::size_t first = mDevice->draws.size();
        control->onRender(control->getPosition(), RectI(0, 0, 1024, 768));
        return test::drawsText(*mDevice, first);
    }
    // Presses at one point and releases at the other, then returns and clears what the callback
    // collected. An empty result means that no match was clicked.
    static std::string clickAt(GuiMessageVectorCtrl* chat, Point2I down, Point2I up)
    {
        GuiInputEvent event;
        event.mousePoint = down;
        chat->onMouseDown(event);
        event.mousePoint = up;
        chat->onMouseUp(event);
        const std::string clicks = Con::getVariableText("$chatClicks");
        Con::setVariable("$chatClicks", "");
        return clicks;
    }
};
} // namespace

TEST_F(GuiMessageVectorCtrlTest, HardBreaksMakeIndentedRows)
{
    GuiMessageVectorCtrl* chat = makeChat("chatRows", 300);
    ASSERT_TRUE(chat->isAttached());
    // An attached but empty vector still takes one row of 16.
    EXPECT_EQ(chat->getExtent().y, 16);
    // A message has one row more than it has line breaks, so an empty one takes a row and a
    // trailing break adds one. The totals run 1, 3, 5, 8, which ends at a height of 128.
    const struct
    {
        const char* text;
        std::uint32_t rows;
    } cases[] = {{"", 1}, {"a\\nb", 2}, {"a\\n", 2}, {"a\\n\\nb", 3}};
    std::uint32_t total = 0;
    for (const auto& c : cases)
    {
        push("chatRowsLines", c.text);
        total += c.rows;
        EXPECT_EQ(chat->getLayouts().back().wraps.size(), c.rows) << c.text;
        EXPECT_EQ(chat->getRowCount(), total) << c.text;
    }
    EXPECT_EQ(chat->getExtent().y, static_cast<std::int32_t>(16 * total));
    // "a" at the left of row 1, "b" indented by the default 10 on row 2.
    const std::string draws = render(chat);
    EXPECT_NE(draws.find("text 1 at 0,16 "), std::string::npos) << draws;
    EXPECT_NE(draws.find("text 1 at 10,32 "), std::string::npos) << draws;
    // Sleeping reports every line removed: one row is left.
    chat->onSleep();
    EXPECT_FALSE(chat->isAttached());
    EXPECT_EQ(chat->getExtent().y, 16);
}

TEST_F(GuiMessageVectorCtrlTest, LongWordsBreakAfterTheLastFittingCharacter)
{
    GuiMessageVectorCtrl* chat = makeChat("chatWrap", 30);
    const struct
    {
        const char* text;
        // Inclusive character ranges, the last of which also covers the terminator's position. A
        // continuation row has 30 - 10 = 20 pixels, which 3 glyphs fill exactly (7 + 7 + 6), so
        // after 0 to 3 come 4 to 6 and 7 to 9, and the terminator at 10 gets a row of its own. In
        // the second case c would still fit after the blank, but d would end at 31, so the whole
        // word moves down.
        std::vector<std::pair<std::int32_t, std::int32_t>> spans;
    } cases[] = {
        // 4 glyphs are 27 wide, 5 are 34: rows of 4, then 2 (the continuation limit is 20).
        {"abcdefghij", {{0, 3}, {4, 6}, {7, 9}, {10, 10}}},
        // The blank stays at the end of its row.
        {"ab cdef", {{0, 2}, {3, 5}, {6, 7}}},
    };
    for (const auto& c : cases)
    {
        push("chatWrapLines", c.text);
        const auto& wraps = chat->getLayouts().back().wraps;
        ASSERT_EQ(wraps.size(), c.spans.size()) << c.text;
        for (std::size_t i = 0; i < wraps.size(); ++i)
        {
            EXPECT_EQ(wraps[i].first, c.spans[i].first) << c.text << " row " << i;
            EXPECT_EQ(wraps[i].last, c.spans[i].second) << c.text << " row " << i;
        }
    }
    // Narrower than the indent: continuation rows never wrap.
    GuiMessageVectorCtrl* narrow = makeChat("chatNarrow", 0, "lineContinuedIndex = 10;");
    push("chatNarrowLines", "abcdef");
    // The continuation limit would be 0 - 10, which no glyph can fit. The first row breaks once
    // and the remainder stays together on the second, so the layout ends.
    EXPECT_EQ(narrow->getLayouts().back().wraps.size(), 2u);
}

TEST_F(GuiMessageVectorCtrlTest, AnUnbrokenLineOfTwentyThousandCharactersWrapsQuickly)
{
    // At width 100, 14 glyphs are 13 * 7 + 6 = 97 wide and a 15th would reach 104. Later rows have
    // 90 pixels, which 13 glyphs fill exactly.
    GuiMessageVectorCtrl* chat = makeChat("chatLong", 100);
    const auto start = std::chrono::steady_clock::now();
    Con::evaluateText(
        "$chatLong = \"\"; for (%i = 0; %i < 2000; %i++) $chatLong = $chatLong @ \"0123456789\";"
        "chatLongLines.pushBackLine($chatLong, 0);");
    // The time includes building the text in script. The row count below rounds up: 19986
    // characters remain after the first row, which is 1537 full rows and one of 5, so 1539 rows in
    // all.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // 14 glyphs fit the first row, 13 every later one.
    EXPECT_EQ(chat->getRowCount(), 1u + (20000u - 14u + 12u) / 13u);
    // The wide limit is meant for a layout whose cost explodes with the length of the line, not
    // for small differences between machines.
    EXPECT_LT(seconds, 20.0);
}

TEST_F(GuiMessageVectorCtrlTest, PatternsMatchLowerCasedText)
{
    GuiMessageVectorCtrl* chat = makeChat("chatMatch", 500,
                                          "allowedMatches[0] = \"http\"; allowedMatches[1] = \"HTTP\";"
                                          "allowedMatches[2] = \"ht\";");
    push("chatMatchLines", "see HTTP://Quenor.example, now");
    const auto& matches = chat->getLayouts().back().matches;
    ASSERT_EQ(matches.size(), 1u);
    // The lower-case pattern wins the tie with "ht"; the upper-case one never matches.
    EXPECT_EQ(matches[0].pattern, 0);
    // The match starts at the pattern and runs up to the next blank, 22 characters from 4 to 25.
    EXPECT_EQ(matches[0].first, 4);
    EXPECT_EQ(matches[0].last, 25); // the comma belongs to the match
    // Drawn in the match colour and underlined.
    const std::string draws = render(chat);
    // The match is drawn at x 25, after three glyphs of 7 and a blank of 4, as one piece of 22
    // characters.
    EXPECT_NE(draws.find("text 22 at 25,0 0,0,255"), std::string::npos) << draws;
    EXPECT_NE(draws.find("line 25,"), std::string::npos) << draws;
    // The callback gets the text as it was written, not the lower-cased form used for the search.
    // Press and release may lie on different characters of the match.
    EXPECT_EQ(clickAt(chat, Point2I(30, 5), Point2I(40, 5)), "[HTTP://Quenor.example,]");
    // Releasing at x 5, over the plain word before the match, cancels the click.
    EXPECT_EQ(clickAt(chat, Point2I(30, 5), Point2I(5, 5)), "");
}

TEST_F(GuiMessageVectorCtrlTest, AWrappedMatchIsOneClickFromEitherRow)
{
    GuiMessageVectorCtrl* chat = makeChat("chatSplit", 100, "allowedMatches[0] = \"http\";");
    // 14 glyphs fit the first row; the rest of the word goes to the second.
    push("chatSplitLines", "http://abcdefghijklmn");
    // The word has 21 characters, so 14 stay on the first row and 7 go to the second.
    const auto& layout = chat->getLayouts().back();
    ASSERT_EQ(layout.rows.size(), 2u);
    // Both pieces carry the same match index, which lets either row stand for the whole text.
    EXPECT_EQ(layout.rows[0].back().match, 0);
    EXPECT_EQ(layout.rows[1].front().match, 0);
    EXPECT_EQ(clickAt(chat, Point2I(30, 5), Point2I(30, 5)), "[http://abcdefghijklmn]");
    // y 20 is in the second row, and x 15 lies past the indent of 10, on that row's first glyph.
    EXPECT_EQ(clickAt(chat, Point2I(15, 20), Point2I(15, 20)), "[http://abcdefghijklmn]");
    // Pressed on one row's piece, released on the other's: the same match.
    EXPECT_EQ(clickAt(chat, Point2I(30, 5), Point2I(15, 20)), "[http://abcdefghijklmn]");
}

TEST_F(GuiMessageVectorCtrlTest, MatchesBehindNonAsciiTextHitTheirCharacters)
{
    GuiMessageVectorCtrl* chat = makeChat("chatWide", 500, "allowedMatches[0] = \"http\";");
    push("chatWideLines", "\xc3\xa9\xc3\xa9 http://x");
    const auto& layout = chat->getLayouts().back();
    ASSERT_EQ(layout.matches.size(), 1u);
    // Positions are kept both in characters and in bytes: two letters of two bytes each and a
    // blank make 3 characters but 5 bytes.
    EXPECT_EQ(layout.matches[0].first, 3);
    EXPECT_EQ(layout.matches[0].firstByte, 5);
    // Plain, the match, and the plain terminator position ending the row.
    ASSERT_EQ(layout.rows[0].size(), 3u);
    EXPECT_EQ(layout.rows[0][0].last, 2);
    EXPECT_EQ(layout.rows[0][1].match, 0);
    EXPECT_EQ(layout.rows[0][1].first, 3);
    EXPECT_EQ(layout.rows[0][1].last, 10);
    // Two wide glyphs and a blank: 18 pixels before the match.
    EXPECT_EQ(clickAt(chat, Point2I(20, 5), Point2I(20, 5)), "[http://x]");
}

TEST_F(GuiMessageVectorCtrlTest, AColourCodeCarriesIntoLaterMessages)
{
    // The profile has to exist before makeChat() names it. Index 1 is the colour that the code c1
    // in a pushed text selects.
    Con::evaluateText(
        "new GuiControlProfile(ChatColourProfile : GuiDefaultProfile) { fontColors[1] = \"0 200 0\"; };");
    GuiMessageVectorCtrl* chat = makeChat("chatColour", 300, "profile = ChatColourProfile;");
    push("chatColourLines", "plain");
    push("chatColourLines", "\\c1green");
    // This message holds no colour code of its own, so its green can come only from the one before
    // it.
    push("chatColourLines", "still");
    const std::string draws = render(chat);
    EXPECT_NE(draws.find("text 5 at 0,0 200,10,20"), std::string::npos) << draws;
    EXPECT_NE(draws.find("text 5 at 0,32 0,200,0"), std::string::npos) << draws;
}

TEST_F(GuiMessageVectorCtrlTest, ANewLineScrollsOnlyAViewAtTheBottom)
{
    auto* scroll =
        onScreen<GuiScrollCtrl>("chatScroll", "new GuiScrollCtrl(chatScroll) { extent = \"200 64\"; };");
    // onScreen() is not used here, as the chat must be a child of the scroll control and not of
    // the canvas.
    Con::evaluateText("new MessageVector(chatScrollLines);"
                      "new GuiMessageVectorCtrl(chatScrolled) { extent = \"150 16\"; };");
    auto* chat = dynamic_cast<GuiMessageVectorCtrl*>(Sim::lookupObject("chatScrolled"));
    ASSERT_NE(chat, nullptr);
    scroll->addObject(chat);
    Con::evaluateText("chatScrolled.attach(chatScrollLines);");
    // 12 rows are 192 high against a scroll control of 64, so there is something to scroll.
    for (int i = 0; i < 12; ++i)
        push("chatScrollLines", "line " + std::to_string(i));
    const std::int32_t bottom = scroll->getScrollOffset().y;
    EXPECT_GT(bottom, 0);
    push("chatScrollLines", "one more");
    EXPECT_EQ(scroll->getScrollOffset().y, bottom + 16);
    // Away from the bottom the reader's place is kept when text arrives.
    scroll->setScrollPosition(0, 0);
    push("chatScrollLines", "not followed");
    EXPECT_EQ(scroll->getScrollOffset().y, 0);
}

TEST_F(GuiMessageVectorCtrlTest, AttachAndDetachReportMisuse)
{
    GuiMessageVectorCtrl* chat = makeChat("chatMisuse", 200);
    push("chatMisuseLines", "kept");
    test::LogCapture log;
    // Attaching again warns but still works, and the one message is not counted twice.
    Con::evaluateText("chatMisuse.attach(chatMisuseLines);");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "GuiMessageVectorCtrl::attach: overriding attachment"));
    EXPECT_EQ(chat->getRowCount(), 1u);
    EXPECT_EQ(std::string(Con::evaluateText("return chatMisuse.attach(noSuchVector);").getText()), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Could not find MessageVector: noSuchVector"));
    Con::evaluateText("chatMisuse.detach(); chatMisuse.detach();");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "GuiMessageVectorCtrl: double detach"));
    // Deleting the vector while attached leaves a detached one-row view.
    Con::evaluateText("chatMisuse.attach(chatMisuseLines); chatMisuseLines.delete();");
    // The control has to notice the deletion, as it would otherwise keep pointing at a vector that
    // is gone.
    EXPECT_FALSE(chat->isAttached());
    EXPECT_EQ(chat->getExtent().y, 16);
}
