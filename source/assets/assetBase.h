// AssetBase: the base class of every asset object. The asset's persisted
// identity and settings live in an AssetDefinition record, not in the object:
// an object nobody owns keeps a record of its own, and once an asset manager
// loads it the object adopts the manager's record and the manager owns it.
//
// Contract: the six asset fields reach through to the record; changing one of
// the refreshable ones on an owned, set-up asset asks the owner to refresh
// it. An owned object never deletes the record; only its manager deletes an
// owned object. Main thread only.
#pragma once

#include <cstdint>

#include "assets/assetDefinition.h"
#include "console/sim/simObject.h"
#include "core/util/str.h"

class AssetManager;

class AssetBase : public SimObject
{
public:
    static ConcreteClassRep<AssetBase> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// SimObject's fields, then the six asset fields.
    static void registerFields();

    AssetBase();
    ~AssetBase() override;
    AssetBase(const AssetBase&) = delete;
    AssetBase& operator=(const AssetBase&) = delete;

    /// Copies the script classes, then the name (to an unowned target), the
    /// texts and the two flags; the private flag stays.
    void copyScriptClassesTo(SimObject* target) override;

    virtual bool isAssetUsable() const { return true; }
    /// Runs once, when a manager has adopted the object and its record.
    virtual void setupAsset() {}
    /// Runs at the start of every refresh of the asset.
    virtual void prepareRefresh() {}

    /// The manager takes the object: its own record is dropped, the manager's
    /// adopted, and setupAsset runs.
    void attachToManager(AssetManager* manager, AssetDefinition* definition);
    void addAcquireReference();
    /// One acquisition less; true when the asset is now to be unloaded.
    bool dropAcquireReference();

    bool isOwned() const { return mOwner != nullptr; }
    AssetManager* getOwner() const { return mOwner; }
    bool isSetUp() const { return mSetUp; }
    std::uint32_t getAcquireCount() const { return mAcquireCount; }
    AssetDefinition* getAssetDefinition() const { return mDefinition; }
    /// The empty String until a manager has given the asset an id.
    String getAssetId() const;
    void refreshAsset();

    InternedString getAssetName() const { return mDefinition->mAssetName; }
    InternedString getAssetDescription() const { return mDefinition->mAssetDescription; }
    InternedString getAssetCategory() const { return mDefinition->mAssetCategory; }
    bool getAssetAutoUnload() const { return mDefinition->mAssetAutoUnload; }
    bool getAssetInternal() const { return mDefinition->mAssetInternal; }
    bool isAssetPrivate() const { return mDefinition->mAssetPrivate; }

    /// Ignored while owned: the manager's record names the asset.
    void setAssetName(const char* name);
    void setAssetDescription(const char* text);
    void setAssetCategory(const char* text);
    void setAssetAutoUnload(bool autoUnload);
    void setAssetInternal(bool internal);

    /// Bool text of asset files and fields: "true" in any case or a number other than 0.
    static bool readAssetFlag(const char* text);

private:
    void setRefreshedText(InternedString AssetDefinition::*member, const char* text);
    void setRefreshedFlag(bool AssetDefinition::*member, bool value);

    static bool setNameField(void* object, const char* index, const char* data);
    static bool setDescriptionField(void* object, const char* index, const char* data);
    static bool setCategoryField(void* object, const char* index, const char* data);
    static bool setAutoUnloadField(void* object, const char* index, const char* data);
    static bool setInternalField(void* object, const char* index, const char* data);
    static bool refusePrivateField(void* object, const char* index, const char* data);

    AssetManager* mOwner = nullptr;
    bool mSetUp = false;
    AssetDefinition* mDefinition;
    std::uint32_t mAcquireCount = 0;

    // What the field types read before the getters answer from the record;
    // never written.
    InternedString mFieldSlotText;
    bool mFieldSlotFlag = false;
};
