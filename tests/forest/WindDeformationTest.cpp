// The wind's vertex shader: a material with the wind feature over a layout
// with vertex colours compiles and links on the Direct3D 9 device over
// OpenGL, with the branch from pixel shader 3.0 on and without it below,
// and instanced, with each instance's wind in the instance stream;
// without vertex colours the feature stays off.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "console/runtime/consoleVariables.h"
#include "forest/render/windDeformationHLSL.h"
#include "gfx/D3D9/d3d9OnGLTest.h"
#include "gfx/D3D9/gfxD3DXLoader.h"
#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "shadergen/featureMgr.h"
#include "shadergen/featureSet.h"
#include "shadergen/hlsl/shaderGenHLSL.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderGen.h"
#include "shadergen/shaderGenTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/testPaths.h"

namespace
{
// Reads the whole file in binary, so line ends are copied unchanged. A file that cannot be opened
// gives an empty string.
std::string windText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds a shader generator with the wind feature on a real device and reads back the vertex
// shader it writes. The tests therefore check the generated text, and a shader that fails to
// compile is reported too.
class WindDeformation : public test::D3D9OnGLTest
{
protected:
    WindDeformation() : mFolder("windshader") {}

    void SetUp() override
    {
        test::D3D9OnGLTest::SetUp();
        // A skip or a fatal failure in the base class only returns from its own SetUp. Without
        // this check the setup would go on without a usable device.
        if (IsSkipped() || HasFatalFailure())
            return;
        D3DXLoader::loadD3DX();
        const std::filesystem::path common =
            std::filesystem::path(test::dataFolder()) / "shadergen" / "shaders" / "common";
        // The generated shader includes these by the path shaders/common, so they are copied to
        // that place in the mounted folder, where the compiler can find them.
        for (const char* include : {"wind.hlsl", "quenor.hlsl"})
            mFolder.write(std::string("shaders/common/") + include, windText(common / include));
        // Sends the generated files to a volume that vertexShader can read from afterwards. It has
        // to be set before the generator is initialised.
        Con::setVariableText("$shaderGen::cachePath", "shadergen:");
        // The feature manager exists before the generator is set up, and the wind feature is added
        // to it last, once the standard ones are registered.
        ShaderGenFeatureMgr::create();
        mGenerator = std::make_unique<ShaderGen>();
        ShaderGenHLSL::registerWith(mGenerator.get());
        mGenerator->initShaderGen();
        ShaderGenFeatureMgr::get()->addFeature(MFT_WindEffect, new WindDeformationHLSL);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the generator first, then the feature manager.
        mGenerator.reset();
        ShaderGenFeatureMgr::destroy();
        LangElement::deleteAllElements();
        Con::setVariableText("$shaderGen::cachePath", "");
        D3DXLoader::unloadD3DX();
        test::D3D9OnGLTest::TearDown();
    }
    /// The generated vertex shader's text, or "" when generation failed.
    std::string vertexShader(float pixelShaderVersion, bool colours, bool instanced = false)
    {
        // The version is set before generating because the feature decides by it whether to write
        // the branch.
        mDevice->setPixelShaderVersion(pixelShaderVersion);
        GFXVertexLayout layout;
        layout.addElement(String("POSITION").intern(), GFXDeclType_Float3, 0);
        layout.addElement(String("NORMAL").intern(), GFXDeclType_Float3, 0);
        // The one difference between the two layouts. The wind feature is requested below in
        // either case, so a layout without colours tests the refusal.
        if (colours)
            layout.addElement(String("COLOR").intern(), GFXDeclType_Color, 0);
        layout.addElement(String("TEXCOORD").intern(), GFXDeclType_Float2, 0);
        MaterialFeatureData data;
        data.features.insert(MFT_VertTransform);
        data.features.insert(MFT_WindEffect);
        if (instanced)
            data.features.insert(MFT_UseInstancing);
        // Marker macros keep the variants apart in the cache. Version 3.0 with colours gets
        // WIND_PS30 and WIND_COLOURS, and 2.0 with colours gets WIND_PS20 instead. Otherwise the
        // second request could be answered with the first one's shader.
        Vector<ShaderMacro> macros;
        // The cache does not key on the version or the layout.
        macros.push_back({String(pixelShaderVersion < 3.0f ? "WIND_PS20" : "WIND_PS30"), String()});
        macros.push_back({String(colours ? "WIND_COLOURS" : "WIND_NO_COLOURS"), String()});
        if (instanced)
            macros.push_back({String("WIND_INSTANCED"), String()});
        // Captures the messages of the generation, so that a failure prints the compiler's
        // complaints along with it.
        test::LogCapture log;
        GFXShader* shader = mGenerator->getShader(data, &layout, &macros, {});
        EXPECT_NE(shader, nullptr) << test::joined(log);
        if (!shader)
            return "";
        // The description contains the path of the generated file. For a text with
        // shadergen:/abc_V.hlsl in it, the cut keeps shadergen:/abc, and the ending is then added
        // again to name the vertex shader.
        const std::string description = shader->getDescription().c_str();
        const std::size_t start = description.find("shadergen:/");
        const std::size_t end = description.find("_V.hlsl", start);
        return test::readVolumeFile(description.substr(start, end - start) + "_V.hlsl");
    }

    test::MountedFolder mFolder;
    std::unique_ptr<ShaderGen> mGenerator;
};
} // namespace

TEST_F(WindDeformation, TheBendingCompilesWithTheBranchFromShaderModelThree)
{
    const std::string withBranch = vertexShader(3.0f, true);
    EXPECT_NE(withBranch.find("#include \"shaders/common/wind.hlsl\""), std::string::npos) << withBranch;
    // The test on any component skips the bending for an item whose wind is all zero, such as one
    // beyond the wind radius.
    EXPECT_NE(withBranch.find("[branch] if ( any( windDirAndSpeed ) ) {"), std::string::npos) << withBranch;
    EXPECT_NE(withBranch.find("windBranchBending( inPosition, normalize( IN.normal ), accumTime"),
              std::string::npos)
        << withBranch;
    EXPECT_NE(withBranch.find("dot( objTrans[3], 1 )"), std::string::npos) << withBranch;
    // The trunk bends in proportion to the height above the item's origin. A vertex at z 0 gets a
    // factor of 0 and stays in place, while one at z 4 with a windParams.x of 1 gets 4.
    EXPECT_NE(
        withBranch.find("windTrunkBending( inPosition, windDirAndSpeed.xy, inPosition.z * windParams.x )"),
        std::string::npos)
        << withBranch;

    // Below 3.0 the branch attribute has to go but the bending has to stay, so both are checked.
    const std::string plain = vertexShader(2.0f, true);
    EXPECT_EQ(plain.find("[branch]"), std::string::npos) << plain;
    EXPECT_NE(plain.find("windBranchBending"), std::string::npos) << plain;
}

TEST_F(WindDeformation, NoVertexColoursNoBending)
{
    // The feature stays on only when it was requested and the layout has colours. The two other
    // rows each lack one of these.
    struct Case
    {
        bool colours;
        bool requested;
        bool on;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.colours) + std::to_string(c.requested));
        GFXVertexLayout layout;
        layout.addElement(String("POSITION").intern(), GFXDeclType_Float3, 0);
        if (c.colours)
            layout.addElement(String("COLOR").intern(), GFXDeclType_Color, 0);
        MaterialFeatureData data;
        if (c.requested)
            data.features.insert(MFT_WindEffect);
        MaterialFeatureSet out;
        // Already on: decideFeature must also switch it off.
        out.insert(MFT_WindEffect);
        // Asked directly, without the generator, so a wrong decision shows up here and not as a
        // difference in shader text.
        WindDeformationHLSL feature;
        feature.decideFeature(nullptr, &layout, 0, MFT_WindEffect, data, out);
        EXPECT_EQ(out.hasFeature(MFT_WindEffect), c.on);
    }
    // A shader asked for the bending over a layout without colours stays unbent.
    const std::string text = vertexShader(3.0f, false);
    // An empty text would pass this search, but vertexShader has by then already recorded a failed
    // generation as an error.
    EXPECT_EQ(text.find("windBranchBending"), std::string::npos) << text;
}

TEST_F(WindDeformation, TheInstancedBendingTakesItsWindFromTheInstanceStream)
{
    const std::string text = vertexShader(3.0f, true, true);
    // The searches below for absent text would succeed on an empty string, so the test ends here
    // if nothing was generated.
    ASSERT_FALSE(text.empty());
    // Each instance brings its own wind; the per-draw constant is gone.
    EXPECT_NE(text.find("[branch] if ( any( IN.inst_windDirAndSpeed ) ) {"), std::string::npos) << text;
    EXPECT_NE(text.find("windTrunkBending( inPosition, IN.inst_windDirAndSpeed.xy"), std::string::npos) << text;
    EXPECT_EQ(text.find("uniform float3 windDirAndSpeed"), std::string::npos) << text;
    // The instance's transform comes from the stream as well.
    EXPECT_NE(text.find("IN.inst_objectTrans[3]"), std::string::npos) << text;
    EXPECT_EQ(text.find("uniform float4x4 objTrans"), std::string::npos) << text;
    // Read after the shader has been generated, since the features add their elements to this
    // format while they run.
    const GFXVertexLayout& instance = mGenerator->getInstancingFormat();
    bool hasWind = false;
    // The element carries the plain name. The inst_ prefix seen in the shader text is not part of
    // the semantic.
    for (std::uint32_t i = 0; i < instance.getElementCount(); ++i)
        hasWind = hasWind || instance.getElement(i).semantic == String("windDirAndSpeed");
    EXPECT_TRUE(hasWind);
}
