// GuiContainer: the base of controls that lay out their children. The
// layout operations come with the containers that need them; for now it is
// a plain control that its subclasses build on.
#pragma once

#include "gui/core/guiControl.h"

class GuiContainer : public GuiControl
{
public:
    static ConcreteClassRep<GuiContainer> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { GuiControl::registerFields(); }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
};
