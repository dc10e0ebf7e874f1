// Terrain heights and objects hidden from the camera behind a hill.
#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "collision/rayHitInfo.h"
#include "core/resourceManager.h"
#include "scene/sceneCullingContext.h"
#include "scene/sceneManager.h"
#include "scene/sceneTestSupport.h"
#include "terrain/terrData.h"

namespace
{
/// 64 x 64 units of flat ground (8 x 8 squares 8 apart) with a ridge 20
/// high along y = 32, handed to the terrain as its file.
void useRidge(TerrainBlock& terrain, const char* name)
{
    auto* file = new TerrainFile;
    file->setSize(8);
    std::fill(file->mHeightMap.begin(), file->mHeightMap.end(), 0);
    // Row 4 with squares 8 apart lies at y = 4 * 8 = 32. Its neighbours stay at 0, so the ridge
    // slopes down to y = 24 and y = 40.
    for (std::uint32_t x = 0; x < 8; ++x)
        file->setHeight(x, 4, TerrainFile::metresToHeight(20.0f));
    // The grid map is derived from the heights, so it is built after the last of them is set.
    file->_buildGridMap();
    Resource<TerrainFile> handle;
    // The name is the resource's key. Each caller passes its own, so the tests do not share a
    // terrain file.
    handle.assignAndCreate(ResourceManager::get().load(name), file);
    terrain.setFile(handle);
    ASSERT_FLOAT_EQ(terrain.getSquareSize(), 1.0f);
    terrain.setSquareSize(8.0f);
    // The bounds depend on the file and the square size, so they are refreshed after both have
    // changed.
    terrain._updateBounds();
}

// Only the yes or no matters here; the hit details are dropped.
bool crossesSurface(const TerrainBlock& terrain, const Point3F& from, const Point3F& to)
{
    RayHitInfo hit;
    return terrain.castRayI(from, to, &hit, false);
}

SceneCameraView ridgeCamera(const Point3F& position)
{
    MatrixF transform(true);
    transform.setPosition(position);
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 200.0f, transform);
    // The frustum takes the camera's place in the world, the view matrix is its inverse. inverse()
    // works in place, hence the copy.
    MatrixF view = transform;
    view.inverse();
    return SceneCameraView(RectI(0, 0, 100, 100), frustum, view, MatrixF(true));
}

class SceneTerrainOcclusionTest : public ::testing::Test
{
protected:
    // Both boxes are 2 units wide and stand on the ground, one at y = 20 before the ridge and one
    // at y = 50 beyond it.
    void SetUp() override
    {
        // Culling by the frustum alone: these tests have no zone traversal.
        SceneManager::smDisableZoneCulling = true;
        useRidge(mTerrain, "memory/occlusionRidge.ter");
        mScene.registerSceneObject(&mTerrain);
        for (auto* box : {&mBehind, &mFront})
            mScene.registerSceneObject(box);
    }
    void TearDown() override
    {
        // The scene does not own these members, so they are taken out before their destructors
        // run. The two static switches outlive the fixture and are reset here as well.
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
    float unset = 0.0f;
    // Without a file there are no heights to sample, so the call is refused.
    EXPECT_FALSE(terrain.sampleHeight(Point2F(1, 1), unset));
    useRidge(terrain, "memory/heightsRidge.ter");
    // The ridge is the same along x, so only y counts between rows: y = 28 is halfway from 24 to
    // 32 and gives 10, y = 30 is 6 / 8 of the way and gives 15. The point at 64.5 is just past the
    // edge at 64.
    const struct
    {
        Point2F at;
        bool inside;
        float height;
    } cases[] = {{{0, 0}, true, 0.0f},      {{32, 32}, true, 20.0f}, {{32, 28}, true, 10.0f},
                 {{36, 30}, true, 15.0f},   {{60, 60}, true, 0.0f},  {{-9, 0}, false, 0.0f},
                 {{10, 64.5f}, false, 0.0f}};
    for (const auto& c : cases)
    {
        // The start value of -1 matches no expected height, so a success that forgot to write the
        // result would be noticed.
        float height = -1.0f;
        EXPECT_EQ(terrain.sampleHeight(c.at, height), c.inside) << c.at.x << " " << c.at.y;
        if (c.inside)
        {
            EXPECT_FLOAT_EQ(height, c.height) << c.at.x << " " << c.at.y;
        }
    }
    // Over the ridge nothing is crossed; through it, or from above into the
    // ground, the surface is.
    EXPECT_FALSE(crossesSurface(terrain, Point3F(32, 2, 30), Point3F(32, 60, 30)));
    EXPECT_TRUE(crossesSurface(terrain, Point3F(32, 2, 2), Point3F(32, 60, 2)));
    // Both ends lie below the ground, which is 15 high at y = 30 and y = 34. A segment wholly
    // under the surface does not cross it.
    EXPECT_FALSE(crossesSurface(terrain, Point3F(32, 30, -5), Point3F(32, 34, -5)));
}

TEST_F(SceneTerrainOcclusionTest, AHillHidesWhatLiesBehindIt)
{
    SceneCullingContext low(&mScene, ridgeCamera(Point3F(32, 2, 2)));
    // The eye is at height 2 and the box top is too, so the lines of sight stay far below the
    // crest at 20.
    EXPECT_TRUE(low.isOccludedByTerrain(&mBehind));
    EXPECT_FALSE(low.isOccludedByTerrain(&mFront));
    SceneObject* objects[] = {&mFront, &mBehind};
    // Culling packs the survivors at the front of the same array and returns how many there are;
    // entries past that count are not checked.
    EXPECT_EQ(low.cullObjects(objects, 2, 0), 1u);
    EXPECT_EQ(objects[0], &mFront);

    // From above the ridge, or with the block left out, nothing is hidden.
    SceneCullingContext high(&mScene, ridgeCamera(Point3F(32, 2, 60)));
    // The line from height 60 at y = 2 to the box centre at y = 50 is still about 23 high over y =
    // 32, so it clears the ridge.
    EXPECT_FALSE(high.isOccludedByTerrain(&mBehind));
    mTerrain.setOcclusionDisabled(true);
    // The same context now gives another answer: the block's setting is read at each query, not
    // stored when the context is built.
    EXPECT_FALSE(low.isOccludedByTerrain(&mBehind));
    // The block occludes again, so the last check depends on the global switch alone.
    mTerrain.setOcclusionDisabled(false);
    SceneManager::smDisableTerrainOcclusion = true;
    SceneCullingContext unchecked(&mScene, ridgeCamera(Point3F(32, 2, 2)));
    SceneObject* again[] = {&mFront, &mBehind};
    EXPECT_EQ(unchecked.cullObjects(again, 2, 0), 2u);
}
