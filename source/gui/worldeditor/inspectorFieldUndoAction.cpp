// The inspector's field undo step and its script face.
#include "gui/worldeditor/inspectorFieldUndoAction.h"

#include <strings.h>

#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "gui/editor/guiInspector.h"

namespace
{
// Reverses one inspector edit by swapping texts: undo writes the kept value into the field and
// keeps the one it found, so the same code serves redo. The action's registered fields say which
// object, field and array element to change. Undo looks the object up by id on each run, so the
// action holds no pointer to it between runs.
constexpr const char* kInspectorFieldUndoActionDoc =
    "@brief Inspector Field undo action instance\n\n"
    "Not intended for game development, for editors or internal use only.\n\n @internal";
} // namespace

std::int32_t TypeInspectorFieldUndoActionRef = -1;

namespace
{
SimObjectRefConsoleBaseType<InspectorFieldUndoAction> gTypeInspectorFieldUndoActionRef(
    &TypeInspectorFieldUndoActionRef, "TypeInspectorFieldUndoActionRef");
} // namespace

ConcreteClassRep<InspectorFieldUndoAction> InspectorFieldUndoAction::sClassRep(
    "InspectorFieldUndoAction", "TypeInspectorFieldUndoAction", &UndoAction::sClassRep, "",
    kInspectorFieldUndoActionDoc);

const EngineTypeInfo* InspectorFieldUndoAction::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<InspectorFieldUndoAction, _Private::_ConcreteClassBase<InspectorFieldUndoAction>>>
        sType("InspectorFieldUndoAction", &EngineExportScope::root(), kInspectorFieldUndoActionDoc,
              UndoAction::staticGetType());
    return &*sType;
}

const EngineTypeInfo* InspectorFieldUndoAction::getType() const
{
    return staticGetType();
}

void InspectorFieldUndoAction::registerFields()
{
    using C = InspectorFieldUndoAction;
    addTypedField("inspectorGui", TypeGuiInspectorRef, fieldOffset(&C::mInspectorGui), nullptr);
    addTypedField("objectId", TypeS32, fieldOffset(&C::mObjectId), nullptr);
    addTypedField("fieldName", TypeString, fieldOffset(&C::mFieldName), nullptr);
    // The registered type has to fit the member at the offset: the value is a String, while the
    // name and index are InternedString.
    addTypedField("fieldValue", TypeRealString, fieldOffset(&C::mFieldValue), nullptr);
    addTypedField("arrayIndex", TypeString, fieldOffset(&C::mArrayIndex), nullptr);
    UndoAction::registerFields();
}

InspectorFieldUndoAction::InspectorFieldUndoAction() = default;

InspectorFieldUndoAction::~InspectorFieldUndoAction() = default;

void InspectorFieldUndoAction::undo()
{
    // Held through a SimObjectPtr, which turns null when the object is deleted; the checks after
    // the write depend on that.
    const SimObjectPtr<SimObject> object(Sim::lookupObjectById(static_cast<SimObjectId>(mObjectId)));
    if (object.isNull() || mFieldName.isNull() || !*mFieldName.c_str())
        return;

    // Settled once here, so that reading, writing and refreshing all address the same element.
    const char* index = mArrayIndex.isNull() ? nullptr : mArrayIndex.c_str();
    if (index && (!*index || strcasecmp(index, "(null)") == 0))
        index = nullptr;

    const char* current = object->getDataField(mFieldName, index);
    // Copied before the write, so that setting the field cannot change the old text.
    const String replaced(current ? current : "");

    object->inspectPreApply();
    object->setDataField(mFieldName, index, mFieldValue.c_str());
    // The class's setter or hooks run script, which may delete the object.
    if (!object.isNull())
        object->inspectPostApply();

    auto* inspector = dynamic_cast<GuiInspector*>(mInspectorGui.resolve());
    // The object is tested again because inspectPostApply may have run script too, and the count
    // is tested before target 0 is asked for.
    if (inspector && !object.isNull() && inspector->getTargetCount() > 0 &&
        inspector->getTarget(0) == object.getPointer())
        (void)inspector->refreshField(mFieldName, index);

    // Done last because the write above reads mFieldValue. For an edit from 5 to 8 the action
    // starts with "5"; undo writes "5" and keeps "8", and redo writes "8" and keeps "5".
    mFieldValue = replaced;
}

ENGINE_EXPORT_CREATE(InspectorFieldUndoAction);
ENGINE_EXPORT_STATIC_GET_TYPE(InspectorFieldUndoAction);
