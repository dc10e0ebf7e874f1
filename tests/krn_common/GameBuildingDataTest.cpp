// A building datablock's collision read from its shape's node names:
// collision meshes, floor and wall segments and the rejected layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buildingFixture.h"
#include "krn_common/gameBuilding.h"
#include "krn_common/gameIO.h"
#include "support/logCapture.h"

namespace building_data_test
{
using test::BuildingMesh;
using test::BuildingNode;

// The z values count up from 1 while x and y stay fixed, so a node's z tells its place in the
// list: the third name sits at z 3. Tests rely on this to see which node became which end of a
// segment.
std::vector<BuildingNode> namedNodes(const std::vector<std::string>& names)
{
    std::vector<BuildingNode> nodes;
    float z = 0.0f;
    for (const std::string& name : names)
        nodes.push_back({name, Point3F(1.0f, 2.0f, z += 1.0f)});
    return nodes;
}

// Compares the whole text of a line, so a longer line that merely contains the text is not
// counted. This lets a test pin how often one warning was logged.
std::size_t linesEqualTo(const test::LogCapture& log, const std::string& text)
{
    std::size_t count = 0;
    for (const test::LoggedLine& line : log.lines())
        count += line.text == text ? 1 : 0;
    return count;
}

// Filled in place by readNodes. The flag, the reason and the data stay here for the checks after
// the shape they were read from is gone.
struct ReadResult
{
    bool ok = false;
    String error;
    GameBuildingData data;
};

void readNodes(const std::vector<BuildingMesh>& meshes, const std::vector<std::string>& names,
               ReadResult& result)
{
    // The shape is freed when this function returns, so whatever a test looks at later has to be
    // held by result.data itself.
    const std::unique_ptr<TSShape> shape = test::makeBuildingShape(meshes, namedNodes(names));
    // The shape is handed over in memory and no file of this name is opened. The name is set
    // because the warnings checked below quote it.
    result.data.shapeName = StringTable::get().insert("bldtest.dts");
    result.ok = result.data.readCollisionData(*shape, result.error);
}

TEST(GameBuildingData, SegmentPointsPairIntoBoxesOrFailWithTheirReason)
{
    // An empty error means the read must succeed. The floor is the zero-based key of the segment
    // list, so FLOOR2 in a node name is floor 1 here.
    struct Case
    {
        const char* name;
        std::vector<std::string> nodes;
        const char* error;
        std::int32_t floor;
        std::size_t segments;
    };
    // Wall numbers take up to two digits: NUM12 gives 12, while in NUM7_ the underscore ends the
    // number at 7. The count case has two starts against one end. The slot case has two of each,
    // so it passes the count check and fails only because start 2 and end 3 have no partner.
    const Case cases[] = {
        {"one floor segment", {"VFT_FLOOR2_NUM3_START", "VFT_FLOOR2_NUM3_END"}, "", 1, 1},
        {"floor marks read one digit", {"VFT_FLOOR1_NUM12_START", "VFT_FLOOR1_NUM1_END"}, "", 0, 1},
        {"a non-digit reads as 0", {"VFT_FLOOR1_NUMx_START", "VFT_FLOOR1_NUM0_END"}, "", 0, 1},
        {"wall marks read two digits", {"VWT_FLOOR1_NUM12_START", "VWT_FLOOR1_NUM12_END"}, "", 0, 1},
        {"wall 12 is not 1",
         {"VWT_FLOOR1_NUM12_START", "VWT_FLOOR1_NUM1_END"},
         "VWT starts/ends mismatch!",
         0,
         0},
        {"an underscore ends a wall number", {"VWT_FLOOR3_NUM7_START", "VWT_FLOOR3_NUM7_END"}, "", 2, 1},
        {"count mismatch",
         {"VFT_FLOOR1_NUM1_START", "VFT_FLOOR1_NUM2_START", "VFT_FLOOR1_NUM1_END"},
         "VFT starts/ends count mismatch!",
         0,
         0},
        {"slot mismatch",
         {"VFT_FLOOR1_NUM1_START", "VFT_FLOOR1_NUM2_START", "VFT_FLOOR1_NUM1_END", "VFT_FLOOR1_NUM3_END"},
         "VFT starts/ends mismatch!",
         0,
         0},
        {"keys are case-sensitive", {"vft_floor1_num1_start", "VFT_FLOOR1_NUM1_end"}, "", 0, 0},
        {"floor 6 is not read", {"VFT_FLOOR6_NUM1_START", "VFT_FLOOR6_NUM1_END"}, "", 5, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        ReadResult result;
        readNodes({}, c.nodes, result);
        EXPECT_EQ(result.ok, c.error[0] == '\0');
        EXPECT_STREQ(result.error.c_str(), c.error);
        // The second letter of the first node name picks the list, W in VWT for walls and anything
        // else for floors, so a case needs at least one node.
        const GameBuildingData::SegmentLists& lists =
            c.nodes[0][1] == 'W' ? result.data.mWallSegments : result.data.mFloorSegments;
        const auto found = lists.find(c.floor);
        // The iterator is dereferenced below, so cases that expect no segments have to leave the
        // pass here.
        if (c.segments == 0)
            continue;
        // A failed assertion returns from the whole test, which keeps the next line from
        // dereferencing the end iterator.
        ASSERT_NE(found, lists.end());
        EXPECT_EQ(found->second.size(), c.segments);
        EXPECT_EQ(result.data.mCollisionType, GameBuildingData::CollisionSegments);
    }
}

TEST(GameBuildingData, ASegmentSpansItsNodesRestPositionsInPointOrder)
{
    ReadResult result;
    readNodes(
        {}, {"VFT_FLOOR1_NUM4_END", "VFT_FLOOR1_NUM2_START", "VFT_FLOOR1_NUM4_START", "VFT_FLOOR1_NUM2_END"},
        result);
    ASSERT_TRUE(result.ok) << result.error.c_str();
    const std::vector<BuildingSegment>& segments = result.data.mFloorSegments.at(0);
    ASSERT_EQ(segments.size(), 2u);
    // Nodes sit at z 1, 2, 3, 4 in node order; number 2 comes first.
    EXPECT_EQ(segments[0].start.z, 2.0f);
    EXPECT_EQ(segments[0].end.z, 4.0f);
    // Number 4 starts at the third node and ends at the first. The end may lie below the start:
    // the two are kept as named, not sorted into a minimum and a maximum.
    EXPECT_EQ(segments[1].start.z, 3.0f);
    EXPECT_EQ(segments[1].end.z, 1.0f);
    EXPECT_EQ(segments[1].start.x, 1.0f);
}

TEST(GameBuildingData, WallPointsWithoutASlotAreDroppedWithAWarning)
{
    for (const char* number : {"55", "-5"})
    {
        SCOPED_TRACE(number);
        test::LogCapture log;
        ReadResult result;
        const std::string key = std::string("VWT_FLOOR1_NUM") + number;
        readNodes({}, {key + "_START", key + "_END"}, result);
        // Both points are dropped, so starts and ends still agree in number and the read succeeds
        // with nothing in it.
        EXPECT_TRUE(result.ok);
        // The start and the end are refused separately, with one warning each.
        EXPECT_EQ(linesEqualTo(log, "Warning: GameBuildingData::preload - idx >= max_points!"), 2u);
        EXPECT_TRUE(result.data.mWallSegments.empty());
        EXPECT_EQ(result.data.mCollisionType, GameBuildingData::CollisionNone);
        EXPECT_TRUE(log.contains("Warning: GameBuildingData::preload - no valid collision data for "
                                 "GameBuilding bldtest.dts was loaded."));
    }
}

TEST(GameBuildingData, CollisionMeshesWinOverSegments)
{
    test::LogCapture log;
    ReadResult result;
    // The box is the same for every mesh because only names and positions in the mesh list matter
    // here: Other is 0, the two FLOOR1 meshes are 1 and 2, the combined name is 3 and the wall is
    // 4.
    const Box3F box(0, 0, 0, 1, 1, 1);
    readNodes({{"Other", box},
               {"HBF_FLOOR1_NUM1", box},
               {"HBF_FLOOR1_NUM2", box},
               {"HBF_FLOOR2_NUM1_HBW_FLOOR2_NUM1", box},
               {"HBW_FLOOR3_NUM1", box}},
              {"HBF_FLOOR1_NUM2", "HBF_FLOOR1_NUM1", "HBF_FLOOR2_NUM1_HBW_FLOOR2_NUM1", "hbw_floor3_num1",
               "HBW_FLOOR3_NUM1", "HBF_FLOOR6_NUM1", "HBF_FLOOR1_NUM9", "VFT_FLOOR1_NUM1_START",
               "VFT_FLOOR1_NUM1_END"},
              result);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.data.mCollisionType, GameBuildingData::CollisionMeshes);
    // The list follows the order of the nodes, not of the meshes: the NUM2 node comes first, so
    // its mesh 2 stands before mesh 1.
    EXPECT_EQ(result.data.mFloorMeshes.at(0), (std::vector<std::uint32_t>{2, 1}));
    EXPECT_EQ(result.data.mFloorMeshes.at(1), (std::vector<std::uint32_t>{3}));
    // The combined name also contains HBW_FLOOR2, yet it begins with HBF and is filed as a floor
    // only.
    EXPECT_EQ(result.data.mWallMeshes.count(1), 0u);
    EXPECT_EQ(result.data.mWallMeshes.at(2), (std::vector<std::uint32_t>{4}));
    // A complete VFT pair is among the nodes, but it is not kept once collision meshes were found.
    EXPECT_TRUE(result.data.mFloorSegments.empty());
    EXPECT_TRUE(
        log.contains("Warning: GameBuildingData::preload - mesh index not found for shape bldtest.dts, "
                     "node HBF_FLOOR1_NUM9."));
}

TEST(GameBuildingData, PreloadReadsTheShapeFileAndFailsOnItsReason)
{
    test::BuildingWorld world;
    GameBuildingData* data =
        world.datablock({}, namedNodes({"VFT_FLOOR1_NUM1_START", "VFT_FLOOR1_NUM1_END"}));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->mCollisionType, GameBuildingData::CollisionSegments);
    EXPECT_EQ(data->mFloorSegments.at(0).size(), 1u);

    // One start and one end pass the count check; the numbers 1 and 2 then fail to pair.
    const std::unique_ptr<TSShape> shape =
        test::makeBuildingShape({}, namedNodes({"VWT_FLOOR2_NUM1_START", "VWT_FLOOR2_NUM2_END"}));
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    // The string is built from an iterator range, so zero bytes in the shape data do not cut it
    // short.
    world.mFolder.write("broken.dts", std::string(bytes.begin(), bytes.end()));
    auto* broken = world.keep(new GameBuildingData());
    broken->shapeName = StringTable::get().insert(world.mFolder.path("broken.dts").c_str());
    String error;
    EXPECT_FALSE(broken->preload(true, error));
    EXPECT_STREQ(error.c_str(), "VWT starts/ends mismatch!");
}
} // namespace building_data_test
