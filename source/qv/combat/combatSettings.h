// CombatSettings: one combat area of a level, the tiles a fight that uses
// it takes place on and the tiles given characters are moved to when it
// starts, and CombatSettingsData, its datablock. While a fight uses it (and
// always in the level editor) it draws its tiles as a grid overlay.
//
// Contract: main thread only. The texts are the truth; the tile lists are
// parsed from them on the server when added or edited, and on clients when
// an update carries them. Texts longer than a stream string can carry are
// refused where they are set.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"
#include "krn_common/krnRegistry.h"
#include "math/mPoint3.h"
#include "qnr/shapes/staticShape.h"

class BaseMatInstance;
class DelegateRenderInst;

class CombatSettingsData : public StaticShapeData
{
    using Parent = StaticShapeData;

public:
    static ConcreteClassRep<CombatSettingsData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
};

struct CombatTileLock
{
    std::int32_t charId = 0;
    Point3I tile;
};

class CombatSettings : public StaticShape, public virtual KrnRegistryObject
{
    using Parent = StaticShape;

public:
    static ConcreteClassRep<CombatSettings> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    enum : std::uint32_t
    {
        TilesMask = 1u << 24,
        CombatActiveMask = 1u << 25,
    };
    /// The longest text a ghost update carries whole.
    static constexpr std::uint32_t kMaxTextLength = 0xFFFF;

    CombatSettings();
    ~CombatSettings() override;

    /// The server parses both texts.
    bool onAdd() override;
    /// False for a datablock that is not a CombatSettingsData.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    void inspectPreApply() override;
    /// Reparses a changed text and sends both.
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// The shape only in the editor; the overlay in the editor or while the
    /// area's fight goes on.
    void prepareRender(SceneRenderState* state) override;
    void renderObject(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMaterial);

    void parseTiles();
    void parseTileLocks();
    /// The box around the tiles on the map; the shape's (or a unit box)
    /// when none is on it. Nothing before the map exists.
    void updateBounds();
    /// Appends the tiles not yet listed; false, changing nothing, when all
    /// are, or when the text would grow past kMaxTextLength.
    bool addTiles(std::vector<Point3I> tiles);
    /// Removes every occurrence of each tile and writes the text anew;
    /// whether one was removed.
    bool removeTiles(std::vector<Point3I> tiles);
    bool hasTile(const Point3I& tile) const;
    bool hasTileLock(std::int32_t charId) const;
    /// Whether the placement before the fight may set the character on the
    /// tile: the character is not locked to a tile of its own, and the tile
    /// is one of the area's or of its further placement tiles, on the map
    /// and passable. Who stands there is not asked.
    bool allowsPlacement(std::int32_t charId, const Point3I& tile) const;
    /// The area's tiles, then the further tiles ("placementTiles") a member
    /// may be moved to before the fight: near the area, where the fight's
    /// start puts no one of itself (a doorway, the room before it).
    std::vector<Point3I> getPlacementTiles() const;
    void setCombatActive(bool active);
    bool isCombatActive() const { return mCombatActive; }

    const std::vector<Point3I>& getTiles() const { return mTiles; }
    const std::vector<CombatTileLock>& getTileLocks() const { return mTileLocks; }
    const String& getTilesText() const { return mTilesText; }
    const String& getTileLocksText() const { return mTileLocksText; }

    /// The overlay alpha at the time for a pulse of the length: min with
    /// pulsing off or a pulse length of 0 or below.
    static std::uint8_t pulseAlpha(std::int32_t min, std::int32_t range, bool pulse, std::int32_t seconds,
                                   std::uint32_t timeMs);
    /// Forgets the overlay preferences, so that the next draw reads them.
    static void resetOverlayPreferences();

    CombatSettingsData* mDataBlock = nullptr;

private:
    static bool setTextField(void* object, const char* index, const char* data, String CombatSettings::*member);
    static bool setTilesField(void* object, const char* index, const char* data);
    static bool setTileLocksField(void* object, const char* index, const char* data);
    static bool setPlacementTilesField(void* object, const char* index, const char* data);
    /// The "x,y,z;" entries of the text; a faulty one is warned of.
    std::vector<Point3I> parseTileList(const String& text);
    const char* nameForLog() const;

    String mTilesText;
    String mPrevTilesText;
    String mTileLocksText;
    String mPrevTileLocksText;
    std::vector<Point3I> mTiles;
    std::vector<CombatTileLock> mTileLocks;
    // Read by the server alone, where the placement is decided.
    String mPlacementTilesText;
    String mPrevPlacementTilesText;
    std::vector<Point3I> mPlacementTiles;
    bool mCombatActive = false;
};

extern std::int32_t TypeCombatSettingsRef;
extern std::int32_t TypeCombatSettingsDataRef;
