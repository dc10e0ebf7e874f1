// The pop-up menu's open list: the text list that shows the entries with
// their colour boxes and schemes, and the background that covers the canvas
// and turns a click outside the list into a cancel. Both exist only while
// their menu is open and forward the decisive events to it.
#pragma once

#include "gui/controls/guiTextListCtrl.h"

class GuiPopUpMenuCtrl;

class GuiPopupTextListCtrl : public GuiTextListCtrl
{
    using Parent = GuiTextListCtrl;

public:
    explicit GuiPopupTextListCtrl(GuiPopUpMenuCtrl* menu) : mOwnerMenu(menu) {}

    void onMouseUp(const GuiInputEvent& event) override;
    bool onKeyDown(const GuiInputEvent& event) override;
    void notifyCellSelected(const Point2I& cell) override;
    void renderCell(const Point2I& offset, const Point2I& cell, bool selected, bool mouseOver) override;

protected:
    GuiPopUpMenuCtrl* owner() const { return mOwnerMenu; }

private:
    /// True when some row is a category (the extended menu's header rows).
    bool hasCategoryRow() const;

    GuiPopUpMenuCtrl* mOwnerMenu;
};

class GuiPopUpBackgroundCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    explicit GuiPopUpBackgroundCtrl(GuiPopUpMenuCtrl* menu) : mOwnerMenu(menu) {}

    void onMouseDown(const GuiInputEvent& event) override;

private:
    GuiPopUpMenuCtrl* mOwnerMenu;
};
