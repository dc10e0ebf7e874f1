#include "app/engineObjects.h"

#include "console/console.h"
#include "console/sim.h"
#include "console/simObject.h"
#include "sim/actionMap.h"

namespace
{
// Ids of what registerDatabases made itself, so that shutdown removes only
// those, never an object someone else registered under the name.
SimObjectId gModuleDatabaseId = 0;
SimObjectId gAssetDatabaseId = 0;

// The module and asset managers replace this one function: it makes the
// object that answers to name.
SimObject* makeDatabaseObject(const char* /*name*/)
{
    return new SimObject;
}

SimObjectId registerDatabase(const char* name)
{
    if (Sim::lookupObject(name))
        return 0;
    SimObject* object = makeDatabaseObject(name);
    if (!object->addToSim(name))
    {
        Con::errorLine("StandardMainLoop::init - cannot register %s", name);
        delete object;
        return 0;
    }
    return object->getId();
}

void unregisterDatabase(SimObjectId& id)
{
    if (id != 0)
        if (SimObject* object = Sim::lookupObjectById(id))
            object->deleteObject();
    id = 0;
}
} // namespace

namespace EngineObjects
{
void registerDatabases()
{
    gModuleDatabaseId = registerDatabase("ModuleDatabase");
    gAssetDatabaseId = registerDatabase("AssetDatabase");
}

void unregisterDatabases()
{
    unregisterDatabase(gModuleDatabaseId);
    unregisterDatabase(gAssetDatabaseId);
}

bool createGlobalActionMap()
{
    auto* map = new ActionMap;
    if (!map->addToSim("GlobalActionMap"))
    {
        delete map;
        return false;
    }
    map->push();
    return true;
}
} // namespace EngineObjects
