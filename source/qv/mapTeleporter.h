// The teleporters of the map as a walk meets them: each live one is found by
// its persistent id and moves a character to one of its destinations.
//
// Contract: a teleporter is findable for its lifetime (it is in the game's
// object registry from its construction to its destruction). Main thread
// only.
#pragma once

#include <cstdint>
#include <vector>

#include "krn_common/characterCommon.h"
#include "krn_common/krnRegistry.h"

class MapTeleporter : public virtual KrnRegistryObject
{
public:
    explicit MapTeleporter(std::int32_t persistentId);
    virtual ~MapTeleporter();
    MapTeleporter(const MapTeleporter&) = delete;
    MapTeleporter& operator=(const MapTeleporter&) = delete;

    static MapTeleporter* findByPersistentId(std::int32_t persistentId);
    /// Moves the character to the destination when it is passable, else to
    /// the first passable one of the teleporter's destinations; false when
    /// there is none.
    virtual bool teleportCharacter(CCharacterCommon& character, const TilePos& destination);

    std::int32_t getPersistentId() const { return mPersistentId; }
    std::vector<TilePos> mDestinations;

protected:
    std::int32_t mPersistentId = -1;
};
