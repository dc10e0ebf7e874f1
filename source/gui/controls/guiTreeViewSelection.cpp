// The tree's selection: the selected items (for drawing and commands) and
// the selected ids (which outlive rebuilds), and the callbacks each change
// raises.
#include <algorithm>

#include "console/console.h"
#include "console/sim/sim.h"
#include "gui/controls/guiTreeViewCtrl.h"

using TreeViewItem = GuiTreeViewCtrl::Item;

namespace treeViewSelection
{
template <class T>
bool removeFirst(std::vector<T>& list, const T& value)
{
    const auto found = std::find(list.begin(), list.end(), value);
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

template <class T>
bool contains(const std::vector<T>& list, const T& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

/// Removes the first entry naming the item, by item id or by its object's id.
void forgetSelectedId(std::vector<std::int32_t>& ids, const TreeViewItem* item, std::int32_t itemId)
{
    SimObject* shown = item ? item->liveObject() : nullptr;
    const auto objectId = shown ? static_cast<std::int32_t>(shown->getId()) : itemId;
    const auto found =
        std::find_if(ids.begin(), ids.end(), [&](std::int32_t id) { return id == itemId || id == objectId; });
    if (found != ids.end())
        ids.erase(found);
}
} // namespace treeViewSelection
using namespace treeViewSelection;

void GuiTreeViewCtrl::addSelection(std::int32_t id, bool scroll, bool isLast)
{
    if (mDebugTrace)
        Con::printLine("addSelection %i", id);
    TreeViewItem* item = resolveItemOrObject(id, true);
    if (!item || contains(mSelectedItems, item) || !acceptsSelection(item))
        return;
    if (!mMultipleSelections)
        clearSelection();
    // The callbacks of clearing may have released the item.
    const std::int32_t itemId = item->id;
    if (itemById(itemId) != item)
        return;
    if (!contains(mSelectedIds, itemId))
        mSelectedIds.insert(mSelectedIds.begin(), itemId);
    item->set(TreeViewItem::IsSelected, true);
    if (mSelectedIds.size() == 1)
        afterItemSelected(item);
    if (itemById(itemId) != item)
        return;
    mSelectedItems.insert(mSelectedItems.begin(), item);
    callOnAddSelection(item->itemOrObjectId(), isLast);
    markRebuild();
    if (scroll && itemById(itemId) == item)
        (void)scrollVisible(item);
}

void GuiTreeViewCtrl::afterItemSelected(TreeViewItem* item)
{
    mLastSelectedId = item->id;
    if (item->isInspector() && !item->liveObject())
        return;
    const std::int32_t id = item->itemOrObjectId();
    const bool parent = item->isParent();
    callOnSelect(id);
    if (!parent)
        callOnInspect(id);
}

bool GuiTreeViewCtrl::removeSelection(std::int32_t id)
{
    if (mDebugTrace)
        Con::printLine("removeSelection %i", id);
    TreeViewItem* item = itemById(id);
    if (!item)
    {
        SimObject* shown = Sim::lookupObjectById(static_cast<SimObjectId>(id));
        item = shown ? itemForObject(shown) : nullptr;
    }
    if (!item)
        return false;
    forgetSelectedId(mSelectedIds, item, item->id);
    item->set(TreeViewItem::IsSelected, false);
    (void)removeFirst(mSelectedItems, item);
    return afterItemUnselected(item);
}

bool GuiTreeViewCtrl::afterItemUnselected(TreeViewItem* item)
{
    if (isMethod("onRemoveSelection"))
        callOnRemoveSelection(item->itemOrObjectId());
    else
        callOnUnselect(item->itemOrObjectId());
    return true;
}

void GuiTreeViewCtrl::clearSelection()
{
    if (mDebugTrace)
        Con::printLine("clearSelection called");
    while (!mSelectedItems.empty())
    {
        TreeViewItem* last = mSelectedItems.back();
        if (!removeSelection(last->id))
            (void)removeFirst(mSelectedItems, last);
    }
    mSelectedItems.clear();
    mSelectedIds.clear();
    afterClearSelection();
    callOnClearSelection();
}

bool GuiTreeViewCtrl::setItemSelected(std::int32_t id, bool select)
{
    TreeViewItem* item = itemById(id);
    const bool selected = item && contains(mSelectedItems, item);
    if (select == selected)
        return true;
    if (select)
    {
        if (mDebugTrace)
            Con::printLine("setItemSelected called true");
        mSelectedIds.insert(mSelectedIds.begin(), id);
    }
    else
    {
        if (mDebugTrace)
            Con::printLine("setItemSelected called false");
        forgetSelectedId(mSelectedIds, item, id);
    }
    if (!item)
    {
        for (TreeViewItem* candidate : mItemTable)
        {
            if (!candidate || !candidate->isInspector())
                continue;
            SimObject* shown = candidate->liveObject();
            if (shown && static_cast<std::int32_t>(shown->getId()) == id)
            {
                item = candidate;
                break;
            }
        }
        if (!item)
            return false;
    }
    markRebuild();
    const std::int32_t itemId = item->id;
    if (select)
    {
        // The item-selected step runs here as well as in the selection's own
        // way in: a script's selection reports the item again, also when the
        // selection just did (its only item, in a single-selection tree).
        addSelection(itemId, true, true);
        if (itemById(itemId) == item)
            afterItemSelected(item);
    }
    else
    {
        item->set(TreeViewItem::IsSelected, false);
        callOnUnselect(item->itemOrObjectId());
        (void)removeFirst(mSelectedItems, item);
    }
    invalidate();
    return true;
}

bool GuiTreeViewCtrl::isSelectedKey(std::int32_t key) const
{
    for (const TreeViewItem* member : mSelectedItems)
        if (member->itemOrObjectId() == key)
            return true;
    return false;
}

void GuiTreeViewCtrl::restoreSelection()
{
    for (TreeViewItem* row : mVisibleItems)
    {
        SimObject* shown = row->liveObject();
        for (const std::int32_t entry : mSelectedIds)
        {
            const bool matches = entry == row->id || (mCompareToObjectId && shown &&
                                                      entry == static_cast<std::int32_t>(shown->getId()));
            if (!matches)
                continue;
            if (!isSelectedKey(entry) && !contains(mSelectedItems, row))
            {
                row->set(TreeViewItem::IsSelected, true);
                mSelectedItems.insert(mSelectedItems.begin(), row);
            }
            break;
        }
    }
}

bool GuiTreeViewCtrl::isItemSelected(std::int32_t id) const
{
    TreeViewItem* item = itemById(id);
    return item && contains(mSelectedItems, item);
}

std::int32_t GuiTreeViewCtrl::getSelectedItem(std::int32_t index) const
{
    if (index < 0 || index >= selectedCount())
        return -1;
    return mSelectedItems[static_cast<std::size_t>(index)]->id;
}

void GuiTreeViewCtrl::deleteSelection()
{
    callOnDeleteSelection();
    if (!mSelectedItems.empty())
    {
        std::vector<std::int32_t> ids;
        ids.reserve(mSelectedItems.size());
        for (TreeViewItem* item : mSelectedItems)
        {
            // Out of the lists, so no longer marked either.
            item->set(TreeViewItem::IsSelected, false);
            ids.push_back(item->id);
        }
        mSelectedItems.clear();
        for (const std::int32_t id : ids)
        {
            (void)setItemSelected(id, false);
            TreeViewItem* item = itemById(id);
            if (item && item->parent)
                (void)removeItem(id, true);
        }
    }
    else
    {
        const std::vector<std::int32_t> ids = mSelectedIds;
        for (const std::int32_t id : ids)
        {
            SimObject* shown = Sim::lookupObjectById(static_cast<SimObjectId>(id));
            if (shown && !callOnDeleteObject(shown))
                shown->deleteObject();
        }
    }
    mSelectedIds.clear();
    mSelectedItems.clear();
    mLastSelectedId = 0;
    callOnObjectDeleteCompleted();
}

namespace treeViewSelection
{
template <class Change>
void forSelectedObjects(const std::vector<TreeViewItem*>& items, Change&& change)
{
    for (TreeViewItem* item : items)
        if (SimObject* shown = item->liveObject())
            change(*shown);
}
} // namespace treeViewSelection

void GuiTreeViewCtrl::lockSelection(bool lock)
{
    forSelectedObjects(mSelectedItems, [lock](SimObject& o) { o.setLocked(lock); });
}

void GuiTreeViewCtrl::hideSelection(bool hide)
{
    forSelectedObjects(mSelectedItems, [hide](SimObject& o) { o.setHidden(hide); });
}

void GuiTreeViewCtrl::toggleLockSelection()
{
    forSelectedObjects(mSelectedItems, [](SimObject& o) { o.setLocked(!o.isLocked()); });
}

void GuiTreeViewCtrl::toggleHideSelection()
{
    forSelectedObjects(mSelectedItems, [](SimObject& o) { o.setHidden(!o.isHidden()); });
}
