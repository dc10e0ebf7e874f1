// The persistent id table, its records and the console types that hold them.
#include "console/sim/simPersistID.h"

#include "console/console.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/stringStack.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"

std::int32_t TypePID;
std::int32_t TypeSimPersistId;

void SimPersistIdDictionary::insert(SimPersistID* record)
{
    mTable.insertUnique(record->getUUID(), record);
}

SimPersistID* SimPersistIdDictionary::find(const Quenor::UUID& uuid) const
{
    const auto* node = mTable.find(uuid);
    return node ? node->value : nullptr;
}

void SimPersistIdDictionary::remove(const SimPersistID* record)
{
    auto* node = mTable.find(record->getUUID());
    if (node && node->value == record)
        mTable.erase(node);
}

SimPersistID::SimPersistID(const Quenor::UUID& uuid) : mUUID(uuid)
{
    if (SimPersistIdDictionary* table = Sim::getPersistIdDictionary())
        table->insert(this);
}

SimPersistID::~SimPersistID()
{
    if (SimPersistIdDictionary* table = Sim::getPersistIdDictionary())
        table->remove(this);
}

SimPersistID* SimPersistID::create(SimObject* object)
{
    Quenor::UUID uuid = Quenor::UUID::generate();
    // Generated ids are unique; the loop only guards against a clash with an
    // id read from a file.
    while (find(uuid))
        uuid = Quenor::UUID::generate();
    auto* record = new SimPersistID(uuid);
    record->mObject = object;
    return record;
}

SimPersistID* SimPersistID::find(const Quenor::UUID& uuid)
{
    const SimPersistIdDictionary* table = Sim::getPersistIdDictionary();
    return table ? table->find(uuid) : nullptr;
}

SimPersistID* SimPersistID::findOrCreate(const Quenor::UUID& uuid)
{
    if (SimPersistID* record = find(uuid))
        return record;
    return new SimPersistID(uuid);
}

std::uint32_t SimPersistID::getCount()
{
    const SimPersistIdDictionary* table = Sim::getPersistIdDictionary();
    return table ? table->size() : 0;
}

// ---------------------------------------------------------------------------
// Console types. The value is a counted reference, so a field keeps its
// record alive for as long as it names it.

namespace
{
using PersistIdRef = StrongRef<SimPersistID>;
static_assert(sizeof(PersistIdRef) == sizeof(SimPersistID*), "a record field is one pointer");

class PersistIdType : public ConsoleBaseType
{
public:
    PersistIdType(std::int32_t* idVariable, const char* typeName, const char* className, const char* message,
                  bool create)
        : ConsoleBaseType(sizeof(PersistIdRef), idVariable, typeName), mClassName(className),
          mMessage(message), mCreate(create)
    {
    }

    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        if (argc != 1)
        {
            Con::printLine("%s", mMessage);
            return;
        }
        PersistIdRef& value = *static_cast<PersistIdRef*>(dest);
        const char* text = argv[0] ? argv[0] : "";
        if (!*text)
        {
            value = nullptr;
            return;
        }
        Quenor::UUID uuid;
        if (Quenor::UUID::fromString(text, uuid) != 0)
        {
            Con::errorLine("Error parsing UUID in PID: '%s'", text);
            value = nullptr;
            return;
        }
        value = mCreate ? SimPersistID::findOrCreate(uuid) : SimPersistID::find(uuid);
    }

    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        const SimPersistID* record = static_cast<const PersistIdRef*>(src)->getPointer();
        return record ? Con::copyStringToScratchText(record->getUUID().toString()) : "";
    }

    const char* typeClassName() override { return mClassName; }
    void* newNativeValue() override { return new PersistIdRef; }
    void deleteNativeValue(void* value) override { delete static_cast<PersistIdRef*>(value); }

private:
    const char* mClassName;
    const char* mMessage;
    bool mCreate;
};

PersistIdType gTypePID(&TypePID, "TypePID", "pid", "(TypePID) Cannot set multiple args to a single pid.",
                       true);
PersistIdType gTypeSimPersistId(&TypeSimPersistId, "TypeSimPersistId", "SimPersistId",
                                "(TypeSimPersistId) Cannot set multiple args to a single SimPersistId.",
                                false);
} // namespace

// ---------------------------------------------------------------------------
// The object's side: its one record and the "persistentId" field.

SimPersistID* SimObject::getOrCreatePersistentId()
{
    if (!mPersistentId)
    {
        mPersistentId = SimPersistID::create(this);
        mPersistentId->incRefCount();
    }
    return mPersistentId;
}

bool SimObject::setPersistentIdField(void* target, const char*, const char* data)
{
    auto* object = static_cast<SimObject*>(target);
    if (object->mPersistentId)
    {
        Con::errorLine(
            "SimObject::_setPersistentID - cannot set a persistent ID on an object that already has a "
            "persistent ID assigned.");
        return false;
    }

    // Parsed through the field's own type, so its messages are the type's.
    PersistIdRef parsed;
    const char* text = data ? data : "";
    ConsoleBaseType::getType(TypePID)->setData(&parsed, 1, &text, nullptr, 0);
    SimPersistID* record = parsed.getPointer();
    if (!record)
        return false;

    if (SimObject* owner = record->getObject(); owner && owner != object)
    {
        const InternedString ownerName = owner->getName();
        Con::errorLine(
            "SimObject::_setPersistentID - UUID is already used by another object: '%s' -> %i:%s (%s)", text,
            static_cast<std::int32_t>(owner->getId()), owner->getClassName(),
            ownerName.isNull() ? "" : ownerName.c_str());
        return false;
    }
    record->setObject(object);
    record->incRefCount();
    object->mPersistentId = record;
    return false;
}

namespace
{
void assignPersistentId(SimObject* object)
{
    (void)object->getOrCreatePersistentId();
}
} // namespace

ENGINE_SCRIPT_METHOD0(SimObject, assignPersistentId, assignPersistentId, "virtual void assignPersistentId()",
                      "Assign a persistent ID to the object if it does not already have one.");
