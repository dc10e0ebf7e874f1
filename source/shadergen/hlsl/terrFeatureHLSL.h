// The HLSL features of terrain cell materials: the base texture, up to
// three detail and macro layers blended by the layer texture, their normal
// maps in the pre-pass, the light map of basic lighting and the alpha of
// additive passes. Per-layer features take the layer's place in the pass
// (0..2) as their process index and format their "%d" names with it.
//
// Contract: main thread only. Variables several layers share ("dist",
// "layerSample", "blendTotal", "negViewTS", "gbNormal", "detailColor",
// "macroColor", "lightMask") are made by the first feature needing them
// and found by name by the others.
#pragma once

#include "gfx/gfxEnums.h"
#include "shadergen/hlsl/shaderFeatureHLSL.h"

class TerrainFeatHLSL : public ShaderFeatureHLSL
{
public:
    ~TerrainFeatHLSL() override = default;

protected:
    /// "detCoord%d" / "macroCoord%d" as the pixel shader reads them.
    Var* detailCoordInput(Vector<ShaderComponent*>& components);
    Var* macroCoordInput(Vector<ShaderComponent*>& components);
    /// "normalMap%d" on the next texture unit.
    Var* normalMapSampler();
    /// "detailIdStrengthParallax%d" / "macroIdStrengthParallax%d".
    Var* detailIdStrengthParallaxUniform();
    Var* macroIdStrengthParallaxUniform();

    /// The name followed by the process index.
    String indexed(const char* name) const;
    /// The named variable, or a new sampler of that name.
    Var* useSampler(const char* name);
    /// The kind is in the set at this feature's index or without one.
    bool hasAtIndex(const MaterialFeatureData& data, const MaterialFeatureType& kind) const;
    /// The same for another index.
    static bool hasAtIndex(const MaterialFeatureData& data, const MaterialFeatureType& kind,
                           std::int32_t index);
};

class TerrainBaseMapFeatHLSL : public TerrainFeatHLSL
{
public:
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Resources resourceCounts(const MaterialFeatureData& data) override;
    String displayName() override { return String("Terrain Base Texture"); }
};

/// The detail layer, and with macro set the macro layer, which is the
/// detail layer without parallax under its own names.
class TerrainDetailMapFeatHLSL : public TerrainFeatHLSL
{
public:
    TerrainDetailMapFeatHLSL();
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Resources resourceCounts(const MaterialFeatureData& data) override;
    String displayName() override { return String("Terrain Detail Texture"); }

protected:
    explicit TerrainDetailMapFeatHLSL(bool macro);

private:
    bool mMacro;
    ShaderIncludeDependency mQuenorDep;
    ShaderIncludeDependency mTerrainDep;
};

class TerrainMacroMapFeatHLSL : public TerrainDetailMapFeatHLSL
{
public:
    TerrainMacroMapFeatHLSL() : TerrainDetailMapFeatHLSL(true) {}
    String displayName() override { return String("Terrain Macro Texture"); }
};

/// Works only in the pre-pass, where it bends "gbNormal".
class TerrainNormalMapFeatHLSL : public TerrainFeatHLSL
{
public:
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Resources resourceCounts(const MaterialFeatureData& data) override;
    String displayName() override { return String("Terrain Normal Texture"); }
};

class TerrainLightMapFeatHLSL : public TerrainFeatHLSL
{
public:
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Resources resourceCounts(const MaterialFeatureData& data) override;
    String displayName() override { return String("Terrain Lightmap Texture"); }
};

class TerrainAdditiveFeatHLSL : public TerrainFeatHLSL
{
public:
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    String displayName() override { return String("Terrain Additive"); }
};

/// Registers one feature per terrain kind with the generator's feature
/// manager for the Direct3D 9 kinds; nothing for any other.
void registerTerrainFeatures(GFXAdapterType type);
