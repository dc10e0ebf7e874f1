/*
 * Drives the text edit by key presses and checks the text, cursor, selection, clipboard, history
 * and commands that result. A key press is a small record that the fixture turns into an input
 * event and hands straight to the edit, so most tests need no focus. A table covers single editing
 * keys and short sequences; the tests after it follow state that lasts across presses, such as the
 * history, the command counter and undo. The clipboard needs a running video driver, which the
 * fixture starts and stops around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/guiScreenTest.h"
#include "platform/platformClipboard.h"
#include "support/offscreenGL.h"
#include "windowmanager/platformWindowManager.h"

namespace
{
// One key press. A character key carries its code in ascii; the editing keys and shortcuts have 0
// there and are told apart by keyCode and modifier.
struct TextKey
{
    std::uint16_t ascii;
    std::uint8_t modifier;
    std::uint32_t keyCode;
};

// Modifiers are bits and can be combined: shift with ctrl is 1 | 4 = 5.
constexpr std::uint8_t kShift = 1;
constexpr std::uint8_t kCtrl = 4;

TextKey typed(char16_t ch)
{
    // Characters other than the minus share code 33, which with ctrl is also kCtrlA, so without a
    // modifier the edit has to go by ascii.
    return {ch, 0, ch == u'-' ? 60u : 33u};
}
constexpr TextKey kCtrlA{0, kCtrl, 33};
constexpr TextKey kCtrlC{0, kCtrl, 35};
constexpr TextKey kCtrlV{0, kCtrl, 54};
constexpr TextKey kCtrlX{0, kCtrl, 56};
constexpr TextKey kCtrlZ{0, kCtrl, 58};
constexpr TextKey kCtrlDelete{0, kCtrl, 21};
constexpr TextKey kShiftHome{0, kShift, 14};
constexpr TextKey kShiftEnd{0, kShift, 13};
constexpr TextKey kShiftLeft{0, kShift, 15};
constexpr TextKey kShiftRight{0, kShift, 17};
constexpr TextKey kShiftCtrlLeft{0, kShift | kCtrl, 15};
constexpr TextKey kShiftCtrlRight{0, kShift | kCtrl, 17};
constexpr TextKey kCtrlLeft{0, kCtrl, 15};
constexpr TextKey kCtrlRight{0, kCtrl, 17};
constexpr TextKey kLeft{0, 0, 15};
constexpr TextKey kRight{0, 0, 17};
constexpr TextKey kHome{0, 0, 14};
constexpr TextKey kInsert{0, 0, 20};
constexpr TextKey kBackspace{0, 0, 1};
constexpr TextKey kDelete{0, 0, 21};
constexpr TextKey kReturn{0, 0, 3};
constexpr TextKey kUp{0, 0, 16};
constexpr TextKey kDown{0, 0, 18};

// Edits on a screen with SDL's video running offscreen, so that the
// clipboard works.
class GuiTextEditKeysTest : public test::GuiScreenTest
{
protected:
    GuiTextEditKeysTest()
    {
        (void)PlatformWindowManager::get();
        // TkNumbers is derived from TkProfile, so the number tests differ from the others in
        // numbersOnly alone.
        Con::evaluateText("new GuiControlProfile(TkProfile) { fontType = \"GuiTest\"; fontSize = 16; "
                          "canKeyFocus = true; };"
                          "new GuiControlProfile(TkNumbers : TkProfile) { numbersOnly = true; };"
                          "$tkCommands = 0;");
    }
    ~GuiTextEditKeysTest() override
    {
        (void)Platform::setClipboard("");
        Con::removeVariable("$tkCommands");
        Con::removeVariable("$tkTabbed");
        PlatformWindowManager::destroy();
    }

    // Each edit counts its command runs in $tkCommands, and the caller's fields come last so that
    // they can replace the defaults.
    GuiTextEditCtrl* edit(const std::string& name, const std::string& fields)
    {
        return onScreen<GuiTextEditCtrl>(name.c_str(), "new GuiTextEditCtrl(" + name +
                                                           ") { profile = TkProfile; extent = \"200 20\"; "
                                                           "command = \"$tkCommands++;\"; " +
                                                           fields + "};");
    }
    // The result says whether the edit took the key; false leaves it to the parent. A key that is
    // refused but taken, such as a letter in a numbers edit, still gives true.
    static bool press(GuiTextEditCtrl* e, const TextKey& key)
    {
        GuiInputEvent event;
        event.ascii = key.ascii;
        event.modifier = key.modifier;
        event.keyCode = key.keyCode;
        return e->onKeyDown(event);
    }
    // Selection ends count characters while substr counts bytes, so this holds for the ASCII texts
    // used here. With equal ends the result is empty.
    static std::string selected(GuiTextEditCtrl* e)
    {
        const std::string text = e->getEditText();
        return text.substr(static_cast<std::size_t>(e->getSelStart()),
                           static_cast<std::size_t>(e->getSelEnd() - e->getSelStart()));
    }

    // Members are built before the constructor's body and destroyed after the destructor's, so the
    // offscreen driver is in force the whole time the window manager exists.
    test::VideoDriverScope mDriver{"offscreen"};
};
} // namespace

// Undo keeps one state and swaps it with the present one: typing "a" over "abc" in "xabcx" gives
// "xax", undo brings "xabcx" back with "abc" selected, and a second undo gives "xax" again.
// Shifted moves keep the other end fixed: from 3 in "hello", shift home selects "hel" with the
// cursor at 0, and shift right then leaves "el".
TEST_F(GuiTextEditKeysTest, KeysEditTheTextAsTheTableSays)
{
    struct Case
    {
        const char* name;
        const char* fields;
        const char* text;
        // The cursor column counts only when there is no selection. With selEnd above 0 the setup
        // starts at selStart and ends at selEnd, whatever cursor says.
        std::int32_t cursor, selStart, selEnd;
        // Filled before the keys are pressed. The copy and cut rows use "before", so a refused
        // copy can be told from one that worked.
        const char* clipboard;
        std::vector<TextKey> keys;
        // Pasted text passes the same filter as typed text: "-1a2", a control code and ".5" become
        // "-12.5" in a numbers edit, since a minus is taken at position 0 and the letter and the
        // code are dropped.
        const char* expected;
        std::int32_t expectedCursor;
        const char* expectedSelection;
        // Null means the row does not check the clipboard.
        const char* expectedClipboard;
    };
    // One row a case, as the key table reads.
    // clang-format off
    const Case cases[] = {
        {"type over a selection", "", "xabcx", 1, 1, 4, "", {typed(u'a')}, "xax", 2, "", nullptr},
        {"undo restores it selected", "", "xabcx", 1, 1, 4, "", {typed(u'a'), kCtrlZ}, "xabcx", 4, "abc",
         nullptr},
        {"a second undo redoes", "", "xabcx", 1, 1, 4, "", {typed(u'a'), kCtrlZ, kCtrlZ}, "xax", 2, "", nullptr},
        {"overwrite", "", "abc", 1, 0, 0, "", {kInsert, typed(u'Z')}, "aZc", 2, "", nullptr},
        {"overwrite at the end appends", "", "abc", 3, 0, 0, "", {kInsert, typed(u'Z')}, "abcZ", 4, "", nullptr},
        {"minus refused inside", "profile = TkNumbers;", "12", 2, 0, 0, "", {typed(u'-')}, "12", 2, "",
         nullptr},
        {"minus taken at 0", "profile = TkNumbers;", "12", 0, 0, 0, "", {typed(u'-')}, "-12", 1, "", nullptr},
        {"minus refused before a minus", "profile = TkNumbers;", "-12", 0, 0, 0, "", {typed(u'-')}, "-12", 0, "",
         nullptr},
        {"points anywhere, twice", "profile = TkNumbers;", "12", 1, 0, 0, "", {typed(u'.'), typed(u'.')},
         "1..2", 3, "", nullptr},
        {"letters refused", "profile = TkNumbers;", "12", 1, 0, 0, "", {typed(u'x')}, "12", 1, "", nullptr},
        {"paste cut to maxLength", "maxLength = 3;", "", 0, 0, 0, "hello", {kCtrlV}, "hel", 3, "", nullptr},
        {"paste into a full edit", "maxLength = 3;", "abc", 1, 0, 0, "hello", {kCtrlV}, "abc", 1, "", nullptr},
        {"paste filtered like typing", "profile = TkNumbers;", "", 0, 0, 0, "-1a2\x01.5", {kCtrlV}, "-12.5", 5,
         "", nullptr},
        {"paste drops control codes", "", "ab", 1, 0, 0, "x\x02\x03y", {kCtrlV}, "axyb", 3, "", nullptr},
        {"paste undone", "", "ab", 1, 0, 0, "xy", {kCtrlV, kCtrlZ}, "ab", 1, "", nullptr},
        {"copy", "", "hello", 4, 1, 4, "before", {kCtrlC}, "hello", 4, "", "ell"},
        {"copy refused for a password", "password = true;", "hello", 4, 1, 4, "before", {kCtrlC}, "hello", 4,
         "ell", "before"},
        {"cut", "", "hello", 4, 1, 4, "before", {kCtrlX}, "ho", 1, "", "ell"},
        {"copy without a selection", "", "hello", 4, 0, 0, "before", {kCtrlC}, "hello", 4, "", "before"},
        {"select all keeps the cursor", "", "hello", 2, 0, 0, "", {kCtrlA}, "hello", 2, "hello", nullptr},
        {"shift home", "", "hello", 3, 0, 0, "", {kShiftHome}, "hello", 0, "hel", nullptr},
        {"shift home then shift right", "", "hello", 3, 0, 0, "", {kShiftHome, kShiftRight}, "hello", 1, "el",
         nullptr},
        {"shift end", "", "hello", 1, 0, 0, "", {kShiftEnd}, "hello", 5, "ello", nullptr},
        {"shift left grows, shift right shrinks", "", "hello", 3, 0, 0, "", {kShiftLeft, kShiftLeft, kShiftRight},
         "hello", 2, "l", nullptr},
        {"shift right then left clears", "", "hello", 1, 0, 0, "", {kShiftRight, kShiftLeft}, "hello", 1, "",
         nullptr},
        {"word left", "", "hello world", 11, 0, 0, "", {kCtrlLeft}, "hello world", 6, "", nullptr},
        {"word right", "", "hello world", 0, 0, 0, "", {kCtrlRight}, "hello world", 6, "", nullptr},
        {"word left twice", "", "hello world", 11, 0, 0, "", {kCtrlLeft, kCtrlLeft}, "hello world", 0, "",
         nullptr},
        {"select words left", "", "hello world", 11, 0, 0, "", {kShiftCtrlLeft}, "hello world", 6, "world",
         nullptr},
        {"select words right then back", "", "hello world", 0, 0, 0, "", {kShiftCtrlRight, kShiftCtrlLeft},
         "hello world", 0, "", nullptr},
        {"left ends a selection at its start", "", "hello", 4, 1, 4, "", {kLeft}, "hello", 1, "", nullptr},
        {"right ends a selection at its end", "", "hello", 1, 1, 4, "", {kRight}, "hello", 4, "", nullptr},
        {"home", "", "hello", 4, 1, 4, "", {kHome}, "hello", 0, "", nullptr},
        {"backspace", "", "hello", 2, 0, 0, "", {kBackspace}, "hllo", 1, "", nullptr},
        {"backspace a selection", "", "hello", 4, 1, 4, "", {kBackspace}, "ho", 1, "", nullptr},
        {"delete", "", "hello", 2, 0, 0, "", {kDelete}, "helo", 2, "", nullptr},
        {"ctrl delete empties", "", "hello", 2, 1, 3, "", {kCtrlDelete}, "", 0, "", nullptr},
        {"ctrl delete undone", "", "hello", 2, 1, 3, "", {kCtrlDelete, kCtrlZ}, "hello", 3, "el", nullptr},
        {"typing at maxLength", "maxLength = 3;", "abc", 3, 0, 0, "", {typed(u'd')}, "abc", 3, "", nullptr},
    };
    // clang-format on
    int serial = 0;
    for (const Case& c : cases)
    {
        const std::string name = "tkTable" + std::to_string(serial++);
        GuiTextEditCtrl* e = edit(name, c.fields);
        ASSERT_NE(e, nullptr) << c.name;
        e->setText(c.text);
        // A selection is made as a user makes it, ending with the cursor at its end.
        e->setCursorPos(c.selEnd > 0 ? c.selStart : c.cursor);
        // Without a selection both ends are 0 and the loop does not run. For 1 to 4 it presses
        // three times and leaves the cursor at 4.
        for (std::int32_t i = c.selStart; i < c.selEnd; ++i)
            ASSERT_TRUE(press(e, kShiftRight)) << c.name;
        ASSERT_EQ(Platform::setClipboard(c.clipboard), true) << c.name;
        // Keys that change nothing, such as typing at maxLength or copying from a password, still
        // have to be taken.
        for (const TextKey& key : c.keys)
            EXPECT_TRUE(press(e, key)) << c.name;
        EXPECT_STREQ(e->getEditText(), c.expected) << c.name;
        EXPECT_EQ(e->getCursorPos(), c.expectedCursor) << c.name;
        EXPECT_EQ(selected(e), c.expectedSelection) << c.name;
        if (c.expectedClipboard)
        {
            EXPECT_EQ(Platform::getClipboard(), c.expectedClipboard) << c.name;
        }
        // Takes the edit off the screen before the next row adds its own.
        e->deleteObject();
    }
}

TEST_F(GuiTextEditKeysTest, TheHistoryKeepsTheNewestLinesAndStopsAtItsEnds)
{
    // Room for two lines, so entering "three" pushes "one" out.
    GuiTextEditCtrl* e = edit("tkHistory", "historySize = 2;");
    ASSERT_NE(e, nullptr);
    for (const char* line : {"one", "two", "three"})
    {
        e->setText(line);
        EXPECT_TRUE(press(e, kReturn));
    }
    // Up stops at the oldest line, so the third press shows "two" again. Down past the newest line
    // empties the edit.
    const struct
    {
        TextKey key;
        const char* shown;
    } steps[] = {{kUp, "three"}, {kUp, "two"}, {kUp, "two"}, {kDown, "three"}, {kDown, ""}};
    for (const auto& step : steps)
    {
        EXPECT_TRUE(press(e, step.key));
        EXPECT_STREQ(e->getEditText(), step.shown);
    }
    // A size raised later does not enlarge the history.
    Con::evaluateText("tkHistory.historySize = 10;");
    // The history still holds two lines, now "three" and "four", so three presses of up end at
    // "three"; with more room the third would show "two".
    e->setText("four");
    press(e, kReturn);
    press(e, kUp);
    press(e, kUp);
    press(e, kUp);
    EXPECT_STREQ(e->getEditText(), "three");
}

TEST_F(GuiTextEditKeysTest, TypedTextGoesIntoTheHistoryBeforeBrowsing)
{
    GuiTextEditCtrl* e = edit("tkTyped", "historySize = 5;");
    ASSERT_NE(e, nullptr);
    e->setText("one");
    press(e, kReturn);
    press(e, kReturn);
    e->setText("");
    for (char16_t ch : std::u16string(u"abc"))
        press(e, typed(ch));
    // Up first stores the unfinished "abc" as the newest line and then shows "one", the line
    // before it. Without that, down could not bring the typed text back.
    press(e, kUp);
    EXPECT_STREQ(e->getEditText(), "one");
    press(e, kDown);
    EXPECT_STREQ(e->getEditText(), "abc");
    // "one" went in once although entered twice.
    press(e, kUp);
    press(e, kUp);
    press(e, kUp);
    EXPECT_STREQ(e->getEditText(), "one");
}

TEST_F(GuiTextEditKeysTest, APasswordNeverEntersTheHistory)
{
    GuiTextEditCtrl* e = edit("tkSecret", "historySize = 4; password = true;");
    ASSERT_NE(e, nullptr);
    e->setText("hunter2");
    press(e, kReturn);
    e->setText("");
    // The edit was emptied first, so if return had stored the password, up would show it here.
    press(e, kUp);
    EXPECT_STREQ(e->getEditText(), "");
}

TEST_F(GuiTextEditKeysTest, CommandsRunForEditsOnly)
{
    Con::evaluateText("$tkAlt = \"\"; function tkCommands::onReturn(%this) { $tkAlt = $tkAlt @ \"r\"; }");
    GuiTextEditCtrl* e = edit("tkCommands", "altCommand = \"$tkAlt = $tkAlt @ \\\"a\\\";\";");
    ASSERT_NE(e, nullptr);
    e->setText("ab");
    // The commands column is the running total after each step. Moving, selecting and deletions
    // that find nothing leave it alone; so do cut and undo, although they change the text, while
    // paste and ctrl delete add one each.
    const struct
    {
        const char* name;
        TextKey key;
        std::int32_t commands;
    } steps[] = {
        {"typing", typed(u'x'), 1},
        {"left", kLeft, 1},
        {"backspace", kBackspace, 2},
        {"home", kHome, 2},
        {"backspace at 0", kBackspace, 2},
        {"shift end", kShiftEnd, 2},
        {"cut", kCtrlX, 2},
        {"undo", kCtrlZ, 2},
        {"paste", kCtrlV, 3},
        {"delete at the end", kDelete, 3},
        {"ctrl delete", kCtrlDelete, 4},
    };
    for (const auto& step : steps)
    {
        EXPECT_TRUE(press(e, step.key)) << step.name;
        EXPECT_EQ(Con::getVariableInt("$tkCommands"), step.commands) << step.name;
    }
    e->setFirstResponder();
    ASSERT_TRUE(e->isFirstResponder());
    // Return with shift keeps the focus and plain return gives it up, but both run altCommand and
    // then onReturn, which makes "ar" twice.
    EXPECT_TRUE(press(e, TextKey{0, kShift, 3}));
    EXPECT_TRUE(e->isFirstResponder());
    EXPECT_TRUE(press(e, kReturn));
    EXPECT_FALSE(e->isFirstResponder());
    EXPECT_EQ(Con::getVariableText("$tkAlt"), std::string("arar"));
    // The fixture's destructor does not know this variable, so the test removes it itself.
    Con::removeVariable("$tkAlt");
}

TEST_F(GuiTextEditKeysTest, TabEscapeAndUnknownKeysReachTheParentUnlessTaken)
{
    Con::evaluateText(
        "$tkTabbed = \"\"; function tkTab::onTabComplete(%this, %v) { $tkTabbed = $tkTabbed @ %v; }");
    GuiTextEditCtrl* plain = edit("tkPlain", "");
    // Three fields claim the keys that the plain edit passes on: tabComplete the tab,
    // escapeCommand the escape and sinkAllKeyEvents the rest.
    GuiTextEditCtrl* tab = edit("tkTab", "tabComplete = true; sinkAllKeyEvents = true; "
                                         "escapeCommand = \"$tkTabbed = $tkTabbed @ \\\"e\\\";\";");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(tab, nullptr);
    const TextKey tabKey{0, 0, 2}, shiftTab{0, kShift, 2}, ctrlTab{0, kCtrl, 2}, escape{0, 0, 9},
        f1{0, 0, 87};
    EXPECT_FALSE(press(plain, tabKey));
    EXPECT_FALSE(press(plain, escape));
    EXPECT_FALSE(press(plain, f1));
    EXPECT_TRUE(press(tab, tabKey));
    EXPECT_TRUE(press(tab, shiftTab));
    EXPECT_TRUE(press(tab, ctrlTab));
    EXPECT_TRUE(press(tab, escape));
    EXPECT_TRUE(press(tab, f1));
    // The callback gets 1 when shift is held and 0 otherwise, so tab, shift tab and ctrl tab give
    // "010", and the "e" comes from the escape command. This shows that the keys were handled and
    // not merely swallowed.
    EXPECT_EQ(Con::getVariableText("$tkTabbed"), std::string("010e"));
    // An inactive edit takes nothing.
    tab->setActive(false);
    // Being inactive outranks sinkAllKeyEvents: the key is neither taken nor typed.
    EXPECT_FALSE(press(tab, typed(u'q')));
    EXPECT_STREQ(tab->getEditText(), "");
}

TEST_F(GuiTextEditKeysTest, BadPastesAreFilteredAndBounded)
{
    GuiTextEditCtrl* e = edit("tkBad", "maxLength = 1000;");
    ASSERT_NE(e, nullptr);
    // In the second text "a", "(" and "b" stay and the three stray bytes become one replacement
    // each, which makes 6. In the third the three bytes of an encoded surrogate become a single
    // one, so with "x" there are 2. Of tab, newline and return the tab is dropped, which leaves 3
    // with the "k".
    const struct
    {
        std::string clip;
        std::int32_t length;
    } cases[] = {
        {std::string(10000, 'z'), 1000},
        // Broken UTF-8 arrives as replacement characters, never as bytes.
        {"a\xC3(b\xE2\x82", 6},
        {"\xED\xA0\x80x", 2},
        {std::string("\t\n\r") + "k", 3},
    };
    for (const auto& c : cases)
    {
        e->setText("");
        ASSERT_TRUE(Platform::setClipboard(c.clip.c_str()));
        press(e, kCtrlV);
        // Length and cursor count characters, not bytes; a replacement character is one here but
        // takes three bytes in the text.
        EXPECT_EQ(e->getEditLength(), c.length) << c.clip.substr(0, 10);
        EXPECT_EQ(e->getCursorPos(), c.length);
        const std::string text = e->getEditText();
        // A newline, code 10, is the lowest byte that may remain. The cast is needed because a
        // plain char may be signed, and bytes from 128 up would compare as negative.
        for (char ch : text)
            EXPECT_GE(static_cast<unsigned char>(ch), 10u);
    }
}

TEST_F(GuiTextEditKeysTest, ReturnWithReturnTabMovesTheFocusOn)
{
    Con::evaluateText("new GuiControlProfile(TkTabbing : TkProfile) { tab = true; };"
                      "$tkAlt = \"\"; function tkFirst::onReturn(%this) { $tkAlt = $tkAlt @ \"r\"; }"
                      "new GuiControl(tkForm) { profile = TkProfile; extent = \"400 100\";"
                      "  new GuiTextEditCtrl(tkFirst) { profile = TkTabbing; extent = \"100 20\"; "
                      "    altCommand = \"$tkAlt = $tkAlt @ \\\"a\\\";\"; };"
                      "  new GuiTextEditCtrl(tkSecond) { profile = TkTabbing; position = \"0 30\"; "
                      "    extent = \"100 20\"; };"
                      "};");
    auto* profile = object<GuiControlProfile>("TkTabbing");
    auto* form = object<GuiControl>("tkForm");
    auto* first = object<GuiTextEditCtrl>("tkFirst");
    auto* second = object<GuiTextEditCtrl>("tkSecond");
    ASSERT_TRUE(profile && form && first && second);
    // The flag sits in the profile, so it holds for both edits. The form itself has a profile
    // without tab and is not a stop.
    profile->mReturnTab = true;
    mCanvas->addObject(form);
    first->setFirstResponder();
    ASSERT_TRUE(first->isFirstResponder());
    EXPECT_TRUE(press(first, kReturn));
    // The focus moves to the form's next tab stop instead of just being dropped, and altCommand
    // and onReturn still run first to last, once each.
    EXPECT_TRUE(second->isFirstResponder());
    EXPECT_EQ(Con::getVariableText("$tkAlt"), std::string("ar"));
    Con::removeVariable("$tkAlt");
}

TEST_F(GuiTextEditKeysTest, UndoWaitsWhileAMouseDragHoldsTheSelection)
{
    GuiTextEditCtrl* e = edit("tkDragUndo", "");
    ASSERT_NE(e, nullptr);
    e->setText("abc");
    press(e, typed(u'd'));
    GuiInputEvent mouse;
    mouse.mousePoint = Point2I(5, 5);
    mouse.mouseClickCount = 1;
    // No release follows yet, so the edit counts as being dragged when the undo key arrives.
    e->onMouseDown(mouse);
    press(e, kCtrlZ);
    EXPECT_STREQ(e->getEditText(), "abcd");
    e->onMouseUp(mouse);
    press(e, kCtrlZ);
    // The undo that was ignored during the drag did not use up the saved state, so the same key
    // now takes back the "d".
    EXPECT_STREQ(e->getEditText(), "abc");
}
