// The game's managers, held as members of one object for the whole run and
// reached through process-wide pointers, so game code never passes managers
// around. Each pointer is set while its member exists and null otherwise.
//
// Most managers are still empty shells that only publish themselves; their
// behaviour arrives with the game's rules. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/util/tVector.h"
#include "krn_common/characterCommon.h"
#include "krn_common/converterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/randomSystem.h"
#include "krn_common/scriptVars.h"
#include "math/mPoint3.h"
#include "qv/attackData.h"
#include "qv/combat/combatTurn.h"
#include "qv/factionSystem.h"
#include "qv/gameLanguage.h"
#include "qv/gameWorldState.h"
#include "qv/gamecontrol/dialogueManager.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/invItem.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/moveOptions.h"
#include "qv/partySystem.h"
#include "qv/pathfinder2.h"
#include "qv/progressionTables.h"
#include "qv/publishedManager.h"
#include "qv/realTimeEventsQuery.h"
#include "qv/screens/alchemyScreen.h"
#include "qv/screens/craftScreen.h"
#include "qv/screens/invManager.h"
#include "qv/screens/windowManager.h"
#include "qv/units/animationSystem.h"
#include "qv/units/audioSystem.h"

class CCharacter;
class CCharacterCommon;
class GameWorld;

/// The game's converter: the fixed stat, skill and metal names and the
/// appearance types that start with "none".
class CConverter : public CConverterCommon, public PublishedManager<CConverter>
{
public:
    CConverter();

protected:
    /// From the game's crafting progression.
    bool getCraftLevelEffect(const char* technique, std::int32_t level, std::int32_t& minEffect,
                             std::int32_t& maxEffect) const override;
    /// From the item database.
    bool getItemKind(const CInvItem& item, ItemKind& kind) const override;
};
/// The objects that casts with the excluded list leave out (the scene
/// objects of hidden building floors), and the two flags that hold only for
/// the length of a cast.
class RayCastState : public PublishedManager<RayCastState>
{
public:
    /// Appends the id unless it is listed already.
    void addExcludedId(std::uint32_t id);
    /// Removes the id's first entry, keeping the order of the others.
    void removeExcludedId(std::uint32_t id);

    std::vector<std::uint32_t> mExcludedIds;
    /// The cursor pick clears it around its casts; the units' own ray test
    /// reads it.
    bool mHitAllUnits = true;
    /// Set for the length of a cast with the excluded list.
    bool mExcludingCast = false;
    /// While set, buildings answer casts with the floor they show (the
    /// camera's search for an open view of a unit).
    bool mFloorRays = false;
};

class CGameSystems
{
public:
    /// What the program runs: the game reads its data files and takes its
    /// save folder while its managers are built; a plain script (any other
    /// main script) gets the same managers without them.
    enum class Run
    {
        Game,
        PlainScript
    };
    explicit CGameSystems(Run run = Run::Game);
    ~CGameSystems();
    CGameSystems(const CGameSystems&) = delete;
    CGameSystems& operator=(const CGameSystems&) = delete;

    /// The logger's shared-memory views (no pointer reaches them).
    const CIOSharedViews& getSharedViews() const { return mSharedViews; }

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
    RayCastState mRayCastState;
    CAudioSystem mAudioSystem;
    CRandomSystem mRandomSystem;
    CAnimationSystem mAnimationSystem;
    CIOSharedViews mSharedViews;
    CAlchemyManager mAlchemyManager;
    RealTimeEventsQuery mRealTimeEvents;
};

/// The singleton while it exists, else null.
extern CGameSystems* gGameSystems;
