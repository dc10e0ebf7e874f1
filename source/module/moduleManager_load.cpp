// ModuleManager: dependency resolution, and loading and unloading modules by
// group or explicitly.
#include <strings.h>

#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "console/runtime/consoleCalls.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "module/moduleManager.h"

namespace
{
// A null name is interned as the empty string, so the public entry points can take a null text
// pointer without checking it first.
InternedString internModuleName(const char* text)
{
    return StringTable::get().insert(text ? text : "");
}

// Version ids are stored unsigned but printed with '%d' and set through setVariableInt. The same
// 32 bits are kept, so 4294967295 shows as -1.
std::int32_t asSigned(std::uint32_t value)
{
    return static_cast<std::int32_t>(value);
}

// Success is the word "true" in either letter case, or text whose leading number is not zero. "1"
// and "0.5" pass, while "0", "" and "yes" fail, since strtod gives 0.0 for them.
bool moduleScriptSucceeded(const char* text)
{
    return strcasecmp(text, "true") == 0 || std::strtod(text, nullptr) != 0.0;
}

/// Calls a script method of the object without arguments when it has one.
void callModuleMethod(SimObject* object, InternedString method)
{
    // An empty method name means there is nothing to call. That test and the null test come first,
    // so isMethod is asked only about a real object and a real name.
    if (object && *method.c_str() != '\0' && object->isMethod(method.c_str()))
        ScriptCallbackCall(object, method).invoke();
}
} // namespace

// ---------------------------------------------------------------------------
// Loaded-module bookkeeping

const ModuleManager::LoadListEntry* ModuleManager::findLoaded(InternedString moduleId) const
{
    // The match is by module Id alone, whatever the version. Callers that care about the version
    // compare the entry's mDefinition themselves.
    for (const LoadListEntry& entry : mLoadedModules)
        if (entry.getModuleId() == moduleId)
            return &entry;
    return nullptr;
}

// The pointer leads into mLoadedModules, so it must not be kept across a push_back or
// removeLoaded. Callers take what they need from it before running scripts or listeners.
ModuleManager::LoadListEntry* ModuleManager::findLoaded(InternedString moduleId)
{
    for (LoadListEntry& entry : mLoadedModules)
        if (entry.getModuleId() == moduleId)
            return &entry;
    return nullptr;
}

// Does nothing when the Id is not listed. The order of mLoadedModules is not kept, which is
// acceptable because unload order comes from a freshly resolved list and not from this one.
void ModuleManager::removeLoaded(InternedString moduleId)
{
    for (std::size_t i = 0; i < mLoadedModules.size(); ++i)
        if (mLoadedModules[i].getModuleId() == moduleId)
        {
            // The last entry takes the place of the removed one.
            mLoadedModules[i] = mLoadedModules.back();
            // When the removed entry is itself the last one, it was just assigned to itself and is
            // dropped here.
            mLoadedModules.pop_back();
            return;
        }
}

bool ModuleManager::isGroupLoaded(InternedString moduleGroup) const
{
    return std::find(mLoadedGroups.begin(), mLoadedGroups.end(), moduleGroup) != mLoadedGroups.end();
}

// ---------------------------------------------------------------------------
// Resolution

bool ModuleManager::resolveDependencies(InternedString moduleId, std::uint32_t versionId,
                                        InternedString moduleGroup, bool synchronizedOnly,
                                        LoadList& resolving, LoadList& loadList)
{
    // Decides what an unavailable module means. With mEnforceDependencies off it counts as
    // resolved and is simply left out of loadList; with it on, the whole resolution fails.
    auto missing = [&]()
    {
        if (!mEnforceDependencies)
            return true;
        Con::warnLine(
            "Module Manager: A missing module dependency was detected loading module Id '%s' at version "
            "Id '%d' in group '%s'.",
            moduleId.c_str(), asSigned(versionId), moduleGroup.c_str());
        return false;
    };

    // A module enters loadList only after its own dependencies, so finding it here means it is
    // fully resolved. If A needs B and C, and both need D, the second request for D ends here and
    // the list becomes D, B, C, A.
    for (LoadListEntry& listed : loadList)
    {
        if (listed.getModuleId() != moduleId)
            continue;
        // Version 0 stands for "whichever version is chosen", so it accepts the listed one.
        if (versionId == 0 || versionId == listed.getVersionId())
            return true;
        // A pinned version is final: a request for a different nonzero version refuses the whole
        // resolution.
        if (listed.mVersionPinned)
        {
            Con::warnLine(
                "Module Manager: A module dependency was detected loading module Id '%s' at version Id "
                "'%d' in group '%s' but an version Id '%d' is also required.",
                moduleId.c_str(), asSigned(versionId), moduleGroup.c_str(), asSigned(listed.getVersionId()));
            return false;
        }
        if (ModuleDefinition* exact = lookupModule(moduleId.c_str(), versionId))
        {
            // The definition is swapped in place, so the entry keeps its position ahead of the
            // modules that depend on it.
            listed.mDefinition = exact;
            listed.mVersionPinned = true;
            return true;
        }
        return missing();
    }

    // The resolving list holds the chain of modules whose dependencies are being walked right now.
    // If A needs B and B needs A, the chain is A, B when A is asked for again, and the request is
    // refused instead of recursing forever.
    for (const LoadListEntry& active : resolving)
        if (active.getModuleId() == moduleId)
        {
            Con::warnLine(
                "Module Manager: A cyclic dependency was detected resolving module Id '%s' at version Id "
                "'%d' in group '%s'.",
                moduleId.c_str(), asSigned(versionId), moduleGroup.c_str());
            return false;
        }

    ModuleDefinition* definition = nullptr;
    // A nonzero version must be found exactly. Version 0 takes the first definition of the Id, so
    // the order of mDefinitions decides which version gets loaded.
    if (versionId != 0)
        definition = lookupModule(moduleId.c_str(), versionId);
    else if (ModuleIdEntry* entry = lookupModuleIdEntry(moduleId); entry && !entry->mDefinitions.empty())
        definition = entry->mDefinitions.front();
    if (!definition)
        return missing();

    // Leaving out an unsynchronized module is not a failure. Its dependencies are not visited
    // through it either, as the return comes before the walk below.
    if (synchronizedOnly && !definition->getSynchronized())
        return true;

    // A module without dependencies cannot be part of a cycle, so it skips the resolving list.
    if (definition->getDependencyCount() > 0)
    {
        resolving.push_back({definition, false});
        // Copied: a dependency's resolution never changes this list, but the
        // definition's own list must not be walked while anything can touch it.
        const ModuleDefinition::DependencyList dependencies = definition->getDependencies();
        for (const ModuleDefinition::ModuleDependency& dependency : dependencies)
            if (!resolveDependencies(dependency.mModuleId, dependency.mVersionId, moduleGroup,
                                     synchronizedOnly, resolving, loadList))
            {
                // Popped on failure as well, so each call leaves the resolving list as it found
                // it.
                resolving.pop_back();
                return false;
            }
        resolving.pop_back();
    }

    // Adding the module after its dependencies gives the order both directions rely on: loading
    // walks the list forwards, unloading walks it backwards.
    loadList.push_back({definition, false});
    return true;
}

bool ModuleManager::resolveGroup(InternedString moduleGroup, LoadList& loadList)
{
    LoadList resolving;
    // The members are walked from a copy, so the loop does not depend on the stored list staying
    // unchanged.
    const std::vector<InternedString> members = mGroupMembers[moduleGroup.c_str()];
    // Members are requested with version 0 and share one loadList, so a module needed by several
    // members is listed once. The first failure ends the resolution and may leave loadList partly
    // filled.
    for (const InternedString moduleId : members)
        if (!resolveDependencies(moduleId, 0, moduleGroup, false, resolving, loadList))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Loading

bool ModuleManager::executeModuleScript(ModuleDefinition* definition)
{
    // Runs the script file through the console's own "exec" function. A null result and a text
    // that does not read as true both count as failure.
    const char* argv[2] = {"exec", definition->getModuleScriptFilePath().c_str()};
    TextArgumentCells cells(2, argv);
    ScriptValueRef result = Con::executeFunction(cells.count(), cells.refs());
    return !result.isNull() && moduleScriptSucceeded(result.getText());
}

// Loads one resolved entry; its dependencies must have been handled before. A null group marks an
// explicit load, and explicitId and explicitVersion then carry the original request. False means
// the manager or the definition was deleted on the way, so the caller must return without touching
// its members.
bool ModuleManager::loadModule(const LoadListEntry& entry, InternedString group, InternedString explicitId,
                               std::uint32_t explicitVersion)
{
    ModuleDefinition* definition = entry.mDefinition;
    // The scripts run here may delete the manager or the definition.
    const SimObjectPtr<ModuleManager> self(this);
    const SimObjectPtr<ModuleDefinition> loading(definition);
    // To be asked after each step that can run scripts or listeners, before the next use of a
    // member or of the definition.
    const auto gone = [&] { return self.isNull() || loading.isNull(); };
    const InternedString moduleId = definition->getModuleId();
    const std::int32_t version = asSigned(definition->getVersionId());
    const char* scriptPath = definition->getModuleScriptFilePath().c_str();
    const bool isExplicit = group.isNull();

    if (mEchoInfo)
    {
        printSeparator();
        if (isExplicit)
            Con::printLine(
                "Module Manager: Loading explicit module Id '%s' at version Id '%d' using the script file "
                "'%s'.",
                moduleId.c_str(), version, scriptPath);
        else
            Con::printLine(
                "Module Manager: Loading group '%s' : module Id '%s' at version Id '%d' in group '%s' "
                "using the script file '%s'.",
                group.c_str(), moduleId.c_str(), version, definition->getModuleGroup().c_str(), scriptPath);
    }
    if (definition->getDeprecated())
    {
        if (isExplicit)
            Con::warnLine(
                "Module Manager: Caution: module Id '%s' at version Id '%d' is deprecated,  You should use "
                "a newer version!",
                moduleId.c_str(), version);
        else
            Con::warnLine(
                "Module Manager: Caution: module Id '%s' at version Id '%d' in group '%s' is deprecated.  "
                "You should use a newer version!",
                moduleId.c_str(), version, definition->getModuleGroup().c_str());
    }

    // Registered before the script runs, so paths that use the module Id already expand inside it.
    // unloadModule removes it again.
    Con::addPathExpando(moduleId.c_str(), definition->getModulePath().c_str());

    // The scope set is a simulation set named after the module. Only its id is stored in the
    // definition, so later steps look it up afresh instead of holding a pointer that scripts could
    // invalidate.
    auto* scopeSet = new SimSet;
    scopeSet->assignName(moduleId.c_str());
    if (scopeSet->addToSim())
        definition->setScopeSet(scopeSet->getId());
    else
    {
        // A set that could not be registered is deleted at once, and the definition records 0 for
        // having no scope set.
        scopeSet->deleteObject();
        scopeSet = nullptr;
        definition->setScopeSet(0);
    }

    // The count and the list entry are in place before the first notification, so PreLoad
    // listeners and the module's script already find the module listed as loaded.
    definition->increaseLoadCount();
    mLoadedModules.push_back(entry);
    if (!notifyListeners(Notification::PreLoad, definition) || gone())
        return false;

    if (*scriptPath != '\0')
    {
        // In an explicit load these variables describe the requested root, not the module at hand.
        // If "game" at version 0 pulls in "ui", the script of "ui" sees "game" and 0. A group load
        // gives the module's own Id, version and path.
        if (isExplicit)
        {
            Con::setVariableText("$CurrentModuleId", explicitId.c_str());
            Con::setVariableInt("$CurrentModuleVersion", asSigned(explicitVersion));
        }
        else
        {
            Con::setVariableText("$CurrentModuleId", moduleId.c_str());
            Con::setVariableInt("$CurrentModuleVersion", version);
            Con::setVariableText("$CurrentModulePath", definition->getModulePath().c_str());
        }
        const bool executed = executeModuleScript(definition);
        // The variables are removed before the deletion check, so they do not linger when the
        // script has deleted the manager or the definition. Nothing here needs either object.
        Con::removeVariable("$CurrentModuleId");
        Con::removeVariable("$CurrentModuleVersion");
        if (!isExplicit)
            Con::removeVariable("$CurrentModulePath");
        if (gone())
            return false;

        // A failed script is reported and the create function is skipped, but the module stays
        // listed and PostLoad is still sent.
        if (!executed)
        {
            if (isExplicit)
                Con::errorLine(
                    "Module Manager: Cannot load explicit module Id '%s' at version Id '%d' as it failed "
                    "to have the script file '%s' loaded.",
                    moduleId.c_str(), version, scriptPath);
            else
                Con::errorLine(
                    "Module Manager: Cannot load module group '%s' as the module Id '%s' at version Id "
                    "'%d' as it failed to have the script file '%s' loaded.",
                    group.c_str(), moduleId.c_str(), version, scriptPath);
        }
        else
        {
            // The set is looked up by id again, because the script that just ran may have deleted
            // it.
            callModuleMethod(Sim::lookupObjectById(definition->getScopeSet()),
                             definition->getCreateFunction());
            if (gone())
                return false;
        }
    }

    return notifyListeners(Notification::PostLoad, definition);
}

// Shared by loadGroup and unloadGroup; the loading flag only selects the wording of the warning.
// Callers treat Empty as success with nothing to do, Refused as failure, and use loadList only on
// Ready.
ModuleManager::GroupChange ModuleManager::resolveGroupChange(InternedString group, bool loading,
                                                             LoadList& loadList)
{
    const auto members = mGroupMembers.find(group.c_str());
    if (members == mGroupMembers.end() || members->second.empty())
    {
        if (mEchoInfo)
            Con::printLine("Module Manager: No modules found for module group '%s'.", group.c_str());
        return GroupChange::Empty;
    }
    if (!resolveGroup(group, loadList))
        return GroupChange::Refused;
    // The whole list is compared with the loaded modules before anything changes. If version 1 of
    // a module is loaded and the group resolves to version 2, the group is refused without a
    // single module having been touched.
    for (const LoadListEntry& entry : loadList)
        if (const LoadListEntry* loaded = findLoaded(entry.getModuleId());
            loaded && loaded->mDefinition != entry.mDefinition)
        {
            Con::warnLine(
                loading ? "Module Manager: Cannot load module group '%s' as the module Id '%s' at version "
                          "Id '%d' is required but the module Id is already loaded but at version Id "
                          "'%d'."
                        : "Module Manager: Cannot unload module group '%s' as the module Id '%s' at "
                          "version Id '%d' is required but the module Id is loaded but at version Id "
                          "'%d'.",
                group.c_str(), entry.getModuleId().c_str(), asSigned(entry.getVersionId()),
                asSigned(loaded->getVersionId()));
            return GroupChange::Refused;
        }
    return GroupChange::Ready;
}

bool ModuleManager::loadGroup(const char* moduleGroup)
{
    const InternedString group = internModuleName(moduleGroup);
    if (mEchoInfo)
    {
        printSeparator();
        Con::printLine("Module Manager: Loading group '%s':", group.c_str());
    }
    if (isGroupLoaded(group))
    {
        Con::warnLine("Module Manager: Cannot load group '%s' as it is already loaded.", group.c_str());
        return false;
    }
    LoadList loadList;
    switch (resolveGroupChange(group, true, loadList))
    {
    // An empty group succeeds without being entered in mLoadedGroups, so a later unloadGroup
    // reports it as not loaded.
    case GroupChange::Empty:
        return true;
    case GroupChange::Refused:
        return false;
    case GroupChange::Ready:
        break;
    }

    if (mEchoInfo)
    {
        Con::printLine("Module Manager: Group '%s' and its dependencies is comprised of the following '%d' "
                       "module(s):",
                       group.c_str(), static_cast<std::int32_t>(loadList.size()));
        for (const LoadListEntry& entry : loadList)
            Con::printLine("> module Id '%s' at version Id '%d':", entry.getModuleId().c_str(),
                           asSigned(entry.getVersionId()));
    }

    // Recorded before the modules load, so a script that asks for the same group during the load
    // is turned away as already loaded.
    mLoadedGroups.push_back(group);
    std::int32_t loadedCount = 0;
    for (const LoadListEntry& entry : loadList)
    {
        // A module that is already present is not run again, only counted once more. If two groups
        // use "ui", its count goes from 1 to 2; unloading one group brings it back to 1 and keeps
        // it, and unloading the other reaches 0 and removes it.
        if (isModuleLoaded(entry.getModuleId()))
        {
            entry.mDefinition->increaseLoadCount();
            continue;
        }
        // After a failure the manager itself may be gone, so this returns at once without reading
        // another member.
        if (!loadModule(entry, group, InternedString(), 0))
            return false;
        ++loadedCount;
    }

    if (mEchoInfo)
    {
        printSeparator();
        Con::printLine("Module Manager: Finish loading '%d' module(s) for group '%s'.", loadedCount,
                       group.c_str());
        printSeparator();
    }
    return true;
}

// Unlike a group, an explicit load is not remembered as such. Repeating it is allowed and raises
// the count of the module and its dependencies each time, so each load needs its own
// unloadExplicit.
bool ModuleManager::loadExplicit(const char* moduleId, std::uint32_t versionId)
{
    const InternedString id = internModuleName(moduleId);
    ModuleIdEntry* idEntry = lookupModuleIdEntry(id);
    if (!idEntry)
    {
        Con::warnLine("Module Manager: Cannot load explicit module Id '%s' as it does not exist.",
                      id.c_str());
        return false;
    }
    if (mEchoInfo)
    {
        printSeparator();
        Con::printLine("Module Manager: Loading explicit module Id '%s' at version Id '%d':", id.c_str(),
                       asSigned(versionId));
    }

    LoadList resolving;
    LoadList loadList;
    // The group passed here only appears in warnings; it does not limit which modules are found.
    if (!resolveDependencies(id, versionId, idEntry->mModuleGroup, false, resolving, loadList))
        return false;
    // Checked for all entries before the first load, so a version conflict in a late dependency
    // does not leave earlier ones loaded.
    for (const LoadListEntry& entry : loadList)
        if (const LoadListEntry* loaded = findLoaded(entry.getModuleId());
            loaded && loaded->mDefinition != entry.mDefinition)
        {
            Con::warnLine(
                "Module Manager: Cannot load explicit module Id '%s' at version Id '%d' as the module Id is "
                "already loaded but at version Id '%d'.",
                entry.getModuleId().c_str(), asSigned(entry.getVersionId()),
                asSigned(loaded->getVersionId()));
            return false;
        }

    if (mEchoInfo)
    {
        Con::printLine(
            "Module Manager: Explicit load of module Id '%s' at version Id '%d' and its dependencies is "
            "comprised of the following '%d' module(s):",
            id.c_str(), asSigned(versionId), static_cast<std::int32_t>(loadList.size()));
        for (const LoadListEntry& entry : loadList)
            Con::printLine("> module Id '%s' at version Id '%d'", entry.getModuleId().c_str(),
                           asSigned(entry.getVersionId()));
    }

    std::int32_t loadedCount = 0;
    for (const LoadListEntry& entry : loadList)
    {
        if (isModuleLoaded(entry.getModuleId()))
        {
            entry.mDefinition->increaseLoadCount();
            continue;
        }
        // The null group selects the explicit branch in loadModule, and the Id and version as
        // requested go along for the script variables.
        if (!loadModule(entry, InternedString(), id, versionId))
            return false;
        ++loadedCount;
    }

    if (mEchoInfo)
    {
        printSeparator();
        Con::printLine("Module Manager: Finish loading '%d' explicit module(s).", loadedCount);
        printSeparator();
    }
    return true;
}

// ---------------------------------------------------------------------------
// Unloading

bool ModuleManager::unloadModule(ModuleDefinition* definition, InternedString group)
{
    // Reverses loadModule once the load count has reached zero. The order matters: listeners hear
    // PreUnload while the module is still intact, the destroy function runs while its scope set
    // and path expando exist, and PostUnload comes when all are gone. False means the manager or
    // the definition was deleted.
    const InternedString moduleId = definition->getModuleId();
    // The scripts run here may delete the manager or the definition.
    const SimObjectPtr<ModuleManager> self(this);
    const SimObjectPtr<ModuleDefinition> unloading(definition);
    const auto gone = [&] { return self.isNull() || unloading.isNull(); };
    if (mEchoInfo)
    {
        printSeparator();
        if (group.isNull())
            Con::printLine("Module Manager: Unload explicit module Id '%s' at version Id '%d'.",
                           moduleId.c_str(), asSigned(definition->getVersionId()));
        else
            Con::printLine(
                "Module Manager: Unload group '%s' with module Id '%s' at version Id '%d' in group '%s'.",
                group.c_str(), moduleId.c_str(), asSigned(definition->getVersionId()),
                definition->getModuleGroup().c_str());
    }

    if (!notifyListeners(Notification::PreUnload, definition) || gone())
        return false;
    // Taken off the list before the destroy function runs, so code called from there finds the
    // module no longer loaded.
    removeLoaded(moduleId);

    // Other code may have deleted the scope set while the module was loaded:
    // it is then looked up by id and found missing, never used.
    if (auto* scopeSet = dynamic_cast<SimSet*>(Sim::lookupObjectById(definition->getScopeSet())))
    {
        callModuleMethod(scopeSet, definition->getDestroyFunction());
        if (gone())
            return false;
        // The destroy function may itself have deleted the set.
        if (auto* stillThere = dynamic_cast<SimSet*>(Sim::lookupObjectById(definition->getScopeSet())))
        {
            // Whatever the module placed in its scope set is deleted with it; the set has to be
            // emptied first, while it still exists.
            stillThere->deleteAllObjects();
            stillThere->deleteObject();
        }
    }
    definition->setScopeSet(0);

    Con::removePathExpando(moduleId.c_str());
    return notifyListeners(Notification::PostUnload, definition);
}

bool ModuleManager::unloadGroup(const char* moduleGroup)
{
    const InternedString group = internModuleName(moduleGroup);
    if (mEchoInfo)
    {
        printSeparator();
        Con::printLine("Module Manager: Unloading group '%s':", group.c_str());
    }
    if (!isGroupLoaded(group))
    {
        Con::warnLine("Module Manager: Cannot unload group '%s' as it is not loaded.", group.c_str());
        return false;
    }
    // The list is worked out again from the current definitions, not remembered from the load.
    // That is why entries which are not loaded must be tolerated below.
    LoadList loadList;
    switch (resolveGroupChange(group, false, loadList))
    {
    case GroupChange::Empty:
        return true;
    case GroupChange::Refused:
        return false;
    case GroupChange::Ready:
        break;
    }

    // The search cannot fail here, since isGroupLoaded found the group above. The last group fills
    // the gap, so the order of mLoadedGroups is not kept.
    const auto position = std::find(mLoadedGroups.begin(), mLoadedGroups.end(), group);
    *position = mLoadedGroups.back();
    mLoadedGroups.pop_back();

    std::int32_t unloadedCount = 0;
    // Walked backwards so that dependents go before what they depend on: a list of D, B, A is
    // unloaded as A, B, D.
    for (auto entry = loadList.rbegin(); entry != loadList.rend(); ++entry)
    {
        // Looked up anew for each entry, because unloadModule changes mLoadedModules and earlier
        // pointers into it may no longer be valid.
        LoadListEntry* loaded = findLoaded(entry->getModuleId());
        if (!loaded)
        {
            if (mEchoInfo)
                Con::printLine(
                    "Module Manager: Unloading group '%s' but could not unload module Id '%s' at version "
                    "Id '%d'.",
                    group.c_str(), entry->getModuleId().c_str(), asSigned(entry->getVersionId()));
            continue;
        }
        ModuleDefinition* definition = loaded->mDefinition;
        definition->reduceLoadCount();
        // Another group or explicit load still uses the module, so it stays loaded with the
        // lowered count.
        if (definition->getLoadCount() > 0)
            continue;
        if (!unloadModule(definition, group))
            return false;
        ++unloadedCount;
    }

    if (mEchoInfo)
    {
        printSeparator();
        Con::printLine("Module Manager: Finish unloading '%d' module(s) for group '%s'.", unloadedCount,
                       group.c_str());
        printSeparator();
    }
    return true;
}

bool ModuleManager::unloadExplicit(const char* moduleId)
{
    const InternedString id = internModuleName(moduleId);
    ModuleIdEntry* idEntry = lookupModuleIdEntry(id);
    if (!idEntry)
    {
        Con::warnLine("Module Manager: Cannot unload explicit module Id '%s' as it does not exist.",
                      id.c_str());
        return false;
    }
    const LoadListEntry* loadedRoot = findLoaded(id);
    if (!loadedRoot)
    {
        Con::warnLine("Module Manager: Cannot unload explicit module Id '%s' as it is not loaded.",
                      id.c_str());
        return false;
    }
    if (mEchoInfo)
    {
        printSeparator();
        Con::printLine("Module Manager: Unloading explicit module Id '%s':", id.c_str());
    }

    LoadList resolving;
    LoadList loadList;
    // Resolves from the version that is loaded, not from 0. With version 0, a different first
    // definition in the Id entry could be chosen and then be refused as a mismatch below.
    if (!resolveDependencies(id, loadedRoot->getVersionId(), idEntry->mModuleGroup, false, resolving,
                             loadList))
        return false;
    for (const LoadListEntry& entry : loadList)
        if (const LoadListEntry* loaded = findLoaded(entry.getModuleId());
            loaded && loaded->mDefinition != entry.mDefinition)
        {
            Con::warnLine(
                "Module Manager: Cannot unload explicit module Id '%s' at version Id '%d' as the module Id "
                "is loaded but at version Id '%d'.",
                entry.getModuleId().c_str(), asSigned(entry.getVersionId()),
                asSigned(loaded->getVersionId()));
            return false;
        }

    std::int32_t unloadedCount = 0;
    // Dependencies lose one count along with the root, matching what loadExplicit added, and go in
    // reverse order so that the root comes first.
    for (auto entry = loadList.rbegin(); entry != loadList.rend(); ++entry)
    {
        LoadListEntry* loaded = findLoaded(entry->getModuleId());
        if (!loaded)
        {
            if (mEchoInfo)
                Con::printLine(
                    "Module Manager: Unloading explicit module Id '%s' at version Id '%d' but ignoring as "
                    "it is not loaded.",
                    entry->getModuleId().c_str(), asSigned(entry->getVersionId()));
            continue;
        }
        ModuleDefinition* definition = loaded->mDefinition;
        // The version check above ensures that this is the same definition the list resolved to,
        // so the count belongs to the right version.
        definition->reduceLoadCount();
        if (definition->getLoadCount() > 0)
            continue;
        if (!unloadModule(definition, InternedString()))
            return false;
        ++unloadedCount;
    }

    if (mEchoInfo)
    {
        printSeparator();
        Con::printLine("Module Manager: Finish unloading '%d' explicit module(s).", unloadedCount);
        printSeparator();
    }
    return true;
}

// ---------------------------------------------------------------------------
// Listeners

bool ModuleManager::notifyListeners(Notification notification, ModuleDefinition* definition)
{
    // Indexed by the value of the notification, so the names must stay in the order of the
    // Notification enumerators.
    static const char* const kCallbackNames[] = {"onModulePreLoad", "onModulePostLoad", "onModulePreUnload",
                                                 "onModulePostUnload"};
    const char* name = kCallbackNames[static_cast<int>(notification)];
    // A listener may leave the set from its own callback, or delete another
    // listener, the definition or the manager: walk weak copies.
    const SimObjectPtr<ModuleManager> self(this);
    const SimObjectPtr<ModuleDefinition> notified(definition);
    // The walk uses a snapshot: a listener added during it is not told of this event, and one that
    // leaves the set but still exists is told.
    std::vector<SimObjectPtr<SimObject>> listeners(mListeners->begin(), mListeners->end());
    for (const SimObjectPtr<SimObject>& weakListener : listeners)
    {
        if (self.isNull() || notified.isNull())
            return false;
        SimObject* listener = weakListener;
        if (!listener)
            continue;
        // An object can receive both forms: first the C++ callback if it implements
        // ModuleCallbacks, then the script method of the same event if it has one.
        if (auto* callbacks = dynamic_cast<ModuleCallbacks*>(listener))
        {
            switch (notification)
            {
            case Notification::PreLoad:
                callbacks->onModulePreLoad(definition);
                break;
            case Notification::PostLoad:
                callbacks->onModulePostLoad(definition);
                break;
            case Notification::PreUnload:
                callbacks->onModulePreUnload(definition);
                break;
            case Notification::PostUnload:
                callbacks->onModulePostUnload(definition);
                break;
            }
        }
        // The C++ callback may have deleted any of the three, so they are checked again before the
        // script call. If the manager or definition is gone, the check at the top of the loop or
        // the final return reports it.
        if (weakListener.isNull() || self.isNull() || notified.isNull())
            continue;
        // Scripts get the definition's id as text and can look the object up from it.
        if (listener->isMethod(name))
            ScriptCallbackCall(listener, StringTable::get().insert(name))
                .invokeWithText(definition->getIdString());
    }
    // Repeated after the loop, because the last listener may have deleted the manager or the
    // definition. Deleted listeners do not make the result false.
    return !self.isNull() && !notified.isNull();
}
