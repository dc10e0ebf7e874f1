// GuiInspectorField: one inspector row, a caption left of the inspector's
// divider and an edit control right of it. It shows the targets' value of
// one field and writes an edited value into every target, raising the
// callbacks an editor records undo from.
//
// Contract: main thread only. The row keeps no copy of the value; every
// refresh reads the targets again through the inspector.
#pragma once

#include <cstdint>
#include <string>

#include "core/util/str.h"
#include "gui/core/guiControl.h"

class GuiInspector;
class GuiInspectorGroup;

class GuiInspectorField : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiInspectorField> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiInspectorField();
    ~GuiInspectorField() override;

    bool onAdd() override;
    bool resize(const Point2I& position, const Point2I& extent) override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onRightMouseUp(const GuiInputEvent& event) override;
    void setFirstResponder(GuiControl* control) override;

    virtual void registerEdit(GuiControl* control);
    virtual void raiseFieldSelected();
    virtual void init(GuiInspector* inspector, GuiInspectorGroup* parent);
    virtual void bindField(const AbstractClassRep::Field* field, InternedString caption, const char* arrayIndex);
    virtual GuiControl* buildEditControl();
    virtual void chooseRowProfile();
    virtual void setCaption(InternedString caption) { mCaption = caption; }
    virtual GuiControl* getEditControl() { return mEditControl; }
    virtual void setValue(const char* text);
    virtual const char* getValue() { return nullptr; }
    virtual void showCurrentValue();
    virtual InternedString getIndexedFieldName();
    virtual const char* getFieldTypeName();
    virtual InternedString getBaseFieldName();
    virtual bool acceptText(const char* text) { return true; }
    virtual void writeValue(const char* text, bool callbacks);
    virtual void resetToDefault();
    virtual const char* getData(std::int32_t index);
    virtual void commitValue() {}
    virtual bool layoutRects();
    virtual void setHighlighted(bool highlighted);

    /// True when every target holds the same value of the field.
    bool valuesAgree();
    /// What showCurrentValue shows for the targets now: their value, or the empty text when they differ.
    std::string shownTextOfTargets();
    void copyFieldDoc(const char* text);

    InternedString getCaption() const { return mCaption; }
    const char* getArrayIndex() const { return mArrayIndex; }
    const AbstractClassRep::Field* getField() const { return mField; }
    GuiInspector* getInspector() const { return mInspector; }
    const String& getDocText() const { return mDocText; }
    const RectI& getLabelRect() const { return mLabelRect; }
    const RectI& getEditRect() const { return mEditRect; }
    bool isHighlighted() const { return mHighlighted; }

    /// The value a typed text gives for a field of that console type, with
    /// old the current value; false when an expression does not evaluate.
    static bool evaluateTyped(const char* typeName, const char* old, const char* typed, std::string& result);

protected:
    /// The event point in row coordinates.
    Point2I rowPoint(const Point2I& screenPoint) const;
    bool inCaption(const Point2I& point) const;

    InternedString mCaption;
    GuiInspectorGroup* mParent = nullptr;
    GuiInspector* mInspector = nullptr;
    const AbstractClassRep::Field* mField = nullptr;
    InternedString mArrayIndex;
    String mDocText;
    GuiControl* mEditControl = nullptr;
    RectI mLabelRect{0, 0, 0, 0};
    RectI mEditRect{0, 0, 0, 0};
    bool mHighlighted = false;
    /// The text the edit control was last given; committing it unchanged applies nothing.
    std::string mShownText;
    bool mHasShownText = false;
};
