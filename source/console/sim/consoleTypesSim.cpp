// Console types of simulation objects: TypeSimObjectName and the reference
// types of SimObject, SimSet, SimGroup and SimDataBlock.
#include "console/sim/consoleTypesSim.h"

#include "console/console.h"
#include "console/runtime/stringStack.h"
#include "console/sim/dataBlock.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObject.h"
#include "console/sim/simSet.h"
#include "core/strings/stringTable.h"

// Converts between script text and simulation objects in two ways: the reference types store the
// text and resolve it when read, while TypeSimObjectName looks the object up once, when set, and
// stores the pointer. The ids are constant-initialised to -1 before any constructor runs, so the
// type objects at the end, which receive their addresses, can fill them during static
// initialisation.
std::int32_t TypeSimObjectName = -1;
std::int32_t TypeSimSetRef = -1;
std::int32_t TypeSimGroupRef = -1;
std::int32_t TypeSimDataBlockRef = -1;

// ---------------------------------------------------------------------------
// References by name or id

SimObjectRefTypeBase::SimObjectRefTypeBase(std::int32_t* idVariable, const char* typeName)
    : ConsoleBaseType(sizeof(SimObjectRef), idVariable, typeName)
{
}

void SimObjectRefTypeBase::setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*,
                                   std::uint32_t)
{
    // A wrong argument count leaves the old reference untouched.
    if (argc != 1 || !argv)
        return;
    auto* ref = static_cast<SimObjectRef*>(dest);
    ref->name = StringTable::get().insert(argv[0] ? argv[0] : "");
    // The id and pointer belong to the previous name; if they stayed, a later read could answer
    // with the old object.
    ref->id = 0;
    ref->object = nullptr;
}

const char* SimObjectRefTypeBase::getData(const void* src, const EnumTable*, std::uint32_t)
{
    // Reading resolves and caches: the cache is not part of the value.
    auto* ref = const_cast<SimObjectRef*>(static_cast<const SimObjectRef*>(src));
    SimObject* object = ref->resolve();
    // The class is tested on reading because setData looks nothing up: a TypeSimSetRef naming a
    // plain SimObject reads as empty text.
    if (object && !accepts(object))
    {
        // Not cached, so an object of the right class under that name is
        // found once it exists.
        ref->object = nullptr;
        object = nullptr;
    }
    if (!object)
        return "";
    // An unnamed object reads as its id, for example "16451", so that the text still denotes it
    // when set again.
    return Con::copyToScratchText(object->getName().isNull() ? object->getIdString()
                                                             : object->getName().c_str());
}

void* SimObjectRefTypeBase::newNativeValue()
{
    // Starts with the interned empty name, the same name setData stores for a null argument.
    auto* ref = new SimObjectRef;
    ref->name = StringTable::get().getEmptyName();
    return ref;
}

void SimObjectRefTypeBase::deleteNativeValue(void* value)
{
    delete static_cast<SimObjectRef*>(value);
}

namespace
{
SimObjectRefConsoleBaseType<SimObject> gTypeSimObjectRef(&TypeSimObjectRef, "TypeSimObjectRef");
SimObjectRefConsoleBaseType<SimSet> gTypeSimSetRef(&TypeSimSetRef, "TypeSimSetRef");
SimObjectRefConsoleBaseType<SimGroup> gTypeSimGroupRef(&TypeSimGroupRef, "TypeSimGroupRef");
SimObjectRefConsoleBaseType<SimDataBlock> gTypeSimDataBlockRef(&TypeSimDataBlockRef, "TypeSimDataBlockRef");

// ---------------------------------------------------------------------------
// An object pointer set from the object's name, id or path

class SimObjectNameType : public ConsoleBaseType
{
public:
    SimObjectNameType() : ConsoleBaseType(sizeof(SimObject*), &TypeSimObjectName, "TypeSimObjectName") {}

    // The lookup happens here and is not repeated, so an object created later under that name is
    // not picked up until the value is set again.
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        if (argc != 1 || !argv)
        {
            Con::printLine("(TypeSimObjectName) Cannot set multiple args to a single S32.");
            return;
        }
        *static_cast<SimObject**>(dest) = argv[0] ? Sim::lookupObject(argv[0]) : nullptr;
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        SimObject* object = *static_cast<SimObject* const*>(src);
        // Unlike the reference types, an unnamed object reads as empty text here, even when it was
        // set by id.
        if (!object || object->getName().isNull())
            return "";
        return Con::copyToScratchText(object->getName().c_str());
    }
    const char* typeClassName() override { return "SimObject"; }
    // The native value is a heap cell holding a pointer; deleteNativeValue frees the cell and
    // leaves the object alone.
    void* newNativeValue() override { return new SimObject*(nullptr); }
    void deleteNativeValue(void* value) override { delete static_cast<SimObject**>(value); }
};

SimObjectNameType gTypeSimObjectName;
} // namespace
