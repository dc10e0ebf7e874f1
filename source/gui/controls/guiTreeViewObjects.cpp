// Object hierarchies in the tree: object items, bringing a set's children in
// line with its members, and finding (and opening the way to) an object's
// item.
#include "console/console.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "gui/controls/guiTreeViewCtrl.h"

using TreeViewObjectItem = GuiTreeViewCtrl::Item;

GuiTreeViewCtrl::Item* GuiTreeViewCtrl::showObjectTree(SimObject* shown, bool okToEdit)
{
    clearAllItems();
    if (okToEdit)
        mTreeFlags |= EditAllowed;
    else
        mTreeFlags &= ~EditAllowed;
    callOnDefineIcons();
    return addObjectItem(nullptr, shown);
}

std::int32_t GuiTreeViewCtrl::insertObject(std::int32_t parentId, SimObject* shown, bool okToEdit)
{
    if (!shown)
    {
        Con::errorLine("GuiTreeViewCtrl::insertObject: no such object!");
        return 0;
    }
    if (okToEdit)
        mTreeFlags |= EditAllowed;
    else
        mTreeFlags &= ~EditAllowed;
    TreeViewObjectItem* item = addObjectItem(itemById(parentId), shown);
    return item ? item->id : 0;
}

GuiTreeViewCtrl::Item* GuiTreeViewCtrl::addObjectItem(Item* parent, SimObject* shown)
{
    TreeViewObjectItem* item = allocateItem(-1);
    if (!item)
    {
        Con::errorLine("GuiTreeViewCtrl: the tree already holds %d items; object %d is not shown", MaxRecords,
                       shown ? static_cast<std::int32_t>(shown->getId()) : 0);
        return nullptr;
    }
    item->set(Item::InspectorData, true);
    item->set(Item::LabelObjectId, mShowObjectIds);
    item->set(Item::LabelClassName, mShowClassNames);
    item->set(Item::LabelObjectName, mShowObjectNames);
    item->set(Item::LabelInternalName, mShowInternalNames);
    item->set(Item::LabelClassForUnnamed, mShowClassNameForUnnamed);
    item->set(Item::VirtualParent, dynamic_cast<SimSet*>(shown) != nullptr);
    item->setObject(shown);
    if (parent)
        appendChild(parent, item);
    else
    {
        item->nextSibling = mFirstRoot;
        if (mFirstRoot)
            mFirstRoot->prevSibling = item;
        mFirstRoot = item;
    }
    markRebuild();
    return item;
}

bool GuiTreeViewCtrl::syncInspectorChildren(Item* item, bool force)
{
    if (!item->isInspector())
        return true;
    SimObject* shown = item->object.getPointer();
    if (!shown)
    {
        // The object is gone; its children's objects stay where they are.
        (void)removeItem(item->id, false);
        return false;
    }
    const bool hiddenRoot = item == mFirstRoot && !mShowRoot;
    if (!shown->isExpanded() && !force && !hiddenRoot)
        return true;
    auto* set = dynamic_cast<SimSet*>(shown);
    if (!set)
        return true;
    for (SimObject* member : *set)
    {
        if (TreeViewObjectItem* child = item->findChildByObject(member))
            child->set(Item::SeenInSync, true);
        else if (subtreeLacksObject(item, member))
        {
            if (mDebugTrace)
                Con::printLine("adding object %i to item %i", static_cast<std::int32_t>(member->getId()),
                               item->id);
            if (TreeViewObjectItem* added = addObjectItem(item, member))
                added->set(Item::SeenInSync, true);
        }
    }
    for (TreeViewObjectItem* child = item->firstChild; child;)
    {
        TreeViewObjectItem* next = child->nextSibling;
        if (child->has(Item::SeenInSync))
            child->set(Item::SeenInSync, false);
        else
        {
            if (mDebugTrace && child->liveObject())
                Con::printLine("removing item %i for object %i that is no longer in the set", child->id,
                               static_cast<std::int32_t>(child->liveObject()->getId()));
            (void)removeItem(child->id, false);
        }
        child = next;
    }
    return true;
}

bool GuiTreeViewCtrl::subtreeLacksObject(const Item* item, const SimObject* shown) const
{
    for (const TreeViewObjectItem* child = item->firstChild; child; child = child->nextSibling)
    {
        if (child->isInspector() && child->object.getPointer() == shown)
            return false;
        if (!subtreeLacksObject(child, shown))
            return false;
    }
    return true;
}

GuiTreeViewCtrl::Item* GuiTreeViewCtrl::resolveItemOrObject(std::int32_t id, bool expandParents)
{
    if (TreeViewObjectItem* item = itemById(id))
        return item;
    SimObject* shown = Sim::lookupObjectById(static_cast<SimObjectId>(id));
    if (!shown)
        return nullptr;
    if (expandParents)
    {
        if (isRebuildPending())
            buildVisibleTree(false);
        if (SimGroup* group = shown->getGroup())
            expandAncestors(group);
    }
    return itemForObject(shown);
}

void GuiTreeViewCtrl::expandAncestors(SimObject* shown)
{
    SimGroup* group = shown->getGroup();
    if (group && !group->isExpanded())
        expandAncestors(group);
    if (shown->isExpanded())
        return;
    TreeViewObjectItem* item = itemForObject(shown);
    if (!item)
        return;
    item->setExpandedState(true);
    (void)syncInspectorChildren(item, false);
}

SimSet* GuiTreeViewCtrl::nearestInspectorSet(const Item* item) const
{
    for (const TreeViewObjectItem* at = item; at; at = at->parent)
        if (at->isInspector())
            return dynamic_cast<SimSet*>(at->object.getPointer());
    return nullptr;
}

void GuiTreeViewCtrl::detachFromSet(SimSet* set, SimObject* member)
{
    SimObject* last = set->empty() ? nullptr : set->last();
    set->removeObject(member);
    if (last && last != member && set->isMember(last))
        (void)set->reorder(last, nullptr);
}
