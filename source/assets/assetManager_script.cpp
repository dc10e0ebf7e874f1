// AssetManager: the script methods and engine exports "fnAssetManager_<method>".
// Scripts reach the same operations as the exports; module definitions and
// queries are named by object name or id, and every argument is optional.
#include "assets/assetBase.h"
#include "assets/assetManager.h"
#include "assets/assetQuery.h"
#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "module/moduleDefinition.h"

namespace
{
// Maps a null argument to an empty string, so that lookups and the %s in the warnings get a real C
// string. The result is either the caller's own pointer or a literal, so it must not be freed, and
// it stays valid only as long as the argument does.
const char* text(const char* value)
{
    return value ? value : "";
}

/// The definition of a declared id; the not-found warning otherwise.
const AssetDefinition* findDefinition(AssetManager* manager, const char* assetId)
{
    // The id is looked up on each call and nothing is cached here, so the answer reflects what the
    // manager holds at that moment.
    const AssetDefinition* definition = manager->lookupDefinition(text(assetId));
    // An unknown id is not fatal: it is logged and the null is passed on. Callers have to test the
    // result before they read a field, which the getters do with a conditional and the flag tests
    // with &&.
    if (!definition)
        Con::warnLine("Asset Manager: Cannot find asset Id '%s'.", text(assetId));
    // The pointer is only borrowed. The wrappers read one field from it at once and do not keep
    // it, so a later removal or rename through the manager cannot leave them with an old
    // definition.
    return definition;
}

/// The query an argument names; null (with the method's warning) when it
/// names nothing or an object of another class.
AssetQuery* findQuery(const char* assetQuery, const char* method)
{
    // dynamic_cast gives null both for a null input and for an object of an unrelated class, so
    // this single expression covers a missing object and a wrong one. A static_cast here would
    // accept a module definition as a query.
    auto* query = dynamic_cast<AssetQuery*>(Sim::lookupObject(text(assetQuery)));
    if (!query)
        Con::warnLine("AssetManager::%s() - Could not find the asset query object '%s'.", method,
                      text(assetQuery));
    // The find wrappers turn a null from here into -1, which keeps a bad query apart from a search
    // that ran and found nothing, whose count is 0.
    return query;
}

// Resolves a module argument in the same way as findQuery does a query: null when nothing has that
// name or when the object is not a ModuleDefinition. The method argument is used only in the
// warning text. The MODULE macro is its one user and turns the null into an early return.
ModuleDefinition* findModule(const char* moduleDefinition, const char* method)
{
    // The lookup goes through Sim, so the module definition must already be registered there under
    // the name or id given. A path to a module file would not be found this way unless an object
    // carried that name.
    auto* module = dynamic_cast<ModuleDefinition*>(Sim::lookupObject(text(moduleDefinition)));
    if (!module)
        Con::warnLine("AssetManager::%s() - Could not find the module definition '%s'.", method,
                      text(moduleDefinition));
    // The object still belongs to whoever created it. It is handed straight to one manager call
    // and is not deleted here.
    return module;
}

/// The acquired object's id text; as a private copy when asked.
String acquire(AssetManager* manager, const char* assetId, bool asPrivate)
{
    // Takes a reference on the asset. In the plain case it is left in place for the script to give
    // back through releaseAsset; in the private case it is needed only while the copy is being
    // made. The id goes in as received, so the caller must already have passed it through text().
    AssetBase* asset = manager->acquireAsset(assetId);
    // Nothing was acquired, so there is nothing to release on this path. The caller sees an empty
    // string.
    if (!asset)
        return String();
    // The plain path returns while the reference is still held. The text is the id of the object
    // in Sim, not the asset id that was passed in, so scripts can use it to address the object
    // directly.
    if (!asPrivate)
        return String(asset->getIdString());
    // The clone has to be made before the release below, because once the reference is gone the
    // manager may unload the source object.
    auto* copy = dynamic_cast<AssetBase*>(asset->clone());
    // Drops the reference taken above before the copy is tested, so it is given back whether or
    // not cloning worked. If the test came first, each failed clone would leave the source asset
    // referenced for good.
    manager->releaseAsset(assetId);
    if (!copy)
        return String();
    // addPrivateAsset answers with the private asset id it gave the copy, and the empty name means
    // that it did not register the object. The comparison is against the string table's own empty
    // entry.
    if (manager->addPrivateAsset(copy) == StringTable::get().getEmptyName())
    {
        // Without a registration the manager does not look after the copy, and this function holds
        // the only pointer to it, so it is deleted here. Returning without this would leave an
        // object that no caller knows about.
        copy->deleteObject();
        return String();
    }
    // As on the plain path, the result is the object id rather than the private asset id. The
    // source reference is already released, so a caller who asked for a private copy owes no
    // releaseAsset for the original id.
    return String(copy->getIdString());
}

// Declares a local called module and leaves the enclosing function with the given failure value
// when the lookup fails. It reads a parameter that must be called moduleDefinition. Because it
// expands to several statements, it belongs at the top level of a function body, once per
// function, and never as the body of an unbraced if. The text passed as warned appears in the log
// as the method name.
#define MODULE(warned, failed)                                                                               \
    ModuleDefinition* module = findModule(moduleDefinition, warned);                                         \
    if (!module)                                                                                             \
        return failed;

// The wrappers from here on take the manager as their first parameter and use it without a null
// test, so it must be valid. The remaining parameters are the script arguments in order.
bool manager_compileReferencedAssets(AssetManager* manager, const char* moduleDefinition)
{
    // After this line module is known to be non-null. A false result can therefore mean either an
    // unknown module, which is logged here, or a failure reported by the manager.
    MODULE("compileReferencedAssets", false)
    return manager->compileReferencedAssets(module);
}

// Works on everything the module declares, while manager_addDeclaredAsset adds a single asset file
// to a module.
bool manager_addModuleDeclaredAssets(AssetManager* manager, const char* moduleDefinition)
{
    MODULE("addDeclaredAssets", false)
    return manager->addModuleDeclaredAssets(module);
}

// The module is resolved before the file path is used, so with an unknown module the path is never
// looked at and the manager is not called.
bool manager_addDeclaredAsset(AssetManager* manager, const char* moduleDefinition, const char* assetFilePath)
{
    MODULE("addDeclaredAsset", false)
    return manager->addDeclaredAsset(module, assetFilePath);
}

// Registers an object that the script has already created. It returns the asset id given by the
// manager, unlike acquire with asPrivate, which returns the object id of a fresh copy.
String manager_addPrivateAsset(AssetManager* manager, const char* assetObject)
{
    // The argument names an object in Sim, not an asset id. An object of a class not derived from
    // AssetBase is rejected in the same way as a missing one.
    auto* asset = dynamic_cast<AssetBase*>(Sim::lookupObject(text(assetObject)));
    if (!asset)
    {
        Con::warnLine("AssetManager::addPrivateAsset() - Could not find the asset '%s'.", text(assetObject));
        return String();
    }
    // An empty result can also come from here when the manager declines the object. The object is
    // not deleted in that case, since the script supplied it and still owns it; acquire deletes
    // its copy because it made that copy itself.
    return String(manager->addPrivateAsset(asset).c_str());
}

// Takes a module, not an asset id. The version for a single asset is manager_removeDeclaredAsset,
// which needs no module lookup and so logs no module warning.
bool manager_removeDeclaredAssets(AssetManager* manager, const char* moduleDefinition)
{
    MODULE("removeDeclaredAssets", false)
    return manager->removeDeclaredAssets(module);
}

// No definition lookup is made first, so the bool is the manager's own answer and this wrapper
// logs nothing for an unknown id.
bool manager_removeDeclaredAsset(AssetManager* manager, const char* assetId)
{
    return manager->removeDeclaredAsset(text(assetId));
}

// The five getters that start here share one pattern: find the definition, then return one of its
// text fields. An unknown id and an empty field both give an empty string, and only the warning in
// the log tells them apart. They read the definition alone and do not acquire the asset.
String manager_getAssetName(AssetManager* manager, const char* assetId)
{
    const AssetDefinition* definition = findDefinition(manager, assetId);
    return definition ? String(definition->mAssetName.c_str()) : String();
}

String manager_getAssetDescription(AssetManager* manager, const char* assetId)
{
    const AssetDefinition* definition = findDefinition(manager, assetId);
    return definition ? String(definition->mAssetDescription.c_str()) : String();
}

String manager_getAssetCategory(AssetManager* manager, const char* assetId)
{
    const AssetDefinition* definition = findDefinition(manager, assetId);
    return definition ? String(definition->mAssetCategory.c_str()) : String();
}

String manager_getAssetType(AssetManager* manager, const char* assetId)
{
    const AssetDefinition* definition = findDefinition(manager, assetId);
    return definition ? String(definition->mAssetType.c_str()) : String();
}

// Returns the path stored in the definition, with the asset file included. manager_getAssetPath
// gives the folder part and asks the manager for it, because it is not read from a definition
// field here.
String manager_getAssetFilePath(AssetManager* manager, const char* assetId)
{
    const AssetDefinition* definition = findDefinition(manager, assetId);
    return definition ? String(definition->mAssetFilePath.c_str()) : String();
}

// Goes to the manager directly instead of through findDefinition, so the not-found warning of that
// helper is not issued. The String that the manager builds is returned unchanged.
String manager_getAssetPath(AssetManager* manager, const char* assetId)
{
    return manager->getAssetPath(text(assetId));
}

// The module comes back as text, in whatever form the manager gives it, so a script receives a
// String and not a module pointer.
String manager_getAssetModule(AssetManager* manager, const char* assetId)
{
    return manager->getAssetModule(text(assetId));
}

// The && stops at a null definition, so an unknown id gives false as well as a warning. False
// alone does not prove that the asset exists and is external; test with isDeclaredAsset first
// where that matters.
bool manager_isAssetInternal(AssetManager* manager, const char* assetId)
{
    const AssetDefinition* definition = findDefinition(manager, assetId);
    return definition && definition->mAssetInternal;
}

bool manager_isAssetPrivate(AssetManager* manager, const char* assetId)
{
    const AssetDefinition* definition = findDefinition(manager, assetId);
    return definition && definition->mAssetPrivate;
}

// Reads the flag from the definition, so it can be asked whether or not the asset is loaded at the
// time.
bool manager_isAssetAutoUnload(AssetManager* manager, const char* assetId)
{
    const AssetDefinition* definition = findDefinition(manager, assetId);
    return definition && definition->mAssetAutoUnload;
}

// An asset counts as loaded while its definition holds an object pointer. The test does not load
// anything and takes no reference, so the answer can change after a later release or purge.
bool manager_isAssetLoaded(AssetManager* manager, const char* assetId)
{
    const AssetDefinition* definition = findDefinition(manager, assetId);
    return definition && definition->mAssetObject != nullptr;
}

// Suited to probing for an id, since it does not pass through findDefinition and so does not log
// that helper's warning when the answer is no.
bool manager_isDeclaredAsset(AssetManager* manager, const char* assetId)
{
    return manager->isDeclaredAsset(text(assetId));
}

// Asks about references to the id, a separate question from whether it is declared. The manager
// answers each with its own call.
bool manager_isReferencedAsset(AssetManager* manager, const char* assetId)
{
    return manager->isReferencedAsset(text(assetId));
}

// The order is old id, then new id. Only the declared rename is requested here; this wrapper does
// not also call renameReferencedAsset.
bool manager_renameDeclaredAsset(AssetManager* manager, const char* assetIdFrom, const char* assetIdTo)
{
    return manager->renameDeclaredAsset(text(assetIdFrom), text(assetIdTo));
}

// Counterpart of manager_renameDeclaredAsset for references to an id, with the same argument
// order. The manager's result is passed back unchanged.
bool manager_renameReferencedAsset(AssetManager* manager, const char* assetIdFrom, const char* assetIdTo)
{
    return manager->renameReferencedAsset(text(assetIdFrom), text(assetIdTo));
}

// Supplies the non-null id that acquire relies on, since acquire uses the same pointer for both
// the acquire and the matching release.
String manager_acquireAsset(AssetManager* manager, const char* assetId, bool asPrivate)
{
    return acquire(manager, text(assetId), asPrivate);
}

// Gives back a reference taken by acquireAsset with asPrivate false. It takes the asset id, while
// acquireAsset returned an object id, so a script has to keep the asset id for this call.
bool manager_releaseAsset(AssetManager* manager, const char* assetId)
{
    return manager->releaseAsset(text(assetId));
}

// Nothing is reported back. Object ids that a script kept from earlier calls may no longer name an
// object afterwards if the assets behind them were unreferenced.
void manager_purgeAssets(AssetManager* manager)
{
    manager->purgeAssets();
}

// The two flags sit side by side and have the same type, so a swap would compile without
// complaint. The first concerns files used by the asset, the second other assets that depend on
// it.
bool manager_deleteAsset(AssetManager* manager, const char* assetId, bool deleteLooseFiles,
                         bool deleteDependencies)
{
    return manager->deleteAsset(text(assetId), deleteLooseFiles, deleteDependencies);
}

// Returns nothing, so a script cannot learn from this call whether the id was known. It can ask
// isDeclaredAsset beforehand.
void manager_refreshAsset(AssetManager* manager, const char* assetId)
{
    manager->refreshAsset(text(assetId));
}

void manager_refreshAllAssets(AssetManager* manager, bool includeUnloaded)
{
    manager->refreshAllAssets(includeUnloaded);
}

bool manager_saveAssetTags(AssetManager* manager)
{
    return manager->saveAssetTags();
}

bool manager_restoreAssetTags(AssetManager* manager)
{
    return manager->restoreAssetTags();
}

// Scripts receive objects as numbers, so the manifest is returned as its object id. Zero stands
// for no manifest, and a caller should test for it before using the number as an object.
std::int32_t manager_getAssetTags(AssetManager* manager)
{
    // The manifest is borrowed from the manager. Only its id leaves this function, so the object
    // must not be deleted by the script on the strength of this call.
    const AssetTagsManifest* manifest = manager->getAssetTags();
    return manifest ? static_cast<std::int32_t>(manifest->getId()) : 0;
}

// Sets the pattern for the find wrappers: the query object is resolved first, and on failure the
// result is -1 without a call to the manager. Otherwise the count from the manager is returned and
// the matches are left in the query. For example, 0 means a valid query without matches, while -1
// means the query name was wrong or the manager reported an error.
std::int32_t manager_findAllAssets(AssetManager* manager, const char* assetQuery, bool ignoreInternal,
                                   bool ignorePrivate)
{
    AssetQuery* query = findQuery(assetQuery, "findAllAssets");
    return query ? manager->findAllAssets(query, ignoreInternal, ignorePrivate) : -1;
}

// With partialName true, the given text may be just part of a name. The wrapper does not check its
// length, so even an empty text is passed to the manager as it stands.
std::int32_t manager_findAssetName(AssetManager* manager, const char* assetQuery, const char* assetName,
                                   bool partialName)
{
    AssetQuery* query = findQuery(assetQuery, "findAssetName");
    return query ? manager->findAssetName(query, text(assetName), partialName) : -1;
}

// assetQueryAsSource makes the same query object both input and output. To get assets of one type
// in one category, call findAssetType with false and then findAssetCategory on that query with
// true; the second call narrows the first result instead of searching the whole database.
std::int32_t manager_findAssetCategory(AssetManager* manager, const char* assetQuery,
                                       const char* assetCategory, bool assetQueryAsSource)
{
    AssetQuery* query = findQuery(assetQuery, "findAssetCategory");
    return query ? manager->findAssetCategory(query, text(assetCategory), assetQueryAsSource) : -1;
}

// assetAutoUnload is the value to match, not a switch that turns the filter on: false looks for
// assets whose flag is off.
std::int32_t manager_findAssetAutoUnload(AssetManager* manager, const char* assetQuery, bool assetAutoUnload,
                                         bool assetQueryAsSource)
{
    AssetQuery* query = findQuery(assetQuery, "findAssetAutoUnload");
    return query ? manager->findAssetAutoUnload(query, assetAutoUnload, assetQueryAsSource) : -1;
}

std::int32_t manager_findAssetInternal(AssetManager* manager, const char* assetQuery, bool assetInternal,
                                       bool assetQueryAsSource)
{
    AssetQuery* query = findQuery(assetQuery, "findAssetInternal");
    return query ? manager->findAssetInternal(query, assetInternal, assetQueryAsSource) : -1;
}

std::int32_t manager_findAssetPrivate(AssetManager* manager, const char* assetQuery, bool assetPrivate,
                                      bool assetQueryAsSource)
{
    AssetQuery* query = findQuery(assetQuery, "findAssetPrivate");
    return query ? manager->findAssetPrivate(query, assetPrivate, assetQueryAsSource) : -1;
}

std::int32_t manager_findAssetType(AssetManager* manager, const char* assetQuery, const char* assetType,
                                   bool assetQueryAsSource)
{
    AssetQuery* query = findQuery(assetQuery, "findAssetType");
    return query ? manager->findAssetType(query, text(assetType), assetQueryAsSource) : -1;
}

// Follows dependencies outward, from the given asset to the ones it needs.
// manager_findAssetIsDependedOn asks in the opposite direction. If A uses B, this call with A
// reports B, and the other with B reports A.
std::int32_t manager_findAssetDependsOn(AssetManager* manager, const char* assetQuery, const char* assetId)
{
    AssetQuery* query = findQuery(assetQuery, "findAssetDependsOn");
    return query ? manager->findAssetDependsOn(query, text(assetId)) : -1;
}

// Useful before a deletion, as it shows which assets would be affected. It has no source flag, so
// it cannot be used to narrow an earlier result.
std::int32_t manager_findAssetIsDependedOn(AssetManager* manager, const char* assetQuery, const char* assetId)
{
    AssetQuery* query = findQuery(assetQuery, "findAssetIsDependedOn");
    return query ? manager->findAssetIsDependedOn(query, text(assetId)) : -1;
}

// Takes no asset id because it checks references as a whole. A count of 0 is the good outcome
// here, and -1 still means that the check did not run properly.
std::int32_t manager_findInvalidAssetReferences(AssetManager* manager, const char* assetQuery)
{
    AssetQuery* query = findQuery(assetQuery, "findInvalidAssetReferences");
    return query ? manager->findInvalidAssetReferences(query) : -1;
}

// The tag names travel as one string and are not split here. The manager separates them, so a list
// such as "red, blue" reaches it intact.
std::int32_t manager_findTaggedAssets(AssetManager* manager, const char* assetQuery,
                                      const char* assetTagNames, bool assetQueryAsSource)
{
    AssetQuery* query = findQuery(assetQuery, "findTaggedAssets");
    return query ? manager->findTaggedAssets(query, text(assetTagNames), assetQueryAsSource) : -1;
}

// The file is matched by the manager, and this wrapper neither expands the path nor checks that
// the file exists.
std::int32_t manager_findAssetLooseFile(AssetManager* manager, const char* assetQuery,
                                        const char* assetLooseFile, bool assetQueryAsSource)
{
    AssetQuery* query = findQuery(assetQuery, "findAssetLooseFile");
    return query ? manager->findAssetLooseFile(query, text(assetLooseFile), assetQueryAsSource) : -1;
}

// The answer is a bool: true when at least one asset is declared and false when there is none.
// Code that needs the actual number can run findAllAssets with both ignore flags false and use its
// count.
bool manager_getDeclaredAssetCount(AssetManager* manager)
{
    return manager->hasDeclaredAssets();
}

bool manager_getReferencedAssetCount(AssetManager* manager)
{
    return manager->hasReferencedAssets();
}

// The count is reduced to a yes or no by the comparison with zero, so 3 loaded assets and 1 loaded
// asset both give true. The three wrappers below do the same with their own counters.
bool manager_getLoadedInternalAssetCount(AssetManager* manager)
{
    return manager->getLoadedInternalCount() != 0;
}

// Tests the manager's maximum rather than the current count, so the two can differ: after loaded
// assets have gone again, the current count may be 0 while the maximum is not.
bool manager_getMaxLoadedInternalAssetCount(AssetManager* manager)
{
    return manager->getMaxLoadedInternalCount() != 0;
}

bool manager_getLoadedExternalAssetCount(AssetManager* manager)
{
    return manager->getLoadedExternalCount() != 0;
}

bool manager_getMaxLoadedExternalAssetCount(AssetManager* manager)
{
    return manager->getMaxLoadedExternalCount() != 0;
}

// The listing is written by the manager and nothing is handed back to the script.
void manager_dumpDeclaredAssets(AssetManager* manager)
{
    manager->dumpDeclaredAssets();
}

#undef MODULE
} // namespace

// A method without arguments carries no argument bounds: extra arguments are
// accepted and ignored.
#define ASSET_MANAGER_METHOD0(cls, method, impl, prototype, doc)                                             \
    ENGINE_EXPORT_METHOD0(cls, method, impl, prototype, doc);                                                \
    static ConsoleConstructor engineScriptRecord_##cls##_##method(                                           \
        #cls, #method, &EngineAPI::ScriptMethod<&impl, &engineDefaults_##cls##_##method>::call, doc, 0, 0)

// Emits the creation export for AssetManager. The wrappers above have internal linkage, so the
// macros from here on are the route by which other code and scripts reach them.
ENGINE_EXPORT_CREATE(AssetManager);
ENGINE_EXPORT_STATIC_GET_TYPE(AssetManager);

// Binds a method name to its wrapper for both the export and the script side. The prototype is a
// plain string that the compiler does not compare with the wrapper, so a changed signature has to
// be repeated there by hand. The values at the end are the defaults for omitted arguments, one for
// each wrapper parameter after the manager.
ENGINE_SCRIPT_METHOD(AssetManager, compileReferencedAssets, manager_compileReferencedAssets,
                     "virtual bool compileReferencedAssets(const char* moduleDefinition)",
                     "Compile the referenced assets.\n@param moduleDefinition The module definition "
                     "specifies the asset manifest.\n@return Whether the compilation was successful or not.",
                     "");

ENGINE_SCRIPT_METHOD(
    AssetManager, addModuleDeclaredAssets, manager_addModuleDeclaredAssets,
    "virtual bool addModuleDeclaredAssets(const char* moduleDefinition)",
    "Add any the declared assets specified by the module definition.\n@param moduleDefinition The module "
    "definition specifies the asset manifest.\n@return Whether adding declared assets was successful or not.",
    "");

// Two defaults, because the wrapper takes two arguments after the manager. They follow the
// parameter order: the module first, then the file path.
ENGINE_SCRIPT_METHOD(AssetManager, addDeclaredAsset, manager_addDeclaredAsset,
                     "virtual bool addDeclaredAsset(const char* moduleDefinition, const char* assetFilePath)",
                     "Add the specified asset against the specified module definition.\n@param "
                     "moduleDefinition The module definition that may contain declared assets.\n@return "
                     "Whether adding declared assets was successful or not.",
                     "", "");

// The result is declared as String and holds an asset id, so it can be passed to the methods here
// that expect an assetId.
ENGINE_SCRIPT_METHOD(AssetManager, addPrivateAsset, manager_addPrivateAsset,
                     "virtual String addPrivateAsset(const char* assetObject)",
                     "Adds a private asset object.\n@param assetObject The asset object to add as a private "
                     "asset.\n@return The allocated private asset Id.",
                     "");

ENGINE_SCRIPT_METHOD(AssetManager, removeDeclaredAssets, manager_removeDeclaredAssets,
                     "virtual bool removeDeclaredAssets(const char* moduleDefinition)",
                     "Remove any the declared assets specified by the module definition.\n@param "
                     "moduleDefinition The module definition that may contain declared assets.\n@return "
                     "Whether removing declared assets was successful or not.",
                     "");

ENGINE_SCRIPT_METHOD(AssetManager, removeDeclaredAsset, manager_removeDeclaredAsset,
                     "virtual bool removeDeclaredAsset(const char* assetId)",
                     "Remove the specified declared asset Id.\n@param assetId The selected asset "
                     "Id.\n@return Whether removing the declared asset was successful or not.",
                     "");

// For the text getters, a failed lookup reaches the script as an empty string instead of an error,
// so scripts should compare the result with an empty string.
ENGINE_SCRIPT_METHOD(AssetManager, getAssetName, manager_getAssetName,
                     "virtual String getAssetName(const char* assetId)",
                     "Gets the asset name from the specified asset Id.\n@param assetId The selected asset "
                     "Id.\n@return The asset name from the specified asset Id.",
                     "");

ENGINE_SCRIPT_METHOD(AssetManager, getAssetDescription, manager_getAssetDescription,
                     "virtual String getAssetDescription(const char* assetId)",
                     "Gets the asset description from the specified asset Id.\n@param assetId The selected "
                     "asset Id.\n@return The asset description from the specified asset Id.",
                     "");

ENGINE_SCRIPT_METHOD(AssetManager, getAssetCategory, manager_getAssetCategory,
                     "virtual String getAssetCategory(const char* assetId)",
                     "Gets the asset category from the specified asset Id.\n@param assetId The selected "
                     "asset Id.\n@return The asset category from the specified asset Id.",
                     "");

ENGINE_SCRIPT_METHOD(AssetManager, getAssetType, manager_getAssetType,
                     "virtual String getAssetType(const char* assetId)",
                     "Gets the asset type from the specified asset Id.\n@param assetId The selected asset "
                     "Id.\n@return The asset type from the specified asset Id.",
                     "");

ENGINE_SCRIPT_METHOD(AssetManager, getAssetFilePath, manager_getAssetFilePath,
                     "virtual String getAssetFilePath(const char* assetId)",
                     "Gets the asset file-path from the specified asset Id.\n@param assetId The selected "
                     "asset Id.\n@return The asset file-path from the specified asset Id.",
                     "");

// Differs from getAssetFilePath in leaving out the file name. Scripts that build paths to
// neighbouring files want this one.
ENGINE_SCRIPT_METHOD(
    AssetManager, getAssetPath, manager_getAssetPath, "virtual String getAssetPath(const char* assetId)",
    "Gets the asset path (not including the asset file) from the specified asset Id.\n@param assetId The "
    "selected asset Id.\n@return The asset path (not including the asset file) from the specified asset Id.",
    "");

ENGINE_SCRIPT_METHOD(
    AssetManager, getAssetModule, manager_getAssetModule,
    "virtual String getAssetModule(const char* assetId)",
    "Gets the module definition where the the specified asset Id is located.\n@param assetId The selected "
    "asset Id.\n@return The module definition where the the specified asset Id is located.",
    "");

// The flag methods return plain bools, and an unknown id reads as false in each of them.
ENGINE_SCRIPT_METHOD(AssetManager, isAssetInternal, manager_isAssetInternal,
                     "virtual bool isAssetInternal(const char* assetId)",
                     "Check whether the specified asset Id is internal or not.\n@param assetId The selected "
                     "asset Id.\n@return Whether the specified asset Id is internal or not.",
                     "");

ENGINE_SCRIPT_METHOD(AssetManager, isAssetPrivate, manager_isAssetPrivate,
                     "virtual bool isAssetPrivate(const char* assetId)",
                     "Check whether the specified asset Id is private or not.\n@param assetId The selected "
                     "asset Id.\n@return Whether the specified asset Id is private or not.",
                     "");

ENGINE_SCRIPT_METHOD(AssetManager, isAssetAutoUnload, manager_isAssetAutoUnload,
                     "virtual bool isAssetAutoUnload(const char* assetId)",
                     "Check whether the specified asset Id is auto-unloaded or not.\n@param assetId The "
                     "selected asset Id.\n@return Whether the specified asset Id is auto-unloaded or not.",
                     "");

ENGINE_SCRIPT_METHOD(AssetManager, isAssetLoaded, manager_isAssetLoaded,
                     "virtual bool isAssetLoaded(const char* assetId)",
                     "Check whether the specified asset Id is loaded or not.\n@param assetId The selected "
                     "asset Id.\n@return Whether the specified asset Id is loaded or not.",
                     "");

// The only difference a script sees from the flag methods above is that asking about an unknown id
// does not produce the warning from findDefinition.
ENGINE_SCRIPT_METHOD(AssetManager, isDeclaredAsset, manager_isDeclaredAsset,
                     "virtual bool isDeclaredAsset(const char* assetId)",
                     "Check whether the specified asset Id is declared or not.\n@param assetId The selected "
                     "asset Id.\n@return Whether the specified asset Id is declared or not.",
                     "");

ENGINE_SCRIPT_METHOD(AssetManager, isReferencedAsset, manager_isReferencedAsset,
                     "virtual bool isReferencedAsset(const char* assetId)",
                     "Check whether the specified asset Id is referenced or not.\n@param assetId The "
                     "selected asset Id.\n@return Whether the specified asset Id is referenced or not.",
                     "");

// Both ids default to the same text, so a call with one argument still reaches the manager with a
// new id that is blank. Whether the rename is accepted is the manager's decision.
ENGINE_SCRIPT_METHOD(
    AssetManager, renameDeclaredAsset, manager_renameDeclaredAsset,
    "virtual bool renameDeclaredAsset(const char* assetIdFrom, const char* assetIdTo)",
    "Rename declared asset Id.\n@param assetIdFrom The selected asset Id to rename from.\n@param assetIdFrom "
    "The selected asset Id to rename to.\n@return Whether the rename was successful or not.",
    "", "");

ENGINE_SCRIPT_METHOD(
    AssetManager, renameReferencedAsset, manager_renameReferencedAsset,
    "virtual bool renameReferencedAsset(const char* assetIdFrom, const char* assetIdTo)",
    "Rename referenced asset Id.\n@param assetIdFrom The selected asset Id to rename from.\n@param "
    "assetIdFrom The selected asset Id to rename to.\n@return Whether the rename was successful or not.",
    "", "");

// asPrivate defaults to false, so a call with just an id takes a reference that has to be released
// later. On failure the script gets an empty string. With true, it gets the object id of a
// separate copy that can be changed without altering the shared asset.
ENGINE_SCRIPT_METHOD(AssetManager, acquireAsset, manager_acquireAsset,
                     "virtual String acquireAsset(const char* assetId, bool asPrivate)",
                     "Acquire the specified asset Id.\nYou must release the asset once you're finish with it "
                     "using 'releaseAsset'.\n@param assetId The selected asset Id.\n@param asPrivate Whether "
                     "to create a new private asset with the specified asset Id as a template.\n@return The "
                     "acquired asset or NULL if not acquired.",
                     "", false);

// Expects the asset id used for acquiring, not the object id that acquireAsset returned.
ENGINE_SCRIPT_METHOD(
    AssetManager, releaseAsset, manager_releaseAsset, "virtual bool releaseAsset(const char* assetId)",
    "Release the specified asset Id.\nThe asset should have been acquired using 'acquireAsset'.\n@param "
    "assetId The selected asset Id.\n@return Whether the asset was released or not.",
    "");

// The macro for methods without arguments emits the export first, because the script record refers
// to engineDefaults_AssetManager_purgeAssets, which the record itself does not define. The record
// is a static object, so the method is registered while this unit's statics are initialized. The
// method name becomes part of both identifiers, so each method can be listed only once.
ASSET_MANAGER_METHOD0(
    AssetManager, purgeAssets, manager_purgeAssets, "virtual void purgeAssets()",
    "Purge all assets that are not referenced even if they are set to not auto-unload.\nNote that this can "
    "cause errors if you are using asset objects directly.\n@return No return value.");

// Both flags default to false, so deleteAsset with only an id asks for neither loose files nor
// dependent assets to be removed. Changing a default here would change what existing short calls
// delete.
ENGINE_SCRIPT_METHOD(
    AssetManager, deleteAsset, manager_deleteAsset,
    "virtual bool deleteAsset(const char* assetId, bool deleteLooseFiles, bool deleteDependencies)",
    "Deletes the specified asset Id and optionally its loose files.\n@param assetId The selected asset "
    "Id.\n@param deleteLooseFiles Whether to delete an assets loose files or not.\n@param deleteDependencies "
    "Whether to delete assets that depend on this asset or not.\n@return Whether the asset deletion was "
    "successful or not.",
    "", false, false);

ENGINE_SCRIPT_METHOD(
    AssetManager, refreshAsset, manager_refreshAsset, "virtual void refreshAsset(const char* assetId)",
    "Refresh the specified asset Id.\n@param assetId The selected asset Id.\n@return No return value.", "");

// With no argument only loaded assets are refreshed. Passing true brings in the unloaded ones too,
// which can mean more work in a large project.
ENGINE_SCRIPT_METHOD(AssetManager, refreshAllAssets, manager_refreshAllAssets,
                     "virtual void refreshAllAssets(bool includeUnloaded)",
                     "Refresh all declared assets.\n@param Whether to include currently unloaded assets in "
                     "the refresh or not.  Optional: Defaults to false.\n@return No return value.",
                     false);

ASSET_MANAGER_METHOD0(
    AssetManager, saveAssetTags, manager_saveAssetTags, "virtual bool saveAssetTags()",
    "Save the currently loaded asset tags manifest.\n@return Whether the save was successful or not.");

// Tag changes made since the last save are lost by this call, so save first if they are to be
// kept.
ASSET_MANAGER_METHOD0(AssetManager, restoreAssetTags, manager_restoreAssetTags,
                      "virtual bool restoreAssetTags()",
                      "Restore the currently loaded asset tags manifest from disk (replace anything in "
                      "memory).\n@return Whether the restore was successful or not.");

// The prototype says S32 because the script gets an object id. Once saved in a variable, that id
// should be fetched again if the manifest may have been replaced.
ASSET_MANAGER_METHOD0(AssetManager, getAssetTags, manager_getAssetTags, "virtual S32 getAssetTags()",
                      "Gets the currently loaded asset tags manifest.\n@return The currently loaded asset "
                      "tags manifest or zero if not loaded.");

// The only find method whose flags default to true. With just a query, internal and private assets
// are left out; pass false for both to get everything.
ENGINE_SCRIPT_METHOD(
    AssetManager, findAllAssets, manager_findAllAssets,
    "virtual S32 findAllAssets(const char* assetQuery, bool ignoreInternal, bool ignorePrivate)",
    "Performs an asset query searching for all assets optionally ignoring internal assets.\n@param "
    "assetQuery The asset query object that will be populated with the results.\n@param ignoreInternal "
    "Whether to ignore internal assets or not.  Optional: Defaults to true.\n@param ignorePrivate Whether to "
    "ignore private assets or not.  Optional: Defaults to true.\n@return The number of asset Ids found or "
    "(-1) if an error occurred.",
    "", true, true);

// The order of defaults is query, name, partialName. Leaving out the last asks for a match on the
// full name.
ENGINE_SCRIPT_METHOD(
    AssetManager, findAssetName, manager_findAssetName,
    "virtual S32 findAssetName(const char* assetQuery, const char* assetName, bool partialName)",
    "Performs an asset query searching for the specified asset name.\n@param assetQuery The asset query "
    "object that will be populated with the results.\n@param assetName The asset name to search for.  This "
    "may be a partial name if 'partialName' is true.\n@param partialName Whether the asset name is to be "
    "used as a partial name or not.  Optional: Defaults to false.\n@return The number of asset Ids found or "
    "(-1) if an error occurred.",
    "", "", false);

ENGINE_SCRIPT_METHOD(
    AssetManager, findAssetCategory, manager_findAssetCategory,
    "virtual S32 findAssetCategory(const char* assetQuery, const char* assetCategory, bool "
    "assetQueryAsSource)",
    "Performs an asset query searching for the specified asset category.\n@param assetQuery The asset query "
    "object that will be populated with the results.\n@param assetCategory The asset category to search "
    "for.\n@param assetQueryAsSource Whether to use the asset query as the data-source rather than the asset "
    "managers database or not.  Doing this effectively filters the asset query.  Optional: Defaults to "
    "false.\n@return The number of asset Ids found or (-1) if an error occurred.",
    "", "", false);

// The first false is the flag value to search for and the second is the source flag. A call with
// only a query therefore lists assets that do not auto-unload, taken from the manager's database.
ENGINE_SCRIPT_METHOD(
    AssetManager, findAssetAutoUnload, manager_findAssetAutoUnload,
    "virtual S32 findAssetAutoUnload(const char* assetQuery, bool assetAutoUnload, bool assetQueryAsSource)",
    "Performs an asset query searching for the specified asset auto-unload flag.\n@param assetQuery The "
    "asset query object that will be populated with the results.\n@param assetInternal The asset internal "
    "flag to search for.\n@param assetQueryAsSource Whether to use the asset query as the data-source rather "
    "than the asset managers database or not.  Doing this effectively filters the asset query.  Optional: "
    "Defaults to false.\n@return The number of asset Ids found or (-1) if an error occurred.",
    "", false, false);

// With only a query this looks for assets that are not internal. To list the internal ones, the
// second argument has to be given as true.
ENGINE_SCRIPT_METHOD(
    AssetManager, findAssetInternal, manager_findAssetInternal,
    "virtual S32 findAssetInternal(const char* assetQuery, bool assetInternal, bool assetQueryAsSource)",
    "Performs an asset query searching for the specified asset internal flag.\n@param assetQuery The asset "
    "query object that will be populated with the results.\n@param assetInternal The asset internal flag to "
    "search for.\n@param assetQueryAsSource Whether to use the asset query as the data-source rather than "
    "the asset managers database or not.  Doing this effectively filters the asset query.  Optional: "
    "Defaults to false.\n@return The number of asset Ids found or (-1) if an error occurred.",
    "", false, false);

// As with the internal flag, leaving out the second argument selects assets that are not private.
// A third argument of true applies the test to what the query already holds.
ENGINE_SCRIPT_METHOD(
    AssetManager, findAssetPrivate, manager_findAssetPrivate,
    "virtual S32 findAssetPrivate(const char* assetQuery, bool assetPrivate, bool assetQueryAsSource)",
    "Performs an asset query searching for the specified asset private flag.\n@param assetQuery The asset "
    "query object that will be populated with the results.\n@param assetPrivate The asset private flag to "
    "search for.\n@param assetQueryAsSource Whether to use the asset query as the data-source rather than "
    "the asset managers database or not.  Doing this effectively filters the asset query.  Optional: "
    "Defaults to false.\n@return The number of asset Ids found or (-1) if an error occurred.",
    "", false, false);

// Works well as the first step of a chain, with the source flag left false so that the query is
// filled from the database; later calls with true then filter it.
ENGINE_SCRIPT_METHOD(
    AssetManager, findAssetType, manager_findAssetType,
    "virtual S32 findAssetType(const char* assetQuery, const char* assetType, bool assetQueryAsSource)",
    "Performs an asset query searching for the specified asset type.\n@param assetQuery The asset query "
    "object that will be populated with the results.\n@param assetType The asset type to search for.\n@param "
    "assetQueryAsSource Whether to use the asset query as the data-source rather than the asset managers "
    "database or not.  Doing this effectively filters the asset query.  Optional: Defaults to "
    "false.\n@return The number of asset Ids found or (-1) if an error occurred.",
    "", "", false);

ENGINE_SCRIPT_METHOD(AssetManager, findAssetDependsOn, manager_findAssetDependsOn,
                     "virtual S32 findAssetDependsOn(const char* assetQuery, const char* assetId)",
                     "Performs an asset query searching for asset Ids that the specified asset Id depends "
                     "on.\n@param assetQuery The asset query object that will be populated with the "
                     "results.\n@param assetId The asset Id to query for any asset Ids that it depends "
                     "on.\n@return The number of asset Ids found or (-1) if an error occurred.",
                     "", "");

// The argument order matches findAssetDependsOn, so the two calls look alike and only the
// direction of the search differs.
ENGINE_SCRIPT_METHOD(AssetManager, findAssetIsDependedOn, manager_findAssetIsDependedOn,
                     "virtual S32 findAssetIsDependedOn(const char* assetQuery, const char* assetId)",
                     "Performs an asset query searching for asset Ids that depend on the specified asset "
                     "Id.\n@param assetQuery The asset query object that will be populated with the "
                     "results.\n@param assetId The asset Id to query for any asset Ids that may depend on "
                     "it.\n@return The number of asset Ids found or (-1) if an error occurred.",
                     "", "");

ENGINE_SCRIPT_METHOD(AssetManager, findInvalidAssetReferences, manager_findInvalidAssetReferences,
                     "virtual S32 findInvalidAssetReferences(const char* assetQuery)",
                     "Performs an asset query searching for invalid asset references.\n@param assetQuery The "
                     "asset query object that will be populated with the results.\n@return The number of "
                     "asset Ids found that are invalid or (-1) if an error occurred.",
                     "");

// Calling this twice with the source flag true on the second call keeps assets that match both tag
// lists, which a single call cannot express because it accepts a match on either tag.
ENGINE_SCRIPT_METHOD(
    AssetManager, findTaggedAssets, manager_findTaggedAssets,
    "virtual S32 findTaggedAssets(const char* assetQuery, const char* assetTagNames, bool "
    "assetQueryAsSource)",
    "Performs an asset query searching for the specified asset tag name(s).\n@param assetQuery The asset "
    "query object that will be populated with the results.\n@param assetTagNames The asset tag name or names "
    "to search for.  Multiple names can be specified using comma, space, tab or newline separation.  Tags "
    "use an OR operation i.e. only assets tagged with ANY of the specified tags will be returned.\n@param "
    "assetQueryAsSource Whether to use the asset query as the data-source rather than the asset managers "
    "database or not.  Doing this effectively filters the asset query.  Optional: Defaults to "
    "false.\n@return The number of asset Ids found or (-1) if an error occurred.",
    "", "", false);

// Finds the assets that use a given file, which is worth knowing before the file is moved or
// deleted.
ENGINE_SCRIPT_METHOD(
    AssetManager, findAssetLooseFile, manager_findAssetLooseFile,
    "virtual S32 findAssetLooseFile(const char* assetQuery, const char* assetLooseFile, bool "
    "assetQueryAsSource)",
    "Performs an asset query searching for the specified loose file.\n@param assetQuery The asset query "
    "object that will be populated with the results.\n@param assetLooseFile The loose-file used by the asset "
    "to search for.\n@param assetQueryAsSource Whether to use the asset query as the data-source rather than "
    "the asset managers database or not.  Doing this effectively filters the asset query.  Optional: "
    "Defaults to false.\n@return The number of asset Ids found or (-1) if an error occurred.",
    "", "", false);

// The prototype string declares bool in line with the wrapper, so script code should treat the
// result as a yes or no and not use it as a loop limit.
ASSET_MANAGER_METHOD0(AssetManager, getDeclaredAssetCount, manager_getDeclaredAssetCount,
                      "virtual bool getDeclaredAssetCount()",
                      "Gets the number of declared assets.\n@return Returns the number of declared assets.");

ASSET_MANAGER_METHOD0(
    AssetManager, getReferencedAssetCount, manager_getReferencedAssetCount,
    "virtual bool getReferencedAssetCount()",
    "Gets the number of asset referenced.\n@return Returns the number of asset references.");

ASSET_MANAGER_METHOD0(
    AssetManager, getLoadedInternalAssetCount, manager_getLoadedInternalAssetCount,
    "virtual bool getLoadedInternalAssetCount()",
    "Gets the number of loaded internal assets.\n@return Returns the number of loaded internal assets.");

ASSET_MANAGER_METHOD0(AssetManager, getMaxLoadedInternalAssetCount, manager_getMaxLoadedInternalAssetCount,
                      "virtual bool getMaxLoadedInternalAssetCount()",
                      "Gets the maximum number of loaded internal assets.\n@return Returns the maximum "
                      "number of loaded internal assets.");

ASSET_MANAGER_METHOD0(
    AssetManager, getLoadedExternalAssetCount, manager_getLoadedExternalAssetCount,
    "virtual bool getLoadedExternalAssetCount()",
    "Gets the number of loaded external assets.\n@return Returns the number of loaded external assets.");

ASSET_MANAGER_METHOD0(AssetManager, getMaxLoadedExternalAssetCount, manager_getMaxLoadedExternalAssetCount,
                      "virtual bool getMaxLoadedExternalAssetCount()",
                      "Gets the maximum number of loaded external assets.\n@return Returns the maximum "
                      "number of loaded external assets.");

// Shares the no-argument macro, so arguments passed by a script are ignored and do not filter the
// listing.
ASSET_MANAGER_METHOD0(AssetManager, dumpDeclaredAssets, manager_dumpDeclaredAssets,
                      "virtual void dumpDeclaredAssets()",
                      "Dumps a breakdown of all declared assets.\n@return No return value.");
