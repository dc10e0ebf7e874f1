// GridMarker: a short-lived shape on a map tile, the feedback of a move
// order ("MarkerWalkOk", "MarkerWalkNo"). Its shape plays the datablock's
// start animation and the server deletes the marker once that animation's
// length has passed; clients see an ordinary ghost.
//
// Contract: ghosted to every client. Only the server object ends itself,
// through a deferred delete after the tick that finds its time over, never
// inside the process list's walk. Main thread only.
#pragma once

#include <cstdint>

#include "krn_common/krnRegistry.h"
#include "qnr/shapes/shapeBase.h"

class GridMarker : public ShapeBase, public virtual KrnRegistryObject
{
    using Parent = ShapeBase;

public:
    static ConcreteClassRep<GridMarker> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    enum : std::uint32_t
    {
        PositionMask = FirstFreeBit,
    };
    /// The lifetime when the start animation is missing, in milliseconds.
    static constexpr std::int32_t DefaultLifetime = 1000;

    GridMarker();
    ~GridMarker() override;

    /// False without a datablock. The server takes its start time and the
    /// start animation's length.
    bool onAdd() override;
    void onRemove() override;
    /// False for a datablock that is not a ShapeBaseData.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    /// Marks PositionMask.
    void setTransform(const MatrixF& transform) override;
    /// Server: once the lifetime has passed, the marker deletes itself.
    void processTick(const Move* move) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    std::uint32_t getStartTime() const { return mStartTime; }
    std::int32_t getLifetime() const { return mLifetime; }

private:
    std::uint32_t mStartTime = 0;
    std::int32_t mLifetime = DefaultLifetime;
    bool mDeleting = false;
};

extern std::int32_t TypeGridMarkerRef;
