/*
 * Covers GuiPopUpMenuCtrl from parsing and numbering its entries, through sorting and selection,
 * to the placement, closing and drawing of its popup list. Menus are built from script, and their
 * callbacks and command append to $popLog, which the tests compare as one string. Opening a menu
 * adds one child to the canvas and makes a list inside a scroll control; a key on the list, a
 * click on the background or forceClose ends it and reports the outcome through the menu. Many
 * tests empty the log just before the step they measure, so the order of those lines matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "gui/controls/guiPopUpMenuCtrl.h"
#include "gui/controls/guiPopUpMenuTextList.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/guiScreenTest.h"
#include "support/gfxDrawText.h"
#include "support/logCapture.h"

namespace
{
class GuiPopUpMenuCtrlTest : public test::GuiScreenTest
{
protected:
    GuiPopUpMenuCtrlTest()
    {
        Con::setVariable("$popLog", "");
        // $dbgOutput changes how entry texts are parsed, so a value left behind by one test would
        // alter the entries of the next.
        Con::setVariable("$dbgOutput", "");
    }
    ~GuiPopUpMenuCtrlTest() override
    {
        Con::setVariable("$popLog", "");
        Con::setVariable("$dbgOutput", "");
        Con::setVariable("$choice", "");
    }

    // A menu on the canvas whose callbacks and command note themselves in $popLog.
    GuiPopUpMenuCtrl* menu(const char* name, const std::string& fields = "")
    {
        // The name doubles as the namespace of the callbacks, so it must differ from menu to menu.
        // The extra fields are pasted inside the object's braces and each needs its closing
        // semicolon.
        const std::string n = name;
        Con::evaluateText(("function " + n + "::onSelect(%this, %id, %text) { $popLog = $popLog @ \"sel:\" @ %id @ \":\" @ %text @ \";\"; }"
                           "function " + n + "::onCancel(%this) { $popLog = $popLog @ \"cancel;\"; }")
                              .c_str());
        return onScreen<GuiPopUpMenuCtrl>(
            name, "new GuiPopUpMenuCtrl(" + n + ") { command = \"$popLog = $popLog @ \\\"cmd;\\\";\"; " + fields + "};");
    }
    static std::string log() { return Con::getVariableText("$popLog"); }
    static std::string eval(const std::string& script) { return Con::evaluateText(script.c_str()).getText(); }
    static GuiInputEvent key(std::uint32_t code)
    {
        GuiInputEvent e;
        e.keyCode = code;
        return e;
    }
    // Lists the texts from the top row down, so a reversed list shows up as a reversed vector.
    static std::vector<std::string> rows(const GuiTextListCtrl& list)
    {
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < list.rowCount(); ++i)
            out.push_back(list.row(i)->text);
        return out;
    }
};
} // namespace

TEST_F(GuiPopUpMenuCtrlTest, ColourSuffixesBecomeBoxesUnlessDebugging)
{
    GuiPopUpMenuCtrl* m = menu("popColours");
    const std::string longText = std::string(300, 'x') + "|" + std::string(700, '\t');
    // The accented character takes two bytes, the 255th and 256th. A plain cut at 255 would keep
    // half of it, so the whole character is dropped and 254 bytes remain.
    const std::string accented = std::string(254, 'a') + "\xC3\xA9" + "tail";
    // Blue's component of 300 wraps to a byte: 300 - 256 = 44. With the debug switch on, the
    // suffix stays in the text and gives no box. The colour column counts just for rows that
    // expect a box.
    const struct
    {
        const char* debug;
        std::string given;
        std::string text;
        bool box;
        ColorI colour;
    } cases[] = {
        {"", "Red|255|0|0", "Red", true, ColorI(255, 0, 0, 255)},
        {"1", "Red|255|0|0", "Red|255|0|0", false, ColorI(0, 0, 0, 255)},
        {"", "Blue|300|0|0", "Blue", true, ColorI(44, 0, 0, 255)},
        // Fewer than three components give no box and keep the text whole.
        {"", "Green|1|2", "Green|1|2", false, ColorI(0, 0, 0, 255)},
        {"", "Lime|", "Lime|", false, ColorI(0, 0, 0, 255)},
        // Long texts are cut to the record, never inside a character.
        {"", longText, std::string(255, 'x'), false, ColorI(0, 0, 0, 255)},
        {"", accented, std::string(254, 'a'), false, ColorI(0, 0, 0, 255)},
    };
    std::int32_t id = 0;
    for (const auto& c : cases)
    {
        // The switch is set before each add, so every case is parsed under its own setting even
        // though all entries share one menu.
        Con::setVariable("$dbgOutput", c.debug);
        m->addEntry(c.given.c_str(), id);
        const GuiPopUpMenuCtrl::Entry* e = m->entryById(id);
        ASSERT_NE(e, nullptr) << c.given;
        EXPECT_EQ(std::string(e->text), c.text) << c.given;
        EXPECT_EQ(e->hasColorBox, c.box) << c.given;
        if (c.box)
        {
            EXPECT_EQ(e->boxColor, c.colour) << c.given;
        }
        ++id;
    }
}

TEST_F(GuiPopUpMenuCtrlTest, IdsDuplicatesAndLookups)
{
    GuiPopUpMenuCtrl* m = menu("popIds");
    // An entry without an id takes the highest id plus one: x has 10, so y gets 11. The later 5
    // does not lower the highest, and the refused second x does not raise it to 99.
    eval("popIds.add(\"x\", 10); popIds.add(\"y\"); popIds.add(\"z\", 5); popIds.add(\"x\", 99);");
    EXPECT_EQ(m->entryById(11)->text, std::string("y"));
    EXPECT_EQ(m->getHighestId(), 11);
    EXPECT_EQ(m->size(), 3) << "an equal text is refused";
    EXPECT_EQ(eval("return popIds.findText(\"z\");"), "5") << "the id, not the position";
    // The text search distinguishes upper and lower case, and -1 means not found.
    EXPECT_EQ(eval("return popIds.findText(\"Z\");"), "-1");
    EXPECT_EQ(eval("return popIds.getTextById(42);"), "");
    // No selection reads as 0, which cannot be told apart from an entry whose id is 0.
    EXPECT_EQ(eval("return popIds.getSelected();"), "0");
    // With equal texts allowed, the second x is accepted and numbered on from 11, giving 12.
    eval("popIds.allowEqualTextEntries = true; popIds.add(\"x\");");
    EXPECT_EQ(m->size(), 4);
    EXPECT_EQ(m->entryById(12)->text, std::string("x"));
    // Without a name the entry has the empty text.
    eval("popIds.add();");
    EXPECT_EQ(m->size(), 5);
    EXPECT_EQ(m->entryById(13)->text, std::string(""));
}

TEST_F(GuiPopUpMenuCtrlTest, SortIsNaturalAndKeepsTheSelectionOrItsAbsence)
{
    GuiPopUpMenuCtrl* m = menu("popSort");
    eval("popSort.add(\"item10\", 0); popSort.add(\"Item2\", 1); popSort.add(\"item1\", 2); popSort.sort();");
    EXPECT_EQ(std::string(m->entryAt(0)->text) + m->entryAt(1)->text + m->entryAt(2)->text, "item1Item2item10");
    // Without a selection there is still none after sorting, though an
    // entry has id 0.
    EXPECT_EQ(m->getSelectedPos(), -1);
    EXPECT_STREQ(m->getText(), "");
    // Item2 holds the middle id as well as the middle place by name, so position 1 is right after
    // either sort.
    eval("popSort.setSelected(1, false); popSort.sortID();");
    EXPECT_EQ(m->getSelectedPos(), 1);
    EXPECT_EQ(eval("return popSort.getText();"), "Item2");
    EXPECT_EQ(log(), "") << "sorting raises nothing";
}

TEST_F(GuiPopUpMenuCtrlTest, SelectionCallbacksAndCommand)
{
    GuiPopUpMenuCtrl* m = menu("popSel");
    eval("popSel.add(\"One\", 1); popSel.add(\"Two\", 2);");
    // The cases build on one another, since the selection and shown text carry over. A found id
    // calls onSelect and the command unless the second argument is false. An unknown id cancels
    // and still runs the command, -1 cancels alone, and setNoneSelected empties the text without a
    // callback.
    const struct
    {
        const char* script;
        const char* logged;
        const char* shown;
    } cases[] = {
        {"popSel.setSelected(2);", "sel:2:Two;cmd;", "Two"},
        {"popSel.setSelected(1, false);", "", "One"},
        {"popSel.setSelected(-1);", "cancel;", ""},
        {"popSel.setSelected(9);", "cancel;cmd;", ""},
        {"popSel.setFirstSelected();", "sel:1:One;cmd;", "One"},
        {"popSel.setNoneSelected();", "", ""},
    };
    for (const auto& c : cases)
    {
        Con::setVariable("$popLog", "");
        eval(c.script);
        EXPECT_EQ(log(), c.logged) << c.script;
        EXPECT_STREQ(m->getText(), c.shown) << c.script;
    }
    // The log is emptied after clear so that just setFirstSelected is measured. On an empty menu
    // it cancels and runs the command, where the extended menu cancels alone.
    eval("popSel.clear(); $popLog = \"\"; popSel.setFirstSelected();");
    EXPECT_EQ(log(), "cancel;cmd;");
    EXPECT_EQ(m->getHighestId(), -1);
}

TEST_F(GuiPopUpMenuCtrlTest, ClearEntryMovesTheSelection)
{
    GuiPopUpMenuCtrl* m = menu("popClear");
    eval("popClear.add(\"a\", 1); popClear.add(\"b\", 2); popClear.add(\"c\", 3); popClear.setSelected(3, false);");
    // c is selected at position 2. Removing a, which lies before it, shifts the selection to
    // position 1; removing c itself then leaves no selection.
    eval("popClear.clearEntry(1);");
    EXPECT_EQ(m->getSelectedPos(), 1);
    eval("popClear.clearEntry(3);");
    EXPECT_EQ(m->getSelectedPos(), -1);
    eval("popClear.setSelected(2, false); popClear.replaceText(false); popClear.clearEntry(2);");
    EXPECT_STREQ(m->getText(), "") << "the last entry empties the text whatever replaceText says";
    EXPECT_EQ(m->size(), 0);
}

TEST_F(GuiPopUpMenuCtrlTest, EnumContentFollowsTheTableAndWarnsOtherwise)
{
    GuiPopUpMenuCtrl* m = menu("popEnum");
    test::LogCapture captured;
    // Class and field names are matched without regard to case. The entries take their ids from 0
    // upwards in the order of the enumeration's table.
    eval("popEnum.setEnumContent(\"guicontrol\", \"HORIZSIZING\");");
    ASSERT_GT(m->size(), 2);
    EXPECT_EQ(eval("return popEnum.getTextById(0);"), "right");
    EXPECT_EQ(eval("return popEnum.getTextById(1);"), "width");
    EXPECT_TRUE(captured.lines().empty());
    // Three separate failures, each with its own warning: an unknown class, an unknown field, and
    // a field that exists but has no enumeration.
    eval("popEnum.setEnumContent(\"NoSuchClass\", \"x\"); popEnum.setEnumContent(\"GuiControl\", \"nope\");"
         "popEnum.setEnumContent(\"GuiControl\", \"command\");");
    EXPECT_TRUE(captured.contains("failed to locate class rep for 'NoSuchClass'"));
    EXPECT_TRUE(captured.contains("failed to locate field 'nope' for class 'GuiControl'"));
    EXPECT_TRUE(captured.contains("field 'command' is not an enumeration for class 'GuiControl'"));
}

TEST_F(GuiPopUpMenuCtrlTest, NearTheBottomItOpensUpwardsReversed)
{
    mCanvas->setExtent(Point2I(800, 600));
    // The menu ends at 560 + 20 = 580 on a canvas 600 high. The 20 pixels below cannot hold five
    // rows, so the list goes above.
    GuiPopUpMenuCtrl* m = menu("popUp", "position = \"10 560\"; extent = \"100 20\"; reverseTextList = true;");
    eval("for (%i = 0; %i < 5; %i++) popUp.add(\"e\" @ %i, %i); popUp.setSelected(1, false);");
    eval("popUp.forceOnAction();");
    ASSERT_TRUE(m->isListOpen());
    GuiPopupTextListCtrl* list = m->getPopupList();
    EXPECT_EQ(rows(*list), (std::vector<std::string>{"e4", "e3", "e2", "e1", "e0"}));
    // Reversing maps position p to row 4 - p, so the selected e1 at position 1 is found in row 3.
    EXPECT_EQ(list->getSelectedRow(), 3);
    GuiScrollCtrl* scroll = m->getPopupScroll();
    EXPECT_EQ(scroll->getPosition().y + scroll->getExtent().y, 560) << "ends at the menu's top";
    (void)list->selectCell(Point2I(0, 0));
    // Row 0 of the reversed list was just selected. Emptying the log here leaves what the key
    // press causes, which must name e4 and not the first entry added.
    Con::setVariable("$popLog", "");
    EXPECT_TRUE(list->onKeyDown(key(3)));
    EXPECT_FALSE(m->isListOpen());
    EXPECT_EQ(log(), "sel:4:e4;cmd;");
    EXPECT_EQ(m->getSelected(), 4);
}

TEST_F(GuiPopUpMenuCtrlTest, WithRoomBelowItOpensDownwardsAndScrolls)
{
    mCanvas->setExtent(Point2I(800, 600));
    GuiPopUpMenuCtrl* m = menu("popDown", "position = \"10 200\"; extent = \"100 20\"; variable = \"$choice\";");
    eval("for (%i = 0; %i < 40; %i++) popDown.add(\"row\" @ %i, %i); popDown.setSelected(30, false);");
    eval("popDown.forceOnAction();");
    ASSERT_TRUE(m->isListOpen());
    GuiScrollCtrl* scroll = m->getPopupScroll();
    const std::int32_t border = scroll->getControlProfile()->mBorderThickness;
    EXPECT_EQ(scroll->getPosition(), Point2I(10, 220));
    // The list starts below the menu at 200 + 20 = 220 and is limited to the room down to the
    // canvas edge, less the border at top and bottom. Forty rows do not fit in it, so it has to
    // scroll.
    EXPECT_EQ(scroll->getExtent().y, 600 - 200 - 20 - 2 * border);
    EXPECT_GT(scroll->getScrollOffset().y, 0) << "the selected row is scrolled into view";
    GuiPopupTextListCtrl* list = m->getPopupList();
    // The rows leave out the scroll bar and both side borders, so their text does not run beneath
    // the bar.
    EXPECT_EQ(list->getCellSize().x, scroll->getExtent().x - scroll->getBarThickness() - 2 * border);

    // A second opening while open is refused.
    eval("popDown.forceOnAction();");
    // The same pointer shows that the open list was kept and not rebuilt.
    EXPECT_EQ(m->getPopupList(), list);

    (void)list->selectCell(Point2I(0, 7));
    Con::setVariable("$popLog", "");
    // Closing by force accepts the row selected in the list: entry 7 replaces 30, its id is
    // written to the control's variable, and the callbacks run. The list pointer must not be used
    // after this, as the menu has let go of its list.
    eval("popDown.forceClose();");
    EXPECT_EQ(Con::getVariableText("$choice"), std::string("7"));
    EXPECT_EQ(log(), "sel:7:row7;cmd;");
    EXPECT_STREQ(m->getText(), "row7");
    EXPECT_EQ(m->getPopupList(), nullptr);
}

TEST_F(GuiPopUpMenuCtrlTest, BackgroundClickKeepsTheSelectionEscapeClearsItAndBothCancel)
{
    GuiPopUpMenuCtrl* m = menu("popCancel");
    eval("popCancel.add(\"a\", 1); popCancel.add(\"b\", 2); popCancel.setSelected(2, false);");
    // The first round clicks the background and the second presses the escape key. The second
    // round relies on the first having kept entry 2 selected.
    for (int escape = 0; escape < 2; ++escape)
    {
        const std::size_t children = mCanvas->size();
        m->onAction();
        ASSERT_TRUE(m->isListOpen());
        EXPECT_EQ(mCanvas->size(), children + 1);
        (void)m->getPopupList()->selectCell(Point2I(0, 0));
        // Row 0 was selected in the list first, so that a cancel which wrongly adopted it would
        // show as entry 1 or the text a.
        Con::setVariable("$popLog", "");
        if (escape)
            EXPECT_TRUE(m->getPopupList()->onKeyDown(key(9)));
        else
            m->getPopupBackground()->onMouseDown(GuiInputEvent());
        EXPECT_FALSE(m->isListOpen());
        EXPECT_EQ(log(), "cancel;") << escape;
        EXPECT_EQ(m->getSelected(), escape ? 0 : 2) << "no entry chosen reads 0: " << escape;
        EXPECT_STREQ(m->getText(), "b") << "the shown text stays: " << escape;
        EXPECT_EQ(mCanvas->size(), children);
    }
    eval("$popSel = popCancel.getSelected();");
    EXPECT_EQ(Con::getVariableText("$popSel"), std::string("0"));
    // A closed menu ignores another close.
    Con::setVariable("$popLog", "");
    // The list is already closed, so a second close must not raise onCancel again.
    m->closePopupList();
    EXPECT_EQ(log(), "");
}

TEST_F(GuiPopUpMenuCtrlTest, OffACanvasItDoesNotOpen)
{
    Con::evaluateText("new GuiPopUpMenuCtrl(popLoose) {};");
    // The menu is created without being added to the canvas, so there is nothing to place a list
    // on, and forceOnAction must leave it closed.
    auto* m = object<GuiPopUpMenuCtrl>("popLoose");
    ASSERT_NE(m, nullptr);
    m->addEntry("a");
    eval("popLoose.forceOnAction();");
    EXPECT_FALSE(m->isListOpen());
    EXPECT_EQ(m->getPopupList(), nullptr);
}

TEST_F(GuiPopUpMenuCtrlTest, AnEntryAddedWhileOpenJoinsTheList)
{
    GuiPopUpMenuCtrl* m = menu("popLive");
    // The second entry is added after the list opened. Its row shows b alone, so the colour suffix
    // is removed on this path too.
    eval("popLive.add(\"a\"); popLive.forceOnAction(); popLive.add(\"b|1|2|3\");");
    ASSERT_TRUE(m->isListOpen());
    EXPECT_EQ(rows(*m->getPopupList()), (std::vector<std::string>{"a", "b"}));
    eval("popLive.forceClose();");
}

TEST_F(GuiPopUpMenuCtrlTest, RowsAndTheClosedMenuDrawTheirBoxesAndColours)
{
    eval("GuiDefaultProfile.fontColorNA = \"90 90 90\"; GuiDefaultProfile.fontColorSEL = \"7 7 7\";"
         "GuiDefaultProfile.fillColorSEL = \"5 6 7\";");
    GuiPopUpMenuCtrl* m = menu("popDraw", "position = \"0 0\"; extent = \"100 20\";");
    // The scheme's colours are normal, highlighted and selected, in that order. Red names scheme
    // 3, which is not defined, while Cool uses scheme 2.
    eval("popDraw.addScheme(2, \"1 1 1\", \"2 2 2\", \"3 3 3\");"
         "popDraw.add(\"Red|255|0|0\", 1, 3); popDraw.add(\"Cool\", 2, 2); popDraw.setSelected(1, false);");
    eval("popDraw.forceOnAction();");
    GuiPopupTextListCtrl* list = m->getPopupList();
    ASSERT_NE(list, nullptr);
    const Point2I cell = list->getCellSize();
    std::size_t before = mDevice->draws.size();
    // Scheme 3 does not exist: the profile's colours, NA when neither selected nor hovered.
    list->renderCell(Point2I(0, 0), Point2I(0, 0), false, false);
    // The colour box takes x from 0 to 14 and is outlined in black; the text follows at 15.
    EXPECT_EQ(test::drawsText(*mDevice, before),
              "fill 0,2-14,11 255,0,0\noutline 0,2-14,11 0,0,0\ntext 3 at 15,0 90,90,90\n");
    before = mDevice->draws.size();
    list->renderCell(Point2I(0, 18), Point2I(0, 1), true, false);
    // The selected row is filled with the profile's fillColorSEL, but its text takes the scheme's
    // 3,3,3 ahead of the profile's 7,7,7.
    EXPECT_EQ(test::drawsText(*mDevice, before), "fill 0,18-" + std::to_string(cell.x - 1) + "," +
                                                     std::to_string(18 + cell.y - 1) +
                                                     " 5,6,7\ntext 4 at 0,18 3,3,3\n");
    eval("popDraw.forceClose();");

    // Closed, the selected entry's box stands before its text.
    before = mDevice->draws.size();
    m->onRender(Point2I(0, 0), RectI(0, 0, 1024, 768));
    const std::string drawn = test::drawsText(*mDevice, before);
    // The box covers rows 5 to 14, which centres its 10 pixels in the menu's height of 20. The
    // draws are searched for and not compared whole, because the closed menu draws other things as
    // well.
    EXPECT_NE(drawn.find("fill 0,5-14,14 255,0,0\noutline 0,5-14,14 0,0,0\n"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("text 3 at 15,2"), std::string::npos) << drawn;
}

// A row's texts are justified in a box of their own size: whatever the
// profile's horizontal justification they start at their points, and only a
// bottom justification, which leaves one pixel below the glyphs, raises them.
TEST_F(GuiPopUpMenuCtrlTest, RowTextsAreJustifiedInABoxOfTheirOwnSize)
{
    const struct
    {
        const char* justify;
        std::int32_t y;
    } cases[] = {{"left", 18}, {"center", 18}, {"right", 18}, {"bottom", 17}};
    for (const auto& c : cases)
    {
        // Objects are looked up by name, so each case gets its own menu and profile name.
        const std::string name = std::string("popJust") + c.justify;
        eval("new GuiControlProfile(" + name +
             "Profile) { fontType = \"GuiTest\"; fontSize = 16; justify = \"" + c.justify + "\"; };");
        GuiPopUpMenuCtrl* m =
            menu(name.c_str(), "profile = " + name + "Profile; position = \"0 0\"; extent = \"100 20\";");
        // The tab splits the entry into two texts of three letters each, so the draws differ just
        // in their position.
        eval(name + ".add(\"One\" TAB \"Two\", 1);" + name + ".forceOnAction();");
        GuiPopupTextListCtrl* list = m->getPopupList();
        ASSERT_NE(list, nullptr) << c.justify;
        GuiControlProfile* profile = list->getControlProfile();
        ASSERT_NE(profile, nullptr);
        // The second text is set against the right edge: the cell width less the profile's text
        // offset and the width of the text itself.
        const std::int32_t secondAt =
            list->getCellSize().x - profile->mTextOffset.x - profile->getStringWidth("Two");
        const std::size_t before = mDevice->draws.size();
        list->renderCell(Point2I(0, 18), Point2I(0, 0), false, false);
        const std::string drawn = test::drawsText(*mDevice, before);
        // The comma and the trailing space enclose the number, so 18 cannot match part of a longer
        // one.
        const std::string y = "," + std::to_string(c.y) + " ";
        EXPECT_NE(drawn.find("text 3 at " + std::to_string(profile->mTextOffset.x) + y), std::string::npos)
            << c.justify << "\n"
            << drawn;
        EXPECT_NE(drawn.find("text 3 at " + std::to_string(secondAt) + y), std::string::npos)
            << c.justify << "\n"
            << drawn;
        // Each case closes its list before the next menu opens its own on the same canvas.
        eval(name + ".forceClose();");
    }
}
