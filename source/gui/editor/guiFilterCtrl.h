// The filter curve: a row of values at equidistant positions from 0 to 1,
// read as a uniform Catmull-Rom spline (Filter), and the editor control that
// draws it and lets the user drag each knot up or down (GuiFilterCtrl).
//
// Contract: main thread only. Filter::getValue always lies in 0..1; fewer
// than two values give 0, one value counts as a constant of 0. The control
// keeps at most kMaxControlPoints values.
#pragma once

#include <cstdint>

#include "core/util/tVector.h"
#include "gui/core/guiControl.h"
#include "math/mPoint2.h"

/// Float values at x = i / (n - 1); stored as they come, evaluated in 0..1.
class Filter : public Vector<float>
{
public:
    /// Replaces the values by the texts: one text is split at blanks (at
    /// most its first 1023 characters), several are read one value each. A
    /// piece that starts with no number reads 0.
    void set(std::int32_t count, const char* const* texts);
    /// The curve at x (clamped to 0..1), clamped to 0..1.
    float getValue(float x) const;
    /// Refills the values (the count stays) with the ramp from `atZero` at
    /// x = 0 to `atOne` at x = 1; a single value takes `atZero`.
    void fillRamp(float atZero, float atOne);
};

class GuiFilterCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static constexpr std::int32_t kMaxControlPoints = 1023;

    static ConcreteClassRep<GuiFilterCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    GuiFilterCtrl();

    bool onWake() override;
    void beforeRender() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onMouseUp(const GuiInputEvent& event) override;

    /// All values, each as "%1.5f " (at most 511 characters).
    const char* getValueText();
    /// Takes the values and their number as controlPoints.
    void setValues(std::int32_t count, const char* const* texts);
    /// Refills the current values with the identity ramp.
    void identity();

    const Filter& getFilter() const { return mFilter; }
    std::int32_t getControlPoints() const { return mControlPoints; }
    std::int32_t getCurrentControlPoint() const { return mCurKnot; }

private:
    /// controlPoints kept within 0..kMaxControlPoints; true when the filter
    /// was resized (and refilled).
    bool syncSize();
    /// The knot's value from a local y: 1 at the top, 0 at the bottom.
    void setKnotFromY(std::int32_t y);

    std::int32_t mControlPoints = 7;
    Filter mFilter;
    bool mShowIdentity = true;
    Point2F mIdentity{0.0f, 1.0f};
    std::int32_t mCurKnot = -1;
    char mValueText[512] = {};
};
