// The drag-and-drop carrier: its class record, picking up and moving with
// the mouse, finding the controls under it and dropping.
#include "gui/utility/guiDragAndDropControl.h"

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiExportCall.h"

namespace
{
// Moves a carrier control with the mouse and raises drag callbacks on the controls beneath it.
// startDragging, called from script or by a press, takes the mouse lock and records the grip
// offset; onMouseDragged then moves the carrier and raises exit, enter and dragged; onMouseUp
// releases the lock, raises the drop and may delete the carrier. These handlers find their targets
// through findDragTarget, and mLastTarget carries the entered control from one drag event to the
// next. Since callbacks run script, weak references are tested before the carrier is used again.
constexpr const char* kDragAndDropDescription =
    "A special control that implements drag&drop behavior.\nThe control will notify other controls as it "
    "moves "
    "across the canvas.\nContent can be attached through dynamic fields or child objects.";
} // namespace

ConcreteClassRep<GuiDragAndDropControl> GuiDragAndDropControl::sClassRep("GuiDragAndDropControl",
                                                                         "TypeGuiDragAndDropControl",
                                                                         &GuiControl::sClassRep, "Gui Other",
                                                                         kDragAndDropDescription);
std::int32_t TypeGuiDragAndDropControlRef = -1;
SimObjectRefConsoleBaseType<GuiDragAndDropControl>
    gTypeGuiDragAndDropControlRef(&TypeGuiDragAndDropControlRef, "TypeGuiDragAndDropControlRef");

const EngineTypeInfo* GuiDragAndDropControl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiDragAndDropControl, _Private::_ConcreteClassBase<GuiDragAndDropControl>>>
        sType("GuiDragAndDropControl", &EngineExportScope::root(), kDragAndDropDescription,
              GuiControl::staticGetType());
    return &*sType;
}

void GuiDragAndDropControl::registerFields()
{
    addTypedField(
        "deleteOnMouseUp", TypeBool, fieldOffset(&GuiDragAndDropControl::mDeleteOnMouseUp),
        "If true, the control deletes itself when the left mouse button is released.\n\nIf at this "
        "point, the drag&drop control still contains its payload, it will be deleted along with the "
        "control.");
    Parent::registerFields();
}

GuiControl* GuiDragAndDropControl::getPayload() const
{
    // The cast gives null for a first child that is not a control, so callbacks must be ready for
    // a null payload.
    return dynamic_cast<GuiControl*>(first());
}

Point2I GuiDragAndDropControl::getDropPoint() const
{
    // Integer halves: a carrier at 100,80 with extent 65 by 40 gives 100 + 32 and 80 + 20, so
    // 132,100.
    return Point2I(getPosition().x + getExtent().x / 2, getPosition().y + getExtent().y / 2);
}

GuiControl* GuiDragAndDropControl::findDragTarget(const Point2I& point, const char* callbackName)
{
    GuiControl* parent = getParent();
    // Without a child there is no target, so an empty carrier still moves but raises no enter,
    // dragged or dropped.
    if (empty() || !parent)
        return nullptr;
    // The flag alone, not setVisible: hiding for the search raises nothing.
    mVisible = false;
    // The carrier lies under the mouse itself and would be the hit if it were still visible.
    GuiControl* hit = parent->findHitControl(point, -1);
    mVisible = true;
    // Climbs from the hit towards the root. A button without the callback inside a window that has
    // it yields the window.
    for (GuiControl* control = hit; control; control = control->getParent())
        if (control->isMethod(callbackName))
            return control;
    return nullptr;
}

void GuiDragAndDropControl::startDragging(const Point2I& offset)
{
    GuiCanvas* root = getRoot();
    if (!root)
    {
        Con::errorLine("GuiDragAndDropControl::startDragging - GuiDragAndDropControl wasn't added to the gui "
                       "before the drag started.");
        // The carrier may be gone when this returns, so a caller must not use it afterwards
        // without checking.
        if (mDeleteOnMouseUp)
            deleteObject();
        return;
    }
    WeakRefPtr<GuiDragAndDropControl> alive(this);
    // Another control may hold the lock, such as the one whose press began the drag. It is told
    // that the mouse left before it loses the lock, and that call may delete either side, hence
    // the two checks.
    if (GuiControl* holder = root->getMouseLockControl(); holder && holder != this)
    {
        WeakRefPtr<GuiControl> lockHolder(holder);
        holder->onMouseLeave(GuiInputEvent{});
        if (!alive)
            return;
        if (lockHolder)
            root->unlockMouse(lockHolder.getPointer());
    }
    lockMouse();
    root->setFirstResponder(this);
    mDragOffset = offset;
    // Forgetting the last target makes the first drag event raise enter, even over the control
    // where the previous drag ended.
    mLastTarget = nullptr;
}

void GuiDragAndDropControl::onMouseDown(const GuiInputEvent& event)
{
    // A press at 130,90 on a carrier at 100,80 stores 30,10; a drag to 200,150 then places the
    // carrier at 170,140, with the same spot under the pointer.
    startDragging(event.mousePoint - getPosition());
}

void GuiDragAndDropControl::onMouseDragged(const GuiInputEvent& event)
{
    (void)setPosition(event.mousePoint - mDragOffset);
    WeakRefPtr<GuiDragAndDropControl> alive(this);
    GuiControl* target = findDragTarget(event.mousePoint, "onControlDragEnter");
    if (target != mLastTarget.getPointer())
    {
        // The exit callback below may delete the new target. The weak reference then reads null,
        // enter is skipped and no target is remembered.
        WeakRefPtr<GuiControl> entered(target);
        if (GuiControl* previous = mLastTarget.getPointer())
        {
            previous->callOnControlDragExit(getPayload(), getDropPoint());
            if (!alive)
                return;
        }
        if (GuiControl* next = entered.getPointer())
        {
            next->callOnControlDragEnter(getPayload(), getDropPoint());
            if (!alive)
                return;
        }
        mLastTarget = entered.getPointer();
    }
    // A separate search, because the nearest control with onControlDragged need not be the one
    // that has onControlDragEnter.
    if (GuiControl* dragTarget = findDragTarget(event.mousePoint, "onControlDragged"))
        dragTarget->callOnControlDragged(getPayload(), getDropPoint());
}

void GuiDragAndDropControl::onMouseUp(const GuiInputEvent& event)
{
    // Released before the drop handler runs, so the lock is given up even if that handler deletes
    // the carrier.
    unlockMouse();
    WeakRefPtr<GuiDragAndDropControl> alive(this);
    // Searched afresh rather than taken from mLastTarget; the control entered last gets no exit
    // callback on a drop.
    if (GuiControl* dropTarget = findDragTarget(event.mousePoint, "onControlDropped"))
    {
        dropTarget->callOnControlDropped(getPayload(), getDropPoint());
        // A drop handler that deleted the carrier leaves nothing to delete.
        if (!alive)
            return;
    }
    // Also reached when no control took the drop. A handler that wants to keep the payload must
    // have moved it out of the carrier by now.
    if (mDeleteOnMouseUp)
        deleteObject();
}

namespace
{
// The two integers are the grip offset inside the carrier, not a position on the canvas.
void exportStartDragging(GuiDragAndDropControl* self, std::int32_t x, std::int32_t y)
{
    guiExportDo(self, [&](GuiDragAndDropControl& c) { c.startDragging(Point2I(x, y)); });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiDragAndDropControl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiDragAndDropControl);
ENGINE_SCRIPT_METHOD(
    GuiDragAndDropControl, startDragging, exportStartDragging, "void startDragging( int x, int y )",
    "Start the drag operation.\n\n@param x X coordinate for the mouse pointer offset which the drag "
    "control should position itself.\n@param y Y coordinate for the mouse pointer offset which the "
    "drag control should position itself.",
    0, 0);
