#include "qv/mapDoor.h"

#include <algorithm>

#include "krn_common/gameMap.h"
#include "qv/gameSystems.h"

namespace
{
std::vector<MapDoor*>& liveDoors()
{
    static std::vector<MapDoor*> doors;
    return doors;
}

std::vector<MapTeleporter*>& liveTeleporters()
{
    static std::vector<MapTeleporter*> teleporters;
    return teleporters;
}

bool tilePassable(const TilePos& tile)
{
    return gGameMap && gGameMap->getPassability(tile.x, tile.y, tile.floor);
}
} // namespace

MapDoor::MapDoor(std::int32_t persistentId) : mPersistentId(persistentId)
{
    liveDoors().push_back(this);
}

MapDoor::~MapDoor()
{
    std::vector<MapDoor*>& doors = liveDoors();
    doors.erase(std::remove(doors.begin(), doors.end(), this), doors.end());
}

MapDoor* MapDoor::findByPersistentId(std::int32_t persistentId)
{
    for (MapDoor* door : liveDoors())
        if (door->mPersistentId == persistentId)
            return door;
    return nullptr;
}

bool MapDoor::tilesFree() const
{
    if (mBlocking)
        return false;
    for (const TilePos& tile : mTiles)
        if (gGameMap && gGameMap->getOccupant(tile.x, tile.y, tile.floor).type != CGameMap::OccupantNone)
            return false;
    return true;
}

MapTeleporter::MapTeleporter(std::int32_t persistentId) : mPersistentId(persistentId)
{
    liveTeleporters().push_back(this);
}

MapTeleporter::~MapTeleporter()
{
    std::vector<MapTeleporter*>& teleporters = liveTeleporters();
    teleporters.erase(std::remove(teleporters.begin(), teleporters.end(), this), teleporters.end());
}

MapTeleporter* MapTeleporter::findByPersistentId(std::int32_t persistentId)
{
    for (MapTeleporter* teleporter : liveTeleporters())
        if (teleporter->mPersistentId == persistentId)
            return teleporter;
    return nullptr;
}

bool MapTeleporter::teleportCharacter(CCharacterCommon& character, const TilePos& destination)
{
    if (tilePassable(destination))
    {
        character.TeleportTo(destination);
        return true;
    }
    for (const TilePos& tile : mDestinations)
        if (tilePassable(tile))
        {
            character.TeleportTo(tile);
            return true;
        }
    return false;
}
