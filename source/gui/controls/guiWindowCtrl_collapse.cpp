// Collapse groups of windows: the parent's list of stacks, joining and
// leaving them, collapsing to a strip and expanding, the stack following a
// drag, an edge drag or a shrinking parent, docking on release, and the
// script methods that drive them.
#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "gui/controls/guiWindowCtrl.h"
#include "gui/core/guiExportCall.h"
#include "gui/core/guiGeometry.h"

namespace
{
// A collapsed window's height, whatever its title bar's.
constexpr std::int32_t kCollapsedHeight = 24;
// How near the edges of two windows must be for a drop to stack them.
constexpr std::int32_t kDockDistance = 24;
// The dropped window's rectangle grows by this much on each side before the overlap test in
// updateCollapseGroupMembership, so two windows separated by a small gap can still stack. The edge
// distance is a second, separate condition.
constexpr std::int32_t kDockZoneMargin = 12;

using WindowGroup = std::vector<GuiWindowCtrl*>;

// Keeps the extent and goes through resize(), the same path as any other bounds change; the result
// is dropped because callers carry on with the rest of the stack either way.
void moveWindowTo(GuiWindowCtrl* window, const Point2I& position)
{
    (void)window->resize(position, window->getExtent());
}
} // namespace

// ---- The group list ---------------------------------------------------------------------

std::vector<WindowGroup>* GuiWindowCtrl::parentGroups() const
{
    GuiControl* parent = getParent();
    // Points into the parent itself, so it must not be kept beyond the current operation.
    return parent ? &parent->mCollapseGroups : nullptr;
}

// The parent's list decides who belongs where; the two indexes in each window are only a cached
// copy of it. Run this after every change to the list, or windows will look themselves up in the
// wrong group. For {{A,B},{C,D}}, D gets group 1 and number 1.
void GuiWindowCtrl::renumberCollapseGroups()
{
    std::vector<WindowGroup>* groups = parentGroups();
    if (!groups)
        return;
    for (std::size_t i = 0; i < groups->size(); ++i)
        for (std::size_t j = 0; j < (*groups)[i].size(); ++j)
        {
            (*groups)[i][j]->mCollapseGroup = static_cast<std::int32_t>(i);
            (*groups)[i][j]->mCollapseGroupNum = static_cast<std::int32_t>(j);
        }
}

// Ungroups whatever windows are still listed under index and removes the entry. Later groups slide
// down by one, so their cached indexes are stale until the caller renumbers.
void GuiWindowCtrl::dissolveCollapseGroup(std::uint32_t index)
{
    std::vector<WindowGroup>* groups = parentGroups();
    if (!groups || index >= groups->size())
        return;
    // Reset these before the erase: once the entry is gone, renumbering no longer reaches the
    // windows.
    for (GuiWindowCtrl* left : (*groups)[index])
    {
        left->mCollapseGroup = -1;
        left->mCollapseGroupNum = -1;
    }
    groups->erase(groups->begin() + index);
}

// The hit window is expected to be a sibling, because its group index is looked up in this
// window's parent's list. Group lists run from top to bottom, and every branch below has to keep
// that order.
void GuiWindowCtrl::joinCollapseGroup(GuiWindowCtrl* hit, bool below)
{
    std::vector<WindowGroup>* groups = parentGroups();
    // A window stacked with itself would be listed twice.
    if (!groups || !hit || hit == this)
        return;
    // The old places are copied first; they stay correct indexes into the list until the
    // renumbering at the end.
    const std::int32_t g = mCollapseGroup;
    const std::int32_t n = mCollapseGroupNum;
    const std::int32_t h = hit->mCollapseGroup;
    // Two windows of the same group are already stacked. Two ungrouped windows also have equal
    // group values (-1), so the number check lets them through.
    if (g == h && n != -1)
        return;

    if (g < 0 && h < 0)
        groups->push_back(below ? WindowGroup{hit, this} : WindowGroup{this, hit});
    else if (g < 0)
    {
        // A lone window goes to an end of the whole group, not next to hit: last when below,
        // otherwise first.
        WindowGroup& target = (*groups)[static_cast<std::size_t>(h)];
        target.insert(below ? target.end() : target.begin(), this);
    }
    else
    {
        WindowGroup& own = (*groups)[static_cast<std::size_t>(g)];
        // This window takes along everything beneath it. With {A,B,C,D} and n = 2, {C,D} moves and
        // {A,B} stays; with n = 1 only A would stay, and with n = 0 nothing, so both cases
        // dissolve the old group below.
        WindowGroup moving(own.begin() + n, own.end());
        own.erase(own.begin() + n, own.end());
        if (h < 0)
        {
            moving.insert(below ? moving.begin() : moving.end(), hit);
            // Adding a group can move the outer list's storage, so the reference own must not be
            // used after this. Index g still holds, because the new group went to the end.
            groups->push_back(std::move(moving));
        }
        else
        {
            WindowGroup& target = (*groups)[static_cast<std::size_t>(h)];
            target.insert(target.end(), moving.begin(), moving.end());
        }
        // The windows that moved read their new place from the renumbering.
        if (n <= 1)
            dissolveCollapseGroup(static_cast<std::uint32_t>(g));
    }
    // Needed before anything reads a group index again: the dissolve may have shifted the groups.
    renumberCollapseGroups();
    selectWindow();
}

// Unlike dropFromCollapseGroups, this keeps the windows below attached: they split off together
// with this one as a new group.
void GuiWindowCtrl::leaveCollapseGroup()
{
    std::vector<WindowGroup>* groups = parentGroups();
    if (!groups || !inCollapseGroup())
        return;
    const auto g = static_cast<std::size_t>(mCollapseGroup);
    const std::int32_t n = mCollapseGroupNum;
    WindowGroup& own = (*groups)[g];
    const auto last = static_cast<std::int32_t>(own.size()) - 1;
    if (n < last)
    {
        WindowGroup moving(own.begin() + n, own.end());
        own.erase(own.begin() + n, own.end());
        groups->push_back(std::move(moving));
        // For {A,B,C} with n = 1, {B,C} became a new group and A is left alone, so A is released
        // from its group.
        if (n == 1)
            dissolveCollapseGroup(static_cast<std::uint32_t>(g));
    }
    else
    {
        // The bottom window has nothing below it and simply becomes ungrouped. Its indexes are
        // reset by hand, since renumbering only visits listed windows. In {A,B}, removing B leaves
        // only A, which is released too.
        own.erase(own.begin() + n);
        mCollapseGroup = -1;
        mCollapseGroupNum = -1;
        if (own.size() <= 1)
            dissolveCollapseGroup(static_cast<std::uint32_t>(g));
    }
    renumberCollapseGroups();
}

// Removes this window alone; the others stay stacked in the same order.
void GuiWindowCtrl::dropFromCollapseGroups()
{
    std::vector<WindowGroup>* groups = parentGroups();
    if (groups)
    {
        for (std::size_t i = 0; i < groups->size(); ++i)
        {
            WindowGroup& group = (*groups)[i];
            // Searches by pointer instead of using the cached indexes, so removal does not depend
            // on their being current.
            const auto found = std::find(group.begin(), group.end(), this);
            if (found == group.end())
                continue;
            group.erase(found);
            if (group.size() <= 1)
                dissolveCollapseGroup(static_cast<std::uint32_t>(i));
            // Stop here: the dissolve may have erased this entry, which leaves the group reference
            // and the loop index unusable.
            break;
        }
    }
    // Reset even when there is no parent list, so the window never carries an index into a list it
    // has left.
    mCollapseGroup = -1;
    mCollapseGroupNum = -1;
    renumberCollapseGroups();
}

void GuiWindowCtrl::onGroupRemove()
{
    // The parent's list holds plain pointers: it must never keep a window
    // that left the parent or is being deleted.
    dropFromCollapseGroups();
    Parent::onGroupRemove();
}

// ---- Collapsing -------------------------------------------------------------------------

void GuiWindowCtrl::setCollapsed(bool state)
{
    // Repeating the current state must do nothing: a second collapse would save the strip's 24
    // pixels as the height to restore.
    if (!getParent() || state == mCollapsed)
        return;
    mCollapsed = state;
    applyCollapsedState();
}

void GuiWindowCtrl::toggleCollapsed()
{
    if (!getParent())
        return;
    mCollapsed = !mCollapsed;
    applyCollapsedState();
}

// Expects the caller to have flipped mCollapsed already, and must run once per change, since it
// saves or restores the full height according to that flag.
void GuiWindowCtrl::applyCollapsedState()
{
    std::vector<WindowGroup>* groups = parentGroups();
    if (!groups)
        return;
    const Point2I position = getPosition();
    const Point2I minimum = getMinExtent();
    // How far the windows below move. Collapsing a 200-pixel window gives 24 - 200 = -176, so they
    // move up; expanding gives +176 and puts them back.
    std::int32_t shift = 0;
    if (mCollapsed)
    {
        // Both heights are saved before the minimum and the extent are overwritten; expanding
        // reads them back.
        mPreCollapsedHeight = getExtent().y;
        mPreCollapsedMinHeight = minimum.y;
        mResizeHeight = false;
        // Lowered before the resize, so the strip is not shorter than the window's own minimum.
        setMinExtent(Point2I(minimum.x, kCollapsedHeight));
        mShownBeforeCollapse.clear();
        for (std::uint32_t i = 0; i < size(); ++i)
            if (auto* child = dynamic_cast<GuiControl*>(at(i)))
            {
                // Held as weak references, because a child may be deleted while the window is
                // collapsed.
                if (child->isVisible())
                    mShownBeforeCollapse.emplace_back(child);
                child->setVisible(false);
                child->mResizable = false;
            }
        (void)resize(position, Point2I(getExtent().x, kCollapsedHeight));
        shift = kCollapsedHeight - mPreCollapsedHeight;
    }
    else
    {
        mResizeHeight = true;
        setMinExtent(Point2I(minimum.x, mPreCollapsedMinHeight));
        (void)resize(position, Point2I(getExtent().x, mPreCollapsedHeight));
        // Runs after the window has its full height again. A child that was deleted or moved to
        // another parent meanwhile is skipped.
        for (const WeakRefPtr<GuiControl>& shown : mShownBeforeCollapse)
            if (GuiControl* child = shown.getPointer(); child && child->getParent() == this)
                child->setVisible(true);
        mShownBeforeCollapse.clear();
        for (std::uint32_t i = 0; i < size(); ++i)
            if (auto* child = dynamic_cast<GuiControl*>(at(i)))
                child->mResizable = true;
        shift = mPreCollapsedHeight - kCollapsedHeight;
    }
    if (inCollapseGroup())
    {
        // Works on a copy, so the loop does not depend on the parent's list while the resize calls
        // run. Windows above this one stay where they are.
        const WindowGroup group = (*groups)[static_cast<std::size_t>(mCollapseGroup)];
        for (std::size_t j = static_cast<std::size_t>(mCollapseGroupNum) + 1; j < group.size(); ++j)
            moveWindowTo(group[j], group[j]->getPosition() + Point2I(0, shift));
    }
    if (mCollapsed)
        onCollapse();
    else
        onRestore();
}

// ---- Following drags and resizes --------------------------------------------------------

void GuiWindowCtrl::moveCollapseGroup(const Point2I& position)
{
    std::vector<WindowGroup>* groups = parentGroups();
    if (!groups || !inCollapseGroup())
        return;
    const WindowGroup group = (*groups)[static_cast<std::size_t>(mCollapseGroup)];
    // Uses the position passed in, not the window's current one. For position.y = 100 and a height
    // of 150, the next window goes to 250; if that one is 24 high, the one after goes to 274.
    std::int32_t y = position.y + getExtent().y;
    for (std::size_t j = static_cast<std::size_t>(mCollapseGroupNum) + 1; j < group.size(); ++j)
    {
        moveWindowTo(group[j], Point2I(position.x, y));
        y += group[j]->getExtent().y;
    }
}

void GuiWindowCtrl::resizeCollapseGroup(const Point2I& position, const Point2I& extent)
{
    const Point2I minimum = getMinExtent();
    // A step below the minimum is refused before any window of the group is touched, and
    // mGroupResizeDone is not set.
    if (extent.y < minimum.y || extent.x < minimum.x)
        return;
    mGroupResizeDone = true;
    const bool resizeX = (mResizeEdges & (EdgeLeft | EdgeRight)) != 0;
    const bool resizeY = (mResizeEdges & (EdgeTop | EdgeBottom)) != 0;
    // The changes are old minus new, so they must be worked out before this window takes its new
    // bounds.
    if (resizeGroupMembers(resizeX, resizeY, getPosition() - position, getExtent() - extent))
        (void)resize(position, extent);
}

// Both changes are old minus new and are therefore subtracted. Without a group it returns true, so
// the caller goes on with its own resize.
bool GuiWindowCtrl::resizeGroupMembers(bool resizeX, bool resizeY, const Point2I& positionChange,
                                       const Point2I& extentChange)
{
    std::vector<WindowGroup>* groups = parentGroups();
    if (!groups || !inCollapseGroup())
        return true;
    const WindowGroup group = (*groups)[static_cast<std::size_t>(mCollapseGroup)];
    bool allFit = true;
    for (std::size_t j = 0; j < group.size(); ++j)
    {
        GuiWindowCtrl* other = group[j];
        if (other == this)
            continue;
        Point2I p = other->getPosition();
        Point2I e = other->getExtent();
        // Every other member gets the same shift and width change, which keeps the stack's sides
        // aligned.
        if (resizeX)
        {
            p.x -= positionChange.x;
            e.x -= extentChange.x;
        }
        if (resizeY)
        {
            // Bottom edge 20 down: extentChange.y is -20 and the windows below move down 20. Top
            // edge 10 up: positionChange.y is 10 and extentChange.y is -10, so the windows below
            // stay and the one directly above loses 10 of its height.
            const auto num = static_cast<std::int32_t>(j);
            if (num > mCollapseGroupNum)
                p.y -= extentChange.y + positionChange.y;
            else if (num == mCollapseGroupNum - 1)
                e.y -= positionChange.y;
        }
        if (!other->mCollapsed && e.y < other->getMinExtent().y)
        {
            allFit = false;
            continue;
        }
        (void)other->resize(p, e);
    }
    return allFit;
}

// Works through the shrinking of the whole group without changing anything, and reports only this
// window's share. Each member can ask for itself.
std::int32_t GuiWindowCtrl::fitGroupHeight(std::int32_t parentHeight, bool& collapse) const
{
    collapse = false;
    std::int32_t height = getExtent().y;
    std::vector<WindowGroup>* groups = parentGroups();
    if (!groups || !inCollapseGroup())
        return height;
    const WindowGroup group = (*groups)[static_cast<std::size_t>(mCollapseGroup)];
    if (group.empty())
        return height;
    // Starts as the bottom edge of the stack: the top window's position plus all heights.
    std::int32_t stack = group.front()->getPosition().y;
    for (GuiWindowCtrl* window : group)
        stack += window->getExtent().y;
    if (stack <= parentHeight / 2)
        return height;
    // Goes from the bottom window up. The first pass only takes height down towards the minimums;
    // the second may collapse windows if that was not enough.
    for (std::int32_t pass = 0; pass < 2; ++pass)
        for (auto j = static_cast<std::int32_t>(group.size()) - 1; j >= 0 && stack >= parentHeight; --j)
        {
            GuiWindowCtrl* window = group[static_cast<std::size_t>(j)];
            if (window->mCollapsed)
                continue;
            const std::int32_t own = window->getExtent().y;
            const std::int32_t spare = own - window->getMinExtent().y;
            // This window can absorb the whole excess. With a parent of 400, a stack of 430, a
            // height of 200 and a minimum of 100, it ends at 200 - 30 = 170.
            if (stack - spare <= parentHeight)
            {
                if (window == this)
                    height = own - (stack - parentHeight);
                stack -= parentHeight;
            }
            else if (pass == 1)
            {
                stack -= own + 32;
                if (window == this)
                    collapse = true;
            }
            else
            {
                // Not enough room here, so the window gives all its spare height and the next one
                // up continues. With a parent of 400, a stack of 560 and 100 spare, 460 remains.
                stack -= spare;
                if (window == this)
                    height = window->getMinExtent().y;
            }
        }
    return height;
}

void GuiWindowCtrl::resizeInGroup(const Point2I& position, const Point2I& extent)
{
    // The top window passes position and width on to the whole stack. The others react only to a
    // change of their own extent and keep their position, so a plain move is not applied once per
    // member.
    if (mCollapseGroupNum == 0)
    {
        if (resizeGroupMembers(true, true, getPosition() - position, getExtent() - extent))
            (void)resize(position, extent);
    }
    else if (!(extent == getExtent()))
    {
        if (resizeGroupMembers(false, true, getPosition() - position, getExtent() - extent))
            (void)resize(getPosition(), extent);
    }
}

// ---- Docking on release -----------------------------------------------------------------

void GuiWindowCtrl::updateCollapseGroupMembership(const Point2I& releasePoint)
{
    if (!getParent())
        return;
    // Siblings share the parent's coordinates, where the drop is placed.
    const Point2I p = mPressBounds.point + (releasePoint - mMouseDownPoint);
    const Point2I size = getExtent();
    // A window dropped at (100, 50) with extent 200 x 150 gets the zone (88, 38) with extent 224 x
    // 174.
    const RectI zone(p.x - kDockZoneMargin, p.y - kDockZoneMargin, size.x + 2 * kDockZoneMargin,
                     size.y + 2 * kDockZoneMargin);
    const std::int32_t top = p.y;
    const std::int32_t bottom = p.y + size.y;
    Vector<GuiWindowCtrl*> candidates;
    collectSnapCandidates(candidates, true);
    GuiWindowCtrl* hit = nullptr;
    bool below = false;
    for (GuiWindowCtrl* other : candidates)
    {
        // Without this test, a window far to the side could match on vertical edges alone.
        if (!guiRectsOverlap(zone, other->getBounds()))
            continue;
        const RectI theirs = other->getBounds();
        const std::int32_t theirBottom = theirs.point.y + theirs.extent.y;
        std::vector<WindowGroup>* groups = parentGroups();
        const bool lastOfGroup =
            other->inCollapseGroup() &&
            other->mCollapseGroupNum + 1 ==
                static_cast<std::int32_t>((*groups)[static_cast<std::size_t>(other->mCollapseGroup)].size());
        // The drop lands on top only of an ungrouped window. It lands below an ungrouped one, the
        // bottom of a group, or one numbered directly before this window. With a bottom edge at
        // 200 and a drop at 205, the distance of 5 counts as below.
        if (!other->inCollapseGroup() && std::abs(theirs.point.y - bottom) <= kDockDistance)
            below = false;
        else if ((!other->inCollapseGroup() || other->mCollapseGroupNum == mCollapseGroupNum - 1 ||
                  lastOfGroup) &&
                 std::abs(theirBottom - top) <= kDockDistance)
            below = true;
        else
            continue;
        hit = other;
        // The first match in child order wins, not the nearest.
        break;
    }
    // A drop against its own group keeps the membership, and the join below then returns early.
    // Otherwise this window splits off first, taking the ones beneath it along into the new stack.
    if (inCollapseGroup() && (!hit || hit->mCollapseGroup != mCollapseGroup))
        leaveCollapseGroup();
    if (!hit)
        return;
    // Read before the join, whose last step selects the window and may move the keyboard focus;
    // hit is not touched after that.
    const std::int32_t width = hit->getExtent().x;
    WeakRefPtr<GuiWindowCtrl> alive(this);
    joinCollapseGroup(hit, below);
    // Takes the width of the window it docked to, so the stack has one width.
    if (alive)
        (void)resize(getPosition(), Point2I(width, getExtent().y));
}

// ---- Script methods ---------------------------------------------------------------------

namespace
{
void windowSetCollapseGroup(GuiWindowCtrl* self, bool state)
{
    guiExportDo(self, [&](GuiWindowCtrl& c) { c.setCollapsed(state); });
}

void windowToggleCollapseGroup(GuiWindowCtrl* self)
{
    guiExportDo(self, [](GuiWindowCtrl& c) { c.toggleCollapsed(); });
}

void windowAttachTo(GuiWindowCtrl* self, GuiWindowCtrl* window)
{
    // The calling window always goes below the given one; joinCollapseGroup ignores a null window.
    guiExportDo(self, [&](GuiWindowCtrl& c) { c.joinCollapseGroup(window, true); });
}

void windowAttach(GuiWindowCtrl* bottomWindow, GuiWindowCtrl* topWindow)
{
    // Both windows come from script as arguments, and bottomWindow is called directly, so both are
    // checked here.
    if (!bottomWindow || !topWindow)
    {
        Con::warnLine("Warning: AttachWindows - could not find windows");
        return;
    }
    bottomWindow->joinCollapseGroup(topWindow, true);
}
} // namespace

ENGINE_SCRIPT_METHOD(GuiWindowCtrl, setCollapseGroup, windowSetCollapseGroup,
                     "virtual void setCollapseGroup( bool state )", "Set the window's collapsing state.");
ENGINE_SCRIPT_METHOD0(GuiWindowCtrl, toggleCollapseGroup, windowToggleCollapseGroup,
                      "virtual void toggleCollapseGroup()", "Toggle the window collapsing.");
ENGINE_SCRIPT_METHOD(GuiWindowCtrl, attachTo, windowAttachTo,
                     "virtual void attachTo( GuiWindowCtrl* window )", "");
ENGINE_SCRIPT_STATIC_FUNCTION(
    GuiWindowCtrl, attach, *EngineAPI::scopeOf<GuiWindowCtrl>(), windowAttach,
    "void attach( GuiWindowCtrl* bottomWindow, GuiWindowCtrl* topWindow )",
    "Attach @a bottomWindow to @topWindow so that @a bottomWindow moves along with @a "
    "topWindow when it is dragged.\n\n@param bottomWindow \n@param topWindow ");
