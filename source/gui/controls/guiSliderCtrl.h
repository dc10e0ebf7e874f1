// GuiSliderCtrl: a float value between two ends shown as a thumb on a
// horizontal or vertical track (vertical when taller than wide), with tick
// marks it may snap to. Drawn with lines and a raised box, or from a profile
// bitmap array of at least five images.
//
// Contract: main thread only. The value always lies within range, whose two
// ends always differ and are finite; an assignment that would break this is
// refused with an error line. altCommand runs for the user's changes (and a
// script setValue that asks for it), command when the user lets go.
#pragma once

#include <cstdint>

#include "gui/core/guiControl.h"

class GuiSliderCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiSliderCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiSliderCtrl();

    void setActive(bool active) override;
    bool resize(const Point2I& position, const Point2I& extent) override;
    void onParentResized(const RectI& oldParentRect, const RectI& newParentRect) override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    /// Parses a float and applies it without altCommand.
    void setValue(const char* value) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onMouseEnter(const GuiInputEvent& event) override;
    void onMouseLeave(const GuiInputEvent& event) override;
    bool onMouseWheelUp(const GuiInputEvent& event) override;
    bool onMouseWheelDown(const GuiInputEvent& event) override;

    // ---- Virtual operations, in slot order ---------------------------------

    /// Raises "onMouseDragged".
    virtual void onMouseDragged();

    /// Snaps (when asked and there are ticks), clamps, stores, places the
    /// thumb and writes the variable; altCommand runs when doCallback is set,
    /// wakeRefresh is not and the value changed (or force).
    void applyValue(float value, bool snap, bool wakeRefresh = false, bool doCallback = false,
                    bool force = false);
    float getValue() const { return mValue; }
    bool isThumbBeingDragged() const { return mThumbHeld; }
    bool isSnapping() const { return mSnap; }
    bool isVertical() const { return getExtent().x < getExtent().y; }
    const RectI& getThumbRect() const { return mThumbRect; }
    Point2F getRange() const { return mRange; }
    /// The tick count in use: never negative and never more than the track has pixels.
    std::int32_t effectiveTicks() const;

private:
    std::int32_t trackLength() const;
    float snapped(float value) const;
    float valueAtPointer(const GuiInputEvent& event, bool snapping) const;
    bool takesMouse() const { return mActive && mAwake && mVisible; }
    bool wheel(const GuiInputEvent& event, float direction);
    void renderLines(const RectI& rect);
    void renderImages(const RectI& rect);

    static bool setRangeField(void* object, const char* index, const char* data);
    static bool setValueField(void* object, const char* index, const char* data);

    Point2F mRange{0.0f, 1.0f};
    std::int32_t mTicks = 10;
    bool mSnap = false;
    float mValue = 0.5f;
    RectI mThumbRect;
    Point2I mThumbExtent{8, 20};
    std::int32_t mTrackInset = 5;
    std::int32_t mTrackShrink = 10;
    float mWheelStep = 0.0f;
    bool mShowValueText = false;
    bool mThumbHeld = false;
    bool mHovered = false;
    bool mDragging = false;
    bool mUseImages = false;
};
