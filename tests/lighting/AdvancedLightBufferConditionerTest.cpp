// The light buffer's packing: the generated methods by buffer format, their
// compilation through the HLSL path, and what a half-float light buffer
// gives back on OpenGL.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gfx/D3D9/d3d9OnGLTest.h"
#include "lighting/advanced/advancedLightBufferConditioner.h"
#include "lighting/conditionerTestSupport.h"

namespace
{
// The name appears in the banner comment above each generated method, so the text comparisons
// depend on it.
const char kLightBufferName[] = "Light Buffer Conditioner [RGB]";

// Holds the two generated lines that differ between formats. The rest of both methods is the same
// for all and is written out in the test.
struct LightBufferCase
{
    GFXFormat format;
    const char* condition;
    const char* colour;
};

const LightBufferCase kLightBuffers[] = {
    {GFXFormatR8G8B8A8,
     "   float4 rgbLightInfoOut = float4(lightColor, 0) * NL_att + float4(bufferSample.rgb, specular);\r\n",
     "   lightColor = bufferSample.rgb;\r\n"},
    {GFXFormatR16G16B16A16,
     "   float4 rgbLightInfoOut = (float4(lightColor, specular) * NL_att + float4(bufferSample.rgb, 0.0)) / "
     "4.0;\r\n",
     "   lightColor = bufferSample.rgb * 4.0;\r\n"},
    {GFXFormatR16G16B16A16F,
     "   float4 rgbLightInfoOut = float4(lightColor, 0) * NL_att + float4(bufferSample.rgb, specular);\r\n",
     "   lightColor = bufferSample.rgb;\r\n"},
};

// The method's name is asked of the conditioner, so the tests follow whatever name it generates
// instead of fixing one.
std::string lightBufferMethodName(ConditionerFeature& conditioner, std::uint32_t type)
{
    return conditioner.getShaderMethodName(type).c_str();
}
} // namespace

TEST(AdvancedLightBufferConditioner, MethodTextByFormat)
{
    for (const LightBufferCase& c : kLightBuffers)
    {
        // Adds the format's number to each failure inside the loop, since the assertions alone
        // would not tell which row failed.
        SCOPED_TRACE(static_cast<int>(c.format));
        AdvancedLightBufferConditioner conditioner(c.format);
        EXPECT_EQ(conditioner.displayName(), kLightBufferName);
        const std::string condition = lightBufferMethodName(conditioner, ConditionerFeature::ConditionMethod);
        // The whole text is compared, including the CRLF line ends and the blank lines after the
        // closing brace, so a change of layout fails as well.
        EXPECT_EQ(test::conditionerMethod(conditioner, ConditionerFeature::ConditionMethod),
                  test::conditionerBanner(kLightBufferName, false) + "inline float4 " + condition +
                      "(in float3 lightColor, in float NL_att, in float specular, in float4 bufferSample)\r\n"
                      "{\r\n" +
                      c.condition + "\r\n   return rgbLightInfoOut;\r\n}\r\n\r\n\r\n");
        const std::string uncondition =
            lightBufferMethodName(conditioner, ConditionerFeature::UnconditionMethod);
        // NL_att has no channel of its own; it is recomputed from the stored colour as a weighted
        // sum. For a sample of 0.25, 0.5, 0.75 that is 0.0894 + 0.3576 + 0.0894 = 0.5364. Specular
        // comes straight from alpha.
        EXPECT_EQ(
            test::conditionerMethod(conditioner, ConditionerFeature::UnconditionMethod),
            test::conditionerBanner(kLightBufferName, true) + "inline void " + uncondition +
                "(in float4 bufferSample, out float3 lightColor, out float NL_att, out float specular)\r\n"
                "{\r\n" +
                c.colour +
                "   NL_att = dot(bufferSample.rgb, float3(0.3576, 0.7152, 0.1192));\r\n"
                "   specular = bufferSample.a;\r\n"
                "}\r\n\r\n\r\n");
    }
}

TEST(AdvancedLightBufferConditioner, BothMethodsCompileForEveryFormat)
{
    for (const LightBufferCase& c : kLightBuffers)
    {
        SCOPED_TRACE(static_cast<int>(c.format));
        AdvancedLightBufferConditioner conditioner(c.format);
        const std::string condition = lightBufferMethodName(conditioner, ConditionerFeature::ConditionMethod);
        const std::string uncondition =
            lightBufferMethodName(conditioner, ConditionerFeature::UnconditionMethod);
        // Both methods stand before main because HLSL needs a function declared before its use.
        // Main unpacks a sample and passes the results to the packing method, so each signature is
        // checked by a real call and neither body is left unused.
        const std::string source =
            test::conditionerMethod(conditioner, ConditionerFeature::ConditionMethod) +
            test::conditionerMethod(conditioner, ConditionerFeature::UnconditionMethod) +
            "float4 main(float2 uv : TEXCOORD0, uniform sampler2D lightInfo : register(S0)) : COLOR0\r\n"
            "{\r\n"
            "   float3 colour; float att; float spec;\r\n   " +
            uncondition + "(tex2D(lightInfo, uv), colour, att, spec);\r\n   return " + condition +
            "(colour, att, spec, float4(0, 0, 0, 0));\r\n}\r\n";
        test::expectPixelShaderCompiles(source);
    }
}

namespace
{
using LightBufferGLTest = test::D3D9OnGLTest;
} // namespace

// Follows one texel through a real texture, the generated unpacking method and a drawn quad, and
// compares the pixel read back.
TEST_F(LightBufferGLTest, AHalfFloatBufferGivesBackTheStoredColour)
{
    IDirect3DTexture9* texture = nullptr;
    // A single texel, so whatever coordinate the quad passes samples the same value.
    ASSERT_EQ(api()->CreateTexture(1, 1, 1, 0, D3DFMT_A16B16G16R16F, D3DPOOL_MANAGED, &texture, nullptr),
              S_OK);
    // Given to the fixture before the next ASSERT can leave the test early; the body itself never
    // releases the texture.
    hold(texture);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    // Half floats red 0.25, green 0.5, blue 0.75, alpha 1.
    const std::uint16_t texel[4] = {0x3400, 0x3800, 0x3A00, 0x3C00};
    std::memcpy(locked.pBits, texel, sizeof(texel));
    texture->UnlockRect(0);

    AdvancedLightBufferConditioner conditioner(GFXFormatR16G16B16A16F);
    const std::string uncondition = lightBufferMethodName(conditioner, ConditionerFeature::UnconditionMethod);
    // Only the colour is returned, with alpha forced to 1; att and spec are unpacked because the
    // method's signature demands them.
    const std::string source =
        test::conditionerMethod(conditioner, ConditionerFeature::UnconditionMethod) +
        "float4 main(float2 uv : TEXCOORD0, uniform sampler2D lightInfo : register(S0)) : COLOR0\r\n"
        "{\r\n   float3 colour; float att; float spec;\r\n   " +
        uncondition + "(tex2D(lightInfo, uv), colour, att, spec);\r\n   return float4(colour, 1);\r\n}\r\n";
    IDirect3DPixelShader9* shader = pixelShader(source.c_str());

    beginPlainDrawing();
    api()->SetPixelShader(shader);
    api()->SetTexture(0, texture);
    drawWholeQuad();
    // Texture and shader are unbound once the quad is drawn, so the device no longer refers to
    // them when the result is read back.
    api()->SetTexture(0, nullptr);
    api()->SetPixelShader(nullptr);
    std::unique_ptr<GBitmap> bitmap = readBack();
    ASSERT_TRUE(bitmap);
    ColorI pixel;
    ASSERT_TRUE(bitmap->getPixel(1, 1, pixel));
    // The stored values times 255 are 63.75, 127.5 and 191.25; the tolerance of 1 allows either
    // rounding. Had the factor of 4 been applied to this format, red would come out as 255.
    EXPECT_NEAR(pixel.red, 64, 1);
    EXPECT_NEAR(pixel.green, 128, 1);
    EXPECT_NEAR(pixel.blue, 191, 1);
}
