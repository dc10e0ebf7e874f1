// TeleportMarker: a destination on the level to which scripts and dialogues
// move characters, shown only in the level editor; and TeleportMarkerData,
// its datablock. Every marker takes the one datablock named
// "MarkerTeleport", whatever its level entry names. This file also holds the
// switch of the interactive objects' highlighting.
//
// Contract: a server marker without a "MarkerTeleport" object is not added.
// The marker keeps no state besides its transform. Main thread only.
#pragma once

#include "krn_common/gameMap.h"
#include "krn_common/krnRegistry.h"
#include "qnr/shapes/staticShape.h"

struct DelegateRenderInst;

class TeleportMarkerData : public StaticShapeData
{
    using Parent = StaticShapeData;

public:
    static ConcreteClassRep<TeleportMarkerData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
};

class TeleportMarker : public StaticShape, public virtual KrnRegistryObject
{
    using Parent = StaticShape;

public:
    static ConcreteClassRep<TeleportMarker> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    static constexpr const char* DataBlockName = "MarkerTeleport";

    TeleportMarker();
    ~TeleportMarker() override;

    /// Server: takes the "MarkerTeleport" datablock; false, warned, without
    /// one.
    bool onAdd() override;
    /// False for a datablock that is not a TeleportMarkerData.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    /// The shape plays its "ambient" sequence while the editor is open.
    void onEditorOpened() override;
    void onEditorClosed() override;
    /// Only while the mission is edited: the shape and a square on the
    /// marked tile.
    void prepareRender(SceneRenderState* state) override;

    /// The marker's tile and the floor its height stands on.
    TilePos getTile() const;

    /// Whether the interactive objects show their icons.
    static bool isHighlighting();
    /// Inverts the highlighting for "true" (any case) or a non-zero number.
    static void toggleHighlight(const char* value);

private:
    void renderTileSquare(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMaterial);
};

extern std::int32_t TypeTeleportMarkerRef;
extern std::int32_t TypeTeleportMarkerDataRef;
