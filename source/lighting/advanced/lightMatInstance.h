// The material instance the light bin draws lights with. A light already
// baked into light maps must not light lightmapped geometry again: such a
// light draws each pass twice, first on other geometry, then (the internal
// pass) on lightmapped geometry, where it only darkens the light-buffer
// colour by the light's shadow and adds specular.
//
// Contract: main thread only.
#pragma once

#include "gfx/gfxStateBlock.h"
#include "materials/matInstance.h"

class LightMatInstance : public MatInstance
{
    using Parent = MatInstance;

public:
    explicit LightMatInstance(Material* material) : MatInstance(material) {}

    /// The base's build, then the three light states from the first pass's
    /// first state; false when the build fails or gives no pass.
    bool init(const MaterialFeatureSet& features, const GFXVertexLayout* vertexLayout) override;
    /// Draws each pass twice for a light represented in light maps (the
    /// second time with the darken colour and the lightmapped state).
    bool nextPass(SceneRenderState* state, const MaterialSceneData& sceneData) override;

    /// The stencil masks select both kinds of geometry, non-lightmapped
    /// only (stencil 1) and lightmapped only (stencil 2).
    enum LightState
    {
        DynamicLight,
        StaticLightNonLightmapped,
        StaticLightLightmapped,
        LightStateCount,
    };
    GFXStateBlock* getLightState(LightState which) const { return mLightStates[which]; }
    bool isInternalPass() const { return mInternalPass; }

private:
    MaterialParameterHandle* mLightMapParamsSC = nullptr;
    bool mInternalPass = false;
    GFXStateBlockRef mLightStates[LightStateCount];
};
