// The ground cover's constant setter for the foliage feature's shaders: it
// sets the cover's wind and fade constants for each draw. Made for the
// user object of a material instance; without a ground cover it sets
// nothing.
#pragma once

#include "shadergen/shaderFeatureConstHandles.h"

class GroundCover;

class GroundCoverShaderConstHandles : public ShaderFeatureConstHandles
{
public:
    /// groundCover may be null.
    explicit GroundCoverShaderConstHandles(GroundCover* groundCover) : mGroundCover(groundCover) {}

    void init(GFXShader* shader) override { mShader = shader; }
    void setConsts(SceneRenderState* state, const MaterialSceneData& sceneData,
                   GFXShaderConstBuffer* buffer) override;

    GroundCover* getGroundCover() const { return mGroundCover; }

private:
    GroundCover* mGroundCover;
    GFXShader* mShader = nullptr;
};
