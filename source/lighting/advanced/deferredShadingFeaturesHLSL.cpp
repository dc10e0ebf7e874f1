/*
 * Turns a material's feature set into the HLSL of a colour pass that reads its light from a
 * buffer, and of a pre-pass that computes normals. In the colour pass the real-time lighting
 * feature comes first: it samples the buffer and leaves uvScene, d_lightcolor, d_NL_Att and
 * d_specular behind as shader locals. Specular, Minnaert and sub-surface find those locals by name
 * and emit nothing when one they need is absent, so they have to run after it. Code emission,
 * resource counts, macros and texture binding are separate calls that share no state but the
 * feature data, so a changed condition in one usually has to be repeated in the others.
 */
#include "lighting/advanced/deferredShadingFeaturesHLSL.h"

#include "gfx/gfxDevice.h"
#include "lighting/advanced/gBufferConditionerHLSL.h"
#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "materials/namedTexTarget.h"
#include "materials/processedMaterial.h"
#include "shadergen/conditionerFeature.h"
#include "shadergen/featureMgr.h"
#include "shadergen/featureSet.h"
#include "shadergen/langElement.h"

namespace
{
bool isForward(const MaterialFeatureData& data)
{
    return data.features.hasFeature(MFT_ForwardShading);
}

/// Forward shading, or no real-time lighting to read from the buffer.
bool keepsForwardCode(const MaterialFeatureData& data)
{
    // A material without real-time lighting never gets the d_ locals, so the features that depend
    // on them test this rather than isForward alone.
    return isForward(data) || !data.features.hasFeature(MFT_RTLighting);
}

/// The conditioner of the named target, or null.
ConditionerFeature* targetConditioner(const char* name)
{
    NamedTexTarget* target = NamedTexTarget::lookup(name);
    return target ? target->getConditioner() : nullptr;
}

/// Adds "<target>Uncondition" naming the target's uncondition method and
/// the dependency that prints it; nothing without a conditioner.
void addUnconditionMacro(ShaderFeature& feature, const char* targetName, Vector<ShaderMacro>& macros)
{
    ConditionerFeature* conditioner = targetConditioner(targetName);
    if (!conditioner)
        return;
    ConditionerMethodDependency* dependency =
        conditioner->getConditionerMethodDependency(ConditionerFeature::UnconditionMethod);
    // The emitted code calls the method by this fixed name, for example "lightinfoUncondition",
    // and the macro maps it to the conditioner's real method. The lower-casing keeps the macro
    // equal to the literals used in the emitPixelCode methods.
    dependency->makeMethodMacro(String(targetName).toLower() + "Uncondition", macros);
    feature.addDependency(dependency);
}

/// Puts the named target in the slot at texIndex and advances it; nothing
/// when the target does not exist.
void bindNamedTarget(const char* targetName, const char* samplerName, RenderPassData* pass,
                     std::uint32_t& texIndex)
{
    NamedTexTarget* target = NamedTexTarget::lookup(targetName);
    // Returning early leaves texIndex as it was, so the next feature takes the same slot and no
    // gap appears.
    if (!target || !pass || texIndex >= RenderPassData::TexSlotCount)
        return;
    pass->texKinds[texIndex] = StageTexKind::NamedTarget;
    pass->samplerNames[texIndex] = samplerName;
    pass->texSlots[texIndex].texTarget = target;
    ++texIndex;
}

void declare(MultiLine* meta, Var* var)
{
    // Writes a declaration without a value, for locals that a later call fills as its outputs.
    meta->appendStatement(new GenOp("   @;\r\n", new DecOp(var)));
}
} // namespace

// ---------------------------------------------------------------------------
// Real-time lighting from the light buffer

void DeferredRTLightingFeatHLSL::emitVertexCode(Vector<ShaderComponent*>& components,
                                                const MaterialFeatureData& data)
{
    if (isForward(data))
    {
        Parent::emitVertexCode(components, data);
        return;
    }
    mOutput = nullptr;
    // The clip-space position must already have been emitted by an earlier feature; without it no
    // screen position is passed on.
    Var* hpos = findVar("hpos");
    if (!hpos)
        return;
    // The position is passed on undivided. The division by w has to wait for the pixel shader,
    // because a quotient taken per vertex would not interpolate correctly across a triangle seen
    // in perspective.
    Var* screenPos = connectorOut(components, "screenspacePos", "float4");
    mOutput = new GenOp("   @ = @;\r\n", screenPos, hpos);
}

// Declares the locals that the other deferred features look up. When it stops early for want of a
// conditioner none of them exist, so specular, Minnaert and sub-surface drop out as well.
void DeferredRTLightingFeatHLSL::emitPixelCode(Vector<ShaderComponent*>& components,
                                               const MaterialFeatureData& data)
{
    if (isForward(data))
    {
        Parent::emitPixelCode(components, data);
        return;
    }
    // Without the light buffer's method the shader could not call it: the
    // colour stays unlit rather than the material failing to compile.
    mOutput = nullptr;
    if (!targetConditioner("lightinfo"))
        return;

    auto* meta = new MultiLine;
    Var* screenPos = useInTexCoord("screenspacePos", "float4", false, components);
    Var* uvScene = makeLocal("uvScene", "float2");
    // The uniform's full name is "rtParamslightInfoBuffer", the sampler's name with a prefix. It
    // maps the 0 to 1 screen range onto the part of the target in use: zw scales, xy offsets.
    Var* rtParams = findOrMakeUniform(String::format("rtParams%s", "lightInfoBuffer").c_str(), "float4", 3);
    // Clip space becomes a texture coordinate in four steps; y is flipped because it points up in
    // clip space and down in the texture. With x 2, y 1 and w 4 the division gives (0.5, 0.25),
    // the shift to 0..1 gives (0.75, 0.625) and the flip (0.75, 0.375). With rtParams (0.25, 0,
    // 0.5, 1) the result is (0.625, 0.375).
    meta->appendStatement(new GenOp("   @ = @.xy / @.w;\r\n", new DecOp(uvScene), screenPos, screenPos));
    meta->appendStatement(new GenOp("   @ = ( @ + 1.0 ) / 2.0;\r\n", uvScene, uvScene));
    meta->appendStatement(new GenOp("   @.y = 1.0 - @.y;\r\n", uvScene, uvScene));
    meta->appendStatement(new GenOp("   @ = ( @ * @.zw ) + @.xy;\r\n", uvScene, uvScene, rtParams, rtParams));

    Var* lightInfoBuffer = makeSampler("lightInfoBuffer");
    Var* lightColor = makeLocal("d_lightcolor", "float3");
    Var* attenuation = makeLocal("d_NL_Att", "float");
    Var* specular = makeLocal("d_specular", "float");
    // The three must be declared before the uncondition call below, which receives them as
    // arguments to fill in the order colour, attenuation, specular.
    declare(meta, lightColor);
    declare(meta, attenuation);
    declare(meta, specular);
    const char* const uncondition = "lightinfoUncondition";
    meta->appendStatement(new GenOp(String::format("   %s(tex2D(@, @), @, @, @);\r\n", uncondition).c_str(),
                                    lightInfoBuffer, uvScene, lightColor, attenuation, specular));

    // Takes a second sample, offset only vertically by oneOverTargetSize.y, and averages the two:
    // attenuations of 0.2 and 0.6 become 0.4. The id_ names are printed as plain text without a
    // Var, so the statements that use them must spell them out.
    if (data.features.hasFeature(MFT_InterlacedPrePass))
    {
        Var* oneOverTargetSize = findOrMakeUniform("oneOverTargetSize", "float2", 3);
        meta->appendStatement(new EchoOp("   float id_NL_Att, id_specular;\r\n   float3 id_lightcolor;\r\n"));
        meta->appendStatement(
            new GenOp(String::format(
                          "   %s(tex2D(@, @ + float2(0.0, @.y)), id_lightcolor, id_NL_Att, id_specular);\r\n",
                          uncondition)
                          .c_str(),
                      lightInfoBuffer, uvScene, oneOverTargetSize));
        meta->appendStatement(new GenOp("   @ = lerp(@, id_lightcolor, 0.5);\r\n", lightColor, lightColor));
        meta->appendStatement(new GenOp("   @ = lerp(@, id_NL_Att, 0.5);\r\n", attenuation, attenuation));
        meta->appendStatement(new GenOp("   @ = lerp(@, id_specular, 0.5);\r\n", specular, specular));
    }

    const MaterialFeatureSet& set = data.features;
    // Sub-surface must be excluded here because its own feature multiplies by d_lightcolor later,
    // and doing both would apply the light twice. With vertex lighting, a tone map or a light map
    // the locals are still filled, but this feature leaves the colour alone. The 1.0 keeps the
    // colour's alpha unchanged by the multiplication.
    if (!set.hasFeature(MFT_VertLit) && !set.hasFeature(MFT_ToneMap) && !set.hasFeature(MFT_LightMap) &&
        !set.hasFeature(MFT_SubSurface))
        meta->appendStatement(
            new GenOp("   @;\r\n", blendColor(new GenOp("float4(@, 1.0)", lightColor), Mul)));
    mOutput = meta;
}

void DeferredRTLightingFeatHLSL::addPixelMacros(Vector<ShaderMacro>& macros, const MaterialFeatureData& data)
{
    if (!isForward(data))
        addUnconditionMacro(*this, "lightinfo", macros);
}

ShaderFeature::Resources DeferredRTLightingFeatHLSL::resourceCounts(const MaterialFeatureData& data)
{
    // One sampler for lightInfoBuffer and one interpolator for screenspacePos.
    if (!isForward(data))
        return {1, 1};
    const MaterialFeatureSet& set = data.features;
    // From here on the counts describe the parent's forward code, so they have to follow any
    // change made there.
    if (set.hasFeature(MFT_LightMap) || set.hasFeature(MFT_ToneMap) || set.hasFeature(MFT_VertLit))
        return {0, 0};
    return {0, set.hasFeature(MFT_NormalMap) ? 1 : 2};
}

void DeferredRTLightingFeatHLSL::bindTextures(const StageTextures&, const MaterialFeatureData& data,
                                              RenderPassData* pass, std::uint32_t& texIndex)
{
    // The sampler name must equal the one given to makeSampler in emitPixelCode, since the name is
    // what joins the slot to the shader.
    if (!isForward(data))
        bindNamedTarget("lightinfo", "lightInfoBuffer", pass, texIndex);
}

// ---------------------------------------------------------------------------
// Normal maps

namespace
{
/// The forward normal-map code serves forward-shaded and normal-writing
/// materials.
bool bumpIsForward(const MaterialFeatureData& data)
{
    // MFT_NormalsOut is looked up in materialFeatures, while the other tests here read the set in
    // features.
    return data.materialFeatures.hasFeature(MFT_NormalsOut) || isForward(data);
}

/// "   @.xy += @.xy * @;" adding the detail normal map's sample to value.
void addDetailBump(ShaderFeatureHLSL& feature, Var* value, Var* detailBumpMap,
                   Vector<ShaderComponent*>& components, const MaterialFeatureData& data, MultiLine* meta)
{
    Var* detCoord = feature.useInTexCoord("detCoord", "float2", true, components);
    auto* detailBump = new Var("detailBump", "float4");
    meta->appendStatement(feature.decodeNormalSample(new GenOp("tex2D(@, @)", detailBumpMap, detCoord),
                                                     new DecOp(detailBump), detailBump, data));
    auto* strength = new Var("detailBumpStrength", "float");
    strength->uniform = true;
    strength->constSortPos = 3;
    // Only xy changes, so z and alpha keep the base map's values. A value of (0.1, 0) with a
    // detail of (0.2, -0.4) at strength 0.5 becomes (0.2, -0.2). The result is not normalized
    // here.
    meta->appendStatement(new GenOp("   @.xy += @.xy * @;\r\n", value, detailBump, strength));
}
} // namespace

void DeferredBumpFeatHLSL::emitVertexCode(Vector<ShaderComponent*>& components,
                                          const MaterialFeatureData& data)
{
    const MaterialFeatureSet& set = data.features;
    if (set.hasFeature(MFT_PrePassConditioner))
    {
        auto* meta = new MultiLine;
        useOutViewToTangent(components, meta, data);
        const bool texAnim = set.hasFeature(MFT_TexAnim);
        // The pixel code reads texCoord in every pre-pass case. With parallax or a diffuse map
        // this feature adds no output for it and relies on theirs.
        if (!set.hasFeature(MFT_Parallax) && !set.hasFeature(MFT_DiffuseMap))
            useOutTexCoord(texAnim, meta, components);
        if (set.hasFeature(MFT_DetailNormalMap))
            useOutDetCoord(components, meta, texAnim);
        mOutput = meta;
        return;
    }
    // In the deferred colour pass this feature outputs nothing per vertex. Where its pixel code
    // still samples the normal map, the texCoord it reads has to come from another feature.
    if (!bumpIsForward(data) && set.hasFeature(MFT_RTLighting))
    {
        mOutput = nullptr;
        return;
    }
    Parent::emitVertexCode(components, data);
}

void DeferredBumpFeatHLSL::emitPixelCode(Vector<ShaderComponent*>& components,
                                         const MaterialFeatureData& data)
{
    const MaterialFeatureSet& set = data.features;
    mOutput = nullptr;
    if (set.hasFeature(MFT_PrePassConditioner))
    {
        auto* meta = new MultiLine;
        Var* viewToTangent = useInViewToTangent(components);
        Var* bumpMap = useBumpMapSampler();
        Var* texCoord = useInTexCoord("texCoord", "float2", true, components);
        Var* bumpNormal = makeLocal("bumpNormal", "float4");
        meta->appendStatement(decodeNormalSample(new GenOp("tex2D(@, @)", bumpMap, texCoord),
                                                 new DecOp(bumpNormal), bumpNormal, data));
        // The detail has to be added while the normal is still in tangent space, before the
        // transform below.
        if (set.hasFeature(MFT_DetailNormalMap))
            addDetailBump(*this, bumpNormal, makeSampler("detailBumpMap"), components, data, meta);
        Var* gbNormal = makeLocal("gbNormal", "half3");
        // The vector stands on the left of mul, which applies the transpose of viewToTangent. For
        // a rotation that is the inverse, so the normal goes from tangent space back to view
        // space. Swapping the arguments would turn it the wrong way.
        meta->appendStatement(
            new GenOp("   @ = (half3)mul( @.xyz, @ );\r\n", new DecOp(gbNormal), bumpNormal, viewToTangent));
        mOutput = meta;
        return;
    }
    if (set.hasFeature(MFT_AccuMap))
    {
        // Another feature may have sampled the map already; a second declaration of bumpSample
        // would not compile.
        if (findVar("bumpSample"))
            return;
        auto* meta = new MultiLine;
        Var* bumpMap = useBumpMapSampler();
        Var* texCoord = useInTexCoord("texCoord", "float2", true, components);
        Var* bumpSample = makeLocal("bumpSample", "float4");
        // The sample is kept as read, not decoded. Specular later uses its alpha as a mask, which
        // the detail map leaves untouched.
        meta->appendStatement(new GenOp("   @ = tex2D(@, @);\r\n", new DecOp(bumpSample), bumpMap, texCoord));
        if (set.hasFeature(MFT_DetailNormalMap))
        {
            // Reuses a detail sampler that the shader already declares instead of adding a second
            // one of the same name.
            Var* detailBumpMap = findVar("detailBumpMap");
            addDetailBump(*this, bumpSample, detailBumpMap ? detailBumpMap : makeSampler("detailBumpMap"),
                          components, data, meta);
        }
        mOutput = meta;
        return;
    }
    if (bumpIsForward(data) || !set.hasFeature(MFT_RTLighting))
    {
        Parent::emitPixelCode(components, data);
        return;
    }
    // Lighting needs no normal in this pass, since the light buffer already holds its result. The
    // map is read only for the alpha that masks the specular, so the test matches the one in
    // DeferredPixelSpecularHLSL::emitPixelCode: with a specular map the mask is not used and no
    // sample is emitted.
    if (set.hasFeature(MFT_PixSpecular) && !set.hasFeature(MFT_SpecularMap) && !findVar("bumpSample"))
    {
        Var* bumpMap = useBumpMapSampler();
        Var* texCoord = useInTexCoord("texCoord", "float2", true, components);
        Var* bumpSample = makeLocal("bumpSample", "float4");
        mOutput = new GenOp("   @ = tex2D(@, @);\r\n", new DecOp(bumpSample), bumpMap, texCoord);
    }
}

ShaderFeature::Resources DeferredBumpFeatHLSL::resourceCounts(const MaterialFeatureData& data)
{
    const MaterialFeatureSet& set = data.features;
    if (bumpIsForward(data) || set.hasFeature(MFT_Parallax) || !set.hasFeature(MFT_RTLighting))
        return Parent::resourceCounts(data);
    if (set.hasFeature(MFT_SpecularMap))
        return {0, 0};
    // The two samplers are the normal map and the detail normal map, in the order bindTextures
    // puts them in.
    if (set.hasFeature(MFT_PrePassConditioner) && set.hasFeature(MFT_DetailNormalMap))
        return {2, set.hasFeature(MFT_DetailMap) ? 1 : 2};
    return {1, 1};
}

void DeferredBumpFeatHLSL::bindTextures(const StageTextures& stageTextures, const MaterialFeatureData& data,
                                        RenderPassData* pass, std::uint32_t& texIndex)
{
    const MaterialFeatureSet& set = data.features;
    if (bumpIsForward(data) || !set.hasFeature(MFT_RTLighting))
    {
        Parent::bindTextures(stageTextures, data, pass, texIndex);
        return;
    }
    // Decides between no texture, the normal map alone, and both maps. A pre-pass with a detail
    // normal map binds both; a colour pass with specular but no specular map binds only bumpMap; a
    // colour pass with neither specular nor an accu map binds none, just as emitPixelCode emits
    // nothing for it. The accu map is tested first, so it also binds when a specular map is
    // present.
    const bool prePass = set.hasFeature(MFT_PrePassConditioner);
    bool detail = false;
    if (!prePass && set.hasFeature(MFT_AccuMap))
        detail = set.hasFeature(MFT_DetailNormalMap);
    else if (set.hasFeature(MFT_Parallax) || set.hasFeature(MFT_SpecularMap))
        return;
    else if (prePass || set.hasFeature(MFT_PixSpecular))
        detail = prePass && set.hasFeature(MFT_DetailNormalMap);
    else
        return;
    bindStageTexture(stageTextures, MFT_NormalMap, "bumpMap", StageTexKind::Bump, pass, texIndex);
    if (detail)
        bindStageTexture(stageTextures, MFT_DetailNormalMap, "detailBumpMap", StageTexKind::DetailBump, pass,
                         texIndex);
}

// ---------------------------------------------------------------------------
// Specular

void DeferredPixelSpecularHLSL::emitVertexCode(Vector<ShaderComponent*>& components,
                                               const MaterialFeatureData& data)
{
    // The deferred variant needs no interpolators, because its specular term comes out of the
    // light buffer.
    if (keepsForwardCode(data))
        Parent::emitVertexCode(components, data);
    else
        mOutput = nullptr;
}

void DeferredPixelSpecularHLSL::emitPixelCode(Vector<ShaderComponent*>& components,
                                              const MaterialFeatureData& data)
{
    if (keepsForwardCode(data))
    {
        Parent::emitPixelCode(components, data);
        return;
    }
    mOutput = nullptr;
    // Present only if the real-time lighting feature has already emitted its code.
    Var* lightSpecular = findVar("d_specular");
    if (!lightSpecular)
        return;
    const MaterialFeatureSet& set = data.features;
    auto* meta = new MultiLine;
    Var* specular = makeLocal("specular", "float");
    // A specularColor that an earlier feature declared is used in place of the uniform.
    Var* specularColor = findOrMakeUniform("specularColor", "float4", 2);
    Var* specularPower = nullptr;
    if (set.hasFeature(MFT_GlossMap))
    {
        specularPower = makeLocal("specularPower", "float");
        // The gloss is stored in alpha as 0 to 1 and is stretched to a power of 0 to 255, so an
        // alpha of 0.5 gives 127.5.
        meta->appendStatement(new GenOp("   @ = @.a * 255;\r\n", new DecOp(specularPower), specularColor));
    }
    else
        specularPower = makeUniform("specularPower", "float", 2);
    Var* specularStrength = makeUniform("specularStrength", "float", 2);
    if (set.hasFeature(MFT_AccuMap))
    {
        Var* plc = findVar("plc");
        Var* accuSpecular = findVar("accuSpecular");
        // Blends towards the accumulated specular by plc's alpha: a term of 0.8 with accuSpecular
        // 0.5 and alpha 0.5 is lerp(0.8, 0.4, 0.5), or 0.6. It overwrites d_specular, so it must
        // come before the power below.
        if (plc && accuSpecular)
            meta->appendStatement(new GenOp("   @ = clamp( lerp( @, @ * @, @.a), 0, 1);\r\n", lightSpecular,
                                            lightSpecular, accuSpecular, lightSpecular, plc));
    }
    // Dividing by the constant works because pow(pow(x, c), p / c) equals pow(x, p): it re-shapes
    // a term already raised to c. If the constant were 10, a power of 30 would give exponent 3,
    // and a term of 0.5 at strength 2 would give 0.25. Powers below the constant count as exponent
    // 1. The abs is there because HLSL's pow is undefined for a negative base.
    meta->appendStatement(new GenOp("   @ = pow( abs(@), max((@ / AL_ConstantSpecularPower),1.0f)) * @;\r\n",
                                    new DecOp(specular), lightSpecular, specularPower, specularStrength));
    // The zero alpha stays zero through the products, so adding the highlight leaves the colour's
    // alpha as it was.
    LangElement* colour = new GenOp("float4( @.rgb, 0 ) * @", specularColor, specular);
    if (!set.hasFeature(MFT_SpecularMap) && set.hasFeature(MFT_NormalMap))
        if (Var* bumpSample = findVar("bumpSample"))
            colour = new GenOp("@ * @.a", colour, bumpSample);
    meta->appendStatement(new GenOp("   @;\r\n", blendColor(colour, Add)));
    mOutput = meta;
}

// ---------------------------------------------------------------------------
// Minnaert and sub-surface

void DeferredMinnaertHLSL::addPixelMacros(Vector<ShaderMacro>& macros, const MaterialFeatureData& data)
{
    if (!keepsForwardCode(data))
        addUnconditionMacro(*this, "prepass", macros);
}

void DeferredMinnaertHLSL::emitVertexCode(Vector<ShaderComponent*>& components,
                                          const MaterialFeatureData& data)
{
    mOutput = nullptr;
    if (keepsForwardCode(data))
        return;
    auto* meta = new MultiLine;
    // The pixel code derives the view vector from this world position.
    useOutWsPosition(components, usesInstancing(data), meta);
    mOutput = meta;
}

void DeferredMinnaertHLSL::emitPixelCode(Vector<ShaderComponent*>& components,
                                         const MaterialFeatureData& data)
{
    mOutput = nullptr;
    // Minnaert reuses the coordinate computed for the light buffer to read the pre-pass buffer, so
    // both are sampled at the same place.
    Var* uvScene = findVar("uvScene");
    Var* attenuation = findVar("d_NL_Att");
    if (keepsForwardCode(data) || !uvScene || !attenuation)
        return;
    auto* meta = new MultiLine;
    Var* minnaertConstant = makeUniform("minnaertConstant", "float", 2);
    Var* prepassBuffer = makeSampler("prepassBuffer");
    // useWsView may append statements to meta, so it has to run before the line that uses its
    // result.
    Var* wsView = useWsView(useInWsPosition(components), meta);
    meta->appendStatement(
        new GenOp(String::format("   float4 normalDepth = %s(@, @);\r\n", "prepassUncondition").c_str(),
                  prepassBuffer, uvScene));
    meta->appendStatement(new GenOp("   float vDotN = dot(normalDepth.xyz, @);\r\n", wsView));
    // The constant shifts the weight between the two terms: at 1 the result is the attenuation
    // alone, at 0 it is vDotN alone. With both terms at 0.25 and a constant of 0.5 it is 0.5 *
    // 0.5, or 0.25.
    meta->appendStatement(new GenOp("   float Minnaert = pow( @, @) * pow(vDotN, 1.0 - @);\r\n", attenuation,
                                    minnaertConstant, minnaertConstant));
    meta->appendStatement(
        new GenOp("   @;\r\n", blendColor(new EchoOp("float4(Minnaert, Minnaert, Minnaert, 1.0)"), Mul)));
    mOutput = meta;
}

ShaderFeature::Resources DeferredMinnaertHLSL::resourceCounts(const MaterialFeatureData& data)
{
    if (keepsForwardCode(data))
        return {};
    // One sampler for prepassBuffer and one interpolator for the world position.
    return {1, 1};
}

void DeferredMinnaertHLSL::bindTextures(const StageTextures&, const MaterialFeatureData& data,
                                        RenderPassData* pass, std::uint32_t& texIndex)
{
    if (!keepsForwardCode(data))
        bindNamedTarget("prepass", "prepassBuffer", pass, texIndex);
}

void DeferredSubSurfaceHLSL::emitPixelCode(Vector<ShaderComponent*>&, const MaterialFeatureData& data)
{
    mOutput = nullptr;
    Var* lightColor = findVar("d_lightcolor");
    Var* attenuation = findVar("d_NL_Att");
    if (keepsForwardCode(data) || !lightColor || !attenuation)
        return;
    auto* meta = new MultiLine;
    Var* params = makeUniform("subSurfaceParams", "float4", 2);
    // Measures how much light a wrapped falloff, starting at -a, adds over the plain one. With a
    // at 1 an attenuation of 0 gives 0.5 - 0 = 0.5, and an attenuation of 1 gives 1 - 1 = 0, so
    // the extra light shows where the surface is dim and fades out where it is fully lit.
    meta->appendStatement(
        new GenOp("   float subLamb = smoothstep(-@.a, 1.0, @) - smoothstep(0.0, 1.0, @);\r\n", params,
                  attenuation, attenuation));
    // A negative a makes the first step the smaller one: with a at -0.5 and an attenuation of 0.5
    // the difference is 0 - 0.5. The clamp keeps that from darkening the surface.
    meta->appendStatement(new EchoOp("   subLamb = max(0.0, subLamb);\r\n"));
    meta->appendStatement(new GenOp(
        "   @;\r\n", blendColor(new GenOp("float4(@ + (subLamb * @.rgb), 1.0)", lightColor, params), Mul)));
    mOutput = meta;
}

// ---------------------------------------------------------------------------
// Registration

void registerDeferredFeatures(GFXFormat prePassFormat, GFXFormat)
{
    ShaderGenFeatureMgr* features = ShaderGenFeatureMgr::get();
    // The presence test must come first so that GFX() is not used without a device. Having no
    // device counts as OpenGL, and nothing is registered.
    const bool openGL = !GFXDevice::devicePresent() || GFX()->adapterType() == OpenGL;
    GBufferConditionerHLSL* conditioner = nullptr;
    if (!openGL && features)
    {
        conditioner = new GBufferConditionerHLSL(prePassFormat);
        // The feature manager owns the conditioner from here on; the "prepass" target below only
        // borrows the pointer.
        features->addFeature(MFT_PrePassConditioner, conditioner);
        features->addFeature(MFT_RTLighting, new DeferredRTLightingFeatHLSL);
        features->addFeature(MFT_NormalMap, new DeferredBumpFeatHLSL);
        features->addFeature(MFT_PixSpecular, new DeferredPixelSpecularHLSL);
        features->addFeature(MFT_MinnaertShading, new DeferredMinnaertHLSL);
        features->addFeature(MFT_SubSurface, new DeferredSubSurfaceHLSL);
    }
    // Runs on every path, so without registration the target gets null instead of keeping an
    // earlier conditioner. The conditioner of "lightinfo" is not set here, though the colour
    // features depend on it.
    if (NamedTexTarget* prePass = NamedTexTarget::lookup("prepass"))
        prePass->setConditioner(conditioner);
}

void unregisterDeferredFeatures()
{
    // Cleared before the features are removed, because removal takes away the conditioner this
    // target points to.
    if (NamedTexTarget* prePass = NamedTexTarget::lookup("prepass"))
        prePass->setConditioner(nullptr);
    // The features that registration replaced are not put back here, so the six kinds stay empty
    // until something registers them again.
    if (ShaderGenFeatureMgr* features = ShaderGenFeatureMgr::get())
        for (const MaterialFeatureType* kind : {&MFT_PrePassConditioner, &MFT_RTLighting, &MFT_NormalMap,
                                                &MFT_PixSpecular, &MFT_MinnaertShading, &MFT_SubSurface})
            features->removeFeature(*kind);
}
