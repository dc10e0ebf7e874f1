// The lit cloud layer: its vertex, the coverage that hides it and frees its
// texture, the scrolling kept within one period and advanced by diffuse
// passes only, the update that reloads and rebuilds only what changed, and
// the client copy that stays, drawing nothing, without its shader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "envTestSupport.h"
#include "environment/cloudLayer.h"
#include "gfx/gfxVertexLayout.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "scene/sceneTestSupport.h"
#include "skyShaderSupport.h"
#include "support/logCapture.h"

namespace
{
// Gives each test its own script engine, simulation kernel, scene managers and recording device.
// Most tests then drive a layer directly: they set its fields, build its mesh or texture, hand it
// a render pass, or carry its state to another layer through send, and read the result back from
// the layer's counters or from what the pass and the device recorded.
class CloudLayerTest : public testing::Test
{
protected:
    /// The server's update read by the client.
    static void send(CloudLayer& from, CloudLayer& to)
    {
        // The buffer only has to be larger than one update; the reader is given just the bytes the
        // writer filled, so reading past the update can't go unseen as zeros.
        std::vector<std::uint8_t> bytes(1024);
        BitStream out(bytes.data(), std::int32_t(bytes.size()));
        (void)from.packUpdate(nullptr, CloudLayer::CloudsUpdateMask, &out);
        BitStream in(bytes.data(), out.getPosition());
        to.unpackUpdate(nullptr, &in);
    }

    // Members are built in this order and destroyed in reverse, so the device goes first and the
    // script engine last. Keep the order when adding a member.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    test::SkyShaderDevice mDevice;
};
} // namespace

TEST_F(CloudLayerTest, VertexIsPositionNormalBinormalTangentTexCoord)
{
    GFXVertexLayout* layout = CloudLayer::getVertexLayout();
    ASSERT_EQ(layout->getElementCount(), 5u);
    const char* order[] = {"POSITION", "NORMAL", "BINORMAL", "TANGENT", "TEXCOORD"};
    for (std::uint32_t i = 0; i < 5; ++i)
        EXPECT_STREQ(layout->getElement(i).semantic.c_str(), order[i]) << i;
    // Three floats each for position, normal, binormal and tangent and two for the texture
    // coordinate: 14 floats of 4 bytes.
    EXPECT_EQ(layout->getSizeInBytes(), 56u);

    CloudLayer layer;
    layer.initBuffers();
    auto* buffer = dynamic_cast<test::RecordingVertexBuffer*>(layer.getVertexBuffer().getPointer());
    ASSERT_NE(buffer, nullptr);
    // The mesh is a grid of 50 x 50 vertices.
    ASSERT_EQ(buffer->bytes.size(), 2500u * 56u);
    std::vector<CloudLayer::Vertex> v(2500);
    // The raw bytes are read back as vertices, which gives sense only while Vertex has the 56
    // bytes the layout reports.
    std::memcpy(static_cast<void*>(v.data()), buffer->bytes.data(), buffer->bytes.size());
    EXPECT_EQ(v[0].point.x, -16.0f);
    EXPECT_EQ(v[0].texCoord.x, -1.0f);
    EXPECT_EQ(v[2499].texCoord.y, 1.0f);
    // Near the top the dome is flat: the normal points up; the frame is unit.
    const CloudLayer::Vertex& top = v[25 * 50 + 25];
    // Index 25 * 50 + 25 = 1275 is row 25, column 25, next to the middle of the grid.
    EXPECT_GT(top.normal.z, 0.99f);
    EXPECT_NEAR(top.tangent.length(), 1.0f, 1e-5f);
    EXPECT_NEAR(top.binormal.length(), 1.0f, 1e-5f);
    EXPECT_GT(top.tangent.x, 0.9f);
    EXPECT_GT(top.binormal.y, 0.9f);
    ASSERT_TRUE(layer.getPrimitiveBuffer());
    // 50 vertices a side leave 49 x 49 = 2401 squares, each of two triangles.
    EXPECT_EQ(layer.getPrimitiveBuffer()->mPrimitiveCount, 4802u);
}

TEST_F(CloudLayerTest, CoverageNotAboveZeroHidesAndFreesTheTexture)
{
    // Zero itself hides the layer; the negative value shows that the test is "not above zero" and
    // not "equal to zero".
    for (const float coverage : {0.0f, -0.5f})
    {
        CloudLayer layer;
        layer.mCoverage = coverage;
        layer.initTexture();
        EXPECT_FALSE(layer.getTexture()) << coverage;
        test::SkyPass pass;
        layer.prepareRender(pass.state);
        EXPECT_TRUE(pass.bin->kept.empty()) << coverage;
    }
    // A layer left at its defaults has a coverage of 0.5, so it is submitted. Without this half
    // the checks above would also pass for a layer that never submits anything.
    CloudLayer shown;
    test::SkyPass pass;
    shown.prepareRender(pass.state);
    ASSERT_EQ(pass.bin->kept.size(), 1u);
    EXPECT_EQ(pass.bin->kept[0]->primaryKey, 0u);
}

TEST_F(CloudLayerTest, UpdatesReloadTheTextureOrRebuildTheMeshOnlyWhenNeeded)
{
    // A registered copy reads updates as a ghost does; its texture and mesh
    // are made here as a client's onAdd makes them.
    auto* layer = new CloudLayer;
    layer->mTextureName = "clouds/layer";
    ASSERT_TRUE(layer->addToSim());
    layer->initTexture();
    layer->initBuffers();

    // One update and what the client should do on it. The rows run in order on the same client, so
    // each outcome depends on the state the row before left.
    struct Step
    {
        const char* what;
        float coverage;
        float height;
        bool reloads;
        bool rebuilds;
    };
    // The second row reloads although the name is the same, because hiding freed the texture. The
    // third changes the coverage from 0.7 to 0.4, both above zero, and so needs no work. The
    // fourth changes only the height, which the mesh depends on.
    const Step steps[] = {
        {"hidden", 0.0f, 4.0f, false, false},
        {"shown again under the same name", 0.7f, 4.0f, true, false},
        {"still shown", 0.4f, 4.0f, false, false},
        {"height only", 0.4f, 6.0f, false, true},
        {"hidden by a negative coverage", -1.0f, 6.0f, false, false},
        {"shown again after it", 0.4f, 6.0f, true, false},
    };
    CloudLayer server;
    server.mTextureName = "clouds/layer";
    for (const Step& step : steps)
    {
        server.mCoverage = step.coverage;
        server.mHeight = step.height;
        // The counters run on over the layer's life and already hold the work done above, so each
        // step compares with the values just before its own update.
        const std::uint32_t loads = layer->getTextureLoads();
        const std::uint32_t builds = layer->getBufferBuilds();
        send(server, *layer);
        EXPECT_EQ(layer->getTextureLoads(), loads + (step.reloads ? 1 : 0)) << step.what;
        EXPECT_EQ(layer->getBufferBuilds(), builds + (step.rebuilds ? 1 : 0)) << step.what;
        if (!(step.coverage > 0.0f))
        {
            EXPECT_FALSE(layer->getTexture()) << step.what;
        }
    }
    // A new name loads even while the coverage stays.
    server.mTextureName = "clouds/other";
    // The last step left the layer shown at coverage 0.4 with its texture loaded, so only the
    // changed name can cause this load.
    const std::uint32_t loads = layer->getTextureLoads();
    send(server, *layer);
    EXPECT_EQ(layer->getTextureLoads(), loads + 1);
    EXPECT_EQ(layer->mTextureName, String("clouds/other"));
    layer->deleteObject();
}

TEST_F(CloudLayerTest, CutUpdatesChangeNothing)
{
    CloudLayer server;
    server.mTextureName = "clouds/cut";
    server.mHeight = 9.0f;
    server.mBaseColor = ColorF(0.2f, 0.4f, 0.6f, 1.0f);
    std::vector<std::uint8_t> bytes(1024);
    BitStream out(bytes.data(), std::int32_t(bytes.size()));
    (void)server.packUpdate(nullptr, CloudLayer::CloudsUpdateMask, &out);
    const std::int32_t size = out.getPosition();
    // Tries each shorter length, from no bytes to one byte less than the whole. A fresh layer for
    // each cut keeps one partial read from hiding behind another.
    for (std::int32_t cut = 0; cut < size; ++cut)
    {
        CloudLayer partial;
        BitStream part(bytes.data(), cut);
        partial.unpackUpdate(nullptr, &part);
        // The height must still be the default 4, not the 9 that was sent, and the name still
        // empty: an update is taken whole or not at all, even where the cut falls after a value
        // that could be read.
        EXPECT_EQ(partial.mHeight, 4.0f) << cut;
        EXPECT_TRUE(partial.mTextureName.isEmpty()) << cut;
    }
    // The uncut update must apply, or the loop above would prove nothing.
    CloudLayer client;
    BitStream in(bytes.data(), size);
    client.unpackUpdate(nullptr, &in);
    EXPECT_EQ(client.mHeight, 9.0f);
    // 0.4 x 255 is 102, so the green value is one that 8 bits can carry without visible loss.
    EXPECT_NEAR(client.mBaseColor.green, 102.0f / 255.0f, 1e-6f);
}

TEST_F(CloudLayerTest, OffsetsScrollWithWindAndSpeed)
{
    struct Case
    {
        float windSpeed;
        float texSpeed;
        float seconds;
        float expectedX; // slot 0 scrolls along x
    };
    // The expected offset is wind speed x texture speed x seconds, along slot 0's default
    // direction (1, 0): 1 x 0.1 x 2 = 0.2, and over ten hours 1 x 0.1 x 36000 = 3600. Either speed
    // at zero stops the scrolling.
    const Case cases[] = {
        {1.0f, 0.1f, 2.0f, 0.2f},        {0.0f, 0.1f, 2.0f, 0.0f}, {1.0f, 0.0f, 2.0f, 0.0f},
        {-1.0f, 0.1f, 2.0f, -0.2f},      // a negative wind scrolls backwards
        {1.0f, 0.1f, 36000.0f, 3600.0f}, // ten hours: the offset is never wrapped
    };
    for (const Case& c : cases)
    {
        CloudLayer layer;
        layer.mWindSpeed = c.windSpeed;
        for (float& speed : layer.mTexSpeed)
            speed = c.texSpeed;
        layer.advanceOffsets(c.seconds);
        EXPECT_NEAR(layer.getScrollOffset(0).x, c.expectedX, 1e-3f) << c.windSpeed << " " << c.texSpeed;
        EXPECT_EQ(layer.getScrollOffset(0).y, 0.0f);
    }
}

TEST_F(CloudLayerTest, OnlyDiffusePassesAdvanceTheOffsets)
{
    CloudLayer layer;
    // Time has to pass first; with no time elapsed, a pass that wrongly scrolled would move by
    // zero and go unnoticed.
    Sim::advanceTime(1000);
    for (const std::int32_t passType : {std::int32_t(SPT_Reflect), std::int32_t(SPT_Shadow)})
    {
        test::SkyPass pass(passType);
        layer.prepareRender(pass.state);
        EXPECT_EQ(layer.getScrollOffset(0), Point2F(0.0f, 0.0f)) << passType;
        // These passes still draw the layer; they only leave its offset alone.
        EXPECT_EQ(pass.bin->kept.size(), 1u) << passType;
    }
    test::SkyPass diffuse;
    layer.prepareRender(diffuse.state);
    const Point2F first = layer.getScrollOffset(0);
    EXPECT_GT(first.x, 0.0f);
    // The next diffuse pass scrolls by the time since this one only.
    Sim::advanceTime(2000);
    layer.prepareRender(diffuse.state);
    // 2000 ms at wind speed 1 and the default texture speed 0.005 give 2 x 0.005 = 0.01. Counting
    // again from an earlier moment would give more.
    EXPECT_NEAR(layer.getScrollOffset(0).x - first.x, 2.0f * 0.005f, 1e-5f);
}

TEST_F(CloudLayerTest, DrawsTheDomeWithTheSunAndTheLayersConstants)
{
    // The shader data must exist before the layer is added, since onAdd looks it up by name.
    Con::evaluateText("new ShaderData(CloudLayerShader);");
    auto* layer = new CloudLayer;
    // The flag makes the layer take the client's path in onAdd. It has to be set before addToSim,
    // as onAdd runs inside that call.
    layer->setNetFlags(layer->getNetFlags() | NetObject::ClientGhost);
    layer->mCoverage = 0.75f;
    ASSERT_TRUE(layer->addToSim());
    test::SkyPass pass;
    layer->prepareRender(pass.state);
    ASSERT_EQ(pass.bin->kept.size(), 1u);
    mDevice.draws.clear();
    // prepareRender only queues an instance; the constants are set and the dome drawn when its
    // delegate is called.
    pass.bin->kept[0]->renderDelegate(pass.bin->kept[0], pass.state, nullptr);
    ASSERT_EQ(mDevice.draws.size(), 1u);
    EXPECT_TRUE(mDevice.draws[0].indexed);
    EXPECT_EQ(mDevice.draws[0].primitiveCount, 4802u);
    const auto& values = mDevice.record.values;
    // No light manager runs here, so there is no sun light to read.
    EXPECT_EQ(values.count("$sunVec"), 0u);
    for (const char* name :
         {"$modelView", "$eyePosWorld", "$texOffset0", "$texOffset1", "$texOffset2", "$texScale",
          "$ambientColor", "$cloudCoverage", "$cloudExposure", "$cloudBaseColor"})
        EXPECT_EQ(values.count(name), 1u) << name;
    EXPECT_EQ(values.at("$cloudCoverage"), std::vector<float>{0.75f});
    // Three floats: the alpha of the base color is not passed on.
    EXPECT_EQ(values.at("$cloudBaseColor"), (std::vector<float>{0.9f, 0.9f, 0.9f}));
    layer->deleteObject();
    Sim::lookupObject("CloudLayerShader")->deleteObject();
}

// A client copy without its shader stays in the level and draws nothing.
// The run says so once, whether the shader data is missing or the device
// gives no shader for it: a second layer says nothing more. On a device
// that draws nothing (the null device) a shader it cannot make is missing
// from nowhere, and nothing is said.
TEST_F(CloudLayerTest, ClientWithoutItsShaderStaysAndDrawsNothing)
{
    // Only a device that draws nothing, together with defined shader data, is silent. Missing data
    // is reported on either device, as the last row checks.
    const struct
    {
        bool dataDefined;
        bool drawsNothing;
        std::uint32_t said;
    } rows[] = {{false, false, 1}, {true, false, 1}, {true, true, 0}, {false, true, 1}};
    for (const auto& row : rows)
    {
        const bool dataDefined = row.dataDefined;
        SCOPED_TRACE(row.drawsNothing ? "a device that draws nothing" : "a device that draws");
        // The line is written once per run, so without this the first row's line would silence the
        // rows after it.
        Con::forgetLinesSaidOnce();
        if (dataDefined)
            Con::evaluateText("new ShaderData(CloudLayerShader) { DXVertexShaderFile = \"\"; };");
        mDevice.failShaders = dataDefined;
        mDevice.drawsNothing = row.drawsNothing;
        test::GamePair pair;
        ASSERT_TRUE(pair.connect());
        auto* layer = new CloudLayer;
        ASSERT_TRUE(layer->addToSim());
        auto* second = new CloudLayer;
        ASSERT_TRUE(second->addToSim());
        // Starts after both server layers are added, so the count covers only what happens while
        // their ghosts arrive.
        test::LogCapture capture;
        pair.server->activateGhosting();
        pair.step(12);
        std::uint32_t said = 0;
        for (const test::LoggedLine& line : capture.lines())
            said += line.text == "CloudLayer::onAdd - could not find CloudLayerShader";
        EXPECT_EQ(said, row.said) << dataDefined;
        ASSERT_NE(second->getClientObject(), nullptr) << dataDefined;
        second->deleteObject();
        // The connection must have outlived the failed shader lookup.
        ASSERT_NE(pair.client.getPointer(), nullptr);
        auto* ghost = dynamic_cast<CloudLayer*>(layer->getClientObject());
        ASSERT_NE(ghost, nullptr) << dataDefined;
        EXPECT_TRUE(ghost->isProperlyAdded());
        test::SkyPass pass;
        ghost->prepareRender(pass.state);
        mDevice.draws.clear();
        pass.drawKept();
        EXPECT_TRUE(mDevice.draws.empty()) << dataDefined;

        // With all bits cleared first, the cloud bits found afterwards can only come from
        // inspectPostApply, which is how an editor's change reaches the clients.
        layer->clearDirtyBits(0xffffffffu);
        layer->inspectPostApply();
        EXPECT_NE(layer->getDirtyMask() & CloudLayer::CloudsUpdateMask, 0u);
        layer->deleteObject();
        pair.step(2);
        if (dataDefined)
            Sim::lookupObject("CloudLayerShader")->deleteObject();
        mDevice.failShaders = false;
        mDevice.drawsNothing = false;
    }
}

TEST_F(CloudLayerTest, EveryFieldStartsAtItsDocumentedDefault)
{
    // A null index reads a plain field; for an array field the index is the slot, given as text.
    struct Row
    {
        const char* field;
        const char* index;
        const char* value;
    };
    const Row rows[] = {
        {"texture", nullptr, ""},     {"texScale", "0", "1"},       {"texScale", "2", "1"},
        {"texDirection", "0", "1 0"}, {"texDirection", "1", "0 1"}, {"texDirection", "2", "0.5 0"},
        {"texSpeed", "0", "0.005"},   {"texSpeed", "2", "0.005"},   {"baseColor", nullptr, "0.9 0.9 0.9 1"},
        {"exposure", nullptr, "1"},   {"coverage", nullptr, "0.5"}, {"windSpeed", nullptr, "1"},
        {"height", nullptr, "4"},
    };
    CloudLayer layer;
    for (const Row& row : rows)
    {
        const char* text = layer.getDataField(StringTable::get().insert(row.field), row.index);
        // A field that can't be read returns null, shown as "(none)", which matches no expected
        // value, not even the empty one.
        EXPECT_STREQ(text ? text : "(none)", row.value) << row.field << (row.index ? row.index : "");
    }
}
