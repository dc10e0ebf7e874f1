// GuiWindowCtrl: a window inside the canvas: a frame and title bar drawn
// from the profile's 23-piece bitmap array, up to three title buttons
// (close, minimise, maximise), moving by the title bar, resizing by the
// edges, snapping to sibling windows and Ctrl+Tab cycling between them.
//
// Contract: main thread only. A window whose profile has fewer than 23
// bitmap pieces does not wake. Title buttons act only on a window with a
// parent. Every script call it makes (the close command and the callbacks)
// may delete the window; it touches nothing of itself afterwards. The
// collapse-group hooks do nothing yet: canCollapse is kept but toggles
// nothing.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/gfxTextureObject.h"
#include "gui/controls/guiContainer.h"

class GuiWindowCtrl : public GuiContainer
{
    using Parent = GuiContainer;

public:
    static ConcreteClassRep<GuiWindowCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// Bits of the edges being dragged.
    enum ResizeEdge : std::uint32_t
    {
        EdgeTop = 2,
        EdgeLeft = 4,
        EdgeRight = 8,
        EdgeBottom = 16,
    };
    /// The profile's bitmap array needs this many pieces.
    static constexpr std::int32_t kBitmapPieces = 23;

    GuiWindowCtrl();
    ~GuiWindowCtrl() override;

    const String& getText() const { return mText; }
    void setText(const String& text) { mText = text; }

    // ---- Frame, title and buttons (guiWindowCtrl.cpp) --------------------------------

    bool resize(const Point2I& position, const Point2I& extent) override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onSleep() override;
    /// A minimised window answers itself for every point.
    GuiControl* findHitControl(const Point2I& point, std::int32_t initialLayer = -1,
                               std::uint32_t eventMask = 0) override;
    /// The area inside the frame pieces; the container's without a usable profile.
    RectI getClientRect() override;

    /// Places the three button rectangles by piece 0 and the profile's
    /// text offset and justification; nothing before the first wake.
    void layoutTitleButtons();
    /// Moves the window to the end of its parent's children and hands the
    /// keyboard focus to the control it last focused.
    void selectWindow();
    /// The close button's action: the close command, then "onClose".
    void closeAction();
    void maximizeAction();
    void minimizeAction();
    /// Back to the bounds from before minimising or maximising, inside the parent.
    void restore();
    /// To the first free slot along the parent's bottom; nothing in a parent
    /// narrower than 100 or lower than the title bar plus 3.
    void minimize();
    /// Whether the canvas has no focus or its focus lies in this window.
    bool isFocused() const;

    // ---- Mouse and keys (guiWindowCtrl_input.cpp) -------------------------------------

    void chooseCursor(GuiCursor*& cursor, bool& showCursor, const GuiInputEvent& lastEvent) override;
    void onParentResized(const RectI& oldParentRect, const RectI& newParentRect) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseMove(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    /// Focus never tabs into or out of a window; it wraps inside it.
    GuiControl* findPrevTabStop(GuiControl* current, bool firstCall = true) override;
    GuiControl* findNextTabStop(GuiControl* current, bool firstCall = true) override;
    bool onKeyDown(const GuiInputEvent& event) override;

    /// The ResizeEdge bits whose grab zones hold a canvas point; 0 without a parent.
    std::uint32_t hitResizeEdges(const Point2I& canvasPoint) const;
    /// Visible sibling windows that snap, in child order.
    void collectSnapCandidates(Vector<GuiWindowCtrl*>& list, bool collapsibleOnly) const;

    // ---- Script callbacks (guiWindowCtrl.cpp) -----------------------------------------

    virtual void onClose();
    virtual void onMinimize();
    virtual void onMaximize();
    virtual void onCollapse();
    virtual void onRestore();
    virtual void onWindowPosChanged();

    // ---- State read by tests and by the controls built on the window ------------------

    std::int32_t getTitleHeight() const { return mTitleHeight; }
    const RectI& getCloseButtonRect() const { return mCloseButton; }
    const RectI& getMinimizeButtonRect() const { return mMinimizeButton; }
    const RectI& getMaximizeButtonRect() const { return mMaximizeButton; }
    bool isMinimized() const { return mMinimized; }
    bool isMaximized() const { return mMaximized; }
    std::int32_t getMinimizeIndex() const { return mMinimizeIndex; }
    std::int32_t getTabIndex() const { return mTabIndex; }
    std::uint32_t getResizeEdges() const { return mResizeEdges; }
    bool isMovingWindow() const { return mMovingWindow; }

    bool mReturnMouseMove = false;
    bool mResizeWidth = true;
    bool mResizeHeight = true;
    bool mCanMove = true;
    bool mCanClose = true;
    bool mCanMinimize = true;
    bool mCanMaximize = true;
    bool mCanCollapse = false;
    bool mEdgeSnap = true;
    String mCloseCommand;

private:
    /// Piece index of the profile's array; only valid once bitmapReady().
    const RectI& piece(std::int32_t index) const { return mBitmapBounds[static_cast<std::uint32_t>(index)]; }
    bool bitmapReady() const { return mBitmapBounds.size() >= static_cast<std::uint32_t>(kBitmapPieces); }
    /// Builds the profile's array and keeps a copy of its rectangles (the
    /// profile may rebuild or lose them while the window lives); false with
    /// fewer than 23 pieces.
    bool takeBitmapArray();
    void drawButton(const RectI& rect, const Point2I& offset, std::int32_t base, bool pressed);
    bool inCollapseGroup() const { return mCollapseGroup >= 0; }
    /// The next (forward) or previous stop inside the window, wrapping; it
    /// becomes the window's remembered focus.
    GuiControl* findTabStopWithin(GuiControl* current, bool firstCall, bool forward);
    void snapPosition(Point2I& position) const;

    // Collapse groups: the window keeps their state and calls these where
    // a group takes part; they change nothing until groups exist.
    void moveCollapseGroup() {}
    /// True when the group took over this drag's resize.
    bool resizeCollapseGroup() { return false; }
    void toggleCollapse() {}
    void updateCollapseGroupMembership() {}

    bool mCloseButtonPressed = false;
    bool mMinimizeButtonPressed = false;
    bool mMaximizeButtonPressed = false;
    bool mGroupFollowsMove = false;
    bool mGroupFollowsResize = false;
    String mText = "New Window";
    std::uint32_t mResizeEdges = 0;
    std::int32_t mTitleHeight = 24;
    float mResizeMargin = 2.0f;
    bool mMovingWindow = false;
    bool mResizingWidth = false;
    bool mResizingHeight = false;
    bool mMinimized = false;
    bool mMaximized = false;
    bool mPositionChanged = false;
    Point2I mHoverPoint{0, 0};
    Point2I mMouseDownPoint{0, 0};
    RectI mPressBounds;
    RectI mStandardBounds;
    RectI mCloseButton{80, 2, 16, 16};
    RectI mMinimizeButton{44, 2, 16, 16};
    RectI mMaximizeButton{62, 2, 16, 16};
    std::int32_t mMinimizeIndex = -1;
    std::int32_t mTabIndex = -1;
    Vector<RectI> mBitmapBounds;
    GFXTexHandle mTexture;
    std::int32_t mCollapseGroup = -1;
    std::int32_t mCollapseGroupNum = -1;
    std::int32_t mPreCollapsedHeight = 0;
    std::int32_t mPreCollapsedMinHeight = 0;
    bool mCollapsed = false;
    bool mGroupResizeDone = false;
};
