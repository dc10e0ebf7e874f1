// GuiCheckBoxCtrl: a toggle button drawn as a small box from the profile's
// bitmap array (off, on, pressed and inactive pieces) followed by its label.
// GuiRadioCtrl is the same control as a radio button.
#pragma once

#include "gui/buttons/guiButtonBaseCtrl.h"

class GuiCheckBoxCtrl : public GuiButtonBaseCtrl
{
    using Parent = GuiButtonBaseCtrl;

public:
    static ConcreteClassRep<GuiCheckBoxCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { Parent::registerFields(); }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiCheckBoxCtrl();

    /// Refuses to wake without a bitmap array in the profile.
    bool onWake() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void setIndent(std::int32_t indent) { mIndent = indent; }
    std::int32_t getIndent() const { return mIndent; }
    /// Fits the extent to the indent, the box and the label in the profile's font.
    void autoSize();

protected:
    std::int32_t mIndent = 0;
};

class GuiRadioCtrl : public GuiCheckBoxCtrl
{
public:
    static ConcreteClassRep<GuiRadioCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { GuiCheckBoxCtrl::registerFields(); }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiRadioCtrl();
};
