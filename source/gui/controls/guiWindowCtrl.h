// GuiWindowCtrl: a window inside the canvas: a frame and title bar drawn
// from the profile's 23-piece bitmap array, up to three title buttons
// (close, minimise, maximise), moving by the title bar, resizing by the
// edges, snapping to sibling windows and Ctrl+Tab cycling between them.
//
// Contract: main thread only. A window whose profile has fewer than 23
// bitmap pieces does not wake. Title buttons act only on a window with a
// parent. Every script call it makes (the close command and the callbacks)
// may delete the window; it touches nothing of itself afterwards.
// Collapsible windows stack into collapse groups listed by their parent;
// a window leaves its group as soon as it leaves its parent.
#pragma once

#include <cstdint>
#include <vector>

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

    // ---- Collapse groups (guiWindowCtrl_collapse.cpp) ---------------------------------
    // Every operation does nothing without a parent.

    std::int32_t getCollapseGroup() const { return mCollapseGroup; }
    std::int32_t getCollapseGroupNum() const { return mCollapseGroupNum; }
    bool isCollapsed() const { return mCollapsed; }
    /// Collapses or expands when state differs from the current one.
    void setCollapsed(bool state);
    void toggleCollapsed();
    /// Puts this window and the ones below it in its group into a group
    /// with hit: below it, or on top of it. Nothing when hit is this window.
    void joinCollapseGroup(GuiWindowCtrl* hit, bool below);
    /// Splits this window and the ones below it off its group.
    void leaveCollapseGroup();
    /// Sets every listed window's group index and position from the list.
    void renumberCollapseGroups();
    /// Collapses to a 24-pixel strip or expands, moving the windows below;
    /// raises "onCollapse" or "onRestore" last.
    void applyCollapsedState();
    /// Moves and sizes the group's other windows to follow this one's
    /// change; false when one of them would fall below its minimum height
    /// (that one is left as it was).
    bool resizeGroupMembers(bool resizeX, bool resizeY, const Point2I& positionChange,
                            const Point2I& extentChange);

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

    // Where a drag, a release or a parent resize meets the window's group.
    /// The windows below follow the dragged one's new position.
    void moveCollapseGroup(const Point2I& position);
    /// One edge-drag step of a grouped window, resizing it and its group.
    void resizeCollapseGroup(const Point2I& position, const Point2I& extent);
    void toggleCollapse() { toggleCollapsed(); }
    /// Docking on release: joins the window the drop put it against, or
    /// leaves its group.
    void updateCollapseGroupMembership(const Point2I& releasePoint);
    /// The parent became too short for the stack: the height this window
    /// takes (its own when unchanged) and whether it collapses.
    std::int32_t fitGroupHeight(std::int32_t parentHeight, bool& collapse) const;
    /// Applies a parent resize to a grouped window through its group.
    void resizeInGroup(const Point2I& position, const Point2I& extent);
    /// Drops the window from its parent's group list alone.
    void dropFromCollapseGroups();
    void onGroupRemove() override;
    /// The parent's group list, or null without a parent.
    std::vector<std::vector<GuiWindowCtrl*>>* parentGroups() const;
    void dissolveCollapseGroup(std::uint32_t index);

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
    // The children that were visible when the window collapsed: expanding
    // shows these again and leaves hidden ones hidden.
    std::vector<WeakRefPtr<GuiControl>> mShownBeforeCollapse;
};
