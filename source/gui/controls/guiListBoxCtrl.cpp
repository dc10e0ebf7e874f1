// The list box: items, selection, mouse and keys, drawing, filtering and
// set mirroring, and its script face.
#include "gui/controls/guiListBoxCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiExportCall.h"
#include "math/mColorText.h"

namespace
{
// Limits of this list's keyboard and mouse handling: onKeyDown compares the key code with
// kDeleteKeyCode, and onMouseDown tests the modifier bits. Each mask covers two bits, and either
// bit alone is enough, because the tests are a plain "and" with the event's modifier.
constexpr const char* kListBoxDoc = "Linear list of text items.";
constexpr std::uint32_t kDeleteKeyCode = 21;
constexpr std::uint8_t kListShift = 1 | 2;
constexpr std::uint8_t kListCtrl = 4 | 8;

// Turns float channels into bytes, rounding to the nearest and clamping before the cast, since
// casting an out-of-range float to an 8-bit integer is undefined. 0.5 gives 0.5 * 255 + 0.5 = 128,
// 1.0 gives 255.5 and is clamped to 255, and -0.2 ends at 0.
ColorI listColorBytes(const ColorF& color)
{
    const auto channel = [](float v)
    { return static_cast<std::uint8_t>(std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f)); };
    return ColorI(channel(color.red), channel(color.green), channel(color.blue), channel(color.alpha));
}

// The marker for "no colour" is -1 in red, green and blue together; alpha is not looked at. The
// exact float comparison works because the marker is assigned and not calculated.
bool isNullColor(const ColorF& color)
{
    return color.red == -1.0f && color.green == -1.0f && color.blue == -1.0f;
}

// Words separated by runs of blanks, tabs and newlines.
std::uint32_t listWordCount(const char* text)
{
    // Counts the steps from blank to non-blank, so leading, trailing and repeated blanks add
    // nothing: " 1  0 0 " gives 3, and an empty or all-blank text gives 0. The text must not be
    // null. addItem uses the count to decide what its second argument means.
    std::uint32_t count = 0;
    bool inWord = false;
    for (const char* c = text; *c; ++c)
    {
        const bool blank = *c == ' ' || *c == '\t' || *c == '\n';
        if (!blank && !inWord)
            ++count;
        inWord = !blank;
    }
    return count;
}
} // namespace

ConcreteClassRep<GuiListBoxCtrl> GuiListBoxCtrl::sClassRep("GuiListBoxCtrl", "TypeGuiListBoxCtrl",
                                                           &GuiControl::sClassRep, "Gui Lists", kListBoxDoc);
std::int32_t TypeGuiListBoxCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiListBoxCtrl> gTypeGuiListBoxCtrlRef(&TypeGuiListBoxCtrlRef,
                                                                   "TypeGuiListBoxCtrlRef");

const EngineTypeInfo* GuiListBoxCtrl::staticGetType()
{
    // Built on the first call and not at program start, so the parent's type, fetched through
    // GuiControl::staticGetType() in the initialiser, exists before this one whatever the order in
    // which the source files' statics are set up.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiListBoxCtrl, _Private::_ConcreteClassBase<GuiListBoxCtrl>>>
        sType("GuiListBoxCtrl", &EngineExportScope::root(), kListBoxDoc, GuiControl::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GuiListBoxCtrl::getType() const
{
    return staticGetType();
}

// Each ENGINE_CALLBACK names a script callback and gives the object that the matching raiser below
// uses, such as GuiListBoxCtrl_onSelect_callback. The types after the description must agree with
// the arguments the raiser passes.
ENGINE_CALLBACK(GuiListBoxCtrl, onMouseDragged, void, "void onMouseDragged()",
                "Called whenever the mouse is dragged across the control.\n");
ENGINE_CALLBACK(GuiListBoxCtrl, onClearSelection, void, "void onClearSelection()",
                "Called whenever a selected item in the list is cleared.\n");
ENGINE_CALLBACK(GuiListBoxCtrl, onUnSelect, void, "void onUnSelect( S32 index, string itemText )",
                "Called whenever a selected item in the list has been unselected.\n", std::int32_t,
                const char*);
ENGINE_CALLBACK(GuiListBoxCtrl, onSelect, void, "void onSelect( S32 index, string itemText )",
                "Called whenever an item in the list is selected.\n", std::int32_t, const char*);
ENGINE_CALLBACK(GuiListBoxCtrl, onDoubleClick, void, "void onDoubleClick()",
                "Called whenever an item in the list has been double clicked.\n");
ENGINE_CALLBACK(GuiListBoxCtrl, onMouseUp, void, "void onMouseUp( S32 itemHit, S32 mouseClickCount )",
                "Called whenever the mouse has previously been clicked down (onMouseDown) and has now been "
                "raised on the control.\n",
                std::int32_t, std::int32_t);
ENGINE_CALLBACK(GuiListBoxCtrl, onDeleteKey, void, "void onDeleteKey()",
                "Called whenever the Delete key has been pressed.\n");
ENGINE_CALLBACK(GuiListBoxCtrl, isObjectMirrored, bool, "bool isObjectMirrored( string indexIdString )",
                "Checks if a list item at a defined index id is mirrored, and returns the result.\n",
                const char*);

// Publishes the members that scripts and saved GUI files can set by name. The type given with each
// name has to match the member at that offset, as the value is written through the offset. A
// change to mMirrorSet or mMakeNameCallback needs no notice, since refreshMirror reads both again
// on each run.
void GuiListBoxCtrl::registerFields()
{
    using C = GuiListBoxCtrl;
    addTypedField("allowMultipleSelections", TypeBool, fieldOffset(&C::mAllowMultipleSelections),
                  "If true, will allow the selection of multiple items in the listbox.\n");
    addTypedField("fitParentWidth", TypeBool, fieldOffset(&C::mFitParentWidth),
                  "If true, the width of the listbox will match the width of its parent control.\n");
    addTypedField("colorBullet", TypeBool, fieldOffset(&C::mColorBullet),
                  "If true, colored items will render a colored rectangular bullet next to the item text.\n");
    addTypedField("mirrorSet", TypeRealString, fieldOffset(&C::mMirrorSet),
                  "If populated with the name of another GuiListBoxCtrl, then this list box will mirror the "
                  "contents of the mirrorSet listbox.\n");
    addTypedField("makeNameCallback", TypeRealString, fieldOffset(&C::mMakeNameCallback),
                  "A script snippet to control what is displayed in the list for a SimObject. Within this "
                  "snippet, $ThisControl is bound to the guiListBoxCtrl and $ThisObject to the contained "
                  "object in question.\n");
    Parent::registerFields();
}

// Binds the tooltip delegate to this object, so that a hover goes through renderItemTooltip and
// can show the text of the row under the mouse in place of one text for the whole control.
GuiListBoxCtrl::GuiListBoxCtrl()
{
    mActive = true;
    mRenderTooltipDelegate = RenderTooltipDelegate::fromMethod<&GuiListBoxCtrl::renderItemTooltip>(this);
}

// The list owns the items in mItems and in mFilteredItems, and an item sits in one of the two at a
// time, so each is freed once. mSelectedItems and mLastClickedItem merely point at items and free
// nothing.
GuiListBoxCtrl::~GuiListBoxCtrl()
{
    for (ListBoxItem* item : mItems)
        delete item;
    for (ListBoxItem* item : mFilteredItems)
        delete item;
    mItems.clear();
    mFilteredItems.clear();
    mSelectedItems.clear();
}

// ---- Callback raisers ---------------------------------------------------------------------

void GuiListBoxCtrl::callOnMouseDragged()
{
    GuiListBoxCtrl_onMouseDragged_callback.raise(this);
}
void GuiListBoxCtrl::callOnClearSelection()
{
    GuiListBoxCtrl_onClearSelection_callback.raise(this);
}
// Script runs inside the raisers and may add, delete or reselect rows before they return. Callers
// therefore bring their own state up to date first, and afterwards look an item up with indexOf
// before they touch it again.
void GuiListBoxCtrl::callOnUnSelect(std::int32_t index, const char* text)
{
    GuiListBoxCtrl_onUnSelect_callback.raise(this, index, text);
}
void GuiListBoxCtrl::callOnSelect(std::int32_t index, const char* text)
{
    GuiListBoxCtrl_onSelect_callback.raise(this, index, text);
}
void GuiListBoxCtrl::callOnDoubleClick()
{
    GuiListBoxCtrl_onDoubleClick_callback.raise(this);
}
void GuiListBoxCtrl::callOnMouseUp(std::int32_t itemHit, std::int32_t clickCount)
{
    GuiListBoxCtrl_onMouseUp_callback.raise(this, itemHit, clickCount);
}
void GuiListBoxCtrl::callOnDeleteKey()
{
    GuiListBoxCtrl_onDeleteKey_callback.raise(this);
}
// Asks the script whether an object belongs in the mirrored list. The text is the object's id in
// decimal, not a row number. refreshMirror raises this only when the control has such a method.
bool GuiListBoxCtrl::callIsObjectMirrored(const char* idText)
{
    return GuiListBoxCtrl_isObjectMirrored_callback.raise(this, idText);
}

// ---- Items ----------------------------------------------------------------------------------

std::int32_t GuiListBoxCtrl::indexOf(const ListBoxItem* item) const
{
    // Only addresses are compared and the item itself is not read, so the question can be put
    // after a callback that may have deleted it. A filtered item also gives -1.
    if (!item)
        return -1;
    for (std::uint32_t i = 0; i < mItems.size(); ++i)
        if (mItems[i] == item)
            return static_cast<std::int32_t>(i);
    return -1;
}

// The quiet range check: null for a bad index, with no warning, which leaves the wording of the
// message to the caller.
const ListBoxItem* GuiListBoxCtrl::getItem(std::int32_t index) const
{
    return index >= 0 && index < getItemCount() ? mItems[static_cast<std::uint32_t>(index)] : nullptr;
}

// Pixel width of the text in the profile's font, or 0 while the control has no profile.
// resizeToItems adds the margin.
std::int32_t GuiListBoxCtrl::textWidth(const ListBoxItem& item) const
{
    return mProfile ? mProfile->getStringWidth(item.text ? item.text.c_str() : "") : 0;
}

std::int32_t GuiListBoxCtrl::insertNewItem(std::int32_t index, std::unique_ptr<ListBoxItem> item)
{
    // Past the end appends; a negative position inserts at the front.
    const std::int32_t at = std::clamp(index, 0, getItemCount());
    // While the cached width is valid, one new text can only raise it, so measuring that text is
    // enough. When it is stale, resizeToItems measures every row anyway. This has to come before
    // release() below, after which the unique_ptr is empty.
    if (!mWidestStale)
        mWidestText = std::max(mWidestText, textWidth(*item));
    // Ownership passes to mItems here. From now on the item is freed through releaseItem or the
    // destructor.
    mItems.insert(static_cast<std::uint32_t>(at), item.release());
    resizeToItems();
    return at;
}

// Adds a plain item that carries a number, which the mirroring and getItemObject read as an object
// id. Returns the row the item really got, which differs from the index asked for when that was
// out of range: in a list of 3, index 10 gives row 3 and index -5 gives row 0. A null text is
// refused with -1.
std::int32_t GuiListBoxCtrl::insertItem(std::int32_t index, const char* text, std::uint64_t data)
{
    if (!text)
    {
        Con::warnLine("GuiListBoxCtrl::insertItem - cannot add NULL string");
        return -1;
    }
    auto item = std::make_unique<ListBoxItem>();
    item->text = StringTable::get().insert(text, true);
    item->data = data;
    return insertNewItem(index, std::move(item));
}

// Like insertItem, but with a colour and no data. hasColor is what makes drawing use the colour,
// so it has to be set along with it.
std::int32_t GuiListBoxCtrl::insertColoredItem(std::int32_t index, const char* text, const ColorF& color)
{
    if (!text)
    {
        Con::warnLine("GuiListBoxCtrl::insertItem - cannot add NULL string");
        return -1;
    }
    if (isNullColor(color))
    {
        Con::warnLine("GuiListBoxCtrl::insertItem - cannot add NULL color");
        return -1;
    }
    auto item = std::make_unique<ListBoxItem>();
    item->text = StringTable::get().insert(text, true);
    item->color = color;
    item->hasColor = true;
    return insertNewItem(index, std::move(item));
}

std::int32_t GuiListBoxCtrl::addColoredItem(const char* text, const ColorF& color)
{
    return insertColoredItem(getItemCount(), text, color);
}

// The second argument has two meanings, told apart by its word count. Nothing gives a plain item,
// three words give an opaque colour, and one word is read as the item's data: "1 0 0" adds a red
// item, while "4012" adds an uncoloured item with data 4012. Other counts, such as a colour with
// an alpha value or a text of blanks, add nothing and return -1.
std::int32_t GuiListBoxCtrl::addItem(const char* text, const char* color)
{
    if (!color || strcasecmp(color, "") == 0)
        return insertItem(getItemCount(), text, 0);
    const std::uint32_t words = listWordCount(color);
    if (words == 3)
    {
        // Alpha starts at 1 and is not read from the text. A channel that sscanf cannot parse
        // keeps its 0.
        ColorF value(0.0f, 0.0f, 0.0f, 1.0f);
        (void)std::sscanf(color, "%g %g %g", &value.red, &value.green, &value.blue);
        return addColoredItem(text, value);
    }
    if (words == 1)
        return insertItem(getItemCount(), text, static_cast<std::uint64_t>(std::strtoll(color, nullptr, 10)));
    Con::warnLine("GuiListBoxCtrl::addItem() - Invalid number of parameters for the color!");
    return -1;
}

// Takes an item out of the selection without telling the script, for items that are about to leave
// the list. Staying silent matters: no script can run and move rows between the caller's finding
// the item and its removing it. Dropping B from A, B, C, D leaves A, D, C.
void GuiListBoxCtrl::dropFromSelection(ListBoxItem* item)
{
    for (std::uint32_t i = 0; i < mSelectedItems.size(); ++i)
        if (mSelectedItems[i] == item)
        {
            // The last entry takes its place: the order of the rest changes.
            mSelectedItems[i] = mSelectedItems.last();
            mSelectedItems.pop_back();
            break;
        }
    item->selected = false;
}

// Frees an item that the caller has already taken out of mItems, mFilteredItems and
// mSelectedItems. The last-click pointer is cleared here, as it would otherwise point at freed
// memory and serve as the anchor of the next shift-click. The widest text may have been this one,
// so the cached width is marked stale.
void GuiListBoxCtrl::releaseItem(ListBoxItem* item)
{
    if (mLastClickedItem == item)
        mLastClickedItem = nullptr;
    mWidestStale = true;
    delete item;
}

// Order counts: the item leaves the selection while it is still valid, then its row is erased, and
// it is freed last. A selected item goes without onUnSelect or onClearSelection being raised.
void GuiListBoxCtrl::deleteItem(std::int32_t index)
{
    if (index < 0 || index >= getItemCount())
    {
        Con::warnLine("GuiListBoxCtrl::deleteItem - index out of range!");
        return;
    }
    ListBoxItem* item = mItems[static_cast<std::uint32_t>(index)];
    if (!item)
    {
        Con::warnLine("GuiListBoxCtrl::deleteItem - Bad Item Data!");
        return;
    }
    if (item->selected)
        dropFromSelection(item);
    mItems.erase(static_cast<std::uint32_t>(index));
    releaseItem(item);
}

void GuiListBoxCtrl::clearItems()
{
    // Emptied before the frees, so nothing can reach a freed item.
    Vector<ListBoxItem*> items = std::move(mItems);
    mItems.clear();
    mSelectedItems.clear();
    for (ListBoxItem* item : items)
        releaseItem(item);
    // Filtered items are forgotten as well.
    Vector<ListBoxItem*> filtered = std::move(mFilteredItems);
    mFilteredItems.clear();
    for (ListBoxItem* item : filtered)
        releaseItem(item);
}

// Gives an empty text, after a warning, for a bad index, so callers can use the result without a
// null check.
const char* GuiListBoxCtrl::getItemText(std::int32_t index) const
{
    const ListBoxItem* item = getItem(index);
    if (!item)
    {
        Con::warnLine("GuiListBoxCtrl::getItemText - index out of range!");
        return "";
    }
    return item->text ? item->text.c_str() : "";
}

// Marks the cached width as stale instead of comparing, because the old text may have been the
// widest and the new one shorter. The next resizeToItems that needs the width measures all rows
// again.
void GuiListBoxCtrl::setItemText(std::int32_t index, const char* text)
{
    if (index < 0 || index >= getItemCount())
    {
        Con::warnLine("GuiListBoxCtrl::setItemText - index out of range!");
        return;
    }
    if (!text)
    {
        Con::warnLine("GuiListBoxCtrl::setItemText - Invalid Text Specified!");
        return;
    }
    mItems[static_cast<std::uint32_t>(index)]->text = StringTable::get().insert(text, true);
    mWidestStale = true;
}

// Reads the low 32 bits of the item's data as an object id and looks the object up afresh, so an
// object deleted since the row was made gives 0 and not a dead id.
SimObjectId GuiListBoxCtrl::getItemObject(std::int32_t index) const
{
    const ListBoxItem* item = getItem(index);
    if (!item)
    {
        Con::warnLine("GuiListBoxCtrl::getItemObject - index out of range!");
        return 0;
    }
    SimObject* object = Sim::lookupObjectById(static_cast<SimObjectId>(item->data & 0xffffffffu));
    return object ? object->getId() : 0;
}

void GuiListBoxCtrl::setItemColor(std::int32_t index, const ColorF& color)
{
    if (index < 0 || index >= getItemCount())
    {
        Con::warnLine("GuiListBoxCtrl::setItemColor - invalid index");
        return;
    }
    ListBoxItem* item = mItems[static_cast<std::uint32_t>(index)];
    item->color = color;
    item->hasColor = true;
}

// Switches the row back to the profile's font colour and hides its bullet. The stored colour stays
// but is ignored while hasColor is false.
void GuiListBoxCtrl::clearItemColor(std::int32_t index)
{
    if (index < 0 || index >= getItemCount())
    {
        Con::warnLine("GuiListBoxCtrl::clearItemColor - invalid index");
        return;
    }
    mItems[static_cast<std::uint32_t>(index)]->hasColor = false;
}

// A null text counts as empty. The tooltip is read when the mouse hovers over the row, in
// renderItemTooltip, so a change shows at the next hover.
void GuiListBoxCtrl::setItemTooltip(std::int32_t index, const char* text)
{
    if (index < 0 || index >= getItemCount())
    {
        Con::errorLine("GuiListBoxCtrl::setItemTooltip - index '%i' out of range", index);
        return;
    }
    mItems[static_cast<std::uint32_t>(index)]->tooltip = text ? text : "";
}

// Compares whole texts, not parts of them, and returns the first matching row; later duplicates
// are not reported. An empty search text is refused with -1, so it cannot be used to find rows
// without text.
std::int32_t GuiListBoxCtrl::findItemText(const char* text, bool caseSensitive) const
{
    if (!text || !*text)
    {
        Con::warnLine("GuiListBoxCtrl::findItemText - No Text Specified!");
        return -1;
    }
    for (std::uint32_t i = 0; i < mItems.size(); ++i)
    {
        const char* itemText = mItems[i]->text ? mItems[i]->text.c_str() : "";
        if ((caseSensitive ? std::strcmp(itemText, text) : strcasecmp(itemText, text)) == 0)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

// ---- Selection --------------------------------------------------------------------------------

void GuiListBoxCtrl::addSelection(ListBoxItem* item, std::int32_t index)
{
    // Keeps two records in step: the item's selected flag, which drawing and getSelectedItem read,
    // and its entry in mSelectedItems. Selecting an item that is already selected changes nothing
    // and raises nothing.
    if (!item)
        return;
    if (!mSelectedItems.empty())
    {
        if (!mAllowMultipleSelections)
        {
            // With single selection the list holds at most one entry, so comparing the first is
            // enough. Picking another row clears the old one first, and the script sees
            // onClearSelection before onSelect.
            if (mSelectedItems.first() == item)
                return;
            for (ListBoxItem* selected : mSelectedItems)
                selected->selected = false;
            mSelectedItems.clear();
            callOnClearSelection();
        }
        else if (std::find(mSelectedItems.begin(), mSelectedItems.end(), item) != mSelectedItems.end())
            return;
    }
    // The callback above may have changed the list: select only an item
    // that is still there.
    if (indexOf(item) < 0)
        return;
    // Flag and list are both set before onSelect is raised, so a script that asks for the
    // selection from its handler already finds this item. The newest entry goes to the front.
    item->selected = true;
    mSelectedItems.insert(0, item);
    callOnSelect(index, item->text ? item->text.c_str() : "");
}

// The counterpart of addSelection, with onUnSelect raised for the one item. An item that is not
// selected is passed over in silence. As there, the records are updated before script runs.
void GuiListBoxCtrl::removeSelection(ListBoxItem* item, std::int32_t index)
{
    auto found = std::find(mSelectedItems.begin(), mSelectedItems.end(), item);
    if (!item || found == mSelectedItems.end())
        return;
    mSelectedItems.erase(static_cast<std::uint32_t>(found - mSelectedItems.begin()));
    item->selected = false;
    callOnUnSelect(index, item->text ? item->text.c_str() : "");
}

// Raises onClearSelection once for the whole selection, not onUnSelect for each item, and raises
// nothing if no row was selected.
void GuiListBoxCtrl::clearSelection()
{
    if (mSelectedItems.empty())
        return;
    for (ListBoxItem* item : mSelectedItems)
        item->selected = false;
    mSelectedItems.clear();
    callOnClearSelection();
}

// The script's way to switch one row on or off. With single selection, switching a row on also
// clears the one selected before, through addSelection.
void GuiListBoxCtrl::setSelected(std::int32_t index, bool selected)
{
    if (index < 0 || index >= getItemCount())
    {
        Con::warnLine(selected ? "GuiListBoxCtrl::addSelection- index out of range!"
                               : "GuiListBoxCtrl::removeSelection - index out of range!");
        return;
    }
    ListBoxItem* item = mItems[static_cast<std::uint32_t>(index)];
    if (selected)
        addSelection(item, index);
    else
        removeSelection(item, index);
}

// -1 clears the selection without raising a callback, unlike clearSelection. Any other index goes
// through addSelection, so with multiple selection the row joins those already selected instead of
// replacing them.
void GuiListBoxCtrl::setCurSel(std::int32_t index)
{
    if (index == -1)
    {
        for (ListBoxItem* item : mSelectedItems)
            item->selected = false;
        mSelectedItems.clear();
        return;
    }
    if (index < 0 || index >= getItemCount())
    {
        Con::warnLine("GuiListBoxCtrl::setCurSel - index out of range!");
        return;
    }
    addSelection(mItems[static_cast<std::uint32_t>(index)], index);
}

// Selects the rows from start to stop, both included and in either order. Both ends are clamped:
// in a list of 10, a range from 3 to 999999 becomes 3 to 9. Rows outside the range keep their
// selection when several are allowed. With single selection each row replaces the one before, so
// the last row of the range stays selected.
void GuiListBoxCtrl::setCurSelRange(std::int32_t start, std::int32_t stop)
{
    const std::int32_t last = getItemCount() - 1;
    if (last < 0)
        return;
    start = std::clamp(start, 0, last);
    stop = std::clamp(stop, 0, last);
    if (start > stop)
        std::swap(start, stop);
    // Callbacks may shrink the list on the way.
    for (std::int32_t i = start; i <= stop && i < getItemCount(); ++i)
        addSelection(mItems[static_cast<std::uint32_t>(i)], i);
}

// Gives the lowest selected row, which need not be the one selected last, or -1 if there is none.
// It goes by the flags, as mSelectedItems is not in row order.
std::int32_t GuiListBoxCtrl::getSelectedItem() const
{
    for (std::uint32_t i = 0; i < mItems.size(); ++i)
        if (mItems[i]->selected)
            return static_cast<std::int32_t>(i);
    return -1;
}

// The text has three forms: "-1" for no selection, a bare number for one row, and ascending rows
// each followed by a blank for several. Rows 4 and 1 give "1 4 " whatever the order in which they
// were selected.
String GuiListBoxCtrl::getSelectedItems() const
{
    if (mSelectedItems.empty())
        return String("-1");
    if (mSelectedItems.size() == 1)
        return String::format("%d", indexOf(mSelectedItems.first()));
    String result;
    for (std::uint32_t i = 0; i < mItems.size(); ++i)
        if (mItems[i]->selected)
            result += String::format("%u ", i);
    return result;
}

// ---- Filtering ----------------------------------------------------------------------------------

void GuiListBoxCtrl::addFilteredItem(const char* text)
{
    if (!text || !*text)
        return;
    for (std::uint32_t i = 0; i < mItems.size(); ++i)
    {
        // Moves the first row with exactly this text, case included, from the visible list to the
        // filtered one. The item object is kept, so its colour, data and tooltip come back with it
        // in removeFilteredItem.
        ListBoxItem* item = mItems[i];
        if (!item->text || std::strcmp(item->text.c_str(), text) != 0)
            continue;
        // The selection and the last click may refer only to items in mItems, so both are released
        // before the move.
        if (item->selected)
            dropFromSelection(item);
        if (mLastClickedItem == item)
            mLastClickedItem = nullptr;
        mFilteredItems.insert(0, item);
        mItems.erase(i);
        return;
    }
}

// Brings back the first filtered item with exactly this text. It returns as row 0 and not at its
// former place, and unselected, since addFilteredItem dropped it from the selection.
void GuiListBoxCtrl::removeFilteredItem(const char* text)
{
    if (!text || !*text)
        return;
    for (std::uint32_t i = 0; i < mFilteredItems.size(); ++i)
    {
        ListBoxItem* item = mFilteredItems[i];
        if (!item->text || std::strcmp(item->text.c_str(), text) != 0)
            continue;
        mFilteredItems.erase(i);
        mItems.insert(0, item);
        return;
    }
}

// ---- Mirroring ------------------------------------------------------------------------------------

InternedString GuiListBoxCtrl::mirrorItemName(SimObject* object)
{
    InternedString name;
    if (mMakeNameCallback.isEmpty())
        name = object->getName() ? object->getName() : StringTable::get().insert("");
    else
    {
        // "$ThisControl" is bound to the running control: it names this list
        // only while the snippet runs, so it never outlives the list.
        Con::setVariable("$ThisObject", String::format("%u", object->getId()).c_str());
        // $ThisObject has to be set before this call, as the snippet reads it to know which object
        // to name. The result of the snippet becomes the row's text.
        const String result = evaluateAsThisControl(mMakeNameCallback.c_str());
        name = StringTable::get().insert(result.c_str(), true);
    }
    // An unnamed object, or a snippet that returns nothing, still gets a visible row.
    if (!name || !*name.c_str())
        name = StringTable::get().insert("(no name)", true);
    return name;
}

// Brings the rows into line with the mirrored set; onRender calls it for each frame drawn. Rows
// whose object is gone or not wanted are deleted, the rest are renamed in place, and missing
// objects are appended in the set's order. If the set holds 10, 11 and 12 and the rows stand for
// 11 and 9, row 9 goes, 11 stays first, and 10 and 12 follow it.
void GuiListBoxCtrl::refreshMirror()
{
    auto* set = dynamic_cast<SimSet*>(Sim::lookupObject(mMirrorSet.c_str()));
    if (mMirrorSet.isEmpty() || !set)
        return;
    // The members are read before any script runs: a callback may change
    // the set, the list or delete objects.
    Vector<SimObjectId> members;
    for (std::uint32_t i = 0; i < set->size(); ++i)
        if (SimObject* object = set->at(i))
            members.push_back(object->getId());
    // Without the script method every member is wanted, and asking is skipped altogether.
    const bool filtered = isMethod("isObjectMirrored");
    Vector<SimObjectId> wanted;
    for (SimObjectId id : members)
        if (!filtered || callIsObjectMirrored(String::format("%u", id).c_str()))
            wanted.push_back(id);
    const auto isWanted = [&](SimObjectId id)
    { return std::find(wanted.begin(), wanted.end(), id) != wanted.end(); };

    // The row number moves on only when a row is kept. After a delete the next item has slid into
    // this row and must be looked at too. The size is read again on each pass because the naming
    // script may change the list.
    for (std::uint32_t row = 0; row < mItems.size();)
    {
        ListBoxItem* item = mItems[row];
        // The id in the item's data is what ties a row to its object. Rows with data 0, such as
        // those added by plain text, stand for no object and are removed as soon as a mirrored set
        // is in force.
        const auto id = static_cast<SimObjectId>(item->data & 0xffffffffu);
        SimObject* object = id ? Sim::lookupObjectById(id) : nullptr;
        if (object && isWanted(id))
        {
            const InternedString name = mirrorItemName(object);
            // The naming script may have changed the list: rename only the
            // item still at this row.
            if (row < mItems.size() && mItems[row] == item)
            {
                item->text = name;
                mWidestStale = true;
            }
            ++row;
            continue;
        }
        deleteItem(static_cast<std::int32_t>(row));
    }

    // Filtered items count as listed. Otherwise an item hidden with addFilteredItem would be added
    // again at the next refresh.
    const auto listed = [&](SimObjectId id)
    {
        for (const Vector<ListBoxItem*>* list : {&mItems, &mFilteredItems})
            for (const ListBoxItem* item : *list)
                if (static_cast<SimObjectId>(item->data & 0xffffffffu) == id)
                    return true;
        return false;
    };
    for (SimObjectId id : wanted)
    {
        // Looked up again for each id, since isObjectMirrored or the naming snippet may have
        // deleted the object since the set was read.
        SimObject* object = Sim::lookupObjectById(id);
        if (!object || listed(id))
            continue;
        const InternedString name = mirrorItemName(object);
        (void)insertItem(getItemCount(), name.c_str(), id);
    }
}

// ---- Geometry ---------------------------------------------------------------------------------------

void GuiListBoxCtrl::resizeToItems()
{
    // Without a font there is no row height to work out, so the old size stays. onWake runs this
    // again.
    if (!mProfile || mProfile->mFont.isNull())
        return;
    std::int32_t width = 0;
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
    // Fitting to the parent works only directly inside a scroll control. Any other parent falls
    // back to the width of the widest text.
    if (mFitParentWidth && scroll)
        width = scroll->getContentSize().x;
    else
    {
        // The full measuring is put off until the width is needed, so a run of deletes or renames
        // costs one pass over the rows and not one each.
        if (mWidestStale)
        {
            mWidestText = 0;
            for (const ListBoxItem* item : mItems)
                mWidestText = std::max(mWidestText, textWidth(*item));
            mWidestStale = false;
        }
        width = std::max(mWidestText, 1) + 6;
    }
    // With a font 14 high, a widest text of 80 and 5 rows, a row is 16 high and 86 wide and the
    // control 86 by 80. An empty list has height 0 but a width of 7, from the minimum of 1 above.
    // mItemSize is set first because the hit test and the drawing divide the control by it.
    mItemSize = Point2I(width, static_cast<std::int32_t>(mProfile->mFont->getHeight()) + 2);
    (void)setExtent(Point2I(width, mItemSize.y * getItemCount()));
}

// Finds the row under a point given in canvas coordinates. Only the height is tested, so the
// caller must know that the point lies within the control's width.
bool GuiListBoxCtrl::itemIndexAt(const Point2I& canvasPoint, std::int32_t& index) const
{
    std::int32_t y = canvasPoint.y;
    // Taking off the position of this control and of each parent gives the height within the list.
    // At canvas height 100, with positions 20, 30 and 10 on the way up, 40 is left, which is row 2
    // when rows are 16 high.
    for (const GuiControl* control = this; control; control = control->getParent())
        y -= control->getPosition().y;
    // A negative height must be refused here, because integer division rounds towards zero and
    // would turn -5 into row 0. The second test guards the division before the first sizing.
    if (y < 0 || mItemSize.y <= 0)
        return false;
    index = y / mItemSize.y;
    // Below the last row the index has been written but the result is false, so callers must test
    // the result before they use the index.
    return index < getItemCount();
}

bool GuiListBoxCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // Texts added before the control had its profile were measured as 0, so the cached width is
    // not relied on when the control wakes.
    mWidestStale = true;
    resizeToItems();
    return true;
}

// Needed for mFitParentWidth, where the width comes from the scroll control's content area.
// Otherwise the size comes out as before.
void GuiListBoxCtrl::onParentResized(const RectI& oldParentRect, const RectI& newParentRect)
{
    Parent::onParentResized(oldParentRect, newParentRect);
    resizeToItems();
}

// ---- Input ---------------------------------------------------------------------------------------------

void GuiListBoxCtrl::onMouseDown(const GuiInputEvent& event)
{
    // A click below the rows changes nothing, so it does not clear the selection either.
    std::int32_t hit = -1;
    if (!itemIndexAt(event.mousePoint, hit))
        return;
    ListBoxItem* item = mItems[static_cast<std::uint32_t>(hit)];
    const bool doubleClick = event.mouseClickCount == 2;
    if (mAllowMultipleSelections)
    {
        // Ctrl is tested before shift, so with both held the click toggles the one row.
        if (event.modifier & kListCtrl)
        {
            if (item->selected)
            {
                // Switching a row off ends the click here: it does not become the new anchor and
                // cannot count as a double click.
                removeSelection(item, hit);
                return;
            }
            addSelection(item, hit);
        }
        else if (event.modifier & kListShift)
        {
            // Without a click to anchor a range the row joins the selection.
            if (mLastClickedItem)
                setCurSelRange(indexOf(mLastClickedItem), hit);
            else
                addSelection(item, hit);
        }
        else
        {
            const std::int32_t lowest = getSelectedItem();
            if (lowest >= 0 && mItems[static_cast<std::uint32_t>(lowest)] != item)
                clearSelection();
            addSelection(item, hit);
        }
        // Callbacks may have deleted the item: it anchors nothing then.
        if (indexOf(item) < 0)
            return;
        // The first click of a pair made this row the last clicked one, so the second finds it
        // here. Two quick clicks on different rows do not raise onDoubleClick.
        if (item == mLastClickedItem && doubleClick)
            callOnDoubleClick();
        // Looked up once more, because the double-click handler may have deleted the item. The row
        // stored here anchors the next shift-click.
        if (indexOf(item) >= 0)
            mLastClickedItem = item;
        return;
    }
    // Single selection: the row selected before this click is noted first, since the calls below
    // change it. It decides whether this click is a repeat on the same row.
    const std::int32_t lowest = getSelectedItem();
    const ListBoxItem* before = lowest >= 0 ? mItems[static_cast<std::uint32_t>(lowest)] : nullptr;
    if (before && before != item)
        clearSelection();
    addSelection(item, hit);
    if (indexOf(item) < 0)
        return;
    if (before == item && doubleClick)
        callOnDoubleClick();
    if (indexOf(item) >= 0)
        mLastClickedItem = item;
    // The alt command runs from the second click on, while onDoubleClick above is raised for the
    // second click alone. It comes last, after all use of the item, as a command may change the
    // list.
    if (before == item && event.mouseClickCount > 1)
        (void)execAltCommand();
}

// onMouseUp is raised only over a row, but the control's command runs on every release, also below
// the last row.
void GuiListBoxCtrl::onMouseUp(const GuiInputEvent& event)
{
    std::int32_t hit = -1;
    if (itemIndexAt(event.mousePoint, hit))
        callOnMouseUp(hit, event.mouseClickCount);
    (void)execCommand();
}

void GuiListBoxCtrl::onMouseDragged(const GuiInputEvent&)
{
    callOnMouseDragged();
}

// The delete key is handled here whether or not a row is selected, and deletes nothing itself;
// that is left to the script. Other keys go to the parent, and without one they are reported as
// not handled.
bool GuiListBoxCtrl::onKeyDown(const GuiInputEvent& event)
{
    if (event.keyCode == kDeleteKeyCode)
    {
        callOnDeleteKey();
        return true;
    }
    GuiControl* parent = getParent();
    return parent ? parent->onKeyDown(event) : false;
}

// ---- Drawing ---------------------------------------------------------------------------------------------

void GuiListBoxCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    if (!mProfile)
        return;
    // Comes before the row height is read and the loop starts, because it can run script and add,
    // remove or resize rows. Nothing in the loop does so, which lets it hold a reference to the
    // item.
    refreshMirror();
    GFXDrawHelper* draw = guiDrawHelper();
    const std::int32_t h = mItemSize.y;
    const std::int32_t t = mProfile->mTextOffset.x;
    for (std::uint32_t i = 0; i < mItems.size() && draw && h > 0; ++i)
    {
        // Only rows that touch the update rectangle are drawn. With rows 16 high, an offset of -40
        // and an update area from 0 to 100, rows 0 and 1 end above it and are skipped, row 2 at -8
        // is the first drawn, and row 9 at 104 ends the loop.
        const std::int32_t y = offset.y + static_cast<std::int32_t>(i) * h;
        if (y + h < updateRect.point.y)
            continue;
        if (y >= updateRect.point.y + updateRect.extent.y)
            break;
        const ListBoxItem& item = *mItems[i];
        std::int32_t x = offset.x + t;
        if (mColorBullet && item.hasColor)
        {
            // The bullet is a 4-pixel square with a black outline one pixel outside it. It starts
            // one pixel right of the text offset, and the row's text and selection fill then move
            // 9 pixels right to clear it. Rows without a colour are not moved.
            const float bx = static_cast<float>(offset.x + t + 1);
            const float by = static_cast<float>(y + 6);
            draw->fillRect(Point2F(bx, by), Point2F(bx + 4.0f, by + 4.0f), listColorBytes(item.color));
            draw->outlineRect(Point2F(bx - 1.0f, by - 1.0f), Point2F(bx + 5.0f, by + 5.0f),
                              ColorI(0, 0, 0, 255));
            x += 9;
        }
        renderItem(RectI(x, y, mItemSize.x, h), item);
    }
    // Leaves the clip at this control's update rectangle for whatever is drawn next, even if no
    // row was drawn.
    if (GFXDevice* device = GFX())
        device->setClipRect(updateRect);
}

// Draws one row: the selection fill first, so that the text lies on top of it. It reads mProfile
// without a check, which holds because onRender returns early when there is none.
void GuiListBoxCtrl::renderItem(const RectI& rect, const ListBoxItem& item)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw)
        return;
    if (item.selected)
        draw->fillRect(rect, mProfile->mFillColorSEL);
    // An item's own colour takes the place of the profile's first font colour, for selected rows
    // too.
    draw->setModulationColor(item.hasColor ? listColorBytes(item.color) : mProfile->mFontColors[0]);
    drawJustifiedText(Point2I(rect.point.x + 2, rect.point.y), rect.extent,
                      item.text ? item.text.c_str() : "");
}

// Over a row, the item's own tooltip replaces the control's text, even if it is empty. Elsewhere
// the text passed in is used. The hover point is in canvas coordinates, as itemIndexAt expects.
bool GuiListBoxCtrl::renderItemTooltip(const Point2I& hoverPos, const Point2I& cursorPos, const char* text)
{
    std::int32_t hit = -1;
    if (itemIndexAt(hoverPos, hit))
        text = mItems[static_cast<std::uint32_t>(hit)]->tooltip.c_str();
    return renderTooltip(hoverPos, cursorPos, text);
}

// ---- Script face ---------------------------------------------------------------------------------------

namespace
{
using LB = GuiListBoxCtrl;

// The functions from here on are the script side of the methods above. They carry no list logic
// and mostly turn script strings into the types the methods take. The -1 given here is also what
// addItem returns for an item it refuses.
std::int32_t listAddItem(LB* self, String text, String color)
{
    return guiExportCall(self, -1, [&](LB& c) { return c.addItem(text.c_str(), color.c_str()); });
}
// The row's data is 0, so in a list with a mirrored set the next refreshMirror removes it again.
// The row it got is not reported to the script.
void listInsertItem(LB* self, String text, std::int32_t index)
{
    guiExportDo(self, [&](LB& c) { (void)c.insertItem(index, text.c_str(), 0); });
}
void listDeleteItem(LB* self, std::int32_t index)
{
    guiExportDo(self, [&](LB& c) { c.deleteItem(index); });
}
void listClearItems(LB* self)
{
    guiExportDo(self, [](LB& c) { c.clearItems(); });
}
std::int32_t listGetItemCount(LB* self)
{
    return guiExportCall(self, 0, [](LB& c) { return c.getItemCount(); });
}
String listGetItemText(LB* self, std::int32_t index)
{
    return guiExportCall(self, String(), [&](LB& c) { return String(c.getItemText(index)); });
}
void listSetItemText(LB* self, std::int32_t index, String text)
{
    guiExportDo(self, [&](LB& c) { c.setItemText(index, text.c_str()); });
}
// Turns the id into decimal text, with an empty text instead of "0" when the object no longer
// exists.
String listGetItemObject(LB* self, std::int32_t index)
{
    return guiExportCall(self, String(),
                         [&](LB& c)
                         {
                             const SimObjectId id = c.getItemObject(index);
                             return id ? String::format("%u", id) : String();
                         });
}
void listSetItemColor(LB* self, std::int32_t index, String color)
{
    guiExportDo(self, [&](LB& c) { c.setItemColor(index, colorFromText(color.c_str())); });
}
void listClearItemColor(LB* self, std::int32_t index)
{
    guiExportDo(self, [&](LB& c) { c.clearItemColor(index); });
}
void listSetItemTooltip(LB* self, std::int32_t index, String text)
{
    guiExportDo(self, [&](LB& c) { c.setItemTooltip(index, text.c_str()); });
}
std::int32_t listFindItemText(LB* self, String text, bool caseSensitive)
{
    return guiExportCall(self, -1, [&](LB& c) { return c.findItemText(text.c_str(), caseSensitive); });
}
void listSetSelected(LB* self, std::int32_t index, bool selected)
{
    guiExportDo(self, [&](LB& c) { c.setSelected(index, selected); });
}
void listSetCurSel(LB* self, std::int32_t index)
{
    guiExportDo(self, [&](LB& c) { c.setCurSel(index); });
}
void listSetCurSelRange(LB* self, std::int32_t start, std::int32_t stop)
{
    guiExportDo(self, [&](LB& c) { c.setCurSelRange(start, stop); });
}
void listClearSelection(LB* self)
{
    guiExportDo(self, [](LB& c) { c.clearSelection(); });
}
std::int32_t listGetSelCount(LB* self)
{
    return guiExportCall(self, 0, [](LB& c) { return c.getSelCount(); });
}
std::int32_t listGetSelectedItem(LB* self)
{
    return guiExportCall(self, -1, [](LB& c) { return c.getSelectedItem(); });
}
String listGetSelectedItems(LB* self)
{
    return guiExportCall(self, String(), [](LB& c) { return c.getSelectedItems(); });
}
std::int32_t listGetLastClickItem(LB* self)
{
    return guiExportCall(self, -1, [](LB& c) { return c.getLastClickItem(); });
}
void listSetMultipleSelection(LB* self, bool allow)
{
    guiExportDo(self, [&](LB& c) { c.setMultipleSelection(allow); });
}
// Lets a script refresh the mirrored rows at once, for example to read them before the next frame
// is drawn.
void listDoMirror(LB* self)
{
    guiExportDo(self, [](LB& c) { c.refreshMirror(); });
}
void listAddFilteredItem(LB* self, String text)
{
    guiExportDo(self, [&](LB& c) { c.addFilteredItem(text.c_str()); });
}
void listRemoveFilteredItem(LB* self, String text)
{
    guiExportDo(self, [&](LB& c) { c.removeFilteredItem(text.c_str()); });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiListBoxCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiListBoxCtrl);
// The last argument is the default for the colour: an empty text, which addItem takes as a plain
// item with data 0.
ENGINE_SCRIPT_METHOD(GuiListBoxCtrl, addItem, listAddItem,
                     "S32 addItem( const char* newItem, const char* color )",
                     "Adds an item to the end of the list with an optional color.\n\n@param newItem New item "
                     "to add to the list.\n@param color Optional color parameter to add to the new item.\n\n"
                     "@return The index position of the new item.\n",
                     "");
ENGINE_SCRIPT_METHOD(GuiListBoxCtrl, insertItem, listInsertItem,
                     "void insertItem( const char* text, S32 index )",
                     "Inserts an item into the list at the specified index.\n");
ENGINE_SCRIPT_METHOD(GuiListBoxCtrl, deleteItem, listDeleteItem, "void deleteItem( S32 itemIndex )",
                     "Removes the list entry at the requested index id from the control.\n");
ENGINE_SCRIPT_METHOD0(GuiListBoxCtrl, clearItems, listClearItems, "void clearItems()",
                      "Clears all the items in the listbox.\n");
ENGINE_SCRIPT_METHOD0(GuiListBoxCtrl, getItemCount, listGetItemCount, "S32 getItemCount()",
                      "Returns the number of items in the list.\n");
ENGINE_SCRIPT_METHOD(GuiListBoxCtrl, getItemText, listGetItemText, "const char* getItemText( S32 index )",
                     "Returns the text of the item at the specified index.\n");
ENGINE_SCRIPT_METHOD(GuiListBoxCtrl, setItemText, listSetItemText,
                     "void setItemText( S32 index, const char* newtext )",
                     "Sets the items text at the specified index.\n");
ENGINE_SCRIPT_METHOD(GuiListBoxCtrl, getItemObject, listGetItemObject,
                     "const char* getItemObject( S32 index )",
                     "Returns the object associated with an item.\n");
ENGINE_SCRIPT_METHOD(GuiListBoxCtrl, setItemColor, listSetItemColor,
                     "void setItemColor( S32 index, ColorF color )",
                     "Sets the color of a single list entry at the specified index id.\n");
ENGINE_SCRIPT_METHOD(GuiListBoxCtrl, clearItemColor, listClearItemColor, "void clearItemColor( S32 index )",
                     "Removes any custom coloring from an item at the defined index id in the list.\n");
ENGINE_SCRIPT_METHOD(GuiListBoxCtrl, setItemTooltip, listSetItemTooltip,
                     "void setItemTooltip( S32 index, const char* text )",
                     "Set the tooltip text to display for the given list item.\n");
// The search ignores case unless the script asks otherwise.
ENGINE_SCRIPT_METHOD(GuiListBoxCtrl, findItemText, listFindItemText,
                     "S32 findItemText( const char* findText, bool bCaseSensitive )",
                     "Returns index of item with matching text or -1 if none found.\n", false);
ENGINE_SCRIPT_METHOD(GuiListBoxCtrl, setSelected, listSetSelected,
                     "void setSelected( S32 index, bool setSelected )",
                     "Sets the item at the index specified to selected or not.\n", true);
ENGINE_SCRIPT_METHOD(GuiListBoxCtrl, setCurSel, listSetCurSel, "void setCurSel( S32 indexId )",
                     "Sets the currently selected item at the specified index.\n");
// The default stop is a large number that setCurSelRange clamps to the last row, so a script that
// gives only a start selects from there to the end.
ENGINE_SCRIPT_METHOD(GuiListBoxCtrl, setCurSelRange, listSetCurSelRange,
                     "void setCurSelRange( S32 indexStart, S32 indexStop )",
                     "Sets the current selection range from index start to stop.\n", 999999);
ENGINE_SCRIPT_METHOD0(GuiListBoxCtrl, clearSelection, listClearSelection, "void clearSelection()",
                      "Sets all currently selected items to unselected.\n");
ENGINE_SCRIPT_METHOD0(GuiListBoxCtrl, getSelCount, listGetSelCount, "S32 getSelCount()",
                      "Returns the number of items currently selected.\n");
ENGINE_SCRIPT_METHOD0(GuiListBoxCtrl, getSelectedItem, listGetSelectedItem, "S32 getSelectedItem()",
                      "Returns the selected items index or -1 if none selected.\n");
ENGINE_SCRIPT_METHOD0(GuiListBoxCtrl, getSelectedItems, listGetSelectedItems,
                      "const char* getSelectedItems()",
                      "Returns a space delimited list of the selected items indexes in the list.\n");
ENGINE_SCRIPT_METHOD0(GuiListBoxCtrl, getLastClickItem, listGetLastClickItem, "S32 getLastClickItem()",
                      "Request the item index for the item that was last clicked.\n");
ENGINE_SCRIPT_METHOD(GuiListBoxCtrl, setMultipleSelection, listSetMultipleSelection,
                     "void setMultipleSelection( bool allowMultSelections )",
                     "Enable or disable multiple selections for this list box.\n");
ENGINE_SCRIPT_METHOD0(GuiListBoxCtrl, doMirror, listDoMirror, "void doMirror()",
                      "Informs the list box to mirror the contents of its mirror set.\n");
ENGINE_SCRIPT_METHOD(GuiListBoxCtrl, addFilteredItem, listAddFilteredItem,
                     "void addFilteredItem( const char* newItem )",
                     "Checks if there is an item with the exact text of what is passed in, and if so the "
                     "item is removed from the list and adds that item's data to the filtered list.\n");
ENGINE_SCRIPT_METHOD(GuiListBoxCtrl, removeFilteredItem, listRemoveFilteredItem,
                     "void removeFilteredItem( const char* itemName )",
                     "Removes an item of the entered name from the filtered items list.\n");
