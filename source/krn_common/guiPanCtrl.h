// GuiPanCtrl: a layer over the play view that scrolls the game camera when
// the mouse touches one of its edges with Ctrl held, and tells the scripts
// through "onMousePanDisplay" when an edge is touched without Ctrl and when
// the mouse leaves the edges. Button presses and releases pass through it
// to the controls beneath; the other mouse events go on to its parent.
//
// Contract: main thread only.
#pragma once

#include <cstdint>

#include "gui/core/guiControl.h"

class GuiPanCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiPanCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    /// The edge bits of panState.
    enum : std::uint32_t
    {
        EdgeNone = 1,
        EdgeLeft = 2,
        EdgeRight = 4,
        EdgeTop = 8,
        EdgeBottom = 16,
    };
    /// Points within this many pixels of a side touch that edge.
    static constexpr std::int32_t EdgeWidth = 5;

    GuiPanCtrl();

    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    /// The parent sees the move first; then the edges decide the panning.
    void onMouseMove(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onRightMouseDown(const GuiInputEvent& event) override;
    void onRightMouseUp(const GuiInputEvent& event) override;
    void onRightMouseDragged(const GuiInputEvent& event) override;
    void onMiddleMouseDown(const GuiInputEvent& event) override;
    void onMiddleMouseUp(const GuiInputEvent& event) override;
    void onMiddleMouseDragged(const GuiInputEvent& event) override;

    /// Every edge touched since the mouse last left them all, with bit 1.
    std::uint32_t panState = EdgeNone;

private:
    void raisePanDisplay(bool shown, std::uint32_t edges);
    /// "OMG, can't find a camera!" is logged once per stretch without one.
    bool mMissingCameraLogged = false;
};
