// The mesh bin on the recording device: runs of instances inside shared
// material passes, texture rebinding, overrides and instancing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "renderInstance/renderBinTestSupport.h"
#include "renderInstance/renderMeshMgr.h"

namespace
{
using Log = std::vector<std::string>;

// Tests queue instances from mWorld.mesh() on the pass, call render() and compare two results: the
// number of draws it returns and the order of material calls in mWorld.log. The bin is created
// with new and given to the pass, so the fixture keeps a plain pointer and does not delete it.
class RenderMeshTest : public ::testing::Test
{
protected:
    RenderMeshTest()
    {
        mBin = new RenderMeshMgr();
        mWorld.pass->addManager(mBin);
    }

    std::size_t render() { return mWorld.renderPass(); }

    test::RenderBinWorld mWorld;
    RenderMeshMgr* mBin = nullptr;
};

// Stands in for an override that refuses a material: it ignores its argument, so an instance with
// a material and one without get the same null answer.
BaseMatInstance* noMaterial(BaseMatInstance*)
{
    return nullptr;
}
} // namespace

TEST_F(RenderMeshTest, AnEmptyBinTouchesNoDeviceState)
{
    test::expectEmptyRenderLeavesDeviceAlone(mWorld.device, *mBin);
}

TEST_F(RenderMeshTest, TranslucentInstancesAreNotDrawn)
{
    test::LoggingMatInstance material(mWorld.log, "m");
    GeometryRenderInst* inst = mWorld.mesh(&material);
    // The flag has to be set before addInst, because the bin turns the instance away at
    // submission: the element count is already 0 before anything is rendered.
    inst->isTranslucent = true;
    mWorld.pass->addInst(inst);
    EXPECT_EQ(mBin->getElementCount(), 0u);
    EXPECT_EQ(render(), 0u);
    EXPECT_TRUE(mWorld.log.empty());
}

TEST_F(RenderMeshTest, EqualInstancesShareOnePassAndANewLightMapRebindsStagesOnly)
{
    test::LoggingMatInstance material(mWorld.log, "m");
    mWorld.pass->addInst(mWorld.mesh(&material, 1.0f));
    // Differs from the first instance in its light map alone, apart from the position used to tell
    // the two apart in the log.
    GeometryRenderInst* second = mWorld.mesh(&material, 2.0f);
    StrongRef<test::RecordingTexture> lightMap = new test::RecordingTexture();
    second->lightmap = lightMap;
    mWorld.pass->addInst(second);
    EXPECT_EQ(render(), 2u);
    // One "m pass" serves both instances. The second adds "m textures" between its scene data and
    // its buffers, which is the light map being rebound without setting the pass up again.
    EXPECT_EQ(mWorld.log, (Log{"m pass", "m transforms 1", "m scene", "m buffers", "m transforms 2",
                               "m scene", "m textures", "m buffers"}));
    EXPECT_EQ(material.lastSceneData.lightMapTex, lightMap.getPointer());
}

TEST_F(RenderMeshTest, ADifferentMiscTextureOrBufferStartsANewPass)
{
    test::LoggingMatInstance material(mWorld.log, "m");
    StrongRef<test::RecordingTexture> misc = new test::RecordingTexture();
    // The instance stores the address of this reference, so it has to stay alive until render()
    // has run.
    GFXVertexBufferRef otherBuffer;
    mWorld.pass->addInst(mWorld.mesh(&material, 1.0f));
    GeometryRenderInst* withMisc = mWorld.mesh(&material, 2.0f);
    withMisc->miscTex = misc;
    mWorld.pass->addInst(withMisc);
    GeometryRenderInst* otherGeometry = mWorld.mesh(&material, 3.0f);
    otherGeometry->vertBuff = &otherBuffer;
    mWorld.pass->addInst(otherGeometry);
    EXPECT_EQ(render(), 3u);
    // Any two of the three instances differ in misc texture, vertex buffer or both, so the count
    // is 3 whatever order the bin sorts them into.
    EXPECT_EQ(std::count(mWorld.log.begin(), mWorld.log.end(), "m pass"), 3);
}

TEST_F(RenderMeshTest, AnOverrideReturningNullDrawsNothing)
{
    test::LoggingMatInstance material(mWorld.log, "m");
    mBin->materialOverride = RenderBinManager::MaterialOverride(&noMaterial);
    mWorld.pass->addInst(mWorld.mesh(&material, 1.0f));
    // With an override set, a missing material on the instance changes nothing: the override
    // answers for this one too, and its null skips the draw.
    mWorld.pass->addInst(mWorld.mesh(nullptr, 2.0f));
    EXPECT_EQ(render(), 0u);
    EXPECT_TRUE(mWorld.log.empty());

    // Without an override an instance without material and without a
    // warning material is skipped.
    mBin->materialOverride = RenderBinManager::MaterialOverride();
    mWorld.pass->addInst(mWorld.mesh(nullptr, 2.0f));
    EXPECT_EQ(render(), 0u);
}

TEST_F(RenderMeshTest, TwoPassesOverThreeInstancesDrawSixTimes)
{
    test::LoggingMatInstance material(mWorld.log, "m", 2);
    for (float x : {1.0f, 2.0f, 3.0f})
        mWorld.pass->addInst(mWorld.mesh(&material, x));
    EXPECT_EQ(render(), 6u);
    // Passes form the outer loop and instances the inner one: transforms, scene data and buffers
    // are set again per instance in both passes. Three instances times two passes give the six
    // draws, and the same ten entries appear twice.
    const Log pass = {"m pass",  "m transforms 1", "m scene",        "m buffers", "m transforms 2",
                      "m scene", "m buffers",      "m transforms 3", "m scene",   "m buffers"};
    Log expected = pass;
    expected.insert(expected.end(), pass.begin(), pass.end());
    EXPECT_EQ(mWorld.log, expected);
}

TEST_F(RenderMeshTest, AFullInstancingStreamDrawsAndTheNextRunStartsBehindIt)
{
    test::LoggingMatInstance material(mWorld.log, "m");
    // Limits one instanced draw to three instances, so the five below split into runs of 3 and 2.
    material.instanceBatch = 3;
    for (float x : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f})
        mWorld.pass->addInst(mWorld.mesh(&material, x));
    EXPECT_EQ(render(), 2u);
    // "m advance" marks an instance written to the stream, and "m buffers" comes once per run,
    // just before its draw. After the third instance the stream is full, so a new pass starts with
    // instance 4 and ends in the second draw.
    EXPECT_EQ(mWorld.log, (Log{"m pass", "m transforms 1", "m scene", "m advance", "m transforms 2",
                               "m scene", "m advance", "m transforms 3", "m scene", "m advance", "m buffers",
                               "m pass", "m transforms 4", "m scene", "m advance", "m transforms 5",
                               "m scene", "m advance", "m buffers"}));
}

TEST_F(RenderMeshTest, WithoutItsOwnRecordAnInstanceDrawsItsBuffersEntry)
{
    test::LoggingMatInstance material(mWorld.log, "m");
    // Makes room for 12 indices and 2 primitive records, so index 1, used below, is the last valid
    // entry.
    mWorld.primitiveBuffer.set(&mWorld.device, 12, 2, StaticBuffer);
    ASSERT_FALSE(mWorld.primitiveBuffer.isNull());
    mWorld.primitiveBuffer->mPrimitiveArray[1].type = GFXTriangleList;
    mWorld.primitiveBuffer->mPrimitiveArray[1].numPrims = 5;
    GeometryRenderInst* inst = mWorld.mesh(&material);
    // A null record makes the bin fall back to primBuffIndex, which picks entry 1 of the buffer's
    // list. The draw must therefore report that entry's 5 primitives.
    inst->prim = nullptr;
    inst->primBuffIndex = 1;
    mWorld.pass->addInst(inst);
    ASSERT_EQ(render(), 1u);
    EXPECT_EQ(mWorld.device.draws[0].primitiveCount, 5u);
    EXPECT_TRUE(mWorld.device.draws[0].indexed);
}

TEST_F(RenderMeshTest, TheStateBlocksCullEachWay)
{
    // Read after the fixture has built its bin, so state blocks made during setup do not count
    // towards the two expected here.
    const std::uint32_t before = mWorld.device.builds;
    mBin->initStateBlocks();
    EXPECT_EQ(mWorld.device.builds, before + 2);
}
