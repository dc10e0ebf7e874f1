// GuiScrollCtrl: a container that shows larger content through a smaller
// window, with skinned horizontal and vertical bars, arrow and page keys and
// an animated mouse wheel.
//
// Contract: main thread only. The content is every child, moved together;
// the scroll offset is how far the content's top left lies before the
// window's. Every scroll goes through setScrollPosition, which clamps to the
// content and raises onScroll when the offset changed. Bars are drawn only
// when the profile's texture yields the full 39-piece bitmap array.
#pragma once

#include <cstdint>

#include "gfx/gfxTextureObject.h"
#include "gui/controls/guiContainer.h"

// The underlying type is fixed at 32 bits, and the values are paired with their text names in
// kBarValues. Dynamic is the one setting for which computeSizes compares content with window
// before showing a bar.
enum GuiScrollBarBehavior : std::int32_t
{
    GuiScrollAlwaysOn = 0,
    GuiScrollAlwaysOff = 1,
    GuiScrollDynamic = 2,
};

const EngineTypeInfo& engineEnumType(GuiScrollBarBehavior);
extern std::int32_t TypeGuiScrollBarBehavior;

// Layout and scrolling share one set of geometry members. computeSizes rebuilds them when the
// control or a child changes, while setScrollPosition only shifts them, so the two must agree that
// mScrollOffset equals mContentPos minus mChildBoundsPos. A child's stored position includes the
// scroll shift and changes with every scroll.
class GuiScrollCtrl : public GuiContainer
{
    using Parent = GuiContainer;

public:
    static ConcreteClassRep<GuiScrollCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    // stepByRegion acts on the arrow and page values only; the two thumb values and None fall
    // through it without a move.
    enum ScrollRegion : std::int32_t
    {
        UpArrow = 0,
        DownArrow = 1,
        LeftArrow = 2,
        RightArrow = 3,
        UpPage = 4,
        DownPage = 5,
        LeftPage = 6,
        RightPage = 7,
        VertThumb = 8,
        HorizThumb = 9,
        None = 10,
    };

    /// Pieces of the bar skin: three states each (normal, highlighted,
    /// disabled) in the profile's bitmap array.
    static constexpr std::int32_t kSkinEntries = 39;

    GuiScrollCtrl();
    ~GuiScrollCtrl() override;

    void addObject(SimObject* object) override;
    bool resize(const Point2I& position, const Point2I& extent) override;
    void onChildResized(GuiControl* child) override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onSleep() override;
    void beforeRender() override;
    GuiControl* findHitControl(const Point2I& point, std::int32_t initialLayer = -1,
                               std::uint32_t eventMask = 0) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    bool onMouseWheelUp(const GuiInputEvent& event) override;
    bool onMouseWheelDown(const GuiInputEvent& event) override;
    bool onMouseDownEditor(const GuiInputEvent& event, const Point2I& offset) override;
    bool onKeyDown(const GuiInputEvent& event) override;

    // Runs the script callback of the same name. It is virtual, so an override that does not call
    // this version silences that callback.
    virtual void onScroll();
    /// Bounding box of the visible children; false when none is visible.
    virtual bool measureChildren();
    // An override must fill the track rectangles of the shown bars, because computeSizes calls
    // placeThumbs straight afterwards and that reads them.
    virtual void placeScrollBars();
    // Empty hook: the base class draws nothing here.
    virtual void drawFrame(const Point2I& offset, bool vertical) {}
    virtual void drawVerticalBar(const Point2I& offset);
    virtual void drawHorizontalBar(const Point2I& offset);
    virtual void drawCorner(const Point2I& offset);

    // Call this after changing anything that affects the layout, such as margin, bar mode or bar
    // thickness.
    void computeSizes();
    // Takes an absolute offset in pixels; values out of range are clamped, not rejected.
    void setScrollPosition(std::int32_t x, std::int32_t y);
    // Relative form of setScrollPosition, with positive values moving towards the right and the
    // bottom.
    void scrollDelta(std::int32_t dx, std::int32_t dy);
    /// rect in content coordinates; moves only as far as needed.
    void scrollToShowRect(const RectI& rect);
    // Accepts null and does nothing. The control may be nested at any depth below this one.
    void scrollToObject(GuiControl* control);
    void scrollRow(std::int32_t direction);
    void stepByRegion(ScrollRegion region);
    ScrollRegion hitRegionAt(const Point2I& localPoint) const;

    const Point2I& getScrollOffset() const { return mScrollOffset; }
    const Point2I& getContentPos() const { return mContentPos; }
    const Point2I& getContentSize() const { return mContentSize; }
    const Point2I& getChildBoundsPos() const { return mChildBoundsPos; }
    const Point2I& getChildBoundsSize() const { return mChildBoundsSize; }
    // Shown says that the bar takes up space in the layout; active, below, says that its axis has
    // something to scroll. Neither implies the other.
    bool isHBarShown() const { return mHBarShown; }
    bool isVBarShown() const { return mVBarShown; }
    bool isHBarActive() const { return mHBarActive; }
    bool isVBarActive() const { return mVBarActive; }
    // Thumb values are refreshed only while their axis is active, so check isVBarActive or
    // isHBarActive before relying on them.
    std::int32_t getVThumbStart() const { return mVThumbStart; }
    std::int32_t getVThumbLength() const { return mVThumbLength; }
    std::int32_t getHThumbStart() const { return mHThumbStart; }
    std::int32_t getHThumbLength() const { return mHThumbLength; }
    std::int32_t getBarThickness() const { return mBarThickness; }
    const RectI& getVTrackRect() const { return mVTrackRect; }
    const RectI& getHTrackRect() const { return mHTrackRect; }
    const RectI& getUpArrowRect() const { return mUpArrowRect; }
    const RectI& getDownArrowRect() const { return mDownArrowRect; }
    ScrollRegion getHitRegion() const { return mHitRegion; }
    bool isPressed() const { return mPressed; }
    bool isAnimating() const { return mAnimating; }

protected:
    void placeThumbs();
    std::int32_t borderWidth() const;
    std::int32_t verticalPage(std::int32_t rowHeight) const;
    void animateScrollBy(const Point2I& delta);
    bool wheel(const GuiInputEvent& event, std::int32_t direction);
    void pressRegion(const Point2I& localPoint);
    void drawPiece(std::int32_t entry, const Point2I& at);
    void drawStretched(std::int32_t entry, const RectI& destination);

    bool mScrollIntervals = false;
    // Pixels per vertical step, used only while mScrollIntervals is set and the row is smaller
    // than the window.
    std::int32_t mIntervalSize = 0;
    float mMouseScrollValue = -1.0f;
    bool mPassEvents = false;
    // Borrowed from the profile; null while asleep or when the skin lacks the required pieces.
    const Vector<RectI>* mBitmapRects = nullptr;
    GFXTexHandle mBarTexture;
    Point2I mChildMargin{0, 0};
    // Thickness and arrow length start at these defaults and are replaced in onWake when a full
    // skin is found.
    std::int32_t mBarThickness = 16;
    std::int32_t mArrowLength = 16;
    std::int32_t mDragTolerance = 130;
    bool mHBarActive = false;
    bool mVBarActive = false;
    bool mHBarShown = false;
    bool mVBarShown = false;
    // Top left of the window inside this control, after border and margin; the size below also
    // excludes any bars that computeSizes has subtracted.
    Point2I mContentPos{0, 0};
    Point2I mContentSize{0, 0};
    // Union of the visible children in this control's coordinates. Its position drops below
    // mContentPos as the view scrolls: with a window at 1 and an offset of 118 it is -117.
    Point2I mChildBoundsPos{0, 0};
    Point2I mChildBoundsSize{0, 0};
    Point2I mScrollOffset{0, 0};
    Point2I mDragAnchor{0, 0};
    std::int32_t mThumbGrabOffset = 0;
    std::int32_t mLastRepeatTime = 0;
    std::int32_t mHThumbLength = 0;
    std::int32_t mHThumbStart = 0;
    std::int32_t mVThumbLength = 0;
    std::int32_t mVThumbStart = 0;
    // Stays 0 until a skin supplies it, so without one only the proportional length counts.
    std::int32_t mMinThumbLength = 0;
    RectI mUpArrowRect;
    RectI mDownArrowRect;
    RectI mLeftArrowRect;
    RectI mRightArrowRect;
    RectI mHTrackRect;
    RectI mVTrackRect;
    bool mPressed = false;
    ScrollRegion mHitRegion = None;
    GuiScrollBarBehavior mHScrollBar = GuiScrollAlwaysOn;
    GuiScrollBarBehavior mVScrollBar = GuiScrollAlwaysOn;
    bool mLockHorizScroll = false;
    bool mLockVertScroll = false;
    bool mConstantThumbHeight = false;
    bool mWillFirstRespond = true;
    // Set around every loop in which the control moves or sizes its own children, and cleared
    // straight after, to keep onChildResized from starting a new layout.
    bool mIgnoreChildResize = false;
    // Set during the second layout pass, limiting refitting to one repeat.
    bool mRefitting = false;
    bool mAnimating = false;
    std::int32_t mMouseWheelScrollSpeed = -1;
    Point2I mScrollTarget{-1, -1};
    // Reset to the current virtual time in milliseconds on each wake.
    std::int32_t mLastFrameTime = 0;
};
