// The inspector's dynamic fields: the group "Dynamic Fields" lists the
// dynamic fields every inspected object carries, sorted by name in natural
// order, and ends with an add button; each row has a rename box over its
// caption and a delete button at its right end.
//
// Contract: main thread only. A row names its field by its interned name,
// never by a dictionary entry, so writes that remove or re-create the field
// leave it valid. Every change goes to all inspected objects and raises the
// inspector's script callbacks an editor records undo from. A rename takes
// only names a level file can read back (letters, digits and '_', not
// starting with a digit).
#pragma once

#include "console/sim/simFieldDictionary.h"
#include "core/util/refBase.h"
#include "gui/editor/guiInspectorGroup.h"
#include "gui/editor/guiInspectorTypes.h"

class GuiBitmapButtonCtrl;
class GuiTextEditCtrl;

class GuiInspectorDynamicField : public GuiInspectorField
{
    using Parent = GuiInspectorField;
    INSPECTOR_FIELD_TYPE(GuiInspectorDynamicField)

    GuiInspectorDynamicField();
    GuiInspectorDynamicField(GuiInspector* inspector, GuiInspectorGroup* parent, InternedString fieldName);
    ~GuiInspectorDynamicField() override;

    bool onAdd() override;
    void raiseFieldSelected() override;
    void bindField(const AbstractClassRep::Field* field, InternedString caption, const char* arrayIndex) override {}
    InternedString getIndexedFieldName() override;
    InternedString getBaseFieldName() override { return getIndexedFieldName(); }
    void writeValue(const char* text, bool callbacks) override;
    const char* getData(std::int32_t index) override;
    bool layoutRects() override;

    virtual void renameField(const char* newName);

    InternedString getFieldName() const { return mFieldName; }
    GuiTextEditCtrl* getRenameEdit() const;
    GuiBitmapButtonCtrl* getRemoveButton() const { return mRemoveButton; }
    const RectI& getValueArea() const { return mValueArea; }
    const RectI& getRemoveRect() const { return mRemoveRect; }

    /// True for a name a script assignment and a level file can carry.
    static bool isFieldName(const char* name);

protected:
    /// The delete button's command: clear the value, rebuild the group 1 ms later.
    void setRemoveCommand();

    InternedString mFieldName;
    WeakRefPtr<GuiTextEditCtrl> mRenameEdit;
    GuiBitmapButtonCtrl* mRemoveButton = nullptr;
    RectI mRemoveRect{0, 0, 0, 0};
    RectI mValueArea{0, 0, 0, 0};
};

class GuiInspectorDynamicGroup : public GuiInspectorGroup
{
    using Parent = GuiInspectorGroup;

public:
    static ConcreteClassRep<GuiInspectorDynamicGroup> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiInspectorDynamicGroup();
    /// The caption is always "Dynamic Fields".
    GuiInspectorDynamicGroup(const char* caption, GuiInspector* parent);

    bool createStack() override;
    bool inspectGroup() override;
    void refreshAllFields() override { (void)inspectGroup(); }

    /// The entry of that interned name in inspected object 0's dictionary.
    virtual SimFieldDictionary::Entry* findDynamicEntry(InternedString name);
    /// Gives every inspected object a new field "dynamicField" (or
    /// "dynamicField001".."099") of value "defaultValue".
    void addDynamicField();

    GuiControl* getAddButton() const { return mAddButton; }

protected:
    GuiControl* mAddButton = nullptr;
};
