// fbScriptLayerCtrl: a layer a GUI file lays over an area to react to its
// mouse events in script. Each event runs the script text of its field;
// the layer may also let its parent see the same event afterwards.
//
// Contract: main thread only. A click still runs the control's command
// (before the script) and a move still reaches the parent (before the
// script), as for any control; wheel, middle-button and right-drag events
// are left to the plain control.
#pragma once

#include "core/util/str.h"
#include "gui/core/guiControl.h"

class fbScriptLayerCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<fbScriptLayerCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseMove(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onMouseEnter(const GuiInputEvent& event) override;
    void onMouseLeave(const GuiInputEvent& event) override;
    void onRightMouseDown(const GuiInputEvent& event) override;
    void onRightMouseUp(const GuiInputEvent& event) override;

private:
    /// Runs the script, then, when asked to, the parent's handler of the
    /// same event.
    void handle(const String& script, const GuiInputEvent& event,
                void (GuiControl::*parentHandler)(const GuiInputEvent&));

    bool mPassEventsToParent = false;
    String mMouseUpScript;
    String mMouseDownScript;
    String mMouseDraggedScript;
    String mRightMouseUpScript;
    String mRightMouseDownScript;
    String mMouseEnterScript;
    String mMouseLeaveScript;
    String mMouseMoveScript;
};
