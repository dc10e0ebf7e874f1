// The colour, normal-map, lighting and output features, case by case on the
// recorded device at pixel shader 3.0 and 2.0: which lines each pair of
// generated files holds and which it must not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "gfx/gfxVertexLayout.h"
#include "lighting/advanced/advancedLightBinManager.h"
#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "shaderGenFixture.h"
#include "shadergen/featureMgr.h"
#include "support/logCapture.h"

namespace
{
// The terrain's base-map kind as the terrain names it.
const MaterialFeatureType kTerrainBaseMap("MFT_TerrainBaseMap", 2, 100.0f, false);

// Vertex elements beside the position and the first texture coordinate.
enum LayoutBits : unsigned
{
    // One bit for each optional element, so a layout is written by joining bits with | and
    // layoutWith tests them with &. For example, kTangent | kUV2 is 2 + 8 = 10, a format with a
    // tangent and a second texture coordinate but no normal.
    kNormal = 1,
    kTangent = 2,
    kBinormal = 4,
    kUV2 = 8,
    kColor = 16,
    // Comes to 1 + 2 + 4 + 8 = 15 and leaves kColor out, so a row that needs a vertex colour has
    // to ask for kFull | kColor.
    kFull = kNormal | kTangent | kBinormal | kUV2,
};

// One generated shader pair and what its two texts must hold. The rows are brace-initialised by
// position, so the order of the members is part of every table below, and a new member belongs at
// the end with a default.
struct FeatureCase
{
    // Passed to generateTexts and also printed with each failed expectation, so a distinct name is
    // what leads from a failure back to its row.
    const char* name;
    float version;
    // The kinds are held by address and dereferenced when they are inserted. MFT_VertTransform is
    // left out of the rows because check adds it itself.
    std::vector<std::pair<const MaterialFeatureType*, std::int32_t>> features;
    // A union of LayoutBits, turned into a real vertex format by layoutWith.
    unsigned layout;
    // Exact pieces of text, with their indentation and \r\n where given. Each is searched for on
    // its own, so a row proves that a line is present, not how often it occurs or in what order.
    // Where order matters, the lines are joined into one string, as baseCube does with its two.
    std::vector<const char*> vertexHas;
    std::vector<const char*> pixelHas;
    // The defaults let a row stop after pixelHas. A row that fills only pixelLacks still has to
    // write an empty {} here first, as atlas30 does, or its strings would land in the vertex list.
    std::vector<const char*> vertexLacks = {};
    std::vector<const char*> pixelLacks = {};
};

// Builds the format in one fixed order whatever the bits are: position, normal, tangent, binormal,
// colour, then texture coordinates. Position and the first coordinate are added without a test, so
// even 0 gives a format with two elements.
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
    // The last argument is the semantic index. It sets this element apart from the first
    // coordinate, which has the same semantic with index 0.
    if (bits & kUV2)
        layout.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2, 1);
    return layout;
}

/// Stands in for the deferred lighting: declares the light-buffer values.
class DeferredLightFeature : public ShaderFeatureHLSL
{
public:
    // Takes nothing from the components or the feature data: the output is the same two
    // declarations for any shader. The expected lines in DeferredLightColour read d_lightcolor, so
    // that name has to match what the baked-light features look for.
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override
    {
        auto* meta = new MultiLine;
        // The @ marks where the declaration is written, so this becomes a float3 d_lightcolor line
        // with a constant value. The constant itself is not checked; the tests look at how the
        // variable is used afterwards.
        meta->appendStatement(
            new GenOp("   @ = float3( 0.5, 0.5, 0.5 );\r\n", new DecOp(new Var("d_lightcolor", "float3"))));
        meta->appendStatement(new GenOp("   @ = 0.5;\r\n", new DecOp(new Var("d_NL_Att", "float"))));
        // Both declarations leave through this one member, which is why they are first gathered in
        // a MultiLine.
        mOutput = meta;
    }
    String displayName() override { return String("Test Deferred Light"); }
};

class ShaderGenPixelFeaturesTest : public test::ShaderGenFixture
{
protected:
    // Runs a table: each row sets the shader version, builds the feature data and vertex format,
    // generates both texts and searches them. It returns void because the ASSERT macro inside
    // leaves the function with a plain return.
    void check(const std::vector<FeatureCase>& cases)
    {
        // Called once ahead of the loop, so all rows of a table share the same device and feature
        // manager.
        init("shadergen:");
        for (const FeatureCase& c : cases)
        {
            // Set again for each row, since the device would otherwise keep the version of the row
            // before. The version changes the text: the same opaque visibility features read VPOS
            // at 3.0 but a position passed on by the vertex shader at 2.0.
            device.setPixelShaderVersion(c.version);
            MaterialFeatureData data;
            data.features.insert(MFT_VertTransform);
            for (const auto& [kind, index] : c.features)
                data.features.insert(*kind, index);
            // Makes the material hold exactly the features of this pass.
            // CubeReflectionInAPassOfItsOwn covers the case where the material has more than the
            // pass.
            data.materialFeatures = data.features;
            GFXVertexLayout layout = layoutWith(c.layout);
            const GeneratedTexts texts = generateTexts(data, &layout, c.name);
            // A failed generation ends the whole table here, because there would be no useful text
            // to search. The checks below use EXPECT instead, so one missing line does not hide
            // the others.
            ASSERT_TRUE(texts.generated) << c.name;
            for (const char* line : c.vertexHas)
                EXPECT_NE(texts.vertex.find(line), std::string::npos) << c.name << ": " << line << "\n"
                                                                      << texts.vertex;
            for (const char* line : c.pixelHas)
                EXPECT_NE(texts.pixel.find(line), std::string::npos) << c.name << ": " << line << "\n"
                                                                     << texts.pixel;
            // These strings are often short fragments rather than whole lines, so that any use is
            // caught: "clip(" rules out the call whatever its arguments.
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
    // The atlas line keeps samples half a texel inside their tile. With mipSz 1024 and a tile
    // fraction of 0.25, the scale is (256 - 1) / 1024 and the offset 0.5 / 1024, so coordinates 0
    // and 1 land on texels 0.5 and 255.5 of the tile. The 3.0 row picks the mip level from
    // derivatives and samples with tex2Dlod; the 2.0 row must contain neither ddx nor tex2Dlod.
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

// Several features choose their form by shader version. Fog is computed per pixel at 3.0 and per
// vertex at 2.0, and each row also excludes the other form from the vertex text. Alpha test emits
// clip at 3.0, but at 2.0 only the row with depth output expects it.
TEST_F(ShaderGenPixelFeaturesTest, OutputFogAndDepth)
{
    // Visibility scales alpha on translucent materials and calls fizzle with the screen position
    // on opaque ones. At 2.0 that position is the clip-space one passed on from the vertex shader,
    // so the pixel code must divide by w first. The normals are negated and packed into 0 to 1 by
    // ( -n + 1 ) * 0.5: a component of 1 becomes 0, 0 becomes 0.5 and -1 becomes 1.
    check({
        {"fogPerPixel30",
         3.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_Fog, -1}},
         kFull,
         {"   OUT.outWsPosition = mul( objTrans, float4( IN.position.xyz, 1 ) ).xyz;\r\n",
          "#include \"shaders/common/quenor.hlsl\""},
         {"   float fogAmount = saturate( computeSceneFog( eyePosWorld, IN.wsPosition, fogData.r, fogData.g, "
          "fogData.b ) );\r\n",
          "   OUT.col.rgb = lerp( fogColor.rgb, OUT.col.rgb, fogAmount );\r\n"},
         {"fogAmount"}},
        {"fogPerVertex20",
         2.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_Fog, -1}},
         kFull,
         {"   float3 fogPos = mul( objTrans, float4( IN.position.xyz, 1 ) ).xyz;\r\n",
          "   OUT.fogAmount = saturate( computeSceneFog( eyePosWorld, fogPos, fogData.r, fogData.g, "
          "fogData.b ) "
          ");\r\n"},
         {"   float fogAmount       : TEXCOORD1;\r\n",
          "   OUT.col.rgb = lerp( fogColor.rgb, OUT.col.rgb, IN.fogAmount );\r\n"},
         {"outWsPosition"}},
        {"fogWithoutColour",
         3.0f,
         {{&MFT_Fog, -1}},
         kFull,
         {},
         {"   OUT.col.rgb = lerp( fogColor.rgb, OUT.col.rgb, fogAmount );\r\n"},
         {},
         {"OUT.col ="}},
        {"visibilityTranslucent",
         2.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_IsTranslucent, -1}, {&MFT_Visibility, -1}},
         kFull,
         {},
         {"   OUT.col.a *= visibility;\r\n"},
         {"outVpos"},
         {"vpos", "fizzle"}},
        {"visibilityInstanced",
         3.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_IsTranslucent, -1}, {&MFT_Visibility, -1}, {&MFT_UseInstancing, -1}},
         kFull,
         {"   OUT.visibility = IN.inst_visibility; // Instancing!\r\n"},
         {"   OUT.col.a *= IN.visibility;\r\n"}},
        {"visibilityOpaque30",
         3.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_Visibility, -1}},
         kFull,
         {},
         {"   float2 vpos            : VPOS;\r\n", "   fizzle( IN.vpos, visibility );\r\n"},
         {"outVpos"}},
        {"visibilityOpaque20",
         2.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_Visibility, -1}},
         kFull,
         {"   OUT.outVpos = OUT.hpos;\r\n"},
         {"   float2 vpos = IN.inVpos.xy / IN.inVpos.w;\r\n", "   fizzle( vpos, visibility );\r\n"}},
        {"alphaTest30",
         3.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_AlphaTest, -1}},
         kFull,
         {},
         {"   clip( OUT.col.a - alphaTestValue );\r\n"}},
        {"alphaTest20", 2.0f, {{&MFT_DiffuseMap, -1}, {&MFT_AlphaTest, -1}}, kFull, {}, {}, {}, {"clip("}},
        {"alphaTest20Depth",
         2.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_AlphaTest, -1}, {&MFT_DepthOut, -1}},
         kFull,
         {"   OUT.depth = OUT.hpos.z / OUT.hpos.w;\r\n"},
         {"   clip( OUT.col.a - alphaTestValue );\r\n", "   OUT.col = float4( IN.depth, 0, 0, 1 );\r\n"}},
        {"glowAndHdr",
         3.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_GlowMask, -1}, {&MFT_HDROut, -1}},
         kFull,
         {},
         {"   OUT.col.rgb = 0;\r\n", "   OUT.col = hdrEncode( OUT.col );\r\n"}},
        {"hdrWithoutColour", 3.0f, {{&MFT_HDROut, -1}}, kFull, {}, {}, {}, {"hdrEncode("}},
        {"normalsOut",
         3.0f,
         {{&MFT_NormalsOut, -1}},
         kFull,
         {"   OUT.wsNormal = mul( (float3x3)objTrans, normalize( IN.normal ) );\r\n"},
         {"   IN.wsNormal = normalize( half3( IN.wsNormal ) );\r\n",
          "   OUT.col = float4( ( -IN.wsNormal + 1 ) * 0.5, 1 );\r\n"}},
        {"normalsOutWithoutNormal",
         3.0f,
         {{&MFT_NormalsOut, -1}},
         kTangent | kUV2,
         {"   OUT.wsNormal = float3( 0.0, 0.0, 1.0 );\r\n"},
         {}},
        {"eyeDepth",
         3.0f,
         {{&MFT_EyeSpaceDepthOut, -1}},
         kFull,
         {"   float3 depthPos = mul( objTrans, float4( IN.position.xyz, 1 ) ).xyz;\r\n",
          "   OUT.wsEyeVec = float4( depthPos.xyz - eyePosWorld, 1 );\r\n"},
         {"#ifndef CUBE_SHADOW_MAP\r\n   float eyeSpaceDepth = dot(vEye, (IN.wsEyeVec.xyz / "
          "IN.wsEyeVec.w));\r\n"
          "#else\r\n   float eyeSpaceDepth = length( IN.wsEyeVec.xyz / IN.wsEyeVec.w ) * "
          "oneOverFarplane.x;\r\n"
          "#endif\r\n",
          "   OUT.col = float4(eyeSpaceDepth.rrr,1);\r\n"}},
        {"eyeDepthTerrain",
         3.0f,
         {{&kTerrainBaseMap, -1}, {&MFT_EyeSpaceDepthOut, -1}},
         kFull,
         {},
         {"   float eyeSpaceDepth =min(0.9999, dot(vEye, (IN.wsEyeVec.xyz / IN.wsEyeVec.w)));\r\n"}},
        {"eyeDepthConditioned",
         3.0f,
         {{&MFT_EyeSpaceDepthOut, -1}, {&MFT_PrePassConditioner, -1}},
         kFull,
         {},
         {},
         {},
         {"OUT.col ="}},
        {"renderTargetZero",
         3.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_RenderTarget1_Zero, -1}},
         kFull,
         {},
         {"   float4 col1 : COLOR1;\r\n", "   OUT.col1 = 0.00001;\r\n",
          "// Render Target Output = 0.0, output mask 0010\r\n"}},
    });
}

// Uses the same features, layout and version as fogPerPixel30, so the console variable is the one
// thing that moves the fog amount into the vertex shader.
TEST_F(ShaderGenPixelFeaturesTest, VertexFogOnRequest)
{
    // A scope guard for a console variable that outlives the test. The destructor also runs when
    // check stops early on a failed assertion, so the setting made here does not leak into later
    // fog cases.
    struct VertexFog
    {
        VertexFog() { Con::setVariableText("$useVertexFog", "1"); }
        ~VertexFog() { Con::setVariableText("$useVertexFog", ""); }
    } vertexFog;
    // Has to come after the guard is constructed, since the variable must be set by the time the
    // shader is generated.
    check({{"fogVertexRequested30",
            3.0f,
            {{&MFT_DiffuseMap, -1}, {&MFT_Fog, -1}},
            kFull,
            {"   OUT.fogAmount = saturate( computeSceneFog( eyePosWorld, fogPos, fogData.r, fogData.g, "
             "fogData.b ) );\r\n"},
            {"   OUT.col.rgb = lerp( fogColor.rgb, OUT.col.rgb, IN.fogAmount );\r\n"}}});
}

// Covers how the normal is read, moved into world space and shared. Once a normal map provides
// wsNormal in the pixel shader, the normals output uses that one, and normalsOutWithNormalMap
// checks that no interpolated normal is passed as well.
TEST_F(ShaderGenPixelFeaturesTest, NormalMapAndParallax)
{
    // A DXTnm texture keeps x in alpha and y in green, and z is rebuilt from the unit length: x =
    // 0.6 and y = 0 give sqrt( 1 - 0.36 ) = 0.8. With parallax, bumpMap is expected in S0 and
    // diffuseMap moves to S1, because the height is read first to shift IN.texCoord. The later
    // texture reads then use the shifted coordinate.
    check({
        {"normalMap",
         3.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_NormalMap, -1}},
         kFull,
         {"   objToTangentSpace[1] = IN.B;\r\n",
          "   float3x3 worldToTangent = mul( objToTangentSpace, (float3x3)worldToObj );\r\n",
          "   OUT.outWorldToTangent = worldToTangent;\r\n", "   float3x3 outWorldToTangent : TEXCOORD1;\r\n"},
         {"   float4 bumpNormal = tex2D(bumpMap, IN.texCoord);\r\n",
          "   bumpNormal.xyz = bumpNormal.xyz * 2.0 - 1.0;\r\n",
          "   float3 wsNormal = normalize( mul( bumpNormal.xyz, IN.worldToTangent ) );\r\n",
          "   float3x3 worldToTangent  : TEXCOORD1;\r\n"}},
        {"normalMapDxtnm",
         2.0f,
         {{&MFT_NormalMap, -1}, {&MFT_IsDXTnm, -1}},
         kFull,
         {},
         {"   float4 bumpNormal = float4( tex2D(bumpMap, IN.texCoord).ag * 2.0 - 1.0, 0.0, 0.0 ); // "
          "DXTnm\r\n",
          "   bumpNormal.z = sqrt( 1.0 - dot( bumpNormal.xy, bumpNormal.xy ) ); // DXTnm\r\n"}},
        {"normalMapParallax",
         3.0f,
         {{&MFT_Parallax, -1}, {&MFT_DiffuseMap, -1}, {&MFT_NormalMap, -1}},
         kFull,
         {"   OUT.outNegViewTS = mul( objToTangentSpace, float3( IN.position.xyz - eyePos ) );\r\n",
          "   OUT.outNegViewTS.y = -OUT.outNegViewTS.y;\r\n"},
         {"   float3 negViewTS = normalize( IN.outNegViewTS );\r\n",
          "   IN.texCoord.xy += parallaxOffset( bumpMap, IN.texCoord.xy, negViewTS, parallaxInfo );\r\n",
          "uniform sampler2D bumpMap         : register(S0)",
          "uniform sampler2D diffuseMap      : register(S1)",
          "   float4 bumpNormal = tex2D(bumpMap, IN.texCoord);\r\n"},
         {"texMat"}},
        {"parallaxAnimatedDxtnm",
         3.0f,
         {{&MFT_TexAnim, -1}, {&MFT_Parallax, -1}, {&MFT_NormalMap, -1}, {&MFT_IsDXTnm, -1}},
         kFull,
         {"   OUT.outNegViewTS = mul(texMat, float4(OUT.outNegViewTS,0)).xyz;\r\n"},
         {"   IN.texCoord.xy += parallaxOffsetDxtnm( bumpMap, IN.texCoord.xy, negViewTS, parallaxInfo "
          ");\r\n"}},
        {"detailNormalMap",
         3.0f,
         {{&MFT_NormalMap, -1}, {&MFT_DetailNormalMap, -1}},
         kFull,
         {"   OUT.detCoord = IN.texCoord * detailScale;\r\n"},
         {"   float4 detailBump = tex2D(detailBumpMap, IN.detCoord);\r\n",
          "   bumpNormal.xy += detailBump.xy * detailBumpStrength;\r\n"}},
        {"accuWithNormalMap",
         3.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_NormalMap, -1}, {&MFT_AccuMap, -1}},
         kFull,
         {},
         {"   float4 accuColor = tex2D(accuMap, IN.texCoord * accuScale);\r\n",
          "   OUT.col = lerp( OUT.col, accuColor, plc.a * accuColor.a);\r\n"}},
        {"normalAtlas20",
         2.0f,
         {{&MFT_NormalMap, -1}, {&MFT_NormalMapAtlas, -1}},
         kFull,
         {},
         {"   // Atlased texture coordinate calculation (see BumpFeat*LSL for details)\r\n",
          "   float2 mipSz_bump = float2(1.0, 1.0);\r\n",
          "   float4 bumpNormal = tex2D(bumpMap, atlasedBumpCoord);\r\n"},
         {},
         {"ddx(", "tex2Dlod"}},
        {"normalAtlas30",
         3.0f,
         {{&MFT_NormalMap, -1}, {&MFT_NormalMapAtlas, -1}},
         kFull,
         {},
         {"   float2 _dx_bump = ddx(IN.texCoord * bumpAtlasParams.z);\r\n",
          "   float4 bumpNormal = tex2Dlod(bumpMap, float4(atlasedBumpCoord, 0.0, mipLod_bump));\r\n"}},
        {"normalsOutWithNormalMap",
         3.0f,
         {{&MFT_NormalMap, -1}, {&MFT_NormalsOut, -1}},
         kFull,
         {},
         {"   OUT.col = float4( ( -wsNormal + 1 ) * 0.5, 1 );\r\n"},
         {"OUT.wsNormal"},
         {"IN.wsNormal"}},
    });
}

// Generates no shader. It asks the features directly how many textures and texture registers they
// claim, numbers that change with the other features present because shared inputs must be counted
// once.
TEST_F(ShaderGenPixelFeaturesTest, NormalMapRegisterCounts)
{
    init("shadergen:");
    ShaderFeature* bump = ShaderGenFeatureMgr::get()->getByType(MFT_NormalMap);
    ShaderFeature* parallax = ShaderGenFeatureMgr::get()->getByType(MFT_Parallax);
    struct Case
    {
        // The full set handed to resourceCounts. The counts beside it are those of the normal map
        // feature alone, not a total for the set.
        std::vector<const MaterialFeatureType*> features;
        int textures;
        int registers;
    };
    // The 3x3 world-to-tangent matrix takes three registers in each row. Alone, the normal map
    // adds one for its texture coordinate, giving 4; a diffuse, parallax or detail map brings that
    // coordinate instead, giving 3. Detail normals add a second texture and a detail coordinate, 3
    // + 1 + 1 = 5, but a detail map already carries both coordinates, so the last row is back at
    // 3. With parallax the texture count is 0, as parallax claims the normal map.
    const Case cases[] = {
        {{&MFT_NormalMap}, 1, 4},
        {{&MFT_NormalMap, &MFT_DiffuseMap}, 1, 3},
        {{&MFT_NormalMap, &MFT_Parallax}, 0, 3},
        {{&MFT_NormalMap, &MFT_DetailNormalMap}, 2, 5},
        {{&MFT_NormalMap, &MFT_DetailNormalMap, &MFT_DetailMap}, 2, 3},
    };
    for (const Case& c : cases)
    {
        MaterialFeatureData data;
        for (const MaterialFeatureType* kind : c.features)
            data.features.insert(*kind);
        EXPECT_EQ(bump->resourceCounts(data).numTex, c.textures) << c.features.size();
        EXPECT_EQ(bump->resourceCounts(data).numTexReg, c.registers) << c.features.size();
    }
    // Parallax claims the normal map texture in an ordinary pass, even with no other feature
    // listed, but claims none when the pre-pass conditioner is present.
    MaterialFeatureData conditioned;
    conditioned.features.insert(MFT_PrePassConditioner);
    EXPECT_EQ(parallax->resourceCounts(conditioned).numTex, 0);
    EXPECT_EQ(parallax->resourceCounts(MaterialFeatureData()).numTex, 1);
}

// Checks which source of light wins and where it goes. A light map beside real-time lighting
// suppresses the latter entirely, so rtLightingBesideLightMap rules out its normal, its world
// position and the compute4Lights call.
TEST_F(ShaderGenPixelFeaturesTest, Lighting)
{
    // The tone map row turns stored values into light amounts and back: -log( 1 - t ) undoes 1 -
    // exp( -x ). A stored 0.5 becomes about 0.693, and with a base colour of 1 the result is 1 -
    // exp( -0.693 ) = 0.5 again. With LightbufferMRT the baked light is written to OUT.col1 rather
    // than multiplied into OUT.col. Formats without a normal still generate, with a zero vector in
    // its place.
    check({
        {"rtLighting",
         3.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_RTLighting, -1}},
         kFull,
         {"   OUT.wsNormal = mul( objTrans, float4( normalize( IN.normal ), 0.0 ) ).xyz;\r\n",
          "   OUT.outWsPosition = mul( objTrans, float4( IN.position.xyz, 1 ) ).xyz;\r\n",
          "#include \"shaders/common/lighting.hlsl\""},
         {"   IN.wsNormal = normalize( half3( IN.wsNormal ) );\r\n",
          "   float3 wsView = normalize( eyePosWorld - IN.wsPosition );\r\n",
          "   float4 rtShading; float4 specular;\r\n",
          "   compute4Lights( wsView, IN.wsPosition, IN.wsNormal, float4( 1, 1, 1, 1 ),\r\n      inLightPos, "
          "inLightInvRadiusSq, inLightColor, inLightSpotDir, inLightSpotAngle, inLightSpotFalloff, "
          "specularPower, "
          "specularColor,\r\n      rtShading, specular );\r\n",
          "   OUT.col *= float4( rtShading.rgb + ambient.rgb, 1 );\r\n",
          "uniform float4    inLightPos[3] : register(C0)"}},
        {"rtLightingWithoutNormal",
         3.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_RTLighting, -1}},
         kTangent | kUV2,
         {"   OUT.wsNormal = float3( 0.0, 0.0, 0.0 );\r\n", "   OUT.outWsPosition = "},
         {"   float3 wsNormal        : TEXCOORD1;\r\n"}},
        {"rtLightingNormalMapSpecular",
         2.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_NormalMap, -1}, {&MFT_RTLighting, -1}, {&MFT_PixSpecular, -1}},
         kFull,
         {"   OUT.outWsPosition = "},
         {"   compute4Lights( wsView, IN.wsPosition, wsNormal,",
          "   OUT.col.rgb += ( specular * bumpNormal.a ).rgb;\r\n"},
         {"OUT.wsNormal"}},
        {"specularWithSpecularMap",
         3.0f,
         {{&MFT_DiffuseMap, -1},
          {&MFT_SpecularMap, -1},
          {&MFT_NormalMap, -1},
          {&MFT_RTLighting, -1},
          {&MFT_PixSpecular, -1}},
         kFull,
         {},
         {"   OUT.col.rgb += ( specular * specularColor ).rgb;\r\n"},
         {},
         {"uniform float4    specularColor"}},
        {"rtLightingBesideLightMap",
         3.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_RTLighting, -1}, {&MFT_LightMap, -1}},
         kFull,
         {"   OUT.texCoord2 = IN.texCoord2;\r\n"},
         {"   OUT.col *= tex2D(lightMap, IN.texCoord2);\r\n"},
         {"wsNormal", "outWsPosition"},
         {"compute4Lights", "rtShading"}},
        {"lightMapMrt",
         3.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_LightMap, -1}, {&MFT_LightbufferMRT, -1}},
         kFull,
         {},
         {"   float4 col1 : COLOR1;\r\n", "   OUT.col1 = tex2D(lightMap, IN.texCoord2);\r\n",
          "   OUT.col1.a = 0.0001;\r\n"}},
        {"lightMapWithNormalMap",
         3.0f,
         {{&MFT_NormalMap, -1}, {&MFT_LightMap, -1}},
         kFull,
         {},
         {"   float4 lmColor = tex2D(lightMap, IN.texCoord2);\r\n"},
         {},
         {"OUT.col"}},
        {"toneMap",
         3.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_ToneMap, -1}},
         kFull,
         {"   OUT.texCoord2 = IN.texCoord2;\r\n"},
         {"   float4 toneMapColor = tex2D(toneMap, IN.texCoord2);\r\n",
          "   toneMapColor = -1.0f * log(1.0f - toneMapColor);\r\n",
          "   OUT.col = 1.0 - exp(-1.0 * OUT.col * toneMapColor);\r\n"}},
        {"toneMapWithoutSecondUV",
         2.0f,
         {{&MFT_ToneMap, -1}},
         kNormal,
         {"   OUT.texCoord2 = float2( 0.0, 0.0 );\r\n"},
         {"   OUT.col = toneMapColor;\r\n"}},
        {"vertLit",
         3.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_VertLit, -1}},
         kFull | kColor,
         {"   OUT.vertColor = IN.diffuse;\r\n"},
         {"   float4 finalVertColor = -1.0f * log(1.0f - IN.vertColor);\r\n",
          "   OUT.col = 1.0 - exp(-1.0 * OUT.col * finalVertColor);\r\n"}},
        {"vertLitMrt",
         3.0f,
         {{&MFT_VertLit, -1}, {&MFT_LightbufferMRT, -1}},
         kFull,
         {"   OUT.vertColor = float4( 1.0, 1.0, 1.0, 1.0 );\r\n"},
         {"   OUT.col1 = IN.vertColor;\r\n", "   OUT.col1.a = 0.0001;\r\n"}},
        {"cubeWithBase",
         3.0f,
         {{&MFT_DiffuseMap, -1}, {&MFT_CubeMap, -1}},
         kFull,
         {"   float3 cubeVertPos = mul(objTrans, float4(IN.position,1)).xyz;\r\n",
          "   OUT.reflectVec = reflect(eyeToVert, cubeNormal);\r\n"},
         {"uniform samplerCUBE cubeMap         : register(S1)",
          "   OUT.col.rgb = lerp( OUT.col.rgb, (texCUBE( cubeMap, IN.reflectVec )).rgb, (diffuseColor).a "
          ");\r\n"}},
        {"cubeWithoutNormal",
         3.0f,
         {{&MFT_CubeMap, -1}},
         kTangent | kUV2,
         {"   OUT.reflectVec = float3( 0.0, 0.0, 0.0 );\r\n"},
         {"   OUT.col = texCUBE( cubeMap, IN.reflectVec );\r\n"}},
    });
}

// Covers a reflection drawn in a later pass than the base texture. The alpha that scales the
// reflection is then not at hand from an earlier feature, so the cube feature must fetch it
// itself.
TEST_F(ShaderGenPixelFeaturesTest, CubeReflectionInAPassOfItsOwn)
{
    init("shadergen:");
    MaterialFeatureData data;
    data.features.insert(MFT_VertTransform);
    data.features.insert(MFT_CubeMap);
    data.materialFeatures = data.features;
    // Added to the material only, after the copy. This difference between the two sets tells the
    // cube feature that a base texture exists but is not sampled in this pass.
    data.materialFeatures.insert(MFT_DiffuseMap);
    GFXVertexLayout layout = layoutWith(kFull);
    const GeneratedTexts texts = generateTexts(data, &layout, "cubeOwnPass");
    ASSERT_TRUE(texts.generated);
    // No base texture feature is here to pass the coordinate on, so the cube feature has to do it.
    // The pixel code then samples glossMap into diffuseColor, the same variable name that the base
    // texture fills in cubeWithBase.
    EXPECT_NE(texts.vertex.find("   OUT.texCoord = IN.texCoord;\r\n"), std::string::npos) << texts.vertex;
    EXPECT_NE(texts.pixel.find("   float4 diffuseColor = tex2D( glossMap, IN.texCoord );\r\n"),
              std::string::npos)
        << texts.pixel;
    ShaderFeature* cube = ShaderGenFeatureMgr::get()->getByType(MFT_CubeMap);
    // The cube map and the gloss map make two textures; the reflection vector and the texture
    // coordinate make two registers.
    EXPECT_EQ(cube->resourceCounts(data).numTex, 2);
    EXPECT_EQ(cube->resourceCounts(data).numTexReg, 2);
}

// Checks how each kind of baked light joins the deferred light colour, with the baked light kept
// apart from the light buffer and with it already inside.
TEST_F(ShaderGenPixelFeaturesTest, DeferredLightColour)
{
    init("shadergen:");
    ShaderGenFeatureMgr::get()->addFeature(MFT_RTLighting, new DeferredLightFeature);
    struct Case
    {
        const char* name;
        // Copied to the bin manager's lightmapsInLightBuffer before each shader is generated.
        bool inLightBuffer;
        // The one baked-light feature of the row, inserted beside MFT_RTLighting.
        const MaterialFeatureType* baked;
        const char* line;
    };
    // The rows come in pairs. When the light buffer does not hold the baked light, the two are
    // added; when it does, d_lightcolor is used by itself, since adding the baked value again
    // would count it twice.
    const Case cases[] = {
        {"deferredLightMap", false, &MFT_LightMap,
         "   OUT.col = tex2D(lightMap, IN.texCoord2) + float4(d_lightcolor.rgb, 0.0);\r\n"},
        {"deferredLightMapBuffered", true, &MFT_LightMap, "   OUT.col = float4(d_lightcolor, 1.0);\r\n"},
        {"deferredToneMap", false, &MFT_ToneMap, "   toneMapColor.rgb += d_lightcolor.rgb;\r\n"},
        {"deferredToneMapBuffered", true, &MFT_ToneMap, "   toneMapColor.rgb = d_lightcolor;\r\n"},
        {"deferredVertLit", false, &MFT_VertLit,
         "   OUT.col = float4(d_lightcolor.rgb + IN.vertColor.rgb, 1.0);\r\n"},
        {"deferredVertLitBuffered", true, &MFT_VertLit, "   OUT.col = float4(d_lightcolor.rgb, 1.0);\r\n"},
    };
    for (const Case& c : cases)
    {
        // Each row makes its own manager, with the flag and the name set before it joins the
        // simulation, so it is complete by the time the generator can look it up.
        auto* bin = new AdvancedLightBinManager;
        bin->lightmapsInLightBuffer = c.inLightBuffer;
        ASSERT_TRUE(bin->assignName("AL_LightBinMgr"));
        ASSERT_TRUE(bin->addToSim());
        MaterialFeatureData data;
        data.features.insert(MFT_VertTransform);
        data.features.insert(MFT_RTLighting);
        data.features.insert(*c.baked);
        data.materialFeatures = data.features;
        // One format with both a second texture coordinate and a colour serves all the rows: the
        // light and tone maps read the former, vertex lighting the latter.
        GFXVertexLayout layout = layoutWith(kFull | kColor);
        const GeneratedTexts texts = generateTexts(data, &layout, c.name);
        // Removed before the assertion below, which would otherwise leave the test with the
        // manager still registered. It also frees the name for the next row.
        bin->deleteObject();
        ASSERT_TRUE(texts.generated) << c.name;
        EXPECT_NE(texts.pixel.find(c.line), std::string::npos) << c.name << "\n" << texts.pixel;
    }
    // Confirms that the last row left no manager behind, as one would change the lighting code
    // generated by later tests.
    EXPECT_EQ(AdvancedLightBinManager::find(), nullptr);
}

// A missing input is not handled alike by all features. The tone map writes zeros when there is no
// second coordinate, as toneMapWithoutSecondUV shows, while the overlay and light maps have no
// such fallback and must make the generation fail.
TEST_F(ShaderGenPixelFeaturesTest, MissingVertexInputsRefuseTheShader)
{
    init("shadergen:");
    struct Case
    {
        const char* name;
        const MaterialFeatureType* kind;
        unsigned layout;
        // The display name as it appears in the error, the same text that
        // EveryKindOfTheBackEndHasItsFeature expects from displayName.
        const char* feature;
    };
    // Features whose vertex code copies an input the format does not have.
    const Case cases[] = {
        {"overlayWithoutUV2", &MFT_OverlayMap, kNormal, "Overlay Texture"},
        {"lightMapWithoutUV2", &MFT_LightMap, kNormal, "Lightmap"},
    };
    for (const Case& c : cases)
    {
        MaterialFeatureData data;
        data.features.insert(MFT_VertTransform);
        data.features.insert(*c.kind);
        GFXVertexLayout layout = layoutWith(c.layout);
        // Must exist before generateTexts runs to catch its error. A new capture for each row
        // keeps an earlier row's message from satisfying this one.
        test::LogCapture log;
        const GeneratedTexts texts = generateTexts(data, &layout, c.name);
        EXPECT_FALSE(texts.generated) << c.name;
        // Holds the whole message, quotes and full stop included, so a change to the wording in
        // the generator has to be made here too.
        const std::string expected = std::string("ShaderGen::generateShader() - the feature \"") + c.feature +
                                     "\" needs a value this shader does not have.";
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, expected.c_str())) << c.name << test::joined(log);
    }
}

// Guards the registration table: a kind with no feature, or one registered under the wrong kind,
// shows up here by name rather than as a missing line in some generated shader.
TEST_F(ShaderGenPixelFeaturesTest, EveryKindOfTheBackEndHasItsFeature)
{
    init("shadergen:");
    struct Case
    {
        const MaterialFeatureType* kind;
        const char* name;
        // Compared with blendOp, the feature's own answer on how its result combines with the
        // colour so far.
        ShaderFeature::Blend blend;
    };
    const Case cases[] = {
        {&MFT_RTLighting, "RT Lighting", ShaderFeature::None},
        {&MFT_TexAnim, "Texture Animation", ShaderFeature::None},
        {&MFT_DiffuseMap, "Base Texture", ShaderFeature::LerpAlpha},
        {&MFT_OverlayMap, "Overlay Texture", ShaderFeature::LerpAlpha},
        {&MFT_DiffuseColor, "Diffuse Color", ShaderFeature::None},
        {&MFT_DiffuseVertColor, "Diffuse Vertex Color", ShaderFeature::None},
        {&MFT_AlphaTest, "Alpha Test", ShaderFeature::None},
        {&MFT_GlowMask, "Glow Mask", ShaderFeature::None},
        {&MFT_LightMap, "Lightmap", ShaderFeature::LerpAlpha},
        {&MFT_ToneMap, "Tonemap", ShaderFeature::LerpAlpha},
        {&MFT_VertLit, "Vert Lit", ShaderFeature::None},
        {&MFT_Parallax, "Parallax", ShaderFeature::Add},
        {&MFT_NormalMap, "Bumpmap", ShaderFeature::LerpAlpha},
        {&MFT_DetailMap, "Detail", ShaderFeature::Mul},
        {&MFT_CubeMap, "Reflect Cube", ShaderFeature::Add},
        {&MFT_PixSpecular, "Pixel Specular", ShaderFeature::Add},
        {&MFT_Visibility, "Visibility", ShaderFeature::None},
        {&MFT_Fog, "Fog", ShaderFeature::LerpAlpha},
        {&MFT_SpecularMap, "Specular Map", ShaderFeature::Add},
        {&MFT_AccuMap, "Accu Texture", ShaderFeature::LerpAlpha},
        {&MFT_NormalsOut, "NormalsOut", ShaderFeature::LerpAlpha},
        {&MFT_DepthOut, "Depth (Out)", ShaderFeature::None},
        {&MFT_EyeSpaceDepthOut, "Eye Space Depth (Out)", ShaderFeature::None},
        {&MFT_HDROut, "HDR Output", ShaderFeature::None},
    };
    for (const Case& c : cases)
    {
        ShaderFeature* feature = ShaderGenFeatureMgr::get()->getByType(*c.kind);
        // An assertion rather than an expectation, because the next lines call through the
        // pointer.
        ASSERT_NE(feature, nullptr) << c.name;
        EXPECT_EQ(feature->displayName(), String(c.name));
        EXPECT_EQ(feature->blendOp(), c.blend) << c.name;
    }
    ShaderGenFeatureMgr* features = ShaderGenFeatureMgr::get();
    // The two depths live in different places: the plain one is computed in the vertex shader and
    // arrives as an input, the eye-space one is a local variable of the pixel shader. The names
    // match those in the alphaTest20Depth and eyeDepth rows.
    EXPECT_STREQ(features->getByType(MFT_DepthOut)->outputVarName(), "IN.depth");
    EXPECT_STREQ(features->getByType(MFT_EyeSpaceDepthOut)->outputVarName(), "eyeSpaceDepth");
    // Holds nothing but the flag, to show that this alone redirects the output.
    MaterialFeatureData mrt;
    mrt.features.insert(MFT_LightbufferMRT);
    for (const MaterialFeatureType* kind : {&MFT_LightMap, &MFT_ToneMap, &MFT_VertLit})
    {
        // The declared target has to agree with the emitted code: these features write OUT.col1
        // when the flag is set, as lightMapMrt and vertLitMrt check. With empty feature data they
        // fall back to the default target.
        EXPECT_EQ(features->getByType(*kind)->outputTargets(mrt), ShaderFeature::RenderTarget1);
        EXPECT_EQ(features->getByType(*kind)->outputTargets(MaterialFeatureData()),
                  ShaderFeature::DefaultTarget);
    }
}
