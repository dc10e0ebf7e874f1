// Registration of the canvas class, its focus, mouse lock and accelerators.
#include "gui/core/guiCanvas.h"

#include <algorithm>

#include "gui/core/guiControl.h"

ConcreteClassRep<GuiCanvas> GuiCanvas::sClassRep("GuiCanvas", "TypeGuiCanvas", &SimObject::sClassRep);

GuiControl* GuiCanvas::getFirstResponder() const
{
    return mFirstResponder.getPointer();
}

GuiControl* GuiCanvas::getMouseLockedControl() const
{
    return mMouseCapturedControl.getPointer();
}

void GuiCanvas::mouseLock(GuiControl* control)
{
    mMouseCapturedControl = control;
}

void GuiCanvas::setFirstResponder(GuiControl* control)
{
    GuiControl* previous = mFirstResponder.getPointer();
    if (previous == control)
        return;
    mFirstResponder = control;
    if (previous)
        previous->onLoseFirstResponder();
    if (control)
        control->onGainFirstResponder();
}

void GuiCanvas::mouseUnlock(GuiControl* control)
{
    if (mMouseCapturedControl.getPointer() == control)
        mMouseCapturedControl = nullptr;
}

void GuiCanvas::addAcceleratorKey(GuiControl* control, std::uint32_t index, std::uint32_t keyCode,
                                  std::uint32_t modifier)
{
    if (keyCode == 0)
        return;
    AccKeyMap entry;
    entry.ctrl = control;
    entry.index = index;
    entry.keyCode = keyCode;
    entry.modifier = modifier;
    mAcceleratorMap.push_back(entry);
}

void GuiCanvas::addUpdateRegion(const Point2I& position, const Point2I& extent)
{
    if (extent.x <= 0 || extent.y <= 0)
        return;
    if (mUpdateRegion.extent.x <= 0 || mUpdateRegion.extent.y <= 0)
    {
        mUpdateRegion = RectI(position, extent);
        return;
    }
    const std::int32_t left = std::min(mUpdateRegion.point.x, position.x);
    const std::int32_t top = std::min(mUpdateRegion.point.y, position.y);
    const std::int32_t right =
        std::max(mUpdateRegion.point.x + mUpdateRegion.extent.x, position.x + extent.x);
    const std::int32_t bottom =
        std::max(mUpdateRegion.point.y + mUpdateRegion.extent.y, position.y + extent.y);
    mUpdateRegion = RectI(left, top, right - left, bottom - top);
}
