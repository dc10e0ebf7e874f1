// AssetManager: renaming, deleting and refreshing assets on disk, and the
// asset tags manifest.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <system_error>

#include "assets/assetBase.h"
#include "assets/assetFieldTypes.h"
#include "assets/assetManager.h"
#include "assets/internedText.h"
#include "assets/vrixAssetVisitors.h"
#include "console/console.h"
#include "console/runtime/consolePaths.h"
#include "module/moduleDefinition.h"
#include "persistence/vrix/vrix.h"
#include "platform/platformFile.h"

namespace
{
// manifestPath takes its buffer as a reference to an array of exactly this size, so a caller whose
// buffer has another length does not compile.
constexpr std::uint32_t kPathSize = 1024;

/// The module part of an asset id, interned.
InternedString modulePart(const char* assetId)
{
    // Unit 0 is the text before the colon, so "ship:hull" gives "ship". The result is interned
    // before it is returned because this buffer ends with the call.
    char part[2048];
    return internText(getUnit(assetId, 0, ":", part, sizeof(part)));
}

/// The module's expanded manifest path; false when it does not expand.
bool manifestPath(char (&path)[kPathSize], ModuleDefinition* module)
{
    // An expansion that succeeds but leaves empty text counts as a failure too, so after a true
    // result the caller has a non-empty file name.
    return expandPath(path, module->getAssetTagsManifest().c_str()) && path[0] != '\0';
}

/// "a/./b/../c" as "a/c"; a ".." above the top stays, which no module
/// folder can contain.
std::string normalisePath(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size())
    {
        const std::size_t slash = path.find('/', start);
        // Empty parts from doubled or trailing slashes are dropped, but an empty first part is
        // kept. "/a//b/" therefore yields "", a and b, which join to "/a/b" with the leading slash
        // intact.
        const std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..")
        {
            // A ".." cancels the part before it, so "a/b/../c" collects a and b, drops b and adds
            // c. With nothing to cancel it is kept: at the start, after another kept "..", or
            // after the empty part of a leading slash, so "/../a" stays "/../a".
            if (!parts.empty() && parts.back() != ".." && !parts.back().empty())
                parts.pop_back();
            else
                parts.push_back(part);
        }
        else if (part != "." && !(part.empty() && !parts.empty()))
            parts.push_back(part);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i)
        joined += (i == 0 ? "" : "/") + parts[i];
    return joined;
}
} // namespace

// ---------------------------------------------------------------------------
// Renaming

void AssetManager::renameDependencies(const char* assetIdFrom, const char* assetIdTo)
{
    // The two maps mirror each other: if A depends on B, mAssetDependsOn holds A to B and
    // mAssetIsDependedOn holds B to A. Both halves of a pair have to change together, or lookups
    // in the two directions disagree.
    const InternedString from = internText(assetIdFrom);
    const InternedString to = internText(assetIdTo);
    // Equal ids must leave here. The loops below run until nothing is found under the old key, and
    // adding entries back under that same key would keep them running for ever.
    if (from == to)
        return;
    for (auto found = mAssetDependsOn.find(from.c_str()); found != mAssetDependsOn.end();
         found = mAssetDependsOn.find(from.c_str()))
    {
        // Copied out first, because the erase invalidates found and the value is still needed for
        // the mirror entry.
        const InternedString dependency = found->second;
        mAssetDependsOn.erase(found);
        eraseEntry(mAssetIsDependedOn, dependency, from);
        mAssetDependsOn.emplace(to.c_str(), dependency);
        mAssetIsDependedOn.emplace(dependency.c_str(), to);
    }
    // This loop covers the assets that depend on the renamed one. An asset that depends on itself
    // passes through both loops: the first turns from-from into to-from, and this one turns that
    // into to-to.
    for (auto found = mAssetIsDependedOn.find(from.c_str()); found != mAssetIsDependedOn.end();
         found = mAssetIsDependedOn.find(from.c_str()))
    {
        const InternedString dependant = found->second;
        mAssetIsDependedOn.erase(found);
        eraseEntry(mAssetDependsOn, dependant, from);
        mAssetIsDependedOn.emplace(to.c_str(), dependant);
        mAssetDependsOn.emplace(dependant.c_str(), to);
    }
}

// Changes the declaration file, the definition, the dependency maps and the tags, but not the
// files that refer to the old id. renameReferencedAsset does that, and because it requires the new
// id to be declared, it has to be called after this method.
bool AssetManager::renameDeclaredAsset(const char* assetIdFrom, const char* assetIdTo)
{
    const InternedString from = internText(assetIdFrom);
    const InternedString to = internText(assetIdTo);
    const auto refuse = [&](const char* reason)
    {
        Con::warnLine("Asset Manager: Cannot rename declared asset Id '%s' to asset Id '%s' as %s",
                      from.c_str(), to.c_str(), reason);
        return false;
    };
    if (!hasTwoUnits(from.c_str(), ":"))
        return refuse("source asset Id is not the correct format.");
    if (!hasTwoUnits(to.c_str(), ":"))
        return refuse("target asset Id is not the correct format.");
    AssetDefinition* definition = lookupDefinition(from.c_str());
    if (!definition)
        return refuse("source asset Id is not declared.");
    // This also refuses a rename to the same id, since the source was just found to be declared.
    if (lookupDefinition(to.c_str()))
        return refuse("target asset Id is already declared.");
    // "ship:hull" may become "ship:deck" but not "boat:hull": the steps below update the id and
    // the name only, and leave the definition attached to its module.
    if (modulePart(from.c_str()) != modulePart(to.c_str()))
        return refuse("the module Id cannot be changed.");
    if (definition->mAssetPrivate)
        return refuse("the source asset is private.");

    // The file is parsed with the update visitor before anything in memory changes, so a failure
    // here leaves the definition, the maps and the tags as they were.
    VrixAssetDeclaredUpdateVisitor visitor;
    visitor.setAssetIdFrom(from.c_str());
    visitor.setAssetIdTo(to.c_str());
    if (!mPersistence->parse(definition->mAssetFilePath.c_str(), visitor))
    {
        Con::warnLine(
            "Asset Manager: Cannot rename declared asset Id '%s' to asset Id '%s' as the declared asset "
            "file could not be parsed: %s",
            from.c_str(), to.c_str(), definition->mAssetFilePath.c_str());
        return false;
    }

    char name[2048];
    definition->mAssetId = to;
    definition->mAssetName = internText(getUnit(to.c_str(), 1, ":", name, sizeof(name)));
    // The same definition object is filed under the new key, so pointers to it stay good. Its
    // address has to be read before the erase removes the entry that holds it.
    AssetDefinition* const moved = mDeclaredAssets.find(from.c_str())->second;
    mDeclaredAssets.erase(from.c_str());
    mDeclaredAssets.emplace(to.c_str(), moved);
    if (mEchoInfo)
    {
        Con::printLine("Asset Manager: Renaming declared Asset Id '%s' to Asset Id '%s'.", from.c_str(),
                       to.c_str());
        printSeparator();
    }
    renameDependencies(from.c_str(), to.c_str());
    // Checked first because tags are optional and saveAssetTags warns when no manifest is loaded.
    // The outcome of the save does not change the return value.
    if (AssetTagsManifest* tags = getAssetTags())
    {
        tags->renameAssetId(from.c_str(), to.c_str());
        saveAssetTags();
    }
    return true;
}

void AssetManager::updateReferencingFiles(const char* assetIdFrom, const char* assetIdTo)
{
    const InternedString from = internText(assetIdFrom);
    const InternedString to = internText(assetIdTo);
    // One visitor serves all the files. A file that cannot be parsed is reported and the loop goes
    // on, so a single bad file does not stop the others from being updated.
    VrixAssetReferencedUpdateVisitor visitor(from.c_str(), to.c_str());
    for (const InternedString file : referencingFilesOf(from.c_str()))
    {
        if (mEchoInfo)
            Con::printLine(
                "Asset Manager: Renaming declared Asset Id '%s' to Asset Id '%s'.  Updating referenced "
                "file '%s'",
                from.c_str(), to.c_str(), file.c_str());
        if (!mPersistence->parse(file.c_str(), visitor))
            Con::warnLine("Asset Manager: Cannot rename referenced asset Id '%s' to asset Id '%s' as the "
                          "referenced asset file could not be parsed: %s",
                          from.c_str(), to.c_str(), file.c_str());
    }
}

bool AssetManager::renameReferencedAsset(const char* assetIdFrom, const char* assetIdTo)
{
    const InternedString from = internText(assetIdFrom);
    const InternedString to = internText(assetIdTo);
    const auto refuse = [&](const char* reason)
    {
        Con::warnLine("Asset Manager: Cannot rename referenced asset Id '%s' to asset Id '%s' as %s",
                      from.c_str(), to.c_str(), reason);
        return false;
    };
    if (!hasTwoUnits(from.c_str(), ":"))
        return refuse("source asset Id is not the correct format.");
    if (!hasTwoUnits(to.c_str(), ":"))
        return refuse("target asset Id is not the correct format.");
    // Only the target has to be declared. The source usually no longer is, because
    // renameDeclaredAsset has already moved its definition to the new id.
    if (!lookupDefinition(to.c_str()))
        return refuse("target asset Id is not declared.");
    // Failures in single files are only logged, so a true result means that the ids were accepted,
    // not that each file was rewritten.
    updateReferencingFiles(from.c_str(), to.c_str());
    if (mEchoInfo)
        printSeparator();
    return true;
}

// ---------------------------------------------------------------------------
// Deleting

void AssetManager::removeAssetReferences(const char* assetId)
{
    const InternedString id = internText(assetId);
    VrixAssetReferencedUpdateVisitor visitor(id.c_str(), "");
    for (const InternedString file : referencingFilesOf(id.c_str()))
    {
        if (mEchoInfo)
            Con::printLine("Asset Manager: Removing Asset Id '%s' references from file '%s'", id.c_str(),
                           file.c_str());
        if (!mPersistence->parse(file.c_str(), visitor))
            Con::warnLine(
                "Asset Manager: Cannot remove referenced asset Id '%s' as the referenced asset file could "
                "not be parsed: %s",
                id.c_str(), file.c_str());
    }
    // The entries go even if a file above could not be parsed, so from here on isReferencedAsset
    // returns false for this id.
    mReferencedAssets.erase(id.c_str());
}

// Decides by text and by links whether a path lies below the module folder; deleteAsset relies on
// it before it removes anything from disk. With folderItself set, the module folder counts as
// inside, and the last part of the path is treated as a folder.
bool AssetManager::isInModuleFolder(const ModuleDefinition* module, const char* path, bool folderItself)
{
    if (!module || !path || *path == '\0')
        return false;
    std::string file = normalisePath(path);
    std::string folder = normalisePath(module->getModulePath().c_str());
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    while (folderItself && file.size() > 1 && file.back() == '/')
        file.pop_back();
    const bool isFolder = folderItself && strcasecmp(file.c_str(), folder.c_str()) == 0;
    // A ".." that survived normalising climbs out of reach of a text comparison. An empty folder
    // must be refused as well: comparing zero characters succeeds, so any absolute path would pass
    // the test below.
    if (folder.empty() || file.find("/../") != std::string::npos || file.compare(0, 3, "../") == 0)
        return false;
    // The character after the prefix must be a slash. For the folder "mods/ship", the path
    // "mods/shipyard/a" shares the prefix but has 'y' at index 9 and is refused. Letter case is
    // ignored.
    if (!isFolder &&
        (file.size() <= folder.size() + 1 || strncasecmp(file.c_str(), folder.c_str(), folder.size()) != 0 ||
         file[folder.size()] != '/'))
        return false;
    // A linked folder between the module folder and the file could lead
    // anywhere; so could a scanned folder that is a link itself.
    std::size_t next = folder.size() + 1;
    // The loop tests what stands before each slash. "mods/ship/art/a.png" has "mods/ship/art"
    // tested but not the file itself; the added slash makes a scanned folder "mods/ship/art" get
    // tested too.
    const std::string walked = folderItself ? file + "/" : file;
    for (std::size_t slash = walked.find('/', next); !isFolder && slash != std::string::npos;
         slash = walked.find('/', next))
    {
        std::error_code error;
        if (std::filesystem::is_symlink(Platform::toSystemPath(walked.substr(0, slash).c_str()), error))
            return false;
        next = slash + 1;
    }
    return true;
}

bool AssetManager::deleteAsset(const char* assetId, bool deleteLooseFiles, bool deleteDependencies)
{
    // One set is shared by the whole recursion, and a new one starts with each outside call.
    VisitedSet visited;
    return deleteAsset(assetId, deleteLooseFiles, deleteDependencies, visited);
}

bool AssetManager::deleteAsset(const char* assetId, bool deleteLooseFiles, bool deleteDependencies,
                               VisitedSet& visited)
{
    AssetDefinition* definition = lookupDefinition(assetId);
    if (!definition)
    {
        Con::warnLine("Asset Manager: Failed to delete asset Id '%s' as it does not exist.",
                      assetId ? assetId : "");
        return false;
    }
    const InternedString id = definition->mAssetId;
    // A dependency cycle leads back here: each asset is deleted once per call.
    visited.insert(id.c_str());
    if (mEchoInfo)
    {
        printSeparator();
        Con::printLine("Asset Manager: Started deleting Asset Id '%s'...", id.c_str());
    }

    bool allDeleted = true;
    // Despite the flag's name, these are the assets that depend on this one, not those it depends
    // on. They go first, while this asset is still declared.
    if (deleteDependencies)
    {
        // Collected before the recursion, which can change mAssetIsDependedOn and so invalidate
        // iterators into it.
        std::vector<InternedString> dependants;
        const auto [first, last] = mAssetIsDependedOn.equal_range(id.c_str());
        for (auto walk = first; walk != last; ++walk)
            dependants.push_back(walk->second);
        for (const InternedString dependant : dependants)
        {
            // If A and B depend on each other, deleting A recurses into B, where A is already in
            // visited and is skipped; B is then deleted, and A after it.
            if (visited.count(dependant.c_str()) != 0 || !lookupDefinition(dependant.c_str()))
                continue;
            if (mEchoInfo)
            {
                printSeparator();
                Con::printLine("Asset Manager: Deleting Asset Id '%s' dependant of '%s.'", id.c_str(),
                               dependant.c_str());
            }
            // The call stands left of && so that it still runs after an earlier dependant has
            // failed.
            allDeleted =
                deleteAsset(dependant.c_str(), deleteLooseFiles, deleteDependencies, visited) && allDeleted;
        }
    }

    removeAssetReferences(id.c_str());

    // Looked up again because the recursion may have removed this definition, which would leave
    // the old pointer dangling.
    definition = lookupDefinition(id.c_str());
    if (!definition)
        return allDeleted;
    // A loose file outside the module folder is left on disk and counts as a failure, but the
    // deletion of the asset goes on.
    if (deleteLooseFiles)
        for (const InternedString looseFile : definition->mLooseFiles)
            if (!isInModuleFolder(definition->mModuleDefinition, looseFile.c_str(), false) ||
                !Platform::deletePath(looseFile.c_str()))
            {
                Con::warnLine(
                    "Asset Manager: Failed to delete the loose file '%s' while deleting asset Id '%s'.",
                    looseFile.c_str(), id.c_str());
                allDeleted = false;
            }

    // The path and the folder check are both taken while the definition is still declared; after
    // removeDeclaredAsset it must not be read. The asset stays undeclared even if its file cannot
    // be deleted.
    const InternedString filePath = definition->mAssetFilePath;
    // The declaration file is checked as a loose file is: a declaration
    // reached through a link or a ".." is not the module's to delete.
    const bool deletable = isInModuleFolder(definition->mModuleDefinition, filePath.c_str(), false);
    removeDeclaredAsset(id.c_str());
    if (!deletable || !Platform::deletePath(filePath.c_str()))
    {
        Con::warnLine(
            "Asset Manager: Failed to delete the asset definition file '%s' while deleting asset Id '%s'.",
            filePath.c_str(), id.c_str());
        allDeleted = false;
    }
    if (mEchoInfo)
    {
        printSeparator();
        Con::printLine("Asset Manager: Finished deleting Asset Id '%s'.", id.c_str());
    }
    return allDeleted;
}

// ---------------------------------------------------------------------------
// Refreshing

void AssetManager::removeDependencies(const char* assetId)
{
    const InternedString id = internText(assetId);
    for (auto found = mAssetDependsOn.find(id.c_str()); found != mAssetDependsOn.end();
         found = mAssetDependsOn.find(id.c_str()))
    {
        // The mirror entry goes first, since found->second names it and cannot be read once found
        // is erased.
        eraseEntry(mAssetIsDependedOn, found->second, id);
        mAssetDependsOn.erase(found);
    }
}

void AssetManager::registerAssetPtrRefreshNotify(AssetPtrBase* assetPtr, AssetPtrCallback* callback)
{
    if (!assetPtr || !callback)
        return;
    // A pointer has at most one entry: registering it again replaces the callback. Raw pointers
    // are stored and later used by notifyRefresh, so a subscriber has to unregister before it is
    // destroyed.
    for (auto& entry : mRefreshNotifications)
        if (entry.first == assetPtr)
        {
            entry.second = callback;
            return;
        }
    mRefreshNotifications.emplace_back(assetPtr, callback);
}

void AssetManager::unregisterAssetPtrRefreshNotify(AssetPtrBase* assetPtr)
{
    std::erase_if(mRefreshNotifications, [assetPtr](const auto& entry) { return entry.first == assetPtr; });
}

void AssetManager::notifyRefresh(InternedString assetId)
{
    // A callback may subscribe or unsubscribe: walk a copy, skipping entries
    // that went meanwhile.
    const auto subscriptions = mRefreshNotifications;
    for (const auto& [assetPtr, callback] : subscriptions)
    {
        // Pointer and callback must both match, so an entry whose callback was replaced during the
        // walk is skipped as well. Entries added meanwhile are not in the copy and are not called
        // this time.
        const bool stillSubscribed = std::find(mRefreshNotifications.begin(), mRefreshNotifications.end(),
                                               std::pair{assetPtr, callback}) != mRefreshNotifications.end();
        if (!stillSubscribed)
            continue;
        const InternedString pointedAt = assetPtr->getAssetId();
        if (pointedAt.isNull() || *pointedAt.c_str() == '\0')
            continue;
        // A pointer is told about its own asset and about direct dependencies. If B depends on A,
        // refreshing A reaches pointers to B; those to an asset that depends only on B are reached
        // when refreshAsset moves on to B.
        bool concerned = pointedAt == assetId;
        for (auto [it, end] = mAssetDependsOn.equal_range(pointedAt.c_str()); !concerned && it != end; ++it)
            concerned = it->second == assetId;
        if (concerned)
            callback->onAssetRefreshed(assetPtr);
    }
}

bool AssetManager::refreshAsset(const char* assetId)
{
    VisitedSet visited;
    return refreshAsset(assetId, visited);
}

bool AssetManager::refreshAsset(const char* assetId, VisitedSet& visited)
{
    AssetDefinition* definition = lookupDefinition(assetId);
    if (!definition)
    {
        Con::warnLine("Asset Manager: Failed to refresh asset Id '%s' as it does not exist.",
                      assetId ? assetId : "");
        return false;
    }
    const InternedString id = definition->mAssetId;
    // Dependants that depend on each other lead back here: once per call.
    visited.insert(id.c_str());
    if (mEchoInfo)
    {
        printSeparator();
        Con::printLine("Asset Manager: Started refreshing Asset Id '%s'...", id.c_str());
    }

    // A private asset is not written to its file and its dependants are not refreshed; it is only
    // prepared and announced. A public asset that is not loaded or has refresh disabled is passed
    // over, and the result is still true.
    if (definition->mAssetPrivate)
    {
        if (definition->mAssetObject)
            definition->mAssetObject->prepareRefresh();
        notifyRefresh(id);
    }
    else if (definition->mRefreshEnabled && definition->mAssetObject)
    {
        definition->mAssetObject->prepareRefresh();
        const char* file = definition->mAssetFilePath.c_str();
        if (!mPersistence->write(definition->mAssetObject, file))
        {
            // The file still holds what was parsed: the dependencies stay as they are.
            Con::warnLine(
                "Asset Manager: Failed to refresh asset Id '%s' as its declaration file '%s' could not "
                "be written.",
                id.c_str(), file);
            return false;
        }
        // The old links are dropped only after the write has succeeded, then rebuilt from the file
        // just written, so that dependencies no longer in it disappear.
        removeDependencies(id.c_str());
        VrixAssetDeclaredVisitor visitor;
        if (!mPersistence->parse(file, visitor))
        {
            Con::warnLine(
                "Asset Manager: Failed to parse file containing asset declaration: '%s'.\nDependencies "
                "are now incorrect!",
                file);
            return false;
        }
        for (const InternedString dependency : visitor.mDependencies)
        {
            mAssetDependsOn.emplace(id.c_str(), dependency);
            mAssetIsDependedOn.emplace(dependency.c_str(), id);
        }
        definition->mLooseFiles.clear();
        for (const InternedString looseFile : visitor.mLooseFiles)
            definition->mLooseFiles.push_back(looseFile);
        notifyRefresh(id);

        // Copied because each nested refresh removes and adds entries in this map. If B and C
        // depend on A, and D on both, the order is A, B, D, C: D is already in visited when C
        // reaches it.
        std::vector<InternedString> dependants;
        const auto [first, last] = mAssetIsDependedOn.equal_range(id.c_str());
        for (auto walk = first; walk != last; ++walk)
            dependants.push_back(walk->second);
        for (const InternedString dependant : dependants)
            if (visited.count(dependant.c_str()) == 0)
                refreshAsset(dependant.c_str(), visited);
    }

    if (mEchoInfo)
    {
        printSeparator();
        Con::printLine("Asset Manager: Finished refreshing Asset Id '%s'.", id.c_str());
    }
    return true;
}

void AssetManager::refreshAllAssets(bool includeUnloaded)
{
    if (mEchoInfo)
    {
        printSeparator();
        Con::printLine("Asset Manager: Started refreshing ALL assets.");
    }
    // refreshAsset skips public assets without an object, so unloaded ones are acquired first and
    // remembered, to be released again at the end.
    std::vector<InternedString> acquired;
    if (includeUnloaded)
        for (const InternedString id : declaredAssetIds())
        {
            const AssetDefinition* definition = lookupDefinition(id.c_str());
            if (definition && !definition->mAssetObject)
            {
                acquired.push_back(id);
                acquireAsset(id.c_str());
            }
        }
    for (const InternedString id : declaredAssetIds())
    {
        const AssetDefinition* definition = lookupDefinition(id.c_str());
        // Each call starts its own visited set. An asset refreshed as a dependant of another is
        // therefore refreshed again when its own turn comes.
        if (definition && !definition->mAssetPrivate)
            refreshAsset(id.c_str());
    }
    // The object is checked again because the acquire may have failed or the asset may have gone
    // during the refresh; only an object that still exists is released.
    for (const InternedString id : acquired)
        if (const AssetDefinition* definition = lookupDefinition(id.c_str());
            definition && definition->mAssetObject)
            releaseAsset(id.c_str());
    if (mEchoInfo)
    {
        printSeparator();
        Con::printLine("Asset Manager: Finished refreshing ALL assets.");
    }
}

// ---------------------------------------------------------------------------
// Tags

void AssetManager::setTagsModule(ModuleDefinition* moduleDefinition)
{
    // The deletion notice has to follow mTagsModule, so the module should be changed only through
    // this method. Cancelling first also makes setting the same module twice harmless, as it ends
    // with one notice.
    if (mTagsModule)
        cancelDeletionNotice(mTagsModule);
    mTagsModule = moduleDefinition;
    if (mTagsModule)
        notifyOnDeletionOf(mTagsModule);
}

void AssetManager::dropAssetTags()
{
    if (AssetTagsManifest* manifest = getAssetTags())
        manifest->deleteObject();
    mTagsManifest = nullptr;
    setTagsModule(nullptr);
}

bool AssetManager::loadAssetTags(ModuleDefinition* moduleDefinition)
{
    if (!moduleDefinition)
        return false;
    char path[kPathSize];
    if (!manifestPath(path, moduleDefinition))
        path[0] = '\0';
    // A loaded manifest is never replaced here; dropAssetTags has to come first, as
    // restoreAssetTags does it.
    if (getAssetTags())
    {
        Con::warnLine(
            "Asset Manager: Cannot load asset tags manifest from module '%s' as one is already loaded.",
            moduleDefinition->getSignature().c_str());
        return false;
    }
    if (path[0] != '\0' && Platform::isFile(path))
    {
        SimObject* object = mPersistence->read(path);
        auto* manifest = dynamic_cast<AssetTagsManifest*>(object);
        // An object of another type was read successfully but has no further use, so it is deleted
        // here rather than left behind.
        if (object && !manifest)
            object->deleteObject();
        if (!manifest)
        {
            Con::warnLine("Asset Manager: Failed to load asset tags manifest '%s' from module '%s'.", path,
                          moduleDefinition->getSignature().c_str());
            return false;
        }
        mTagsManifest = manifest;
        setTagsModule(moduleDefinition);
        return true;
    }
    // With no usable path or no file there, the module starts with an empty manifest. The result
    // is true even if the first save fails, which saveAssetTags reports itself.
    auto* manifest = new AssetTagsManifest;
    if (!manifest->addToSim())
    {
        // Plain delete, since the object was not registered; registered ones go through
        // deleteObject.
        delete manifest;
        return false;
    }
    mTagsManifest = manifest;
    // Must precede the save, which refuses to run without mTagsModule.
    setTagsModule(moduleDefinition);
    saveAssetTags();
    return true;
}

bool AssetManager::saveAssetTags()
{
    AssetTagsManifest* manifest = getAssetTags();
    if (!manifest || !mTagsModule)
    {
        Con::warnLine("Asset Manager: Failed to save asset tags manifest as one is not loaded.");
        return false;
    }
    char path[kPathSize] = {};
    const bool expanded = manifestPath(path, mTagsModule);
    if (!expanded || !mPersistence->write(manifest, path))
    {
        // The path the write went to, as expanded from the module's field.
        Con::warnLine("Asset Manager: Failed to save asset tags manifest '%s' from module '%s'.",
                      expanded ? path : mTagsModule->getAssetTagsManifest().c_str(),
                      mTagsModule->getSignature().c_str());
        return false;
    }
    return true;
}

bool AssetManager::restoreAssetTags()
{
    if (!getAssetTags())
    {
        Con::warnLine("Asset Manager: Cannot restore asset tags manifest as one is not already loaded.");
        return false;
    }
    // Kept aside because dropAssetTags clears mTagsModule. Changes not yet saved are lost, and if
    // the load then fails, no manifest is left loaded.
    ModuleDefinition* module = mTagsModule;
    dropAssetTags();
    return loadAssetTags(module);
}
