// Dual paraboloid shadow maps of point lights: both hemispheres side by
// side in one 2T x T texture, drawn in one pass or in two.
#pragma once

#include "lighting/shadowMap/paraboloidLightShadowMap.h"

class DualParaboloidLightShadowMap : public ParaboloidLightShadowMap
{
public:
    explicit DualParaboloidLightShadowMap(LightInfo* light) : ParaboloidLightShadowMap(light) {}

    /// Scene draws of the last update (one or two).
    std::uint32_t getLastDrawCount() const { return mLastDrawCount; }

protected:
    void drawShadow(RenderPassManager* pass, const SceneRenderState* diffuseState) override;

private:
    std::uint32_t mLastDrawCount = 0;
};
