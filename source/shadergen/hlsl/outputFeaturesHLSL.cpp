/*
 * Builds the shader text that finishes or replaces the surface colour: fog, visibility, alpha
 * clip, glow mask, HDR encoding, world normals and depth. In each feature the vertex step adds
 * connector members or helper values, the pixel step reads them back under the input names, and
 * both leave their statements in mOutput. The steps share the shader variables through findVar,
 * above all "col" for the colour and "hpos" for the projected position. Connector registers are
 * handed out in order of request, so a feature's two steps must ask for the same members in the
 * same order and agree on every condition that adds one.
 */
#include "shadergen/hlsl/outputFeaturesHLSL.h"

#include "console/runtime/consoleVariables.h"
#include "gfx/gfxVertexLayout.h"
#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "shadergen/featureSet.h"
#include "shadergen/featureType.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderComp.h"

namespace
{
// Both fog steps ask this, and they must get the same answer: it decides whether the stages are
// joined by a world position or by a finished fog amount. A change of "$useVertexFog" between the
// two calls would leave the pixel code reading a member that the vertex code did not write.
bool perPixelFog()
{
    return !Con::getVariableBool("$useVertexFog", false) && ShaderGenTarget::pixelShaderVersion() >= 3.0f;
}

/// The terrain's base-map kind, when the terrain is built in and the set
/// holds it.
bool hasTerrainBaseMap(const MaterialFeatureSet& features)
{
    for (std::uint32_t i = 0; i < features.getCount(); ++i)
        if (features.getAt(i)->getName() == String("MFT_TerrainBaseMap"))
            return true;
    return false;
}
} // namespace

// ---------------------------------------------------------------------------
// Fog

void FogFeatHLSL::emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    mOutput = meta;
    const bool instancing = usesInstancing(data);
    if (perPixelFog())
    {
        // Here the vertex code passes the world position alone, and the pixel code computes the
        // amount. The helper reuses a position that another feature has already sent, so fog then
        // costs no further register.
        useOutWsPosition(components, instancing, meta);
        return;
    }
    Var* eyePos = findOrMakeUniform("eyePosWorld", "float3", 3);
    Var* fogData = makeUniform("fogData", "float3", 3);
    Var* fogPos = makeLocal("fogPos", "float3");
    // The position goes into a local, since only the amount crosses to the pixel shader on this
    // path. The DecOp makes the generated assignment declare that local as well.
    emitWsPosition(components, instancing, meta, new DecOp(fogPos));
    Var* fogAmount = connectorOut(components, "fogAmount", "float");
    // This is the same expression as in the pixel path, with the three parts of fogData passed as
    // separate arguments. Saturate keeps the amount within 0 to 1, which the later lerp relies on.
    meta->appendStatement(new GenOp("   @ = saturate( computeSceneFog( @, @, @.r, @.g, @.b ) );\r\n",
                                    fogAmount, eyePos, fogPos, fogData, fogData, fogData));
}

void FogFeatHLSL::emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    mOutput = meta;
    Var* fogColor = makeUniform("fogColor", "float4", 3);
    Var* col = findVar("col");
    // If no earlier feature has created the output colour, it is created here as a member of OUT,
    // so the statement below has a target with a name.
    if (!col)
    {
        col = new Var("col", "fragout");
        col->setStructName("OUT");
    }
    Var* fogAmount = nullptr;
    if (!perPixelFog())
        fogAmount = connectorIn(components, "fogAmount", "float");
    else
    {
        Var* wsPosition = useInWsPosition(components);
        Var* eyePos = findOrMakeUniform("eyePosWorld", "float3", 3);
        Var* fogData = makeUniform("fogData", "float3", 3);
        fogAmount = makeLocal("fogAmount", "float");
        meta->appendStatement(new GenOp("   @ = saturate( computeSceneFog( @, @, @.r, @.g, @.b ) );\r\n",
                                        new DecOp(fogAmount), eyePos, wsPosition, fogData, fogData, fogData));
    }
    // The amount is the share of the surface colour that remains: 1 leaves "col" as it is, 0 gives
    // pure fog colour, and 0.25 gives a quarter surface and three quarters fog. Alpha is not
    // touched.
    meta->appendStatement(
        new GenOp("   @.rgb = @;\r\n", col, new GenOp("lerp( @.rgb, @.rgb, @ )", fogColor, col, fogAmount)));
}

// ---------------------------------------------------------------------------
// Visibility

void VisibilityFeatHLSL::emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    mOutput = meta;
    if (usesInstancing(data))
    {
        // With instancing the value differs from one instance to the next, so it comes in as a
        // vertex element and is passed on through the connector. Without it the pixel code reads a
        // uniform and the vertex code has nothing to send.
        Var* out = connectorOut(components, "visibility", "float");
        auto* input = static_cast<ShaderConnector*>(components[0]);
        Var* instVisibility = input->addElement(RT_TEXCOORD, 1);
        instVisibility->setName("inst_visibility");
        instVisibility->setStructName("IN");
        instVisibility->setType("float");
        // The instancing format must name the same texture-coordinate register as the shader
        // input, so the number is taken from the element just allocated.
        if (mInstancingFormat)
            mInstancingFormat->addElement(String("visibility"), GFXDeclType_Float,
                                          static_cast<std::uint32_t>(instVisibility->constNum));
        meta->appendStatement(new GenOp("   @ = @; // Instancing!\r\n", out, instVisibility));
    }
    // The opaque path dithers by screen position, which the pixel step fetches with useInVpos
    // after the visibility value. The order here matches that, so the registers of both stages
    // line up.
    if (!data.features.hasFeature(MFT_IsTranslucent))
        useOutVpos(meta, components);
}

void VisibilityFeatHLSL::emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    // The instanced value carries the name "visibility" just as the uniform does, so the code
    // below and other features that look it up need not know where it came from.
    Var* visibility = usesInstancing(data) ? useInTexCoord("visibility", "float", false, components)
                                           : findOrMakeUniform("visibility", "float", 2);
    auto* meta = new MultiLine;
    mOutput = meta;
    if (data.features.hasFeature(MFT_IsTranslucent))
    {
        // A translucent surface is faded by scaling its alpha: 0.8 at visibility 0.5 becomes 0.4.
        // Without a "col" there is nothing to scale and the output stays an empty block.
        if (Var* col = findVar("col"))
            meta->appendStatement(new GenOp("   @.a *= @;\r\n", col, visibility));
        return;
    }
    Var* vpos = useInVpos(meta, components);
    meta->appendStatement(new GenOp("   fizzle( @, @ );\r\n", vpos, visibility));
}

ShaderFeature::Resources VisibilityFeatHLSL::resourceCounts(const MaterialFeatureData& data)
{
    return {0, data.features.hasFeature(MFT_IsTranslucent) ? 0 : 1};
}

// ---------------------------------------------------------------------------
// Alpha test, glow mask, HDR output

void AlphaTestHLSL::emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    // Cleared first, so the early returns leave no statement behind from an earlier use of this
    // object.
    mOutput = nullptr;
    if (ShaderGenTarget::pixelShaderVersion() < 3.0f && !data.features.hasFeature(MFT_EyeSpaceDepthOut) &&
        !data.features.hasFeature(MFT_DepthOut))
        return;
    Var* col = findVar("col");
    if (!col)
        return;
    Var* alphaTestValue = makeUniform("alphaTestValue", "float", 2);
    // HLSL's clip discards the pixel when its argument is negative. Alpha 0.3 against a test value
    // of 0.5 gives -0.2 and is dropped, while an alpha equal to the test value is kept.
    mOutput = new GenOp("   clip( @.a - @ );\r\n", col, alphaTestValue);
}

void GlowMaskHLSL::emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    Var* col = findVar("col");
    // Blackens the colour but keeps alpha. With no "col" there is no output.
    mOutput = col ? new GenOp("   @.rgb = 0;\r\n", col) : nullptr;
}

void HDROutHLSL::emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    Var* col = findVar("col");
    // Encodes in place, so whatever is blended into "col" after this statement would mix with
    // encoded values.
    mOutput = col ? new GenOp("   @ = hdrEncode( @ );\r\n", col, col) : nullptr;
}

// ---------------------------------------------------------------------------
// World normals

void NormalsOutFeatHLSL::emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    mOutput = nullptr;
    // With a normal map this step sends nothing, yet the pixel step still calls useInWsNormal.
    // That call then relies on a "wsNormal" already declared in the pixel shader, or it would add
    // a connector member that this step never writes.
    if (data.features.hasFeature(MFT_NormalMap))
        return;
    auto* meta = new MultiLine;
    mOutput = meta;
    Var* wsNormal = connectorOut(components, "wsNormal", "float3");
    if (Var* normal = findVar("normal"))
    {
        Var* objTrans = useObjTrans(components, usesInstancing(data), meta);
        // A direction takes the rotation of the transform alone.
        meta->appendStatement(
            new GenOp("   @ = mul( (float3x3)@, normalize( @ ) );\r\n", wsNormal, objTrans, normal));
    }
    else
        meta->appendStatement(new GenOp("   @ = float3( 0.0, 0.0, 1.0 );\r\n", wsNormal));
}

void NormalsOutFeatHLSL::emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    mOutput = meta;
    Var* wsNormal = useInWsNormal(components, meta);
    Var* col = findVar("col");
    // Maps each component from -1..1 to 1..0, because the normal is negated first: (0, 0, 1) is
    // stored as (0.5, 0.5, 0). The alpha of "col" is kept unless the material is alpha tested, in
    // which case 1 is written.
    LangElement* value = col && !data.features.hasFeature(MFT_AlphaTest)
                             ? new GenOp("float4( ( -@ + 1 ) * 0.5, @.a )", wsNormal, col)
                             : new GenOp("float4( ( -@ + 1 ) * 0.5, 1 )", wsNormal);
    meta->appendStatement(new GenOp("   @;\r\n", blendColor(value, None)));
}

// ---------------------------------------------------------------------------
// Depth

void DepthOutHLSL::emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    Var* depth = connectorOut(components, "depth", "float");
    Var* hpos = findVar("hpos");
    // Needs "hpos", so the vertex position feature must have run before this one. The divide by w
    // happens per vertex, and the pixel shader receives the quotient.
    mOutput = new GenOp("   @ = @.z / @.w;\r\n", depth, hpos, hpos);
}

void DepthOutHLSL::emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    Var* depth = connectorIn(components, "depth", "float");
    mOutput = new GenOp("   @;\r\n", blendColor(new GenOp("float4( @, 0, 0, 1 )", depth), None));
}

void EyeSpaceDepthOutHLSL::emitVertexCode(Vector<ShaderComponent*>& components,
                                          const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    mOutput = meta;
    Var* wsEyeVec = connectorOut(components, "wsEyeVec", "float4");
    Var* depthPos = makeLocal("depthPos", "float3");
    emitWsPosition(components, usesInstancing(data), meta, new DecOp(depthPos));
    Var* eyePos = findOrMakeUniform("eyePosWorld", "float3", 3);
    // Sends the vector from the eye to the vertex rather than a depth. The pixel shader can then
    // derive either a depth along one axis or a plain distance from the same member.
    meta->appendStatement(new GenOp("   @ = float4( @.xyz - @, 1 );\r\n", wsEyeVec, depthPos, eyePos));
}

void EyeSpaceDepthOutHLSL::emitPixelCode(Vector<ShaderComponent*>& components,
                                         const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    mOutput = meta;
    Var* wsEyeVec = connectorIn(components, "wsEyeVec", "float4");
    Var* vEye = makeUniform("vEye", "float3", 3);
    Var* depth = makeLocal(outputVarName(), "float");
    // The choice between the two depth formulas is left to the HLSL preprocessor, so one generated
    // text serves both uses. Each branch declares the same local, and only one of them survives
    // compilation.
    meta->appendStatement(new EchoOp("#ifndef CUBE_SHADOW_MAP\r\n"));
    // For terrain the value is capped at 0.9999, so it stays below 1 however far the surface lies:
    // 1.2 becomes 0.9999, while 0.4 passes unchanged.
    if (hasTerrainBaseMap(data.features))
        meta->appendStatement(new GenOp("   @ =min(0.9999, dot(@, (@.xyz / @.w)));\r\n", new DecOp(depth),
                                        vEye, wsEyeVec, wsEyeVec));
    else
        meta->appendStatement(
            new GenOp("   @ = dot(@, (@.xyz / @.w));\r\n", new DecOp(depth), vEye, wsEyeVec, wsEyeVec));
    meta->appendStatement(new EchoOp("#else\r\n"));
    Var* oneOverFarplane = findOrMakeUniform("oneOverFarplane", "float4", 3);
    // Cube shadow maps take the straight-line distance to the eye, scaled by the x part of the
    // uniform. A distance of 50 with a factor of 0.01 gives 0.5.
    meta->appendStatement(new GenOp("   @ = length( @.xyz / @.w ) * @.x;\r\n", new DecOp(depth), wsEyeVec,
                                    wsEyeVec, oneOverFarplane));
    meta->appendStatement(new EchoOp("#endif\r\n"));
    // With a conditioner in the set the depth stays in the local named by outputVarName, and no
    // colour is written here. Otherwise it is copied to red, green and blue with alpha 1.
    if (!data.features.hasFeature(MFT_PrePassConditioner))
        meta->appendStatement(new GenOp("   @;\r\n", blendColor(new GenOp("float4(@.rrr,1)", depth), None)));
}
