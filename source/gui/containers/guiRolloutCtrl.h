// GuiRolloutCtrl: one child under a captioned header; a click on the header
// folds the rollout to the header or unfolds it around the child, with a
// short height animation stepped by ticks.
//
// Contract: main thread only. While an animation runs, further animation
// requests and header clicks are ignored; the instant forms still act and
// end it. A switch at once raises onCollapsed or onExpanded immediately, an
// animation on the tick it ends.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "gui/controls/guiTickCtrl.h"

class GuiRolloutCtrl : public GuiTickCtrl
{
    using Parent = GuiTickCtrl;

public:
    static ConcreteClassRep<GuiRolloutCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiRolloutCtrl();

    bool onAdd() override;
    void addObject(SimObject* object) override;
    void removeObject(SimObject* object) override;
    bool resize(const Point2I& position, const Point2I& extent) override;
    void onChildResized(GuiControl* child) override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onRightMouseUp(const GuiInputEvent& event) override;
    /// With an Alt key held the header click works while the GUI is edited.
    bool onMouseUpEditor(const GuiInputEvent& event, const Point2I& offset) override;
    void processTick() override;

    virtual void onHeaderRightClick();
    virtual void onExpanded();
    virtual void onCollapsed();
    /// Recomputes the header and unfolded rectangles from the skin and the child.
    virtual void updateHeights();
    virtual void sizeToContents();

    bool isExpanded() const { return mExpanded; }
    bool isAnimating() const { return mAnimating; }
    std::int32_t getAnimationStep() const { return mAnimateStep; }
    const RectI& getHeaderRect() const { return mHeader; }
    const RectI& getExpandedRect() const { return mExpandedRect; }
    const String& getCaption() const { return mCaption; }

    void collapse() { animateTo(mHeader.extent.y, false); }
    void expand() { animateTo(mExpandedRect.extent.y, true); }
    void toggleCollapse();
    void toggleExpanded(bool instantly);
    void instantCollapse();
    void instantExpand();

private:
    /// Starts a height animation toward height; unfold names the direction
    /// the caller asked for, which is the state kept when nothing moves.
    void animateTo(std::int32_t height, bool unfold);
    /// False when the click was not taken (off the header, busy, no lock).
    bool headerClick(const GuiInputEvent& event, bool requireLock);
    void foldOrUnfold(bool unfold, bool instantly);
    /// Lays the child out in the body below the header; the child's resize
    /// result, false without a child or while the rollout grows around it.
    bool placeChild();
    bool skinned() const;
    std::int32_t barHeight() const;
    static bool setExpandedField(void* object, const char* index, const char* data);

    String mCaption;
    RectI mHeader{0, 0, 0, 0};
    RectI mExpandedRect{0, 0, 200, 60};
    RectI mChildRect{0, 0, 0, 0};
    RectI mMargin{0, 0, 0, 0};
    bool mExpanded = true;
    bool mAnimating = false;
    bool mCollapsing = false;
    std::int32_t mAnimateDestHeight = 40;
    std::int32_t mAnimateStep = 1;
    std::int32_t mDefaultHeight = 40;
    bool mCanCollapse = true;
    bool mHideHeader = false;
    bool mAutoCollapseSiblings = false;
    bool mHasTexture = false;
    // Cleared while the rollout grows around a child that resized itself,
    // so the child is not resized back.
    bool mCanResizeChild = true;
    bool mPlacingChild = false;
};
