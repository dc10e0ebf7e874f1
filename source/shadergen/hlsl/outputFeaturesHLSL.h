// The features that finish or replace the lit colour: scene fog, visibility
// fading, the alpha-test clip, the glow mask, HDR encoding, and the outputs
// of special passes (world normals, clip-space and eye-space depth). Their
// kinds sort after the colour and lighting features, so "col" holds the lit
// colour when they run.
#pragma once

#include "shadergen/hlsl/shaderFeatureHLSL.h"

/// Per pixel from pixel shader 3.0 on unless "$useVertexFog" is set;
/// otherwise the amount comes from the vertex shader.
class FogFeatHLSL : public IncludeFeatureHLSL
{
public:
    FogFeatHLSL() : IncludeFeatureHLSL("shaders/common/quenor.hlsl") {}
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return LerpAlpha; }
    Resources resourceCounts(const MaterialFeatureData& data) override { return {0, 1}; }
    String displayName() override { return String("Fog"); }
};

/// Fades translucent surfaces by alpha and opaque ones by a screen-space
/// dither ("fizzle").
class VisibilityFeatHLSL : public IncludeFeatureHLSL
{
public:
    VisibilityFeatHLSL() : IncludeFeatureHLSL("shaders/common/quenor.hlsl") {}
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return None; }
    Resources resourceCounts(const MaterialFeatureData& data) override;
    String displayName() override { return String("Visibility"); }
};

/// Below pixel shader 3.0 it clips only in depth passes.
class AlphaTestHLSL : public ShaderFeatureHLSL
{
public:
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return None; }
    String displayName() override { return String("Alpha Test"); }
};

class GlowMaskHLSL : public ShaderFeatureHLSL
{
public:
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return None; }
    String displayName() override { return String("Glow Mask"); }
};

class HDROutHLSL : public IncludeFeatureHLSL
{
public:
    HDROutHLSL() : IncludeFeatureHLSL("shaders/common/quenor.hlsl") {}
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return None; }
    String displayName() override { return String("HDR Output"); }
};

/// World-space normals as the colour, for the normals pass.
class NormalsOutFeatHLSL : public ShaderFeatureHLSL
{
public:
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return LerpAlpha; }
    String displayName() override { return String("NormalsOut"); }
};

/// Clip-space depth as the colour.
class DepthOutHLSL : public ShaderFeatureHLSL
{
public:
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return None; }
    Resources resourceCounts(const MaterialFeatureData& data) override { return {0, 1}; }
    String displayName() override { return String("Depth (Out)"); }
    const char* outputVarName() const override { return "IN.depth"; }
};

/// Eye-space depth, written as the colour unless a conditioner writes it.
class EyeSpaceDepthOutHLSL : public ShaderFeatureHLSL
{
public:
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return None; }
    Resources resourceCounts(const MaterialFeatureData& data) override { return {0, 1}; }
    String displayName() override { return String("Eye Space Depth (Out)"); }
    const char* outputVarName() const override { return "eyeSpaceDepth"; }
};
