/*
 * Generates the shader text that packs light into a light buffer texel and unpacks it again. The
 * methods append statements to the MultiLine they are given, and the operands after a text fill
 * its @ marks. A generated function consists of header, body and footer in that order. The bodies
 * use lightColor, NL_att, specular and bufferSample as plain text, so these names must match the
 * ones the header declares. The buffer format decides the colour scale, which packing and
 * unpacking must share.
 */
#include "lighting/advanced/advancedLightBufferConditioner.h"

#include "shadergen/langElement.h"

LangElement* AdvancedLightBufferConditioner::conditionOutput(LangElement*, MultiLine* meta)
{
    auto* packed = new Var("rgbLightInfoOut", "float4");
    // With lightColor.r at 2.0, NL_att at 0.5 and a black sample, the 16-bit integer format gets
    // 1.0 / 4 = 0.25 and other formats get 1.0.
    if (getBufferFormat() == GFXFormatR16G16B16A16)
        meta->appendStatement(new GenOp("   @ = (float4(lightColor, specular) * NL_att + "
                                        "float4(bufferSample.rgb, 0.0)) / 4.0;\r\n",
                                        new DecOp(packed)));
    else
        meta->appendStatement(
            new GenOp("   @ = float4(lightColor, 0) * NL_att + float4(bufferSample.rgb, specular);\r\n",
                      new DecOp(packed)));
    return packed;
}

LangElement* AdvancedLightBufferConditioner::unconditionInput(LangElement* input, MultiLine* meta)
{
    // Undoes the division in conditionOutput: a stored 0.25 becomes 1.0 again.
    if (getBufferFormat() == GFXFormatR16G16B16A16)
        meta->appendStatement(new GenOp("   lightColor = @.rgb * 4.0;\r\n", input));
    else
        meta->appendStatement(new GenOp("   lightColor = @.rgb;\r\n", input));
    // The texel has no channel for attenuation, so a weighted sum of the stored colour stands in
    // for it.
    meta->appendStatement(new GenOp("   NL_att = dot(@.rgb, float3(0.3576, 0.7152, 0.1192));\r\n", input));
    meta->appendStatement(new GenOp("   specular = @.a;\r\n", input));
    return input;
}

Var* AdvancedLightBufferConditioner::printMethodHeader(std::uint32_t methodType, const String& methodName,
                                                       Stream&, MultiLine* meta)
{
    // Any type other than ConditionMethod produces the void form, which hands its results back
    // through out parameters.
    const bool condition = methodType == ConditionMethod;
    const char* direction = condition ? "in" : "out";
    auto* method =
        new Var(methodName.c_str(), String::format("inline %s", condition ? "float4" : "void").c_str());
    auto* lightColor = new Var("lightColor", String::format("%s float3", direction).c_str());
    auto* attenuation = new Var("NL_att", String::format("%s float", direction).c_str());
    auto* specular = new Var("specular", String::format("%s float", direction).c_str());
    auto* sample = new Var("bufferSample", "in float4");

    if (condition)
        meta->appendStatement(new GenOp("@(@, @, @, @)\r\n", new DecOp(method), new DecOp(lightColor),
                                        new DecOp(attenuation), new DecOp(specular), new DecOp(sample)));
    else
        meta->appendStatement(new GenOp("@(@, @, @, @)\r\n", new DecOp(method), new DecOp(sample),
                                        new DecOp(lightColor), new DecOp(attenuation), new DecOp(specular)));
    meta->appendStatement(new EchoOp("{\r\n"));
    return sample;
}

void AdvancedLightBufferConditioner::printMethodFooter(std::uint32_t methodType, LangElement* returnValue,
                                                       Stream&, MultiLine* meta)
{
    if (methodType == ConditionMethod)
        meta->appendStatement(new GenOp("\r\n   return @;\r\n", returnValue));
    meta->appendStatement(new EchoOp("}\r\n"));
}
