#include "qv/mapTeleporter.h"

#include <typeinfo>

#include "krn_common/gameMap.h"
#include "qv/gameSystems.h"

namespace
{
/// The first live object of the kind, in the order they were made, with the id.
template <class T>
T* findInRegistry(std::int32_t persistentId)
{
    for (void* object : KrnRegistry::getOrCreateVec(typeid(T)))
        if (static_cast<T*>(object)->getPersistentId() == persistentId)
            return static_cast<T*>(object);
    return nullptr;
}

bool tilePassable(const TilePos& tile)
{
    return gGameMap && gGameMap->getPassability(tile.x, tile.y, tile.floor);
}
} // namespace

MapTeleporter::MapTeleporter(std::int32_t persistentId)
    : KrnRegistryObject(typeid(MapTeleporter), this), mPersistentId(persistentId)
{
}

MapTeleporter::~MapTeleporter() = default;

MapTeleporter* MapTeleporter::findByPersistentId(std::int32_t persistentId)
{
    return findInRegistry<MapTeleporter>(persistentId);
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
