// Doors and other map objects for tests that need one the map can find: a
// shapeless server object added to the simulation, the test setting it up.
#pragma once

#include <cstdint>

#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "krn_common/mapDoor.h"

namespace test
{
/// The datablock of that name, made, preloaded and put in the datablock
/// group (whose shutdown deletes it) the first time; null when it fails.
template <class Data>
Data* testDataBlock(const char* dataName)
{
    if (auto* data = dynamic_cast<Data*>(Sim::lookupObject(dataName)))
        return data;
    auto* data = new Data();
    data->assignName(dataName);
    String error;
    if (!data->assignId() || !data->addToSim() || !data->preload(true, error))
        return nullptr;
    Sim::getDataBlockGroup()->addObject(data);
    return data;
}

/// A registered server object of the class on that datablock, in the root
/// group so that the kernel's shutdown deletes it unless the test does;
/// prepare sets it up before it is added.
template <class Object, class Data, class Prepare>
Object* addTestObjectOf(const char* dataName, const Prepare& prepare)
{
    Data* data = testDataBlock<Data>(dataName);
    if (!data)
        return nullptr;
    auto* object = new Object();
    prepare(*object);
    if (!object->setDataBlock(data) || !object->addToSim())
        return nullptr;
    Sim::getRootGroup()->addObject(object);
    return object;
}

/// A registered server door of the class in the root group, so that the
/// kernel's shutdown deletes it unless the test does.
template <class Door, class Data>
Door* addTestDoorOf(const char* dataName, const char* openTiles, bool locked)
{
    return addTestObjectOf<Door, Data>(dataName,
                                       [&](Door& door)
                                       {
                                           door.mTilesOpenState = openTiles;
                                           door.mDoorLocked = locked;
                                       });
}

inline MapDoor* addTestDoor(const char* openTiles, bool locked = false)
{
    return addTestDoorOf<MapDoor, MapDoorData>("TestDoorShapelessData", openTiles, locked);
}
} // namespace test
