// GuiTickCtrl: a control that is also on the global tickable list, the base
// of controls that step at the tick rate rather than the frame rate. Its own
// tick operations do nothing.
//
// Contract: main thread only. On the list from construction to destruction,
// awake or not; sleeping and waking leave the processing flag alone.
#pragma once

#include "core/iTickable.h"
#include "gui/core/guiControl.h"

class GuiTickCtrl : public GuiControl, public virtual ITickable
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiTickCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    void interpolateTick(float) override {}
    void processTick() override {}
    void advanceTime(float) override {}
};
