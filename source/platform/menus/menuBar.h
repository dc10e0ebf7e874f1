// MenuBar: a set of PopupMenus that becomes the native menu bar of a canvas's
// window. While attached, every change of membership or order is carried
// over to the native bar at once.
//
// Contract: members are referenced, not owned. A member that is no PopupMenu
// is skipped with a warning. Main thread only.
#pragma once

#include "console/sim/simSet.h"
#include "gui/core/guiCanvas.h"

class GuiCanvas;
class PopupMenu;

class MenuBar : public SimSet
{
public:
    static ConcreteClassRep<MenuBar> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { SimSet::registerFields(); }

    ~MenuBar() override;

    void attachToMenuBar(GuiCanvas* canvas, std::int32_t position);
    void removeFromMenuBar();
    /// Re-places one menu, or rebuilds the whole bar for a null menu.
    void updateMenuBar(PopupMenu* menu);
    GuiCanvas* getCanvas() const { return mCanvas.getPointer(); }

    /// Adds the object, then moves it to pos, clamped to the members.
    void insertAt(SimObject* object, std::int32_t pos);

    bool reorder(SimObject* object, SimObject* target) override;
    void addObject(SimObject* object) override;
    void insertObject(SimObject* object, std::int32_t index) override;
    void removeObject(SimObject* object) override;
    void appendObject(SimObject* object) override;
    void removeLastObject() override;

private:
    WeakRefPtr<GuiCanvas> mCanvas;
};
