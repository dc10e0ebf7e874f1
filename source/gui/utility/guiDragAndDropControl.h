// GuiDragAndDropControl: carries its first child, the payload, across the
// canvas under the mouse, and tells the controls it passes over through
// their drag callbacks (enter, exit, dragged, dropped).
//
// Contract: main thread only. The carrier holds the mouse from
// startDragging (or a press on it) to the release, and with
// deleteOnMouseUp deletes itself, and so its payload, at the release. Any
// callback may delete the carrier or a target; neither is touched after
// that.
#pragma once

#include "core/util/refBase.h"
#include "gui/core/guiControl.h"

class GuiDragAndDropControl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiDragAndDropControl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;

    /// Takes the mouse with the pointer at offset inside the carrier; outside
    /// a canvas only an error (and the deletion, with deleteOnMouseUp).
    void startDragging(const Point2I& offset);
    /// The first child as a control, or null.
    GuiControl* getPayload() const;
    /// The carrier's centre in its parent's coordinates.
    Point2I getDropPoint() const;
    const Point2I& getDragOffset() const { return mDragOffset; }
    GuiControl* getLastTarget() const { return mLastTarget.getPointer(); }

    bool mDeleteOnMouseUp = false;

private:
    /// The nearest control under a canvas point, or an ancestor of it,
    /// whose namespace has the callback; the carrier hides while it looks.
    GuiControl* findDragTarget(const Point2I& point, const char* callbackName);

    Point2I mDragOffset{0, 0};
    WeakRefPtr<GuiControl> mLastTarget;
};
