#include "gui/editor/guiInspectorTypes.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gui/editor/guiDebugger.h"
#include "gui/editor/guiInspector.h"

ConcreteClassRep<GuiInspectorTypeName> GuiInspectorTypeName::sClassRep("GuiInspectorTypeName",
                                                                       "TypeGuiInspectorTypeName",
                                                                       &GuiInspectorField::sClassRep,
                                                                       "Gui Editor", nullptr);
std::int32_t TypeGuiInspectorTypeNameRef = -1;
SimObjectRefConsoleBaseType<GuiInspectorTypeName> gTypeGuiInspectorTypeNameRef(&TypeGuiInspectorTypeNameRef,
                                                                               "TypeGuiInspectorTypeNameRef");

const EngineTypeInfo* GuiInspectorTypeName::staticGetType()
{
    static EngineClassTypeInfo<GuiInspectorTypeName, _Private::_ConcreteClassBase<GuiInspectorTypeName>>
        sType("GuiInspectorTypeName", &EngineExportScope::root(),
              "@brief Inspector field type for Name\n\nEditor use only.\n\n@internal",
              GuiInspectorField::staticGetType());
    return &sType;
}

ENGINE_EXPORT_CREATE(GuiInspectorTypeName);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiInspectorTypeName);

void GuiInspectorTypeName::consoleInit()
{
    Parent::consoleInit();
    if (ConsoleBaseType* type = ConsoleBaseType::getType(TypeName))
        type->setInspectorControlClass("GuiInspectorTypeName");
}

bool GuiInspectorTypeName::acceptText(const char* text)
{
    return checkObjectName(text, mInspector ? mInspector->getTarget(0) : nullptr);
}
