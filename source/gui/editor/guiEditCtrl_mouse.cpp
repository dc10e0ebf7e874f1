// The GUI editor's mouse gestures: picking guides, handles and controls,
// moving, sizing, cloning and rubber-band selection, the right press that
// changes the add set, and the cursor shape.
#include <cmath>
#include <cstdint>
#include <vector>

#include "console/sim/simSet.h"
#include "gui/core/guiCanvas.h"
#include "gui/editor/guiEditCtrl.h"
#include "windowmanager/platformCursorController.h"

namespace
{
// Either of the two low modifier bits counts as Shift. The three masks 0x03, 0x0C and 0x30 share
// no bits, so the helpers can be combined freely, as in the Alt and Ctrl test of a rubber-band
// release.
bool shiftHeld(const GuiInputEvent& event)
{
    return (event.modifier & 0x03) != 0;
}
bool ctrlHeld(const GuiInputEvent& event)
{
    return (event.modifier & 0x0C) != 0;
}
bool altHeld(const GuiInputEvent& event)
{
    return (event.modifier & 0x30) != 0;
}

/// The value without its remainder by step (toward zero); 0 = no grid.
std::int32_t dropRemainder(std::int32_t value, std::int32_t step)
{
    // With step 8, 23 gives 16 and -23 gives -16, because the C++ remainder takes the sign of the
    // value. The zero test also prevents a division by zero on an axis without a grid.
    return step ? value - value % step : value;
}

/// One axis of a resize: the near edge moves (the far one staying put when
/// the minimum stops it), or else the far edge does.
void sizeAlongAxis(std::int32_t& position, std::int32_t& extent, std::int32_t delta, std::int32_t minimum,
                   bool nearEdge, bool farEdge)
{
    if (nearEdge)
    {
        // The far end is taken before anything moves, so that it can be restored when the minimum
        // applies. Position 10, extent 50, delta 45 and minimum 8 give an extent of 5, which
        // becomes 8 with position 52, and the far end stays at 60.
        const std::int32_t farEnd = position + extent;
        position += delta;
        extent -= delta;
        if (extent < minimum)
        {
            extent = minimum;
            position = farEnd - minimum;
        }
    }
    else if (farEdge)
        extent = std::max(extent + delta, minimum);
}

bool withinHandle(std::int32_t v, std::int32_t from, std::int32_t to)
{
    // Both ends are inclusive, so a band from x - 8 to x is nine units wide.
    return v >= from && v <= to;
}
} // namespace

void GuiEditCtrl::setSelectionHittable(bool hittable)
{
    // Callers turn this off just before a hit test and on again straight after, so that the test
    // finds what lies beneath or around the selection rather than the selected controls
    // themselves.
    for (GuiControl* control : mSelectedControls)
        control->setCanHit(hittable);
}

// Returns the sizing bits of the handle under p, or 0 when there is none, which callers use as
// "not on a handle". Both p and box must be in the same coordinates. The bands lie outside the box
// but include its edge, and have to be kept in step with where drawNuts paints the handles.
std::int32_t GuiEditCtrl::getSizingHitKnobs(const Point2I& p, const RectI& box)
{
    const std::int32_t x = box.point.x, y = box.point.y;
    const std::int32_t right = x + box.extent.x - 1, bottom = y + box.extent.y - 1;
    // Right and bottom are the last units inside the box. A box at (100, 50) sized 41 by 21 has
    // right 140, bottom 70 and middle (120, 60), so its left band is 92 to 100 and its centre band
    // 116 to 124.
    const std::int32_t midX = (x + right) >> 1, midY = (y + bottom) >> 1;
    const bool left = withinHandle(p.x, x - 8, x), centre = withinHandle(p.x, midX - 4, midX + 4),
               rightCol = withinHandle(p.x, right, right + 8);
    const bool top = withinHandle(p.y, y - 8, y), middle = withinHandle(p.y, midY - 4, midY + 4),
               bottomRow = withinHandle(p.y, bottom, bottom + 8);
    // The order settles overlaps on small boxes. For a box 5 wide at x 100, the centre band is 98
    // to 106: a point at 99 in the top row goes to the left corner, and one at 105 to the top edge
    // rather than the right corner.
    if (left && top)
        return SizingLeft | SizingTop;
    if (centre && top)
        return SizingTop;
    if (rightCol && top)
        return SizingRight | SizingTop;
    if (left && bottomRow)
        return SizingLeft | SizingBottom;
    if (centre && bottomRow)
        return SizingBottom;
    if (rightCol && bottomRow)
        return SizingRight | SizingBottom;
    if (left && middle)
        return SizingLeft;
    if (rightCol && middle)
        return SizingRight;
    return 0;
}

// ---- Press -------------------------------------------------------------------------------

void GuiEditCtrl::onMouseDown(const GuiInputEvent& event)
{
    // An inactive editor behaves like an ordinary control and starts no gesture.
    if (!mActive)
    {
        Parent::onMouseDown(event);
        return;
    }
    GuiControl* content = getContentControl();
    if (!content)
        return;
    pruneSelection();
    // Callbacks run during a gesture may delete this editor. The pointer then reads null, and it
    // is tested before members are touched again.
    SimObjectPtr<GuiEditCtrl> self(this);
    setFirstResponder();
    lockMouse();
    mLastMousePos = toEditorCoord(event.mousePoint);

    // Guides are tried before handles and controls, so a guide wins where they overlap. Holding
    // Shift skips them, which lets a press reach what lies under a guide.
    if (!shiftHeld(event))
    {
        bool grabbed = false;
        // Both axes are tried without stopping at the first match, so a press where two guides
        // cross picks up both and drags them together.
        for (std::int32_t axis = 0; axis < 2; ++axis)
        {
            const std::int32_t index = findGuide(axis, event.mousePoint, 1);
            if (index < 0)
                continue;
            setMouseMode(DragGuide);
            if (!self)
                return;
            mDragGuide[axis] = true;
            mDragGuideIndex[axis] = index;
            grabbed = true;
        }
        if (grabbed)
            return;
    }

    // The first selected control with a handle under the mouse decides the sizing mode, but the
    // drag then resizes the whole selection. Handles lie outside their control, so they must be
    // tried before the ordinary hit test.
    for (GuiControl* control : mSelectedControls)
    {
        mSizingMode = getSizingHitKnobs(mLastMousePos, editorRectOf(control));
        if (!mSizingMode)
            continue;
        setMouseMode(SizingSelection);
        if (!self)
            return;
        // Sizing measures its steps in canvas coordinates, unlike mLastMousePos, which is in
        // editor coordinates. The two must not be mixed.
        mLastDragPos = event.mousePoint;
        // Announced before the first change; onMouseUp sends the matching callOnPostEdit when the
        // sizing ends.
        callOnPreEdit(refreshSelectionSet());
        return;
    }

    GuiControl* addSet = getCurrentAddSet();
    GuiControl* hit = content->findHitControl(mLastMousePos, addSet ? addSet->getLayer() : -1);
    // The control under the mouse gets the first chance at the press. If its onMouseDownEditor
    // returns true, no selection or drag is started here.
    if (!hit || hit->onMouseDownEditor(event, getGlobalPosition()))
        return;

    if (shiftHeld(event))
    {
        startDragRectangle(event.mousePoint);
        mDragAddSelection = true;
        return;
    }
    // On a selected control, Ctrl deselects it, Alt prepares a clone drag, and a plain press moves
    // the whole selection without reducing it to this control.
    if (isSelected(hit))
    {
        if (ctrlHeld(event))
        {
            removeSelection(hit);
            if (self)
                setMouseMode(Selecting);
        }
        else if (altHeld(event))
            startDragClone(event.mousePoint);
        else
            startDragMove(event.mousePoint);
        return;
    }
    // The content is the background here, so a press on it starts a rubber band that replaces the
    // selection, unless Ctrl is held at release.
    if (hit == content)
    {
        startDragRectangle(event.mousePoint);
        mDragAddSelection = false;
        return;
    }
    // Held weakly because clearing the selection may lead to the control being deleted; the
    // reference then gives null instead of a dangling pointer.
    WeakRefPtr<GuiControl> held(hit);
    if (altHeld(event))
    {
        clearSelection();
        addSelection(held.getPointer());
        if (self)
            startDragClone(event.mousePoint);
    }
    else if (ctrlHeld(event))
        addSelection(hit);
    else
    {
        clearSelection();
        addSelection(held.getPointer());
        if (self)
            startDragMove(event.mousePoint);
    }
}

void GuiEditCtrl::startDragMove(const Point2I& canvasPoint)
{
    // True makes the move steps report themselves and makes the release send callOnPostEdit, to
    // match the callOnPreEdit below. A clone drag sets it to false.
    mDragMoveAnnounced = true;
    mDragBeginPoint = toEditorCoord(canvasPoint);
    // Start positions are matched to mSelectedControls by index, for the Shift lock in
    // onMouseDragged.
    mDragBeginPositions.clear();
    for (GuiControl* control : mSelectedControls)
        mDragBeginPositions.push_back(control->getPosition());
    setMouseMode(MovingSelection);
    callOnPreEdit(refreshSelectionSet());
}

void GuiEditCtrl::startDragRectangle(const Point2I& canvasPoint)
{
    // The anchor is the fixed corner of the rectangle. The opposite corner is mLastMousePos, which
    // onMouseDragged and onMouseUp update.
    mSelectionAnchor = toEditorCoord(canvasPoint);
    setMouseMode(DragSelecting);
}

void GuiEditCtrl::startDragClone(const Point2I& canvasPoint)
{
    // Only the press point is stored. The copies are made in onMouseDragged once the mouse has
    // travelled far enough, so an Alt click without a drag clones nothing.
    mDragBeginPoint = toEditorCoord(canvasPoint);
    setMouseMode(DragClone);
}

// ---- Drag --------------------------------------------------------------------------------

bool GuiEditCtrl::gestureTargets(GuiControl*& content, GuiControl*& addSet)
{
    content = getContentControl();
    if (!mActive || !content)
        return false;
    // Pruning comes before the gesture code walks mSelectedControls. It also means that the
    // selection may be shorter than it was at the previous mouse event.
    pruneSelection();
    addSet = getCurrentAddSet();
    return addSet != nullptr;
}

void GuiEditCtrl::onMouseDragged(const GuiInputEvent& event)
{
    GuiControl *content = nullptr, *addSet = nullptr;
    if (!gestureTargets(content, addSet))
        return;
    SimObjectPtr<GuiEditCtrl> self(this);
    const Point2I p = toEditorCoord(event.mousePoint);
    // Nothing under the mouse (the content itself cannot be hit): the drag
    // step does nothing, as a press there picks nothing.
    GuiControl* hit = content->findHitControl(p, addSet->getLayer());
    if (!hit || hit->onMouseDraggedEditor(event, getGlobalPosition()))
        return;

    if (mMouseMode == DragClone)
    {
        const std::int64_t dx = p.x - mDragBeginPoint.x, dy = p.y - mDragBeginPoint.y;
        // The distance is cut to a whole number before the test: an offset of (3, 2) is 3.6,
        // becomes 3 and still waits, while (3, 3) is 4.2, becomes 4 and starts the clone.
        const auto distance = static_cast<std::int64_t>(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
        if (distance < 4)
        {
            mLastMousePos = p;
            return;
        }
        cloneSelection();
        if (!self)
            return;
        // Going back to the press point makes the first move step cover the whole distance
        // travelled so far. The code falls through to the moving branch below, so the clones catch
        // up with the mouse in this same event.
        mLastMousePos = mDragBeginPoint;
        // The clones were already reported by callOnSelectionCloned, so their move sends neither
        // move callbacks nor a post-edit without its pre-edit.
        mDragMoveAnnounced = false;
        // The Shift lock of this move compares against where the clones stood.
        mDragBeginPositions.clear();
        for (GuiControl* control : mSelectedControls)
            mDragBeginPositions.push_back(control->getPosition());
        setMouseMode(MovingSelection);
        if (!self)
            return;
    }

    if (mMouseMode == DragGuide)
    {
        for (std::int32_t axis = 0; axis < 2; ++axis)
        {
            if (!mDragGuide[axis])
                continue;
            const std::int32_t extent = axis == 0 ? getExtent().x : getExtent().y;
            // The guide stays within 0 to extent - 1 of this editor. The inner max keeps the upper
            // bound from falling below 0 on an empty extent, which std::clamp does not allow.
            const std::int32_t v = std::clamp(axis == 0 ? p.x : p.y, 0, std::max(0, extent - 1));
            auto& list = mGuides[axis];
            // The index dates from the press, so it is checked against the current list before
            // use.
            if (mDragGuideIndex[axis] >= 0 && static_cast<std::size_t>(mDragGuideIndex[axis]) < list.size())
                list[static_cast<std::size_t>(mDragGuideIndex[axis])] = static_cast<std::uint32_t>(v);
        }
        return;
    }

    if (mMouseMode == SizingSelection)
    {
        // The mouse point is rounded, not the delta. With a grid of 8, moving from 104 to 111
        // still gives 104 and no step, and 112 then gives a step of 8.
        const Point2I m(dropRemainder(event.mousePoint.x, mGridSize.x),
                        dropRemainder(event.mousePoint.y, mGridSize.y));
        Point2I delta = m - mLastDragPos;
        // Sizing snaps only while Ctrl is held. Otherwise both flags are cleared, or onRender
        // would go on drawing the last snap line.
        if (ctrlHeld(event))
            doSnapping(event, getSelectionBounds(), delta);
        else
            mSnapped[0] = mSnapped[1] = false;
        // Alt turns the sizing into a move, limited to the axes the held handle controls. With the
        // left handle, a delta of (5, 3) becomes (5, 0), and the vertical snap mark is dropped
        // with it.
        if (altHeld(event))
        {
            if (!(mSizingMode & (SizingLeft | SizingRight)))
            {
                mSnapped[0] = false;
                delta.x = 0;
            }
            if (!(mSizingMode & (SizingTop | SizingBottom)))
            {
                mSnapped[1] = false;
                delta.y = 0;
            }
            moveSelectionBy(delta, true);
        }
        else
            resizeSelection(delta);
        // The rounded point is stored, so the next delta runs from one grid position to another.
        if (self)
            mLastDragPos = m;
        return;
    }

    if (mMouseMode == MovingSelection && !mSelectedControls.empty())
    {
        Point2I delta = p - mLastMousePos;
        doSnapping(event, getSelectionBounds(), delta);
        if (shiftHeld(event) && !altHeld(event))
        {
            // The press point is stored in editor coordinates; adding the editor's global position
            // makes it comparable with the event's canvas point.
            const Point2I start = mDragBeginPoint + getGlobalPosition();
            const Point2I d = event.mousePoint - start;
            // The shorter length bounds both lists, since the selection can lose members during
            // the drag.
            const std::size_t n = std::min(mSelectedControls.size(), mDragBeginPositions.size());
            // An axis stays locked while the mouse is within 9 units of the press on it. An offset
            // of (40, 6) puts each y back to its start and moves only in x; (5, 6) locks both axes
            // and returns the controls to where they began.
            if (d.y >= -9 && d.y <= 9)
            {
                for (std::size_t i = 0; i < n; ++i)
                    if (mSelectedControls[i]->getPosition().y != mDragBeginPositions[i].y)
                        (void)mSelectedControls[i]->setPosition(
                            Point2I(mSelectedControls[i]->getPosition().x, mDragBeginPositions[i].y));
                delta.y = 0;
            }
            if (d.x >= -9 && d.x <= 9)
            {
                for (std::size_t i = 0; i < n; ++i)
                    if (mSelectedControls[i]->getPosition().x != mDragBeginPositions[i].x)
                        (void)mSelectedControls[i]->setPosition(
                            Point2I(mDragBeginPositions[i].x, mSelectedControls[i]->getPosition().y));
                delta.x = 0;
            }
        }
        if (delta.x != 0 || delta.y != 0)
        {
            moveSelectionBy(delta, mDragMoveAnnounced);
            if (!self)
                return;
            // The move callback may have changed the selection, so it is pruned again before its
            // first element is used.
            pruneSelection();
        }

        if (!mSelectedControls.empty())
        {
            // Without this the hit test would find the dragged controls, which lie under the
            // mouse, and not the container below them.
            setSelectionHittable(false);
            GuiControl* target = content->findHitControl(p, addSet->getLayer());
            setSelectionHittable(true);
            // A control that cannot hold others passes the drop on to its nearest ancestor that
            // can. If there is none, target ends as null and the parent stays as it is.
            while (target && !target->isContainer())
                target = target->getParent();
            if (target && target != mSelectedControls[0]->getParent())
            {
                moveSelectionInto(target);
                if (!self)
                    return;
                setCurrentAddSet(target, false);
            }
        }
        // Advancing by the applied delta, not to p, keeps any withheld motion pending. With the
        // Shift lock holding y from 50 to 59, the stored y stays 50; at 60 the lock ends and the
        // delta is 10, so the selection catches up if snapping leaves it alone.
        mLastMousePos = mLastMousePos + delta;
        return;
    }

    // The remaining modes only record the position. For a rubber band this is what moves its free
    // corner.
    mLastMousePos = p;
}

// ---- Release -----------------------------------------------------------------------------

void GuiEditCtrl::onMouseUp(const GuiInputEvent& event)
{
    GuiControl *content = nullptr, *addSet = nullptr;
    if (!gestureTargets(content, addSet))
        return;
    SimObjectPtr<GuiEditCtrl> self(this);
    // A release over nothing still ends the gesture: stopping here would keep
    // the mouse locked and the mode held with no later release to end them.
    GuiControl* hit = content->findHitControl(mLastMousePos, addSet->getLayer());
    if (hit && hit->onMouseUpEditor(event, getGlobalPosition()))
        return;

    unlockMouse();
    mDragBeginPoint = Point2I(-1, -1);
    mDragBeginPositions.clear();
    mLastMousePos = toEditorCoord(event.mousePoint);

    if (mMouseMode == DragGuide)
    {
        const Point2I c = content->getGlobalPosition();
        const Point2I& size = content->getExtent();
        const Point2I& m = event.mousePoint;
        // The right and bottom limits are exclusive, and the test is in canvas coordinates.
        // Releasing a guide outside the content deletes it.
        const bool inside = m.x >= c.x && m.y >= c.y && m.x < c.x + size.x && m.y < c.y + size.y;
        for (std::int32_t axis = 0; axis < 2; ++axis)
        {
            auto& list = mGuides[axis];
            // Each axis erases from its own list, so removing one guide cannot shift the index
            // held for the other.
            if (mDragGuide[axis] && !inside && mDragGuideIndex[axis] >= 0 &&
                static_cast<std::size_t>(mDragGuideIndex[axis]) < list.size())
                list.erase(list.begin() + mDragGuideIndex[axis]);
        }
    }
    else if (mMouseMode == DragSelecting)
    {
        if (!ctrlHeld(event) && !mDragAddSelection)
            clearSelection();
        if (!self)
            return;
        // Taking the minimum and the absolute difference allows a drag in any direction. An anchor
        // of (30, 10) and a release at (10, 25) give origin (10, 10) and size 21 by 16, both
        // corner points included.
        const std::int32_t x0 = std::min(mSelectionAnchor.x, mLastMousePos.x);
        const std::int32_t y0 = std::min(mSelectionAnchor.y, mLastMousePos.y);
        const std::int32_t dx = std::abs(mSelectionAnchor.x - mLastMousePos.x);
        const std::int32_t dy = std::abs(mSelectionAnchor.y - mLastMousePos.y);
        const RectI rect(x0, y0, dx + 1, dy + 1);
        // Weak references, because a control found here may be deleted while earlier ones are
        // being added.
        std::vector<WeakRefPtr<GuiControl>> found;
        setSelectionHittable(false);
        // A rectangle that moved less than 2 units on both axes is treated as a click and picks at
        // most one control.
        if (dx >= 2 || dy >= 2)
        {
            std::uint32_t flags = 0;
            if (mFullBoxSelection)
                flags |= HitFullBoxOnly;
            if (altHeld(event) && ctrlHeld(event))
                flags |= HitParentPreventsChildHit;
            // This flag needs Alt up and the previous one needs Alt down, so the two are never
            // passed together.
            if (!altHeld(event))
                flags |= HitAddParentHits;
            Vector<GuiControl*> hits;
            content->findHitControls(rect, hits, flags, -1, 0);
            for (GuiControl* control : hits)
                found.emplace_back(control);
        }
        else if (GuiControl* one = content->findHitControl(rect.point, -1))
            found.emplace_back(one);
        setSelectionHittable(true);
        for (auto& control : found)
            addSelection(control.getPointer());
    }
    else if (hit == content && mMouseMode == Selecting && mCurrentAddSet)
    {
        clearSelection();
        mCurrentAddSet = nullptr;
    }
    if (!self)
        return;

    // Closes the edit opened by callOnPreEdit at the press. A clone move opened none and is left
    // out.
    if (mMouseMode == SizingSelection || (mMouseMode == MovingSelection && mDragMoveAnnounced))
        callOnPostEdit(refreshSelectionSet());
    if (!self)
        return;
    setFirstResponder();
    setMouseMode(Selecting);
    if (!self)
        return;
    // The gesture state is cleared last because the branches above still read it, and only after
    // the self test, since these are members.
    mSizingMode = 0;
    mSnapped[0] = mSnapped[1] = false;
    mSnapTarget[0] = mSnapTarget[1] = nullptr;
    mDragGuide[0] = mDragGuide[1] = false;
}

// ---- Right press -------------------------------------------------------------------------

void GuiEditCtrl::onRightMouseDown(const GuiInputEvent& event)
{
    GuiControl* content = getContentControl();
    if (!mActive || !content)
        return;
    setFirstResponder();
    GuiControl* hit = content->findHitControl(toEditorCoord(event.mousePoint), getLayer() - 1);
    if (!hit)
        return;
    WeakRefPtr<GuiControl> held(hit);
    // The field is compared as well as the getter's result. Only a hit that matches neither clears
    // the selection and becomes the add set.
    if (hit != getCurrentAddSet() && hit != mCurrentAddSet.getPointer())
    {
        clearSelection();
        mCurrentAddSet = held.getPointer();
    }
    // When the hit control is now the add set and is not the content, its parent takes over as add
    // set and the control itself is selected. The weak reference is tested first because
    // clearSelection ran above.
    if (held && held.getPointer() == getCurrentAddSet() && held.getPointer() != getContentControl())
    {
        GuiControl* parent = held->getParent();
        if (parent != mCurrentAddSet.getPointer())
        {
            clearSelection();
            mCurrentAddSet = parent;
        }
        clearSelection();
        addSelection(held.getPointer());
    }
    if (!held)
        return;
    GuiInputEvent copy = event;
    copy.mousePoint = mLastMousePos;
    held->onRightMouseDownEditor(copy, getGlobalPosition());
}

// ---- Operations on the selection ------------------------------------------------------------

void GuiEditCtrl::cloneSelection()
{
    // The copies are gathered first and selected afterwards, so the selection is not changed while
    // it is being walked.
    std::vector<WeakRefPtr<GuiControl>> clones;
    for (GuiControl* control : mSelectedControls)
    {
        // A control whose parent is also selected is left to the parent's deep clone; cloning it
        // separately would duplicate it.
        if (control->getParent() && isSelected(control->getParent()))
            continue;
        if (auto* copy = dynamic_cast<GuiControl*>(control->deepClone()))
            clones.emplace_back(copy);
    }
    // The copies replace the originals as the selection, so the drag that follows moves the copies
    // and leaves the originals in place.
    clearSelection();
    for (auto& clone : clones)
        addSelection(clone.getPointer());
    callOnSelectionCloned(refreshSelectionSet());
}

void GuiEditCtrl::moveSelectionBy(const Point2I& delta, bool announce)
{
    // A control inside a selected ancestor is carried along by it. Moving both by 5 would shift
    // the inner one by 10 on screen.
    for (GuiControl* control : mSelectedControls)
        if (!control->isLocked() && !selectionHasSelectedAncestor(control))
            (void)control->setPosition(control->getPosition() + delta);
    // One callback is sent per step, naming the first selected control even when several moved.
    if (announce && !mSelectedControls.empty())
        callOnSelectionMoved(mSelectedControls[0]);
}

void GuiEditCtrl::resizeSelection(const Point2I& delta)
{
    for (GuiControl* control : mSelectedControls)
    {
        if (control->isLocked())
            continue;
        const Point2I minimum = control->getMinExtent();
        // These are working copies that sizeAlongAxis edits in place. An axis without a sizing bit
        // comes back unchanged, and resize receives both axes at once.
        Point2I position = control->getPosition();
        Point2I extent = control->getExtent();
        sizeAlongAxis(position.x, extent.x, delta.x, minimum.x, mSizingMode & SizingLeft,
                      mSizingMode & SizingRight);
        sizeAlongAxis(position.y, extent.y, delta.y, minimum.y, mSizingMode & SizingTop,
                      mSizingMode & SizingBottom);
        (void)control->resize(position, extent);
    }
    if (mSelectedControls.size() == 1)
        callOnSelectionResized(mSelectedControls[0]);
}

void GuiEditCtrl::moveSelectionInto(GuiControl* container)
{
    for (GuiControl* control : mSelectedControls)
    {
        // Besides controls already in place, locked ones and those carried by an ancestor, this
        // skips the container itself and any control that holds it, since reparenting those would
        // make a loop in the tree.
        if (control->getParent() == container || control->isLocked() ||
            selectionHasSelectedAncestor(control) || control == container ||
            control->controlIsChild(container))
            continue;
        // Read before addObject, because the global position depends on the parent. A control at
        // global (120, 80) put into a container at (100, 50) gets position (20, 30) and does not
        // jump on screen.
        const Point2I global = control->getGlobalPosition();
        container->addObject(control);
        (void)control->setPosition(global - container->getGlobalPosition());
    }
    callOnHierarchyChanged();
}

// ---- Cursor ------------------------------------------------------------------------------

void GuiEditCtrl::chooseCursor(GuiCursor*& cursor, bool& showCursor, const GuiInputEvent& lastEvent)
{
    GuiCanvas* root = getRoot();
    if (!root)
        return;
    showCursor = false;
    cursor = nullptr;
    pruneSelection();
    std::int32_t shape = PlatformCursorController::curArrow;
    if (mSelectedControls.size() == 1)
    {
        // During sizing the grabbed handle decides the shape, so the cursor does not flicker when
        // the mouse leaves the handle. Otherwise the handle under the mouse is looked up.
        const std::int32_t handle =
            mMouseMode == SizingSelection
                ? mSizingMode
                : getSizingHitKnobs(toEditorCoord(lastEvent.mousePoint), editorRectOf(mSelectedControls[0]));
        switch (handle)
        {
        case SizingLeft | SizingTop:
        case SizingRight | SizingBottom:
            shape = PlatformCursorController::curResizeNWSE;
            break;
        case SizingRight | SizingTop:
        case SizingLeft | SizingBottom:
            shape = PlatformCursorController::curResizeNESW;
            break;
        case SizingLeft:
        case SizingRight:
            shape = PlatformCursorController::curResizeVert;
            break;
        case SizingTop:
        case SizingBottom:
            shape = PlatformCursorController::curResizeHorz;
            break;
        default:
            break;
        }
    }
    // Checked last so that a move overrides a handle that happens to be under the mouse.
    if (mMouseMode == MovingSelection)
        shape = PlatformCursorController::curResizeAll;
    // The platform cursor is only set when the shape differs from the one already pushed.
    if (shape != root->getPushedCursor())
        root->setPlatformCursor(shape);
}
