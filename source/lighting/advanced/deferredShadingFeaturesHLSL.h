// The shader features that replace the forward lighting ones while the
// deferred lighting is active: a material's colour pass reads the light
// buffer ("lightinfo") at the pixel's screen position instead of lighting
// itself, and the pre-pass writes view-space normals from normal maps.
// A pass with MFT_ForwardShading keeps the forward code.
//
// Contract: main thread only, like every shader feature.
#pragma once

#include "gfx/gfxEnums.h"
#include "shadergen/hlsl/bumpFeaturesHLSL.h"
#include "shadergen/hlsl/lightingFeaturesHLSL.h"

/// Unpacks the light buffer into d_lightcolor, d_NL_Att and d_specular
/// and multiplies the colour by the light.
class DeferredRTLightingFeatHLSL : public RTLightingFeatHLSL
{
    using Parent = RTLightingFeatHLSL;

public:
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    /// No code without a "lightinfo" target holding a conditioner.
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    /// "lightinfoUncondition" naming the light buffer's uncondition method.
    void addPixelMacros(Vector<ShaderMacro>& macros, const MaterialFeatureData& data) override;
    Blend blendOp() override { return None; }
    Resources resourceCounts(const MaterialFeatureData& data) override;
    void bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                      RenderPassData* pass, std::uint32_t& texIndex) override;
    String displayName() override { return "Deferred RT Lighting"; }
};

/// View-space normals for the pre-pass, and the normal-map sample the
/// deferred specular masks with.
class DeferredBumpFeatHLSL : public BumpFeatHLSL
{
    using Parent = BumpFeatHLSL;

public:
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return LerpAlpha; }
    Resources resourceCounts(const MaterialFeatureData& data) override;
    void bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                      RenderPassData* pass, std::uint32_t& texIndex) override;
    String displayName() override { return "Bumpmap [Deferred]"; }
};

/// Specular from the light buffer's specular term.
class DeferredPixelSpecularHLSL : public PixelSpecularHLSL
{
    using Parent = PixelSpecularHLSL;

public:
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Resources resourceCounts(const MaterialFeatureData& data) override { return {}; }
    String displayName() override { return "Pixel Specular [Deferred]"; }
};

/// Minnaert shading from the G-buffer normal.
class DeferredMinnaertHLSL : public ShaderFeatureHLSL
{
public:
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    /// "prepassUncondition" naming the G-buffer's uncondition method.
    void addPixelMacros(Vector<ShaderMacro>& macros, const MaterialFeatureData& data) override;
    Resources resourceCounts(const MaterialFeatureData& data) override;
    void bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                      RenderPassData* pass, std::uint32_t& texIndex) override;
    String displayName() override { return "Minnaert Shading [Deferred]"; }
};

/// The sub-surface approximation; it takes the place of the real-time
/// lighting's multiplication, which that feature leaves out for it.
class DeferredSubSurfaceHLSL : public ShaderFeatureHLSL
{
public:
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    String displayName() override { return "Sub-Surface Approximation [Deferred]"; }
};

/// Registers the G-buffer conditioner for the pre-pass format and the
/// deferred features for their kinds, replacing (and deleting) what was
/// registered before, and gives "prepass" the conditioner. Nothing is
/// registered on an OpenGL device. The light-buffer format is unused.
void registerDeferredFeatures(GFXFormat prePassFormat, GFXFormat lightBufferFormat);
/// Clears the conditioner of "prepass" and removes the six kinds' features.
void unregisterDeferredFeatures();
