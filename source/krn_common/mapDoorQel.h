// MapDoorQel: the door this game's levels place: a MapDoor with a lock that
// a key opens or a character picks, the lock's metal, a trap and the sounds
// of opening and closing; and MapDoorQelData, its datablock.
//
// Contract: every update of the door carries the lock and trap values. The
// door sound plays only on the copy that animates (the client copy while
// the map exists), so one transition is one sound. Listed in KrnRegistry
// under MapDoor. Main thread only.
#pragma once

#include <cstdint>

#include "console/engine/engineTypeInfo.h"
#include "krn_common/mapDoor.h"
#include "krn_common/trapRecord.h"

enum LockMetalType : std::int32_t
{
    LockMetalBronze = 0,
    LockMetalIron = 1,
    LockMetalSteel = 2,
    LockMetalMithril = 3,
    LockMetalMeteor = 4,
};
const EngineTypeInfo& engineEnumType(LockMetalType);
extern std::int32_t TypeLockMetalType;

class MapDoorQelData : public MapDoorData
{
    using Parent = MapDoorData;

public:
    static ConcreteClassRep<MapDoorQelData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
};

class MapDoorQel : public MapDoor
{
    using Parent = MapDoor;

public:
    static ConcreteClassRep<MapDoorQel> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// The game's "no item" id: no key fits.
    static constexpr std::int32_t NoKey = 10500;

    /// Takes the sound keywords from "$door_default_sound_open" and
    /// "$door_default_sound_close" as they are now.
    MapDoorQel();
    ~MapDoorQel() override;

    /// False for a datablock that is not a MapDoorQelData; a server copy
    /// raises the datablock's onNewDataBlock a second time.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    /// When thread 0's open or close sequence has just ended, refreshes what
    /// the controlled character sees.
    void advanceThreads(float dt) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void open() override;
    void close() override;

    /// After trap values changed: a server copy sends them, a client copy
    /// copies them into its server copy.
    void syncTraps();

    std::int32_t mKeyId = NoKey;
    /// -1: the lock cannot be picked.
    std::int32_t mLockpickSkillReq = -1;
    LockMetalType mLockMetal = LockMetalBronze;
    /// Sound keywords: the profile played is "AudioDoor" and the keyword.
    String mOpenSound;
    String mCloseSound;
    TrapRecord mTrap;

private:
    /// The transition's sound on the animating copy, unless it skips.
    void playDoorSound(const String& keyword);

    MapDoorQelData* mQelData = nullptr;
};

extern std::int32_t TypeMapDoorQelRef;
extern std::int32_t TypeMapDoorQelDataRef;
