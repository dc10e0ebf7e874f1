// Terrain heights and objects hidden from the camera behind a hill.
#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "scene/sceneCullingContext.h"
#include "scene/sceneManager.h"
#include "scene/sceneTestSupport.h"
#include "terrain/terrData.h"

namespace
{
/// 64 x 64 units of flat ground with a ridge 20 high along y = 32.
std::vector<float> ridgeHeights()
{
    std::vector<float> heights(9 * 9, 0.0f);
    for (int x = 0; x <= 8; ++x)
        heights[4 * 9 + x] = 20.0f;
    return heights;
}

SceneCameraView ridgeCamera(const Point3F& position)
{
    MatrixF transform(true);
    transform.setPosition(position);
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 200.0f, transform);
    MatrixF view = transform;
    view.inverse();
    return SceneCameraView(RectI(0, 0, 100, 100), frustum, view, MatrixF(true));
}

class SceneTerrainOcclusionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Culling by the frustum alone: these tests have no zone traversal.
        SceneManager::smDisableZoneCulling = true;
        ASSERT_TRUE(mTerrain.setHeights(8, 8.0f, ridgeHeights()));
        mScene.registerSceneObject(&mTerrain);
        for (auto* box : {&mBehind, &mFront})
            mScene.registerSceneObject(box);
    }
    void TearDown() override
    {
        for (auto* box : {&mBehind, &mFront})
            mScene.unregisterSceneObject(box);
        mScene.unregisterSceneObject(&mTerrain);
        SceneManager::smDisableTerrainOcclusion = false;
        SceneManager::smDisableZoneCulling = false;
    }

    SceneManager mScene{true};
    TerrainBlock mTerrain;
    test::BoxSceneObject mBehind{Box3F(-1, -1, -1, 1, 1, 1), Point3F(32, 50, 1), StaticShapeObjectType};
    test::BoxSceneObject mFront{Box3F(-1, -1, -1, 1, 1, 1), Point3F(32, 20, 1), StaticShapeObjectType};
};
} // namespace

TEST(TerrainBlock, HeightsFollowTheGridTrianglesAndRefuseOutsidePoints)
{
    TerrainBlock terrain;
    EXPECT_FALSE(terrain.setHeights(8, 8.0f, std::vector<float>(10, 0.0f)));
    EXPECT_FALSE(terrain.setHeights(0, 8.0f, {0.0f}));
    ASSERT_TRUE(terrain.setHeights(8, 8.0f, ridgeHeights()));
    const struct
    {
        Point2F at;
        bool inside;
        float height;
    } cases[] = {{{0, 0}, true, 0.0f},       {{32, 32}, true, 20.0f}, {{32, 28}, true, 10.0f},
                 {{36, 30}, true, 15.0f},    {{64, 64}, true, 0.0f},  {{-1, 0}, false, 0.0f},
                 {{10, 64.5f}, false, 0.0f}};
    for (const auto& c : cases)
    {
        float height = -1.0f;
        EXPECT_EQ(terrain.sampleHeight(c.at, height), c.inside) << c.at.x << " " << c.at.y;
        if (c.inside)
        {
            EXPECT_FLOAT_EQ(height, c.height) << c.at.x << " " << c.at.y;
        }
    }
    // Over the ridge nothing is crossed; through it, or from above into the
    // ground, the surface is.
    EXPECT_FALSE(terrain.castRay(Point3F(32, 2, 30), Point3F(32, 60, 30)));
    EXPECT_TRUE(terrain.castRay(Point3F(32, 2, 2), Point3F(32, 60, 2)));
    EXPECT_FALSE(terrain.castRay(Point3F(32, 30, -5), Point3F(32, 34, -5)));
}

TEST_F(SceneTerrainOcclusionTest, AHillHidesWhatLiesBehindIt)
{
    SceneCullingContext low(&mScene, ridgeCamera(Point3F(32, 2, 2)));
    EXPECT_TRUE(low.isOccludedByTerrain(&mBehind));
    EXPECT_FALSE(low.isOccludedByTerrain(&mFront));
    SceneObject* objects[] = {&mFront, &mBehind};
    EXPECT_EQ(low.cullObjects(objects, 2, 0), 1u);
    EXPECT_EQ(objects[0], &mFront);

    // From above the ridge, or with the block left out, nothing is hidden.
    SceneCullingContext high(&mScene, ridgeCamera(Point3F(32, 2, 60)));
    EXPECT_FALSE(high.isOccludedByTerrain(&mBehind));
    mTerrain.setOcclusionDisabled(true);
    EXPECT_FALSE(low.isOccludedByTerrain(&mBehind));
    mTerrain.setOcclusionDisabled(false);
    SceneManager::smDisableTerrainOcclusion = true;
    SceneCullingContext unchecked(&mScene, ridgeCamera(Point3F(32, 2, 2)));
    SceneObject* again[] = {&mFront, &mBehind};
    EXPECT_EQ(unchecked.cullObjects(again, 2, 0), 2u);
}
