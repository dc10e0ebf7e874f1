// GuiTabPageCtrl: one page of a tab book. Its text is the tab's label, which
// the book draws; the page keeps presses and keyboard focus among its own
// children.
#pragma once

#include "gui/controls/guiTextCtrl.h"

class GuiTabPageCtrl : public GuiTextCtrl
{
    using Parent = GuiTextCtrl;

public:
    static ConcreteClassRep<GuiTabPageCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiTabPageCtrl();

    /// The profile's fill and border and the children; the label is the book's.
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    /// Passes the press to the child under it; an empty spot does nothing.
    void onMouseDown(const GuiInputEvent& event) override;
    /// Null when current is outside the page; wraps to the page's first stop.
    GuiControl* findNextTabStop(GuiControl* current, bool firstCall = true) override;
    /// Null when current is outside the page; wraps to the page's last stop.
    GuiControl* findPrevTabStop(GuiControl* current, bool firstCall = true) override;
    void setText(const char* text) override;
    void inspectPostApply() override;

    /// Asks the parent tab book to show this page; nothing outside a book.
    void select();
    bool getFitBook() const { return mFitBook; }

private:
    bool mFitBook = false;
};
