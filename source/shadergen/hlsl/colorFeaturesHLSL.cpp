/*
 * Builds the shader statements that compose the surface colour, and hands the matching textures to
 * the render pass. The vertex half of a feature writes connector outputs, the pixel half reads
 * them back and leaves its statements in mOutput, and the bind half claims texture units through
 * the shared texIndex. Features meet through variables looked up by name, such as "col",
 * "diffuseColor" and "specularColor", so the order in which they emit decides what a later one
 * finds. In the GenOp texts the @ marks are filled from the arguments in order, and a DecOp around
 * a variable declares it at that spot.
 */
#include "shadergen/hlsl/colorFeaturesHLSL.h"

#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "materials/processedMaterial.h"
#include "shadergen/featureSet.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderComp.h"

// ---------------------------------------------------------------------------
// Base texture

void DiffuseMapFeatHLSL::emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    mOutput = emitTexCoordOut(components, data);
}

void DiffuseMapFeatHLSL::emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    Var* texCoord = useInTexCoord("texCoord", "float2", true, components);
    Var* diffuseMap = makeSampler("diffuseMap");
    // Tested before the atlas, so the atlas branch is reached only without a cube map feature. The
    // sample goes into a named local here because another feature has to find it by name; the
    // plain case at the end can keep it inline.
    if (data.features.hasFeature(MFT_CubeMap))
    {
        // The cube reflection reads this local as its gloss.
        Var* diffuseColor = makeLocal("diffuseColor", "float4");
        auto* meta = new MultiLine;
        meta->appendStatement(
            new GenOp("   @ = tex2D(@, @);\r\n", new DecOp(diffuseColor), diffuseMap, texCoord));
        meta->appendStatement(new GenOp("   @;\r\n", blendColor(diffuseColor, Mul)));
        mOutput = meta;
        return;
    }
    if (data.features.hasFeature(MFT_DiffuseMapAtlas))
    {
        auto* meta = new MultiLine;
        Var* atlasedTexCoord = makeLocal("atlasedTexCoord", "float2");
        Var* params = makeUniform("diffuseAtlasParams", "float4", 2);
        Var* tileParams = makeUniform("diffuseAtlasTileParams", "float4", 2);
        // The helper receives meta before the assignment below is appended, so any statements it
        // adds stand ahead of the line that uses its result.
        LangElement* sample =
            sampleAtlasTile(meta, diffuseMap, texCoord, atlasedTexCoord, params, tileParams, "");
        Var* diffuseColor = makeLocal("diffuseColor", "float4");
        meta->appendStatement(new GenOp("   @ = @;\r\n", new DecOp(diffuseColor), sample));
        meta->appendStatement(new GenOp("   @;\r\n", blendColor(diffuseColor, Mul)));
        mOutput = meta;
        return;
    }
    mOutput = new GenOp("   @;\r\n", blendColor(new GenOp("tex2D(@, @)", diffuseMap, texCoord), Mul));
}

// ---------------------------------------------------------------------------
// Overlay

void OverlayTexFeatHLSL::emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    Var* texCoord2 = findVar("texCoord2");
    Var* out = connectorOut(components, "outTexCoord2", "float2");
    out->mapsToSampler = true;
    if (data.features.hasFeature(MFT_TexAnim))
    {
        // A float4x4 can only multiply a four-component vector, so the input is widened. Direct3D
        // fills components the vertex data lacks with 0, 0 and 1 for y, z and w, so a float2
        // coordinate arrives as (u, v, 0, 1) and the matrix can also translate it. The type
        // changes on the shared variable, so other vertex code that looks up "texCoord2" sees a
        // float4 too. The float2 output keeps just x and y of the product.
        if (texCoord2)
            texCoord2->setType("float4");
        Var* texMat = findOrMakeUniform("texMat", "float4x4", 3);
        mOutput = new GenOp("   @ = mul(@, @);\r\n", out, texMat, texCoord2);
    }
    else
        mOutput = new GenOp("   @ = @;\r\n", out, texCoord2);
}

void OverlayTexFeatHLSL::emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    Var* texCoord2 = connectorIn(components, "texCoord2", "float2");
    texCoord2->mapsToSampler = true;
    Var* overlayMap = makeSampler("overlayMap");
    mOutput = new GenOp("   @;\r\n", blendColor(new GenOp("tex2D(@, @)", overlayMap, texCoord2), LerpAlpha));
}

// ---------------------------------------------------------------------------
// Diffuse colour and vertex colour

void DiffuseFeatureHLSL::emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    Var* color = makeUniform("diffuseMaterialColor", "float4", 2);
    auto* meta = new MultiLine;
    meta->appendStatement(new GenOp("   @;\r\n", blendColor(color, Mul)));
    mOutput = meta;
}

void DiffuseVertColorFeatureHLSL::emitVertexCode(Vector<ShaderComponent*>& components,
                                                 const MaterialFeatureData& data)
{
    // The vertex lighting feature makes the same test before it writes this colour, so whichever
    // of the two emits second adds nothing. Clearing mOutput keeps statements from an earlier call
    // from being emitted again.
    if (findVar("vertColor"))
    {
        mOutput = nullptr;
        return;
    }
    mOutput = emitOutVertColor(components);
}

void DiffuseVertColorFeatureHLSL::emitPixelCode(Vector<ShaderComponent*>& components,
                                                const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    meta->appendStatement(new GenOp("   @;\r\n", blendColor(useInVertColor(components), Mul)));
    mOutput = meta;
}

// ---------------------------------------------------------------------------
// Detail

void DetailFeatHLSL::emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    // The helper appends its statements to meta; the flag tells it whether texture animation is in
    // the pass.
    useOutDetCoord(components, meta, data.features.hasFeature(MFT_TexAnim));
    mOutput = meta;
}

void DetailFeatHLSL::emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    Var* detCoord = useInTexCoord("detCoord", "float2", true, components);
    Var* detailMap = makeSampler("detailMap");
    // Maps the sample from 0..1 to -1..1 so that the detail can darken as well as brighten: 0.5
    // adds 0, 0.75 adds 0.5 and 0.25 takes 0.5 away.
    mOutput = new GenOp("   @;\r\n",
                        blendColor(new GenOp("( tex2D(@, @) * 2.0 ) - 1.0", detailMap, detCoord), Add));
}

// ---------------------------------------------------------------------------
// Specular map

void SpecularMapHLSL::emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    mOutput = emitTexCoordOut(components, data);
}

void SpecularMapHLSL::emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    Var* texCoord = useInTexCoord("texCoord", "float2", true, components);
    Var* specularMap = makeSampler("specularMap");
    // The real-time lighting looks for "specularColor" and makes a uniform of that name only when
    // it finds none. This feature therefore has to emit before the lighting, or the map has no
    // effect there.
    Var* specularColor = makeLocal("specularColor", "float4");
    mOutput =
        new GenOp("   @ = @;\r\n", new DecOp(specularColor), new GenOp("tex2D(@, @)", specularMap, texCoord));
}

// ---------------------------------------------------------------------------
// Accumulation

void AccuTexFeatHLSL::emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    useOutTexCoord(false, meta, components);
    Var* objToTangentSpace = useObjToTangentSpace(components, meta);
    // Skipped when an earlier feature has already made the output, since a second connector of the
    // same name would clash with it.
    if (!findVar("accuVec"))
    {
        Var* accuVec = connectorOut(components, "accuVec", "float3");
        Var* objTrans = findOrMakeUniform("objTrans", "float4x4", 1);
        Var* tAccuVec = makeLocal("tAccuVec", "float4");
        Var* accuObjTrans = makeLocal("accuObjTrans", "float4x4");
        // Starts from the world's up axis. With w at 0 it is a direction, not a point.
        meta->appendStatement(new GenOp("   @ = float4(0,0,1,0);\r\n", new DecOp(tAccuVec)));
        // The transpose stands in for the inverse and so takes the world axis into object space.
        // That is exact for a pure rotation; scale in objTrans changes the length of the result.
        // The translation ends up in the w component, which the .xyz in the next steps drops.
        meta->appendStatement(new GenOp("   @ = transpose(@);\r\n", new DecOp(accuObjTrans), objTrans));
        meta->appendStatement(new GenOp("   @ = mul(@, @);\r\n", tAccuVec, accuObjTrans, tAccuVec));
        meta->appendStatement(
            new GenOp("   @.xyz = mul(@, @.xyz);\r\n", tAccuVec, objToTangentSpace, tAccuVec));
        meta->appendStatement(new GenOp("   @.y *= -1;\r\n", tAccuVec));
        meta->appendStatement(new GenOp("   @ = @.xyz;\r\n", accuVec, tAccuVec));
    }
    mOutput = meta;
}

void AccuTexFeatHLSL::emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    // The inputs come first so the registers stay in step with the vertex
    // outputs even when there is nothing to blend into.
    Var* texCoord = useInTexCoord("texCoord", "float2", true, components);
    Var* accuVec = useInTexCoord("accuVec", "float3", true, components);
    Var* col = findVar("col");
    if (!col)
    {
        mOutput = new EchoOp("   //NULL COLOR!");
        return;
    }
    auto* meta = new MultiLine;
    mOutput = meta;
    Var* accuMap = makeSampler("accuMap");
    Var* accuColor = makeLocal("accuColor", "float4");
    Var* plc = makeLocal("plc", "float4");
    Var* accuScale = findOrMakeUniform("accuScale", "float", 2);
    Var* accuDirection = findOrMakeUniform("accuDirection", "float", 2);
    Var* accuStrength = findOrMakeUniform("accuStrength", "float", 2);
    Var* accuCoverage = findOrMakeUniform("accuCoverage", "float", 2);
    findOrMakeUniform("accuSpecular", "float", 2);

    // Needs the normal map feature to have emitted first. The raw "bumpSample" is preferred to
    // "bumpNormal"; with neither, the function returns with meta empty, so the inputs and uniforms
    // are declared but the colour is left as it was.
    Var* normal = findVar("bumpSample");
    if (!normal)
        normal = findVar("bumpNormal");
    if (!normal)
        return;
    meta->appendStatement(
        new GenOp("   @ = tex2D(@, @ * @);\r\n", new DecOp(accuColor), accuMap, texCoord, accuScale));
    // Changes the normal variable in place, so statements emitted later that read it get the
    // rescaled value: 0 becomes -0.5 and 1 becomes 1.5.
    meta->appendStatement(new GenOp("   @.xyz = @.xyz * 2.0 - 0.5;\r\n", normal, normal));
    meta->appendStatement(new GenOp("   @.z *= @*2.0;\r\n", accuVec, accuDirection));
    // The dot product is a scalar, so all four components of plc hold the same weight; the lines
    // below go on with its alpha. The fifth power makes the strength steep: 0.5 scales by about
    // 0.03 and 1 by 1.
    meta->appendStatement(new GenOp("   @ = saturate( dot( @, @.xyz * pow(@, 5) ) );\r\n", new DecOp(plc),
                                    normal, accuVec, accuStrength));
    // Coverage shifts the weight up or down. At 0 it takes off 0.5, at 1 it takes off 0.4375 (2/32
    // - 0.5), and at 2 it adds 1.5, which covers the surface whatever the normal. The clamp must
    // follow, since the sum can leave 0..1.
    meta->appendStatement(new GenOp("   @.a += (2 * pow(@/2, 5)) - 0.5;\r\n", plc, accuCoverage));
    meta->appendStatement(new GenOp("   @.a = clamp(@.a, 0, 1);\r\n", plc, plc));
    if (Var* lightColor = findVar("d_lightcolor"))
        meta->appendStatement(new GenOp("   @ *= float4(@, 1.0);\r\n\r\n", accuColor, lightColor));
    // The texture's own alpha scales the weight, so a weight of 0.5 and an alpha of 0.5 mix in a
    // quarter of the accumulation colour.
    meta->appendStatement(
        new GenOp("   @ = lerp( @, @, @.a * @.a);\r\n", col, col, accuColor, plc, accuColor));
    // Overrides whatever alpha the earlier features left in the colour.
    meta->appendStatement(new GenOp("   @.a = 1.0;\r\n", col));
}

// ---------------------------------------------------------------------------
// Texture binding: each map takes the next unit when the stage has its texture.

void DiffuseMapFeatHLSL::bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                                      RenderPassData* pass, std::uint32_t& texIndex)
{
    // The pixel code samples "diffuseMap" whenever the feature is in, so the
    // unit is taken even when the stage has no texture (it stays empty).
    bindStageTexture(stageTextures, MFT_DiffuseMap, "diffuseMap", StageTexKind::Plain, pass, texIndex);
}

void OverlayTexFeatHLSL::bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                                      RenderPassData* pass, std::uint32_t& texIndex)
{
    // Without a texture no unit is taken, and texIndex stays put for the next feature.
    if (stageTextures.hasTex(MFT_OverlayMap))
        bindStageTexture(stageTextures, MFT_OverlayMap, "overlayMap", StageTexKind::Plain, pass, texIndex);
}

void DetailFeatHLSL::bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                                  RenderPassData* pass, std::uint32_t& texIndex)
{
    if (stageTextures.hasTex(MFT_DetailMap))
        bindStageTexture(stageTextures, MFT_DetailMap, "detailMap", StageTexKind::Plain, pass, texIndex);
}

void SpecularMapHLSL::bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                                   RenderPassData* pass, std::uint32_t& texIndex)
{
    if (stageTextures.hasTex(MFT_SpecularMap))
        bindStageTexture(stageTextures, MFT_SpecularMap, "specularMap", StageTexKind::Standard, pass,
                         texIndex);
}

void AccuTexFeatHLSL::bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                                   RenderPassData* pass, std::uint32_t& texIndex)
{
    // The draw's scene data supplies the texture.
    if (!pass || texIndex >= RenderPassData::TexSlotCount)
        return;
    // Only the name and the kind are recorded, with no texture pointer; the increment then
    // reserves the unit.
    pass->samplerNames[texIndex] = "AccuMap";
    pass->texKinds[texIndex] = StageTexKind::Accumulation;
    ++texIndex;
}
