// GuiInspectorGroup: one collapsible section of an inspector. It picks the
// fields of its caption's field group from the targets' common class, makes
// one row per field (nested rollouts for arrays) and refreshes their values.
//
// Contract: main thread only. The rows are children of the group's stacks
// and die with them; the fields list only indexes them.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "core/util/tVector.h"
#include "gui/containers/guiRolloutCtrl.h"

class GuiInspector;
class GuiInspectorField;
class GuiStackControl;

class GuiInspectorGroup : public GuiRolloutCtrl
{
    using Parent = GuiRolloutCtrl;

public:
    static ConcreteClassRep<GuiInspectorGroup> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiInspectorGroup();
    GuiInspectorGroup(const char* caption, GuiInspector* parent);
    ~GuiInspectorGroup() override;

    bool onAdd() override;

    virtual GuiInspectorField* createFieldEditor(std::int32_t type);
    virtual GuiInspectorField* findField(const char* name);
    virtual bool inspectGroup();
    virtual void animateToFit();
    virtual bool refreshField(InternedString fieldName, const char* arrayIndex);
    virtual void refreshAllFields();
    virtual bool createStack();

    /// The most derived class that every target is or derives from.
    AbstractClassRep* findCommonClass() const;

    GuiInspector* getInspector() const { return mParent; }
    GuiStackControl* getStack() const { return mStack; }
    const Vector<GuiInspectorField*>& getFields() const { return mFields; }
    /// Takes a registered row made outside the group: listed and stacked last.
    void addField(GuiInspectorField* field);
    const Vector<GuiRolloutCtrl*>& getArrayRollouts() const { return mArrayRollouts; }

protected:
    /// A registered row for the entry, or null when it cannot be made.
    GuiInspectorField* makeField(const AbstractClassRep::Field& field, InternedString caption,
                                 const char* arrayIndex);
    void clearStack();

    WeakRefPtr<GuiInspector> mParent;
    Vector<GuiInspectorField*> mFields;
    GuiStackControl* mStack = nullptr;
    Vector<GuiRolloutCtrl*> mArrayRollouts;
};
