// The scattering sky's drawing: nothing in shadow passes, the dome as one
// indexed draw with its constants, the colorize macro that follows the
// amount, the flare and the fading moon at dusk, the dome's offset, and the
// missing shader that is looked for again at every draw.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "envTestSupport.h"
#include "environment/scatterSky.h"
#include "materials/materialManager.h"
#include "qnr/lights/lightFlareData.h"
#include "scene/sceneTestSupport.h"
#include "skyShaderSupport.h"
#include "support/logCapture.h"

namespace
{
// Client skies are driven through prepareRender, which queues delegate instances in the pass's
// bin, and drawKept then runs those delegates by hand. The recording device keeps the draws,
// shader constants and shader compiles they cause, and the tests read their results from there.
// The record lasts for the whole test, so draws are cleared before they are counted. Skies are
// found by the script names that SetUp registers, and the tests delete their skies before TearDown
// removes those objects.
class ScatterSkyRenderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The sky finds its shader by name when it draws, so these objects have to exist before
        // drawKept runs. The flare takes part only where a test puts it in mFlareData.
        Con::evaluateText("new ShaderData(ScatterSkyShaderData);"
                          "new GFXStateBlockData(ScatterSkySBData) { zDefined = true; zEnable = false; };"
                          "datablock LightFlareData(ScatterSkyRenderFlare) { elementDist[0] = 0; };");
        // Registered under the name that clientSky writes into mMoonMatName, and before any sky is
        // added, so the moon can be built as the sky registers.
        mMoon = new test::OnePassMaterial;
        ASSERT_TRUE(mMoon->addToSim("ScatterSkyRenderMoon"));
    }
    void TearDown() override
    {
        mMoon->deleteObject();
        // A name that no longer resolves is skipped, because a test may have deleted the object
        // itself, as the missing shader test does at first.
        for (const char* name : {"ScatterSkyShaderData", "ScatterSkySBData", "ScatterSkyRenderFlare"})
            if (SimObject* object = Sim::lookupObject(name))
                object->deleteObject();
    }

    /// A client sky at that elevation with its lighting brought up to date.
    ScatterSky* clientSky(float elevation)
    {
        // The ghost flag is set before addToSim so that the sky registers as a client object. The
        // result is null when registration fails; otherwise the caller deletes the sky.
        auto* sky = new ScatterSky;
        sky->setNetFlags(sky->getNetFlags() | NetObject::ClientGhost);
        sky->mMoonMatName = "ScatterSkyRenderMoon";
        sky->setElevation(elevation);
        if (!sky->addToSim())
            return nullptr;
        // No light manager collects lights here, so the update that submitLights would bring about
        // is run directly.
        sky->updateLighting();
        return sky;
    }

    /// Draws every kept instance of primary key key.
    void drawKept(test::SkyPass& pass, std::uint32_t key)
    {
        // The dome is queued under key 10 and the moon under key 5. Instances stay in the list
        // after a draw, so calling this twice draws twice.
        for (DelegateRenderInst* inst : pass.bin->kept)
            if (inst->primaryKey == key)
                inst->renderDelegate(inst, pass.state, nullptr);
    }

    // Returns a copy, so the result outlives the sky and the next draw's overwriting of the
    // record. If nothing was drawn, the lookup yields an empty vector, which the caller's check
    // for 16 values catches.
    std::vector<float> modelViewAt(float zOffset)
    {
        ScatterSky* sky = clientSky(35.0f);
        sky->mZOffset = zOffset;
        test::SkyPass pass;
        sky->prepareRender(pass.state);
        drawKept(pass, 10);
        sky->deleteObject();
        return mDevice.record.values["$modelView"];
    }

    // Members are built in this order and destroyed in reverse, so the script engine and the
    // kernel outlive what is declared after them.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    test::SkyShaderDevice mDevice;
    MaterialManager mMaterials;
    test::OnePassMaterial* mMoon = nullptr;
};
} // namespace

TEST_F(ScatterSkyRenderTest, ShadowPassesSubmitNothing)
{
    // An elevation of -90 is day phase 1.5, full night, when dome and moon would both be queued.
    // An empty bin therefore comes from the pass type alone.
    ScatterSky* sky = clientSky(-90.0f);
    ASSERT_NE(sky, nullptr);
    sky->mFlareData = dynamic_cast<LightFlareData*>(Sim::lookupObject("ScatterSkyRenderFlare"));
    test::SkyPass shadow(SPT_Shadow);
    sky->prepareRender(shadow.state);
    EXPECT_TRUE(shadow.bin->kept.empty());
    EXPECT_EQ(sky->getFlareState().lightInfo, nullptr);
    // The same sky in another kind of pass does queue instances, which rules out a sky that never
    // draws.
    test::SkyPass reflect(SPT_Reflect);
    sky->prepareRender(reflect.state);
    EXPECT_FALSE(reflect.bin->kept.empty());
    sky->deleteObject();
}

TEST_F(ScatterSkyRenderTest, TheDomeIsOneIndexedDrawWithItsTwelveConstants)
{
    ScatterSky* sky = clientSky(35.0f);
    ASSERT_NE(sky, nullptr);
    test::SkyPass pass;
    sky->prepareRender(pass.state);
    // By day: the dome only, no moon.
    ASSERT_EQ(pass.bin->kept.size(), 1u);
    EXPECT_EQ(pass.bin->kept[0]->primaryKey, 10u);
    mDevice.draws.clear();
    drawKept(pass, 10);
    ASSERT_EQ(mDevice.draws.size(), 1u);
    EXPECT_TRUE(mDevice.draws[0].indexed);
    EXPECT_EQ(mDevice.draws[0].type, GFXTriangleList);
    // The dome is a grid of 50 by 50 vertices: 49 * 49 cells of two triangles make 4802, and 2500
    // vertices of three floats take 12 bytes each.
    EXPECT_EQ(mDevice.draws[0].primitiveCount, 4802u);
    EXPECT_EQ(mDevice.draws[0].bytes.size(), 2500u * 12u);
    const auto& values = mDevice.record.values;
    for (const char* name :
         {"$modelView", "$misc", "$sphereRadii", "$scatteringCoeffs", "$camPos", "$lightDir", "$sunDir",
          "$nightColor", "$invWaveLength", "$nightInterpAndExposure", "$useCubemap", "$colorize"})
        EXPECT_EQ(values.count(name), 1u) << name;
    EXPECT_EQ(values.size(), 12u);
    EXPECT_EQ(values.at("$camPos"), (std::vector<float>{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(values.at("$useCubemap"), std::vector<float>{0.0f});
    // The night share is the second value, against the order in the name: 0 here by day, and 1 in
    // the full night test at the end.
    EXPECT_EQ(values.at("$nightInterpAndExposure"), (std::vector<float>{1.0f, 0.0f}));
    EXPECT_NEAR(values.at("$misc")[3], 40.000038f / 0.25f, 1e-3f);
    // The radius travels squared: 1.025 * 1.025 = 1.050625.
    EXPECT_NEAR(values.at("$sphereRadii")[1], 1.025f * 1.025f, 1e-6f);
    // The dome lies on a sphere of 200000 around the camera.
    const auto* dome = reinterpret_cast<const Point3F*>(mDevice.draws[0].bytes.data());
    EXPECT_NEAR(dome[1234].length(), 200000.0f, 1.0f);
    // The vertex nearest the zenith lies 1/49 of the grid off it.
    EXPECT_GT(dome[25 * 50 + 25].z, 190000.0f);
    // The grid's corner lies below the horizon, so the dome reaches further down than a half
    // sphere.
    EXPECT_LT(dome[0].z, 0.0f);
    sky->deleteObject();
}

TEST_F(ScatterSkyRenderTest, ColorizeAmountDecidesTheMacroAndTheSameAmountKeepsTheShader)
{
    ScatterSky* sky = clientSky(35.0f);
    ASSERT_NE(sky, nullptr);
    test::SkyPass pass;
    sky->prepareRender(pass.state);
    drawKept(pass, 10);
    // Compiling waits for the first draw. The empty string is the macro list for the default
    // amount.
    ASSERT_EQ(mDevice.record.compiles.size(), 1u);
    EXPECT_EQ(mDevice.record.compiles[0], "");
    GFXShader* plain = sky->getShader();

    // An update with the same amount keeps the compiled shader.
    ScatterSky server;
    // The server sky is never registered and no connection exists; the update passes through this
    // buffer, and the reader is given just the bytes that were written.
    std::vector<std::uint8_t> bytes(2048);
    BitStream same(bytes.data(), std::int32_t(bytes.size()));
    (void)server.packUpdate(nullptr, ScatterSky::AllFieldsMask, &same);
    BitStream sameIn(bytes.data(), same.getPosition());
    sky->unpackUpdate(nullptr, &sameIn);
    EXPECT_EQ(sky->getShader(), plain);

    server.mColorizeAmount = 2.0f;
    server.mColorize = ColorF(1.0f, 0.0f, 0.0f, 0.5f);
    BitStream out(bytes.data(), std::int32_t(bytes.size()));
    (void)server.packUpdate(nullptr, ScatterSky::AllFieldsMask, &out);
    BitStream in(bytes.data(), out.getPosition());
    sky->unpackUpdate(nullptr, &in);
    // The changed amount drops the shader while the update is read, and the next draw compiles it
    // with the new macro.
    EXPECT_EQ(sky->getShader(), nullptr);
    // Pass and list are both emptied, so drawKept meets only what is queued after the update.
    pass.pass->clearFrame();
    pass.bin->kept.clear();
    sky->prepareRender(pass.state);
    drawKept(pass, 10);
    ASSERT_EQ(mDevice.record.compiles.size(), 2u);
    EXPECT_EQ(mDevice.record.compiles[1], "USE_COLORIZE;");
    // Colorize travels as bytes: its alpha arrives as 128 / 255.
    const std::vector<float>& colorize = mDevice.record.values.at("$colorize");
    ASSERT_EQ(colorize.size(), 4u);
    // The colour is sent multiplied by the amount: red 1 * 2 = 2, and alpha 2 * 128 / 255, about
    // 1.004.
    EXPECT_EQ(colorize[0], 2.0f);
    EXPECT_EQ(colorize[1], 0.0f);
    EXPECT_NEAR(colorize[3], 2.0f * 128.0f / 255.0f, 1e-6f);
    sky->deleteObject();
}

TEST_F(ScatterSkyRenderTest, AtDuskTheFlareAndTheHalfFadedMoonBothDraw)
{
    // Day phase 1.0: the night curve's 0.5, so nightInterp is 0.5.
    ScatterSky* sky = clientSky(180.0f);
    ASSERT_NE(sky, nullptr);
    ASSERT_FLOAT_EQ(sky->getNightInterp(), 0.5f);
    sky->mFlareData = dynamic_cast<LightFlareData*>(Sim::lookupObject("ScatterSkyRenderFlare"));
    ASSERT_NE(sky->getMoonMatInst(), nullptr);
    test::SkyPass pass;
    sky->prepareRender(pass.state);
    // The two instances are dome and moon. The flare adds none; it shows in the flare state, which
    // names the sky's light.
    ASSERT_EQ(pass.bin->kept.size(), 2u);
    EXPECT_EQ(sky->getFlareState().lightInfo, sky->getLightInfo());
    EXPECT_EQ(sky->getFlareState().scale, 1.0f);
    mDevice.draws.clear();
    drawKept(pass, 5);
    ASSERT_EQ(mDevice.draws.size(), 1u);
    const test::GFXRecordingDevice::Draw& moon = mDevice.draws[0];
    EXPECT_EQ(moon.type, GFXTriangleFan);
    EXPECT_EQ(moon.primitiveCount, 2u);
    ASSERT_EQ(moon.vertices.size(), 4u);
    for (const ImmediatePrimVertex& v : moon.vertices)
    {
        // Half faded is 0.5 * 255 = 127.5, rounded to 128. The fade touches alpha only, so red
        // stays at 255.
        EXPECT_EQ(v.color[3], 128);
        EXPECT_EQ(v.color[0], 255);
    }
    EXPECT_EQ(moon.vertices[1].v, 1.0f);
    EXPECT_EQ(moon.vertices[3].u, 1.0f);

    sky->deleteObject();

    // Full night: the moon without the flare.
    ScatterSky* night = clientSky(270.0f);
    ASSERT_NE(night, nullptr);
    night->mFlareData = dynamic_cast<LightFlareData*>(Sim::lookupObject("ScatterSkyRenderFlare"));
    test::SkyPass dark;
    night->prepareRender(dark.state);
    EXPECT_EQ(dark.bin->kept.size(), 2u);
    EXPECT_EQ(night->getFlareState().lightInfo, nullptr);
    night->deleteObject();
}

TEST_F(ScatterSkyRenderTest, ZOffsetLowersTheDome)
{
    const std::vector<float> level = modelViewAt(0.0f);
    const std::vector<float> lowered = modelViewAt(5000.0f);
    ASSERT_EQ(level.size(), 16u);
    ASSERT_EQ(lowered.size(), 16u);
    MatrixF a, b;
    for (int i = 0; i < 16; ++i)
    {
        a[i] = level[std::size_t(i)];
        b[i] = lowered[std::size_t(i)];
    }
    // The lowered dome's transform is the level one moved 5000 down.
    MatrixF down(true);
    down.setPosition(Point3F(0.0f, 0.0f, -5000.0f));
    // The shift is multiplied on the right, so it acts in the dome's own space before the view
    // transform.
    a.mul(down);
    // The tolerance grows with the element: about 5 for a value of 5000, but 0.001 near zero.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(b[i], a[i], 1e-3f * (std::fabs(a[i]) + 1.0f)) << i;
    EXPECT_NE(level, lowered);
}

TEST_F(ScatterSkyRenderTest, WithoutItsShaderTheSkyWarnsOnceAndTriesAgainAtEveryDraw)
{
    Sim::lookupObject("ScatterSkyShaderData")->deleteObject();
    ScatterSky* sky = clientSky(35.0f);
    ASSERT_NE(sky, nullptr);
    // Capture starts after the sky was added, so the count covers the prepare and the two draws.
    test::LogCapture capture;
    test::SkyPass pass;
    sky->prepareRender(pass.state);
    mDevice.draws.clear();
    drawKept(pass, 10);
    drawKept(pass, 10);
    EXPECT_TRUE(mDevice.draws.empty());
    std::uint32_t warnings = 0;
    for (const test::LoggedLine& line : capture.lines())
        warnings += line.text == "ScatterSky::_initShader - failed to locate shader ScatterSkyShaderData!";
    EXPECT_EQ(warnings, 1u);

    // The instance queued earlier is drawn again without a new prepareRender, so the shader must
    // be looked up inside the draw and the earlier failure must not stick.
    Con::evaluateText("new ShaderData(ScatterSkyShaderData);");
    drawKept(pass, 10);
    EXPECT_EQ(mDevice.draws.size(), 1u);
    sky->deleteObject();
}

TEST_F(ScatterSkyRenderTest, NamesOfNoCubemapOrMaterialLeaveTheNightColourAndNoMoon)
{
    // An object with this name does exist but is of another class, so the lookup has to check the
    // type and not just the name.
    Con::evaluateText("new ScriptObject(ScatterSkyRenderNotACubemap);");
    ScatterSky* sky = clientSky(270.0f);
    ASSERT_NE(sky, nullptr);
    sky->mUseNightCubemap = true;
    sky->mNightCubemapName = "ScatterSkyRenderNotACubemap";
    sky->findNightCubemap();
    EXPECT_EQ(sky->getNightCubemap(), nullptr);
    // The sky already built a moon when it was added. Changing the name does nothing until
    // initMoon runs, which must also let go of the earlier instance.
    sky->mMoonMatName = "ScatterSkyRenderNoSuchMaterial";
    sky->initMoon();
    EXPECT_EQ(sky->getMoonMatInst(), nullptr);
    test::SkyPass pass;
    sky->prepareRender(pass.state);
    // At full night a second instance would be the moon, so one means the dome alone.
    ASSERT_EQ(pass.bin->kept.size(), 1u);
    drawKept(pass, 10);
    // The constant follows the cubemap that was found, not the mUseNightCubemap flag, which is
    // still true.
    EXPECT_EQ(mDevice.record.values.at("$useCubemap"), std::vector<float>{0.0f});
    EXPECT_EQ(mDevice.record.values.at("$nightInterpAndExposure")[1], 1.0f);
    sky->deleteObject();
    Sim::lookupObject("ScatterSkyRenderNotACubemap")->deleteObject();
}
