// LightMapParams: how a light relates to baked light maps - whether it is
// baked in, the colour dynamic shadows darken light-mapped geometry by, and
// whether light-mapped geometry is drawn into its shadow maps. Travels with
// its light in the light's network updates.
//
// Contract: main thread only. The darkening colour's alpha is -1 after
// construction and after every unpack.
#pragma once

#include "lighting/lightManager.h"
#include "math/mColor.h"

class LightMapParams : public LightInfoEx
{
public:
    LightMapParams() = default;

    /// The kind registered under "LightMapParams".
    static LightInfoExKind getKindStatic();
    LightInfoExKind getKind() const override { return getKindStatic(); }
    void copyFrom(const LightInfoEx*) override {}
    /// Two flags, then the darkening colour as four bytes.
    void packUpdate(BitStream* stream) const override;
    void unpackUpdate(BitStream* stream) override;

    bool representedInLightmap = false;
    ColorF shadowDarkenColor{0.0f, 0.0f, 0.0f, -1.0f};
    bool includeLightmappedGeometryInShadow = false;
};
