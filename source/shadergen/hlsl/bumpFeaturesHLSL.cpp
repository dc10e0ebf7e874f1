/*
 * Builds the HLSL for normal mapping and parallax as trees of language elements, and binds the
 * textures that code samples. Each emit method collects its statements in a MultiLine and hands it
 * over through mOutput. The vertex side passes on texture coordinates, the world-to-tangent matrix
 * and, for parallax, a tangent-space view vector; the pixel side turns them into a world-space
 * normal or a shifted texture coordinate. The two features share the normal map, so resource
 * counts and binding depend on whether parallax is in the set.
 */
#include "shadergen/hlsl/bumpFeaturesHLSL.h"

#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "materials/processedMaterial.h"
#include "shadergen/featureSet.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderComp.h"

// ---------------------------------------------------------------------------
// Normal map

void BumpFeatHLSL::emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    const bool texAnim = data.features.hasFeature(MFT_TexAnim);
    useOutTexCoord(texAnim, meta, components);
    if (data.features.hasFeature(MFT_DetailNormalMap))
        useOutDetCoord(components, meta, texAnim);
    useOutWorldToTangent(components, meta, data);
    mOutput = meta;
}

void BumpFeatHLSL::emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    mOutput = meta;
    Var* texCoord = useInTexCoord("texCoord", "float2", true, components);
    Var* bumpMap = useBumpMapSampler();

    // Holds an expression rather than a statement; it reaches the shader inside what
    // decodeNormalSample builds below.
    LangElement* sample = nullptr;
    if (data.features.hasFeature(MFT_NormalMapAtlas))
    {
        meta->appendStatement(
            new EchoOp("   // Atlased texture coordinate calculation (see BumpFeat*LSL for details)\r\n"));
        Var* atlasedBumpCoord = makeLocal("atlasedBumpCoord", "float2");
        Var* params = makeUniform("bumpAtlasParams", "float4", 2);
        Var* tileParams = makeUniform("bumpAtlasTileParams", "float4", 2);
        sample = sampleAtlasTile(meta, bumpMap, texCoord, atlasedBumpCoord, params, tileParams, "_bump");
    }
    else
        sample = new GenOp("tex2D(@, @)", bumpMap, texCoord);

    Var* bumpNormal = makeLocal("bumpNormal", "float4");
    // DecOp makes this statement declare bumpNormal, so it has to precede every other use of the
    // variable; the plain Var is passed as well for references without a declaration.
    meta->appendStatement(decodeNormalSample(sample, new DecOp(bumpNormal), bumpNormal, data));

    if (data.features.hasFeature(MFT_DetailNormalMap))
    {
        // The name must match the one bindTextures gives for the detail normal map.
        Var* detailBumpMap = makeSampler("detailBumpMap");
        Var* detCoord = useInTexCoord("detCoord", "float2", true, components);
        Var* detailBump = makeLocal("detailBump", "float4");
        meta->appendStatement(decodeNormalSample(new GenOp("tex2D(@, @)", detailBumpMap, detCoord),
                                                 new DecOp(detailBump), detailBump, data));
        Var* strength = makeUniform("detailBumpStrength", "float", 3);
        // Only x and y are bent and z is kept; the normalize below restores unit length. With
        // bumpNormal.xy (0.1, 0), detailBump.xy (0.2, 0.4) and strength 0.5 the result is (0.2,
        // 0.2).
        meta->appendStatement(new GenOp("   @.xy += @.xy * @;\r\n", bumpNormal, detailBump, strength));
    }

    Var* worldToTangent = useInWorldToTangent(components);
    Var* wsNormal = makeLocal("wsNormal", "float3");
    // With the vector on the left, mul applies the transpose of worldToTangent. For a pure
    // rotation that is the inverse, so the tangent-space normal comes out in world space without a
    // second matrix.
    meta->appendStatement(new GenOp("   @ = normalize( mul( @.xyz, @ ) );\r\n", new DecOp(wsNormal),
                                    bumpNormal, worldToTangent));
}

ShaderFeature::Resources BumpFeatHLSL::resourceCounts(const MaterialFeatureData& data)
{
    const MaterialFeatureSet& set = data.features;
    Resources counts;
    // With parallax in the set the normal map is bound by that feature, so counting it here too
    // would count it twice.
    counts.numTex = set.hasFeature(MFT_Parallax) ? 0 : 1;
    if (set.hasFeature(MFT_DetailNormalMap))
        ++counts.numTex;
    counts.numTexReg = 3;
    // The extra register is charged only when none of these four features is in the set. A set
    // with just the normal map gives 1 texture and 4 registers; adding the detail normal map gives
    // 2 and 5, while normal map with diffuse map gives 1 and 3.
    if (!set.hasFeature(MFT_Parallax) && !set.hasFeature(MFT_DiffuseMap) && !set.hasFeature(MFT_OverlayMap) &&
        !set.hasFeature(MFT_DetailMap))
        ++counts.numTexReg;
    if (set.hasFeature(MFT_DetailNormalMap) && !set.hasFeature(MFT_DetailMap))
        ++counts.numTexReg;
    return counts;
}

// ---------------------------------------------------------------------------
// Parallax

void ParallaxFeatHLSL::emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    mOutput = meta;
    useOutTexCoord(data.features.hasFeature(MFT_TexAnim), meta, components);
    Var* position = findPosition();
    Var* eyePos = findOrMakeUniform("eyePos", "float3", 1);
    Var* objToTangentSpace = useObjToTangentSpace(components, meta);
    Var* outNegViewTS = connectorOut(components, "outNegViewTS", "float3");
    // Position minus eye points from the eye to the vertex, hence the negated view: an eye at (0,
    // 0, 10) and a vertex at the origin give (0, 0, -10) before the matrix. Both points must be in
    // object space, as the matrix starts from there.
    meta->appendStatement(new GenOp("   @ = mul( @, float3( @.xyz - @ ) );\r\n", outNegViewTS,
                                    objToTangentSpace, position, eyePos));
    meta->appendStatement(new GenOp("   @.y = -@.y;\r\n", outNegViewTS, outNegViewTS));
    // Looked up and not created, so without a texMat variable the vector stays as it is. The 0 in
    // the fourth component keeps the matrix's translation out, since this is a direction and not a
    // point.
    if (Var* texMat = findVar("texMat"))
        meta->appendStatement(
            new GenOp("   @ = mul(@, float4(@,0)).xyz;\r\n", outNegViewTS, texMat, outNegViewTS));
}

void ParallaxFeatHLSL::emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    mOutput = meta;
    Var* texCoord = useInTexCoord("texCoord", "float2", true, components);
    Var* negViewTS = findVar("negViewTS");
    // Reuses a vector that is already declared; declaring the same local twice would not compile.
    if (!negViewTS)
    {
        Var* outNegViewTS = findVar("outNegViewTS");
        if (!outNegViewTS)
            outNegViewTS = connectorIn(components, "outNegViewTS", "float3");
        negViewTS = makeLocal("negViewTS", "float3");
        // Interpolation between vertices changes the vector's length, so it is normalized again
        // per pixel.
        meta->appendStatement(new GenOp("   @ = normalize( @ );\r\n", new DecOp(negViewTS), outNegViewTS));
    }
    Var* parallaxInfo = findOrMakeUniform("parallaxInfo", "float", 2);
    Var* bumpMap = useBumpMapSampler();
    // The two shader functions take the same arguments, so only the name differs with the normal
    // map's format.
    const char* pattern = usesDXTnm(data) ? "   @.xy += parallaxOffsetDxtnm( @, @.xy, @, @ );\r\n"
                                          : "   @.xy += parallaxOffset( @, @.xy, @, @ );\r\n";
    // The offset is added to texCoord itself, so statements emitted later that read this variable
    // sample at the shifted place. Code that should see the shift must come after this.
    meta->appendStatement(new GenOp(pattern, texCoord, bumpMap, texCoord, negViewTS, parallaxInfo));
}

ShaderFeature::Resources ParallaxFeatHLSL::resourceCounts(const MaterialFeatureData& data)
{
    return {data.features.hasFeature(MFT_PrePassConditioner) ? 0 : 1, 1};
}

// ---------------------------------------------------------------------------
// Texture binding

void BumpFeatHLSL::bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                                RenderPassData* pass, std::uint32_t& texIndex)
{
    // Parallax binds the normal map itself; the detail normal map the pixel
    // code samples is still this feature's.
    if (data.features.hasFeature(MFT_NormalMap) && !data.features.hasFeature(MFT_Parallax))
        bindStageTexture(stageTextures, MFT_NormalMap, "bumpMap", StageTexKind::Bump, pass, texIndex);
    // Tested apart from parallax, in step with resourceCounts, which adds this texture in either
    // case.
    if (data.features.hasFeature(MFT_DetailNormalMap))
        bindStageTexture(stageTextures, MFT_DetailNormalMap, "detailBumpMap", StageTexKind::DetailBump, pass,
                         texIndex);
}

void ParallaxFeatHLSL::bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                                    RenderPassData* pass, std::uint32_t& texIndex)
{
    // Asks the stage's textures and not the feature set, so a stage without a normal map binds
    // nothing. The name is the one BumpFeatHLSL uses when parallax is off.
    if (stageTextures.hasTex(MFT_NormalMap))
        bindStageTexture(stageTextures, MFT_NormalMap, "bumpMap", StageTexKind::Bump, pass, texIndex);
}
