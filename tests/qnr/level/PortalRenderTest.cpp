// A portal in the world editor: its polygon, filled and outlined, before
// the volume a zone draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>

#include "console/simTestSupport.h"
#include "qnr/level/portal.h"
#include "renderInstance/renderObjectMgr.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/simPath.h"
#include "support/gfxRecordingDevice.h"

namespace
{
class PortalRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPass = new RenderPassManager;
        // The pass is not handed to the scene or to the render state anywhere below; it is just
        // registered under this name.
        mPass->assignName("DiffuseRenderPassManager");
        ASSERT_TRUE(mPass->addToSim());
        mPass->addManager(mObjects = new RenderObjectMgr);
        gEditingMission = true;
    }
    void TearDown() override
    {
        // The flag is global, so it has to be reset or later tests in the same program would run
        // in editor mode.
        gEditingMission = false;
        mPass->deleteObject();
    }

    /// The draws of one editor render of the space.
    std::size_t drawsOf(SceneSpace& space)
    {
        // Emptying the record first makes the count, and the indices used by the caller, refer to
        // this render alone.
        mDevice.draws.clear();
        ViewFrustum frustum;
        MatrixF camera(true);
        // Five units back on -Y and looking along +Y, so a space at the origin lies between the
        // near distance 0.1 and the far distance 100.
        camera.setPosition(Point3F(0, -5, 0));
        frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 100.0f, camera);
        SceneRenderState state(&mScene, SPT_Diffuse,
                               SceneCameraView(RectI(0, 0, 100, 100), frustum, MatrixF(true), MatrixF(true)));
        space.prepareRender(&state);
        mPass->renderBins(&state);
        return mDevice.draws.size();
    }

    test::SimKernel mKernel;
    test::GFXRecordingDevice mDevice;
    SceneManager mScene{true};
    RenderPassManager* mPass = nullptr;
    RenderObjectMgr* mObjects = nullptr;
};
} // namespace

TEST_F(PortalRenderTest, ThePolygonIsFilledAndOutlinedBeforeTheVolume)
{
    Zone zone;
    // Gives the plain zone the scale a portal has by default, so both draw the same volume and the
    // difference is the polygon.
    zone.setScale(Point3F(1, 0.25f, 1));
    const std::size_t volumeDraws = drawsOf(zone);
    Portal portal;
    ASSERT_EQ(drawsOf(portal), volumeDraws + 2);
    // The record still holds the portal's render, the last one made. Another drawsOf call would
    // clear it and invalidate these references.
    const auto& fill = mDevice.draws[0];
    const auto& outline = mDevice.draws[1];
    EXPECT_GT(fill.primitiveCount, 0u);
    EXPECT_GT(outline.primitiveCount, 0u);
    // This portal was never in a scene, so it has no classification that could colour it.
    EXPECT_EQ(portal.getEditorWireColor(), ColorI(255, 255, 255, 255));
}
