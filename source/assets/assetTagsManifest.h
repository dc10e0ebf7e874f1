// AssetTagsManifest: tag names and, for each tag, the declared assets that
// carry it. Tag names respect case ("Trees" and "trees" are two tags); asset
// ids do not (two spellings are one asset).
//
// Contract: a pair (asset, tag) is in the asset index exactly when the id is
// in that tag's list, at most once; every operation keeps both in step.
// Tags iterate in creation order; an asset's tags newest first; the asset
// index in the order assets were first tagged. Refused calls warn and change
// nothing. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "console/sim/simObject.h"
#include "core/util/tVector.h"

class AssetTagsManifest : public SimObject
{
public:
    struct AssetTag
    {
        InternedString mName;
        Vector<InternedString> mAssets;
        bool containsAsset(InternedString assetId) const;
    };

    static ConcreteClassRep<AssetTagsManifest> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    AssetTagsManifest() = default;
    ~AssetTagsManifest() override = default;
    AssetTagsManifest(const AssetTagsManifest&) = delete;
    AssetTagsManifest& operator=(const AssetTagsManifest&) = delete;

    void onVrixCustomWrite(VrixCustomNodes* customNodes) override;
    void onVrixCustomRead(VrixCustomNodes* customNodes) override;

    /// The tag of that name, created when missing; any name is accepted.
    const AssetTag* createTag(const char* tagName);
    const AssetTag* findTag(const char* tagName) const;
    bool renameTag(const char* oldTagName, const char* newTagName);
    bool deleteTag(const char* tagName);
    bool isTag(const char* tagName) const { return findTag(tagName) != nullptr; }
    std::uint32_t getTagCount() const { return static_cast<std::uint32_t>(mTags.size()); }
    const char* getTag(std::int32_t tagIndex) const;
    std::uint32_t getAssetTagCount(const char* assetId) const;
    const char* getAssetTag(const char* assetId, std::int32_t tagIndex) const;
    bool tag(const char* assetId, const char* tagName);
    bool untag(const char* assetId, const char* tagName);
    bool hasTag(const char* assetId, const char* tagName) const;
    /// Moves every tag of the old id to the new one.
    void renameAssetId(const char* assetIdFrom, const char* assetIdTo);

private:
    AssetTag* lookupTag(InternedString name) const;
    void addPair(InternedString assetId, AssetTag* tag);
    void removePair(InternedString assetId, const AssetTag* tag);
    static InternedString tagName(const char* text);
    static InternedString assetName(const char* text);

    std::vector<std::unique_ptr<AssetTag>> mTags;
    /// Asset id -> its tags, newest first; mAssetOrder keeps the ids' order.
    std::unordered_map<const char*, std::vector<AssetTag*>> mAssetTags;
    std::vector<InternedString> mAssetOrder;
};
