// The tab book's class record and page selection.
#include "gui/containers/guiTabBookCtrl.h"

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gui/controls/guiTabPageCtrl.h"

ConcreteClassRep<GuiTabBookCtrl> GuiTabBookCtrl::sClassRep("GuiTabBookCtrl", "TypeGuiTabBookCtrl",
                                                           &GuiContainer::sClassRep, "Gui Containers");
std::int32_t TypeGuiTabBookCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiTabBookCtrl> gTypeGuiTabBookCtrlRef(&TypeGuiTabBookCtrlRef, "TypeGuiTabBookCtrlRef");

const EngineTypeInfo* GuiTabBookCtrl::staticGetType()
{
    static EngineClassTypeInfo<GuiTabBookCtrl, _Private::_ConcreteClassBase<GuiTabBookCtrl>> sType(
        "GuiTabBookCtrl", &EngineExportScope::root(), "", GuiContainer::staticGetType());
    return &sType;
}

void GuiTabBookCtrl::selectPage(GuiTabPageCtrl* page)
{
    if (!page || page->getParent() != this)
        return;
    mSelectedPage = page;
    invalidate();
}

GuiTabPageCtrl* GuiTabBookCtrl::getSelectedPage() const
{
    return static_cast<GuiTabPageCtrl*>(mSelectedPage.getPointer());
}
