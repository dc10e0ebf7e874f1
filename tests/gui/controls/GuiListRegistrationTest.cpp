/*
 * These tests compare two tables, one of script methods and one of callbacks, with what the engine
 * has registered and exported for the text list and tree view controls. The table tests look up
 * records and symbols by names built from class and member, without calling the functions they
 * find. The remaining tests run scripts on live controls to see the argument bounds enforced and
 * the defaults applied, and read one method's header text. A change to a method's signature
 * therefore has to be matched in its table row, and for addRow in the header and default checks
 * too.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "gui/controls/guiTextListCtrl.h"
#include "gui/controls/guiTreeViewCtrl.h"
#include "gui/guiScreenTest.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
// One expected registration. For example, addRow with 2 and 5 accepts zero to three script
// arguments, because the object and the method name already count as two. Equal bounds such as 4
// and 4 mean exactly two arguments.
struct MethodBounds
{
    const char* className;
    const char* method;
    std::int32_t min;
    std::int32_t max;
};

// Argument bounds count the object and the method name; 0/0 takes any count.
const MethodBounds kListMethods[] = {
        {"GuiTextListCtrl", "getSelectedId", 0, 0},
        {"GuiTextListCtrl", "setSelectedById", 3, 3},
        {"GuiTextListCtrl", "setSelectedRow", 3, 3},
        {"GuiTextListCtrl", "getSelectedRow", 0, 0},
        {"GuiTextListCtrl", "clearSelection", 0, 0},
        {"GuiTextListCtrl", "addRow", 2, 5},
        {"GuiTextListCtrl", "setRowById", 4, 4},
        {"GuiTextListCtrl", "sort", 3, 4},
        {"GuiTextListCtrl", "sortNumerical", 3, 4},
        {"GuiTextListCtrl", "clear", 0, 0},
        {"GuiTextListCtrl", "rowCount", 0, 0},
        {"GuiTextListCtrl", "getRowId", 3, 3},
        {"GuiTextListCtrl", "getRowTextById", 3, 3},
        {"GuiTextListCtrl", "getRowNumById", 3, 3},
        {"GuiTextListCtrl", "getRowText", 3, 3},
        {"GuiTextListCtrl", "removeRowById", 3, 3},
        {"GuiTextListCtrl", "removeRow", 3, 3},
        {"GuiTextListCtrl", "scrollVisible", 3, 3},
        {"GuiTextListCtrl", "findTextIndex", 3, 3},
        {"GuiTextListCtrl", "setRowActive", 4, 4},
        {"GuiTextListCtrl", "isRowActive", 3, 3},
        {"GuiTreeViewCtrl", "findItemByName", 3, 3},
        {"GuiTreeViewCtrl", "findItemByValue", 3, 3},
        {"GuiTreeViewCtrl", "findChildItemByName", 4, 4},
        {"GuiTreeViewCtrl", "insertItem", 4, 8},
        {"GuiTreeViewCtrl", "insertObject", 4, 5},
        {"GuiTreeViewCtrl", "lockSelection", 2, 3},
        {"GuiTreeViewCtrl", "hideSelection", 2, 3},
        {"GuiTreeViewCtrl", "toggleLockSelection", 0, 0},
        {"GuiTreeViewCtrl", "toggleHideSelection", 0, 0},
        {"GuiTreeViewCtrl", "clearSelection", 0, 0},
        {"GuiTreeViewCtrl", "deleteSelection", 0, 0},
        {"GuiTreeViewCtrl", "addSelection", 3, 4},
        {"GuiTreeViewCtrl", "addChildSelectionByValue", 4, 4},
        {"GuiTreeViewCtrl", "removeSelection", 3, 3},
        {"GuiTreeViewCtrl", "removeChildSelectionByValue", 4, 4},
        {"GuiTreeViewCtrl", "selectItem", 3, 4},
        {"GuiTreeViewCtrl", "expandItem", 3, 4},
        {"GuiTreeViewCtrl", "markItem", 3, 4},
        {"GuiTreeViewCtrl", "scrollVisible", 3, 3},
        {"GuiTreeViewCtrl", "buildIconTable", 3, 3},
        {"GuiTreeViewCtrl", "cancelRename", 0, 0},
        {"GuiTreeViewCtrl", "onRenameValidate", 0, 0},
        {"GuiTreeViewCtrl", "showItemRenameCtrl", 3, 3},
        {"GuiTreeViewCtrl", "open", 3, 4},
        {"GuiTreeViewCtrl", "setItemTooltip", 4, 4},
        {"GuiTreeViewCtrl", "setItemImages", 5, 5},
        {"GuiTreeViewCtrl", "isParentItem", 3, 3},
        {"GuiTreeViewCtrl", "getItemText", 3, 3},
        {"GuiTreeViewCtrl", "getItemValue", 3, 3},
        {"GuiTreeViewCtrl", "editItem", 5, 5},
        {"GuiTreeViewCtrl", "removeItem", 3, 3},
        {"GuiTreeViewCtrl", "removeAllChildren", 3, 3},
        {"GuiTreeViewCtrl", "clear", 0, 0},
        {"GuiTreeViewCtrl", "getFirstRootItem", 0, 0},
        {"GuiTreeViewCtrl", "getChild", 3, 3},
        {"GuiTreeViewCtrl", "buildVisibleTree", 2, 3},
        {"GuiTreeViewCtrl", "getParentItem", 3, 3},
        {"GuiTreeViewCtrl", "getNextSibling", 3, 3},
        {"GuiTreeViewCtrl", "getPrevSibling", 3, 3},
        {"GuiTreeViewCtrl", "getItemCount", 0, 0},
        {"GuiTreeViewCtrl", "getSelectedItem", 2, 3},
        {"GuiTreeViewCtrl", "getSelectedObject", 2, 3},
        {"GuiTreeViewCtrl", "getSelectedObjectList", 0, 0},
        {"GuiTreeViewCtrl", "moveItemUp", 3, 3},
        {"GuiTreeViewCtrl", "getSelectedItemsCount", 0, 0},
        {"GuiTreeViewCtrl", "moveItemDown", 3, 3},
        {"GuiTreeViewCtrl", "getTextToRoot", 3, 4},
        {"GuiTreeViewCtrl", "getSelectedItemList", 0, 0},
        {"GuiTreeViewCtrl", "findItemByObjectId", 3, 3},
        {"GuiTreeViewCtrl", "scrollVisibleByObjectId", 3, 3},
        {"GuiTreeViewCtrl", "sort", 2, 6},
        {"GuiTreeViewCtrl", "setDebug", 2, 3},
        {"GuiTreeViewCtrl", "isItemSelected", 3, 3},
        {"GuiTreeViewCtrl", "getFilterText", 0, 0},
        {"GuiTreeViewCtrl", "setFilterText", 3, 3},
        {"GuiTreeViewCtrl", "clearFilterText", 0, 0},
};

// One expected callback. Both strings go unchanged into the symbol name, so their spelling and
// case must match the export exactly.
struct CallbackName
{
    const char* className;
    const char* callback;
};

// Text list and tree view can share a callback name, as with onSelect, so the class is part of
// each entry.
const CallbackName kListCallbacks[] = {
        {"GuiTextListCtrl", "onSelect"},
        {"GuiTextListCtrl", "onDeleteKey"},
        {"GuiTreeViewCtrl", "onDeleteObject"},
        {"GuiTreeViewCtrl", "isValidDragTarget"},
        {"GuiTreeViewCtrl", "onDefineIcons"},
        {"GuiTreeViewCtrl", "onAddGroupSelected"},
        {"GuiTreeViewCtrl", "onAddSelection"},
        {"GuiTreeViewCtrl", "onSelect"},
        {"GuiTreeViewCtrl", "onInspect"},
        {"GuiTreeViewCtrl", "onRemoveSelection"},
        {"GuiTreeViewCtrl", "onUnselect"},
        {"GuiTreeViewCtrl", "onDeleteSelection"},
        {"GuiTreeViewCtrl", "onObjectDeleteCompleted"},
        {"GuiTreeViewCtrl", "onKeyDown"},
        {"GuiTreeViewCtrl", "onMouseUp"},
        {"GuiTreeViewCtrl", "onMouseDragged"},
        {"GuiTreeViewCtrl", "onRightMouseDown"},
        {"GuiTreeViewCtrl", "onRightMouseUp"},
        {"GuiTreeViewCtrl", "onBeginReparenting"},
        {"GuiTreeViewCtrl", "onEndReparenting"},
        {"GuiTreeViewCtrl", "onReparent"},
        {"GuiTreeViewCtrl", "onDragDropped"},
        {"GuiTreeViewCtrl", "onAddMultipleSelectionBegin"},
        {"GuiTreeViewCtrl", "onAddMultipleSelectionEnd"},
        {"GuiTreeViewCtrl", "canRenameObject"},
        {"GuiTreeViewCtrl", "handleRenameObject"},
        {"GuiTreeViewCtrl", "onClearSelection"},
};

class GuiListRegistrationTest : public test::GuiScreenTest
{
protected:
    // Runs whole statements, so a caller that wants a value writes its own return. Calls made only
    // for their effect ignore the result.
    static std::string eval(const std::string& script) { return Con::evaluateText(script.c_str()).getText(); }
};
} // namespace

TEST_F(GuiListRegistrationTest, EveryMethodHasItsBoundsAndItsExport)
{
    for (const MethodBounds& row : kListMethods)
    {
        // Names the table row in the failure messages of this pass, since the bounds checks print
        // only numbers.
        SCOPED_TRACE(std::string(row.className) + "::" + row.method);
        const ConsoleConstructor* record = EngineAPI::findScriptBody(row.className, row.method);
        // Stops the whole test, because the lines below read through the pointer. Rows after a
        // missing method are not checked in that run.
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->mMinArgs, row.min);
        EXPECT_EQ(record->mMaxArgs, row.max);
        // Every script method carries its header: result, arguments, defaults.
        ASSERT_NE(record->mHeader, nullptr);
        EXPECT_NE(record->mHeader->mReturnType, nullptr);
        // For the first row this gives "fnGuiTextListCtrl_getSelectedId".
        const std::string symbol = std::string("fn") + row.className + "_" + row.method;
        // The lookup needs some function type, and since the result is only compared with null, it
        // does not have to be the real signature.
        EXPECT_NE(test::exportedFunction<void (*)()>(symbol.c_str()), nullptr) << symbol;
    }
    // These two exports are checked by symbol alone, as they have no row in the method table and
    // so no bounds to compare.
    for (const char* cls : {"GuiTextListCtrl", "GuiTreeViewCtrl"})
        for (const char* fn : {"create", "staticGetType"})
        {
            const std::string symbol = std::string("fn") + cls + "_" + fn;
            EXPECT_NE(test::exportedFunction<void (*)()>(symbol.c_str()), nullptr) << symbol;
        }
}

TEST_F(GuiListRegistrationTest, EveryCallbackHasASlotAndASetter)
{
    for (const CallbackName& row : kListCallbacks)
    {
        // The row for onInspect gives "cbGuiTreeViewCtrl_onInspect", and its setter is the same
        // name with "set_" in front.
        const std::string slot = std::string("cb") + row.className + "_" + row.callback;
        EXPECT_NE(test::exportedFunction<void (*)()>(slot.c_str()), nullptr) << slot;
        EXPECT_NE(test::exportedFunction<void (*)()>(("set_" + slot).c_str()), nullptr) << slot;
    }
}

TEST_F(GuiListRegistrationTest, CountsOutsideTheBoundsAreRefusedWithTheUsage)
{
    eval("new GuiTextListCtrl(regList) {}; new GuiTreeViewCtrl(regTree) {};");
    // Cases fall on both sides of the bounds. With the object and the method name counted,
    // insertItem(0) comes to 3, below its minimum of 4, and the call with seven arguments comes to
    // 9, above its maximum of 8. Bounds of 0/0 let rowCount take six arguments it has no use for,
    // and sort() just meets its minimum of 2.
    const struct
    {
        const char* script;
        bool refused;
    } cases[] = {
        {"regList.setSelectedById();", true},
        {"regList.setSelectedById(1, 2);", true},
        {"regList.setRowActive(0);", true},
        {"regTree.setItemImages(1, 2);", true},
        {"regTree.insertItem(0);", true},
        {"regTree.insertItem(0, \"a\", \"v\", \"i\", 1, 2, 3);", true},
        {"regList.rowCount(1, 2, 3, 4, 5, 6);", false},
        {"regTree.getItemCount(1, 2, 3);", false},
        {"regTree.sort();", false},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case starts with no lines, so the totals below belong to one
        // call.
        test::LogCapture captured;
        eval(c.script);
        // The two lines: the wrong count with the bounds, then the usage.
        std::size_t count = 0;
        std::size_t usage = 0;
        for (const test::LoggedLine& line : captured.lines())
        {
            // The comparison adds 1 for a matching line and 0 otherwise.
            count += line.text.find("wrong number of arguments") != std::string::npos;
            usage += line.text.find("usage:") != std::string::npos;
        }
        // A refusal must be reported exactly once, so a repeated message fails as well as a
        // missing one. An accepted call must log neither text.
        EXPECT_EQ(count, c.refused ? 1u : 0u) << c.script;
        EXPECT_EQ(usage, c.refused ? 1u : 0u) << c.script;
    }
}

TEST_F(GuiListRegistrationTest, DefaultsFillTheMissingArguments)
{
    // The first row is added with explicit values so that the defaults can be told apart from
    // them. The call without arguments returns 1, which shows that the default index appends after
    // row 0.
    eval("new GuiTextListCtrl(regDefaults) {}; regDefaults.addRow(5, \"five\");");
    EXPECT_EQ(eval("return regDefaults.addRow();"), "1");
    // The new row has id 0 and empty text, which gives "0:".
    EXPECT_EQ(eval("return regDefaults.getRowId(1) @ \":\" @ regDefaults.getRowText(1);"), "0:");

    eval("new GuiTreeViewCtrl(regSort) {};");
    // The id is kept as text because it is spliced into the scripts below.
    const std::string parent = eval("return regSort.insertItem(0, \"p\");");
    eval("regSort.insertItem(0, \"b\"); regSort.insertItem(0, \"B\"); regSort.insertItem(0, \"a\");");
    // The children go in as z, then y, so a sort that reached them would swap them and show up in
    // the last check.
    eval("regSort.insertItem(" + parent + ", \"z\"); regSort.insertItem(" + parent + ", \"y\");");
    // Leaving out the value gives the item an empty one. The call also adds x as the fifth root
    // item, which is why x appears in the order below.
    EXPECT_EQ(eval("return regSort.getItemValue(regSort.insertItem(0, \"x\"));"), "");
    eval("regSort.sort();");
    std::string order;
    // Walks the root items from sibling to sibling. Either 0 or -1 ends the walk, so the loop does
    // not depend on which of them means no item.
    for (std::string id = eval("return regSort.getFirstRootItem();"); id != "0" && id != "-1";
         id = eval("return regSort.getNextSibling(" + id + ");"))
        order += eval("return regSort.getItemText(" + id + ");") + " ";
    // Case-sensitive, parents not first, and the children left as they were.
    EXPECT_EQ(order, "B a b p x ");
    const std::string child = eval("return regSort.getChild(" + parent + ");");
    // The first child is still z, so sort() without arguments ordered the root level only.
    EXPECT_EQ(eval("return regSort.getItemText(" + child + ");"), "z");
}

TEST_F(GuiListRegistrationTest, AHeaderHoldsTheArgumentsAndTheirDefaults)
{
    const ConsoleConstructor* record = EngineAPI::findScriptBody("GuiTextListCtrl", "addRow");
    // Both pointers are asserted before use, since the comparisons below read through them.
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->mHeader, nullptr);
    EXPECT_STREQ(record->mHeader->mReturnType, "S32");
    // The texts are compared character by character, so spacing and type names count as well.
    // Arguments are listed without the object and the method name, which is why three stand here
    // against a maximum of 5.
    EXPECT_STREQ(record->mHeader->mArguments, "(S32 id, const char* text, S32 index)");
    // The defaults stand in the same order as the arguments: id 0, empty text and index -1. They
    // are the values that addRow() without arguments showed in the test above.
    EXPECT_STREQ(record->mHeader->mDefaultArgs, "( 0, \"\", -1 )");
}
