#include "app/engineObjects.h"

#include <cstring>

#include "assets/assetManager.h"
#include "console/console.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"
#include "module/moduleManager.h"
#include "sim/actionMap.h"

namespace
{
// Ids of what registerDatabases made itself, so that shutdown removes only
// those, never an object someone else registered under the name.
SimObjectId gModuleDatabaseId = 0;
SimObjectId gAssetDatabaseId = 0;

/// The program's module manager for "ModuleDatabase", its asset manager
/// for "AssetDatabase".
SimObject* makeDatabaseObject(const char* name)
{
    if (std::strcmp(name, "ModuleDatabase") == 0)
        return new ModuleManager;
    return new AssetManager;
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
    // The asset manager hears of module loads and unloads, so modules bring
    // their declared assets with them.
    if (auto* modules = dynamic_cast<ModuleManager*>(Sim::lookupObject("ModuleDatabase")))
        if (Sim::lookupObject("AssetDatabase"))
            modules->addNotifications("AssetDatabase");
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
