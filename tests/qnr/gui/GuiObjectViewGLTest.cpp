// The object view drawn for real: the Direct3D 9 device over OpenGL (Mesa's
// llvmpipe through SDL's offscreen driver), basic lighting, a white model
// lit by the view's own light and read back from the back buffer. Skipped
// where no OpenGL context can be made.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "gfx/D3D9/d3d9OnGLTest.h"
#include "lighting/basic/basicLightManager.h"
#include "materials/materialPassSupport.h"
#include "qnr/gui/guiObjectView.h"
#include "scene/sceneManager.h"
#include "scene/sceneTestSupport.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"

namespace
{
class ObjectViewGLTest : public test::D3D9OnGLTest
{
protected:
    void SetUp() override
    {
        test::D3D9OnGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The device made again as the program makes it, through its
        // window's target, which then draws into the device's back buffer.
        GFXDevice::destroyDevice();
        mWindow.mode_.resolution.set(mWidth, mHeight);
        mDevice = new GFXPCD3D9Device(mD3D, 0);
        mTarget = mDevice->allocWindowTarget(&mWindow);
        ASSERT_TRUE(mDevice->isInitialized());
        mWorld = std::make_unique<World>();
        const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*test::makeSampleShape());
        mWorld->folder.write("box.dts", std::string(bytes.begin(), bytes.end()));
        ASSERT_NE(gClientSceneGraph, nullptr);
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "new RenderPassManager(DiffuseRenderPassManager);"
            "DiffuseRenderPassManager.addManager(new RenderMeshMgr() { renderOrder = 0.5; "
            "processAddOrder = 0.5; });");
        test::MaterialWorld::eval("singleton Material(ObjViewGLStone) { mapTo = \"stone\"; "
                                  "diffuseColor[0] = \"1 1 1 1\"; };");
        // After the pass: the manager finds its bins there.
        ASSERT_TRUE(gClientSceneGraph->setLightManager(&mWorld->lighting));
    }
    void TearDown() override
    {
        if (mWorld)
        {
            if (SimObject* pass = Sim::lookupObject("DiffuseRenderPassManager"))
                pass->deleteObject();
            gClientSceneGraph->setLightManager(nullptr);
        }
        mWorld.reset();
        mTarget = nullptr;
        test::D3D9OnGLTest::TearDown();
    }

    /// The view's picture of the sample shape under a light of that colour.
    std::unique_ptr<GBitmap> draw(const char* lightColor, const char* ambient = "0.35 0.35 0.35 1")
    {
        Con::evaluateText((std::string("new GuiObjectView(ObjViewGLView) { shapeFile = \"") +
                           mWorld->folder.path("box.dts") + "\"; lightColor = \"" + lightColor +
                           "\"; lightAmbient = \"" + ambient + "\"; lightDirection = \"0 1 -1\"; };")
                              .c_str());
        auto* view = dynamic_cast<GuiObjectView*>(Sim::lookupObject("ObjViewGLView"));
        EXPECT_NE(view, nullptr);
        if (!view)
            return nullptr;
        (void)view->resize(Point2I(0, 0), Point2I(mWidth, mHeight));
        view->setCameraRotation(30.0f, 0.0f, 0.0f, 6.0f);
        view->awaken();
        mDevice->setActiveRenderTarget(mTarget);
        EXPECT_TRUE(mDevice->beginScene());
        mDevice->clear(1 | 2, ColorI(0, 0, 255, 255), 1.0f, 0);
        view->onRender(Point2I(0, 0), RectI(0, 0, mWidth, mHeight));
        mDevice->endScene();
        test::BackBufferShot shot;
        std::unique_ptr<GBitmap> picture(shot._captureBackBuffer());
        mDevice->setActiveRenderTarget(nullptr);
        view->deleteObject();
        return picture;
    }

    struct World
    {
        test::ScriptEngine engine;
        test::SimKernel kernel;
        test::SceneManagers scenes;
        test::MountedFolder folder{"objviewgl125"};
        test::MaterialWorld materials;
        test::ShaderGenScope shaders{folder};
        BasicLightManager lighting;
    };
    std::unique_ptr<World> mWorld;
    StrongRef<GFXWindowTarget> mTarget;
};
} // namespace

TEST_F(ObjectViewGLTest, TheModelIsLitByTheViewsLight)
{
    const std::unique_ptr<GBitmap> red = draw("1 0 0 1", "0 0 0 1");
    const std::unique_ptr<GBitmap> green = draw("0 1 0 1", "0 0 0 1");
    ASSERT_TRUE(red && green);
    // The centre shows the model's lit face in the light's colour; a corner
    // keeps the cleared blue.
    ColorI redCentre, greenCentre, corner;
    ASSERT_TRUE(red->getPixel(32, 36, redCentre));
    ASSERT_TRUE(green->getPixel(32, 36, greenCentre));
    ASSERT_TRUE(red->getPixel(1, 1, corner));
    EXPECT_GT(redCentre.red, 60);
    EXPECT_LT(redCentre.green, 30);
    EXPECT_GT(greenCentre.green, 60);
    EXPECT_LT(greenCentre.red, 30);
    EXPECT_NEAR(redCentre.red, greenCentre.green, 4);
    EXPECT_EQ(corner, ColorI(0, 0, 255, 255));
}

// The view's ambient colour reaches the model, whatever the scene's own
// ambient (which follows the level's sun): faces the light misses show it.
TEST_F(ObjectViewGLTest, TheModelTakesTheViewsAmbient)
{
    const std::unique_ptr<GBitmap> green = draw("0 0 0 1", "0 0.6 0 1");
    const std::unique_ptr<GBitmap> dark = draw("0 0 0 1", "0 0 0 1");
    ASSERT_TRUE(green && dark);
    ColorI greenCentre, darkCentre;
    ASSERT_TRUE(green->getPixel(32, 36, greenCentre));
    ASSERT_TRUE(dark->getPixel(32, 36, darkCentre));
    EXPECT_GT(greenCentre.green, 100);
    EXPECT_LT(greenCentre.red, 20);
    EXPECT_LT(darkCentre.green, 20);
    EXPECT_LT(darkCentre.red, 20);
}
