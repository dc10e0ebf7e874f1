// SimObject: the base of every object registered with the simulation, as far
// as the console needs it: an id, a name, its class namespace and the static
// fields read and written by name.
//
// Contract: an object is findable through Sim::lookupObject between addToSim
// and removeFromSim (or its destruction). Field access by an unknown name or
// an index beyond the field's elements changes nothing and reads as the empty
// text. Main thread only.
#pragma once

#include <cstdint>

#include "console/consoleObject.h"
#include "console/sim.h"

class SimObject : public ConsoleObject
{
public:
    SimObject() = default;
    ~SimObject() override;

    static ConcreteClassRep<SimObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() {}

    /// Gives the object the next id and enters it in the id and name tables;
    /// false when it is already registered.
    bool addToSim();
    /// Leaves the id and name tables; the id stays as it was.
    void removeFromSim();
    bool isProperlyAdded() const { return mAdded; }

    /// Renames the object in the name table (null or "" removes the name);
    /// false when another registered object already has the name.
    bool assignName(const char* name);
    InternedString getName() const { return mObjectName; }
    SimObjectId getId() const { return mId; }
    /// The id as decimal text, kept in the object.
    const char* getIdString() const { return mIdString; }
    /// The class namespace, null before the registry is initialised.
    Namespace* getNamespace() const;

    /// Stores the text into the static field of that name through its
    /// console type, then runs the field's validator. Unknown fields and
    /// out-of-range indices change nothing.
    virtual void setDataField(InternedString slotName, const char* array, const char* value);
    /// The static field's text, "" when there is no such field.
    virtual const char* getDataField(InternedString slotName, const char* array);

private:
    // The field and element an index text addresses; null when out of range.
    void* fieldStorage(const AbstractClassRep::Field& field, const char* array, std::uint32_t& index);

    SimObjectId mId = 0;
    char mIdString[12] = "0";
    InternedString mObjectName;
    bool mAdded = false;
};
