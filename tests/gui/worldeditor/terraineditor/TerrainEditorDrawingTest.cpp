// The terrain editor's selection squares on the recording device, its GUI
// report and the presses that start no stroke.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "terrainEditorWorld.h"

using terred::downAt;
using terred::evalText;
using terred::TerrainEditorWorld;

namespace
{
// Gives each test a fresh world with one 16 x 16 block of unit squares and an editor attached to
// it. The tests then fill the selection or send mouse events directly and read the results from
// the recorded draws, the script globals or the editor's state.
class TerrainEditorDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        block = world.block("teDrawBlock223", 16, 1.0f);
        editor = world.editor();
        ASSERT_TRUE(block && editor);
        editor->attach("");
    }
    // Adds a square to the selection without a brush, taking its location and height from the
    // block but its weight from the test. The result of readGridInfo is left unchecked, because
    // one test selects a square beyond the grid and still needs its record.
    void select(std::int32_t x, std::int32_t y, float weight)
    {
        GridInfo info;
        editor->readGridInfo(TerrainEditorWorld::at(block, x, y), info);
        info.weight = weight;
        editor->getDefaultSelection().add(info);
    }
    /// The colour bytes of vertex v of the draw's buffer, in the device's order.
    static ColorI vertexColour(const test::GFXRecordingDevice::Draw& draw, std::uint32_t v)
    {
        ColorI colour;
        // The colour follows the three position floats, hence the offset of 12.
        std::memcpy(&colour, &draw.bytes[v * draw.vertexSize + 12], 4);
        return colour;
    }

    TerrainEditorWorld world;
    TerrainBlock* block = nullptr;
    TerrainEditor* editor = nullptr;
};
} // namespace

TEST_F(TerrainEditorDrawingTest, SelectedSquaresAreColouredByWeightAndPlace)
{
    // Weight 0 gives green and 1 gives red, while 1.5 is clamped to the same red. Column 40 lies
    // beyond the 16 squares of the block, so that square is blue whatever its weight.
    select(1, 1, 0.0f);
    select(2, 1, 1.0f);
    select(3, 1, 1.5f);
    select(40, 1, 0.5f);
    // Drops earlier draws, so that the indexes below count from this frame's first square.
    world.device.draws.clear();
    editor->renderScene(RectI(0, 0, 800, 600));
    ASSERT_EQ(world.device.draws.size(), 4u);
    const ColorI expected[4] = {ColorI(0, 255, 0, 255), ColorI(255, 0, 0, 255), ColorI(255, 0, 0, 255),
                                ColorI(0, 0, 255, 255)};
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        const auto& draw = world.device.draws[i];
        EXPECT_EQ(draw.type, GFXTriangleFan);
        // The squares share one vertex buffer, five vertices each, so square i starts at 5i. A fan
        // of five vertices makes 5 - 2 = 3 triangles.
        EXPECT_EQ(draw.startVertex, i * 5);
        EXPECT_EQ(draw.primitiveCount, 3u);
        for (std::uint32_t v = 0; v < 5; ++v)
            EXPECT_EQ(vertexColour(draw, i * 5 + v), expected[i]) << i;
    }
    // The square's corners on the surface, closed at the first.
    float corner[3];
    // Vertex 2 is the corner opposite the first: the square selected at (1, 1) reaches to (2, 2).
    std::memcpy(corner, &world.device.draws[0].bytes[2 * 16], 12);
    EXPECT_EQ(corner[0], 2.0f);
    EXPECT_EQ(corner[1], 2.0f);
    // A solid brush draws valid squares green; a hidden selection nothing.
    editor->mRenderSolidBrush = true;
    world.device.draws.clear();
    editor->renderScene(RectI(0, 0, 800, 600));
    ASSERT_EQ(world.device.draws.size(), 4u);
    EXPECT_EQ(vertexColour(world.device.draws[1], 5), ColorI(0, 255, 0, 255));
    // The square off the grid stays blue, so the solid brush setting replaces the weight's colour
    // but not this mark.
    EXPECT_EQ(vertexColour(world.device.draws[3], 15), ColorI(0, 0, 255, 255));
    editor->mSelectionHidden = true;
    world.device.draws.clear();
    editor->renderScene(RectI(0, 0, 800, 600));
    EXPECT_TRUE(world.device.draws.empty());
}

TEST_F(TerrainEditorDrawingTest, TheGuiReportGivesBrushAndSelectionHeights)
{
    // The editor reports through script callbacks under its own name; these store the text and
    // count the brush changes in globals that the test can read.
    Con::evaluateText("function TeEditor223::onGuiUpdate(%this, %text) { $teGui223 = %text; }"
                      "function TeEditor223::onBrushChanged(%this) { $teBrushChanged223++; }"
                      "$teBrushChanged223 = 0;");
    block->getFile()->setHeight(2, 2, TerrainFile::metresToHeight(6.0f));
    select(2, 2, 1.0f);
    select(3, 2, 1.0f);
    editor->setBrushSize(3, 3);
    // Centres the 3 x 3 brush on (2, 2), so it covers 1 to 3 on both axes, including the one
    // raised point.
    editor->on3DMouseMove(downAt(2.0f, 2.0f));
    editor->updateGuiInfo();
    // The brush has nine points from 0 to 6, averaging 6 / 9 = 0.666667. The two selected points,
    // 6 and 0, average 3.
    EXPECT_EQ(evalText("$teGui223"), "9 0 0.666667 6 2 3");
    EXPECT_EQ(evalText("$teBrushChanged223"), "1");
    editor->updateGuiInfo();
    // A second report with an unchanged brush must not announce a change again.
    EXPECT_EQ(evalText("$teBrushChanged223"), "1");
}

TEST_F(TerrainEditorDrawingTest, PressesThatStartNoStroke)
{
    // Alt with setHeight samples the height under the brush.
    block->getFile()->setHeight(5, 5, TerrainFile::metresToHeight(12.5f));
    Con::evaluateText("TeEditor223.setAction(\"setHeight\");");
    // The move comes first, as the press samples the height where the brush stands.
    editor->on3DMouseMove(downAt(5.0f, 5.0f));
    Editor3DMouseEvent alt = downAt(5.0f, 5.0f);
    alt.modifier = 0x30;
    editor->on3DMouseDown(alt);
    EXPECT_EQ(editor->mSetHeightVal, 12.5f);
    EXPECT_FALSE(editor->isStrokeActive());

    // While painting, a press over another block only makes it active.
    TerrainBlock* other = world.block("teDrawOther223", 16, 1.0f, Point3F(100.0f, 0.0f, 0.0f));
    ASSERT_NE(other, nullptr);
    editor->attach("");
    // Attaching makes the last block found active, which may be the new one. The first is made
    // active again, or the press would have nothing to switch.
    editor->setActiveTerrain(block);
    Con::evaluateText("TeEditor223.setAction(\"paintMaterial\"); TeEditor223.paintIndex = 1;"
                      "function TeEditor223::onActiveTerrainChange(%this, %id) { $teActive223 = %id; }");
    editor->on3DMouseDown(downAt(105.0f, 5.0f));
    EXPECT_EQ(editor->getActiveTerrain(), other);
    EXPECT_EQ(evalText("$teActive223"), std::to_string(other->getId()));
    EXPECT_FALSE(editor->isStrokeActive());
    // Switching blocks changes no terrain, so it leaves no undo step.
    EXPECT_EQ(world.undo()->getUndoCount(), 0u);
}
