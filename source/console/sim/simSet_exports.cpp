// SimSet's face to the engine interface: its type record, create and
// staticGetType, the typed exports of its script methods, the explicit
// call-ins, and the native slots of its two callbacks; and SimGroup's type
// record, create and staticGetType.
#include "console/engine/engineAPI.h"
#include "console/sim/simGroup.h"
#include "console/sim/simSet.h"

namespace
{
constexpr const char* kSimSetDoc =
    "@brief A collection of SimObjects.\n\n"
    "Membership is not exclusive: an object may be in any number of sets, and a set does not own "
    "its members.";
} // namespace

const EngineTypeInfo* SimSet::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<SimSet, _Private::_ConcreteClassBase<SimSet>>> sType(
        "SimSet", &EngineExportScope::root(), kSimSetDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SimSet::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(SimSet);
ENGINE_EXPORT_STATIC_GET_TYPE(SimSet);

const EngineTypeInfo* SimGroup::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<SimGroup, _Private::_ConcreteClassBase<SimGroup>>> sType(
        "SimGroup", &EngineExportScope::root(),
        "@brief A collection of SimObjects that owns its members.\n\n"
        "An object is a member of at most one group: adding it to a group takes it out of the group "
        "it was in. Deleting a group deletes all its members.",
        SimSet::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SimGroup::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(SimGroup);
ENGINE_EXPORT_STATIC_GET_TYPE(SimGroup);

// ---------------------------------------------------------------------------
// Callbacks: a native slot set through set_cbSimSet_... replaces the script call.

ENGINE_CALLBACK(SimSet, onObjectAdded, void, "virtual void onObjectAdded( SimObject* object )",
                "Called when an object is added to the set.\n@param object The object that was added.",
                SimObject*);
ENGINE_CALLBACK(SimSet, onObjectRemoved, void, "virtual void onObjectRemoved( SimObject* object )",
                "Called when an object is removed from the set.\n@param object The object that was removed.",
                SimObject*);

void raiseSimSetObjectAdded(SimSet* set, SimObject* object)
{
    SimSet_onObjectAdded_callback.raise(set, object);
}

void raiseSimSetObjectRemoved(SimSet* set, SimObject* object)
{
    SimSet_onObjectRemoved_callback.raise(set, object);
}

// ---------------------------------------------------------------------------
// Exports of the script methods: typed arguments, the script method's body.

namespace
{
const ConsoleExportHeader<void()> kNoArguments{"void", "()", ""};
const ConsoleExportHeader<SimObject*()> kGetRandom{"SimObject*", "()", ""};
const ConsoleExportHeader<void(SimObject*, SimObject*)> kReorderChild{
    "void", "( SimObject* child1, SimObject* child2 )", ""};
const ConsoleExportHeader<void(SimObject*, std::int32_t)> kInsert{"void", "( SimObject* child, S32 index )",
                                                                  ""};
const ConsoleExportHeader<std::int32_t()> kGetCount{"S32", "()", ""};
const ConsoleExportHeader<SimObject*(std::int32_t)> kGetObject{"SimObject*", "( S32 index )", ""};
const ConsoleExportHeader<std::int32_t(SimObject*)> kGetObjectIndex{"S32", "( SimObject* obj )", ""};
const ConsoleExportHeader<bool(SimObject*)> kObjectTest{"bool", "( SimObject* obj )", ""};
const ConsoleExportHeader<SimObject*(const char*)> kFindObject{"SimObject*", "( const char* name )", ""};
const ConsoleExportHeader<SimObject*(const char*, bool)> kFindObjectByInternalName{
    "SimObject*", "( const char* internalName, bool searchChildren )", "( false )"};
const ConsoleExportHeader<void(SimObject*)> kReorderOne{"void", "( SimObject* obj )", ""};
} // namespace

ConsoleMethodExport(SimSet, listObjects, 2, &kNoArguments);
ConsoleMethodExport(SimSet, clear, 2, &kNoArguments);
ConsoleMethodExport(SimSet, getRandom, 2, &kGetRandom);
ConsoleMethodExport(SimSet, reorderChild, 4, &kReorderChild);
ConsoleMethodExport(SimSet, insert, 4, &kInsert);
ConsoleMethodExport(SimSet, getCount, 2, &kGetCount);
ConsoleMethodExport(SimSet, getObject, 3, &kGetObject);
ConsoleMethodExport(SimSet, getObjectIndex, 3, &kGetObjectIndex);
ConsoleMethodExport(SimSet, isMember, 3, &kObjectTest);
ConsoleMethodExport(SimSet, findObject, 3, &kFindObject);
ConsoleMethodExport(SimSet, findObjectByInternalName, 4, &kFindObjectByInternalName);
ConsoleMethodExport(SimSet, bringToFront, 3, &kReorderOne);
ConsoleMethodExport(SimSet, pushToBack, 3, &kReorderOne);
ConsoleMethodExport(SimSet, acceptsAsChild, 3, &kObjectTest);
ConsoleMethodExport(SimSet, hideObjects, 2, &kNoArguments);
ConsoleMethodExport(SimSet, showObjects, 2, &kNoArguments);

// ---------------------------------------------------------------------------
// Explicit call-ins: the set and the object are ordinary arguments, and the
// engine-initialised flag is not consulted. A null set or object is ignored.

QUENOR_EXPORT void fnSimSet_add(SimSet* set, SimObject* object)
{
    if (set && object)
        set->addObject(object);
}

QUENOR_EXPORT void fnSimSet_remove(SimSet* set, SimObject* object)
{
    if (!set || !object)
        return;
    set->lock();
    if (set->isMember(object))
        set->removeObject(object);
    set->unlock();
}

QUENOR_EXPORT std::uint32_t fnSimSet_getCountRecursive(SimSet* set)
{
    return set ? set->sizeRecursive() : 0;
}

namespace
{
EngineFunctionInfo gAddInfo("add", EngineAPI::scopeOf<SimSet>(), "Add the given object to the set.",
                            "void add( SimSet* set, SimObject* object )", "fnSimSet_add",
                            EngineAPI::functionTypeOf<void, SimSet*, SimObject*>(), nullptr,
                            reinterpret_cast<void*>(&fnSimSet_add), 0);
EngineFunctionInfo gRemoveInfo("remove", EngineAPI::scopeOf<SimSet>(),
                               "Remove the given object from the set.",
                               "void remove( SimSet* set, SimObject* object )", "fnSimSet_remove",
                               EngineAPI::functionTypeOf<void, SimSet*, SimObject*>(), nullptr,
                               reinterpret_cast<void*>(&fnSimSet_remove), 0);
EngineFunctionInfo
    gGetCountRecursiveInfo("getCountRecursive", EngineAPI::scopeOf<SimSet>(),
                           "Get the number of objects in the set and, recursively, in its member sets.",
                           "U32 getCountRecursive( SimSet* set )", "fnSimSet_getCountRecursive",
                           EngineAPI::functionTypeOf<std::uint32_t, SimSet*>(), nullptr,
                           reinterpret_cast<void*>(&fnSimSet_getCountRecursive), 0);
} // namespace
