// The text list's class record, fields, callbacks and script methods. Each
// method row below is both the script method and the host's export
// fnGuiTextListCtrl_<method>, with one body.
#include <cstdint>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gui/controls/guiTextListCtrl.h"
#include "gui/core/guiExportCall.h"

// Ties the text list to the engine's type system and to script. The class record, the typed
// reference and the type info describe the class, and registerFields binds four of its members by
// offset. Calls from script run inward: a row of the method table at the end names a textList
// function, which hands a lambda to guiExportCall when there is an answer and to guiExportDo when
// there is none, and the lambda works on the list. Events run outward: callOnSelect and
// callOnDeleteKey raise the callback objects. The textList functions keep no state of their own;
// rows and selection live in the control.
ConcreteClassRep<GuiTextListCtrl> GuiTextListCtrl::sClassRep("GuiTextListCtrl", "TypeGuiTextListCtrl",
                                                             &GuiArrayCtrl::sClassRep, "Gui Lists",
                                                             "A control that displays text in tabular form.");
// The -1 is a constant initialiser, in place before any start-up constructor runs, so a value that
// the object below stores through this address cannot be overwritten by it later.
std::int32_t TypeGuiTextListCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiTextListCtrl> gTypeGuiTextListCtrlRef(&TypeGuiTextListCtrlRef,
                                                                     "TypeGuiTextListCtrlRef");

const EngineTypeInfo* GuiTextListCtrl::staticGetType()
{
    // Built on the first call rather than at start-up. Its last argument calls the parent's
    // staticGetType(), so the parent's type info exists before this one whatever order the source
    // files are initialised in. Later calls answer the same address, so types can be compared by
    // pointer.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiTextListCtrl, _Private::_ConcreteClassBase<GuiTextListCtrl>>>
        sType("GuiTextListCtrl", &EngineExportScope::root(),
              "@brief GUI control that displays a list of text. Text items in the list can be individually "
              "selected.",
              GuiArrayCtrl::staticGetType());
    return &*sType;
}

void GuiTextListCtrl::registerFields()
{
    using C = GuiTextListCtrl;
    // Bound by offset straight to mColumns, so a write through the field need not pass through
    // setColumns; code that depends on the columns cannot count on that method having run.
    addTypedField("columns", TypeS32Vector, fieldOffset(&C::mColumns),
                  "A vector of column offsets.  The number of values determines the number of columns in the "
                  "table.\n");
    addTypedField(
        "columnsAlignment", TypeS32Vector, fieldOffset(&C::mColumnsAlignment),
        "A vector of column alignments. 0 - left(default), 1 - right, 2 - center, 3 - top, 4 - bottom "
        ".\n");
    addTypedField("fitParentWidth", TypeBool, fieldOffset(&C::mFitParentWidth),
                  "If true, the width of this control will match the width of its parent.\n");
    addTypedField("clipColumnText", TypeBool, fieldOffset(&C::mClipColumnText),
                  "If true, text exceeding a column's given width will get clipped.\n");
    // The parent's fields come after the list's own. Moving this call changes the order of
    // registration.
    Parent::registerFields();
}

// The types closing this declaration, an integer and a String, are the ones callOnSelect hands to
// raise; change the two places together.
ENGINE_CALLBACK(
    GuiTextListCtrl, onSelect, void, "virtual void onSelect(S32 cellid, const char* text)",
    "Called whenever an item in the list is selected.\n\n@param cellid The ID of the cell that was "
    "selected\n@param text The text in the selected cel\n",
    std::int32_t, String);
ENGINE_CALLBACK(
    GuiTextListCtrl, onDeleteKey, void, "virtual void onDeleteKey( S32 id )",
    "Called when the delete key has been pressed.\n\n@param id Id of the selected item in the list\n",
    std::int32_t);

// Virtual, so a derived list can answer a selection in C++. An override that does not call this
// version leaves the script's onSelect unraised.
void GuiTextListCtrl::callOnSelect(std::int32_t id, const char* text)
{
    // A null text goes out as an empty string, so a handler gets two arguments either way and no
    // String is built from a null pointer.
    GuiTextListCtrl_onSelect_callback.raise(this, id, String(text ? text : ""));
}

void GuiTextListCtrl::callOnDeleteKey(std::int32_t id)
{
    GuiTextListCtrl_onDeleteKey_callback.raise(this, id);
}

namespace
{
using List = GuiTextListCtrl;

// Only an index of exactly -1 takes the addEntry path; other values, negative ones included, go to
// insertEntry. Both are virtual, so a derived list that overrides one of them is reached from
// script as well.
std::int32_t textListAddRow(List* self, std::int32_t id, String text, std::int32_t index)
{
    return guiExportCall(self, 0,
                         [&](List& c)
                         {
                             // Read before the row goes in, because the old count is the number an
                             // appended row gets: with 5 rows (0 to 4) the new one is row 5. For
                             // an insertion the answer is still the old count: index 2 in the same
                             // list puts the row at 2 and answers 5.
                             const std::int32_t before = c.rowCount();
                             if (index == -1)
                                 c.addEntry(id, text.c_str());
                             else
                                 c.insertEntry(id, text.c_str(), index);
                             return before;
                         });
}

void textListSetRowById(List* self, std::int32_t id, String text)
{
    guiExportDo(self, [&](List& c) { c.setEntry(id, text.c_str()); });
}

void textListRemoveRow(List* self, std::int32_t index)
{
    guiExportDo(self, [&](List& c) { c.removeEntryByIndex(index); });
}

void textListRemoveRowById(List* self, std::int32_t id)
{
    guiExportDo(self, [&](List& c) { c.removeEntry(id); });
}

void textListClear(List* self)
{
    guiExportDo(self, [](List& c) { c.clear(); });
}

std::int32_t textListRowCount(List* self)
{
    return guiExportCall(self, 0, [](List& c) { return c.rowCount(); });
}

// Answers -1 for a row outside the list. Ids are the caller's own numbers, so a row stored with id
// -1 gives the same answer; compare the index with rowCount to tell the two apart.
std::int32_t textListGetRowId(List* self, std::int32_t index)
{
    return guiExportCall(self, -1,
                         [&](List& c)
                         {
                             const List::Entry* entry = c.row(index);
                             return entry ? entry->id : -1;
                         });
}

// An empty answer means either a row outside the list or a row whose text is empty.
String textListGetRowText(List* self, std::int32_t index)
{
    return guiExportCall(self, String(),
                         [&](List& c)
                         {
                             const List::Entry* entry = c.row(index);
                             return entry ? String(entry->text.c_str()) : String();
                         });
}

String textListGetRowTextById(List* self, std::int32_t id)
{
    return guiExportCall(self, String(),
                         [&](List& c)
                         {
                             // An unknown id needs no test of its own: findEntryById answers -1,
                             // row(-1) answers null, and the line below turns that into an empty
                             // string.
                             const List::Entry* entry = c.row(c.findEntryById(id));
                             return entry ? String(entry->text.c_str()) : String();
                         });
}

// The answer is a position, not a lasting key: adding, removing or sorting rows can change it,
// while the id stays with its row. Look it up again after such a change.
std::int32_t textListGetRowNumById(List* self, std::int32_t id)
{
    return guiExportCall(self, -1, [&](List& c) { return c.findEntryById(id); });
}

std::int32_t textListFindTextIndex(List* self, String needle)
{
    return guiExportCall(self, -1, [&](List& c) { return c.findEntryByText(needle.c_str()); });
}

std::int32_t textListGetSelectedId(List* self)
{
    return guiExportCall(self, -1, [](List& c) { return c.getSelectedId(); });
}

std::int32_t textListGetSelectedRow(List* self)
{
    return guiExportCall(self, -1, [](List& c) { return c.getSelectedRow(); });
}

// The list is laid out one cell wide, so the column is 0 and the row alone picks the cell. Passing
// -1 does not deselect: it makes the cell (0, -1), which is a row outside the list and is refused,
// not the (-1, -1) that clears. The result is dropped, so a script learns of a refusal, such as
// for an inactive row, only by reading the selection back.
void textListSetSelectedRow(List* self, std::int32_t rowNum)
{
    guiExportDo(self, [&](List& c) { (void)c.selectCell(Point2I(0, rowNum)); });
}

void textListSetSelectedById(List* self, std::int32_t id)
{
    guiExportDo(self,
                [&](List& c)
                {
                    const std::int32_t index = c.findEntryById(id);
                    // An id that is not in the list ends here and the present selection stays. A
                    // found row can still be refused by selectCell when it is inactive.
                    if (index >= 0)
                        (void)c.selectCell(Point2I(0, index));
                });
}

// Both coordinates have to be -1, the one cell that selectCell takes as a request to clear.
void textListClearSelection(List* self)
{
    guiExportDo(self, [](List& c) { (void)c.selectCell(Point2I(-1, -1)); });
}

// The row number goes to scrollToCell as given, with no range test here. The selection is not
// touched.
void textListScrollVisible(List* self, std::int32_t rowNum)
{
    guiExportDo(self, [&](List& c) { c.scrollToCell(Point2I(0, rowNum)); });
}

void textListSort(List* self, std::int32_t columnId, bool increasing)
{
    guiExportDo(self, [&](List& c) { c.sort(columnId, increasing); });
}

// Differs from textListSort in how a field is read. Fields "abc", "-1" and "2" sort upwards as
// "-1", "abc", "2", since text that is no number counts as 0. Large whole numbers can tie:
// 16777216 and 16777217 are the same value as a float.
void textListSortNumerical(List* self, std::int32_t columnId, bool increasing)
{
    guiExportDo(self, [&](List& c) { c.sortNumerical(columnId, increasing); });
}

void textListSetRowActive(List* self, std::int32_t rowNum, bool active)
{
    guiExportDo(self, [&](List& c) { c.setEntryActive(rowNum, active); });
}

bool textListIsRowActive(List* self, std::int32_t rowNum)
{
    return guiExportCall(self, false, [&](List& c) { return c.isEntryActive(rowNum); });
}
} // namespace

// clang-format off
ENGINE_EXPORT_CREATE(GuiTextListCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiTextListCtrl);
// The three values at the end line up with id, text and index. The last one, -1, is the index for
// which textListAddRow appends, so the two have to stay in step.
ENGINE_SCRIPT_METHOD_HEADED(GuiTextListCtrl, addRow, textListAddRow, "virtual S32 addRow(S32 id, const char* text, S32 index)", "Adds a new row at end of the list with the defined id and text.\nIf index is used, then the new row is inserted at the row location of 'index'.\n@return Returns the row index of the new row. If 'index' was defined, then this just returns the number of rows in the list.\n", 0, "", -1);
ENGINE_SCRIPT_METHOD_HEADED(GuiTextListCtrl, setRowById, textListSetRowById, "virtual void setRowById(S32 id, const char* text)", "Sets the text at the defined id.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTextListCtrl, removeRow, textListRemoveRow, "virtual void removeRow(S32 index)", "Remove a row from the table, based on its index.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTextListCtrl, removeRowById, textListRemoveRowById, "virtual void removeRowById(S32 id)", "Remove row with the specified id.\n");
// The METHOD0 form goes with functions that take nothing but the list; a function that gains a
// parameter needs the other form.
ENGINE_SCRIPT_METHOD0_HEADED(GuiTextListCtrl, clear, textListClear, "virtual void clear()", "Clear the list.\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiTextListCtrl, rowCount, textListRowCount, "virtual S32 rowCount()", "Get the number of rows.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTextListCtrl, getRowId, textListGetRowId, "virtual S32 getRowId(S32 index)", "Get the row ID for an index.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTextListCtrl, getRowText, textListGetRowText, "virtual const char* getRowText(S32 index)", "Get the text of the row with the specified index.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTextListCtrl, getRowTextById, textListGetRowTextById, "virtual const char* getRowTextById(S32 id)", "Get the text of a row with the specified id.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTextListCtrl, getRowNumById, textListGetRowNumById, "virtual S32 getRowNumById(S32 id)", "Get the row number for a specified id.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTextListCtrl, findTextIndex, textListFindTextIndex, "virtual S32 findTextIndex(const char* needle)", "Find needle in the list, and return the row number it was found in.\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiTextListCtrl, getSelectedId, textListGetSelectedId, "virtual S32 getSelectedId()", "Get the ID of the currently selected item.\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiTextListCtrl, getSelectedRow, textListGetSelectedRow, "virtual S32 getSelectedRow()", "Returns the selected row index (not the row ID).\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTextListCtrl, setSelectedRow, textListSetSelectedRow, "virtual void setSelectedRow(S32 rowNum)", "Selects the specified row.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTextListCtrl, setSelectedById, textListSetSelectedById, "virtual void setSelectedById(S32 id)", "Finds the specified entry by id, then marks its row as selected.\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiTextListCtrl, clearSelection, textListClearSelection, "virtual void clearSelection()", "Set the selection to nothing.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTextListCtrl, scrollVisible, textListScrollVisible, "virtual void scrollVisible(S32 rowNum)", "Scroll so the specified row is visible\n");
// The closing true stands for increasing, the last parameter, and matches the default of the C++
// sort.
ENGINE_SCRIPT_METHOD_HEADED(GuiTextListCtrl, sort, textListSort, "virtual void sort( S32 columnId, bool increasing )", "Performs a standard (alphabetical) sort on the values in the specified column.\n@param increasing If false, sort will be performed in reverse.\n", true);
ENGINE_SCRIPT_METHOD_HEADED(GuiTextListCtrl, sortNumerical, textListSortNumerical, "virtual void sortNumerical(S32 columnID, bool increasing)", "Perform a numerical sort on the values in the specified column.\n@param increasing If false, sort will be performed in reverse.\n", true);
ENGINE_SCRIPT_METHOD_HEADED(GuiTextListCtrl, setRowActive, textListSetRowActive, "virtual void setRowActive(S32 rowNum, bool active)", "Mark a specified row as active/not.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTextListCtrl, isRowActive, textListIsRowActive, "virtual bool isRowActive(S32 rowNum)", "Check if the specified row is currently active or not.\n");
// clang-format on
