// ModuleManager: the database of modules. It finds module definition files
// below a folder, registers each valid definition under its module id and
// version, and loads and unloads modules and module groups in dependency
// order, running each module's script file and its create and destroy
// functions and telling its listeners.
//
// Contract: a registered definition is owned by its manager and locked; it
// leaves the database only through removeDefinition or clearRegistry (or,
// with a warning, when something else deletes it). Resolution failures and
// version conflicts are found before anything loads or unloads. Failures are
// console warnings and false or empty results; progress lines are printed
// only with EchoInfo. Main thread only: module scripts reached from another
// thread run on the main thread while the caller waits.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "console/sim/simObject.h"
#include "core/strings/stringTable.h"
#include "core/util/str.h"
#include "module/moduleDefinition.h"

class SimSet;
class Vrix;

/// The load and unload notifications a listener may take natively (beside
/// the script callbacks of the same names). Slot order is fixed.
class ModuleCallbacks
{
public:
    virtual ~ModuleCallbacks() = default;
    /// The module is marked loaded and its scope set exists; its script has not run.
    virtual void onModulePreLoad(ModuleDefinition*) {}
    /// After the script file and the create function.
    virtual void onModulePostLoad(ModuleDefinition*) {}
    /// Before the module is marked unloaded and its destroy function runs.
    virtual void onModulePreUnload(ModuleDefinition*) {}
    /// After the scope set and the path expando are gone.
    virtual void onModulePostUnload(ModuleDefinition*) {}
};

class ModuleManager : public SimObject
{
public:
    static constexpr std::uint32_t MaxExtensionLength = 255;

    /// Every registered definition of one module id, highest version first.
    struct ModuleIdEntry
    {
        InternedString mModuleId;
        InternedString mModuleGroup;
        InternedString mModuleType;
        std::vector<ModuleDefinition*> mDefinitions;
    };

    /// One module of a load list; pinned when a dependency named its version exactly.
    struct LoadListEntry
    {
        ModuleDefinition* mDefinition = nullptr;
        bool mVersionPinned = false;
        InternedString getModuleId() const { return mDefinition->getModuleId(); }
        std::uint32_t getVersionId() const { return mDefinition->getVersionId(); }
    };
    using LoadList = std::vector<LoadListEntry>;

    static ConcreteClassRep<ModuleManager> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// SimObject's fields, then EnforceDependencies and EchoInfo.
    static void registerFields();

    ModuleManager();
    ~ModuleManager() override;

    bool onAdd() override;
    void onRemove() override;
    void onDeleteNotify(SimObject* object) override;

    bool getEnforceDependencies() const { return mEnforceDependencies; }
    void setEnforceDependencies(bool enforce) { mEnforceDependencies = enforce; }
    bool getEchoInfo() const { return mEchoInfo; }
    void setEchoInfo(bool echo) { mEchoInfo = echo; }

    // ---- Registry and scanning ------------------------------------------------

    /// The file-name ending that marks a definition file; false (with a
    /// warning) for one that starts with '.' or exceeds 255 characters.
    bool setModuleExtension(const char* extension);
    const char* getModuleExtension() const { return mModuleExtension.c_str(); }
    /// Registers every definition file in the folder (and, unless rootOnly,
    /// below it); false when the folders cannot be listed.
    bool scanModules(const char* path, bool rootOnly = false);
    bool registerDefinitionFile(const char* modulePath, const char* fileName);
    bool unregisterModule(const char* moduleId, std::uint32_t versionId);
    /// Deletes a definition this manager holds that is not loaded.
    bool removeDefinition(ModuleDefinition* definition);
    /// Null (with a warning for the empty id) when the id is unknown.
    ModuleIdEntry* lookupModuleIdEntry(InternedString moduleId);
    /// The definition at exactly that version; version 0 never matches.
    ModuleDefinition* lookupModule(const char* moduleId, std::uint32_t versionId);
    /// The object id text, or the empty text.
    String findModule(const char* moduleId, std::uint32_t versionId);
    /// Object ids each followed by a blank; the empty text when none.
    String findModules(bool loadedOnly);
    String findTypes(const char* moduleType, bool loadedOnly);
    void addNotifications(const char* listener);
    void removeNotifications(const char* listener);
    /// Unloads everything, then deletes every definition. Always ends.
    void clearRegistry();
    /// Every registered definition, in registry order.
    std::vector<ModuleDefinition*> allDefinitions() const;

    // ---- Loading and unloading --------------------------------------------------

    bool loadGroup(const char* moduleGroup);
    bool unloadGroup(const char* moduleGroup);
    /// Version 0 loads the highest registered version.
    bool loadExplicit(const char* moduleId, std::uint32_t versionId);
    bool unloadExplicit(const char* moduleId);
    /// Appends the module and, first, what it depends on to loadList.
    bool resolveDependencies(InternedString moduleId, std::uint32_t versionId, InternedString moduleGroup,
                             bool synchronizedOnly, LoadList& resolving, LoadList& loadList);
    bool isModuleLoaded(InternedString moduleId) const { return findLoaded(moduleId) != nullptr; }
    bool isGroupLoaded(InternedString moduleGroup) const;

    // ---- Copying, synchronising and merging module folders ----------------------

    /// Copies the module's folder under a new id and rewrites the id in the
    /// copied Vrix files; the new definition file's path, or the empty text.
    InternedString copyModule(ModuleDefinition* source, const char* targetModuleId, const char* targetPath,
                              bool useVersionPathing);
    /// Brings the synchronised dependencies of the module into the folder.
    bool synchronizeDependencies(ModuleDefinition* root, const char* targetDependencyPath);
    /// Whether "module.merge" lies beside the executable.
    static bool isModuleMergeAvailable();
    /// False when a module of the path is registered here at its version or
    /// belongs to a loaded group.
    bool canMergeModules(const char* mergeSourcePath);
    /// Copies the modules named by "module.merge" into the target folder.
    bool mergeModules(const char* mergeTargetPath, bool removeMergeDefinition, bool registerNewModules);
    /// The executable's folder joined with "module.merge".
    static InternedString mergeDefinitionFilePath();

private:
    enum class Notification
    {
        PreLoad,
        PostLoad,
        PreUnload,
        PostUnload,
    };

    /// Tells every listener; false when a listener deleted the manager or
    /// the definition (nothing may touch them then).
    [[nodiscard]] bool notifyListeners(Notification notification, ModuleDefinition* definition);
    /// Forgets a definition: from its entry (and the entry when emptied) and the loaded list.
    void forgetDefinition(ModuleDefinition* definition);
    const LoadListEntry* findLoaded(InternedString moduleId) const;
    LoadListEntry* findLoaded(InternedString moduleId);
    void removeLoaded(InternedString moduleId);
    /// True when the group's modules resolve without a version conflict.
    bool resolveGroup(InternedString moduleGroup, LoadList& loadList);
    enum class GroupChange
    {
        Empty,   ///< the group has no members: nothing to do
        Refused, ///< resolution failed or a member is loaded at another version (warned)
        Ready,
    };
    /// The load list of a group about to be loaded or unloaded.
    GroupChange resolveGroupChange(InternedString group, bool loading, LoadList& loadList);
    /// Loads one module of a load list; group null for an explicit load.
    /// False when a script it ran deleted the manager or the definition.
    [[nodiscard]] bool loadModule(const LoadListEntry& entry, InternedString group, InternedString explicitId,
                                  std::uint32_t explicitVersion);
    /// As loadModule, for unloading.
    [[nodiscard]] bool unloadModule(ModuleDefinition* definition, InternedString group);
    /// Runs "exec" on the module's script; true when it reported success.
    bool executeModuleScript(ModuleDefinition* definition);
    void printSeparator() const;
    String formatIdList(const std::vector<ModuleDefinition*>& definitions, const char* origin) const;

    bool mEnforceDependencies = true;
    bool mEchoInfo = true;
    String mModuleExtension;
    std::unique_ptr<Vrix> mPersistence;
    SimSet* mListeners = nullptr;
    /// Registry order is the order of first registration.
    std::vector<std::unique_ptr<ModuleIdEntry>> mModuleIds;
    std::unordered_map<const char*, ModuleIdEntry*> mModuleIdIndex;
    std::unordered_map<const char*, std::vector<InternedString>> mGroupMembers;
    std::vector<InternedString> mLoadedGroups;
    std::vector<LoadListEntry> mLoadedModules;
};
