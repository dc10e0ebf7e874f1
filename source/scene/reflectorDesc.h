// ReflectorDesc: the datablock that says how a dynamic reflection renders -
// texture size, clip distances, which object types appear in it, level of
// detail, update priority and rate, and whether an occlusion query may skip
// it. Shapes and water name one; the server sends it to every client.
//
// Contract: main thread only. Values arrive from the network unchecked;
// the reflectors clamp what they size or divide by.
#pragma once

#include <cstdint>

#include "console/sim/dataBlock.h"

class ReflectorDesc : public SimDataBlock
{
    using Parent = SimDataBlock;

public:
    static ConcreteClassRep<ReflectorDesc> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Field order, as packData writes them.
    void packData(BitStream* stream) override;
    /// A stream that runs short leaves every field as it was.
    void unpackData(BitStream* stream) override;
    bool preload(bool server, String& errorText) override;

    std::int32_t mTexSize = 256;
    float mNearDist = 0.1f;
    float mFarDist = 1000.0f;
    std::uint32_t mObjectTypeMask = 0xFFFFFFFFu;
    float mDetailAdjust = 1.0f;
    float mPriority = 1.0f;
    std::int32_t mMaxRateMs = 15;
    bool mUseOcclusionQuery = true;
};

/// Console type of a ReflectorDesc pointer given by id or name.
extern std::int32_t TypeReflectorDescRef;
