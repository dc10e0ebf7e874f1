// Registration of the canvas class, its focus, mouse lock and accelerators.
#include "gui/core/guiCanvas.h"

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
