/*
 * Emits shader code for geometry that the ordinary vertex transform does not cover. An emit method
 * gathers statements in a MultiLine and leaves the result in mOutput; the "@" marks of a GenOp
 * pattern take the arguments in order, so a variable used twice is passed twice. Values travel
 * from the vertex to the pixel shader through connectorOut and connectorIn, whose names and types
 * must agree. Foliage and imposters both hand a fade value to the pixel shader this way, and both
 * join a feature set only on request.
 */
#include "shadergen/hlsl/specialGeometryHLSL.h"

#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "qnr/fx/groundCover.h"
#include "qnr/fx/groundCoverShaderConstHandles.h"
#include "shadergen/featureSet.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderComp.h"

// ---------------------------------------------------------------------------
// Paraboloid transform

void ParaboloidVertTransformHLSL::emitVertexCode(Vector<ShaderComponent*>& components,
                                                 const MaterialFeatureData& data)
{
    // Single pass draws both halves at once and sorts vertices by the sign of z; otherwise one
    // half is drawn per pass and atlasXOffset places it.
    const bool singlePass = data.features.hasFeature(MFT_IsSinglePassParaboloid);
    auto* meta = new MultiLine;
    Var* position = findPosition();
    auto* connector = static_cast<ShaderConnector*>(components[1]);
    Var* hpos = connector->addElement(RT_POSITION);
    hpos->setName("hpos");
    hpos->setStructName("OUT");
    Var* atlasScale = makeUniform("atlasScale", "float2", 3);
    Var* worldViewOnly = useWorldViewOnly(components, usesInstancing(data), meta);

    // The swizzle swaps y and z so that z becomes the axis of the projection: a transformed
    // position (1, 5, 2) is stored as (1, 2, 5).
    meta->appendStatement(
        new GenOp("   @ = mul(@, float4(@.xyz,1)).xzyw;\r\n", hpos, worldViewOnly, position));
    // The distance has to be taken before hpos is divided by it, because the depth further down
    // needs it again.
    meta->appendStatement(new GenOp("   float L = length(@.xyz);\r\n", hpos));
    if (singlePass)
    {
        // Two things carry this name in the shader: the float member of OUT, which is
        // interpolated, and the local bool declared by the next statement, which the later "isBack
        // ?" expressions read.
        Var* isBack = connectorOut(components, "isBack", "float");
        meta->appendStatement(new GenOp("   bool isBack = @.z < 0.0;\r\n", hpos));
        meta->appendStatement(new GenOp("   @ = isBack ? -1.0 : 1.0;\r\n", isBack));
        // Mirrors the back half to positive z so that both halves go through the same projection.
        meta->appendStatement(new GenOp("   if ( isBack ) @.z = -@.z;\r\n", hpos, hpos));
    }
    // Projects the direction onto the paraboloid. For (3, 0, 4), L is 5, the direction is (0.6, 0,
    // 0.8), z becomes 1.8 and x ends as 0.33. A direction with z = 0 lands exactly on the rim at
    // length 1, and one behind the plane lands outside it.
    meta->appendStatement(new GenOp("   @ /= L;\r\n", hpos));
    meta->appendStatement(new GenOp("   @.z = @.z + 1.0;\r\n", hpos, hpos));
    meta->appendStatement(new GenOp("   @.xy /= @.z;\r\n", hpos, hpos));
    Var* lightParams = makeUniform("lightParams", "float4", 3);
    // Depth is linear in distance: L = 5 with lightParams.x = 20 gives 0.25. Setting w to 1
    // afterwards keeps the perspective divide from changing x, y and z.
    meta->appendStatement(new GenOp("   @.z = L / @.x;\r\n", hpos, lightParams));
    meta->appendStatement(new GenOp("   @.w = 1.0;\r\n", hpos));
    // Copied before the atlas scale and offset, since the pixel shader tests the position against
    // the unscaled range -1 to 1.
    Var* posXY = connectorOut(components, "posXY", "float2");
    meta->appendStatement(new GenOp("   @ = @.xy;\r\n", posXY, hpos));
    meta->appendStatement(new GenOp("   @.xy *= @.xy;\r\n", hpos, atlasScale));
    // With an atlasScale.x of 0.5, the front half covers x from -1 to 0 and the back half x from 0
    // to 1.
    if (singlePass)
        meta->appendStatement(new GenOp("   @.x += isBack ? 0.5 : -0.5;\r\n", hpos));
    else
    {
        Var* atlasXOffset = makeUniform("atlasXOffset", "float2", 3);
        meta->appendStatement(new GenOp("   @.xy += @;\r\n", hpos, atlasXOffset));
    }
    mOutput = meta;
}

void ParaboloidVertTransformHLSL::emitPixelCode(Vector<ShaderComponent*>& components,
                                                const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    if (data.features.hasFeature(MFT_IsSinglePassParaboloid))
    {
        Var* isBack = connectorIn(components, "isBack", "float");
        // A triangle that spans both halves has vertices with -1 and 1, so its interior holds
        // values in between. A value of 0.5 gives -0.499 and is discarded, while -1 gives 0.001
        // and stays.
        meta->appendStatement(new GenOp("   clip( abs( @ ) - 0.999 );\r\n", isBack));
    }
    Var* posXY = connectorIn(components, "posXY", "float2");
    // Keeps a half from spilling sideways into its neighbour in the atlas: x = 1.2 gives -0.2 and
    // the pixel is dropped.
    meta->appendStatement(new GenOp("   clip( 1.0 - abs(@.x) );\r\n", posXY));
    mOutput = meta;
}

// ---------------------------------------------------------------------------
// Foliage

void FoliageFeatureHLSL::emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    Var* position = findPosition();
    // These names come from the vertex layout, which therefore has to supply a colour, a first
    // texture coordinate and a normal.
    Var* diffuse = findVar("diffuse");
    Var* texCoord = findVar("texCoord");
    Var* normal = findVar("normal");
    // Declared without a value and ahead of the call, because foliageProcessVert takes it as an
    // argument.
    Var* tangent = makeLocal("T", "float3");
    // This one line ends in a line feed alone.
    meta->appendStatement(new GenOp("   @;\n", new DecOp(tangent)));
    Var* fade = connectorOut(components, "foliageFade", "float");
    Var* eyePos = findOrMakeUniform("eyePosWorld", "float3", 3);
    meta->appendStatement(new GenOp("   foliageProcessVert( @, @, @, @, @, @ );\r\n", position, diffuse,
                                    texCoord, normal, tangent, eyePos));
    // Placed after the call so that the fade includes any change foliageProcessVert makes to the
    // alpha.
    meta->appendStatement(new GenOp("   @ = @.a;\r\n", fade, diffuse));
    mOutput = meta;
}

void FoliageFeatureHLSL::emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    mOutput = fadeVisibility(components, "foliageFade");
}

void FoliageFeatureHLSL::decideFeature(Material*, const GFXVertexLayout*, std::uint32_t,
                                       const MaterialFeatureType& kind, const MaterialFeatureData& data,
                                       MaterialFeatureSet& out)
{
    // The material and the layout play no part in the decision; the feature goes in with index -1,
    // so it is not tied to a numbered layer.
    if (data.features.hasFeature(MFT_Foliage))
        out.insert(kind, -1);
}

ShaderFeatureConstHandles* FoliageFeatureHLSL::createConstHandles(GFXShader* shader, SimObject* userObject)
{
    // A material instance of a ground cover has the cover as its user
    // object; without one the setter sets nothing.
    auto* handles = new GroundCoverShaderConstHandles(dynamic_cast<GroundCover*>(userObject));
    handles->init(shader);
    return handles;
}

// ---------------------------------------------------------------------------
// Particle normal

void ParticleNormalFeatureHLSL::emitVertexCode(Vector<ShaderComponent*>& components,
                                               const MaterialFeatureData& data)
{
    // Fills in constants for whichever of the two vectors the shader does not have yet, so normals
    // and tangents supplied by the vertex data win. When both exist, the output is an empty
    // MultiLine.
    auto* meta = new MultiLine;
    if (!findVar("normal"))
        meta->appendStatement(
            new GenOp("   @ = float3(0.0, -0.97, 0.14);\r\n", new DecOp(makeLocal("normal", "float3"))));
    if (!findVar("T"))
        meta->appendStatement(
            new GenOp("   @ = float3(0.0, 0.0, -1.0);\r\n", new DecOp(makeLocal("T", "float3"))));
    mOutput = meta;
}

// ---------------------------------------------------------------------------
// Imposter

void ImposterVertFeatureHLSL::emitVertexCode(Vector<ShaderComponent*>& components,
                                             const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    Var* position = findVar("position");
    // The "tc" names follow from the factory's rule for custom semantics, so the layout needs
    // elements called ImposterParams, ImposterUpVec and ImposterRightVec.
    Var* params = findVar("tcImposterParams");
    Var* upVec = findVar("tcImposterUpVec");
    Var* rightVec = findVar("tcImposterRightVec");
    Var* limits = makeUniform("imposterLimits", "float4", 2);
    Var* uvs = makeUniform("imposterUVs", "float4", 2, 64);
    Var* eyePos = findOrMakeUniform("eyePosWorld", "float3", 3);

    // These three are declared without values and passed last to imposter_v. The statements after
    // the call read inPosition and worldToTangent, so the call has to come between.
    Var* inPosition = makeLocal("inPosition", "float3");
    Var* texCoord = makeLocal("texCoord", "float2");
    Var* worldToTangent = makeLocal("worldToTangent", "float3x3");
    meta->appendStatement(new GenOp("   @;\r\n", new DecOp(inPosition)));
    meta->appendStatement(new GenOp("   @;\r\n", new DecOp(texCoord)));
    meta->appendStatement(new GenOp("   @;\r\n", new DecOp(worldToTangent)));

    Var* fade = connectorOut(components, "imposterFade", "float");
    meta->appendStatement(new GenOp("   @ = @.y;\r\n", fade, params));
    // The length of the right vector carries the scale and is measured before the vector is
    // normalised: length 2 with params.x = 3 passes a size of 6. The limits go in as y, x, z, w,
    // and that order belongs to the signature of imposter_v.
    meta->appendStatement(
        new GenOp("   imposter_v( @.xyz, @.w, @.x * length(@), normalize(@), normalize(@), @.y, "
                  "@.x, @.z, @.w, @, @, @, @, @ );\r\n",
                  {position, position, params, rightVec, upVec, rightVec, limits, limits, limits, limits,
                   eyePos, uvs, inPosition, texCoord, worldToTangent}));
    meta->appendStatement(
        new GenOp("   @ = @.xyz;\r\n", new DecOp(makeLocal("wsPosition", "float3")), inPosition));
    meta->appendStatement(
        new GenOp("   @ = @;\r\n", new DecOp(makeLocal("viewToTangent", "float3x3")), worldToTangent));
    mOutput = meta;
}

void ImposterVertFeatureHLSL::emitPixelCode(Vector<ShaderComponent*>& components,
                                            const MaterialFeatureData& data)
{
    mOutput = fadeVisibility(components, "imposterFade");
}

void ImposterVertFeatureHLSL::decideFeature(Material*, const GFXVertexLayout*, std::uint32_t,
                                            const MaterialFeatureType& kind, const MaterialFeatureData& data,
                                            MaterialFeatureSet& out)
{
    // Inserts the fixed type and not the kind argument, so the two agree as long as the class is
    // registered under MFT_ImposterVert.
    if (data.features.hasFeature(MFT_ImposterVert))
        out.insert(MFT_ImposterVert, -1);
}
