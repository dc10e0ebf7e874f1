// GuiTreeViewCtrl input: hit tests, clicks with modifiers, hover marks,
// dragging selected items above, below or onto another item (their objects
// follow them between sets), the keyboard and the start of renaming.
//
// Moves never touch an item without a parent, and never leave one without
// a parent: the top-level list has no set to keep its objects in.
#include <cmath>
#include <cstdlib>

#include "console/console.h"
#include "console/sim/simGroup.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/controls/guiTreeViewCtrl.h"

namespace
{
using InputItem = GuiTreeViewCtrl::Item;

// Each mask covers two bits and is tested with &, so either bit of a pair counts as that modifier.
constexpr std::uint8_t kShift = 0x3;
constexpr std::uint8_t kCtrl = 0xC;
constexpr std::uint8_t kAlt = 0x30;
constexpr std::uint32_t kKeyReturn = 3;
// The four arrow codes run consecutively from 15 to 18; onKeyDown relies on this when it tests for
// an arrow with a single range check.
constexpr std::uint32_t kKeyLeft = 15;
constexpr std::uint32_t kKeyUp = 16;
constexpr std::uint32_t kKeyRight = 17;
constexpr std::uint32_t kKeyDown = 18;
constexpr std::uint32_t kKeyDelete = 21;
// A distance in pixels. onMouseDragged compares squares, so a move of (4, 0) gives 16 and is still
// a click, while (3, 3) gives 18 and starts a drag.
constexpr std::int32_t kDragThreshold = 4;

// The hover marks that clearRowHover removes in one step; a new hover flag set by setHoverByZone
// has to be added here too, or it would stay on the row.
constexpr std::uint32_t kHoverBits = InputItem::HoverImage | InputItem::HoverText | InputItem::HoverIcon;

// The walk starts at the parent, so an item does not count as its own ancestor; dropSelection
// tests for equality separately.
bool isAncestorOf(const InputItem* ancestor, const InputItem* item)
{
    for (const InputItem* at = item->parent; at; at = at->parent)
        if (at == ancestor)
            return true;
    return false;
}
} // namespace

// ---- Structure helpers ---------------------------------------------------------------------

void GuiTreeViewCtrl::unlinkItem(Item* item)
{
    if (item->prevSibling)
        item->prevSibling->nextSibling = item->nextSibling;
    else if (item->parent)
        item->parent->firstChild = item->nextSibling;
    // Tested apart from the branch above, since a first top-level item has neither a previous
    // sibling nor a parent to repair.
    if (mFirstRoot == item)
        mFirstRoot = item->nextSibling;
    if (item->nextSibling)
        item->nextSibling->prevSibling = item->prevSibling;
    // Cleared last: the repairs above still read these links.
    item->prevSibling = item->nextSibling = nullptr;
    item->parent = nullptr;
}

// Expects an item that is already unlinked and is not `after` itself; otherwise its old neighbours
// would keep pointing at it, or it would link to itself. The item takes the parent of `after`.
void GuiTreeViewCtrl::linkAfter(Item* item, Item* after)
{
    item->parent = after->parent;
    item->prevSibling = after;
    // Must be read before after->nextSibling is overwritten below, or the rest of the chain would
    // be lost.
    item->nextSibling = after->nextSibling;
    if (after->nextSibling)
        after->nextSibling->prevSibling = item;
    after->nextSibling = item;
}

// Also expects an unlinked item. An empty parent works without a special case: nextSibling becomes
// null and the item is the sole child.
void GuiTreeViewCtrl::linkFirstChild(Item* item, Item* parent)
{
    item->parent = parent;
    item->prevSibling = nullptr;
    item->nextSibling = parent->firstChild;
    if (parent->firstChild)
        parent->firstChild->prevSibling = item;
    parent->firstChild = item;
}

// Brings the sets in line with the tree after a relink. The item must already stand in its new
// place, because its next sibling decides where its object goes in newSet. With parentChanged
// false the object keeps its membership and is just reordered.
void GuiTreeViewCtrl::moveObjectsWithItem(Item* item, SimSet* oldSet, SimSet* newSet, bool parentChanged,
                                          bool skipPlainSiblings)
{
    SimObject* moved = item->liveObject();
    if (moved)
    {
        // Leaving comes before joining, so when both parents resolve to the same set the
        // membership test below sees the object as gone and adds it again.
        if (oldSet && parentChanged)
        {
            if (mDebugTrace)
                Con::printLine("removing item from old parentset");
            detachFromSet(oldSet, moved);
        }
        if (!newSet)
        {
            if (mDebugTrace)
                Con::printLine("simobject and no new parent set");
            return;
        }
        if (mDebugTrace)
            Con::printLine("simobj and new ParentSet");
        if (parentChanged && !newSet->isMember(moved))
            newSet->addObject(moved);
        // Set order follows tree order: the object is placed relative to the next sibling that
        // shows one. With siblings A, script item, B and A just moved, skipPlainSiblings passes
        // over the script item and uses B; without it the search stops at the script item and the
        // set order is left alone.
        Item* next = item->nextSibling;
        while (skipPlainSiblings && next && !next->isInspector())
            next = next->nextSibling;
        if (!next)
        {
            // Last among its siblings: last in the set too, so both orders agree.
            (void)newSet->reorder(moved, nullptr);
            return;
        }
        if (!next->isInspector())
        {
            Con::errorLine("Tried to get the object for item %d, which is not InspectorData!", next->id);
            return;
        }
        if (SimObject* target = next->liveObject())
            (void)newSet->reorder(moved, target);
        return;
    }
    if (newSet)
    {
        if (mDebugTrace)
            Con::printLine("no simobj but new parentSet");
        // A plain item has no object of its own, but objects shown below it may belong to the
        // nearest set above. They need to change sets just when that set differs.
        if (oldSet != newSet && item->firstChild)
            transferSubtreeObjects(item->firstChild, item, oldSet, newSet);
    }
    else if (mDebugTrace)
        Con::printLine("no simobject and no new parent set");
}

// ---- Hit test ------------------------------------------------------------------------------

std::int32_t GuiTreeViewCtrl::expandImageOf(const Item* item) const
{
    if (item->isInspector())
        return item->isExpanded() ? 3 : 7;
    return item->isExpanded() ? item->expandedImage : item->normalImage;
}

// Turns a canvas point into an item and the zone within its row. False means no item was hit,
// though zones can still hold HitRow when the point lies in the grid below the last listed row.
// True with HitRow alone means the empty part right of the label.
bool GuiTreeViewCtrl::hitTestRow(const Point2I& canvasPoint, Item*& item, std::uint32_t& zones)
{
    item = nullptr;
    zones = 0;
    const Point2I local = toLocalCoord(canvasPoint);
    // Negative coordinates are refused before dividing: integer division truncates toward zero, so
    // y = -5 with a cell height of 20 would otherwise count as row 0.
    if (mCellSize.x <= 0 || mCellSize.y <= 0 || local.x < 0 || local.y < 0)
        return false;
    const std::int32_t row = local.y / mCellSize.y;
    const std::int32_t column = local.x / mCellSize.x;
    if (column >= mGridSize.x || row >= mGridSize.y)
        return false;
    zones |= HitRow;
    if (row >= static_cast<std::int32_t>(mVisibleItems.size()))
        return false;
    item = mVisibleItems[static_cast<std::size_t>(row)];
    // The edge moves right zone by zone: indent, image, icons, text. With depth 2, a tab size of
    // 16 and an image 18 wide, x from 0 to 31 is indent, 32 to 49 is image, and the icons start at
    // 50.
    std::int32_t edge = static_cast<std::int32_t>(item->depth) * mTabSize;
    if (local.x < edge)
    {
        zones |= HitIndent;
        return true;
    }
    edge += arrayImageWidth(expandImageOf(item));
    if (local.x < edge)
    {
        zones |= HitImage;
        return true;
    }
    edge += iconStripWidth(item);
    if (local.x < edge)
    {
        zones |= HitIcon;
        return true;
    }
    // The text offset is added before the label width, so the gap in front of the label counts as
    // text.
    edge += mProfile ? mProfile->mTextOffset.x : 0;
    edge += item->labelWidth(mProfile ? mProfile->mFont.getPointer() : nullptr);
    if (local.x < edge)
        zones |= HitText;
    return true;
}

// Rows outside the list are ignored, so callers may pass a remembered row that is -1 or that no
// longer exists after the list shrank.
void GuiTreeViewCtrl::clearRowHover(std::int32_t row)
{
    if (row >= 0 && row < static_cast<std::int32_t>(mVisibleItems.size()))
        mVisibleItems[static_cast<std::size_t>(row)]->flags &= ~kHoverBits;
}

void GuiTreeViewCtrl::setHoverByZone(Item* item, std::uint32_t zones)
{
    if (zones & HitImage)
        item->set(Item::HoverImage, true);
    if (zones & HitText)
        item->set(Item::HoverText, true);
    if (zones & HitIcon)
        item->set(Item::HoverIcon, true);
}

void GuiTreeViewCtrl::selectOnly(Item* item)
{
    clearSelection();
    addSelection(item->id, true, true);
}

// ---- Left button -----------------------------------------------------------------------------

void GuiTreeViewCtrl::onMouseDown(const GuiInputEvent& event)
{
    if (!mActive || !mAwake || !mVisible)
        return;
    if (mProfile && mProfile->mCanKeyFocus)
        setFirstResponder();
    // Each press starts with a fresh drag state, so a drop mode or drag flag from an earlier
    // gesture cannot affect the release.
    mDragMidPoint = DropOnto;
    mDragging = false;
    mMouseDownPoint = event.mousePoint;

    Item* item = nullptr;
    std::uint32_t zones = 0;
    if (!hitTestRow(event.mousePoint, item, zones) || !item)
        return;
    mRenameCandidate = mRenamingItem = mClickedItem = nullptr;

    const std::uint8_t modifier = event.modifier;
    if (modifier & kCtrl)
    {
        if (item->has(Item::IsSelected))
            (void)removeSelection(item->id);
        else
            addSelection(item->id, true, true);
    }
    else if ((modifier & kShift) && mMultipleSelections)
    {
        // With nothing selected there is no anchor to extend from, and a Shift click selects
        // nothing.
        if (!mSelectedItems.empty())
        {
            // The most recent selection: the list keeps it first.
            Item* anchor = mSelectedItems.front();
            const auto listed = std::find(mVisibleItems.begin(), mVisibleItems.end(), anchor);
            const std::int32_t anchorRow =
                listed == mVisibleItems.end() ? 0 : static_cast<std::int32_t>(listed - mVisibleItems.begin());
            const Point2I local = toLocalCoord(event.mousePoint);
            mCurrentDragCell = local.y / mCellSize.y;
            const bool anchorListed = listed != mVisibleItems.end() ||
                                      (!mVisibleItems.empty() && mVisibleItems.front() == anchor);
            if (anchorListed)
            {
                callOnAddMultipleSelectionBegin();
                // The anchor row itself is left out, being selected already. With the anchor at
                // row 2, a click on row 5 adds rows 3 to 5 and a click on row 0 adds rows 0 and 1.
                // A click on the anchor gives an empty range.
                const std::int32_t clicked = mCurrentDragCell;
                // The row farthest from the anchor is the clicked one, whichever way.
                const std::int32_t first = clicked > anchorRow ? anchorRow + 1 : clicked;
                const std::int32_t last = clicked > anchorRow ? clicked : anchorRow - 1;
                for (std::int32_t row = first; row <= last; ++row)
                {
                    // A callback may have changed the list.
                    if (row < 0 || row >= static_cast<std::int32_t>(mVisibleItems.size()))
                        break;
                    addSelection(mVisibleItems[static_cast<std::size_t>(row)]->id, false, row == clicked);
                }
                scrollToCell(Point2I(0, clicked));
                callOnAddMultipleSelectionEnd();
            }
        }
    }
    else if (modifier & kAlt)
    {
        // Alt click leaves the selection as it is and reports the item just when its object is a
        // SimGroup.
        if (auto* group = dynamic_cast<SimGroup*>(item->liveObject()))
            callOnAddGroupSelected(group);
    }
    else if (!(zones & HitImage))
    {
        mClickedItem = item;
        // Both flags are sampled before clearSelection can change them; renaming depends on the
        // state before this click.
        const bool wasSelected = item->has(Item::IsSelected);
        const bool wasOnlySelection = wasSelected && mSelectedItems.size() == 1;
        // Pressing on one of several selected items keeps them all, so a drag can take the whole
        // selection. If no drag follows, onMouseUp narrows it to the clicked item.
        if (!(wasSelected && mSelectedItems.size() > 1))
        {
            if (mClearAllOnSingleSelection)
                clearSelection();
            if (!wasSelected || mClearAllOnSingleSelection)
                addSelection(item->id, true, true);
        }
        SimObject* shown = item->liveObject();
        // Renaming takes a second, separate click: the item must have been the sole selection
        // before this press, and the click must land on its text. The field opens in onMouseUp, as
        // the press may still turn into a drag.
        if (wasOnlySelection && mCanRenameObjects && isEditAllowed() && (zones & HitText) && shown &&
            shown->isNameChangeAllowed() && item != mFirstRoot && event.mouseClickCount == 1)
        {
            mRenameCandidate = item;
            if (isMethod("canRenameObject") && callCanRenameObject(shown))
                mRenameCandidate = nullptr;
        }
    }

    if ((zones & (HitText | HitIcon)) && event.mouseClickCount > 1)
        (void)execAltCommand();

    // The callbacks above may have released the clicked record.
    if (itemById(item->id) != item)
        return;
    // Read after the selection work above, so an item that this very press selected counts as
    // selected when onMouseDragged asks.
    mClickedWasSelected = item->has(Item::IsSelected);

    // Not tied to a modifier: a click on the image toggles a parent in every branch above, and
    // with mFullRowSelect a click anywhere on its row does.
    if (item->isParent() && (mFullRowSelect || (zones & HitImage)))
    {
        item->setExpandedState(!item->isExpanded());
        if (item->has(Item::VirtualParent) && !item->isInspector())
            (void)onVirtualParentExpand(item);
        markRebuild();
        (void)scrollVisible(item);
    }
}

// Finishes what the press began: opens the rename field, narrows a multiple selection or drops the
// dragged items. The mouse lock is released before any of the early returns that follow it, so a
// drag cannot leave it held.
void GuiTreeViewCtrl::onMouseUp(const GuiInputEvent& event)
{
    if (!mActive || !mAwake || !mVisible)
        return;
    Item* hit = nullptr;
    std::uint32_t zones = 0;
    const bool isHit = hitTestRow(event.mousePoint, hit, zones) && hit;
    // The callback receives -1 when the release is not over an item.
    if (isMethod("onMouseUp"))
        callOnMouseUp(isHit ? hit->id : -1, event.mouseClickCount);
    unlockMouse();
    if (mSelectedItems.empty())
    {
        mDragMidPoint = DropOnto;
        return;
    }
    mRenamingItem = nullptr;
    if (isHit && itemById(hit->id) == hit)
    {
        // Press and release must meet on the same item, with one click and no drag between, before
        // the rename field opens.
        if (event.mouseClickCount == 1 && !mDragging && mRenameCandidate)
        {
            if (hit == mRenameCandidate)
                showItemRenameCtrl(hit);
        }
        else if (hit->has(Item::IsSelected) && mSelectedItems.size() > 1 && hit == mClickedItem)
            selectOnly(hit);
    }
    mRenameCandidate = nullptr;
    if (!mDragging)
        return;
    // When editing is not allowed the drag simply ends here and nothing moves.
    if (isEditAllowed())
        dropSelection(event);
    mDragMidPoint = DropOnto;
}

// ---- Hover -----------------------------------------------------------------------------------

void GuiTreeViewCtrl::onMouseMove(const GuiInputEvent& event)
{
    // Uses the cell remembered from the last move, so it has to run before the parent handler,
    // which may update mMouseOverCell; the old row would otherwise keep its marks.
    clearRowHover(mMouseOverCell.y);
    Parent::onMouseMove(event);
    Item* item = nullptr;
    std::uint32_t zones = 0;
    if (mMouseOverCell.y >= 0 && hitTestRow(event.mousePoint, item, zones) && item)
        setHoverByZone(item, zones);
    invalidateCell(mMouseOverCell);
}

void GuiTreeViewCtrl::onMouseEnter(const GuiInputEvent& event)
{
    Parent::onMouseEnter(event);
    // Marks the row under the pointer at once instead of waiting for the next movement.
    onMouseMove(event);
}

void GuiTreeViewCtrl::onMouseLeave(const GuiInputEvent& event)
{
    clearRowHover(mMouseOverCell.y);
    Parent::onMouseLeave(event);
}

// ---- Dragging --------------------------------------------------------------------------------

void GuiTreeViewCtrl::onMouseDragged(const GuiInputEvent& event)
{
    // Sent before the checks below, so scripts hear of the drag even within the threshold or when
    // dragging inside the tree is turned off.
    if (mClickedWasSelected)
        callOnMouseDragged();
    if (!mSupportMouseDragging || !mActive || !mAwake || !mVisible || mSelectedItems.empty())
        return;
    const Point2I moved = event.mousePoint - mMouseDownPoint;
    if (moved.x * moved.x + moved.y * moved.y <= kDragThreshold * kDragThreshold)
        return;
    Parent::onMouseMove(event);
    lockMouse();
    mDragging = true;

    Point2I local = toLocalCoord(event.mousePoint);
    if (auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent()))
    {
        const Point2I view = scroll->getContentSize();
        const Point2I from = scroll->getScrollOffset();
        auto overshoot = [](std::int32_t at, std::int32_t low, std::int32_t high)
        { return at < low ? at - low : at >= high ? at - high : 0; };
        // Zero while the pointer is inside the visible part, otherwise the signed distance past
        // its edge. With an offset of 100 and a view 200 high, y = 330 gives 30 and y = 80 gives
        // -20.
        const std::int32_t dx = overshoot(local.x, from.x, from.x + view.x);
        const std::int32_t dy = overshoot(local.y, from.y, from.y + view.y);
        if (dx != 0 || dy != 0)
        {
            // Scrolls by half the overshoot, so the list moves faster the farther out the pointer
            // is: an overshoot of 30 at offset 100 asks for offset 115.
            scroll->setScrollPosition(from.x + dx / 2, from.y + dy / 2);
            scroll->onScroll();
            // Scrolling shifts this control under a pointer that stays put, so the local point has
            // to be taken again before the row is worked out.
            local = toLocalCoord(event.mousePoint);
        }
    }

    const std::int32_t height = std::max(1, mItemHeight);
    const std::int32_t row = local.y < 0 ? -1 : local.y / height;
    mCurrentDragCell = row;
    clearRowHover(mPreviousDragRow);
    // Distance from the middle of the row; a fifth of the height either way means onto. For row 3
    // at height 20 the middle is 70: y from 66 to 74 is onto, 65 is above and 75 is below.
    const std::int32_t offset = local.y - (row * height + height / 2);
    if (std::abs(offset) <= height / 5)
    {
        mDragMidPoint = DropOnto;
        mPreviousDragRow = row;
        Item* item = nullptr;
        std::uint32_t zones = 0;
        if (!hitTestRow(event.mousePoint, item, zones) || !item)
            return;
        // A refused target does not return here but falls through to the last line, so the drop
        // becomes above or below it instead.
        if (checkDragTarget(item))
        {
            setHoverByZone(item, zones);
            invalidateCell(Point2I(0, row));
            return;
        }
    }
    // The sign of the offset picks the side; a refused target hit exactly in the middle, offset 0,
    // counts as below.
    mDragMidPoint = offset < 0 ? DropAbove : DropBelow;
}

// Tells whether the selection may become children of the item. Called while dragging to choose the
// mark and again from moveDroppedItem at the drop, so script callbacks can run several times for
// one gesture.
bool GuiTreeViewCtrl::checkDragTarget(Item* item)
{
    if (SimObject* shown = item->liveObject())
    {
        if (mDebugTrace)
            Con::printLine("Checking %i:%s as drag-parent", static_cast<std::int32_t>(shown->getId()),
                           shown->getClassName());
        // One refused object rejects the target for the whole selection. Selected items without a
        // live object are passed over, and an object that is not a set skips this test.
        if (auto* set = dynamic_cast<SimSet*>(shown))
            for (Item* selected : mSelectedItems)
            {
                SimObject* dragged = selected->liveObject();
                if (!dragged)
                    continue;
                if (mDebugTrace)
                    Con::printLine("Checking %i:%s as drag-object", static_cast<std::int32_t>(dragged->getId()),
                                   dragged->getClassName());
                if (!set->acceptsAsChild(dragged))
                    return false;
            }
    }
    // When the script method exists its answer is final, and the built-in rules below are not
    // consulted.
    if (isMethod("isValidDragTarget"))
    {
        char value[32];
        const char* text = value;
        // The script gets the object id if there is a live object, an empty text for an inspector
        // item without one, and the item's value otherwise.
        if (SimObject* shown = item->liveObject())
            std::snprintf(value, sizeof(value), "%d", static_cast<std::int32_t>(shown->getId()));
        else
            text = item->isInspector() ? "" : item->getValue();
        return callIsValidDragTarget(item->id, text ? text : "");
    }
    // A virtual parent that is a plain item accepts, and so does one showing a set with members.
    // One showing an empty set or no set falls through to the test for ordinary items.
    if (item->has(Item::VirtualParent))
    {
        auto* set = dynamic_cast<SimSet*>(item->liveObject());
        if (!item->isInspector() || (set && !set->empty()))
            return true;
    }
    // Dropping onto a leaf would turn it into a parent, so mDragToItemAllowed decides.
    if (!item->isParent())
        return mDragToItemAllowed;
    return true;
}

// ---- Drop ------------------------------------------------------------------------------------

void GuiTreeViewCtrl::dropSelection(const GuiInputEvent& event)
{
    Parent::onMouseMove(event);
    Item* target = nullptr;
    std::uint32_t zones = 0;
    if (!hitTestRow(event.mousePoint, target, zones) || !target)
    {
        // A release over no item is abandoned while the root is shown. With the root hidden there
        // is no row to aim at for it, so empty space stands for the root.
        if (mShowRoot)
        {
            if (mDebugTrace)
                Con::printLine("Nothing hit");
            mDragMidPoint = DropOnto;
            return;
        }
        target = mFirstRoot;
    }
    if (!target)
        return;
    target->set(Item::HoverImage, false);
    target->set(Item::HoverText, false);
    if (mDragMidPoint == DropAbove && target == mFirstRoot)
    {
        if (mDebugTrace)
            Con::printLine("Rejecting to make child sibling of root");
        return;
    }
    for (Item* selected : mSelectedItems)
    {
        if (selected == target)
        {
            mDragMidPoint = DropOnto;
            return;
        }
        // Moving an item below its own descendant would close the parent chain into a loop, and
        // walks such as isAncestorOf would not end.
        if (isAncestorOf(selected, target))
        {
            if (mDebugTrace)
            {
                Con::printLine("grandpa check");
                if (SimObject* shown = selected->liveObject())
                {
                    Con::printLine("temp's name: %s", shown->getName() ? shown->getName() : "");
                    Con::printLine("grandpa's name: %s", shown->getName() ? shown->getName() : "");
                }
            }
            mDragMidPoint = DropOnto;
            return;
        }
    }
    callOnBeginReparenting();
    // Copied: a callback may change the selection while items move.
    const std::vector<Item*> moving = mSelectedItems;
    // Kept apart so that the check in the loop can look the target up without reading a record
    // that a callback may have released.
    const std::int32_t targetId = target->id;
    // Items go in list order, each placed against the same target. Moving C, B, A below a
    // collapsed T that has later siblings gives T C, then T B C, then T A B C.
    for (Item* item : moving)
        if (itemById(item->id) == item && itemById(targetId) == target)
            moveDroppedItem(item, target);
    callOnEndReparenting();
    scrollToCell(Point2I(0, mCurrentDragCell));
    callOnDragDropped();
    buildVisibleTree(false);
}

// Works in three steps: choose the new place, relink the item, then let moveObjectsWithItem bring
// the sets along. A move that finds no valid place leaves the item where it was.
void GuiTreeViewCtrl::moveDroppedItem(Item* item, Item* target)
{
    if (mDebugTrace)
        Con::printLine("----------------------------");
    item->set(Item::HoverImage, false);
    item->set(Item::HoverText, false);
    Item* oldParent = item->parent;
    if (!oldParent)
        return;
    // Taken from the old parent before any relinking, as this is the set the object may have to
    // leave.
    SimSet* oldSet = nearestInspectorSet(oldParent);

    Item* ontoParent = nullptr;
    if (mDragMidPoint == DropOnto)
    {
        if (mDebugTrace)
        {
            Con::printLine("Item: %i", item->itemOrObjectId());
            Con::printLine("Parent: %i", target->itemOrObjectId());
            Con::printLine("dragged onto an item");
        }
        // If the target refuses children, its parent takes the item instead. This runs before
        // unlinkItem, so giving up here needs no repair.
        if (checkDragTarget(target))
            ontoParent = target;
        else if (target->parent && target->parent->isParent())
            ontoParent = target->parent;
        else
        {
            if (mDebugTrace)
                Con::printLine("could not find the parent of that item. dragging to an item is not allowed, "
                               "kicking out.");
            return;
        }
    }

    // Remembered because unlinkItem clears it; it is needed to put the item back if no new parent
    // is found.
    Item* const oldPrev = item->prevSibling;
    // Unlinking comes before the neighbours are read. With siblings A, item, T and a drop above T,
    // T's previous sibling is now A; read earlier it would be the item itself, which would then be
    // linked to itself.
    unlinkItem(item);
    Item* newParent = nullptr;
    Item* after = nullptr;
    if (mDragMidPoint == DropOnto)
    {
        newParent = ontoParent;
        if (mDebugTrace)
            Con::printLine(newParent->firstChild ? "not the first child" : "first child");
    }
    else if (mDragMidPoint == DropAbove)
    {
        if (mDebugTrace)
            Con::printLine("adding item above mDragMidPoint");
        newParent = target->parent;
        // Null when the target is the first child; the item then becomes the first child of the
        // same parent.
        after = target->prevSibling;
        if (mDebugTrace)
            Con::printLine(after ? "treating as if below an item that isn't expanded"
                                 : "treating as if adding below the parent of the item");
    }
    else if (target->isParent() && target->isExpanded())
    {
        if (mDebugTrace)
            Con::printLine("adding item to an expanded parent below the mDragMidPoint");
        newParent = target;
    }
    else if (!target->nextSibling && target->parent && target->parent->parent)
    {
        if (mDebugTrace)
            Con::printLine("adding below a tree");
        after = target->parent;
        newParent = target->parent->parent;
    }
    else
    {
        if (mDebugTrace)
            Con::printLine("adding item below the mDragMidPoint of an item");
        after = target;
        newParent = target->parent;
    }

    if (!newParent)
    {
        // Beside the top level: there is no set to keep the object in, so it stays.
        if (oldPrev)
            linkAfter(item, oldPrev);
        else
            linkFirstChild(item, oldParent);
        return;
    }
    // With no `after` the item goes to the front of newParent, which is also where a drop onto an
    // item puts it.
    if (after)
        linkAfter(item, after);
    else
        linkFirstChild(item, newParent);
    (void)setItemExpanded(newParent->id, true);

    SimSet* newSet = nearestInspectorSet(newParent);
    if (mDebugTrace)
        Con::printLine(newParent->isInspector() ? "getting a new parent set" : "oh nos my parent is script!");
    // Passing false for skipPlainSiblings means that just the immediate next sibling is used for
    // ordering; the keyboard moves pass true and look further.
    moveObjectsWithItem(item, oldSet, newSet, newParent != oldParent, false);
    markRebuild();
    callOnReparent(item->itemOrObjectId(), oldParent->itemOrObjectId(), newParent->itemOrObjectId());
}

// ---- Other buttons -----------------------------------------------------------------------------

void GuiTreeViewCtrl::onRightMouseDown(const GuiInputEvent& event)
{
    if (!mActive)
    {
        Parent::onRightMouseDown(event);
        return;
    }
    Item* item = nullptr;
    std::uint32_t zones = 0;
    // The callback may get a null object, since an item need not have a live one. The selection is
    // left unchanged until the release.
    if (hitTestRow(event.mousePoint, item, zones) && item)
        callOnRightMouseDown(item->id, event.mousePoint, item->liveObject());
}

void GuiTreeViewCtrl::onRightMouseUp(const GuiInputEvent& event)
{
    Item* item = nullptr;
    std::uint32_t zones = 0;
    if (!hitTestRow(event.mousePoint, item, zones) || !item)
        return;
    // A release on the indent, the image or the empty part of a row drops the selection and sends
    // no callback.
    if (!(zones & (HitText | HitIcon)))
    {
        clearSelection();
        return;
    }
    // An item that is already selected keeps the others selected too, so the callback can act on
    // the whole selection.
    if (!item->has(Item::IsSelected))
        selectOnly(item);
    if (itemById(item->id) == item)
        callOnRightMouseUp(item->id, event.mousePoint, item->liveObject());
}

void GuiTreeViewCtrl::onMiddleMouseDown(const GuiInputEvent& event)
{
    const Point2I local = toLocalCoord(event.mousePoint);
    const std::int32_t h = std::max(1, mItemHeight);
    // Points above the control give row -1; plain division would truncate small negative values to
    // row 0.
    const std::int32_t row = local.y < 0 ? -1 : local.y / h;
    Item* item = nullptr;
    std::uint32_t zones = 0;
    if (mDebugTrace && hitTestRow(event.mousePoint, item, zones) && item)
    {
        Con::printLine("debugging %d", item->id);
        if (SimObject* shown = item->liveObject())
        {
            Con::printLine("object data:");
            Con::printLine("name:%s", shown->getName() ? shown->getName() : "");
            Con::printLine("className:%s", shown->getClassName());
        }
        Con::printLine("contents of mSelectedItems:");
        for (const Item* selected : mSelectedItems)
            if (SimObject* shown = selected->liveObject())
                Con::printLine("%d", static_cast<std::int32_t>(shown->getId()));
        Con::printLine("contents of mSelected");
        for (const std::int32_t id : mSelectedIds)
            Con::printLine("%d", id);
        Con::printLine("cell info: (%d,%d) mCurrentDragCell=%d est=(%d,%d,%d) ydiff=%d", local.x, local.y, row,
                       row * h, row * h + h / 2, (row + 1) * h, local.y - (row * h + h / 2));
    }
    // Set on every middle press, with or without the debug trace; a later scrollToCell after a
    // drop uses this field.
    mCurrentDragCell = row;
}

// ---- Keys ------------------------------------------------------------------------------------

bool GuiTreeViewCtrl::moveByKey(Item* item, std::uint32_t keyCode)
{
    Item* oldParent = item->parent;
    // A top-level item has no set its object could leave or join.
    if (!oldParent)
        return true;
    SimSet* oldSet = nearestInspectorSet(oldParent);
    switch (keyCode)
    {
    case kKeyLeft:
    {
        // Left lifts the item out one level to stand right after its former parent. A top-level
        // parent blocks this, since the item would end up without a parent itself.
        Item* grandparent = oldParent->parent;
        if (!grandparent)
            return true;
        unlinkItem(item);
        linkAfter(item, oldParent);
        moveObjectsWithItem(item, oldSet, nearestInspectorSet(grandparent), true, true);
        buildVisibleTree(false);
        (void)scrollVisible(item);
        return true;
    }
    case kKeyUp:
        if (item->prevSibling)
        {
            moveItemUp(item->id);
            (void)scrollVisible(item);
        }
        return true;
    case kKeyDown:
        if (item->nextSibling)
        {
            // Moving down is done by moving the next sibling up: in A, B, C, lowering A means
            // raising B, which gives B, A, C.
            moveItemUp(item->nextSibling->id);
            (void)scrollVisible(item);
        }
        return true;
    default:
    {
        // Reached for the Right key, the one arrow without a case here. The item becomes the last
        // child of its previous sibling, and a first child has nowhere to go.
        Item* newParent = item->prevSibling;
        if (!newParent)
            return true;
        unlinkItem(item);
        Item* last = newParent->firstChild;
        while (last && last->nextSibling)
            last = last->nextSibling;
        if (last)
            linkAfter(item, last);
        else
            linkFirstChild(item, newParent);
        // Opened so that the moved item remains visible in its new place.
        if (!newParent->isExpanded())
            newParent->setExpandedState(true);
        if (mDebugTrace && !newParent->isInspector())
            Con::printLine("oh nos my parent is script!");
        moveObjectsWithItem(item, oldSet, nearestInspectorSet(newParent), true, true);
        // The rows changed depth even when no set did.
        markRebuild();
        (void)scrollVisible(item);
        return true;
    }
    }
}

// Moves the selection as if stepping through the visible rows, but works from the tree links
// instead of the row list. False means there was nowhere to go and the key was not used.
bool GuiTreeViewCtrl::navigateByKey(Item* item, const GuiInputEvent& event)
{
    switch (event.keyCode)
    {
    // The first press closes an open parent; the next one, or a press on a leaf or closed item,
    // goes to the parent.
    case kKeyLeft:
        if (item->isParent() && item->isExpanded())
        {
            item->setExpandedState(false);
            markRebuild();
            (void)scrollVisible(item);
            return true;
        }
        if (!item->parent)
            return false;
        selectOnly(item->parent);
        return true;
    case kKeyUp:
    {
        Item* target = item->prevSibling;
        if (!target)
        {
            if (!item->parent)
                return false;
            selectOnly(item->parent);
            return true;
        }
        // The row above is the deepest last child still showing under the previous sibling. If A
        // is open with B and C, and C is open with D, Up from the item after A selects D.
        while (target->isParent() && target->isExpanded() && target->firstChild)
        {
            Item* last = target->firstChild;
            while (last->nextSibling)
                last = last->nextSibling;
            target = last;
        }
        selectOnly(target);
        return true;
    }
    case kKeyRight:
        if (!item->isParent())
            return false;
        // On an open parent the key steps into the first child; an open parent without children
        // still consumes it.
        if (item->isExpanded())
        {
            if (item->firstChild)
                selectOnly(item->firstChild);
            return true;
        }
        item->setExpandedState(true);
        markRebuild();
        (void)scrollVisible(item);
        return true;
    case kKeyDown:
    {
        if (item->isParent() && item->isExpanded() && item->firstChild)
        {
            selectOnly(item->firstChild);
            return true;
        }
        // Without an open child row, the next row belongs to the nearest level that has a
        // following sibling, starting with the item itself. From the last child of A this reaches
        // the item after A; at the end of the tree the loop runs out.
        for (Item* at = item; at; at = at->parent)
            if (at->nextSibling)
            {
                selectOnly(at->nextSibling);
                return true;
            }
        return false;
    }
    default:
        return Parent::onKeyDown(event);
    }
}

bool GuiTreeViewCtrl::onKeyDown(const GuiInputEvent& event)
{
    if (!mVisible || !mActive || !mAwake)
        return false;
    // Return, Delete and the script callback apply just to keys pressed without a modifier.
    if (event.modifier == 0)
    {
        if (event.keyCode == kKeyReturn)
        {
            (void)execAltCommand();
            return true;
        }
        // With deletion allowed the key is consumed even when nothing is selected; otherwise it
        // goes on to the callback like other keys.
        if (event.keyCode == kKeyDelete && mDeleteObjectAllowed)
        {
            if (!mSelectedItems.empty())
                deleteSelection();
            return true;
        }
        callOnKeyDown(0, static_cast<std::int32_t>(event.keyCode));
    }
    // Tested after the callback, which may have changed the selection. Moving and navigating both
    // need one clear starting item.
    if (mSelectedItems.size() != 1)
        return false;
    Item* item = mSelectedItems.front();
    const bool arrow = event.keyCode >= kKeyLeft && event.keyCode <= kKeyDown;
    // When editing is not allowed, Alt with an arrow is treated as plain navigation.
    if (arrow && isEditAllowed() && (event.modifier & kAlt))
        return moveByKey(item, event.keyCode);
    return navigateByKey(item, event);
}
