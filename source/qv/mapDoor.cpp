/*
 * Keeps one list of live objects per kind, which constructors append to and destructors erase
 * from, and answers id lookups by walking that list in the order of construction. Tile checks go
 * through gGameMap, and a missing map reads differently in each: tilePassable then refuses a tile,
 * while tilesFree skips its occupant test.
 */
#include "qv/mapDoor.h"

#include <algorithm>

#include "krn_common/gameMap.h"
#include "qv/gameSystems.h"

namespace
{
/// The live objects of one kind, in the order they were made.
template <class T>
std::vector<T*>& liveTable()
{
    // As a function-local static the table exists by the first push_back, even for an object
    // constructed during static initialisation.
    static std::vector<T*> table;
    return table;
}

template <class T>
void leaveTable(T* object)
{
    std::vector<T*>& table = liveTable<T>();
    // The remaining objects keep their order, and an object not listed leaves the table unchanged.
    table.erase(std::remove(table.begin(), table.end(), object), table.end());
}

template <class T>
T* findInTable(std::int32_t persistentId)
{
    // Uniqueness of ids is not enforced; of two objects sharing one, the earlier made is returned.
    for (T* object : liveTable<T>())
        if (object->getPersistentId() == persistentId)
            return object;
    return nullptr;
}

bool tilePassable(const TilePos& tile)
{
    return gGameMap && gGameMap->getPassability(tile.x, tile.y, tile.floor);
}
} // namespace

MapDoor::MapDoor(std::int32_t persistentId) : mPersistentId(persistentId)
{
    liveTable<MapDoor>().push_back(this);
}

MapDoor::~MapDoor()
{
    leaveTable(this);
}

MapDoor* MapDoor::findByPersistentId(std::int32_t persistentId)
{
    return findInTable<MapDoor>(persistentId);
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
    liveTable<MapTeleporter>().push_back(this);
}

MapTeleporter::~MapTeleporter()
{
    leaveTable(this);
}

MapTeleporter* MapTeleporter::findByPersistentId(std::int32_t persistentId)
{
    return findInTable<MapTeleporter>(persistentId);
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
