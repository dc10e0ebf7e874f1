/*
 * Builds the shader statements that light the surface: real-time light, its specular highlight,
 * baked light from a map or the vertices, and a cube reflection. Baked light makes the real-time
 * feature step aside in the pixel shader, and a deferred light colour found under "d_lightcolor"
 * is combined with the baked value. Features share results by variable name, so the specular step
 * must emit after the lighting that fills "specular", and the reflection after whatever supplies
 * its gloss. Vertex outputs, pixel inputs, resource counts and bound texture units are worked out
 * in separate methods from the same feature flags, so a change to one usually needs a matching
 * change to the others.
 */
#include "shadergen/hlsl/lightingFeaturesHLSL.h"

#include "lighting/advanced/advancedLightBinManager.h"
#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "materials/processedMaterial.h"
#include "shadergen/featureSet.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderComp.h"

namespace
{
/// Baked lighting replaces the real-time lighting.
bool hasBakedLighting(const MaterialFeatureSet& set)
{
    return set.hasFeature(MFT_LightMap) || set.hasFeature(MFT_ToneMap) || set.hasFeature(MFT_VertLit);
}

/// The light buffer already holds the light maps.
bool lightmapsInLightBuffer()
{
    // With no bin manager the answer is false, so the features below go on to sample the baked
    // light themselves.
    const AdvancedLightBinManager* bin = AdvancedLightBinManager::find();
    return bin && bin->lightmapsInLightBuffer;
}

// Tests the same flag as writeBakedLight. The two must agree, or a shader would write a target it
// has not announced.
std::uint32_t bakedLightTargets(const MaterialFeatureData& data)
{
    return data.features.hasFeature(MFT_LightbufferMRT) ? ShaderFeature::RenderTarget1
                                                        : ShaderFeature::DefaultTarget;
}

/// The deferred light colour, when the real-time lighting is deferred.
Var* deferredLightColor(ShaderFeatureHLSL& feature, const MaterialFeatureData& data)
{
    // Null when the pass has no real-time lighting or when no earlier feature has made
    // "d_lightcolor". Callers then use the baked value alone.
    return data.features.hasFeature(MFT_RTLighting) ? feature.findVar("d_lightcolor") : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------
// Real-time lighting

void RTLightingFeatHLSL::emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    // Cleared first, so that an early return leaves no statements from a previous call.
    mOutput = nullptr;
    const MaterialFeatureSet& set = data.features;
    const bool instancing = usesInstancing(data);
    auto* meta = new MultiLine;
    if (set.hasFeature(MFT_ImposterVert))
    {
        // With a normal map the normal comes from that feature, so only the position is written.
        if (!set.hasFeature(MFT_NormalMap))
        {
            // An imposter's normal points from the vertex to the eye. The position goes in without
            // an objTrans step, so it has to be in world space already, like eyePosWorld.
            Var* eyePos = findOrMakeUniform("eyePosWorld", "float3", 3);
            Var* wsNormal = connectorOut(components, "wsNormal", "float3");
            meta->appendStatement(
                new GenOp("   @ = normalize( @ - @.xyz );\r\n", wsNormal, eyePos, findPosition()));
        }
        useOutWsPosition(components, instancing, meta);
        mOutput = meta;
        return;
    }
    if (hasBakedLighting(set))
        return;
    if (!set.hasFeature(MFT_NormalMap))
    {
        Var* wsNormal = connectorOut(components, "wsNormal", "float3");
        if (Var* normal = findVar("normal"))
        {
            // The 0.0 in w keeps the translation of objTrans out of the normal, which is turned
            // but not moved.
            Var* objTrans = useObjTrans(components, instancing, meta);
            meta->appendStatement(new GenOp("   @ = mul( @, float4( normalize( @ ), 0.0 ) ).xyz;\r\n",
                                            wsNormal, objTrans, normal));
        }
        else
            // The pixel shader reads the normal whatever the vertex format.
            meta->appendStatement(new GenOp("   @ = float3( 0.0, 0.0, 0.0 );\r\n", wsNormal));
    }
    // Comes after the normal, in the order in which the pixel code asks for the two inputs, so
    // that the connector registers line up.
    useOutWsPosition(components, instancing, meta);
    mOutput = meta;
}

void RTLightingFeatHLSL::emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    mOutput = nullptr;
    if (hasBakedLighting(data.features))
        return;
    auto* meta = new MultiLine;
    mOutput = meta;
    Var* wsNormal = useInWsNormal(components, meta);
    Var* wsPosition = useInWsPosition(components);
    // The helper gets meta because it may add the statements that compute the view vector, which
    // must stand before the call that uses it.
    Var* wsView = useWsView(wsPosition, meta);
    Var* rtShading = makeLocal("rtShading", "float4");
    Var* specular = makeLocal("specular", "float4");
    // Declares the two results without a value. compute4Lights takes them as its last two
    // arguments and fills them in.
    meta->appendStatement(new GenOp("   @; @;\r\n", new DecOp(rtShading), new DecOp(specular)));
    // A mask made by an earlier feature is used if there is one. Otherwise a constant of four ones
    // takes its place in the call.
    LangElement* lightMask = findVar("lightMask");
    if (!lightMask)
        lightMask = new EchoOp("float4( 1, 1, 1, 1 )");

    Var* lightPos = makeUniform("inLightPos", "float4", 2, 3);
    Var* lightInvRadiusSq = makeUniform("inLightInvRadiusSq", "float4", 2);
    Var* lightColor = makeUniform("inLightColor", "float4", 2, 4);
    Var* lightSpotDir = makeUniform("inLightSpotDir", "float4", 2, 3);
    Var* lightSpotAngle = makeUniform("inLightSpotAngle", "float4", 2);
    Var* lightSpotFalloff = makeUniform("inLightSpotFalloff", "float4", 2);
    Var* specularPower = makeUniform("specularPower", "float", 2);
    // Picks up the local of the specular map feature when that has already emitted, and falls back
    // to the material's uniform otherwise.
    Var* specularColor = findOrMakeUniform("specularColor", "float4", 2);
    Var* ambient = makeUniform("ambient", "float4", 3);
    // The arguments are matched to the @ marks by position alone: four on the first line, eight on
    // the second and the two results at the end. An argument added or moved must change the text
    // and the HLSL function together.
    meta->appendStatement(new GenOp(
        "   compute4Lights( @, @, @, @,\r\n      @, @, @, @, @, @, @, @,\r\n      @, @ );\r\n",
        {wsView, wsPosition, wsNormal, lightMask, lightPos, lightInvRadiusSq, lightColor, lightSpotDir,
         lightSpotAngle, lightSpotFalloff, specularPower, specularColor, rtShading, specular}));
    // Ambient is added before the multiply, so shading of 0.5 with ambient of 0.2 leaves 0.7 of
    // the surface colour. The alpha of 1 keeps the colour's own alpha. The specular result is not
    // added here; the pixel specular feature looks it up.
    meta->appendStatement(
        new GenOp("   @;\r\n", blendColor(new GenOp("float4( @.rgb + @.rgb, 1 )", rtShading, ambient), Mul)));
}

// Mirrors the vertex code: one connector for the world position, and a second for the normal when
// no normal map supplies it. With baked lighting the pixel code reads neither.
ShaderFeature::Resources RTLightingFeatHLSL::resourceCounts(const MaterialFeatureData& data)
{
    if (hasBakedLighting(data.features))
        return {0, 0};
    return {0, data.features.hasFeature(MFT_NormalMap) ? 1 : 2};
}

// ---------------------------------------------------------------------------
// Pixel specular

void PixelSpecularHLSL::emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    mOutput = nullptr;
}

void PixelSpecularHLSL::emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    mOutput = nullptr;
    // Exists once a lighting feature has declared it. Without one, as when baked light has
    // switched the real-time lighting off, there is no highlight to add.
    Var* specular = findVar("specular");
    if (!specular)
        return;
    const MaterialFeatureSet& set = data.features;
    LangElement* expression = specular;
    if (set.hasFeature(MFT_LightMap))
    {
        // "lmColor" is there when the light map feature ran together with a normal map. Otherwise
        // the map is sampled here through the sampler and coordinate that feature declared, so it
        // must have emitted first. The product dims the highlight where the baked light is dark.
        LangElement* lightMapColor = findVar("lmColor");
        if (!lightMapColor)
            lightMapColor = new GenOp("tex2D(@, @)", findVar("lightMap"), findVar("texCoord2"));
        expression = new GenOp("@ * float4(@.rgb,0)", expression, lightMapColor);
    }
    // A specular map takes precedence over the gloss in the normal map's alpha. In the DXTnm
    // layout the alpha channel carries part of the normal, so it cannot serve as gloss and the
    // highlight stays unscaled.
    if (set.hasFeature(MFT_SpecularMap))
    {
        if (Var* specularColor = findVar("specularColor"))
            expression = new GenOp("@ * @", expression, specularColor);
    }
    else if (set.hasFeature(MFT_NormalMap) && !set.hasFeature(MFT_IsDXTnm))
        expression = new GenOp("@ * @.a", expression, findVar("bumpNormal"));
    auto* meta = new MultiLine;
    // Added after the surface colour has been multiplied together, so the base texture does not
    // tint the highlight. The alpha of "col" is left alone.
    meta->appendStatement(new GenOp("   @.rgb += ( @ ).rgb;\r\n", findVar("col"), expression));
    mOutput = meta;
}

// ---------------------------------------------------------------------------
// Light map, tone map and vertex lighting

namespace
{
/// The statements that write a baked light value: into render target 1
/// (alpha 0.0001) with "MFT_LightbufferMRT", else blended into "col".
LangElement* writeBakedLight(ShaderFeatureHLSL& feature, LangElement* value, ShaderFeature::Blend blend,
                             const MaterialFeatureData& data, MultiLine* meta)
{
    if (data.features.hasFeature(MFT_LightbufferMRT))
    {
        // The value is written as it is, and the caller's blend is ignored for this target.
        meta->appendStatement(new GenOp("   @;\r\n", feature.blendColor(value, ShaderFeature::None, nullptr,
                                                                        ShaderFeature::RenderTarget1)));
        // Has to follow the call above, which is what brings "col1" into being for the lookup.
        meta->appendStatement(new GenOp("   @.a = 0.0001;\r\n", feature.findVar("col1")));
    }
    else
        meta->appendStatement(new GenOp("   @;\r\n", feature.blendColor(value, blend)));
    return meta;
}
} // namespace

void LightmapFeatHLSL::emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    Var* in = findVar("texCoord2");
    Var* out = connectorOut(components, "texCoord2", "float2");
    out->mapsToSampler = true;
    mOutput = new GenOp("   @ = @;\r\n", out, in);
}

void LightmapFeatHLSL::emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    Var* texCoord2 = connectorIn(components, "texCoord2", "float2");
    texCoord2->mapsToSampler = true;
    // Declared even where the light buffer makes the sample unnecessary, because bindTextures asks
    // for a unit for this map in either case.
    Var* lightMap = makeSampler("lightMap");
    if (data.features.hasFeature(MFT_NormalMap))
    {
        // The pixel specular reads "lmColor".
        mOutput = new GenOp("   @ = tex2D(@, @);\r\n", new DecOp(makeLocal("lmColor", "float4")), lightMap,
                            texCoord2);
        return;
    }
    LangElement* value = nullptr;
    // When the light buffer already holds the light map, sampling it again would count the baked
    // light twice, so the deferred colour is used alone. Otherwise the two are summed: 0.3 from
    // the map and 0.2 deferred give 0.5. The 0.0 keeps the map's alpha.
    if (Var* lightColor = deferredLightColor(*this, data))
        value = lightmapsInLightBuffer()
                    ? new GenOp("float4(@, 1.0)", lightColor)
                    : new GenOp("tex2D(@, @) + float4(@.rgb, 0.0)", lightMap, texCoord2, lightColor);
    else
        value = new GenOp("tex2D(@, @)", lightMap, texCoord2);
    mOutput = writeBakedLight(*this, value, Mul, data, new MultiLine);
}

std::uint32_t LightmapFeatHLSL::outputTargets(const MaterialFeatureData& data) const
{
    return bakedLightTargets(data);
}

void TonemapFeatHLSL::emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    Var* in = findVar("texCoord2");
    Var* out = connectorOut(components, "texCoord2", "float2");
    out->mapsToSampler = true;
    // A vertex format without a second coordinate still writes the output, because the pixel code
    // reads it regardless.
    mOutput = in ? new GenOp("   @ = @;\r\n", out, in) : new GenOp("   @ = float2( 0.0, 0.0 );\r\n", out);
}

void TonemapFeatHLSL::emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    Var* texCoord2 = connectorIn(components, "texCoord2", "float2");
    texCoord2->mapsToSampler = true;
    Var* toneMap = makeSampler("toneMap");
    auto* meta = new MultiLine;
    Var* toneMapColor = makeLocal("toneMapColor", "float4");
    meta->appendStatement(new GenOp("   @ = tex2D(@, @);\r\n", new DecOp(toneMapColor), toneMap, texCoord2));
    Blend blend = Mul;
    // Over a base texture the stored 0..1 value is expanded to an open-ended one: 0 stays 0, 0.5
    // becomes about 0.69 and 0.9 about 2.3. The ToneMap blend goes with the expanded value, while
    // the plain sample keeps Mul.
    if (data.features.hasFeature(MFT_DiffuseMap))
    {
        meta->appendStatement(new GenOp("   @ = -1.0f * log(1.0f - @);\r\n", toneMapColor, toneMapColor));
        blend = ToneMap;
    }
    // Must come after the expansion, so that the deferred light is not put through the logarithm.
    // If the light buffer holds the baked light, its colour replaces the rgb; otherwise it is
    // added. The alpha stays that of the map.
    if (Var* lightColor = deferredLightColor(*this, data))
        meta->appendStatement(lightmapsInLightBuffer()
                                  ? new GenOp("   @.rgb = @;\r\n", toneMapColor, lightColor)
                                  : new GenOp("   @.rgb += @.rgb;\r\n", toneMapColor, lightColor));
    mOutput = writeBakedLight(*this, toneMapColor, blend, data, meta);
}

std::uint32_t TonemapFeatHLSL::outputTargets(const MaterialFeatureData& data) const
{
    return bakedLightTargets(data);
}

void VertLitHLSL::emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    mOutput = nullptr;
    // Light maps and tone maps take precedence over vertex lighting. An existing "vertColor" means
    // that the vertex colour feature has written the output already.
    if (data.features.hasFeature(MFT_LightMap) || data.features.hasFeature(MFT_ToneMap) ||
        findVar("vertColor"))
        return;
    mOutput = emitOutVertColor(components);
}

void VertLitHLSL::emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    mOutput = nullptr;
    // Leaves out the "vertColor" test of the vertex code on purpose: when another feature wrote
    // that output, the lighting still has to read it here.
    if (data.features.hasFeature(MFT_LightMap) || data.features.hasFeature(MFT_ToneMap))
        return;
    Var* vertColor = useInVertColor(components);
    auto* meta = new MultiLine;
    LangElement* value = vertColor;
    Blend blend = Mul;
    // The same expansion as for the tone map, done in a new local because the vertex colour is a
    // shader input that other features may read.
    if (data.features.hasFeature(MFT_DiffuseMap) || data.features.hasFeature(MFT_VertLitTone))
    {
        Var* finalVertColor = makeLocal("finalVertColor", "float4");
        meta->appendStatement(
            new GenOp("   @ = -1.0f * log(1.0f - @);\r\n", new DecOp(finalVertColor), vertColor));
        value = finalVertColor;
        blend = ToneMap;
    }
    // Replaces or extends the value in the same way as the light map does. In the sum, value is
    // either the plain vertex colour or the expanded one chosen above.
    if (Var* lightColor = deferredLightColor(*this, data))
        value = lightmapsInLightBuffer() ? new GenOp("float4(@.rgb, 1.0)", lightColor)
                                         : new GenOp("float4(@.rgb + @.rgb, 1.0)", lightColor, value);
    mOutput = writeBakedLight(*this, value, blend, data, meta);
}

std::uint32_t VertLitHLSL::outputTargets(const MaterialFeatureData& data) const
{
    return bakedLightTargets(data);
}

// ---------------------------------------------------------------------------
// Cube reflection

namespace
{
// Called with the features of the pass and with those of the whole material. The material having a
// source that the pass lacks is what marks a reflection drawn in its own pass.
bool passHasGlossSource(const MaterialFeatureSet& set)
{
    return set.hasFeature(MFT_DiffuseMap) || set.hasFeature(MFT_NormalMap);
}
} // namespace

void ReflectCubeFeatHLSL::emitVertexCode(Vector<ShaderComponent*>& components,
                                         const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    mOutput = meta;
    // In a pass of its own the reflection samples the gloss itself.
    if (!passHasGlossSource(data.features) && passHasGlossSource(data.materialFeatures))
    {
        Var* in = findVar("texCoord");
        Var* out = connectorOut(components, "texCoord", "float2");
        out->mapsToSampler = true;
        meta->appendStatement(new GenOp("   @ = @;\r\n", out, in));
    }
    Var* normal = findVar("normal");
    if (!normal)
    {
        // The pixel code reads "reflectVec" in any case, so a vertex format without normals writes
        // zero. mOutput was set at the top, so this statement survives the early return.
        Var* reflectVec = connectorOut(components, "reflectVec", "float3");
        reflectVec->mapsToSampler = true;
        meta->appendStatement(new GenOp("   @ = float3( 0.0, 0.0, 0.0 );\r\n", reflectVec));
        return;
    }
    Var* objTrans = useObjTrans(components, usesInstancing(data), meta);
    Var* cubeVertPos = makeLocal("cubeVertPos", "float3");
    // The position takes w = 1 so that the translation applies, while the normal below takes w = 0
    // so that it does not.
    meta->appendStatement(new GenOp("   @ = mul(@, float4(@,1)).xyz;\r\n", new DecOp(cubeVertPos), objTrans,
                                    findVar("position")));
    Var* cubeNormal = makeLocal("cubeNormal", "float3");
    meta->appendStatement(new GenOp("   @ = normalize( mul(@, float4(normalize(@),0.0)).xyz );\r\n",
                                    new DecOp(cubeNormal), objTrans, normal));
    Var* eyePos = findOrMakeUniform("eyePosWorld", "float3", 3);
    Var* eyeToVert = makeLocal("eyeToVert", "float3");
    // Runs from the eye to the vertex, the incoming direction reflect() expects. For (1,0,-1) and
    // a normal of (0,0,1) the result is (1,0,1). It is not normalised, since a cube lookup uses
    // the direction only.
    meta->appendStatement(new GenOp("   @ = @ - @;\r\n", new DecOp(eyeToVert), cubeVertPos, eyePos));
    Var* reflectVec = connectorOut(components, "reflectVec", "float3");
    reflectVec->mapsToSampler = true;
    meta->appendStatement(new GenOp("   @ = reflect(@, @);\r\n", reflectVec, eyeToVert, cubeNormal));
}

void ReflectCubeFeatHLSL::emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    mOutput = meta;
    Var* gloss = nullptr;
    if (passHasGlossSource(data.features))
    {
        // The base texture's local comes first and the normal map's second. Either feature must
        // have emitted earlier; if neither name is found, gloss stays null and the blend below
        // does without it.
        gloss = findVar("diffuseColor");
        if (!gloss)
            gloss = findVar("bumpNormal");
    }
    else if (passHasGlossSource(data.materialFeatures))
    {
        Var* texCoord = useInTexCoord("texCoord", "float2", true, components);
        Var* glossMap = makeSampler("glossMap");
        gloss = makeLocal("diffuseColor", "float4");
        meta->appendStatement(new GenOp("   @ = tex2D( @, @ );\r\n", new DecOp(gloss), glossMap, texCoord));
    }
    Var* reflectVec = connectorIn(components, "reflectVec", "float3");
    reflectVec->mapsToSampler = true;
    Var* cubeMap = makeSampler("cubeMap", "samplerCUBE");
    // Asks the material's features rather than the pass's, so a reflection in a separate pass is
    // attenuated as well. It is null if no feature has made "d_NL_Att".
    Var* attenuation = data.materialFeatures.hasFeature(MFT_RTLighting) ? findVar("d_NL_Att") : nullptr;

    LangElement* reflection = new GenOp("texCUBE( @, @ )", cubeMap, reflectVec);
    LangElement* lerpValue = nullptr;
    Blend blend = Mul;
    // Picks how strongly the reflection shows. Gloss is scaled by the attenuation when there is
    // one, so 0.8 and 0.5 give 0.4. Attenuation alone is spread over four components to serve as
    // the lerp value. With neither, the reflection multiplies the colour.
    if (gloss)
    {
        blend = LerpAlpha;
        lerpValue = attenuation
                        ? static_cast<LangElement*>(new GenOp("@ * saturate( @ )", gloss, attenuation))
                        : gloss;
    }
    else if (attenuation)
    {
        blend = LerpAlpha;
        lerpValue = new GenOp("saturate( @ ).xxxx", attenuation);
    }
    meta->appendStatement(new GenOp("   @;\r\n", blendColor(reflection, blend, lerpValue)));
}

// The cube map and its reflection vector count one each; the larger figure adds the gloss map and
// its texture coordinate.
ShaderFeature::Resources ReflectCubeFeatHLSL::resourceCounts(const MaterialFeatureData& data)
{
    return passHasGlossSource(data.features) ? Resources{1, 1} : Resources{2, 2};
}

// ---------------------------------------------------------------------------
// Texture binding

void LightmapFeatHLSL::bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                                    RenderPassData* pass, std::uint32_t& texIndex)
{
    // Without a texture of its own the unit takes the draw's light map.
    bindStageTexture(stageTextures, MFT_LightMap, "lightMap",
                     stageTextures.hasTex(MFT_LightMap) ? StageTexKind::Plain : StageTexKind::Lightmap, pass,
                     texIndex);
}

void TonemapFeatHLSL::bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                                   RenderPassData* pass, std::uint32_t& texIndex)
{
    if (stageTextures.hasTex(MFT_ToneMap))
        bindStageTexture(stageTextures, MFT_ToneMap, "toneMap", StageTexKind::ToneMap, pass, texIndex);
}

void ReflectCubeFeatHLSL::bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                                       RenderPassData* pass, std::uint32_t& texIndex)
{
    if (!pass)
        return;
    // The pass's own set is compared with data.features, which here can hold features the pass
    // lacks. Only a pass without a base or normal map of its own binds a gloss texture, ahead of
    // the cube map, and the base texture is tried before the normal map.
    const MaterialFeatureSet& own = pass->featureData.features;
    if (!own.hasFeature(MFT_DiffuseMap) && !own.hasFeature(MFT_NormalMap))
    {
        if (stageTextures.hasTex(MFT_DiffuseMap) && data.features.hasFeature(MFT_DiffuseMap))
            bindStageTexture(stageTextures, MFT_DiffuseMap, "diffuseMap", StageTexKind::Plain, pass,
                             texIndex);
        else if (stageTextures.hasTex(MFT_NormalMap) && data.features.hasFeature(MFT_NormalMap))
            bindStageTexture(stageTextures, MFT_NormalMap, "bumpMap", StageTexKind::Plain, pass, texIndex);
    }
    // Checked after the gloss texture, which may have moved texIndex on, and before the direct
    // writes to the slot arrays.
    if (texIndex >= RenderPassData::TexSlotCount)
        return;
    // A cube map set on the stage wins over the scene's and is kept on the pass itself. If there
    // is neither, no unit is taken.
    if (GFXCubemap* cubemap = stageTextures.getCubemap())
    {
        pass->cubemap = cubemap;
        pass->samplerNames[texIndex] = "cubeMap";
        pass->texKinds[texIndex] = StageTexKind::Cube;
        ++texIndex;
    }
    else if (data.features.hasFeature(MFT_CubeMap))
    {
        // The draw's scene data brings the cube map.
        pass->samplerNames[texIndex] = "cubeMap";
        pass->texKinds[texIndex] = StageTexKind::DynamicCube;
        ++texIndex;
    }
}
