// The base of every HLSL feature: the back-end helpers of the feature
// interface and the shared helpers that find or create the variables
// several features use ("objTrans", "wsPosition", "outWorldToTangent" ...).
// Those names are the contract between features: a feature that needs a
// value another may have made looks it up by name first.
//
// Contract: main thread only; every element made here belongs to the
// element list. Helpers given components expect the generator's four:
// 0 vertex input, 1 "ConnectData", 2 and 3 the parameter definitions.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "shadergen/shaderDependency.h"
#include "shadergen/shaderFeature.h"

class ShaderConnector;

class ShaderFeatureHLSL : public ShaderFeature
{
public:
    /// The first live Var of exactly that name, in creation order.
    Var* findVar(const char* name) override;
    /// "objToTangentSpace" from "normal" and "T" (identity rows without).
    MultiLine* buildTangentSpaceMatrix(Vector<ShaderComponent*>& components, Var** matrix) override;
    MultiLine* decodeNormalSample(LangElement* sample, LangElement* declaration, Var* normal,
                                  const MaterialFeatureData& data) override;
    /// An expression combining element into "col" (target 1) or "col1":
    /// the first writer assigns, later ones blend.
    LangElement* blendColor(LangElement* element, Blend blend, LangElement* lerpElement = nullptr,
                            std::uint32_t outputTarget = DefaultTarget) override;

    // Shared helpers: each returns the named variable when it exists and
    // otherwise creates it, appending what it emits to meta.
    Var* useObjToTangentSpace(Vector<ShaderComponent*>& components, MultiLine* meta);
    Var* useObjTrans(Vector<ShaderComponent*>& components, bool instancing, MultiLine* meta);
    Var* useModelview(Vector<ShaderComponent*>& components, bool instancing, MultiLine* meta);
    Var* useWorldViewOnly(Vector<ShaderComponent*>& components, bool instancing, MultiLine* meta);
    Var* useViewToObj(Vector<ShaderComponent*>& components, bool instancing, MultiLine* meta);
    void emitWsPosition(Vector<ShaderComponent*>& components, bool instancing, MultiLine* meta,
                        LangElement* target);
    Var* useOutWsPosition(Vector<ShaderComponent*>& components, bool instancing, MultiLine* meta);
    Var* useInWsPosition(Vector<ShaderComponent*>& components);
    Var* useWsView(Var* wsPosition, MultiLine* meta);
    Var* useOutTexCoord(bool texAnim, MultiLine* meta, Vector<ShaderComponent*>& components);
    Var* useInTexCoord(const char* name, const char* type, bool mapsToSampler,
                       Vector<ShaderComponent*>& components);
    Var* useOutDetCoord(Vector<ShaderComponent*>& components, MultiLine* meta, bool texAnim);
    Var* useOutWorldToTangent(Vector<ShaderComponent*>& components, MultiLine* meta,
                              const MaterialFeatureData& data);
    Var* useOutViewToTangent(Vector<ShaderComponent*>& components, MultiLine* meta,
                             const MaterialFeatureData& data);
    Var* useInWorldToTangent(Vector<ShaderComponent*>& components);
    Var* useInViewToTangent(Vector<ShaderComponent*>& components);
    /// Null from pixel shader 3.0 on, where the pixel shader reads VPOS.
    Var* useOutVpos(MultiLine* meta, Vector<ShaderComponent*>& components);
    Var* useInVpos(MultiLine* meta, Vector<ShaderComponent*>& components);
    Var* useBumpMapSampler();
    /// The pixel code that scales "visibility" (found, or a uniform of sort
    /// position 2) by the fade the vertex shader passed in fadeName.
    MultiLine* fadeVisibility(Vector<ShaderComponent*>& components, const char* fadeName);

protected:
    /// Puts the stage's texture of the kind (possibly none) with the sampler
    /// name and texture kind at the texture index and advances it.
    static void bindStageTexture(const StageTextures& stageTextures, const MaterialFeatureType& kind,
                                 const char* samplerName, std::int32_t texKind, RenderPassData* pass,
                                 std::uint32_t& texIndex);

    /// "outWorldToTangent" (world) or "outViewToTangent" from the existing
    /// source matrix, or one built from the tangent space.
    Var* useOutTangentMatrix(Vector<ShaderComponent*>& components, MultiLine* meta,
                             const MaterialFeatureData& data, bool world);
    /// "worldToObj": a uniform, or with instancing the transposed object
    /// transform.
    Var* useWorldToObj(Vector<ShaderComponent*>& components, bool instancing, MultiLine* meta);
    /// A new uniform of the sort position.
    static Var* makeUniform(const char* name, const char* type, std::int32_t sortPos,
                            std::int32_t arraySize = 1);
    /// The named Var, or a new uniform of that type and sort position.
    Var* findOrMakeUniform(const char* name, const char* type, std::int32_t sortPos);
    /// A new member of "ConnectData" as the vertex shader writes it.
    static Var* connectorOut(Vector<ShaderComponent*>& components, const char* name, const char* type,
                             std::uint32_t elementCount = 1, std::int32_t registerCount = -1);
    /// The same member as the pixel shader reads it.
    static Var* connectorIn(Vector<ShaderComponent*>& components, const char* name, const char* type,
                            std::uint32_t elementCount = 1, std::int32_t registerCount = -1);
    /// A new sampler on the next texture unit.
    static Var* makeSampler(const char* name, const char* type = "sampler2D");
    /// A new colour member of "ConnectData" (no texture-coordinate register)
    /// in struct "OUT" or "IN".
    static Var* connectorColor(Vector<ShaderComponent*>& components, const char* name,
                               const char* structName);
    /// Appends the lines that place coord on one tile of a texture atlas and
    /// returns the sample of sampler there; suffix names the mip locals
    /// ("" or "_bump").
    static LangElement* sampleAtlasTile(MultiLine* meta, Var* sampler, Var* texCoord, Var* coord, Var* params,
                                        Var* tileParams, const char* suffix);
    /// The vertex code of a feature that samples with "texCoord": its
    /// output, through "texMat" when the set animates textures.
    MultiLine* emitTexCoordOut(Vector<ShaderComponent*>& components, const MaterialFeatureData& data);
    /// A new "vertColor" output and the statement that writes the vertex
    /// colour into it, or white (which changes nothing) without one.
    LangElement* emitOutVertColor(Vector<ShaderComponent*>& components);
    /// "vertColor", or a new colour input of that name.
    Var* useInVertColor(Vector<ShaderComponent*>& components);
    /// "wsNormal" (the normal map's local), or a new input normalised into
    /// itself through meta.
    Var* useInWsNormal(Vector<ShaderComponent*>& components, MultiLine* meta);
    /// "inPosition", else "position".
    Var* findPosition();
    /// A new local of that name and type.
    static Var* makeLocal(const char* name, const char* type);
    static bool usesInstancing(const MaterialFeatureData& data);
    /// Normal maps are DXT-compressed: an "MFT_IsDXTnm" entry of this
    /// feature's process index, or of any index when that is negative.
    bool usesDXTnm(const MaterialFeatureData& data) const;
};

/// A feature that only marks a material: it emits nothing.
class NamedFeatureHLSL : public ShaderFeatureHLSL
{
public:
    explicit NamedFeatureHLSL(const String& name) : mName(name) {}
    String displayName() override { return mName; }

private:
    String mName;
};

/// A feature whose shaders include one file.
class IncludeFeatureHLSL : public ShaderFeatureHLSL
{
public:
    explicit IncludeFeatureHLSL(const char* includePath) : mDep(Quenor::Path(includePath))
    {
        addDependency(&mDep);
    }

private:
    ShaderIncludeDependency mDep;
};

/// Writes 0.0 into the render targets of its mask.
class RenderTargetZeroHLSL : public ShaderFeatureHLSL
{
public:
    explicit RenderTargetZeroHLSL(std::uint32_t outputTargetMask);
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    std::uint32_t outputTargets(const MaterialFeatureData& data) const override { return mOutputTargetMask; }
    String displayName() override { return mFeatureName; }

private:
    std::uint32_t mOutputTargetMask;
    String mFeatureName;
};

/// The ordinary vertex transform into "hpos".
class VertPositionHLSL : public ShaderFeatureHLSL
{
public:
    void emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override;
    String displayName() override { return String("Vert Position"); }
    /// Adds its kind to every stage.
    void decideFeature(Material* material, const GFXVertexLayout* layout, std::uint32_t stage,
                       const MaterialFeatureType& kind, const MaterialFeatureData& data,
                       MaterialFeatureSet& out) override;
};
