// ItemContainer: a lootable chest, crate or pile of a level. An interactive
// volume over the container's model with a lock (key or lock-picking), a
// trap, opening and closing scripts and objects shown only while it holds
// something. Its contents are the game controller's container list named by
// the container's persistent id ("%u").
//
// Contract: the server object holds the fields; the client copy takes them
// from ghost updates and refreshes the visibility objects when asked to.
// The list hooks act on the container database only while a game runs.
// Listed in KrnRegistry under ItemContainer. Main thread only.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "krn_common/itemList.h"
#include "krn_common/trapRecord.h"
#include "krn_common/virtualObjectCollision.h"

class ItemContainer : public VirtualObjectCollision
{
    using Parent = VirtualObjectCollision;

public:
    static ConcreteClassRep<ItemContainer> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    enum : std::uint32_t
    {
        StateMask = 1u << 0,
        NamesMask = 1u << 14,
    };

    ItemContainer();
    ~ItemContainer() override;

    /// The names and list flags are sent again.
    void onEditorClosed() override;
    bool isLocked() const override { return mContainerLocked; }
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    /// A game's own loot rules; this class warns and gives an empty list.
    virtual ItemList getRandomizedItemList(std::uint32_t seed);
    /// Stores a copy of the global list named itemSet (exact case), without
    /// items unknown to the item database, as this container's list. A
    /// missing or empty list warns and changes nothing.
    virtual void _usePresetItemlist();
    /// Stores getRandomizedItemList(now) as this container's list.
    virtual void useRandomizedItemlist();

    /// Hands this container's list to the loot screen, runs the open
    /// action and plays "open" on the model's client copy.
    void open();
    /// Refreshes the visibility objects, runs the close script (or
    /// "<name>::ExecCloseAction") and plays "close".
    void close();
    void unlock();
    /// After the interaction code changed the trap values.
    void syncTraps();
    /// Hides the listed objects and meshes while the container's list is
    /// empty (or absent), shows them otherwise.
    void updateVisibilityObjects();

    /// The container database's key of this container: its persistent id
    /// as "%u".
    String getListKey();

    String mContName;
    String mModelObjectName;
    String mOpenSoundDatablock;
    bool mContainerLocked = false;
    std::int32_t mKeyId = 10500;
    std::int32_t mLockpickSkillReq = -1;
    String mCloseScript;
    String mItemSet;
    bool mCustomItemlist = false;
    bool mRandomizeItemlist = false;
    String mVisibilityObjects;
    TrapRecord mTrap;
    /// A state byte the district records keep for the container; no rule
    /// reads it.
    bool mStoredFlag = false;

private:
    ItemContainer* serverContainer();
    /// Stores the list as this container's, replacing one of the key.
    void storeList(const ItemList& list);
    void playModelSequence(const char* sequence);

    static bool setScriptDirty(void* object, const char* index, const char* data);
    static bool setItemSet(void* object, const char* index, const char* data);
    static bool setCustomItemlist(void* object, const char* index, const char* data);
    static bool setEditCustomItemlist(void* object, const char* index, const char* data);
    static bool setRandomizeItemlist(void* object, const char* index, const char* data);
    static bool setVisibilityObjects(void* object, const char* index, const char* data);
};

extern std::int32_t TypeItemContainerRef;
