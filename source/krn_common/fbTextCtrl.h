// fbTextCtrl: a one-line text that reacts to the mouse. It draws its text
// in its own colour, the profile's font colour or, while highlighted, the
// profile's highlight colour; reports mouse-down, enter and leave to script
// or to a host's callback slots; and can hand its clicks to its parent. It
// draws no background or border.
//
// Contract: main thread only. An inactive control raises no callbacks and
// draws unhighlighted.
#pragma once

#include "core/util/refBase.h"
#include "gui/controls/guiTextCtrl.h"

class fbHLMLTextCtrl;

class fbTextCtrl : public GuiTextCtrl
{
    using Parent = GuiTextCtrl;

public:
    static ConcreteClassRep<fbTextCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseEnter(const GuiInputEvent& event) override;
    void onMouseLeave(const GuiInputEvent& event) override;
    void onRightMouseDown(const GuiInputEvent& event) override;
    /// Width to the text (0 when empty) and height to the font, without the
    /// base's 4-pixel margin.
    void fitToText() override;

    // ---- Own virtual operations, in slot order -------------------------------
    virtual void callOnMouseDown();
    virtual void callOnMouseEnter();
    virtual void callOnMouseLeave();

    void setHighlighted(bool on) { mHighlighted = on; }
    void setForceHighlight(bool on) { mForceHighlight = mHighlighted = on; }
    void setTextColor(const ColorI& colour) { mTextColor = colour; }
    void linkMarkupCtrl(fbHLMLTextCtrl* control);
    bool isHighlighted() const { return mHighlighted; }
    bool isForceHighlight() const { return mForceHighlight; }
    const ColorI& getTextColor() const { return mTextColor; }

private:
    void hover(bool on);

    bool mHLon = false;
    bool mPassEvents = false;
    bool mUseProfileColor = false;
    ColorI mTextColor{0, 0, 0, 255};
    bool mHighlighted = false;
    bool mForceHighlight = false;
    WeakRefPtr<GuiControl> mLinkedCtrl;
    bool mLinkedIsMarkup = false;
};
