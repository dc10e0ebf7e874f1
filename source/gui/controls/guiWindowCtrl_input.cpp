// The window under the mouse and the keyboard: which edges a point grabs
// and the cursor shown there, moving by the title bar with snapping to
// sibling windows, resizing by the edges, the title buttons' press and
// release, Ctrl+Tab between windows, tab stops kept inside the window and
// following a resized parent.
#include <algorithm>

#include "gui/controls/guiWindowCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiGeometry.h"
#include "windowmanager/platformCursorController.h"

namespace
{
// Distance within which a moved window's edge meets a sibling's.
constexpr std::int32_t kSnapSideDistance = 12;
// This reach is wider than the side distance, but snapPosition first drops siblings that miss the
// window grown by 12. The 24 therefore matters mainly when two windows already overlap vertically.
constexpr std::int32_t kSnapStackDistance = 24;
constexpr std::uint32_t kWindowKeyTab = 2;
// Either bit is enough, because onKeyDown tests the mask with a plain and.
constexpr std::uint8_t kWindowCtrlModifiers = 0x4 | 0x8;

// The grab zone of one edge: a strip 2M + 1 wide centred on the edge
// along one axis; along the other it runs from 0 to the edge's far end,
// so a point zone (extent 1) meets it whenever that end is past 0.
RectI verticalEdgeZone(std::int32_t x, std::int32_t farEnd, std::int32_t margin)
{
    // An edge at x = 100 with margin 3 gives a strip from 97 to 103, seven pixels wide.
    return RectI(x - margin, 0, 2 * margin + 1, farEnd);
}

RectI horizontalEdgeZone(std::int32_t y, std::int32_t farEnd, std::int32_t margin)
{
    return RectI(0, y - margin, farEnd, 2 * margin + 1);
}

// dockInvalid counts as undocked as well. Such a window can be dragged by its title, and it skips
// the anchoring step when the parent is resized.
bool undocked(const GuiContainer& control)
{
    return control.getDocking() == Docking::dockNone || control.getDocking() == Docking::dockInvalid;
}
} // namespace

// ---- Edges and cursors --------------------------------------------------------------------

std::uint32_t GuiWindowCtrl::hitResizeEdges(const Point2I& canvasPoint) const
{
    if (!getParent())
        return 0;
    const RectI b(getGlobalPosition(), getExtent());
    const auto margin = static_cast<std::int32_t>(mResizeMargin);
    // The pointer itself is widened by 2 pixels each way, so the real reach is mResizeMargin + 2.
    // With margin 3 and an edge at 100, the strip ends at 103, and a pointer at 105 covers 103 to
    // 107 and still grabs it.
    const RectI pointAcross = verticalEdgeZone(canvasPoint.x, 1, 2);
    const RectI pointAlong = horizontalEdgeZone(canvasPoint.y, 1, 2);
    const std::int32_t bottomY = b.point.y + b.extent.y;
    const std::int32_t rightX = b.point.x + b.extent.x;
    std::uint32_t edges = 0;
    // At most one edge per axis is reported. When a window is so small that both strips match,
    // left wins over right and bottom wins over top.
    if (guiRectsOverlap(verticalEdgeZone(b.point.x, bottomY, margin), pointAcross))
        edges |= EdgeLeft;
    else if (guiRectsOverlap(verticalEdgeZone(rightX, bottomY, margin), pointAcross))
        edges |= EdgeRight;
    if (guiRectsOverlap(horizontalEdgeZone(bottomY, rightX, margin), pointAlong))
        edges |= EdgeBottom;
    else if (guiRectsOverlap(horizontalEdgeZone(b.point.y, rightX, margin), pointAlong))
    {
        // Inside a collapse group only the first window's top edge grabs.
        if (!(mCanCollapse && inCollapseGroup() && mCollapseGroupNum > 0))
            edges |= EdgeTop;
    }
    return edges;
}

// The two reference parameters are left unnamed and untouched; the shape is set on the canvas
// directly.
void GuiWindowCtrl::chooseCursor(GuiCursor*&, bool&, const GuiInputEvent& lastEvent)
{
    GuiCanvas* root = getRoot();
    if (!root)
        return;
    const std::uint32_t e = hitResizeEdges(lastEvent.mousePoint);
    const bool bottom = e & EdgeBottom;
    const bool top = e & EdgeTop;
    const bool left = e & EdgeLeft;
    const bool right = e & EdgeRight;
    // Starting from the arrow means that a pointer leaving an edge gets the normal cursor back on
    // the next call.
    std::int32_t shape = PlatformCursorController::curArrow;
    // Corners are tested before plain edges, since the plain bottom or top test would match a
    // corner too. The curResizeHorz shape serves the top and bottom edges, and curResizeVert
    // serves the sides. A window that can only change its width falls through to the last case,
    // even at a corner.
    if (mResizeHeight && bottom && left)
        shape = PlatformCursorController::curResizeNESW;
    else if (mResizeHeight && bottom && right)
        shape = PlatformCursorController::curResizeNWSE;
    else if (mResizeHeight && bottom)
        shape = PlatformCursorController::curResizeHorz;
    else if (mResizeHeight && top && left)
        shape = PlatformCursorController::curResizeNWSE;
    else if (mResizeHeight && top && right)
        shape = PlatformCursorController::curResizeNESW;
    else if (mResizeHeight && top)
        shape = PlatformCursorController::curResizeHorz;
    else if (mResizeWidth && (left || right))
        shape = PlatformCursorController::curResizeVert;
    // The canvas pops the shape it holds, pushes this one and records it.
    root->setPlatformCursor(shape);
}

// ---- Press, drag and release ----------------------------------------------------------------

void GuiWindowCtrl::onMouseDown(const GuiInputEvent& event)
{
    invalidate();
    // Each drag step works from these bounds plus the whole distance from the press point, not
    // from the previous step. Limits and snapping therefore don't add up, and the window returns
    // to its place when the pointer does.
    mPressBounds = getBounds();
    mMouseDownPoint = event.mousePoint;
    // Selecting may run code that deletes this window. The weak reference detects that, and no
    // member may be touched afterwards if it is empty.
    WeakRefPtr<GuiWindowCtrl> alive(this);
    selectWindow();
    if (!alive)
        return;

    mMovingWindow = false;
    const std::uint32_t e = hitResizeEdges(event.mousePoint);
    mResizeEdges = 0;
    mResizingHeight = false;
    if (mResizeHeight && (e & (EdgeBottom | EdgeTop)))
    {
        // Only edges the window may resize by are stored, so mResizeEdges can hold less than
        // hitResizeEdges reported.
        mResizeEdges = (e & EdgeBottom) ? EdgeBottom : EdgeTop;
        mResizingHeight = true;
    }
    mResizingWidth = false;
    if (mResizeWidth && (e & (EdgeLeft | EdgeRight)))
    {
        // Or-ing keeps the edge chosen for the height, so a press on a corner resizes both axes.
        mResizeEdges |= (e & EdgeLeft) ? EdgeLeft : EdgeRight;
        mResizingWidth = true;
    }

    const Point2I local = toLocalCoord(event.mousePoint);
    // The bottom edge is left out of this mask on purpose of reach: on a window about as short as
    // its title bar, a press near the bottom must still get to the buttons and to moving.
    if (!(mResizeEdges & (EdgeTop | EdgeLeft | EdgeRight)) && local.y < mTitleHeight)
    {
        // A press only sets a flag here. The action runs in onMouseUp, and only if the release is
        // over the same button.
        if (mCanClose && guiRectContains(mCloseButton, local))
            mCloseButtonPressed = true;
        else if (mCanMaximize && guiRectContains(mMaximizeButton, local))
            mMaximizeButtonPressed = true;
        else if (mCanMinimize && guiRectContains(mMinimizeButton, local))
            mMinimizeButtonPressed = true;
        else
        {
            if (undocked(*this))
                mMovingWindow = mCanMove;
            // A bottom edge may have been accepted above. The title press takes priority, so the
            // height resize is cancelled here.
            mResizingWidth = false;
            mResizingHeight = false;
        }
    }

    if (mMovingWindow || mResizeEdges || mCloseButtonPressed || mMaximizeButtonPressed ||
        mMinimizeButtonPressed)
    {
        // The matching unlockMouse is in onMouseUp. A press claimed by the window is not passed on
        // to a child.
        lockMouse();
        return;
    }
    GuiControl* hit = findHitControl(local, -1);
    // The comparison with this prevents endless recursion when the hit test returns the window
    // itself.
    if (hit && hit != this)
        hit->onMouseDown(event);
}

void GuiWindowCtrl::onMouseMove(const GuiInputEvent& event)
{
    mHoverPoint = toLocalCoord(event.mousePoint);
    if (mReturnMouseMove)
        Parent::onMouseMove(event);
}

// Changes the position in place. The window's edges are taken once from the position passed in, so
// each sibling is compared with the unsnapped window, and a later match overwrites an earlier one
// on the same axis.
void GuiWindowCtrl::snapPosition(Point2I& position) const
{
    // Candidates and this window are compared in the parent's coordinates,
    // where the new position is given.
    const Point2I size = getExtent();
    const RectI zone(position.x - kSnapSideDistance, position.y - kSnapSideDistance,
                     size.x + 2 * kSnapSideDistance, size.y + 2 * kSnapSideDistance);
    Vector<GuiWindowCtrl*> candidates;
    collectSnapCandidates(candidates, false);
    const std::int32_t myLeft = position.x;
    const std::int32_t myRight = position.x + size.x;
    const std::int32_t myTop = position.y;
    const std::int32_t myBottom = position.y + size.y;
    for (GuiWindowCtrl* other : candidates)
    {
        const RectI theirs = other->getBounds();
        if (!guiRectsOverlap(theirs, zone))
            continue;
        const std::int32_t theirLeft = theirs.point.x;
        const std::int32_t theirRight = theirs.point.x + theirs.extent.x;
        const std::int32_t theirTop = theirs.point.y;
        const std::int32_t theirBottom = theirs.point.y + theirs.extent.y;
        // Sides are tested before stacking, so one sibling snaps the window in one way only. With
        // a left edge at 208 and the sibling's right edge at 200, the distance is 8 and x becomes
        // 200. Stacking also copies the sibling's left edge, which lines up the column.
        if (std::abs(theirRight - myLeft) <= kSnapSideDistance)
            position.x = theirRight;
        else if (std::abs(theirLeft - myRight) <= kSnapSideDistance)
            position.x = theirLeft - size.x;
        else if (std::abs(theirTop - myBottom) <= kSnapStackDistance)
        {
            // Collapse groups stack their windows themselves.
            if ((other->inCollapseGroup() && other->mCanCollapse) || (inCollapseGroup() && mCanCollapse))
                continue;
            position.y = theirTop - size.y;
            position.x = theirLeft;
        }
        else if (std::abs(theirBottom - myTop) <= kSnapStackDistance)
        {
            // Stacking below needs a free place there. Within the same group, only the direct
            // predecessor qualifies: window 2 snaps below window 1, but not below window 0.
            bool applies = false;
            if (!inCollapseGroup() || mCollapseGroup != other->mCollapseGroup)
            {
                // Below a window of no group, or below the last window of another group.
                applies = !other->inCollapseGroup();
                // The group list may be absent and the index out of range, so both are checked
                // before the lookup. In a group of three only number 2 passes, since 2 + 1 equals
                // the size.
                const auto* groups = parentGroups();
                if (!applies && groups && other->mCollapseGroup >= 0 &&
                    static_cast<std::size_t>(other->mCollapseGroup) < groups->size())
                    applies = static_cast<std::size_t>(other->mCollapseGroupNum) + 1 ==
                              (*groups)[static_cast<std::size_t>(other->mCollapseGroup)].size();
            }
            else
                applies = mCollapseGroupNum > 0 && other->mCollapseGroupNum == mCollapseGroupNum - 1;
            if (!applies)
                continue;
            position.y = theirBottom;
            position.x = theirLeft;
        }
    }
}

// One of three modes applies, in this order: moving, holding a title button, resizing. Since the
// button case comes before resizing, a resize flag left from the same press has no effect while a
// button is held.
void GuiWindowCtrl::onMouseDragged(const GuiInputEvent& event)
{
    GuiCanvas* root = getRoot();
    if (!root)
        return;
    mHoverPoint = toLocalCoord(event.mousePoint);
    const Point2I d = event.mousePoint - mMouseDownPoint;
    Point2I position = getPosition();
    Point2I extent = getExtent();
    // Both flags are cleared on each step, so that only the branch taken below decides whether the
    // group follows.
    mGroupFollowsMove = false;
    mGroupFollowsResize = false;
    GuiControl* parent = getParent();

    if (mMovingWindow && parent)
    {
        // Directly on the canvas the window stays fully inside. With a canvas 800 wide and a
        // window 200 wide, a wish for x = 650 gives 600. The outer maximum makes a window larger
        // than the canvas start at 0.
        if (parent == root)
        {
            const Point2I area = root->getExtent();
            position.x = std::max(0, std::min(mPressBounds.point.x + d.x, area.x - extent.x));
            position.y = std::max(0, std::min(mPressBounds.point.y + d.y, area.y - extent.y));
        }
        else
        {
            position.x = mPressBounds.point.x + d.x;
            // In any other parent only the top is limited, which keeps the title bar from going
            // above it.
            position.y = std::max(0, mPressBounds.point.y + d.y);
            mGroupFollowsMove = true;
        }
        // Snapping runs after the limits, so siblings are compared with the limited position.
        if (mEdgeSnap)
            snapPosition(position);
        // Any move counts, to the origin or beyond the parent's left edge too.
        mPositionChanged = !(position == mPressBounds.point);
    }
    else if (mCloseButtonPressed || mMaximizeButtonPressed || mMinimizeButtonPressed)
    {
        invalidate();
        return;
    }
    else
    {
        if (!(mResizingWidth || mResizingHeight) || !parent)
            return;
        mGroupFollowsResize = true;
        const RectI& o = mPressBounds;
        const Point2I pe = parent->getExtent();
        const Point2I minimum = getMinExtent();
        if (mResizeEdges & EdgeBottom)
            extent.y = std::min(pe.y, o.extent.y + d.y);
        else if (mResizeEdges & EdgeTop)
        {
            // The bottom edge must stay put while the top is dragged. From y = 100 and height 200,
            // moving down by 30 gives height 170 at y = 130, still ending at 300. With a minimum
            // of 50, moving by 180 leaves only 20, so y stops at 250, where a window of minimum
            // height also ends at 300.
            extent.y = std::min(pe.y, o.extent.y - d.y);
            position.y = extent.y >= minimum.y ? o.point.y + d.y : o.point.y + o.extent.y - minimum.y;
        }
        if (mResizeEdges & EdgeRight)
            extent.x = std::min(pe.x, o.extent.x + d.x);
        else if (mResizeEdges & EdgeLeft)
        {
            // The same rule along x: the right edge stays where it was at the press.
            extent.x = std::min(pe.x, o.extent.x - d.x);
            position.x = extent.x >= minimum.x ? o.point.x + d.x : o.point.x + o.extent.x - minimum.x;
        }
    }

    // This must come before the geometry changes, because it marks the area the window is about to
    // leave.
    root->addUpdateRegion(getGlobalPosition(), getExtent());
    if (mCanCollapse && inCollapseGroup())
    {
        // A group move still goes on to the resize at the end for this window. A group resize
        // receives both position and extent, and returns without it.
        if (mGroupFollowsMove)
            moveCollapseGroup(position);
        if (mGroupFollowsResize)
        {
            resizeCollapseGroup(position, extent);
            return;
        }
    }
    (void)resize(position, extent);
}

void GuiWindowCtrl::onMouseUp(const GuiInputEvent& event)
{
    const bool closePressed = mCloseButtonPressed;
    const bool maximizePressed = mMaximizeButtonPressed;
    const bool minimizePressed = mMinimizeButtonPressed;
    // The flags are copied and cleared first, so code called from here on finds no button pressed,
    // whichever way the method returns.
    mCloseButtonPressed = mMaximizeButtonPressed = mMinimizeButtonPressed = false;
    unlockMouse();

    const bool moved = mMovingWindow && mPositionChanged;
    mPositionChanged = false;
    mMovingWindow = false;
    mResizingWidth = false;
    mResizingHeight = false;
    if (moved)
    {
        // The position handler may delete the window, so the rest runs only if it still exists.
        WeakRefPtr<GuiWindowCtrl> alive(this);
        onWindowPosChanged();
        if (!alive)
            return;
    }

    if (!getParent())
        return;
    // This mark is used up by one release. The release that ends a group resize then cannot count
    // as a title click or change the group membership.
    if (mGroupResizeDone)
    {
        mGroupResizeDone = false;
        return;
    }
    const Point2I q = toLocalCoord(event.mousePoint);
    if (closePressed && guiRectContains(mCloseButton, q))
    {
        // Nothing of the window is read after the action, so it does not matter if closing
        // destroys it. The other two buttons follow the same pattern.
        closeAction();
        return;
    }
    if (maximizePressed && guiRectContains(mMaximizeButton, q))
    {
        maximizeAction();
        return;
    }
    if (minimizePressed && guiRectContains(mMinimizeButton, q))
    {
        minimizeAction();
        return;
    }
    // A title click is a release on exactly the point of the press; one pixel of movement makes it
    // a drag. mResizeEdges still holds the edges from the press.
    if (!(mResizeEdges & EdgeTop) && q.y < mTitleHeight && event.mousePoint == mMouseDownPoint)
    {
        // A press near a side edge skips the button tests in onMouseDown, so a button may lie
        // under the point without its flag set. Such a click must not collapse the window.
        const bool onButton = (mCanClose && guiRectContains(mCloseButton, q)) ||
                              (mCanMaximize && guiRectContains(mMaximizeButton, q)) ||
                              (mCanMinimize && guiRectContains(mMinimizeButton, q));
        if (!onButton && mCanCollapse)
            toggleCollapse();
        return;
    }
    if (mEdgeSnap && mCanCollapse)
        updateCollapseGroupMembership(event.mousePoint);
}

// Appends to the list without clearing it, in the parent's child order. A sibling must be visible
// and have edge snapping on itself, so both windows have to take part.
void GuiWindowCtrl::collectSnapCandidates(Vector<GuiWindowCtrl*>& list, bool collapsibleOnly) const
{
    GuiControl* parent = getParent();
    if (!parent)
        return;
    for (std::uint32_t i = 0; i < parent->size(); ++i)
    {
        auto* window = dynamic_cast<GuiWindowCtrl*>(parent->at(i));
        if (!window || window == this || !window->isVisible() || !window->mEdgeSnap)
            continue;
        if (collapsibleOnly && !window->mCanCollapse)
            continue;
        list.push_back(window);
    }
}

// ---- Keys and tab stops -------------------------------------------------------------------

bool GuiWindowCtrl::onKeyDown(const GuiInputEvent& event)
{
    // A hidden, inactive or sleeping window returns true without handing the key to Parent.
    if (!isVisible() || !isActive() || !isAwake())
        return true;
    GuiControl* parent = getParent();
    if (event.keyCode == kWindowKeyTab && (event.modifier & kWindowCtrlModifiers) && parent)
    {
        // The next window is the one whose tab index is one higher; if there is none, the search
        // wraps to index 0. Indices are expected to run without gaps: with 0, 1 and 3, going on
        // from 1 leads back to 0.
        GuiWindowCtrl* first = nullptr;
        for (std::uint32_t i = 0; i < parent->size(); ++i)
        {
            auto* window = dynamic_cast<GuiWindowCtrl*>(parent->at(i));
            if (!window)
                continue;
            if (window->mTabIndex == mTabIndex + 1)
            {
                window->selectWindow();
                return true;
            }
            if (window->mTabIndex == 0)
                first = window;
        }
        if (first && first != this)
        {
            first->selectWindow();
            return true;
        }
    }
    return Parent::onKeyDown(event);
}

// Shared by both directions. It asks the children in turn and wraps to the window's first or last
// stop when they have none left, which is what keeps the focus inside.
GuiControl* GuiWindowCtrl::findTabStopWithin(GuiControl* current, bool firstCall, bool forward)
{
    // Only the outermost call resets the search state. The children are called with false so that
    // they continue the same search.
    if (firstCall)
        resetTabSearch(forward);
    // A control outside this window is not ours to continue from, and null tells the caller so.
    if (!current || !controlIsChild(current))
        return nullptr;
    GuiControl* found = nullptr;
    for (std::uint32_t i = 0; i < size() && !found; ++i)
        if (auto* child = dynamic_cast<GuiControl*>(at(i)))
            found = forward ? child->findNextTabStop(current, false) : child->findPrevTabStop(current, false);
    if (!found)
        found = forward ? findFirstTabStop() : findLastTabStop();
    // The result is also remembered as first responder. It is null if the window has no tab stop.
    mFirstResponder = found;
    return found;
}

GuiControl* GuiWindowCtrl::findNextTabStop(GuiControl* current, bool firstCall)
{
    return findTabStopWithin(current, firstCall, true);
}

GuiControl* GuiWindowCtrl::findPrevTabStop(GuiControl* current, bool firstCall)
{
    return findTabStopWithin(current, firstCall, false);
}

// ---- Following the parent -----------------------------------------------------------------

void GuiWindowCtrl::onParentResized(const RectI& oldParentRect, const RectI& newParentRect)
{
    // A window that is not resizable does not follow at all: neither its position nor its size
    // changes.
    if (!getParent() || !mResizable)
        return;
    if (getHorizSizing() != horizResizeWindowRelative)
    {
        Parent::onParentResized(oldParentRect, newParentRect);
        return;
    }
    const Point2I delta = newParentRect.extent - oldParentRect.extent;
    Point2I position = getPosition();
    Point2I extent = getExtent();
    // A window starting in the right half keeps its distance to the right edge. When the parent
    // grows from 800 to 1000, x = 500 becomes 700, while x = 300 stays.
    if (position.x > oldParentRect.extent.x / 2)
        position.x += delta.x;
    // An old height of zero means there was no earlier layout to compare with, so the vertical
    // adjustment is skipped.
    const bool grouped = oldParentRect.extent.y != 0 && mCanCollapse && inCollapseGroup();
    bool collapseToFit = false;
    if (grouped)
        extent.y = fitGroupHeight(newParentRect.extent.y, collapseToFit);
    else if (oldParentRect.extent.y != 0 && position.y > oldParentRect.extent.y / 2)
        position.y += delta.y - 1;

    const Point2I minimum = getMinExtent();
    if (extent.x >= minimum.x && extent.y >= minimum.y)
    {
        // An axis is put back only if it would pass the parent by more than 4 pixels and also
        // reach further than now. For a parent going from 600 to 700, a window at 400 with width
        // 350 would end at 850 instead of 750, so it keeps its old x and width.
        if (position.x + extent.x > newParentRect.extent.x + 4 &&
            position.x + extent.x > getPosition().x + getExtent().x)
        {
            position.x = getPosition().x;
            extent.x = getExtent().x;
        }
        if (position.y + extent.y > newParentRect.extent.y + 4 &&
            position.y + extent.y > getPosition().y + getExtent().y)
        {
            position.y = getPosition().y;
            extent.y = getExtent().y;
        }
        if (grouped)
            resizeInGroup(position, extent);
        else
            (void)resize(position, extent);
    }
    // Collapsing comes after the resize and may run code that deletes the window, hence the weak
    // reference.
    if (collapseToFit && !mCollapsed)
    {
        WeakRefPtr<GuiWindowCtrl> alive(this);
        setCollapsed(true);
        if (!alive)
            return;
    }

    if (undocked(*this))
        return;
    (void)anchorControl(this, delta);
    // The bounds are read after anchoring. Passing the same rectangle as old and new gives the
    // children a size change of zero, so they lay themselves out again without being shifted by a
    // difference.
    const RectI own = getBounds();
    for (std::uint32_t i = 0; i < size(); ++i)
        if (auto* child = dynamic_cast<GuiControl*>(at(i)))
            child->onParentResized(own, own);
}
