// The game's managers, held as members of one object for the whole run and
// reached through process-wide pointers, so game code never passes managers
// around. Each pointer is set while its member exists and null otherwise.
//
// Most managers are still empty shells that only publish themselves; their
// behaviour arrives with the game's rules. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/tVector.h"
#include "krn_common/converterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/randomSystem.h"
#include "qv/realTimeEventsQuery.h"

class CCharacter;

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
class GameLanguage : public PublishedManager<GameLanguage>
{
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

    /// The game's characters in creation order (not owned here yet).
    std::vector<CCharacter*> mCharacters;
    std::int32_t mControlledCharId = -1;
    bool mInCombat = false;
    std::int32_t mCombatStarterId = -1;
    /// The combat turn: its number, its order of character ids, the
    /// position of the character whose turn it is, and whether the
    /// controller is busy with an action.
    std::int32_t mCombatTurnNumber = 0;
    std::vector<std::int32_t> mTurnOrder;
    std::int32_t mTurnPosition = 0;
    bool mBusy = false;
    /// The cheat under which the player's party spends no action points.
    bool mFreeActionPoints = false;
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
