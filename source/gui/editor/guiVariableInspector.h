// GuiVariableInspector: the inspector turned from objects to script
// globals. loadVars lists every global whose name matches a wildcard
// pattern, one text row per variable, sorted without case; an edit is
// written straight back into the variable.
//
// Contract: main thread only. There are no targets, no undo and no
// modification callbacks; "inspect" does nothing. A row shows the value read
// when it was built or last applied, until the next loadVars.
#pragma once

#include "core/util/str.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorField.h"
#include "gui/editor/guiInspectorGroup.h"

class GuiVariableInspector : public GuiInspector
{
    using Parent = GuiInspector;

public:
    static ConcreteClassRep<GuiVariableInspector> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    void setTarget(SimObject* object) override {}
    /// Replaces the groups with one listing the globals that match.
    virtual void loadVars(String searchString);
};

/// The one headerless group of a variable inspector.
class GuiInspectorVariableGroup : public GuiInspectorGroup
{
    using Parent = GuiInspectorGroup;

public:
    static ConcreteClassRep<GuiInspectorVariableGroup> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiInspectorVariableGroup() = default;
    GuiInspectorVariableGroup(const char* caption, GuiInspector* parent) : Parent(caption, parent) {}

    GuiInspectorField* createFieldEditor(std::int32_t type) override { return nullptr; }
    bool inspectGroup() override;

    void setSearchString(const String& pattern) { mSearchString = pattern; }
    const String& getSearchString() const { return mSearchString; }

protected:
    String mSearchString;
};

/// One global as a text row; its caption is the variable's name with '$'.
class GuiInspectorVariableField : public GuiInspectorField
{
    using Parent = GuiInspectorField;

public:
    static ConcreteClassRep<GuiInspectorVariableField> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    bool onAdd() override;
    void showCurrentValue() override;
    void writeValue(const char* text, bool callbacks) override;
    const char* getData(std::int32_t index) override;
};
