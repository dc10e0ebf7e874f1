// Tile-path boxes and the segment casts against them.
#include "krn_common/virtualShapes.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/logCapture.h"
#include "testCharacter.h"

namespace virtual_shapes_test
{
TEST(VirtualShapes, ATilePathGivesOneBoxPerTileInPathOrder)
{
    test::TestMap map;
    map.mMap.setFloorHeightAt(33, 30, 0, 2.0f);
    const std::vector<TilePoint> path = {{32, 32}, {33, 30}};
    struct Case
    {
        const char* name;
        bool extend;
        float bottom;
        float top;
    };
    const Case cases[] = {
        {"flat", false, 1.9f, 2.0f},
        {"extended", true, -1000.0f, 1000.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VirtualShapesParams params;
        params.floor = 0;
        params.extendVertically = c.extend;
        params.path = &path;
        const VirtualShapes shapes(VirtualShapesType::TilePath, params);
        ASSERT_EQ(shapes.size(), 2u);
        EXPECT_EQ(shapes.getShape(0)->box.minExtents.x, 0.0f);
        EXPECT_EQ(shapes.getShape(0)->box.maxExtents.y, 1.0f);
        EXPECT_EQ(shapes.getShape(0)->index, 0);
        const Box3F& second = shapes.getShape(1)->box;
        EXPECT_EQ(second.minExtents.x, 1.0f);
        EXPECT_EQ(second.minExtents.y, -2.0f);
        EXPECT_EQ(second.maxExtents.x, 2.0f);
        EXPECT_EQ(second.maxExtents.y, -1.0f);
        EXPECT_NEAR(second.minExtents.z, c.bottom, 1e-6f);
        EXPECT_EQ(second.maxExtents.z, c.top);
        EXPECT_EQ(shapes.getShape(1)->index, 1);
    }
}

TEST(VirtualShapes, ACastFindsTheNearestBoxWithinTheSegment)
{
    test::TestMap map;
    // Boxes at x 1..2 and 3..4 on the row y 0..1.
    const std::vector<TilePoint> path = {{35, 32}, {33, 32}};
    VirtualShapesParams params;
    params.floor = 0;
    params.extendVertically = true;
    params.path = &path;
    const VirtualShapes shapes(VirtualShapesType::TilePath, params);

    VirtualShapes::Hit hit;
    ASSERT_TRUE(shapes.castRayOnShapes({0.0f, 0.5f, 0.0f}, {5.0f, 0.5f, 0.0f}, hit));
    EXPECT_EQ(hit.shape.index, 1) << "the nearer box, though listed second";
    EXPECT_NEAR(hit.point.x, 1.0f, 1e-6f);
    EXPECT_NEAR(hit.t, 0.2f, 1e-6f);
    EXPECT_EQ(hit.normal, Point3F(-1.0f, 0.0f, 0.0f));

    ASSERT_TRUE(shapes.castRayOnShapes({5.0f, 0.5f, 0.0f}, {0.0f, 0.5f, 0.0f}, hit));
    EXPECT_EQ(hit.shape.index, 0);
    EXPECT_EQ(hit.normal, Point3F(1.0f, 0.0f, 0.0f));

    EXPECT_FALSE(shapes.castRayOnShapes({0.0f, 0.5f, 0.0f}, {0.9f, 0.5f, 0.0f}, hit)) << "short of the box";
    EXPECT_FALSE(shapes.castRayOnShapes({0.0f, 1.5f, 0.0f}, {5.0f, 1.5f, 0.0f}, hit)) << "beside the row";
    EXPECT_TRUE(shapes.anyShapeHit({2.5f, -1.0f, 0.0f}, {3.5f, 2.0f, 0.0f}));
    EXPECT_FALSE(shapes.anyShapeHit({2.2f, -1.0f, 0.0f}, {2.8f, 2.0f, 0.0f})) << "between the boxes";
}

TEST(VirtualShapes, AnEmptyPathMakesNothingAndABadIndexIsReported)
{
    test::TestMap map;
    const std::vector<TilePoint> empty;
    VirtualShapesParams params;
    params.floor = 0;
    params.path = &empty;
    test::LogCapture log;
    const VirtualShapes shapes(VirtualShapesType::TilePath, params);
    EXPECT_EQ(shapes.size(), 0u);
    EXPECT_TRUE(log.contains("Warning: VirtualShapes::createVirtualTilePathShapes - incorrect path."));
    EXPECT_EQ(shapes.getShape(0), nullptr);
    EXPECT_TRUE(log.contains("Error: VirtualShapes::getShape - wrong index."));

    VirtualShapesParams missing;
    const VirtualShapes none(VirtualShapesType::TilePath, missing);
    EXPECT_EQ(none.size(), 0u);
    EXPECT_TRUE(log.contains("Error: VirtualShapes::create - not enough or wrong parameters."));
}
} // namespace virtual_shapes_test
