// GuiEaseViewCtrl: an editor preview of one easing curve, two axis lines and
// the curve sampled once per pixel column. It takes no input.
//
// Contract: main thread only; nothing is cached between draws.
#pragma once

#include "gui/core/guiControl.h"
#include "math/mColor.h"
#include "math/mEase.h"

class GuiEaseViewCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiEaseViewCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    bool onWake() override;
    void onSleep() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;

    EaseF mEase{EaseF::In, EaseF::Cubic, -1.0f, -1.0f};
    ColorF mAxisColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorF mEaseColor{1.0f, 1.0f, 1.0f, 1.0f};
    /// Saved with the control; every line is drawn one pixel wide.
    float mEaseWidth = 4.0f;
};
