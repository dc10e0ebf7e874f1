// The teleporters of the map: each has entry tiles, from which a character
// is moved, and destination tiles, on which it arrives; the map's teleporter
// graph routes walks through the enabled ones, and a walk that reaches an
// entry tile asks the teleporter (found by its persistent id) for the move.
//
// Contract: a teleporter is findable for its lifetime (it is in the game's
// object registry from its construction to its destruction). Tile texts are
// "x,y,floor;" entries; a malformed entry is reported and skipped. Main
// thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"
#include "krn_common/characterCommon.h"
#include "krn_common/krnRegistry.h"
#include "math/mPoint3.h"

class MapTeleporter : public virtual KrnRegistryObject
{
public:
    explicit MapTeleporter(std::int32_t persistentId);
    virtual ~MapTeleporter();
    MapTeleporter(const MapTeleporter&) = delete;
    MapTeleporter& operator=(const MapTeleporter&) = delete;

    static MapTeleporter* findByPersistentId(std::int32_t persistentId);
    /// Every live teleporter in the order they were made.
    static std::vector<MapTeleporter*> all();

    /// Appends the entries of the text to tiles; each piece between ";" must
    /// hold three numbers separated by ",". A malformed piece is reported and
    /// skipped; a number too large for int32 is malformed too.
    static void parseTileText(const char* text, std::vector<TilePos>& tiles);
    /// Both lists from srcTiles and destTiles.
    void parseTiles();

    /// The walk's step: moves the character to the destination when it is
    /// passable, else to the first passable one of the teleporter's
    /// destinations; false when there is none.
    virtual bool teleportCharacter(CCharacterCommon& character, const TilePos& destination)
    {
        return teleportToDest(character, destination);
    }
    bool teleportToDest(CCharacterCommon& character, const TilePos& destination);
    /// The first passable destination; false, warned, when there is none.
    bool TeleportToAnyDest(CCharacterCommon& character);
    /// Puts the character on the tile facing away from the teleporter.
    void teleportTo(CCharacterCommon& character, const TilePos& tile);

    std::int32_t getPersistentId() const { return mPersistentId; }
    /// Whether the object takes part in the map's graph (a live server
    /// object); always so for the plain teleporter.
    virtual bool isGraphMember() const { return true; }

    String mSrcTilesText;
    String mDestTilesText;
    bool mEnabled = true;
    std::vector<TilePos> mSources;
    std::vector<TilePos> mDestinations;
    /// Where the teleporter stands; the moved character turns away from it.
    Point3F mPosition{0.0f, 0.0f, 0.0f};

protected:
    std::int32_t mPersistentId = -1;
};
