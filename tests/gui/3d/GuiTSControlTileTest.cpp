// A 3D view rendered during a tiled screenshot narrows its frustum to the
// tile and draws with an identity view matrix.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consolePaths.h"
#include "console/sim/sim.h"
#include "core/mountSystem.h"
#include "gfx/screenShot.h"
#include "gui/3d/guiTSControl.h"
#include "platform/posixVolume.h"
#include "support/gfxRecordingDevice.h"
#include "support/tempFolder.h"

namespace
{
// The camera is the same on each query, so a change in the recorded frustum can come only from the
// tiling and not from the view.
class TileCameraCtrl : public GuiTSCtrl
{
public:
    bool queryCamera(ViewCameraQuery& query) override
    {
        query.cameraMatrix = MatrixF(true);
        query.nearDist = 0.1f;
        query.farDist = 100.0f;
        query.fov = 1.5f;
        query.ortho = false;
        return true;
    }
    void drawWorld(const RectI&) override
    {
        // Edges and view matrix are taken during the world draw, while the tile's settings are in
        // force.
        const ViewFrustum& frustum = GFXDevice::get()->getFrustum();
        left = frustum.getNearLeft();
        right = frustum.getNearRight();
        top = frustum.getNearTop();
        bottom = frustum.getNearBottom();
        view = GFXDevice::get()->getViewMatrix();
    }

    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    MatrixF view{true};
};

class GuiTSControlTileTest : public ::testing::Test
{
protected:
    // The working directory is saved in the initialiser list, before the body mounts drives, so
    // the destructor can put back the one that was there first.
    GuiTSControlTileTest() : mSavedCwd(Quenor::FS::getMountSystem().getCwd())
    {
        Con::initScriptEngine();
        Sim::init();
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);");
        Platform::mountDrives();
        // User data is pointed at the temporary folder for the length of the test.
        Con::setUserDataPathForTesting(mFolder.string().c_str());
    }
    ~GuiTSControlTileTest() override
    {
        // The path override, the mounted root and the working directory are undone before the
        // folder they may refer to is removed.
        Con::setUserDataPathForTesting(nullptr);
        Quenor::FS::getMountSystem().unmountRoot(String("C"));
        Quenor::FS::getMountSystem().setCwd(mSavedCwd);
        std::filesystem::remove_all(mFolder);
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    test::GFXRecordingDevice device;
    std::filesystem::path mFolder = test::freshFolder("ts_tile");
    Quenor::Path mSavedCwd;
};
} // namespace

TEST_F(GuiTSControlTileTest, ATiledScreenShotNarrowsTheFrustumToTheTile)
{
    auto* view = new TileCameraCtrl();
    ASSERT_TRUE(view->addToSim());
    (void)view->resize(Point2I(0, 0), Point2I(100, 100));
    view->awaken();
    auto render = [&] { view->onRender(Point2I(0, 0), RectI(Point2I(0, 0), view->getExtent())); };

    render();
    // A baseline taken with no screenshot installed, against which the tile's edges are measured.
    const float left = view->left, right = view->right, top = view->top, bottom = view->bottom;

    // The plain screenshot object reads no back buffer, so its capture ends
    // after the frame of the first tile: column 0 of the top row.
    ScreenShot* shot = new ScreenShot();
    ScreenShot::install(shot);
    // Two tiles per side, so each tile covers half the width and half the height.
    shot->setPending("shots/tiled", "PNG", 2, 0.0f);
    MatrixF moved(true);
    moved.setPosition(Point3F(5.0f, 6.0f, 7.0f));
    // A matrix other than the identity is left on the device, so the identity seen in the world
    // draw must have been set by the render itself.
    device.setViewMatrix(moved);
    shot->capture(Point2I(100, 100), render);
    // The capture stopped after its first tile, so the request is still open.
    EXPECT_TRUE(shot->isPending());
    EXPECT_NEAR(view->left, left, 1e-6f);
    // With a field of 1.5 radians the near edges are about -0.093 and 0.093. The top left tile
    // keeps the left and top edges, while its right and bottom edges move to the middle, at 0.
    EXPECT_NEAR(view->right, left + (right - left) / 2.0f, 1e-6f);
    EXPECT_NEAR(view->bottom, bottom + (top - bottom) / 2.0f, 1e-6f);
    EXPECT_NEAR(view->top, top, 1e-6f);
    EXPECT_EQ(view->view, MatrixF(true));

    // A single capture leaves the frustum whole.
    shot->setPending("shots/single", "PNG", 1, 0.0f);
    shot->capture(Point2I(100, 100), render);
    EXPECT_NEAR(view->right, right, 1e-6f);
    EXPECT_NEAR(view->bottom, bottom, 1e-6f);
    ScreenShot::uninstall(shot);
    view->deleteObject();
}
