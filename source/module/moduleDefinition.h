// ModuleDefinition: the record of one module as its definition file
// ("module.vrix") describes it: identity, flags, texts, dependencies, the
// script file and the create and destroy functions, plus the paths and load
// bookkeeping its module manager fills in once it registers the module.
//
// Contract: every text member is interned without regard to case, so module
// ids compare by pointer. Once locked (by the registering manager) field sets
// are dropped with the warning "Ignoring changes for locked module
// definition."; the read-only fields refuse every set silently. Failures are
// console warnings and false or empty results. Main thread only.
#pragma once

#include <cstdint>

#include "console/sim/simSet.h"
#include "core/strings/stringTable.h"
#include "core/util/str.h"
#include "core/util/tVector.h"

class AssetDefinition;
class ModuleManager;

class ModuleDefinition : public SimSet
{
public:
    /// One module this module depends on; version 0 means any version.
    struct ModuleDependency
    {
        InternedString mModuleId = StringTable::get().getEmptyName();
        std::uint32_t mVersionId = 0;
    };
    using DependencyList = Vector<ModuleDependency>;

    static ConcreteClassRep<ModuleDefinition> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// SimSet's fields, then the definition's own.
    static void registerFields();

    ModuleDefinition();
    ~ModuleDefinition() override;

    // ---- Identity, flags and texts (setters honour the lock) -----------------

    void setModuleId(const char* id);
    InternedString getModuleId() const { return mModuleId; }
    void setVersionId(std::uint32_t versionId);
    std::uint32_t getVersionId() const { return mVersionId; }
    void setBuildId(std::uint32_t buildId);
    std::uint32_t getBuildId() const { return mBuildId; }
    void setEnabled(bool enabled);
    bool getEnabled() const { return mEnabled; }
    void setSynchronized(bool synchronized);
    bool getSynchronized() const { return mSynchronized; }
    void setDeprecated(bool deprecated);
    bool getDeprecated() const { return mDeprecated; }
    void setCriticalMerge(bool critical);
    bool getCriticalMerge() const { return mCriticalMerge; }
    void setModuleDescription(const char* text);
    InternedString getModuleDescription() const { return mDescription; }
    void setAuthor(const char* text);
    InternedString getAuthor() const { return mAuthor; }
    void setModuleGroup(const char* text);
    InternedString getModuleGroup() const { return mGroup; }
    void setModuleType(const char* text);
    InternedString getModuleType() const { return mType; }
    void setScriptFile(const char* text);
    InternedString getScriptFile() const { return mScriptFile; }
    void setCreateFunction(const char* text);
    InternedString getCreateFunction() const { return mCreateFunction; }
    void setDestroyFunction(const char* text);
    InternedString getDestroyFunction() const { return mDestroyFunction; }
    void setAssetTagsManifest(const char* text);
    InternedString getAssetTagsManifest() const { return mAssetTagsManifest; }

    // ---- Paths and signature: filled by the manager before it locks ----------

    void setModulePath(const char* path);
    InternedString getModulePath() const { return mModulePath; }
    void setModuleFile(const char* file);
    InternedString getModuleFile() const { return mModuleFile; }
    void setModuleFilePath(const char* path);
    InternedString getModuleFilePath() const { return mModuleFilePath; }
    void setModuleScriptFilePath(const char* path);
    InternedString getModuleScriptFilePath() const { return mModuleScriptFilePath; }
    void setSignature(const char* signature);
    InternedString getSignature() const { return mSignature; }

    // ---- Dependencies ---------------------------------------------------------

    const DependencyList& getDependencies() const { return mDependencies; }
    /// Replaces the whole list unless locked.
    void setDependencies(const DependencyList& dependencies);
    std::uint32_t getDependencyCount() const { return mDependencies.size(); }
    /// Copies the element; false with the out-of-range warning.
    bool getDependency(std::uint32_t index, ModuleDependency& out) const;
    /// False with a warning when the id (without case) is already a dependency.
    bool addDependency(const char* moduleId, std::uint32_t versionId);
    /// Removes the first dependency of that id; false with a warning when none.
    bool removeDependency(const char* moduleId);

    /// "A=2,B=*": ids and versions ("*" for any), nothing else.
    String dependenciesText() const;
    /// Units split at ',', each "<id>=<version>"; a trailing comma ends the list.
    static DependencyList parseDependencies(const char* text);

    // ---- Manager bookkeeping (unchecked) ----------------------------------------

    ModuleManager* getModuleManager() const { return mModuleManager; }
    void setModuleManager(ModuleManager* manager) { mModuleManager = manager; }
    std::uint32_t getLoadCount() const { return mLoadCount; }
    void increaseLoadCount() { ++mLoadCount; }
    void reduceLoadCount()
    {
        if (mLoadCount > 0)
            --mLoadCount;
    }
    SimObjectId getScopeSet() const { return mScopeSet; }
    void setScopeSet(SimObjectId id) { mScopeSet = id; }
    bool isModuleLocked() const { return mModuleLocked; }
    void setModuleLocked(bool locked) { mModuleLocked = locked; }
    Vector<AssetDefinition*>& getModuleAssets() { return mModuleAssets; }

    /// "Group" is written even when empty: a definition file names its group.
    bool fieldWriteFilter(InternedString slotName, const char* value) override;

    /// The object text form of SimObject stays available beside this save.
    using SimObject::save;
    /// Writes the definition with its children to ModuleFilePath; false
    /// (with a warning) when it has none.
    bool save();

private:
    /// False, with the lock warning, when locked.
    bool checkUnlocked() const;
    void setInterned(InternedString& member, const char* text);

    template <InternedString ModuleDefinition::*Member>
    static bool setTextField(void* object, const char* index, const char* data);
    template <std::uint32_t ModuleDefinition::*Member>
    static bool setNumberField(void* object, const char* index, const char* data);
    template <bool ModuleDefinition::*Member>
    static bool setFlagField(void* object, const char* index, const char* data);
    static bool setDependenciesField(void* object, const char* index, const char* data);
    static const char* getDependenciesField(void* object, const char* data);
    static bool refuseSet(void* object, const char* index, const char* data);

    InternedString mModuleId;
    std::uint32_t mVersionId = 0;
    std::uint32_t mBuildId = 0;
    bool mEnabled = true;
    bool mSynchronized = false;
    bool mDeprecated = false;
    bool mCriticalMerge = false;
    InternedString mDescription;
    InternedString mAuthor;
    InternedString mGroup;
    InternedString mType;
    DependencyList mDependencies;
    /// The field's storage slot; its text comes from the list.
    InternedString mDependenciesSlot;
    InternedString mScriptFile;
    InternedString mCreateFunction;
    InternedString mDestroyFunction;
    InternedString mAssetTagsManifest;
    Vector<AssetDefinition*> mModuleAssets;
    InternedString mModulePath;
    InternedString mModuleFile;
    InternedString mModuleFilePath;
    InternedString mModuleScriptFilePath;
    InternedString mSignature;
    std::uint32_t mLoadCount = 0;
    SimObjectId mScopeSet = 0;
    bool mModuleLocked = false;
    ModuleManager* mModuleManager = nullptr;
};
