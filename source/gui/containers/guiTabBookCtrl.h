// GuiTabBookCtrl: the book that shows one of its tab pages at a time. For
// now only the selection that a page asks for.
#pragma once

#include "core/util/refBase.h"
#include "gui/controls/guiContainer.h"

class GuiTabPageCtrl;

class GuiTabBookCtrl : public GuiContainer
{
    using Parent = GuiContainer;

public:
    static ConcreteClassRep<GuiTabBookCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    /// Makes page the shown page; a page of another book is ignored.
    virtual void selectPage(GuiTabPageCtrl* page);
    GuiTabPageCtrl* getSelectedPage() const;
    /// Where the pages go, in the book's coordinates: for now the whole book,
    /// until the book draws a tab strip of its own.
    virtual RectI getPageRect() const { return RectI(Point2I(0, 0), getExtent()); }

private:
    WeakRefPtr<GuiControl> mSelectedPage;
};
