// The script methods and engine exports of the inspector and its rows.
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "core/strings/stringTable.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorField.h"
#include "gui/editor/guiInspectorGroup.h"

namespace
{
// Sets the whole inspection from one object. A lookup that succeeds hands the object to setTarget
// and stops there; one that fails ends with the inspector holding no targets, whatever it showed
// before.
void inspectorInspect(GuiInspector* self, const char* simObject)
{
    if (SimObject* object = Sim::lookupObject(simObject))
    {
        self->setTarget(object);
        return;
    }
    // The warning is kept for text that starts with a positive number, such as "1234" for an id
    // that finds no object. A name that finds nothing, or "0", makes atoi answer 0 and clears the
    // inspector without a message. Null is replaced first because atoi must be given a real
    // string; past this test simObject cannot be null, so the message can print it directly.
    if (std::atoi(simObject ? simObject : "") > 0)
        Con::warnLine("%s::inspect(): invalid object: %s", self->getClassName(), simObject);
    // Reached only after a failed lookup, since the branch above has already returned.
    self->clearTargets();
}

// Adds to the current targets instead of replacing them as inspect does, and passes autoSync on
// unchanged.
void inspectorAddInspect(GuiInspector* self, const char* simObject, bool autoSync)
{
    SimObject* object = Sim::lookupObject(simObject);
    if (!object)
    {
        // A failed lookup is reported for any text, names included, and the targets stay as they
        // were. The null test keeps a null pointer away from the %s of the message.
        Con::errorLine("%s::addInspect(): invalid object: %s", self->getClassName(), simObject ? simObject : "");
        return;
    }
    self->addTarget(object, autoSync);
}

void inspectorRemoveInspect(GuiInspector* self, const char* simObject)
{
    // The object must still be found by the lookup to be removed here, because removeTarget takes
    // the object itself and not its text. If it is not found, the list is left alone and an error
    // is printed.
    SimObject* object = Sim::lookupObject(simObject);
    if (!object)
    {
        Con::errorLine("%s::removeInspect(): invalid object: %s", self->getClassName(),
                       simObject ? simObject : "");
        return;
    }
    self->removeTarget(object);
}

void inspectorRefresh(GuiInspector* self)
{
    // With no targets there is no entry 0 to read, so the call ends quietly.
    if (self->getTargetCount() == 0)
        return;
    // Refreshing means passing the first target to setTarget again, the same call inspect makes.
    // Targets after the first are not passed on, and a null first entry leaves everything
    // untouched.
    if (SimObject* first = self->getTarget(0))
        self->setTarget(first);
}

const char* inspectorGetInspectObject(GuiInspector* self, std::int32_t index)
{
    // Valid indexes run from 0 to the count minus one: with two targets, 0 and 1 are accepted
    // while 2 and -1 print the error. On an empty inspector even the default index 0 is out of
    // range.
    if (index < 0 || index >= self->getTargetCount())
    {
        Con::errorLine("GuiInspector::getInspectObject() - index out of range: %i", index);
        return "";
    }
    SimObject* target = self->getTarget(index);
    // An entry can be null although its index is in range. That case answers an empty text without
    // an error, so a script has to test the result before using it as an object.
    return target ? target->getIdString() : "";
}

std::int32_t inspectorGetNumInspectObjects(GuiInspector* self)
{
    return self->getTargetCount();
}

void inspectorSetName(GuiInspector* self, const char* newObjectName)
{
    // Renames only when exactly one object is inspected. With two or more targets nothing happens,
    // so that one name is not given out while several objects are being edited together.
    if (self->getTargetCount() != 1)
        return;
    // The new name goes through the string table first, and assignName is given the resulting
    // entry, not the script's own text.
    if (SimObject* target = self->getTarget(0))
        target->assignName(StringTable::get().insert(newObjectName));
}

void inspectorApply(GuiInspector* self)
{
    // Calls inspectPostApply on each target without writing any field value. The count is read
    // again on every pass, and null entries are skipped.
    for (std::int32_t i = 0; i < self->getTargetCount(); ++i)
        if (SimObject* target = self->getTarget(i))
            target->inspectPostApply();
}

void inspectorSetObjectField(GuiInspector* self, const char* fieldName, const char* data)
{
    // Works through the row that findField answers, not on the object directly, so a name without
    // a row is ignored silently. The true asks writeValue for the callbacks, as fieldApply does by
    // default.
    if (GuiInspectorField* field = self->findField(fieldName))
        field->writeValue(data, true);
}

std::int32_t inspectorFindByObject(GuiInspector*, SimObject* object)
{
    // The inspector the script called this on plays no part: the search is static and may answer a
    // different one. A null object skips the search.
    GuiInspector* found = object ? GuiInspector::findInspectorOf(object) : nullptr;
    // Script receives the inspector's id as a number, with 0 standing for none found.
    return found ? static_cast<std::int32_t>(found->getId()) : 0;
}
} // namespace

ENGINE_SCRIPT_METHOD(GuiInspector, inspect, inspectorInspect, "virtual void inspect(const char* simObject)",
                     "Inspect the given object.\n@param simObject Object to inspect.", "");
// The trailing true is the value of autoSync when a script leaves it out.
ENGINE_SCRIPT_METHOD(GuiInspector, addInspect, inspectorAddInspect,
                     "virtual void addInspect(const char* simObject, bool autoSync)",
                     "Add the object to the list of objects being inspected.\n@param simObject Object to add to "
                     "the inspection.@param autoSync Auto sync the values when they change.",
                     true);
ENGINE_SCRIPT_METHOD(GuiInspector, removeInspect, inspectorRemoveInspect,
                     "virtual void removeInspect(const char* simObject)",
                     "Remove the object from the list of objects being inspected.\n@param simObject Object to "
                     "remove from the inspection.");
ENGINE_SCRIPT_METHOD0(GuiInspector, refresh, inspectorRefresh, "virtual void refresh()",
                      "Re-inspect the currently selected object.\n");
// The trailing 0 is the default index, so a call without arguments asks for the first target.
ENGINE_SCRIPT_METHOD(GuiInspector, getInspectObject, inspectorGetInspectObject,
                     "virtual const char* getInspectObject(S32 index)",
                     "Returns currently inspected object.\n@param index Index of object in inspection list you "
                     "want to get.@return object being inspected.",
                     0);
ENGINE_SCRIPT_METHOD0(GuiInspector, getNumInspectObjects, inspectorGetNumInspectObjects,
                      "virtual S32 getNumInspectObjects()",
                      "Return the number of objects currently being inspected.\n@return number of objects "
                      "currently being inspected.");
ENGINE_SCRIPT_METHOD(GuiInspector, setName, inspectorSetName, "virtual void setName(const char* newObjectName)",
                     "Rename the object being inspected (first object in inspect list).\n@param newObjectName "
                     "new name for object being inspected.");
ENGINE_SCRIPT_METHOD0(GuiInspector, apply, inspectorApply, "virtual void apply()",
                      "Force application of inspected object's attributes.\n");
ENGINE_SCRIPT_METHOD(GuiInspector, setObjectField, inspectorSetObjectField,
                     "virtual void setObjectField(const char* fieldname, const char* data )",
                     "Set a named fields value on the inspected object if it exists. This triggers all the "
                     "usual callbacks that would occur if the field had been changed through the gui..\n@param "
                     "fieldname Field name on object we are inspecting we want to change.@param data New Value "
                     "for the given field.");
ENGINE_SCRIPT_METHOD(GuiInspector, findByObject, inspectorFindByObject,
                     "virtual S32 findByObject(SimObject* by_object)",
                     "Returns the id of an awake inspector that is inspecting the passed object if one "
                     "exists\n@param object Object to find away inspector for.@return id of an awake inspector "
                     "that is inspecting the passed object if one exists, else NULL or 0.");

namespace
{
const char* fieldGetInspectedFieldName(GuiInspectorField* self)
{
    return self->getIndexedFieldName().c_str();
}
const char* fieldGetData(GuiInspectorField* self)
{
    // The value is read from the first target, so both an inspector and at least one target are
    // needed before getData(0) may be called. Otherwise the script gets an empty text.
    return self->getInspector() && self->getInspector()->getTargetCount() > 0 ? self->getData(0) : "";
}
const char* fieldGetInspectedFieldType(GuiInspectorField* self)
{
    return self->getFieldTypeName();
}
void fieldReset(GuiInspectorField* self)
{
    self->resetToDefault();
}
std::int32_t fieldGetInspector(GuiInspectorField* self)
{
    // A field without an inspector answers 0, the same "none" value that findByObject uses.
    return self->getInspector() ? static_cast<std::int32_t>(self->getInspector()->getId()) : 0;
}
void fieldApply(GuiInspectorField* self, const char* newValue, bool callbacks)
{
    // Both script ways of setting a value end in writeValue; here the script chooses the callbacks
    // flag, while applyWithoutUndo fixes it to false.
    self->writeValue(newValue, callbacks);
}
void fieldApplyWithoutUndo(GuiInspectorField* self, const char* data)
{
    self->writeValue(data, false);
}
} // namespace

ENGINE_SCRIPT_METHOD0(GuiInspectorField, getInspectedFieldName, fieldGetInspectedFieldName,
                      "const char* getInspectedFieldName()",
                      "() - Return the name of the field edited by this inspector field.");
ENGINE_SCRIPT_METHOD0(GuiInspectorField, getData, fieldGetData, "const char* getData()",
                      "() - Return the value currently displayed on the field.");
ENGINE_SCRIPT_METHOD0(GuiInspectorField, getInspectedFieldType, fieldGetInspectedFieldType,
                      "const char* getInspectedFieldType()",
                      "() - Return the type of the field edited by this inspector field.");
ENGINE_SCRIPT_METHOD0(GuiInspectorField, reset, fieldReset, "void reset()", "() - Reset to default value.");
ENGINE_SCRIPT_METHOD0(GuiInspectorField, getInspector, fieldGetInspector, "S32 getInspector()",
                      "() - Return the GuiInspector to which this field belongs.");
ENGINE_SCRIPT_METHOD(GuiInspectorField, apply, fieldApply, "void apply( const char * newValue, bool callbacks )",
                     "( string newValue, bool callbacks=true ) - Set the field's value. Suppress callbacks for "
                     "undo if callbacks=false.",
                     true);
ENGINE_SCRIPT_METHOD(GuiInspectorField, applyWithoutUndo, fieldApplyWithoutUndo,
                     "void applyWithoutUndo(const char * data)",
                     "() - Set field value without recording undo (same as 'apply( value, false )').");
