// The cloud layers: the dome buffers, the submission while any layer is
// on, the update that rebuilds every layer, and the client copy that stays,
// drawing nothing, without its shader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "envTestSupport.h"
#include "environment/basicClouds.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "scene/sceneTestSupport.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"

namespace
{
struct DomeVertex
{
    float x, y, z, u, v;
};

class BasicCloudsTest : public testing::Test
{
protected:
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    test::GFXRecordingDevice mDevice;
};
} // namespace

TEST_F(BasicCloudsTest, ThreeDomesOverTheCamera)
{
    BasicClouds clouds;
    EXPECT_EQ(clouds.getTypeMask(), 3u);
    clouds.initBuffers();
    ASSERT_TRUE(clouds.getPrimitiveBuffer());
    EXPECT_EQ(clouds.getPrimitiveBuffer()->mIndexCount, 14406u);
    EXPECT_EQ(clouds.getPrimitiveBuffer()->mPrimitiveCount, 4802u);
    for (std::uint32_t layer = 0; layer < BasicClouds::LayerCount; ++layer)
    {
        auto* buffer = dynamic_cast<test::RecordingVertexBuffer*>(clouds.getVertexBuffer(layer).getPointer());
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(buffer->bytes.size(), 2500u * sizeof(DomeVertex));
        std::vector<DomeVertex> v(2500);
        std::memcpy(static_cast<void*>(v.data()), buffer->bytes.data(), buffer->bytes.size());
        // The corners span 32 units; the dome's top is over the camera.
        EXPECT_EQ(v[0].x, -16.0f);
        EXPECT_EQ(v[2499].y, 16.0f);
        EXPECT_EQ(v[2499].u, 1.0f);
        float top = -1e9f;
        for (const DomeVertex& d : v)
            top = std::fmax(top, d.z);
        const float expected = (1.0f - std::cos(1.0f) - 0.01f) * clouds.mHeight[layer];
        // The grid's nearest vertex to the centre lies 1/49 off it.
        EXPECT_NEAR(top, expected, 2e-3f * clouds.mHeight[layer]) << layer;
    }
}

TEST_F(BasicCloudsTest, SubmitsWhileAnyLayerIsOnAndKeepsBuffers)
{
    BasicClouds clouds;
    clouds.initBuffers();
    test::SkyPass pass;
    clouds.prepareRender(pass.state);
    ASSERT_EQ(pass.bin->kept.size(), 1u);
    EXPECT_EQ(pass.bin->kept[0]->primaryKey, 0u);
    pass.pass->clearFrame();
    pass.bin->kept.clear();
    for (bool& on : clouds.mLayerEnabled)
        on = false;
    clouds.prepareRender(pass.state);
    EXPECT_TRUE(pass.bin->kept.empty());
    EXPECT_TRUE(clouds.getVertexBuffer(0));
    EXPECT_TRUE(clouds.getPrimitiveBuffer());
}

TEST_F(BasicCloudsTest, UpdatesCarryEveryLayerAndCutOnesChangeNothing)
{
    BasicClouds server;
    server.mLayerEnabled[1] = false;
    server.mTexName[2] = "clouds/high";
    server.mHeight[0] = 6.0f;
    server.mTexDirection[2] = Point2F(0.0f, 1.0f);
    std::vector<std::uint8_t> bytes(1024);
    BitStream out(bytes.data(), std::int32_t(bytes.size()));
    (void)server.packUpdate(nullptr, BasicClouds::CloudsUpdateMask, &out);
    const std::int32_t size = out.getPosition();
    for (std::int32_t cut = 0; cut < size; ++cut)
    {
        BasicClouds partial;
        BitStream part(bytes.data(), cut);
        partial.unpackUpdate(nullptr, &part);
        EXPECT_TRUE(partial.mLayerEnabled[1]) << cut;
        EXPECT_EQ(partial.mHeight[0], 4.0f) << cut;
    }
    BasicClouds client;
    BitStream in(bytes.data(), size);
    client.unpackUpdate(nullptr, &in);
    EXPECT_FALSE(client.mLayerEnabled[1]);
    EXPECT_EQ(client.mTexName[2], String("clouds/high"));
    EXPECT_EQ(client.mHeight[0], 6.0f);
    EXPECT_EQ(client.mTexDirection[2], Point2F(0.0f, 1.0f));

    // On an added object an update rebuilds every layer and releases the
    // texture of a layer turned off.
    auto* added = new BasicClouds;
    ASSERT_TRUE(added->addToSim());
    const std::uint32_t builds = added->getBufferBuilds();
    BitStream again(bytes.data(), size);
    added->unpackUpdate(nullptr, &again);
    EXPECT_EQ(added->getBufferBuilds(), builds + 1);
    EXPECT_FALSE(added->getTexture(1));
    EXPECT_TRUE(added->getVertexBuffer(1));
    added->deleteObject();
}

// Client copies without their shader stay in the level and draw nothing,
// and a run says so once, for two copies over many frames, when the shader
// data is missing; on the null device, which makes no shaders, data that
// gives none is not a missing shader.
TEST_F(BasicCloudsTest, ClientWithoutItsShaderStaysAndDrawsNothing)
{
    for (const bool dataDefined : {false, true})
    {
        Con::forgetLinesSaidOnce();
        if (dataDefined)
            Con::evaluateText("new ShaderData(BasicCloudsShader);");
        test::GamePair pair;
        ASSERT_TRUE(pair.connect());
        BasicClouds* clouds[2] = {new BasicClouds, new BasicClouds};
        for (BasicClouds* added : clouds)
            ASSERT_TRUE(added->addToSim());
        test::LogCapture capture;
        pair.server->activateGhosting();
        pair.step(12);
        for (BasicClouds* added : clouds)
        {
            ASSERT_NE(pair.client.getPointer(), nullptr);
            auto* ghost = dynamic_cast<BasicClouds*>(added->getClientObject());
            ASSERT_NE(ghost, nullptr) << dataDefined;
            EXPECT_TRUE(ghost->isProperlyAdded());
            for (int frame = 0; frame < 30; ++frame)
            {
                test::SkyPass pass;
                ghost->prepareRender(pass.state);
                mDevice.draws.clear();
                pass.drawKept();
                EXPECT_TRUE(mDevice.draws.empty()) << dataDefined;
            }
        }
        // The null device makes no shaders: with the data there, nothing is
        // missing and nothing is said.
        std::uint32_t said = 0;
        for (const test::LoggedLine& line : capture.lines())
            said += line.text.find("BasicClouds") != std::string::npos ||
                    line.text.find("Shader") != std::string::npos;
        EXPECT_EQ(said, dataDefined ? 0u : 1u) << dataDefined;
        EXPECT_EQ(
            capture.contains(ConsoleLogEntry::Error, "BasicClouds::onAdd - could not find BasicCloudsShader"),
            !dataDefined);

        // The server object still takes changes; an inspector apply marks the layers.
        clouds[0]->clearDirtyBits(0xffffffffu);
        clouds[0]->inspectPostApply();
        EXPECT_NE(clouds[0]->getDirtyMask() & BasicClouds::CloudsUpdateMask, 0u);
        for (BasicClouds* added : clouds)
            added->deleteObject();
        pair.step(2);
        if (dataDefined)
            Sim::lookupObject("BasicCloudsShader")->deleteObject();
    }
}
