// The game's managers, held as members of one object for the whole run and
// reached through process-wide pointers, so game code never passes managers
// around. Each pointer is set while its member exists and null otherwise.
//
// Most managers are still empty shells that only publish themselves; their
// behaviour arrives with the game's rules. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/util/tVector.h"
#include "krn_common/converterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/randomSystem.h"
#include "qv/attackData.h"
#include "qv/items/invItem.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/realTimeEventsQuery.h"

/// A member that publishes itself through T::get() while it exists.
template <class T>
class PublishedManager
{
public:
    static T* get() { return sInstance; }

    PublishedManager(const PublishedManager&) = delete;
    PublishedManager& operator=(const PublishedManager&) = delete;

protected:
    PublishedManager() { sInstance = static_cast<T*>(this); }
    ~PublishedManager() { sInstance = nullptr; }

private:
    static inline T* sInstance = nullptr;
};

class CWindowManager : public PublishedManager<CWindowManager>
{
};
class CInvManager : public PublishedManager<CInvManager>
{
public:
    ItemDatabaseQel& getItemDatabase() { return mItemDatabase; }
    /// Whether an item type belongs to an inventory filter (0 matches all).
    static bool typeMatchesFilter(const CInvItem& item, std::int32_t filter);
    /// Area-attack tile lists by (tiles function, size), evaluated once.
    std::map<std::pair<String, std::int32_t>, std::vector<TileOffset>>& getAreaTileCache() { return mAreaTileCache; }

private:
    ItemDatabaseQel mItemDatabase;
    std::map<std::pair<String, std::int32_t>, std::vector<TileOffset>> mAreaTileCache;
};
class CDialogueManager : public PublishedManager<CDialogueManager>
{
};
class CCraftManager : public PublishedManager<CCraftManager>
{
};
class ProgressionTables : public PublishedManager<ProgressionTables>
{
};
class CPathfinder2 : public PublishedManager<CPathfinder2>
{
};
class CPartySystem : public PublishedManager<CPartySystem>
{
};
/// The current language's texts: named string collections and the name and
/// description of each item id. Missing texts are empty.
class GameLanguage : public PublishedManager<GameLanguage>
{
public:
    struct StringCollection
    {
        std::vector<String> entries;
    };
    struct ItemText
    {
        String name;
        String desc;
    };

    /// The named collection, or an empty one with a warning.
    const StringCollection& getStringCollection(const String& name) const;
    /// The entry, or the empty text outside the collection.
    String getCollectionString(const String& collection, std::int32_t index) const;
    String getItemName(std::int32_t id) const;
    String getItemDescription(std::int32_t id) const;

    std::map<std::int32_t, ItemText> mItemTexts;
    std::map<String, StringCollection> mStringCollections;
};
/// The game's converter: the fixed stat, skill and metal names and the
/// appearance types that start with "none".
class CConverter : public CConverterCommon, public PublishedManager<CConverter>
{
public:
    CConverter();
};
class CGC : public PublishedManager<CGC>
{
public:
    /// Recomputes what the player may do now (the controlled character's
    /// queue changed).
    void updateInputState() { ++mInputStateUpdates; }
    std::uint32_t mInputStateUpdates = 0;

    /// The attack definition of an index, or null (reported when the index
    /// is outside the table).
    const AttackData* getAttackData(std::int32_t index) const;
    std::vector<AttackData> mAttacks;
};
class CFactionSystem : public PublishedManager<CFactionSystem>
{
};
/// Object ids that line-of-sight rays skip.
class RayCastExclusions : public PublishedManager<RayCastExclusions>
{
public:
    Vector<std::uint32_t> mObjectIds;
    bool mBusy = false;
    bool mEnabled = true;
};
class CAudioSystem : public PublishedManager<CAudioSystem>
{
};
class CAnimationSystem : public PublishedManager<CAnimationSystem>
{
};
class CAlchemyManager : public PublishedManager<CAlchemyManager>
{
public:
    static constexpr std::uint32_t EmptyItemId = 10500;
    std::uint32_t mSlots[3] = {EmptyItemId, EmptyItemId, EmptyItemId};
};

class CGameSystems
{
public:
    CGameSystems();
    ~CGameSystems();
    CGameSystems(const CGameSystems&) = delete;
    CGameSystems& operator=(const CGameSystems&) = delete;

private:
    /// First member: publishes the whole object before any manager is built
    /// and withdraws it after the last one is gone.
    struct Anchor
    {
        explicit Anchor(CGameSystems* owner);
        ~Anchor();
    };

    Anchor mAnchor;
    CIO mIO;
    CWindowManager mWindowManager;
    CInvManager mInvManager;
    CDialogueManager mDialogueManager;
    CCraftManager mCraftManager;
    ProgressionTables mProgressionTables;
    CPathfinder2 mPathfinder;
    CPartySystem mPartySystem;
    CGameMap mGameMap;
    GameLanguage mGameLanguage;
    CConverter mConverter;
    CGC mGameController;
    CFactionSystem mFactionSystem;
    RayCastExclusions mRayCastExclusions;
    CAudioSystem mAudioSystem;
    CRandomSystem mRandomSystem;
    CAnimationSystem mAnimationSystem;
    CAlchemyManager mAlchemyManager;
    RealTimeEventsQuery mRealTimeEvents;
};

/// The singleton while it exists, else null.
extern CGameSystems* gGameSystems;
/// The tile map member (a class of static services) while it exists.
extern CGameMap* gGameMap;
