// GuiNoMouseCtrl: a container the mouse never hits. Whatever sits inside it
// is drawn and laid out as usual, but mouse events fall through it and its
// whole subtree to the controls behind it.
#pragma once

#include "gui/core/guiControl.h"

class GuiNoMouseCtrl : public GuiControl
{
public:
    static ConcreteClassRep<GuiNoMouseCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    /// Always false, so hit testing never descends into this control.
    bool pointInControl(const Point2I&) override { return false; }
};
