// The world of the game in two levels: a district is one mission file, a
// Location a named place that groups up to ten districts, and the one
// GameWorld is the group that holds every Location.
//
// Contract: the game controller's world slot names the first registered
// GameWorld while it exists; the simulation owns it. Main thread only.
#pragma once

#include <cstdint>

#include "console/sim/simGroup.h"
#include "core/strings/stringTable.h"
#include "core/util/str.h"

class Location : public SimObject
{
    using Parent = SimObject;

public:
    static constexpr std::int32_t DistrictCount = 10;

    static ConcreteClassRep<Location> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// The districts as the current district is named; null entries hold none.
    InternedString districts[DistrictCount];
    InternedString map;
    InternedString preview_image;
    bool is_combat_location = true;
};

class GameWorld : public SimGroup
{
    using Parent = SimGroup;

public:
    static ConcreteClassRep<GameWorld> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Takes the controller's world slot unless another world holds it
    /// (an error; this one is still usable as a group).
    GameWorld();
    ~GameWorld() override;

    /// The first member Location with an entry that begins with the whole
    /// name, ignoring case; null when none.
    Location* findLocation(const char* districtName) const;
    /// The member of that name or path when it is a Location, else null.
    Location* getLocation(const char* name);
    void updateCurrentLocation();
    void clearCurrentLocation() { currentLocation = nullptr; }

    Location* currentLocation = nullptr;
    InternedString map;
};

/// Console types of references to the world and its locations.
extern std::int32_t TypeLocationRef;
extern std::int32_t TypeGameWorldRef;

/// The file name and extension of "$Server::MissionFile": the key of the
/// current district.
String getCurrentDistrictName();
