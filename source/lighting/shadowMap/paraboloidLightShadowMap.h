// Paraboloid shadow maps of point lights: one hemisphere in an orthographic
// view whose vertices the shadow material bends onto the paraboloid.
#pragma once

#include "lighting/lightShadowMap.h"
#include "math/mPoint2.h"

class ParaboloidLightShadowMap : public LightShadowMap
{
public:
    explicit ParaboloidLightShadowMap(LightInfo* light) : LightShadowMap(light) {}

    void bindShaderParams(GFXShaderConstBuffer* buffer, LightShaderConstSet* constants) override;
    /// The light's own shadow type.
    ShadowType shadowKind() const override;
    const Point2F& getParaboloidScale() const { return mShadowMapScale; }
    const Point2F& getParaboloidOffset() const { return mShadowMapOffset; }

protected:
    void drawShadow(RenderPassManager* pass, const SceneRenderState* diffuseState) override;

    Point2F mShadowMapScale{1.0f, 1.0f};
    Point2F mShadowMapOffset{0.0f, 0.0f};
};
