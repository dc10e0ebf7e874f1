// Rows that are not one field of one console type: the read-only custom
// row with a text its creator gives, and the datablock menu, which lists the
// datablocks of a set that are of a wanted class.
//
// Contract: main thread only. A custom row never reads or writes an object;
// a datablock menu shows its set as it was when the row was built.
#pragma once

#include "gui/editor/guiInspectorTypes.h"

class SimSet;

class GuiInspectorCustomField : public GuiInspectorField
{
    using Parent = GuiInspectorField;
    INSPECTOR_FIELD_TYPE(GuiInspectorCustomField)

    bool onAdd() override;
    void raiseFieldSelected() override;
    void bindField(const AbstractClassRep::Field* field, InternedString caption, const char* arrayIndex) override {}
    GuiControl* buildEditControl() override;
    void setValue(const char* text) override;
    void showCurrentValue() override;
    InternedString getIndexedFieldName() override;
    void writeValue(const char* text, bool callbacks) override;
    const char* getData(std::int32_t index) override;

    virtual void setDocText(const char* text);
    /// Gives the shown text a tooltip; does nothing before the row is registered.
    virtual void setTooltipText(const char* text);

    InternedString getCustomDoc() const { return mCustomDoc; }

protected:
    String mCustomValue;
    InternedString mCustomDoc;
};

class GuiInspectorDatablockField : public GuiInspectorTypeMenuBase
{
    using Parent = GuiInspectorTypeMenuBase;
    INSPECTOR_FIELD_TYPE(GuiInspectorDatablockField)

    GuiInspectorDatablockField() = default;
    explicit GuiInspectorDatablockField(const char* className);

    void fillMenu(GuiPopUpMenuCtrl* menu) override;
    /// The set whose datablocks are offered.
    virtual SimSet* getSourceSet();

    /// The wanted class, found without case; none (every datablock listed)
    /// for an empty name or, with an error line, for an unknown one.
    void setClassName(const char* name);
    AbstractClassRep* getDesiredClass() const { return mDesiredClass; }

protected:
    AbstractClassRep* mDesiredClass = nullptr;
};

class GuiInspectorTypeSFXDescriptionName : public GuiInspectorDatablockField
{
    using Parent = GuiInspectorDatablockField;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeSFXDescriptionName)
    static void consoleInit();
    SimSet* getSourceSet() override;
};

class GuiInspectorTypeSFXTrackName : public GuiInspectorDatablockField
{
    using Parent = GuiInspectorDatablockField;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeSFXTrackName)
    static void consoleInit();
    SimSet* getSourceSet() override;
};

class GuiInspectorTypeSFXEnvironmentName : public GuiInspectorDatablockField
{
    using Parent = GuiInspectorDatablockField;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeSFXEnvironmentName)
    static void consoleInit();
    SimSet* getSourceSet() override;
};

class GuiInspectorTypeSFXAmbienceName : public GuiInspectorDatablockField
{
    using Parent = GuiInspectorDatablockField;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeSFXAmbienceName)
    static void consoleInit();
    SimSet* getSourceSet() override;
};
