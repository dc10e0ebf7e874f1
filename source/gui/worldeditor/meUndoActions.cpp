// Create and delete steps of the editors, and their script face.
#include "gui/worldeditor/meUndoActions.h"

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simDictionary.h"
#include "console/sim/simGroup.h"
#include "core/strings/stringTable.h"

namespace
{
constexpr const char* kMECreateUndoActionDoc =
    "@brief Material Editor create undo instance\n\n"
    "Not intended for game development, for editors or internal use only.\n\n @internal";
constexpr const char* kMEDeleteUndoActionDoc =
    "@brief Material Editor delete undo instance\n\n"
    "Not intended for game development, for editors or internal use only.\n\n @internal";
} // namespace

std::int32_t TypeMECreateUndoActionRef = -1;
std::int32_t TypeMEDeleteUndoActionRef = -1;

namespace
{
SimObjectRefConsoleBaseType<MECreateUndoAction> gTypeMECreateUndoActionRef(&TypeMECreateUndoActionRef,
                                                                           "TypeMECreateUndoActionRef");
SimObjectRefConsoleBaseType<MEDeleteUndoAction> gTypeMEDeleteUndoActionRef(&TypeMEDeleteUndoActionRef,
                                                                           "TypeMEDeleteUndoActionRef");

/// Calls a script method of the action without arguments; one that script
/// does not define does nothing.
void raiseUndoCallback(UndoAction* action, const char* method)
{
    if (!action->isProperlyAdded())
        return;
    const char* argv[2] = {method, action->getIdString()};
    (void)Con::executeTexts(action, 2, argv);
}

/// Saves the object into the entry the first time and deletes it, keeping
/// the id of its group.
void saveAndDelete(MEUndoObjectState& entry, SimObject* object)
{
    if (!entry.memento->hasState())
        entry.memento->save(object);
    SimGroup* group = object->getGroup();
    entry.groupId = group ? group->getId() : 0;
    object->deleteObject();
}

/// Makes the entry's object again under its recorded id and puts it back
/// into its group. A live object holding that id by now keeps it: the copy
/// then takes a new id, and origin's error line names both.
void recreate(const MEUndoObjectState& entry, const char* origin)
{
    const bool idTaken = Sim::lookupObjectById(entry.id) != nullptr;
    if (!idTaken)
        Sim::setForcedId(entry.id);
    SimObject* object = entry.memento->restore();
    // A text that registered nothing leaves the forced id unused; it must
    // not fall to whichever object is registered next.
    SimObjectId unused = 0;
    if (!idTaken)
        (void)Sim::takeForcedId(unused);
    if (!object)
        return;
    // The text form leaves out a name that is no script name (so that it
    // can never run as code); the object takes it back here, or a unique
    // one made from it when another object holds it by now.
    const String& savedName = entry.memento->getObjectName();
    if (object->getName().isNull() && !savedName.isEmpty())
    {
        const bool nameTaken =
            Sim::getNameDictionary()->find(StringTable::get().insert(savedName.c_str())) != nullptr;
        const String name = nameTaken ? Sim::getUniqueName(savedName.c_str()) : savedName;
        if (!name.isEmpty())
            (void)object->assignName(name.c_str());
    }
    if (idTaken)
        Con::errorLine("%s - object id %u is held by another object; recreated as %u", origin,
                       static_cast<unsigned>(entry.id), static_cast<unsigned>(object->getId()));
    if (auto* group = dynamic_cast<SimGroup*>(Sim::lookupObjectById(entry.groupId)))
        group->addObject(object);
}
} // namespace

// ---- MECreateUndoAction -------------------------------------------------

ConcreteClassRep<MECreateUndoAction> MECreateUndoAction::sClassRep("MECreateUndoAction", "TypeMECreateUndoAction",
                                                                   &UndoAction::sClassRep, "",
                                                                   kMECreateUndoActionDoc);

const EngineTypeInfo* MECreateUndoAction::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<MECreateUndoAction, _Private::_ConcreteClassBase<MECreateUndoAction>>>
        sType("MECreateUndoAction", &EngineExportScope::root(), kMECreateUndoActionDoc,
              UndoAction::staticGetType());
    return &*sType;
}

const EngineTypeInfo* MECreateUndoAction::getType() const
{
    return staticGetType();
}

MECreateUndoAction::MECreateUndoAction(const char* actionName) : UndoAction(actionName) {}

MECreateUndoAction::~MECreateUndoAction() = default;

void MECreateUndoAction::addObject(SimObject* object)
{
    if (!object)
        return;
    MEUndoObjectState entry;
    entry.id = object->getId();
    mObjects.push_back(std::move(entry));
}

void MECreateUndoAction::undo()
{
    for (auto it = mObjects.rbegin(); it != mObjects.rend(); ++it)
        if (SimObject* object = Sim::lookupObjectById(it->id))
            saveAndDelete(*it, object);
    raiseUndoCallback(this, "onUndone");
}

void MECreateUndoAction::redo()
{
    for (const MEUndoObjectState& entry : mObjects)
        recreate(entry, "MECreateUndoAction::redo");
    raiseUndoCallback(this, "onRedone");
}

// ---- MEDeleteUndoAction -------------------------------------------------

ConcreteClassRep<MEDeleteUndoAction> MEDeleteUndoAction::sClassRep("MEDeleteUndoAction", "TypeMEDeleteUndoAction",
                                                                   &UndoAction::sClassRep, "",
                                                                   kMEDeleteUndoActionDoc);

const EngineTypeInfo* MEDeleteUndoAction::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<MEDeleteUndoAction, _Private::_ConcreteClassBase<MEDeleteUndoAction>>>
        sType("MEDeleteUndoAction", &EngineExportScope::root(), kMEDeleteUndoActionDoc,
              UndoAction::staticGetType());
    return &*sType;
}

const EngineTypeInfo* MEDeleteUndoAction::getType() const
{
    return staticGetType();
}

MEDeleteUndoAction::MEDeleteUndoAction(const char* actionName) : UndoAction(actionName) {}

MEDeleteUndoAction::~MEDeleteUndoAction() = default;

void MEDeleteUndoAction::deleteObject(SimObject* object)
{
    if (!object)
        return;
    MEUndoObjectState entry;
    entry.id = object->getId();
    saveAndDelete(entry, object);
    mObjects.push_back(std::move(entry));
}

void MEDeleteUndoAction::undo()
{
    for (auto it = mObjects.rbegin(); it != mObjects.rend(); ++it)
        recreate(*it, "MEDeleteUndoAction::undo");
    raiseUndoCallback(this, "onUndone");
}

void MEDeleteUndoAction::redo()
{
    for (const MEUndoObjectState& entry : mObjects)
        if (SimObject* object = Sim::lookupObjectById(entry.id))
            object->deleteObject();
    raiseUndoCallback(this, "onRedone");
}

// ---- Script face --------------------------------------------------------

namespace
{
void meCreateAddObject(MECreateUndoAction* self, SimObject* object)
{
    if (self)
        self->addObject(object);
}

void meDeleteDeleteObject(MEDeleteUndoAction* self, SimObject* object)
{
    if (self)
        self->deleteObject(object);
}
} // namespace

ENGINE_SCRIPT_METHOD(MECreateUndoAction, addObject, meCreateAddObject, "virtual void addObject( SimObject* obj)",
                     "Add the object being created to an undo action.\n"
                     "@param obj Object being created you want to create the undo for.");
ENGINE_SCRIPT_METHOD(MEDeleteUndoAction, deleteObject, meDeleteDeleteObject,
                     "virtual void deleteObject( SimObject* obj)",
                     "Delete the object and add it to the undo action.\n"
                     "@param obj Object to delete and add to the undo action.");

ENGINE_EXPORT_CREATE(MECreateUndoAction);
ENGINE_EXPORT_STATIC_GET_TYPE(MECreateUndoAction);
ENGINE_EXPORT_CREATE(MEDeleteUndoAction);
ENGINE_EXPORT_STATIC_GET_TYPE(MEDeleteUndoAction);
