// Object hierarchies in the tree: object items, bringing a set's children in
// line with its members, and finding (and opening the way to) an object's
// item.
#include <algorithm>
#include <functional>
#include <optional>

#include "console/console.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "core/strings/frameScratchBuffer.h"
#include "gui/controls/guiTreeViewCtrl.h"

using TreeViewObjectItem = GuiTreeViewCtrl::Item;

namespace treeViewObjects
{
/// A direct child that shows an object, with its place among the children.
struct ShownChild
{
    // Held as an address to compare; it is null when the child's object no longer exists, and such
    // an entry matches no member.
    const SimObject* object;
    TreeViewObjectItem* item;
    // Counts object children only, from 0 in sibling order. It breaks ties when several children
    // show the same object.
    std::uint32_t order;

    // Orders by object address, then by place among the siblings. A search key with order 0
    // therefore lands on the first child showing that object: with entries (A,0), (B,1), (B,3),
    // the key (B,0) finds (B,1).
    static bool before(const ShownChild& a, const ShownChild& b)
    {
        // std::less gives a total order even for pointers into unrelated objects, which the
        // built-in comparison does not promise and sorting needs.
        if (a.object != b.object)
            return std::less<>()(a.object, b.object);
        return a.order < b.order;
    }
};

// Walks everything below the item, at any depth, without counting the item itself. The result is
// the upper bound for what listDescendantObjects writes for the same item.
std::uint32_t countDescendants(const TreeViewObjectItem* item)
{
    std::uint32_t count = 0;
    for (const TreeViewObjectItem* below = item->firstChild; below;
         below = GuiTreeViewCtrl::nextBelow(below, item))
        ++count;
    return count;
}

// Appends at out[count] and advances count, so several subtrees can be gathered in one array. The
// caller must provide room for countDescendants entries per subtree; items without a live object
// take no slot.
void listDescendantObjects(const TreeViewObjectItem* item, const SimObject** out, std::uint32_t& count)
{
    for (const TreeViewObjectItem* below = item->firstChild; below;
         below = GuiTreeViewCtrl::nextBelow(below, item))
        if (const SimObject* shown = below->liveObject())
            out[count++] = shown;
}
} // namespace treeViewObjects
using namespace treeViewObjects;

// Replaces the whole tree with one root item. Members are not added here; they get their items
// when syncInspectorChildren runs. Returns null if no item could be allocated.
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

// Returns the new item's id, or 0 when there is no object or no room. The edit flag belongs to the
// whole tree, so the last call decides it for items inserted earlier too.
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
    // When itemById gives null for the parent id, the object becomes a root item.
    TreeViewObjectItem* item = addObjectItem(itemById(parentId), shown);
    return item ? item->id : 0;
}

// Finds the last child by walking the siblings, so each call costs time in proportion to their
// number. Loops that add many children keep their own tail and call addObjectItemAfter.
GuiTreeViewCtrl::Item* GuiTreeViewCtrl::addObjectItem(Item* parent, SimObject* shown)
{
    TreeViewObjectItem* tail = parent ? parent->firstChild : nullptr;
    while (tail && tail->nextSibling)
        tail = tail->nextSibling;
    return addObjectItemAfter(parent, tail, shown);
}

// Under a parent, tail must be its last child, or null if it has none: the new item overwrites
// tail's next link, so a tail from the middle would cut off the siblings behind it. For a root
// item tail is ignored.
GuiTreeViewCtrl::Item* GuiTreeViewCtrl::addObjectItemAfter(Item* parent, Item* tail, SimObject* shown)
{
    // Allocation comes before any linking, so a full tree is left unchanged on failure.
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
    // Every set is marked, even an empty one, so it can be drawn as a parent before it has child
    // items.
    item->set(Item::VirtualParent, dynamic_cast<SimSet*>(shown) != nullptr);
    item->setObject(shown);
    if (parent)
    {
        item->parent = parent;
        item->prevSibling = tail;
        if (tail)
            tail->nextSibling = item;
        else
            parent->firstChild = item;
    }
    else
    {
        // Roots are pushed to the front, unlike children. The newest root becomes mFirstRoot,
        // which is also the one hidden when mShowRoot is off.
        item->nextSibling = mFirstRoot;
        if (mFirstRoot)
            mFirstRoot->prevSibling = item;
        mFirstRoot = item;
    }
    markRebuild();
    return item;
}

// Adds items for members that have none and removes children not matched to a member. Returns
// false only when the item itself was removed, after which the caller must not use its pointer.
bool GuiTreeViewCtrl::syncInspectorChildren(Item* item, bool force)
{
    if (!item->isInspector())
        return true;
    SimObject* shown = item->object.getPointer();
    if (!shown)
    {
        // The object is gone. Its children's objects are only shown here:
        // a set does not own its members, so a vanished set must not take
        // them (or a level's objects) with it.
        (void)removeItem(item->id, false);
        return false;
    }
    // A hidden root has no row to expand it from, so its children are kept in line even while its
    // object is collapsed.
    const bool hiddenRoot = item == mFirstRoot && !mShowRoot;
    if (!shown->isExpanded() && !force && !hiddenRoot)
        return true;
    auto* set = dynamic_cast<SimSet*>(shown);
    if (!set)
        return true;
    // Sorted lookups in scratch space: a set of n members is brought in
    // line in n log n steps, without heap allocation.
    std::uint32_t childCount = 0;
    TreeViewObjectItem* tail = nullptr;
    for (TreeViewObjectItem* child = item->firstChild; child; child = child->nextSibling)
    {
        ++childCount;
        tail = child;
    }
    // Sized for all children, though only those showing objects are stored; shownCount marks the
    // used part.
    FrameScratchTemp<ShownChild> children(childCount);
    std::uint32_t shownCount = 0;
    for (TreeViewObjectItem* child = item->firstChild; child; child = child->nextSibling)
        if (child->isInspector())
        {
            children[shownCount] = {child->object.getPointer(), child, shownCount};
            ++shownCount;
        }
    std::sort(children.get(), children.get() + shownCount, ShownChild::before);
    // Objects shown deeper, listed only when some member has no direct child.
    std::optional<FrameScratchTemp<const SimObject*>> deeper;
    std::uint32_t deeperCount = 0;
    for (SimObject* member : *set)
    {
        const ShownChild key{member, nullptr, 0};
        ShownChild* found =
            std::lower_bound(children.get(), children.get() + shownCount, key, ShownChild::before);
        // The first of several children showing the member, as a walk would find.
        if (found != children.get() + shownCount && found->object == member)
        {
            // Only the first child for a member is marked. A second child showing the same object
            // stays unmarked and goes in the removal pass.
            found->item->set(Item::SeenInSync, true);
            continue;
        }
        if (!deeper)
        {
            std::uint32_t belowChildren = 0;
            // Starts below the direct children, since those were already searched above. The
            // counting pass must come first because the scratch array cannot grow.
            for (TreeViewObjectItem* child = item->firstChild; child; child = child->nextSibling)
                belowChildren += countDescendants(child);
            deeper.emplace(belowChildren);
            for (TreeViewObjectItem* child = item->firstChild; child; child = child->nextSibling)
                listDescendantObjects(child, deeper->get(), deeperCount);
            std::sort(deeper->get(), deeper->get() + deeperCount);
        }
        // A member already shown deeper down does not get a second item as a direct child.
        if (std::binary_search(deeper->get(), deeper->get() + deeperCount,
                               static_cast<const SimObject*>(member)))
            continue;
        if (mDebugTrace)
            Con::printLine("adding object %i to item %i", static_cast<std::int32_t>(member->getId()),
                           item->id);
        // A full tree gives null here; tail then stays valid and the remaining members are still
        // checked.
        if (TreeViewObjectItem* added = addObjectItemAfter(item, tail, member))
        {
            added->set(Item::SeenInSync, true);
            // Moving tail along keeps new items in member order and avoids walking the siblings
            // for each one.
            tail = added;
        }
    }
    for (TreeViewObjectItem* child = item->firstChild; child;)
    {
        // Read before the child may be removed, since its links cannot be relied on afterwards.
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

// Looks at every depth below the item but not at the item itself, and compares object items only.
bool GuiTreeViewCtrl::subtreeLacksObject(const Item* item, const SimObject* shown) const
{
    for (const TreeViewObjectItem* below = item->firstChild; below; below = nextBelow(below, item))
        if (below->isInspector() && below->object.getPointer() == shown)
            return false;
    return true;
}

// Item ids are tried before object ids, so a number that is both resolves to the item. Null means
// that neither lookup led to an item.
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
        // Opens the groups above the object, not the object itself. This must precede
        // itemForObject, because the item may not exist until its group has been synced.
        if (SimGroup* group = shown->getGroup())
            expandAncestors(group);
    }
    return itemForObject(shown);
}

// Works from the outside in: for an object in group B inside group A, A is opened and synced
// first, which creates the item for B that the next step needs. The climb stops at the first group
// already expanded.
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
    // The state is set before the sync, because an unforced sync skips a collapsed object.
    item->setExpandedState(true);
    (void)syncInspectorChildren(item, false);
}

// The search begins with the item itself and passes over plain items. It ends at the first object
// item, giving null if that object is not a set rather than looking further up.
SimSet* GuiTreeViewCtrl::nearestInspectorSet(const Item* item) const
{
    for (const TreeViewObjectItem* at = item; at; at = at->parent)
        if (at->isInspector())
            return dynamic_cast<SimSet*>(at->object.getPointer());
    return nullptr;
}

// Takes the member out while keeping the set's last member last, whatever the removal does to the
// order. Nothing is restored if the member was itself the last.
void GuiTreeViewCtrl::detachFromSet(SimSet* set, SimObject* member)
{
    SimObject* last = set->empty() ? nullptr : set->last();
    set->removeObject(member);
    if (last && last != member && set->isMember(last))
        (void)set->reorder(last, nullptr);
}

// Moves the objects of a run of items from one set to the other, and does nothing if either set is
// null. Object items are not entered, so what lies below them keeps its own set.
void GuiTreeViewCtrl::transferSubtreeObjects(Item* first, Item* top, SimSet* oldSet, SimSet* newSet)
{
    if (!oldSet || !newSet)
        return;
    // The walk ends on reaching the sibling after top, so items following the moved run keep their
    // set.
    TreeViewObjectItem* stop = top ? top->nextSibling : nullptr;
    for (TreeViewObjectItem* at = first; at && at != stop;)
    {
        if (!at->isInspector())
        {
            // Plain items hold object items of the same set: go down.
            at = at->firstChild ? at->firstChild : at->nextSibling;
            continue;
        }
        if (SimObject* moved = at->liveObject())
        {
            detachFromSet(oldSet, moved);
            newSet->addObject(moved);
        }
        // At the end of a sibling list the walk climbs out of the plain parent it went into,
        // unless that parent is top or there is none.
        if (at->nextSibling)
            at = at->nextSibling;
        else if (!at->parent || at->parent == top)
            break;
        else
            at = at->parent->nextSibling;
    }
}
