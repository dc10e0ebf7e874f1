// The "Sky" bin drawn for real: the Direct3D 9 device over OpenGL (Mesa's
// llvmpipe through SDL's offscreen driver) draws the sky box with its fog
// band, the sun's corona and the three cloud layers through the game's own
// cloud shaders, seen from the origin looking along +y pitched up 20
// degrees, as the sky benchmark draws them; the back buffer's pixels are
// compared with the picture that scene makes. Skipped where no OpenGL
// context can be made.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "gfx/D3D9/d3d9OnGLTest.h"
#include "gfx/bitmap/gBitmap.h"
#include "materials/materialManager.h"
#include "materials/materialPassSupport.h"
#include "renderInstance/renderObjectMgr.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/sceneTestSupport.h"
#include "skyBinScene.h"
#include "support/mountedFolder.h"
#include "support/testPaths.h"

namespace
{
constexpr std::int32_t kSize = 64;

class SkyBinGLTest : public test::D3D9OnGLTest
{
protected:
    SkyBinGLTest() : test::D3D9OnGLTest(kSize, kSize) {}

    void SetUp() override
    {
        test::D3D9OnGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mFolder = std::make_unique<test::MountedFolder>("skybingltest");
        mMaterials = std::make_unique<test::MaterialWorld>();
        mShaders = std::make_unique<test::ShaderGenScope>(*mFolder);
        mScenes = std::make_unique<test::SceneManagers>();
        // The material manager came up after the device: it takes the
        // device's default features now, as the game's does when its device
        // starts (the fog band's generated material needs them for a pass).
        MaterialManager::get()->flushAndReinitAll();
        for (const auto& [name, text] : skyscene::shaderFiles(test::gameFolder()))
            mFolder->write(name, text);
        skyscene::declareMaterials("skybingltest");
    }
    void TearDown() override
    {
        for (SimObject* object : mObjects)
            if (object->isProperlyAdded())
                object->deleteObject();
        mObjects.clear();
        mScenes.reset();
        mShaders.reset();
        mMaterials.reset();
        test::D3D9OnGLTest::TearDown();
        mFolder.reset();
    }

    /// Draws two frames of the objects through a pass with a "Sky" bin and
    /// returns the back buffer after the second, row by row, as 0xRRGGBB.
    std::vector<std::uint32_t> drawFrames()
    {
        std::vector<std::uint32_t> pixels;
        MatrixF camera(true);
        camera.set(Point3F(-20.0f * std::numbers::pi_v<float> / 180.0f, 0.0f, 0.0f));
        MatrixF worldToCamera = camera;
        worldToCamera.inverse();
        ViewFrustum frustum;
        frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 100.0f, camera);
        auto* pass = new RenderPassManager;
        EXPECT_TRUE(pass->addToSim());
        pass->addManager(new RenderObjectMgr(RenderPassManager::RIT_Sky, 0.1f, 0.1f));
        {
            SceneRenderState state(
                gClientSceneGraph, SPT_Diffuse,
                SceneCameraView(RectI(0, 0, kSize, kSize), frustum, worldToCamera, MatrixF(true)), pass);
            for (int frame = 0; frame < 2; ++frame)
            {
                api()->BeginScene();
                mDevice->setViewport(RectI(0, 0, kSize, kSize));
                mDevice->clear(7, ColorI(0, 0, 0, 255), 1.0f, 0);
                mDevice->setFrustum(frustum);
                mDevice->setWorldMatrix(worldToCamera);
                for (SceneObject* object : mObjects)
                    object->prepareRender(&state);
                pass->renderBins(&state);
                pass->clearFrame();
                api()->EndScene();
            }
        }
        pass->deleteObject();
        test::BackBufferShot shot;
        std::unique_ptr<GBitmap> bitmap(shot._captureBackBuffer());
        if (!bitmap)
            return pixels;
        for (std::uint32_t y = 0; y < bitmap->getHeight(); ++y)
            for (std::uint32_t x = 0; x < bitmap->getWidth(); ++x)
            {
                ColorI pixel;
                (void)bitmap->getPixel(x, y, pixel);
                pixels.push_back(std::uint32_t(pixel.red) << 16 | std::uint32_t(pixel.green) << 8 |
                                 pixel.blue);
            }
        return pixels;
    }

    std::unique_ptr<test::MountedFolder> mFolder;
    std::unique_ptr<test::MaterialWorld> mMaterials;
    std::unique_ptr<test::ShaderGenScope> mShaders;
    std::unique_ptr<test::SceneManagers> mScenes;
    std::vector<SceneObject*> mObjects;
};
} // namespace

TEST_F(SkyBinGLTest, TheBenchmarkSceneDrawsItsPicture)
{
    ASSERT_TRUE(skyscene::addObjects([this](SceneObject* object)
                                     { return skyscene::addClientObject(object, mObjects); }));

    const std::vector<std::uint32_t> pixels = drawFrames();
    ASSERT_EQ(pixels.size(), std::size_t(kSize * kSize));
    // The layers sample a unit holding no texture, which reads opaque
    // black: they cover the sky down to the dome's lower edge. Below it the
    // box's colour shows where the band, in the scene's grey fog colour,
    // leaves it: a strip over the horizon of the side ahead; the band's
    // skirt covers the rest.
    const std::uint32_t kBlack = 0x000000, kBoxColour = 0x3366e6, kFogColour = 0x7f7f7f;
    const std::int32_t kFirstBelowClouds[kSize] = {
        47, 47, 47, 47, 47, 46, 46, 46, 46, 46, 46, 46, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45,
        45, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 45, 45,
        45, 45, 45, 45, 45, 45, 45, 45, 45, 46, 46, 46, 46, 46, 46, 46, 47, 47, 47, 47};
    const std::int32_t kFirstFog[kSize] = {47, 47, 47, 47, 47, 46, 46, 46, 46, 46, 46, 46, 45, 45, 45, 45,
                                           48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48,
                                           48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48,
                                           45, 45, 45, 45, 45, 46, 46, 46, 46, 46, 46, 46, 47, 47, 47, 47};
    int wrong = 0;
    for (std::int32_t y = 0; y < kSize; ++y)
        for (std::int32_t x = 0; x < kSize; ++x)
        {
            const std::uint32_t expected = y < kFirstBelowClouds[x] ? kBlack
                                           : y < kFirstFog[x]       ? kBoxColour
                                                                    : kFogColour;
            const std::uint32_t pixel = pixels[std::size_t(y * kSize + x)];
            if (pixel != expected && ++wrong <= 8)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << pixel << ", not "
                              << expected;
        }
    EXPECT_EQ(wrong, 0);
}
