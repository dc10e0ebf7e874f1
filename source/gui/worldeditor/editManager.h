// EditManager: the invisible control the editor scripts create once. Its
// editorEnabled and editorDisabled switch the program's editing state
// (gEditingMission) and tell every simulation object that the editor opened
// or closed.
//
// Contract: main thread only.
#pragma once

#include "gui/core/guiControl.h"

class EditManager : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<EditManager> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// Calls onEditorEnable on every object below the root group, depth
    /// first, then sets gEditingMission.
    static void editorEnabled();
    /// Calls onEditorDisable on the same objects, then clears
    /// gEditingMission.
    static void editorDisabled();
};

extern std::int32_t TypeEditManagerRef;
