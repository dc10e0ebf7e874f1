// ModuleManager: script methods and engine exports.
#include "console/consoleConstructor.h"
#include "console/engineAPI.h"
#include "module/moduleManager.h"

namespace
{
bool managerSetModuleExtension(ModuleManager* manager, const char* extension)
{
    return manager->setModuleExtension(extension);
}
bool managerScanModules(ModuleManager* manager, const char* rootPath, bool rootOnly)
{
    return manager->scanModules(rootPath, rootOnly);
}
bool managerUnregisterModule(ModuleManager* manager, const char* moduleId, std::uint32_t versionId)
{
    return manager->unregisterModule(moduleId, versionId);
}
bool managerLoadGroup(ModuleManager* manager, const char* moduleGroup)
{
    return manager->loadGroup(moduleGroup);
}
bool managerUnloadGroup(ModuleManager* manager, const char* moduleGroup)
{
    return manager->unloadGroup(moduleGroup);
}
bool managerLoadExplicit(ModuleManager* manager, const char* moduleId, std::int32_t versionId)
{
    // -1, the default, asks for any version.
    return manager->loadExplicit(moduleId, versionId < 0 ? 0u : static_cast<std::uint32_t>(versionId));
}
bool managerUnloadExplicit(ModuleManager* manager, const char* moduleId)
{
    return manager->unloadExplicit(moduleId);
}
String managerFindModule(ModuleManager* manager, const char* moduleId, std::uint32_t versionId)
{
    return manager->findModule(moduleId, versionId);
}
String managerFindModules(ModuleManager* manager, bool loadedOnly)
{
    return manager->findModules(loadedOnly);
}
String managerFindModuleTypes(ModuleManager* manager, const char* moduleType, bool loadedOnly)
{
    return manager->findTypes(moduleType, loadedOnly);
}
void managerAddListener(ModuleManager* manager, const char* listener)
{
    manager->addNotifications(listener);
}
void managerRemoveListener(ModuleManager* manager, const char* listener)
{
    manager->removeNotifications(listener);
}
} // namespace

ENGINE_EXPORT_CREATE(ModuleManager);
ENGINE_EXPORT_STATIC_GET_TYPE(ModuleManager);

ENGINE_SCRIPT_METHOD(ModuleManager, setModuleExtension, managerSetModuleExtension,
                     "virtual bool setModuleExtension(const char* moduleExtension)",
                     "Set the module extension used to scan for modules.  The default is 'module'.\n"
                     "@param moduleExtension The module extension used to scan for modules.  Do not use a period "
                     "character.\n@return Whether setting the module extension was successful or not.",
                     "");
ENGINE_SCRIPT_METHOD(ModuleManager, scanModules, managerScanModules,
                     "virtual bool scanModules(const char* pRootPath, bool rootOnly)",
                     "Scans for modules which are sub-directories of the specified path.\n"
                     "@param moduleRootPath The root directory to scan for sub - directories containing modules.\n"
                     "@param rootOnly[Optional] - Specifies whether to only scan the root path or not when "
                     "searching for modules.\n@return Whether the scan was successful or not.  A successful scan "
                     "can still find zero modules.",
                     "", false);
ENGINE_SCRIPT_METHOD(ModuleManager, unregisterModule, managerUnregisterModule,
                     "virtual bool unregisterModule(const char* pModuleId, U32 versionId)",
                     "Unregister the specified module.\n@param moduleId The module Id to unregister.\n"
                     "@param versionId The version Id to unregister.\n@return Whether the module was unregister "
                     "or not.",
                     "", 0u);
ENGINE_SCRIPT_METHOD(ModuleManager, loadGroup, managerLoadGroup, "virtual bool loadGroup(const char* pModuleGroup)",
                     "Load the specified module group.\n@param moduleGroup The module group to load.\n"
                     "@return Whether the module group was loaded or not.",
                     "");
ENGINE_SCRIPT_METHOD(ModuleManager, unloadGroup, managerUnloadGroup,
                     "virtual bool unloadGroup(const char* pModuleGroup)",
                     "Unload the specified module group.\n@param moduleGroup The module group to unload.\n"
                     "@return Whether the module group was unloaded or not.",
                     "");
ENGINE_SCRIPT_METHOD(ModuleManager, loadExplicit, managerLoadExplicit,
                     "virtual bool loadExplicit(const char* pModuleId, S32 versionId)",
                     "Load the specified module explicitly.\n@param moduleId The module Id to load.\n"
                     "@param versionId The version Id to load.  Optional:  Will load the latest version.\n"
                     "@return Whether the module Id was loaded or not.",
                     "", -1);
ENGINE_SCRIPT_METHOD(ModuleManager, unloadExplicit, managerUnloadExplicit,
                     "virtual bool unloadExplicit(const char* pModuleId)",
                     "Unload the specified module explicitly.\n@param moduleId The module Id to unload.\n"
                     "@return Whether the module Id was unloaded or not.",
                     "");
ENGINE_SCRIPT_METHOD(ModuleManager, findModule, managerFindModule,
                     "virtual String findModule(const char* pModuleId, U32 versionId)",
                     "Find the specific module Id optionally at the specified version Id.\n"
                     "@param moduleId The module Id to find.\n@param versionId The version Id to find.\n"
                     "@return The module definition object or NULL if not found.",
                     "", 0u);
ENGINE_SCRIPT_METHOD(ModuleManager, findModules, managerFindModules, "virtual String findModules(bool loadedOnly)",
                     "Find all the modules registered with the specified loaded state.\n"
                     "@param loadedOnly Whether to return only modules that are loaded or not.\n"
                     "@return A list of space - separated module definition object Ids.",
                     false);
ENGINE_SCRIPT_METHOD(ModuleManager, findModuleTypes, managerFindModuleTypes,
                     "virtual String findModuleTypes(const char* pModuleType, bool loadedOnly)",
                     "Find the modules registered with the specified module type.\n"
                     "@param moduleType The module type to search for.\n@param loadedOnly Whether to return only "
                     "modules that are loaded or not.\n@return A list of space - separated module definition "
                     "object Ids.",
                     "", false);
ENGINE_SCRIPT_METHOD(ModuleManager, addListener, managerAddListener,
                     "virtual void addListener(const char* listenerObject)",
                     "Registers the specified object as a listener for module notifications.\n"
                     "@param listenerObject The object to start receiving module notifications.\n@return No return "
                     "value.",
                     "");
ENGINE_SCRIPT_METHOD(ModuleManager, removeListener, managerRemoveListener,
                     "virtual void removeListener(const char* listenerObject)",
                     "Unregisters the specified object as a listener for module notifications.\n"
                     "@param listenerObject The object to stop receiving module notifications.\n@return No return "
                     "value.",
                     "");
