// The scroll container's class records, fields, layout and scrolling.
#include "gui/controls/guiScrollCtrl.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gui/core/guiControlProfile.h"
#include "math/mathTypes.h"
#include "platform/platformTime.h"

namespace
{
// Each row pairs an enum value with the name used for it in text and a help string. kBarTable
// below points at this array, so a new GuiScrollBarBehavior value needs a row here as well as a
// larger count there.
constexpr EnumTable::Value kBarValues[] = {
    {GuiScrollAlwaysOn, "alwaysOn", "Always visible."},
    {GuiScrollAlwaysOff, "alwaysOff", "Never visible."},
    {GuiScrollDynamic, "dynamic",
     "Only visible when actually needed, i.e. when the child control(s) exceed the visible space on the given "
     "axis."},
};
// The leading 3 is the number of rows in kBarValues and has to change with them. Being constexpr,
// the table is ready before any of the static objects below are constructed.
constexpr EnumTable kBarTable{3, kBarValues};

// Narrows a 64-bit scroll sum to 32 bits by saturating instead of wrapping, so a request far past
// the end stays far past the end and setScrollPosition can clamp it to the right side.
std::int32_t fitScroll(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Thumb length and start along one bar. Products and sums are taken in 64
// bits and the thumb kept inside its track: a track shorter than the
// smallest thumb would otherwise give a start before the track.
void placeThumb(std::int32_t trackStart, std::int32_t trackLength, std::int32_t content, std::int32_t bounds,
                std::int32_t offset, std::int32_t minLength, bool constant, std::int32_t& length,
                std::int32_t& start)
{
    // The proportional branch divides by bounds, so callers must pass a positive value;
    // placeThumbs checks that first. For a track of 151 pixels, a window of 182 and content of
    // 300, the length is ceil(151 * 182 / 300) = 92, unless minLength is larger.
    if (constant)
        length = minLength;
    else
    {
        const double full = std::ceil(static_cast<double>(static_cast<std::int64_t>(trackLength) * content) /
                                      static_cast<double>(bounds));
        length = std::max<std::int32_t>(minLength, fitScroll(static_cast<std::int64_t>(full)));
    }
    // The thumb's travel is the track minus its own length, and the offset is mapped onto it in
    // proportion. Continuing the numbers with a track start of 17: room is 151 - 92 = 59, range is
    // 300 - 182 = 118, so offset 118 gives 17 + 59 = 76 and the thumb ends exactly at 168, the end
    // of the track. Content that fits has no range and puts the thumb at the track start.
    const std::int64_t room = std::max<std::int64_t>(0, std::int64_t{trackLength} - length);
    const std::int64_t range = std::int64_t{bounds} - content;
    const std::int64_t along = range > 0 ? room * std::clamp<std::int64_t>(offset, 0, range) / range : 0;
    start = fitScroll(trackStart + along);
}
} // namespace

// The unnamed parameter only selects the overload for this enum; its value is not read.
const EngineTypeInfo& engineEnumType(GuiScrollBarBehavior)
{
    // A function-local static is built on the first call. The console type object below calls this
    // function while static objects are still being constructed, so it gets a finished type
    // whatever the order of initialization.
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GuiScrollBarBehavior>> sType(
        "GuiScrollBarBehavior", &EngineExportScope::root(),
        "Display behavior of a scroll bar.  Determines when a scrollbar will be visible.\n\n@ingroup "
        "GuiContainers",
        EngineTypeKindEnum, &kBarTable);
    return *sType;
}

// Constant-initialized to -1, and its address goes to the console type object below.
// registerFields reads the variable when it runs, not when the program is loaded.
std::int32_t TypeGuiScrollBarBehavior = -1;

namespace
{
EnumConsoleBaseType gTypeGuiScrollBarBehavior(&TypeGuiScrollBarBehavior, "TypeGuiScrollBarBehavior",
                                              "GuiScrollBarBehavior", &engineEnumType(GuiScrollBarBehavior{}));
} // namespace

ConcreteClassRep<GuiScrollCtrl> GuiScrollCtrl::sClassRep(
    "GuiScrollCtrl", "TypeGuiScrollCtrl", &GuiContainer::sClassRep, "Gui Containers",
    "A container that allows to view a larger GUI control inside its smaller area by providing "
    "horizontal and/or vertical scroll bars.");
std::int32_t TypeGuiScrollCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiScrollCtrl> gTypeGuiScrollCtrlRef(&TypeGuiScrollCtrlRef, "TypeGuiScrollCtrlRef");

// Asking GuiContainer for its type inside the initializer means the parent's type exists before
// this one is built on top of it.
const EngineTypeInfo* GuiScrollCtrl::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiScrollCtrl, _Private::_ConcreteClassBase<GuiScrollCtrl>>>
        sType(
            "GuiScrollCtrl", &EngineExportScope::root(),
            "@brief A container that allows to view one or more possibly larger controls inside its area by "
            "providing horizontal and/or vertical scroll bars.\n\n@ingroup GuiContainers",
            GuiContainer::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiScrollCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiScrollCtrl);

ENGINE_CALLBACK(GuiScrollCtrl, onScroll, void, "void onScroll()",
                "Called each time the child controls are scrolled by some amount.");

GuiScrollCtrl::GuiScrollCtrl()
{
    mIsContainer = true;
    mBounds.extent = Point2I(200, 200);
}

GuiScrollCtrl::~GuiScrollCtrl() = default;

// The members are bound by offset with no setter given, so a layout field such as childMargin or
// hScrollBar takes effect when computeSizes next runs. The field types used here must already be
// registered, because their ids are read from variables at this point.
void GuiScrollCtrl::registerFields()
{
    using C = GuiScrollCtrl;
    beginFieldGroup("Scrolling");
    addTypedField("willFirstRespond", TypeBool, fieldOffset(&C::mWillFirstRespond));
    addTypedField("hScrollBar", TypeGuiScrollBarBehavior, fieldOffset(&C::mHScrollBar), "When to display the horizontal scrollbar.");
    addTypedField("vScrollBar", TypeGuiScrollBarBehavior, fieldOffset(&C::mVScrollBar), "When to display the vertical scrollbar.");
    addTypedField("lockHorizScroll", TypeBool, fieldOffset(&C::mLockHorizScroll), "Horizontal scrolling not allowed if set.");
    addTypedField("lockVertScroll", TypeBool, fieldOffset(&C::mLockVertScroll), "Vertical scrolling not allowed if set.");
    addTypedField("constantThumbHeight", TypeBool, fieldOffset(&C::mConstantThumbHeight));
    addTypedField("childMargin", TypePoint2I, fieldOffset(&C::mChildMargin), "Padding region to put around child contents.");
    addTypedField("mouseWheelScrollSpeed", TypeS32, fieldOffset(&C::mMouseWheelScrollSpeed), "Pixels/Tick - if not positive then mousewheel scrolling occurs instantly (like other scrolling).");
    addTypedField("scrollIntervals", TypeBool, fieldOffset(&C::mScrollIntervals));
    addTypedField("intervalSize", TypeS32, fieldOffset(&C::mIntervalSize));
    addTypedField("mouseScrollValue", TypeF32, fieldOffset(&C::mMouseScrollValue), "How many pixel are scrolled by mousewheel.");
    addTypedField("passEvents", TypeBool, fieldOffset(&C::mPassEvents), "don't touch events, pass to parent");
    endFieldGroup("Scrolling");
    Parent::registerFields();
}

// The fallback of 1 keeps layout working for a control that has no profile yet, since adding a
// child already triggers computeSizes.
std::int32_t GuiScrollCtrl::borderWidth() const
{
    return mProfile ? mProfile->mBorderThickness : 1;
}

void GuiScrollCtrl::onScroll()
{
    GuiScrollCtrl_onScroll_callback.raise(this);
}

// ---- Layout --------------------------------------------------------------------------

bool GuiScrollCtrl::measureChildren()
{
    bool any = false;
    Point2I low(0, 0);
    Point2I high(0, 0);
    for (SimObject* object : *this)
    {
        auto* child = dynamic_cast<GuiControl*>(object);
        if (!child || !child->isVisible())
            continue;
        const Point2I& p = child->getPosition();
        const Point2I end(p.x + child->getExtent().x, p.y + child->getExtent().y);
        // The first visible child seeds both corners. Starting from the (0,0) defaults instead
        // would stretch the box to the origin even when no child reaches it.
        if (!any)
        {
            low = p;
            high = end;
            any = true;
            continue;
        }
        low.set(std::min(low.x, p.x), std::min(low.y, p.y));
        high.set(std::max(high.x, end.x), std::max(high.y, end.y));
    }
    if (!any)
        return false;
    mChildBoundsPos = low;
    mChildBoundsSize = Point2I(high.x - low.x, high.y - low.y);
    return true;
}

// The layout pass behind adding, resizing and waking. It works out the window, decides which bars
// take space from it, pulls the children back if a gap opened, fits them on locked axes, and then
// places bars and thumbs. The order matters: each step reads members that the previous one wrote.
void GuiScrollCtrl::computeSizes()
{
    const std::int32_t b = borderWidth();
    // The window is what remains inside border and margin on both sides. An extent of 200 with a
    // border of 1 and no margin leaves 198 pixels starting at 1.
    mContentPos = Point2I(b + mChildMargin.x, b + mChildMargin.y);
    mContentSize = Point2I(mBounds.extent.x - 2 * mChildMargin.x - 2 * b, mBounds.extent.y - 2 * mChildMargin.y - 2 * b);
    mHBarActive = mVBarActive = false;
    mVBarShown = mVScrollBar == GuiScrollAlwaysOn;
    mHBarShown = mHScrollBar == GuiScrollAlwaysOn;
    invalidate();

    if (measureChildren())
    {
        if (mVBarShown)
            mContentSize.x -= mBarThickness;
        if (mHBarShown)
            mContentSize.y -= mBarThickness;
        // A bar on one axis narrows the window on the other, so one dynamic bar can force the
        // second. Content of 190x300 in a 198x198 window fits in width at first; its height needs
        // the vertical bar, which with a 16 pixel thickness leaves a width of 182, and now the
        // horizontal bar is needed too.
        if (mContentSize.x < mChildBoundsSize.x && mHScrollBar == GuiScrollDynamic)
        {
            mHBarShown = true;
            mContentSize.y -= mBarThickness;
        }
        if (mContentSize.y < mChildBoundsSize.y && mVScrollBar == GuiScrollDynamic)
        {
            mVBarShown = true;
            mContentSize.x -= mBarThickness;
            // Only this direction needs a second look. A horizontal bar chosen above had already
            // reduced the height before the vertical test.
            if (mContentSize.x < mChildBoundsSize.x && !mHBarShown && mHScrollBar == GuiScrollDynamic)
            {
                mHBarShown = true;
                mContentSize.y -= mBarThickness;
            }
        }
        // Gives the move that closes a gap between content and window on one axis. Content
        // starting after the window's start is pulled back to it. Content ending too early is
        // moved towards the window's end, but not past its start: with a window from 1 to 183 and
        // content from -150 to 150, the surplus is 33 and the content becomes -117 to 183. Content
        // of 50 pixels at -10 moves by just 11, to the window's start.
        auto shift = [](std::int32_t boundsPos, std::int32_t boundsSize, std::int32_t pos, std::int32_t size) {
            if (boundsPos > pos)
                return pos - boundsPos;
            const std::int32_t surplus = (pos + size) - (boundsPos + boundsSize);
            if (surplus > 0)
                return std::min(surplus, pos - boundsPos);
            return 0;
        };
        const Point2I d(shift(mChildBoundsPos.x, mChildBoundsSize.x, mContentPos.x, mContentSize.x),
                        shift(mChildBoundsPos.y, mChildBoundsSize.y, mContentPos.y, mContentSize.y));
        if (d.x != 0 || d.y != 0)
        {
            // While the flag is set, onChildResized returns at once, so a notification caused by
            // this very move cannot start another layout halfway through. Hidden children are
            // moved as well, which keeps them in place relative to the visible ones.
            mIgnoreChildResize = true;
            for (SimObject* object : *this)
                if (auto* child = dynamic_cast<GuiControl*>(object))
                    child->setPosition(child->getPosition() + d);
            mIgnoreChildResize = false;
            // The box moves with the children, which saves measuring them again.
            mChildBoundsPos = mChildBoundsPos + d;
        }
        // Active means the content overflows, whether or not a bar is displayed. An alwaysOn bar
        // can be shown but inactive, and an alwaysOff axis can be active, in which case
        // stepByRegion still scrolls it.
        mHBarActive = mContentSize.x < mChildBoundsSize.x;
        mVBarActive = mContentSize.y < mChildBoundsSize.y;
        // Derived afresh from the final positions: a window at 1 and content at -117 give an
        // offset of 118.
        mScrollOffset = mContentPos - mChildBoundsPos;
    }

    mIgnoreChildResize = true;
    bool fitted = false;
    for (SimObject* object : *this)
    {
        auto* child = dynamic_cast<GuiControl*>(object);
        if (!child)
            continue;
        // A locked axis is made unscrollable by giving each child the window's size on it. The
        // results are collected with |=, so both axes are applied to every child even after one
        // has reported a change.
        if (mLockVertScroll)
            fitted |= child->setHeight(mContentSize.y);
        if (mLockHorizScroll)
            fitted |= child->setWidth(mContentSize.x);
    }
    mIgnoreChildResize = false;
    // Children fitted to the window no longer overflow it: the bars were
    // chosen for their old size. One more pass only: a child that sizes
    // itself back in its resize would otherwise never settle.
    if (fitted && !mRefitting)
    {
        // The nested call sees mRefitting set and therefore cannot start a third pass. It also
        // places the bars and thumbs itself, which is why the outer call returns right after it.
        mRefitting = true;
        computeSizes();
        mRefitting = false;
        return;
    }

    placeScrollBars();
    placeThumbs();
}

// Lays each shown bar along its edge as arrow, track, arrow. A hidden bar's rectangles keep their
// earlier values, so check the shown flag before using them.
void GuiScrollCtrl::placeScrollBars()
{
    const std::int32_t b = borderWidth();
    const std::int32_t t = mBarThickness;
    const std::int32_t a = mArrowLength;
    const std::int32_t w = mBounds.extent.x;
    const std::int32_t h = mBounds.extent.y;
    if (mHBarShown)
    {
        mLeftArrowRect = RectI(b, h - t - b, a, t);
        // When both bars are shown, this one gives up t - 1 pixels, leaving a one pixel overlap
        // with the vertical bar. For a 200 pixel width, border 1 and thickness and arrow 16, the
        // right arrow starts at 200 - 1 - 16 - 15 = 168 and ends at 184, while the vertical bar
        // starts at 183. The track then runs from 17 for 151 pixels, up to the arrow.
        mRightArrowRect = RectI(w - b - a - (mVBarShown ? t - 1 : 0), h - t - b, a, t);
        mHTrackRect = RectI(b + a, h - t - b, mRightArrowRect.point.x - b - a, t);
    }
    if (mVBarShown)
    {
        mUpArrowRect = RectI(w - t - b, b, t, a);
        mDownArrowRect = RectI(w - t - b, h - b - a - (mHBarShown ? t - 1 : 0), t, a);
        mVTrackRect = RectI(w - t - b, b + a, t, mDownArrowRect.point.y - b - a);
    }
}

// Reads the track rectangles, so it must follow placeScrollBars after a layout change. A mere
// scroll leaves the tracks alone and needs only this step. An inactive axis keeps its last thumb
// values.
void GuiScrollCtrl::placeThumbs()
{
    if (mHBarActive && mChildBoundsSize.x > 0)
        placeThumb(mHTrackRect.point.x, mHTrackRect.extent.x, mContentSize.x, mChildBoundsSize.x, mScrollOffset.x,
                   mMinThumbLength, mConstantThumbHeight, mHThumbLength, mHThumbStart);
    if (mVBarActive && mChildBoundsSize.y > 0)
        placeThumb(mVTrackRect.point.y, mVTrackRect.extent.y, mContentSize.y, mChildBoundsSize.y, mScrollOffset.y,
                   mMinThumbLength, mConstantThumbHeight, mVThumbLength, mVThumbStart);
}

void GuiScrollCtrl::addObject(SimObject* object)
{
    // Calls GuiControl directly and not through Parent, so GuiContainer's own handling of an added
    // object is not run; the layout flag and the new layout are set off here instead.
    GuiControl::addObject(object);
    mUpdateLayout |= updateSelf;
    computeSizes();
}

bool GuiScrollCtrl::resize(const Point2I& position, const Point2I& extent)
{
    // A false result from the parent ends the call before any layout work.
    if (!Parent::resize(position, extent))
        return false;
    computeSizes();
    return true;
}

// Drops notifications while this control is itself moving or fitting its children. Without that
// check computeSizes could re-enter itself through its own changes.
void GuiScrollCtrl::onChildResized(GuiControl*)
{
    if (mIgnoreChildResize)
        return;
    mUpdateLayout |= updateSelf;
    computeSizes();
}

bool GuiScrollCtrl::onWake()
{
    if (!GuiControl::onWake())
        return false;
    mBarTexture = mProfile->mTextureObject;
    // The clock may have run for a long time while asleep: the first frame
    // after waking must not count that time as one huge wheel step.
    mLastFrameTime = static_cast<std::int32_t>(Platform::getVirtualMilliseconds());
    // Bar metrics are taken from the skin only when the bitmap array has all the entries indexed
    // below. Otherwise thickness and arrow length keep the values they had, and mBitmapRects
    // becomes null.
    if (mBarTexture && mProfile->constructBitmapArray() >= kSkinEntries)
    {
        const Vector<RectI>& rects = mProfile->getBitmapArrayRects();
        mBitmapRects = &rects;
        // The shortest thumb is as long as the three pieces stacked, so they fit without
        // overlapping.
        mMinThumbLength = rects[6].extent.y + rects[9].extent.y + rects[12].extent.y;
        mBarThickness = rects[15].extent.x;
        mArrowLength = rects[0].extent.y;
        // Thickness and arrow length may just have changed, and the window size and every bar
        // rectangle depend on them.
        computeSizes();
    }
    else
        mBitmapRects = nullptr;
    return true;
}

void GuiScrollCtrl::onSleep()
{
    // Press state is cleared so that a button held while the control goes to sleep does not count
    // as still pressed after the next wake.
    mPressed = false;
    mHitRegion = None;
    GuiControl::onSleep();
    mBarTexture = nullptr;
    // The pointer refers to an array owned by the profile, so it is not kept while the control is
    // asleep.
    mBitmapRects = nullptr;
}

// ---- Scrolling ------------------------------------------------------------------------

void GuiScrollCtrl::setScrollPosition(std::int32_t x, std::int32_t y)
{
    if (empty() || (x == mScrollOffset.x && y == mScrollOffset.y))
        return;
    invalidate();
    // The upper limit is applied first and zero last, so content smaller than the window yields 0
    // and not a negative offset. With content of 300 and a window of 182, a request for 500
    // becomes 118; with content of 100 the limit is -82 and the result is 0.
    const std::int64_t nx =
        std::max<std::int64_t>(0, std::min<std::int64_t>(x, std::int64_t{mChildBoundsSize.x} - mContentSize.x));
    const std::int64_t ny =
        std::max<std::int64_t>(0, std::min<std::int64_t>(y, std::int64_t{mChildBoundsSize.y} - mContentSize.y));
    const Point2I delta(fitScroll(nx - mScrollOffset.x), fitScroll(ny - mScrollOffset.y));
    // A request beyond an end that is already reached clamps to the current offset, so no child is
    // touched.
    if (delta.x == 0 && delta.y == 0)
        return;
    mScrollOffset = mScrollOffset + delta;
    mChildBoundsPos = mChildBoundsPos - delta;
    mIgnoreChildResize = true;
    for (SimObject* object : *this)
        if (auto* child = dynamic_cast<GuiControl*>(object))
            child->setPosition(child->getPosition() - delta);
    mIgnoreChildResize = false;
    placeThumbs();
    onScroll();
}

void GuiScrollCtrl::scrollDelta(std::int32_t dx, std::int32_t dy)
{
    // The sum is formed in 64 bits and saturated, so a huge step lands on the nearest end instead
    // of wrapping round to the other one.
    setScrollPosition(fitScroll(std::int64_t{mScrollOffset.x} + dx), fitScroll(std::int64_t{mScrollOffset.y} + dy));
    onScroll();
}

// Scrolls vertically by direction times the row height reported by the first child; negative
// values go up. Nothing happens if the first object is not a GuiControl.
void GuiScrollCtrl::scrollRow(std::int32_t direction)
{
    if (empty())
        return;
    auto* first = dynamic_cast<GuiControl*>(at(0));
    if (!first)
        return;
    std::int32_t rowHeight = 0;
    std::int32_t columnWidth = 0;
    first->getScrollStep(rowHeight, columnWidth);
    setScrollPosition(mScrollOffset.x, fitScroll(std::int64_t{mScrollOffset.y} + std::int64_t{direction} * rowHeight));
    onScroll();
}

void GuiScrollCtrl::scrollToShowRect(const RectI& rect)
{
    // Capping the rectangle to the window makes an oversized one line up by its start. At offset 0
    // with a window of 182, a rectangle at 100 of length 300 moves the view by 100 and shows its
    // beginning; uncapped it would move by 218 and hide it.
    const Point2I extent(std::min(rect.extent.x, mContentSize.x), std::min(rect.extent.y, mContentSize.y));
    // Returns the smallest move that brings the span into view. A span from 200 to 230 with offset
    // 0 and a window of 182 needs 230 - 182 = 48; one already inside needs 0.
    auto axis = [](std::int64_t start, std::int64_t size, std::int64_t offset, std::int64_t window) {
        if (start < offset)
            return start - offset;
        if (start + size > offset + window)
            return start + size - (offset + window);
        return std::int64_t{0};
    };
    const std::int64_t dx = axis(rect.point.x, extent.x, mScrollOffset.x, mContentSize.x);
    const std::int64_t dy = axis(rect.point.y, extent.y, mScrollOffset.y, mContentSize.y);
    if (dx == 0 && dy == 0)
        return;
    setScrollPosition(fitScroll(mScrollOffset.x + dx), fitScroll(mScrollOffset.y + dy));
    onScroll();
}

void GuiScrollCtrl::scrollToObject(GuiControl* control)
{
    if (!control)
        return;
    std::int64_t x = control->getPosition().x;
    std::int64_t y = control->getPosition().y;
    GuiControl* parent = control->getParent();
    // Sums positions up the parent chain to express a nested control in this control's
    // coordinates. The walk starts at the parent, so passing this control itself ends in the error
    // below, as does any control outside it.
    while (parent && parent != this)
    {
        x += parent->getPosition().x;
        y += parent->getPosition().y;
        parent = parent->getParent();
    }
    if (parent != this)
    {
        Con::errorLine("GuiScrollCtrl::scrollToObject() - Specified object is not a child of this scroll control "
                       "(%d)!",
                       static_cast<std::int32_t>(control->getId()));
        return;
    }
    // Child positions already contain the current scroll shift; adding the offset back removes it.
    scrollToShowRect(RectI(fitScroll(x + mScrollOffset.x), fitScroll(y + mScrollOffset.y), control->getExtent().x,
                           control->getExtent().y));
}

std::int32_t GuiScrollCtrl::verticalPage(std::int32_t rowHeight) const
{
    // In the unsigned comparison a negative row height turns into a huge value, so for a window of
    // zero or more pixels it is also caught here and gives a step of 1.
    if (static_cast<std::uint32_t>(rowHeight) >= static_cast<std::uint32_t>(mContentSize.y))
        return 1;
    if (mScrollIntervals)
        return mIntervalSize;
    // One row of the old view stays visible as context: a window of 182 with rows of 30 pages by
    // 152.
    return mContentSize.y - rowHeight;
}

// Turns a bar region into a step and scrolls by it. Each axis acts only when its content overflows
// and ignores the other axis's regions; the thumbs and None move nothing.
void GuiScrollCtrl::stepByRegion(ScrollRegion region)
{
    invalidate();
    if (empty())
        return;
    // These steps of 30 pixels apply when the first object is not a GuiControl and so cannot
    // report its own.
    std::int32_t rowHeight = 30;
    std::int32_t columnWidth = 30;
    if (auto* first = dynamic_cast<GuiControl*>(at(0)))
        first->getScrollStep(rowHeight, columnWidth);
    const std::int32_t page = verticalPage(rowHeight);
    if (mVBarActive)
    {
        // With scroll intervals on, an arrow moves as far as a page does.
        const std::int32_t arrow = mScrollIntervals ? page : rowHeight;
        std::int64_t move = 0;
        bool moves = true;
        switch (region)
        {
        case UpArrow: move = -std::int64_t{arrow}; break;
        case DownArrow: move = arrow; break;
        case UpPage: move = -std::int64_t{page}; break;
        case DownPage: move = page; break;
        default: moves = false; break;
        }
        if (moves)
        {
            setScrollPosition(mScrollOffset.x, fitScroll(mScrollOffset.y + move));
            onScroll();
        }
    }
    if (mHBarActive)
    {
        // Same page rule as the vertical one, but without the interval setting, which has no
        // effect on this axis.
        const std::int32_t hPage =
            static_cast<std::uint32_t>(columnWidth) >= static_cast<std::uint32_t>(mContentSize.x)
                ? 1
                : mContentSize.x - columnWidth;
        std::int64_t move = 0;
        bool moves = true;
        switch (region)
        {
        case LeftArrow: move = -std::int64_t{columnWidth}; break;
        case RightArrow: move = columnWidth; break;
        case LeftPage: move = -std::int64_t{hPage}; break;
        case RightPage: move = hPage; break;
        default: moves = false; break;
        }
        if (moves)
        {
            setScrollPosition(fitScroll(mScrollOffset.x + move), mScrollOffset.y);
            onScroll();
        }
    }
}
