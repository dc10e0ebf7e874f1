/*
 * Ties field editor classes to the console types they serve, finds the name table of a field, and
 * implements the editor for object names. An editor's consoleInit stores its class name in the
 * console types through one of two setters, by type id or by engine type kind.
 */
#include "gui/editor/guiInspectorTypes.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gui/editor/guiDebugger.h"
#include "gui/editor/guiInspector.h"

INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeName, GuiInspectorField, "Inspector field type for Name");

void setInspectorClassOfType(std::int32_t typeId, const char* className)
{
    // Unregistered ids, such as the initial -1, are ignored.
    if (typeId < 0 || typeId >= ConsoleBaseType::getTypeCount())
        return;
    if (ConsoleBaseType* type = ConsoleBaseType::getType(typeId))
        type->setInspectorControlClass(className);
}

void setInspectorClassOfKind(std::int32_t kind, const char* className)
{
    for (ConsoleBaseType* type = ConsoleBaseType::getListHead(); type; type = type->getNextType())
    {
        // Types without engine type information have no kind and are skipped.
        const EngineTypeInfo* engineType = type->getEngineTypeInfo();
        if (engineType && engineType->getTypeKind() == kind)
            type->setInspectorControlClass(className);
    }
}

const EnumTable* inspectorFieldTable(const AbstractClassRep::Field* field)
{
    if (!field)
        return nullptr;
    // The field's own table wins over its type's.
    if (field->table)
        return field->table;
    if (field->type < 0 || field->type >= ConsoleBaseType::getTypeCount())
        return nullptr;
    ConsoleBaseType* type = ConsoleBaseType::getType(field->type);
    const EngineTypeInfo* engineType = type ? type->getEngineTypeInfo() : nullptr;
    return engineType ? engineType->getEnumTable() : nullptr;
}

void GuiInspectorTypeName::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfType(TypeName, "GuiInspectorTypeName");
}

bool GuiInspectorTypeName::acceptText(const char* text)
{
    // Without an inspector the check runs against a null object.
    return checkObjectName(text, mInspector ? mInspector->getTarget(0) : nullptr);
}
