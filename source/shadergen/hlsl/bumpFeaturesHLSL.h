// The normal map, which turns a material's normal map (and a detail normal
// map) into the per-pixel world-space normal "wsNormal", and parallax,
// which shifts the texture coordinate along the tangent-space view
// direction before any texture is sampled. Both share one "bumpMap".
#pragma once

#include "shadergen/hlsl/shaderFeatureHLSL.h"

class BumpFeatHLSL : public ShaderFeatureHLSL
{
public:
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return LerpAlpha; }
    Resources resourceCounts(const MaterialFeatureData& data) override;
    void bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                      RenderPassData* pass, std::uint32_t& texIndex) override;
    String displayName() override { return String("Bumpmap"); }
};

class ParallaxFeatHLSL : public IncludeFeatureHLSL
{
public:
    ParallaxFeatHLSL() : IncludeFeatureHLSL("shaders/common/quenor.hlsl") {}
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return Add; }
    Resources resourceCounts(const MaterialFeatureData& data) override;
    void bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                      RenderPassData* pass, std::uint32_t& texIndex) override;
    String displayName() override { return String("Parallax"); }
};
