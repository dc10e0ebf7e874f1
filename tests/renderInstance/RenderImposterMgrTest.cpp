// The imposter bin on the recording device: staging flushes of at most 999
// quads, runs by material, prebuilt batches, the shared index buffer, the
// frame counters and the pre-pass drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "renderInstance/renderBinTestSupport.h"
#include "renderInstance/renderImposterMgr.h"
#include "renderInstance/renderPrePassMgr.h"

namespace
{
// Feeds imposters into a bin through its pass and reads back what the device recorded and what the
// frame counters say. The start-of-frame event in the constructor zeroes the counters, so a test
// does not see numbers from the one before it.
class RenderImposterTest : public ::testing::Test
{
protected:
    RenderImposterTest()
    {
        mBin = new RenderImposterMgr();
        mWorld.pass->addManager(mBin);
        GFXDevice::raiseDeviceEvent(GFXDevice::deStartOfFrame);
    }

    // The primary keys are all equal, so the secondary key, a hash of the material's sort text,
    // decides the order and brings imposters of one material together.
    void submit(BaseMatInstance* mat, std::uint32_t count, float x = 0.0f)
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            auto* inst = mWorld.pass->allocInst<ImposterQuadRenderInst>();
            inst->setType(RenderImposterMgr::RIT_Imposter);
            inst->mat = mat;
            inst->primaryKey = 1;
            inst->secondaryKey = mat->getSortText().getHashCaseSensitive();
            inst->state.center.set(x + static_cast<float>(i), 2.0f, 3.0f);
            // A value no finished vertex should keep: the bin has to overwrite it with the corner
            // numbers 0 to 3.
            inst->state.corner = 7.0f;
            mWorld.pass->addInst(inst);
        }
    }
    // The default of -1 makes a counter that was never registered differ from one that stands at
    // 0.
    static std::int32_t stat(const char* name)
    {
        return Con::getVariableInt((std::string("$ImposterStats::") + name).c_str(), -1);
    }
    /// The corner value of vertex v of a recorded draw.
    static float cornerOf(const test::GFXRecordingDevice::Draw& draw, std::uint32_t v)
    {
        ImposterVertexRecord vertex;
        // Copied out of the byte array rather than read through a cast pointer, which avoids any
        // demand on alignment. Vertex 5, for example, starts at byte 5 * 48 = 240.
        std::memcpy(&vertex, draw.bytes.data() + v * sizeof(ImposterVertexRecord), sizeof(vertex));
        return vertex.corner;
    }

    test::RenderBinWorld mWorld;
    RenderImposterMgr* mBin = nullptr;
};
} // namespace

TEST_F(RenderImposterTest, ManyImpostersFlushEvery999)
{
    test::LoggingMatInstance mat(mWorld.log, "far");
    // 2500 splits into 999 + 999 + 502, which needs three flushes.
    submit(&mat, 2500);
    ASSERT_EQ(mWorld.renderPass(), 3u);
    const auto& draws = mWorld.device.draws;
    const std::uint32_t expected[] = {999, 999, 502};
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(draws[i].indexed);
        // Two triangles and four vertices per quad: a full flush has 1998 triangles and 999 * 4 *
        // 48 = 191808 bytes, the last one 1004 triangles and 96384 bytes.
        EXPECT_EQ(draws[i].primitiveCount, expected[i] * 2);
        EXPECT_EQ(draws[i].vertexSize, 48u);
        EXPECT_EQ(draws[i].bytes.size(), expected[i] * 4 * 48);
    }
    // Each record becomes four vertices numbered by corner.
    for (std::uint32_t v = 0; v < 8; ++v)
        EXPECT_EQ(cornerOf(draws[0], v), static_cast<float>(v % 4));
    EXPECT_EQ(stat("batches"), 3);
    EXPECT_EQ(stat("rendered"), 2500);
    EXPECT_EQ(stat("drawCalls"), 3);
    // Counted in triangles: 2500 quads of two.
    EXPECT_EQ(stat("polyCount"), 5000);
    EXPECT_EQ(stat("rtChanges"), 0);

    // The start of the next frame resets all five.
    GFXDevice::raiseDeviceEvent(GFXDevice::deStartOfFrame);
    for (const char* name : {"rendered", "batches", "drawCalls", "polyCount", "rtChanges"})
        EXPECT_EQ(stat(name), 0) << name;
}

TEST_F(RenderImposterTest, InterleavedMaterialsDrawAsOneRunEach)
{
    test::LoggingMatInstance a(mWorld.log, "a");
    test::LoggingMatInstance b(mWorld.log, "b");
    // Added as a, b, a, b, a, b. Without sorting this would take six draws; sorted, it takes two
    // with three quads, or six triangles, each. Which material comes first depends on the hashes,
    // so the test does not ask.
    for (int i = 0; i < 3; ++i)
    {
        submit(&a, 1);
        submit(&b, 1);
    }
    ASSERT_EQ(mWorld.renderPass(), 2u);
    EXPECT_EQ(mWorld.device.draws[0].primitiveCount, 6u);
    EXPECT_EQ(mWorld.device.draws[1].primitiveCount, 6u);
    EXPECT_EQ(stat("batches"), 2);
}

TEST_F(RenderImposterTest, PrebuiltBatchDrawsItsTrianglesUnindexed)
{
    test::LoggingMatInstance mat(mWorld.log, "forest");
    GFXVertexBufferRef vertices;
    GFXVertexLayout layout = ImposterVertexRecord::makeLayout();
    // 300 vertices drawn as a plain triangle list make the 100 triangles expected below.
    vertices.set(&mWorld.device, 300, &layout, 48, StaticBuffer);
    auto* batch = mWorld.pass->allocInst<ImposterGroupRenderInst>();
    batch->setType(RenderImposterMgr::RIT_ImposterBatch);
    batch->mat = &mat;
    // The instance keeps a pointer to this local reference, which therefore has to live until the
    // pass has rendered.
    batch->vertBuff = &vertices;
    mWorld.pass->addInst(batch);
    // A batch without a buffer is consumed and draws nothing.
    auto* empty = mWorld.pass->allocInst<ImposterGroupRenderInst>();
    empty->setType(RenderImposterMgr::RIT_ImposterBatch);
    empty->mat = &mat;
    mWorld.pass->addInst(empty);

    ASSERT_EQ(mWorld.renderPass(), 1u);
    EXPECT_FALSE(mWorld.device.draws[0].indexed);
    EXPECT_EQ(mWorld.device.draws[0].primitiveCount, 100u);
    // A prebuilt batch adds to the draw calls but not to the counters for single imposters and
    // their flushes.
    EXPECT_EQ(stat("rendered"), 0);
    EXPECT_EQ(stat("batches"), 0);
    EXPECT_EQ(stat("drawCalls"), 1);
}

// On the recorded Direct3D 9 device, whose buffers keep what was written.
TEST(RenderImposterMgr, IndexBufferHoldsTwoTrianglesPerQuad)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::RecordedD3D9Device device;
    auto* pass = new RenderPassManager;
    ASSERT_TRUE(pass->addToSim());
    auto* bin = new RenderImposterMgr();
    pass->addManager(bin);
    std::vector<std::string> log;
    test::LoggingMatInstance mat(log, "far");
    // The index buffer is not made with the bin; it appears once an imposter has been rendered.
    EXPECT_EQ(bin->getIndexBuffer(), nullptr);
    auto* inst = pass->allocInst<ImposterQuadRenderInst>();
    inst->setType(RenderImposterMgr::RIT_Imposter);
    inst->mat = &mat;
    pass->addInst(inst);
    pass->renderBins(nullptr);

    GFXPrimitiveBuffer* indices = bin->getIndexBuffer();
    ASSERT_NE(indices, nullptr);
    // 6000 indices at six per quad give room for 1000 quads, one more than the largest flush uses.
    ASSERT_EQ(indices->mIndexCount, 6000u);
    const std::uint16_t* index = indices->lock(0, 6000);
    ASSERT_NE(index, nullptr);
    // Both ends are copied while the buffer is locked, since the pointer is not to be used after
    // unlock.
    const std::vector<std::uint16_t> first(index, index + 6);
    const std::vector<std::uint16_t> last(index + 5994, index + 6000);
    indices->unlock();
    EXPECT_EQ(first, (std::vector<std::uint16_t>{0, 1, 2, 2, 3, 0}));
    // The last quad is number 999, whose first vertex is 999 * 4 = 3996. The pattern is that of
    // the first quad with 3996 added.
    EXPECT_EQ(last, (std::vector<std::uint16_t>{3996, 3997, 3998, 3998, 3999, 3996}));
    // The pass and its bin go first, while the device, the kernel and the material they used still
    // exist.
    pass->deleteObject();
}

TEST_F(RenderImposterTest, TheFirstPassDrawsTheRunAndAPasslessMaterialIsSkipped)
{
    // The last argument is the number of passes the material reports; with 0 there is nothing to
    // set up and its three imposters are dropped.
    test::LoggingMatInstance none(mWorld.log, "none", 0);
    test::LoggingMatInstance two(mWorld.log, "two", 2);
    test::LoggingMatInstance after(mWorld.log, "after", 1);
    submit(&none, 3);
    submit(&two, 2);
    submit(&after, 1);
    // The pass-less run is skipped; the first pass of the two-pass material
    // draws its run, the second is set up and finds nothing left; the run
    // after it still draws.
    ASSERT_EQ(mWorld.renderPass(), 2u);
    std::vector<std::uint32_t> triangles;
    for (const auto& draw : mWorld.device.draws)
        triangles.push_back(draw.primitiveCount);
    // Sorted because the order of the runs follows the hashes of the material names. One quad
    // gives 2 triangles and two quads give 4.
    std::sort(triangles.begin(), triangles.end());
    EXPECT_EQ(triangles, (std::vector<std::uint32_t>{2, 4}));
    const auto count = [this](const std::string& entry)
    { return std::count(mWorld.log.begin(), mWorld.log.end(), entry); };
    // Both passes are set up, yet the material adds a single draw: the first pass uses up the run.
    EXPECT_EQ(count("two pass"), 2);
    EXPECT_EQ(count("two scene"), 2);
    EXPECT_EQ(count("after pass"), 1);
    EXPECT_EQ(count("none pass"), 0);
}

TEST_F(RenderImposterTest, PrePassDrawsWithTheVariants)
{
    test::LoggingMatInstance mat(mWorld.log, "far");
    auto* variant = new test::LoggingMatInstance(mWorld.log, "pp-far");
    // The hook takes the variant over; the plain pointer is kept only to look at the scene data it
    // was given.
    mat.attachHook(new PrePassMatInstanceHook(variant));
    submit(&mat, 4);
    auto* prePass = new RenderPrePassMgr();
    ASSERT_TRUE(prePass->addToSim());

    mWorld.device.draws.clear();
    // With false as the last argument the bin stays silent; it draws only on the notification that
    // passes true.
    RenderPrePassMgr::getRenderSignal().notify(nullptr, prePass, false);
    EXPECT_TRUE(mWorld.device.draws.empty());
    RenderPrePassMgr::getRenderSignal().notify(nullptr, prePass, true);
    ASSERT_EQ(mWorld.device.draws.size(), 1u);
    EXPECT_EQ(variant->lastSceneData.binKind, MaterialSceneData::PrePass);
    EXPECT_EQ(mWorld.log.front(), "pp-far pass");

    // The bin's own render uses the material itself.
    mWorld.log.clear();
    (void)mWorld.renderPass();
    EXPECT_EQ(mWorld.log.front(), "far pass");
    EXPECT_EQ(mat.lastSceneData.binKind, MaterialSceneData::Regular);
    prePass->deleteObject();
}
