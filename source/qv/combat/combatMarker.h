// CombatMarker: the flat tile marker under a character's feet during a
// fight. Its unit spawns it on the server, moves it along, and shows,
// hides and re-textures its ghost; the marker only carries its placement.
//
// Contract: main thread only. Every client holds a ghost of every marker.
// The server object knows its unit; destroying the marker clears the
// unit's (and its ghost's) reference to it.
#pragma once

#include <cstdint>

#include "krn_common/krnRegistry.h"
#include "math/mPoint3.h"
#include "qnr/shapes/shapeBase.h"

class RTSUnit;

class CombatMarker : public ShapeBase, public virtual KrnRegistryObject
{
    using Parent = ShapeBase;

public:
    static ConcreteClassRep<CombatMarker> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// The transform and the scale.
    enum : std::uint32_t
    {
        MoveMask = FirstFreeBit,
    };
    static_assert(MoveMask == 0x800000u, "the unit marks the marker's move bit by value");

    CombatMarker();
    ~CombatMarker() override;

    /// False without a shape datablock; joins its side's scene and takes a
    /// flat box one tile wide.
    bool onAdd() override;
    void onRemove() override;
    /// False unless data is a ShapeBaseData; the server raises the
    /// datablock's onNewDataBlock.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    /// Marks MoveMask.
    void setTransform(const MatrixF& transform) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    void setUnit(RTSUnit* unit) { mUnit = unit; }
    RTSUnit* getUnit() const { return mUnit; }
    /// Moves the marker, keeping its rotation, and marks MoveMask.
    void setPositionAndMark(const Point3F& position);

    ShapeBaseData* mDataBlock = nullptr;
    /// Server object only: the unit that owns the marker.
    RTSUnit* mUnit = nullptr;
};

extern std::int32_t TypeCombatMarkerRef;
