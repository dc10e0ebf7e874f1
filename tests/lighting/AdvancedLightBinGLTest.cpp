// The light bin drawn for real: the Direct3D 9 device over OpenGL (Mesa's
// llvmpipe through SDL's offscreen driver), a point light material whose
// shader writes the light colour over the light's sphere, read back from
// the light buffer. Skipped where no OpenGL context can be made.
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <vector>

#include "gfx/D3D9/d3d9OnGLTest.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxTextureProfile.h"
#include "lighting/advanced/advancedLightBinManager.h"
#include "lighting/advanced/advancedLightManager.h"
#include "lighting/advanced/lightMatInstance.h"
#include "lighting/lightShadowMap.h"
#include "materials/materialPassSupport.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// Renders lights through an AdvancedLightBinManager on a real device and checks the texels of its
// light buffer. The fixture writes small shaders into a mounted folder and declares script
// materials that use them. drawFrames then feeds lists of lights to one bin, frame by frame, and
// copies the buffer back after the last. The last test draws nothing: it asks the bin for its
// shadowed materials and inspects their macros and the log. Folder, materials, shaders and light
// manager depend on each other, so their order in SetUp and TearDown matters.
const char* const kSphereVertex = R"(struct VertData
{
   float3 position : POSITION;
};
struct ConnectData
{
   float4 hpos : POSITION;
};
ConnectData main(VertData IN, uniform float4x4 modelview)
{
   ConnectData OUT;
   OUT.hpos = mul(modelview, float4(IN.position, 1));
   return OUT;
}
)";
// The output is the plain light colour, with no falloff or normals, so a covered texel has a value
// known in advance. Alpha is 1 here, which tells a drawn texel from a cleared one, whose alpha is
// 0.
const char* const kLightColourPixel = R"(float4 main(uniform float4 lightColor) : COLOR0
{
   return float4(lightColor.rgb, 1);
}
)";

class AdvancedLightBinGLTest : public test::D3D9OnGLTest
{
protected:
    void SetUp() override
    {
        test::D3D9OnGLTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function. Without this
        // check the fixture would go on to make materials with no usable device.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The folder comes first because the shader scope is built on it and the script below
        // names its files through albgltest:/.
        mFolder = std::make_unique<test::MountedFolder>("albgltest");
        mMaterials = std::make_unique<test::MaterialWorld>();
        mShaders = std::make_unique<test::ShaderGenScope>(*mFolder);
        mFolder->write("sphereV.hlsl", kSphereVertex);
        mFolder->write("colourP.hlsl", kLightColourPixel);
        // Culling and the depth test are both off, so the sphere's triangles are drawn whichever
        // way they face and whatever the depth buffer holds.
        test::MaterialWorld::eval(
            "new ShaderData(albglShader) { DXVertexShaderFile = \"albgltest:/sphereV.hlsl\"; "
            "DXPixelShaderFile = \"albgltest:/colourP.hlsl\"; pixVersion = 3.0; };"
            "new GFXStateBlockData(albglBothSides) { cullDefined = true; cullMode = GFXCullNone; zDefined = "
            "true; zEnable = false; };"
            "new CustomMaterial(AL_PointLightMaterial) { shader = albglShader; stateBlock = albglBothSides; "
            "version = 3.0; };");
        mManager = std::make_unique<AdvancedLightManager>();
    }
    void TearDown() override
    {
        // The manager goes first, while the shaders, materials and device still exist, and the
        // folder last. After a skipped SetUp these pointers are null, and resetting them does
        // nothing.
        mManager.reset();
        mShaders.reset();
        mMaterials.reset();
        test::D3D9OnGLTest::TearDown();
        mFolder.reset();
    }

    /// Draws frames of lights through one bin seen from the origin looking
    /// along +y and returns the light buffer's texels after the last, as
    /// (r, g, b, a).
    std::vector<ColorI> drawFrames(const std::vector<std::vector<LightInfo*>>& frames, std::uint32_t& width)
    {
        std::vector<ColorI> texels;
        SceneManager scene(true);
        auto* pass = new RenderPassManager;
        pass->assignName("DiffuseRenderPassManager");
        EXPECT_TRUE(pass->addToSim());
        // The buffer is made in the format of the bitmap it is later copied into, so the bytes can
        // be compared without conversion.
        auto* bin = new AdvancedLightBinManager(mManager.get(), nullptr, GFXFormatR8G8B8A8);
        EXPECT_TRUE(bin->addToSim());
        pass->addManager(bin);

        MatrixF camera(true);
        ViewFrustum frustum;
        // The camera matrix is the identity, so the eye is at the origin. The field of view is 90
        // degrees with a square aspect, so at distance d the view reaches d units to each side.
        frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 100.0f, camera);
        MatrixF view = camera;
        view.inverse();
        MatrixF projection;
        frustum.getProjectionMatrix(projection);
        SceneRenderState state(&scene, SPT_Diffuse,
                               SceneCameraView(RectI(0, 0, 64, 64), frustum, view, projection), pass);
        // The pass gets the same view and projection as the render state, so that what is drawn
        // through either agrees on where the light is.
        pass->getMatrixSet().setSceneMatrices(state.getWorldToCameraMatrix(), state.getProjectionMatrix());
        StrongRef<GFXWindowTarget> window = mDevice->allocWindowTarget(&mWindow);
        mDevice->setActiveRenderTarget(window);
        // The light buffer takes the window's size and the device's viewport,
        // and draws with the pass's depth buffer.
        mDevice->setViewport(RectI(Point2I(0, 0), window->getSize()));
        GFXTexHandle depth;
        EXPECT_TRUE(depth.allocate(static_cast<std::uint32_t>(window->getSize().x),
                                   static_cast<std::uint32_t>(window->getSize().y), GFXFormatD24S8,
                                   &GFXDefaultZTargetProfile, "light bin test depth", -1));
        // The depth texture has the window's size, as the light buffer does, because the two are
        // bound together for drawing.
        pass->setDepthTargetTexture(depth.getPointer());
        for (const std::vector<LightInfo*>& lights : frames)
        {
            // Lights are added afresh for each frame and cleared after it, so a frame with an
            // empty list really draws none, though the bin is the same.
            for (LightInfo* light : lights)
                bin->addLight(light);
            EXPECT_TRUE(mDevice->beginScene());
            bin->render(&state);
            mDevice->endScene();
            bin->clearAllLights();
        }

        // If there is no buffer or the copy fails, the result stays empty and width is not
        // written. Callers therefore check for an empty result before they divide by width.
        if (GFXTextureObject* buffer = bin->getTargetTexture(0))
        {
            GBitmap bitmap(static_cast<std::uint32_t>(buffer->getWidth()),
                           static_cast<std::uint32_t>(buffer->getHeight()), false, GFXFormatR8G8B8A8);
            if (buffer->copyToBitmap(&bitmap))
            {
                width = bitmap.getWidth();
                // Rows are stored one after another, so the texel (x, y) is found at y * width +
                // x.
                for (std::uint32_t y = 0; y < bitmap.getHeight(); ++y)
                    for (std::uint32_t x = 0; x < width; ++x)
                    {
                        ColorI pixel;
                        (void)bitmap.getPixel(x, y, pixel);
                        texels.push_back(pixel);
                    }
            }
        }
        // The window target is released when this function returns, so the device must let go of
        // it first.
        mDevice->setActiveRenderTarget(nullptr);
        // The bin is deleted before the pass it was added to, and both before the scene, which is
        // a local and goes last.
        bin->deleteObject();
        pass->deleteObject();
        return texels;
    }

    std::unique_ptr<test::MountedFolder> mFolder;
    std::unique_ptr<test::MaterialWorld> mMaterials;
    std::unique_ptr<test::ShaderGenScope> mShaders;
    std::unique_ptr<AdvancedLightManager> mManager;
};

// At distance 10 with range 3 the sphere's outline lies at tan(asin(0.3)), about 0.31 of the half
// view. It covers roughly the middle third of the buffer, from 0.34 to 0.66 of its width.
void makeRedPointLight(LightInfo& light, float brightness)
{
    light.setType(LightInfo::Point);
    light.setColor(ColorF(1, 0, 0, 1));
    light.setBrightness(brightness);
    light.setRange(3.0f);
    light.setPosition(Point3F(0, 10, 0));
}
} // namespace

TEST_F(AdvancedLightBinGLTest, APointLightLightsItsSphereAndNothingElse)
{
    struct Case
    {
        const char* name;
        float brightness;
        std::uint8_t centreRed;
    };
    // A light too dim to see is not drawn at all.
    const Case cases[] = {{"bright", 1.0f, 255}, {"too dim", 0.0005f, 0}};
    for (const Case& c : cases)
    {
        LightInfo light;
        makeRedPointLight(light, c.brightness);
        std::uint32_t width = 0;
        const std::vector<ColorI> texels = drawFrames({{&light}}, width);
        // This has to be an assertion, since width is still 0 when nothing was read back and the
        // next line divides by it.
        ASSERT_FALSE(texels.empty()) << c.name;
        const std::size_t height = texels.size() / width;
        // The light lies straight ahead on +y, so its sphere is centred in the buffer. In a 64 x
        // 64 buffer the index would be 32 * 64 + 32 = 2080.
        const ColorI centre = texels[(height / 2) * width + width / 2];
        // Past the light's range, near the left edge.
        const ColorI outside = texels[(height / 2) * width + 4];
        // Full red at brightness 1 is written as 1.0, which an 8-bit channel stores as 255. Green
        // and blue stay 0 in both cases.
        EXPECT_EQ(centre.red, c.centreRed) << c.name;
        EXPECT_EQ(centre.green, 0) << c.name;
        EXPECT_EQ(centre.blue, 0) << c.name;
        // Outside the sphere the cleared buffer stays black.
        EXPECT_EQ(outside, ColorI(0, 0, 0, 0)) << c.name;
    }
}

TEST_F(AdvancedLightBinGLTest, AFrameWithoutLightsStillClearsTheBuffer)
{
    LightInfo light;
    makeRedPointLight(light, 1.0f);
    std::uint32_t width = 0;
    // The first frame paints the sphere red and the second has no lights. The texels are from the
    // second, so red left in them would mean that the bin skipped the clear when it had nothing to
    // draw.
    const std::vector<ColorI> texels = drawFrames({{&light}, {}}, width);
    ASSERT_FALSE(texels.empty());
    for (const ColorI& texel : texels)
        ASSERT_EQ(texel, ColorI(0, 0, 0, 0));
}

TEST_F(AdvancedLightBinGLTest, ShadowedSpotAndSunMaterialsCompileThroughTheShaderPath)
{
    // The light shader picks its shadow code by the macros the bin passes;
    // a spot map and the sun's split map pass none for their type, which
    // must not reach the compiler as a macro without a name.
    mFolder->write("shadowP.hlsl", "float4 main(uniform float4 lightColor) : COLOR0\n{\n"
                                   "#if defined(SOFTSHADOW) && !defined(NO_SHADOW)\n"
                                   "   return float4(lightColor.rgb, 1);\n"
                                   "#else\n"
                                   "   return float4(0, 0, 0, 1);\n"
                                   "#endif\n}\n");
    // Both materials use the one shader written above, and they have to exist before
    // findLightMaterial is asked for them.
    test::MaterialWorld::eval(
        "new ShaderData(albglShadowShader) { DXVertexShaderFile = \"albgltest:/sphereV.hlsl\"; "
        "DXPixelShaderFile = \"albgltest:/shadowP.hlsl\"; pixVersion = 3.0; };"
        "new CustomMaterial(AL_SpotLightMaterial) { shader = albglShadowShader; stateBlock = albglBothSides; "
        "version = 3.0; };"
        "new CustomMaterial(AL_VectorLightMaterial) { shader = albglShadowShader; stateBlock = "
        "albglBothSides; "
        "version = 3.0; };");
    // The bin is registered but not added to a render pass, because looking up a material needs no
    // frame.
    auto* bin = new AdvancedLightBinManager(mManager.get(), nullptr, GFXFormatR8G8B8A8);
    ASSERT_TRUE(bin->addToSim());
    // Capture starts after the set-up, so the lines checked at the end come from the material
    // lookups.
    test::LogCapture log;
    struct Case
    {
        const char* name;
        LightInfo::Type type;
        std::int32_t shadow;
    };
    // The two cases are the light types whose shadow maps add no macro of their own: a spot light
    // with a spot map and the sun with a split map.
    for (const Case& c :
         {Case{"spot", LightInfo::Spot, ShadowType_Spot}, Case{"sun", LightInfo::Vector, ShadowType_PSSM}})
    {
        AdvancedLightBinManager::LightMaterialInfo* info = bin->findLightMaterial(c.type, c.shadow, false);
        ASSERT_NE(info, nullptr) << c.name;
        ASSERT_NE(info->matInstance, nullptr) << c.name;
        EXPECT_TRUE(info->matInstance->isValid()) << c.name;
        // A nameless macro may not stop the material from being valid, so the macros are checked
        // one by one as well.
        for (const ShaderMacro& macro : info->matInstance->getUserMacros())
            EXPECT_FALSE(macro.name.isEmpty()) << c.name;
    }
    // The log is searched too, as a rejected macro or a failed initialisation may show only there.
    for (const test::LoggedLine& line : log.lines())
    {
        EXPECT_EQ(line.text.find("invalid macro"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("Failed to initialize material"), std::string::npos) << line.text;
    }
    // The bin was given the raw manager pointer, so it is deleted here, before TearDown destroys
    // the manager.
    bin->deleteObject();
}
