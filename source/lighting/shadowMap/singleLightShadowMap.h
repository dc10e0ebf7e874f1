// The shadow map of a spot light: one perspective view through its cone.
#pragma once

#include "lighting/lightShadowMap.h"

class SingleLightShadowMap : public LightShadowMap
{
public:
    explicit SingleLightShadowMap(LightInfo* light) : LightShadowMap(light) {}

    void bindShaderParams(GFXShaderConstBuffer* buffer, LightShaderConstSet* constants) override;
    ShadowType shadowKind() const override { return ShadowType_Spot; }

protected:
    void drawShadow(RenderPassManager* pass, const SceneRenderState* diffuseState) override;
};

/// The constants every kind but the directional one sets: the tap rotation
/// texture, the light parameters and the softness.
void bindCommonShadowParams(const LightShadowMap& map, GFXShaderConstBuffer* buffer,
                            LightShaderConstSet* constants, const Point2F* atlasScale = nullptr,
                            const Point2F* atlasOffset = nullptr);
