// The features that put a surface colour together in the pixel shader: the
// base texture, an overlay, the material's diffuse colour, the vertex
// colour, a detail texture, the specular map and the accumulation texture.
// Each blends into "col" with blendColor, so the first of them assigns and
// later ones blend; texture animation is a marker the others read.
#pragma once

#include "shadergen/hlsl/shaderFeatureHLSL.h"

class DiffuseMapFeatHLSL : public ShaderFeatureHLSL
{
public:
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return LerpAlpha; }
    Resources resourceCounts(const MaterialFeatureData& data) override { return {1, 1}; }
    void bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                      RenderPassData* pass, std::uint32_t& texIndex) override;
    String displayName() override { return String("Base Texture"); }
};

class OverlayTexFeatHLSL : public ShaderFeatureHLSL
{
public:
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return LerpAlpha; }
    Resources resourceCounts(const MaterialFeatureData& data) override { return {1, 1}; }
    void bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                      RenderPassData* pass, std::uint32_t& texIndex) override;
    String displayName() override { return String("Overlay Texture"); }
};

class DiffuseFeatureHLSL : public ShaderFeatureHLSL
{
public:
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return None; }
    String displayName() override { return String("Diffuse Color"); }
};

class DiffuseVertColorFeatureHLSL : public ShaderFeatureHLSL
{
public:
    /// Without a colour in the vertex format it writes white, which changes
    /// nothing, so the pixel input it reads is never undefined.
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return None; }
    String displayName() override { return String("Diffuse Vertex Color"); }
};

/// A marker: the texture features route their coordinates through "texMat".
class TexAnimHLSL : public ShaderFeatureHLSL
{
public:
    Blend blendOp() override { return None; }
    String displayName() override { return String("Texture Animation"); }
};

class DetailFeatHLSL : public ShaderFeatureHLSL
{
public:
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return Mul; }
    Resources resourceCounts(const MaterialFeatureData& data) override { return {1, 1}; }
    void bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                      RenderPassData* pass, std::uint32_t& texIndex) override;
    String displayName() override { return String("Detail"); }
};

/// Writes no colour: the lighting reads its "specularColor".
class SpecularMapHLSL : public ShaderFeatureHLSL
{
public:
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return Add; }
    Resources resourceCounts(const MaterialFeatureData& data) override { return {1, 0}; }
    void bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                      RenderPassData* pass, std::uint32_t& texIndex) override;
    String displayName() override { return String("Specular Map"); }
};

/// Blends the accumulation texture in where the normal points along the
/// accumulation vector.
class AccuTexFeatHLSL : public ShaderFeatureHLSL
{
public:
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return LerpAlpha; }
    Resources resourceCounts(const MaterialFeatureData& data) override { return {1, 1}; }
    void bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                      RenderPassData* pass, std::uint32_t& texIndex) override;
    String displayName() override { return String("Accu Texture"); }
};
