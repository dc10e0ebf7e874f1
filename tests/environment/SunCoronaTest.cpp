// The sun's corona and flare in the "Sky" bin, the sun following the time
// of day, its animation on the client list only, and the flare reference
// in the ghost update.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "envTestSupport.h"
#include "environment/sun.h"
#include "environment/timeOfDay.h"
#include "lighting/lightManager.h"
#include "materials/materialManager.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/lights/lightFlareData.h"
#include "scene/sceneTestSupport.h"
#include "sim/netConnection.h"
#include "support/gfxRecordingDevice.h"

namespace
{
// Suns are judged by what they leave behind: instances kept in a test bin, draws noted by a
// recording device, angles after ticks, and bytes in a stream. The fixture registers a flare
// datablock, an object that is no flare and a corona material, all under names, since the sun
// names its material and sends its flare as an object id. Two tests connect a server to a client
// and compare the server's sun with its ghost; the last one packs and unpacks unregistered suns
// directly.
class SunCoronaTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Con::evaluateText("datablock LightFlareData(SunCoronaTestFlare) { elementDist[0] = 0; };"
                          "new ScriptObject(SunCoronaTestNotAFlare);");
        mFlare = dynamic_cast<LightFlareData*>(Sim::lookupObject("SunCoronaTestFlare"));
        mCorona = new test::OnePassMaterial;
        ASSERT_TRUE(mCorona->addToSim("SunCoronaTestDisc"));
        // The error text is static, so it is emptied before and after each test; the text matched
        // in the flare test can then only come from that test.
        NetConnection::setLastErrorText("%s", "");
    }
    void TearDown() override
    {
        mCorona->deleteObject();
        for (const char* name : {"SunCoronaTestFlare", "SunCoronaTestNotAFlare"})
            if (SimObject* object = Sim::lookupObject(name))
                object->deleteObject();
        NetConnection::setLastErrorText("%s", "");
    }

    // Declaration order matters: the script engine and the kernel are built first and destroyed
    // last, around the managers, device and materials declared after them.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    test::GFXRecordingDevice mDevice;
    MaterialManager mMaterials;
    LightFlareData* mFlare = nullptr;
    test::OnePassMaterial* mCorona = nullptr;
};
} // namespace

TEST_F(SunCoronaTest, CoronaSitsOnTheSunAndScalesWithTheScreen)
{
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    auto* sun = new Sun;
    sun->mCoronaMaterialName = "SunCoronaTestDisc";
    sun->mElevation = 0.0f;
    sun->mCoronaScale = 0.5f;
    ASSERT_TRUE(sun->addToSim());
    pair.server->activateGhosting();
    Sun* ghost = pair.ghostOf<Sun>(sun, 12);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(sun->getCoronaMatInst(), nullptr);
    ASSERT_NE(ghost->getCoronaMatInst(), nullptr);

    test::SkyPass pass(SPT_Diffuse, 100.0f);
    ghost->prepareRender(pass.state);
    ASSERT_EQ(pass.bin->kept.size(), 1u);
    EXPECT_EQ(pass.bin->kept[0]->primaryKey, 5u);
    // Azimuth 0, elevation 0: the sun stands on +y at 0.9 of the far distance.
    EXPECT_LT((ghost->getCoronaWorldPos() - Point3F(0.0f, 90.0f, 0.0f)).length(), 1e-2f);
    const float screenScale = pass.state->getWorldToScreenScale().y;
    // At mCoronaScale 0.5 the radius on screen is 480 * 0.5 * 0.5 = 120; at distance 90 that is 90
    // * 120 = 10800 divided by the screen scale in world units.
    EXPECT_NEAR(ghost->getCoronaWorldRadius(), 90.0f * (480.0f * 0.5f * 0.5f) / screenScale, 1e-3f);

    // Earlier draws are dropped so that the single one expected below is the corona's own, made by
    // calling its delegate by hand.
    mDevice.draws.clear();
    pass.bin->kept[0]->renderDelegate(pass.bin->kept[0], pass.state, nullptr);
    ASSERT_EQ(mDevice.draws.size(), 1u);
    const test::GFXRecordingDevice::Draw& draw = mDevice.draws[0];
    EXPECT_EQ(draw.type, GFXTriangleFan);
    EXPECT_EQ(draw.primitiveCount, 2u);
    ASSERT_GE(draw.vertices.size(), 4u);
    // The light's colour, 0.7 grey, rounded to bytes.
    EXPECT_EQ(draw.vertices[0].color[0], 179);
    EXPECT_EQ(draw.vertices[0].u, 0.0f);
    EXPECT_EQ(draw.vertices[2].v, 1.0f);
    pass.pass->clearFrame();

    // A shadow pass submits neither corona nor flare.
    ghost->mFlareData = mFlare;
    test::SkyPass shadow(SPT_Shadow);
    // This runs before the plain pass below, which fills in lightInfo; the null checked here shows
    // that the shadow pass left the flare state unset.
    ghost->prepareRender(shadow.state);
    EXPECT_TRUE(shadow.bin->kept.empty());
    EXPECT_EQ(ghost->getFlareState().lightInfo, nullptr);

    // Without a corona material the flare is still prepared.
    ghost->mCoronaMaterialName = "";
    // The name is a plain field, so the material instance has to be rebuilt by hand after it
    // changes.
    ghost->createCoronaMaterial();
    test::SkyPass plain;
    ghost->prepareRender(plain.state);
    EXPECT_TRUE(plain.bin->kept.empty());
    EXPECT_EQ(ghost->getFlareState().lightInfo, ghost->getLightInfo());
    EXPECT_EQ(ghost->getFlareState().worldRadius, ghost->getCoronaWorldRadius());
    sun->deleteObject();
    pair.step(2);
}

TEST_F(SunCoronaTest, FollowsTheTimeOfDayOnTheClient)
{
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    auto* sun = new Sun;
    ASSERT_TRUE(sun->addToSim());
    auto* tod = new TimeOfDay;
    tod->mStartTime = 0.1f;
    tod->mPlay = false;
    ASSERT_TRUE(tod->addToSim());
    pair.server->activateGhosting();
    Sun* ghost = pair.ghostOf<Sun>(sun, 12);
    ASSERT_NE(ghost, nullptr);
    pair.step(1);
    // Override mode: elevation time x 360 degrees, azimuth 1 radian.
    EXPECT_NEAR(ghost->mElevation, 36.0f, 1e-3f);
    EXPECT_NEAR(ghost->mAzimuth, 57.29578f, 1e-3f);

    // The animation runs on the client list only.
    tod->deleteObject();
    // The steps let the deletion reach the client. A time of day still ticking there would
    // overwrite the angles that the animation sets.
    pair.step(2);
    const float serverAzimuth = sun->mAzimuth;
    ghost->animate(2.0f, 0.0f, 90.0f, 10.0f, 60.0f);
    // The server's sun gets the same animation, so its unchanged azimuth at the end means that
    // nothing advanced it, not that it had nothing to do.
    sun->animate(2.0f, 0.0f, 90.0f, 10.0f, 60.0f);
    std::int32_t frames = 0;
    // The azimuth moves 45 degrees a second, 1.44 a frame, so it cannot jump over the window of 2
    // degrees on either side of 90. It enters at frame 62 (89.28 degrees, 1.984 seconds); the
    // limit of 200 frames ends a run that never gets there.
    while (frames < 200 && std::fabs(ghost->mAzimuth - 90.0f) > 2.0f)
    {
        pair.mClientList.advanceTime(32);
        ++frames;
    }
    EXPECT_NEAR(frames * 0.032f, 2.0f, 0.1f);
    EXPECT_NEAR(ghost->mElevation, 60.0f, 1.5f);
    EXPECT_EQ(sun->mAzimuth, serverAzimuth);
    sun->deleteObject();
    pair.step(2);
}

TEST_F(SunCoronaTest, FlareTravelsAndAWrongIdIsRecorded)
{
    Sun server;
    server.mFlareData = mFlare;
    server.mFlareScale = 2.0f;
    server.mCoronaTint = ColorF(1.0f, 0.0f, 0.0f, 1.0f);
    server.mCoronaMaterialName = "SunCoronaTestDisc";
    std::vector<std::uint8_t> bytes(1024);
    BitStream out(bytes.data(), std::int32_t(bytes.size()));
    (void)server.packUpdate(nullptr, Sun::LightMask, &out);
    Sun client;
    BitStream in(bytes.data(), out.getPosition());
    client.unpackUpdate(nullptr, &in);
    EXPECT_EQ(client.mFlareData, mFlare);
    EXPECT_EQ(client.mFlareScale, 2.0f);
    EXPECT_EQ(client.mCoronaTint, ColorF(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(client.mCoronaMaterialName, String("SunCoronaTestDisc"));

    // An id that names another class: the error, no flare, the rest read.
    server.mFlareData = reinterpret_cast<LightFlareData*>(Sim::lookupObject("SunCoronaTestNotAFlare"));
    server.mCoronaScale = 0.25f;
    BitStream wrong(bytes.data(), std::int32_t(bytes.size()));
    (void)server.packUpdate(nullptr, Sun::LightMask, &wrong);
    server.mFlareData = nullptr;
    BitStream wrongIn(bytes.data(), wrong.getPosition());
    client.unpackUpdate(nullptr, &wrongIn);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "Sun::unpackUpdate() - invalid LightFlareData!");
    // The first update left mFlare in this client, so null shows that a wrong id also clears the
    // flare held before.
    EXPECT_EQ(client.mFlareData, nullptr);
    EXPECT_EQ(client.mCoronaScale, 0.25f);
}
