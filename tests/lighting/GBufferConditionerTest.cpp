// The pre-pass buffer's packing: the methods by buffer format, their
// compilation, the feature's code inside a generated pre-pass shader, and
// a normal and depth written to an 8-bit target and read back on OpenGL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/D3D9/d3d9OnGLTest.h"
#include "lighting/advanced/gBufferConditionerHLSL.h"
#include "lighting/conditionerTestSupport.h"
#include "materials/materialFeatureTypes.h"
#include "shadergen/shaderGenFixture.h"

namespace
{
// Serves both as the expected display name and as the name in the banners above the generated
// methods, so changing the conditioner's name breaks the text comparisons as well.
const char kGBufferName[] = "GBuffer Conditioner";

// The Lambert texts share everything but the signed mapping and the
// depth's integer range.
std::string lambertCondition(const std::string& encodeBegin, const std::string& encodeEnd, const char* range)
{
    // The expected text packs the view normal's x and z and leaves y to be rebuilt. The max with
    // 1e-4 keeps the division finite when y reaches 1. The 0.0 and the raw depth in zw are
    // placeholders that the last statement overwrites. With range 255, a depth of 0.5 gives
    // frac(0.5) = 0.5 and frac(127.5) = 0.5, so hi = 0.5 - 0.5/255 = 127/255, a value an 8-bit
    // channel holds exactly, and lo = 0.5.
    return std::string("   // g-buffer conditioner: float4(normal.X, normal.Y, depth Hi, depth Lo)\r\n"
                       "   float4 _gbConditionedOutput = float4(") +
           encodeBegin +
           "sqrt(half(2.0/max(1.0 - unconditionedOutput.y, 1e-4))) * half2(unconditionedOutput.xz)" +
           encodeEnd +
           ", 0.0, unconditionedOutput.a);\r\n"
           "   \r\n   // Encode depth into hi/lo\r\n"
           "   float2 _tempDepth = frac(unconditionedOutput.a * float2(1.0, " +
           range +
           ".0));\r\n"
           "   _gbConditionedOutput.zw = _tempDepth.xy - _tempDepth.yy * float2(1.0/" +
           range + ".0, 0.0);\r\n\r\n";
}

// Inverse of lambertCondition. With s the squared length of the decoded pair, y = -1 + s/2, and
// the pair scaled by sqrt(1 - s/4) gives x and z again.
std::string lambertUncondition(const std::string& decodeBegin, const std::string& decodeEnd,
                               const char* range)
{
    // The float4 is built as x, z, y, and the .xzyw swizzle puts y back in the middle. Its w first
    // takes bufferSample.a, which holds just the low depth part, so the later dot product has to
    // replace it. For hi = 127/255 and lo = 128/255 that yields about 0.50001.
    return std::string("   // g-buffer unconditioner: float4(normal.X, normal.Y, depth Hi, depth Lo)\r\n"
                       "   float2 _inpXY = ") +
           decodeBegin + "bufferSample.xy" + decodeEnd +
           ";\r\n"
           "   float _xySQ = dot(_inpXY, _inpXY);\r\n"
           "   float4 _gbUnconditionedInput = float4( sqrt(half(1.0 - (_xySQ / 4.0))) * _inpXY, -1.0 + "
           "(_xySQ / "
           "2.0), bufferSample.a).xzyw;\r\n"
           "   \r\n   // Decode depth\r\n"
           "   _gbUnconditionedInput.w = dot( bufferSample.zw, float2(1.0, 1.0/" +
           range + ".0));\r\n";
}

// One row per buffer format: what the conditioner should report about itself, and the body text of
// both its methods without banner, signature or return.
struct GBufferTexts
{
    GFXFormat format;
    GBufferConditionerHLSL::NormalStorage storage;
    std::uint32_t bits;
    // True for the float formats, whose channels hold signed values, so the normal is stored
    // without a mapping into [0, 1].
    bool negative;
    std::string condition;
    std::string uncondition;
    // The variable the condition method returns. It stands apart from the body because the test
    // builds the return line itself.
    std::string result;
};

// The integer range follows the channel width: 8 bits give 255 and 16 bits give 65535. The 16-bit
// float row keeps 65535 for its depth split but passes empty strings for the signed mapping. The
// 32-bit float row stores the normal's three components and an unsplit depth, so it shares none of
// the Lambert text.
std::vector<GBufferTexts> gBufferCases()
{
    // For normals with y from -1 to 0 the Lambert pair lies within plus or minus sqrt(2), about
    // 1.414214. Adding that and multiplying by 0.353553, which is 1 / (2 * sqrt(2)), maps it to
    // [0, 1]: -1.414214 becomes 0, 0 becomes 0.5 and 1.414214 becomes 1.
    const std::string encodeBegin = "(0.353553 * (", encodeEnd = " + 1.414214))";
    // Undoes the encoding: 0.5 * 2.828427 - 1.414214 is 0 again. Both pairs of constants have to
    // change together.
    const std::string decodeBegin = "(", decodeEnd = " * 2.828427 - 1.414214)";
    return {
        {GFXFormatR8G8B8A8, GBufferConditionerHLSL::LambertAzimuthal, 8, false,
         lambertCondition(encodeBegin, encodeEnd, "255"), lambertUncondition(decodeBegin, decodeEnd, "255"),
         "_gbConditionedOutput"},
        {GFXFormatR16G16B16A16, GBufferConditionerHLSL::LambertAzimuthal, 16, false,
         lambertCondition(encodeBegin, encodeEnd, "65535"),
         lambertUncondition(decodeBegin, decodeEnd, "65535"), "_gbConditionedOutput"},
        {GFXFormatR16G16B16A16F, GBufferConditionerHLSL::LambertAzimuthal, 16, true,
         lambertCondition("", "", "65535"), lambertUncondition("", "", "65535"), "_gbConditionedOutput"},
        {GFXFormatR32G32B32A32F, GBufferConditionerHLSL::CartesianXYZ, 32, true,
         "   // g-buffer conditioner: float4(normal.xyz, depth)\r\n"
         "   float4 _gbConditionedOutput = float4(unconditionedOutput.xyz, unconditionedOutput.a);\r\n",
         "   // g-buffer unconditioner: float4(normal.xyz, depth)\r\n"
         "   float4 _gbUnconditionedInput = float4(bufferSample.xyz, bufferSample.a);\r\n",
         "_gbConditionedOutput"},
    };
}

// Wraps a decode body in the text that is the same for the four formats: banner, signature,
// texture read and return.
std::string expectedUncondition(const std::string& name, const std::string& body)
{
    // From shader model 3 on, the read names mip level 0 through tex2Dlod, whose fourth coordinate
    // is the level. Below that the text falls back to tex2D. Line ends are \r\n throughout, and
    // the comparison is exact, so blank lines and indentation count too.
    return test::conditionerBanner(kGBufferName, true) + "inline float4 " + name +
           "(sampler2D prepassSamplerVar, float2 screenUVVar)\r\n"
           "{\r\n"
           "   // Sampler g-buffer\r\n"
           "   #if QUENOR_SM >= 30\r\n"
           "      float4 bufferSample = tex2Dlod(prepassSamplerVar, float4(screenUVVar,0,0));\r\n"
           "   #else\r\n"
           "      float4 bufferSample = tex2D(prepassSamplerVar, screenUVVar);\r\n"
           "   #endif\r\n\r\n" +
           body + "\r\n   return _gbUnconditionedInput;\r\n}\r\n\r\n\r\n";
}

std::string gBufferMethodName(ConditionerFeature& conditioner, std::uint32_t type)
{
    // Copies the engine string into a std::string, so that the expected texts can be joined with
    // +.
    return conditioner.getShaderMethodName(type).c_str();
}
} // namespace

TEST(GBufferConditionerHLSL, StorageAndMethodTextByFormat)
{
    for (const GBufferTexts& c : gBufferCases())
    {
        // Names the format by its enum number in a failure message, since the expectations below
        // are shared by all rows.
        SCOPED_TRACE(static_cast<int>(c.format));
        GBufferConditionerHLSL conditioner(c.format);
        EXPECT_EQ(conditioner.displayName(), kGBufferName);
        EXPECT_EQ(conditioner.getNormalStorage(), c.storage);
        EXPECT_EQ(conditioner.getBitsPerChannel(), c.bits);
        EXPECT_EQ(conditioner.canWriteNegativeValues(), c.negative);
        // The method name is asked of the conditioner rather than written out, so this test checks
        // that the generated text uses that name, not how the name is formed.
        const std::string condition = gBufferMethodName(conditioner, ConditionerFeature::ConditionMethod);
        EXPECT_EQ(test::conditionerMethod(conditioner, ConditionerFeature::ConditionMethod),
                  test::conditionerBanner(kGBufferName, false) + "inline float4 " + condition +
                      "(in float4 unconditionedOutput)\r\n{\r\n" + c.condition + "\r\n   return " + c.result +
                      ";\r\n}\r\n\r\n\r\n");
        EXPECT_EQ(test::conditionerMethod(conditioner, ConditionerFeature::UnconditionMethod),
                  expectedUncondition(gBufferMethodName(conditioner, ConditionerFeature::UnconditionMethod),
                                      c.uncondition));
    }
    // Another format stores Cartesian normals, mapped into [0, 1].
    GBufferConditionerHLSL other(GFXFormatR8G8B8X8);
    // R8G8B8X8 is in none of the rows above. Its normals go through 0.5 * (n + 1), so -1 is stored
    // as 0 and 1 as 1, and the decode n * 2 - 1 reverses that. Searching for a fragment is enough
    // here, as the surrounding text is covered by the rows.
    EXPECT_EQ(other.getNormalStorage(), GBufferConditionerHLSL::CartesianXYZ);
    EXPECT_FALSE(other.canWriteNegativeValues());
    EXPECT_NE(test::conditionerMethod(other, ConditionerFeature::ConditionMethod)
                  .find("float4((0.5 * (unconditionedOutput.xyz + 1.0)), unconditionedOutput.a)"),
              std::string::npos);
    EXPECT_NE(test::conditionerMethod(other, ConditionerFeature::UnconditionMethod)
                  .find("float4((bufferSample.xyz * 2.0 - 1.0), bufferSample.a)"),
              std::string::npos);
}

// Matching text alone does not prove valid HLSL, so both methods of each row go through the shader
// compiler as well.
TEST(GBufferConditionerHLSL, BothMethodsCompileAtShaderModels3And2)
{
    for (const GBufferTexts& c : gBufferCases())
    {
        GBufferConditionerHLSL conditioner(c.format);
        // The main function reads the buffer with the uncondition method and feeds the result to
        // the condition method. Both are thus called and contribute to the output, and one source
        // covers the pair.
        const std::string source =
            test::conditionerMethod(conditioner, ConditionerFeature::ConditionMethod) +
            test::conditionerMethod(conditioner, ConditionerFeature::UnconditionMethod) +
            "float4 main(float2 uv : TEXCOORD0, uniform sampler2D prepass : register(S0)) : COLOR0\r\n"
            "{\r\n   return " +
            gBufferMethodName(conditioner, ConditionerFeature::ConditionMethod) + "(" +
            gBufferMethodName(conditioner, ConditionerFeature::UnconditionMethod) +
            "(prepass, uv));\r\n}\r\n";
        // The texture read has a separate branch for models below 30, so one profile would leave
        // the other branch uncompiled.
        for (const auto& [sm, profile] : {std::pair{"30", "ps_3_0"}, std::pair{"20", "ps_2_0"}})
        {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.format)) + " " + sm);
            test::expectPixelShaderCompiles(source, sm, profile);
        }
    }
}

namespace
{
using GBufferShaderGenTest = test::ShaderGenFixture;
} // namespace

// The layout has a position and no normal. The feature should report this and still produce a
// usable shader.
TEST_F(GBufferShaderGenTest, APrePassWithoutANormalWritesTheDefaultAndLogs)
{
    init("shadergen:");
    ShaderGenFeatureMgr::get()->addFeature(MFT_PrePassConditioner,
                                           new GBufferConditionerHLSL(GFXFormatR8G8B8A8));
    GFXVertexLayout layout;
    layout.addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
    MaterialFeatureData data;
    data.features.insert(MFT_EyeSpaceDepthOut);
    data.features.insert(MFT_PrePassConditioner);

    // The capture has to exist before generation, which is when the message is logged.
    test::LogCapture log;
    const GeneratedTexts texts = generateTexts(data, &layout, "gbNoNormal");
    // The missing normal is reported but does not stop generation, so texts are still expected.
    // The checks below would be meaningless on empty ones.
    ASSERT_TRUE(texts.generated);
    EXPECT_TRUE(
        log.contains("ShagerGen: Something went bad with ShaderGen. The normal should be already defined."))
        << test::joined(log);
    EXPECT_NE(texts.vertex.find("float3 normal = float3( 0.0, 0.0, 1.0 );"), std::string::npos)
        << texts.vertex;
    // The default normal takes the same path as a real one. It is normalized, then rotated into
    // view space, with w = 0.0 so that the matrix's translation has no effect.
    EXPECT_NE(texts.vertex.find("= mul(worldViewOnly, float4( normalize(normal), 0.0 ) ).xyz;"),
              std::string::npos)
        << texts.vertex;
    // Interpolation between vertices shortens a normal, hence the second normalize in the pixel
    // shader before packing.
    EXPECT_NE(texts.pixel.find("float4 normal_depth = float4(normalize(IN.gbNormal), "), std::string::npos)
        << texts.pixel;
}

// Adds one feature at a time to the same base pass and looks for the fragments it should add to,
// or remove from, the vertex and pixel texts.
TEST_F(GBufferShaderGenTest, FeaturesOfThePassShapeTheNormalAndTheColourTarget)
{
    init("shadergen:");
    ShaderGenFeatureMgr::get()->addFeature(MFT_PrePassConditioner,
                                           new GBufferConditionerHLSL(GFXFormatR8G8B8A8));
    GFXVertexLayout layout;
    layout.addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
    layout.addElement(GFXSemantic::NORMAL, GFXDeclType_Float3);
    struct Case
    {
        const char* name;
        // Null for the plain row, which shows the base pass with no further feature.
        const MaterialFeatureType* feature;
        // Chooses the set the feature goes into: materialFeatures when true, meaning the material
        // has it though this pass does not run it, otherwise the pass's own features.
        bool ofTheMaterial;
        std::vector<std::string> vertexHas;
        // Fragments that must be absent. They show that a step was skipped, which a search for
        // present text cannot do.
        std::vector<std::string> vertexLacks;
        std::vector<std::string> pixelHas;
    };
    // The z-write row expects the colour target's alpha to be saved in outAlpha, then written back
    // with blue set to 0. The interlaced row tests frac(y * 0.5) < 0.1: y = 4 gives 0 and takes
    // the reflected normal, y = 5 gives 0.5 and keeps the original. Reflecting about (0, -1, 0)
    // flips the sign of the normal's y.
    const std::vector<Case> cases = {
        {"gbPlain",
         nullptr,
         false,
         {"= mul(worldViewOnly, float4( normalize("},
         {},
         {"normalize(IN.gbNormal)"}},
        // The deferred normal map passes the normal itself.
        {"gbNormalMapped", &MFT_NormalMap, true, {}, {"gbNormal"}, {}},
        // A particle's normal already lies in view space.
        {"gbParticle",
         &MFT_ParticleNormal,
         false,
         {"OUT.gbNormal = "},
         {"worldViewOnly"},
         {"normalize(IN.gbNormal)"}},
        {"gbZWrite",
         &MFT_IsTranslucentZWrite,
         false,
         {},
         {},
         {"float outAlpha = OUT.col.a; // MFT_IsTranslucentZWrite",
          ".ba = float2( 0, outAlpha ); // MFT_IsTranslucentZWrite"}},
        {"gbInterlaced",
         &MFT_InterlacedPrePass,
         false,
         {},
         {},
         {"float3 interlacedGBNormal = (frac(",
          ".y * 0.5) < 0.1 ? reflect(IN.gbNormal, float3(0.0, -1.0, 0.0)) : "
          "IN.gbNormal);",
          "normalize(interlacedGBNormal)"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MaterialFeatureData data;
        data.features.insert(MFT_EyeSpaceDepthOut);
        data.features.insert(MFT_PrePassConditioner);
        if (c.feature)
        {
            if (c.ofTheMaterial)
            {
                data.materialFeatures.insert(*c.feature);
            }
            else
            {
                data.features.insert(*c.feature);
            }
        }
        // The row's name is also passed to the generator, so each row needs a different one.
        const GeneratedTexts texts = generateTexts(data, &layout, c.name);
        ASSERT_TRUE(texts.generated);
        for (const std::string& text : c.vertexHas)
        {
            EXPECT_NE(texts.vertex.find(text), std::string::npos) << text << "\n" << texts.vertex;
        }
        for (const std::string& text : c.vertexLacks)
        {
            EXPECT_EQ(texts.vertex.find(text), std::string::npos) << text << "\n" << texts.vertex;
        }
        for (const std::string& text : c.pixelHas)
        {
            EXPECT_NE(texts.pixel.find(text), std::string::npos) << text << "\n" << texts.pixel;
        }
    }
}

namespace
{
class GBufferGLTest : public test::D3D9OnGLTest
{
protected:
    /// Draws the shader over the bound target with texture on stage 0.
    void drawWith(const std::string& source, IDirect3DBaseTexture9* texture)
    {
        // The define has to come first, because the uncondition text tests QUENOR_SM in an #if. An
        // undefined name counts as 0 there, which would select the tex2D branch.
        IDirect3DPixelShader9* shader = pixelShader(("#define QUENOR_SM 30\r\n" + source).c_str());
        api()->SetPixelShader(shader);
        api()->SetTexture(0, texture);
        drawWholeQuad();
        // Clears the stage and the shader, so that the next draw starts without them and the
        // buffer is not left bound for reading.
        api()->SetTexture(0, nullptr);
        api()->SetPixelShader(nullptr);
    }
};
} // namespace

// Two passes over real hardware formats: the first packs a constant into the 8-bit target, the
// second unpacks it into colours that can be read back. This exercises the rounding to 1/255
// steps, which the text tests cannot see.
TEST_F(GBufferGLTest, AnEightBitBufferGivesBackNormalAndDepth)
{
    GBufferConditionerHLSL conditioner(GFXFormatR8G8B8A8);
    const std::string condition = gBufferMethodName(conditioner, ConditionerFeature::ConditionMethod);
    const std::string uncondition = gBufferMethodName(conditioner, ConditionerFeature::UnconditionMethod);
    const std::string methods = test::conditionerMethod(conditioner, ConditionerFeature::ConditionMethod) +
                                test::conditionerMethod(conditioner, ConditionerFeature::UnconditionMethod);

    IDirect3DTexture9* gBuffer = nullptr;
    ASSERT_EQ(api()->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &gBuffer,
                                   nullptr),
              S_OK);
    // Follows directly on the creation, so that the texture is registered with the fixture before
    // a later ASSERT can leave the test.
    hold(gBuffer);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(gBuffer->GetSurfaceLevel(0, &surface), S_OK);

    beginPlainDrawing();
    api()->SetRenderTarget(0, surface);
    // GetSurfaceLevel added a reference for the caller. The device keeps its own on the current
    // render target, so this one can be dropped right away.
    surface->Release();
    const D3DVIEWPORT9 whole{0, 0, 4, 4, 0.0f, 1.0f};
    api()->SetViewport(&whole);
    // Packs the normal (0, 0, 1) with depth 0.5. Here y is 0, so the pair is sqrt(2) * (0, 1),
    // stored as 0.5 and 1, and the depth is stored as 127/255 and about 128/255. The shader
    // samples nothing, hence the null texture.
    drawWith(methods + "float4 main(float2 uv : TEXCOORD0) : COLOR0\r\n{\r\n   return " + condition +
                 "(float4(0.0, 0.0, 1.0, 0.5));\r\n}\r\n",
             nullptr);
    // Closes the pass that writes the buffer before the loop opens others that sample it.
    api()->EndScene();

    // The normal as colour (n * 0.5 + 0.5), then the depth in red.
    for (const auto& [output, expected] :
         {std::pair<std::string, ColorI>{"float4(value.xyz * 0.5 + 0.5, 1)", ColorI(128, 128, 255)},
          std::pair<std::string, ColorI>{"float4(value.w, 0, 0, 1)", ColorI(128, 0, 0)}})
    {
        SCOPED_TRACE(output);
        // Each output gets a pass of its own, since one colour cannot carry both the three normal
        // components and the depth.
        beginPlainDrawing();
        drawWith(
            methods +
                "float4 main(float2 uv : TEXCOORD0, uniform sampler2D prepass : register(S0)) : COLOR0\r\n"
                "{\r\n   float4 value = " +
                uncondition + "(prepass, uv);\r\n   return " + output + ";\r\n}\r\n",
            gBuffer);
        std::unique_ptr<GBitmap> bitmap = readBack();
        ASSERT_TRUE(bitmap);
        ColorI pixel;
        // The buffer holds one constant, so any covered pixel would do. This one lies inside the
        // drawn area, away from its corner.
        ASSERT_TRUE(bitmap->getPixel(10, 10, pixel));
        // One step of tolerance is needed, as the expected 0.5 falls on 127.5, between two 8-bit
        // values, and the stored x of the normal was itself rounded to 128/255.
        EXPECT_NEAR(pixel.red, expected.red, 1);
        EXPECT_NEAR(pixel.green, expected.green, 1);
        EXPECT_NEAR(pixel.blue, expected.blue, 1);
    }
}
