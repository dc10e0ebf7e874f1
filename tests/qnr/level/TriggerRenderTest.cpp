// The editor drawing of triggers and physical zones: submitted only while
// their render switch is on or they are selected, drawn filled and as a wire.
#include <gtest/gtest.h>

#include <numbers>

#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "qnr/level/physicalZone.h"
#include "qnr/level/trigger.h"
#include "qnr/level/triggerPolyhedron.h"
#include "renderInstance/renderObjectMgr.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "support/gfxRecordingDevice.h"

namespace
{
// Holds one pass with one editor bin, so the bin's element count is exactly what the object under
// test submitted. The members are built before the constructor body runs and destroyed after the
// destructor body, so the pass is added and deleted while the kernel exists.
class VolumeRenderTest : public testing::Test
{
protected:
    VolumeRenderTest()
    {
        mPass = new RenderPassManager;
        mPass->assignName("DiffuseRenderPassManager");
        EXPECT_TRUE(mPass->addToSim());
        mPass->addManager(mBin = new RenderObjectMgr(RenderPassManager::RIT_Editor, 1.0f, 1.0f));
    }
    ~VolumeRenderTest() override
    {
        // The switches are console variables, not members, so they are turned off by hand even if
        // a test stopped with one on.
        Con::setVariableBool("$Trigger::renderTriggers", false);
        Con::setVariableBool("$PhysicalZone::renderZones", false);
        mPass->deleteObject();
    }

    // Calls prepareRender directly, without a scene traversal that might skip the object. The
    // count is taken between submission and renderBins. An element left in the bin would make the
    // next call return 2 instead of 1.
    std::uint32_t render(SceneObject& object)
    {
        mDevice.draws.clear();
        ViewFrustum frustum;
        frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 100.0f, MatrixF(true));
        SceneRenderState state(&mScene, SPT_Diffuse,
                               SceneCameraView(RectI(0, 0, 100, 100), frustum, MatrixF(true), MatrixF(true)));
        object.prepareRender(&state);
        const std::uint32_t submitted = mBin->getElementCount();
        mPass->renderBins(&state);
        return submitted;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::GFXRecordingDevice mDevice;
    SceneManager mScene{true};
    RenderPassManager* mPass = nullptr;
    RenderObjectMgr* mBin = nullptr;
};
} // namespace

TEST_F(VolumeRenderTest, VolumesDrawOnlyWhenSwitchedOnOrSelected)
{
    // Needs no polyhedron text, unlike the zone below: a trigger without one falls back to a box.
    auto* trigger = new Trigger();
    ASSERT_TRUE(trigger->addToSim());
    auto* zone = new PhysicalZone();
    // A zone builds no default shape: give it one to draw.
    ASSERT_TRUE(TriggerPolyhedron::parseText("0 0 0 1 0 0 0 1 0 0 0 1", zone->mPolyhedron));
    ASSERT_TRUE(zone->addToSim());
    const struct
    {
        SceneObject* object;
        const char* variable;
    } cases[] = {{trigger, "$Trigger::renderTriggers"}, {zone, "$PhysicalZone::renderZones"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(render(*c.object), 0u) << c.variable;
        EXPECT_TRUE(mDevice.draws.empty()) << c.variable;
        Con::setVariableBool(c.variable, true);
        EXPECT_EQ(render(*c.object), 1u) << c.variable;
        EXPECT_FALSE(mDevice.draws.empty()) << c.variable;
        // Switched off before selecting, so the next draw can come only from the selection.
        Con::setVariableBool(c.variable, false);
        c.object->setSelected(true);
        EXPECT_EQ(render(*c.object), 1u) << c.variable;
        c.object->setSelected(false);
    }
    trigger->deleteObject();
    zone->deleteObject();
}
