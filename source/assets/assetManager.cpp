// AssetManager: the class, its fields, the declared-asset catalogue built by
// scanning module folders, the referenced-asset catalogue and the module
// notifications.
#include "assets/assetManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "assets/assetBase.h"
#include "assets/declaredAssets.h"
#include "assets/vrixAssetVisitors.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consolePaths.h"
#include "console/sim/consoleTypesSim.h"
#include "module/moduleDefinition.h"
#include "persistence/vrix/vrix.h"
#include "platform/platformFile.h"

namespace
{
// Turns the asset files of modules into a catalogue of records, and keeps lookup tables of which
// asset depends on which and which file mentions which. Loading a module scans its DeclaredAssets
// folders; each accepted file becomes one heap record, listed both in mDeclaredAssets and in the
// module's own list. The manager owns the record and the module list only borrows it, so removal
// has to clear both. Removal runs after the module has unloaded, while asset tags are saved and
// dropped before that. References are gathered separately, by compileReferencedAssets.
constexpr const char* kAssetManagerDoc = "The asset manager keeps the assets that loaded modules declare.";
constexpr std::uint32_t kAssetPathSize = 1024;

std::int32_t gTypeAssetManagerRefId = -1;
SimObjectRefConsoleBaseType<AssetManager> gTypeAssetManagerRef(&gTypeAssetManagerRefId,
                                                               "TypeAssetManagerRef");

/// "folder/name" when it fits the path buffers; false otherwise.
bool joinAssetPath(char (&buffer)[kAssetPathSize], const char* folder, const char* name)
{
    // snprintf returns the length the full text needs, so 1023 characters fit and 1024 do not.
    // After such an overflow the buffer holds the shortened path, which callers still print in
    // their warnings.
    const int written = std::snprintf(buffer, sizeof(buffer), "%s/%s", folder, name);
    return written >= 0 && static_cast<std::uint32_t>(written) < sizeof(buffer);
}

template <class Folder>
std::vector<Folder*> foldersOf(ModuleDefinition* moduleDefinition)
{
    // Takes direct children only, in the module's order. The pointers still belong to the module;
    // the vector is just a list to walk.
    std::vector<Folder*> folders;
    for (SimObject* child : *moduleDefinition)
        if (auto* folder = dynamic_cast<Folder*>(child))
            folders.push_back(folder);
    return folders;
}
} // namespace

ConcreteClassRep<AssetManager> AssetManager::sClassRep("AssetManager", "TypeAssetManager",
                                                       &SimObject::sClassRep, "Assets", kAssetManagerDoc);

const EngineTypeInfo* AssetManager::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<AssetManager, _Private::_ConcreteClassBase<AssetManager>>>
        sType("AssetManager", &EngineExportScope::root(), kAssetManagerDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* AssetManager::getType() const
{
    return staticGetType();
}

void AssetManager::registerFields()
{
    SimObject::registerFields();
    addTypedField("EchoInfo", TypeBool, fieldOffset(&AssetManager::mEchoInfo), 1,
                  "Whether the asset manager echos extra information to the console or not.");
    addTypedField("IgnoreAutoUnload", TypeBool, fieldOffset(&AssetManager::mIgnoreAutoUnload), 1,
                  "Whether the asset manager should ignore unloading of auto-unload assets or not.");
}

// Both scans parse through this one Vrix object and use it without a null test, so it must exist
// from construction on.
AssetManager::AssetManager() : mPersistence(std::make_unique<Vrix>()) {}

AssetManager::~AssetManager()
{
    // Whatever is still catalogued goes with the manager: no module list and
    // no asset object may keep pointing at a record deleted here.
    for (auto& [id, definition] : mDeclaredAssets)
    {
        deleteAssetObject(definition);
        // Private assets have no module, so there may be no list to clear.
        if (ModuleDefinition* module = definition->mModuleDefinition)
        {
            Vector<AssetDefinition*>& assets = module->getModuleAssets();
            const auto found = std::find(assets.begin(), assets.end(), definition);
            if (found != assets.end())
                assets.erase(static_cast<std::uint32_t>(found - assets.begin()));
        }
        delete definition;
    }
    mDeclaredAssets.clear();
}

bool AssetManager::onAdd()
{
    return SimObject::onAdd();
}

void AssetManager::onRemove()
{
    dropAssetTags();
    SimObject::onRemove();
}

// Runs for an object that is going away. A mTagsModule left behind could later compare equal to a
// new module at the same address in onModulePreUnload. For an asset object only the record's
// pointer is cleared; the asset stays declared.
void AssetManager::onDeleteNotify(SimObject* object)
{
    // The module that brought the manifest went without unloading first.
    if (object == mTagsModule)
        mTagsModule = nullptr;
    // An asset object deleted by someone else: the record must forget it.
    for (auto& [id, definition] : mDeclaredAssets)
        if (definition->mAssetObject == object)
            definition->mAssetObject = nullptr;
}

void AssetManager::printSeparator() const
{
    Con::printLine("--------------------------------------------------------------------------------");
}

// A null id is looked up as the empty string. An unknown id gives null and adds nothing to the
// catalogue.
AssetDefinition* AssetManager::lookupDefinition(const char* assetId) const
{
    const InternedString id = StringTable::get().insert(assetId ? assetId : "");
    const auto found = mDeclaredAssets.find(id.c_str());
    return found == mDeclaredAssets.end() ? nullptr : found->second;
}

std::vector<InternedString> AssetManager::declaredAssetIds() const
{
    // The ids are copied out, so a caller can add or remove assets while walking the result, which
    // would not do on the table itself.
    std::vector<InternedString> ids;
    for (const auto& [id, definition] : mDeclaredAssets)
        ids.push_back(definition->mAssetId);
    return ids;
}

std::vector<InternedString> AssetManager::dependenciesOf(const char* assetId) const
{
    std::vector<InternedString> ids;
    // The table puts new entries of a key first, so dependencies recorded as A, then B come back
    // as B, A. An asset without any gives an empty vector.
    const auto [first, last] = mAssetDependsOn.equal_range(StringTable::get().insert(assetId).c_str());
    for (auto walk = first; walk != last; ++walk)
        ids.push_back(walk->second);
    return ids;
}

std::vector<InternedString> AssetManager::referencingFilesOf(const char* assetId) const
{
    std::vector<InternedString> files;
    // A file appears once per asset however often it names it, because recordReferencedAsset skips
    // pairs already present.
    const auto [first, last] = mReferencedAssets.equal_range(StringTable::get().insert(assetId).c_str());
    for (auto walk = first; walk != last; ++walk)
        files.push_back(walk->second);
    return files;
}

// Removes one matching pair, not all of them. If a pair is stored twice, two calls are needed;
// removeDeclaredAsset makes one call per stored dependency, so its counts match.
void AssetManager::eraseEntry(IdMultimap& map, InternedString key, InternedString value)
{
    const auto [first, last] = map.equal_range(key.c_str());
    for (auto walk = first; walk != last; ++walk)
        if (walk->second == value)
        {
            // The erased entry is what walk stands on, so the loop must not advance it afterwards.
            map.erase(walk);
            return;
        }
}

// ---------------------------------------------------------------------------
// Declared assets

bool AssetManager::scanDeclaredAssets(const char* path, const char* extension, bool recurse,
                                      ModuleDefinition* moduleDefinition)
{
    // Without a module there is no id to build and no list to add to, so nothing is scanned.
    if (!moduleDefinition)
        return false;
    char expanded[kAssetPathSize];
    if (!expandPath(expanded, path ? path : "") || expanded[0] == '\0')
    {
        Con::warnLine("Asset Manager: Failed to scan declared assets in directory '%s'.", path ? path : "");
        return false;
    }
    Vector<Platform::FileInfo> files;
    // A depth of -1 descends into subfolders, and 0 stays in the folder itself.
    if (!Platform::listFiles(expanded, files, recurse ? -1 : 0))
    {
        Con::warnLine("Asset Manager: Failed to scan declared assets in directory '%s'.", expanded);
        return false;
    }

    char checked[kAssetPathSize];
    const char* modulePath = moduleDefinition->getModulePath().c_str();
    // The module folder test comes before any file is parsed, so a refused path leaves the
    // catalogue as it was.
    if (!expandPath(checked, expanded) || !isInModuleFolder(moduleDefinition, checked, true))
    {
        Con::warnLine(
            "Asset Manager: Could not add declared asset file '%s' as file does not exist with module "
            "path '%s'",
            expanded, modulePath);
        return false;
    }

    // The extension is compared as an ending of the file name, without case. A null extension
    // becomes the empty ending, which every file has. addDeclaredAsset passes a whole file name
    // here.
    const char* suffix = extension ? extension : "";
    if (mEchoInfo)
    {
        printSeparator();
        Con::printLine(
            "Asset Manager: Scanning for declared assets in path '%s' for files with extension '%s'...",
            expanded, suffix);
    }

    VrixAssetDeclaredVisitor visitor;
    for (const Platform::FileInfo& file : files)
    {
        if (!endsWithNoCase(file.fileName.c_str(), suffix))
            continue;
        // One visitor serves the whole scan. Without the reset, a file that declares nothing could
        // be credited with the name and dependencies of the file before it.
        visitor.reset();
        char filePath[kAssetPathSize];
        // The join is tested first, so a path that was cut short is never handed to the parser. A
        // failure costs this one file and the scan goes on.
        if (!joinAssetPath(filePath, file.path.c_str(), file.fileName.c_str()) ||
            !mPersistence->parse(filePath, visitor))
        {
            Con::warnLine("Asset Manager: Failed to parse file containing asset declaration: '%s'.",
                          filePath);
            continue;
        }
        // A reference into the visitor: the module and id set below go into its record and reach
        // the catalogue with the copy made further down.
        AssetDefinition& parsed = visitor.mDefinition;
        if (parsed.mAssetName.isNull() || *parsed.mAssetName.c_str() == '\0')
        {
            Con::warnLine("Asset Manager: Parsed file '%s' but did not encounter an asset.", filePath);
            continue;
        }

        parsed.mModuleDefinition = moduleDefinition;
        char idText[kAssetPathSize];
        // Module id "Rocks" and asset name "Granite" give the id "Rocks:Granite". The same asset
        // name can therefore be used in different modules.
        std::snprintf(idText, sizeof(idText), "%s%s%s", moduleDefinition->getModuleId().c_str(), ":",
                      parsed.mAssetName.c_str());
        parsed.mAssetId = StringTable::get().insert(idText);
        // The first declaration of an id wins. Going on would be worse than a skipped file:
        // emplace keeps the old value, so the new record would be in the module's list but not in
        // the catalogue.
        if (const AssetDefinition* existing = lookupDefinition(parsed.mAssetId.c_str()))
        {
            Con::warnLine("Asset Manager: Encountered asset Id '%s' in asset file '%s' but it conflicts with "
                          "existing asset Id in asset file '%s'.",
                          parsed.mAssetId.c_str(), parsed.mAssetFilePath.c_str(),
                          existing->mAssetFilePath.c_str());
            continue;
        }

        // The record has to be a copy on the heap, since the visitor is reset for the next file.
        // It lives until removeDeclaredAsset or the destructor deletes it.
        auto* added = new AssetDefinition(parsed);
        // The key is the interned id text, not memory of the record, so it stays valid after the
        // record is deleted.
        mDeclaredAssets.emplace(added->mAssetId.c_str(), added);
        moduleDefinition->getModuleAssets().push_back(added);
        if (mEchoInfo)
        {
            printSeparator();
            Con::printLine("Asset Manager: Adding Asset Id '%s' of type '%s' in asset file '%s'.",
                           added->mAssetId.c_str(), added->mAssetType.c_str(), added->mAssetFilePath.c_str());
        }
        // Each dependency is written in both directions. If "Rocks:Granite" needs "Tex:Noise", the
        // first table maps Granite to Noise and the second Noise to Granite. The dependency need
        // not be declared yet, so the order in which modules load does not matter here.
        for (const InternedString dependency : visitor.mDependencies)
        {
            mAssetDependsOn.emplace(added->mAssetId.c_str(), dependency);
            mAssetIsDependedOn.emplace(dependency.c_str(), added->mAssetId);
            if (mEchoInfo)
                Con::printLine("Asset Manager: Asset Id '%s' has dependency of Asset Id '%s'",
                               added->mAssetId.c_str(), dependency.c_str());
        }
        for (const InternedString looseFile : visitor.mLooseFiles)
        {
            if (mEchoInfo)
                Con::printLine("Asset Manager: Asset Id '%s' has loose file '%s'.", added->mAssetId.c_str(),
                               looseFile.c_str());
            added->mLooseFiles.push_back(looseFile);
        }
    }

    if (mEchoInfo)
    {
        printSeparator();
        Con::printLine("Asset Manager: ... Finished scanning for declared assets in path '%s' for files with "
                       "extension '%s'.",
                       expanded, suffix);
        printSeparator();
        Con::printLine("%s", "");
    }
    // True says that the folder could be scanned. Files skipped on the way, for a parse error or
    // an id conflict, show only as warnings.
    return true;
}

bool AssetManager::addModuleDeclaredAssets(ModuleDefinition* moduleDefinition)
{
    if (!moduleDefinition)
        return false;
    // Guards against scanning a module twice. The list is empty again once removeDeclaredAssets
    // has run, so an unloaded module can be loaded anew.
    if (!moduleDefinition->getModuleAssets().empty())
    {
        Con::warnLine(
            "Asset Manager: Cannot add declared assets to module '%s' as it already has existing assets.",
            moduleDefinition->getSignature().c_str());
        return false;
    }
    // A folder that fails is reported and the others are still scanned; the result stays true.
    for (DeclaredAssets* folder : foldersOf<DeclaredAssets>(moduleDefinition))
    {
        char path[kAssetPathSize];
        const char* extension = folder->getExtension().c_str();
        const bool joined =
            joinAssetPath(path, moduleDefinition->getModulePath().c_str(), folder->getPath().c_str());
        if (!joined || !scanDeclaredAssets(path, extension, folder->getRecurse(), moduleDefinition))
            Con::warnLine(
                "AssetManager::addModuleDeclaredAssets() - Could not scan for declared assets at location "
                "'%s' with extension '%s'.",
                path, extension);
    }
    return true;
}

bool AssetManager::addDeclaredAsset(ModuleDefinition* moduleDefinition, const char* assetFilePath)
{
    if (!moduleDefinition)
        return false;
    char expanded[kAssetPathSize];
    // A failed expansion leaves an empty text, which has no slash and so ends in the warning
    // below.
    if (!expandPath(expanded, assetFilePath ? assetFilePath : ""))
        expanded[0] = '\0';
    // The path is split in place at its last slash: "mods/rocks/granite.vrix" becomes the folder
    // "mods/rocks" and the name "granite.vrix". Both parts point into expanded, which must stay
    // untouched until the scan returns.
    char* slash = std::strrchr(expanded, '/');
    if (!slash)
    {
        Con::warnLine(
            "AssetManager::addDeclaredAsset() - Could not add single declared asset file '%s' as file-path "
            "'%s' is not valid.",
            expanded, moduleDefinition->getModulePath().c_str());
        return false;
    }
    *slash = '\0';
    const char* folder = expanded;
    const char* fileName = slash + 1;
    if (!scanDeclaredAssets(folder, fileName, false, moduleDefinition))
    {
        Con::warnLine(
            "AssetManager::addDeclaredAsset() - Could not scan declared assets at location '%s' with "
            "extension '%s'.",
            folder, fileName);
        return false;
    }
    // As in scanDeclaredAssets, true does not promise that an asset was added: a file that fails
    // to parse or repeats an id still ends here.
    return true;
}

bool AssetManager::removeDeclaredAsset(const char* assetId)
{
    // The caller may pass the id held by the record itself, as removeDeclaredAssets does. The
    // interned text outlives the record, so id can be used throughout the removal.
    const InternedString id = StringTable::get().insert(assetId ? assetId : "");
    const auto found = mDeclaredAssets.find(id.c_str());
    if (found == mDeclaredAssets.end())
    {
        Con::warnLine("Asset Manager: Cannot remove single asset Id '%s' it could not be found.", id.c_str());
        return false;
    }
    AssetDefinition* definition = found->second;
    // Private assets skip this block: they belong to no module, so there is no module list to
    // leave.
    if (!definition->mAssetPrivate)
    {
        if (ModuleDefinition* module = definition->mModuleDefinition)
        {
            Vector<AssetDefinition*>& assets = module->getModuleAssets();
            const auto listed = std::find(assets.begin(), assets.end(), definition);
            if (listed != assets.end())
                assets.erase(static_cast<std::uint32_t>(listed - assets.begin()));
        }
        // The dependencies are read from mAssetDependsOn to find the reverse entries, so that
        // table may be cleared only afterwards. Entries of other assets that depend on this one
        // stay, because those assets are still declared with that dependency.
        for (const InternedString dependency : dependenciesOf(id.c_str()))
            eraseEntry(mAssetIsDependedOn, dependency, id);
        mAssetDependsOn.erase(id.c_str());
    }
    // The object goes before its record, because the getters of AssetBase read through to the
    // record.
    deleteAssetObject(definition);

    // Holds the record until the function returns, since the message below still reads its type
    // and file path after the table entry is gone.
    const std::unique_ptr<AssetDefinition> owned(definition);
    mDeclaredAssets.erase(id.c_str());
    if (mEchoInfo)
        Con::printLine("Asset Manager: Removing Asset Id '%s' of type '%s' in asset file '%s'.", id.c_str(),
                       owned->mAssetType.c_str(), owned->mAssetFilePath.c_str());
    return true;
}

bool AssetManager::removeDeclaredAssets(ModuleDefinition* moduleDefinition)
{
    if (!moduleDefinition)
        return false;
    Vector<AssetDefinition*>& assets = moduleDefinition->getModuleAssets();
    // Each successful removal takes the record out of this same list through its module pointer.
    // Taking the first entry until none is left avoids walking a list that shrinks underneath.
    while (!assets.empty())
    {
        AssetDefinition* first = assets.first();
        if (!removeDeclaredAsset(first->mAssetId.c_str()))
            assets.erase(0); // a record this manager never held: drop it, never loop
    }
    if (mEchoInfo)
        printSeparator();
    return true;
}

// ---------------------------------------------------------------------------
// Referenced assets

void AssetManager::recordReferencedAsset(const char* assetId, const char* filePath)
{
    const InternedString id = StringTable::get().insert(assetId ? assetId : "");
    const InternedString file = StringTable::get().insert(filePath ? filePath : "");
    // The table accepts equal pairs, so the run of this id is searched first. Scanning the same
    // file again then adds nothing.
    const auto [first, last] = mReferencedAssets.equal_range(id.c_str());
    for (auto walk = first; walk != last; ++walk)
        if (walk->second == file)
            return;
    mReferencedAssets.emplace(id.c_str(), file);
}

bool AssetManager::scanReferencedAssets(const char* path, const char* extension, bool recurse)
{
    char expanded[kAssetPathSize];
    Vector<Platform::FileInfo> files;
    // The tests run left to right, so files are listed only for a path that expanded to something.
    // The path need not lie in a module's folder here, unlike in scanDeclaredAssets.
    if (!expandPath(expanded, path ? path : "") || expanded[0] == '\0' ||
        !Platform::listFiles(expanded, files, recurse ? -1 : 0))
    {
        Con::warnLine("Asset Manager: Failed to scan referenced assets in directory '%s'.", path ? path : "");
        return false;
    }
    const char* suffix = extension ? extension : "";
    if (mEchoInfo)
    {
        printSeparator();
        Con::printLine(
            "Asset Manager: Scanning for referenced assets in path '%s' for files with extension '%s'...",
            expanded, suffix);
    }
    for (const Platform::FileInfo& file : files)
    {
        if (!endsWithNoCase(file.fileName.c_str(), suffix))
            continue;
        // A fresh visitor per file, so ids found in one file cannot be recorded for the next.
        VrixAssetReferencedVisitor visitor;
        char filePath[kAssetPathSize];
        if (!joinAssetPath(filePath, file.path.c_str(), file.fileName.c_str()) ||
            !mPersistence->parse(filePath, visitor))
        {
            Con::warnLine("Asset Manager: Failed to parse file containing asset references: '%s'.", filePath);
            continue;
        }
        if (visitor.mAssetIds.empty())
            continue;
        if (mEchoInfo)
            printSeparator();
        // filePath is gone after this round of the loop, while the table keeps the file name,
        // hence the interned copy.
        const InternedString interned = StringTable::get().insert(filePath);
        for (const auto& entry : visitor.mAssetIds)
        {
            const char* id = entry.first;
            if (mEchoInfo)
                Con::printLine("Asset Manager: Found referenced Asset Id '%s' in file '%s'.", id,
                               interned.c_str());
            recordReferencedAsset(id, interned.c_str());
        }
    }
    if (mEchoInfo)
    {
        Con::printLine(
            "Asset Manager: ... Finished scanning for referenced assets in path '%s' for files with "
            "extension '%s'.",
            expanded, suffix);
        printSeparator();
        Con::printLine("%s", "");
    }
    return true;
}

bool AssetManager::compileReferencedAssets(ModuleDefinition* moduleDefinition)
{
    if (!moduleDefinition)
        return false;
    // Empties the whole table, not just this module's part: afterwards it holds the references
    // found in this module's folders, and those compiled for another module are gone. A null
    // module returns earlier and changes nothing.
    mReferencedAssets.clear();
    for (ReferencedAssets* folder : foldersOf<ReferencedAssets>(moduleDefinition))
    {
        char path[kAssetPathSize];
        const char* extension = folder->getExtension().c_str();
        const bool joined =
            joinAssetPath(path, moduleDefinition->getModulePath().c_str(), folder->getPath().c_str());
        // A folder that fails only warns, so the table may be incomplete although the function
        // returns true.
        if (!joined || !scanReferencedAssets(path, extension, folder->getRecurse()))
            Con::warnLine("AssetManager::compileReferencedAssets() - Could not scan for referenced assets at "
                          "location '%s' with extension '%s'.",
                          path, extension);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Module notifications

void AssetManager::onModulePreLoad(ModuleDefinition* moduleDefinition)
{
    // The result is not used: a module whose assets were refused still gets its tags manifest
    // loaded. The assets come first, so they are declared by the time the manifest is read.
    addModuleDeclaredAssets(moduleDefinition);
    const InternedString manifest = moduleDefinition->getAssetTagsManifest();
    if (!manifest.isNull() && *manifest.c_str() != '\0')
        loadAssetTags(moduleDefinition);
}

void AssetManager::onModulePreUnload(ModuleDefinition* moduleDefinition)
{
    // Only the module the manifest came from takes it away: another module
    // that merely names a manifest must not save this one to its own path.
    if (moduleDefinition && moduleDefinition == mTagsModule)
    {
        // Saving must come first, while the manager still holds the tags.
        saveAssetTags();
        dropAssetTags();
    }
}

void AssetManager::onModulePostUnload(ModuleDefinition* moduleDefinition)
{
    // The records stay declared while the module unloads and go only now. This also empties the
    // module's asset list, which the next addModuleDeclaredAssets for it requires.
    removeDeclaredAssets(moduleDefinition);
}
