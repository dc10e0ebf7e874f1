// The doors and teleporters of the map as a walk meets them: each live one
// is found by its persistent id; a door tells whether its tiles are free and
// is used to open or close it; a teleporter moves a character to one of its
// destinations.
//
// Contract: a door or teleporter is findable for its lifetime (it is in the
// game's object registry from its construction to its destruction). Main
// thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "krn_common/characterCommon.h"
#include "krn_common/krnRegistry.h"

class MapDoor : public virtual KrnRegistryObject
{
public:
    explicit MapDoor(std::int32_t persistentId);
    virtual ~MapDoor();
    MapDoor(const MapDoor&) = delete;
    MapDoor& operator=(const MapDoor&) = delete;

    /// The live door with that id, or null.
    static MapDoor* findByPersistentId(std::int32_t persistentId);
    /// None of the door's tiles holds an occupant and the door does not block.
    bool tilesFree() const;
    /// Opens a closed door, closes an open one.
    virtual void use() { mOpen = !mOpen; }

    std::int32_t getPersistentId() const { return mPersistentId; }
    bool isOpen() const { return mOpen; }
    std::vector<TilePos> mTiles;
    bool mBlocking = false;

protected:
    std::int32_t mPersistentId = -1;
    bool mOpen = false;
};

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
