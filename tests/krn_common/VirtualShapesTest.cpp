// Tile-path boxes and the segment casts against them.
#include "krn_common/virtualShapes.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/worldeditor/editTSCtrl.h"
#include "support/logCapture.h"
#include "testCharacter.h"

namespace virtual_shapes_test
{
// Builds sets of axis-aligned boxes from tile paths and tile areas, then checks their extents,
// indices and answers to segment casts, picks and point tests. The parameters carry tiles and a
// floor but no map, so each test first makes a TestMap, which publishes itself through gGameMap
// and must outlive the shapes. On its 64 x 64 grid, tile 32 starts at world 0, so a world
// coordinate is the tile number minus 32. Bad input is expected to give an empty set, and the
// tests read the captured log to see whether it was reported.
TEST(VirtualShapes, ATilePathGivesOneBoxPerTileInPathOrder)
{
    test::TestMap map;
    // Only the second path tile gets a height. Its box must then follow the height of its own
    // tile, not that of the path's first tile.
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
        // The parameters hold a pointer to the path, so the vector has to be alive while the
        // shapes are built from it.
        params.path = &path;
        const VirtualShapes shapes(VirtualShapesType::TilePath, params);
        ASSERT_EQ(shapes.size(), 2u);
        EXPECT_EQ(shapes.getShape(0)->box.minExtents.x, 0.0f);
        EXPECT_EQ(shapes.getShape(0)->box.maxExtents.y, 1.0f);
        EXPECT_EQ(shapes.getShape(0)->index, 0);
        // Tile (33, 30) minus 32 gives the corner (1, -2), and the box runs one unit from there to
        // (2, -1).
        const Box3F& second = shapes.getShape(1)->box;
        EXPECT_EQ(second.minExtents.x, 1.0f);
        EXPECT_EQ(second.minExtents.y, -2.0f);
        EXPECT_EQ(second.maxExtents.x, 2.0f);
        EXPECT_EQ(second.maxExtents.y, -1.0f);
        // A flat box is a slab 0.1 thick under the floor height: 2.0 - 0.1 = 1.9. That subtraction
        // is rounded in float, hence the tolerance, while the top is compared exactly.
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
    // The ray runs at y 0.5, through the middle of the row, so it crosses both boxes and the
    // choice depends on distance alone.
    ASSERT_TRUE(shapes.castRayOnShapes({0.0f, 0.5f, 0.0f}, {5.0f, 0.5f, 0.0f}, hit));
    EXPECT_EQ(hit.shape.index, 1) << "the nearer box, though listed second";
    EXPECT_NEAR(hit.point.x, 1.0f, 1e-6f);
    // t is the fraction of the segment, not a distance: the box face at x = 1 on a segment of
    // length 5 gives 1 / 5 = 0.2.
    EXPECT_NEAR(hit.t, 0.2f, 1e-6f);
    EXPECT_EQ(hit.normal, Point3F(-1.0f, 0.0f, 0.0f));

    ASSERT_TRUE(shapes.castRayOnShapes({5.0f, 0.5f, 0.0f}, {0.0f, 0.5f, 0.0f}, hit));
    // Cast from the other end, the ray meets box 0 first, at its face x = 4, and the normal again
    // points back towards the start.
    EXPECT_EQ(hit.shape.index, 0);
    EXPECT_EQ(hit.normal, Point3F(1.0f, 0.0f, 0.0f));

    EXPECT_FALSE(shapes.castRayOnShapes({0.0f, 0.5f, 0.0f}, {0.9f, 0.5f, 0.0f}, hit)) << "short of the box";
    EXPECT_FALSE(shapes.castRayOnShapes({0.0f, 1.5f, 0.0f}, {5.0f, 1.5f, 0.0f}, hit)) << "beside the row";
    // This diagonal reaches x = 3 halfway along, at y = 0.5, and so enters box 0 through its side.
    EXPECT_TRUE(shapes.anyShapeHit({2.5f, -1.0f, 0.0f}, {3.5f, 2.0f, 0.0f}));
    // Here x stays within 2.2 to 2.8 while the ray crosses the whole row, so it passes through the
    // gap from 2 to 3.
    EXPECT_FALSE(shapes.anyShapeHit({2.2f, -1.0f, 0.0f}, {2.8f, 2.0f, 0.0f})) << "between the boxes";
}

TEST(VirtualShapes, AnEmptyPathMakesNothingAndABadIndexIsReported)
{
    test::TestMap map;
    const std::vector<TilePoint> empty;
    VirtualShapesParams params;
    params.floor = 0;
    params.path = &empty;
    // The messages come from the constructor, so the capture has to start before the shapes are
    // made.
    test::LogCapture log;
    const VirtualShapes shapes(VirtualShapesType::TilePath, params);
    EXPECT_EQ(shapes.size(), 0u);
    EXPECT_TRUE(log.contains("Warning: VirtualShapes::createVirtualTilePathShapes - incorrect path."));
    EXPECT_EQ(shapes.getShape(0), nullptr);
    EXPECT_TRUE(log.contains("Error: VirtualShapes::getShape - wrong index."));

    // With neither path nor floor set, the call is refused as incomplete. That is a different
    // message from the one for a path that is present but empty.
    VirtualShapesParams missing;
    const VirtualShapes none(VirtualShapesType::TilePath, missing);
    EXPECT_EQ(none.size(), 0u);
    EXPECT_TRUE(log.contains("Error: VirtualShapes::create - not enough or wrong parameters."));
}

TEST(VirtualShapes, ATileAreaIsClampedToTheMapInEitherCornerOrder)
{
    test::TestMap map;
    // The height is set on floor 1, the floor the cases ask for, and only for tile (0, 62), whose
    // box is measured below.
    map.mMap.setFloorHeight(0, 62, 1, 3.0f);
    const struct
    {
        const char* name;
        TilePoint a;
        TilePoint b;
        bool extend;
        // Clamping to tiles 0..63 turns (-5, 70) and (1, 62) into x 0..1 and y 62..63, which makes
        // 2 * 2 = 4 boxes.
        std::size_t count;
        // Extending an area lowers only the bottom, to -1000. The top stays at 3.0, unlike a path
        // box, whose top rises to 1000 as well.
        float bottom;
    } cases[] = {
        {"one tile", {0, 62}, {0, 62}, false, 1u, 2.9f},
        {"beyond the edge", {-5, 70}, {1, 62}, false, 4u, 2.9f},
        {"swapped corners", {1, 62}, {-5, 70}, true, 4u, -1000.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VirtualShapesParams params;
        params.cornerA = c.a;
        params.cornerB = c.b;
        params.floor = 1;
        params.extendVertically = c.extend;
        const VirtualShapes shapes(VirtualShapesType::TileArea, params);
        ASSERT_EQ(shapes.size(), c.count);
        // x outer, y inner: the first box is always the tile (0, 62).
        const Box3F& first = shapes.getShape(0)->box;
        EXPECT_EQ(first.minExtents.x, -32.0f);
        EXPECT_EQ(first.maxExtents.x, -31.0f);
        EXPECT_EQ(first.minExtents.y, 30.0f);
        EXPECT_EQ(first.maxExtents.y, 31.0f);
        EXPECT_NEAR(first.minExtents.z, c.bottom, 1e-5f);
        EXPECT_EQ(first.maxExtents.z, 3.0f) << "the top is the tile's height either way";
        EXPECT_EQ(shapes.getShape(0)->index, 0);
    }
}

TEST(VirtualShapes, MissingParametersAndUnknownKindsMakeNothing)
{
    test::TestMap map;
    test::LogCapture log;
    VirtualShapesParams noCorner;
    // One corner and a floor do not make an area: cornerB is left unset, and no box may be made
    // from cornerA alone.
    noCorner.cornerA = {1, 1};
    noCorner.floor = 0;
    EXPECT_EQ(VirtualShapes(VirtualShapesType::TileArea, noCorner).size(), 0u);
    VirtualShapesParams noBuilding;
    noBuilding.floor = 0;
    EXPECT_EQ(VirtualShapes(VirtualShapesType::BuildingWall, noBuilding).size(), 0u);
    EXPECT_TRUE(log.contains("Error: VirtualShapes::create - not enough or wrong parameters."));
    EXPECT_EQ(VirtualShapes(static_cast<VirtualShapesType>(9), noBuilding).size(), 0u);
    EXPECT_TRUE(log.contains("Error: VirtualShapes::create - unknown virtual shapes type."));

    // The earlier errors are dropped so that the check for an empty log sees only what the Floor
    // request writes.
    log.clear();
    // A floor number is enough for this kind. A map without buildings is a valid, empty answer, so
    // nothing is logged, unlike the missing parameters above.
    EXPECT_EQ(VirtualShapes(VirtualShapesType::Floor, noBuilding).size(), 0u) << "no buildings";
    EXPECT_TRUE(log.lines().empty());
}

TEST(VirtualShapes, PicksTakeTheEarlierBoxOnATieAndPointsExcludeTheTopFaces)
{
    test::TestMap map;
    // The same tile twice: equal entry fractions.
    const std::vector<TilePoint> path = {{40, 32}, {40, 32}, {38, 32}};
    VirtualShapesParams params;
    params.floor = 0;
    params.extendVertically = true;
    params.path = &path;
    VirtualShapes shapes(VirtualShapesType::TilePath, params);
    VirtualShapes::Pick pick;
    ASSERT_TRUE(shapes.pickShape({9.5f, 0.5f, 0.0f}, {0.0f, 0.5f, 0.0f}, pick));
    // The boxes span x 8..9 twice and 6..7 once. From x = 9.5 both copies are entered at x = 9,
    // and the lower index wins.
    EXPECT_EQ(pick.index, 0);
    EXPECT_NEAR(pick.point.x, 9.0f, 1e-5f);
    EXPECT_EQ(pick.centreX, 8.5f);
    EXPECT_EQ(pick.centreY, 0.5f);
    EXPECT_EQ(pick.top, 1000.0f);
    ASSERT_TRUE(shapes.pickShape({0.0f, 0.5f, 0.0f}, {9.5f, 0.5f, 0.0f}, pick));
    EXPECT_EQ(pick.index, 2) << "the nearer box";
    VirtualShapes::Pick untouched;
    // The ray at y = 5.5 misses the row, and a miss has to leave the caller's pick as it was, with
    // its initial index of -1.
    EXPECT_FALSE(shapes.pickShape({0.0f, 5.5f, 0.0f}, {9.5f, 5.5f, 0.0f}, untouched));
    EXPECT_EQ(untouched.index, -1);

    // From the mouse: the camera's ray, 500 units along its direction.
    Editor3DMouseEvent event;
    // The ray ends at -490 + 500 = 10, beyond the box at 6..7. From -495 it ends at 5, one unit
    // short.
    event.pos = Point3F(-490.0f, 0.5f, 0.0f);
    event.vec = Point3F(1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(shapes.pickShapeFromMouse(event, pick));
    EXPECT_EQ(pick.index, 2);
    EXPECT_NEAR(pick.point.x, 6.0f, 1e-3f);
    event.pos.x = -495.0f;
    EXPECT_FALSE(shapes.pickShapeFromMouse(event, untouched)) << "the boxes lie beyond the ray's reach";

    // The box is half open: points on its min faces are inside and points on its max faces
    // outside, so a point on a face shared by two adjoining boxes counts for one of them.
    EXPECT_TRUE(shapes.containsPoint({6.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(shapes.containsPoint({7.0f, 0.5f, 0.0f})) << "on the max face";
    EXPECT_FALSE(shapes.containsPoint({6.5f, 0.5f, 1000.0f}));
    // This changes the boxes in place, so it comes after the checks that rely on a top of 1000.
    shapes.raiseShapeTops();
    EXPECT_TRUE(shapes.containsPoint({6.5f, 0.5f, 1500.0f}));
}
} // namespace virtual_shapes_test
