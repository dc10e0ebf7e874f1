#include "gui/controls/guiContainer.h"

#include "console/engine/engineAPI.h"

ConcreteClassRep<GuiContainer> GuiContainer::sClassRep("GuiContainer", "TypeGuiContainer",
                                                       &GuiControl::sClassRep);

const EngineTypeInfo* GuiContainer::staticGetType()
{
    static EngineClassTypeInfo<GuiContainer, _Private::_ConcreteClassBase<GuiContainer>> sType(
        "GuiContainer", &EngineExportScope::root(), "", GuiControl::staticGetType());
    return &sType;
}
