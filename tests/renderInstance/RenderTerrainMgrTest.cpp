// The terrain bin on the recording device: cells through their cell
// materials in submission order, the statistics and their reset, the
// wireframe switch and the shadow pass's override material.
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "math/viewFrustum.h"
#include "renderInstance/renderBinTestSupport.h"
#include "renderInstance/renderTerrainMgr.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "terrain/terrCellMaterial.h"

namespace
{
using Log = std::vector<std::string>;

/// A cell material of a set number of passes that logs "cell x far" for its
/// transforms and keeps the last scene data.
class CountingCellMaterial : public TerrainCellMaterial
{
public:
    CountingCellMaterial(Log& log, std::uint32_t passes) : mLog(log), mPasses(passes) {}
    void setViewTransforms(const MatrixF& objectToWorld, const MatrixF&, const MatrixF&,
                           float farDist) override
    {
        mLog.push_back("cell " + std::to_string(static_cast<int>(objectToWorld.getPosition().x)) + " " +
                       std::to_string(static_cast<int>(farDist)));
    }
    // Returns true once for each pass, then false once while setting the count back to zero, so
    // one material can serve many cells. With 2 passes the calls give true, true, false, and the
    // next cell starts over at the first pass.
    bool bindNextPass(SceneRenderState*, const MaterialSceneData& data) override
    {
        // Stored ahead of the end check, so the call that returns false records its data as well.
        lastSceneData = data;
        if (mPass == mPasses)
        {
            mPass = 0;
            return false;
        }
        ++mPass;
        return true;
    }
    MaterialSceneData lastSceneData;

private:
    Log& mLog;
    std::uint32_t mPasses;
    std::uint32_t mPass = 0;
};

// Holds a render pass with a terrain bin as its manager. Tests submit cells, render, then compare
// the recorded draws, the shared log and the script counters.
class RenderTerrainTest : public ::testing::Test
{
protected:
    RenderTerrainTest()
    {
        mBin = new RenderTerrainMgr();
        mWorld.pass->addManager(mBin);
        // This event zeroes the cell and draw counters, so that counts from an earlier test in the
        // same process do not leak into this one.
        GFXDevice::raiseDeviceEvent(GFXDevice::deStartOfFrame);
    }
    ~RenderTerrainTest() override
    {
        // The switch is static and outlives the fixture. Clearing it here also covers a test that
        // stops at a failed ASSERT while it is on.
        RenderTerrainMgr::smRenderWireframe = false;
        GFXDevice::raiseDeviceEvent(GFXDevice::deStartOfFrame);
    }

    // Queues one cell and returns its instance, which a test may still change before the render,
    // as the lights test does. The x position doubles as the cell's name in the log.
    TerrainCellRenderInst* submitCell(TerrainCellMaterial* cellMat, BaseMatInstance* overrideMat, float x)
    {
        auto* inst = mWorld.pass->allocInst<TerrainCellRenderInst>();
        inst->setType(RenderPassManager::RIT_Terrain);
        inst->vertBuff = &mWorld.vertexBuffer;
        inst->primBuff = &mWorld.primitiveBuffer;
        inst->prim = GFXPrimitiveRecord{GFXTriangleList, 0, 0, 0, 2, 4};
        MatrixF world(true);
        world.setPosition(Point3F(x, 0.0f, 0.0f));
        inst->objectToWorld = mWorld.pass->allocMatrix(world);
        inst->cellMat = cellMat;
        inst->mat = overrideMat;
        mWorld.pass->addInst(inst);
        return inst;
    }

    // The default of -1 tells a variable that does not exist from a counter that stands at 0.
    static std::int32_t counter(const char* name) { return Con::getVariableInt(name, -1); }

    test::RenderBinWorld mWorld;
    RenderTerrainMgr* mBin = nullptr;
};
} // namespace

TEST_F(RenderTerrainTest, TenTwoPassCellsCountUntilTheNextFrame)
{
    CountingCellMaterial cellMat(mWorld.log, 2);
    for (int i = 0; i < 10; ++i)
        submitCell(&cellMat, nullptr, static_cast<float>(i));
    test::RenderState render(SPT_Diffuse, mWorld.pass);
    mWorld.device.draws.clear();
    mWorld.pass->renderBins(&render.state);
    // Ten cells of 2 passes each make 20 draws, while cellsRendered below counts a cell once
    // whatever its passes.
    EXPECT_EQ(mWorld.device.draws.size(), 20u);
    EXPECT_TRUE(mWorld.device.draws[0].indexed);
    EXPECT_EQ(mWorld.log.front(), "cell 0 250");
    EXPECT_EQ(mWorld.log.back(), "cell 9 250");
    EXPECT_EQ(counter("$TerrainBlock::cellsRendered"), 10);
    EXPECT_EQ(counter("$TerrainBlock::drawCalls"), 20);
    EXPECT_EQ(counter("$TerrainBlock::overrideCells"), 0);
    // The frame's clear empties the bin; the counters stay.
    EXPECT_EQ(mBin->getInstanceCount(), 0u);
    EXPECT_EQ(counter("$TerrainBlock::cellsRendered"), 10);

    GFXDevice::raiseDeviceEvent(GFXDevice::deStartOfFrame);
    EXPECT_EQ(counter("$TerrainBlock::cellsRendered"), 0);
    EXPECT_EQ(counter("$TerrainBlock::drawCalls"), 0);
}

TEST_F(RenderTerrainTest, TheWireframeSwitchAndTheCellsLightsReachTheSceneData)
{
    CountingCellMaterial cellMat(mWorld.log, 1);
    // Serves purely as a recognisable non-null address. The test compares the pointer and reads
    // nothing through it, since no LightInfo lives there.
    LightInfo* light = reinterpret_cast<LightInfo*>(&mWorld);
    submitCell(&cellMat, nullptr, 1.0f)->lights[3] = light;
    Con::setVariableBool("$RenderTerrainMgr::renderWireframe", true);
    ASSERT_TRUE(RenderTerrainMgr::smRenderWireframe);
    // With the device-wide switch off, the wireframe flag in the scene data can come only from the
    // bin's own switch.
    ASSERT_FALSE(GFXDevice::smWireframe);
    EXPECT_EQ(mWorld.renderPass(), 1u);
    EXPECT_TRUE(cellMat.lastSceneData.wireframe);
    EXPECT_EQ(cellMat.lastSceneData.lights[3], light);
    EXPECT_EQ(cellMat.lastSceneData.objectToWorld->getPosition().x, 1.0f);

    Con::setVariableBool("$RenderTerrainMgr::renderWireframe", false);
    // The render above emptied the bin, so a cell has to be submitted again for lastSceneData to
    // be rewritten.
    submitCell(&cellMat, nullptr, 1.0f);
    EXPECT_EQ(mWorld.renderPass(), 1u);
    EXPECT_FALSE(cellMat.lastSceneData.wireframe);
}

TEST_F(RenderTerrainTest, AnEmptyBinTouchesNoDeviceState)
{
    test::expectEmptyRenderLeavesDeviceAlone(mWorld.device, *mBin);
}

// Only the first cell carries the override, yet both are drawn with it: the bin takes the material
// from the first cell and uses it for the whole pass.
TEST_F(RenderTerrainTest, ShadowPassesDrawEveryCellInEachOverridePass)
{
    CountingCellMaterial cellMat(mWorld.log, 1);
    test::LoggingMatInstance shadow(mWorld.log, "shadow", 2);
    submitCell(&cellMat, &shadow, 1.0f);
    submitCell(&cellMat, nullptr, 2.0f);
    test::RenderState render(SPT_Shadow, mWorld.pass);
    mWorld.device.draws.clear();
    mWorld.pass->renderBins(&render.state);
    // Two override passes over two cells make 4 draws. The cell material's own single pass plays
    // no part.
    EXPECT_EQ(mWorld.device.draws.size(), 4u);
    // A pass is bound once, then scene data and transforms are set for each cell, so passes form
    // the outer loop and cells the inner one.
    const Log pass = {"shadow pass", "shadow scene", "shadow transforms 1", "shadow scene",
                      "shadow transforms 2"};
    Log expected = pass;
    expected.insert(expected.end(), pass.begin(), pass.end());
    EXPECT_EQ(mWorld.log, expected);
    EXPECT_EQ(counter("$TerrainBlock::overrideCells"), 4);
    EXPECT_EQ(counter("$TerrainBlock::cellsRendered"), 0);
}

TEST_F(RenderTerrainTest, AShadowPassWithoutOverrideMaterialAndCellsWithoutMaterialDrawNothing)
{
    CountingCellMaterial cellMat(mWorld.log, 1);
    test::LoggingMatInstance shadow(mWorld.log, "shadow");
    // Order matters: the cell without an override comes first, so the material on the second cell
    // is not looked for and nothing is drawn.
    submitCell(&cellMat, nullptr, 1.0f);
    submitCell(&cellMat, &shadow, 2.0f);
    test::RenderState shadowState(SPT_Shadow, mWorld.pass);
    mWorld.device.draws.clear();
    mWorld.pass->renderBins(&shadowState.state);
    EXPECT_TRUE(mWorld.device.draws.empty());
    EXPECT_TRUE(mWorld.log.empty());

    submitCell(nullptr, nullptr, 1.0f);
    // Zero draws also shows that the shadow render emptied the bin. The first two cells have a
    // cell material and would have been drawn here had they stayed.
    EXPECT_EQ(mWorld.renderPass(), 0u);
    EXPECT_EQ(counter("$TerrainBlock::cellsRendered"), 0);
}
