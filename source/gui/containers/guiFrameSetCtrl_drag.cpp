// The frame set's mouse: the border under the pointer, the resize cursors,
// and dragging borders within the frames' minimum extents.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "gui/core/guiCanvas.h"
#include "gui/core/guiGeometry.h"
#include "windowmanager/platformCursorController.h"
#include "gui/containers/guiFrameSetCtrl.h"

// Finds the border under the pointer, shows a matching cursor and moves column or row offsets
// while the user drags. A press stores the border's region, its indices and the grab offset, then
// locks the mouse. Each drag event uses that stored state: it asks whether a pinned frame forbids
// the move, clamps the new offset between its neighbours and lays the frames out again. Release,
// or a refusal, resets the region to NoHit, which makes further drag events do nothing. Border k
// lies between frames k - 1 and k, so index 0 is no border and -1 means none.
GuiFrameSetCtrl::Hit GuiFrameSetCtrl::hitTest(const Point2I& point) const
{
    // The hit zone is exactly the strip before each offset after the first.
    const std::int64_t bw = mDefaults.borderWidth;
    const Point2I& extent = getExtent();
    Hit hit;
    // With a border width of 4 and offsets {0, 100}, positions 96 to 99 hit border 1, while 95 and
    // 100 miss. Where strips overlap, the lowest index wins.
    const auto first = [bw](const Vector<std::int32_t>& offsets, std::int32_t along, std::int32_t across,
                            std::int32_t acrossLength) -> std::int32_t
    {
        // A point level with a strip but outside the control on the other axis is no hit.
        if (across < 0 || across >= acrossLength)
            return -1;
        for (std::uint32_t k = 1; k < offsets.size(); ++k)
            if (offsets[k] - bw <= along && along < offsets[k])
                return static_cast<std::int32_t>(k);
        return -1;
    };
    hit.column = first(mColumnOffsets, point.x, point.y, extent.y);
    hit.row = first(mRowOffsets, point.y, point.x, extent.x);
    if (hit.column >= 0 && hit.row >= 0)
        hit.region = Crossing;
    else if (hit.column >= 0)
        hit.region = ColumnBorder;
    else if (hit.row >= 0)
        hit.region = RowBorder;
    return hit;
}

// Sets the shape on the canvas directly and leaves both reference arguments untouched.
void GuiFrameSetCtrl::chooseCursor(GuiCursor*&, bool&, const GuiInputEvent& lastEvent)
{
    GuiCanvas* root = getRoot();
    if (!root)
        return;
    // Disabled or pinned borders still show that they are borders.
    switch (hitTest(toLocalCoord(lastEvent.mousePoint)).region)
    {
    // A column border, which moves sideways, takes the Vert shape, and a row border takes Horz.
    case ColumnBorder:
        root->setPlatformCursor(PlatformCursorController::curResizeVert);
        break;
    case RowBorder:
        root->setPlatformCursor(PlatformCursorController::curResizeHorz);
        break;
    case Crossing:
        root->setPlatformCursor(PlatformCursorController::curResizeAll);
        break;
    case NoHit:
        root->dropPlatformCursor();
        break;
    }
}

void GuiFrameSetCtrl::onMouseDown(const GuiInputEvent& event)
{
    if (mDefaults.borderEnable == AlwaysOff || mDefaults.borderMovable == AlwaysOff)
        return;
    const Point2I local = toLocalCoord(event.mousePoint);
    const Hit hit = hitTest(local);
    // Stored on a miss too, so the drag and release handlers find NoHit instead of an earlier
    // border.
    mHitColumn = hit.column;
    mHitRow = hit.row;
    mHitRegion = hit.region;
    if (hit.region == NoHit)
        return;
    // Negative, as the strip ends before its offset: a press at 97 on offset 100 stores -3, and a
    // pointer at 120 then asks for 123. Without it the border would jump to the pointer.
    if (hit.column >= 0)
        mGrabOffset.x = local.x - mColumnOffsets[static_cast<std::uint32_t>(hit.column)];
    if (hit.row >= 0)
        mGrabOffset.y = local.y - mRowOffsets[static_cast<std::uint32_t>(hit.row)];
    lockMouse();
    setFirstResponder();
    invalidate();
}

bool GuiFrameSetCtrl::checkMovable()
{
    const std::int32_t rows = static_cast<std::int32_t>(mRowOffsets.size());
    bool movable = true;
    walkFrames(
        [&](std::uint32_t position, GuiControl*, std::int32_t r, std::int32_t c)
        {
            // Children come in frame order, so the first one out of sight ends the walk.
            if (r >= rows)
                return false;
            const FrameDetail* detail =
                position < mFrameDetails.size() ? mFrameDetails[position].get() : nullptr;
            if (!detail || detail->borderMovable != AlwaysOff)
                return true;
            // Border 2 touches the frames of columns 1 and 2, in whichever row they are.
            const bool besideColumn = mHitColumn >= 0 && (c == mHitColumn - 1 || c == mHitColumn);
            const bool besideRow = mHitRow >= 0 && (r == mHitRow - 1 || r == mHitRow);
            switch (mHitRegion)
            {
            case ColumnBorder:
                // A later frame cannot undo a refusal, because returning false stops the walk.
                movable = !besideColumn;
                break;
            case RowBorder:
                movable = !besideRow;
                break;
            case Crossing:
                if (besideColumn && besideRow)
                    movable = false;
                else if (besideColumn)
                {
                    // The change lasts for the rest of the drag: later frames, and later drag
                    // events, are judged by the row border alone.
                    mHitRegion = RowBorder;
                    mHitColumn = -1;
                }
                else if (besideRow)
                {
                    mHitRegion = ColumnBorder;
                    mHitRow = -1;
                }
                break;
            case NoHit:
                break;
            }
            return movable;
        });
    return movable;
}

void GuiFrameSetCtrl::dragLimits(const Vector<std::int32_t>& offsets, std::int32_t k, std::int32_t length,
                                 bool columns, std::int64_t& lo, std::int64_t& hi)
{
    const std::int64_t bw = mDefaults.borderWidth;
    const std::int32_t count = static_cast<std::int32_t>(offsets.size());
    // With offsets {0, 100, 200}, width 4 and length 300, border 1 starts with limits 4 and 196.
    // Minimum extents of 64 on both sides narrow them to 68 and 132.
    const std::int64_t lo0 = k > 1 ? offsets[static_cast<std::uint32_t>(k - 1)] + bw : bw;
    const std::int64_t hi0 =
        k < count - 1 ? offsets[static_cast<std::uint32_t>(k + 1)] - bw : std::int64_t{length};
    lo = lo0;
    hi = hi0;
    const std::size_t columnCount = mColumnOffsets.size(), rowCount = mRowOffsets.size();
    // Every frame on either side, through every row (or column); a frame
    // without a detail sets no limit.
    const std::size_t across = columns ? rowCount : columnCount;
    for (std::size_t j = 0; j < across; ++j)
    {
        const auto detailAt = [&](std::int32_t i) -> const FrameDetail*
        {
            // Details are stored row by row: with three columns, row 1 and column 2 give position
            // 5 on either axis.
            const std::size_t position = columns ? j * columnCount + static_cast<std::size_t>(i)
                                                 : static_cast<std::size_t>(i) * columnCount + j;
            return position < mFrameDetails.size() ? mFrameDetails[position].get() : nullptr;
        };
        if (const FrameDetail* before = detailAt(k - 1))
            lo = std::max(lo, lo0 + (columns ? before->minExtent.x : before->minExtent.y));
        if (const FrameDetail* after = detailAt(k))
            hi = std::min(hi, hi0 - (columns ? after->minExtent.x : after->minExtent.y));
    }
}

void GuiFrameSetCtrl::endDrag()
{
    mHitRegion = NoHit;
    mHitColumn = -1;
    mHitRow = -1;
    unlockMouse();
    invalidate();
}

void GuiFrameSetCtrl::onMouseDragged(const GuiInputEvent& event)
{
    if (mHitRegion == NoHit)
        return;
    // Has to come before the region tests below, since it may turn a crossing into a single
    // border.
    if (!checkMovable())
    {
        endDrag();
        return;
    }
    const Point2I local = toLocalCoord(event.mousePoint);
    const auto follow = [&](Vector<std::int32_t>& offsets, std::int32_t k, std::int32_t length, bool columns,
                            std::int32_t pointer, std::int32_t grab)
    {
        // The index dates from the press, and the offsets may have become fewer since then.
        if (k < 1 || static_cast<std::uint32_t>(k) >= offsets.size())
            return;
        std::int64_t lo = 0, hi = 0;
        dragLimits(offsets, k, length, columns, lo, hi);
        const std::int64_t wanted = std::int64_t{pointer} - grab;
        // When the limits cross, the upper one wins.
        const std::int64_t at = std::min(std::max(wanted, lo), hi);
        offsets[static_cast<std::uint32_t>(k)] = guiFitCoordinate(at);
    };
    if (mHitRegion == ColumnBorder || mHitRegion == Crossing)
        follow(mColumnOffsets, mHitColumn, getExtent().x, true, local.x, mGrabOffset.x);
    if (mHitRegion == RowBorder || mHitRegion == Crossing)
        follow(mRowOffsets, mHitRow, getExtent().y, false, local.y, mGrabOffset.y);
    computeSizes(false);
}

// A release with no drag under way leaves the mouse lock alone.
void GuiFrameSetCtrl::onMouseUp(const GuiInputEvent&)
{
    if (mHitRegion != NoHit)
        endDrag();
}
