// Persistent ids: a process-wide table from UUID to a counted record that is
// bound to at most one simulation object. A record can exist before its
// object does, so a UUID written down can be resolved whenever the object
// with that UUID appears. Also the console types whose value is a record.
//
// Contract: a record lives while anything holds a count on it (its object,
// a set waiting for it, a field of type "TypePID" or "TypeSimPersistId");
// the last count destroys it and removes its table entry. A record made by
// findOrCreate starts with no count: take one at once. The table lives from
// Sim::init to Sim::shutdown; a record made outside that time is in no
// table, and one that outlives its table (a field still holds it) leaves
// nothing behind when it goes. Main thread only.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "core/util/tDictionary.h"
#include "core/util/uuid.h"

class SimObject;
class SimPersistID;

/// The table from UUID to record: chains of buckets hashed by the sum of the
/// UUID's parts, counts from the prime series, no buckets until the first
/// entry. It owns its entries, not the records.
class SimPersistIdDictionary
{
public:
    /// Enters the record under its UUID; nothing when the UUID is there.
    void insert(SimPersistID* record);
    SimPersistID* find(const Quenor::UUID& uuid) const;
    /// Unlinks the entry of this record (one of another record with the
    /// same UUID stays).
    void remove(const SimPersistID* record);
    std::uint32_t size() const { return mTable.size(); }
    std::uint32_t getBucketCount() const { return mTable.getBucketCount(); }

private:
    HashTable<Quenor::UUID, SimPersistID*> mTable;
};

class SimPersistID : public StrongRefBase
{
public:
    SimPersistID(const SimPersistID&) = delete;
    SimPersistID& operator=(const SimPersistID&) = delete;

    /// A new record with a fresh UUID, bound to object and entered in the table.
    static SimPersistID* create(SimObject* object);
    /// The record of that UUID, or null.
    static SimPersistID* find(const Quenor::UUID& uuid);
    /// The record of that UUID; a new unbound one when there is none.
    static SimPersistID* findOrCreate(const Quenor::UUID& uuid);
    /// Records in the table (for tests of lifetime); 0 without a table.
    static std::uint32_t getCount();

    SimObject* getObject() const { return mObject; }
    const Quenor::UUID& getUUID() const { return mUUID; }
    /// Binds the record to object (null unbinds it); the caller keeps the count.
    void setObject(SimObject* object) { mObject = object; }

protected:
    ~SimPersistID() override;

private:
    explicit SimPersistID(const Quenor::UUID& uuid);

    SimObject* mObject = nullptr;
    Quenor::UUID mUUID;
};

/// "TypePID": a record found or created from UUID text.
extern std::int32_t TypePID;
/// "TypeSimPersistId": a record found (never created) from UUID text.
extern std::int32_t TypeSimPersistId;
