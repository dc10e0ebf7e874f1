// AssetDefinition: the asset manager's record of one declared asset: where it
// is declared, its identity and settings, and its load bookkeeping. An asset
// object that no manager owns keeps a record of its own with the defaults.
#pragma once

#include <cstdint>

#include "core/strings/stringTable.h"
#include "core/util/tVector.h"

class AssetBase;
class ModuleDefinition;

class AssetDefinition
{
public:
    AssetDefinition() { reset(); }
    AssetDefinition(const AssetDefinition&) = default;
    AssetDefinition& operator=(const AssetDefinition&) = default;
    virtual ~AssetDefinition() = default;

    /// Every member back to its default; the loose files emptied.
    virtual void reset()
    {
        const InternedString empty = StringTable::get().getEmptyName();
        mModuleDefinition = nullptr;
        mAssetObject = nullptr;
        mAssetFilePath = empty;
        mAssetId = empty;
        mLoadedCount = 0;
        mUnloadedCount = 0;
        mRefreshEnabled = true;
        mLooseFiles.clear();
        mAssetName = empty;
        mAssetDescription = empty;
        mAssetAutoUnload = true;
        mAssetInternal = false;
        mAssetPrivate = false;
        mLoading = false;
        mAssetType = empty;
        mAssetCategory = empty;
    }

    /// Null for private assets; not owned.
    ModuleDefinition* mModuleDefinition;
    /// Null while the asset is not loaded.
    AssetBase* mAssetObject;
    InternedString mAssetFilePath;
    InternedString mAssetId;
    std::uint32_t mLoadedCount;
    std::uint32_t mUnloadedCount;
    bool mRefreshEnabled;
    /// Full paths in declaration order, repeats kept.
    Vector<InternedString> mLooseFiles;
    InternedString mAssetName;
    InternedString mAssetDescription;
    bool mAssetAutoUnload;
    bool mAssetInternal;
    bool mAssetPrivate;
    /// Set while the asset object is read: the guard against cyclic acquisition.
    bool mLoading;
    /// The class name of the declaration's root object.
    InternedString mAssetType;
    InternedString mAssetCategory;
};
