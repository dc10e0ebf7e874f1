// ModuleManager: copying a module under a new id, synchronising a module's
// dependencies into a folder, and merging pending module updates; the merge
// definition class and the visitor that rewrites module ids.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consolePaths.h"
#include "console/sim/consoleTypesSim.h"
#include "module/moduleManager.h"
#include "module/moduleMergeDefinition.h"
#include "module/vrixModuleIdUpdateVisitor.h"
#include "persistence/vrix/vrix.h"
#include "platform/platformFile.h"
#include "platform/platformPaths.h"

namespace
{
// Shared by the class rep and the engine type info below, so both describe the class with the same
// text.
constexpr const char* kModuleMergeDefinitionDoc =
    "Defines a module merge which can be applied by a module manager.";
constexpr std::uint32_t kCopyPathSize = 1024;

std::int32_t gTypeModuleMergeDefinitionRefId = -1;
SimObjectRefConsoleBaseType<ModuleMergeDefinition>
    gTypeModuleMergeDefinitionRef(&gTypeModuleMergeDefinitionRefId, "TypeModuleMergeDefinitionRef");

/// The path expanded; the path as given when it cannot be.
std::string expandModulePath(const std::string& path, bool trailingSlash = false)
{
    char expanded[kCopyPathSize];
    // On failure the input comes back unchanged, so a trailing slash that was asked for is then
    // not added. On success the returned string copies the text out of the local buffer before
    // that goes out of scope.
    if (!expandPath(expanded, path.c_str(), nullptr, trailingSlash))
        return path;
    return expanded;
}

// Decides which copied files have their module ids rewritten. The letters match in any case, so
// "Main.VRIX" passes.
bool endsWithVrix(const char* name)
{
    const std::size_t length = std::strlen(name);
    // The length test comes first and keeps the pointer inside the text for names shorter than the
    // ending. It asks for more than four characters, so a file named just "vrix" is not taken.
    return length > 4 && strcasecmp(name + length - 4, "vrix") == 0;
}

/// Module ids read out of files become folder names: one that is not a
/// single plain path segment would reach outside the folder it is meant for.
bool isPlainModuleFolder(const char* moduleId)
{
    // The null test has to stay first, as the string functions after it need a real text. "Core"
    // passes; "", ".", ".." and "a/b" are refused, and so is a backslash anywhere in the id.
    // Callers differ in what follows a refusal: copying gives up, while synchronising and merging
    // skip that one module.
    if (!moduleId || *moduleId == '\0' || std::strcmp(moduleId, ".") == 0 ||
        std::strcmp(moduleId, "..") == 0 || std::strpbrk(moduleId, "/\\"))
    {
        Con::warnLine("Module Manager: Cannot use module Id '%s' as a folder name.",
                      moduleId ? moduleId : "");
        return false;
    }
    return true;
}

/// Makes the folder (and those above it) unless it exists.
bool ensureModuleFolder(const std::string& folder)
{
    // A folder that exists already counts as success, so callers may ask for the same folder
    // repeatedly.
    if (Platform::isDirectory(folder.c_str()))
        return true;
    const std::string withSlash = expandModulePath(folder, true);
    Platform::createPath(withSlash.c_str());
    // Success is judged by looking for the folder afterwards, not by what createPath reports.
    return Platform::isDirectory(folder.c_str());
}

/// A manager of the copy, synchronise and merge operations: never registered,
/// cleared (its definitions deleted) when the operation ends.
class PrivateModuleManager
{
public:
    // Progress lines are turned off because the scans made through this manager are inner steps of
    // a larger operation; its warnings still reach the console.
    PrivateModuleManager(bool enforceDependencies)
    {
        mManager.setEnforceDependencies(enforceDependencies);
        mManager.setEchoInfo(false);
    }
    // Running this in the destructor covers the early returns of the operations too. Pointers
    // obtained from the manager's lookups or allDefinitions are therefore dead once the wrapper
    // leaves its scope.
    ~PrivateModuleManager() { mManager.clearRegistry(); }
    // A copy would stand for the same definitions and clear them a second time, so copying is
    // ruled out.
    PrivateModuleManager(const PrivateModuleManager&) = delete;
    PrivateModuleManager& operator=(const PrivateModuleManager&) = delete;

    ModuleManager* operator->() { return &mManager; }

private:
    ModuleManager mManager;
};

/// The definition of that id at exactly that version, without the warning
/// the registry gives for the empty id.
ModuleDefinition* findVersion(ModuleManager& manager, InternedString moduleId, std::uint32_t versionId)
{
    if (*moduleId.c_str() == '\0')
        return nullptr;
    return manager.lookupModule(moduleId.c_str(), versionId);
}

// True when the id is registered at any version at all. Callers use it beside findVersion to tell
// a wholly new module from a new version of a known one: with only "Core" 1 registered, "Core" 2
// is not found by findVersion but is known here.
bool knowsModule(ModuleManager& manager, InternedString moduleId)
{
    return *moduleId.c_str() != '\0' && manager.lookupModuleIdEntry(moduleId) != nullptr;
}
} // namespace

// ---------------------------------------------------------------------------
// ModuleMergeDefinition

ConcreteClassRep<ModuleMergeDefinition> ModuleMergeDefinition::sClassRep("ModuleMergeDefinition",
                                                                         "TypeModuleMergeDefinition",
                                                                         &SimObject::sClassRep, "Modules",
                                                                         kModuleMergeDefinitionDoc);

// The type info is a function-local static, built on the first call. It asks the parent class for
// its type info through a call as well, so the parent's is ready whichever of the two is requested
// first.
const EngineTypeInfo* ModuleMergeDefinition::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<ModuleMergeDefinition, _Private::_ConcreteClassBase<ModuleMergeDefinition>>>
        sType("ModuleMergeDefinition", &EngineExportScope::root(), kModuleMergeDefinitionDoc,
              SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ModuleMergeDefinition::getType() const
{
    return staticGetType();
}

// Starting from the interned empty name means a merge definition that never sets MergePath still
// yields a readable, empty text.
ModuleMergeDefinition::ModuleMergeDefinition() : mMergePath(StringTable::get().getEmptyName()) {}

void ModuleMergeDefinition::registerFields()
{
    // The parent's fields are registered first, so MergePath follows them.
    SimObject::registerFields();
    addTypedField("MergePath", TypeString, fieldOffset(&ModuleMergeDefinition::mMergePath),
                  "The path where the modules to be merged can be found.");
}

// ---------------------------------------------------------------------------
// VrixModuleIdUpdateVisitor

void VrixModuleIdUpdateVisitor::setSourceModuleId(const char* moduleId)
{
    // The id and its length are stored together because visitProperty compares by the stored
    // length; changing one without the other would break the match. Null is taken as the empty id.
    // Both ids must be set before the visitor is given to a parse.
    mSourceModuleId = StringTable::get().insert(moduleId ? moduleId : "");
    mSourceLength = static_cast<std::uint32_t>(std::strlen(mSourceModuleId.c_str()));
}

void VrixModuleIdUpdateVisitor::setTargetModuleId(const char* moduleId)
{
    mTargetModuleId = StringTable::get().insert(moduleId ? moduleId : "");
    mTargetLength = static_cast<std::uint32_t>(std::strlen(mTargetModuleId.c_str()));
}

// Rewrites one property value if it names the source module, ignoring case, and returns true
// whether or not it changed anything. With source "Core" and target "Main", "core:logo" becomes
// "Main:logo" and "^Core/art" becomes "^Main/art", while "CoreExtra" stays as it is.
bool VrixModuleIdUpdateVisitor::visitProperty(VrixParser&, VrixPropertyState& state)
{
    // Only the id itself, "id:asset" and "^id/path" name the module: a value
    // that merely starts with the id's letters ("Alice" for "A") is left alone.
    const char* value = state.getPropertyValue();
    const bool caret = value[0] == '^';
    // The caret is stepped over for the comparison and put back when the value is rebuilt.
    const char* id = caret ? value + 1 : value;
    // Past this test the value holds at least mSourceLength characters after the caret, so reading
    // the one that follows is in range; at worst it is the terminator.
    if (std::strlen(id) < mSourceLength || strncasecmp(id, mSourceModuleId.c_str(), mSourceLength) != 0)
        return true;
    const char next = id[mSourceLength];
    // The conditional covers the whole right-hand side: after a caret only '/' is accepted,
    // otherwise only the end of the text or ':'. So "^Core" without a slash and "Core/art" without
    // a caret are both left unchanged.
    if (caret ? next != '/' : next != '\0' && next != ':')
        return true;
    // Built whole: the rewritten value is never cut short of what the state holds.
    std::string rewritten = caret ? "^" : "";
    rewritten += mTargetModuleId.c_str();
    // Keeps everything behind the id as written. The pointer leads into the value held by the
    // state, so the new text is finished before the state is updated.
    rewritten += id + mSourceLength;
    state.updatePropertyValue(rewritten.c_str());
    return true;
}

// ---------------------------------------------------------------------------
// Copying

InternedString ModuleManager::copyModule(ModuleDefinition* source, const char* targetModuleId,
                                         const char* targetPath, bool useVersionPathing)
{
    const InternedString empty = StringTable::get().getEmptyName();
    // The test for null comes first, and the warning below repeats it, since a null source has no
    // id to print.
    if (!source || source->getModuleManager() != this)
    {
        Con::warnLine(
            "Module Manager: Cannot copy module Id '%s' as it is not registered with this module manager.",
            source ? source->getModuleId().c_str() : "");
        return empty;
    }
    const InternedString sourceId = source->getModuleId();
    const InternedString targetId = StringTable::get().insert(targetModuleId ? targetModuleId : "");
    // The target id becomes a folder name with version pathing and a file name further down, so it
    // is checked before anything is created on disk.
    if (!isPlainModuleFolder(targetId.c_str()))
        return empty;

    std::string folder = targetPath ? targetPath : "";
    // With version pathing, target path "mods", id "Main" and source version 2 give "mods/Main/2".
    // Without it the module's files go straight into the target path.
    if (useVersionPathing)
    {
        folder += '/';
        folder += targetId.c_str();
        folder += '/';
        folder += std::to_string(source->getVersionId());
    }
    folder = expandModulePath(folder);

    if (mEchoInfo)
        Con::printLine("Module Manager: Started copying module Id '%s' to target directory '%s'.",
                       sourceId.c_str(), folder.c_str());
    if (!ensureModuleFolder(folder))
    {
        Con::warnLine(
            "Module Manager: Cannot copy module Id '%s' using target directory '%s' as directory was not "
            "found and could not be created.",
            sourceId.c_str(), folder.c_str());
        return empty;
    }
    if (!Platform::pathCopy(source->getModulePath().c_str(), folder.c_str()))
    {
        Con::warnLine(
            "Module Manager: Cannot copy module Id '%s' using target directory '%s' as directory copy "
            "failed.",
            sourceId.c_str(), folder.c_str());
        return empty;
    }

    // The folder was copied as a whole, so the definition file still has the source's file name at
    // this point.
    const std::string copiedFile = folder + "/" + source->getModuleFile().c_str();
    // Under an unchanged id the copy is already complete: there is no file to rename and no id to
    // rewrite.
    if (targetId == sourceId)
        return StringTable::get().insert(copiedFile.c_str());

    // The definition file is named after the new id, for example "Main.module.vrix". The rename
    // happens before the folders are walked, so the walk finds the definition under its final name
    // and treats it like the other Vrix files.
    const std::string newFile = folder + "/" + targetId.c_str() + ".module.vrix";
    if (!Platform::renamePath(copiedFile.c_str(), newFile.c_str()))
    {
        Con::warnLine(
            "Module Manager: Cannot copy module Id '%s' using target directory '%s' as renaming the module "
            "from '%s' to '%s' failed.",
            sourceId.c_str(), folder.c_str(), copiedFile.c_str(), newFile.c_str());
        return empty;
    }

    // Failing to list the folders and failing to list the files of one folder end the copy in the
    // same way, so both share this warning and the empty result.
    auto subFolderFailure = [&]()
    {
        Con::warnLine("Module Manager: Cannot copy module Id '%s' using target directory '%s' as sub-folder "
                      "scanning/renaming failed.",
                      sourceId.c_str(), folder.c_str());
        return empty;
    };
    Vector<InternedString> folders;
    if (!Platform::listDirectoryTree(folder.c_str(), folders, -1, false))
        return subFolderFailure();

    // One visitor serves all the files, as the pair of ids stays the same for the whole copy.
    VrixModuleIdUpdateVisitor visitor;
    visitor.setSourceModuleId(sourceId.c_str());
    visitor.setTargetModuleId(targetId.c_str());
    for (const InternedString& listed : folders)
    {
        Vector<Platform::FileInfo> files;
        if (!Platform::listFiles(listed.c_str(), files, 0))
            return subFolderFailure();
        for (const Platform::FileInfo& file : files)
        {
            if (!endsWithVrix(file.fileName.c_str()))
                continue;
            const std::string filePath = std::string(listed.c_str()) + "/" + file.fileName.c_str();
            // A single file that does not parse ends the whole operation with the empty result, so
            // a returned path means each Vrix file found was processed.
            if (!mPersistence->parse(filePath.c_str(), visitor))
            {
                Con::warnLine(
                    "Module Manager: Failed to parse file '%s' whilst copying module Id '%s' using target "
                    "directory '%s'.",
                    filePath.c_str(), sourceId.c_str(), folder.c_str());
                return empty;
            }
        }
    }

    if (mEchoInfo)
        Con::printLine("Module Manager: Finished copying module Id '%s' to target directory '%s'.",
                       sourceId.c_str(), folder.c_str());
    return StringTable::get().insert(newFile.c_str());
}

// ---------------------------------------------------------------------------
// Synchronising dependencies

bool ModuleManager::synchronizeDependencies(ModuleDefinition* root, const char* targetDependencyPath)
{
    if (!root || root->getModuleManager() != this)
    {
        Con::warnLine(
            "Cannot synchronize dependencies for module Id '%s' as it is not registered with this module "
            "manager.",
            root ? root->getModuleId().c_str() : "");
        return false;
    }
    // Points into the interned id, so no copy is needed for the warnings below.
    const char* rootId = root->getModuleId().c_str();
    const std::string target = expandModulePath(targetDependencyPath ? targetDependencyPath : "");
    if (!ensureModuleFolder(target))
    {
        Con::warnLine(
            "Cannot synchronize dependencies for module Id '%s' using target directory '%s' as directory "
            "was not found and could not be created.",
            rootId, target.c_str());
        return false;
    }

    // Both lists start empty: the first is handed to the resolver as the modules in progress, the
    // second receives the result. Passing true restricts the resolution to synchronised
    // dependencies.
    LoadList resolving;
    LoadList loadList;
    if (!resolveDependencies(root->getModuleId(), root->getVersionId(), root->getModuleGroup(), true,
                             resolving, loadList))
    {
        Con::warnLine(
            "Cannot synchronize dependencies for root module Id '%s' as its dependencies could not be "
            "resolved.",
            rootId);
        return false;
    }
    // A module is appended after what it depends on, so the root is the last entry. It is dropped
    // because only its dependencies are brought over: if A needs B and C, the list B, C, A becomes
    // B, C.
    if (!loadList.empty())
        loadList.pop_back();

    // Holds what the target folder contains before the work starts. Each wanted version found
    // there is removed from it in the loop, so that whatever remains at the end is an orphan. The
    // scan's result is ignored, as a folder with nothing to register simply means that everything
    // gets copied.
    PrivateModuleManager present(true);
    (void)present->scanModules(target.c_str());

    for (const LoadListEntry& entry : loadList)
    {
        ModuleDefinition* definition = entry.mDefinition;
        const InternedString moduleId = definition->getModuleId();
        const std::int32_t version = static_cast<std::int32_t>(definition->getVersionId());
        if (!isPlainModuleFolder(moduleId.c_str()))
            continue;

        if (ModuleDefinition* existing =
                findVersion(*present.operator->(), moduleId, definition->getVersionId()))
        {
            // The build id and the path are taken out first because removeDefinition deletes the
            // object they come from.
            const std::uint32_t existingBuild = existing->getBuildId();
            const std::string existingPath = existing->getModulePath().c_str();
            (void)present->removeDefinition(existing);
            // An equal build means the folder can stay untouched. A different build, whether
            // higher or lower, has its old folder deleted and is copied anew: with build 3 present
            // and build 4 wanted, build 3 goes first.
            if (existingBuild == definition->getBuildId())
                continue;
            if (!Platform::deleteDirectory(expandModulePath(existingPath, true).c_str()))
            {
                Con::warnLine(
                    "Cannot synchronize dependencies for module Id '%s' at version Id '%d' as the old "
                    "module at '%s' could not be deleted.",
                    moduleId.c_str(), version, existingPath.c_str());
                return false;
            }
        }
        else if (!knowsModule(*present.operator->(), moduleId))
        {
            const std::string moduleFolder = target + "/" + moduleId.c_str() + "/";
            if (!ensureModuleFolder(moduleFolder))
            {
                Con::warnLine(
                    "Cannot synchronize dependencies for module Id '%s' as the target directory '%s' could "
                    "not be created.",
                    moduleId.c_str(), moduleFolder.c_str());
                return false;
            }
        }

        // Each version has its own folder below the id, such as "B/1" inside the target, so
        // several versions of a module can lie side by side.
        const std::string destination = target + "/" + moduleId.c_str() + "/" + std::to_string(version);
        if (!Platform::pathCopy(definition->getModulePath().c_str(), destination.c_str()))
        {
            Con::warnLine(
                "Cannot synchronize dependencies for module Id '%s' at version Id '%d' as the module could "
                "not be copied to '%s'.",
                moduleId.c_str(), version, destination.c_str());
            return false;
        }
    }

    // What is left in the folder belongs to no listed module at its version.
    for (ModuleDefinition* orphan : present->allDefinitions())
    {
        // If the folder held B at versions 1 and 2 and only version 2 was wanted, version 1 is
        // deleted here. A folder that cannot be deleted gives a warning but does not turn the
        // result into false, since the wanted modules are already in place.
        const std::string path = orphan->getModulePath().c_str();
        if (!Platform::deleteDirectory(expandModulePath(path, true).c_str()))
            Con::warnLine("Cannot delete orphaned module Id '%s' at version Id '%d' from '%s'.",
                          orphan->getModuleId().c_str(), static_cast<std::int32_t>(orphan->getVersionId()),
                          path.c_str());
    }
    return true;
}

// ---------------------------------------------------------------------------
// Merging

InternedString ModuleManager::mergeDefinitionFilePath()
{
    const std::string path = std::string(Platform::getExecutableDirectory().c_str()) + "/module.merge";
    return StringTable::get().insert(path.c_str());
}

bool ModuleManager::isModuleMergeAvailable()
{
    // Tests only that the file exists; whether it can be read as a merge definition shows in
    // mergeModules.
    return Platform::isFile(mergeDefinitionFilePath().c_str());
}

bool ModuleManager::canMergeModules(const char* mergeSourcePath)
{
    const std::string source = expandModulePath(mergeSourcePath ? mergeSourcePath : "");
    // An unusable path also gives false, so a false result does not by itself mean that a module
    // is in the way.
    if (source.empty() || !Platform::isDirectory(source.c_str()))
    {
        Con::warnLine("Cannot check merge modules as path is invalid '%s'.", source.c_str());
        return false;
    }
    // The pending modules are registered in a manager of their own and compared with this one, so
    // the check adds nothing to this registry.
    PrivateModuleManager pending(false);
    (void)pending->scanModules(source.c_str());
    // The first conflict decides. With "Core" 1 registered here, a pending "Core" 1 gives false; a
    // pending "Core" 2 does so only if its group is loaded.
    for (ModuleDefinition* definition : pending->allDefinitions())
        if (findVersion(*this, definition->getModuleId(), definition->getVersionId()) ||
            isGroupLoaded(definition->getModuleGroup()))
            return false;
    return true;
}

bool ModuleManager::mergeModules(const char* mergeTargetPath, bool removeMergeDefinition,
                                 bool registerNewModules)
{
    if (!isModuleMergeAvailable())
    {
        Con::warnLine("Cannot merge modules as a module merge is not available.");
        return false;
    }
    const std::string target = expandModulePath(mergeTargetPath ? mergeTargetPath : "");
    const InternedString mergeFile = mergeDefinitionFilePath();

    std::string mergePath;
    {
        Vrix reader;
        SimObject* read = reader.read(mergeFile.c_str());
        auto* mergeDefinition = dynamic_cast<ModuleMergeDefinition*>(read);
        // The cast gives null both when nothing was read and when the file holds an object of
        // another class. In the second case that object still has to be deleted here.
        if (!mergeDefinition)
        {
            if (read)
                read->deleteObject();
            Con::warnLine("Cannot merge modules as the module merge definition file failed to load '%s'.",
                          mergeFile.c_str());
            return false;
        }
        // The path is copied into a string because the object it comes from is deleted on the next
        // line.
        mergePath = mergeDefinition->getModuleMergePath().c_str();
        mergeDefinition->deleteObject();
    }

    // A partial merge leaves out the critical modules and removes the source folders of those it
    // did copy. This is settled before the loop, since registering new modules there would change
    // the answer.
    const bool partial = !canMergeModules(mergePath.c_str());
    // The first manager describes the target folder, the second the modules waiting to be merged.
    // They stay separate because the same id and version may well be in both.
    PrivateModuleManager present(false);
    PrivateModuleManager pending(false);
    (void)present->scanModules(target.c_str());
    (void)pending->scanModules(mergePath.c_str());

    for (ModuleDefinition* definition : pending->allDefinitions())
    {
        if (partial && definition->getCriticalMerge())
            continue;
        const InternedString moduleId = definition->getModuleId();
        if (!isPlainModuleFolder(moduleId.c_str()))
            continue;
        const std::string moduleFolder = target + "/" + moduleId.c_str() + "/";

        // Three cases follow. If the target holds only "Core" 1, a pending "Audio" 1 gets a module
        // folder and counts as new, a pending "Core" 1 replaces the existing one, and a pending
        // "Core" 2 is new beside it.
        bool isNew = false;
        ModuleDefinition* replaced = nullptr;
        if (!knowsModule(*present.operator->(), moduleId))
        {
            if (!ensureModuleFolder(moduleFolder))
            {
                Con::warnLine("Cannot merge modules for module '%s' as the path '%s' could not be created.",
                              moduleId.c_str(), moduleFolder.c_str());
                return false;
            }
            isNew = true;
        }
        else if ((replaced = findVersion(*present.operator->(), moduleId, definition->getVersionId())) !=
                 nullptr)
        {
            // A lower build is only reported; the merge still goes ahead and replaces the higher
            // one.
            if (definition->getBuildId() < replaced->getBuildId())
                Con::warnLine("Encountered a downgraded build Id for module Id '%s' at version Id '%d'.",
                              moduleId.c_str(), static_cast<std::int32_t>(definition->getVersionId()));
        }
        else
            isNew = true;

        // The new files go beside the target first; the old module is
        // replaced only once they are all there.
        const std::string destination = moduleFolder + std::to_string(definition->getVersionId());
        const std::string staging = destination + ".merging";
        // A staging folder left by a merge that did not finish is removed first, so its files
        // cannot mix with the new ones.
        if (Platform::isDirectory(staging.c_str()))
            (void)Platform::deleteDirectory((staging + "/").c_str());
        if (!Platform::pathCopy(definition->getModulePath().c_str(), staging.c_str()))
        {
            // Clears away a half-made staging folder. The old version of this module has not been
            // touched yet, though modules handled earlier in the loop stay merged.
            if (Platform::isDirectory(staging.c_str()))
                (void)Platform::deleteDirectory((staging + "/").c_str());
            Con::warnLine(
                "Failed to copy module folder located at '%s' to location '%s'.  The modules may now be "
                "corrupted.",
                definition->getModulePath().c_str(), destination.c_str());
            return false;
        }
        if (replaced)
        {
            // The old folder is taken from the definition, as it need not be the destination path.
            // Failing to delete it is only a warning because the next step copes with a
            // destination that still exists.
            const std::string oldPath = replaced->getModulePath().c_str();
            if (!Platform::deleteDirectory(expandModulePath(oldPath, true).c_str()))
                Con::warnLine("Failed to remove module folder located at '%s'.  Module will be copied over.",
                              oldPath.c_str());
        }
        // The rename is tried only when nothing is left at the destination, and then finishes the
        // module without a second copy.
        if (Platform::isDirectory(destination.c_str()) ||
            !Platform::renamePath(staging.c_str(), destination.c_str()))
        {
            // The old folder stayed (or the rename was refused): copy over it.
            if (!Platform::pathCopy(staging.c_str(), destination.c_str()))
            {
                Con::warnLine(
                    "Failed to copy module folder located at '%s' to location '%s'.  The modules may now "
                    "be corrupted.",
                    definition->getModulePath().c_str(), destination.c_str());
                return false;
            }
            (void)Platform::deleteDirectory((staging + "/").c_str());
        }

        // Only versions that were new to the target are registered with this manager, and only the
        // version's own folder is scanned, not those below it.
        if (registerNewModules && isNew)
            (void)scanModules(destination.c_str(), true);

        // Once a partial merge has copied a module, its source folder is removed, which leaves the
        // skipped critical ones behind. A full merge does not touch the source folders.
        if (partial &&
            !Platform::deleteDirectory(expandModulePath(definition->getModulePath().c_str(), true).c_str()))
            Con::warnLine(
                "Failed to remove CRITICAL merge module folder located at '%s'.  Module will be copied over.",
                definition->getModulePath().c_str());
    }

    // Reached only if no copy failed; the early returns above keep the file, so the merge stays
    // available. Once it is deleted, isModuleMergeAvailable answers false.
    if (removeMergeDefinition)
        (void)Platform::deletePath(mergeFile.c_str());
    return true;
}
