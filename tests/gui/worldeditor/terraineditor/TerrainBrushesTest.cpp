// Terrain vertex selections and brushes: duplicate positions, removals that
// move records, the falloff of box and ellipse brushes and the dot batches.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "gui/worldeditor/terraineditor/terrainBrushes.h"
#include "terrainEditorWorld.h"

namespace
{
// Builds a record by hand with just a position, a height and a block; its other fields keep
// GridInfo's defaults. The block defaults to null, so the selection tests can fill a Selection
// without any terrain.
GridInfo infoAt(std::int32_t x, std::int32_t y, float height = 0.0f, TerrainBlock* block = nullptr)
{
    GridInfo info;
    info.location.x = x;
    info.location.y = y;
    info.location.block = block;
    info.height = height;
    return info;
}
} // namespace

// A record is identified by x and y alone. The second add differs in block and height, yet it is
// refused and the stored height stays 1, so add never works as an update; updateInfo does that.
TEST(TerrainSelection, RefusesASecondRecordOfOnePositionWhateverItsBlock)
{
    TerrainBlock first;
    TerrainBlock second;
    Selection selection;
    EXPECT_TRUE(selection.add(infoAt(3, 4, 1.0f, &first)));
    EXPECT_FALSE(selection.add(infoAt(3, 4, 2.0f, &second)));
    ASSERT_EQ(selection.size(), 1u);
    EXPECT_EQ(selection[0].height, 1.0f);
    EXPECT_EQ(selection.indexOf(3, 4), 0);
    // The order of the coordinates counts: (4, 3) is another position than (3, 4), and a position
    // not held gives -1.
    EXPECT_EQ(selection.indexOf(4, 3), -1);
}

TEST(TerrainSelection, RemovalsKeepEveryOtherRecordFindable)
{
    // Enough records that chains form, removed from
    // the front (the last record moves into each hole), the middle and the end.
    Selection selection;
    // The expected contents, kept apart from the selection's own index so that the final checks
    // don't rely on the lookup under test.
    std::set<std::pair<std::int32_t, std::int32_t>> held;
    // 70 x 70 positions give 4900 records over 1024 buckets, nearly five a bucket on average, so
    // chains are certain.
    for (std::int32_t y = 0; y < 70; ++y)
        for (std::int32_t x = 0; x < 70; ++x)
        {
            // The height encodes the position, (12, 5) as 1205, and is unique because y stays
            // below 100. It shows later whether an index still leads to the right record after
            // others have moved.
            ASSERT_TRUE(selection.add(infoAt(x, y, float(x * 100 + y))));
            held.insert({x, y});
        }
    std::int32_t removed = 0;
    // 24 values of y times 35 of x remove 840 records, which leaves 4060.
    for (std::int32_t y = 0; y < 70; y += 3)
        for (std::int32_t x = 0; x < 70; x += 2)
        {
            const GridLocation location = infoAt(x, y).location;
            ASSERT_TRUE(selection.remove(location));
            // A position just removed must be gone at once; a link left behind in its chain would
            // let this second removal succeed.
            EXPECT_FALSE(selection.remove(location));
            held.erase({x, y});
            ++removed;
        }
    ASSERT_EQ(selection.size(), held.size());
    for (const auto& [x, y] : held)
    {
        const std::int32_t index = selection.indexOf(x, y);
        // The lookup must have succeeded before the next line, where -1 cast to unsigned would
        // index far beyond the records.
        ASSERT_GE(index, 0) << x << " " << y;
        EXPECT_EQ(selection[std::uint32_t(index)].height, float(x * 100 + y));
    }
    EXPECT_EQ(selection.indexOf(0, 0), -1);
    // Removing the only record empties the selection.
    Selection single;
    ASSERT_TRUE(single.add(infoAt(1, 1)));
    EXPECT_TRUE(single.remove(infoAt(1, 1).location));
    EXPECT_TRUE(single.empty());
    EXPECT_EQ(single.indexOf(1, 1), -1);
    // Removing from an empty selection reports false and is no error.
    EXPECT_FALSE(single.remove(infoAt(1, 1).location));
}

TEST(TerrainSelection, BucketsFollowTheDistanceFromAFixedPoint)
{
    // The bucket is the fraction of 0.618 times the distance from
    // (-1.3, -3.5), scaled to the 1024 buckets.
    struct Case
    {
        std::int32_t x, y;
    };
    // The cases mix negative, small and large coordinates. A distance is never negative, so the
    // fraction stays in 0 to 1 and the bucket in range even left of or below the fixed point.
    for (const Case& c : {Case{0, 0}, Case{5, 7}, Case{-3, 2}, Case{255, 255}, Case{1000, -40}})
    {
        const float dx = float(c.x) + 1.3f;
        const float dy = float(c.y) + 3.5f;
        const float f = std::fmod(std::sqrt(dx * dx + dy * dy) * 0.618f, 1.0f);
        EXPECT_EQ(Selection::bucketOf(c.x, c.y), std::uint32_t(std::floor(f * 1024.0f))) << c.x << " " << c.y;
        EXPECT_LT(Selection::bucketOf(c.x, c.y), Selection::kBucketCount);
    }
    // Worked through: the square root of 1.3² + 3.5² = 13.94 is about 3.7336, times 0.618 about
    // 2.3074, and the fraction 0.3074 of 1024 is about 314.8, cut to 314.
    EXPECT_EQ(Selection::bucketOf(0, 0), 314u);
}

TEST(TerrainSelection, RemovingFromAChainKeepsTheBucketLinked)
{
    // Three positions of one bucket, the newest at the chain's head.
    std::vector<std::pair<std::int32_t, std::int32_t>> same;
    const std::uint32_t bucket = Selection::bucketOf(0, 0);
    // Searches for positions that share the bucket of (0, 0), which is itself the first one found.
    // Both loops test the size, so the scan stops at exactly three.
    for (std::int32_t y = 0; y < 200 && same.size() < 3; ++y)
        for (std::int32_t x = 0; x < 200 && same.size() < 3; ++x)
            if (Selection::bucketOf(x, y) == bucket)
                same.push_back({x, y});
    ASSERT_EQ(same.size(), 3u);
    Selection selection;
    for (const auto& [x, y] : same)
        ASSERT_TRUE(selection.add(infoAt(x, y)));
    // The head is a record index: the third record added, index 2, stands before 1 and 0.
    EXPECT_EQ(selection.bucketHead(bucket), 2);
    // Removing the head makes the next record the head.
    ASSERT_TRUE(selection.remove(infoAt(same[2].first, same[2].second).location));
    EXPECT_EQ(selection.bucketHead(bucket), 1);
    EXPECT_EQ(selection.indexOf(same[0].first, same[0].second), 0);
    // Removing the first record moves the last one into its slot.
    ASSERT_TRUE(selection.remove(infoAt(same[0].first, same[0].second).location));
    EXPECT_EQ(selection.indexOf(same[1].first, same[1].second), 0);
    // The moved record went from index 1 to 0, so the bucket's head, which named 1, has to be
    // rewritten as well. Otherwise it would point past the end of the records.
    EXPECT_EQ(selection.bucketHead(bucket), 0);
    // Removing the only record of the bucket empties it.
    ASSERT_TRUE(selection.remove(infoAt(same[1].first, same[1].second).location));
    EXPECT_EQ(selection.bucketHead(bucket), -1);
}

TEST(TerrainSelection, UpdateCopyAndHeightsOfRecords)
{
    Selection selection;
    // An empty selection reports 0 for all three heights, so the average never divides by a count
    // of zero.
    EXPECT_EQ(selection.averageHeight(), 0.0f);
    EXPECT_EQ(selection.minHeight(), 0.0f);
    EXPECT_EQ(selection.maxHeight(), 0.0f);
    // Heights 1, 3, 5 and 7, which average 4.
    for (std::int32_t i = 0; i < 4; ++i)
        selection.add(infoAt(i, 0, float(i) * 2.0f + 1.0f));
    EXPECT_FLOAT_EQ(selection.averageHeight(), 4.0f);
    EXPECT_EQ(selection.minHeight(), 1.0f);
    EXPECT_EQ(selection.maxHeight(), 7.0f);

    GridInfo changed = infoAt(2, 0, 50.0f);
    changed.weight = 0.25f;
    EXPECT_TRUE(selection.updateInfo(changed));
    // An update of a position that isn't held fails, and it must not add the record either.
    EXPECT_FALSE(selection.updateInfo(infoAt(9, 9)));
    GridInfo out;
    ASSERT_TRUE(selection.copyInfo(infoAt(2, 0).location, out));
    EXPECT_EQ(out.height, 50.0f);
    EXPECT_EQ(out.weight, 0.25f);
    EXPECT_FALSE(selection.copyInfo(infoAt(9, 9).location, out));
    // The record stays linked after the update.
    EXPECT_TRUE(selection.remove(infoAt(2, 0).location));
    // (3, 0) was the last record, at index 3, and fills the freed slot 2. Had the failed update of
    // (9, 9) added a record, that one would have moved here instead.
    EXPECT_EQ(selection.indexOf(3, 0), 2);

    selection.clear();
    EXPECT_TRUE(selection.empty());
    EXPECT_EQ(selection.indexOf(1, 0), -1);
    // The add succeeds only if clear also reset the buckets; a stale link to (1, 0) would make it
    // look like a duplicate.
    EXPECT_TRUE(selection.add(infoAt(1, 0)));
}

class TerrainBrushTest : public ::testing::Test
{
protected:
    terred::TerrainEditorWorld world;
};

TEST_F(TerrainBrushTest, BoxFalloffIsMeasuredInWorldUnits)
{
    // A 3 x 3 box: outer columns at t = 2/3 on squares of 1 and 0.8 on
    // squares of 2; softness 1 and pressure 1 give the linear curve's 1 - t.
    const struct
    {
        float squareSize;
        float outerT;
    } cases[] = {{1.0f, 2.0f / 3.0f}, {2.0f, 0.8f}};
    // The expected t differs between the two cases, so a falloff counted in squares would fail one
    // of them. The values fit 1 / 1.5 and 2 / 2.5, the outer distance over that distance plus half
    // a unit.
    for (const auto& c : cases)
    {
        // The square size is part of both names, because the block and editor of the first round
        // still exist in the second.
        const std::string name = "teBoxBlock" + std::to_string(std::int32_t(c.squareSize)) + "_223";
        TerrainBlock* block = world.block(name.c_str(), 32, c.squareSize);
        TerrainEditor* editor = world.editor(("teBoxEd" + std::to_string(std::int32_t(c.squareSize))).c_str());
        ASSERT_TRUE(block && editor);
        editor->attach(name.c_str());
        editor->setBrushSize(3, 3);
        // Scaling the point by the square size puts the brush on grid point (10, 10) in both
        // cases.
        editor->setBrushWorldPos(Point3F(10.0f * c.squareSize, 10.0f * c.squareSize, 0.0f));
        // No mouse event places the brush here, so the test gives it its block itself, before
        // moveTo collects the squares.
        editor->getBrush()->location().block = block;
        editor->getBrush()->moveTo(editor->getBrushWorldPos());
        Brush* brush = editor->getBrush();
        ASSERT_EQ(brush->size(), 9u);
        ASSERT_EQ(brush->cellMap().size(), 9u);
        for (std::int32_t i = 0; i < 3; ++i)
            for (std::int32_t j = 0; j < 3; ++j)
            {
                // The cell map runs column by column: i steps x, j steps y, and each entry is the
                // index of a record in the brush. Centred on 10, the box covers 9 to 11 on both
                // axes.
                const GridInfo& info = (*brush)[std::uint32_t(brush->cellMap()[std::uint32_t(i * 3 + j)])];
                EXPECT_EQ(info.location.x, 9 + i);
                EXPECT_EQ(info.location.y, 9 + j);
                // All eight outer cells share one t, corners included: a box takes the larger of
                // the two axis distances, not their combined length.
                const float t = (i == 1 && j == 1) ? 0.0f : c.outerT;
                EXPECT_NEAR(info.weight, 1.0f - t, 1e-4f) << c.squareSize << " " << i << " " << j;
            }
    }
}

TEST_F(TerrainBrushTest, ShapesFillTheirCells)
{
    TerrainBlock* block = world.block("teShapeBlock223", 32, 1.0f);
    TerrainEditor* editor = world.editor();
    ASSERT_TRUE(block && editor);
    editor->attach("");
    editor->setBrushWorldPos(Point3F(10.0f, 10.0f, 0.0f));
    // A 5 x 2 box fills all ten cells.
    editor->setBrushSize(5, 2);
    editor->getBrush()->location().block = block;
    editor->getBrush()->moveTo(editor->getBrushWorldPos());
    EXPECT_EQ(editor->getBrush()->cellMap().size(), 10u);
    EXPECT_EQ(editor->getBrush()->size(), 10u);
    for (std::int32_t entry : editor->getBrush()->cellMap())
        EXPECT_GE(entry, 0);

    // A 3 x 3 ellipse keeps all nine: its corners lie at t of about 0.889.
    editor->setBrushType("ellipse");
    EXPECT_STREQ(editor->getBrush()->typeName(), "ellipse");
    editor->setBrushSize(3, 3);
    // The change of type brought a new brush, so the block has to be set again before the move.
    editor->getBrush()->location().block = block;
    editor->getBrush()->moveTo(editor->getBrushWorldPos());
    EXPECT_EQ(editor->getBrush()->size(), 9u);
    const GridInfo& corner = (*editor->getBrush())[std::uint32_t(editor->getBrush()->cellMap()[0])];
    // Each axis contributes (2/3)² = 4/9, so the corner's t is 8/9 and its weight about 0.111.
    // With a square root t would be about 0.943.
    EXPECT_NEAR(corner.weight, 1.0f - 8.0f / 9.0f, 1e-3f);

    // Cells beyond the grid get -1 and no record.
    editor->setBrushType("box");
    editor->setBrushWorldPos(Point3F(0.0f, 0.0f, 0.0f));
    editor->getBrush()->location().block = block;
    editor->getBrush()->moveTo(editor->getBrushWorldPos());
    // The 3 x 3 size carried over to the new box. Around (0, 0) it covers -1 to 1 on both axes, so
    // only the 2 x 2 cells from 0 to 1 lie on the grid and the other five don't.
    EXPECT_EQ(editor->getBrush()->size(), 4u);
    std::int32_t outside = 0;
    for (std::int32_t entry : editor->getBrush()->cellMap())
        outside += entry < 0 ? 1 : 0;
    EXPECT_EQ(outside, 5);
}

TEST_F(TerrainBrushTest, DotsGoInWholeBatchesWithNoneLost)
{
    Vector<ScreenDot> dots;
    for (std::uint32_t i = 0; i < 3000; ++i)
    {
        ScreenDot dot;
        // Position and colour both derive from i, so the position of a drawn dot can be checked
        // against the colour read from its vertex.
        dot.point = Point3F(float(i % 100), float(i / 100), 0.5f);
        dot.color = i;
        dots.push_back(dot);
    }
    world.device.draws.clear();
    drawScreenDots(dots);
    ASSERT_EQ(world.device.draws.size(), 2u);
    // A dot takes two triangles, six vertices. The first batch holds 2730 dots in 16380 vertices
    // and the second the remaining 270, so no dot is split between draws.
    EXPECT_EQ(world.device.draws[0].primitiveCount, 2730u * 2);
    EXPECT_EQ(world.device.draws[1].primitiveCount, 270u * 2);
    std::set<std::uint32_t> seen;
    for (const auto& draw : world.device.draws)
    {
        EXPECT_EQ(draw.type, GFXTriangleList);
        ASSERT_EQ(draw.vertexSize, 16u);
        const std::uint32_t count = draw.primitiveCount * 3;
        // Checked first, because the copies below read straight from the recorded bytes: 12 of
        // position, then 4 of colour for each vertex.
        ASSERT_GE(draw.bytes.size(), count * 16u);
        for (std::uint32_t v = 0; v < count; v += 6)
        {
            float first[3];
            std::uint32_t color;
            std::memcpy(first, &draw.bytes[v * 16], 12);
            std::memcpy(&color, &draw.bytes[v * 16 + 12], 4);
            // The first corner is the dot's point less half its size.
            EXPECT_EQ(first[0], float(color % 100) - 0.5f);
            EXPECT_EQ(first[1], float(color / 100) - 0.5f);
            seen.insert(color);
        }
    }
    // The set drops repeats, so 3000 different colours from 3000 drawn dots mean that none is
    // missing and none is drawn twice.
    EXPECT_EQ(seen.size(), 3000u);
}
