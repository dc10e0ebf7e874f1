// GuiScriptNotifyCtrl: a control that tells script about changes around it
// (its own and its parent's resizes, children coming, going and resizing,
// focus). Each event raises its callback only while its switch is on.
#pragma once

#include "gui/core/guiControl.h"

/// The console type of a reference to one.
extern std::int32_t TypeGuiScriptNotifyCtrlRef;

class GuiScriptNotifyCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiScriptNotifyCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// False when nothing changed; then no callback is raised.
    bool resize(const Point2I& position, const Point2I& extent) override;
    void onChildResized(GuiControl* child) override;
    void onParentResized(const RectI& oldParentRect, const RectI& newParentRect) override;
    void onChildRemoved(GuiControl* child) override;
    void onChildAdded(GuiControl* child) override;
    void setFirstResponder() override;
    void setFirstResponder(GuiControl* control) override;
    void onLoseFirstResponder() override;

    virtual void callOnResize();
    virtual void callOnChildAdded(GuiControl* child);
    virtual void callOnChildRemoved(GuiControl* child);
    virtual void callOnChildResized(GuiControl* child);
    virtual void callOnParentResized();
    virtual void callOnLoseFirstResponderId();
    virtual void callOnGainFirstResponderId();

private:
    void gainIfFocused();

    bool mOnChildAdded = false;
    bool mOnChildRemoved = false;
    bool mOnResize = false;
    bool mOnChildResized = false;
    bool mOnParentResized = false;
    bool mOnLoseFirstResponder = false;
    bool mOnGainFirstResponder = false;
};
