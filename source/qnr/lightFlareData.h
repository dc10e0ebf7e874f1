// LightFlareData: the datablock describing a lens flare - up to 20 textured
// quads ("elements") cut from one texture sheet and laid along the line from
// the light's position on screen through the centre of the projection.
// Script defines it on the server; it travels to the clients.
//
// Contract: main thread only. An element count read from the network is
// clamped to 20; a stream cut short leaves the datablock as it was.
#pragma once

#include <cstdint>

#include "console/sim/dataBlock.h"
#include "core/strings/stringTable.h"
#include "math/mColor.h"
#include "math/mRect.h"

class LightFlareData : public SimDataBlock
{
    using Parent = SimDataBlock;

public:
    static constexpr std::uint32_t MaxElements = 20;

    LightFlareData();

    static ConcreteClassRep<LightFlareData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    bool preload(bool server, String& errorText) override;
    void inspectPostApply() override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;

    /// Counts the leading elements whose distance is not -1.
    bool loadResources(bool server);
    std::uint32_t getElementCount() const { return mElementCount; }

    float mScale = 1.0f;
    bool mFlareEnabled = true;
    InternedString mFlareTextureName;
    float mOcclusionRadius = 0.0f;
    bool mRenderReflectPass = true;
    RectF mElementRect[MaxElements];
    float mElementDist[MaxElements];
    float mElementScale[MaxElements];
    ColorF mElementTint[MaxElements];
    bool mElementRotate[MaxElements];
    bool mElementUseLightColor[MaxElements];
    std::uint32_t mElementCount = 0;
};

/// Console type of a LightFlareData pointer given by id or name.
extern std::int32_t TypeLightFlareDataRef;
