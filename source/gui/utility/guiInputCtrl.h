// GuiInputCtrl: while awake, takes the mouse and the keyboard focus and
// reports raw input to script in the text form of input bindings: presses
// of keys (with their modifier prefix), buttons and POV switches, and
// releases of the modifier keys alone.
//
// Contract: main thread only. Reported events are consumed; everything else
// goes on to the canvas.
#pragma once

#include "gui/utility/guiMouseEventCtrl.h"

class GuiInputCtrl : public GuiMouseEventCtrl
{
    using Parent = GuiMouseEventCtrl;

public:
    static ConcreteClassRep<GuiInputCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    /// Locks the mouse (not while the GUI editor is open) and asks for the
    /// keyboard focus, which needs a profile with canKeyFocus.
    bool onWake() override;
    void onSleep() override;
    /// True when the event was reported.
    bool onInputEvent(const InputEventInfo& event) override;

    virtual void callOnInputEvent(const char* device, const char* action, bool state);
};
