// The level's sun: its angles and fields as they reach its light, what
// decides its shadows, the frame's submission as the sun, the angle
// animation, and the ghost update.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "environment/sun.h"
#include "lighting/lightManager.h"
#include "sim/netConnection.h"
#include "support/testLightManager.h"

namespace
{
class SunTest : public testing::Test
{
protected:
    /// Packs the sun's light fields and unpacks them into the copy; bytes
    /// cuts the packet to that many bytes when not 0.
    static void sendUpdate(Sun& from, Sun& to, std::uint32_t cut = 0)
    {
        std::vector<std::uint8_t> bytes(1024);
        BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        (void)from.packUpdate(nullptr, Sun::LightMask, &out);
        const std::uint32_t size = cut ? cut : std::uint32_t(out.getPosition());
        BitStream in(bytes.data(), static_cast<std::int32_t>(size));
        to.unpackUpdate(nullptr, &in);
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};

Point3F directionOf(Sun& sun)
{
    return sun.getLightInfo()->getDirection();
}
} // namespace

TEST_F(SunTest, DefaultsReachTheLight)
{
    Sun sun;
    sun.applyToLight();
    LightInfo* light = sun.getLightInfo();
    EXPECT_EQ(light->getType(), LightInfo::Vector);
    EXPECT_EQ(light->getColor(), ColorF(0.7f, 0.7f, 0.7f, 1.0f));
    EXPECT_EQ(light->getAmbient(), ColorF(0.3f, 0.3f, 0.3f, 1.0f));
    EXPECT_TRUE(light->getCastShadows());
    EXPECT_EQ(light->getStaticRefreshInterval(), 250);
    EXPECT_EQ(light->getShadowFreeTypes(), 0u);
    // Elevation 35 above the horizon towards +y: the light points down and
    // away from +y, a unit vector.
    const Point3F direction = directionOf(sun);
    EXPECT_NEAR(direction.length(), 1.0f, 1e-4f);
    EXPECT_NEAR(direction.z, -std::sin(35.0f * 3.1415927f / 180.0f), 1e-3f);
    EXPECT_NEAR(direction.x, 0.0f, 1e-4f);
}

TEST_F(SunTest, AnglesClampForTheLightAndFieldsKeepTheirValues)
{
    struct Case
    {
        float azimuth, elevation, sameAzimuth, sameElevation;
    };
    const Case cases[] = {{400.0f, 30.0f, 359.0f, 30.0f}, {90.0f, -400.0f, 90.0f, -360.0f}};
    for (const Case& c : cases)
    {
        Sun wide;
        wide.mAzimuth = c.azimuth;
        wide.mElevation = c.elevation;
        wide.applyToLight();
        Sun same;
        same.mAzimuth = c.sameAzimuth;
        same.mElevation = c.sameElevation;
        same.applyToLight();
        EXPECT_LT((directionOf(wide) - directionOf(same)).length(), 1e-4f) << c.azimuth << " " << c.elevation;
        EXPECT_EQ(wide.mAzimuth, c.azimuth);
        EXPECT_EQ(wide.mElevation, c.elevation);
    }
}

TEST_F(SunTest, ShadowsColoursAndExclusions)
{
    Sun sun;
    sun.mColor = ColorF(1.5f, 0.5f, -1.0f, 1.0f);
    sun.mCastStaticTypeShadows = false;
    sun.mCastDynamicTypeShadows = false;
    sun.applyToLight();
    // Colours are clamped in the fields themselves.
    EXPECT_EQ(sun.mColor, ColorF(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_EQ(sun.getLightInfo()->getShadowFreeTypes(), 768u);
    EXPECT_TRUE(sun.getLightInfo()->getCastShadows());

    // A sun whose light equals its ambient casts none.
    sun.mColor = sun.mAmbient;
    sun.applyToLight();
    EXPECT_FALSE(sun.getLightInfo()->getCastShadows());
}

TEST_F(SunTest, SubmitsItsLightAsTheSun)
{
    test::TestLightManager manager("Sun Test Lighting", "SUNTL");
    Sun sun;
    sun.applyToLight();
    sun.submitLights(&manager, true);
    EXPECT_EQ(manager.getSpecialLight(LightManager::slSunLightType, false), sun.getLightInfo());
    manager.clearFrameLights();
    EXPECT_EQ(manager.getSpecialLight(LightManager::slSunLightType, false), nullptr);
}

TEST_F(SunTest, AnimationMovesTheAnglesAndStopsAfterItsEnd)
{
    Sun sun;
    sun.animate(2.0f, 0.0f, 90.0f, 10.0f, 60.0f);
    sun.advanceTime(1.0f);
    EXPECT_FLOAT_EQ(sun.mAzimuth, 45.0f);
    EXPECT_FLOAT_EQ(sun.mElevation, 35.0f);
    sun.advanceTime(1.0f);
    EXPECT_FLOAT_EQ(sun.mAzimuth, 90.0f);
    // The call after the end only stops it.
    sun.advanceTime(1.0f);
    EXPECT_FLOAT_EQ(sun.mAzimuth, 90.0f);
    sun.advanceTime(1.0f);
    EXPECT_FLOAT_EQ(sun.mAzimuth, 90.0f);

    // An end past a full turn comes back by one.
    sun.animate(1.0f, 0.0f, 400.0f, 0.0f, 0.0f);
    sun.advanceTime(1.0f);
    EXPECT_FLOAT_EQ(sun.mAzimuth, 40.0f);

    // A zero duration stops on the first frame without moving.
    sun.animate(0.0f, 10.0f, 20.0f, 10.0f, 20.0f);
    sun.advanceTime(0.5f);
    EXPECT_FLOAT_EQ(sun.mAzimuth, 40.0f);
}

TEST_F(SunTest, TheUpdateCarriesEveryFieldAndACutOneChangesNothing)
{
    Sun sun;
    sun.mAzimuth = 120.0f;
    sun.mElevation = 20.0f;
    sun.mColor = ColorF(1.0f, 0.8f, 0.6f, 1.0f);
    sun.mAmbient = ColorF(0.2f, 0.2f, 0.4f, 1.0f);
    sun.mBrightness = 1.5f;
    sun.mCastShadows = false;
    sun.mCastStaticTypeShadows = false;
    sun.mStaticRefreshFreq = 100;
    sun.mDynamicRefreshFreq = 16;
    Sun copy;
    sendUpdate(sun, copy);
    EXPECT_EQ(copy.mAzimuth, 120.0f);
    EXPECT_EQ(copy.mElevation, 20.0f);
    // Colours travel as bytes.
    EXPECT_NEAR(copy.mColor.green, 0.8f, 1.0f / 255.0f);
    EXPECT_NEAR(copy.mAmbient.blue, 0.4f, 1.0f / 255.0f);
    EXPECT_EQ(copy.mBrightness, 1.5f);
    EXPECT_FALSE(copy.mCastShadows);
    EXPECT_FALSE(copy.mCastStaticTypeShadows);
    EXPECT_TRUE(copy.mCastDynamicTypeShadows);
    EXPECT_EQ(copy.mStaticRefreshFreq, 100);
    EXPECT_EQ(copy.mDynamicRefreshFreq, 16);

    Sun untouched;
    sendUpdate(sun, untouched, 3);
    EXPECT_EQ(untouched.mAzimuth, 0.0f);
    EXPECT_EQ(untouched.mElevation, 35.0f);
}

TEST_F(SunTest, ScriptMethodsApplyAndAnimate)
{
    Con::evaluateText("new Sun(SunTestSun) { azimuth = 10; };");
    auto* sun = dynamic_cast<Sun*>(Sim::lookupObject("SunTestSun"));
    ASSERT_NE(sun, nullptr);
    const Point3F before = directionOf(*sun);
    Con::evaluateText("SunTestSun.azimuth = 100; SunTestSun.apply();");
    EXPECT_GT((directionOf(*sun) - before).length(), 0.5f);
    Con::evaluateText("SunTestSun.animate(1, 0, 90, 10, 60);");
    sun->advanceTime(0.5f);
    EXPECT_FLOAT_EQ(sun->mAzimuth, 45.0f);
    // apply takes any count of arguments and ignores them; animate exactly five.
    struct Bounds
    {
        const char* method;
        std::int32_t min, max;
    };
    for (const Bounds& row : {Bounds{"apply", 0, 0}, Bounds{"animate", 7, 7}})
    {
        const ConsoleConstructor* record = EngineAPI::findScriptBody("Sun", row.method);
        ASSERT_NE(record, nullptr) << row.method;
        EXPECT_EQ(record->mMinArgs, row.min) << row.method;
        EXPECT_EQ(record->mMaxArgs, row.max) << row.method;
    }
    sun->deleteObject();
}
