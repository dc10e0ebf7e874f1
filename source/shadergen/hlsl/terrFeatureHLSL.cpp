/*
 * Generates the terrain shaders: base texture, detail and macro layers, normal maps, light map and
 * additive pass. A layer's own variables carry its process index in their names, while shared ones
 * such as layerSample, blendTotal and gbNormal are created by the first feature that needs them
 * and found by name afterwards. Order therefore matters: the base feature has to supply texCoord
 * before the layers scale it, and a detail layer has to compute its blend before the normal map of
 * the same index reads it. In the pre-pass the layers work on normals and leave out colours. A
 * module hooks the registration into the generator's feature signal.
 */
#include "shadergen/hlsl/terrFeatureHLSL.h"

#include "core/module.h"
#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "shadergen/featureMgr.h"
#include "shadergen/featureSet.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderComp.h"
#include "shadergen/shaderGen.h"
#include "terrain/terrFeatureTypes.h"

// ---------------------------------------------------------------------------
// Shared helpers

String TerrainFeatHLSL::indexed(const char* name) const
{
    // Gives a layer its own variables: "detCoord" with process index 2 becomes "detCoord2".
    return String::format("%s%d", name, static_cast<int>(mProcessIndex));
}

Var* TerrainFeatHLSL::useSampler(const char* name)
{
    // Looking up first lets several features share a sampler. The parallax step of a detail layer
    // and the normal map feature of the same index both ask for the same "normalMap" name.
    if (Var* existing = findVar(name))
        return existing;
    return makeSampler(name);
}

// An entry stored with index -1 counts for every layer. With a parallax entry at index 0, a query
// for layer 1 is false; with the entry at -1 it is true. Types are compared by address, so kind
// must be the registered object and not a copy.
bool TerrainFeatHLSL::hasAtIndex(const MaterialFeatureData& data, const MaterialFeatureType& kind,
                                 std::int32_t index)
{
    const MaterialFeatureSet& set = data.features;
    for (std::uint32_t i = 0; i < set.getCount(); ++i)
    {
        std::int32_t entryIndex = 0;
        if (set.getAt(i, &entryIndex) == &kind && (entryIndex == index || entryIndex == -1))
            return true;
    }
    return false;
}

bool TerrainFeatHLSL::hasAtIndex(const MaterialFeatureData& data, const MaterialFeatureType& kind) const
{
    return hasAtIndex(data, kind, mProcessIndex);
}

// The detail feature and the normal map feature of a layer both read this coordinate. Whichever
// comes first adds the input and the other finds it, so a parallax shift applied to it holds for
// both.
Var* TerrainFeatHLSL::detailCoordInput(Vector<ShaderComponent*>& components)
{
    const String name = indexed("detCoord");
    if (Var* existing = findVar(name.c_str()))
        return existing;
    return connectorIn(components, name.c_str(), "float4");
}

Var* TerrainFeatHLSL::macroCoordInput(Vector<ShaderComponent*>& components)
{
    const String name = indexed("macroCoord");
    if (Var* existing = findVar(name.c_str()))
        return existing;
    return connectorIn(components, name.c_str(), "float4");
}

Var* TerrainFeatHLSL::normalMapSampler()
{
    return useSampler(indexed("normalMap").c_str());
}

// In the pixel code x is the layer id passed to calcBlend, y scales the colour and z scales the
// parallax offset.
Var* TerrainFeatHLSL::detailIdStrengthParallaxUniform()
{
    return findOrMakeUniform(indexed("detailIdStrengthParallax").c_str(), "float3", 2);
}

Var* TerrainFeatHLSL::macroIdStrengthParallaxUniform()
{
    return findOrMakeUniform(indexed("macroIdStrengthParallax").c_str(), "float3", 2);
}

namespace
{
// The pre-pass is recognised by the conditioner feature in the set; there is no separate flag for
// it.
bool isPrePass(const MaterialFeatureData& data)
{
    return data.features.hasFeature(MFT_PrePassConditioner);
}

/// "texCoord" as the pixel shader reads it (the base feature's output).
Var* useTerrainTexCoord(ShaderFeatureHLSL& feature, Vector<ShaderComponent*>& components)
{
    // Three components are needed because z carries the side projection weight beside the xy
    // coordinate.
    return feature.useInTexCoord("texCoord", "float3", false, components);
}

// Detail and macro layers all call this, and the lookup keeps them on one uniform.
Var* useEyePos(ShaderFeatureHLSL& feature)
{
    if (Var* existing = feature.findVar("eyePos"))
        return existing;
    auto* var = new Var("eyePos", "float3");
    var->uniform = true;
    var->constSortPos = 2;
    return var;
}
} // namespace

// ---------------------------------------------------------------------------
// Base texture

void TerrainBaseMapFeatHLSL::emitVertexCode(Vector<ShaderComponent*>& components,
                                            const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    mOutput = meta;
    Var* position = findPosition();
    Var* oneOverTerrainSize = findOrMakeUniform("oneOverTerrainSize", "float", 3);
    // This local stays in the vertex shader, where the layers scale it; the pixel shader gets
    // outTexCoord. Its z is the negated height, which side projection needs: position (100, 50,
    // 20) with a factor of 0.01 gives (1, 0.5, -0.2).
    Var* texCoord = makeLocal("texCoord", "float3");
    meta->appendStatement(new GenOp("   @ = @.xyz * float3( @, @, -@ );\r\n", new DecOp(texCoord), position,
                                    oneOverTerrainSize, oneOverTerrainSize, oneOverTerrainSize));

    Var* outTexCoord = connectorOut(components, "outTexCoord", "float3");
    meta->appendStatement(new GenOp("   @.xy = @.xy;\r\n", outTexCoord, texCoord));
    if (data.features.hasFeature(MFT_TerrainSideProject))
    {
        Var* normal = findVar("normal");
        // Weighs how far the slope faces along y. A normal along y gives 1 and one along x gives
        // 0; the high power keeps the transition narrow, so that 45 degrees gives about 0.03. The
        // layers use this value to blend from the yz to the xz projection.
        meta->appendStatement(new GenOp(
            "   @.z = pow( abs( dot( normalize( float3( @.x, @.y, 0 ) ), float3( 0, 1, 0 ) ) ), 10.0 );\r\n",
            outTexCoord, normal, normal));
    }
    else
        meta->appendStatement(new GenOp("   @.z = 0;\r\n", outTexCoord));

    // The tangent along +x, from the height step the vertex carries.
    Var* tangent = makeLocal("T", "float3");
    Var* squareSize = findOrMakeUniform("squareSize", "float", 3);
    // The layout has to supply a TangentZ element for this. With squareSize 2 and a height step of
    // 2, the tangent is about (0.71, 0, 0.71).
    meta->appendStatement(new GenOp("   @ = normalize( float3( @, 0, @ ) );\r\n", new DecOp(tangent),
                                    squareSize, findVar("tcTangentZ")));
}

void TerrainBaseMapFeatHLSL::emitPixelCode(Vector<ShaderComponent*>& components,
                                           const MaterialFeatureData& data)
{
    // Comes before the pre-pass test, so the input exists even when this feature emits nothing;
    // the light map feature looks it up by name.
    useTerrainTexCoord(*this, components);
    if (isPrePass(data))
    {
        mOutput = nullptr;
        return;
    }
    auto* meta = new MultiLine;
    mOutput = meta;
    Var* texCoord = findVar("texCoord");
    Var* baseColor = makeLocal("baseColor", "float4");
    Var* baseTexMap = useSampler("baseTexMap");
    meta->appendStatement(
        new GenOp("   @ = tex2D( @, @.xy );\r\n", new DecOp(baseColor), baseTexMap, texCoord));
    meta->appendStatement(new GenOp("   @;\r\n", blendColor(baseColor, Mul)));
}

ShaderFeature::Resources TerrainBaseMapFeatHLSL::resourceCounts(const MaterialFeatureData& data)
{
    // The pre-pass samples no base texture, but the texture coordinate is still passed and still
    // counts.
    return {isPrePass(data) ? 0 : 1, 1};
}

// ---------------------------------------------------------------------------
// Detail and macro layers

TerrainDetailMapFeatHLSL::TerrainDetailMapFeatHLSL() : TerrainDetailMapFeatHLSL(false) {}

// The macro flag selects a parallel set of variable names and turns parallax off. The two
// dependencies are members because addDependency receives their addresses, so they live as long as
// the feature.
TerrainDetailMapFeatHLSL::TerrainDetailMapFeatHLSL(bool macro)
    : mMacro(macro), mQuenorDep(Quenor::Path("shaders/common/quenor.hlsl")),
      mTerrainDep(Quenor::Path("shaders/common/terrain/terrain.hlsl"))
{
    addDependency(&mQuenorDep);
    addDependency(&mTerrainDep);
}

void TerrainDetailMapFeatHLSL::emitVertexCode(Vector<ShaderComponent*>& components,
                                              const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    mOutput = meta;
    Var* position = findPosition();
    Var* eyePos = useEyePos(*this);

    // Tests for parallax on any layer, as the view vector is the same for all of them. The first
    // detail layer writes it and later layers find outNegViewTS and skip the block.
    if (!mMacro && data.features.hasFeature(MFT_TerrainParallaxMap) && !findVar("outNegViewTS"))
    {
        Var* objToTangentSpace = useObjToTangentSpace(components, meta);
        Var* outNegViewTS = connectorOut(components, "outNegViewTS", "float3");
        meta->appendStatement(new GenOp("   @ = mul( @, float3( @ - @.xyz ) );\r\n", outNegViewTS,
                                        objToTangentSpace, eyePos, position));
    }

    // Detail and macro use separate names, and within each group the first layer computes the
    // distance for the rest.
    const char* distName = mMacro ? "macroDist" : "dist";
    Var* dist = findVar(distName);
    if (!dist)
    {
        dist = makeLocal(distName, "float");
        meta->appendStatement(
            new GenOp("   @ = distance( @.xyz, @ );\r\n", new DecOp(dist), position, eyePos));
    }

    Var* coord = connectorOut(components, indexed(mMacro ? "macroCoord" : "detCoord").c_str(), "float4");
    Var* scaleAndFade =
        findOrMakeUniform(indexed(mMacro ? "macroScaleAndFade" : "detailScaleAndFade").c_str(), "float4", 2);
    // The horizontal scale x is also used for the height component, and y scales the second axis.
    meta->appendStatement(new GenOp("   @.xyz = @ * @.xyx;\r\n", coord, findVar("texCoord"), scaleAndFade));
    // Puts the distance fade into w. With z = 100 and w = 0.02 in the uniform, the fade is 1 up to
    // distance 50, 0.5 at 75 and 0 from 100 on.
    meta->appendStatement(new GenOp("   @.w = clamp( ( @.z - @ ) * @.w, 0.0, 1.0 );\r\n", coord, scaleAndFade,
                                    dist, scaleAndFade));
}

void TerrainDetailMapFeatHLSL::emitPixelCode(Vector<ShaderComponent*>& components,
                                             const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    mOutput = meta;
    // Asks about this layer alone, whereas the view vector below is set up when any layer has
    // parallax. A first layer without parallax thus still prepares it for the later ones.
    const bool parallaxHere = !mMacro && hasAtIndex(data, MFT_TerrainParallaxMap);

    Var* negViewTS = findVar("negViewTS");
    if (!negViewTS && data.features.hasFeature(MFT_TerrainParallaxMap))
    {
        Var* outNegViewTS = findVar("outNegViewTS");
        if (!outNegViewTS)
            outNegViewTS = connectorIn(components, "outNegViewTS", "float3");
        negViewTS = makeLocal("negViewTS", "float3");
        meta->appendStatement(new GenOp("   @ = normalize( @ );\r\n", new DecOp(negViewTS), outNegViewTS));
    }
    // Inputs are taken in the order the vertex shader wrote them.
    Var* coord = mMacro ? macroCoordInput(components) : detailCoordInput(components);
    Var* texCoord = useTerrainTexCoord(*this, components);

    Var* layerSample = findVar("layerSample");
    if (!layerSample)
    {
        layerSample = makeLocal("layerSample", "float4");
        Var* layerTex = useSampler(mMacro ? "macrolayerTex" : "layerTex");
        // The texture stores layer ids as bytes, which are sampled as fractions: id 2 arrives as
        // about 0.0078, and scaling and rounding restore 2. One sample serves all layers of the
        // group.
        meta->appendStatement(new GenOp("   @ = round( tex2D( @, @.xy ) * 255.0f );\r\n",
                                        new DecOp(layerSample), layerTex, texCoord));
    }

    Var* idStrengthParallax = mMacro ? macroIdStrengthParallaxUniform() : detailIdStrengthParallaxUniform();
    Var* layerSize = findOrMakeUniform("layerSize", "float", 3);
    Var* blend = makeLocal(indexed(mMacro ? "macroBlend" : "detailBlend").c_str(), "float");
    meta->appendStatement(new GenOp("   @ = calcBlend( @.x, @.xy, @, @ );\r\n", new DecOp(blend),
                                    idStrengthParallax, texCoord, layerSize, layerSample));

    // Declared as zero by the first layer and summed by the others. The additive feature reads the
    // total, so it has to come after the layers.
    Var* blendTotal = findVar("blendTotal");
    if (!blendTotal)
    {
        blendTotal = makeLocal("blendTotal", "float");
        meta->appendStatement(new GenOp("   @ = 0;\r\n", new DecOp(blendTotal)));
    }
    meta->appendStatement(new GenOp("   @ += @;\r\n", blendTotal, blend));

    // Shifts the coordinate before the colour map is read here and before the normal map feature
    // reads it, so both follow the same offset. The depth is multiplied by the blend, which means
    // a layer with no weight is not shifted.
    if (parallaxHere)
    {
        const char* pattern = usesDXTnm(data) ? "   @.xy += parallaxOffsetDxtnm( @, @.xy, @, @.z * @ );\r\n"
                                              : "   @.xy += parallaxOffset( @, @.xy, @, @.z * @ );\r\n";
        meta->appendStatement(
            new GenOp(pattern, coord, normalMapSampler(), coord, negViewTS, idStrengthParallax, blend));
    }

    // A layer without a normal map pulls the normal back towards the surface normal, so bumps of
    // the layers beneath it do not show through. With blend 1 and fade 0.25 it moves a quarter of
    // the way. If gbNormal does not exist yet there is nothing to flatten.
    if (isPrePass(data))
    {
        Var* gbNormal = findVar("gbNormal");
        if (gbNormal && !hasAtIndex(data, MFT_TerrainNormalMap))
            meta->appendStatement(new GenOp("   @ = lerp( @, @[2], min( @, @.w ) );\r\n", gbNormal, gbNormal,
                                            useInViewToTangent(components), blend, coord));
        return;
    }

    const char* colorName = mMacro ? "macroColor" : "detailColor";
    Var* color = findVar(colorName);
    // Declared once and without a value, since each layer assigns it in full before using it.
    if (!color)
    {
        color = makeLocal(colorName, "float4");
        meta->appendStatement(new GenOp("   @;\r\n", new DecOp(color)));
    }
    Var* map = useSampler(indexed(mMacro ? "macroMap" : "detailMap").c_str());

    // From shader model 3 a layer that does not show here costs no samples.
    if (ShaderGenTarget::pixelShaderVersion() >= 3.0f)
        meta->appendStatement(new GenOp("   if ( @ > 0.0f )\r\n", blend));
    // The braces are written in both cases. Below shader model 3 they form a plain block without a
    // condition, and the zero blend alone cancels the layer.
    meta->appendStatement(new EchoOp("   {\r\n"));
    // The map holds an offset around mid-grey: a sample of 0.5 becomes 0 and leaves the colour
    // alone, 0.75 becomes 0.5 and brightens, and darker values subtract.
    if (hasAtIndex(data, MFT_TerrainSideProject))
        meta->appendStatement(
            new GenOp("      @ = ( lerp( tex2D( @, @.yz ), tex2D( @, @.xz ), @.z ) * 2.0 ) - 1.0;\r\n", color,
                      map, coord, map, coord, texCoord));
    else
        meta->appendStatement(
            new GenOp("      @ = ( tex2D( @, @.xy ) * 2.0 ) - 1.0;\r\n", color, map, coord));
    // Applies the layer's strength and its distance fade before the blend weight.
    meta->appendStatement(new GenOp("      @ *= @.y * @.w;\r\n", color, idStrengthParallax, coord));
    // The layer adds to the colour output and does not create it, so a feature before it, such as
    // the base map, must have done so.
    Var* col = findVar(getOutputTargetVarName(DefaultTarget));
    meta->appendStatement(new GenOp("      @ += @ * @;\r\n", col, color, blend));
    meta->appendStatement(new EchoOp("   }\r\n"));
}

// Has to mirror what the emit methods use. A detail layer at index 0 with parallax in the colour
// pass counts three textures (layer, detail and normal map) and 1 + 4 registers; at index 1 the
// same layer counts two textures and one register.
ShaderFeature::Resources TerrainDetailMapFeatHLSL::resourceCounts(const MaterialFeatureData& data)
{
    Resources counts;
    if (mProcessIndex == 0)
        ++counts.numTex; // the layer texture
    if (!isPrePass(data))
        ++counts.numTex;
    counts.numTexReg = 1;
    if (!mMacro)
    {
        if (hasAtIndex(data, MFT_TerrainParallaxMap))
            ++counts.numTex; // the normal map's height
        if (mProcessIndex == 0 && data.features.hasFeature(MFT_TerrainParallaxMap))
            counts.numTexReg += 4;
    }
    return counts;
}

// ---------------------------------------------------------------------------
// Normal maps (pre-pass)

void TerrainNormalMapFeatHLSL::emitVertexCode(Vector<ShaderComponent*>& components,
                                              const MaterialFeatureData& data)
{
    if (!isPrePass(data))
    {
        mOutput = nullptr;
        return;
    }
    auto* meta = new MultiLine;
    mOutput = meta;
    // Passes the matrix that the pixel code of this feature fetches with useInViewToTangent.
    useOutViewToTangent(components, meta, data);
}

void TerrainNormalMapFeatHLSL::emitPixelCode(Vector<ShaderComponent*>& components,
                                             const MaterialFeatureData& data)
{
    if (!isPrePass(data))
    {
        mOutput = nullptr;
        return;
    }
    auto* meta = new MultiLine;
    mOutput = meta;
    Var* viewToTangent = useInViewToTangent(components);
    Var* gbNormal = findVar("gbNormal");
    // The first normal-mapped layer starts from row 2 of the matrix, the unperturbed surface
    // normal; later layers blend onto the result so far.
    if (!gbNormal)
    {
        gbNormal = makeLocal("gbNormal", "float3");
        meta->appendStatement(new GenOp("   @ = @[2];\r\n", new DecOp(gbNormal), viewToTangent));
    }
    // Created by the detail feature of the same index, which must have emitted its pixel code
    // already.
    Var* blend = findVar(indexed("detailBlend").c_str());
    Var* coord = detailCoordInput(components);
    Var* texCoord = useTerrainTexCoord(*this, components);
    Var* normalMap = normalMapSampler();

    if (ShaderGenTarget::pixelShaderVersion() >= 3.0f)
        meta->appendStatement(new GenOp("   if ( @ > 0.0f )\r\n", blend));
    meta->appendStatement(new EchoOp("   {\r\n"));
    // Built as an expression without an assignment, so that decodeNormalSample can place it inside
    // the decoding statement.
    LangElement* sample = nullptr;
    if (hasAtIndex(data, MFT_TerrainSideProject))
        sample = new GenOp("lerp( tex2D( @, @.yz ), tex2D( @, @.xz ), @.z )", normalMap, coord, normalMap,
                           coord, texCoord);
    else
        sample = new GenOp("tex2D(@, @.xy)", normalMap, coord);
    Var* bumpNormal = makeLocal("bumpNormal", "float4");
    meta->appendStatement(decodeNormalSample(sample, new DecOp(bumpNormal), bumpNormal, data));
    // With the vector on the left, mul applies the transpose of viewToTangent and so takes the
    // normal from tangent to view space. The smaller of blend and fade sets the weight, so a
    // distant layer flattens out even where its blend is 1.
    meta->appendStatement(new GenOp("      @ = lerp( @, mul( @.xyz, @ ), min( @, @.w ) );\r\n", gbNormal,
                                    gbNormal, bumpNormal, viewToTangent, blend, coord));
    meta->appendStatement(new EchoOp("   }\r\n"));
}

ShaderFeature::Resources TerrainNormalMapFeatHLSL::resourceCounts(const MaterialFeatureData& data)
{
    // Matches the emit methods, which produce nothing outside the pre-pass.
    if (!isPrePass(data))
        return {};
    // One normal map, and three registers for the rows of the matrix. At index 1 with a normal map
    // at index 0, the registers drop to zero.
    Resources counts{1, 3};
    // The tangent matrix is already passed by parallax or the previous
    // layer's normal map.
    if (data.features.hasFeature(MFT_TerrainParallaxMap) ||
        (mProcessIndex > 0 && data.features.hasFeature(MFT_TerrainNormalMap, mProcessIndex - 1)))
        counts.numTexReg = 0;
    return counts;
}

// ---------------------------------------------------------------------------
// Light map and additive passes

void TerrainLightMapFeatHLSL::emitPixelCode(Vector<ShaderComponent*>& components,
                                            const MaterialFeatureData& data)
{
    // Exists when the base feature has already run in this shader; without a coordinate the light
    // map cannot be sampled and the feature emits nothing.
    Var* texCoord = findVar("texCoord");
    if (!texCoord)
    {
        mOutput = nullptr;
        return;
    }
    auto* meta = new MultiLine;
    mOutput = meta;
    Var* lightMapTex = useSampler("lightMapTex");
    // An existing mask is kept and just its first channel is replaced by the light map's red. A
    // new mask starts at 1 in all four channels, so the other three stay fully lit.
    Var* lightMask = findVar("lightMask");
    if (!lightMask)
    {
        lightMask = makeLocal("lightMask", "float4");
        meta->appendStatement(new GenOp("   @ = 1;\r\n", new DecOp(lightMask)));
    }
    meta->appendStatement(new GenOp("   @[0] = tex2D( @, @.xy ).r;\r\n", lightMask, lightMapTex, texCoord));
}

ShaderFeature::Resources TerrainLightMapFeatHLSL::resourceCounts(const MaterialFeatureData& data)
{
    return {1, 0};
}

void TerrainAdditiveFeatHLSL::emitPixelCode(Vector<ShaderComponent*>& components,
                                            const MaterialFeatureData& data)
{
    Var* col = findVar(getOutputTargetVarName(DefaultTarget));
    Var* blendTotal = findVar("blendTotal");
    // Both are left by earlier features, the colour target and the sum of the layer blends. If
    // either is missing the pass emits nothing.
    if (!col || !blendTotal)
    {
        mOutput = nullptr;
        return;
    }
    auto* meta = new MultiLine;
    mOutput = meta;
    // Drops pixels to which no layer contributed: a total of 0 gives -0.0001. For the rest, the
    // total goes into alpha as the weight of this pass.
    meta->appendStatement(new GenOp("   clip( @ - 0.0001 );\r\n", blendTotal));
    meta->appendStatement(new GenOp("   @.a = @;\r\n", col, blendTotal));
}

// ---------------------------------------------------------------------------
// Registration

void registerTerrainFeatures(GFXAdapterType type)
{
    // The signal reports the adapter type, and for other types than these two the HLSL features
    // are not added.
    ShaderGenFeatureMgr* features = ShaderGenFeatureMgr::get();
    if (!features || (type != Direct3D9 && type != Direct3D9_360))
        return;
    features->addFeature(MFT_TerrainBaseMap, new TerrainBaseMapFeatHLSL);
    // Parallax and side projection are flags without code of their own; the base, detail and
    // normal map features test for them.
    features->addFeature(MFT_TerrainParallaxMap, new NamedFeatureHLSL(String("Terrain Parallax Texture")));
    features->addFeature(MFT_TerrainDetailMap, new TerrainDetailMapFeatHLSL);
    features->addFeature(MFT_TerrainNormalMap, new TerrainNormalMapFeatHLSL);
    features->addFeature(MFT_TerrainMacroMap, new TerrainMacroMapFeatHLSL);
    features->addFeature(MFT_TerrainLightMap, new TerrainLightMapFeatHLSL);
    features->addFeature(MFT_TerrainSideProject, new NamedFeatureHLSL(String("Terrain Side Projection")));
    features->addFeature(MFT_TerrainAdditive, new TerrainAdditiveFeatHLSL);
}

namespace _TerrainFeatHLSL
{
struct _ModuleInst final : Module
{
    // initialize() subscribes to a signal of the generator and does nothing when the generator is
    // null, so that module must be initialised first.
    Dependency mAfterShaderGen{this, ModeInitialize, Dependency::DependencyAfter, "ShaderGen"};
    const char* getName() const override { return "TerrainFeatHLSL"; }
    void initialize() override
    {
        // Subscribes instead of adding the features at once, because the adapter type is known
        // only when the signal fires.
        if (ShaderGen* generator = ShaderGen::get())
            generator->getFeatureInitSignal().subscribe(
                ShaderGen::FeatureInitSignal::DelegateSig(&registerTerrainFeatures), 0.5f);
    }
    void shutdown() override
    {
        // The delegate is found by equality, so it must be built from the same function as in
        // initialize(). The generator may already be gone at this point, hence the test.
        if (ShaderGen* generator = ShaderGen::get())
            generator->getFeatureInitSignal().removeDelegate(
                ShaderGen::FeatureInitSignal::DelegateSig(&registerTerrainFeatures));
    }
} gInstance;
} // namespace _TerrainFeatHLSL
