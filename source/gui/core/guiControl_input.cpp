// GuiControl hit testing, the default input handlers, the mouse lock and the
// base control's part in choosing the cursor.
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"

namespace
{
// The comparisons are strict, so rectangles that only share an edge do not overlap: one covering x
// 0 to 10 and one starting at 10 fail on 10 < 10. A rectangle of zero size still counts when it
// lies strictly inside the other.
bool guiRectsOverlap(const RectI& a, const RectI& b)
{
    return a.point.x < b.point.x + b.extent.x && b.point.x < a.point.x + a.extent.x &&
           a.point.y < b.point.y + b.extent.y && b.point.y < a.point.y + a.extent.y;
}

// A control without a profile has no look and is never hit. The canvas draws
// nothing of its own and may have registered before any profile existed; it
// is the root of every hit test all the same.
bool guiTakesPartInHits(const GuiControl* control)
{
    return control->getControlProfile() || dynamic_cast<const GuiCanvas*>(control);
}
} // namespace

// The left and top edges belong to the control, the right and bottom ones do not, so neighbours
// that touch never both claim a point. A control with zero width or height contains nothing.
bool GuiControl::pointInControl(const Point2I& parentPoint)
{
    const std::int32_t x = parentPoint.x - mBounds.point.x;
    const std::int32_t y = parentPoint.y - mBounds.point.y;
    return x >= 0 && y >= 0 && x < mBounds.extent.x && y < mBounds.extent.y;
}

bool GuiControl::absPointInControl(const Point2I& canvasPoint)
{
    const Point2I global = getGlobalPosition();
    const std::int32_t x = canvasPoint.x - global.x;
    const std::int32_t y = canvasPoint.y - global.y;
    return x >= 0 && y >= 0 && x < mBounds.extent.x && y < mBounds.extent.y;
}

// Searches depth first for the control that should get an event at a point in this control's
// space. The caller has to check the point against this control's own bounds; only the children's
// are tested here.
GuiControl* GuiControl::findHitControl(const Point2I& point, std::int32_t initialLayer,
                                       std::uint32_t eventMask)
{
    if (!guiTakesPartInHits(this))
        return nullptr;
    // Later children lie on top, so they are tried first. The test comes before the decrement,
    // which keeps the unsigned index from wrapping and skips the loop when there are no children.
    for (std::uint32_t i = size(); i-- > 0;)
    {
        auto* child = dynamic_cast<GuiControl*>(at(i));
        // The layer limit applies to direct children only, because the recursive call passes -1,
        // which turns it off.
        if (!child || (initialLayer >= 0 && child->mLayer > initialLayer) || !child->mVisible ||
            !child->mCanHit || !child->pointInControl(point))
            continue;
        // Moves the point into the child's space: for a child at (20, 10) the point (50, 40)
        // becomes (30, 30).
        GuiControl* hit = child->findHitControl(point - child->mBounds.point, -1, eventMask);
        // A control that is not modal, or that ignores the event, lets the
        // event fall through to the controls below it.
        if (hit && hit->mProfile && hit->mProfile->mModal && (hit->mIgnoreMask & eventMask) == 0)
            return hit;
    }
    return mCanHit ? this : nullptr;
}

// Appends the controls a rectangle touches, descendants before their parents. The rectangle is in
// this control's space, and depth is 0 only for the control where the search starts.
bool GuiControl::findHitControls(const RectI& rect, Vector<GuiControl*>& hits, std::uint32_t flags,
                                 std::int32_t initialLayer, std::uint32_t depth)
{
    if (!mVisible || !guiTakesPartInHits(this))
        return false;
    if (!mCanHit && (flags & HitNoNonHitTestable))
        return false;

    bool hit = mCanHit;
    // The whole control has to lie within the rectangle. For a control of 100 by 50, a rectangle
    // at (-5, -5) sized 110 by 60 reaches (105, 55) and passes; one starting at x 10 fails.
    if (flags & HitFullBoxOnly)
        hit = rect.point.x <= 0 && rect.point.y <= 0 && mBounds.extent.x <= rect.point.x + rect.extent.x &&
              mBounds.extent.y <= rect.point.y + rect.extent.y;

    // A hit control hides its children from the search. The starting control is exempt through its
    // depth of 0, otherwise it would end the search at once.
    if (hit && (flags & HitParentPreventsChildHit) && depth != 0)
    {
        hits.push_back(this);
        return true;
    }

    bool found = false;
    for (std::uint32_t i = size(); i-- > 0;)
    {
        auto* child = dynamic_cast<GuiControl*>(at(i));
        if (!child || (initialLayer >= 0 && child->mLayer > initialLayer) ||
            !guiRectsOverlap(rect, child->mBounds))
            continue;
        const RectI childRect(rect.point - child->mBounds.point, rect.extent);
        if (child->findHitControls(childRect, hits, flags, -1, depth + 1))
            found = true;
    }

    // Once a descendant is in the list, this control is left out unless HitAddParentHits asks for
    // it.
    if (found && !(flags & HitAddParentHits))
        return true;
    if (hit)
    {
        hits.push_back(this);
        return true;
    }
    return found;
}

void GuiControl::onMouseDown(const GuiInputEvent&)
{
    if (mVisible && mAwake)
        (void)execCommand();
}

// Each visible, awake control hands the move to its parent; a hidden or sleeping one ends the
// climb.
void GuiControl::onMouseMove(const GuiInputEvent& event)
{
    if (!mVisible || !mAwake)
        return;
    if (GuiControl* parent = getParent())
        parent->onMouseMove(event);
}

// A hidden or sleeping control answers true, so the event counts as handled and goes no further.
// Otherwise the parents decide, and the top of the tree answers false.
bool GuiControl::onMouseWheelUp(const GuiInputEvent& event)
{
    if (!mVisible || !mAwake)
        return true;
    GuiControl* parent = getParent();
    return parent && parent->onMouseWheelUp(event);
}

bool GuiControl::onMouseWheelDown(const GuiInputEvent& event)
{
    if (!mVisible || !mAwake)
        return true;
    GuiControl* parent = getParent();
    return parent && parent->onMouseWheelDown(event);
}

bool GuiControl::onGamepadAxisUp(const GuiInputEvent& event)
{
    GuiControl* parent = getParent();
    return parent && parent->onGamepadAxisUp(event);
}

bool GuiControl::onGamepadAxisDown(const GuiInputEvent& event)
{
    GuiControl* parent = getParent();
    return parent && parent->onGamepadAxisDown(event);
}

bool GuiControl::onGamepadAxisLeft(const GuiInputEvent& event)
{
    GuiControl* parent = getParent();
    return parent && parent->onGamepadAxisLeft(event);
}

bool GuiControl::onGamepadAxisRight(const GuiInputEvent& event)
{
    GuiControl* parent = getParent();
    return parent && parent->onGamepadAxisRight(event);
}

bool GuiControl::onGamepadTrigger(const GuiInputEvent& event)
{
    GuiControl* parent = getParent();
    return parent && parent->onGamepadTrigger(event);
}

// The base control handles no keys: the event climbs until an ancestor's override answers, or
// comes back false when the parents run out.
bool GuiControl::onKeyDown(const GuiInputEvent& event)
{
    GuiControl* parent = getParent();
    return parent && parent->onKeyDown(event);
}

bool GuiControl::onKeyUp(const GuiInputEvent& event)
{
    GuiControl* parent = getParent();
    return parent && parent->onKeyUp(event);
}

void GuiControl::lockMouse()
{
    if (GuiCanvas* root = getRoot())
        root->lockMouse(this);
}

// Locks the mouse to another control through this control's canvas, so this one has to be on a
// canvas, or nothing happens.
void GuiControl::lockMouseFor(GuiControl* control)
{
    if (GuiCanvas* root = getRoot())
        root->lockMouse(control);
}

void GuiControl::unlockMouse()
{
    if (GuiCanvas* root = getRoot())
        root->unlockMouse(this);
}

bool GuiControl::isMouseLocked() const
{
    const GuiCanvas* root = getRoot();
    return root && root->getMouseLockControl() == this;
}

void GuiControl::getScrollStep(std::int32_t& rowHeight, std::int32_t& columnWidth)
{
    rowHeight = 30;
    columnWidth = 30;
}

// Neither reference is written, so the caller's cursor and flag stay as they were. Only a shape
// pushed earlier is dealt with here.
void GuiControl::chooseCursor(GuiCursor*&, bool&, const GuiInputEvent&)
{
    GuiCanvas* root = getRoot();
    // A control that holds the mouse lock keeps the pushed shape, so it does not change in the
    // middle of a drag. A record of -1 or above 100 is left alone too.
    if (!root || root->getPushedCursor() == -1 || isMouseLocked() || root->getPushedCursor() > 100)
        return;
    // The canvas's platform window pops the shape a control pushed, so the
    // pointer goes back to the window's own; a canvas without a window only
    // forgets the record.
    root->dropPlatformCursor();
}
