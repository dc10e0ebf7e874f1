// The scattering sky: the day phase from the elevation, the clamped sun
// angles, the night and the moon, the wavelengths that travel, the day's
// colours against reviewed values, the time of day it follows, and its
// ghost update over a local connection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "envTestSupport.h"
#include "environment/scatterSky.h"
#include "environment/timeOfDay.h"
#include "lighting/lightManager.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "scene/sceneTestSupport.h"
#include "sim/netConnection.h"
#include "skyShaderSupport.h"
#include "support/exportedFunction.h"
#include "support/testLightManager.h"
#include "support/testPaths.h"

namespace
{
// Most tests set fields on unregistered skies, call updateLighting and read the results back,
// while send carries a packed update from one sky to another through memory. Tests of how the sky
// works with the time of day or the scene register a client sky through addClientSky, and one runs
// a connected server and client pair. The last network error is static state, so it is emptied
// before and after each test to keep one test's message out of the next.
class ScatterSkyTest : public testing::Test
{
protected:
    void SetUp() override { NetConnection::setLastErrorText("%s", ""); }
    void TearDown() override { NetConnection::setLastErrorText("%s", ""); }

    /// The server's update with that mask read by the client.
    static void send(ScatterSky& from, ScatterSky& to, std::uint32_t mask)
    {
        // The buffer is larger than a full update needs. The reader is bounded by the writer's
        // position, so reading more than was written runs off its end instead of finding zeros.
        std::vector<std::uint8_t> bytes(2048);
        BitStream out(bytes.data(), std::int32_t(bytes.size()));
        (void)from.packUpdate(nullptr, mask, &out);
        BitStream in(bytes.data(), out.getPosition());
        to.unpackUpdate(nullptr, &in);
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    test::SkyShaderDevice mDevice;
};

ScatterSky* addClientSky()
{
    // The flag goes on before addToSim so the sky registers as a client object. The caller checks
    // for null and deletes the sky.
    auto* sky = new ScatterSky;
    sky->setNetFlags(sky->getNetFlags() | NetObject::ClientGhost);
    return sky->addToSim() ? sky : nullptr;
}
} // namespace

TEST_F(ScatterSkyTest, DayPhaseWrapsTheElevationAndTheFieldKeepsIt)
{
    struct Case
    {
        const char* text;
        float field;
        float dayPhase;
    };
    // The elevation is wrapped into 0 to 360 and divided by 180: -90 becomes 270 and gives 1.5,
    // and 450 becomes 90 and gives 0.5. The field keeps a finite number as written, while one that
    // is not finite is stored as 0.
    const Case cases[] = {
        {"-90", -90.0f, 1.5f},
        {"360", 360.0f, 0.0f},
        {"450", 450.0f, 0.5f},
        {"35", 35.0f, 35.0f / 180.0f},
        {"-720", -720.0f, 0.0f},
        // Far past any whole number of turns the reduction still ends.
        {"1e30", 1e30f, std::fmod(1e30f, 360.0f) / 180.0f},
        // Not finite: counts as 0.
        {"inf", 0.0f, 0.0f},
        {"-inf", 0.0f, 0.0f},
        {"nan", 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        ScatterSky sky;
        // The network bits are cleared first, so the SunAnglesMask bit found below can only come
        // from the field write.
        sky.clearDirtyBits(0xffffffffu);
        sky.setDataField(StringTable::get().insert("elevation"), nullptr, c.text);
        EXPECT_EQ(sky.mElevation, c.field) << c.text;
        EXPECT_NEAR(sky.getDayPhase(), c.dayPhase, 1e-6f) << c.text;
        // The range is half open: a full turn has to come back as 0 and never as 2.
        EXPECT_GE(sky.getDayPhase(), 0.0f);
        EXPECT_LT(sky.getDayPhase(), 2.0f);
        // Two separate marks are checked: isDirty asks for new lighting and is cleared by
        // submitLights, while the mask bit asks for the angles to be sent.
        EXPECT_TRUE(sky.isDirty());
        EXPECT_NE(sky.getDirtyMask() & ScatterSky::SunAnglesMask, 0u) << c.text;
    }
}

TEST_F(ScatterSkyTest, AzimuthIsKeptButLightsWithinZeroTo359)
{
    struct Case
    {
        // The azimuth is clamped for lighting, not wrapped: 400 lights as 359 and not as 40, and
        // -10 as 0 and not as 350.
        float azimuth, lightsAs;
    };
    for (const Case& c : {Case{400.0f, 359.0f}, Case{-10.0f, 0.0f}})
    {
        ScatterSky wide, same;
        wide.setDataField(StringTable::get().insert("azimuth"), nullptr, std::to_string(c.azimuth).c_str());
        EXPECT_EQ(wide.mAzimuth, c.azimuth);
        // The second sky gets the clamped angle directly, so equal sun directions show what the
        // first one used, although its field still holds the wide value.
        same.setAzimuth(c.lightsAs);
        wide.updateLighting();
        same.updateLighting();
        EXPECT_LT((wide.getSunDir() - same.getSunDir()).length(), 1e-6f) << c.azimuth;
        EXPECT_NEAR(wide.getSunDir().length(), 1.0f, 1e-5f);
    }
}

TEST_F(ScatterSkyTest, FullNightOnlyBetweenTheNightCurvesZerosAndThenTheLightFollowsTheMoon)
{
    struct Case
    {
        float dayPhase;
        bool fullNight;
    };
    // The neighbours 1.01 and 1.02, and 1.98 and 1.99, bracket the two ends of full night. Day
    // phase 1.02, for example, is an elevation of 183.6 degrees.
    const Case cases[] = {{0.5f, false}, {1.0f, false}, {1.01f, false}, {1.02f, true},
                          {1.5f, true},  {1.98f, true}, {1.99f, false}, {0.0f, false}};
    for (const Case& c : cases)
    {
        ScatterSky sky;
        // The moon gets a place of its own, so the light's direction tells which of the two bodies
        // it follows.
        sky.mMoonAzimuth = 90.0f;
        sky.mMoonElevation = 30.0f;
        sky.setElevation(c.dayPhase * 180.0f);
        sky.updateLighting();
        EXPECT_EQ(sky.getNightInterp() == 1.0f, c.fullNight) << c.dayPhase;
        // The two directions have opposite senses: getSunDir points away from the sun, getLightDir
        // towards the light's source. The sun's is negated before they are compared.
        const Point3F towardsSun = -sky.getSunDir();
        const bool followsSun = (sky.getLightDir() - towardsSun).length() < 1e-5f;
        EXPECT_EQ(followsSun, !c.fullNight) << c.dayPhase;
        // The light points from the source down along its forward column.
        Point3F forward;
        // Column 1 is the transform's y axis, the forward direction. It runs with the light, so
        // adding getLightDir to it must give about zero.
        sky.getLightInfo()->getTransform().getColumn(1, forward);
        EXPECT_LT((forward + sky.getLightDir()).length(), 1e-4f) << c.dayPhase;
    }
    ScatterSky dusk;
    dusk.setElevation(1.0f * 180.0f);
    dusk.updateLighting();
    EXPECT_NEAR(dusk.getNightInterp(), 0.5f, 1e-6f);
}

TEST_F(ScatterSkyTest, WavelengthPowersTravelAsByteWavelengthsFirstAndAsSentLater)
{
    ScatterSky server, client;
    send(server, client, ScatterSky::AllFieldsMask);
    // Each wavelength crosses as one byte: 0.65 * 255 = 165.75 is sent as 166. After the first
    // update the client's powers come from the rounded wavelengths, so the first is about 0.17959.
    const float expected[3] = {std::pow(166.0f / 255.0f, 4.0f), std::pow(145.0f / 255.0f, 4.0f),
                               std::pow(121.0f / 255.0f, 4.0f)};
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(client.getWavelength4()[i], expected[i]) << i;
    // The same wavelength again: the powers that arrived stay.
    send(server, client, ScatterSky::AllFieldsMask);
    // These are the unrounded powers, 0.65 and 0.475 to the fourth. The rounded wavelengths now
    // equal those the client holds, so it does not work the powers out again over the ones that
    // arrived.
    EXPECT_FLOAT_EQ(client.getWavelength4()[0], 0.17850625f);
    EXPECT_FLOAT_EQ(client.getWavelength4()[2], 0.05090664f);
}

TEST_F(ScatterSkyTest, DayColoursMatchTheReviewedValues)
{
    const std::string path = std::string(test::dataFolder()) + "/environment/scatterSkyColors.txt";
    std::ostringstream computed;
    computed.precision(6);
    // The phases stand for elevations of 45, 90 and 270 degrees: two by day and one in full night.
    for (const float dayPhase : {0.25f, 0.5f, 1.5f})
    {
        ScatterSky sky;
        sky.setElevation(dayPhase * 180.0f);
        sky.updateLighting();
        computed << dayPhase;
        for (const ColorF& colour : {sky.getFogColor(), sky.getAmbientColor(), sky.getSunColor()})
            computed << ' ' << colour.red << ' ' << colour.green << ' ' << colour.blue << ' ' << colour.alpha;
        computed << '\n';
        for (const ColorF& colour : {sky.getFogColor(), sky.getAmbientColor(), sky.getSunColor()})
            for (float channel : {colour.red, colour.green, colour.blue, colour.alpha})
            {
                EXPECT_GE(channel, 0.0f) << dayPhase;
                EXPECT_LE(channel, 1.0f) << dayPhase;
            }
    }
    // With this variable set, the reference file is overwritten by the current values and the
    // comparison below then reads them back, so such a run says nothing about a change in colour.
    // The temporary stream closes at the end of the statement, before the file is opened for
    // reading.
    if (std::getenv("QUENOR_REGENERATE_GOLDEN"))
        std::ofstream(path) << computed.str();
    std::ifstream file(path);
    ASSERT_TRUE(file.good()) << path;
    std::istringstream got(computed.str());
    float want = 0.0f, have = 0.0f;
    std::uint32_t count = 0;
    while (file >> want)
    {
        ASSERT_TRUE(bool(got >> have));
        // The computed text has six significant digits, so the tolerance leaves room for rounding
        // in the last ones.
        EXPECT_NEAR(have, want, 2e-5f) << "value " << count;
        ++count;
    }
    // Each of the three lines holds the day phase and three colours of four channels, 13 values.
    // The count catches a file that is too short, which the loop alone would accept.
    EXPECT_EQ(count, 3u * 13u);
}

TEST_F(ScatterSkyTest, TheLastTimeOfDayToMoveTheSunWins)
{
    ScatterSky* sky = addClientSky();
    ASSERT_NE(sky, nullptr);
    TimeOfDay morning, evening;
    for (TimeOfDay* tod : {&morning, &evening})
    {
        // The times of day are marked as client objects like the sky, and mPlay is off so that
        // their time stays where it is set.
        tod->setNetFlags(tod->getNetFlags() | NetObject::ClientGhost);
        tod->mPlay = false;
    }
    morning.setTimeOfDay(0.1f);
    evening.setTimeOfDay(0.4f);
    // Each call passes its angles on to the sky, so the order of the calls decides the outcome.
    // The morning is sent again later to show that neither object keeps a lasting hold.
    morning.updateSunAngles();
    evening.updateSunAngles();
    // The time of day gives radians and the sky's fields hold degrees, hence the conversion.
    EXPECT_NEAR(sky->mElevation, evening.getElevation() * 180.0f / 3.1415927f, 1e-3f);
    morning.updateSunAngles();
    EXPECT_NEAR(sky->mElevation, morning.getElevation() * 180.0f / 3.1415927f, 1e-3f);
    EXPECT_NEAR(sky->mAzimuth, morning.getAzimuth() * 180.0f / 3.1415927f, 1e-3f);
    EXPECT_TRUE(sky->isDirty());
    // Deleting the sky must also end its listening, or the call below would reach a destroyed
    // object.
    sky->deleteObject();
    // A removed sky hears nothing more.
    evening.updateSunAngles();
}

TEST_F(ScatterSkyTest, SubmitsItsLightAsTheSunAndWritesTheFog)
{
    ScatterSky* sky = addClientSky();
    ASSERT_NE(sky, nullptr);
    test::TestLightManager manager("ScatterSkyTestLM", "SSTLM");
    // This is day phase 35 / 180, about 0.194, on which the Mie check below rests: 0.00022 + 0.944
    // * 0.00021 is about 0.000418.
    sky->setElevation(35.0f);
    // The new elevation left the lighting out of date; submitting brings it up to date first, so
    // the light, the fog and the getters below agree.
    sky->submitLights(&manager, false);
    EXPECT_FALSE(sky->isDirty());
    EXPECT_EQ(manager.getSpecialLight(LightManager::slSunLightType), sky->getLightInfo());
    EXPECT_EQ(sky->getSceneManager()->getFogData().color, sky->getFogColor());
    EXPECT_EQ(sky->getLightInfo()->getColor(), sky->getSunColor());
    EXPECT_EQ(sky->getLightInfo()->getAmbient(), sky->getAmbientColor());
    // The Mie coefficient follows its curve from the first update on.
    // Day phase 35/180 lies between the Mie curve's samples at 0.1 and 0.2.
    EXPECT_NEAR(sky->getMieCoefficient(), 0.00022f + (35.0f / 180.0f - 0.1f) / 0.1f * 0.00021f, 1e-8f);
    sky->deleteObject();
}

TEST_F(ScatterSkyTest, ApplyChangesSendsEveryFieldAndAnglesOnlyUpdatesLeaveMoonAndCubemap)
{
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    Con::evaluateText("datablock LightFlareData(ScatterSkyTestFlare) { elementDist[0] = 0; };"
                      "new ShaderData(ScatterSkyShaderData);"
                      "new GFXStateBlockData(ScatterSkySBData);");
    auto* sky = new ScatterSky;
    ASSERT_TRUE(sky->addToSim());
    pair.server->activateGhosting();
    ScatterSky* ghost = pair.ghostOf<ScatterSky>(sky, 12);
    ASSERT_NE(ghost, nullptr);
    // The client's draws compile the sky's shader for the macros of the day.
    const auto draw = [&]
    {
        // Each call uses a fresh pass, so only the instance queued by this call is drawn.
        test::SkyPass pass;
        ghost->prepareRender(pass.state);
        for (DelegateRenderInst* inst : pass.bin->kept)
            if (inst->primaryKey == 10)
                inst->renderDelegate(inst, pass.state, nullptr);
    };
    draw();
    ASSERT_EQ(mDevice.record.compiles.size(), 1u);
    EXPECT_EQ(mDevice.record.compiles[0], "");

    // The counts are taken after the ghost's first full update, so later checks measure just what
    // the following updates cause.
    const std::uint32_t moons = ghost->getMoonBuilds();
    const std::uint32_t cubemaps = ghost->getCubemapLookups();
    // Setting the field by name marks the angles for sending, so no applyChanges is needed for
    // this one.
    sky->setDataField(StringTable::get().insert("elevation"), nullptr, "-90");
    pair.step(4);
    EXPECT_EQ(ghost->mElevation, -90.0f);
    EXPECT_EQ(ghost->getDayPhase(), 1.5f);
    EXPECT_EQ(ghost->getMoonBuilds(), moons);
    EXPECT_EQ(ghost->getCubemapLookups(), cubemaps);

    // Plain assignments to the members mark nothing for sending; these two values reach the ghost
    // through applyChanges.
    sky->mColorizeAmount = 0.5f;
    sky->mFlareData = dynamic_cast<LightFlareData*>(Sim::lookupObject("ScatterSkyTestFlare"));
    const test::MethodExport<void(ScatterSky*)> applyChanges("fnScatterSky_applyChanges");
    ASSERT_TRUE(applyChanges);
    // The flag is global, so it is raised just around the exported call and lowered again.
    EngineAPI::setEngineInitialized(true);
    applyChanges(sky);
    EngineAPI::setEngineInitialized(false);
    pair.step(4);
    EXPECT_EQ(ghost->mColorizeAmount, 0.5f);
    EXPECT_EQ(ghost->mFlareData, sky->mFlareData);
    // A full update builds the moon and looks up the cubemap once each, even though neither name
    // changed.
    EXPECT_EQ(ghost->getMoonBuilds(), moons + 1);
    EXPECT_EQ(ghost->getCubemapLookups(), cubemaps + 1);
    draw();
    ASSERT_EQ(mDevice.record.compiles.size(), 2u);
    EXPECT_EQ(mDevice.record.compiles[1], "USE_COLORIZE;");

    // The same amount again keeps the compiled shader.
    GFXShader* compiled = ghost->getShader();
    sky->inspectPostApply();
    pair.step(4);
    draw();
    EXPECT_EQ(ghost->getShader(), compiled);
    EXPECT_EQ(mDevice.record.compiles.size(), 2u);

    // The steps let the removal reach the client before the objects the ghost uses are deleted.
    sky->deleteObject();
    pair.step(2);
    for (const char* name : {"ScatterSkyTestFlare", "ScatterSkyShaderData", "ScatterSkySBData"})
        if (SimObject* object = Sim::lookupObject(name))
            object->deleteObject();
}

TEST_F(ScatterSkyTest, AnIdThatNamesNoFlareIsRecordedAndLeavesNone)
{
    Con::evaluateText("datablock LightFlareData(ScatterSkyIdFlare) { elementDist[0] = 0; };"
                      "new ScriptObject(ScatterSkyIdNotAFlare);");
    ScatterSky server, client;
    server.mFlareData = dynamic_cast<LightFlareData*>(Sim::lookupObject("ScatterSkyIdFlare"));
    ASSERT_NE(server.mFlareData, nullptr);
    send(server, client, ScatterSky::AllFieldsMask);
    EXPECT_EQ(client.mFlareData, server.mFlareData);
    EXPECT_STREQ(NetConnection::getLastErrorText(), "");

    // The cast makes the server send the id of an object that is no flare. A dynamic_cast would
    // give null here, and the bad id would never be sent.
    server.mFlareData = reinterpret_cast<LightFlareData*>(Sim::lookupObject("ScatterSkyIdNotAFlare"));
    // Changed in the same update to show that a bad flare id does not keep the other fields from
    // being applied.
    server.mMoonScale = 0.4f;
    send(server, client, ScatterSky::AllFieldsMask);
    // The pointer is taken out before the server sky is destroyed or the object behind it deleted.
    server.mFlareData = nullptr;
    EXPECT_STREQ(NetConnection::getLastErrorText(), "ScatterSky::unpackUpdate() - invalid LightFlareData!");
    EXPECT_EQ(client.mFlareData, nullptr);
    EXPECT_EQ(client.mMoonScale, 0.4f);
    for (const char* name : {"ScatterSkyIdFlare", "ScatterSkyIdNotAFlare"})
        Sim::lookupObject(name)->deleteObject();
}

TEST_F(ScatterSkyTest, CutUpdatesChangeNothingTheyDidNotReadWhole)
{
    ScatterSky server;
    // The values differ from the defaults, 25 for the brightness and an empty moon name, so a
    // field applied too early shows.
    server.mSkyBrightness = 30.0f;
    server.mMoonMatName = "ScatterSkyCutMoon";
    server.mNightColor = ColorF(0.5f, 0.5f, 0.5f, 1.0f);
    std::vector<std::uint8_t> bytes(2048);
    BitStream out(bytes.data(), std::int32_t(bytes.size()));
    (void)server.packUpdate(nullptr, ScatterSky::AllFieldsMask, &out);
    const std::int32_t size = out.getPosition();
    // Tries every shorter length, from an empty update to one lacking its last byte.
    for (std::int32_t cut = 0; cut < size; ++cut)
    {
        ScatterSky partial;
        BitStream part(bytes.data(), cut);
        partial.unpackUpdate(nullptr, &part);
        // Holds even at the longest cut, where the brightness may have arrived whole: unpackUpdate
        // must finish reading before it assigns these fields.
        EXPECT_EQ(partial.mSkyBrightness, 25.0f) << cut;
        EXPECT_TRUE(partial.mMoonMatName.isEmpty()) << cut;
    }
    ScatterSky client;
    BitStream in(bytes.data(), size);
    client.unpackUpdate(nullptr, &in);
    // The same bytes uncut do change the fields, so the loop above did not pass merely because the
    // update carried nothing.
    EXPECT_EQ(client.mSkyBrightness, 30.0f);
    EXPECT_EQ(client.mMoonMatName, String("ScatterSkyCutMoon"));
    EXPECT_NEAR(client.mNightColor.red, 128.0f / 255.0f, 1e-6f);
}

TEST(ScatterSkyFields, TheFirstGroupSaysWhichFieldsTravel)
{
    // Reading the class's field list needs a script engine but no kernel, scene or device, so this
    // test stands outside the class above.
    const test::ScriptEngine engine;
    const AbstractClassRep::FieldList& fields = ScatterSky::sClassRep.getFieldList();
    const AbstractClassRep::Field* group = nullptr;
    // Group markers share the list with the real fields. The type and a non-null name are checked
    // before the name is turned into a string, and the pointer stays valid because the list is
    // held by reference.
    for (const AbstractClassRep::Field& field : fields)
        if (field.type == AbstractClassRep::GroupBeginMarker && field.groupName &&
            std::string(field.groupName) == "ScatterSky")
            group = &field;
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->docs, nullptr);
    // The text is compared word for word, so rewording it in the class means changing it here too.
    EXPECT_STREQ(group->docs,
                 "Only azimuth and elevation are networked fields. To trigger a full update of all "
                 "other fields use the applyChanges ConsoleMethod.");
}
