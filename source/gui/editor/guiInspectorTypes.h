// The field editors the inspector picks by a field's console type. Each
// class names itself as the inspector control of the types it serves when
// its class is initialised; a type without one gets a plain row.
//
// Contract: main thread only, like every inspector row.
#pragma once

#include "gui/editor/guiInspectorField.h"

/// The row of an object's name: a typed name is applied only when the name
/// check lets the first target carry it.
class GuiInspectorTypeName : public GuiInspectorField
{
    using Parent = GuiInspectorField;

public:
    static ConcreteClassRep<GuiInspectorTypeName> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void consoleInit();

    /// False, after the user has been told why, for a name the first target may not take.
    bool acceptText(const char* text) override;
};
