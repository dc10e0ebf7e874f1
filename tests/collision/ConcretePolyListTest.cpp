/*
 * Checks ConcretePolyList, which stores polygons whole: how points are transformed, which planes
 * count as interesting, and how boxes, triangle fans and outlines are produced. Most tests fill a
 * list through addBox or the begin, add and end calls and then compare the vertex, index and
 * polygon arrays. Rendering is observed through a recording device, and wrong indices are tried
 * with the assertion responder set to carry on.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "collision/concretePolyList.h"
#include "collisionTestSupport.h"
#include "platform/platformAssert.h"

namespace
{
// Answers a failed assertion with Ignore, so the code after the assertion runs and its handling of
// the bad value can be tested.
PlatformAssert::Answer ignoreAll(PlatformAssert::Buttons, const char*, const char*)
{
    return PlatformAssert::Answer::Ignore;
}
} // namespace

TEST(ConcretePolyList, NewListIsEmptyWithIdentityTransform)
{
    ConcretePolyList list;
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(list.getCombinedTransform().isIdentity());
    EXPECT_EQ(list.getScale(), Point3F(1, 1, 1));
    list.addPlane(Plane3F(0, 0, 1, 0));
    // Without an interest normal every plane is accepted, whether asked for by index or by value.
    EXPECT_TRUE(list.isPlaneIndexOfInterest(0));
    EXPECT_TRUE(list.isPlaneOfInterest(Plane3F(1, 0, 0, 0)));
    Box3F box;
    MatrixF m(true);
    EXPECT_FALSE(list.getProjection(m, box));
}

TEST(ConcretePolyList, PointsAreScaledThenTransformed)
{
    ConcretePolyList list;
    MatrixF m(true);
    m.setPosition(Point3F(10, 0, 0));
    // Scale comes first: 1 * 2 + 10 = 12. Moving before scaling would give (1 + 10) * 2 = 22.
    list.setTransform(&m, Point3F(2, 2, 2));
    list.addPoint(Point3F(1, 1, 1));
    EXPECT_EQ(list.mVertexList[0], Point3F(12, 2, 2));
}

TEST(ConcretePolyList, InterestNormalSelectsPlanesFacingAgainstIt)
{
    ConcretePolyList list;
    // A plane counts when its normal has a negative dot product with the interest normal. Up gives
    // -1 and is chosen, while side gives 0 and the downward plane gives 1, so both are refused.
    list.setInterestNormal(Point3F(0, 0, -1));
    const std::uint32_t up = list.addPlane(Plane3F(0, 0, 1, 0));
    const std::uint32_t side = list.addPlane(Plane3F(1, 0, 0, 0));
    EXPECT_TRUE(list.isPlaneIndexOfInterest(up));
    EXPECT_FALSE(list.isPlaneIndexOfInterest(side));
    EXPECT_TRUE(list.isPlaneOfInterest(Plane3F(0, 0, 1, 5)));
    EXPECT_FALSE(list.isPlaneOfInterest(Plane3F(0, 0, -1, 5)));
    // Clearing must also reach planes that were added while the normal was set, so side is now
    // accepted.
    list.clearInterestNormal();
    EXPECT_TRUE(list.isPlaneIndexOfInterest(side));
}

TEST(ConcretePolyList, AddBoxGivesEightPointsAndSixQuads)
{
    ConcretePolyList list;
    // The six quads share the eight corners, so there are 6 * 4 = 24 indices but just 8 points.
    list.addBox(Box3F(0, 0, 0, 1, 2, 3));
    ASSERT_EQ(list.mVertexList.size(), 8u);
    EXPECT_EQ(list.mIndexList.size(), 24u);
    ASSERT_EQ(list.mPolyList.size(), 6u);
    // The order matters: the surface key of a face is its position in this table, so reordering
    // the faces in addBox would change the keys.
    const Point3F normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {-1, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(list.mPolyList[i].surfaceKey, i);
        EXPECT_EQ(list.mPolyList[i].vertexCount, 4u);
        test::expectNear(list.mPolyList[i].plane.getNormal(), normals[i]);
    }
    EXPECT_EQ(list.mVertexList[7], Point3F(1, 2, 3));
    EXPECT_FALSE(list.isEmpty());
}

TEST(ConcretePolyList, TriangulateMakesFansAndDropsDegenerates)
{
    ConcretePolyList list;
    for (int i = 0; i < 8; ++i)
        list.addPoint(Point3F(float(i), 0, 0));
    // A two-vertex polygon first, then the quad 4 5 6 7.
    list.beginPolygon(nullptr, 9);
    list.addVertex(0);
    list.addVertex(1);
    list.endPolygon();
    list.beginPolygon(nullptr, 3);
    for (std::uint32_t i = 4; i < 8; ++i)
        list.addVertex(i);
    list.endPolygon();

    // Four corners make two triangles around vertex 4. Indices of the dropped polygon must go too,
    // which is why the second triangle starts at 3 and not at 5.
    list.triangulate();
    ASSERT_EQ(list.mPolyList.size(), 2u);
    const std::uint32_t expected[6] = {4, 5, 6, 4, 6, 7};
    ASSERT_EQ(list.mIndexList.size(), 6u);
    for (std::uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(list.mIndexList[i], expected[i]);
    for (const ListPolygon& poly : list.mPolyList)
    {
        EXPECT_EQ(poly.vertexCount, 3u);
        EXPECT_EQ(poly.surfaceKey, 3u);
    }
    EXPECT_EQ(list.mPolyList[1].vertexStart, 3u);
}

TEST(ConcretePolyList, RenderDrawsClosedOutlinesWithoutDepthOrCulling)
{
    // render() is given no device, so the recorder has to exist before the call for the draws to
    // be caught.
    test::RecordingDevice device;
    ConcretePolyList list;
    list.addBox(Box3F(0, 0, 0, 1, 1, 1));
    list.render();

    ASSERT_EQ(device.specs.size(), 1u);
    EXPECT_TRUE(device.specs[0].cullDefined);
    EXPECT_EQ(device.specs[0].cullMode, GFXCullNone);
    EXPECT_TRUE(device.specs[0].zDefined);
    EXPECT_FALSE(device.specs[0].zEnable);
    EXPECT_FALSE(device.specs[0].zWriteEnable);
    ASSERT_EQ(device.draws.size(), 6u);
    for (const auto& prim : device.draws)
    {
        EXPECT_EQ(prim.type, GFXLineStrip);
        EXPECT_EQ(prim.primitiveCount, 4u);
        // A strip of four segments needs five vertices, with the first repeated at the end to
        // close the quad.
        ASSERT_EQ(prim.vertices.size(), 5u);
        EXPECT_EQ(prim.vertices.front().x, prim.vertices.back().x);
        EXPECT_EQ(prim.vertices.front().y, prim.vertices.back().y);
        EXPECT_EQ(prim.vertices.front().z, prim.vertices.back().z);
        const std::uint8_t magenta[4] = {255, 0, 255, 255};
        EXPECT_EQ(std::memcmp(prim.vertices[0].color, magenta, 4), 0);
    }
}

TEST(ConcretePolyList, RenderWithoutDeviceDoesNothing)
{
    ConcretePolyList list;
    list.addBox(Box3F(0, 0, 0, 1, 1, 1));
    list.render();
    SUCCEED();
}

TEST(ConcretePolyList, ClearKeepsTransform)
{
    ConcretePolyList list;
    MatrixF m(true);
    m.setPosition(Point3F(0, 5, 0));
    list.setTransform(&m, Point3F(1, 1, 1));
    list.addBox(Box3F(0, 0, 0, 1, 1, 1));
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.mVertexList.size(), 0u);
    // The origin lands on (0, 5, 0), which shows that the transform outlived clear().
    list.addPoint(Point3F(0, 0, 0));
    EXPECT_EQ(list.mVertexList[0], Point3F(0, 5, 0));
}

TEST(ConcretePolyList, IndicesNeverReturnedAreSkipped)
{
    // The responder is shared by the whole process. It is set before the bad calls and reset at
    // the end, and the checks between are EXPECTs so that a failure still reaches the reset.
    PlatformAssert::setResponder(ignoreAll);
    ConcretePolyList list;
    list.addPoint(Point3F(0, 0, 0));
    list.beginPolygon(nullptr, 0);
    list.addVertex(0);
    // Just point 0 exists, so index 7 is left out and the polygon ends up with one vertex.
    list.addVertex(7);
    list.setPolygonPlane(0, 1, 2);
    list.setPolygonPlane(3u);
    list.endPolygon();
    EXPECT_EQ(list.mIndexList.size(), 1u);
    EXPECT_EQ(list.mPolyList[0].vertexCount, 1u);
    // An unknown plane index yields a default plane rather than a read past the end.
    EXPECT_EQ(list.getPlane(12), Plane3F());
    PlatformAssert::setResponder(nullptr);
}
