// ModuleManager: script methods and engine exports.
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "module/moduleManager.h"
#include "module/moduleMergeDefinition.h"

namespace
{
// Gives scripts access to ModuleManager in two layers. Thin free functions take the manager as
// their first argument, hand the script's values to the C++ method and return its result; the
// registrations below tie these functions to a script name, a signature text, a help text and
// default values. Two kinds of argument are worked on first: loadExplicit's version is mapped, and
// copyModule and synchronizeDependencies turn the text for an object into a ModuleDefinition.
// Nothing is stored here, so all state lives in the manager. A changed parameter has to be changed
// in function, signature text, help text and defaults together.
bool managerSetModuleExtension(ModuleManager* manager, const char* extension)
{
    return manager->setModuleExtension(extension);
}
bool managerScanModules(ModuleManager* manager, const char* rootPath, bool rootOnly)
{
    return manager->scanModules(rootPath, rootOnly);
}
// The version is unsigned here and goes to the manager as it came; the mapping of negative numbers
// is done for loadExplicit alone.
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
// The script side is signed so that a negative number can mean "no version given", while the
// manager takes an unsigned one. Version 3 passes as 3, and both -1 and -7 become 0. A bare cast
// would turn -1 into 4294967295 and ask for that version instead.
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
// The whole list comes back as one text, which the script has to split at the spaces; an empty
// text therefore stands for an empty list.
String managerFindModules(ModuleManager* manager, bool loadedOnly)
{
    return manager->findModules(loadedOnly);
}
// The script name is findModuleTypes but the manager's method is findTypes, so a search for the
// script name does not lead to the C++ method.
String managerFindModuleTypes(ModuleManager* manager, const char* moduleType, bool loadedOnly)
{
    return manager->findTypes(moduleType, loadedOnly);
}
// The source arrives as text and has to be resolved to a live ModuleDefinition before the manager
// can copy it. The other three arguments are passed on as they came. An empty result tells the
// script that nothing was copied.
String managerCopyModule(ModuleManager* manager, const char* sourceDefinition, const char* targetModuleId,
                         const char* targetPath, bool useVersionPathing)
{
    // A null text is replaced by an empty one, so the lookup gets a real string. The dynamic_cast
    // gives null both when no object was found and when the object found is of another class, so
    // one test below covers the two cases.
    auto* source =
        dynamic_cast<ModuleDefinition*>(Sim::lookupObject(sourceDefinition ? sourceDefinition : ""));
    if (!source)
    {
        // The same null replacement is needed again here, since passing a null pointer for %s is
        // undefined in printf-style formatting.
        Con::warnLine("ModuleManager::copyModule() - Could not find source module definition '%s'.",
                      sourceDefinition ? sourceDefinition : "");
        // Leaves before the manager is called, so a source that cannot be resolved causes no
        // copying at all.
        return String();
    }
    return String(manager->copyModule(source, targetModuleId, targetPath, useVersionPathing).c_str());
}
// Resolves the root definition in the same way as copyModule, but reports failure as false instead
// of an empty text.
bool managerSynchronizeDependencies(ModuleManager* manager, const char* rootDefinition,
                                    const char* targetPath)
{
    // An object that exists but is no ModuleDefinition ends as null too, and is reported as not
    // found.
    auto* root = dynamic_cast<ModuleDefinition*>(Sim::lookupObject(rootDefinition ? rootDefinition : ""));
    if (!root)
    {
        Con::warnLine("ModuleManager::synchronizeModules() - Could not find root module definition '%s'.",
                      rootDefinition ? rootDefinition : "");
        // From the result alone a script cannot tell this case from a failed synchronization; the
        // warning in the console makes the difference.
        return false;
    }
    return manager->synchronizeDependencies(root, targetPath);
}
// The method asked is static, so the manager is left unnamed and unused. The parameter stays
// because the function is registered as a method of a ModuleManager object like the others.
bool managerIsModuleMergeAvailable(ModuleManager*)
{
    return ModuleManager::isModuleMergeAvailable();
}
bool managerCanMergeModules(ModuleManager* manager, const char* mergeSourcePath)
{
    return manager->canMergeModules(mergeSourcePath);
}
// Nothing here asks canMergeModules first, so a script that wants that check has to make it before
// this call. The two flags keep their order down to the manager; both are bool, so swapping them
// would compile without complaint.
bool managerMergeModules(ModuleManager* manager, const char* mergeTargetPath, bool removeMergeDefinition,
                         bool registerNewModules)
{
    return manager->mergeModules(mergeTargetPath, removeMergeDefinition, registerNewModules);
}
// The listener is passed on as text and not looked up here, unlike the definitions in copyModule.
// The manager's own name for the operation is addNotifications.
void managerAddListener(ModuleManager* manager, const char* listener)
{
    manager->addNotifications(listener);
}
// The counterpart of managerAddListener, which goes to removeNotifications with the same kind of
// text.
void managerRemoveListener(ModuleManager* manager, const char* listener)
{
    manager->removeNotifications(listener);
}
} // namespace

// These exports stand outside the unnamed namespace, because whatever is defined inside it has
// internal linkage and cannot be reached by name from elsewhere.
ENGINE_EXPORT_CREATE(ModuleManager);
ENGINE_EXPORT_STATIC_GET_TYPE(ModuleManager);
// ModuleMergeDefinition gets only its create and type exports here; the script methods below all
// belong to ModuleManager.
ENGINE_EXPORT_CREATE(ModuleMergeDefinition);
ENGINE_EXPORT_STATIC_GET_TYPE(ModuleMergeDefinition);

// The values after the help text are the defaults, one for each script parameter in order. Here
// the single "" belongs to the extension, so a call without arguments passes an empty text on to
// the manager.
ENGINE_SCRIPT_METHOD(
    ModuleManager, setModuleExtension, managerSetModuleExtension,
    "virtual bool setModuleExtension(const char* moduleExtension)",
    "Set the module extension used to scan for modules.  The default is 'module'.\n"
    "@param moduleExtension The module extension used to scan for modules.  Do not use a period "
    "character.\n@return Whether setting the module extension was successful or not.",
    "");
// Two defaults for two parameters: an empty path, and false for rootOnly, so the scan is limited
// to the root path only when the script asks for it.
ENGINE_SCRIPT_METHOD(
    ModuleManager, scanModules, managerScanModules,
    "virtual bool scanModules(const char* pRootPath, bool rootOnly)",
    "Scans for modules which are sub-directories of the specified path.\n"
    "@param moduleRootPath The root directory to scan for sub - directories containing modules.\n"
    "@param rootOnly[Optional] - Specifies whether to only scan the root path or not when "
    "searching for modules.\n@return Whether the scan was successful or not.  A successful scan "
    "can still find zero modules.",
    "", false);
// The default is written 0u to match the unsigned parameter of managerUnregisterModule.
ENGINE_SCRIPT_METHOD(
    ModuleManager, unregisterModule, managerUnregisterModule,
    "virtual bool unregisterModule(const char* pModuleId, U32 versionId)",
    "Unregister the specified module.\n@param moduleId The module Id to unregister.\n"
    "@param versionId The version Id to unregister.\n@return Whether the module was unregister "
    "or not.",
    "", 0u);
ENGINE_SCRIPT_METHOD(ModuleManager, loadGroup, managerLoadGroup,
                     "virtual bool loadGroup(const char* pModuleGroup)",
                     "Load the specified module group.\n@param moduleGroup The module group to load.\n"
                     "@return Whether the module group was loaded or not.",
                     "");
ENGINE_SCRIPT_METHOD(ModuleManager, unloadGroup, managerUnloadGroup,
                     "virtual bool unloadGroup(const char* pModuleGroup)",
                     "Unload the specified module group.\n@param moduleGroup The module group to unload.\n"
                     "@return Whether the module group was unloaded or not.",
                     "");
// The default has to stay negative: managerLoadExplicit turns it into the 0 that asks for any
// version. The parameter is S32 here, where unregisterModule and findModule use U32.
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
// Without a version the manager receives 0 directly, the same number that loadExplicit arrives at
// from its -1.
ENGINE_SCRIPT_METHOD(ModuleManager, findModule, managerFindModule,
                     "virtual String findModule(const char* pModuleId, U32 versionId)",
                     "Find the specific module Id optionally at the specified version Id.\n"
                     "@param moduleId The module Id to find.\n@param versionId The version Id to find.\n"
                     "@return The module definition object or NULL if not found.",
                     "", 0u);
ENGINE_SCRIPT_METHOD(ModuleManager, findModules, managerFindModules,
                     "virtual String findModules(bool loadedOnly)",
                     "Find all the modules registered with the specified loaded state.\n"
                     "@param loadedOnly Whether to return only modules that are loaded or not.\n"
                     "@return A list of space - separated module definition object Ids.",
                     false);
// Calling this with the type alone leaves loadedOnly false, so modules that are not loaded are
// listed as well.
ENGINE_SCRIPT_METHOD(
    ModuleManager, findModuleTypes, managerFindModuleTypes,
    "virtual String findModuleTypes(const char* pModuleType, bool loadedOnly)",
    "Find the modules registered with the specified module type.\n"
    "@param moduleType The module type to search for.\n@param loadedOnly Whether to return only "
    "modules that are loaded or not.\n@return A list of space - separated module definition "
    "object Ids.",
    "", false);
// All four parameters have defaults, so a script that leaves out the source gets as far as the
// lookup of an empty name in managerCopyModule.
ENGINE_SCRIPT_METHOD(
    ModuleManager, copyModule, managerCopyModule,
    "virtual String copyModule(const char* pSourceModuleDefinition, const char* pTargetModuleId, "
    "const char* pTargetPath, bool useVersionPathing)",
    "Copy the module to a new location with a new module Id.\n"
    "@param sourceModuleDefinition The module definition to copy.\n"
    "@param targetModuleId The module Id to rename the copied module to including all references "
    "to the source module Id.It is valid to specifiy the source module Id to produce an identical "
    "copy.\n@param targetPath The target path to copy the module to.Addition folders will be created "
    "depending on whether 'useVersionPathing' is used or not.\n@param useVersionPathing Whether to "
    "add a '/targetModuleId/versionId' folder to the target path or not.This allows copying multiple "
    "versions of the same module Id.\n@return The new module definition file if copy was successful "
    "or NULL if not.",
    "", "", "", false);
ENGINE_SCRIPT_METHOD(
    ModuleManager, synchronizeDependencies, managerSynchronizeDependencies,
    "virtual bool synchronizeDependencies(const char* pRootModuleDefinition, const char* "
    "pTargetDependencyFolder)",
    "Synchronize the module dependencies of a module definition to a target dependency folder.\n"
    "@param rootModuleDefinition The module definition used to determine dependencies.\n"
    "@param targetDependencyPath The target dependency folder to copy dependencies to.\n"
    "@return Whether the module dependencies were synchronized correctly or not.",
    "", "");
// The METHOD0 form is for a method without script parameters, hence no defaults follow the help
// text.
ENGINE_SCRIPT_METHOD0(ModuleManager, isModuleMergeAvailable, managerIsModuleMergeAvailable,
                      "virtual bool isModuleMergeAvailable()",
                      "Checks whether a module merge definition file is available or not.\n"
                      "@return Whether a module merge definition file is available or not.");
ENGINE_SCRIPT_METHOD(
    ModuleManager, canMergeModules, managerCanMergeModules,
    "virtual bool canMergeModules(const char* mergeSourcePath)",
    "Checks whether a module merge using the modules in the source path can current happen or "
    "not.\n@param mergeSourcePath The path where modules to be merged are located.\n"
    "@return Whether a module merge using the modules in the source path can current happen or not.",
    "");
// Both flags default to false: unless the script says otherwise, the merge definition is kept and
// new modules are not registered.
ENGINE_SCRIPT_METHOD(
    ModuleManager, mergeModules, managerMergeModules,
    "virtual bool mergeModules(const char* pMergeTargetPath, bool removeMergeDefinition, bool "
    "registerNewModules)",
    "Performs a module merge into the selected target path.\n"
    "@param mergeTargetPath The path where modules will be merged into.\n"
    "@param removeMergeDefinition Whether to remove any merge definition found or not if merge is "
    "successful.\n@param registerNewModules Whether new (not replaced or updated) modules should "
    "be registered or not.\n@return Whether the module merge was successful or not.  Failure here "
    "could result in a corrupt module state.  Reinstall is recommended or at least advised to the "
    "user is recommended.",
    "", false, false);
// The function returns void, so a script learns nothing from the call about whether the listener
// was accepted.
ENGINE_SCRIPT_METHOD(
    ModuleManager, addListener, managerAddListener, "virtual void addListener(const char* listenerObject)",
    "Registers the specified object as a listener for module notifications.\n"
    "@param listenerObject The object to start receiving module notifications.\n@return No return "
    "value.",
    "");
ENGINE_SCRIPT_METHOD(
    ModuleManager, removeListener, managerRemoveListener,
    "virtual void removeListener(const char* listenerObject)",
    "Unregisters the specified object as a listener for module notifications.\n"
    "@param listenerObject The object to stop receiving module notifications.\n@return No return "
    "value.",
    "");
