// SimObject's registration in the id and name tables, its static fields by
// name, and the object lookup built on those tables.
#include "console/simObject.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "console/consoleNamespace.h"
#include "console/consoleVariables.h"
#include "console/typeValidators.h"
#include "core/strings/stringFunctions.h"

ConcreteClassRep<SimObject> SimObject::sClassRep("SimObject", "TypeSimObject", nullptr, "",
                                                 "Base class for almost all objects involved in the simulation.");

namespace
{
struct SimTables
{
    std::unordered_map<SimObjectId, SimObject*> byId;
    // Keys are interned names: one pointer per name regardless of case.
    std::unordered_map<const char*, SimObject*> byName;
    SimObjectId nextId = Sim::FirstObjectId;
};

SimTables& tables()
{
    static SimTables sTables;
    return sTables;
}

bool isDecimalId(const char* text)
{
    if (!*text)
        return false;
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}
} // namespace

namespace Sim
{
SimObject* lookupObject(const char* text)
{
    if (!text || !*text)
        return nullptr;
    if (isDecimalId(text))
    {
        errno = 0;
        char* end = nullptr;
        const unsigned long long id = std::strtoull(text, &end, 10);
        if (errno != 0 || id > UINT32_MAX)
            return nullptr;
        return lookupObjectById(static_cast<SimObjectId>(id));
    }
    // Looked up without inserting: an unknown text must not grow the string table.
    const InternedString name = StringTable::get().lookup(text);
    if (name.isNull())
        return nullptr;
    auto found = tables().byName.find(name.c_str());
    return found == tables().byName.end() ? nullptr : found->second;
}

SimObject* lookupObjectById(SimObjectId id)
{
    auto found = tables().byId.find(id);
    return found == tables().byId.end() ? nullptr : found->second;
}
} // namespace Sim

SimObject::~SimObject()
{
    removeFromSim();
}

bool SimObject::addToSim()
{
    if (mAdded)
        return false;
    SimTables& t = tables();
    mId = t.nextId++;
    (void)formatToBuffer(mIdString, sizeof(mIdString), "%u", mId);
    t.byId[mId] = this;
    if (!mObjectName.isNull())
    {
        auto found = t.byName.find(mObjectName.c_str());
        if (found == t.byName.end())
            t.byName[mObjectName.c_str()] = this;
    }
    mAdded = true;
    return true;
}

void SimObject::removeFromSim()
{
    if (!mAdded)
        return;
    SimTables& t = tables();
    t.byId.erase(mId);
    if (!mObjectName.isNull())
    {
        auto found = t.byName.find(mObjectName.c_str());
        if (found != t.byName.end() && found->second == this)
            t.byName.erase(found);
    }
    mAdded = false;
}

bool SimObject::assignName(const char* name)
{
    const InternedString newName =
        name && *name ? StringTable::get().insert(name) : InternedString();
    SimTables& t = tables();
    if (mAdded && !newName.isNull())
    {
        auto found = t.byName.find(newName.c_str());
        if (found != t.byName.end() && found->second != this)
            return false;
    }
    if (mAdded && !mObjectName.isNull())
        t.byName.erase(mObjectName.c_str());
    mObjectName = newName;
    if (mAdded && !mObjectName.isNull())
        t.byName[mObjectName.c_str()] = this;
    return true;
}

Namespace* SimObject::getNamespace() const
{
    const AbstractClassRep* rep = getClassRep();
    return rep ? rep->getNameSpace() : nullptr;
}

void* SimObject::fieldStorage(const AbstractClassRep::Field& field, const char* array, std::uint32_t& index)
{
    index = 0;
    if (array && *array)
    {
        char* end = nullptr;
        const long value = std::strtol(array, &end, 10);
        if (value < 0 || value >= field.elementCount)
            return nullptr;
        index = static_cast<std::uint32_t>(value);
    }
    if (field.elementCount < 1)
        return nullptr;
    return reinterpret_cast<char*>(this) + field.offset;
}

void SimObject::setDataField(InternedString slotName, const char* array, const char* value)
{
    const AbstractClassRep* rep = getClassRep();
    const AbstractClassRep::Field* field = rep ? rep->findField(slotName) : nullptr;
    if (!field || field->isMarker())
        return;
    std::uint32_t index = 0;
    void* storage = fieldStorage(*field, array, index);
    if (!storage)
        return;
    if (field->setDataFn && !field->setDataFn(this, array, value ? value : ""))
        return;
    const char* argv[1] = {value ? value : ""};
    Con::setTypedValue(field->type, storage, index, 1, argv, field->table, field->flag);
    if (field->validator)
    {
        const ConsoleBaseType* type = ConsoleBaseType::getType(field->type);
        if (type)
            field->validator->validateType(this, static_cast<char*>(storage) + index * type->getTypeSize());
    }
}

const char* SimObject::getDataField(InternedString slotName, const char* array)
{
    const AbstractClassRep* rep = getClassRep();
    const AbstractClassRep::Field* field = rep ? rep->findField(slotName) : nullptr;
    if (!field || field->isMarker())
        return "";
    std::uint32_t index = 0;
    void* storage = fieldStorage(*field, array, index);
    if (!storage)
        return "";
    const char* text = Con::getTypedValueText(field->type, storage, index, field->table, field->flag);
    if (field->getDataFn)
        text = field->getDataFn(this, text);
    return text ? text : "";
}
