// The colour, normal-map, lighting and output features, case by case on the
// recorded device at pixel shader 3.0 and 2.0: which lines each pair of
// generated files holds and which it must not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/gfxVertexLayout.h"
#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "shaderGenFixture.h"
#include "shadergen/featureMgr.h"

namespace
{
// Vertex elements beside the position and the first texture coordinate.
enum LayoutBits : unsigned
{
    kNormal = 1,
    kTangent = 2,
    kBinormal = 4,
    kUV2 = 8,
    kColor = 16,
    kFull = kNormal | kTangent | kBinormal | kUV2,
};

struct FeatureCase
{
    const char* name;
    float version;
    std::vector<std::pair<const MaterialFeatureType*, std::int32_t>> features;
    unsigned layout;
    std::vector<const char*> vertexHas;
    std::vector<const char*> pixelHas;
    std::vector<const char*> vertexLacks = {};
    std::vector<const char*> pixelLacks = {};
};

GFXVertexLayout layoutWith(unsigned bits)
{
    GFXVertexLayout layout;
    layout.addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
    if (bits & kNormal)
        layout.addElement(GFXSemantic::NORMAL, GFXDeclType_Float3);
    if (bits & kTangent)
        layout.addElement(GFXSemantic::TANGENT, GFXDeclType_Float3);
    if (bits & kBinormal)
        layout.addElement(GFXSemantic::BINORMAL, GFXDeclType_Float3);
    if (bits & kColor)
        layout.addElement(GFXSemantic::COLOR, GFXDeclType_Color);
    layout.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2, 0);
    if (bits & kUV2)
        layout.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2, 1);
    return layout;
}

class ShaderGenPixelFeaturesTest : public test::ShaderGenFixture
{
protected:
    void check(const std::vector<FeatureCase>& cases)
    {
        init("shadergen:");
        for (const FeatureCase& c : cases)
        {
            device.setPixelShaderVersion(c.version);
            MaterialFeatureData data;
            data.features.insert(MFT_VertTransform);
            for (const auto& [kind, index] : c.features)
                data.features.insert(*kind, index);
            data.materialFeatures = data.features;
            GFXVertexLayout layout = layoutWith(c.layout);
            const GeneratedTexts texts = generateTexts(data, &layout, c.name);
            ASSERT_TRUE(texts.generated) << c.name;
            for (const char* line : c.vertexHas)
                EXPECT_NE(texts.vertex.find(line), std::string::npos) << c.name << ": " << line << "\n"
                                                                      << texts.vertex;
            for (const char* line : c.pixelHas)
                EXPECT_NE(texts.pixel.find(line), std::string::npos) << c.name << ": " << line << "\n"
                                                                     << texts.pixel;
            for (const char* line : c.vertexLacks)
                EXPECT_EQ(texts.vertex.find(line), std::string::npos) << c.name << ": " << line << "\n"
                                                                      << texts.vertex;
            for (const char* line : c.pixelLacks)
                EXPECT_EQ(texts.pixel.find(line), std::string::npos) << c.name << ": " << line << "\n"
                                                                     << texts.pixel;
        }
    }
};
} // namespace

TEST_F(ShaderGenPixelFeaturesTest, TextureAndColour)
{
    check({
        {"baseAlone30",
         3.0f,
         {{&MFT_DiffuseMap, -1}},
         kFull,
         {"   OUT.out_texCoord = (float2)IN.texCoord;\r\n"},
         {"   // Base Texture\r\n   OUT.col = tex2D(diffuseMap, IN.texCoord);\r\n",
          "uniform sampler2D diffuseMap      : register(S0)"}},
        {"baseAndColour20",
         2.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_DiffuseColor, -1}},
         kFull,
         {},
         {"   OUT.col = tex2D(diffuseMap, IN.texCoord);\r\n", "   OUT.col *= diffuseMaterialColor;\r\n"}},
        {"colourAlone",
         3.0f,
         {{&MFT_DiffuseColor, -1}},
         kFull,
         {},
         {"   OUT.col = diffuseMaterialColor;\r\n"}},
        {"baseCube",
         3.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_CubeMap, -1}},
         kFull,
         {},
         {"   float4 diffuseColor = tex2D(diffuseMap, IN.texCoord);\r\n   OUT.col = diffuseColor;\r\n"}},
        {"atlas30",
         3.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_DiffuseMapAtlas, -1}},
         kFull,
         {},
         {"   float2 _dx = ddx(IN.texCoord * diffuseAtlasParams.z);\r\n",
          "   float mipLod = 0.5 * log2(max(dot(_dx, _dx), dot(_dy, _dy)));\r\n",
          "   float2 atlasedTexCoord = frac(IN.texCoord);\r\n",
          "   atlasedTexCoord = atlasedTexCoord * ((mipSz * diffuseAtlasParams.xy - 1.0) / mipSz) + 0.5 / "
          "mipSz + "
          "diffuseAtlasParams.xy * diffuseAtlasTileParams.xy;\r\n",
          "   float4 diffuseColor = tex2Dlod(diffuseMap, float4(atlasedTexCoord, 0.0, mipLod));\r\n"},
         {},
         {"float2 mipSz = float2(1.0, 1.0);"}},
        {"atlas20",
         2.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_DiffuseMapAtlas, -1}},
         kFull,
         {},
         {"   float2 mipSz = float2(1.0, 1.0);\r\n",
          "   float4 diffuseColor = tex2D(diffuseMap, atlasedTexCoord);\r\n"},
         {},
         {"ddx(", "tex2Dlod"}},
        {"overlayAnimated",
         3.0f,
         {{&MFT_TexAnim, -1}, {&MFT_DiffuseMap, -1}, {&MFT_OverlayMap, -1}},
         kFull,
         {"   float4 texCoord2       : TEXCOORD1;\r\n",
          "   OUT.outTexCoord2 = mul(texMat, IN.texCoord2);\r\n",
          "   OUT.out_texCoord = (float2)mul(texMat, IN.texCoord);\r\n"},
         {"   OUT.col.rgb = lerp( OUT.col.rgb, (tex2D(overlayMap, IN.texCoord2)).rgb, "
          "(tex2D(overlayMap, IN.texCoord2)).a );\r\n"}},
        {"vertColour",
         3.0f,
         {{&MFT_DiffuseVertColor, -1}},
         kFull | kColor,
         {"   float4 vertColor       : COLOR;\r\n", "   OUT.vertColor = IN.diffuse;\r\n"},
         {"   OUT.col = IN.vertColor;\r\n"}},
        {"vertColourWithoutColour",
         2.0f,
         {{&MFT_DiffuseVertColor, -1}},
         kFull,
         {"   OUT.vertColor = float4( 1.0, 1.0, 1.0, 1.0 );\r\n"},
         {"   OUT.col = IN.vertColor;\r\n"}},
        {"detail",
         3.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_DetailMap, -1}},
         kFull,
         {"   OUT.detCoord = IN.texCoord * detailScale;\r\n"},
         {"   OUT.col += ( tex2D(detailMap, IN.detCoord) * 2.0 ) - 1.0;\r\n"}},
        {"specularMap",
         3.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_SpecularMap, -1}},
         kFull,
         {},
         {"   float4 specularColor = tex2D(specularMap, IN.texCoord);\r\n"}},
        {"accuWithoutNormalMap",
         3.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_AccuMap, -1}},
         kFull,
         {"   tAccuVec.y *= -1;\r\n", "   OUT.accuVec = tAccuVec.xyz;\r\n"},
         {"   // Accu Texture\r\n   \r\n"},
         {},
         {"accuColor"}},
        {"accuWithoutColour",
         3.0f,
         {{&MFT_AccuMap, -1}},
         kFull,
         {},
         {"   // Accu Texture\r\n   //NULL COLOR!   \r\n"}},
    });
}
