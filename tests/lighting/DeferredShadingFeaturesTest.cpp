// The deferred shader features: their code inside generated shaders for
// the pass kinds that change it, the resource counts, the screen
// coordinate they read the light buffer at (on OpenGL), and registration.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/D3D9/d3d9OnGLTest.h"
#include "lighting/advanced/advancedLightBufferConditioner.h"
#include "lighting/advanced/deferredShadingFeaturesHLSL.h"
#include "materials/materialFeatureTypes.h"
#include "materials/namedTexTarget.h"
#include "shadergen/shaderGenFixture.h"
#include "shim/d3dx9/d3dx9.h"
#include "support/testPaths.h"

namespace
{
// One pass to generate and the text to search for in its pixel shader. Entries are plain
// substrings matched anywhere, so neither their order nor their number of occurrences is checked.
struct DeferredPassCase
{
    const char* name;
    std::vector<const MaterialFeatureType*> kinds;
    std::vector<const char*> pixelHas;
    std::vector<const char*> pixelLacks;
};

// Must match the generated line exactly, including the three-space indent and the CRLF ending.
// Several cases share it, so a change in the emitted text is followed up in this one place.
const char kUnpack[] =
    "   lightinfoUncondition(tex2D(lightInfoBuffer, uvScene), d_lightcolor, d_NL_Att, d_specular);\r\n";
// The plain multiplication of the colour by the light. It is expected in some cases and ruled out
// in others, where the light is applied in another form or not by this feature.
const char kLightMul[] = "   OUT.col *= float4(d_lightcolor, 1.0);\r\n";

class DeferredFeaturesTest : public test::ShaderGenFixture
{
protected:
    DeferredFeaturesTest() : lightBuffer(GFXFormatR16G16B16A16F)
    {
        init("shadergen:");
        // The features reach the light buffer through this named target, and its conditioner
        // supplies the unpacking call. Both are in place before any shader is generated.
        EXPECT_TRUE(lightInfo.registerName("lightinfo"));
        lightInfo.setConditioner(&lightBuffer);
        registerDeferredFeatures(GFXFormatR8G8B8A8, GFXFormatR16G16B16A16F);
        // A first writer of the colour, so that the lighting multiplies it.
        ShaderGenFeatureMgr::get()->addFeature(MFT_DiffuseColor, new test::ColorOutFeatureHLSL);
    }
    ~DeferredFeaturesTest() override
    {
        // The fixture undoes its setup while the base class is still alive. This also runs after
        // the test that has already unregistered the features, so a second removal must do no
        // harm.
        unregisterDeferredFeatures();
        lightInfo.setConditioner(nullptr);
    }

    // Generates the shader texts for the given kinds on top of a fixed base. The vertex transform
    // and the diffuse colour are in each pass, so there is a position to hand on and a colour for
    // the lighting to multiply.
    GeneratedTexts generate(const std::vector<const MaterialFeatureType*>& kinds, const char* name)
    {
        MaterialFeatureData data;
        data.features.insert(MFT_VertTransform);
        data.features.insert(MFT_DiffuseColor);
        for (const MaterialFeatureType* kind : kinds)
            data.features.insert(*kind);
        // The material's own feature set is made equal to that of the pass, so nothing differs
        // between the two and the kinds in the case alone decide the outcome.
        data.materialFeatures = data.features;
        GFXVertexLayout layout;
        layout.addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
        layout.addElement(GFXSemantic::NORMAL, GFXDeclType_Float3);
        layout.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2);
        // A second texture coordinate set, with index 1, next to the first one with index 0.
        layout.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2, 1);
        return generateTexts(data, &layout, name);
    }

    AdvancedLightBufferConditioner lightBuffer;
    NamedTexTarget lightInfo;
};
} // namespace

TEST_F(DeferredFeaturesTest, PixelCodeByPassKinds)
{
    // Lightmap, tone map and vertex lighting keep the unpacking but drop the multiplication.
    // Sub-surface replaces the multiplication by one with its own term added. Interlacing reads
    // the light buffer a second time, one target row further on, and averages both samples. With
    // forward shading none of the deferred code may appear. The first case lists the whole
    // coordinate calculation, which the others do not repeat.
    const DeferredPassCase cases[] = {
        {"dfPlain",
         {&MFT_RTLighting},
         {"   float2 uvScene = IN.screenspacePos.xy / IN.screenspacePos.w;\r\n",
          "   uvScene = ( uvScene + 1.0 ) / 2.0;\r\n", "   uvScene.y = 1.0 - uvScene.y;\r\n",
          "   uvScene = ( uvScene * rtParamslightInfoBuffer.zw ) + rtParamslightInfoBuffer.xy;\r\n",
          "   float3 d_lightcolor;\r\n", "   float d_NL_Att;\r\n", "   float d_specular;\r\n", kUnpack,
          kLightMul},
         {"id_lightcolor"}},
        {"dfSubSurface",
         {&MFT_RTLighting, &MFT_SubSurface},
         {kUnpack,
          "   float subLamb = smoothstep(-subSurfaceParams.a, 1.0, d_NL_Att) - smoothstep(0.0, 1.0, "
          "d_NL_Att);\r\n",
          "   subLamb = max(0.0, subLamb);\r\n",
          "   OUT.col *= float4(d_lightcolor + (subLamb * subSurfaceParams.rgb), 1.0);\r\n"},
         {kLightMul}},
        {"dfLightMap", {&MFT_RTLighting, &MFT_LightMap}, {kUnpack}, {kLightMul}},
        {"dfToneMap", {&MFT_RTLighting, &MFT_ToneMap}, {kUnpack}, {kLightMul}},
        {"dfVertLit", {&MFT_RTLighting, &MFT_VertLit}, {kUnpack}, {kLightMul}},
        {"dfInterlaced",
         {&MFT_RTLighting, &MFT_InterlacedPrePass},
         {kUnpack, "   float id_NL_Att, id_specular;\r\n   float3 id_lightcolor;\r\n",
          "   lightinfoUncondition(tex2D(lightInfoBuffer, uvScene + float2(0.0, oneOverTargetSize.y)), "
          "id_lightcolor, id_NL_Att, id_specular);\r\n",
          "   d_lightcolor = lerp(d_lightcolor, id_lightcolor, 0.5);\r\n",
          "   d_NL_Att = lerp(d_NL_Att, id_NL_Att, 0.5);\r\n",
          "   d_specular = lerp(d_specular, id_specular, 0.5);\r\n", kLightMul},
         {}},
        {"dfSpecular",
         {&MFT_RTLighting, &MFT_PixSpecular},
         {kUnpack,
          "   float specular = pow( abs(d_specular), max((specularPower / AL_ConstantSpecularPower),1.0f)) * "
          "specularStrength;\r\n",
          "   OUT.col += float4( specularColor.rgb, 0 ) * specular;\r\n"},
         {}},
        {"dfGloss",
         {&MFT_RTLighting, &MFT_PixSpecular, &MFT_GlossMap},
         {"   float specularPower = specularColor.a * 255;\r\n"},
         {}},
        {"dfPrePassBump",
         {&MFT_EyeSpaceDepthOut, &MFT_PrePassConditioner, &MFT_NormalMap},
         {"   half3 gbNormal = (half3)mul( bumpNormal.xyz, IN.viewToTangent );\r\n",
          "float4(normalize(gbNormal), "},
         {}},
        {"dfSpecularMask",
         {&MFT_RTLighting, &MFT_NormalMap, &MFT_PixSpecular},
         {"   float4 bumpSample = tex2D(bumpMap, IN.texCoord);\r\n",
          "   OUT.col += float4( specularColor.rgb, 0 ) * specular * bumpSample.a;\r\n"},
         {}},
        {"dfForward",
         {&MFT_RTLighting, &MFT_SubSurface, &MFT_MinnaertShading, &MFT_ForwardShading},
         {},
         {"lightinfoUncondition(", "subLamb", "float Minnaert", "screenspacePos"}},
    };
    for (const DeferredPassCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case name also names the shader, so each case has its own and a failure can be
        // traced to it.
        const GeneratedTexts texts = generate(c.kinds, c.name);
        ASSERT_TRUE(texts.generated);
        for (const char* line : c.pixelHas)
            EXPECT_NE(texts.pixel.find(line), std::string::npos) << line << "\n" << texts.pixel;
        for (const char* text : c.pixelLacks)
            EXPECT_EQ(texts.pixel.find(text), std::string::npos) << text << "\n" << texts.pixel;
    }
    // The vertex shader passes the clip-space position on.
    const GeneratedTexts plain = generate({&MFT_RTLighting}, "dfPlainVertex");
    EXPECT_NE(plain.vertex.find("   OUT.screenspacePos = OUT.hpos;\r\n"), std::string::npos) << plain.vertex;
}

TEST_F(DeferredFeaturesTest, WithoutALightBufferTheColourStaysUnlit)
{
    // Without the conditioner there is no unpacking call, so the light variables do not exist.
    // Sub-surface and specular build on them and have to leave their code out too, or the shader
    // would use undeclared names.
    lightInfo.setConditioner(nullptr);
    const GeneratedTexts texts =
        generate({&MFT_RTLighting, &MFT_SubSurface, &MFT_PixSpecular}, "dfNoLightInfo");
    ASSERT_TRUE(texts.generated);
    // The bare word "specular" also rules out longer names that contain it, such as d_specular and
    // specularStrength.
    for (const char* text : {"lightinfoUncondition", "d_lightcolor", "subLamb", "specular"})
        EXPECT_EQ(texts.pixel.find(text), std::string::npos) << text << "\n" << texts.pixel;
}

TEST_F(DeferredFeaturesTest, ResourceCounts)
{
    // The feature that is asked, the kinds in its pass, and the textures and texture registers it
    // should claim. The pass need not contain the kind that is asked about.
    struct CountCase
    {
        const MaterialFeatureType* kind;
        std::vector<const MaterialFeatureType*> pass;
        std::int32_t textures, registers;
    };
    // The same feature appears with several passes because its counts depend on its neighbours.
    // Real-time lighting claims one texture and one register when deferred. With forward shading
    // it claims no texture and two registers, which drop to one beside a normal map and to none
    // beside a lightmap.
    const CountCase cases[] = {
        {&MFT_RTLighting, {&MFT_RTLighting}, 1, 1},
        {&MFT_RTLighting, {&MFT_ForwardShading}, 0, 2},
        {&MFT_RTLighting, {&MFT_ForwardShading, &MFT_NormalMap}, 0, 1},
        {&MFT_RTLighting, {&MFT_ForwardShading, &MFT_LightMap}, 0, 0},
        {&MFT_NormalMap, {&MFT_RTLighting, &MFT_NormalMap, &MFT_SpecularMap}, 0, 0},
        {&MFT_NormalMap,
         {&MFT_RTLighting, &MFT_PrePassConditioner, &MFT_DetailNormalMap, &MFT_DetailMap},
         2,
         1},
        {&MFT_NormalMap, {&MFT_RTLighting, &MFT_PrePassConditioner, &MFT_DetailNormalMap}, 2, 2},
        {&MFT_NormalMap, {&MFT_RTLighting, &MFT_NormalMap}, 1, 1},
        {&MFT_PixSpecular, {&MFT_RTLighting, &MFT_PixSpecular}, 0, 0},
        {&MFT_MinnaertShading, {&MFT_RTLighting}, 1, 1},
        {&MFT_MinnaertShading, {&MFT_RTLighting, &MFT_ForwardShading}, 0, 0},
        {&MFT_SubSurface, {&MFT_RTLighting}, 0, 0},
    };
    for (const CountCase& c : cases)
    {
        // The position in the table is added because several cases share a kind and the name alone
        // would not tell them apart.
        SCOPED_TRACE(std::string(c.kind->getName().c_str()) + " " + std::to_string(&c - cases));
        MaterialFeatureData data;
        for (const MaterialFeatureType* kind : c.pass)
            data.features.insert(*kind);
        data.materialFeatures = data.features;
        ShaderFeature* feature = ShaderGenFeatureMgr::get()->getByType(*c.kind);
        ASSERT_NE(feature, nullptr);
        // The feature is asked directly and no shader is generated, so the counts follow from the
        // feature data alone.
        const ShaderFeature::Resources counts = feature->resourceCounts(data);
        EXPECT_EQ(counts.numTex, c.textures);
        EXPECT_EQ(counts.numTexReg, c.registers);
    }
}

TEST_F(DeferredFeaturesTest, RegistrationAndRemoval)
{
    // The fixture registered the features before this target existed. Registering again with the
    // target in place is what lets the conditioner attach to it.
    NamedTexTarget prePass;
    ASSERT_TRUE(prePass.registerName("prepass"));
    // The two formats are swapped in kind from the fixture's, so the check of the buffer format
    // below proves that the new conditioner is in use and that it takes the first argument.
    registerDeferredFeatures(GFXFormatR16G16B16A16, GFXFormatR8G8B8A8);
    ShaderGenFeatureMgr* features = ShaderGenFeatureMgr::get();
    const std::pair<const MaterialFeatureType*, const char*> kinds[] = {
        {&MFT_PrePassConditioner, "GBuffer Conditioner"},
        {&MFT_RTLighting, "Deferred RT Lighting"},
        {&MFT_NormalMap, "Bumpmap [Deferred]"},
        {&MFT_PixSpecular, "Pixel Specular [Deferred]"},
        {&MFT_MinnaertShading, "Minnaert Shading [Deferred]"},
        {&MFT_SubSurface, "Sub-Surface Approximation [Deferred]"},
    };
    for (const auto& [kind, name] : kinds)
    {
        ASSERT_NE(features->getByType(*kind), nullptr) << name;
        EXPECT_EQ(features->getByType(*kind)->displayName(), name);
    }
    // The target and the feature manager must refer to one and the same object. Removal therefore
    // has to clear the target too, or it would keep a pointer to a conditioner that is gone.
    EXPECT_EQ(prePass.getConditioner(), features->getByType(MFT_PrePassConditioner));
    EXPECT_EQ(prePass.getConditioner()->getBufferFormat(), GFXFormatR16G16B16A16);

    unregisterDeferredFeatures();
    for (const auto& [kind, name] : kinds)
        EXPECT_EQ(features->getByType(*kind), nullptr) << name;
    EXPECT_EQ(prePass.getConditioner(), nullptr);
}

namespace
{
using UvSceneGLTest = test::D3D9OnGLTest;
} // namespace

TEST_F(UvSceneGLTest, ClipPositionsMapToTheTargetCorners)
{
    // The four lines the lighting emits, with rtParams (0, 0, 1, 1).
    const std::pair<const char*, ColorI> cases[] = {
        {"float4(-2.0, 2.0, 0.5, 2.0)", ColorI(0, 0, 0)},
        {"float4(0.0, 0.0, 0.5, 1.0)", ColorI(128, 128, 0)},
    };
    for (const auto& [position, expected] : cases)
    {
        SCOPED_TRACE(position);
        // The position is a constant in the shader and does not come from the vertices, so the
        // whole quad gets one colour and a single pixel is enough to read the result.
        const std::string source = std::string("float4 main(float2 uv : TEXCOORD0) : COLOR0\r\n{\r\n"
                                               "   float4 screenspacePos = ") +
                                   position +
                                   ";\r\n   float4 rtParamslightInfoBuffer = float4(0, 0, 1, 1);\r\n"
                                   "   float2 uvScene = screenspacePos.xy / screenspacePos.w;\r\n"
                                   "   uvScene = ( uvScene + 1.0 ) / 2.0;\r\n"
                                   "   uvScene.y = 1.0 - uvScene.y;\r\n"
                                   "   uvScene = ( uvScene * rtParamslightInfoBuffer.zw ) + "
                                   "rtParamslightInfoBuffer.xy;\r\n"
                                   "   return float4(uvScene, 0, 1);\r\n}\r\n";
        IDirect3DPixelShader9* shader = pixelShader(source.c_str());
        beginPlainDrawing();
        api()->SetPixelShader(shader);
        drawWholeQuad();
        // The shader is unbound before the read-back, so the device does not keep it set when the
        // next case starts.
        api()->SetPixelShader(nullptr);
        std::unique_ptr<GBitmap> bitmap = readBack();
        ASSERT_TRUE(bitmap);
        ColorI pixel;
        ASSERT_TRUE(bitmap->getPixel(5, 5, pixel));
        // Allows one step of difference, because 127.5 may be rounded either way when it is stored
        // in eight bits.
        EXPECT_NEAR(pixel.red, expected.red, 1);
        EXPECT_NEAR(pixel.green, expected.green, 1);
    }
}

TEST_F(DeferredFeaturesTest, GeneratedPassesCompile)
{
    // Read in binary mode so that the line endings reach the compiler as they are in the file.
    std::ifstream in(std::string(test::dataFolder()) + "/shadergen/shaders/common/lighting.hlsl",
                     std::ios::binary);
    const std::string lighting((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened also gives an empty string, so this reports the missing file
    // before it turns into puzzling compile errors.
    ASSERT_FALSE(lighting.empty());
    // The generated text calls lightinfoUncondition, while the conditioner's function has a name
    // of its own. The macro below maps one to the other. This string must stay alive until the
    // compile call, which gets a pointer into it.
    const std::string method = lightBuffer.getShaderMethodName(ConditionerFeature::UnconditionMethod).c_str();
    const std::vector<const MaterialFeatureType*> passes[] = {
        {&MFT_RTLighting},
        {&MFT_RTLighting, &MFT_SubSurface, &MFT_PixSpecular},
        {&MFT_RTLighting, &MFT_InterlacedPrePass, &MFT_PixSpecular, &MFT_GlossMap},
    };
    for (const auto& kinds : passes)
    {
        SCOPED_TRACE(&kinds - passes);
        const GeneratedTexts texts = generate(kinds, ("dfCompile" + std::to_string(&kinds - passes)).c_str());
        ASSERT_TRUE(texts.generated);
        std::string source = texts.pixel;
        const std::string include = "#include \"shaders/common/lighting.hlsl\"";
        const std::size_t at = source.find(include);
        ASSERT_NE(at, std::string::npos);
        // The compiler is called without an include handler, so the text of the file is put in
        // place of the include line. The assertion before it guards against a position of npos.
        source.replace(at, include.size(), lighting);
        // The list ends with a pair of null pointers, which is how the compiler finds its end. The
        // shader model value of 30 goes with the ps_3_0 profile requested below.
        const D3DXMACRO macros[] = {
            {"QUENOR_SM", "30"}, {"lightinfoUncondition", method.c_str()}, {nullptr, nullptr}};
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        const HRESULT hr = D3DXCompileShader(source.c_str(), static_cast<UINT>(source.size()), macros,
                                             nullptr, "main", "ps_3_0", 0, &code, &errors, nullptr);
        // The error buffer can be null, above all on success, so it is checked before its text is
        // read. The full source is printed as well, because the errors refer to lines of the
        // assembled text.
        EXPECT_EQ(hr, S_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "") << source;
        // The caller owns both buffers. Each is released only if it was created, since a failed
        // compile may leave no code and a successful one no messages.
        if (code)
            code->Release();
        if (errors)
            errors->Release();
    }
}
