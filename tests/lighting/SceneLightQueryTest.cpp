// Scoring the frame's lights against an object and handing out the best.
#include <gtest/gtest.h>

#include <limits>

#include "lighting/lightManager.h"
#include "lighting/sceneLightQuery.h"
#include "support/testLightManager.h"

namespace
{
// The tests give lights to a light manager, aim a SceneLightQuery at a sphere, a box or a camera,
// and check the scores and the lights it copies out. The fixture keeps a manager active around
// each of its tests; the case without one stands outside it. A query is aimed first, then scored,
// either directly or by the copy itself. The score is read back from the light, so it shows what
// the latest scoring left there.
class SceneLightQueryTest : public ::testing::Test
{
protected:
    void SetUp() override { mManager.activate(nullptr); }
    void TearDown() override { mManager.deactivate(); }

    /// A white point light of range 10 at the position.
    static void makePoint(LightInfo& light, const Point3F& position, float priority = 1.0f)
    {
        light.setType(LightInfo::Point);
        light.setColor(ColorF(1, 1, 1, 1));
        light.setRange(10.0f);
        light.setPosition(position);
        light.setPriority(priority);
    }

    test::TestLightManager mManager{"Query Test Lighting", "QTL"};
};
} // namespace

TEST(SceneLightQueryWithoutManager, HandsOutNoLight)
{
    // The case needs that no manager is active, so it relies on every earlier test having
    // deactivated its own.
    ASSERT_EQ(LightManager::findActive(), nullptr);
    SceneLightQuery query;
    query.initFromSphere(Point3F(0, 0, 0), 1.0f);
    LightInfo* out[4] = {};
    query.copyLights(out, 4);
    EXPECT_EQ(out[0], nullptr);
    EXPECT_TRUE(query.getLights().empty());
}

TEST_F(SceneLightQueryTest, TheSunAloneScoresTheLargestFloatEverywhere)
{
    LightInfo sun;
    // The sun is registered only as the special light, not among the frame's lights, and must
    // still be handed out.
    mManager.setSpecialLight(LightManager::slSunLightType, &sun);
    for (const Point3F& at : {Point3F(0, 0, 0), Point3F(1e6f, -1e6f, 5e5f)})
    {
        SceneLightQuery query;
        query.initFromSphere(at, 0.5f);
        LightInfo* out[8] = {};
        query.copyLights(out, 8);
        EXPECT_EQ(out[0], &sun);
        EXPECT_EQ(out[1], nullptr);
        EXPECT_EQ(sun.getScore(), std::numeric_limits<float>::max());
    }
}

TEST_F(SceneLightQueryTest, DistanceLuminanceAndPriorityMakeTheScore)
{
    LightInfo touching, inside, far;
    // Range 10 plus the sphere's radius 0.5 reaches exactly to 10.5, so this light has no margin
    // left and scores 0.
    makePoint(touching, Point3F(10.5f, 0, 0));
    makePoint(inside, Point3F(0, 10, 0), 2.0f);
    inside.setColor(ColorF(1, 0, 0, 1));
    makePoint(far, Point3F(0, 0, 500));
    mManager.addFrameLight(&touching);
    mManager.addFrameLight(&inside);
    mManager.addFrameLight(&far);
    // A light of another type that is not the sun never scores.
    LightInfo ambient;
    ambient.setType(LightInfo::Ambient);
    mManager.addFrameLight(&ambient);

    SceneLightQuery query;
    query.initFromSphere(Point3F(0, 0, 0), 0.5f);
    query.scoreLights();
    EXPECT_EQ(touching.getScore(), 0.0f);
    EXPECT_EQ(far.getScore(), 0.0f);
    EXPECT_EQ(ambient.getScore(), 0.0f);
    // Priority 2 times 0.2125, the luminance of pure red, times the margin: 10.5 squared less 10
    // squared is 10.25, and a millionth of that is 0.00001025.
    EXPECT_NEAR(inside.getScore(), 2.0f * 0.2125f * 0.00001025f, 1e-9f);
    LightInfo* out[8] = {};
    query.copyLights(out, 8);
    EXPECT_EQ(out[0], &inside);
    EXPECT_EQ(out[1], nullptr);
}

TEST_F(SceneLightQueryTest, BoxAndCameraSpheres)
{
    LightInfo light;
    makePoint(light, Point3F(0, 0, 0));
    mManager.addFrameLight(&light);
    SceneLightQuery query;
    // A box from (20, 0, 0) to (22, 2, 2): centre (21, 1, 1), radius sqrt 3.
    query.initFromBox(Box3F(Point3F(20, 0, 0), Point3F(22, 2, 2)));
    // The light reaches 10 + 1.73 = 11.73, but the centre is about 21.05 away.
    query.scoreLights();
    EXPECT_EQ(light.getScore(), 0.0f);
    // The camera's view distance is its radius.
    query.initFromCamera(Point3F(30, 0, 0), Point3F(1, 0, 0), 25.0f);
    // Aiming the query again must let it score again, or the 0 from the box would stay. The reach
    // is now 10 + 25 = 35 against a distance of 30, and the light counts although it lies behind
    // the camera.
    query.scoreLights();
    EXPECT_GT(light.getScore(), 0.0f);
}

TEST_F(SceneLightQueryTest, CountsAreBoundedByMaximumCapacityAndPositiveScores)
{
    LightInfo lights[6];
    for (int i = 0; i < 6; ++i)
    {
        makePoint(lights[i], Point3F(float(i), 0, 0));
        mManager.addFrameLight(&lights[i]);
    }
    SceneLightQuery four(4);
    four.initFromSphere(Point3F(0, 0, 0), 1.0f);
    LightInfo* out[8] = {};
    four.copyLights(out, 8);
    int copied = 0;
    while (copied < 8 && out[copied])
        ++copied;
    EXPECT_EQ(copied, 4);

    // Three lights of positive score and one of score 0 give three.
    mManager.clearFrameLights();
    // Priority is a factor of the score, so 0 removes the light from the result although it is in
    // reach.
    lights[3].setPriority(0.0f);
    for (int i = 0; i < 4; ++i)
        mManager.addFrameLight(&lights[i]);
    SceneLightQuery query;
    query.initFromSphere(Point3F(0, 0, 0), 1.0f);
    LightInfo* three[8] = {};
    query.copyLights(three, 8);
    EXPECT_NE(three[2], nullptr);
    EXPECT_EQ(three[3], nullptr);

    // A second copy does not score again, though a light came in between.
    LightInfo later;
    // At the centre and with priority 1000 this light would come first if the second copy scored
    // again.
    makePoint(later, Point3F(0, 0, 0), 1000.0f);
    mManager.addFrameLight(&later);
    LightInfo* again[8] = {};
    query.copyLights(again, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(again[i], three[i]) << i;
    EXPECT_EQ(later.getScore(), 0.0f);
}

TEST_F(SceneLightQueryTest, SaturatedMarginsScoreAlike)
{
    LightInfo near, farther;
    makePoint(near, Point3F(1, 0, 0));
    makePoint(farther, Point3F(5, 0, 0));
    // 5001 squared less 1 or less 25 is about 25 million, far above a million, so both margins
    // clamp to 1 and distance no longer separates the lights.
    near.setRange(5000.0f);
    farther.setRange(5000.0f);
    mManager.addFrameLight(&near);
    mManager.addFrameLight(&farther);
    SceneLightQuery query;
    query.initFromSphere(Point3F(0, 0, 0), 1.0f);
    query.scoreLights();
    EXPECT_EQ(near.getScore(), farther.getScore());
    EXPECT_NEAR(near.getScore(), 1.0f, 1e-5f);
}
