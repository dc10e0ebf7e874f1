// The game map's tiles: lifecycle, coordinates, accessors, passability and
// the free-tile search.
#include "krn_common/gameMap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "core/stream/fileStream.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "krn_common/gameBuilding.h"
#include "krn_common/gameIO.h"
#include "krn_common/itemContainer.h"
#include "krn_common/krnRegistry.h"
#include "krn_common/mapDoor.h"
#include "krn_common/mapTeleporter.h"
#include "krn_common/mapTeleportersGraph.h"
#include "krn_common/virtualObjectCollision.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/shapes/staticShape.h"
#include "qv/character/character.h"
#include "qv/gameLanguage.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/gridObject.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/pathfinder2.h"
#include "qv/units/rtsUnit.h"
#include "scene/sceneObject.h"

namespace
{
/// Truncation toward zero of v, or of v - 1 below zero: every negative
/// world coordinate lands one tile further down, whole numbers included.
/// Positions come from scripts and saves, so a value no int holds (NaN
/// included, which lands below the map) is brought into range first and the
/// half size is added in 64 bits.
std::int32_t worldAxisToTile(float v, std::int32_t half)
{
    // Worked with a half size of 50: 0.5 stays 0.5, truncates to 0 and gives tile 50; -0.5 becomes
    // -1.5, truncates to -1 and gives tile 49. Without the shift both would truncate to 0 and
    // share tile 50.
    const float shifted = v >= 0.0f ? v : v - 1.0f;
    // NaN fails both comparisons below and so keeps this value, as does anything at or under the
    // int range. The cast is reached only by values it can represent, since converting any other
    // float to an integer is undefined.
    std::int64_t column = INT32_MIN;
    // The bound is 2^31 and not INT32_MAX because a float cannot hold 2147483647 exactly.
    if (shifted >= 2147483648.0f)
        column = INT32_MAX;
    else if (shifted > -2147483648.0f)
        column = static_cast<std::int64_t>(shifted);
    // INT32_MAX plus the half size fits in 64 bits and is cut back here; the same sum in 32 bits
    // would overflow.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(column + half, INT32_MIN, INT32_MAX));
}

// An object with a null or empty name is reported by its id, so a message still points at
// something.
String objectNameOrId(const SimObject* object)
{
    const char* name = object->getName();
    return String(name && *name ? name : object->getIdString());
}
} // namespace

// ---- Lifecycle ------------------------------------------------------------------------

CGameMap::CGameMap()
    : mStoredGraph(std::make_unique<MapTeleportersGraph>(*this)),
      mWorkingGraph(std::make_unique<MapTeleportersGraph>(*this))
{
}

// Defined in this file because MapTeleportersGraph is a complete type here, which deleting the two
// graphs requires.
CGameMap::~CGameMap() = default;

// Replaces the whole grid: old tiles, path costs and mid floor heights are lost. The caller must
// already have brought the sizes into range, since nothing is checked here and the per-tile arrays
// are indexed by floor.
void CGameMap::allocateTiles(std::int32_t width, std::int32_t height, std::int32_t floors)
{
    mWidth = width;
    mHeight = height;
    mFloorCount = floors;
    MapTile blank;
    // All floor slots of the template are set free, also those past mFloorCount, before it is
    // copied into every tile.
    std::fill(std::begin(blank.occupantId), std::end(blank.occupantId), FreeId);
    mTiles.assign(std::size_t(width) * std::size_t(height), blank);
    // One cost per tile, not per floor: the floors share this table.
    mPathCost.assign(mTiles.size(), 0);
    mMidFloorHeights.assign(std::size_t(floors), 0.0f);
    rebuildPassBits();
}

// Recomputes the cached byte that getPassability reads, one per tile and floor, from the passable
// flag, the prefab count and the occupant. Whatever changes one of those three must call this or
// rebuildPassBits afterwards, or the cache answers with the old state. The indices are not
// checked, so callers test the range first.
void CGameMap::refreshPassBits(std::int32_t x, std::int32_t y)
{
    // Tiles lie column by column, and the pass bits repeat that layout once per floor. On a 100 by
    // 100 map, tile (3, 7) has index 307 and its byte for floor 1 is at 10307.
    const std::size_t index = std::size_t(x) * std::size_t(mHeight) + std::size_t(y);
    const MapTile& tile = mTiles[index];
    for (std::int32_t f = 0; f < mFloorCount; ++f)
        mPassBits[std::size_t(f) * mTiles.size() + index] = std::uint8_t(
            ((tile.tileFlags[f] & TilePassableFlag) != 0 ? PassFlagBit : 0) |
            (tile.prefabCount[f] > 0 ? 0 : NoPrefabBit) | (tile.occupantId[f] == FreeId ? FreeBit : 0));
}

// For writers that touch the tiles directly and bypass the setters. It also resizes the cache, so
// it must follow any change of the grid size.
void CGameMap::rebuildPassBits()
{
    mPassBits.assign(std::size_t(mFloorCount) * mTiles.size(), 0);
    for (std::int32_t x = 0; x < mWidth; ++x)
        for (std::int32_t y = 0; y < mHeight; ++y)
            refreshPassBits(x, y);
}

// Sizes the grid without the rest of Create: no grid file, no floor objects, and mCreated keeps
// its value. One dimension below 1 empties all three, so 10 by 0 by 1 becomes 0 by 0 by 0; surplus
// floors are cut to MaxFloors without a message.
void CGameMap::setGridSize(std::int32_t width, std::int32_t height, std::int32_t floors)
{
    if (width < 1 || height < 1 || floors < 1)
        width = height = floors = 0;
    allocateTiles(width, height, std::min(floors, MaxFloors));
}

// Builds the map of the current mission. The order matters: tiles are allocated first, then
// waiting floor objects are taken over, then the grid is read or generated, and only after
// occupants and pass bits are reset do buildings and doors get their turn.
void CGameMap::Create(std::int32_t width, std::int32_t height, std::int32_t floors)
{
    if (mCreated)
    {
        // Destroying first also empties mFloorObjects, which is expected to be empty further down.
        CIO::warning("CGameMap::Create - map is already created. Deleting old map.");
        Destroy();
    }
    if (width < 1 || height < 1 || floors < 1 || width > MaxSide || height > MaxSide)
    {
        // The path search and every per-tile table are sized from these; a
        // map the search cannot hold is not made at all.
        CIO::error("CGameMap::Create - wrong map dimensions.");
        // An earlier map has been destroyed by now and is not brought back, so after wrong
        // dimensions there is no map and mCreated is false.
        return;
    }
    if (floors > MaxFloors)
    {
        CIO::warning("%s - the level has %d floors; the map keeps %d.", "CGameMap::Create", floors,
                     MaxFloors);
        // Cut before the allocation, so mFloorCount never exceeds the floor slots the loops over a
        // tile may index.
        floors = MaxFloors;
    }
    allocateTiles(width, height, floors);
    // The path search is told the same sides as the tiles just allocated; without a pathfinder
    // instance the step is skipped.
    if (CPathfinder2* finder = CPathfinder2::get())
        finder->init(width, height);

    if (!mFloorObjects.empty())
        CIO::error("CGameMap::Create - floors map container is not empty!");
    // Objects assigned before the map existed could not be checked against its floor count, so
    // that happens now. One whose floor does not exist is reported and dropped, because the
    // waiting list is cleared afterwards.
    for (const auto& [floor, object] : mPendingFloorObjects)
    {
        if (floor < 0 || floor >= mFloorCount)
            CIO::warning("%s - object %s is assigned to non-existing on this map floor.", "CGameMap::Create",
                         objectNameOrId(object).c_str());
        else
            mFloorObjects.emplace(floor, object);
    }
    mPendingFloorObjects.clear();
    // From here on assignObjectToFloor writes to mFloorObjects and no longer to the waiting list.
    mCreated = true;

    // The script side knows the mission file. For "levels/town/inn.mis" the folder is
    // "levels/town" and the base "inn", so "levels/town/inn.grid" is tried first and
    // "levels/inn.grid" second.
    const String folder(Con::evaluateText("return filePath($Server::MissionFile);").getText());
    const String base(Con::evaluateText("return fileBase($Server::MissionFile);").getText());
    String besideMission = folder + "/" + base + ".grid";
    // A mission localised for the language shares the grid of its original.
    const GameLanguage* language = GameLanguage::get();
    if (language && !language->mLanguage.equal("english", String::NoCase))
        besideMission = GameLanguage::stripLanguageFromFileName(besideMission, language->mLanguage);
    const String saved = String("levels/") + base + ".grid";
    // Follows whichever path is actually opened, so that loadGridData is given the right name.
    String opened = besideMission;
    FileStream* stream = FileStream::createAndOpen(besideMission, Quenor::FS::AccessMode::Read);
    if (!stream)
    {
        opened = saved;
        stream = FileStream::createAndOpen(saved, Quenor::FS::AccessMode::Read);
    }
    const bool found = stream != nullptr;
    // The short circuit keeps the null stream from being dereferenced when neither file could be
    // opened.
    const bool loaded = found && loadGridData(*stream, opened.c_str());
    delete stream;
    // A file that opened but did not load is treated like a missing one: the tiles are generated,
    // though without the warning below.
    if (found && !loaded)
        generateTiles();
    else if (!found)
    {
        CIO::warning("CGameMap::Create - %s wasn't opened, generating pass and height maps...",
                     saved.c_str());
        generateTiles();
    }
    // Occupants and prefab counts start from zero whatever the grid step left in the tiles. The
    // loop writes past the setters, which is why the pass bits are rebuilt right after it.
    for (MapTile& tile : mTiles)
        for (std::int32_t f = 0; f < mFloorCount; ++f)
        {
            tile.occupantId[f] = FreeId;
            tile.prefabCount[f] = 0;
        }
    rebuildPassBits();

    bindBuildingObjectGroups();
    // The doors' client copies take the new tiles without animation.
    for (MapDoor* door : KrnRegistry::getTypedVec<MapDoor>())
        if (door->isProperlyAdded() && door->isServerObject())
        {
            // Must come before applyState, which is the call that puts the door's state into
            // effect.
            door->setSkipAnimation();
            door->applyState();
        }

    (void)getPlayGui();
    // Paired with unregisterGridObject in Destroy.
    EditTSCtrl::registerGridObject();
}

// The fallback when no grid file could be used. Pass bits are not refreshed here; Create rebuilds
// them afterwards, so another caller would have to do the same.
void CGameMap::generateTiles()
{
    buildPassMap();
    buildHeightMap();
    for (std::int32_t f = 0; f < mFloorCount; ++f)
    {
        clearExitTiles(f);
        clearSpawnTiles(f);
    }
    updateMidFloorHeights();
    // Marks the grid as generated and not read from a file.
    mGridVersion = -1;
}

// Does nothing unless Create has finished, so calling it twice is harmless and a grid made by
// setGridSize alone stays. Objects still waiting in mPendingFloorObjects are kept, and assignments
// made after this call wait there for the next Create.
void CGameMap::Destroy()
{
    if (!mCreated)
        return;
    mTiles.clear();
    mPathCost.clear();
    mPassBits.clear();
    mFloorObjects.clear();
    mMidFloorHeights.clear();
    (void)getPlayGui();
    EditTSCtrl::unregisterGridObject();
    // With all sizes at zero isTileInside refuses every tile, so the accessors stop at their range
    // check and never index the emptied vectors.
    mWidth = mHeight = mFloorCount = 0;
    // The lists name tiles of the map that is gone.
    mExitTiles.clear();
    mSpawnTiles.clear();
    objectRenderStates().clear();
    // A level without a graph in its grid file must not route through the
    // teleporters of the level before it.
    mStoredGraph->clear();
    mWorkingGraph->clear();
    mCreated = false;
}

// ---- Coordinates ----------------------------------------------------------------------

TilePoint CGameMap::worldToTile(float x, float y) const
{
    // The world origin lies at tile (mWidth / 2, mHeight / 2). The result is not limited to the
    // map; use isTileInside or clampTile before indexing with it.
    return {worldAxisToTile(x, mWidth / 2), worldAxisToTile(y, mHeight / 2)};
}

// Gives the centre of the tile, with z left at 0. On a map 100 wide, tile 50 is at 0.5 and tile 0
// at -49.5; worldToTile turns -49.5 into -50.5, then -50, then tile 0 again.
Point3F CGameMap::tileToWorld2D(std::int32_t x, std::int32_t y) const
{
    // In double, so a tile at either end of the int range cannot overflow.
    return Point3F(float(double(x) - double(mWidth / 2) + 0.5), float(double(y) - double(mHeight / 2) + 0.5),
                   0.0f);
}

Point3F CGameMap::gridToWorldCoord(const TilePoint& tile, std::int32_t floor) const
{
    // Off the map x and y are still computed, but checkRange reports an error and the height falls
    // back to 0.
    Point3F centre = tileToWorld2D(tile.x, tile.y);
    centre.z = getFloorHeight(tile.x, tile.y, floor);
    return centre;
}

// ---- Range checks ---------------------------------------------------------------------

bool CGameMap::checkRange(std::int32_t x, std::int32_t y, std::int32_t floor) const
{
    // A failure goes through CIO::error and so raises a fatal assertion. Code that expects to meet
    // tiles off the map, such as a neighbour search, should ask isTileInside first.
    if (isTileInside(TilePos{x, y, floor}))
        return true;
    CIO::error("CGameMap::checkRange - wrong parameters: x = %d, y = %d. mWidth: %d, mHeight: %d.", x, y,
               mWidth, mHeight);
    return false;
}

bool CGameMap::isTileInside(const TilePoint& tile) const
{
    // On an empty map every tile is outside, (0, 0) included.
    return tile.x >= 0 && tile.y >= 0 && tile.x < mWidth && tile.y < mHeight;
}

bool CGameMap::isTileInside(const TilePos& tile) const
{
    return isTileInside(TilePoint{tile.x, tile.y}) && tile.floor >= 0 && tile.floor < mFloorCount;
}

void CGameMap::clampTile(TilePoint& tile) const
{
    // The inner max keeps the upper bound from falling to -1 on an empty map, since std::clamp is
    // undefined when the bounds are reversed. The result is then (0, 0), which is still not
    // inside.
    tile.x = std::clamp(tile.x, 0, std::max(mWidth - 1, 0));
    tile.y = std::clamp(tile.y, 0, std::max(mHeight - 1, 0));
}

// ---- Tile accessors -------------------------------------------------------------------

MapTile CGameMap::getTile(std::int32_t x, std::int32_t y) const
{
    // Only floor 0 is tested because the returned copy carries all floors. Changes to the copy do
    // not reach the map.
    if (!checkRange(x, y, 0))
        return MapTile{};
    return tileAt(x, y);
}

float CGameMap::getFloorHeight(std::int32_t x, std::int32_t y, std::int32_t floor) const
{
    return checkRange(x, y, floor) ? tileAt(x, y).height[floor] : 0.0f;
}

float CGameMap::getSmoothHeightAt(const TilePoint& tile, std::int32_t floor) const
{
    return checkRange(tile.x, tile.y, floor) ? tileAt(tile.x, tile.y).smoothHeight[floor] : 0.0f;
}

void CGameMap::setFloorHeight(std::int32_t x, std::int32_t y, std::int32_t floor, float height)
{
    // Leaves smoothHeight as it was. The pass bits need no refresh because height plays no part in
    // them.
    if (checkRange(x, y, floor))
        tileAt(x, y).height[floor] = height;
}

bool CGameMap::hasFlag(const TilePoint& tile, std::int32_t floor, std::int32_t flag) const
{
    // When flag combines several bits, one of them being set is enough. Off the map no flag is
    // set.
    return checkRange(tile.x, tile.y, floor) && (tileAt(tile.x, tile.y).tileFlags[floor] & flag) != 0;
}

void CGameMap::setFlag(std::int32_t x, std::int32_t y, std::int32_t floor, std::int32_t flag, bool on)
{
    if (!checkRange(x, y, floor))
        return;
    std::int32_t& flags = tileAt(x, y).tileFlags[floor];
    // The flag may hold several bits, which are set or cleared together. The pass bits are
    // refreshed whichever flag changed, but the lists made by updateExitTiles and updateSpawnTiles
    // are not.
    flags = on ? (flags | flag) : (flags & ~flag);
    refreshPassBits(x, y);
}

bool CGameMap::isTileOccupied(std::int32_t x, std::int32_t y, std::int32_t floor) const
{
    // Whatever id differs from FreeId counts, so a tile blocked by script is occupied too. A tile
    // off the map reads as not occupied, which does not make it passable.
    return checkRange(x, y, floor) && tileAt(x, y).occupantId[floor] != FreeId;
}

// Overwrites an existing occupant without asking; a caller that must not displace one checks
// beforehand.
void CGameMap::setTileOccupant(std::int32_t x, std::int32_t y, std::int32_t floor, std::int32_t type,
                               std::int32_t id)
{
    if (!checkRange(x, y, floor))
        return;
    MapTile& tile = tileAt(x, y);
    tile.occupantType[floor] = type;
    tile.occupantId[floor] = id;
    refreshPassBits(x, y);
}

// Only the id is reset and the type keeps its last value. A type therefore means something only
// while the id is not FreeId.
void CGameMap::clearTileOccupant(std::int32_t x, std::int32_t y, std::int32_t floor)
{
    if (!checkRange(x, y, floor))
        return;
    tileAt(x, y).occupantId[floor] = FreeId;
    refreshPassBits(x, y);
}

std::int32_t CGameMap::getTileOccupantType(std::int32_t x, std::int32_t y, std::int32_t floor) const
{
    // May still name the kind of an occupant that has left; read the id as well before relying on
    // it.
    return checkRange(x, y, floor) ? tileAt(x, y).occupantType[floor] : OccupantNone;
}

std::int32_t CGameMap::getTileOccupantId(std::int32_t x, std::int32_t y, std::int32_t floor) const
{
    return checkRange(x, y, floor) ? tileAt(x, y).occupantId[floor] : FreeId;
}

std::int32_t CGameMap::getPrefabCount(const TilePos& tile) const
{
    return checkRange(tile) ? tileAt(tile.x, tile.y).prefabCount[tile.floor] : 0;
}

// A count and not a flag, so that overlapping prefabs work: two on one tile give 2, and removing
// one with a delta of -1 leaves 1, which still blocks. Each addition needs its matching removal.
void CGameMap::addTilePrefabCount(const TilePos& tile, std::int32_t delta)
{
    if (!checkRange(tile))
        return;
    tileAt(tile.x, tile.y).prefabCount[tile.floor] += delta;
    refreshPassBits(tile.x, tile.y);
}

CCharacterCommon* CGameMap::getCharacterAtTile(const TilePos& tile, std::int32_t minLiveness) const
{
    if (!checkRange(tile))
        return nullptr;
    const MapTile& record = tileAt(tile.x, tile.y);
    // The id is tested along with the type because a tile freed by clearTileOccupant can still
    // carry OccupantCharacter.
    if (record.occupantId[tile.floor] == FreeId || record.occupantType[tile.floor] != OccupantCharacter)
        return nullptr;
    const CGC* controller = CGC::get();
    // The tile stores only an id. The controller resolves it and applies minLiveness, so a null
    // result does not prove that the tile is free.
    return controller ? controller->getCharacter(record.occupantId[tile.floor], minLiveness) : nullptr;
}

CGameMap::Occupant CGameMap::getOccupant(std::int32_t x, std::int32_t y, std::int32_t floor) const
{
    // Off the grid the answer is a default Occupant; setOccupant likewise ignores such a tile.
    if (!isOnGrid(x, y, floor))
        return {};
    const MapTile& tile = tileAt(x, y);
    return {tile.occupantType[floor], tile.occupantId[floor]};
}

void CGameMap::setOccupant(std::int32_t x, std::int32_t y, std::int32_t floor, const Occupant& occupant)
{
    if (isOnGrid(x, y, floor))
        setTileOccupant(x, y, floor, occupant.type, occupant.id);
}

// ---- Whole-map operations -------------------------------------------------------------

void CGameMap::fillPassable(std::int32_t floor, bool on)
{
    forEachTileOfFloor(floor,
                       [&](MapTile& tile)
                       {
                           tile.tileFlags[floor] = on ? (tile.tileFlags[floor] | TilePassableFlag)
                                                      : (tile.tileFlags[floor] & ~TilePassableFlag);
                       });
    // The lambda changes flags without going through setFlag, so the cache has to be renewed here.
    // All floors are rebuilt, not just the changed one.
    rebuildPassBits();
}

void CGameMap::clearExitTiles(std::int32_t floor)
{
    // No rebuild follows, here or in clearSpawnTiles, because the pass bits read only
    // TilePassableFlag. The collected tile lists keep their entries until they are updated.
    forEachTileOfFloor(floor, [&](MapTile& tile) { tile.tileFlags[floor] &= ~TileExitFlag; });
}

void CGameMap::clearSpawnTiles(std::int32_t floor)
{
    forEachTileOfFloor(floor, [&](MapTile& tile) { tile.tileFlags[floor] &= ~TileSpawnFlag; });
}

void CGameMap::setHeightToAll(std::int32_t floor, float height)
{
    forEachTileOfFloor(floor, [&](MapTile& tile) { tile.height[floor] = height; });
    // The smoothed heights are stored apart from the plain ones and would otherwise still describe
    // the old surface.
    smoothHeights(1.0f, floor);
}

// Frees all floors, including tiles blocked by script and those held by doors. Prefab counts and
// passable flags stay, so a tile may remain impassable.
void CGameMap::clearAllOccupants()
{
    for (MapTile& tile : mTiles)
        for (std::int32_t f = 0; f < mFloorCount; ++f)
            tile.occupantId[f] = FreeId;
    rebuildPassBits();
}

void CGameMap::clearPathCosts()
{
    std::fill(mPathCost.begin(), mPathCost.end(), 0);
}

std::vector<TilePos> CGameMap::getBlockedTiles() const
{
    // Lists only tiles holding ScriptBlockedId, not those taken by characters or doors.
    std::vector<TilePos> blocked;
    forEachTileFloor(
        [&](std::int32_t x, std::int32_t y, std::int32_t f)
        {
            if (tileAt(x, y).occupantId[f] == ScriptBlockedId)
                blocked.push_back({x, y, f});
        });
    return blocked;
}

void CGameMap::collectFlagged(std::int32_t flag, std::vector<TilePos>& list) const
{
    // The list is replaced, not extended. It is a snapshot: later flag changes show up only after
    // another call.
    list.clear();
    forEachTileFloor(
        [&](std::int32_t x, std::int32_t y, std::int32_t f)
        {
            if (tileAt(x, y).tileFlags[f] & flag)
                list.push_back({x, y, f});
        });
}

// The map keeps no picture of its exit tiles (a level draws its exits
// itself, the stairs' steps with their name over them) and says so when it
// has some: once a run, since a level loads its grid again and again.
void CGameMap::updateExitTiles()
{
    collectFlagged(TileExitFlag, mExitTiles);
    if (!mExitTiles.empty() && !mExitTilesWarned)
    {
        mExitTilesWarned = true;
        CIO::warning("%s - visual representation of exit tiles should be re-implemented.",
                     "CGameMap::updateExitTiles");
    }
}

void CGameMap::updateSpawnTiles()
{
    collectFlagged(TileSpawnFlag, mSpawnTiles);
}

// ---- Passability and paths ------------------------------------------------------------

bool CGameMap::getPassability(std::int32_t x, std::int32_t y, std::int32_t floor) const
{
    // Answers under the current mPassabilityTestingMode, so the same tile can give different
    // answers in different modes. Off the map it is false, with the range error reported.
    if (!checkRange(x, y, floor))
        return false;
    if (const std::uint8_t* layer = passLayer(floor))
    {
        // All bits in the mask must be set. With a mask of PassFlagBit and FreeBit, a flagged,
        // free tile passes even under a prefab, while an occupied one fails for lack of FreeBit.
        const std::uint8_t mask = passMask();
        return (layer[std::size_t(x) * std::size_t(mHeight) + std::size_t(y)] & mask) == mask;
    }
    // Without a cached layer only the door mode is handled; another mode is reported and treated
    // as blocked.
    if (mPassabilityTestingMode != PassTestDoors)
    {
        CIO::warning("%s - unknown passability testing mode", "CGameMap::getPassability");
        return false;
    }
    const MapTile& tile = tileAt(x, y);
    // In door mode a tile counts only when a door occupies it, so an ordinary free tile is refused
    // here.
    if ((tile.tileFlags[floor] & TilePassableFlag) == 0 || tile.prefabCount[floor] > 0 ||
        tile.occupantType[floor] != OccupantDoor)
        return false;
    // Whether the door's tiles are free is the door's own state and not in the cached bits, so it
    // is looked up on each call. An id that matches no door means blocked.
    const MapDoor* door = MapDoor::findByPersistentId(tile.occupantId[floor]);
    return door && door->tilesFree();
}

bool CGameMap::cropPathToFirstUnpassableTile(std::vector<TilePoint>* path, MapTile* tileOut,
                                             std::int32_t floor) const
{
    // Cuts the path after its first impassable tile, which stays as the last element. With five
    // tiles and the third blocked, three remain and the result is true. True is also returned,
    // with the length unchanged, when only the last tile is blocked; an empty or fully passable
    // path gives false.
    if (!path)
    {
        CIO::error("%s - the path is NULL.", "CGameMap::cropPathToFirstUnpassableTile");
        return false;
    }
    for (std::size_t i = 0; i < path->size(); ++i)
    {
        const TilePoint tile = (*path)[i];
        if (getPassability(tile.x, tile.y, floor))
            continue;
        // A path may lead off the map, where there is no record to copy; tileOut then keeps what
        // the caller put in it, as it does when nothing is cut.
        if (tileOut && isTileInside(tile))
            *tileOut = tileAt(tile.x, tile.y);
        path->resize(i + 1);
        return true;
    }
    return false;
}

std::vector<TilePoint> CGameMap::findConnectedFreeTiles(const TilePos& start, std::uint32_t maxCount) const
{
    // Breadth-first search over the four direct neighbours, so results come ordered by walking
    // steps from the start. On open ground a maxCount of 4 yields exactly the four tiles beside
    // it. Fewer are returned when the connected area runs out. The start itself need not be
    // passable.
    std::vector<TilePoint> found;
    if (maxCount == 0 || !checkRange(start))
        return found;
    // The start is not marked: a neighbour's search may queue it again, and it
    // is skipped when it comes out (it is never a result).
    std::vector<std::uint8_t> visited(std::size_t(mWidth) * std::size_t(mHeight), 0);
    std::deque<TilePoint> queue{{start.x, start.y}};
    static constexpr std::int32_t kSteps[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    while (!queue.empty() && found.size() < maxCount)
    {
        const TilePoint at = queue.front();
        for (const auto& step : kSteps)
        {
            const TilePoint next{at.x + step[0], at.y + step[1]};
            // Asked before getPassability, whose range check would raise an error at each map
            // edge.
            if (!isTileInside(next))
                continue;
            std::uint8_t& seen = visited[std::size_t(next.x) * std::size_t(mHeight) + std::size_t(next.y)];
            // An impassable tile is not marked and may be tested again from another side. A
            // passable one is marked when queued, not when taken out, so it cannot enter the queue
            // twice.
            if (seen || !getPassability(next.x, next.y, start.floor))
                continue;
            seen = 1;
            queue.push_back(next);
        }
        // Without this test the start would be returned, both on its first turn and when a
        // neighbour has queued it again.
        if (at.x != start.x || at.y != start.y)
            found.push_back(at);
        queue.pop_front();
    }
    return found;
}

// ---- Floor objects --------------------------------------------------------------------

void CGameMap::assignObjectToFloor(GameBase* object, std::int32_t floor)
{
    if (!object)
        return;
    // Before Create the floor count is unknown, so assignments wait in a second table that Create
    // checks and takes over.
    FloorObjects& table = mCreated ? mFloorObjects : mPendingFloorObjects;
    for (auto entry = table.begin(); entry != table.end(); ++entry)
    {
        if (entry->second != object)
            continue;
        // The floor is the key of the table, so a move is an erase and a new insert. The erase
        // invalidates the iterator, and the return below ends the loop before it is used again. A
        // floor of -1 only removes the object.
        table.erase(entry);
        if (floor != -1)
            table.emplace(floor, object);
        return;
    }
    // Reached only when the object had no entry, which keeps each object on at most one floor.
    if (floor >= 0 && (!mCreated || floor < mFloorCount))
        table.emplace(floor, object);
}

std::vector<GameBase*> CGameMap::getFloorObjects(std::int32_t floor) const
{
    // Returned as a copy, so the caller may reassign objects while walking it. Objects still
    // waiting for Create are not included.
    std::vector<GameBase*> objects;
    const auto [first, last] = mFloorObjects.equal_range(floor);
    for (auto entry = first; entry != last; ++entry)
        objects.push_back(entry->second);
    return objects;
}

void CGameMap::setFloorObjectShown(GameBase* object, bool shown)
{
    // Collision volumes carry their own shown state, and their interactive state is renewed after
    // it is set. They return here and never reach the collision switching below.
    if (auto* volume = dynamic_cast<VirtualObjectCollision*>(object))
    {
        volume->setOnShownFloor(shown);
        volume->updateInteractiveState();
        return;
    }
    if (!dynamic_cast<StaticShape*>(object))
        return;
    // For static shapes the switch is made on the client copy; the object passed in keeps its
    // collision. Without a client copy nothing happens.
    auto* twin = dynamic_cast<SceneObject*>(object->getClientObject());
    if (!twin)
        return;
    // The current state is tested first, so repeated calls with the same value do not suspend or
    // resume twice.
    if (shown && !twin->isCollisionEnabled())
        twin->resumeCollision();
    else if (!shown && twin->isCollisionEnabled())
        twin->suspendCollision();
}

void CGameMap::showFloorObjects(std::int32_t shownFloor, std::int32_t hiddenFloor)
{
    const auto show = [this](std::int32_t floor, bool shown)
    {
        // A floor outside the map, such as -1, is skipped, so a caller can show or hide one floor
        // alone.
        if (floor < 0 || floor >= mFloorCount)
            return;
        const auto [first, last] = mFloorObjects.equal_range(floor);
        for (auto entry = first; entry != last; ++entry)
            setFloorObjectShown(entry->second, shown);
    };
    // Showing comes before hiding: if both arguments name the same floor, its objects end up
    // hidden.
    show(shownFloor, true);
    show(hiddenFloor, false);
}

void CGameMap::setFloorObjectsVisible(bool allFloors)
{
    const CGC* controller = CGC::get();
    const CCharacterCommon* controlled = controller ? controller->getControlledChar() : nullptr;
    // Without a controlled character there is no floor to compare with, so everything stays as it
    // is, even when allFloors is set.
    if (!controlled)
        return;
    for (const auto& [floor, object] : mFloorObjects)
        setFloorObjectShown(object, allFloors || floor == controlled->getFloor());
}

void CGameMap::refreshFloorVolumes()
{
    for (const auto& [floor, object] : mFloorObjects)
        if (auto* volume = dynamic_cast<VirtualObjectCollision*>(object))
            volume->updateInteractiveState();
}

void CGameMap::updateContainerProximityCollisions(const CCharacterCommon* seer)
{
    if (!seer)
    {
        CIO::warning("%s - seer char is nullptr.", "CGameMap::updateContainerProximityCollisions");
        return;
    }
    const TilePos& at = seer->getGridPos();
    const GameBuilding* building = seer->getBuilding();
    // Buildings exist as server and client objects, and the comparison below is by pointer, so the
    // search must look on the side the seer's building belongs to. With no building it looks on
    // the server side.
    const bool clientSide = building && building->isClientObject();
    const std::int32_t sight = seer->getSightDistGrid();
    for (ItemContainer* container : KrnRegistry::getTypedVec<ItemContainer>())
    {
        if (!container->isProperlyAdded() || !container->isServerObject())
            continue;
        const Point3F centre = container->getWorldBox().getCenter();
        // A container without an assigned floor, marked by -1, gets one from the height of its
        // centre.
        const std::int32_t floor =
            container->getGameFloor() != -1 ? container->getGameFloor() : getFloorByHeight(centre);
        // A container on another floor is out of reach, not left as it was when the seer
        // stood on its floor: else a chest could be opened from the floor below.
        const TilePoint tile = worldToTile(centre);
        // Counted in steps along the two axes, not in a straight line: from (10, 10) to (13, 12)
        // is 3 + 2 = 5, in reach when the sight is 5 or more.
        const std::int32_t distance = std::abs(at.x - tile.x) + std::abs(at.y - tile.y);
        // The building search walks all buildings and so comes last, for near containers only.
        // When the seer is outside, both sides are null and only containers outside of buildings
        // match.
        const bool inReach =
            floor == at.floor && distance <= sight && findBuildingAtPoint(centre, clientSide) == building;
        container->setInReach(inReach);
        container->updateInteractiveState();
    }
}

void CGameMap::enableAllContainers()
{
    for (ItemContainer* container : KrnRegistry::getTypedVec<ItemContainer>())
    {
        if (!container->isProperlyAdded() || !container->isServerObject())
            continue;
        // Ignores floor, distance and building. It lasts until updateContainerProximityCollisions
        // next computes the reach.
        container->setInReach(true);
        container->updateInteractiveState();
    }
}

bool CGameMap::isInteractiveObject(const GameBase* object) const
{
    if (!object)
        return false;
    // Doors, teleporters and volumes are interactive by kind alone; everything else must be a unit
    // whose character qualifies below.
    switch (object->getGameType())
    {
    case MapDoor::DoorObjectKind:
    case MapTeleporter::TeleporterObjectKind:
    case VirtualObjectCollision::VolumeObjectKind:
        return true;
    default:
        break;
    }
    const auto* unit = dynamic_cast<const RTSUnit*>(object);
    const CGC* controller = CGC::get();
    if (!unit || !controller)
        return false;
    // The cast also turns away a character that is not a CCharacter, and a missing one stays null.
    const auto* character =
        dynamic_cast<const CCharacter*>(controller->getCharacter(unit->mCharId, CCharacterCommon::Present));
    // A living character counts only if it has a dialogue or a bark; a dead one counts regardless.
    return character && (character->isDead() || !character->getDialogueName().isEmpty() ||
                         !character->getBarkName().isEmpty());
}

GameBuilding* CGameMap::findBuildingAtPoint(const Point3F& point, bool clientSide) const
{
    for (GameBuilding* building : KrnRegistry::getTypedVec<GameBuilding>())
    {
        // Server and client copies cover the same place, so without the side test the result would
        // depend on list order.
        if (!building->isProperlyAdded() || building->isClientObject() != clientSide)
            continue;
        const Box3F& box = building->getWorldBox();
        // The lower bounds belong to the box and the upper ones do not, so a point on the face
        // shared by two adjoining boxes lies in only one. The box is a coarse test; floorHolds
        // then decides for the floor at that height.
        if (point.x >= box.minExtents.x && point.x < box.maxExtents.x && point.y >= box.minExtents.y &&
            point.y < box.maxExtents.y && point.z >= box.minExtents.z && point.z < box.maxExtents.z &&
            building->floorHolds(point, getFloorByHeight(point)))
            return building;
    }
    return nullptr;
}

void CGameMap::bindBuildingObjectGroups()
{
    SimObject* info = Sim::lookupObject("BuildingFloorsInfo");
    // A level without this group simply has no building objects to bind.
    if (!info)
        return;
    for (GameBuilding* building : KrnRegistry::getTypedVec<GameBuilding>())
    {
        const char* name = building->getName();
        // The groups are found by building name, so an unnamed building cannot have any.
        if (!building->isProperlyAdded() || !building->isServerObject() || !name || !*name)
            continue;
        // A building named "Inn" looks for "Inn_InteriorObjects" and "Inn_ExteriorObjects". Each
        // is optional, and one of another type is ignored.
        const String interior = String(name) + "_InteriorObjects";
        if (auto* group = dynamic_cast<BuildingObjects*>(info->findChildByPath(interior.c_str())))
        {
            building->setInteriorObjectsGroup(group);
            // Set, mark, then update: the update runs with the new group in place and all floors
            // marked as changed.
            building->markAllFloorsDirty();
            building->updateInteriorObjects();
        }
        const String exterior = String(name) + "_ExteriorObjects";
        if (auto* group = dynamic_cast<BuildingObjects*>(info->findChildByPath(exterior.c_str())))
        {
            building->setExteriorObjectsGroup(group);
            building->markAllFloorsDirty();
            building->updateExteriorObjects();
        }
    }
}
