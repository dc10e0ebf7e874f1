// AssetManager: the catalogue of the assets that loaded modules declare. It
// parses each declaration file with a visitor (no object is made) and keeps
// one AssetDefinition per asset, with its dependencies and loose files; it
// acquires, loads, releases and unloads the asset objects on demand and can
// adopt unowned asset objects as private assets.
//
// Contract: the manager owns its definitions and every loaded asset object.
// Removing an asset (directly or by unloading its module) deletes its loaded
// object whatever its acquisitions; holders see it go through the object's
// deletion notice or a weak reference. Failures are console warnings and
// null, false or empty results; progress lines are printed only with
// EchoInfo. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "assets/assetDefinition.h"
#include "assets/assetIdTable.h"
#include "assets/assetTagsManifest.h"
#include "console/sim/simObject.h"
#include "core/util/str.h"
#include "module/moduleManager.h"

class AssetBase;
class AssetPtrBase;
class AssetQuery;
class ModuleDefinition;
class Vrix;

/// Told when the asset a subscribed pointer names, or an asset it depends
/// on, is refreshed.
class AssetPtrCallback
{
public:
    virtual ~AssetPtrCallback() = default;
    virtual void onAssetRefreshed(AssetPtrBase* assetPtr) = 0;
};

class AssetManager : public SimObject, public ModuleCallbacks
{
public:
    static ConcreteClassRep<AssetManager> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// SimObject's fields, then EchoInfo and IgnoreAutoUnload.
    static void registerFields();

    AssetManager();
    ~AssetManager() override;
    AssetManager(const AssetManager&) = delete;
    AssetManager& operator=(const AssetManager&) = delete;

    bool onAdd() override;
    void onRemove() override;
    void onDeleteNotify(SimObject* object) override;

    bool getEchoInfo() const { return mEchoInfo; }
    void setEchoInfo(bool echo) { mEchoInfo = echo; }
    bool getIgnoreAutoUnload() const { return mIgnoreAutoUnload; }
    void setIgnoreAutoUnload(bool ignore) { mIgnoreAutoUnload = ignore; }

    // ---- Declared assets and definitions -----------------------------------

    /// The definition of the id (interned first), or null; no message.
    AssetDefinition* lookupDefinition(const char* assetId) const;
    /// Scans every DeclaredAssets folder of the module; false when the module
    /// already has assets.
    bool addModuleDeclaredAssets(ModuleDefinition* moduleDefinition);
    /// Adds the asset of one declaration file.
    bool addDeclaredAsset(ModuleDefinition* moduleDefinition, const char* assetFilePath);
    bool removeDeclaredAssets(ModuleDefinition* moduleDefinition);
    /// Deletes the definition and, when loaded, the asset object.
    bool removeDeclaredAsset(const char* assetId);
    bool scanDeclaredAssets(const char* path, const char* extension, bool recurse,
                            ModuleDefinition* moduleDefinition);
    /// Rebuilds the referenced-asset catalogue from the module's ReferencedAssets folders.
    bool compileReferencedAssets(ModuleDefinition* moduleDefinition);
    bool scanReferencedAssets(const char* path, const char* extension, bool recurse);
    void recordReferencedAsset(const char* assetId, const char* filePath);

    /// Every declared asset id.
    std::vector<InternedString> declaredAssetIds() const;
    /// The ids the asset depends on, newest first.
    std::vector<InternedString> dependenciesOf(const char* assetId) const;
    /// The files that reference the asset.
    std::vector<InternedString> referencingFilesOf(const char* assetId) const;

    // ---- Acquisition, loading and release ----------------------------------

    /// The asset object, loaded on first use; null on failure. isRequired
    /// checks the class the caller needs before anything is counted.
    AssetBase* acquireAsset(const char* assetId, bool (*isRequired)(AssetBase*) = nullptr);
    /// The asset object as class T; null when it is not one.
    template <class T>
    T* acquireAsset(const char* assetId);
    bool releaseAsset(const char* assetId);
    /// Deletes the asset object and counts the unload.
    void unloadAsset(AssetDefinition* definition);
    /// Unloads every loaded, idle asset that is not private.
    void purgeAssets();
    /// Adopts an unowned asset object as a private asset; its id, or the empty text.
    InternedString addPrivateAsset(AssetBase* assetObject);

    // ---- Renaming, deleting, refreshing and tags ------------------------------

    bool isDeclaredAsset(const char* assetId) const { return lookupDefinition(assetId) != nullptr; }
    /// Renames the asset in its declaration file and the catalogue; the
    /// files that refer to it keep the old id until renameReferencedAsset.
    bool renameDeclaredAsset(const char* assetIdFrom, const char* assetIdTo);
    bool renameReferencedAsset(const char* assetIdFrom, const char* assetIdTo);
    /// Deletes the asset's files and references, with its dependants on
    /// request. Only loose files inside the declaring module's folder are
    /// deleted; false when any file stayed on disk.
    bool deleteAsset(const char* assetId, bool deleteLooseFiles, bool deleteDependencies);
    /// Writes a loaded asset back to its file and re-reads its dependencies,
    /// then refreshes its dependants. False when it is not declared or its
    /// file could not be written or parsed.
    bool refreshAsset(const char* assetId);
    void refreshAllAssets(bool includeUnloaded);
    bool loadAssetTags(ModuleDefinition* moduleDefinition);
    bool saveAssetTags();
    bool restoreAssetTags();
    /// The loaded tags manifest, or null.
    AssetTagsManifest* getAssetTags() const { return mTagsManifest.getPointer(); }
    void updateReferencingFiles(const char* assetIdFrom, const char* assetIdTo);
    void removeAssetReferences(const char* assetId);
    /// Subscribes the pointer to refreshes (a second call replaces its
    /// callback); the pointer must unsubscribe before it goes.
    void registerAssetPtrRefreshNotify(AssetPtrBase* assetPtr, AssetPtrCallback* callback);
    void unregisterAssetPtrRefreshNotify(AssetPtrBase* assetPtr);
    void renameDependencies(const char* assetIdFrom, const char* assetIdTo);
    void removeDependencies(const char* assetId);

    // ---- Queries ---------------------------------------------------------------

    std::int32_t findAllAssets(AssetQuery* query, bool ignoreInternal, bool ignorePrivate) const;
    std::int32_t findAssetName(AssetQuery* query, const char* assetName, bool partialName) const;
    std::int32_t findAssetCategory(AssetQuery* query, const char* category, bool asSource) const;
    std::int32_t findAssetAutoUnload(AssetQuery* query, bool autoUnload, bool asSource) const;
    std::int32_t findAssetInternal(AssetQuery* query, bool internal, bool asSource) const;
    /// Tests the internal flag, exactly as findAssetInternal.
    std::int32_t findAssetPrivate(AssetQuery* query, bool internal, bool asSource) const;
    std::int32_t findAssetType(AssetQuery* query, const char* assetType, bool asSource) const;
    std::int32_t findAssetDependsOn(AssetQuery* query, const char* assetId) const;
    std::int32_t findAssetIsDependedOn(AssetQuery* query, const char* assetId) const;
    std::int32_t findInvalidAssetReferences(AssetQuery* query) const;
    std::int32_t findTaggedAssets(AssetQuery* query, const char* tagNames, bool asSource) const;
    std::int32_t findAssetLooseFile(AssetQuery* query, const char* looseFile, bool asSource) const;
    bool isReferencedAsset(const char* assetId) const;
    /// The folder of the declaration file; the empty text when unknown.
    String getAssetPath(const char* assetId) const;
    /// The module definition's id text; empty for private or unknown assets.
    String getAssetModule(const char* assetId) const;
    bool hasReferencedAssets() const { return !mReferencedAssets.empty(); }
    bool hasDeclaredAssets() const { return !mDeclaredAssets.empty(); }
    void dumpDeclaredAssets() const;

    std::uint32_t getLoadedInternalCount() const { return mLoadedInternalCount; }
    std::uint32_t getLoadedExternalCount() const { return mLoadedExternalCount; }
    std::uint32_t getLoadedPrivateCount() const { return mLoadedPrivateCount; }
    std::uint32_t getMaxLoadedInternalCount() const { return mMaxLoadedInternalCount; }
    std::uint32_t getMaxLoadedExternalCount() const { return mMaxLoadedExternalCount; }
    std::uint32_t getMaxLoadedPrivateCount() const { return mMaxLoadedPrivateCount; }
    std::uint32_t getAcquiredReferenceCount() const { return mAcquiredReferenceCount; }

    /// Acquisition counting of owned asset objects.
    void countAcquisition() { ++mAcquiredReferenceCount; }
    void countRelease()
    {
        if (mAcquiredReferenceCount > 0)
            --mAcquiredReferenceCount;
    }

    // ---- Module notifications ------------------------------------------------

    void onModulePreLoad(ModuleDefinition* moduleDefinition) override;
    void onModulePostLoad(ModuleDefinition*) override {}
    void onModulePreUnload(ModuleDefinition* moduleDefinition) override;
    void onModulePostUnload(ModuleDefinition* moduleDefinition) override;

private:
    using IdMultimap = AssetIdTable<InternedString, true>;
    using VisitedSet = std::unordered_set<const char*>;

    bool deleteAsset(const char* assetId, bool deleteLooseFiles, bool deleteDependencies,
                     VisitedSet& visited);
    bool refreshAsset(const char* assetId, VisitedSet& visited);
    void notifyRefresh(InternedString assetId);
    /// Whether path, with "." and ".." resolved, lies inside the module's
    /// folder (or is the folder itself, when folderItself) with no link on
    /// the way, so that scanning or deleting it cannot reach anything
    /// outside. A folder path that is itself a link is refused too; a file
    /// may be a link, which deleting removes.
    static bool isInModuleFolder(const ModuleDefinition* module, const char* path, bool folderItself);
    /// Deletes the loaded manifest and forgets its module.
    void dropAssetTags();
    /// The module the manifest belongs to; its deletion is watched.
    void setTagsModule(ModuleDefinition* moduleDefinition);
    /// The ids declared assets match by test, appended or narrowed as source;
    /// narrowing keeps an id as often as the list held it unless told to
    /// drop repeats.
    template <class Test>
    std::int32_t findMatching(AssetQuery* query, bool asSource, Test test, bool dropRepeats = false) const;

    /// Deletes a loaded asset object without counting anything.
    void deleteAssetObject(AssetDefinition* definition);
    /// Reads the declaration file into an asset object; null when it holds none.
    AssetBase* readAssetObject(AssetDefinition* definition);
    static void eraseEntry(IdMultimap& map, InternedString key, InternedString value);
    void printSeparator() const;
    static void raiseMark(std::uint32_t& count, std::uint32_t& mark);

    /// Owns its definitions.
    AssetIdTable<AssetDefinition*, false> mDeclaredAssets;
    IdMultimap mReferencedAssets;
    IdMultimap mAssetDependsOn;
    IdMultimap mAssetIsDependedOn;
    /// Refresh subscriptions in the order they were made.
    std::vector<std::pair<AssetPtrBase*, AssetPtrCallback*>> mRefreshNotifications;
    bool mEchoInfo = false;
    bool mIgnoreAutoUnload = false;
    std::uint32_t mLoadedInternalCount = 0;
    std::uint32_t mLoadedExternalCount = 0;
    std::uint32_t mLoadedPrivateCount = 0;
    std::uint32_t mAcquiredReferenceCount = 0;
    std::uint32_t mMaxLoadedInternalCount = 0;
    std::uint32_t mMaxLoadedExternalCount = 0;
    std::uint32_t mMaxLoadedPrivateCount = 0;
    std::unique_ptr<Vrix> mPersistence;
    WeakRefPtr<AssetTagsManifest> mTagsManifest;
    ModuleDefinition* mTagsModule = nullptr;
    /// Whether mPersistence is in the middle of a read.
    bool mReading = false;
};

template <class T>
T* AssetManager::acquireAsset(const char* assetId)
{
    return static_cast<T*>(
        acquireAsset(assetId, [](AssetBase* asset) { return dynamic_cast<T*>(asset) != nullptr; }));
}
