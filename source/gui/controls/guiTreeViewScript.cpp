// The tree view's class record, fields, callbacks and script methods. Each
// method row below is both the script method and the host's export
// fnGuiTreeViewCtrl_<method>, with one body.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "gui/controls/guiTreeViewCtrl.h"
#include "gui/core/guiExportCall.h"

// Connects the tree view to the script console and to the host's exports: it registers the class
// and its editable fields, defines the callbacks that scripts may answer, and supplies the bodies
// of the script methods. A call from outside arrives at a method row at the bottom, which names a
// function in treeViewScript; that function goes through guiExportCall or guiExportDo and then
// asks the tree to do the work. Calls in the other direction pass through a small member function
// and end in raise on the matching callback object. Item ids tie the methods together: searches
// count from 1, 0 stands for the root level or for no item, and lookups by object id answer -1
// when nothing matches. The functions hold no state of their own; what they change lives in the
// tree and its items.
ConcreteClassRep<GuiTreeViewCtrl>
    GuiTreeViewCtrl::sClassRep("GuiTreeViewCtrl", "TypeGuiTreeViewCtrl", &GuiArrayCtrl::sClassRep,
                               "Gui Lists",
                               "Hierarchical list of text items with optional icons.\nCan also be used to "
                               "inspect SimObject hierarchies.");
// Holds the type id for references to tree views. It starts at -1, and the console type object
// below receives its address rather than its value, so it has to stay a variable with static
// lifetime.
std::int32_t TypeGuiTreeViewCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiTreeViewCtrl> gTypeGuiTreeViewCtrlRef(&TypeGuiTreeViewCtrlRef,
                                                                     "TypeGuiTreeViewCtrlRef");

const EngineTypeInfo* GuiTreeViewCtrl::staticGetType()
{
    // Built on the first call and kept for later ones, so callers get the same address each time.
    // The last constructor argument calls GuiArrayCtrl::staticGetType(), which means the parent's
    // type info exists before this one is constructed.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiTreeViewCtrl, _Private::_ConcreteClassBase<GuiTreeViewCtrl>>>
        sType(
            "GuiTreeViewCtrl", &EngineExportScope::root(),
            "@brief Hierarchical list of text items with optional icons.\n\n"
            "Can also be used to inspect SimObject hierarchies, primarily within editors.\n\n"
            "GuiTreeViewCtrls can either display arbitrary user-defined trees or can be used to display "
            "SimObject "
            "hierarchies where each parent node in the tree is a SimSet or SimGroup and each leaf node is a "
            "SimObject.\n\n"
            "Each item in the tree has a text and a value. For trees that display SimObject hierarchies, the "
            "text "
            "for each item is automatically derived from objects while the value for each item is the ID of "
            "the "
            "respective SimObject. For trees that are not tied to SimObjects, both text and value of each "
            "item "
            "are set by the user.\n\n"
            "Additionally, items in the tree can have icons.\n\n"
            "Each item in the tree has a distinct numeric ID that is unique within its tree.  The ID of the "
            "root "
            "item, which is always present on a tree, is 0.\n\n"
            "@tsexample\nnew GuiTreeViewCtrl(DatablockEditorTree)\n{\n\ttabSize = \"16\";\n\ttextOffset = "
            "\"2\";\n"
            "\tfullRowSelect = \"0\";\n\titemHeight = \"21\";\n\tdestroyTreeOnSleep = \"0\";\n"
            "\tMouseDragging = \"0\";\n\tMultipleSelections = \"1\";\n\tDeleteObjectAllowed = \"1\";\n"
            "\tDragToItemAllowed = \"0\";\n\tClearAllOnSingleSelection = \"1\";\n\tshowRoot = \"1\";\n"
            "\tinternalNamesOnly = \"0\";\n\tobjectNamesOnly = \"0\";\n\tcompareToObjectID = \"0\";\n"
            "\tProfile = \"GuiTreeViewProfile\";\n\ttooltipprofile = \"GuiToolTipProfile\";\n"
            "\thovertime = \"1000\";\n};\n@endtsexample\n\n@ingroup GuiContainers\n",
            GuiArrayCtrl::staticGetType());
    // The dereference reaches the type info inside the Lasting wrapper, so callers receive a
    // pointer to the info itself and not to the wrapper.
    return &*sType;
}

// Ties script field names to members by offset. The type constant tells the console how to read
// and write the memory at that offset, so it has to agree with the member's C++ type: TypeS32 for
// the integer members, TypeBool for the flags. Changing a member's type means changing its row
// too. The tree view's own fields are registered first and the parent's last.
void GuiTreeViewCtrl::registerFields()
{
    using C = GuiTreeViewCtrl;
    beginFieldGroup("TreeView");
    addTypedField("tabSize", TypeS32, fieldOffset(&C::mTabSize), "Indentation in pixels per level.");
    addTypedField("textOffset", TypeS32, fieldOffset(&C::mTextOffset),
                  "Pixels between the images and the label.");
    addTypedField("fullRowSelect", TypeBool, fieldOffset(&C::mFullRowSelect),
                  "A click anywhere on a parent's row toggles it.");
    addTypedField("itemHeight", TypeS32, fieldOffset(&C::mItemHeight), "Row height in pixels.");
    // The quoted name is what scripts use, and it need not equal the member's name: here
    // destroyTreeOnSleep maps to mDestroyOnSleep. A member can be renamed freely, but renaming the
    // string breaks scripts that set the field.
    addTypedField("destroyTreeOnSleep", TypeBool, fieldOffset(&C::mDestroyOnSleep),
                  "If true, the entire tree item hierarchy is deleted when the control goes to sleep.");
    addTypedField("mouseDragging", TypeBool, fieldOffset(&C::mSupportMouseDragging),
                  "Selected items may be dragged and dropped.");
    addTypedField("multipleSelections", TypeBool, fieldOffset(&C::mMultipleSelections),
                  "If true, multiple items can be selected concurrently.");
    addTypedField("deleteObjectAllowed", TypeBool, fieldOffset(&C::mDeleteObjectAllowed),
                  "The Delete key deletes the selection.");
    addTypedField("dragToItemAllowed", TypeBool, fieldOffset(&C::mDragToItemAllowed),
                  "Dropping onto an item without children makes the dragged items its children.");
    addTypedField("clearAllOnSingleSelection", TypeBool, fieldOffset(&C::mClearAllOnSingleSelection),
                  "A plain click clears the selection before selecting.");
    addTypedField("showRoot", TypeBool, fieldOffset(&C::mShowRoot),
                  "If true, the root item is shown in the tree.");
    addTypedField("useInspectorTooltips", TypeBool, fieldOffset(&C::mUseInspectorTooltips),
                  "Tooltips of object items come from their labels and a script method.");
    addTypedField("tooltipOnWidthOnly", TypeBool, fieldOffset(&C::mTooltipOnWidthOnly),
                  "A tooltip is shown only when the label does not fit in the view.");
    // The closing name repeats the one given to beginFieldGroup, so the two strings have to be
    // changed together.
    endFieldGroup("TreeView");
    // The fields from here to the end of the group concern trees that show SimObjects: how an
    // object's label is composed, how ids are matched and how objects are renamed. They are
    // separate flags, so several label parts can be switched on at once.
    beginFieldGroup("Inspector Trees");
    addTypedField("showObjectIds", TypeBool, fieldOffset(&C::mShowObjectIds),
                  "If true, item text labels for objects will include object IDs.");
    addTypedField("showClassNames", TypeBool, fieldOffset(&C::mShowClassNames),
                  "If true, item text labels for objects will include class names.");
    addTypedField("showObjectNames", TypeBool, fieldOffset(&C::mShowObjectNames),
                  "If true, item text labels for objects will include object names.");
    addTypedField("showInternalNames", TypeBool, fieldOffset(&C::mShowInternalNames),
                  "If true, item text labels for obje ts will include internal names.");
    addTypedField("showClassNameForUnnamedObjects", TypeBool, fieldOffset(&C::mShowClassNameForUnnamed),
                  "If true, class names will be used as object names for unnamed objects.");
    addTypedField("compareToObjectID", TypeBool, fieldOffset(&C::mCompareToObjectId),
                  "Selected ids are also matched against the objects' ids.");
    addTypedField(
        "canRenameObjects", TypeBool, fieldOffset(&C::mCanRenameObjects),
        "If true clicking on a selected item ( that is an object and not the root ) will allow you to "
        "rename it.");
    addTypedField("renameInternal", TypeBool, fieldOffset(&C::mRenameInternal),
                  "If true then object renaming operates on the internalName rather than the object name.");
    endFieldGroup("Inspector Trees");
    Parent::registerFields();
}

// ---- Callbacks -----------------------------------------------------------------------

// clang-format off
ENGINE_CALLBACK(GuiTreeViewCtrl, onDeleteObject, bool, "virtual bool onDeleteObject( SimObject* object )", "", SimObject*);
// Each row defines a callback object named after the class and the callback, which the member
// functions further down use through raise. The quoted signature is text for scripts and
// documentation, while the types at the end of the row are what the compiler checks. The two are
// written separately, so a changed parameter has to be edited in both places: here S32 pairs with
// std::int32_t and const char* with String.
ENGINE_CALLBACK(GuiTreeViewCtrl, isValidDragTarget, bool, "virtual bool isValidDragTarget( S32 id, const char* value )", "", std::int32_t, String);
ENGINE_CALLBACK(GuiTreeViewCtrl, onDefineIcons, void, "virtual void onDefineIcons()", "");
ENGINE_CALLBACK(GuiTreeViewCtrl, onAddGroupSelected, void, "virtual void onAddGroupSelected( SimGroup* group )", "", SimGroup*);
// The bool follows the id both in the signature text and in the type list; callOnAddSelection
// passes its arguments in this same order.
ENGINE_CALLBACK(GuiTreeViewCtrl, onAddSelection, void, "virtual void onAddSelection( S32 itemOrObjectId, bool isLastSelection )", "", std::int32_t, bool);
ENGINE_CALLBACK(GuiTreeViewCtrl, onSelect, void, "virtual void onSelect( S32 itemOrObjectId )", "", std::int32_t);
ENGINE_CALLBACK(GuiTreeViewCtrl, onInspect, void, "virtual void onInspect( S32 itemOrObjectId )", "", std::int32_t);
ENGINE_CALLBACK(GuiTreeViewCtrl, onRemoveSelection, void, "virtual void onRemoveSelection( S32 itemOrObjectId )", "", std::int32_t);
ENGINE_CALLBACK(GuiTreeViewCtrl, onUnselect, void, "virtual void onUnselect( S32 itemOrObjectId )", "", std::int32_t);
ENGINE_CALLBACK(GuiTreeViewCtrl, onDeleteSelection, void, "virtual void onDeleteSelection()", "");
ENGINE_CALLBACK(GuiTreeViewCtrl, onObjectDeleteCompleted, void, "virtual void onObjectDeleteCompleted()", "");
ENGINE_CALLBACK(GuiTreeViewCtrl, onKeyDown, void, "virtual void onKeyDown( S32 modifier, S32 keyCode )", "", std::int32_t, std::int32_t);
ENGINE_CALLBACK(GuiTreeViewCtrl, onMouseUp, void, "virtual void onMouseUp( S32 hitItemId, S32 mouseClickCount )", "", std::int32_t, std::int32_t);
ENGINE_CALLBACK(GuiTreeViewCtrl, onMouseDragged, void, "virtual void onMouseDragged()", "");
// The signature text shows the position as a const reference, but the type list names plain
// Point2I, so the callback object is declared in terms of the value type. The object comes last,
// after the item id and the position.
ENGINE_CALLBACK(GuiTreeViewCtrl, onRightMouseDown, void, "virtual void onRightMouseDown( S32 itemId, const Point2I& mousePos, SimObject* object )", "", std::int32_t, Point2I, SimObject*);
ENGINE_CALLBACK(GuiTreeViewCtrl, onRightMouseUp, void, "virtual void onRightMouseUp( S32 itemId, const Point2I& mousePos, SimObject* object )", "", std::int32_t, Point2I, SimObject*);
ENGINE_CALLBACK(GuiTreeViewCtrl, onBeginReparenting, void, "virtual void onBeginReparenting()", "");
ENGINE_CALLBACK(GuiTreeViewCtrl, onEndReparenting, void, "virtual void onEndReparenting()", "");
ENGINE_CALLBACK(GuiTreeViewCtrl, onReparent, void, "virtual void onReparent( S32 itemOrObjectId, S32 oldParentItemOrObjectId, S32 newParentItemOrObjectId )", "", std::int32_t, std::int32_t, std::int32_t);
ENGINE_CALLBACK(GuiTreeViewCtrl, onDragDropped, void, "virtual void onDragDropped()", "");
ENGINE_CALLBACK(GuiTreeViewCtrl, onAddMultipleSelectionBegin, void, "virtual void onAddMultipleSelectionBegin()", "");
ENGINE_CALLBACK(GuiTreeViewCtrl, onAddMultipleSelectionEnd, void, "virtual void onAddMultipleSelectionEnd()", "");
ENGINE_CALLBACK(GuiTreeViewCtrl, canRenameObject, bool, "virtual bool canRenameObject( SimObject* object )", "", SimObject*);
// The new name comes before the object here, whereas the other callbacks that take just an object
// have it as their first argument. The wrapper callHandleRenameObject follows the same order.
ENGINE_CALLBACK(GuiTreeViewCtrl, handleRenameObject, bool, "virtual bool handleRenameObject( const char* newName, SimObject* object )", "", String, SimObject*);
ENGINE_CALLBACK(GuiTreeViewCtrl, onClearSelection, void, "virtual void onClearSelection()", "");
// clang-format on

bool GuiTreeViewCtrl::callOnDeleteObject(SimObject* shown)
{
    // The bool answer is handed straight back to the control, so the decision about the deletion
    // is made by whoever calls this and not in the wrapper.
    return GuiTreeViewCtrl_onDeleteObject_callback.raise(this, shown);
}
bool GuiTreeViewCtrl::callIsValidDragTarget(std::int32_t id, const char* value)
{
    // The callback takes a String, so a null value is replaced by a literal before the String is
    // built. Callers may therefore pass null for an item that has no value.
    return GuiTreeViewCtrl_isValidDragTarget_callback.raise(this, id, String(value ? value : ""));
}
void GuiTreeViewCtrl::callOnDefineIcons()
{
    GuiTreeViewCtrl_onDefineIcons_callback.raise(this);
}
void GuiTreeViewCtrl::callOnAddGroupSelected(SimGroup* group)
{
    GuiTreeViewCtrl_onAddGroupSelected_callback.raise(this, group);
}
void GuiTreeViewCtrl::callOnAddSelection(std::int32_t itemOrObjectId, bool isLastSelection)
{
    GuiTreeViewCtrl_onAddSelection_callback.raise(this, itemOrObjectId, isLastSelection);
}
void GuiTreeViewCtrl::callOnSelect(std::int32_t itemOrObjectId)
{
    GuiTreeViewCtrl_onSelect_callback.raise(this, itemOrObjectId);
}
void GuiTreeViewCtrl::callOnInspect(std::int32_t itemOrObjectId)
{
    GuiTreeViewCtrl_onInspect_callback.raise(this, itemOrObjectId);
}
void GuiTreeViewCtrl::callOnRemoveSelection(std::int32_t itemOrObjectId)
{
    GuiTreeViewCtrl_onRemoveSelection_callback.raise(this, itemOrObjectId);
}
void GuiTreeViewCtrl::callOnUnselect(std::int32_t itemOrObjectId)
{
    GuiTreeViewCtrl_onUnselect_callback.raise(this, itemOrObjectId);
}
void GuiTreeViewCtrl::callOnDeleteSelection()
{
    GuiTreeViewCtrl_onDeleteSelection_callback.raise(this);
}
void GuiTreeViewCtrl::callOnObjectDeleteCompleted()
{
    GuiTreeViewCtrl_onObjectDeleteCompleted_callback.raise(this);
}
void GuiTreeViewCtrl::callOnKeyDown(std::int32_t modifier, std::int32_t keyCode)
{
    // Both arguments are 32-bit integers, so swapping them would compile without complaint; the
    // order is modifier first, then key code, as in the callback's row.
    GuiTreeViewCtrl_onKeyDown_callback.raise(this, modifier, keyCode);
}
void GuiTreeViewCtrl::callOnMouseUp(std::int32_t hitItemId, std::int32_t mouseClickCount)
{
    // The hit item's id comes first and the click count second. They share one type, so the order
    // has to be kept by hand.
    GuiTreeViewCtrl_onMouseUp_callback.raise(this, hitItemId, mouseClickCount);
}
void GuiTreeViewCtrl::callOnMouseDragged()
{
    GuiTreeViewCtrl_onMouseDragged_callback.raise(this);
}
void GuiTreeViewCtrl::callOnRightMouseDown(std::int32_t itemId, const Point2I& mousePos, SimObject* shown)
{
    // The object is passed on as a pointer without a check, together with the item id, so a
    // handler gets both ways of naming what was clicked.
    GuiTreeViewCtrl_onRightMouseDown_callback.raise(this, itemId, mousePos, shown);
}
void GuiTreeViewCtrl::callOnRightMouseUp(std::int32_t itemId, const Point2I& mousePos, SimObject* shown)
{
    GuiTreeViewCtrl_onRightMouseUp_callback.raise(this, itemId, mousePos, shown);
}
void GuiTreeViewCtrl::callOnBeginReparenting()
{
    GuiTreeViewCtrl_onBeginReparenting_callback.raise(this);
}
void GuiTreeViewCtrl::callOnEndReparenting()
{
    GuiTreeViewCtrl_onEndReparenting_callback.raise(this);
}
void GuiTreeViewCtrl::callOnReparent(std::int32_t itemOrObjectId, std::int32_t oldParentId,
                                     std::int32_t newParentId)
{
    // Three ids of the same type travel side by side: the moved item, its old parent, its new
    // parent. The compiler cannot notice a swap, and a handler would then see the move reversed.
    GuiTreeViewCtrl_onReparent_callback.raise(this, itemOrObjectId, oldParentId, newParentId);
}
void GuiTreeViewCtrl::callOnDragDropped()
{
    GuiTreeViewCtrl_onDragDropped_callback.raise(this);
}
void GuiTreeViewCtrl::callOnAddMultipleSelectionBegin()
{
    GuiTreeViewCtrl_onAddMultipleSelectionBegin_callback.raise(this);
}
void GuiTreeViewCtrl::callOnAddMultipleSelectionEnd()
{
    GuiTreeViewCtrl_onAddMultipleSelectionEnd_callback.raise(this);
}
bool GuiTreeViewCtrl::callCanRenameObject(SimObject* shown)
{
    // Returns the callback's answer unchanged, which lets a script take part in deciding whether
    // an object may be renamed.
    return GuiTreeViewCtrl_canRenameObject_callback.raise(this, shown);
}
bool GuiTreeViewCtrl::callHandleRenameObject(const char* newName, SimObject* shown)
{
    // A null name is replaced before the String is built, in the same way as for the value in
    // callIsValidDragTarget. The returned bool goes back to the caller as it is.
    return GuiTreeViewCtrl_handleRenameObject_callback.raise(this, String(newName ? newName : ""), shown);
}
void GuiTreeViewCtrl::callOnClearSelection()
{
    GuiTreeViewCtrl_onClearSelection_callback.raise(this);
}

// ---- Script methods --------------------------------------------------------------------------

namespace treeViewScript
{
using Tree = GuiTreeViewCtrl;
using TreeItem = GuiTreeViewCtrl::Item;

// Paths and lists are answered in at most this many characters.
constexpr std::size_t kResultLimit = 1023;
// Limit in bytes for one ancestor's text inside a path. The start item's own text is not bound by
// it and may use the whole of kResultLimit. With a one-byte delimiter a full ancestor costs 128
// bytes, so a 10-byte item text and seven such ancestors make 10 + 7 * 128 = 906 bytes, and an
// eighth would pass 1023.
constexpr std::size_t kAncestorTextLimit = 127;

/// Cuts text to at most limit bytes without splitting a UTF-8 sequence.
void cutAtCharacter(std::string& text, std::size_t limit)
{
    // Text that already fits is left alone. This test also guarantees that text[limit] exists,
    // which the loop below reads first.
    if (text.size() <= limit)
        return;
    // Here end is the index of the first byte to be dropped. While that byte is a UTF-8
    // continuation byte (binary 10xxxxxx), the cut would fall inside a character, so it moves back
    // to the character's lead byte. Example: the letters abc followed by a two-byte character C3
    // A9, with limit 4. Index 4 holds A9, so end drops to 3, where C3 is a lead byte, and abc
    // remains.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    // The result can be a few bytes shorter than limit, since a character that does not fit whole
    // is dropped whole.
    text.resize(end);
}

// Copies the item's text into a std::string. Constructing one from a null pointer is undefined
// behaviour, so a null text is replaced by a literal first.
std::string itemTextOf(const TreeItem& item)
{
    const char* text = item.getText();
    return text ? text : "";
}

/// use(item) for a valid item id; else the message (one error line) and fallback.
template <class R, class Use>
R withItem(Tree* self, std::int32_t itemId, R fallback, const char* message, Use&& use)
{
    // The lambda has two return statements and no declared return type, so both must yield the
    // same type. For that reason use has to return exactly R: a String fallback needs a callable
    // that returns String, not const char*.
    return guiExportCall(self, fallback,
                         [&](Tree& t)
                         {
                             TreeItem* item = t.itemById(itemId);
                             if (!item)
                             {
                                 // The message is passed as an argument to a "%s" format and not
                                 // as the format itself, so a percent sign in it is printed as
                                 // written.
                                 Con::errorLine("%s", message);
                                 return fallback;
                             }
                             return use(*item);
                         });
}

// Builds the path by starting with the item's text and putting each ancestor in front while
// following the parent links. The result therefore reads from the topmost ancestor down to the
// item: for item c under b under a, with the delimiter /, it is a/b/c. The delimiter goes between
// texts and not at either end. An empty delimiter, an unknown id and an inspector item each print
// a line and give an empty result.
String treeTextToRoot(Tree* self, std::int32_t itemId, String delimiter)
{
    return guiExportCall(self, String(),
                         [&](Tree& t)
                         {
                             // Checked before the item is looked up, so a call with both a missing
                             // delimiter and a bad id gets the warning about the arguments and not
                             // the error about the id.
                             if (delimiter.isEmpty())
                             {
                                 Con::warnLine(
                                     "GuiTreeViewCtrl::getTextToRoot - Invalid number of arguments!");
                                 return String();
                             }
                             TreeItem* item = t.itemById(itemId);
                             if (!item)
                             {
                                 Con::errorLine("GuiTreeViewCtrl::getTextToRoot: invalid start item id!");
                                 return String();
                             }
                             // Paths are made for plain items alone. The test is applied to the
                             // start item; its ancestors are joined without asking again.
                             if (item->isInspector())
                             {
                                 Con::errorLine("GuiTreeViewCtrl::getTextToRoot: cannot get text to root of "
                                                "inspector data items");
                                 return String();
                             }
                             std::string path = itemTextOf(*item);
                             cutAtCharacter(path, kResultLimit);
                             // Starts at the parent because the item's own text is already in
                             // path, and ends at the item whose parent is null. An ancestor with
                             // no text still adds its delimiter, so the number of separators shows
                             // the depth.
                             for (TreeItem* at = item->parent; at; at = at->parent)
                             {
                                 std::string text = itemTextOf(*at);
                                 cutAtCharacter(text, kAncestorTextLimit);
                                 // Both the text and the delimiter go in front of what has been
                                 // collected so far. The cut on the next line works from the end
                                 // of the string, so a path that grows too long keeps its upper
                                 // levels and loses characters at the item's end.
                                 path = text + delimiter.c_str() + path;
                                 cutAtCharacter(path, kResultLimit);
                             }
                             // The finished path is interned in the string table before the
                             // returned String is built from it, so the local std::string can go
                             // out of scope. The cuts above are made first and thus bound the
                             // length of what is interned.
                             return String(StringTable::get().insert(path.c_str(), true).c_str());
                         });
}

/// The ids as "%d " each; a list that reaches the limit ends with the room error.
template <class Ids>
String idList(const Ids& ids)
{
    std::string out;
    for (const std::int32_t id : ids)
    {
        // Tested before an id is added, so the error is printed when there is still an id to add
        // and no room left. A list that fills the limit exactly with its last id ends without a
        // message.
        if (kResultLimit <= out.size())
        {
            Con::errorLine(
                "GuiTreeViewCtrl::getSelectedItemList - Not enough room to return our object list");
            break;
        }
        // The space follows the number, including the last one: ids 4 and 9 give "4 9 " with a
        // space at the end. A caller that splits the list on spaces has to allow for that.
        std::string entry = std::to_string(id) + " ";
        // The test above has passed, so out.size() is below kResultLimit and this unsigned
        // subtraction gives at least 1 and cannot wrap round.
        const std::size_t room = kResultLimit - out.size();
        if (entry.size() > room)
            entry.resize(room);
        out += entry;
    }
    return String(out.c_str());
}

// Lists the ids from selectedIds() as the tree reports them. An empty selection gives an empty
// string and no message.
String treeSelectedItemList(Tree* self)
{
    return guiExportCall(self, String(), [](Tree& t) { return idList(t.selectedIds()); });
}

// Lists the ids of the objects behind the selected items, not the item ids. Items without a live
// object are skipped, so the list can be shorter than the selection, and a position in it need not
// match the index that getSelectedObject takes.
String treeSelectedObjectList(Tree* self)
{
    return guiExportCall(self, String(),
                         [](Tree& t)
                         {
                             std::vector<std::int32_t> ids;
                             const std::vector<TreeItem*> items = t.selectedItems();
                             for (TreeItem* item : items)
                                 if (SimObject* shown = item->liveObject())
                                     ids.push_back(static_cast<std::int32_t>(shown->getId()));
                             return idList(ids);
                         });
}

/// The first plain item in id order whose text (or value) is exactly wanted; 0 when none.
std::int32_t findPlainItem(Tree* self, InternedString TreeItem::*field, const char* wanted)
{
    // The member pointer picks the field to compare, which lets one loop serve the searches by
    // text and by value. It runs over the id table and not over the tree's links, so when several
    // items match, the lowest id wins wherever those items stand in the hierarchy.
    return guiExportCall(self, 0,
                         [&](Tree& t)
                         {
                             // The upper bound is included because ids start at 1: a table of size
                             // 3 is searched at 1, 2 and 3.
                             for (std::int32_t id = 1; id <= t.tableSize(); ++id)
                             {
                                 TreeItem* item = t.itemById(id);
                                 // An id within the table may have no item behind it, so the null
                                 // test has to come before the question about the item's kind.
                                 if (!item || item->isInspector())
                                     continue;
                                 const InternedString text = item->*field;
                                 // strcmp cannot take a null pointer, so a null interned string is
                                 // compared as empty text. The comparison respects case, unlike
                                 // the child searches, which use strcasecmp.
                                 if (std::strcmp(text.isNull() ? "" : text.c_str(), wanted) == 0)
                                     return id;
                             }
                             return 0;
                         });
}

std::int32_t treeFindItemByName(Tree* self, String text)
{
    return findPlainItem(self, &TreeItem::text, text.c_str());
}

std::int32_t treeFindItemByValue(Tree* self, String value)
{
    return findPlainItem(self, &TreeItem::value, value.c_str());
}

// Looks among the direct children of one parent and does not descend further. Parent 0 means the
// top-level items, which have no parent item to ask and are walked here through their sibling
// links. The answer 0 stands both for no match and for an invalid parent; the latter also prints
// an error.
std::int32_t treeFindChildItemByName(Tree* self, std::int32_t parentId, String childName)
{
    return guiExportCall(
        self, 0,
        [&](Tree& t)
        {
            if (parentId == 0)
            {
                for (TreeItem* item = t.firstRootItem(); item; item = item->nextSibling)
                {
                    const char* text = item->getText();
                    // Case is ignored, and items without a text are passed over. The first match
                    // in sibling order is returned, which need not be the one with the lowest id.
                    if (text && strcasecmp(text, childName.c_str()) == 0)
                        return static_cast<std::int32_t>(item->id);
                }
                return 0;
            }
            TreeItem* parent = t.itemById(parentId);
            if (!parent)
            {
                Con::errorLine("GuiTreeViewCtrl.findChildItemByName - invalid parent ID '%i'", parentId);
                return 0;
            }
            TreeItem* child = parent->findChildByText(childName.c_str());
            return child ? static_cast<std::int32_t>(child->id) : 0;
        });
}

// Searches the id table for an item showing the given object. It answers -1 when there is none,
// unlike the searches by text and value, which answer 0; scrollToObject depends on that -1. If
// several items show the same object, the one with the lowest id is returned.
std::int32_t treeFindItemByObjectId(Tree* self, std::int32_t objectId)
{
    return guiExportCall(self, -1,
                         [&](Tree& t)
                         {
                             for (std::int32_t id = 1; id <= t.tableSize(); ++id)
                             {
                                 TreeItem* item = t.itemById(id);
                                 // Covers two cases with one null test: an id with no item behind
                                 // it, and an item that shows no object.
                                 SimObject* shown = item ? item->getObject() : nullptr;
                                 if (shown && static_cast<std::int32_t>(shown->getId()) == objectId)
                                     return id;
                             }
                             return -1;
                         });
}

// Scrolls to the item of an object, first bringing that item into being if the tree has none yet.
// It climbs the object's groups by recursion until one is found that has an item, then opens the
// groups on the way back down. Example: object 30 lies in group 20, which lies in group 10, and
// just 10 has an item. The call for 30 calls for 20, which calls for 10; then 10 is expanded and
// 20 is found, 20 is expanded and 30 is found. Returns 1 on success, 0 otherwise.
std::int32_t scrollToObject(Tree& t, std::int32_t objectId)
{
    std::int32_t id = treeFindItemByObjectId(&t, objectId);
    if (id == -1)
    {
        SimObject* shown = Sim::lookupObjectById(static_cast<SimObjectId>(objectId));
        // An id with no object behind it and an object without a group both end up as a null
        // group. That stops the climb with 0, and the callers further down the chain pass the 0
        // on.
        SimGroup* group = shown ? shown->getGroup() : nullptr;
        if (!group || scrollToObject(t, static_cast<std::int32_t>(group->getId())) == 0)
            return 0;
        // The group's item is looked up again after the recursive call, because that call may
        // itself have expanded groups and rebuilt the tree.
        if (TreeItem* groupItem =
                t.itemById(treeFindItemByObjectId(&t, static_cast<std::int32_t>(group->getId()))))
            groupItem->setExpandedState(true);
        // The rebuild has to come after the group is expanded and before the second search, since
        // that search counts on the newly opened children having items. If the object still has
        // none, the method gives up.
        t.buildVisibleTree(false);
        id = treeFindItemByObjectId(&t, objectId);
        if (id == -1)
            return 0;
    }
    t.markRebuild();
    (void)t.scrollVisible(t.itemById(id));
    // The 1 says that an item for the object was found. The result of scrollVisible is dropped and
    // does not affect it.
    return 1;
}

// Enters through guiExportCall once for the whole climb; the recursion itself stays inside
// scrollToObject. The result is an integer used as a yes or no, not an item id.
std::int32_t treeScrollVisibleByObjectId(Tree* self, std::int32_t objectId)
{
    return guiExportCall(self, 0, [&](Tree& t) { return scrollToObject(t, objectId); });
}

// Image numbers arrive as 32-bit values but are handed on as 16-bit ones, so they have to lie
// between -32768 and 32767 to survive the cast. The result is whatever id the tree's insertItem
// reports.
std::int32_t treeInsertItem(Tree* self, std::int32_t parentId, String text, String value, String icon,
                            std::int32_t normalImage, std::int32_t expandedImage)
{
    return guiExportCall(self, 0,
                         [&](Tree& t)
                         {
                             return t.insertItem(parentId, text.c_str(), value.c_str(), icon.c_str(),
                                                 static_cast<std::int16_t>(normalImage),
                                                 static_cast<std::int16_t>(expandedImage));
                         });
}

// Passes the object pointer and the edit flag on as given and returns the result of the tree's
// insertObject, which makes it the counterpart of treeInsertItem for object trees.
std::int32_t treeInsertObject(Tree* self, std::int32_t parentId, SimObject* obj, bool okToEdit)
{
    return guiExportCall(self, 0, [&](Tree& t) { return t.insertObject(parentId, obj, okToEdit); });
}

// This and the following selection commands have no result, so they use guiExportDo, which takes
// no fallback. The functions that return something use guiExportCall with the value to give back
// otherwise.
void treeLockSelection(Tree* self, bool lock)
{
    guiExportDo(self, [&](Tree& t) { t.lockSelection(lock); });
}

void treeHideSelection(Tree* self, bool state)
{
    guiExportDo(self, [&](Tree& t) { t.hideSelection(state); });
}

void treeToggleLockSelection(Tree* self)
{
    guiExportDo(self, [](Tree& t) { t.toggleLockSelection(); });
}

void treeToggleHideSelection(Tree* self)
{
    guiExportDo(self, [](Tree& t) { t.toggleHideSelection(); });
}

void treeClearSelection(Tree* self)
{
    guiExportDo(self, [](Tree& t) { t.clearSelection(); });
}

void treeDeleteSelection(Tree* self)
{
    guiExportDo(self, [](Tree& t) { t.deleteSelection(); });
}

// The one script flag is used for both trailing arguments of the tree's addSelection. A script
// that adds several items in a row passes false for the earlier ones and true for the last.
void treeAddSelection(Tree* self, std::int32_t id, bool isLastSelection)
{
    guiExportDo(self, [&](Tree& t) { t.addSelection(id, isLastSelection, isLastSelection); });
}

/// The first direct child whose value equals value, ignoring case.
TreeItem* childByValue(Tree& t, std::int32_t parentId, const char* value)
{
    // An unknown parent id is treated like a parent without children: the loop does not run, the
    // result is null and nothing is printed.
    TreeItem* parent = t.itemById(parentId);
    for (TreeItem* child = parent ? parent->firstChild : nullptr; child; child = child->nextSibling)
        if (!child->isInspector() &&
            strcasecmp(child->value.isNull() ? "" : child->value.c_str(), value) == 0)
            return child;
    return nullptr;
}

// Adds the first child found by childByValue as a complete selection of its own, with both flags
// true. If no child matches, the selection stays as it was and no message appears.
void treeAddChildSelectionByValue(Tree* self, std::int32_t parentId, String value)
{
    guiExportDo(self,
                [&](Tree& t)
                {
                    if (TreeItem* child = childByValue(t, parentId, value.c_str()))
                        t.addSelection(child->id, true, true);
                });
}

void treeRemoveSelection(Tree* self, std::int32_t itemId)
{
    guiExportDo(self, [&](Tree& t) { (void)t.removeSelection(itemId); });
}

// Finds the child in the same way as treeAddChildSelectionByValue, so the same parent and value
// lead both methods to the same item as long as the children have not changed.
void treeRemoveChildSelectionByValue(Tree* self, std::int32_t parentId, String value)
{
    guiExportDo(self,
                [&](Tree& t)
                {
                    if (TreeItem* child = childByValue(t, parentId, value.c_str()))
                        (void)t.removeSelection(child->id);
                });
}

// Returns the tree's own answer from setItemSelected. The select flag covers both directions, so
// there is no separate function for deselecting.
bool treeSelectItem(Tree* self, std::int32_t itemId, bool select)
{
    return guiExportCall(self, false, [&](Tree& t) { return t.setItemSelected(itemId, select); });
}

// One function both expands and collapses, depending on the flag, and the bool comes from the
// tree's setItemExpanded.
bool treeExpandItem(Tree* self, std::int32_t itemId, bool expand)
{
    return guiExportCall(self, false, [&](Tree& t) { return t.setItemExpanded(itemId, expand); });
}

bool treeMarkItem(Tree* self, std::int32_t itemId, bool mark)
{
    return guiExportCall(self, false, [&](Tree& t) { return t.markItem(itemId, mark); });
}

// Takes an item id, while treeScrollVisibleByObjectId takes an object id and will also open groups
// to get there. This one looks the item up and leaves the rest to the tree.
bool treeScrollVisible(Tree* self, std::int32_t itemId)
{
    return guiExportCall(self, false, [&](Tree& t) { return t.scrollVisible(t.itemById(itemId)); });
}

bool treeBuildIconTable(Tree* self, String icons)
{
    return guiExportCall(self, false, [&](Tree& t) { return t.buildIconTable(icons.c_str()); });
}

void treeOpen(Tree* self, String objName, bool okToEdit)
{
    guiExportDo(self,
                [&](Tree& t)
                {
                    // dynamic_cast gives null both when the lookup finds nothing and when the
                    // object found is not a SimSet. In either case the tree shows the root group,
                    // so a mistyped name leads to the whole object hierarchy and not to an empty
                    // tree.
                    SimObject* set = dynamic_cast<SimSet*>(Sim::lookupObject(objName.c_str()));
                    (void)t.showObjectTree(set ? set : Sim::getRootGroup(), okToEdit);
                });
}

// Stores the text on the item itself, replacing an earlier tooltip. An invalid id changes nothing,
// prints an error and gives false.
bool treeSetItemTooltip(Tree* self, std::int32_t itemId, String tooltip)
{
    return guiExportCall(self, false,
                         [&](Tree& t)
                         {
                             TreeItem* item = t.itemById(itemId);
                             if (!item)
                             {
                                 Con::errorLine("GuiTreeViewCtrl::setTooltip() - invalid item id '%i'",
                                                itemId);
                                 return false;
                             }
                             item->tooltip = tooltip;
                             return true;
                         });
}

// The image numbers are 8-bit here, so they range from -128 to 127, whereas insertItem lets them
// use 16 bits. Both images are set together; there is no way to change one and leave the other
// out.
void treeSetItemImages(Tree* self, std::int32_t itemId, std::int8_t normalImage, std::int8_t expandedImage)
{
    guiExportDo(self,
                [&](Tree& t)
                {
                    TreeItem* item = t.itemById(itemId);
                    if (!item)
                    {
                        Con::errorLine("GuiTreeViewCtrl::setItemImages() - invalid item id '%i'", itemId);
                        return;
                    }
                    item->setNormalImage(normalImage);
                    item->setExpandedImage(expandedImage);
                });
}

bool treeIsParentItem(Tree* self, std::int32_t itemId)
{
    return guiExportCall(self, false,
                         [&](Tree& t)
                         {
                             // Id 0 means the root level, which counts as a parent once the tree
                             // holds at least one item. In an empty tree the test fails and 0 goes
                             // through the ordinary lookup below.
                             if (itemId == 0 && t.getItemCount() > 0)
                                 return true;
                             TreeItem* item = t.itemById(itemId);
                             if (!item)
                             {
                                 Con::errorLine("GuiTreeViewCtrl::isParentItem - invalid item id '%i'",
                                                itemId);
                                 return false;
                             }
                             return item->isParent();
                         });
}

String treeGetItemText(Tree* self, std::int32_t itemId)
{
    return withItem(self, itemId, String(), "GuiTreeViewCtrl::getItemText: invalid item id!",
                    [](TreeItem& item) { return String(itemTextOf(item).c_str()); });
}

// What counts as the value depends on the item. A plain item returns the value stored in it; an
// inspector item returns the id of its object as text, or an empty String once that object is
// gone. Both kinds can therefore be read with one script call.
String treeGetItemValue(Tree* self, std::int32_t itemId)
{
    return withItem(self, itemId, String(), "GuiTreeViewCtrl::getItemValue: invalid item id!",
                    [](TreeItem& item)
                    {
                        if (!item.isInspector())
                            return String(item.getValue());
                        SimObject* shown = item.liveObject();
                        return shown ? String(shown->getIdString()) : String();
                    });
}

// Text and value are replaced in one call, so a script that wants to change just one of them has
// to read the other first and pass it back.
bool treeEditItem(Tree* self, std::int32_t itemId, String newText, String newValue)
{
    return guiExportCall(self, false,
                         [&](Tree& t) { return t.editItem(itemId, newText.c_str(), newValue.c_str()); });
}

bool treeRemoveItem(Tree* self, std::int32_t itemId)
{
    return guiExportCall(self, false, [&](Tree& t) { return t.removeItem(itemId, true); });
}

void treeRemoveAllChildren(Tree* self, std::int32_t itemId)
{
    guiExportDo(self, [&](Tree& t) { t.removeAllChildren(itemId); });
}

void treeClear(Tree* self)
{
    guiExportDo(self, [](Tree& t) { t.clearAllItems(); });
}

std::int32_t treeGetFirstRootItem(Tree* self)
{
    // An empty tree gives 0. The braces around the id forbid a narrowing conversion, so a change
    // to a wider id type would stop the build here and not cut the id at run time.
    return guiExportCall(self, 0,
                         [](Tree& t) { return t.firstRootItem() ? std::int32_t{t.firstRootItem()->id} : 0; });
}

/// The id of a linked item, 0 when there is none; message and 0 for an invalid id.
template <class Link>
std::int32_t linkedId(Tree* self, std::int32_t itemId, const char* message, Link&& link)
{
    // The link callable picks the neighbour, so the four getters below differ in one line and in
    // their message. A result of 0 has two sources: the item has no such neighbour, which is
    // silent, or the id is invalid, which prints the message.
    return withItem(self, itemId, 0, message,
                    [&](TreeItem& item)
                    {
                        TreeItem* linked = link(item);
                        return linked ? std::int32_t{linked->id} : 0;
                    });
}

// Gives the first child. To visit the rest, a script goes on with getNextSibling until it returns
// 0.
std::int32_t treeGetChild(Tree* self, std::int32_t itemId)
{
    return linkedId(self, itemId, "GuiTreeViewCtrl::getChild: invalid item id!",
                    [](TreeItem& i) { return i.firstChild; });
}

// An item at the top level has no parent item and gives 0, the same number that insertItem and
// sort take for the root level, so the result can be passed to them directly.
std::int32_t treeGetParentItem(Tree* self, std::int32_t itemId)
{
    return linkedId(self, itemId, "GuiTreeViewCtrl::getParent: invalid item id!",
                    [](TreeItem& i) { return i.parent; });
}

std::int32_t treeGetNextSibling(Tree* self, std::int32_t itemId)
{
    return linkedId(self, itemId, "GuiTreeViewCtrl::getNextSibling: invalid item id!",
                    [](TreeItem& i) { return i.nextSibling; });
}

std::int32_t treeGetPrevSibling(Tree* self, std::int32_t itemId)
{
    return linkedId(self, itemId, "GuiTreeViewCtrl::getPrevSibling: invalid item id!",
                    [](TreeItem& i) { return i.prevSibling; });
}

void treeBuildVisibleTree(Tree* self, bool forceFullUpdate)
{
    guiExportDo(self, [&](Tree& t) { t.buildVisibleTree(forceFullUpdate); });
}

std::int32_t treeGetItemCount(Tree* self)
{
    return guiExportCall(self, 0, [](Tree& t) { return t.getItemCount(); });
}

// The fallback is -1 and not 0, so that it cannot be mistaken for the id of the root level. The
// index is handed to the tree, which also decides the answer for an index out of range.
std::int32_t treeGetSelectedItem(Tree* self, std::int32_t index)
{
    return guiExportCall(self, -1, [&](Tree& t) { return t.getSelectedItem(index); });
}

std::int32_t treeGetSelectedObject(Tree* self, std::int32_t index)
{
    return guiExportCall(self, -1,
                         [&](Tree& t)
                         {
                             // The index comes straight from a script, so it is checked at both
                             // ends before it is cast to an unsigned size and used on the vector.
                             // A negative index would otherwise turn into a huge one.
                             if (index < 0 || index >= t.selectedCount())
                                 return -1;
                             SimObject* shown =
                                 t.selectedItems()[static_cast<std::size_t>(index)]->liveObject();
                             // An item whose object is gone, or that shows none, also gives -1.
                             // Inside the valid range, then, -1 does not mean the end of the
                             // selection; a loop should run up to getSelectedItemsCount.
                             return shown ? static_cast<std::int32_t>(shown->getId()) : -1;
                         });
}

std::int32_t treeGetSelectedItemsCount(Tree* self)
{
    return guiExportCall(self, 0, [](Tree& t) { return t.selectedCount(); });
}

void treeMoveItemUp(Tree* self, std::int32_t itemId)
{
    guiExportDo(self, [&](Tree& t) { t.moveItemUp(itemId); });
}

void treeMoveItemDown(Tree* self, std::int32_t itemId)
{
    guiExportDo(self, [&](Tree& t) { t.moveItemDown(itemId); });
}

// Parent 0 sorts the list of top-level items, and another id sorts the children of that item; an
// id without an item prints an error and leaves the tree alone.
void treeSort(Tree* self, std::int32_t parentId, bool traverseHierarchy, bool parentsFirst,
              bool caseSensitive)
{
    guiExportDo(self,
                [&](Tree& t)
                {
                    if (parentId == 0)
                    {
                        TreeItem* head = t.firstRootItem();
                        // The flags change their order on the way: scripts give hierarchy, parents
                        // first, case, while sortSiblings takes case first. All three are bool, so
                        // a mistake in the order would compile and merely sort differently. The
                        // call for a given parent below uses the same order.
                        t.sortSiblings(head, caseSensitive, traverseHierarchy, parentsFirst);
                        return;
                    }
                    TreeItem* parent = t.itemById(parentId);
                    if (!parent)
                    {
                        Con::errorLine("GuiTreeViewCtrl::sort - no item '%i' in tree", parentId);
                        return;
                    }
                    // Sorting starts from the first child, which is null for an item without
                    // children, so sortSiblings is also called for an empty list.
                    t.sortSiblings(parent->firstChild, caseSensitive, traverseHierarchy, parentsFirst);
                });
}

void treeSetDebug(Tree* self, bool value)
{
    guiExportDo(self, [&](Tree& t) { t.setDebugTrace(value); });
}

bool treeIsItemSelected(Tree* self, std::int32_t id)
{
    return guiExportCall(self, false, [&](Tree& t) { return t.isItemSelected(id); });
}

// Returns the filter as the tree holds it; treeSetFilterText and treeClearFilterText change that
// same filter.
String treeGetFilterText(Tree* self)
{
    return guiExportCall(self, String(), [](Tree& t) { return t.getFilterText(); });
}

void treeSetFilterText(Tree* self, String pattern)
{
    guiExportDo(self, [&](Tree& t) { t.setFilterText(pattern.c_str()); });
}

void treeClearFilterText(Tree* self)
{
    guiExportDo(self, [](Tree& t) { t.clearFilterText(); });
}
} // namespace treeViewScript

using namespace treeViewScript;

// clang-format off
ENGINE_EXPORT_CREATE(GuiTreeViewCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiTreeViewCtrl);
// A row names the class, the script method, the function that implements it, the signature text
// and the help text. The signature has to be kept in step with the function by hand, as for the
// callbacks. Rows with METHOD0 are for functions that take nothing but the tree.
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, findItemByName, treeFindItemByName, "virtual S32 findItemByName( const char* text )", "Get the ID of the item whose text matches the given @a text.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, findItemByValue, treeFindItemByValue, "virtual S32 findItemByValue( const char* value )", "Get the ID of the item whose value matches @a value.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, findChildItemByName, treeFindChildItemByName, "virtual S32 findChildItemByName( S32 parentId, const char* childName )", "Get the child item of the given parent item whose text matches @a childName.\n");
// The values at the end of a row are defaults for the last parameters. There are four here for six
// parameters, so parentId and text have to be given while value, icon and both images may be left
// out.
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, insertItem, treeInsertItem, "virtual S32 insertItem( S32 parentId, const char* text, const char* value, const char* icon, S32 normalImage, S32 expandedImage )", "Add a new item to the tree.\n@param parentId Item ID of parent to which to add the item as a child.  0 is root item.\n@return The ID of the newly added item.\n", "", "", 0, 0);
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, insertObject, treeInsertObject, "virtual S32 insertObject( S32 parentId, SimObject* obj, bool OKToEdit )", "Inserts object as a child to the given parent.\n", false);
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, lockSelection, treeLockSelection, "virtual void lockSelection( bool lock )", "Set whether the current selection can be changed by the user or not.\n", true);
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, hideSelection, treeHideSelection, "virtual void hideSelection( bool state )", "Call SimObject::setHidden( @a state ) on all objects in the current selection.\n", true);
ENGINE_SCRIPT_METHOD0_HEADED(GuiTreeViewCtrl, toggleLockSelection, treeToggleLockSelection, "virtual void toggleLockSelection()", "Toggle the locked state of all objects in the current selection.\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiTreeViewCtrl, toggleHideSelection, treeToggleHideSelection, "virtual void toggleHideSelection()", "Toggle the hidden state of all objects in the current selection.\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiTreeViewCtrl, clearSelection, treeClearSelection, "virtual void clearSelection()", "Unselect all currently selected items.\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiTreeViewCtrl, deleteSelection, treeDeleteSelection, "virtual void deleteSelection()", "Delete all items/objects in the current selection.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, addSelection, treeAddSelection, "virtual void addSelection( S32 id, bool isLastSelection )", "Add an item/object to the current selection.\n", true);
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, addChildSelectionByValue, treeAddChildSelectionByValue, "virtual void addChildSelectionByValue( S32 parentId, const char* value)", "Add a child selection by it's value.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, removeSelection, treeRemoveSelection, "virtual void removeSelection( S32 itemId)", "Deselect an item or remove it from the selection.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, removeChildSelectionByValue, treeRemoveChildSelectionByValue, "virtual void removeChildSelectionByValue( S32 parentId, const char* value)", "Deselect a child item or remove it from the selection based on its parent and its value.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, selectItem, treeSelectItem, "virtual bool selectItem( S32 itemID, bool select)", "Select or deselect and item.\n", true);
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, expandItem, treeExpandItem, "virtual bool expandItem( S32 itemID, bool expand)", "Expand/contract item, item's sub-tree.\n", true);
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, markItem, treeMarkItem, "virtual bool markItem( S32 itemID, bool mark)", "Mark/unmark item.\n", true);
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, scrollVisible, treeScrollVisible, "virtual bool scrollVisible( S32 itemID)", "Make the given item visible.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, buildIconTable, treeBuildIconTable, "virtual bool buildIconTable( const char* icons)", "Builds an icon table.\n@param icons Name of icons to build, Icons should be designated by the bitmap/png file names (minus the file extensions)and separated by colons (:).\n@return True if it was successful, false if not.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, open, treeOpen, "virtual void open( const char * objName, bool okToEdit)", "Set the root of the tree view to the specified object, or to the root set.\n@param objName Name or id of SimSet or object to set the tree root equal to.\n", true);
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, setItemTooltip, treeSetItemTooltip, "virtual bool setItemTooltip( S32 itemId, const char* tooltip)", "Set the tooltip to show for the given item.\n");
// S8 in the signature matches the std::int8_t parameters of treeSetItemImages. This row has no
// defaults, so both images have to be given.
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, setItemImages, treeSetItemImages, "virtual void setItemImages( S32 itemId, S8 normalImage, S8 expandedImage )", "Sets the normal and expanded images to show for the given item.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, isParentItem, treeIsParentItem, "virtual bool isParentItem( S32 itemId )", "Returns true if the given item contains child items.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, getItemText, treeGetItemText, "virtual const char * getItemText( S32 itemId )", "Gets the text for a given item.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, getItemValue, treeGetItemValue, "virtual const char * getItemValue( S32 itemId )", "Gets the value for a given item.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, editItem, treeEditItem, "virtual bool editItem( S32 itemId, const char* newText, const char* newValue )", "Edits the text and value for a given tree item.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, removeItem, treeRemoveItem, "virtual bool removeItem(S32 itemId)", "Remove an item from the tree with the given id.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, removeAllChildren, treeRemoveAllChildren, "virtual void removeAllChildren(S32 itemId)", "Remove all children of an item from the tree with the given id.\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiTreeViewCtrl, clear, treeClear, "virtual void clear()", "Empty the tree.\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiTreeViewCtrl, getFirstRootItem, treeGetFirstRootItem, "virtual S32 getFirstRootItem()", "Get id for root item.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, getChild, treeGetChild, "virtual S32 getChild(S32 itemId)", "Get the child of the parent with the given id.\n");
// The default is false, so a script gets a full update by asking for it. For most of the other
// flag methods with a default, such as selectItem and expandItem, leaving the flag out means true.
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, buildVisibleTree, treeBuildVisibleTree, "virtual void buildVisibleTree(bool forceFullUpdate)", "Build the visible tree.\n", false);
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, getParentItem, treeGetParentItem, "virtual S32 getParentItem(S32 itemId)", "Get the parent of a given id in the tree.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, getNextSibling, treeGetNextSibling, "virtual S32 getNextSibling(S32 itemId)", "Get the next sibling of the given item id in the tree.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, getPrevSibling, treeGetPrevSibling, "virtual S32 getPrevSibling(S32 itemId)", "Get the previous sibling of the given item id in the tree.\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiTreeViewCtrl, getItemCount, treeGetItemCount, "virtual S32 getItemCount()", "Get the total number of items in the tree or item count.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, getSelectedItem, treeGetSelectedItem, "virtual S32 getSelectedItem(S32 index)", "Return the selected item at the given index.\n", 0);
// With the default index 0, a call without arguments asks for the first selected item's object,
// which suits trees that allow a single selection. The same default is used for getSelectedItem
// above.
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, getSelectedObject, treeGetSelectedObject, "virtual S32 getSelectedObject(S32 index)", "Return the currently selected SimObject at the given index in inspector mode or -1.\n", 0);
ENGINE_SCRIPT_METHOD0_HEADED(GuiTreeViewCtrl, getSelectedObjectList, treeSelectedObjectList, "virtual const char* getSelectedObjectList()", "Returns a space separated list of all selected object ids.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, moveItemUp, treeMoveItemUp, "virtual void moveItemUp(S32 itemId)", "Move the specified item up in the tree.\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiTreeViewCtrl, getSelectedItemsCount, treeGetSelectedItemsCount, "virtual S32 getSelectedItemsCount()", "Get the selected number of items.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, moveItemDown, treeMoveItemDown, "virtual void moveItemDown(S32 itemId)", "Move the specified item down in the tree.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, getTextToRoot, treeTextToRoot, "virtual const char* getTextToRoot(S32 itemId, const char* delimiter)", "Gets the text from the current node to the root, concatenating at each branch upward, with a specified delimiter optionally.\n", "");
ENGINE_SCRIPT_METHOD0_HEADED(GuiTreeViewCtrl, getSelectedItemList, treeSelectedItemList, "virtual const char* getSelectedItemList()", "Returns a space separated list if ids of all selected items.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, findItemByObjectId, treeFindItemByObjectId, "virtual S32 findItemByObjectId(S32 objectId)", "Find an item by its object id and returns the Tree Item ID for it.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, scrollVisibleByObjectId, treeScrollVisibleByObjectId, "virtual S32 scrollVisibleByObjectId(S32 objectId)", "Show item by object id.\n");
// Four defaults cover all four parameters, so a bare sort() orders the top-level items, respects
// case and does not go down into children.
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, sort, treeSort, "virtual void sort(S32 parentId, bool traverseHierarchy, bool parentsFirst, bool caseSensitive)", "Sorts all items of the given parent (or root).  With 'hierarchy', traverses hierarchy.\n@param parentId 0 sorts the entire tree.\n@param caseSensitive True to pay attention to case, false to ignore it.\n", 0, false, false, true);
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, setDebug, treeSetDebug, "virtual void setDebug(bool value)", "Enable/disable debug output.\n", true);
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, isItemSelected, treeIsItemSelected, "virtual bool isItemSelected( S32 id )", "Check whether the given item is currently selected in the tree.\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiTreeViewCtrl, getFilterText, treeGetFilterText, "virtual const char* getFilterText()", "Get the current filter expression.  Only tree items whose text matches this expression are displayed.  By default, the expression is empty and all items are shown.\n@return The current filter pattern or an empty string if no filter pattern is currently active.\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTreeViewCtrl, setFilterText, treeSetFilterText, "virtual void setFilterText( const char* pattern )", "Set the pattern by which to filter items in the tree.  Only items in the tree whose text matches this pattern are displayed.\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiTreeViewCtrl, clearFilterText, treeClearFilterText, "virtual void clearFilterText()", "Clear the current item filtering pattern.\n");
// clang-format on
