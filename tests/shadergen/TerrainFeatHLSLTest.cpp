// The terrain features generate the pairs under tests/data/terrain
// (QUENOR_REGENERATE_GOLDEN=1 rewrites them; read every diff by hand); each
// pair compiles and draws on the Direct3D 9 device over OpenGL. Resource
// counts and registration need no device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "gfx/D3D9/d3d9OnGLTest.h"
#include "gfx/D3D9/gfxD3D9Shader.h"
#include "gfx/D3D9/gfxD3DXLoader.h"
#include "lighting/advanced/gBufferConditionerHLSL.h"
#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "shaderGenTestSupport.h"
#include "shadergen/featureMgr.h"
#include "shadergen/hlsl/shaderGenHLSL.h"
#include "shadergen/hlsl/terrFeatureHLSL.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderGen.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/testPaths.h"
#include "terrain/terrFeatureTypes.h"

namespace
{
// Holds the expected shader pairs and also the terrain.hlsl include that they need to compile.
const std::filesystem::path kTerrainGoldenFolder = std::filesystem::path(test::dataFolder()) / "terrain";

std::string terrainReadText(const std::filesystem::path& path)
{
    // Binary mode keeps the line endings as they are, so they take part in comparisons. A file
    // that cannot be opened reads as an empty string, which makes a missing golden file fail its
    // comparison.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The terrain cell's vertex: position, normal, the height step along x.
GFXVertexLayout terrainLayout()
{
    // The elements add up to 3 + 3 + 1 + 1 = 8 floats, or 32 bytes, which is the vertex size
    // drawCellQuad builds by hand. A change here must be made there too.
    GFXVertexLayout layout;
    layout.addElement(String("POSITION").intern(), GFXDeclType_Float3, 0);
    layout.addElement(String("NORMAL").intern(), GFXDeclType_Float3, 0);
    layout.addElement(String("TangentZ").intern(), GFXDeclType_Float, 0);
    layout.addElement(String("Empty").intern(), GFXDeclType_Float, 1);
    return layout;
}

struct TerrainEntry
{
    const MaterialFeatureType* kind;
    // The layer the feature belongs to, or -1 for one that applies to the whole pass.
    std::int32_t index;
};

/// Three layers: 0 with parallax and a DXT5 normal map, 1 side-projected,
/// 2 plain.
const std::vector<TerrainEntry> kThreeLayers = {
    {&MFT_TerrainDetailMap, 0},   {&MFT_TerrainNormalMap, 0}, {&MFT_IsDXTnm, 0},
    {&MFT_TerrainParallaxMap, 0}, {&MFT_TerrainDetailMap, 1}, {&MFT_TerrainSideProject, 1},
    {&MFT_TerrainDetailMap, 2},
};

struct TerrainCase
{
    // Also the base name of the golden pair: "terrainDiffuse" is compared with
    // terrainDiffuse_V.hlsl and terrainDiffuse_P.hlsl.
    const char* name;
    std::vector<TerrainEntry> passFeatures;
    std::vector<TerrainEntry> layers;
    // Tells shaderFor to register the G-buffer conditioner, so it must be set when passFeatures
    // lists MFT_PrePassConditioner.
    bool prePass = false;
};

// Other tests pick cases by position, 0 for the diffuse pass and 1 for the pre-pass, so new cases
// belong at the end.
const std::vector<TerrainCase>& terrainCases()
{
    static const std::vector<TerrainCase> cases = {
        {"terrainDiffuse",
         {{&MFT_VertTransform, -1}, {&MFT_TerrainBaseMap, -1}, {&MFT_RTLighting, -1}, {&MFT_HDROut, -1}},
         kThreeLayers},
        {"terrainPrePass",
         {{&MFT_VertTransform, -1},
          {&MFT_TerrainBaseMap, -1},
          {&MFT_EyeSpaceDepthOut, -1},
          {&MFT_PrePassConditioner, -1}},
         kThreeLayers,
         true},
        {"terrainLightMapAdditive",
         {{&MFT_VertTransform, -1},
          {&MFT_TerrainBaseMap, -1},
          {&MFT_RTLighting, -1},
          {&MFT_HDROut, -1},
          {&MFT_Fog, -1},
          {&MFT_ForwardShading, -1},
          {&MFT_TerrainLightMap, -1},
          {&MFT_TerrainAdditive, -1}},
         {{&MFT_TerrainDetailMap, 0}, {&MFT_TerrainMacroMap, 0}}},
    };
    return cases;
}

MaterialFeatureData terrainData(const TerrainCase& c)
{
    MaterialFeatureData data;
    // Pass features go in first, then the layers with their indices. For terrainDiffuse that makes
    // 4 + 7 = 11 insertions.
    for (const auto& list : {c.passFeatures, c.layers})
        for (const TerrainEntry& entry : list)
            data.features.insert(*entry.kind, entry.index);
    return data;
}

std::size_t countOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    // The search moves on by one character, so overlapping matches count as well: "aa" is found
    // twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Gives a test a real Direct3D 9 device, a mounted folder with the shader includes, and a
// generator that knows the terrain features. The generator depends on the manager, the manager's
// features on registration during init, and compiling on the device and D3DX, so set-up and
// tear-down keep a fixed order.
class TerrainFeatHLSLTest : public test::D3D9OnGLTest
{
protected:
    TerrainFeatHLSLTest() : mFolder("terrfeat") {}

    void SetUp() override
    {
        test::D3D9OnGLTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be checked for here before the device is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        D3DXLoader::loadD3DX();
        const std::filesystem::path common =
            std::filesystem::path(test::dataFolder()) / "shadergen" / "shaders" / "common";
        // Generated shaders include these files by their "shaders/common/" paths, so the texts are
        // copied to the same places in the mounted folder.
        for (const char* include : {"quenor.hlsl", "lighting.hlsl"})
            mFolder.write(std::string("shaders/common/") + include, terrainReadText(common / include));
        mFolder.write(
            "shaders/common/terrain/terrain.hlsl",
            terrainReadText(kTerrainGoldenFolder / "shaders" / "common" / "terrain" / "terrain.hlsl"));
        // Must be set before initShaderGen, which reads the cache path from it.
        Con::setVariableText("$shaderGen::cachePath", "shadergen:");
        ShaderGenFeatureMgr::create();
        mGenerator = std::make_unique<ShaderGen>();
        ShaderGenHLSL::registerWith(mGenerator.get());
        // Subscribed before initShaderGen because the features are registered through this signal
        // during initialisation; a later subscriber would miss it.
        mGenerator->getFeatureInitSignal().subscribe(
            ShaderGen::FeatureInitSignal::DelegateSig(&registerTerrainFeatures), 0.5f);
        mGenerator->initShaderGen();
    }

    void TearDown() override
    {
        // The references held here are dropped first, while the generator and the device still
        // exist. The generator then goes before the feature manager it draws on.
        mShaders.clear();
        mGenerator.reset();
        ShaderGenFeatureMgr::destroy();
        LangElement::deleteAllElements();
        // Console variables are global, so the path is cleared to keep it from reaching later
        // tests.
        Con::setVariableText("$shaderGen::cachePath", "");
        D3DXLoader::unloadD3DX();
        test::D3D9OnGLTest::TearDown();
    }

    // Returns null after recording a failure, so callers must check the result before using it.
    GFXShader* shaderFor(const TerrainCase& c, float pixelShaderVersion, const char* macro = nullptr)
    {
        // Registration follows the case, whatever ran before. In the golden test the pre-pass case
        // adds the conditioner and the light map case after it takes it away again.
        if (c.prePass)
            ShaderGenFeatureMgr::get()->addFeature(MFT_PrePassConditioner,
                                                   new GBufferConditionerHLSL(GFXFormatR8G8B8A8));
        else
            ShaderGenFeatureMgr::get()->removeFeature(MFT_PrePassConditioner);
        // Set before the request because the generated text depends on it: version 3.0 gets a
        // branch around each detail layer and 2.0 gets none.
        mDevice->setPixelShaderVersion(pixelShaderVersion);
        GFXVertexLayout layout = terrainLayout();
        test::LogCapture log;
        Vector<ShaderMacro> macros;
        if (macro)
            macros.push_back({String(macro), String()});
        GFXShader* shader = mGenerator->getShader(terrainData(c), &layout, &macros, {});
        EXPECT_NE(shader, nullptr) << c.name << test::joined(log);
        // The strong reference keeps the returned raw pointer valid until TearDown clears the
        // list.
        if (shader)
            mShaders.push_back(shader);
        return shader;
    }

    // Finds the generated file through the shader's description, which names the vertex file. From
    // "shadergen:/1a2b_V.hlsl" it keeps "shadergen:/1a2b", so the stage "_P" reads
    // "shadergen:/1a2b_P.hlsl".
    static std::string cachedStage(GFXShader* shader, const char* stage)
    {
        const std::string description = shader->getDescription().c_str();
        const std::size_t start = description.find("shadergen:/");
        const std::size_t end = description.find("_V.hlsl", start);
        return test::readVolumeFile(description.substr(start, end - start) + stage + ".hlsl");
    }

    /// Two triangles of cell vertices through the shader.
    HRESULT drawCellQuad(GFXD3D9Shader* shader)
    {
        constexpr std::uint8_t kFloat1 = 0, kFloat3 = 2;
        // Offsets 0, 12, 24 and 28 match the eight floats of a vertex. The two single floats at
        // the end are bound as texture coordinates 0 and 1, and the 0xFF entry closes the list.
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, kFloat3, 0, D3DDECLUSAGE_POSITION, 0},
                                              {0, 12, kFloat3, 0, D3DDECLUSAGE_NORMAL, 0},
                                              {0, 24, kFloat1, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                              {0, 28, kFloat1, 0, D3DDECLUSAGE_TEXCOORD, 1},
                                              {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}};
        IDirect3DVertexDeclaration9* declaration = nullptr;
        EXPECT_EQ(api()->CreateVertexDeclaration(elements, &declaration), S_OK);
        hold(declaration);
        // Three corners at z = 0 with their normals along +z; the last two floats of each vertex
        // are zero.
        const float vertices[3][8] = {
            {-1, -1, 0, 0, 0, 1, 0, 0}, {1, -1, 0, 0, 0, 1, 0, 0}, {-1, 1, 0, 0, 0, 1, 0, 0}};
        IDirect3DVertexBuffer9* buffer = nullptr;
        EXPECT_EQ(api()->CreateVertexBuffer(sizeof vertices, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer,
                                            nullptr),
                  S_OK);
        hold(buffer);
        void* bytes = nullptr;
        buffer->Lock(0, sizeof vertices, &bytes, 0);
        std::memcpy(bytes, vertices, sizeof vertices);
        buffer->Unlock();
        api()->SetVertexDeclaration(declaration);
        // The stride is one row of the array, 8 floats or 32 bytes.
        api()->SetStreamSource(0, buffer, 0, sizeof vertices[0]);
        api()->SetVertexShader(shader->getVertexShader());
        api()->SetPixelShader(shader->getPixelShader());
        constexpr D3DPRIMITIVETYPE kTriangleList = 4;
        // A primitive count of 1 uses the three vertices as a single triangle. The result says
        // whether the device accepted the shader pair and vertex format; pixel values are not
        // looked at.
        return api()->DrawPrimitive(kTriangleList, 0, 1);
    }

    // Created by the constructor and destroyed after TearDown, so the includes stay mounted for as
    // long as a shader can be compiled.
    test::MountedFolder mFolder;
    std::unique_ptr<ShaderGen> mGenerator;
    std::vector<StrongRef<GFXShader>> mShaders;
};
} // namespace

TEST_F(TerrainFeatHLSLTest, EveryPairMatchesItsGoldenFilesAndDraws)
{
    // Only the presence of the variable counts: setting it to "0" regenerates as well.
    const bool regenerate = std::getenv("QUENOR_REGENERATE_GOLDEN") != nullptr;
    beginPlainDrawing();
    for (const TerrainCase& c : terrainCases())
    {
        GFXShader* shader = shaderFor(c, 3.0f);
        // shaderFor has already recorded the failure, so the remaining cases still get their turn.
        if (!shader)
            continue;
        for (const char* stage : {"_V", "_P"})
        {
            const std::string generated = cachedStage(shader, stage);
            const std::filesystem::path golden =
                kTerrainGoldenFolder / (std::string(c.name) + stage + ".hlsl");
            // The stream is a temporary that closes at the end of the statement, so the comparison
            // below reads the finished file.
            if (regenerate)
                std::ofstream(golden, std::ios::binary) << generated;
            EXPECT_EQ(generated, terrainReadText(golden)) << golden;
        }
        EXPECT_EQ(drawCellQuad(static_cast<GFXD3D9Shader*>(shader)), S_OK) << c.name;
    }
    readBack();
}

TEST_F(TerrainFeatHLSLTest, LayersShareTheirVariables)
{
    GFXShader* shader = shaderFor(terrainCases()[0], 3.0f);
    ASSERT_NE(shader, nullptr);
    const std::string vertex = cachedStage(shader, "_V");
    const std::string pixel = cachedStage(shader, "_P");
    EXPECT_EQ(countOf(vertex, "float dist ="), 1u);
    EXPECT_EQ(countOf(pixel, "float4 layerSample ="), 1u);
    // The total is declared once and then added to by all three layers. Declaring it per layer
    // would define the same variable again in one shader.
    EXPECT_EQ(countOf(pixel, "float blendTotal ="), 1u);
    EXPECT_EQ(countOf(pixel, "blendTotal +="), 3u);
    EXPECT_EQ(countOf(pixel, "if ( detailBlend"), 3u);
    // Layer 0 parallax through its DXT5 normal map, layer 1 samples twice.
    EXPECT_EQ(countOf(pixel, "parallaxOffsetDxtnm( normalMap0"), 1u);
    // The count is of the text up to the map's name, so it covers both samples whatever
    // coordinates follow.
    EXPECT_EQ(countOf(pixel, "tex2D( detailMap1"), 2u);
    EXPECT_EQ(countOf(vertex, "pow( abs( dot( normalize"), 1u);
}

TEST_F(TerrainFeatHLSLTest, PrePassWritesNoColour)
{
    GFXShader* shader = shaderFor(terrainCases()[1], 3.0f);
    ASSERT_NE(shader, nullptr);
    const std::string pixel = cachedStage(shader, "_P");
    // Colour maps and colour variables must be absent altogether, whereas for the output only the
    // adding form is ruled out, not OUT.col as such.
    for (const char* colour : {"baseColor", "detailColor", "detailMap", "baseTexMap", "OUT.col +="})
        EXPECT_EQ(pixel.find(colour), std::string::npos) << colour;
    // Layer 0 bends the normal through its map, the others towards the
    // surface normal.
    EXPECT_EQ(countOf(pixel, "mul( bumpNormal.xyz"), 1u);
    EXPECT_EQ(countOf(pixel, "gbNormal = lerp( gbNormal, IN.viewToTangent[2]"), 2u);
}

TEST_F(TerrainFeatHLSLTest, PixelShader20HasNoGuard)
{
    GFXShader* shader = shaderFor(terrainCases()[0], 2.0f, "TEST_PIXEL_SHADER_2_0");
    ASSERT_NE(shader, nullptr);
    const std::string pixel = cachedStage(shader, "_P");
    // At version 3.0 the same case has three "if ( detailBlend" branches. Here there are none, yet
    // all three layers must still multiply their colour in.
    EXPECT_EQ(pixel.find("if ("), std::string::npos);
    EXPECT_EQ(countOf(pixel, "detailColor *="), 3u);
}

namespace
{
// Owns the global feature manager for tests without a device. The destructor also runs when a
// fatal assertion leaves the test early, so nothing registered leaks into the next one.
struct TerrainFeaturesScope
{
    TerrainFeaturesScope() { ShaderGenFeatureMgr::create(); }
    ~TerrainFeaturesScope()
    {
        ShaderGenFeatureMgr::destroy();
        LangElement::deleteAllElements();
    }
};
} // namespace

TEST(TerrainFeatHLSL, ResourceCounts)
{
    struct Case
    {
        const char* what;
        const MaterialFeatureType* kind;
        std::int32_t index;
        bool prePass;
        // Textures first, then texture registers, as the two checks at the end of the loop read
        // them.
        ShaderFeature::Resources expected;
    };
    const Case cases[] = {
        {"base", &MFT_TerrainBaseMap, -1, false, {1, 1}},
        {"base pre-pass", &MFT_TerrainBaseMap, -1, true, {0, 1}},
        {"detail 0 with parallax", &MFT_TerrainDetailMap, 0, false, {3, 5}},
        {"detail 1 without", &MFT_TerrainDetailMap, 1, false, {1, 1}},
        {"detail 2 pre-pass", &MFT_TerrainDetailMap, 2, true, {0, 1}},
        {"macro 0", &MFT_TerrainMacroMap, 0, false, {2, 1}},
        {"macro 1 pre-pass", &MFT_TerrainMacroMap, 1, true, {0, 1}},
        {"normal 0 diffuse", &MFT_TerrainNormalMap, 0, false, {0, 0}},
        {"normal 0 pre-pass, parallax", &MFT_TerrainNormalMap, 0, true, {1, 0}},
        {"normal 1 pre-pass", &MFT_TerrainNormalMap, 1, true, {1, 3}},
        {"light map", &MFT_TerrainLightMap, -1, false, {1, 0}},
        {"additive", &MFT_TerrainAdditive, -1, false, {0, 0}},
    };
    TerrainFeaturesScope scope;
    registerTerrainFeatures(Direct3D9);
    for (const Case& c : cases)
    {
        // The set is rebuilt for each row, because the counts depend on what else is present:
        // layer 0 has detail and parallax, layer 1 detail and a normal map.
        MaterialFeatureData data;
        data.features.insert(MFT_TerrainDetailMap, 0);
        data.features.insert(MFT_TerrainParallaxMap, 0);
        data.features.insert(MFT_TerrainDetailMap, 1);
        data.features.insert(MFT_TerrainNormalMap, 1);
        if (c.prePass)
        {
            data.features.insert(MFT_PrePassConditioner);
            // This row expects {1, 3} in a set without parallax, so the feature is taken out for
            // it alone; the other rows keep it.
            if (c.kind == &MFT_TerrainNormalMap && c.index == 1)
                data.features.removeFeature(MFT_TerrainParallaxMap);
        }
        ShaderFeature* feature = ShaderGenFeatureMgr::get()->getByType(*c.kind);
        ASSERT_NE(feature, nullptr) << c.what;
        // The manager hands out one shared object per type, so the layer must be set before the
        // counts are asked for. It is put back to 0 afterwards so that the next row does not
        // inherit it.
        feature->setProcessIndex(c.index);
        const ShaderFeature::Resources counts = feature->resourceCounts(data);
        EXPECT_EQ(counts.numTex, c.expected.numTex) << c.what;
        EXPECT_EQ(counts.numTexReg, c.expected.numTexReg) << c.what;
        feature->setProcessIndex(0);
    }
}

TEST(TerrainFeatHLSL, RegistersOnlyForDirect3D9Kinds)
{
    const MaterialFeatureType* kinds[] = {
        &MFT_TerrainBaseMap,  &MFT_TerrainParallaxMap, &MFT_TerrainDetailMap,   &MFT_TerrainNormalMap,
        &MFT_TerrainMacroMap, &MFT_TerrainLightMap,    &MFT_TerrainSideProject, &MFT_TerrainAdditive};
    for (std::int32_t type = 0; type < GFXAdapterType_Count; ++type)
    {
        // A fresh manager in each round, so that features registered for one adapter type are not
        // counted for the next.
        TerrainFeaturesScope scope;
        registerTerrainFeatures(static_cast<GFXAdapterType>(type));
        const bool expected = type == Direct3D9 || type == Direct3D9_360;
        // The number 8 is the length of the list above. The loop below then checks the types one
        // by one, since a matching total alone would not show which ones were registered.
        EXPECT_EQ(ShaderGenFeatureMgr::get()->getCount(), expected ? 8u : 0u) << type;
        for (const MaterialFeatureType* kind : kinds)
            EXPECT_EQ(ShaderGenFeatureMgr::get()->getByType(*kind) != nullptr, expected) << type;
    }
    // The scopes inside the loop have ended by now, so this creates a new manager and does not
    // nest in another.
    TerrainFeaturesScope scope;
    registerTerrainFeatures(Direct3D9);
    EXPECT_EQ(ShaderGenFeatureMgr::get()->getByType(MFT_TerrainParallaxMap)->displayName(),
              String("Terrain Parallax Texture"));
    EXPECT_EQ(ShaderGenFeatureMgr::get()->getByType(MFT_TerrainAdditive)->displayName(),
              String("Terrain Additive"));
}
