// The terrain actions through strokes, the repeat while held and scripted
// application.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "console/sim/simEvents.h"
#include "gui/worldeditor/terraineditor/terrainActions.h"
#include "terrainEditorWorld.h"

using terred::downAt;
using terred::TerrainEditorWorld;

namespace
{
// Applies terrain actions in three ways: as mouse strokes of press, simulated time and release, as
// direct apply() calls with a phase, and as processAction() calls from script, which here work on
// the default selection. Results are read back from the block's stored samples, either point by
// point or as a whole snapshot from heights(). Since an undo step is handed over when a stroke
// ends, the undo count is checked after the release. The fixture attaches the editor to a flat
// block before each test, and tests that need other square sizes make their own block and editor.
class TerrainActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        block = world.block("teActBlock223", 32, 1.0f);
        editor = world.editor();
        // A fatal failure here keeps the test body from running, so the tests can use both
        // pointers without checking them.
        ASSERT_TRUE(block && editor);
        editor->attach("");
    }

    /// The brush over world (x, y), moved there as the mouse would.
    void hover(float x, float y) { editor->on3DMouseMove(downAt(x, y)); }

    /// Selects the square of vertices [x0, x1] x [y0, y1] by hand.
    void selectSquare(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1)
    {
        // Both ends are included: 2 to 4 in each direction gives 9 points.
        for (std::int32_t y = y0; y <= y1; ++y)
            for (std::int32_t x = x0; x <= x1; ++x)
            {
                // The record takes the height the point has now, so heights have to be set before
                // the square is selected.
                GridInfo info;
                editor->readGridInfo(TerrainEditorWorld::at(block, x, y), info);
                editor->getDefaultSelection().add(info);
            }
    }

    void setHeight(std::uint32_t x, std::uint32_t y, float metres)
    {
        // Writes straight to the file, past the actions, so preparing the ground adds no undo
        // step. Samples are 16 bits in units of 1/32 metre, and heights are rounded to that.
        block->getFile()->setHeight(x, y, TerrainFile::metresToHeight(metres));
    }

    std::vector<float> heights() const
    {
        // A copy, so a snapshot outlives later edits. Equal samples convert to equal floats, which
        // lets snapshots be compared exactly.
        std::vector<float> all;
        for (std::uint16_t sample : block->getFile()->mHeightMap)
            all.push_back(TerrainFile::heightToMetres(sample));
        return all;
    }

    TerrainEditorWorld world;
    TerrainBlock* block = nullptr;
    TerrainEditor* editor = nullptr;
};
} // namespace

TEST_F(TerrainActionsTest, HoldingRaiseStillRepeatsAtTheTimerRate)
{
    editor->setBrushSize(3, 3);
    Con::evaluateText("TeEditor223.setAction(\"raiseHeight\");");
    hover(10.0f, 10.0f);
    ASSERT_EQ(editor->getBrush()->size(), 9u);
    // A third of a metre, so the bounds for the centre below come to 3 and 4 metres.
    const float step = 10.0f / 30.0f;
    editor->on3DMouseDown(downAt(10.0f, 10.0f));
    EXPECT_TRUE(editor->isStrokeActive());
    // Simulated time, so the number of repeats does not depend on how fast the test runs.
    Sim::advanceTime(300);
    editor->on3DMouseUp(downAt(10.0f, 10.0f));
    const float centre = TerrainEditorWorld::heightAt(block, 10, 10);
    // The press and about ten repeats, each at most one step.
    EXPECT_GE(centre, 9.0f * step);
    EXPECT_LE(centre, 12.0f * step);
    // No point under the brush may run ahead of the centre by more than one step.
    for (std::uint32_t y = 9; y <= 11; ++y)
        for (std::uint32_t x = 9; x <= 11; ++x)
            EXPECT_LE(TerrainEditorWorld::heightAt(block, x, y), centre + step);
    // The release made the pending repeat stale: nothing more happens.
    Sim::advanceTime(300);
    EXPECT_EQ(TerrainEditorWorld::heightAt(block, 10, 10), centre);
    // A point outside the 3 x 3 brush keeps its height.
    EXPECT_EQ(TerrainEditorWorld::heightAt(block, 20, 20), 0.0f);
    // The press and all its repeats make up a single undo step.
    EXPECT_EQ(world.undo()->getUndoCount(), 1u);
}

TEST_F(TerrainActionsTest, UndoThenRedoOfAStrokeRestoresItsResult)
{
    editor->setBrushSize(5, 5);
    // A bump under the brush, so the undo has to bring back uneven heights and not just a flat
    // zero.
    setHeight(10, 10, 4.0f);
    Con::evaluateText("TeEditor223.setAction(\"raiseHeight\");");
    hover(10.0f, 10.0f);
    const std::vector<float> before = heights();
    editor->on3DMouseDown(downAt(10.0f, 10.0f));
    // Long enough for a few repeats, so the step covers several applications to the same points.
    Sim::advanceTime(95);
    editor->on3DMouseUp(downAt(10.0f, 10.0f));
    const std::vector<float> after = heights();
    // Without a change the comparisons after undo and redo would prove nothing.
    ASSERT_NE(before, after);
    ASSERT_EQ(world.undo()->getUndoCount(), 1u);
    EXPECT_TRUE(editor->mIsDirty);
    world.undo()->undo();
    EXPECT_EQ(heights(), before);
    world.undo()->redo();
    EXPECT_EQ(heights(), after);
    // A second undo shows that the redo left the step usable in both directions.
    world.undo()->undo();
    EXPECT_EQ(heights(), before);
}

TEST_F(TerrainActionsTest, LowerAndDragHeightsStayInRange)
{
    editor->setBrushSize(3, 3);
    // The low ground reaches one point beyond the 3 x 3 brush on each side.
    for (std::uint32_t y = 8; y <= 12; ++y)
        for (std::uint32_t x = 8; x <= 12; ++x)
            setHeight(x, y, 0.25f);
    Con::evaluateText("TeEditor223.setAction(\"lowerHeight\");");
    hover(10.0f, 10.0f);
    editor->on3DMouseDown(downAt(10.0f, 10.0f));
    Sim::advanceTime(200);
    editor->on3DMouseUp(downAt(10.0f, 10.0f));
    for (std::uint32_t y = 8; y <= 12; ++y)
        for (std::uint32_t x = 8; x <= 12; ++x)
            EXPECT_GE(TerrainEditorWorld::heightAt(block, x, y), 0.0f);
    // The stroke lowers by more than the 0.25 metres there, so the centre has to stop at exactly
    // 0.
    EXPECT_EQ(TerrainEditorWorld::heightAt(block, 10, 10), 0.0f);

    // A drag far up and far down stays within [0, 2047].
    Con::evaluateText("TeEditor223.setAction(\"brushAdjustHeight\");");
    TerrainAction* drag = editor->getCurrentAction();
    hover(10.0f, 10.0f);
    // The phases are passed by hand, which allows rays that no mouse position would give.
    drag->apply(*editor->getBrush(), downAt(10.0f, 10.0f), true, PhaseBegin);
    Editor3DMouseEvent far;
    // A level ray along +Y passes over (10, 10) at its own height, so the drag asks for 100000
    // metres and is held at 2047. With z negated it asks for -100000 and is held at 0.
    far.pos = Point3F(10.0f, 0.0f, 100000.0f);
    far.vec = Point3F(0.0f, 1.0f, 0.0f);
    drag->apply(*editor->getBrush(), far, true, PhaseUpdate);
    EXPECT_EQ(TerrainEditorWorld::heightAt(block, 10, 10), 2047.0f);
    far.pos.z = -100000.0f;
    drag->apply(*editor->getBrush(), far, true, PhaseUpdate);
    EXPECT_EQ(TerrainEditorWorld::heightAt(block, 10, 10), 0.0f);
    // Ends this stroke, so that the press below begins a new one.
    drag->apply(*editor->getBrush(), far, false, PhaseEnd);

    // Pressed off the terrain, the stroke changes nothing.
    const std::vector<float> before = heights();
    // The ray starts above the ground and points straight up, so it never meets the terrain.
    Editor3DMouseEvent sky;
    sky.pos = Point3F(10.0f, 10.0f, 500.0f);
    sky.vec = Point3F(0.0f, 0.0f, 1.0f);
    drag->apply(*editor->getBrush(), sky, true, PhaseBegin);
    // The same ray raised the centre to 2047 before. After a press that hit nothing it must have
    // no effect.
    far.pos.z = 100000.0f;
    drag->apply(*editor->getBrush(), far, true, PhaseUpdate);
    EXPECT_EQ(heights(), before);
}

TEST_F(TerrainActionsTest, ScriptedSelectionActions)
{
    selectSquare(2, 4, 2, 4);
    ASSERT_EQ(editor->getDefaultSelection().size(), 9u);
    // Select and deselect ignore scripted calls.
    editor->mProcessUsesBrush = true;
    hover(20.0f, 20.0f);
    Con::evaluateText("TeEditor223.processAction(\"select\"); TeEditor223.processAction(\"deselect\");");
    EXPECT_EQ(editor->getDefaultSelection().size(), 9u);
    editor->mProcessUsesBrush = false;
    // An empty scripted selection records nothing.
    Con::evaluateText("TeEditor223.setAction(\"clear\");");
    EXPECT_TRUE(editor->getDefaultSelection().empty());
    Con::evaluateText("TeEditor223.processAction(\"setHeight\");");
    // The call ran on an empty selection, so no step was added to the undo manager.
    EXPECT_EQ(world.undo()->getUndoCount(), 0u);

    // Soft selection on squares below 1 ends and weighs neighbours by distance.
    TerrainBlock* fine = world.block("teFineBlock223", 32, 0.5f);
    TerrainEditor* second = world.editor("TeFineEditor223");
    ASSERT_TRUE(fine && second);
    second->attach("teFineBlock223");
    // With squares of 0.5 the radius of 1 reaches two squares out.
    second->mSoftSelectRadius = 1.0f;
    GridInfo centre;
    second->readGridInfo(TerrainEditorWorld::at(fine, 10, 10), centre);
    second->getDefaultSelection().add(centre);
    Con::evaluateText("TeFineEditor223.processAction(\"softSelect\");");
    Selection& soft = second->getDefaultSelection();
    // Points with dx * dx + dy * dy <= 4 in squares: the centre, 4 beside it, 4 on the diagonals
    // and 4 two squares away.
    EXPECT_EQ(soft.size(), 13u);
    GridInfo out;
    ASSERT_TRUE(soft.copyInfo(TerrainEditorWorld::at(fine, 12, 10), out));
    EXPECT_FALSE(out.primary);
    // Two squares are 1.0 away, right on the radius: the point is taken in, but with weight 0.
    EXPECT_NEAR(out.weight, 0.0f, 1e-4f);
    ASSERT_TRUE(soft.copyInfo(TerrainEditorWorld::at(fine, 11, 10), out));
    // One square is 0.5 away, so the weight is 1 - 0.5 / 1.
    EXPECT_NEAR(out.weight, 0.5f, 1e-4f);
    ASSERT_TRUE(soft.copyInfo(TerrainEditorWorld::at(fine, 10, 10), out));
    // The point selected at first stays primary with full weight; soft selection only adds
    // neighbours around it.
    EXPECT_TRUE(out.primary);
    EXPECT_EQ(out.weight, 1.0f);

    // Squares of 1.5 count as whole squares of 1: the neighbour two squares
    // away lies at distance 2 of the radius 3, the one three away at 3.
    TerrainBlock* coarse = world.block("teCoarseBlock223", 32, 1.5f);
    TerrainEditor* third = world.editor("TeCoarseEditor223");
    ASSERT_TRUE(coarse && third);
    third->attach("teCoarseBlock223");
    third->mSoftSelectRadius = 3.0f;
    third->readGridInfo(TerrainEditorWorld::at(coarse, 10, 10), centre);
    third->getDefaultSelection().add(centre);
    Con::evaluateText("TeCoarseEditor223.processAction(\"softSelect\");");
    Selection& whole = third->getDefaultSelection();
    ASSERT_TRUE(whole.copyInfo(TerrainEditorWorld::at(coarse, 12, 10), out));
    // 1 - 2 / 3. Measured with the real 1.5 squares, the distance would be 3 and the weight 0.
    EXPECT_NEAR(out.weight, 1.0f / 3.0f, 1e-4f);
    ASSERT_TRUE(whole.copyInfo(TerrainEditorWorld::at(coarse, 13, 10), out));
    EXPECT_NEAR(out.weight, 0.0f, 1e-4f);
    // Four squares lie beyond the radius, so the point is not added at all, unlike the one at
    // weight 0.
    EXPECT_FALSE(whole.copyInfo(TerrainEditorWorld::at(coarse, 14, 10), out));
}

TEST_F(TerrainActionsTest, ScriptedHeightActions)
{
    const float values[3][3] = {{1.0f, 2.0f, 3.0f}, {4.0f, 6.0f, 8.0f}, {1.5f, 0.5f, 9.0f}};
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 3; ++x)
            setHeight(5 + x, 5 + y, values[y][x]);
    selectSquare(5, 7, 5, 7);
    // A neighbour that is not primary only moves by its weight.
    GridInfo side;
    editor->readGridInfo(TerrainEditorWorld::at(block, 8, 6), side);
    side.primary = false;
    side.weight = 0.5f;
    editor->getDefaultSelection().add(side);

    Con::evaluateText("TeEditor223.processAction(\"flattenHeight\");");
    // The nine values add up to 35, so the mean is about 3.889. The non-primary neighbour is not
    // counted in it.
    const float mean = (1.0f + 2 + 3 + 4 + 6 + 8 + 1.5f + 0.5f + 9) / 9.0f;
    // Passing the mean through the stored form gives what the block can hold, 3.875, so the points
    // can be compared exactly.
    const float stored = TerrainFile::heightToMetres(TerrainFile::metresToHeight(mean));
    for (std::uint32_t y = 5; y <= 7; ++y)
        for (std::uint32_t x = 5; x <= 7; ++x)
            EXPECT_EQ(TerrainEditorWorld::heightAt(block, x, y), stored);
    // The neighbour started at 0 and goes half the way to the mean, about 1.94, give or take one
    // sample unit.
    EXPECT_NEAR(TerrainEditorWorld::heightAt(block, 8, 6), mean * 0.5f, 1.0f / 32.0f);
    EXPECT_EQ(world.undo()->getUndoCount(), 1u);

    editor->mSmoothFactor = 3.0f;
    Con::evaluateText("TeEditor223.processAction(\"smoothHeight\");");
    // The action writes the limited factor back to the editor, so 3 reads as 1 afterwards.
    EXPECT_EQ(editor->mSmoothFactor, 1.0f);

    // setHeight and scaleHeight keep heights in range.
    editor->mSetHeightVal = 3000.0f;
    Con::evaluateText("TeEditor223.processAction(\"setHeight\");");
    // 65535 / 32, the largest height a sample can hold.
    EXPECT_EQ(TerrainEditorWorld::heightAt(block, 6, 6), 2047.96875f);
    editor->mSetHeightVal = -10.0f;
    Con::evaluateText("TeEditor223.processAction(\"setHeight\");");
    EXPECT_EQ(TerrainEditorWorld::heightAt(block, 6, 6), 0.0f);
    editor->mSetHeightVal = 30.0f;
    // Sets a known 30 metres first; times 100 that is 3000, again above the largest height.
    Con::evaluateText("TeEditor223.processAction(\"setHeight\"); TeEditor223.scaleVal = 100;"
                      "TeEditor223.processAction(\"scaleHeight\");");
    EXPECT_EQ(TerrainEditorWorld::heightAt(block, 6, 6), 2047.96875f);
}

TEST_F(TerrainActionsTest, DegenerateSelectionsLeaveHeightsAsTheyWere)
{
    // One row: no plane to fit. No primary point: no mean to flatten to.
    for (std::uint32_t x = 3; x <= 6; ++x)
        setHeight(x, 4, float(x));
    // All four points share y = 4, so nothing fixes a slope across the row. Their heights rise
    // from 3 to 6, so any smoothing would show.
    selectSquare(3, 6, 4, 4);
    const std::vector<float> before = heights();
    Con::evaluateText("TeEditor223.processAction(\"smoothSlope\");");
    EXPECT_EQ(heights(), before);
    // The points stay selected but none is primary any more, which leaves the mean without a value
    // to count.
    editor->resetSelWeights(false);
    Con::evaluateText("TeEditor223.processAction(\"flattenHeight\");");
    EXPECT_EQ(heights(), before);
    for (float h : heights())
        EXPECT_FALSE(std::isnan(h));
}

TEST_F(TerrainActionsTest, ScriptedNoiseAddsTheSameNoiseEachTime)
{
    // At 100 metres the noise can go up or down without meeting the limit at 0.
    for (std::uint32_t y = 0; y < 6; ++y)
        for (std::uint32_t x = 0; x < 6; ++x)
            setHeight(10 + x, 10 + y, 100.0f);
    selectSquare(10, 15, 10, 15);
    Con::evaluateText("TeEditor223.processAction(\"paintNoise\");");
    // Only the offsets from 100 are kept, to be compared with those after the second pass.
    std::vector<float> once;
    for (std::uint32_t y = 10; y <= 15; ++y)
        for (std::uint32_t x = 10; x <= 15; ++x)
            once.push_back(TerrainEditorWorld::heightAt(block, x, y) - 100.0f);
    // The selection's records keep the heights they were read with.
    editor->getDefaultSelection().clear();
    // Selecting again reads the heights left by the first pass, so the second adds its noise on
    // top of them.
    selectSquare(10, 15, 10, 15);
    Con::evaluateText("TeEditor223.processAction(\"paintNoise\");");
    std::uint32_t i = 0;
    bool varied = false;
    for (std::uint32_t y = 10; y <= 15; ++y)
        for (std::uint32_t x = 10; x <= 15; ++x, ++i)
        {
            // The same noise twice doubles the offset. Each pass rounds to 1/32 metre, hence the
            // tolerance of two units.
            EXPECT_NEAR(TerrainEditorWorld::heightAt(block, x, y) - 100.0f, 2.0f * once[i], 2.0f / 32.0f);
            // A constant offset would double just as well, so at least one point has to differ
            // clearly from the first.
            varied = varied || std::fabs(once[i] - once[0]) > 1.0f / 16.0f;
        }
    EXPECT_TRUE(varied);
}

TEST_F(TerrainActionsTest, TheNoiseFieldIsMadeWithTheEditor)
{
    // Before any press has seeded it, the field is the one of the fixed seed,
    // already whole, with its scale.
    auto* noise = dynamic_cast<PaintNoiseAction*>(editor->findAction("paintNoise"));
    ASSERT_NE(noise, nullptr);
    const std::vector<float>& field = noise->noiseField();
    ASSERT_EQ(field.size(), 256u * 256u);
    const auto [low, high] = std::minmax_element(field.begin(), field.end());
    // Different ends keep the divisor below from being zero.
    ASSERT_LT(*low, *high);
    // The range is taken as low minus high, so the scale is negative: a field from -1 to 2 would
    // give 1.5 / -3 = -0.5.
    EXPECT_FLOAT_EQ(noise->noiseScale(), 1.5f / (*low - *high));
    EXPECT_LT(noise->noiseScale(), 0.0f);
}

TEST_F(TerrainActionsTest, EveryReleaseEndsItsStroke)
{
    // A release after the lock went elsewhere still ends the stroke: the
    // repeat stops and the undo step is handed over.
    Con::evaluateText("TeEditor223.setAction(\"raiseHeight\");");
    hover(10.0f, 10.0f);
    editor->on3DMouseDown(downAt(10.0f, 10.0f));
    // Read while the stroke is active, as the release has to move it on by exactly one.
    const std::uint32_t sequence = editor->getStrokeSequence();
    editor->on3DMouseUp(downAt(10.0f, 10.0f));
    EXPECT_EQ(editor->getStrokeSequence(), sequence + 1);
    EXPECT_FALSE(editor->isStrokeActive());
    // The step now belongs to the undo manager, so the editor no longer holds a selection for it.
    EXPECT_EQ(editor->getUndoSelection(), nullptr);
    EXPECT_EQ(world.undo()->getUndoCount(), 1u);
    const float after = TerrainEditorWorld::heightAt(block, 10, 10);
    // Many times the repeat interval of about 30 ms, so a repeat still alive would change the
    // height.
    Sim::advanceTime(500);
    EXPECT_EQ(TerrainEditorWorld::heightAt(block, 10, 10), after);
}
