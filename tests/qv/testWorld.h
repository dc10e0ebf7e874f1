// A registered GameWorld for tests, with one Location that lists the
// districts given.
#pragma once

#include <initializer_list>

#include "core/strings/stringTable.h"
#include "qv/gameWorld.h"

namespace test
{
/// Null when either object cannot be registered.
inline GameWorld* addTestWorld(std::initializer_list<const char*> districts)
{
    auto* location = new Location;
    std::int32_t i = 0;
    for (const char* district : districts)
        if (i < Location::DistrictCount)
            location->districts[i++] = StringTable::get().insert(district);
    if (!location->addToSim())
    {
        delete location;
        return nullptr;
    }
    auto* world = new GameWorld;
    if (!world->addToSim())
    {
        location->deleteObject();
        delete world;
        return nullptr;
    }
    world->addObject(location);
    return world;
}
} // namespace test
