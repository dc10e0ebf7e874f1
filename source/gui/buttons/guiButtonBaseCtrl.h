// GuiButtonBaseCtrl: the behaviour every button shares. A press and a
// release on the button make one click, which changes the on state by the
// button type, raises "onClick" and runs the command. Radio buttons with the
// same group number under one parent exclude each other. The base draws
// nothing; the derived buttons draw from the state fields.
//
// Contract: main thread only. A click's script may delete the button (and
// its dialog): nothing of the button is touched after a click that did.
#pragma once

#include <cstdint>

#include "core/strings/stringTable.h"
#include "gui/core/guiControl.h"

class SFXTrack;

class GuiButtonBaseCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiButtonBaseCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    enum ButtonType : std::int32_t
    {
        ButtonTypePush = 0,
        ButtonTypeCheck = 1,
        ButtonTypeRadio = 2,
    };

    GuiButtonBaseCtrl();

    void setText(const char* text);
    /// The label from the string id held in the named variable (or object
    /// field path); a missing variable or the id -1 changes nothing.
    void setTextID(const char* name);
    /// The label from this id of the control's language table.
    void setTextID(std::int32_t id);
    const char* getText() const { return mButtonText.c_str(); }
    /// No click, no callback, no variable; nothing while inactive.
    void setStateOn(bool isOn);
    bool getStateOn() const { return mStateOn; }
    void resetState();

    bool isDepressed() const { return mDepressed; }
    bool isHighlighted() const { return mHighlighted; }
    bool isMouseDragged() const { return mMouseDragged; }
    ButtonType getButtonType() const { return mButtonType; }
    void setButtonType(ButtonType type) { mButtonType = type; }
    std::int32_t getGroupNum() const { return mRadioGroup; }

    bool onWake() override;
    const char* getValue() override;
    void setValue(const char* value) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onMouseEnter(const GuiInputEvent& event) override;
    void onMouseLeave(const GuiInputEvent& event) override;
    void onRightMouseUp(const GuiInputEvent& event) override;
    void onAcceleratorPress(std::uint32_t index) override;
    void onAcceleratorRelease(std::uint32_t index) override;
    bool onKeyDown(const GuiInputEvent& event) override;
    bool onKeyUp(const GuiInputEvent& event) override;
    /// The click.
    void onAction() override;
    void receiveMessage(GuiControl* sender, std::int32_t message) override;

    virtual void callOnMouseDown();
    virtual void callOnMouseUp();
    virtual void callOnClick();
    virtual void callOnRightClick();
    virtual void callOnDoubleClick();
    virtual void callOnMouseEnter();
    virtual void callOnMouseLeave();
    virtual void callOnMouseDragged();

protected:
    /// The state from "variable" read as a bool (false when missing or empty).
    void reloadStateFromVariable();
    void writeStateToVariable();
    /// One-shot, non-positional; nothing without a track or a sound system.
    static void playSound(SFXTrack* track);

    InternedString mButtonText;
    InternedString mButtonTextID;
    bool mDepressed = false;
    bool mHighlighted = false;
    bool mStateOn = false;
    ButtonType mButtonType = ButtonTypePush;
    std::int32_t mRadioGroup = -1;
    bool mUseMouseEvents = false;
    Point2I mMouseDownPoint{0, 0};
    bool mMouseDragged = false;
};

const EngineTypeInfo& engineEnumType(GuiButtonBaseCtrl::ButtonType);
extern std::int32_t TypeGuiButtonType;

/// The string-table index held by the named object field path or global
/// variable; -1 when neither names one.
std::int32_t guiTextIndexNamedBy(const char* name);

/// A text is true when it is "true" (any case) or a non-zero number.
bool guiButtonTextIsTrue(const char* text);
