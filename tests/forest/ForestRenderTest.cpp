// What a forest submits for a render pass: the item path near the camera,
// the batch path far off, the debugging switches, the reflection's longer
// reach, the batch size limit and the cell-box instance.
#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "forest/forest.h"
#include "forest/forestFixture.h"
#include "forest/render/forestCellBatch.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/sceneTestSupport.h"
#include "support/gfxRecordingDevice.h"
#include "support/mountedFolder.h"

namespace
{
class ProbeBatch;

/// Items drawn one by one count themselves; beyond imposterFrom they are
/// imposters, gathered in ProbeBatch batches.
class ProbeForestItemData : public test::BoxForestItemData
{
public:
    // Counts the call and draws nothing, so after a render the counter equals the number of trees
    // that went down the item path. Returning true reports the item as drawn.
    bool renderItem(ShapeRenderState&, const ForestItem&) override
    {
        ++rendered;
        return true;
    }
    bool isImposterAt(const SceneRenderState*, const ForestItem&, float distance) override
    {
        // The comparison is strict: with the default of 100 a tree exactly 100 away is still drawn
        // as an item. A negative imposterFrom turns every distance into an imposter.
        return distance > imposterFrom;
    }
    ForestCellBatch* createBatch() override;

    float imposterFrom = 100.0f;
    std::int32_t rendered = 0;
    std::int32_t submitted = 0;
};

// Reports back to the item type instead of drawing. The count goes up once for each submitted
// batch and not for each tree, so 30 far trees in one batch raise it by 1.
class ProbeBatch : public ForestCellBatch
{
public:
    explicit ProbeBatch(ProbeForestItemData* type) : mType(type) {}

protected:
    // Compares pointers, so a batch holds trees of exactly the one type object that created it.
    bool acceptsItem(const ForestItem& item) override { return item.dataBlock == mType; }
    void rebuild() override {}
    void submit(SceneRenderState*) override { ++mType->submitted; }

private:
    ProbeForestItemData* mType;
};

ForestCellBatch* ProbeForestItemData::createBatch()
{
    // Defined below ProbeBatch because constructing one needs the complete class.
    return new ProbeBatch(this);
}

/// Takes any item, so only the size limit refuses.
class OpenBatch : public ForestCellBatch
{
protected:
    bool acceptsItem(const ForestItem&) override { return true; }
    void rebuild() override {}
    void submit(SceneRenderState*) override {}
};

/// A camera at (0, y, 2) looking along +y.
SceneCameraView forestCameraAt(float y, float farDistance)
{
    MatrixF camera(true);
    camera.setPosition(Point3F(0.0f, y, 2.0f));
    ViewFrustum frustum;
    // A quarter-turn field of view with a near plane at 0.1. Only the far plane varies between
    // tests, since it decides which distant trees are candidates at all.
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, farDistance, camera);
    return SceneCameraView(RectI(0, 0, 100, 100), frustum, camera, camera);
}

class ForestRender : public testing::Test
{
protected:
    // The order matters: the type is registered before any tree uses it, and the forest gets its
    // empty planting file before addToSim, because registration is when the file is loaded.
    void SetUp() override
    {
        mType = new ProbeForestItemData;
        mType->assignName("forestRenderProbe");
        ASSERT_TRUE(mType->addToSim());
        ForestData empty;
        ASSERT_TRUE(ForestDataFile::write(empty, mFolder.path("render.forest").c_str()));
        mForest = new Forest;
        ASSERT_TRUE(mForest->setDataFile(mFolder.path("render.forest").c_str()));
        ASSERT_TRUE(mForest->addToSim());
        // TearDown reads these back by index, so both lists must keep the same order.
        mSaved = {Forest::smForceImposters, Forest::smDisableImposters, Forest::smDrawCells};
    }
    void TearDown() override
    {
        Forest::smForceImposters = mSaved[0];
        Forest::smDisableImposters = mSaved[1];
        Forest::smDrawCells = mSaved[2];
        // The forest goes before the type, because its items hold pointers to that type.
        mForest->deleteObject();
        mType->deleteObject();
        delete mPass;
    }
    // Lays the trees out in rows of 20, one unit apart. For a count of 30 that is 20 trees at y
    // and 10 at y + 1, with x running from x to x + 19.
    void plant(float x, float y, std::uint32_t count = 1)
    {
        for (std::uint32_t i = 0; i < count; ++i)
            ASSERT_NE(mForest->getData()->addItem(ForestItem::takeNextKey(), mType,
                                                  test::transformAt(x + float(i % 20), y + float(i / 20)),
                                                  1.0f),
                      nullptr);
    }
    // Zeroes the static counters and the probe's own before preparing one pass, so the
    // expectations after a call describe that call alone, even when a test renders several times.
    void render(float cameraY, ScenePassType pass = SPT_Diffuse, float farDistance = 1000.0f)
    {
        Forest::smCellsRendered = Forest::smCellsBatched = Forest::smCellItemsBatched = 0;
        mType->rendered = mType->submitted = 0;
        SceneRenderState state(&mScene, pass, forestCameraAt(cameraY, farDistance), mPass);
        state.getCullingContext().disableZoneCulling(true);
        mForest->prepareRender(&state);
    }

    // Members are built in this order and destroyed in reverse, so the script engine and the
    // kernel exist before the scene and the device and outlast them.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    test::GFXRecordingDevice mDevice;
    SceneManager mScene{true};
    test::CountingRenderPass* mPass = new test::CountingRenderPass;
    test::MountedFolder mFolder{"forestrender"};
    ProbeForestItemData* mType = nullptr;
    Forest* mForest = nullptr;
    std::vector<bool> mSaved;
};
} // namespace

TEST_F(ForestRender, NearCellsDrawTheirItemsAndFarCellsTheirBatches)
{
    // Two buckets: one near, one far.
    plant(0.0f, 50.0f, 30);
    // The near trees lie within about 55 units of the camera, under the imposter distance of 100.
    // These are far past it, and the far plane of 5000 keeps them in view.
    plant(0.0f, 2500.0f, 30);
    render(0.0f, SPT_Diffuse, 5000.0f);
    EXPECT_EQ(mType->rendered, 30);
    EXPECT_EQ(mType->submitted, 1);
    EXPECT_EQ(Forest::smCellItemsBatched, 30);
    EXPECT_EQ(Forest::smCellsBatched, 1);
    // The device's matrices are put back.
    EXPECT_EQ(mDevice.getWorldMatrix(), MatrixF(true));
}

TEST_F(ForestRender, ACameraInsideACellTakesTheItemPathUnlessForced)
{
    // Every distance now counts as an imposter, so only the camera's being inside the cell can
    // explain trees drawn one by one.
    mType->imposterFrom = -1.0f;
    plant(0.0f, 0.0f, 2);
    render(-0.4f);
    EXPECT_EQ(mType->rendered, 2);
    EXPECT_EQ(mType->submitted, 0);

    Forest::smForceImposters = true;
    render(-0.4f);
    EXPECT_EQ(mType->rendered, 0);
    EXPECT_EQ(mType->submitted, 1);

    // The force switch is still on here. With both switches set, disabling wins over the batch,
    // yet the trees do not return to the item path: nothing is drawn.
    Forest::smDisableImposters = true;
    render(-0.4f);
    EXPECT_EQ(mType->rendered, 0);
    EXPECT_EQ(mType->submitted, 0);
    EXPECT_EQ(Forest::smCellsBatched, 0);
}

TEST_F(ForestRender, AReflectionReachesTheForestsScaledFarDistance)
{
    // The trees stand beyond the default far distance of 1000. A reflection with scalar 2 reaches
    // 2000 and finds them, with scalar 1 it stops at 1000, and the diffuse pass ignores the
    // scalar.
    plant(0.0f, 1500.0f, 5);
    struct Case
    {
        ScenePassType pass;
        float scalar;
        std::int32_t submitted;
    } cases[] = {
        {SPT_Diffuse, 2.0f, 0},
        {SPT_Reflect, 1.0f, 0},
        {SPT_Reflect, 2.0f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.pass) + " " + std::to_string(c.scalar));
        mForest->setLodReflectScalar(c.scalar);
        render(0.0f, c.pass);
        EXPECT_EQ(mType->submitted, c.submitted);
    }
}

TEST_F(ForestRender, TheCellBoxesAreSubmittedInTheDiffusePassOnly)
{
    plant(0.0f, 50.0f);
    Forest::smDrawCells = true;
    for (ScenePassType pass : {SPT_Diffuse, SPT_Reflect, SPT_Shadow})
    {
        SCOPED_TRACE(pass);
        // The pass keeps the hashes of earlier renders, so they are cleared before each one to
        // count only its own instances.
        mPass->typeHashes.clear();
        render(0.0f, pass);
        EXPECT_EQ(mPass->count(RenderPassManager::RIT_Editor), pass == SPT_Diffuse ? 1 : 0);
    }
    Forest::smDrawCells = false;
    mPass->typeHashes.clear();
    render(0.0f);
    EXPECT_EQ(mPass->count(RenderPassManager::RIT_Editor), 0);
}

TEST_F(ForestRender, ABatchTakesItemsUntilItHoldsMoreThanTenThousand)
{
    OpenBatch batch;
    ForestItem item;
    item.key = 1;
    item.worldBox = Box3F(0, 0, 0, 1, 1, 1);
    // The same item goes in each time, so a repeated key is no reason to refuse. The limit looks
    // at what the batch already holds: at 10000 one more is taken, at 10001 it is refused.
    for (std::uint32_t i = 0; i < 10000; ++i)
        ASSERT_TRUE(batch.add(item));
    EXPECT_TRUE(batch.add(item));
    EXPECT_EQ(batch.getItems().size(), 10001u);
    EXPECT_FALSE(batch.add(item));
    EXPECT_EQ(batch.getItems().size(), 10001u);
    EXPECT_TRUE(batch.isDirty());
}
