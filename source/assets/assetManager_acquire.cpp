// AssetManager: acquiring, loading, releasing, unloading and purging asset
// objects, and adopting private assets.
#include <cstdio>
#include <memory>

#include "assets/assetBase.h"
#include "assets/assetManager.h"
#include "console/console.h"
#include "persistence/vrix/vrix.h"

namespace
{
/// Private asset numbers are shared by every manager of the program.
std::uint32_t gNextPrivateAssetNumber = 1;
} // namespace

// Only count is ever lowered again, by unloadAsset, so mark keeps the peak. With count 2 and mark
// 3, one load gives 3 and 3, and the next gives 4 and 4.
void AssetManager::raiseMark(std::uint32_t& count, std::uint32_t& mark)
{
    ++count;
    if (count > mark)
        mark = count;
}

void AssetManager::deleteAssetObject(AssetDefinition* definition)
{
    AssetBase* asset = definition->mAssetObject;
    if (!asset)
        return;
    // The pointer is cleared and the notice cancelled before the object goes, so code run by the
    // deletion finds the asset not loaded instead of a dying object, and the manager is not told
    // of a deletion it began itself.
    definition->mAssetObject = nullptr;
    cancelDeletionNotice(asset);
    asset->deleteObject();
}

AssetBase* AssetManager::readAssetObject(AssetDefinition* definition)
{
    // A read that runs while another is under way (an asset acquired from the
    // callbacks of an object being read) needs a Vrix of its own: a Vrix
    // keeps the state of one operation.
    std::unique_ptr<Vrix> nested;
    Vrix* persistence = mPersistence.get();
    if (mReading)
    {
        nested = std::make_unique<Vrix>();
        persistence = nested.get();
    }
    // Only the outermost read clears mReading. If a nested one did, a further read started while
    // the outer one is still running would pick mPersistence and disturb its state.
    const bool outer = !mReading;
    mReading = true;
    SimObject* object = persistence->read(definition->mAssetFilePath.c_str());
    if (outer)
        mReading = false;

    auto* asset = dynamic_cast<AssetBase*>(object);
    // The file may hold an object of some other class. Nothing else receives that object, so it is
    // deleted here and the caller sees the same null as for a failed read.
    if (object && !asset)
        object->deleteObject();
    return asset;
}

AssetBase* AssetManager::acquireAsset(const char* assetId, bool (*isRequired)(AssetBase*))
{
    if (!assetId || *assetId == '\0')
        return nullptr;
    AssetDefinition* definition = lookupDefinition(assetId);
    if (!definition)
    {
        Con::warnLine("Asset Manager: Failed to acquire asset Id '%s' as it does not exist.", assetId);
        return nullptr;
    }
    const char* id = definition->mAssetId.c_str();
    const char* file = definition->mAssetFilePath.c_str();
    // Set only while the asset's file is being read. If reading A acquires B and reading B
    // acquires A, the second request for A stops here with null instead of recursing without end.
    if (definition->mLoading)
    {
        Con::warnLine(
            "Asset Manager: Failed to acquire asset Id '%s' as loading it involves a cyclic dependency on "
            "itself which cannot be resolved.",
            id);
        return nullptr;
    }
    if (mEchoInfo)
    {
        printSeparator();
        Con::printLine("Asset Manager: Started acquiring Asset Id '%s'...", id);
    }

    if (!definition->mAssetObject)
    {
        if (mEchoInfo)
        {
            const std::vector<InternedString> dependencies = dependenciesOf(id);
            if (!dependencies.empty())
            {
                Con::printLine("Asset Manager: > Found dependencies:");
                for (const InternedString dependency : dependencies)
                    Con::printLine("Asset Manager: > Asset Id '%s'", dependency.c_str());
            }
        }
        definition->mLoading = true;
        AssetBase* asset = readAssetObject(definition);
        // The catalogue may have changed during the read: look the record up again.
        definition = lookupDefinition(id);
        // The read can run code that removes this asset. The new object then has no record to own
        // it, so it is deleted and nothing is counted.
        if (!definition)
        {
            if (asset)
                asset->deleteObject();
            return nullptr;
        }
        // Cleared before the result is checked, so a failed read does not block later attempts;
        // the next acquire simply tries the file again.
        definition->mLoading = false;
        if (!asset)
        {
            Con::warnLine(
                "Asset Manager: > Failed to acquire asset Id '%s' as loading the asset file failed to "
                "return the asset or the correct asset type: '%s'.",
                id, file);
            return nullptr;
        }
        definition->mAssetObject = asset;
        notifyOnDeletionOf(asset);
        // unloadAsset does not lower this but raises mUnloadedCount, so load, unload, load leaves
        // 2 and 1. The manager's totals below go up and down instead.
        ++definition->mLoadedCount;
        if (mEchoInfo)
            Con::printLine("Asset Manager: > Loading asset into memory as object Id '%d' from file '%s'.",
                           static_cast<std::int32_t>(asset->getId()), file);
        asset->attachToManager(this, definition);
        if (definition->mAssetInternal)
            raiseMark(mLoadedInternalCount, mMaxLoadedInternalCount);
        else
            raiseMark(mLoadedExternalCount, mMaxLoadedExternalCount);
    }
    else if (definition->mAssetObject->getAcquireCount() == 0 && mEchoInfo)
    {
        Con::printLine("Asset Manager: > Acquiring from idle state.");
    }

    AssetBase* asset = definition->mAssetObject;
    // The check needs a real object, so it comes after loading. On a mismatch the object stays
    // loaded without a new reference, and purgeAssets can unload it once its count is zero.
    if (isRequired && !isRequired(asset))
    {
        Con::warnLine(
            "Asset Manager: > Failed to acquire asset Id '%s' as it was not the required asset type: "
            "'%s'.",
            id, file);
        return nullptr;
    }
    // Each successful acquire adds one reference, whether the object was just read or already
    // loaded, and needs its own releaseAsset.
    asset->addAcquireReference();
    if (mEchoInfo)
    {
        Con::printLine("Asset Manager: > Finished acquiring asset.  Reference count now '%d'.",
                       static_cast<std::int32_t>(asset->getAcquireCount()));
        printSeparator();
    }
    return asset;
}

bool AssetManager::releaseAsset(const char* assetId)
{
    AssetDefinition* definition = lookupDefinition(assetId);
    if (!definition)
    {
        Con::warnLine("Asset Manager: Failed to release asset Id '%s' as it does not exist.",
                      assetId ? assetId : "");
        return false;
    }
    const InternedString id = definition->mAssetId;
    if (!definition->mAssetObject)
    {
        Con::warnLine("Asset Manager: Failed to release asset Id '%s' as it is not acquired.", id.c_str());
        return false;
    }
    if (mEchoInfo)
    {
        printSeparator();
        Con::printLine("Asset Manager: Started releasing Asset Id '%s'...", id.c_str());
    }
    AssetBase* asset = definition->mAssetObject;
    const bool unloadNow = asset->dropAcquireReference();
    bool finishing = false;
    if (!unloadNow)
    {
        if (mEchoInfo)
            Con::printLine("Asset Manager: > Reference count now '%d'.",
                           static_cast<std::int32_t>(asset->getAcquireCount()));
        finishing = true;
    }
    else if (!mIgnoreAutoUnload)
    {
        if (mEchoInfo)
            Con::printLine("Asset Manager: > Unload the asset from memory.");
        // After this call asset is deleted, and for a private asset definition is gone too. Code
        // added below may use only id.
        unloadAsset(definition);
    }
    else if (mEchoInfo)
    {
        // The object stays loaded without references, so the next acquireAsset reuses it and does
        // not read the file; until then purgeAssets may unload it.
        Con::printLine("Asset Manager: > Releasing to idle state.");
    }
    if (finishing && mEchoInfo)
    {
        Con::printLine("Asset Manager: > Finished releasing Asset Id '%s'.", id.c_str());
        printSeparator();
    }
    return true;
}

// Acquisitions are not checked here: the object goes even if references remain, so callers decide
// beforehand whether it may. A null or unloaded definition is ignored and counts nothing.
void AssetManager::unloadAsset(AssetDefinition* definition)
{
    if (!definition || !definition->mAssetObject)
        return;
    deleteAssetObject(definition);
    ++definition->mUnloadedCount;
    if (definition->mAssetPrivate)
    {
        // Adding a private asset counted it as private only.
        if (mLoadedPrivateCount > 0)
            --mLoadedPrivateCount;
        // A private asset has no declaration file to load it from again, so its record goes with
        // its object. mAssetObject is already null, so the removal finds no loaded object. The
        // definition must not be used afterwards.
        removeDeclaredAsset(definition->mAssetId.c_str());
        return;
    }
    std::uint32_t& count = definition->mAssetInternal ? mLoadedInternalCount : mLoadedExternalCount;
    // The counts are unsigned; lowering 0 would wrap round to 4294967295.
    if (count > 0)
        --count;
}

void AssetManager::purgeAssets()
{
    if (mEchoInfo)
        Con::printLine("Asset Manager: Started purging assets...");
    // Ids are gathered first because unloading may run code that changes mDeclaredAssets, which
    // would upset the iteration. Each id is looked up again below, and unloadAsset ignores the
    // null of one that has gone. An asset that turns idle during the second loop waits for the
    // next purge.
    std::vector<InternedString> idle;
    for (const auto& [key, definition] : mDeclaredAssets)
        if (!definition->mAssetPrivate && definition->mAssetObject &&
            definition->mAssetObject->getAcquireCount() == 0)
            idle.push_back(definition->mAssetId);
    for (const InternedString id : idle)
    {
        if (mEchoInfo)
            Con::printLine("Asset Manager: Purging asset Id '%s'...", id.c_str());
        unloadAsset(lookupDefinition(id.c_str()));
    }
    if (mEchoInfo)
        Con::printLine("Asset Manager: ... Finished purging assets.");
}

// On success the manager owns the object; when the empty text is returned, ownership stays with
// the caller. Adoption itself adds no acquire reference.
InternedString AssetManager::addPrivateAsset(AssetBase* assetObject)
{
    const InternedString empty = StringTable::get().getEmptyName();
    if (!assetObject)
        return empty;
    const AssetDefinition* own = assetObject->getAssetDefinition();
    if (assetObject->isOwned() || (!own->mAssetId.isNull() && *own->mAssetId.c_str() != '\0'))
    {
        Con::warnLine("Asset Manager: Cannot add private asset '%s' as it is already an asset.",
                      own->mAssetId.c_str());
        return empty;
    }

    auto definition = std::make_unique<AssetDefinition>();
    definition->mAssetObject = assetObject;
    definition->mAssetDescription = own->mAssetDescription;
    definition->mAssetCategory = own->mAssetCategory;
    definition->mAssetAutoUnload = true;
    // No file path is set for this definition, so there is nothing to write back or re-read.
    definition->mRefreshEnabled = false;
    definition->mAssetType = assetObject->getClassNameEntry();
    definition->mAssetPrivate = true;

    char idText[256];
    // For a class named Foo and the number 7 the id is "Foo_7". The number rises with each
    // adoption, so two objects of one class get different ids.
    std::snprintf(idText, sizeof(idText), "%s_%u", definition->mAssetType.c_str(), gNextPrivateAssetNumber++);
    const InternedString id = StringTable::get().insert(idText);
    definition->mAssetId = id;
    definition->mAssetName = id;

    // The catalogue owns its definitions through plain pointers. If the unique_ptr kept this one,
    // it would delete the record on return while the catalogue still pointed to it.
    AssetDefinition* added = definition.release();
    mDeclaredAssets.emplace(id.c_str(), added);
    assetObject->attachToManager(this, added);
    notifyOnDeletionOf(assetObject);
    raiseMark(mLoadedPrivateCount, mMaxLoadedPrivateCount);
    return id;
}
