// GuiMLTextEditCtrl: the editable markup text control. Typing, deletion,
// clipboard cut and paste, cursor keys across lines and a drawn cursor on
// top of the markup text control; its links are plain text.
//
// Contract: main thread only. Every insertion obeys maxChars.
#pragma once

#include "gui/controls/guiMLTextCtrl.h"

class GuiMLTextEditCtrl : public GuiMLTextCtrl
{
    using Parent = GuiMLTextCtrl;

public:
    static ConcreteClassRep<GuiMLTextEditCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    GuiMLTextEditCtrl();

    bool resize(const Point2I& position, const Point2I& extent) override;
    void setFirstResponder() override;
    using GuiControl::setFirstResponder;
    void onLoseFirstResponder() override;
    bool onWake() override;
    bool onKeyDown(const GuiInputEvent& event) override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;

private:
    /// Deletes an active selection and puts the cursor at its start.
    void deleteSelection();
    void deleteByKey(bool backwards);
    void moveCursorByKey(std::uint32_t keyCode);
    void insertText(const char* text, std::size_t bytes);

    String mEscapeCommand;
};
