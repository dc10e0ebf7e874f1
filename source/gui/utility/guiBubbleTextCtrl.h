// GuiBubbleTextCtrl: a one-line text that opens its whole text, read as
// markup, in a fixed-size pop-up at the mouse when clicked; the next click
// anywhere on the canvas closes it.
//
// Contract: main thread only. The pop-up's three objects belong to this
// control alone; it closes them on sleep and removal, so none outlives it.
// A click never runs the control's command.
#pragma once

#include "core/util/refBase.h"
#include "gui/controls/guiTextCtrl.h"

class GuiMLTextCtrl;

class GuiBubbleTextCtrl : public GuiTextCtrl
{
    using Parent = GuiTextCtrl;

public:
    static ConcreteClassRep<GuiBubbleTextCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiBubbleTextCtrl();
    ~GuiBubbleTextCtrl() override;

    void onMouseDown(const GuiInputEvent& event) override;
    void onSleep() override;
    void onRemove() override;

    bool isPopupOpen() const { return mPopupOpen; }
    GuiControl* getPopupDialog() const { return mPopupDialog.getPointer(); }
    GuiControl* getPopupFrame() const { return mPopupFrame.getPointer(); }
    GuiMLTextCtrl* getPopupText() const;

private:
    void openPopup(const Point2I& at);
    void closePopup();

    bool mPopupOpen = false;
    // Weak, so a script that deletes part of the pop-up leaves no dangling
    // pointer behind.
    WeakRefPtr<GuiControl> mPopupDialog;
    WeakRefPtr<GuiControl> mPopupFrame;
    WeakRefPtr<GuiControl> mPopupText;
};
