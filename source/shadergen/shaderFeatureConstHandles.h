// Shader constants a feature sets itself at draw time for one pass's shader.
// The processed material owns them per pass and calls setConsts once per
// draw, after its own scene constants.
#pragma once

class GFXShader;
class GFXShaderConstBuffer;
class SceneRenderState;
struct MaterialSceneData;

class ShaderFeatureConstHandles
{
public:
    virtual ~ShaderFeatureConstHandles() = default;
    /// Looks the constants up in the shader.
    virtual void init(GFXShader* shader) = 0;
    virtual void setConsts(SceneRenderState* state, const MaterialSceneData& sceneData,
                           GFXShaderConstBuffer* buffer) = 0;
};
