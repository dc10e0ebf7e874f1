// SimPersistSet: a set written to script text as the persistent ids of its
// members rather than as nested objects. Ids read back whose objects do not
// exist yet wait until resolvePersistentIds finds them.
//
// Contract: a savable set gives every member a persistent id as it is added.
// Each waiting id holds one count on its record until it is resolved or the
// set is destroyed. Main thread only.
#pragma once

#include "console/sim/simSet.h"
#include <vector>

class SimPersistID;

class SimPersistSet : public SimSet
{
public:
    static ConcreteClassRep<SimPersistSet> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { SimObject::registerFields(); }

    SimPersistSet() = default;
    ~SimPersistSet() override;

    /// Each argument is UUID text: its object joins the set, or the id waits.
    /// A malformed one is logged and skipped; always true.
    bool processArguments(std::int32_t argc, const char** argv) override;
    /// The header lists the members' UUIDs; no member is nested.
    void write(Stream& stream, std::uint32_t tabStop, std::uint32_t flags) override;
    void addObject(SimObject* object) override;

    /// Adds the objects of waiting ids that exist now; the others keep waiting.
    void resolvePersistentIds();
    std::uint32_t getUnresolvedCount() const { return static_cast<std::uint32_t>(mUnresolved.size()); }

private:
    std::vector<SimPersistID*> mUnresolved;
    bool mIsResolvingPIDs = false;
};
