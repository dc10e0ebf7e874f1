// The wind's vertex bending. MFT_WindEffect marks materials whose vertex
// shader sways by the wind; WindDeformationHLSL writes that code through
// "shaders/common/wind.hlsl" (windBranchBending, windTrunkBending), and
// WindDeformationConstHandles fills its constants per draw from the wind
// state of the forest item drawn.
//
// Contract: main thread only (shader generation and drawing).
#pragma once

#include "shadergen/featureType.h"
#include "shadergen/hlsl/shaderFeatureHLSL.h"
#include "shadergen/shaderFeatureConstHandles.h"

class GFXShaderConstHandle;

extern const MaterialFeatureType MFT_WindEffect;

class WindDeformationHLSL : public IncludeFeatureHLSL
{
public:
    WindDeformationHLSL() : IncludeFeatureHLSL("shaders/common/wind.hlsl") {}

    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    String displayName() override { return String("Wind Effect"); }
    /// On when the layout has colours and the material asked for the kind.
    void decideFeature(Material* material, const GFXVertexLayout* layout, std::uint32_t stage,
                       const MaterialFeatureType& kind, const MaterialFeatureData& data,
                       MaterialFeatureSet& out) override;
    ShaderFeatureConstHandles* createConstHandles(GFXShader* shader, SimObject* userObject) override;
};

class WindDeformationConstHandles : public ShaderFeatureConstHandles
{
public:
    void init(GFXShader* shader) override;
    /// From the item the draw carries: its type's wind parameters and its
    /// tree's bend and speed in its own space, faded out toward the edge of
    /// the wind radius.
    void setConsts(SceneRenderState* state, const MaterialSceneData& sceneData,
                   GFXShaderConstBuffer* buffer) override;

private:
    GFXShaderConstHandle* mWindDirAndSpeed = nullptr;
    GFXShaderConstHandle* mWindParams = nullptr;
};
