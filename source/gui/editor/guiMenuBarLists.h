// The open menu's controls: the transparent background that covers the
// canvas while a drop-down is open (a click on it closes the menu), the
// submenu's background that only claims its own frame, and the text list
// that shows the rows. They live only while their list is open and forward
// the decisive events to the bar.
#pragma once

#include "gui/controls/guiTextListCtrl.h"

class GuiMenuBar;
class GuiMenuTextListCtrl;

class GuiMenuBackgroundCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    GuiMenuBackgroundCtrl(GuiMenuBar* bar, GuiMenuTextListCtrl* list) : mMenuBar(bar), mList(list) {}

    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseMove(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;

protected:
    GuiMenuBar* mMenuBar;
    GuiMenuTextListCtrl* mList;
};

class GuiSubmenuBackgroundCtrl : public GuiMenuBackgroundCtrl
{
    using Parent = GuiMenuBackgroundCtrl;

public:
    using GuiMenuBackgroundCtrl::GuiMenuBackgroundCtrl;

    /// Claims the point only over its frame, so the drop-down below keeps the
    /// mouse elsewhere.
    bool pointInControl(const Point2I& parentPoint) override;
};

class GuiMenuTextListCtrl : public GuiTextListCtrl
{
    using Parent = GuiTextListCtrl;

public:
    explicit GuiMenuTextListCtrl(GuiMenuBar* bar) : mMenuBar(bar) {}

    void onMouseDown(const GuiInputEvent&) override {}
    void onMouseUp(const GuiInputEvent& event) override;
    bool onKeyDown(const GuiInputEvent& event) override;
    void notifyCellHighlighted(const Point2I& cell) override;
    void renderCell(const Point2I& offset, const Point2I& cell, bool selected, bool mouseOver) override;

    bool isSubmenuList() const { return mIsSubmenuList; }
    void setSubmenuList(bool submenu) { mIsSubmenuList = submenu; }

private:
    GuiMenuBar* mMenuBar;
    bool mIsSubmenuList = false;
};
