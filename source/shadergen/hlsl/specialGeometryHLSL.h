// The vertex features of special geometry: the paraboloid projection of
// dual-paraboloid shadow maps, ground-cover foliage, particles without
// normals and imposter billboards. The ordinary transform is
// VertPositionHLSL; hardware instancing is a flag the helpers read.
#pragma once

#include "shadergen/hlsl/shaderFeatureHLSL.h"

class ParaboloidVertTransformHLSL : public ShaderFeatureHLSL
{
public:
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    Blend blendOp() override { return None; }
    Resources resourceCounts(const MaterialFeatureData& data) override { return {0, 2}; }
    String displayName() override { return String("Paraboloid Vert Transform"); }
};

class FoliageFeatureHLSL : public IncludeFeatureHLSL
{
public:
    FoliageFeatureHLSL() : IncludeFeatureHLSL("shaders/common/foliage.hlsl") {}
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    String displayName() override { return String("Foliage Feature"); }
    /// Adds its kind when it was requested.
    void decideFeature(Material* material, const GFXVertexLayout* layout, std::uint32_t stage,
                       const MaterialFeatureType& kind, const MaterialFeatureData& data,
                       MaterialFeatureSet& out) override;
    /// The ground cover's setter, bound to the user object when it is one.
    ShaderFeatureConstHandles* createConstHandles(GFXShader* shader, SimObject* userObject) override;
};

class ParticleNormalFeatureHLSL : public ShaderFeatureHLSL
{
public:
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    String displayName() override { return String("Particle Normal Generation Feature"); }
};

class ImposterVertFeatureHLSL : public IncludeFeatureHLSL
{
public:
    ImposterVertFeatureHLSL() : IncludeFeatureHLSL("shaders/common/imposter.hlsl") {}
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    String displayName() override { return String("Imposter Vert"); }
    void decideFeature(Material* material, const GFXVertexLayout* layout, std::uint32_t stage,
                       const MaterialFeatureType& kind, const MaterialFeatureData& data,
                       MaterialFeatureSet& out) override;
};
