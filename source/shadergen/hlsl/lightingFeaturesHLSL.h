// The features that light the surface colour: per-pixel lighting by up to
// four lights, the specular term, baked light and tone maps, vertex
// lighting and cube-map reflection. They run after the colour features and
// blend into "col". Under the deferred lighting, whose features declare the
// light-buffer values "d_lightcolor" and "d_NL_Att", they read those when
// present.
#pragma once

#include "shadergen/hlsl/shaderFeatureHLSL.h"

class RTLightingFeatHLSL : public IncludeFeatureHLSL
{
public:
    RTLightingFeatHLSL() : IncludeFeatureHLSL("shaders/common/lighting.hlsl") {}
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return None; }
    Resources resourceCounts(const MaterialFeatureData& data) override;
    String displayName() override { return String("RT Lighting"); }
};

/// Adds the real-time lighting's "specular" to the colour.
class PixelSpecularHLSL : public IncludeFeatureHLSL
{
public:
    PixelSpecularHLSL() : IncludeFeatureHLSL("shaders/common/lighting.hlsl") {}
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return Add; }
    String displayName() override { return String("Pixel Specular"); }
};

/// Writes into render target 1 with "MFT_LightbufferMRT".
class LightmapFeatHLSL : public ShaderFeatureHLSL
{
public:
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return LerpAlpha; }
    Resources resourceCounts(const MaterialFeatureData& data) override { return {1, 1}; }
    void bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                      RenderPassData* pass, std::uint32_t& texIndex) override;
    String displayName() override { return String("Lightmap"); }
    std::uint32_t outputTargets(const MaterialFeatureData& data) const override;
};

class TonemapFeatHLSL : public ShaderFeatureHLSL
{
public:
    /// Without a second texture coordinate it writes zero into the one the
    /// pixel shader reads.
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return LerpAlpha; }
    Resources resourceCounts(const MaterialFeatureData& data) override { return {1, 1}; }
    void bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                      RenderPassData* pass, std::uint32_t& texIndex) override;
    String displayName() override { return String("Tonemap"); }
    std::uint32_t outputTargets(const MaterialFeatureData& data) const override;
};

class VertLitHLSL : public ShaderFeatureHLSL
{
public:
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return None; }
    String displayName() override { return String("Vert Lit"); }
    std::uint32_t outputTargets(const MaterialFeatureData& data) const override;
};

/// Reflects a cube map, glossed by the base texture's or normal map's alpha.
/// Without a normal in the vertex format the reflection vector is zero.
class ReflectCubeFeatHLSL : public ShaderFeatureHLSL
{
public:
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return Add; }
    Resources resourceCounts(const MaterialFeatureData& data) override;
    /// The gloss texture when this pass draws no base or normal map, then
    /// the stage's cube map or the draw's dynamic one.
    void bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                      RenderPassData* pass, std::uint32_t& texIndex) override;
    String displayName() override { return String("Reflect Cube"); }
};
