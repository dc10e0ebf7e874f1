// The ground cover's constant setter for the foliage feature's shaders: it
// sets the cover's type rectangles, fade, wind and camera constants for each
// draw. Made for the user object of a material instance; without a ground
// cover it sets nothing.
#pragma once

#include "shadergen/shaderFeatureConstHandles.h"

class GFXShaderConstHandle;
class GroundCover;

class GroundCoverShaderConstHandles : public ShaderFeatureConstHandles
{
public:
    /// groundCover may be null.
    explicit GroundCoverShaderConstHandles(GroundCover* groundCover) : mGroundCover(groundCover) {}

    /// Looks up the seven "$gc_" constants.
    void init(GFXShader* shader) override;
    void setConsts(SceneRenderState* state, const MaterialSceneData& sceneData,
                   GFXShaderConstBuffer* buffer) override;

    GroundCover* getGroundCover() const { return mGroundCover; }

private:
    GroundCover* mGroundCover;
    GFXShader* mShader = nullptr;
    GFXShaderConstHandle* mTypeRectsSC = nullptr;
    GFXShaderConstHandle* mFadeSC = nullptr;
    GFXShaderConstHandle* mWindDirSC = nullptr;
    GFXShaderConstHandle* mGustInfoSC = nullptr;
    GFXShaderConstHandle* mTurbInfoSC = nullptr;
    GFXShaderConstHandle* mCamRightSC = nullptr;
    GFXShaderConstHandle* mCamUpSC = nullptr;
};
