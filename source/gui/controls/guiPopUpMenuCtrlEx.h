// GuiPopUpMenuCtrlEx: the drop-down list with categories (header rows with
// the id -1 that group the entries of the open list), a hover callback on
// the open list and a colour query. Scripts see it as a class of its own
// beside the plain menu, not as a kind of it.
//
// Contract: main thread only. Texts are unique within one menu.
#pragma once

#include "gui/controls/guiPopUpMenuCtrl.h"
#include "gui/controls/guiPopUpMenuTextList.h"

class GuiPopUpMenuCtrlEx : public GuiPopUpMenuCtrl
{
public:
    static ConcreteClassRep<GuiPopUpMenuCtrlEx> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    GuiPopUpMenuCtrlEx() { mExtended = true; }

    /// Adds a header row: id -1, the colour suffix parsed, equal texts refused.
    void addCategory(const char* text);
    /// The entry's colour box as a colour text; "" without an entry or a box.
    const char* getColorById(std::int32_t id) const;

protected:
    GuiPopupTextListCtrl* makePopupList() override;

private:
    bool mHotTrackCallback = false;
};

/// The extended menu's open list: clicks on a category keep it open, and
/// every mouse move reports the hovered row's id to the menu.
class GuiPopupTextListCtrlEx : public GuiPopupTextListCtrl
{
    using Parent = GuiPopupTextListCtrl;

public:
    using GuiPopupTextListCtrl::GuiPopupTextListCtrl;

    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseMove(const GuiInputEvent& event) override;
};
