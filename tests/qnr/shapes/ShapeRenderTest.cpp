// What a shape submits for drawing: skipped when every mesh is hidden or in
// a shadow pass without itself, images left out when fully cloaked, cloak
// and fade as one translucency, and the detail of the control object.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/simTestSupport.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/shapes/shapeBase.h"
#include "qnr/shapes/shapeImage.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "shapeWorld.h"
#include "support/gfxRecordingDevice.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Runs a client-flagged shape through prepareShapeRender and checks what it hands over for
// drawing. RecordingShape overrides the submit step, so each call leaves a record of slot,
// translucency and detail in place of a draw. The fixture builds the shape, its datablock and one
// mounted image, and render() performs a single pass and returns the records in submission order.
// The tests then vary cloak, fade, mesh hiding, pass type and detail scale and compare the
// records. The last test also needs a connected server and client pair, because being a control
// object depends on a connection.
struct Submitted
{
    std::int32_t slot;
    float translucency;
    std::int32_t detail;
};

/// Records what it would draw instead of drawing it.
class RecordingShape : public ShapeBase
{
public:
    void makeGhost() { mNetFlags |= ClientGhost; }
    void setCloakLevel(float level) { mCloakLevel = level; }
    BitSet& meshBits() { return mMeshHidden; }
    MountedImage& image(std::int32_t slot) { return mMountedImageList.make(slot); }
    // Reads translucency and detail at the moment of the call, so a record holds what was in force
    // for that submission. Slot -1 stands for the shape itself and 0 or above for a mounted image.
    void submitBatchRender(SceneRenderState*, std::int32_t slot) override
    {
        submitted.push_back({slot, getRenderTranslucency(), mShapeInstance->getCurrentDetail()});
    }
    std::vector<Submitted> submitted;
};

class ShapeRender : public ::testing::Test
{
protected:
    // The order matters: the datablock is registered and preloaded before the shape takes it, and
    // the ghost flag is set before onNewDataBlock so that the shape is set up as a client object
    // from the start.
    void SetUp() override
    {
        const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*test::makeSampleShape());
        mFolder.write("draw.dts", std::string(bytes.begin(), bytes.end()));
        mData = new ShapeBaseData();
        mData->shapeName = StringTable::get().insert(mFolder.path("draw.dts").c_str());
        ASSERT_TRUE(mData->addToSim(98));
        String error;
        ASSERT_TRUE(mData->preload(true, error)) << error.c_str();
        mImageData = new ShapeBaseImageData();
        ASSERT_TRUE(mImageData->addToSim(99));
        mShape = new RecordingShape();
        mShape->makeGhost();
        ASSERT_TRUE(mShape->onNewDataBlock(mData, false));
        ASSERT_TRUE(mShape->addToSim());
        ASSERT_TRUE(mShape->mountImage(mImageData, 0, true, NetStringRef()));
        // The image datablock names no shape of its own, so slot 0 borrows an instance of the
        // datablock's shape. Without it the image would have nothing to submit and the expected
        // slot 0 would be missing.
        mShape->image(0).shapeInstance[0] = std::make_unique<TSShapeInstance>(mData->shapeResource, true);
    }
    // The detail scale is static and would leak into later tests if it were not restored. The
    // shape goes before the datablocks it refers to.
    void TearDown() override
    {
        TSShapeInstance::smDetailAdjust = mSavedAdjust;
        mShape->deleteObject();
        delete mPass;
        mImageData->deleteObject();
        mData->deleteObject();
    }
    // Clears the earlier records first, so the result belongs to this one pass. The defaults give
    // a diffuse pass that includes the shape itself, seen from ten units down the Y axis.
    std::vector<Submitted> render(std::int32_t pass = SPT_Diffuse, bool self = true, float y = -10.0f)
    {
        mShape->submitted.clear();
        SceneRenderState state(&mScene, pass, test::cameraOnYAxis(y), mPass);
        mShape->prepareShapeRender(&state, self, true);
        return mShape->submitted;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::GFXRecordingDevice mDevice;
    SceneManager mScene{false};
    RenderPassManager* mPass = new RenderPassManager;
    // Read while the fixture is constructed, before a test body can change the static.
    const float mSavedAdjust = TSShapeInstance::smDetailAdjust;
    test::MountedFolder mFolder{"sbrender"};
    ShapeBaseData* mData = nullptr;
    ShapeBaseImageData* mImageData = nullptr;
    RecordingShape* mShape = nullptr;
};
} // namespace

TEST_F(ShapeRender, HiddenMeshesShadowsCloakAndFadeDecideWhatIsSubmitted)
{
    struct Case
    {
        const char* what;
        float cloak;
        float fade;
        std::vector<std::int32_t> slots;
        float translucency;
    };
    // The expected translucency fits (1 - cloak) * fade: half cloaked and half faded gives 0.5 *
    // 0.5 = 0.25. Slots are compared as a list, so the image must also come before the shape.
    const Case cases[] = {
        {"plain", 0.0f, 1.0f, {0, -1}, 1.0f},
        {"fully cloaked", 1.0f, 1.0f, {-1}, 0.0f},
        {"fading at 0.3", 0.0f, 0.3f, {0, -1}, 0.3f},
        {"half cloaked and fading", 0.5f, 0.5f, {0, -1}, 0.25f},
    };
    for (const Case& c : cases)
    {
        mShape->setCloakLevel(c.cloak);
        mShape->setFadeVal(c.fade);
        const std::vector<Submitted> out = render();
        std::vector<std::int32_t> slots;
        for (const Submitted& s : out)
        {
            slots.push_back(s.slot);
            EXPECT_FLOAT_EQ(s.translucency, c.translucency) << c.what;
        }
        EXPECT_EQ(slots, c.slots) << c.what;
    }
    // Back to fully opaque, so that an empty result below can come only from the hidden meshes or
    // the pass.
    mShape->setCloakLevel(0.0f);
    mShape->setFadeVal(1.0f);

    // Every mesh hidden draws nothing; one shown draws again.
    mShape->setAllMeshesHidden(true);
    EXPECT_TRUE(render().empty());
    mShape->setMeshHiddenByIndex(3, false);
    // One visible mesh is enough to bring back both submissions, the image and the shape.
    EXPECT_EQ(render().size(), 2u);
    // An empty set is not "every mesh hidden".
    mShape->meshBits().setSize(0);
    EXPECT_EQ(render().size(), 2u);

    // A shadow pass draws only with the shape itself.
    EXPECT_TRUE(render(SPT_Shadow, false).empty());
    EXPECT_EQ(render(SPT_Shadow, true).size(), 2u);
}

TEST_F(ShapeRender, APreparedShapeCopiesTheRenderFrameKey)
{
    // Only a shape that reaches the detail choice copies it: an all-hidden
    // shape is skipped before.
    const std::uint32_t saved = ShapeBase::smRenderFrameKey;
    ShapeBase::smRenderFrameKey = 41;
    mShape->setAllMeshesHidden(true);
    (void)render();
    // Zero is the starting value, since nothing has been rendered before this point; the key 41
    // must not have been copied.
    EXPECT_EQ(mShape->getLastRenderFrame(), 0u);
    mShape->setAllMeshesHidden(false);
    (void)render();
    EXPECT_EQ(mShape->getLastRenderFrame(), 41u);
    ShapeBase::smRenderFrameKey = saved;
}

TEST_F(ShapeRender, TheControlObjectDrawsAtTheHighestDetail)
{
    // Seen as if small, a shape draws at a lower detail ...
    std::int32_t lower = 0;
    // Halves the scale from 0.5 until a detail above 0 is chosen, at most 16 rounds before the
    // limit. A round that submits nothing counts as -1 and the search goes on. The last record is
    // the shape's own, as images come first.
    for (float adjust = 0.5f; adjust > 0.00001f && lower <= 0; adjust *= 0.5f)
    {
        TSShapeInstance::smDetailAdjust = adjust;
        const std::vector<Submitted> out = render();
        lower = out.empty() ? -1 : out.back().detail;
    }
    EXPECT_GT(lower, 0);

    // ... but the client's control object draws, on the device, at detail 0.
    test::GamePair pair;
    // The detail scale stays at the low value found above, so a detail of 0 further down comes
    // from control and not from the viewing distance.
    ASSERT_TRUE(pair.connect());
    auto* controlled = new ShapeBase();
    ASSERT_TRUE(controlled->setDataBlock(mData));
    ASSERT_TRUE(controlled->addToSim());
    pair.server->activateGhosting();
    pair.server->setControlObject(controlled);
    // Gives the connection time to create the ghost and to tell the client which object it
    // controls.
    pair.step(12);
    auto* ghost = dynamic_cast<ShapeBase*>(pair.client->getControlObject());
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->isDrawnAtFullDetail());
    EXPECT_FALSE(mShape->isDrawnAtFullDetail());
    {
        SceneRenderState state(&mScene, SPT_Diffuse, test::cameraOnYAxis(-10.0f), mPass);
        ghost->prepareRender(&state);
    }
    EXPECT_EQ(ghost->getShapeInstance()->getCurrentDetail(), 0);
    EXPECT_EQ(mDevice.getWorldMatrix(), MatrixF(true)); // put back after drawing
    // The connection lets go of the object before it is deleted.
    pair.server->setControlObject(nullptr);
    controlled->deleteObject();
}
