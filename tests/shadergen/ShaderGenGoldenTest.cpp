// The features generate the files under tests/data/shadergen (QUENOR_REGENERATE_GOLDEN=1 rewrites them; read
// every diff by hand), and each pair compiles and links on the Direct3D 9
// device over OpenGL; quads through the plain and the instanced pair land
// on the expected pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "core/fileSystemFunctions.h"
#include "gfx/D3D9/d3d9OnGLTest.h"
#include "gfx/D3D9/gfxD3D9Shader.h"
#include "gfx/D3D9/gfxD3DXLoader.h"
#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "shaderGenFixture.h"
#include "shaderGenTestSupport.h"
#include "shadergen/conditionerFeature.h"
#include "shadergen/featureMgr.h"
#include "shadergen/hlsl/colorFeaturesHLSL.h"
#include "shadergen/hlsl/shaderGenHLSL.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderGen.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/testPaths.h"

namespace
{
// Holds both the expected texts and, under shaders/common, the includes that SetUp copies.
const std::filesystem::path kGoldenFolder = std::filesystem::path(test::dataFolder()) / "shadergen";

// Binary mode keeps the \r\n line ends, so texts are compared byte for byte. A file that cannot be
// opened reads as an empty string.
std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The table below fills this by position, so the order of the fields matters and new ones belong
// at the end, with a default.
struct GoldenCase
{
    // Serves as the stem of the golden files, as the key for goldenCase(), and through the ending
    // "Instanced" as the mark that keeps a case out of the plain draw.
    const char* name;
    std::vector<const MaterialFeatureType*> features;
    /// {semantic, type, index}
    std::vector<std::tuple<const char*, GFXDeclType, std::uint32_t>> layout;
    /// The material's own diffuse colour in place of the test colour.
    bool materialColour = false;
    // Set on the device before generating. A value below 3.0 also adds a macro to the request.
    float pixelShaderVersion = 3.0f;
    /// A test conditioner writes the depth.
    bool conditioned = false;
};

/// Writes the eye-space depth unchanged into the colour.
class DepthConditioner : public ConditionerFeature
{
public:
    DepthConditioner() : ConditionerFeature(GFXFormatR8G8B8A8) {}
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override
    {
        // Finds the variable by name among the language elements, so the depth feature has to have
        // emitted its pixel code earlier in the same generation. If there is no such variable, the
        // conditioner outputs nothing.
        auto* depth = dynamic_cast<Var*>(LangElement::findByName("eyeSpaceDepth"));
        mOutput = depth ? assignOutput(depth) : nullptr;
    }
    String displayName() override { return String("Test Depth Conditioner"); }
};

// Position, normal, tangent, binormal and two texture coordinates.
const std::vector<std::tuple<const char*, GFXDeclType, std::uint32_t>> kSurfaceLayout = {
    {"POSITION", GFXDeclType_Float3, 0}, {"NORMAL", GFXDeclType_Float3, 0},
    {"TANGENT", GFXDeclType_Float3, 0},  {"BINORMAL", GFXDeclType_Float3, 0},
    {"TEXCOORD", GFXDeclType_Float2, 0}, {"TEXCOORD", GFXDeclType_Float2, 1}};

// The table is built on the first call and lives until the program ends, so references and
// pointers to its cases stay valid. The two quad tests take entries 0 and 1 by index; new cases
// must not be put before them.
const std::vector<GoldenCase>& goldenCases()
{
    static const std::vector<GoldenCase> cases = {
        {"vertPosition",
         {&MFT_VertTransform, &MFT_DiffuseColor},
         {{"POSITION", GFXDeclType_Float3, 0}, {"TEXCOORD", GFXDeclType_Float2, 0}}},
        {"vertPositionInstanced",
         {&MFT_VertTransform, &MFT_DiffuseColor, &MFT_UseInstancing},
         {{"POSITION", GFXDeclType_Float3, 0}, {"TEXCOORD", GFXDeclType_Float2, 0}}},
        // Three more coordinates put the visibility at TEXCOORD8.
        {"visibilityInstanced",
         {&MFT_VertTransform, &MFT_DiffuseColor, &MFT_UseInstancing, &MFT_Visibility},
         {{"POSITION", GFXDeclType_Float3, 0},
          {"TEXCOORD", GFXDeclType_Float2, 0},
          {"TEXCOORD", GFXDeclType_Float2, 1},
          {"TEXCOORD", GFXDeclType_Float2, 2},
          {"TEXCOORD", GFXDeclType_Float2, 3}}},
        {"paraboloid",
         {&MFT_ParaboloidVertTransform, &MFT_DiffuseColor},
         {{"POSITION", GFXDeclType_Float3, 0}, {"TEXCOORD", GFXDeclType_Float2, 0}}},
        {"paraboloidSinglePass",
         {&MFT_ParaboloidVertTransform, &MFT_IsSinglePassParaboloid, &MFT_DiffuseColor},
         {{"POSITION", GFXDeclType_Float3, 0}, {"TEXCOORD", GFXDeclType_Float2, 0}}},
        {"foliage",
         {&MFT_VertTransform, &MFT_Foliage, &MFT_DiffuseColor},
         {{"POSITION", GFXDeclType_Float3, 0},
          {"NORMAL", GFXDeclType_Float3, 0},
          {"COLOR", GFXDeclType_Color, 0},
          {"TEXCOORD", GFXDeclType_Float4, 0}}},
        {"particleNormal",
         {&MFT_VertTransform, &MFT_ParticleNormal, &MFT_DiffuseColor},
         {{"POSITION", GFXDeclType_Float3, 0},
          {"COLOR", GFXDeclType_Color, 0},
          {"TEXCOORD", GFXDeclType_Float2, 0}}},
        {"imposter",
         {&MFT_ImposterVert, &MFT_VertTransform, &MFT_DiffuseColor},
         {{"POSITION", GFXDeclType_Float4, 0},
          {"ImposterParams", GFXDeclType_Float4, 0},
          {"ImposterUpVec", GFXDeclType_Float3, 1},
          {"ImposterRightVec", GFXDeclType_Float3, 2}}},
        {"diffuseFogHdr",
         {&MFT_VertTransform, &MFT_DiffuseMap, &MFT_DiffuseColor, &MFT_Fog, &MFT_HDROut},
         kSurfaceLayout,
         true},
        {"diffuseFogHdr20",
         {&MFT_VertTransform, &MFT_DiffuseMap, &MFT_DiffuseColor, &MFT_Fog, &MFT_HDROut},
         kSurfaceLayout,
         true,
         2.0f},
        {"bumpParallaxSpecular",
         {&MFT_VertTransform, &MFT_Parallax, &MFT_DiffuseMap, &MFT_NormalMap, &MFT_RTLighting,
          &MFT_PixSpecular},
         kSurfaceLayout,
         true},
        {"diffuseCube", {&MFT_VertTransform, &MFT_DiffuseMap, &MFT_CubeMap}, kSurfaceLayout, true},
        {"animDetailOverlay",
         {&MFT_VertTransform, &MFT_TexAnim, &MFT_DiffuseMap, &MFT_DetailMap, &MFT_OverlayMap},
         kSurfaceLayout,
         true},
        {"lightMap", {&MFT_VertTransform, &MFT_DiffuseMap, &MFT_LightMap}, kSurfaceLayout, true},
        {"toneMap", {&MFT_VertTransform, &MFT_DiffuseMap, &MFT_ToneMap}, kSurfaceLayout, true},
        {"eyeSpaceDepth", {&MFT_VertTransform, &MFT_EyeSpaceDepthOut}, kSurfaceLayout, true},
        {"eyeSpaceDepthConditioned",
         {&MFT_VertTransform, &MFT_EyeSpaceDepthOut, &MFT_PrePassConditioner},
         kSurfaceLayout,
         true,
         3.0f,
         true},
        {"normalsOut", {&MFT_VertTransform, &MFT_NormalsOut}, kSurfaceLayout, true},
        {"textureTimesColour",
         {&MFT_VertTransform, &MFT_DiffuseMap, &MFT_DiffuseColor},
         {{"POSITION", GFXDeclType_Float3, 0}, {"TEXCOORD", GFXDeclType_Float2, 0}},
         true},
        {"textureTimesColourFog",
         {&MFT_VertTransform, &MFT_DiffuseMap, &MFT_DiffuseColor, &MFT_Fog},
         {{"POSITION", GFXDeclType_Float3, 0}, {"TEXCOORD", GFXDeclType_Float2, 0}},
         true},
    };
    return cases;
}

// Elements are added in the order of the tuples, each with its own semantic index, so {"TEXCOORD",
// ..., 1} becomes the second coordinate set and not a repeat of the first.
GFXVertexLayout layoutOf(const GoldenCase& c)
{
    GFXVertexLayout layout;
    for (const auto& [semantic, type, index] : c.layout)
        layout.addElement(String(semantic).intern(), type, index);
    return layout;
}

MaterialFeatureData dataOf(const GoldenCase& c)
{
    MaterialFeatureData data;
    for (const MaterialFeatureType* kind : c.features)
        data.features.insert(*kind);
    return data;
}

/// The generator on the OpenGL-backed device, with the fixture includes in
/// the current folder.
class ShaderGenGoldenTest : public test::D3D9OnGLTest
{
protected:
    ShaderGenGoldenTest() : mFolder("sggold") {}

    void SetUp() override
    {
        test::D3D9OnGLTest::SetUp();
        // GoogleTest calls TearDown even after this early return, in which case mGenerator is
        // still null there.
        if (IsSkipped() || HasFatalFailure())
            return;
        D3DXLoader::loadD3DX();
        // The includes are copied into the mounted folder, so a test can remove or overwrite one
        // without touching the golden data.
        for (const char* include : {"foliage.hlsl", "imposter.hlsl", "quenor.hlsl", "lighting.hlsl"})
            mFolder.write(std::string("shaders/common/") + include,
                          readText(kGoldenFolder / "shaders" / "common" / include));
        Con::setVariableText("$shaderGen::cachePath", "shadergen:");
        // The manager has to exist before initShaderGen(), and registerWith() has to come before
        // it too: a generator with no set-up for its device kind stays uninitialised.
        ShaderGenFeatureMgr::create();
        mGenerator = std::make_unique<ShaderGen>();
        ShaderGenHLSL::registerWith(mGenerator.get());
        mGenerator->initShaderGen();
        // Added after the initialisation, because a later feature replaces an earlier one of the
        // same kind.
        ShaderGenFeatureMgr::get()->addFeature(MFT_DiffuseColor, new test::ColorOutFeatureHLSL);
    }

    void TearDown() override
    {
        // Undoes SetUp from the end: the shader references go first, then the generator, the
        // features and the language elements. The base class comes last, since the shaders belong
        // to its device.
        mShaders.clear();
        mGenerator.reset();
        ShaderGenFeatureMgr::destroy();
        LangElement::deleteAllElements();
        Con::setVariableText("$shaderGen::cachePath", "");
        D3DXLoader::unloadD3DX();
        test::D3D9OnGLTest::TearDown();
    }

    /// Generates the case's pair, compares it with the golden files and
    /// returns the compiled shader.
    GFXD3D9Shader* generate(const GoldenCase& c)
    {
        // One test may generate many cases with the same manager, so the colour feature is set
        // again for each. Otherwise a case with the material's colour would pass its feature on to
        // the next one.
        if (c.materialColour)
            ShaderGenFeatureMgr::get()->addFeature(MFT_DiffuseColor, new DiffuseFeatureHLSL);
        else
            ShaderGenFeatureMgr::get()->addFeature(MFT_DiffuseColor, new test::ColorOutFeatureHLSL);
        // The conditioner is likewise put in or taken out each time. Removing a kind that is not
        // there has no effect.
        if (c.conditioned)
            ShaderGenFeatureMgr::get()->addFeature(MFT_PrePassConditioner, new DepthConditioner);
        else
            ShaderGenFeatureMgr::get()->removeFeature(MFT_PrePassConditioner);
        // Set for every case, so the 2.0 of "diffuseFogHdr20" does not carry over to the 3.0 case
        // that follows it.
        mDevice->setPixelShaderVersion(c.pixelShaderVersion);
        GFXVertexLayout layout = layoutOf(c);
        test::LogCapture log;
        // The shader cache does not key on the version; a macro keeps the
        // pixel shader 2.0 pairs apart.
        Vector<ShaderMacro> macros;
        // "diffuseFogHdr" and "diffuseFogHdr20" have the same features and layout. Without the
        // macro the second request would be answered with the first one's shader.
        if (c.pixelShaderVersion < 3.0f)
            macros.push_back({String("TEST_PIXEL_SHADER_2_0"), String()});
        GFXShader* shader = mGenerator->getShader(dataOf(c), &layout, &macros, {});
        EXPECT_NE(shader, nullptr) << c.name << test::joined(log);
        if (!shader)
            return nullptr;
        // The strong reference keeps the returned raw pointer valid until TearDown clears the
        // list.
        mShaders.push_back(shader);
        // Setting the variable is enough; its value is not looked at, so even "0" rewrites the
        // files.
        const bool regenerate = std::getenv("QUENOR_REGENERATE_GOLDEN") != nullptr;
        for (const char* stage : {"_V", "_P"})
        {
            const std::string generated = cached(shader, stage);
            const std::filesystem::path golden = kGoldenFolder / (std::string(c.name) + stage + ".hlsl");
            // The stream is a temporary and closes at the end of this statement. The comparison
            // below therefore reads the complete new file and passes in a regenerating run.
            if (regenerate)
                std::ofstream(golden, std::ios::binary) << generated;
            EXPECT_EQ(generated, readText(golden)) << golden;
        }
        // Looks at the text alone and can name the semantic that does not fit, which a failed link
        // would not necessarily do.
        expectConnected(c.name, cached(shader, "_V"), cached(shader, "_P"));
        return static_cast<GFXD3D9Shader*>(shader);
    }

    /// {semantic, {type, name}} of each member of "ConnectData".
    static std::map<std::string, std::pair<std::string, std::string>> connectData(const std::string& text)
    {
        std::map<std::string, std::pair<std::string, std::string>> members;
        const std::size_t start = text.find("struct ConnectData\r\n{\r\n");
        // If the struct is missing, start is npos and this search finds nothing either; the test
        // below then returns an empty map.
        const std::size_t end = text.find("};", start);
        if (start == std::string::npos || end == std::string::npos)
            return members;
        std::istringstream body(text.substr(start, end - start));
        std::string line;
        while (std::getline(body, line))
        {
            // For example "   float2 uv[2] : TEXCOORD0;" splits into float2, uv[2], the colon and
            // "TEXCOORD0;", and is stored as TEXCOORD0 -> {float2, uv}. The struct line and the
            // brace have too few words and drop out. The split needs spaces around the colon.
            std::istringstream words(line);
            std::string type, name, colon, semantic;
            if (words >> type >> name >> colon >> semantic && colon == ":")
                members[semantic.substr(0, semantic.find(';'))] = {type, name.substr(0, name.find('['))};
        }
        return members;
    }

    /// Every input of the pixel file is an output of the vertex file of the
    /// same semantic and type, and the vertex file writes it.
    static void expectConnected(const char* name, const std::string& vertex, const std::string& pixel)
    {
        const auto outputs = connectData(vertex);
        for (const auto& [semantic, member] : connectData(pixel))
        {
            // VPOS is the pixel position supplied by the rasteriser in shader model 3, so no
            // vertex output matches it.
            if (semantic == "VPOS")
                continue;
            const auto found = outputs.find(semantic);
            if (found == outputs.end())
            {
                ADD_FAILURE() << name << ": no vertex output for " << semantic;
                // There is no entry to compare, but the remaining inputs are still checked, so one
                // run reports all the missing outputs.
                continue;
            }
            EXPECT_EQ(found->second.first, member.first) << name << " " << semantic;
            // Only the start of the statement is searched for, so a write to one array element or
            // to a swizzle of the member counts as well.
            EXPECT_NE(vertex.find("   OUT." + found->second.second), std::string::npos)
                << name << ": " << found->second.second << " is never written";
        }
    }

    static std::string cached(GFXShader* shader, const char* stage)
    {
        // "Files: shadergen:/<name>_V.hlsl, ..." names the pair.
        const std::string description = shader->getDescription().c_str();
        // With "Files: shadergen:/abc_V.hlsl, ..." start is 7 and end is 21, which leaves
        // "shadergen:/abc". Adding "_P" and ".hlsl" gives the pixel file, although only the vertex
        // file's name was searched for.
        const std::size_t start = description.find("shadergen:/");
        const std::size_t end = description.find("_V.hlsl", start);
        return test::readVolumeFile(description.substr(start, end - start) + stage + ".hlsl");
    }

    /// Draws indexed triangles of one or more instances with the shader.
    HRESULT drawWith(GFXD3D9Shader* shader, const std::vector<D3DVERTEXELEMENT9>& elements,
                     const void* vertices, UINT vertexBytes, UINT stride, const void* instances = nullptr,
                     UINT instanceBytes = 0, UINT instanceStride = 0, UINT instanceCount = 0)
    {
        // The declaration and the buffers are handed to hold() and not released here, so they
        // remain usable after the draw returns.
        IDirect3DVertexDeclaration9* declaration = nullptr;
        EXPECT_EQ(api()->CreateVertexDeclaration(elements.data(), &declaration), S_OK);
        hold(declaration);
        IDirect3DVertexBuffer9* buffer = vertexBuffer(vertices, vertexBytes);
        // Callers pass four vertices in the order top left, top right, bottom left, bottom right.
        // The triangles 0-1-2 and 2-1-3 then both run clockwise, which Direct3D 9 treats as front
        // facing by default.
        static const std::uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};
        IDirect3DIndexBuffer9* indices = nullptr;
        EXPECT_EQ(api()->CreateIndexBuffer(sizeof kIndices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                           D3DPOOL_MANAGED, &indices, nullptr),
                  S_OK);
        hold(indices);
        void* bytes = nullptr;
        indices->Lock(0, sizeof kIndices, &bytes, 0);
        std::memcpy(bytes, kIndices, sizeof kIndices);
        indices->Unlock();

        api()->SetVertexDeclaration(declaration);
        api()->SetStreamSource(0, buffer, 0, stride);
        if (instances)
        {
            api()->SetStreamSource(1, vertexBuffer(instances, instanceBytes), 0, instanceStride);
            // Stream 0 holds the indexed geometry and is repeated instanceCount times; stream 1
            // moves on by one element per instance. The vertex declaration must read the instance
            // data from stream 1.
            api()->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | instanceCount);
            api()->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1u);
        }
        api()->SetIndices(indices);
        api()->SetVertexShader(shader->getVertexShader());
        api()->SetPixelShader(shader->getPixelShader());
        constexpr D3DPRIMITIVETYPE kTriangleList = 4;
        // Four vertices starting at 0 and two triangles, which use up the six indices.
        const HRESULT hr = api()->DrawIndexedPrimitive(kTriangleList, 0, 0, 4, 0, 2);
        if (instances)
        {
            // The frequencies are device state and outlast the draw. Left as they are, they would
            // make the next plain draw run as an instanced one.
            api()->SetStreamSourceFreq(0, 1);
            api()->SetStreamSourceFreq(1, 1);
        }
        return hr;
    }

    // Copies the data into a new buffer in stream-ready form, so the caller's array need not
    // outlive the call.
    IDirect3DVertexBuffer9* vertexBuffer(const void* data, UINT size)
    {
        IDirect3DVertexBuffer9* buffer = nullptr;
        EXPECT_EQ(api()->CreateVertexBuffer(size, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer, nullptr),
                  S_OK);
        hold(buffer);
        void* bytes = nullptr;
        buffer->Lock(0, size, &bytes, 0);
        std::memcpy(bytes, data, size);
        buffer->Unlock();
        return buffer;
    }

    // Fills the four registers from reg to reg + 3. The identity equals its own transpose, so it
    // makes no difference whether the shader reads the registers as rows or as columns.
    void identityAt(UINT reg)
    {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        api()->SetVertexShaderConstantF(reg, identity, 4);
    }

    test::MountedFolder mFolder;
    std::unique_ptr<ShaderGen> mGenerator;
    // Emptied in TearDown while the device still exists, not left to the destructor of the test.
    std::vector<StrongRef<GFXShader>> mShaders;
};

// Direct3D 9's declaration types.
constexpr std::uint8_t kDeclFloat2 = 1, kDeclFloat3 = 2, kDeclFloat4 = 3, kDeclColor = 4;

// The colour the test pixel feature writes.
const ColorI kWritten(255, 128, 64);
// Expected wherever no quad covers the target.
const ColorI kCleared(0, 0, 0);

// Five packed floats, 20 bytes: the position at offset 0 and the coordinate at 12. The vertex
// declarations repeat these offsets by hand and have to change with the struct.
struct QuadVertex
{
    float x, y, z, u, v;
};
} // namespace

TEST_F(ShaderGenGoldenTest, EveryPairMatchesAndLinks)
{
    // One vertex with the inputs of all the plain cases, so a single buffer serves them all. The
    // colour takes 4 bytes and each other element 16: the last starts at 100 and ends at 116,
    // which is the stride passed below.
    const std::vector<D3DVERTEXELEMENT9> wide = {{0, 0, kDeclFloat4, 0, D3DDECLUSAGE_POSITION, 0},
                                                 {0, 16, kDeclFloat4, 0, D3DDECLUSAGE_NORMAL, 0},
                                                 {0, 32, kDeclColor, 0, D3DDECLUSAGE_COLOR, 0},
                                                 {0, 36, kDeclFloat4, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                                 {0, 52, kDeclFloat4, 0, D3DDECLUSAGE_TEXCOORD, 1},
                                                 {0, 68, kDeclFloat4, 0, D3DDECLUSAGE_TEXCOORD, 2},
                                                 {0, 84, kDeclFloat4, 0, D3DDECLUSAGE_TANGENT, 0},
                                                 {0, 100, kDeclFloat4, 0, D3DDECLUSAGE_BINORMAL, 0},
                                                 {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}};
    // All four vertices are equal, so the triangles have no area and cover no pixel. What counts
    // is that the device accepts the shader pair and the declaration for a draw.
    const std::vector<std::uint8_t> zeros(4 * 116, 0);
    beginPlainDrawing();
    for (const GoldenCase& c : goldenCases())
    {
        GFXD3D9Shader* shader = generate(c);
        // Instanced pairs draw with instance data only.
        if (!shader || std::string(c.name).ends_with("Instanced"))
            continue;
        EXPECT_EQ(drawWith(shader, wide, zeros.data(), static_cast<UINT>(zeros.size()), 116), S_OK) << c.name;
    }
    // The image is dropped; this test judges the draws by their result codes.
    readBack();
}

TEST_F(ShaderGenGoldenTest, PlainQuadLandsOnItsPixels)
{
    GFXD3D9Shader* shader = generate(goldenCases()[0]);
    ASSERT_NE(shader, nullptr);
    beginPlainDrawing();
    // The left half of the target.
    const QuadVertex quad[4] = {
        {-1, 1, 0.5f, 0, 0}, {0, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {0, -1, 0.5f, 1, 1}};
    // With an identity transform the positions are already clip coordinates, with x and y running
    // from -1 to 1 across the target.
    identityAt(0);
    const std::vector<D3DVERTEXELEMENT9> elements = {{0, 0, kDeclFloat3, 0, D3DDECLUSAGE_POSITION, 0},
                                                     {0, 12, kDeclFloat2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                                     {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}};
    ASSERT_EQ(drawWith(shader, elements, quad, sizeof quad, sizeof(QuadVertex)), S_OK);
    std::unique_ptr<GBitmap> image = readBack();
    ASSERT_NE(image, nullptr);
    // The target is 64 pixels wide. Column 8 has its centre at 8.5 / 32 - 1 = -0.73, inside the
    // quad's -1 to 0; column 56 lies at 0.77, outside it.
    expectNear(*image, 8, 32, kWritten, "inside");
    expectNear(*image, 56, 32, kCleared, "outside");
}

TEST_F(ShaderGenGoldenTest, InstancedQuadsLandOnTheirPixels)
{
    GFXD3D9Shader* shader = generate(goldenCases()[1]);
    ASSERT_NE(shader, nullptr);
    // A 4 x 4 object transform takes one four-component element per row.
    ASSERT_EQ(shader->getInstancingFormat().getElementCount(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(shader->getInstancingFormat().getElement(i).semantic, String("objTrans"));
        // The layout already uses TEXCOORD0, so the rows follow at TEXCOORD1 to 4. The declaration
        // built below has to use the same indices.
        EXPECT_EQ(shader->getInstancingFormat().getElement(i).semanticIndex, 1 + i);
    }
    beginPlainDrawing();
    // A narrow quad in the middle, moved left and right by the instances.
    const QuadVertex quad[4] = {
        {-0.25f, 1, 0.5f, 0, 0}, {0.25f, 1, 0.5f, 1, 0}, {-0.25f, -1, 0.5f, 0, 1}, {0.25f, -1, 0.5f, 1, 1}};
    // Rows of each instance's object transform.
    const float instances[2][16] = {{1, 0, 0, -0.5f, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                                    {1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    identityAt(0); // viewProj
    std::vector<D3DVERTEXELEMENT9> elements = {{0, 0, kDeclFloat3, 0, D3DDECLUSAGE_POSITION, 0},
                                               {0, 12, kDeclFloat2, 0, D3DDECLUSAGE_TEXCOORD, 0}};
    // Row n starts 16 * n bytes into the instance, so one instance spans 64 bytes, the size of
    // instances[0].
    for (std::uint8_t row = 0; row < 4; ++row)
        elements.push_back({1, static_cast<std::uint16_t>(16 * row), kDeclFloat4, 0, D3DDECLUSAGE_TEXCOORD,
                            static_cast<std::uint8_t>(1 + row)});
    elements.push_back({0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0});
    ASSERT_EQ(drawWith(shader, elements, quad, sizeof quad, sizeof(QuadVertex), instances, sizeof instances,
                       sizeof instances[0], 2),
              S_OK);
    std::unique_ptr<GBitmap> image = readBack();
    ASSERT_NE(image, nullptr);
    // Shifted by -0.5 and 0.5, the quads span x from -0.75 to -0.25 and from 0.25 to 0.75, or
    // about columns 8 to 23 and 40 to 55. Columns 16 and 48 lie inside. Column 32 is where the
    // quads would land if the instance transforms were ignored.
    expectNear(*image, 16, 32, kWritten, "left instance");
    expectNear(*image, 48, 32, kWritten, "right instance");
    expectNear(*image, 32, 32, kCleared, "between");
    expectNear(*image, 2, 32, kCleared, "left edge");
}

TEST_F(ShaderGenGoldenTest, InstancesKeepTheirVisibilityPastTheEighthCoordinate)
{
    // Points into the static table, so it stays valid after the loop.
    const GoldenCase* visible = nullptr;
    for (const GoldenCase& c : goldenCases())
        if (std::string(c.name) == "visibilityInstanced")
            visible = &c;
    ASSERT_NE(visible, nullptr);
    GFXD3D9Shader* shader = generate(*visible);
    ASSERT_NE(shader, nullptr);
    // Four transform rows at TEXCOORD4-7, then the visibility at TEXCOORD8.
    const GFXVertexLayout& format = shader->getInstancingFormat();
    ASSERT_EQ(format.getElementCount(), 5u);
    EXPECT_EQ(format.getElement(4).semantic, String("visibility"));
    EXPECT_EQ(format.getElement(4).semanticIndex, 8u);
    beginPlainDrawing();
    // 44 bytes: a position of 12 and four coordinates of 8 each. Coordinate i therefore starts at
    // 12 + 8 * i in the declaration below.
    struct Vertex
    {
        float x, y, z, uv[4][2];
    };
    const Vertex quad[4] = {
        {-0.25f, 1, 0.5f, {}}, {0.25f, 1, 0.5f, {}}, {-0.25f, -1, 0.5f, {}}, {0.25f, -1, 0.5f, {}}};
    // 68 bytes: the sixteen floats of the transform and then the visibility at offset 64, where
    // the declaration's last instance element reads it.
    struct Instance
    {
        float rows[16];
        float visibility;
    };
    const Instance instances[2] = {{{1, 0, 0, -0.5f, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1.0f},
                                   {{1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1.0f}};
    identityAt(0); // viewProj
    std::vector<D3DVERTEXELEMENT9> elements = {{0, 0, kDeclFloat3, 0, D3DDECLUSAGE_POSITION, 0}};
    for (std::uint8_t i = 0; i < 4; ++i)
        elements.push_back(
            {0, static_cast<std::uint16_t>(12 + 8 * i), kDeclFloat2, 0, D3DDECLUSAGE_TEXCOORD, i});
    for (std::uint8_t row = 0; row < 4; ++row)
        elements.push_back({1, static_cast<std::uint16_t>(16 * row), kDeclFloat4, 0, D3DDECLUSAGE_TEXCOORD,
                            static_cast<std::uint8_t>(4 + row)});
    elements.push_back({1, 64, 0 /* float1 */, 0, D3DDECLUSAGE_TEXCOORD, 8});
    elements.push_back({0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0});
    ASSERT_EQ(drawWith(shader, elements, quad, sizeof quad, sizeof(Vertex), instances, sizeof instances,
                       sizeof instances[0], 2),
              S_OK);
    std::unique_ptr<GBitmap> image = readBack();
    // The columns checked, 9 to 22 and 41 to 54, stay just inside the edges of the two quads. In
    // each quad they leave all four remainders when divided by 4, so a pattern that repeats every
    // four pixels cannot slip between them.
    ASSERT_NE(image, nullptr);
    // Fully visible instances keep every pixel: a lost visibility would
    // fizzle all but one pixel in four.
    for (std::uint32_t y = 0; y < image->getHeight(); ++y)
        for (const std::uint32_t x : {9u, 12u, 15u, 18u, 22u, 41u, 44u, 47u, 50u, 54u})
            expectNear(*image, x, y, kWritten, "instance");
    expectNear(*image, 32, 32, kCleared, "between");
}

namespace
{
// An unknown name yields a case with no features and no layout instead of a null pointer. The
// returned reference stays valid for the whole run, since the table and the fallback are both
// static.
const GoldenCase& goldenCase(const char* name)
{
    for (const GoldenCase& c : goldenCases())
        if (std::string(c.name) == name)
            return c;
    static const GoldenCase none{"", {}, {}};
    return none;
}

/// A 1 x 1 texture of one texel in the sampler's unit.
void bindTexel(IDirect3DDevice9* api, std::uint32_t argb, std::vector<IDirect3DTexture9*>& held)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(api->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
    // Recorded right after its creation, so the caller can release the texture even if the lock
    // below fails. A failed ASSERT leaves only this helper, not the test that called it.
    held.push_back(texture);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    // A8R8G8B8 is defined on the 32-bit value, with alpha in the top byte, so the number can be
    // copied as it is.
    std::memcpy(locked.pBits, &argb, sizeof argb);
    texture->UnlockRect(0);
    api->SetTexture(0, texture);
}
} // namespace

TEST_F(ShaderGenGoldenTest, TexelTimesColourThenFog)
{
    // The whole target.
    const QuadVertex quad[4] = {
        {-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}};
    const std::vector<D3DVERTEXELEMENT9> elements = {{0, 0, kDeclFloat3, 0, D3DDECLUSAGE_POSITION, 0},
                                                     {0, 12, kDeclFloat2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                                     {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}};
    const float colour[4] = {0.5f, 1.0f, 0.8f, 1.0f};
    const float fogColour[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // The quad lies at z = 0.5, so the eye is exactly 10 units in front of it. That is the 10.0f
    // in the distance below.
    const float eye[4] = {0.0f, 0.0f, -9.5f, 0.0f};
    // The first component is the fog density: over 10 units exp(-0.1 * 10) leaves about 37 per
    // cent of the lit colour.
    const float fogData[4] = {0.1f, 0.0f, 0.0f, 0.0f};
    // Texel (200, 100, 50) by the colour.
    const float lit[3] = {100.0f, 100.0f, 40.0f};
    std::vector<IDirect3DTexture9*> textures;

    // Both passes share the geometry, the texel and the constants, so a difference between the
    // images comes from the fog feature.
    for (const bool fog : {false, true})
    {
        GFXD3D9Shader* shader = generate(goldenCase(fog ? "textureTimesColourFog" : "textureTimesColour"));
        ASSERT_NE(shader, nullptr);
        beginPlainDrawing();
        identityAt(0); // modelview
        // The modelview matrix fills registers 0 to 3, so the object transform starts at 4.
        identityAt(4); // objTrans
        bindTexel(api(), 0xFFC86432u, textures);
        // The register numbers match the order of the constants in the generated pixel shaders. If
        // that order changes, the golden files and these four calls have to change together.
        api()->SetPixelShaderConstantF(0, colour, 1);
        api()->SetPixelShaderConstantF(1, fogColour, 1);
        api()->SetPixelShaderConstantF(2, eye, 1);
        api()->SetPixelShaderConstantF(3, fogData, 1);
        ASSERT_EQ(drawWith(shader, elements, quad, sizeof quad, sizeof(QuadVertex)), S_OK);
        std::unique_ptr<GBitmap> image = readBack();
        ASSERT_NE(image, nullptr);
        for (const std::uint32_t x : {8u, 40u})
        {
            // The pixel's centre on the quad, and the fixture's fog there.
            const float px = (x + 0.5f) / 32.0f - 1.0f;
            const float py = 1.0f - 32.5f / 32.0f;
            // For column 8 with fog: px is -0.734 and py -0.016, so the distance is 10.027 and the
            // amount 0.367. Red and green become 36.7, and blue 40 * 0.367 + 255 * 0.633 = 176.1.
            const float distance = std::sqrt(px * px + py * py + 10.0f * 10.0f);
            const float amount = fog ? std::exp(-fogData[0] * distance) : 1.0f;
            ColorI pixel;
            ASSERT_TRUE(image->getPixel(x, 32, pixel));
            // Red and green have no fog term because fogColour is zero in both. A different fog
            // colour needs the blue channel's second term there too.
            const float expected[3] = {lit[0] * amount, lit[1] * amount,
                                       lit[2] * amount + 255.0f * fogColour[2] * (1.0f - amount)};
            // The tolerance of one step allows for rounding to 8 bits in the target.
            EXPECT_NEAR(pixel.red, expected[0], 1.0) << fog << " " << x;
            EXPECT_NEAR(pixel.green, expected[1], 1.0) << fog << " " << x;
            EXPECT_NEAR(pixel.blue, expected[2], 1.0) << fog << " " << x;
        }
    }
    // The device holds a reference of its own to a bound texture, so it is unbound before the test
    // gives up its references.
    api()->SetTexture(0, nullptr);
    for (IDirect3DTexture9* texture : textures)
        texture->Release();
}

TEST_F(ShaderGenGoldenTest, AMissingOrBrokenIncludeRefusesTheShader)
{
    // Fog is the feature of interest here: the broken text written below is the start of its
    // function in quenor.hlsl.
    MaterialFeatureData data;
    data.features.insert(MFT_VertTransform);
    data.features.insert(MFT_DiffuseMap);
    data.features.insert(MFT_Fog);
    GFXVertexLayout layout = layoutOf(goldenCase("textureTimesColour"));
    // The first pass deletes the copy that SetUp wrote. The second puts the file back with a
    // parameter list that never closes, so it is found but does not compile.
    for (const bool missing : {true, false})
    {
        if (missing)
            std::filesystem::remove(mFolder.native("shaders/common/quenor.hlsl"));
        else
            mFolder.write("shaders/common/quenor.hlsl", "float computeSceneFog( oops\n");
        // A fresh generator: the first attempt's result is cached.
        mGenerator = std::make_unique<ShaderGen>();
        // The feature manager from SetUp stays in use, but a new generator needs its own
        // registration and initialisation, in the same order as there.
        ShaderGenHLSL::registerWith(mGenerator.get());
        mGenerator->initShaderGen();
        // Starts after the set-up, so the text searched below comes from this getShader() call.
        test::LogCapture log;
        // Compiling fails in both passes, and the generator must answer with null and not with a
        // shader object that cannot draw.
        EXPECT_EQ(mGenerator->getShader(data, &layout, nullptr, {}), nullptr) << missing;
        // The compiler's error names the include.
        EXPECT_NE(test::joined(log).find("shaders/common/quenor.hlsl"), std::string::npos)
            << missing << test::joined(log);
    }
}
