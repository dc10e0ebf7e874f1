// Ground cover: the grid that follows the camera (one new cell per frame,
// all after a jump), identical regeneration, terrain changes, the placement
// rules of a cell and the ghost update's limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "core/stream/bitStream.h"
#include "qnr/fx/groundCover.h"
#include "qnr/fx/vegetationFixture.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"
#include "terrain/terrData.h"

namespace
{
using CoverFields = std::vector<std::tuple<const char*, const char*, std::string>>;

struct CoverWorld : test::VegetationWorld
{
    test::GFXRecordingDevice device;

    explicit CoverWorld(const char* root) : VegetationWorld(root)
    {
        terrain(
            root, [](std::uint32_t, std::uint32_t) { return 10.0f; }, Point3F(-160, -160, 0), 160);
        for (auto& object : placed)
            object->setTypeMask(TerrainObjectType);
    }
    // The second object that the fixture places is taken as the client terrain. The cast is
    // unchecked, so this depends on the order in which the fixture fills its list.
    TerrainBlock* clientTerrain() const { return static_cast<TerrainBlock*>(placed[1].get()); }

    /// A client cover of 4 x 4 cells 20 m wide, type 0 with probability 1.
    GroundCover* cover(const CoverFields& fields = {})
    {
        auto* object = new GroundCover();
        object->setNetFlags(object->getNetFlags() | NetObject::ClientGhost);
        set(object, "gridSize", nullptr, "4");
        set(object, "radius", nullptr, "30");
        set(object, "maxElements", nullptr, "320");
        set(object, "probability", "0", "1");
        // Applied after the defaults, so an entry with the same name and index wins. This all
        // happens before registration, so the cover starts with its final settings.
        for (const auto& [name, index, value] : fields)
            set(object, name, index, value.c_str());
        EXPECT_TRUE(object->addToSim());
        made.push_back(object);
        return object;
    }
    // Static and usable on a registered cover too, which is how a test changes the grid size of a
    // live one.
    static void set(SimObject* object, const char* name, const char* index, const char* value)
    {
        object->setDataField(StringTable::get().insert(name), index, value);
    }
};

/// A frustum looking straight down from high above (x, y): every cell is in view.
ViewFrustum downAt(float x, float y)
{
    // A quarter turn about x swings the view from +y to straight down. The opening angle of 3
    // radians, about 172 degrees, keeps the whole grid in view, so culling does not influence
    // which cells get built.
    MatrixF camera(Point3F(std::numbers::pi_v<float> / 2, 0.0f, 0.0f));
    camera.setPosition(Point3F(x, y, 6000.0f));
    ViewFrustum frustum;
    frustum.setFromFov(false, 3.0f, 1.0f, 0.5f, 20000.0f, camera);
    return frustum;
}

// A grid slot is null until its cell has been built, so this count shows the progress of the
// refill.
std::uint32_t builtCells(const GroundCover& cover)
{
    std::uint32_t count = 0;
    for (const CoverCell* cell : cover.getGrid())
        count += cell ? 1 : 0;
    return count;
}

// Adds billboards and shapes, as one attempt can yield either, depending on whether the type has a
// shape.
std::uint32_t elementCount(const GroundCover& cover)
{
    std::uint32_t count = 0;
    for (const CoverCell* cell : cover.getGrid())
        if (cell)
            count += cell->billboards.size() + cell->shapes.size();
    return count;
}

/// The cell at absolute grid coordinates, null when none.
const CoverCell* cellAt(const GroundCover& cover, const Point2I& absolute)
{
    // The index of a cell is relative to the grid origin, so both are added: with origin (-2, -2)
    // the cell with index (1, 2) is the absolute cell (-1, 0).
    for (const CoverCell* cell : cover.getGrid())
        if (cell && cell->index.x + cover.getGridOrigin().x == absolute.x &&
            cell->index.y + cover.getGridOrigin().y == absolute.y)
            return cell;
    return nullptr;
}
} // namespace

TEST(GroundCover, TheGridFollowsTheCameraOneCellPerFrameAndAllAfterAJump)
{
    CoverWorld world("coverGrid");
    GroundCover* cover = world.cover({{"gridSize", nullptr, "0"}});
    ViewFrustum here = downAt(0, 0);
    cover->_updateCells(here);
    // The zero is raised to the smallest usable grid, 2, and written back to the field. This is
    // seen only after an update, so the call above has to come first.
    EXPECT_STREQ(cover->getDataField(StringTable::get().insert("gridSize"), nullptr), "2");
    world.set(cover, "gridSize", nullptr, "4");

    // A new grid size sets the grid up anew: a standing camera refills it one cell a frame.
    for (std::uint32_t frame = 1; frame <= 16; ++frame)
    {
        cover->_updateCells(here);
        EXPECT_EQ(builtCells(*cover), frame);
    }
    // 320 elements over 16 cells: 20 attempts each.
    EXPECT_EQ(elementCount(*cover), 320u);
    const Point2I origin = cover->getGridOrigin();
    // Four cells of 20 m centred on the camera run from -40 to 40 m, so the first one has the
    // index -2 on both axes.
    EXPECT_EQ(origin, Point2I(-2, -2));

    // One cell along x: the new column comes one cell per frame.
    ViewFrustum step = downAt(20, 0);
    for (std::uint32_t frame = 0; frame < 4; ++frame)
    {
        cover->_updateCells(step);
        // The shift drops one column of four, leaving 12 cells, and the same update already builds
        // one of the new ones. Hence 13, 14, 15 and 16 over the four frames.
        EXPECT_EQ(builtCells(*cover), 13u + frame) << frame;
    }
    // With the grid complete, a further update from the same place must neither add nor drop a
    // cell.
    cover->_updateCells(step);
    EXPECT_EQ(builtCells(*cover), 16u);
    // Cells that leave are used again for the new ones. The store may hold the 16 of the grid and
    // one column of spares, and must not grow with each step.
    EXPECT_LE(cover->getCellStoreSize(), 16u + 4u);

    // A teleport builds every cell at once.
    ViewFrustum far = downAt(100, 100);
    cover->_updateCells(far);
    EXPECT_EQ(builtCells(*cover), 16u);

    // So does a density change, one cell a frame: half the elements per cell.
    const float density = GroundCover::smDensityScale;
    GroundCover::smDensityScale = 0.5f;
    cover->_updateCells(far);
    // A new density makes all present cells wrong, so the grid is emptied. The camera has not
    // moved, so the refill is spread over the frames and not done at once.
    EXPECT_EQ(builtCells(*cover), 1u);
    cover->_updateCells(far);
    EXPECT_EQ(builtCells(*cover), 2u);
    // The scale is a static that all covers read, so it has to be put back for the tests that
    // follow.
    GroundCover::smDensityScale = density;
}

TEST(GroundCover, ACellThatLeavesAndReturnsIsMadeAgainIdentically)
{
    CoverWorld world("coverAgain");
    // Clumps and a size range add more random choices to each cell, so a generator that did not
    // restart from the same state would show in the elements.
    GroundCover* cover =
        world.cover({{"maxClumpCount", "0", "3"}, {"clumpRadius", "0", "4"}, {"sizeMax", "0", "3"}});
    ViewFrustum here = downAt(0, 0);
    // The first update of a new cover counts as a jump and builds all 16 cells, so the wanted cell
    // is there after one call.
    cover->_updateCells(here);
    const CoverCell* first = cellAt(*cover, Point2I(-1, 0));
    ASSERT_NE(first, nullptr);
    // A copy, not a reference: the cell object goes out of the grid and may be filled with other
    // contents before the comparison.
    const Vector<CoverElement> before = first->billboards;
    ASSERT_FALSE(before.empty());
    // 120 m is six cells, more than the grid is wide, so the old cell is certain to leave.
    ViewFrustum away = downAt(120, 0);
    cover->_updateCells(away);
    EXPECT_EQ(cellAt(*cover, Point2I(-1, 0)), nullptr);
    cover->_updateCells(here);
    const CoverCell* again = cellAt(*cover, Point2I(-1, 0));
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->billboards.size(), before.size());
    for (std::uint32_t i = 0; i < before.size(); ++i)
    {
        EXPECT_EQ(again->billboards[i].position, before[i].position);
        EXPECT_EQ(again->billboards[i].size, before[i].size);
        EXPECT_EQ(again->billboards[i].rotation, before[i].rotation);
    }
    // A second cover with the same settings makes the same cell.
    GroundCover* other =
        world.cover({{"maxClumpCount", "0", "3"}, {"clumpRadius", "0", "4"}, {"sizeMax", "0", "3"}});
    // The equal result shows that the elements depend on the settings and the cell, not on the
    // object or on how many cells were generated before.
    other->_updateCells(here);
    const CoverCell* twin = cellAt(*other, Point2I(-1, 0));
    ASSERT_NE(twin, nullptr);
    ASSERT_EQ(twin->billboards.size(), before.size());
    EXPECT_EQ(twin->billboards[0].position, before[0].position);
}

TEST(GroundCover, TerrainChangesRebuildTheCellsTheyTouch)
{
    CoverWorld world("coverTerrain");
    GroundCover* cover = world.cover();
    ViewFrustum here = downAt(0, 0);
    cover->_updateCells(here);
    ASSERT_EQ(builtCells(*cover), 16u);
    // Squares 78 to 82 from the corner at -160: x and y from -4 to 4, which
    // touches the four cells around the origin.
    TerrainBlock::smUpdateSignal.notify(TerrainBlock::HeightmapUpdate, world.clientTerrain(), Point2I(78, 78),
                                        Point2I(82, 82));
    // Touched cells are dropped at once inside the signal, 16 - 4 = 12, and come back only with
    // the updates, one per frame.
    EXPECT_EQ(builtCells(*cover), 12u);
    cover->_updateCells(here);
    EXPECT_EQ(builtCells(*cover), 13u);
    for (int i = 0; i < 3; ++i)
        cover->_updateCells(here);
    EXPECT_EQ(builtCells(*cover), 16u);
    // A kind outside the area bits changes nothing; the whole-terrain bit all.
    TerrainBlock::smUpdateSignal.notify(1u << 5, world.clientTerrain(), Point2I(0, 0), Point2I(159, 159));
    EXPECT_EQ(builtCells(*cover), 16u);
    // The opposite case: the range is a single square, but this bit makes the range irrelevant and
    // clears the whole grid.
    TerrainBlock::smUpdateSignal.notify(1u, world.clientTerrain(), Point2I(0, 0), Point2I(0, 0));
    EXPECT_TRUE(cover->getGrid().empty());
    for (std::uint32_t frame = 1; frame <= 16; ++frame)
        cover->_updateCells(here);
    EXPECT_EQ(builtCells(*cover), 16u);
}

TEST(GroundCover, PlacementRulesOfACell)
{
    CoverWorld world("coverRules");
    // Ground is at 10 m everywhere, so both elevation limits are tested as inclusive: a limit of
    // exactly 10 still places and 9.99 does not. In the last row 15 elements over 16 cells come to
    // less than one each, which is rounded down to none.
    struct Case
    {
        const char* name;
        CoverFields fields;
        bool placed;
    } cases[] = {
        {"no probability", {{"probability", "0", "0"}}, false},
        {"exactly at the lowest", {{"minElevation", "0", "10"}}, true},
        {"exactly at the highest", {{"maxElevation", "0", "10"}}, true},
        {"above the highest", {{"maxElevation", "0", "9.99"}}, false},
        {"flat within the slope", {{"maxSlope", "0", "45"}}, true},
        {"no radius", {{"radius", nullptr, "0"}}, false},
        {"below one per cell", {{"maxElements", nullptr, "15"}}, false},
    };
    ViewFrustum here = downAt(0, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row gets a cover of its own, so no cell from an earlier row can be counted.
        GroundCover* cover = world.cover(c.fields);
        cover->_updateCells(here);
        EXPECT_EQ(elementCount(*cover) > 0, c.placed);
    }
}

TEST(GroundCover, BillboardWidthsAlternateAndATypeWithAShapePlacesShapes)
{
    CoverWorld world("coverKinds");
    GroundCover* cover = world.cover({{"probability", "1", "1"},
                                      {"shapeFilename", "1", world.folder.path("s.dts")},
                                      {"sizeMin", "1", "2"},
                                      {"sizeMax", "1", "2"}});
    ViewFrustum here = downAt(0, 0);
    cover->_updateCells(here);
    ASSERT_NE(cover->getShapeInstance(1), nullptr);
    // Types 0 and 1 both have probability 1, and the values are normalised to their sum: 1 / (1 +
    // 1) = 0.5.
    EXPECT_FLOAT_EQ(cover->getNormalizedProbability(0), 0.5f);
    std::uint32_t shapes = 0;
    for (const CoverCell* cell : cover->getGrid())
    {
        ASSERT_NE(cell, nullptr);
        for (std::uint32_t i = 0; i < cell->billboards.size(); ++i)
        {
            EXPECT_EQ(cell->billboards[i].type, 0u);
            // The sign alternates with the position in the cell's list, positive first, so half
            // the billboards are mirrored without a random draw.
            EXPECT_EQ(cell->billboards[i].size.x > 0.0f, i % 2 == 0) << i;
            EXPECT_EQ(cell->billboards[i].colour, ColorF(1, 1, 1, 1));
        }
        for (const CoverElement& shape : cell->shapes)
        {
            EXPECT_EQ(shape.type, 1u);
            // With equal smallest and largest size there is no range to draw from, so the scale is
            // exactly 2 on all axes.
            EXPECT_EQ(shape.size, Point3F(2, 2, 2));
            // The sample shape's bounds (-1..1, -1..3) scaled and moved.
            EXPECT_EQ(shape.worldBox.maxExtents.z, shape.position.z + 6.0f);
        }
        shapes += cell->shapes.size();
        // Narrowed to the elements: the lowest shape reaches 2 m below the ground.
        EXPECT_GE(cell->box.minExtents.z, 8.0f - 1e-3f);
        // The upper bound is narrowed too. The tallest shape here ends at 10 + 3 * 2 = 16 m, so a
        // box still reaching to 5000 was never fitted to its elements.
        EXPECT_LT(cell->box.maxExtents.z, 5000.0f);
    }
    EXPECT_GT(shapes, 0u);
}

TEST(GroundCover, TheGhostUpdateRefusesBadShapesAndBoundsCounts)
{
    CoverWorld world("coverUpdate");
    // One sender serves all rows and is never registered. Each row sets the fields that differ
    // again, so nothing from the row before is left in them.
    GroundCover server;
    struct Case
    {
        std::int32_t gridSize;
        std::int32_t maxElements;
        const char* shape;
        bool refused;
        std::int32_t readGrid;
        std::int32_t readElements;
    } cases[] = {
        {9, 5000, "", false, 9, 5000},
        {500, 2000000, "", false, 128, 1000000},
        {7, 1000, "../../shape.dts", true, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gridSize);
        server.mGridSize = c.gridSize;
        server.mMaxPlacement = c.maxElements;
        // Slots 3, 2 and 5 are used instead of the first ones, so an array sent with shifted or
        // missing entries shows in the read-back.
        server.mShapeFilenames[3] = StringTable::get().insert(c.shape);
        server.mLayer[2] = StringTable::get().insert("grassLayer");
        server.mBillboardRects[5] = RectF(0.25f, 0.5f, 0.25f, 0.5f);
        std::uint8_t bytes[4096] = {};
        BitStream out(bytes, sizeof(bytes));
        (void)server.packUpdate(nullptr, 1u, &out);
        GroundCover copy;
        copy.setNetFlags(copy.getNetFlags() | NetObject::ClientGhost);
        NetConnection::setLastErrorText("%s", "");
        test::LogCapture log;
        BitStream in(bytes, sizeof(bytes));
        copy.unpackUpdate(nullptr, &in);
        // A shape path that climbs out of the folder must end in an error text. The expected zeros
        // of that row are not compared, as the loop goes on to the next one.
        EXPECT_EQ(NetConnection::getLastErrorText()[0] != '\0', c.refused);
        if (c.refused)
            continue;
        // Values within the limits come through unchanged, 9 and 5000, while 500 and 2000000 are
        // lowered to 128 and 1000000 when read.
        EXPECT_EQ(copy.mGridSize, c.readGrid);
        EXPECT_EQ(copy.mMaxPlacement, c.readElements);
        EXPECT_STREQ(copy.mLayer[2].c_str(), "grassLayer");
        EXPECT_EQ(copy.mBillboardRects[5].extent.y, 0.5f);
        EXPECT_EQ(log.contains(ConsoleLogEntry::Warning, "GroundCover - gridSize 500 is above 128; lowered."),
                  c.gridSize == 500);
    }
    // Clears the refusal of the last row from the shared error text, so that it cannot reach
    // another test.
    NetConnection::setLastErrorText("%s", "");
}
