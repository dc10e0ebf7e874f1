// The teleporters of the map: each has entry tiles, from which a character
// is moved, and destination tiles, on which it arrives; the map's teleporter
// graph routes walks through the enabled ones, and a walk that reaches an
// entry tile asks the teleporter (found by its persistent id) for the move.
//
// Contract: an interactive volume that every client always has. The server
// object parses its tile texts and is the one the graph and the walks find
// (by persistent id); the client copy takes the texts from the ghost update.
// Tile texts are "x,y,floor;" entries; a malformed entry is reported and
// skipped. Listed in KrnRegistry under MapTeleporter. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"
#include "krn_common/characterCommon.h"
#include "krn_common/virtualObjectCollision.h"
#include "math/mPoint3.h"

class MapTeleporter : public VirtualObjectCollision
{
    using Parent = VirtualObjectCollision;

public:
    static ConcreteClassRep<MapTeleporter> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    enum : std::uint32_t
    {
        TilesMask = 1u << 14,
    };
    static constexpr std::int32_t TeleporterObjectKind = 3;
    static constexpr std::uint32_t TeleporterTypeBit = 0x1000000;

    MapTeleporter();
    ~MapTeleporter() override;

    /// Server: takes its persistent id and parses its tiles.
    bool onAdd() override;
    /// While the editor is open the grid editor learns its grid changed.
    void onRemove() override;
    void inspectPreApply() override;
    /// Changed tiles are parsed and sent; a changed enabled switches the
    /// map's working graph.
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// No icon and nothing in play; while the mission is edited, each
    /// tile's cone and arrow towards the teleporter and its polyhedron.
    void prepareRender(SceneRenderState* state) override;

    static MapTeleporter* findByPersistentId(std::int32_t persistentId);
    /// Every live teleporter in the order they were made.
    static std::vector<MapTeleporter*> all();

    /// Appends the entries of the text to tiles; each piece between ";" must
    /// hold three numbers separated by ",". A malformed piece is reported and
    /// skipped; a number too large for int32 is malformed too.
    static void parseTileText(const char* text, std::vector<TilePos>& tiles);
    /// Both lists from srcTiles and destTiles.
    void parseTiles();

    /// The grid editor's edits of one list (source or destination): adds the
    /// tiles it lacks (false when none is new), or removes every occurrence
    /// of the tiles (false when none was there); the text follows the list.
    bool addTiles(std::vector<TilePos> tiles, bool source);
    bool removeTiles(const std::vector<TilePos>& tiles, bool source);
    std::vector<TilePos> getTiles(bool source) const { return source ? mSources : mDestinations; }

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

    /// The persistent id the server object took when added; 0 before.
    std::int32_t getPersistentId() const { return mPersistentId; }
    /// Whether the object takes part in the map's graph: an added server
    /// object.
    bool isGraphMember() const { return isProperlyAdded() && isServerObject(); }

    String mSrcTilesText;
    String mDestTilesText;
    bool mEnabled = true;
    std::vector<TilePos> mSources;
    std::vector<TilePos> mDestinations;

protected:
    void renderEditorDisplay(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMaterial);

    std::int32_t mPersistentId = 0;
    String mAppliedSrcTiles;
    String mAppliedDestTiles;
    bool mAppliedEnabled = true;
};

extern std::int32_t TypeMapTeleporterRef;
