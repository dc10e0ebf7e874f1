// MissionArea: the playable rectangle of a level in the world's x, y plane,
// with two flight-ceiling values that are only stored and sent. At most one
// server instance exists at a time; it is always in scope, so every client
// holds a copy for drawing.
//
// Contract: main thread only. serverInstance and sharedArea are plain
// process-wide values.
#pragma once

#include <cstdint>

#include "math/mRect.h"
#include "sim/netObject.h"

class MissionArea : public NetObject
{
    using Parent = NetObject;

public:
    static ConcreteClassRep<MissionArea> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Dirty bit: the area or the ceiling values changed.
    static constexpr std::uint32_t UpdateMask = 1u;

    MissionArea();

    /// A second server instance is refused (with an error line) while the
    /// first exists.
    bool onAdd() override;
    void onRemove() override;
    /// Sends the area and the ceiling values again.
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    /// The registered server instance, or null.
    static MissionArea* getServerObject() { return smServerInstance; }
    const RectI& getArea() const { return mArea; }
    /// Stores the rectangle here and in sharedArea; marks nothing dirty, so
    /// callers that want clients to see it call inspectPostApply.
    void setArea(const RectI& area);
    float getFlightCeiling() const { return mFlightCeiling; }
    float getFlightCeilingRange() const { return mFlightCeilingRange; }

    /// The last rectangle any instance's setArea stored; the mission-area
    /// editor reads and writes it too.
    static RectI sharedArea;

private:
    static MissionArea* smServerInstance;

    RectI mArea{768, 768, 512, 512};
    float mFlightCeiling = 2000.0f;
    float mFlightCeilingRange = 50.0f;
};

extern std::int32_t TypeMissionAreaRef;
