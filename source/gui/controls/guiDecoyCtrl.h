// GuiDecoyCtrl: a control laid over others (mostly buttons in editor
// screens) that takes the mouse itself and hands each event to the control
// beneath it, found by a hit test in the parent while the decoy hides. It
// raises its own "onMouseEnter" and "onMouseLeave" and runs its command on
// a press.
//
// Contract: main thread only. The control beneath is held weakly: one
// deleted since the last move is forgotten, never touched.
#pragma once

#include <functional>

#include "console/sim/simObject.h"
#include "gui/core/guiControl.h"

class GuiDecoyCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiDecoyCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseMove(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent&) override {}
    void onMouseEnter(const GuiInputEvent& event) override;
    void onMouseLeave(const GuiInputEvent& event) override;
    bool onMouseWheelUp(const GuiInputEvent& event) override;
    bool onMouseWheelDown(const GuiInputEvent& event) override;
    void onRightMouseDown(const GuiInputEvent&) override {}
    void onRightMouseUp(const GuiInputEvent&) override {}
    void onRightMouseDragged(const GuiInputEvent&) override {}
    void onMiddleMouseDown(const GuiInputEvent&) override {}
    void onMiddleMouseUp(const GuiInputEvent&) override {}
    void onMiddleMouseDragged(const GuiInputEvent&) override {}

    bool isMouseOver() const { return mMouseOver; }
    GuiControl* getDecoyReference() const { return mDecoyReference.getPointer(); }

private:
    /// Hides the decoy, finds the control under the canvas point (the one
    /// beneath, the parent when nothing else is there, or null), hands it to
    /// pass, and only then shows the decoy again.
    void passBeneath(const Point2I& canvasPoint, const std::function<void(GuiControl*)>& pass);

    bool mMouseOver = false;
    bool mIsDecoy = true;
    SimObjectPtr<GuiControl> mDecoyReference;
    bool mMouseOverDecoy = false;
};
