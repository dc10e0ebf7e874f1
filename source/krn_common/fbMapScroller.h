// fbMapScroller: an invisible layer over the world map. Dragging on it
// moves the named scroll control by the distance the mouse moved, while
// presses, releases and hovering still reach the map buttons beneath.
//
// Contract: main thread only. The target is looked up by name at the first
// drag and kept until it is deleted; a name that finds no scroll control
// makes drags do nothing.
#pragma once

#include "console/sim/simObject.h"
#include "core/strings/stringTable.h"
#include "gui/core/guiControl.h"

class fbMapScroller : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<fbMapScroller> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    fbMapScroller();

    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;

    GuiControl* getScrollTarget() const { return mScrollTarget.getPointer(); }
    const Point2I& getLastMousePos() const { return mLastMousePos; }

private:
    InternedString mMyScroll;
    SimObjectPtr<GuiControl> mScrollTarget;
    /// (-1, -1) until the first press or drag.
    Point2I mLastMousePos{-1, -1};
};
