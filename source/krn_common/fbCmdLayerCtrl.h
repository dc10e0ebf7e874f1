// fbCmdLayerCtrl: an invisible input layer that turns the mouse events of
// its area into script callbacks ("OnMouseDown", "OnMouseDragged", ...)
// with only the control as argument. Scripts read the mouse point of the
// last event and the movement of the last drag from two fields.
//
// Contract: main thread only. No event goes on to the parent, none takes the
// mouse lock and none runs the control's command.
#pragma once

#include "gui/core/guiControl.h"

class fbCmdLayerCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<fbCmdLayerCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    void onMouseUp(const GuiInputEvent& event) override { handle(event, "OnMouseUp"); }
    void onMouseDown(const GuiInputEvent& event) override { handle(event, "OnMouseDown"); }
    void onMouseMove(const GuiInputEvent& event) override { handle(event, "OnMouseMove"); }
    /// Measures the movement from the last stored event's point first.
    void onMouseDragged(const GuiInputEvent& event) override;
    void onMouseEnter(const GuiInputEvent& event) override { handle(event, "OnMouseEnter"); }
    void onMouseLeave(const GuiInputEvent& event) override { handle(event, "OnMouseLeave"); }
    void onRightMouseDown(const GuiInputEvent& event) override { handle(event, "OnRightMouseDown"); }
    void onRightMouseUp(const GuiInputEvent& event) override { handle(event, "OnRightMouseUp"); }

    const Point2I& getDragValues() const { return mDragValues; }
    const Point2I& getMousePos() const { return mLastEvent.mousePoint; }

private:
    void handle(const GuiInputEvent& event, const char* callback);

    Point2I mDragValues{0, 0};
    GuiInputEvent mLastEvent;
};
