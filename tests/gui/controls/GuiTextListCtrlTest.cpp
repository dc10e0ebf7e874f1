/*
 * Exercises the text list through script calls, direct C++ calls, input events and exported
 * functions, and checks rows, selection, sorting, drawing and measured width. Rows are
 * tab-separated texts with an id, and the methods differ in whether they take the id or the row
 * index. Drawing tests call renderCell() and inspect what a recording device noted. Widths follow
 * from the test font, whose glyphs are 7 pixels wide, plus 8 pixels of margin.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/engine/engineAPI.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/controls/guiTextListCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/guiScreenTest.h"
#include "support/exportedFunction.h"
#include "support/gfxDrawText.h"
#include "support/logCapture.h"

namespace
{
// Notes every clip rectangle a drawing sets.
class TextListClipDevice : public test::GFXRecordingDevice
{
public:
    // Notes the rectangle and still passes it on, so the base device's current clip rectangle
    // stays right for code that saves and restores it.
    void setClipRect(const RectI& rect) override
    {
        clips.push_back(rect);
        test::GFXRecordingDevice::setClipRect(rect);
    }
    std::vector<RectI> clips;
};

class GuiTextListCtrlTest : public test::GuiScreenTest
{
protected:
    // The base fixture receives the device as its own, and the cast in the body is valid because
    // this constructor is the one that made it.
    GuiTextListCtrlTest() : test::GuiScreenTest(new TextListClipDevice)
    {
        mClipDevice = static_cast<TextListClipDevice*>(mDevice);
    }
    TextListClipDevice* mClipDevice = nullptr;
    GuiTextListCtrl* list(const char* name, const std::string& fields = "")
    {
        return onScreen<GuiTextListCtrl>(name,
                                         "new GuiTextListCtrl(" + std::string(name) + ") {" + fields + "};");
    }
    // Reads the rows in index order, so a comparison checks both the contents and the placement.
    static std::vector<std::string> texts(const GuiTextListCtrl& l)
    {
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < l.rowCount(); ++i)
            out.push_back(l.row(i)->text);
        return out;
    }
    // Hands back the script's return value as text, which is why numbers are compared with strings
    // in these tests.
    static std::string eval(const std::string& script) { return Con::evaluateText(script.c_str()).getText(); }
    static GuiInputEvent at(Point2I point, std::uint8_t clicks = 1)
    {
        GuiInputEvent e;
        e.mousePoint = point;
        e.mouseClickCount = clicks;
        return e;
    }
    static GuiInputEvent key(std::uint32_t code)
    {
        GuiInputEvent e;
        e.keyCode = code;
        return e;
    }
};

// Global because the hook is a plain function pointer with no room for a context argument; a test
// clears it before installing the hook.
std::string gTextListHookLog;
void noteTextListSelect(GuiTextListCtrl*, std::int32_t id, const char* text)
{
    gTextListHookLog += std::to_string(id) + ":" + text + ";";
}
} // namespace

// Installs a host function for the selection callback; the host test passes null afterwards to
// take it out again.
extern "C" void set_cbGuiTextListCtrl_onSelect(void (*hook)(GuiTextListCtrl*, std::int32_t, const char*));

TEST_F(GuiTextListCtrlTest, AddRowAnswersTheCountBeforeAndPlacesByIndex)
{
    GuiTextListCtrl* l = list("tlAdd");
    EXPECT_EQ(eval("return tlAdd.addRow(5, \"five\");"), "0");
    // The answer is the row count before the call, not the new row's place: this row goes to index
    // 0 and the call still answers 1.
    EXPECT_EQ(eval("return tlAdd.addRow(6, \"six\", 0);"), "1");
    EXPECT_EQ(eval("return tlAdd.addRow(7, \"seven\", 99);"), "2");
    // Any negative index appends rather than writing outside the rows.
    EXPECT_EQ(eval("return tlAdd.addRow(8, \"eight\", -5);"), "3");
    // The rows grow as five; six, five; six, five, seven; and then eight at the end.
    EXPECT_EQ(texts(*l), (std::vector<std::string>{"six", "five", "seven", "eight"}));
    EXPECT_EQ(l->getGridSize(), Point2I(1, 4));
    EXPECT_EQ(eval("return tlAdd.getRowNumById(7);"), "2");
    EXPECT_EQ(eval("return tlAdd.getRowTextById(8);"), "eight");
    EXPECT_EQ(eval("tlAdd.setRowById(5, \"FIVE\"); return tlAdd.getRowText(1);"), "FIVE");
    // An unknown id is not refused: setting row 42 adds it, so four rows become five.
    EXPECT_EQ(eval("tlAdd.setRowById(42, \"new\"); return tlAdd.rowCount();"), "5");
}

TEST_F(GuiTextListCtrlTest, OutOfRangeRowsAndIdsAreRefusedSilently)
{
    GuiTextListCtrl* l = list("tlRange");
    eval("tlRange.addRow(1, \"a\"); tlRange.addRow(2, \"b\"); tlRange.setSelectedRow(1);");
    // Capturing starts after the rows are made, so the check for an empty log covers the refused
    // calls alone.
    test::LogCapture captured;
    // Two rows with ids 1 and 2 exist and row 1 is selected. Refused lookups answer -1, 0 or empty
    // text; refused changes must leave two rows and the selection at 1. The smallest 32-bit
    // integer is tried as an index too.
    const struct
    {
        const char* script;
        const char* answer;
    } cases[] = {
        {"return tlRange.getRowId(-1);", "-1"},
        {"return tlRange.getRowId(2);", "-1"},
        {"return tlRange.getRowText(2);", ""},
        {"return tlRange.getRowText(-2147483648);", ""},
        {"return tlRange.getRowTextById(9);", ""},
        {"return tlRange.getRowNumById(9);", "-1"},
        {"return tlRange.isRowActive(9);", "0"},
        {"tlRange.removeRow(-1); return tlRange.rowCount();", "2"},
        {"tlRange.removeRow(2); return tlRange.rowCount();", "2"},
        {"tlRange.setSelectedRow(7); return tlRange.getSelectedRow();", "1"},
        {"tlRange.setSelectedById(9); return tlRange.getSelectedRow();", "1"},
        {"tlRange.removeRowById(9); return tlRange.rowCount();", "2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.script), c.answer) << c.script;
    EXPECT_TRUE(captured.lines().empty());
    // Removing any row clears the selection.
    eval("tlRange.removeRow(0);");
    // The selected row was index 1, not the removed one, and yet the selection is dropped instead
    // of following its row to index 0.
    EXPECT_EQ(l->getSelectedRow(), -1);
}

TEST_F(GuiTextListCtrlTest, SortsByNaturalOrderAndByNumber)
{
    GuiTextListCtrl* l = list("tlSort");
    // Natural order compares digit runs as numbers and ignores case, so a9 comes before a10 and A1
    // before both. For sort(2) the whole text decides; sorting by the last field would have put
    // the c row first. Of the numeric keys, nan and 0x10 both read 0 and keep their given order,
    // between -3 and 5. The accented text sorts ahead of the ASCII letters.
    const struct
    {
        std::vector<std::string> rows;
        const char* call;
        std::vector<std::string> expected;
    } cases[] = {
        {{"b", "a10", "a9", "A1"}, "tlSort.sort(0);", {"A1", "a9", "a10", "b"}},
        {{"b", "a10", "a9", "A1"}, "tlSort.sort(0, false);", {"b", "a10", "a9", "A1"}},
        {{"x\t10", "y\t9.5", "z\tabc"}, "tlSort.sortNumerical(1);", {"z\tabc", "y\t9.5", "x\t10"}},
        // Column 3 of two-field rows: the whole text is the key; a trailing tab adds no field.
        {{"b\tz", "a\ty\t", "c\tx"}, "tlSort.sort(2);", {"a\ty\t", "b\tz", "c\tx"}},
        {{"b\t2", "a\t1"}, "tlSort.sort(3);", {"a\t1", "b\t2"}},
        // Keys that are no decimal number read 0.
        {{"1e2", "nan", "0x10", "-3", " 5"}, "tlSort.sortNumerical(0);", {"-3", "nan", "0x10", " 5", "1e2"}},
        {{"only"}, "tlSort.sort(0, false);", {"only"}},
        {{"\xC3\xA9t\xC3\xA9", "zoo", "abc"}, "tlSort.sort(0);", {"\xC3\xA9t\xC3\xA9", "abc", "zoo"}},
    };
    for (const auto& c : cases)
    {
        // Each case starts from an empty list, and a row's id is its place before sorting.
        l->clear();
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            l->addEntry(static_cast<std::int32_t>(i), c.rows[i].c_str());
        eval(c.call);
        EXPECT_EQ(texts(*l), c.expected) << c.call;
    }
}

TEST_F(GuiTextListCtrlTest, ArrowKeysMoveTheRowWithoutSelectingAndDeleteReportsIt)
{
    GuiTextListCtrl* l = list("tlKeys");
    eval("tlKeys.addRow(10, \"a\"); tlKeys.addRow(11, \"b\");"
         "$tlKeysLog = \"\";"
         "function tlKeys::onSelect(%this, %id, %text) { $tlKeysLog = $tlKeysLog @ \"select \" @ %id @ "
         "\";\"; }"
         "function tlKeys::onDeleteKey(%this, %id) { $tlKeysLog = $tlKeysLog @ \"delete \" @ %id @ \";\"; }");
    // With nothing selected, the first press of this key lands on row 0.
    ASSERT_TRUE(l->onKeyDown(key(18)));
    EXPECT_EQ(l->getSelectedRow(), 0);
    // The keys set only the row and leave the column at -1, which goes with onSelect staying
    // silent.
    EXPECT_EQ(l->getSelectedCell().x, -1);
    EXPECT_EQ(eval("return tlKeys.getSelectedId();"), "10");
    EXPECT_TRUE(l->onKeyDown(key(21)));
    // The list only reports the key with the row's id and leaves the removal to the script; the
    // row is still there, as the next move to row 1 shows.
    EXPECT_EQ(std::string(Con::getVariableText("$tlKeysLog")), "delete 10;");
    EXPECT_TRUE(l->onKeyDown(key(13)));
    EXPECT_EQ(l->getSelectedRow(), 1);
    EXPECT_TRUE(l->onKeyDown(key(18)));
    // At the last row the key is still handled, but the selection stays where it is and does not
    // wrap round.
    EXPECT_EQ(l->getSelectedRow(), 1);
    EXPECT_TRUE(l->onKeyDown(key(14)));
    EXPECT_EQ(l->getSelectedRow(), 0);
    EXPECT_EQ(std::string(Con::getVariableText("$tlKeysLog")), "delete 10;");
}

TEST_F(GuiTextListCtrlTest, MouseReleaseSelectsActiveRowsOnly)
{
    GuiTextListCtrl* l = list("tlMouse", "position = \"0 0\";");
    // setRowActive() takes an id, so 2 means the second row, while setSelectedRow() further down
    // takes an index.
    eval("tlMouse.addRow(1, \"a\"); tlMouse.addRow(2, \"b\"); tlMouse.setRowActive(2, false);"
         "$tlMouseLog = \"\";"
         "function tlMouse::onSelect(%this, %id, %text) { $tlMouseLog = $tlMouseLog @ %id @ \" \" @ %text @ "
         "\";\"; }");
    const std::int32_t h = l->getCellSize().y;
    ASSERT_EQ(h, 18);
    // A y of 18 + 3 = 21 falls in the second row, which is inactive, so neither the selection nor
    // the log changes.
    l->onMouseUp(at(Point2I(5, h + 3)));
    EXPECT_EQ(l->getSelectedRow(), -1);
    EXPECT_EQ(std::string(Con::getVariableText("$tlMouseLog")), "");
    l->onMouseUp(at(Point2I(5, 3)));
    l->onMouseUp(at(Point2I(5, 3)));
    EXPECT_EQ(l->getSelectedRow(), 0);
    // Releasing on a row that is already selected calls onSelect again, hence two entries for the
    // same row.
    EXPECT_EQ(std::string(Con::getVariableText("$tlMouseLog")), "1 a;1 a;");
    // The script cannot select the inactive row either; deactivating the
    // selected row clears the selection.
    eval("tlMouse.setSelectedRow(1);");
    EXPECT_EQ(l->getSelectedRow(), 0);
    eval("tlMouse.setRowActive(1, false);");
    EXPECT_EQ(l->getSelectedRow(), -1);
}

TEST_F(GuiTextListCtrlTest, FindTextIndexMatchesWholeTextsIgnoringCase)
{
    list("tlFind");
    eval("tlFind.addRow(1, \"abc\"); tlFind.addRow(2, \"abc\txy\"); tlFind.addRow(3, \"abc\tx\");");
    // Rows 0 and 1 share the beginning "abc" but are not equal to the sought text as a whole, so
    // index 2 is the answer.
    EXPECT_EQ(eval("return tlFind.findTextIndex(\"ABC\tX\");"), "2");
    EXPECT_EQ(eval("return tlFind.findTextIndex(\"ab\");"), "-1");
    // setValue() uses the same matching to choose the row it selects.
    EXPECT_EQ(eval("tlFind.setValue(\"ABC\"); return tlFind.getSelectedRow();"), "0");
}

TEST_F(GuiTextListCtrlTest, ColumnsPlaceHideAndClipFields)
{
    GuiTextListCtrl* l = list("tlCols", "columns = \"0 -1 100\"; fitParentWidth = false;");
    l->addEntry(1, "aa\tbb\tcc");
    // Remembers how much was drawn so far, so that only the next call's output is compared.
    const std::size_t before = mDevice->draws.size();
    l->renderCell(Point2I(10, 20), Point2I(0, 0), false, false);
    // An offset of -1 hides its field, so bb is missing. The others start at the cell's x plus 4
    // plus the offset: 10 + 4 + 0 = 14 and 10 + 4 + 100 = 114.
    EXPECT_EQ(test::drawsText(*mDevice, before), "text 2 at 14,20 200,10,20\ntext 2 at 114,20 200,10,20\n");
    // Widest row: 100 + two glyphs, plus 8.
    EXPECT_EQ(l->getCellSize().x, 8 + 100 + 14);

    eval("tlCols.columns = \"0 100\"; tlCols.clipColumnText = true;");
    const RectI full(0, 0, 1024, 768);
    mDevice->setClipRect(full);
    // The rectangle is read back from the device, as that is the one renderCell() must restore
    // after clipping.
    const RectI saved = mDevice->getClipRect();
    mClipDevice->clips.clear();
    l->renderCell(Point2I(0, 0), Point2I(0, 0), false, false);
    // Column 0 is cut 4 pixels before column 1's text starts at 104.
    ASSERT_EQ(mClipDevice->clips.size(), 2u);
    // From x 4, a width of 96 ends at 100. The last column has no neighbour to run into, so it
    // sets no clip, and the second noted rectangle is only the restore.
    EXPECT_EQ(mClipDevice->clips[0], RectI(4, 0, 96, 18));
    EXPECT_EQ(mClipDevice->clips[1], saved);
    // A next offset closer than 5 leaves the text unclipped.
    eval("tlCols.columns = \"0 4\";");
    mClipDevice->clips.clear();
    l->renderCell(Point2I(0, 0), Point2I(0, 0), false, false);
    EXPECT_TRUE(mClipDevice->clips.empty());

    // Columns that are no numbers read as what the list type makes of them.
    for (const char* text : {"abc", "1 x 3", ""})
    {
        // Set directly on the field rather than by script. There is nothing to compare; the loop
        // only requires that drawing gets through such values.
        l->setDataField(StringTable::get().insert("columns"), nullptr, text);
        l->renderCell(Point2I(0, 0), Point2I(0, 0), false, false);
    }
}

TEST_F(GuiTextListCtrlTest, EmptyColumnsDrawNothingAndMeasureOnePixel)
{
    GuiTextListCtrl* l = list("tlEmpty", "columns = \"\"; fitParentWidth = false;");
    EXPECT_EQ(l->getColumns().size(), 0u);
    l->addEntry(1, "long text here");
    // With no columns the text counts as 1 pixel, plus the margin of 8, however long it is.
    EXPECT_EQ(l->getCellSize().x, 9);
    const std::size_t before = mDevice->draws.size();
    l->renderCell(Point2I(0, 0), Point2I(0, 0), false, false);
    EXPECT_EQ(test::drawsText(*mDevice, before), "");
}

TEST_F(GuiTextListCtrlTest, FitParentWidthTakesTheScrollControlsContentWidth)
{
    Con::evaluateText("new GuiScrollCtrl(tlScroll) { extent = \"200 100\"; hScrollBar = \"alwaysOff\"; "
                      "vScrollBar = \"alwaysOff\"; new GuiTextListCtrl(tlFit) {}; };");
    auto* scroll = object<GuiScrollCtrl>("tlScroll");
    ASSERT_NE(scroll, nullptr);
    mCanvas->addObject(scroll);
    auto* l = object<GuiTextListCtrl>("tlFit");
    // A hundred glyphs would measure 8 + 100 * 7 = 708, far wider than the scroll control, so the
    // equality holds only if the text is left out of the width.
    l->addEntry(1, std::string(100, 'x').c_str());
    EXPECT_EQ(l->getCellSize().x, scroll->getContentSize().x);
}

TEST_F(GuiTextListCtrlTest, SelectedRowsDrawInTheHighlightColours)
{
    GuiTextListCtrl* l = list("tlDraw");
    Con::evaluateText(
        "GuiDefaultProfile.fillColorHL = \"0 0 200\"; GuiDefaultProfile.borderColorHL = \"9 9 9\";"
        "GuiDefaultProfile.fontColorHL = \"250 250 0\"; GuiDefaultProfile.fontColorNA = \"90 90 90\";");
    l->addEntry(1, "a");
    l->addEntry(2, "b");
    // Inactive by id 2, which is the row at index 1 drawn further down.
    l->setEntryActive(2, false);
    std::size_t before = mDevice->draws.size();
    l->renderCell(Point2I(0, 0), Point2I(0, 0), true, false);
    const std::string selected = test::drawsText(*mDevice, before);
    EXPECT_NE(selected.find("0,0,200"), std::string::npos) << selected;
    EXPECT_NE(selected.find("text 1 at 4,0 250,250,0"), std::string::npos) << selected;
    before = mDevice->draws.size();
    l->renderCell(Point2I(0, 18), Point2I(0, 1), false, true);
    // The comparison is exact: an unselected inactive row draws its text in the disabled colour
    // and nothing else, with no fill or border.
    EXPECT_EQ(test::drawsText(*mDevice, before), "text 1 at 4,18 90,90,90\n");
}

TEST_F(GuiTextListCtrlTest, TheHostCallsThroughTheExportsAndHooksTheCallbacks)
{
    GuiTextListCtrl* l = list("tlHost");
    const test::MethodExport<std::int32_t(GuiTextListCtrl*, std::int32_t, const char16_t*, std::int32_t)>
        addRow("fnGuiTextListCtrl_addRow");
    ASSERT_NE(addRow, nullptr);
    for (const char* name : {"fnGuiTextListCtrl_create", "fnGuiTextListCtrl_staticGetType",
                             "fnGuiTextListCtrl_sort", "set_cbGuiTextListCtrl_onDeleteKey"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;
    {
        test::LogCapture captured;
        // Before the engine counts as initialized the call answers 0, the same as a successful
        // first call, so the row count and the error line are what tell them apart.
        EXPECT_EQ(addRow(l, 3, u"t\u00e9xt\tx", -1), 0);
        EXPECT_EQ(l->rowCount(), 0);
        EXPECT_TRUE(
            captured.contains(ConsoleLogEntry::Error,
                              "EngineAPI: Engine not initialized when calling GuiTextListCtrl::addRow"));
    }
    // The flag is global, so it is raised for this one call and lowered again at once.
    EngineAPI::setEngineInitialized(true);
    EXPECT_EQ(addRow(l, 3, u"t\u00e9xt\tx", -1), 0);
    EngineAPI::setEngineInitialized(false);
    ASSERT_EQ(l->rowCount(), 1);
    // The host passes UTF-16 and the list stores UTF-8, so the single accented character becomes
    // two bytes.
    EXPECT_EQ(l->row(0)->text, "t\xC3\xA9xt\tx");

    eval("$tlHostScript = 0; function tlHost::onSelect(%this, %id, %text) { $tlHostScript = 1; }");
    gTextListHookLog.clear();
    // While a hook is installed it takes the callback in place of the script method, which is why
    // $tlHostScript must stay 0. The hook is taken out before the checks so that it does not reach
    // later tests.
    set_cbGuiTextListCtrl_onSelect(&noteTextListSelect);
    eval("tlHost.setSelectedRow(0);");
    set_cbGuiTextListCtrl_onSelect(nullptr);
    EXPECT_EQ(gTextListHookLog, "3:t\xC3\xA9xt\tx;");
    EXPECT_EQ(std::string(Con::getVariableText("$tlHostScript")), "0");
}

TEST_F(GuiTextListCtrlTest, TheWidestRowFollowsRemovalsTextsAndColumns)
{
    GuiTextListCtrl* l = list("tlWidest", "fitParentWidth = false;");
    l->addEntry(1, "aaaa");
    l->addEntry(2, "aa");
    EXPECT_EQ(l->getCellSize().x, 8 + 4 * 7);
    l->removeEntryByIndex(0);
    // The width is not just a running maximum: taking out the widest row brings it down from 36 to
    // 22.
    EXPECT_EQ(l->getCellSize().x, 8 + 2 * 7);
    l->setEntry(2, "a\tbbb");
    // One column is shown by default, so the longer second field bbb is not measured.
    EXPECT_EQ(l->getCellSize().x, 8 + 1 * 7);
    eval("tlWidest.columns = \"0 50\";");
    l->addEntry(3, "c");
    // The widest row is not the new one but "a\tbbb", whose second field now starts at 50: 8 + 50
    // + 21 = 79.
    EXPECT_EQ(l->getCellSize().x, 8 + 50 + 3 * 7);
    l->insertEntry(4, "\t12345", 0);
    // An empty first field still leaves the second at its offset, so the row measures 8 + 50 + 35
    // = 93.
    EXPECT_EQ(l->getCellSize().x, 8 + 50 + 5 * 7);
    l->clear();
    // An empty list keeps a text width of 1, and the grid keeps its one column with zero rows.
    EXPECT_EQ(l->getCellSize().x, 9);
    EXPECT_EQ(l->getGridSize(), Point2I(1, 0));
}

TEST_F(GuiTextListCtrlTest, EveryScriptMethodIsAlsoAnExportWithItsBounds)
{
    list("tlBounds");
    for (const char* method :
         {"addRow",         "setRowById",    "removeRow",      "removeRowById",  "clear",
          "rowCount",       "getRowId",      "getRowText",     "getRowTextById", "getRowNumById",
          "findTextIndex",  "getSelectedId", "getSelectedRow", "setSelectedRow", "setSelectedById",
          "clearSelection", "scrollVisible", "sort",           "sortNumerical",  "setRowActive",
          "isRowActive"})
    {
        const std::string symbol = std::string("fnGuiTextListCtrl_") + method;
        // The symbol is only looked up and never called, so the placeholder signature does not
        // matter.
        EXPECT_NE(test::exportedFunction<void (*)()>(symbol.c_str()), nullptr) << symbol;
        EXPECT_EQ(eval(std::string("return tlBounds.isMethod(\"") + method + "\");"), "1") << method;
    }
    // Calls outside the bounds are refused and change nothing.
    test::LogCapture captured;
    // One argument too many refuses the whole call rather than dropping the extra one, so no row
    // appears. The two calls after it have too few arguments.
    eval("tlBounds.addRow(1, \"a\", 0, 9);");
    eval("tlBounds.setRowById(1);");
    eval("tlBounds.sort();");
    EXPECT_EQ(eval("return tlBounds.rowCount();"), "0");
    // Three refused calls must leave at least one log line each; the wording is left open.
    EXPECT_GE(captured.lines().size(), 3u);
}
