// Laying decals onto the scene: texture mapping over flat terrain, clipping
// to the decal's square, the clipping angle, the size limits, vertex normals
// and the outline handed to the editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "core/resourceManager.h"
#include "qnr/decal/decalData.h"
#include "qnr/decal/decalFixture.h"
#include "qnr/decal/decalManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneTestSupport.h"
#include "support/mountedFolder.h"
#include "terrain/terrData.h"

namespace
{
const Point3F kClipUp(0.0f, 0.0f, 1.0f);
const Point3F kClipEast(1.0f, 0.0f, 0.0f);

/// A box handing its six faces to poly lists.
class FacedBox : public test::FacedBoxSceneObject
{
public:
    FacedBox(const Box3F& box) : FacedBoxSceneObject(box, Point3F(0, 0, 0), StaticShapeObjectType) {}
};

/// Flat ground 10 m high of size x size one-metre squares, in a client
/// scene with the decal manager.
class DecalClipTest : public ::testing::Test
{
protected:
    DecalClipTest() { Con::setVariable("$Client::MissionFile", "m.mis"); }
    ~DecalClipTest() override
    {
        for (SceneObject* object : mPlaced)
            mScene.unregisterSceneObject(object);
        Con::setVariable("$Client::MissionFile", "");
    }

    void useGround(std::uint32_t size)
    {
        auto* file = new TerrainFile;
        file->setSize(size);
        std::fill(file->mHeightMap.begin(), file->mHeightMap.end(), TerrainFile::metresToHeight(10.0f));
        file->_buildGridMap();
        Resource<TerrainFile> handle;
        handle.assignAndCreate(ResourceManager::get().load(mFolder.path("ground.ter").c_str()), file);
        mTerrain.setFile(handle);
        mTerrain._updateBounds();
        place(&mTerrain);
    }
    void place(SceneObject* object)
    {
        mScene.registerSceneObject(object);
        mPlaced.push_back(object);
    }
    DecalInstance* decalAt(const Point3F& position, DecalData* data, float scale = 1.0f)
    {
        DecalInstance* decal = mManager.addDecal(position, kClipUp, kClipEast, data, scale);
        EXPECT_NE(decal, nullptr);
        return decal;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"decalclip"};
    SceneManager mScene{true};
    TerrainBlock mTerrain;
    DecalManager mManager;
    std::vector<std::unique_ptr<FacedBox>> mBoxes;
    std::vector<SceneObject*> mPlaced;
};
} // namespace

TEST_F(DecalClipTest, FlatGroundMapsTheSquareOntoTheFrame)
{
    useGround(32);
    DecalData* data = test::registeredDecalData("dcFlat");
    data->size = 4.0f;
    // Frame 1 of a 2 x 2 grid: x from 0.5, y from 0, both 0.5 wide.
    data->texRows = 2;
    data->texCols = 2;
    data->computeTextureRects();
    const RectF rect = data->textureCoords[1];
    DecalInstance* decal = decalAt(Point3F(8.5f, 8.5f, 10.0f), data);
    decal->textureRectIdx = 1;
    const float a = 2.0f;
    ASSERT_TRUE(mManager.clipDecal(decal));
    ASSERT_GT(decal->vertexCount, 0u);
    EXPECT_EQ(decal->indexCount % 3, 0u);
    EXPECT_EQ(decal->lastAlpha, -1.0f);
    // Corners by their signs of x and y.
    std::set<std::pair<bool, bool>> corners;
    for (std::uint32_t i = 0; i < decal->vertexCount; ++i)
    {
        const DecalVertex& v = decal->vertices[i];
        const float x = v.point.x - 8.5f;
        const float y = v.point.y - 8.5f;
        // Clipped to the square, on the ground.
        EXPECT_LE(std::fabs(x), a + 1e-4f);
        EXPECT_LE(std::fabs(y), a + 1e-4f);
        EXPECT_NEAR(v.point.z, 10.0f, 1e-4f);
        const float s = (v.texCoord.x - rect.point.x) / rect.extent.x;
        const float t = (v.texCoord.y - rect.point.y) / rect.extent.y;
        EXPECT_NEAR(s, (a - x) / (2 * a), 1e-4f);
        EXPECT_NEAR(t, (a + y) / (2 * a), 1e-4f);
        EXPECT_GE(v.texCoord.x, rect.point.x - 1e-5f);
        EXPECT_LE(v.texCoord.x, rect.point.x + rect.extent.x + 1e-5f);
        if (std::fabs(std::fabs(x) - a) < 1e-4f && std::fabs(std::fabs(y) - a) < 1e-4f)
        {
            corners.emplace(x > 0, y > 0);
            EXPECT_NEAR(s, x > 0 ? 0.0f : 1.0f, 1e-4f);
            EXPECT_NEAR(t, y > 0 ? 1.0f : 0.0f, 1e-4f);
        }
        // The ground's normal, its tangent from the x axis.
        EXPECT_NEAR(v.normal.z, 1.0f, 1e-4f);
        EXPECT_NEAR(v.tangent.x, -1.0f, 1e-4f);
    }
    EXPECT_EQ(corners.size(), 4u);

    // Skipping the normals leaves what the geometry block held (a small
    // decal's block is the same one again, reused from its pool).
    DecalInstance* small = decalAt(Point3F(20.25f, 20.25f, 10.0f), data, 0.1f);
    ASSERT_TRUE(mManager.clipDecal(small));
    ASSERT_LE(small->vertexCount * sizeof(DecalVertex) + small->indexCount * 2, 1024u);
    for (std::uint32_t i = 0; i < small->vertexCount; ++i)
        small->vertices[i].normal = small->vertices[i].tangent = Point3F(7, 7, 7);
    data->skipVertexNormals = true;
    DecalVertex* block = small->vertices;
    ASSERT_TRUE(mManager.clipDecal(small));
    ASSERT_EQ(small->vertices, block);
    for (std::uint32_t i = 0; i < small->vertexCount; ++i)
    {
        EXPECT_EQ(small->vertices[i].normal, Point3F(7, 7, 7));
        EXPECT_EQ(small->vertices[i].tangent, Point3F(7, 7, 7));
    }
    data->skipVertexNormals = false;
    for (std::uint32_t i = 0; i < decal->indexCount; ++i)
        EXPECT_LT(decal->indices[i], decal->vertexCount);

    // The outline: counter-clockwise from the least x, the start repeated.
    std::vector<Point3F> edge;
    ASSERT_TRUE(mManager.clipDecal(decal, &edge));
    const std::vector<Point3F> expected = {{6.5f, 6.5f, 10.0f},
                                           {10.5f, 6.5f, 10.0f},
                                           {10.5f, 10.5f, 10.0f},
                                           {6.5f, 10.5f, 10.0f},
                                           {6.5f, 6.5f, 10.0f}};
    ASSERT_EQ(edge.size(), expected.size());
    for (std::size_t i = 0; i < edge.size(); ++i)
        EXPECT_LT((edge[i] - expected[i]).length(), 1e-3f) << i;
}

TEST_F(DecalClipTest, NothingBelowOrTooMuchGivesNoGeometry)
{
    useGround(128);
    DecalData* data = test::registeredDecalData("dcLimits");
    // Above the ground by more than the depth reaches.
    DecalInstance* floating = decalAt(Point3F(8, 8, 20), data);
    EXPECT_FALSE(mManager.clipDecal(floating));
    EXPECT_EQ(floating->vertices, nullptr);
    EXPECT_EQ(floating->vertexCount, 0u);
    // An explicit depth reaches down to it.
    const Point2F deep(12.0f, 1.0f);
    EXPECT_TRUE(mManager.clipDecal(floating, nullptr, &deep));
    // Depths smaller than the square still find the ground beside the centre.
    DecalInstance* shallow = decalAt(Point3F(8, 8, 10.2f), data);
    const Point2F thin(0.5f, 0.5f);
    EXPECT_TRUE(mManager.clipDecal(shallow, nullptr, &thin));

    // 80 x 80 squares: 6561 vertices, more than a decal may hold.
    data->size = 80.0f;
    DecalInstance* huge = decalAt(Point3F(64, 64, 10), data);
    EXPECT_FALSE(mManager.clipDecal(huge));
    EXPECT_EQ(huge->vertices, nullptr);
}

TEST_F(DecalClipTest, TheClippingAngleDropsWalls)
{
    mBoxes.push_back(std::make_unique<FacedBox>(Box3F(0, 0, 0, 1, 1, 1)));
    place(mBoxes.back().get());
    DecalData* data = test::registeredDecalData("dcWalls");
    data->size = 2.0f;
    DecalInstance* decal = decalAt(Point3F(1, 1, 1), data);
    struct Case
    {
        float angle;
        bool walls;
    };
    for (const Case c : {Case{89.0f, false}, Case{90.0f, true}})
    {
        SCOPED_TRACE(c.angle);
        data->clippingAngle = c.angle;
        ASSERT_TRUE(mManager.clipDecal(decal));
        bool below = false;
        for (std::uint32_t i = 0; i < decal->vertexCount; ++i)
            below = below || decal->vertices[i].point.z < 0.999f;
        EXPECT_EQ(below, c.walls);
    }
}

TEST_F(DecalClipTest, ARayPicksTheNearestSavedDecalItHitsOnTheScene)
{
    // The pick casts through the server's objects.
    SceneManager server{false};
    test::BoxSceneObject rock(Box3F(-4, -4, 0, 4, 4, 1), Point3F(0, 0, 0), StaticShapeObjectType);
    server.registerSceneObject(&rock);
    DecalData* data = test::registeredDecalData("dcPick");
    data->size = 2.0f;
    DecalInstance* saved = mManager.addDecal(Point3F(0, 0, 1), kClipUp, kClipEast, data, 1.0f, 0, SaveDecal);
    DecalInstance* unsaved = mManager.addDecal(Point3F(3, 0, 1), kClipUp, kClipEast, data);
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(unsaved, nullptr);
    EXPECT_EQ(mManager.raycast(Point3F(0.5f, 0.5f, 5), Point3F(0.5f, 0.5f, -1)), saved);
    // Beside its square, or on a decal that is not saved: none.
    EXPECT_EQ(mManager.raycast(Point3F(1.5f, 0, 5), Point3F(1.5f, 0, -1)), nullptr);
    EXPECT_EQ(mManager.raycast(Point3F(3, 0, 5), Point3F(3, 0, -1)), nullptr);
    server.unregisterSceneObject(&rock);
}
