/*
 * These tests drive a list box through script calls, direct method calls and hand-made input
 * events, then check its rows, its selection and the callbacks it fires. The fixture gives each
 * list script callbacks that append to one global variable, $lbLog, and a test compares that text
 * with the exact sequence it expects. Reading the log also empties it, so a test reads it once to
 * drop what its setup caused and again after the step it checks. Because a list is known to script
 * by its name, one test can mix script calls with calls through the returned pointer.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleVariables.h"
#include "gui/controls/guiListBoxCtrl.h"
#include "gui/guiScreenTest.h"
#include "support/gfxDrawText.h"
#include "support/logCapture.h"

namespace
{
// Modifier values for click(): in the tests below 1 extends the selection from the last clicked
// row, and 4 toggles a single row.
constexpr std::uint8_t kLbShift = 1;
constexpr std::uint8_t kLbCtrl = 4;

// The test font is 16 pixels high, so rows are 18 apart from the list's
// top at the canvas origin.
class GuiListBoxCtrlTest : public test::GuiScreenTest
{
protected:
    // Creates the list by script, since the callbacks are functions in the namespace of its name.
    // The log is emptied last, so a test starts with nothing left from building the list.
    GuiListBoxCtrl* makeList(const char* name, bool multiple, std::int32_t rows)
    {
        // The flag is written as 1 or 0 into the object's field block, so the selection mode is
        // set while the object is created.
        std::string script = std::string("new GuiListBoxCtrl(") + name +
                             ") { allowMultipleSelections = " + (multiple ? "1" : "0") + "; };";
        // Every callback adds a word to $lbLog.
        for (const char* callback : {"onSelect", "onUnSelect"})
            script += std::string("function ") + name + "::" + callback +
                      "(%this, %i, %t) { $lbLog = $lbLog @ \"" + callback + " \" @ %i @ \";\"; }";
        // These callbacks take no row, so their entries hold the name alone, as in
        // "onDoubleClick;", while a selection entry reads "onSelect 1;".
        for (const char* callback : {"onClearSelection", "onDoubleClick", "onDeleteKey"})
            script += std::string("function ") + name + "::" + callback + "(%this) { $lbLog = $lbLog @ \"" +
                      callback + ";\"; }";
        auto* list = onScreen<GuiListBoxCtrl>(name, script);
        // Inserting at the current count appends, so row i holds the text "row" followed by i.
        for (std::int32_t i = 0; i < rows; ++i)
            (void)list->insertItem(list->getItemCount(), ("row" + std::to_string(i)).c_str());
        Con::setVariable("$lbLog", "");
        return list;
    }
    // Returns what was logged since the last call and empties the log. A second call with nothing
    // in between returns an empty string.
    static std::string log()
    {
        const std::string text = Con::getVariableText("$lbLog");
        Con::setVariable("$lbLog", "");
        return text;
    }
    // Sends only the press, five pixels below the row's top edge: row 3 gives y = 59, inside its
    // span from 54 to 72. The click count is passed as given, so a double-click is a call with
    // count 1 followed by one with count 2.
    static void click(GuiListBoxCtrl* list, std::int32_t row, std::uint8_t modifier = 0,
                      std::uint8_t count = 1)
    {
        GuiInputEvent event;
        event.mousePoint = Point2I(5, row * 18 + 5);
        event.modifier = modifier;
        event.mouseClickCount = count;
        list->onMouseDown(event);
    }
    // Takes an expression, not a statement, because it adds the return and the semicolon itself.
    static std::string eval(const std::string& script)
    {
        return Con::evaluateText(("return " + script + ";").c_str()).getText();
    }
};
} // namespace

TEST_F(GuiListBoxCtrlTest, AddingItemsAndTheirColours)
{
    GuiListBoxCtrl* list = makeList("lbAdd", true, 0);
    // With nothing selected the plural getSelectedItems also answers -1, not an empty string.
    const struct
    {
        const char* call;
        const char* result;
    } fresh[] = {{"lbAdd.getItemCount()", "0"},
                 {"lbAdd.getSelCount()", "0"},
                 {"lbAdd.getSelectedItem()", "-1"},
                 {"lbAdd.getSelectedItems()", "-1"},
                 {"lbAdd.getLastClickItem()", "-1"}};
    for (const auto& c : fresh)
        EXPECT_EQ(eval(c.call), c.result) << c.call;

    test::LogCapture warnings;
    // A null warning means that the log is not checked for that call. A refused add returns -1 in
    // place of the new row's index.
    const struct
    {
        const char* call;
        const char* result;
        const char* warning;
    } adds[] = {
        {"lbAdd.addItem(\"Alpha\")", "0", nullptr},
        {"lbAdd.addItem(\"Beta\", \"1 0 0\")", "1", nullptr},
        {"lbAdd.addItem(\"Gamma\", \"42\")", "2", nullptr},
        {"lbAdd.addItem(\"Delta\", \"1 0\")", "-1",
         "GuiListBoxCtrl::addItem() - Invalid number of parameters for the color!"},
        {"lbAdd.addItem(\"Eps\", \"   \")", "-1",
         "GuiListBoxCtrl::addItem() - Invalid number of parameters for the color!"},
        {"lbAdd.addItem(\"Zeta\", \"-1 -1 -1\")", "-1", "GuiListBoxCtrl::insertItem - cannot add NULL color"},
    };
    for (const auto& c : adds)
    {
        // Two neighbouring cases expect the same warning, so without this the first one's message
        // would satisfy the second.
        warnings.clear();
        EXPECT_EQ(eval(c.call), c.result) << c.call;
        if (c.warning)
        {
            EXPECT_TRUE(warnings.contains(ConsoleLogEntry::Warning, c.warning)) << c.call;
        }
    }
    // The three refused adds must leave no row behind. The test stops here on a wrong count,
    // because the next lines dereference rows 1 and 2.
    ASSERT_EQ(list->getItemCount(), 3);
    // A second argument of one number is stored as the item's data, while three numbers become its
    // colour.
    EXPECT_EQ(list->getItem(2)->data, 42u);
    EXPECT_TRUE(list->getItem(1)->hasColor);

    // Beta: a black-framed red square, then red text 9 pixels further right.
    const std::size_t first = mDevice->draws.size();
    // The draw count taken before rendering limits the text below to what this one render adds.
    list->onRender(list->getPosition(), RectI(0, 0, 1024, 768));
    const std::string draws = test::drawsText(*mDevice, first);
    EXPECT_NE(draws.find("fill 1,24-5,28 255,0,0"), std::string::npos) << draws;
    EXPECT_NE(draws.find("outline 0,23-6,29 0,0,0"), std::string::npos) << draws;
    EXPECT_NE(draws.find("text 4 at 11,"), std::string::npos) << draws;
    // The search for the colour starts at the text entry, because the square's fill has the same
    // colour and would match first. If the text entry is missing, the start is npos and the check
    // fails too.
    EXPECT_NE(draws.find(" 255,0,0\n", draws.find("text 4 at 11,")), std::string::npos) << draws;

    // Row 2 names object 42 only when there is one.
    EXPECT_EQ(eval("lbAdd.getItemObject(2)"), Sim::lookupObjectById(42) ? "42" : "");
}

TEST_F(GuiListBoxCtrlTest, InsertingClampsThePosition)
{
    GuiListBoxCtrl* list = makeList("lbInsert", true, 3);
    // The cases build on each other. The list starts with 3 rows, so "front" makes 4, position 99
    // is cut to 4 and appends, -5 is raised to 0, and "middle" brings the count to 7.
    const struct
    {
        std::int32_t at;
        const char* text;
        std::int32_t row;
    } cases[] = {{0, "front", 0}, {99, "back", 4}, {-5, "negative", 0}, {2, "middle", 2}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(list->insertItem(c.at, c.text), c.row) << c.text;
        EXPECT_STREQ(list->getItemText(c.row), c.text);
    }
    EXPECT_EQ(list->getItemCount(), 7);
    // The control's height follows its rows, here 126 pixels.
    EXPECT_EQ(list->getExtent().y, 7 * 18);
}

TEST_F(GuiListBoxCtrlTest, SingleSelectionReplacesTheSelection)
{
    GuiListBoxCtrl* list = makeList("lbSingle", false, 4);
    // Choosing row 2 while row 1 is selected clears first and selects second, and row 1 gets no
    // onUnSelect of its own.
    Con::evaluateText("lbSingle.setCurSel(1); lbSingle.setCurSel(2);");
    EXPECT_EQ(log(), "onSelect 1;onClearSelection;onSelect 2;");
    // Choosing the row that is already selected fires nothing.
    Con::evaluateText("lbSingle.setCurSel(2);");
    EXPECT_EQ(log(), "");
    // A row of -1 empties the selection silently, without onClearSelection.
    Con::evaluateText("lbSingle.setCurSel(-1);");
    EXPECT_EQ(log(), "");
    EXPECT_EQ(list->getSelCount(), 0);
    EXPECT_EQ(list->getSelectedItem(), -1);
}

TEST_F(GuiListBoxCtrlTest, ClicksWithModifiersBuildAMultipleSelection)
{
    GuiListBoxCtrl* list = makeList("lbMulti", true, 8);
    // The plain click selects row 1, the Ctrl click adds row 3 and becomes the anchor, and the
    // Shift click adds 3 to 6. Row 1 stays selected although it lies outside that range.
    click(list, 1);
    click(list, 3, kLbCtrl);
    click(list, 6, kLbShift);
    EXPECT_EQ(eval("lbMulti.getSelectedItems()"), "1 3 4 5 6 ");
    EXPECT_EQ(list->getSelectedItem(), 1);
    EXPECT_EQ(list->getSelCount(), 5);
    log();
    click(list, 4, kLbCtrl);
    EXPECT_EQ(log(), "onUnSelect 4;");
    EXPECT_EQ(eval("lbMulti.getSelectedItems()"), "1 3 5 6 ");
    // Clicking the lowest selected row keeps them all; another row alone.
    click(list, 1);
    EXPECT_EQ(list->getSelCount(), 4);
    log();
    click(list, 5);
    EXPECT_EQ(log(), "onClearSelection;onSelect 5;");
    // A single selected row is returned without the trailing space that follows each number when
    // there are several.
    EXPECT_EQ(eval("lbMulti.getSelectedItems()"), "5");
}

TEST_F(GuiListBoxCtrlTest, AShiftClickBeforeAnyClickAddsTheRow)
{
    GuiListBoxCtrl* list = makeList("lbShiftFirst", true, 6);
    // Selecting by script is not a click, so it leaves no anchor for the Shift click that follows.
    Con::evaluateText("lbShiftFirst.setSelected(1); lbShiftFirst.setSelected(2);");
    log();
    click(list, 4, kLbShift);
    EXPECT_EQ(log(), "onSelect 4;");
    EXPECT_EQ(eval("lbShiftFirst.getSelectedItems()"), "1 2 4 ");
    // That click anchors the next Shift range.
    click(list, 5, kLbShift);
    // The range runs from 4 to 5 and is added to the rows already selected.
    EXPECT_EQ(eval("lbShiftFirst.getSelectedItems()"), "1 2 4 5 ");
}

TEST_F(GuiListBoxCtrlTest, RangesAreClampedAndOrdered)
{
    GuiListBoxCtrl* list = makeList("lbRange", true, 8);
    // Ends given in reverse order are swapped, a negative start becomes 0, and a missing end means
    // the last row, 7 here.
    const struct
    {
        const char* call;
        const char* selected;
    } cases[] = {
        {"lbRange.setCurSelRange(5, 2)", "2 3 4 5 "},
        {"lbRange.setCurSelRange(-3, 1)", "0 1 "},
        {"lbRange.setCurSelRange(6)", "6 7 "},
    };
    for (const auto& c : cases)
    {
        Con::evaluateText("lbRange.clearSelection();");
        Con::evaluateText((std::string(c.call) + ";").c_str());
        EXPECT_EQ(eval("lbRange.getSelectedItems()"), c.selected) << c.call;
    }
    // An empty list has no row to clamp to, so the range must select nothing.
    list->clearItems();
    list->setCurSelRange(0, 5);
    EXPECT_EQ(list->getSelCount(), 0);
}

TEST_F(GuiListBoxCtrlTest, DoubleClicksDifferByMode)
{
    Con::setVariable("$lbAlt", "0");
    GuiListBoxCtrl* single = makeList("lbDoubleSingle", false, 3);
    single->setAltCommand("$lbAlt++;");
    // The plain click comes first because a double-click counts only on the item that was clicked
    // last.
    click(single, 1);
    click(single, 1, 0, 2);
    EXPECT_EQ(log(), "onSelect 1;onDoubleClick;");
    EXPECT_EQ(Con::getVariableText("$lbAlt"), std::string("1"));
    // A third click fires no callback in single mode, yet it runs the alternate command again.
    click(single, 1, 0, 3);
    EXPECT_EQ(log(), "");
    EXPECT_EQ(Con::getVariableText("$lbAlt"), std::string("2"));

    // In multiple mode the double-click still calls onDoubleClick but leaves the alternate command
    // alone, so the shared counter stays at 2.
    GuiListBoxCtrl* multiple = makeList("lbDoubleMulti", true, 3);
    multiple->setAltCommand("$lbAlt++;");
    click(multiple, 2);
    click(multiple, 2, 0, 2);
    EXPECT_EQ(log(), "onSelect 2;onDoubleClick;");
    EXPECT_EQ(Con::getVariableText("$lbAlt"), std::string("2"));
}

TEST_F(GuiListBoxCtrlTest, AForgottenClickAnchorsNothing)
{
    GuiListBoxCtrl* list = makeList("lbAnchor", true, 5);
    click(list, 2);
    EXPECT_EQ(list->getLastClickItem(), 2);
    list->deleteItem(2);
    EXPECT_EQ(list->getLastClickItem(), -1);
    // A new item, perhaps at the freed address, is no double-click partner.
    (void)list->insertItem(2, "again");
    log();
    // The event claims a second click, but the remembered item is gone, so it only selects and
    // onDoubleClick stays out of the log.
    click(list, 2, 0, 2);
    EXPECT_EQ(log(), "onSelect 2;");
    // Nor does a filtered item anchor a Shift range afterwards.
    list->addFilteredItem("again");
    EXPECT_EQ(list->getLastClickItem(), -1);
    // Filtering has left four rows, so row 3 is the last. With the selection emptied and no
    // anchor, the Shift click can select that row alone.
    list->clearSelection();
    click(list, 3, kLbShift);
    EXPECT_EQ(eval("lbAnchor.getSelectedItems()"), "3");
}

TEST_F(GuiListBoxCtrlTest, FindingDeletingAndFiltering)
{
    GuiListBoxCtrl* list = makeList("lbFind", true, 0);
    Con::evaluateText("lbFind.addItem(\"Alpha\"); lbFind.addItem(\"Beta\"); lbFind.addItem(\"Gamma\");");
    // The search ignores case unless the second argument is true.
    EXPECT_EQ(eval("lbFind.findItemText(\"beta\")"), "1");
    EXPECT_EQ(eval("lbFind.findItemText(\"beta\", true)"), "-1");
    test::LogCapture warnings;
    EXPECT_EQ(eval("lbFind.findItemText(\"\")"), "-1");
    EXPECT_TRUE(
        warnings.contains(ConsoleLogEntry::Warning, "GuiListBoxCtrl::findItemText - No Text Specified!"));

    Con::evaluateText("lbFind.addFilteredItem(\"Beta\");");
    EXPECT_EQ(list->getItemCount(), 2);
    EXPECT_STREQ(list->getItemText(1), "Gamma");
    // A row that returns from the filter goes to the top, not back to its old place: Beta was row
    // 1 and is now row 0.
    Con::evaluateText("lbFind.removeFilteredItem(\"Beta\");");
    EXPECT_STREQ(list->getItemText(0), "Beta");
    EXPECT_EQ(list->getItemCount(), 3);

    // Gamma is row 2 again. Deleting it while selected takes it out of the selection without an
    // onUnSelect.
    list->setCurSel(2);
    log();
    list->deleteItem(2);
    EXPECT_EQ(list->getSelCount(), 0);
    EXPECT_EQ(log(), "");
}

TEST_F(GuiListBoxCtrlTest, KeysAndMouseUp)
{
    GuiListBoxCtrl* list = makeList("lbKeys", true, 2);
    Con::setVariable("$lbCommand", "0");
    list->setCommand("$lbCommand++;");
    GuiInputEvent key;
    key.keyCode = 21;
    // The key is only reported to script. The control deletes nothing itself, so both rows remain.
    EXPECT_TRUE(list->onKeyDown(key));
    EXPECT_EQ(log(), "onDeleteKey;");
    EXPECT_EQ(list->getItemCount(), 2);
    // Below the last row: no onMouseUp callback, but the command runs.
    Con::evaluateText("function lbKeys::onMouseUp(%this, %i, %c) { $lbLog = \"up \" @ %i; }");
    GuiInputEvent up;
    // A y of 90 would be row 5, and the list has two rows.
    up.mousePoint = Point2I(5, 18 * 5);
    list->onMouseUp(up);
    EXPECT_EQ(log(), "");
    up.mousePoint = Point2I(5, 20);
    list->onMouseUp(up);
    EXPECT_EQ(log(), "up 1");
    // Both releases ran the command, the one below the rows as well as the one on row 1.
    EXPECT_EQ(Con::getVariableText("$lbCommand"), std::string("2"));
}

TEST_F(GuiListBoxCtrlTest, MirroringFollowsTheSetAtEachDraw)
{
    Con::evaluateText("new SimSet(lbMirrorSet); new ScriptObject(lbMirrored); lbMirrorSet.add(lbMirrored);"
                      "lbMirrorSet.add(new ScriptObject());");
    GuiListBoxCtrl* list = makeList("lbMirror", true, 0);
    (void)list->insertItem(0, "script row");
    // Once a set is mirrored, its members replace the rows that script inserted, so "script row"
    // is gone after the draw and two rows remain, not three.
    list->setMirrorSet("lbMirrorSet");
    list->onRender(list->getPosition(), RectI(0, 0, 1024, 768));
    ASSERT_EQ(list->getItemCount(), 2);
    EXPECT_STREQ(list->getItemText(0), "lbMirrored");
    EXPECT_STREQ(list->getItemText(1), "(no name)");

    Con::evaluateText("lbMirrorSet.remove(lbMirrored);");
    list->onRender(list->getPosition(), RectI(0, 0, 1024, 768));
    ASSERT_EQ(list->getItemCount(), 1);
    EXPECT_STREQ(list->getItemText(0), "(no name)");

    // A filter method keeps an object out.
    Con::evaluateText("lbMirrorSet.add(lbMirrored); function lbMirror::isObjectMirrored(%this, %id) "
                      "{ return %id != lbMirrored.getId(); }");
    // Brings the rows up to date without a draw. The set has two members again, but the filter
    // rejects the named one.
    list->refreshMirror();
    ASSERT_EQ(list->getItemCount(), 1);
    EXPECT_STREQ(list->getItemText(0), "(no name)");
}

TEST_F(GuiListBoxCtrlTest, MirrorScriptsThatChangeTheListEndSafely)
{
    Con::evaluateText(
        "new SimSet(lbChurnSet); for (%i = 0; %i < 4; %i++) lbChurnSet.add(new ScriptObject());");
    GuiListBoxCtrl* list = makeList("lbChurn", true, 0);
    list->setMirrorSet("lbChurnSet");
    list->refreshMirror();
    ASSERT_EQ(list->getItemCount(), 4);
    // Naming clears the list and deletes members as it goes.
    Con::evaluateText(
        "lbChurn.makeNameCallback = \"lbChurn.clearItems(); "
        "if (lbChurnSet.getCount() > 1) lbChurnSet.getObject(0).delete(); return \\\"n\\\";\";");
    // The callback empties the list while it is being filled and shrinks the set until one member
    // is left. The second refresh runs the same script on the set the first one left behind.
    list->refreshMirror();
    list->refreshMirror();
    // How many rows survive is left open; the checks are that there are no more than the original
    // four and that each carries the callback's text.
    EXPECT_LE(list->getItemCount(), 4);
    for (std::int32_t i = 0; i < list->getItemCount(); ++i)
        EXPECT_STREQ(list->getItemText(i), "n");
    // The naming script sees the list and the object.
    Con::evaluateText("lbChurn.makeNameCallback = \"return $ThisControl.getName() @ \\\"/\\\" @ "
                      "($ThisObject == lbChurnSet.getObject(0));\";");
    // Emptying the list first means that the row checked below was named by the new callback.
    list->clearItems();
    list->refreshMirror();
    ASSERT_GT(list->getItemCount(), 0);
    // The part after the slash is the result of the comparison: 1 because the first row stands for
    // the set's first member.
    EXPECT_STREQ(list->getItemText(0), "lbChurn/1");
    // The current control is set only while the naming script runs and must be cleared afterwards.
    EXPECT_EQ(GuiControl::getThisControl(), nullptr);
    // Naming a non-set does nothing.
    list->setMirrorSet("lbChurn");
    list->refreshMirror();
}
