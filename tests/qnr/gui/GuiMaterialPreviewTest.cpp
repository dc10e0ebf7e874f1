// The material preview on the recording device: orbit limits and the wheel,
// the mouse mapping and panning, its own light across sleeps and wakes, the
// camera query and a draw that leaves the scene's fog alone.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "lighting/lightManager.h"
#include "qnr/gui/guiMaterialPreview.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneTestSupport.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace
{
// The view is created through script, as a GUI file would do it, and starts asleep and without a
// model. Tests that need the light or panning wake it themselves and put it back to sleep at the
// end.
class MaterialPreviews : public ::testing::Test
{
protected:
    MaterialPreviews()
    {
        // The sample shape is written out as a real file, so setModel goes through the normal
        // loading path.
        const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*test::makeSampleShape());
        mFolder.write("body.dts", std::string(bytes.begin(), bytes.end()));
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);");
        Con::evaluateText("new GuiMaterialPreview(MatPreviewTestView);");
        mView = dynamic_cast<GuiMaterialPreview*>(Sim::lookupObject("MatPreviewTestView"));
    }
    // The body runs before any member is destroyed, so the view is deleted while the simulation,
    // the scene managers and the device still exist. The pointer is null if the constructor's cast
    // failed.
    ~MaterialPreviews() override
    {
        if (mView)
            mView->deleteObject();
    }
    std::string path(const char* name) const { return mFolder.path(name); }
    // Goes through script to cover the console methods and their text arguments too:
    // "deleteModel()" becomes "MatPreviewTestView.deleteModel();".
    void run(const std::string& call) { Con::evaluateText(("MatPreviewTestView." + call + ";").c_str()); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    test::GFXRecordingDevice mDevice;
    test::MountedFolder mFolder{"matpreview127"};
    GuiMaterialPreview* mView = nullptr;
};

// The tests below pass 0x1 for Shift and 0x4 for Ctrl.
GuiInputEvent previewAt(std::int32_t x, std::int32_t y, std::uint8_t modifier = 0)
{
    GuiInputEvent event;
    event.mousePoint = Point2I(x, y);
    event.modifier = modifier;
    return event;
}
} // namespace

TEST_F(MaterialPreviews, OrbitDistanceKeepsItsLimitsButTheWheelDoesNot)
{
    ASSERT_NE(mView, nullptr);
    // Without a model the distance is held between 0 and 5. A loaded model raises the lower limit
    // to its radius, so -1 gives 0 before loading and 3 after, while 10 gives 5 both times.
    struct Case
    {
        float asked;
        float before;
        float after; // with the model loaded (radius 3)
    };
    for (const Case& c : {Case{10.0f, 5.0f, 5.0f}, Case{-1.0f, 0.0f, 3.0f}, Case{4.0f, 4.0f, 4.0f}})
    {
        // No model has been set at this point, so this also covers deleting when there is nothing
        // to delete.
        mView->deleteModel();
        run("setOrbitDistance(" + std::to_string(c.asked) + ")");
        EXPECT_FLOAT_EQ(mView->getOrbitDistance(), c.before) << c.asked;
    }
    run("setModel(\"" + path("body.dts") + "\")");
    ASSERT_NE(mView->getModel(), nullptr);
    for (const Case& c : {Case{10.0f, 5.0f, 5.0f}, Case{-1.0f, 0.0f, 3.0f}, Case{4.0f, 4.0f, 4.0f}})
    {
        run("setOrbitDistance(" + std::to_string(c.asked) + ")");
        EXPECT_FLOAT_EQ(mView->getOrbitDistance(), c.after) << c.asked;
    }
    // The last case left the distance at 4. Thirty notches of 0.1 bring it to 7, past the limit of
    // 5, and eighty back bring it to 7 - 8 = -1, below zero. The tolerance absorbs the rounding
    // that adds up over the notches.
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(mView->onMouseWheelDown(previewAt(0, 0)));
    EXPECT_NEAR(mView->getOrbitDistance(), 7.0f, 1e-4f);
    for (int i = 0; i < 80; ++i)
        EXPECT_TRUE(mView->onMouseWheelUp(previewAt(0, 0)));
    EXPECT_NEAR(mView->getOrbitDistance(), -1.0f, 1e-4f);

    // The capture has to exist before the load that is meant to fail. A failed load also drops the
    // model shown before, so getModel answers null and not the old shape.
    test::LogCapture log;
    run("setModel(\"" + path("missing.dts") + "\")");
    EXPECT_EQ(mView->getModel(), nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "GuiMaterialPreview: Failed to load model " + path("missing.dts") +
                                 ". Please check your model name and load a valid model."));
}

TEST_F(MaterialPreviews, PressesStartTheirDragsAndOnlyTheMiddleAsksForAnActiveControl)
{
    ASSERT_NE(mView, nullptr);
    // With the control inactive, a middle press is ignored and the state stays 0, while left and
    // right presses still start their drags with states 4 and 1. Each release must bring the state
    // back to 0 before the next case.
    mView->setActive(false);
    struct Case
    {
        const char* what;
        void (GuiMaterialPreview::*press)(const GuiInputEvent&);
        void (GuiMaterialPreview::*release)(const GuiInputEvent&);
        std::int32_t state;
    };
    const Case cases[] = {
        {"middle", &GuiMaterialPreview::onMiddleMouseDown, &GuiMaterialPreview::onMiddleMouseUp, 0},
        {"left", &GuiMaterialPreview::onMouseDown, &GuiMaterialPreview::onMouseUp, 4},
        {"right", &GuiMaterialPreview::onRightMouseDown, &GuiMaterialPreview::onRightMouseUp, 1},
    };
    for (const Case& c : cases)
    {
        (mView->*c.press)(previewAt(3, 4));
        EXPECT_EQ(mView->getMouseState(), c.state) << c.what;
        (mView->*c.release)(previewAt(3, 4));
        EXPECT_EQ(mView->getMouseState(), 0) << c.what;
    }
    // Rotation follows a right drag without limits.
    mView->onRightMouseDown(previewAt(0, 0));
    // Each pixel turns the camera by 0.01: 10 across adds 0.1 to z, and -20 down takes 0.2 from x.
    // The view is still inactive here, which does not stop a right drag.
    mView->onRightMouseDragged(previewAt(10, -20));
    EXPECT_NEAR(mView->getCameraRotation().z, -0.5235988f + 0.1f, 1e-5f);
    EXPECT_NEAR(mView->getCameraRotation().x, 0.5235988f - 0.2f, 1e-5f);
    mView->onRightMouseUp(previewAt(0, 0));
}

TEST_F(MaterialPreviews, PanningMovesTheOrbitPointAgainstTheRightAxis)
{
    ASSERT_NE(mView, nullptr);
    // Panning starts with the middle button, which an inactive control ignores, so the view is
    // woken first.
    mView->awaken();
    ASSERT_TRUE(mView->isAwake());
    struct Case
    {
        const char* what;
        std::uint8_t modifier;
        Point2I drag;
        float perPixel; // share of distance / 20 per pixel
    };
    // At distance 5 the base is 5 / 20 = 0.25. A fast pixel moves the orbit point 0.25 * 0.04 =
    // 0.01, a Shift pixel 0.0025, and the three-pixel drags 0.03.
    const Case cases[] = {
        {"fast", 0, Point2I(1, 0), 0.04f},
        {"slow with Shift", 0x1, Point2I(1, 0), 0.01f},
        {"forward with Ctrl", 0x4, Point2I(0, 3), 0.04f},
        {"up", 0, Point2I(0, 3), 0.04f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ViewCameraQuery query;
        // The camera is queried before its position and matrix are read, so they match the current
        // orbit point. The point moves in every case, so it is read afresh each time, while the
        // distance to it stays 5.
        ASSERT_TRUE(mView->queryCamera(query));
        const Point3F center = mView->getOrbitCenter();
        const float distance = std::sqrt((mView->getCameraPos() - center).lenSquared());
        EXPECT_NEAR(distance, 5.0f, 1e-4f);
        // A copy from before the drag; its columns 0, 1 and 2 are the axes the expected movement
        // is built from.
        MatrixF rotation = mView->getCameraMatrix();
        Point3F right, forward, up;
        rotation.getColumn(0, right);
        rotation.getColumn(1, forward);
        rotation.getColumn(2, up);

        mView->onMiddleMouseDown(previewAt(0, 0));
        ASSERT_EQ(mView->getMouseState(), GuiMaterialPreview::Panning);
        mView->onMiddleMouseDragged(previewAt(c.drag.x, c.drag.y, c.modifier));
        // The orbit point is read only after a query has followed the drag. By then the pan delta,
        // checked at the end of the case, must be back to zero, or the next query would move the
        // point again.
        ASSERT_TRUE(mView->queryCamera(query));
        mView->onMiddleMouseUp(previewAt(0, 0));
        const Point3F moved = mView->getOrbitCenter() - center;
        const float step = distance / 20.0f * c.perPixel;
        // The sign is negative because dragging to the right moves the orbit point to the left, so
        // the picture follows the mouse.
        Point3F expected = right * (-step * float(c.drag.x));
        // With Ctrl, vertical movement goes along the forward axis with its height dropped. The
        // rest is not scaled back to length 1, so a tilted camera moves less than a level one.
        if (c.modifier & 0x4)
            expected += Point3F(forward.x, forward.y, 0.0f) * (step * float(c.drag.y));
        else
            expected += up * (step * float(c.drag.y));
        EXPECT_NEAR(moved.x, expected.x, 1e-5f);
        EXPECT_NEAR(moved.y, expected.y, 1e-5f);
        EXPECT_NEAR(moved.z, expected.z, 1e-5f);
        if (c.modifier & 0x4)
        {
            // Exact on purpose: a forward pan must not change the height at all, not even by
            // rounding.
            EXPECT_EQ(moved.z, 0.0f);
        }
        EXPECT_EQ(mView->getPanDelta(), Point3F(0, 0, 0));
    }
    // The camera sits the orbit distance back along its forward axis.
    const Point3F back = mView->getOrbitCenter() - mView->getCameraMatrix().getColumn3F(1) * 5.0f;
    EXPECT_NEAR(mView->getCameraPos().x, back.x, 1e-4f);
    EXPECT_NEAR(mView->getCameraPos().z, back.z, 1e-4f);
    mView->putToSleep();
}

TEST_F(MaterialPreviews, TheLightIsResetAtEveryWake)
{
    ASSERT_NE(mView, nullptr);
    // Before the first wake the colours wait for the light.
    run("setLightColor(\"0.2 0.3 0.4\")");
    // The view has no light until it first wakes. The colour set while it slept is kept and given
    // to the new light, with alpha 1.
    EXPECT_EQ(mView->getLight(), nullptr);
    mView->awaken();
    ASSERT_TRUE(mView->isAwake());
    ASSERT_NE(mView->getLight(), nullptr);
    EXPECT_EQ(mView->getLight()->getColor(), ColorF(0.2f, 0.3f, 0.4f, 1.0f));

    run("setLightColor(\"2 -1 0.5 0.2\")");
    run("setAmbientLightColor(\"0.1 7 -3 0\")");
    // Each channel is clamped to 0 to 1 and alpha is forced to 1, whatever the text says: "2 -1
    // 0.5 0.2" becomes (1, 0, 0.5, 1).
    EXPECT_EQ(mView->getLight()->getColor(), ColorF(1.0f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ(mView->getLight()->getAmbient(), ColorF(0.1f, 1.0f, 0.0f, 1.0f));
    // A left drag turns the light.
    mView->onMouseDown(previewAt(0, 0));
    mView->onMouseDragged(previewAt(10, 0));
    mView->onMouseUp(previewAt(10, 0));
    // The direction a wake sets has x = 0, as checked below, so a clear x component shows that the
    // drag turned the light.
    EXPECT_GT(std::fabs(mView->getLight()->getDirection().x), 0.1f);

    // Sleeping and waking discards the colours and the turn made above. The light comes back white
    // with half-grey ambient, unlike at the first wake, which used the colour set beforehand.
    mView->putToSleep();
    mView->awaken();
    ASSERT_TRUE(mView->isAwake());
    // The length of (0, 0.707, -0.707), just under 1; dividing by it gives the normalised
    // direction, about 0.70711 per axis.
    const float n = std::sqrt(0.707f * 0.707f * 2.0f);
    const Point3F direction = mView->getLight()->getDirection();
    EXPECT_EQ(mView->getLight()->getColor(), ColorF(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(mView->getLight()->getAmbient(), ColorF(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_NEAR(direction.x, 0.0f, 1e-5f);
    EXPECT_NEAR(direction.y, 0.707f / n, 1e-5f);
    EXPECT_NEAR(direction.z, -0.707f / n, 1e-5f);
    // The light stands 10000 units back along its direction, so y is about -7071. The tolerance is
    // wide because a float carries few decimals at that size.
    EXPECT_NEAR(mView->getLight()->getPosition().y, -10000.0f * 0.707f / n, 1e-1f);
    mView->putToSleep();
}

TEST_F(MaterialPreviews, QueryAndDrawLeaveTheScenesFogAlone)
{
    ASSERT_NE(mView, nullptr);
    ViewCameraQuery query;
    // The query answers while the view is asleep and has no model.
    ASSERT_TRUE(mView->queryCamera(query));
    EXPECT_FLOAT_EQ(query.nearDist, 0.42f);
    EXPECT_FLOAT_EQ(query.farDist, 2100.0f);
    EXPECT_FLOAT_EQ(query.fov, 45.0f);
    EXPECT_EQ(query.cameraMatrix, mView->getCameraMatrix());

    auto* pass = new RenderPassManager;
    pass->assignName("DiffuseRenderPassManager");
    ASSERT_TRUE(pass->addToSim());
    ASSERT_NE(gClientSceneGraph, nullptr);
    // A density other than zero makes a reset visible, and 0.25 has an exact binary form, so it
    // can be compared with EXPECT_EQ. The scene graph is shared, so the value goes back to 0 at
    // the end.
    gClientSceneGraph->getFogData().density = 0.25f;
    mView->awaken();
    ASSERT_TRUE(mView->isAwake());
    run("setModel(\"" + path("body.dts") + "\")");
    mView->drawWorld(RectI(0, 0, 10, 10));
    EXPECT_EQ(gClientSceneGraph->getFogData().density, 0.25f);

    run("deleteModel()");
    // With the model gone, a draw must add nothing to the device's list; the fog is checked again
    // because this path could skip the code that restores it.
    const std::size_t draws = mDevice.draws.size();
    mView->drawWorld(RectI(0, 0, 10, 10));
    EXPECT_EQ(mDevice.draws.size(), draws);
    EXPECT_EQ(gClientSceneGraph->getFogData().density, 0.25f);
    // There may be no active light manager, and then the check is left out. If there is one, the
    // preview must not leave its own light behind as the scene's sun.
    if (LightManager* lights = LightManager::findActive())
    {
        EXPECT_EQ(lights->getSpecialLight(LightManager::slSunLightType), nullptr);
    }
    mView->putToSleep();
    gClientSceneGraph->getFogData().density = 0.0f;
    pass->deleteObject();
}
