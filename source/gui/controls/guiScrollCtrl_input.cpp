// The scroll container's pointer, key and wheel handling, its per-frame
// auto-repeat and wheel animation, and the drawing of its skinned bars.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "platform/platformTime.h"

namespace
{
// Turns presses, drags, keys and wheel turns into scroll positions, and draws the bars from the
// same arrow and thumb geometry that hit testing reads. A press is resolved by hitRegionAt into
// mHitRegion, which then steers later drags, the auto-repeat in beforeRender and the choice of
// pressed artwork until the release resets it. Drags and keys move the content at once, while the
// wheel sets mScrollTarget and beforeRender walks the offset towards it frame by frame. New scroll
// positions are worked out in 64 bits and cut back by fitInput, so extreme input saturates instead
// of overflowing.
constexpr std::uint32_t kKeyPageDown = 11;
constexpr std::uint32_t kKeyPageUp = 12;
constexpr std::uint32_t kKeyLeft = 15;
constexpr std::uint32_t kKeyUp = 16;
constexpr std::uint32_t kKeyRight = 17;
constexpr std::uint32_t kKeyDown = 18;
// A mask of two bits; onMouseDownEditor accepts the event when either one is set.
constexpr std::uint8_t kAltKeys = 0x30;

std::int32_t scrollNow()
{
    return static_cast<std::int32_t>(Platform::getVirtualMilliseconds());
}

// The rectangle is half open: one at 10 with extent 5 holds 10 to 14, so two rectangles that touch
// never both claim a pixel. The far edge is summed in 64 bits because point plus extent could
// overflow 32.
bool scrollInside(const RectI& r, const Point2I& p)
{
    return p.x >= r.point.x && p.y >= r.point.y && std::int64_t{p.x} < std::int64_t{r.point.x} + r.extent.x &&
           std::int64_t{p.y} < std::int64_t{r.point.y} + r.extent.y;
}

std::int32_t fitInput(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The content position for a thumb start along a track; nothing to move
// when the track leaves the thumb no room.
bool thumbToContent(std::int32_t start, std::int32_t trackStart, std::int32_t trackLength,
                    std::int32_t thumbLength, std::int32_t bounds, std::int32_t content, std::int32_t& position)
{
    // Room is the distance the thumb can travel. With a track of 100 starting at 20, a thumb of
    // 20, bounds of 500 and content of 100, room is 80, and a start of 60 gives 40 * 400 / 80 =
    // 200. The product is formed before the division to keep precision, hence the 64 bits. On
    // false, position is left untouched.
    const std::int64_t room = std::int64_t{trackLength} - thumbLength;
    if (room <= 0)
        return false;
    position = fitInput((std::int64_t{start} - trackStart) * (std::int64_t{bounds} - content) / room);
    return true;
}
} // namespace

// Sorts a local point into an arrow, a page area or a thumb, trying the vertical bar first. A bar
// that is hidden or inactive yields no region, so a press on it ends as None.
GuiScrollCtrl::ScrollRegion GuiScrollCtrl::hitRegionAt(const Point2I& p) const
{
    if (mVBarActive && mVBarShown)
    {
        if (scrollInside(mUpArrowRect, p))
            return UpArrow;
        if (scrollInside(mDownArrowRect, p))
            return DownArrow;
        if (scrollInside(mVTrackRect, p))
        {
            // The thumb splits the track in two. With a thumb start of 40 and length of 20, y 39
            // is UpPage, 40 to 59 is VertThumb and 60 onwards is DownPage.
            if (p.y < mVThumbStart)
                return UpPage;
            if (std::int64_t{p.y} < std::int64_t{mVThumbStart} + mVThumbLength)
                return VertThumb;
            return DownPage;
        }
    }
    if (mHBarActive && mHBarShown)
    {
        if (scrollInside(mLeftArrowRect, p))
            return LeftArrow;
        if (scrollInside(mRightArrowRect, p))
            return RightArrow;
        if (scrollInside(mHTrackRect, p))
        {
            if (p.x < mHThumbStart)
                return LeftPage;
            if (std::int64_t{p.x} < std::int64_t{mHThumbStart} + mHThumbLength)
                return HorizThumb;
            return RightPage;
        }
    }
    return None;
}

GuiControl* GuiScrollCtrl::findHitControl(const Point2I& point, std::int32_t initialLayer, std::uint32_t eventMask)
{
    // The border and any shown bar belong to this control, so children that extend beneath them
    // get no events there. With a width of 200, a border of 1 and a bar of 16, x values from 183
    // up stay here.
    const std::int32_t b = mProfile ? mProfile->mBorderThickness : 0;
    if (point.x < b || point.y < b || point.x >= mBounds.extent.x - b - (mVBarShown ? mBarThickness : 0) ||
        point.y >= mBounds.extent.y - b - (mHBarShown ? mBarThickness : 0))
        return this;
    return Parent::findHitControl(point, initialLayer, eventMask);
}

// Shared start of a press for the normal and the editor handler. It records the region, takes the
// first step at once and, for a thumb, stores what onMouseDragged needs.
void GuiScrollCtrl::pressRegion(const Point2I& local)
{
    invalidate();
    mHitRegion = hitRegionAt(local);
    // The repeat clock is set half a second ahead, so beforeRender sees a negative wait until
    // then. An arrow thus repeats for the first time more than 520 ms after the press, a page area
    // after more than 700 ms.
    mLastRepeatTime = fitInput(std::int64_t{scrollNow()} + 500);
    stepByRegion(mHitRegion);
    if (mHitRegion == VertThumb)
    {
        // The distance from the thumb's start to the pointer keeps the grabbed pixel under the
        // pointer during the drag. mDragAnchor remembers the scroll offset to return to when the
        // pointer strays too far from the track.
        mThumbGrabOffset = local.y - mVThumbStart;
        mDragAnchor = mScrollOffset;
    }
    else if (mHitRegion == HorizThumb)
    {
        mThumbGrabOffset = local.x - mHThumbStart;
        mDragAnchor = mScrollOffset;
    }
}

void GuiScrollCtrl::onMouseDown(const GuiInputEvent& event)
{
    // With mPassEvents set the parent gets the event instead, and neither the lock nor the pressed
    // state is touched here. onMouseUp makes the same test, so lock and unlock stay paired as long
    // as the flag doesn't change in mid-press.
    if (mPassEvents)
    {
        if (GuiControl* parent = getParent())
            parent->onMouseDown(event);
        return;
    }
    lockMouse();
    mPressed = true;
    pressRegion(toLocalCoord(event.mousePoint));
}

// Takes the press only with a modifier from kAltKeys held and a bar part under the pointer;
// otherwise false leaves the event to the caller. It neither locks the mouse nor sets mPressed.
bool GuiScrollCtrl::onMouseDownEditor(const GuiInputEvent& event, const Point2I&)
{
    if (!(event.modifier & kAltKeys))
        return false;
    const Point2I local = toLocalCoord(event.mousePoint);
    if (hitRegionAt(local) == None)
        return false;
    pressRegion(local);
    return true;
}

void GuiScrollCtrl::onMouseUp(const GuiInputEvent& event)
{
    if (mPassEvents)
    {
        if (GuiControl* parent = getParent())
            parent->onMouseUp(event);
        return;
    }
    unlockMouse();
    invalidate();
    mHitRegion = None;
    mPressed = false;
}

void GuiScrollCtrl::onMouseDragged(const GuiInputEvent& event)
{
    const Point2I p = toLocalCoord(event.mousePoint);
    invalidate();
    if (mHitRegion != VertThumb && mHitRegion != HorizThumb)
    {
        // For arrows and page areas, mPressed follows whether the pointer is still over the
        // pressed region. Sliding off pauses the repeat and the pressed look, and sliding back
        // resumes both.
        mPressed = hitRegionAt(p) == mHitRegion;
        return;
    }
    const RectI& track = mHitRegion == VertThumb ? mVTrackRect : mHTrackRect;
    // The pointer may leave the track by mDragTolerance pixels on any side. Beyond that the
    // content jumps back to where it stood at the press, though the drag goes on and takes hold
    // again once the pointer returns.
    const std::int64_t tol = mDragTolerance;
    const bool near = p.x >= track.point.x - tol && p.x <= std::int64_t{track.point.x} + track.extent.x - 1 + tol &&
                      p.y >= track.point.y - tol && p.y <= std::int64_t{track.point.y} + track.extent.y - 1 + tol;
    if (!near)
    {
        setScrollPosition(mDragAnchor.x, mDragAnchor.y);
        return;
    }
    std::int32_t position = 0;
    if (mHitRegion == VertThumb)
    {
        const std::int32_t start = fitInput(std::int64_t{p.y} - mThumbGrabOffset);
        // An unmoved thumb is left alone. Several content positions can share one thumb pixel, so
        // converting back would shift the content without any movement of the pointer.
        if (start == mVThumbStart ||
            !thumbToContent(start, mVTrackRect.point.y, mVTrackRect.extent.y, mVThumbLength, mChildBoundsSize.y,
                            mContentSize.y, position))
            return;
        // Without a positive interval there is nothing to snap to.
        if (mScrollIntervals && mIntervalSize > 0)
            position = position / mIntervalSize * mIntervalSize;
        // The other axis is held at its value from the press. Just above, integer division drops
        // the remainder: with an interval of 20, position 47 becomes 40.
        setScrollPosition(mDragAnchor.x, position);
    }
    else
    {
        const std::int32_t start = fitInput(std::int64_t{p.x} - mThumbGrabOffset);
        if (start == mHThumbStart ||
            !thumbToContent(start, mHTrackRect.point.x, mHTrackRect.extent.x, mHThumbLength, mChildBoundsSize.x,
                            mContentSize.x, position))
            return;
        setScrollPosition(position, mDragAnchor.y);
    }
}

bool GuiScrollCtrl::onKeyDown(const GuiInputEvent& event)
{
    if (!mWillFirstRespond)
        return GuiControl::onKeyDown(event);
    // These steps serve when the first child is no GuiControl; otherwise its getScrollStep may
    // replace them, so a child made of rows can scroll by whole rows.
    std::int32_t rowHeight = 30;
    std::int32_t columnWidth = 30;
    if (auto* first = dynamic_cast<GuiControl*>(at(0)))
        first->getScrollStep(rowHeight, columnWidth);
    switch (event.keyCode)
    {
    // The page keys are consumed even when nothing can scroll, so they don't travel on to another
    // handler. Left and right below do the same.
    case kKeyPageDown:
    case kKeyPageUp:
        invalidate();
        if (!empty() && mVBarActive)
        {
            const std::int64_t page = verticalPage(rowHeight);
            setScrollPosition(mScrollOffset.x,
                              fitInput(mScrollOffset.y + (event.keyCode == kKeyPageDown ? page : -page)));
            onScroll();
        }
        return true;
    case kKeyLeft:
    case kKeyRight:
        invalidate();
        if (!empty() && mHBarActive)
        {
            setScrollPosition(
                fitInput(mScrollOffset.x + (event.keyCode == kKeyRight ? std::int64_t{columnWidth} : -std::int64_t{columnWidth})),
                mScrollOffset.y);
            onScroll();
        }
        return true;
    case kKeyUp:
        // With scroll intervals on, the up and down keys move by the page region's step instead of
        // the arrow's.
        stepByRegion(mScrollIntervals ? UpPage : UpArrow);
        return true;
    case kKeyDown:
        stepByRegion(mScrollIntervals ? DownPage : DownArrow);
        return true;
    default:
        return GuiControl::onKeyDown(event);
    }
}

// ---- Wheel and per-frame work -----------------------------------------------------------

void GuiScrollCtrl::animateScrollBy(const Point2I& delta)
{
    if (empty())
        return;
    // While an animation runs, new movement adds to its target rather than to the current offset,
    // so quick wheel turns add up. Two turns of 30 from offset 100 aim at 160 however far the
    // first has got.
    const Point2I base = mAnimating ? mScrollTarget : mScrollOffset;
    std::int64_t x = std::int64_t{base.x} + delta.x;
    std::int64_t y = std::int64_t{base.y} + delta.y;
    invalidate();
    // The outer max must come last. When the children are smaller than the view, say 300 against
    // 400, the limit is -100 and the result still has to be 0.
    x = std::max<std::int64_t>(0, std::min<std::int64_t>(x, std::int64_t{mChildBoundsSize.x} - mContentSize.x));
    y = std::max<std::int64_t>(0, std::min<std::int64_t>(y, std::int64_t{mChildBoundsSize.y} - mContentSize.y));
    mScrollTarget = Point2I(fitInput(x), fitInput(y));
    mAnimating = true;
}

// Returns false while asleep or hidden, so the event isn't taken; an empty container takes it
// without scrolling. A positive mMouseScrollValue fixes the distance and uses direction, otherwise
// distance and sign both come from event.fval. The float is limited before the cast, because
// converting an out-of-range float to an integer is undefined.
bool GuiScrollCtrl::wheel(const GuiInputEvent& event, std::int32_t direction)
{
    if (!mAwake || !mVisible)
        return false;
    invalidate();
    if (empty())
        return true;
    std::int32_t amount = 0;
    if (mMouseScrollValue > 0.0f)
        amount = direction * static_cast<std::int32_t>(std::min(mMouseScrollValue, 1.0e9f));
    else
        amount = -static_cast<std::int32_t>(std::clamp(event.fval, -1.0e9f, 1.0e9f));
    animateScrollBy(event.mouseAxis == 1 ? Point2I(0, amount) : Point2I(amount, 0));
    return true;
}

bool GuiScrollCtrl::onMouseWheelUp(const GuiInputEvent& event)
{
    return wheel(event, -1);
}

bool GuiScrollCtrl::onMouseWheelDown(const GuiInputEvent& event)
{
    return wheel(event, 1);
}

void GuiScrollCtrl::beforeRender()
{
    Parent::beforeRender();
    const std::int32_t now = scrollNow();
    const std::int64_t elapsed = std::int64_t{now} - mLastFrameTime;
    // Updated on every frame, animating or not, so that the first step of an animation covers one
    // frame's time and not the whole pause before it.
    mLastFrameTime = now;
    if (mAnimating)
    {
        if (mMouseWheelScrollSpeed <= 0)
            setScrollPosition(mScrollTarget.x, mScrollTarget.y);
        else
        {
            // The cap on movement per axis for this frame: 16 ms at a speed of 10 gives 16 *
            // 0.03125 * 10 = 5 pixels.
            const std::int64_t most =
                static_cast<std::int64_t>(static_cast<double>(elapsed) * 0.03125 * mMouseWheelScrollSpeed);
            // Moves towards the target by at most the cap and lands exactly when the gap is
            // smaller: with a cap of 5, a gap of -12 gives -5 and a gap of 3 gives 3. The exact
            // landing is what lets the equality test below end the animation.
            auto step = [most](std::int32_t target, std::int32_t offset) {
                const std::int64_t gap = std::int64_t{target} - offset;
                const std::int64_t size = std::min(gap < 0 ? -gap : gap, most);
                return gap > 0 ? size : -size;
            };
            setScrollPosition(fitInput(mScrollOffset.x + step(mScrollTarget.x, mScrollOffset.x)),
                              fitInput(mScrollOffset.y + step(mScrollTarget.y, mScrollOffset.y)));
            onScroll();
        }
        if (mScrollOffset == mScrollTarget)
            mAnimating = false;
        // The content has moved under a cursor that may be still, so the children are sent a mouse
        // move with the current position to let them update what depends on it.
        if (GuiCanvas* root = getRoot())
        {
            GuiInputEvent move;
            move.mousePoint = root->getCursorPosInCanvas();
            for (SimObject* object : *this)
                if (auto* child = dynamic_cast<GuiControl*>(object))
                    child->onMouseMove(move);
        }
    }

    std::int64_t threshold = -1;
    // These comparisons depend on the order of the ScrollRegion enumerators: arrows up to
    // RightArrow, then page areas up to RightPage. A region past those keeps the threshold of -1
    // and never repeats. Inserting or reordering enumerators changes what repeats and how fast.
    if (mPressed && mHitRegion <= RightArrow)
        threshold = 20;
    else if (mPressed && mHitRegion <= RightPage)
        threshold = 200;
    const std::int64_t since = std::int64_t{now} - mLastRepeatTime;
    if (threshold >= 0 && since > 0 && since > threshold)
    {
        mLastRepeatTime = now;
        stepByRegion(mHitRegion);
    }
}

// ---- Drawing --------------------------------------------------------------------------

void GuiScrollCtrl::drawPiece(std::int32_t entry, const Point2I& at)
{
    // Draws the entry at its own size. mBitmapRects is dereferenced before drawStretched tests it,
    // so callers must have checked it, as onRender does.
    drawStretched(entry, RectI(at, (*mBitmapRects)[entry].extent));
}

void GuiScrollCtrl::drawStretched(std::int32_t entry, const RectI& destination)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw || !mBitmapRects)
        return;
    draw->setModulationColor(ColorI(255, 255, 255, 255));
    draw->drawBitmapStretchRegion(mBarTexture, destination, (*mBitmapRects)[entry]);
}

void GuiScrollCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    // The children are drawn against the content area cut to the update rectangle, which keeps
    // them from painting over the bars.
    RectI content(offset + mContentPos, mContentSize);
    (void)content.clipTo(updateRect);
    GuiControl::onRender(offset, content);
    if (!mBarTexture || !mBitmapRects)
        return;
    // The clip goes back to the whole update area before the bars are drawn, since drawing the
    // children may have left a narrower one.
    if (GFXDevice* device = GFXDevice::get())
        device->setClipRect(updateRect);
    if (mVBarShown)
    {
        if (mHBarShown)
            drawCorner(offset);
        drawVerticalBar(offset);
    }
    if (mHBarShown)
        drawHorizontalBar(offset);
}

void GuiScrollCtrl::drawVerticalBar(const Point2I& offset)
{
    const std::int32_t x = offset.x + mUpArrowRect.point.x;
    std::int32_t y = offset.y + mUpArrowRect.point.y;
    const auto& rects = *mBitmapRects;
    // Artwork comes in runs of three: normal, pressed, inactive. The up arrow has 0 to 2, the down
    // arrow 3 to 5 and the vertical track 15 to 17.
    const std::int32_t up = !mVBarActive ? 2 : (mPressed && mHitRegion == UpArrow) ? 1 : 0;
    drawPiece(up, Point2I(x, y));
    y += rects[up].extent.y;
    const std::int32_t track = !mVBarActive ? 17 : (mPressed && mHitRegion == DownPage) ? 16 : 15;
    const std::int32_t trackHeight = offset.y + mDownArrowRect.point.y - y;
    if (trackHeight > 0)
        drawStretched(track, RectI(x, y, rects[track].extent.x, trackHeight));
    // Lands on the down arrow's top even if the height is negative, because that height was
    // measured from y.
    y += trackHeight;
    drawPiece(!mVBarActive ? 5 : (mPressed && mHitRegion == DownArrow) ? 4 : 3, Point2I(x, y));
    if (!mVBarActive)
        return;
    // The thumb's caps sit three entries before and after its middle: 6, 9 and 12 normally, 7, 10
    // and 13 when pressed.
    const std::int32_t middle = (mPressed && mHitRegion == VertThumb) ? 10 : 9;
    std::int32_t ty = offset.y + mVThumbStart;
    drawPiece(middle - 3, Point2I(x, ty));
    ty += rects[middle - 3].extent.y;
    // What the two caps leave over is filled by the stretched middle: a length of 60 with caps of
    // 8 leaves 44. With nothing left, the caps are drawn back to back.
    const std::int32_t body = mVThumbLength - rects[middle - 3].extent.y - rects[middle + 3].extent.y;
    if (body > 0)
    {
        drawStretched(middle, RectI(x, ty, rects[middle].extent.x, body));
        ty += body;
    }
    drawPiece(middle + 3, Point2I(x, ty));
}

void GuiScrollCtrl::drawHorizontalBar(const Point2I& offset)
{
    std::int32_t x = offset.x + mLeftArrowRect.point.x;
    const std::int32_t y = offset.y + mLeftArrowRect.point.y;
    const auto& rects = *mBitmapRects;
    // Same scheme as the vertical bar, turned on its side: 18 to 20 for the left arrow, 21 to 23
    // for the right, 33 to 35 for the track, and a thumb built around 27 or 28.
    const std::int32_t left = !mHBarActive ? 20 : (mPressed && mHitRegion == LeftArrow) ? 19 : 18;
    drawPiece(left, Point2I(x, y));
    x += rects[left].extent.x;
    const std::int32_t track = !mHBarActive ? 35 : (mPressed && mHitRegion == LeftPage) ? 34 : 33;
    const std::int32_t trackWidth = offset.x + mRightArrowRect.point.x - x;
    if (trackWidth > 0)
        drawStretched(track, RectI(x, y, trackWidth, rects[track].extent.y));
    x += trackWidth;
    drawPiece(!mHBarActive ? 23 : (mPressed && mHitRegion == RightArrow) ? 22 : 21, Point2I(x, y));
    if (!mHBarActive)
        return;
    const std::int32_t middle = (mPressed && mHitRegion == HorizThumb) ? 28 : 27;
    std::int32_t tx = offset.x + mHThumbStart;
    drawPiece(middle - 3, Point2I(tx, y));
    tx += rects[middle - 3].extent.x;
    const std::int32_t body = mHThumbLength - rects[middle - 3].extent.x - rects[middle + 3].extent.x;
    if (body > 0)
    {
        drawStretched(middle, RectI(tx, y, body, rects[middle].extent.y));
        tx += body;
    }
    drawPiece(middle + 3, Point2I(tx, y));
}

void GuiScrollCtrl::drawCorner(const Point2I& offset)
{
    // Starts on the right arrow's last pixel column, overlapping it by one. Entry 36 is the
    // highest index used, so artwork for both bars needs at least 37 rectangles.
    drawPiece(36, Point2I(offset.x + mRightArrowRect.point.x + mRightArrowRect.extent.x - 1,
                          offset.y + mRightArrowRect.point.y));
}
