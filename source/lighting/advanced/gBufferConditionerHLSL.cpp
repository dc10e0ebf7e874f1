/*
 * Builds the shader text that packs a normal and a depth into four channels, and the text that
 * unpacks them again. The constructor reduces the buffer format to three settings, and the later
 * choices of encoding rest on those. The vertex step hands the normal over as gbNormal; the pixel
 * step joins it with the depth in one float4 and gives that to assignOutput. conditionOutput and
 * unconditionInput are inverses, as are encodeSigned and decodeSigned, so a change to one side
 * needs the matching change on the other.
 */
#include "lighting/advanced/gBufferConditionerHLSL.h"

#include "console/console.h"
#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "shadergen/featureMgr.h"
#include "shadergen/hlsl/shaderFeatureHLSL.h"
#include "shadergen/langElement.h"

namespace
{
// The cast turns an element that has this name but is not a Var into null, so callers have a
// single null test for both cases.
Var* findGBufferVar(const char* name)
{
    return dynamic_cast<Var*>(LangElement::findByName(name));
}
} // namespace

// A format that is not listed keeps the member defaults: Cartesian storage, with signed values
// squeezed into [0, 1]. The half-float format packs like the 16-bit integer one, except that its
// signed values are written unscaled.
GBufferConditionerHLSL::GBufferConditionerHLSL(GFXFormat bufferFormat) : ConditionerFeature(bufferFormat)
{
    switch (bufferFormat)
    {
    case GFXFormatR8G8B8A8:
        mNormalStorage = LambertAzimuthal;
        mBitsPerChannel = 8;
        break;
    case GFXFormatR16G16B16A16:
        mNormalStorage = LambertAzimuthal;
        mBitsPerChannel = 16;
        break;
    case GFXFormatR16G16B16A16F:
        mNormalStorage = LambertAzimuthal;
        mBitsPerChannel = 16;
        mCanWriteNegativeValues = true;
        break;
    case GFXFormatR32G32B32A32F:
        mBitsPerChannel = 32;
        mCanWriteNegativeValues = true;
        break;
    default:
        break;
    }
}

LangElement* GBufferConditionerHLSL::encodeSigned(LangElement* value)
{
    if (mCanWriteNegativeValues)
        return value;
    // The azimuthal components span plus or minus sqrt(2) for normals with y at or below 0, hence
    // the wider scale: -1.414214 becomes 0, 0 becomes 0.5 and 1.414214 becomes 1.
    if (mNormalStorage == LambertAzimuthal)
        return new GenOp(String::format("(%f * (@ + %f))", 0.353553, 1.414214).c_str(), value);
    return new GenOp("(0.5 * (@ + 1.0))", value);
}

LangElement* GBufferConditionerHLSL::decodeSigned(LangElement* value)
{
    if (mCanWriteNegativeValues)
        return value;
    // Undoes the scale of encodeSigned: 0.5 * 2.828427 - 1.414214 gives 0 again, and 1 gives
    // 1.414213.
    if (mNormalStorage == LambertAzimuthal)
        return new GenOp(String::format("(@ * %f - %f)", 2.828427, 1.414214).c_str(), value);
    return new GenOp("(@ * 2.0 - 1.0)", value);
}

void GBufferConditionerHLSL::emitVertexCode(Vector<ShaderComponent*>& components,
                                            const MaterialFeatureData& data)
{
    mOutput = nullptr;
    // mOutput is already null here, so a normal-mapped material gets no vertex code from this
    // feature.
    if (data.materialFeatures.hasFeature(MFT_NormalMap))
        return;

    auto* meta = new MultiLine;
    Var* normal = findGBufferVar("normal");
    // The fallback declares a constant normal along +z, so the statements below still have a
    // variable to refer to, and the problem is logged.
    if (!normal)
    {
        normal = new Var("normal", "float3");
        meta->appendStatement(new GenOp("   @ = float3( 0.0, 0.0, 1.0 );\r\n", new DecOp(normal)));
        Con::errorLine("ShagerGen: Something went bad with ShaderGen. The normal should be already defined.");
    }

    // The world-view helper lives on the HLSL feature base, which a
    // conditioner does not derive from.
    NamedFeatureHLSL helper("");
    helper.setInstancingFormat(mInstancingFormat);
    Var* gbNormal = helper.useInTexCoord("gbNormal", "float3", false, components);
    gbNormal->setStructName("OUT");
    if (data.features.hasFeature(MFT_ParticleNormal))
        meta->appendStatement(new GenOp("   @ = @;\r\n", gbNormal, normal));
    else
    {
        // The w of 0 keeps the translation of the world-view matrix out of the result, so only its
        // rotation and scale act on the normal. The particle branch above copies the normal
        // without any transform.
        Var* worldView =
            helper.useWorldViewOnly(components, data.features.hasFeature(MFT_UseInstancing), meta);
        meta->appendStatement(
            new GenOp("   @ = mul(@, float4( normalize(@), 0.0 ) ).xyz;\r\n", gbNormal, worldView, normal));
    }
    mOutput = meta;
}

void GBufferConditionerHLSL::emitPixelCode(Vector<ShaderComponent*>& components,
                                           const MaterialFeatureData& data)
{
    mOutput = nullptr;
    NamedFeatureHLSL helper("");
    helper.setInstancingFormat(mInstancingFormat);
    Var* normal = helper.useInTexCoord("gbNormal", "float3", false, components);

    ShaderGenFeatureMgr* features = ShaderGenFeatureMgr::get();
    ShaderFeature* depthOut = features ? features->getByType(MFT_EyeSpaceDepthOut) : nullptr;
    const char* depthName = depthOut ? depthOut->outputVarName() : nullptr;
    Var* depth = depthName ? findGBufferVar(depthName) : nullptr;
    // The depth variable has to be declared by the MFT_EyeSpaceDepthOut feature before this one
    // runs. Without it there is nothing to pack, and mOutput stays null.
    if (!depth)
        return;

    auto* meta = new MultiLine;
    auto* normalDepth = new Var("normal_depth", "float4");
    Var* outAlpha = nullptr;
    if (data.features.hasFeature(MFT_IsTranslucentZWrite))
    {
        // The alpha is saved first because assignOutput below writes normal_depth to the output,
        // after which the material's own alpha could no longer be read.
        outAlpha = new Var("outAlpha", "float");
        meta->appendStatement(
            new GenOp("   @ = OUT.col.a; // MFT_IsTranslucentZWrite\r\n", new DecOp(outAlpha)));
    }
    if (data.features.hasFeature(MFT_InterlacedPrePass))
    {
        // Mirrors the normal's y on every other row. For whole-number positions, y = 4 gives
        // frac(2.0) = 0 and takes the reflected normal, while y = 5 gives 0.5 and keeps the plain
        // one.
        Var* vpos = helper.useInVpos(meta, components);
        auto* interlaced = new Var("interlacedGBNormal", "float3");
        meta->appendStatement(
            new GenOp("   @ = (frac(@.y * 0.5) < 0.1 ? reflect(@, float3(0.0, -1.0, 0.0)) : @);\r\n",
                      new DecOp(interlaced), vpos, normal, normal));
        normal = interlaced;
    }
    // Interpolation between vertices shortens the normal, so it is brought back to unit length
    // here; the azimuthal packing holds only for unit vectors.
    meta->appendStatement(
        new GenOp("   @ = @;", new DecOp(normalDepth), new GenOp("float4(normalize(@), @)", normal, depth)));
    meta->appendStatement(assignOutput(normalDepth));
    if (outAlpha)
    {
        // Runs after assignOutput, so it replaces the last two channels just written with 0 and
        // the saved alpha. The first two channels keep the normal.
        Var* colour = findGBufferVar("col");
        meta->appendStatement(
            new GenOp("   @.ba = float2( 0, @ ); // MFT_IsTranslucentZWrite\r\n", colour, outAlpha));
    }
    mOutput = meta;
}

LangElement* GBufferConditionerHLSL::conditionOutput(LangElement* input, MultiLine* meta)
{
    auto* result = new Var("_gbConditionedOutput", "float4");
    if (mNormalStorage == CartesianXYZ)
    {
        meta->appendStatement(new EchoOp("   // g-buffer conditioner: float4(normal.xyz, depth)\r\n"));
        meta->appendStatement(new GenOp("   @ = float4(@, @.a);\r\n", new DecOp(result),
                                        encodeSigned(new GenOp("@.xyz", input)), input));
        return result;
    }

    // For a unit normal the projected pair has a squared length of 2 * (1 + y), which is what lets
    // the reader recover y. The normal (0.6, -0.8, 0) is scaled by sqrt(2 / 1.8) = 1.0541 and
    // gives (0.6325, 0).
    meta->appendStatement(
        new EchoOp("   // g-buffer conditioner: float4(normal.X, normal.Y, depth Hi, depth Lo)\r\n"));
    // The projection is about -y; 1 - y stays above 0 so that a normal
    // along +y writes zeros instead of NaN.
    meta->appendStatement(new GenOp(
        "   @ = float4(@, 0.0, @.a);\r\n", new DecOp(result),
        encodeSigned(new GenOp("sqrt(half(2.0/max(1.0 - @.y, 1e-4))) * half2(@.xz)", input, input)), input));

    // The Cartesian branch has returned, so the width is 8 or 16 here and maxValue is 255 or
    // 65535, never the 0 that an unlisted format would give.
    const unsigned long long maxValue = (1ull << mBitsPerChannel) - 1;
    meta->appendStatement(new EchoOp("   \r\n   // Encode depth into hi/lo\r\n"));
    // Splits the depth into a part that is a multiple of 1/maxValue and a remainder. With 8 bits,
    // 0.5 gives frac(0.5, 127.5) = (0.5, 0.5); z is then 0.5 - 0.5/255 = 127/255 and w is 0.5. As
    // frac drops whole numbers, the depth has to be below 1.
    meta->appendStatement(new GenOp(
        String::format("   float2 _tempDepth = frac(@.a * float2(1.0, %llu.0));\r\n", maxValue).c_str(),
        input));
    meta->appendStatement(new GenOp(
        String::format("   @.zw = _tempDepth.xy - _tempDepth.yy * float2(1.0/%llu.0, 0.0);\r\n\r\n", maxValue)
            .c_str(),
        result));
    return result;
}

LangElement* GBufferConditionerHLSL::unconditionInput(LangElement* input, MultiLine* meta)
{
    auto* result = new Var("_gbUnconditionedInput", "float4");
    if (mNormalStorage == CartesianXYZ)
    {
        meta->appendStatement(new EchoOp("   // g-buffer unconditioner: float4(normal.xyz, depth)\r\n"));
        meta->appendStatement(new GenOp("   @ = float4(@, @.a);\r\n", new DecOp(result),
                                        decodeSigned(new GenOp("@.xyz", input)), input));
        return result;
    }

    meta->appendStatement(
        new EchoOp("   // g-buffer unconditioner: float4(normal.X, normal.Y, depth Hi, depth Lo)\r\n"));
    meta->appendStatement(new GenOp("   float2 _inpXY = @;\r\n", decodeSigned(new GenOp("@.xy", input))));
    meta->appendStatement(new EchoOp("   float _xySQ = dot(_inpXY, _inpXY);\r\n"));
    // Inverts the projection from the squared length alone: (0.6325, 0) has 0.4, so x is sqrt(0.9)
    // * 0.6325 = 0.6 and y is -1 + 0.2 = -0.8. The vector is built as x, z, y, and the swizzle
    // puts y back in the middle.
    meta->appendStatement(
        new GenOp("   @ = float4( sqrt(half(1.0 - (_xySQ / 4.0))) * _inpXY, -1.0 + (_xySQ / "
                  "2.0), @.a).xzyw;\r\n",
                  new DecOp(result), input));
    const unsigned long long maxValue = (1ull << mBitsPerChannel) - 1;
    meta->appendStatement(new EchoOp("   \r\n   // Decode depth\r\n"));
    // Overwrites the w set above with the rejoined depth: 127/255 + 0.5/255 = 0.5. maxValue must
    // equal the one used for packing.
    meta->appendStatement(
        new GenOp(String::format("   @.w = dot( @.zw, float2(1.0, 1.0/%llu.0));\r\n", maxValue).c_str(),
                  result, input));
    return result;
}

Var* GBufferConditionerHLSL::printMethodHeader(std::uint32_t methodType, const String& methodName,
                                               Stream& stream, MultiLine* meta)
{
    if (methodType != UnconditionMethod)
        return Parent::printMethodHeader(methodType, methodName, stream, meta);

    return printSampledUnconditionHeader(methodName, meta);
}
