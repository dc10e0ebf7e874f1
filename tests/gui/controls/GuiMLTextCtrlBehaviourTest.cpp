/*
 * Drives a markup text control and a markup edit with mouse events, key events and direct calls,
 * then checks the text, cursor, selection, scroll offset and pushed mouse cursor. The fixture
 * starts the engine, builds the control tree from script and looks the controls up by name; its
 * destructor takes all of that down again. Two script callbacks append to $mlUrls and $mlSizes, so
 * the tests that read these variables clear them first. Events carry canvas coordinates, which the
 * static helpers work out from the positions given in the script.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/controls/guiMLTextEditCtrl.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiTestFont.h"
#include "platform/platformClipboard.h"
#include "support/headlessAdapters.h"
#include "support/logCapture.h"

namespace
{
// A markup text and a markup edit inside a canvas; the test font's glyphs
// advance 7 pixels, so character i of a plain line starts at x = 7 i.
class GuiMLTextCtrlBehaviourTest : public ::testing::Test
{
protected:
    // Both members are built before the constructor body starts the engine and destroyed after the
    // destructor body has shut it down, so adapters and test font outlive everything that uses
    // them.
    test::HeadlessAdapters mAdapters;
    test::GuiTestFontScope mFonts;

    GuiMLTextCtrlBehaviourTest()
    {
        Con::initScriptEngine();
        Sim::init();
        // The refresh has to follow the change of the variable, and both come before the script
        // that creates the profiles with the test font.
        Con::setVariable("$pref::GUI::disableFontCache", "1");
        GFont::refreshPreferences();
        // The order inside the script matters: group and profiles first, then the canvas and the
        // controls. The callbacks append rather than assign, so a call that comes twice or not at
        // all shows in the string.
        Con::evaluateText(
            "new SimGroup(GuiGroup);"
            "new GuiControlProfile(GuiDefaultProfile) { modal = true; fontType = \"GuiTest\"; fontSize = 16; "
            "canKeyFocus = true; };"
            "new GuiControlProfile(GuiTooltipProfile);"
            "new GuiCanvas(Canvas);"
            "new GuiControl(mlRoot) { extent = \"640 480\";"
            "  new GuiMLTextCtrl(mlView) { position = \"10 20\"; extent = \"300 16\"; lineSpacing = 0; };"
            "  new GuiMLTextEditCtrl(mlEdit) { position = \"10 200\"; extent = \"300 16\"; lineSpacing = 0; "
            "};"
            "};"
            "function GuiMLTextCtrl::onURL(%this, %url) { $mlUrls = $mlUrls @ %url @ \";\"; }"
            "function GuiMLTextCtrl::onResize(%this, %w, %h) { $mlSizes = $mlSizes @ %h @ \" \"; }");
        mCanvas = dynamic_cast<GuiCanvas*>(Sim::lookupObject("Canvas"));
        mCanvas->setExtent(Point2I(640, 480));
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("mlRoot")));
        // A name that is not found or has another type leaves null here, which the ASSERT_NE at
        // the head of a test turns into a plain failure instead of a crash.
        mView = dynamic_cast<GuiMLTextCtrl*>(Sim::lookupObject("mlView"));
        mEdit = dynamic_cast<GuiMLTextEditCtrl*>(Sim::lookupObject("mlEdit"));
    }
    ~GuiMLTextCtrlBehaviourTest() override
    {
        // The sim objects go first, then the device. The script engine goes last because resetting
        // the font cache variable still needs it.
        Sim::shutdown();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::setVariable("$pref::GUI::disableFontCache", "");
        GFont::refreshPreferences();
        Con::shutdownScriptEngine();
    }

    static GuiInputEvent at(std::int32_t x, std::int32_t y)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(x, y);
        event.mouseClickCount = 1;
        return event;
    }
    // An ascii of 0 stands for a key press that gives no character.
    static GuiInputEvent key(std::uint32_t code, std::uint8_t modifier = 0, std::uint16_t ascii = 0)
    {
        GuiInputEvent event;
        event.keyCode = code;
        event.modifier = modifier;
        event.ascii = ascii;
        return event;
    }
    // Control-local x on the view's first line, as a canvas event.
    static GuiInputEvent onView(std::int32_t x) { return at(10 + x, 25); }

    GuiCanvas* mCanvas = nullptr;
    GuiMLTextCtrl* mView = nullptr;
    GuiMLTextEditCtrl* mEdit = nullptr;
};

TEST_F(GuiMLTextCtrlBehaviourTest, CursorPositionsClampToTheText)
{
    ASSERT_NE(mView, nullptr);
    mView->setText("0123456789");
    // For a text of length 10, anything below 0 lands on 0 and anything from 9 up lands on 10, so
    // even the index of the last character becomes the end. The result is true in all of these
    // cases, also for 10 where asked and placed agree, and false for 5, which is taken as it is.
    const struct
    {
        std::int32_t asked, placed;
        bool changed;
    } cases[] = {{-3, 0, true}, {5, 5, false}, {9, 10, true}, {10, 10, true}, {100, 10, true}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(mView->setCursorPosition(c.asked), c.changed) << c.asked;
        EXPECT_EQ(mView->getCursorPosition(), c.placed) << c.asked;
    }
    // A shorter text pulls the cursor in: it stood at 10 and now stands at the new length, 1.
    mView->setText("x");
    EXPECT_EQ(mView->getCursorPosition(), 1);
}

TEST_F(GuiMLTextCtrlBehaviourTest, DeletesMoveTheCursorAndClampTheirRange)
{
    ASSERT_NE(mView, nullptr);
    // The end is exclusive: 2 to 5 removes "234". A cursor behind the range moves back by the
    // number removed, 8 - 3 = 5; one inside it or at its start goes to the start. Ends given in
    // reverse are swapped. 8 to 100 is cut to 8 to 10, and asking for cursor 9 places it at 10,
    // which becomes 10 - 2 = 8. -4 to 1 is cut to 0 to 1.
    const struct
    {
        std::int32_t start, end, cursor;
        const char* text;
        std::int32_t cursorAfter;
    } cases[] = {
        {2, 5, 8, "0156789", 5}, {2, 5, 4, "0156789", 2},    {2, 5, 2, "0156789", 2},
        {5, 2, 8, "0156789", 5}, {8, 100, 9, "01234567", 8}, {-4, 1, 0, "123456789", 0},
    };
    for (const auto& c : cases)
    {
        mView->setText("0123456789");
        (void)mView->setCursorPosition(c.cursor);
        mView->deleteChars(c.start, c.end);
        EXPECT_EQ(mView->getTextUtf8(), c.text) << c.start << "," << c.end;
        EXPECT_EQ(mView->getCursorPosition(), c.cursorAfter) << c.start << "," << c.end;
    }
}

TEST_F(GuiMLTextCtrlBehaviourTest, MaxCharsLimitsInsertsAndCutsWholeCharacters)
{
    ASSERT_NE(mView, nullptr);
    // A limit of 10 leaves room for nine characters. With five present, four of the six inserted
    // ones fit, and the cursor ends behind them at 5 + 4 = 9.
    mView->setMaxChars(10);
    mView->setText("12345");
    (void)mView->setCursorPosition(5);
    mView->insertChars("abcdef", 6, 5);
    EXPECT_EQ(mView->getTextUtf8(), "12345abcd");
    EXPECT_EQ(mView->getCursorPosition(), 9);
    mView->setText("123456789");
    // Nine characters already fill the limit, so the insert changes nothing, wherever it is aimed.
    mView->insertChars("abcdef", 6, 3);
    EXPECT_EQ(mView->getTextUtf8(), "123456789");
    // A limit of -1 means no limit. The position 1000 is cut to the end of the text.
    mView->setMaxChars(-1);
    mView->insertChars("xy", 2, 1000);
    EXPECT_EQ(mView->getTextUtf8(), "123456789xy");

    // Three characters fit. The two-byte letter after them is dropped as a whole, so no stray
    // first byte stays behind.
    mView->setMaxChars(4);
    mView->setText("abc\xc3\xa9");
    EXPECT_EQ(mView->getTextUtf8(), "abc");
    mView->setMaxChars(0);
    mView->setText("abc");
    EXPECT_EQ(mView->getTextUtf8(), "");
}

TEST_F(GuiMLTextCtrlBehaviourTest, ClickingALinkRaisesOnURLOnceAndDraggingOffRaisesNothing)
{
    ASSERT_NE(mView, nullptr);
    // "ab" covers x 0..12, the link 13..39.
    mView->setText("ab<a:help:intro>link</a> cd");
    Con::setVariable("$mlUrls", "");
    // A run ends with the 6-pixel width of its last glyph, not with its advance, so the link
    // starts at 7 + 6 = 13. Local x 20 is canvas x 30, and y 25 lies 5 pixels into the line that
    // starts at 20.
    mView->onMouseDown(onView(20));
    EXPECT_TRUE(mView->isClickingLink());
    mView->onMouseUp(onView(22));
    EXPECT_EQ(Con::getVariableText("$mlUrls"), std::string("help:intro;"));
    EXPECT_FALSE(mView->isClickingLink());

    // The press on the link is remembered through the whole gesture: leaving the link ends the
    // click state and coming back restores it. Only the place of the release counts, so $mlUrls
    // still holds just the entry of the first click.
    mView->onMouseDown(onView(20));
    mView->onMouseDragged(onView(200));
    EXPECT_FALSE(mView->isClickingLink());
    mView->onMouseDragged(onView(21));
    EXPECT_TRUE(mView->isClickingLink());
    mView->onMouseDragged(onView(200));
    mView->onMouseUp(onView(200));
    EXPECT_EQ(Con::getVariableText("$mlUrls"), std::string("help:intro;"));
    // The mouse lock must be free after the release, even when the release falls outside the link.
    EXPECT_EQ(mCanvas->getMouseLockControl(), nullptr);
}

TEST_F(GuiMLTextCtrlBehaviourTest, DraggingSelectsAndAShortReleaseClears)
{
    ASSERT_NE(mView, nullptr);
    mView->setText("abcdefghij");
    const struct
    {
        std::int32_t release;
        bool kept;
    } cases[] = {{17, false}, {18, true}};
    for (const auto& c : cases)
    {
        // Character 2 covers the press, as it starts at x 14, and the drag to 43 reaches position
        // 6, which starts at 42. The selection end is inclusive, so the selection runs from 2 to
        // 5.
        mView->onMouseDown(onView(15));
        mView->onMouseDragged(onView(43));
        EXPECT_TRUE(mView->isSelectionActive());
        EXPECT_EQ(mView->getSelectionStart(), 2);
        EXPECT_EQ(mView->getSelectionEnd(), 5);
        // What counts is the distance between press and release, not how far the drag went in
        // between: 17 is 2 pixels from the press at 15 and clears the selection, 18 is 3 pixels
        // away and keeps it.
        mView->onMouseUp(onView(c.release));
        EXPECT_EQ(mView->isSelectionActive(), c.kept) << c.release;
    }
    mView->onMouseDown(onView(15));
    mView->onMouseDragged(onView(43));
    // Back at the press point the range is empty, so the selection ends during the drag, before
    // any release.
    mView->onMouseDragged(onView(15));
    EXPECT_FALSE(mView->isSelectionActive());
    mView->onMouseUp(onView(15));
}

TEST_F(GuiMLTextCtrlBehaviourTest, EveryLayoutReportsItsHeight)
{
    ASSERT_NE(mView, nullptr);
    Con::setVariable("$mlSizes", "");
    // Two lines of 16 pixels with no line spacing make 32. The callback adds one height for each
    // layout, so a layout reported twice would leave an extra entry in $mlSizes.
    mView->setText("a\nb");
    mView->reflow();
    EXPECT_EQ(mView->getExtent().y, 32);
    mView->setText("a");
    mView->reflow();
    EXPECT_EQ(Con::getVariableText("$mlSizes"), std::string("32 16 "));
}

TEST_F(GuiMLTextCtrlBehaviourTest, TypingReplacesTheSelection)
{
    ASSERT_NE(mEdit, nullptr);
    mEdit->setText("abcdefghij");
    // The inclusive range 2 to 4 covers "cde". The typed letter takes its place at 2 and the
    // cursor ends behind it, at 3.
    mEdit->setSelectionStart(2);
    mEdit->setSelectionEnd(4);
    mEdit->setSelectionActive(true);
    EXPECT_TRUE(mEdit->onKeyDown(key(56, 0, 'x')));
    EXPECT_EQ(mEdit->getTextUtf8(), "abxfghij");
    EXPECT_EQ(mEdit->getCursorPosition(), 3);
    // Ctrl with a letter that gives no character inserts nothing.
    mEdit->onKeyDown(key(33, 4));
    EXPECT_EQ(mEdit->getTextUtf8(), "abxfghij");
}

TEST_F(GuiMLTextCtrlBehaviourTest, ClipboardKeysKeepOrCutTheSelection)
{
    ASSERT_NE(mEdit, nullptr);
    mEdit->setText("abcdefghij");
    mEdit->setSelectionStart(2);
    mEdit->setSelectionEnd(4);
    mEdit->setSelectionActive(true);
    // Copying leaves text and selection alone, with the cursor behind the selection's inclusive
    // end: 4 + 1 = 5.
    EXPECT_TRUE(mEdit->onKeyDown(key(35, 4)));
    EXPECT_TRUE(mEdit->isSelectionActive());
    EXPECT_EQ(mEdit->getCursorPosition(), 5);
    // Key 56 typed an 'x' in the test before; with a modifier and no character it cuts instead,
    // and the cursor goes to the start of the removed range.
    EXPECT_TRUE(mEdit->onKeyDown(key(56, 8)));
    EXPECT_EQ(mEdit->getTextUtf8(), "abfghij");
    EXPECT_EQ(mEdit->getCursorPosition(), 2);
    // A machine may have no working clipboard. The paste of real text is checked only if the cut
    // text can be read back.
    const bool clipboard = Platform::getClipboard() == "cde";
    (void)Platform::setClipboard("");
    // With nothing to paste the text stays as it is, yet the key still counts as handled.
    EXPECT_TRUE(mEdit->onKeyDown(key(54, 4)));
    EXPECT_EQ(mEdit->getTextUtf8(), "abfghij");
    if (clipboard)
    {
        (void)Platform::setClipboard("xy");
        EXPECT_TRUE(mEdit->onKeyDown(key(54, 4)));
        EXPECT_EQ(mEdit->getTextUtf8(), "abxyfghij");
        EXPECT_EQ(mEdit->getCursorPosition(), 4);
        (void)Platform::setClipboard("");
    }
}

TEST_F(GuiMLTextCtrlBehaviourTest, BackspaceAndDeleteStopAtTheEnds)
{
    ASSERT_NE(mEdit, nullptr);
    mEdit->setText("abc");
    (void)mEdit->setCursorPosition(0);
    // Key 1 removes the character before the cursor and has none to remove at 0. Key 21 removes
    // the one behind it and has none at the end.
    mEdit->onKeyDown(key(1));
    EXPECT_EQ(mEdit->getTextUtf8(), "abc");
    (void)mEdit->setCursorPosition(3);
    mEdit->onKeyDown(key(21));
    EXPECT_EQ(mEdit->getTextUtf8(), "abc");
    mEdit->onKeyDown(key(1));
    EXPECT_EQ(mEdit->getTextUtf8(), "ab");
    // Key 3 inserts a line break at the cursor, here behind "ab".
    mEdit->onKeyDown(key(3));
    EXPECT_EQ(mEdit->getTextUtf8(), "ab\n");
}

TEST_F(GuiMLTextCtrlBehaviourTest, UpAndDownKeepTheRememberedColumn)
{
    ASSERT_NE(mEdit, nullptr);
    // Each line takes seven positions, six letters and the line break. 17 is column 3 of the third
    // line, as 2 * 7 + 3, and each step up takes off 7. On the first line a further step up
    // changes nothing, and the column is still 3 on the way down.
    mEdit->setText("abcdef\nabcdef\nabcdef");
    (void)mEdit->setCursorPosition(17);
    mEdit->onKeyDown(key(16));
    EXPECT_EQ(mEdit->getCursorPosition(), 10);
    mEdit->onKeyDown(key(16));
    EXPECT_EQ(mEdit->getCursorPosition(), 3);
    mEdit->onKeyDown(key(16));
    EXPECT_EQ(mEdit->getCursorPosition(), 3);
    mEdit->onKeyDown(key(18));
    EXPECT_EQ(mEdit->getCursorPosition(), 10);
}
} // namespace

namespace
{
// Twenty 16-pixel lines in a 100-pixel window with a tag on line 12.
GuiScrollCtrl* scrolledText()
{
    // The script adds to mlRoot, so this can run only inside a test whose fixture has created it.
    Con::evaluateText("new GuiScrollCtrl(mlScroll) { position = \"320 0\"; extent = \"200 100\";"
                      "  hScrollBar = \"alwaysOff\"; vScrollBar = \"alwaysOff\";"
                      "  new GuiMLTextCtrl(mlScrolled) { extent = \"200 16\"; lineSpacing = 0; }; };"
                      "mlRoot.add(mlScroll);");
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(Sim::lookupObject("mlScroll"));
    auto* text = dynamic_cast<GuiMLTextCtrl*>(Sim::lookupObject("mlScrolled"));
    std::string body;
    // The last line gets no line break, because a break at the end would open a 21st, empty line
    // and make the text higher than 20 * 16 = 320.
    for (int line = 0; line < 20; ++line)
        body += (line == 12 ? "<tag:7>line" : "line") + std::string(line < 19 ? "\n" : "");
    text->setText(body.c_str());
    text->reflow();
    return scroll;
}
} // namespace

TEST_F(GuiMLTextCtrlBehaviourTest, ScrollRequestsMoveAScrollParentOnlyAsFarAsNeeded)
{
    GuiScrollCtrl* scroll = scrolledText();
    ASSERT_NE(scroll, nullptr);
    auto* text = dynamic_cast<GuiMLTextCtrl*>(Sim::lookupObject("mlScrolled"));
    // The window is read from the control rather than assumed to be 100, so the expected offsets
    // hold whatever the scroll control keeps for itself.
    const std::int32_t window = scroll->getContentSize().y;
    const std::int32_t height = text->getExtent().y;
    ASSERT_EQ(height, 320);
    ASSERT_LT(window, 200);
    ASSERT_EQ(text->getScrollTags().size(), 1u);
    const std::int32_t tagY = text->getScrollTags()[0].y;
    EXPECT_EQ(tagY, 12 * 16);

    // A second request to the bottom stays there.
    for (int i = 0; i < 2; ++i)
    {
        text->scrollToBottom();
        EXPECT_EQ(scroll->getScrollOffset().y, height - window) << i;
    }
    // From the bottom the tag is above the window: it comes to the top edge;
    // from the top it comes to the bottom edge.
    text->scrollToTag(7);
    EXPECT_EQ(scroll->getScrollOffset().y, tagY);
    text->scrollToTop();
    EXPECT_EQ(scroll->getScrollOffset().y, 0);
    text->scrollToTag(7);
    // The request covers a single pixel row at the tag, so scrolling stops once that row is the
    // last one visible. With a window of 100 the offset would be 192 + 1 - 100 = 93.
    EXPECT_EQ(scroll->getScrollOffset().y, tagY + 1 - window);

    test::LogCapture log;
    // An unknown tag is reported in the log and leaves the offset where it was.
    text->scrollToTag(8);
    EXPECT_TRUE(log.contains("GuiMLTextCtrl::scrollToTag - tag id 8 not found!"));
    EXPECT_EQ(scroll->getScrollOffset().y, tagY + 1 - window);

    // The cursor at the end of the text shows its whole line.
    text->scrollToTop();
    // The position is past the end on purpose: it is cut to the text length, and the call returns
    // true.
    EXPECT_TRUE(text->setCursorPosition(static_cast<std::int32_t>(text->getTextLength()) + 5));
    text->keepCursorVisible();
    // The last line starts at 304 and ends at 320. Showing only its first row, as for a tag, would
    // give 305 - window.
    EXPECT_EQ(scroll->getScrollOffset().y, height - window);

    // A plain parent gets no request and nothing breaks.
    mView->setText("<tag:7>x");
    mView->reflow();
    mView->scrollToTag(7);
    mView->scrollToBottom();
    mView->keepCursorVisible();
    EXPECT_EQ(mView->getPosition(), Point2I(10, 20));
}

TEST_F(GuiMLTextCtrlBehaviourTest, TheHandCursorShowsOnlyOverLinksWhenAsked)
{
    ASSERT_NE(mView, nullptr);
    mView->setText("ab<a:help:intro>link</a> cd");
    mView->reflow();
    GuiCursor* cursor = nullptr;
    bool show = true;
    // The numbers are cursor shapes and -1 means that none is pushed. The link again covers x 13
    // to 39, so 20 is on it while 2 and 200 are not.
    const struct
    {
        bool useHand;
        std::int32_t x, pushedBefore, pushedAfter;
    } cases[] = {
        // Off the link the hand (or any shape) is dropped; over it a pushed
        // hand stays.
        {true, 2, 9, -1},
        {true, 200, 5, -1},
        {true, 20, 9, 9},
        // Without the flag a link is like any text: a shape below 100 goes.
        {false, 20, 9, -1},
        {false, 20, 120, 120},
    };
    for (const auto& c : cases)
    {
        Con::evaluateText(c.useHand ? "mlView.useURLMouseCursor = true;" : "mlView.useURLMouseCursor = false;");
        // Each case sets its own starting shape, so no case depends on what the one before it
        // left.
        mCanvas->setPushedCursor(c.pushedBefore);
        mView->chooseCursor(cursor, show, onView(c.x));
        EXPECT_EQ(mCanvas->getPushedCursor(), c.pushedAfter) << c.useHand << " " << c.x << " " << c.pushedBefore;
    }
    // The edit never shows the hand.
    Con::evaluateText("mlEdit.useURLMouseCursor = true;");
    mEdit->setText("<a:x>link</a>");
    mEdit->reflow();
    mCanvas->setPushedCursor(9);
    // The edit sits at (10, 200), so this point is 2 pixels into its first letter, which belongs
    // to the link. The hand goes although the flag is on.
    GuiInputEvent overEdit = at(12, 205);
    mEdit->chooseCursor(cursor, show, overEdit);
    EXPECT_EQ(mCanvas->getPushedCursor(), -1);
    mCanvas->setPushedCursor(-1);
}
