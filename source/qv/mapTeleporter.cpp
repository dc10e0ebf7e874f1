/*
 * Turns the two tile texts into tile lists, finds a teleporter by id among the registered ones,
 * and carries out the move. Both teleportToDest and TeleportToAnyDest end in teleportTo, which
 * places the character and, for a CCharacter, also turns it and may point the camera at it. The
 * fallback search reads mDestinations, which parseTiles rebuilds, so a changed text takes effect
 * only once parseTiles has run again.
 */
#include "qv/mapTeleporter.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <typeinfo>

#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "qv/camera/cameraKRN.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"

namespace
{
bool tilePassable(const TilePos& tile)
{
    return gGameMap && gGameMap->getPassability(tile.x, tile.y, tile.floor);
}

/// The decimal value of the part's leading digits (sign allowed, blanks
/// before it skipped); 0 without digits. False when it does not fit int32.
bool leadingNumber(const std::string& part, std::int32_t& value)
{
    errno = 0;
    const long long number = std::strtoll(part.c_str(), nullptr, 10);
    // strtoll clamps on overflow and sets errno, hence the reset above; the limits then catch
    // values such as 3000000000 that fit long long but not int32.
    if (errno == ERANGE || number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max())
        return false;
    value = std::int32_t(number);
    return true;
}

std::vector<std::string> split(const std::string& text, char separator)
{
    // There is always one part more than there are separators: "1,2,0;" cut at ";" gives "1,2,0"
    // and an empty part.
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (;;)
    {
        const std::size_t end = text.find(separator, begin);
        parts.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos)
            return parts;
        begin = end + 1;
    }
}
} // namespace

MapTeleporter::MapTeleporter(std::int32_t persistentId)
    : KrnRegistryObject(typeid(MapTeleporter), this), mPersistentId(persistentId)
{
}

MapTeleporter::~MapTeleporter() = default;

std::vector<MapTeleporter*> MapTeleporter::all()
{
    return KrnRegistry::getTypedVec<MapTeleporter>();
}

MapTeleporter* MapTeleporter::findByPersistentId(std::int32_t persistentId)
{
    for (MapTeleporter* teleporter : all())
        if (teleporter->isGraphMember() && teleporter->getPersistentId() == persistentId)
            return teleporter;
    return nullptr;
}

void MapTeleporter::parseTileText(const char* text, std::vector<TilePos>& tiles)
{
    for (const std::string& piece : split(text ? text : "", ';'))
    {
        // The empty part after a closing ";" is normal and must not raise the warning.
        if (piece.empty())
            continue;
        const std::vector<std::string> parts = split(piece, ',');
        TilePos tile;
        // The count is tested first, so the indexing stays in range.
        if (parts.size() != 3 || !leadingNumber(parts[0], tile.x) || !leadingNumber(parts[1], tile.y) ||
            !leadingNumber(parts[2], tile.floor))
        {
            CIO::warning("%s - wrong number of coords per tile!", "MapTeleporter::parseTiles");
            continue;
        }
        tiles.push_back(tile);
    }
}

void MapTeleporter::parseTiles()
{
    // parseTileText appends, so without clearing, a second parse would duplicate every tile.
    mSources.clear();
    mDestinations.clear();
    parseTileText(mSrcTilesText.c_str(), mSources);
    parseTileText(mDestTilesText.c_str(), mDestinations);
}

bool MapTeleporter::teleportToDest(CCharacterCommon& character, const TilePos& destination)
{
    if (!tilePassable(destination))
        return TeleportToAnyDest(character);
    teleportTo(character, destination);
    return true;
}

bool MapTeleporter::TeleportToAnyDest(CCharacterCommon& character)
{
    for (const TilePos& tile : mDestinations)
        if (tilePassable(tile))
        {
            teleportTo(character, tile);
            return true;
        }
    CIO::warning("%s - no free dest tile found!", "MapTeleporter::TeleportToAnyDest");
    return false;
}

void MapTeleporter::teleportTo(CCharacterCommon& character, const TilePos& tile)
{
    Point3F centre = gGameMap ? gGameMap->tileToWorld2D(tile.x, tile.y) : Point3F(0.0f, 0.0f, 0.0f);
    if (gGameMap)
        centre.z = gGameMap->getTileHeight(tile);
    // With the teleporter at (0, 0, 0) and the tile centre at (3, 4, 0), the length is 5, away
    // becomes (0.6, 0.8, 0), and the character turns toward (3.6, 4.8).
    Point3F away = centre - mPosition;
    const float length = away.length();
    // A teleporter exactly at the tile centre gives length 0; the test avoids dividing by it.
    if (length > 0.0f)
        away /= length;
    character.TeleportTo(tile);
    // Other kinds of CCharacterCommon are moved but neither turned nor followed by the camera.
    auto* walker = dynamic_cast<CCharacter*>(&character);
    if (!walker)
        return;
    walker->rotateTo(centre.x + away.x, centre.y + away.y);
    if (walker->isInPcParty())
        if (CameraKRN* camera = getGameCamera())
            camera->lookAtChar(walker->getID(), true);
}
