// Doors for tests that need one the map can find: a shapeless server door,
// added to the simulation, whose open-state tiles the test names.
#pragma once

#include <cstdint>

#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "krn_common/mapDoor.h"

namespace test
{
/// A registered server door of the class in the root group, so that the
/// kernel's shutdown deletes it unless the test does.
template <class Door, class Data>
Door* addTestDoorOf(const char* dataName, const char* openTiles, bool locked)
{
    auto* data = dynamic_cast<Data*>(Sim::lookupObject(dataName));
    if (!data)
    {
        data = new Data();
        data->assignName(dataName);
        String error;
        if (!data->assignId() || !data->addToSim() || !data->preload(true, error))
            return nullptr;
        // In a group, so that the kernel's shutdown deletes it.
        Sim::getDataBlockGroup()->addObject(data);
    }
    auto* door = new Door();
    door->mTilesOpenState = openTiles;
    door->mDoorLocked = locked;
    if (!door->setDataBlock(data) || !door->addToSim())
        return nullptr;
    Sim::getRootGroup()->addObject(door);
    return door;
}

inline MapDoor* addTestDoor(const char* openTiles, bool locked = false)
{
    return addTestDoorOf<MapDoor, MapDoorData>("TestDoorShapelessData", openTiles, locked);
}
} // namespace test
