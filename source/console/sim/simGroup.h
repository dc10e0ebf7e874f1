// SimGroup: a set that owns its members. An object belongs to at most one
// group; joining a group takes it out of its previous one, and deleting a
// group deletes its members. A name table of the members resolves paths of
// member names without scanning.
//
// Contract: a group holds one strong count on each member while it is a
// member. addObject, removeObject, clear and onRemove hold the set lock across
// their signals and callbacks. Members are deleted from the highest id down.
#pragma once

#include "console/sim/simDictionary.h"
#include "console/sim/simSet.h"

class SimGroup : public SimSet
{
public:
    static ConcreteClassRep<SimGroup> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { SimSet::registerFields(); }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    SimGroup();
    ~SimGroup() override;

    SimObject* clone() override;
    SimObject* deepClone() override;
    bool processArguments(std::int32_t, const char**) override { return true; }
    void onRemove() override;
    SimObject* findChildByPath(const char* path) override;
    /// Deletes every member.
    void clear() override;
    void addObject(SimObject* object) override;
    void removeObject(SimObject* object) override;
    void appendObject(SimObject* object) override { addObject(object); }
    void removeLastObject() override;

private:
    friend class SimObject;

    SimNameDictionary mNameDictionary{SimNameDictionary::GroupLink};
};
