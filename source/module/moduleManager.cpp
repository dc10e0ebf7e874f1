// ModuleManager: the registry of definitions, scanning folders for
// definition files, queries and listeners.
#include "module/moduleManager.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consolePaths.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "persistence/vrix/vrix.h"
#include "platform/platformFile.h"
#include "platform/platformPaths.h"

namespace
{
constexpr const char* kModuleManagerDoc =
    "A module manager which finds, registers, loads and unloads modules.";
constexpr std::uint32_t kModulePathSize = 1024;
constexpr std::uint32_t kIdListSize = 4096;

std::int32_t gTypeModuleManagerRefId = -1;
SimObjectRefConsoleBaseType<ModuleManager> gTypeModuleManagerRef(&gTypeModuleManagerRefId,
                                                                 "TypeModuleManagerRef");

bool endsWithNoCase(const char* text, const char* ending)
{
    const std::size_t textLength = std::strlen(text);
    const std::size_t endingLength = std::strlen(ending);
    return textLength >= endingLength && strcasecmp(text + textLength - endingLength, ending) == 0;
}

/// The objects a definition file holds inside the definition (asset
/// declarations and the like) were made for it alone: they go with it.
void destroyDefinition(ModuleDefinition* definition)
{
    definition->deleteAllObjects();
    definition->deleteObject();
}

std::string joinModulePath(const char* folder, const char* name)
{
    std::string path(folder);
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + name;
}
} // namespace

ConcreteClassRep<ModuleManager> ModuleManager::sClassRep("ModuleManager", "TypeModuleManager",
                                                         &SimObject::sClassRep, "Modules", kModuleManagerDoc);

const EngineTypeInfo* ModuleManager::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<ModuleManager, _Private::_ConcreteClassBase<ModuleManager>>>
        sType("ModuleManager", &EngineExportScope::root(), kModuleManagerDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ModuleManager::getType() const
{
    return staticGetType();
}

void ModuleManager::registerFields()
{
    SimObject::registerFields();
    addTypedField(
        "EnforceDependencies", TypeBool, fieldOffset(&ModuleManager::mEnforceDependencies),
        "Whether the module manager enforces any dependencies on module definitions it discovers or "
        "not.");
    addTypedField("EchoInfo", TypeBool, fieldOffset(&ModuleManager::mEchoInfo),
                  "Whether the module manager echos extra information to the console or not.");
}

ModuleManager::ModuleManager() : mModuleExtension("module.vrix"), mPersistence(std::make_unique<Vrix>())
{
    mListeners = new SimSet;
}

ModuleManager::~ModuleManager()
{
    // An owner that never registered the manager may not have cleared it:
    // the definitions must at least stop pointing their deletion notices here.
    for (ModuleDefinition* definition : allDefinitions())
    {
        cancelDeletionNotice(definition);
        definition->setModuleManager(nullptr);
    }
    if (mListeners->isProperlyAdded())
        mListeners->removeFromSim();
    mListeners->deleteObject();
}

bool ModuleManager::onAdd()
{
    if (!SimObject::onAdd())
        return false;
    if (!mListeners->isProperlyAdded() && !mListeners->addToSim())
        Con::warnLine("Module Manager: Could not register the listener set.");
    return true;
}

void ModuleManager::onRemove()
{
    clearRegistry();
    if (mListeners->isProperlyAdded())
        mListeners->removeFromSim();
    SimObject::onRemove();
}

void ModuleManager::onDeleteNotify(SimObject* object)
{
    auto* definition = dynamic_cast<ModuleDefinition*>(object);
    if (!definition || definition->getModuleManager() != this)
        return;
    Con::warnLine("Module Manager::onDeleteNotify() - Notified of a module definition deletion for module Id "
                  "'%s' of version Id '%d' however this should not happen and can cause module database "
                  "corruption.",
                  definition->getModuleId().c_str(), static_cast<std::int32_t>(definition->getVersionId()));
    // The object is going away: nothing of the database may point at it.
    forgetDefinition(definition);
}

void ModuleManager::printSeparator() const
{
    Con::printLine("--------------------------------------------------------------------------------");
}

// ---------------------------------------------------------------------------
// Scanning and registration

bool ModuleManager::setModuleExtension(const char* extension)
{
    const char* text = extension ? extension : "";
    if (*text == '.')
    {
        Con::warnLine(
            "Module Manager: Failed to set extension as supplied extension contains an initial period: "
            "'%s'.",
            text);
        return false;
    }
    if (std::strlen(text) > MaxExtensionLength)
    {
        Con::warnLine("Module Manager: Failed to set extension as supplied extension is too large: '%s'.",
                      text);
        return false;
    }
    mModuleExtension = text;
    return true;
}

bool ModuleManager::scanModules(const char* path, bool rootOnly)
{
    char expanded[kModulePathSize];
    if (!expandPath(expanded, path ? path : ""))
    {
        // A path that cannot be expanded is scanned as given; listing it fails
        // when it names nothing.
        std::snprintf(expanded, sizeof(expanded), "%s", path ? path : "");
    }
    if (mEchoInfo)
    {
        printSeparator();
        Con::printLine("Module Manager: Started scanning '%s'...", expanded);
    }

    Vector<InternedString> folders;
    if (!Platform::listDirectoryTree(expanded, folders, -1, false))
    {
        Con::warnLine("Module Manager: Failed to scan module directories in path '%s'.", expanded);
        return false;
    }

    const std::uint32_t visited = rootOnly ? std::min<std::uint32_t>(1, folders.size()) : folders.size();
    for (std::uint32_t i = 0; i < visited; ++i)
    {
        const char* folder = folders[i].c_str();
        Vector<Platform::FileInfo> files;
        if (!Platform::listFiles(folder, files, 0))
        {
            Con::warnLine("Module Manager: Failed to scan modules files in directory '%s'.", folder);
            return false;
        }
        for (const Platform::FileInfo& file : files)
            if (endsWithNoCase(file.fileName.c_str(), mModuleExtension.c_str()))
            {
                // A listener told of the registration may delete the manager.
                const SimObjectPtr<ModuleManager> self(this);
                (void)registerDefinitionFile(folder, file.fileName.c_str());
                if (self.isNull())
                    return false;
            }
    }

    if (mEchoInfo)
        Con::printLine("Module Manager: Finished scanning '%s'.", expanded);
    return true;
}

bool ModuleManager::registerDefinitionFile(const char* modulePath, const char* fileName)
{
    char folder[kModulePathSize];
    if (!Platform::makeFullPath(modulePath, folder, sizeof(folder)))
        return false;
    const std::string filePath = joinModulePath(folder, fileName);

    SimObject* read = mPersistence->read(filePath.c_str());
    auto* definition = dynamic_cast<ModuleDefinition*>(read);
    if (!definition)
    {
        if (auto* set = dynamic_cast<SimSet*>(read))
            set->deleteAllObjects();
        if (read)
            read->deleteObject();
        Con::warnLine("Module Manager: Failed to read module definition in file '%s'.", filePath.c_str());
        return false;
    }

    definition->setModuleManager(this);
    definition->setModulePath(folder);
    definition->setModuleFile(fileName);
    definition->setModuleFilePath(filePath.c_str());
    const char* file = definition->getModuleFilePath().c_str();

    auto refuse = [&]()
    {
        destroyDefinition(definition);
        return false;
    };
    if (!definition->getEnabled())
    {
        Con::warnLine("Module Manager: Found module: '%s' but it is disabled.", file);
        return refuse();
    }
    if (*definition->getModuleId().c_str() == '\0')
    {
        Con::warnLine("Module Manager: Found module: '%s' but it has an unspecified module Id.", file);
        return refuse();
    }
    if (definition->getVersionId() == 0)
    {
        Con::warnLine(
            "Module Manager: Found Manager: Registering module: '%s' but it has an invalid Version Id "
            "of '0'.",
            file);
        return refuse();
    }
    if (isGroupLoaded(definition->getModuleGroup()))
    {
        Con::warnLine(
            "Module Manager: Found module: '%s' but it is in a module group '%s' which has already been "
            "loaded.",
            file, definition->getModuleGroup().c_str());
        return refuse();
    }

    if (*definition->getScriptFile().c_str() != '\0')
        definition->setModuleScriptFilePath(
            joinModulePath(folder, definition->getScriptFile().c_str()).c_str());
    char signature[kModulePathSize];
    std::snprintf(signature, sizeof(signature), "%s_%d_%d", definition->getModuleId().c_str(),
                  static_cast<std::int32_t>(definition->getVersionId()),
                  static_cast<std::int32_t>(definition->getBuildId()));
    definition->setSignature(signature);
    definition->setModuleLocked(true);

    const InternedString moduleId = definition->getModuleId();
    ModuleIdEntry* entry = lookupModuleIdEntry(moduleId);
    if (entry)
    {
        for (const ModuleDefinition* registered : entry->mDefinitions)
            if (registered->getVersionId() == definition->getVersionId())
            {
                Con::warnLine(
                    "Module Manager: Found module: '%s' but it is already registered as module Id '%s' "
                    "at version Id '%d'.",
                    file, moduleId.c_str(), static_cast<std::int32_t>(definition->getVersionId()));
                return refuse();
            }
        if (entry->mModuleGroup != definition->getModuleGroup())
        {
            Con::warnLine(
                "Module Manager: Found module: '%s' but its module group '%s' is not the same as other "
                "module definitions of the same module Id.",
                file, definition->getModuleGroup().c_str());
            return refuse();
        }
        if (entry->mModuleType != definition->getModuleType())
        {
            Con::warnLine(
                "Module Manager: Found module: '%s' but its module type '%s' is not the same as other "
                "module definitions of the same module Id.",
                file, definition->getModuleType().c_str());
            return refuse();
        }
    }
    else
    {
        auto created = std::make_unique<ModuleIdEntry>();
        created->mModuleId = moduleId;
        created->mModuleGroup = definition->getModuleGroup();
        created->mModuleType = definition->getModuleType();
        entry = created.get();
        mModuleIdIndex[moduleId.c_str()] = entry;
        mModuleIds.push_back(std::move(created));
    }

    entry->mDefinitions.push_back(definition);
    std::stable_sort(entry->mDefinitions.begin(), entry->mDefinitions.end(),
                     [](const ModuleDefinition* a, const ModuleDefinition* b)
                     { return a->getVersionId() > b->getVersionId(); });

    std::vector<InternedString>& members = mGroupMembers[definition->getModuleGroup().c_str()];
    if (std::find(members.begin(), members.end(), moduleId) == members.end())
        members.push_back(moduleId);

    notifyOnDeletionOf(definition);

    if (mEchoInfo)
        Con::printLine("Module Manager: Registering: '%s' [ ID='%s', VersionId='%d', BuildId='%d', "
                       "Description='%s' ].",
                       file, moduleId.c_str(), static_cast<std::int32_t>(definition->getVersionId()),
                       static_cast<std::int32_t>(definition->getBuildId()),
                       definition->getModuleDescription().c_str());

    const InternedString callback = StringTable::get().insert("onModuleRegister");
    const SimObjectPtr<ModuleManager> self(this);
    const SimObjectPtr<ModuleDefinition> registered(definition);
    for (std::uint32_t i = 0; i < mListeners->size(); ++i)
    {
        ScriptCallbackCall(mListeners->at(i), callback).invokeWithText(definition->getIdString());
        // A listener may delete the manager, or the definition.
        if (self.isNull() || registered.isNull())
            return true;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Lookups and removal

ModuleManager::ModuleIdEntry* ModuleManager::lookupModuleIdEntry(InternedString moduleId)
{
    if (moduleId.isNull() || *moduleId.c_str() == '\0')
    {
        Con::warnLine("Module Manager: Invalid Module Id.");
        return nullptr;
    }
    const auto found = mModuleIdIndex.find(moduleId.c_str());
    return found == mModuleIdIndex.end() ? nullptr : found->second;
}

ModuleDefinition* ModuleManager::lookupModule(const char* moduleId, std::uint32_t versionId)
{
    ModuleIdEntry* entry = lookupModuleIdEntry(StringTable::get().insert(moduleId ? moduleId : ""));
    if (!entry || versionId == 0)
        return nullptr;
    for (ModuleDefinition* definition : entry->mDefinitions)
        if (definition->getVersionId() == versionId)
            return definition;
    return nullptr;
}

bool ModuleManager::unregisterModule(const char* moduleId, std::uint32_t versionId)
{
    const InternedString id = StringTable::get().insert(moduleId ? moduleId : "");
    ModuleDefinition* definition = lookupModule(id.c_str(), versionId);
    if (!definition)
    {
        Con::warnLine("Module Manager: Cannot unregister module Id '%s' as it is not registered.",
                      id.c_str());
        return false;
    }
    return removeDefinition(definition);
}

bool ModuleManager::removeDefinition(ModuleDefinition* definition)
{
    if (!definition)
        return false;
    if (definition->getModuleManager() != this)
    {
        Con::warnLine(
            "Cannot remove module definition '%s' as it is not registered with this module manager.",
            definition->getModuleId().c_str());
        return false;
    }
    if (definition->getLoadCount() > 0)
    {
        Con::warnLine("Cannot remove module definition '%s' as it is loaded.",
                      definition->getModuleId().c_str());
        return false;
    }
    forgetDefinition(definition);
    cancelDeletionNotice(definition);
    destroyDefinition(definition);
    return true;
}

void ModuleManager::forgetDefinition(ModuleDefinition* definition)
{
    const InternedString moduleId = definition->getModuleId();
    const LoadListEntry* loaded = findLoaded(moduleId);
    if (loaded && loaded->mDefinition == definition)
        removeLoaded(moduleId);

    const auto indexed = mModuleIdIndex.find(moduleId.c_str());
    if (indexed == mModuleIdIndex.end())
        return;
    ModuleIdEntry* entry = indexed->second;
    auto& definitions = entry->mDefinitions;
    definitions.erase(std::remove(definitions.begin(), definitions.end(), definition), definitions.end());
    if (!definitions.empty())
        return;

    auto& members = mGroupMembers[entry->mModuleGroup.c_str()];
    members.erase(std::remove(members.begin(), members.end(), moduleId), members.end());
    if (members.empty())
        mGroupMembers.erase(entry->mModuleGroup.c_str());
    mModuleIdIndex.erase(indexed);
    mModuleIds.erase(std::find_if(mModuleIds.begin(), mModuleIds.end(),
                                  [&](const std::unique_ptr<ModuleIdEntry>& item)
                                  { return item.get() == entry; }));
}

std::vector<ModuleDefinition*> ModuleManager::allDefinitions() const
{
    std::vector<ModuleDefinition*> definitions;
    for (const auto& entry : mModuleIds)
        definitions.insert(definitions.end(), entry->mDefinitions.begin(), entry->mDefinitions.end());
    return definitions;
}

// ---------------------------------------------------------------------------
// Queries

String ModuleManager::findModule(const char* moduleId, std::uint32_t versionId)
{
    ModuleDefinition* definition = lookupModule(moduleId, versionId);
    return definition ? String(definition->getIdString()) : String();
}

String ModuleManager::formatIdList(const std::vector<ModuleDefinition*>& definitions,
                                   const char* origin) const
{
    String text;
    for (const ModuleDefinition* definition : definitions)
    {
        const String item = String(definition->getIdString()) + " ";
        // The list keeps to the room scripts have always been given for it.
        if (text.length() + item.length() >= kIdListSize)
        {
            Con::warnLine("%s - Ran out of buffer space.", origin);
            break;
        }
        text += item;
    }
    return text;
}

String ModuleManager::findModules(bool loadedOnly)
{
    std::vector<ModuleDefinition*> found;
    for (const auto& entry : mModuleIds)
        for (ModuleDefinition* definition : entry->mDefinitions)
        {
            if (!loadedOnly)
                found.push_back(definition);
            else if (definition->getLoadCount() > 0)
            {
                found.push_back(definition);
                break;
            }
        }
    return formatIdList(found, "ModuleManager::findModules()");
}

String ModuleManager::findTypes(const char* moduleType, bool loadedOnly)
{
    const InternedString type = StringTable::get().insert(moduleType ? moduleType : "");
    std::vector<ModuleDefinition*> found;
    for (const auto& entry : mModuleIds)
    {
        if (entry->mModuleType != type)
            continue;
        for (ModuleDefinition* definition : entry->mDefinitions)
        {
            if (!loadedOnly)
                found.push_back(definition);
            else if (definition->getLoadCount() > 0)
            {
                found.push_back(definition);
                break;
            }
        }
    }
    return formatIdList(found, "ModuleManager::findTypes()");
}

// ---------------------------------------------------------------------------
// Listeners

void ModuleManager::addNotifications(const char* listener)
{
    SimObject* object = Sim::lookupObject(listener ? listener : "");
    if (!object)
    {
        Con::warnLine("ModuleManager::addNotifications() - Could not find the listener object '%s'.",
                      listener ? listener : "");
        return;
    }
    if (!mListeners->isMember(object))
        mListeners->addObject(object);
}

void ModuleManager::removeNotifications(const char* listener)
{
    SimObject* object = Sim::lookupObject(listener ? listener : "");
    if (!object)
    {
        Con::warnLine("ModuleManager::removeNotifications() - Could not find the listener object '%s'.",
                      listener ? listener : "");
        return;
    }
    mListeners->removeObject(object);
}

// ---------------------------------------------------------------------------
// Clearing

void ModuleManager::clearRegistry()
{
    // An unload that cannot resolve (its dependencies changed since the load)
    // must not keep the loop going: the group or module is then let go as is.
    // The unload scripts may delete the manager: nothing goes on then.
    const SimObjectPtr<ModuleManager> self(this);
    while (!mLoadedGroups.empty())
    {
        const InternedString group = mLoadedGroups.front();
        const bool unloaded = unloadGroup(group.c_str());
        if (self.isNull())
            return;
        if (!unloaded)
        {
            const auto found = std::find(mLoadedGroups.begin(), mLoadedGroups.end(), group);
            if (found != mLoadedGroups.end())
                mLoadedGroups.erase(found);
        }
    }
    while (!mLoadedModules.empty())
    {
        ModuleDefinition* definition = mLoadedModules.front().mDefinition;
        const InternedString moduleId = definition->getModuleId();
        const bool unloaded = unloadExplicit(moduleId.c_str());
        if (self.isNull())
            return;
        if (!unloaded && isModuleLoaded(moduleId))
        {
            definition = findLoaded(moduleId)->mDefinition;
            while (definition->getLoadCount() > 0)
                definition->reduceLoadCount();
            if (!unloadModule(definition, InternedString()))
            {
                if (self.isNull())
                    return;
                // A script deleted the definition: it leaves the list as it is.
                removeLoaded(moduleId);
            }
        }
    }

    for (const auto& entry : mModuleIds)
        for (ModuleDefinition* definition : entry->mDefinitions)
        {
            cancelDeletionNotice(definition);
            destroyDefinition(definition);
        }
    mModuleIds.clear();
    mModuleIdIndex.clear();
    mGroupMembers.clear();
}
