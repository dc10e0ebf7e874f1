/*
 * Moves characters from a teleporter's entry tiles to its destination tiles and keeps those tiles
 * both as text and as parsed lists. Fields, the editor and ghost updates carry the text;
 * parseTiles turns it into the lists that the moves use. The server object parses when it is
 * added, a client copy when an update brings the text, and the grid edits change list and text
 * together and mark TilesMask. inspectPreApply must run before inspectPostApply, which compares
 * against the values it saved. A move tries the requested destination first, then the list in
 * order.
 */
#include "krn_common/mapTeleporter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <typeinfo>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "core/strings/stringTable.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "qv/camera/cameraKRN.h"
#include "qv/character/character.h"
#include "sim/netConnection.h"

namespace
{
constexpr const char* kTeleporterDoc = "@brief An interactive volume that moves characters between map tiles.\n\n";
/// The longest tile text a ghost update carries.
constexpr std::uint32_t kMaxTileText = 4095;

/// The grid editor keeps a flag for an unsaved grid; a teleporter's tiles
/// belong to the grid.
void markGridEditorDirty()
{
    if (SimObject* editor = Sim::lookupObject("GridEditorGui"))
        editor->setDataField(StringTable::get().insert("isDirty"), nullptr, "1");
}

bool tilePassable(const TilePos& tile)
{
    return gGameMap && gGameMap->getPassability(tile.x, tile.y, tile.floor);
}

/// The decimal value of the part's leading digits (sign allowed, blanks
/// before it skipped); 0 without digits. False when it does not fit int32.
bool leadingNumber(const std::string& part, std::int32_t& value)
{
    // strtoll sets errno on overflow but does not reset it, so an older ERANGE would reject a good
    // number. " 12abc" gives 12; "3000000000" fits long long but is refused by the int32 limits.
    errno = 0;
    const long long number = std::strtoll(part.c_str(), nullptr, 10);
    if (errno == ERANGE || number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max())
        return false;
    value = std::int32_t(number);
    return true;
}

// Returns at least one part and keeps empty ones: "1,2,0;" split at ';' gives "1,2,0" and "". The
// caller has to deal with the empty parts.
std::vector<std::string> split(const std::string& text, char separator)
{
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

std::int32_t TypeMapTeleporterRef = -1;

namespace
{
SimObjectRefConsoleBaseType<MapTeleporter> gTypeMapTeleporterRef(&TypeMapTeleporterRef, "TypeMapTeleporterRef");
} // namespace

ConcreteClassRep<MapTeleporter> MapTeleporter::sClassRep("MapTeleporter", "TypeMapTeleporter",
                                                         &VirtualObjectCollision::sClassRep, "", kTeleporterDoc,
                                                         AbstractClassRep::GameGroupMask,
                                                         AbstractClassRep::NetObjectKind);

const EngineTypeInfo* MapTeleporter::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<MapTeleporter, _Private::_ConcreteClassBase<MapTeleporter>>>
        sType("MapTeleporter", &EngineExportScope::root(), kTeleporterDoc,
              VirtualObjectCollision::staticGetType());
    return &*sType;
}

const EngineTypeInfo* MapTeleporter::getType() const
{
    return staticGetType();
}

void MapTeleporter::initPersistFields()
{
    Parent::registerFields();
    beginFieldGroup("Map Teleporter");
    addTypedField("srcTiles", TypeRealString, fieldOffset(&MapTeleporter::mSrcTilesText));
    addTypedField("destTiles", TypeRealString, fieldOffset(&MapTeleporter::mDestTilesText));
    addTypedField("enabled", TypeBool, fieldOffset(&MapTeleporter::mEnabled));
    endFieldGroup("Map Teleporter");
}

MapTeleporter::MapTeleporter() : KrnRegistryObject(typeid(MapTeleporter), this)
{
    // A derived class without a key of its own made the mix-in unlisted.
    registerAs(typeid(MapTeleporter), this);
    mNetFlags |= Ghostable | ScopeAlways;
    setTypeMask(getTypeMask() | TeleporterTypeBit);
    mGameType = TeleporterObjectKind;
    mRenderColor = ColorI(200, 0, 255, 45);
}

MapTeleporter::~MapTeleporter() = default;

bool MapTeleporter::onAdd()
{
    if (!Parent::onAdd())
        return false;
    if (isServerObject())
    {
        // Taken on the server object alone; a client copy keeps id 0 and gets its tiles through
        // unpackUpdate.
        mPersistentId = getPersistentIntId();
        parseTiles();
    }
    return true;
}

void MapTeleporter::onRemove()
{
    Parent::onRemove();
    if (EngineAPI::textToBool(Con::getVariableText("$editorIsOpened")))
        markGridEditorDirty();
}

// Saves the values as they stand before the inspector's edit, for inspectPostApply to compare
// with.
void MapTeleporter::inspectPreApply()
{
    Parent::inspectPreApply();
    mAppliedSrcTiles = mSrcTilesText;
    mAppliedDestTiles = mDestTilesText;
    mAppliedEnabled = mEnabled;
}

void MapTeleporter::inspectPostApply()
{
    if (mSrcTilesText != mAppliedSrcTiles || mDestTilesText != mAppliedDestTiles)
    {
        markGridEditorDirty();
        parseTiles();
        markDirtyBits(TilesMask);
    }
    // Handled apart from the tiles: packUpdate here does not write mEnabled, so no dirty bit is
    // marked and the map is told directly.
    if (mEnabled != mAppliedEnabled)
    {
        if (gGameMap)
            gGameMap->setTeleporterEnabled(*this, mEnabled);
        markGridEditorDirty();
    }
    Parent::inspectPostApply();
}

std::uint32_t MapTeleporter::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    // The flag goes out even when the texts do not, because unpackUpdate reads one flag from each
    // update.
    if (stream->writeFlag((mask & TilesMask) != 0))
    {
        (void)stream->writeLongString(kMaxTileText, mSrcTilesText.c_str());
        (void)stream->writeLongString(kMaxTileText, mDestTilesText.c_str());
    }
    return left;
}

void MapTeleporter::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError() || !stream->readFlag())
        return;
    // One char more than the limit, for the terminating zero.
    std::vector<char> sources(kMaxTileText + 1, '\0');
    std::vector<char> destinations(kMaxTileText + 1, '\0');
    if (!stream->readLongString(kMaxTileText, sources.data()) ||
        !stream->readLongString(kMaxTileText, destinations.data()) || stream->hasError())
    {
        NetConnection::setLastErrorText("Invalid packet (teleporter tiles).");
        return;
    }
    // Assigned after both texts have been read, so a bad packet changes neither.
    mSrcTilesText = sources.data();
    mDestTilesText = destinations.data();
    parseTiles();
}

std::vector<MapTeleporter*> MapTeleporter::all()
{
    return KrnRegistry::getTypedVec<MapTeleporter>();
}

MapTeleporter* MapTeleporter::findByPersistentId(std::int32_t persistentId)
{
    // A linear scan. isGraphMember leaves out the client copies, so a lookup yields the server
    // object.
    for (MapTeleporter* teleporter : all())
        if (teleporter->isGraphMember() && teleporter->getPersistentId() == persistentId)
            return teleporter;
    return nullptr;
}

void MapTeleporter::parseTileText(const char* text, std::vector<TilePos>& tiles)
{
    // Appends without clearing first. "1,2,0;;3,4;5,6,1" adds (1,2,0) and (5,6,1): the empty piece
    // is passed over silently, while "3,4" has two parts and is warned about.
    for (const std::string& piece : split(text ? text : "", ';'))
    {
        if (piece.empty())
            continue;
        const std::vector<std::string> parts = split(piece, ',');
        TilePos tile;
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
    // Needed because parseTileText appends; without it each parse would double the lists.
    mSources.clear();
    mDestinations.clear();
    parseTileText(mSrcTilesText.c_str(), mSources);
    parseTileText(mDestTilesText.c_str(), mDestinations);
}

namespace
{
String tileEntry(const TilePos& tile)
{
    // Three int32 of up to 11 characters, three separators and the terminator need 37 bytes at
    // most.
    char entry[48];
    std::snprintf(entry, sizeof(entry), "%d,%d,%d;", tile.x, tile.y, tile.floor);
    return String(entry);
}
} // namespace

bool MapTeleporter::addTiles(std::vector<TilePos> tiles, bool source)
{
    std::vector<TilePos>& list = source ? mSources : mDestinations;
    String& text = source ? mSrcTilesText : mDestTilesText;
    // The parameter is a copy, so dropping the tiles that are already listed leaves the caller's
    // vector alone.
    std::erase_if(tiles, [&](const TilePos& tile) { return std::find(list.begin(), list.end(), tile) != list.end(); });
    if (tiles.empty())
        return false;
    // Closes the last entry first; otherwise "1,2,0" plus "3,4,0;" would join into "1,2,03,4,0;".
    // An empty text becomes ";", whose empty pieces the parser passes over.
    if (text.isEmpty() || text.c_str()[text.length() - 1] != ';')
        text += ";";
    for (const TilePos& tile : tiles)
    {
        list.push_back(tile);
        text += tileEntry(tile);
    }
    markDirtyBits(TilesMask);
    return true;
}

bool MapTeleporter::removeTiles(const std::vector<TilePos>& tiles, bool source)
{
    std::vector<TilePos>& list = source ? mSources : mDestinations;
    const std::size_t before = list.size();
    std::erase_if(list, [&](const TilePos& tile) { return std::find(tiles.begin(), tiles.end(), tile) != tiles.end(); });
    // Rewritten from the list instead of being cut, so entries the parser had skipped disappear
    // from the text, even when no tile was removed.
    String text;
    for (const TilePos& tile : list)
        text += tileEntry(tile);
    (source ? mSrcTilesText : mDestTilesText) = text;
    markDirtyBits(TilesMask);
    return list.size() != before;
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
    // The list is in the order of the text, so the first passable tile named in destTiles wins.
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
    // The direction from the teleporter through the tile. With the teleporter at (10,10,0) and the
    // tile centre at (13,14,0), the difference (3,4,0) has length 5 and becomes (0.6,0.8,0), so
    // the character turns towards (13.6,14.8).
    Point3F away = centre - getPosition();
    const float length = away.length();
    // A teleporter exactly at the tile's centre gives length 0; skipping the division avoids
    // dividing by zero.
    if (length > 0.0f)
        away /= length;
    character.TeleportTo(tile);
    // Turning and the camera need a CCharacter; a character of another kind is moved and nothing
    // more.
    auto* walker = dynamic_cast<CCharacter*>(&character);
    if (!walker)
        return;
    walker->rotateTo(centre.x + away.x, centre.y + away.y);
    if (walker->isInPcParty())
        if (CameraKRN* camera = getGameCamera())
            camera->lookAtChar(walker->getID(), true);
}

ENGINE_EXPORT_CREATE(MapTeleporter);
ENGINE_EXPORT_STATIC_GET_TYPE(MapTeleporter);
