// GuiEditorRuler: the strip beside the GUI editor that shows tick marks in
// the coordinates of the scrolled GUI and from which the user drags new
// guides for the editor control.
//
// Contract: main thread only. The scroll control and the editor control are
// resolved by name on wake and held weakly: a deleted one leaves the ruler
// drawing unscrolled ticks and ignoring presses. A ruler wider than high is
// horizontal (its guides are horizontal lines); any other is vertical.
#pragma once

#include "core/util/str.h"
#include "gui/core/guiControl.h"

class GuiEditCtrl;
class GuiScrollCtrl;

class GuiEditorRuler : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiEditorRuler> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    bool onWake() override;
    void beforeRender() override { invalidate(); }
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void onMouseDown(const GuiInputEvent& event) override;

    bool isHorizontal() const { return getExtent().x > getExtent().y; }
    GuiEditCtrl* getEditor() const { return mEditorCtrl.getPointer(); }
    GuiScrollCtrl* getScroller() const { return mScrollCtrl.getPointer(); }

private:
    String mRefCtrl;
    String mEditCtrl;
    WeakRefPtr<GuiScrollCtrl> mScrollCtrl;
    WeakRefPtr<GuiEditCtrl> mEditorCtrl;
};
